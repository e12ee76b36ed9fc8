// The glyph that the speed button and the bitmap button share: a strip of up to four images
// (up, disabled, clicked, down) and where glyph and caption go on the face (Layout, Margin,
// Spacing), with the helpers both paint with.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Control.h"

KOVAR_ENUM_TYPE(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
// The bevel style of a button: bsAutoDetect is the new style here, where every control is of
// the new style; bsWin31 asks for the old one.
KOVAR_ENUM_TYPE(TButtonStyle, bsAutoDetect, bsWin31, bsNew)
using TNumGlyphs = Integer;

namespace detail {

// Where a button's glyph and caption go inside its face. Margin -1 centres them; Spacing -1
// shares the free room equally (around both, or between caption and edge).
struct TFaceLayout {
  TPoint Glyph;
  TPoint Text;
};
TFaceLayout LayOutFace(TSize Face, TSize Glyph, TSize Text, TButtonLayout Layout, Integer Margin, Integer Spacing);

// The strip's image for a state (0 up, 1 disabled, 2 clicked, 3 down), transparent where
// the strip has its bottom-left pixel's colour. A state the strip lacks shows the up image,
// greyed for the disabled state. Null for an empty strip.
QImage StateGlyph(TBitmap* Strip, TNumGlyphs NumGlyphs, Integer State);

// The disabled look of a glyph (alpha 0 outside its shape): the shape in the shadow colour
// over a highlight copy one pixel down and right.
QImage DisabledGlyph(const QImage& Glyph);

// Mixed into a button class below its registered name.
template <class Base>
class TGlyphButton : public Base {
 public:
  explicit TGlyphButton(TComponent* AOwner) : Base(AOwner), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = [this](TObject*) { GlyphChanged(); };
  }
  ~TGlyphButton() override { glyph_->OnChange = nullptr; }

  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* value) { glyph_->Assign(value); }
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs value) {
    numGlyphs_ = std::clamp<Integer>(value, 1, 4);
    FaceChanged();
  }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value) {
    layout_ = value;
    FaceChanged();
  }
  // -1 centres glyph and caption; otherwise the glyph's distance from its edge.
  Integer Margin() const { return margin_; }
  void SetMargin(Integer value) {
    margin_ = std::max<Integer>(value, -1);
    FaceChanged();
  }
  // -1 spreads the free room evenly; otherwise the pixels between glyph and caption.
  Integer Spacing() const { return spacing_; }
  void SetSpacing(Integer value) {
    spacing_ = value;
    FaceChanged();
  }

 protected:
  // Something the face shows changed: it is painted again.
  virtual void FaceChanged() = 0;
  // The strip's pixels changed.
  virtual void GlyphChanged() { FaceChanged(); }
  QImage StateGlyph(Integer State) const { return detail::StateGlyph(glyph_.get(), numGlyphs_, State); }
  TFaceLayout LayOutFace(TSize Face, TSize GlyphSize, TSize TextSize) const {
    return detail::LayOutFace(Face, GlyphSize, TextSize, layout_, margin_, spacing_);
  }

 private:
  std::unique_ptr<TBitmap> glyph_;
  TNumGlyphs numGlyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
  Integer margin_ = -1;
  Integer spacing_ = 4;
};

}  // namespace detail
