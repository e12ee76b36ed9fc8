// The report wizard's schematic pictures, drawn in code: a page corner on which each layout and
// style shows a miniature report, the groups page with its boxes, the fields page, and the
// portrait and landscape pages. Sizes, colours, fonts and captions tie them to the choices;
// sample rows are only suggestive.
#pragma once

#include <memory>

#include "report/foundation/Glyphs.h"

// Black left and top edges and a white page from (40, 15) to the bottom-right corner.
class TppPageCornerBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppPageCornerBitmap, TppMetaBitmap)
  TppPageCornerBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// Layouts: the page corner with the title "Customers".
class TppLayoutBitmap : public TppPageCornerBitmap {
  KOVAR_CLASS(TppLayoutBitmap, TppPageCornerBitmap)
  TppLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

// Stepped and Block: a silver title rule and the captions between black rules.
class TppStandardLayoutBitmap : public TppLayoutBitmap {
  KOVAR_CLASS(TppStandardLayoutBitmap, TppLayoutBitmap)
  TppStandardLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppTabularLayoutBitmap : public TppLayoutBitmap {
  KOVAR_CLASS(TppTabularLayoutBitmap, TppLayoutBitmap)
  TppTabularLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppVerticalLayoutBitmap : public TppLayoutBitmap {
  KOVAR_CLASS(TppVerticalLayoutBitmap, TppLayoutBitmap)
  TppVerticalLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppSteppedLayoutBitmap : public TppStandardLayoutBitmap {
  KOVAR_CLASS(TppSteppedLayoutBitmap, TppStandardLayoutBitmap)
  TppSteppedLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppBlockLayoutBitmap : public TppStandardLayoutBitmap {
  KOVAR_CLASS(TppBlockLayoutBitmap, TppStandardLayoutBitmap)
  TppBlockLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

// Outlines: three group headings stepped right, then the location rows with amounts.
class TppOutlineLayoutBitmap : public TppLayoutBitmap {
  KOVAR_CLASS(TppOutlineLayoutBitmap, TppLayoutBitmap)
  TppOutlineLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppOutline1LayoutBitmap : public TppOutlineLayoutBitmap {
  KOVAR_CLASS(TppOutline1LayoutBitmap, TppOutlineLayoutBitmap)
  TppOutline1LayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppOutline2LayoutBitmap : public TppOutlineLayoutBitmap {
  KOVAR_CLASS(TppOutline2LayoutBitmap, TppOutlineLayoutBitmap)
  TppOutline2LayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

// Align left: the outline's picture with the three headings at one left edge.
class TppAlignLeftLayoutBitmap : public TppLayoutBitmap {
  KOVAR_CLASS(TppAlignLeftLayoutBitmap, TppLayoutBitmap)
  TppAlignLeftLayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppAlignLeft1LayoutBitmap : public TppAlignLeftLayoutBitmap {
  KOVAR_CLASS(TppAlignLeft1LayoutBitmap, TppAlignLeftLayoutBitmap)
  TppAlignLeft1LayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

class TppAlignLeft2LayoutBitmap : public TppAlignLeftLayoutBitmap {
  KOVAR_CLASS(TppAlignLeft2LayoutBitmap, TppAlignLeftLayoutBitmap)
  TppAlignLeft2LayoutBitmap() = default;
  void Draw(TCanvas* aCanvas) override;
};

// Styles: a miniature page and an enlarged callout of its title, caption and first value.
class TppStyleBitmap : public TppPageCornerBitmap {
  KOVAR_CLASS(TppStyleBitmap, TppPageCornerBitmap)
  TppStyleBitmap();
  void Draw(TCanvas* aCanvas) override;

  bool ShowBandBar = true;
  TColor BandBarColor = clBlack;
  Integer BandBarHeight = 3;
  TFont* TitleFont() const { return titleFont_.get(); }
  TFont* CaptionFont() const { return captionFont_.get(); }
  TFont* DataFont() const { return dataFont_.get(); }
  // White means none.
  TColor TitleBackground = clWhite;

 protected:
  // One row of the style table: fonts as (face, size, styles, colour); an empty face is the
  // serif face.
  void SetFonts(const char* aTitleFace, Integer aTitleSize, TFontStyles aTitleStyle, TColor aTitleColor,
                const char* aCaptionFace, Integer aCaptionSize, TFontStyles aCaptionStyle, TColor aCaptionColor,
                const char* aDataFace, Integer aDataSize);

 private:
  std::unique_ptr<TFont> titleFont_, captionFont_, dataFont_;
};

#define PP_STYLE_BITMAP(Name)               \
  class Name : public TppStyleBitmap {      \
    KOVAR_CLASS(Name, TppStyleBitmap)       \
    Name();                                 \
  };

PP_STYLE_BITMAP(TppBoldStyleBitmap)
PP_STYLE_BITMAP(TppCasualStyleBitmap)
PP_STYLE_BITMAP(TppCompactStyleBitmap)
PP_STYLE_BITMAP(TppCorporateStyleBitmap)
PP_STYLE_BITMAP(TppFormalStyleBitmap)
PP_STYLE_BITMAP(TppSoftGrayStyleBitmap)

#undef PP_STYLE_BITMAP

// The groups page: a page with a folded corner, on which the wizard draws its group boxes.
class TppGroupsPageBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppGroupsPageBitmap, TppMetaBitmap)
  TppGroupsPageBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// The fields page: a data window, an arrow and a stack of report pages.
class TppWizardFieldsBitmap : public TppWizardBitmap {
  KOVAR_CLASS(TppWizardFieldsBitmap, TppWizardBitmap)
  TppWizardFieldsBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// The finish page: two finished report pages and a check mark.
class TppWizardFinishBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppWizardFinishBitmap, TppMetaBitmap)
  TppWizardFinishBitmap();
  void Draw(TCanvas* aCanvas) override;
};

class TppOrientationBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppOrientationBitmap, TppMetaBitmap)
  TppOrientationBitmap() = default;
};

class TppPortraitBitmap : public TppOrientationBitmap {
  KOVAR_CLASS(TppPortraitBitmap, TppOrientationBitmap)
  TppPortraitBitmap();
  void Draw(TCanvas* aCanvas) override;
};

class TppLandscapeBitmap : public TppOrientationBitmap {
  KOVAR_CLASS(TppLandscapeBitmap, TppOrientationBitmap)
  TppLandscapeBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// The picture class of each layout and style, in the order of their enumerations.
TClass ppLayoutBitmapClass(Integer aLayoutType);
TClass ppStyleBitmapClass(Integer aStyleType);
