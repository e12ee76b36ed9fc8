/*
 * Draws a button's face: a picture cut from a strip of state images, a caption and a drop arrow.
 * Setting or editing the strip or its mask discards the finished state images; the next draw
 * builds the one it needs and stores it in an image list shared by all glyphs of that size. The
 * lists live in one process-wide cache, created on first need and dropped when a dying glyph
 * leaves it empty. DrawButtonFace ties the parts together: ComputeLayout places them, then each is
 * drawn at its place.
 */
#include "report/designer/pictures/ButtonGlyph.h"

#include <algorithm>
#include <functional>

#include "platform/gui/Colors.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Exceptions.h"

namespace {

const char* const kInvalidImageSize = "Invalid image size";
const char* const kUnableToReplace = "Unable to Replace Image";
// GlyphChanged sets this bit on the transparent colour; Rgb clears it again before the colour is
// converted and compared with pixels.
constexpr TColor kPaletteRelative = 0x02000000;
constexpr std::uint32_t kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kGrey = 0x808080, kBlack = 0x000000;

// Handing out the pointer by reference lets EnsureCache fill it and the glyph's destructor reset
// it.
std::unique_ptr<TppGlyphCache>& SharedCache() {
  static std::unique_ptr<TppGlyphCache> cache;
  return cache;
}

TppGlyphCache* EnsureCache() {
  if (!SharedCache()) SharedCache() = std::make_unique<TppGlyphCache>();
  return SharedCache().get();
}

std::uint32_t Rgb(TColor color) { return ColorToPixel(ColorToRGB(color & ~kPaletteRelative)) & 0xFFFFFF; }

void Fill(TBitmap* bitmap, TColor color) {
  bitmap->Canvas()->Brush()->SetStyle(bsSolid);
  bitmap->Canvas()->Brush()->SetColor(color);
  bitmap->Canvas()->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
}

// A monochrome map of one area of an image: white where the test holds, black elsewhere.
std::unique_ptr<TBitmap> MonoMap(const QImage& source, const TRect& area, Integer width, Integer height,
                                 const std::function<bool(std::uint32_t)>& white) {
  QImage map(width, height, QImage::Format_RGB32);
  map.fill(0xFF000000u);
  // Places outside the source stay black, so a source smaller than the area is never read past its
  // edge.
  for (Integer y = 0; y < area.Height() && y < height; ++y)
    for (Integer x = 0; x < area.Width() && x < width; ++x)
      if (area.Left + x < source.width() && area.Top + y < source.height() &&
          white(source.pixel(area.Left + x, area.Top + y) & 0xFFFFFF))
        map.setPixel(x, y, 0xFFFFFFFFu);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(map);
  return bitmap;
}

// Lays the brush colour through a monochrome map at (x, y) with the raster operation.
void PaintThrough(TBitmap* target, TBitmap* map, Integer x, Integer y, TColor brush, DWORD rop) {
  TCanvas* c = target->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(brush);
  c->BitBlt(x, y, map->Width(), map->Height(), map->Canvas(), 0, 0, rop);
}

}  // namespace

// Null until the first state image is built, and again once the cache has been dropped; unlike
// EnsureCache it creates nothing.
TppGlyphCache* ppGlyphCache() { return SharedCache().get(); }

// --- TppGlyphList -------------------------------------------------------------------------

TppGlyphList::TppGlyphList(Integer AWidth, Integer AHeight) : TImageList(nullptr) {
  SetWidth(AWidth);
  SetHeight(AHeight);
}

// Reuses the first released slot, else appends one: flags used, free, used give index 1, while
// used, used give 2. The index is worked out before push_back, which invalidates the iterator. A
// new slot gets a blank picture so that Replace has something to replace.
Integer TppGlyphList::AllocIndex() {
  const auto free = std::find(used_.begin(), used_.end(), false);
  const auto index = static_cast<Integer>(free - used_.begin());
  if (free == used_.end()) used_.push_back(true);
  else *free = true;
  if (index >= Count()) {
    TBitmap blank(Width(), Height());
    Add(&blank, nullptr);
  }
  return index;
}

// The slot is claimed before the picture goes in, so a failure must release it. usedCount_ rises
// only after success, which keeps it equal to the number of claimed slots.
Integer TppGlyphList::AddIntoSlot(TBitmap* Image, TBitmap* Mask) {
  const Integer index = AllocIndex();
  try {
    Replace(index, Image, Mask);
  } catch (...) {
    used_[static_cast<size_t>(index)] = false;
    throw;
  }
  ++usedCount_;
  return index;
}

Integer TppGlyphList::AddMaskedIntoSlot(TBitmap* Image, TColor MaskColor) {
  const Integer index = AllocIndex();
  try {
    ReplaceMasked(index, Image, MaskColor);
  } catch (...) {
    used_[static_cast<size_t>(index)] = false;
    throw;
  }
  ++usedCount_;
  return index;
}

void TppGlyphList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
  // Only smaller pictures are refused here.
  if (!NewImage || NewImage->Width() < Width() || NewImage->Height() < Height())
    throw EInvalidOperation(kInvalidImageSize);
  const TColor key = MaskColor == clDefault ? NewImage->TransparentColor() : MaskColor;
  // The picture goes in through a masked add, then comes out as colour and mask for the slot.
  const Integer before = Count();
  // The temporary entries go to the end of the list and are deleted from the end, so the indexes
  // already given to glyphs do not shift. The cleanup runs on success and on both error paths.
  const Integer temporary = TCustomImageList::AddMasked(NewImage, key);
  const auto removeTemporary = [&] {
    while (Count() > before) Delete(Count() - 1);
  };
  try {
    if (Count() <= before) throw EInvalidOperation(kUnableToReplace);
    TBitmap colour(Width(), Height());
    Fill(&colour, clBlack);
    DrawStyled(colour.Canvas(), 0, 0, temporary, ILD_NORMAL);
    TBitmap mask(Width(), Height());
    mask.SetMonochrome(true);
    Fill(&mask, clWhite);
    DrawStyled(mask.Canvas(), 0, 0, temporary, ILD_MASK);
    Replace(Index, &colour, &mask);
  } catch (const EInvalidOperation&) {
    // An EInvalidOperation keeps its own message; the handler below turns every other failure into
    // the general one.
    removeTemporary();
    throw;
  } catch (...) {
    removeTemporary();
    throw EInvalidOperation(kUnableToReplace);
  }
  removeTemporary();
}

// The picture stays in the list until the slot is reused. Unknown or already released indexes are
// ignored, so a repeated release cannot lower usedCount_ twice.
void TppGlyphList::FreeIndex(Integer Index) {
  if (Index < 0 || Index >= static_cast<Integer>(used_.size()) || !used_[static_cast<size_t>(Index)]) return;
  used_[static_cast<size_t>(Index)] = false;
  --usedCount_;
}

// --- TppGlyphCache ------------------------------------------------------------------------

TppGlyphList* TppGlyphCache::GetList(Integer AWidth, Integer AHeight) {
  // Glyphs of equal size share one list. The lists are held by pointer, so the address returned
  // stays valid when the vector grows.
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
    if ((*it)->Width() == AWidth && (*it)->Height() == AHeight) return it->get();
  lists_.push_back(std::make_unique<TppGlyphList>(AWidth, AHeight));
  return lists_.back().get();
}

void TppGlyphCache::ReturnList(TppGlyphList* List) {
  // A list with claimed slots stays, since other glyphs may be drawing from it. After this call
  // the caller must forget its pointer.
  if (!List || List->UsedCount() != 0) return;
  std::erase_if(lists_, [List](const auto& l) { return l.get() == List; });
}

// --- TppButtonGlyph -----------------------------------------------------------------------

TppButtonGlyph::TppButtonGlyph() : strip_(std::make_unique<TBitmap>()), stripMask_(std::make_unique<TBitmap>()) {
  // Changes made directly to the bitmaps, not just through the setters, thus discard the built
  // images too.
  strip_->OnChange = TNotifyEvent(this, &TppButtonGlyph::GlyphChanged);
  stripMask_->OnChange = TNotifyEvent(this, &TppButtonGlyph::GlyphChanged);
}

TppButtonGlyph::~TppButtonGlyph() {
  // The handlers are removed first so that no change notice reaches a glyph being destroyed. Slots
  // are given back before the cache is asked whether it is empty.
  strip_->OnChange = nullptr;
  stripMask_->OnChange = nullptr;
  Invalidate();
  if (SharedCache() && SharedCache()->Empty()) SharedCache().reset();
}

void TppButtonGlyph::Invalidate() {
  for (size_t list = 0; list < lists_.size(); ++list) {
    for (Integer& index : indexes_[list]) {
      // Slots must be released before ReturnList, which keeps any list still in use. An index of
      // -1 means the state has not been built.
      if (index != -1 && lists_[list]) lists_[list]->FreeIndex(index);
      index = -1;
    }
    if (lists_[list] && SharedCache()) SharedCache()->ReturnList(lists_[list]);
    lists_[list] = nullptr;
  }
}

void TppButtonGlyph::GlyphChanged(TObject* Sender) {
  if (Sender != strip_.get() && Sender != stripMask_.get()) return;
  // The bottom left pixel of the strip names the transparent colour. An empty strip keeps the
  // previous one.
  if (strip_->Width() > 0 && strip_->Height() > 0 && !strip_->Empty())
    transparentColor_ = PixelToColor(strip_->Image().pixel(0, strip_->Height() - 1)) | kPaletteRelative;
  Invalidate();
  OnChange.CallIfAssigned(this);
}

// The number of images is taken from the shape, assuming square ones: 64 by 16 gives 4, while 96
// by 16 gives 6, which is out of range and becomes 1. A width that is no multiple of the height
// leaves the number as it was.
void TppButtonGlyph::SetGlyph(TBitmap* Value) {
  Invalidate();
  strip_->Assign(Value);
  if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
    const Integer count = Value->Width() / Value->Height();
    SetNumGlyphs(static_cast<TppNumGlyphs97>(count > 0 && count < 6 ? count : 1));
  }
}

void TppButtonGlyph::SetGlyphMask(TBitmap* Value) {
  Invalidate();
  stripMask_->Assign(Value);
}

void TppButtonGlyph::SetNumGlyphs(TppNumGlyphs97 Value) {
  Invalidate();
  numGlyphs_ = std::clamp<TppNumGlyphs97>(Value, 1, 5);
  // Passing the strip as sender gets through the sender check, so the owner is told even though no
  // bitmap changed.
  GlyphChanged(strip_.get());
}

// --- State images -------------------------------------------------------------------------

TppButtonGlyph::TStateImage TppButtonGlyph::BuildStateImage(TppButtonState97 State) {
  // A state without its own image falls back to the up image. Disabled is exempt because its look
  // can be derived from the first image.
  if (State != ppbsDisabled && State >= numGlyphs_) State = ppbsUp;
  const auto state = static_cast<size_t>(State);
  if (indexes_[1][state] != -1) return {1, indexes_[1][state]};
  if (indexes_[0][state] != -1) return {0, indexes_[0][state]};
  if (strip_->Width() == 0 || strip_->Height() == 0 || strip_->Empty()) return {};
  const Integer w = strip_->Width() / numGlyphs_, h = strip_->Height();
  // Integer division gives zero when the strip has fewer pixel columns than images, such as 3
  // columns for 5 images.
  if (w == 0) return {};
  const Integer list = State == ppbsDisabled ? 0 : 1;
  TppGlyphCache* cache = EnsureCache();
  // Disabled images go to list 0, one pixel larger each way to make room for the shifted
  // highlight: a 16 by 16 image needs 17 by 17. Other states use list 1 at the plain size.
  if (!lists_[static_cast<size_t>(list)])
    lists_[static_cast<size_t>(list)] = list == 0 ? cache->GetList(w + 1, h + 1) : cache->GetList(w, h);
  TppGlyphList* target = lists_[static_cast<size_t>(list)];

  Integer index = -1;
  if (State == ppbsDisabled) {
    index = numGlyphs_ < 2 ? AddDisabledFromFirstImage(target, w, h) : AddDisabledFromStrip(target, w, h);
  } else {
    const Integer column = State < numGlyphs_ ? State : 0;
    const TRect source = Rect(column * w, 0, column * w + w, h);
    TBitmap work(w, h);
    Fill(&work, clBtnFace);
    work.Canvas()->CopyRect(Rect(0, 0, w, h), strip_->Canvas(), source);
    // With a mask strip, the same cell of the mask decides what shows. Without one, clDefault
    // makes ReplaceMasked use the working bitmap's own transparent colour.
    if (HasMask()) {
      TBitmap mask(w, h);
      mask.SetMonochrome(true);
      mask.Canvas()->CopyRect(Rect(0, 0, w, h), stripMask_->Canvas(), source);
      index = target->AddIntoSlot(&work, &mask);
    } else {
      index = target->AddMaskedIntoSlot(&work, clDefault);
    }
  }
  // Stored only once the picture is in its slot; if adding it throws, the entry stays -1 and a
  // later draw tries again.
  indexes_[static_cast<size_t>(list)][state] = index;
  return {list, index};
}

// The embossed look of image 0: its ink in the shadow colour over a highlight copy one pixel
// down and right, on the button face.
Integer TppButtonGlyph::AddDisabledFromFirstImage(TppGlyphList* List, Integer Width, Integer Height) {
  const QImage strip = strip_->Image().convertToFormat(QImage::Format_RGB32);
  const std::uint32_t transparent = Rgb(transparentColor_);
  const bool masked = HasMask();
  const QImage mask = masked ? stripMask_->Image().convertToFormat(QImage::Format_RGB32) : QImage();
  const auto maskedOut = [&](Integer x, Integer y) {
    // Mask pixels that are white hide the image; places beyond the mask's edge count as not
    // hidden.
    return masked && x < mask.width() && y < mask.height() && (mask.pixel(x, y) & 0xFFFFFF) == kWhite;
  };
  // New style: the map is white on the background (white, silver, and the transparent colour or
  // what the mask hides), so black marks the ink. Old style: only black is ink, marked white.
  QImage map(Width, Height, QImage::Format_RGB32);
  for (Integer y = 0; y < Height; ++y)
    for (Integer x = 0; x < Width; ++x) {
      const std::uint32_t p = strip.pixel(x, y) & 0xFFFFFF;
      bool white;
      if (!OldDisabledStyle)
        white = p == kWhite || p == kSilver || (masked ? maskedOut(x, y) : p == transparent);
      else
        white = p == kBlack && !maskedOut(x, y);
      map.setPixel(x, y, white ? 0xFFFFFFFFu : 0xFF000000u);
    }
  TBitmap ink;
  ink.SetImage(map);
  TBitmap work(Width + 1, Height + 1);
  Fill(&work, clBtnFace);
  // DSPDxax lays the brush where the map is white, PSDPxax where it is black. The choice follows
  // the two map styles, so the ink gets the colour in both.
  const DWORD rop = OldDisabledStyle ? DSPDxax : PSDPxax;
  // The highlight must go first, since the shadow copy overlaps it: ink at (3, 3) leaves highlight
  // at (4, 4) and shadow at (3, 3).
  PaintThrough(&work, &ink, 1, 1, clBtnHighlight, rop);
  PaintThrough(&work, &ink, 0, 0, clBtnShadow, rop);
  // Whatever still has the face colour becomes transparent.
  return List->AddMaskedIntoSlot(&work, clBtnFace);
}

// The strip's own disabled image (image 1), its white and grey turned into the system's
// highlight and shadow, with a mask one pixel larger each way.
Integer TppButtonGlyph::AddDisabledFromStrip(TppGlyphList* List, Integer Width, Integer Height) {
  const QImage strip = strip_->Image().convertToFormat(QImage::Format_RGB32);
  const TRect second = Rect(Width, 0, 2 * Width, Height);
  TBitmap work(Width + 1, Height + 1);
  Fill(&work, clBtnFace);
  work.Canvas()->CopyRect(Rect(0, 0, Width, Height), strip_->Canvas(), second);
  // Both maps are read from the strip, not from the working bitmap, so the first recolouring
  // cannot affect what the second one finds.
  const auto whites = MonoMap(strip, second, Width, Height, [](std::uint32_t p) { return p == kWhite; });
  const auto greys = MonoMap(strip, second, Width, Height, [](std::uint32_t p) { return p == kGrey; });
  PaintThrough(&work, whites.get(), 0, 0, clBtnHighlight, DSPDxax);
  PaintThrough(&work, greys.get(), 0, 0, clBtnShadow, DSPDxax);

  std::unique_ptr<TBitmap> shape;
  if (HasMask()) {
    const QImage mask = stripMask_->Image().convertToFormat(QImage::Format_RGB32);
    shape = MonoMap(mask, second, Width, Height, [](std::uint32_t p) { return p == kWhite; });
  } else {
    const std::uint32_t transparent = Rgb(transparentColor_);
    shape = MonoMap(strip, second, Width, Height, [transparent](std::uint32_t p) { return p == transparent; });
  }
  TBitmap mask(Width + 1, Height + 1);
  mask.SetMonochrome(true);
  // The white fill keeps the extra column at the right and the extra row at the bottom
  // transparent, as the copied shape does not reach them.
  Fill(&mask, clWhite);
  mask.Canvas()->CopyRect(Rect(0, 0, Width, Height), shape->Canvas(), Rect(0, 0, Width, Height));
  return List->AddIntoSlot(&work, &mask);
}

// --- Drawing ------------------------------------------------------------------------------

void TppButtonGlyph::DrawStateImage(TCanvas* Canvas, TPoint Position, TppButtonState97 State) {
  if (strip_->Width() == 0 || strip_->Height() == 0) return;
  const TStateImage image = BuildStateImage(State);
  if (image.Index < 0) return;
  lists_[static_cast<size_t>(image.List)]->DrawStyled(Canvas, Position.X, Position.Y, image.Index, ILD_TRANSPARENT);
}

void TppButtonGlyph::DrawCaptionText(TCanvas* Canvas, const String& Text, TppButtonState97 State, bool WordWrap,
                                     TRect Rect) {
  Canvas->Brush()->SetStyle(bsClear);
  const UINT flags = WordWrap ? DT_CENTER | DT_VCENTER | DT_WORDBREAK : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (State != ppbsDisabled) {
    DrawText(Canvas, Text, -1, &Rect, flags);
    return;
  }
  // The two passes below change the canvas font's colour, so it is restored at the end for later
  // drawing such as the arrow.
  const TColor colour = Canvas->Font()->Color();
  // The parameter Rect hides the function of that name, hence the global qualifier.
  TRect shifted = ::Rect(Rect.Left + 1, Rect.Top + 1, Rect.Right + 1, Rect.Bottom + 1);
  Canvas->Font()->SetColor(clBtnHighlight);
  DrawText(Canvas, Text, -1, &shifted, flags);
  Canvas->Font()->SetColor(clBtnShadow);
  DrawText(Canvas, Text, -1, &Rect, flags);
  Canvas->Font()->SetColor(colour);
}

void TppButtonGlyph::DrawDropArrow(TCanvas* Canvas, Integer X, TppButtonState97 State, Integer Y) {
  const auto triangle = [Canvas](Integer x, Integer y, TColor colour) {
    Canvas->Pen()->SetColor(colour);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(colour);
    // The points span 5 by 3 pixels and start 4 to the right of X. ComputeLayout reserves 9 by 3
    // for this shape, so the two must change together.
    Canvas->Polygon({TPoint{x + 4, y}, TPoint{x + 8, y}, TPoint{x + 6, y + 2}});
  };
  if (State == ppbsDisabled) {
    triangle(X + 1, Y + 1, clBtnHighlight);
    triangle(X, Y, clBtnShadow);
  } else {
    triangle(X, Y, Canvas->Font()->Color());
  }
}

// Works in coordinates relative to the client area's corner and shifts everything at the end. A
// Margin or Spacing of -1 means it is to be worked out. The text is measured with the canvas's
// current font, so the caller must select the font first.
TppButtonFaceLayout TppButtonGlyph::ComputeLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset,
                                                  const String& Caption, TButtonLayout Layout, Integer Margin,
                                                  Integer Spacing, bool WordWrap, bool DrawCaption, bool DrawGlyph,
                                                  bool DropArrow) {
  const Integer cw = Client.Width(), ch = Client.Height();
  Integer gw = 0, gh = 0;
  if (DrawGlyph && !strip_->Empty()) {
    gw = strip_->Width() / numGlyphs_;
    gh = strip_->Height();
  }
  const Integer aw = DropArrow ? 9 : 0, ah = DropArrow ? 3 : 0;
  // Without an image there is nothing to stack the text against, so the layout becomes a
  // horizontal one.
  if ((Layout == blGlyphTop || Layout == blGlyphBottom) && (gw == 0 || gh == 0)) Layout = blGlyphLeft;
  const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;

  Integer tw = 0, th = 0;
  if (DrawCaption && !Caption.empty()) {
    TRect measured = Rect(0, 0, cw, 0);
    if (horizontal) measured.Right -= aw;
    UINT flags = DT_CALCRECT;
    if (WordWrap) {
      flags |= DT_WORDBREAK;
      // Wrapping needs the width left for the text. With a client width of 100, a 16 pixel image,
      // spacing 4, automatic margin and no arrow, it is 100 - 20 - 8 = 72.
      if (horizontal && gw > 0) measured.Right -= gw + (Spacing == -1 ? 4 : Spacing);
      const Integer m = Margin != -1 ? Margin : Spacing != -1 ? Spacing : 4;
      measured.Right -= 2 * m;
    }
    DrawText(Canvas, Caption, -1, &measured, flags);
    tw = measured.Width();
    th = measured.Height();
  }

  TppButtonFaceLayout face;
  TPoint& glyph = face.Glyph;
  TPoint& arrow = face.Arrow;
  TPoint text{0, 0};
  if (horizontal) {
    // The added 1 rounds an odd remainder up: a height of 25 and an image of 16 give 5.
    glyph.Y = (ch - gh + 1) / 2;
    text.Y = (ch - th + 1) / 2;
  } else {
    glyph.X = (cw - gw - aw + 1) / 2;
    text.X = (cw - tw + 1) / 2;
    arrow.X = gw == 0 ? text.X + tw : glyph.X + gw;
  }
  // With only one of image and text there is no gap to keep. This also turns an automatic spacing
  // into 0, so a lone part is centred by the second branch below.
  if (tw == 0 || gw == 0) Spacing = 0;

  const Integer along = horizontal ? cw : ch;
  const Integer glyphAlong = horizontal ? gw : gh, textAlong = horizontal ? tw : th;
  // When image and text are stacked the arrow sits beside them and takes no room along the height.
  const Integer arrowAlong = horizontal ? aw : 0;
  // Take a width of 100, image 16, text 30 and no arrow. Both automatic: 54 / 3 gives margin and
  // spacing 18. Spacing 4: the margin is (100 - 50 + 1) / 2 = 25. Margin 10: the spacing is 44 / 2
  // = 22.
  if (Margin == -1 && Spacing == -1) {
    const Integer total = glyphAlong + textAlong + arrowAlong;
    Margin = (along - total) / 3;
    Spacing = Margin;
  } else if (Margin == -1) {
    const Integer total = glyphAlong + Spacing + textAlong + arrowAlong;
    Margin = (along - total + 1) / 2;
  } else if (Spacing == -1) {
    Spacing = (along - Margin - glyphAlong - arrowAlong - textAlong) / 2;
  }

  switch (Layout) {
    case blGlyphLeft:
      glyph.X = Margin;
      text.X = glyph.X + gw + Spacing;
      arrow.X = text.X + tw;
      break;
    case blGlyphRight:
      // This layout is placed from the right edge inwards: arrow, image, then text.
      arrow.X = cw - Margin - aw;
      glyph.X = arrow.X - gw;
      text.X = glyph.X - Spacing - tw;
      break;
    case blGlyphTop:
      glyph.Y = Margin;
      text.Y = glyph.Y + gh + Spacing;
      break;
    case blGlyphBottom:
      glyph.Y = ch - Margin - gh;
      text.Y = glyph.Y - Spacing - th;
      break;
  }
  // Centres the arrow on the image, or on the text when there is none. It has to follow the
  // switch, which sets the vertical places of stacked layouts.
  arrow.Y = gw == 0 ? text.Y + (th - ah) / 2 : glyph.Y + (gh - ah) / 2;

  const TPoint shift{Client.Left + Offset.X, Client.Top + Offset.Y};
  glyph = TPoint{glyph.X + shift.X, glyph.Y + shift.Y};
  arrow = TPoint{arrow.X + shift.X, arrow.Y + shift.Y};
  face.Text = Bounds(text.X + shift.X, text.Y + shift.Y, tw, th);
  return face;
}

void TppButtonGlyph::DrawButtonFace(TCanvas* Canvas, const TRect& Client, TRect& TextRect, TppButtonState97 State,
                                    bool DropArrow, Integer Spacing, Integer Margin, TButtonLayout Layout,
                                    bool WordWrap, const String& Caption, bool DrawCaption, bool DrawGlyph,
                                    TPoint Offset) {
  const TppButtonFaceLayout face = ComputeLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, WordWrap,
                                                 DrawCaption, DrawGlyph, DropArrow);
  // The caller gets the caption's place back even when the caption is not drawn; it is then an
  // empty rectangle.
  TextRect = face.Text;
  if (DrawGlyph) DrawStateImage(Canvas, face.Glyph, State);
  if (DrawCaption) DrawCaptionText(Canvas, Caption, State, WordWrap, TextRect);
  if (DropArrow) DrawDropArrow(Canvas, face.Arrow.X, State, face.Arrow.Y);
}
