// TFormGLexcel2: the "Export Program" form that turns the journal's GLCOST rows into a
// workbook or, for one layout, the head-count file. The journal dialog opens it after a
// journal when the company asks for it and fills its fields; "Generate File" (Button1Click)
// runs the generator of the layout code's ExcelOutput trait (app/base/PayrollCodes.h), each
// workbook through one TExcelWorkbook (ExcelWorkbook.h). Each generator's rules stand in its
// own file.
#pragma once

#include <initializer_list>
#include <optional>

#include "app/posting/JournalRun.h"
#include "platform/gui/Form.h"

class TAdsQuery;
class TAdsTable;
class TDataSet;
class TExcelWorkbook;
class TOpDataSetModel;
class TOpExcel;
class TOpExcelRange;
class TBitBtn;
class TButton;
class TEdit;
class TLabel;
class TPanel;

class TFormGLexcel2 : public TForm {
  KOVAR_CLASS(TFormGLexcel2, TForm)

  explicit TFormGLexcel2(TComponent* AOwner);
  ~TFormGLexcel2() override;

  TLabel* Label1 = nullptr;  // "Filename"
  TEdit* Edit1 = nullptr;    // the output file name
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;  // "Generate File"
  TBitBtn* BitBtn1 = nullptr;  // close

  TOpExcel* OpExcel = nullptr;  // one workbook of four sheets, each with a range item at A1
  TAdsQuery* AdsQueryGL = nullptr;  // GLCOST
  TAdsTable* AdsTableOUTGL = nullptr;  // OUTGL_D, the layout rows
  TAdsTable* AdsTableGLcode = nullptr;  // GLCODE
  TAdsTable* AdsTableCode = nullptr;  // CODE
  // The employee deduction, nett-pay and community-fund queries, and the cost-centre costs.
  TAdsQuery* AdsQueryALLW = nullptr;
  TAdsQuery* AdsQueryBank = nullptr;
  TAdsQuery* AdsQueryAW = nullptr;
  TAdsQuery* QryCostCtrCost = nullptr;
  TAdsQuery* AdsTableEmp = nullptr;  // the head counts of the head-count file
  TAdsTable* AdsTable1 = nullptr;  // P_HIST5: the scratch map of cost centres to columns
  TAdsQuery* AdsQueryCostCtr = nullptr;  // GLCOST's cost centres
  TOpDataSetModel* OpDataSetModel1 = nullptr;  // feeds the deductions into a range
  TAdsQuery* AdsQueryCLS = nullptr;  // the head-count classifications
  TAdsQuery* AdsQueryBONUSKM = nullptr;  // p_hist3's head counts
  TAdsTable* wwTableGLcode = nullptr;  // GLCODE, whose CELL keeps an account's sheet row
  TAdsTable* AdsTableCtrSetup = nullptr;  // CTRSETUP, the journal's names of cost centres

  // Set by the opener before the form shows: the run of the journal the form is opened after,
  // whose layout code, company id and journal date the workbooks take. Without one (the form
  // opened on its own) the workbooks take the payroll data module's session, map no cost
  // centre, and have no layout code, company id or journal date.
  std::optional<TJournalRun> JournalRun;
  // Scratch of the head-count file.
  String CostCentreText;
  String CostCentreDescText;

  // Runs the generator of the layout code; a failure reaches the application's handler.
  void Button1Click(TObject* Sender);
  // The encrypted tables a query joins get the payroll's password for its statement.
  void AdsQueryALLWBeforeOpen(TDataSet* DataSet);
  void AdsQueryBankBeforeOpen(TDataSet* DataSet);
  void AdsQueryAWBeforeOpen(TDataSet* DataSet);
  void QryCostCtrCostBeforeOpen(TDataSet* DataSet);

  // Whether the spreadsheet server is connected (between workbooks it is not).
  bool ExcelConnected() const;
  // Cells placed by the layout rows: header cells in bold, one sheet row per GLCOST row.
  void BuildLayoutJournal();
  // The layout rows' cells from row 12, with the progress form; Esc can stop it unsaved.
  void BuildCellLayoutJournal();
  // The upload template: fixed head, one row per GLCOST row from row 17, and the totals.
  void BuildTemplateJournal();
  void BuildPayrollSummaryWorkbook();
  void BuildSalarySummary();
  void WriteHeadCountFile();

  static void Publish(TPublisher<TFormGLexcel2>& p);

 private:
  // The journal's run, or an empty one where there is none.
  const TJournalRun& Run() const;
  void SetPasswords(TDataSet* DataSet, std::initializer_list<const char*> Tables);
  // Opens `AdsQueryGL` on the statement lines over GLCOST (OpenCostQuery).
  void OpenCostRows(std::initializer_list<String> Lines);
  // Where users share GLCOST (the run's company code), the condition that keeps a statement to
  // the rows of the run's user, after `Joiner` ("WHERE" or "AND"); empty elsewhere and without
  // a run.
  String RunUserRows(const char* Joiner) const;
  // Gives `Query` the statement lines, binds the run's user where they name it (RunUserRows)
  // and opens it.
  void OpenCostQuery(TAdsQuery* Query, std::initializer_list<String> Lines);
  // Restricts the layout rows to those of the layout code from `First` to `Last`.
  void RestrictLayout(const String& First, const String& Last);
  void WriteCellLayoutHeader(TOpExcelRange* Range);
  // False when the operator stopped the workbook.
  bool WriteCellLayoutDetails(TOpExcelRange* Range);
  void WriteTemplateHead(TOpExcelRange* Range);
  // The scratch map: emptied, a cost centre's column added, a cost centre's column (empty
  // when it has none).
  void ClearColumnMap();
  void MapColumn(const String& CostCentre, const String& Column);
  String MappedColumn(const String& CostCentre);
  // Runs `Query` on the statement lines with the period parameter when it names one.
  void OpenPeriodQuery(TAdsQuery* Query, std::initializer_list<String> Lines);
  void WriteDeductionSheet(TExcelWorkbook& Workbook);
  void WriteSalaryPaymentSheet(TExcelWorkbook& Workbook);
  // The allocation sheet; its range item, on the cell written last.
  TOpExcelRange* WriteAllocationSheet(TExcelWorkbook& Workbook);
  void FillContributionSheet(TExcelWorkbook& Workbook);
  // The head counts of p_hist3 by classification and cost centre, from row 3.
  void FillHeadCountBlock(TOpExcelRange* Range);
  // The MAPCODE of the cost centre's CODE row, or the cost centre itself.
  String CostCentreHeading(const String& CostCentre);
  void OpenDebitCostCentres();
};

// The form that exists; null otherwise.
extern TFormGLexcel2* FormGLexcel2;

// Creates the form from its layout, hidden, without owner.
TFormGLexcel2* NewFormGLexcel2();
