// Window helpers of the report writer: centring on the screen and bitmaps compiled into
// the program by name.
#pragma once

#include <memory>

#include "platform/gui/Bitmap.h"

// Left and top of a window of the size centred on the screen (truncated halves).
void ppGetCenteredPosition(Integer aHeight, Integer aWidth, Integer& aLeft, Integer& aTop);
// The bitmap compiled in under the name (case ignored); null when there is none.
std::unique_ptr<TBitmap> ppLoadBitmap(const String& aResourceName);
