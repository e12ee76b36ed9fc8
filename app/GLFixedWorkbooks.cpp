// The Excel form's workbooks whose layout is fixed in the program: QOR's four-sheet payroll
// workbook and FELMOR's monthly salary summary. Cost centres get columns from C on, kept in
// the scratch map of P_HIST5 under the user "#EXCEL#" while the workbook is built.
#include <cmath>
#include <map>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/DataModule1.h"
#include "app/ExcelRun.h"
#include "app/FormGLexcel2.h"
#include "app/PayrollMath.h"
#include "app/PayrollPasswords.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Marks the map rows in P_HIST5. DeleteMapRows, MapColumn and MappedColumn must use the same
// value, or rows would be written that are neither found nor removed.
const char* const kMapUser = "#EXCEL#";

String FieldText(TDataSet* rows, const char* field) { return rows->FieldByName(field)->AsString(); }

// A reference to the data module's session, not a copy, so DataModule1 must exist for as long as a
// sheet is being written.
const TPayrollSession& RunContext() { return DataModule1->Session; }

// The scratch rows of every run go first: a run that failed may have left some.
void DeleteMapRows() {
  TAdsQuery query(nullptr);
  query.SetAdsConnection(DataModule1->AdsConnection1);
  // The table password is handed over just for a connection without a data dictionary;
  // ClearColumnMap makes the same distinction for AdsTable1.
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) query.SetTablePassword("P_HIST5", kPayrollTablePassword);
  query.SQL()->Add(String("DELETE FROM P_HIST5 WHERE USERID = '") + kMapUser + "'");
  query.ExecSQL();
}

}  // namespace

// Empties the map and leaves AdsTable1 open, which MapColumn and MappedColumn rely on. The table
// is closed around the delete because DeleteMapRows works through a query of its own, and the
// reopened table then starts without the old rows. Encryption is enabled after Open, on the open
// table.
void TFormGLexcel2::ClearColumnMap() {
  AdsTable1->Close();
  DeleteMapRows();
  AdsTable1->Open();
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) EnableTableEncryption(AdsTable1, kPayrollTablePassword);
}

// Adds one map row without looking for an existing one, so the caller passes each cost centre
// once. AdsTable1 must be open.
void TFormGLexcel2::MapColumn(const String& CostCentre, const String& Column) {
  AdsTable1->Append();
  AdsTable1->FieldByName("USERID")->SetAsString(kMapUser);
  AdsTable1->FieldByName("DEPT_CODE")->SetAsString(CostCentre);
  AdsTable1->FieldByName("COL_DESC1")->SetAsString(Column);
  AdsTable1->Post();
}

String TFormGLexcel2::MappedColumn(const String& CostCentre) {
  // The key values go in the order of the table's active index, user first and then cost centre. A
  // cost centre that was not mapped gives an empty string, which the caller tests for.
  if (!AdsTable1->FindKey({Variant(String(kMapUser)), Variant(CostCentre)})) return String();
  return FieldText(AdsTable1, "COL_DESC1");
}

// Replaces the query's SQL, fills in the parameters it knows and opens it. The result of an
// earlier call on the same query is lost, so values still needed must be read out first.
void TFormGLexcel2::OpenPeriodQuery(TAdsQuery* Query, std::initializer_list<String> Lines) {
  Query->Close();
  Query->SQL()->Clear();
  for (const String& line : Lines) Query->SQL()->Add(line);
  for (const char* name : {"PERIOD", "BANK_ID"}) {
    TParam* param = Query->Params()->FindParam(name);
    // A statement may leave out either parameter: the deduction query, for example, has PERIOD but
    // no BANK_ID.
    if (!param) continue;
    param->SetDataType(ftString);
    param->SetParamType(ptInput);
    // Both parameters are passed as text. BANK_ID is fixed to CHEQ, so a statement picks the
    // cheque employees with = and the others with <>.
    param->SetAsString(String(name) == "PERIOD" ? IntToStr(RunContext().Period) : String("CHEQ"));
  }
  Query->Open();
}

// Sums the negative amounts per employee and code. The five codes left out here are the ones
// FillContributionSheet totals on its own sheet, so a code added to one list belongs in the other
// too. AdsQueryALLW stays open until BuildPayrollSummaryWorkbook closes it.
void TFormGLexcel2::WriteDeductionSheet(TExcelRun& Run) {
  const TPayrollSession& session = RunContext();
  OpenPeriodQuery(AdsQueryALLW, {"SELECT EMP_NO,EMP_NAME,ALLW_DED_CODE,SUM(AMOUNT) AS AMOUNT FROM EMPLOYEE,P_DTRXAW ",
                                 "WHERE EMPLOYEE.EMP_NO=P_DTRXAW.EMPCODE", session.EmployeeClause, session.ExtraClause,
                                 "AND P_DTRXAW.PERIOD=:PERIOD", "AND P_DTRXAW.AMOUNT < 0",
                                 "and ALLW_DED_CODE <> 'CDAC'", "and ALLW_DED_CODE <> 'MOSQ'",
                                 "and ALLW_DED_CODE <> 'SINDA'", "and ALLW_DED_CODE <> 'COMC'",
                                 "and ALLW_DED_CODE <> 'EUCF'", "GROUP BY EMP_NO,EMP_NAME,ALLW_DED_CODE", "ORDER BY",
                                 "EMP_NAME,ALLW_DED_CODE"});
  TOpExcelRange* range = Run.AddRange(1, "CustomerRange");
  AdsQueryALLW->First();
  if (!AdsQueryALLW->Eof() && !FieldText(AdsQueryALLW, "EMP_NAME").empty())
    TExcelRun::Populate(range, OpDataSetModel1, AdsQueryALLW);
  Run.ActivateSheet(0);
  TExcelRun::FitColumn(range);
}

// Lists the employees whose bank is CHEQ one by one and brings the wages of the rest together in a
// single BANK GIRO line below them.
void TFormGLexcel2::WriteSalaryPaymentSheet(TExcelRun& Run) {
  const TPayrollSession& session = RunContext();
  TOpExcelRange* range = Run.AddRange(2, "CustomerRange");
  const char* const heads[] = {"EMPLOYEE#", "EMPLOYEE NAME", "BANK CODE", "REFERENCE", "NETT WAGE"};
  for (int i = 0; i < 5; ++i)
    TExcelRun::Write(range, String(1, static_cast<char>('A' + i)) + "1", heads[i], TCellFont::BoldUnderline);

  OpenPeriodQuery(AdsQueryBank, {"SELECT SUM(NETT_WAGE)  AS NETT_WAGE ", "FROM EMPLOYEE,P_HTRX  ",
                                 "WHERE EMPLOYEE.EMP_NO=P_HTRX.EMPCODE AND P_HTRX.PERIOD=:PERIOD   ",
                                 "AND BANK_ID <> :BANK_ID ", session.EmployeeClause, session.ExtraClause});
  // The total has to be read here because the next OpenPeriodQuery reuses AdsQueryBank and drops
  // this result.
  const double bankTotal = AdsQueryBank->FieldByName("NETT_WAGE")->AsFloat();
  OpenPeriodQuery(AdsQueryBank,
                  {"SELECT EMPLOYEE.COST_CENTRE_CODE, EMP_NO,EMP_NAME,SUM(NETT_WAGE)  AS NETT_WAGE, BANK_ID,REFERENCE_NO ",
                   "FROM EMPLOYEE,P_HTRX  ", "WHERE EMPLOYEE.EMP_NO=P_HTRX.EMPCODE AND P_HTRX.PERIOD=:PERIOD   ",
                   "AND BANK_ID = :BANK_ID ", session.EmployeeClause, session.ExtraClause,
                   "GROUP BY COST_CENTRE_CODE,EMP_NO,EMP_NAME,REFERENCE_NO,BANK_ID", "ORDER BY",
                   "REFERENCE_NO,EMP_NAME"});
  // Row 1 holds the headings. After the loop, row is the first free line: three employees fill
  // rows 2 to 4 and the giro line goes to row 5; with no employees it goes to row 2.
  Integer row = 2;
  for (AdsQueryBank->First(); !AdsQueryBank->Eof(); AdsQueryBank->Next(), ++row) {
    const char* const fields[] = {"emp_no", "emp_name", "bank_id", "REFERENCE_NO", "nett_wage"};
    for (int i = 0; i < 5; ++i)
      TExcelRun::Write(range, String(1, static_cast<char>('A' + i)) + IntToStr(row), FieldText(AdsQueryBank, fields[i]));
  }
  TExcelRun::Write(range, "A" + IntToStr(row), "BANK GIRO");
  TExcelRun::Write(range, "C" + IntToStr(row), "BANK GIRO");
  TExcelRun::Write(range, "E" + IntToStr(row), AmountText(bankTotal));
  AdsQueryBank->Close();
}

// Builds a grid of accounts by cost centre in three passes: the headings with their column map,
// one row per account filled with zeros, then the amounts added into the cells. The range is
// returned so that the caller can fit its columns later.
TOpExcelRange* TFormGLexcel2::WriteAllocationSheet(TExcelRun& Run) {
  TOpExcelRange* range = Run.AddRange(0, "CustomerRange");
  ClearColumnMap();
  TExcelRun::Write(range, "A1", "GLCODE", TCellFont::BoldUnderline);
  TExcelRun::Write(range, "B1", "DESCRIPTION", TCellFont::BoldUnderline);
  AdsQueryCostCtr->Close();
  AdsQueryCostCtr->Open();
  std::vector<String> columns;
  for (; !AdsQueryCostCtr->Eof(); AdsQueryCostCtr->Next()) {
    const String costCentre = FieldText(AdsQueryCostCtr, "COST_CENTRE");
    // The number of columns handed out so far is the index of the next one, so the first cost
    // centre gets index 0, which is column C.
    const String column = CostCentreColumn(static_cast<Integer>(columns.size()));
    TExcelRun::Write(range, column + "1", costCentre, TCellFont::BoldUnderline);
    MapColumn(costCentre, column);
    columns.push_back(column);
  }
  AdsQueryCostCtr->Close();

  // One row per account, in the order of the accounts' sequence.
  AdsQueryGL->Close();
  AdsQueryGL->Open();
  std::map<String, Integer> accountRows;
  Integer row = 1;
  for (; !AdsQueryGL->Eof(); AdsQueryGL->Next()) {
    const String account = FieldText(AdsQueryGL, "GLCODE");
    // An account occurs once per cost centre or more often in the query; its first occurrence
    // fixes its row and later ones are skipped. As row is raised before use, the first account
    // lands in row 2, under the headings.
    if (accountRows.count(account)) continue;
    accountRows[account] = ++row;
    TExcelRun::Write(range, "A" + IntToStr(row), account);
    TExcelRun::Write(range, "B" + IntToStr(row), FieldText(AdsQueryGL, "gldesc"));
    // Cost centres without an amount for the account keep this zero instead of an empty cell.
    for (const String& column : columns) TExcelRun::Write(range, column + IntToStr(row), "0.00");
  }

  // Each row's amount added into its cost centre's column; a cost centre without a column
  // keeps the column before it.
  String column;
  for (AdsQueryGL->First(); !AdsQueryGL->Eof(); AdsQueryGL->Next()) {
    const String mapped = MappedColumn(FieldText(AdsQueryGL, "COST_CENTRE"));
    if (!mapped.empty()) column = mapped;
    // The second pass runs over the same open query, so each account already has its row in the
    // map and the lookup adds no new entry.
    const String address = column + IntToStr(accountRows[FieldText(AdsQueryGL, "GLCODE")]);
    // The cell itself holds the running sum. With 100.00 in it and an amount of 50.25, it is
    // rewritten with 150.25. Text that is no number counts as 0.
    const double present = StrToFloatDef(TExcelRun::CellText(range, address), 0);
    // Each amount is rounded to two decimals before it is added, so the cell is a sum of rounded
    // amounts, not a rounded sum.
    const double amount = RoundToDecimals(2, AdsQueryGL->FieldByName("AMOUNT")->AsFloat()).ToDouble();
    TExcelRun::Write(range, address, AmountText(present + amount));
  }
  AdsQueryGL->Close();
  return range;
}

void TFormGLexcel2::FillContributionSheet(TExcelRun& Run) {
  const TPayrollSession& session = RunContext();
  TOpExcelRange* range = Run.AddRange(3, "CustomerRange");
  TExcelRun::Write(range, "A1", "DESCRIPTION", TCellFont::BoldUnderline);
  TExcelRun::Write(range, "B1", "AMOUNT", TCellFont::BoldUnderline);
  OpenPeriodQuery(AdsQueryAW, {"SELECT ALLW_DED_CODE,SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW,EMPLOYEE  ",
                               "WHERE P_DTRXAW.PERIOD=:PERIOD AND EMPLOYEE.EMP_NO=P_DTRXAW.EMPCODE ",
                               "AND ALLW_DED_CODE IN ('CDAC','MOSQ','SINDA','COMC','EUCF')", session.EmployeeClause,
                               session.ExtraClause, "GROUP BY ALLW_DED_CODE", "ORDER BY  ALLW_DED_CODE"});
  // The row counter runs on through both parts of the sheet: with two codes found, they take rows
  // 2 and 3 and the company totals start in row 4.
  Integer row = 2;
  for (; !AdsQueryAW->Eof(); AdsQueryAW->Next(), ++row) {
    TExcelRun::Write(range, "A" + IntToStr(row), FieldText(AdsQueryAW, "ALLW_DED_CODE"));
    // The sign is dropped, so deductions held as negative amounts appear as positive
    // contributions.
    TExcelRun::Write(range, "B" + IntToStr(row), AmountText(std::fabs(AdsQueryAW->FieldByName("AMOUNT")->AsFloat())));
  }
  AdsQueryAW->Close();

  OpenPeriodQuery(QryCostCtrCost,
                  {"SELECT SUM(SDF) AS SDF, SUM(FWL) AS FWL, SUM(NETT_WAGE) AS NETT_WAGE, SUM(TOTAL_CPF) AS TOTAL_CPF",
                   "FROM EMPLOYEE, P_HTRX", "WHERE EMPLOYEE.EMP_NO = P_HTRX.EMPCODE AND P_HTRX.PERIOD = :PERIOD",
                   session.EmployeeClause, session.ExtraClause});
  auto sum = [&](const char* field) { return QryCostCtrCost->FieldByName(field)->AsFloat(); };
  // The fields are read into this table while the query is open. The order of the entries is the
  // order of the lines on the sheet.
  const std::pair<const char*, double> totals[] = {
      // The levy in whole dollars, its cents dropped.
      {"Skilled Development Fund", std::trunc(sum("SDF"))},
      {"Foreign Worker Levy", sum("FWL")},
      {"CPF Contribution", sum("TOTAL_CPF")},
      {"Accrued Nett Pay", sum("NETT_WAGE")},
  };
  for (const auto& [label, amount] : totals) {
    TExcelRun::Write(range, "A" + IntToStr(row), label);
    TExcelRun::Write(range, "B" + IntToStr(row), AmountText(amount));
    ++row;
  }
  QryCostCtrCost->Close();
}

// Writes the sheets, saves the workbook under the name in Edit1 and clears up. The deduction and
// payment sheets may come before the allocation sheet because AddRange gets the sheet's index.
void TFormGLexcel2::BuildPayrollSummaryWorkbook() {
  TExcelRun run(OpExcel);
  WriteDeductionSheet(run);
  WriteSalaryPaymentSheet(run);
  TOpExcelRange* allocation = WriteAllocationSheet(run);
  FillContributionSheet(run);
  TExcelRun::FitColumn(allocation);
  // The names follow the sheet indexes 0 to 3 used in AddRange, not the order in which the sheets
  // were written.
  run.Finish({"Cost Centre Allocation", "Deduction", "Salary Payment", "CPF Contribution"}, Edit1->Text());
  // The table is closed before its rows are deleted, as in ClearColumnMap. An exception earlier on
  // skips this step, and the next run's ClearColumnMap then removes the rows.
  AdsTable1->Close();
  DeleteMapRows();
  AdsQueryALLW->Close();
}
