// The glyphs of the designer's toolbar buttons: each state's image cut from a strip of one to
// five images (the disabled look made when the strip has none), built once per glyph and kept
// in image lists shared by every button with glyphs of that size; and where glyph, caption and
// drop-down arrow go on the button's face.
//
// `ButtonGlyph.h`, `Wizard.h`, `ReportWizard.h` and the dialogs (`*Dialog.h`): see ARCHITECTURE.md.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/ButtonGlyph.h"
#include "platform/gui/ImgList.h"

// A toolbar button's drawing states; also the index of each state's image in the strip.
KOVAR_ENUM_TYPE(TppButtonState97, ppbsUp, ppbsDisabled, ppbsDown, ppbsExclusive, ppbsMouseIn)
// How many images a strip holds, 1 to 5.
using TppNumGlyphs97 = Byte;

// An image list whose slots are handed out and taken back. Images are never removed: a freed
// slot keeps its picture until the next allocation reuses it.
class TppGlyphList : public TImageList {
  KOVAR_CLASS(TppGlyphList, TImageList)

  TppGlyphList(Integer AWidth, Integer AHeight);

  // The first free slot, marked used; the list grows by a blank image when every slot is taken.
  Integer AllocIndex();
  Integer AddIntoSlot(TBitmap* Image, TBitmap* Mask);
  // MaskColor clDefault takes the image's lower-left pixel as the transparent colour.
  Integer AddMaskedIntoSlot(TBitmap* Image, TColor MaskColor);
  // Puts the image, transparent where it has MaskColor, into the slot. EInvalidOperation
  // "Invalid image size" for an image smaller than the list's, "Unable to Replace Image"
  // when it cannot be stored; the list is left as it was then.
  void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
  void FreeIndex(Integer Index);
  Integer UsedCount() const { return usedCount_; }

 private:
  std::vector<bool> used_;
  Integer usedCount_ = 0;
};

// The glyph lists of the whole program, one per image size.
class TppGlyphCache : public TObject {
  KOVAR_CLASS(TppGlyphCache, TObject)

  // The list of exactly that size, made when there is none yet.
  TppGlyphList* GetList(Integer AWidth, Integer AHeight);
  // Frees the list once none of its slots is used.
  void ReturnList(TppGlyphList* List);
  bool Empty() const { return lists_.empty(); }
  int Count() const { return static_cast<int>(lists_.size()); }

 private:
  std::vector<std::unique_ptr<TppGlyphList>> lists_;
};

// The program's cache: made by the first glyph that needs a list, freed when a glyph goes
// while the cache holds none. Null while there is none.
TppGlyphCache* ppGlyphCache();

// Where DrawButtonFace puts each part, in the canvas's coordinates.
struct TppButtonFaceLayout {
  TPoint Glyph;
  TPoint Arrow;
  TRect Text;
};

// Cuts each state's image from the strip once and keeps it in a `TppGlyphList`, an image list of
// the platform whose slots are handed out and taken back; the lists of each size are shared through
// the one `TppGlyphCache`. The disabled looks are made with the same ternary raster operations the
// platform's canvas runs in software, from monochrome maps worked out pixel by pixel.
class TppButtonGlyph : public TObject {
  KOVAR_CLASS(TppButtonGlyph, TObject)

  TppButtonGlyph();
  ~TppButtonGlyph() override;

  // The strip and its optional monochrome mask (white is transparent); both owned. Loading a
  // picture into either directly runs GlyphChanged but keeps NumGlyphs.
  TBitmap* Glyph() const { return strip_.get(); }
  TBitmap* GlyphMask() const { return stripMask_.get(); }
  // Copies the bitmap; a strip of whole squares, fewer than six, sets NumGlyphs to their count.
  void SetGlyph(TBitmap* Value);
  void SetGlyphMask(TBitmap* Value);
  TppNumGlyphs97 NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TppNumGlyphs97 Value);
  // The strip's lower-left pixel, flagged palette-relative.
  TColor TransparentColor() const { return transparentColor_; }
  // The disabled look generated from black ink only, as older buttons had.
  bool OldDisabledStyle = false;
  // After the glyph changed (the button repaints).
  TNotifyEvent OnChange;

  // Forgets every state image built: the slots are freed and the lists go back to the cache.
  void Invalidate();
  void GlyphChanged(TObject* Sender);

  // The state's image, built when missing: list 0 holds disabled images, 1 the others. An
  // index of -1 means there is no image (an empty strip).
  struct TStateImage {
    Integer List = -1;
    Integer Index = -1;
  };
  TStateImage BuildStateImage(TppButtonState97 State);
  // The list a state's images live in, or null while none was built.
  TppGlyphList* GlyphList(Integer List) const { return lists_[static_cast<size_t>(List)]; }

  void DrawStateImage(TCanvas* Canvas, TPoint Position, TppButtonState97 State);
  void DrawCaptionText(TCanvas* Canvas, const String& Text, TppButtonState97 State, bool WordWrap, TRect Rect);
  // A small triangle pointing down, 5 pixels wide at row Y, its left corner at X + 4.
  void DrawDropArrow(TCanvas* Canvas, Integer X, TppButtonState97 State, Integer Y);
  // Margin -1 centres; Spacing -1 spreads the free room. Offset is (1, 1) for a pressed face.
  TppButtonFaceLayout ComputeLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                    TButtonLayout Layout, Integer Margin, Integer Spacing, bool WordWrap,
                                    bool DrawCaption, bool DrawGlyph, bool DropArrow);
  // Lays out and draws glyph, caption and arrow; TextRect receives the caption's rectangle.
  void DrawButtonFace(TCanvas* Canvas, const TRect& Client, TRect& TextRect, TppButtonState97 State, bool DropArrow,
                      Integer Spacing, Integer Margin, TButtonLayout Layout, bool WordWrap, const String& Caption,
                      bool DrawCaption, bool DrawGlyph, TPoint Offset);

 private:
  Integer AddDisabledFromFirstImage(TppGlyphList* List, Integer Width, Integer Height);
  Integer AddDisabledFromStrip(TppGlyphList* List, Integer Width, Integer Height);
  bool HasMask() const { return !stripMask_->Empty() && stripMask_->Width() > 0 && stripMask_->Height() > 0; }

  std::unique_ptr<TBitmap> strip_;
  std::unique_ptr<TBitmap> stripMask_;
  std::array<TppGlyphList*, 2> lists_{nullptr, nullptr};
  std::array<std::array<Integer, 5>, 2> indexes_{{{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}}};
  TColor transparentColor_ = clDefault;
  TppNumGlyphs97 numGlyphs_ = 1;
};
