/*
 * Works out the outer size of floating and docked windows and draws the hollow outline of a drag.
 * The outline inverts pixels through a brush, so inverting the same ring twice removes it.
 * ppDrawDragRect therefore takes the old and new rings together; a null old rectangle draws the
 * first outline, a null new one erases the last.
 */
#include "report/designer/docks/DragOutline.h"

#include <QtGui/QRegion>

#include "platform/gui/Bitmap.h"
#include "platform/gui/RasterOps.h"
#include "report/designer/docks/ToolWindow97.h"

namespace {

constexpr Integer kDockedBorder = 2, kGripSize = 9;

QRegion Ring(const TRect& r, TPoint size) {
  const QRegion outer(r.Left, r.Top, r.Width(), r.Height());
  const Integer iw = r.Width() - 2 * size.X, ih = r.Height() - 2 * size.Y;
  // With no room for a hole, the ring is the whole rectangle: 10 by 10 with a border of 5.
  if (iw <= 0 || ih <= 0) return outer;
  return outer.subtracted(QRegion(r.Left + size.X, r.Top + size.Y, iw, ih));
}

}  // namespace

TPoint ppAddFloatingFrame(TPoint ClientSize, bool Resizable) {
  const TPoint f = ppFrameSize(Resizable);
  return {ClientSize.X + 2 * f.X, ClientSize.Y + ppSmallCaptionHeight() + 2 * f.Y};
}

TPoint ppAddDockedFrame(TPoint ClientSize, Integer Orientation) {
  // The grip adds to the length only: a 100 by 22 client becomes 113 by 26, or 104 by 35 in
  // orientation 2.
  constexpr Integer across = 2 * kDockedBorder, along = 2 * kDockedBorder + kGripSize;
  if (Orientation == 2) return {ClientSize.X + across, ClientSize.Y + along};
  return {ClientSize.X + along, ClientSize.Y + across};
}

std::unique_ptr<TBitmap> ppHalftoneBrush() {
  auto bitmap = std::make_unique<TBitmap>(8, 8, pf1bit);
  // Rows of 0x5555 and 0xAAAA, pixel 0 the row's highest bit; a set bit takes the background
  // colour (white) as a monochrome brush does.
  for (Integer y = 0; y < 8; ++y) {
    const Integer row = y % 2 ? 0xAA : 0x55;
    for (Integer x = 0; x < 8; ++x) bitmap->Canvas()->SetPixel(x, y, (row >> (7 - x)) & 1 ? clWhite : clBlack);
  }
  return bitmap;
}

void ppDrawDragRect(TCanvas* DC, const TRect* NewRect, TPoint NewSize, const TRect* OldRect, TPoint OldSize,
                    TBitmap* Brush) {
  const QRegion now = NewRect ? Ring(*NewRect, NewSize) : QRegion();
  const QRegion before = OldRect ? Ring(*OldRect, OldSize) : QRegion();
  // Pixels in both rings stay untouched, which avoids flicker; an unmoved outline draws nothing.
  const QRegion change = now.xored(before);
  if (change.isEmpty()) return;
  const std::unique_ptr<QRegion> savedClip = DC->HasClip() ? std::make_unique<QRegion>(*DC->ClipRegion()) : nullptr;
  TBitmap* const savedBitmap = DC->Brush()->Bitmap();
  DC->Brush()->SetBitmap(Brush);
  DC->SetClipRegion(&change);
  const QRect box = change.boundingRect();
  DC->PatBlt(box.x(), box.y(), box.width(), box.height(), PATINVERT);
  DC->SetClipRegion(savedClip.get());
  DC->Brush()->SetBitmap(savedBitmap);
}
