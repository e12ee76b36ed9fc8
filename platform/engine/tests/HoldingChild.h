// A forked child that takes something (an open table, a record lock) and holds it until it is
// told to let go: what another process's hold refuses is tested against a real process.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class HoldingChild {
 public:
  // Runs `hold` in the child and waits until it answers; the child keeps what it took until
  // Release, or until this goes.
  template <class Hold>
  explicit HoldingChild(Hold hold) {
    if (pipe(ready_) != 0 || pipe(go_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      char ok = hold() ? '1' : '0';
      (void)!write(ready_[1], &ok, 1);
      (void)!read(go_[0], &ok, 1);
      _exit(0);
    }
    char ok = 0;
    held_ = pid_ > 0 && read(ready_[0], &ok, 1) == 1 && ok == '1';
  }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;
  ~HoldingChild() { Release(); }

  // Whether the child took what it was to hold.
  bool Held() const { return held_; }
  pid_t Pid() const { return pid_; }
  // Tells the child to let go and waits for its end.
  void Release() {
    if (pid_ > 0) {
      char go = 'x';
      (void)!write(go_[1], &go, 1);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    for (int* fd : {&ready_[0], &ready_[1], &go_[0], &go_[1]})
      if (*fd >= 0) {
        close(*fd);
        *fd = -1;
      }
  }

 private:
  int ready_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};
