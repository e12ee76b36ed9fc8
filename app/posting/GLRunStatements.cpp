/*
 * Turns a run's choices into SQL condition text, adds statement lines and opens the finished
 * query. The cycle and week clauses are either empty or start with AND, so they must follow an
 * existing WHERE condition. Period and user code are bound as parameters just before opening.
 */
#include "app/posting/GLRunStatements.h"

#include "adsdb/AdsQuery.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollSession.h"
#include "app/base/PayrollStrings.h"
#include "app/posting/JournalRun.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

String CycleClause(const String& table, Integer index) {
  const String column = " " + table + ".\"CYCLE\" ='";
  switch (index) {
    case 0: return " AND (" + column + "M')";
    case 1: return " AND (" + column + "B')";
    case 2: return " AND (" + column + "S')";
    case 3: return " AND (" + column + "E')";
    // The outer brackets keep the OR inside the leading AND; without them, end-month rows would
    // escape the statement's other conditions.
    case 4: return " AND ((" + column + "M') or (" + column + "E'))";
    default: return String();
  }
}

String WeekClause(const String& column, Integer index) {
  // The range check keeps the sum below a single digit: index 2 gives '1' + 2 = '3', the third
  // week.
  if (index < 0 || index > 5) return String();
  return " AND ( " + column + " ='" + String(1, static_cast<char>('1' + index)) + "')";
}

String PayRowsOfRunClause(const TJournalRun& run, const String& table) {
  return CompanyCodeTraits(run.CompanyCode).WeeklyRuns ? WeekClause(table + ".\"BRAXEL_CYCLE\"", run.PayRun)
                                                        : CycleClause(table, run.PayRun);
}

String HiddenWagesOfRunClause(const TJournalRun& run) { return HideWageClause(run.WageClass, run.WageClassClause); }

String AllowancesOfRunClause(const TJournalRun& run) {
  return CompanyCodeTraits(run.CompanyCode).ProjectRows ? String() : CycleClause("P_DTRXAW", run.PayRun);
}

void AsOneChange(TStrings* sql, const std::function<void()>& build) {
  sql->BeginUpdate();
  try {
    build();
  } catch (...) {
    // The update is ended before rethrowing, so a failed build cannot leave the list's BeginUpdate
    // unmatched.
    sql->EndUpdate();
    throw;
  }
  sql->EndUpdate();
}

void AddLines(TStrings* sql, std::initializer_list<const char*> lines) {
  AsOneChange(sql, [&] {
    for (const char* line : lines) sql->Add(line);
  });
}

void AddExtraClauses(TStrings* sql, const TPayrollSession& session) {
  if (!session.EmployeeClause.empty()) sql->Add(session.EmployeeClause);
  if (!session.ExtraClause.empty()) sql->Add(session.ExtraClause);
}

void OpenWithPeriodAndUser(TAdsQuery* query, const String& period, const String& user) {
  query->ParamByName("period")->SetAsString(period);
  TParam* userParam = query->ParamByName("userid");
  userParam->SetDataType(ftString);
  userParam->SetAsString(user);
  // An already prepared query is opened again with just its new values.
  if (!query->Prepared()) query->Prepare();
  query->Open();
}

