// A load's commit over several table files, interrupted at each of its steps in turn: killed in
// a child (this test program started again, as KilledChild.h does), or with the disk filled in
// this process. The parent reads the tables after each, as the next start of the program would.
#pragma once

#include "app/tests/KilledChild.h"
#include "platform/engine/CommitIntent.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace commitsteps {

constexpr const char* kStepVariable = "KOVAR_KILLED_COMMIT_STEP";

// The child's side: says it is part way, and waits to be killed, at the step the parent named.
// False in a test program not started by KillAtEachStep.
inline bool StopAtTheNamedStep() {
  if (!std::getenv(kStepVariable)) return false;
  commitintent::SetStepHook([](int step) {
    if (std::atoi(std::getenv(kStepVariable)) == step) killedchild::SayPartWayAndWait();
  });
  return true;
}

// The parent's side: runs the child test on the folder killed at step 0, 1, … until the commit
// ends before the step; `afterKill` sees each step killed at. The number of steps killed at.
inline int KillAtEachStep(const std::string& test, const std::string& folder, const std::function<void(int step)>& afterKill) {
  int step = 0;
  for (;; ++step) {
    setenv(kStepVariable, std::to_string(step).c_str(), 1);
    const bool killed = killedchild::RunUntilPartWayThenKill(test, folder);
    unsetenv(kStepVariable);
    if (!killed) return step;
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
    commitintent::SetStepHook([](int step) {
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
    commitintent::SetStepHook(nullptr);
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

}  // namespace commitsteps
