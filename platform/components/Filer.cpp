/*
 * Keeps a locked list of class and handler pairs for the whole program, and runs the handlers that
 * fit an object before the object's own DefineProperties. A handler also applies to descendants of
 * its class, and several that fit run in the order they were registered.
 */
#include "platform/components/Filer.h"

#include <vector>

#include "platform/runtime/LockedList.h"

namespace {

struct Handler {
  TClass cls;
  TDefinePropertiesHandler handler;
};

TLockedList<Handler>& Handlers() {
  static TLockedList<Handler> list;
  return list;
}

}  // namespace

void RegisterDefinePropertiesHandler(TClass cls, TDefinePropertiesHandler handler) {
  Handlers().With([&](std::vector<Handler>& items) {
    // Registering the same pair twice keeps one entry, so a single Unregister is enough to remove
    // it.
    for (const Handler& h : items)
      if (h.cls == cls && h.handler == handler) return;
    items.push_back({cls, handler});
  });
}

void UnregisterDefinePropertiesHandler(TClass cls, TDefinePropertiesHandler handler) {
  Handlers().With([&](std::vector<Handler>& items) {
    std::erase_if(items, [&](const Handler& h) { return h.cls == cls && h.handler == handler; });
  });
}

void CallDefineProperties(TPersistent* Instance, TFiler* Filer) {
  // Called outside the lock: a handler may stream, and so come back here.
  const std::vector<TDefinePropertiesHandler> matching = Handlers().With([Instance](std::vector<Handler>& items) {
    std::vector<TDefinePropertiesHandler> found;
    for (const Handler& h : items)
      if (Instance->InheritsFrom(h.cls)) found.push_back(h.handler);
    return found;
  });
  for (TDefinePropertiesHandler h : matching) h(Instance, Filer);
  Instance->DefineProperties(Filer);
}
