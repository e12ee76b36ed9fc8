// TppPrintDialog: the print dialog of the report writer. It edits the producer's printer
// (printer choice, copies and collation go straight into the printer's setup), its own copy
// of the page request (all pages, the current page, or a page text; odd or even pages),
// where to print to (a file or archive device, when the report allows it) and background
// printing. OK checks what was entered and keeps the dialog open with a message when
// something is missing.
#pragma once

#include <memory>
#include <vector>

#include "report/foundation/BackgroundPrintSettings.h"
#include "platform/gui/ListBox.h"
#include "report/foundation/Forms.h"

class TBevel;
class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TPanel;
class TRadioButton;
class TSaveDialog;

// The page list of a page text, as plain ascending numbers. False, with the list empty,
// when a number goes beyond ppMaxPageListPage: such a text is refused, never clipped.
bool ppParsePageText(const String& aText, TStrings& aList);

// The collation pictures of the print dialog (102 x 53 pixels).
std::unique_ptr<TBitmap> ppMakeCollationBitmap();
std::unique_ptr<TBitmap> ppMakeNonCollationBitmap();

class TppPrintDialog : public TppCustomPrintDialog {
  KOVAR_CLASS(TppPrintDialog, TppCustomPrintDialog)

  explicit TppPrintDialog(TComponent* aOwner);
  ~TppPrintDialog() override;

  void LanguageChanged() override;
  TppBackgroundPrintSettings* GetBackgroundPrintSettings() override { return backgroundPrintSettings_.get(); }
  void SetPageRequest(TppPageRequest* aPageRequest) override;
  void SetBackgroundActive(bool value) override { backgroundPrintSettings_->SetActive(value); }
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aSettings) override;
  void Init() override {}

  void InitPrinters();
  void InitPageRange();
  void InitPrintToFile();
  void InitBackgroundPrinting();
  void UpdatePrinterInfo();
  void UpdatePrintToFile();
  void UpdateCollationPicture();

  // ---- handlers ----
  void cbxPrintersChange(TObject* Sender);
  void btnPrinterPropertiesClick(TObject* Sender);
  void cbxCollateClick(TObject* Sender);
  void lblCollateClick(TObject* Sender);
  void edtCopiesExit(TObject* Sender);
  void CopiesUp();
  void CopiesDown();
  void udCopiesClick(TObject* Sender, TUDBtnType Button);
  // Each printer: its type picture one pixel from the left, its name 21 pixels in.
  void cbxPrintersDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  void rdbAllClick(TObject* Sender);
  void rdbCurrentPageClick(TObject* Sender);
  void edtPageRangeChange(TObject* Sender);
  void cbxPrintWhatChange(TObject* Sender);
  void cbxPrintToFileClick(TObject* Sender);
  void lblPrintToFileClick(TObject* Sender);
  void cbxPrintToFileTypesChange(TObject* Sender);
  void spbPrintToFileClick(TObject* Sender);
  void edtPrintToFileNameChange(TObject* Sender);
  void cbxBackgroundPrintingClick(TObject* Sender);
  void btnOKClick(TObject* Sender);

  // The device class of the selected file type; null when none is selected.
  TClass SelectedFileDeviceClass() const;
  bool FileOutputAllowed() const { return AllowPrintToFile || AllowPrintToArchive; }
  // Height of the dialog with the print-to-file panel shown.
  static constexpr Integer FullHeight = 388;

  TPanel* pnlPrint = nullptr;
  TLabel* lblPrinter = nullptr;
  TBevel* bvlPrinter = nullptr;
  TLabel* lblPrinterName = nullptr;
  TComboBox* cbxPrinters = nullptr;
  TLabel* lblPrinterType = nullptr;
  TLabel* lblPrinterTypeDesc = nullptr;
  TLabel* lblPrinterWhere = nullptr;
  TLabel* lblPrinterWhereDesc = nullptr;
  TLabel* lblNoPrintersInstalled = nullptr;
  TButton* btnPrinterProperties = nullptr;
  TLabel* lblPageRange = nullptr;
  TBevel* bvlPageRange = nullptr;
  TRadioButton* rdbAll = nullptr;
  TRadioButton* rdbCurrentPage = nullptr;
  TRadioButton* rdbPages = nullptr;
  TEdit* edtPageRange = nullptr;
  TLabel* lblPageRangeDescription = nullptr;
  TLabel* lblPrintWhat = nullptr;
  TComboBox* cbxPrintWhat = nullptr;
  TLabel* lblCopies = nullptr;
  TBevel* bvlCopies = nullptr;
  TLabel* lblNumberOfCopies = nullptr;
  TEdit* edtCopies = nullptr;
  TLabel* lblCollate = nullptr;
  TCheckBox* cbxCollate = nullptr;
  TImage* imgCollate = nullptr;
  TCheckBox* cbxBackgroundPrinting = nullptr;
  TPanel* pnlPrintToFile = nullptr;
  TBevel* bvlPrintToFile = nullptr;
  TLabel* lblPrintToFile = nullptr;
  TCheckBox* cbxPrintToFile = nullptr;
  TLabel* lblPrintToFileType = nullptr;
  TComboBox* cbxPrintToFileTypes = nullptr;
  TLabel* lblPrintToFileWhere = nullptr;
  TEdit* edtPrintToFileName = nullptr;
  TButton* spbPrintToFile = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TPanel* pnlBottom = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TppUpDown* udCopies = nullptr;

 protected:
  void Activate() override;

 private:
  void BuildControls();
  // The description takes the height of its wrapped text; the groups below follow.
  void FitPageRangeDescription();
  void StoreFileName();
  void CompleteFileName();
  void SelectDeviceType(TClass aDeviceClass);

  std::unique_ptr<TppBackgroundPrintSettings> backgroundPrintSettings_;
  std::unique_ptr<TppPageRequest> ownPageRequest_;
  std::unique_ptr<TBitmap> collatedPicture_;
  std::unique_ptr<TBitmap> uncollatedPicture_;
  std::vector<TClass> fileTypeClasses_;
  bool loading_ = false;
  bool captionsLaidOut_ = false;
};

// Registers the print, cancel and no-data dialogs for their abstract dialogs; the second
// call removes them.
void ppRegisterReportDialogs();
void ppUnregisterReportDialogs();
