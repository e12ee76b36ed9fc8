// Printing the library's rich edit: the page's text rectangle, and the page setup dialog that
// edits its margins, paper and orientation through the platform's page setup dialog.
#pragma once

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Geometry.h"

class TwwCustomRichEdit;

// The printed text rectangle in twips relative to the printable area, from a page of Width x
// Height with the printable area at (OffsetX, OffsetY), all in twips, and the four margins in
// twips. Edges are clamped to the page, so the rectangle is never narrower or lower than nothing.
TRect RichEditPrintRectTwips(Integer Width, Integer Height, Integer OffsetX, Integer OffsetY, Integer Left,
                             Integer Top, Integer Right, Integer Bottom);

// Margins in the rich edit's units (thousandths of an inch or hundredths of a millimetre in the
// dialog); paper selection only in printer-width mode. On OK the margins go to the rich edit
// and the printer takes the paper and orientation chosen.
// In printer-width mode the printer takes the control's paper before the dialog opens.
class TwwPageSetupDialog : public TCommonDialog {
  KOVAR_CLASS(TwwPageSetupDialog, TCommonDialog)

  explicit TwwPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

  TwwCustomRichEdit* RichEdit() const { return richEdit_; }
  void SetRichEdit(TwwCustomRichEdit* value);

  bool Execute() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TwwCustomRichEdit* richEdit_ = nullptr;
};
