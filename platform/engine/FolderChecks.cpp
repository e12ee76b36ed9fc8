// The folder answers an open asks, kept per folder while a stat says the folder is unchanged.
#include "platform/engine/FolderChecks.h"

#include "platform/engine/JournalGuard.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/Paths.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace detail {

namespace {

std::mutex foldersMutex;

struct CanonicalFolder {
  std::string canonical;
  dev_t device = 0;
  ino_t inode = 0;
};

std::map<std::string, CanonicalFolder>& CanonicalFolders() {
  static std::map<std::string, CanonicalFolder> folders;
  return folders;
}

bool StillNamesFolder(const std::string& path, dev_t device, ino_t inode, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode;
}

// The canonical path of a folder named as the key, while both paths still name the folder kept;
// `st` is the canonical folder's stat.
std::optional<std::string> KnownCanonicalFolder(const std::string& folder, struct stat& st) {
  CanonicalFolder known;
  {
    std::lock_guard lock(foldersMutex);
    auto it = CanonicalFolders().find(folder);
    if (it == CanonicalFolders().end()) return std::nullopt;
    known = it->second;
  }
  const std::string asWritten = FileNameToOs(folder);
  if (!StillNamesFolder(asWritten, known.device, known.inode, st)) return std::nullopt;
  if (known.canonical != asWritten && !StillNamesFolder(known.canonical, known.device, known.inode, st)) return std::nullopt;
  return known.canonical;
}

void KeepCanonicalFolder(const std::string& folder, const std::string& canonical) {
  struct stat st {};
  if (::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::lock_guard lock(foldersMutex);
  CanonicalFolders()[folder] = {canonical, st.st_dev, st.st_ino};
}

std::int64_t TimespecNs(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

std::int64_t RealtimeNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return TimespecNs(t);
}

// Ten times a file system clock's coarsest step (a tick of 100 Hz): a change within one step of
// a check leaves the folder's times as the check saw them, so an answer is kept only once they
// lie this far back.
constexpr std::int64_t kSettledNs = 100000000LL;

struct FolderAnswer {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::int64_t modifiedNs = 0, changedNs = 0, checkedNs = 0;
  bool writable = false;
  bool Same(const struct stat& st) const {
    return st.st_dev == device && st.st_ino == inode && st.st_mode == mode && st.st_uid == owner && st.st_gid == group &&
           TimespecNs(st.st_mtim) == modifiedNs && TimespecNs(st.st_ctim) == changedNs;
  }
  bool Settled() const { return checkedNs - std::max(modifiedNs, changedNs) > kSettledNs; }
};

std::map<std::string, FolderAnswer>& FolderAnswers() {
  static std::map<std::string, FolderAnswer> answers;
  return answers;
}

}  // namespace

std::optional<std::string> CanonicalExisting(const std::string& path, Sighting* seen) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const bool plainName = !name.empty() && name != "." && name != "..";
  if (!folder.empty() && plainName) {
    struct stat folderStat {};
    if (const std::optional<std::string> known = KnownCanonicalFolder(folder, folderStat)) {
      const std::string file = *known + "/" + FileNameToOs(name);
      struct stat st {};
      if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (seen != nullptr) *seen = {file, folderStat, st};
        return file;
      }
    }
  }
  const std::optional<std::string> resolved = ResolveExisting(path);
  if (!resolved) return std::nullopt;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(*resolved);
  // Kept only for a folder the resolver found as written, so the short way answers as it would.
  const std::size_t resolvedSlash = resolved->rfind('/');
  if (!folder.empty() && plainName && resolvedSlash != std::string::npos &&
      resolved->compare(0, resolvedSlash, FileNameToOs(folder)) == 0 && resolvedSlash == FileNameToOs(folder).size())
    KeepCanonicalFolder(folder, canonical.parent_path().string());
  return canonical.string();
}

bool FolderWritableAndClear(const std::string& folder, const struct stat* seenBefore) {
  struct stat st {};
  if (seenBefore != nullptr) st = *seenBefore;
  const bool seen = seenBefore != nullptr || ::stat(folder.c_str(), &st) == 0;
  if (seen) {
    std::lock_guard lock(foldersMutex);
    auto it = FolderAnswers().find(folder);
    if (it != FolderAnswers().end() && it->second.Same(st) && it->second.Settled()) return it->second.writable;
  }
  // The times are taken before the checks, so a change made while they run is seen at the next open.
  const std::int64_t checked = RealtimeNs();
  guard::CheckNoOldCommitRecord(folder);
  const bool writable = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
  if (seen) {
    FolderAnswer answer{st.st_dev, st.st_ino, st.st_mode, st.st_uid, st.st_gid, TimespecNs(st.st_mtim),
                        TimespecNs(st.st_ctim), checked, writable};
    std::lock_guard lock(foldersMutex);
    FolderAnswers()[folder] = answer;
  }
  return writable;
}

}  // namespace detail
