// SQL changes inside a connection's transaction are a part of it, on a folder and on a server: a
// rollback takes them back with the tables' own writes, a commit keeps both; a refused statement is
// taken back alone and the transaction goes on; the connection's own cursor and query read them
// at once, another connection only after the commit.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class SqlInTransaction : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CreatePayTable({"A", "B"});
    ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
    ASSERT_EQ(ConnectAgain(&other), AE_SUCCESS) << LastErrorText();
  }
  void TearDown() override {
    AdsCloseSQLStatement(statement);
    AdsDisconnect(other);
    EngineFixture::TearDown();
  }
  UNSIGNED32 Sql(const std::string& text) {
    ADSHANDLE cursor = 0;
    const UNSIGNED32 rc = AdsExecuteSQLDirect(statement, text.c_str(), &cursor);
    if (cursor) AdsCloseTable(cursor);
    return rc;
  }
  // "CODE=AMOUNT" of every row in code order, as a connection's cursor reads them.
  std::vector<std::string> Pay(ADSHANDLE on) {
    ADSHANDLE t = 0;
    EXPECT_EQ(AdsOpenTable(on, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
    std::vector<std::string> rows = Read(Index(t, "CODE"));
    AdsCloseTable(t);
    return rows;
  }
  static std::vector<std::string> Read(ADSHANDLE order) {
    std::vector<std::string> rows;
    for (AdsGotoTop(order); !Eof(order); AdsSkip(order, 1))
      rows.push_back(Trimmed(GetText(order, "CODE")) + "=" + Trimmed(GetText(order, "AMOUNT")));
    return rows;
  }
  static std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The transaction's writes: a table's append, then SQL's update, insert and delete, and an
  // insert the unique index refuses, which must take back nothing else.
  void WriteBothWays(ADSHANDLE pay) {
    ASSERT_EQ(AdsAppendRecord(pay), AE_SUCCESS);
    SetText(pay, "CODE", "C");
    SetText(pay, "AMOUNT", "3");
    ASSERT_EQ(AdsWriteRecord(pay), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(Sql("UPDATE PAY SET AMOUNT = 8 WHERE CODE = 'A'"), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(Sql("INSERT INTO PAY (CODE, AMOUNT) VALUES ('D', 9)"), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(Sql("DELETE FROM PAY WHERE CODE = 'B'"), AE_SUCCESS) << LastErrorText();
    EXPECT_EQ(Sql("INSERT INTO PAY (CODE, AMOUNT) VALUES ('C', 1)"), AE_DUPLICATE_KEY) << LastErrorText();
    ASSERT_EQ(Sql("UPDATE PAY SET AMOUNT = AMOUNT + 1 WHERE CODE = 'C'"), AE_SUCCESS) << LastErrorText();
  }

  ADSHANDLE statement = 0;
  ADSHANDLE other = 0;
};
INSTANTIATE_TEST_SUITE_P(Backends, SqlInTransaction, BothBackends(), BackendName);

using Rows = std::vector<std::string>;
const Rows kBefore = {"A=7", "B=7"};
const Rows kAfter = {"A=8", "C=4", "D=9"};

TEST_P(SqlInTransaction, ARollbackTakesBackSqlChangesWithTheTablesWrites) {
  ADSHANDLE pay = Open("PAY");
  ADSHANDLE order = Index(pay, "CODE");
  EXPECT_EQ(Read(order), kBefore);
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  WriteBothWays(pay);
  // This connection reads its transaction at once, its open cursor as well as a new one; another
  // connection reads the rows as they were.
  EXPECT_EQ(Read(order), kAfter);
  EXPECT_EQ(Pay(connection), kAfter);
  EXPECT_EQ(Pay(other), kBefore);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Read(order), kBefore);
  EXPECT_EQ(Pay(other), kBefore);
  AdsCloseTable(pay);
}

TEST_P(SqlInTransaction, ACommitKeepsSqlChangesWithTheTablesWritesAndRaisesTheWriteStamp) {
  ADSHANDLE pay = Open("PAY");
  ADSHANDLE theirs = 0;
  ASSERT_EQ(AdsOpenTable(other, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &theirs), AE_SUCCESS) << LastErrorText();
  std::uint64_t before = 0, after = 0;
  ASSERT_EQ(EngineGetWriteStamp(theirs, &before), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  WriteBothWays(pay);
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(EngineGetWriteStamp(theirs, &after), AE_SUCCESS) << LastErrorText();
  EXPECT_GT(after, before);
  EXPECT_EQ(Read(Index(theirs, "CODE")), kAfter);
  EXPECT_EQ(Pay(connection), kAfter);
  AdsCloseTable(theirs);
  AdsCloseTable(pay);
}

}  // namespace
