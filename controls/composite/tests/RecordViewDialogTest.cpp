// The record view as the user meets it offscreen over a real table: the modal responder plays
// the user on the shown form, answers the cancel question and the nested memo dialog, and the
// table is read back by a second reader afterwards.
#include "controls/composite/tests/RecordViewTestSupport.h"

#include <deque>

#include "controls/foundation/IntlHolders.h"
#include "controls/foundation/Intl.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"

namespace {

// Drives the record view dialog through whole runs over the fixture's one-record table. RunWith
// installs a responder for the length of one Execute; during it the test's callback types, presses
// keys and clicks on the open form, while message boxes take their replies from the answers queue.
// What the user meets is checked inside the callback, and the outcome afterwards, from Execute's
// result, the recorded messages and the table. The dialog belongs to the fixture, so options and
// handlers set for one run stay set for the next run in the same test.
const char* kExitWarning = "Changes have been made!  Do you wish to save your changes?";

class RecordViewDialogTest : public RecordViewFixture {
 protected:
  void SetUp() override {
    RecordViewFixture::SetUp();
    // The order fixes the indices in PlacedControls(): 0 is CODE, 1 is NAME and 2 the NOTES memo,
    // which the F2 test takes by index.
    Select({"CODE\t6\tCode", "NAME\t10\tName", "NOTES\t20\tNotes"});
  }
  // Runs the view: User acts on its form, Nested on any other form shown meanwhile (the memo
  // dialog); message boxes are recorded and answered in turn from Answers.
  bool RunWith(const std::function<void(TwwRecordViewForm*)>& User,
               const std::function<void(TForm*)>& Nested = nullptr) {
    // Kind is tested before the subject, so a message box ends at its own return and reaches no
    // form callback. A dialog opened from inside User comes back through this same lambda while
    // User is still running.
    TModalResponderScope responder{[&](TModalRequest& request) {
      if (request.Kind == mkMessage) {
        messages.push_back(request.Text);
        if (!answers.empty()) {
          request.Result = answers.front();
          answers.pop_front();
        }
        return;
      }
      if (auto* view = dynamic_cast<TwwRecordViewForm*>(request.Subject)) {
        shown.push_back(view);
        User(view);
        // A form left with mrNone would stay open, so a callback that has not chosen an ending
        // gets a cancel; a result it has set is kept.
        if (view->ModalResult() == mrNone) view->SetModalResult(mrCancel);
        return;
      }
      auto* other = dynamic_cast<TForm*>(request.Subject);
      ASSERT_NE(other, nullptr);
      if (Nested) Nested(other);
      if (other->ModalResult() == mrNone) other->SetModalResult(mrCancel);
    }};
    return dialog->Execute();
  }
  TwwDBEdit* EditOf(const char* field) {
    for (TControl* control : dialog->PlacedControls())
      if (auto* edit = dynamic_cast<TwwDBEdit*>(control); edit && edit->DataField() == field) return edit;
    ADD_FAILURE() << "no edit for " << field;
    return nullptr;
  }
  // Types into the field's edit, then leaves it for the next control, which writes the text.
  void TypeAndLeave(const char* field, const String& text) {
    TwwDBEdit* edit = EditOf(field);
    TestKit::Focus(edit);
    edit->SelectAll();
    TestKit::TypeText(text);
    TestKit::PressKey(VK_TAB);
    TestKit::ProcessMessages();
  }
  std::deque<Integer> answers;
};

TEST_F(RecordViewDialogTest, DefaultsAndRefusals) {
  TwwRecordViewDialog fresh(nullptr);
  EXPECT_EQ(fresh.Caption, "Record View");
  EXPECT_TRUE(fresh.NavigatorFlat);
  EXPECT_TRUE(fresh.NavigatorButtons.Contains(nbsFirst));
  EXPECT_TRUE(fresh.NavigatorButtons.Contains(nbsRestoreBookmark));
  EXPECT_FALSE(fresh.NavigatorButtons.Contains(nbsRecordViewDialog));
  EXPECT_EQ(fresh.LinesPerMemoControl, 2);
  EXPECT_EQ(fresh.Margin()->LeftOffset, 5);
  EXPECT_EQ(fresh.EditSpacing()->HorizontalView()->LabelIndent, 1);
  // The two refusals in turn: first no data source, then a source whose table is closed. Each
  // Execute returns false, shows no form and leaves one message, in that order.
  dialog->SetDataSource(nullptr);
  EXPECT_FALSE(RunWith([](TwwRecordViewForm*) {}));
  table->Close();
  dialog->SetDataSource(source.get());
  EXPECT_FALSE(RunWith([](TwwRecordViewForm*) {}));
  EXPECT_EQ(messages, (std::vector<String>{RecordViewMessages::NoDataSource, RecordViewMessages::InactiveDataSet}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(RecordViewDialogTest, EscapeUndoesAnEditBeforeItCancels) {
  String shownAfterUndo;
  TModalResult afterFirst = mrNone;
  answers = {mrNo};
  const bool ok = RunWith([&](TwwRecordViewForm* form) {
    TwwDBEdit* code = EditOf("CODE");
    TestKit::Focus(code);
    code->SelectAll();
    TestKit::TypeText("ZZ");
    ASSERT_TRUE(code->Modified());
    TestKit::PressKey(VK_ESCAPE);
    afterFirst = form->ModalResult();
    shownAfterUndo = code->Text();
    EXPECT_FALSE(code->Modified());
    TestKit::PressKey(VK_ESCAPE);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(afterFirst, mrNone) << "the first Escape only undoes";
  EXPECT_EQ(shownAfterUndo, "A1");
  EXPECT_EQ(dialog->CloseKind(), 1);
  EXPECT_EQ(messages, std::vector<String>{kExitWarning}) << "the typing left the record editing";
  EXPECT_EQ(StoredValue("CODE"), "A1");
  EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(RecordViewDialogTest, ClosingAsATable) {
  struct Case {
    const char* what;
    std::vector<Integer> answers;  // to the cancel question
    bool assignCancelWarning;      // a handler decides instead of the box
    bool handlerAllows;
    bool closeBox;  // the window's close box instead of Escape
    bool closeIsCancel;
    bool ok;
    std::vector<String> asked;
    const char* stored;
  };
  const Case cases[] = {
      {"Yes posts and closes", {mrYes}, false, false, false, true, true, {kExitWarning}, "NEW"},
      {"No cancels the record", {mrNo}, false, false, false, true, false, {kExitWarning}, "A1"},
      {"Cancel keeps the form, then No", {mrCancel, mrNo}, false, false, false, true, false,
       {kExitWarning, kExitWarning}, "A1"},
      {"a handler decides without a box", {}, true, true, false, true, false, {}, "A1"},
      {"the close box cancels", {mrNo}, false, false, true, true, false, {kExitWarning}, "A1"},
      {"the close box without the option closes as OK", {}, false, false, true, false, true, {}, "NEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog, table and message list are shared by the cases, so each pass starts by
    // rewinding, emptying the messages and replacing any answers left over.
    table->First();
    messages.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    if (c.closeIsCancel) dialog->Options.Include(rvoCloseIsCancel);
    else dialog->Options.Exclude(rvoCloseIsCancel);
    struct Warner : TObject {
      int calls = 0;
      bool allow = false;
      void Warn(TForm*, bool& canClose) {
        ++calls;
        canClose = allow;
      }
    } warner;
    warner.allow = c.handlerAllows;
    // The event holds a pointer to this pass's warner, so it is set again on every pass before the
    // view runs, to an empty event where the box is to ask.
    dialog->OnCancelWarning = c.assignCancelWarning ? TwwCancelEvent(&warner, &Warner::Warn) : TwwCancelEvent();
    bool stayed = false;
    const bool ok = RunWith([&](TwwRecordViewForm* form) {
      // Leaving the edit writes NEW into the record, so the following Escape meets an unmodified
      // edit and is a cancel, not an undo of the typing.
      TypeAndLeave("CODE", "NEW");
      // With {mrCancel, mrNo} the first attempt uses up mrCancel and the form stays with mrNone;
      // the Escape further down then gets mrNo, so the question is recorded twice.
      if (c.answers.size() > 1) {
        TestKit::PressKey(VK_ESCAPE);
        stayed = !form->CloseQuery();
        EXPECT_EQ(form->ModalResult(), mrNone);
      }
      if (c.closeBox) form->Perform(WM_CLOSE);
      else TestKit::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(messages, c.asked);
    EXPECT_EQ(stayed, c.answers.size() > 1);
    EXPECT_EQ(warner.calls, c.assignCancelWarning ? 1 : 0);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(StoredValue("CODE"), c.stored);
    // A case that posted leaves NEW in the table; A1 goes back so that the next case starts from
    // the same record.
    if (StoredValue("CODE") != "A1") {
      table->Edit();
      table->FieldByName("CODE")->SetAsString("A1");
      table->Post();
    }
  }
}

TEST_F(RecordViewDialogTest, OKPostsAndAFailingCloseHandlerKeepsTheForm) {
  struct Closer : TObject {
    int calls = 0;
    void Close(TwwRecordViewForm*) {
      if (++calls == 1) throw EInvalidOperation("not yet");
    }
  } closer;
  dialog->OnCloseDialog = TwwOnInitFormEvent(&closer, &Closer::Close);
  bool keptOpen = false;
  const bool ok = RunWith([&](TwwRecordViewForm* form) {
    TwwDBEdit* name = EditOf("NAME");
    TestKit::Focus(name);
    name->SelectAll();
    // No Tab follows, so the text is still pending in the edit when OK is clicked; closing has to
    // write it before posting.
    TestKit::TypeText("Jones");
    // The first close fails in the handler: the form stays.
    dialog->OKButton()->Click();
    // OnClose is called by hand to read the form's decision: action goes in as caHide and comes
    // back as caNone when the close is refused.
    TCloseAction action = caHide;
    form->OnClose(form, action);
    keptOpen = action == caNone;
    TestKit::KeyDown(VK_RETURN, {ssCtrl});
  });
  EXPECT_TRUE(keptOpen);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(messages.empty()) << "Ctrl+Enter is an OK, not a cancel to confirm";
  EXPECT_EQ(closer.calls, 2);
  EXPECT_EQ(StoredValue("NAME"), "Jones") << "the typed value is posted";
  EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(RecordViewDialogTest, AnExternalNavigatorIsLentToTheForm) {
  auto* home = new TPanel(owner.get());
  home->SetParent(owner.get());
  auto* navigator = new TwwDBNavigator(owner.get());
  navigator->SetParent(home);
  dialog->SetNavigator(navigator);
  EXPECT_FALSE(navigator->Visible());
  TWinControl* parentWhileOpen = nullptr;
  bool visibleWhileOpen = false;
  // Parent and visibility are copied while the view is open, because both are put back by the time
  // Execute returns.
  RunWith([&](TwwRecordViewForm* form) {
    parentWhileOpen = navigator->Parent();
    visibleWhileOpen = navigator->Visible();
    EXPECT_EQ(form->Navigator, navigator);
    EXPECT_EQ(navigator->DataSource(), source.get());
  });
  EXPECT_NE(parentWhileOpen, home);
  EXPECT_TRUE(visibleWhileOpen);
  EXPECT_EQ(navigator->Parent(), home);
  EXPECT_FALSE(navigator->Visible());
}

TEST_F(RecordViewDialogTest, F2OnAMemoOpensTheMemoDialog) {
  // Remarks differs from the selected label Notes, so the captions checked below show that the
  // memo dialog takes the field's display label.
  table->FieldByName("NOTES")->SetDisplayLabel("Remarks");
  std::vector<String> captions;
  std::vector<bool> readOnly;
  auto openMemo = [&](TwwRecordViewForm*) {
    TControl* memo = dialog->PlacedControls()[2];
    ASSERT_NE(dynamic_cast<TwwDBMemo*>(memo), nullptr);
    TestKit::Focus(static_cast<TWinControl*>(memo));
    TestKit::PressKey(VK_F2);
  };
  auto inMemoDialog = [&](TForm* form) {
    auto* memoForm = dynamic_cast<TwwMemoDlg*>(form);
    ASSERT_NE(memoForm, nullptr);
    captions.push_back(memoForm->Caption());
    readOnly.push_back(memoForm->Memo->ReadOnly());
    EXPECT_NE(memoForm->Memo->Text().find("second"), String::npos) << "the field's text";
  };
  RunWith(openMemo, inMemoDialog);
  table->FieldByName("NOTES")->SetReadOnly(true);
  RunWith(openMemo, inMemoDialog);
  EXPECT_EQ(captions, (std::vector<String>{"Remarks", "Remarks"}));
  EXPECT_EQ(readOnly, (std::vector<bool>{false, true}));
}

TEST_F(RecordViewDialogTest, ResizingKeepsEditsConsistentAndButtonsRight) {
  dialog->Options.Include(rvoConsistentEditWidth);
  RunWith([&](TwwRecordViewForm* form) {
    const Integer w = dialog->OKButton()->Width();
    form->SetHeight(dialog->WantedHeight() + 10);
    form->SetWidth(500);
    for (TControl* control : dialog->PlacedControls())
      EXPECT_EQ(control->Width(), 500 - dialog->EditLeft() - 5 - 20);
    // With w = 75, OK spans 314 to 389 and Cancel 402 to 477: a gap of 13 between them and 23 left
    // to the form's width.
    EXPECT_EQ(dialog->OKButton()->Left(), 500 - 2 * w - 36);
    EXPECT_EQ(dialog->CancelButton()->Left(), 500 - w - 23);
    // One pixel under the limit. At 2w + 40 the right-aligned formula would put OK at 4, so it is
    // held at 5 and Cancel follows at 5 + w + 13 = w + 18.
    const Integer narrow = 2 * w + 31 + 10 - 1;
    form->SetWidth(narrow);
    EXPECT_EQ(dialog->OKButton()->Left(), 5);
    EXPECT_EQ(dialog->CancelButton()->Left(), w + 18);
  });
}

TEST_F(RecordViewDialogTest, AModelessViewExecutedTwiceShowsTheSameForm) {
  // Without rvoModalForm Execute returns with the form still open, so no responder is needed and
  // the test acts on the form directly.
  dialog->Options.Exclude(rvoModalForm);
  EXPECT_TRUE(dialog->Execute());
  TwwRecordViewForm* form = dialog->Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->ModalResult(), mrCancel);
  form->Hide();
  EXPECT_FALSE(dialog->Execute()) << "shown again";
  EXPECT_EQ(dialog->Form(), form);
  EXPECT_TRUE(form->Visible());
  dialog->OKButton()->Click();
  // Pending messages run first, so a release the close has posted is carried out before Form() is
  // read.
  TestKit::ProcessMessages();
  EXPECT_EQ(dialog->Form(), nullptr) << "a closed modeless form frees itself";
}

}  // namespace
