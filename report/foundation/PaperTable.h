// The paper codes of the device mode with the name and size the report writer shows for
// each. Sizes are tenths of a millimetre, portrait.
#pragma once

#include "platform/gui/Geometry.h"
#include "platform/runtime/Types.h"

// The paper code of the size given by width and height rather than by a name.
constexpr Word ppCustomPaperCode = 256;

// The table's name of the code: "Unknown" for a code it does not list.
String ppPaperNameFromCode(Word code);
// Width (x) and height (y) of the code; 0 x 0 for one without a size.
TPoint ppPaperSizeFromCode(Word code);
// The name of a paper without one of its own: whole millimetres, "215 x 279 mm".
String ppPaperSizeText(Integer width, Integer height);
