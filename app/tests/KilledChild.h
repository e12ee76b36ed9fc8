// A load killed part way: this test program started again in a child process runs one test
// (the load), says when it is part way and is then killed with SIGKILL by the parent, which
// reads the tables afterwards as the next start of the program would find them.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "app/tests/PipeLines.h"
#include "platform/data/DataSet.h"

namespace killedchild {

constexpr const char* kFolderVariable = "KOVAR_KILLED_LOAD_FOLDER";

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
  const pid_t pid = StartChildTest({test, {std::string(kFolderVariable) + "=" + folder}, -1, reports[1], {}});
  close(reports[1]);
  const std::string line = pid > 0 ? ReadLine(reports[0]) : "";
  close(reports[0]);
  if (pid <= 0) return false;
  if (line == "part way" && whilePartWay) whilePartWay();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return line == "part way" && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace killedchild
