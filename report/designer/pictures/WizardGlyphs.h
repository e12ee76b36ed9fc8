// The wizards' 32 x 32 pictures of the New dialog, drawn in code and registered by name:
// "PPNOWIZARDBITMAP" (any wizard without a picture of its own), "PPBLANKREPORTWIZARD" and
// "PPREPORTWIZARD".
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

inline constexpr int ppWizardGlyphSize = 32;

const std::vector<String>& ppWizardGlyphNames();
