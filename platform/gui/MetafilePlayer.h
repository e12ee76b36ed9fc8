// Drawing the records of a Windows metafile (WMF, with or without its placeable header, or EMF)
// with a painter. It draws rectangles, ellipses, lines, polylines and polygons with their pens and
// brushes, and stretched bitmaps, mapped from the metafile's window onto a target rectangle.
// Records that draw nothing we show (fonts, clipping, palettes) are passed over.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtGui/QImage>

class QPainter;

// The image of a device-independent bitmap (a BMP file without its 14-byte file header), any
// depth BMP files take; null when damaged.
QImage DibToImage(const QByteArray& dib);

// Draws the metafile into target. False, with nothing drawn, when the bytes are no metafile or
// its records run past its end. A WMF without placeable header and without window extent is
// mapped from (0, 0, fallbackExtent).
bool PlayMetafile(const QByteArray& bytes, QPainter& painter, const QRectF& target, QSizeF fallbackExtent = {});

// The metafile drawn on a transparent image of the given size; null when PlayMetafile fails.
QImage MetafileToImage(const QByteArray& bytes, QSize size, QSizeF fallbackExtent = {});
