#pragma once
// The naming rules a query's pipeline name meets on the pages that let the user name it.

#include <functional>

#include "platform/runtime/Types.h"

// Whether the report would take the name (the page's validate-name handler).
using TdaPipelineNameCheck = std::function<bool(const String&)>;

// aName when it is free, else the first free of aName2, aName3, …
String daUniquePipelineName(const String& aName, const TdaPipelineNameCheck& aIsFree);

// The message for a name the user cannot keep (empty, no identifier, taken); empty when it is good.
String daPipelineNameError(const String& aName, const TdaPipelineNameCheck& aIsFree);
