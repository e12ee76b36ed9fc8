// Where the data page places its windows and where a window's field rows lie, as tables of cases
// worked out by hand.
#include "report/dataaccess/design/DataViewGeometry.h"

#include <gtest/gtest.h>

namespace {

using Windows = std::vector<TdaPlacedWindow>;

}  // namespace

TEST(DataViewGeometry, NewWindowGoesBesideTheFirstCluster) {
  struct Case {
    const char* what;
    Windows windows;
    Integer clientWidth;
    Integer left;
  };
  // Large enough that the nine-digit case is not pulled back to the client width, and still within
  // a signed 32-bit integer.
  const Integer wide = 1 << 30;
  // One window at 10, 200 wide, ends at 210, and the new one goes 50 further, to 260. A next
  // window at 398 leaves a gap of 188 and extends the cluster to 598, giving 648; at 399 the gap
  // is 189 and the cluster ends. In the case with three windows the gap is 500 - 150 = 350, though
  // the largest right edge is 410; measured from 410 it would be 90 and the result 650. A Left
  // that reaches the client width becomes that width less 25.
  const Case cases[] = {
      {"no window", {}, 1000, 10},
      {"one window", {{10, 200}}, 1000, 260},
      {"a gap of 190 ends the cluster", {{10, 200}, {400, 200}}, 1000, 260},
      {"a gap of 188 keeps it", {{10, 200}, {398, 200}}, 1000, 648},
      {"a gap of 189 ends it", {{10, 200}, {399, 200}}, 1000, 260},
      // The gap is measured from the window before, the new Left from the largest right edge.
      {"gap from the previous window", {{10, 400}, {100, 50}, {500, 100}}, 1000, 460},
      {"walked by position, not by list order", {{400, 200}, {10, 200}}, 1000, 260},
      // Written as text "     100" sorts before "    -300" and would give 350.
      {"negative positions by number", {{-300, 200}, {100, 200}}, 1000, -50},
      // Written as text, nine digits sort before eight.
      {"nine digits by number", {{100000000, 200}, {20000000, 200}}, wide, 20000250},
      {"at the client width pulled back", {{10, 200}}, 260, 235},
      {"beyond the client width pulled back", {{10, 200}}, 200, 175},
  };
  for (const Case& c : cases) {
    // The client height of 1000 leaves room for the full 160, so these cases vary the Left alone.
    const TdaWindowPlace place = daPlaceNewWindow(c.windows, 100, c.clientWidth, 1000);
    EXPECT_EQ(c.left, place.Left) << c.what;
    EXPECT_EQ(10, place.Top) << c.what;
    EXPECT_EQ(200, place.Width) << c.what;
    EXPECT_EQ(160, place.Height) << c.what;
  }
}

TEST(DataViewGeometry, NewWindowHeightStopsAboveTheBottom) {
  struct Case {
    Integer contentHeight, clientHeight, height;
  };
  // The window starts at 10, so a height of 160 reaches 170. Touching the client height already
  // counts as too far, hence the cut at 170 but not at 171.
  const Case cases[] = {
      {100, 171, 160},  // reaches 170: fits
      {100, 170, 135},  // reaches the client height: 170 - 10 - 25
      {100, 150, 115},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.height, daPlaceNewWindow({}, c.contentHeight, 1000, c.clientHeight).Height) << c.clientHeight;
}

TEST(DataViewGeometry, StoredPlacePulledBackIntoTheWorkspace) {
  struct Case {
    TdaWindowPlace stored;
    Integer left, top;
  };
  // In a workspace of 400 by 300, a Left of 400 or more becomes 375 and a Top of 300 becomes 275,
  // while 399 and 299 stay. Each axis is handled on its own, and negative positions are kept. A
  // window may reach over the edge, as its size is neither checked nor changed.
  const Case cases[] = {
      {{399, 299, 200, 120}, 399, 299},
      {{400, 30, 200, 120}, 375, 30},
      {{900, 30, 200, 120}, 375, 30},
      {{10, 300, 200, 120}, 10, 275},
      {{-40, -20, 200, 120}, -40, -20},
  };
  for (const Case& c : cases) {
    const TdaWindowPlace place = daPullBackStoredPlace(c.stored, 400, 300);
    EXPECT_EQ(c.left, place.Left) << c.stored.Left;
    EXPECT_EQ(c.top, place.Top) << c.stored.Top;
    EXPECT_EQ(200, place.Width);
    EXPECT_EQ(120, place.Height);
  }
  // The range grows when the position lies beyond it, not when the far edge does: 250 + 200
  // exceeds 300 and changes nothing, and neither does a position of exactly 300. At 400 the new
  // range is 400 + 200 + 10 = 610.
  EXPECT_EQ(300, daGrowScrollRange(300, 250, 200));
  EXPECT_EQ(300, daGrowScrollRange(300, 300, 200));
  EXPECT_EQ(610, daGrowScrollRange(300, 400, 200));
}

TEST(DataViewGeometry, FieldRowRectangles) {
  // A window at (100, 50), 200 by 150, its list 20 pixels below the client top: the bottom is 200.
  const TdaWindowPlace window{100, 50, 200, 150};
  struct Case {
    const char* what;
    Integer itemTop;
    Integer top, bottom;
  };
  // A visible row starts at 50 + 20 + 27 plus its own top, so 40 gives 137, and it is 10 high. A
  // top of 96 would give 193 to 203, past the window bottom of 200, and is moved up to 190. The
  // row at -16 does not land on 81 but on the window's top edge, so that a link still meets the
  // window.
  const Case cases[] = {
      {"first visible row", 0, 97, 107},
      {"a row further down", 40, 137, 147},
      {"scrolled out above: the top edge", -16, 50, 60},
      {"last row that fits", 93, 190, 200},
      {"partly below: the last 10 pixels", 96, 190, 200},
      {"scrolled out below", 400, 190, 200},
  };
  for (const Case& c : cases) {
    const TRect rect = daFieldLinkRect(window, 20, c.itemTop);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((TRect{100, c.top, 300, c.bottom}), rect) << c.what;
  }
}

TEST(DataViewGeometry, DragStartsBeyondThreePixelsAndHeightsBelow53AreRefused) {
  struct Move {
    TPoint at;
    bool drags;
  };
  const TPoint press{50, 40};
  // Each axis is compared separately: 3 pixels both across and down is still no drag, although the
  // straight distance is more than 4. From 4 pixels on either axis, in either direction, the drag
  // begins.
  const Move moves[] = {
      {{53, 40}, false}, {{47, 40}, false}, {{50, 43}, false}, {{50, 37}, false}, {{53, 43}, false},
      {{54, 40}, true},  {{46, 40}, true},  {{50, 44}, true},  {{50, 36}, true},
  };
  for (const Move& m : moves) EXPECT_EQ(m.drags, daLinkDragBegins(press, m.at)) << m.at.X << "," << m.at.Y;

  struct Height {
    Integer proposed;
    bool accepted;
    Integer after;
  };
  const Height heights[] = {{0, false, 53}, {52, false, 53}, {53, true, 53}, {200, true, 200}};
  for (const Height& h : heights) {
    // A copy, because the function changes its argument: a refused height comes back as 53, an
    // accepted one unchanged.
    Integer height = h.proposed;
    EXPECT_EQ(h.accepted, daAcceptWindowHeight(height)) << h.proposed;
    EXPECT_EQ(h.after, height) << h.proposed;
  }
}

TEST(DataViewGeometry, ToolbarButtonsAndBevels) {
  // A bevel carries the number of the button it stands before, so the two share a tool number and
  // differ in the flag.
  struct Control {
    bool bevel;
    int tool;
    Integer left, right;
  };
  using Controls = std::vector<Control>;
  // Buttons 23 wide from 2 pixels right of the running position; a bevel 7 pixels right of it,
  // 2 wide, the next button 7 pixels further.
  const Controls query = {{false, 1, 2, 25},    {true, 2, 32, 34},    {false, 2, 43, 66},
                          {false, 3, 68, 91},   {false, 4, 93, 116},  {false, 5, 118, 141},
                          {false, 6, 143, 166}, {false, 7, 168, 191}, {true, 8, 198, 200},
                          {false, 8, 209, 232}, {true, 9, 239, 241},  {false, 9, 250, 273}};
  const Controls plain = {{false, 1, 2, 25},    {true, 2, 32, 34},    {false, 2, 43, 66},
                          {false, 3, 68, 91},   {false, 4, 93, 116},  {false, 5, 118, 141},
                          {false, 6, 143, 166}, {false, 7, 168, 191}, {true, 9, 198, 200},
                          {false, 9, 209, 232}};
  // The bevel is placed even when no button precedes it: 0 + 7 = 7 to 9, then the button at 9 + 7
  // + 2 = 18.
  const Controls sqlOnly = {{true, 9, 7, 9}, {false, 9, 18, 41}};
  struct Case {
    unsigned tools;
    Controls controls;
  };
  // Bit n of the mask stands for tool n. 1022 sets bits 1 to 9; 766 is 1022 - 256 and lacks bit 8,
  // so tool 8 and its bevel drop out and tool 9 moves up into their place.
  const Case cases[] = {{1022, query}, {766, plain}, {1u << 9, sqlOnly}, {0, {}}};
  for (const Case& c : cases) {
    const std::vector<TdaToolbarItem> items = daToolbarLayout(c.tools);
    // Stops the test on a different count, as the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(c.controls.size(), items.size()) << c.tools;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Control& want = c.controls[i];
      EXPECT_EQ(want.bevel, items[i].Bevel) << c.tools << " #" << i;
      EXPECT_EQ(want.tool, items[i].Tool) << c.tools << " #" << i;
      // Bevels are one pixel shorter than buttons at the top and at the bottom.
      const TRect bounds = want.bevel ? TRect{want.left, 3, want.right, 23} : TRect{want.left, 2, want.right, 24};
      EXPECT_EQ(bounds, items[i].Bounds) << c.tools << " #" << i;
    }
  }
}
