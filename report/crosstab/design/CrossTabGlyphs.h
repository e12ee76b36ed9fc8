// The pictures of the crosstab designer panel: the tips picture, the Display Format button and
// the two sort buttons, drawn here pixel by pixel.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

// The names registered: "PPCROSSTABTIPS", "PPDISPLAYFORMAT", "PPSORTASC", "PPSORTDESC".
const std::vector<String>& ppCrossTabDesignGlyphNames();
// The pictures stay registered for good: they are read-only data of the program.
void RegisterCrossTabDesignGlyphs();
