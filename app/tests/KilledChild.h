// A load killed part way: this test program started again in a child process runs one test
// (the load), says when it is part way and is then killed with SIGKILL by the parent, which
// reads the tables afterwards as the next start of the program would find them.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"

extern char** environ;

namespace killedchild {

constexpr const char* kFolderVariable = "KOVAR_KILLED_LOAD_FOLDER";
constexpr int kReportFd = 4;

// The child's folder; null in a test program not started by RunUntilPartWayThenKill.
inline const char* ChildFolder() { return std::getenv(kFolderVariable); }

// The child's side: tells the parent that the load is part way, then waits for its end.
inline void SayPartWayAndWait() {
  const char line[] = "part way\n";
  if (write(kReportFd, line, sizeof line - 1) < 0) _exit(1);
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

// The parent's side: runs the test `test` of this program in a child on the folder, waits until
// the child says it is part way, runs `whilePartWay` (when given) and kills it. False when it
// ended without saying so.
inline bool RunUntilPartWayThenKill(const std::string& test, const std::string& folder,
                                    const std::function<void()>& whilePartWay = nullptr) {
  int reports[2];
  if (pipe2(reports, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, reports[1], kReportFd);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> variables{std::string(kFolderVariable) + "=" + folder};
  for (char** v = environ; *v; ++v) variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe", filter = "--gtest_filter=" + test;
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(reports[1]);
  std::string line;
  for (char c = 0; spawned && read(reports[0], &c, 1) == 1 && c != '\n';) line += c;
  close(reports[0]);
  if (!spawned) return false;
  if (line == "part way" && whilePartWay) whilePartWay();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return line == "part way" && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace killedchild
