/*
 * Drives a form's life over a Qt widget, both as a window of its own and as a child of another
 * control: construction from a layout, placement, menu bar, focus, modal running and closing.
 * Showing and hiding pass through CMShowingChanged, which places the form, fires the events and
 * shows or hides the widget. Geometry rests on ClientOffset, which leaves room for the frame and
 * the menu bar. Most setters also work without a widget: they store the value, and the creation or
 * showing code applies it later. Focus changes meet in SetFocusedControl, and formState_ records
 * the phase the form is in, which several methods test before acting.
 */
#include "platform/gui/Form.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Application.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/runtime/Strings.h"

namespace {

// Restores what ShowModal changed, also when the modal loop ends by an exception.
class ModalState {
 public:
  // Disables the other visible top-level forms and remembers just those it found enabled, so
  // nested modal forms unwind correctly. With A open and B modal over it, opening C modally
  // disables B alone; when C ends, B is enabled again and A stays disabled until B ends.
  ModalState(TCustomForm* form, TCustomForm* owner) : form_(form), cursor_(Screen->Cursor()) {
    StayAbove(owner);
    for (int i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* other = Screen->Forms(i);
      // A form inside another control is disabled with the window it stands in.
      if (other == form || !other->Visible() || other->Parent()) continue;
      // A form that has no widget yet is passed over, since there is nothing to disable.
      QWidget* w = other->WidgetIfAllocated();
      if (w && w->isEnabled()) {
        w->setEnabled(false);
        disabled_.push_back(other);
        // The registration lets the destructor tell a freed form from a living one before it
        // touches the pointer.
        other->FreeNotification(&watcher_);
      }
    }
    Screen->SetCursor(crDefault);
  }
  // form_ must still exist here. ShowModal keeps to that for caFree by calling Release, which
  // posts the deletion instead of deleting at once.
  ~ModalState() {
    if (QWidget* w = form_->WidgetIfAllocated(); w && w->windowHandle()) w->windowHandle()->setTransientParent(nullptr);
    Screen->SetCursor(cursor_);
    for (TCustomForm* other : disabled_) {
      if (!watcher_.Gone(other)) {
        if (QWidget* w = other->WidgetIfAllocated()) w->setEnabled(true);
        other->RemoveFreeNotification(&watcher_);
      }
    }
  }
  ModalState(const ModalState&) = delete;
  ModalState& operator=(const ModalState&) = delete;

 private:
  // The window manager keeps the modal form above the form it was opened from, so that a
  // click on the disabled form underneath does not hide the one that takes the input.
  void StayAbove(TCustomForm* owner) {
    // A missing or hidden owner, or the form itself, is replaced by the main form, which then has
    // to pass the same test on the next line. When neither fits, the form gets no transient
    // parent.
    if (!owner || owner == form_ || !owner->Visible()) owner = Application->MainForm();
    if (!owner || owner == form_ || !owner->Visible()) return;
    QWidget* ownerWidget = owner->WidgetIfAllocated();
    if (!ownerWidget || !ownerWidget->windowHandle()) return;
    form_->HandleNeeded();
    QWidget* w = form_->Widget();
    // windowHandle() stays null until the widget has a native window, so one is made now, before
    // the form is first shown, to have the relation in place by then.
    w->createWinId();
    if (w->windowHandle()) w->windowHandle()->setTransientParent(ownerWidget->windowHandle());
  }

  // Hears of disabled forms freed while the modal form runs.
  class Watcher : public TComponent {
   public:
    Watcher() : TComponent(nullptr) {}
    // Compares addresses only, because the object behind a recorded pointer has been freed.
    bool Gone(TComponent* c) const { return std::find(gone_.begin(), gone_.end(), c) != gone_.end(); }
    void Notification(TComponent* AComponent, TOperation Operation) override {
      if (Operation == opRemove) gone_.push_back(AComponent);
      TComponent::Notification(AComponent, Operation);
    }

   private:
    std::vector<TComponent*> gone_;
  };

  TCustomForm* form_;
  TCursor cursor_;
  // The forms this object disabled itself, and so the ones it has to enable again.
  std::vector<TCustomForm*> disabled_;
  Watcher watcher_;
};

// Only sizeable frames can be resized, and so maximised, by the user.
bool HasFixedSize(TFormBorderStyle Style) { return Style != bsSizeable && Style != bsSizeToolWin; }

// The frame and title-bar buttons of a border style. As on the class library's platform, the
// buttons need the system menu; dialog frames offer only close and help, tool windows only close.
Qt::WindowFlags WindowFlagsOf(TFormBorderStyle Style, TBorderIcons Icons, TFormStyle FormStyle) {
  Qt::WindowFlags flags;
  switch (Style) {
    case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: flags = Qt::Window; break;
  }
  if (Style != bsNone) {
    // CustomizeWindowHint turns off Qt's default title-bar hints, so each wanted button has to be
    // named below. Without biSystemMenu none is, and the frame has a title alone.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (Icons.Contains(biSystemMenu)) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      const bool minMax = Style == bsSingle || Style == bsSizeable;
      if (minMax && Icons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
      if (minMax && Icons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
      // On bsSingle and bsSizeable frames the help button needs both minimise and maximise absent.
      // The default icons hold both, so adding biHelp to them shows no help button, while a
      // bsDialog frame shows it and ignores the other two.
      const bool helpFits = Style == bsDialog || (minMax && !Icons.Contains(biMinimize) && !Icons.Contains(biMaximize));
      if (helpFits && Icons.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
    }
  }
  // Stands outside the bsNone test so that a frameless form can stay on top too.
  if (FormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  visible_ = false;
  SetParentFont(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  // From here on loops over Screen->Forms, such as the one in ModalState, can find the form; the
  // destructor takes it out again.
  Screen->AddForm(this);
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

// Fires OnDestroy unless fsCreating is still set, which means AfterConstruction failed while
// loading the layout. An exception from the handler goes to Application, so that the destruction
// carries on.
void TCustomForm::BeforeDestruction() {
  TWinControl::BeforeDestruction();
  if (!formState_.Contains(fsCreating)) {
    try {
      DoDestroy();
    } catch (...) {
      Application->HandleException(std::current_exception());
    }
  }
}

TCustomForm::~TCustomForm() {
  // Marks the form first, so that the IsDestroying checks in SetParent and Notification keep them
  // from showing the window or rebuilding the menu bar during the teardown.
  Destroying();
  Screen->RemoveForm(this);
  // Freeing the main form ends the application, even when it was not closed through Close.
  if (Application->MainForm() == this) Application->Terminate();
}

void TCustomForm::Publish(TPublisher<TCustomForm>& p) {
  p.Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
  // The client sizes are derived from Width and Height, which is why they are accepted from a
  // layout but marked as not stored.
  p.Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
  p.Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
  p.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  p.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  p.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  p.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  p.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  p.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).NoDefault();
  p.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
  p.Property("HelpContext", &TCustomForm::HelpContext, &TCustomForm::SetHelpContext).Default(0);
  // This property and OldCreateOrder are accepted and dropped: the getters return constants and
  // the setters do nothing, so a layout that names them can still be read.
  p.Property("TextHeight", [](TCustomForm&) { return Integer(13); }, [](TCustomForm&, Integer) {}).Stored(false);
  p.Property("OldCreateOrder", [](TCustomForm&) { return false; }, [](TCustomForm&, bool) {}).Stored(false);
  p.Property("OnCreate", &TCustomForm::OnCreate);
  p.Property("OnDestroy", &TCustomForm::OnDestroy);
  p.Property("OnShow", &TCustomForm::OnShow);
  p.Property("OnHide", &TCustomForm::OnHide);
  p.Property("OnActivate", &TCustomForm::OnActivate);
  p.Property("OnDeactivate", &TCustomForm::OnDeactivate);
  p.Property("OnPaint", &TCustomForm::OnPaint);
  p.Property("OnClose", &TCustomForm::OnClose);
  p.Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
  p.Property("OnShortCut", &TCustomForm::OnShortCut);
  PublishParentColorOff(p);
  // A form has its own font from the start.
  p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(false);
}

// Loads the layout of a descendant class, then fires OnCreate, then shows the form if it was left
// visible. TForm and TCustomForm themselves have no layout to load, and createdNew_ skips the
// loading; for other classes a missing layout is an error.
void TCustomForm::AfterConstruction() {
  formState_.Include(fsCreating);
  try {
    if (!createdNew_ && ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass()) {
      if (!InitInheritedComponent(this, TForm::StaticClass()))
        throw EResNotFound("Resource " + ClassName() + " not found");
    }
  } catch (...) {
    // fsCreating stays: a form that was never built gets no OnDestroy.
    throw;
  }
  // Cleared before OnCreate runs, so a form whose OnCreate raises counts as built and
  // BeforeDestruction will call OnDestroy for it.
  formState_.Exclude(fsCreating);
  DoCreate();
  if (visible_ && !IsLoading()) Show();
}

void TCustomForm::DoCreate() { OnCreate.CallIfAssigned(this); }
void TCustomForm::DoDestroy() { OnDestroy.CallIfAssigned(this); }
void TCustomForm::DoShow() { OnShow.CallIfAssigned(this); }
void TCustomForm::DoHide() { OnHide.CallIfAssigned(this); }
void TCustomForm::DoClose(TCloseAction& Action) { OnClose.CallIfAssigned(this, Action); }
void TCustomForm::Activate() { OnActivate.CallIfAssigned(this); }
void TCustomForm::Deactivate() { OnDeactivate.CallIfAssigned(this); }
void TCustomForm::Paint() { OnPaint.CallIfAssigned(this); }

void TCustomForm::SetParent(TWinControl* AParent) {
  // The window is made again, as a top-level window or as a child of the new parent.
  const bool wasChild = Parent() != nullptr;
  TWinControl::SetParent(AParent);
  // Taken out while visible: shown again as a window of its own.
  if (wasChild && !AParent && visible_ && !IsDestroying()) Perform(CM_SHOWINGCHANGED);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  if (menu_ == value) return;
  // Taken before menu_ changes: MenuBarChanged compares it with the new state to learn whether the
  // client area moved. SetBorderStyle and Notification do the same.
  const bool wasShown = ShowsMenuBar();
  if (menu_) menu_->RemoveFreeNotification(this);
  menu_ = value;
  if (value) value->FreeNotification(this);
  MenuBarChanged(wasShown);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // The menu is being freed, so the pointer is dropped before the bar is refreshed; UpdateMenuBar
  // would otherwise fill the bar from the dying menu.
  if (Operation == opRemove && AComponent == menu_) {
    const bool wasShown = ShowsMenuBar();
    menu_ = nullptr;
    if (!IsDestroying()) MenuBarChanged(wasShown);
  }
}

// A bsDialog form with a menu draws no bar, yet the menu still serves its shortcuts, because
// IsShortCut tests menu_ alone.
bool TCustomForm::ShowsMenuBar() const { return menu_ && borderStyle_ != bsDialog; }

// Returns null also when an emptied, hidden bar is being kept, so callers must not take null to
// mean that menuBar_ is unset.
QMenuBar* TCustomForm::MenuBar() const { return ShowsMenuBar() ? menuBar_ : nullptr; }

// Where the client area starts inside the widget. With no frame insets and a bar 20 pixels high
// this is (0, 20). ClientRect, ClientOrigin and SetClientHeight build on it and have to agree.
TPoint TCustomForm::ClientOffset() const {
  const TRect frame = FrameInsets();
  return {frame.Left, frame.Top + (ShowsMenuBar() ? MenuBarHeight() : 0)};
}

// Brings the bar in line with menu_ and borderStyle_. Before the widget exists it does nothing;
// CreateWindowHandleDone calls it again once there is one.
void TCustomForm::UpdateMenuBar() {
  QWidget* w = WidgetIfAllocated();
  if (!w) return;
  if (!ShowsMenuBar()) {
    // Kept, emptied, for a menu assigned later: it may be running the command that took
    // the menu away.
    if (menuBar_) {
      menuBar_->hide();
      FillMenuBar(nullptr, menuBar_);
    }
    return;
  }
  if (!menuBar_) {
    menuBar_ = new QMenuBar(w);
    // Keeps the bar inside the window on platforms with a global menu bar, because ClientOffset
    // reserves room for it there.
    menuBar_->setNativeMenuBar(false);
  }
  FillMenuBar(menu_, menuBar_);
  const TRect frame = FrameInsets();
  menuBar_->setGeometry(frame.Left, frame.Top, ClientWidth(), MenuBarHeight());
  menuBar_->raise();
  menuBar_->show();
}

void TCustomForm::MenuBarChanged(bool WasShown) {
  UpdateMenuBar();
  // Exchanging one menu for another leaves the client area where it was, so refilling the bar is
  // enough. The rest runs only when the bar appeared or went away, and not while loading.
  if (WasShown == ShowsMenuBar() || IsLoading()) return;
  // The window keeps its size: the client area below the bar grows or shrinks, and the
  // windowed children move with it.
  for (TWinControl* child : tabList_) child->UpdateWidgetGeometry();
  Invalidate();
  Realign();
  if (HandleAllocated()) Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
  Resize();
}

void TCustomForm::CMMenuChanged(TMessage&) {
  if (menuBar_ && ShowsMenuBar()) FillMenuBar(menu_, menuBar_);
}

// A caption set after the window was made reaches its title bar too; a child form draws its own.
void TCustomForm::CMTextChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  QWidget* w = WidgetIfAllocated();
  if (w && !Parent()) w->setWindowTitle(detail::Cp1252ToQString(Caption()));
}

// Handles Alt with a key in two rounds, first the controls and then the menu bar. The mask drops
// the low four bits, which Windows reserves for itself in this message, so 0xF102 is still
// recognised as SC_KEYMENU (0xF100).
void TCustomForm::WMSysCommand(TMessage& Message) {
  if ((Message.WParam & 0xFFF0) != SC_KEYMENU) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  // Alt and a key: the controls' accelerators ('&' in their captions) come before the menu
  // bar's, as a dialog's do.
  const auto key = static_cast<unsigned char>(Message.LParam);
  // Space and the control codes below it are not offered to the controls as accelerators.
  if (key > ' ' && Perform(CM_DIALOGCHAR, key, AltMask) != 0) {
    Message.Result = 1;
    return;
  }
  if (!MenuBar()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  const char wanted = AnsiUpperCase(String(1, static_cast<char>(Message.LParam)))[0];
  // The first visible, enabled item with the wanted hotkey wins, in bar order. An item with a
  // submenu is opened, one without is run at once; when none matches, Result is left as it was.
  for (QAction* action : menuBar_->actions()) {
    if (!action->isVisible() || !action->isEnabled()) continue;
    if (GetHotkey(detail::QStringToCp1252(action->text())) != wanted) continue;
    if (action->menu()) menuBar_->setActiveAction(action);
    else action->trigger();
    Message.Result = 1;
    return;
  }
}

void TCustomForm::Loaded() {
  // The layout's client height was read before its menu was assigned (perhaps by a later
  // layout of an inherited form): keep it below the bar.
  if (clientHeight_ >= 0 && ShowsMenuBar()) SetHeight(clientHeight_ + ClientOffset().Y);
  TWinControl::Loaded();
}

void TCustomForm::CreateHandle() {
  TWinControl::CreateHandle();
  // Above the children made after it, which a negative Top could otherwise lay over it.
  if (menuBar_) menuBar_->raise();
}

// Applies what was set before there was a widget, when ApplySizeConstraints and UpdateMenuBar had
// returned without doing anything.
void TCustomForm::CreateWindowHandleDone() {
  ApplySizeConstraints();
  UpdateMenuBar();
}

// The pointer is cleared before the widget is destroyed, so code that runs during the teardown
// finds no bar, and UpdateMenuBar makes a fresh one for the next widget.
void TCustomForm::DestroyWnd() {
  // The bar goes with the widget.
  menuBar_ = nullptr;
  TWinControl::DestroyWnd();
}

void TCustomForm::BoundsChanged() {
  if (menuBar_ && ShowsMenuBar()) {
    const TRect frame = FrameInsets();
    menuBar_->setGeometry(frame.Left, frame.Top, ClientWidth(), MenuBarHeight());
  }
  // A fixed frame is fixed against the user, not the program: loosened while the new size
  // is applied (loosening never resizes, so the window reports no size in between).
  QWidget* w = WidgetIfAllocated();
  // A pure move leaves the size equal and skips the loosening. After a real resize,
  // ApplySizeConstraints at the end locks the window again at its new size.
  if (w && HasFixedSize(borderStyle_) && w->size() != QSize(Width(), Height())) {
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  TWinControl::BoundsChanged();
  ApplySizeConstraints();
}

// Offers the key to the OnShortCut handler, then the menu, then each action list the form owns,
// and stops at the first that takes it. A handler can therefore override a menu shortcut.
bool TCustomForm::IsShortCut(TMessage& Message) {
  bool handled = false;
  OnShortCut.CallIfAssigned(Message, handled);
  if (handled) return true;
  if (menu_ && menu_->IsShortCut(Message)) return true;
  const TShortCut shortCut =
      ::ShortCut(static_cast<Word>(Message.WParam), KeyDataToShiftState(Message.KeyData()));
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(Components(i)); list && list->IsShortCut(shortCut))
      return true;
  return false;
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  // Non-visual components the form owns come after the controls.
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // Components with a parent are left out here, since controls are reported through their parent
    // and would otherwise appear twice.
    if (!c->HasParent()) Proc(c);
  }
}

// With no frame insets, a 320 by 240 form with a 20-pixel bar has a client area of 320 by 220. A
// form smaller than its frame and bar yields zero, not a negative size.
TRect TCustomForm::ClientRect() const {
  const TRect frame = FrameInsets();
  return Rect(0, 0, std::max<Integer>(width_ - frame.Left - frame.Right, 0),
              std::max<Integer>(height_ - ClientOffset().Y - frame.Bottom, 0));
}

void TCustomForm::SetClientWidth(Integer v) {
  const TRect frame = FrameInsets();
  SetWidth(v + frame.Left + frame.Right);
}

void TCustomForm::SetClientHeight(Integer v) {
  // Remembered because the menu may not be assigned yet while loading, in which case ClientOffset
  // leaves out the bar; Loaded uses the value to set the height again.
  if (IsLoading()) clientHeight_ = v;
  SetHeight(v + ClientOffset().Y + FrameInsets().Bottom);
}

// For a form without a parent, left_ and top_ are screen coordinates already, so the offset alone
// is added; a child form needs its parent's origin too.
TPoint TCustomForm::ClientOrigin() const {
  if (Parent()) return TWinControl::ClientOrigin();
  const TPoint offset = ClientOffset();
  return {left_ + offset.X, top_ + offset.Y};
}

// The order of the tests matters. bsNone replaces the whole style instead of adding to it, and a
// parent replaces it last, so a child form loses its caption whatever its border style is.
void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
  if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) Params.Style |= WS_THICKFRAME;
  if (borderStyle_ == bsNone) Params.Style = WS_POPUP;
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (borderStyle_ == bsDialog) Params.ExStyle |= WS_EX_DLGMODALFRAME;
  if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  Params.WndParent = nullptr;
  if (Parent()) {
    // A child window of its parent: clipped by it, moved with it, never a frame of its own.
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    Params.ExStyle &= ~WS_EX_TOPMOST;
    Params.WndParent = Parent()->Handle();
  }
}

QWidget* TCustomForm::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new detail::TBridgedWidget<QWidget>(this, Parent() ? ParentWidget : nullptr);
  // The form's own widget takes no keyboard focus; SetFocusedControl gives it to the controls.
  w->setFocusPolicy(Qt::NoFocus);
  w->setMouseTracking(true);
  // Tells Qt not to clear the background before a paint event, so the form's painting has to cover
  // the whole area itself.
  w->setAttribute(Qt::WA_OpaquePaintEvent);
  w->setWindowTitle(detail::Cp1252ToQString(Caption()));
  if (!Parent()) w->setWindowFlags(WindowFlagsOf(borderStyle_, borderIcons_, formStyle_));
  return w;
}

// setWindowFlags hides a widget that is on screen, so its visibility is noted first and it is
// shown again afterwards. A child form has no window flags of its own and is left alone.
void TCustomForm::ApplyWindowFlags() {
  QWidget* w = WidgetIfAllocated();
  if (!w || Parent()) return;
  const bool shown = w->isVisible();
  w->setWindowFlags(WindowFlagsOf(borderStyle_, borderIcons_, formStyle_));
  ApplySizeConstraints();
  if (shown) w->show();
}

void TCustomForm::ApplySizeConstraints() {
  QWidget* w = WidgetIfAllocated();
  if (!w) return;
  if (HasFixedSize(borderStyle_)) {
    // Tested first so that a window already locked at its present size is not set again.
    if (w->minimumSize() != w->size() || w->maximumSize() != w->size()) w->setFixedSize(w->size());
  } else {
    // The window manager keeps the user's resizing within the constraints.
    const TSizeConstraints& c = *Constraints();
    w->setMinimumSize(c.MinWidth(), c.MinHeight());
    // A maximum of 0 means unlimited. MaxWidth 0 with MaxHeight 400 lets the width grow up to Qt's
    // own limit and stops the height at 400.
    w->setMaximumSize(c.MaxWidth() > 0 ? c.MaxWidth() : QWIDGETSIZE_MAX,
                      c.MaxHeight() > 0 ? c.MaxHeight() : QWIDGETSIZE_MAX);
  }
}

void TCustomForm::ConstraintsChanged() {
  TWinControl::ConstraintsChanged();
  ApplySizeConstraints();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  const bool wasShown = ShowsMenuBar();
  borderStyle_ = value;
  ApplyWindowFlags();
  // ApplyWindowFlags returns early for a child form, so its changed frame is announced here
  // instead.
  if (Parent() && HandleAllocated()) FrameChanged();
  // Moving to or from bsDialog hides or shows the bar of a form that has a menu, which shifts the
  // client area.
  if (wasShown != ShowsMenuBar()) MenuBarChanged(wasShown);
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  borderIcons_ = value;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  formStyle_ = value;
  ApplyWindowFlags();
}

// While the form is hidden the value is only stored; CMShowingChanged applies it when the form is
// shown.
void TCustomForm::SetWindowState(TWindowState value) {
  windowState_ = value;
  QWidget* w = WidgetIfAllocated();
  if (!w || !Visible() || Parent()) return;
  if (value == wsMaximized) w->showMaximized();
  else if (value == wsMinimized) w->showMinimized();
  else w->showNormal();
}

void TCustomForm::PlaceOnScreen() {
  // A child window stays where its parent's client area has it.
  if (Parent()) {
    placed_ = true;
    return;
  }
  // The Position property counts once, at the first showing. Later showings keep the place the
  // form was left in and merely fit it into the work area.
  if (!placed_) {
    placed_ = true;
    switch (position_) {
      case poScreenCenter:
      case poDesktopCenter:
        // A 320 by 240 form on a 1920 by 1080 screen lands at (800, 420).
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
        break;
      case poMainFormCenter:
      case poOwnerFormCenter: {
        // An owner that is not a form is replaced by the main form. If there is none, or it is
        // this form, the screen centre is used.
        TCustomForm* ref = dynamic_cast<TCustomForm*>(Owner());
        if (position_ == poMainFormCenter || !ref) ref = Application->MainForm();
        if (ref && ref != this) {
          SetBounds(ref->Left() + (ref->Width() - Width()) / 2, ref->Top() + (ref->Height() - Height()) / 2,
                    Width(), Height());
        } else {
          SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
        }
        break;
      }
      default:
        break;
    }
  }
  Integer l = Left(), t = Top(), w = Width(), h = Height();
  KeepInsideWorkArea(l, t, w, h);
  SetBounds(l, t, w, h);
}

// One record shared by all forms, handed out by reference so that whoever stores new insets
// changes what WorkAreaInsideFrame reads.
TRect& detail::KnownFrameInsets() {
  static TRect insets;
  return insets;
}

TRect TCustomForm::WorkAreaInsideFrame() {
  const TRect work = Screen->WorkAreaRect();
  const TRect& frame = detail::KnownFrameInsets();
  return Rect(work.Left + frame.Left, work.Top + frame.Top, work.Right - frame.Right, work.Bottom - frame.Bottom);
}

// Fits the size first and the position after it, since the limits for Left and Top depend on the
// final size.
void TCustomForm::KeepInsideWorkArea(Integer& ALeft, Integer& ATop, Integer& AWidth, Integer& AHeight) const {
  const TRect work = Screen->WorkAreaRect();
  AWidth = std::min(AWidth, work.Width());
  AHeight = std::min(AHeight, work.Height());
  // Left and Top are the window's own area's: the window manager's frame lies around it. The
  // frame moves the window in, so that its title bar can be reached, but takes nothing of the
  // size the form asked for.
  const TRect inner = BorderStyle() != bsNone ? WorkAreaInsideFrame() : work;
  // The inner edge on the left wins when both cannot be met. With an inner area from 4 to 1916 and
  // a width of 1920, the right edge asks for -4, and the outer max makes it 4. Top works the same
  // way, which keeps the title bar in reach.
  ALeft = std::max(std::min(ALeft, inner.Right - AWidth), inner.Left);
  ATop = std::max(std::min(ATop, inner.Bottom - AHeight), inner.Top);
}

// Asks the widget and not windowState_, which can already say wsMaximized while the form is still
// hidden.
bool TCustomForm::ShownMaximized() const {
  QWidget* w = WidgetIfAllocated();
  return w && w->isVisible() && w->isMaximized();
}

void TCustomForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (ShownMaximized()) {
    // The window manager places a maximised window; it stays maximised where it is.
    const QRect g = WidgetIfAllocated()->geometry();
    ALeft = g.x();
    ATop = g.y();
    AWidth = g.width();
    AHeight = g.height();
  } else if (Visible() && placed_ && !Parent()) {
    KeepInsideWorkArea(ALeft, ATop, AWidth, AHeight);
  }
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Goes around this class's SetBounds, so the bounds are taken as they come, with no fitting into
// the work area and no check for a maximised window.
void TCustomForm::WindowSystemBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// CMShowingChanged sets fsShowing around both OnShow and OnHide; changing Visible there would
// start a second change inside the first.
void TCustomForm::VisibleChanging() {
  if (formState_.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
}

// Also raises and activates a form that is visible already. For a child form it stops short of the
// window activation, which belongs to the top-level window.
void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
  if (Parent()) return;
  if (QWidget* w = WidgetIfAllocated()) {
    w->raise();
    w->activateWindow();
  }
  Screen->SetActiveForm(this);
}

// On showing, the handle and the position come before OnShow, so the handler sees the final
// bounds, and the widget appears after it, so changes made there are part of the first display. If
// a handler raises, fsShowing is cleared and the widget is left as it was.
void TCustomForm::CMShowingChanged(TMessage&) {
  if (visible_) {
    HandleNeeded();
    PlaceOnScreen();
    formState_.Include(fsShowing);
    try {
      DoShow();
    } catch (...) {
      formState_.Exclude(fsShowing);
      throw;
    }
    formState_.Exclude(fsShowing);
    QWidget* w = Widget();
    if (Parent()) {
      // Shown with its parent's window; the focus stays where it is.
      w->show();
      formState_.Include(fsVisible);
      return;
    }
    if (windowState_ == wsMaximized) w->showMaximized();
    else if (windowState_ == wsMinimized) w->showMinimized();
    else w->show();
    // Without a chosen active control, the first one in tab order takes that role and gets the
    // focus.
    if (!activeControl_) {
      if (TWinControl* first = FindNextControl(nullptr, true, true, false)) activeControl_ = first;
    }
    if (activeControl_ && !focusedControl_) {
      TWinControl* target = activeControl_;
      if (target->CanFocus()) SetFocusedControl(target);
    }
    formState_.Include(fsVisible);
  } else {
    formState_.Include(fsShowing);
    try {
      DoHide();
    } catch (...) {
      formState_.Exclude(fsShowing);
      throw;
    }
    formState_.Exclude(fsShowing);
    if (QWidget* w = WidgetIfAllocated()) w->hide();
    formState_.Exclude(fsVisible);
    if (Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
    // active_ is cleared before the event, so OnDeactivate fires once per activation. ShowModal
    // performs CM_DEACTIVATE before Hide, and this test then finds nothing left to do.
    if (active_) {
      active_ = false;
      Deactivate();
    }
  }
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  CancelMouseCapture();
  formState_.Include(fsModal);
  TCustomForm* previous = Screen->ActiveForm();
  struct Done {
    TCustomForm* form;
    TCustomForm* previous;
    ~Done() {
      form->formState_.Exclude(fsModal);
      if (!previous) return;
      // The previous form may have been freed during the modal loop, so its address is looked up
      // among the living forms before it is used.
      for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i) == previous) {
          Screen->SetActiveForm(previous);
          TakeBackTheKeys(previous);
          return;
        }
    }
    // Disabled under the modal form, the form lost its window's focus: its window is made
    // active again with the focus in its active control, as the system does when a modal
    // dialog ends. A dialog the responder answers was never active, so no activation of the
    // window manager's would do it.
    static void TakeBackTheKeys(TCustomForm* previous) {
      QWidget* w = previous->WidgetIfAllocated();
      if (!w || !w->isVisible() || !w->isEnabled()) return;
      w->activateWindow();
      TWinControl* control = previous->ActiveControl();
      QWidget* focus = control && control->CanFocus() ? control->WidgetIfAllocated() : nullptr;
      // A control standing in another top-level window is left alone, as focusing it would take
      // the keys away from this form's window.
      if (focus && focus->window() == w->window()) focus->setFocus();
    }
  } done{this, previous};
  // Declared after done so that it is destroyed first: the other forms must be enabled again
  // before TakeBackTheKeys runs, which gives up on a disabled window.
  ModalState state(this, previous);
  modalResult_ = mrNone;
  try {
    Show();
    Perform(CM_ACTIVATE);
    TModalRequest request;
    request.Kind = mkForm;
    request.Subject = this;
    request.Caption = Caption();
    const bool answered = Application->Respond(request);
    // Runs until modalResult_ holds a value that the form accepts. Handlers end the loop by
    // setting the result, and Close does it with mrCancel. When the request was answered by the
    // responder, there is one round only: pending messages are processed and a form still open is
    // an error.
    for (;;) {
      // The result may already be set by OnShow or the responder; waiting for another message
      // would then hold up the closing.
      if (modalResult_ == mrNone) {
        if (answered) Application->ProcessMessages();
        else Application->HandleMessage();
      }
      if (Application->Terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        // CloseModal: the form may still refuse.
        TCloseAction action = caHide;
        if (CloseQuery()) {
          // caNone keeps the form open by clearing the result, and caFree queues the deletion;
          // with other actions the loop simply ends and the form is hidden below.
          DoClose(action);
          if (action == caNone) modalResult_ = mrNone;
          else if (action == caFree) Release();
        } else {
          modalResult_ = mrNone;
        }
      }
      if (modalResult_ != mrNone) break;
      if (answered)
        throw EInvalidOperation("The responder left the modal form '" + Name() + "' open");
    }
    Perform(CM_DEACTIVATE);
  } catch (...) {
    // Hide also fires OnDeactivate if the form is still active, since the exception skipped the
    // CM_DEACTIVATE above.
    Hide();
    throw;
  }
  Hide();
  return modalResult_;
}

// A modal form only gets its result set here; the loop in ShowModal then asks CloseQuery and calls
// DoClose, so neither runs twice. Otherwise closing the main form ends the application, unless the
// action was caNone, which returns early, or caMinimize.
void TCustomForm::Close() {
  if (formState_.Contains(fsModal)) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: return;
  }
  if (Application->MainForm() == this && action != caMinimize) Application->Terminate();
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  OnCloseQuery.CallIfAssigned(this, canClose);
  return canClose;
}

// The deletion is posted, not done here, so a form can release itself from one of its own event
// handlers.
void TCustomForm::Release() {
  Hide();
  PostMessage(Handle(), CM_RELEASE);
}

// Nothing may touch the form after this, and it has to have been created with new.
void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::WMClose(TMessage&) { Close(); }

// The request can come from ShowModal and from WMActivate for the same activation; active_ lets
// OnActivate fire once.
void TCustomForm::CMActivate(TMessage&) {
  if (!active_) {
    active_ = true;
    Activate();
  }
}

void TCustomForm::CMDeactivate(TMessage&) {
  if (active_) {
    active_ = false;
    Deactivate();
  }
}

void TCustomForm::WMActivate(TMessage& Message) {
  // A child window hears of its top-level window's activation but is not the active form.
  if (Parent()) return;
  if (Message.WParam) {
    Screen->SetActiveForm(this);
    Perform(CM_ACTIVATE);
  } else {
    Perform(CM_DEACTIVATE);
  }
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Parent()) {
    // The focus goes to the child window's first control; the top-level form keeps it.
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
    return;
  }
  if (QWidget* w = WidgetIfAllocated()) w->activateWindow();
  Screen->SetActiveForm(this);
  // Gives the focus to a control that was chosen while the form was hidden, when only
  // activeControl_ was set.
  if (activeControl_ && activeControl_ != focusedControl_ && activeControl_->CanFocus())
    SetFocusedControl(activeControl_);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (activeControl_ == Control) return;
  // While loading, the control is accepted unchecked, as it may not be ready to take the focus
  // yet. Afterwards it must lie in this form, not be the form itself, and be focusable.
  if (Control && !IsLoading() && (Control == this || GetParentForm(Control) != this || !Control->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (IsLoading() || !Visible()) {
    activeControl_ = Control;
    return;
  }
  if (Control) SetFocusedControl(Control);
  else activeControl_ = nullptr;
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (Control == this) {
    SetFocus();
    return;
  }
  if (!Control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // A hidden form just notes the control; CMShowingChanged focuses it later.
  if (!Visible()) {
    activeControl_ = Control;
    return;
  }
  SetFocusedControl(Control);
}

// Moves the focus and returns false when the change was refused. CM_EXIT goes from the old control
// outward, and CM_ENTER from the outermost newly entered container inward. From an edit in panel A
// to one in panel B, the order is old edit, A, B, new edit; within one panel, the panel hears
// nothing.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // Set while exit handlers run, so a nested focus change is not carried out from inside one.
  if (exitingControl_) {
    // A control that takes the focus back in its exit handler refuses the change.
    if (Control == exitingControl_) focusRefused_ = true;
    return Control == exitingControl_;
  }
  TWinControl* old = focusedControl_;
  if (old == Control) {
    // The form's record is right already, but the widget may have lost the system focus, so it is
    // set again.
    if (Control && Control->WidgetIfAllocated()) Control->WidgetIfAllocated()->setFocus();
    return true;
  }
  if (old) {
    exitingControl_ = old;
    focusRefused_ = false;
    try {
      for (TWinControl* c = old; c && c != this && !c->ContainsControl(Control); c = c->Parent()) {
        c->Perform(CM_EXIT);
        // Stops when a handler refused, or when focusedControl_ changed meanwhile, as
        // ControlRemoved does when the control is taken out.
        if (focusRefused_ || focusedControl_ != old) break;
      }
    } catch (...) {
      exitingControl_ = nullptr;
      // The fields have not changed yet, so giving the widget its focus back restores the state
      // before the call.
      if (QWidget* w = old->WidgetIfAllocated()) w->setFocus();
      throw;
    }
    exitingControl_ = nullptr;
    if (focusRefused_) {
      focusRefused_ = false;
      if (QWidget* w = old->WidgetIfAllocated()) w->setFocus();
      return false;
    }
  }
  // Both fields change before CM_ENTER is sent, so enter handlers already see the new control as
  // the active one.
  focusedControl_ = Control;
  activeControl_ = Control;
  if (Control && Control != this) {
    if (QWidget* w = Control->Widget()) w->setFocus();
    detail::ActivateWindowOfFocus(this, Control);
    std::vector<TWinControl*> chain;
    // Collected from the control outward, stopping at the first container that also holds the old
    // control, and then run in reverse.
    for (TWinControl* c = Control; c && c != this && !(old && c->ContainsControl(old)); c = c->Parent())
      chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      (*it)->Perform(CM_ENTER);
      // An enter handler moved the focus elsewhere; the remaining controls in the chain are no
      // longer being entered.
      if (focusedControl_ != Control) break;
    }
  }
  Screen->FocusChanged();
  return true;
}

// Tests containment, not equality, so that removing a panel also drops pointers to the controls
// inside it.
void TCustomForm::ControlRemoved(TWinControl* Control) {
  if (Control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
  if (Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (Control->ContainsControl(exitingControl_)) exitingControl_ = nullptr;
}

void TCustomForm::CMDialogKey(TMessage& Message) {
  // GetKeyState is negative while a key is down, so this block runs only without Alt; with it, the
  // key goes to the inherited handling.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.CharCode()) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Goes backward when Shift is down. Ctrl+Tab is not handled here and falls through to
          // the inherited handling.
          SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (activeControl_ && activeControl_->Parent()) {
          // Arrow keys move among the controls of the active control's parent, Right and Down
          // forward. The last argument is false, so they reach controls that are not tab stops,
          // unlike Tab.
          activeControl_->Parent()->SelectNext(
              activeControl_, Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN, false);
          Message.Result = 1;
        }
        return;
      default:
        break;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TCustomForm::WMNextDlgCtl(TMessage& Message) {
  // A nonzero LParam means that WParam is the handle of the control to focus. Otherwise WParam
  // gives the direction: 0 for the next control, anything else for the previous one.
  if (Message.LParam) {
    if (auto* c = FindControl(reinterpret_cast<HWND>(Message.WParam))) c->SetFocus();
  } else {
    SelectNext(activeControl_, Message.WParam == 0, true);
  }
}

void TCustomForm::PaintWindow(TCanvas*) { Paint(); }
