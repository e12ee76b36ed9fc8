/*
 * Lets the user pick one entry from a list of candidates, or none. The caller fills Candidates and
 * ItemIndex before the dialog is shown, Activate copies them into the combo box, and OK writes the
 * chosen position back to ItemIndex. That number is a position in Candidates, so it has a meaning
 * only while the list keeps its order.
 */
#include "report/designer/ShiftDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "report/designer/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

TppShiftDialog::TppShiftDialog(TComponent* aOwner) : TppCustomShiftDialog(aOwner) {
  SetColor(clBtnFace);
  lblComponents = ppPlaceControl<TLabel>(this, this, 12, 12, 220, 13);
  cbxComponents = ppPlaceControl<TComboBox>(this, this, 12, 30, 220, 21);
  cbxComponents->SetStyle(csDropDownList);
  btnOK = ppPlaceControl<TButton>(this, this, 76, 64, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppShiftDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 157, 64, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(244);
  SetClientHeight(101);
  LanguageChanged();
}

void TppShiftDialog::LanguageChanged() {
  SetCaption(ppLoadStr(338));
  lblComponents->SetCaption(ppLoadStr(340));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

// The candidates as the stretchable listed them, its current one selected; the captions are
// set again, as a language change since creation would leave them.
void TppShiftDialog::Activate() {
  inherited::Activate();
  LanguageChanged();
  // Assign replaces the old entries, so a second activation does not double them. The selection is
  // set afterwards because it needs the new entries: with three candidates 0 to 2 are accepted,
  // anything else selects nothing.
  cbxComponents->Items()->Assign(&Candidates);
  cbxComponents->SetItemIndex(ItemIndex >= 0 && ItemIndex < Candidates.Count() ? ItemIndex : -1);
}

// Runs on OK only, so Cancel keeps the earlier index; -1 means no choice.
void TppShiftDialog::btnOKClick(TObject*) { ItemIndex = cbxComponents->ItemIndex(); }

void RegisterShiftDialogClasses() {
  RegisterReplaceableForm(TppCustomShiftDialog::StaticClass(), TppShiftDialog::StaticClass());
}

void UnregisterShiftDialogClasses() {
  UnregisterReplaceableForm(TppCustomShiftDialog::StaticClass());
}
