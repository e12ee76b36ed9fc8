// The import's rules for the rows it writes: the before-post defaults of each target, the
// employee's bank, companion and calendar rows, the leave days of a leave row and the salary
// increments of the progression rows.
#include <cmath>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollMath.h"
#include "app/base/PayrollStrings.h"
#include "app/base/PayrollPasswords.h"
#include "app/import/EmployeeCalendar.h"
#include "app/import/FormImport.h"
#include "platform/data/Fields.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

String RowText(TDataSet* table, const char* field) { return table->FieldByName(field)->AsString(); }
bool RowTextEmpty(TDataSet* table, const char* field) { return Trim(RowText(table, field)).empty(); }
void SetRowText(TDataSet* table, const char* field, const String& value) { table->FieldByName(field)->SetAsString(value); }
// Text made only of blanks counts as empty and is replaced; text with anything else in it stays as
// the workbook gave it, its blanks included.
void DefaultWhenEmpty(TDataSet* table, const char* field, const String& value) {
  if (RowTextEmpty(table, field)) SetRowText(table, field, value);
}
void NoneWhenEmpty(TDataSet* table, std::initializer_list<const char*> fields) {
  for (const char* field : fields) DefaultWhenEmpty(table, field, "NONE");
}

bool IsTarget(const String& target, const char* name) { return SameText(target, name); }

// The id is compared whole, so the caller trims it first. An id outside the list gives nullptr,
// and AddBankAccount then takes the name from the employee's row.
const char* BankName(const String& bankId) {
  if (bankId == "7171") return "DBS BANK";
  if (bankId == "9812") return "POSB BANK";
  if (bankId == "7375") return "UOB BANK";
  if (bankId == "7348") return "OCBC BANK";
  return nullptr;
}

}  // namespace

// Runs inside the post of the target's row, so what is set here is stored with that row and needs
// no second post. A target without a branch below is stored just as the workbook filled it.
void TFormIMPORT::AdsTable1BeforePost(TDataSet*) {
  // Off while EmployeeCalendarAndCompanions works, so a further post of the employee row there
  // does not run the defaults again.
  if (!postRulesOn_) return;
  const String target = TargetFile->Text();
  if (IsTarget(target, "EMPLOYEE")) {
    // Its calendar and companion rows follow the post (AfterTargetPost): a row refused
    // leaves none of them.
    EmployeeDefaults();
  } else if (IsTarget(target, "CODE") || IsTarget(target, "PSMAPCODE")) {
    // The form's text replaces a category the workbook may have given, so the rows stored belong
    // to the same category as those the import deleted beforehand.
    SetRowText(AdsTable1, "CATEGORY", EditBatch->Text());
  } else if (IsTarget(target, "EMPLEAVE")) {
    // Its days follow the post (AfterTargetPost): a row refused writes none.
    AdsTable1->FieldByName("ID")->SetAsInteger(row_);
  } else if (IsTarget(target, "EMP_PROS")) {
    CareerRowFromEmployee();
  } else if (IsTarget(target, "MEDICAL")) {
    ClaimDefaults();
  } else if (IsTarget(target, "TRAINING")) {
    TrainingDefaults();
  } else if (IsTarget(target, "EDUCATE")) {
    EducationDefaults();
  }
}

void TFormIMPORT::EmployeeDefaults() {
  TDataSet* e = AdsTable1;
  DefaultWhenEmpty(e, "HIDE_WAGE", "F");
  DefaultWhenEmpty(e, "DAYRATE_FMLR_CODE", "1");
  DefaultWhenEmpty(e, "NPLRATE_FMLR_CODE", "1");
  // Tested for null, not for empty text like its neighbours: a 0 given by the workbook is kept.
  if (e->FieldByName("HRS_WORK_PERYEAR")->IsNull()) SetRowText(e, "HRS_WORK_PERYEAR", "2080");
  DefaultWhenEmpty(e, "FUND_LEVY", "NONE");
  // The first letter decides after the FUND_LEVY default above, and overrides even a levy the
  // workbook gave. With F or G the number moves to the other field: " F123 " leaves EMP_PASS_AC_NO
  // "F123", NEW_IC empty and FUND_LEVY "NONE". Another first letter, or no number, leaves all
  // three fields alone.
  const String ic = Trim(RowText(e, "NEW_IC"));
  const String letter = Copy(ic, 1, 1);
  if (letter == "S") {
    SetRowText(e, "FUND_LEVY", "CLASS1");
  } else if (letter == "F" || letter == "G") {
    SetRowText(e, "FUND_LEVY", "NONE");
    SetRowText(e, "EMP_PASS_AC_NO", ic);
    SetRowText(e, "NEW_IC", String());
  }
  NoneWhenEmpty(e, {"JOB_GRADE_CODE", "LEAVE_SCHEME", "BENEFIT_SCHEME", "DEPARTMENT_CODE", "SECTION_CODE",
                    "CATEGORY_CODE", "OCCUPATION_CODE", "COST_CENTRE_CODE"});
  DefaultWhenEmpty(e, "PAY_TYPE", "SN");
  DefaultWhenEmpty(e, "PAY_GROUP", "STD");
}

// The calendar of the run's year, for employees still working in it, made from the row as
// stored; the row at rest takes the days worked per week of its pay group.
void TFormIMPORT::EmployeeCalendarAndCompanions() {
  const Integer year = DataModule1->Session.PayYear;
  TField* terminated = AdsTable1->FieldByName("TERMINATION_DATE");
  // No date means still employed. For the year 2003 a termination in 2002 returns here, which
  // skips the companion rows as well as the calendar; one during 2003 goes on.
  if (!terminated->IsNull()) {
    Word y, m, d;
    DecodeDate(terminated->AsDateTime(), y, m, d);
    if (y < year) return;
  }
  postRulesOn_ = false;
  // Puts the rules back on however the method is left, by an exception too; otherwise the rows
  // imported next would be stored without their defaults.
  struct TRulesBackOn {
    bool& on;
    ~TRulesBackOn() { on = true; }
  } backOn{postRulesOn_};
  for (TAdsTable* table : {AdsTablePayGroupSetup, AdsTablePayGroupPeriods, AdsTableEmpSetup, AdsTableCalendar})
    if (!table->Active()) table->Open();
  const String yearText = IntToStr(year);
  // For 2003 this is "200301", the first month.
  startPeriod_ = yearText + "01";
  // The calendar is built only when the weekly set-up could be copied. The companion rows below do
  // not depend on it.
  if (CopyWeeklySetup(AdsTable1, AdsTablePayGroupSetup, AdsTableEmpSetup, yearText, startPeriod_))
    BuildEmployeeCalendar(yearText, AdsTable1, true, AdsTablePublic, "F", startPeriod_, false, AdsTablePayGroupPeriods,
                          AdsTableCalendar, AdsTableEmpSetup);
  const String employee = RowText(AdsTable1, "EMP_NO");
  // An employee who already has a companion row keeps it untouched, so importing the same employee
  // twice adds no second one.
  for (TAdsTable* companion : {AdsTableEmploymt, AdsTableEmpMisc}) {
    if (companion->FindKey({Variant(employee)})) continue;
    companion->Append();
    SetRowText(companion, "EMP_NO", employee);
    companion->Post();
  }
}

// The employee's company and job grade, when empty, are "NONE" in the row and, after the row's
// post (NoneCodesOfCareerEmployee), in the employee: a row refused changes no employee.
void TFormIMPORT::CareerRowFromEmployee() {
  const String employee = Trim(RowText(AdsTable1, "EMP_CODE"));
  // An unknown employee leaves the row entirely as the workbook gave it, without the fixed values
  // at the end. A hit also places wwTableEmp on the employee, whose fields the loop reads.
  if (!wwTableEmp->FindKey({Variant(employee)})) return;
  // Pairs a field of the progression row with the employee's field it is filled from; the flag
  // says whether an empty employee field becomes "NONE" or is copied empty.
  struct TFrom {
    const char* row;
    const char* employee;
    bool noneWhenEmpty;
  };
  for (const TFrom& from : {TFrom{"OCCUPATION", "OCCUPATION_CODE", false}, TFrom{"DEPARTMENT", "DEPARTMENT_CODE", false},
                            TFrom{"COST_CENTRE", "COST_CENTRE_CODE", false}, TFrom{"SECTION", "SECTION_CODE", false},
                            TFrom{"COMPANY", "COMPANY_CODE", true}, TFrom{"JOBGRADE", "JOB_GRADE_CODE", true},
                            TFrom{"CATEGORY", "CATEGORY_CODE", false}}) {
    // What the workbook gives wins over the employee's present code.
    if (!RowTextEmpty(AdsTable1, from.row)) continue;
    const bool none = from.noneWhenEmpty && RowTextEmpty(wwTableEmp, from.employee);
    SetRowText(AdsTable1, from.row, none ? String("NONE") : RowText(wwTableEmp, from.employee));
  }
  NoneWhenEmpty(AdsTable1, {"GRADE"});
  // These two are set whatever the workbook holds.
  SetRowText(AdsTable1, "SALTYPE", "M");
  SetRowText(AdsTable1, "PERCENT", "100");
}

void TFormIMPORT::ClaimDefaults() {
  TDataSet* c = AdsTable1;
  // The cycle is set only together with the default period; a claim that brings its own period
  // keeps its own cycle.
  if (RowTextEmpty(c, "PERIOD_TO_TRANSFER")) {
    SetRowText(c, "PERIOD_TO_TRANSFER", IntToStr(RunPeriod ? RunPeriod : DataModule1->Session.Period));
    SetRowText(c, "CYCLE", "E");
  }
  // The code table is sought only when the claim has no code of its own, under "MED" and the
  // trimmed medical code. Without a match the field stays empty.
  if (RowTextEmpty(c, "ALLW_DED_CODE") && AdsTableCode->FindKey({Variant(String("MED")), Variant(Trim(RowText(c, "MEDICAL_CODE")))}))
    SetRowText(c, "ALLW_DED_CODE", RowText(AdsTableCode, "MAPFIELD"));
  // Year and batch are those of the run and replace any the workbook gave.
  SetRowText(c, "CYEAR", DataModule1->YearText);
  SetRowText(c, "BATCH", EditBatch->Text());
  NoneWhenEmpty(c, {"HOSP_CLINIC", "DIAGNOSIS", "SECTOR_CODE"});
  // An employer's amount of zero means the employer bears the whole claim: a claim of 80.00 gets
  // 80.00 and 100 percent. With 50.00 given, both the amount and its percentage stay as they are.
  if (c->FieldByName("EMPLOYER_AMOUNT")->AsCurrency() == Currency()) {
    c->FieldByName("EMPLOYER_AMOUNT")->SetAsCurrency(c->FieldByName("CLAIM_AMOUNT")->AsCurrency());
    c->FieldByName("EMPLOYER_PERCENT")->SetAsFloat(100);
  }
  c->FieldByName("CLAIM_APPROVED")->SetAsBoolean(true);
}

void TFormIMPORT::TrainingDefaults() {
  TDataSet* t = AdsTable1;
  SetRowText(t, "YEAR", DataModule1->YearText);
  // Unlike a claim, a training row puts the full cost on the employer even when the workbook gives
  // another amount.
  t->FieldByName("EMPLOYER_PERCENT")->SetAsFloat(100);
  t->FieldByName("EMPLOYER_AMOUNT")->SetAsCurrency(t->FieldByName("TOTAL_COST")->AsCurrency());
  SetRowText(t, "SPONSER", "CO");
  NoneWhenEmpty(t, {"COURSE_CODE", "CERTIFICATE", "INST_CODE"});
  // The employee's department replaces the workbook's; an unknown employee leaves the field as it
  // was.
  if (wwTableEmp->FindKey({Variant(Trim(RowText(t, "EMP_CODE")))}))
    SetRowText(t, "DEPARTMENT", RowText(wwTableEmp, "DEPARTMENT_CODE"));
  t->FieldByName("APPROVED")->SetAsBoolean(true);
}

// The row takes the counter's next number; the counter is moved on after the post
// (CountEducationRow): a row refused uses none.
void TFormIMPORT::EducationDefaults() {
  TDataSet* e = AdsTable1;
  AdsTableTrnNo->First();
  // AUTO1 in the table's first row holds the last number used: 41 there gives this row 42, and any
  // ID from the workbook is replaced.
  const Integer id = AdsTableTrnNo->FieldByName("AUTO1")->AsInteger() + 1;
  e->FieldByName("ID")->SetAsInteger(id);
  NoneWhenEmpty(e, {"EDUCATION", "INSTITUTE", "MAJOR", "GRADE", "RESULT"});
  SetRowText(e, "QUA_CLASS", "O");
  SetRowText(e, "ENTRY_QUA_IND", "F");
  SetRowText(e, "HIGHEST_QUA_IND", "F");
}

void TFormIMPORT::NoneCodesOfCareerEmployee() {
  const String employee = Trim(RowText(AdsTable1, "EMP_CODE"));
  if (!wwTableEmp->FindKey({Variant(employee)})) return;
  // With both codes filled the employee is not edited or posted at all. With one empty, only that
  // one changes, since NoneWhenEmpty leaves filled fields alone.
  if (!RowTextEmpty(wwTableEmp, "COMPANY_CODE") && !RowTextEmpty(wwTableEmp, "JOB_GRADE_CODE")) return;
  wwTableEmp->Edit();
  NoneWhenEmpty(wwTableEmp, {"COMPANY_CODE", "JOB_GRADE_CODE"});
  wwTableEmp->Post();
}

void TFormIMPORT::CountEducationRow() {
  AdsTableTrnNo->First();
  AdsTableTrnNo->Edit();
  // Takes the number from the stored row instead of adding one again, so AdsTable1 must still
  // stand on that row.
  AdsTableTrnNo->FieldByName("AUTO1")->SetAsInteger(AdsTable1->FieldByName("ID")->AsInteger());
  AdsTableTrnNo->Post();
}

// Does two independent things from the current employee row: adds a bank account if the employee
// has none, and adds the bank's branch if it is not known yet.
void TFormIMPORT::AddBankAccount() {
  TDataSet* e = AdsTable1;
  const String employee = RowText(e, "EMP_NO");
  const String bankId = RowText(e, "BANK_ID");
  const String branch = RowText(e, "BANK_BRANCH_CODE");
  // A seek on the order's first field: a range would be read by a pass over the table.
  wwTableEmpBank->FindNearest({Variant(employee)});
  // The seek stops at the nearest following key when the employee has no account, so "E005" may
  // land on "E006"; the comparison tells the two apart.
  const bool hasAccount = !wwTableEmpBank->Eof() && RowText(wwTableEmpBank, "EMP_CODE") == employee;
  // An employee with an account keeps it, even when the workbook names another bank.
  if (!hasAccount) {
    wwTableEmpBank->Append();
    SetRowText(wwTableEmpBank, "EMP_CODE", employee);
    SetRowText(wwTableEmpBank, "BANK_CODE", employee);
    wwTableEmpBank->FieldByName("PERCENT")->SetAsFloat(100);
    SetRowText(wwTableEmpBank, "BANK_ID", bankId);
    SetRowText(wwTableEmpBank, "BANK_AC_NO", RowText(e, "BANK_AC_NO"));
    SetRowText(wwTableEmpBank, "BANK_BRANCH", branch);
    wwTableEmpBank->Post();
  }
  // Sought by bank and branch together, so a new branch of a known bank gets its own row.
  if (!AdsTablePayBank->FindKey({Variant(bankId), Variant(branch)})) {
    AdsTablePayBank->Append();
    SetRowText(AdsTablePayBank, "BANK_ID", bankId);
    SetRowText(AdsTablePayBank, "BANK_BRANCH", branch);
    // For an id without a built-in name, the workbook's REMARK1 serves as the bank's name.
    const char* name = BankName(Trim(bankId));
    SetRowText(AdsTablePayBank, "BANK_NAME", name ? String(name) : RowText(e, "REMARK1"));
    AdsTablePayBank->Post();
  }
}

// One LEAV_TRX row per calendar day of the leave, weekends and holidays included.
void TFormIMPORT::PostLeaveDays(Integer RowNumber) {
  TDataSet* l = AdsTable1;
  if (!AdsTableLeave->Active()) AdsTableLeave->Open();
  const String employee = RowText(l, "EMPCODE");
  const String leave = RowText(l, "LEAVE_CODE");
  const TDateTime start = l->FieldByName("START_DATE")->AsDateTime();
  const TDateTime end = l->FieldByName("END_DATE")->AsDateTime();
  const double days = l->FieldByName("DAY")->AsFloat();
  const double hours = l->FieldByName("HOUR")->AsFloat();

  // Writes one day of the leave. A row already there for the same leave code, employee and date is
  // overwritten, so importing a leave again does not double its days.
  auto writeDay = [&](TDateTime date, double day, double hour) {
    if (AdsTableLeave->FindKey({Variant(leave), Variant(employee), Variant(date)})) {
      AdsTableLeave->Edit();
    } else {
      AdsTableLeave->Append();
      SetRowText(AdsTableLeave, "EMPCODE", employee);
      SetRowText(AdsTableLeave, "LEAVE_CODE", leave);
      AdsTableLeave->FieldByName("DATE")->SetAsDateTime(date);
    }
    // Year, month and period come from the day itself, so a leave from 31 January to 1 February
    // 2003 falls under 200301 and 200302.
    Word y, m, d;
    DecodeDate(date, y, m, d);
    AdsTableLeave->FieldByName("ID")->SetAsInteger(RowNumber);
    SetRowText(AdsTableLeave, "YEAR", IntToStr(y));
    SetRowText(AdsTableLeave, "MONTH", TwoDigitText(m));
    SetRowText(AdsTableLeave, "PERIOD", IntToStr(y) + TwoDigitText(m));
    SetRowText(AdsTableLeave, "CYCLE", "E");
    SetRowText(AdsTableLeave, "APPROVED", "Y");
    SetRowText(AdsTableLeave, "C_L_TYPE", "C");
    AdsTableLeave->FieldByName("DAY")->SetAsFloat(day);
    AdsTableLeave->FieldByName("HOUR")->SetAsFloat(hour);
    AdsTableLeave->Post();
  };

  // A leave given in hours alone is one row on the start date, with 0 days; the end date plays no
  // part.
  if (hours > 0 && days == 0) {
    writeDay(start, 0, hours);
    return;
  }
  // Days are handed out one per date until they or the dates run out: 2.5 days from 3 to 5 March
  // give 1, 1 and 0.5, while 2 days over the same dates write only the first two. With neither
  // days nor hours nothing is written.
  double left = days;
  for (TDateTime date = start; date <= end && left > 0; date = IncDay(date)) {
    // The hours go on the end date's row; the other rows get 0.
    writeDay(date, left < 1 ? left : 1, date == end ? hours : 0);
    left -= 1;
  }
}

// Amounts are carried in the money type's 1/10000 units, so differences are exact.
void TFormIMPORT::ComputeSalaryIncrements() {
  // Without a data dictionary the queries must be given the table passwords themselves, before
  // they are opened below.
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) {
    AdsQueryEmpList->EnableEncryption(kPayrollTablePassword);
    AdsQueryEmpList->SetTablePassword("EMPLOYEE", kPayrollTablePassword);
    wwTableEmpCareer->EnableEncryption(kPayrollTablePassword);
    wwTableEmpCareer->SetTablePassword("EMP_PROS", kPayrollTablePassword);
  }
  // Closed first so that the opening runs the query afresh and sees the rows just imported.
  AdsQueryEmpList->Close();
  AdsQueryEmpList->Open();
  // Goes through the whole progression of each listed employee, so figures of rows stored before
  // this import are worked out again too.
  for (AdsQueryEmpList->First(); !AdsQueryEmpList->Eof(); AdsQueryEmpList->Next()) {
    // The query is opened anew for each employee, as the parameter counts only from the next
    // opening.
    wwTableEmpCareer->Close();
    wwTableEmpCareer->ParamByName("EMP_NO")->SetAsString(RowText(AdsQueryEmpList, "EMP_NO"));
    wwTableEmpCareer->Open();
    // Each row is measured against the one before it, so the query's row order decides which
    // salary counts as the first.
    bool first = true;
    Currency previous;
    for (wwTableEmpCareer->First(); !wwTableEmpCareer->Eof(); wwTableEmpCareer->Next()) {
      const Currency salary = wwTableEmpCareer->FieldByName("NEW_SALARY")->AsCurrency();
      wwTableEmpCareer->Edit();
      // The first row has nothing to compare with: its increment is zero, an empty CODE becomes
      // "FJOIN", and its old salary and percentage are left as they stand.
      if (first) {
        DefaultWhenEmpty(wwTableEmpCareer, "CODE", "FJOIN");
        wwTableEmpCareer->FieldByName("INCREMENT_AMT")->SetAsCurrency(Currency());
      } else {
        // From 2000.00 to 2150.00 the increment is 150.00, the percentage 7.5 and the old salary
        // 2000.00. A lower salary gives a negative increment and percentage.
        const Currency increment = salary - previous;
        wwTableEmpCareer->FieldByName("INCREMENT_AMT")->SetAsCurrency(increment);
        wwTableEmpCareer->FieldByName("ANNUALINC")->SetAsCurrency(increment);
        // After a salary of nothing there is no percentage to give.
        const double percent = previous == Currency() ? 0.0
                                                      : static_cast<double>(increment.Units()) * 100.0 /
                                                            static_cast<double>(previous.Units());
        wwTableEmpCareer->FieldByName("AIPERCENT")->SetAsFloat(RoundToDecimals(2, percent).ToExtended());
        wwTableEmpCareer->FieldByName("OLD_SALARY")->SetAsCurrency(previous);
      }
      wwTableEmpCareer->Post();
      // Carried over only after the post, since the figures above need the salary of the row
      // before.
      previous = salary;
      first = false;
    }
  }
  wwTableEmpCareer->Close();
  AdsQueryEmpList->Close();
}
