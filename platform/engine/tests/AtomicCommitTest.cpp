// A transaction over several table files commits all or none, on SQLite's own commit over the
// files attached to one handle: a process killed at any step of the commit, or a disk that fills
// at any step, leaves the folder as before the transaction or as after it; readers in another
// process see one or the other (or wait), never a half; a write another program was told is done
// is never taken back.
#include "platform/engine/BusyWait.h"
#include "platform/engine/TestHook.h"
#include "platform/engine/tests/CommitFixture.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

namespace {

using namespace commitfixture;

// Whether the outcomes read "before" up to a point and "after" from it on, with both present.
void ExpectBeforeThenAfter(const std::vector<std::string>& found) {
  const auto firstAfter = std::find(found.begin(), found.end(), "after");
  EXPECT_NE(firstAfter, found.begin()) << "killed before the commit, the transaction did not happen";
  EXPECT_NE(firstAfter, found.end()) << "killed after the commit point, it did";
  EXPECT_TRUE(std::all_of(found.begin(), firstAfter, [](const std::string& s) { return s == "before"; }));
  EXPECT_TRUE(std::all_of(firstAfter, found.end(), [](const std::string& s) { return s == "after"; }));
}

TEST_F(CommitFixture, AProcessKilledAtAnyStepOfTheCommitLeavesAllOrNone) {
  std::vector<std::string> found;
  for (int step = 0;; ++step) {
    ASSERT_LT(step, 100) << "the commit never ended";
    const std::string at = Copy("killed" + std::to_string(step));
    if (!KilledAtStep(at, step)) break;  // the commit was over before the step
    const std::string rows = Rows(at);
    found.push_back(rows == before ? "before" : rows == after ? "after" : "between");
    if (rows == before) {
      EXPECT_EQ(Transaction(at), AE_SUCCESS) << lastCommitError;
      EXPECT_EQ(Rows(at, false), Rows(folder + "/after", false)) << "killed at step " << step;
    }
  }
  // Journals of the three files, the master journal, the files, the master journal removed.
  EXPECT_GE(found.size(), 8u);
  ExpectBeforeThenAfter(found);
}

// PLAIN's and OTHER's rows counted in one read transaction of another program: "P/O", or "busy"
// when the committer held the files past the reader's short wait.
std::string ReadTogether(const std::string& at) {
  sqlite3* db = nullptr;
  std::string seen;
  if (sqlite3_open_v2((at + "/PLAIN.adt").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    const std::string attach = "ATTACH '" + at + "/OTHER.adt' AS other";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const char* sql : {"SELECT count(*) || ':' || total(AMOUNT) FROM main.data",
                            "SELECT count(*) || ':' || total(AMOUNT) FROM other.data"}) {
      sqlite3_stmt* s = nullptr;
      const int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK ? sqlite3_step(s) : SQLITE_ERROR;
      if (rc == SQLITE_ROW) seen += reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) + std::string("/");
      else seen = "busy";
      sqlite3_finalize(s);
      if (seen == "busy") break;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return seen;
}

// Another program reads both tables under one read lock set at every step: the last commit until
// the commit itself, then a wait while the files are being written, then the new commit.
TEST_F(CommitFixture, ReadersInAnotherProcessSeeTheFolderWholeBeforeOrAfter) {
  const std::string readBefore = ReadTogether(folder + "/before"), readAfter = ReadTogether(folder + "/after");
  ASSERT_NE(readBefore, readAfter);
  std::vector<std::string> found;
  for (int step = 0;; ++step) {
    ASSERT_LT(step, 100) << "the commit never ended";
    const std::string at = Copy("read" + std::to_string(step));
    const auto [child, stopped] = CommitStoppedAtStep(at, step);
    ASSERT_GE(child, 0);
    alarm(60);  // a reader that waited for the stopped committer would never come back
    const std::string seen = ReadTogether(at);
    alarm(0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!stopped) break;
    found.push_back(seen == readBefore ? "before" : seen == readAfter ? "after" : seen == "busy" ? "busy" : seen);
  }
  ASSERT_FALSE(found.empty());
  // Until the commit, the writer keeps its pages to itself: readers never wait for a transaction
  // still being written.
  EXPECT_EQ(found.front(), "before");
  for (const std::string& seen : found) EXPECT_TRUE(seen == "before" || seen == "after" || seen == "busy") << seen;
}

// The committer holds its commit at the step a moment, then lets it end.
void PauseAtStep(int step) {
  if (step != stepToStop) return;
  if (write(stepReport, "x", 1) != 1) _exit(3);
  usleep(300000);
}

// Another program writes while a transaction is stopped at each step of its commit. The commit
// then goes on (its writes wait and land after it), or its process is killed (they are refused as
// in use, or land after a commit that was over). Either way every write answered done is there,
// applied to the folder wholly before the transaction or wholly after it.
class AnotherProgramsWrites : public CommitFixture, public testing::WithParamInterface<bool> {
 protected:
  // What another program writes meanwhile: a record of PLAIN changed, a row appended to PLAIN, a
  // row of OTHER inserted through SQL. None touches a row the transaction writes.
  struct OtherWrite {
    const char* what;
    const char* table;
    UNSIGNED32 (*run)(ADSHANDLE connection);
  };

  static UNSIGNED32 RunSql(ADSHANDLE connection, const char* sql) {
    ADSHANDLE statement = 0, cursor = 0;
    UNSIGNED32 rc = AdsCreateSQLStatement(connection, &statement);
    if (rc == AE_SUCCESS) rc = AdsExecuteSQLDirect(statement, sql, &cursor);
    AdsCloseSQLStatement(statement);
    return rc;
  }

  static UNSIGNED32 WriteRecordOf(ADSHANDLE connection, UNSIGNED32 recno, const char* field, const char* value) {
    const ADSHANDLE plain = OpenIn(connection, "PLAIN");
    if (plain == 0) return LastErrorCode();  // its open reads, and may be refused as in use
    UNSIGNED32 rc = recno ? AdsGotoRecord(plain, recno) : AdsAppendRecord(plain);
    if (rc == AE_SUCCESS)
      rc = AdsSetField(plain, field, reinterpret_cast<const UNSIGNED8*>(value), static_cast<UNSIGNED32>(std::strlen(value)));
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(plain);
    if (rc != AE_SUCCESS) AdsCancelUpdate(plain);
    return rc;
  }

  static constexpr OtherWrite kOtherWrites[] = {
      {"a record changed", "PLAIN", [](ADSHANDLE c) { return WriteRecordOf(c, 3, "AMOUNT", "33"); }},
      {"a record appended", "PLAIN", [](ADSHANDLE c) { return WriteRecordOf(c, 0, "CODE", "APP"); }},
      {"an SQL insert", "OTHER", [](ADSHANDLE c) { return RunSql(c, "INSERT INTO OTHER (CODE, AMOUNT) VALUES('SQL', 5)"); }},
  };

  // The writes (those numbered, or all) run by this process on the folder: the numbers of those
  // answered done. A refusal is "in use", naming the table and the process holding it.
  static std::vector<int> WriteAsAnotherProgram(const std::string& at, pid_t holder = 0,
                                                std::vector<int> which = {0, 1, 2}) {
    ADSHANDLE c = 0;
    EXPECT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    std::vector<int> done;
    for (int i : which) {
      const OtherWrite& w = kOtherWrites[i];
      const UNSIGNED32 rc = w.run(c);
      if (rc == AE_SUCCESS) {
        done.push_back(i);
        continue;
      }
      const std::string message = LastErrorText();
      EXPECT_EQ(rc, AE_TABLE_IN_USE) << w.what << ": " << message;
      EXPECT_NE(message.find(w.table), std::string::npos) << w.what << ": " << message;
      EXPECT_NE(message.find("process " + std::to_string(holder)), std::string::npos) << w.what << ": " << message;
    }
    AdsDisconnect(c);
    return done;
  }
};

TEST_P(AnotherProgramsWrites, AnsweredDoneSurviveAndNothingIsHalfAtEveryStepOfTheCommit) {
  const bool killed = GetParam();
  // A committer stopped for good is not waited for long: each step would wait the whole bound.
  struct ShortWaits {
    bool on;
    int commit = on ? SetCommitWaitForTesting(0) : 0;
    int inUse = on ? SetInUseWaitForTesting(50) : 0;
    ~ShortWaits() {
      if (!on) return;
      SetCommitWaitForTesting(commit);
      SetInUseWaitForTesting(inUse);
    }
  } shortWaits{killed};
  // The steps of the commit are its flushes and removals, as many for a few appended rows.
  appendsToPlain = 20;
  const std::string afterFolder = Copy("after20");
  ASSERT_EQ(Transaction(afterFolder), AE_SUCCESS) << lastCommitError;
  const std::string beforeRows = Rows(folder + "/before", false), afterRows = Rows(afterFolder, false);
  std::vector<std::string> found;
  for (int step = 0;; ++step) {
    ASSERT_LT(step, 100) << "the commit never ended";
    const std::string at = Copy("other" + std::to_string(step));
    const auto [child, stopped] = CommitStoppedAtStep(at, step, killed ? StopAtStep : PauseAtStep);
    ASSERT_GE(child, 0);
    const std::vector<int> done = stopped ? WriteAsAnotherProgram(at, child) : std::vector<int>{};
    if (killed) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!stopped) break;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the commit went on at step " << step;
      EXPECT_EQ(done.size(), std::size(kOtherWrites)) << "every write waited for the commit at step " << step;
    }
    // The same writes applied to the folder as before the transaction, or as after it.
    const std::string rows = Rows(at, false);
    const bool committed = rows.find("ONEW") != std::string::npos;
    found.push_back(committed ? "after" : "before");
    if (done.empty()) {
      EXPECT_EQ(rows, committed ? afterRows : beforeRows) << "step " << step;
    } else {
      const std::string expected = folder + "/expected" + std::to_string(step);
      std::filesystem::copy(committed ? afterFolder : folder + "/before", expected);
      EXPECT_EQ(WriteAsAnotherProgram(expected, 0, done), done);
      EXPECT_EQ(rows, Rows(expected, false)) << "step " << step;
    }
    // Once the committer is gone, the same kind of writes go through and stay: killed before its
    // commit and after.
    if (!killed || (step > 0 && found.back() == found[found.size() - 2])) continue;
    ADSHANDLE c = 0;
    ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    const ADSHANDLE again = OpenIn(c, "PLAIN");
    ASSERT_EQ(AdsAppendRecord(again), AE_SUCCESS);
    SetText(again, "CODE", "LATER");
    ASSERT_EQ(AdsWriteRecord(again), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsGotoRecord(again, 1), AE_SUCCESS);
    SetText(again, "AMOUNT", "77");
    ASSERT_EQ(AdsWriteRecord(again), AE_SUCCESS) << LastErrorText();
    AdsDisconnect(c);
    const std::string later = Rows(at);
    EXPECT_NE(later.find("=LATER "), std::string::npos) << later;
    EXPECT_NE(later.find("1=P1    /77"), std::string::npos) << later;
  }
  EXPECT_GE(found.size(), 8u);
  if (killed) ExpectBeforeThenAfter(found);
  else EXPECT_EQ(found, std::vector<std::string>(found.size(), "after"));
}

INSTANTIATE_TEST_SUITE_P(CommitFixture, AnotherProgramsWrites, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "CommitterKilled" : "CommitGoesOn";
                         });

// A handle that appended rows alone keeps record numbers it has not used. Rows another program
// appends meanwhile, and its own single rows, stay when its next transaction fails.
TEST_F(CommitFixture, ATransactionThatFailsTakesBackOnlyItsOwnRows) {
  const std::string at = Copy("leftover");
  ADSHANDLE c = 0;
  ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
  const ADSHANDLE plain = OpenIn(c, "PLAIN"), other = OpenIn(c, "OTHER");
  ASSERT_NE(plain, 0u);
  ASSERT_NE(other, 0u);
  for (const char* code : {"A1", "A2", "A3"}) {
    ASSERT_EQ(AdsAppendRecord(plain), AE_SUCCESS);
    SetText(plain, "CODE", code);
    ASSERT_EQ(AdsWriteRecord(plain), AE_SUCCESS) << LastErrorText();
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ADSHANDLE cb = 0;
    bool ok = AdsConnect(at.c_str(), &cb) == AE_SUCCESS;
    const ADSHANDLE t = ok ? OpenIn(cb, "PLAIN") : 0;
    for (const char* code : {"B1", "B2"}) {
      ok = ok && t != 0 && AdsAppendRecord(t) == AE_SUCCESS &&
           AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code), 2) == AE_SUCCESS &&
           AdsWriteRecord(t) == AE_SUCCESS;
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The transaction appends on the left-over numbers and changes both tables, then fails.
  ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(plain), AE_SUCCESS);
  SetText(plain, "CODE", "T1");
  ASSERT_EQ(AdsWriteRecord(plain), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsAppendRecord(other), AE_SUCCESS);
  SetText(other, "CODE", "T2");
  ASSERT_EQ(AdsWriteRecord(other), AE_SUCCESS) << LastErrorText();
  AdsTestFailNextCall("AdsCommitTransaction", AE_TRANSACTION);
  EXPECT_NE(AdsCommitTransaction(c), AE_SUCCESS);
  UNSIGNED16 active = 1;
  ASSERT_EQ(AdsInTransaction(c, &active), AE_SUCCESS);
  if (active) ASSERT_EQ(AdsRollbackTransaction(c), AE_SUCCESS);
  AdsDisconnect(c);
  const std::string rows = Rows(at);
  for (const char* code : {"=A1 ", "=A2 ", "=A3 ", "=B1 ", "=B2 ", "=P1 "})
    EXPECT_NE(rows.find(code), std::string::npos) << code << "\n" << rows;
  for (const char* code : {"=T1 ", "=T2 "}) EXPECT_EQ(rows.find(code), std::string::npos) << code << "\n" << rows;
}

// A file another program holds in its own write transaction: the transaction's write to it is
// "in use" after the engine's wait, naming the table and the holder (even one that lets go as
// the wait gives up), and the transaction commits nothing of it.
TEST_F(CommitFixture, ABusyFileStopsTheTransactionWhole) {
  const std::string at = Copy("busy");
  static HeldByAnotherProgram* holding = nullptr;
  HeldByAnotherProgram holder(at + "/OTHER.adt", "BEGIN IMMEDIATE");
  ASSERT_TRUE(holder.Held());
  const std::string heldBy = "(process " + std::to_string(holder.Pid()) + ").";
  holding = &holder;
  SetGivingUpHookForTesting([] { holding->Release(); });
  const int inUseWait = SetInUseWaitForTesting(500);
  ADSHANDLE c = 0;
  ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
  const ADSHANDLE plain = OpenIn(c, "PLAIN"), other = OpenIn(c, "OTHER");
  ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(plain), AE_SUCCESS);
  SetText(plain, "CODE", "T1");
  ASSERT_EQ(AdsWriteRecord(plain), AE_SUCCESS) << LastErrorText();
  // The append takes a record number, which is a write of the file already.
  UNSIGNED32 rc = AdsAppendRecord(other);
  if (rc == AE_SUCCESS) {
    SetText(other, "CODE", "T2");
    rc = AdsWriteRecord(other);
  }
  SetGivingUpHookForTesting(nullptr);
  SetInUseWaitForTesting(inUseWait);
  EXPECT_EQ(rc, AE_TABLE_IN_USE);
  EXPECT_NE(LastErrorText().find("OTHER"), std::string::npos) << LastErrorText();
  EXPECT_NE(LastErrorText().find(heldBy), std::string::npos) << LastErrorText();
  AdsCancelUpdate(other);
  ASSERT_EQ(AdsRollbackTransaction(c), AE_SUCCESS);
  AdsDisconnect(c);
  holder.Release();
  EXPECT_EQ(Rows(at), before);
}

// Another program reading a file of the transaction, in a statement longer than the wait for a
// transaction: the commit, which keeps new readers out meanwhile, waits it out as a commit is
// waited out; a reader that outlasts that too fails the commit naming the file and the reader.
TEST_F(CommitFixture, ACommitWaitsOutAReaderThenNamesIt) {
  const int inUseWait = SetInUseWaitForTesting(200);
  const int commitWait = SetCommitWaitForTesting(1500);
  for (const bool letsGo : {true, false}) {
    SCOPED_TRACE(letsGo ? "the reader lets go" : "the reader reads on");
    const std::string at = Copy(letsGo ? "readerdone" : "readeron");
    HeldByAnotherProgram reader(at + "/PLAIN.adt", "BEGIN; SELECT count(*) FROM data;");
    ASSERT_TRUE(reader.Held());
    const std::string process = "(process " + std::to_string(reader.Pid()) + ")";
    // Let go 600 ms into the commit (step 0 comes before it).
    static std::atomic<bool> commitStarted;
    commitStarted = false;
    TransactionHandle::SetStepHook([](int step) {
      if (step == 0) commitStarted = true;
    });
    std::thread release;
    if (letsGo) release = std::thread([&] {
      while (!commitStarted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      reader.Release();
    });
    const UNSIGNED32 rc = Transaction(at);
    TransactionHandle::SetStepHook(nullptr);
    if (release.joinable()) release.join();
    reader.Release();
    if (letsGo) {
      EXPECT_EQ(rc, AE_SUCCESS) << lastCommitError;
      EXPECT_EQ(Rows(at), after);
    } else {
      EXPECT_EQ(rc, AE_TABLE_IN_USE) << lastCommitError;
      EXPECT_NE(lastCommitError.find("\"" + at + "/PLAIN.adt\""), std::string::npos) << lastCommitError;
      EXPECT_NE(lastCommitError.find(process), std::string::npos) << lastCommitError;
      EXPECT_EQ(Rows(at), before);
    }
  }
  SetInUseWaitForTesting(inUseWait);
  SetCommitWaitForTesting(commitWait);
}

// A disk that fills at a step fails the commit with the cause and the files; the folder reads as
// before, or as after where the commit had nothing left to write, once there is room again.
TEST_F(CommitFixture, ADiskThatFillsAtAnyStepOfTheCommitLeavesAllOrNone) {
  const std::string mountPoint = folder + "/disk";
  std::filesystem::create_directory(mountPoint);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "a small disk cannot be mounted here: " << strerror(errno);
  disk = mountPoint;
  diskToFill = disk;
  std::vector<std::string> found;
  for (int step = 0;; ++step) {
    ASSERT_LT(step, 100) << "the commit never ended";
    const std::string at = Copy("full" + std::to_string(step), disk);
    stepToStop = step;
    TransactionHandle::SetStepHook(FillDiskAtStep);
    lastCommitError.clear();
    const bool filled = [&] {
      const UNSIGNED32 rc = Transaction(at);
      const bool reached = std::filesystem::exists(disk + "/filler");
      if (rc != AE_SUCCESS) {
        EXPECT_TRUE(lastCommitError.find("full") != std::string::npos ||
                    lastCommitError.find("No space left") != std::string::npos)
            << lastCommitError;
        EXPECT_NE(lastCommitError.find(at), std::string::npos) << lastCommitError;
        EXPECT_EQ(lastCommitError.find(".)"), std::string::npos) << "one period ends it: " << lastCommitError;
      }
      return reached;
    }();
    TransactionHandle::SetStepHook(nullptr);
    std::filesystem::remove(disk + "/filler");
    const std::string rows = Rows(at);
    std::filesystem::remove_all(at);
    if (!filled) break;
    found.push_back(rows == before ? "before" : rows == after ? "after" : "between");
  }
  EXPECT_GE(found.size(), 8u);
  ExpectBeforeThenAfter(found);
}

}  // namespace

namespace {

// The child's hook: says the step is reached, holds the commit there longer than the engine's
// wait for an open transaction, then lets it end.
void HoldAtStep(int step) {
  if (step != commitfixture::stepToStop) return;
  if (write(commitfixture::stepReport, "x", 1) != 1) _exit(3);
  sleep(7);
}

}  // namespace

// A large load's commit may hold its files longer than the 5 s the engine waits for another
// program's open transaction: a reader in another program waits the commit out and reads the new
// commit, instead of being told the table is in use.
TEST_F(CommitFixture, AReaderWaitsOutACommitThatHoldsTheFilesLongerThanTheWaitForATransaction) {
  int holding = -1;  // the first step at which the committer holds its files against readers
  for (int step = 0; step < 100 && holding < 0; ++step) {
    const std::string at = Copy("probe" + std::to_string(step));
    const auto [child, stopped] = CommitStoppedAtStep(at, step);
    ASSERT_GE(child, 0);
    alarm(60);
    const bool busy = stopped && ReadTogether(at) == "busy";
    alarm(0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!stopped) break;
    if (busy) holding = step;
  }
  ASSERT_GE(holding, 0) << "no step of the commit held the files against readers";

  const std::string at = Copy("held");
  const auto [child, reached] = CommitStoppedAtStep(at, holding, HoldAtStep);
  ASSERT_GE(child, 0);
  ASSERT_TRUE(reached);
  const auto started = std::chrono::steady_clock::now();
  alarm(60);
  const std::string rows = Rows(at);
  alarm(0);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the held commit did not end well";
  EXPECT_EQ(rows, after);
  EXPECT_GT(waited, 5.0) << "the reader never met the held commit";
}
