// The form base offscreen and the replaceable dialogs: a registered form class stands in for
// an abstract dialog and is replaced by a later one; hooks, scaling and centring; a warning
// keeps a modal dialog open; message boxes reach the application's responder; the modal
// cancel dialog starts its job once the loop runs; bitmaps compiled in by name.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/Forms.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/WindowUtils.h"

namespace {

// A print dialog of a program's own, with no layout of its own.
class TTestPrintDialog : public TppCustomPrintDialog {
  KOVAR_CLASS(TTestPrintDialog, TppCustomPrintDialog)
  using TppCustomPrintDialog::TppCustomPrintDialog;

  // This and the next override count their calls, so a test can tell a single notification from a
  // repeated one.
  void LanguageChanged() override { ++LanguageChanges; }
  void ReportAssigned() override { ++ReportAssignments; }
  // The OK button's handler, refusing the input.
  void OkClick() {
    // The result is set before the warning on purpose: ShowWarning has to take mrOk back, and in
    // the opposite order mrOk would stand and close the dialog.
    SetModalResult(mrOk);
    ShowWarning("Invalid page range.");
  }

  int LanguageChanges = 0;
  int ReportAssignments = 0;
};

// Registered first and then displaced by TTestPrintDialog; the tests do not create one.
class TOtherPrintDialog : public TppCustomPrintDialog {
  KOVAR_CLASS(TOtherPrintDialog, TppCustomPrintDialog)
  using TppCustomPrintDialog::TppCustomPrintDialog;
};

// Writes down events in the order they arrive, so a test can compare the whole sequence. It must
// outlive the form whose hooks point at it.
class THookCounter : public TObject {
  KOVAR_CLASS(THookCounter, TObject)
 public:
  void Activated(TObject*) { Log.push_back("activate"); }
  void CloseQueried(TObject*) { Log.push_back("closequery"); }
  void Destroyed(TObject*) { Log.push_back("destroy"); }
  // Besides logging, this ends the dialog with mrOk, the result ShowModalStart then returns. The
  // cast is unchecked, so the handler fits only events whose sender is a form.
  void Started(TObject* Sender) {
    Log.push_back("start");
    static_cast<TCustomForm*>(Sender)->SetModalResult(mrOk);
  }
  std::vector<String> Log;
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }
  // The registration outlives a test, and this also runs when a failed assertion left the test
  // early. Most tests here register nothing, so removing an absent entry has to be harmless.
  void TearDown() override {
    UnregisterReplaceableForm(TppCustomPrintDialog::StaticClass());
  }
};

TEST_F(FormsTest, TheRegistryAnswersTheLastFormRegisteredForADialog) {
  EXPECT_EQ(GetReplaceableFormClass(TppCustomNoDataDialog::StaticClass()), nullptr);
  EXPECT_EQ(ppCreateReplaceableForm(TppCustomNoDataDialog::StaticClass(), nullptr), nullptr);

  RegisterReplaceableForm(TppCustomPrintDialog::StaticClass(), TOtherPrintDialog::StaticClass());
  EXPECT_EQ(GetReplaceableFormClass(TppCustomPrintDialog::StaticClass()), TOtherPrintDialog::StaticClass());
  RegisterReplaceableForm(TppCustomPrintDialog::StaticClass(), TTestPrintDialog::StaticClass());
  EXPECT_EQ(GetReplaceableFormClass(TppCustomPrintDialog::StaticClass()), TTestPrintDialog::StaticClass());
  // Registering a form also makes its class known by name, and being replaced takes that name away
  // again.
  EXPECT_EQ(GetClass("TOtherPrintDialog"), nullptr);
  EXPECT_EQ(GetClass("TTestPrintDialog"), TTestPrintDialog::StaticClass());

  // Made the way engines make it: from the class, built on the base layout.
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomPrintDialog::StaticClass(), nullptr));
  auto* dialog = dynamic_cast<TTestPrintDialog*>(form.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->BorderStyle(), bsDialog);
  EXPECT_EQ(dialog->Position(), poScreenCenter);
  EXPECT_EQ(dialog->PageRequest, nullptr);
  TppPageRequest request;
  dialog->SetPageRequest(&request);
  // The dialog keeps the caller's pointer, not a copy of the request, so the request has to live
  // as long as the dialog uses it.
  EXPECT_EQ(dialog->PageRequest, &request);

  // Two dialogs of one owner do not clash by name.
  TComponent owner(nullptr);
  EXPECT_NE(ppCreateReplaceableForm(TppCustomPrintDialog::StaticClass(), &owner), nullptr);
  EXPECT_NE(ppCreateReplaceableForm(TppCustomPrintDialog::StaticClass(), &owner), nullptr);

  // Dialogs made from the class are still alive here; unregistering ends the lookup, not the
  // existing forms.
  UnregisterReplaceableForm(TppCustomPrintDialog::StaticClass());
  EXPECT_EQ(GetReplaceableFormClass(TppCustomPrintDialog::StaticClass()), nullptr);
  EXPECT_EQ(GetClass("TTestPrintDialog"), nullptr);
}

TEST_F(FormsTest, HooksReportLanguageScalingAndCentring) {
  THookCounter hooks;
  auto form = std::make_unique<TTestPrintDialog>(nullptr);
  // make_unique runs just the C++ constructor, so this second step is called by hand. The form
  // from ppCreateReplaceableForm above needs no such call.
  form->AfterConstruction();
  form->OnActivateHook = TNotifyEvent(&hooks, &THookCounter::Activated);
  form->OnCloseQueryHook = TNotifyEvent(&hooks, &THookCounter::CloseQueried);
  form->OnDestroyHook = TNotifyEvent(&hooks, &THookCounter::Destroyed);

  auto report = std::make_unique<TComponent>(nullptr);
  form->SetReport(report.get());
  form->SetLanguageIndex(3);
  EXPECT_EQ(form->ReportAssignments, 1);
  EXPECT_EQ(form->LanguageChanges, 1);
  EXPECT_EQ(form->LanguageIndex(), 3);
  // Destroying the report must clear the form's pointer to it, or the form would go on with a
  // dangling one.
  report.reset();
  EXPECT_EQ(form->Report(), nullptr);

  {
    // Stands in for the user while the scope lasts: ShowModal passes the form as Subject, and
    // setting its result ends the dialog.
    TModalResponderScope responder([](TModalRequest& r) {
      if (r.Kind == mkForm) static_cast<TCustomForm*>(r.Subject)->SetModalResult(mrCancel);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
  }
  EXPECT_EQ(hooks.Log, (std::vector<String>{"activate", "closequery"}));

  // Half to even between a 192-pixel form and the 96-pixel screen.
  form->SetPixelsPerInch(192);
  // 5 * 96 / 192 is 2.5 and goes to the even 2, while 7 gives 3.5 and goes to 4. Rounding halves
  // up would turn 5 into 3, and cutting off would turn 7 into 3.
  EXPECT_EQ(form->ScaleToScreen(5), 2);
  EXPECT_EQ(form->ScaleToScreen(7), 4);
  EXPECT_EQ(form->ScaleToForm(7), 14);

  // The odd width makes the horizontal centre fall on a half pixel: on a screen 800 wide, (800 -
  // 301) / 2 = 249.5 becomes 249.
  form->SetBounds(0, 0, 301, 200);
  Integer left = 0, top = 0;
  form->GetCenteredPosition(left, top);
  EXPECT_EQ(left, (Screen->Width() - 301) / 2);  // the half pixel is cut off
  EXPECT_EQ(top, Screen->Height() / 2 - 100);
  // Height comes before width here. The size exceeds the screen by 10 and 11, so top is -10 / 2 =
  // -5 and left is -5.5, which rounding down would make -6.
  ppGetCenteredPosition(Screen->Height() + 10, Screen->Width() + 11, left, top);
  EXPECT_EQ(left, -5);  // trunc(-5.5)
  EXPECT_EQ(top, -5);

  // hooks was declared before the form and is still alive to receive this last event.
  form.reset();
  EXPECT_EQ(hooks.Log.back(), "destroy");
}

TEST_F(FormsTest, AWarningInsideTheOkHandlerKeepsTheDialogOpen) {
  auto form = std::make_unique<TTestPrintDialog>(nullptr);
  form->AfterConstruction();
  std::vector<String> boxes;
  TModalResponderScope responder([&](TModalRequest& r) {
    // The responder is entered twice, one call inside the other: the form's request runs OkClick,
    // whose warning comes back here as a message before OkClick returns.
    if (r.Kind == mkMessage) {
      boxes.push_back(r.Caption + ": " + r.Text);
      return;
    }
    auto* dialog = static_cast<TTestPrintDialog*>(r.Subject);
    dialog->OkClick();
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    // With the result back at mrNone the dialog counts as open, so it is closed explicitly for
    // ShowModal to return.
    dialog->SetModalResult(mrCancel);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(boxes, (std::vector<String>{"Warning: Invalid page range."}));
}

TEST_F(FormsTest, MessageBoxesGoThroughTheResponder) {
  std::vector<TModalRequest> asked;
  TModalResponderScope responder([&](TModalRequest& r) {
    // The copy is taken before the answer is set, and the size then tells the first question,
    // answered mrNo, from the second.
    asked.push_back(r);
    r.Result = asked.size() == 1 ? mrNo : mrOk;
  });
  EXPECT_EQ(ppShowMessageDialog("Archive", "Replace the file?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}), mrNo);
  EXPECT_EQ(ppShowMessageDialog("", "Cannot print.", mtCustom, TMsgDlgButtons{mbOK}), mrOk);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Caption, "Archive");
  EXPECT_EQ(asked[0].DialogType, mtConfirmation);
  EXPECT_EQ(asked[1].Caption, "Error");  // the custom type shows as an error
  EXPECT_EQ(asked[1].DialogType, mtError);
  EXPECT_EQ(asked[1].Text, "Cannot print.");
}

TEST_F(FormsTest, AModalCancelDialogStartsItsJobOnceTheLoopRuns) {
  auto dialog = std::make_unique<TppCustomCancelDialog>(nullptr);
  dialog->AfterConstruction();
  THookCounter hooks;
  dialog->OnStartHook = TNotifyEvent(&hooks, &THookCounter::Started);
  EXPECT_EQ(dialog->StartTimer()->Interval(), 10u);
  // No responder is set here: the start timer fires in the modal loop and calls the hook, which
  // sets mrOk and so ends the loop.
  EXPECT_EQ(dialog->ShowModalStart(), mrOk);
  EXPECT_EQ(hooks.Log, (std::vector<String>{"start"}));
  // The timer must be off after its first tick, or the job could be started again while it runs.
  EXPECT_FALSE(dialog->StartTimer()->Enabled());
  dialog->SetStatusText("Printing page 2");
  EXPECT_EQ(dialog->StatusText(), "Printing page 2");
}

TEST_F(FormsTest, AnUpDownSitsInsideTheEditsRightEdge) {
  TForm form(nullptr);
  form.CreateNew();
  form.AfterConstruction();
  // Edit and up-down are not deleted here, since their owner, the form, frees them.
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(40, 30, 120, 21);
  TppUpDown* upDown = TppUpDown::CreateForEdit(edit);
  EXPECT_EQ(upDown->Owner(), &form);
  EXPECT_EQ(upDown->Parent(), &form);
  // The edit covers 40 to 160 across and 30 to 51 down. Two pixels off at top and bottom give
  // height 21 - 4 = 17 and top 32, and the right edge lands at 158.
  EXPECT_EQ(upDown->Height(), 17);
  EXPECT_EQ(upDown->Top(), 32);
  EXPECT_EQ(upDown->Left() + upDown->Width(), 40 + 120 - 2);
  EXPECT_EQ(upDown->Min(), -100);
}

TEST_F(FormsTest, BitmapsCompiledInAreLoadedByName) {
  // Static, because the registration receives a bare pointer to these bytes and is not withdrawn
  // when the test ends.
  static std::vector<Byte> bytes = [] {
    TBitmap bitmap(3, 2);
    return bitmap.SaveToBytes();
  }();
  RegisterGraphicResource("PPTESTGLYPH", bytes.data(), bytes.size());
  // Registered in capitals and asked for in mixed case, so the lookup has to ignore case. An
  // unknown name, below, gives null instead of an exception.
  std::unique_ptr<TBitmap> loaded = ppLoadBitmap("ppTestGlyph");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(ppLoadBitmap("PPNOSUCHGLYPH"), nullptr);
}

}  // namespace
