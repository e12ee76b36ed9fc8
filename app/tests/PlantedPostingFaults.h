// Faults the payroll tests plant in a posting run (app/posting/PostingFaults.h): this program's
// own definition of PlantedPostingFaults answers them, in place of the library's, which plants none.
#pragma once

#include <optional>

#include "app/posting/PostingFaults.h"

// The next check of `invariant` finds it broken; none takes away a break planted and not reached.
void PlantPostingBreak(std::optional<TPostingInvariant> invariant);
// The next write-back of GLCOST after a stopped run fails, as a refused write would.
void PlantFailedTakeBack();
