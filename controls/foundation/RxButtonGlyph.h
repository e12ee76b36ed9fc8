// The glyph behind the library's speed button: glyphs by state from a bitmap strip or an image
// list, the embossed disabled and grey inactive glyphs a strip lacks, glyph and caption laid out
// by layout, margin and spacing, the caption shortened with "...", and the drop-down mark. The
// glyphs cut out and made are kept in image lists shared by every button, one per glyph size.
//
// The speed button's glyph object keeps the glyphs it cuts from its strip or makes (embossed
// disabled, grey inactive) in image lists shared by every button through one cache, a list per
// glyph size whose freed slots the next glyph reuses; the cache goes when the last glyph object
// goes with no list left. Its layout arithmetic is its own (the drop-down mark's room, the caption
// shortened with "..."), not the window layer's button's.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/components/Alignment.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ButtonGlyph.h"
#include "platform/gui/ImgList.h"

// The button's states, in the order of the strip's glyphs; inactive is the grey look of a flat
// button without the pointer over it.
KOVAR_ENUM_TYPE(TRxButtonState, rbsUp, rbsDisabled, rbsDown, rbsExclusive, rbsInactive)

// An image list of one glyph size whose slots are handed out and taken back: a freed slot keeps
// its image until the next glyph takes it.
class TGlyphList : public TImageList {
  KOVAR_CLASS(TGlyphList, TImageList)

  TGlyphList(Integer AWidth, Integer AHeight);
  // Stores a glyph in a free slot: with its mask, or transparent where it has MaskColor.
  Integer AddGlyph(TBitmap* Image, TBitmap* Mask);
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  // Frees the slot (its image stays until the slot is reused).
  void Delete(Integer Index);
  // The slots in use.
  Integer UsedCount() const { return usedCount_; }

 private:
  Integer AllocateIndex();
  std::vector<bool> used_;
  Integer usedCount_ = 0;
};

// The glyph lists of every size in use.
class TGlyphCache : public TObject {
  KOVAR_CLASS(TGlyphCache, TObject)

  // The list of that size, made when there is none.
  TGlyphList* GetList(Integer AWidth, Integer AHeight);
  // Frees the list when no slot of it is in use any more.
  void ReturnList(TGlyphList* List);
  bool Empty() const { return lists_.empty(); }

 private:
  std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The cache every button glyph shares: made by the first glyph that needs it, freed when a
// glyph object goes while it holds no list. Null when there is none.
TGlyphCache* SharedGlyphCache();

class TRxButtonGlyph : public TObject {
  KOVAR_CLASS(TRxButtonGlyph, TObject)

  TRxButtonGlyph();
  ~TRxButtonGlyph() override;

  // The strip (owned); a change to it runs GlyphChanged.
  TBitmap* Glyph() const { return strip_.get(); }
  void SetGlyph(TBitmap* Value);
  Integer NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(Integer Value);
  TColor TransparentColor() const { return transparentColor_; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value) { alignment_ = Value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value) { wordWrap_ = Value; }
  // The shared list holding this object's glyphs, or null while it holds none.
  TGlyphList* GlyphList() const { return list_; }
  // Called after the strip changed (the button repaints).
  std::function<void()> OnChange;

  // Forgets the glyphs made: their slots are freed and the list goes back to the cache.
  void Invalidate();
  // The strip changed: new transparent colour and (for a strip of whole squares) glyph count.
  void GlyphChanged();

  // The slot of the state's glyph from the strip, made when missing; -1 for an empty strip.
  Integer CreateButtonGlyph(TRxButtonState State);
  // The slot of the state's glyph made from an image list's image; -1 when it has none.
  Integer CreateImageGlyph(TRxButtonState State, TCustomImageList* Images, Integer Index);
  // The grey of a colour; the transparent colour and the face colour stay.
  TColor MapToGray(TColor Color) const;

  // Lays out and draws glyph, caption and (PopupMark) the drop-down mark in Client, with the
  // image list's image when Images has ImageIndex, else the strip's; answers the caption's place.
  // BiDiFlags are DrawText flags added to the caption's (DT_RTLREADING and the like).
  TRect Draw(TCanvas* Canvas, const TRect& Client, const String& Caption, TButtonLayout Layout, Integer Margin,
             Integer Spacing, TRxButtonState State, bool PopupMark, UINT BiDiFlags,
             TCustomImageList* Images = nullptr, Integer ImageIndex = -1);

  // Where glyph and caption go (step by step as the library does); Caption comes back shortened.
  void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TCustomImageList* Images, Integer ImageIndex,
                        UINT BiDiFlags, TRect& TextBounds, TPoint& GlyphPos, bool PopupMark, Integer Spacing,
                        Integer Margin, TButtonLayout Layout, String& Caption);
  // Draws the state's glyph; answers its size (0, 0 without one).
  TSize DrawButtonGlyph(TCanvas* Canvas, Integer X, Integer Y, TRxButtonState State);
  TSize DrawImageGlyph(TCanvas* Canvas, Integer X, Integer Y, TRxButtonState State, TCustomImageList* Images,
                       Integer Index);
  void DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TRxButtonState State,
                      UINT BiDiFlags);

 private:
  TGlyphList* List(Integer AWidth, Integer AHeight);
  // Every pixel through MapToGray.
  QImage Greyed(const QImage& Image) const;
  std::unique_ptr<TBitmap> strip_;
  TGlyphList* list_ = nullptr;
  std::array<Integer, 5> indexes_{-1, -1, -1, -1, -1};
  TColor transparentColor_;
  Integer numGlyphs_ = 1;
  TAlignment alignment_ = taCenter;
  bool wordWrap_ = false;
};

// The strip's embossed disabled look: face colour, the figure (what is neither the strip's
// transparent colour nor white) in the shadow colour over a highlight copy one pixel down and right.
std::unique_ptr<TBitmap> CreateDisabledGlyph(TBitmap* Strip, TColor TransparentColor);
// Draws an image list's image disabled: its figure in Shadow, with Emboss over a copy in
// Highlight one pixel down and right.
void DrawDisabledImage(TCustomImageList* Images, TCanvas* Canvas, Integer X, Integer Y, Integer Index, TColor Shadow,
                       TColor Highlight, bool Emboss);
// The drop-down mark: a downward triangle of 7, 5, 3 and 1 pixels from row Y - 1, left edge X.
void DrawPopupMark(TCanvas* Canvas, Integer X, Integer Y, TRxButtonState State);
// Text cut and followed by "..." until it fits MaxWidth (or nothing is left to cut).
String ShortenToWidth(const String& Text, TCanvas* Canvas, Integer MaxWidth);
