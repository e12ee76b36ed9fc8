// The tests' file system layer over SQLite's (see CommitStepVfs.h): every call goes to the layer
// below; a flush or a removal made while a commit is under way first calls the hook, and so does
// every write, truncation, flush and removal while every step is watched.
#include "platform/engine/CommitStepVfs.h"

#include "platform/engine/FolderVfs.h"
#include "platform/engine/VfsLayer.h"

#include <sqlcipher/sqlite3.h>

namespace commitstepvfs {

namespace {

Hook hook = nullptr;
bool committing = false;
Hook everyStepHook = nullptr;  // set instead of hook while every step is watched
constexpr const char* kLayerName = "ads-commit-steps";
int step = 0;
sqlite3_vfs* below = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods;
Recorder* recorder = nullptr;

// A write or truncation: a step only while every step is watched.
void WriteStep() {
  if (everyStepHook != nullptr) everyStepHook(++step);
}

void Step() {
  if (committing && hook != nullptr) hook(++step);
  WriteStep();
}

void RestartSteps() { step = 0; }

struct File {
  vfslayer::FileHead head;
  const char* name;  // SQLite keeps it until the file closes; null for its temporary files
};

sqlite3_file* Real(sqlite3_file* file) { return vfslayer::Below(file); }

int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  WriteStep();
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  WriteStep();
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  Step();
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  const char* name = reinterpret_cast<File*>(f)->name;
  if (rc == SQLITE_OK && recorder != nullptr && name != nullptr) recorder->Synced(name);
  return rc;
}
int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File* own = reinterpret_cast<File*>(file);
  own->head.real = reinterpret_cast<sqlite3_file*>(own + 1);
  own->head.base.pMethods = nullptr;
  own->name = name;
  if (recorder != nullptr && name != nullptr) recorder->Opening(name, flags);
  const int rc = below->xOpen(below, name, own->head.real, flags, outFlags);
  // The layer below may have set methods even on failure: they close its file.
  if (own->head.real->pMethods != nullptr) own->head.base.pMethods = &methods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  Step();
  const int rc = below->xDelete(below, name, syncDir);
  if (rc == SQLITE_OK && recorder != nullptr) recorder->Removed(name, syncDir != 0);
  return rc;
}

// The layer over the engine's own, set up afresh and registered (as the default only when every
// handle's steps are watched).
bool RegisterLayer(bool asDefault) {
  below = sqlite3_vfs_find(foldervfs::Name());
  if (below == nullptr) return false;
  vfslayer::MakePassingLayer(layer, below, kLayerName, static_cast<int>(sizeof(File)));
  layer.xOpen = Open;
  layer.xDelete = Delete;
  methods = vfslayer::PassingMethods();
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xSync = Sync;
  return sqlite3_vfs_register(&layer, asDefault ? 1 : 0) == SQLITE_OK;
}

}  // namespace

// Registered while a hook is set and taken back when it is cleared, so programs without one
// never see the layer.
void SetHook(Hook h) {
  // Taking a layer out does not start SQLite as the other calls do: before any handle is open its
  // mutexes are not there yet.
  sqlite3_initialize();
  sqlite3_vfs_unregister(&layer);
  everyStepHook = nullptr;
  hook = h != nullptr && RegisterLayer(false) ? h : nullptr;
}

void SetEveryStepHook(Hook h) {
  sqlite3_initialize();
  sqlite3_vfs_unregister(&layer);
  hook = nullptr;
  RestartSteps();
  everyStepHook = h != nullptr && RegisterLayer(true) ? h : nullptr;
}

const char* VfsName() { return sqlite3_vfs_find(kLayerName) != nullptr ? kLayerName : nullptr; }

const char* EveryStepVfsName() { return everyStepHook != nullptr ? kLayerName : nullptr; }

void SetRecorder(Recorder* r) { recorder = r; }

void BeforeCommit() {
  if (hook != nullptr) {
    step = 0;
    hook(0);
  }
  committing = true;
}

void AfterCommit() {
  committing = false;
  if (hook != nullptr) hook(++step);
}

}  // namespace commitstepvfs
