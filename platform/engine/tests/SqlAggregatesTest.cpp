// Which expressions call a total, by name and number of arguments as the engine reads them.
#include <gtest/gtest.h>

#include "platform/engine/SqlAggregates.h"

namespace {

// Checks SqlCallsAggregate against a table of expressions, each paired with whether it calls a
// total outside any subquery or window.
TEST(SqlAggregates, ACallIsATotalByItsNameAndItsArguments) {
  struct Case {
    const char* expression;
    bool aggregate;
  };
  // MAX and MIN are totals with exactly one argument: MAX(a, b) is false, but MAX(SUM(x), 0) is
  // true through the inner SUM. A quoted function name still counts, while a call spelled wholly
  // inside quotes does not.
  const Case cases[] = {
      {"SUM(x)", true},
      {"sum (x)", true},
      {"Sum\n\t(x)", true},
      {"SUM/* a note */(x)", true},
      {"SUM -- a note\n(x)", true},
      {"TOTAL(x)", true},
      {"AVG(DISTINCT x)", true},
      {"COUNT(*)", true},
      {"COUNT()", true},
      {"GROUP_CONCAT(x, ';')", true},
      {"\"max\"(x)", true},
      {"[MIN](x)", true},
      {"COALESCE(SUM(x), 0) + 1", true},
      {"MAX(SUM(x), 0)", true},
      {"COUNT(x) FILTER (WHERE x > 0)", true},
      {"MAX(a, b)", false},
      {"MIN(a, b, c)", false},
      {"max ( a , (b) )", false},
      {"MAX()", false},
      {"SUM(x, y)", false},
      {"SUMMARY(x)", false},
      {"x + sum", false},
      {"'SUM(x)'", false},
      {"\"SUM(x)\"", false},
      {"t.SUM(x)", false},
      {"x - (SELECT MAX(y) FROM t)", false},
      {"x IN (select min(y) from t)", false},
      {"SUM(x) OVER (PARTITION BY y)", false},
      {"SUM(x) OVER w", false},
      {"'unterminated SUM(x)", false},
      {"", false},
  };
  // A mismatch does not stop the loop, and the printed expression tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(SqlCallsAggregate(c.expression), c.aggregate) << c.expression;
}

}  // namespace
