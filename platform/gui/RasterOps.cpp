#include "platform/gui/RasterOps.h"

#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <algorithm>

std::uint32_t TernaryRop(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t result = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(index & (1u << bit))) continue;
    const std::uint32_t pm = (bit & 4) ? p : ~p;
    const std::uint32_t sm = (bit & 2) ? s : ~s;
    const std::uint32_t dm = (bit & 1) ? d : ~d;
    result |= pm & sm & dm;
  }
  return result;
}

namespace {

void ApplyRopToRect(QImage& dest, const QRect& r, const QImage* source, QPoint shift,
                    const TRopPattern& pattern, std::uint8_t index) {
  const int tileW = pattern.Tile ? pattern.Tile->width() : 0;
  const int tileH = pattern.Tile ? pattern.Tile->height() : 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* d = reinterpret_cast<std::uint32_t*>(dest.scanLine(y));
    const std::uint32_t* s =
        source ? reinterpret_cast<const std::uint32_t*>(source->constScanLine(y + shift.y())) : nullptr;
    const std::uint32_t* tileRow =
        tileH ? reinterpret_cast<const std::uint32_t*>(pattern.Tile->constScanLine(y % tileH)) : nullptr;
    for (int x = r.left(); x <= r.right(); ++x) {
      const std::uint32_t p = tileRow ? tileRow[x % tileW] : pattern.Solid;
      const std::uint32_t sv = s ? s[x + shift.x()] : 0;
      d[x] = 0xFF000000u | (TernaryRop(index, p, sv, d[x]) & 0x00FFFFFFu);
    }
  }
}

}  // namespace

void ApplyRop(QImage& dest, const TRect& destRect, const QImage* source, TPoint sourceOrigin,
              const TRopPattern& pattern, DWORD rop, const QRegion* clip) {
  if (destRect.IsEmpty() || dest.isNull()) return;
  QRect area(destRect.Left, destRect.Top, destRect.Width(), destRect.Height());
  area &= dest.rect();
  const QPoint shift(sourceOrigin.X - destRect.Left, sourceOrigin.Y - destRect.Top);
  if (source) area &= source->rect().translated(-shift);
  if (area.isEmpty()) return;
  const std::uint8_t index = RopIndex(rop);
  const QRegion region = clip ? (*clip & area) : QRegion(area);
  for (const QRect& r : region) ApplyRopToRect(dest, r, source, shift, pattern, index);
}
