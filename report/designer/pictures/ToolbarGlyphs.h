// The 16 x 16 pictures of the designer's toolbars (align, size, nudge, standard, format and the
// select buttons), drawn in code on olive (the lower-left pixel, so transparent on a button)
// and registered by name.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

// The names of every picture this file registers.
const std::vector<String>& ppToolbarGlyphNames();
