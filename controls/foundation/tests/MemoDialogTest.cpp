// The memo editor as the user meets it: the modal form shown offscreen over a real table's memo
// field, typed into and closed by keys, the changes question answered by the modal responder.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/foundation/Intl.h"
#include "controls/foundation/MemoDialog.h"
#include "platform/data/DataSource.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

// Drives the memo dialog from inside its own modal call. Run installs a responder that gets the
// form once it is shown, hands it to the test's action, and also answers the question asked when
// changed text is cancelled. Execute then returns true if the text was accepted. Accepted text
// goes into the bound field, whose record stays in edit state for the caller to post, or into the
// dialog's Lines when no field is named. The fixture's one NOTES record gives each test a known
// text to compare with.
const String kNotes = "first line\r\nsecond line";

class MemoDialogTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // The form made below needs a running GUI application, so this comes before it.
    EnsureGuiApplication();
    TableDefinition notes;
    notes.AddField("CODE", ADS_STRING, 4).AddField("NOTES", ADS_MEMO);
    Create("NOTES", notes);
    table = Table("NOTES");
    table->Open();
    table->Append();
    table->FieldByName("CODE")->SetAsString("A1");
    table->FieldByName("NOTES")->SetAsString(kNotes);
    // Posted, so the dialog starts on a record in browse state and a test can tell whether the
    // dialog began an edit.
    table->Post();
    source.SetDataSet(table.get());
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    form->Show();
    // The form owns the dialog, so the plain pointer is valid until the form is reset in TearDown.
    dialog = new TwwMemoDialog(form.get());
    dialog->SetDataSource(&source);
    dialog->SetDataField("NOTES");
  }
  void TearDown() override {
    // Taken down from the user inwards: the form with its dialog first, then the source's link to
    // the table, then the table, and last the folder fixture beneath it.
    form.reset();
    source.SetDataSet(nullptr);
    table.reset();
    TableFixture::TearDown();
  }
  // Runs the dialog; Act works in the shown form and answers the changes question with the
  // answers given, in turn. The questions asked are counted.
  bool Run(const std::function<void(TwwMemoDlg&)>& act, std::vector<Integer> answers = {}) {
    // Reset on each call, because some tests run the dialog twice.
    questions = 0;
    shown = nullptr;
    TModalResponderScope scope([&](TModalRequest& r) {
      // Two kinds of request arrive here: the changes question as a message, and the memo form
      // itself.
      if (r.Kind == mkMessage) {
        EXPECT_EQ(r.Text, "Changes have been made!  Are you sure you wish to cancel?");
        EXPECT_EQ(r.DialogType, mtConfirmation);
        // A question beyond the given answers fails the test and is answered No, so the list is
        // never read past its end.
        EXPECT_LT(questions, answers.size());
        r.Result = questions < answers.size() ? answers[questions] : mrNo;
        ++questions;
        return;
      }
      shown = dynamic_cast<TwwMemoDlg*>(r.Subject);
      ASSERT_NE(shown, nullptr) << "the memo form appeared";
      EXPECT_TRUE(shown->Visible());
      // Key presses go to the focused control, so the memo gets the focus before the action starts
      // to type.
      TestKit::Focus(shown->Memo);
      act(*shown);
    });
    // The responder stays installed until Execute has returned, so it also catches the question
    // asked while the form closes.
    return dialog->Execute();
  }
  // Reads the open table's current record, which may hold text that is not posted yet.
  String Notes() { return table->FieldByName("NOTES")->AsString(); }

  std::unique_ptr<TTable> table;
  TDataSource source;
  std::unique_ptr<TForm> form;
  TwwMemoDialog* dialog = nullptr;
  TwwMemoDlg* shown = nullptr;
  size_t questions = 0;
};

TEST_F(MemoDialogTest, ShowsTheFieldKeepingTheDesignedSizeCentredWhenLeftIsNegative) {
  // A negative left centres the form in both directions, as the Top check below shows, though only
  // DlgLeft is set.
  dialog->DlgLeft = -1;
  dialog->SetCaption("Notes");
  EXPECT_FALSE(Run([&](TwwMemoDlg& dlg) {
    EXPECT_EQ(dlg.Memo->Text(), kNotes);
    EXPECT_EQ(dlg.Caption(), "Notes");
    EXPECT_EQ(dlg.Width(), 561);
    EXPECT_EQ(dlg.Height(), 395);
    EXPECT_EQ(dlg.Left(), (Screen->Width() - 561) / 2);
    EXPECT_EQ(dlg.Top(), (Screen->Height() - 395) / 2);
    EXPECT_TRUE(dlg.CancelBtn->Visible());
    EXPECT_FALSE(dlg.OKBtn->Enabled()) << "until the text changes";
    EXPECT_FALSE(dlg.UserButtonPanel->Visible());
    TestKit::PressKey(VK_ESCAPE);
  }));
  EXPECT_EQ(questions, 0u) << "nothing typed, nothing asked";
  // The dialog lets go of its form when the run ends.
  EXPECT_EQ(dialog->Form(), nullptr);
}

TEST_F(MemoDialogTest, EscAfterTypingAsksNoKeepsTheTextYesDiscardsIt) {
  EXPECT_FALSE(Run(
      [&](TwwMemoDlg& dlg) {
        TestKit::TypeText("xyz");
        EXPECT_TRUE(dlg.OKBtn->Enabled());
        TestKit::PressKey(VK_ESCAPE);
        // Esc only sets the modal result; the form is still open at this point.
        EXPECT_EQ(dlg.ModalResult(), mrCancel);
        // The modal loop asks the form on its way out only once the responder returns, and a
        // refusal then ends the responder's run; so the first answer is taken here, as the
        // loop would, and the loop itself takes the second.
        EXPECT_FALSE(dlg.CloseQuery());
        // Clears the cancel that was just refused, so that the second Esc starts a new one.
        dlg.SetModalResult(mrNone);
        EXPECT_EQ(questions, 1u);
        EXPECT_TRUE(dlg.Visible()) << "No keeps the form";
        EXPECT_NE(dlg.Memo->Text().find("xyz"), String::npos) << "and the text";
        TestKit::PressKey(VK_ESCAPE);
      },
      {mrNo, mrYes}));
  EXPECT_EQ(questions, 2u);
  // The discarded text never reached the record: it was not even put into edit state.
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(Notes(), kNotes);
}

TEST_F(MemoDialogTest, CtrlEnterWritesTheFieldWithoutAQuestion) {
  EXPECT_TRUE(Run([&](TwwMemoDlg& dlg) {
    // With the whole text selected, typing replaces it instead of adding to it.
    dlg.Memo->SelectAll();
    TestKit::TypeText("new text");
    TestKit::PressKey(VK_RETURN, {ssCtrl});
  }));
  EXPECT_EQ(questions, 0u);
  // Accepting writes the field but does not post. The test posts itself and then reads through a
  // second table, to see what was stored and not what the first table holds in memory.
  EXPECT_EQ(table->State(), dsEdit);
  table->Post();
  auto reread = Table("NOTES");
  reread->Open();
  EXPECT_EQ(reread->FieldByName("NOTES")->AsString(), "new text") << "no line break from Ctrl+Enter";
}

TEST_F(MemoDialogTest, AFieldThatDoesNotExistRaisesBeforeTheFormShows) {
  dialog->SetDataField("MISSING");
  bool shownAtAll = false;
  // Installed directly and not through Run, because here any modal request at all counts as a
  // failure.
  TModalResponderScope scope([&](TModalRequest&) { shownAtAll = true; });
  try {
    dialog->Execute();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(String(e.what()).find("Field 'MISSING' not found"), String::npos) << e.what();
  }
  EXPECT_FALSE(shownAtAll);
}

TEST_F(MemoDialogTest, UserButtonsAndViewOnlyPlaceTheButtons) {
  // Derives from TObject so that Click can be bound to the dialog's button event.
  struct Handler : TObject {
    int clicks = 0;
    TMemo* memo = nullptr;
    void Click(TwwMemoDlg*, TMemo* Memo) { ++clicks, memo = Memo; }
  } handler;
  // Just the second button gets a caption. The first stays hidden, and the second takes the
  // leftmost place in a panel sized for one button.
  dialog->UserButton2Caption = "Spell";
  dialog->OnUserButton2Click = TwwMemoUserButtonEvent(&handler, &Handler::Click);
  Run([&](TwwMemoDlg& dlg) {
    EXPECT_TRUE(dlg.UserButtonPanel->Visible());
    EXPECT_FALSE(dlg.UserButton1->Visible());
    EXPECT_TRUE(dlg.UserButton2->Visible());
    EXPECT_EQ(dlg.UserButton2->Left(), 15);
    EXPECT_EQ(dlg.UserButtonPanel->Width(), 114);
    EXPECT_EQ(dlg.UserButtonPanel->Left(), dlg.Memo->Left() - 1);
    EXPECT_EQ(dlg.UserButtonPanel->Top(), dlg.Memo->Top() + dlg.Memo->Height() + 2);
    TestKit::Click(dlg.UserButton2);
    EXPECT_EQ(handler.clicks, 1);
    EXPECT_EQ(handler.memo, dlg.Memo);
    EXPECT_TRUE(dlg.Visible()) << "a user button does not close the form";
    TestKit::PressKey(VK_ESCAPE);
  });

  dialog->UserButton2Caption = "";
  // Added to the attributes already set, so the others keep their effect.
  dialog->SetMemoAttributes(dialog->MemoAttributes() + mViewOnly);
  EXPECT_FALSE(Run([&](TwwMemoDlg& dlg) {
    EXPECT_TRUE(dlg.Memo->ReadOnly());
    EXPECT_FALSE(dlg.CancelBtn->Visible());
    EXPECT_TRUE(dlg.OKBtn->Visible());
    // With Cancel hidden, OK sits under the middle of the memo: the memo's centre less half a
    // button's width.
    EXPECT_EQ(dlg.OKBtn->Left(), dlg.Memo->Width() / 2 + dlg.Memo->Left() - dlg.CancelBtn->Width() / 2);
    TestKit::PressKey(VK_ESCAPE);
  }));
}

TEST_F(MemoDialogTest, AReadOnlyMemoFieldOpensReadOnlyAndWithoutAFieldLinesAreEdited) {
  // The field decides here: the memo is read-only although the dialog's own attributes still allow
  // editing.
  table->FieldByName("NOTES")->SetReadOnly(true);
  Run([&](TwwMemoDlg& dlg) {
    EXPECT_TRUE(dlg.Memo->ReadOnly()) << "although editing was asked";
    EXPECT_FALSE(dlg.CancelBtn->Visible());
    TestKit::PressKey(VK_ESCAPE);
  });

  // The data source stays set, but with no field named the dialog edits its own Lines.
  dialog->SetDataField("");
  dialog->Lines()->Add("one");
  EXPECT_TRUE(Run([&](TwwMemoDlg& dlg) {
    EXPECT_EQ(dlg.Memo->Lines()->Count(), 1);
    EXPECT_EQ(dlg.Memo->Lines()->Strings(0), "one");
    dlg.Memo->SelectAll();
    TestKit::TypeText("two");
    // F2 accepts the text, as Ctrl+Enter does, so Execute returns true and Lines hold the new
    // text.
    TestKit::PressKey(VK_F2);
  }));
  ASSERT_EQ(dialog->Lines()->Count(), 1);
  EXPECT_EQ(dialog->Lines()->Strings(0), "two");
  // The memo field of the table is untouched by the run over Lines.
  EXPECT_EQ(Notes(), kNotes);
}

}  // namespace
