// ExtractPeriod's texts for a run, as the template journal's handlers receive them.
#include "app/journal/JournalScripts.h"

#include <gtest/gtest.h>

#include "app/base/PayrollSession.h"

namespace {

// Kinds are matched by case, and an unknown one gives empty text: "DATE" answers with the month's
// last day, "date" with nothing.
TEST(JournalScripts, ExtractPeriodAnswersEachKindFromTheRun) {
  TPayrollSession august;
  august.PayYear = 2006;
  august.PayMonth = 8;
  august.Period = 200608;
  TPayrollSession leapFebruary;
  leapFebruary.PayYear = 2008;
  leapFebruary.PayMonth = 2;
  leapFebruary.Period = 200802;
  // Period stays 200608 in this copy, so the "12" expected for MTH can come only from PayMonth.
  TPayrollSession december = august;
  december.PayMonth = 12;
  const struct {
    // Held by reference, so the sessions above must outlive the table.
    const TPayrollSession& session;
    const char* kind;
    // Only the DR_CR rows fill this: D gives 40, while C and an empty value both give 50.
    const char* value;
    const char* text;
  } cases[] = {
      {august, "DATE", "", "31/08/2006"},
      {leapFebruary, "DATE", "", "29/02/2008"},
      {august, "MTH", "", "08"},
      {december, "MTH", "", "12"},
      {august, "DESC", "", "PAYROLL FOR THE MONTH OF 200608"},
      {august, "DR_CR", "D", "40"},
      {august, "DR_CR", "C", "50"},
      {august, "DR_CR", "", "50"},
      {august, "date", "", ""},
      {august, "PERIOD", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractPeriodText(c.session, c.kind, c.value), c.text) << c.kind << " " << c.value;
}

}  // namespace
