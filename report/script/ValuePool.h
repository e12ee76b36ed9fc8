// TraValuePool: the running thread's store of freed temporaries of the classes arithmetic and
// comparison make most (integer, extended, boolean), so that a loop does not make and free a
// value object for each operator. Only a value left as it was made is kept (no parent, links,
// children or result value, flags as new); any other is freed as usual. A kept value counts
// as not alive and, in sanitizer builds, is unreadable until taken again.
#pragma once

#include "report/script/Values.h"

class TraValuePool {
 public:
  // Frees the value or keeps it; either way the caller no longer owns it. It must be in no bin.
  static void Discard(TraValue* aValue);
  // A kept value of the class, counted as alive again, with its old native value; null when
  // none is kept or the kind is not pooled.
  static TraValue* Take(TraValueKind aKind);
  // Values kept now on this thread.
  static int KeptCount();

 private:
  friend struct TraValuePoolCloser;
  static bool IsPristine(const TraValue* aValue);
  static void Revive(TraValue* aValue);
};
