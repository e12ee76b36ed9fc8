// Tables that cannot take part in a transaction that has written already, since SQLite attaches
// nothing to a handle inside a transaction and at most ten files to one: a table opened after the
// first write, and one table more than the handle holds. Writing one is a transaction error that
// names it and says why, writes nothing of it, and leaves the rest of the transaction to commit.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class TransactionRefusal : public EngineFixture {
 protected:
  // T0, T1, … each with no rows, in a folder of their own.
  static void CreateTables(const std::string& at, int count) {
    std::filesystem::create_directory(at);
    ADSHANDLE c = 0;
    ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 6);
    for (int i = 0; i < count; ++i) EXPECT_EQ(EngineCreateTable(c, Name(i).c_str(), d), AE_SUCCESS) << LastErrorText();
    AdsDisconnect(c);
  }
  static std::string Name(int i) { return "T" + std::to_string(i); }

  static UNSIGNED32 Append(ADSHANDLE t, const char* code) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc == AE_SUCCESS) rc = AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code), 2);
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(t);
    return rc;
  }

  // Each table's row count, as another connection reads it.
  static std::vector<UNSIGNED32> Counts(const std::string& at, int count) {
    ADSHANDLE c = 0;
    EXPECT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    std::vector<UNSIGNED32> counts;
    for (int i = 0; i < count; ++i) {
      ADSHANDLE t = 0;
      UNSIGNED32 rows = 99;
      EXPECT_EQ(AdsOpenTable(c, Name(i).c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS);
      EXPECT_EQ(AdsGetRecordCount(t, ADS_IGNOREFILTERS, &rows), AE_SUCCESS);
      counts.push_back(rows);
    }
    AdsDisconnect(c);
    return counts;
  }
};

TEST_F(TransactionRefusal, ATableThatCannotJoinTheWrittenTransactionIsRefusedNamingItAndWritesNothing) {
  struct Case {
    const char* what;
    int tables;       // T0 … created, all open before the first write but the late one
    int first;        // written first
    int refused;      // written next, refused
    bool openedLate;  // the refused table opens after the first write
    const char* why;
  };
  // Opened in order, so T0 is the one used longest ago: with eleven files held it is left out.
  const Case cases[] = {
      {"opened after the first write", 2, 0, 1, true, "opened after the transaction's first write"},
      {"beyond the files one transaction holds", 12, 11, 0, false, "more tables were open for writing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string at = folder + "/" + std::to_string(&c - cases);
    ASSERT_NO_FATAL_FAILURE(CreateTables(at, c.tables));
    ADSHANDLE conn = 0;
    ASSERT_EQ(AdsConnect(at.c_str(), &conn), AE_SUCCESS);
    std::vector<ADSHANDLE> open(static_cast<std::size_t>(c.tables), 0);
    auto openTable = [&](int i) {
      ASSERT_EQ(AdsOpenTable(conn, Name(i).c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &open[static_cast<std::size_t>(i)]),
                AE_SUCCESS)
          << LastErrorText();
    };
    for (int i = 0; i < c.tables; ++i)
      if (!(c.openedLate && i == c.refused)) openTable(i);
    ASSERT_EQ(AdsBeginTransaction(conn), AE_SUCCESS);
    ASSERT_EQ(Append(open[static_cast<std::size_t>(c.first)], "F1"), AE_SUCCESS) << LastErrorText();
    if (c.openedLate) openTable(c.refused);
    const ADSHANDLE refused = open[static_cast<std::size_t>(c.refused)];
    EXPECT_EQ(Append(refused, "R1"), AE_TRANSACTION);
    const std::string message = LastErrorText();
    EXPECT_NE(message.find("/" + Name(c.refused) + ".adt\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
    AdsCancelUpdate(refused);
    // The rest of the transaction is untouched by the refusal and commits.
    EXPECT_EQ(AdsCommitTransaction(conn), AE_SUCCESS) << LastErrorText();
    AdsDisconnect(conn);
    std::vector<UNSIGNED32> expected(static_cast<std::size_t>(c.tables), 0);
    expected[static_cast<std::size_t>(c.first)] = 1;
    EXPECT_EQ(Counts(at, c.tables), expected);
  }
}

}  // namespace
