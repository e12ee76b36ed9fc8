// Bitmap output for devices that differ in what they can do with pictures: an off-screen
// canvas matched to a device's resolution, a device-independent stretch of a bitmap, and a
// transparent draw (white is transparent) built from a mask and two stretches. Off-screen
// canvases are 32-bit bitmaps here; palettes and halftone give way to smooth true colour.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

// The bitmap header of a device-independent transfer.
struct TppBitmapInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(TppBitmapInfoHeader) == 40);

// Width times bits raised to the next multiple of the alignment, in bytes.
Integer ppBytesPerScanLine(Integer aWidth, Integer aBitsPerPixel, Integer aAlignment);
// 16 and 32 bits per pixel travel as 24.
void ppInitBitmapInfoHeader(TBitmap* aBitmap, TppBitmapInfoHeader& aHeader);
// The header with room for a colour table up to 8 bits per pixel, and the pixel bytes.
void ppGetDIBSizes(TBitmap* aBitmap, Integer& aHeaderSize, Integer& aImageSize);

// A white off-screen canvas of a size, measuring text at the device's resolution.
class TppDeviceCompatibleCanvas {
 public:
  TppDeviceCompatibleCanvas(TCanvas* aDevice, Integer aWidth, Integer aHeight);
  TppDeviceCompatibleCanvas(const TppDeviceCompatibleCanvas&) = delete;
  TppDeviceCompatibleCanvas& operator=(const TppDeviceCompatibleCanvas&) = delete;

  TCanvas* Canvas() { return bitmap_.Canvas(); }
  TBitmap& Bitmap() { return bitmap_; }
  // Copies the canvas from its origin to the device at the rectangle's place and size.
  void RenderToDevice(const TRect& aRect, DWORD aRop);
  // The bitmap stretched into the rectangle of this canvas, white left transparent.
  void TransparentStretchDraw(const TRect& aRect, TBitmap* aBitmap);

 private:
  TCanvas* device_;
  TBitmap bitmap_;
};

// The image through the mask: where the mask is black the image, elsewhere the destination
// stays. Always true.
bool ppTransparentStretchBlt(TCanvas* aDest, const TRect& aDestRect, TCanvas* aMask, TPoint aMaskOrigin,
                             TCanvas* aImage, TPoint aImageOrigin, Integer aWidth, Integer aHeight);
// Transparent when the device can stretch, else an opaque stretch with the raster operation.
void ppDrawTransparentBitmap(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, DWORD aRop);
// The whole bitmap stretched into the rectangle with the raster operation.
void ppStretchDrawDIB(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, DWORD aRop);
