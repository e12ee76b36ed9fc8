// The designer's own clipboard format: the selected components as a component stream, with
// the stream's byte count as decimal text beside it in the same clipboard opening. Other
// programs that read the format rely on that pair.
#pragma once

#include "platform/runtime/Types.h"

constexpr const char* kPPDataFormatName = "CF_PPDATA";

// The registered number of "CF_PPDATA" (registered on first use or at start-up).
Word ppPPDataClipboardFormat();
