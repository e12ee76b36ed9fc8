// A transaction over several table files commits all or none: a process killed at any step of
// the commit, or a disk that fills at any step, leaves the folder as it was before the
// transaction or as after it, as the next open reads it, and a failed commit says why and where.
#include "platform/engine/CommitIntent.h"
#include "platform/engine/tests/EngineFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

constexpr const char* kPassword = "mercury1234";
constexpr int kLastStep = 5;  // three files: the record, each file, the record removed

int stepToStop = -1;
int stepReport = -1;
std::string diskToFill;

// The child's hook: says the step is reached and waits to be killed.
void StopAtStep(int step) {
  if (step != stepToStop) return;
  if (write(stepReport, "x", 1) != 1) _exit(3);
  for (;;) pause();
}

// Fills the disk at the step: every write after it finds no space.
void FillDiskAtStep(int step) {
  if (step != stepToStop) return;
  const int fd = open((diskToFill + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  static char block[4096];
  while (write(fd, block, sizeof block) > 0) {
  }
  while (write(fd, block, 1) > 0) {
  }
  close(fd);
}

class CommitTogether : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    templateFolder = folder + "/template";
    std::filesystem::create_directory(templateFolder);
    ADSHANDLE c = 0;
    ASSERT_EQ(AdsConnect(templateFolder.c_str(), &c), AE_SUCCESS);
    for (const char* name : {"PLAIN", "SEALED", "OTHER"}) {
      TableDefinition d;
      d.AddField("CODE", ADS_STRING, 6).AddField("AMOUNT", ADS_INTEGER).AddIndex("CODE", "CODE", true);
      ASSERT_EQ(EngineCreateTable(c, name, d), AE_SUCCESS) << LastErrorText();
      ADSHANDLE t = 0;
      ASSERT_EQ(AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &t), AE_SUCCESS);
      for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
        SetText(t, "CODE", std::string(1, name[0]) + std::to_string(i));
        SetText(t, "AMOUNT", std::to_string(i));
        ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
      }
      if (std::string(name) == "SEALED") {
        ASSERT_EQ(AdsEnableEncryption(t, kPassword), AE_SUCCESS) << LastErrorText();
        ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
      }
      AdsCloseTable(t);
    }
    AdsDisconnect(c);
    before = Rows(Copy("before"));
    const std::string done = Copy("after");
    ASSERT_EQ(Transaction(done), AE_SUCCESS) << LastErrorText();
    after = Rows(done);
    ASSERT_NE(before, after);
  }

  void TearDown() override {
    commitintent::SetStepHook(nullptr);
    if (!disk.empty()) umount2(disk.c_str(), MNT_DETACH);
    EngineFixture::TearDown();
  }

  // A copy of the template folder under `parent` (the test's folder by default).
  std::string Copy(const std::string& name, std::string parent = {}) {
    const std::string to = (parent.empty() ? folder : parent) + "/" + name;
    std::filesystem::copy(templateFolder, to, std::filesystem::copy_options::recursive);
    return to;
  }

  static ADSHANDLE OpenIn(ADSHANDLE c, const char* name) {
    ADSHANDLE t = 0;
    if (AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) != AE_SUCCESS) return 0;
    if (std::string(name) == "SEALED" && AdsEnableEncryption(t, kPassword) != AE_SUCCESS) return 0;
    return t;
  }

  // One transaction over the three files: in PLAIN an update, a delete and appends (enough to
  // spill pages before the commit), in SEALED a delete and an append, in OTHER an append.
  static UNSIGNED32 Transaction(const std::string& at) {
    ADSHANDLE c = 0;
    if (AdsConnect(at.c_str(), &c) != AE_SUCCESS) return LastErrorCode();
    ADSHANDLE plain = OpenIn(c, "PLAIN"), sealed = OpenIn(c, "SEALED"), other = OpenIn(c, "OTHER");
    if (!plain || !sealed || !other || AdsBeginTransaction(c) != AE_SUCCESS) return LastErrorCode();
    auto append = [](ADSHANDLE t, const std::string& code) {
      AdsAppendRecord(t);
      AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED32>(code.size()));
      AdsSetField(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>("9"), 1);
      return AdsWriteRecord(t);
    };
    UNSIGNED32 rc = AdsGotoRecord(plain, 1) | AdsSetField(plain, "AMOUNT", reinterpret_cast<const UNSIGNED8*>("100"), 3) |
                    AdsWriteRecord(plain) | AdsGotoRecord(plain, 2) | AdsDeleteRecord(plain);
    for (int i = 0; i < 300 && rc == AE_SUCCESS; ++i) rc = append(plain, "N" + std::to_string(i));
    rc = rc | AdsGotoRecord(sealed, 3) | AdsDeleteRecord(sealed) | append(sealed, "SNEW") | append(other, "ONEW");
    if (rc != AE_SUCCESS) {
      AdsRollbackTransaction(c);
      return rc;
    }
    rc = AdsCommitTransaction(c);
    if (rc != AE_SUCCESS) lastCommitError = LastErrorText();
    AdsDisconnect(c);
    return rc;
  }

  // Every table's rows, record number, code and amount, as a new open reads them.
  static std::string Rows(const std::string& at, bool numbers = true) {
    ADSHANDLE c = 0;
    EXPECT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    std::string rows;
    for (const char* name : {"PLAIN", "SEALED", "OTHER"}) {
      ADSHANDLE t = OpenIn(c, name);
      EXPECT_NE(t, 0u) << name << " " << LastErrorText();
      if (!t) continue;
      rows += std::string(name) + ":";
      for (UNSIGNED32 recno : Walk(t)) {
        AdsGotoRecord(t, recno);
        rows += " " + (numbers ? std::to_string(recno) + "=" : "") + GetText(t, "CODE") + "/" + GetText(t, "AMOUNT");
      }
      rows += "\n";
    }
    AdsDisconnect(c);
    return rows;
  }

  // A child process running the transaction on the folder, stopped at the commit's step as a
  // program hanging there would be: its id (-1 when none could start), for the caller to kill, and
  // whether it reached the step.
  std::pair<pid_t, bool> CommitStoppedAtStep(const std::string& at, int step) {
    int report[2];
    if (pipe(report) != 0) return {-1, false};
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      stepToStop = step;
      stepReport = report[1];
      commitintent::SetStepHook(StopAtStep);
      Transaction(at);
      _exit(2);
    }
    close(report[1]);
    char reached = 0;
    const bool stopped = child > 0 && read(report[0], &reached, 1) == 1;
    close(report[0]);
    return {child, stopped};
  }

  std::string templateFolder, before, after, disk;
  static inline std::string lastCommitError;
};

// Killed before the record is removed, the transaction did not happen; after, it did.
TEST_F(CommitTogether, AProcessKilledAtAnyStepOfTheCommitLeavesAllOrNone) {
  for (int step = 0; step <= kLastStep; ++step) {
    const std::string at = Copy("killed" + std::to_string(step));
    const auto [child, stopped] = CommitStoppedAtStep(at, step);
    ASSERT_GE(child, 0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(stopped) << "the commit never reached step " << step;
    EXPECT_EQ(Rows(at), step < kLastStep ? before : after) << "killed at step " << step;
    EXPECT_FALSE(commitintent::AnyIntent(at)) << "killed at step " << step;
    // Undone, the tables take the transaction again.
    if (step < kLastStep) {
      EXPECT_EQ(Transaction(at), AE_SUCCESS) << lastCommitError;
      // New rows take new numbers: those the killed commit used are not given again.
      EXPECT_EQ(Rows(at, false), Rows(folder + "/after", false));
    }
  }
}

// Other clerks open and read the tables while a transaction waits to commit and while its commit
// is under way, without waiting for it; once it is killed, they find the tables as before.
TEST_F(CommitTogether, OthersReadWhileACommitIsUnderWay) {
  for (int step : {0, 2}) {
    const std::string at = Copy("read" + std::to_string(step));
    const auto [child, stopped] = CommitStoppedAtStep(at, step);
    ASSERT_GE(child, 0);
    // A reader that waited for the stopped committer would never come back.
    alarm(60);
    const std::string seen = Rows(at);
    alarm(0);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(stopped);
    EXPECT_NE(seen.find("OTHER: 1=O1"), std::string::npos) << seen;
    EXPECT_EQ(Rows(at), before) << "killed at step " << step;
  }
}

// A program that had a table open before another one died in the commit puts the dead commit's
// part back before it writes over it, alone or in its own next transaction, so that the part
// can still be undone and the undoing takes none of its writes.
TEST_F(CommitTogether, AHandleOpenBeforeTheKillUndoesThePartBeforeItWrites) {
  const std::string at = Copy("open");
  ADSHANDLE c = 0;
  ASSERT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
  const ADSHANDLE plain = OpenIn(c, "PLAIN");
  ASSERT_NE(plain, 0u);
  constexpr int kAfterEveryFile = kLastStep - 1;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    stepToStop = kAfterEveryFile;
    stepReport = report[1];
    commitintent::SetStepHook(StopAtStep);
    Transaction(at);
    _exit(2);
  }
  close(report[1]);
  char reached = 0;
  const bool stopped = read(report[0], &reached, 1) == 1;
  close(report[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(stopped);

  ASSERT_EQ(AdsAppendRecord(plain), AE_SUCCESS) << LastErrorText();
  SetText(plain, "CODE", "ALONE");
  ASSERT_EQ(AdsWriteRecord(plain), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(plain), AE_SUCCESS) << LastErrorText();
  SetText(plain, "CODE", "LATE");
  ASSERT_EQ(AdsWriteRecord(plain), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(c), AE_SUCCESS) << LastErrorText();
  AdsDisconnect(c);
  const std::string rows = Rows(at);
  EXPECT_EQ(rows.find("N0"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("ONEW"), std::string::npos) << rows;
  EXPECT_NE(rows.find("LATE"), std::string::npos) << rows;
  EXPECT_NE(rows.find("ALONE"), std::string::npos) << rows;
  EXPECT_NE(rows.find("P2"), std::string::npos) << rows;
}

// A disk that fills at a step fails the commit with the cause and the file; the folder reads as
// before (or as after, when nothing was left to write), once there is room again.
TEST_F(CommitTogether, ADiskThatFillsAtAnyStepOfTheCommitLeavesAllOrNone) {
  const std::string mountPoint = folder + "/disk";
  std::filesystem::create_directory(mountPoint);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "a small disk cannot be mounted here: " << strerror(errno);
  disk = mountPoint;
  diskToFill = disk;
  for (int step = 0; step < kLastStep; ++step) {
    const std::string at = Copy("full" + std::to_string(step), disk);
    stepToStop = step;
    commitintent::SetStepHook(FillDiskAtStep);
    lastCommitError.clear();
    const UNSIGNED32 rc = Transaction(at);
    commitintent::SetStepHook(nullptr);
    std::filesystem::remove(disk + "/filler");
    const bool nothingLeftToWrite = step == kLastStep - 1;
    if (nothingLeftToWrite) {
      EXPECT_EQ(rc, AE_SUCCESS) << lastCommitError;
    } else {
      EXPECT_NE(rc, AE_SUCCESS) << "the disk filled at step " << step;
      EXPECT_TRUE(lastCommitError.find("full") != std::string::npos ||
                  lastCommitError.find("No space left") != std::string::npos)
          << lastCommitError;
      EXPECT_NE(lastCommitError.find(at), std::string::npos) << lastCommitError;
    }
    EXPECT_EQ(Rows(at), nothingLeftToWrite ? after : before) << "the disk filled at step " << step;
    EXPECT_FALSE(commitintent::AnyIntent(at)) << "the disk filled at step " << step;
    std::filesystem::remove_all(at);
  }
}

}  // namespace
