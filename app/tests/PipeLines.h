// Test programs that start themselves again as child processes running one of their tests (a
// clerk, a load to be killed part way), and the lines they exchange over pipes: the parent says
// commands on the child's kCommandFd and reads its reports on kReportFd.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

constexpr int kCommandFd = 3;
constexpr int kReportFd = 4;

// The next line from fd; empty at the end of the stream.
inline std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// One line to fd. The other side gone, the program can go no further, and ends saying so.
inline void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) return;
  std::perror("the other end of a test's pipe");
  _exit(3);
}

// How a child test is started: its one test, what it finds in its environment beside this
// program's, the pipe ends it is given at kCommandFd and kReportFd (-1: none), and signals it
// meets at their default action, as a shell starts a program, whatever this one does with them.
struct ChildTest {
  std::string test;
  std::vector<std::string> variables;
  int commands = -1;
  int reports = -1;
  std::vector<int> defaultSignals;
};

// Starts this test program again in a child running child.test, its standard output dropped.
// The child's process id; 0 when it could not start.
inline pid_t StartChildTest(const ChildTest& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (child.commands >= 0) posix_spawn_file_actions_adddup2(&actions, child.commands, kCommandFd);
  if (child.reports >= 0) posix_spawn_file_actions_adddup2(&actions, child.reports, kReportFd);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (!child.defaultSignals.empty()) {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : child.defaultSignals) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  std::vector<std::string> variables = child.variables;
  for (char** v = environ; *v; ++v) variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe", filter = "--gtest_filter=" + child.test;
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data()) != 0) pid = 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A child test the parent talks with line by line; killed when dropped.
class TalkingChild {
 public:
  TalkingChild(const std::string& test, const std::vector<std::string>& variables) {
    int commands[2], reports[2];
    if (pipe2(commands, O_CLOEXEC) != 0) return;
    if (pipe2(reports, O_CLOEXEC) != 0) {
      close(commands[0]);
      close(commands[1]);
      return;
    }
    pid_ = StartChildTest({test, variables, commands[0], reports[1], {}});
    close(commands[0]);
    close(reports[1]);
    commands_ = commands[1];
    reports_ = reports[0];
  }
  ~TalkingChild() {
    if (commands_ >= 0) close(commands_);
    if (reports_ >= 0) close(reports_);
    if (pid_ > 0) Kill();
  }
  TalkingChild(const TalkingChild&) = delete;
  TalkingChild& operator=(const TalkingChild&) = delete;

  // False when the child could not be started.
  bool Started() const { return pid_ > 0; }
  void Say(const std::string& command) { WriteLine(commands_, command); }
  // The next line it answers; empty once it has ended.
  std::string Next() { return ReadLine(reports_); }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Tells it to end and answers its exit status.
  int Quit() {
    Say("quit");
    int status = -1;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  int commands_ = -1;
  int reports_ = -1;
};
