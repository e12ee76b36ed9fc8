// The dialog of the designer's print-to-file setup command: the text file a report writes
// when printed to a file (name and type) and, band by band, which text components go into
// it, in which order and, for fixed-length files, how many characters wide. It edits private
// copies (TppSaveSetting) and writes them to the components, bands and report only on OK.
#pragma once

#include <vector>

#include "report/foundation/Forms.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TPanel;
class TSaveDialog;
class TSpeedButton;
class TppBand;
class TppCustomText;

// One text component's file settings while the dialog is open; owned by the dialog.
class TppSaveSetting : public TComponent {
  KOVAR_CLASS(TppSaveSetting, TComponent)
  using OwnerType = TComponent;
  explicit TppSaveSetting(TComponent* aOwner) : TComponent(aOwner) {}

  TppBand* Band = nullptr;               // not owned
  TppCustomText* Component = nullptr;    // not owned
  String UserName;
  bool Save = false;
  Integer SaveLength = 0;
  Integer SaveOrder = -1;
};

class TppPrintToFileSetupDialog : public TppCustomPrintToFileSetupDialog {
  KOVAR_CLASS(TppPrintToFileSetupDialog, TppCustomPrintToFileSetupDialog)
  explicit TppPrintToFileSetupDialog(TComponent* aOwner);

  void LanguageChanged() override;
  void ReportAssigned() override;
  void CurrentReportChanged() override;

  // A name without an extension gets ".txt"; the save dialog starts from it.
  void SetFileName(const String& aFileName);
  const String& FileName() const { return fileName_; }
  void SetFileType(TppFileType aFileType);
  TppFileType FileType() const { return fileType_; }

  void FormClose(TObject* Sender, TCloseAction& Action);
  void btnOKClick(TObject* Sender);
  void btnFileClick(TObject* Sender);
  void cbxTextFileTypeChange(TObject* Sender);
  void lbxBandsClick(TObject* Sender);
  void spbSelectItemClick(TObject* Sender);
  void spbSelectAllItemsClick(TObject* Sender);
  void spbDeselectItemClick(TObject* Sender);
  void spbDeselectAllItemsClick(TObject* Sender);
  void spbDragUpClick(TObject* Sender);
  void spbDragDownClick(TObject* Sender);
  void lbxItemsSelectedClick(TObject* Sender);
  void lbxItemsSelectedMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void lbxItemsSelectedDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                bool& Accept);
  void lbxItemsSelectedEndDrag(TObject* Sender, TObject* Target, Integer X, Integer Y);
  void edtSaveLengthChange(TObject* Sender);

  // Moves the selected entry of the selected list to another place, as a drop there does.
  void MoveSelectedTo(Integer aIndex);
  // The number of text components marked for saving by the last OK.
  Integer SavedCount() const { return savedCount_; }
  // Saved settings first, by save order; the others keep their order after them.
  static void SortSettings(std::vector<TppSaveSetting*>& aSettings);

  TPanel* pnlMain = nullptr;
  TLabel* lblFileName = nullptr;
  TEdit* edtFileName = nullptr;
  TButton* btnFile = nullptr;
  TLabel* lblFileType = nullptr;
  TComboBox* cbxTextFileType = nullptr;
  TLabel* lblBands = nullptr;
  TListBox* lbxBands = nullptr;
  TLabel* lblAvailable = nullptr;
  TListBox* lbxItemsAvailable = nullptr;
  TLabel* lblSelected = nullptr;
  TListBox* lbxItemsSelected = nullptr;
  TSpeedButton* spbSelectItem = nullptr;
  TSpeedButton* spbSelectAllItems = nullptr;
  TSpeedButton* spbDeselectItem = nullptr;
  TSpeedButton* spbDeselectAllItems = nullptr;
  TLabel* lblOrder = nullptr;
  TSpeedButton* spbDragUp = nullptr;
  TSpeedButton* spbDragDown = nullptr;
  TLabel* lblSaveLength = nullptr;
  TEdit* edtSaveLength = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TSaveDialog* dlgSave = nullptr;

 protected:
  void Activate() override;

 private:
  // A band's settings, saved ones first in save order. Bands are told apart by the band
  // itself, so two bands with one description keep settings of their own.
  struct TBandSettings {
    TppBand* Band = nullptr;
    std::vector<TppSaveSetting*> Settings;  // owned by the dialog as components
  };

  void ShowBand(Integer aIndex);
  void StoreShownBand();
  void UpdateButtons();
  void Transfer(TListBox* aSource, Integer aFirst, TListBox* aTarget, Integer aLast);
  // Settings are kept per band object, so two bands with one description do not share them. The
  // save-length edit is enabled only while an entry of the selected list is chosen, since the
  // length belongs to that entry.
  void ShowSaveLength();
  void Rearrange();

  std::vector<TBandSettings> bands_;
  Integer currentBand_ = -1;
  Integer savedCount_ = 0;
  String fileName_;
  TppFileType fileType_ = ftComma;
  bool firstActivation_ = true;
  bool okPressed_ = false;
};
