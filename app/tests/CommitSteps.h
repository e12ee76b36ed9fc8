// A load's commit over several table files, interrupted at each of its steps in turn: killed in
// a child (a fork of this test program started again, as KilledChild.h does), or with the disk
// filled in this process. The parent reads the tables after each, as the next start of the
// program would.
#pragma once

#include <gtest/gtest.h>

#include "app/tests/KilledChild.h"
#include "platform/engine/TransactionHandle.h"
#include "platform/runtime/Strings.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace commitsteps {

constexpr const char* kStepVariable = "KOVAR_KILLED_COMMIT_STEP";

// The child's side: says it is part way, and waits to be killed, at the step the parent named.
// False in a test program not started by KillAtEachStep.
inline bool StopAtTheNamedStep() {
  if (!std::getenv(kStepVariable)) return false;
  TransactionHandle::SetStepHook([](int step) {
    if (std::atoi(std::getenv(kStepVariable)) == step) killedchild::SayPartWayAndWait();
  });
  return true;
}

// The parent's side: runs the child test on the folder killed at step 0, 1, … until the commit
// ends before the step; `afterKill` sees each step killed at. The number of steps killed at. The
// runs are forks of one child program.
inline int KillAtEachStep(const std::string& test, const std::string& folder, const std::function<void(int step)>& afterKill) {
  killedchild::ForkingChild child(test);
  int step = 0;
  for (;; ++step) {
    if (!child.RunUntilPartWayThenKill(folder, {std::string(kStepVariable) + "=" + std::to_string(step)})) return step;
    afterKill(step);
  }
}

// Fills the disk of `folder` at a step of the next commits: every write after it finds no room
// until the scope ends and frees the disk.
class DiskFilledAtStep {
 public:
  DiskFilledAtStep(const std::string& folder, int step) {
    filler_ = folder + "/filler";
    step_ = step;
    reached_ = false;
    TransactionHandle::SetStepHook([](int step) {
      if (step != step_ || reached_) return;
      reached_ = true;
      const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      static char block[4096];
      while (::write(fd, block, sizeof block) > 0) {
      }
      while (::write(fd, block, 1) > 0) {
      }
      ::close(fd);
    });
  }
  ~DiskFilledAtStep() {
    TransactionHandle::SetStepHook(nullptr);
    std::error_code ignored;
    std::filesystem::remove(filler_, ignored);
  }
  DiskFilledAtStep(const DiskFilledAtStep&) = delete;
  DiskFilledAtStep& operator=(const DiskFilledAtStep&) = delete;
  // Whether the commit got as far as the step.
  static bool Reached() { return reached_; }

 private:
  static inline std::string filler_;
  static inline int step_ = 0;
  static inline bool reached_ = false;
};

// A small disk of its own (a file system in memory) mounted at `path` while this lives, where
// this process may mount one.
class SmallDisk {
 public:
  SmallDisk(const std::string& path, const std::string& size) : path_(path) {
    std::filesystem::create_directories(path);
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// The work killed at each step of its commit in turn (the child test `test` on `folder`): killed
// before SQLite removes the commit's master journal, `read` finds the tables as `before`; killed
// after that, as `after`. Never anything between.
template <class Tables>
void ExpectEveryKilledCommitWholeOrAbsent(const std::string& test, const std::string& folder, const Tables& before,
                                          const Tables& after, const std::function<Tables()>& read) {
  ASSERT_NE(before, after);
  std::vector<std::string> found;
  const int steps = KillAtEachStep(test, folder, [&](int) {
    const Tables tables = read();
    found.push_back(tables == before ? "before" : tables == after ? "after" : "between");
  });
  std::vector<std::string> expected(static_cast<std::size_t>(std::max(steps, 1) - 1), "before");
  expected.push_back("after");
  EXPECT_GE(steps, 5) << "journals, the master journal, the files, the master journal removed";
  EXPECT_EQ(found, expected);
}

// The work run with the disk filled at each step of its commit in turn, each time on a fresh copy
// of `original` on a small disk: where it says `succeeded` the tables `read` finds are `after`;
// otherwise `before`, with one message that names the full disk and the folder. Once the commit
// ends before the step, the tables are `after`.
template <class Tables>
void ExpectEveryFilledDiskWholeOrAbsent(const std::string& original, const std::vector<String>& succeeded,
                                        const Tables& before, const Tables& after,
                                        const std::function<std::vector<String>(const std::string& folder)>& run,
                                        const std::function<Tables(const std::string& folder)>& read) {
  SmallDisk disk(original + "-disk", "64m");
  if (!disk.Mounted()) GTEST_SKIP() << "a small disk cannot be mounted here";
  int failed = 0;
  for (int step = 0;; ++step) {
    const std::string folder = original + "-disk/company";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(original, folder, std::filesystem::copy_options::recursive);
    std::vector<String> messages;
    bool reached = false;
    {
      DiskFilledAtStep full(original + "-disk", step);
      messages = run(folder);
      reached = full.Reached();
    }
    const Tables tables = read(folder);
    if (!reached) {
      EXPECT_EQ(tables, after);
      EXPECT_GE(failed, 2) << "the master journal and the first file need room";
      EXPECT_GE(step, 5) << "journals, the master journal, the files, the master journal removed";
      return;
    }
    if (messages == succeeded) {
      EXPECT_EQ(tables, after) << "the disk filled at step " << step;
      continue;
    }
    EXPECT_EQ(tables, before) << "the disk filled at step " << step;
    ASSERT_EQ(messages.size(), 1u) << "the disk filled at step " << step;
    const std::string message = messages[0];
    EXPECT_TRUE(message.find("full") != std::string::npos || message.find("No space left") != std::string::npos)
        << message;
    EXPECT_NE(message.find(folder), std::string::npos) << message;
    EXPECT_EQ(message.find("No transaction is active"), std::string::npos) << message;
    ++failed;
  }
}

}  // namespace commitsteps
