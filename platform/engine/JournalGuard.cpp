// Checks of a table file's side files before SQLite opens it (see JournalGuard.h).
#include "platform/engine/JournalGuard.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/TablePath.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace guard {

namespace {

// SQLite's journal ends with the master journal's name, its length, a checksum and this magic.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// SQLite reads a master journal name of at most its longest path name (512 bytes on Unix).
constexpr std::uint32_t kLongestName = 512;
// A master journal lists the journals of at most eleven files.
constexpr off_t kLargestMasterJournal = 1 << 20;

std::uint32_t BigEndian(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Whether two paths name the same folder.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool Present(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

[[noreturn]] void RefuseSideFile(const std::string& path, const std::string& what) {
  RaiseEngineError(AE_STORAGE, detail::QuotedPath(path) + " " + what +
                                   ": it is not read. Remove it once no program has the table open.");
}

// The master journal the journal names; empty when it names none (or the name does not check).
std::string MasterJournalOf(const std::string& journal) {
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string name;
  struct stat st {};
  unsigned char tail[16];
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 16 &&
      ::pread(fd, tail, sizeof tail, st.st_size - 16) == static_cast<ssize_t>(sizeof tail) &&
      std::memcmp(tail + 8, kJournalMagic, 8) == 0) {
    const std::uint32_t length = BigEndian(tail);
    std::uint32_t sum = BigEndian(tail + 4);
    if (length > 0 && length < kLongestName && static_cast<off_t>(length) + 16 <= st.st_size) {
      name.resize(length);
      if (::pread(fd, name.data(), length, st.st_size - 16 - length) != static_cast<ssize_t>(length)) name.clear();
      // As SQLite sums it: the bytes as the platform's char.
      for (char c : name) sum -= static_cast<std::uint32_t>(static_cast<int>(c));
      if (sum != 0) name.clear();
    }
  }
  ::close(fd);
  // SQLite stops the name at its first NUL.
  return name.substr(0, name.find('\0'));
}

// Whether SQLite would roll the journal back: its header's first byte is written only once the
// journal is flushed, before any page of the file is changed; a journal without it is left over.
bool Hot(const std::string& journal) {
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char first = 0;
  const bool hot = ::pread(fd, &first, 1, 0) == 1 && first != 0;
  ::close(fd);
  return hot;
}

}  // namespace

void CheckBeforeOpen(const std::string& path, bool storageReadOnly) {
  struct stat st {};
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (!Present(side, st)) continue;
    if (!S_ISREG(st.st_mode)) RefuseSideFile(side, "is not a regular file (a link, a pipe or a device)");
    if (storageReadOnly && suffix[1] == 'w' && st.st_size > 0)
      RaiseEngineError(AE_TRANSACTION, detail::QuotedPath(side) +
                                           " holds writes that this read-only folder does not let be folded into the "
                                           "table. Open the table once where it may be written.");
  }
  const std::string journal = path + "-journal";
  if (!Present(journal, st)) return;
  if (!S_ISREG(st.st_mode)) RefuseSideFile(journal, "is not a regular file (a link, a pipe or a device)");
  if (st.st_size == 0 || !Hot(journal)) return;
  if (storageReadOnly)
    RaiseEngineError(AE_TRANSACTION, detail::QuotedPath(journal) +
                                         " holds a transaction that was interrupted, which this read-only folder "
                                         "does not let be rolled back. Open the table once where it may be written.");
  const std::string master = MasterJournalOf(journal);
  if (master.empty()) return;
  const std::string folder = FolderOf(path);
  if (SameFolder(FolderOf(master), folder)) {
    if (!Present(master, st)) return;  // the transaction committed: the journal is left over
    if (!S_ISREG(st.st_mode)) RefuseSideFile(master, "is not a regular file (a link, a pipe or a device)");
    if (st.st_size > kLargestMasterJournal) RefuseSideFile(master, "is too large to be a transaction's record");
    return;
  }
  // Named from another folder: this folder was moved, renamed or copied since the crash. Rolled
  // back here, SQLite would read and remove the other folder's master journal; taken as
  // committed, this folder would keep half. Only a master journal found at neither place means
  // the transaction committed.
  const std::string local = folder + "/" + BaseName(master);
  if (Present(local, st) || Present(master, st))
    RaiseEngineError(AE_TRANSACTION,
                     detail::QuotedPath(path) + " is part of a transaction over several tables that was interrupted in " +
                         detail::QuotedPath(FolderOf(master)) + " (its record " + detail::QuotedPath(BaseName(master)) +
                         "), and its folder was moved, renamed or copied since. Open it once at that place, so that "
                         "the transaction is rolled back there, or restore the folder from a backup.");
}

void CheckNoOldCommitRecord(const std::string& folder) {
  const std::string records = folder + "/.ads-commit";
  struct stat st {};
  if (::lstat(records.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  DIR* dir = ::opendir(records.c_str());
  if (dir == nullptr) return;
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos) {
      found = name;
      break;
    }
  }
  ::closedir(dir);
  if (found.empty()) {
    ::rmdir(records.c_str());  // nothing interrupted: later opens find no folder at all
    return;
  }
  RaiseEngineError(AE_TRANSACTION,
                   "A transaction over several tables of " + detail::QuotedPath(folder) +
                       " was interrupted under the earlier way of committing (its record " +
                       detail::QuotedPath(records + "/" + found) +
                       "): its tables may hold half of it. Open the folder once with the version of the program "
                       "that wrote it, or restore the folder from a backup.");
}

}  // namespace guard
