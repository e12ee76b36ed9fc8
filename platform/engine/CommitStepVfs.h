// For tests: a file system layer over the engine's own (FolderVfs.h) that calls a hook before each flush and each
// removal of a file while a transaction commits, so a test can stop or kill a program inside
// SQLite's commit, or fill its disk there; or before every write, flush and removal, to stop a
// program inside the rollback of a hot journal. Installed only once a hook is set.
#pragma once

namespace commitstepvfs {

using Hook = void (*)(int step);
void SetHook(Hook hook);
// The layer's name for sqlite3_open_v2 while a hook is set; null otherwise.
const char* VfsName();
// For tests of what the next open does with a commit a crash interrupted (SQLite rolls its hot
// journals back): the layer becomes the default file system, so every handle opened from now on
// goes through it, and the hook is called before every write, truncation, flush and removal of a
// file, numbered from 1, inside a commit or not. Null takes the layer back, as SetHook(nullptr).
void SetEveryStepHook(Hook hook);
// The layer's name while every step is watched; null otherwise.
const char* EveryStepVfsName();
// Around a commit: step 0 before it, the layer's steps inside, and one more once it is over.
void BeforeCommit();
void AfterCommit();

// For tests that rebuild what a power cut leaves: told of each file the layer opens (before the
// open), flushes (after a flush that succeeded) and removes (after), inside a commit or not.
class Recorder {
 public:
  virtual void Opening(const char* path, int flags) = 0;
  virtual void Synced(const char* path) = 0;
  virtual void Removed(const char* path, bool syncDir) = 0;

 protected:
  ~Recorder() = default;
};
void SetRecorder(Recorder* recorder);

}  // namespace commitstepvfs
