/*
 * Edits a barcode's settings through combo boxes, number rows and check boxes whose handlers write
 * into the dialog's fields, which OK and Apply hand over with DoApply. Activate fills the controls
 * from those fields with loading_ set, so that change events raised meanwhile do not write back,
 * and then runs ApplyTypeRules to enable what the symbology allows. Choosing another type runs the
 * same rules and adds its defaults. The combo boxes work by index, so their items must stay in the
 * order of the enums.
 */
#include "report/designer/dialogs/BarCodeDialog.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/runtime/FloatFormat.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

// Per symbology, in TppBarCodeType order: its name in the list and its default narrow bar.
struct BarCodeTraits {
  // The row's index, the item's index in the combo box and the enum value are one number, so a new
  // symbology needs its row at the matching position.
  const char* Name;
  Single DefaultWidthInches;
};
constexpr BarCodeTraits kTypes[] = {
    {"UPC-A", 0.013f}, {"UPC-E", 0.013f}, {"EAN-13", 0.013f}, {"EAN-8", 0.013f}, {"Interleaved 2 of 5", 0.015f},
    {"Code 128", 0.01f}, {"Code 39", 0.01f}, {"PostNet", 0.02f}, {"FIM", 0.031f}, {"Codabar", 0.01f}, {"MSI", 0.01f},
};
constexpr int kOrientationCaptions[] = {115, 116, 312, 375};

// Rests on the enum order: UPC-A, UPC-E, EAN-13 and EAN-8 come first, and a type inserted among
// them would count as one of them.
bool IsUpcOrEan(TppBarCodeType aType) { return aType <= bcEAN_8; }

}  // namespace

// The type is used as an index into kTypes, so it must be one of the 11 listed there.
Single TppBarCodeDialog::DefaultBarWidthInches(TppBarCodeType aType) {
  return kTypes[static_cast<int>(aType)].DefaultWidthInches;
}

TppBarCodeDialog::TppBarCodeDialog(TComponent* aOwner) : TppCustomBarCodeDialog(aOwner) {
  SetColor(clBtnFace);
  lblType = ppPlaceControl<TLabel>(this, this, 12, 16, 72, 13);
  cbxBarCodeType = ppPlaceControl<TComboBox>(this, this, 90, 12, 150, 21);
  cbxBarCodeType->SetStyle(csDropDownList);
  cbxBarCodeType->SetDropDownCount(9);
  for (const BarCodeTraits& type : kTypes) cbxBarCodeType->Items()->Add(type.Name);
  cbxBarCodeType->OnChange = TNotifyEvent(this, &TppBarCodeDialog::cbxBarCodeTypeChange);
  lblOrientation = ppPlaceControl<TLabel>(this, this, 12, 44, 72, 13);
  cbxOrientation = ppPlaceControl<TComboBox>(this, this, 90, 40, 150, 21);
  cbxOrientation->SetStyle(csDropDownList);
  // Empty items hold the four places, because LanguageChanged replaces texts by index and adds
  // none.
  for (int i = 0; i < 4; ++i) cbxOrientation->Items()->Add("");
  cbxOrientation->OnChange = TNotifyEvent(this, &TppBarCodeDialog::cbxOrientationChange);
  BarWidthRow = ppPlaceNumberRow(this, 68, 90);
  BarWidthRow.Edit->OnExit = TNotifyEvent(this, &TppBarCodeDialog::edtBarWidthChange);
  BarWidthRow.Edit->OnKeyPress = TKeyPressEvent(this, &TppBarCodeDialog::edtBarWidthKeyPress);
  BarWidthRow.UpDown->OnClick = TUDClickEvent(this, &TppBarCodeDialog::UpDownClick);
  WideBarRatioRow = ppPlaceNumberRow(this, 96, 90);
  WideBarRatioRow.Edit->OnExit = TNotifyEvent(this, &TppBarCodeDialog::edtWideBarRatioChange);
  WideBarRatioRow.Edit->OnKeyPress = TKeyPressEvent(this, &TppBarCodeDialog::edtWideBarRatioKeyPress);
  WideBarRatioRow.UpDown->OnClick = TUDClickEvent(this, &TppBarCodeDialog::UpDownClick);
  lblAddOnCode = ppPlaceControl<TLabel>(this, this, 12, 128, 72, 13);
  edtAddOnCode = ppPlaceControl<TEdit>(this, this, 90, 124, 90, 21);
  edtAddOnCode->OnExit = TNotifyEvent(this, &TppBarCodeDialog::edtAddOnCodeExit);
  edtAddOnCode->OnKeyPress = TKeyPressEvent(this, &TppBarCodeDialog::edtAddOnCodeKeyPress);
  const auto box = [this](Integer aTop, void (TppBarCodeDialog::*aClick)(TObject*)) {
    auto* check = ppPlaceControl<TCheckBox>(this, this, 12, aTop, 200, 17);
    check->OnClick = TNotifyEvent(this, aClick);
    return check;
  };
  ckbBearerBars = box(154, &TppBarCodeDialog::ckbBearerBarsClick);
  ckbCalcCheckDigit = box(174, &TppBarCodeDialog::ckbCalcCheckDigitClick);
  ckbAutoEncode = box(194, &TppBarCodeDialog::ckbAutoEncodeClick);
  btnOK = ppPlaceControl<TButton>(this, this, 12, 224, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppBarCodeDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 92, 224, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnApply = ppPlaceControl<TButton>(this, this, 172, 224, 75, 25);
  btnApply->OnClick = TNotifyEvent(this, &TppBarCodeDialog::btnApplyClick);
  SetClientWidth(252);
  SetClientHeight(261);
  LanguageChanged();
}

// Captions, then the value labels sized to their texts: the controls right of them move by
// however much the widest is past 72 pixels, and the dialog widens with them.
void TppBarCodeDialog::LanguageChanged() {
  SetCaption(ppLoadStr(444));
  lblType->SetCaption(ppLoadStr(445));
  lblOrientation->SetCaption(ppLoadStr(217));
  BarWidthRow.Label->SetCaption(ppLoadStr(446));
  WideBarRatioRow.Label->SetCaption(ppLoadStr(447));
  lblAddOnCode->SetCaption(ppLoadStr(448));
  ckbBearerBars->SetCaption(ppLoadStr(449));
  ckbCalcCheckDigit->SetCaption(ppLoadStr(450));
  ckbAutoEncode->SetCaption(ppLoadStr(692));
  // Replacing the texts can disturb the selection, so the index is kept and set again afterwards.
  const Integer orientation = cbxOrientation->ItemIndex();
  for (int i = 0; i < 4; ++i) cbxOrientation->Items()->SetStrings(i, ppLoadStr(kOrientationCaptions[i]));
  cbxOrientation->SetItemIndex(orientation);
  btnApply->SetCaption(ppLoadStr(385));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  Integer widest = 0;
  for (TLabel* label : {lblType, lblOrientation, BarWidthRow.Label, WideBarRatioRow.Label, lblAddOnCode}) {
    label->SetWidth(ppTextWidth(label->Font(), label->Caption()));
    widest = std::max(widest, label->Width());
  }
  // The labels were placed with a width of 72. If the widest caption needs 100, d is 28: the combo
  // boxes move from 90 to 118 and the client width grows by 28. The check boxes start at the left
  // margin, below the labels, and stay put.
  const Integer d = widest - 72;
  if (d <= 0) return;
  SetClientWidth(ClientWidth() + d);
  for (TControl* control : std::initializer_list<TControl*>{cbxBarCodeType, cbxOrientation, BarWidthRow.Edit,
                                                            WideBarRatioRow.Edit, edtAddOnCode, btnOK, btnCancel,
                                                            btnApply, BarWidthRow.UpDown, WideBarRatioRow.UpDown})
    control->SetLeft(control->Left() + d);
}

void TppBarCodeDialog::ShowNumbers() {
  BarWidthRow.Edit->SetText(ppPositionText(BarWidth));
  WideBarRatioRow.Edit->SetText(ppPositionText(WideBarRatio));
}

void TppBarCodeDialog::Activate() {
  inherited::Activate();
  step_ = ppPositionStep(Units);
  loading_ = true;
  cbxBarCodeType->SetItemIndex(static_cast<Integer>(BarCodeType));
  cbxOrientation->SetItemIndex(static_cast<Integer>(Orientation));
  ShowNumbers();
  edtAddOnCode->SetText(AddOnCode);
  ckbBearerBars->SetChecked(BearerBars);
  ckbCalcCheckDigit->SetChecked(CalcCheckDigit);
  ckbAutoEncode->SetChecked(AutoEncode);
  loading_ = false;
  // Runs after loading_ is cleared, so that a box changed by the rules gets past the guard in its
  // click handler. Passing false keeps the barcode's own bar width and auto-encode choice.
  ApplyTypeRules(false);
}

// Sets the check boxes rather than BearerBars, CalcCheckDigit and AutoEncode, which the click
// handlers write. AddOnCode is cleared directly, since its edit is read only on exit or on Enter.
void TppBarCodeDialog::ApplyTypeRules(bool aChosen) {
  const TppBarCodeType type = BarCodeType;
  const bool upcOrEan = IsUpcOrEan(type);
  if (type != bcInt2of5) ckbBearerBars->SetChecked(false);
  ckbBearerBars->SetEnabled(type == bcInt2of5);
  // MSI falls in this range too, so its check digit box is cleared here and checked again further
  // down; the two steps must keep this order.
  if (type >= bcCode128) {
    ckbCalcCheckDigit->SetChecked(false);
    edtAddOnCode->SetText("");
    AddOnCode = "";
  }
  edtAddOnCode->SetEnabled(upcOrEan);
  lblAddOnCode->SetEnabled(upcOrEan);
  ckbCalcCheckDigit->SetEnabled(upcOrEan || type == bcInt2of5 || type == bcMSI);
  if (type == bcMSI) ckbCalcCheckDigit->SetChecked(true);
  ckbAutoEncode->SetEnabled(type == bcCode128);
  if (!aChosen) return;
  // The default passes through a whole number of thousandths of a millimetre on its way to the
  // dialog's unit: the 0.013 inches of UPC-A are 0.3302 mm, so about 330.
  const Integer mm = ppToMMThousandths(utInches, 0, ppGetSharedPrinter(), DefaultBarWidthInches(type));
  BarWidth = ppFromMMThousandths(mm, Units, 0, ppGetSharedPrinter());
  BarWidthRow.Edit->SetText(ppPositionText(BarWidth));
  ckbAutoEncode->SetChecked(type == bcCode128);
}

void TppBarCodeDialog::cbxBarCodeTypeChange(TObject*) {
  // An index of -1 means that nothing is selected, and it would become a type outside kTypes.
  if (loading_ || cbxBarCodeType->ItemIndex() < 0) return;
  BarCodeType = static_cast<TppBarCodeType>(cbxBarCodeType->ItemIndex());
  ApplyTypeRules(true);
}

void TppBarCodeDialog::cbxOrientationChange(TObject*) {
  if (!loading_ && cbxOrientation->ItemIndex() >= 0)
    Orientation = static_cast<TppBarCodeOrientation>(cbxOrientation->ItemIndex());
}

void TppBarCodeDialog::TakeBarWidth() {
  // Leaving the edit for Cancel gives its text up, so no warning is due.
  if (ActiveControl() == btnCancel) return;
  Extended value = 0;
  if (TryStrToFloat(BarWidthRow.Edit->Text(), value)) BarWidth = static_cast<Single>(value);
  else ShowWarning(ppLoadStr(377));
  BarWidthRow.Edit->SetText(ppPositionText(BarWidth));
}

// A ratio of 0 or less is dropped without a word; the stored ratio stays.
void TppBarCodeDialog::TakeWideBarRatio() {
  if (ActiveControl() == btnCancel) return;
  Extended value = 0;
  // With 3 stored, typing 0 brings the 3 back silently, abc brings it back after a warning, and
  // 2.5 is stored.
  if (!TryStrToFloat(WideBarRatioRow.Edit->Text(), value)) ShowWarning(ppLoadStr(377));
  else if (value > 0) WideBarRatio = static_cast<Single>(value);
  WideBarRatioRow.Edit->SetText(ppPositionText(WideBarRatio));
}

// An add-on code has 2 or 5 characters, or none.
void TppBarCodeDialog::TakeAddOnCode() {
  if (ActiveControl() == btnCancel) return;
  const String text = edtAddOnCode->Text();
  // Only the length is tested. On a refusal AddOnCode keeps its earlier value and the edit is not
  // rewritten, unlike in the number rows.
  if (text.size() == 0 || text.size() == 2 || text.size() == 5) AddOnCode = text;
  else ShowWarning(ppLoadStr(424));
}

void TppBarCodeDialog::UpDownClick(TObject* Sender, TUDBtnType Button) {
  const bool up = Button == btNext;
  if (Sender == BarWidthRow.UpDown) {
    BarWidth += up ? step_ : -step_;
  } else if (Sender == WideBarRatioRow.UpDown) {
    // Worked out first and stored only if it stays above 0: a step down from 0.1 gives 0 and is
    // dropped. The ratio has no unit, so its step is fixed, while the bar width uses step_.
    const Single ratio = WideBarRatio + (up ? 0.1f : -0.1f);
    if (up || ratio > 0) WideBarRatio = ratio;
  }
  ShowNumbers();
}

void TppBarCodeDialog::btnOKClick(TObject*) {
  // An edit that still has the focus must hand in its text before DoApply passes the fields on;
  // mrNone afterwards means the dialog stays open with nothing applied.
  ExitActiveEdit();
  if (ModalResult() == mrNone) return;
  DoApply();
}

void TppBarCodeDialog::btnApplyClick(TObject*) { DoApply(); }
void TppBarCodeDialog::edtBarWidthChange(TObject*) { TakeBarWidth(); }
void TppBarCodeDialog::edtBarWidthKeyPress(TObject*, char& Key) {
  if (Key == '\r') TakeBarWidth();
}
void TppBarCodeDialog::edtWideBarRatioChange(TObject*) { TakeWideBarRatio(); }
void TppBarCodeDialog::edtWideBarRatioKeyPress(TObject*, char& Key) {
  if (Key == '\r') TakeWideBarRatio();
}
void TppBarCodeDialog::edtAddOnCodeExit(TObject*) { TakeAddOnCode(); }
void TppBarCodeDialog::edtAddOnCodeKeyPress(TObject*, char& Key) {
  if (Key == '\r') TakeAddOnCode();
}
void TppBarCodeDialog::ckbBearerBarsClick(TObject*) {
  // During Activate the fields are the source and the boxes the copy, so a click event raised then
  // must not write to them.
  if (!loading_) BearerBars = ckbBearerBars->Checked();
}
void TppBarCodeDialog::ckbCalcCheckDigitClick(TObject*) {
  if (!loading_) CalcCheckDigit = ckbCalcCheckDigit->Checked();
}
void TppBarCodeDialog::ckbAutoEncodeClick(TObject*) {
  if (!loading_) AutoEncode = ckbAutoEncode->Checked();
}

void RegisterBarCodeDialogClasses() {
  // The base class is the key under which this dialog is registered, and the only thing needed to
  // unregister it.
  RegisterReplaceableForm(TppCustomBarCodeDialog::StaticClass(), TppBarCodeDialog::StaticClass());
}

void UnregisterBarCodeDialogClasses() {
  UnregisterReplaceableForm(TppCustomBarCodeDialog::StaticClass());
}
