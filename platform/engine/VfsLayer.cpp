// The calls a file system layer passes down unchanged (see VfsLayer.h).
#include "platform/engine/VfsLayer.h"

namespace vfslayer {

namespace {

// Forwards SQLite's file and VFS calls to the layer below, so that a layer has to write only the
// calls it changes. File methods find their target in the file's FileHead, VFS methods in the
// layer's pAppData. Both hand down the lower object in place of the one they received, because the
// lower code expects its own record, and they return its result untouched. The two builders at the
// end fill the method tables, and a layer overrides entries afterwards.
sqlite3_file* B(sqlite3_file* f) { return Below(f); }

// Closes only the file below; whatever else a layer keeps in its own record has to be released by
// an xClose of its own.
int Close(sqlite3_file* f) { return B(f)->pMethods->xClose(B(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return B(f)->pMethods->xRead(B(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return B(f)->pMethods->xWrite(B(f), b, n, o); }
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return B(f)->pMethods->xTruncate(B(f), size); }
int Sync(sqlite3_file* f, int flags) { return B(f)->pMethods->xSync(B(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return B(f)->pMethods->xFileSize(B(f), size); }
int Lock(sqlite3_file* f, int lock) { return B(f)->pMethods->xLock(B(f), lock); }
int Unlock(sqlite3_file* f, int lock) { return B(f)->pMethods->xUnlock(B(f), lock); }
int CheckReservedLock(sqlite3_file* f, int* out) { return B(f)->pMethods->xCheckReservedLock(B(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return B(f)->pMethods->xFileControl(B(f), op, arg); }
int SectorSize(sqlite3_file* f) { return B(f)->pMethods->xSectorSize(B(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return B(f)->pMethods->xDeviceCharacteristics(B(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return B(f)->pMethods->xShmMap(B(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return B(f)->pMethods->xShmLock(B(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { B(f)->pMethods->xShmBarrier(B(f)); }
int ShmUnmap(sqlite3_file* f, int remove) { return B(f)->pMethods->xShmUnmap(B(f), remove); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return B(f)->pMethods->xFetch(B(f), o, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return B(f)->pMethods->xUnfetch(B(f), o, p); }

// The layer below rides in the layer's application data.
sqlite3_vfs* Down(sqlite3_vfs* layer) { return static_cast<sqlite3_vfs*>(layer->pAppData); }

// The caller's buffer goes down as it is, so the layer below writes its record at the start, where
// a FileHead would lie. Below must not be used on such a file, and a layer that wants its own file
// methods called needs its own xOpen.
int Open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  return Down(v)->xOpen(Down(v), name, file, flags, outFlags);
}
int Delete(sqlite3_vfs* v, const char* name, int syncDir) { return Down(v)->xDelete(Down(v), name, syncDir); }
int Access(sqlite3_vfs* v, const char* name, int flags, int* out) { return Down(v)->xAccess(Down(v), name, flags, out); }
int FullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return Down(v)->xFullPathname(Down(v), name, n, out);
}
void* DlOpen(sqlite3_vfs* v, const char* name) { return Down(v)->xDlOpen(Down(v), name); }
void DlError(sqlite3_vfs* v, int n, char* out) { Down(v)->xDlError(Down(v), n, out); }
void (*DlSym(sqlite3_vfs* v, void* handle, const char* symbol))(void) { return Down(v)->xDlSym(Down(v), handle, symbol); }
void DlClose(sqlite3_vfs* v, void* handle) { Down(v)->xDlClose(Down(v), handle); }
int Randomness(sqlite3_vfs* v, int n, char* out) { return Down(v)->xRandomness(Down(v), n, out); }
int Sleep(sqlite3_vfs* v, int micro) { return Down(v)->xSleep(Down(v), micro); }
int CurrentTime(sqlite3_vfs* v, double* out) { return Down(v)->xCurrentTime(Down(v), out); }
int GetLastError(sqlite3_vfs* v, int n, char* out) { return Down(v)->xGetLastError(Down(v), n, out); }
int CurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return Down(v)->xCurrentTimeInt64(Down(v), out); }

}  // namespace

// Returned by value so that a layer can alter its own copy; that copy must outlive the open files
// whose pMethods point to it.
sqlite3_io_methods PassingMethods() {
  sqlite3_io_methods m{};
  // Version 3 tells SQLite that the shared memory and xFetch methods may be called, so the file
  // below has to supply them too.
  m.iVersion = 3;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  m.xShmMap = ShmMap;
  m.xShmLock = ShmLock;
  m.xShmBarrier = ShmBarrier;
  m.xShmUnmap = ShmUnmap;
  m.xFetch = Fetch;
  m.xUnfetch = Unfetch;
  return m;
}

void MakePassingLayer(sqlite3_vfs& layer, sqlite3_vfs* below, const char* name, int ownFileSize) {
  // The copy brings along what is not set below, such as the path length limit.
  layer = *below;
  // The link belongs to SQLite's list of registered layers, and the copied one would be that of
  // the layer below.
  layer.pNext = nullptr;
  // Only the pointer is kept, so the name must live as long as the layer.
  layer.zName = name;
  // SQLite allocates this many bytes per file: an own record of 24 over a lower one of 120 gives
  // 144, with the lower file starting at byte 24.
  layer.szOsFile = ownFileSize + below->szOsFile;
  // Replaces the copied application data; the layer below still sees its own, since calls pass it
  // its own sqlite3_vfs.
  layer.pAppData = below;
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
  // A layer's calls reach the system only through the layer below.
  layer.xSetSystemCall = nullptr;
  layer.xGetSystemCall = nullptr;
  layer.xNextSystemCall = nullptr;
  // Version 2 covers xCurrentTimeInt64 but not the system call methods, which came with version 3,
  // so SQLite does not use the null pointers.
  layer.iVersion = 2;
}

}  // namespace vfslayer
