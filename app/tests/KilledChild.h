// A load killed part way: this test program started again in a child process runs one test
// (the load), says when it is part way and is then killed with SIGKILL by the parent, which
// reads the tables afterwards as the next start of the program would find them.
//
// The program is started once for a series of such runs (ForkingChild): it stops before its
// test's company folders are made and forks a child for each run, which goes on as a program
// started for that run would. A fork of a program that has only started costs a fraction of
// starting the program again (its libraries, Qt, fonts, the sanitizers' start), and copies little
// of it, unlike a fork of this test program after its earlier tests.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/PipeLines.h"
#include "platform/data/DataSet.h"

namespace killedchild {

constexpr const char* kFolderVariable = "KOVAR_KILLED_LOAD_FOLDER";
constexpr const char* kForksVariable = "KOVAR_KILLED_LOAD_FORKS";

// The program started by ForkingChild: reads a run's variables ("NAME=VALUE", tab-separated) a
// line at a time and forks a child for each, which reports its process id and returns; this
// waits for the child's end and reports its wait status. Ends the program when the parent
// closes its commands.
inline void ServeForks() {
  for (;;) {
    const std::string line = ReadLine(kCommandFd);
    if (line.empty()) _exit(0);
    const pid_t pid = fork();
    if (pid < 0) _exit(1);
    if (pid == 0) {
      close(kCommandFd);
      unsetenv(kForksVariable);
      for (std::size_t from = 0; from <= line.size();) {
        const std::size_t tab = std::min(line.find('\t', from), line.size());
        const std::string setting = line.substr(from, tab - from);
        const std::size_t equals = setting.find('=');
        if (equals != std::string::npos) setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
        from = tab + 1;
      }
      WriteLine(kReportFd, "pid " + std::to_string(getpid()));
      return;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    WriteLine(kReportFd, "ended " + std::to_string(status));
  }
}

// The child's folder; null in a test program not started by RunUntilPartWayThenKill. The first
// call of a program started by ForkingChild returns only in the forks it serves.
inline const char* ChildFolder() {
  if (std::getenv(kForksVariable)) ServeForks();
  return std::getenv(kFolderVariable);
}

// The child's side: tells the parent that the load is part way, then waits for its end.
inline void SayPartWayAndWait() {
  WriteLine(kReportFd, "part way");
  for (;;) pause();
}

// Says the load is part way, and waits to be killed, at the n-th post of a row of the table whose
// AfterPost it is given to.
struct PartWayAfterPosts : TObject {
  int left;
  explicit PartWayAfterPosts(int posts) : left(posts) {}
  void Posted(TDataSet*) {
    if (--left == 0) SayPartWayAndWait();
  }
};

// The parent's side: this test program started once to run the test `test` (a child test that
// begins with ChildFolder), in a fork per run.
class ForkingChild {
 public:
  explicit ForkingChild(const std::string& test) : program_(test, {std::string(kForksVariable) + "=1"}) {}

  // Runs the test in a fork on the folder with these further variables, waits until the fork says
  // it is part way, runs `whilePartWay` (when given) and kills it. False when it ended without
  // saying so.
  bool RunUntilPartWayThenKill(const std::string& folder, const std::vector<std::string>& variables = {},
                               const std::function<void()>& whilePartWay = nullptr) {
    if (!program_.Started()) return false;
    std::string command = std::string(kFolderVariable) + "=" + folder;
    for (const std::string& v : variables) command += "\t" + v;
    program_.Say(command);
    const std::string started = program_.Next();
    if (started.rfind("pid ", 0) != 0) return false;
    const pid_t fork = static_cast<pid_t>(std::atoi(started.c_str() + 4));
    std::string line = program_.Next();
    const bool partWay = line == "part way";
    if (partWay) {
      if (whilePartWay) whilePartWay();
      kill(fork, SIGKILL);
      line = program_.Next();
    }
    if (line.rfind("ended ", 0) != 0) return false;
    const int status = std::atoi(line.c_str() + 6);
    return partWay && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  TalkingChild program_;
};

// One run of the test `test` of this program in a child on the folder, as ForkingChild runs it.
inline bool RunUntilPartWayThenKill(const std::string& test, const std::string& folder,
                                    const std::function<void()>& whilePartWay = nullptr) {
  ForkingChild child(test);
  return child.RunUntilPartWayThenKill(folder, {}, whilePartWay);
}

}  // namespace killedchild
