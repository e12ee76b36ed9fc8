// Commits over several table files. Each table file is a database of its own and commits on its
// own, so a transaction that wrote several is made all-or-none by an intent record: before the
// first file commits, `<folder>/.ads-commit/<id>` lists the files, and each file commits with the
// undo log of its part (TableFile's undo log) marked with the id. Removing the record is the
// moment the transaction happens. A record still there when its folder's lock is free belongs to
// a commit that never finished (its process died, or the disk filled): each file that committed
// its part is put back from its undo log before its rows are read again, so the transaction did
// not happen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace commitintent {

// The folder's lock for commits over several files and for undoing interrupted ones. A
// committer holds it from before its record is written until it is removed, so a record found
// under the lock is one whose committer is gone. A lock on an open file: it goes with its process.
class FolderLock {
 public:
  // Throws AE_STORAGE when the lock cannot be taken (nor, with create, its folder made). Without
  // wait, a lock held elsewhere is not taken (Held() is false).
  FolderLock(const std::string& folder, bool create, bool wait = true);
  ~FolderLock();
  bool Held() const { return fd_ >= 0; }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The raw keys of encrypted tables by path: their parts can be undone only with them.
using Keys = std::map<std::string, std::string>;

std::uint64_t NewCommitId();
// Written and flushed to the disk, or throws AE_STORAGE naming the record and the cause.
void WriteIntent(const std::string& folder, std::uint64_t id, const std::vector<std::string>& paths);
// False when it could not be removed.
bool RemoveIntent(const std::string& folder, std::uint64_t id);
bool IntentExists(const std::string& folder, std::uint64_t id);
// Whether the folder has an intent record at all: one look at the disk when it has none.
bool AnyIntent(const std::string& folder);

// Flushes a table file and its journal (and those of its encrypted rows) to the disk, so that a
// power cut cannot take back a part the record is about to call done.
void SyncTableFile(const std::string& path);

// Undoes the committed parts of the folder's interrupted commits that can be undone now (an
// encrypted table's only with its key) and forgets records with nothing left to undo. Throws the
// error that kept the part of `path` from being undone; other files' failures wait for their
// own next open.
enum class Committer {
  kWait,    // a committer at work is waited for: its parts may be undone once it is gone
  kLeave,   // a committer at work is left to finish or undo its own commit (opens, so readers never wait)
  kIsThis,  // the caller holds the folder's lock
};
void UndoInterrupted(const std::string& folder, const Keys& keys, const std::string& path, Committer committer);

// For tests: called at each step of a commit over several files: 0 before anything is written, 1
// once the record is written, then after each file's commit, then once the record is removed.
using StepHook = void (*)(int step);
void SetStepHook(StepHook hook);
void Step(int step);

}  // namespace commitintent
