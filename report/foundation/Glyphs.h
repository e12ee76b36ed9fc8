// Pictures drawn in code: the report writer carries no bitmap resources for its toolbar
// icons and dialog pictures. A glyph class paints with the pixel-exact primitives below on a
// bitmap already filled with its background colour.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

class TppMetaBitmap : public TObject {
  KOVAR_CLASS(TppMetaBitmap, TObject)

  TppMetaBitmap() = default;

  virtual void Draw(TCanvas* aCanvas) { (void)aCanvas; }

  // A new bitmap with the picture of the class; the caller owns it.
  static std::unique_ptr<TBitmap> CreateBitmap(TClass aGlyphClass);
  static void AssignToBitmap(TClass aGlyphClass, TBitmap* aBitmap);
  template <class T>
  static std::unique_ptr<TBitmap> CreateBitmap() { return CreateBitmap(T::StaticClass()); }
  // Sizes the bitmap to the glyph, fills it with Color and draws; nothing without a bitmap.
  void DrawToBitmap(TBitmap* aBitmap);

  // The wizards' pictures, drawn at (x, y).
  // A funnel about 32 pixels square.
  static void DrawFunnel(TCanvas* aCanvas, Integer x, Integer y);
  // A window 31 x 25 with three columns of lines; a flagged column is highlighted.
  static void DrawFieldColumns(TCanvas* aCanvas, Integer x, Integer y, bool aFirst, bool aSecond, bool aThird);
  // A grid window of columns x rows cells; aSelected[i] highlights column i (may be shorter).
  static void DrawDataGrid(TCanvas* aCanvas, Integer x, Integer y, Integer aColumns, Integer aRows,
                           const std::vector<bool>& aSelected);
  // A window 64 x 48 listing three or four rows, sorted when asked.
  static void DrawSortList(TCanvas* aCanvas, Integer x, Integer y, Integer aRows, bool aSorted, bool aHighlighted);

  TColor Color = clWhite;
  Integer Width = 0;
  Integer Height = 0;
};

// Base of the wizard pictures other parts of the system draw.
class TppWizardBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppWizardBitmap, TppMetaBitmap)
  TppWizardBitmap() = default;
};

// The preview toolbar's icons: 16 x 16 on green.
class TppPreviewIcon : public TppMetaBitmap {
  KOVAR_CLASS(TppPreviewIcon, TppMetaBitmap)
  TppPreviewIcon();
};

class TppAutoSearchIcon : public TppPreviewIcon {
  KOVAR_CLASS(TppAutoSearchIcon, TppPreviewIcon)
  TppAutoSearchIcon() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppPrinterIcon : public TppPreviewIcon {
  KOVAR_CLASS(TppPrinterIcon, TppPreviewIcon)
  TppPrinterIcon() = default;
  void Draw(TCanvas* aCanvas) override;
};

// A page in a black frame, teal with grey hatching; the zoom icons add a white page on it.
class TppZoomIcon : public TppPreviewIcon {
  KOVAR_CLASS(TppZoomIcon, TppPreviewIcon)
  TppZoomIcon() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppZoomPageWidthIcon : public TppZoomIcon {
  KOVAR_CLASS(TppZoomPageWidthIcon, TppZoomIcon)
  TppZoomPageWidthIcon() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppZoomWholePageIcon : public TppZoomIcon {
  KOVAR_CLASS(TppZoomWholePageIcon, TppZoomIcon)
  TppZoomWholePageIcon() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppZoom100PercentIcon : public TppZoomIcon {
  KOVAR_CLASS(TppZoom100PercentIcon, TppZoomIcon)
  TppZoom100PercentIcon() = default;
  void Draw(TCanvas* aCanvas) override;
};

// Two glyphs side by side on the button face: the enabled one, and 16 pixels to the right
// the disabled one. DrawGlyph paints one of them at a horizontal offset.
class TppDoubleGlyphIcon : public TppPreviewIcon {
  KOVAR_CLASS(TppDoubleGlyphIcon, TppPreviewIcon)
  TppDoubleGlyphIcon();
  void Draw(TCanvas* aCanvas) override;
  virtual TColor EnabledColor() const { return clBlack; }
  virtual TColor DisabledColor() const { return clGray; }

 protected:
  virtual void DrawGlyph(TCanvas* aCanvas, Integer aOffset, TColor aColor) {
    (void)aCanvas, (void)aOffset, (void)aColor;
  }
};

class TppFirstIcon : public TppDoubleGlyphIcon {
  KOVAR_CLASS(TppFirstIcon, TppDoubleGlyphIcon)
  TppFirstIcon() = default;

 protected:
  void DrawGlyph(TCanvas* aCanvas, Integer aOffset, TColor aColor) override;
};

class TppLastIcon : public TppDoubleGlyphIcon {
  KOVAR_CLASS(TppLastIcon, TppDoubleGlyphIcon)
  TppLastIcon() = default;

 protected:
  void DrawGlyph(TCanvas* aCanvas, Integer aOffset, TColor aColor) override;
};

class TppNextIcon : public TppDoubleGlyphIcon {
  KOVAR_CLASS(TppNextIcon, TppDoubleGlyphIcon)
  TppNextIcon() = default;

 protected:
  void DrawGlyph(TCanvas* aCanvas, Integer aOffset, TColor aColor) override;
};

class TppPriorIcon : public TppDoubleGlyphIcon {
  KOVAR_CLASS(TppPriorIcon, TppDoubleGlyphIcon)
  TppPriorIcon() = default;

 protected:
  void DrawGlyph(TCanvas* aCanvas, Integer aOffset, TColor aColor) override;
};

class TppTextSearchIcon : public TppDoubleGlyphIcon {
  KOVAR_CLASS(TppTextSearchIcon, TppDoubleGlyphIcon)
  TppTextSearchIcon() = default;

 protected:
  void DrawGlyph(TCanvas* aCanvas, Integer aOffset, TColor aColor) override;
};

// The text search's navigation: the same pictures with the enabled glyph in maroon.
class TppFirstSearchOccurrenceIcon : public TppFirstIcon {
  KOVAR_CLASS(TppFirstSearchOccurrenceIcon, TppFirstIcon)
  TppFirstSearchOccurrenceIcon() = default;
  TColor EnabledColor() const override { return clMaroon; }
};

class TppLastSearchOccurrenceIcon : public TppLastIcon {
  KOVAR_CLASS(TppLastSearchOccurrenceIcon, TppLastIcon)
  TppLastSearchOccurrenceIcon() = default;
  TColor EnabledColor() const override { return clMaroon; }
};

class TppNextSearchOccurrenceIcon : public TppNextIcon {
  KOVAR_CLASS(TppNextSearchOccurrenceIcon, TppNextIcon)
  TppNextSearchOccurrenceIcon() = default;
  TColor EnabledColor() const override { return clMaroon; }
};

class TppPriorSearchOccurrenceIcon : public TppPriorIcon {
  KOVAR_CLASS(TppPriorSearchOccurrenceIcon, TppPriorIcon)
  TppPriorSearchOccurrenceIcon() = default;
  TColor EnabledColor() const override { return clMaroon; }
};

// ---- primitives: both corners included, colours as the class library gives them ----
// Draws the end point too.
void ppGlyphLine(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor);
void ppGlyphFillRect(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor);
void ppGlyphFrameRect(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor);
void ppGlyphEllipse(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor);
// Fills the surface of the colour found at (x, y).
void ppGlyphFloodFill(TCanvas* aCanvas, Integer x, Integer y, TColor aColor);
void ppGlyphTextOut(TCanvas* aCanvas, Integer x, Integer y, const String& aText);
// Written whole when it fits the box, else clipped into it.
void ppGlyphTextRect(TCanvas* aCanvas, Integer x, Integer y, Integer aWidth, Integer aHeight, const String& aText);
// Alignment 0 starts at x, 1 ends at x; other values write nothing.
void ppGlyphAlignedText(TCanvas* aCanvas, Integer x, Integer y, const String& aText, Integer aAlignment);
