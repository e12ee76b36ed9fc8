// A transaction that fills a server table whose statistics still describe it as small, as a load
// does: each append is sought again by its key and read back by its record number. The server's
// work for those reads must grow with the rows, not with their square: a plan the session made
// while the table held a few rows, and kept, would scan the whole table at every seek. The rows
// the server read are its own counts (pg_stat_user_tables), which a session hands over as it
// ends, so the counts are complete once the engine's session is gone.
#include "platform/engine/tests/EngineFixture.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

class ServerGrowth : public EngineFixture {
 protected:
  Backend Where() const override { return Backend::Server; }
  void SetUp() override {
    EngineFixture::SetUp();
    schema = serverAddress.substr(serverAddress.rfind('=') + 1);
  }

  static std::string Code(int i) {
    char code[12];
    std::snprintf(code, sizeof code, "%08d", i);
    return code;
  }

  // A row of a pay item's width, so that the table soon outgrows the few pages a scan of the
  // whole table is cheaper than an index's probe on.
  static UNSIGNED32 Append(ADSHANDLE t, const std::string& code) {
    auto set = [t](const char* field, const std::string& text) {
      return AdsSetField(t, field, reinterpret_cast<const UNSIGNED8*>(text.data()), static_cast<UNSIGNED32>(text.size()));
    };
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc == AE_SUCCESS) rc = set("CODE", code);
    if (rc == AE_SUCCESS) rc = set("NOTE", std::string(150, 'n'));
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(t);
    return rc;
  }

  // The rows the server read of a fresh table while one connection's transaction appended `rows`
  // rows to it, seeking each by its key and going to it by its record number. Before, the table
  // holds four rows and has been analysed, as the server's own vacuum analyses a small table.
  long long RowsReadFillingATable(const std::string& name, int rows) {
    ADSHANDLE conn = 0;
    EXPECT_EQ(ConnectAgain(&conn), AE_SUCCESS) << LastErrorText();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 8).AddField("NOTE", ADS_STRING, 150).AddIndex("CODE", "CODE");
    EXPECT_EQ(EngineCreateTable(conn, name.c_str(), d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = 0;
    EXPECT_EQ(AdsOpenTable(conn, name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Append(t, "A" + std::to_string(i)), AE_SUCCESS) << LastErrorText();
    const std::string table = schema + "." + LowerName(name);
    ProgramServer().Sql("engine", "ANALYZE " + table);
    const long long before = RowsRead(table);

    ADSHANDLE index = Index(t, "CODE");
    EXPECT_EQ(AdsBeginTransaction(conn), AE_SUCCESS) << LastErrorText();
    for (int i = 0; i < rows && !HasFailure(); ++i) {
      const std::string code = Code(i);
      EXPECT_EQ(Append(t, code), AE_SUCCESS) << LastErrorText();
      const UNSIGNED32 recno = RecNo(t);
      UNSIGNED16 found = 0;
      EXPECT_EQ(AdsSeek(index, reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED16>(code.size()),
                        ADS_STRINGKEY, ADS_HARDSEEK, &found),
                AE_SUCCESS)
          << LastErrorText();
      EXPECT_EQ(found, 1) << code;
      EXPECT_EQ(AdsGotoRecord(t, recno), AE_SUCCESS) << LastErrorText();
      EXPECT_EQ(GetText(t, "CODE"), code);
    }
    EXPECT_EQ(AdsCommitTransaction(conn), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(t);
    AdsDisconnect(conn);
    WaitForSessionsToEnd();
    return RowsRead(table) - before;
  }

  static std::string LowerName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }
  // Rows the server's scans of the table returned, by whole-table scans and by index scans alike.
  static long long RowsRead(const std::string& table) {
    return std::stoll(ProgramServer().Answer(
        "engine", "SELECT seq_tup_read + coalesce(idx_tup_fetch, 0) FROM pg_stat_user_tables WHERE relid = '" + table +
                      "'::regclass"));
  }
  // Until the server has ended every engine session but the fixture's own: an ended session's
  // counts are in by then.
  static void WaitForSessionsToEnd() {
    for (int i = 0; i < 1000; ++i) {
      if (ProgramServer().Answer("engine", "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'kovar'"
                                           " AND datname = 'engine'") == "1")
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "an engine session did not end";
  }

  std::string schema;
};

// The rows a load of twice as many rows adds cost the server a few reads each: each seek reads
// its row and the next, each read back its row, probing an index (while the table is a few pages
// a scan of it is cheaper, and the server takes that, the same for both loads). Had the session
// kept the plan it made of the table at four rows, each seek and read back would read the whole
// table, and twice the rows would cost four times the reads.
TEST_F(ServerGrowth, ReadsDuringALoadGrowWithItsRowsNotTheirSquare) {
  constexpr int kRows = 500;
  const long long once = RowsReadFillingATable("ITEMS1", kRows);
  const long long twice = RowsReadFillingATable("ITEMS2", 2 * kRows);
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(once, 0);
  EXPECT_LE(twice - once, 8LL * kRows) << once << " rows read for a load of " << kRows << " rows, " << twice
                                       << " for twice as many";
}

}  // namespace
