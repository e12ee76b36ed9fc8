// Small readers the Excel form's generators share over their datasets, and what each of them
// takes from the journal's run, in one place.
#pragma once

#include <initializer_list>
#include <optional>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/posting/JournalRun.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace excelform {

inline String FieldText(TDataSet* rows, const char* field) { return rows->FieldByName(field)->AsString(); }

inline void OpenWhenClosed(TDataSet* dataSet) {
  if (!dataSet->Active()) dataSet->Open();
}

// Closes the query and gives it the statement, one line each.
inline void SetStatementLines(TAdsQuery* query, std::initializer_list<String> lines) {
  query->Close();
  query->SQL()->Clear();
  for (const String& line : lines) query->SQL()->Add(line);
}

// ---- the journal's run ----
// Every workbook, and the head-count file, is of the journal's run. The form opened on its own has
// none: its outputs take the data module's session and keep the cost centres' codes.

// The session of the run, whose user and clauses chose its employees.
inline const TPayrollSession& RunSession(const std::optional<TJournalRun>& run) {
  return run ? run->Session : DataModule1->Session;
}

// The month of the journal: the run's period, which the postings read; the session's only
// without a run, or where the period is no month.
struct TRunMonth {
  Integer Period, Year, Month;
};

inline TRunMonth RunMonth(const std::optional<TJournalRun>& run) {
  Integer period = 0;
  if (run && TryStrToInt(run->Period, period) && period % 100 >= 1 && period % 100 <= 12 && period / 100 >= 1)
    return {period, period / 100, period % 100};
  const TPayrollSession& session = RunSession(run);
  return {session.Period, session.PayYear, session.PayMonth};
}

// CTRSETUP (`ctrSetup`), open, whose names the journal's cost centres took; null without a run.
inline TAdsTable* JournalCostCentres(TAdsTable* ctrSetup, const std::optional<TJournalRun>& run) {
  if (!run) return nullptr;
  OpenWhenClosed(ctrSetup);
  return ctrSetup;
}

}  // namespace excelform
