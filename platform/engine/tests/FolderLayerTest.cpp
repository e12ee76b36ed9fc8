// What SQLite may do with the files of a shared folder, through the engine's file system layer:
// journals another user plants (before an open or while the table is open, hot or not, naming
// files outside the folder, a table, names of any length, pipes and links), crashed commits whose
// files cannot show which way they went, a folder reached under two paths, and a transaction over
// two folders. Each is refused or rolled back in place: no file outside the folder is touched and
// no row is lost, nor a folder opened half.
#include "platform/engine/CommitStepVfs.h"
#include "platform/engine/tests/CommitFixture.h"

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace commitfixture;

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A journal as SQLite writes one for `table`, holding no page: its header (hot: begun by SQLite's
// magic; not hot: zeros, as before its first flush), then, from `tail` on, the master journal's
// name, its length, its checksum and the magic. Rolling it back changes no row.
std::string PlantedJournal(const std::string& table, const std::string& master, bool hot, std::size_t tail = 512) {
  const std::string header = ReadWhole(table).substr(0, 100);
  std::uint32_t pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
  if (pageSize == 1) pageSize = 65536;
  std::string bytes(tail, '\0');
  if (hot) {
    std::memcpy(bytes.data(), "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    PutBigEndian(bytes, 16, static_cast<std::uint32_t>(std::filesystem::file_size(table) / pageSize));
    PutBigEndian(bytes, 20, 512);
    PutBigEndian(bytes, 24, pageSize);
  }
  bytes += master;
  std::uint32_t sum = 0;
  for (char c : master) sum += static_cast<std::uint32_t>(static_cast<int>(c));
  std::string end(8, '\0');
  PutBigEndian(end, 0, static_cast<std::uint32_t>(master.size()));
  PutBigEndian(end, 4, sum);
  return bytes + end + "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
}

// Every file under `at`, path to contents.
std::map<std::string, std::string> FilesUnder(const std::string& at) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(at))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadWhole(entry.path().string());
  return files;
}

// A copy of a folder as a backup tool makes one: each file with its time of change.
void CopyKeepingTimes(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  for (const auto& entry : std::filesystem::directory_iterator(from))
    std::filesystem::last_write_time(to + "/" + entry.path().filename().string(), entry.last_write_time());
}

std::vector<std::string> Lines(const std::string& rows) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = rows.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(rows.substr(start, end - start + 1));
  return lines;
}

// Swaps the first file SQLite opens whose name holds `part` for a pipe or a link to `target`,
// at the moment SQLite opens it (after every check it made): the real file is set aside.
class SwappedAtOpen final : public commitstepvfs::Recorder {
 public:
  SwappedAtOpen(std::string part, std::string target) : part_(std::move(part)), target_(std::move(target)) {}
  void Opening(const char* path, int) override {
    const std::string name = path;
    if (!swapped_.empty() || name.find(part_) == std::string::npos || !std::filesystem::exists(name)) return;
    swapped_ = name;
    std::filesystem::rename(name, name + ".aside");
    if (target_.empty() ? mkfifo(path, 0600) != 0 : symlink(target_.c_str(), path) != 0) swapped_ += " (not made)";
  }
  void Synced(const char*) override {}
  void Removed(const char*, bool) override {}
  // The real file back in its place; what was swapped in (empty when nothing was).
  std::string PutBack() {
    if (swapped_.empty()) return {};
    std::filesystem::remove(swapped_);
    std::filesystem::rename(swapped_ + ".aside", swapped_);
    return swapped_;
  }

 private:
  std::string part_, target_, swapped_;
};

class FolderLayer : public CommitFixture {
 protected:
  // Record numbers from the top; empty when a read is refused.
  static std::vector<UNSIGNED32> QuietWalk(ADSHANDLE h) {
    std::vector<UNSIGNED32> seen;
    if (AdsGotoTop(h) != AE_SUCCESS) return {};
    UNSIGNED16 eof = 0;
    while (AdsAtEOF(h, &eof) == AE_SUCCESS && !eof) {
      UNSIGNED32 recno = 0;
      if (AdsGetRecordNum(h, ADS_IGNOREFILTERS, &recno) != AE_SUCCESS || AdsSkip(h, 1) != AE_SUCCESS) return {};
      seen.push_back(recno);
    }
    return seen;
  }

  // A table's line of Rows through an open handle; empty when a read is refused.
  static std::string HandleRows(ADSHANDLE t, const char* name) {
    const std::vector<UNSIGNED32> rows = t ? QuietWalk(t) : std::vector<UNSIGNED32>{};
    if (rows.empty()) return {};
    std::string line = std::string(name) + ":";
    for (UNSIGNED32 recno : rows) {
      if (AdsGotoRecord(t, recno) != AE_SUCCESS) return {};
      line += " " + std::to_string(recno) + "=" + GetText(t, "CODE") + "/" + GetText(t, "AMOUNT");
    }
    return line + "\n";
  }

  void SetUp() override {
    CommitFixture::SetUp();
    outside = folder + "/outside";
    std::filesystem::create_directory(outside);
    sentinel = outside + "/SENTINEL.adt";
    std::filesystem::copy_file(templateFolder + "/OTHER.adt", sentinel);
    // A name of exactly 512 bytes, SQLite's longest, naming a file outside the folder.
    std::string deep = outside;
    while (deep.size() + 1 + 200 + 1 < 512 - 20) {
      deep += "/" + std::string(std::min<std::size_t>(200, 512 - 20 - deep.size() - 2), 'd');
      std::filesystem::create_directory(deep);
    }
    longName = deep + "/" + std::string(512 - deep.size() - 1, 'L');
    WriteWhole(longName, "a file of another user");
    ASSERT_EQ(longName.size(), 512u);
  }

  // Whatever SQLite did, the files outside the folders under test are as they were.
  void ExpectOutsideUntouched(const std::map<std::string, std::string>& was, const std::string& what) {
    EXPECT_EQ(FilesUnder(outside), was) << what;
  }

  // The rows of each table as a new connection reads them, one line each ("" where refused), and
  // the refusals' texts.
  static std::vector<std::string> RowsOrRefusals(const std::string& at, std::string& refusals) {
    ADSHANDLE c = 0;
    EXPECT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    std::vector<std::string> lines;
    for (const char* name : {"PLAIN", "SEALED", "OTHER"}) {
      const ADSHANDLE t = OpenIn(c, name);
      lines.push_back(HandleRows(t, name));
      if (lines.back().empty()) refusals += LastErrorText() + "\n";
      if (t != 0) AdsCloseTable(t);
    }
    AdsDisconnect(c);
    return lines;
  }

  // Every table's rows as Rows reads them; a table refused reads as nothing.
  static std::string ReadRows(const std::string& at) {
    std::string refusals, rows;
    for (const std::string& line : RowsOrRefusals(at, refusals)) rows += line;
    return rows + refusals;
  }

  // The rows of a join of the three tables through SQL, the statement attaching the files itself
  // (the encrypted table's rows file under the password the statement gives); -1 when refused.
  static long JoinedRows(const std::string& at) {
    ADSHANDLE c = 0, statement = 0, cursor = 0;
    if (AdsConnect(at.c_str(), &c) != AE_SUCCESS) return -1;
    long rows = -1;
    if (AdsCreateSQLStatement(c, &statement) == AE_SUCCESS &&
        AdsStmtSetTablePassword(statement, "SEALED", commitfixture::kPassword) == AE_SUCCESS &&
        AdsExecuteSQLDirect(statement, "SELECT count(*) AS N FROM PLAIN, SEALED, OTHER", &cursor) == AE_SUCCESS) {
      UNSIGNED8 text[32] = {};
      UNSIGNED32 len = sizeof text - 1;
      if (AdsGetField(cursor, "N", text, &len, 0) == AE_SUCCESS) rows = std::atol(reinterpret_cast<char*>(text));
      AdsCloseTable(cursor);
    }
    AdsDisconnect(c);
    return rows;
  }

  // The rows of that join in a state of the folder.
  static long JoinedRowsOf(const std::string& rows) {
    const std::vector<std::string> lines = Lines(rows);
    auto count = [](const std::string& line) { return static_cast<long>(std::count(line.begin(), line.end(), '=')); };
    return count(lines[0]) * count(lines[1]) * count(lines[2]);
  }

  // Never half: every table read shows the state before, or every one the state after.
  void ExpectNeverHalf(const std::vector<std::string>& got, const std::string& what) {
    const std::vector<std::string> was = Lines(before), is = Lines(after);
    bool allBefore = true, allAfter = true;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i].empty()) continue;
      allBefore = allBefore && got[i] == was[i];
      allAfter = allAfter && got[i] == is[i];
    }
    EXPECT_TRUE(allBefore || allAfter) << what << ": " << got[0] << got[1] << got[2];
  }

  // Commits at every step run faster with fewer rows; the state after is that transaction's.
  void AppendFewer() {
    appendsToPlain = 20;
    const std::string done = Copy("after-fewer");
    ASSERT_EQ(Transaction(done), AE_SUCCESS) << LastErrorText();
    after = ReadRows(done);
    std::filesystem::remove_all(done);
  }

  std::string outside, sentinel, longName;
};

// Hot journals naming files outside the folder (by a name of 512 bytes too), the table itself,
// another table, or another folder's table, planted before the open or while the table is open:
// nothing named is read or deleted, and the table keeps every row.
TEST_F(FolderLayer, APlantedJournalNeverReachesAFileOutsideTheRulesWhenItIsPlanted) {
  const std::string elsewhere = Copy("elsewhere");
  struct Case {
    const char* what;
    std::function<std::string(const std::string& at)> master;
  };
  const std::vector<Case> cases{
      {"a file outside the folder", [&](const std::string&) { return sentinel; }},
      {"a name of 512 bytes", [&](const std::string&) { return longName; }},
      {"the table itself", [](const std::string& at) { return at + "/PLAIN.adt"; }},
      {"another table of the folder", [](const std::string& at) { return at + "/OTHER.adt"; }},
      {"its index file", [](const std::string& at) { return at + "/PLAIN.adi"; }},
      {"another folder's table", [&](const std::string&) { return elsewhere + "/OTHER.adt"; }},
      {"another folder's master journal", [&](const std::string&) { return elsewhere + "/PLAIN.adt-mj0A1B2C93D"; }},
  };
  WriteWhole(elsewhere + "/PLAIN.adt-mj0A1B2C93D", elsewhere + "/OTHER.adt-journal");
  const auto outsideWas = FilesUnder(outside), elsewhereWas = FilesUnder(elsewhere);
  int n = 0;
  for (const Case& c : cases) {
    for (const bool whileOpen : {false, true}) {
      const std::string what = std::string(c.what) + (whileOpen ? ", planted while the table is open" : "");
      const std::string at = Copy("planted" + std::to_string(++n));
      const auto tables = FilesUnder(at);
      ADSHANDLE conn = 0, t = 0;
      ASSERT_EQ(AdsConnect(at.c_str(), &conn), AE_SUCCESS);
      if (whileOpen) {
        t = OpenIn(conn, "PLAIN");
        ASSERT_NE(t, 0u);
        EXPECT_EQ(QuietWalk(t).size(), 3u);
      }
      WriteWhole(at + "/PLAIN.adt-journal", PlantedJournal(at + "/PLAIN.adt", c.master(at), true));
      alarm(30);
      if (!whileOpen) t = OpenIn(conn, "PLAIN");
      // A read, a statement and a write, each of which may come across the journal.
      if (t != 0) {
        QuietWalk(t);
        ADSHANDLE statement = 0;
        if (AdsCreateSQLStatement(conn, &statement) == AE_SUCCESS) {
          ADSHANDLE cursor = 0;
          if (AdsExecuteSQLDirect(statement, "SELECT count(*) FROM PLAIN", &cursor) == AE_SUCCESS && cursor != 0)
            AdsCloseTable(cursor);
          AdsCloseSQLStatement(statement);
        }
        if (AdsAppendRecord(t) == AE_SUCCESS) AdsCancelUpdate(t);
      }
      alarm(0);
      AdsDisconnect(conn);
      ExpectOutsideUntouched(outsideWas, what);
      EXPECT_EQ(FilesUnder(elsewhere), elsewhereWas) << what;
      for (const auto& [path, bytes] : tables) EXPECT_TRUE(std::filesystem::exists(path)) << what << ": " << path;
      std::filesystem::remove(at + "/PLAIN.adt-journal");
      EXPECT_EQ(ReadRows(at), before) << what;
    }
  }
}

// A journal SQLite left unflushed (its first byte zero) with a master journal's name at its end:
// neither the change out of a write-ahead log at the open nor a rolled-back transaction, which
// writes a shorter journal over it, acts on the name.
TEST_F(FolderLayer, ANameAtTheEndOfAJournalThatIsNotHotIsNeverActedOn) {
  const auto outsideWas = FilesUnder(outside);
  for (const std::string& target : {sentinel, std::string("OTHER")}) {
    // Beside a write-ahead log with contents.
    const std::string logged = Copy("logged");
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open((templateFolder + "/PLAIN.adt").c_str(), &old), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(old, "PRAGMA journal_mode=WAL; PRAGMA user_version = 7", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::filesystem::copy_file(templateFolder + "/PLAIN.adt", logged + "/PLAIN.adt",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(templateFolder + "/PLAIN.adt-wal", logged + "/PLAIN.adt-wal");
    ASSERT_EQ(sqlite3_exec(old, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(old);
    ASSERT_GT(std::filesystem::file_size(logged + "/PLAIN.adt-wal"), 0u);
    const std::string named = target == "OTHER" ? logged + "/OTHER.adt" : target;
    WriteWhole(logged + "/PLAIN.adt-journal", PlantedJournal(logged + "/PLAIN.adt", named, false));
    const std::string otherWas = ReadWhole(logged + "/OTHER.adt");
    // Refused naming what the journal names, or read whole.
    const std::string rows = ReadRows(logged);
    EXPECT_TRUE(rows == before || rows.find(named) != std::string::npos) << rows;
    EXPECT_EQ(ReadWhole(logged + "/OTHER.adt"), otherWas);
    std::filesystem::remove(logged + "/PLAIN.adt-journal");
    EXPECT_EQ(ReadRows(logged), before);

    // Under a transaction that is rolled back.
    const std::string rolled = Copy("rolled");
    const std::string namedThere = target == "OTHER" ? rolled + "/OTHER.adt" : target;
    WriteWhole(rolled + "/PLAIN.adt-journal", PlantedJournal(rolled + "/PLAIN.adt", namedThere, false, 256 << 10));
    const std::string otherThere = ReadWhole(rolled + "/OTHER.adt");
    ADSHANDLE c = 0;
    ASSERT_EQ(AdsConnect(rolled.c_str(), &c), AE_SUCCESS);
    const ADSHANDLE t = OpenIn(c, "PLAIN");
    ASSERT_NE(t, 0u);
    ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
    ASSERT_EQ(AdsGotoRecord(t, 1), AE_SUCCESS);
    SetText(t, "AMOUNT", "77");
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    AdsRollbackTransaction(c);
    AdsDisconnect(c);
    EXPECT_EQ(ReadWhole(rolled + "/OTHER.adt"), otherThere);
    std::filesystem::remove(rolled + "/PLAIN.adt-journal");
    EXPECT_EQ(ReadRows(rolled), before);
    std::filesystem::remove_all(logged);
    std::filesystem::remove_all(rolled);
  }
  ExpectOutsideUntouched(outsideWas, "not hot");
}

// Side files swapped for a pipe or a link while the table is open: never waited on nor followed.
TEST_F(FolderLayer, SideFilesThatArePipesOrLinksAreNeitherWaitedOnNorFollowed) {
  const auto outsideWas = FilesUnder(outside);
  struct Case {
    const char* what;
    std::function<void(const std::string& at)> plant;
  };
  const std::string master = "/PLAIN.adt-mj0000009AA";
  const std::vector<Case> cases{
      {"a journal that is a pipe", [](const std::string& at) { mkfifo((at + "/PLAIN.adt-journal").c_str(), 0600); }},
      {"a journal that is a link outside",
       [&](const std::string& at) { symlink(sentinel.c_str(), (at + "/PLAIN.adt-journal").c_str()); }},
      {"a log that is a link outside",
       [&](const std::string& at) { symlink(sentinel.c_str(), (at + "/PLAIN.adt-wal").c_str()); }},
      {"a master journal that is a pipe",
       [&](const std::string& at) {
         WriteWhole(at + "/PLAIN.adt-journal", PlantedJournal(at + "/PLAIN.adt", at + master, true));
         mkfifo((at + master).c_str(), 0600);
       }},
      {"a master journal that is a link outside",
       [&](const std::string& at) {
         WriteWhole(at + "/PLAIN.adt-journal", PlantedJournal(at + "/PLAIN.adt", at + master, true));
         symlink(sentinel.c_str(), (at + master).c_str());
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string at = Copy("side" + std::to_string(++n));
    ADSHANDLE conn = 0;
    ASSERT_EQ(AdsConnect(at.c_str(), &conn), AE_SUCCESS);
    const ADSHANDLE t = OpenIn(conn, "PLAIN");
    ASSERT_NE(t, 0u);
    c.plant(at);
    alarm(30);
    const std::vector<UNSIGNED32> walked = QuietWalk(t);
    alarm(0);
    AdsDisconnect(conn);
    EXPECT_TRUE(walked.empty() || walked.size() == 3u) << c.what;
    ExpectOutsideUntouched(outsideWas, c.what);
    for (const char* side : {"/PLAIN.adt-journal", "/PLAIN.adt-wal", "/PLAIN.adt-mj0000009AA"}) {
      std::error_code ec;
      std::filesystem::remove(at + side, ec);
    }
    EXPECT_EQ(ReadRows(at), before) << c.what;
  }
}

// A crash whose journals and record are left, then a pipe or a link to a file outside the folder
// swapped in for the table's journal or the record at the very moment SQLite opens it: the open
// itself refuses it, so nothing waits, nothing outside is read or changed, and the folder reads
// whole once the real file is back.
TEST_F(FolderLayer, AJournalOrRecordSwappedForAPipeOrLinkAsItOpensIsRefusedByTheOpen) {
  AppendFewer();
  std::string crashed;
  for (int step = 1; crashed.empty(); ++step) {
    const std::string at = Copy("crashed" + std::to_string(step));
    ASSERT_TRUE(KilledAtStep(at, step)) << "no step left a hot journal beside its record";
    const std::string journal = ReadWhole(at + "/PLAIN.adt-journal");
    if (!MasterJournals(at).empty() && !journal.empty() && journal[0] != 0) crashed = at;
  }
  const auto outsideWas = FilesUnder(outside);
  struct Case {
    const char* what;
    const char* part;
    bool link;
  };
  for (const Case& c : {Case{"the journal as a pipe", "PLAIN.adt-journal", false},
                        Case{"the journal as a link", "PLAIN.adt-journal", true},
                        Case{"the record as a pipe", "-mj", false}, Case{"the record as a link", "-mj", true}}) {
    const std::string at = folder + "/swapped";
    CopyKeepingTimes(crashed, at);
    SwappedAtOpen swap(c.part, c.link ? sentinel : std::string());
    commitstepvfs::SetRecorder(&swap);
    commitstepvfs::SetEveryStepHook([](int) {});
    alarm(30);
    std::string refusals;
    const std::vector<std::string> got = RowsOrRefusals(at, refusals);
    alarm(0);
    commitstepvfs::SetEveryStepHook(nullptr);
    commitstepvfs::SetRecorder(nullptr);
    const std::string swapped = swap.PutBack();
    EXPECT_NE(swapped, "") << c.what << ": SQLite never opened it";
    EXPECT_EQ(swapped.find("not made"), std::string::npos) << c.what;
    ExpectNeverHalf(got, c.what);
    ExpectOutsideUntouched(outsideWas, c.what);
    EXPECT_EQ(ReadRows(at), before) << c.what << ", with the real file back";
    std::filesystem::remove_all(at);
  }
}

// A commit killed at each step, then what a copy, a move or another user may do to the folder:
// its master journal removed, emptied or overwritten, or a journal overwritten with random bytes.
// Rolled back in place or refused naming the folder, never opened half; the original folder of a
// copy is never read or changed, and a crash's leftover record goes with its rollback.
TEST_F(FolderLayer, ACrashedFolderMovedCopiedOrDamagedRollsBackInPlaceOrIsRefusedNeverHalf) {
  AppendFewer();
  const std::string plainBefore = Lines(before)[0];
  std::string randomBytes;
  for (int i = 1; i <= 1 << 16; ++i) randomBytes += static_cast<char>((i * 2654435761u) >> 13);
  struct Damage {
    const char* what;
    std::function<bool(const std::string& at)> apply;  // false when the state has nothing to damage
  };
  auto masterOf = [](const std::string& at) {
    const std::vector<std::string> masters = MasterJournals(at);
    return masters.size() == 1 ? masters[0] : std::string();
  };
  const std::vector<Damage> damages{
      {"nothing", [](const std::string&) { return true; }},
      {"its master journal removed",
       [&](const std::string& at) { return !masterOf(at).empty() && std::filesystem::remove(masterOf(at)); }},
      {"its master journal emptied",
       [&](const std::string& at) {
         if (masterOf(at).empty()) return false;
         WriteWhole(masterOf(at), "");
         return true;
       }},
      {"its master journal overwritten",
       [&](const std::string& at) {
         if (masterOf(at).empty()) return false;
         WriteWhole(masterOf(at), randomBytes.substr(0, std::filesystem::file_size(masterOf(at))));
         return true;
       }},
      {"a journal overwritten with random bytes",
       [&](const std::string& at) {
         const std::string journal = at + "/OTHER.adt-journal";
         if (!std::filesystem::exists(journal) || std::filesystem::file_size(journal) == 0) return false;
         WriteWhole(journal, randomBytes.substr(0, std::filesystem::file_size(journal)));
         return true;
       }},
  };
  ASSERT_EQ(JoinedRows(templateFolder), JoinedRowsOf(before)) << LastErrorText();
  int joinsRead = 0;
  for (int step = 1;; ++step) {
    const std::string crashed = Copy("crashed");
    if (!KilledAtStep(crashed, step)) {
      std::filesystem::remove_all(crashed);
      ASSERT_GT(step, 5) << "the commit has fewer steps than its files' flushes";
      EXPECT_GT(joinsRead, step / 2) << "the join was refused where the folder rolls back whole";
      break;
    }
    const auto crashedWas = FilesUnder(crashed);
    for (const Damage& d : damages) {
      const std::string what = "step " + std::to_string(step) + ", " + d.what;
      const std::string copy = folder + "/copy";
      CopyKeepingTimes(crashed, copy);
      if (!d.apply(copy)) {
        std::filesystem::remove_all(copy);
        continue;
      }
      std::string refusals;
      const std::vector<std::string> got = RowsOrRefusals(copy, refusals);
      ExpectNeverHalf(got, what);
      if (!refusals.empty()) EXPECT_NE(refusals.find(copy), std::string::npos) << what << ": " << refusals;
      if (std::string(d.what) == "nothing") {
        EXPECT_EQ(refusals, "") << what;
        EXPECT_TRUE(MasterJournals(copy).empty() || got[0] == plainBefore) << what << ": a record left";
      }
      // Read once more: what was whole stays so.
      std::string again;
      ExpectNeverHalf(RowsOrRefusals(copy, again), what + ", read again");
      std::filesystem::remove_all(copy);
    }
    EXPECT_EQ(FilesUnder(crashed), crashedWas) << "step " << step << ": the original of the copies";
    // Moved as it is: rolled back where it now lies.
    const std::string moved = folder + "/moved";
    std::filesystem::rename(crashed, moved);
    // Read first through SQL, as a report's join reads it: whole or refused, never half.
    const long joined = JoinedRows(moved);
    joinsRead += joined >= 0;
    EXPECT_TRUE(joined == -1 || joined == JoinedRowsOf(before) || joined == JoinedRowsOf(after))
        << "step " << step << ", a join: " << joined << " " << LastErrorText();
    std::string refusals;
    const std::vector<std::string> got = RowsOrRefusals(moved, refusals);
    EXPECT_EQ(refusals, "") << "step " << step;
    ExpectNeverHalf(got, "step " + std::to_string(step) + ", moved");
    std::filesystem::remove_all(moved);
  }
}

// A commit killed at each step, then every table opened once: the rollback leaves nothing of the
// transaction behind, neither the journals of tables its commit had not reached nor its record.
TEST_F(FolderLayer, AFinishedRollbackLeavesOnlyTheFolderOwnFiles) {
  AppendFewer();
  auto names = [](const std::string& at) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(at))
      if (entry.path().filename() != ".ads.lock") found.insert(entry.path().filename().string());
    return found;
  };
  const std::set<std::string> own = names(templateFolder);
  int leftBehind = 0;
  for (int step = 1;; ++step) {
    const std::string crashed = Copy("crashed");
    const bool reached = KilledAtStep(crashed, step);
    const std::string what = "step " + std::to_string(step);
    leftBehind += names(crashed) != own;
    const std::string rows = ReadRows(crashed);
    EXPECT_TRUE(rows == before || rows == after) << what << ": " << rows;
    EXPECT_EQ(names(crashed), own) << what;
    std::filesystem::remove_all(crashed);
    if (!reached) {
      EXPECT_GT(step, 5) << "the commit has fewer steps than its files' flushes";
      break;
    }
  }
  EXPECT_GT(leftBehind, 3) << "the kills left too few journals to show their removal";
}

// A copy as `cp` without `-p` makes one: every file gets the time it was copied at, those whose
// names end so first (or last), a moment apart.
void CopyWithNewTimes(const std::string& from, const std::string& to, const char* ending, bool endingFirst) {
  std::filesystem::create_directory(to);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(from)) files.push_back(entry.path());
  std::stable_partition(files.begin(), files.end(), [&](const std::filesystem::path& p) {
    return (p.filename().string().find(ending) != std::string::npos) == endingFirst;
  });
  for (const std::filesystem::path& file : files) {
    std::filesystem::copy_file(file, to + "/" + file.filename().string());
    usleep(5000);
  }
}

// A commit killed at each step, copied with the files' times kept and with new times in either
// order, its master journal then deleted: an encrypted table's pages cannot show whether it was
// written, and its times show it only where they are the crash's own. Each copy reads whole or
// is refused naming it, never half.
TEST_F(FolderLayer, ACrashedCommitCopiedWithNewTimesAndNoRecordIsWholeOrRefusedByName) {
  AppendFewer();
  struct Way {
    const char* what;
    std::function<void(const std::string& from, const std::string& to)> copy;
  };
  const std::vector<Way> ways{
      {"times kept", CopyKeepingTimes},
      {"new times, journals first",
       [](const std::string& from, const std::string& to) { CopyWithNewTimes(from, to, "-journal", true); }},
      {"new times, journals last",
       [](const std::string& from, const std::string& to) { CopyWithNewTimes(from, to, "-journal", false); }},
  };
  int judged = 0;
  for (int step = 1;; ++step) {
    const std::string crashed = Copy("crashed");
    const bool reached = KilledAtStep(crashed, step);
    const bool sealedHot = std::filesystem::exists(crashed + "/SEALED.adx-journal");
    for (const Way& way : ways) {
      const std::string copy = folder + "/copy", what = "step " + std::to_string(step) + ", " + way.what;
      way.copy(crashed, copy);
      const std::vector<std::string> masters = MasterJournals(copy);
      for (const std::string& master : masters) std::filesystem::remove(master);
      judged += !masters.empty() && sealedHot;
      std::string refusals;
      ExpectNeverHalf(RowsOrRefusals(copy, refusals), what);
      if (!refusals.empty()) EXPECT_NE(refusals.find(copy), std::string::npos) << what << ": " << refusals;
      std::string again;
      ExpectNeverHalf(RowsOrRefusals(copy, again), what + ", read again");
      std::filesystem::remove_all(copy);
    }
    std::filesystem::remove_all(crashed);
    if (!reached) break;
  }
  EXPECT_GT(judged, 3) << "too few crashes left the encrypted table's journal beside a record to remove";
}

// One folder under two paths, a link to it and (where the kernel lets this process) a mount of
// it: a commit at one path killed at every step while a reader holds the tables open at the
// other, and the writer's path gone before the reader reads (the clerk's mount was another
// machine's): the reader rolls the transaction back in place, never takes a hot journal as
// committed.
TEST_F(FolderLayer, AFolderUnderTwoPathsIsNeverReadHalfAfterACrashOnEither) {
  AppendFewer();
  const std::string real = folder + "/real", other = folder + "/other";
  auto linked = [&]() { return symlink(real.c_str(), other.c_str()) == 0; };
  auto unlinked = [&]() { std::filesystem::remove(other); };
  auto mounted = [&]() {
    std::filesystem::create_directory(other);
    return mount(real.c_str(), other.c_str(), nullptr, MS_BIND, nullptr) == 0;
  };
  auto unmounted = [&]() {
    umount2(other.c_str(), MNT_DETACH);
    std::filesystem::remove(other);
  };
  struct Way {
    const char* what;
    std::function<bool()> make;
    std::function<void()> undo;
  };
  bool mountRefused = false;
  for (const Way& way : {Way{"a link", linked, unlinked}, Way{"a mount", mounted, unmounted}}) {
    for (int step = 1;; ++step) {
      std::filesystem::copy(templateFolder, real, std::filesystem::copy_options::recursive);
      if (!way.make()) {
        mountRefused = true;
        std::filesystem::remove_all(real);
        std::filesystem::remove_all(other);
        break;
      }
      // The reader holds every table open at the real path; the writer commits at the other one.
      ADSHANDLE reader = 0;
      ASSERT_EQ(AdsConnect(real.c_str(), &reader), AE_SUCCESS);
      std::vector<ADSHANDLE> held;
      for (const char* name : {"PLAIN", "SEALED", "OTHER"}) held.push_back(OpenIn(reader, name));
      const bool reached = KilledAtStep(other, step);
      way.undo();
      std::vector<std::string> got;
      std::string refusals;
      const char* names[] = {"PLAIN", "SEALED", "OTHER"};
      for (std::size_t i = 0; i < held.size(); ++i) {
        got.push_back(HandleRows(held[i], names[i]));
        if (got.back().empty()) refusals += LastErrorText() + "\n";
      }
      AdsDisconnect(reader);
      const std::string what = std::string(way.what) + ", step " + std::to_string(step);
      EXPECT_EQ(refusals, "") << what;
      ExpectNeverHalf(got, what + ", the reader");
      const std::string rows = ReadRows(real);
      EXPECT_TRUE(rows == before || rows == after) << what << ": " << rows;
      std::filesystem::remove_all(real);
      if (!reached) {
        EXPECT_GT(step, 5) << way.what << ": the commit has fewer steps than its files' flushes";
        break;
      }
    }
  }
  if (mountRefused) GTEST_SKIP() << "this kernel refuses this process a bind mount: the folder was tested under a link only";
}

// A transaction writing a table of its folder and then one of another folder: the second is
// refused by name at its first write, and both folders keep their rows.
TEST_F(FolderLayer, ATransactionWritesTheTablesOfOneFolderOnly) {
  const std::string here = Copy("here"), there = Copy("there");
  ADSHANDLE c = 0;
  ASSERT_EQ(AdsConnect(here.c_str(), &c), AE_SUCCESS);
  const ADSHANDLE plain = OpenIn(c, "PLAIN");
  ADSHANDLE foreign = 0;
  ASSERT_EQ(AdsOpenTable(c, (there + "/OTHER.adt").c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &foreign), AE_SUCCESS)
      << LastErrorText();
  ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
  ASSERT_EQ(AdsGotoRecord(plain, 1), AE_SUCCESS);
  SetText(plain, "AMOUNT", "55");
  ASSERT_EQ(AdsWriteRecord(plain), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(foreign, 1), AE_SUCCESS);
  SetText(foreign, "AMOUNT", "55");
  EXPECT_EQ(AdsWriteRecord(foreign), AE_TRANSACTION);
  EXPECT_NE(LastErrorText().find(there + "/OTHER.adt"), std::string::npos) << LastErrorText();
  AdsRollbackTransaction(c);
  AdsDisconnect(c);
  EXPECT_EQ(ReadRows(here), before);
  EXPECT_EQ(ReadRows(there), before);
}

}  // namespace
