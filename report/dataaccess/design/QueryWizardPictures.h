// The pictures of the query wizard's list pages, drawn in code with the glyph routines: each
// reads from left to right, the source, a cyan arrow with a grey shadow, and the result. The
// arrow heads are exact triangles, so a page's picture can be checked pixel by pixel.
//
// The five page pictures draw themselves with the glyph routines; their arrow heads are exact
// triangles, checked pixel by pixel. The small button and gallery pictures ("DAQUERYWIZARD",
// "DAFINISH", the arrows of the list and sort buttons) are drawn in code and registered as graphic
// resources (QueryWizardGlyphs.cpp).
#pragma once

#include "report/foundation/Glyphs.h"

// Three small tables joined into one result grid (tables page).
class TdaSelectTablesBitmap : public TppWizardBitmap {
  KOVAR_CLASS(TdaSelectTablesBitmap, TppWizardBitmap)
  TdaSelectTablesBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// Three highlighted columns of a wide grid taken into a narrower one (fields page).
class TdaSelectFieldsBitmap : public TppWizardBitmap {
  KOVAR_CLASS(TdaSelectFieldsBitmap, TppWizardBitmap)
  TdaSelectFieldsBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// Many rows collected into one row per group (calculations and group pages).
class TdaGroupFieldsBitmap : public TppWizardBitmap {
  KOVAR_CLASS(TdaGroupFieldsBitmap, TppWizardBitmap)
  TdaGroupFieldsBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// Rows poured through a funnel into a small grid (search page).
class TdaSearchCriteriaBitmap : public TppWizardBitmap {
  KOVAR_CLASS(TdaSearchCriteriaBitmap, TppWizardBitmap)
  TdaSearchCriteriaBitmap();
  void Draw(TCanvas* aCanvas) override;
};

// An unsorted numbered list and the sorted one (sort page).
class TdaSortFieldsBitmap : public TppWizardBitmap {
  KOVAR_CLASS(TdaSortFieldsBitmap, TppWizardBitmap)
  TdaSortFieldsBitmap();
  void Draw(TCanvas* aCanvas) override;
};
