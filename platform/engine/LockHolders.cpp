#include "platform/engine/LockHolders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

}  // namespace

std::string LockHolders(const std::vector<LockQuery>& queries) {
  std::vector<Watched> watched;
  for (const LockQuery& q : queries) {
    struct stat info {};
    if (::stat(q.path.c_str(), &info) == 0) watched.push_back({info.st_dev, info.st_ino, &q});
  }
  if (watched.empty()) return {};
  std::set<pid_t> holders;
  const pid_t self = ::getpid();
  DIR* processes = ::opendir("/proc");
  if (!processes) return {};
  while (const dirent* p = ::readdir(processes)) {
    char* tail = nullptr;
    const long pid = std::strtol(p->d_name, &tail, 10);
    if (pid <= 0 || *tail != '\0' || pid == self) continue;
    const std::string base = "/proc/" + std::string(p->d_name);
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
  ::closedir(processes);
  std::string text;
  for (const pid_t pid : holders) {
    if (!text.empty()) text += ", ";
    const std::string user = UserOf(pid);
    text += (user.empty() ? std::string("a user") : "user " + user) + " (process " + std::to_string(pid) + ")";
  }
  return text;
}
