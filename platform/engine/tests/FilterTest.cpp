// The filter language: a corpus of texts gives the same rows through the SQL translation that
// navigation uses and through the direct evaluator; malformed texts are refused with a position.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/Engine.h"

// Fills a six-row table and checks that a filter text picks the same rows by two routes. One route
// sets the text as the table's AOF and walks what navigation shows; the other parses it and
// matches it against the cursor's row, record by record. Both move the cursor of the one shared
// table handle, and the second visits just the rows the filters in force let through, so it covers
// the whole table only when none is set. Later tests check refused texts, very long or nested
// ones, and the number of statements kept prepared.
class Filters : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Has to come before the rows are written and the filters parsed, since both hold dates as
    // month first: "04/05/2001" is expected to give MONTH 4 and DAY 5.
    ASSERT_EQ(AdsSetDateFormat("MM/DD/CCYY"), AE_SUCCESS);
    TableDefinition d;
    d.AddField("EMPCODE", ADS_STRING, 8)
        .AddField("NAME", ADS_STRING, 12)
        .AddField("AMOUNT", ADS_NUMERIC, 10, 2)
        .AddField("FLAG", ADS_LOGICAL)
        .AddField("HIRED", ADS_DATE)
        .AddField("NOTE", ADS_MEMO)
        .AddField("RATE", ADS_DOUBLE)
        .AddField("QTY", ADS_INTEGER)
        .AddField("START", ADS_TIME)
        .AddField("STAMP", ADS_TIMESTAMP)
        .AddIndex("EMPCODE", "EMPCODE");
    ASSERT_EQ(EngineCreateTable(connection, "GLCOST", d), AE_SUCCESS) << LastErrorText();
    table = Open("GLCOST");
    // The expected lists name rows by record number, which is the position here counted from 1, so
    // a new row belongs at the end. Row 5 is empty in every field and row 4 in several, against
    // the written zeros of row 2; "SM" in row 4 is a whole value that also begins "SMITH" in row
    // 1.
    const char* rows[][10] = {
        {"E001", "SMITH", "100.50", "T", "04/05/2001", "first note", "1.5", "3", "08:30", "04/05/2001 08:30:00"},
        {"e001", "smithers", "0", "F", "12/31/1999", "", "0", "0", "", ""},
        {"E002", "O\"BRIEN", "-20", "", "", "quoted \"name\"", "-2.25", "-7", "17:45:10.5", ""},
        {"E003", "SM", "", "T", "04/05/2001", "", "", "", "", "12/31/1999 23:59:59"},
        {"", "", "", "", "", "", "", "", "", ""},
        {"E010", "Caf\xE9", "99999.99", "F", "02/29/2000", "note", "1e10", "2147483647", "00:00", "02/29/2000 00:00:00"},
    };
    const char* fields[] = {"EMPCODE", "NAME", "AMOUNT", "FLAG", "HIRED", "NOTE", "RATE", "QTY", "START", "STAMP"};
    for (auto& r : rows) {
      ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
      for (int i = 0; i < 10; ++i) SetText(table, fields[i], r[i]);
      ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    }
  }

  // Clears the AOF again so that the next walk sees every row. A filter set with AdsSetFilter
  // stays and narrows the result. A refused text is reported but the walk still runs, under
  // whatever AOF was there before.
  std::vector<UNSIGNED32> ThroughSql(const std::string& text) {
    EXPECT_EQ(AdsSetAOF(table, text.c_str(), ADS_RESOLVE_DYNAMIC), AE_SUCCESS) << text << ": " << LastErrorText();
    std::vector<UNSIGNED32> rows = Walk(table);
    AdsClearAOF(table);
    return rows;
  }

  // The caller passes exact itself; it is not taken from the table, so it must agree with the last
  // AdsSetExact22 for the two routes to be comparable.
  std::vector<UNSIGNED32> ThroughEvaluator(const std::string& text, bool exact) {
    Cursor* cursor = Engine::Instance().CursorOnly(table).cursor;
    auto expression = Expression::Parse(text, cursor->Schema());
    std::vector<UNSIGNED32> rows;
    // The walk finishes before the loop body first runs, so moving the same cursor with
    // AdsGotoRecord cannot disturb the list of records.
    for (UNSIGNED32 recno : Walk(table)) {
      AdsGotoRecord(table, recno);
      if (expression->Matches(cursor->Schema(), cursor->Row(), exact)) rows.push_back(recno);
    }
    return rows;
  }

  ADSHANDLE table = 0;
};
INSTANTIATE_TEST_SUITE_P(Backends, Filters, BothBackends(), BackendName);

TEST_P(Filters, CorpusGivesTheSameRowsThroughSqlAndTheEvaluator) {
  struct Case {
    const char* text;
    std::vector<UNSIGNED32> exactOn;  // worked out by hand from the rows above
  };
  // Several lists rest on how empty and odd values count. An empty number equals 0, so "AMOUNT <>
  // 0" leaves out rows 4 and 5; an empty logical is false; an unreadable date is the empty date,
  // which matches rows 3 and 5; dividing by zero gives 0. With IIF, row 3 has QTY -7 and AMOUNT
  // -20, so it yields 20, which is not above 50.
  const Case corpus[] = {
      {"AMOUNT <> 0", {1, 3, 6}},
      {"(EMPCODE=\"E001\")", {1}},
      {"(UPPER(EMPCODE)=UPPER(\"e001\"))", {1, 2}},
      {"(empty(NAME))", {5}},
      {"(FLAG=.TRUE.)", {1, 4}},
      {"FLAG = .F.", {2, 3, 5, 6}},
      {"(HIRED=ctod(\"04/05/2001\"))", {1, 4}},
      {"HIRED < CTOD('01/01/2000') .AND. .NOT. EMPTY(HIRED)", {2}},
      {"(NAME=\"O\"+ Chr(34) + \"BRIEN\")", {3}},
      {"NAME = 'SM'", {4}},
      {"NAME == 'SM'", {4}},
      {"'MIT' $ NAME", {1}},
      {"(EMPCODE=\"E001\") AND (AMOUNT > 100)", {1}},
      {"EMPCODE = 'E002' OR QTY < 0 OR RATE > 1e9", {3, 6}},
      {"!(FLAG) .and. AMOUNT >= 0", {2, 5, 6}},
      {"START = CTOT('08:30')", {1}},
      {"START > CTOT(\"17:45:10\")", {3}},
      {"STAMP = CTOTS('04/05/2001 08:30:00')", {1}},
      {"STAMP < CTOTS('01/01/2000 00:00:00') .AND. !EMPTY(STAMP)", {4}},
      {"YEAR(HIRED) = 2001 .AND. MONTH(HIRED) = 4 .AND. DAY(HIRED) = 5", {1, 4}},
      {"DTOS(HIRED) = '20000229'", {6}},
      {"LEFT(NAME, 2) = 'SM' .AND. LEN(TRIM(NAME)) > 2", {1}},
      {"SUBSTR(EMPCODE, 2, 3) = '001'", {1, 2}},
      {"VAL(SUBSTR(EMPCODE, 2, 3)) = 10", {6}},
      {"STR(AMOUNT, 8, 1) = '   100.5'", {1}},
      {"IIF(QTY > 0, AMOUNT, -AMOUNT) > 50", {1, 6}},
      {"AMOUNT / 0 = 0 .AND. QTY * 2 = 6", {1}},
      {"HIRED + 1 = CTOD('01/01/2000')", {2}},
      {"'note' $ NOTE", {1, 6}},
      {"NOTE = 'quoted'", {}},
      {"NAME > 'S' .AND. NAME < 'T'", {1, 4}},
      {"NAME >= 'Caf'", {1, 2, 3, 4, 6}},  // lower case sorts after upper
      {"UPPER(NAME) = 'CAF\xC9'", {6}},
      {"CTOD('garbage') = HIRED", {3, 5}},
      {".T.", {1, 2, 3, 4, 5, 6}},
      {"AMOUNT = 99999.99 .OR. RATE = -2.25", {3, 6}},
  };
  // The hand-worked lists hold for exact comparison only. With exact off the two routes are merely
  // compared with each other, as "NAME = 'SM'" then finds row 1 as well.
  for (const Case& c : corpus) {
    ASSERT_EQ(AdsSetExact22(table, 1), AE_SUCCESS);
    std::vector<UNSIGNED32> sql = ThroughSql(c.text);
    EXPECT_EQ(sql, c.exactOn) << c.text;
    EXPECT_EQ(ThroughEvaluator(c.text, true), sql) << c.text;
    ASSERT_EQ(AdsSetExact22(table, 0), AE_SUCCESS);
    EXPECT_EQ(ThroughEvaluator(c.text, false), ThroughSql(c.text)) << c.text << " (exact off)";
  }
}

// "SM" begins "SMITH" and "SM" but not "smithers", as case counts. The double equals sign still
// compares whole values, and an empty text begins every value, even the empty name in row 5.
TEST_P(Filters, ExactOffMatchesTheBeginningOfTheText) {
  ASSERT_EQ(AdsSetExact22(table, 0), AE_SUCCESS);
  EXPECT_EQ(ThroughSql("NAME = 'SM'"), (std::vector<UNSIGNED32>{1, 4}));
  EXPECT_EQ(ThroughSql("NAME == 'SM'"), (std::vector<UNSIGNED32>{4}));
  EXPECT_EQ(ThroughSql("NAME = ''"), (std::vector<UNSIGNED32>{1, 2, 3, 4, 5, 6}));
  UNSIGNED16 exact = 1;
  ASSERT_EQ(AdsGetExact22(table, &exact), AE_SUCCESS);
  EXPECT_EQ(exact, 0);
}

// FLAG alone gives rows 1 and 4, the AOF alone rows 1 and 6, so only row 1 passes both.
TEST_P(Filters, FilterAndAofTogetherAndTheAofText) {
  ASSERT_EQ(AdsSetFilter(table, "FLAG"), AE_SUCCESS);
  ASSERT_EQ(AdsSetAOF(table, "AMOUNT > 0", ADS_RESOLVE_DYNAMIC), AE_SUCCESS);
  EXPECT_EQ(Walk(table), (std::vector<UNSIGNED32>{1}));
  char text[8];
  UNSIGNED16 len = sizeof text;
  // The length goes in as the buffer's size and comes back as the text's length without its
  // terminator: 10 for "AMOUNT > 0", which is why 11 bytes suffice below.
  EXPECT_EQ(AdsGetAOF(table, text, &len), AE_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, 10);
  char whole[11];
  len = sizeof whole;
  ASSERT_EQ(AdsGetAOF(table, whole, &len), AE_SUCCESS);
  EXPECT_STREQ(whole, "AMOUNT > 0");
  // Going to a record by number reaches it even when it is filtered out. Row 4 passes FLAG but its
  // empty AMOUNT fails the AOF, so it is reported as not visible.
  ASSERT_EQ(AdsGotoRecord(table, 4), AE_SUCCESS);
  UNSIGNED16 visible = 1;
  ASSERT_EQ(AdsIsRecordVisible(table, &visible), AE_SUCCESS);
  EXPECT_EQ(visible, 0);
  UNSIGNED32 count = 0;
  ASSERT_EQ(AdsGetRecordCount(table, ADS_RESPECTFILTERS, &count), AE_SUCCESS);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(AdsClearAOF(table), AE_SUCCESS);
  // The filter on FLAG is still set here; this answer concerns the AOF alone.
  EXPECT_EQ(AdsGetAOF(table, whole, &len), AE_NO_FILTER);
}

TEST_P(Filters, MalformedTextsAreRefusedAndChangeNothing) {
  // Set first so that the end of the test can show each refusal left this AOF in force.
  ASSERT_EQ(AdsSetAOF(table, "FLAG", ADS_RESOLVE_DYNAMIC), AE_SUCCESS);
  struct Bad {
    const char* text;
    UNSIGNED32 code;
    const char* says;
  };
  // Positions count from 1, and a text that ends too early is reported just past its end: "AMOUNT
  // >" has 8 characters, hence position 9.
  const Bad bad[] = {
      {"AMOUNT >", AE_EXPRESSION, "position 9"},
      {"NAME = 5", AE_EXPRESSION, "different types"},
      {"NOSUCH = 1", AE_COLUMN_NOT_FOUND, "column \"NOSUCH\""},
      {"NAME = 'open", AE_EXPRESSION, "not closed"},
      {"FOO(NAME)", AE_EXPRESSION, "unknown function"},
      {"AMOUNT", AE_EXPRESSION, "not a condition"},
      {"", AE_EXPRESSION, "empty"},
      {"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
       "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((",
       AE_EXPRESSION, "nested"},
  };
  for (const Bad& b : bad) {
    EXPECT_EQ(AdsSetAOF(table, b.text, ADS_RESOLVE_DYNAMIC), b.code) << b.text;
    EXPECT_NE(LastErrorText().find(b.says), std::string::npos) << LastErrorText();
  }
  char whole[16];
  UNSIGNED16 len = sizeof whole;
  ASSERT_EQ(AdsGetAOF(table, whole, &len), AE_SUCCESS);
  EXPECT_STREQ(whole, "FLAG");
  EXPECT_EQ(Walk(table), (std::vector<UNSIGNED32>{1, 4}));
}

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Gives the term at least once and one operator fewer than terms, so 300 terms of QTY joined by
// plus signs make 900 where QTY is 3.
std::string Chain(const std::string& term, const std::string& op, int terms) {
  std::string out = term;
  for (int i = 1; i < terms; ++i) out += op + term;
  return out;
}

}  // namespace

TEST_P(Filters, LongAndDeepConditionsGiveTheirRowsThroughSqlAndTheEvaluator) {
  const std::vector<UNSIGNED32> qty3 = {1};
  const std::vector<UNSIGNED32> all = {1, 2, 3, 4, 5, 6};
  // The answers follow from counting. An odd number of negations, 45, flips FLAG and an even one,
  // 150, does not; twenty nested "1 - (" cancel out to QTY. The chain of 150 products comes to QTY
  // minus 149 times QTY, which is zero only for a zero or empty QTY. Infinity minus infinity is
  // not a number, and is expected to act as 0.
  const std::pair<std::string, std::vector<UNSIGNED32>> cases[] = {
      {Chain("QTY = 1000", " .OR. ", 83) + " .OR. QTY = 3", qty3},
      {Chain("QTY = 1000", " .OR. ", 3000) + " .OR. QTY = 3", qty3},
      {Chain("AMOUNT > -1000", " .AND. ", 2000) + " .AND. QTY = 3", qty3},
      {Chain("(QTY = 1000 .AND. FLAG)", " .OR. ", 500) + " .OR. QTY = 3", qty3},
      {Repeat(".NOT. ", 45) + "FLAG", {2, 3, 5, 6}},
      {Repeat(".NOT. ", 150) + "FLAG", {1, 4}},
      {Repeat(".NOT.(", 45) + "FLAG" + Repeat(")", 45), {2, 3, 5, 6}},
      {Repeat("-", 101) + "QTY = -3", qty3},
      {Chain("QTY", " + ", 300) + " = 900", qty3},
      {Chain("QTY", " * 1 - ", 150) + " * 1 = 0", {2, 4, 5}},
      {Repeat("1 - (", 20) + "QTY" + Repeat(")", 20) + " = 3", qty3},
      // Out-of-range values give the functions' defined answers.
      {"LEFT(NAME, 1e308 * 10 - 1e308 * 10) = ''", all},
      {"SUBSTR(NAME, 1e300, 2) == ''", all},
      {"LEN(STR(AMOUNT, 1e300)) = 255 .AND. LEN(STR(AMOUNT, -1e300, 1e300)) = 1", all},
      {"CHR(1e300) == '' .AND. CHR(1e308 * 10 - 1e308 * 10) == CHR(0)", all},
      {"DTOS(HIRED + 1e300) == '        ' .AND. YEAR(STAMP + 1e300) = 0", all},
      {"(1e308 * 10 - 1e308 * 10) = 0 .AND. .NOT. (1e308 * 10 - 1e308 * 10) <> 0", all},
      {"QTY * QTY * QTY * QTY > 2.12e37", {6}},
  };
  for (const auto& [text, rows] : cases) {
    // Some texts run to tens of thousands of characters, so failures print only the beginning.
    const std::string shown = text.substr(0, 80);
    EXPECT_EQ(ThroughSql(text), rows) << shown;
    EXPECT_EQ(ThroughEvaluator(text, true), rows) << shown;
  }
  // Beyond 2^53 SQLite's integers are exact where the evaluator's doubles round: both use doubles.
  const std::string big = "QTY * QTY - (QTY * QTY - QTY) = QTY";
  // Row 6 is the telling one. Its square is near 4.6e18, where doubles lie 512 apart, so in
  // doubles the left side comes to 2147483648 and misses QTY by one, while exact integers would
  // match.
  EXPECT_EQ(ThroughSql(big), ThroughEvaluator(big, true));
}

TEST_P(Filters, TooComplexAndOutOfRangeTextsAreExpressionErrorsWithTheirPosition) {
  ASSERT_EQ(AdsSetFilter(table, "FLAG"), AE_SUCCESS);
  // The position is that of the number itself: in "RATE < -1e400" the minus sign is character 8
  // and the literal starts at 9.
  const std::pair<std::string, const char*> bad[] = {
      {"QTY > 1e400", "position 7: \"1e400\" is out of range"},
      {"RATE < -1e400", "position 9: \"1e400\" is out of range"},
      {Chain("QTY", " + ", 3750) + " = 1", "too complex"},
      {Chain("QTY", " + ", 30000) + " = 1", "too complex"},
      {Repeat("1 - (", 60) + "QTY" + Repeat(")", 60) + " = 3", "too complex"},
      {Repeat("UPPER(", 60) + "NAME" + Repeat(")", 60) + " = 'A'", "too complex"},
  };
  for (const auto& [text, says] : bad) {
    EXPECT_EQ(AdsSetFilter(table, text.c_str()), AE_EXPRESSION) << text.substr(0, 80);
    // Read before the AdsSetAOF call, so the message checked is the one from AdsSetFilter.
    EXPECT_NE(LastErrorText().find(says), std::string::npos) << LastErrorText();
    EXPECT_EQ(AdsSetAOF(table, text.c_str(), ADS_RESOLVE_DYNAMIC), AE_EXPRESSION) << text.substr(0, 80);
  }
  // The filter in force stays, and navigation works.
  EXPECT_EQ(Walk(table), (std::vector<UNSIGNED32>{1, 4}));
}

// The table file's statements: a folder's alone.
class FolderFilters : public Filters {
 protected:
  // Answers Folder without consulting a test parameter, which TEST_F does not supply.
  Backend Where() const override { return Backend::Folder; }
};

// Every filter text makes navigation statements of its own; a session that sets thousands keeps
// only a bounded number of them prepared, and each filter still gives its rows.
TEST_F(FolderFilters, ManyDifferentFiltersKeepABoundedStatementCache) {
  TableFile& file = Engine::Instance().CursorOnly(table).cursor->File();
  const std::vector<UNSIGNED32> aboveMinus1000 = ThroughEvaluator("QTY > -1000", true);
  // Rows 1, 2, 3 and 6 have a written QTY, the lowest being -7, so at least these four lie above
  // -1000 and above every lower limit tried in the loop.
  ASSERT_GE(aboveMinus1000.size(), 4u);
  // Each round lowers the limit by one, from -1000 to -1001 and so on, giving a new text with
  // unchanged rows. Three times the limit's worth of texts cannot all stay cached, and the bound
  // is checked after each one.
  for (int i = 0; i < 3 * static_cast<int>(TableFile::kCachedStatements); ++i) {
    const std::string text = "QTY > " + std::to_string(-1000 - i);
    EXPECT_EQ(ThroughSql(text), aboveMinus1000) << text;
    ASSERT_LE(file.CachedStatements(), TableFile::kCachedStatements);
  }
  // A filter with a different answer comes last, so rows left over from an earlier statement would
  // show.
  EXPECT_EQ(ThroughSql("QTY > 0"), ThroughEvaluator("QTY > 0", true));
}
