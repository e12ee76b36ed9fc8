// The auto layout's picture: a miniature page showing the label and value fonts, and below it
// the fields laid out side by side (tabular) or one under the other, with cell lines where the
// options ask for them. The data tree window sets the fields from its options before drawing.
#pragma once

#include <memory>

#include "report/foundation/Glyphs.h"

class TppAutoLayoutBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppAutoLayoutBitmap, TppMetaBitmap)
  TppAutoLayoutBitmap();

  void Draw(TCanvas* aCanvas) override;

  TFont* DataFont() const { return dataFont_.get(); }
  TFont* LabelFont() const { return labelFont_.get(); }
  // Copies the font.
  void SetDataFont(TFont* aFont) { dataFont_->Assign(aFont); }
  void SetLabelFont(TFont* aFont) { labelFont_->Assign(aFont); }

  bool ShowLabels = true;
  bool ShowData = true;
  bool LabelGrid = false;
  bool DataGrid = false;
  bool Tabular = true;

 private:
  void DrawPage(TCanvas* aCanvas);
  void DrawTabular(TCanvas* aCanvas);
  void DrawVertical(TCanvas* aCanvas);
  void DrawMarker(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2);

  std::unique_ptr<TFont> dataFont_, labelFont_;
};
