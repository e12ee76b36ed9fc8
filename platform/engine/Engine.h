// The engine's process-wide state behind the call interface: handles (32-bit, never reused) for
// connections, cursors and index orders, and the settings. Every call runs under one mutex.
#pragma once

#include "platform/engine/Cursor.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/TestHook.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ConnectionObject {
  std::string folder;  // UTF-8, '/' separators
  std::vector<ADSHANDLE> cursors;
};

struct CursorObject {
  ADSHANDLE connection = 0;
  std::unique_ptr<Cursor> cursor;
  UNSIGNED32 options = 0;
  std::string password;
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

class Engine {
 public:
  static Engine& Instance();

  std::recursive_mutex mutex;
  ADSHANDLE NewHandle();

  std::map<ADSHANDLE, ConnectionObject> connections;
  std::map<ADSHANDLE, std::unique_ptr<CursorObject>> cursors;
  std::map<ADSHANDLE, IndexObject> indexes;

  UNSIGNED16 decimals = 2;
  UNSIGNED16 showDeleted = 0;
  UNSIGNED16 serverTypes = ADS_LOCAL_SERVER;

  ConnectionObject& ConnectionOf(ADSHANDLE handle);
  CursorTarget Target(ADSHANDLE handle);    // a cursor or one of its indexes
  CursorTarget CursorOnly(ADSHANDLE handle);  // a cursor handle
  CursorTarget IndexOnly(ADSHANDLE handle);   // an index handle
  void CloseCursor(ADSHANDLE handle);

 private:
  ADSHANDLE next_ = 0x100;
};

// Runs one engine call: the injected failure of the test hook, the mutex, and the translation of
// failures into result codes with this thread's last error.
template <class Body>
UNSIGNED32 EngineCall(const char* function, Body&& body) {
  if (UNSIGNED32 injected = TakeInjectedFailure(function))
    return RecordEngineError(injected, std::string("Injected failure of ") + function + ".");
  try {
    std::lock_guard lock(Engine::Instance().mutex);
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

// Output helpers following the buffer conventions: *len in is the capacity.
void PutText(const std::string& text, char* buffer, UNSIGNED16* len);
void PutBytes(const std::string& bytes, UNSIGNED8* buffer, UNSIGNED32* len);
void RequireOut(const void* pointer);
