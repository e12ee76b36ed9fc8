// The spacing rule of the designer's Space Horizontally and Space Vertically commands, apart
// from the window so that it can be checked on any positions.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

// The positions after equal spacing, in the order given: the smallest and the largest stay,
// the others (sorted by value, equal values in their given order) step evenly between them by
// (largest - smallest) div (count - 1). Two or fewer positions come back unchanged.
std::vector<Integer> ppSpacedPositions(const std::vector<Integer>& aPositions);
