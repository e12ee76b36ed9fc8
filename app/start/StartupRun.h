// The common set-up of a payroll run that each start-up button performs with its own fixed
// values: the progress form and the data module are made, the connection points at the
// folder, the run context and company parameters are loaded and the client date format is
// chosen; then the button's function runs, and last everything made is freed again.
#pragma once

#include <functional>

#include "app/base/PayrollSession.h"

struct TStartupRun {
  Integer Period;
  Integer PayYear;
  Integer PayMonth;
  const char* CompanyCode;
};

inline constexpr TStartupRun kImportRun{200601, 2006, 1, "BRAXEL"};
inline constexpr TStartupRun kReadFileRun{200304, 2003, 4, "BRAXEL"};
inline constexpr TStartupRun kConnectionTestRun{200304, 2003, 4, "BRAXEL"};
inline constexpr TStartupRun kExportJournalRun{200608, 2006, 8, "GEP"};

// The client date formats of the company parameters' G_DATEFORMAT.
inline constexpr const char* kDayFirstDateFormat = "DD/MM/CCYY";
inline constexpr const char* kMonthFirstDateFormat = "MM/DD/CCYY";

// Writes the run's values into formSession, sets up the run on the database folder and calls
// openFunction while FormMsg and DataModule1 exist. Both are freed and their references
// cleared afterwards, also when the set-up or the function raises (the exception passes on).
void RunWithSetUp(TPayrollSession& formSession, const String& folder, const TStartupRun& run,
                  const std::function<void()>& openFunction);
