// The data-aware rich edit on a real form over an in-memory dataset: what each field kind
// shows and when a blob is loaded, keys and characters while bound, what a post writes back,
// a blob that fails to load, the in-place keys inside a grid, and the grid's rich-text cells.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <memory>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/foundation/CompositeClassSlots.h"
#include "platform/components/ClassRegistry.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RtfReader.h"

namespace {

// The space after a control word only ends that word, and \par ends a paragraph, so this reads as
// "Pay rise approved" and "from May". "approved" sits between \b and \b0 and is bold. The edit
// reports the break between the two as CR LF, while QTextDocument's plain text has LF alone, so
// the expected strings below differ by where the text was read.
constexpr const char* kNotesRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Pay rise \\b approved\\b0\\par from May}";

// Blob reads are counted, and the next one may be made to fail for lack of resources.
class TCountingData : public TMemDataSet {
  KOVAR_CLASS(TCountingData, TMemDataSet)
 public:
  explicit TCountingData(TComponent* AOwner = nullptr) : TMemDataSet(AOwner) {}
  // Only bmRead is counted or made to fail. Other modes go straight to the base class, so a post
  // can still write the blob while failReads is set.
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override {
    if (mode == bmRead) {
      // Counted before the throw, so a failed attempt counts too. The painting check depends on
      // that: a hidden retry would raise the number even though it failed.
      ++blobReads;
      if (failReads > 0) {
        --failReads;
        throw EOutOfResources("Not enough memory for the notes");
      }
    }
    return TMemDataSet::CreateBlobStream(field, mode);
  }
  Integer blobReads = 0;
  Integer failReads = 0;
};

// Target object for a field's OnValidate. The event holds a pointer to the object, so the test has
// to clear the event before its local instance goes out of scope.
class TNameRefusal : public TObject {
  KOVAR_CLASS(TNameRefusal, TObject)
 public:
  TNameRefusal() = default;
  void Refuse(TField*) { throw EDatabaseError("Name taken"); }
};

class TGridKeyRecorder : public TObject {
  KOVAR_CLASS(TGridKeyRecorder, TObject)
 public:
  TGridKeyRecorder() = default;
  // Key comes by reference and is left as it is, so the grid still acts on the key after it has
  // been recorded.
  void KeyDown(TObject*, Word& Key, TShiftState) { seen.push_back(Key); }
  std::vector<Word> seen;
};

class TEditorCountingRichEdit : public TwwDBRichEdit {
  KOVAR_CLASS(TEditorCountingRichEdit, TwwDBRichEdit)
 public:
  explicit TEditorCountingRichEdit(TComponent* AOwner) : TwwDBRichEdit(AOwner) {}
  // Counts the request and returns without calling the inherited method, so no editor form opens
  // during the test.
  bool ExecuteEditor() override {
    ++opened;
    return false;
  }
  Integer opened = 0;
};

class DBRichEditFixture : public ::testing::Test {
 protected:
  // The order matters: the Qt application has to exist before any control, the fields can be
  // looked up only once the dataset is open, and the formats are set before a control shows a
  // value. The edit is left unbound so that each test can change its settings before calling Bind.
  void SetUp() override {
    EnsureQtApplication();
    InitializeCompositeLibrary();
    data_ = std::make_unique<TCountingData>();
    data_->FieldDefs()->Add("NAME", ftString, 20);
    data_->FieldDefs()->Add("AMOUNT", ftFloat);
    data_->FieldDefs()->Add("HOURS", ftInteger);
    data_->FieldDefs()->Add("NOTES", ftBlob, 0);
    data_->Open();
    data_->FieldByName("NOTES")->SetDisplayLabel("Notes");
    auto* amount = static_cast<TNumericField*>(data_->FieldByName("AMOUNT"));
    // The two formats give different texts for the same number, which lets a test tell them apart:
    // 1234.5 displays as "1,234.50" and is edited as "1234.5".
    amount->SetDisplayFormat("#,##0.00");
    amount->SetEditFormat("0.0#");
    AddRow("Ann", 1234.5, kNotesRtf);
    AddRow("Bob", 10, "");
    // Appending leaves the cursor on the last row posted, and the tests expect to start on Ann's.
    data_->First();
    source_ = std::make_unique<TDataSource>(nullptr);
    source_->SetDataSet(data_.get());
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 500, 400);
    // The form owns both edits, so the fixture keeps plain pointers and must not delete them.
    other_ = new TEdit(form_.get());
    other_->SetParent(form_.get());
    other_->SetBounds(10, 330, 100, 24);
    edit_ = new TwwDBRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(10, 10, 400, 300);
  }
  void AddRow(const String& name, double amount, const String& notes) {
    data_->Append();
    data_->FieldByName("NAME")->SetAsString(name);
    data_->FieldByName("AMOUNT")->SetAsFloat(amount);
    data_->FieldByName("HOURS")->SetAsInteger(8);
    // With empty notes the blob is not assigned at all, which gives the second row its empty blob.
    if (!notes.empty()) data_->FieldByName("NOTES")->SetAsString(notes);
    data_->Post();
  }
  // Binding can load the content at once, so settings that affect loading, such as AutoDisplay or
  // Visible, have to be made before this call.
  void Bind(const String& field) {
    edit_->SetDataSource(source_.get());
    edit_->SetDataField(field);
  }
  // Messages are pumped after each step, so that the form is up before the focus is asked for and
  // the focus change has been handled before the test goes on.
  void ShowAndFocus() {
    form_->Show();
    TestKit::ProcessMessages();
    edit_->SetFocus();
    TestKit::ProcessMessages();
  }
  // The text without its paragraph breaks' CR.
  String Shown() const { return edit_->Text(); }
  // Reads the dataset's current record, not the control, so it shows what a post really stored.
  String StoredNotes() { return data_->FieldByName("NOTES")->AsString(); }
  // The plain text of RTF as our own reader reads it.
  static String PlainOfRtf(const String& rtf) {
    QTextDocument doc;
    EXPECT_TRUE(LoadRtf(rtf, doc));
    return doc.toPlainText().toStdString();
  }

  // Members are destroyed in reverse order: the form and its controls go first, then the data
  // source, then the dataset, so each goes while what it is bound to still exists.
  std::unique_ptr<TCountingData> data_;
  std::unique_ptr<TDataSource> source_;
  std::unique_ptr<TForm> form_;
  TEdit* other_ = nullptr;
  TwwDBRichEdit* edit_ = nullptr;
};

TEST_F(DBRichEditFixture, ABlobWithoutAutoDisplayShowsItsLabelUntilEnterLoadsIt) {
  edit_->SetAutoDisplay(false);
  Bind("NOTES");
  ShowAndFocus();
  // The placeholder is the field's display label in parentheses, and SetUp made that label
  // "Notes".
  EXPECT_EQ(Shown(), "(Notes)");
  EXPECT_FALSE(edit_->MemoLoaded());
  TestKit::TypeText("xy");
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(Shown(), "(Notes)") << "keys do nothing before the content is loaded";
  EXPECT_EQ(data_->State(), dsBrowse);
  TestKit::PressKey(VK_RETURN);
  EXPECT_TRUE(edit_->MemoLoaded());
  EXPECT_EQ(Shown(), "Pay rise approved\r\nfrom May");
  EXPECT_EQ(data_->State(), dsBrowse) << "loading is no edit";
}

TEST_F(DBRichEditFixture, OtherFieldsShowTheirTextAndTheEditTextWhileFocused) {
  Bind("AMOUNT");
  EXPECT_EQ(Shown(), "1,234.50") << "unfocused: the display text";
  EXPECT_TRUE(edit_->MemoLoaded());
  ShowAndFocus();
  EXPECT_EQ(Shown(), "1234.5") << "focused: the edit text";
  // Only the focus moves here. The value is unchanged, so the switch back to the display text
  // comes from losing the focus alone.
  other_->SetFocus();
  TestKit::ProcessMessages();
  EXPECT_EQ(Shown(), "1,234.50");
}

TEST_F(DBRichEditFixture, ReadOnlyComesFromTheLinkAndTheFieldOnceBound) {
  edit_->SetReadOnly(true);
  EXPECT_TRUE(edit_->ReadOnly()) << "unbound: the control's own flag";
  edit_->SetReadOnly(false);
  EXPECT_FALSE(edit_->ReadOnly());
  data_->FieldByName("NAME")->SetReadOnly(true);
  Bind("NAME");
  EXPECT_TRUE(edit_->ReadOnly()) << "the field is read-only";
  ShowAndFocus();
  TestKit::TypeText("Zoe");
  EXPECT_EQ(Shown(), "Ann");
  EXPECT_EQ(data_->State(), dsBrowse);
  data_->FieldByName("NAME")->SetReadOnly(false);
  EXPECT_FALSE(edit_->ReadOnly());
  edit_->SetReadOnly(true);
  EXPECT_TRUE(edit_->ReadOnly()) << "the link's flag";
}

TEST_F(DBRichEditFixture, TypingInALoadedBlobAndLeavingPostsRtf) {
  Bind("NOTES");
  ShowAndFocus();
  ASSERT_TRUE(edit_->MemoLoaded());
  edit_->SetSelStart(0);
  TestKit::TypeText("Zed ");
  EXPECT_EQ(data_->State(), dsEdit);
  // The focus leaves before the post, so the control's exit handling is part of what is tested.
  other_->SetFocus();
  TestKit::ProcessMessages();
  data_->Post();
  const String stored = StoredNotes();
  // Only the opening "{\rtf" is compared, because the rest of the markup is up to the writer. The
  // content is checked by reading it back.
  EXPECT_EQ(stored.compare(0, 5, "{\\rtf"), 0) << stored;
  EXPECT_EQ(PlainOfRtf(stored), "Zed Pay rise approved\nfrom May");

  edit_->SetPlainText(true);
  edit_->SetFocus();
  TestKit::ProcessMessages();
  edit_->SetSelStart(0);
  TestKit::TypeText("A");
  other_->SetFocus();
  TestKit::ProcessMessages();
  data_->Post();
  // The raw field is compared this time, with no RTF reader in between, so the break is the CR LF
  // of the edit's text.
  EXPECT_EQ(StoredNotes(), "AZed Pay rise approved\r\nfrom May") << "PlainText posts the text";
}

TEST_F(DBRichEditFixture, EnteringEditModeWithTheSameBlobKeepsTheCaret) {
  Bind("NOTES");
  ShowAndFocus();
  // Position 4 is just after "Pay ", so the typed X leaves the caret at 5. Beginning the edit
  // notifies the control of a data change, and reloading the blob then would lose both the caret
  // and the X.
  edit_->SetSelStart(4);
  TestKit::TypeText("X");
  EXPECT_EQ(data_->State(), dsEdit);
  EXPECT_EQ(edit_->SelStart(), 5) << "no reload moved the caret";
  EXPECT_EQ(Shown(), "Pay Xrise approved\r\nfrom May");
}

TEST_F(DBRichEditFixture, AnEmptyBlobLoadsPlainLeftAlignedInTheFontsColour) {
  edit_->Font()->SetColor(clNavy);
  Bind("NOTES");
  // Moves from formatted text to a row whose blob was left unset, so formatting carried over from
  // Ann's notes would show up in the checks below.
  data_->Next();
  ASSERT_TRUE(edit_->MemoLoaded());
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(edit_->Paragraph()->Numbering(), nsNone);
  EXPECT_EQ(edit_->Paragraph()->Alignment(), taLeftJustify);
  EXPECT_EQ(edit_->SelAttributes()->Color(), clNavy) << "what is typed takes the font's colour";
}

TEST_F(DBRichEditFixture, EnterWithoutWantReturnsGoesToTheStartAndBeginsNoEdit) {
  Bind("NOTES");
  edit_->SetWantReturns(false);
  ShowAndFocus();
  // Selects three characters away from the start, so that both the caret's move to 0 and the loss
  // of the selection can be seen.
  edit_->SetSelStart(6);
  edit_->SetSelLength(3);
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(edit_->SelStart(), 0);
  EXPECT_EQ(edit_->SelLength(), 0);
  EXPECT_EQ(data_->State(), dsBrowse);
  EXPECT_EQ(Shown(), "Pay rise approved\r\nfrom May");
}

TEST_F(DBRichEditFixture, ShiftInsertWithOnlyABitmapOnTheClipboardPastesNothing) {
  Bind("NOTES");
  ShowAndFocus();
  auto* mime = new QMimeData;
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  mime->setImageData(picture);
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  TestKit::PressKey(VK_INSERT, TShiftState{ssShift});
  EXPECT_EQ(Shown(), "Pay rise approved\r\nfrom May");
  EXPECT_EQ(data_->State(), dsBrowse);
  // The clipboard is shared by the whole process, so the picture is removed before other tests
  // run.
  QGuiApplication::clipboard()->clear();
}

TEST_F(DBRichEditFixture, ACharacterTheFieldRefusesBeepsAndIsDropped) {
  Bind("HOURS");
  ShowAndFocus();
  // With "8" selected, an accepted "7" replaces it and gives "7" instead of "78" or "87". That
  // result also shows that the refused "x" left the selection alone.
  edit_->SelectAll();
  // The count runs on for the whole process, so only the difference is compared.
  const Integer beeps = BeepCount();
  TestKit::TypeText("x");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(Shown(), "8");
  EXPECT_EQ(data_->State(), dsBrowse);
  TestKit::TypeText("7");
  EXPECT_EQ(Shown(), "7");
  EXPECT_EQ(data_->State(), dsEdit);
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(Shown(), "8") << "Escape shows the field's value again";
}

// A blob that cannot be loaded shows why, read-only; nothing typed reaches the field, and
// painting does not try the load again: only an explicit request does.
TEST_F(DBRichEditFixture, ABlobThatFailsToLoadIsNeverWrittenBackNorRetriedByPainting) {
  const String before = StoredNotes();
  // Far more failures than the test makes reads, so each attempt fails until the count is set back
  // to 0.
  data_->failReads = 1000;
  Bind("NOTES");
  ShowAndFocus();
  EXPECT_EQ(Shown(), "(Not enough memory for the notes)");
  EXPECT_FALSE(edit_->MemoLoaded());
  EXPECT_TRUE(edit_->LoadFailed());
  TestKit::TypeText("lost");
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(Shown(), "(Not enough memory for the notes)");
  EXPECT_EQ(data_->State(), dsBrowse) << "no key began an edit";
  // The edit is begun by hand, since no key could begin one. Leaving and posting then have a real
  // chance to write the message into the field.
  data_->Edit();
  other_->SetFocus();
  TestKit::ProcessMessages();
  data_->Post();
  data_->failReads = 0;
  EXPECT_EQ(StoredNotes(), before) << "the message never became the field's content";

  data_->failReads = 1000;
  data_->Refresh();
  ASSERT_TRUE(edit_->LoadFailed()) << "a new data change tried once more";
  // Taken after the refresh has made its own attempt, so a further read during the ten repaints
  // would show as a difference.
  const Integer reads = data_->blobReads;
  for (int i = 0; i < 10; ++i) {
    edit_->Repaint();
    TestKit::ProcessMessages();
  }
  EXPECT_EQ(data_->blobReads, reads) << "painting did not retry the load";
  // Reads can succeed again from here, yet the content stays unloaded until Enter asks for it.
  data_->failReads = 0;
  edit_->SetFocus();
  TestKit::ProcessMessages();
  TestKit::PressKey(VK_RETURN);
  EXPECT_TRUE(edit_->MemoLoaded()) << "Enter asks again";
  EXPECT_EQ(Shown(), "Pay rise approved\r\nfrom May");
}

TEST_F(DBRichEditFixture, LeavingWithAValueTheRecordRefusesKeepsTheFocus) {
  Bind("NAME");
  TNameRefusal refusal;
  data_->FieldByName("NAME")->OnValidate = TFieldNotifyEvent(&refusal, &TNameRefusal::Refuse);
  ShowAndFocus();
  TestKit::TypeText("Z");
  // The message goes straight to the control, so the exception from OnValidate comes back to this
  // call where the test can catch it.
  EXPECT_THROW(edit_->Perform(CM_EXIT, 0, 0), EDatabaseError);
  TestKit::ProcessMessages();
  EXPECT_TRUE(edit_->Focused());
  // Cleared while the refusal object still exists, and before the cancel, so nothing calls the
  // handler after this point.
  data_->FieldByName("NAME")->OnValidate = TFieldNotifyEvent();
  data_->Cancel();
}

TEST_F(DBRichEditFixture, DoubleClickLoadsDeferredContentAndAParentChangeUnloadsIt) {
  edit_->SetAutoDisplay(false);
  Bind("NOTES");
  form_->Show();
  TestKit::ProcessMessages();
  edit_->Perform(WM_LBUTTONDBLCLK, 0, 0);
  EXPECT_TRUE(edit_->MemoLoaded());
  EXPECT_EQ(Shown(), "Pay rise approved\r\nfrom May");
  auto* panel = new TForm(form_.get());
  edit_->SetParent(panel);
  EXPECT_FALSE(edit_->MemoLoaded()) << "to be loaded again from the field";
  // The control answers with the link's address as the message result, and with 0 once it has no
  // field name.
  EXPECT_EQ(edit_->Perform(CM_GETDATALINK, 0, 0), reinterpret_cast<LRESULT>(edit_->DataLink()));
  edit_->SetDataField("");
  EXPECT_EQ(edit_->Perform(CM_GETDATALINK, 0, 0), 0) << "no field, no link";
}

// Inside a grid the row keys belong to the grid, unless Alt is held; Escape goes back to
// the grid only while nothing was changed.
TEST_F(DBRichEditFixture, InsideAGridTheRowKeysMoveTheGrid) {
  auto* grid = new TwwDBGrid(form_.get());
  grid->SetParent(form_.get());
  grid->SetBounds(0, 0, 480, 300);
  grid->SetDataSource(source_.get());
  // Making the grid the parent is what puts the edit in place: the form still owns it, but its row
  // keys now go to the grid.
  edit_->SetParent(grid);
  edit_->SetBounds(20, 20, 200, 40);
  TGridKeyRecorder keys;
  grid->OnKeyDown = TKeyEvent(&keys, &TGridKeyRecorder::KeyDown);
  Bind("NOTES");
  ShowAndFocus();
  ASSERT_TRUE(edit_->Focused());
  TestKit::PressKey(VK_DOWN, TShiftState{ssAlt});
  EXPECT_TRUE(edit_->Focused());
  EXPECT_TRUE(keys.seen.empty()) << "Alt keeps Down in the edit";
  TestKit::PressKey(VK_DOWN);
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(keys.seen, std::vector<Word>{VK_DOWN}) << "the grid got the key";
  edit_->SetFocus();
  TestKit::ProcessMessages();
  TestKit::PressKey(VK_END, TShiftState{ssCtrl});
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(keys.seen.back(), VK_END);

  // Goes back to Ann's row, wherever the grid's keys have left the cursor.
  data_->First();
  edit_->SetFocus();
  TestKit::ProcessMessages();
  TestKit::TypeText("x");
  ASSERT_TRUE(edit_->Modified());
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_TRUE(edit_->Focused()) << "changed: Escape stays";
  // Clears only the control's changed flag, so the second Escape differs from the first in that
  // one condition.
  edit_->SetModified(false);
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_TRUE(grid->Focused());
  data_->Cancel();
}

// The using declarations make GetCellText callable from the test and take over the grid's
// constructors. Behaviour is unchanged.
class TCellTextGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::GetCellText;
  using TwwDBGrid::TwwDBGrid;
};

// A grid's "RichEdit" blob cell is read by an editor of the class the start-up put in the
// grid's slot: hidden, borderless, placed in the grid, made once, reading a preview that leaves
// the content counted as not loaded.
TEST_F(DBRichEditFixture, AGridsRichTextCellIsReadByTheStartUpsClass) {
  auto* grid = new TCellTextGrid(form_.get());
  grid->SetParent(form_.get());
  grid->SetBounds(0, 0, 400, 200);
  grid->SetControlInfoInDataset(false);
  grid->SetDataSource(source_.get());
  grid->ControlType()->Add("NOTES;RichEdit");
  form_->Show();
  TestKit::ProcessMessages();
  // The column is looked up by field name, so the test does not depend on column order. If no
  // column matches, the -1 fails the assertion below.
  Integer notesCol = -1;
  for (Integer i = 0; i < grid->GetFieldCount(); ++i)
    if (grid->GetField(i)->FieldName() == "NOTES") notesCol = i;
  ASSERT_GE(notesCol, 0);
  data_->First();
  String text;
  grid->GetCellText(notesCol, text);
  EXPECT_EQ(text, "Pay rise approved\r\nfrom May");
  // Reading rich, empty, then rich again through one editor shows that neither row's content leaks
  // into the next.
  data_->Next();
  grid->GetCellText(notesCol, text);
  EXPECT_EQ(text, "") << "an empty blob";
  data_->First();
  grid->GetCellText(notesCol, text);
  EXPECT_EQ(text, "Pay rise approved\r\nfrom May") << "rich text again after a plain cell";

  std::vector<TwwDBRichEdit*> editors;
  // The grid's owned components are searched after three cell reads, so finding one editor means
  // that the later reads used it again.
  for (int i = 0; i < grid->ComponentCount(); ++i)
    if (auto* editor = dynamic_cast<TwwDBRichEdit*>(grid->Components(i))) editors.push_back(editor);
  ASSERT_EQ(editors.size(), 1u) << "made once, of the slot's class, owned by the grid";
  TwwDBRichEdit* editor = editors.front();
  EXPECT_EQ(editor->Parent(), grid);
  EXPECT_FALSE(editor->Visible());
  EXPECT_EQ(editor->BorderStyle(), bsNone);
  EXPECT_FALSE(editor->MemoLoaded());

  // The start-up gives the grid's slot this class, and stored forms can name it.
  EXPECT_EQ(CompositeClassSlots().GridRichEdit, TwwDBRichEdit::StaticClass());
  EXPECT_EQ(GetClass("TwwDBRichEdit"), TwwDBRichEdit::StaticClass());
  // Creates the object through the slot's class reference, as code that knows only the slot would,
  // and checks the type of what comes out.
  std::unique_ptr<TObject> made(CompositeClassSlots().GridRichEdit->NewInstance());
  EXPECT_NE(dynamic_cast<TwwDBRichEdit*>(made.get()), nullptr);
}

// A copy of the control (a grid cell drawing it) is the bound content rendered on the canvas
// given, loaded first when a data change left it for later.
TEST_F(DBRichEditFixture, APaintCopyRendersTheContentOntoTheCanvasGiven) {
  edit_->SetVisible(false);
  Bind("NOTES");
  EXPECT_FALSE(edit_->MemoLoaded()) << "hidden: the data change left the load for later";
  // The bitmap is filled with white first, so a pixel of another colour later must have been drawn
  // by the control.
  TBitmap copy(400, 100);
  copy.Canvas()->Brush()->SetColor(clWhite);
  copy.Canvas()->FillRect(Rect(0, 0, 400, 100));
  // The state is set only around the one paint message, whose WPARAM carries the target canvas.
  // Left set, it would make later paints count as copies too.
  edit_->SetControlState(edit_->ControlState() + csPaintCopy);
  edit_->Perform(WM_PAINT, reinterpret_cast<WPARAM>(copy.Canvas()), 0);
  edit_->SetControlState(edit_->ControlState() - csPaintCopy);
  EXPECT_TRUE(edit_->MemoLoaded());
  Integer inked = 0;
  for (Integer y = 0; y < 100; ++y)
    for (Integer x = 0; x < 400; ++x)
      if (copy.Canvas()->Pixel(x, y) != clWhite) ++inked;
  // A low bar out of 40,000 pixels, so the result does not hang on the font or its smoothing.
  EXPECT_GT(inked, 50) << "the text was drawn";
}

// The editor form opens on F2 only when the popup options offer editing.
TEST_F(DBRichEditFixture, F2OpensTheEditorOnlyWithTheEditOption) {
  auto* editor = new TEditorCountingRichEdit(form_.get());
  editor->SetParent(form_.get());
  editor->SetBounds(10, 10, 200, 100);
  form_->Show();
  editor->SetFocus();
  TestKit::ProcessMessages();
  TestKit::PressKey(VK_F2);
  EXPECT_EQ(editor->opened, 1);
  // The first F2 worked with the options untouched, so rpoPopupEdit is on by default. Taking out
  // that one option must leave the count at 1.
  editor->SetPopupOptions(editor->PopupOptions() - rpoPopupEdit);
  TestKit::PressKey(VK_F2);
  EXPECT_EQ(editor->opened, 1);
}

TEST_F(DBRichEditFixture, CuttingFromALoadedBlobBeginsTheEdit) {
  Bind("NOTES");
  ShowAndFocus();
  edit_->SetSelStart(0);
  // Four characters from the start are "Pay ", so the cut leaves "rise approved" in the first
  // paragraph.
  edit_->SetSelLength(4);
  TestKit::PressKey('X', TShiftState{ssCtrl});
  EXPECT_EQ(data_->State(), dsEdit);
  EXPECT_EQ(Shown(), "rise approved\r\nfrom May");
  other_->SetFocus();
  TestKit::ProcessMessages();
  data_->Post();
  EXPECT_EQ(PlainOfRtf(StoredNotes()), "rise approved\nfrom May");
}

}  // namespace
