/*
 * Edits a calculation type and a reset group, both exchanged with the opener as list positions.
 * The opener's groups go straight into the combo through SetGroups, and Activate then selects the
 * current values. The group combo accepts typed text, which is matched to an item on leaving the
 * combo or pressing Enter. OK copies the two positions back, and Cancel leaves the stored values
 * alone.
 */
#include "report/designer/dialogs/DBCalcDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "report/designer/dialogs/DBTextDialog.h"
#include "report/designer/dialogs/ChoiceDialogLayout.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/ResourceManager.h"

namespace {

// In TppDBCalcType order: count, sum, minimum, maximum, average.
constexpr int kCalcTypeCaptions[] = {1028, 1029, 1030, 1031, 1032};

}  // namespace

TppDBCalcDialog::TppDBCalcDialog(TComponent* aOwner) : TppCustomDBCalcDialog(aOwner) {
  SetColor(clBtnFace);
  const TppLabelledCombo calcType = ppPlaceLabelledCombo(this, 0, csDropDownList);
  lblCalcType = calcType.Label;
  cbxCalcType = calcType.Combo;
  // LanguageChanged replaces texts by index, so the five items must exist before it first runs.
  for (std::size_t i = 0; i < std::size(kCalcTypeCaptions); ++i) cbxCalcType->Items()->Add("");
  // Unlike the type list, this style lets the user type, which is why the combo needs the exit and
  // key handlers below.
  const TppLabelledCombo resetGroup = ppPlaceLabelledCombo(this, 1, csDropDown);
  lblResetGroup = resetGroup.Label;
  cbxResetGroup = resetGroup.Combo;
  cbxResetGroup->OnExit = TNotifyEvent(this, &TppDBCalcDialog::cbxResetGroupExit);
  cbxResetGroup->OnKeyPress = TKeyPressEvent(this, &TppDBCalcDialog::cbxResetGroupKeyPress);
  const TppOKCancel buttons = ppPlaceOKCancel(this, 2, TNotifyEvent(this, &TppDBCalcDialog::btnOKClick));
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  LanguageChanged();
}

void TppDBCalcDialog::LanguageChanged() {
  SetCaption(ppLoadStr(197));
  lblCalcType->SetCaption(ppLoadStr(196));
  lblResetGroup->SetCaption(ppLoadStr(198));
  // Rewriting the items can drop the selection, so it is saved here and restored after the loop.
  const Integer index = cbxCalcType->ItemIndex();
  for (std::size_t i = 0; i < std::size(kCalcTypeCaptions); ++i)
    cbxCalcType->Items()->SetStrings(static_cast<Integer>(i), ppLoadStr(kCalcTypeCaptions[i]));
  cbxCalcType->SetItemIndex(index);
  ppCaptionOKCancel({btnOK, btnCancel});
}

// Hands out the combo's own items, so a change made through the result shows in the drop-down.
TStrings* TppDBCalcDialog::GetGroups() { return cbxResetGroup->Items(); }

void TppDBCalcDialog::SetGroups(TStrings* aGroups) {
  if (aGroups) cbxResetGroup->Items()->Assign(aGroups);
  else cbxResetGroup->Items()->Clear();
}

void TppDBCalcDialog::Activate() {
  inherited::Activate();
  // A type outside the list selects nothing: with five items, 4 selects the last one and 5 gives
  // -1.
  cbxCalcType->SetItemIndex(CalcType >= 0 && CalcType < cbxCalcType->Items()->Count() ? CalcType : -1);
  // The check is against the groups now in the combo, so SetGroups has to come before activation
  // for the index to be found.
  cbxResetGroup->SetItemIndex(ResetGroupIndex >= 0 && ResetGroupIndex < cbxResetGroup->Items()->Count() ? ResetGroupIndex : -1);
  if (cbxCalcType->CanFocus()) SetActiveControl(cbxCalcType);
}

void TppDBCalcDialog::btnOKClick(TObject*) {
  // -1 goes back for a list with nothing selected, so the opener must accept it for either value.
  CalcType = cbxCalcType->ItemIndex();
  ResetGroupIndex = cbxResetGroup->ItemIndex();
}

void TppDBCalcDialog::cbxResetGroupExit(TObject*) { ppCheckResetGroupCombo(cbxResetGroup); }
// Enter can press the default OK button while the combo keeps the focus, so the typed name is
// matched here without waiting for the exit event.
void TppDBCalcDialog::cbxResetGroupKeyPress(TObject*, char& Key) {
  if (Key == '\r') ppCheckResetGroupCombo(cbxResetGroup);
}

void RegisterDBCalcDialogClasses() {
  RegisterReplaceableForm(TppCustomDBCalcDialog::StaticClass(), TppDBCalcDialog::StaticClass());
}

void UnregisterDBCalcDialogClasses() {
  UnregisterReplaceableForm(TppCustomDBCalcDialog::StaticClass());
}
