// Pieces shared by the statements the posting run builds: the cycle condition of the run's
// "Select Period" choice (which the fixed workbooks share), the run's extra conditions and the
// opening with period and user code.
#pragma once

#include <functional>
#include <initializer_list>

#include "platform/runtime/Types.h"

class TAdsQuery;
class TStrings;
struct TJournalRun;
struct TPayrollSession;

// The cycle condition on a table's CYCLE column by the "Select Period" index (TJournalRun's
// PayRun); index 5 ("All Pay Run") adds none.
String CycleClause(const String& table, Integer index);
// The week condition of a company that runs by week: index 0..5 ("Week1".."Week6") selects the
// pay rows whose `column` is '1'..'6'; any other index adds none.
String WeekClause(const String& column, Integer index);
// The condition on P_HTRX (or `table`) that selects the pay rows of the run's "Select Period"
// choice, as the posting's pay rows are selected: by week for a company that runs by week, else
// by cycle.
String PayRowsOfRunClause(const TJournalRun& run, const String& table = "P_HTRX");
// The condition on P_DTRXAW that selects the allowances of the run's choice; none for a company
// whose pay rows take the allowances of their own cycle (the posting pairs them by cycle).
String AllowancesOfRunClause(const TJournalRun& run);
// The condition that leaves out the employees whose wages the run's wage class hides.
String HiddenWagesOfRunClause(const TJournalRun& run);
// Runs build between the list's BeginUpdate and EndUpdate, ending the update on an exception too:
// a query reads its statement's parameters again at every change, so a statement is one change.
void AsOneChange(TStrings* sql, const std::function<void()>& build);
void AddLines(TStrings* sql, std::initializer_list<const char*> lines);
// The session's extra conditions on the employees of the run, each when set.
void AddExtraClauses(TStrings* sql, const TPayrollSession& session);
// Binds the period and the user code (never pasted into the text), then opens.
void OpenWithPeriodAndUser(TAdsQuery* query, const String& period, const String& user);
