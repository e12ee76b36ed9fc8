// A folder of three tables (PLAIN, SEALED encrypted, OTHER) and one transaction over all three,
// run in a child process that can be stopped or killed at any step of its commit (a hook before
// each flush and removal SQLite makes while committing), for the tests of the commit's rule.
#pragma once

#include "platform/engine/TransactionHandle.h"
#include "platform/engine/tests/EngineFixture.h"

#include <sqlcipher/sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace commitfixture {

constexpr const char* kPassword = "mercury1234";

inline int stepToStop = -1;
inline int stepReport = -1;
inline std::string diskToFill;

// A file's bytes, whole, as the tests plant and compare them.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The child's hook: says the step is reached and waits to be killed.
inline void StopAtStep(int step) {
  if (step != stepToStop) return;
  if (write(stepReport, "x", 1) != 1) _exit(3);
  for (;;) pause();
}

// Fills the disk at the step: every write after it finds no space.
inline void FillDiskAtStep(int step) {
  if (step != stepToStop) return;
  const int fd = open((diskToFill + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  static char block[4096];
  while (write(fd, block, sizeof block) > 0) {
  }
  while (write(fd, block, 1) > 0) {
  }
  close(fd);
}

class CommitFixture : public EngineFixture {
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
    TransactionHandle::SetStepHook(nullptr);
    appendsToPlain = 300;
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
  // spill pages before the commit), in SEALED a delete and an append, in OTHER an append. Tests
  // that run it at every step of something of their own may append fewer.
  static inline int appendsToPlain = 300;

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
    for (int i = 0; i < appendsToPlain && rc == AE_SUCCESS; ++i) rc = append(plain, "N" + std::to_string(i));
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
      const std::string line = TableRows(c, name, numbers);
      EXPECT_NE(line, "") << name << " " << LastErrorText();
      rows += line;
    }
    AdsDisconnect(c);
    return rows;
  }

  // One table's line of Rows; empty when it does not open or read.
  static std::string TableRows(ADSHANDLE c, const char* name, bool numbers = true) {
    const ADSHANDLE t = OpenIn(c, name);
    if (!t) return {};
    std::string rows = std::string(name) + ":";
    for (UNSIGNED32 recno : Walk(t)) {
      AdsGotoRecord(t, recno);
      rows += " " + (numbers ? std::to_string(recno) + "=" : "") + GetText(t, "CODE") + "/" + GetText(t, "AMOUNT");
    }
    return rows + "\n";
  }

  // A child process running the transaction on the folder, stopped at the commit's step as a
  // program hanging there would be (or as `hook` has it wait there): its id (-1 when none could
  // start), for the caller to kill or wait for, its exit 0 when the commit went through, and
  // whether it reached the step.
  std::pair<pid_t, bool> CommitStoppedAtStep(const std::string& at, int step,
                                             TransactionHandle::StepHook hook = StopAtStep) {
    int report[2];
    if (pipe(report) != 0) return {-1, false};
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      stepToStop = step;
      stepReport = report[1];
      TransactionHandle::SetStepHook(hook);
      _exit(Transaction(at) == AE_SUCCESS ? 0 : 1);
    }
    close(report[1]);
    char reached = 0;
    const bool stopped = child > 0 && read(report[0], &reached, 1) == 1;
    close(report[0]);
    return {child, stopped};
  }

  // The files of the folder whose names end so (SQLite's master journals end "-mj" and hex digits).
  static std::vector<std::string> MasterJournals(const std::string& at) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(at))
      if (entry.path().filename().string().find("-mj") != std::string::npos) found.push_back(entry.path().string());
    return found;
  }

  // Killed at the step inside its commit: whether the child had reached it.
  bool KilledAtStep(const std::string& at, int step) {
    const auto [child, stopped] = CommitStoppedAtStep(at, step);
    if (child < 0) return false;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return stopped;
  }

  // Another program holding a table file in an SQLite transaction of its own ("BEGIN IMMEDIATE"
  // or "BEGIN EXCLUSIVE") until released or gone.
  class HeldByAnotherProgram {
   public:
    HeldByAnotherProgram(const std::string& file, const char* begin) {
      int ready[2];
      if (pipe(ready) != 0 || pipe(release_) != 0) return;
      child_ = fork();
      if (child_ == 0) {
        close(ready[0]);
        close(release_[1]);
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        const bool held = sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (write(ready[1], held ? "y" : "n", 1) != 1) _exit(3);
        char c = 0;
        if (read(release_[0], &c, 1) < 0) _exit(3);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
      }
      close(ready[1]);
      close(release_[0]);
      char answer = 0;
      held_ = child_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
      close(ready[0]);
    }
    ~HeldByAnotherProgram() { Release(); }
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

    bool Held() const { return held_; }
    pid_t Pid() const { return child_; }
    void Release() {
      if (child_ <= 0) return;
      if (write(release_[1], "x", 1) != 1) kill(child_, SIGKILL);
      close(release_[1]);
      waitpid(child_, nullptr, 0);
      child_ = -1;
    }

   private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
  };

  std::string templateFolder, before, after, disk;
  static inline std::string lastCommitError;
};

}  // namespace commitfixture
