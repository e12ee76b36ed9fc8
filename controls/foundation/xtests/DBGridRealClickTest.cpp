// The data grid's clicks under the real pointer and keyboard: the "selected" column of the
// current row toggles the record's selection by a double click, and by a single click once the
// grid asks for single clicks (that a lone click does nothing without it is the offscreen
// test's); Ctrl and Shift clicks select; an always-shown editor follows the clicks.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/StringFields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// A grid on a form over an in-memory dataset of numbered records: ID, optionally NAME ("N" and
// the number) and the calculated "Selected" check-box column.
class RealGridCheckBoxTest : public RealInputTest {
 protected:
  void Build(int records, bool withName, bool withSelected) {
    id = new TIntegerField(&data);
    id->SetFieldName("ID");
    id->SetDataSet(&data);
    if (withName) {
      name = new TStringField(&data);
      name->SetFieldName("NAME");
      name->SetSize(10);
      name->SetDataSet(&data);
    }
    if (withSelected) {
      auto* selected = new TStringField(&data);
      selected->SetFieldName("Selected");
      selected->SetSize(1);
      selected->SetFieldKind(fkCalculated);
      selected->SetDataSet(&data);
    }
    source.SetDataSet(&data);
    data.Open();
    for (int i = 1; i <= records; ++i) {
      data.Append();
      id->SetAsInteger(i);
      if (name) name->SetAsString("N" + std::to_string(i));
      data.Post();
    }
    data.First();
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(60, 60, 360, 240);
    form->SetCaption("Grid");
    grid = Place<TwwDBGrid>(form.get(), Rect(10, 10, 330, 190));
    grid->SetControlInfoInDataset(false);
    if (withSelected) grid->ControlType()->Add("Selected;CheckBox;T;F");
  }
  void TearDown() override {
    if (grid) grid->SetDataSource(nullptr);
    form.reset();
    RealInputTest::TearDown();
  }
  QPoint CellPoint(Integer col, Integer recNo) {
    const TRect cell = grid->CellRect(col, grid->TitleOffset() + recNo - 1);
    return ScreenPointOf(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  }
  // A click well away from the cells, so that the next one makes no double click with the last.
  bool ClickAway() { return Click(ScreenPointOf(form.get(), 340, 200)); }

  TMemDataSet data;
  TDataSource source;
  TIntegerField* id = nullptr;
  TStringField* name = nullptr;
  std::unique_ptr<TForm> form;
  TwwDBGrid* grid = nullptr;
};

TEST_F(RealGridCheckBoxTest, TheSelectedColumnTogglesByDoubleClickOrBySingleClickWhenAsked) {
  Build(5, false, true);
  data.MoveBy(2);
  grid->SetOptions(grid->Options() + dgMultiSelect);
  grid->SetDataSource(&source);
  ASSERT_TRUE(ShowActive(form.get()));
  const QPoint box = CellPoint(2, 3);
  const auto selectedCount = [&] { return grid->SelectedBookmarks().size(); };

  ASSERT_TRUE(DoubleClick(box));
  ASSERT_TRUE(WaitUntil([&] { return selectedCount() == 1; })) << "the double click selected the record";
  EXPECT_EQ(id->AsInteger(), 3);

  grid->SetEditControlOptions(grid->EditControlOptions() + ecoCheckboxSingleClick);
  ASSERT_TRUE(ClickAway());
  ASSERT_TRUE(Click(box));
  ASSERT_TRUE(WaitUntil([&] { return selectedCount() == 0; })) << "the single click un-selected it";
}

// Ctrl and Shift held on the real keyboard around real clicks in the ID column: Ctrl selects
// and sets the anchor, Shift selects the range down to the clicked record, and a plain click
// with msoAutoUnselect keeps only the clicked record.
TEST_F(RealGridCheckBoxTest, CtrlAndShiftClicksSelectRangesAndAutoUnselectKeepsTheClickedOne) {
  Build(6, false, false);
  grid->SetOptions(grid->Options() + dgMultiSelect - dgEditing);
  grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoShiftSelect});
  grid->SetDataSource(&source);
  ASSERT_TRUE(ShowActive(form.get()));
  const auto selectedCount = [&] { return grid->SelectedBookmarks().size(); };
  const auto clickHolding = [&](Word key, Integer recNo) {
    return KeyDown(key) && Click(CellPoint(1, recNo)) && KeyUp(key);
  };

  ASSERT_TRUE(clickHolding(VK_CONTROL, 2));
  ASSERT_TRUE(WaitUntil([&] { return selectedCount() == 1; })) << "Ctrl selected record 2";
  ASSERT_TRUE(clickHolding(VK_SHIFT, 5));
  ASSERT_TRUE(WaitUntil([&] { return selectedCount() == 4 && id->AsInteger() == 5; })) << "2 to 5 selected";

  grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoShiftSelect, msoAutoUnselect});
  ASSERT_TRUE(ClickAway());
  ASSERT_TRUE(Click(CellPoint(1, 3)));
  ASSERT_TRUE(WaitUntil([&] { return selectedCount() == 1 && id->AsInteger() == 3; })) << "only record 3";
}

// Under the real pointer and focus: a grid that always shows its editor shows it on the text
// cell clicked in another row, and a Ctrl click on the "selected" check box toggles the record
// once.
TEST_F(RealGridCheckBoxTest, AlwaysShownEditorFollowsClicksAndCtrlOnTheSelectedBoxTogglesOnce) {
  Build(6, true, true);
  grid->SetOptions(grid->Options() + dgMultiSelect + dgAlwaysShowEditor);
  grid->SetEditControlOptions(grid->EditControlOptions() + ecoCheckboxSingleClick);
  grid->SetDataSource(&source);
  ASSERT_TRUE(ShowActive(form.get()));
  const auto editorOn = [&](const char* text) {
    TInplaceEdit* editor = grid->InplaceEditor();
    return grid->EditorMode() && editor && editor->Visible() && editor->Focused() && editor->Text() == text;
  };

  ASSERT_TRUE(Click(CellPoint(2, 4)));
  ASSERT_TRUE(WaitUntil([&] { return editorOn("N4"); })) << "the editor on record 4's name";
  ASSERT_TRUE(ClickAway());
  ASSERT_TRUE(Click(CellPoint(2, 2)));
  ASSERT_TRUE(WaitUntil([&] { return editorOn("N2"); })) << "and then on record 2's";

  ASSERT_TRUE(ClickAway());
  ASSERT_TRUE(KeyDown(VK_CONTROL) && Click(CellPoint(3, 5)) && KeyUp(VK_CONTROL));
  ASSERT_TRUE(WaitUntil([&] { return id->AsInteger() == 5; }));
  EXPECT_EQ(grid->SelectedBookmarks().size(), 1u) << "selected once, not selected and un-selected";
  EXPECT_FALSE(grid->InplaceEditor()->Visible()) << "no editor over the check box";
}

}  // namespace
