// Tests of whether an object belongs to a class family, by class name. The library asks whether an
// object belongs to a family it does not link (grids, other dataset families) by comparing class
// names up the ancestor chain, ignoring case, so the test works without the class in question.
#pragma once

#include "platform/runtime/ObjectBase.h"

// False for no class.
bool InheritsFromClassName(TClass Class, const String& ClassName);
bool InheritsFromClassName(const TObject* Object, const String& ClassName);
