/*
 * Lets the user pick one field name from a list and hands it back as a string. SetFields copies
 * the names in, and GetSelectedField gives the choice after the form closes with mrOk, which the
 * OK button and a double-click both set.
 */
#include "report/designer/dialogs/MailMergeDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ListBox.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

TppMailMergeDialog::TppMailMergeDialog(TComponent* aOwner) : TppCustomMailMergeDialog(aOwner) {
  SetColor(clBtnFace);
  lbxFields = ppPlaceControl<TListBox>(this, this, 8, 8, 200, 180);
  lbxFields->OnDblClick = TNotifyEvent(this, &TppMailMergeDialog::lbxFieldsDblClick);
  btnOK = ppPlaceControl<TButton>(this, this, 216, 8, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = ppPlaceControl<TButton>(this, this, 216, 40, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // Leaves a margin of 8: the buttons end at 216 + 75 = 291 and the list at 8 + 180 = 188, which
  // gives 299 by 196.
  SetClientWidth(299);
  SetClientHeight(196);
  LanguageChanged();
}

void TppMailMergeDialog::LanguageChanged() {
  SetCaption(ppLoadStr(630));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

String TppMailMergeDialog::GetSelectedField() {
  const Integer index = lbxFields->ItemIndex();
  // With nothing selected the index is below 0 and the result is empty, which looks the same as a
  // field with an empty name.
  if (index < 0 || index >= lbxFields->Items()->Count()) return String();
  return lbxFields->Items()->Strings(index);
}

TStrings* TppMailMergeDialog::GetFields() { return lbxFields->Items(); }

void TppMailMergeDialog::SetFields(TStrings* aFields) {
  if (aFields) lbxFields->Items()->Assign(aFields);
  else lbxFields->Items()->Clear();
}

void TppMailMergeDialog::lbxFieldsDblClick(TObject*) { SetModalResult(mrOk); }

void RegisterMailMergeDialogClasses() {
  RegisterReplaceableForm(TppCustomMailMergeDialog::StaticClass(), TppMailMergeDialog::StaticClass());
}

void UnregisterMailMergeDialogClasses() {
  UnregisterReplaceableForm(TppCustomMailMergeDialog::StaticClass());
}
