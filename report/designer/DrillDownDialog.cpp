/*
 * Asks the user for one component out of a list and keeps the answer as a name. The list entries
 * may carry further text after a colon, so EntryName cuts them down to the name both when Activate
 * looks for the current component and when OK stores the chosen one. Cancel stores nothing. The
 * caller fills the list and sets the component name before the dialog is activated.
 */
#include "report/designer/DrillDownDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "report/designer/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

TppDrillDownDialog::TppDrillDownDialog(TComponent* aOwner) : TppCustomDrillDownDialog(aOwner) {
  SetColor(clBtnFace);
  lblComponents = ppPlaceControl<TLabel>(this, this, 12, 12, 220, 13);
  cbxComponents = ppPlaceControl<TComboBox>(this, this, 12, 30, 220, 21);
  cbxComponents->SetStyle(csDropDownList);
  btnOK = ppPlaceControl<TButton>(this, this, 76, 64, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppDrillDownDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 157, 64, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(244);
  SetClientHeight(101);
  LanguageChanged();
}

void TppDrillDownDialog::LanguageChanged() {
  SetCaption(ppLoadStr(261));
  lblComponents->SetCaption(ppLoadStr(263));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

TStrings* TppDrillDownDialog::GetComponents() { return cbxComponents->Items(); }

// Copies the entries; null empties the list.
void TppDrillDownDialog::SetComponents(TStrings* aNames) {
  if (aNames) cbxComponents->Items()->Assign(aNames);
  else cbxComponents->Items()->Clear();
}

// Keeps what stands before the first colon: "Memo1: Total" gives "Memo1", and an entry without a
// colon is taken whole. No spaces are trimmed.
String TppDrillDownDialog::EntryName(const String& aEntry) {
  const std::size_t colon = aEntry.find(':');
  return colon == String::npos ? aEntry : aEntry.substr(0, colon);
}

void TppDrillDownDialog::Activate() {
  inherited::Activate();
  Integer match = -1;
  TStrings* items = cbxComponents->Items();
  // Stops at the first entry whose name matches; without one, match stays -1 and nothing is
  // selected.
  for (Integer i = 0; i < items->Count() && match < 0; ++i)
    if (EntryName(items->Strings(i)) == ComponentName()) match = i;
  cbxComponents->SetItemIndex(match);
  if (cbxComponents->CanFocus()) SetActiveControl(cbxComponents);
}

void TppDrillDownDialog::btnOKClick(TObject*) {
  const Integer index = cbxComponents->ItemIndex();
  // With nothing selected, the component name becomes empty.
  SetComponentName(index >= 0 ? EntryName(cbxComponents->Items()->Strings(index)) : String());
}

void RegisterDrillDownDialogClasses() {
  RegisterReplaceableForm(TppCustomDrillDownDialog::StaticClass(), TppDrillDownDialog::StaticClass());
}

// Takes the same base class as the registration, which is the key the dialog was registered under.
void UnregisterDrillDownDialogClasses() {
  UnregisterReplaceableForm(TppCustomDrillDownDialog::StaticClass());
}
