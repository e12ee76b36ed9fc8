/*
 * Holds property references whose component was not found by name, and sets them once
 * GlobalFixupReferences can find it. While entries wait, csFixups marks both the component read
 * and its root; resolving the last entry that mentions a component clears the mark.
 */
#include "platform/components/Fixups.h"

#include <mutex>
#include <vector>

#include "platform/components/Component.h"
#include "platform/runtime/LockedList.h"
#include "platform/runtime/Strings.h"

namespace detail {
namespace {

// Recursive: resolving a fixup sets a property, which may free a component and so come back.
using FixupList = TLockedList<TPropFixup, std::recursive_mutex>;

FixupList& Fixups() {
  static FixupList list;
  return list;
}

}  // namespace

// Follows the dotted path part by part. In "Module.Comp", when root is itself named Module and has
// no component of that name, the first part gives root and the second is looked up in it. Root's
// own name counts only when more parts follow.
TComponent* FindNestedComponent(TComponent* root, const String& name) {
  TComponent* current = nullptr;
  std::size_t start = 0;
  bool first = true;
  while (start <= name.size()) {
    const std::size_t dot = name.find('.', start);
    const String part = name.substr(start, dot == String::npos ? String::npos : dot - start);
    // An empty name, a doubled dot or a trailing dot makes the whole path unresolvable.
    if (part.empty()) return nullptr;
    if (first) {
      if (root && SameText(part, "Owner")) current = root;
      else if (root && (current = root->FindComponent(part))) {}
      else if (root && SameText(root->Name(), part) && dot != String::npos) current = root;
      else current = FindGlobalComponent(part);
      first = false;
    } else {
      current = SameText(part, "Owner") ? current->Owner() : current->FindComponent(part);
    }
    if (!current) return nullptr;
    if (dot == String::npos) return current;
    start = dot + 1;
  }
  return nullptr;
}

void AddGlobalFixup(TPropFixup fixup) {
  Fixups().With([&fixup](std::vector<TPropFixup>& items) {
    fixup.Instance->SetComponentState(csFixups, true);
    if (fixup.Root) fixup.Root->SetComponentState(csFixups, true);
    items.push_back(std::move(fixup));
  });
}

void GlobalFixupReferences() {
  Fixups().With([](std::vector<TPropFixup>& items) {
    std::vector<TPropFixup> pending;
    std::vector<TComponent*> touched;
    for (TPropFixup& f : items) {
      if (TComponent* target = FindNestedComponent(f.Root, f.Name)) {
        SetObjectProp(f.Target, f.Prop, target);
        touched.push_back(f.Instance);
        if (f.Root) touched.push_back(f.Root);
      } else {
        pending.push_back(std::move(f));
      }
    }
    // The list must hold only the unresolved entries before HasPendingFixups is asked, because it
    // searches this same list, through the recursive lock.
    items = std::move(pending);
    for (TComponent* c : touched)
      if (!HasPendingFixups(c)) c->SetComponentState(csFixups, false);
  });
}

void RemoveFixupReferences(TComponent* instance) {
  Fixups().With([instance](std::vector<TPropFixup>& items) {
    std::erase_if(items, [instance](const TPropFixup& f) { return f.Instance == instance || f.Root == instance; });
  });
}

bool HasPendingFixups(TComponent* instance) {
  return Fixups().With([instance](std::vector<TPropFixup>& items) {
    for (const TPropFixup& f : items)
      if (f.Instance == instance || f.Root == instance) return true;
    return false;
  });
}

}  // namespace detail
