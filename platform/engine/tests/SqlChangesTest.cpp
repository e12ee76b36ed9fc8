// SQL data changes beside cursors: inside a connection's transaction, against record locks held
// by other connections (on a folder and on a server; under a table lock too), record numbers
// inside a transaction, and index removal by DROP INDEX.
#include "platform/engine/CommitStepVfs.h"
#include "platform/engine/tests/EngineFixture.h"

#include <string_view>

namespace {

class SqlChangesTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("AMOUNT", ADS_INTEGER);
    d.AddIndex("CODE", "CODE").AddIndex("AMOUNT", "AMOUNT");
    ASSERT_EQ(EngineCreateTable(connection, "PAY", d), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
    Run(statement, "INSERT INTO PAY VALUES('A', 1)");
    Run(statement, "INSERT INTO PAY VALUES('B', 2)");
  }
  void TearDown() override {
    AdsCloseSQLStatement(statement);
    EngineFixture::TearDown();
  }

  static UNSIGNED32 Run(ADSHANDLE s, const char* sql) {
    ADSHANDLE cursor = 0;
    UNSIGNED32 rc = AdsExecuteSQLDirect(s, sql, &cursor);
    if (cursor) AdsCloseTable(cursor);
    return rc;
  }
  UNSIGNED32 Count() {
    ADSHANDLE t = Open("PAY");
    UNSIGNED32 count = 0;
    AdsGetRecordCount(t, ADS_IGNOREFILTERS, &count);
    AdsCloseTable(t);
    return count;
  }

  ADSHANDLE statement = 0;
};

TEST_F(SqlChangesTest, ChangesInsideATransactionCommitAndRollBackWithIt) {
  ADSHANDLE t = Open("PAY");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Run(statement, "INSERT INTO PAY VALUES('C', 3)"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Run(statement, "UPDATE PAY SET AMOUNT = 10 WHERE CODE = 'A'"), AE_SUCCESS) << LastErrorText();
  // The connection's cursors see the changes at once.
  EXPECT_EQ(Walk(t).size(), 3u);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(t).size(), 2u);
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "AMOUNT").find("10"), std::string::npos);
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Run(statement, "DELETE FROM PAY WHERE CODE = 'B'"), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 rows = 0;
  EXPECT_EQ(AdsGetRecordCount(statement, 0, &rows), AE_SUCCESS);
  EXPECT_EQ(rows, 1u);
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
  EXPECT_EQ(Count(), 1u);
}

// Another clerk's record lock, another connection's on a folder and another session's advisory
// lock on a server, refuses a change of its row whole, naming who holds it.
class SqlChangesOnBoth : public OnBothBackends<SqlChangesTest> {};
INSTANTIATE_TEST_SUITE_P(Backends, SqlChangesOnBoth, BothBackends(), BackendName);

TEST_P(SqlChangesOnBoth, ChangesRespectRecordLocksOfOtherConnections) {
  ADSHANDLE other = 0;
  ASSERT_EQ(ConnectAgain(&other), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = 0;
  ASSERT_EQ(AdsOpenTable(other, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS);
  ASSERT_EQ(AdsLockRecord(t, 2), AE_SUCCESS);
  for (const char* change : {"UPDATE PAY SET AMOUNT = AMOUNT + 1", "DELETE FROM PAY WHERE CODE = 'B'"}) {
    EXPECT_EQ(Run(statement, change), AE_RECORD_LOCKED) << change;
    const std::string said = LastErrorText();
    EXPECT_NE(said.find("Record 2 is locked by another"), std::string::npos) << said;
    EXPECT_NE(said.find(" Held by "), std::string::npos) << said;
  }
  // The whole statement was undone, and rows nobody locks still change.
  ASSERT_EQ(Run(statement, "UPDATE PAY SET AMOUNT = 5 WHERE CODE = 'A'"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(t, 1), AE_SUCCESS);
  EXPECT_NE(GetText(t, "AMOUNT").find('5'), std::string::npos);
  ASSERT_EQ(AdsGotoRecord(t, 2), AE_SUCCESS);
  EXPECT_NE(GetText(t, "AMOUNT").find('2'), std::string::npos);
  // Inside a transaction too, which goes on without the refused change.
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  EXPECT_EQ(Run(statement, "DELETE FROM PAY"), AE_RECORD_LOCKED);
  ASSERT_EQ(Run(statement, "UPDATE PAY SET AMOUNT = 6 WHERE CODE = 'A'"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Count(), 2u);
  // A lock of the statement's own connection does not stand in its way.
  ADSHANDLE own = Open("PAY");
  ASSERT_EQ(AdsUnlockRecord(t, 2), AE_SUCCESS);
  ASSERT_EQ(AdsLockRecord(own, 2), AE_SUCCESS);
  EXPECT_EQ(Run(statement, "DELETE FROM PAY WHERE CODE = 'B'"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Count(), 1u);
  AdsCloseTable(own);
  AdsCloseTable(t);
  AdsDisconnect(other);
}

// While this process holds the table lock no other program can hold a record lock, so a change
// of every row need not look at each; the locks of the process's other connections still count.
TEST_F(SqlChangesTest, UnderTheTableLockAChangeStillMeetsTheLocksOfOtherConnections) {
  ADSHANDLE t = Open("PAY");
  ASSERT_EQ(AdsLockTable(t), AE_SUCCESS) << LastErrorText();
  ADSHANDLE other = 0;
  ASSERT_EQ(AdsConnect(folder.c_str(), &other), AE_SUCCESS);
  ADSHANDLE theirs = 0;
  ASSERT_EQ(AdsOpenTable(other, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &theirs), AE_SUCCESS);
  ASSERT_EQ(AdsLockRecord(theirs, 2), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Run(statement, "UPDATE PAY SET AMOUNT = 7"), AE_RECORD_LOCKED);
  EXPECT_EQ(Run(statement, "DELETE FROM PAY"), AE_RECORD_LOCKED);
  EXPECT_EQ(Count(), 2u);
  ASSERT_EQ(AdsUnlockRecord(theirs, 2), AE_SUCCESS);

  // Inside a transaction the emptying goes back with it.
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Run(statement, "DELETE FROM PAY"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(t).size(), 0u);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Count(), 2u);

  ASSERT_EQ(Run(statement, "DELETE FROM PAY"), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 rows = 0;
  EXPECT_EQ(AdsGetRecordCount(statement, 0, &rows), AE_SUCCESS);
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(Count(), 0u);
  // The emptied table's indexes are empty too, and its record numbers are not used again.
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "CODE", "C");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(Index(t, "CODE")), (std::vector<UNSIGNED32>{3}));
  EXPECT_EQ(Walk(Index(t, "AMOUNT")), (std::vector<UNSIGNED32>{3}));
  AdsCloseTable(theirs);
  AdsDisconnect(other);
  AdsCloseTable(t);
}

// Numbers taken in blocks inside a transaction: the rows still get consecutive record numbers,
// an SQL INSERT among them the next one, and the numbers of a rolled back transaction return.
// Journals removed while a change commits, by whether the folder was flushed after the removal.
class JournalRemovals final : public commitstepvfs::Recorder {
 public:
  void Opening(const char*, int) override {}
  void Synced(const char*) override {}
  void Removed(const char* path, bool syncDir) override {
    if (std::string_view(path).ends_with("-journal")) ++(syncDir ? flushed : unflushed);
  }
  int flushed = 0, unflushed = 0;
};

// A change outside a transaction is as lasting as a table's write: a power cut after it was
// acknowledged cannot find its journal again and take it back.
TEST_F(SqlChangesTest, AChangeOutsideATransactionFlushesTheFolderWhenItsJournalGoes) {
  JournalRemovals removals;
  commitstepvfs::SetRecorder(&removals);
  commitstepvfs::SetEveryStepHook([](int) {});
  ADSHANDLE own = 0;
  UNSIGNED32 rc = AdsCreateSQLStatement(connection, &own);
  if (rc == AE_SUCCESS) rc = Run(own, "UPDATE PAY SET AMOUNT = 5 WHERE CODE = 'A'");
  AdsCloseSQLStatement(own);
  commitstepvfs::SetEveryStepHook(nullptr);
  commitstepvfs::SetRecorder(nullptr);
  ASSERT_EQ(rc, AE_SUCCESS) << LastErrorText();
  EXPECT_GT(removals.flushed, 0);
  EXPECT_EQ(removals.unflushed, 0);
}

TEST_F(SqlChangesTest, RecordNumbersOfATransactionFollowOnFromEachOther) {
  ADSHANDLE t = Open("PAY");
  auto append = [&](ADSHANDLE table, const char* code) {
    EXPECT_EQ(AdsAppendRecord(table), AE_SUCCESS);
    SetText(table, "CODE", code);
    EXPECT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    return RecNo(table);
  };
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  std::vector<UNSIGNED32> numbers;
  for (const char* code : {"C", "D", "E", "F", "G"}) numbers.push_back(append(t, code));
  ASSERT_EQ(Run(statement, "INSERT INTO PAY VALUES('H', 8)"), AE_SUCCESS) << LastErrorText();
  numbers.push_back(append(t, "I"));
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(numbers, (std::vector<UNSIGNED32>{3, 4, 5, 6, 7, 9}));
  EXPECT_EQ(Walk(t), (std::vector<UNSIGNED32>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Another connection's handle of the file goes on from the committed sequence.
  ADSHANDLE other = 0;
  ASSERT_EQ(AdsConnect(folder.c_str(), &other), AE_SUCCESS);
  ADSHANDLE theirs = 0;
  ASSERT_EQ(AdsOpenTable(other, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &theirs), AE_SUCCESS);
  EXPECT_EQ(append(theirs, "J"), 10u);
  AdsCloseTable(theirs);
  AdsDisconnect(other);

  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  EXPECT_EQ(append(t, "K"), 11u);
  EXPECT_EQ(append(t, "L"), 12u);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(append(t, "K"), 11u);
  AdsCloseTable(t);
}

TEST_F(SqlChangesTest, DropIndexRemovesItFromTheTable) {
  EXPECT_EQ(Run(statement, "DROP INDEX PAY.NOPE"), AE_INDEX_NOT_FOUND);
  ASSERT_EQ(Run(statement, "DROP INDEX PAY.CODE"), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("PAY");
  ADSHANDLE index = 0;
  EXPECT_EQ(AdsGetIndexHandle(t, "CODE", &index), AE_INDEX_NOT_FOUND);
  EXPECT_EQ(Walk(Index(t, "AMOUNT")), (std::vector<UNSIGNED32>{1, 2}));
  AdsCloseTable(t);
  // The name and its number can be used again.
  ASSERT_EQ(Run(statement, "CREATE INDEX CODE ON PAY (CODE) DESC"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Run(statement, "CREATE INDEX CODE2 ON \"PAY.ADT\" (CODE)"), AE_SUCCESS) << LastErrorText();
  t = Open("PAY");
  EXPECT_EQ(Walk(Index(t, "CODE")), (std::vector<UNSIGNED32>{2, 1}));
  EXPECT_EQ(Walk(Index(t, "CODE2")), (std::vector<UNSIGNED32>{1, 2}));
  AdsCloseTable(t);
}

}  // namespace

namespace {

TEST_F(SqlChangesTest, QueriesInsideATransactionSeeTheConnectionsOwnUncommittedRows) {
  // The first row's value of a column of a query's result.
  auto QueryValue = [](ADSHANDLE statement, const char* sql, const char* column) {
    ADSHANDLE cursor = 0;
    EXPECT_EQ(AdsExecuteSQLDirect(statement, sql, &cursor), AE_SUCCESS) << LastErrorText();
    if (cursor == 0) return std::string("(no result)");
    AdsGotoTop(cursor);
    std::string value = GetText(cursor, column);
    AdsCloseTable(cursor);
    return value.substr(0, value.find_last_not_of(' ') + 1);
  };
  ADSHANDLE t = Open("PAY");
  const char* grouped = "SELECT COUNT(*) AS N, SUM(AMOUNT) AS S FROM PAY";
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "CODE", "C");
  SetText(t, "AMOUNT", "30");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  // A cursor's write, then an SQL change, each seen by the next query on the same connection.
  EXPECT_EQ(QueryValue(statement, grouped, "N"), "3");
  EXPECT_EQ(QueryValue(statement, grouped, "S"), "33.000000");
  ASSERT_EQ(Run(statement, "UPDATE PAY SET AMOUNT = 10 WHERE CODE = 'A'"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(QueryValue(statement, "SELECT CODE, SUM(AMOUNT) AS S FROM PAY WHERE CODE = 'A' GROUP BY CODE", "S"), "10.000000");
  EXPECT_EQ(QueryValue(statement, "SELECT a.CODE FROM PAY a, PAY b WHERE a.AMOUNT = 30 AND b.CODE = a.CODE", "CODE"), "C");
  // Another connection sees only what is committed.
  ADSHANDLE other = 0, otherStatement = 0;
  ASSERT_EQ(AdsConnect(folder.c_str(), &other), AE_SUCCESS);
  ASSERT_EQ(AdsCreateSQLStatement(other, &otherStatement), AE_SUCCESS);
  EXPECT_EQ(QueryValue(otherStatement, grouped, "S"), "3.000000");
  // A query mixing the changed table with another cannot see both states: refused, not stale.
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 4);
  ASSERT_EQ(EngineCreateTable(connection, "CODES", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE cursor = 0;
  EXPECT_EQ(AdsExecuteSQLDirect(statement, "SELECT COUNT(*) AS N FROM PAY p, CODES c WHERE p.CODE = c.CODE", &cursor),
            AE_TRANSACTION);
  EXPECT_NE(LastErrorText().find("CODES"), std::string::npos) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(QueryValue(otherStatement, grouped, "S"), "42.000000");
  EXPECT_EQ(QueryValue(statement, "SELECT COUNT(*) AS N FROM PAY p, CODES c WHERE p.CODE = c.CODE", "N"), "0");
  AdsCloseSQLStatement(otherStatement);
  AdsDisconnect(other);
  AdsCloseTable(t);
}

}  // namespace
