/*
 * Lets the user pick one entry from a list of candidates. The caller fills `Candidates` and
 * `ItemIndex` before showing the form, `Activate` copies them into the combo box, and OK writes
 * the selected position back to `ItemIndex`. The register functions tie the form to its abstract
 * class in the replaceable-form registry.
 */
#include "report/designer/dialogs/ShiftDialog.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "report/designer/dialogs/ChoiceDialogLayout.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/ResourceManager.h"

TppShiftDialog::TppShiftDialog(TComponent* aOwner) : TppCustomShiftDialog(aOwner) {
  SetColor(clBtnFace);
  const TppLabelledCombo row = ppPlaceLabelledCombo(this, 0, csDropDownList);
  lblComponents = row.Label;
  cbxComponents = row.Combo;
  const TppOKCancel buttons = ppPlaceOKCancel(this, 1, TNotifyEvent(this, &TppShiftDialog::btnOKClick));
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  // Comes last because it dereferences the label and both buttons.
  LanguageChanged();
}

void TppShiftDialog::LanguageChanged() {
  SetCaption(ppLoadStr(338));
  lblComponents->SetCaption(ppLoadStr(340));
  ppCaptionOKCancel({btnOK, btnCancel});
}

// The candidates as the stretchable listed them, its current one selected; the captions are
// set again, as a language change since creation would leave them.
void TppShiftDialog::Activate() {
  inherited::Activate();
  LanguageChanged();
  cbxComponents->Items()->Assign(&Candidates);
  // Selected after the list is filled, as refilling drops the selection. With 3 candidates, 2
  // selects the last; 3 or -1 selects nothing.
  cbxComponents->SetItemIndex(ItemIndex >= 0 && ItemIndex < Candidates.Count() ? ItemIndex : -1);
}

// The only place here that writes the choice back, so Cancel leaves `ItemIndex` as it was; with
// nothing selected it becomes -1.
void TppShiftDialog::btnOKClick(TObject*) { ItemIndex = cbxComponents->ItemIndex(); }

void RegisterShiftDialogClasses() {
  RegisterReplaceableForm(TppCustomShiftDialog::StaticClass(), TppShiftDialog::StaticClass());
}

void UnregisterShiftDialogClasses() {
  UnregisterReplaceableForm(TppCustomShiftDialog::StaticClass());
}
