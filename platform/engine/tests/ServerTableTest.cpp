// A company's tables on a server where a folder has nothing alike: a table the server keeps in the
// wrong shape or not at all, a name that needs quoting there, what needs a table file (index
// files, packing), and a session the server ends in the middle of a transaction.
#include "platform/engine/tests/EngineFixture.h"

#include <filesystem>

namespace {

class ServerTable : public EngineFixture {
 protected:
  Backend Where() const override { return Backend::Server; }
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("AMOUNT", ADS_NUMERIC, 10, 2).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(connection, "PAY", d), AE_SUCCESS) << LastErrorText();
    schema = serverAddress.substr(serverAddress.rfind('=') + 1);
  }
  static UNSIGNED32 Append(ADSHANDLE t, const std::string& code) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc == AE_SUCCESS)
      rc = AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED32>(code.size()));
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(t);
    return rc;
  }
  std::string Rows(const std::string& table) const {
    return ProgramServer().Answer("engine", "SELECT count(*) FROM " + schema + "." + table);
  }

  std::string schema;
};

TEST_F(ServerTable, ATableMissingOrOfTheWrongShapeIsRefusedByName) {
  ProgramServer().Sql("engine", "ALTER TABLE " + schema + ".pay DROP COLUMN amount");
  struct Case {
    const char* name;
    UNSIGNED32 code;
    std::string named;
  };
  const Case cases[] = {
      {"PAY", AE_TABLE_DAMAGED, "\"amount\""},
      {"NOSUCH", AE_TABLE_NOT_FOUND, "\"NOSUCH\""},
      {"../other/PAY.ADT", AE_TABLE_DAMAGED, "\"PAY.adt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADSHANDLE t = 0;
    EXPECT_EQ(AdsOpenTable(connection, c.name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), c.code);
    const std::string message = LastErrorText();
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_NE(message.find("\"" + schema + "\""), std::string::npos) << message;
  }
}

// A transaction's appends hold the table against another clerk's table lock until it ends, so
// they ask the server once, not at each append; a table lock taken first refuses them.
TEST_F(ServerTable, ATransactionsAppendsHoldTheTableAgainstAnotherClerksTableLock) {
  ADSHANDLE other = 0, theirs = 0;
  ASSERT_EQ(ConnectAgain(&other), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsOpenTable(other, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &theirs), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("PAY");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(t, "A"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(AdsLockTable(theirs), AE_TABLE_LOCKED);
  EXPECT_NE(LastErrorText().find("Held by user kovar"), std::string::npos) << LastErrorText();
  ASSERT_EQ(Append(t, "B"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows("pay"), "2");

  ASSERT_EQ(AdsLockTable(theirs), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  EXPECT_EQ(Append(t, "C"), AE_TABLE_LOCKED);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(AdsUnlockTable(theirs), AE_SUCCESS);
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  EXPECT_EQ(Append(t, "C"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(ProgramServer().Answer("engine", "SELECT string_agg(code, ',' ORDER BY ace_recno) FROM " + schema + ".pay"), "A,B,C");
  AdsCloseTable(t);
  AdsDisconnect(other);
}

// A table name the server must quote is still one table: made, written and read by its name.
TEST_F(ServerTable, ANameThatNeedsQuotingIsOneTable) {
  TableDefinition d;
  d.AddField("Select", ADS_STRING, 6).AddIndex("Select", "Select");
  ASSERT_EQ(EngineCreateTable(connection, "Order \"Lines\".adt", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("order \"lines\"");
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "Select", "x'; --");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoTop(Index(t, "Select")), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "Select"), "x'; --");
  AdsCloseTable(t);
  EXPECT_EQ(ProgramServer().Answer("engine", "SELECT \"select\" FROM " + schema + ".\"order \"\"lines\"\"\""), "x'; --");
}

// What needs a table file is refused naming the table, never done in the working folder.
TEST_F(ServerTable, WhatNeedsATableFileIsRefusedByName) {
  char pattern[] = "/tmp/engine-test-XXXXXX";
  const std::filesystem::path work = mkdtemp(pattern);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  ADSHANDLE t = Open("PAY", ADS_EXCLUSIVE);
  ADSHANDLE indexes[4] = {};
  UNSIGNED16 count = 4;
  EXPECT_EQ(AdsOpenIndex(t, "PAY.ADI", indexes, &count), AE_NOT_SUPPORTED);
  EXPECT_NE(LastErrorText().find("\"PAY.adt\""), std::string::npos) << LastErrorText();
  EXPECT_EQ(AdsPackTable(t), AE_NOT_SUPPORTED);
  UNSIGNED16 encrypted = 1;
  EXPECT_EQ(AdsIsTableEncrypted(t, &encrypted), AE_SUCCESS);
  EXPECT_EQ(encrypted, 0);
  AdsCloseTable(t);
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(work));
  std::filesystem::remove_all(work);
}

// The server ends the session in the middle of a transaction: the commit says the connection was
// lost, and none of the transaction's rows are there.
TEST_F(ServerTable, ASessionEndedMidTransactionCommitsNothingAndSaysSo) {
  ADSHANDLE t = Open("PAY");
  ASSERT_EQ(Append(t, "A"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(t, "B"), AE_SUCCESS) << LastErrorText();
  ProgramServer().Sql("engine", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                " WHERE application_name = 'kovar' AND datname = 'engine'");
  EXPECT_EQ(AdsCommitTransaction(connection), AE_STORAGE);
  EXPECT_NE(LastErrorText().find("lost"), std::string::npos) << LastErrorText();
  EXPECT_EQ(Rows("pay"), "1");
  UNSIGNED16 active = 1;
  EXPECT_EQ(AdsInTransaction(connection, &active), AE_SUCCESS);
  EXPECT_EQ(active, 0);
  AdsCloseTable(t);
}

}  // namespace

namespace {

// A lock another clerk holds is refused naming the clerk's user and server process, as a folder
// names the holder's user and process.
TEST_F(ServerTable, ARefusalNamesTheSessionHoldingTheLock) {
  ADSHANDLE t = Open("PAY");
  ASSERT_EQ(Append(t, "A"), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
  struct Case {
    const char* name;
    UNSIGNED32 options;  // the holder's open
    UNSIGNED32 (*hold)(ADSHANDLE table);
    UNSIGNED32 (*meet)(ADSHANDLE connection);
    UNSIGNED32 refusal;
  };
  const Case cases[] = {
      {"an exclusive open", ADS_EXCLUSIVE, [](ADSHANDLE) { return AE_SUCCESS; },
       [](ADSHANDLE c) {
         ADSHANDLE table = 0;
         return AdsOpenTable(c, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table);
       },
       AE_TABLE_IN_USE},
      {"a record lock", 0, [](ADSHANDLE table) { return AdsLockRecord(table, 1); },
       [](ADSHANDLE c) {
         ADSHANDLE table = 0;
         AdsOpenTable(c, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table);
         const UNSIGNED32 result = AdsLockRecord(table, 1);
         AdsCloseTable(table);
         return result;
       },
       AE_RECORD_LOCKED},
      {"a table lock", 0, [](ADSHANDLE table) { return AdsLockTable(table); },
       [](ADSHANDLE c) {
         ADSHANDLE table = 0;
         AdsOpenTable(c, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table);
         const UNSIGNED32 result = AdsLockTable(table);
         AdsCloseTable(table);
         return result;
       },
       AE_TABLE_LOCKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADSHANDLE holder = 0, held = 0;
    ASSERT_EQ(ConnectAgain(&holder), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsOpenTable(holder, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, c.options, &held), AE_SUCCESS);
    ASSERT_EQ(c.hold(held), AE_SUCCESS) << LastErrorText();
    const std::string pid = ProgramServer().Answer(
        "engine", "SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid <> pg_backend_pid()"
                  " ORDER BY pid DESC LIMIT 1");
    EXPECT_EQ(c.meet(connection), c.refusal);
    const std::string message = LastErrorText();
    EXPECT_NE(message.find("Held by user kovar (server process " + pid + ", application kovar)."), std::string::npos)
        << message;
    AdsDisconnect(holder);
  }
}

}  // namespace
