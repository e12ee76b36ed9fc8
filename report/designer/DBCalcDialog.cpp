/*
 * Lets the user choose a calculation type and a reset group for a database calculation. The
 * controls are made in code, without a form resource. The caller sets CalcType, ResetGroupIndex
 * and the groups before showing the dialog; Activate carries them into the combo boxes, and only
 * the OK handler carries the choice back, so Cancel leaves both fields as they were. The register
 * function puts the dialog in the registry under its base class.
 */
#include "report/designer/DBCalcDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "report/designer/DBTextDialog.h"
#include "report/designer/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// In TppDBCalcType order: count, sum, minimum, maximum, average.
constexpr int kCalcTypeCaptions[] = {1028, 1029, 1030, 1031, 1032};

}  // namespace

TppDBCalcDialog::TppDBCalcDialog(TComponent* aOwner) : TppCustomDBCalcDialog(aOwner) {
  SetColor(clBtnFace);
  lblCalcType = ppPlaceControl<TLabel>(this, this, 12, 12, 220, 13);
  cbxCalcType = ppPlaceControl<TComboBox>(this, this, 12, 30, 220, 21);
  cbxCalcType->SetStyle(csDropDownList);
  // Empty entries hold the places, since LanguageChanged replaces captions by index and runs at
  // the end of this constructor.
  for (std::size_t i = 0; i < std::size(kCalcTypeCaptions); ++i) cbxCalcType->Items()->Add("");
  lblResetGroup = ppPlaceControl<TLabel>(this, this, 12, 60, 220, 13);
  cbxResetGroup = ppPlaceControl<TComboBox>(this, this, 12, 78, 220, 21);
  // This style lets the user type as well as pick, which is why the text is checked on exit and on
  // Enter.
  cbxResetGroup->SetStyle(csDropDown);
  cbxResetGroup->OnExit = TNotifyEvent(this, &TppDBCalcDialog::cbxResetGroupExit);
  cbxResetGroup->OnKeyPress = TKeyPressEvent(this, &TppDBCalcDialog::cbxResetGroupKeyPress);
  btnOK = ppPlaceControl<TButton>(this, this, 76, 112, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppDBCalcDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 157, 112, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // The right button ends at 157 + 75 = 232, which leaves the same 12-pixel margin as on the left;
  // below, 112 + 25 + 12 = 149.
  SetClientWidth(244);
  SetClientHeight(149);
  LanguageChanged();
}

void TppDBCalcDialog::LanguageChanged() {
  SetCaption(ppLoadStr(197));
  lblCalcType->SetCaption(ppLoadStr(196));
  lblResetGroup->SetCaption(ppLoadStr(198));
  // Replacing the entries can lose the selection, so the index is kept and set again afterwards.
  const Integer index = cbxCalcType->ItemIndex();
  for (std::size_t i = 0; i < std::size(kCalcTypeCaptions); ++i)
    cbxCalcType->Items()->SetStrings(static_cast<Integer>(i), ppLoadStr(kCalcTypeCaptions[i]));
  cbxCalcType->SetItemIndex(index);
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

TStrings* TppDBCalcDialog::GetGroups() { return cbxResetGroup->Items(); }

// Copies the strings into the combo box; null empties it.
void TppDBCalcDialog::SetGroups(TStrings* aGroups) {
  if (aGroups) cbxResetGroup->Items()->Assign(aGroups);
  else cbxResetGroup->Items()->Clear();
}

void TppDBCalcDialog::Activate() {
  inherited::Activate();
  // With five captions, 0 to 4 select an entry; any other value leaves the box without a
  // selection.
  cbxCalcType->SetItemIndex(CalcType >= 0 && CalcType < cbxCalcType->Items()->Count() ? CalcType : -1);
  // Checked against the groups present now, so they must be filled in before the dialog is
  // activated.
  cbxResetGroup->SetItemIndex(ResetGroupIndex >= 0 && ResetGroupIndex < cbxResetGroup->Items()->Count() ? ResetGroupIndex : -1);
  if (cbxCalcType->CanFocus()) SetActiveControl(cbxCalcType);
}

// An index of -1 is stored when a box has no entry selected.
void TppDBCalcDialog::btnOKClick(TObject*) {
  CalcType = cbxCalcType->ItemIndex();
  ResetGroupIndex = cbxResetGroup->ItemIndex();
}

void TppDBCalcDialog::cbxResetGroupExit(TObject*) { ppCheckResetGroupCombo(cbxResetGroup); }
void TppDBCalcDialog::cbxResetGroupKeyPress(TObject*, char& Key) {
  // Enter need not move the focus out of the box, so the exit check alone would not cover it.
  if (Key == '\r') ppCheckResetGroupCombo(cbxResetGroup);
}

void RegisterDBCalcDialogClasses() {
  RegisterReplaceableForm(TppCustomDBCalcDialog::StaticClass(), TppDBCalcDialog::StaticClass());
}

void UnregisterDBCalcDialogClasses() {
  UnregisterReplaceableForm(TppCustomDBCalcDialog::StaticClass());
}
