// The enumerator a collection's `_NewEnum` hands out: a snapshot of the items it held when asked,
// so adding or deleting items afterwards changes nothing already being enumerated.
#pragma once

#include <memory>
#include <vector>

#include "platform/automation/Dispatch.h"

// An enumerator over `items`, counted (the caller holds the one reference).
ComPtr<IEnumVARIANT> MakeEnumerator(std::vector<Variant> items);
