// Locks between processes: one lock file per database folder (".ads.lock"), opened once per process
// and kept open, with open-file-description locks on bytes that stand for a table's open mode and
// its records. The SQLite files themselves carry only the table lock, on a descriptor kept open for
// the process's life: closing any descriptor of a file would drop its POSIX locks under SQLite's
// feet. The file's first 64 KiB are shared memory besides: the tables' change counters
// (ChangeCounter).
#pragma once

#include "platform/engine/Ace.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <sys/types.h>

class TableFile;

// Throws AE_TABLE_IN_USE when another process holds a conflicting open. `first` is true when
// this process has no other open of the file. Answers whether an exclusive open holds its write
// lock for real (a lock file this process may only read carries none; a table in memory needs none).
bool AcquireOpenLock(const TableFile& file, bool exclusive, bool first);
// Called after the process's open count of the file went down.
void ReleaseOpenLock(const TableFile& file, bool exclusive);
// Throws AE_RECORD_LOCKED when another process holds the record's lock.
// Byte (id << 32) stands for the table's opens (shared: read lock, exclusive: write lock), byte (id
// << 32) + 1 + n for record n, and byte 2^62 + id for the table lock. Locks of this process never
// conflict with each other; the in-process rules are kept in TableShare. Record locks, open modes
// and the checks of a change against the table lock rest on the lock file alone.
void AcquireRecordLock(const TableFile& file, UNSIGNED32 recno);
void ReleaseRecordLock(const TableFile& file, UNSIGNED32 recno);
// Also true while another process holds the table lock.
bool RecordLockedElsewhere(const TableFile& file, UNSIGNED32 recno);
// Throws AE_TABLE_LOCKED when another process holds the table lock or a record lock of the table.
// Keeps the table's rows to one process: while another process holds it, this process can take
// neither it nor a record lock of the table, and its changes to rows are refused as changes to
// locked records are. It is held on the table's own file too (a byte far above those SQLite locks),
// so a program that finds the folder's lock file deleted or replaced cannot take it either. Being a
// lock on open files, it goes when its process ends, however it ends.
void AcquireTableLock(const TableFile& file);
void ReleaseTableLock(const TableFile& file);
bool TableLockedElsewhere(const TableFile& file);
// " Held by user ann (process 4711)." for whoever holds the table lock, where that can be told;
// else empty. For the message of a refusal.
std::string TableLockHeldBy(const TableFile& file);
// The same for a record's lock (or the table lock that stands for every record).
std::string RecordLockHeldBy(const TableFile& file, UNSIGNED32 recno);
// This process's id without a system call, kept right in a forked child.
pid_t CurrentProcess();
// Whether the file system of `path` (a file, or the folder it is in) takes no byte locks at all,
// as NFS without its lock service answers ("No locks available"). SQLite reports that as a busy
// database; asked on that path only, to tell the two apart. Probes the folder's lock file, or the
// folder, never the file itself: closing a descriptor of a file drops the process's POSIX locks
// on it.
bool FileSystemRefusesLocks(const std::string& path);

// Whether the lock file a folder's counters were mapped from is still the one at the folder's
// path. Looking costs a stat call, and a walk asks at every row, so an answer found is kept for
// kRecheckInterval by the monotonic clock: after the file is replaced, answers are at most that
// old, as any read made that long ago. Once the file was found replaced the answer is no for
// good, since the mapping stays stale. Shared by the folder's tables and safe from any thread.
class LockFileWatch {
 public:
  static constexpr std::chrono::milliseconds kRecheckInterval{1};

  LockFileWatch(std::string path, dev_t device, ino_t inode) : path_(std::move(path)), device_(device), inode_(inode) {}
  // The answer of a look made at most kRecheckInterval ago, or of one made now.
  bool StillMapped();
  // Looks now.
  bool StillMappedNow();
  dev_t Device() const { return device_; }
  ino_t Inode() const { return inode_; }

 private:
  static constexpr std::int64_t kReplaced = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kNeverLooked = kReplaced + 1;

  const std::string path_;
  const dev_t device_;
  const ino_t inode_;
  // When a look last found the mapped file at the path (monotonic nanoseconds), or one of the two
  // marks above.
  std::atomic<std::int64_t> sameAt_{kNeverLooked};
};

// How many times this process has looked at a folder's path for its lock file's identity.
std::uint64_t LockFileLooks();

// The table's change counter in the folder's lock file. Without a lock file this process can map
// (a folder it may not write that has none) it reads 0 and is never raised.
//
// The counter is mapped once per folder per process, and again by a table opened after the file
// was replaced, so it speaks for the lock file that was at the folder's path when its table was
// opened. Once that file is deleted, or replaced by another program's new one,
// other processes raise a counter this one no longer reads: Trusted() then says no (at most
// LockFileWatch::kRecheckInterval later), and whoever keeps values by the stamp reads afresh. A
// raise looks at the path at once and reaches the file now there too, so the processes that
// mapped the new file still see this one's changes.
// A slot chosen by the table's id (tables sharing a slot only see each other's changes as extra
// re-reads), which the engine's writers in every process raise after each change they make.
class ChangeCounter {
 public:
  ChangeCounter() = default;
  explicit ChangeCounter(const TableFile& file);
  std::uint64_t Read() const { return at_ ? __atomic_load_n(at_, __ATOMIC_ACQUIRE) : 0; }
  void Raise() {
    RaiseMapped();
    if (!local_ && !(watch_ != nullptr && watch_->StillMappedNow())) RaiseAtPath();
  }
  // Only the mapped counter, without looking at the path: for a change no other process can see
  // yet, whose commit raises it again through Raise.
  void RaiseMapped() {
    if (writable_) __atomic_add_fetch(at_, 1, __ATOMIC_ACQ_REL);
  }
  // Whether Read follows every process's changes: the table lives in this process's memory, or
  // its counter is mapped from the lock file that is still at the folder's path, as
  // LockFileWatch::StillMapped says: no system call inside its interval.
  bool Trusted() const { return local_ || (watch_ != nullptr && watch_->StillMapped()); }

 private:
  void RaiseAtPath() const;

  std::uint64_t* at_ = nullptr;
  bool writable_ = false;
  bool local_ = true;
  std::size_t slot_ = 0;
  LockFileWatch* watch_ = nullptr;  // the folder's, kept for the process's life; null when not mapped
  std::string lockPath_;
};
