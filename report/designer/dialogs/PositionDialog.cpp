#include "report/designer/dialogs/PositionDialog.h"

#include <cmath>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/runtime/FloatFormat.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

constexpr Integer kPositionDialogRowPitch = 28;

// Caption message and published property of each row; the first four always exist.
struct RowTraits {
  int Caption;
  const char* Property;
  bool NotBelowZero;
};
constexpr RowTraits kRows[TppPositionDialog::riCount] = {
    {181, nullptr, true},           {182, nullptr, true},
    {183, nullptr, true},           {184, nullptr, true},
    {397, "BottomOffset", false},   {419, "OverFlowOffset", false},
    {507, "StopPosition", false},
};

}  // namespace

Single ppPositionStep(TppUnitType aUnits) {
  switch (aUnits) {
    case utScreenPixels: return 1;
    case utInches: return 0.1f;
    case utMillimeters: return 1;
    case utPrinterPixels: return 50;
    case utMMThousandths: return 1000;
  }
  return 1;
}

String ppPositionText(Extended aValue) { return FloatToStrF(aValue, ffGeneral, 7, 0); }

String ppLengthRefusal(Extended aValue, TppUnitType aUnits, bool aNotBelowZero) {
  // 10 m: far beyond any page, and well inside what a stored length (mm thousandths) holds.
  constexpr Integer kLongest = 10'000'000;
  const Extended longest = ppFromMMThousandths(kLongest, aUnits, 0, nullptr);
  if (!std::isfinite(aValue) || aValue > longest || aValue < -longest)
    return ppLoadStr(377) + ": a length is at most " + ppPositionText(longest) + " (10 m).";
  if (aNotBelowZero && aValue < 0) return ppLoadStr(377) + ": this length cannot be below 0.";
  return String();
}

void TppNumberRow::SetEnabled(bool aEnabled) {
  Label->SetEnabled(aEnabled);
  Edit->SetEnabled(aEnabled);
  if (UpDown) UpDown->SetEnabled(aEnabled);
}

void TppNumberRow::SetVisible(bool aVisible) {
  Label->SetVisible(aVisible);
  Edit->SetVisible(aVisible);
  if (UpDown) UpDown->SetVisible(aVisible);
}

TppNumberRow ppPlaceNumberRow(TppForm* aForm, Integer aTop, Integer aEditLeft) {
  TppNumberRow row;
  row.Label = ppPlaceControl<TLabel>(aForm, aForm, 12, aTop + 4, aEditLeft - 16, 13);
  row.Edit = ppPlaceControl<TEdit>(aForm, aForm, aEditLeft, aTop, 90, 21);
  row.UpDown = TppUpDown::CreateForEdit(row.Edit);
  return row;
}

TppPositionDialog::TppPositionDialog(TComponent* aOwner) : TppCustomPositionDialog(aOwner) {
  SetColor(clBtnFace);
  for (Integer i = 0; i < riCount; ++i) {
    Rows[i] = ppPlaceNumberRow(this, 12 + i * kPositionDialogRowPitch, 110);
    Rows[i].UpDown->OnClick = TUDClickEvent(this, &TppPositionDialog::UpDownClick);
  }
  using Handler = void (TppPositionDialog::*)(TObject*);
  using KeyHandler = void (TppPositionDialog::*)(TObject*, char&);
  const std::pair<Handler, KeyHandler> handlers[riCount] = {
      {&TppPositionDialog::edtLeftExit, &TppPositionDialog::edtLeftKeyPress},
      {&TppPositionDialog::edtTopExit, &TppPositionDialog::edtTopKeyPress},
      {&TppPositionDialog::edtWidthExit, &TppPositionDialog::edtWidthKeyPress},
      {&TppPositionDialog::edtHeightExit, &TppPositionDialog::edtHeightKeyPress},
      {&TppPositionDialog::edtBottomOffsetExit, &TppPositionDialog::edtBottomOffsetKeyPress},
      {&TppPositionDialog::edtOverFlowOffsetExit, &TppPositionDialog::edtOverFlowOffsetKeyPress},
      {&TppPositionDialog::edtStopPositionExit, &TppPositionDialog::edtStopPositionKeyPress}};
  for (Integer i = 0; i < riCount; ++i) {
    Rows[i].Edit->OnExit = TNotifyEvent(this, handlers[i].first);
    Rows[i].Edit->OnKeyPress = TKeyPressEvent(this, handlers[i].second);
  }
  const Integer buttons = 12 + riCount * kPositionDialogRowPitch + 8;
  btnOK = ppPlaceControl<TButton>(this, this, 12, buttons, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppPositionDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 92, buttons, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnApply = ppPlaceControl<TButton>(this, this, 172, buttons, 75, 25);
  btnApply->OnClick = TNotifyEvent(this, &TppPositionDialog::btnApplyClick);
  SetClientWidth(259);
  SetClientHeight(buttons + 25 + 12);
  LanguageChanged();
}

void TppPositionDialog::LanguageChanged() {
  SetCaption(ppLoadStr(384));
  for (Integer i = 0; i < riCount; ++i) Rows[i].Label->SetCaption(ppLoadStr(kRows[i].Caption));
  btnApply->SetCaption(ppLoadStr(385));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

Single& TppPositionDialog::ValueOf(Integer aRow) {
  switch (aRow) {
    case riLeft: return Values.Left;
    case riTop: return Values.Top;
    case riWidth: return Values.Width;
    case riHeight: return Values.Height;
    case riBottomOffset: return Values.BottomOffset;
    case riOverFlowOffset: return Values.OverFlowOffset;
    default: return Values.StopPosition;
  }
}

void TppPositionDialog::ShowValues() {
  for (Integer i = 0; i < riCount; ++i) Rows[i].Edit->SetText(ppPositionText(ValueOf(i)));
}

// Every activation, the one after a closed warning box too, shows the stored values again.
void TppPositionDialog::Activate() {
  inherited::Activate();
  step_ = ppPositionStep(Units);
  Rows[riLeft].SetEnabled(!Values.ParentWidth);
  Rows[riWidth].SetEnabled(!Values.ParentWidth);
  Rows[riTop].SetEnabled(!Values.ParentHeight);
  Rows[riHeight].SetEnabled(!Values.ParentHeight);
  // Rows of properties the component does not publish go; the dialog is one edit height
  // shorter for each, and the rows below close up.
  Integer shown = 0;
  for (Integer i = 0; i < riCount; ++i) {
    const bool present = !kRows[i].Property || (Component && ppPropertyExists(Component, kRows[i].Property));
    if (!present && firstActivation_) {
      Rows[i].SetVisible(false);
      const Integer shorter = Rows[i].Edit->Height();
      SetClientHeight(ClientHeight() - shorter);
      for (TButton* button : {btnOK, btnCancel, btnApply}) button->SetTop(button->Top() - shorter);
    }
    if (!Rows[i].Edit->Visible()) continue;
    const Integer top = 12 + shown++ * kPositionDialogRowPitch;
    Rows[i].Label->SetTop(top + 4);
    Rows[i].Edit->SetTop(top);
    Rows[i].UpDown->SetTop(top + 2);
  }
  firstActivation_ = false;
  ShowValues();
}

// Why a length cannot be the row's value; empty when it can. Beyond range and below 0 as for
// every length; a component placed beyond the page's printable width or height would not show
// on the page at all, and one placed beyond its band's right edge or bottom, or reaching below
// the bottom, would vanish from the band or be cut there.
String TppPositionDialog::LengthRefusal(Integer aRow, Extended aValue) const {
  const String refusal = ppLengthRefusal(aValue, Units, kRows[aRow].NotBelowZero);
  if (!refusal.empty() || (aRow != riLeft && aRow != riTop && aRow != riHeight)) return refusal;
  auto* component = dynamic_cast<TppComponent*>(Component);
  TppCustomReport* report = component ? component->GetReport() : nullptr;
  if (!report) return String();
  const bool across = aRow == riLeft;
  if (aRow != riHeight) {
    const TppPageDef* page = report->PageDef();
    const Extended room = ppFromMMThousandths(across ? page->GetPrintableWidth() : page->GetPrintableHeight(), Units,
                                              across ? 0 : 1, nullptr);
    if (room > 0 && aValue >= room)
      return ppLoadStr(377) + (across ? ": the page's printable width is " : ": the page's printable height is ") +
             ppPositionText(room) + "; the component would not show on it.";
  }
  return BandRefusal(aRow, aValue);
}

String TppPositionDialog::BandRefusal(Integer aRow, Extended aValue) const {
  auto* component = dynamic_cast<TppComponent*>(Component);
  TppBand* band = component ? component->Band() : nullptr;
  if (!band) return String();
  // Compared in mm thousandths, the layout's own measure, so a value shown rounded still fits.
  const auto thousandths = [this](Integer aAxis, Extended aLength) {
    return static_cast<long long>(ppToMMThousandths(Units, aAxis, nullptr, static_cast<Single>(aLength)));
  };
  if (aRow == riLeft) {
    const Integer width = band->GetmmWidth();
    if (width <= 0 || thousandths(0, aValue) < width) return String();
    return ppLoadStr(377) + ": the band is " + ppPositionText(ppFromMMThousandths(width, Units, 0, nullptr)) +
           " wide; the component would not show in it.";
  }
  const long long height = band->mmHeight();
  const String bandHeight = ppPositionText(ppFromMMThousandths(band->mmHeight(), Units, 1, nullptr));
  if (aRow == riTop && thousandths(1, aValue) >= height)
    return ppLoadStr(377) + ": the band is " + bandHeight + " high; the component would not show in it.";
  const Extended top = aRow == riTop ? aValue : Values.Top;
  const Extended tall = aRow == riHeight ? aValue : Values.Height;
  if (thousandths(1, top) + thousandths(1, tall) > height)
    return ppLoadStr(377) + ": the band is " + bandHeight + " high; the component would reach below it.";
  return String();
}

// The typed number becomes the value; a text that is none, or a length the layout or the page
// cannot hold, is refused with the reason and the value stays.
// Leaving for Cancel takes nothing.
void TppPositionDialog::TakeEdit(Integer aRow) {
  if (ActiveControl() == btnCancel) return;
  TEdit* edit = Rows[aRow].Edit;
  // Passing through an edit left as shown takes nothing: a value found beyond the band stays.
  if (edit->Text() == ppPositionText(ValueOf(aRow))) return;
  Extended value = 0;
  const bool number = TryStrToFloat(edit->Text(), value);
  const String refusal = number ? LengthRefusal(aRow, value) : ppLoadStr(377);
  if (refusal.empty()) ValueOf(aRow) = static_cast<Single>(value);
  else ShowWarning(refusal);
  edit->SetText(ppPositionText(ValueOf(aRow)));
}

void TppPositionDialog::RowKeyPress(Integer aRow, char& Key) {
  if (Key != '\r') return;
  TakeEdit(aRow);
}

void TppPositionDialog::UpDownClick(TObject* Sender, TUDBtnType Button) {
  for (Integer i = 0; i < riCount; ++i) {
    if (Rows[i].UpDown != Sender) continue;
    Single& value = ValueOf(i);
    value += Button == btNext ? step_ : -step_;
    if (kRows[i].NotBelowZero && value < 0) value = 0;
    Rows[i].Edit->SetText(ppPositionText(value));
    return;
  }
}

// The arrows may have taken a place the page cannot show: its reason is shown, its edit
// focused, and nothing is handed over.
bool TppPositionDialog::LengthsHold() {
  for (Integer row : {riLeft, riTop, riHeight}) {
    // Typed or found: a component found reaching beyond its band (laid out so elsewhere) is
    // refused as a typed one is, so OK never leaves it cut at the band's edge.
    if (!Rows[row].Edit->Enabled()) continue;
    const String refusal = LengthRefusal(row, ValueOf(row));
    if (refusal.empty()) continue;
    ShowWarning(refusal);
    if (Rows[row].Edit->CanFocus()) Rows[row].Edit->SetFocus();
    return false;
  }
  return true;
}

void TppPositionDialog::btnOKClick(TObject*) {
  ExitActiveEdit();
  if (ModalResult() == mrNone || !LengthsHold()) return;
  DoApply();
}

void TppPositionDialog::btnApplyClick(TObject*) {
  if (LengthsHold()) DoApply();
}

void TppPositionDialog::edtLeftExit(TObject*) { TakeEdit(riLeft); }
void TppPositionDialog::edtLeftKeyPress(TObject*, char& Key) { RowKeyPress(riLeft, Key); }
void TppPositionDialog::edtTopExit(TObject*) { TakeEdit(riTop); }
void TppPositionDialog::edtTopKeyPress(TObject*, char& Key) { RowKeyPress(riTop, Key); }
void TppPositionDialog::edtWidthExit(TObject*) { TakeEdit(riWidth); }
void TppPositionDialog::edtWidthKeyPress(TObject*, char& Key) { RowKeyPress(riWidth, Key); }
void TppPositionDialog::edtHeightExit(TObject*) { TakeEdit(riHeight); }
void TppPositionDialog::edtHeightKeyPress(TObject*, char& Key) { RowKeyPress(riHeight, Key); }
void TppPositionDialog::edtBottomOffsetExit(TObject*) { TakeEdit(riBottomOffset); }
void TppPositionDialog::edtBottomOffsetKeyPress(TObject*, char& Key) { RowKeyPress(riBottomOffset, Key); }
void TppPositionDialog::edtOverFlowOffsetExit(TObject*) { TakeEdit(riOverFlowOffset); }
void TppPositionDialog::edtOverFlowOffsetKeyPress(TObject*, char& Key) { RowKeyPress(riOverFlowOffset, Key); }
void TppPositionDialog::edtStopPositionExit(TObject*) { TakeEdit(riStopPosition); }
void TppPositionDialog::edtStopPositionKeyPress(TObject*, char& Key) { RowKeyPress(riStopPosition, Key); }

void RegisterPositionDialogClasses() {
  RegisterReplaceableForm(TppCustomPositionDialog::StaticClass(), TppPositionDialog::StaticClass());
}

void UnregisterPositionDialogClasses() {
  UnregisterReplaceableForm(TppCustomPositionDialog::StaticClass());
}
