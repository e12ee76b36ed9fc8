/*
 * Edits the reset group of a DB text as a position in the list of groups. SetGroups fills the
 * combo, Activate selects the stored index, and OK stores the index now selected. Because the
 * combo can be typed in, ppCheckResetGroupCombo turns its text into a selection when the combo is
 * left or Enter is pressed.
 */
#include "report/designer/dialogs/DBTextDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Label.h"
#include "report/designer/dialogs/ChoiceDialogLayout.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"

// Works on the combo alone and keeps no state, so another dialog can call it with its own combo.
// The result tells whether the text was accepted.
bool ppCheckResetGroupCombo(TComboBox* aCombo) {
  const String text = aCombo->Text();
  if (text.empty()) {
    aCombo->SetItemIndex(-1);
    return true;
  }
  const Integer at = aCombo->Items()->IndexOf(text);
  if (at >= 0) {
    // Typing a name need not select its item, and the OK handler reads only the index, so the
    // match is selected explicitly.
    aCombo->SetItemIndex(at);
    return true;
  }
  // The typed text and the selection are left as they are, so the user can correct the entry.
  ppShowMessageDialog(String(), ppLoadStr(333), mtError, TMsgDlgButtons{mbOK});
  return false;
}

TppDBTextDialog::TppDBTextDialog(TComponent* aOwner) : TppCustomDBTextDialog(aOwner) {
  SetColor(clBtnFace);
  const TppLabelledCombo row = ppPlaceLabelledCombo(this, 0, csDropDown);
  lblResetGroup = row.Label;
  cbxResetGroup = row.Combo;
  cbxResetGroup->OnExit = TNotifyEvent(this, &TppDBTextDialog::cbxResetGroupExit);
  cbxResetGroup->OnKeyPress = TKeyPressEvent(this, &TppDBTextDialog::cbxResetGroupKeyPress);
  const TppOKCancel buttons = ppPlaceOKCancel(this, 1, TNotifyEvent(this, &TppDBTextDialog::btnOKClick));
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  LanguageChanged();
}

void TppDBTextDialog::LanguageChanged() {
  SetCaption(ppLoadStr(198));
  lblResetGroup->SetCaption(ppLoadStr(198));
  ppCaptionOKCancel({btnOK, btnCancel});
}

// These are the combo's own items, not a copy.
TStrings* TppDBTextDialog::GetGroups() { return cbxResetGroup->Items(); }

void TppDBTextDialog::SetGroups(TStrings* aGroups) {
  // A null list means no groups and empties the combo.
  if (aGroups) cbxResetGroup->Items()->Assign(aGroups);
  else cbxResetGroup->Items()->Clear();
}

void TppDBTextDialog::Activate() {
  inherited::Activate();
  // The groups must be in place by now: with three of them, index 2 selects the last, while 3 or
  // -1 selects nothing.
  cbxResetGroup->SetItemIndex(ResetGroupIndex >= 0 && ResetGroupIndex < cbxResetGroup->Items()->Count() ? ResetGroupIndex : -1);
}

// An index of -1 stands for no reset group.
void TppDBTextDialog::btnOKClick(TObject*) { ResetGroupIndex = cbxResetGroup->ItemIndex(); }
void TppDBTextDialog::cbxResetGroupExit(TObject*) { ppCheckResetGroupCombo(cbxResetGroup); }
void TppDBTextDialog::cbxResetGroupKeyPress(TObject*, char& Key) {
  if (Key == '\r') ppCheckResetGroupCombo(cbxResetGroup);
}

void RegisterDBTextDialogClasses() {
  RegisterReplaceableForm(TppCustomDBTextDialog::StaticClass(), TppDBTextDialog::StaticClass());
}

void UnregisterDBTextDialogClasses() {
  UnregisterReplaceableForm(TppCustomDBTextDialog::StaticClass());
}
