/*
 * Keeps a font of its own that a click edits in the printer font dialog.
 */
#include "report/designer/docks/FontButton.h"

#include "report/foundation/ReportPrinter.h"
#include "report/foundation/WindowUtils.h"

TppFontButton::TppFontButton(TComponent* AOwner) : TppToolbarButton(AOwner), font_(std::make_unique<TFont>()) {
  SetKind(0);
}

TppFontButton::~TppFontButton() = default;

void TppFontButton::SetKind(Integer aKind) {
  kind_ = aKind;
  // Without the bitmap the previous glyph stays.
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap(aKind == 1 ? "PPFONTSIZE" : "PPFONTNAME")) SetGlyph(glyph.get());
}

void TppFontButton::Click() {
  TppPrinterFontDialog dialog;
  dialog.SetFont(font_.get());
  dialog.Printer = ppGetSharedPrinter();
  if (dialog.Execute()) font_->Assign(dialog.Font());
  // The inherited click runs after a cancelled dialog too; the font is then unchanged.
  TppToolbarButton::Click();
}
