/*
 * Chooses one component name from a drop-down list supplied by the opener. Activate selects the
 * entry whose name equals the current ComponentName, and OK writes the selected entry's name back.
 * Both go through EntryName, so any text after a colon is shown to the user but takes no part in
 * matching or in the result.
 */
#include "report/designer/dialogs/DrillDownDialog.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "report/designer/dialogs/ChoiceDialogLayout.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/ResourceManager.h"

TppDrillDownDialog::TppDrillDownDialog(TComponent* aOwner) : TppCustomDrillDownDialog(aOwner) {
  SetColor(clBtnFace);
  const TppLabelledCombo row = ppPlaceLabelledCombo(this, 0, csDropDownList);
  lblComponents = row.Label;
  cbxComponents = row.Combo;
  const TppOKCancel buttons = ppPlaceOKCancel(this, 1, TNotifyEvent(this, &TppDrillDownDialog::btnOKClick));
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  LanguageChanged();
}

void TppDrillDownDialog::LanguageChanged() {
  SetCaption(ppLoadStr(261));
  lblComponents->SetCaption(ppLoadStr(263));
  ppCaptionOKCancel({btnOK, btnCancel});
}

// Returns the combo's own items, so entries added through it appear in the list.
TStrings* TppDrillDownDialog::GetComponents() { return cbxComponents->Items(); }

void TppDrillDownDialog::SetComponents(TStrings* aNames) {
  if (aNames) cbxComponents->Items()->Assign(aNames);
  else cbxComponents->Items()->Clear();
}

// "Region1: Totals" gives "Region1", and an entry that starts with a colon gives an empty name.
String TppDrillDownDialog::EntryName(const String& aEntry) {
  const std::size_t colon = aEntry.find(':');
  return colon == String::npos ? aEntry : aEntry.substr(0, colon);
}

void TppDrillDownDialog::Activate() {
  inherited::Activate();
  Integer match = -1;
  TStrings* items = cbxComponents->Items();
  // The loop ends at the first match, so of two entries with the same name the earlier one is
  // selected.
  for (Integer i = 0; i < items->Count() && match < 0; ++i)
    if (EntryName(items->Strings(i)) == ComponentName()) match = i;
  cbxComponents->SetItemIndex(match);
  // The focus is set only when the combo can take it, as focusing a hidden or disabled control is
  // an error.
  if (cbxComponents->CanFocus()) SetActiveControl(cbxComponents);
}

void TppDrillDownDialog::btnOKClick(TObject*) {
  const Integer index = cbxComponents->ItemIndex();
  // No selection hands back an empty name, which replaces the earlier one. An entry without a
  // colon goes back whole.
  SetComponentName(index >= 0 ? EntryName(cbxComponents->Items()->Strings(index)) : String());
}

void RegisterDrillDownDialogClasses() {
  RegisterReplaceableForm(TppCustomDrillDownDialog::StaticClass(), TppDrillDownDialog::StaticClass());
}

void UnregisterDrillDownDialogClasses() {
  UnregisterReplaceableForm(TppCustomDrillDownDialog::StaticClass());
}
