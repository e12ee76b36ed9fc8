// Forms on a real X display with a window manager (scripts/real-display): clicks of the real
// pointer on the close boxes the manager draws, maximise requests, and bounds on the screen.
// Only scripts/real-display starts the manager; the plain run on a virtual display skips these.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtWidgets/QMessageBox>
#include <chrono>
#include <signal.h>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/RealDisplaySupport.h"

namespace {

// Clicks and waits are named in full: the real-input driver of the other cases in this program
// has functions of the same names.
using RealDisplay::CentreOf;
using RealDisplay::CloseBoxOf;
using RealDisplay::CloseRequests;
using RealDisplay::EndsModal;
using RealDisplay::Framed;
using RealDisplay::RunsModal;
using RealDisplay::ScreenGeometry;
using RealDisplay::StepsWhen;
using RealDisplay::TitleBarOf;

struct CloseLog : TObject {
  int Queries = 0;
  void CloseQuery(TObject*, bool&) { ++Queries; }
};

std::unique_ptr<TForm> NewShownForm(const String& Caption, TRect Bounds, TFormBorderStyle Style = bsSizeable) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBorderStyle(Style);
  form->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  form->SetCaption(Caption);
  return form;
}

// The start form's close box while a dialog is modal above it: the request reaches the form
// and is refused there, the dialog stays; once the dialog has ended, the same click closes.
TEST(RealWindowTest, TheCloseBoxOfAFormUnderAModalFormIsRefusedUntilItEnds) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  auto start = NewShownForm("Start", Rect(60, 80, 520, 420));
  CloseLog log;
  start->OnCloseQuery = TCloseQueryEvent(&log, &CloseLog::CloseQuery);
  start->Show();
  auto dialog = NewShownForm("Dialog", Rect(300, 300, 600, 480), bsDialog);
  CloseRequests toStart(start->Widget());

  StepsWhen steps([&] { return RunsModal(dialog.get()) && Framed(start->Widget()); }, [&] {
    EndsModal ends(dialog.get());
    ASSERT_TRUE(RealDisplay::Click(CloseBoxOf(start->Widget())));
    ASSERT_TRUE(RealDisplay::WaitUntil([&] { return toStart.Count() == 1; }));
    TestKit::ProcessMessages();
    EXPECT_EQ(log.Queries, 0);
    EXPECT_TRUE(start->Visible());
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    dialog->SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(steps.Ran());
  EXPECT_TRUE(start->Visible());

  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return start->Widget()->isEnabled(); }));
  ASSERT_TRUE(RealDisplay::Click(CloseBoxOf(start->Widget())));
  EXPECT_TRUE(RealDisplay::WaitUntil([&] { return !start->Visible(); }));
  EXPECT_EQ(log.Queries, 1);
}

// A modal form above a modal form (a preview opened from a dialog): the lower one's close box
// is refused, not kept and carried out once the upper one ends.
TEST(RealWindowTest, TheCloseBoxOfAModalFormUnderAnotherIsNotCarriedOutLater) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  auto dialog = NewShownForm("Dialog", Rect(60, 80, 520, 420), bsDialog);
  auto preview = NewShownForm("Preview", Rect(300, 300, 800, 700));
  CloseRequests toDialog(dialog->Widget());

  std::unique_ptr<StepsWhen> previewSteps;
  TModalResult previewResult = mrNone;
  StepsWhen steps([&] { return RunsModal(dialog.get()); }, [&] {
    EndsModal ends(dialog.get());
    previewSteps = std::make_unique<StepsWhen>([&] { return RunsModal(preview.get()); }, [&] {
      EndsModal endsPreview(preview.get());
      ASSERT_TRUE(RealDisplay::Click(CloseBoxOf(dialog->Widget())));
      ASSERT_TRUE(RealDisplay::WaitUntil([&] { return toDialog.Count() == 1; }));
      TestKit::ProcessMessages();
      EXPECT_EQ(dialog->ModalResult(), mrNone);
      preview->SetModalResult(mrOk);
    });
    previewResult = preview->ShowModal();
    // Still open with nothing pending: its own close box now ends it.
    TestKit::ProcessMessages();
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    ASSERT_TRUE(RealDisplay::WaitUntil([&] { return dialog->Widget()->isEnabled(); }));
    ASSERT_TRUE(RealDisplay::Click(CloseBoxOf(dialog->Widget())));
    ASSERT_TRUE(RealDisplay::WaitUntil([&] { return toDialog.Count() == 2; }));
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(steps.Ran());
  EXPECT_TRUE(previewSteps && previewSteps->Ran());
  EXPECT_EQ(previewResult, mrOk);
}

// Steps that stop (a check failed) inside a modal form end it; a form that asks whether to save
// as it closes gets its answer, No, from the ending, and the test goes on to its end with the
// failure told instead of waiting under the box.
struct AsksToSave : TObject {
  TModalResult Answer = mrNone;
  void CloseQuery(TObject*, bool& CanClose) {
    Answer = MessageDlg("Save changes to the layout?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0);
    CanClose = Answer != mrCancel;
  }
};

TEST(RealWindowTest, AFormEndedAfterAFailedStepHasItsSavePromptAnsweredNo) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  auto designer = NewShownForm("Designer", Rect(60, 80, 520, 420));
  AsksToSave asks;
  designer->OnCloseQuery = TCloseQueryEvent(&asks, &AsksToSave::CloseQuery);
  StepsWhen steps([&] { return RunsModal(designer.get()); }, [&] { EndsModal ends(designer.get()); });
  TModalResult result = mrNone;
  EXPECT_NONFATAL_FAILURE(result = designer->ShowModal(), "a box asked as the steps' form was ended: Save changes");
  EXPECT_EQ(result, mrAbort);
  EXPECT_EQ(asks.Answer, mrNo);
  EXPECT_FALSE(QApplication::activeModalWidget());
}

// The window manager focuses and raises the window a person clicks: it grabs the button, and the
// server holds the click back until the manager lets it through to the program. The driver's
// click returns once the program has it all the same. The manager is stopped while the click
// goes and resumed half a second later, as a busy machine would have it.
struct Clicks : TObject {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

TEST(RealWindowTest, AClickTheWindowManagerHoldsBackHasReachedTheProgramWhenTheDriverReturns) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  ASSERT_TRUE(RealInput::Available()) << RealInput::WhyUnavailable();
  const char* manager = std::getenv("KOVAR_WINDOW_MANAGER_PID");
  ASSERT_NE(manager, nullptr) << "scripts/real-display names the window manager's process";
  const auto pid = static_cast<pid_t>(std::atol(manager));
  ASSERT_GT(pid, 0);
  auto form = NewShownForm("Held", Rect(60, 80, 420, 300));
  auto* button = RealInput::Place<TButton>(form.get(), Rect(20, 20, 140, 50));
  Clicks clicks;
  button->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
  form->Show();
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return Framed(form->Widget()); }));
  ASSERT_TRUE(RealInput::MoveTo(RealInput::ScreenPointOf(button)));

  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  std::thread resumes([pid] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGCONT);
  });
  const bool sent = RealInput::Press() && RealInput::Release();
  const int clicked = clicks.Count;
  resumes.join();
  RealInput::Neutral();
  EXPECT_TRUE(sent);
  EXPECT_EQ(clicked, 1) << "the click reached the button before the driver returned";
}

// A double click on the title bar asks the window manager to maximise: a sizeable form fills
// the screen and is restored by the next one, a dialog frame keeps its size. A sizeable form
// maximised by the program afterwards shows when the manager has answered.
TEST(RealWindowTest, ADialogFrameKeepsItsSizeWhenAskedToMaximise) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  auto dialog = NewShownForm("Dialog", Rect(100, 100, 460, 340), bsDialog);
  auto sizeable = NewShownForm("Sizeable", Rect(560, 100, 860, 340));
  dialog->Show();
  sizeable->Show();
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return Framed(dialog->Widget()) && Framed(sizeable->Widget()); }));
  // The window's own area spans the screen; a window manager may keep a one-pixel border of a
  // maximised frame beyond the screen's edges.
  auto fillsTheScreen = [](TForm* form) {
    const QRect frame = form->Widget()->frameGeometry();
    return form->Widget()->geometry().width() == ScreenGeometry().width() && frame.left() <= 0 &&
           frame.right() >= ScreenGeometry().right();
  };
  ASSERT_TRUE(RealDisplay::DoubleClick(TitleBarOf(sizeable->Widget())));
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return fillsTheScreen(sizeable.get()) && sizeable->WindowState() == wsMaximized; }));
  EXPECT_EQ(sizeable->Width(), sizeable->Widget()->width());
  ASSERT_TRUE(RealDisplay::DoubleClick(TitleBarOf(sizeable->Widget())));
  // Restored in size and in state, or the program's maximise below would change nothing.
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return sizeable->Width() == 300 && sizeable->WindowState() == wsNormal; }));

  const QRect before = dialog->Widget()->geometry();
  ASSERT_TRUE(RealDisplay::DoubleClick(TitleBarOf(dialog->Widget())));
  sizeable->SetWindowState(wsMaximized);
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return fillsTheScreen(sizeable.get()); }));
  TestKit::ProcessMessages();
  EXPECT_EQ(dialog->Widget()->geometry(), before);
  EXPECT_EQ(dialog->Width(), 360);
  EXPECT_EQ(dialog->Height(), 240);

  // A message box likewise; the sizeable form restored by the program shows the answer.
  QSize boxSize;
  auto shownBox = [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && Framed(box) ? box : nullptr;
  };
  StepsWhen boxSteps([&] { return shownBox() != nullptr; }, [&] {
    QMessageBox* box = shownBox();
    if (!box) {
      // Never framed in time (the failure is recorded): still end the box, or the test waits forever.
      if (auto* unframed = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) unframed->reject();
      return;
    }
    struct Answer {
      QMessageBox* Box;
      ~Answer() { Box->reject(); }
    } answer{box};
    boxSize = box->size();
    ASSERT_TRUE(RealDisplay::DoubleClick(TitleBarOf(box)));
    sizeable->SetWindowState(wsNormal);
    EXPECT_TRUE(RealDisplay::WaitUntil([&] { return sizeable->Width() == 300 && !sizeable->Widget()->isMaximized(); }));
    TestKit::ProcessMessages();
    EXPECT_EQ(box->size(), boxSize);
    EXPECT_FALSE(box->isMaximized());
  });
  MessageDlg("Post the journal?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
  EXPECT_FALSE(boxSize.isEmpty());
}

}  // namespace

namespace {

// The call-window hook hears the form's WM_WINDOWPOSCHANGED as the window manager minimises
// and restores it, with the new state readable then; once removed, it hears nothing.
TEST(RealWindowTest, TheCallWindowHookHearsAFormMinimisedAndRestored) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  auto form = NewShownForm("Hooked", Rect(100, 100, 400, 300));
  form->Show();
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return Framed(form->Widget()); }));
  std::vector<TWindowState> states;
  int calls = 0;
  HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, [&](Integer, WPARAM, LPARAM l) -> LRESULT {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(l);
    if (sent->message != WM_WINDOWPOSCHANGED || sent->hwnd != form->Handle()) return 0;
    ++calls;
    if (states.empty() || states.back() != form->WindowState()) states.push_back(form->WindowState());
    return 0;
  }, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  form->SetWindowState(wsMinimized);
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return !states.empty() && states.back() == wsMinimized; }));
  form->SetWindowState(wsNormal);
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return states.back() == wsNormal && form->Widget()->isVisible(); }));
  EXPECT_EQ(states.front(), wsMinimized) << "no call before the minimising";
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  const int heard = calls;
  form->SetWindowState(wsMinimized);
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return !form->Widget()->isVisible() || form->Widget()->isMinimized(); }));
  TestKit::ProcessMessages();
  EXPECT_EQ(calls, heard);
}

// A form under a modal one takes no click: its page control's other tab and its button stay as
// they were while the modal form runs (a view's preview above the designer), and answer again
// once it has ended.
TEST(RealWindowTest, AFormUnderAModalFormTakesNoClickOnItsTabsOrButtons) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  auto designer = NewShownForm("Designer", Rect(60, 80, 520, 420));
  auto* pages = new TPageControl(designer.get());
  pages->SetParent(designer.get());
  pages->SetBounds(10, 10, 300, 200);
  for (const char* caption : {"Design", "Preview"}) {
    auto* sheet = new TTabSheet(designer.get());
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
  }
  pages->SetActivePageIndex(0);
  auto* button = new TButton(designer.get());
  button->SetParent(designer.get());
  button->SetBounds(10, 230, 100, 30);
  Clicks clicks;
  button->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
  designer->Show();
  auto preview = NewShownForm("Preview", Rect(560, 300, 900, 600));
  const auto previewTab = [&] {
    const TRect tab = pages->TabRect(1);
    return pages->Widget()->mapToGlobal(QPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
  };
  StepsWhen steps([&] { return RunsModal(preview.get()) && Framed(designer->Widget()); }, [&] {
    EndsModal ends(preview.get());
    for (int i = 0; i < 2; ++i) {
      RealDisplay::WaitOutDoubleClickTime();
      ASSERT_TRUE(RealDisplay::Click(previewTab()));
      RealDisplay::WaitOutDoubleClickTime();
      ASSERT_TRUE(RealDisplay::Click(CentreOf(button->Widget())));
    }
    // Time for anything the clicks set going to arrive.
    RealDisplay::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(pages->ActivePageIndex(), 0) << "the tab under the modal form answered";
    EXPECT_EQ(clicks.Count, 0) << "the button under the modal form answered";
    preview->SetModalResult(mrOk);
  });
  EXPECT_EQ(preview->ShowModal(), mrOk);
  EXPECT_TRUE(steps.Ran());
  ASSERT_TRUE(RealDisplay::WaitUntil([&] { return designer->Widget()->isEnabled(); }));
  RealDisplay::WaitOutDoubleClickTime();
  ASSERT_TRUE(RealDisplay::ClickUntil(pages->Widget(), previewTab, [&] { return pages->ActivePageIndex() == 1; },
                                      "the tab after the modal form"));
}

}  // namespace
