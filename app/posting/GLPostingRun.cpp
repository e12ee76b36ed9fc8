// The passes of the posting run: the run's statements, the emptying of GLCOST, the error pass,
// the pass over the employees and the final sign pass.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollStrings.h"
#include "app/base/PayrollTransaction.h"
#include "app/posting/DataGL1.h"
#include "app/posting/FinalEntry.h"
#include "app/posting/GLRunStatements.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"

namespace {

constexpr const char* kTerminated = "Processing terminated";

}  // namespace

void TDataGL1::StopWhenTerminated(bool stepAllowed) {
  // A stopped pass would leave the later passes working on part of the period.
  if (!stepAllowed) throw Exception(kTerminated);
}

void TDataGL1::ComputeGLCost() {
  AdsTableGLTYPE->First();
  OverrideFlag = !AdsTableGLTYPE->Eof();
  // The GL file mode: the error pass looks the pay items up in GLFILE.
  if (run_.DetailFlag) {
    AdsTable1->Close();
    AdsTable1->SetTableName("GLFILE");
    AdsTable1->SetIndexFieldNames("ALLOW_DED_CODE");
    AdsTable1->Open();
  }
  // Also with GLTYPE.adt empty when the claims and their allowances are both posted in detail.
  overrideRoute_ = OverrideFlag || (run_.AlwDtlFlag && run_.MedicalFlag);
  hasDebitColumn_ = wwTableGLCOST->FindField("DEBIT") != nullptr;
  // Error, trial, CPF and claim rows included: the user's next run, error report and trial
  // check see only rows of the user's code.
  if (CompanyCodeTraits(run_.CompanyCode).GLCostByUser)
    wwTableGLCOST->OnNewRecord = TDataSetNotifyEvent(this, &TDataGL1::StampUserCode);

  wwTableGLCOST->SetIndexFieldNames("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
  AdsQueryCPF->Close();
  AdsQueryCPF->SQL()->Clear();
  AddLines(AdsQueryCPF->SQL(), {"SELECT P_HTRX.\"EMPCODE\" , P_htrx.\"PERIOD\" , P_HTRX.\"CYCLE\",",
                                " P_htrx.\"CPFEMPER\"", "FROM P_htrx", "WHERE P_htrx.\"PERIOD\" =:period"});
  AdsQueryCPF->ParamByName("period")->SetAsString(run_.Period);
  AdsQueryCPF->Open();
  ReadEmployerCPFOfRuns();

  const TCompanyCodeTraits& company = CompanyCodeTraits(run_.CompanyCode);
  if (company.ProjectRows) ReadInvoiceTypeAccounts();
  if (run_.MedicalFlag || LayoutCodeTraits(run_.LayoutCode).ClaimsOfPayRuns) OpenClaimsQuery();

  OpenNettPayQuery();
  OpenPayHeaderQuery();
  // One read of the period's items serves both the error pass (totals by item) and the
  // employees' pass (amounts by employee and item; by employee, cycle and item for a company
  // whose pay rows take the allowances of their own cycle, all cycles read at once).
  OpenAllowanceQuery("D", company.ProjectRows ? String() : String("S"));
  ReadAllowanceRows();

  WritePostings();
}

void TDataGL1::WritePostings() {
  // Every pass but the error pass's ending with error rows ends in the journal; a stop in any
  // of them writes back what GLCOST held before the run (also where the pass's own transaction
  // does nothing: a trial check holds one for its whole click, which commits).
  SaveRowsBeforeRun();
  try {
    {
      TPayrollTransaction errorPass;
      EmptyGLCost();
      if (WriteErrorRows()) {
        errorPass.Commit();
        errorRowsWritten_ = true;
        return;
      }
    }
    // The later passes start after the employees' rows are committed (they join GLCOST with
    // other tables): each pass takes its own writes back when it stops, and the journal then
    // goes the same way.
    WriteJournal();
  } catch (...) {
    TakeBackJournal();
    throw;
  }
}

void TDataGL1::WriteJournal() {
  {
    TPayrollTransaction postingPass;
    EmptyGLCost();
    ReadGLStructure();
    ReadPayItems();
    ReadNettPayRows();
    if (run_.DetailFlag) ReadFileAccounts();
    AdsTableGLTYPE->SetIndexFieldNames(CompanyCodeTraits(run_.CompanyCode).OverrideByCostCentre
                                           ? "COST_CENTRE_CODE;ALLOW_DED_CODE"
                                           : "ALLOW_DED_CODE;GLCODE");
    SDFTotal = Currency();
    Category = "CST";
    StopAtAmountsWithoutPlace();
    PostEmployeesCollected();
    AdsTableGLTYPE->SetIndexFieldNames("COST_CENTRE_CODE;ALLOW_DED_CODE");
    // After every employee's rows are written: a claim adds into a row of the same key.
    if (run_.MedicalFlag) PostClaims();
    postingPass.Commit();
  }

  const bool headCount = CompanyCodeTraits(run_.CompanyCode).HeadCountRun;
  if (!headCount && !run_.Trial) AdjustSDFCents();
  if (run_.DetailFlag) {
    ReadSupplementaryAccounts();
    // Read before the conversion's writes: a statement on GLCOST runs outside a pass.
    const std::vector<DetailRow> detailRows = ReadDetailRows();
    TPayrollTransaction conversion;
    ConvertDetailRows(detailRows);
    conversion.Commit();
  }
  if (headCount) {
    // Its counts too are taken back by a stop.
    TPayrollTransaction headCountPass;
    BuildHeadCount();
    headCountPass.Commit();
  } else {
    TPayrollTransaction finalPass;
    FinalPass();
    finalPass.Commit();
  }
}

void TDataGL1::TakeBackJournal() {
  // By one statement, without progress steps (a stop the operator asked for must not stop
  // this too), whatever the stopped pass left the cursor doing; then the rows of before the
  // run are written back in the same transaction, and the cursor shows GLCOST as it was.
  try {
    wwTableGLCOST->Cancel();
    wwTableGLCOST->Close();
    TStrings* sql = AdsQuerySDFGL->SQL();
    AdsQuerySDFGL->Close();
    sql->Clear();
    // Where users share GLCOST, only this user's rows are the run's.
    const bool byUser = CompanyCodeTraits(run_.CompanyCode).GLCostByUser;
    sql->Add(byUser ? "DELETE FROM GLCOST WHERE USERID=:userid" : "DELETE FROM GLCOST");
    if (byUser) {
      TParam* user = AdsQuerySDFGL->ParamByName("userid");
      user->SetDataType(ftString);
      user->SetAsString(run_.Session.UserCode);
    }
    {
      TPayrollTransaction takeBack;
      AdsQuerySDFGL->ExecSQL();
      AdsQuerySDFGL->Close();
      wwTableGLCOST->Open();
      RestoreRowsBeforeRun();
      if (IPostingFaults* faults = PlantedPostingFaults(); faults && faults->FailsTakeBackNow())
        throw Exception("the write was refused");
      takeBack.Commit();
    }
  } catch (const std::exception& failure) {
    // Rolled back, GLCOST holds what the passes committed before the stop (the emptying of the
    // user's rows at least): the user is told, then the stop's own message follows.
    ShowMessage("GLCOST could not be written back as it was before the run (" + String(failure.what()) +
                "): it may lack rows it held before the run or hold part of this run's journal. Preview the "
                "journal again before it is used !");
  }
}

void TDataGL1::RestoreRowsBeforeRun() {
  // As they were: no stamp of the run's user over a row's own.
  const TDataSetNotifyEvent stamp = wwTableGLCOST->OnNewRecord;
  wwTableGLCOST->OnNewRecord = TDataSetNotifyEvent();
  try {
    for (const SavedRow& row : rowsBeforeRun_) {
      wwTableGLCOST->Append();
      for (const auto& [name, value] : row.values) wwTableGLCOST->FieldByName(name)->SetValue(value);
      wwTableGLCOST->Post();
    }
  } catch (...) {
    wwTableGLCOST->OnNewRecord = stamp;
    throw;
  }
  wwTableGLCOST->OnNewRecord = stamp;
}

void TDataGL1::OpenPayHeaderQuery() {
  const bool projectRows = CompanyCodeTraits(run_.CompanyCode).ProjectRows;
  TStrings* sql = wwQueryHTRX->SQL();
  wwQueryHTRX->Close();
  // Built as one change: the query reads the statement's parameters again at every change.
  AsOneChange(sql, [&] {
    sql->Clear();
    AddLines(sql, {"SELECT P_HTRX.\"PERIOD\" ,", "P_HTRX.\"EMPCODE\" ,", "Employee.\"LOCATION_CODE\",",
                   "Employee.\"Category_Code\",", "Employee.\"COST_CENTRE_CODE\",", "Employee.\"JOB_GRADE_CODE\",",
                   "Employee.\"DIVISION_CODE\",", "Employee.\"OCCUPATION_CODE\","});
    if (projectRows) AddLines(sql, {"P_HTRX.\"COSTCENTE\",", "P_HTRX.\"BUZ_TYPE_NEW\",", "P_HTRX.\"CYCLE\","});
    AddLines(sql, {"sum( P_HTRX.\"BASIC\" ) AS BASIC,", "sum( P_HTRX.\"TOTAL_NPL\" )AS TOTAL_NPL ,",
                   "sum( P_HTRX.\"CPFEMPER\" ) AS CPFEMPER,", "sum( P_HTRX.\"CPFEMPEE\" ) AS CPFEMPEE,",
                   "sum( P_HTRX.\"FWL\" ) AS FWL,", "sum( P_HTRX.\"SDF\" ) AS SDF,",
                   "sum( P_HTRX.\"ANLV_BAL\" ) AS ANLV_BAL,", "sum( P_HTRX.\"OTAMT\" ) AS OTAMT,",
                   "sum( P_HTRX.\"SHIFTAMT\" ) AS SHIFTAMT,", "sum( P_HTRX.\"RESTAMT\" )  AS RESTAMT,",
                   "sum( P_HTRX.\"CPF_WAGE\" ) AS CPFWAGE ,", "sum( P_HTRX.\"TOTAL_CPF\" ) AS TOTAL_CPF ,",
                   "sum( P_HTRX.\"NETT_WAGE\" ) AS NETT_WAGE ,", "sum( P_HTRX.\"GROSS_WAGE\" ) AS GROSS_WAGE",
                   "FROM \"P_HTRX.ADT\" P_HTRX,\"Employee.ADT\" Employee", ", \"EMPSERV.ADT\" EMPSERV",
                   "WHERE ( Employee.EMP_NO = P_HTRX.EMPCODE )", "and( P_HTRX.\"PERIOD\" =:PERIOD  )",
                   "  AND ( EMPSERV.USERID =  :USERID )", "  AND ( P_HTRX.EMPCODE = EMPSERV.EMP_NO )"});
    sql->Add(PayRowsOfRunClause(run_));
    sql->Add(HiddenWages());
    AddExtraClauses(sql, run_.Session);
    AddLines(sql, {"GROUP BY", "P_HTRX.\"EMPCODE\" , P_HTRX.\"PERIOD\" ,Employee.\"Category_Code\"",
                   ",Employee.\"LOCATION_CODE\"", ",Employee.\"COST_CENTRE_CODE\"", ",Employee.\"DIVISION_CODE\"",
                   ",Employee.\"JOB_GRADE_CODE\" ", ",Employee.\"OCCUPATION_CODE\""});
    if (projectRows) AddLines(sql, {",P_HTRX.\"COSTCENTE\",", "P_HTRX.\"CYCLE\",", " P_HTRX.\"BUZ_TYPE_NEW\" "});
  });
  OpenWithPeriodAndUser(wwQueryHTRX, run_.Period, run_.Session.UserCode);
}

void TDataGL1::OpenNettPayQuery() {
  TStrings* sql = TableEmpTrxHdr->SQL();
  TableEmpTrxHdr->Close();
  AsOneChange(sql, [&] {
    sql->Clear();
    AddLines(sql, {"SELECT", " P_HTRX.\"EMPCODE\" ,", " sum(P_HTRX.\"NETT_WAGE\") as nett_wage ,",
                   " EMP_BNK.\"BANK_ID\" ,", " EMP_BNK.\"BANK_AC_NO\" ,", " EMP_BNK.\"BANK_CODE\" ,",
                   " EMP_BNK.\"BANK_BRANCH\" ,", " sum(EMP_BNK.\"PERCENT\") as PerCent", "FROM",
                   " \"EMPLOYEE.ADT\" EMPLOYEE ,", " \"EMP_BNK.ADT\" EMP_BNK ,", " \"P_HTRX.ADT\" P_HTRX",
                   ", \"EMPSERV.ADT\" EMPSERV", "WHERE ( P_HTRX.EMPCODE = EMPLOYEE.EMP_NO )",
                   "  AND ( P_HTRX.EMPCODE = EMPSERV.EMP_NO )", "  AND ( EMPSERV.USERID =  :USERID )", "  AND",
                   " ( P_HTRX.EMPCODE = EMP_BNK.EMP_CODE )", "  AND", " (  P_HTRX.\"PERIOD\" = :PERIOD )"});
    // A company that runs by week takes its nett pay from the pay rows.
    if (!CompanyCodeTraits(run_.CompanyCode).WeeklyRuns)
      sql->Add(CycleClause("P_HTRX", run_.PayRun));
    AddExtraClauses(sql, run_.Session);
    AddLines(sql, {"Group By", " P_HTRX.\"EMPCODE\" ,", " EMP_BNK.\"BANK_ID\" ,", " EMP_BNK.\"BANK_AC_NO\" ,",
                   " EMP_BNK.\"BANK_CODE\" ,", " EMP_BNK.\"BANK_BRANCH\"", "ORDER BY", " P_HTRX.\"EMPCODE\""});
  });
  OpenWithPeriodAndUser(TableEmpTrxHdr, run_.Period, run_.Session.UserCode);
}

void TDataGL1::OpenAllowanceQuery(const String& Kind, const String& Cycle) {
  const bool perEmployee = Kind == "D";
  // A company whose pay rows take their own cycle's allowances: a cycle names it (bound, as
  // it comes from the data); none reads every cycle's, by cycle. Other companies ask the dialog.
  const bool ownCycles = CompanyCodeTraits(run_.CompanyCode).ProjectRows;
  const bool byCycle = ownCycles && perEmployee && Cycle.empty();
  const bool cycleBound = ownCycles && perEmployee && !byCycle;
  TStrings* sql = wwQueryHTRXAW->SQL();
  wwQueryHTRXAW->Close();
  AsOneChange(sql, [&] {
    sql->Clear();
    if (perEmployee)
      AddLines(sql, {"SELECT Employee.\"EMP_NO\" ,", "Employee.\"DEPARTMENT_CODE\" ,", "Employee.\"DIVISION_CODE\" ,",
                     "Employee.\"COST_CENTRE_CODE\" ,", "P_DTRXAW.\"PERIOD\" ,", "P_DTRXAW.\"ALLW_DED_CODE\" ,"});
    else
      sql->Add("SELECT P_DTRXAW.\"ALLW_DED_CODE\" ,");
    if (byCycle) sql->Add("P_DTRXAW.\"CYCLE\" ,");
    AddLines(sql, {"sum( P_DTRXAW.\"AMOUNT\" )   AS AMOUNT", "FROM \"Employee.ADT\" Employee , \"P_DTRXAW.ADT\" P_DTRXAW",
                   ", \"EMPSERV.ADT\" EMPSERV", "WHERE ( Employee.EMP_NO = P_DTRXAW.EMPCODE )",
                   "AND ( P_DTRXAW.\"PERIOD\" =:PERIOD )", "  AND ( EMPSERV.USERID =  :USERID )",
                   "  AND (Employee.EMP_NO = EMPSERV.EMP_NO )"});
    if (cycleBound) sql->Add(" AND P_DTRXAW.\"CYCLE\" = :CYCLE");
    else if (!ownCycles) sql->Add(CycleClause("P_DTRXAW", run_.PayRun));
    AddExtraClauses(sql, run_.Session);
    sql->Add("GROUP BY");
    if (perEmployee)
      AddLines(sql, {" Employee.\"EMP_NO\" , P_DTRXAW.\"ALLW_DED_CODE\" , P_DTRXAW.\"PERIOD\" ,",
                     "Employee.\"COST_CENTRE_CODE\" , Employee.\"DIVISION_CODE\" , Employee.\"DEPARTMENT_CODE\""});
    if (byCycle) sql->Add(", P_DTRXAW.\"CYCLE\"");
    if (perEmployee)
      AddLines(sql, {"ORDER BY EMPLOYEE.EMP_NO,P_DTRXAW.ALLW_DED_CODE,P_DTRXAW.PERIOD,",
                     "Employee.COST_CENTRE_CODE,Employee.DIVISION_CODE,Employee.DEPARTMENT_CODE"});
    else
      AddLines(sql, {"P_DTRXAW.\"ALLW_DED_CODE\"", "ORDER BY P_DTRXAW.ALLW_DED_CODE"});
  });
  wwQueryHTRXAW->UnPrepare();
  if (cycleBound) {
    TParam* cycle = wwQueryHTRXAW->ParamByName("cycle");
    cycle->SetDataType(ftString);
    cycle->SetAsString(Cycle);
  }
  OpenWithPeriodAndUser(wwQueryHTRXAW, run_.Period, run_.Session.UserCode);
}

void TDataGL1::SaveRowsBeforeRun() {
  rowsBeforeRun_.clear();
  for (wwTableGLCOST->First(); !wwTableGLCOST->Eof(); wwTableGLCOST->Next()) {
    SavedRow& row = rowsBeforeRun_.emplace_back();
    for (Integer i = 0; i < wwTableGLCOST->FieldCount(); ++i) {
      TField* field = wwTableGLCOST->Fields()->Fields(i);
      row.values.emplace_back(field->FieldName(), field->Value());
    }
  }
}

void TDataGL1::EmptyGLCost() {
  ShowProgress(wwTableGLCOST->RecordCount(), "Process GL");
  wwTableGLCOST->First();
  while (!wwTableGLCOST->Eof()) {
    StopWhenTerminated(StepProgress());
    wwTableGLCOST->Delete();
  }
}

bool TDataGL1::WriteErrorRows() {
  const String year = run_.Period.substr(0, 4);
  ShowProgress(static_cast<Integer>(allowanceTotals_.size()), "Check Allowance/Deduction...");
  for (const auto& [code, total] : allowanceTotals_) {
    StopWhenTerminated(StepProgress());
    if (code.empty() || AdsTable1->FindKey({Variant(code)})) continue;
    ItemDescription = AdsTableAllw->FindKey({Variant(code), Variant(year)})
                          ? AdsTableAllw->FieldByName("DESC")->AsString()
                          : code;
    if (wwTableGLCOST->FindKey({Variant(String("X")), Variant(String("X")), Variant(ItemDescription)})) {
      wwTableGLCOST->Edit();
    } else {
      wwTableGLCOST->Append();
      GLCostField("DEBIT_CREDIT")->SetAsString("X");
      GLCostField("COST_CENTRE")->SetAsString("X");
      GLCostField("GLCODE")->SetAsString(ItemDescription);
      GLCostField("EMPCODE")->SetAsString(code);
    }
    TField* amount = GLCostField("AMOUNT");
    amount->SetAsCurrency(amount->AsCurrency() + total);
    wwTableGLCOST->Post();
  }
  // Any error row counts, wherever the cursor stands.
  return wwTableGLCOST->FindKey({Variant(String("X"))});
}

void TDataGL1::PostEmployees() {
  const String& source = DataModule1->GLTypeText;
  const bool projectRows = CompanyCodeTraits(run_.CompanyCode).ProjectRows;
  wwQueryHTRX->First();
  RowCount = wwQueryHTRX->RecordCount();
  ShowProgress(RowCount, "Process GL... ");
  while (!wwQueryHTRX->Eof()) {
    StopWhenTerminated(StepProgress());
    // As it is posted, in cents: the cents taken off then leave whole dollars.
    SDFTotal += HeaderAmount("SDF");
    Employee = wwQueryHTRX->FieldByName("EMPCODE")->AsString();
    if (projectRows) {
      Category = wwQueryHTRX->FieldByName("BUZ_TYPE_NEW")->AsString();
      payCycle_ = wwQueryHTRX->FieldByName("CYCLE")->AsString();
    } else if (source == "EMP") Category = Employee;
    else if (source == "OCCP") Category = wwQueryHTRX->FieldByName("OCCUPATION_CODE")->AsString();
    else if (DataModule1->JobGradeFlag) Category = wwQueryHTRX->FieldByName("JOB_GRADE_CODE")->AsString();
    else if (DataModule1->GLTypeFlag) Category = wwQueryHTRX->FieldByName("Category_Code")->AsString();
    else if (DataModule1->ClassFlag) Category = wwQueryHTRX->FieldByName("DIVISION_CODE")->AsString();
    employeeSought_ = false;
    SumNettPayByBank();
    CountCostCentreRows();
    if (run_.DetailFlag) PostEmployeeByFile();
    else PostEmployeeByLines();
    WriteTrialRows(true);
    ShowProgress(RowCount, "Process Employee #" + Employee);
    wwQueryHTRX->Next();
  }
}

// Before any row is written: an amount the journal would leave out stops the run, and GLCOST
// then holds no half-posted journal.
void TDataGL1::StopAtAmountsWithoutPlace() {
  run_.DetailFlag ? StopAtFileRowsPostingCPFTwice() : StopAtLineNamingCPFTwice();
  const bool projectRows = CompanyCodeTraits(run_.CompanyCode).ProjectRows;
  for (wwQueryHTRX->First(); !wwQueryHTRX->Eof(); wwQueryHTRX->Next()) {
    Employee = wwQueryHTRX->FieldByName("EMPCODE")->AsString();
    if (projectRows) payCycle_ = wwQueryHTRX->FieldByName("CYCLE")->AsString();
    StopAtNettPayOutsideAccounts();
    if (run_.DetailFlag) StopAtAmountsWithoutFileRow();
  }
  wwQueryHTRX->First();
}

void TDataGL1::FinalPass() {
  // In natural order: a row that changes side keeps its place, so every row is visited once.
  wwTableGLCOST->SetIndexFieldNames("");
  // Rows written in their final form (a trial check's, some 30 per employee) need no visit.
  if (!SomeRowMayLackFinalForm()) return;
  wwTableGLCOST->First();
  while (!wwTableGLCOST->Eof()) {
    TField* amount = GLCostField("AMOUNT");
    if (amount->AsCurrency() == Currency()) {
      wwTableGLCOST->Delete();
      continue;
    }
    if (InFinalForm()) {
      wwTableGLCOST->Next();
      continue;
    }
    wwTableGLCOST->Edit();
    TField* side = GLCostField("DEBIT_CREDIT");
    const TFinalEntry entry = FinalEntry(side->AsString(), amount->AsCurrency());
    side->SetAsString(entry.side);
    amount->SetAsCurrency(entry.amount);
    if (hasDebitColumn_) {
      GLCostField("DEBIT")->SetAsCurrency(Currency());
      GLCostField("CREDIT")->SetAsCurrency(Currency());
      GLCostField(entry.side != "D" ? "CREDIT" : "DEBIT")->SetAsCurrency(entry.amount);
    }
    wwTableGLCOST->Post();
    wwTableGLCOST->Next();
  }
  wwTableGLCOST->SetIndexFieldNames("DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE");
}

bool TDataGL1::SomeRowMayLackFinalForm() {
  if (hasDebitColumn_ && (GLCostField("DEBIT")->DataType() != ftCurrency || GLCostField("CREDIT")->DataType() != ftCurrency))
    return true;
  // Every row InFinalForm refuses, and some it takes (amounts compared as stored, not as money):
  // an empty amount or one that may come to zero or below, and, with DEBIT and CREDIT, either
  // empty or not holding the amount on the row's side and zero beside.
  TStrings* sql = AdsQuerySDFGL->SQL();
  AdsQuerySDFGL->Close();
  sql->Clear();
  sql->Add("SELECT COUNT(*) AS N FROM GLCOST WHERE (AMOUNT IS NULL OR AMOUNT < 0.00005");
  if (hasDebitColumn_)
    AddLines(sql, {"OR DEBIT IS NULL OR CREDIT IS NULL", "OR (DEBIT_CREDIT = 'D' AND (DEBIT <> AMOUNT OR CREDIT <> 0))",
                   "OR ((DEBIT_CREDIT IS NULL OR DEBIT_CREDIT <> 'D') AND (CREDIT <> AMOUNT OR DEBIT <> 0))"});
  sql->Add(")" + RunUserCondition());
  BindRunUser(AdsQuerySDFGL);
  AdsQuerySDFGL->Open();
  const bool some = AdsQuerySDFGL->FieldByName("N")->AsInteger() > 0;
  AdsQuerySDFGL->Close();
  return some;
}

bool TDataGL1::InFinalForm() const {
  // A row the final pass would write back unchanged: a positive amount and, where the table
  // has them, exact DEBIT and CREDIT columns already holding it on its side and zero beside.
  const Currency amount = GLCostField("AMOUNT")->AsCurrency();
  if (amount < Currency()) return false;
  if (!hasDebitColumn_) return true;
  const bool credit = GLCostField("DEBIT_CREDIT")->AsString() != "D";
  const auto holds = [this](const char* name, Currency value) {
    TField* field = GLCostField(name);
    return field->DataType() == ftCurrency && !field->IsNull() && field->AsCurrency() == value;
  };
  return holds("DEBIT", credit ? Currency() : amount) && holds("CREDIT", credit ? amount : Currency());
}

bool TDataGL1::EmployeeRowFound() {
  if (!employeeSought_) {
    employeeFound_ = wwTableEmp->FindKey({Variant(Employee)});
    employeeSought_ = true;
  }
  return employeeFound_;
}

TField* TDataGL1::GLCostField(const char* name) const { return wwTableGLCOST->FieldByName(name); }

String TDataGL1::RunUserCondition() const {
  return CompanyCodeTraits(run_.CompanyCode).GLCostByUser ? String(" AND GLCOST.USERID = :RUNUSER") : String();
}

void TDataGL1::BindRunUser(TAdsQuery* query) const {
  if (!CompanyCodeTraits(run_.CompanyCode).GLCostByUser) return;
  TParam* user = query->ParamByName("RUNUSER");
  user->SetDataType(ftString);
  user->SetAsString(run_.Session.UserCode);
}
