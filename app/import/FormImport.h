// TFormIMPORT: the "IMPORT UTILITY" form, which copies the rows of a workbook into one payroll
// table, column by column as the target's mapping rows (EXCELTEMPLATE) prescribe, reading cells
// through the spreadsheet component's range item. Each target has its own way of finding or
// creating the row and its own rules for the fields the workbook leaves empty
// (app/import/ImportRules.cpp, run in the target's before-post handler); employee rows also get
// bank rows, companion rows and a work calendar. Rows that cannot be imported are listed in the log
// form (TFormInit). The start-up form's first button opens it. The mapping grid edits FIELD_CODE
// and MAPCODE through the form's drop-down combo (filled by "Setup" with the target's fields) and
// lookup combo (over SETCODE).
#pragma once

#include "platform/gui/Form.h"

class TAdsQuery;
class TAdsTable;
class TBitBtn;
class TButton;
class TComboBox;
class TDataSet;
class TEdit;
class TFilenameEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TOpExcel;
class TOpExcelRange;
class TPanel;
class TProgressBar;
class TwwDataSource;
class TwwDBComboBox;
class TwwDBGrid;
class TwwDBLookupCombo;
class TwwLookupDialog;

// The log form: the rows an import could not take, one line each, above a Close button.
class TFormInit : public TForm {
  KOVAR_CLASS(TFormInit, TForm)
  explicit TFormInit(TComponent* AOwner);
  ~TFormInit() override;

  TMemo* Memo1 = nullptr;
  TPanel* Panel1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;

  void BitBtn1Click(TObject* Sender);

  static void Publish(TPublisher<TFormInit>& p);
};

extern TFormInit* FormInit;

class TFormIMPORT : public TForm {
  KOVAR_CLASS(TFormIMPORT, TForm)

  explicit TFormIMPORT(TComponent* AOwner);
  ~TFormIMPORT() override;

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TFilenameEdit* FilenameEdit1 = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* TargetFile = nullptr;
  TLabel* LabelMode = nullptr;
  TwwDBComboBox* wwDBComboBox1 = nullptr;  // the mode: 0 append, 1 edit, 2 overwrite
  TLabel* LabelBatch = nullptr;
  TEdit* EditBatch = nullptr;  // the claim batch, or the code category
  TButton* Button1 = nullptr;  // "Setup"
  TBitBtn* BitBtn3 = nullptr;  // "Check Claim Batch"
  TwwDBGrid* wwDBGrid1 = nullptr;
  TwwDBComboBox* wwDBComboBoxFIELD = nullptr;     // the FIELD_CODE cells
  TwwDBLookupCombo* wwDBLookupCombo1 = nullptr;  // the MAPCODE cells
  TPanel* Panel1 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;  // "IMPORT"
  TBitBtn* BitBtn2 = nullptr;  // Close
  TwwLookupDialog* wwLookupDialog1 = nullptr;
  TOpExcel* OpExcel1 = nullptr;

  TAdsQuery* wwTableTEMPLATE = nullptr;  // the target's mapping rows
  TwwDataSource* wwDataSource1 = nullptr;
  TAdsTable* AdsTable1 = nullptr;  // the target
  TAdsTable* AdsTableSetCode = nullptr;
  TAdsTable* AdsTableCode = nullptr;
  TAdsTable* AdsTableTrnNo = nullptr;
  TAdsTable* wwTableEmp = nullptr;
  TAdsTable* wwTableEmpBank = nullptr;
  TAdsTable* AdsTablePayBank = nullptr;
  TAdsTable* AdsTableEmpMisc = nullptr;
  TAdsTable* AdsTableEmploymt = nullptr;
  TAdsTable* AdsTableLeave = nullptr;  // LEAV_TRX
  TAdsQuery* wwTableEmpCareer = nullptr;  // one employee's EMP_PROS rows
  TAdsQuery* AdsQueryEmpList = nullptr;
  TAdsQuery* AdsQueryBatch = nullptr;  // the claim batches
  TAdsTable* AdsTablePayGroupSetup = nullptr;
  TAdsTable* AdsTablePayGroupPeriods = nullptr;
  TAdsTable* AdsTableEmpSetup = nullptr;
  TAdsTable* AdsTableCalendar = nullptr;
  TAdsTable* AdsTablePublic = nullptr;

  void Button1Click(TObject* Sender);
  void wwTableTEMPLATENewRecord(TDataSet* DataSet);
  void TargetFileChange(TObject* Sender);
  void BitBtn3Click(TObject* Sender);
  void AdsTable1NewRecord(TDataSet* DataSet);
  void BitBtn1Click(TObject* Sender);
  void AdsTable1BeforePost(TDataSet* DataSet);

  // The employee's bank account is sought on the first field of EMP_BNK's order, not by a range
  // (which the engine reads by a pass over the table), so the import stays linear in the
  // workbook's rows (app/benchmarks/ImportBench.cpp).
  void AddBankAccount();
  void SaveCodeRow(const String& Category, const String& Code, const String& Description);
  void PostLeaveDays(Integer RowNumber);
  void ComputeSalaryIncrements();

  // The period claims are filed under when the workbook gives none: the run's, which its
  // opener sets; 0 takes the data module's. On the start-up road the run's year is 2003, so the
  // sample holds the pay groups' set-ups and periods of 2003 too, and newcomers get calendars.
  Integer RunPeriod = 0;

  // The import's figures, read by the closing message.
  Integer ImportedRows() const { return rowsStored_; }
  Integer ClaimCount() const { return claimCount_; }
  double ClaimTotal() const { return claimTotal_; }

  static void Publish(TPublisher<TFormIMPORT>& p);

 private:
  // The workbook opens first; then every target imports inside one transaction of the payroll
  // connection (a batch target, MEDICAL, CODE or PSMAPCODE, deleting its batch first), rolled back
  // when the import ends by an error, so a bad workbook or an import killed part way leaves the
  // tables, and the old batch, as they were. The closing count is that of the rows stored.
  void Import();
  void CheckBatchInput(const String& target);
  // The batch text names both the rows deleted and the rows stored: one longer than its field
  // (MEDICAL.BATCH, CATEGORY) is refused, with the field and its width, before anything changes.
  void CheckBatchFits(const String& target);
  void OpenTables(const String& target);
  void OpenWorkbook();
  void DeleteOldBatch(const String& target);
  // The mapping rows are read once before the row loop and their VALUE and MAPDESC written once
  // after it (the last row's texts), so a workbook row costs its cells and its post only. A row
  // whose conversion or post fails, whose text is longer than its field (the key column too: cut,
  // it would name another employee or code), or whose claim names an employee the company does
  // not have, is cancelled and logged, and the import goes on; a cell the server cannot read ends
  // it. An empty row is passed over and a row with values but no key is logged, up to the last
  // row with text (LastRowWithText).
  void ImportRows(const String& target);
  bool PositionTargetRow(const String& target);
  // What a row writes beside itself, after it is stored, so a row the table refuses leaves none
  // of it: an employee's bank, companion and calendar rows, a leave's days, a progression's
  // "NONE" codes of its employee, an education row's count.
  void AfterTargetPost(const String& target);
  void SaveNoneCodes();
  // A failed row or import leaves no table part way: a companion or calendar row in insert would
  // be posted by the table's next append, outside the row it belonged to.
  void CancelEveryEdit();
  void CloseAfterImport();
  void Log(const String& line);

  void EmployeeDefaults();
  void EmployeeCalendarAndCompanions();
  void CareerRowFromEmployee();
  void NoneCodesOfCareerEmployee();
  void ClaimDefaults();
  void TrainingDefaults();
  void EducationDefaults();
  void CountEducationRow();

  String CellText(const String& column, Integer row);
  bool TextFromRow(Integer first);
  bool RowHasText(Integer row);
  // Found once, by halving over blocks from a row to the sheet's end (a block's text reads only
  // the cells in use).
  Integer LastRowWithText(Integer first);
  bool KnownClaimant();

  TOpExcelRange* range_ = nullptr;
  String key_;              // the key text of the current workbook row
  Integer row_ = 0;         // the workbook row
  Integer rowsStored_ = 0;  // the workbook rows stored
  Integer claimCount_ = 0;  // the claim rows imported
  double claimTotal_ = 0;
  String startPeriod_;      // the calendar's first period, YYYY01
  bool postRulesOn_ = true;
};

extern TFormIMPORT* FormIMPORT;

// Creates the import form from its layout, hidden, without owner; the log form with it.
TFormIMPORT* NewFormIMPORT();
