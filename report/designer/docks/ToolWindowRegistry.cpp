/*
 * Keeps one list of tool window kinds for the whole program, keyed by name, with each change and
 * read made through the locked list.
 */
#include "report/designer/docks/ToolWindowRegistry.h"

#include <algorithm>

#include "platform/runtime/LockedList.h"

namespace {

// Built on the first call, so registrations made during static initialisation find it ready
// whatever the order.
TLockedList<TppToolWindowKind>& TheToolWindowKinds() {
  static TLockedList<TppToolWindowKind> registry;
  return registry;
}

}  // namespace

void ppRegisterToolWindow(const TppToolWindowKind& aKind) {
  TheToolWindowKinds().With([&aKind](std::vector<TppToolWindowKind>& kinds) {
    auto same = std::find_if(kinds.begin(), kinds.end(),
                             [&aKind](const TppToolWindowKind& kind) { return kind.Name == aKind.Name; });
    if (same != kinds.end()) *same = aKind;
    else kinds.push_back(aKind);
  });
}

void ppUnregisterToolWindow(const String& aName) {
  TheToolWindowKinds().With([&aName](std::vector<TppToolWindowKind>& kinds) {
    // A name that is not registered removes nothing.
    std::erase_if(kinds, [&aName](const TppToolWindowKind& kind) { return kind.Name == aName; });
  });
}

std::vector<TppToolWindowKind> ppToolWindowKinds() {
  return TheToolWindowKinds().Copy();
}
