/*
 * Keeps the registered classes in the order they were added, ignoring null; each call holds the
 * lock only while it runs.
 */
#include "report/dataaccess/DataViewClasses.h"

#include <algorithm>

TdaDataViewClassList& TdaDataViewClassList::Instance() {
  static TdaDataViewClassList list;
  return list;
}

void TdaDataViewClassList::Add(TClass aClass) {
  std::lock_guard guard(lock_);
  if (aClass && std::find(classes_.begin(), classes_.end(), aClass) == classes_.end()) classes_.push_back(aClass);
}

void TdaDataViewClassList::Remove(TClass aClass) {
  std::lock_guard guard(lock_);
  classes_.erase(std::remove(classes_.begin(), classes_.end(), aClass), classes_.end());
}

bool TdaDataViewClassList::Contains(TClass aClass) const {
  std::lock_guard guard(lock_);
  return std::find(classes_.begin(), classes_.end(), aClass) != classes_.end();
}

// Returns a copy made under the lock, so a caller can loop over it while other threads add or
// remove classes.
std::vector<TClass> TdaDataViewClassList::Classes() const {
  std::lock_guard guard(lock_);
  return classes_;
}
