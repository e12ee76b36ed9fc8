// The search written as SQL: the exact lines the criteria become and where they go in the
// query's own SQL, then the same query run on a real table with the rows it shows.
#include <gtest/gtest.h>

#include "controls/composite/tests/FilterDialogFixture.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// The empty subclass gives these tests a suite name of their own; Bind, Search, SqlLines, RowIds
// and the query and dialog they work on come from the base fixture.
class FilterSqlBuilder : public FilterDialogFixture {};

// Each case is checked twice: the rewritten text must match line for line, and the opened query
// must show the expected rows. SQL that looks right but selects wrongly, or the reverse, fails one
// of the two.
TEST_F(FilterSqlBuilder, CriteriaBecomeWhereLinesInTheQuerysOwnSqlAndPickTheRows) {
  struct Case {
    const char* what;
    FilterTexts sql;
    std::vector<TwwFieldInfo> criteria;
    FilterTexts expected;
    // Left empty for the grouped case, whose result has no ID column; the loop checks its count
    // instead.
    FilterRowIds rows;
  };
  const FilterTexts ordered{"SELECT * FROM EMP", "ORDER BY ID"};
  // The fourth argument of ValueCriterion keeps case, so no Upper is written and the value stays
  // as typed; the fifth negates. DEPT 'd1' with false, true gives "  not" and
  // (Upper(EMP.DEPT)='D1') as the first criterion, while a later negated one gets "  and not" as
  // its connector. An existing condition is put in parentheses before And, because in DEPT='D1' OR
  // DEPT='D2' And a range, SQL would tie the range to D2 alone.
  const Case cases[] = {
      {"at beginning, any case, before ORDER BY",
       ordered,
       {ValueCriterion("NAME", "sm", fdMatchStart)},
       {"SELECT * FROM EMP", "Where", "(Upper(EMP.NAME) like 'SM%')", "ORDER BY ID"},
       {1, 2}},
      {"a second criterion, on a table with an alias",
       {"SELECT * FROM EMP e", "ORDER BY e.ID"},
       {ValueCriterion("NAME", "sm", fdMatchStart), ValueCriterion("DEPT", "d2", fdMatchExact)},
       {"SELECT * FROM EMP e", "Where", "(Upper(e.NAME) like 'SM%')", " and", "(Upper(e.DEPT)='D2')", "ORDER BY e.ID"},
       {2}},
      {"an existing WHERE with ORDER BY on its line",
       {"SELECT * FROM EMP", "WHERE AMOUNT>10 ORDER BY ID"},
       {ValueCriterion("DEPT", "D1", fdMatchExact, true)},
       {"SELECT * FROM EMP", "WHERE (AMOUNT>10)", "And", "(EMP.DEPT='D1')", "ORDER BY ID"},
       {3, 6}},
      {"an existing WHERE to the end of the text",
       {"SELECT * FROM EMP WHERE", "AMOUNT>10"},
       {ValueCriterion("DEPT", "D1", fdMatchExact, true)},
       {"SELECT * FROM EMP WHERE (", "AMOUNT>10)", "And", "(EMP.DEPT='D1')"},
       {3, 6}},
      {"an existing condition with OR stays one term",
       {"SELECT * FROM EMP", "WHERE DEPT='D1' OR DEPT='D2'", "ORDER BY ID"},
       {RangeCriterion("AMOUNT", "30", "60")},
       {"SELECT * FROM EMP", "WHERE (DEPT='D1' OR DEPT='D2')", "And", "   EMP.AMOUNT >= 30", " and",
        "   EMP.AMOUNT <= 60", "ORDER BY ID"},
       {3, 4, 6}},
      {"an apostrophe is doubled inside single quotes",
       {"SELECT * FROM EMP"},
       {ValueCriterion("NAME", "o'neil", fdMatchExact)},
       {"SELECT * FROM EMP", "Where", "(Upper(EMP.NAME)='O''NEIL')"},
       {3}},
      {"the null word",
       {"SELECT * FROM EMP"},
       {ValueCriterion("NAME", "NULL", fdMatchExact, true)},
       {"SELECT * FROM EMP", "Where", "(EMP.NAME is NULL)"},
       {5}},
      {"a name or the null word",
       {"SELECT * FROM EMP"},
       {ValueCriterion("NAME", "nash or null", fdMatchExact)},
       {"SELECT * FROM EMP", "Where", "(Upper(EMP.NAME)='NASH' or Upper(EMP.NAME) is NULL)"},
       {5, 7}},
      {"a string range end padded to the field size",
       {"SELECT * FROM EMP"},
       {RangeCriterion("NAME", "M", "M")},
       {"SELECT * FROM EMP", "Where", "   EMP.NAME >= 'M'", " and", "   EMP.NAME <= 'Mzzzzzzzzz'"},
       {4, 6}},
      {"a numeric range unquoted, after a value",
       {"SELECT * FROM EMP"},
       {ValueCriterion("DEPT", "d1", fdMatchExact, false, true), RangeCriterion("AMOUNT", "20", "70")},
       {"SELECT * FROM EMP", "Where", "  not", "(Upper(EMP.DEPT)='D1')", " and", "   EMP.AMOUNT >= 20", " and",
        "   EMP.AMOUNT <= 70"},
       {2, 4, 5, 7}},
      {"a numeric value is a number; non-matching after another criterion",
       {"SELECT * FROM EMP"},
       {ValueCriterion("AMOUNT", " 30 or 40", fdMatchExact), ValueCriterion("DEPT", "D1", fdMatchAny, true, true)},
       {"SELECT * FROM EMP", "Where", "(EMP.AMOUNT=30 or EMP.AMOUNT=40)", "  and not", "(EMP.DEPT like '%D1%')"},
       {4}},
      {"a subquery's WHERE belongs to the subquery",
       {"SELECT * FROM EMP", "WHERE AMOUNT > (SELECT 25 WHERE 1=1)"},
       {ValueCriterion("DEPT", "D1", fdMatchExact, true)},
       {"SELECT * FROM EMP", "WHERE (AMOUNT > (SELECT 25 WHERE 1=1))", "And", "(EMP.DEPT='D1')"},
       {3, 6}},
      {"a comment on the first line with a keyword in it",
       {"/* the staff list, for the rota */ SELECT * FROM EMP", "WHERE AMOUNT > 25", "ORDER BY ID"},
       {ValueCriterion("DEPT", "D1", fdMatchExact, true)},
       {"/* the staff list, for the rota */ SELECT * FROM EMP", "WHERE (AMOUNT > 25)", "And", "(EMP.DEPT='D1')",
        "ORDER BY ID"},
       {3, 6}},
      {"a line comment after the condition stays after it",
       {"SELECT * FROM EMP", "WHERE AMOUNT > 25 -- order of pay"},
       {ValueCriterion("DEPT", "D1", fdMatchExact, true)},
       {"SELECT * FROM EMP", "WHERE (AMOUNT > 25)", "And", "(EMP.DEPT='D1')", "-- order of pay"},
       {3, 6}},
      {"a clause keyword before any WHERE",
       {"SELECT DEPT, COUNT(*) AS N", "FROM EMP", "GROUP BY DEPT"},
       {ValueCriterion("DEPT", "D3", fdMatchExact, true)},
       {"SELECT DEPT, COUNT(*) AS N", "FROM EMP", "Where", "(EMP.DEPT='D3')", "GROUP BY DEPT"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Binding again makes this case's text the starting SQL, so the Where written for the case
    // before has no part in it.
    Bind(c.sql);
    // Emptied between Bind and Search, so that the check below concerns only messages raised by
    // this search.
    shown.clear();
    // A failed ASSERT leaves the whole test, so the remaining cases are not run; the trace above
    // tells which case stopped it.
    ASSERT_TRUE(Search(c.criteria));
    EXPECT_EQ(SqlLines(), c.expected);
    // The streamed part is evaluated only when the check fails, that is when shown holds a
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(shown.empty()) << shown.front();
    ASSERT_TRUE(query->Active());
    // The grouped query returns DEPT and N but no ID. Its count is 2, from rows 5 and 7 of D3,
    // which needs the Where to stand before GROUP BY.
    if (query->FindField("ID")) {
      EXPECT_EQ(RowIds(), c.rows);
    } else {
      EXPECT_EQ(query->FieldByName("N")->AsInteger(), 2) << "both D3 rows grouped";
    }
  }
}

// Three searches run on one binding. Were the second built on the SQL left by the first, it would
// ask for D1 and D3 together and find nothing.
TEST_F(FilterSqlBuilder, EveryLaterRunStartsFromTheSqlAsItWasBeforeTheFirst) {
  Bind({"SELECT * FROM EMP", "ORDER BY ID"});
  ASSERT_TRUE(Search({ValueCriterion("DEPT", "D1", fdMatchExact, true)}));
  // Shows that the first search really narrowed the table, without which the later checks would
  // prove little.
  ASSERT_EQ(RowIds(), (FilterRowIds{1, 3, 6}));
  ASSERT_TRUE(Search({ValueCriterion("DEPT", "D3", fdMatchExact, true)}));
  EXPECT_EQ(SqlLines(), (FilterTexts{"SELECT * FROM EMP", "Where", "(EMP.DEPT='D3')", "ORDER BY ID"}));
  EXPECT_EQ(RowIds(), (FilterRowIds{5, 7}));
  // The stored original keeps its two lines apart with CR LF and ends with one as well; two
  // searches have not changed it.
  EXPECT_EQ(dialog->OriginalSQL()->Text(), "SELECT * FROM EMP\r\nORDER BY ID\r\n");
  // No criteria left: the original text runs.
  ASSERT_TRUE(Search({}));
  EXPECT_EQ(SqlLines(), (FilterTexts{"SELECT * FROM EMP", "ORDER BY ID"}));
  // Seven is the whole EMP table, so no condition of the two earlier searches is left.
  EXPECT_EQ(RowIds().size(), 7u);
}

// The bad criterion always follows a good one, and a good search has already run. This shows that
// a failure applies nothing in part and also takes back the earlier search.
TEST_F(FilterSqlBuilder, ACriterionThatCannotBeWrittenWarnsAndLeavesTheQueryAsItWas) {
  struct Case {
    TwwFieldInfo criterion;
    String warning;
  };
  // The value "1 or 1=1" is split at the or first: 1 passes as an integer, 1=1 does not, and the
  // warning names only that piece. A range end is not split, so its whole text appears in the
  // warning.
  const Case cases[] = {
      {ValueCriterion("NOPE", "x", fdMatchExact), "TwwFilterDialog: Field not found (NOPE)"},
      {ValueCriterion("AMOUNT", "1 or 1=1", fdMatchExact),
       "TwwFilterDialog: Invalid value for field AMOUNT ('1=1' is not a valid Integer)"},
      {RangeCriterion("AMOUNT", "0); DROP TABLE EMP; --", ""),
       "TwwFilterDialog: Invalid value for field AMOUNT ('0); DROP TABLE EMP; --' is not a valid Integer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    Bind({"SELECT * FROM EMP", "ORDER BY ID"});
    // Leaves the query with a Where line, so that the return to the original text below is a real
    // change and not the state Bind left behind.
    ASSERT_TRUE(Search({ValueCriterion("DEPT", "D1", fdMatchExact, true)}));
    shown.clear();
    // The D2 criterion could be written by itself, yet the search as a whole returns false.
    EXPECT_FALSE(Search({ValueCriterion("DEPT", "D2", fdMatchExact, true), c.criterion}));
    EXPECT_EQ(shown, FilterTexts{c.warning});
    // The text is that from before the first search, not the D1 text that was running when the
    // failed search began.
    EXPECT_EQ(SqlLines(), (FilterTexts{"SELECT * FROM EMP", "ORDER BY ID"}));
    // The query is open again with all seven rows after the warning, so a screen bound to it still
    // has data.
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(RowIds().size(), 7u);
  }
}

// Unlike a criterion that cannot be written, a failure to open both shows a message and lets the
// exception reach the caller.
TEST_F(FilterSqlBuilder, AQueryThatFailsToOpenShowsItsSqlAndTheErrorPassesOn) {
  Bind({"SELECT * FROM EMP"});
  dialog->BuildFieldInfo();
  // The server knows no such function: the rewritten query fails to open.
  dialog->SetSQLUpperString("NOSUCHFUNCTION");
  shown.clear();
  // The criterion ignores case, which is what brings the upper-case function into the SQL; one
  // that keeps case would not use the bad name and would open.
  EXPECT_ANY_THROW(Search({ValueCriterion("NAME", "x", fdMatchExact)}));
  // The message ends each SQL line with a bare CR, the last one too, and shows the value already
  // turned to upper case, x as X.
  EXPECT_EQ(shown, FilterTexts{"Unable to Execute SQL:\rSELECT * FROM EMP\rWhere\r(NOSUCHFUNCTION(EMP.NAME)='X')\r"});
}

// Only the condition lines are built here and compared as text; the rewritten query is not opened.
TEST_F(FilterSqlBuilder, DatesAndTimesAreWrittenInTheServersOrder) {
  TableDefinition d;
  d.AddField("DAY", ADS_DATE).AddField("AT", ADS_TIME).AddField("STAMP", ADS_TIMESTAMP);
  Create("EVT", d);
  FormatSettingsScope settings;
  // Criterion texts are read with this setting, so 05/03/2024 is 5 March. The mode then decides
  // only how it is written: 3/5/2024, 5/3/2024 or 2024/3/5.
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  struct Case {
    TwwQueryFormatDateMode mode;
    TwwFieldInfo criterion;
    FilterTexts expected;
  };
  // Numbers are written without leading zeros, so 07:08:09 becomes 7:8:9. The date mode reorders
  // only the date part of a timestamp. A date criterion gives an equality even with fdMatchStart,
  // since the start of a date text has no meaning to the server.
  const Case cases[] = {
      {qfdMonthDayYear, ValueCriterion("DAY", "05/03/2024", fdMatchStart), {"(EVT.DAY='3/5/2024')"}},
      {qfdDayMonthYear, ValueCriterion("DAY", "05/03/2024", fdMatchExact), {"(EVT.DAY='5/3/2024')"}},
      {qfdYearMonthDay, ValueCriterion("DAY", "05/03/2024", fdMatchExact), {"(EVT.DAY='2024/3/5')"}},
      {qfdMonthDayYear, ValueCriterion("AT", "07:08:09", fdMatchExact), {"(   EVT.AT='7:8:9')"}},
      {qfdDayMonthYear, ValueCriterion("STAMP", "05/03/2024 13:04:05", fdMatchExact),
       {"(   EVT.STAMP='5/3/2024 13:4:5')"}},
      {qfdYearMonthDay, RangeCriterion("DAY", "01/02/2024", "29/02/2024"),
       {"   EVT.DAY >= '2024/2/1'", " and", "   EVT.DAY <= '2024/2/29'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criterion.FieldName + " " + c.criterion.FilterValue);
    Bind({"SELECT * FROM EVT"});
    dialog->SetQueryFormatDateMode(c.mode);
    // Builds the field list for the newly bound query; Search is bypassed here, so the test makes
    // this call itself before the lines are built.
    dialog->BuildFieldInfo();
    // The criteria are put straight into the dialog and BuildSQLWhereLines is called directly,
    // which leaves out the Where line and the placing in the query.
    dialog->Criteria() = {c.criterion};
    FilterTexts lines;
    String failure;
    ASSERT_TRUE(dialog->BuildSQLWhereLines(lines, failure)) << failure;
    EXPECT_EQ(lines, c.expected);
  }
}

// Stands in for a program that wants its own date notation: it logs what it was offered, then
// replaces the text.
struct DateTextReplacer : TObject {
  std::vector<String> calls;
  void Encode(TDateTime value, TFieldType type, const String& name, String& text) {
    // Logged before the text is overwritten, so the entry holds the builder's own proposal.
    calls.push_back(name + " " + FieldTypeName(type) + " " + text);
    // The cast drops the time of day and leaves the day number, which counts from 30 December
    // 1899: 31/12/1899 gives {d 1}.
    text = "{d " + std::to_string(static_cast<int>(value)) + "}";
  }
};

// The replaced text still gets the builder's single quotes, so a handler supplies only what goes
// between them.
TEST_F(FilterSqlBuilder, TheProgramMayReplaceDateTextsAndValues) {
  TableDefinition d;
  d.AddField("DAY", ADS_DATE);
  Create("EVT", d);
  FormatSettingsScope settings;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  Bind({"SELECT * FROM EVT"});
  DateTextReplacer replacer;
  dialog->OnEncodeDateTime = TwwOnEncodeDateTimeEvent(&replacer, &DateTextReplacer::Encode);
  dialog->BuildFieldInfo();
  dialog->Criteria() = {ValueCriterion("DAY", "31/12/1899", fdMatchExact)};
  FilterTexts lines;
  String failure;
  ASSERT_TRUE(dialog->BuildSQLWhereLines(lines, failure));
  EXPECT_EQ(lines, FilterTexts{"(EVT.DAY='{d 1}')"});
  // The handler is offered 12/31/1899, month first, although the criterion was typed day first:
  // the text has already been put in the server's order.
  EXPECT_EQ(replacer.calls, FilterTexts{"DAY Date 12/31/1899"});
  EXPECT_EQ(dialog->EncodeSQLDate(""), "") << "an empty text stays empty, without the event";
  // Still one call, the one made for the criterion above.
  EXPECT_EQ(replacer.calls.size(), 1u);
}

// Sees the query just before it runs and rewrites one value the way a program might.
struct QueryRunProbe : TObject {
  std::vector<String> sqlAtRun;
  std::vector<String> encoded;
  // Keeps a copy of the text at the moment of the event, so later changes to the query do not
  // alter what is compared.
  void ExecuteSQL(TwwFilterDlg*, TQuery* query) { sqlAtRun.push_back(query->SQL()->Text()); }
  void EncodeValue(TFieldType type, const String& name, String& value) {
    encoded.push_back(name + " " + FieldTypeName(type) + " " + value);
    // The new value holds an apostrophe on purpose: O'NEIL must come out as 'O''NEIL', which shows
    // that quoting is done after the event.
    if (value == "smith") value = "O'NEIL";
  }
};

// One search covers the parameter, a range and a replaced value together, so the order of events
// and the final text are checked in one run.
TEST_F(FilterSqlBuilder, ParametersKeepTheirValuesAndTheProgramSeesTheQueryBeforeItRuns) {
  // The parameter is given its value in the callback, since the bound text already needs D to
  // select anything.
  Bind({"SELECT * FROM EMP", "WHERE DEPT = :D", "ORDER BY ID"}, fdByQueryModify,
       [](TwwQuery& q) { q.ParamByName("D")->SetAsString("D1"); });
  QueryRunProbe probe;
  dialog->OnExecuteSQL = TwwOnExecuteSQLEvent(&probe, &QueryRunProbe::ExecuteSQL);
  dialog->OnEncodeValue = TwwOnEncodeValueEvent(&probe, &QueryRunProbe::EncodeValue);

  ASSERT_TRUE(Search({RangeCriterion("AMOUNT", "20", "60"), ValueCriterion("NAME", "smith", fdMatchExact, true)}));
  // A single entry means one run for the search. The parameter stays as :D inside the parentheses
  // and is not written out as a value.
  EXPECT_EQ(probe.sqlAtRun,
            FilterTexts{"SELECT * FROM EMP\r\nWHERE (DEPT = :D)\r\nAnd\r\n   EMP.AMOUNT >= 20\r\n and\r\n"
                        "   EMP.AMOUNT <= 60\r\n and\r\n(EMP.NAME='O''NEIL')\r\nORDER BY ID\r\n"});
  EXPECT_EQ(probe.encoded, FilterTexts{"NAME String smith"}) << "range ends are not values";
  // Replacing the SQL text could have rebuilt the parameter list and lost D1; rows would then no
  // longer be limited to that department.
  EXPECT_EQ(query->ParamByName("D")->AsString(), "D1");
  EXPECT_EQ(RowIds(), FilterRowIds{3});
}

// These cases call InsertSQLWhereLines directly with a fixed condition, so no table or dialog is
// needed and the SQL need not be runnable.
TEST(FilterSqlText, TheWhereClauseGoesWhereTheKeywordsOfEachLineSay) {
  struct Case {
    FilterTexts sql;
    FilterTexts expected;
  };
  const FilterTexts cond{"(X=1)"};
  // The text is scanned for the query's own WHERE and for the clause that ends it. For WHERE A=1
  // UNION the condition is closed before UNION, and UNION moves to a line of its own after the new
  // one. A trailing comment must not swallow the closing parenthesis, so A='ORDER' -- the first is
  // closed before the dashes.
  const Case cases[] = {
      {{"SELECT * FROM T"}, {"SELECT * FROM T", "Where", "(X=1)"}},
      {{"select * from T", "order by A"}, {"select * from T", "Where", "(X=1)", "order by A"}},
      {{"SELECT 'WHERE' FROM T", "HAVING 1"}, {"SELECT 'WHERE' FROM T", "Where", "(X=1)", "HAVING 1"}},
      {{"SELECT *", "FROM T", "WHERE A=1", "  AND B=2", "ORDER BY A"},
       {"SELECT *", "FROM T", "WHERE (A=1", "  AND B=2)", "And", "(X=1)", "ORDER BY A"}},
      {{"SELECT * FROM T", "WHERE A=1 UNION", "SELECT * FROM U"},
       {"SELECT * FROM T", "WHERE (A=1)", "And", "(X=1)", "UNION", "SELECT * FROM U"}},
      {{"SELECT * FROM T where A=1"}, {"SELECT * FROM T where (A=1)", "And", "(X=1)"}},
      {{"SELECT * FROM T WHERE", "A=1", "", "ORDER BY A"},
       {"SELECT * FROM T WHERE (", "A=1)", "", "And", "(X=1)", "ORDER BY A"}},
      // Keywords in subqueries, comments and texts are not the query's, over several lines too.
      {{"SELECT * FROM T", "WHERE A IN (SELECT A FROM U", "  WHERE B=2 ORDER BY B)", "ORDER BY A"},
       {"SELECT * FROM T", "WHERE (A IN (SELECT A FROM U", "  WHERE B=2 ORDER BY B))", "And", "(X=1)", "ORDER BY A"}},
      {{"SELECT (SELECT MAX(B) FROM U WHERE U.A=T.A) M FROM T"},
       {"SELECT (SELECT MAX(B) FROM U WHERE U.A=T.A) M FROM T", "Where", "(X=1)"}},
      {{"SELECT * FROM T /* where", "   and order */", "ORDER BY A"},
       {"SELECT * FROM T /* where", "   and order */", "Where", "(X=1)", "ORDER BY A"}},
      {{"SELECT * FROM T -- group them", "WHERE A='ORDER' -- the first"},
       {"SELECT * FROM T -- group them", "WHERE (A='ORDER')", "And", "(X=1)", "-- the first"}},
      {{"SELECT * FROM T WHERE", "A=1 -- one", "", "ORDER BY A"},
       {"SELECT * FROM T WHERE (", "A=1) -- one", "", "And", "(X=1)", "ORDER BY A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertSQLWhereLines(c.sql, cond), c.expected) << c.sql.back();
  EXPECT_EQ(InsertSQLWhereLines({}, cond), FilterTexts{}) << "nothing to insert into";
  // With no condition lines the text comes back unchanged, without a lone Where.
  EXPECT_EQ(InsertSQLWhereLines({"SELECT * FROM T"}, {}), FilterTexts{"SELECT * FROM T"});
}

TEST(FilterSqlText, FieldReferencesQuoteWhatSqlCouldNotReadBare) {
  struct Case {
    TwwDBFieldInfo info;
    const char* expected;
  };
  // Table and field are quoted separately, each only if needed: a space or a hyphen puts the field
  // in quotes, and a dot inside the table name makes "HR.EMP" one name instead of two.
  const Case cases[] = {
      {{"NAME", "NAME", "", ftString, "", 0}, "NAME"},
      {{"NAME", "NAME", "e", ftString, "", 0}, "e.NAME"},
      {{"FIRST NAME", "FIRST NAME", "e", ftString, "", 0}, "e.\"FIRST NAME\""},
      {{"PAY-RATE", "PAY-RATE", "", ftString, "", 0}, "\"PAY-RATE\""},
      {{"NAME", "NAME", "HR.EMP", ftString, "", 0}, "\"HR.EMP\".NAME"},
  };
  for (const Case& c : cases) EXPECT_EQ(SQLFieldReference(c.info), c.expected);
}

}  // namespace
