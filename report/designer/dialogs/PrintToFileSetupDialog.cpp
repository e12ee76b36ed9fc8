/*
 * Lets the user choose, band by band, which text components of a report are saved to a text file,
 * in what order and with what length, along with the file's name and type. CurrentReportChanged
 * copies each text component's save properties into settings kept per band in bands_, and the two
 * lists show one band's settings at a time. ShowBand writes the lists back through StoreShownBand
 * before it fills them for another band. The components, bands and producer change only in
 * btnOKClick, so Cancel leaves the report as it was.
 */
#include "report/designer/dialogs/PrintToFileSetupDialog.h"

#include <algorithm>
#include <limits>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Text.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Gives null for an index outside the list, such as the -1 of a list with nothing chosen, so
// callers test the result and not the index.
TppSaveSetting* SettingOf(TListBox* aList, Integer aIndex) {
  if (aIndex < 0 || aIndex >= aList->Items()->Count()) return nullptr;
  return dynamic_cast<TppSaveSetting*>(aList->Items()->Objects(aIndex));
}

TSpeedButton* PlaceSpeedButton(TWinControl* aParent, TComponent* aOwner, Integer aLeft, Integer aTop,
                               const char* aCaption, TNotifyEvent aClick) {
  auto* button = ppPlaceControl<TSpeedButton>(aParent, aOwner, aLeft, aTop, 25, 25);
  button->SetCaption(aCaption);
  button->OnClick = aClick;
  return button;
}

}  // namespace

TppPrintToFileSetupDialog::TppPrintToFileSetupDialog(TComponent* aOwner) : TppCustomPrintToFileSetupDialog(aOwner) {
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  SetClientWidth(470);
  SetClientHeight(403);
  // The panel holds everything except OK and Cancel, which lets Rearrange change its height and
  // then place the two buttons below it.
  pnlMain = ppPlaceControl<TPanel>(this, this, 0, 0, 470, 360);
  pnlMain->SetBevelOuter(bvNone);
  lblFileName = ppPlaceControl<TLabel>(pnlMain, this, 8, 8, 60, 13);
  edtFileName = ppPlaceControl<TEdit>(pnlMain, this, 8, 24, 360, 21);
  // The name cannot be typed here; it changes through SetFileName, from the report or from the
  // save dialog.
  edtFileName->SetEnabled(false);
  btnFile = ppPlaceControl<TButton>(pnlMain, this, 384, 22, 75, 25);
  btnFile->OnClick = TNotifyEvent(this, &TppPrintToFileSetupDialog::btnFileClick);
  lblFileType = ppPlaceControl<TLabel>(pnlMain, this, 8, 52, 60, 13);
  cbxTextFileType = ppPlaceControl<TComboBox>(pnlMain, this, 8, 68, 160, 21);
  cbxTextFileType->SetStyle(csDropDownList);
  // Three empty entries hold the places for LanguageChanged, which replaces texts by index 0 to 2
  // and so needs them to exist first.
  for (int i = 0; i < 3; ++i) cbxTextFileType->Items()->Add("");
  cbxTextFileType->SetItemIndex(0);
  cbxTextFileType->OnChange = TNotifyEvent(this, &TppPrintToFileSetupDialog::cbxTextFileTypeChange);
  lblBands = ppPlaceControl<TLabel>(pnlMain, this, 8, 98, 60, 13);
  lbxBands = ppPlaceControl<TListBox>(pnlMain, this, 8, 114, 120, 200);
  lbxBands->OnChange = TNotifyEvent(this, &TppPrintToFileSetupDialog::lbxBandsClick);
  lblAvailable = ppPlaceControl<TLabel>(pnlMain, this, 136, 98, 120, 13);
  lbxItemsAvailable = ppPlaceControl<TListBox>(pnlMain, this, 136, 114, 120, 200);
  // A sorted list decides itself where a new entry goes, so Transfer relies on the index AddObject
  // returns. The selected list stays unsorted because its order is the save order.
  lbxItemsAvailable->SetSorted(true);
  spbSelectItem = PlaceSpeedButton(pnlMain, this, 262, 130, ">",
                                   TNotifyEvent(this, &TppPrintToFileSetupDialog::spbSelectItemClick));
  spbSelectAllItems = PlaceSpeedButton(pnlMain, this, 262, 160, ">>",
                                       TNotifyEvent(this, &TppPrintToFileSetupDialog::spbSelectAllItemsClick));
  spbDeselectItem = PlaceSpeedButton(pnlMain, this, 262, 190, "<",
                                     TNotifyEvent(this, &TppPrintToFileSetupDialog::spbDeselectItemClick));
  spbDeselectAllItems = PlaceSpeedButton(pnlMain, this, 262, 220, "<<",
                                         TNotifyEvent(this, &TppPrintToFileSetupDialog::spbDeselectAllItemsClick));
  lblSelected = ppPlaceControl<TLabel>(pnlMain, this, 294, 98, 120, 13);
  lbxItemsSelected = ppPlaceControl<TListBox>(pnlMain, this, 294, 114, 130, 200);
  lbxItemsSelected->OnChange = TNotifyEvent(this, &TppPrintToFileSetupDialog::lbxItemsSelectedClick);
  lbxItemsSelected->OnMouseDown = TMouseEvent(this, &TppPrintToFileSetupDialog::lbxItemsSelectedMouseDown);
  lbxItemsSelected->OnDragOver = TDragOverEvent(this, &TppPrintToFileSetupDialog::lbxItemsSelectedDragOver);
  lbxItemsSelected->OnEndDrag = TEndDragEvent(this, &TppPrintToFileSetupDialog::lbxItemsSelectedEndDrag);
  lblOrder = ppPlaceControl<TLabel>(pnlMain, this, 432, 130, 34, 13);
  spbDragUp = PlaceSpeedButton(pnlMain, this, 434, 150, "^", TNotifyEvent(this, &TppPrintToFileSetupDialog::spbDragUpClick));
  spbDragDown =
      PlaceSpeedButton(pnlMain, this, 434, 180, "v", TNotifyEvent(this, &TppPrintToFileSetupDialog::spbDragDownClick));
  lblSaveLength = ppPlaceControl<TLabel>(pnlMain, this, 294, 324, 70, 13);
  edtSaveLength = ppPlaceControl<TEdit>(pnlMain, this, 370, 320, 54, 21);
  edtSaveLength->OnChange = TNotifyEvent(this, &TppPrintToFileSetupDialog::edtSaveLengthChange);
  btnOK = ppPlaceControl<TButton>(this, this, 304, 370, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppPrintToFileSetupDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 386, 370, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  dlgSave = new TSaveDialog(this);
  dlgSave->SetDefaultExt("txt");
  dlgSave->SetFilter("Text files|*.TXT|All files|*.*");
  dlgSave->SetOptions(TOpenOptions{ofOverwritePrompt, ofPathMustExist, ofShareAware});
  OnClose = TCloseEvent(this, &TppPrintToFileSetupDialog::FormClose);
  // Comes after the controls are made, since both calls reach through their pointers.
  LanguageChanged();
  UpdateButtons();
}

void TppPrintToFileSetupDialog::LanguageChanged() {
  SetCaption(ppLoadStr(256));
  lblAvailable->SetCaption(ppLoadStr(249));
  lblBands->SetCaption(ppLoadStr(250));
  lblFileName->SetCaption(ppLoadStr(252));
  btnFile->SetCaption(ppLoadStr(131));
  lblFileType->SetCaption(ppLoadStr(253));
  lblOrder->SetCaption(ppLoadStr(255));
  lblSaveLength->SetCaption(ppLoadStr(257));
  lblSelected->SetCaption(ppLoadStr(258));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  // The choice is read before the texts are replaced and set again afterwards, so a change of
  // language does not lose it.
  const Integer index = cbxTextFileType->ItemIndex();
  cbxTextFileType->Items()->SetStrings(0, ppLoadStr(251));
  cbxTextFileType->Items()->SetStrings(1, ppLoadStr(259));
  cbxTextFileType->Items()->SetStrings(2, ppLoadStr(254));
  cbxTextFileType->SetItemIndex(index);
}

// A report that is not a producer has no text file name or type to offer here, and the dialog then
// keeps what it has.
void TppPrintToFileSetupDialog::ReportAssigned() {
  auto* producer = dynamic_cast<TppProducer*>(Report());
  if (!producer) return;
  SetFileName(producer->TextFileName());
  SetFileType(producer->TextFileType());
}

void TppPrintToFileSetupDialog::CurrentReportChanged() {
  auto* report = dynamic_cast<TppCustomReport*>(CurrentReport());
  if (!report) return;
  for (int b = 0; b < report->GetBandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    lbxBands->Items()->AddObject(band->GetDescription(), band);
    // A band without text components gets an entry too: an index in lbxBands is used directly as
    // an index in bands_, so the two must stay in step.
    TBandSettings entry{band, {}};
    for (int i = 0; i < band->GetObjectCount(); ++i) {
      auto* text = dynamic_cast<TppCustomText*>(band->GetObject(i));
      if (!text) continue;
      // The setting is a working copy; edits go to it, and the component sees them on OK.
      auto* setting = new TppSaveSetting(this);
      setting->Band = band;
      setting->Component = text;
      setting->UserName = text->UserName();
      setting->Save = text->Save();
      setting->SaveOrder = text->GetSaveOrder();
      setting->SaveLength = text->SaveLength();
      entry.Settings.push_back(setting);
    }
    SortSettings(entry.Settings);
    bands_.push_back(std::move(entry));
  }
  if (bands_.empty()) return;
  lbxBands->SetItemIndex(0);
  ShowBand(0);
}

// Saved components first, in save order; the others after them in band order. The order key
// is the save order for a saved component and the largest number for the rest.
void TppPrintToFileSetupDialog::SortSettings(std::vector<TppSaveSetting*>& aSettings) {
  // A component marked as saved but with a negative order also gets the largest number and sorts
  // with the rest. Orders 2, unsaved and 0 come out as 0, 2, unsaved.
  const auto key = [](const TppSaveSetting* s) { return s->Save && s->SaveOrder >= 0 ? s->SaveOrder : std::numeric_limits<Integer>::max(); };
  // The sort has to be stable, as the unsaved components share one key and would otherwise lose
  // their order among themselves.
  std::stable_sort(aSettings.begin(), aSettings.end(),
                   [&](const TppSaveSetting* a, const TppSaveSetting* b) { return key(a) < key(b); });
}

void TppPrintToFileSetupDialog::ShowBand(Integer aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<Integer>(bands_.size())) return;
  // Must run before the lists are cleared, because the choices and order of the band being left
  // exist only there.
  if (currentBand_ >= 0) StoreShownBand();
  currentBand_ = aIndex;
  lbxItemsAvailable->Items()->Clear();
  lbxItemsSelected->Items()->Clear();
  // The settings are already sorted, so adding them in turn puts the saved ones in the selected
  // list at their save order.
  for (TppSaveSetting* setting : bands_[static_cast<std::size_t>(aIndex)].Settings)
    (setting->Save ? lbxItemsSelected : lbxItemsAvailable)->Items()->AddObject(setting->UserName, setting);
  lbxItemsAvailable->SetItemIndex(lbxItemsAvailable->Items()->Count() > 0 ? 0 : -1);
  lbxItemsSelected->SetItemIndex(lbxItemsSelected->Items()->Count() > 0 ? 0 : -1);
  if (fileType_ == ftFixedLength && lbxItemsSelected->Items()->Count() > 0) ShowSaveLength();
  UpdateButtons();
}

// The shown band's settings take what the two lists say: saved as listed in the selected list.
void TppPrintToFileSetupDialog::StoreShownBand() {
  if (currentBand_ < 0 || currentBand_ >= static_cast<Integer>(bands_.size())) return;
  std::vector<TppSaveSetting*>& settings = bands_[static_cast<std::size_t>(currentBand_)].Settings;
  for (TppSaveSetting* setting : settings) {
    // The place in the selected list becomes the order, counted from 0 within the band. With A and
    // C selected and B available, A gets 0, C gets 1, and B gets -1 and is not saved.
    const Integer d = lbxItemsSelected->Items()->IndexOfObject(setting);
    setting->Save = d >= 0;
    setting->SaveOrder = d;
  }
  // Sorted again so that the next ShowBand of this band fills the selected list in the order just
  // stored.
  SortSettings(settings);
}

// The move buttons follow whether a list has entries, not whether one is chosen; a click with none
// chosen passes -1, which Transfer refuses.
void TppPrintToFileSetupDialog::UpdateButtons() {
  const bool available = lbxItemsAvailable->Items()->Count() > 0, selected = lbxItemsSelected->Items()->Count() > 0;
  spbSelectItem->SetEnabled(available);
  spbSelectAllItems->SetEnabled(available);
  spbDeselectItem->SetEnabled(selected);
  spbDeselectAllItems->SetEnabled(selected);
  // A length belongs to one entry of the selected list; with none chosen there is nothing to edit.
  edtSaveLength->SetEnabled(lbxItemsSelected->ItemIndex() >= 0);
}

// Moves the entries aFirst to aLast, both included, with their objects. An empty source gives the
// move-all buttons a last index of -1, which is below the first and ends the call here.
void TppPrintToFileSetupDialog::Transfer(TListBox* aSource, Integer aFirst, TListBox* aTarget, Integer aLast) {
  TStrings* source = aSource->Items();
  if (aFirst < 0 || aLast < aFirst || aLast >= source->Count()) return;
  const Integer selected = aSource->ItemIndex();
  const bool wasLast = selected == source->Count() - 1;
  Integer added = -1;
  for (Integer i = aFirst; i <= aLast; ++i) {
    // Reads at aFirst and not at i, since each deletion moves the next entry up into that place;
    // for the range 0 to 2, index 0 is read three times.
    TObject* object = source->Objects(aFirst);
    const String text = source->Strings(aFirst);
    source->Delete(aFirst);
    added = aTarget->Items()->AddObject(text, object);
  }
  aTarget->SetItemIndex(added);
  const Integer count = source->Count();
  // The selection stays at the same index, which now holds the following entry, or goes to the new
  // last entry if the last was chosen. Of five entries, moving index 2 leaves 2 selected, and
  // moving index 4 leaves 3.
  aSource->SetItemIndex(count == 0 ? -1 : wasLast ? count - 1 : std::min(selected, count - 1));
  // Follows the new selections, because the length edit is enabled by the selected list's index.
  UpdateButtons();
  if (aSource->CanFocus()) aSource->SetFocus();
  if (aTarget == lbxItemsSelected && fileType_ == ftFixedLength) ShowSaveLength();
}

void TppPrintToFileSetupDialog::spbSelectItemClick(TObject*) {
  const Integer index = lbxItemsAvailable->ItemIndex();
  Transfer(lbxItemsAvailable, index, lbxItemsSelected, index);
}

void TppPrintToFileSetupDialog::spbSelectAllItemsClick(TObject*) {
  Transfer(lbxItemsAvailable, 0, lbxItemsSelected, lbxItemsAvailable->Items()->Count() - 1);
}

void TppPrintToFileSetupDialog::spbDeselectItemClick(TObject*) {
  const Integer index = lbxItemsSelected->ItemIndex();
  Transfer(lbxItemsSelected, index, lbxItemsAvailable, index);
}

void TppPrintToFileSetupDialog::spbDeselectAllItemsClick(TObject*) {
  Transfer(lbxItemsSelected, 0, lbxItemsAvailable, lbxItemsSelected->Items()->Count() - 1);
}

void TppPrintToFileSetupDialog::MoveSelectedTo(Integer aIndex) {
  const Integer from = lbxItemsSelected->ItemIndex();
  TStrings* items = lbxItemsSelected->Items();
  // These bounds make Up on the first entry and Down on the last do nothing, as their targets are
  // -1 and the entry count.
  if (from < 0 || aIndex < 0 || aIndex >= items->Count() || from == aIndex) return;
  items->Move(from, aIndex);
  // The selection goes along with the entry, so repeated clicks keep moving the same one. The new
  // order reaches the settings in StoreShownBand.
  lbxItemsSelected->SetItemIndex(aIndex);
}

void TppPrintToFileSetupDialog::spbDragUpClick(TObject*) { MoveSelectedTo(lbxItemsSelected->ItemIndex() - 1); }

// With nothing chosen the target works out as 0, but MoveSelectedTo still refuses because there is
// no entry to move.
void TppPrintToFileSetupDialog::spbDragDownClick(TObject*) { MoveSelectedTo(lbxItemsSelected->ItemIndex() + 1); }

void TppPrintToFileSetupDialog::lbxItemsSelectedMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  // Passing false delays the drag until the mouse has moved a little, so a plain click still just
  // selects.
  if (Button == mbLeft && lbxItemsSelected->ItemIndex() >= 0) lbxItemsSelected->BeginDrag(false);
}

void TppPrintToFileSetupDialog::lbxItemsSelectedDragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState,
                                                         bool& Accept) {
  // Gives -1 below the last entry, so a drop is accepted only over an existing entry other than
  // the one being dragged.
  const Integer at = lbxItemsSelected->ItemAtPos(TPoint{X, Y}, true);
  Accept = Source == lbxItemsSelected && at >= 0 && at != lbxItemsSelected->ItemIndex();
}

void TppPrintToFileSetupDialog::lbxItemsSelectedEndDrag(TObject*, TObject* Target, Integer X, Integer Y) {
  if (Target != lbxItemsSelected) return;
  // A drop on the empty part of the list gives -1, which MoveSelectedTo ignores.
  MoveSelectedTo(lbxItemsSelected->ItemAtPos(TPoint{X, Y}, true));
}

// The selection must already be on the wanted entry: the edit's change handler writes to whichever
// entry is selected.
void TppPrintToFileSetupDialog::ShowSaveLength() {
  TppSaveSetting* setting = SettingOf(lbxItemsSelected, lbxItemsSelected->ItemIndex());
  if (!setting) return;
  edtSaveLength->SetText(IntToStr(setting->SaveLength));
}

void TppPrintToFileSetupDialog::lbxItemsSelectedClick(TObject*) {
  // Comes first because it enables the length edit, and a disabled edit cannot take the focus
  // below.
  UpdateButtons();
  ShowSaveLength();
  if (Visible() && edtSaveLength->Visible() && edtSaveLength->CanFocus()) edtSaveLength->SetFocus();
}

// The length belongs to the selected entry; with none selected the text is kept for nothing.
void TppPrintToFileSetupDialog::edtSaveLengthChange(TObject*) {
  TppSaveSetting* setting = SettingOf(lbxItemsSelected, lbxItemsSelected->ItemIndex());
  // Stored as the text changes, so StoreShownBand has no length to collect. An empty text or one
  // that is no number counts as 0.
  if (setting) setting->SaveLength = StrToIntDef(edtSaveLength->Text(), 0);
}

void TppPrintToFileSetupDialog::lbxBandsClick(TObject*) { ShowBand(lbxBands->ItemIndex()); }

// Completes a name without an extension: "out" and "out." both become "out.txt", while "out.csv"
// and an empty name stay as they are.
void TppPrintToFileSetupDialog::SetFileName(const String& aFileName) {
  String name = aFileName;
  const std::size_t dot = name.find('.');
  if (!name.empty() && dot == String::npos) name += ".txt";
  else if (dot != String::npos && dot + 1 == name.size()) name += "txt";
  fileName_ = name;
  edtFileName->SetText(name);
  // An empty name clears the edit but leaves the save dialog's last name and folder.
  if (name.empty()) return;
  dlgSave->SetFileName(name);
  dlgSave->SetInitialDir(ppExtractPath(name));
}

void TppPrintToFileSetupDialog::SetFileType(TppFileType aFileType) {
  fileType_ = aFileType;
  // The box's index is the number of the file type, so the texts set in LanguageChanged must keep
  // the order of the type's values.
  if (aFileType <= ftFixedLength) cbxTextFileType->SetItemIndex(static_cast<Integer>(aFileType));
  Rearrange();
}

void TppPrintToFileSetupDialog::cbxTextFileTypeChange(TObject*) {
  const Integer index = cbxTextFileType->ItemIndex();
  if (index < 0) return;
  SetFileType(static_cast<TppFileType>(index));
  if (fileType_ == ftFixedLength) ShowSaveLength();
}

void TppPrintToFileSetupDialog::btnFileClick(TObject*) {
  if (dlgSave->Execute()) SetFileName(dlgSave->FileName());
}

// The save-length row shows for fixed-length files only; the buttons and the dialog's height
// follow the panel.
void TppPrintToFileSetupDialog::Rearrange() {
  // Until the first activation the type is only remembered; Activate then calls this again to lay
  // the dialog out.
  if (firstActivation_) return;
  // A gap of 0.08 inch, which is 8 pixels at 96 per inch.
  const Integer space = static_cast<Integer>(Round(Screen->PixelsPerInch() * 0.08));
  const bool fixed = fileType_ == ftFixedLength;
  edtSaveLength->SetVisible(fixed);
  lblSaveLength->SetVisible(fixed);
  // Without the row, the panel ends where the length edit would begin. With the constructor's
  // places at 96 pixels per inch it is 349 high for fixed length and 320 otherwise, which puts OK
  // at 357 or 328.
  pnlMain->SetHeight(fixed ? edtSaveLength->Top() + edtSaveLength->Height() + space : edtSaveLength->Top());
  btnOK->SetTop(pnlMain->Top() + pnlMain->Height() + space);
  btnCancel->SetTop(btnOK->Top());
  SetClientHeight(btnOK->Top() + btnOK->Height() + static_cast<Integer>(Round(Screen->PixelsPerInch() * 0.45)));
}

void TppPrintToFileSetupDialog::Activate() {
  inherited::Activate();
  if (!firstActivation_) return;
  // Cleared before the call, since Rearrange returns at once while it is set.
  firstActivation_ = false;
  Rearrange();
}

void TppPrintToFileSetupDialog::btnOKClick(TObject*) {
  // The shown band's last choices are still only in the lists; the other bands were stored when
  // they were left.
  StoreShownBand();
  savedCount_ = 0;
  for (TBandSettings& band : bands_) {
    Integer bandSaved = 0;
    for (TppSaveSetting* setting : band.Settings) {
      if (!setting->Component) continue;
      if (!setting->Save) {
        // Only the save flag is taken away; the component keeps its earlier order and length.
        setting->Component->SetSave(false);
        continue;
      }
      setting->Component->SetSave(true);
      setting->Component->SetSaveOrder(setting->SaveOrder);
      setting->Component->SetSaveLength(setting->SaveLength);
      ++bandSaved;
      ++savedCount_;
    }
    // A band is saved when at least one of its components is. A band with no text components keeps
    // its own flag, as the dialog offered no choice for it.
    if (!band.Settings.empty()) band.Band->SetSave(bandSaved > 0);
  }
  auto* producer = dynamic_cast<TppProducer*>(Report());
  if (!producer) return;
  // Choosing something to save also turns on printing to file; choosing nothing does not turn it
  // off.
  if (!producer->AllowPrintToFile() && savedCount_ > 0) producer->SetAllowPrintToFile(true);
  producer->SetTextFileName(fileName_);
  if (cbxTextFileType->ItemIndex() >= 0) producer->SetTextFileType(static_cast<TppFileType>(cbxTextFileType->ItemIndex()));
}

// The form is freed once closed, so its pointer must not be kept for another showing.
void TppPrintToFileSetupDialog::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// Makes this form the one used for the abstract dialog class. The registration is undone by that
// abstract class alone, so both calls must name the same one.
void RegisterPrintToFileSetupDialogClasses() {
  RegisterReplaceableForm(TppCustomPrintToFileSetupDialog::StaticClass(), TppPrintToFileSetupDialog::StaticClass());
}

void UnregisterPrintToFileSetupDialogClasses() {
  UnregisterReplaceableForm(TppCustomPrintToFileSetupDialog::StaticClass());
}
