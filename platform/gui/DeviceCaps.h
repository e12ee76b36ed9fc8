// Device capabilities by index, as GetDeviceCaps answers them. A screen or bitmap canvas is
// 96 pixels per inch; printer canvases override TCanvas::DeviceCaps for the physical ones.
#pragma once

#include "platform/gui/Canvas.h"

constexpr Integer DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8,
                  VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18,
                  NUMFONTS = 22, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90,
                  SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108, PHYSICALWIDTH = 110,
                  PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113,
                  SCALINGFACTORX = 114, SCALINGFACTORY = 115;
constexpr Integer DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5;
constexpr Integer RC_BITBLT = 1, RC_BANDING = 2, RC_SCALING = 4, RC_BITMAP64 = 8,
                  RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200,
                  RC_STRETCHBLT = 0x800, RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000;

// The screen's resolution: fixed, so layouts measure the same on every machine.
constexpr Integer ScreenPixelsPerInch = 96;

Integer GetDeviceCaps(HDC dc, Integer index);
