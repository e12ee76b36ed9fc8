/*
 * Implements a window that lives either inside a dock or as a floating popup, and draws its own
 * border, grip and caption in both states. SetDockedTo drives each move between the two, and
 * SetParent does the actual switch, keeping dockedTo_ and docked_ in step with the parent. Layout
 * requests funnel through Relayout into CalcLayout, which waits while updateCount_ is raised or
 * the window is loading, then sizes the window round its controls. Two more counters change how
 * calls are read: boundsGuard_ marks bounds set by the placing code, hiddenForMove_ marks a hide
 * that is only part of a move.
 */
#include "report/designer/docks/ToolWindow97.h"

#include <QtGui/QRegion>
#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/docks/ToolWindowActivation.h"

namespace {

// Runs in the base-class initialiser, so a wrong owner throws before the window is built. A null
// owner fails the cast too and is refused the same way.
TComponent* FormOwner(TComponent* AOwner) {
  if (!dynamic_cast<TCustomForm*>(AOwner)) throw EInvalidOperation("Tool windows must be owned by a form");
  return AOwner;
}

// The border is one edge line plus one ring of face colour. The grip's 9 pixels are a gap of 2,
// two bars of 3 and a gap of 1; DrawDockedFrame has these offsets as literals, so the two must
// change together.
constexpr Integer kDockedBorder = 2;
constexpr Integer kGripSize = 9;

// Raised while a bounds change comes from code that places the window (counted per window).
struct TBoundsGuard {
  explicit TBoundsGuard(TppCustomToolWindow97* w) : window(w) { window->BeginBoundsGuard(); }
  ~TBoundsGuard() { window->EndBoundsGuard(); }
  TppCustomToolWindow97* window;
};

// Holds layouts for a block. Leaving the outermost scope can itself run a layout, through
// EndUpdate, so the window must be in a consistent state by then.
struct TUpdateScope {
  explicit TUpdateScope(TppCustomToolWindow97* w) : window(w) { window->BeginUpdate(); }
  ~TUpdateScope() { window->EndUpdate(); }
  TppCustomToolWindow97* window;
};

}  // namespace

// --- Metrics and the float parent ---------------------------------------------------------

Integer ppSmallCaptionHeight() { return GetSystemMetrics(SM_CYSMCAPTION); }

TPoint ppFrameSize(bool Resizable) {
  if (Resizable) return {GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CYSIZEFRAME)};
  return {GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME)};
}

// Falls back to the whole screen when the system cannot report the work area, so MoveOnScreen has
// a rectangle to clamp against.
TRect ppWorkArea() {
  TRect area;
  if (SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0)) return area;
  return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

TFloatParent::TFloatParent(TComponent* AOwner) : TWinControl(AOwner) {}

void TFloatParent::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style = WS_CHILD;
  Params.ExStyle = 0;
}

// --- Life ---------------------------------------------------------------------------------

TppCustomToolWindow97::TppCustomToolWindow97(TComponent* AOwner) : TCustomControl(FormOwner(AOwner)) {
  SetControlStyle(TControlStyle{csAcceptsControls, csClickEvents, csSetCaption, csDoubleClicks});
  // Must be set before SetDockedTo below, which creates the float parent and places it on this
  // form.
  mdiParentForm_ = OwnerForm();
  // Counted by hand: a layout asked for now runs once the descendant is built.
  ++updateCount_;
  if (!IsDesigning()) {
    detail::RegisterToolWindowHooks(this);
    hooksRegistered_ = true;
    hiddenWhileInactive_ = true;
  }
  inactiveCaption_ = !Application->Active();
  SetParentColor(false);
  SetColor(clBtnFace);
  SetDockedTo(nullptr);
  // A plain decrement rather than EndUpdate, which would run the layout at once, while virtual
  // calls still stop at this class. layoutPending_ stays set for a later pass.
  --updateCount_;
  if (!IsDesigning()) detail::AddPendingToolWindow(this);
}

TppCustomToolWindow97::~TppCustomToolWindow97() {
  if (!IsDesigning()) detail::RemovePendingToolWindow(this);
  if (hooksRegistered_) detail::UnregisterToolWindowHooks(this);
  if (dockedTo_) {
    dockedTo_->ToolWindowInsertRemove(false, this, false);
    dockedTo_ = nullptr;
  }
}

void TppCustomToolWindow97::Publish(TPublisher<TppCustomToolWindow97>& p) { (void)p; }

TCustomForm* TppCustomToolWindow97::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

// Drops pointers to components that are being destroyed. Clearing dockedTo_ together with docked_
// keeps SetParent from calling into a dock that is already going away.
void TppCustomToolWindow97::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == defaultDock_) defaultDock_ = nullptr;
  if (AComponent == floatParent_) floatParent_ = nullptr;
  if (AComponent == dockedTo_) dockedTo_ = nullptr, docked_ = false;
}

// --- Properties ---------------------------------------------------------------------------

void TppCustomToolWindow97::SetCloseButton(bool value) {
  if (closeButton_ == value) return;
  closeButton_ = value;
  // The caption is repainted along with the button because its width depends on whether the button
  // is there.
  if (!docked_) DrawFloatingFrame(nullptr, false, true, true);
}

void TppCustomToolWindow97::SetDefaultDock(TppDock97* value) {
  if (defaultDock_ == value) return;
  defaultDock_ = value;
  // Asks to be told when the dock is freed, so that Notification can clear the pointer.
  if (value) value->FreeNotification(this);
}

// The value is kept even while floating; only a docked window makes its dock rearrange at once.
void TppCustomToolWindow97::SetDockPos(Integer value) {
  dockPos_ = value;
  if (docked_ && dockedTo_) dockedTo_->Rearrange();
}

void TppCustomToolWindow97::SetDockRow(Integer value) {
  dockRow_ = value;
  if (docked_ && dockedTo_) dockedTo_->Rearrange();
}

void TppCustomToolWindow97::SetHideWhenInactive(bool value) {
  if (hideWhenInactive_ == value) return;
  hideWhenInactive_ = value;
  if (mdiParentForm_ && !IsDesigning()) ppUpdateToolWindowVisibility(mdiParentForm_, Application->Active());
}

void TppCustomToolWindow97::SetResizable(bool value) {
  if (resizable_ == value) return;
  resizable_ = value;
  if (!docked_) FrameChanged();
}

void TppCustomToolWindow97::SetInactiveCaption(bool value) {
  if (inactiveCaption_ == value) return;
  inactiveCaption_ = value;
  if (!docked_) DrawFloatingFrame(nullptr, false, false, true);
}

void TppCustomToolWindow97::SetHiddenWhileInactive(bool value) {
  if (hiddenWhileInactive_ == value) return;
  hiddenWhileInactive_ = value;
  ApplyShowing();
}

// Needs no docked check of its own, since DrawFloatingFrame returns at once for a docked window.
void TppCustomToolWindow97::SetCloseButtonDown(bool value) {
  if (closeButtonDown_ == value) return;
  closeButtonDown_ = value;
  DrawFloatingFrame(nullptr, false, true, false);
}

// --- Docking ------------------------------------------------------------------------------

void TppCustomToolWindow97::SetDockedTo(TppDock97* NewDock) {
  TppDock97* const oldDock = dockedTo_;
  FloatParentOrForm();
  const bool changing = NewDock != oldDock;
  if (changing) DoDockChanging();
  bool hidden = false;
  {
    TBoundsGuard guard(this);
    if (NewDock) NewDock->DisableArrangement();
    try {
      if (!IsDesigning() && changing && Visible()) {
        // Counted before SetVisible so that the visibility handler neither reports the hide nor
        // tells the dock about it. Because hidden is set before the call as well, the outer catch
        // restores both if SetVisible throws.
        ++hiddenForMove_;
        hidden = true;
        if (oldDock) oldDock->DisableArrangement();
        try {
          SetVisible(false);
        } catch (...) {
          if (oldDock) oldDock->EnableArrangement();
          throw;
        }
        if (oldDock) oldDock->EnableArrangement();
      }
      TPoint clientSize;
      if (NewDock) {
        // Mode 1 only places the controls for the coming dock; the outer size is left to the
        // Relayout after the parent has changed.
        if (Parent()) CalcLayout(1, oldDock, clientSize, NewDock);
        if (Parent() != NewDock) {
          TUpdateScope update(this);
          SetParent(NewDock);
        }
        Relayout();
        // Parks the window just outside the dock's visible area until Rearrange gives it a place:
        // a 100 by 26 window goes to (-100, -26), so it does not flash at its old coordinates.
        if (changing) SetBounds(-Width(), -Height(), Width(), Height());
      } else {
        if (Parent()) CalcLayout(1, oldDock, clientSize, nullptr);
        {
          TUpdateScope update(this);
          TWinControl* floatParent = FloatParentOrForm();
          if (Parent() != floatParent) SetParent(floatParent);
          // Returns to the last recorded floating place. The bounds guard is still up, so a
          // correction by MoveOnScreen is not written back to floatLeft_ and floatTop_.
          SetBounds(floatLeft_, floatTop_, Width(), Height());
          MoveOnScreen(true);
        }
        Relayout();
      }
    } catch (...) {
      if (hidden) SetVisible(true), --hiddenForMove_;
      if (NewDock) NewDock->EnableArrangement();
      throw;
    }
    if (hidden) {
      // Shown while still counted: the move is no visibility change to report.
      SetVisible(true);
      --hiddenForMove_;
    }
    if (NewDock) NewDock->EnableArrangement();
  }
  if (NewDock) NewDock->Rearrange();
  if (changing) DoDockChanged();
  if (NewDock) {
    // Comes last, once the window has left the float parent for the dock. The dock also becomes
    // the default one, which subscribes to its destruction.
    FreeFloatParent();
    SetDefaultDock(NewDock);
  }
}

void TppCustomToolWindow97::DoDockChanging() {
  if (OnDockChanging) OnDockChanging(this);
}

void TppCustomToolWindow97::DoDockChanged() {
  if (OnDockChanged) OnDockChanged(this);
}

// Created on first need and again after FreeFloatParent has removed it. It has no size, so it
// never shows on the form; it only serves as the parent of the floating window.
TFloatParent* TppCustomToolWindow97::FloatParent() {
  if (!floatParent_) {
    floatParent_ = new TFloatParent(Owner());
    floatParent_->FreeNotification(this);
    floatParent_->SetBounds(0, 0, 0, 0);
    floatParent_->SetParent(mdiParentForm_);
  }
  return floatParent_;
}

TWinControl* TppCustomToolWindow97::FloatParentOrForm() {
  if (IsDesigning()) return OwnerForm();
  return FloatParent();
}

void TppCustomToolWindow97::FreeFloatParent() {
  if (IsDesigning() || !floatParent_) return;
  TFloatParent* parent = floatParent_;
  // Cleared before the delete, so nothing that runs during the destruction finds the dying parent
  // through this field.
  floatParent_ = nullptr;
  delete parent;
}

// Accepts a dock, the owner form, a float parent or null. At run time the form is swapped for the
// float parent, so a floating window is never a direct child of the form. Setting the same parent
// again passes straight through without events or calls to the dock.
void TppCustomToolWindow97::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) {
    TCustomControl::SetParent(AParent);
    return;
  }
  if (!IsDesigning() && AParent && AParent == OwnerForm()) AParent = FloatParent();
  if (AParent && !dynamic_cast<TppDock97*>(AParent) && AParent != OwnerForm() && !dynamic_cast<TFloatParent*>(AParent))
    throw EInvalidOperation("A tool window can only be placed on a TppDock97 or directly on the form");
  if (!IsDestroying() && OnRecreating) OnRecreating(this);
  // The dock as recorded: a dock going away has cleared it.
  if (dockedTo_ && Parent() == dockedTo_) dockedTo_->ToolWindowInsertRemove(false, this, false);
  TCustomControl::SetParent(nullptr);
  // Both fields are set before the new parent is, because the frame insets and the design-time
  // window style depend on them and may be asked for while the window is being inserted.
  dockedTo_ = dynamic_cast<TppDock97*>(AParent);
  docked_ = dockedTo_ != nullptr;
  try {
    TCustomControl::SetParent(AParent);
  } catch (...) {
    // The insertion failed, so the state is read back from the parent the window really has.
    dockedTo_ = dynamic_cast<TppDock97*>(Parent());
    docked_ = dockedTo_ != nullptr;
    throw;
  }
  FrameChanged();
  // A window hidden only for the move is still announced as visible, or the dock would count it as
  // absent.
  if (dockedTo_) dockedTo_->ToolWindowInsertRemove(true, this, Visible() || hiddenForMove_ > 0);
  if (!IsDestroying() && OnRecreated) OnRecreated(this);
}

// Under a float parent the window becomes a popup instead of a child, so it can leave the form's
// area and its coordinates are screen coordinates.
void TppCustomToolWindow97::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (dynamic_cast<TFloatParent*>(Parent())) {
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER | WS_THICKFRAME;
    Params.ExStyle = 0;
  } else if (IsDesigning() && !docked_) {
    Params.Style |= WS_BORDER | WS_THICKFRAME;
  }
}

// --- Visibility ---------------------------------------------------------------------------

void TppCustomToolWindow97::CMVisibleChangedTool(TMessage& Message) {
  if (IsDestroying()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  if (hiddenForMove_ == 0 && !IsDesigning() && docked_ && dockedTo_)
    dockedTo_->ToolWindowInsertRemove(Visible(), this, Visible());
  KOVAR_INHERITED_MESSAGE(Message);
  if (hiddenForMove_ == 0 && OnVisibleChanged) OnVisibleChanged(this);
}

void TppCustomToolWindow97::CMShowingChangedTool(TMessage& Message) {
  // The inherited handler would show the window, so it is skipped and ApplyShowing keeps the
  // window hidden instead. Docked windows are not affected by hiddenWhileInactive_.
  if (hiddenWhileInactive_ && Showing() && !docked_) {
    ApplyShowing();
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

// Shown only when the library says it is showing and it is not hidden while inactive.
void TppCustomToolWindow97::ApplyShowing() {
  if (!HandleAllocated() && !Showing()) return;
  const bool show = Showing() && !(hiddenWhileInactive_ && !docked_);
  // A window handle is created only when there is something to show; hiding a window that has none
  // needs no work.
  if (!HandleAllocated()) {
    if (!show) return;
    HandleNeeded();
  }
  SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// --- Layout -------------------------------------------------------------------------------

void TppCustomToolWindow97::EndUpdate() {
  // Runs one layout for however many requests were held, and none if nothing asked for one.
  if (--updateCount_ == 0 && layoutPending_) Relayout();
}

void TppCustomToolWindow97::Relayout() {
  TPoint size;
  CalcLayout(2, dockedTo_, size, dockedTo_);
}

// In a dock the size of the whole row wins over the window's own cross size, so neighbours in a
// row come out equally deep.
Integer TppCustomToolWindow97::CrossSizeInDock() {
  Integer size = GetCrossSize(ppDockOrientation(dockedTo_));
  if (docked_ && dockedTo_) size = dockedTo_->GetRowSize(dockRow_, this);
  return size;
}

// Mode 0 and 1 only place the controls, with the flag to PlaceControls telling them apart; mode 2
// also fits the outer size. When the layout has to wait, ClientSize is left as the caller passed
// it.
void TppCustomToolWindow97::CalcLayout(Integer Mode, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo) {
  if (IsDestroying()) return;
  if (updateCount_ > 0 || IsLoading() || !Parent() || Parent()->IsDestroying()) {
    layoutPending_ = true;
    return;
  }
  layoutPending_ = false;
  ClientSize = {0, 0};
  {
    // Requests raised while placing are held, and the end of this scope runs them as another
    // layout. PlaceControls must therefore come to rest: with unchanged input it must not cause a
    // new request each time.
    TUpdateScope update(this);
    PlaceControls(Mode != 0, WasDockedTo, ClientSize, DockingTo);
  }
  if (Mode != 2) return;
  if (docked_ && dockedTo_) {
    // Row sizes are rebuilt first because this window's new content may have changed them. In a
    // horizontal dock, content 22 high in a row of 26 gets a client height of 26.
    dockedTo_->BuildRowSizes();
    const Integer rowSize = dockedTo_->GetRowSize(dockRow_, this);
    if (ppDockOrientation(dockedTo_) == 1) ClientSize.Y = std::max(ClientSize.Y, rowSize);
    else ClientSize.X = std::max(ClientSize.X, rowSize);
  }
  const TRect insets = NonClientInsets();
  const Integer clientW = Width() - insets.Left - insets.Right, clientH = Height() - insets.Top - insets.Bottom;
  // Only the difference is applied. With a grip in a horizontal dock the insets are 11 left and 2
  // on the other sides, so a client of 100 by 22 gives an outer size of 113 by 26.
  if (ClientSize.X != clientW || ClientSize.Y != clientH) ChangeOuterSize(ClientSize.X - clientW, ClientSize.Y - clientH);
}

// Guarded so that this size change is not taken for one from outside: ClientSizeChanging is not
// called and the floating place is not recorded.
void TppCustomToolWindow97::ChangeOuterSize(Integer DW, Integer DH) {
  TBoundsGuard guard(this);
  SetBounds(Left(), Top(), Width() + DW, Height() + DH);
}

void TppCustomToolWindow97::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  if (!IsDestroying()) Relayout();
}

// --- Bounds -------------------------------------------------------------------------------

void TppCustomToolWindow97::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (IsDestroying()) return;
  if (boundsGuard_ == 0 && (AWidth != Width() || AHeight != Height())) ClientSizeChanging(AWidth, AHeight);
  // A docked window moved in the designer is not put where it was dropped. The drop point is
  // turned into a row and a position, and the dock then places it. In a horizontal dock, a top of
  // 30 and a height of 26 look up the row at offset 43, the window's middle.
  if (IsDesigning() && docked_ && dockedTo_ && !IsLoading() && boundsGuard_ == 0 &&
      (ALeft != Left() || ATop != Top())) {
    const bool vertical = ppDockOrientation(dockedTo_) == 2;
    dockRow_ = dockedTo_->RowAtOffset(vertical ? ALeft + AWidth / 2 : ATop + AHeight / 2);
    dockPos_ = vertical ? ATop : ALeft;
    TCustomControl::SetBounds(Left(), Top(), AWidth, AHeight);
    dockedTo_->Rearrange();
    return;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Only moves from outside the placing code are remembered as the floating place.
  if (!docked_ && !IsLoading() && boundsGuard_ == 0) floatLeft_ = ALeft, floatTop_ = ATop;
}

void TppCustomToolWindow97::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // The dock's picture is tiled relative to the dock, so after a move the old pixels no longer
  // line up and both frame and client need repainting.
  if (docked_ && dockedTo_ && dockedTo_->HasBackground()) {
    InvalidateDockedFrame();
    Invalidate();
  }
}

void TppCustomToolWindow97::MoveOnScreen(bool OnlyIfOff) {
  if (docked_) return;
  const TRect area = ppWorkArea();
  TRect r = BoundsRect();
  // Any overlap with the work area, even one pixel, counts as on screen here.
  if (OnlyIfOff && r.Left < area.Right && r.Right > area.Left && r.Top < area.Bottom && r.Bottom > area.Top) return;
  Integer left = r.Left, top = r.Top;
  // Right and bottom are corrected first, left and top last, so a window larger than the area
  // keeps its top-left corner visible. With an area from 0 to 1920, a 300 wide window at 1800
  // moves to 1620; one 2000 wide goes to -80 and then to 0.
  if (left + r.Width() > area.Right) left = area.Right - r.Width();
  if (top + r.Height() > area.Bottom) top = area.Bottom - r.Height();
  if (left < area.Left) left = area.Left;
  if (top < area.Top) top = area.Top;
  if (left != r.Left || top != r.Top) SetBounds(left, top, r.Width(), r.Height());
}

void TppCustomToolWindow97::Loaded() {
  TCustomControl::Loaded();
  if (!IsDesigning() && !docked_) {
    // The stored place is in the owner form's client coordinates.
    if (TCustomForm* form = OwnerForm()) {
      const TPoint at = form->ClientToScreen(Point(Left(), Top()));
      SetBounds(at.X, at.Y, Width(), Height());
    }
    MoveOnScreen(false);
  }
  AfterLoad();
  // Carries out the layouts that CalcLayout put off while the window was loading.
  Relayout();
}

// --- Saved data ---------------------------------------------------------------------------

void TppCustomToolWindow97::ReadPositionData(const TppPositionReadIntProc&, const TppPositionReadStringProc&, void*) {}

void TppCustomToolWindow97::WritePositionData(const TppPositionWriteIntProc&, const TppPositionWriteStringProc&,
                                              void*) {}

// --- Non-client area ----------------------------------------------------------------------

TRect TppCustomToolWindow97::NonClientInsets() const {
  if (docked_ && dockedTo_) {
    TRect r{kDockedBorder, kDockedBorder, kDockedBorder, kDockedBorder};
    // The grip sits at the leading end: on the left in a horizontal dock, on top in a vertical
    // one.
    if (dockedTo_->AllowDrag()) (ppDockOrientation(dockedTo_) == 1 ? r.Left : r.Top) += kGripSize;
    return r;
  }
  const TPoint f = ppFrameSize(resizable_);
  return {f.X, f.Y + ppSmallCaptionHeight(), f.X, f.Y};
}

void TppCustomToolWindow97::WMNCCalcSize(TMessage& Message) {
  TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
  const TRect insets = NonClientInsets();
  r.Left += insets.Left;
  r.Top += insets.Top;
  // Keeps the client area from turning inside out. A docked window 10 wide with insets of 11 and 2
  // gets left 11 and right 11, an empty area, instead of right 8.
  r.Right = std::max(r.Left, r.Right - insets.Right);
  r.Bottom = std::max(r.Top, r.Bottom - insets.Bottom);
}

TRect TppCustomToolWindow97::CaptionRect() const {
  const TPoint f = ppFrameSize(resizable_);
  const Integer h = ppSmallCaptionHeight();
  // The caption leaves out the last pixel row of its band, which DrawFloatingFrame fills with the
  // face colour. With a width of 200, a frame of 3 and a caption height of 17, it runs from 3 to
  // 181 and the close button from 181 to 197.
  TRect r = Rect(f.X, f.Y, Width() - f.X, f.Y + h - 1);
  if (closeButton_) r.Right -= h - 1;
  return r;
}

TRect TppCustomToolWindow97::CloseButtonRect() const {
  const TPoint f = ppFrameSize(resizable_);
  const Integer h = ppSmallCaptionHeight();
  const Integer right = Width() - f.X;
  return Rect(right - h + 1, f.Y, right, f.Y + h - 1);
}

void TppCustomToolWindow97::WMNCHitTest(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  TRect window;
  if (!HandleAllocated() || !GetWindowRect(Handle(), window)) return;
  const Integer x = Message.XPos() - window.Left, y = Message.YPos() - window.Top;
  if (docked_) {
    // Makes the border and grip answer as client area, so mouse input there arrives as ordinary
    // client messages.
    if (Message.Result == HTNOWHERE) Message.Result = HTCLIENT;
    return;
  }
  const TPoint f = ppFrameSize(resizable_);
  const Integer h = ppSmallCaptionHeight();
  const Integer w = Width(), ht = Height();
  // The caption answers HTCLIENT and not HTCAPTION, so the system does not start a window move of
  // its own.
  if (x >= f.X && x < w - f.X && y >= f.Y && y < f.Y + h) {
    Message.Result = closeButton_ && CloseButtonRect().Contains(Point(x, y)) ? HTCLOSE : HTCLIENT;
    return;
  }
  // Discards the sizing codes of the inherited answer. A fixed window then offers no sizing at its
  // frame, and a resizable one has them worked out anew below.
  if (Message.Result >= HTLEFT && Message.Result <= HTBOTTOMRIGHT) Message.Result = HTNOWHERE;
  if (!resizable_) return;
  const bool left = x < f.X, right = x >= w - f.X - 1, top = y < f.Y, bottom = y >= ht - f.Y - 1;
  bool freeSizing = true, clip = true;
  GetSizingOptions(freeSizing, clip);
  // Without free sizing only the four edges are offered, no corners; where two edges meet, top and
  // bottom win over left and right.
  if (!freeSizing) {
    if (top) Message.Result = HTTOP;
    else if (bottom) Message.Result = HTBOTTOM;
    else if (left) Message.Result = HTLEFT;
    else if (right) Message.Result = HTRIGHT;
    return;
  }
  // Corners reach along the edges past the thin frame so they are easier to hit: a caption height
  // of 17 and a frame of 3 give 19 pixels.
  const Integer corner = h + f.X - 1;
  if (left || right) {
    if (y < corner) Message.Result = left ? HTTOPLEFT : HTTOPRIGHT;
    else if (y >= ht - corner) Message.Result = left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    else Message.Result = left ? HTLEFT : HTRIGHT;
  } else if (top || bottom) {
    if (x < corner) Message.Result = top ? HTTOPLEFT : HTBOTTOMLEFT;
    else if (x >= w - corner) Message.Result = top ? HTTOPRIGHT : HTBOTTOMRIGHT;
    else Message.Result = top ? HTTOP : HTBOTTOM;
  }
}

void TppCustomToolWindow97::WMNCPaint(TMessage& Message) {
  const QRegion* region = reinterpret_cast<const QRegion*>(Message.WParam);
  if (docked_) DrawDockedFrame(region);
  else DrawFloatingFrame(region, true, true, true);
}

void TppCustomToolWindow97::InvalidateDockedFrame() {
  if (!HandleAllocated()) return;
  TMsg pending;
  // Removes redraws still in the queue before posting a new one, so a run of bounds changes ends
  // in a single repaint.
  while (PeekMessage(pending, Handle(), WM_PP_REDRAWDOCKEDFRAME, WM_PP_REDRAWDOCKEDFRAME, PM_REMOVE)) {
  }
  PostMessage(Handle(), WM_PP_REDRAWDOCKEDFRAME, 0, 0);
}

void TppCustomToolWindow97::WMRedrawDockedFrame(TMessage&) {
  // The window may have been floated between the posting and the arrival of the message.
  if (docked_) DrawDockedFrame(nullptr);
}

void TppCustomToolWindow97::DrawDockedFrame(const QRegion* Region) {
  if (!HandleAllocated() || !dockedTo_) return;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  if (Region) dc->SetClipRegion(Region);
  const Integer w = Width(), h = Height();
  TRect r = Rect(0, 0, w, h);
  DrawEdge(dc, r, BDR_RAISEDINNER, BF_RECT);
  dc->Brush()->SetStyle(bsSolid);
  dc->Brush()->SetColor(Color());
  dc->FrameRect(Rect(1, 1, w - 1, h - 1));
  const TRect insets = NonClientInsets();
  const bool background = dockedTo_->HasBackground() && dockedTo_->BackgroundOnToolbars();
  if (background) {
    const TRect client = Rect(insets.Left, insets.Top, w - insets.Right, h - insets.Bottom);
    // The tile origin is relative to the client area, while this device context starts at the
    // window's corner. Adding the insets makes the frame's tiles join those drawn by Paint.
    TPoint origin = dockedTo_->TileOriginFor(this);
    origin = {origin.X + insets.Left, origin.Y + insets.Top};
    dockedTo_->DrawBackground(dc, Rect(1, 1, w - 1, h - 1), origin, &client);
  }
  if (dockedTo_->AllowDrag()) {
    const bool horizontal = ppDockOrientation(dockedTo_) == 1;
    const Integer extent = horizontal ? h - insets.Top - insets.Bottom : w - insets.Left - insets.Right;
    // Lets the grip code work in one direction: a0 and a1 run along the dock, the extent across
    // it. In a horizontal dock with a window height of 26, along(4, 7) is the rectangle from (4,
    // 2) to (7, 24).
    auto along = [&](Integer a0, Integer a1) {
      return horizontal ? Rect(a0, 2, a1, extent + 2) : Rect(2, a0, extent + 2, a1);
    };
    if (!background) {
      dc->Brush()->SetColor(Color());
      dc->FillRect(along(2, 4));
      dc->FillRect(along(10, 11));
    }
    for (Integer start : {4, 7}) {
      TRect bar = along(start, start + 3);
      DrawEdge(dc, bar, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
      if (horizontal) dc->SetPixel(start, extent + 1, clBtnHighlight);
      else dc->SetPixel(extent + 1, start, clBtnHighlight);
    }
  }
  ReleaseDC(Handle(), dc);
}

// The three flags allow partial repaints, so a change of title or button state does not redraw the
// whole frame.
void TppCustomToolWindow97::DrawFloatingFrame(const QRegion* Region, bool Frame, bool Button, bool Caption) {
  if (docked_ || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  if (Region) dc->SetClipRegion(Region);
  const TPoint f = ppFrameSize(resizable_);
  const Integer h = ppSmallCaptionHeight();
  const Integer w = Width(), ht = Height();
  if (Frame) {
    TRect r = Rect(0, 0, w, ht);
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    dc->Brush()->SetStyle(bsSolid);
    dc->Brush()->SetColor(clBtnFace);
    // Starts at 2 because the raised edge has already taken two pixels and shrunk r past them. A
    // frame of 4 gets two more rings.
    for (Integer i = 2; i < std::max(f.X, f.Y); ++i) {
      dc->FrameRect(r);
      r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    dc->FillRect(Rect(f.X, f.Y + h - 1, w - f.X, f.Y + h));
  }
  const TRect button = CloseButtonRect();
  if (Caption) {
    const TRect caption = closeButton_ ? CaptionRect() : Rect(f.X, f.Y, w - f.X, f.Y + h - 1);
    const QRegion* saved = dc->ClipRegion();
    // The clip region is copied by value before it is replaced, so that it can be put back after
    // the caption is drawn.
    const QRegion previous = saved ? *saved : QRegion();
    if (closeButton_ && Button) {
      // The button's area is cut out while the caption is painted, so the button does not flicker.
      // Without an existing clip the whole window serves as the region to cut from.
      QRegion clip = saved ? previous : QRegion(0, 0, w, ht);
      clip -= QRegion(button.Left, button.Top, button.Width(), button.Height());
      dc->SetClipRegion(&clip);
    }
    DrawCaption(dc, caption, Text(), DC_SMALLCAP | DC_TEXT | (inactiveCaption_ ? 0 : DC_ACTIVE));
    dc->SetClipRegion(saved ? &previous : nullptr);
  }
  if (closeButton_ && (Button || Caption)) {
    if (Caption) {
      dc->Brush()->SetColor(inactiveCaption_ ? clInactiveCaption : clActiveCaption);
      // The ring round the button shows the caption's colour, so it is redrawn with the caption
      // even when the button itself is not.
      dc->FrameRect(button);
    }
    if (Button) {
      TRect inner = Rect(button.Left + 1, button.Top + 1, button.Right - 1, button.Bottom - 1);
      DrawFrameControl(dc, &inner, DFC_CAPTION, DFCS_CAPTIONCLOSE | (closeButtonDown_ ? DFCS_PUSHED : 0));
    }
  }
  ReleaseDC(Handle(), dc);
}

void TppCustomToolWindow97::CMTextChangedTool(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!docked_) DrawFloatingFrame(nullptr, false, false, true);
}

void TppCustomToolWindow97::Paint() {
  const TRect client = ClientRect();
  if (docked_ && dockedTo_ && dockedTo_->HasBackground() && dockedTo_->BackgroundOnToolbars()) {
    dockedTo_->DrawBackground(Canvas(), client, dockedTo_->TileOriginFor(this), nullptr);
    return;
  }
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(client);
}

// --- Activation ---------------------------------------------------------------------------

void TppCustomToolWindow97::WMMouseActivate(TMessage& Message) {
  if (IsDesigning() || docked_) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  // A click must not take the activation from the form. The system then does not raise the window
  // either, so it is brought to the top by hand.
  Message.Result = MA_NOACTIVATE;
  if (HandleAllocated())
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (activateParent_ && mdiParentForm_ && !mdiParentForm_->Active()) {
    mdiParentForm_->SetFocus();
    if (TCustomForm* owner = OwnerForm(); owner && owner != mdiParentForm_) owner->BringToFront();
  }
}

// Makes the float parent the form's active control, as a neutral place for the focus to return to.
// A low word of 0 in WParam means deactivation.
void TppCustomToolWindow97::WMActivate(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Leaving: the form must not hand the focus back into this window when it is activated again.
  if ((Message.WParam & 0xFFFF) == 0 && !docked_ && floatParent_ && mdiParentForm_ &&
      mdiParentForm_->FormStyle() != fsMDIForm)
    if (TCustomForm* owner = OwnerForm()) owner->SetActiveControl(floatParent_);
}

// A close request sent to the tool window, such as Alt+F4, is handed to the form, whose answer is
// returned.
void TppCustomToolWindow97::WMClose(TMessage& Message) {
  if (mdiParentForm_ && mdiParentForm_->HandleAllocated())
    Message.Result = SendMessage(mdiParentForm_->Handle(), WM_CLOSE, Message.WParam, Message.LParam);
}
