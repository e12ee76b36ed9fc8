// A floating toolbar's frame drag: the outer sizes its content allows, worked out once when the
// drag starts, and the snapping of the outline to them.
#include <algorithm>

#include "platform/gui/Messages.h"
#include "report/designer/docks/DragOutline.h"
#include "report/designer/docks/Toolbar97.h"

namespace {

// Only the top and bottom edges measure by height; the left and right edges measure by width.
bool AlongHeight(Integer HitCode) { return HitCode == HTTOP || HitCode == HTBOTTOM; }

Integer Along(TPoint Size, Integer HitCode) { return AlongHeight(HitCode) ? Size.Y : Size.X; }

}  // namespace

// Corner hits leave sizing_ empty, so SizingUpdate then returns without touching the rectangle.
// The sizes are gathered in a local object and moved into sizing_ last, so a layout that throws
// leaves no half-filled drag behind.
void TppToolbar97::SizingBegin(Integer HitCode) {
  sizing_.reset();
  if (HitCode != HTLEFT && HitCode != HTRIGHT && HitCode != HTTOP && HitCode != HTBOTTOM) return;
  auto sizing = std::make_unique<TSizing>();
  sizing->HitCode = HitCode;
  const Integer savedRightX = floatingRightX_;
  try {
    // Zero asks CalcLayout for the one-line layout, which gives the widest entry.
    floatingRightX_ = 0;
    TPoint client;
    CalcLayout(0, nullptr, client, nullptr);
    const Integer oneLineWidth = client.X;
    sizing->Sizes.push_back(ppAddFloatingFrame(client, Resizable()));
    Integer bound = oneLineWidth;
    // Narrower wrap widths are tried one by one. If one line takes 200 and a limit of 199 lays out
    // as 150, the limits 198 to 151 are skipped and 150 is measured next.
    for (Integer i = oneLineWidth - 1; i >= GetCrossSize(0) + 8; --i) {
      if (i > bound) continue;
      floatingRightX_ = i;
      CalcLayout(0, nullptr, client, nullptr);
      if (client.X != i) {
        // The widths between give this same layout: skip them.
        bound = client.X;
        continue;
      }
      const TPoint outer = ppAddFloatingFrame(client, Resizable());
      if (std::find(sizing->Sizes.begin(), sizing->Sizes.end(), outer) != sizing->Sizes.end()) continue;
      // Of several widths with the same height only the narrowest stays. The size test keeps the
      // one-line entry from being replaced.
      if (sizing->Sizes.size() > 1 && sizing->Sizes.back().Y == outer.Y) sizing->Sizes.back() = outer;
      else sizing->Sizes.push_back(outer);
    }
  } catch (...) {
    floatingRightX_ = savedRightX;
    throw;
  }
  // The trial layouts borrowed the live field, so it is put back before anything else reads it.
  floatingRightX_ = savedRightX;

  auto& sizes = sizing->Sizes;
  // Both search loops in SizingUpdate rely on this order, largest first along the dragged
  // direction.
  std::stable_sort(sizes.begin(), sizes.end(), [HitCode](TPoint a, TPoint b) {
    return Along(a, HitCode) > Along(b, HitCode);
  });
  const TPoint current = Point(Width(), Height());
  sizing->Extent = Along(current, HitCode);
  const auto at = std::find(sizes.begin(), sizes.end(), current);
  if (at != sizes.end()) {
    const Integer here = Along(*at, HitCode);
    // The dead zone must end before the neighbouring sizes. With extents 200, 150 and 90 and the
    // bar at 150, the gaps allow at most 49.
    if (at != sizes.begin()) sizing->DeadZone = std::min(sizing->DeadZone, Along(*(at - 1), HitCode) - here - 1);
    if (at + 1 != sizes.end()) sizing->DeadZone = std::min(sizing->DeadZone, here - Along(*(at + 1), HitCode) - 1);
    sizing->DeadZone = std::max<Integer>(sizing->DeadZone, 0);
  }
  // A drag accepted without any move then writes back the value it started with.
  sizing->RightX = savedRightX;
  sizing_ = std::move(sizing);
}

void TppToolbar97::SizingUpdate(TRect& NewRect, const TRect& StartRect) {
  if (!sizing_ || sizing_->Sizes.empty()) return;
  TSizing& s = *sizing_;
  // The distance runs from the edge that stays put to the cursor, so it compares directly with the
  // outer sizes.
  const TPoint cursor = SizingCursor();
  Integer distance = 0;
  switch (s.HitCode) {
    case HTRIGHT: distance = cursor.X - StartRect.Left; break;
    case HTLEFT: distance = StartRect.Right - cursor.X; break;
    case HTBOTTOM: distance = cursor.Y - StartRect.Top; break;
    default: distance = StartRect.Bottom - cursor.Y; break;
  }
  const bool shrinking = distance < s.Extent;
  // Before the first change, and on each reversal of direction, a cursor near the current extent
  // counts as exactly on it, which stops the outline from flickering between two sizes.
  if ((!s.Changed || shrinking != s.Shrinking) && distance >= s.Extent - s.DeadZone &&
      distance < s.Extent + s.DeadZone)
    distance = s.Extent;
  s.Shrinking = shrinking;

  const Integer count = static_cast<Integer>(s.Sizes.size());
  Integer applied = 0;
  // Growing takes the smallest size above the distance, shrinking the largest not above it. With
  // 200, 150 and 90, a distance of 120 gives 150 when coming from 90 and 90 when coming from 150.
  // Past either end the end entry is used.
  if (distance > s.Extent) {
    for (Integer i = 0; i < count; ++i)
      if (i == 0 || Along(s.Sizes[i], s.HitCode) > distance) applied = i;
  } else {
    for (Integer i = count - 1; i >= 0; --i)
      if (i == count - 1 || Along(s.Sizes[i], s.HitCode) <= distance) applied = i;
  }
  const TPoint size = s.Sizes[applied];
  NewRect = StartRect;
  // Both dimensions change though one edge is dragged, because a new width alters the number of
  // rows. The edge opposite the dragged one stays fixed.
  if (s.HitCode == HTLEFT) NewRect.Left = NewRect.Right - size.X;
  else NewRect.Right = NewRect.Left + size.X;
  if (s.HitCode == HTTOP) NewRect.Top = NewRect.Bottom - size.Y;
  else NewRect.Bottom = NewRect.Top + size.Y;
  // The one-line entry is the widest, and so the lowest.
  const Integer oneLine = AlongHeight(s.HitCode) ? count - 1 : 0;
  // RightX holds a client width, so both frame sides come off the outer width: 156 with a 3 pixel
  // frame gives 150. Zero stands for one line.
  s.RightX = applied == oneLine ? 0 : size.X - 2 * ppFrameSize(Resizable()).X;
  s.Extent = Along(size, s.HitCode);
  s.Changed = !(NewRect == StartRect);
}

// A cancelled drag only drops the sizes; floatingRightX_ was never changed by the updates.
void TppToolbar97::SizingEnd(bool Accepted) {
  if (Accepted && sizing_) floatingRightX_ = sizing_->RightX;
  sizing_.reset();
}
