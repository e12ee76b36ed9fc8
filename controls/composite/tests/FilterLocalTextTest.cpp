// The Filter text a local search gives its dataset, as exact texts, then run on the database
// layer's tables, whose engine reads Filter texts (without brackets around names).
#include <gtest/gtest.h>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "controls/composite/tests/FilterLocalFixture.h"

namespace {

// The tests reach the filter text in two ways: the helper below builds it without applying it, and
// a full search applies it to a dataset whose engine then runs it.
class FilterLocalText : public FilterLocalFixture {
 protected:
  // The Filter text of the criteria, each line preceded by one blank as the dataset gets it.
  String FilterTextOf(std::vector<TwwFieldInfo> criteria) {
    // The criteria go straight into the dialog, past the form and Execute, so the dataset's own
    // Filter stays untouched.
    dialog->Criteria() = std::move(criteria);
    std::vector<String> lines;
    String failure;
    EXPECT_TRUE(dialog->BuildFilterTextLines(lines, failure)) << failure;
    String text;
    for (const String& line : lines) text += " " + line;
    return text;
  }
  std::unique_ptr<TAdsTable> AdsStaff() {
    auto ads = std::make_unique<TAdsTable>();
    ads->SetName("AdsStaff");
    ads->SetDatabaseName(folder);
    ads->SetTableName("STAFF");
    ads->Open();
    return ads;
  }
};

struct FilterTextCase {
  // Names the case in the trace when its text differs.
  const char* what;
  std::vector<TwwFieldInfo> criteria;
  // Changes the default options for this case; null leaves them as they are.
  std::function<void(TwwFilterPropertyOptions&)> options;
  String expected;
};

// Takes the criterion by value and returns the changed copy, so it can wrap another call inside
// the case table.
TwwFieldInfo NonMatching(TwwFieldInfo info) {
  info.NonMatching = true;
  return info;
}

TEST_F(FilterLocalText, CriteriaBecomeTheseFilterTexts) {
  const auto like = [](TwwFilterPropertyOptions& o) {
    o.DatasetFilterType = fdUseFilterProp;
    o.UseLikeOperator = true;
  };
  // Each alternative is cut by itself: "Smith or null" has 13 characters for a field of 10, yet
  // both parts survive, and "ABCDEFG or XY" in a field of 5 gives ABCDE and XY. The upper end of a
  // text range is filled to the field's size, M plus nine z, so that names beginning with M fall
  // inside. A criterion that can't be expressed drops out together with its connector.
  const FilterTextCase cases[] = {
      {"exact text, bracketed name", {ValueCriterion("CITY", "Paris", fdMatchExact)}, nullptr, " ([CITY]='Paris')"},
      {"names bare", {ValueCriterion("CITY", "Paris", fdMatchExact)},
       [](TwwFilterPropertyOptions& o) { o.UseBracketsAroundFields = false; }, " (CITY='Paris')"},
      {"apostrophe doubled", {ValueCriterion("NAME", "O'Neil", fdMatchExact)}, nullptr, " ([NAME]='O''Neil')"},
      {"null word", {ValueCriterion("NAME", "NULL", fdMatchExact)}, nullptr, " ([NAME] is NULL)"},
      {"name or null, longer than the field", {ValueCriterion("NAME", "Smith or null", fdMatchExact)}, nullptr,
       " ([NAME]='Smith' or [NAME] is NULL)"},
      {"each alternative cut to the field", {ValueCriterion("CODE", "ABCDEFG or XY", fdMatchExact)}, nullptr,
       " ([CODE]='ABCDE' or [CODE]='XY')"},
      {"at beginning without LIKE", {ValueCriterion("NAME", "SM", fdMatchStart)}, nullptr, " ([NAME]='SM*')"},
      {"at beginning with LIKE", {ValueCriterion("NAME", "sm", fdMatchStart)}, like, " ([NAME] like 'sm%')"},
      {"anywhere with LIKE and Upper",
       {ValueCriterion("NAME", "mi", fdMatchAny)},
       [&](TwwFilterPropertyOptions& o) {
         like(o);
         o.LikeSupportsUpperKeyword = true;
       },
       " (Upper([NAME]) like '%MI%')"},
      {"a 5-character field cuts the value", {ValueCriterion("CODE", "ABCDEFG", fdMatchExact)}, nullptr,
       " ([CODE]='ABCDE')"},
      {"memo skipped, no connector left over",
       {ValueCriterion("NOTES", "red", fdMatchAny), ValueCriterion("CITY", "Paris", fdMatchExact)}, nullptr,
       " ([CITY]='Paris')"},
      {"anywhere without LIKE says nothing",
       {ValueCriterion("NAME", "MIT", fdMatchAny), ValueCriterion("CITY", "Paris", fdMatchExact)}, nullptr,
       " ([CITY]='Paris')"},
      {"a non-matching criterion after another",
       {ValueCriterion("NAME", "SM", fdMatchStart), NonMatching(ValueCriterion("CITY", "Paris", fdMatchExact))},
       nullptr, " ([NAME]='SM*')   and not ([CITY]='Paris')"},
      {"a non-matching criterion first once the one before it drops",
       {ValueCriterion("NAME", "MIT", fdMatchAny), NonMatching(ValueCriterion("CITY", "Paris", fdMatchExact))},
       nullptr, "   not ([CITY]='Paris')"},
      {"text range padded, number range bare",
       {RangeCriterion("NAME", "A", "M"), RangeCriterion("SALARY", "150", "350")}, nullptr,
       " ([NAME] >= 'A')  and ([NAME] <= 'Mzzzzzzzzz')  and ([SALARY] >= 150)  and ([SALARY] <= 350)"},
      {"a range with one end", {RangeCriterion("SALARY", "", "350")}, nullptr, " ([SALARY] <= 350)"},
      {"integer exact and date exact",
       {ValueCriterion("SALARY", "200", fdMatchExact), ValueCriterion("HIRED", "5/3/2024", fdMatchExact)}, nullptr,
       " ([SALARY]=200)  and ([HIRED]='5/3/2024')"},
  };
  BindStaff();
  for (const FilterTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One dialog serves all the cases, so the options go back to their defaults each time;
    // otherwise LIKE or bare names from one case would show in the next.
    TwwFilterPropertyOptions defaults;
    dialog->SetFilterPropertyOptions(&defaults);
    if (c.options) c.options(*dialog->FilterPropertyOptions());
    EXPECT_EQ(FilterTextOf(c.criteria), c.expected);
  }
  // The cut value stays cut in the criterion.
  FilterTextOf({ValueCriterion("CODE", "ABCDEFG", fdMatchExact)});
  EXPECT_EQ(dialog->Criteria()[0].FilterValue, "ABCDE");
}

TEST_F(FilterLocalText, AFieldTheDatasetLacksAppliesNothing) {
  BindStaff();
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  // The CITY criterion is valid and comes first, but one unknown field fails the whole search. No
  // half-built text may reach the table, which is why the filter and the rows are checked as well.
  EXPECT_FALSE(Search({ValueCriterion("CITY", "Paris", fdMatchExact), ValueCriterion("NOPE", "x", fdMatchExact)}));
  EXPECT_EQ(shown, FilterTexts{"Field Name not found in referenced tables. \rNOPE"});
  EXPECT_EQ(table->Filter(), "");
  EXPECT_FALSE(table->Filtered());
  EXPECT_EQ(Ids(*table), (FilterRowIds{1, 2, 3, 4, 5, 6}));
}

TEST_F(FilterLocalText, TheEngineRunsTheFilterTextAndTheRecordFilterTheRest) {
  std::unique_ptr<TAdsTable> ads = AdsStaff();
  BindDialogTo(ads.get());
  // This engine can't read names in brackets, which are the default.
  dialog->FilterPropertyOptions()->UseBracketsAroundFields = false;

  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  // "SM*" respects case here: SMITH matches and Smyth doesn't.
  EXPECT_EQ(SearchIds(*ads, {ValueCriterion("NAME", "SM", fdMatchStart, true)}), (FilterRowIds{1}));
  EXPECT_EQ(ads->Filter(), " (NAME='SM*')");
  EXPECT_TRUE(probe.seen.empty()) << "the Filter text alone";

  // Anywhere cannot be said without LIKE: the Filter text keeps Paris, the record filter
  // drops O'NEIL, whose name has no MIT.
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseBothFilterTypes;
  // The two filters work in turn: the text leaves the Paris records 1 and 3, and the record filter
  // then looks for MIT in their names and keeps SMITH.
  EXPECT_EQ(SearchIds(*ads, {ValueCriterion("NAME", "MIT", fdMatchAny), ValueCriterion("CITY", "Paris", fdMatchExact)}),
            (FilterRowIds{1}));
  EXPECT_EQ(ads->Filter(), " (CITY='Paris')");
  EXPECT_TRUE(ads->Filtered());
  EXPECT_EQ(probe.seen, (std::set<int>{1, 3})) << "only the rows the Filter text let through";
  EXPECT_TRUE(shown.empty());

  // A range on both kinds of field, on a query of the database layer.
  TAdsQuery query2;
  query2.SetDatabaseName(folder);
  TStringList sql;
  sql.Add("SELECT * FROM STAFF");
  query2.SetSQL(&sql);
  query2.Open();
  BindDialogTo(&query2);
  dialog->FilterPropertyOptions()->UseBracketsAroundFields = false;
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  // The salary range lets through records 2, 3 and 4. Of these, London lies before P, while Paris
  // and Rome are inside. Rome is in just because the upper end R is padded; it sorts after a bare
  // R.
  EXPECT_EQ(SearchIds(query2, {RangeCriterion("SALARY", "150", "450"), RangeCriterion("CITY", "P", "R")}),
            (FilterRowIds{3, 4}));
  // The query is a local and is destroyed before the fixture's TearDown runs, so the dialog bound
  // to it has to go first.
  dialog.reset();
}

TEST_F(FilterLocalText, AFilterTextTheDatasetRefusesIsTakenAway) {
  std::unique_ptr<TAdsTable> ads = AdsStaff();
  BindDialogTo(ads.get());
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  // The engine knows no bracketed names.
  EXPECT_FALSE(Search({ValueCriterion("CITY", "Paris", fdMatchExact)}));
  EXPECT_EQ(shown, FilterTexts{"Unable to Execute Filter:\r([CITY]='Paris')\r"});
  EXPECT_TRUE(ads->Active());
  EXPECT_FALSE(ads->Filtered());
  EXPECT_EQ(ads->Filter(), "");
  EXPECT_EQ(Ids(*ads), (FilterRowIds{1, 2, 3, 4, 5, 6}));
  dialog.reset();
}

}  // namespace
