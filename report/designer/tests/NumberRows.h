// Clicks on the arrows of a number row of the position and barcode dialogs.
#pragma once

#include "platform/gui/TestKit.h"
#include "report/designer/dialogs/PositionDialog.h"

// The user clicks the upper or the lower arrow.
inline void ClickArrow(const TppNumberRow& aRow, bool aUp) {
  TppUpDown* upDown = aRow.UpDown;
  TestKit::Click(upDown, upDown->Width() / 2, aUp ? 1 : upDown->Height() - 2);
}
