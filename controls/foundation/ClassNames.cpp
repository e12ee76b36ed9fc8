#include "controls/foundation/ClassNames.h"

#include "platform/runtime/Strings.h"

bool InheritsFromClassName(const TObject* Object, const String& ClassName) {
  if (!Object) return false;
  for (TClass c = Object->ClassType(); c; c = c->ClassParent())
    if (SameText(c->ClassName(), ClassName)) return true;
  return false;
}
