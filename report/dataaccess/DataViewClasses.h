// The data view classes users may create, one process-wide list behind one lock. A view class
// of a concrete session registers itself; nothing here adds entries.
#pragma once

#include <mutex>
#include <vector>

#include "platform/runtime/ObjectBase.h"

class TdaDataViewClassList {
 public:
  static TdaDataViewClassList& Instance();
  // A class added twice is kept once.
  void Add(TClass aClass);
  void Remove(TClass aClass);
  bool Contains(TClass aClass) const;
  std::vector<TClass> Classes() const;

 private:
  mutable std::mutex lock_;
  std::vector<TClass> classes_;
};
