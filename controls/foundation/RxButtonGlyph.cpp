/*
 * Lays out and draws a button's glyph, caption and popup mark, keeping ready-made glyph images for
 * the button states. Draw has CalcButtonLayout place everything, then paints the glyph from an
 * image list or from the glyph strip, then the caption and the mark. Images are made when a state
 * is first drawn and stored in glyph lists that objects of the same glyph size share through one
 * cache. indexes_ holds the slot for a state, -1 while there is none. Invalidate gives the slots
 * back and has to run before the strip or its glyph count changes.
 */
#include "controls/foundation/RxButtonGlyph.h"

#include <algorithm>

#include "platform/gui/Colors.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/TextDrawing.h"

// --- Glyph lists and their cache ---------------------------------------------------------------

TGlyphList::TGlyphList(Integer AWidth, Integer AHeight) : TImageList(nullptr) {
  SetWidth(AWidth);
  SetHeight(AHeight);
}

// Takes the first free slot, or a new one at the end. With used_ at true, false, true it returns 1
// and the list does not grow; with all three taken it returns 3 and an image is added.
Integer TGlyphList::AllocateIndex() {
  const auto free = std::find(used_.begin(), used_.end(), false);
  // Computed before push_back, which makes the iterator invalid. With no free slot it equals the
  // old size, which is the index of the new entry.
  const auto index = static_cast<Integer>(free - used_.begin());
  if (free == used_.end()) used_.push_back(true);
  else *free = true;
  if (index >= Count()) {
    // Room for the slot: an empty image, replaced at once.
    TBitmap empty(Width(), Height());
    TImageList::Add(&empty, nullptr);
  }
  return index;
}

// The slot is claimed first and then overwritten, so an image left by an earlier owner disappears
// here. usedCount_ must rise with each claim, as ReturnList goes by it.
Integer TGlyphList::AddGlyph(TBitmap* Image, TBitmap* Mask) {
  const Integer index = AllocateIndex();
  Replace(index, Image, Mask);
  ++usedCount_;
  return index;
}

Integer TGlyphList::AddMasked(TBitmap* Image, TColor MaskColor) {
  const Integer index = AllocateIndex();
  ReplaceMasked(index, Image, MaskColor);
  ++usedCount_;
  return index;
}

// Only marks the slot as free. The image stays, because removing it would shift the indexes that
// other glyph objects hold. A slot already free is ignored, so usedCount_ cannot drop twice for
// it.
void TGlyphList::Delete(Integer Index) {
  if (Index < 0 || Index >= static_cast<Integer>(used_.size()) || !used_[static_cast<size_t>(Index)]) return;
  used_[static_cast<size_t>(Index)] = false;
  --usedCount_;
}

// Objects with equal glyph sizes get the same list. The cache owns the lists through unique_ptr,
// so the pointers handed out stay valid while lists_ grows.
TGlyphList* TGlyphCache::GetList(Integer AWidth, Integer AHeight) {
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
    if ((*it)->Width() == AWidth && (*it)->Height() == AHeight) return it->get();
  lists_.push_back(std::make_unique<TGlyphList>(AWidth, AHeight));
  return lists_.back().get();
}

// A list is destroyed once none of its slots is in use, so a caller must free its slots first and
// forget the pointer afterwards.
void TGlyphCache::ReturnList(TGlyphList* List) {
  if (!List || List->UsedCount() != 0) return;
  std::erase_if(lists_, [List](const auto& l) { return l.get() == List; });
}

namespace {

// Held inside a function so that the pointer is set up at its first use, whatever the order in
// which other static objects are built.
std::unique_ptr<TGlyphCache>& SharedCache() {
  static std::unique_ptr<TGlyphCache> cache;
  return cache;
}

TGlyphCache* EnsureSharedCache() {
  if (!SharedCache()) SharedCache() = std::make_unique<TGlyphCache>();
  return SharedCache().get();
}

// The flag bit of a palette-relative colour. GlyphChanged clears it to keep the plain colour:
// 0x02FF00FF becomes 0x00FF00FF.
constexpr TColor kPaletteRelative = 0x02000000;

// The figure of an image as white on black, for DSPDxax to lay a brush on.
void Emboss(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Figure, TColor Shadow, TColor Highlight, bool WithHighlight) {
  const TColor brush = Canvas->Brush()->Color();
  const Integer w = Figure->Width(), h = Figure->Height();
  // DSPDxax puts the brush colour where the figure is white and keeps the canvas where it is
  // black. The highlight goes first, one pixel right and down, so the shadow laid over it leaves
  // only a rim visible.
  if (WithHighlight) {
    Canvas->Brush()->SetColor(Highlight);
    Canvas->BitBlt(X + 1, Y + 1, w, h, Figure->Canvas(), 0, 0, DSPDxax);
  }
  Canvas->Brush()->SetColor(Shadow);
  Canvas->BitBlt(X, Y, w, h, Figure->Canvas(), 0, 0, DSPDxax);
  Canvas->Brush()->SetColor(brush);
}

// A TColor has red in its lowest byte, a QRgb has blue there: 0x0000FF, red, becomes 0xFFFF0000.
// System colours are resolved first.
QRgb Rgb(TColor color) {
  const TColor c = ColorToRGB(color);
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

// Creates nothing, so the answer is null before the first glyph list is needed and after an empty
// cache was dropped.
TGlyphCache* SharedGlyphCache() { return SharedCache().get(); }

// --- Drawing helpers --------------------------------------------------------------------------

std::unique_ptr<TBitmap> CreateDisabledGlyph(TBitmap* Strip, TColor TransparentColor) {
  const Integer w = Strip->Width(), h = Strip->Height();
  auto result = std::make_unique<TBitmap>(w, h);
  // CreateButtonGlyph masks the result by this same colour, so the two must stay equal for the
  // ground to turn transparent.
  result->Canvas()->Brush()->SetColor(clBtnFace);
  result->Canvas()->FillRect(Rect(0, 0, w, h));
  const QImage strip = Strip->Image().convertToFormat(QImage::Format_RGB32);
  const QRgb transparent = Rgb(TransparentColor) & 0xFFFFFF, white = 0xFFFFFF;
  QImage figure(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = strip.pixel(x, y) & 0xFFFFFF;
      // White counts as background along with the transparent colour. With fuchsia transparent,
      // 0xFF00FF and 0xFFFFFF give black, and 0x000080 gives white, which is the part that gets
      // embossed.
      figure.setPixel(x, y, p != transparent && p != white ? 0xFFFFFFFF : 0xFF000000);
    }
  TBitmap figureBitmap;
  figureBitmap.SetImage(figure);
  Emboss(result->Canvas(), 0, 0, &figureBitmap, clBtnShadow, clBtnHighlight, true);
  return result;
}

// Uses only the shape in the image's mask, not its colours, so white parts of the image belong to
// the figure here, unlike in CreateDisabledGlyph.
void DrawDisabledImage(TCustomImageList* Images, TCanvas* Canvas, Integer X, Integer Y, Integer Index, TColor Shadow,
                       TColor Highlight, bool Emboss_) {
  TBitmap figure(Images->Width(), Images->Height());
  figure.Canvas()->Brush()->SetColor(clWhite);
  figure.Canvas()->FillRect(Rect(0, 0, figure.Width(), figure.Height()));
  Images->DrawStyled(figure.Canvas(), 0, 0, Index, ILD_MASK);
  // The mask is black where the image is: the figure wants it white.
  figure.Canvas()->PatBlt(0, 0, figure.Width(), figure.Height(), DSTINVERT);
  Emboss(Canvas, X, Y, &figure, Shadow, Highlight, Emboss_);
}

void DrawPopupMark(TCanvas* Canvas, Integer X, Integer Y, TRxButtonState State) {
  // A triangle pointing down, with rows of 7, 5, 3 and 1 pixels. For x = 10 and y = 20 the top row
  // covers 10 to 16 at height 19, and the tip is at 13, 22.
  const auto plot = [Canvas](Integer x, Integer y, TColor color) {
    for (Integer row = 0; row < 4; ++row)
      for (Integer i = row; i < 7 - row; ++i) Canvas->SetPixel(x + i, y - 1 + row, color);
  };
  if (State == rbsDisabled) {
    plot(X + 1, Y + 1, clBtnHighlight);
    plot(X, Y, clBtnShadow);
  } else {
    plot(X, Y, clBtnText);
  }
}

// The first cut drops two characters and each further one drops one more: "Caption" becomes
// "Capti...", then "Capt...". A text that fits comes back unchanged; the shortest result is "...",
// even where that is still too wide.
String ShortenToWidth(const String& Text, TCanvas* Canvas, Integer MaxWidth) {
  String result = Text;
  const auto length = static_cast<Integer>(Text.size());
  for (Integer cuts = 1; cuts <= length && Canvas->TextWidth(result) > MaxWidth; ++cuts)
    result = Text.substr(0, static_cast<size_t>(std::max<Integer>(length - cuts - 1, 0))) + "...";
  return result;
}

// --- The glyph object ---------------------------------------------------------------------------

TRxButtonGlyph::TRxButtonGlyph() : strip_(std::make_unique<TBitmap>()), transparentColor_(clFuchsia) {
  // Any change to the strip, including the Assign in SetGlyph, arrives at GlyphChanged this way.
  strip_->OnChange = [this](TObject*) { GlyphChanged(); };
}

TRxButtonGlyph::~TRxButtonGlyph() {
  // Detached first, so that the strip cannot call back into an object that is being destroyed.
  strip_->OnChange = nullptr;
  Invalidate();
  // Invalidate may have returned the last list; the cache then goes too, and EnsureSharedCache
  // builds another when one is needed.
  if (SharedCache() && SharedCache()->Empty()) SharedCache().reset();
}

// The size matters only while list_ is null. After that the same list is returned whatever is
// asked for, so a new glyph size needs Invalidate first.
TGlyphList* TRxButtonGlyph::List(Integer AWidth, Integer AHeight) {
  if (!list_) list_ = EnsureSharedCache()->GetList(AWidth, AHeight);
  return list_;
}

// The order counts: slots are freed first because ReturnList keeps a list with used slots, and the
// pointer is cleared last because the list may be gone by then.
void TRxButtonGlyph::Invalidate() {
  for (Integer& index : indexes_) {
    if (index != -1 && list_) list_->Delete(index);
    index = -1;
  }
  if (list_ && SharedCache()) SharedCache()->ReturnList(list_);
  list_ = nullptr;
}

void TRxButtonGlyph::GlyphChanged() {
  Invalidate();
  const Integer w = strip_->Width(), h = strip_->Height();
  if (h > 0) {
    transparentColor_ = strip_->TransparentColor() & ~kPaletteRelative;
    // A width that is a multiple of the height is read as a row of square glyphs: 64 by 16 gives
    // 4. From six on, as with 96 by 16, the strip counts as one wide glyph. Other widths, such as
    // 40 by 16, leave the number as it was.
    if (w % h == 0) {
      const Integer count = w / h;
      numGlyphs_ = count < 6 ? count : 1;
    }
  }
  if (OnChange) OnChange();
}

// The strip's change notice can set the glyph count anew, so a count of the caller's own has to be
// set after the glyph.
void TRxButtonGlyph::SetGlyph(TBitmap* Value) {
  Invalidate();
  strip_->Assign(Value);
}

// The count is a divisor of the strip's width, so zero and negative values are ignored. The stored
// images were cut to the old width and must go before it changes.
void TRxButtonGlyph::SetNumGlyphs(Integer Value) {
  if (Value == numGlyphs_ || Value <= 0) return;
  Invalidate();
  numGlyphs_ = Value;
}

TColor TRxButtonGlyph::MapToGray(TColor Color) const {
  const TColor rgb = ColorToRGB(Color);
  // Left as they are so that the transparent colour or the button face can still be masked out
  // after greying.
  if (rgb == ColorToRGB(transparentColor_) || rgb == ColorToRGB(clBtnFace)) return Color;
  const Integer r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  // The weights add up to 256, so the shift brings the sum back to 0 to 255: white stays 255, and
  // pure red gives 255 * 77 >> 8 = 76.
  const Integer grey = (r * 77 + g * 150 + b * 29) >> 8;
  return static_cast<TColor>(grey | (grey << 8) | (grey << 16));
}

QImage TRxButtonGlyph::Greyed(const QImage& Image) const {
  // In this format setPixel takes a colour and not a palette index, and the caller's image stays
  // untouched.
  QImage grey = Image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) grey.setPixel(x, y, Rgb(MapToGray(PixelToColor(grey.pixel(x, y)))));
  return grey;
}

// Returns the slot for the state, making its image on the first call, or -1 when the strip has
// nothing to show. After -1 the slot is still unset, so the next call tries again.
Integer TRxButtonGlyph::CreateButtonGlyph(TRxButtonState State) {
  Integer index = State;
  // Strips with fewer than three glyphs have no picture for the pressed state, which then shares
  // the slot of the raised one.
  if (State == rbsDown && numGlyphs_ < 3) index = rbsUp;
  if (indexes_[static_cast<size_t>(index)] != -1) return indexes_[static_cast<size_t>(index)];
  if (strip_->Width() == 0 || strip_->Height() == 0 || strip_->Empty()) return -1;
  const Integer w = strip_->Width() / numGlyphs_, h = strip_->Height();
  // Happens when there are more glyphs than pixels across: a width of 4 for 5 glyphs gives 0.
  if (w == 0) return -1;
  TGlyphList* list = List(w, h);
  TBitmap work(w, h);
  work.Canvas()->Brush()->SetColor(clBtnFace);
  work.Canvas()->FillRect(Rect(0, 0, w, h));
  // The state's number is also its column in the strip; a state beyond the last column uses the
  // first.
  const Integer column = index < numGlyphs_ ? index : 0;
  Integer& slot = indexes_[static_cast<size_t>(index)];
  if (index == rbsDisabled && numGlyphs_ < 2) {
    // With a single glyph the strip is exactly one slot wide, so it can be passed whole.
    const auto disabled = CreateDisabledGlyph(strip_.get(), transparentColor_);
    slot = list->AddMasked(disabled.get(), ColorToRGB(clBtnFace));
  } else if (index == rbsInactive && numGlyphs_ < 5) {
    // Greys the first glyph. MapToGray leaves the transparent colour alone, so the masking on the
    // next line still finds it.
    work.SetImage(Greyed(strip_->Image().copy(0, 0, w, h)));
    slot = list->AddMasked(&work, transparentColor_);
  } else if (index < 5) {
    work.Canvas()->CopyRect(Rect(0, 0, w, h), strip_->Canvas(), Rect(column * w, 0, column * w + w, h));
    slot = list->AddMasked(&work, transparentColor_);
  }
  strip_->Dormant();
  return slot;
}

// Slots are found by state alone, not by Images or Index, and are the same ones the strip's glyphs
// use. Turning to another image or source therefore needs Invalidate first.
Integer TRxButtonGlyph::CreateImageGlyph(TRxButtonState State, TCustomImageList* Images, Integer Index) {
  Integer state = State == rbsDown ? rbsUp : State;
  Integer& slot = indexes_[static_cast<size_t>(state)];
  if (slot != -1) return slot;
  if (!Images || Images->Width() == 0 || Images->Height() == 0 || Images->Count() == 0) return -1;
  const Integer w = Images->Width(), h = Images->Height();
  TGlyphList* list = List(w, h);
  TBitmap work(w, h);
  if (state == rbsDisabled || state == rbsInactive) {
    work.Canvas()->Brush()->SetColor(clBtnFace);
    work.Canvas()->FillRect(Rect(0, 0, w, h));
    if (state == rbsDisabled) {
      DrawDisabledImage(Images, work.Canvas(), 0, 0, Index, clBtnShadow, clBtnHighlight, true);
    } else {
      Images->Draw(work.Canvas(), 0, 0, Index);
      work.SetImage(Greyed(work.Image()));
    }
    // Both branches drew on a ground of the button face, and greying keeps that colour, so it can
    // serve as the mask.
    slot = list->AddMasked(&work, ColorToRGB(clBtnFace));
  } else if (state < 5) {
    Images->Draw(work.Canvas(), 0, 0, Index);
    // Here the image's own mask is stored beside it, so no colour of the image has to be given up
    // for transparency.
    TBitmap mask(w, h);
    mask.SetMonochrome(true);
    mask.Canvas()->Brush()->SetColor(clWhite);
    mask.Canvas()->FillRect(Rect(0, 0, w, h));
    Images->DrawStyled(mask.Canvas(), 0, 0, Index, ILD_MASK);
    slot = list->AddGlyph(&work, &mask);
  }
  return slot;
}

// A size of zero says that nothing was drawn; Draw then places the popup mark by the caption.
TSize TRxButtonGlyph::DrawButtonGlyph(TCanvas* Canvas, Integer X, Integer Y, TRxButtonState State) {
  const Integer index = CreateButtonGlyph(State);
  if (index < 0 || !list_) return TSize{0, 0};
  list_->Draw(Canvas, X, Y, index);
  return TSize{list_->Width(), list_->Height()};
}

TSize TRxButtonGlyph::DrawImageGlyph(TCanvas* Canvas, Integer X, Integer Y, TRxButtonState State,
                                     TCustomImageList* Images, Integer Index) {
  if (!Images || Index < 0 || Index >= Images->Count()) return TSize{0, 0};
  // Only the inactive look comes from a stored slot, which saves greying each pixel at every
  // paint. The disabled look is embossed anew each time, and other states are drawn straight from
  // the list.
  if (State == rbsDisabled) {
    DrawDisabledImage(Images, Canvas, X, Y, Index, clBtnShadow, clBtnHighlight, true);
  } else if (State == rbsInactive) {
    const Integer slot = CreateImageGlyph(State, Images, Index);
    if (slot >= 0 && list_) list_->Draw(Canvas, X, Y, slot);
  } else {
    Images->Draw(Canvas, X, Y, Index);
  }
  return TSize{Images->Width(), Images->Height()};
}

// --- Layout and caption -------------------------------------------------------------------------

namespace {

UINT AlignmentFlags(TAlignment Alignment) {
  switch (Alignment) {
    case taLeftJustify:
      return DT_LEFT;
    case taRightJustify:
      return DT_RIGHT;
    default:
      return DT_CENTER;
  }
}

// Each line shortened to the width, the lines joined again without trailing blanks, at most
// 255 characters.
String MinimizeCaption(TCanvas* Canvas, const String& Caption, Integer Width) {
  String result;
  size_t start = 0;
  // An empty caption passes once and stays empty. A break at the very end yields one more empty
  // line, which the trimming below removes.
  while (start <= Caption.size()) {
    size_t end = Caption.find_first_of("\r\n", start);
    if (end == String::npos) end = Caption.size();
    if (start > 0) result += "\r\n";
    result += ShortenToWidth(Caption.substr(start, end - start), Canvas, Width);
    if (end == Caption.size()) break;
    // CR LF counts as one break, and so does a lone CR or LF, so "Save\nAll" comes back joined by
    // CR LF.
    start = end + (Caption.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  while (!result.empty() && (result.back() == ' ' || result.back() == '\r' || result.back() == '\n'))
    result.pop_back();
  if (result.size() > 255) result.resize(255);
  return result;
}

}  // namespace

// Fills TextBounds and GlyphPos in the canvas's coordinates and may shorten Caption, which has to
// be drawn in that form to fit the bounds. A Margin or Spacing of -1 asks for a value worked out
// from the space left.
void TRxButtonGlyph::CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TCustomImageList* Images,
                                      Integer ImageIndex, UINT BiDiFlags, TRect& TextBounds, TPoint& GlyphPos,
                                      bool PopupMark, Integer Spacing, Integer Margin, TButtonLayout Layout,
                                      String& Caption) {
  const TSize client{Client.Width(), Client.Height()};
  TSize glyph{0, 0};
  if (Images && ImageIndex >= 0 && ImageIndex < Images->Count() && Images->Width() > 0)
    glyph = TSize{Images->Width(), Images->Height()};
  else if (!strip_->Empty() && numGlyphs_ > 0)
    glyph = TSize{strip_->Width() / numGlyphs_, strip_->Height()};
  const bool vertical = Layout == blGlyphTop || Layout == blGlyphBottom;
  // For the caption's room, -1 counts as 0. With a client 100 wide, a glyph of 16, spacing 4 and a
  // popup mark, the caption gets 100 - 16 - 4 - 9 = 71.
  const Integer margin = Margin != -1 ? Margin : 0, spacing = Spacing != -1 ? Spacing : 0;
  TSize room = vertical ? TSize{client.cx, client.cy - glyph.cy - margin - spacing}
                        : TSize{client.cx - glyph.cx - margin - spacing - (PopupMark ? 9 : 0), client.cy};
  room.cx = std::max<Integer>(room.cx, 0);
  room.cy = std::max<Integer>(room.cy, 0);
  if (!wordWrap_) Caption = MinimizeCaption(Canvas, Caption, room.cx);
  else if (Caption.size() > 255) Caption.resize(255);

  TextBounds = TRect{};
  if (!Caption.empty()) {
    TextBounds = Rect(0, 0, room.cx, 0);
    DrawText(Canvas, Caption, -1, &TextBounds,
             DT_CALCRECT | DT_CENTER | DT_VCENTER | (wordWrap_ ? DT_WORDBREAK : 0) | BiDiFlags);
    // DT_CALCRECT may widen or lengthen the rectangle beyond the room, so it is cut back, though
    // never to a negative size.
    TextBounds.Right = std::max(TextBounds.Left, std::min(TextBounds.Right, TextBounds.Left + room.cx));
    TextBounds.Bottom = std::max(TextBounds.Top, std::min(TextBounds.Bottom, TextBounds.Top + room.cy));
  }
  TSize text{TextBounds.Width(), TextBounds.Height()};
  // Widens only the sizes used for placing, so that centring allows for the mark; TextBounds keeps
  // the width of the caption. Draw picks the mark's side along the same lines.
  if (PopupMark) {
    if (glyph.cx == 0 || Layout == blGlyphLeft) text.cx += 9;
    else glyph.cx += 6;
  }

  TPoint textPos{0, 0};
  if (vertical) {
    GlyphPos.X = client.cx / 2 - glyph.cx / 2;
    textPos.X = client.cx / 2 - text.cx / 2;
  } else {
    GlyphPos.Y = client.cy / 2 - glyph.cy / 2;
    textPos.Y = client.cy / 2 - text.cy / 2;
  }
  // Must precede the -1 cases: with only a glyph or only a caption, a Spacing of -1 becomes 0, and
  // a Margin of -1 then centres it instead of splitting the space in three.
  if (text.cx == 0 || glyph.cx == 0) Spacing = 0;
  const Integer along = vertical ? client.cy : client.cx;
  const Integer g = vertical ? glyph.cy : glyph.cx, t = vertical ? text.cy : text.cx;
  // For 100 along, a glyph of 16 and a text of 40: both at -1 give (100 - 16 - 40) / 3 = 14 each.
  // Margin alone with spacing 4 gives 50 - 30 = 20, centring the pair. Spacing alone with margin 4
  // gives 40 - 20 = 20, centring the text in what the glyph leaves.
  if (Margin == -1 && Spacing == -1) {
    Margin = Spacing = (along - g - t) / 3;
  } else if (Margin == -1) {
    Margin = along / 2 - (g + Spacing + t) / 2;
  } else if (Spacing == -1) {
    Spacing = (along - Margin - g) / 2 - t / 2;
  }
  // Sets the position along the layout's direction; the other one was centred above. For right and
  // bottom the margin counts from the far edge.
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      textPos.X = Margin + glyph.cx + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.X = client.cx - Margin - glyph.cx;
      textPos.X = GlyphPos.X - Spacing - text.cx;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      textPos.Y = Margin + glyph.cy + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = client.cy - Margin - glyph.cy;
      textPos.Y = GlyphPos.Y - Spacing - text.cy;
      break;
  }
  // Up to here positions were relative to the client's corner.
  GlyphPos.X += Client.Left;
  GlyphPos.Y += Client.Top;
  TextBounds = Rect(TextBounds.Left + textPos.X + Client.Left, TextBounds.Top + textPos.Y + Client.Top,
                    TextBounds.Right + textPos.X + Client.Left, TextBounds.Bottom + textPos.Y + Client.Top);
}

void TRxButtonGlyph::DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TRxButtonState State,
                                    UINT BiDiFlags) {
  Canvas->Brush()->SetStyle(bsClear);
  // Word breaking has to match the measuring in CalcButtonLayout, or the lines would not fit the
  // bounds found there.
  const UINT flags = DT_VCENTER | (wordWrap_ ? DT_WORDBREAK : 0) | AlignmentFlags(alignment_) | BiDiFlags;
  if (State != rbsDisabled) {
    DrawText(Canvas, Caption, -1, &TextBounds, flags);
    return;
  }
  const TColor color = Canvas->Font()->Color();
  // The disabled caption is drawn twice, the highlight one pixel right and down and then the
  // shadow over it, like the embossed glyph.
  TRect shifted = Rect(TextBounds.Left + 1, TextBounds.Top + 1, TextBounds.Right + 1, TextBounds.Bottom + 1);
  Canvas->Font()->SetColor(clBtnHighlight);
  DrawText(Canvas, Caption, -1, &shifted, flags);
  Canvas->Font()->SetColor(clBtnShadow);
  DrawText(Canvas, Caption, -1, &TextBounds, flags);
  Canvas->Font()->SetColor(color);
}

TRect TRxButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, const String& Caption, TButtonLayout Layout,
                           Integer Margin, Integer Spacing, TRxButtonState State, bool PopupMark, UINT BiDiFlags,
                           TCustomImageList* Images, Integer ImageIndex) {
  // The layout may shorten the caption, so it works on a copy, and that copy is what gets drawn.
  String caption = Caption;
  TRect textBounds;
  TPoint glyphPos{0, 0};
  CalcButtonLayout(Canvas, Client, Images, ImageIndex, BiDiFlags, textBounds, glyphPos, PopupMark, Spacing, Margin,
                   Layout, caption);
  // The same test as in CalcButtonLayout; if they differed, the glyph drawn would not be the one
  // measured.
  const bool fromImages = Images && ImageIndex >= 0 && ImageIndex < Images->Count() && Images->Width() > 0;
  const TSize drawn = fromImages ? DrawImageGlyph(Canvas, glyphPos.X, glyphPos.Y, State, Images, ImageIndex)
                                 : DrawButtonGlyph(Canvas, glyphPos.X, glyphPos.Y, State);
  DrawButtonText(Canvas, caption, textBounds, State, BiDiFlags);
  if (PopupMark) {
    // The mark follows a drawn glyph unless the glyph stands left of the caption; otherwise it
    // follows the caption. Without a caption it is centred across the client: from 0 to 50 it
    // starts at (50 - 7) / 2 = 21.
    if (drawn.cx > 0 && drawn.cy > 0 && Layout != blGlyphLeft)
      DrawPopupMark(Canvas, glyphPos.X + drawn.cx + 1, glyphPos.Y + drawn.cy / 2, State);
    else
      DrawPopupMark(Canvas, caption.empty() ? (Client.Left + Client.Right - 7) / 2 : textBounds.Right + 3,
                    (textBounds.Top + textBounds.Bottom) / 2, State);
  }
  return textBounds;
}
