// Outlines drawn on the locked desktop in tests: the halftone brush, the ring drawn as four
// PATINVERT bars, and the check of a picture against the one before, pixel by pixel.
#pragma once

#include <QtGui/QImage>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/RasterOps.h"

namespace outline {

// An 8 x 8 monochrome bitmap whose rows alternate 0x55 and 0xAA: every other pixel set.
inline std::unique_ptr<TBitmap> Halftone() {
  auto bitmap = std::make_unique<TBitmap>(8, 8);
  bitmap->SetMonochrome(true);
  for (Integer y = 0; y < 8; ++y) {
    const Byte row = y % 2 ? 0xAA : 0x55;
    for (Integer x = 0; x < 8; ++x) bitmap->Canvas()->SetPixel(x, y, (row >> (7 - x)) & 1 ? clWhite : clBlack);
  }
  return bitmap;
}

// A ring Thick pixels wide along the inside of R, drawn as four bars with the canvas's brush.
inline void DrawRing(TCanvas* Canvas, TRect R, Integer Thick) {
  Canvas->PatBlt(R.Left, R.Top, R.Width(), Thick, PATINVERT);
  Canvas->PatBlt(R.Left, R.Bottom - Thick, R.Width(), Thick, PATINVERT);
  Canvas->PatBlt(R.Left, R.Top + Thick, Thick, R.Height() - 2 * Thick, PATINVERT);
  Canvas->PatBlt(R.Right - Thick, R.Top + Thick, Thick, R.Height() - 2 * Thick, PATINVERT);
}

struct RingCheck {
  int Inverted = 0;  // pixels inverted as expected
  int Wrong = 0;     // pixels other than expected
};

// Compares After with Before: inside the ring, the pixels the pattern (set where white, its
// origin at the pictures' origin) selects are inverted; every other pixel is as it was.
inline RingCheck CheckRing(const QImage& Before, const QImage& After, TRect Ring, Integer Thick, TBitmap* Pattern) {
  RingCheck result;
  for (int y = 0; y < Before.height(); ++y)
    for (int x = 0; x < Before.width(); ++x) {
      const bool inRing = x >= Ring.Left && x < Ring.Right && y >= Ring.Top && y < Ring.Bottom &&
                          (x < Ring.Left + Thick || x >= Ring.Right - Thick || y < Ring.Top + Thick ||
                           y >= Ring.Bottom - Thick);
      const bool set = Pattern->Canvas()->Pixel(x % 8, y % 8) == clWhite;
      const QRgb was = Before.pixel(x, y) & 0xFFFFFF;
      const QRgb expected = inRing && set ? was ^ 0xFFFFFF : was;
      if ((After.pixel(x, y) & 0xFFFFFF) != expected) ++result.Wrong;
      else if (expected != was) ++result.Inverted;
    }
  return result;
}

// Half the ring's pixels: the halftone sets every other one.
inline int HalfTheRing(TRect Ring, Integer Thick) {
  return (Ring.Width() * Ring.Height() - (Ring.Width() - 2 * Thick) * (Ring.Height() - 2 * Thick)) / 2;
}

}  // namespace outline
