// Statements, answer tables, batch moves and deletions on a database, checked through raw cursors.
#include <filesystem>

#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/Statements.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/runtime/Strings.h"

namespace {

// These tests run SQL statements, answer tables, batch moves and deletions on one open database,
// and judge the results mostly by reopening the tables with raw engine cursors. SetUp creates the
// six EMP rows before the database is opened on the same folder, so expected values come from that
// fixed list. Select turns an SQL text into a cursor that the test passes on and closes itself,
// and RawColumn reads back what was stored. Handles on a table are closed before it is read back
// or deleted, since an open one can block a replacement.
class StatementsTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateEmployees();
    database.SetDatabaseName("PAYDB");
    database.Params()->Add("PATH=" + folder);
    database.Open();
  }
  // A cursor over what an SQL text selects.
  ADSHANDLE Select(const String& sql) {
    TStatementHandle statement = 0;
    EXPECT_EQ(AllocStatement(database, qrylangSQL, statement), 0u);
    EXPECT_EQ(PrepareStatement(statement, sql), 0u);
    ADSHANDLE cursor = 0;
    EXPECT_EQ(ExecuteStatement(statement, cursor), 0u);
    // The statement is freed before its cursor is used: callers go on working with the returned
    // cursor and must close it.
    EXPECT_EQ(FreeStatement(statement), 0u);
    return cursor;
  }
  // One text field of a table's rows in record order, read raw.
  std::vector<String> RawColumn(const char* table, const char* field) {
    std::vector<String> values;
    ADSHANDLE raw = RawOpen(table);
    // The end is tested before the first read, so an empty table gives an empty list. Trailing
    // blanks are cut so that values from fixed-width fields equal plain literals.
    for (AdsGotoTop(raw); !Eof(raw); AdsSkip(raw, 1)) values.push_back(TrimRight(GetText(raw, field)));
    AdsCloseTable(raw);
    return values;
  }
  static String MessageOf(DBIResult code) {
    char text[128];
    ReadErrorText(code, text);
    return text;
  }
  TDatabase database;
};

TEST_F(StatementsTest, AnSqlStatementRunsIntoACursorAndKeepsItsProperties) {
  TStatementHandle statement = 0;
  ASSERT_EQ(AllocStatement(database, qrylangSQL, statement), 0u);
  EXPECT_EQ(SetStatementProperty(statement, StatementProperties::AuxiliaryTables, 0), 0u);
  EXPECT_EQ(SetStatementProperty(statement, StatementProperties::BlanksAsZero, 1), 0u);
  // Starts at neither 0 nor 1, so a call that reports success without writing the value is
  // noticed.
  UNSIGNED32 value = 9;
  EXPECT_EQ(GetStatementProperty(statement, StatementProperties::BlanksAsZero, value), 0u);
  EXPECT_EQ(value, 1u);
  ADSHANDLE cursor = 0;
  EXPECT_EQ(ExecuteStatement(statement, cursor), DBIResults::InvalidParameter);  // not prepared
  ASSERT_EQ(PrepareStatement(statement, "SELECT CODE FROM EMP WHERE DEPT = 'D2'"), 0u);
  ASSERT_EQ(ExecuteStatement(statement, cursor), 0u);
  UNSIGNED32 count = 0;
  AdsGetRecordCount(cursor, ADS_IGNOREFILTERS, &count);
  // E02 and E04 are the two rows in D2.
  EXPECT_EQ(count, 2u);
  AdsCloseTable(cursor);
  EXPECT_EQ(FreeStatement(statement), 0u);
  // A handle already freed is answered with an error code.
  EXPECT_EQ(FreeStatement(statement), DBIResults::InvalidParameter);
}

TEST_F(StatementsTest, AQueryByExampleTextIsRefusedAtPrepareWithOurCode) {
  TStatementHandle statement = 0;
  ASSERT_EQ(AllocStatement(database, qrylangQBE, statement), 0u);
  // Allocation accepts the QBE language; the refusal comes only here, so the statement exists and
  // still has to be freed.
  const DBIResult result = PrepareStatement(statement, "Query\r\nEMP | CODE |\r\n     | Check |\r\nEndQuery");
  EXPECT_EQ(result, DBIResults::QueryByExampleNotSupported);
  EXPECT_NE(MessageOf(result).find("QBE"), String::npos) << MessageOf(result);
  ADSHANDLE cursor = 0;
  EXPECT_NE(ExecuteStatement(statement, cursor), 0u);
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(FreeStatement(statement), 0u);
}

TEST_F(StatementsTest, ThePrepareHookFailsTheNextPrepareOnly) {
  TStatementHandle statement = 0;
  ASSERT_EQ(AllocStatement(database, qrylangSQL, statement), 0u);
  FailNextPrepareForTest(DBIResults::PasswordNeededFirst);
  EXPECT_EQ(PrepareStatement(statement, "SELECT * FROM EMP"), DBIResults::PasswordNeededFirst);
  // The same handle and text now prepare, so the hook is used up by one call and a failed prepare
  // does not spoil the statement.
  EXPECT_EQ(PrepareStatement(statement, "SELECT * FROM EMP"), 0u);
  FreeStatement(statement);
}

TEST_F(StatementsTest, ACursorMadePermanentBecomesTheAnswerTableAlsoOverAnOldOne) {
  ADSHANDLE cursor = Select("SELECT CODE, NAME, AMOUNT FROM EMP WHERE DEPT = 'D1' ORDER BY CODE");
  ASSERT_EQ(MakeCursorPermanent(database, cursor, "ANSWER", true), 0u);
  AdsCloseTable(cursor);
  EXPECT_EQ(RawColumn("ANSWER", "CODE"), (std::vector<String>{"E01", "E03", "E05"}));
  EXPECT_EQ(RawColumn("ANSWER", "NAME"), (std::vector<String>{"SMITH", "JONES", "DAVIS"}));

  cursor = Select("SELECT CODE FROM EMP WHERE DEPT = 'D3'");
  // Without the overwrite flag an existing table is kept, which the three old rows read next
  // confirm, and the cursor stays good for another try.
  EXPECT_EQ(MakeCursorPermanent(database, cursor, "ANSWER", false), AE_TABLE_EXISTS);
  EXPECT_EQ(RawColumn("ANSWER", "CODE").size(), 3u);
  // The name with .DB means the same table as the bare one: the single D3 row, E06, replaces the
  // three rows of ANSWER.
  ASSERT_EQ(MakeCursorPermanent(database, cursor, "ANSWER.DB", true), 0u);
  AdsCloseTable(cursor);
  EXPECT_EQ(RawColumn("ANSWER", "CODE"), (std::vector<String>{"E06"}));
  // Nothing is left beside it.
  int files = 0;
  // Each file adds 0 or 1 to the count, whichever spelling its name contains, so 1 means the
  // answer table alone.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.path().filename().string().find("answer") != std::string::npos ||
             entry.path().filename().string().find("ANSWER") != std::string::npos;
  EXPECT_EQ(files, 1);
}

TEST_F(StatementsTest, AnAnswerOverATableInUseFailsAndLeavesTheOldTableWhole) {
  ADSHANDLE cursor = Select("SELECT CODE FROM EMP WHERE DEPT = 'D2'");
  ASSERT_EQ(MakeCursorPermanent(database, cursor, "ANSWER", true), 0u);
  ADSHANDLE holder = RawOpen("ANSWER");
  ADSHANDLE other = Select("SELECT CODE FROM EMP");
  // The raw handle opened above keeps ANSWER in use, so even with overwriting allowed the call
  // must fail. Success would show below as six codes instead of E02 and E04.
  EXPECT_NE(MakeCursorPermanent(database, other, "ANSWER", true), 0u);
  AdsCloseTable(holder);
  AdsCloseTable(other);
  AdsCloseTable(cursor);
  EXPECT_EQ(RawColumn("ANSWER", "CODE"), (std::vector<String>{"E02", "E04"}));
}

TEST_F(StatementsTest, ABatchMoveCopiesACursorIntoANewTable) {
  ADSHANDLE cursor = RawOpen("EMP");
  ASSERT_EQ(BatchMove(database, cursor, "EMPCOPY.DB", "PARADOX", BatchMoveCopy), 0u);
  // A mode other than BatchMoveCopy is refused before anything is created; the last check of this
  // test looks for the file.
  EXPECT_EQ(BatchMove(database, cursor, "EMPCOPY2", "PARADOX", 1), DBIResults::InvalidParameter);
  AdsCloseTable(cursor);
  EXPECT_EQ(RawColumn("EMPCOPY", "CODE"), RawColumn("EMP", "CODE"));
  EXPECT_EQ(RawColumn("EMPCOPY", "DEPT"), RawColumn("EMP", "DEPT"));
  ADSHANDLE copy = RawOpen("EMPCOPY");
  AdsGotoBottom(copy);
  EXPECT_EQ(GetText(copy, "AMOUNT"), "60");
  AdsCloseTable(copy);
  EXPECT_FALSE(std::filesystem::exists(folder + "/EMPCOPY2.adt"));
}

TEST_F(StatementsTest, DeletingATableRemovesItAndAMissingOneAnswersNoSuchTable) {
  ADSHANDLE cursor = RawOpen("EMP");
  ASSERT_EQ(BatchMove(database, cursor, "GONE", "PARADOX", BatchMoveCopy), 0u);
  AdsCloseTable(cursor);
  EXPECT_EQ(DeleteTable(database, "GONE.DB"), 0u);
  const DBIResult missing = DeleteTable(database, "GONE");
  EXPECT_EQ(missing, DBIResults::NoSuchTable);
  // Only a number is passed in, yet the text names the table, so the message relies on details
  // kept from the failed call. Read it before making another call that may fail.
  EXPECT_NE(MessageOf(missing).find("GONE"), String::npos);
}

}  // namespace
