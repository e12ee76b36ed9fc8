/*
 * Keeps one process-wide table from upper-case names to classes, filled by the register calls and
 * read by GetClass and FindClass. Changes take the table's mutex exclusively and lookups share it,
 * so lookups can run side by side. That mutex is separate from the lock GlobalNameSpace hands out,
 * which these functions do not take.
 */
#include "platform/components/ClassRegistry.h"

#include <shared_mutex>
#include <unordered_map>

#include "platform/runtime/Strings.h"

namespace {

struct Registry {
  std::shared_mutex mutex;
  std::unordered_map<String, TClass> byName;  // upper-case names and aliases
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The caller must hold the mutex exclusively. Repeating a name for the same class does nothing, so
// registering twice is harmless.
void AddName(Registry& r, const String& name, TClass cls) {
  const String key = UpperCase(name);
  auto found = r.byName.find(key);
  if (found != r.byName.end()) {
    if (found->second == cls) return;
    throw EFilerError("A class named " + name + " already exists");
  }
  r.byName.emplace(key, cls);
}

}  // namespace

void RegisterClass(TClass cls) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  AddName(r, cls->Name, cls);
}

// The lock is taken per class: if one throws, those before it stay registered.
void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass cls : classes) RegisterClass(cls);
}

void RegisterClassAlias(TClass cls, const String& alias) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  AddName(r, alias, cls);
}

// Matches by class, not name, so its aliases go too.
void UnRegisterClass(TClass cls) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  std::erase_if(r.byName, [cls](const auto& entry) { return entry.second == cls; });
}

TClass GetClass(const String& className) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  auto found = r.byName.find(UpperCase(className));
  return found == r.byName.end() ? nullptr : found->second;
}

TClass FindClass(const String& className) {
  TClass cls = GetClass(className);
  if (!cls) throw EClassNotFound("Class " + className + " not found");
  return cls;
}

TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace() {
  static TMultiReadExclusiveWriteSynchronizer lock;
  return lock;
}
