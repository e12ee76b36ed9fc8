/*
 * Builds two small modal forms in code, one for a search criterion and one for a calculation. Each
 * constructor creates its controls through the shared helpers and then calls FormCreate, which
 * sets captions and so needs the controls in place. OK has no modal result of its own: its click
 * handler checks the choices and closes the form only when they pass.
 */
#include "report/dataaccess/design/QueryWizardDialogs.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Position of Count in the function box, counted from 0. Whoever fills the box must keep Count
// second, because both the enabling of the field box and the OK check compare ItemIndex with this
// value.
constexpr Integer kCountFunction = 1;

TLabel* NewCriteriaLabel(TForm* aForm, Integer aLeft, Integer aTop) {
  auto* label = new TLabel(aForm);
  label->SetParent(aForm);
  label->SetLeft(aLeft);
  label->SetTop(aTop);
  return label;
}

TComboBox* NewDialogBox(TForm* aForm, Integer aLeft, Integer aTop, Integer aWidth, TComboBoxStyle aStyle) {
  auto* box = new TComboBox(aForm);
  box->SetParent(aForm);
  box->SetStyle(aStyle);
  // With this style the row height is taken from ItemHeight rather than worked out from the font.
  if (aStyle == csOwnerDrawFixed) box->SetItemHeight(16);
  box->SetBounds(aLeft, aTop, aWidth, 22);
  return box;
}

// OK (the default, which checks before it closes) and Cancel at the bottom right.
void NewOKCancel(TForm* aForm, Integer aTop, TButton*& aOK, TButton*& aCancel, TNotifyEvent aOKClick) {
  aOK = new TButton(aForm);
  aOK->SetParent(aForm);
  // OK spans 178 to 253 and Cancel 259 to 334, which leaves a gap of 6 between them and a margin
  // of 7 in the client width of 341.
  aOK->SetBounds(178, aTop, 75, 25);
  aOK->SetDefault(true);
  aOK->OnClick = aOKClick;
  aCancel = new TButton(aForm);
  aCancel->SetParent(aForm);
  aCancel->SetBounds(259, aTop, 75, 25);
  aCancel->SetCancel(true);
  // Cancel needs no handler, as the modal result alone closes the form.
  aCancel->SetModalResult(mrCancel);
}

}  // namespace

TdaQueryWizardCriteriaDialog::TdaQueryWizardCriteriaDialog(TComponent* aOwner) : TForm(aOwner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poScreenCenter);
  SetClientWidth(341);
  SetClientHeight(161);
  lblField = NewCriteriaLabel(this, 8, 8);
  cbxAvailableFields = NewDialogBox(this, 8, 24, 325, csDropDownList);
  cbxAvailableFields->OnChange = TNotifyEvent(this, &TdaQueryWizardCriteriaDialog::cbxAvailableFieldsChange);
  lblOperator = NewCriteriaLabel(this, 8, 52);
  cbxOperators = NewDialogBox(this, 8, 68, 160, csOwnerDrawFixed);
  lblValue = NewCriteriaLabel(this, 176, 52);
  edtValue = new TEdit(this);
  edtValue->SetParent(this);
  edtValue->SetBounds(176, 68, 157, 21);
  NewOKCancel(this, 128, btnOK, btnCancel, TNotifyEvent(this, &TdaQueryWizardCriteriaDialog::btnOKClick));
  FormCreate(this);
}

void TdaQueryWizardCriteriaDialog::FormCreate(TObject*) {
  SetCaption(ppLoadStr(819));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  lblField->SetCaption(ppLoadStr(760));
  lblOperator->SetCaption(ppLoadStr(802));
  lblValue->SetCaption(ppLoadStr(837));
}

void TdaQueryWizardCriteriaDialog::btnOKClick(TObject*) {
  // ItemIndex is -1 while nothing is chosen. The value box is not looked at, so a criterion with
  // an empty value passes.
  if (cbxAvailableFields->ItemIndex() < 0 || cbxOperators->ItemIndex() < 0) {
    ppShowMessageDialog(String(), ppLoadStr(806), mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  SetModalResult(mrOk);
}

TdaQueryWizardCalcDialog::TdaQueryWizardCalcDialog(TComponent* aOwner) : TForm(aOwner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetPosition(poScreenCenter);
  SetClientWidth(341);
  SetClientHeight(110);
  lblFunction = NewCriteriaLabel(this, 8, 8);
  cbxFunctions = NewDialogBox(this, 8, 24, 120, csDropDownList);
  cbxFunctions->OnChange = TNotifyEvent(this, &TdaQueryWizardCalcDialog::cbxFunctionsChange);
  lblField = NewCriteriaLabel(this, 136, 8);
  cbxAvailableFields = NewDialogBox(this, 136, 24, 197, csOwnerDrawFixed);
  NewOKCancel(this, 77, btnOK, btnCancel, TNotifyEvent(this, &TdaQueryWizardCalcDialog::btnOKClick));
  // The function box is still empty in the constructor, so the state of the field box is worked
  // out when the form becomes active, after the caller could select a function.
  OnActivate = TNotifyEvent(this, &TdaQueryWizardCalcDialog::FormActivate);
  FormCreate(this);
}

void TdaQueryWizardCalcDialog::FormCreate(TObject*) {
  SetCaption(ppLoadStr(736));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  lblFunction->SetCaption(ppLoadStr(766));
  lblField->SetCaption(ppLoadStr(799));
}

void TdaQueryWizardCalcDialog::FormActivate(TObject*) { UpdateFieldEnabled(); }

void TdaQueryWizardCalcDialog::cbxFunctionsChange(TObject*) { UpdateFieldEnabled(); }

void TdaQueryWizardCalcDialog::UpdateFieldEnabled() {
  const bool count = cbxFunctions->ItemIndex() == kCountFunction;
  cbxAvailableFields->SetEnabled(!count);
  lblField->SetEnabled(!count);
  // The text takes the button face colour while Count is chosen, so a field picked earlier fades.
  // Its ItemIndex is not changed, and the field shows again when another function is selected.
  cbxAvailableFields->Font()->SetColor(count ? clBtnFace : clBtnText);
}

void TdaQueryWizardCalcDialog::btnOKClick(TObject*) {
  const Integer function = cbxFunctions->ItemIndex();
  // Count is let through before the field is checked, since its field box is disabled and may have
  // no selection. With no field chosen, function 1 closes the form, while function 0 or -1 gets
  // the message below.
  if (function == kCountFunction) {
    SetModalResult(mrOk);
    return;
  }
  if (function < 0 || cbxAvailableFields->ItemIndex() < 0) {
    ppShowMessageDialog(String(), "Please select a function and a numeric field.", mtError, TMsgDlgButtons{mbOK});
    return;
  }
  SetModalResult(mrOk);
}
