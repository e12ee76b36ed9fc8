// The 16 x 16 class pictures of the designer's trees, lists and component buttons, drawn in
// code and registered as named graphic resources ("TPPLABEL" with its mask "TPPLABELMASK", ...,
// "PPBAND", "PPGROUP", "PPNOBITMAP", ...).
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

// Every resource name the class pictures register, masks included.
const std::vector<String>& ppClassPictureNames();
