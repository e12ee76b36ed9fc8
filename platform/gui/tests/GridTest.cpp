// The grid base: cell geometry, scrolling by messages and keys, column sizing by mouse,
// the current cell moved by keys, and the in-place editor.
#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>
#include <vector>

#include "platform/gui/Grids.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

class GridTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // 5 columns of 64 and 50 rows of 24, one fixed of each, 1-pixel lines: 300 x 200
    // shows the fixed row and 7 whole rows (25 * 8 = 200), and 3 whole columns after the fixed one.
    grid_ = Add<TStringGrid>(0, 0, 300 + 16, 200 + 16);
    grid_->SetRowCount(50);
    for (Integer r = 0; r < 50; ++r)
      for (Integer c = 0; c < 5; ++c) grid_->SetCells(c, r, IntToStr(c) + ":" + IntToStr(r));
    ShowForm();
  }
  TStringGrid* grid_ = nullptr;
};

TEST_F(GridTest, CellRectsAndMouseCoordsFollowWidthsAndScrolling) {
  EXPECT_EQ(grid_->ClientWidth(), 300);
  EXPECT_EQ(grid_->ClientHeight(), 200);
  const TRect r = grid_->CellRect(2, 3);
  EXPECT_EQ(r.Left, 130);
  EXPECT_EQ(r.Top, 75);
  EXPECT_EQ(r.Right, 194);
  EXPECT_EQ(r.Bottom, 99);
  EXPECT_EQ(grid_->MouseCoord(131, 76), (TGridCoord{2, 3}));
  EXPECT_EQ(grid_->MouseCoord(129, 76), (TGridCoord{1, 3}));  // the line belongs to the cell before
  EXPECT_EQ(grid_->VisibleRowCount(), 7);
  EXPECT_EQ(grid_->VisibleColCount(), 3);
  grid_->SetTopRow(10);
  EXPECT_EQ(grid_->CellRect(2, 3).Width(), 0);  // scrolled out of view
  EXPECT_EQ(grid_->CellRect(2, 10).Top, 25);
  EXPECT_EQ(grid_->CellRect(0, 0).Top, 0);    // fixed cells stay
  EXPECT_EQ(grid_->MouseCoord(131, 30), (TGridCoord{2, 10}));
  EXPECT_EQ(grid_->MouseCoord(1000, 30), (TGridCoord{-1, -1}));
  EXPECT_THROW(grid_->ColWidths(5), EListError);
  EXPECT_THROW(grid_->Cells(0, 50), EListError);
  EXPECT_THROW(grid_->SetFixedRows(50), EInvalidGridOperation);
}

struct ScrollCase {
  const char* name;
  Cardinal msg;
  WPARAM code;
  Integer pos;
  Integer topRow;
  Integer leftCol;
};

class GridScrollTest : public GridTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(GridScrollTest, ScrollMessagesMoveTheTopLeftCell) {
  const ScrollCase& c = GetParam();
  grid_->SetTopRow(5);
  grid_->Perform(c.msg, MakeWParam(static_cast<Integer>(c.code), c.pos), 0);
  EXPECT_EQ(grid_->TopRow(), c.topRow) << c.name;
  EXPECT_EQ(grid_->LeftCol(), c.leftCol) << c.name;
  EXPECT_EQ(GetScrollPos(grid_->Handle(), SB_VERT), c.topRow - 1) << c.name;
}

const ScrollCase kScrollCases[] = {
    {"line down", WM_VSCROLL, SB_LINEDOWN, 0, 6, 1},
    {"line up", WM_VSCROLL, SB_LINEUP, 0, 4, 1},
    {"page down", WM_VSCROLL, SB_PAGEDOWN, 0, 12, 1},
    {"page up stops at the first row", WM_VSCROLL, SB_PAGEUP, 0, 1, 1},
    {"thumb position", WM_VSCROLL, SB_THUMBPOSITION, 20, 21, 1},
    {"thumb tracking without the option does nothing", WM_VSCROLL, SB_THUMBTRACK, 20, 5, 1},
    {"bottom shows the last rows", WM_VSCROLL, SB_BOTTOM, 0, 43, 1},
    {"top", WM_VSCROLL, SB_TOP, 0, 1, 1},
    {"column right", WM_HSCROLL, SB_LINERIGHT, 0, 5, 2},
    {"column right as far as the last shows", WM_HSCROLL, SB_RIGHT, 0, 5, 2},
};

INSTANTIATE_TEST_SUITE_P(Grid, GridScrollTest, ::testing::ValuesIn(kScrollCases));

struct PaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Repainting the cells leaves the scroll bar alone; a new position repaints the bar when its
// thumb moves by a pixel or the position reaches or leaves an end, and only then.
TEST_F(GridTest, TheScrollBarRepaintsOnlyWhenItsPictureChanges) {
  QScrollBar* bar = nullptr;
  for (QScrollBar* b : grid_->Widget()->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical) bar = b;
  ASSERT_TRUE(bar && bar->isVisible());
  PaintCounter counter;
  bar->installEventFilter(&counter);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = 100000;
  info.nPage = 10;
  info.nPos = 500;
  SetScrollInfo(grid_->Handle(), SB_VERT, info, true);
  TestKit::ProcessMessages();
  counter.Paints = 0;
  grid_->Invalidate();
  grid_->Update();
  EXPECT_EQ(counter.Paints, 0);

  struct Step {
    Integer Pos;
    bool Repaints;
  };
  // 501: a fraction of a pixel on; 99991: the end (the range less the page); 99990: off it
  // again, though the thumb stays; 60000: far.
  for (const Step step : {Step{501, false}, Step{99991, true}, Step{99990, true}, Step{60000, true}}) {
    counter.Paints = 0;
    info.fMask = SIF_POS;
    info.nPos = step.Pos;
    SetScrollInfo(grid_->Handle(), SB_VERT, info, true);
    TestKit::ProcessMessages();
    EXPECT_EQ(counter.Paints > 0, step.Repaints) << step.Pos;
    EXPECT_EQ(bar->value(), step.Pos);
  }
}

TEST_F(GridTest, KeysMoveTheCurrentCellAndScrollItIntoView) {
  TestKit::Focus(grid_);
  EXPECT_EQ(grid_->Col(), 1);
  EXPECT_EQ(grid_->Row(), 1);
  TestKit::PressKey(VK_RIGHT);
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(grid_->Col(), 2);
  EXPECT_EQ(grid_->Row(), 2);
  TestKit::PressKey(VK_NEXT);
  EXPECT_EQ(grid_->Row(), 9);
  EXPECT_EQ(grid_->TopRow(), 3);  // row 9 is the last whole row in view
  TestKit::PressKey(VK_END, {ssCtrl});
  EXPECT_EQ(grid_->Row(), 49);
  EXPECT_EQ(grid_->TopRow(), 43);
  TestKit::PressKey(VK_END);
  EXPECT_EQ(grid_->Col(), 4);
  EXPECT_EQ(grid_->LeftCol(), 2);
  TestKit::PressKey(VK_HOME, {ssCtrl});
  EXPECT_EQ(grid_->Row(), 1);
  EXPECT_EQ(grid_->TopRow(), 1);
  TestKit::PressKey(VK_DOWN, {ssShift});
  TestKit::PressKey(VK_DOWN, {ssShift});
  const TGridRect sel = grid_->Selection();
  EXPECT_EQ(sel.Top, 1);
  EXPECT_EQ(sel.Bottom, 3);
  EXPECT_EQ(sel.Left, 4);
}

TEST_F(GridTest, ColumnsSizeByDraggingTheirLineInTheFixedRow) {
  grid_->SetOptions(grid_->Options() + TGridOptions{goColSizing});
  // Column 1's right line is at x = 65 + 64 = 129.
  TestKit::MouseDown(grid_, 129, 10);
  EXPECT_EQ(grid_->GridState(), gsColSizing);
  TestKit::MouseMove(grid_, 149, 10, {ssLeft});
  TestKit::MouseUp(grid_, 149, 10);
  EXPECT_EQ(grid_->ColWidths(1), 84);
  EXPECT_EQ(grid_->GridState(), gsNormal);
  EXPECT_EQ(grid_->CellRect(2, 1).Left, 150);
  // Away from a line, or below the fixed row, a press selects a cell.
  TestKit::MouseDown(grid_, 129, 40);
  TestKit::MouseUp(grid_, 129, 40);
  EXPECT_EQ(grid_->ColWidths(1), 84);
  EXPECT_EQ(grid_->Row(), 1);
  EXPECT_EQ(grid_->Col(), 1);
}

TEST_F(GridTest, TheInplaceEditorEditsTheCurrentCell) {
  grid_->SetOptions(grid_->Options() + TGridOptions{goEditing});
  TestKit::Focus(grid_);
  TestKit::PressKey(VK_RIGHT);
  TestKit::PressKey(VK_F2);
  TInplaceEdit* editor = grid_->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Visible());
  EXPECT_TRUE(grid_->EditorMode());
  EXPECT_EQ(editor->BoundsRect().Left, grid_->CellRect(2, 1).Left);
  EXPECT_EQ(editor->BoundsRect().Top, grid_->CellRect(2, 1).Top);
  EXPECT_EQ(editor->Text(), "2:1");
  TestKit::TypeText("new");
  EXPECT_EQ(grid_->Cells(2, 1), "new");
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(grid_->Cells(2, 1), "2:1");
  EXPECT_FALSE(editor->Visible());

  // Typing into the grid opens the editor over the text; Enter keeps it.
  TestKit::TypeText("x");
  EXPECT_TRUE(editor->Visible());
  TestKit::TypeText("y");
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(grid_->Cells(2, 1), "xy");
  EXPECT_FALSE(grid_->EditorMode());
  // Moving down hides an open editor and moves the current cell.
  TestKit::PressKey(VK_F2);
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(grid_->Row(), 2);
  EXPECT_FALSE(editor->Visible());
}

struct SizingCase {
  const char* name;
  TGridOptions options;
  Integer x, y;
  bool sizing;
};

class GridSizingTest : public GridTest, public ::testing::WithParamInterface<SizingCase> {};

// Column 1's right line is at x = 129 and row 1's bottom line at y = 49.
TEST_P(GridSizingTest, SizingAnswersOnTheLinesOfTheFixedCellsOnly) {
  const SizingCase& c = GetParam();
  grid_->SetOptions(c.options);
  EXPECT_EQ(grid_->Sizing(c.x, c.y), c.sizing) << c.name;
}

const SizingCase kSizingCases[] = {
    {"column line in the title row", {goColSizing}, 129, 10, true},
    {"near the column line", {goColSizing}, 131, 10, true},
    {"inside a title cell", {goColSizing}, 100, 10, false},
    {"column line in a data cell", {goColSizing}, 129, 40, false},
    {"column line without column sizing", {goRowSizing}, 129, 10, false},
    {"row line in the fixed column", {goRowSizing}, 10, 49, true},
    {"row line in a data cell", {goRowSizing}, 100, 49, false},
    {"row line without row sizing", {goColSizing}, 10, 49, false},
};

INSTANTIATE_TEST_SUITE_P(Grid, GridSizingTest, ::testing::ValuesIn(kSizingCases));

// A grid that refuses the Down key, as a data grid does at the last record.
class KeyGuardGrid : public TStringGrid {
  KOVAR_CLASS(KeyGuardGrid, TStringGrid)

  explicit KeyGuardGrid(TComponent* AOwner) : TStringGrid(AOwner) {}
  std::vector<Word> Asked;

 protected:
  bool CanGridAcceptKey(Word Key, TShiftState Shift) override {
    Asked.push_back(Key);
    return !(Key == VK_DOWN && Shift.Empty());
  }
};

TEST_F(ControlsTest, AGridAsksCanGridAcceptKeyBeforeItMovesByAKey) {
  auto* grid = Add<KeyGuardGrid>(0, 0, 316, 216);
  grid->SetRowCount(10);
  ShowForm();
  TestKit::Focus(grid);
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(grid->Row(), 1);
  TestKit::PressKey(VK_RIGHT);
  EXPECT_EQ(grid->Col(), 2);
  TestKit::PressKey(VK_DOWN, {ssCtrl});
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Asked, (std::vector<Word>{VK_DOWN, VK_RIGHT, VK_DOWN}));
}

// An editor that turns multi-line when asked, as a grid's word-wrapping editor does.
class WrappingEditor : public TInplaceEdit {
  KOVAR_CLASS(WrappingEditor, TInplaceEdit)

  explicit WrappingEditor(TComponent* AOwner) : TInplaceEdit(AOwner) {}
  void SetWordWrap(bool value) {
    wordWrap_ = value;
    RecreateWnd();
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TInplaceEdit::CreateParams(Params);
    if (wordWrap_) Params.Style |= ES_MULTILINE;
  }

 private:
  bool wordWrap_ = false;
};

class WrappingGrid : public TStringGrid {
  KOVAR_CLASS(WrappingGrid, TStringGrid)

  explicit WrappingGrid(TComponent* AOwner) : TStringGrid(AOwner) {}

 protected:
  TInplaceEdit* CreateEditor() override { return new WrappingEditor(this); }
};

TEST_F(ControlsTest, AnEditorRecreatedMultiLineKeepsItsTextSelectionAndPlace) {
  auto* grid = Add<WrappingGrid>(0, 0, 316, 216);
  grid->SetOptions(grid->Options() + TGridOptions{goEditing});
  grid->SetCells(1, 1, "Overtime");
  ShowForm();
  TestKit::Focus(grid);
  TestKit::PressKey(VK_F2);
  auto* editor = dynamic_cast<WrappingEditor*>(grid->InplaceEditor());
  ASSERT_NE(editor, nullptr);
  editor->SetSelStart(8);
  TestKit::TypeText(" pay");
  editor->SetSelStart(2);
  editor->SetSelLength(3);
  const TRect place = editor->BoundsRect();
  QWidget* lineWindow = editor->Widget();

  editor->SetWordWrap(true);
  EXPECT_NE(editor->Widget(), lineWindow);
  EXPECT_EQ(editor->Perform(EM_GETLINECOUNT), 1);  // only a multi-line edit counts lines
  EXPECT_EQ(editor->Text(), "Overtime pay");
  EXPECT_EQ(TestKit::ShownText(editor), "Overtime pay");
  EXPECT_EQ(editor->SelStart(), 2);
  EXPECT_EQ(editor->SelLength(), 3);
  EXPECT_EQ(editor->BoundsRect(), place);
  EXPECT_TRUE(editor->Widget()->isVisible());
  EXPECT_TRUE(editor->Focused());
  EXPECT_EQ(TestKit::KeyTarget(), editor);
  // Typing goes on in the new window and reaches the cell.
  editor->SetSelStart(12);
  TestKit::TypeText("!");
  EXPECT_EQ(grid->Cells(1, 1), "Overtime pay!");
}

// The design surface of a form: it counts the changes it is told of.
class CountingDesigner : public IDesignerHook {
 public:
  void Modified() override { ++Changes; }
  int Changes = 0;
};

TEST_F(GridTest, OnAFormBeingDesignedSizingAndMovingColumnsTellTheDesigner) {
  EXPECT_EQ(form_->Designer(), nullptr);  // none at run time
  CountingDesigner designer;
  form_->SetDesigner(&designer);
  grid_->SetOptions(grid_->Options() + TGridOptions{goColSizing, goColMoving});
  // Not designing: the hook is there but the form is not being designed.
  TestKit::MouseDown(grid_, 129, 10);
  TestKit::MouseMove(grid_, 139, 10, {ssLeft});
  TestKit::MouseUp(grid_, 139, 10);
  EXPECT_EQ(grid_->ColWidths(1), 74);
  EXPECT_EQ(designer.Changes, 0);

  form_->SetDesigning(true);
  ASSERT_TRUE(grid_->IsDesigning());
  TestKit::MouseDown(grid_, 139, 10);
  TestKit::MouseMove(grid_, 149, 10, {ssLeft});
  TestKit::MouseUp(grid_, 149, 10);
  EXPECT_EQ(grid_->ColWidths(1), 84);
  EXPECT_EQ(designer.Changes, 1);
  // Column 2 (150..214) dragged by its title onto column 3.
  grid_->SetCells(2, 1, "second");
  TestKit::MouseDown(grid_, 180, 10);
  TestKit::MouseMove(grid_, 230, 10, {ssLeft});
  TestKit::MouseUp(grid_, 230, 10);
  EXPECT_EQ(grid_->Cells(3, 1), "second");
  EXPECT_EQ(designer.Changes, 2);
  form_->SetDesigner(nullptr);
}

}  // namespace
