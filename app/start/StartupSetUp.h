// The common set-up of a payroll session that each start-up button performs with its own fixed
// values (TStartupSetUp): the progress form and the data module are made, the connection points
// at the folder, the session and company parameters are loaded and the client date format is
// chosen; then the button's function runs, and last everything made is freed again.
#pragma once

#include <functional>

#include "app/base/PayrollSession.h"

// The values a start-up button sets the session up with.
struct TStartupSetUp {
  Integer Period;
  Integer PayYear;
  Integer PayMonth;
  const char* CompanyCode;
};

inline constexpr TStartupSetUp kImportSetUp{200601, 2006, 1, "BRAXEL"};
inline constexpr TStartupSetUp kReadFileSetUp{200304, 2003, 4, "BRAXEL"};
inline constexpr TStartupSetUp kConnectionTestSetUp{200304, 2003, 4, "BRAXEL"};
inline constexpr TStartupSetUp kExportJournalSetUp{200608, 2006, 8, "GEP"};

// The client date formats of the company parameters' G_DATEFORMAT.
inline constexpr const char* kDayFirstDateFormat = "DD/MM/CCYY";
inline constexpr const char* kMonthFirstDateFormat = "MM/DD/CCYY";

// Writes the set-up's values into formSession, sets the session up on the company (a folder, a
// server's "postgresql://" address, or an alias of the alias file for either) and calls openFunction while FormMsg and DataModule1 exist. Both are freed and their references
// cleared afterwards, also when the set-up or the function raises (the exception passes on).
void RunWithSetUp(TPayrollSession& formSession, const String& folder, const TStartupSetUp& setUp,
                  const std::function<void()>& openFunction);
