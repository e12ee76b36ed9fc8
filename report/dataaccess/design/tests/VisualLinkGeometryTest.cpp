// The link colours handed to linkable views, and where a link lies and what it answers to a
// click, with the numbers worked out by hand from the rows the windows report.
#include <gtest/gtest.h>

#include "report/dataaccess/design/LinkColorPool.h"
#include "report/dataaccess/design/VisualLinkGeometry.h"

TEST(LinkColorPool, HandsOutFourColoursInOrderAndTakesThemBackToTheirPlaces) {
  TdaLinkColorPool pool;
  // Freeing before the pool exists changes nothing.
  pool.Free(clNavy);
  EXPECT_FALSE(pool.Created());
  struct Step {
    enum { Allocate, Free } op;
    TColor color;  // freed, or expected from Allocate
  };
  const Step steps[] = {
      {Step::Allocate, clMaroon}, {Step::Allocate, clNavy}, {Step::Allocate, clGreen}, {Step::Allocate, clPurple},
      // A fifth view: the pool starts over.
      {Step::Allocate, clMaroon},
      // Navy was free again after the start-over, and is taken next.
      {Step::Allocate, clNavy},
      {Step::Free, clNavy}, {Step::Allocate, clNavy},
      // A colour that is not one of the four is ignored.
      {Step::Free, clRed}, {Step::Allocate, clGreen}, {Step::Allocate, clPurple},
  };
  int i = 0;
  for (const Step& step : steps) {
    if (step.op == Step::Free)
      pool.Free(step.color);
    else
      EXPECT_EQ(pool.Allocate(), step.color) << "step " << i;
    ++i;
  }

  pool.Reset();
  pool.MarkUsed(clNavy);
  EXPECT_FALSE(pool.IsFree(clNavy));
  EXPECT_EQ(pool.Allocate(), clMaroon);
  EXPECT_EQ(pool.Allocate(), clGreen);
}

TEST(VisualLinkGeometry, NubsFaceEachOtherBesideTheRows) {
  // Rows 10 high; a nub's box is 3 high, (10 - 3) div 2 = 3 below the row's top, 15 wide.
  struct Case {
    const char* what;
    TRect masterRow, detailRow;
    Integer masterLeft, detailLeft;
    TRect masterBox, detailBox;
    TPoint masterPoint, detailPoint;
    TRect bounds;
  };
  const Case cases[] = {
      {"master left of detail", {10, 50, 210, 60}, {300, 80, 500, 90}, 10, 300,
       // right of the master row: 211..226; left of the detail row: 285..300
       {211, 53, 226, 56}, {285, 83, 300, 86}, {225, 54}, {284, 84},
       // the master nub is higher: top = its bottom - 12, bottom = the detail box's bottom
       {211, 44, 300, 86}},
      {"windows swapped", {300, 50, 500, 60}, {10, 80, 210, 90}, 300, 10,
       {285, 53, 300, 56}, {211, 83, 226, 86}, {284, 54}, {225, 84}, {211, 44, 300, 86}},
      {"detail higher", {10, 80, 210, 90}, {300, 50, 500, 60}, 10, 300,
       // top = the detail box's bottom - 11, bottom = the master box's bottom
       {211, 83, 226, 86}, {285, 53, 300, 56}, {225, 84}, {284, 54}, {211, 45, 300, 86}},
  };
  for (const Case& c : cases) {
    const TdaLinkGeometry link = daLinkGeometry(c.masterRow, c.detailRow, c.masterLeft, c.detailLeft);
    EXPECT_EQ(link.Master.Box, c.masterBox) << c.what;
    EXPECT_EQ(link.Detail.Box, c.detailBox) << c.what;
    EXPECT_EQ(link.Master.Point, c.masterPoint) << c.what;
    EXPECT_EQ(link.Detail.Point, c.detailPoint) << c.what;
    EXPECT_EQ(link.Bounds, c.bounds) << c.what;
  }
  // The marks: "1" over the middle of the master box ((15 - 4) div 2 = 5 in from each side), "many"
  // over the whole detail box.
  const TdaLinkGeometry link = daLinkGeometry(cases[0].masterRow, cases[0].detailRow, 10, 300);
  EXPECT_EQ(daNubGlyphRect(link.Master), (TRect{216, 44, 221, 53}));
  EXPECT_EQ(daNubGlyphRect(link.Detail), (TRect{285, 75, 300, 83}));
}

TEST(VisualLinkGeometry, AClickHitsWithinThreePixelsOfANubAndFiveOfTheLine) {
  // A level line from (225, 54) to (284, 54); master box 211..226 x 53..56.
  const TdaLinkGeometry level = daLinkGeometry({10, 50, 210, 60}, {300, 50, 500, 60}, 10, 300);
  struct Case {
    TPoint at;
    bool hits;
  };
  const Case cases[] = {
      {{218, 58}, true},   // 3 below the master box's last row (55)
      {{218, 59}, false},  // 4 below
      {{208, 54}, true},   // 3 left of the box's first column (211)
      {{207, 54}, false},  // 4 left
      {{255, 49}, true},   // 5 above the line
      {{255, 48}, false},  // 6 above
  };
  for (const Case& c : cases) EXPECT_EQ(daLinkHitTest(level, c.at), c.hits) << c.at.X << "," << c.at.Y;

  // A sloped line from (115, 4) to (155, 24): column c lies on row 4 + (c - 114) / 2, a half
  // going to the even neighbour, so column 119 is on row 4 + 2 (2.5 -> 2), not 4 + 3. Above
  // (124, y) the lowest row within 5 columns is that 6: y = 1 is 5 away, y = 0 is 6.
  const TdaLinkGeometry slope = daLinkGeometry({0, 0, 100, 10}, {171, 20, 371, 30}, 0, 171);
  ASSERT_EQ(slope.Master.Point, (TPoint{115, 4}));
  ASSERT_EQ(slope.Detail.Point, (TPoint{155, 24}));
  EXPECT_TRUE(daLinkHitTest(slope, {124, 1}));
  EXPECT_FALSE(daLinkHitTest(slope, {124, 0}));
}

TEST(VisualLinkGeometry, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    Integer numerator, denominator, rounded;
  };
  for (const Case& c : {Case{1, 2, 0}, Case{3, 2, 2}, Case{5, 2, 2}, Case{-1, 2, 0}, Case{-3, 2, -2}, Case{7, 4, 2},
                        Case{5, 4, 1}, Case{-5, 4, -1}, Case{6, 3, 2}})
    EXPECT_EQ(daRoundHalfEven(c.numerator, c.denominator), c.rounded) << c.numerator << "/" << c.denominator;
}
