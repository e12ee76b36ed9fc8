// The engine's process-wide state behind the call interface: handles (32-bit, never reused) for
// connections, cursors and index orders, and the settings. Every call runs under one mutex.
#pragma once

#include "platform/engine/Cursor.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/EngineMutex.h"
#include "platform/engine/StorageBackend.h"
#include "platform/engine/TestHook.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Statement.h"

// The remaining names of a table listing (AdsFindFirstTable / AdsFindNextTable).
struct FindList {
  ADSHANDLE connection = 0;
  std::vector<std::string> names;
  std::size_t next = 0;
};

struct ConnectionObject {
  std::unique_ptr<StorageBackend> backend;  // a folder of table files, or a server's schema
  // The folder of the table files; refused where the company has none.
  const std::string& Folder() const { return backend->Folder(); }
  std::vector<ADSHANDLE> cursors;
  std::vector<ADSHANDLE> statements;
  // One SQLite handle per table file and open mode, shared by the connection's cursors, so a
  // transaction on the connection covers every cursor's writes to that file.
  std::map<std::string, std::shared_ptr<TableFile>> files;
  // After the files, so that it ends (rolled back, its files back on their own handles) first.
  ConnectionTransaction transaction;
  std::unique_ptr<Dictionary> dictionary;  // set for connections to a data dictionary
  bool readOnly = false;                   // every file opened read-only, changes refused
};

struct CursorObject {
  ADSHANDLE connection = 0;
  std::unique_ptr<Cursor> cursor;
  UNSIGNED32 options = 0;
  std::string password;
  UNSIGNED16 kind = ADS_TABLE;  // ADS_CURSOR for SQL results
  int naturalOrder = -1;        // the order of the cursor handle itself; -1 is record order
  std::unique_ptr<IndexOrder> sortOrder;  // or an ORDER BY that no index serves
  // A SELECT of listed columns shows only those: the table field behind each and its name.
  std::vector<int> columns;
  std::vector<std::string> columnNames;

  // The table field a reference names, through the listed columns when there are some.
  int FieldIndex(const AdsFieldRef& ref) const {
    if (ref.name != nullptr)
      for (const NameHit& hit : nameHits_)
        if (hit.text == ref.name && SpellsName(ref.name, *hit.name)) return hit.index;
    return FieldIndexLookedUp(ref);
  }
  UNSIGNED16 FieldCount() const {
    return static_cast<UNSIGNED16>(columns.empty() ? cursor->Schema().Fields().size() : columns.size());
  }
  // The name the field shows under (1-based number).
  std::string FieldName(UNSIGNED16 number) const;

 private:
  // Whether the C text is the name, byte for byte; reads the text no further than its end.
  static bool SpellsName(const char* text, const std::string& name) {
    for (std::size_t k = 0; k <= name.size(); ++k)
      if (text[k] != name.c_str()[k]) return false;
    return true;
  }
  int FieldIndexLookedUp(const AdsFieldRef& ref) const;
  int LookUpField(const AdsFieldRef& ref, const std::string*& exactName) const;
  // Names looked up before, by the caller's pointer: a walk passes the same names every row. An
  // entry counts only while the text there still is the name it found, byte for byte.
  struct NameHit {
    const char* text = nullptr;
    const std::string* name = nullptr;
    int index = 0;
  };
  mutable NameHit nameHits_[8];
  mutable unsigned nextNameHit_ = 0;
};

struct IndexObject {
  ADSHANDLE cursor = 0;
  int order = 0;
};

// What a handle given to a navigation or field call stands for.
struct CursorTarget {
  CursorObject* object;
  Cursor* cursor;
  IndexOrder* order;  // null for the cursor's own (physical) order
};

namespace detail {
// What every call touches before its own work: the lock, and the handle looked up last. Handles
// are never reused, so that handle keeps its target until cursors or orders come or go, and a
// walk asks for the same handle over and over; 0, which a failed open gives, is none looked up
// and never answered from here. Constant-initialised, so that a call reaches them
// without passing the guard of the engine object's first use; the look-up is read and written
// under the lock only.
struct EngineGate {
  // No handle is ever this one; 0 is what a failed open leaves, and must find no target.
  static constexpr ADSHANDLE kNoHandle = ~ADSHANDLE{0};
  EngineMutex mutex;
  ADSHANDLE lastHandle = kNoHandle;
  CursorTarget lastTarget{};
};
inline constinit EngineGate engineGate;
}  // namespace detail

class Engine {
 public:
  static Engine& Instance() {
    static Engine engine;
    return engine;
  }

  ADSHANDLE NewHandle();

  std::map<ADSHANDLE, ConnectionObject> connections;
  std::map<ADSHANDLE, std::unique_ptr<CursorObject>> cursors;
  std::map<ADSHANDLE, IndexObject> indexes;
  std::map<ADSHANDLE, std::unique_ptr<Statement>> statements;
  std::map<ADSHANDLE, std::unique_ptr<FindList>> finds;

  UNSIGNED16 decimals = 2;
  UNSIGNED16 showDeleted = 0;
  UNSIGNED16 serverTypes = ADS_LOCAL_SERVER;

  ConnectionObject& ConnectionOf(ADSHANDLE handle);
  // A cursor or one of its indexes.
  [[gnu::always_inline]] static CursorTarget Target(ADSHANDLE handle) {
    const detail::EngineGate& gate = detail::engineGate;
    return handle == gate.lastHandle && handle != 0 ? gate.lastTarget : Instance().LookUpTarget(handle);
  }
  CursorTarget CursorOnly(ADSHANDLE handle);  // a cursor handle
  CursorTarget IndexOnly(ADSHANDLE handle);   // an index handle
  void CloseCursor(ADSHANDLE handle);
  // The connection's handle on a table file (path canonical, UTF-8), opened on first use.
  std::shared_ptr<TableFile> PooledFile(ADSHANDLE connection, const std::string& path, bool readOnly,
                                        const detail::Sighting* seen = nullptr);
  // Throws AE_READ_ONLY for a read-only connection.
  void RequireWritable(ADSHANDLE connection);
  // The password a dictionary connection holds for a table file (canonical path); empty when none.
  std::string DictionaryPassword(ADSHANDLE connection, const std::string& path);
  // Registers a cursor object with its index handles; answers its handle.
  ADSHANDLE AddCursor(ADSHANDLE connection, std::unique_ptr<CursorObject> object);
  // An order of an index file joins a cursor's orders; answers its handle.
  ADSHANDLE AddOrder(ADSHANDLE cursor, std::shared_ptr<const IndexDef> index, const std::string& file);
  // Closes every order of that index file on the cursor.
  void CloseIndexFile(ADSHANDLE cursor, const std::string& file);

 private:
  void ForgetLookups() { detail::engineGate.lastHandle = detail::EngineGate::kNoHandle; }
  [[gnu::noinline]] CursorTarget LookUpTarget(ADSHANDLE handle);

  ADSHANDLE next_ = 0x100;
};

// Runs one engine call: the injected failure of the test hook, the mutex, and the translation of
// failures into result codes with this thread's last error.
template <class Body>
UNSIGNED32 EngineCall(const char* function, Body&& body) {
  if (AnyInjectedFailure())
    if (UNSIGNED32 injected = TakeInjectedFailure(function))
      return RecordEngineError(injected, std::string("Injected failure of ") + function + ".");
  try {
    std::lock_guard lock(detail::engineGate.mutex);
    body();
    return AE_SUCCESS;
  } catch (const EngineError& e) {
    return RecordEngineError(e.Code(), e.Text());
  } catch (const std::bad_alloc&) {
    return RecordEngineError(AE_STORAGE, "Out of memory.");
  } catch (const std::exception& e) {
    return RecordEngineError(AE_STORAGE, e.what());
  }
}

// A call made out of line, so that the quick path of its caller needs no frame for it.
template <class Body>
[[gnu::noinline]] UNSIGNED32 EngineCallApart(const char* function, Body& body) {
  return EngineCall(function, body);
}

// The calls a dataset makes on every row it reads, each several times a row: when the handle is
// the one looked up last, the calling thread the one the lock is biased to and not inside another
// call, and no failure waits to be injected, quick(target) answers under the bias alone, without
// the exception frame and the lock's owner and count. It returns false for a case it does not
// cover (a missing argument, no current row, a condition to test), which body then handles as
// any call does. quick must not throw nor call the engine.
template <class Quick, class Body>
[[gnu::always_inline]] inline UNSIGNED32 EngineQuickCall(const char* function, ADSHANDLE handle, Quick&& quick,
                                                         Body&& body) {
  detail::EngineGate& gate = detail::engineGate;
  if (!AnyInjectedFailure() && gate.mutex.EnterQuick()) {
    const bool answered =
        handle == gate.lastHandle && handle != 0 && quick(static_cast<const CursorTarget&>(gate.lastTarget));
    gate.mutex.LeaveQuick();
    if (answered) return AE_SUCCESS;
  }
  return EngineCallApart(function, body);
}

// Output helpers following the buffer conventions: *len in is the capacity. The checks that
// pass stay inline: a walk asks for a record image and a bookmark on every row.
[[noreturn, gnu::cold]] void RaiseMissingOut();
inline void RequireOut(const void* pointer) {
  if (pointer == nullptr) [[unlikely]]
    RaiseMissingOut();
}
void PutText(const std::string& text, char* buffer, UNSIGNED16* len);
// Every case the inline form does not copy itself: a missing length, an empty value, a buffer
// too small.
void PutBytesChecked(const char* bytes, std::size_t size, UNSIGNED8* buffer, UNSIGNED32* len);
inline void PutBytes(const char* bytes, std::size_t size, UNSIGNED8* buffer, UNSIGNED32* len) {
  if (len != nullptr && size != 0 && buffer != nullptr && *len >= size) [[likely]] {
    std::memcpy(buffer, bytes, size);
    *len = static_cast<UNSIGNED32>(size);
    return;
  }
  PutBytesChecked(bytes, size, buffer, len);
}
inline void PutBytes(const std::string& bytes, UNSIGNED8* buffer, UNSIGNED32* len) {
  PutBytes(bytes.data(), bytes.size(), buffer, len);
}
// An input text the caller may leave null.
inline std::string TextOrEmpty(const char* text) { return text ? text : ""; }
// The statement a handle stands for, or null when it is no statement.
Statement* StatementOf(ADSHANDLE handle);
