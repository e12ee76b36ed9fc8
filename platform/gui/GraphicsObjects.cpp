/*
 * Implements the pen, brush and font that a canvas draws with, and the rounding arithmetic behind
 * font sizes. Most setters ignore a value that changes nothing; otherwise they store it and call
 * Changed, which runs OnChange if one is set. The bitmap and logical-font setters and Assign
 * notify every time, once, after the last field is in place, so a listener does not see a
 * half-copied tool. A font stores its height in pixels and computes the point size from that and
 * its resolution.
 */
#include "platform/gui/GraphicsObjects.h"

#include <QtGui/QImage>
#include <cstdlib>

#include "platform/gui/Bitmap.h"

// The product is formed in 64 bits, so it cannot overflow before the division. For -13 * 72 / 96
// it is -936, giving q = -9 and r = -72; twice 72 reaches 96, so q steps away from zero to -10.
Integer MulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  const Int64 product = static_cast<Int64>(a) * b;
  Int64 q = product / c;
  const Int64 r = product % c;
  if (2 * std::llabs(r) >= std::llabs(static_cast<Int64>(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
  return static_cast<Integer>(q);
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// Pen

void TPen::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Changed();
}

void TPen::SetWidth(Integer value) {
  if (value < 0) value = 0;
  if (value == width_) return;
  width_ = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == mode_) return;
  mode_ = value;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  auto* pen = dynamic_cast<TPen*>(Source);
  if (!pen) return inherited::Assign(Source);
  color_ = pen->color_;
  width_ = pen->width_;
  style_ = pen->style_;
  mode_ = pen->mode_;
  Changed();
}

// Brush

TBrush::TBrush() = default;
// Defined here, where QImage is a complete type, because the unique_ptr needs that to delete the
// pattern.
TBrush::~TBrush() = default;

void TBrush::SetColor(TColor value) {
  // A clear brush goes on even for the same colour, since it still has to turn solid.
  if (value == color_ && style_ != bsClear) return;
  color_ = value;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

// The same pointer is not skipped: setting a bitmap again takes its current pixels. An empty
// bitmap leaves no pattern, though bitmap_ still points to it.
void TBrush::SetBitmap(TBitmap* value) {
  bitmap_ = value;
  if (value && !value->Empty())
    pattern_ = std::make_unique<QImage>(value->Image());
  else
    pattern_.reset();
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  auto* brush = dynamic_cast<TBrush*>(Source);
  if (!brush) return inherited::Assign(Source);
  color_ = brush->color_;
  style_ = brush->style_;
  bitmap_ = brush->bitmap_;
  pattern_ = brush->pattern_ ? std::make_unique<QImage>(*brush->pattern_) : nullptr;
  Changed();
}

// Font

TFont::TFont() = default;

void TFont::SetName(const String& value) {
  if (value.empty() || value == name_) return;
  name_ = value;
  Changed();
}

Integer TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

// Ten points at 96 pixels per inch give 960 / 72, rounded to 13, so the height becomes -13; Size
// turns that back into 10.
void TFont::SetSize(Integer points) { SetHeight(-MulDiv(points, pixelsPerInch_, 72)); }

void TFont::SetHeight(Integer pixels) {
  if (pixels == height_) return;
  height_ = pixels;
  Changed();
}

void TFont::SetPixelsPerInch(Integer value) {
  if (value <= 0 || value == pixelsPerInch_) return;
  pixelsPerInch_ = value;
  Changed();
}

void TFont::SetCharset(TFontCharset value) {
  if (value == charset_) return;
  charset_ = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == pitch_) return;
  pitch_ = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == style_) return;
  style_ = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Changed();
}

void TFont::SetOrientation(Integer tenths) {
  tenths %= 3600;
  if (tenths < 0) tenths += 3600;
  if (tenths == orientation_) return;
  orientation_ = tenths;
  Changed();
}

TLogFont TFont::LogFont() const {
  TLogFont lf;
  lf.lfHeight = height_;
  lf.lfEscapement = orientation_;
  lf.lfOrientation = orientation_;
  lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style_.Contains(fsItalic);
  lf.lfUnderline = style_.Contains(fsUnderline);
  lf.lfStrikeOut = style_.Contains(fsStrikeOut);
  lf.lfCharSet = charset_;
  lf.lfPitchAndFamily = static_cast<Byte>(pitch_);
  lf.lfFaceName = name_;
  return lf;
}

void TFont::SetLogFont(const TLogFont& value) {
  // An empty face name or a zero height leaves the current one.
  if (!value.lfFaceName.empty()) name_ = value.lfFaceName;
  if (value.lfHeight != 0) height_ = value.lfHeight;
  TFontStyles style;
  if (value.lfWeight >= FW_BOLD - 100) style.Include(fsBold);
  if (value.lfItalic) style.Include(fsItalic);
  if (value.lfUnderline) style.Include(fsUnderline);
  if (value.lfStrikeOut) style.Include(fsStrikeOut);
  style_ = style;
  charset_ = value.lfCharSet;
  pitch_ = (value.lfPitchAndFamily & 3) <= fpFixed ? static_cast<TFontPitch>(value.lfPitchAndFamily & 3)
                                                  : fpDefault;
  orientation_ = ((value.lfEscapement % 3600) + 3600) % 3600;
  Changed();
}

// The target keeps its own resolution. A height of -11 at 96 pixels per inch is 8 points, which at
// 120 gives 960 / 72, rounded to 13, so -13 is stored.
void TFont::Assign(TPersistent* Source) {
  auto* font = dynamic_cast<TFont*>(Source);
  if (!font) return inherited::Assign(Source);
  name_ = font->name_;
  // Assign carries the size in points across devices of different resolution.
  height_ = font->pixelsPerInch_ == pixelsPerInch_
                ? font->height_
                : -MulDiv(font->Size(), pixelsPerInch_, 72);
  charset_ = font->charset_;
  pitch_ = font->pitch_;
  style_ = font->style_;
  color_ = font->color_;
  orientation_ = font->orientation_;
  Changed();
}
