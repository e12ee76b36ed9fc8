/*
 * Opens, places and closes the drop-down panel that hangs on a toolbar button. A click, or
 * hovering while another button's panel is open, leads to ShowPanel, which sets the pressed look
 * and, outside the designer, lets PlacePanel wire the panel's events, work out a screen position
 * and show it. The panel's shown and hidden events come back through DropDown and CloseUp, which
 * update the look and dropped_ and pass the news to the handlers that SetParent bound to the
 * toolbar. dropped_ decides whether the next click opens or closes.
 */
#include "report/designer/docks/ToolbarButton.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Screen.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/docks/DropDownPanel.h"
#include "report/designer/docks/Toolbar.h"

namespace {

// The width of a combo button's arrow part.
constexpr Integer kArrowWidth = 11;

}  // namespace

// Sibling groups 0, 2 and 5 give 6. The result is never 0, because SetDown refuses to keep a
// button of group 0 down.
Integer ppNextGroupIndex(TWinControl* aParent) {
  Integer highest = 0;
  if (aParent)
    for (int i = 0; i < aParent->ControlCount(); ++i)
      if (auto* button = dynamic_cast<TppToolbarButton97*>(aParent->Controls(i)))
        highest = std::max(highest, button->GroupIndex());
  return highest + 1;
}

TppToolbarButton::TppToolbarButton(TComponent* AOwner) : TppToolbarButton97(AOwner) {}

TppToolbarButton::~TppToolbarButton() { DetachPanelEvents(); }

void TppToolbarButton::Publish(TPublisher<TppToolbarButton>& p) { (void)p; }

void TppToolbarButton::Loaded() {
  TppToolbarButton97::Loaded();
  // A combo button shows its open panel through the pressed arrow, so it is taken out of any group
  // once its properties are read; in group 0 its face cannot stay down.
  if (DropdownCombo()) SetGroupIndex(0);
}

void TppToolbarButton::SetParent(TWinControl* AParent) {
  TppToolbarButton97::SetParent(AParent);
  if (auto* toolbar = dynamic_cast<TppToolbar*>(AParent)) {
    OnDropDown = TNotifyEvent(toolbar, &TppToolbar::ButtonDropDown);
    OnCloseUp = TNotifyEvent(toolbar, &TppToolbar::ButtonCloseUp);
    OnPanelEnter = TNotifyEvent(toolbar, &TppToolbar::ButtonPanelEnter);
    OnPanelLeave = TNotifyEvent(toolbar, &TppToolbar::ButtonPanelLeave);
  } else {
    // Without this, a button moved elsewhere would go on calling the toolbar it left.
    OnDropDown = OnCloseUp = OnPanelEnter = OnPanelLeave = nullptr;
  }
}

void TppToolbarButton::SetDropDownPanel(TppDropDownPanel* aPanel) {
  if (panel_ == aPanel) return;
  // Has to run while panel_ still names the old panel, since it clears the events of panel_.
  DetachPanelEvents();
  panel_ = aPanel;
  if (!panel_) return;
  panel_->FreeNotification(this);
  // The button stays down while its panel is open.
  if (!DropdownCombo() && GroupIndex() == 0) {
    // SetDown has no effect in group 0, so the button gets a group of its own, in which it pushes
    // no sibling up. With AllowAllUp it can also come up again although no other member goes down.
    SetGroupIndex(ppNextGroupIndex(Parent()));
    SetAllowAllUp(true);
  }
}

// A panel that outlives the button must not call it.
void TppToolbarButton::DetachPanelEvents() {
  // A panel shared by several buttons belongs to the one that opened it last; events wired to
  // another button are left alone.
  if (!panel_ || panel_->OnShown.Data() != this) return;
  panel_->OnShown = panel_->OnHidden = panel_->OnPanelMouseEnter = panel_->OnPanelMouseLeave = nullptr;
}

void TppToolbarButton::Notification(TComponent* AComponent, TOperation Operation) {
  TppToolbarButton97::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == panel_) {
    panel_ = nullptr;
    // If dropped_ stayed set, each later Click would try to close a panel that is gone and do
    // nothing else.
    dropped_ = false;
  }
}

void TppToolbarButton::ShowPanel(bool aShow) {
  TppDropDownPanel* panel = GetDropDownPanel();
  if (!panel) return;
  dropped_ = aShow;
  if (!aShow) {
    panel->SetVisible(false);
    SetDown(false);
    SetButtonState(ppbsUp);
    SetArrowPressed(false);
    Invalidate();
    return;
  }
  if (DropdownCombo()) {
    SetDown(false);
    SetArrowPressed(true);
    SetButtonState(ppbsDown);
  } else {
    SetDown(true);
  }
  // In the designer the button changes its look but the panel is not placed or shown.
  if (!IsDesigning()) PlacePanel(panel);
  Invalidate();
}

void TppToolbarButton::PlacePanel(TppDropDownPanel* aPanel) {
  ReleaseCapture();
  if (Parent() && Parent()->Parent()) aPanel->SetParent(Parent()->Parent());
  // Wired at each opening and before the panel turns visible, so that its shown event already
  // reaches this button.
  aPanel->OnShown = TNotifyEvent(this, &TppToolbarButton::PanelShown);
  aPanel->OnHidden = TNotifyEvent(this, &TppToolbarButton::PanelHidden);
  aPanel->OnPanelMouseEnter = TNotifyEvent(this, &TppToolbarButton::PanelEntered);
  aPanel->OnPanelMouseLeave = TNotifyEvent(this, &TppToolbarButton::PanelLeft);
  const Integer panelWidth = aPanel->Width(), panelHeight = aPanel->Height();
  // Offsets count from the button's top left corner. For a 23 by 22 button and a 100 by 80 panel
  // they are {0, 23} by default, {0, -81} in a bottom dock, {24, 0} in a left dock and {-101, 0}
  // in a right dock.
  TPoint offset{0, Height() + 1};
  auto* window = dynamic_cast<TppCustomToolWindow97*>(Parent());
  if (window && window->Docked() && window->DockedTo()) {
    switch (window->DockedTo()->Position()) {
      case ppdpBottom: offset = {0, -panelHeight - 1}; break;
      case ppdpLeft: offset = {Width() + 1, 0}; break;
      case ppdpRight: offset = {-panelWidth - 1, 0}; break;
      default: break;
    }
  }
  const Integer screenWidth = Screen->Width(), screenHeight = Screen->Height();
  TPoint at = ClientToScreen(offset);
  // Flips when fewer than 10 pixels would remain. On a screen 768 high, a panel 200 high at 560
  // gives 770, so it goes above the button.
  if (at.Y + panelHeight + 10 > screenHeight) offset = {offset.X, -panelHeight - 1};
  if (at.X + panelWidth + 10 > screenWidth) offset = {-panelWidth - 1, offset.Y};
  at = ClientToScreen(offset);
  // The outer max wins for a panel larger than the screen: it starts at 0 and runs over the far
  // edge.
  at.X = std::max<Integer>(0, std::min(at.X, screenWidth - panelWidth));
  at.Y = std::max<Integer>(0, std::min(at.Y, screenHeight - panelHeight));
  aPanel->SetBounds(at.X, at.Y, panelWidth, panelHeight);
  aPanel->SetVisible(true);
  // Raises the panel above its siblings without activating it, so the focus stays where it was.
  if (aPanel->HandleAllocated())
    SetWindowPos(aPanel->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TppToolbarButton::PanelShown(TObject* Sender) {
  (void)Sender;
  DropDown();
}

void TppToolbarButton::PanelHidden(TObject* Sender) {
  (void)Sender;
  CloseUp();
}

void TppToolbarButton::PanelEntered(TObject* Sender) {
  (void)Sender;
  // The toolbar receives the button as sender, not the panel. MouseEntered raises the same event,
  // so panel and button count as one area for the toolbar.
  OnPanelEnter.CallIfAssigned(this);
}

void TppToolbarButton::PanelLeft(TObject* Sender) {
  (void)Sender;
  OnPanelLeave.CallIfAssigned(this);
}

void TppToolbarButton::Click() {
  if (dropped_) {
    ShowPanel(false);
    return;
  }
  if (DropdownCombo()) {
    // Click carries no coordinates, so the point kept by MouseDown decides. On a button 34 wide
    // the arrow starts at x = 23; left of it the click goes on to the base class.
    if (mouseDownPoint_.X >= Width() - kArrowWidth && GetDropDownPanel()) {
      ShowPanel(true);
      return;
    }
  } else if (GetDropDownPanel()) {
    ShowPanel(true);
    return;
  }
  TppToolbarButton97::Click();
}

void TppToolbarButton::DropDown() {
  if (DropdownCombo()) {
    SetArrowPressed(true);
    SetButtonState(ppbsDown);
  } else {
    SetDown(true);
  }
  // Set before the handler runs, so that the toolbar already sees the button as dropped.
  dropped_ = true;
  Invalidate();
  OnDropDown.CallIfAssigned(this);
}

void TppToolbarButton::CloseUp() {
  if (DropdownCombo()) {
    SetArrowPressed(false);
    SetButtonState(ppbsUp);
  } else {
    SetDown(false);
  }
  dropped_ = false;
  Invalidate();
  OnCloseUp.CallIfAssigned(this);
}

// Moving over the buttons while a panel of the toolbar is open switches to this button's panel.
void TppToolbarButton::MouseEntered() {
  TppToolbarButton97::MouseEntered();
  auto* toolbar = dynamic_cast<TppToolbar*>(Parent());
  // The panel is asked for last, so an override that makes its panel on demand does so only when a
  // switch is due.
  if (toolbar && toolbar->OpenButton() && toolbar->OpenButton() != this && GetDropDownPanel()) ShowPanel(true);
  OnPanelEnter.CallIfAssigned(this);
}

void TppToolbarButton::MouseLeft() {
  TppToolbarButton97::MouseLeft();
  // Uses the stored panel, since merely leaving the button must not make one.
  TppDropDownPanel* panel = StoredPanel();
  if (!dropped_ || !panel) return;
  TPoint cursor;
  GetCursorPos(cursor);
  // Within 2 pixels of the panel the pointer is on its way into it.
  const TPoint topLeft = panel->ClientToScreen({0, 0});
  // A panel at x = 100 with width 50 counts as near from x = 98 to 151.
  const bool near = cursor.X >= topLeft.X - 2 && cursor.X < topLeft.X + panel->Width() + 2 && cursor.Y >= topLeft.Y - 2 &&
                    cursor.Y < topLeft.Y + panel->Height() + 2;
  if (!near) OnPanelLeave.CallIfAssigned(this);
}

void TppToolbarButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Stored before the base call, because the base class may run Click from within MouseDown.
  mouseDownPoint_ = {X, Y};
  TppToolbarButton97::MouseDown(Button, Shift, X, Y);
  // The base MouseDown ends by clearing the pressed arrow; while the panel is open it has to look
  // pressed again.
  if (dropped_ && DropdownCombo()) {
    SetArrowPressed(true);
    Invalidate();
  }
}

void RegisterToolbarDesignerClasses() { RegisterClasses({TppToolbar::StaticClass(), TppToolbarButton::StaticClass()}); }

void UnregisterToolbarDesignerClasses() {
  UnRegisterClass(TppToolbarButton::StaticClass());
  UnRegisterClass(TppToolbar::StaticClass());
}
