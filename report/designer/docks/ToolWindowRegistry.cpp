#include "report/designer/docks/ToolWindowRegistry.h"

#include <algorithm>
#include <mutex>

namespace {

struct ToolWindowKinds {
  std::mutex mutex;
  std::vector<TppToolWindowKind> kinds;
};

ToolWindowKinds& TheToolWindowKinds() {
  static ToolWindowKinds registry;
  return registry;
}

}  // namespace

void ppRegisterToolWindow(const TppToolWindowKind& aKind) {
  ToolWindowKinds& registry = TheToolWindowKinds();
  std::lock_guard lock(registry.mutex);
  auto same = std::find_if(registry.kinds.begin(), registry.kinds.end(),
                           [&aKind](const TppToolWindowKind& kind) { return kind.Name == aKind.Name; });
  if (same != registry.kinds.end()) *same = aKind;
  else registry.kinds.push_back(aKind);
}

void ppUnregisterToolWindow(const String& aName) {
  ToolWindowKinds& registry = TheToolWindowKinds();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.kinds, [&aName](const TppToolWindowKind& kind) { return kind.Name == aName; });
}

std::vector<TppToolWindowKind> ppToolWindowKinds() {
  ToolWindowKinds& registry = TheToolWindowKinds();
  std::lock_guard lock(registry.mutex);
  return registry.kinds;
}
