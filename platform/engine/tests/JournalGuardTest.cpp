// What a shared folder may hold beside a table before SQLite opens it: a read-only folder with an
// interrupted transaction, a record of the earlier way of committing, and files still in a
// write-ahead log. None loses a row without a word. The journals another user may leave are
// FolderLayerTest's.
#include "platform/engine/tests/CommitFixture.h"

#include <sqlcipher/sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>

namespace {

using namespace commitfixture;

class JournalGuard : public CommitFixture {
 protected:
  // The error text of opening the table in the folder; empty when it opened.
  static std::string OpenError(const std::string& at, const char* name) {
    ADSHANDLE c = 0;
    if (AdsConnect(at.c_str(), &c) != AE_SUCCESS) return LastErrorText();
    ADSHANDLE t = 0;
    std::string error;
    if (AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) != AE_SUCCESS) error = LastErrorText();
    AdsDisconnect(c);
    return error;
  }

  // A copy of the template folder killed inside its commit once the master journal is written:
  // its three journals are hot and name it.
  std::string CrashedWithMasterJournal(const std::string& name) {
    for (int step = 1; step < 100; ++step) {
      const std::string at = Copy(name + "-" + std::to_string(step));
      if (!KilledAtStep(at, step)) break;
      const std::vector<std::string> masters = MasterJournals(at);
      if (masters.size() == 1 && ReadWhole(at + "/OTHER.adt-journal").find(masters[0]) != std::string::npos) return at;
      std::filesystem::remove_all(at);
    }
    ADD_FAILURE() << "no step of the commit left its master journal";
    return {};
  }
};

// A folder this process may not write (by its mode, or for a user whom modes do not bind through a
// read-only mount of it), holding a transaction interrupted by a crash: a report's join over the
// encrypted table read first is refused, and each table is refused or read as it was before,
// never half; where it may be written, the folder rolls back whole.
TEST_F(JournalGuard, AReadOnlyFolderWithAnInterruptedTransactionIsRefused) {
  const std::string crashed = CrashedWithMasterJournal("readonly");
  ASSERT_FALSE(crashed.empty());
  std::string at = crashed;
  const std::string mounted = folder + "/readonly-mount";
  ASSERT_EQ(chmod(crashed.c_str(), 0555), 0);
  if (access(crashed.c_str(), W_OK) == 0) {
    chmod(crashed.c_str(), 0755);
    std::filesystem::create_directory(mounted);
    const bool readOnly = mount(crashed.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                          mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
                          access(mounted.c_str(), W_OK) != 0;
    if (!readOnly) {
      umount2(mounted.c_str(), MNT_DETACH);
      GTEST_SKIP() << "this user writes folders whatever their mode, and may not mount one read-only";
    }
    at = mounted;
  }
  ADSHANDLE c = 0, statement = 0, cursor = 0;
  ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
  ASSERT_EQ(AdsCreateSQLStatement(c, &statement), AE_SUCCESS);
  ASSERT_EQ(AdsStmtSetTablePassword(statement, "SEALED", commitfixture::kPassword), AE_SUCCESS);
  EXPECT_NE(AdsExecuteSQLDirect(statement, "SELECT count(*) AS N FROM PLAIN, SEALED, OTHER", &cursor), AE_SUCCESS);
  const std::string joinError = LastErrorText();
  if (cursor != 0) AdsCloseTable(cursor);
  AdsDisconnect(c);
  // Each table with its password (SEALED's rows file is attached once it arrives).
  std::vector<std::string> errors;
  for (const char* name : {"PLAIN", "SEALED", "OTHER"}) {
    ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    const std::string rows = TableRows(c, name);
    errors.push_back(rows.empty() ? LastErrorText() : rows);
    AdsDisconnect(c);
  }
  if (at == mounted) umount2(mounted.c_str(), MNT_DETACH);
  chmod(crashed.c_str(), 0755);
  EXPECT_NE(joinError.find("interrupted"), std::string::npos) << joinError;
  // Each table refused, or read as it was before the transaction where nothing of it was written:
  // never half.
  std::size_t start = 0;
  for (const std::string& seen : errors) {
    const std::string was = before.substr(start, before.find('\n', start) + 1 - start);
    start += was.size();
    EXPECT_TRUE(seen == was || seen.find("interrupted") != std::string::npos) << seen;
  }
  EXPECT_NE(errors[0].find("interrupted"), std::string::npos) << errors[0];
  EXPECT_EQ(Rows(crashed), before);
}

// The earlier commit over several files left a record of one it never finished: the folder's
// tables may hold half of it, so they are refused naming it. An empty record folder goes.
TEST_F(JournalGuard, ARecordOfTheEarlierCommitIsRefusedNamingIt) {
  const std::string at = Copy("record");
  std::filesystem::create_directory(at + "/.ads-commit");
  WriteWhole(at + "/.ads-commit/00000000deadbeef", at + "/PLAIN.adt\n");
  const std::string error = OpenError(at, "PLAIN");
  EXPECT_NE(error.find("00000000deadbeef"), std::string::npos) << error;
  std::filesystem::remove(at + "/.ads-commit/00000000deadbeef");
  EXPECT_EQ(OpenError(at, "PLAIN"), "");
  EXPECT_FALSE(std::filesystem::exists(at + "/.ads-commit"));
}

// A table written before keeps its write-ahead log and may keep an undo log: its first open
// takes it to the rollback journal and drops the log, keeping every row. While a program of the
// earlier kind still has it open in its log, the open says so.
TEST_F(JournalGuard, AFileInAWriteAheadLogIsConvertedOnItsFirstOpen) {
  const std::string at = Copy("wal");
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open((at + "/PLAIN.adt").c_str(), &old), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(old, "PRAGMA journal_mode=WAL; CREATE TABLE ads_undo(ads_seq INTEGER PRIMARY KEY, recno);"
                              "INSERT INTO ads_undo VALUES(1, 2)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(old);
  ASSERT_EQ(sqlite3_exec(old, "SELECT count(*) FROM data", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string busy = OpenError(at, "PLAIN");
  EXPECT_NE(busy.find("write-ahead log"), std::string::npos) << busy;
  sqlite3_close(old);
  EXPECT_EQ(OpenError(at, "PLAIN"), "");
  const std::string header = ReadWhole(at + "/PLAIN.adt").substr(18, 2);
  EXPECT_EQ(header, std::string("\x01\x01", 2));
  EXPECT_FALSE(std::filesystem::exists(at + "/PLAIN.adt-wal"));
  sqlite3* check = nullptr;
  ASSERT_EQ(sqlite3_open((at + "/PLAIN.adt").c_str(), &check), SQLITE_OK);
  int undoTables = -1;
  sqlite3_exec(
      check, "SELECT count(*) FROM sqlite_master WHERE name = 'ads_undo'",
      [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = std::atoi(values[0]);
        return 0;
      },
      &undoTables, nullptr);
  sqlite3_close(check);
  EXPECT_EQ(undoTables, 0);
  EXPECT_EQ(Rows(at), before);
}

}  // namespace
