#include "adsdb/AdsDynamicConnList.h"

#include <cstdio>

#include "adsdb/AdsError.h"
#include "platform/runtime/Strings.h"

TDynamicConnList::TDynamicConnList() {
  // Objects that live until exit end in the reverse order of their making: asking the engine
  // something here makes it before the list, so it is still there when the list disconnects.
  UNSIGNED16 openTables = 0;
  AdsGetNumOpenTables(&openTables);
}

TDynamicConnList::~TDynamicConnList() {
  for (const TDynamicConn& entry : entries_) {
    if (AdsDisconnect(entry.handle) != AE_SUCCESS)
      std::fprintf(stderr, "Closing the connection to %s failed: %s\n", entry.path.c_str(),
                   GetAceLastError().text.c_str());
  }
}

TDynamicConnList& TDynamicConnList::Instance() {
  static TDynamicConnList list;
  return list;
}

ADSHANDLE TDynamicConnList::FindHandle(const String& path) {
  std::lock_guard guard(lock_);
  for (const TDynamicConn& entry : entries_)
    if (SameText(entry.path, path)) return entry.handle;
  return 0;
}

ADSHANDLE TDynamicConnList::Connect(const String& path) {
  std::lock_guard guard(lock_);
  // Two threads may both have missed the path in FindHandle; the second one shares the first's.
  for (const TDynamicConn& entry : entries_)
    if (SameText(entry.path, path)) return entry.handle;
  ADSHANDLE handle = 0;
  CheckAceResult(nullptr, AdsConnect(path.c_str(), &handle));
  try {
    entries_.push_back(TDynamicConn{handle, path});
  } catch (...) {
    AdsDisconnect(handle);
    return 0;
  }
  return handle;
}
