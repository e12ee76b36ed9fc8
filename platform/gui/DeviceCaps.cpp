/*
 * Answers device capability queries for a canvas, partly from the paint device beneath it and
 * partly from fixed values. GetDeviceCaps is the plain function over the method and answers 0 for
 * a null canvas.
 */
#include "platform/gui/DeviceCaps.h"

#include <QtGui/QPaintDevice>

Integer TCanvas::DeviceCaps(Integer index) {
  RequireDevice();
  const QPaintDevice* d = Device();
  const bool metafile = d && d->devType() == QInternal::Picture;
  // Images and metafiles count as ScreenPixelsPerInch whatever resolution they carry; other
  // devices report their own, which may differ across and down.
  const Integer dpi = d && d->devType() != QInternal::Image && !metafile ? d->logicalDpiX() : ScreenPixelsPerInch;
  const Integer dpiY = d && d->devType() != QInternal::Image && !metafile ? d->logicalDpiY() : ScreenPixelsPerInch;
  const Integer width = d ? d->width() : 0, height = d ? d->height() : 0;
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY:
      if (metafile) return DT_METAFILE;
      return d && d->devType() == QInternal::Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres from pixels: 25.4 per inch, with both factors scaled by ten to stay in integers.
    // A width of 960 at 96 dpi gives 960 * 254 / 960 = 254.
    case HORZSIZE: return dpi ? MulDiv(width, 254, dpi * 10) : 0;
    case VERTSIZE: return dpiY ? MulDiv(height, 254, dpiY * 10) : 0;
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
    case LOGPIXELSX: return dpi;
    case LOGPIXELSY: return dpiY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // Displays and bitmaps have no paper: these are zero, as there.
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    default: return 0;
  }
}

Integer GetDeviceCaps(HDC dc, Integer index) { return dc ? dc->DeviceCaps(index) : 0; }
