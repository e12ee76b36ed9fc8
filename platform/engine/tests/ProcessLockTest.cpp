// Locks between processes: a forked child holds an exclusive open or a record lock, and the
// parent's conflicting open, lock and write are refused until the child lets go.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/LockFile.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class ProcessLockTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("NAME", ADS_STRING, 10);
    ASSERT_EQ(EngineCreateTable(connection, "PEOPLE", d), AE_SUCCESS);
    ADSHANDLE t = Open("PEOPLE");
    AdsAppendRecord(t);
    SetText(t, "NAME", "ANN");
    AdsWriteRecord(t);
    AdsCloseTable(t);
  }

  // Runs `hold` in a child that then waits for the parent's go; answers the child's id.
  template <class Hold>
  pid_t Child(Hold hold) {
    int ready[2], go[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
      ADSHANDLE c = 0;
      ConnectAgain(&c);
      char ok = hold(c) ? '1' : '0';
      (void)!write(ready[1], &ok, 1);
      (void)!read(go[0], &ok, 1);
      _exit(0);
    }
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    goFd_ = go[1];
    close(ready[0]);
    close(ready[1]);
    close(go[0]);
    return pid;
  }
  void Release(pid_t pid) {
    char c = 'x';
    (void)!write(goFd_, &c, 1);
    Reap(pid);
  }
  // Waits for a child that was told to go, or killed.
  void Reap(pid_t pid) {
    close(goFd_);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  int goFd_ = -1;

  // Another program appends a row to PEOPLE and ends; whether it wrote.
  bool AppendInAnotherProcess() {
    pid_t writer = fork();
    if (writer == 0) {
      ADSHANDLE c = 0, table = 0;
      const bool wrote = AdsConnect(folder.c_str(), &c) == AE_SUCCESS &&
                         AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &table) == AE_SUCCESS &&
                         AdsAppendRecord(table) == AE_SUCCESS && AdsWriteRecord(table) == AE_SUCCESS;
      _exit(wrote ? 0 : 1);
    }
    int status = -1;
    return waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // The lock file deleted and made again by another program.
  void ReplaceLockFileAsAnotherProgram() {
    ASSERT_TRUE(std::filesystem::remove(LockFilePath()));
    MakeLockFileAsAnotherProgram();
  }
  // Another program's lock file, as it makes one: the counters' size, all zero.
  void MakeLockFileAsAnotherProgram() { std::ofstream(LockFilePath(), std::ios::binary) << std::string(8192 * 8, '\0'); }
  // Whether a counter of the lock file at the folder's path was raised.
  bool LockFileCounterRaised() const {
    std::ifstream in(LockFilePath(), std::ios::binary);
    const std::string counters((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return counters.find_first_not_of('\0') != std::string::npos;
  }
  std::string LockFilePath() const { return folder + "/.ads.lock"; }
};

// The locks a company on a server keeps as a folder's: the same tests on both.
class ProcessLocks : public OnBothBackends<ProcessLockTest> {};
INSTANTIATE_TEST_SUITE_P(Backends, ProcessLocks, BothBackends(), BackendName);

TEST_P(ProcessLocks, ExclusiveOpenKeepsOthersOut) {
  pid_t child = Child([](ADSHANDLE c) {
    ADSHANDLE t = 0;
    return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, ADS_EXCLUSIVE, &t) == AE_SUCCESS;
  });
  ADSHANDLE t = 0;
  EXPECT_EQ(AdsOpenTable(connection, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t), AE_TABLE_IN_USE);
  Release(child);
  t = Open("PEOPLE");
  EXPECT_NE(t, 0u);
  AdsCloseTable(t);
}

// A refusal because another program holds a lock names the holder: its user and its process.
TEST_F(ProcessLockTest, ARefusalNamesTheUserAndProcessHoldingTheLock) {
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  const std::string user = me->pw_name;
  struct Case {
    const char* name;
    bool (*hold)(ADSHANDLE);
    UNSIGNED32 (*meet)(ADSHANDLE connection);
    UNSIGNED32 refusal;
  };
  const Case cases[] = {
      {"an exclusive open",
       [](ADSHANDLE c) {
         ADSHANDLE t = 0;
         return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, ADS_EXCLUSIVE, &t) == AE_SUCCESS;
       },
       [](ADSHANDLE connection) {
         ADSHANDLE t = 0;
         return AdsOpenTable(connection, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
       },
       AE_TABLE_IN_USE},
      {"a record lock",
       [](ADSHANDLE c) {
         ADSHANDLE t = 0;
         return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) == AE_SUCCESS && AdsLockRecord(t, 1) == AE_SUCCESS;
       },
       [](ADSHANDLE connection) {
         ADSHANDLE t = 0;
         AdsOpenTable(connection, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
         const UNSIGNED32 result = AdsLockRecord(t, 1);
         AdsCloseTable(t);
         return result;
       },
       AE_RECORD_LOCKED},
      {"a table lock",
       [](ADSHANDLE c) {
         ADSHANDLE t = 0;
         return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) == AE_SUCCESS && AdsLockTable(t) == AE_SUCCESS;
       },
       [](ADSHANDLE connection) {
         ADSHANDLE t = 0;
         AdsOpenTable(connection, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t);
         const UNSIGNED32 result = AdsLockTable(t);
         AdsCloseTable(t);
         return result;
       },
       AE_TABLE_LOCKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t holder = Child(c.hold);
    EXPECT_EQ(c.meet(connection), c.refusal);
    const std::string message = LastErrorText();
    EXPECT_NE(message.find("Held by user " + user + " (process " + std::to_string(holder) + ")."), std::string::npos)
        << message;
    Release(holder);
  }
}

TEST_P(ProcessLocks, RecordLockConflictsAcrossProcesses) {
  pid_t child = Child([](ADSHANDLE c) {
    ADSHANDLE t = 0;
    return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) == AE_SUCCESS && AdsLockRecord(t, 1) == AE_SUCCESS;
  });
  ADSHANDLE t = Open("PEOPLE");
  EXPECT_EQ(AdsLockRecord(t, 1), AE_RECORD_LOCKED);
  SetText(t, "NAME", "BOB");
  EXPECT_EQ(AdsWriteRecord(t), AE_RECORD_LOCKED);
  Release(child);
  EXPECT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(AdsLockRecord(t, 1), AE_SUCCESS);
  AdsCloseTable(t);
}

TEST_P(ProcessLocks, ATableLockKeepsTheRowsToItsProcessUntilItEnds) {
  pid_t child = Child([](ADSHANDLE c) {
    ADSHANDLE t = 0;
    return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) == AE_SUCCESS && AdsLockTable(t) == AE_SUCCESS;
  });
  ADSHANDLE t = Open("PEOPLE");
  EXPECT_EQ(AdsLockTable(t), AE_TABLE_LOCKED);
  EXPECT_NE(LastErrorText().find("PEOPLE.adt"), std::string::npos) << LastErrorText();
  EXPECT_EQ(AdsLockRecord(t, 1), AE_RECORD_LOCKED);
  SetText(t, "NAME", "BOB");
  EXPECT_EQ(AdsWriteRecord(t), AE_RECORD_LOCKED);
  AdsCancelUpdate(t);
  EXPECT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "NAME", "CAT");
  EXPECT_EQ(AdsWriteRecord(t), AE_TABLE_LOCKED);
  AdsCancelUpdate(t);
  // The holder is killed: nothing it held is left behind.
  kill(child, SIGKILL);
  Reap(child);
  EXPECT_EQ(AdsLockTable(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  SetText(t, "NAME", "BOB");
  EXPECT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(AdsUnlockTable(t), AE_SUCCESS);
  AdsCloseTable(t);
}

// A child forked while its parent holds a table lock does not hold it: its appends and its SQL
// changes of the rows are refused as any other program's are.
TEST_F(ProcessLockTest, AChildForkedUnderATableLockIsKeptOutByIt) {
  ADSHANDLE t = Open("PEOPLE");
  ASSERT_EQ(AdsLockTable(t), AE_SUCCESS) << LastErrorText();
  pid_t child = Child([](ADSHANDLE c) {
    ADSHANDLE table = 0, statement = 0, result = 0;
    if (AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &table) != AE_SUCCESS) return false;
    if (AdsAppendRecord(table) != AE_SUCCESS) return false;
    SetText(table, "NAME", "CAT");
    const bool appendRefused = AdsWriteRecord(table) == AE_TABLE_LOCKED;
    AdsCancelUpdate(table);
    if (AdsCreateSQLStatement(c, &statement) != AE_SUCCESS) return false;
    const bool changeRefused = AdsExecuteSQLDirect(statement, "UPDATE PEOPLE SET NAME = 'DAN'", &result) == AE_RECORD_LOCKED;
    const bool deleteRefused = AdsExecuteSQLDirect(statement, "DELETE FROM PEOPLE", &result) == AE_RECORD_LOCKED;
    return appendRefused && changeRefused && deleteRefused;
  });
  Release(child);
  EXPECT_EQ(Walk(t).size(), 1u);
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  EXPECT_NE(GetText(t, "NAME").find("ANN"), std::string::npos);
  AdsCloseTable(t);
}

// The table lock is held on the table's own file too: a program that starts after the folder's
// lock file was deleted (and makes a new one) still cannot take it, until the holder lets go.
TEST_F(ProcessLockTest, ATableLockHoldsWhenTheLockFileIsDeleted) {
  pid_t holder = Child([](ADSHANDLE c) {
    ADSHANDLE t = 0;
    return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) == AE_SUCCESS && AdsLockTable(t) == AE_SUCCESS;
  });
  ASSERT_TRUE(std::filesystem::remove(folder + "/.ads.lock"));
  // Another program, with a lock file of its own making: whether its table lock is taken.
  auto latecomerLocks = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      ADSHANDLE c = 0, t = 0;
      if (AdsConnect(folder.c_str(), &c) != AE_SUCCESS ||
          AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) != AE_SUCCESS ||
          !std::filesystem::exists(folder + "/.ads.lock"))
        _exit(2);
      const UNSIGNED32 result = AdsLockTable(t);
      _exit(result == AE_SUCCESS ? 0 : result == AE_TABLE_LOCKED ? 1 : 3);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(latecomerLocks(), 1);
  Release(holder);
  EXPECT_EQ(latecomerLocks(), 0);
  ADSHANDLE t = Open("PEOPLE");
  EXPECT_EQ(AdsLockTable(t), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
}

// Returns once the lock file watch's interval has passed since the call.
void WaitPastTheLockFileRecheck() {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start <= LockFileWatch::kRecheckInterval)
    std::this_thread::sleep_for(LockFileWatch::kRecheckInterval);
}

// The write stamp speaks for other processes only while the lock file it was mapped from is the
// one at the folder's path. A child's write moves it; once the file is deleted and made again by
// another program, the stamp is refused after the watch's interval at the latest (so nothing is
// kept by it), and a write here still raises the new file's counter, which that program reads.
TEST_F(ProcessLockTest, TheWriteStampIsTrustedOnlyWhileTheLockFileStaysTheSame) {
  ADSHANDLE t = Open("PEOPLE");
  std::uint64_t before = 0, after = 0;
  ASSERT_EQ(EngineGetWriteStamp(t, &before), AE_SUCCESS) << LastErrorText();
  ASSERT_TRUE(AppendInAnotherProcess());
  ASSERT_EQ(EngineGetWriteStamp(t, &after), AE_SUCCESS) << LastErrorText();
  EXPECT_NE(after, before);

  ASSERT_NO_FATAL_FAILURE(ReplaceLockFileAsAnotherProgram());
  WaitPastTheLockFileRecheck();
  EXPECT_EQ(EngineGetWriteStamp(t, &after), AE_NOT_SUPPORTED);
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  EXPECT_TRUE(LockFileCounterRaised()) << "the new lock file's counter was raised";
  EXPECT_EQ(EngineGetWriteStamp(t, &after), AE_NOT_SUPPORTED);
  AdsCloseTable(t);
}

// A write looks at the folder's path at once, inside the interval: its raise reaches the new
// lock file even when the stamp was asked for just before the file was replaced.
TEST_F(ProcessLockTest, AWriteRaisesTheNewLockFilesCounterAtOnce) {
  ADSHANDLE t = Open("PEOPLE");
  std::uint64_t stamp = 0;
  ASSERT_EQ(EngineGetWriteStamp(t, &stamp), AE_SUCCESS) << LastErrorText();
  const std::uint64_t looks = LockFileLooks();
  ASSERT_NO_FATAL_FAILURE(ReplaceLockFileAsAnotherProgram());
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  EXPECT_GT(LockFileLooks(), looks);
  EXPECT_TRUE(LockFileCounterRaised()) << "the new lock file's counter was raised";
  EXPECT_EQ(EngineGetWriteStamp(t, &stamp), AE_NOT_SUPPORTED);
  AdsCloseTable(t);
}

// A table opened after the lock file was replaced maps the new file: its stamp is trusted again
// and follows another program's write, and its own writes reach that file, where a process that
// kept the old mapping would pay a mapping of its own at every write for the rest of its life.
TEST_F(ProcessLockTest, ATableOpenedAfterTheLockFileWasReplacedMapsTheNewOne) {
  std::uint64_t stamp = 0, after = 0;
  ADSHANDLE t = Open("PEOPLE");
  ASSERT_EQ(EngineGetWriteStamp(t, &stamp), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
  ASSERT_NO_FATAL_FAILURE(ReplaceLockFileAsAnotherProgram());
  WaitPastTheLockFileRecheck();

  t = Open("PEOPLE");
  ASSERT_EQ(EngineGetWriteStamp(t, &stamp), AE_SUCCESS) << LastErrorText();
  ASSERT_TRUE(AppendInAnotherProcess());
  ASSERT_EQ(EngineGetWriteStamp(t, &after), AE_SUCCESS) << LastErrorText();
  EXPECT_NE(after, stamp) << "another program's write was seen through the new file";
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(EngineGetWriteStamp(t, &stamp), AE_SUCCESS) << LastErrorText();
  EXPECT_NE(stamp, after) << "this program's write raised the mapped counter";
  AdsCloseTable(t);
}

// A name left in place of the lock file that is not a plain file (a pipe, a folder) is not
// mapped, nor waited on: tables opened after keep working on the mapping they had.
TEST_F(ProcessLockTest, ALockFileReplacedByAPipeOrAFolderIsNotMapped) {
  const std::string lockFile = folder + "/.ads.lock";
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a folder");
    ADSHANDLE t = Open("PEOPLE");
    std::uint64_t stamp = 0;
    EngineGetWriteStamp(t, &stamp);
    AdsCloseTable(t);
    ASSERT_TRUE(std::filesystem::remove(lockFile));
    ASSERT_EQ(pipe ? mkfifo(lockFile.c_str(), 0600) : mkdir(lockFile.c_str(), 0700), 0);
    WaitPastTheLockFileRecheck();
    t = Open("PEOPLE");
    ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    EXPECT_EQ(EngineGetWriteStamp(t, &stamp), AE_NOT_SUPPORTED);
    AdsCloseTable(t);
    std::filesystem::remove(lockFile);
    MakeLockFileAsAnotherProgram();
  }
}

// A walk asks for the stamp at every row: the lock file's path is looked at once per interval at
// most, not at every call.
TEST_F(ProcessLockTest, TheLockFileIsLookedAtOncePerIntervalNotPerCall) {
  ADSHANDLE t = Open("PEOPLE");
  std::uint64_t stamp = 0;
  ASSERT_EQ(EngineGetWriteStamp(t, &stamp), AE_SUCCESS) << LastErrorText();
  constexpr int kCalls = 20000;
  const std::uint64_t looksBefore = LockFileLooks();
  const auto start = std::chrono::steady_clock::now();
  int given = 0;
  for (int i = 0; i < kCalls; ++i) given += EngineGetWriteStamp(t, &stamp) == AE_SUCCESS;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const std::uint64_t looks = LockFileLooks() - looksBefore;
  EXPECT_EQ(given, kCalls);
  // Each look opens an interval without one.
  EXPECT_LE(looks, static_cast<std::uint64_t>(elapsed / LockFileWatch::kRecheckInterval) + 1);
  EXPECT_LT(looks, static_cast<std::uint64_t>(kCalls) / 10);
  AdsCloseTable(t);
}

// Several threads ask together while the file is replaced: each comes to see it within the
// interval, and the answer stays no even once the mapped file is back at the path, since the
// counters other programs raised in between went to the other file.
TEST_F(ProcessLockTest, ALockFileWatchSeesTheReplacementFromEveryThreadAndForGood) {
  const std::string path = folder + "/watched";
  const std::string kept = folder + "/kept";
  { std::ofstream(path) << "mapped"; }
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  LockFileWatch watch(path, info.st_dev, info.st_ino);
  ASSERT_TRUE(watch.StillMapped());
  std::atomic<bool> replaced{false};
  std::atomic<int> sawIt{0};
  std::vector<std::thread> askers;
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      bool still = true;
      while (still && std::chrono::steady_clock::now() < giveUp) still = watch.StillMapped() || !replaced.load();
      if (!still) ++sawIt;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(link(path.c_str(), kept.c_str()), 0);
  ASSERT_TRUE(std::filesystem::remove(path));
  { std::ofstream(path) << "another"; }
  replaced = true;
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(sawIt.load(), 4);
  std::filesystem::rename(kept, path);
  WaitPastTheLockFileRecheck();
  EXPECT_FALSE(watch.StillMapped());
  EXPECT_FALSE(watch.StillMappedNow());
}

// A lock file that cannot be mapped (here a folder in its place) gives no stamp at all.
TEST_F(ProcessLockTest, NoWriteStampWithoutALockFileToMap) {
  const std::string other = folder + "/other";
  ASSERT_TRUE(std::filesystem::create_directories(other + "/.ads.lock"));
  ADSHANDLE c = 0, t = 0;
  ASSERT_EQ(AdsConnect(other.c_str(), &c), AE_SUCCESS);
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  ASSERT_EQ(EngineCreateTable(c, "PEOPLE", d), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
  std::uint64_t stamp = 0;
  EXPECT_EQ(EngineGetWriteStamp(t, &stamp), AE_NOT_SUPPORTED);
  AdsCloseTable(t);
  AdsDisconnect(c);
}

TEST_P(ProcessLocks, ATableLockWaitsForAnotherProcesssRecordLocks) {
  pid_t child = Child([](ADSHANDLE c) {
    ADSHANDLE t = 0;
    return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &t) == AE_SUCCESS && AdsLockRecord(t, 1) == AE_SUCCESS;
  });
  ADSHANDLE t = Open("PEOPLE");
  EXPECT_EQ(AdsLockTable(t), AE_TABLE_LOCKED);
  Release(child);
  EXPECT_EQ(AdsLockTable(t), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
}

// In one process the lock belongs to its handle: a second handle cannot take it until the first
// lets go or closes, but it may still change rows.
TEST_P(ProcessLocks, ATableLockBelongsToItsHandle) {
  ADSHANDLE first = Open("PEOPLE");
  ADSHANDLE second = Open("PEOPLE");
  ASSERT_EQ(AdsLockTable(first), AE_SUCCESS);
  EXPECT_EQ(AdsLockTable(first), AE_SUCCESS);
  EXPECT_EQ(AdsLockTable(second), AE_TABLE_LOCKED);
  ASSERT_EQ(AdsGotoTop(second), AE_SUCCESS);
  SetText(second, "NAME", "BOB");
  EXPECT_EQ(AdsWriteRecord(second), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(AdsUnlockTable(first), AE_SUCCESS);
  EXPECT_EQ(AdsLockTable(second), AE_SUCCESS);
  AdsCloseTable(second);
  EXPECT_EQ(AdsLockTable(first), AE_SUCCESS);
  AdsCloseTable(first);
}

TEST_F(ProcessLockTest, ACursorSeesAnotherProcesssChangesAtItsNextStep) {
  ADSHANDLE t = Open("PEOPLE");
  for (const char* name : {"BOB", "CAT", "DAN", "EVA", "FAY"}) {
    ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
    SetText(t, "NAME", name);
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  }
  // Standing on BOB with the rows after it read ahead.
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(t, 1), AE_SUCCESS);
  ASSERT_EQ(RecNo(t), 2u);
  pid_t child = Child([](ADSHANDLE c) {
    ADSHANDLE other = 0;
    auto set = [&](const char* name) {
      return AdsSetField(other, "NAME", reinterpret_cast<const UNSIGNED8*>(name), 3) == AE_SUCCESS &&
             AdsWriteRecord(other) == AE_SUCCESS;
    };
    return AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, 1, 1, 1, 0, &other) == AE_SUCCESS &&
           AdsGotoRecord(other, 3) == AE_SUCCESS && AdsDeleteRecord(other) == AE_SUCCESS &&
           AdsGotoRecord(other, 4) == AE_SUCCESS && set("DON") && AdsAppendRecord(other) == AE_SUCCESS && set("GUS");
  });
  ASSERT_EQ(AdsSkip(t, 1), AE_SUCCESS);
  EXPECT_EQ(RecNo(t), 4u);
  EXPECT_EQ(GetText(t, "NAME"), "DON       ");
  ASSERT_EQ(AdsSkip(t, 3), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "NAME"), "GUS       ");
  Release(child);
  AdsCloseTable(t);
}

}  // namespace
