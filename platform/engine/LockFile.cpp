// Open-file-description locks on the folder's lock file, and on the table's own file for its
// table lock.
#include "platform/engine/LockFile.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/LockHolders.h"
#include "platform/engine/TableFile.h"
#include "platform/engine/TablePath.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex lockMutex;
constexpr std::size_t kCounterSlots = 8192;
constexpr off_t kCounterBytes = kCounterSlots * sizeof(std::uint64_t);

// The folder's lock file descriptor, or -1 for tables that live in memory.
int LockFd(const TableFile& file) {
  if (file.Path().empty() || file.Path()[0] != '/') return -1;
  static std::map<std::string, int> fds;
  static pid_t owner = CurrentProcess();
  std::string folder = detail::ParentFolder(file.Path());
  std::lock_guard lock(lockMutex);
  // A forked child shares its parent's descriptions and with them the locks: it opens its own.
  if (owner != CurrentProcess()) {
    fds.clear();
    owner = CurrentProcess();
  }
  auto it = fds.find(folder);
  if (it != fds.end()) return it->second;
  int fd = open((folder + "/.ads.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = open((folder + "/.ads.lock").c_str(), O_RDONLY | O_CLOEXEC);
  fds.emplace(folder, fd);
  return fd;
}

// A descriptor of the table's own file, for its table lock: a lock on the folder's lock file
// alone would be lost to a program started after someone deleted that file. It is opened by the
// first table lock of the file in this process and never closed while the file stays in place,
// since closing any descriptor of a file drops the POSIX locks SQLite holds on it in this process
// (in WAL mode, the shared lock each open handle keeps). -1 for tables that live in memory and
// files this process cannot open.
struct TableFd {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
};

// With `recheck`, opens the file, or compares the file now at the path with the one open and
// opens the new one when the file was replaced (a rewrite renames a new file over the old one).
// Without, only the descriptor already open.
int TableLockFd(const TableFile& file, bool recheck) {
  if (file.Path().empty() || file.Path()[0] != '/') return -1;
  static std::map<std::string, TableFd> fds;
  static pid_t owner = CurrentProcess();
  std::lock_guard lock(lockMutex);
  // A forked child shares its parent's descriptions and with them the locks: it opens its own.
  if (owner != CurrentProcess()) {
    fds.clear();
    owner = CurrentProcess();
  }
  auto it = fds.find(file.Path());
  if (!recheck) return it != fds.end() ? it->second.fd : -1;
  struct stat now {};
  const bool there = stat(file.Path().c_str(), &now) == 0;
  if (it != fds.end()) {
    if (!there || (it->second.fd >= 0 && now.st_dev == it->second.device && now.st_ino == it->second.inode))
      return it->second.fd;
    // The old file is gone from the path: nobody opens it again, so dropping its locks is harmless.
    if (it->second.fd >= 0) close(it->second.fd);
    fds.erase(it);
  }
  TableFd opened;
  opened.fd = open(file.Path().c_str(), O_RDWR | O_CLOEXEC);
  if (opened.fd < 0) opened.fd = open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (opened.fd >= 0 && fstat(opened.fd, &info) == 0) {
    opened.device = info.st_dev;
    opened.inode = info.st_ino;
  }
  fds.emplace(file.Path(), opened);
  return opened.fd;
}

std::string LockFilePath(const TableFile& file) {
  return detail::ParentFolder(file.Path()) + "/.ads.lock";
}

// The counters of a folder's tables, mapped once per process and kept (a forked child shares the
// mapping, as it should), with the watch on the lock file they were mapped from.
struct CounterMapping {
  std::uint64_t* at = nullptr;
  bool writable = false;
  LockFileWatch* watch = nullptr;
};

CounterMapping CounterArea(const TableFile& file) {
  static std::map<std::string, CounterMapping> areas;
  // Kept for the process's life, as the mappings: the counters of tables still open point at them.
  static std::deque<LockFileWatch> watches;
  int fd = LockFd(file);
  if (fd < 0) return {};
  std::string folder = detail::ParentFolder(file.Path());
  std::lock_guard lock(lockMutex);
  auto it = areas.find(folder);
  // A table opened after the lock file was replaced maps the file now at the path. Kept on the old
  // one, each of its writes would map the new file for one raise and nothing it read could be
  // trusted, for the rest of the process.
  struct Descriptor {
    int fd = -1;
    ~Descriptor() {
      if (fd >= 0) close(fd);
    }
  } replacement;
  if (it != areas.end()) {
    if (it->second.watch == nullptr || it->second.watch->StillMapped()) return it->second;
    // Not blocking on a pipe left under the name, and taking a plain file only.
    const std::string path = LockFilePath(file);
    replacement.fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (replacement.fd < 0) replacement.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat found {};
    if (replacement.fd < 0 || fstat(replacement.fd, &found) != 0 || !S_ISREG(found.st_mode)) return it->second;
    fd = replacement.fd;
  }
  const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  if (known && mode == O_RDWR) {
    // Grown, never shrunk, with its blocks reserved: a write to a hole of a shared mapping on a
    // full disk kills the process. Another process may be growing it at the same time, and one
    // grown with holes by an earlier engine is filled in.
    const int reserved = posix_fallocate(fd, 0, kCounterBytes);
    if (reserved == ENOSPC || reserved == EDQUOT)
      RaiseEngineError(AE_STORAGE, "\"" + folder + "\": the disk is full; its lock file \".ads.lock\" has no room.");
    if (reserved == 0 || (info.st_size < kCounterBytes && ftruncate(fd, kCounterBytes) == 0)) info.st_size = kCounterBytes;
  } else if (known && lseek(fd, 0, SEEK_HOLE) < kCounterBytes) {
    info.st_size = 0;  // a file system in memory that is full kills a reader of a hole too: read as 0
  }
  CounterMapping mapping;
  // Mapped through a description of its own, opened again from the same file: a mapping can
  // outlive its process's end for a moment (whoever lets its memory go last frees it), and the open
  // and record locks on the lock file's own description must not live on with it.
  const int mapFd = known ? open(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode | O_CLOEXEC) : -1;
  if (mapFd >= 0 && info.st_size >= kCounterBytes) {
    void* map = mmap(nullptr, static_cast<std::size_t>(kCounterBytes), mode == O_RDWR ? PROT_READ | PROT_WRITE : PROT_READ,
                     MAP_SHARED, mapFd, 0);
    if (map != MAP_FAILED) {
      mapping.at = static_cast<std::uint64_t*>(map);
      mapping.watch = &watches.emplace_back(LockFilePath(file), info.st_dev, info.st_ino);
    }
  }
  if (mapFd >= 0) close(mapFd);
  mapping.writable = mapping.at != nullptr && mode == O_RDWR;
  if (it != areas.end() && mapping.at == nullptr) return it->second;
  areas.insert_or_assign(folder, mapping);
  return mapping;
}

off_t OpenByte(const TableFile& file) { return static_cast<off_t>(file.TableId() & 0x3FFFFFFF) << 32; }
// Above every table's open and record bytes.
off_t TableLockByte(const TableFile& file) { return (off_t{1} << 62) + static_cast<off_t>(file.TableId() & 0x3FFFFFFF); }
// In the table's own file: far above the bytes SQLite locks (from 1 GiB up).
constexpr off_t kTableFileLockByte = off_t{1} << 62;
// The bytes of records 0 to 2^32 - 2, short of the next table's open byte.
constexpr off_t kRecordBytes = (off_t{1} << 32) - 1;

struct flock Range(short type, off_t byte, off_t length = 1) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = byte;
  l.l_len = length;
  return l;
}

// Whether another process holds a lock on any of the bytes.
bool HeldElsewhere(int fd, off_t byte, off_t length = 1) {
  if (fd < 0) return false;
  struct flock l = Range(F_WRLCK, byte, length);
  if (fcntl(fd, F_OFD_GETLK, &l) != 0) return false;
  return l.l_type != F_UNLCK;
}

// `held` tells whether the lock was taken for real (or needs none: a table in memory).
bool TryLock(int fd, short type, off_t byte, bool* held = nullptr) {
  if (held != nullptr) *held = fd < 0;
  if (fd < 0) return true;
  struct flock l = Range(type, byte);
  if (fcntl(fd, F_OFD_SETLK, &l) == 0) {
    if (held != nullptr) *held = true;
    return true;
  }
  if (errno != EBADF) return false;
  // A lock file this process may only read carries no write lock. Such a process changes no
  // table, so the byte being free is all an exclusive open needs.
  l = Range(type, byte);
  return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type == F_UNLCK;
}

void Unlock(int fd, off_t byte) {
  if (fd < 0) return;
  struct flock l = Range(F_UNLCK, byte);
  fcntl(fd, F_OFD_SETLK, &l);
}

}  // namespace

namespace {

// " Held by user ann (process 4711)." for the holders of a byte of the folder's lock file and,
// where given, of the table's own file; empty when none can be told.
std::string HeldBy(const TableFile& file, off_t byte, bool writeOnly, off_t ownByte = -1) {
  std::vector<LockQuery> queries{{LockFilePath(file), static_cast<long long>(byte), writeOnly}};
  if (ownByte >= 0) queries.push_back({file.Path(), static_cast<long long>(ownByte), true});
  const std::string holders = LockHolders(queries);
  return holders.empty() ? std::string() : " Held by " + holders + ".";
}

}  // namespace

std::string TableLockHeldBy(const TableFile& file) { return HeldBy(file, TableLockByte(file), true, kTableFileLockByte); }

std::string RecordLockHeldBy(const TableFile& file, UNSIGNED32 recno) {
  const std::string record = HeldBy(file, OpenByte(file) + 1 + recno, true);
  return record.empty() ? TableLockHeldBy(file) : record;
}

bool FileSystemRefusesLocks(const std::string& path) {
  const std::filesystem::path at(path);
  const std::string folder = at.has_parent_path() ? at.parent_path().string() : std::string(".");
  int fd = open((folder + "/.ads.lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock l = Range(F_RDLCK, 0);
  const bool refused = fcntl(fd, F_OFD_GETLK, &l) != 0 && errno == ENOLCK;
  close(fd);
  return refused;
}

bool AcquireOpenLock(const TableFile& file, bool exclusive, bool first) {
  if (!exclusive && !first) return false;  // this process already holds the shared lock
  const int fd = LockFd(file);
  bool held = false;
  if (!TryLock(fd, exclusive ? F_WRLCK : F_RDLCK, OpenByte(file), &held)) {
    if (errno == ENOLCK)
      RaiseEngineError(AE_NOT_SUPPORTED, "\"" + file.Path() + "\": its file system takes no locks (" +
                                             std::strerror(ENOLCK) + "), so the table cannot be shared safely.");
    RaiseEngineError(AE_TABLE_IN_USE, "\"" + file.Path() + "\" is open in another program." +
                                          HeldBy(file, OpenByte(file), !exclusive));
  }
  return exclusive && held;
}

void ReleaseOpenLock(const TableFile& file, bool exclusive) {
  TableFile& shared = const_cast<TableFile&>(file);
  int fd = LockFd(file);
  if (shared.Share().opens == 0) Unlock(fd, OpenByte(file));
  else if (exclusive) TryLock(fd, F_RDLCK, OpenByte(file));
}

void AcquireRecordLock(const TableFile& file, UNSIGNED32 recno) {
  const int fd = LockFd(file);
  const off_t byte = OpenByte(file) + 1 + recno;
  if (!TryLock(fd, F_WRLCK, byte))
    RaiseEngineError(AE_RECORD_LOCKED,
                     "Record " + std::to_string(recno) + " is locked by another program." + HeldBy(file, byte, true));
  // Taken before looking, as AcquireTableLock does the other way round: of two processes racing,
  // at least one sees the other.
  if (HeldElsewhere(fd, TableLockByte(file))) {
    Unlock(fd, byte);
    RaiseEngineError(AE_RECORD_LOCKED, "\"" + file.Path() + "\" is locked by another program.");
  }
}

void ReleaseRecordLock(const TableFile& file, UNSIGNED32 recno) { Unlock(LockFd(file), OpenByte(file) + 1 + recno); }

bool RecordLockedElsewhere(const TableFile& file, UNSIGNED32 recno) {
  const int fd = LockFd(file);
  return HeldElsewhere(fd, OpenByte(file) + 1 + recno) || HeldElsewhere(fd, TableLockByte(file));
}

void AcquireTableLock(const TableFile& file) {
  const int fd = LockFd(file);
  const int own = TableLockFd(file, true);
  if (!TryLock(fd, F_WRLCK, TableLockByte(file)))
    RaiseEngineError(AE_TABLE_LOCKED, "\"" + file.Path() + "\" is locked by another program." +
                                          HeldBy(file, TableLockByte(file), true, kTableFileLockByte));
  if (!TryLock(own, F_WRLCK, kTableFileLockByte)) {
    Unlock(fd, TableLockByte(file));
    RaiseEngineError(AE_TABLE_LOCKED, "\"" + file.Path() + "\" is locked by another program." +
                                          HeldBy(file, TableLockByte(file), true, kTableFileLockByte));
  }
  if (HeldElsewhere(fd, OpenByte(file) + 1, kRecordBytes)) {
    Unlock(own, kTableFileLockByte);
    Unlock(fd, TableLockByte(file));
    RaiseEngineError(AE_TABLE_LOCKED, "Records of \"" + file.Path() + "\" are locked by another program.");
  }
}

void ReleaseTableLock(const TableFile& file) {
  Unlock(TableLockFd(file, false), kTableFileLockByte);
  Unlock(LockFd(file), TableLockByte(file));
}

bool TableLockedElsewhere(const TableFile& file) { return HeldElsewhere(LockFd(file), TableLockByte(file)); }

namespace {

pid_t currentProcess = getpid();
const int forkWatch = pthread_atfork(nullptr, nullptr, [] { currentProcess = getpid(); });

}  // namespace

pid_t CurrentProcess() {
  (void)forkWatch;
  return currentProcess;
}

namespace {

std::atomic<std::uint64_t> lockFileLooks{0};

std::int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::uint64_t LockFileLooks() { return lockFileLooks.load(std::memory_order_relaxed); }

bool LockFileWatch::StillMapped() {
  const std::int64_t sameAt = sameAt_.load(std::memory_order_acquire);
  if (sameAt == kReplaced) return false;
  if (sameAt != kNeverLooked && MonotonicNanoseconds() - sameAt < std::chrono::nanoseconds(kRecheckInterval).count())
    return true;
  return StillMappedNow();
}

bool LockFileWatch::StillMappedNow() {
  // The time is taken before the look, so a kept answer is never older than the interval says.
  const std::int64_t now = MonotonicNanoseconds();
  lockFileLooks.fetch_add(1, std::memory_order_relaxed);
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
    sameAt_.store(kReplaced, std::memory_order_release);
    return false;
  }
  // A later look's time stays, and so does another thread's finding that the file was replaced.
  std::int64_t seen = sameAt_.load(std::memory_order_acquire);
  while (seen != kReplaced && (seen == kNeverLooked || seen < now) &&
         !sameAt_.compare_exchange_weak(seen, now, std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  return seen != kReplaced;
}

ChangeCounter::ChangeCounter(const TableFile& file) {
  if (file.Path().empty() || file.Path()[0] != '/') return;  // in memory: no other process sees it
  local_ = false;
  lockPath_ = LockFilePath(file);
  slot_ = (file.TableId() * 0x9E3779B97F4A7C15ULL >> 51) % kCounterSlots;
  const CounterMapping mapping = CounterArea(file);
  if (mapping.at == nullptr) return;
  at_ = mapping.at + slot_;
  writable_ = mapping.writable;
  watch_ = mapping.watch;
}

void ChangeCounter::RaiseAtPath() const {
  const int fd = open(lockPath_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;  // none there, or not ours to write: its readers are told nothing
  struct stat info {};
  const long page = sysconf(_SC_PAGESIZE);
  const off_t at = static_cast<off_t>(slot_ * sizeof(std::uint64_t));
  const off_t pageStart = page > 0 ? at - at % page : 0;
  if (fstat(fd, &info) == 0 && info.st_size >= kCounterBytes && page > 0 &&
      !(watch_ != nullptr && info.st_dev == watch_->Device() && info.st_ino == watch_->Inode()) &&
      posix_fallocate(fd, pageStart, page) == 0) {
    // Its own descriptor, closed at once: the locks this process holds are on other descriptions.
    void* map = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE, MAP_SHARED, fd, pageStart);
    if (map != MAP_FAILED) {
      __atomic_add_fetch(reinterpret_cast<std::uint64_t*>(static_cast<char*>(map) + (at - pageStart)), 1, __ATOMIC_ACQ_REL);
      munmap(map, static_cast<std::size_t>(page));
    }
  }
  close(fd);
}
