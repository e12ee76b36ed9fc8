#include "platform/components/Filer.h"

#include <mutex>
#include <vector>

namespace {

struct Handler {
  TClass cls;
  TDefinePropertiesHandler handler;
};

struct HandlerList {
  std::mutex mutex;
  std::vector<Handler> items;
};

HandlerList& Handlers() {
  static HandlerList list;
  return list;
}

}  // namespace

void RegisterDefinePropertiesHandler(TClass cls, TDefinePropertiesHandler handler) {
  HandlerList& list = Handlers();
  std::lock_guard lock(list.mutex);
  for (const Handler& h : list.items)
    if (h.cls == cls && h.handler == handler) return;
  list.items.push_back({cls, handler});
}

void UnregisterDefinePropertiesHandler(TClass cls, TDefinePropertiesHandler handler) {
  HandlerList& list = Handlers();
  std::lock_guard lock(list.mutex);
  std::erase_if(list.items, [&](const Handler& h) { return h.cls == cls && h.handler == handler; });
}

void CallDefineProperties(TPersistent* Instance, TFiler* Filer) {
  std::vector<TDefinePropertiesHandler> matching;
  {
    HandlerList& list = Handlers();
    std::lock_guard lock(list.mutex);
    for (const Handler& h : list.items)
      if (Instance->InheritsFrom(h.cls)) matching.push_back(h.handler);
  }
  for (TDefinePropertiesHandler h : matching) h(Instance, Filer);
  Instance->DefineProperties(Filer);
}
