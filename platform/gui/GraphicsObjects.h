// The canvas's drawing tools: pen, brush and font. Each tells its owner of a change
// through OnChange, so a canvas picks up new settings before its next drawing call.
#pragma once

#include <functional>
#include <memory>

#include "platform/gui/Colors.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/ObjectBase.h"

class QImage;
class TBitmap;

using TNotifyCallback = std::function<void(TObject*)>;

class TGraphicsObject : public TPersistent {
  KOVAR_CLASS(TGraphicsObject, TPersistent)

  TNotifyCallback OnChange;

 protected:
  void Changed();
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

class TPen : public TGraphicsObject {
  KOVAR_CLASS(TPen, TGraphicsObject)

  TColor Color() const { return color_; }
  void SetColor(TColor value);
  Integer Width() const { return width_; }
  // Widths below one draw as one pixel, as a zero-width pen does.
  void SetWidth(Integer value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode value);

  void Assign(TPersistent* Source) override;

  // Color, Width and Style, for shapes' stored pens (defined in PenBrushProperties.cpp).
  static void Publish(TPublisher<TPen>& p);

 private:
  TColor color_ = clBlack;
  Integer width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

enum TBrushStyle {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

class TBrush : public TGraphicsObject {
  KOVAR_CLASS(TBrush, TGraphicsObject)

  TBrush();
  ~TBrush() override;

  TColor Color() const { return color_; }
  // Setting a colour on a clear brush makes it solid, as the class library does.
  void SetColor(TColor value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  // A pattern brush: the brush keeps its own copy of the bitmap's pixels (the caller keeps
  // the bitmap); null returns to the colour and style.
  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* value);
  // The pattern's pixels, or null for a plain brush.
  const QImage* Pattern() const { return pattern_.get(); }

  // Color and Style, for shapes' stored brushes (defined in PenBrushProperties.cpp).
  static void Publish(TPublisher<TBrush>& p);

  void Assign(TPersistent* Source) override;

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  TBitmap* bitmap_ = nullptr;
  std::unique_ptr<QImage> pattern_;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) bits_ |= Bit(s);
  }
  constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
  constexpr TFontStyles& Include(TFontStyle s) { bits_ |= Bit(s); return *this; }
  constexpr TFontStyles& Exclude(TFontStyle s) { bits_ &= ~Bit(s); return *this; }
  constexpr TFontStyles operator<<(TFontStyle s) const { TFontStyles r = *this; return r.Include(s); }
  constexpr TFontStyles operator>>(TFontStyle s) const { TFontStyles r = *this; return r.Exclude(s); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Byte Bits() const { return bits_; }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

 private:
  static constexpr Byte Bit(TFontStyle s) { return static_cast<Byte>(1u << s); }
  Byte bits_ = 0;
};

enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
                       OEM_CHARSET = 255;

// Font weights of the logical-font view.
constexpr Integer FW_NORMAL = 400, FW_BOLD = 700;

// The logical-font view of a font: what a font handle is made from. Escapement and
// orientation are in tenths of a degree, counter-clockwise.
struct TLogFont {
  Integer lfHeight = 0;
  Integer lfWidth = 0;
  Integer lfEscapement = 0;
  Integer lfOrientation = 0;
  Integer lfWeight = FW_NORMAL;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = DEFAULT_CHARSET;
  Byte lfPitchAndFamily = 0;
  String lfFaceName;
};

class TFont : public TGraphicsObject {
  KOVAR_CLASS(TFont, TGraphicsObject)

  TFont();

  const String& Name() const { return name_; }
  void SetName(const String& value);
  // Size in points and Height in pixels (negative: character height without internal
  // leading) are two views of one value, related through PixelsPerInch.
  Integer Size() const;
  void SetSize(Integer points);
  Integer Height() const { return height_; }
  void SetHeight(Integer pixels);
  Integer PixelsPerInch() const { return pixelsPerInch_; }
  // Keeps Height; Size follows.
  void SetPixelsPerInch(Integer value);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  // Text angle in tenths of a degree; the canvas draws 0, 900, 1800 and 2700 exactly.
  Integer Orientation() const { return orientation_; }
  void SetOrientation(Integer tenths);

  // The handle-level view: reading gives the current settings, assigning sets them all.
  TLogFont LogFont() const;
  void SetLogFont(const TLogFont& value);

  void Assign(TPersistent* Source) override;
  // The published properties (defined with the GUI layer's reflection).
  static void Publish(TPublisher<TFont>& p);

 private:
  String name_ = "MS Sans Serif";
  Integer height_ = -11;
  Integer pixelsPerInch_ = 96;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
  TFontStyles style_;
  TColor color_ = clWindowText;
  Integer orientation_ = 0;
};

// a * b / c rounded half away from zero, as the class library computes font sizes;
// -1 when c is zero.
Integer MulDiv(Integer a, Integer b, Integer c);
