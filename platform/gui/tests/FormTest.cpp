// Forms built from text-form streams, driven offscreen by keys, mouse and focus.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Timer.h"
#include "platform/gui/tests/FormTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Threads.h"

namespace {

// Runs sample forms offscreen and checks what their controls log for keys, mouse, focus, posted
// messages, hooks and modal loops. FormTest::SetUp registers and shows a TKeyForm, lets the
// messages of showing it run and empties the shared MessageLog, so a test's log holds only its own
// actions. KeySequenceTest and ModalTest build on that fixture. In modal tests a
// TModalResponderScope takes the user's place, and its callback runs while the dialog or box is
// open.
struct TickCount : TObject {
  int Count = 0;
  void Tick(TObject*) { ++Count; }
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestForms();
    form_.reset(NewForm<TKeyForm>(nullptr));
    form_->Show();
    TestKit::ProcessMessages();
    // Comes after the pending messages have run; cleared earlier, the log would still collect
    // focus entries from showing the form and break the exact comparisons.
    MessageLog().clear();
  }
  void TearDown() override {
    form_.reset();
    // Runs whatever the form's end left queued, so it does not reach the next test.
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TKeyForm> form_;
};

TEST_F(FormTest, LayoutFromTheStreamWithFontEventsAndTabOrder) {
  EXPECT_EQ(form_->Caption(), "Keys and focus");
  EXPECT_EQ(form_->ClientWidth(), 260);
  EXPECT_EQ(form_->BorderStyle(), bsDialog);
  EXPECT_EQ(form_->Created, 1);
  // Children take the form's font unless they set their own.
  EXPECT_EQ(form_->Edit(1)->Font()->Name(), "Arial");
  EXPECT_TRUE(form_->Edit(1)->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(form_->Edit(1)->ParentFont());
  // Tab order counts from 0, so the second edit has 1.
  EXPECT_EQ(form_->Edit(2)->TabOrder(), 1);
  EXPECT_EQ(form_->Edit(2)->Parent(), form_.get());
  // The first control in tab order has the focus once the form is shown.
  EXPECT_EQ(form_->ActiveControl(), form_->Edit(1));
  EXPECT_TRUE(form_->Edit(1)->Focused());
  TestKit::Click(form_->Button("OkButton"));
  EXPECT_EQ(form_->OkClicks, 1);
}

struct KeyCase {
  const char* Name;
  Word Key;
  TShiftState Shift;
  // Makes Edit1 swallow Enter at its CN_KEYDOWN, before the form's dialog keys are tried.
  bool EatEnter;
  // Edit1's answer to which keys it wants for itself; 0 leaves Enter, Escape and Tab to the form.
  LRESULT DialogCode;
  // The whole log in order, so an extra message fails the row just as a missing one does.
  std::vector<String> Expected;
};

class KeySequenceTest : public FormTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequenceTest, MessagesInTheClassLibrarysOrder) {
  const KeyCase& c = GetParam();
  // Both settings must be on the control before the key, since they decide the path it takes.
  form_->Edit(1)->EatEnter = c.EatEnter;
  form_->Edit(1)->DialogCode = c.DialogCode;
  TestKit::PressKey(c.Key, c.Shift);
  EXPECT_EQ(MessageLog(), c.Expected);
}

// The key is offered to the form and then to its controls in turn until one takes it. OkButton
// takes Enter, so CancelButton is not in the list; Escape passes OkButton and gets that far.
const std::vector<String> kDialogBroadcast13 = {"KeyForm CM_DIALOGKEY 13", "Edit1 CM_DIALOGKEY 13",
                                                "Edit2 CM_DIALOGKEY 13", "OkButton CM_DIALOGKEY 13"};

// Flattens the pieces into one sequence, so a row can put the shared broadcast between its own
// entries.
std::vector<String> Join(std::initializer_list<std::vector<String>> parts) {
  std::vector<String> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A key-up goes to whoever has the focus by then: after Tab, Edit1 gets the key-down and Edit2 the
// key-up. Key messages carry the key code and char messages the character, so the letter row has
// 65 for the key and 97 for "a".
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySequenceTest,
    ::testing::Values(
        KeyCase{"EnterClicksTheDefaultButton", VK_RETURN, {}, false, 0,
                Join({{"Edit1 CN_KEYDOWN 13"}, kDialogBroadcast13,
                      {"OkButton Click", "Edit1 CN_KEYUP 13", "Edit1 WM_KEYUP 13", "Edit1 KeyUp 13"}})},
        KeyCase{"EscClicksTheCancelButton", VK_ESCAPE, {}, false, 0,
                {"Edit1 CN_KEYDOWN 27", "KeyForm CM_DIALOGKEY 27", "Edit1 CM_DIALOGKEY 27",
                 "Edit2 CM_DIALOGKEY 27", "OkButton CM_DIALOGKEY 27", "CancelButton CM_DIALOGKEY 27",
                 "CancelButton Click", "Edit1 CN_KEYUP 27", "Edit1 WM_KEYUP 27", "Edit1 KeyUp 27"}},
        KeyCase{"TabMovesTheFocusAndTheKeyUpFollows", VK_TAB, {}, false, 0,
                {"Edit1 CN_KEYDOWN 9", "KeyForm CM_DIALOGKEY 9", "Edit1 CM_EXIT", "Edit2 CM_ENTER",
                 "Edit2 CN_KEYUP 9", "Edit2 WM_KEYUP 9", "Edit2 KeyUp 9"}},
        KeyCase{"ShiftTabGoesBackRound", VK_TAB, {ssShift}, false, 0,
                {"Edit1 CN_KEYDOWN 9", "KeyForm CM_DIALOGKEY 9", "Edit1 CM_EXIT", "CancelButton CM_ENTER",
                 "CancelButton CN_KEYUP 9", "CancelButton WM_KEYUP 9"}},
        KeyCase{"EnterEatenInCNKeyDownReachesNoButton", VK_RETURN, {}, true, 0,
                {"Edit1 CN_KEYDOWN 13", "Edit1 CN_KEYUP 13", "Edit1 WM_KEYUP 13", "Edit1 KeyUp 13"}},
        KeyCase{"AControlWantingAllKeysGetsEnterAsKeyAndChar", VK_RETURN, {}, false, DLGC_WANTALLKEYS,
                {"Edit1 CN_KEYDOWN 13", "Edit1 WM_KEYDOWN 13", "Edit1 KeyDown 13", "Edit1 CN_CHAR 13",
                 "Edit1 WM_CHAR 13", "Edit1 KeyPress \r", "Edit1 CN_KEYUP 13", "Edit1 WM_KEYUP 13",
                 "Edit1 KeyUp 13"}},
        KeyCase{"AltDownIsASystemKeyWithoutDialogKeys", VK_DOWN, {ssAlt}, false, 0,
                {"Edit1 CN_SYSKEYDOWN 40", "Edit1 WM_SYSKEYDOWN 40", "Edit1 KeyDown 40 Alt",
                 "Edit1 CN_KEYUP 40", "Edit1 WM_SYSKEYUP 40", "Edit1 KeyUp 40 Alt"}},
        KeyCase{"ALetterIsKeyDownThenCharThenKeyUp", 'A', {}, false, 0,
                {"Edit1 CN_KEYDOWN 65", "Edit1 WM_KEYDOWN 65", "Edit1 KeyDown 65", "Edit1 CN_CHAR 97",
                 "Edit1 WM_CHAR 97", "Edit1 KeyPress a", "Edit1 CN_KEYUP 65", "Edit1 WM_KEYUP 65",
                 "Edit1 KeyUp 65"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

TEST_F(KeySequenceTest, KeyPreviewGivesTheFormTheKeyFirst) {
  form_->SetKeyPreview(true);
  std::vector<String> seen;
  struct Spy : TObject {
    std::vector<String>* seen;
    // Takes Key by reference, so the form's handler can change what is passed on.
    void FormKey(TObject*, Word& Key, TShiftState) {
      seen->push_back("Form KeyDown " + IntToStr(Key));
      Key = 0;  // eaten: the control never sees it
    }
  } spy;
  spy.seen = &seen;
  form_->OnKeyDown = TKeyEvent(&spy, &Spy::FormKey);
  TestKit::PressKey(VK_F2);
  EXPECT_EQ(seen, std::vector<String>{"Form KeyDown 113"});
  // The log is searched for the control's KeyDown entry alone; the other messages of the key are
  // not judged here.
  EXPECT_EQ(std::count(MessageLog().begin(), MessageLog().end(), "Edit1 KeyDown 113"), 0);
}

TEST_F(FormTest, AControlRefusingToLoseTheFocusKeepsIt) {
  TLogControl* edit1 = form_->Edit(1);
  TLogControl* edit2 = form_->Edit(2);
  edit1->RefuseExit = true;
  // The counter is not reset between tests, so only the difference is compared.
  const Integer beeps = BeepCount();
  TestKit::PressKey(VK_TAB);
  EXPECT_TRUE(edit1->Focused());
  TestKit::Click(edit2);
  EXPECT_TRUE(edit1->Focused());
  // The third attempt after Tab and a click; each is refused with one beep, which makes the 3
  // below.
  edit2->SetFocus();
  EXPECT_TRUE(edit1->Focused());
  EXPECT_EQ(form_->ActiveControl(), edit1);
  EXPECT_EQ(BeepCount() - beeps, 3);
  // The refusal comes before the other control is entered, so Edit2 must never log CM_ENTER.
  EXPECT_EQ(std::count(MessageLog().begin(), MessageLog().end(), "Edit2 CM_ENTER"), 0);
  // Once it lets go, the focus moves.
  edit1->RefuseExit = false;
  TestKit::Click(edit2);
  EXPECT_TRUE(edit2->Focused());
  EXPECT_EQ(Screen->ActiveControl(), edit2);
}

TEST_F(FormTest, MouseCaptureFollowsTheDragOutsideAndSuppressesTheClick) {
  TLogControl* edit1 = form_->Edit(1);
  TestKit::MouseDown(edit1, 5, 5);
  EXPECT_TRUE(edit1->MouseCapture());
  // Over Edit2, 28 pixels lower: the capture holder gets it in its own coordinates.
  TestKit::MouseMove(form_->Edit(2), 5, 5);
  TestKit::MouseUp(form_->Edit(2), 5, 5);
  EXPECT_FALSE(edit1->MouseCapture());
  // Edit2 lies 28 pixels lower, so its point 5,5 reaches Edit1 as 5,33. The release is outside
  // Edit1, so no click is logged.
  EXPECT_EQ(edit1->Mouse, (std::vector<String>{"down 5,5", "move 5,33", "up 5,33"}));
  edit1->Mouse.clear();
  TestKit::Click(edit1, 7, 8);
  // A release inside gives the click, and it is logged ahead of the "up".
  EXPECT_EQ(edit1->Mouse, (std::vector<String>{"down 7,8", "click", "up 7,8"}));
}

TEST_F(FormTest, DropDownWindowNeverTakesTheFocusAndAClickOutsideCancelsIt) {
  auto* drop = new TDropDown(form_.get());
  drop->SetBounds(48, 100, 120, 80);
  // Shows the window on top without activating it, so Edit1 can keep the focus.
  SetWindowPos(drop->Handle(), HWND_TOPMOST, 48, 100, 120, 80, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  TestKit::ProcessMessages();
  QWidget* w = drop->Widget();
  EXPECT_TRUE(w->isWindow());
  EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form_->Edit(1)->Focused());
  TestKit::Click(drop, 10, 10);  // inside: stays
  EXPECT_EQ(drop->Cancels, 0);
  EXPECT_TRUE(form_->Edit(1)->Focused());
  EXPECT_TRUE(IsWindowVisible(drop->Handle()));
  TestKit::Click(form_->Edit(2));  // outside: cancelled
  EXPECT_EQ(drop->Cancels, 1);
  // The window and the control's own Visible property must agree that it is hidden.
  EXPECT_FALSE(IsWindowVisible(drop->Handle()));
  EXPECT_FALSE(drop->Visible());
}

// The waiting repaints happen, and only they: the posted message and the timer still wait.
TEST_F(FormTest, UpdatingInvalidatedWindowsPaintsThemAndHandlesNothingElse) {
  TLogControl* edit2 = form_->Edit(2);
  // Finishes paints still due from showing the form, so the count taken next is steady.
  TestKit::ProcessMessages();
  const int paints = edit2->Paints;
  TickCount ticks;
  // Declared after the counter it ticks, so it is destroyed first and cannot call a dead object.
  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.SetOnTimer(TNotifyEvent(&ticks, &TickCount::Tick));
  PostMessage(edit2->Handle(), WM_USER + 7, 0, 0);
  edit2->Invalidate();
  // Lets the 1 ms timer fall due, so a tick count of 0 means the tick was left waiting and not
  // that it was too early.
  Sleep(5);
  UpdateInvalidatedWindows();
  EXPECT_EQ(edit2->Paints, paints + 1);
  EXPECT_EQ(ticks.Count, 0);
  TMsg msg;
  // Finding the message still queued proves that the update did not dispatch it.
  EXPECT_TRUE(PeekMessage(msg, edit2->Handle(), WM_USER + 7, WM_USER + 7, PM_REMOVE));
  // Nothing was invalidated since the last update, so the paint count must stay put.
  UpdateInvalidatedWindows();
  EXPECT_EQ(edit2->Paints, paints + 1);
}

// Updating a window paints it now when it waits for a paint, and only then.
TEST_F(FormTest, UpdatingAWindowPaintsItOnlyWhenAPaintWaits) {
  TLogControl* edit2 = form_->Edit(2);
  TestKit::ProcessMessages();
  const int paints = edit2->Paints;
  edit2->Update();
  EXPECT_EQ(edit2->Paints, paints);
  // Update paints at once; no messages are processed between this and the count check.
  edit2->Invalidate();
  edit2->Update();
  EXPECT_EQ(edit2->Paints, paints + 1);
  edit2->Update();
  EXPECT_EQ(edit2->Paints, paints + 1);
}

TEST_F(FormTest, PostedMessagesArePeekedRemovedAndDroppedForGoneWindows) {
  TLogControl* edit2 = form_->Edit(2);
  const Cardinal privateMsg = WM_USER + 102;
  PostMessage(edit2->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 4));
  PostMessage(edit2->Handle(), privateMsg, 5050, 0);
  TMsg msg;
  // Equal lower and upper bounds select one message, so the peek reaches past the press queued
  // before it. PM_NOREMOVE leaves it in place.
  ASSERT_TRUE(PeekMessage(msg, edit2->Handle(), privateMsg, privateMsg, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 5050);
  // Removing the waiting press: it never arrives.
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  const Cardinal named = RegisterWindowMessage("IPDATEPICKERDESTROYCALENDAR");
  // Names differing only in case give the same number, and registered numbers start at 0xC000.
  EXPECT_EQ(named, RegisterWindowMessage("ipdatepickerdestroycalendar"));
  EXPECT_GE(named, 0xC000u);
  // The handle is saved first, because the control cannot be asked for it once deleted.
  HWND gone = form_->Edit(1)->Handle();
  PostMessage(gone, privateMsg, 1, 0);
  delete form_->Edit(1);
  TestKit::ProcessMessages();
  // The press taken out earlier did not reach Edit2 while messages were processed.
  EXPECT_TRUE(edit2->Mouse.empty());
  // The message posted to the deleted window has been dropped and is not left in the queue.
  EXPECT_FALSE(PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(PostMessage(gone, privateMsg, 1, 0));
}

// A call-window hook hears a form's WM_WINDOWPOSCHANGED as the form is hidden, shown, moved,
// minimised and restored, with the form's state already new, and passes it on to the hook
// installed before it; once removed, it hears nothing more.
// What a call-window hook hears of a form's place: shown, hidden, moved elsewhere or a change of
// state, each with the form's visibility and window state as the hook reads them.
struct PlaceListener {
  TCustomForm* Form;
  // The last place noted, starting from the form's place when the listener is made; a move to this
  // same point is skipped.
  Integer LastX, LastY;
  std::vector<std::string> Heard;
  void Hear(LPARAM lParam) {
    // Two structures are nested here: the hook's lParam points to the sent message, whose own
    // lParam points to the window position.
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent->message != WM_WINDOWPOSCHANGED || sent->hwnd != Form->Handle()) return;
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
    // The order of the tests matters: showing or hiding wins over any move sent along with it.
    // Neither moved nor sized counts as a change of state, and a pure size change gives an empty
    // string.
    std::string what = pos->flags & SWP_SHOWWINDOW   ? "shown"
                       : pos->flags & SWP_HIDEWINDOW ? "hidden"
                       : !(pos->flags & SWP_NOMOVE)  ? "moved to " + std::to_string(pos->x) + "," + std::to_string(pos->y)
                       : (pos->flags & SWP_NOSIZE)   ? "state"
                                                     : "";
    // Neither a size change nor a move to where the form was is followed here.
    if (what.empty() || (what.starts_with("moved") && pos->x == LastX && pos->y == LastY)) return;
    LastX = pos->x;
    LastY = pos->y;
    what += (Form->Visible() ? " visible " : " invisible ") +
            std::string(GetEnumName(TypeInfo<TWindowState>(), Form->WindowState()));
    // Equal entries in a row are recorded once, so a change announced by several messages still
    // counts as one.
    if (Heard.empty() || Heard.back() != what) Heard.push_back(what);
  }
};

TEST_F(FormTest, TheCallWindowHookSeesTheFormsPlaceChangesWithItsNewState) {
  // The second listener is a copy taken before any event, so both start from the same place.
  PlaceListener first{form_.get(), form_->Left(), form_->Top(), {}}, second = first;
  // Installed first, so it is last in the chain: it returns 0 and passes nothing on.
  HHOOK earlier = SetWindowsHookEx(WH_CALLWNDPROC, [&](Integer, WPARAM, LPARAM l) -> LRESULT {
    first.Hear(l);
    return 0;
  }, nullptr, GetCurrentThreadId());
  // Declared before the hook is installed because the lambda refers to it; the handle is filled in
  // by the time later events call it.
  HHOOK later = nullptr;
  later = SetWindowsHookEx(WH_CALLWNDPROC, [&](Integer code, WPARAM w, LPARAM l) -> LRESULT {
    second.Hear(l);
    // Without this call the earlier hook would hear nothing while the later one is installed.
    return CallNextHookEx(later, code, w, l);
  }, nullptr, 0);
  ASSERT_NE(earlier, nullptr);
  ASSERT_NE(later, nullptr);
  // A different hook kind is refused with a null handle.
  EXPECT_EQ(SetWindowsHookEx(WH_CALLWNDPROC + 1, [](Integer, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0),
            nullptr);

  form_->Hide();
  form_->Show();
  // Only the place changes, width and height are passed back as they are, so the listeners record
  // a move.
  form_->SetBounds(70, 80, form_->Width(), form_->Height());
  TestKit::ProcessMessages();
  form_->SetWindowState(wsMinimized);
  TestKit::ProcessMessages();
  form_->SetWindowState(wsNormal);
  TestKit::ProcessMessages();
  const std::vector<std::string> expected{"hidden invisible wsNormal", "shown visible wsNormal",
                                          "moved to 70,80 visible wsNormal", "state visible wsMinimized",
                                          "state visible wsNormal"};
  EXPECT_EQ(second.Heard, expected);
  EXPECT_EQ(first.Heard, second.Heard) << "passed on by the later hook";

  EXPECT_TRUE(UnhookWindowsHookEx(later));
  // A handle can be removed once; the second attempt reports failure.
  EXPECT_FALSE(UnhookWindowsHookEx(later));
  second.Heard.clear();
  first.Heard.clear();
  // With the later hook gone, the earlier one is called directly and only its list grows.
  form_->Hide();
  EXPECT_TRUE(second.Heard.empty());
  EXPECT_EQ(first.Heard, std::vector<std::string>{"hidden invisible wsNormal"});
  EXPECT_TRUE(UnhookWindowsHookEx(earlier));
  form_->Show();
  // The single entry is the hiding recorded above; showing the form after the second removal adds
  // none.
  EXPECT_EQ(first.Heard.size(), 1u);
}

// --- Modal loops and the responder ---------------------------------------------------------

class ModalTest : public FormTest {};

TEST_F(ModalTest, TheResponderClicksTheDefaultButton) {
  std::unique_ptr<TKeyForm> dialog(NewForm<TKeyForm>(nullptr));
  dialog->SetName("Dialog");
  std::vector<TModalKind> kinds;
  TModalResponderScope scope([&](TModalRequest& r) {
    kinds.push_back(r.Kind);
    // The request names the running dialog, which is of the same class as the form that waits
    // behind it.
    EXPECT_EQ(r.Subject, dialog.get());
    // The calling form is disabled while the dialog runs.
    EXPECT_FALSE(form_->Widget()->isEnabled());
    TestKit::TypeText("x");
    // Enter reaches the dialog's default button, whose click closes the loop with mrOk.
    TestKit::PressKey(VK_RETURN);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(kinds, std::vector<TModalKind>{mkForm});
  EXPECT_FALSE(dialog->Visible());
  // The calling form is usable again as soon as ShowModal returns.
  EXPECT_TRUE(form_->Widget()->isEnabled());
  EXPECT_EQ(dialog->OkClicks, 1);
  EXPECT_NE(std::find(MessageLog().begin(), MessageLog().end(), "Edit1 KeyPress x"), MessageLog().end());
}

TEST_F(ModalTest, EscapeCancelsAndCloseQueryCanRefuse) {
  std::unique_ptr<TKeyForm> dialog(NewForm<TKeyForm>(nullptr));
  dialog->SetName("Dialog");
  {
    TModalResponderScope scope([](TModalRequest&) { TestKit::PressKey(VK_ESCAPE); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
  }
  struct Refuse : TObject {
    void Query(TObject*, bool& CanClose) { CanClose = false; }
  } refuse;
  dialog->OnCloseQuery = TCloseQueryEvent(&refuse, &Refuse::Query);
  // Asks to close with mrOk, but the close query says no. ShowModal then raises instead of waiting
  // for an answer that cannot come, and the dialog is hidden all the same.
  TModalResponderScope scope([&](TModalRequest&) { dialog->SetModalResult(mrOk); });
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
  EXPECT_FALSE(dialog->Visible());
}

TEST_F(ModalTest, AnExceptionInTheLoopRestoresCursorAndWindows) {
  std::unique_ptr<TKeyForm> dialog(NewForm<TKeyForm>(nullptr));
  dialog->SetName("Dialog");
  // The loop shows the default cursor while it runs and must put this one back, even when left by
  // an exception.
  Screen->SetCursor(crHourGlass);
  {
    TModalResponderScope scope([&](TModalRequest&) {
      EXPECT_EQ(Screen->Cursor(), crDefault);
      throw EConvertError("'x' is not a valid integer value");
    });
    EXPECT_THROW(dialog->ShowModal(), EConvertError);
  }
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  // The screen object is shared, so the cursor is reset for the tests that follow.
  Screen->SetCursor(crDefault);
  EXPECT_TRUE(form_->Widget()->isEnabled());
  EXPECT_FALSE(dialog->Visible());
  // The modal mark must be cleared too.
  EXPECT_FALSE(dialog->FormState().Contains(fsModal));
  // A visible form cannot go modal.
  EXPECT_THROW(form_->ShowModal(), EInvalidOperation);
}

TEST_F(ModalTest, MessageBoxesAreAnsweredByTheResponder) {
  std::vector<TModalRequest> seen;
  Integer answer = 0;
  TModalResponderScope scope([&](TModalRequest& r) {
    // Copied before the answer is filled in, so the stored request is what the box asked.
    seen.push_back(r);
    r.Result = answer;
  });
  answer = mrNo;
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Kind, mkMessage);
  EXPECT_EQ(seen[0].Caption, "Confirm");
  EXPECT_EQ(seen[0].Text, "Save changes?");
  EXPECT_EQ(seen[0].DialogType, mtConfirmation);
  answer = 0;  // the default button
  EXPECT_EQ(MessageDlg("Delete?", mtWarning, TMsgDlgButtons{mbYes, mbNo}), mrYes);
  // The answer is still 0, so the default button decides, and MB_DEFBUTTON2 makes that the second
  // one, No.
  EXPECT_EQ(ShowMessageBox("Terminate processing ?", "Payroll", MB_YESNO | MB_DEFBUTTON2), IDNO);
  answer = mrAbort;  // a button the box does not have
  EXPECT_THROW(MessageDlg("Only OK", mtInformation, TMsgDlgButtons{mbOK}), EInvalidOperation);
  answer = mrOk;
  // Leaves only the request from ShowMessage to be counted.
  seen.clear();
  ShowMessage("Done");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Buttons, static_cast<Integer>(TMsgDlgButtons{mbOK}.Bits()));
  answer = mrOk;
  // OK without typing returns the text offered at the start.
  EXPECT_EQ(InputBox("Year", "Enter the year", "1999"), "1999");
}

TEST_F(ModalTest, ExceptionsInHandlersEndInTheApplicationsErrorBox) {
  std::vector<TModalRequest> seen;
  TModalResponderScope scope([&](TModalRequest& r) { seen.push_back(r); });
  struct Thrower : TObject {
    bool abort = false;
    void Click(TObject*) {
      // Raises the silent exception, so the line below is not reached.
      if (abort) Abort();
      throw EConvertError("'abc' is not a valid integer value");
    }
  } thrower;
  form_->Edit(2)->OnClick = TNotifyEvent(&thrower, &Thrower::Click);
  TestKit::Click(form_->Edit(2));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Kind, mkMessage);
  EXPECT_EQ(seen[0].DialogType, mtError);
  // The box closes the message with a full stop that the exception text lacks.
  EXPECT_EQ(seen[0].Text, "'abc' is not a valid integer value.");
  // The silent exception shows nothing; the runtime's hook reaches the same box.
  thrower.abort = true;
  TestKit::Click(form_->Edit(2));
  EXPECT_EQ(seen.size(), 1u);
  try {
    throw EInOutError("File not found", 2);
  } catch (...) {
    // Takes no argument, so it is called inside the catch block, where the exception is still the
    // current one.
    HandleApplicationException();
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Text, "File not found.");
}

class TNoLayoutForm : public TForm {
  KOVAR_CLASS(TNoLayoutForm, TForm)
  explicit TNoLayoutForm(TComponent* AOwner) : TForm(AOwner) {}
};

TEST_F(FormTest, ReleaseFreesTheFormAfterPendingMessagesAndAFormWithoutLayoutIsAnError) {
  auto* other = NewForm<TKeyForm>(Application);
  other->SetName("Other");
  other->Show();
  TestKit::ProcessMessages();
  const int forms = Screen->FormCount();
  other->Release();
  // Release alone changes nothing; the form goes when the queue is processed, and the count then
  // falls by one.
  EXPECT_EQ(Screen->FormCount(), forms);
  TestKit::ProcessMessages();
  EXPECT_EQ(Screen->FormCount(), forms - 1);
  try {
    // The delete only matters if the form is wrongly built; as expected, the constructor function
    // throws first.
    delete NewForm<TNoLayoutForm>(nullptr);
    FAIL() << "a form class without layout was built";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource TNoLayoutForm not found");
  }
  // The failed form must leave no entry in the screen's list.
  EXPECT_EQ(Screen->FormCount(), forms - 1);
}

TEST_F(FormTest, ScreenshotOfTheSampleFormIsSavedAsPng) {
  // A folder of this run's own: several test runs share the program folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-form-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const String file = (folder / "sample-form.png").string();
  TestKit::SaveScreenshot(form_.get(), file);
  QImage image(QString::fromStdString(file));
  // The image is already in memory, and removing the folder before the checks means a failing one
  // leaves no files behind.
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 260);
  EXPECT_EQ(image.height(), 120);
  // Form background, and the default button's black frame drawn by its Paint.
  EXPECT_EQ(PixelToColor(image.pixel(250, 5)), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelToColor(image.pixel(96, 90)), clBlack);
  EXPECT_EQ(PixelToColor(image.pixel(10, 30)), ColorToRGB(clWindow));
  EXPECT_GT(form_->Edit(1)->Paints, 0);
  // The folder was removed above and "gone" was never made, so the file cannot be created.
  EXPECT_THROW(TestKit::SaveScreenshot(form_.get(), (folder / "gone" / "x.png").string()), EFCreateError);
}

}  // namespace

namespace {

// Keeps the lines that hold the part anywhere, in log order, so a search for "WM_KEYUP 27" skips
// the CN_KEYUP entries.
std::vector<String> LinesContaining(const std::vector<String>& lines, const String& part) {
  std::vector<String> found;
  for (const String& line : lines)
    if (line.find(part) != String::npos) found.push_back(line);
  return found;
}

}  // namespace

// Keys the program received but has not handled: peeking shows and takes them without
// dispatching anything, an Escape press taken out never arrives (nor its character), and the
// other keys reach the focused control afterwards in their order.
TEST_F(FormTest, WaitingKeyInputIsPeekedAndTakenWithoutDispatchingAnything) {
  TLogControl* edit1 = form_->Edit(1);
  TickCount ticks;
  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.SetOnTimer(TNotifyEvent(&ticks, &TickCount::Tick));
  const Cardinal privateMsg = WM_USER + 9;
  TestKit::QueueKey('A');
  TestKit::QueueKey(VK_ESCAPE);
  TestKit::QueueKey('B');
  PostMessage(form_->Edit(2)->Handle(), privateMsg, 0, 0);
  // Makes the timer due, so the count of 0 further down shows that peeking dispatched no tick.
  Sleep(5);
  TMsg msg;
  // The waiting keys show up as messages for the focused control, oldest first, so the A is found.
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, edit1->Handle());
  EXPECT_EQ(msg.wParam, WPARAM{'A'});
  ASSERT_TRUE(PeekMessage(msg, edit1->Handle(), WM_KEYUP, WM_KEYUP, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, WPARAM{'A'});
  // Edit2 has a private message waiting but no keys, as it does not have the focus.
  EXPECT_FALSE(PeekMessage(msg, form_->Edit(2)->Handle(), WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
  // Takes the Escape press from between the two letters; the second call finds none left.
  EXPECT_TRUE(Application->TakeKeyPress(VK_ESCAPE));
  EXPECT_FALSE(Application->TakeKeyPress(VK_ESCAPE));
  EXPECT_TRUE(MessageLog().empty());
  EXPECT_EQ(ticks.Count, 0);
  TestKit::ProcessMessages();
  // The letters arrive in the order queued, as the characters "a" (97) and "b" (98).
  EXPECT_EQ(LinesContaining(MessageLog(), "Edit1 WM_CHAR"),
            (std::vector<String>{"Edit1 WM_CHAR 97", "Edit1 WM_CHAR 98"}));
  EXPECT_TRUE(LinesContaining(MessageLog(), "WM_KEYDOWN 27").empty());
  EXPECT_TRUE(LinesContaining(MessageLog(), "DIALOGKEY 27").empty());
  // Only the press was taken out, so the release of Escape still arrives, once.
  EXPECT_EQ(LinesContaining(MessageLog(), "WM_KEYUP 27").size(), 1u);
  EXPECT_FALSE(PeekMessage(msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_NOREMOVE));
  // A press taken out with PeekMessage never arrives either.
  MessageLog().clear();
  TestKit::QueueKey('C');
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  TestKit::ProcessMessages();
  // The character comes from the press, so with the press removed no WM_CHAR follows.
  EXPECT_TRUE(LinesContaining(MessageLog(), "WM_CHAR").empty());
}
