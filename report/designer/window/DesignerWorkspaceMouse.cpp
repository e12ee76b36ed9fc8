// The design page's mouse and keyboard: clicks and the rubber band, moving the selection,
// sizing by a handle, dragging a band's divider, and the arrow keys. Every drag is a tracking
// loop on the workspace, which holds the capture and reads its own messages, so the pointer's
// moves and the ending release come in order.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "report/designer/docks/TrackingLoop.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DesignerWorkspace.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Region.h"
#include "report/preview/Preview.h"

namespace {

// Runs while aWnd holds the capture: each move goes to onMove in aWnd's client coordinates; true
// when the left button was released, false when the drag was cancelled (Escape, another press,
// the capture lost).
template <typename TOnMove>
bool TrackDrag(HWND aWnd, TOnMove&& onMove) {
  // The loop reports several kinds of ending; comparing with Released folds the rest into false,
  // so a caller only has to tell commit from abandon.
  return RunTrackingLoop(aWnd, onMove, [](const TMsg& key) { return key.message == WM_KEYDOWN && key.wParam == VK_ESCAPE; }) ==
         TTrackEnd::Released;
}

// Holds the capture on a window for the length of a drag.
class TCaptureScope {
 public:
  explicit TCaptureScope(HWND aWnd) : wnd_(aWnd) { SetCapture(wnd_); }
  ~TCaptureScope() {
    // The capture may already have gone to another window during the drag. Releasing without this
    // test would take it away from that window.
    if (GetCapture() == wnd_) ReleaseCapture();
  }
  TCaptureScope(const TCaptureScope&) = delete;
  TCaptureScope& operator=(const TCaptureScope&) = delete;

 private:
  HWND wnd_;
};

// The screen's cursor for the length of a drag.
class TScreenCursorScope {
 public:
  // The old cursor is read in the initializer list, before the new one is set, so the destructor
  // has the right one to put back even when the drag ends in an exception.
  explicit TScreenCursorScope(TCursor aCursor) : previous_(Screen->Cursor()) { Screen->SetCursor(aCursor); }
  ~TScreenCursorScope() { Screen->SetCursor(previous_); }
  TScreenCursorScope(const TScreenCursorScope&) = delete;
  TScreenCursorScope& operator=(const TScreenCursorScope&) = delete;

 private:
  TCursor previous_;
};

// An outline inverted on the workspace's own pixels, over its grid and components: drawing
// it again where it is takes it away. What lies outside the workspace is cut off.
class TWorkspaceOutline {
 public:
  TWorkspaceOutline(TWinControl* aWorkspace, TPenStyle aStyle) : workspace_(aWorkspace), style_(aStyle) {}
  // Inverted pixels stay on the window until they are inverted again, so the outline is taken away
  // here on every way out of the drag, exceptions included.
  ~TWorkspaceOutline() { Hide(); }
  TWorkspaceOutline(const TWorkspaceOutline&) = delete;
  TWorkspaceOutline& operator=(const TWorkspaceOutline&) = delete;

  void MoveTo(const TRect& aRect) {
    // While shown_ is true, rect_ is exactly what is on the pixels, and Hide relies on that to
    // erase it. An unchanged rectangle is left alone, which spares an erase and redraw on moves
    // that change nothing.
    if (shown_ && aRect == rect_) return;
    Hide();
    Draw(aRect);
    rect_ = aRect;
    shown_ = true;
  }
  void Hide() {
    if (!shown_) return;
    Draw(rect_);
    shown_ = false;
  }

 private:
  void Draw(const TRect& aRect) {
    if (!workspace_->HandleAllocated()) return;
    const HWND wnd = workspace_->Handle();
    HDC dc = GetWindowDC(wnd);
    if (!dc) return;
    // Callers pass client coordinates, but a window DC starts at the window's outer corner, so the
    // client area's offset is added to each side.
    const TPoint offset = workspace_->ClientOffset();
    dc->Pen()->SetStyle(style_);
    dc->Pen()->SetWidth(1);
    dc->Pen()->SetColor(clBlack);
    // With a black pen this mode turns each pixel into its complement: 00FF00 becomes FF00FF, and
    // the same drawing again gives 00FF00 back. Another pen colour would no longer simply invert.
    dc->Pen()->SetMode(pmNotXor);
    // The clear brush keeps the inside out of it; only the frame is inverted.
    dc->Brush()->SetStyle(bsClear);
    dc->Rectangle(aRect.Left + offset.X, aRect.Top + offset.Y, aRect.Right + offset.X, aRect.Bottom + offset.Y);
    ReleaseDC(wnd, dc);
  }

  TWinControl* workspace_;
  TPenStyle style_;
  TRect rect_{};
  bool shown_ = false;
};

}  // namespace

// Select mode is the absence of a pressed component class. Without toolbars the class comes back
// empty, so the workspace then counts as being in select mode.
bool TppDesignerWorkspace::InSelectMode() const { return PressedComponentClass().empty(); }

String TppDesignerWorkspace::PressedComponentClass() const { return window_.Toolbars() ? window_.Toolbars()->PressedComponentClass() : String(); }

void TppDesignerWorkspace::PressSelectButton() {
  if (window_.Toolbars()) window_.Toolbars()->PressSelectButton();
}

void TppDesignerWorkspace::FocusKeyboard() {
  // The hidden edit takes the keyboard on the workspace's behalf. CanFocus is asked first, and
  // without an edit that can take the focus the call does nothing.
  if (TEdit* edit = window_.HiddenEdit(); edit && edit->CanFocus()) edit->SetFocus();
}

TPoint TppDesignerWorkspace::WorkspacePoint(TControl* aControl, Integer X, Integer Y) const {
  // Mouse events arrive in the sender's own coordinates. A press at (5, 6) on a control placed at
  // (40, 100) becomes (45, 106), which holds only for controls lying directly on the workspace. A
  // null sender's point is taken as a workspace point already.
  if (!aControl || aControl == window_.Workspace()) return Point(X, Y);
  return Point(aControl->Left() + X, aControl->Top() + Y);
}

// ---- guides ----

void TppDesignerWorkspace::SetDualGuides(bool aOn) {
  window_.HorizontalRuler()->SetDualGuides(aOn);
  for (const auto& entry : bandRulers_) entry.second->SetDualGuides(aOn);
}

void TppDesignerWorkspace::HideAllGuides() {
  if (window_.HorizontalRuler()) window_.HorizontalRuler()->HideGuides();
  for (const auto& entry : bandRulers_) entry.second->HideGuides();
}

void TppDesignerWorkspace::ShowGuides(const TRect& aRect) {
  window_.HorizontalRuler()->MoveGuides(aRect.Left, aRect.Right);
  // The rectangle's top and bottom edges may fall in different bands, so each edge is looked up on
  // its own.
  TppBand* topBand = BandAt(aRect.Top);
  TppBand* bottomBand = BandAt(aRect.Bottom);
  for (const auto& entry : bandRulers_) {
    TppBand* band = entry.first;
    const Integer top = band->GetSpTop();
    // Band rulers count from their own band's top. With bands starting at 100 and 140, a rectangle
    // from 120 to 150 gives the first ruler 20 for both guides and the second 10 for both; were it
    // wholly in the first band, that ruler would get 20 and 50. Bands holding neither edge show no
    // guides.
    if (band == topBand && band == bottomBand)
      entry.second->MoveGuides(aRect.Top - top, aRect.Bottom - top);
    else if (band == topBand)
      entry.second->MoveGuides(aRect.Top - top, aRect.Top - top);
    else if (band == bottomBand)
      entry.second->MoveGuides(aRect.Bottom - top, aRect.Bottom - top);
    else
      entry.second->HideGuides();
  }
}

// ---- the workspace ----

void TppDesignerWorkspace::WorkspaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TPoint at = WorkspacePoint(dynamic_cast<TControl*>(Sender), X, Y);
  if (Button == mbRight) {
    TppBand* band = BandAt(at.Y);
    TControl* panel = band ? band->DesignPanel() : nullptr;
    auto* menu = panel ? dynamic_cast<TPopupMenu*>(panel->PopupMenu()) : nullptr;
    if (!menu) return;
    // The menu about to open belongs to a band, so a component remembered from an earlier right
    // press must not stay its subject.
    popupComponent_ = nullptr;
    // The band's menu has to be filled before Popup, because ComponentMenuPopup deliberately
    // leaves band menus alone.
    if (auto* bandMenu = dynamic_cast<TppPopupMenu*>(menu)) band->UpdatePopupMenu(bandMenu);
    const TPoint screen = window_.Workspace()->ClientToScreen(at);
    menu->Popup(screen.X, screen.Y);
    return;
  }
  // With a component class pressed, the left press does nothing here; WorkspaceMouseUp creates the
  // component on release.
  if (Button != mbLeft || !InSelectMode()) return;
  StartRubberBand(at, Shift.Contains(ssShift));
}

void TppDesignerWorkspace::WorkspaceMouseMove(TObject* Sender, TShiftState, Integer X, Integer Y) {
  // During these drags the guides mark the edges of the dragged rectangle or divider, and
  // following the bare pointer here would overwrite them.
  if (window_.HasState(TppDesignerState::Moving) || window_.HasState(TppDesignerState::HandleSizing) ||
      window_.HasState(TppDesignerState::BandResizing))
    return;
  const TPoint at = WorkspacePoint(dynamic_cast<TControl*>(Sender), X, Y);
  window_.HorizontalRuler()->MoveGuides(at.X, at.X);
  TppBand* band = BandAt(at.Y);
  // Only the band just left needs its guides hidden, so mouseBand_ remembers where the pointer
  // was. It may be null when the pointer is over no band.
  if (band != mouseBand_) {
    if (TppRuler* previous = BandRuler(mouseBand_)) previous->HideGuides();
    mouseBand_ = band;
    // mouseBand_ is a plain pointer kept between events, so the window asks to be told when the
    // band is destroyed.
    if (mouseBand_) mouseBand_->FreeNotification(&window_);
  }
  if (TppRuler* ruler = BandRuler(band)) ruler->MoveGuides(at.Y - band->GetSpTop(), at.Y - band->GetSpTop());
}

void TppDesignerWorkspace::WorkspaceMouseUp(TObject* Sender, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbLeft) return;
  const TPoint at = WorkspacePoint(dynamic_cast<TControl*>(Sender), X, Y);
  if (!InSelectMode()) {
    CreateComponentAt(at.X, at.Y);
    return;
  }
  // In select mode a left release that reaches this handler drops the selection and hands the
  // keyboard back to the hidden edit.
  ClearSelection(true);
  FocusKeyboard();
}

// ---- the rubber band ----

void TppDesignerWorkspace::StartRubberBand(TPoint aAt, bool aAdds) {
  TppWorkspace* const workspace = window_.Workspace();
  if (!workspace || !workspace->HandleAllocated()) return;
  // Both states last for the whole drag, and FinishRubberBand still reads RubberBandAdds, so they
  // are removed only after it has run; the catch block removes them when the tracking throws.
  window_.AddState(TppDesignerState::RubberBand);
  if (aAdds) window_.AddState(TppDesignerState::RubberBandAdds);
  rubberStart_ = rubberEnd_ = aAt;
  bool released = false;
  try {
    // The outline's scope closes before FinishRubberBand runs. Erasing means inverting the same
    // pixels again, so it must happen before a changed selection repaints them, or traces would
    // remain.
    TWorkspaceOutline outline(workspace, psDot);
    auto draw = [&] {
      // The drag may go in any direction, so the corners are put in order, and the 1 added keeps
      // the end pixel inside. From (50, 40) to (20, 60) the outline starts at (20, 40) and is 31
      // wide and 21 high; a press without a move gives 1 by 1.
      const Integer left = std::min(rubberStart_.X, rubberEnd_.X), top = std::min(rubberStart_.Y, rubberEnd_.Y);
      outline.MoveTo(Bounds(left, top, std::abs(rubberEnd_.X - rubberStart_.X) + 1,
                            std::abs(rubberEnd_.Y - rubberStart_.Y) + 1));
    };
    draw();
    TCaptureScope capture(workspace->Handle());
    released = TrackDrag(workspace->Handle(), [&](TPoint At) {
      rubberEnd_ = At;
      draw();
    });
  } catch (...) {
    window_.RemoveState(TppDesignerState::RubberBand);
    window_.RemoveState(TppDesignerState::RubberBandAdds);
    throw;
  }
  // A cancelled drag skips this and leaves the selection as it was.
  if (released) FinishRubberBand();
  window_.RemoveState(TppDesignerState::RubberBand);
  window_.RemoveState(TppDesignerState::RubberBandAdds);
  rubberStart_ = rubberEnd_ = Point(-1, -1);
}

void TppDesignerWorkspace::FinishRubberBand() {
  TppCustomReport* const report = window_.CurrentReport();
  if (!report) return;
  std::vector<TComponent*> touched;
  for (int b = 0; b < report->BandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    for (int i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* component = band->GetObject(i);
      TControl* control = component->DesignControl();
      // Components without a design control, or with a hidden one, cannot be caught by the band.
      if (control && control->Visible() && ppRubberBandTouches(rubberStart_, rubberEnd_, control->BoundsRect()))
        touched.push_back(component);
    }
  }
  // A copy is needed because the loop below removes from selection_ while walking the old
  // selection.
  const std::vector<TComponent*> before(selection_.begin(), selection_.end());
  const std::vector<TComponent*> after =
      ppRubberBandSelection(before, touched, window_.HasState(TppDesignerState::RubberBandAdds));
  // BeginRefresh and EndRefresh must pair up, so the catch block closes the refresh before passing
  // the exception on.
  BeginRefresh();
  try {
    for (TComponent* component : before)
      if (std::find(after.begin(), after.end(), component) == after.end())
        RemoveFromSelection(static_cast<TppComponent*>(component));
    for (TComponent* component : after) AddToSelection(static_cast<TppComponent*>(component));
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
  FocusKeyboard();
}

// ---- design controls ----

void TppDesignerWorkspace::ComponentMenuPopup(TObject* Sender) {
  auto* menu = dynamic_cast<TppPopupMenu*>(Sender);
  // A band's menu is readied where the workspace opens it.
  if (!menu || dynamic_cast<TppBandPopupMenu*>(menu)) return;
  auto* control = dynamic_cast<TppDesignControl*>(menu->PopupComponent());
  auto* component = control ? dynamic_cast<TppComponent*>(control->Component()) : nullptr;
  // This is assigned even when no component is found, so that a menu opened elsewhere does not act
  // on the previous component.
  popupComponent_ = component;
  if (!component) return;
  component->FreeNotification(&window_);
  component->UpdatePopupMenu(menu);
}

void TppDesignerWorkspace::ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TppWorkspace* const workspace = window_.Workspace();
  auto* control = dynamic_cast<TppDesignControl*>(Sender);
  auto* component = control ? dynamic_cast<TppComponent*>(control->Component()) : nullptr;
  if (!component) return;
  // A right press only records its component; the menu's contents are prepared later, in
  // ComponentMenuPopup.
  if (Button == mbRight) {
    popupComponent_ = component;
    component->FreeNotification(&window_);
    return;
  }
  if (Button != mbLeft || !InSelectMode()) return;
  const TPoint at = WorkspacePoint(control, X, Y);
  // Ctrl starts a rubber band on top of a component, where a plain press would begin moving it.
  // Shift still decides whether the band adds to the selection.
  if (Shift.Contains(ssCtrl)) {
    StartRubberBand(at, Shift.Contains(ssShift));
    return;
  }
  if (Shift.Contains(ssShift)) {
    if (IsSelected(component))
      RemoveFromSelection(component);
    else
      AddToSelection(component);
  } else if (selection_.size() > 1 && IsSelected(component)) {
    // Pressing a member of a group keeps the group together, so that it can be dragged as a whole,
    // and makes the pressed component the one the drag is measured by.
    primary_ = component;
  } else if (selection_.size() == 1 && IsSelected(component)) {
    FocusKeyboard();
  } else {
    ClearSelection(false);
    AddToSelection(component);
  }
  // A Shift press may have just taken the component out of the selection, so a primary component
  // is not certain here.
  if (!primary_ || !workspace->HandleAllocated()) return;
  TppSelectionObject* primaryObject = SelectionObjectOf(primary_);
  if (!primaryObject || !primaryObject->BoundsRect()) return;
  // The grip is kept for the whole drag. A press at (108, 57) on a primary at (100, 50) gives an
  // offset of (8, 7); with the pointer at (130, 90), TrackMove is asked for a top left of (122,
  // 83).
  const TPoint origin = primaryObject->BoundsRect()->BoundsRect().TopLeft();
  // Where in the primary component's control the mouse holds it.
  const TPoint offset = Point(at.X - origin.X, at.Y - origin.Y);
  // A single selected component shows its rectangle at once. In other cases the rectangles appear
  // with the first move, through TrackMove.
  if (selection_.size() == 1 && !Shift.Contains(ssShift))
    for (TppSelectionObject* object : selectionObjects_) object->ShowBoundsRect(true);
  window_.AddState(TppDesignerState::Moving);
  SetDualGuides(true);
  bool released = false;
  try {
    TCaptureScope capture(workspace->Handle());
    released = TrackDrag(workspace->Handle(), [&](TPoint At) { TrackMove(Point(At.X - offset.X, At.Y - offset.Y), Shift); });
  } catch (...) {
    window_.RemoveState(TppDesignerState::Moving);
    SetDualGuides(false);
    throw;
  }
  window_.RemoveState(TppDesignerState::Moving);
  // A cancelled drag puts the rectangles back where the controls are.
  if (!released)
    for (TppSelectionObject* object : selectionObjects_) object->UpdateBounds();
  // This runs after a cancelled drag too. The rectangles then match their controls again, so it
  // finds nothing moved and only tidies the guides and handles.
  EndMove();
}

void TppDesignerWorkspace::TrackMove(TPoint aTopLeft, TShiftState) {
  TppSelectionObject* primaryObject = SelectionObjectOf(primary_);
  if (!primaryObject || !primaryObject->BoundsRect()) return;
  TppMoveRequest request;
  request.Mouse = aTopLeft;
  // The primary's rectangle as it stands now, already shifted by earlier moves, is the base for
  // this step; the controls themselves stay put until EndMove.
  request.Primary = primaryObject->BoundsRect()->BoundsRect();
  bool first = true;
  for (TppSelectionObject* object : selectionObjects_) {
    if (!object->BoundsRect()) continue;
    const TRect r = object->BoundsRect()->BoundsRect();
    // The first rectangle seeds the union. Starting from an empty one at (0, 0) would stretch the
    // union to the workspace's corner.
    if (first) request.Combined = r;
    request.Combined.Left = std::min(request.Combined.Left, r.Left);
    request.Combined.Top = std::min(request.Combined.Top, r.Top);
    request.Combined.Right = std::max(request.Combined.Right, r.Right);
    request.Combined.Bottom = std::max(request.Combined.Bottom, r.Bottom);
    first = false;
  }
  request.Options = selectionRect_ ? selectionRect_->Options() : 0;
  request.SnapToGrid = window_.SnapToGrid;
  request.XGridSpace = window_.XGridSpace;
  request.YGridSpace = window_.YGridSpace;
  // Only the primary's new place is worked out, with the union, the bands and the grid given as
  // input. Every rectangle then shifts by the same difference, which keeps the group's spacing: if
  // the primary goes from 100 to 108, one at 150 goes to 158.
  const TRect moved = ppMovePrimary(BandStack(), request);
  const Integer dx = moved.Left - request.Primary.Left, dy = moved.Top - request.Primary.Top;
  TRect combined = request.Combined;
  OffsetRect(combined, dx, dy);
  for (TppSelectionObject* object : selectionObjects_) {
    TppBoundsRect* rect = object->BoundsRect();
    if (!rect) continue;
    rect->SetBounds(rect->Left() + dx, rect->Top() + dy, rect->Width(), rect->Height());
    object->ShowBoundsRect(true);
  }
  ShowGuides(combined);
}

void TppDesignerWorkspace::EndMove() {
  SetDualGuides(false);
  HideAllGuides();
  bool moved = false;
  for (TppSelectionObject* object : selectionObjects_) {
    TppComponent* component = object->Component();
    TppBoundsRect* rect = object->BoundsRect();
    if (!component || !rect || !object->DesignControl()) continue;
    const TRect r = rect->BoundsRect();
    // A move changes no sizes, so comparing the top left corners is enough. A plain click leaves
    // them equal, and the report is then not marked as modified.
    if (r.TopLeft() == object->DesignControl()->BoundsRect().TopLeft()) continue;
    moved = true;
  }
  if (moved) {
    BeginRefresh();
    try {
      for (TppSelectionObject* object : selectionObjects_) {
        TppComponent* component = object->Component();
        TppBoundsRect* rect = object->BoundsRect();
        if (!component || !rect) continue;
        // The dropped place is copied before the band and region are set, so it does not depend on
        // what those changes do to the rectangle.
        const TRect r = rect->BoundsRect();
        object->SetEnabled(false);
        TppBand* band = BandForRect(r);
        // The old parent and band are noted before either is changed; parentChanged compares
        // against them below.
        TppComponent* oldParent = component->Region() ? component->Region() : nullptr;
        TppBand* oldBand = component->Band();
        // The band goes first, because the region is then looked up in the component's new band.
        if (band && band != component->Band()) component->SetBand(band);
        TppCustomRegion* region = RegionAt(component->Band(), r.TopLeft());
        // A region lying under its own top left corner must not become its own parent. A null
        // region that differs from the current one takes the component out of its region.
        if (static_cast<TppComponent*>(region) != component && static_cast<TppComponent*>(region) != component->Region())
          component->SetRegion(region);
        object->SetEnabled(true);
        Integer left = r.Left, top = r.Top;
        const bool parentChanged = oldParent != component->Region() || oldBand != component->Band();
        // A component stretching with its parent keeps the place its new parent gives it.
        if (parentChanged && component->ParentWidth()) left = component->spLeft();
        // spTop counts from the band while the rectangle is in workspace coordinates: 10 in a band
        // starting at 200 is 210.
        if (parentChanged && component->ParentHeight() && component->Band())
          top = component->spTop() + component->Band()->GetSpTop();
        // The size is read from the component rather than from r, since a new parent may have
        // stretched it.
        rect->SetBounds(left, top, component->spWidth(), component->spHeight());
        object->ApplyBounds();
      }
    } catch (...) {
      EndRefresh();
      throw;
    }
    UpdateSelectionRect();
    window_.NotifyModified();
    EndRefresh();
  }
  for (TppSelectionObject* object : selectionObjects_) {
    object->UpdateBounds();
    object->ShowHandles(true);
  }
}

void TppDesignerWorkspace::ControlMouseUp(TObject* Sender, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  // With a component class pressed, a release over an existing control creates the new component
  // at that point, just as on the bare workspace.
  if (Button != mbLeft || InSelectMode()) return;
  const TPoint at = WorkspacePoint(dynamic_cast<TControl*>(Sender), X, Y);
  CreateComponentAt(at.X, at.Y);
}

// ---- sizing handles ----

void TppDesignerWorkspace::HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState, Integer, Integer) {
  TppWorkspace* const workspace = window_.Workspace();
  auto* handle = dynamic_cast<TControl*>(Sender);
  // Handles size one component at a time, and the exact count also guarantees that front() below
  // has an element.
  if (Button != mbLeft || !handle || selection_.size() != 1 || !workspace->HandleAllocated()) return;
  TppSelectionObject* object = selectionObjects_.front();
  TppComponent* component = object->Component();
  TppBoundsRect* rect = object->BoundsRect();
  if (!component || !rect || !component->Band()) return;
  const int tag = static_cast<int>(handle->Tag());
  // The component's place is relative to its band; adding the band's top gives workspace
  // coordinates, in which the pointer and the rectangle are measured.
  const TRect start = Bounds(component->spLeft(), component->Band()->GetSpTop() + component->spTop(),
                             component->spWidth(), component->spHeight());
  const Byte options = object->GetControlOptions();
  window_.AddState(TppDesignerState::HandleSizing);
  window_.AddState(TppDesignerState::HandleDragStarted);
  if (sizingHandles_) sizingHandles_->HideHandles();
  rect->SetBounds(start.Left, start.Top, start.Width(), start.Height());
  object->ShowBoundsRect(true);
  SetDualGuides(true);
  bool released = false;
  try {
    TCaptureScope capture(workspace->Handle());
    released = TrackDrag(workspace->Handle(), [&](TPoint At) {
      // Each move is worked out from the starting bounds, not from the last rectangle, so limits
      // met on the way leave no lasting shift.
      const TRect r = ppSizeByHandle(start, tag, At, options);
      rect->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      ShowGuides(r);
    });
  } catch (...) {
    window_.RemoveState(TppDesignerState::HandleSizing);
    window_.RemoveState(TppDesignerState::HandleDragStarted);
    SetDualGuides(false);
    throw;
  }
  SetDualGuides(false);
  HideAllGuides();
  window_.RemoveState(TppDesignerState::HandleSizing);
  window_.RemoveState(TppDesignerState::HandleDragStarted);
  object->ShowBoundsRect(false);
  // Until here only the rectangle has changed. After a cancelled drag the component is untouched,
  // and UpdateBounds below brings the rectangle back.
  if (released) {
    const TRect r = rect->BoundsRect();
    // The band's top is taken off again: a rectangle top of 205 in a band starting at 200 is
    // stored as 5.
    component->SetSpBounds(r.Left, r.Top - component->Band()->GetSpTop(), r.Width(), r.Height());
    UpdateSelectionRect();
    window_.NotifyModified();
  }
  object->UpdateBounds();
  object->ShowHandles(true);
  PublishSelection();
}

// ---- band dividers ----

void TppDesignerWorkspace::BandPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState, Integer, Integer Y) {
  TppCustomReport* const report = window_.CurrentReport();
  auto* panel = dynamic_cast<TControl*>(Sender);
  if (!panel || !report) return;
  TppBand* band = nullptr;
  // The sender is the divider panel, so the band is found by comparing panels, not by the point.
  for (int i = 0; i < report->BandCount() && !band; ++i)
    if (report->GetBand(i)->DesignPanel() == panel) band = report->GetBand(i);
  if (!band) return;
  if (Button == mbRight) {
    // The divider's own menu, which the release pops up, is readied for its band here: the
    // workspace below would pick the band under the point, the next one down.
    if (auto* menu = dynamic_cast<TppPopupMenu*>(panel->PopupMenu())) {
      popupComponent_ = nullptr;
      band->UpdatePopupMenu(menu);
    }
    return;
  }
  // Y is the height at which the divider was gripped, and it stays under the pointer there during
  // the drag.
  if (Button == mbLeft) TrackBandResize(band, Y);
}

void TppDesignerWorkspace::TrackBandResize(TppBand* aBand, Integer aOffset) {
  TppWorkspace* const workspace = window_.Workspace();
  if (!workspace->HandleAllocated()) return;
  TControl* panel = aBand->DesignPanel();
  // The stack and the limit are worked out once, as the bands keep their places until the release.
  const TppBandStack stack = BandStack();
  const int index = window_.CurrentReport()->IndexOfBand(aBand);
  const Integer limit = ppBandResizeLimit(stack, index, aBand->GetLowestControlBottom());
  for (TppSelectionObject* object : selectionObjects_) object->ShowHandles(false);
  window_.AddState(TppDesignerState::BandResizing);
  bool released = false;
  // Starting from the panel's own top gives a release without any move a defined result.
  Integer top = panel->Top();
  try {
    TWorkspaceOutline outline(workspace, psSolid);
    outline.MoveTo(panel->BoundsRect());
    TCaptureScope capture(workspace->Handle());
    TScreenCursorScope cursor(panel->DragCursor());
    released = TrackDrag(workspace->Handle(), [&](TPoint At) {
      // The grip is taken off and the limit applied: with the pointer at 260 and a grip of 4 the
      // divider goes to 256, or to 270 if that is the limit.
      top = std::max(At.Y - aOffset, limit);
      outline.MoveTo(Bounds(panel->Left(), top, panel->Width(), panel->Height()));
      window_.HorizontalRuler()->HideGuides();
      if (TppRuler* ruler = BandRuler(aBand)) ruler->MoveGuides(top - aBand->GetSpTop(), top - aBand->GetSpTop());
    });
  } catch (...) {
    window_.RemoveState(TppDesignerState::BandResizing);
    throw;
  }
  window_.RemoveState(TppDesignerState::BandResizing);
  HideAllGuides();
  // The divider's top is where the band ends, so its distance from the band's top is the new
  // height: 256 in a band starting at 100 gives 156. An unchanged height neither lays out the
  // bands nor marks the report modified.
  if (released && top - aBand->GetSpTop() != aBand->GetSpHeight()) {
    aBand->SetSpHeight(top - aBand->GetSpTop());
    LayoutBands();
    window_.NotifyModified();
  }
  // The handles were hidden before the drag, and a new layout may have shifted the selected
  // components, so this runs on cancel as well.
  for (TppSelectionObject* object : selectionObjects_) {
    object->UpdateBounds();
    object->ShowHandles(true);
  }
  UpdateSelectionRect();
}

// ---- the arrow keys ----

void TppDesignerWorkspace::NudgeSelection(Word aKey, TShiftState aShift) {
  BeginRefresh();
  try {
    for (TppComponent* c : selection_) {
      // With Shift the arrows change the size by one unit instead of the place, and neither width
      // nor height is taken below 1.
      if (aShift.Contains(ssShift)) {
        if (aKey == VK_LEFT && c->spWidth() > 1) c->SetSpWidth(c->spWidth() - 1);
        if (aKey == VK_RIGHT) c->SetSpWidth(c->spWidth() + 1);
        if (aKey == VK_UP && c->spHeight() > 1) c->SetSpHeight(c->spHeight() - 1);
        if (aKey == VK_DOWN) c->SetSpHeight(c->spHeight() + 1);
      } else {
        // Like a drag, a nudge stops at the workspace's left and top edges.
        if (aKey == VK_LEFT && c->spLeft() > 0) c->SetSpLeft(c->spLeft() - 1);
        if (aKey == VK_RIGHT) c->SetSpLeft(c->spLeft() + 1);
        // spTop is measured from the band, so a nudge up ends at the band's top and does not carry
        // the component into the band above.
        if (aKey == VK_UP && c->spTop() > 0) c->SetSpTop(c->spTop() - 1);
        if (aKey == VK_DOWN) c->SetSpTop(c->spTop() + 1);
      }
    }
    // The frames are refreshed once, after all the components have changed.
    for (TppSelectionObject* object : selectionObjects_) {
      object->UpdateBounds();
      object->ShowHandles(true);
    }
    UpdateSelectionRect();
    window_.NotifyModified();
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
}

// ---- fields dropped from the data tree ----

void TppDesignerWorkspace::WorkspaceDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState,
                                          bool& Accept) {
  const TPoint at = WorkspacePoint(dynamic_cast<TControl*>(Sender), X, Y);
  // A drop needs the data tree as its source, an open report and a band under the pointer.
  Accept = dynamic_cast<TppDataTreeWindow*>(Source) && window_.CurrentReport() && BandAt(at.Y);
}

void TppDesignerWorkspace::WorkspaceDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y) {
  auto* dataTree = dynamic_cast<TppDataTreeWindow*>(Source);
  if (!dataTree || !window_.CurrentReport() || !AllowsAdding()) return;
  const TPoint at = WorkspacePoint(dynamic_cast<TControl*>(Sender), X, Y);
  TppBand* band = BandAt(at.Y);
  if (!band) return;
  std::vector<TppComponent*> created;
  BeginRefresh();
  try {
    try {
      // The layout is placed relative to the band, hence the subtraction. Components are collected
      // in created as an output argument, so those made before an exception can still be found by
      // the handler below.
      dataTree->CreateLayout(band, at.X, at.Y - band->GetSpTop(), created);
      for (TppComponent* component : created) {
        const TPoint topLeft = Point(component->spLeft(), band->GetSpTop() + component->spTop());
        // RegionAt takes a workspace point, so the band's top was added back. The region found may
        // be one of the new components itself, which must not become its own parent.
        TppCustomRegion* region = RegionAt(band, topLeft);
        if (region && static_cast<TppComponent*>(region) != component) component->SetRegion(region);
      }
    } catch (...) {
      // What the layout made before it failed goes again.
      for (auto it = created.rbegin(); it != created.rend(); ++it) delete *it;
      throw;
    }
    // The old selection is dropped only once the layout has succeeded; a failed drop leaves it in
    // place.
    ClearSelection(false);
    // Only the components in the returned list are selected, and if it is empty the report is not
    // marked as modified.
    const std::vector<TppComponent*> kept = OfferNewComponents(created);
    for (TppComponent* component : kept) AddToSelection(component);
    // New components are a change of the layout, to be saved like any other.
    if (!kept.empty()) window_.NotifyModified();
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
}

// ---- scrolling ----

void TppDesignerWorkspace::WorkspaceScrolled(TObject*) {
  TppWorkspace* const workspace = window_.Workspace();
  TppRuler* const ruler = window_.HorizontalRuler();
  if (!workspace || !ruler) return;
  // Scrolling moves the workspace itself within its parent, so a negative Left or Top is the
  // distance scrolled.
  const TPoint now = Point(workspace->Left(), workspace->Top());
  if (now.X != scrolledTo_.X) {
    if (now.X < 0)
      ruler->ScrollBy(-now.X - ruler->ScrollOffset());
    else
      ruler->ResetScroll();
  }
  // Band rulers shift by the change since the last call. From -50 to -80 each goes up by 30, which
  // is why scrolledTo_ may be updated only afterwards.
  if (now.Y != scrolledTo_.Y)
    for (const auto& entry : bandRulers_) entry.second->SetTop(entry.second->Top() + now.Y - scrolledTo_.Y);
  scrolledTo_ = now;
  // Focusing the hidden edit never scrolls: it stays in the visible corner.
  if (window_.HiddenEdit()) window_.HiddenEdit()->SetBounds(-now.X, -now.Y, 0, 0);
}
