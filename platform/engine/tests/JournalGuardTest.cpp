// What a shared folder may hold beside a table before SQLite opens it: side files that are links,
// pipes or devices, forged journals naming master journals elsewhere, a folder moved or copied
// after a crash, a read-only folder with an interrupted transaction, a record of the earlier way
// of committing, and files still in a write-ahead log. None hangs, reads or writes outside the
// folder, or loses a row without a word.
#include "platform/engine/tests/CommitFixture.h"

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

#include <fstream>

namespace {

using namespace commitfixture;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A journal whose last bytes name a master journal as SQLite writes it: the name, its length, its
// checksum and the journal's magic; page records before it are left out (none is read).
std::string ForgedJournal(const std::string& master) {
  std::string bytes(512, '\x01');
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  };
  bytes += master;
  std::uint32_t sum = 0;
  for (char c : master) sum += static_cast<std::uint32_t>(static_cast<int>(c));
  be32(static_cast<std::uint32_t>(master.size()));
  be32(sum);
  bytes += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  return bytes;
}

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

TEST_F(JournalGuard, SideFilesThatAreNotRegularFilesAreRefusedUnread) {
  const std::string at = Copy("hostile");
  const std::string victim = folder + "/victim.txt";
  WriteWhole(victim, "another user's file");
  struct Case {
    const char* suffix;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases{
      {"-journal", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"-journal", [&](const std::string& p) { ASSERT_EQ(symlink(victim.c_str(), p.c_str()), 0); }},
      {"-journal", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
      {"-wal", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"-shm", [&](const std::string& p) { ASSERT_EQ(symlink(victim.c_str(), p.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    const std::string side = at + "/PLAIN.adt" + c.suffix;
    c.make(side);
    alarm(30);
    const std::string error = OpenError(at, "PLAIN");
    alarm(0);
    EXPECT_NE(error.find("PLAIN.adt" + std::string(c.suffix)), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    std::filesystem::remove(side);
    EXPECT_EQ(ReadWhole(victim), "another user's file");
  }
  EXPECT_EQ(OpenError(at, "PLAIN"), "");
  EXPECT_EQ(Rows(at), before);
}

// A forged journal naming a master journal that is a pipe, a huge file, or a file of another
// folder: refused, nothing of it read, the other folder's file left as it was.
TEST_F(JournalGuard, AForgedJournalsMasterJournalIsRefusedUnread) {
  const std::string at = Copy("forged");
  const std::string elsewhere = folder + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::string foreign = elsewhere + "/PLAIN.adt-mj0123ABCD";
  WriteWhole(foreign, "another folder's record");
  const std::string fifo = at + "/PLAIN.adt-mjFIFO0001", huge = at + "/PLAIN.adt-mjHUGE0001";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream big(huge, std::ios::binary);
    big.seekp((8 << 20) - 1);
    big.put('\0');
  }
  for (const std::string& master : {fifo, huge, foreign}) {
    WriteWhole(at + "/PLAIN.adt-journal", ForgedJournal(master));
    alarm(30);
    const std::string error = OpenError(at, "PLAIN");
    alarm(0);
    EXPECT_NE(error, "") << master;
    EXPECT_NE(error.find(master == foreign ? "interrupted" : "PLAIN.adt-mj"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadWhole(foreign), "another folder's record");
  std::filesystem::remove(at + "/PLAIN.adt-journal");
  EXPECT_EQ(Rows(at), before);
}

// Copied after a crash in its commit: the copy is refused, naming the interrupted transaction,
// and opening it reads or changes nothing of the original, which rolls back whole where it is.
// Moved: refused until it is back where it was, then rolled back whole.
TEST_F(JournalGuard, AFolderCopiedOrMovedAfterACrashIsRefusedOrComesBackWhole) {
  const std::string original = CrashedWithMasterJournal("crashed");
  ASSERT_FALSE(original.empty());
  const std::vector<std::string> masters = MasterJournals(original);
  ASSERT_EQ(masters.size(), 1u);
  const std::string masterBytes = ReadWhole(masters[0]);

  const std::string copy = folder + "/copy";
  std::filesystem::copy(original, copy, std::filesystem::copy_options::recursive);
  // The tables whose journals SQLite would roll back (a journal's first byte is set once it is
  // flushed); a journal not flushed yet is left over, and its table opens as it was.
  std::vector<std::string> hot;
  for (const char* name : {"PLAIN", "OTHER"}) {
    const std::string journal = ReadWhole(copy + "/" + name + ".adt-journal");
    if (!journal.empty() && journal[0] != 0) hot.push_back(name);
  }
  ASSERT_FALSE(hot.empty());
  for (const std::string& name : hot) {
    const std::string error = OpenError(copy, name.c_str());
    EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
    EXPECT_NE(error.find(std::filesystem::path(masters[0]).filename().string()), std::string::npos) << error;
  }
  EXPECT_EQ(ReadWhole(masters[0]), masterBytes) << "the original's record is left as it was";

  const std::string moved = folder + "/moved";
  std::filesystem::rename(original, moved);
  EXPECT_NE(OpenError(moved, hot[0].c_str()).find("interrupted"), std::string::npos);
  std::filesystem::rename(moved, original);
  EXPECT_EQ(Rows(original), before);
  // The copy still names a transaction it cannot finish: still refused, never half.
  EXPECT_NE(OpenError(copy, hot[0].c_str()).find("interrupted"), std::string::npos);
}

// A folder this process may not write, holding a transaction interrupted by a crash: refused
// rather than read without its journal.
TEST_F(JournalGuard, AReadOnlyFolderWithAnInterruptedTransactionIsRefused) {
  const std::string at = CrashedWithMasterJournal("readonly");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(chmod(at.c_str(), 0555), 0);
  if (access(at.c_str(), W_OK) == 0) {
    chmod(at.c_str(), 0755);
    GTEST_SKIP() << "this user writes folders whatever their mode";
  }
  const std::string error = OpenError(at, "OTHER");
  chmod(at.c_str(), 0755);
  EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
  EXPECT_EQ(Rows(at), before);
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
