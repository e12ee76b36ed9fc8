/*
 * Works out a link in whole pixels: daLinkGeometry places a nub beside each row and derives the
 * bounds, and daLinkHitTest checks a point against those rectangles and then walks the line
 * between the nub points. Rectangles include Left and Top but not Right and Bottom. The mark
 * offsets 12 and 11 in daNubGlyphRect appear again in the bounds, so they have to change together.
 */
#include "report/dataaccess/design/VisualLinkGeometry.h"

#include <cassert>
#include <cstdlib>
#include <utility>

namespace {

constexpr Integer kNubWidth = 15;
constexpr Integer kNubHeight = 3;

TRect Inflated(const TRect& aRect, Integer aBy) {
  return TRect{aRect.Left - aBy, aRect.Top - aBy, aRect.Right + aBy, aRect.Bottom + aBy};
}

bool Inside(const TRect& aRect, TPoint aAt) {
  return aAt.X >= aRect.Left && aAt.X < aRect.Right && aAt.Y >= aRect.Top && aAt.Y < aRect.Bottom;
}

bool Near(TPoint aPixel, TPoint aAt) { return std::abs(aAt.X - aPixel.X) <= 5 && std::abs(aAt.Y - aPixel.Y) <= 5; }

}  // namespace

Integer daRoundHalfEven(Integer aNumerator, Integer aDenominator) {
  assert(aDenominator > 0);
  Integer quotient = aNumerator / aDenominator;
  Integer remainder = aNumerator % aDenominator;
  // Division truncates towards zero, so a negative remainder is shifted to make the quotient the
  // floor. For -7 / 2, -3 remainder -1 becomes -4 remainder 1; that is a half, and -4 is even, so
  // it stays. 7 / 2 goes from 3 up to 4, 5 / 2 stays 2.
  if (remainder < 0) {
    remainder += aDenominator;
    --quotient;
  }
  const Integer twice = 2 * remainder;
  if (twice > aDenominator || (twice == aDenominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

TdaLinkNub daNubBeside(const TRect& aRow, bool aRightSide, Byte aKind) {
  TdaLinkNub nub;
  nub.Kind = aKind;
  // For a row from 100 to 200 across and 50 to 67 down, the right nub spans 201 to 216 with its
  // point at 215, the left one 85 to 100 with its point at 84. Both have Top 57 and the point at
  // 58.
  nub.Box.Left = aRightSide ? aRow.Right + 1 : aRow.Left - kNubWidth;
  nub.Box.Right = nub.Box.Left + kNubWidth;
  nub.Box.Top = aRow.Top + (aRow.Bottom - aRow.Top - kNubHeight) / 2;
  nub.Box.Bottom = nub.Box.Top + kNubHeight;
  nub.Point = TPoint{aRightSide ? aRow.Right + 15 : aRow.Left - 16, nub.Box.Top + 1};
  return nub;
}

TRect daNubGlyphRect(const TdaLinkNub& aNub) {
  const TRect& box = aNub.Box;
  if (aNub.Kind == daMasterNub) {
    // A 15 pixel box gives a margin of 5, which leaves 5 pixels in the middle; the mark's
    // rectangle ends at the box's top edge.
    const Integer margin = (box.Width() - 4) / 2;
    return TRect{box.Left + margin, box.Bottom - 12, box.Right - margin, box.Bottom - 3};
  }
  return TRect{box.Left, box.Bottom - 11, box.Right, box.Bottom - 3};
}

TdaLinkGeometry daLinkGeometry(const TRect& aMasterRow, const TRect& aDetailRow, Integer aMasterWindowLeft,
                               Integer aDetailWindowLeft) {
  TdaLinkGeometry link;
  // Both comparisons are strict, so with equal left edges both nubs stand on the left of their
  // rows.
  link.Master = daNubBeside(aMasterRow, aMasterWindowLeft < aDetailWindowLeft, daMasterNub);
  link.Detail = daNubBeside(aDetailRow, aDetailWindowLeft < aMasterWindowLeft, daDetailNub);
  const bool masterLeft = link.Master.Box.Left < link.Detail.Box.Left;
  link.Bounds.Left = masterLeft ? link.Master.Box.Left : link.Detail.Box.Left;
  link.Bounds.Right = masterLeft ? link.Detail.Box.Right : link.Master.Box.Right;
  if (link.Master.Box.Top < link.Detail.Box.Top) {
    link.Bounds.Top = link.Master.Box.Bottom - 12;
    link.Bounds.Bottom = link.Detail.Box.Bottom;
  } else {
    link.Bounds.Top = link.Detail.Box.Bottom - 11;
    link.Bounds.Bottom = link.Master.Box.Bottom;
  }
  return link;
}

bool daLinkHitTest(const TdaLinkGeometry& aLink, TPoint aAt) {
  if (!Inside(Inflated(aLink.Bounds, 3), aAt)) return false;
  for (const TRect& part : {aLink.Master.Box, daNubGlyphRect(aLink.Master), aLink.Detail.Box, daNubGlyphRect(aLink.Detail)})
    if (Inside(Inflated(part, 3), aAt)) return true;
  TPoint from = aLink.Master.Point;
  TPoint to = aLink.Detail.Point;
  // The walk goes from left to right, whichever end is the master.
  if (to.X < from.X) std::swap(from, to);
  const Integer dx = to.X - from.X;
  const Integer dy = to.Y - from.Y;
  if (Near(from, aAt)) return true;
  Integer previous = from.Y;
  for (Integer column = from.X; column <= to.X; ++column) {
    const Integer step = column - from.X + 1;
    // A vertical line has one column and no slope to divide by, so its row is the far end at once
    // and the loop below covers the rows between. From (10, 20) to (14, 30) the first column gives
    // 10 / 4, rounded to 2, so row 22, with the skipped row 21 tested too.
    const Integer row = from.Y + (dx == 0 ? dy : daRoundHalfEven(step * dy, dx));
    // A steep stretch: the rows skipped between two columns belong to this one.
    for (Integer between = previous + (row > previous ? 1 : -1); std::abs(row - previous) > 1 && between != row;
         between += row > previous ? 1 : -1)
      if (Near(TPoint{column, between}, aAt)) return true;
    if (Near(TPoint{column, row}, aAt)) return true;
    previous = row;
  }
  return false;
}
