// Where a link between two data view windows lies on the workspace: the nubs beside the linked
// rows (facing each other), the rectangles of their marks, the bounding rectangle, and whether a
// point hits the link. Plain rules over numbers; TdaVisualLink draws what they give.
#pragma once

#include "platform/gui/Geometry.h"
#include "platform/runtime/Types.h"

// One end of a link: a 15 x 3 box beside a row, and the point the line attaches to.
struct TdaLinkNub {
  Byte Kind = 0;  // 1 the master end, 0 the detail end
  TRect Box;
  TPoint Point;
};

inline constexpr Byte daMasterNub = 1;
inline constexpr Byte daDetailNub = 0;

// The nub beside a row rectangle, on its right side or its left.
TdaLinkNub daNubBeside(const TRect& aRow, bool aRightSide, Byte aKind);
// Where the nub's mark is drawn: the "1" of the master end, the "many" of the detail end.
TRect daNubGlyphRect(const TdaLinkNub& aNub);

struct TdaLinkGeometry {
  TdaLinkNub Master;
  TdaLinkNub Detail;
  TRect Bounds;  // both nubs and their marks
};

// The nubs beside the two rows (in paint box coordinates), each on the side facing the other
// window, and the bounding rectangle.
TdaLinkGeometry daLinkGeometry(const TRect& aMasterRow, const TRect& aDetailRow, Integer aMasterWindowLeft,
                               Integer aDetailWindowLeft);

// Whether a point (paint box coordinates) hits the link: within 3 pixels of a nub box or mark,
// or within 5 pixels, across and down, of a pixel of the line between the nub points.
bool daLinkHitTest(const TdaLinkGeometry& aLink, TPoint aAt);

// aNumerator / aDenominator to the nearest integer, a half to the even neighbour; aDenominator > 0.
Integer daRoundHalfEven(Integer aNumerator, Integer aDenominator);
