/*
 * Builds a small fixed-size form in code and keeps its whole state in the controls. The caller
 * fills it through the setters, shows it modally, and reads the getters before destroying it. The
 * texts are passed through unchecked and the style travels as a list index, so judging the values
 * is left to the caller.
 */
#include "report/engine/CheckBoxDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/PlacedControl.h"

namespace {

// Fits the left column only; the label of the right column is placed directly.
TLabel* PlaceLabel(TfrmChkDlg* aForm, Integer aTop, const String& aCaption) {
  auto* label = ppPlaceControl<TLabel>(aForm, aForm, 8, aTop, 120, 13);
  label->SetCaption(aCaption);
  return label;
}

}  // namespace

TfrmChkDlg::TfrmChkDlg(TComponent* AOwner) : TForm(AOwner) {
  // Sets the form up without a stored form description, so everything after it is made by hand.
  CreateNew();
  SetCaption("Checkbox Settings");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetClientWidth(219);
  SetClientHeight(159);
  lblStyle = PlaceLabel(this, 8, "Style");
  cbxCheckStyle = ppPlaceControl<TComboBox>(this, this, 8, 24, 203, 21);
  // Rules out typed text, so the item index alone tells the style.
  cbxCheckStyle->SetStyle(csDropDownList);
  // The order must follow TmyCheckStyleType, because the index is used as the ordinal: item 2 is
  // csCheckMark.
  for (const char* item : {"Checkmark and Box", "X and Box", "Checkmark only", "X only"})
    cbxCheckStyle->Items()->Add(item);
  lblBooleanTrue = PlaceLabel(this, 52, "Boolean True");
  edtBooleanTrue = ppPlaceControl<TEdit>(this, this, 8, 68, 97, 21);
  // The right column ends at 114 + 97 = 211, level with the list above at 8 + 203.
  lblBooleanFalse = ppPlaceControl<TLabel>(this, this, 114, 52, 97, 13);
  lblBooleanFalse->SetCaption("Boolean False");
  edtBooleanFalse = ppPlaceControl<TEdit>(this, this, 114, 68, 97, 21);
  bvlButtons = ppPlaceControl<TBevel>(this, this, 8, 100, 203, 2);
  btnOK = ppPlaceControl<TButton>(this, this, 56, 118, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetModalResult(mrOk);
  btnOK->SetDefault(true);
  btnCancel = ppPlaceControl<TButton>(this, this, 136, 118, 75, 25);
  btnCancel->SetCaption("Cancel");
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  // FormCreate's defaults.
  cbxCheckStyle->SetItemIndex(0);
  edtBooleanTrue->SetText("True");
  edtBooleanFalse->SetText("False");
}

// Gives -1 when no item is selected.
Integer TfrmChkDlg::CheckStyle() const { return cbxCheckStyle->ItemIndex(); }
// The ordinal arrives as a byte whose top bit may be set; only the low bits name the style.
void TfrmChkDlg::SetCheckStyle(Integer aOrdinal) { cbxCheckStyle->SetItemIndex(aOrdinal & 0x7F); }
String TfrmChkDlg::BooleanTrue() const { return edtBooleanTrue->Text(); }
void TfrmChkDlg::SetBooleanTrue(const String& aText) { edtBooleanTrue->SetText(aText); }
String TfrmChkDlg::BooleanFalse() const { return edtBooleanFalse->Text(); }
void TfrmChkDlg::SetBooleanFalse(const String& aText) { edtBooleanFalse->SetText(aText); }
