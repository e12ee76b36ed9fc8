// TppFontButton: a toolbar button that edits its font in the printer font dialog on the shared
// printer; Kind 0 shows the font-name glyph, 1 the font-size glyph.
#pragma once

#include <memory>

#include "report/designer/docks/ToolbarButton.h"

class TppFontButton : public TppToolbarButton {
  KOVAR_CLASS(TppFontButton, TppToolbarButton)

  explicit TppFontButton(TComponent* AOwner);
  ~TppFontButton() override;

  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* aFont) { font_->Assign(aFont); }
  Integer Kind() const { return kind_; }
  void SetKind(Integer aKind);

  void Click() override;

 private:
  std::unique_ptr<TFont> font_;
  Integer kind_ = 0;
};
