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

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

extern char** environ;

namespace killedchild {

constexpr const char* kFolderVariable = "KOVAR_KILLED_LOAD_FOLDER";
constexpr const char* kForksVariable = "KOVAR_KILLED_LOAD_FORKS";
constexpr int kCommandFd = 3;
constexpr int kReportFd = 4;

inline void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(kReportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
}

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
      Report("pid " + std::to_string(getpid()));
      return;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Report("ended " + std::to_string(status));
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
  Report("part way");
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
  explicit ForkingChild(const std::string& test) {
    int commands[2], reports[2];
    if (pipe2(commands, O_CLOEXEC) != 0) return;
    if (pipe2(reports, O_CLOEXEC) != 0) {
      close(commands[0]);
      close(commands[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], kCommandFd);
    posix_spawn_file_actions_adddup2(&actions, reports[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> variables{std::string(kForksVariable) + "=1"};
    for (char** v = environ; *v; ++v) variables.emplace_back(*v);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=" + test;
    char* argv[] = {program.data(), filter.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(commands[0]);
    close(reports[1]);
    commands_ = commands[1];
    reports_ = reports[0];
  }
  ~ForkingChild() {
    if (commands_ >= 0) close(commands_);
    if (reports_ >= 0) close(reports_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ForkingChild(const ForkingChild&) = delete;
  ForkingChild& operator=(const ForkingChild&) = delete;

  // Runs the test in a fork on the folder with these further variables, waits until the fork says
  // it is part way, runs `whilePartWay` (when given) and kills it. False when it ended without
  // saying so.
  bool RunUntilPartWayThenKill(const std::string& folder, const std::vector<std::string>& variables = {},
                               const std::function<void()>& whilePartWay = nullptr) {
    if (pid_ <= 0) return false;
    std::string command = std::string(kFolderVariable) + "=" + folder;
    for (const std::string& v : variables) command += "\t" + v;
    command += "\n";
    if (write(commands_, command.data(), command.size()) != static_cast<ssize_t>(command.size())) return false;
    const std::string started = ReadLine(reports_);
    if (started.rfind("pid ", 0) != 0) return false;
    const pid_t fork = static_cast<pid_t>(std::atoi(started.c_str() + 4));
    std::string line = ReadLine(reports_);
    const bool partWay = line == "part way";
    if (partWay) {
      if (whilePartWay) whilePartWay();
      kill(fork, SIGKILL);
      line = ReadLine(reports_);
    }
    if (line.rfind("ended ", 0) != 0) return false;
    const int status = std::atoi(line.c_str() + 6);
    return partWay && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = 0;
  int commands_ = -1;
  int reports_ = -1;
};

// One run of the test `test` of this program in a child on the folder, as ForkingChild runs it.
inline bool RunUntilPartWayThenKill(const std::string& test, const std::string& folder,
                                    const std::function<void()>& whilePartWay = nullptr) {
  ForkingChild child(test);
  return child.RunUntilPartWayThenKill(folder, {}, whilePartWay);
}

}  // namespace killedchild
