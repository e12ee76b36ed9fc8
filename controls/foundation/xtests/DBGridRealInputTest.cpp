// The data grid with the real pointer and keys: clicks that move the dataset and the current
// column, the editor over the clicked cell taking real keys, a double click, title buttons,
// titles dragged to move their columns, a column border dragged to size it, an edit that
// cannot be written as the focus leaves, and Tab out of the last column.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>
#include <string>
#include <vector>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/xtests/RealDataGridFixture.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace RealInput;

// Sends real pointer and key input to a grid over ten records and compares the dataset, the
// current column and the calls that Events has gathered from the grid's handlers. A test sets any
// options that must come first, calls Show to attach the data and activate the form, then aims at
// cells through CellPoint. Input takes effect through the event loop, so results are awaited
// before they are compared. Grid column 0 is the indicator and row 0 the titles, so a click at (3,
// 5) means field index 2 of record 5 while the grid is unscrolled.
struct Events : TObject {
  std::vector<String> titleClicks;
  std::vector<std::pair<Integer, Integer>> moved;
  std::vector<Integer> widthChanged;
  int downs = 0, ups = 0, doubles = 0;
  void TitleClick(TObject*, String Name) { titleClicks.push_back(Name); }
  void Moved(TObject*, Integer From, Integer To) { moved.emplace_back(From, To); }
  void Width(TObject*, Integer Column) { widthChanged.push_back(Column); }
  void Down(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++downs; }
  void Up(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++ups; }
  void Double(TObject*) { ++doubles; }
};

class RealGridTest : public RealDataGridFixture<TwwDBGrid, TEdit> {
 protected:
  void SetUp() override {
    RealDataGridFixture::SetUp();
    // The base SetUp returns early on a skip, before it creates the grid, and that return does not
    // end this method; going on would set handlers through a null pointer.
    if (IsSkipped()) return;
    grid->OnTitleButtonClick = TwwTitleButtonClickEvent(&events, &Events::TitleClick);
    grid->OnColumnMoved = TwwColumnMovedEvent(&events, &Events::Moved);
    grid->OnColWidthChanged = TwwColWidthChangedEvent(&events, &Events::Width);
    grid->OnMouseDown = TMouseEvent(&events, &Events::Down);
    grid->OnMouseUp = TMouseEvent(&events, &Events::Up);
    grid->OnDblClick = TNotifyEvent(&events, &Events::Double);
  }
  // The data source is attached here and not in SetUp, so that a test can first choose title
  // buttons, Selected lines or bounds.
  bool Show() {
    grid->SetDataSource(source.get());
    return ShowActive(form.get());
  }
  bool GridHasFocus() {
    // The focus may sit on the grid's own widget or on its in-place editor's, and either counts.
    // Testing focus for null first keeps two null pointers from comparing equal.
    QWidget* focus = QApplication::focusWidget();
    TWinControl* editor = grid->InplaceEditor();
    return focus && (focus == grid->WidgetIfAllocated() || (editor && focus == editor->WidgetIfAllocated()));
  }
  // The picture of a dragged title: a child of the grid other than its editor.
  TControl* DragPicture() {
    for (int i = 0; i < grid->ControlCount(); ++i)
      if (TControl* c = grid->Controls(i); c != grid->InplaceEditor() && c->Visible()) return c;
    return nullptr;
  }
  // A press at From, moves by the offsets, the release at the last; waits for MouseUp.
  bool Drag(QPoint From, std::vector<QPoint> Moves) {
    // Counted before the press, so that only this drag's release, and not an earlier click's, can
    // end the wait.
    const int ups = events.ups;
    TSequence steps;
    steps.MoveTo([=] { return From; }).Press();
    // Each point is captured by value because the steps run later, in Run, when the loop variable
    // is gone.
    for (QPoint to : Moves) steps.MoveTo([=] { return to; });
    steps.Release().WaitFor([&, ups] { return events.ups > ups; }, "the release reached MouseUp");
    return steps.Run();
  }

  // The grid's handlers point at this object. TearDown resets the form before the fixture's
  // members are destroyed, so events outlives that reset.
  Events events;
};

TEST_F(RealGridTest, ClicksMoveTheDatasetAndTheEditorTakesRealKeys) {
  ASSERT_TRUE(Show());
  // Starts on record 2 in the first column, so that the first click has to change both the row and
  // the column.
  data->MoveBy(1);
  grid->SetSelectedIndex(0);
  ASSERT_EQ(grid->Row(), 2);

  ASSERT_TRUE(Click(CellPoint(3, 5)));
  ASSERT_TRUE(WaitUntil([&] { return data->RecNo() == 5; })) << data->RecNo();
  EXPECT_EQ(grid->GetSelectedIndex(), 2);
  EXPECT_FALSE(grid->EditorMode()) << "a click on another cell only moves";

  ASSERT_TRUE(Click(CellPoint(2, 3)));
  ASSERT_TRUE(WaitUntil([&] { return data->RecNo() == 3; })) << data->RecNo();
  EXPECT_EQ(grid->GetSelectedIndex(), 1);

  // Far enough from the last click not to make a double click of it.
  ASSERT_TRUE(Click(CellPoint(2, 3, 4)));
  ASSERT_TRUE(WaitUntil([&] { return grid->EditorMode() && grid->InplaceEditor()->Visible(); }));
  const TRect cell = grid->CellRect(2, 3);
  EXPECT_EQ(grid->InplaceEditor()->BoundsRect(), cell);
  ASSERT_TRUE(WaitUntil([&] { return grid->InplaceEditor()->Focused(); }));
  // Selected so that the typed digits replace the record's 3 instead of being inserted beside it.
  grid->InplaceEditor()->SelectAll();
  ASSERT_TRUE(TypeText("42"));
  ASSERT_TRUE(WaitUntil([&] { return grid->InplaceEditor()->Text() == "42"; })) << grid->InplaceEditor()->Text();
  // Tab both moves to field index 2 and writes the editor's text; record 3 stays current, so QTY
  // read below is that record's, now 42.
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([&] { return grid->GetSelectedIndex() == 2; }));
  EXPECT_EQ(data->FieldByName("QTY")->AsInteger(), 42);
}

// Record 1 is current at first, so the first press does the move to record 4. The second then
// falls on a cell that is already current, where a separate single click would open the editor.
TEST_F(RealGridTest, ADoubleClickIsOnlyADoubleClick) {
  ASSERT_TRUE(Show());
  ASSERT_TRUE(DoubleClick(CellPoint(1, 4)));
  ASSERT_TRUE(WaitUntil([&] { return events.doubles == 1; }));
  EXPECT_EQ(events.downs, 1) << "the second press goes no further than DblClick";
  EXPECT_EQ(data->RecNo(), 4);
  EXPECT_FALSE(grid->EditorMode());
}

// dx and dy are the one move made between press and release, relative to the press point; clicks
// tells whether a title click is expected.
struct TitleCase {
  const char* name;
  int dx, dy;
  bool clicks;
};

// Where each case presses, from the title's left edge.
constexpr Integer kTitlePressAt = 6;

// The parameter comes through WithParamInterface because RealGridTest already derives from the
// test base class; TestWithParam would bring in a second one.
class RealTitleTest : public RealGridTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(RealTitleTest, ATitleClicksOnlyWhenReleasedOverItWithoutADrag) {
  const TitleCase& c = GetParam();
  grid->SetTitleButtons(true);
  ASSERT_TRUE(Show());
  // For the five-pixel case the title must be wider than 6 + 5 + 4 = 15 pixels; otherwise the
  // missing click could come from leaving the title and not from the drag.
  ASSERT_GT(grid->ColWidths(2), kTitlePressAt + c.dx + 4) << "the press and the release both on the title";
  const QPoint at = CellPoint(2, 0, kTitlePressAt);
  ASSERT_TRUE(Drag(at, {at + QPoint(c.dx, c.dy)}));
  EXPECT_EQ(events.titleClicks, c.clicks ? std::vector<String>{"QTY"} : std::vector<String>{});
  EXPECT_TRUE(events.moved.empty());
  EXPECT_EQ(data->FieldByName("QTY")->Index(), 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

// Two pixels sideways still count as a click and five do not, so the drag threshold lies between
// them. ReleasedOutside ends 60 pixels lower with no sideways movement.
const TitleCase kTitleCases[] = {
    {"Still", 0, 0, true},
    {"TwoPixels", 2, 0, true},
    {"ReleasedOutside", 0, 60, false},
    {"DraggedFivePixels", 5, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Moves, RealTitleTest, ::testing::ValuesIn(kTitleCases),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(RealGridTest, ATitleDraggedOverAnotherColumnMovesTheField) {
  ASSERT_TRUE(Show());
  const QPoint from = CellPoint(1, 0), to = CellPoint(3, 0);
  // Taken before the drag, since the columns change places on the release.
  const TRect title = grid->CellRect(1, 0);
  TRect pictureBounds;
  TSequence steps;
  // Ten pixels is enough to turn the press into a drag, and the pointer then rests there until the
  // picture appears.
  steps.MoveTo([=] { return from; }).Press().MoveTo([=] { return from + QPoint(10, 0); });
  steps.WaitFor([&] { return DragPicture() != nullptr; }, "the title's picture shown");
  // Read in the middle of the sequence, because the picture no longer exists once Run returns.
  steps.Do([&] { pictureBounds = DragPicture()->BoundsRect(); });
  steps.MoveTo([=] { return to; }).Release().WaitFor([&] { return events.ups == 1; }, "the release reached MouseUp");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(pictureBounds, Bounds(title.Left + 10, grid->DragVertOffset(), title.Width(), title.Height()))
      << "the picture follows the pointer at the drag offset";
  EXPECT_EQ(DragPicture(), nullptr) << "and is gone after the release";
  // The handler gets zero-based field positions, not grid columns: grid columns 1 and 3 are
  // reported as 0 and 2, leaving the order QTY, CODE, NAME.
  EXPECT_EQ(events.moved, (std::vector<std::pair<Integer, Integer>>{{0, 2}}));
  EXPECT_EQ(data->FieldByName("NAME")->Index(), 2);
  EXPECT_EQ(grid->GetField(2)->FieldName(), "NAME");
  EXPECT_EQ(GetCapture(), nullptr);
}

// Here the Selected lines, not the dataset's fields, give the column order. CODE dropped on the
// indicator, grid column 0, lands in the first data column, so the move is reported as 2 to 0 and
// the lines become CODE, NAME, QTY.
TEST_F(RealGridTest, WithoutFieldsTheSelectedLineMovesAndTheFixedColumnsAreNoTarget) {
  grid->SetUseTFields(false);
  grid->Selected()->Add("NAME\t10\tName");
  grid->Selected()->Add("QTY\t6\tQty");
  grid->Selected()->Add("CODE\t6\tCode");
  ASSERT_TRUE(Show());
  const QPoint from = CellPoint(3, 0), indicator = CellPoint(0, 0);
  ASSERT_TRUE(Drag(from, {from - QPoint(10, 0), indicator}));
  EXPECT_EQ(events.moved, (std::vector<std::pair<Integer, Integer>>{{2, 0}}));
  EXPECT_EQ(grid->Selected()->Strings(0), "CODE\t6\tCode");
  EXPECT_EQ(grid->Selected()->Strings(1), "NAME\t10\tName");
  EXPECT_EQ(data->FieldByName("CODE")->Index(), 2) << "the fields stay where they are";
}

TEST_F(RealGridTest, ATitleHeldPastTheRightEdgeScrollsTheColumnsIntoView) {
  grid->SetUseTFields(false);
  for (const char* line : {"NAME\t15\tName", "QTY\t15\tQty", "CODE\t15\tCode"}) grid->Selected()->Add(line);
  grid->SetBounds(10, 10, 180, 200);
  ASSERT_TRUE(Show());
  ASSERT_EQ(grid->LeftCol(), 1);
  ASSERT_LT(grid->LeftCol() + grid->VisibleColCount(), grid->ColCount()) << "the last column out of view";
  // The pointer is held 4 pixels inside the grid's right edge, at the height of the titles.
  const QPoint from = CellPoint(1, 0), edge = ScreenPointOf(grid, grid->ClientWidth() - 4, 5);
  const int ups = events.ups;
  TSequence steps;
  steps.MoveTo([=] { return from; }).Press().MoveTo([=] { return from + QPoint(10, 0); });
  // The button stays down and the pointer still during this wait, so the scrolling has to go on
  // without further moves.
  steps.MoveTo([=] { return edge; }).WaitFor([&] { return grid->LeftCol() > 1; }, "the columns scrolled");
  steps.Release().WaitFor([&, ups] { return events.ups > ups; }, "the release reached MouseUp");
  ASSERT_TRUE(steps.Run());
  ASSERT_EQ(events.moved.size(), 1u);
  EXPECT_EQ(events.moved[0].first, 0);
  // How far the columns have scrolled by the release depends on timing, so the target is only
  // required to be past the first; the moved line is then looked up at the reported position.
  EXPECT_GT(events.moved[0].second, 0);
  EXPECT_EQ(grid->Selected()->Strings(events.moved[0].second), "NAME\t15\tName");
}

TEST_F(RealGridTest, ABorderDraggedInTheTitleRowSizesItsColumn) {
  ASSERT_TRUE(Show());
  const Integer before = grid->ColWidths(1);
  const TRect title = grid->CellRect(1, 0);
  const QPoint border = ScreenPointOf(grid, title.Right, (title.Top + title.Bottom) / 2);
  ASSERT_TRUE(MoveTo(border));
  ASSERT_TRUE(Press());
  ASSERT_TRUE(MoveTo(border + QPoint(15, 0)));
  // Both moves are measured from the border, so the column grows by 30 in all, not by 15 + 30.
  ASSERT_TRUE(MoveTo(border + QPoint(30, 0)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(WaitUntil([&] { return !events.widthChanged.empty(); }));
  // This handler gets the grid column, 1 for NAME, unlike the column move's zero-based field
  // position.
  EXPECT_EQ(events.widthChanged, std::vector<Integer>{1});
  EXPECT_EQ(grid->ColWidths(1), before + 30);
  EXPECT_TRUE(events.moved.empty());
}

TEST_F(RealGridTest, AnEditThatCannotBeWrittenKeepsTheFocusAndSaysWhy) {
  std::vector<TModalRequest> shown;
  // Records the error message as a request that the test can inspect. The list is declared first
  // so that it outlives the responder that fills it.
  TModalResponderScope responder([&](TModalRequest& r) { shown.push_back(r); });
  ASSERT_TRUE(Show());
  // Makes QTY of record 1 the current cell, so that the next click opens its editor instead of
  // only moving there.
  grid->SetSelectedIndex(1);
  ASSERT_TRUE(Click(CellPoint(2, 1, 4)));
  ASSERT_TRUE(WaitUntil([&] { return GridHasFocus(); }));
  ASSERT_TRUE(TypeText("12"));
  ASSERT_TRUE(WaitUntil([&] { return grid->InplaceEditor() && grid->InplaceEditor()->Text() == "12"; }));
  // The integer field refuses a letter as a key; pasted, it stands in the editor.
  grid->InplaceEditor()->SetText("12x");
  ASSERT_TRUE(Click(ScreenPointOf(edit)));
  ASSERT_TRUE(WaitUntil([&] { return !shown.empty(); })) << "the error was never shown";
  // The click has aimed the focus at the other edit, so its return to the grid is awaited after
  // the message.
  ASSERT_TRUE(WaitUntil([&] { return GridHasFocus(); }));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Kind, mkMessage);
  EXPECT_NE(shown[0].Text.find("12x"), String::npos) << shown[0].Text;
  EXPECT_FALSE(edit->Focused());
  // The record is still being edited: the failed write has neither posted nor cancelled it.
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_EQ(grid->InplaceEditor()->Text(), "12x") << "nothing typed is lost";
}

TEST_F(RealGridTest, TabOnTheLastColumnLeavesTheGrid) {
  grid->SetOptions(grid->Options() + dgTabExitsOnLastCol);
  ASSERT_TRUE(Show());
  ASSERT_TRUE(Click(CellPoint(3, 1)));
  ASSERT_TRUE(WaitUntil([&] { return GridHasFocus() && grid->GetSelectedIndex() == 2; }));
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); })) << "the focus stayed in the grid";
  // Leaving by Tab neither goes on to record 2 nor wraps to the first column.
  EXPECT_EQ(data->RecNo(), 1);
  EXPECT_EQ(grid->GetSelectedIndex(), 2);
}

}  // namespace
