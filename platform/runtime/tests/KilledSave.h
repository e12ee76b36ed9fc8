// A save of a file killed while it writes: a child process replaces the file with more bytes
// than its file-size limit lets it write, and the limit's signal ends it half-way, as a kill
// would. What it leaves beside the file is what a killed save leaves.
#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Paths.h"

// Whether the child died of the limit's signal in the middle of its write.
inline bool SaveKilledHalfWay(const String& fileName) {
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_DUMPABLE, 0);  // no core file beside the test's files
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
    detail::ReplaceFile(ResolvePath(fileName), String(4096, 'x'));
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// The names in the folder, sorted.
inline std::vector<String> NamesIn(const String& folder) {
  std::vector<String> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
