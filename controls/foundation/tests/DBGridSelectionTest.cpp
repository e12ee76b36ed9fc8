// The grid that forms place, over a real table on a real form offscreen: records selected as
// bookmarks (ranges from the Shift anchor, refusals, the order the program reads), the
// "selected" check-box column and check-box fields, memo and rich-text cells and the memo
// dialog, the columns the user fixes and where the in-place editor may not show.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "controls/foundation/CompositeClassSlots.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/tests/TypedData.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/Fields.h"
#include "platform/data/StringFields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "platform/runtime/SysUtils.h"

namespace {

class TOpenDBGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::TwwDBGrid;
  using TwwDBGrid::CanEditShow;
  using TwwDBGrid::GetCellText;
  using TwwDBGrid::GetColumnColor;
  using TwwDBGrid::SetShiftAnchor;
  void SetDesigning(bool on) { SetComponentState(csDesigning, on); }
};

// A rich edit the composite library might put in the grid's slot; it reads rich cells itself.
class TSlotRichEdit : public TRichEdit, public IwwGridRichTextReader {
  KOVAR_CLASS(TSlotRichEdit, TRichEdit)
 public:
  explicit TSlotRichEdit(TComponent* AOwner) : TRichEdit(AOwner) {}
  static inline int reads = 0;
  void ReadGridRichText(TField* Field) override {
    ++reads;
    SetPlainText(true);
    Lines()->SetText("from the slot: " + Field->FieldName());
  }
};

// Logs what OnMultiSelectRecord is offered ("+ID" to select the current record, "-" to
// un-select) and refuses the records listed.
struct SelectionLog : TObject {
  TDataSet* data = nullptr;
  std::vector<String> offers;
  std::vector<Integer> refuse;
  bool refuseUnselect = false;
  void Offer(TwwDBGrid*, bool Selecting, bool& Accept) {
    const Integer id = data->FieldByName("ID")->AsInteger();
    offers.push_back(Selecting ? "+" + IntToStr(id) : String("-"));
    if (Selecting) Accept = std::find(refuse.begin(), refuse.end(), id) == refuse.end();
    else Accept = !refuseUnselect;
  }
};

struct MemoEvents : TObject {
  std::vector<String> events;
  void Open(TwwDBGrid*, TwwMemoDialog* Dialog) { events.push_back("open " + Dialog->DataField()); }
  void Close(TwwDBGrid*, bool Cancel) { events.push_back(Cancel ? "close cancelled" : "close ok"); }
};

class DBGridSelection : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    TableDefinition staff;
    staff.AddField("ID", ADS_INTEGER).AddField("NAME", ADS_STRING, 10).AddField("FLAG", ADS_STRING, 1).AddField(
        "NOTES", ADS_MEMO);
    Create("STAFF", staff);
    table = Table("STAFF");
    table->FieldDefs()->Update();
    for (Integer i = 0; i < table->FieldDefs()->Count(); ++i) table->FieldDefs()->Items(i)->CreateField(table.get());
    auto* selected = new TStringField(table.get());
    selected->SetFieldName("Selected");
    selected->SetSize(1);
    selected->SetFieldKind(fkCalculated);
    selected->SetDataSet(table.get());
    table->Open();
    for (int i = 1; i <= 20; ++i) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(i);
      table->FieldByName("NAME")->SetAsString("N" + IntToStr(i));
      table->FieldByName("FLAG")->SetAsString(i % 2 ? "Y" : "N");
      table->FieldByName("NOTES")->SetAsString("note " + IntToStr(i));
      table->Post();
    }
    table->First();
    source.SetDataSet(table.get());
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 640, 400);
    grid = new TOpenDBGrid(form.get());
    grid->SetName("StaffGrid");
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 600, 200);
    grid->SetControlInfoInDataset(false);
    grid->SetDataSource(&source);
    form->Show();
    log.data = table.get();
    grid->OnMultiSelectRecord = TwwMultiSelectRecordEvent(&log, &SelectionLog::Offer);
  }
  void TearDown() override {
    form.reset();
    source.SetDataSet(nullptr);
    table.reset();
    TableFixture::TearDown();
  }
  void GoTo(Integer id) {
    table->First();
    table->MoveBy(id - 1);
  }
  Integer Id() { return table->FieldByName("ID")->AsInteger(); }
  // The IDs of the selected bookmarks, in the list's order; the current record is kept.
  std::vector<Integer> SelectedIds() {
    const TBookmark here = table->GetBookmark();
    std::vector<Integer> ids;
    for (const TBookmark& bookmark : grid->SelectedBookmarks()) {
      table->GotoBookmark(bookmark);
      ids.push_back(Id());
    }
    table->GotoBookmark(here);
    return ids;
  }
  Integer ColumnOf(const char* field) {
    for (Integer i = 0; i < grid->GetFieldCount(); ++i)
      if (grid->GetField(i)->FieldName() == field) return i + grid->IndicatorOffset();
    return -1;
  }
  // The rows in view whose records the grid marks selected, as IDs.
  std::vector<Integer> MarkedIds() {
    grid->RefreshRowSelection();
    TDataLink* link = grid->DataLink();
    const Integer old = link->ActiveRecord();
    std::vector<Integer> ids;
    for (Integer row = 0; row < link->RecordCount(); ++row) {
      link->SetActiveRecord(row);
      if (grid->IsSelectedRow(row)) ids.push_back(Id());
    }
    link->SetActiveRecord(old);
    return ids;
  }

  std::unique_ptr<TTable> table;
  TDataSource source;
  std::unique_ptr<TForm> form;
  TOpenDBGrid* grid = nullptr;
  SelectionLog log;
};

TEST_F(DBGridSelection, AShiftRangeOffersTheAnchorTheRecordsBetweenAndTheClickedOne) {
  grid->SetOptions(grid->Options() + dgMultiSelect);
  grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoShiftSelect});
  const struct {
    Integer anchor, clicked;
    std::vector<Integer> refused;
    std::vector<String> offers;
    std::vector<Integer> selected;
  } cases[] = {
      // Three rows below the anchor; refusing one between leaves a gap.
      {5, 8, {6}, {"-", "+5", "+6", "+7", "+8"}, {5, 7, 8}},
      {5, 8, {}, {"-", "+5", "+6", "+7", "+8"}, {5, 6, 7, 8}},
      // Above the anchor: the walk starts at the clicked record.
      {8, 5, {}, {"-", "+5", "+6", "+7", "+8"}, {5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor << " to " << c.clicked);
    grid->UnselectAll();
    GoTo(c.anchor);
    grid->SetShiftAnchor();
    grid->SelectRecord();
    ASSERT_EQ(SelectedIds(), std::vector<Integer>{c.anchor});
    GoTo(c.clicked);
    const Integer row = grid->Row();
    log.offers.clear();
    log.refuse = c.refused;
    grid->SelectRecordRange(table->GetBookmark(), grid->ShiftAnchor());
    EXPECT_EQ(Id(), c.clicked) << "the clicked record stays current";
    EXPECT_EQ(grid->Row(), row) << "on the row it was clicked on";
    EXPECT_EQ(log.offers, c.offers);
    EXPECT_EQ(SelectedIds(), c.selected);
    log.refuse.clear();
  }
}

// Clicks in the NAME column, the first record on the top row: Ctrl toggles and sets the anchor,
// Shift selects from the anchor (the clicked record first, then the range offered afresh), a
// refused un-selection stays selected, and msoAutoUnselect keeps only the clicked record.
TEST_F(DBGridSelection, CtrlAndShiftClicksSelectAndAutoUnselectKeepsOnlyTheClickedRecord) {
  grid->SetOptions(grid->Options() + dgMultiSelect);
  grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoShiftSelect});
  const Integer col = ColumnOf("NAME");
  const auto click = [&](Integer id, TShiftState shift) {
    const TRect cell = grid->CellRect(col, grid->TitleOffset() + id - 1);
    TestKit::Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2, mbLeft, shift);
  };
  click(3, TShiftState{ssCtrl});
  EXPECT_EQ(SelectedIds(), std::vector<Integer>{3});
  ASSERT_TRUE(grid->ShiftAnchorValid());

  log.offers.clear();
  log.refuse = {5};
  click(6, TShiftState{ssShift});
  log.refuse.clear();
  EXPECT_EQ(Id(), 6);
  EXPECT_EQ(grid->Row(), grid->TitleOffset() + 5) << "the clicked record stays on its row";
  EXPECT_EQ(log.offers, (std::vector<String>{"+6", "-", "-", "+3", "+4", "+5", "+6"}));
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{3, 4, 6})) << "the refused record leaves a gap";
  EXPECT_EQ(MarkedIds(), (std::vector<Integer>{3, 4, 6}));

  log.offers.clear();
  log.refuseUnselect = true;
  click(4, TShiftState{ssCtrl});
  log.refuseUnselect = false;
  EXPECT_EQ(log.offers, std::vector<String>{"-"});
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{3, 4, 6})) << "refused: it stays selected";

  grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoShiftSelect, msoAutoUnselect});
  log.offers.clear();
  click(2, TShiftState{});
  EXPECT_EQ(log.offers, std::vector<String>{"+2"}) << "the others are dropped without events";
  EXPECT_EQ(SelectedIds(), std::vector<Integer>{2});
  EXPECT_EQ(MarkedIds(), std::vector<Integer>{2});
}

// A click on a check box in another row moves there and toggles that record's box; a grid that
// always shows its editor shows it on each text cell reached and hides it on check-box and memo
// cells.
TEST_F(DBGridSelection, ClicksOnCheckBoxesInOtherRowsAndTheEditorOverControlCells) {
  grid->SetOptions(grid->Options() + dgMultiSelect + dgAlwaysShowEditor);
  grid->SetEditControlOptions(grid->EditControlOptions() + ecoCheckboxSingleClick);
  grid->ControlType()->Add("Selected;CheckBox;T;F");
  grid->ControlType()->Add("FLAG;CheckBox;Y;N");
  TestKit::Focus(grid);
  const auto click = [&](const char* field, Integer id) {
    const TRect cell = grid->CellRect(ColumnOf(field), grid->TitleOffset() + id - 1);
    TestKit::Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  };
  const auto editorShown = [&] { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); };
  const auto editorOn = [&](const char* text) {
    return grid->EditorMode() && editorShown() && TestKit::ShownText(grid->InplaceEditor()) == text;
  };
  ASSERT_EQ(Id(), 1);
  // Text cells in other rows in view, by the mouse and by the arrow key, keep the editor shown.
  click("NAME", 2);
  EXPECT_TRUE(editorOn("N2"));
  click("NAME", 4);
  EXPECT_TRUE(editorOn("N4"));
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(Id(), 5);
  EXPECT_TRUE(editorOn("N5"));

  click("Selected", 5);
  EXPECT_EQ(Id(), 5);
  EXPECT_EQ(SelectedIds(), std::vector<Integer>{5});
  EXPECT_FALSE(editorShown() || grid->CanEditShow()) << "no editor over a check box";

  click("FLAG", 7);
  EXPECT_EQ(Id(), 7);
  EXPECT_EQ(table->FieldByName("FLAG")->AsString(), "N") << "record 7's Y switched";
  EXPECT_FALSE(editorShown() || grid->CanEditShow());
  table->Post();
  GoTo(5);
  EXPECT_EQ(table->FieldByName("FLAG")->AsString(), "Y") << "record 5 untouched";

  click("NOTES", 3);
  EXPECT_EQ(Id(), 3);
  EXPECT_FALSE(editorShown() || grid->CanEditShow()) << "no editor over a memo";
  click("NAME", 3);
  EXPECT_TRUE(editorOn("N3")) << "back on a text cell it shows again";
}

// On the "selected" column a click toggles the record once: the check box does it, and the
// click's Ctrl toggle and msoAutoUnselect's clearing stay out of it.
TEST_F(DBGridSelection, ClicksOnTheSelectedColumnToggleTheSelectionOnce) {
  grid->SetOptions(grid->Options() + dgMultiSelect);
  grid->SetEditControlOptions(grid->EditControlOptions() + ecoCheckboxSingleClick);
  grid->ControlType()->Add("Selected;CheckBox;T;F");
  GoTo(2);
  grid->SelectRecord();
  const struct {
    Integer id;
    TShiftState shift;
    TwwMultiSelectOptions options;
    std::vector<String> offers;
    std::vector<Integer> selected;
  } cases[] = {
      {4, TShiftState{ssCtrl}, {}, {"+4"}, {2, 4}},
      {4, TShiftState{ssCtrl}, {}, {"-"}, {2}},
      {5, TShiftState{}, {msoAutoUnselect}, {"+5"}, {2, 5}},
      {2, TShiftState{ssCtrl}, {msoShiftSelect, msoAutoUnselect}, {"-"}, {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.id);
    grid->SetMultiSelectOptions(c.options);
    log.offers.clear();
    const TRect cell = grid->CellRect(ColumnOf("Selected"), grid->TitleOffset() + c.id - 1);
    TestKit::Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2, mbLeft, c.shift);
    EXPECT_EQ(Id(), c.id);
    EXPECT_EQ(log.offers, c.offers);
    EXPECT_EQ(SelectedIds(), c.selected);
  }
}

TEST_F(DBGridSelection, SelectingUnselectingAndTheOrderTheProgramReads) {
  grid->SetOptions(grid->Options() + dgMultiSelect);
  for (Integer id : {7, 2, 4}) {
    GoTo(id);
    grid->SelectRecord();
  }
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{7, 2, 4})) << "in the order of selection";
  GoTo(2);
  grid->SelectRecord();
  EXPECT_EQ(SelectedIds().size(), 3u) << "a selected record is left alone";

  log.offers.clear();
  log.refuseUnselect = true;
  grid->UnselectRecord();
  EXPECT_EQ(log.offers, std::vector<String>{"-"});
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{7, 2, 4})) << "refused: it stays selected";
  log.refuseUnselect = false;
  grid->UnselectRecord();
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{7, 4}));

  // Scrolling away and back, and the link closing and opening again, keep the selection.
  table->Last();
  table->First();
  EXPECT_EQ(MarkedIds(), (std::vector<Integer>{4, 7}));
  grid->SetDataSource(nullptr);
  grid->SetDataSource(&source);
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{7, 4}));
  EXPECT_EQ(MarkedIds(), (std::vector<Integer>{4, 7}));

  log.offers.clear();
  grid->UnselectAll();
  EXPECT_TRUE(log.offers.empty()) << "no events";
  EXPECT_TRUE(grid->SelectedBookmarks().empty());
  EXPECT_TRUE(MarkedIds().empty());
}

TEST_F(DBGridSelection, TheSelectedColumnShowsAndTogglesTheSelection) {
  grid->SetOptions(grid->Options() + dgMultiSelect);
  grid->ControlType()->Add("Selected;CheckBox;T;F");
  const Integer col = ColumnOf("Selected");
  ASSERT_GT(col, 0);
  for (Integer id : {1, 3}) {
    GoTo(id);
    grid->SelectRecord();
  }
  GoTo(2);
  grid->Repaint();
  TestKit::ProcessMessages();
  const String file = MakeTempFolder("kovar-grid-") ;
  ASSERT_FALSE(file.empty());
  TestKit::SaveScreenshot(form.get(), file + "/grid.png");
  const QImage image(QString::fromStdString(file + "/grid.png"));
  std::filesystem::remove_all(file);
  // A tick's stroke passes 3 pixels in and 6 down from the box's corner.
  const auto ticked = [&](Integer row) {
    const TRect cell = grid->CellRect(col, row);
    const TPoint at = grid->ClientToScreen(TPoint{(cell.Left + cell.Right - 10) / 2 + 3, (cell.Top + cell.Bottom - 10) / 2 + 6});
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    return qGray(image.pixel(at.X - origin.X, at.Y - origin.Y)) < 128;
  };
  EXPECT_TRUE(ticked(1));
  EXPECT_FALSE(ticked(2));
  EXPECT_TRUE(ticked(3));
  EXPECT_FALSE(ticked(4));

  // The check box toggles the current record's selection, by call, by Space and by the mouse.
  log.offers.clear();
  grid->ToggleCheckBox(col, grid->Row());
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 3, 2}));
  TestKit::Focus(grid);
  grid->SetCol(col);
  TestKit::PressKey(VK_SPACE);
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 3}));
  EXPECT_EQ(log.offers, (std::vector<String>{"+2", "-"}));

  const TRect cell = grid->CellRect(col, grid->Row());
  const Integer x = (cell.Left + cell.Right) / 2, y = (cell.Top + cell.Bottom) / 2;
  TestKit::Click(grid, x, y);
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 3})) << "a single click needs ecoCheckboxSingleClick";
  TestKit::DblClick(grid, x, y);
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 3, 2})) << "a double click toggles without it";
  grid->SetEditControlOptions(grid->EditControlOptions() + ecoCheckboxSingleClick);
  TestKit::Click(grid, x, y);
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 3}));
  EXPECT_EQ(Id(), 2);
}

TEST_F(DBGridSelection, ACheckBoxFieldTogglesBetweenItsValuesThroughEditMode) {
  grid->ControlType()->Add("FLAG;CheckBox;Y;N");
  const Integer col = ColumnOf("FLAG");
  const struct {
    bool autoEdit, fieldReadOnly, gridReadOnly;
    const char* after;
  } cases[] = {
      {true, false, false, "N"},
      {false, false, false, "Y"},  // the source does not start editing by itself
      {true, true, false, "Y"},    // a read-only field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoEdit << c.fieldReadOnly);
    GoTo(1);
    source.SetAutoEdit(c.autoEdit);
    table->FieldByName("FLAG")->SetReadOnly(c.fieldReadOnly);
    grid->ToggleCheckBox(col, grid->Row());
    EXPECT_EQ(table->FieldByName("FLAG")->AsString(), c.after);
    EXPECT_EQ(table->State(), String(c.after) == "N" ? dsEdit : dsBrowse);
    table->Cancel();
    table->FieldByName("FLAG")->SetReadOnly(false);
  }
  // A column that its Selected line marks read-only.
  grid->Selected()->Add("ID\t4\tId");
  grid->Selected()->Add("FLAG\t4\tFlag\tT");
  grid->SetUseTFields(false);
  source.SetAutoEdit(true);
  GoTo(1);
  grid->ToggleCheckBox(2, grid->Row());
  EXPECT_EQ(table->FieldByName("FLAG")->AsString(), "Y");
  EXPECT_EQ(table->State(), dsBrowse);
  // Edit mode goes on: a second toggle from "N" back to "Y".
  grid->Selected()->SetStrings(1, "FLAG\t4\tFlag");
  grid->ToggleCheckBox(2, grid->Row());
  grid->ToggleCheckBox(2, grid->Row());
  EXPECT_EQ(table->FieldByName("FLAG")->AsString(), "Y");
  EXPECT_EQ(table->State(), dsEdit);
  table->Cancel();
}

TEST_F(DBGridSelection, MemoCellsShowMemoOrTheirTextAndEditInTheMemoDialog) {
  const Integer col = ColumnOf("NOTES");
  const Integer dataCol = col - grid->IndicatorOffset();
  String text;
  grid->GetCellText(dataCol, text);
  EXPECT_EQ(text, "(Memo)");
  grid->SetMemoAttributes(grid->MemoAttributes() + mGridShow);
  grid->GetCellText(dataCol, text);
  EXPECT_EQ(text, "note 1");
  // Each row's own memo, read from its row while it is drawn.
  grid->DataLink()->SetActiveRecord(2);
  grid->GetCellText(dataCol, text);
  grid->DataLink()->SetActiveRecord(0);
  EXPECT_EQ(text, "note 3");

  table->FieldByName("NOTES")->SetDisplayLabel("Staff~notes");
  MemoEvents events;
  grid->OnMemoOpen = TwwMemoOpenEvent(&events, &MemoEvents::Open);
  grid->OnMemoClose = TwwMemoCloseEvent(&events, &MemoEvents::Close);
  TestKit::Focus(grid);
  grid->SetCol(col);
  struct Run {
    bool readOnly;
    std::function<void()> open;
    std::vector<String> events;
    const char* notes;
  } runs[] = {
      {false, [&] { TestKit::PressKey(VK_F2); }, {"open NOTES", "close ok"}, "edited"},
      {false, [&] {
         const TRect cell = grid->CellRect(col, grid->Row());
         TestKit::DblClick(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
       },
       {"open NOTES", "close ok"}, "edited"},
      {true, [&] { grid->ShowMemoDialog(); }, {"open NOTES", "close cancelled"}, "note 1"},
  };
  for (const Run& run : runs) {
    events.events.clear();
    table->Edit();
    table->FieldByName("NOTES")->SetAsString("note 1");
    table->Post();
    grid->SetReadOnly(run.readOnly);
    TwwMemoDlg* shown = nullptr;
    {
      TModalResponderScope scope([&](TModalRequest& r) {
        shown = dynamic_cast<TwwMemoDlg*>(r.Subject);
        ASSERT_NE(shown, nullptr) << "the memo dialog appeared";
        EXPECT_EQ(shown->Caption(), "Staff notes");
        EXPECT_EQ(shown->CancelBtn->Visible(), !run.readOnly) << "read-only shows no Cancel";
        EXPECT_EQ(shown->Memo->Text(), "note 1");
        if (run.readOnly) {
          shown->SetModalResult(mrCancel);
          return;
        }
        shown->Memo->SetText("edited");
        shown->OKBtn->Click();
      });
      run.open();
    }
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(events.events, run.events);
    EXPECT_EQ(table->FieldByName("NOTES")->AsString(), run.notes);
    if (table->State() == dsEdit) table->Post();
  }
  grid->SetReadOnly(false);
  grid->SetMemoAttributes(grid->MemoAttributes() + mDisableDialog);
  bool appeared = false;
  TModalResponderScope scope([&](TModalRequest&) { appeared = true; });
  grid->ShowMemoDialog();
  EXPECT_FALSE(appeared);
}

TEST_F(DBGridSelection, FixedColumnsAreCheckedAtDesignTimeOnlyAndPaintedInTheTitleColour) {
  for (const char* line : {"ID\t4\tId", "NAME\t10\tName", "FLAG\t4\tFlag"}) grid->Selected()->Add(line);
  grid->SetUseTFields(false);
  ASSERT_EQ(grid->ColCount(), 4);
  std::vector<String> warnings;
  TModalResponderScope scope([&](TModalRequest& r) {
    if (r.Kind == mkMessage) warnings.push_back(r.Text);
  });
  grid->SetDesigning(true);
  grid->SetFixedCols(3);
  EXPECT_EQ(warnings, std::vector<String>{"Invalid value for FixedCols"});
  EXPECT_EQ(grid->FixedCols(), 0);
  grid->SetFixedCols(-1);
  EXPECT_EQ(warnings.size(), 2u);
  grid->SetFixedCols(2);
  EXPECT_EQ(grid->FixedCols(), 2);
  grid->SetDesigning(false);
  warnings.clear();

  const struct {
    Integer value, baseFixed;
  } cases[] = {{2, 3}, {0, 1}, {3, 1}, {1, 2}};
  for (const auto& c : cases) {
    grid->SetFixedCols(c.value);
    EXPECT_EQ(grid->FixedCols(), c.value);
    EXPECT_EQ(grid->TCustomGrid::FixedCols(), c.baseFixed) << c.value;
  }
  EXPECT_TRUE(warnings.empty()) << "no check at run time";
  grid->SetTitleColor(clYellow);
  EXPECT_EQ(grid->GetColumnColor(1), clYellow);
  EXPECT_EQ(grid->GetColumnColor(2), clWindow);

  // Columns from the fields: as the link closes the grid keeps one blank column, fewer than the
  // fixed ones, and the fixed columns come back with the fields.
  grid->SetUseTFields(true);
  grid->SetFixedCols(2);
  ASSERT_EQ(grid->TCustomGrid::FixedCols(), 3);
  EXPECT_NO_THROW(table->Close());
  EXPECT_EQ(grid->ColCount(), 2);
  table->Open();
  EXPECT_EQ(grid->TCustomGrid::FixedCols(), 3);
}

TEST_F(DBGridSelection, TheInPlaceEditorNeverShowsOverCheckBoxPictureOrMemoCells) {
  grid->ControlType()->Add("FLAG;CheckBox;Y;N");
  grid->ControlType()->Add("ID;ImageIndex");
  TestKit::Focus(grid);
  const struct {
    const char* field;
    bool editor;
  } cells[] = {{"ID", false}, {"NAME", true}, {"FLAG", false}, {"NOTES", false}, {"Selected", true}};
  for (const auto& c : cells) {
    grid->SetCol(ColumnOf(c.field));
    EXPECT_EQ(grid->CanEditShow(), c.editor) << c.field;
    EXPECT_EQ(grid->IsControlCell(grid->Col(), grid->Row()), String(c.field) == "ID" || String(c.field) == "FLAG");
  }
  // F2 brings it over a text cell only (on a memo cell it opens the memo dialog, as the memo
  // test shows).
  const auto editorShown = [&] { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); };
  for (const char* field : {"FLAG", "ID", "NAME"}) {
    grid->SetCol(ColumnOf(field));
    TestKit::PressKey(VK_F2);
    EXPECT_EQ(editorShown(), String(field) == "NAME") << field;
    grid->SetEditorMode(false);
  }
  // A grid that always shows its editor keeps it hidden while something else has the focus.
  grid->SetCol(ColumnOf("NAME"));
  grid->SetOptions(grid->Options() + dgAlwaysShowEditor);
  ASSERT_TRUE(editorShown());
  EXPECT_TRUE(grid->CanEditShow());
  auto* elsewhere = new TEdit(form.get());
  elsewhere->SetParent(form.get());
  elsewhere->SetBounds(0, 220, 100, 21);
  grid->HideEditor();
  TestKit::Focus(elsewhere);
  ASSERT_FALSE(grid->Focused());
  EXPECT_FALSE(grid->CanEditShow());
  TestKit::Focus(grid);
  EXPECT_TRUE(grid->CanEditShow());
  grid->SetOptions(grid->Options() - dgAlwaysShowEditor);
  // The calculated "selected" column is a tab stop although calculated fields are not edited.
  EXPECT_FALSE(grid->EditCalculated());
  EXPECT_TRUE(grid->TabStops(ColumnOf("Selected")));
  EXPECT_TRUE(grid->TabStops(ColumnOf("NAME")));
}

// Rich text arrives from a blob marked "RichEdit"; other blobs are shown as their text.
TEST(DBGridRichTextCells, ShowThePlainTextOfRichOrPlainBlobs) {
  EnsureGuiApplication();
  TForm form(nullptr);
  auto* grid = new TOpenDBGrid(&form);
  grid->SetParent(&form);
  form.Show();
  TTypedData blobs;
  blobs.ControlType()->Add("GONE;CheckBox;T;F");
  blobs.ControlType()->Add("LETTER;RichEdit;RichEdit1");
  blobs.FieldDefs()->Add("LETTER", ftBlob, 0);
  TDataSource source;
  source.SetDataSet(&blobs);
  grid->SetDataSource(&source);
  blobs.Open();
  // The link's set-up drops the dataset's lines of fields it does not have.
  EXPECT_EQ(blobs.ControlType()->Text(), "LETTER;RichEdit;RichEdit1\r\n");
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"{\\rtf1\\ansi Dear \\b Sir\\b0 ,\\par thanks}", "Dear Sir,\r\nthanks"},
      {"{\\rtf1\\ansi {\\protect Locked} text}", "Locked text"},
      {"plain words", "plain words"},
  };
  for (const auto& c : cases) {
    blobs.Append();
    blobs.FieldByName("LETTER")->SetAsString(c.stored);
    blobs.Post();
    String text;
    grid->GetCellText(0, text);
    EXPECT_EQ(text, c.shown);
  }

  // The class the composite library put in the slot serves, and reads the rich cells itself.
  CompositeClassSlots().GridRichEdit = TSlotRichEdit::StaticClass();
  auto* second = new TOpenDBGrid(&form);
  second->SetParent(&form);
  second->SetDataSource(&source);
  blobs.First();
  String text;
  second->GetCellText(0, text);
  second->GetCellText(0, text);
  CompositeClassSlots().GridRichEdit = nullptr;
  EXPECT_EQ(text, "from the slot: LETTER");
  int made = 0;
  for (int i = 0; i < second->ComponentCount(); ++i) made += dynamic_cast<TSlotRichEdit*>(second->Components(i)) != nullptr;
  EXPECT_EQ(made, 1) << "made once, kept by the grid";
  EXPECT_EQ(TSlotRichEdit::reads, 2);
}

}  // namespace
