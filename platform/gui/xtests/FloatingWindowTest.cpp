// Floating tool windows on a virtual X display, with the real pointer and keys: a top-level
// window that belongs to a form through the control tree, stays above it, shows and hides with
// it, takes clicks without taking the form's activation, and gives the keys to an edit of its
// own only when that edit is clicked.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/tests/FormTestSupport.h"
#include "platform/gui/xtests/PlacedControl.h"

namespace {

using namespace RealInput;

// The child control of the form that a floating window hangs from in the control tree.
class TFloatHost : public TWinControl {
  KOVAR_CLASS(TFloatHost, TWinControl)
  using TWinControl::TWinControl;
};

// A tool window: a popup with a caption and a sizing frame while its parent is a float host,
// a child window with a thin frame in any other parent.
class TToolWin : public TCustomControl {
  KOVAR_CLASS(TToolWin, TCustomControl)

  explicit TToolWin(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clLime); }
  std::vector<std::string> Log;
  int VisibleChanges = 0;
  int Cancels = 0;
  bool KeepHidden = false;
  // What the owner form's ActiveControl became on deactivation, and whether that raised.
  TWinControl* FloatHost = nullptr;
  bool SettingActiveControlRaised = false;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    if (dynamic_cast<TFloatHost*>(Parent())) Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER | WS_THICKFRAME;
  }

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_NCCALCSIZE, WMNCCalcSize)
    KOVAR_MESSAGE(WM_MOUSEACTIVATE, WMMouseActivate)
    KOVAR_MESSAGE(WM_ACTIVATE, WMActivate)
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChangedCounted)
    KOVAR_MESSAGE(CM_SHOWINGCHANGED, CMShowingChangedKept)
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
    KOVAR_MESSAGE(WM_CLOSE, WMClose)
  KOVAR_END_MESSAGE_MAP

  void WMNCCalcSize(TMessage& Message) {
    TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
    const Integer frame = Floats() || dynamic_cast<TFloatHost*>(Parent()) ? 4 : 2;
    const Integer caption = frame == 4 ? GetSystemMetrics(SM_CYSMCAPTION) : 0;
    r.Left += frame;
    r.Top += frame + caption;
    r.Right -= frame;
    r.Bottom -= frame;
  }
  void WMMouseActivate(TMessage& Message) { Message.Result = MA_NOACTIVATE; }
  void WMActivate(TMessage& Message) {
    Log.push_back("activate " + std::to_string(Message.WParam));
    if (Message.WParam != 0 || !FloatHost) return;
    try {
      GetParentForm(this)->SetActiveControl(FloatHost);
    } catch (...) {
      SettingActiveControlRaised = true;
    }
  }
  void CMVisibleChangedCounted(TMessage& Message) {
    ++VisibleChanges;
    KOVAR_INHERITED_MESSAGE(Message);
  }
  void CMShowingChangedKept(TMessage& Message) {
    if (KeepHidden && Floats())
      SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    else
      KOVAR_INHERITED_MESSAGE(Message);
  }
  void CMCancelMode(TMessage&) { ++Cancels; }
  void WMClose(TMessage&) { Log.push_back("close"); }
};

struct Clicks : TObject {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

class FloatingWindowTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 360, 240);
    form_->SetCaption("Owner");
    formEdit_ = Place<TEdit>(form_.get(), Rect(20, 20, 200, 41));
    dock_ = Place<TPanel>(form_.get(), Rect(20, 120, 320, 180));
    host_ = Place<TFloatHost>(form_.get(), Rect(0, 0, 0, 0));
    tool_ = new TToolWin(form_.get());
    tool_->SetParent(host_);
    // Over the form's right edge and beyond it, in screen coordinates.
    tool_->SetBounds(340, 100, 200, 120);
    button_ = new TSpeedButton(form_.get());
    button_->SetParent(tool_);
    button_->SetBounds(8, 8, 60, 24);
    button_->OnClick = TNotifyEvent(&clicks_, &Clicks::Click);
    toolEdit_ = new TEdit(form_.get());
    toolEdit_->SetParent(tool_);
    toolEdit_->SetBounds(8, 50, 150, 21);
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }
  template <typename T>
  T* Place(TWinControl* Parent, TRect Bounds) { return PlaceControl<T>(Parent, form_.get(), Bounds); }
  // Hidden and shown again. Without a window manager nothing activates it then: Qt still takes
  // the hidden window for the focused one and asks the server for nothing.
  bool ShownAgain() {
    form_->Show();
    return WaitUntil([&] { return OnScreen(form_.get()); });
  }
  bool Started() {
    if (!ShowActive(form_.get())) return false;
    if (!WaitUntil([&] { return OnScreen(tool_); })) return false;
    if (!Click(ScreenPointOf(formEdit_))) return false;
    return WaitUntil([&] { return formEdit_->Focused(); });
  }
  // The program stays the active one: its form is the active form and Qt has an active window.
  bool ProgramActive() { return Application->Active() && QApplication::activeWindow() != nullptr; }
  bool Shows(const QImage& Picture, TControl* Control, Integer X, Integer Y, QRgb Colour) {
    return Picture.pixel(ScreenPointOf(Control, X, Y)) == Colour;
  }

  std::unique_ptr<TForm> form_;
  TEdit* formEdit_ = nullptr;
  TPanel* dock_ = nullptr;
  TFloatHost* host_ = nullptr;
  TToolWin* tool_ = nullptr;
  TSpeedButton* button_ = nullptr;
  TEdit* toolEdit_ = nullptr;
  Clicks clicks_;
};

const QRgb kLime = qRgb(0, 255, 0);

TEST_F(FloatingWindowTest, AClickOnItsButtonLeavesTheFormActiveAndItsEditFocused) {
  ASSERT_TRUE(Started());
  QWidget* window = tool_->Widget();
  EXPECT_TRUE(tool_->Floats());
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowHandle()->transientParent(), form_->Widget()->windowHandle());
  ASSERT_TRUE(Click(ScreenPointOf(button_)));
  ASSERT_TRUE(WaitUntil([&] { return clicks_.Count == 1; }));
  EXPECT_TRUE(form_->Active());
  EXPECT_EQ(QApplication::activeWindow(), form_->Widget());
  EXPECT_TRUE(formEdit_->Focused());
  EXPECT_TRUE(tool_->Log.empty());
  ASSERT_TRUE(TypeText("ab"));
  EXPECT_EQ(formEdit_->Text(), "ab");
  EXPECT_EQ(toolEdit_->Text(), "");
  // A click on the form neither closes nor cancels it; it stays above the form, beside it.
  ASSERT_TRUE(Click(ScreenPointOf(form_.get(), 250, 200)));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(tool_->Cancels, 0);
  QImage picture;
  const bool shown = WaitUntil([&] {
    picture = ScreenPicture();
    return Shows(picture, tool_, 2, 60, kLime) && Shows(picture, tool_, tool_->ClientWidth() - 2, 60, kLime);
  });
  EXPECT_TRUE(shown) << "the floating window is not on top of its form and beside it";
  EXPECT_LT(ScreenPointOf(tool_, 2, 60).x(), form_->Left() + form_->Width());
  EXPECT_GT(ScreenPointOf(tool_, tool_->ClientWidth() - 2, 60).x(), form_->Left() + form_->Width());
}

TEST_F(FloatingWindowTest, AClickOnItsEditActivatesItAndAClickBackOnTheFormActivatesTheForm) {
  ASSERT_TRUE(Started());
  tool_->FloatHost = host_;
  ASSERT_TRUE(Click(ScreenPointOf(toolEdit_)));
  ASSERT_TRUE(WaitUntil([&] { return toolEdit_->Focused() && tool_->Widget()->isActiveWindow(); }))
      << "the floating window's edit never got the focus";
  EXPECT_TRUE(ProgramActive());
  EXPECT_EQ(form_->FocusedControl(), toolEdit_);
  EXPECT_EQ(tool_->Log, (std::vector<std::string>{"activate 1"}));
  ASSERT_TRUE(TypeText("xy"));
  EXPECT_EQ(toolEdit_->Text(), "xy");
  EXPECT_EQ(formEdit_->Text(), "");
  EXPECT_TRUE(ProgramActive());

  ASSERT_TRUE(Click(ScreenPointOf(formEdit_)));
  ASSERT_TRUE(WaitUntil([&] { return formEdit_->Focused() && form_->Active(); }))
      << "the form's edit never got the focus back";
  EXPECT_EQ(tool_->Log, (std::vector<std::string>{"activate 1", "activate 0"}));
  EXPECT_FALSE(tool_->SettingActiveControlRaised);
  EXPECT_TRUE(ProgramActive());
  ASSERT_TRUE(TypeText("z"));
  EXPECT_EQ(formEdit_->Text(), "z");
  EXPECT_EQ(toolEdit_->Text(), "xy");

  // Given the focus by the program, the edit there activates the floating window too.
  toolEdit_->SetText("");
  toolEdit_->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return tool_->Widget()->isActiveWindow(); }));
  ASSERT_TRUE(TypeText("w"));
  EXPECT_EQ(toolEdit_->Text(), "w");
  EXPECT_EQ(formEdit_->Text(), "z");
}

TEST_F(FloatingWindowTest, ItHidesAndComesBackWithTheFormOrAsItsShowingUpdateSays) {
  ASSERT_TRUE(Started());
  QWidget* window = tool_->Widget();
  // The window hidden and shown apart from Visible, the form staying active.
  const int changes = tool_->VisibleChanges;
  SetWindowPos(tool_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(IsWindowVisible(tool_->Handle()));
  EXPECT_TRUE(tool_->Visible());
  EXPECT_EQ(tool_->VisibleChanges, changes);
  ShowWindow(tool_->Handle(), SW_SHOWNA);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(tool_); }));
  EXPECT_EQ(tool_->VisibleChanges, changes);

  // Raised without being activated; a close request reaches its window procedure.
  SetWindowPos(tool_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(tool_->Log, (std::vector<std::string>{"close"}));
  EXPECT_TRUE(form_->Active());
  EXPECT_TRUE(formEdit_->Focused());

  // With the form.
  form_->Hide();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(tool_->Visible());
  ASSERT_TRUE(ShownAgain());
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(tool_); })) << "it did not come back with the form";

  // A showing update that keeps it hidden wins over the form showing again.
  tool_->KeepHidden = true;
  form_->Hide();
  ASSERT_TRUE(ShownAgain());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(tool_->Visible());
  tool_->KeepHidden = false;
  form_->Hide();
  ASSERT_TRUE(ShownAgain());
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(tool_); }));
  EXPECT_EQ(tool_->VisibleChanges, changes);
}

TEST_F(FloatingWindowTest, DockedAndFloatedAgainItKeepsItsChildrenAndItsPlace) {
  ASSERT_TRUE(Started());
  toolEdit_->SetText("hello");
  toolEdit_->SetSelStart(2);
  const HWND editWindow = toolEdit_->Handle();
  const TPoint floatedAt = tool_->ClientOrigin();
  const TRect floatBounds = tool_->BoundsRect();

  tool_->SetParent(dock_);
  tool_->SetBounds(0, 0, 200, 40);
  EXPECT_FALSE(tool_->Floats());
  EXPECT_FALSE(tool_->Widget()->isWindow());
  EXPECT_EQ(tool_->Widget()->parentWidget(), dock_->Widget());
  EXPECT_EQ(tool_->ClientRect(), Rect(0, 0, 196, 36));
  EXPECT_EQ(tool_->ClientOrigin(), dock_->ClientToScreen(Point(2, 2)));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(tool_) && tool_->Widget()->isVisible(); }));

  tool_->SetParent(host_);
  tool_->SetBoundsRect(floatBounds);
  EXPECT_TRUE(tool_->Floats());
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(tool_); }));
  EXPECT_EQ(tool_->ClientOrigin(), floatedAt);
  EXPECT_EQ(toolEdit_->Handle(), editWindow);
  EXPECT_EQ(toolEdit_->Text(), "hello");
  EXPECT_EQ(toolEdit_->SelStart(), 2);
  QImage picture;
  EXPECT_TRUE(WaitUntil([&] {
    picture = ScreenPicture();
    return Shows(picture, tool_, tool_->ClientWidth() - 2, 40, kLime);
  })) << "it is not back on the screen where it floated";
  EXPECT_TRUE(form_->Active());
}

TEST_F(FloatingWindowTest, ADropDownIsStillCancelledByAPressOutsideIt) {
  ASSERT_TRUE(Started());
  auto* drop = new TDropDown(form_.get());
  drop->SetBounds(60, 300, 120, 80);
  SetWindowPos(drop->Handle(), HWND_TOPMOST, 60, 300, 120, 80, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(drop); }));
  ASSERT_TRUE(Click(ScreenPointOf(button_)));
  ASSERT_TRUE(WaitUntil([&] { return drop->Cancels == 1; })) << "the press outside did not cancel it";
  EXPECT_FALSE(IsWindowVisible(drop->Handle()));
  EXPECT_EQ(tool_->Cancels, 0);
  EXPECT_EQ(clicks_.Count, 1);
  EXPECT_TRUE(formEdit_->Focused());
}

// The program's activation: moving it between the form and its floating window's edit is no
// change for the main-window hooks; another client taking the focus is (WM_ACTIVATEAPP 0, Active
// false), and a click back on the form too (1); a message posted to the application's window
// reaches them as well.
TEST_F(FloatingWindowTest, TheHooksHearOfTheProgramsActivationOnlyWhenAnotherProgramIsInvolved) {
  std::vector<std::string> heard;
  const TWindowHookId hook = Application->HookMainWindow([&](TMessage& Message) {
    if (Message.Msg == WM_ACTIVATEAPP) heard.push_back("activate app " + std::to_string(Message.WParam));
    if (Message.Msg == 6062)
      heard.push_back("6062 " + std::to_string(Message.WParam) + " " + std::to_string(Message.LParam));
    return false;
  });
  struct Unhook {
    TWindowHookId Id;
    ~Unhook() { Application->UnhookMainWindow(Id); }
  } unhook{hook};
  ASSERT_TRUE(Started());
  ASSERT_TRUE(Application->Active());
  heard.clear();
  ASSERT_TRUE(Click(ScreenPointOf(toolEdit_)));
  ASSERT_TRUE(WaitUntil([&] { return toolEdit_->Focused() && tool_->Widget()->isActiveWindow(); }));
  ASSERT_TRUE(Click(ScreenPointOf(formEdit_)));
  ASSERT_TRUE(WaitUntil([&] { return formEdit_->Focused() && form_->Active(); }));
  EXPECT_TRUE(Application->Active());
  ASSERT_TRUE(FocusOtherClient());
  ASSERT_TRUE(WaitUntil([&] { return !Application->Active(); }));
  ASSERT_TRUE(Click(ScreenPointOf(formEdit_)));
  ASSERT_TRUE(WaitUntil([&] { return Application->Active(); }));
  ASSERT_TRUE(PostMessage(Application->Handle(), 6062, 6064, 6064));
  ASSERT_TRUE(WaitUntil([&] { return heard.size() >= 3; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"activate app 0", "activate app 1", "6062 6064 6064"}));
}

}  // namespace
