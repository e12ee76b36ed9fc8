// The tests' file system layer over SQLite's (see CommitStepVfs.h): every call goes to the layer
// below; a flush or a removal made while a commit is under way first calls the hook, and so does
// every write, truncation, flush and removal while every step is watched.
#include "platform/engine/CommitStepVfs.h"

#include "platform/engine/FolderVfs.h"

#include <sqlcipher/sqlite3.h>

#include <cstring>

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
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps it until the file closes; null for its temporary files
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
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
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); }
int Unlock(sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), o, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File* own = reinterpret_cast<File*>(file);
  own->real = reinterpret_cast<sqlite3_file*>(own + 1);
  own->base.pMethods = nullptr;
  own->name = name;
  if (recorder != nullptr && name != nullptr) recorder->Opening(name, flags);
  const int rc = below->xOpen(below, name, own->real, flags, outFlags);
  // The layer below may have set methods even on failure: they close its file.
  if (own->real->pMethods != nullptr) own->base.pMethods = &methods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  Step();
  const int rc = below->xDelete(below, name, syncDir);
  if (rc == SQLITE_OK && recorder != nullptr) recorder->Removed(name, syncDir != 0);
  return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return below->xAccess(below, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return below->xFullPathname(below, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return below->xDlOpen(below, name); }
void DlError(sqlite3_vfs*, int n, char* out) { below->xDlError(below, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return below->xDlSym(below, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { below->xDlClose(below, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return below->xRandomness(below, n, out); }
int Sleep(sqlite3_vfs*, int micro) { return below->xSleep(below, micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return below->xCurrentTime(below, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return below->xGetLastError(below, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return below->xCurrentTimeInt64(below, out); }

// The layer over the engine's own, set up afresh and registered (as the default only when every
// handle's steps are watched).
bool RegisterLayer(bool asDefault) {
  below = sqlite3_vfs_find(foldervfs::Name());
  if (below == nullptr) return false;
  layer = *below;
  layer.pNext = nullptr;
  layer.zName = kLayerName;
  layer.szOsFile = static_cast<int>(sizeof(File)) + below->szOsFile;
  layer.pAppData = nullptr;
  layer.xOpen = Open;
  layer.xDelete = Delete;
  layer.xAccess = Access;
  layer.xFullPathname = FullPathname;
  layer.xDlOpen = DlOpen;
  layer.xDlError = DlError;
  layer.xDlSym = DlSym;
  layer.xDlClose = DlClose;
  layer.xRandomness = Randomness;
  layer.xSleep = Sleep;
  layer.xCurrentTime = CurrentTime;
  layer.xGetLastError = GetLastError;
  layer.xCurrentTimeInt64 = CurrentTimeInt64;
  layer.xSetSystemCall = nullptr;
  layer.xGetSystemCall = nullptr;
  layer.xNextSystemCall = nullptr;
  layer.iVersion = 2;
  std::memset(&methods, 0, sizeof methods);
  methods.iVersion = 3;
  methods.xClose = Close;
  methods.xRead = Read;
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xSync = Sync;
  methods.xFileSize = FileSize;
  methods.xLock = Lock;
  methods.xUnlock = Unlock;
  methods.xCheckReservedLock = CheckReservedLock;
  methods.xFileControl = FileControl;
  methods.xSectorSize = SectorSize;
  methods.xDeviceCharacteristics = DeviceCharacteristics;
  methods.xShmMap = ShmMap;
  methods.xShmLock = ShmLock;
  methods.xShmBarrier = ShmBarrier;
  methods.xShmUnmap = ShmUnmap;
  methods.xFetch = Fetch;
  methods.xUnfetch = Unfetch;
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
