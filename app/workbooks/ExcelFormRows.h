// Small readers the workbooks' generators share over their datasets, and what each of them
// takes from the journal's run, in one place.
#pragma once

#include <initializer_list>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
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
// Every workbook, and the head-count file, is of the journal's run.

// The month of the journal: the run's period, which the postings read; its session's only where
// the period is no month.
struct TRunMonth {
  Integer Period, Year, Month;
};

inline TRunMonth RunMonth(const TJournalRun& run) {
  Integer period = 0;
  if (TryStrToInt(run.Period, period) && period % 100 >= 1 && period % 100 <= 12 && period / 100 >= 1)
    return {period, period / 100, period % 100};
  return {run.Session.Period, run.Session.PayYear, run.Session.PayMonth};
}

}  // namespace excelform
