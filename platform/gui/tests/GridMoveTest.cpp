// Moving grid columns and rows by dragging their fixed cells: where the drop lands, what
// moves with them (sizes, cells, objects, the current cell), the marker shown meanwhile,
// the hooks a descendant can refuse with, and what sizing, Esc and fixed cells do.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/gui/Grids.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

struct MoveLog : TObject {
  std::vector<String> lines;
  void ColumnMoved(TObject*, Integer FromIndex, Integer ToIndex) {
    lines.push_back("column " + IntToStr(FromIndex) + ">" + IntToStr(ToIndex));
  }
  void RowMoved(TObject*, Integer FromIndex, Integer ToIndex) {
    lines.push_back("row " + IntToStr(FromIndex) + ">" + IntToStr(ToIndex));
  }
  void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { lines.push_back("mouse up"); }
};

class GridMoveTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // 5 columns of 64 and 20 rows of 24 with one fixed of each and 1-pixel lines in a
    // 300 x 200 client: column c (c >= 1) starts at 65 * c, row r at 25 * r; columns 1-3
    // are wholly in view and column 4 in part.
    grid_ = Add<TStringGrid>(0, 0, 300 + 16, 200 + 16);
    grid_->SetRowCount(20);
    for (Integer r = 0; r < 20; ++r)
      for (Integer c = 0; c < 5; ++c) grid_->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
    grid_->OnColumnMoved = TMovedEvent(&log_, &MoveLog::ColumnMoved);
    grid_->OnRowMoved = TMovedEvent(&log_, &MoveLog::RowMoved);
    grid_->OnMouseUp = TMouseEvent(&log_, &MoveLog::MouseUp);
    ShowForm();
  }
  void AddOptions(TGridOptions options) { grid_->SetOptions(grid_->Options() + options); }
  String RowText(Integer row) {
    String s;
    for (Integer c = 0; c < grid_->ColCount(); ++c) s += (c ? " " : "") + grid_->Cells(c, row);
    return s;
  }
  String ColText(Integer col) {
    String s;
    for (Integer r = 0; r < 4; ++r) s += (r ? " " : "") + grid_->Cells(col, r);
    return s;
  }
  void Drag(Integer x0, Integer y0, const std::vector<TPoint>& path) {
    TestKit::MouseDown(grid_, x0, y0);
    for (const TPoint& p : path) TestKit::MouseMove(grid_, p.X, p.Y, {ssLeft});
  }
  bool BlackAt(Integer x, Integer y) {
    const QImage image = grid_->WidgetIfAllocated()->grab().toImage();
    return PixelToColor(image.pixel(x, y)) == clBlack;
  }
  TStringGrid* grid_ = nullptr;
  MoveLog log_;
};

struct ColumnDragCase {
  const char* name;
  Integer pressX;
  std::vector<Integer> moveXs;  // along the title row
  Integer movePos;              // where the marker stands before the release
  const char* titles;           // the title row afterwards
  Integer leftCol;
  std::vector<String> log;
};

class GridColumnDragTest : public GridMoveTest, public ::testing::WithParamInterface<ColumnDragCase> {};

TEST_P(GridColumnDragTest, ReleasingMovesTheColumnWhereTheMarkerStands) {
  const ColumnDragCase& c = GetParam();
  AddOptions({goColMoving});
  std::vector<TPoint> path;
  for (Integer x : c.moveXs) path.push_back({x, 10});
  Drag(c.pressX, 10, path);
  EXPECT_EQ(grid_->GridState(), gsColMoving) << c.name;
  EXPECT_EQ(grid_->MovePos(), c.movePos) << c.name;
  TestKit::MouseUp(grid_, c.moveXs.back(), 10);
  EXPECT_EQ(grid_->GridState(), gsNormal) << c.name;
  EXPECT_EQ(RowText(0), c.titles) << c.name;
  EXPECT_EQ(grid_->LeftCol(), c.leftCol) << c.name;
  EXPECT_EQ(log_.lines, c.log) << c.name;
}

const ColumnDragCase kColumnDragCases[] = {
    {"forward over two columns", 90, {150, 200}, 3, "0:0 2:0 3:0 1:0 4:0", 1, {"column 1>3", "mouse up"}},
    {"back to the first scrolled column", 220, {150, 100}, 1, "0:0 3:0 1:0 2:0 4:0", 1, {"column 3>1", "mouse up"}},
    {"over the fixed column stops at the first scrolled one", 150, {100, 10}, 1, "0:0 2:0 1:0 3:0 4:0", 1,
     {"column 2>1", "mouse up"}},
    {"past the last whole column scrolls one further", 90, {290, 295}, 4, "0:0 2:0 3:0 4:0 1:0", 2,
     {"column 1>4", "mouse up"}},
    {"back where it started moves nothing", 90, {150, 100}, 1, "0:0 1:0 2:0 3:0 4:0", 1, {"mouse up"}},
};

INSTANTIATE_TEST_SUITE_P(Grid, GridColumnDragTest, ::testing::ValuesIn(kColumnDragCases));

TEST_F(GridMoveTest, AMouseRestingPastTheLastColumnKeepsScrolling) {
  AddOptions({goColMoving});
  grid_->SetColCount(10);  // columns 7-9 are the last that fit
  Drag(90, 10, {{290, 10}, {295, 10}});
  EXPECT_EQ(grid_->LeftCol(), 2);
  // The drag's timer scrolls on, a column at a time, without further moves.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (grid_->LeftCol() < 7 && std::chrono::steady_clock::now() < deadline) {
    TestKit::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(grid_->LeftCol(), 7);
  EXPECT_EQ(grid_->MovePos(), 9);
  TestKit::MouseUp(grid_, 295, 10);
  EXPECT_EQ(grid_->Cells(9, 0), "1:0");
  EXPECT_EQ(log_.lines, (std::vector<String>{"column 1>9", "mouse up"}));
}

TEST_F(GridMoveTest, AMovedColumnTakesItsWidthCellsAndTheCurrentCellAlong) {
  AddOptions({goColMoving});
  grid_->SetColWidths(1, 50);  // column 1 ends at 115; 2 spans 116-179, 3 spans 181-244
  TObject tagged;
  grid_->SetObjects(1, 2, &tagged);
  EXPECT_EQ(grid_->Col(), 1);
  Drag(90, 10, {{150, 10}, {200, 10}});
  // The marker stands on column 3's right edge while the mouse is held.
  EXPECT_TRUE(BlackAt(244, 100));
  EXPECT_TRUE(BlackAt(245, 100));
  EXPECT_FALSE(BlackAt(230, 100));
  TestKit::MouseUp(grid_, 200, 10);
  EXPECT_FALSE(BlackAt(244, 100));
  EXPECT_EQ(grid_->ColWidths(3), 50);
  EXPECT_EQ(grid_->ColWidths(1), 64);
  EXPECT_EQ(ColText(3), "1:0 1:1 1:2 1:3");
  EXPECT_EQ(grid_->Objects(3, 2), &tagged);
  EXPECT_EQ(grid_->Objects(1, 2), nullptr);
  EXPECT_EQ(grid_->Col(), 3);
}

TEST_F(GridMoveTest, RowsMoveByDraggingTheirFixedCell) {
  AddOptions({goRowMoving});
  grid_->SetRowHeights(4, 30);
  TObject tagged;
  grid_->SetObjects(2, 4, &tagged);
  // Row 4 spans 100-129; dragging it up to row 2 (50-73) puts the marker on row 2's top.
  Drag(30, 110, {{30, 80}, {30, 60}});
  EXPECT_EQ(grid_->GridState(), gsRowMoving);
  EXPECT_EQ(grid_->MoveIndex(), 4);
  EXPECT_EQ(grid_->MovePos(), 2);
  EXPECT_TRUE(BlackAt(150, 48));
  EXPECT_TRUE(BlackAt(150, 50));
  TestKit::MouseUp(grid_, 30, 60);
  EXPECT_EQ(log_.lines, (std::vector<String>{"row 4>2", "mouse up"}));
  EXPECT_EQ(RowText(2), "0:4 1:4 2:4 3:4 4:4");
  EXPECT_EQ(RowText(3), "0:2 1:2 2:2 3:2 4:2");
  EXPECT_EQ(RowText(4), "0:3 1:3 2:3 3:3 4:3");
  EXPECT_EQ(grid_->RowHeights(2), 30);
  EXPECT_EQ(grid_->RowHeights(4), 24);
  EXPECT_EQ(grid_->Objects(2, 2), &tagged);
  EXPECT_EQ(grid_->Row(), 1);  // above the moved rows: stays
}

TEST_F(GridMoveTest, ADragOnAColumnLineStillSizesIt) {
  AddOptions({goColMoving, goColSizing});
  Drag(129, 10, {{149, 10}});
  EXPECT_EQ(grid_->GridState(), gsColSizing);
  TestKit::MouseUp(grid_, 149, 10);
  EXPECT_EQ(grid_->ColWidths(1), 84);
  EXPECT_EQ(RowText(0), "0:0 1:0 2:0 3:0 4:0");
  EXPECT_EQ(log_.lines, (std::vector<String>{"mouse up"}));
}

TEST_F(GridMoveTest, EscOrCancelModeAbandonsTheDrag) {
  AddOptions({goColMoving, goColSizing});
  Drag(90, 10, {{200, 10}});
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(grid_->GridState(), gsNormal);
  TestKit::MouseUp(grid_, 200, 10);
  EXPECT_EQ(RowText(0), "0:0 1:0 2:0 3:0 4:0");

  // A sized column gets its width back.
  Drag(129, 10, {{149, 10}});
  EXPECT_EQ(grid_->ColWidths(1), 84);
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(grid_->ColWidths(1), 64);
  TestKit::MouseUp(grid_, 149, 10);
  EXPECT_EQ(grid_->ColWidths(1), 64);

  // The system's cancel-mode message does the same.
  Drag(90, 10, {{200, 10}});
  grid_->Perform(WM_CANCELMODE);
  EXPECT_EQ(grid_->GridState(), gsNormal);
  TestKit::MouseUp(grid_, 200, 10);
  EXPECT_EQ(RowText(0), "0:0 1:0 2:0 3:0 4:0");
  EXPECT_EQ(log_.lines, (std::vector<String>{"mouse up", "mouse up", "mouse up"}));
}

TEST_F(GridMoveTest, FixedCellsNeitherMoveNorStartAMove) {
  AddOptions({goColMoving, goRowMoving});
  TestKit::MouseDown(grid_, 30, 10);  // the corner cell heads neither a column nor a row
  EXPECT_EQ(grid_->GridState(), gsNormal);
  TestKit::MouseUp(grid_, 30, 10);
  // Without the option a title press selects nothing and moves nothing.
  grid_->SetOptions(grid_->Options() - TGridOptions{goColMoving});
  TestKit::MouseDown(grid_, 90, 10);
  EXPECT_EQ(grid_->GridState(), gsNormal);
  TestKit::MouseUp(grid_, 90, 10);
  EXPECT_EQ(RowText(0), "0:0 1:0 2:0 3:0 4:0");
  EXPECT_THROW(grid_->MoveColumn(1, 5), EListError);
  EXPECT_THROW(grid_->MoveRow(-1, 2), EListError);
}

// A descendant that limits drags as a data-aware grid may: columns only within 1-2, and
// the move itself refused when asked to.
class TLimitedGrid : public TStringGrid {
  KOVAR_CLASS(TLimitedGrid, TStringGrid)
  explicit TLimitedGrid(TComponent* AOwner) : TStringGrid(AOwner) {}
  std::vector<String> calls;
  bool refuseEnd = false;

 protected:
  bool BeginColumnDrag(Integer& Origin, Integer&, const TPoint&) override {
    calls.push_back("begin " + IntToStr(Origin));
    return Origin <= 2;
  }
  bool CheckColumnDrag(Integer&, Integer& Destination, const TPoint&) override {
    calls.push_back("check " + IntToStr(Destination));
    return Destination <= 2;
  }
  bool EndColumnDrag(Integer& Origin, Integer& Destination, const TPoint&) override {
    calls.push_back("end " + IntToStr(Origin) + ">" + IntToStr(Destination));
    return !refuseEnd;
  }
};

TEST_F(GridMoveTest, DescendantsDecideWhereADragMayGo) {
  auto* grid = Add<TLimitedGrid>(0, 0, 316, 216);
  grid->BringToFront();
  grid->SetOptions(grid->Options() + TGridOptions{goColMoving});
  for (Integer c = 0; c < 5; ++c) grid->SetCells(c, 0, IntToStr(c));
  TestKit::ProcessMessages();
  TestKit::MouseDown(grid, 220, 10);  // column 3 may not be dragged
  EXPECT_EQ(grid->GridState(), gsNormal);
  TestKit::MouseUp(grid, 220, 10);
  TestKit::MouseDown(grid, 90, 10);
  TestKit::MouseMove(grid, 150, 10, {ssLeft});
  TestKit::MouseMove(grid, 220, 10, {ssLeft});  // refused: the marker stays on column 2
  EXPECT_EQ(grid->MovePos(), 2);
  TestKit::MouseUp(grid, 220, 10);
  EXPECT_EQ(grid->Cells(2, 0), "1");
  EXPECT_EQ(grid->calls, (std::vector<String>{"begin 3", "begin 1", "check 2", "check 3", "end 1>2"}));

  grid->refuseEnd = true;
  TestKit::MouseDown(grid, 90, 10);
  TestKit::MouseMove(grid, 150, 10, {ssLeft});
  TestKit::MouseUp(grid, 150, 10);
  EXPECT_EQ(grid->Cells(1, 0), "2");  // unchanged by the refused move
}

}  // namespace
