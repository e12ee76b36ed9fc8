// The rich text of an item the export device made from a rich-text draw command: its RTF cut
// to the item's range, and a picture of the range laid out as the printer lays it out. Both
// work on the background-printing worker too: neither makes a widget.
#pragma once

#include "report/export/ExtraRichEdit.h"

class TExtraDeviceRichEdit : public TExtraRichEdit {
  KOVAR_CLASS(TExtraDeviceRichEdit, TExtraRichEdit)

  using TExtraRichEdit::TExtraRichEdit;

  // The RTF of StartCharPos..EndCharPos, without a final line end.
  String GetRTF() override;
  // Lays the range out at the shared printer's resolution (the screen's without a printer),
  // on Color unless Transparent, and stretches it into Rect of Canvas (pixels at
  // PixelsPerInch). Scale300 first enlarges Target from screen to 300 dots per inch, and the
  // picture then fills all of it.
  void Draw(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, bool Scale300, const TRect& Rect) override;
};
