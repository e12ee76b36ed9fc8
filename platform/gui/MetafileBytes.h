// Windows metafile bytes holding one 24-bit bitmap: written for recorded drawings, and
// recognised again when such a file is read, so that its picture can be shown.
#pragma once

#include <QtGui/QImage>
#include <vector>

#include "platform/runtime/Types.h"

// A placeable WMF: the 22-byte placeable header (bounds in pixels at 96 per inch), the standard
// header, the window origin and extent, one META_STRETCHDIB record and the end record.
std::vector<Byte> WmfWithBitmap(const QImage& Image);
// An EMF: the header (frame in hundredths of a millimetre, MMWidth by MMHeight), one
// EMR_STRETCHDIBITS record and the end record.
std::vector<Byte> EmfWithBitmap(const QImage& Image, Integer MMWidth, Integer MMHeight);
// The bitmap of a WMF or EMF whose only drawing record is one uncompressed 24-bit stretched
// bitmap; a null image for any other metafile (or damaged bytes).
QImage BitmapOfMetafile(const std::vector<Byte>& Bytes);
