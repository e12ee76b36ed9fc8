/*
 * Draws bitmaps on canvases with white left transparent, and works out the sizes of a
 * device-independent bitmap. ppDrawTransparentBitmap picks the route from the canvas's
 * capabilities: a plain stretch, a single AND onto a printed page, or composition off-screen. In
 * the last case a TppDeviceCompatibleCanvas first takes a copy of the destination,
 * TransparentStretchDraw merges the picture into it through a mask, and RenderToDevice copies the
 * result back. The size functions stand apart from the drawing and build on each other, from scan
 * line to header to total sizes.
 */
#include "report/foundation/DeviceCanvas.h"

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/RasterOps.h"

// Multiplies in 64 bits so that a wide bitmap cannot overflow before the rounding. 10 pixels of 24
// bits aligned to 32 make 240 bits, raised to 256, so 32 bytes.
Integer ppBytesPerScanLine(Integer aWidth, Integer aBitsPerPixel, Integer aAlignment) {
  // An alignment of zero or less means whole bytes, which also avoids a division by zero.
  if (aAlignment <= 0) aAlignment = 8;
  const Int64 bits = static_cast<Int64>(aWidth) * aBitsPerPixel;
  return static_cast<Integer>((bits + aAlignment - 1) / aAlignment * aAlignment / 8);
}

void ppInitBitmapInfoHeader(TBitmap* aBitmap, TppBitmapInfoHeader& aHeader) {
  // Cleared first, so a null bitmap leaves a header of zeros.
  aHeader = TppBitmapInfoHeader{};
  if (!aBitmap) return;
  Integer bits = aBitmap->BitsPerPixel();
  if (bits == 16 || bits == 32) bits = 24;
  aHeader.biSize = 40;
  aHeader.biWidth = aBitmap->Width();
  aHeader.biHeight = aBitmap->Height();
  aHeader.biPlanes = 1;
  aHeader.biBitCount = static_cast<std::uint16_t>(bits);
  // The sign of the height does not count towards the size, so a negative height still gives a
  // positive number of bytes.
  const Integer height = aHeader.biHeight < 0 ? -aHeader.biHeight : aHeader.biHeight;
  aHeader.biSizeImage = static_cast<std::uint32_t>(ppBytesPerScanLine(aHeader.biWidth, bits, 32) * height);
}

void ppGetDIBSizes(TBitmap* aBitmap, Integer& aHeaderSize, Integer& aImageSize) {
  TppBitmapInfoHeader header;
  ppInitBitmapInfoHeader(aBitmap, header);
  // Each colour table entry takes 4 bytes: 8 bits per pixel give 40 + 4 * 256 = 1064 bytes, 1 bit
  // gives 48, and 24 bits have no table.
  aHeaderSize = header.biBitCount <= 8 ? 40 + 4 * (1 << header.biBitCount) : 40;
  aImageSize = static_cast<Integer>(header.biSizeImage);
}

// ---- device-compatible canvas ---------------------------------------------------------------

TppDeviceCompatibleCanvas::TppDeviceCompatibleCanvas(TCanvas* aDevice, Integer aWidth, Integer aHeight)
    : device_(aDevice), bitmap_(aWidth, aHeight, pf32bit) {
  TCanvas* canvas = bitmap_.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, aWidth, aHeight));
  // Text drawn here has the size it will have on the device.
  if (device_) {
    TFont* font = canvas->Font();
    // The size is read before the resolution changes and set again after it, so the same size in
    // points is worked out anew for the device.
    const Integer size = font->Size();
    font->SetPixelsPerInch(device_->DeviceCaps(LOGPIXELSY));
    font->SetSize(size);
  }
}

void TppDeviceCompatibleCanvas::RenderToDevice(const TRect& aRect, DWORD aRop) {
  if (!device_) return;
  device_->StretchBlt(aRect.Left, aRect.Top, aRect.Width(), aRect.Height(), bitmap_.Canvas(), 0, 0, bitmap_.Width(),
                      bitmap_.Height(), aRop);
}

namespace {

// White where the bitmap is white, black elsewhere.
void MakeMask(TBitmap& mask) {
  // Works on a converted copy with four bytes per pixel, which the QRgb access to the rows relies
  // on.
  QImage image = mask.Image().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The top byte is ignored and only exact white counts: FFFFFF becomes white, while FEFEFE
    // becomes black and is therefore drawn.
    for (int x = 0; x < image.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000;
  }
  mask.SetImage(image);
}

}  // namespace

void TppDeviceCompatibleCanvas::TransparentStretchDraw(const TRect& aRect, TBitmap* aBitmap) {
  if (!aBitmap || aBitmap->Empty()) return;
  // A monochrome device reduces at the size it prints, so the image is stretched first.
  const bool monochrome = device_ && device_->DeviceCaps(BITSPIXEL) == 1 && device_->DeviceCaps(PLANES) == 1;
  // On a monochrome device the work canvases have the target's size, so the final transfer is one
  // to one; otherwise they keep the bitmap's size and ppTransparentStretchBlt does the scaling.
  const Integer width = monochrome ? aRect.Width() : aBitmap->Width();
  const Integer height = monochrome ? aRect.Height() : aBitmap->Height();
  TppDeviceCompatibleCanvas image(device_, width, height);
  ppStretchDrawDIB(image.Canvas(), Rect(0, 0, width, height), aBitmap, SRCCOPY);
  TBitmap maskSource;
  // The mask is made from an unstretched copy, because blending during a stretch could turn exact
  // white into near white. The caller's bitmap stays unchanged.
  maskSource.Assign(aBitmap);
  MakeMask(maskSource);
  TppDeviceCompatibleCanvas mask(device_, width, height);
  ppStretchDrawDIB(mask.Canvas(), Rect(0, 0, width, height), &maskSource, SRCCOPY);
  bitmap_.Canvas()->Brush()->SetStyle(bsClear);
  ppTransparentStretchBlt(bitmap_.Canvas(), aRect, mask.Canvas(), {0, 0}, image.Canvas(), {0, 0}, width, height);
}

// Both origins mark the top left of an area of aWidth by aHeight pixels. With a black mask, image
// 336699 passes into memory, the destination is cleared to 0 and the XOR gives 336699. With a
// white mask, memory holds 0 and the destination passes both steps unchanged.
bool ppTransparentStretchBlt(TCanvas* aDest, const TRect& aDestRect, TCanvas* aMask, TPoint aMaskOrigin,
                             TCanvas* aImage, TPoint aImageOrigin, Integer aWidth, Integer aHeight) {
  // The image where the mask is black, black elsewhere ...
  TBitmap memory(aWidth, aHeight, pf32bit);
  memory.Canvas()->BitBlt(0, 0, aWidth, aHeight, aMask, aMaskOrigin.X, aMaskOrigin.Y, SRCCOPY);
  // SRCERASE computes source AND NOT destination, so the mask must already be in memory when the
  // image arrives.
  memory.Canvas()->BitBlt(0, 0, aWidth, aHeight, aImage, aImageOrigin.X, aImageOrigin.Y, SRCERASE);
  // ... then the mask clears the image's area on the destination and the image goes in.
  const TColor text = aDest->TextColor(), back = aDest->BkColor();
  aDest->SetTextColor(clBlack);
  aDest->SetBkColor(clWhite);
  // The AND has to come before the XOR, which only yields the image's own colours where the
  // destination is already black.
  aDest->StretchBlt(aDestRect.Left, aDestRect.Top, aDestRect.Width(), aDestRect.Height(), aMask, aMaskOrigin.X,
                    aMaskOrigin.Y, aWidth, aHeight, SRCAND);
  aDest->StretchBlt(aDestRect.Left, aDestRect.Top, aDestRect.Width(), aDestRect.Height(), memory.Canvas(), 0, 0,
                    aWidth, aHeight, SRCINVERT);
  aDest->SetTextColor(text);
  aDest->SetBkColor(back);
  return true;
}

void ppStretchDrawDIB(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, DWORD aRop) {
  if (!aCanvas || !aBitmap || aBitmap->Empty()) return;
  aCanvas->StretchImage(aRect, aBitmap->Image(), Rect(0, 0, aBitmap->Width(), aBitmap->Height()), aRop);
}

void ppDrawTransparentBitmap(TCanvas* aCanvas, const TRect& aRect, TBitmap* aBitmap, DWORD aRop) {
  if (!aCanvas || !aBitmap) return;
  // This is the one route that uses aRop; the others choose their own raster operations.
  if (!(aCanvas->DeviceCaps(RASTERCAPS) & RC_STRETCHBLT)) {
    ppStretchDrawDIB(aCanvas, aRect, aBitmap, aRop);
    return;
  }
  if (aCanvas->DeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
    // A printed page cannot be read back: the picture goes on with its white left out.
    aCanvas->StretchImage(aRect, aBitmap->Image(), Rect(0, 0, aBitmap->Width(), aBitmap->Height()), SRCAND);
    return;
  }
  // The picture is composed off-screen over what the destination holds, then copied back.
  TppDeviceCompatibleCanvas target(aCanvas, aRect.Width(), aRect.Height());
  // The new canvas is all white, so without this copy the transparent parts would come back as
  // white over the destination. Its coordinates start at 0, 0, and RenderToDevice moves the result
  // back to aRect.
  target.Canvas()->BitBlt(0, 0, aRect.Width(), aRect.Height(), aCanvas, aRect.Left, aRect.Top, SRCCOPY);
  target.TransparentStretchDraw(Rect(0, 0, aRect.Width(), aRect.Height()), aBitmap);
  target.RenderToDevice(aRect, SRCCOPY);
}
