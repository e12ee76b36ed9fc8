// TDynamicConnList: the engine connections made on the fly for datasets that name a folder
// instead of a connection component, one per path, shared by every dataset of that folder and
// kept until the program ends.
#pragma once

#include <mutex>
#include <vector>

#include "platform/engine/Ace.h"
#include "platform/runtime/Types.h"

struct TDynamicConn {
  ADSHANDLE handle = 0;
  String path;
};

class TDynamicConnList {
 public:
  TDynamicConnList();
  TDynamicConnList(const TDynamicConnList&) = delete;
  TDynamicConnList& operator=(const TDynamicConnList&) = delete;
  // Disconnects every entry; a failure is only logged, since the program is ending.
  ~TDynamicConnList();

  // The handle of the connection made for this path (ignoring case), or 0.
  ADSHANDLE FindHandle(const String& path);
  // Connects to the path and keeps the connection; the engine's refusal is raised.
  ADSHANDLE Connect(const String& path);

  // The process-wide list.
  static TDynamicConnList& Instance();

 private:
  std::mutex lock_;
  std::vector<TDynamicConn> entries_;
};
