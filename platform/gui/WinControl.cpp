// TWinControl's work beyond its header: the map from window handles to controls, the mouse
// capture, the watchers that cancel drop-down windows on a press outside them and hand floating
// windows their activation in the system's order, utility windows, and the bridge between a
// control and its Qt widget (painting, invalidation, scroll bars).
#include "platform/gui/WinControl.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gui/AlignRequest.h"
#include "platform/gui/Application.h"
#include "platform/gui/DesktopCanvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/TrackingInput.h"
#include "platform/gui/WidgetBridge.h"

namespace {

// CreateWnd adds the entry and DestroyWnd erases it, so a handle is found here just while its
// window exists. The map is a function-local static, built on first use.
std::unordered_map<HWND, TWinControl*>& Handles() {
  static std::unordered_map<HWND, TWinControl*> handles;
  return handles;
}

// Not owned. RemoveControl and DestroyWnd clear it when the holder leaves its parent or loses its
// window. The holder may be a graphic control, which has no window: its parent's widget then grabs
// the mouse for it.
TControl* gCaptureControl = nullptr;

// Drop-down windows shown now; a press anywhere outside one cancels it (CM_CANCELMODE),
// as the system's mouse hook did for them.
std::vector<TWinControl*>& Popups() {
  static std::vector<TWinControl*> popups;
  return popups;
}

// An event filter on the whole application. It answers false on every path, so the press still
// reaches the widget it was meant for after the drop-down windows were told.
class PopupWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || Popups().empty()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    TWinControl* clicked = nullptr;
    // The press may land on an inner Qt widget, such as a viewport, that has no bridge. The walk
    // up finds the nearest control around it; clicked stays null when there is none, and the
    // message then carries a null LParam.
    for (QWidget* w = widget; w && !clicked; w = w->parentWidget())
      if (auto* b = detail::BridgeOf(w)) clicked = b->Control();
    const std::vector<TWinControl*> popups = Popups();
    for (TWinControl* popup : popups) {
      QWidget* pw = popup->WidgetIfAllocated();
      // A press on the popup's own widget, or on a Qt descendant of it, is inside and cancels
      // nothing.
      if (!pw || pw == widget || pw->isAncestorOf(widget)) continue;
      if (std::find(Popups().begin(), Popups().end(), popup) == Popups().end()) continue;
      // An exception must not travel out through Qt's event dispatch, so it is handed to the
      // application here and the other popups still get their message.
      try {
        popup->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(clicked));
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
    }
    return false;
  }
};

// The entry is erased first in each case: hiding needs no more than that, and showing twice still
// leaves one entry. Floating windows stay out, as a press outside does not cancel them. The filter
// is installed with the first popup and belongs to the application object, which frees it.
void WatchPopup(TWinControl* popup, bool shown) {
  static PopupWatcher* watcher = nullptr;
  std::erase(Popups(), popup);
  if (!shown || popup->Floats()) return;
  Popups().push_back(popup);
  if (!watcher) {
    watcher = new PopupWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
  }
}

// Floating tool windows whose window exists, for stacking them above their form.
std::vector<TWinControl*>& FloatingWindows() {
  static std::vector<TWinControl*> floating;
  return floating;
}

// Canvases over whole windows handed out by GetWindowDC and not yet released.
std::vector<std::unique_ptr<TWindowCanvas>>& WindowCanvases() {
  // The canvases are owned here by pointer, so the address handed out as an HDC holds while the
  // vector grows, and until ReleaseDC even when the window goes first: DestroyWnd merely detaches
  // the canvas.
  static std::vector<std::unique_ptr<TWindowCanvas>> canvases;
  return canvases;
}

// CreateWidget and RehomeWindow both use these, so a window that comes to float gets the same Qt
// flags as one created floating.
constexpr Qt::WindowFlags kFloatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

// A press in another window of the program while a floating window is active: that window
// hears WM_ACTIVATE 0 before the press is handled, as the system activates before it delivers
// the press. Qt moves the focus on the press first and activates after the window system has
// answered; without this, what the floating window does on deactivation would undo the focus
// the press gave.
class FloatingActivationWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    // Qt gives a press to the QWindow before it gives it to a widget. Acting on the QWindow's
    // event makes the deactivation come first; the same press seen again for a widget fails this
    // cast and is ignored.
    auto* window = qobject_cast<QWindow*>(watched);
    QWidget* active = QApplication::activeWindow();
    // A press in the active window itself changes no activation, and a window that refuses the
    // focus, such as a drop-down, takes none from the floating window.
    if (!window || !active || active->windowHandle() == window || (window->flags() & Qt::WindowDoesNotAcceptFocus))
      return false;
    if (auto* bridge = detail::BridgeOf(active); bridge && bridge->Control() && bridge->Control()->Floats()) {
      try {
        bridge->DeliverDeactivation();
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
    }
    return false;
  }
};

void WatchFloatingActivation() {
  static FloatingActivationWatcher* watcher = nullptr;
  if (watcher) return;
  watcher = new FloatingActivationWatcher;
  watcher->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(watcher);
}

// Handles are plain numbers, not addresses to read through: the first is 0x10004, the next
// 0x10008. Controls and utility windows draw from the same counter, so a handle names one or the
// other, and a stale one matches no newer window.
HWND NewHandle() {
  static std::uintptr_t next = 0x10000;
  next += 4;
  return reinterpret_cast<HWND>(next);
}

// These windows have no widget and are not in Handles(), so FindControl answers null for them and
// messages to them must go through SendToUtilityWindow.
std::unordered_map<HWND, TWndMethod>& UtilityWindows() {
  static std::unordered_map<HWND, TWndMethod> windows;
  return windows;
}

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  const HWND wnd = NewHandle();
  UtilityWindows()[wnd] = std::move(Method);
  return wnd;
}

// An unknown or already freed handle erases nothing and so does nothing. Otherwise messages still
// queued for the window are dropped, if the application object exists to hold any.
void DeallocateHWnd(HWND Wnd) {
  if (UtilityWindows().erase(Wnd) > 0 && Application.Exists()) Application->DropMessagesFor(Wnd);
}

namespace detail {

bool IsUtilityWindow(HWND Wnd) { return UtilityWindows().contains(Wnd); }

// True means the handle is a utility window, not that the message was acted on: a window allocated
// with an empty method also answers true.
bool SendToUtilityWindow(HWND Wnd, TMessage& Message) {
  const auto it = UtilityWindows().find(Wnd);
  if (it == UtilityWindows().end()) return false;
  // A copy: the method may deallocate its own window.
  const TWndMethod method = it->second;
  if (method) method(Message);
  return true;
}

void WatchDropDown(TWinControl* popup, bool shown) { WatchPopup(popup, shown); }

// Null for a null window, a widget without a bridge, a bridge already detached from its control,
// and a control that does not float. Callers can pass QApplication::activeWindow() unchecked.
TWinControl* FloatingControlOf(QWidget* window) {
  TWidgetBridge* bridge = window ? BridgeOf(window) : nullptr;
  TWinControl* control = bridge ? bridge->Control() : nullptr;
  return control && control->Floats() ? control : nullptr;
}

void ActivateFloatingWindow(QWidget* window) {
  // Refusing the focus keeps clicks from activating it; a control there that takes the focus
  // lifts that until the window is deactivated again.
  window->winId();
  // The winId() call above makes Qt create the native window. Without it windowHandle() could be
  // null, and the flag that refuses the focus would stay set.
  if (QWindow* handle = window->windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
  window->activateWindow();
}

void RaiseFloatingWindowsOf(TCustomForm* form) {
  const std::vector<TWinControl*> floating = FloatingWindows();
  for (TWinControl* c : floating) {
    QWidget* w = c->WidgetIfAllocated();
    if (!w || !w->isVisible() || GetParentForm(c) != form) continue;
    // The owner is set again before each raise, since the form's window may not have existed, or
    // may have been another one, when the floating window was made.
    SetOwnerWindow(c);
    w->raise();
  }
}

// Does nothing until the form has its native window. The floating window's own native window is
// created here when needed, the form's is not.
void SetOwnerWindow(TWinControl* control) {
  QWidget* w = control->WidgetIfAllocated();
  TCustomForm* form = GetParentForm(control);
  QWidget* fw = form ? form->WidgetIfAllocated() : nullptr;
  if (!w || !fw || !fw->windowHandle()) return;
  w->winId();
  if (QWindow* handle = w->windowHandle()) handle->setTransientParent(fw->windowHandle());
}

void ActivateWindowOfFocus(TCustomForm* form, TWinControl* control) {
  // With no active window the program is not the one in use, and moving the focus inside a form
  // must not bring its window forward.
  if (!control || !control->HandleAllocated() || !QApplication::activeWindow()) return;
  QWidget* top = control->WidgetIfAllocated()->window();
  if (top->isActiveWindow()) return;
  if (FloatingControlOf(top)) {
    ActivateFloatingWindow(top);
  } else if (TWinControl* active = FloatingControlOf(QApplication::activeWindow());
             active && GetParentForm(active) == form) {
    top->activateWindow();
  }
}

}  // namespace detail

// Null for a handle whose window is gone and for utility windows. The API-style functions below
// rely on this to answer null, zero or false for such handles.
TWinControl* FindControl(HWND Handle) {
  auto it = Handles().find(Handle);
  return it == Handles().end() ? nullptr : it->second;
}

// --- TControlCanvas ------------------------------------------------------------------------

void TControlCanvas::SetControl(TControl* value) {
  if (control_ == value) return;
  // The device goes before the control changes, so no painter stays open on the old control's
  // image.
  SetDevice(nullptr);
  control_ = value;
  // Every drawing call asks which kind of control it draws on: asked once here.
  graphic_ = dynamic_cast<TGraphicControl*>(value);
  win_ = graphic_ ? nullptr : dynamic_cast<TWinControl*>(value);
}

// Gives the canvas its image when drawing first needs one. For a windowed control BackingImage
// creates the window, and its parents' windows, if there are none yet. For a graphic control the
// image is a copy of the parent's pixels. Without a parent a graphic control has no image, and the
// canvas gets no device.
void TControlCanvas::CreateHandle() {
  if (!control_) return;
  if (auto* win = dynamic_cast<TWinControl*>(control_)) {
    if (QImage* image = win->BackingImage()) SetDevice(image);
  } else if (auto* graphic = dynamic_cast<TGraphicControl*>(control_)) {
    if (QImage* image = graphic->Pixels()) SetDevice(image);
  }
}

void TControlCanvas::Changed() {
  TCanvas::Changed();
  // Drawing outside a paint shows at once, as drawing on a window does.
  if (graphic_) {
    // Inside a paint PaintOn puts the image on the parent once, at its end. Outside one each
    // change goes back to the parent's pixels at once.
    if (!graphic_->painting_) graphic_->PutPixelsBack();
  } else if (win_) {
    // During the control's own paint the pixels go out with it; asking for another paint
    // would paint every window twice and pile up update regions.
    if (win_->Bridge() && win_->Bridge()->PaintRegion()) return;
    if (QWidget* w = win_->WidgetIfAllocated()) w->update();
  }
}

// --- TWindowCanvas -------------------------------------------------------------------------

TWindowCanvas::TWindowCanvas(TWinControl* Control) : control_(Control) {
  detail::TWidgetBridge* bridge = Control->Bridge();
  if (!bridge) return;
  // The client area as it shows now, so raster operations over it find its pixels.
  QImage& window = bridge->WindowImage();
  const TPoint offset = Control->ClientOffset();
  // The backing image goes in at the client offset: with an offset of (2, 2) its pixel (0, 0)
  // lands on (2, 2) of the window image. The frame around it keeps the pixels it had.
  if (!bridge->Backing().isNull()) {
    QPainter p(&window);
    p.drawImage(offset.X, offset.Y, bridge->Backing());
  }
  SetDevice(&window);
}

void TWindowCanvas::Detach() {
  SetDevice(nullptr);
  control_ = nullptr;
}

// Takes the constructor's copy the other way. The client area shows the backing image over the
// window image, so client drawing left in the window image alone would be covered when the widget
// shows again.
void TWindowCanvas::Changed() {
  TCanvas::Changed();
  if (!control_ || !control_->Bridge()) return;
  // Shown at once: the client part goes back to the client's pixels, the rest is the frame.
  ReleasePainter();
  detail::TWidgetBridge* bridge = control_->Bridge();
  const TPoint offset = control_->ClientOffset();
  QImage& backing = bridge->Backing();
  if (!backing.isNull()) {
    QPainter p(&backing);
    p.drawImage(QPoint(0, 0), bridge->WindowImage(), QRect(offset.X, offset.Y, backing.width(), backing.height()));
  }
  if (QWidget* w = control_->WidgetIfAllocated()) w->update();
}

// Answers null for a handle without a control's window and does not create one. The canvas stays
// in WindowCanvases until the caller passes it to ReleaseDC.
HDC GetWindowDC(HWND Wnd) {
  TWinControl* c = FindControl(Wnd);
  if (!c || !c->Bridge()) return nullptr;
  WindowCanvases().push_back(std::make_unique<TWindowCanvas>(c));
  return WindowCanvases().back().get();
}

// The window argument is ignored, as the DC alone finds its canvas. Desktop DCs are tried first.
// Zero means the DC is none of these, as on a second release.
Integer ReleaseDC(HWND, HDC DC) {
  if (detail::ReleaseDesktopDC(DC)) return 1;
  auto& canvases = WindowCanvases();
  auto it = std::find_if(canvases.begin(), canvases.end(), [&](const auto& c) { return c.get() == DC; });
  if (it == canvases.end()) return 0;
  (*it)->ReleasePainter();
  canvases.erase(it);
  return 1;
}

// --- TWinControl ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  Destroying();
  // Leave the parent while still a windowed control, so its tab list lets go too.
  if (parent_) parent_->RemoveControl(this);
  while (!controls_.empty()) {
    // The child is unlinked before it is freed, so its own destructor finds no parent to leave.
    // The loop reads controls_ afresh each time, as freeing one child may take others with it.
    TControl* child = controls_.back();
    RemoveControl(child);
    delete child;
  }
  if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlRemoved(this);
  DestroyHandle();
}

void TWinControl::Publish(TPublisher<TWinControl>& p) {
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  p.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
  p.Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
  p.Property("OnEnter", &TWinControl::OnEnter);
  p.Property("OnExit", &TWinControl::OnExit);
  p.Property("OnKeyDown", &TWinControl::OnKeyDown);
  p.Property("OnKeyPress", &TWinControl::OnKeyPress);
  p.Property("OnKeyUp", &TWinControl::OnKeyUp);
  p.Property("OnMouseWheel", &TWinControl::OnMouseWheel);
}

// --- Children ------------------------------------------------------------------------------

void TWinControl::InsertControl(TControl* AControl) {
  // The last child is the topmost one: ControlAtPos searches from the back, and PaintControls
  // paints graphic children from the front.
  controls_.push_back(AControl);
  AControl->parent_ = this;
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    tabList_.push_back(win);
    // UpdateShowing creates the child's window if this control is showing. Without a window here
    // nothing is made now; CreateHandle makes the children's windows later.
    if (widget_) win->UpdateShowing();
  } else {
    AControl->ParentHandleChanged();
  }
  if (AControl->Align() != alNone) Realign();
  Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (AControl->parent_ != this) return;
  // The capture goes first, while parent_ is still set: a graphic child's mouse grab is held by
  // its parent's widget, and SetCaptureControl finds that widget through Parent().
  if (GetCaptureControl() == AControl) SetCaptureControl(nullptr);
  if (bridge_) bridge_->ChildRemoved(AControl);
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    if (TCustomForm* form = GetParentForm(this)) form->ControlRemoved(win);
    std::erase(tabList_, win);
    // The child's widget lives inside this one's, so it goes too. SetParent sets movingWindow_
    // when it means to keep the window, which RehomeWindow then moves.
    if (win->widget_ && !win->movingWindow_) win->DestroyHandle();
  }
  std::erase(controls_, AControl);
  AControl->parent_ = nullptr;
  AControl->ParentHandleChanged();
  Invalidate();
}

// A control counts as containing itself; null is contained nowhere.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control != nullptr;
}

// Searches from the topmost child down, in client coordinates, and answers null when none is hit.
// A disabled child is passed over unless AllowDisabled is set, so a control beneath it may be
// found instead.
TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!AllowDisabled && !c->Enabled())) continue;
    if (c->BoundsRect().Contains(Pos)) return c;
  }
  return nullptr;
}

// Stops at the first child that leaves a nonzero Result, so Result must be zero on entry or the
// rest hear nothing. The loop goes by index because a handler may add or remove children, which
// would spoil an iterator.
void TWinControl::Broadcast(TMessage& Message) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    controls_[i]->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

// Unlike Broadcast, takes no notice of what the children answer, so none can stop the others from
// hearing it.
void TWinControl::NotifyChildren(Cardinal Msg) {
  for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->Perform(Msg);
}

void TWinControl::EnableAlign() {
  // The count lets disabling nest: going from 2 to 1 does nothing, and going from 1 to 0 makes up
  // for the alignments skipped meanwhile.
  if (--alignDisabled_ == 0) Realign();
}

namespace {
TControl* gRealignRequester = nullptr;
}  // namespace

void detail::RealignFor(TWinControl* Parent, TControl* Changed) {
  // The earlier requester is put back afterwards, also on an exception, so a realign started
  // within another one does not lose the outer one's changed control.
  TControl* const saved = gRealignRequester;
  gRealignRequester = Changed;
  try {
    Parent->Realign();
  } catch (...) {
    gRealignRequester = saved;
    throw;
  }
  gRealignRequester = saved;
}

TControl* detail::RealignRequester() { return gRealignRequester; }

void TWinControl::Realign() {
  // Placing the children can ask this control to align again; realigning_ cuts that recursion.
  // While loading nothing is aligned, and Loaded does it once at the end.
  if (alignDisabled_ > 0 || realigning_ || IsLoading()) return;
  realigning_ = true;
  TRect r = ClientRect();
  try {
    TControl* requester = gRealignRequester;
    // The requester is global and a nested realign may run for another parent, so it counts only
    // where it is a child of this control.
    AlignControls(requester && requester->Parent() == this ? requester : nullptr, r);
  } catch (...) {
    realigning_ = false;
    throw;
  }
  realigning_ = false;
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // Anchored controls follow a change of the client size first.
  const TRect client = ClientRect();
  // An empty lastClient_ means no earlier size is known, so the first pass only records one. Later
  // the difference moves the anchored controls: when the client grows from 200 to 260 wide, a
  // control anchored left and right gets 60 wider, one anchored right only moves 60 to the right,
  // and one anchored left only stays.
  if (lastClient_.Width() || lastClient_.Height()) {
    const Integer dw = client.Width() - lastClient_.Width();
    const Integer dh = client.Height() - lastClient_.Height();
    if (dw || dh) {
      for (TControl* c : controls_) {
        if (c->Align() != alNone) continue;
        const TAnchors a = c->Anchors();
        Integer l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        if (a.Contains(akRight)) {
          if (a.Contains(akLeft)) w += dw;
          else l += dw;
        }
        if (a.Contains(akBottom)) {
          if (a.Contains(akTop)) h += dh;
          else t += dh;
        }
        c->SetBounds(l, t, w, h);
      }
    }
  }
  lastClient_ = client;
  std::vector<TControl*> aligned;
  // Each kind takes its strip off Rect before the next, so the order decides who gets the corners.
  // In a client of 100 by 100, a top control 20 high takes the full width, a left one 30 wide then
  // gets 30 by 80 at (0, 20), and a client control gets the remaining 70 by 80 at (30, 20). Hidden
  // controls take no space.
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    aligned.clear();
    for (TControl* c : controls_)
      if (c->Align() == kind && c->Visible()) aligned.push_back(c);
    // Controls of one kind stack in the order they stand, from the edge they keep to, not in
    // the order they were added: a side dock added after its splitter, or brought back after a
    // resize, stays where it stands. Among level ones the control that changed comes first
    // from the top or left, last from the bottom or right; the rest keep the children's order.
    const bool farSide = kind == alBottom || kind == alRight;
    auto key = [kind, farSide, AControl](const TControl* c) -> std::pair<Integer, int> {
      const int rank = c != AControl ? 0 : farSide ? 1 : -1;
      switch (kind) {
        case alTop: return {c->Top(), rank};
        // Far edges are negated so that the outermost sorts first: bottom edges at 100 and 80 give
        // keys -100 and -80, and the control at 100 is placed at the very bottom.
        case alBottom: return {-(c->Top() + c->Height()), rank};
        case alLeft: return {c->Left(), rank};
        case alRight: return {-(c->Left() + c->Width()), rank};
        // Client controls all get the same rectangle, so equal keys and the stable sort leave them
        // in the children's order.
        default: return {0, 0};
      }
    };
    std::stable_sort(aligned.begin(), aligned.end(),
                     [&key](const TControl* a, const TControl* b) { return key(a) < key(b); });
    for (TControl* c : aligned) {
      switch (kind) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), c->Height());
          // The height is read again after SetBounds, so the strip taken off is the height the
          // control ended up with, not the one it had before.
          Rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), Rect.Width(), c->Height());
          Rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->Width(), Rect.Height());
          Rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), Rect.Height());
          Rect.Right -= c->Width();
          break;
        default:
          c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
          break;
      }
    }
  }
}

// --- Window --------------------------------------------------------------------------------

HWND TWinControl::Handle() {
  HandleNeeded();
  return handle_;
}

// The parent's window comes first, since the child's widget is created inside it. The parent's
// CreateHandle makes its children's windows as well, so the CreateHandle here may find the widget
// there already and return at once.
void TWinControl::HandleNeeded() {
  if (widget_) return;
  if (parent_) parent_->HandleNeeded();
  CreateHandle();
}

QWidget* TWinControl::Widget() {
  HandleNeeded();
  return widget_;
}

void TWinControl::CreateHandle() {
  if (widget_) return;
  CreateWnd();
  for (TWinControl* child : tabList_) child->HandleNeeded();
  // Graphic children have no window of their own; this tells them that the one they draw on now
  // exists.
  for (TControl* child : controls_) child->ParentHandleChanged();
}

// Overrides change these defaults to choose the kind of window. WouldFloatUnder and RehomeWindow
// also call this without creating a window, so an override should do no more than fill in Params.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = Text();
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (tabStop_) Params.Style |= WS_TABSTOP;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  Params.X = left_;
  Params.Y = top_;
  Params.Width = width_;
  Params.Height = height_;
  // Reads handle_ directly, as Handle() would create the parent's window; it is null while there
  // is none.
  Params.WndParent = parent_ ? parent_->handle_ : nullptr;
  Params.WindowClassStyle = CS_DBLCLKS;
}

QWidget* TWinControl::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  const bool popup = (Params.Style & WS_POPUP) != 0;
  auto* w = new detail::TBridgedWidget<QWidget>(this, popup ? nullptr : ParentWidget);
  // Qt gives this widget no focus on a click or Tab. Mouse tracking delivers moves with no button
  // down, and the opaque attribute keeps Qt from filling the background before the backing image
  // is shown.
  w->setFocusPolicy(Qt::NoFocus);
  w->setMouseTracking(true);
  w->setAttribute(Qt::WA_OpaquePaintEvent);
  if (FloatingStyle(Params)) {
    // Above its form only (transient for it), not above every window of the desktop.
    w->setWindowFlags(kFloatingFlags);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
  } else if (popup) {
    // Drop-down windows: on top, never activated, so the edit that opened them keeps focus.
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  return w;
}

void TWinControl::CreateWnd() {
  EnsureQtApplication();
  TCreateParams params;
  CreateParams(params);
  QWidget* parentWidget = nullptr;
  // A popup gets no Qt parent and so becomes a window of its own, while its control keeps its
  // place in the control tree.
  if (!(params.Style & WS_POPUP) && parent_) parentWidget = parent_->widget_;
  floats_ = FloatingStyle(params);
  widget_ = CreateWidget(params, parentWidget);
  // Null if an override of CreateWidget made a widget that has no bridge, which is why other
  // methods test bridge_ apart from widget_.
  bridge_ = dynamic_cast<detail::TWidgetBridge*>(widget_);
  style_ = params.Style;
  exStyle_ = params.ExStyle;
  if (exStyle_ & WS_EX_TRANSPARENT) ShowNativeTransparency();
  handle_ = NewHandle();
  // The handle is set and entered before RecalcFrame sends the first message. As widget_ is
  // already set, Handle() would no longer create anything and would return whatever handle_ holds.
  Handles()[handle_] = this;
  if (floats_) {
    FloatingWindows().push_back(this);
    WatchFloatingActivation();
  }
  widget_->setEnabled(Enabled());
  RecalcFrame(false);
  UpdateWidgetGeometry();
  CreateWindowHandleDone();
  // A floating window is not shown directly but through CM_SHOWINGCHANGED, so an override of that
  // message can keep it hidden.
  if (floats_) {
    if (Showing()) Perform(CM_SHOWINGCHANGED);
    return;
  }
  if (Showing() || ((params.Style & WS_POPUP) && visible_)) widget_->setVisible(visible_);
  // A hidden control's window is hidden outright: a parent window shown later shows every child
  // window not hidden so.
  else if (!visible_ && widget_->parentWidget()) widget_->setVisible(false);
  if ((params.Style & WS_POPUP) && visible_ && !dynamic_cast<TCustomForm*>(this)) WatchPopup(this, true);
}

// A floating window is a popup with a sizing frame whose parent belongs to a form. A popup without
// that frame is a drop-down, and a form is never counted here whatever its style.
bool TWinControl::FloatingStyle(const TCreateParams& Params) const {
  return (Params.Style & WS_POPUP) && (Params.Style & WS_THICKFRAME) && parent_ &&
         !dynamic_cast<const TCustomForm*>(this) && GetParentForm(parent_);
}

bool TWinControl::WouldFloatUnder(TWinControl* AParent) {
  // CreateParams and FloatingStyle both read parent_, so it is swapped for the question and put
  // back on an exception too. The child lists are not touched.
  TWinControl* saved = parent_;
  parent_ = AParent;
  TCreateParams params;
  try {
    CreateParams(params);
  } catch (...) {
    parent_ = saved;
    throw;
  }
  const bool floating = FloatingStyle(params);
  parent_ = saved;
  return floating;
}

void TWinControl::RehomeWindow() {
  TCreateParams params;
  CreateParams(params);
  const bool floating = FloatingStyle(params);
  // Taken out first so that a window floating before and after the move is listed once, not twice.
  std::erase(FloatingWindows(), this);
  floats_ = floating;
  if (floating) {
    widget_->setParent(nullptr, kFloatingFlags);
    widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    FloatingWindows().push_back(this);
    WatchFloatingActivation();
  } else {
    // Qt hides a widget when its parent changes, here and in the floating case. SetParent calls
    // UpdateShowing after this method, which brings it back if it should show. Widget() creates
    // the new parent's window if it has none.
    widget_->setParent(parent_->Widget(), Qt::Widget);
  }
  RecalcFrame(true);
  UpdateWidgetGeometry();
}

// WM_NCCALCSIZE gets the window's rectangle and a handler shrinks it to the client area; the
// differences become the insets. A window from (10, 10) to (110, 60) shrunk to (12, 12) to (108,
// 58) has 2 on each side. A rectangle left alone means no frame, and one made larger counts as
// none.
void TWinControl::RecalcFrame(bool Redraw) {
  const TRect window = BoundsRect();
  NCCALCSIZE_PARAMS params{{window, window, window}};
  Perform(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
  const TRect& client = params.rgrc[0];
  const TRect insets{std::max<Integer>(client.Left - window.Left, 0), std::max<Integer>(client.Top - window.Top, 0),
                     std::max<Integer>(window.Right - client.Right, 0),
                     std::max<Integer>(window.Bottom - client.Bottom, 0)};
  const bool changed = !(insets == frameInsets_);
  frameInsets_ = insets;
  if (changed) {
    // Child widgets sit in the whole widget, frame included, so a new inset moves them even though
    // their Left and Top stay the same.
    for (TWinControl* child : tabList_) child->UpdateWidgetGeometry();
    if (!IsLoading()) Realign();
    Invalidate();
  }
  // Redraw repaints the frame also when its widths stay, as after a move to another window.
  if ((changed || Redraw) && bridge_) {
    bridge_->MarkFrameDirty();
    widget_->update();
  }
}

void TWinControl::FrameChanged() { RecalcFrame(true); }

TRect TWinControl::ClientRect() const {
  return Rect(0, 0, std::max<Integer>(width_ - frameInsets_.Left - frameInsets_.Right, 0),
              std::max<Integer>(height_ - frameInsets_.Top - frameInsets_.Bottom, 0));
}

void TWinControl::UpdateFloatingWindows() {
  for (TWinControl* child : tabList_) {
    if (child->floats_ && child->widget_) child->Perform(CM_SHOWINGCHANGED);
    // The search goes through the whole subtree, since a floating window may belong to a control
    // deep inside the form.
    child->UpdateFloatingWindows();
  }
}

// Takes the window apart from the inside out: the children's windows, the lists that name this
// one, the queued messages and the handle, the painters on its image, and the widget last. The
// control stays and can get a new window.
void TWinControl::DestroyWnd() {
  if (!widget_) return;
  for (TWinControl* child : tabList_) child->DestroyHandle();
  WatchPopup(this, false);
  std::erase(FloatingWindows(), this);
  floats_ = false;
  // The window image goes with the bridge, so a canvas still held by a caller must let go of it
  // here; the canvas itself lives on until ReleaseDC.
  for (auto& canvas : WindowCanvases())
    if (canvas->Control() == this) canvas->Detach();
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  Application->DropMessagesFor(handle_);
  Handles().erase(handle_);
  handle_ = nullptr;
  for (TControl* child : controls_)
    if (auto* g = dynamic_cast<TGraphicControl*>(child)) g->Canvas()->ReleasePainter();
  // This canvas draws on the backing image, which the widget owns through its bridge; a painter
  // left open on it would outlive the image.
  if (auto* custom = dynamic_cast<TCustomControl*>(this)) custom->Canvas()->SetDevice(nullptr);
  QWidget* w = widget_;
  detail::TWidgetBridge* bridge = bridge_;
  // The members are cleared before the widget is freed, so whatever Qt calls during its
  // destruction finds a control without a window.
  widget_ = nullptr;
  bridge_ = nullptr;
  if (bridge) bridge->Detach();
  // A widget may go while it handles one of its own events: Qt frees it afterwards then.
  if (bridge && bridge->Busy()) {
    w->hide();
    // Taken out of its parent so that freeing the parent's widget meanwhile does not free this one
    // in the middle of its event.
    w->setParent(nullptr);
    w->deleteLater();
  } else {
    delete w;
  }
}

void TWinControl::DestroyHandle() {
  if (!widget_) return;
  // The state is set just while DestroyWnd runs, so code reached from there can tell that the
  // window is going.
  controlState_.Include(csDestroyingHandle);
  DestroyWnd();
  controlState_.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
  if (!widget_ || recreating_) return;
  recreating_ = true;
  // Asked before the old window goes, so that the focus can be given to the new widget at the end.
  const bool hadFocus = Focused();
  DestroyHandle();
  UpdateShowing();
  // UpdateShowing creates the window only under a parent that shows. This makes it in the other
  // cases, so a control that had a window has one again.
  HandleNeeded();
  recreating_ = false;
  if (hadFocus && widget_) widget_->setFocus();
}

void TWinControl::UpdateWidgetGeometry() {
  if (!widget_) return;
  TPoint offset{0, 0};
  // Left and Top count from the parent's client area, while Qt counts from the parent's whole
  // widget: with Left 5 and a client offset of 2 the widget goes to 7. A window of its own has no
  // such offset.
  if (parent_ && widget_->parentWidget()) offset = parent_->ClientOffset();
  widget_->setGeometry(left_ + offset.X, top_ + offset.Y, std::max<Integer>(width_, 0),
                       std::max<Integer>(height_, 0));
}

void TWinControl::UpdateShowing() {
  // Windows are made late: a visible control gets one when its parent shows, and the walk down the
  // tree does the same for its children.
  if (parent_ && parent_->Showing() && visible_ && !widget_) HandleNeeded();
  if (floats_ && widget_) Perform(CM_SHOWINGCHANGED);
  else if (widget_ && widget_->parentWidget()) widget_->setVisible(visible_);
  for (TWinControl* child : tabList_) child->UpdateShowing();
}

// Creates the window if needed and answers its client image, or null without a bridge. A change of
// size makes a new image, filled with the control's colour and marked for painting in full. It is
// at least 1 by 1, since Qt cannot paint on an empty image.
QImage* TWinControl::BackingImage() {
  HandleNeeded();
  if (!bridge_) return nullptr;
  QImage& image = bridge_->Backing();
  const TPoint offset = ClientOffset();
  const QSize size(std::max<Integer>(width_ - offset.X - frameInsets_.Right, 1),
                   std::max<Integer>(height_ - offset.Y - frameInsets_.Bottom, 1));
  if (image.size() != size) {
    image = QImage(size, QImage::Format_RGB32);
    image.fill(ColorToPixel(Color()));
    bridge_->MarkDirty();
  }
  return &image;
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::BoundsChanged() {
  if (widget_) {
    // The next BackingImage call may replace the image for the new size, so a painter still open
    // on the old one must end first.
    if (auto* custom = dynamic_cast<TCustomControl*>(this)) custom->Canvas()->ReleasePainter();
    UpdateWidgetGeometry();
    RecalcFrame(false);
  }
  if (!IsLoading()) Realign();
  // Sent last, so a WM_SIZE handler sees the new client size and the aligned children in their
  // places.
  if (widget_) Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
}

void TWinControl::ParentHandleChanged() {}

TPoint TWinControl::ClientOrigin() const {
  const TPoint offset = ClientOffset();
  // A window of its own is asked where it really is, as the screen position comes from Qt. A child
  // adds its offset to the origin worked out through its parents.
  if (widget_ && !widget_->parentWidget()) {
    QPoint p = widget_->mapToGlobal(QPoint(offset.X, offset.Y));
    return {p.x(), p.y()};
  }
  const TPoint origin = TControl::ClientOrigin();
  return {origin.X + offset.X, origin.Y + offset.Y};
}

bool TWinControl::Showing() const { return TControl::Showing(); }

void TWinControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  // A window that floats or comes to float moves with its children and their state.
  const bool keepWindow = widget_ && !recreating_ && AParent && (floats_ || WouldFloatUnder(AParent));
  if (widget_ && !recreating_ && !keepWindow) DestroyHandle();
  // Tells RemoveControl, which the parent change can reach, to leave the widget alone. It is
  // cleared on an exception too, or a later removal would not destroy the window.
  movingWindow_ = keepWindow;
  try {
    TControl::SetParent(AParent);
  } catch (...) {
    movingWindow_ = false;
    throw;
  }
  movingWindow_ = false;
  if (keepWindow && widget_) RehomeWindow();
  if (parent_ && parentCtl3D_) ctl3D_ = parent_->Ctl3D();
  // Comes after RehomeWindow, because changing a widget's Qt parent has hidden it.
  if (parent_) UpdateShowing();
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Children with another owner, such as parts a component made for itself, are left out.
  for (TControl* c : controls_)
    if (c->Owner() == Root) Proc(c);
}

// Moves a child among its siblings, 0 being the bottommost. Order is held to the places left once
// the child is taken out: 9 among three children puts it last, on top. A component that is no
// child here changes nothing, and the tab order is not touched.
void TWinControl::SetChildOrder(TComponent* Child, int Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  controls_.erase(it);
  controls_.insert(controls_.begin() + std::clamp<int>(Order, 0, static_cast<int>(controls_.size())), c);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Forgetting the earlier size keeps size changes during loading from moving anchored controls:
  // the loaded positions stand as they are.
  lastClient_ = {};
  Realign();
}

void TWinControl::SetCtl3D(bool value) {
  // Setting the value directly ends following the parent, even when the value is the same.
  parentCtl3D_ = false;
  if (ctl3D_ == value) return;
  ctl3D_ = value;
  Perform(CM_CTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool value) {
  if (parentCtl3D_ == value) return;
  parentCtl3D_ = value;
  if (value && parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED);
}

// --- Focus and tab order -------------------------------------------------------------------

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // Each control on the way up must be visible and enabled. The form itself is not checked, so a
  // control in a form not yet shown can be given the focus.
  for (TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

// Goes by the form's record, not by Qt's focus, so it can be true while the form's window is
// inactive.
bool TWinControl::Focused() const {
  const TCustomForm* form = GetParentForm(const_cast<TWinControl*>(this));
  return form && form->FocusedControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (form) form->FocusControl(this);
}

Integer TWinControl::TabOrder() const {
  if (!parent_) return -1;
  auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

void TWinControl::SetTabOrder(Integer value) {
  if (!parent_) return;
  auto& list = parent_->tabList_;
  // Taken out first, so the position counts among the other controls: in A, B, C, setting A to 2
  // gives B, C, A. A negative value goes first, one too large goes last.
  std::erase(list, this);
  const auto pos = static_cast<size_t>(std::clamp<Integer>(value, 0, static_cast<Integer>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), this);
}

// Depth first: a container comes before its children, and they come before its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : tabList_) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                         bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  auto found = std::find(list.begin(), list.end(), CurControl);
  // A CurControl that is not in the list, null included, starts one step outside: with three
  // entries, forward starts at 2 and first tries (2 + 1) % 3 = 0, backward starts at 0 and first
  // tries (0 + 2) % 3 = 2. The loop tries the start entry last, so each entry is seen once before
  // it gives up.
  std::ptrdiff_t start = found == list.end() ? (GoForward ? n - 1 : 0) : found - list.begin();
  std::ptrdiff_t i = start;
  do {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c != CurControl && c->CanFocus() && (!CheckTabStop || c->TabStop()) &&
        (!CheckParent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // Without the tab stop test the search is held to direct children; with it, controls at any
  // depth may be chosen.
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    next->SetFocus();
}

// --- Painting ------------------------------------------------------------------------------

void TWinControl::Invalidate() {
  // Without a window there is nothing to mark: the image is made later and is marked in full by
  // BackingImage.
  if (bridge_) {
    bridge_->MarkDirty();
    ShowClientChanges();
  }
}

// Callers test bridge_ first. A native control is repainted whole, because its Qt class paints it
// and not the backing image.
void TWinControl::ShowClientChanges() {
  if (bridge_->NativePaint()) {
    widget_->update();
    return;
  }
  // Where the client's pixels show: the frame and the scroll bars paint themselves when they
  // change, so a change of the client does not repaint them.
  const TPoint offset = ClientOffset();
  QRegion area(offset.X, offset.Y, std::max<Integer>(width_ - offset.X - frameInsets_.Right, 1),
               std::max<Integer>(height_ - offset.Y - frameInsets_.Bottom, 1));
  if (auto* owner = dynamic_cast<detail::IScrollBarOwner*>(this))
    if (detail::TWindowScrollBars* bars = owner->WindowScrollBars()) area -= bars->Area();
  widget_->update(area);
}

namespace {
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
// Qt's right() is the last pixel inside, TRect's Right the first one outside: a QRect at 0 with
// width 10 has right() 9, and the TRect gets 10. Hence the sum of left and width.
TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
}  // namespace

void TWinControl::InvalidateArea(const TRect& Rect) {
  if (!bridge_) return;
  bridge_->MarkDirty(ToQRect(Rect));
  ShowClientChanges();
}

void TWinControl::ValidateArea(const TRect* Rect) {
  if (!bridge_) return;
  if (Rect) bridge_->Validate(ToQRect(*Rect));
  else bridge_->ValidateAll();
}

// Moves pixels inside Clip and invalidates what they leave. In a client of 100 by 100 with DY -10,
// the source is the whole area and the target is rows 0 to 89. Rows 10 to 99 are copied there, and
// rows 90 to 99 are uncovered.
void TWinControl::ScrollArea(Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip, bool MoveChildren,
                             bool InvalidateUncovered, TRect* Uncovered) {
  if (Uncovered) *Uncovered = {};
  if (!widget_) return;
  const QRect client = ToQRect(ClientRect());
  const QRect area = (Scroll ? ToQRect(*Scroll) : client) & client;
  const QRect clip = (Clip ? ToQRect(*Clip) : client) & client;
  const QRect source = area & clip;
  const QRect target = source.translated(DX, DY) & clip;
  if (bridge_ && !bridge_->NativePaint()) {
    QImage& pixels = *BackingImage();
    if (!target.isEmpty()) {
      // Source and target usually overlap, so the pixels go through a copy of their own.
      const QImage moved = pixels.copy(target.translated(-DX, -DY));
      QPainter p(&pixels);
      p.drawImage(target.topLeft(), moved);
    }
    // A part still waiting to be painted has just moved along with its pixels, so its mark must
    // move too or the wrong place would be painted.
    bridge_->ScrollInvalid(source, DX, DY);
    const QRegion uncovered = QRegion(source) - target;
    if (InvalidateUncovered)
      for (const QRect& r : uncovered) bridge_->MarkDirty(r);
    if (Uncovered) *Uncovered = FromQRect(uncovered.boundingRect());
    ShowClientChanges();
  }
  if (MoveChildren) {
    // The loop runs over a copy, since handlers reached from SetBounds may change the tab list.
    for (TWinControl* child : std::vector<TWinControl*>(tabList_))
      child->SetBounds(child->Left() + DX, child->Top() + DY, child->Width(), child->Height());
  }
}

// --- Style words ---------------------------------------------------------------------------

Cardinal TWinControl::StyleWord(Integer Index) const {
  if (!widget_) return 0;
  if (Index == GWL_EXSTYLE) return exStyle_;
  if (Index != GWL_STYLE) return 0;
  // Visible and disabled are read from the widget as it is now; the stored word would go stale
  // with the first show or enable.
  Cardinal style = style_ & ~(WS_VISIBLE | WS_DISABLED);
  if (widget_->isVisible()) style |= WS_VISIBLE;
  if (!widget_->isEnabled()) style |= WS_DISABLED;
  return style;
}

Cardinal TWinControl::SetStyleWord(Integer Index, Cardinal Value) {
  const Cardinal old = StyleWord(Index);
  if (!widget_) return 0;
  if (Index == GWL_STYLE) {
    style_ = Value;
  } else if (Index == GWL_EXSTYLE) {
    // The exclusive or leaves the bits that differ, so the repaint happens only when the
    // transparency bit was switched. Other changes are just kept.
    const bool transparencyChanged = ((exStyle_ ^ Value) & WS_EX_TRANSPARENT) != 0;
    exStyle_ = Value;
    if (transparencyChanged) {
      ShowNativeTransparency();
      Invalidate();
    }
  }
  return old;
}

void TWinControl::ShowNativeTransparency() {
  if (!bridge_ || !bridge_->NativePaint()) return;
  // A native control paints its base colour first; a clear one lets Qt's parent pixels show.
  QPalette palette = widget_->palette();
  palette.setBrush(QPalette::Base, (exStyle_ & WS_EX_TRANSPARENT) ? QBrush(Qt::transparent)
                                                                 : QApplication::palette(widget_).base());
  widget_->setPalette(palette);
}

void TWinControl::PaintBackdrop(QImage& Backing, const QRegion& Region) {
  if (!(exStyle_ & WS_EX_TRANSPARENT) || !parent_ || !parent_->bridge_ || parent_->bridge_->NativePaint()) return;
  // The parent must be painted up to date first, or the copy would show old pixels through this
  // window.
  parent_->bridge_->EnsurePainted();
  const QImage& under = parent_->bridge_->Backing();
  QPainter p(&Backing);
  p.setClipRegion(Region);
  p.drawImage(QPoint(0, 0), under, QRect(left_, top_, Backing.width(), Backing.height()));
}

// A transparent child shows these pixels and must be painted again when they change. One that is
// painting now is skipped: it takes the new pixels in that same paint, and marking it would ask
// for another.
void TWinControl::BackdropChanged() {
  for (TWinControl* child : tabList_)
    if ((child->exStyle_ & WS_EX_TRANSPARENT) && child->bridge_ && !child->bridge_->PaintRegion())
      child->Invalidate();
}

Cardinal GetWindowLong(HWND Wnd, Integer Index) {
  TWinControl* c = FindControl(Wnd);
  return c ? c->StyleWord(Index) : 0;
}

Cardinal SetWindowLong(HWND Wnd, Integer Index, Cardinal NewLong) {
  TWinControl* c = FindControl(Wnd);
  return c ? c->SetStyleWord(Index, NewLong) : 0;
}

bool ValidateRect(HWND Wnd, const TRect* Rect) {
  TWinControl* c = FindControl(Wnd);
  if (c) c->ValidateArea(Rect);
  return c != nullptr;
}

bool ScrollWindow(HWND Wnd, Integer DX, Integer DY, const TRect* Rect, const TRect* ClipRect) {
  TWinControl* c = FindControl(Wnd);
  // Scrolling the whole client area takes the child windows along, as on the system.
  if (c) c->ScrollArea(DX, DY, Rect, ClipRect, Rect == nullptr, true, nullptr);
  return c != nullptr;
}

bool ScrollWindowEx(HWND Wnd, Integer DX, Integer DY, const TRect* Scroll, const TRect* Clip, TRect* Update,
                    Cardinal Flags) {
  TWinControl* c = FindControl(Wnd);
  if (c) c->ScrollArea(DX, DY, Scroll, Clip, (Flags & SW_SCROLLCHILDREN) != 0, (Flags & SW_INVALIDATE) != 0, Update);
  return c != nullptr;
}

void TWinControl::Update() {
  if (!widget_ || !widget_->isVisible()) return;
  // Paints now what waits to be painted, as the window's posted update; with nothing waiting
  // nothing is painted again. What waits may include other windows of the same top-level
  // window, which would be painted next anyway.
  QCoreApplication::sendPostedEvents(widget_, QEvent::UpdateLater);
  QCoreApplication::sendPostedEvents(widget_->window(), QEvent::UpdateRequest);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::PaintWindow(TCanvas*) {}

void TWinControl::PaintControls(TCanvas* Canvas) {
  QImage* image = Canvas->Image();
  if (!image) return;
  // Qt allows one open painter on an image, and each child opens its own on this one.
  Canvas->ReleasePainter();
  for (TControl* c : controls_)
    if (auto* g = dynamic_cast<TGraphicControl*>(c); g && g->Visible()) g->PaintOn(*image, Canvas->ClipRegion());
}

void TWinControl::PaintTo(TCanvas* Canvas, Integer X, Integer Y) {
  HandleNeeded();
  if (!bridge_) return;
  bridge_->MarkDirty();
  bridge_->EnsurePainted();
  QImage image = bridge_->Backing().copy();
  for (TWinControl* child : tabList_) {
    if (!child->Visible()) continue;
    // With a null Canvas the child leaves its picture, its own children included, in its backing
    // image, from where it is drawn into this one. The recursion builds the whole tree from the
    // leaves up.
    child->PaintTo(nullptr, 0, 0);
    if (child->bridge_) {
      QPainter p(&image);
      const TPoint offset = child->ClientOffset();
      p.drawImage(child->Left() + offset.X, child->Top() + offset.Y, child->bridge_->Backing());
    }
  }
  if (Canvas) {
    if (QPainter* p = Canvas->Painter()) p->drawImage(X, Y, image);
  } else {
    bridge_->Backing() = image;
  }
}

// --- Messages ------------------------------------------------------------------------------

void TWinControl::WndProc(TMessage& Message) {
  // Mouse messages over a graphic child go to that child (or to the capture holder).
  if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK) {
    // The capture counts here just for a child of this control. Otherwise the child under the
    // pointer is taken, unless it has a window, since Qt delivers to that one directly.
    TControl* target = GetCaptureControl();
    if (!target || target->Parent() != this) {
      target = ControlAtPos(Point(Message.XPos(), Message.YPos()));
      if (target && dynamic_cast<TWinControl*>(target)) target = nullptr;
    }
    if (target && target != this && target->Parent() == this && !dynamic_cast<TWinControl*>(target)) {
      // A copy carries the child's coordinates: (50, 40) over a child at (30, 10) becomes (20,
      // 30). The caller's message keeps its own and takes back only the result.
      TMessage m = Message;
      m.LParam = MakeLParam(Message.XPos() - target->Left(), Message.YPos() - target->Top());
      target->WindowProc(m);
      Message.Result = m.Result;
      return;
    }
  }
  TControl::WndProc(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    // The Qt class has no part in these, so Result stays as it came. For WM_NCCALCSIZE the
    // untouched rectangle means a window without a frame.
    case WM_GETDLGCODE:
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCLBUTTONDOWN:
      break;
    case WM_NCHITTEST: {
      // The client area, and nowhere over the frame; a window without a frame is all client.
      Message.Result = HTCLIENT;
      if (!widget_ || frameInsets_ == TRect{}) break;
      const QPoint at = widget_->mapFromGlobal(QPoint(Message.XPos(), Message.YPos()));
      const TPoint offset = ClientOffset();
      if (!ClientRect().Contains(Point(at.x() - offset.X, at.y() - offset.Y))) Message.Result = HTNOWHERE;
      break;
    }
    case WM_SETCURSOR: {
      // The sizing cursors over a frame's edges and corners, the control's own elsewhere.
      TCursor cursor = Cursor();
      switch (static_cast<SmallInt>(Message.LParam & 0xFFFF)) {
        case HTLEFT: case HTRIGHT: cursor = crSizeWE; break;
        case HTTOP: case HTBOTTOM: cursor = crSizeNS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: cursor = crSizeNWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: cursor = crSizeNESW; break;
        default: break;
      }
      if (widget_) widget_->setCursor(CursorOf(cursor));
      Message.Result = 1;
      break;
    }
    case WM_MOUSEACTIVATE:
      Message.Result = MA_ACTIVATE;
      break;
    default:
      if (bridge_) bridge_->DefaultProc(Message);
      else TControl::DefaultHandler(Message);
      break;
  }
}

// Asks in order the popup menus of the control and its ancestors, the form, and the main form; the
// first that knows the shortcut ends the search.
bool TWinControl::IsMenuKey(TMessage& Message) {
  for (TWinControl* control = this; control; control = control->parent_)
    if (auto* popup = dynamic_cast<TPopupMenu*>(control->PopupMenu()); popup && popup->IsShortCut(Message))
      return true;
  TCustomForm* form = GetParentForm(this);
  if (form && form->IsShortCut(Message)) return true;
  // The application's turn (its CM_APPKEYDOWN): the main form's shortcuts work from its other
  // forms too, but not while a modal form has disabled it.
  TCustomForm* main = Application->MainForm();
  return main && main != form && main->HandleAllocated() && IsWindowEnabled(main->Handle()) &&
         main->IsShortCut(Message);
}

void TWinControl::CNKeyDown(TMessage& Message) {
  // Set to taken first, so each early return below reports the key as used; the last line clears
  // it when nobody wanted it.
  Message.Result = 1;
  if (IsMenuKey(Message)) return;
  if (Perform(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
  // The dialog code with which a control claims this key for itself. A key without one skips the
  // dialog step. For Tab, a control answering DLGC_WANTTAB keeps it; otherwise the form is offered
  // CM_DIALOGKEY.
  LRESULT mask = 0;
  switch (Message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.WParam) == 0 &&
      (Perform(WM_GETDLGCODE) & mask) == 0) {
    if (TCustomForm* form = GetParentForm(this);
        form && form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
      return;
  }
  Message.Result = 0;
}

void TWinControl::CNSysKeyDown(TMessage& Message) { Message.Result = IsMenuKey(Message) ? 1 : 0; }

void TWinControl::CNChar(TMessage& Message) {
  Message.Result = 1;
  // A control that wants characters keeps them; for the others the form first looks for a dialog
  // character.
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
    if (TCustomForm* form = GetParentForm(this);
        form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
      return;
  }
  Message.Result = 0;
}

// The form sees the key first if it previews keys. Handlers get the key by reference: a changed
// one is written back for the default handling, and zero means it was eaten, which the true result
// reports.
bool TWinControl::DoKeyDown(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  Word key = Message.CharCode();
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (form && form != this && form->KeyPreview()) {
    form->KeyDown(key, shift);
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  KeyDown(key, shift);
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  Word key = Message.CharCode();
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (form && form != this && form->KeyPreview()) {
    form->KeyUp(key, shift);
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  KeyUp(key, shift);
  Message.SetCharCode(key);
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  char ch = static_cast<char>(Message.CharCode());
  if (form && form != this && form->KeyPreview()) {
    form->KeyPress(ch);
    // Going through Byte keeps characters above 127 from being sign-extended: char -23 becomes
    // 233, not a huge code.
    Message.SetCharCode(static_cast<Byte>(ch));
    if (ch == 0) return true;
  }
  KeyPress(ch);
  Message.SetCharCode(static_cast<Byte>(ch));
  return ch == 0;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) { OnKeyDown.CallIfAssigned(this, Key, Shift); }
void TWinControl::KeyUp(Word& Key, TShiftState Shift) { OnKeyUp.CallIfAssigned(this, Key, Shift); }
void TWinControl::KeyPress(char& Key) { OnKeyPress.CallIfAssigned(this, Key); }

// A key eaten by a handler stops here; otherwise the Qt class gets it through DefaultHandler.
void TWinControl::WMKeyDown(TMessage& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  // Alt and a key no one took opens the form's menu there, as the system's default does.
  const Word key = Message.CharCode();
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    if (TCustomForm* form = GetParentForm(this);
        form && form->Perform(WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(key)) != 0)
      return;
  }
  DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(Message);
}

bool TWinControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool handled = false;
  OnMouseWheel.CallIfAssigned(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

void TWinControl::WMMouseWheel(TMessage& Message) {
  const TShiftState shift = KeysToShiftState(Message.Keys());
  if (DoMouseWheel(shift, Message.WheelDelta(), Point(Message.XPos(), Message.YPos()))) {
    Message.Result = 1;
    return;
  }
  // Unhandled wheel turns go to the parent, as on the system.
  if (parent_) {
    // The message goes up unchanged until a control handles it; the topmost falls back to its
    // default handling.
    Message.Result = parent_->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  DefaultHandler(Message);
}

void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

void TWinControl::DoEnter() { OnEnter.CallIfAssigned(this); }
void TWinControl::DoExit() { OnExit.CallIfAssigned(this); }
void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::WMSetFocus(TMessage& Message) {
  DefaultHandler(Message);
  // Qt moved the focus here (a click on a native control): the form follows.
  TCustomForm* form = GetParentForm(this);
  // If the form already names this control, the form moved the focus itself and nothing is left to
  // do. If it refuses the change, Qt's focus goes back to the control that had it.
  if (form && form->FocusedControl() != this && !form->exitingControl_) {
    TWinControl* old = form->FocusedControl();
    if (!form->SetFocusedControl(this) && old && old->widget_) old->widget_->setFocus();
  }
}

void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMPaint(TMessage& Message) {
  if (bridge_ && bridge_->NativePaint()) {
    DefaultHandler(Message);
    return;
  }
  QImage* image = BackingImage();
  if (!image) return;
  // A paint changes only the update region's pixels: drawing elsewhere is clipped.
  const QRegion* region = bridge_ ? bridge_->PaintRegion() : nullptr;
  TCanvas canvas(image);
  canvas.SetClipRegion(region);
  auto* custom = dynamic_cast<TCustomControl*>(this);
  // A custom control draws on its own canvas, not the local one, so both are clipped. The region
  // belongs to the bridge and lasts for this paint, so the longer-lived canvas must drop the
  // pointer again, on an exception too.
  if (custom) custom->Canvas()->SetClipRegion(region);
  try {
    PaintWindow(&canvas);
  } catch (...) {
    if (custom) custom->Canvas()->SetClipRegion(nullptr);
    throw;
  }
  if (custom) custom->Canvas()->SetClipRegion(nullptr);
  canvas.ReleasePainter();
  PaintControls(&canvas);
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  // An opaque control covers its whole area itself, so erasing would be wasted; the result still
  // says it was done.
  if (controlStyle_.Contains(csOpaque)) {
    Message.Result = 1;
    return;
  }
  if (QImage* image = BackingImage()) {
    if (const QRegion* region = bridge_ ? bridge_->PaintRegion() : nullptr) {
      QPainter p(image);
      p.setClipRegion(*region);
      p.fillRect(image->rect(), QColor::fromRgb(ColorToPixel(Color())));
    } else {
      image->fill(ColorToPixel(Color()));
    }
  }
  Message.Result = 1;
}

void TWinControl::WMSetRedraw(TMessage& Message) {
  redraw_ = Message.WParam != 0;
  if (widget_) widget_->setUpdatesEnabled(redraw_);
  // Changes made while updates were off were not shown, so the whole client area is painted again.
  if (redraw_) Invalidate();
}

void TWinControl::CMEnabledChanged(TMessage&) {
  // The focus moves to the next tab stop before the widget is disabled, so the form and not Qt
  // chooses where it goes.
  if (!Enabled() && Focused() && parent_) {
    if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
  }
  if (widget_) widget_->setEnabled(Enabled());
  Invalidate();
}

void TWinControl::CMVisibleChanged(TMessage&) {
  if (!visible_ && Focused() && parent_) {
    if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
  }
  const bool topLevel = widget_ && !widget_->parentWidget();
  if (topLevel && !floats_) {
    widget_->setVisible(visible_);
    // Among top-level windows this flag marks a drop-down, as CreateWidget gives it; such a window
    // is watched for presses outside just while it shows.
    if (widget_->windowFlags() & Qt::WindowDoesNotAcceptFocus) WatchPopup(this, visible_);
    // Children placed while the window was hidden get their windows now that it shows.
    if (visible_)
      for (TWinControl* child : tabList_) child->UpdateShowing();
  } else if (!floats_) {
    UpdateShowing();
  }
  Perform(CM_SHOWINGCHANGED);
  // A form's floating windows show and hide with it; Qt leaves them be.
  if (topLevel && !floats_) UpdateFloatingWindows();
}

// The class library's showing update: a floating window shows while it is showing in the
// control tree. Overrides may keep it hidden longer.
void TWinControl::CMShowingChanged(TMessage&) {
  if (!floats_ || !widget_) return;
  // The flags leave place, size, stacking and activation alone, so only the visibility changes.
  SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                   (Showing() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMFontChanged(TMessage&) {
  Invalidate();
  NotifyChildren(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage&) {
  Invalidate();
  NotifyChildren(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMTextChanged(TMessage&) { Invalidate(); }

void TWinControl::CMCursorChanged(TMessage&) {
  if (widget_) widget_->setCursor(CursorOf(Cursor()));
}

void TWinControl::CMRecreateWnd(TMessage&) { RecreateWnd(); }

void TWinControl::CMShowHintChanged(TMessage&) { NotifyChildren(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMCtl3DChanged(TMessage&) {
  Invalidate();
  NotifyChildren(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage& Message) {
  if (!parentCtl3D_) return;
  if (Message.WParam != 0) SetCtl3D(Message.LParam != 0);
  else if (parent_) SetCtl3D(parent_->Ctl3D());
  // SetCtl3D above ends following the parent, but here the value came from the parent, so the link
  // is set again.
  parentCtl3D_ = true;
}

void TWinControl::CMBiDiModeChanged(TMessage&) {
  Invalidate();
  NotifyChildren(CM_PARENTBIDIMODECHANGED);
}

// --- TCustomControl ------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() {
  // The canvas's device is the window's image, which goes with the window.
  canvas_->SetDevice(nullptr);
}

// The canvas passed in is ignored: Paint draws on the control's own, which WMPaint has clipped.
// Its painter is released before returning, also on an exception, because graphic children are
// painted on the same image next.
void TCustomControl::PaintWindow(TCanvas*) {
  canvas_->Lock();
  try {
    Paint();
  } catch (...) {
    canvas_->ReleasePainter();
    canvas_->Unlock();
    throw;
  }
  canvas_->ReleasePainter();
  canvas_->Unlock();
}

// --- TGraphicControl -----------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
  controlStyle_.Include(csOpaque);
  canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() { canvas_->SetDevice(nullptr); }

namespace {

// The size of a graphic control's pixels: the control from its top left corner, as far as the
// parent's window reaches. What lies beyond shows nowhere, so a control far larger than the
// window costs no more than the window.
QSize GraphicPixelsSize(const TControl* Control, const QImage& ParentImage) {
  const auto shown = [](Integer extent, Integer start, int parentExtent) {
    // A control 5000 wide at Left 100 in a parent 800 wide gets min(5000, 700) = 700 pixels. One
    // beyond the edge still gets 1, so that the image is never empty.
    return static_cast<int>(std::max<Integer>(std::min<Integer>(extent, parentExtent - start), 1));
  };
  return QSize(shown(Control->Width(), Control->Left(), ParentImage.width()),
               shown(Control->Height(), Control->Top(), ParentImage.height()));
}

// The parent's pixels under the control, in the control's own image of Size: kept from paint to
// paint, as a fresh copy at each paint cost an allocation of the window's size and the kernel's
// clearing of its pages. What lies outside the parent reads as QImage::copy gives it.
void TakeParentPixels(std::unique_ptr<QImage>& Own, const QImage& ParentImage, QPoint At, QSize Size) {
  const QRect area(At, Size);
  // Row copying needs the area wholly inside the parent and whole bytes per pixel; anything else
  // takes the slower copy.
  if (!ParentImage.rect().contains(area) || ParentImage.depth() % 8 != 0) {
    Own = std::make_unique<QImage>(ParentImage.copy(area));
    return;
  }
  if (!Own || Own->size() != Size || Own->format() != ParentImage.format())
    Own = std::make_unique<QImage>(Size, ParentImage.format());
  const qsizetype pixelBytes = ParentImage.depth() / 8;
  const auto rowBytes = static_cast<std::size_t>(Size.width() * pixelBytes);
  // Row by row, as the two images differ in width and so in bytes per line.
  for (int y = 0; y < Size.height(); ++y)
    std::memcpy(Own->scanLine(y), ParentImage.constScanLine(At.y() + y) + At.x() * pixelBytes, rowBytes);
}

}  // namespace

QImage* TGraphicControl::Pixels() {
  if (!parent_) return nullptr;
  QImage* parentImage = parent_->BackingImage();
  if (!parentImage) return nullptr;
  // The image may be replaced or overwritten next, so the canvas lets go of it first.
  canvas_->SetDevice(nullptr);
  TakeParentPixels(image_, *parentImage, QPoint(left_, top_), GraphicPixelsSize(this, *parentImage));
  return image_.get();
}

// For drawing outside a paint: the control's image goes into the parent's backing image, and the
// parent's widget is asked to show it.
void TGraphicControl::PutPixelsBack() {
  if (!image_ || !parent_) return;
  canvas_->ReleasePainter();
  QImage* parentImage = parent_->BackingImage();
  if (!parentImage) return;
  {
    QPainter p(parentImage);
    p.drawImage(left_, top_, *image_);
  }
  if (QWidget* w = parent_->WidgetIfAllocated()) w->update();
}

// The child starts on the parent's pixels, so what Paint leaves untouched shows what lies beneath.
// The finished image goes back clipped to the parent's update region.
void TGraphicControl::PaintOn(QImage& ParentImage, const QRegion* Clip) {
  canvas_->SetDevice(nullptr);
  TakeParentPixels(image_, ParentImage, QPoint(left_, top_), GraphicPixelsSize(this, ParentImage));
  canvas_->SetDevice(image_.get());
  // While this is set, TControlCanvas::Changed does not put the image back after each drawing
  // call.
  painting_ = true;
  try {
    Paint();
  } catch (...) {
    painting_ = false;
    canvas_->ReleasePainter();
    throw;
  }
  painting_ = false;
  canvas_->ReleasePainter();
  QPainter p(&ParentImage);
  if (Clip) p.setClipRegion(*Clip);
  p.drawImage(left_, top_, *image_);
}

// --- Capture -------------------------------------------------------------------------------

TControl* GetCaptureControl() { return gCaptureControl; }

void SetCaptureControl(TControl* Control) {
  TControl* old = GetCaptureControl();
  if (old == Control) return;
  // Set before anyone is told, so a WM_CAPTURECHANGED handler already sees the new holder.
  gCaptureControl = Control;
  auto windowOf = [](TControl* c) -> QWidget* {
    if (!c) return nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      // A scrolling control takes the pointer in its viewport, where its rows or text are:
      // grabbed there, the moves and the release reach them as the press did.
      QWidget* widget = w->WidgetIfAllocated();
      if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area->viewport();
      return widget;
    }
    return c->Parent() ? c->Parent()->WidgetIfAllocated() : nullptr;
  };
  if (QWidget* w = windowOf(old)) w->releaseMouse();
  // A tracking loop hears of it through its queue, after the input that came before.
  const HWND tracking = detail::TrackingWindow();
  if (tracking && tracking != GetCapture()) {
    detail::EndTracking();
    Application->Post(tracking, WM_CAPTURECHANGED, 0, 0);
  } else if (old) {
    old->Perform(WM_CAPTURECHANGED);
  }
  if (QWidget* w = windowOf(Control)) {
    // Qt lets only a visible widget grab the mouse; a control not yet shown is recorded as the
    // holder without a grab.
    if (w->isVisible()) w->grabMouse();
  }
}

// The sender is left out, so a control can cancel the others without ending its own capture.
void SendCancelMode(TControl* Sender) {
  TControl* capture = GetCaptureControl();
  if (capture && capture != Sender) capture->Perform(WM_CANCELMODE);
}

void CancelMouseCapture() {
  if (TControl* capture = GetCaptureControl()) {
    // A tracking loop reads its own queue, so the message is posted there; otherwise the holder
    // hears it directly, while it still has the capture.
    if (const HWND tracking = detail::TrackingWindow()) Application->Post(tracking, WM_CANCELMODE, 0, 0);
    else capture->Perform(WM_CANCELMODE);
    SetCaptureControl(nullptr);
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A widget may hold Qt's grab without any control having the capture, so what remains is
  // released here. Without a QApplication there are no widgets to ask.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}
