// The lookup combo's mouse and focus messages (LookupCombo.h): a press toggles the grid of a
// combo that cannot take typing, a press outside combo and open grid closes it taking its row,
// and losing the focus closes it too.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "controls/composite/LookupCombo.h"
#include "platform/data/DataLink.h"
#include "platform/gui/Messages.h"

void TwwDBCustomLookupCombo::ToggleFromClick(TMessage& Message) {
  if (!Focused() && CanFocus()) SetFocus();
  if (!Focused()) return;
  SetCaretHidden(true);
  if (DroppedDown()) CloseUp(true);
  else DropDown();
  if (ControlStyle().Contains(csClickEvents)) {
    TControlState state = ControlState();
    state.Include(csClicked);
    SetControlState(state);
  }
  TShiftState shift = KeysToShiftState(static_cast<Integer>(Message.WParam));
  shift.Include(ssLeft);
  MouseDown(mbLeft, shift, Message.XPos(), Message.YPos());
}

void TwwDBCustomLookupCombo::WMLButtonDown(TMessage& Message) {
  if (CanTypeNow()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  ToggleFromClick(Message);
}

void TwwDBCustomLookupCombo::WMLButtonUp(TMessage& Message) {
  if (!CanTypeNow() && MouseCapture()) SetMouseCapture(false);
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBCustomLookupCombo::CMCancelMode(TMessage& Message) {
  if (Modified() && !searchFound_) {
    EnterEditMode();
    if (dataLink_->Editing()) dataLink_->Modified();
  }
  // A press on the combo, its button or its grid is theirs to handle.
  const TControl* pressed = reinterpret_cast<const TControl*>(Message.LParam);
  for (const TControl* c = pressed; c; c = c->Parent())
    if (c == this || c == grid_) return;
  if (!DroppedDown()) return;
  TakeCurrentRow();
  if (searchFound_) AcceptListSelection(this);
  CloseUp(true);
}

void TwwDBCustomLookupCombo::WMKillFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Showing the grid's own window may take the window system's activation: no loss of focus.
  if (!DroppedDown() || QApplication::activeWindow() == grid_->WidgetIfAllocated()) return;
  if (Modified() && !allowClearKey_ && Text().empty()) TakeCurrentRow();
  CloseUp(true);
}

void TwwDBCustomLookupCombo::WMSetFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!CanType()) {
    SetCaretHidden(true);
    Invalidate();
  }
}
