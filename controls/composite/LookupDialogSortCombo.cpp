/*
 * Opens the list on a plain Down key and, after the base class has handled a change, informs the
 * form unless an item is still being selected.
 */
#include "controls/composite/LookupDialogSortCombo.h"

#include "controls/composite/LookupSearchDialog.h"
#include "platform/gui/Messages.h"

void TwwTempKeyCombo::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_DOWN && !Shift.Contains(ssAlt) && !GetDroppedDown()) {
    if (CanFocus()) SetFocus();
    SetDroppedDown(true);
    Key = 0;
    return;
  }
  inherited::KeyDown(Key, Shift);
}

void TwwTempKeyCombo::Change() {
  inherited::Change();
  if (form_ && !SelectingItem()) form_->wwKeyCombo1Change(this);
}
