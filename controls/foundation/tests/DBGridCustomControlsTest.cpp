// Edit controls over the data grid's cells, on real forms offscreen: a form's edit named by a
// ControlType line laid over the current cell and bound to it, the names that find (or do not
// find) a control, the control following the cell as the grid scrolls, which cells are control
// cells, display texts of a mapping control, RichEdit lines taking F2, and the date-time picker
// made through the composite library's slot (a stand-in class here).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/foundation/CompositeClassSlots.h"
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DataSetProps.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/StringFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/DataModule.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The using lines make members the tests drive directly public here. Nothing is overridden, so the
// behaviour under test is that of TwwDBGrid itself.
class TCellControlsGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::TwwDBGrid;
  using TwwDBGrid::CanEditShow;
  using TwwDBGrid::GetCellText;
  using TwwDBGrid::LayoutChanged;
  using TwwDBGrid::SetRowChangePending;
  using TwwDBGrid::Loaded;
  // The cell's text as painting reads it, and whether it is drawn from the left.
  String PaintedText(Integer DataCol, bool& LeftAligned) {
    // Cleared before the call so that a true left by an earlier cell cannot pass for this cell's
    // answer; GetCellText then has to set it again.
    leftAlignText_ = false;
    String text;
    GetCellText(DataCol, text);
    LeftAligned = leftAlignText_;
    return text;
  }
};

// The picker's stand-in: an edit with the published DataSource, DataField and ReadOnly the grid
// relies on.
class TStandInPicker : public TwwDBEdit {
  KOVAR_CLASS(TStandInPicker, TwwDBEdit)
 public:
  explicit TStandInPicker(TComponent* AOwner) : TwwDBEdit(AOwner) {}
};

// Shows stored codes by name, as a combo of code and text would.
class TMappingEdit : public TwwDBEdit {
  KOVAR_CLASS(TMappingEdit, TwwDBEdit)
 public:
  explicit TMappingEdit(TComponent* AOwner) : TwwDBEdit(AOwner) {}
  // Returning false leaves Display untouched and means "no text for this code". The grid then
  // shows the stored value: an AMOUNT of 0 is painted as "0", while 1 is painted as "one".
  bool MapStoredToDisplay(const String& Stored, String& Display) override {
    if (Stored == "1") Display = "one";
    else if (Stored == "2") Display = "two";
    else return false;
    return true;
  }
};

// Declared in an anonymous namespace, so the grid's own code cannot refer to this C++ type and has
// to know such a form by its run-time class data. Keep the class name and the KOVAR_CLASS line as
// they are.
class TwwRecordViewForm : public TForm {
  KOVAR_CLASS(TwwRecordViewForm, TForm)
 public:
  explicit TwwRecordViewForm(TComponent* AOwner) : TForm(AOwner) {}
};

// One level further down, to show that a form derived from the record view is treated like the
// record view itself.
class TPayRecordView : public TwwRecordViewForm {
  KOVAR_CLASS(TPayRecordView, TwwRecordViewForm)
 public:
  explicit TPayRecordView(TComponent* AOwner) : TwwRecordViewForm(AOwner) {}
};

// Derives from TObject so that its method can be bound as a key event. Down copies the key and
// shift state and leaves Key unchanged, so logging does not swallow the key.
struct CellKeyLog : TObject {
  std::vector<std::pair<Word, TShiftState>> downs;
  void Down(TObject*, Word& Key, TShiftState Shift) { downs.emplace_back(Key, Shift); }
};

// Records sender and picker for each firing, so a test can check both who raised the event and how
// often.
struct PickerEvents : TObject {
  std::vector<std::pair<TObject*, TCustomEdit*>> made;
  void Made(TObject* Sender, TCustomEdit* Picker) { made.emplace_back(Sender, Picker); }
};

// The columns: ID, CODE, AMOUNT, HIRED (date-time), NOTE.
constexpr Integer kCodeColumn = 1, kAmountColumn = 2, kHiredColumn = 3, kNoteColumn = 4;

// The form owns the grid and the edits, the module owns the dataset, and the source links the two
// sides. SetUp leaves the dataset closed and the grid unbound; a test sets options, fonts and
// handlers first and then calls Open.
class DBGridCustomControls : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form.reset(new TForm(nullptr));
    form->SetName("PayForm");
    form->SetBounds(0, 0, 700, 420);
    module.reset(new TDataModule(nullptr));
    module->SetName("DM");
    // Owned by the module and not by the form, because one of the places a control name is looked
    // up is among the components of the dataset's owner.
    data = new TMemDataSet(module.get());
    // The order of these definitions gives the column numbers used throughout: ID is data column
    // 0, CODE 1, up to NOTE at 4. A definition inserted in between would shift the constants
    // above.
    data->FieldDefs()->Add("ID", ftInteger, 0);
    data->FieldDefs()->Add("CODE", ftString, 8);
    data->FieldDefs()->Add("AMOUNT", ftInteger, 0);
    data->FieldDefs()->Add("HIRED", ftDateTime, 0);
    data->FieldDefs()->Add("NOTE", ftString, 20);
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data);
    grid = new TCellControlsGrid(form.get());
    grid->SetName("Grid");
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 600, 250);
    edit1 = NewEdit<TwwDBEdit>(form.get(), "Edit1");
    other = NewEdit<TEdit>(form.get(), "Other");
    form->Show();
  }
  void TearDown() override {
    // The form goes first because its grid and edits refer to the source, and the source refers to
    // the module's dataset. The class slot is global state, so it is emptied here to keep a picker
    // class from reaching the next test.
    form.reset();
    source.reset();
    module.reset();
    CompositeClassSlots().GridDateTimePicker = nullptr;
  }
  template <class T>
  T* NewEdit(TComponent* Owner, const String& Name) {
    auto* edit = new T(Owner);
    edit->SetName(Name);
    // A data module is not a window control, so an edit made on it gets an owner but no parent.
    // Name searches can still find it there.
    if (auto* parent = dynamic_cast<TWinControl*>(Owner)) edit->SetParent(parent);
    // For an edit on the form, top 300 lies below the fixture's grid, which ends at 250, so its
    // starting place cannot be mistaken for a cell.
    edit->SetBounds(10, 300, 120, 21);
    return edit;
  }
  // The grid loaded as a form loads it, showing Rows records, the focus in it.
  void Open(std::vector<String> ControlLines, int Rows = 8) {
    // Lines are added before Loaded, since loading is when the named controls are moved into the
    // grid and bound.
    for (const String& line : ControlLines) grid->ControlType()->Add(line);
    data->Open();
    for (int i = 1; i <= Rows; ++i) {
      data->Append();
      data->FieldByName("ID")->SetAsInteger(i);
      data->FieldByName("CODE")->SetAsString("C" + IntToStr(i));
      // Gives 1, 2, 0, 1, 2, 0 and so on. Records 1 and 2 therefore hold codes TMappingEdit knows,
      // and record 3 holds one it does not.
      data->FieldByName("AMOUNT")->SetAsInteger(i % 3);
      // The day stays within 1 to 28, which is valid in any month: record 8 gets 9 January, record
      // 28 gets 1 February, record 40 gets 13 February. The month would pass 12 from record 336
      // on.
      data->FieldByName("HIRED")->SetAsDateTime(EncodeDate(2020, 1 + i / 28, 1 + i % 28));
      data->FieldByName("NOTE")->SetAsString("note " + IntToStr(i));
      data->Post();
    }
    // Appending leaves the dataset on the last record; the tests count their moves from record 1.
    data->First();
    grid->SetDataSource(source.get());
    // Called by hand because the form is built in code and not read from a stored form.
    grid->Loaded();
    TestKit::Focus(grid);
    TestKit::ProcessMessages();
  }
  // Runs the message queue after the move, so that the repaint and any focus change have happened
  // before a test looks at the control.
  void Enter(Integer Column) {
    grid->SetSelectedIndex(Column);
    TestKit::ProcessMessages();
  }
  TRect CurrentCell() { return grid->CellRect(grid->Col(), grid->Row()); }
  bool ShownOverCurrentCell(TControl* Control) {
    // BoundsRect is relative to the parent and CellRect to the grid, so the two rectangles can be
    // compared only when the parent is the grid. The parent test is thus part of the check, not an
    // extra.
    return Control->Visible() && Control->Parent() == grid && Control->BoundsRect() == CurrentCell();
  }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TDataModule> module;
  TMemDataSet* data = nullptr;  // owned by the module
  std::unique_ptr<TDataSource> source;
  TCellControlsGrid* grid = nullptr;
  // Owned by the form, like the grid and the other edit. A test that deletes it itself also sets
  // this pointer to null.
  TwwDBEdit* edit1 = nullptr;
  TEdit* other = nullptr;
};

TEST_F(DBGridCustomControls, TheNamedEditIsLaidOverTheCellBoundAndTakesTheKeysTypedThere) {
  // A size set on the grid alone; finding 11 on the edit later shows that the control took over
  // the grid's font.
  grid->Font()->SetSize(11);
  CellKeyLog keys;
  edit1->OnKeyDown = TKeyEvent(&keys, &CellKeyLog::Down);
  Open({"CODE;CustomEdit;Edit1"});
  EXPECT_EQ(edit1->Parent(), grid) << "moved in when the grid was loaded";
  EXPECT_FALSE(edit1->Visible());
  EXPECT_EQ(GetDataSourceProp(edit1), source.get());
  EXPECT_EQ(GetDataFieldProp(edit1), "CODE");
  EXPECT_FALSE(edit1->Ctl3D());
  EXPECT_EQ(edit1->BorderStyle(), bsNone);
  EXPECT_EQ(edit1->Font()->Size(), 11);

  // Two on from record 1 is record 3, hence the text "C3" below.
  data->MoveBy(2);
  Enter(kCodeColumn);
  ASSERT_TRUE(ShownOverCurrentCell(edit1));
  EXPECT_EQ(edit1->Text(), "C3");
  EXPECT_EQ(grid->CurrentCustomControl(), edit1);
  EXPECT_FALSE(grid->CanEditShow());

  // Alt+Down reaches the control as Down with Alt held; the grid stays on its record.
  TestKit::PressKey(VK_DOWN, {ssAlt});
  TestKit::ProcessMessages();
  ASSERT_FALSE(keys.downs.empty());
  EXPECT_EQ(keys.downs.back().first, VK_DOWN);
  EXPECT_TRUE(keys.downs.back().second.Contains(ssAlt));
  EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 3);
  EXPECT_TRUE(edit1->Focused());

  // A letter typed on the cell lands in the control, which takes the focus.
  TestKit::Focus(grid);
  // With the whole text selected, the typed letter replaces "C3"; otherwise it would be added to
  // it. The log is emptied as well, so its first entry belongs to this letter and not to the
  // Alt+Down before.
  edit1->SelectAll();
  keys.downs.clear();
  TestKit::TypeText("q");
  TestKit::ProcessMessages();
  EXPECT_TRUE(edit1->Focused());
  EXPECT_EQ(edit1->Text(), "q");
  ASSERT_FALSE(keys.downs.empty()) << "the key itself is sent on too";
  // Key-down events carry the virtual key code, which for a letter is its capital, even though the
  // character typed is a small q.
  EXPECT_EQ(keys.downs.front().first, 'Q');

  // Posting the row writes what was typed.
  data->Post();
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "q");

  // Leaving the column hides the control; the grid keeps the focus.
  TestKit::Focus(grid);
  TestKit::PressKey(VK_RIGHT);
  TestKit::ProcessMessages();
  EXPECT_EQ(grid->GetSelectedIndex(), kAmountColumn);
  EXPECT_FALSE(edit1->Visible());
  EXPECT_TRUE(grid->Focused());
}

TEST_F(DBGridCustomControls, ABoundControlIsReboundAndWritesItsValueWhenTheGridPostsTheRow) {
  TDataSource elsewhere;
  // The edit starts out bound to another source and another field, so the two checks after Open
  // can pass only if the grid replaced both.
  edit1->SetDataSource(&elsewhere);
  edit1->SetDataField("NOTE");
  Open({"CODE;CustomEdit;Edit1"});
  EXPECT_EQ(edit1->DataSource(), source.get());
  EXPECT_EQ(edit1->DataField(), "CODE");
  Enter(kCodeColumn);
  ASSERT_TRUE(ShownOverCurrentCell(edit1));
  TestKit::Focus(grid);
  TestKit::TypeText("z");
  TestKit::ProcessMessages();
  ASSERT_TRUE(edit1->Focused());
  // The grid's own write (as a post asks of every link) hands the control its exit.
  grid->DataLink()->UpdateRecord();
  // Compared with the edit's own text because nothing was selected before typing, so where the z
  // lands is left open. The next check makes sure the text did change from "C1"; without it an
  // ignored key would pass too.
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), edit1->Text());
  EXPECT_NE(edit1->Text(), "C1");
}

TEST_F(DBGridCustomControls, InARightToLeftLayoutTheEditCoversTheCellWhereTheGridPaintsIt) {
  grid->SetBiDiMode(bdRightToLeft);
  Open({"CODE;CustomEdit;Edit1"});
  Enter(kCodeColumn);
  EXPECT_TRUE(ShownOverCurrentCell(edit1));
}

TEST_F(DBGridCustomControls, AnEditFreedWhileOverTheCellLeavesTheColumnToTheEditor) {
  Open({"CODE;CustomEdit;Edit1"});
  Enter(kCodeColumn);
  ASSERT_EQ(grid->CurrentCustomControl(), edit1);
  // Destroying the edit also takes it off the form's component list. The ControlType line still
  // says Edit1, but from now on that name finds nothing.
  delete edit1;
  edit1 = nullptr;
  EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
  // The repaint and the trip to another column and back make the grid paint and look the control
  // up again, which would go wrong if it still held the old pointer.
  grid->Invalidate();
  Enter(kAmountColumn);
  Enter(kCodeColumn);
  EXPECT_FALSE(grid->IsControlCell(grid->Col(), grid->Row()));
  TestKit::PressKey(VK_F2);
  EXPECT_TRUE(grid->EditorMode());
}

// In the table, expected holds one of the words form, frame or module, which the loop turns into
// the edit made in that place. Any other text, the empty one included, means that no control may
// be found.
struct NameCase {
  const char* what;
  const char* name;
  const char* expected;  // the control's name, or "" for none
};

TEST_F(DBGridCustomControls, NamesFindEditsOnTheFormInFramesAndAmongTheDatasetOwnersComponents) {
  auto* frame = new TFrame(form.get());
  frame->SetName("Frame1");
  frame->SetParent(form.get());
  frame->SetBounds(300, 260, 200, 100);
  // Shares the name Edit1 with the edit on the form, so the pointer returned tells which of the
  // two places was searched.
  auto* inFrame = NewEdit<TwwDBEdit>(frame, "Edit1");
  auto* moduleEdit = NewEdit<TwwDBEdit>(module.get(), "EditX");
  auto* label = new TLabel(form.get());
  label->SetName("Label1");
  label->SetParent(form.get());
  Open({});
  // Two rows belong together. "Other.EditX" reaches the module's edit because Other is no frame
  // and the part before the dot is not held against the owner's name. "Frame1.EditX" finds
  // nothing, although the module has an EditX, because a frame's name keeps the search inside that
  // frame.
  const NameCase cases[] = {
      {"a plain name on the form", "Edit1", "form"},
      {"inside a frame of the form", "Frame1.Edit1", "frame"},
      {"among the dataset owner's components", "DM.EditX", "module"},
      {"the part before the dot is not the owner's name", "Other.EditX", "module"},
      {"nothing after the dot", "Frame1.", ""},
      {"nothing after the dot of an owner", "DM.", ""},
      {"not an edit", "Label1", ""},
      {"no such component", "Missing", ""},
      {"no such component in the frame", "Frame1.EditX", ""},
  };
  for (const NameCase& c : cases) {
    TCustomEdit* found = grid->FindEditControl(c.name);
    const String expected = c.expected;
    TCustomEdit* want = expected == "form" ? static_cast<TCustomEdit*>(edit1)
                        : expected == "frame" ? inFrame
                        : expected == "module" ? moduleEdit
                                               : nullptr;
    EXPECT_EQ(found, want) << c.what;
  }
}

TEST_F(DBGridCustomControls, ALabelsNameLeavesTheColumnToTheInPlaceEditor) {
  auto* label = new TLabel(form.get());
  label->SetName("Label1");
  label->SetParent(form.get());
  Open({"CODE;CustomEdit;Label1"});
  Enter(kCodeColumn);
  EXPECT_FALSE(grid->IsControlCell(grid->Col(), grid->Row()));
  EXPECT_TRUE(grid->CanEditShow());
  TestKit::PressKey(VK_F2);
  EXPECT_TRUE(grid->EditorMode());
  // The label must also stay where it was: being named in a line is not enough to be moved into
  // the grid.
  EXPECT_EQ(label->Parent(), form.get());
}

TEST_F(DBGridCustomControls, AGridOnAFrameSearchesTheFrameOnlyWithSearchOwnerForm) {
  auto* frame = new TFrame(form.get());
  frame->SetName("Frame1");
  frame->SetParent(form.get());
  frame->SetBounds(0, 0, 650, 300);
  // Owned by the frame, which is what separates this grid from the fixture's. Both the frame and
  // the form hold an edit called EditF, so each lookup shows where the search went: the default
  // options give the frame's edit, an empty set gives the form's.
  auto* frameGrid = new TCellControlsGrid(frame);
  frameGrid->SetParent(frame);
  frameGrid->SetBounds(0, 0, 600, 200);
  auto* frameEdit = NewEdit<TwwDBEdit>(frame, "EditF");
  auto* formEdit = NewEdit<TwwDBEdit>(form.get(), "EditF");
  Open({});
  frameGrid->SetDataSource(source.get());
  EXPECT_EQ(frameGrid->FindEditControl("EditF"), frameEdit);
  frameGrid->SetEditControlOptions({});
  EXPECT_EQ(frameGrid->FindEditControl("EditF"), formEdit);
}

TEST_F(DBGridCustomControls, AControlOnARecordViewFormIsNeverBorrowed) {
  for (bool descendant : {false, true}) {
    // The first pass uses the record view class itself, the second its descendant. The view is
    // destroyed at the end of each pass, while the source it is linked to still exists.
    std::unique_ptr<TForm> view(descendant ? new TPayRecordView(nullptr) : new TwwRecordViewForm(nullptr));
    auto* viewGrid = new TCellControlsGrid(view.get());
    viewGrid->SetParent(view.get());
    viewGrid->SetBounds(0, 0, 500, 200);
    auto* viewEdit = NewEdit<TwwDBEdit>(view.get(), "Edit1");
    viewGrid->ControlType()->Add("CODE;CustomEdit;Edit1");
    view->Show();
    // Only the first pass fills the dataset. A second Open would append the same eight records
    // again.
    if (!data->Active()) Open({});
    viewGrid->SetDataSource(source.get());
    viewGrid->Loaded();
    TestKit::Focus(viewGrid);
    viewGrid->SetSelectedIndex(kCodeColumn);
    TestKit::ProcessMessages();
    TCustomEdit* control = nullptr;
    EXPECT_FALSE(viewGrid->GetCustomControl(viewGrid->Col(), viewGrid->Row(), control)) << descendant;
    EXPECT_FALSE(viewGrid->IsControlCell(viewGrid->Col(), viewGrid->Row())) << descendant;
    // A borrowed edit would have the grid as its parent and be hidden until its cell is entered.
    // Still being on the view, and visible, shows that it was left alone.
    EXPECT_EQ(viewEdit->Parent(), view.get()) << descendant;
    EXPECT_TRUE(viewEdit->Visible()) << descendant;
  }
}

TEST_F(DBGridCustomControls, WithCustomControlsDisabledTheLineLeavesTheColumnToTheEditor) {
  // The search option is kept, so the second flag is the only reason the control is not used.
  grid->SetEditControlOptions({ecoSearchOwnerForm, ecoDisableCustomControls});
  Open({"CODE;CustomEdit;Edit1"});
  Enter(kCodeColumn);
  EXPECT_EQ(edit1->Parent(), form.get()) << "nothing is moved in";
  EXPECT_FALSE(grid->IsControlCell(grid->Col(), grid->Row()));
  String type, parameter;
  grid->GetControlInfo("CODE", type, parameter);
  // The line is still stored in ControlType, but the grid reports no type for the column while
  // custom controls are disabled.
  EXPECT_EQ(type, "");
  TestKit::PressKey(VK_F2);
  EXPECT_TRUE(grid->EditorMode());
}

TEST_F(DBGridCustomControls, ALineWhoseFieldNameDiffersInCaseStillEditsThroughItsControl) {
  // The field is called AMOUNT; the line names it in small letters.
  Open({"amount;CustomEdit;Edit1"});
  Enter(kAmountColumn);
  TCustomEdit* control = nullptr;
  EXPECT_TRUE(grid->IsControlCell(grid->Col(), grid->Row()));
  ASSERT_TRUE(grid->GetCustomControl(grid->Col(), grid->Row(), control));
  EXPECT_EQ(control, edit1);
  EXPECT_TRUE(ShownOverCurrentCell(edit1));
}

TEST_F(DBGridCustomControls, TheControlFollowsTheCellAsTheGridScrollsAndGoesWithItsColumn) {
  // Columns now come from the Selected lines, whose tab-separated parts are field, width and
  // title. The wide columns and the narrow bounds below leave no room for all five, so there is
  // something to scroll sideways.
  grid->SetUseTFields(false);
  for (const char* line : {"ID\t20\tId", "CODE\t20\tCode", "AMOUNT\t20\tAmount", "HIRED\t20\tHired", "NOTE\t20\tNote"})
    grid->Selected()->Add(line);
  grid->SetBounds(0, 0, 260, 250);
  Open({"CODE;CustomEdit;Edit1"});
  Enter(kCodeColumn);
  ASSERT_TRUE(ShownOverCurrentCell(edit1));

  // Makes the column two to the right of CODE the first one scrolled into view, so the current
  // cell lies off the left edge. Setting LeftCol to FixedCols later undoes this.
  grid->SetLeftCol(grid->Col() + 2);
  TestKit::ProcessMessages();
  EXPECT_FALSE(edit1->Visible()) << "the cell scrolled out of view";

  grid->SetLeftCol(grid->FixedCols());
  Enter(kCodeColumn);
  EXPECT_TRUE(ShownOverCurrentCell(edit1)) << "back at the cell";

  // Without the column's line the control goes at the next paint.
  grid->Selected()->Delete(1);
  grid->Invalidate();
  TestKit::ProcessMessages();
  EXPECT_FALSE(edit1->Visible());
}

TEST_F(DBGridCustomControls, TheControlFollowsItsColumnWhenTheColumnMoves) {
  Open({"CODE;CustomEdit;Edit1"});
  Enter(kCodeColumn);
  ASSERT_TRUE(ShownOverCurrentCell(edit1));
  const TRect before = edit1->BoundsRect();
  // CODE changes places with AMOUNT. The selection has to go with the column, and the last check
  // makes sure the cell did move, since a control left in place over an unmoved cell would pass
  // the one before it.
  grid->MoveColumn(grid->Col(), grid->Col() + 1);
  TestKit::ProcessMessages();
  ASSERT_EQ(grid->SelectedField()->FieldName(), "CODE");
  EXPECT_TRUE(ShownOverCurrentCell(edit1));
  EXPECT_NE(edit1->BoundsRect(), before);
}

TEST_F(DBGridCustomControls, ScrollingTheRecordsMovesTheControlWithTheCurrentRow) {
  // Forty records do not fit in a grid 250 high, so Page Down has to scroll the records and not
  // just move within the visible rows.
  Open({"CODE;CustomEdit;Edit1"}, 40);
  Enter(kCodeColumn);
  ASSERT_TRUE(ShownOverCurrentCell(edit1));
  TestKit::PressKey(VK_NEXT);
  TestKit::ProcessMessages();
  EXPECT_TRUE(ShownOverCurrentCell(edit1));
  EXPECT_EQ(edit1->Text(), data->FieldByName("CODE")->AsString());
}

// With dgAlwaysShowEditor, an editor hidden while the grid keeps the focus comes back at the
// next paint, but not over a control cell nor while a move to another row is under way.
TEST_F(DBGridCustomControls, APaintBringsBackAnAlwaysShownEditorOnlyWhereItBelongs) {
  struct Case {
    const char* name;
    Integer column;
    bool rowChangePending;
    bool editorBack;
  } cases[] = {
      {"a plain cell", kNoteColumn, false, true},
      {"a row change under way", kNoteColumn, true, false},
      {"a control cell", kCodeColumn, false, false},
  };
  grid->SetOptions(grid->Options() + dgAlwaysShowEditor);
  Open({"CODE;CustomEdit;Edit1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.column);
    TestKit::Focus(grid);
    // Hides the editor while the grid holds the focus, which the next line asserts. Without the
    // focus a missing editor would prove nothing about the paint.
    grid->HideEditor();
    ASSERT_TRUE(grid->Focused());
    // Set after Enter and cleared at the end of the pass, so that the flag is in force for the
    // repaint but not for the column changes.
    grid->SetRowChangePending(c.rowChangePending);
    grid->Repaint();
    TestKit::ProcessMessages();
    // The in-place editor may not exist yet, so the pointer is tested before its visibility.
    const bool editorShown = grid->InplaceEditor() && grid->InplaceEditor()->Visible();
    EXPECT_EQ(editorShown, c.editorBack);
    if (c.editorBack) {
      EXPECT_TRUE(grid->InplaceEditor()->Focused());
    }
    grid->SetRowChangePending(false);
  }
}

TEST_F(DBGridCustomControls, ACalculatedColumnIsATabStopOnlyWithAnEditControlFound) {
  // The five stored fields are created before TOTAL, which makes TOTAL data column 5.
  for (Integer i = 0; i < data->FieldDefs()->Count(); ++i) data->FieldDefs()->Items(i)->CreateField(data);
  auto* total = new TStringField(data);
  total->SetFieldName("TOTAL");
  total->SetSize(8);
  total->SetFieldKind(fkCalculated);
  total->SetDataSet(data);
  Open({"TOTAL;CustomEdit;Edit1"});
  // TabStops counts grid columns, including the indicator column when there is one, while
  // GetColumnField counts data columns from 0. The offset turns one into the other.
  const Integer totalColumn = grid->IndicatorOffset() + 5;
  ASSERT_EQ(grid->GetColumnField(5), total);
  EXPECT_TRUE(grid->TabStops(totalColumn));
  // The line stays a CustomEdit line but names no existing control, so what changes is whether an
  // edit is found, not the kind of line. LayoutChanged then has the tab stops worked out again.
  grid->ControlType()->SetStrings(0, "TOTAL;CustomEdit;Missing");
  grid->LayoutChanged();
  EXPECT_FALSE(grid->TabStops(totalColumn));
}

struct ControlCellCase {
  const char* line;  // the ControlType line, or "" for none
  Integer column;
  TwwEditControlOptions options;
  bool pickerSlot;
  bool expected;
};

TEST_F(DBGridCustomControls, WhichCellsAreControlCells) {
  const TwwEditControlOptions standard{ecoSearchOwnerForm};
  const TwwEditControlOptions noPicker{ecoSearchOwnerForm, ecoDisableDateTimePicker};
  // Bitmap, ImageIndex and CheckBox cells count without any named control, whereas the edit kinds
  // count only if their name is found, as the row with Missing shows. The rows with the picker
  // slot filled come last, so that the earlier HIRED row runs before a picker can exist.
  const ControlCellCase cases[] = {
      // Without the picker's class, before any picker was made.
      {"", kHiredColumn, standard, false, false},
      {"NOTE;Bitmap", kNoteColumn, standard, false, true},
      {"AMOUNT;ImageIndex", kAmountColumn, standard, false, true},
      {"CODE;CheckBox;Y;N", kCodeColumn, standard, false, true},
      {"CODE;CustomEdit;Edit1", kCodeColumn, standard, false, true},
      {"CODE;LookupCombo;Missing", kCodeColumn, standard, false, false},
      {"CODE;Combo;Edit1", kCodeColumn, standard, false, true},
      {"", kHiredColumn, standard, true, true},
      {"", kHiredColumn, noPicker, true, false},
      {"", kAmountColumn, standard, true, false},
  };
  Open({});
  // A date-time cell without the picker's class is edited in place.
  grid->SetSelectedIndex(kHiredColumn);
  TestKit::PressKey(VK_F2);
  EXPECT_TRUE(grid->EditorMode());
  // Closes the editor so that the cases below start from a grid that is not being edited.
  grid->SetEditorMode(false);
  for (const ControlCellCase& c : cases) {
    // Lines, options and slot are all set anew for each case, so nothing carries over from the row
    // before. An empty line text adds no line at all.
    grid->ControlType()->Clear();
    if (*c.line) grid->ControlType()->Add(c.line);
    grid->SetEditControlOptions(c.options);
    CompositeClassSlots().GridDateTimePicker = c.pickerSlot ? TStandInPicker::StaticClass() : nullptr;
    grid->SetSelectedIndex(c.column);
    const bool control = grid->IsControlCell(grid->Col(), grid->Row());
    EXPECT_EQ(control, c.expected) << c.line << " column " << c.column;
    if (control) {
      EXPECT_FALSE(grid->CanEditShow()) << c.line;
    }
  }
}

TEST_F(DBGridCustomControls, AMappingControlsDisplayTextsShowLeftJustifiedInOtherRows) {
  auto* mapping = NewEdit<TMappingEdit>(form.get(), "MapEdit");
  Open({"AMOUNT;CustomEdit;MapEdit"});
  // The current column must be another one, so that the texts read below come from the mapping and
  // not from a cell the control is covering.
  ASSERT_NE(grid->GetSelectedIndex(), kAmountColumn);
  struct Row {
    int record;
    const char* text;
    bool mapped;
  };
  for (const Row& r : {Row{1, "one", true}, Row{2, "two", true}, Row{3, "0", false}}) {
    // Active records count from 0, so record 1 is index 0. This changes which record the link
    // reads from and leaves the dataset where it is; index 0 is set again after the loop to match
    // the dataset's own record.
    grid->DataLink()->SetActiveRecord(r.record - 1);
    bool left = false;
    EXPECT_EQ(grid->PaintedText(kAmountColumn, left), r.text) << r.record;
    EXPECT_EQ(left, r.mapped) << r.record;
  }
  grid->DataLink()->SetActiveRecord(0);
  EXPECT_EQ(mapping->Parent(), grid);
}

TEST_F(DBGridCustomControls, F2AndADoubleClickOnARichEditCellGoToTheRichEdit) {
  auto* rich = new TRichEdit(form.get());
  rich->SetName("RichEdit1");
  rich->SetParent(form.get());
  CellKeyLog keys;
  rich->OnKeyDown = TKeyEvent(&keys, &CellKeyLog::Down);
  Open({"NOTE;RichEdit;RichEdit1"});
  Enter(kNoteColumn);
  TCustomEdit* found = nullptr;
  ASSERT_TRUE(grid->FindRichEditControl(grid->Col(), grid->Row(), found));
  EXPECT_EQ(found, rich);
  TestKit::Focus(grid);
  TestKit::PressKey(VK_F2);
  // Exactly one entry: the key must reach the rich edit and must not arrive twice.
  ASSERT_EQ(keys.downs.size(), 1u);
  EXPECT_EQ(keys.downs[0].first, VK_F2);
  // Ends any editing the key began, so the double click starts from the plain cell.
  grid->SetEditorMode(false);

  const TRect cell = CurrentCell();
  TestKit::DblClick(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  TestKit::ProcessMessages();
  ASSERT_EQ(keys.downs.size(), 2u);
  // The double click reaches the rich edit as an F2 key, which is why the key log can show it.
  EXPECT_EQ(keys.downs[1].first, VK_F2);
}

class DBGridPicker : public DBGridCustomControls {
 protected:
  void SetUp() override {
    // The base goes first because the event is set on the grid it creates. The slot is filled
    // before a test calls Open, so the class is there when the HIRED column is first entered.
    DBGridCustomControls::SetUp();
    RegisterClass(TStandInPicker::StaticClass());
    CompositeClassSlots().GridDateTimePicker = TStandInPicker::StaticClass();
    grid->OnCreateDateTimePicker = TwwCreateDateTimePickerEvent(&events, &PickerEvents::Made);
  }
  void TearDown() override {
    // Destroys the form, and with it the grid and the picker it owns, before the picker's class is
    // unregistered.
    DBGridCustomControls::TearDown();
    UnRegisterClass(TStandInPicker::StaticClass());
  }
  bool PickerReadOnly() {
    auto* picker = dynamic_cast<TwwDBEdit*>(grid->DateTimePicker());
    // Also false when there is no picker, so a false result means "not read-only" only where a
    // test has shown that a picker exists.
    return picker && picker->DataReadOnly();
  }
  PickerEvents events;
};

TEST_F(DBGridPicker, ADateTimeColumnGetsTheGridsPickerWhichWritesTheDateChosen) {
  Open({});
  EXPECT_EQ(grid->DateTimePicker(), nullptr) << "made on first need";
  data->MoveBy(1);
  Enter(kHiredColumn);
  TCustomEdit* picker = grid->DateTimePicker();
  ASSERT_NE(dynamic_cast<TStandInPicker*>(picker), nullptr);
  ASSERT_EQ(events.made.size(), 1u);
  EXPECT_EQ(events.made[0].first, grid);
  EXPECT_EQ(events.made[0].second, picker);
  // Ownership by the grid means the picker is freed along with it.
  EXPECT_EQ(picker->Owner(), grid);
  EXPECT_EQ(GetDataFieldProp(picker), "HIRED");
  EXPECT_TRUE(ShownOverCurrentCell(picker));
  EXPECT_FALSE(PickerReadOnly());

  // Chosen in the picker and written when the row is posted.
  TestKit::Focus(picker);
  picker->SelectAll();
  // DateToStr writes the date in the current format, so the test does not depend on a fixed order
  // of day and month. The focus goes back to the grid before the post, as it would when a user
  // leaves the picker.
  TestKit::TypeText(DateToStr(EncodeDate(2021, 3, 4)));
  TestKit::Focus(grid);
  data->Post();
  EXPECT_EQ(data->FieldByName("HIRED")->AsDateTime(), EncodeDate(2021, 3, 4));

  // Reused on the next entry; the event does not fire again.
  Enter(kCodeColumn);
  Enter(kHiredColumn);
  EXPECT_EQ(grid->DateTimePicker(), picker);
  EXPECT_EQ(events.made.size(), 1u);

  // The link closing clears its field.
  data->Close();
  EXPECT_EQ(GetDataFieldProp(picker), "");
}

TEST_F(DBGridPicker, ThePickerIsReadOnlyForAReadOnlyFieldOrColumn) {
  grid->SetUseTFields(false);
  // The fourth part of HIRED's line, the T, flags the column read-only; the other lines leave it
  // out.
  for (const char* line : {"ID\t5\tId", "CODE\t8\tCode", "AMOUNT\t8\tAmount", "HIRED\t12\tHired\tT", "NOTE\t10\tNote"})
    grid->Selected()->Add(line);
  Open({});
  Enter(kHiredColumn);
  EXPECT_TRUE(PickerReadOnly()) << "the column is flagged read-only";
  grid->Selected()->SetStrings(3, "HIRED\t12\tHired");
  // The column is left and entered again so that the picker is set up afresh for the changed line.
  // The same is done below for the field's flag, with the column no longer flagged, so that each
  // cause is tested alone.
  Enter(kCodeColumn);
  Enter(kHiredColumn);
  EXPECT_FALSE(PickerReadOnly());
  data->FieldByName("HIRED")->SetReadOnly(true);
  Enter(kCodeColumn);
  Enter(kHiredColumn);
  EXPECT_TRUE(PickerReadOnly()) << "the field is read-only";
}

TEST_F(DBGridPicker, WithThePickerDisabledADateTimeColumnUsesTheInPlaceEditor) {
  // The slot still holds the picker class here, so the option alone keeps the picker from being
  // made.
  grid->SetEditControlOptions({ecoSearchOwnerForm, ecoDisableDateTimePicker});
  Open({});
  Enter(kHiredColumn);
  EXPECT_EQ(grid->DateTimePicker(), nullptr);
  EXPECT_TRUE(events.made.empty());
  TestKit::PressKey(VK_F2);
  EXPECT_TRUE(grid->EditorMode());
}

}  // namespace
