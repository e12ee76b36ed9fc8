// The design page's geometry without a window: band stack, snapping, dragging, handle sizing,
// rubber band and status texts. Pixels at 96 dpi.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/Component.h"
#include "report/designer/window/DesignGeometry.h"

namespace {

// Bands 40, 0 and 30 high, 16-pixel dividers: tops 0, 56, 72; spans -16..40, 40..56, 56..102.
const TppBandStack kBands({40, 0, 30});

TEST(BandStack, StacksBandsWithTheirDividersAndFindsTheBandAtAPosition) {
  EXPECT_EQ(kBands.Top(0), 0);
  EXPECT_EQ(kBands.Top(1), 56);
  EXPECT_EQ(kBands.Top(2), 72);
  EXPECT_EQ(kBands.BottomLimit(), 102);
  EXPECT_EQ(kBands.TotalHeight(), 118);
  struct Case {
    std::vector<Integer> Heights;
    Integer Y;
    int Band;
  };
  const std::vector<Case> cases{
      {{40, 0, 30}, 10, 0},   // inside band 1
      {{40, 0, 30}, 48, 0},   // the zero band's span: the positive band before it
      {{40, 0, 30}, 60, 2},   // band 3
      {{40, 0, 30}, 110, -1}, // below the last divider's top
      {{40, 0, 30}, -30, -1}, // above the first span
      {{0, 0, 30}, 8, 2},     // no positive band before: the one after
      {{0, 0, 0}, 24, 0},     // none positive: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Y);
    EXPECT_EQ(TppBandStack(c.Heights).BandAt(c.Y), c.Band);
  }
  EXPECT_EQ(kBands.BandForRect(Rect(0, 80, 10, 90)), 2);
  EXPECT_EQ(kBands.BandForRect(Rect(0, -20, 10, 30)), 0);  // top in no span: the bottom's band
  EXPECT_EQ(kBands.BandForRect(Rect(0, -40, 10, -30)), -1);
  EXPECT_EQ(TppBandStack({}).BandAt(0), -1);
  EXPECT_EQ(TppBandStack({}).TotalHeight(), 0);
}

TEST(Snap, HalfAStepRoundsToEvenAndPositionsPastItMoveOn) {
  struct Case {
    Integer Step, Half, Stays, MovesOn, Back, Next;
  };
  // Stays lies on the half step (or below it) past the line Back; MovesOn one further.
  const std::vector<Case> cases{
      {8, 4, 12, 13, 8, 16}, {6, 3, 9, 10, 6, 12}, {5, 2, 12, 13, 10, 15}, {7, 4, 11, 12, 7, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step);
    EXPECT_EQ(ppHalfGridStep(c.Step), c.Half);
    EXPECT_EQ(ppSnapHorizontal(c.Stays, c.Step), c.Back);
    EXPECT_EQ(ppSnapHorizontal(c.MovesOn, c.Step), c.Next);
  }
  // Grid 3 rounds its half to 2, so no remainder ever moves on.
  EXPECT_EQ(ppHalfGridStep(3), 2);
  EXPECT_EQ(ppSnapHorizontal(5, 3), 3);
  EXPECT_EQ(ppSnapHorizontal(13, 0), 13);  // no grid, no snapping
}

TEST(Snap, VerticalLinesCountFromTheTopOfTheBandAPositionLiesIn) {
  // Band 1 is 42 high, so band 2 starts at 42 + 16 = 58, off the page's multiples of 8: its
  // lines are 58, 66, 74. Had the dividers counted 19, band 2 would start at 61.
  const TppBandStack bands({42, 30});
  struct Case {
    Integer Y, Snapped;
  };
  const std::vector<Case> cases{
      {19, 16}, {21, 24},  // band 1: 3 and 5 past the line 16
      {69, 66}, {71, 74},  // band 2: 3 and 5 past its line 66
      {58, 58}, {61, 58},  // band 2's top is its first line
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Y);
    EXPECT_EQ(ppSnapVertical(bands, c.Y, 8), c.Snapped);
  }
}

TEST(Move, OffsetsAreLockedClampedAndSnapped) {
  struct Case {
    const char* Name;
    TPoint Mouse;
    TRect Combined;
    Byte Options;
    bool Snap;
    TRect Expected;
  };
  const TRect primary = Bounds(10, 10, 20, 10);
  const std::vector<Case> cases{
      {"to (-20, -5) stops at the origin", Point(-15, 0), primary, 0, false, Bounds(0, 0, 20, 10)},
      {"below the last band stays above its divider", Point(15, 205), primary, 0, false, Bounds(10, 92, 20, 10)},
      {"no horizontal move", Point(45, 25), primary, ppboNoHorizontalMove, false, Bounds(10, 20, 20, 10)},
      {"no vertical move", Point(45, 25), primary, ppboNoVerticalMove, false, Bounds(40, 10, 20, 10)},
      // Another selected component 6 further left stops the whole selection at 0.
      {"the combined rectangle stops at 0", Point(-15, 15), Rect(4, 10, 30, 40), 0, false, Bounds(6, 10, 20, 10)},
      {"snapped to grid 8", Point(42, 26), primary, 0, true, Bounds(40, 24, 20, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TppMoveRequest request;
    request.Mouse = c.Mouse;
    request.MouseOffset = Point(5, 5);
    request.Primary = primary;
    request.Combined = c.Combined;
    request.Options = c.Options;
    request.SnapToGrid = c.Snap;
    EXPECT_EQ(ppMovePrimary(kBands, request), c.Expected);
  }
}

TEST(Move, SnappingOnToTheNextLineNeverPassesTheLastDivider) {
  // Bands 42 and 30: band 2 runs from 58 to the last divider at 88, lines 58, 66, 74, 82. A
  // 7-high label dragged to 80 would snap on to 82 and end at 89, so it goes back to 74.
  const TppBandStack bands({42, 30});
  TppMoveRequest request;
  request.Primary = request.Combined = Bounds(0, 0, 20, 7);
  request.Mouse = Point(0, 80);
  request.SnapToGrid = true;
  EXPECT_EQ(ppMovePrimary(bands, request), Bounds(0, 74, 20, 7));
}

TEST(HandleSizing, EachHandleFollowsTheMouseAndFlipsPastTheOppositeEdge) {
  // Left 20, top 30, right 60, bottom 50. A flip turns around the opposite edge's last pixel:
  // the bottom handle 10 above the top gives top 20 and height 30 - 20 + 1 = 11; the top handle
  // 10 below the bottom gives top 49 and height 60 - 49 + 1 = 12.
  const TRect bounds = Bounds(20, 30, 40, 20);
  struct Case {
    int Handle;
    TPoint Mouse;
    Byte Options;
    TRect Expected;
  };
  const std::vector<Case> cases{
      {6, Point(0, 45), 0, Bounds(20, 30, 40, 15)},  {6, Point(0, 20), 0, Bounds(20, 20, 40, 11)},
      {1, Point(0, 35), 0, Bounds(20, 35, 40, 15)},  {1, Point(0, 60), 0, Bounds(20, 49, 40, 12)},
      {0, Point(70, 60), 0, Bounds(59, 49, 12, 12)}, {2, Point(10, 60), 0, Bounds(10, 49, 11, 12)},
      {3, Point(70, 0), 0, Bounds(59, 30, 12, 20)},  {4, Point(10, 0), 0, Bounds(10, 30, 11, 20)},
      {5, Point(70, 20), 0, Bounds(59, 20, 12, 11)}, {7, Point(10, 20), 0, Bounds(10, 20, 11, 11)},
      {7, Point(100, 70), ppboFixedWidth, Bounds(20, 30, 40, 40)},
      {0, Point(0, 0), ppboFixedHeight, Bounds(0, 30, 60, 20)},
      {6, Point(0, 30), 0, Bounds(20, 30, 40, 1)},  // height 0 becomes 1
      {4, Point(20, 0), 0, Bounds(20, 30, 1, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Handle);
    EXPECT_EQ(ppSizeByHandle(bounds, c.Handle, c.Mouse, c.Options), c.Expected);
  }
}

TEST(BandResize, TheDividerStopsBelowTheLowestComponentOrAtTheBandTop) {
  EXPECT_EQ(ppBandResizeLimit(kBands, 2, 25), 97);
  EXPECT_EQ(ppBandResizeLimit(kBands, 2, 0), 72);  // no components: the divider above's bottom
  EXPECT_EQ(ppBandResizeLimit(kBands, 0, 0), 0);
}

TEST(RubberBand, TouchedControlsJoinOrToggleWithShift) {
  const TRect control = Bounds(10, 10, 20, 10);
  EXPECT_TRUE(ppRubberBandTouches(Point(40, 40), Point(30, 20), control));  // corners reversed, edge touched
  EXPECT_TRUE(ppRubberBandTouches(Point(0, 0), Point(12, 12), control));
  EXPECT_FALSE(ppRubberBandTouches(Point(31, 0), Point(40, 40), control));

  TComponent a(nullptr), b(nullptr), c(nullptr);
  const std::vector<TComponent*> selected{&b};
  const std::vector<TComponent*> touched{&a, &b, &c};
  EXPECT_EQ(ppRubberBandSelection(selected, touched, false), (std::vector<TComponent*>{&a, &b, &c}));
  EXPECT_EQ(ppRubberBandSelection(selected, touched, true), (std::vector<TComponent*>{&a, &c}));
}

TEST(Status, TextsNameTheSelectionAndItsBoundsInTheReportsUnits) {
  TppStatusValues none;
  EXPECT_EQ(ppStatusTexts(none)[0], "Ready.");
  // A label at 0.5 in, 0.25 in from its band's top; 12.345 mm wide, 10 mm high. Inches keep
  // four decimals; 7 significant digits show 12.7 rather than the float's 12.6999998.
  TppStatusValues one;
  one.Count = 1;
  one.UserName = "Label1";
  one.mmLeft = 12700;
  one.mmTop = 6350;
  one.mmWidth = 12345;
  one.mmHeight = 10000;
  const std::array<String, 5> inches = ppStatusTexts(one);
  EXPECT_EQ(inches, (std::array<String, 5>{"Object: Label1", "Left: 0.5", "Top: 0.25", "Width: 0.486", "Height: 0.3937"}));
  one.Units = utMillimeters;
  const std::array<String, 5> mm = ppStatusTexts(one);
  EXPECT_EQ(mm, (std::array<String, 5>{"Object: Label1", "Left: 12.7", "Top: 6.35", "Width: 12.345", "Height: 10"}));
  TppStatusValues three;
  three.Count = 3;
  EXPECT_EQ(ppStatusTexts(three)[0], "Objects: 3");
}

}  // namespace
