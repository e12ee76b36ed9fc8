// The Excel form's workbooks whose layout is fixed in the program: QOR's four-sheet payroll
// workbook and FELMOR's monthly salary summary. Cost centres get columns from C on, kept in
// the scratch map of P_HIST5 under the user "#EXCEL#" while the workbook is built.
//
// Every sheet is of the journal's run: its period, its "Select Period" choice and, for the pay
// rows, the employees its user serves and its session's clauses choose; the allowances those
// the posting read with the run's pay rows, and each total in cents as the journal posts it,
// so that the sheets' totals are those of the journal on the first sheet.
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/JournalCostCentre.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollStrings.h"
#include "app/posting/DeductionRule.h"
#include "app/posting/GLRunStatements.h"
#include "app/workbooks/ExcelFormRows.h"
#include "app/workbooks/ExcelWorkbook.h"
#include "app/workbooks/GLWorkbooks.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// A cell's name: its column's letters, then its row (appended in place, with no temporary for the
// letters to be put in front of).
String CellName(const String& column, Integer row) {
  String name = column;
  name += IntToStr(row);
  return name;
}

using excelform::FieldText;
using excelform::OpenWhenClosed;
using excelform::SetStatementLines;

const char* const kMapUser = "#EXCEL#";

using excelform::RunMonth;

// The allowances the posting read with the run's pay rows: of the run's cycles, of an employee
// with a pay row of the run; for a company whose pay rows take the allowances of their own
// cycle, of a pay row of the run of that cycle. The pay rows are named as literals.
String AllowancesOfRun(const TJournalRun& run) {
  const bool ownCycles = CompanyCodeTraits(run.CompanyCode).ProjectRows;
  TAdsQuery rows(nullptr);
  rows.SetAdsConnection(DataModule1->AdsConnection1);
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) rows.SetTablePassword("P_HTRX", kPayrollTablePassword);
  rows.SQL()->Add("SELECT DISTINCT EMPCODE, \"CYCLE\" FROM P_HTRX WHERE PERIOD = :PERIOD");
  rows.SQL()->Add(PayRowsOfRunClause(run));
  TParam* period = rows.ParamByName("PERIOD");
  period->SetDataType(ftString);
  period->SetParamType(ptInput);
  period->SetAsString(IntToStr(RunMonth(run).Period));
  rows.Open();
  std::set<String> keys;
  for (; !rows.Eof(); rows.Next())
    keys.insert(ownCycles ? FieldText(&rows, "EMPCODE") + "|" + FieldText(&rows, "CYCLE") : FieldText(&rows, "EMPCODE"));
  if (keys.empty()) return " AND 1 = 0";
  String list;
  for (const String& key : keys) list += (list.empty() ? "" : ",") + QuotedStr(key);
  const String column = ownCycles ? "P_DTRXAW.EMPCODE || '|' || P_DTRXAW.\"CYCLE\"" : "P_DTRXAW.EMPCODE";
  return AllowancesOfRunClause(run) + " AND " + column + " IN (" + list + ")";
}


// The condition that keeps the pay rows of the run user's employees (bound as :USERID), over
// EMPSERV joined to EMPLOYEE: EMP_NO is then named by its table.
const char* const kServedEmployees = "AND EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID";


// P_DTRXAW's rows of `items` (at least one), named as literals.
String ItemsAmong(const std::vector<String>& items) {
  String list;
  for (const String& item : items) list += (list.empty() ? "" : ",") + QuotedStr(item);
  return "AND P_DTRXAW.ALLW_DED_CODE IN (" + list + ")";
}

// One query's rows of `statement` with :PERIOD and :YEAR bound as text; `encrypted` names the
// payroll table it reads that is kept encrypted, if any.
void OpenWithMonth(TAdsQuery& rows, const String& statement, const excelform::TRunMonth& month,
                   const char* encrypted = nullptr) {
  rows.SetAdsConnection(DataModule1->AdsConnection1);
  if (encrypted && !DataModule1->AdsConnection1->IsDictionaryConnection())
    rows.SetTablePassword(encrypted, kPayrollTablePassword);
  rows.SQL()->Add(statement);
  for (const auto& [name, value] : {std::pair<const char*, Integer>{"PERIOD", month.Period}, {"YEAR", month.Year}}) {
    TParam* param = rows.Params()->FindParam(name);
    if (!param) continue;
    param->SetDataType(ftString);
    param->SetParamType(ptInput);
    param->SetAsString(IntToStr(value));
  }
  rows.Open();
}

// The items of the month the journal posts as deductions (DeductsByUsualSign, by their
// ALLOWNCE rows of the year, or by the side of the GL line that names them where their row
// does not say) but the community funds, which have a sheet of their own.
std::vector<String> DeductionItemsBesideFunds(const excelform::TRunMonth& month) {
  std::map<String, TItemSign> signs;
  {
    TAdsQuery rows(nullptr);
    OpenWithMonth(rows, "SELECT ALLOW_CODE, GL_IDENTIFIER, PAYCODE FROM ALLOWNCE WHERE \"YEAR\" = :YEAR", month);
    for (; !rows.Eof(); rows.Next())
      signs[FieldText(&rows, "ALLOW_CODE")] = {FieldText(&rows, "GL_IDENTIFIER"), FieldText(&rows, "PAYCODE")};
  }
  std::set<String> credited;
  {
    TAdsQuery rows(nullptr);
    OpenWithMonth(rows, "SELECT ALLOW_DED_CODE FROM GLBODY WHERE DEBIT_CREDIT = 'C'", month);
    for (; !rows.Eof(); rows.Next()) credited.insert(FieldText(&rows, "ALLOW_DED_CODE"));
  }
  TAdsQuery rows(nullptr);
  OpenWithMonth(rows, "SELECT DISTINCT ALLW_DED_CODE FROM P_DTRXAW WHERE PERIOD = :PERIOD ORDER BY ALLW_DED_CODE", month,
                "P_DTRXAW");
  std::vector<String> items;
  for (; !rows.Eof(); rows.Next()) {
    const String item = FieldText(&rows, "ALLW_DED_CODE");
    const auto sign = signs.find(item);
    if (!IsCommunityFund(item) &&
        DeductsByUsualSign(item, sign == signs.end() ? std::nullopt : std::optional<TItemSign>(sign->second),
                           credited.count(item) > 0))
      items.push_back(item);
  }
  return items;
}

// The scratch rows of every run go first: a run that failed may have left some.
void DeleteMapRows() {
  TAdsQuery query(nullptr);
  query.SetAdsConnection(DataModule1->AdsConnection1);
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) query.SetTablePassword("P_HIST5", kPayrollTablePassword);
  query.SQL()->Add(String("DELETE FROM P_HIST5 WHERE USERID = '") + kMapUser + "'");
  query.ExecSQL();
}

}  // namespace

void TGLWorkbooks::ClearColumnMap() {
  columnMap_->Close();
  DeleteMapRows();
  columnMap_->Open();
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) EnableTableEncryption(columnMap_, kPayrollTablePassword);
}

void TGLWorkbooks::MapColumn(const String& CostCentre, const String& Column) {
  columnMap_->Append();
  columnMap_->FieldByName("USERID")->SetAsString(kMapUser);
  columnMap_->FieldByName("DEPT_CODE")->SetAsString(CostCentre);
  columnMap_->FieldByName("COL_DESC1")->SetAsString(Column);
  columnMap_->Post();
}

String TGLWorkbooks::MappedColumn(const String& CostCentre) {
  if (!columnMap_->FindKey({Variant(String(kMapUser)), Variant(CostCentre)})) return String();
  return FieldText(columnMap_, "COL_DESC1");
}

void TGLWorkbooks::OpenPeriodQuery(TAdsQuery* Query, std::initializer_list<const char*> Encrypted,
                                   std::initializer_list<String> Lines) {
  SetStatementLines(Query, Lines);
  const std::pair<const char*, String> values[] = {
      {"PERIOD", IntToStr(RunMonth(Run).Period)},
      {"YEAR", IntToStr(RunMonth(Run).Year)},
      {"BANK_ID", "CHEQ"},
      {"USERID", Run.Session.UserCode}};
  for (const auto& [name, value] : values) {
    TParam* param = Query->Params()->FindParam(name);
    if (!param) continue;
    param->SetDataType(ftString);
    param->SetParamType(ptInput);
    param->SetAsString(value);
  }
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) {
    for (const char* table : Encrypted) Query->SetTablePassword(table, kPayrollTablePassword);
    // The pay rows are kept to the employees the run's user serves.
    Query->SetTablePassword("EMPSERV", kPayrollTablePassword);
  }
  Query->Open();
}

// The deductions by their item, not by the amount's sign: a reversed allowance is none, and a
// deduction paid back is one, above zero, as the journal posts them.
void TGLWorkbooks::WriteDeductionSheet(TExcelWorkbook& Workbook) {
  const TPayrollSession& session = Run.Session;
  // A year without deduction items has no rows to list.
  const std::vector<String> items = DeductionItemsBesideFunds(RunMonth(Run));
  if (!items.empty())
    OpenPeriodQuery(deductions_, {"EMPLOYEE", "P_DTRXAW"}, {"SELECT EMPLOYEE.EMP_NO AS EMP_NO,EMP_NAME,ALLW_DED_CODE,SUM(AMOUNT) AS AMOUNT",
                                   "FROM EMPLOYEE,P_DTRXAW,EMPSERV ",
                                   "WHERE EMPLOYEE.EMP_NO=P_DTRXAW.EMPCODE", kServedEmployees, session.EmployeeClause,
                                   session.ExtraClause, HiddenWagesOfRunClause(Run), AllowancesOfRun(Run),
                                   "AND P_DTRXAW.PERIOD=:PERIOD", ItemsAmong(items),
                                   "GROUP BY EMPLOYEE.EMP_NO,EMP_NAME,ALLW_DED_CODE", "ORDER BY", "EMP_NAME,ALLW_DED_CODE"});
  TOpExcelRange* range = Workbook.AddRange(1, "CustomerRange");
  if (!items.empty()) {
    deductions_->First();
    if (!deductions_->Eof() && !FieldText(deductions_, "EMP_NAME").empty())
      TExcelWorkbook::Populate(range, model_.get(), deductions_);
  }
  Workbook.ActivateSheet(0);
  TExcelWorkbook::FitColumn(range);
}

void TGLWorkbooks::WriteSalaryPaymentSheet(TExcelWorkbook& Workbook) {
  const TPayrollSession& session = Run.Session;
  const String payRows = PayRowsOfRunClause(Run);
  TOpExcelRange* range = Workbook.AddRange(2, "CustomerRange");
  const char* const heads[] = {"EMPLOYEE#", "EMPLOYEE NAME", "BANK CODE", "REFERENCE", "NETT WAGE"};
  for (int i = 0; i < 5; ++i)
    TExcelWorkbook::Write(range, String(1, static_cast<char>('A' + i)) + "1", heads[i], TCellFont::BoldUnderline);

  OpenPeriodQuery(nettPay_, {"EMPLOYEE", "P_HTRX"}, {"SELECT SUM(NETT_WAGE)  AS NETT_WAGE ", "FROM EMPLOYEE,P_HTRX,EMPSERV  ",
                                 "WHERE EMPLOYEE.EMP_NO=P_HTRX.EMPCODE AND P_HTRX.PERIOD=:PERIOD   ",
                                 kServedEmployees,
                                 "AND BANK_ID <> :BANK_ID ", session.EmployeeClause, session.ExtraClause,
                                 HiddenWagesOfRunClause(Run), payRows});
  const double bankTotal = nettPay_->FieldByName("NETT_WAGE")->AsFloat();
  OpenPeriodQuery(nettPay_, {"EMPLOYEE", "P_HTRX"},
                  {"SELECT EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.EMP_NO AS EMP_NO,EMP_NAME,SUM(NETT_WAGE)  AS NETT_WAGE, "
                   "BANK_ID,REFERENCE_NO ",
                   "FROM EMPLOYEE,P_HTRX,EMPSERV  ", "WHERE EMPLOYEE.EMP_NO=P_HTRX.EMPCODE AND P_HTRX.PERIOD=:PERIOD   ",
                   kServedEmployees, "AND BANK_ID = :BANK_ID ", session.EmployeeClause, session.ExtraClause,
                   HiddenWagesOfRunClause(Run), payRows,
                   "GROUP BY COST_CENTRE_CODE,EMPLOYEE.EMP_NO,EMP_NAME,REFERENCE_NO,BANK_ID", "ORDER BY",
                   "REFERENCE_NO,EMP_NAME"});
  Integer row = 2;
  for (nettPay_->First(); !nettPay_->Eof(); nettPay_->Next(), ++row) {
    const char* const fields[] = {"emp_no", "emp_name", "bank_id", "REFERENCE_NO", "nett_wage"};
    for (int i = 0; i < 5; ++i)
      TExcelWorkbook::Write(range, CellName(String(1, static_cast<char>('A' + i)), row), FieldText(nettPay_, fields[i]));
  }
  TExcelWorkbook::Write(range, CellName("A", row), "BANK GIRO");
  TExcelWorkbook::Write(range, CellName("C", row), "BANK GIRO");
  TExcelWorkbook::Write(range, CellName("E", row), AmountText(bankTotal));
  nettPay_->Close();
}

TOpExcelRange* TGLWorkbooks::WriteAllocationSheet(TExcelWorkbook& Workbook) {
  TOpExcelRange* range = Workbook.AddRange(0, "CustomerRange");
  ClearColumnMap();
  TExcelWorkbook::Write(range, "A1", "GLCODE", TCellFont::BoldUnderline);
  TExcelWorkbook::Write(range, "B1", "DESCRIPTION", TCellFont::BoldUnderline);
  OpenCostQuery(costCentres_,
                {"SELECT COST_CENTRE FROM GLCOST", RunUserRows("WHERE"), "GROUP BY COST_CENTRE", "ORDER BY COST_CENTRE"});
  std::vector<String> columns;
  for (; !costCentres_->Eof(); costCentres_->Next()) {
    const String costCentre = FieldText(costCentres_, "COST_CENTRE");
    const String column = CostCentreColumn(static_cast<Integer>(columns.size()));
    TExcelWorkbook::Write(range, column + "1", costCentre, TCellFont::BoldUnderline);
    MapColumn(costCentre, column);
    columns.push_back(column);
  }
  costCentres_->Close();

  // One row per account, in the order of the accounts' sequence.
  OpenCostQuery(costRows_, {"SELECT GLCOST.* FROM GLCOST, GLCODE", "WHERE GLCODE.GLCODE = GLCOST.GLCODE",
                             RunUserRows("AND"), "ORDER BY GLCODE.SEQ, GLCOST.GLCODE"});
  std::map<String, Integer> accountRows;
  Integer row = 1;
  for (; !costRows_->Eof(); costRows_->Next()) {
    const String account = FieldText(costRows_, "GLCODE");
    if (accountRows.count(account)) continue;
    accountRows[account] = ++row;
    TExcelWorkbook::Write(range, CellName("A", row), account);
    TExcelWorkbook::Write(range, CellName("B", row), FieldText(costRows_, "gldesc"));
    for (const String& column : columns) TExcelWorkbook::Write(range, CellName(column, row), "0.00");
  }

  // Each row's amount added into its cost centre's column; a cost centre without a column
  // keeps the column before it.
  String column;
  for (costRows_->First(); !costRows_->Eof(); costRows_->Next()) {
    const String mapped = MappedColumn(FieldText(costRows_, "COST_CENTRE"));
    if (!mapped.empty()) column = mapped;
    const String address = column + IntToStr(accountRows[FieldText(costRows_, "GLCODE")]);
    const double present = StrToFloatDef(TExcelWorkbook::CellText(range, address), 0);
    const double amount = RoundToDecimals(2, costRows_->FieldByName("AMOUNT")->AsFloat()).ToDouble();
    TExcelWorkbook::Write(range, address, AmountText(present + amount));
  }
  costRows_->Close();
  return range;
}

void TGLWorkbooks::FillContributionSheet(TExcelWorkbook& Workbook) {
  const TPayrollSession& session = Run.Session;
  TOpExcelRange* range = Workbook.AddRange(3, "CustomerRange");
  TExcelWorkbook::Write(range, "A1", "DESCRIPTION", TCellFont::BoldUnderline);
  TExcelWorkbook::Write(range, "B1", "AMOUNT", TCellFont::BoldUnderline);
  OpenPeriodQuery(funds_, {"EMPLOYEE", "P_DTRXAW"}, {"SELECT ALLW_DED_CODE,SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW,EMPLOYEE,EMPSERV  ",
                               "WHERE P_DTRXAW.PERIOD=:PERIOD AND EMPLOYEE.EMP_NO=P_DTRXAW.EMPCODE ", kServedEmployees,
                               ItemsAmong(CommunityFunds()), session.EmployeeClause,
                               session.ExtraClause, HiddenWagesOfRunClause(Run), AllowancesOfRun(Run), "GROUP BY ALLW_DED_CODE",
                               "ORDER BY  ALLW_DED_CODE"});
  Integer row = 2;
  for (; !funds_->Eof(); funds_->Next(), ++row) {
    TExcelWorkbook::Write(range, CellName("A", row), FieldText(funds_, "ALLW_DED_CODE"));
    // What is owed to the fund, as the journal credits it: a deduction's size, a refund below zero.
    const double owed = -funds_->FieldByName("AMOUNT")->AsFloat();
    TExcelWorkbook::Write(range, CellName("B", row), AmountText(owed == 0 ? 0.0 : owed));
  }
  funds_->Close();

  // The pay rows grouped as the posting groups them, each group's amount in cents as the
  // journal posts it: the sheet's totals are the journal's.
  const bool ownCycles = CompanyCodeTraits(Run.CompanyCode).ProjectRows;
  const String groups = ownCycles ? ", P_HTRX.\"CYCLE\", P_HTRX.COSTCENTE, P_HTRX.BUZ_TYPE_NEW" : "";
  OpenPeriodQuery(postedCosts_, {"P_HTRX", "EMPLOYEE"},
                  {"SELECT P_HTRX.EMPCODE, SUM(SDF) AS SDF, SUM(FWL) AS FWL, SUM(NETT_WAGE) AS NETT_WAGE,",
                   "SUM(TOTAL_CPF) AS TOTAL_CPF", "FROM EMPLOYEE, P_HTRX, EMPSERV",
                   "WHERE EMPLOYEE.EMP_NO = P_HTRX.EMPCODE AND P_HTRX.PERIOD = :PERIOD", kServedEmployees,
                   session.EmployeeClause, session.ExtraClause, HiddenWagesOfRunClause(Run), PayRowsOfRunClause(Run),
                   "GROUP BY P_HTRX.EMPCODE" + groups});
  std::map<String, Currency> posted;
  for (; !postedCosts_->Eof(); postedCosts_->Next())
    for (const char* field : {"SDF", "FWL", "NETT_WAGE", "TOTAL_CPF"})
      posted[field] += RoundToCents(postedCosts_->FieldByName(field)->AsCurrency());
  const std::pair<const char*, double> totals[] = {
      // The levy in whole dollars, its cents dropped.
      {"Skilled Development Fund", std::trunc(posted["SDF"].ToDouble())},
      {"Foreign Worker Levy", posted["FWL"].ToDouble()},
      {"CPF Contribution", posted["TOTAL_CPF"].ToDouble()},
      {"Accrued Nett Pay", posted["NETT_WAGE"].ToDouble()},
  };
  for (const auto& [label, amount] : totals) {
    TExcelWorkbook::Write(range, CellName("A", row), label);
    TExcelWorkbook::Write(range, CellName("B", row), AmountText(amount));
    ++row;
  }
  postedCosts_->Close();
}

void TGLWorkbooks::BuildPayrollSummaryWorkbook(const String& target) {
  TExcelWorkbook workbook(excel_.get());
  WriteDeductionSheet(workbook);
  WriteSalaryPaymentSheet(workbook);
  TOpExcelRange* allocation = WriteAllocationSheet(workbook);
  FillContributionSheet(workbook);
  TExcelWorkbook::FitColumn(allocation);
  workbook.Finish({"Cost Centre Allocation", "Deduction", "Salary Payment", "CPF Contribution"}, target);
  columnMap_->Close();
  DeleteMapRows();
  deductions_->Close();
}

String TGLWorkbooks::CostCentreHeading(const String& CostCentre) {
  if (codes_->FindKey({Variant(String("CST")), Variant(CostCentre)})) {
    const String mapCode = FieldText(codes_, "MAPCODE");
    if (!mapCode.empty()) return mapCode;
  }
  return CostCentre;
}

void TGLWorkbooks::OpenDebitCostCentres() {
  OpenCostQuery(costCentres_, {"SELECT COST_CENTRE FROM GLCOST", "WHERE DEBIT_CREDIT='D'", RunUserRows("AND"),
                                  "GROUP BY COST_CENTRE", "ORDER BY COST_CENTRE"});
}

void TGLWorkbooks::FillHeadCountBlock(TOpExcelRange* Range) {
  const String user = Run.Session.UserCode;
  TAdsQuery* counts = countedHeads_;
  SetStatementLines(counts, {"select * from p_hist3 where userid=:userid"});
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) counts->SetTablePassword("p_hist3", kPayrollTablePassword);
  counts->SetRequestLive(true);
  TParam* userParam = counts->ParamByName("userid");
  userParam->SetDataType(ftString);
  userParam->SetParamType(ptInput);
  userParam->SetAsString(user);
  counts->Open();
  counts->SetIndexFieldNames("USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID");
  // The counts are kept by the employees' own cost centres, the columns by the journal's,
  // which a cost centre's CTRSETUP row may name differently: each count goes to the column
  // its cost centre posts to, summed where several meet there.
  OpenWhenClosed(journalCostCentres_);
  auto journalCostCentre = [&](const String& costCentre) { return JournalCostCentreName(journalCostCentres_, costCentre); };
  std::map<std::pair<String, String>, double> counted;
  for (counts->First(); !counts->Eof(); counts->Next())
    counted[{FieldText(counts, "DEPT_CODE"), journalCostCentre(FieldText(counts, "CAT_CODE"))}] +=
        counts->FieldByName("COL_VAL1")->AsFloat();
  auto count = [&](const String& classification, const String& costCentre, String& text) {
    const auto found = counted.find({classification, costCentre});
    if (found == counted.end()) return false;
    text = FloatToStr(found->second);
    return true;
  };

  // The debit cost centres' columns, then the TOTAL column under "#01".
  std::vector<std::pair<String, String>> columns;
  OpenDebitCostCentres();
  for (; !costCentres_->Eof(); costCentres_->Next()) {
    const String costCentre = FieldText(costCentres_, "COST_CENTRE");
    const String column = CostCentreColumn(static_cast<Integer>(columns.size()));
    TExcelWorkbook::Write(Range, column + "3", CostCentreHeading(costCentre), TCellFont::Bold);
    MapColumn(costCentre, column);
    columns.emplace_back(costCentre, column);
  }
  const String lastCostCentreColumn = columns.empty() ? String("B") : columns.back().second;
  const String totalColumn = CostCentreColumn(static_cast<Integer>(columns.size()));
  TExcelWorkbook::Write(Range, totalColumn + "3", "TOTAL", TCellFont::Bold);
  MapColumn("#01", totalColumn);
  columns.emplace_back("#01", totalColumn);

  Integer row = 4;
  classifications_->Close();
  classifications_->Open();
  for (; !classifications_->Eof(); classifications_->Next(), ++row) {
    const String classification = FieldText(classifications_, "CODE");
    TExcelWorkbook::Write(Range, CellName("A", row), FieldText(classifications_, "DESC"), TCellFont::Bold);
    for (const auto& [costCentre, column] : columns) {
      String text = "0.00";
      count(classification, costCentre, text);
      TExcelWorkbook::Write(Range, CellName(column, row), text, TCellFont::Bold);
    }
  }
  classifications_->Close();

  // After one empty row, each cost centre's total and their sum.
  const String totals = IntToStr(++row);
  TExcelWorkbook::Write(Range, "A" + totals, "Total");
  for (const auto& [costCentre, column] : columns) {
    if (costCentre == "#01") continue;
    String text;
    if (count("#01", costCentre, text)) TExcelWorkbook::Write(Range, column + totals, text, TCellFont::Bold);
  }
  TExcelWorkbook::Write(Range, totalColumn + totals, "=SUM(C$" + totals + ":" + lastCostCentreColumn + "$" + totals + ")");
}

void TGLWorkbooks::BuildSalarySummary(const String& target) {
  const TPayrollSession& session = Run.Session;
  TExcelWorkbook workbook(excel_.get());
  workbook.ActivateSheet(0);
  TOpExcelRange* range = workbook.AddRange(0, "CustomerRange");
  // The row-19 descriptions go through an item of their own: only the first of them changes
  // its alignment (an item sends an alignment only when it differs from its last one).
  TOpExcelRange* descriptions = workbook.AddRange(0);
  codes_->Close();
  codes_->Open();
  ClearColumnMap();

  const excelform::TRunMonth runMonth = RunMonth(Run);
  const TDateTime month = EncodeDate(static_cast<Word>(runMonth.Year), static_cast<Word>(runMonth.Month), 1);
  TExcelWorkbook::Write(range, "A2",
                   "MONTHLY SALARY SUMMAY REPORT FOR THE MONTH OF :" + FormatDateTime("mmmm yyyy", month) + " - " +
                       session.ReportTitle,
                   TCellFont::Bold, false, TCellAlign::Center);
  FillHeadCountBlock(range);

  ClearColumnMap();
  TExcelWorkbook::Write(range, "A18", "SHOP NO", TCellFont::Bold, false, TCellAlign::Left);
  TExcelWorkbook::Write(range, "B19", "A/C CODE", TCellFont::Bold, false, TCellAlign::Center);
  std::vector<String> columns;
  OpenDebitCostCentres();
  for (; !costCentres_->Eof(); costCentres_->Next()) {
    const String costCentre = FieldText(costCentres_, "COST_CENTRE");
    const String column = CostCentreColumn(static_cast<Integer>(columns.size()));
    TExcelWorkbook::Write(range, column + "18", CostCentreHeading(costCentre), TCellFont::Bold);
    if (codes_->FindKey({Variant(String("CST")), Variant(costCentre)}))
      TExcelWorkbook::Write(descriptions, column + "19", FieldText(codes_, "DESC"), TCellFont::BoldUnderline, false,
                       TCellAlign::Center);
    else
      ShowMessage("unable to locate Code : " + costCentre);
    MapColumn(costCentre, column);
    columns.push_back(column);
  }
  costCentres_->Close();
  const String lastColumn = columns.empty() ? String("B") : columns.back();
  const String totalColumn = CostCentreColumn(static_cast<Integer>(columns.size()));
  TExcelWorkbook::Write(range, totalColumn + "19", "TOTAL", TCellFont::Bold);

  // One row per debit account from row 20; the account's CELL keeps its row.
  OpenWhenClosed(accountCells_);
  OpenCostQuery(costRows_, {"SELECT SEQ, GLCOST.GLCODE, GLLINE, \"DESC\" FROM GLCOST, GLCODE",
                             "WHERE GLCODE.GLCODE=GLCOST.GLCODE", "AND GLCOST.DEBIT_CREDIT='D'", RunUserRows("AND"),
                             "GROUP BY GLCOST.GLCODE, GLLINE, SEQ, \"DESC\"", "ORDER BY SEQ,GLCOST.GLCODE"});
  Integer row = 20;
  for (; !costRows_->Eof(); costRows_->Next(), ++row) {
    const String account = FieldText(costRows_, "GLCODE");
    TExcelWorkbook::Write(range, CellName("A", row), FieldText(costRows_, "DESC"), TCellFont::Bold);
    TExcelWorkbook::Write(range, CellName("B", row), "'" + account, TCellFont::Bold);
    for (const String& column : columns) TExcelWorkbook::Write(range, CellName(column, row), "0.00");
    if (accountCells_->FindKey({Variant(account)})) {
      accountCells_->Edit();
      accountCells_->FieldByName("CELL")->SetAsInteger(row);
      accountCells_->Post();
    }
  }

  // The amounts by cost centre into the accounts' rows, each row with its TOTAL formula.
  OpenCostQuery(costRows_, {"SELECT SUM(AMOUNT) AS AMOUNT, COST_CENTRE, GLCOST.GLCODE, GLLINE, SEQ FROM GLCOST,GLCODE",
                             "WHERE DEBIT_CREDIT='D'", "AND GLCODE.GLCODE=GLCOST.GLCODE", RunUserRows("AND"),
                             "GROUP BY COST_CENTRE,GLCOST.GLCODE,GLLINE,SEQ", "ORDER BY SEQ,GLCOST.GLCODE"});
  Integer last = 19;
  for (; !costRows_->Eof(); costRows_->Next()) {
    if (!accountCells_->FindKey({Variant(FieldText(costRows_, "GLCODE"))})) continue;
    last = accountCells_->FieldByName("CELL")->AsInteger();
    const String r = IntToStr(last);
    TExcelWorkbook::Write(range, totalColumn + r, InCents("SUM(C$" + r + ":" + lastColumn + "$" + r + ")"), TCellFont::Keep,
                     true);
    const String address = MappedColumn(FieldText(costRows_, "COST_CENTRE")) + r;
    const double present = StrToFloatDef(TExcelWorkbook::CellText(range, address), 0);
    TExcelWorkbook::Write(range, address, AmountText(present + costRows_->FieldByName("AMOUNT")->AsFloat()));
  }
  costRows_->Close();

  // The column totals below the accounts.
  const String r = IntToStr(last);
  const String totals = IntToStr(last + 1);
  TExcelWorkbook::Write(range, "A" + totals, "TOTAL", TCellFont::Bold, false, TCellAlign::Left);
  std::vector<String> summed = columns;
  summed.push_back(totalColumn);
  for (const String& column : summed)
    TExcelWorkbook::Write(range, column + totals, InCents("SUM(" + column + "$20:" + column + "$" + r + ")"), TCellFont::Keep,
                     true);

  // The credit side.
  const Integer heads = last + 4;
  TExcelWorkbook::Write(range, CellName("A", heads), "PAYMENT BREAKDOWN", TCellFont::BoldUnderline);
  TExcelWorkbook::Write(range, CellName("B", heads), "AMOUNT", TCellFont::BoldUnderline);
  TExcelWorkbook::Write(range, CellName("C", heads), "CREDIT ENTRY", TCellFont::BoldUnderline);
  OpenCostQuery(costRows_, {"SELECT AMOUNT, GLCODE, GLDESC, CHAR1 FROM GLCOST", "WHERE DEBIT_CREDIT='C'",
                             RunUserRows("AND"), "ORDER BY GLCODE, GLDESC"});
  Integer m = last + 6;
  for (; !costRows_->Eof(); costRows_->Next(), ++m) {
    const String at = IntToStr(m);
    TExcelWorkbook::Write(range, "A" + at, FieldText(costRows_, "GLDESC") + FieldText(costRows_, "CHAR1"), TCellFont::Bold);
    TExcelWorkbook::Write(range, "B" + at, AmountText(costRows_->FieldByName("AMOUNT")->AsFloat()), TCellFont::Keep, true);
    TExcelWorkbook::Write(range, "C" + at, FieldText(costRows_, "GLCODE"), TCellFont::Bold);
  }
  costRows_->Close();
  TExcelWorkbook::Write(range, CellName("A", m), "TOTAL SALARIES & CPF : ", TCellFont::Bold);
  TExcelWorkbook::Write(range, CellName("B", m), InCents("SUM(B$" + IntToStr(last + 5) + ":B$" + IntToStr(m - 1) + ")"),
                   TCellFont::Bold, true);
  const String difference = IntToStr(m + 2);
  TExcelWorkbook::Write(range, "A" + difference, "Difference must be zero : ", TCellFont::Bold);
  TExcelWorkbook::Write(range, "B" + difference, InCents(totalColumn + totals + "-B" + IntToStr(m)), TCellFont::Bold, true);

  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"MONTHLY SALARY SUMMARY"}, target);
  columnMap_->Close();
  DeleteMapRows();
  countedHeads_->Close();
}
