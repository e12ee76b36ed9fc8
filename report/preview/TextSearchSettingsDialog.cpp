/*
 * Lets the user edit a report's text search options and remembers the window's place and size. The
 * constructor builds the controls, ReportAssigned then picks up the producer's settings and fills
 * the controls, and closing the form writes them back if OK was pressed. Nothing reaches the
 * settings before that, so Cancel needs no undo. A report that is not a TppProducer leaves
 * settings_ null; the dialog still opens, but neither loads nor stores options.
 */
#include "report/preview/TextSearchSettingsDialog.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/TextSearchSettings.h"

namespace {

// Sizes in design units; they go through ScaleToScreen before being compared with or applied to
// real bounds.
constexpr Integer kDesignWidth = 265, kDesignHeight = 327, kMinWidth = 235, kMaxWidth = 436;

TCheckBox* PlaceCheckBox(TppTextSearchSettingsDialog* aForm, TWinControl* aParent, Integer aLeft, Integer aTop,
                         Integer aWidth) {
  return ppPlaceControl<TCheckBox>(aParent, aForm, aLeft, aTop, aWidth, 17);
}

}  // namespace

TppTextSearchSettingsDialog::TppTextSearchSettingsDialog(TComponent* aOwner)
    : TppCustomTextSearchSettingsDialog(aOwner) {
  SetBorderStyle(bsSizeable);
  SetColor(clBtnFace);
  SetClientWidth(kDesignWidth);
  SetClientHeight(kDesignHeight);
  cbxEnabled = PlaceCheckBox(this, this, 8, 10, 65);
  cbxEnabled->SetChecked(true);
  // Attached after the box is checked, so setting the initial state cannot call the handler while
  // the option controls it enables do not exist yet.
  cbxEnabled->OnClick = TNotifyEvent(this, &TppTextSearchSettingsDialog::cbxEnabledClick);
  Bevel1 = ppPlaceControl<TBevel>(this, this, 0, 18, 257, 232);
  Bevel1->SetAnchors({akLeft, akTop, akRight});
  cbxShowAll = PlaceCheckBox(this, this, 24, 38, 201);
  cbxCaseSensitive = PlaceCheckBox(this, this, 24, 56, 201);
  cbxWholeWord = PlaceCheckBox(this, this, 24, 75, 201);
  rdgStartingPage = ppPlaceControl<TRadioGroup>(this, this, 22, 98, 211, 65);
  // Two blank items reserve the places that LanguageChanged fills by index; without them there
  // would be nothing to replace.
  rdgStartingPage->Items()->Add("");
  rdgStartingPage->Items()->Add("");
  rdgStartingPage->SetItemIndex(0);
  cbxShowSearchToolbar = PlaceCheckBox(this, this, 24, 175, 209);
  lblSearchString = ppPlaceControl<TLabel>(this, this, 24, 207, 150, 13);
  edtSearchString = ppPlaceControl<TEdit>(this, this, 24, 223, 224, 21);
  btnOK = ppPlaceControl<TButton>(this, this, 96, 270, 75, 25);
  btnOK->SetAnchors({akRight, akBottom});
  btnOK->SetDefault(true);
  btnOK->OnClick = TNotifyEvent(this, &TppTextSearchSettingsDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 174, 270, 75, 25);
  btnCancel->SetAnchors({akRight, akBottom});
  btnCancel->SetCancel(true);
  btnCancel->OnClick = TNotifyEvent(this, &TppTextSearchSettingsDialog::btnCancelClick);
  OnClose = TCloseEvent(this, &TppTextSearchSettingsDialog::FormClose);
  // Comes last because it sets texts on the controls created above.
  LanguageChanged();
}

void TppTextSearchSettingsDialog::LanguageChanged() {
  SetCaption(ppLoadStr(1150));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  cbxShowSearchToolbar->SetCaption(ppLoadStr(1067));
  rdgStartingPage->SetCaption(ppLoadStr(1065));
  lblSearchString->SetCaption(ppLoadStr(1068));
  cbxCaseSensitive->SetCaption(ppLoadStr(1063));
  cbxShowAll->SetCaption(ppLoadStr(1062));
  cbxEnabled->SetCaption(ppLoadStr(1066));
  cbxWholeWord->SetCaption(ppLoadStr(1064));
  // The order carries meaning: item 1 stands for searching from the current page, both in
  // ShowSettings and in FormClose.
  rdgStartingPage->Items()->SetStrings(0, ppLoadStr(1057));
  rdgStartingPage->Items()->SetStrings(1, ppLoadStr(1056));
  edtSearchString->SetText(ppLoadStr(1069));
}

void TppTextSearchSettingsDialog::ReportAssigned() {
  auto* producer = dynamic_cast<TppProducer*>(Report());
  settings_ = producer ? producer->TextSearchSettings() : nullptr;
  // Cleared for each report, so closing the window without a button counts as a cancel.
  okPressed_ = false;
  enabled_ = settings_ ? settings_->Enabled() : true;
  cbxEnabled->SetChecked(enabled_);
  // Called directly so that the controls match enabled_ even if setting the check box raised no
  // click.
  EnableOptions();
  LoadPosition();
  ShowSettings();
}

// cbxEnabled is left out on purpose: were it disabled along with the rest, the user could not turn
// the search on again.
void TppTextSearchSettingsDialog::EnableOptions() {
  for (TControl* control : std::initializer_list<TControl*>{edtSearchString, lblSearchString, cbxShowAll, cbxCaseSensitive,
                                                            cbxWholeWord, cbxShowSearchToolbar, rdgStartingPage})
    control->SetEnabled(enabled_);
}

// The stored place and size, else the design size centred on the screen; the height stays the
// design height and the width within its bounds.
void TppTextSearchSettingsDialog::LoadPosition() {
  Integer left = 0, top = 0;
  GetCenteredPosition(left, top);
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  Integer width = ScaleToScreen(kDesignWidth), height = ScaleToScreen(kDesignHeight);
  if (storage) {
    left = storage->ReadInteger(kSection, "FormLeft", left);
    top = storage->ReadInteger(kSection, "FormTop", top);
    // Width and height are stored in design units and scaled here, so a size saved at one screen
    // scaling fits another. Left and top are stored and read unscaled.
    width = ScaleToScreen(storage->ReadInteger(kSection, "FormWidth", kDesignWidth));
    height = ScaleToScreen(storage->ReadInteger(kSection, "FormHeight", kDesignHeight));
  }
  // In design units, a stored 500 becomes 436 and a stored 200 becomes 235.
  width = std::clamp(width, ScaleToScreen(kMinWidth), ScaleToScreen(kMaxWidth));
  // Replaces the height read above, so a stored height has no effect.
  height = ScaleToScreen(kDesignHeight);
  SetPosition(poDesigned);  // placed here, not centred again when shown
  SetBounds(left, top, width, height);
}

void TppTextSearchSettingsDialog::ShowSettings() {
  if (!settings_) return;
  edtSearchString->SetText(settings_->DefaultString());
  cbxCaseSensitive->SetChecked(settings_->CaseSensitive());
  cbxShowAll->SetChecked(settings_->ShowAll());
  cbxWholeWord->SetChecked(settings_->WholeWord());
  cbxShowSearchToolbar->SetChecked(settings_->Visible());
  rdgStartingPage->SetItemIndex(settings_->SearchFromCurrentPage() ? 1 : 0);
}

// Place and size are saved however the window is closed; the options only after OK and only if
// there are settings to write to.
void TppTextSearchSettingsDialog::FormClose(TObject*, TCloseAction&) {
  if (std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance()) {
    storage->WriteInteger(kSection, "FormTop", Top());
    storage->WriteInteger(kSection, "FormLeft", Left());
    storage->WriteInteger(kSection, "FormWidth", ScaleToForm(Width()));
    storage->WriteInteger(kSection, "FormHeight", ScaleToForm(Height()));
  }
  if (!okPressed_ || !settings_) return;
  settings_->SetDefaultString(edtSearchString->Text());
  settings_->SetCaseSensitive(cbxCaseSensitive->Checked());
  settings_->SetShowAll(cbxShowAll->Checked());
  settings_->SetWholeWord(cbxWholeWord->Checked());
  settings_->SetEnabled(enabled_);
  // The dialog has no control for this option, so pressing OK turns it off whatever it was before.
  settings_->SetSearchOnPreview(false);
  settings_->SetVisible(cbxShowSearchToolbar->Checked());
  settings_->SetSearchFromCurrentPage(rdgStartingPage->ItemIndex() == 1);
}

void TppTextSearchSettingsDialog::btnOKClick(TObject*) {
  // FormClose reads this flag to decide whether to store the options, so it must be set before the
  // form closes.
  okPressed_ = true;
  SetModalResult(mrOk);
}

void TppTextSearchSettingsDialog::btnCancelClick(TObject*) {
  okPressed_ = false;
  SetModalResult(mrCancel);
}

void TppTextSearchSettingsDialog::cbxEnabledClick(TObject*) {
  // enabled_ is the value FormClose stores; the settings themselves stay untouched until then.
  enabled_ = cbxEnabled->Checked();
  EnableOptions();
}
