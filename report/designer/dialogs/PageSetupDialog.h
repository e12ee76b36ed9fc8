// The page setup dialog: a report's printer, paper, orientation, tray, copies, collation,
// duplex, margins and column layout, edited live on the report's printer setup and columns
// with a preview of the page. Cancel puts back what the dialog found on entry.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/Grids.h"
#include "report/foundation/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TListBox;
class TPageControl;
class TPanel;
class TRadioButton;
class TStringGrid;
class TTabSheet;
class TppCustomReport;
class TppDetailBand;
class TppPageImage;
class TppPrinterSetup;

class TppPageSetupDialog : public TppCustomPageSetupDialog {
  KOVAR_CLASS(TppPageSetupDialog, TppCustomPageSetupDialog)
  explicit TppPageSetupDialog(TComponent* aOwner);
  ~TppPageSetupDialog() override;

  void LanguageChanged() override;
  void ReportAssigned() override;

  void ShowPrinter();
  void ShowValues();
  void ShowLayout();
  void ShowColumnPositions();
  void RecomputeColumnPositions();

  void btnOKClick(TObject* Sender);
  // Puts the report back as the dialog found it, its modified marks included.
  void btnCancelClick(TObject* Sender);

  Single LargeStep() const { return largeStep_; }
  Single SmallStep() const { return smallStep_; }
  TppPageImage* PageImage() const { return pageImage_; }
  TStrings* WorkingPositions() const { return positions_.get(); }

  TPageControl* nbkPageSetup = nullptr;
  TTabSheet* tsPrinter = nullptr;
  TTabSheet* tsPaperSize = nullptr;
  TTabSheet* tsPaperSource = nullptr;
  TTabSheet* tsLayout = nullptr;
  TTabSheet* tsMargins = nullptr;
  TPanel* pnlAllPages = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TGroupBox* gbxPreview = nullptr;

  TLabel* lblPrinterName = nullptr;
  TComboBox* cbxPrinterNames = nullptr;
  TLabel* lblDocumentName = nullptr;
  TEdit* edtDocumentName = nullptr;
  TLabel* lblCopies = nullptr;
  TEdit* edtCopies = nullptr;
  TCheckBox* cbxCollate = nullptr;
  TLabel* lblCollate = nullptr;
  TLabel* lblDuplex = nullptr;
  TComboBox* cbxDuplex = nullptr;

  TLabel* lblPaperSize = nullptr;
  TComboBox* cbxPaperNames = nullptr;
  TLabel* lblWidth = nullptr;
  TEdit* edtPaperWidth = nullptr;
  TLabel* lblHeight = nullptr;
  TEdit* edtPaperHeight = nullptr;
  TGroupBox* gbxOrientation = nullptr;
  TRadioButton* rdbPortrait = nullptr;
  TRadioButton* rdbLandscape = nullptr;
  TImage* imgPortrait = nullptr;
  TImage* imgLandScape = nullptr;

  TLabel* lblPaperTray = nullptr;
  TListBox* lbxBinNames = nullptr;

  TLabel* lblColumns = nullptr;
  TEdit* edtColumns = nullptr;
  TLabel* lblColumnWidth = nullptr;
  TEdit* edtColumnWidth = nullptr;
  TLabel* lblColumnPositions = nullptr;
  TStringGrid* grdColPositions = nullptr;
  TLabel* lblRowSpacing = nullptr;
  TEdit* edtRowSpacing = nullptr;
  TLabel* lblColumnTraversal = nullptr;
  TComboBox* cbxColumnTraversal = nullptr;

  TLabel* lblMarginTop = nullptr;
  TEdit* edtMarginTop = nullptr;
  TLabel* lblMarginBottom = nullptr;
  TEdit* edtMarginBottom = nullptr;
  TLabel* lblMarginLeft = nullptr;
  TEdit* edtMarginLeft = nullptr;
  TLabel* lblMarginRight = nullptr;
  TEdit* edtMarginRight = nullptr;

  // Hidden: they carry the captions of three tabs.
  TLabel* lblLayout = nullptr;
  TLabel* lblMargins = nullptr;
  TLabel* lblPaperSource = nullptr;

  // The up-downs inside the edits, in this order.
  enum TUpDownId {
    udCopies, udPaperWidth, udPaperHeight, udColumns, udColumnWidth, udRowSpacing,
    udMarginTop, udMarginBottom, udMarginLeft, udMarginRight, udCount
  };
  TppUpDown* UpDowns[udCount] = {};

 private:
  void Build();
  TEdit* EditOf(Integer aId) const;
  // The typed text of an edit taken over when it is left or Enter is pressed.
  void TakeEdit(TEdit* aEdit);
  void EditExit(TObject* Sender);
  void EditKeyPress(TObject* Sender, char& Key);
  void UpDownClick(TObject* Sender, TUDBtnType Button);
  void cbxPrinterNamesChange(TObject* Sender);
  void edtDocumentNameChange(TObject* Sender);
  void cbxCollateClick(TObject* Sender);
  void lblCollateClick(TObject* Sender);
  void cbxDuplexChange(TObject* Sender);
  void cbxPaperNamesChange(TObject* Sender);
  void rdbOrientationClick(TObject* Sender);
  void lbxBinNamesClick(TObject* Sender);
  void cbxColumnTraversalChange(TObject* Sender);
  void grdColPositionsSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
  void grdColPositionsExit(TObject* Sender);
  void grdColPositionsKeyPress(TObject* Sender, char& Key);
  void grdColPositionsDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State);
  // The position typed in the grid's current cell becomes the working position of its column
  // and the report's; false when it is not a number.
  bool TakePosition(Integer aCol);
  void ApplyPositions();
  void Warn();
  // Margins and paper must leave a printable area, and columns at least 1 mm of width each;
  // values that do not are refused with these warnings.
  void WarnOfNoPrintableArea();
  // The header and footer bands print on every page: a page height or top or bottom margin that
  // leaves them the whole height between the margins, or less, leaves the body no room, and the
  // engine would stop on such a page.
  void WarnOfNoRoomForBody();
  void WarnOfNoColumnWidth();
  // A paper side beyond the largest paper, fewer than one column, and row spacing that stops
  // the rows advancing or leaves a row no room on the page are refused too.
  void WarnOfPaperTooLarge();
  void WarnOfNoColumns();
  void WarnOfRowSpacing();
  // Whether a typed paper side (in Units) is a length the largest paper holds.
  bool FitsLargestPaper(TEdit* aEdit, Single aValue);
  // Whether rows of the detail band still advance, and fit on the printable page, with the
  // row spacing (in Units).
  bool RowsAdvance(Single aSpacing) const;
  // Whether the page, with the edit's length changed to the value, keeps a printable area.
  bool LeavesPrintableArea(TEdit* aEdit, Single aValue);
  // Whether the height between the margins, with the edit's length changed to the value, is more
  // than the header and footer bands take.
  bool LeavesRoomForBody(TEdit* aEdit, Single aValue) const;
  bool LeavesColumnWidth(Integer aColumns) const;
  // An up-down's step of the edit's length, when the page keeps a printable area.
  void StepLength(TEdit* aEdit, Single aValue);
  // After a paper side changed: the orientation the paper's shape shows, its sizes kept.
  void OrientationFollowsShape();
  void SetRowSpacing(Single aSpacing);
  bool LeavingForCancel() const;
  // Leaving any other way than by OK (the close box) cancels as the Cancel button does.
  void DoClose(TCloseAction& Action) override;
  // Whether the printer setup, columns or row spacing differ from what the dialog found.
  bool LayoutChanged() const;

  // The report and the reports above it (a subreport's changes mark its parent) with their
  // modified marks as the dialog found them: Cancel gives them back.
  std::vector<std::pair<TppCustomReport*, bool>> savedModified_;
  Integer savedColumns_ = 0;
  std::unique_ptr<TStringList> savedPositions_;
  Integer savedColumnWidth_ = 0;  // mm thousandths, so Cancel brings it back exactly
  Integer savedTraversal_ = 0;
  Integer savedBottomOffset_ = 0;  // mm thousandths
  Single largeStep_ = 0.1f;
  Single smallStep_ = 0.1f;
  std::unique_ptr<TppPrinterSetup> backup_;
  std::unique_ptr<TStringList> positions_;
  TppPageImage* pageImage_ = nullptr;  // owned by the form
  TppCustomReport* report_ = nullptr;
  TppPrinterSetup* setup_ = nullptr;
  TppDetailBand* detail_ = nullptr;
  // Set while values are shown, so the controls' change handlers do nothing.
  bool showing_ = false;
};
