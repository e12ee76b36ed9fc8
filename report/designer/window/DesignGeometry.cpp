/*
 * Works out design page layout on plain integers and rectangles: which band a position falls in,
 * where a dragged or resized rectangle lands, and what the rubber band and the status bar yield.
 * The band stack computes its tops once, on construction, and is only read afterwards; vertical
 * snapping and the move limits go through it, while horizontal snapping and sizing need no bands.
 * A drag step is clamped, snapped and clamped again, because snapping can push the selection back
 * over a limit.
 */
#include "report/designer/window/DesignGeometry.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ResourceManager.h"

TppBandStack::TppBandStack(std::vector<Integer> aHeights, Integer aDividerHeight)
    : heights_(std::move(aHeights)), divider_(aDividerHeight) {
  // Heights 100, 0 and 50 with a divider of 20 give tops 0, 120 and 140, a bottom limit of 190 and
  // a total height of 210. The loop reads the member, since the parameter has been moved from.
  tops_.reserve(heights_.size());
  Integer top = 0;
  for (Integer height : heights_) {
    tops_.push_back(top);
    top += height + divider_;
  }
}

Integer TppBandStack::BottomLimit() const { return heights_.empty() ? 0 : DividerTop(Count() - 1); }

Integer TppBandStack::TotalHeight() const { return heights_.empty() ? 0 : BottomLimit() + divider_; }

// Neighbouring spans share one pixel, the divider's top, and the first match wins. With heights
// 100, 0, 50 and a divider of 20, y 100 is band 0, y 101 to 120 falls to band 1, whose zero height
// hands it back to band 0, and y 191 is below every span and gives -1.
int TppBandStack::BandAt(Integer y) const {
  int found = -1;
  for (int i = 0; i < Count() && found < 0; ++i)
    if (y >= Top(i) - divider_ && y <= DividerTop(i)) found = i;
  if (found < 0 || Height(found) > 0) return found;
  for (int i = found - 1; i >= 0; --i)
    if (Height(i) > 0) return i;
  for (int i = found + 1; i < Count(); ++i)
    if (Height(i) > 0) return i;
  return 0;
}

int TppBandStack::BandForRect(const TRect& aRect) const {
  const int band = BandAt(aRect.Top);
  return band >= 0 ? band : BandAt(aRect.Bottom);
}

// A position on a divider counts from the band above it, unlike in BandAt, where it goes to the
// band below. A position above the first top, or in an empty stack, comes back unchanged.
Integer TppBandStack::BandRelative(Integer y) const {
  // Tops rise with the index, so the band is found by bisection.
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
  return after == tops_.begin() ? y : y - *(after - 1);
}

Integer ppHalfGridStep(Integer aStep) {
  const Integer half = aStep / 2;
  if (aStep % 2 == 0) return half;
  return half % 2 == 0 ? half : half + 1;
}

namespace {

// aRelative only decides the distance to the grid line; the shift is applied to aPosition, so the
// result stays in workspace pixels. With step 8, 12 goes back to 8 and 13 goes on to 16. A step
// below 1 turns snapping off.
Integer SnapOffset(Integer aPosition, Integer aRelative, Integer aStep) {
  if (aStep < 1) return aPosition;
  Integer r = aRelative % aStep;
  // The remainder of a negative number is negative in C++; this brings it into 0 to aStep - 1, so
  // -3 with step 8 becomes 5 and snaps to 0.
  if (r < 0) r += aStep;
  return aPosition - r + (r > ppHalfGridStep(aStep) ? aStep : 0);
}

}  // namespace

Integer ppSnapHorizontal(Integer aPosition, Integer aStep) { return SnapOffset(aPosition, aPosition, aStep); }

Integer ppSnapVertical(const TppBandStack& aBands, Integer aPosition, Integer aStep) {
  // In a band whose top is 125, position 138 is 13 from the top and with step 8 snaps to 141, that
  // is 125 + 16.
  return SnapOffset(aPosition, aBands.BandRelative(aPosition), aStep);
}

TRect ppMovePrimary(const TppBandStack& aBands, const TppMoveRequest& aRequest) {
  const TRect& primary = aRequest.Primary;
  const TRect& combined = aRequest.Combined;
  Integer dx = aRequest.Mouse.X - aRequest.MouseOffset.X - primary.Left;
  Integer dy = aRequest.Mouse.Y - aRequest.MouseOffset.Y - primary.Top;
  if (aRequest.Options & ppboNoHorizontalMove) dx = 0;
  if (aRequest.Options & ppboNoVerticalMove) dy = 0;
  const Integer limit = aBands.BottomLimit();
  dx = std::max(dx, -combined.Left);
  // The top limit is applied after the bottom one, so a selection taller than the bands rests at
  // 0. There is no limit to the right.
  dy = std::min(dy, limit - combined.Bottom);
  dy = std::max(dy, -combined.Top);
  TRect moved = primary;
  OffsetRect(moved, dx, dy);
  if (!aRequest.SnapToGrid) return moved;
  Integer left = moved.Left;
  Integer top = moved.Top;
  if (!(aRequest.Options & ppboNoHorizontalMove)) left = ppSnapHorizontal(moved.Left, aRequest.XGridSpace);
  if (!(aRequest.Options & ppboNoVerticalMove)) {
    top = ppSnapVertical(aBands, moved.Top, aRequest.YGridSpace);
    // Snapping on to the next line must not carry the selection past the last divider.
    if (top > moved.Top && combined.Bottom + (top - primary.Top) > limit) top -= aRequest.YGridSpace;
  }
  // Snapping back may cross the upper or left limit, and then the limit wins over the grid. With
  // primary left 30, combined left 10 and step 8, a left of 20 snaps to 16 and is put back to 20.
  left = std::max(left, primary.Left - combined.Left);
  top = std::max(top, primary.Top - combined.Top);
  return Bounds(left, top, primary.Width(), primary.Height());
}

namespace {

// One axis of a handle drag: the edge at aLow (its first pixel) or the one before aHigh (its
// last pixel) follows the mouse; past the other edge the span turns around that edge's pixel.
std::pair<Integer, Integer> SizeAxis(Integer aLow, Integer aHigh, bool aMovesLow, Integer aMouse) {
  if (aMovesLow) {
    // For the span 10 to 20 and the mouse at 25 this gives start 19 and size 7, covering pixels 19
    // to 25.
    if (aMouse >= aHigh) return {aHigh - 1, aMouse - aHigh + 2};
    return {aMouse, aHigh - aMouse};
  }
  if (aMouse < aLow) return {aMouse, aLow - aMouse + 1};
  // The mouse pixel itself is not covered here, so a mouse exactly on aLow gives size 0, which
  // ppSizeByHandle raises to 1.
  return {aLow, aMouse - aLow};
}

}  // namespace

TRect ppSizeByHandle(const TRect& aBounds, int aHandle, TPoint aMouse, Byte aOptions) {
  Integer left = aBounds.Left, width = aBounds.Width();
  Integer top = aBounds.Top, height = aBounds.Height();
  const bool topEdge = aHandle >= 0 && aHandle <= 2;
  const bool bottomEdge = aHandle >= 5 && aHandle <= 7;
  const bool leftEdge = aHandle == 0 || aHandle == 3 || aHandle == 5;
  const bool rightEdge = aHandle == 2 || aHandle == 4 || aHandle == 7;
  if ((topEdge || bottomEdge) && !(aOptions & ppboFixedHeight))
    std::tie(top, height) = SizeAxis(aBounds.Top, aBounds.Bottom, topEdge, aMouse.Y);
  if ((leftEdge || rightEdge) && !(aOptions & ppboFixedWidth))
    std::tie(left, width) = SizeAxis(aBounds.Left, aBounds.Right, leftEdge, aMouse.X);
  return Bounds(left, top, std::max<Integer>(width, 1), std::max<Integer>(height, 1));
}

Integer ppBandResizeLimit(const TppBandStack& aBands, int aBand, Integer aLowestControlBottom) {
  return aBands.Top(aBand) + std::max<Integer>(aLowestControlBottom, 0);
}

bool ppRubberBandTouches(TPoint aStart, TPoint aEnd, const TRect& aControl) {
  const Integer left = std::min(aStart.X, aEnd.X), right = std::max(aStart.X, aEnd.X);
  const Integer top = std::min(aStart.Y, aEnd.Y), bottom = std::max(aStart.Y, aEnd.Y);
  // Comparisons include the edges, so a rubber band of no size still works as a test of a single
  // point.
  return left <= aControl.Right && right >= aControl.Left && top <= aControl.Bottom && bottom >= aControl.Top;
}

std::array<String, 5> ppStatusTexts(const TppStatusValues& aValues) {
  std::array<String, 5> texts;
  if (aValues.Count == 0)
    texts[0] = ppLoadStr(180);
  else if (aValues.Count == 1)
    texts[0] = ppLoadStr(269) + ": " + aValues.UserName;
  else
    texts[0] = ppLoadStr(270) + ": " + IntToStr(aValues.Count);
  const Integer values[4] = {aValues.mmLeft, aValues.mmTop, aValues.mmWidth, aValues.mmHeight};
  for (int i = 0; i < 4; ++i) {
    // The order of values must match the strings 181 to 184. The third argument alternates: 0 for
    // Left and Width, 1 for Top and Height.
    const Single value = ppFromMMThousandths(values[i], aValues.Units, i % 2, aValues.Printer);
    texts[static_cast<std::size_t>(i) + 1] =
        ppLoadStr(181 + i) + ": " + FloatToStrF(value, ffGeneral, 7, 0);
  }
  return texts;
}

std::vector<TComponent*> ppRubberBandSelection(const std::vector<TComponent*>& aSelection,
                                               const std::vector<TComponent*>& aTouched, bool aAdds) {
  std::vector<TComponent*> result;
  if (aAdds) result = aSelection;
  // Without aAdds the result starts empty and the toggle merely appends. This relies on aTouched
  // naming each component once, as a repeat would take it out again.
  for (TComponent* component : aTouched) {
    const auto found = std::find(result.begin(), result.end(), component);
    if (found != result.end())
      result.erase(found);
    else
      result.push_back(component);
  }
  return result;
}
