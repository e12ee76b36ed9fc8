// The lookup and search dialogs' streamed classes, without the headers of the dialogs (their
// grid types must not meet the lookup combo's style names in one source).
#pragma once

#include <vector>

#include "platform/runtime/ObjectBase.h"

void AddLookupSearchDialogClasses(std::vector<TClass>& Classes);
