// The dialog in which a report's text-search settings are edited: enabled, show all, case,
// whole word, the starting page, the search toolbar and the default search text. OK changes
// the report's settings; Cancel leaves them. Its place and size are kept in the settings
// storage, section "TextSearchSettingsDialog".
#pragma once

#include "report/foundation/Forms.h"

class TBevel;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TRadioGroup;
class TppTextSearchSettings;

class TppTextSearchSettingsDialog : public TppCustomTextSearchSettingsDialog {
  KOVAR_CLASS(TppTextSearchSettingsDialog, TppCustomTextSearchSettingsDialog)
  explicit TppTextSearchSettingsDialog(TComponent* aOwner);

  static constexpr const char* kSection = "TextSearchSettingsDialog";

  void LanguageChanged() override;
  // Takes the report's settings and shows them at the stored place.
  void ReportAssigned() override;

  void FormClose(TObject* Sender, TCloseAction& Action);
  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void cbxEnabledClick(TObject* Sender);

  TCheckBox* cbxEnabled = nullptr;
  TBevel* Bevel1 = nullptr;
  TCheckBox* cbxShowAll = nullptr;
  TCheckBox* cbxCaseSensitive = nullptr;
  TCheckBox* cbxWholeWord = nullptr;
  TRadioGroup* rdgStartingPage = nullptr;
  TCheckBox* cbxShowSearchToolbar = nullptr;
  TLabel* lblSearchString = nullptr;
  TEdit* edtSearchString = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 private:
  void EnableOptions();
  void LoadPosition();
  void ShowSettings();

  TppTextSearchSettings* settings_ = nullptr;  // the report's own object
  bool enabled_ = true;
  bool okPressed_ = false;
};
