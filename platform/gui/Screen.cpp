/*
 * Answers for the screen, the mouse cursor, the caret and the windows out of one TScreen, a few
 * file-level records and the Qt widgets. Window functions find the control behind an HWND with
 * FindControl and act on it or on its widget. The cursor position, its clip and the caret are only
 * recorded here; setting them moves nothing in Qt. Sizes, density and metrics given through the
 * ForTest functions win over the usual answers until they are reset.
 */
#include "platform/gui/Screen.h"

#include <map>

#include <QtGui/QCursor>
#include <QtGui/QFontDatabase>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/gui/Application.h"
#include "platform/gui/DataModule.h"
#include "platform/gui/DesktopCanvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/runtime/StringList.h"

namespace {

// Null until TScreenRef::Get first needs it; ScreenHolder deletes it at exit.
TScreen* gScreen = nullptr;

struct ScreenHolder {
  ~ScreenHolder() {
    delete gScreen;
    gScreen = nullptr;
  }
};

TPoint gCursorPos;
bool gCursorClipped = false;
TRect gCursorClip;
Integer gBeeps = 0;
// A null Wnd means there is no caret. It counts as visible only while ShowCount is above zero.
struct CaretState {
  HWND Wnd = nullptr;
  Integer Width = 0, Height = 0;
  TPoint Pos;
  int ShowCount = 0;
} gCaret;
// The one window whose drawing is held back by LockWindowUpdate, or null.
HWND gLockedWindow = nullptr;

Qt::CursorShape ShapeOf(TCursor cursor) {
  switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // Takes in crDefault and every code without a case above.
    default: return Qt::ArrowCursor;
  }
}

QScreen* PrimaryScreen() {
  EnsureQtApplication();
  // May be null when Qt has no screen, so callers keep a fallback size.
  return QGuiApplication::primaryScreen();
}

}  // namespace

const TScreenRef Screen;

TScreen* TScreenRef::Get() const {
  if (!gScreen) {
    EnsureQtApplication();
    // Local statics are destroyed in reverse order, so one completed during EnsureQtApplication
    // outlives the screen. The holder is made once and finds whatever gScreen points to at exit.
    static ScreenHolder holder;
    gScreen = new TScreen(nullptr);
  }
  return gScreen;
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
  // Takes back only an override this object made, and only while there is still an application to
  // ask.
  if (cursorCount_ > 0 && QGuiApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->FocusedControl() : nullptr; }

void TScreen::SetCursor(TCursor value) {
  if (cursor_ == value) return;
  cursor_ = value;
  EnsureQtApplication();
  // Qt stacks override cursors. The earlier one is removed before another goes on, so at most one
  // entry is ours and cursorCount_ is 0 or 1.
  if (cursorCount_ > 0) {
    QGuiApplication::restoreOverrideCursor();
    cursorCount_ = 0;
  }
  if (value != crDefault) {
    QGuiApplication::setOverrideCursor(Cursors(value));
    cursorCount_ = 1;
  }
}

const QCursor& TScreen::Cursors(TCursor index) {
  // Made on first use and then kept. The returned reference holds until SetCursors replaces that
  // index.
  auto it = cursors_.find(index);
  if (it == cursors_.end()) it = cursors_.emplace(index, std::make_unique<QCursor>(ShapeOf(index))).first;
  return *it->second;
}

// A cursor already in force does not change: Qt has its own copy, and SetCursor returns early for
// an equal value.
void TScreen::SetCursors(TCursor index, const QCursor& cursor) { cursors_[index] = std::make_unique<QCursor>(cursor); }

namespace {
struct TScreenSizeSetByTest {
  bool set = false;
  Integer width = 0;
  Integer height = 0;
  TRect workArea;
};
TScreenSizeSetByTest& ScreenSizeSetByTest() {
  // A local static is built on first use, so the record is ready however early it is asked for.
  static TScreenSizeSetByTest size;
  return size;
}
}  // namespace

void SetScreenSizeForTest(Integer Width, Integer Height, const TRect& WorkArea) {
  ScreenSizeSetByTest() = {true, Width, Height, WorkArea};
}
void ResetScreenSizeForTest() { ScreenSizeSetByTest() = {}; }

namespace {
constexpr Integer kScreenPixelsPerInch = 96;
Integer& ScreenPixelsPerInchSetByTest() {
  static Integer pixelsPerInch = kScreenPixelsPerInch;
  return pixelsPerInch;
}
}  // namespace

void SetScreenPixelsPerInchForTest(Integer PixelsPerInch) { ScreenPixelsPerInchSetByTest() = PixelsPerInch; }
void ResetScreenPixelsPerInchForTest() { ScreenPixelsPerInchSetByTest() = kScreenPixelsPerInch; }

// Reports 96 whatever the real density of the screen, unless a test has set another value.
Integer TScreen::PixelsPerInch() const { return ScreenPixelsPerInchSetByTest(); }

Integer TScreen::Width() const {
  if (ScreenSizeSetByTest().set) return ScreenSizeSetByTest().width;
  return PrimaryScreen() ? PrimaryScreen()->geometry().width() : 800;
}
Integer TScreen::Height() const {
  if (ScreenSizeSetByTest().set) return ScreenSizeSetByTest().height;
  return PrimaryScreen() ? PrimaryScreen()->geometry().height() : 600;
}

TRect TScreen::WorkAreaRect() const {
  if (ScreenSizeSetByTest().set) return ScreenSizeSetByTest().workArea;
  if (!PrimaryScreen()) return Rect(0, 0, 800, 600);
  const QRect r = PrimaryScreen()->availableGeometry();
  // QRect::right() is the last column inside, while Right here lies one past it. A 1920 wide area
  // at 0 therefore ends at 1920, not 1919.
  return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

TStrings* TScreen::Fonts() {
  // The list is built once and kept, so font families added later do not show up in it.
  if (!fonts_) {
    EnsureQtApplication();
    auto list = std::make_unique<TStringList>();
    for (const QString& family : QFontDatabase::families()) list->Add(detail::QStringToCp1252(family));
    // Sorting is switched on after filling, so the names are sorted once and not placed one by
    // one.
    list->SetSorted(true);
    fonts_ = std::move(list);
  }
  return fonts_.get();
}

void TScreen::AddForm(TCustomForm* Form) { forms_.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  std::erase(forms_, Form);
  if (activeForm_ == Form) {
    // The active form is cleared before the event, so a handler does not see the form that is
    // going away.
    activeForm_ = nullptr;
    OnActiveFormChange.CallIfAssigned(this);
  }
}

void TScreen::AddDataModule(TDataModule* Module) { dataModules_.push_back(Module); }
void TScreen::RemoveDataModule(TDataModule* Module) { std::erase(dataModules_, Module); }

void TScreen::SetActiveForm(TCustomForm* Form) {
  if (activeForm_ == Form) return;
  activeForm_ = Form;
  // The active form goes first, as on the system's window list.
  if (Form) {
    // Taking it out first moves the form instead of listing it twice. With a null Form the order
    // stays as it was.
    std::erase(forms_, Form);
    forms_.insert(forms_.begin(), Form);
  }
  OnActiveFormChange.CallIfAssigned(this);
}

void TScreen::FocusChanged() { OnActiveControlChange.CallIfAssigned(this); }

const QCursor& CursorOf(TCursor cursor) { return Screen->Cursors(cursor); }

namespace {
std::map<Integer, Integer>& MetricsSetByTests() {
  static std::map<Integer, Integer> metrics;
  return metrics;
}
}  // namespace

void SetSystemMetricForTest(Integer Index, Integer Value) { MetricsSetByTests()[Index] = Value; }
void ResetSystemMetricsForTest() { MetricsSetByTests().clear(); }

Integer GetSystemMetrics(Integer Index) {
  // A value set by a test wins for any index, even one that would give 0 below.
  if (auto set = MetricsSetByTests().find(Index); set != MetricsSetByTests().end()) return set->second;
  switch (Index) {
    case SM_CXSCREEN: return Screen->Width();
    case SM_CYSCREEN: return Screen->Height();
    // Apart from the screen size the numbers are fixed, so a layout worked out from them does not
    // depend on the host's theme.
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    default: return 0;
  }
}

bool SystemParametersInfo(Cardinal Action, Cardinal, void* Value, Cardinal) {
  // The work area is the only supported request, and Value must point to a TRect.
  if (Action != SPI_GETWORKAREA || !Value) return false;
  *static_cast<TRect*>(Value) = Screen->WorkAreaRect();
  return true;
}

bool GetCursorPos(TPoint& Point) {
  Point = gCursorPos;
  return true;
}

bool SetCursorPos(Integer X, Integer Y) {
  if (gCursorClipped) {
    // Right and Bottom lie outside the clip: 10..20 allows X from 10 to 19. The inner max keeps
    // the bounds in order for an empty rectangle, which then holds the cursor at its Left and Top.
    X = std::clamp(X, gCursorClip.Left, std::max(gCursorClip.Left, gCursorClip.Right - 1));
    Y = std::clamp(Y, gCursorClip.Top, std::max(gCursorClip.Top, gCursorClip.Bottom - 1));
  }
  gCursorPos = {X, Y};
  return true;
}

bool ClipCursor(const TRect* R) {
  gCursorClipped = R != nullptr;
  if (R) {
    gCursorClip = *R;
    // Moves the position inside the new clip at once; it works because the flag and rectangle are
    // already set.
    SetCursorPos(gCursorPos.X, gCursorPos.Y);
  }
  return true;
}

bool GetClipCursor(TRect& R) {
  R = gCursorClipped ? gCursorClip : Rect(0, 0, Screen->Width(), Screen->Height());
  return true;
}

bool MessageBeep(Cardinal) {
  ++gBeeps;
  // The count above rises even when no sound is made, as on the offscreen platform.
  if (QApplication::instance() && qEnvironmentVariable("QT_QPA_PLATFORM") != "offscreen") QApplication::beep();
  return true;
}

Integer BeepCount() { return gBeeps; }

bool CreateCaret(HWND Wnd, void*, Integer Width, Integer Height) {
  // Replaces any earlier caret. The new one starts hidden at position 0, 0 and needs one
  // ShowCaret.
  gCaret = CaretState{Wnd, Width, Height, {}, 0};
  return true;
}

bool DestroyCaret() {
  gCaret = CaretState{};
  return true;
}

bool ShowCaret(HWND Wnd) {
  // A null Wnd means whichever window has the caret; another window's handle is refused.
  if (!gCaret.Wnd || (Wnd && Wnd != gCaret.Wnd)) return false;
  ++gCaret.ShowCount;
  return true;
}

bool HideCaret(HWND Wnd) {
  if (!gCaret.Wnd || (Wnd && Wnd != gCaret.Wnd)) return false;
  // May go below zero: two hides from a count of 1 leave -1, and it then takes two shows to be
  // visible again.
  --gCaret.ShowCount;
  return true;
}

bool SetCaretPos(Integer X, Integer Y) {
  // The position is stored even without a caret; only the result tells the difference. CreateCaret
  // starts it afresh.
  gCaret.Pos = {X, Y};
  return gCaret.Wnd != nullptr;
}

bool GetCaretPos(TPoint& Point) {
  Point = gCaret.Pos;
  return gCaret.Wnd != nullptr;
}

bool CaretVisible() { return gCaret.Wnd && gCaret.ShowCount > 0; }

// Markers that SetWindowPos compares with InsertAfter, not handles of windows.
const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::uintptr_t{1});
const HWND HWND_TOPMOST = reinterpret_cast<HWND>(~std::uintptr_t{0});
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(~std::uintptr_t{0} - 1);

namespace {

void ShowControlWindow(TWinControl* c, bool withoutActivating) {
  QWidget* w = c->Widget();
  // The attribute has to be set before show(), which is when Qt looks at it.
  if (w->isWindow() && (withoutActivating || c->Floats())) w->setAttribute(Qt::WA_ShowWithoutActivating);
  if (c->Floats()) {
    detail::SetOwnerWindow(c);
    w->raise();
  }
  w->show();
}

}  // namespace

bool SetWindowPos(HWND Wnd, HWND InsertAfter, Integer X, Integer Y, Integer CX, Integer CY, Cardinal Flags) {
  TWinControl* c = FindControl(Wnd);
  if (!c) return false;
  QWidget* w = c->Widget();
  if (!(Flags & SWP_NOZORDER)) {
    if (InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST) {
      // Changing a window flag hides a visible widget in Qt, so its state is noted first and it is
      // shown again.
      const bool shown = w->isVisible();
      w->setWindowFlag(Qt::WindowStaysOnTopHint, InsertAfter == HWND_TOPMOST);
      if (shown) w->show();
    } else if (InsertAfter == HWND_BOTTOM) {
      c->SendToBack();
      w->lower();
    } else if (InsertAfter == HWND_TOP) {
      c->BringToFront();
      w->raise();
    }
  }
  // Starts from the present bounds and replaces only what the flags leave open, so a move and a
  // resize go through a single SetBounds.
  Integer l = c->Left(), t = c->Top(), cw = c->Width(), ch = c->Height();
  if (!(Flags & SWP_NOMOVE)) {
    l = X;
    t = Y;
  }
  if (!(Flags & SWP_NOSIZE)) {
    cw = CX;
    ch = CY;
  }
  c->SetBounds(l, t, cw, ch);
  if (Flags & SWP_FRAMECHANGED) c->FrameChanged();
  // The window shows or hides; the control's Visible is another thing and stays as it is.
  if (Flags & SWP_SHOWWINDOW) ShowControlWindow(c, (Flags & SWP_NOACTIVATE) != 0);
  if (Flags & SWP_HIDEWINDOW) w->hide();
  return true;
}

bool ShowWindow(HWND Wnd, Integer CmdShow) {
  TWinControl* c = FindControl(Wnd);
  if (!c) return false;
  QWidget* w = c->Widget();
  // The result is whether the window was visible before, not whether the call worked.
  const bool was = w->isVisible();
  if (CmdShow == SW_HIDE) w->hide();
  else ShowControlWindow(c, CmdShow == SW_SHOWNA || CmdShow == SW_SHOWNOACTIVATE);
  return was;
}

bool IsWindow(HWND Wnd) { return FindControl(Wnd) != nullptr; }

bool IsWindowVisible(HWND Wnd) {
  TWinControl* c = FindControl(Wnd);
  // Uses WidgetIfAllocated so that asking about a window does not create one.
  return c && c->WidgetIfAllocated() && c->WidgetIfAllocated()->isVisible();
}

bool IsWindowEnabled(HWND Wnd) {
  TWinControl* c = FindControl(Wnd);
  return c && c->WidgetIfAllocated() && c->WidgetIfAllocated()->isEnabled();
}

bool EnableWindow(HWND Wnd, bool Enable) {
  TWinControl* c = FindControl(Wnd);
  if (!c || !c->WidgetIfAllocated()) return false;
  // Read before the change, because the result says whether the window was disabled until now.
  const bool wasDisabled = !c->WidgetIfAllocated()->isEnabled();
  c->WidgetIfAllocated()->setEnabled(Enable);
  return wasDisabled;
}

bool GetWindowRect(HWND Wnd, TRect& R) {
  TWinControl* c = FindControl(Wnd);
  if (!c) return false;
  // Where the window system has the window, when it has one.
  if (QWidget* w = c->WidgetIfAllocated()) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    R = Bounds(p.x(), p.y(), w->width(), w->height());
    return true;
  }
  // With no widget, the outer corner is the client origin less the client offset: origin 104, 123
  // and offset 4, 23 give 100, 100.
  const TPoint o = c->ClientOrigin(), offset = c->ClientOffset();
  R = Bounds(o.X - offset.X, o.Y - offset.Y, c->Width(), c->Height());
  return true;
}

bool GetClientRect(HWND Wnd, TRect& R) {
  TWinControl* c = FindControl(Wnd);
  if (!c) return false;
  R = c->ClientRect();
  return true;
}

bool InvalidateRect(HWND Wnd, const TRect* Rect, bool) {
  TWinControl* c = FindControl(Wnd);
  if (!c) return false;
  if (Rect) c->InvalidateArea(*Rect);
  else c->Invalidate();
  return true;
}

bool UpdateWindow(HWND Wnd) {
  TWinControl* c = FindControl(Wnd);
  if (!c) return false;
  c->Update();
  return true;
}

void UpdateInvalidatedWindows() {
  if (!QCoreApplication::instance()) return;
  // Repaints wait as Qt's posted update events of the top-level widgets and windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  // Comes second because handling UpdateLater can itself post an UpdateRequest, which is then
  // still painted in this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

bool LockWindowUpdate(HWND Wnd) {
  // One window can be locked at a time. Locking the same one again is allowed, and a null Wnd
  // unlocks.
  if (Wnd && gLockedWindow && gLockedWindow != Wnd) return false;
  const HWND desktop = detail::DesktopWindow();
  if (gLockedWindow == desktop && Wnd != desktop) detail::LockDesktop(false);
  // The old window gets its drawing back before the new one loses it; when both are the same, it
  // ends up locked.
  if (TWinControl* old = FindControl(gLockedWindow)) old->Perform(WM_SETREDRAW, 1);
  gLockedWindow = Wnd;
  if (Wnd == desktop) detail::LockDesktop(true);
  if (TWinControl* c = FindControl(Wnd)) c->Perform(WM_SETREDRAW, 0);
  return true;
}

HWND GetFocus() {
  TWinControl* c = Screen->ActiveControl();
  // With no focused control the form itself answers. The handle is read only if it exists, so the
  // question creates none.
  if (!c && Screen->ActiveForm()) c = Screen->ActiveForm();
  return c && c->HandleAllocated() ? c->Handle() : nullptr;
}

HWND SetFocus(HWND Wnd) {
  // Read before the focus moves, since the caller gets the previous holder. If Wnd has no control
  // the focus stays where it is.
  HWND old = GetFocus();
  if (TWinControl* c = FindControl(Wnd)) c->SetFocus();
  return old;
}

HWND GetActiveWindow() {
  TCustomForm* f = Screen->ActiveForm();
  return f && f->HandleAllocated() ? f->Handle() : nullptr;
}

HWND GetCapture() {
  // The capture may belong to a control without a window of its own, so the search climbs to the
  // nearest parent that has one.
  TControl* c = GetCaptureControl();
  while (c && !dynamic_cast<TWinControl*>(c)) c = c->Parent();
  auto* w = dynamic_cast<TWinControl*>(c);
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

HWND SetCapture(HWND Wnd) {
  HWND old = GetCapture();
  // A null Wnd, or one with no control behind it, ends the capture just as ReleaseCapture does.
  SetCaptureControl(FindControl(Wnd));
  return old;
}

bool ReleaseCapture() {
  SetCaptureControl(nullptr);
  return true;
}

HWND GetDesktopWindow() { return detail::DesktopWindow(); }
