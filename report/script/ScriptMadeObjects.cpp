/*
 * Keeps one map from an object's address to its serial and its maker, with each access under the
 * mutex. Serials start at 1, which leaves 0 to mean "not listed". Freeing takes the entry out
 * under the lock and deletes after releasing it.
 */
#include "report/script/ScriptMadeObjects.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Entry {
  std::uint64_t Serial;
  const TraProgram* Maker;
};

struct Registry {
  std::mutex Lock;
  std::unordered_map<const TObject*, Entry> Objects;
  std::uint64_t LastSerial = 0;
};

Registry& State() {
  static Registry* registry = new Registry;  // outlives every program freed at exit
  return *registry;
}

}  // namespace

std::uint64_t raRegisterScriptObject(TObject* aObject, const TraProgram* aMaker) {
  if (!aObject) return 0;
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  const std::uint64_t serial = ++r.LastSerial;
  // An address listed before gets its entry replaced, so a new object at a reused address has a
  // new serial and is not taken for the old one.
  r.Objects[aObject] = Entry{serial, aMaker};
  return serial;
}

std::uint64_t raScriptObjectSerial(const TObject* aObject) {
  if (!aObject) return 0;
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  const auto it = r.Objects.find(aObject);
  return it == r.Objects.end() ? 0 : it->second.Serial;
}

bool raFreeScriptObject(TObject* aObject) {
  if (!aObject) return false;
  {
    Registry& r = State();
    std::lock_guard guard(r.Lock);
    // Whoever erases the entry owns the delete; a second call for the same object finds nothing
    // and frees nothing.
    if (r.Objects.erase(aObject) == 0) return false;
  }
  // Outside the lock: a destructor may make or free script objects of its own.
  delete aObject;
  return true;
}

void raFreeScriptObjectsOf(const TraProgram* aMaker) {
  if (!aMaker) return;
  std::vector<TObject*> orphans;
  {
    Registry& r = State();
    std::lock_guard guard(r.Lock);
    for (auto it = r.Objects.begin(); it != r.Objects.end();) {
      if (it->second.Maker == aMaker) {
        orphans.push_back(const_cast<TObject*>(it->first));
        it = r.Objects.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Deleted only after the lock is released: the mutex is not recursive, and a destructor that
  // came back here would deadlock.
  for (TObject* object : orphans) delete object;
}
