// Horizontal alignment of text within its box: shared by fields (the data layer) and controls
// (the window layer), so it is declared once below both.
#pragma once

#include "platform/components/TypInfo.h"

KOVAR_ENUM_TYPE(TAlignment, taLeftJustify, taRightJustify, taCenter)
