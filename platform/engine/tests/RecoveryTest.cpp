// A commit over several table files killed part way leaves hot journals and their master journal;
// the next program to open the folder rolls them back (SQLite's recovery). That program killed at
// any write, flush or removal of the rollback leaves a folder the next open still finds wholly as
// before the transaction; meanwhile a reader in another program finds each table as before or is
// told it is in use, never a half; a table another program holds during the recovery is refused
// with a clear message, without a hang.
#include "platform/engine/BusyWait.h"
#include "platform/engine/CommitStepVfs.h"
#include "platform/engine/tests/CommitFixture.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace {

using namespace commitfixture;

std::string probeFolder;

class Recovery : public CommitFixture {
 protected:
  void SetUp() override {
    CommitFixture::SetUp();
    if (HasFatalFailure()) return;
    // A stopped or held program answers "in use" soon, so each step costs little.
    keptInUseWait = SetInUseWaitForTesting(50);
    keptCommitWait = SetCommitWaitForTesting(0);
    // Every page the transaction wrote is a step of the rollback: a few of PLAIN's do.
    appendsToPlain = 20;
    crashed = Crashed();
  }
  void TearDown() override {
    SetInUseWaitForTesting(keptInUseWait);
    SetCommitWaitForTesting(keptCommitWait);
    CommitFixture::TearDown();
  }

  // The template folder with the transaction killed at the last step before its commit point: the
  // files written, their journals and the master journal still there, all to be rolled back. The
  // step is found in one commit run to its end, its hook looking at the folder at every step.
  std::string Crashed() {
    const std::string probe = Copy("probe");
    int report[2];
    if (pipe(report) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      probeFolder = probe;
      stepReport = report[1];
      TransactionHandle::SetStepHook([](int step) {
        if (!MasterJournals(probeFolder).empty() && write(stepReport, &step, sizeof step) != sizeof step) _exit(3);
      });
      _exit(Transaction(probe) == AE_SUCCESS ? 0 : 1);
    }
    close(report[1]);
    int last = -1;
    for (int step = 0; read(report[0], &step, sizeof step) == sizeof step;) last = step;
    close(report[0]);
    waitpid(child, nullptr, 0);
    const std::string at = Copy("crashed");
    if (last < 0 || !KilledAtStep(at, last) || MasterJournals(at).empty()) {
      ADD_FAILURE() << "no step of the commit left its master journal";
      return {};
    }
    return at;
  }

  // Each table as a program opening it now reads it: its line of Rows, or "in use" when the
  // engine says so naming the table's file (anything else is returned as it was said).
  static std::vector<std::string> EachTable(const std::string& at) {
    std::vector<std::string> seen;
    ADSHANDLE c = 0;
    if (AdsConnect(at.c_str(), &c) != AE_SUCCESS) return {"refused: " + LastErrorText()};
    for (const char* name : {"PLAIN", "SEALED", "OTHER"}) {
      std::string line = TableRows(c, name);
      const std::string error = LastErrorText();
      if (line.empty())
        line = LastErrorCode() == AE_TABLE_IN_USE && error.find("/" + std::string(name) + ".") != std::string::npos
                   ? "in use"
                   : "refused: " + error;
      seen.push_back(line);
    }
    AdsDisconnect(c);
    return seen;
  }

  // before's line of the table.
  std::string BeforeOf(std::size_t table) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < table; ++i) start = before.find('\n', start) + 1;
    return before.substr(start, before.find('\n', start) + 1 - start);
  }

  static bool AnyJournal(const std::string& at) {
    for (const auto& entry : std::filesystem::directory_iterator(at))
      if (entry.path().filename().string().find("-journal") != std::string::npos) return true;
    return false;
  }

  std::string crashed;
  int keptInUseWait = 0, keptCommitWait = 0;
};

int recoveryStop = -1;
int recoveryReport = -1;

// The recovering child's hook: says the step is reached and waits to be killed.
void StopRecoveryAtStep(int step) {
  if (step != recoveryStop) return;
  if (write(recoveryReport, "x", 1) != 1) _exit(3);
  for (;;) pause();
}

TEST_F(Recovery, ARollbackKilledAtAnyStepLeavesTheFolderWholeAsBeforeAndReadersNeverSeeAHalf) {
  ASSERT_FALSE(crashed.empty());
  ASSERT_TRUE(AnyJournal(crashed));
  const std::string pristine = folder + "/pristine";
  std::filesystem::copy(crashed, pristine);
  int steps = 0, inUse = 0;
  for (int step = 1;; ++step) {
    ASSERT_LT(step, 1000) << "the recovery never ended";
    // The crash again where it happened: the journals name the master journal by its path.
    const std::string& at = crashed;
    std::filesystem::remove_all(at);
    std::filesystem::copy(pristine, at);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      recoveryStop = step;
      recoveryReport = report[1];
      commitstepvfs::SetEveryStepHook(StopRecoveryAtStep);
      const std::string rows = Rows(at);
      commitstepvfs::SetEveryStepHook(nullptr);
      _exit(rows == before ? 0 : 1);
    }
    close(report[1]);
    char reached = 0;
    const bool stopped = read(report[0], &reached, 1) == 1;
    close(report[0]);
    if (stopped) {
      // Another program reads while the recovery stands still: each table whole as before, or in use.
      alarm(60);
      const std::vector<std::string> seen = EachTable(at);
      alarm(0);
      EXPECT_EQ(seen.size(), 3u) << seen[0];
      for (std::size_t i = 0; i < seen.size() && seen.size() == 3; ++i)
        EXPECT_TRUE(seen[i] == BeforeOf(i) || seen[i] == "in use") << "step " << step << ": " << seen[i];
      inUse += static_cast<int>(std::count(seen.begin(), seen.end(), "in use"));
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!stopped) {
      // The recovery ran to its end in the child and read the folder as before.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the whole recovery";
      break;
    }
    ++steps;
    EXPECT_EQ(Rows(at), before) << "recovery killed at step " << step;
    // Killed before its removal, the master journal stays as SQLite leaves it: no journal names it.
    EXPECT_FALSE(AnyJournal(at)) << "step " << step;
  }
  // Pages written back to three files, each flushed, the journals and the master journal removed.
  EXPECT_GE(steps, 9);
  EXPECT_GT(inUse, 0) << "the reader never met the recovery under way";
}

// Another program holds OTHER in a transaction of its own (its open rolled OTHER's journal back):
// the recovering program rolls PLAIN and SEALED back, and says OTHER is in use after its short
// wait. Once the holder lets go the folder reads as before and the master journal is gone.
TEST_F(Recovery, ATableHeldByAnotherProgramDuringTheRecoveryIsInUseNotHalfNorAHang) {
  ASSERT_FALSE(crashed.empty());
  HeldByAnotherProgram holder(crashed + "/OTHER.adt", "BEGIN EXCLUSIVE");
  ASSERT_TRUE(holder.Held());
  EXPECT_FALSE(MasterJournals(crashed).empty()) << "PLAIN's and SEALED's journals still name it";
  alarm(60);
  const std::vector<std::string> seen = EachTable(crashed);
  alarm(0);
  ASSERT_EQ(seen.size(), 3u) << seen[0];
  EXPECT_EQ(seen[0], BeforeOf(0));
  EXPECT_EQ(seen[1], BeforeOf(1));
  EXPECT_EQ(seen[2], "in use");
  holder.Release();
  EXPECT_EQ(Rows(crashed), before);
  EXPECT_TRUE(MasterJournals(crashed).empty());
  EXPECT_FALSE(AnyJournal(crashed));
}

}  // namespace
