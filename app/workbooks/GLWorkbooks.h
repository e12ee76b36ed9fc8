// TGLWorkbooks: the Excel form's output of one journal run: the workbook of the layout code's
// ExcelOutput trait (app/base/PayrollCodes.h), made through a spreadsheet component of its own
// one TExcelWorkbook at a time (ExcelWorkbook.h), or, for one layout, the head-count text file.
// It takes the run (layout code, company id, journal date, period, session) and opens its own
// tables on the data module's connection, so it writes the same with or without the form, and
// reads no session beside the run; the form only asks for the file's name and calls it. Each
// generator's rules stand in its own file: GLExcelJournals.cpp, GLFixedWorkbooks.cpp and
// GLHeadCountFile.cpp.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "app/base/CompanyTables.h"
#include "app/posting/JournalRun.h"
#include "platform/runtime/Types.h"

class TAdsQuery;
class TAdsTable;
class TDataSet;
class TExcelWorkbook;
class TOpDataSetModel;
class TOpExcel;
class TOpExcelRange;

class TGLWorkbooks {
 public:
  explicit TGLWorkbooks(const TJournalRun& run);
  ~TGLWorkbooks();
  TGLWorkbooks(const TGLWorkbooks&) = delete;
  TGLWorkbooks& operator=(const TGLWorkbooks&) = delete;

  // Writes the run's output as `target`: the workbook saved whole, or the head-count file put in
  // place when complete. A failure raises; nothing half-made is left under `target`.
  void Write(const String& target);
  // Whether the spreadsheet server is connected (between workbooks it is not).
  bool ExcelConnected() const;

  const TJournalRun Run;

 private:
  // Cells placed by the layout rows: header cells in bold, one sheet row per GLCOST row.
  void BuildLayoutJournal(const String& target);
  // The layout rows' cells from row 12, with the progress form; Esc can stop it unsaved.
  void BuildCellLayoutJournal(const String& target);
  // The upload template: fixed head, one row per GLCOST row from row 17, and the totals.
  void BuildTemplateJournal(const String& target);
  void BuildPayrollSummaryWorkbook(const String& target);
  void BuildSalarySummary(const String& target);
  void WriteHeadCountFile(const String& target);

  // Opens `costRows_` on the statement lines over GLCOST (OpenCostQuery).
  void OpenCostRows(std::initializer_list<String> Lines);
  // Where users share GLCOST (the run's company code), the condition that keeps a statement to
  // the rows of the run's user, after `Joiner` ("WHERE" or "AND"); empty elsewhere.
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
  // Runs `Query` on the statement lines with the period parameter when it names one; the
  // payroll tables `Encrypted` it joins get the payroll's password.
  void OpenPeriodQuery(TAdsQuery* Query, std::initializer_list<const char*> Encrypted,
                       std::initializer_list<String> Lines);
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

  // One workbook of four sheets, each with a range item at A1, and the model that feeds the
  // deductions into a range.
  std::unique_ptr<TOpExcel> excel_;
  std::unique_ptr<TOpDataSetModel> model_;
  TCompanyTables tables_;  // owns the tables below
  TAdsQuery* costRows_ = nullptr;           // GLCOST
  TAdsTable* layoutRows_ = nullptr;         // OUTGL_D
  TAdsTable* accounts_ = nullptr;           // GLCODE
  TAdsTable* codes_ = nullptr;              // CODE
  // The employee deduction, nett-pay and community-fund queries, and the cost-centre costs.
  TAdsQuery* deductions_ = nullptr;
  TAdsQuery* nettPay_ = nullptr;
  TAdsQuery* funds_ = nullptr;
  TAdsQuery* postedCosts_ = nullptr;
  TAdsQuery* headCounts_ = nullptr;         // the head counts of the head-count file
  TAdsTable* columnMap_ = nullptr;          // P_HIST5: the scratch map of cost centres to columns
  TAdsQuery* costCentres_ = nullptr;        // GLCOST's cost centres
  TAdsQuery* classifications_ = nullptr;    // the head-count classifications
  TAdsQuery* countedHeads_ = nullptr;       // p_hist3's head counts
  TAdsTable* accountCells_ = nullptr;       // GLCODE, whose CELL keeps an account's sheet row
  TAdsTable* journalCostCentres_ = nullptr; // CTRSETUP, the journal's names of cost centres
};
