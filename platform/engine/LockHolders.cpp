#include "platform/engine/LockHolders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

struct Watched {
  dev_t device;
  ino_t inode;
  const LockQuery* query;
};

// Whether a "lock:" line of an fdinfo file answers the query: its kind, and a range that covers
// the byte asked about.
bool Answers(const std::string& line, const LockQuery& query) {
  std::istringstream fields(line.substr(line.find(':') + 1));
  std::string id, type, advisory, kind, pid, inode, start, end;
  fields >> id >> type >> advisory >> kind >> pid >> inode >> start >> end;
  if (kind.empty() || end.empty()) return false;
  if (query.writeOnly && kind != "WRITE") return false;
  if (query.byte < 0) return true;
  const long long from = std::atoll(start.c_str());
  return query.byte >= from && (end == "EOF" || query.byte <= std::atoll(end.c_str()));
}

std::string UserOf(pid_t pid) {
  struct stat info {};
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return {};
  passwd entry {};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return std::to_string(info.st_uid);
}

// What /proc/locks says of the watched files: the processes it names as holding a lock that
// answers a query (this one left out), and whether some such lock names no process for sure (an
// open file description's lock shows -1, a flock its taker, not the children sharing it), so
// that only a scan of every process can tell its holders. Nothing when it cannot be
// read. One read of it spares the scan of every descriptor of every process while a wait asks
// again and again.
struct Named {
  std::set<pid_t> processes;
  bool anonymous = false;
};

std::optional<Named> NamedInProcLocks(const std::vector<Watched>& watched) {
  std::ifstream locks("/proc/locks");
  if (!locks) return std::nullopt;
  Named named;
  for (std::string line; std::getline(locks, line);) {
    // "1: POSIX  ADVISORY  WRITE 4711 08:01:1234 0 EOF"; a waiter's line has "->" before its kind.
    std::istringstream fields(line);
    std::string id, type, advisory, kind, pid, where;
    fields >> id >> type;
    if (type == "->") continue;
    fields >> advisory >> kind >> pid >> where;
    const std::size_t colon = where.rfind(':');
    if (colon == std::string::npos) continue;
    const auto inode = static_cast<ino_t>(std::strtoull(where.c_str() + colon + 1, nullptr, 10));
    for (const Watched& w : watched) {
      if (w.inode != inode || !Answers("lock: " + line, *w.query)) continue;
      const long holder = std::atol(pid.c_str());
      if (type != "POSIX" || holder <= 0) named.anonymous = true;
      else if (holder != ::getpid()) named.processes.insert(static_cast<pid_t>(holder));
    }
  }
  return named;
}

// The processes among `pids` (all of them when empty) that hold, through a descriptor of their
// own, a lock answering a query.
std::set<pid_t> ScanDescriptors(const std::vector<Watched>& watched, const std::vector<std::string>& pids) {
  std::set<pid_t> holders;
  const pid_t self = ::getpid();
  for (const std::string& name : pids) {
    char* tail = nullptr;
    const long pid = std::strtol(name.c_str(), &tail, 10);
    if (pid <= 0 || *tail != '\0' || pid == self) continue;
    const std::string base = "/proc/" + name;
    DIR* fds = ::opendir((base + "/fd").c_str());
    if (!fds) continue;
    while (const dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      struct stat info {};
      if (::stat((base + "/fd/" + f->d_name).c_str(), &info) != 0) continue;
      for (const Watched& w : watched) {
        if (w.device != info.st_dev || w.inode != info.st_ino) continue;
        std::ifstream fdinfo(base + "/fdinfo/" + f->d_name);
        for (std::string line; std::getline(fdinfo, line);)
          if (line.rfind("lock:", 0) == 0 && Answers(line, *w.query)) holders.insert(static_cast<pid_t>(pid));
      }
    }
    ::closedir(fds);
  }
  return holders;
}

std::vector<std::string> EveryProcess() {
  std::vector<std::string> pids;
  DIR* processes = ::opendir("/proc");
  if (!processes) return pids;
  while (const dirent* p = ::readdir(processes)) pids.emplace_back(p->d_name);
  ::closedir(processes);
  return pids;
}

}  // namespace

std::string LockHolders(const std::vector<LockQuery>& queries) {
  std::vector<Watched> watched;
  for (const LockQuery& q : queries) {
    struct stat info {};
    if (::stat(q.path.c_str(), &info) == 0) watched.push_back({info.st_dev, info.st_ino, &q});
  }
  if (watched.empty()) return {};
  // The processes /proc/locks names are looked at alone; a lock it names nobody for, or a named
  // process that turns out not to hold it (a lock taken over by a child), needs every process.
  const std::optional<Named> named = NamedInProcLocks(watched);
  if (named && named->processes.empty() && !named->anonymous) return {};
  std::set<pid_t> holders;
  if (named && !named->anonymous) {
    std::vector<std::string> pids;
    for (const pid_t pid : named->processes) pids.push_back(std::to_string(pid));
    holders = ScanDescriptors(watched, pids);
    if (holders.size() < named->processes.size()) holders.clear();
  }
  if (holders.empty()) holders = ScanDescriptors(watched, EveryProcess());
  std::string text;
  for (const pid_t pid : holders) {
    if (!text.empty()) text += ", ";
    const std::string user = UserOf(pid);
    text += (user.empty() ? std::string("a user") : "user " + user) + " (process " + std::to_string(pid) + ")";
  }
  return text;
}
