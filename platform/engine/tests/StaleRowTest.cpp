// Another program changes a row this handle has read (at hand, or read ahead): a walk onto it and
// an edit of it start from the row the file holds then, so the write keeps the other program's
// change. With the folder's lock file replaced the write stamp cannot tell what other programs
// changed, and nothing read before is trusted.
//
// The other program is this test program started again (a forked child would share this one's
// mapping of the old lock file and be seen through it).
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/LockFile.h"
#include "platform/engine/TestHook.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kFolderVariable = "KOVAR_STALE_ROW_FOLDER";
constexpr const char* kRecordVariable = "KOVAR_STALE_ROW_RECORD";

class StaleRowTest : public EngineFixture {
 protected:
  // Runs the program again for AnotherProgramSetsTheAmount on this folder; whether it ended well.
  bool AnotherProgramSetsTheAmount(UNSIGNED32 recno) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv(kFolderVariable, folder.c_str(), 1);
      setenv(kRecordVariable, std::to_string(recno).c_str(), 1);
      const char* argv[] = {"engine_tests", "--gtest_filter=StaleRowTest.AnotherProgramSetsTheAmount", nullptr};
      execv("/proc/self/exe", const_cast<char* const*>(argv));
      _exit(127);
    }
    int status = -1;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Another program's lock file, as it makes one: the counters' size, all zero.
  void ReplaceTheLockFile() {
    const std::string lockFile = folder + "/.ads.lock";
    ASSERT_TRUE(std::filesystem::remove(lockFile));
    { std::ofstream(lockFile, std::ios::binary) << std::string(8192 * 8, '\0'); }
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start <= LockFileWatch::kRecheckInterval)
      std::this_thread::sleep_for(LockFileWatch::kRecheckInterval);
  }

  std::string AmountOf(UNSIGNED32 recno) {
    ADSHANDLE t = Open("PAY");
    EXPECT_EQ(AdsGotoRecord(t, recno), AE_SUCCESS) << LastErrorText();
    const std::string amount = GetText(t, "AMOUNT");
    AdsCloseTable(t);
    return amount;
  }
};

// The other program: AMOUNT 500 on the record its parent names.
TEST_F(StaleRowTest, AnotherProgramSetsTheAmount) {
  const char* at = std::getenv(kFolderVariable);
  if (!at) GTEST_SKIP() << "run by WhatAnotherProgramChangedIsKeptByAnEdit only";
  ADSHANDLE c = 0, t = 0;
  ASSERT_EQ(AdsConnect(at, &c), AE_SUCCESS);
  ASSERT_EQ(AdsOpenTable(c, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(t, static_cast<UNSIGNED32>(std::atoi(std::getenv(kRecordVariable)))), AE_SUCCESS);
  SetText(t, "AMOUNT", "500");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
  AdsDisconnect(c);
}

// Standing on A with B and C read ahead, this handle sees another program set AMOUNT 500 on a
// row; it then moves (or not) and changes the row's CODE. The other program's AMOUNT stays,
// whether the write stamp followed the change or could not (the lock file replaced).
TEST_F(StaleRowTest, WhatAnotherProgramChangedIsKeptByAnEdit) {
  enum class Move { Stay, GotoItsRecordAgain, SkipOntoAReadAheadRow };
  struct Case {
    const char* name;
    bool lockFileReplaced;
    Move move;
    UNSIGNED32 changed;
  };
  const Case cases[] = {
      {"stays on its row", false, Move::Stay, 1},
      {"goes to its record again", false, Move::GotoItsRecordAgain, 1},
      {"skips onto a row read ahead", false, Move::SkipOntoAReadAheadRow, 2},
      {"stays on its row, lock file replaced", true, Move::Stay, 1},
      {"goes to its record again, lock file replaced", true, Move::GotoItsRecordAgain, 1},
      {"skips onto a row read ahead, lock file replaced", true, Move::SkipOntoAReadAheadRow, 2},
  };
  CreatePayTable({"A", "B", "C"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ADSHANDLE reset = Open("PAY");
    for (UNSIGNED32 recno : {1u, 2u, 3u}) {
      ASSERT_EQ(AdsGotoRecord(reset, recno), AE_SUCCESS);
      SetText(reset, "AMOUNT", "1");
      ASSERT_EQ(AdsWriteRecord(reset), AE_SUCCESS) << LastErrorText();
    }
    AdsCloseTable(reset);

    ADSHANDLE t = Open("PAY");
    ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
    ASSERT_EQ(GetText(t, "AMOUNT"), "1");
    if (c.lockFileReplaced) ReplaceTheLockFile();
    ASSERT_TRUE(AnotherProgramSetsTheAmount(c.changed));
    if (c.move == Move::GotoItsRecordAgain) ASSERT_EQ(AdsGotoRecord(t, 1), AE_SUCCESS);
    if (c.move == Move::SkipOntoAReadAheadRow) ASSERT_EQ(AdsSkip(t, 1), AE_SUCCESS);
    ASSERT_EQ(RecNo(t), c.changed);
    if (c.move != Move::Stay) EXPECT_EQ(GetText(t, "AMOUNT"), "500") << "the walk read the row again";
    SetText(t, "CODE", "Z");
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    EXPECT_EQ(GetText(t, "AMOUNT"), "500");
    AdsCloseTable(t);
    EXPECT_EQ(AmountOf(c.changed), "500");

    // The CODE back, for the next case's walk.
    t = Open("PAY");
    ASSERT_EQ(AdsGotoRecord(t, c.changed), AE_SUCCESS);
    SetText(t, "CODE", c.changed == 1 ? "A" : "B");
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(t);
  }
}

// With the stamp no longer trusted, a walk still reads every row once: each step reads its one
// row rather than a growing batch it would throw away.
TEST_F(StaleRowTest, AWalkWithoutATrustedStampSeesEachRowOnce) {
  CreatePayTable({"A", "B", "C", "D", "E", "F"});
  ADSHANDLE t = Open("PAY");
  ReplaceTheLockFile();
  std::uint64_t stamp = 0;
  ASSERT_EQ(EngineGetWriteStamp(t, &stamp), AE_NOT_SUPPORTED);
  const unsigned long long fetchedBefore = AdsTestRowsFetched();
  EXPECT_EQ(Walk(t), (std::vector<UNSIGNED32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(AdsTestRowsFetched() - fetchedBefore, 6u);
  EXPECT_EQ(WalkBack(t), (std::vector<UNSIGNED32>{6, 5, 4, 3, 2, 1}));
  ASSERT_TRUE(AnotherProgramSetsTheAmount(4));
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(t, 3), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "AMOUNT"), "500");
  AdsCloseTable(t);
}

}  // namespace
