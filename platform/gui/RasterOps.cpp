/*
 * Combines pattern, source and destination pixels in place. ApplyRop cuts the rectangle down to
 * what the images and the clip allow and hands each remaining piece to ApplyRopToRect. That picks
 * a bit expression for the operation's index, and ApplyToRect runs it over the pixels row by row.
 * Coordinates stay in the destination's system throughout, with one shift leading to the source.
 */
#include "platform/gui/RasterOps.h"

#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <algorithm>

std::uint32_t TernaryRop(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t result = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // Each set bit of the index adds one combination of inputs. Index 0x88 has bits 3 and 7 set:
    // bit 3 gives ~p & s & d, bit 7 gives p & s & d, and together they make s & d.
    if (!(index & (1u << bit))) continue;
    const std::uint32_t pm = (bit & 4) ? p : ~p;
    const std::uint32_t sm = (bit & 2) ? s : ~s;
    const std::uint32_t dm = (bit & 1) ? d : ~d;
    result |= pm & sm & dm;
  }
  return result;
}

namespace {

// One pass over a rectangle with the operation as a plain bit expression, so that the
// compiler can keep it in registers and the common copies run at memory speed.
template <class Op>
void ApplyToRect(QImage& dest, const QRect& r, const QImage* source, QPoint shift, const TRopPattern& pattern,
                 Op op) {
  // A height of 0 also stands for having no tile, which keeps the modulo below from dividing by
  // zero.
  const int tileW = pattern.Tile ? pattern.Tile->width() : 0;
  const int tileH = pattern.Tile ? pattern.Tile->height() : 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    std::uint32_t* d = reinterpret_cast<std::uint32_t*>(dest.scanLine(y)) + r.left();
    const std::uint32_t* s =
        source ? reinterpret_cast<const std::uint32_t*>(source->constScanLine(y + shift.y())) + r.left() + shift.x()
               : nullptr;
    const int count = r.width();
    if (tileH) {
      // The tile is indexed by destination position, not from the start of this rectangle, so
      // pieces of a clipped fill join without a seam.
      const auto* tileRow = reinterpret_cast<const std::uint32_t*>(pattern.Tile->constScanLine(y % tileH));
      for (int i = 0, x = r.left(); i < count; ++i, ++x)
        d[i] = 0xFF000000u | (op(tileRow[x % tileW], s ? s[i] : 0u, d[i]) & 0x00FFFFFFu);
    } else if (s) {
      const std::uint32_t p = pattern.Solid;
      // The top byte is set to opaque afterwards, since the operation runs over it too: s ^ d
      // turns FF and FF into 00.
      for (int i = 0; i < count; ++i) d[i] = 0xFF000000u | (op(p, s[i], d[i]) & 0x00FFFFFFu);
    } else {
      const std::uint32_t p = pattern.Solid;
      for (int i = 0; i < count; ++i) d[i] = 0xFF000000u | (op(p, 0u, d[i]) & 0x00FFFFFFu);
    }
  }
}

void ApplyRopToRect(QImage& dest, const QRect& r, const QImage* source, QPoint shift,
                    const TRopPattern& pattern, std::uint8_t index) {
  using U = std::uint32_t;
  // Each lambda passed in gets its own copy of the pixel loop, so the choice of operation is made
  // once per rectangle.
  auto run = [&](auto op) { ApplyToRect(dest, r, source, shift, pattern, op); };
  switch (index) {
    case RopIndex(SRCCOPY): return run([](U, U s, U) { return s; });
    case RopIndex(MERGECOPY): return run([](U p, U s, U) { return p & s; });
    case RopIndex(SRCAND): return run([](U, U s, U d) { return s & d; });
    case RopIndex(SRCPAINT): return run([](U, U s, U d) { return s | d; });
    case RopIndex(SRCINVERT): return run([](U, U s, U d) { return s ^ d; });
    case RopIndex(SRCERASE): return run([](U, U s, U d) { return s & ~d; });
    case RopIndex(NOTSRCCOPY): return run([](U, U s, U) { return ~s; });
    case RopIndex(NOTSRCERASE): return run([](U, U s, U d) { return ~(s | d); });
    case RopIndex(MERGEPAINT): return run([](U, U s, U d) { return ~s | d; });
    case RopIndex(PATCOPY): return run([](U p, U, U) { return p; });
    case RopIndex(PATPAINT): return run([](U p, U s, U d) { return p | ~s | d; });
    case RopIndex(PATINVERT): return run([](U p, U, U d) { return p ^ d; });
    case RopIndex(DSTINVERT): return run([](U, U, U d) { return ~d; });
    case RopIndex(BLACKNESS): return run([](U, U, U) { return 0u; });
    case RopIndex(WHITENESS): return run([](U, U, U) { return ~0u; });
    // A choice by mask: where a source bit is set the pattern shows, elsewhere the destination
    // stays. The next case keeps the destination where the bit is set and puts the pattern
    // elsewhere.
    case RopIndex(DSPDxax): return run([](U p, U s, U d) { return d ^ (s & (p ^ d)); });
    case RopIndex(PSDPxax): return run([](U p, U s, U d) { return p ^ (s & (d ^ p)); });
    case RopIndex(DSna): return run([](U, U s, U d) { return d & ~s; });
    // Works for any index; the cases above give the same bits with less work per pixel.
    default: return run([index](U p, U s, U d) { return TernaryRop(index, p, s, d); });
  }
}

}  // namespace

void ApplyRop(QImage& dest, const TRect& destRect, const QImage* source, TPoint sourceOrigin,
              const TRopPattern& pattern, DWORD rop, const QRegion* clip) {
  if (destRect.IsEmpty() || dest.isNull()) return;
  QRect area(destRect.Left, destRect.Top, destRect.Width(), destRect.Height());
  area &= dest.rect();
  // Taken from the uncut rectangle, so cutting the destination also skips source pixels. With Left
  // -5 and source origin 0 the shift is 5, and destination column 0 reads source column 5.
  const QPoint shift(sourceOrigin.X - destRect.Left, sourceOrigin.Y - destRect.Top);
  if (source) area &= source->rect().translated(-shift);
  if (area.isEmpty()) return;
  const std::uint8_t index = RopIndex(rop);
  const QRegion region = clip ? (*clip & area) : QRegion(area);
  for (const QRect& r : region) ApplyRopToRect(dest, r, source, shift, pattern, index);
}
