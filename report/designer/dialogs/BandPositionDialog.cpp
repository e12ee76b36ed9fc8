/*
 * Edits a band's position values in rows of label, edit and arrows, addressed by index so that one
 * set of methods serves them all. Typed text goes through TakeEdit into Values or BandsPerRecord,
 * arrow clicks change the same fields in UpDownClick, and ShowValue writes the stored value back
 * into the edit. A typed length is checked at once by LengthRefusal, a stepped one not until
 * LengthsHold runs before an apply. Activate takes the step from the unit and fits the rows to the
 * band's properties. OK first takes the edit in use, then does what Apply does.
 */
#include "report/designer/dialogs/BandPositionDialog.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

constexpr Integer kBandPositionDialogRowPitch = 28;
// String ids in TRowId order, since LanguageChanged reads them with the row index: riHeight takes
// 184, riBandsPerRecord 1133.
constexpr int kCaptions[TppBandPositionDialog::riCount] = {184, 398, 397, 267, 1133};
constexpr const char* kBandsPerRecord = "BandsPerRecord";

}  // namespace

TppBandPositionDialog::TppBandPositionDialog(TComponent* aOwner) : TppCustomBandPositionDialog(aOwner) {
  SetColor(clBtnFace);
  using Handler = void (TppBandPositionDialog::*)(TObject*);
  using KeyHandler = void (TppBandPositionDialog::*)(TObject*, char&);
  // Ordered as TRowId, because one index picks both the row and its handlers; a swapped pair would
  // store one row's text as another row's value. The Change handlers are hooked to OnExit, so a
  // number is taken on leaving the edit or on Enter, not at each keystroke.
  const std::pair<Handler, KeyHandler> handlers[riCount] = {
      {&TppBandPositionDialog::edtHeightChange, &TppBandPositionDialog::edtHeightKeyPress},
      {&TppBandPositionDialog::edtPrintPositionChange, &TppBandPositionDialog::edtPrintPositionKeyPress},
      {&TppBandPositionDialog::edtBottomOffsetChange, &TppBandPositionDialog::edtBottomOffsetKeyPress},
      {&TppBandPositionDialog::edtPrintCountChange, &TppBandPositionDialog::edtPrintCountKeyPress},
      {&TppBandPositionDialog::edtBandsPerRecordChange, &TppBandPositionDialog::edtBandsPerRecordKeyPress}};
  for (Integer i = 0; i < riCount; ++i) {
    Rows[i] = ppPlaceNumberRow(this, 12 + i * kBandPositionDialogRowPitch, 120);
    Rows[i].UpDown->OnClick = TUDClickEvent(this, &TppBandPositionDialog::UpDownClick);
    Rows[i].Edit->OnExit = TNotifyEvent(this, handlers[i].first);
    Rows[i].Edit->OnKeyPress = TKeyPressEvent(this, handlers[i].second);
  }
  // The five rows have their tops at 12, 40, 68, 96 and 124, so the buttons go to 12 + 5 * 28 + 8
  // = 160 and the client height is 160 + 25 + 12 = 197.
  const Integer buttons = 12 + riCount * kBandPositionDialogRowPitch + 8;
  btnOK = ppPlaceControl<TButton>(this, this, 12, buttons, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppBandPositionDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 92, buttons, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnApply = ppPlaceControl<TButton>(this, this, 172, buttons, 75, 25);
  btnApply->OnClick = TNotifyEvent(this, &TppBandPositionDialog::btnApplyClick);
  SetClientWidth(259);
  SetClientHeight(buttons + 25 + 12);
  LanguageChanged();
}

void TppBandPositionDialog::LanguageChanged() {
  SetCaption(ppLoadStr(384));
  for (Integer i = 0; i < riCount; ++i) Rows[i].Label->SetCaption(ppLoadStr(kCaptions[i]));
  btnApply->SetCaption(ppLoadStr(385));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

// Writes the stored value, not the typed text, so a call after a refusal puts the old number back.
// The default case stands for riBandsPerRecord.
void TppBandPositionDialog::ShowValue(Integer aRow) {
  String text;
  switch (aRow) {
    case riHeight: text = ppPositionText(Values.Height); break;
    case riPrintPosition: text = ppPositionText(Values.PrintPosition); break;
    case riBottomOffset: text = ppPositionText(Values.BottomOffset); break;
    case riPrintCount: text = IntToStr(Values.PrintCount); break;
    default: text = IntToStr(BandsPerRecord); break;
  }
  Rows[aRow].Edit->SetText(text);
}

void TppBandPositionDialog::Activate() {
  inherited::Activate();
  step_ = ppPositionStep(Units);
  // Without a band every property counts as missing, so the optional rows are disabled or hidden.
  const auto has = [this](const char* aName) { return Band && ppPropertyExists(Band, aName); };
  Rows[riPrintPosition].SetEnabled(has("PrintPosition"));
  Rows[riBottomOffset].SetEnabled(has("BottomOffset"));
  // The layout may change only once: a second pass would shrink the dialog and raise the buttons
  // again. BandsPerRecord is also read just here, so a later activation keeps a number the user
  // has entered but not yet applied.
  if (firstActivation_) {
    Rows[riPrintCount].SetVisible(has("PrintCount"));
    if (has(kBandsPerRecord)) {
      BandsPerRecord = static_cast<Integer>(ppGetOrdProp(Band, kBandsPerRecord));
    } else {
      Rows[riBandsPerRecord].SetVisible(false);
      const Integer shorter = Rows[riBandsPerRecord].Edit->Height();
      SetClientHeight(ClientHeight() - shorter);
      for (TButton* button : {btnOK, btnCancel, btnApply}) button->SetTop(button->Top() - shorter);
    }
    // Hidden rows leave no gap.
    Integer shown = 0;
    for (Integer i = 0; i < riCount; ++i) {
      if (!Rows[i].Edit->Visible()) continue;
      // With riPrintCount hidden and riBandsPerRecord visible, the latter moves from slot 4 to
      // slot 3, to a top of 12 + 3 * 28 = 96 instead of 124.
      const Integer top = 12 + shown++ * kBandPositionDialogRowPitch;
      Rows[i].Label->SetTop(top + 4);
      Rows[i].Edit->SetTop(top);
      Rows[i].UpDown->SetTop(top + 2);
    }
  }
  firstActivation_ = false;
  for (Integer i = 0; i < riCount; ++i) ShowValue(i);
}

// The page's printable height in the dialog's units; 0 when the band has no report to ask.
Extended TppBandPositionDialog::PrintableHeight() const {
  auto* band = dynamic_cast<TppBand*>(Band);
  if (!band || !band->Report()) return 0;
  return ppFromMMThousandths(band->Report()->PageDef()->GetPrintableHeight(), Units, 1, nullptr);
}

// Why a length cannot be the row's value, in the warning's words; empty when it can. A length is
// none below 0 and none the page cannot hold: no band higher than the printable height when its
// height is static (the band would keep its old height), none of 0 holding components, and no
// print position or bottom offset beyond the printable height.
String TppBandPositionDialog::LengthRefusal(Integer aRow, Extended aValue) const {
  const String refusal = ppLengthRefusal(aValue, Units, true);
  if (!refusal.empty()) return refusal;
  auto* band = dynamic_cast<TppBand*>(Band);
  const Extended printable = PrintableHeight();
  const String most = " The page's printable height is " + ppPositionText(printable) + ".";
  if (aRow == riHeight) {
    if (band && band->Report() && aValue <= 0 && band->GetObjectCount() > 0) return ppLoadStr(296);
    // Only a static height is held to the page: with 10 printable, a height of 11 is refused for
    // phStatic and passes otherwise. A printable height of 0 leaves nothing to compare with, so
    // the upper limits here and below are skipped.
    if (band && band->PrintHeight() == phStatic && printable > 0 && aValue > printable) return ppLoadStr(297) + most;
    return String();
  }
  if (printable > 0 && aValue > printable)
    return ppLoadStr(377) + ": the page's printable height is " + ppPositionText(printable) + ".";
  return String();
}

// Lengths take a number the band and page can hold (LengthRefusal), the counts whole numbers
// not below 0; anything else is refused with the reason and the value stays. Fewer than one band
// per record is one.
void TppBandPositionDialog::TakeEdit(Integer aRow) {
  // When the edit is left for Cancel its text is being given up, so it is neither taken nor warned
  // about.
  if (ActiveControl() == btnCancel) return;
  const String text = Rows[aRow].Edit->Text();
  // Text that does not parse keeps this general message; a parsed value replaces it with its own
  // reason, or with an empty string, which means accepted. A print count of -1 is refused, while 0
  // bands per record is stored as 1.
  String refusal = ppLoadStr(377);
  if (aRow == riPrintCount || aRow == riBandsPerRecord) {
    Integer value = 0;
    if (TryStrToInt(text, value)) {
      refusal = value < 0 ? ppLoadStr(377) + ": a count cannot be below 0." : String();
      if (refusal.empty() && aRow == riPrintCount) Values.PrintCount = value;
      if (refusal.empty() && aRow == riBandsPerRecord) BandsPerRecord = std::max<Integer>(value, 1);
    }
  } else {
    Extended value = 0;
    if (TryStrToFloat(text, value)) {
      refusal = LengthRefusal(aRow, value);
      if (refusal.empty()) LengthOf(aRow) = static_cast<Single>(value);
    }
  }
  if (!refusal.empty()) ShowWarning(refusal);
  ShowValue(aRow);
}

// Callers read and assign through the reference. Any row but height and bottom offset ends at
// PrintPosition, so pass only the three length rows.
Single& TppBandPositionDialog::LengthOf(Integer aRow) {
  return aRow == riHeight ? Values.Height : aRow == riBottomOffset ? Values.BottomOffset : Values.PrintPosition;
}

// The arrows may have taken a length the band cannot have: the first such row's reason is
// shown, its edit focused, and nothing is handed over.
bool TppBandPositionDialog::LengthsHold() {
  for (Integer row : {riHeight, riPrintPosition, riBottomOffset}) {
    // A disabled row belongs to a property the band lacks, so its value must not block the apply.
    if (!Rows[row].Edit->Enabled()) continue;
    const String refusal = LengthRefusal(row, LengthOf(row));
    if (refusal.empty()) continue;
    ShowWarning(refusal);
    if (Rows[row].Edit->CanFocus()) Rows[row].Edit->SetFocus();
    return false;
  }
  return true;
}

void TppBandPositionDialog::RowKeyPress(Integer aRow, char& Key) {
  if (Key == '\r') TakeEdit(aRow);
}

// Finds the row by its UpDown control and changes the stored value without asking LengthRefusal. A
// height of 0.05 stepped down by 0.1 becomes -0.05, and LengthsHold stops it later. The counts
// keep the floors TakeEdit gives them, 0 for the print count and 1 for bands per record.
void TppBandPositionDialog::UpDownClick(TObject* Sender, TUDBtnType Button) {
  const bool up = Button == btNext;
  for (Integer i = 0; i < riCount; ++i) {
    if (Rows[i].UpDown != Sender) continue;
    switch (i) {
      case riHeight: Values.Height += up ? step_ : -step_; break;
      case riBottomOffset: Values.BottomOffset += up ? step_ : -step_; break;
      // Down stops once the position is exactly 0; from elsewhere it goes on below.
      case riPrintPosition:
        if (up) Values.PrintPosition += step_;
        else if (Values.PrintPosition != 0) Values.PrintPosition -= step_;
        break;
      case riPrintCount:
        if (up) ++Values.PrintCount;
        else if (Values.PrintCount > 0) --Values.PrintCount;
        break;
      default:
        if (up) ++BandsPerRecord;
        else if (BandsPerRecord > 1) --BandsPerRecord;
        break;
    }
    ShowValue(i);
    return;
  }
}

void TppBandPositionDialog::btnOKClick(TObject*) {
  // OK can be triggered while an edit still has the focus, so its text is taken first. A
  // ModalResult of mrNone after that means the dialog stays open, and nothing is applied.
  ExitActiveEdit();
  if (ModalResult() == mrNone) return;
  btnApplyClick(this);
}

void TppBandPositionDialog::btnApplyClick(TObject*) {
  // Tested before the first write, so that a refused length leaves the band's BandsPerRecord
  // unchanged too.
  if (!LengthsHold()) return;
  if (Band && ppPropertyExists(Band, kBandsPerRecord)) ppSetOrdProp(Band, kBandsPerRecord, BandsPerRecord);
  DoApply();
}

void TppBandPositionDialog::edtHeightChange(TObject*) { TakeEdit(riHeight); }
void TppBandPositionDialog::edtHeightKeyPress(TObject*, char& Key) { RowKeyPress(riHeight, Key); }
void TppBandPositionDialog::edtBottomOffsetChange(TObject*) { TakeEdit(riBottomOffset); }
void TppBandPositionDialog::edtBottomOffsetKeyPress(TObject*, char& Key) { RowKeyPress(riBottomOffset, Key); }
void TppBandPositionDialog::edtPrintPositionChange(TObject*) { TakeEdit(riPrintPosition); }
void TppBandPositionDialog::edtPrintPositionKeyPress(TObject*, char& Key) { RowKeyPress(riPrintPosition, Key); }
void TppBandPositionDialog::edtPrintCountChange(TObject*) { TakeEdit(riPrintCount); }
void TppBandPositionDialog::edtPrintCountKeyPress(TObject*, char& Key) { RowKeyPress(riPrintCount, Key); }
void TppBandPositionDialog::edtBandsPerRecordChange(TObject*) { TakeEdit(riBandsPerRecord); }
void TppBandPositionDialog::edtBandsPerRecordKeyPress(TObject*, char& Key) { RowKeyPress(riBandsPerRecord, Key); }

void RegisterBandPositionDialogClasses() {
  RegisterReplaceableForm(TppCustomBandPositionDialog::StaticClass(), TppBandPositionDialog::StaticClass());
}

void UnregisterBandPositionDialogClasses() {
  UnregisterReplaceableForm(TppCustomBandPositionDialog::StaticClass());
}
