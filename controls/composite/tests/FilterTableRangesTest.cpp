// The index range a local search puts on a library table before its record filter runs: which
// index, which range, and which records the record filter is then asked about.
#include <gtest/gtest.h>

#include "controls/composite/tests/FilterLocalFixture.h"

namespace {

using FilterTableRanges = FilterLocalFixture;

// The rows shown would be right even without a range, since the record filter alone can find them.
// Only seen, range and indexAfter tell whether an index did part of the work.
struct TableRangeCase {
  const char* what;
  TwwFilterOptimization optimization;
  const char* index;
  std::vector<TwwFieldInfo> criteria;
  bool range;
  const char* indexAfter;
  // A set, so that neither the order of the visits nor a repeated visit to a record matters.
  std::set<int> seen;  // by the record filter
  FilterRowIds shown;
};

// Takes the criterion by value and returns the changed copy, so it can wrap another maker inside a
// case.
TwwFieldInfo NonMatchingCriterion(TwwFieldInfo info) {
  info.NonMatching = true;
  return info;
}

// Expected in seen when no range was set and the filter had to be asked about the whole table.
const std::set<int> kEveryRow{1, 2, 3, 4, 5, 6};

// With CITY Paris and NAME S on the name index, the first criterion has no use for that index, so
// the second sets the range. The filter is then asked about rows 1 and 2, and still applies Paris,
// which leaves row 1.
TEST_F(FilterTableRanges, TheFirstCriterionAnIndexServesNarrowsTheTable) {
  const TableRangeCase cases[] = {
      {"at beginning on the active index", fdUseActiveIndex, "BYNAMEI", {ValueCriterion("NAME", "SM", fdMatchStart)},
       true, "BYNAMEI", {1, 2}, {1, 2}},
      {"non-matching sets no range", fdUseActiveIndex, "BYNAMEI",
       {NonMatchingCriterion(ValueCriterion("NAME", "S", fdMatchStart))}, false, "BYNAMEI", kEveryRow,
       {3, 4, 5, 6}},
      {"an or-list sets no range", fdUseActiveIndex, "BYNAMEI",
       {ValueCriterion("NAME", "SMITH or NASH", fdMatchExact)}, false, "BYNAMEI", kEveryRow, {1, 6}},
      {"exact", fdUseActiveIndex, "BYNAMEI", {ValueCriterion("NAME", "nash", fdMatchExact)}, true, "BYNAMEI", {6},
       {6}},
      {"a range with only an end", fdUseActiveIndex, "BYNAMEI", {RangeCriterion("NAME", "", "M")}, true, "BYNAMEI",
       {4, 5}, {4, 5}},
      {"a range with only a start", fdUseActiveIndex, "BYNAMEI", {RangeCriterion("NAME", "N", "")}, true, "BYNAMEI",
       {1, 2, 3, 6}, {1, 2, 3, 6}},
      {"a range with both ends", fdUseActiveIndex, "BYNAMEI", {RangeCriterion("NAME", "MZ", "O")}, true, "BYNAMEI",
       {3, 5, 6}, {3, 5, 6}},
      {"another field than the index's", fdUseActiveIndex, "BYNAMEI",
       {ValueCriterion("CITY", "Paris", fdMatchExact), ValueCriterion("NAME", "S", fdMatchStart)}, true, "BYNAMEI",
       {1, 2}, {1}},
      {"an index of case kept serves a criterion of case kept", fdUseActiveIndex, "BYNAME",
       {ValueCriterion("NAME", "SM", fdMatchStart, true)}, true, "BYNAME", {1}, {1}},
      {"but not one that ignores case", fdUseActiveIndex, "BYNAME", {ValueCriterion("NAME", "sm", fdMatchStart)},
       false, "BYNAME", kEveryRow, {1, 2}},
      {"all indexes: the CITY index is taken", fdUseAllIndexes, "BYNAME",
       {ValueCriterion("CITY", "paris", fdMatchExact)}, true, "BYCITYI", {1, 3}, {1, 3}},
      {"all indexes: an empty value only switches the index", fdUseAllIndexes, "",
       {ValueCriterion("CITY", "", fdMatchExact), ValueCriterion("NAME", "SM", fdMatchStart)}, true, "BYNAMEI",
       {1, 2}, {1, 2}},
      {"all indexes: no index for the field", fdUseAllIndexes, "BYNAME",
       {ValueCriterion("SALARY", "200", fdMatchExact)}, false, "BYNAME", kEveryRow, {2}},
      {"no optimisation", fdNone, "BYNAMEI", {ValueCriterion("NAME", "SM", fdMatchStart)}, false, "BYNAMEI",
       kEveryRow, {1, 2}},
  };
  for (const TableRangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case binds the table again with its own index, so a range or index switch from the case
    // before does not carry over.
    BindStaff(c.index);
    dialog->SetFilterOptimization(c.optimization);
    // The search has to run first: the three checks after it read what it left in the dialog, the
    // table and the probe.
    EXPECT_EQ(SearchIds(*table, c.criteria), c.shown);
    EXPECT_EQ(dialog->RangeApplied(), c.range);
    EXPECT_EQ(table->IndexName(), c.indexAfter);
    EXPECT_EQ(probe.seen, c.seen);
  }
}

// The second criterion is on CITY, which the active name index cannot serve. If the SM range
// stayed, only rows 1 and 2 would be reached and row 3, also in Paris, would be missing.
TEST_F(FilterTableRanges, ALaterSearchRemovesTheEarlierRangeFirst) {
  BindStaff("BYNAMEI");
  dialog->SetFilterOptimization(fdUseActiveIndex);
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("NAME", "SM", fdMatchStart)}), (FilterRowIds{1, 2}));
  ASSERT_TRUE(dialog->RangeApplied());
  EXPECT_EQ(SearchIds(*table, {ValueCriterion("CITY", "Paris", fdMatchExact)}), (FilterRowIds{1, 3}));
  EXPECT_FALSE(dialog->RangeApplied());
  // All six rows were offered to the filter, which proves the old range was gone before the filter
  // ran.
  EXPECT_EQ(probe.seen, kEveryRow);
  // Removing the range did not count as the dataset closing: the criteria stay.
  EXPECT_EQ(dialog->Criteria().size(), 1u);
}

}  // namespace
