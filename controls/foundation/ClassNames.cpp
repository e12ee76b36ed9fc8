/*
 * Climbs from a class through its parents until a name matches; a null object gives false before
 * any climb.
 */
#include "controls/foundation/ClassNames.h"

#include "platform/runtime/Strings.h"

bool InheritsFromClassName(TClass Class, const String& ClassName) {
  for (TClass c = Class; c; c = c->ClassParent())
    if (SameText(c->ClassName(), ClassName)) return true;
  return false;
}

bool InheritsFromClassName(const TObject* Object, const String& ClassName) {
  return Object && InheritsFromClassName(Object->ClassType(), ClassName);
}
