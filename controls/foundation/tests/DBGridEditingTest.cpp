// The data grid worked from the keyboard on a real form offscreen: the key map as a table of
// (settings, start, keys, where the grid and the dataset end up), Esc and Ctrl+Del with their
// questions answered by the modal responder, typing under a picture, the write of the edited
// text (dates, refused pictures, the field-changed event) and the focus leaving the grid.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DBGridEditor.h"
#include "controls/foundation/DataSetProps.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Publishes the picture lines and the invalid-value event by the names the library reads.
class TPictureData : public TMemDataSet {
  KOVAR_CLASS(TPictureData, TMemDataSet)
 public:
  explicit TPictureData(TComponent* AOwner = nullptr) : TMemDataSet(AOwner) {}
  // The list belongs to this object, and the setter fills it through Assign instead of replacing
  // it, so a pointer obtained here stays valid for the object's whole life.
  TStrings* PictureMasks() const { return pictureMasks_.get(); }
  void SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }
  TwwInvalidValueEvent OnInvalidValue;
  static void Publish(TPublisher<TPictureData>& p) {
    p.Property("PictureMasks", &TPictureData::PictureMasks, &TPictureData::SetPictureMasks);
    p.Property("OnInvalidValue", &TPictureData::OnInvalidValue);
  }

 private:
  std::unique_ptr<TStringList> pictureMasks_ = std::make_unique<TStringList>();
};

// Collects what the grid's and the dataset's events report, so a test can compare both the number
// of calls and their order. The handlers only record and change nothing. The field pointers in
// invalid are not owned and mean something only while their dataset keeps those fields.
struct Log : TObject {
  std::vector<bool> checks;
  std::vector<String> fieldsChanged;
  std::vector<TField*> invalid;
  void Check(TObject*, bool Passes) { checks.push_back(Passes); }
  void FieldChanged(TObject*, TField* Field) { fieldsChanged.push_back(Field->FieldName()); }
  void Invalid(TDataSet*, TField* Field) { invalid.push_back(Field); }
};

using Keys = std::vector<std::pair<Word, TShiftState>>;

class DBGridEditing : public ::testing::Test {
 protected:
  // Builds everything except the link between grid and source, which Open makes later. A test can
  // therefore still add picture masks or column settings before the grid sees any data.
  void SetUp() override {
    EnsureGuiApplication();
    form.reset(new TForm(nullptr));
    form->SetBounds(0, 0, 600, 400);
    data = std::make_unique<TPictureData>();
    data->FieldDefs()->Add("NAME", ftString, 10);
    data->FieldDefs()->Add("QTY", ftInteger, 0);
    data->FieldDefs()->Add("CODE", ftString, 4);
    data->FieldDefs()->Add("NOTE", ftMemo, 0);
    data->FieldDefs()->Add("HIDDEN", ftString, 5);
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    // The form owns the grid and the edit, so the raw pointers must not be deleted by hand and are
    // dangling once form is reset.
    grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 350, 100, 21);
    form->Show();
  }
  void TearDown() override {
    // The order matters: the form goes first and takes the grid with it while the data source it
    // is linked to still exists, then the source goes while its dataset still exists.
    form.reset();
    source.reset();
    data.reset();
  }
  // Opens the dataset with Rows records ("R1", 1, ...), the last field out of the grid.
  void Open(int Rows) {
    // The field objects are looked up by name only after the dataset is open. HIDDEN is switched
    // off before the grid is linked, so the grid starts with the four remaining columns. CODE and
    // NOTE get no value in these records, and with Rows at 0 the dataset simply stays empty.
    data->Open();
    data->FieldByName("HIDDEN")->SetVisible(false);
    for (int i = 1; i <= Rows; ++i) {
      data->Append();
      data->FieldByName("NAME")->SetAsString("R" + IntToStr(i));
      data->FieldByName("QTY")->SetAsInteger(i);
      data->Post();
    }
    // Appending leaves the cursor on the last record, so it is moved back before the grid
    // attaches.
    data->First();
    grid->SetDataSource(source.get());
  }
  // Room for exactly Rows data rows under the title.
  void RoomFor(int Rows) {
    // Adds the title row, one grid line under it, Rows rows with a line each, and the part of the
    // control outside its client area. With a title of 20, rows of 17, lines of 1 and a border of
    // 4 in all, five rows need 20 + 5 * 18 + 1 + 4 = 115.
    const Integer height = grid->RowHeights(0) + Rows * (grid->DefaultRowHeight() + grid->GridLineWidth()) +
                           grid->GridLineWidth() + (grid->Height() - grid->ClientRect().Height());
    grid->SetBounds(0, 0, 500, height);
  }
  // RecNo counts from 1 and Column from 0, so record 3 is First followed by a move of 2. The
  // dataset is reached through the source, which lets the tests that swap in a dataset of their
  // own use this too. The focus comes last, so the keys that follow start at the chosen cell.
  void Start(int RecNo, Integer Column) {
    source->DataSet()->First();
    source->DataSet()->MoveBy(RecNo - 1);
    grid->SetSelectedIndex(Column);
    TestKit::Focus(grid);
  }
  void Press(const Keys& keys) {
    for (const auto& [key, shift] : keys) TestKit::PressKey(key, shift);
  }
  // Null while the grid has no in-place editor or has one of another class. Tests that use the
  // result directly first assert EditorShown or have just typed into the cell.
  TwwInplaceEdit* Editor() { return dynamic_cast<TwwInplaceEdit*>(grid->InplaceEditor()); }
  // Edit mode alone is not enough, since the editor may be hidden over a cell that has its own way
  // of showing its value. The order of the tests also keeps Visible from being called on a null
  // editor.
  bool EditorShown() { return grid->EditorMode() && Editor() && Editor()->Visible(); }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TPictureData> data;
  std::unique_ptr<TDataSource> source;
  TwwDBGrid* grid = nullptr;
  TEdit* other = nullptr;
};

// One row of the key table: settings, startRecord, startColumn and keys are the input, the rest is
// the expected result. The editor flag defaults to false, so a row names it mainly when an editor
// must be showing at the end.
struct KeyCase {
  const char* name;
  std::function<void(TwwDBGrid*)> settings;
  int startRecord;
  Integer startColumn;
  Keys keys;
  Integer column;
  int record;  // 0: not looked at (a record being inserted has no number)
  TDataSetState state;
  bool editor = false;
};

// GoogleTest finds this through the namespace of KeyCase and prints the case name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const TShiftState kCtrl{ssCtrl}, kShift{ssShift}, kNone{};
// Replaces the whole set of key options, so Set({dgAllowDelete}) also takes dgAllowInsert away.
// The set is captured by value because the lambda is kept in a static table and runs long after
// this call has returned.
auto Set(TwwDBGridKeyOptions keys) {
  return [keys](TwwDBGrid* g) { g->SetKeyOptions(keys); };
}
// Unlike Set, this keeps the options the grid already has and adds one to them.
auto Add(TwwDBGridOption option) {
  return [option](TwwDBGrid* g) { g->SetOptions(g->Options() + option); };
}
void Defaults(TwwDBGrid*) {}
void NoMemoDialog(TwwDBGrid* g) { g->SetMemoAttributes(g->MemoAttributes() + mDisableDialog); }
// CODE is column 2, the cell the case using this reaches with one Tab from column 1.
void AlwaysShownWithCodeAsCheckBox(TwwDBGrid* g) {
  g->SetControlInfoInDataset(false);
  g->ControlType()->Add("CODE;CheckBox;Y;N");
  g->SetOptions(g->Options() + dgAlwaysShowEditor);
}

// The fixture already derives from testing::Test, so only the parameter interface is mixed in.
// TestWithParam would bring in a second Test base.
class DBGridKeys : public DBGridEditing, public ::testing::WithParamInterface<KeyCase> {};

// 20 records, 5 rows in view, columns NAME, QTY, CODE, NOTE (a memo); HIDDEN is not shown.
TEST_P(DBGridKeys, MoveTheCellAndTheDataset) {
  const KeyCase& c = GetParam();
  Open(20);
  // The page keys move by the number of rows in view, so the height has to be fixed before any key
  // is pressed: with five rows PgDn takes record 1 to record 6.
  RoomFor(5);
  // The settings run on a linked, sized grid, but before the start cell is chosen and focused.
  c.settings(grid);
  Start(c.startRecord, c.startColumn);
  Press(c.keys);
  EXPECT_EQ(grid->GetSelectedIndex(), c.column);
  if (c.record) {
    EXPECT_EQ(data->RecNo(), c.record);
  }
  EXPECT_EQ(data->State(), c.state);
  EXPECT_EQ(EditorShown(), c.editor);
}

// The start cell is given as record, then column, while the expected cell is column, then record.
// Shift+Tab from record 3, column 0 is thus expected at column 3 of record 2. Down on record 20
// starts a new record, and Up straight after drops it and returns to 20. The table copies kCtrl,
// kShift and kNone while it is initialized, so it has to stay below them.
const KeyCase kKeyCases[] = {
    {"EnterToTabOnTheLastCellAppends", Set({dgEnterToTab, dgAllowInsert}), 20, 3, {{VK_RETURN, kNone}}, 0, 0,
     dsInsert},
    {"EnterWithoutEnterToTabOpensTheEditor", Defaults, 3, 0, {{VK_RETURN, kNone}}, 0, 3, dsBrowse, true},
    {"TabOnTheLastColumnGoesToTheNextRow", Defaults, 2, 3, {{VK_TAB, kNone}}, 0, 3, dsBrowse},
    {"ShiftTabOnTheFirstColumnGoesBack", Defaults, 3, 0, {{VK_TAB, kShift}}, 3, 2, dsBrowse},
    {"CtrlRightStopsAtTheLastMappedColumn", Defaults, 1, 0, {{VK_RIGHT, kCtrl}}, 3, 1, dsBrowse},
    {"CtrlLeftGoesToTheFirstColumn", Defaults, 1, 3, {{VK_LEFT, kCtrl}}, 0, 1, dsBrowse},
    {"CtrlHomeAndCtrlEnd", Defaults, 7, 0, {{VK_HOME, kCtrl}}, 0, 1, dsBrowse},
    {"CtrlEnd", Defaults, 7, 0, {{VK_END, kCtrl}}, 0, 20, dsBrowse},
    // From the first record down to the eighth the window shows 4 to 8.
    {"CtrlPgUpGoesToTheFirstRecordInView", Defaults, 8, 1, {{VK_PRIOR, kCtrl}}, 1, 4, dsBrowse},
    {"CtrlPgDnGoesToTheLastRecordInView", Defaults, 8, 1, {{VK_PRIOR, kCtrl}, {VK_NEXT, kCtrl}}, 1, 8, dsBrowse},
    {"PgDnMovesByTheRowsInView", Defaults, 1, 1, {{VK_NEXT, kNone}}, 1, 6, dsBrowse},
    {"DownAtTheEndAppends", Defaults, 20, 1, {{VK_DOWN, kNone}}, 1, 0, dsInsert},
    {"DownAtTheEndWithoutInsertStays", Set({dgAllowDelete}), 20, 1, {{VK_DOWN, kNone}}, 1, 20, dsBrowse},
    {"UpOnAnUntouchedAppendCancelsIt", Defaults, 20, 1, {{VK_DOWN, kNone}, {VK_UP, kNone}}, 1, 20, dsBrowse},
    {"InsertInserts", Defaults, 4, 0, {{VK_INSERT, kNone}}, 0, 0, dsInsert},
    {"InsertWithoutAllowInsertDoesNothing", Set({dgAllowDelete}), 4, 0, {{VK_INSERT, kNone}}, 0, 4, dsBrowse},
    {"EndGoesToTheLastMappedColumn", Defaults, 4, 0, {{VK_END, kNone}}, 3, 4, dsBrowse},
    {"EndWithRowSelectGoesToTheLastRecord", Add(dgRowSelect), 4, 0, {{VK_END, kNone}}, 0, 20, dsBrowse},
    {"HomeGoesToTheFirstColumn", Defaults, 4, 2, {{VK_HOME, kNone}}, 0, 4, dsBrowse},
    {"RightAndLeftWalkTheColumns", Defaults, 4, 0, {{VK_RIGHT, kNone}, {VK_RIGHT, kNone}, {VK_LEFT, kNone}}, 1, 4,
     dsBrowse},
    {"F2ShowsTheEditor", Defaults, 4, 1, {{VK_F2, kNone}}, 1, 4, dsBrowse, true},
    // F2 on a memo opens the memo dialog (the selection tests show it); here it is switched off.
    {"F2ShowsNoEditorOnAMemo", NoMemoDialog, 4, 3, {{VK_F2, kNone}}, 3, 4, dsBrowse, false},
    {"AnAlwaysShownEditorFollowsTab", Add(dgAlwaysShowEditor), 4, 0, {{VK_TAB, kNone}}, 1, 4, dsBrowse, true},
    {"AnAlwaysShownEditorHidesOnAMemo", Add(dgAlwaysShowEditor), 4, 2, {{VK_TAB, kNone}}, 3, 4, dsBrowse, false},
    {"AnAlwaysShownEditorComesBackAfterAMemo", Add(dgAlwaysShowEditor), 4, 2, {{VK_TAB, kNone}, {VK_TAB, kShift}}, 2,
     4, dsBrowse, true},
    {"AnAlwaysShownEditorHidesOnACheckBox", AlwaysShownWithCodeAsCheckBox, 4, 1, {{VK_TAB, kNone}}, 2, 4, dsBrowse,
     false},
};

// The case name becomes part of the test name, so each one must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, DBGridKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// With a single column there is nowhere to go sideways, so End and Home move the dataset instead:
// from record 2 to 3, then to 1.
TEST_F(DBGridEditing, EndAndHomeOverAOneFieldDatasetGoToTheLastAndFirstRecord) {
  TMemDataSet single;
  single.FieldDefs()->Add("ONLY", ftString, 5);
  single.Open();
  for (const char* value : {"a", "b", "c"}) {
    single.Append();
    single.FieldByName("ONLY")->SetAsString(value);
    single.Post();
  }
  source->SetDataSet(&single);
  grid->SetDataSource(source.get());
  Start(2, 0);
  TestKit::PressKey(VK_END);
  EXPECT_EQ(single.RecNo(), 3);
  TestKit::PressKey(VK_HOME);
  EXPECT_EQ(single.RecNo(), 1);
  // The local dataset is destroyed when the test returns, while the source lives on until
  // TearDown, so the source is pointed back at the fixture's dataset first.
  source->SetDataSet(data.get());
}

TEST_F(DBGridEditing, EnterInTheEditorOnTheLastCellAppendsAndMovesToTheFirstColumn) {
  Open(3);
  // With NOTE gone, CODE at index 2 becomes the last column, and Enter there has to go on to a new
  // record.
  data->FieldByName("NOTE")->SetVisible(false);
  ASSERT_EQ(grid->GetFieldCount(), 3);
  grid->SetKeyOptions({dgEnterToTab, dgAllowInsert});
  Start(3, 2);
  TestKit::TypeText("ABC");
  ASSERT_TRUE(EditorShown());
  // Makes sure the Enter below goes to the editor and not to the grid itself, since that is the
  // path under test.
  ASSERT_EQ(TestKit::KeyTarget(), Editor());
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(data->State(), dsInsert);
  EXPECT_EQ(grid->GetSelectedIndex(), 0);
  // Drops the new fourth record, so Last lands on record 3, where the typed text must have been
  // stored.
  data->Cancel();
  data->Last();
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "ABC") << "the edit was written and posted on the way";
}

TEST_F(DBGridEditing, TheEditorIsABorderlessMultiLineEditWhoseTextAreaFollowsTheCell) {
  Open(2);
  // Column widths are counted with the indicator column at 0, so 1 is NAME and 3 is CODE. The two
  // widths differ so that a text area left over from the first cell would show up as wrong in the
  // second.
  grid->SetColWidths(1, 40);
  grid->SetColWidths(3, 120);
  Start(1, 0);
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(EditorShown());
  TwwInplaceEdit* editor = Editor();
  const Cardinal style = editor->StyleWord(GWL_STYLE);
  EXPECT_TRUE(editor->WordWrap()) << "the grid wraps words by default";
  // The mask holds four styles and only two are expected, so this also proves that horizontal
  // scrolling and ES_WANTRETURN are off. A multi-line edit control wraps its lines only without
  // ES_AUTOHSCROLL.
  EXPECT_EQ(style & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN),
            static_cast<Cardinal>(ES_MULTILINE | ES_AUTOVSCROLL));
  for (Integer column : {0, 2}) {
    grid->SetSelectedIndex(column);
    TestKit::PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    // The field index is one less than the grid column because of the indicator column, hence the
    // + 1.
    ASSERT_EQ(editor->BoundsRect(), grid->CellRect(column + 1, grid->Row()));
    TRect area;
    // EM_GETRECT fills in the rectangle a multi-line edit formats its text in. It should start 2
    // pixels in from the left and the top, stop 1 short of the right edge and reach the bottom: a
    // client area of 40 by 17 gives 2, 2, 39, 17.
    editor->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area, (TRect{2, 2, editor->ClientWidth() - 1, editor->ClientHeight()})) << column;
  }
}

TEST_F(DBGridEditing, EscAsksBeforeItDiscardsChangedFields) {
  Open(3);
  Start(2, 0);
  std::vector<String> asked;
  Integer answer = mrNo;
  // The responder captures answer by reference, so changing the variable later turns the reply
  // from No to Yes without installing another one.
  TModalResponderScope responder([&](TModalRequest& r) {
    asked.push_back(r.Text);
    r.Result = answer;
  });
  data->Edit();
  data->FieldByName("NAME")->SetAsString("Changed");
  TestKit::PressKey(VK_ESCAPE);
  ASSERT_EQ(asked, std::vector<String>{"Discard changes to this record?"});
  EXPECT_EQ(data->State(), dsEdit) << "No keeps the changes";
  EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Changed");
  answer = mrYes;
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_EQ(data->FieldByName("NAME")->AsString(), "R2");

  // Edit mode without any assignment: Esc must leave it without a question, so the count of
  // questions stays at 2.
  data->Edit();
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(asked.size(), 2u) << "an untouched record is not asked about";
  EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(DBGridEditing, EscInTheEditorGivesTheFieldsTextBackFirst) {
  Open(3);
  Start(2, 0);
  TestKit::TypeText("Zed");
  ASSERT_EQ(Editor()->Text(), "Zed");
  // Typing put the dataset into edit mode, but the text was still only in the editor. This Esc
  // throws it away before it reaches the field, so NAME keeps "R2" and only the record's edit mode
  // is left for the second Esc.
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(data->FieldByName("NAME")->AsString(), "R2");
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(data->State(), dsEdit) << "the first Esc abandons the cell, the second the record";
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(data->State(), dsBrowse);
}

// answer is what the responder would reply; when asked is false it must have no influence on the
// result.
struct DeleteCase {
  const char* name;
  std::function<void(TwwDBGrid*)> settings;
  Integer answer;
  bool asked, deleted;
};

class DBGridDelete : public DBGridEditing, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DBGridDelete, CtrlDelIsSwallowedWhateverHappens) {
  const DeleteCase& c = GetParam();
  Open(3);
  c.settings(grid);
  Start(2, 0);
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(EditorShown());
  // With the caret in front of the text, a Ctrl+Del that got through to the edit control would
  // delete characters. An unchanged "R2" below therefore shows that the grid took the key.
  Editor()->SetSelStart(0);
  std::vector<TModalRequest> asked;
  TModalResponderScope responder([&](TModalRequest& r) {
    asked.push_back(r);
    r.Result = c.answer;
  });
  TestKit::PressKey(VK_DELETE, kCtrl);
  ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(asked[0].Text, "Delete record?");
    EXPECT_EQ(asked[0].DialogType, mtConfirmation);
  }
  EXPECT_EQ(data->RecordCount(), c.deleted ? 2 : 3);
  // After a deletion the cursor stands on another record, so the name and the editor's text are
  // compared only when the record was kept.
  if (!c.deleted) {
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "R2");
    EXPECT_EQ(Editor()->Text(), "R2") << "the editor never saw the key";
  }
}

// Where no question is expected, the answer is the one that would give the opposite result: Cancel
// where the record must go, OK where it must stay. A question asked by mistake could then not pass
// for correct behaviour.
const DeleteCase kDeleteCases[] = {
    {"CancelKeepsTheRecord", Defaults, mrCancel, true, false},
    {"OkDeletes", Defaults, mrOk, true, true},
    {"WithoutConfirmDeleteAtOnce", [](TwwDBGrid* g) { g->SetOptions(g->Options() - dgConfirmDelete); }, mrCancel,
     false, true},
    {"WithoutAllowDeleteNothing", Set({dgAllowInsert}), mrOk, false, false},
    {"ReadOnlyGridNothing", [](TwwDBGrid* g) { g->SetReadOnly(true); }, mrOk, false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, DBGridDelete, ::testing::ValuesIn(kDeleteCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST_F(DBGridEditing, TypingUnderAPictureRewritesAndRefusesAtTheEnd) {
  // The parts of the line are separated by tabs, the field name first and its picture second. As
  // the steps below show, & takes a single letter and turns it into upper case.
  data->PictureMasks()->Add("NAME\t&\tT\tT");
  Open(2);
  Log log;
  grid->OnCheckValue = TwwCheckValueEvent(&log, &Log::Check);
  Start(1, 0);
  TestKit::TypeText("a");
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Editor()->Text(), "A");
  EXPECT_EQ(Editor()->SelStart(), 1);
  // The check runs once for the text the editor opens with and once for the typed letter, which
  // gives exactly these two entries.
  EXPECT_EQ(log.checks, (std::vector<bool>{false, true})) << "\"R1\" shown on arrival does not fit, \"A\" does";
  const Integer beeps = BeepCount();
  TestKit::TypeText("b");
  EXPECT_EQ(Editor()->Text(), "A") << "a second letter does not fit the picture";
  EXPECT_EQ(BeepCount() - beeps, 1);
  EXPECT_EQ(log.checks.size(), 2u) << "no check after the beep";
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(Editor()->Text(), "");
  EXPECT_EQ(log.checks.back(), true) << "an empty text passes";
  TestKit::TypeText("c");
  TestKit::PressKey(VK_TAB);
  EXPECT_EQ(data->FieldByName("NAME")->AsString(), "C");
}

TEST_F(DBGridEditing, APasteIntoTheEditorPutsTheRecordIntoEditMode) {
  Open(2);
  Start(1, 0);
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(EditorShown());
  ASSERT_EQ(data->State(), dsBrowse);
  Clipboard()->SetAsText("Pasted");
  Editor()->SelectAll();
  // The message goes straight to the editor without any key press, so edit mode has to come from
  // the paste itself. F2 alone left the dataset browsing, and SelectAll makes the new text replace
  // "R1".
  Editor()->Perform(WM_PASTE);
  EXPECT_EQ(Editor()->Text(), "Pasted");
  EXPECT_EQ(data->State(), dsEdit);
  TestKit::PressKey(VK_TAB);
  EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Pasted");
}

TEST_F(DBGridEditing, ARefusedPictureIsReportedAndNothingIsWritten) {
  // The picture wants three digits, so "12" can be typed but is still incomplete when Tab tries to
  // write it.
  data->PictureMasks()->Add("CODE\t###\tF\tT");
  Open(2);
  Start(1, 2);
  TestKit::TypeText("12");
  Log log;
  data->OnInvalidValue = TwwInvalidValueEvent(&log, &Log::Invalid);
  TestKit::PressKey(VK_TAB);
  ASSERT_EQ(log.invalid, std::vector<TField*>{data->FieldByName("CODE")});
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "");
  EXPECT_EQ(data->State(), dsEdit);

  // Without a handler: the library's message and a beep, through the key that moved.
  data->OnInvalidValue = {};
  // Back to CODE, wherever the Tab left the selection. "34" is again one digit short.
  grid->SetSelectedIndex(2);
  TestKit::TypeText("34");
  const Integer beeps = BeepCount();
  String message;
  try {
    // The column is changed by a direct call, so the exception comes back to the test and can be
    // caught here. If nothing were thrown, message would stay empty and the comparison below would
    // fail.
    grid->SetSelectedIndex(0);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "Invalid input value.  Use escape key to abandon changes");
  EXPECT_EQ(BeepCount() - beeps, 1);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "");
  EXPECT_EQ(grid->GetSelectedIndex(), 2) << "the column change did not happen";
  EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(DBGridEditing, ADateAloneIntoADateTimeFieldIsMidnight) {
  FormatSettingsScope formats;
  FormatSettings().ShortDateFormat = "d/m/yyyy";
  FormatSettings().DateSeparator = '/';
  TMemDataSet dates;
  dates.FieldDefs()->Add("WHEN", ftDateTime, 0);
  dates.Open();
  dates.Append();
  // The time of 13:30 is there to be lost: a date typed alone must set the time to midnight, not
  // keep the old one.
  dates.FieldByName("WHEN")->SetAsDateTime(EncodeDate(2000, 1, 1) + EncodeTime(13, 30, 0, 0));
  dates.Post();
  source->SetDataSet(&dates);
  grid->SetDataSource(source.get());
  Start(1, 0);
  // The pair also pins down how two-digit years are read: 49 becomes 2049 and 50 becomes 1950.
  // With day before month, "5/6/49" is 5 June 2049.
  for (const auto& [typed, year] : {std::pair{"5/6/49", 2049}, std::pair{"5/6/50", 1950}}) {
    TestKit::TypeText(typed);
    // Has the link write the edited text into the field without leaving the cell or posting the
    // record.
    grid->DataLink()->UpdateRecord();
    EXPECT_EQ(dates.FieldByName("WHEN")->AsDateTime(), EncodeDate(year, 6, 5)) << typed;
    grid->HideEditor();
  }
  source->SetDataSet(data.get());
}

TEST_F(DBGridEditing, AReadOnlyColumnShowsTheEditorButNeverEdits) {
  grid->SetUseTFields(false);
  grid->Selected()->Add("NAME\t10\tName");
  // The fourth part, T, is what sets this column apart from NAME and makes it read-only. The grid
  // is told to use these lines instead of the dataset's fields before Open links it.
  grid->Selected()->Add("QTY\t5\tQty\tT");
  Open(2);
  Start(1, 1);
  TestKit::TypeText("7");
  EXPECT_FALSE(EditorShown()) << "typing into the grid opens no editor";
  EXPECT_EQ(data->State(), dsBrowse);
  TestKit::PressKey(VK_F2);
  ASSERT_TRUE(EditorShown());
  const Integer beeps = BeepCount();
  TestKit::TypeText("7");
  EXPECT_EQ(BeepCount() - beeps, 1);
  EXPECT_EQ(Editor()->Text(), "1");
  EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(DBGridEditing, AnEmptyDatasetIsEditedOnlyByInserting) {
  Open(0);
  // This set lacks dgAllowInsert, so on an empty dataset the first "x" has no record to go into
  // and is dropped. Once inserting is allowed, the same key starts a record and becomes the first
  // character in its editor.
  grid->SetKeyOptions({dgAllowDelete});
  Start(1, 0);
  TestKit::TypeText("x");
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_FALSE(EditorShown());
  grid->SetKeyOptions({dgAllowInsert});
  TestKit::TypeText("x");
  EXPECT_EQ(data->State(), dsInsert);
  EXPECT_EQ(Editor()->Text(), "x");
}

TEST_F(DBGridEditing, FieldChangedFiresOncePerWriteThatChangedTheText) {
  Open(2);
  Log log;
  grid->OnFieldChanged = TwwFieldChangedEvent(&log, &Log::FieldChanged);
  Start(1, 0);
  TestKit::TypeText("Bob");
  TestKit::PressKey(VK_TAB);
  EXPECT_EQ(log.fieldsChanged, std::vector<String>{"NAME"});
  // Goes back to the same record and types the text the field already holds. The event compares
  // texts rather than counting writes, so the log stays at one entry.
  TestKit::PressKey(VK_TAB, kShift);
  TestKit::TypeText("Bob");
  TestKit::PressKey(VK_TAB);
  EXPECT_EQ(log.fieldsChanged.size(), 1u) << "the same text again changes nothing";
}

TEST_F(DBGridEditing, LeavingTheGridCancelsAnUntouchedInsert) {
  Open(2);
  Start(1, 0);
  TestKit::PressKey(VK_INSERT);
  ASSERT_EQ(data->State(), dsInsert);
  // Nothing was typed into the new record, so losing the focus drops it instead of posting an
  // empty one, and the count stays at 2.
  TestKit::Focus(other);
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_EQ(data->RecordCount(), 2);
}

TEST_F(DBGridEditing, AConversionErrorReachesTheKeyAndIsShownWhenTheFocusLeaves) {
  Open(2);
  Start(1, 1);
  TestKit::TypeText("12");
  const Integer beeps = BeepCount();
  TestKit::TypeText("x");
  EXPECT_EQ(Editor()->Text(), "12") << "an integer field refuses the letter as a key";
  EXPECT_EQ(BeepCount() - beeps, 1);
  // Pasted, it stands in the editor.
  Editor()->SetText("12x");
  std::vector<TModalRequest> shown;
  // Records each message and leaves the result as it came, since only the text and the kind matter
  // here.
  TModalResponderScope responder([&](TModalRequest& r) { shown.push_back(r); });
  // Writing "12x" into the integer field fails, the error is shown, and the selection stays on
  // column 1.
  TestKit::PressKey(VK_TAB);
  ASSERT_EQ(shown.size(), 1u) << "the Tab that tried to write it hears of it";
  EXPECT_NE(shown[0].Text.find("12x"), String::npos) << shown[0].Text;
  EXPECT_EQ(grid->GetSelectedIndex(), 1);

  TestKit::Focus(other);
  // The queued messages are run before checking, so that the second report and the return of the
  // focus have both taken place.
  TestKit::ProcessMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].Kind, mkMessage);
  EXPECT_EQ(shown[1].Text, shown[0].Text);
  EXPECT_FALSE(other->Focused());
  // Either one will do: what matters is that the focus is back inside the grid, with the text
  // still there to be corrected.
  EXPECT_TRUE(grid->Focused() || Editor()->Focused());
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_EQ(Editor()->Text(), "12x") << "nothing typed is lost";
}

}  // namespace
