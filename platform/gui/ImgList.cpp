/*
 * Keeps equally sized ARGB images in which alpha doubles as the mask, so picture and mask cannot
 * get out of step. Bitmaps come in through Slice, which cuts them to size and settles which pixels
 * are see-through; the drawing methods and GetMask read that back from alpha. Edits to the images
 * end in Changed, which tells the registered links first and then the list's own OnChange. A link
 * and its list point at each other, and registering, unregistering and both destructors keep the
 * two sides in step.
 */
#include "platform/gui/ImgList.h"

#include <QtGui/QPainter>
#include <algorithm>

#include "platform/gui/Colors.h"
#include "platform/runtime/Format.h"

TChangeLink::~TChangeLink() { SetSender(nullptr); }

// sender_ is not written here: UnRegisterChanges clears it and RegisterChanges sets it, each
// together with its list's links_.
void TChangeLink::SetSender(TCustomImageList* Value) {
  if (Value == sender_) return;
  if (sender_) sender_->UnRegisterChanges(this);
  if (Value) Value->RegisterChanges(this);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// The links belong to others and may outlive the list; one freed later would otherwise unregister
// from a list that is gone.
TCustomImageList::~TCustomImageList() {
  for (TChangeLink* link : links_) link->sender_ = nullptr;
}

// Registering twice with the same list does nothing, so a link stands in links_ at most once and
// one erase is enough to remove it.
void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value || Value->sender_ == this) return;
  if (Value->sender_) Value->sender_->UnRegisterChanges(Value);
  Value->sender_ = this;
  links_.push_back(Value);
}

// A link registered elsewhere is not found here and keeps its sender_.
void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  const auto it = std::find(links_.begin(), links_.end(), Value);
  if (it == links_.end()) return;
  links_.erase(it);
  Value->sender_ = nullptr;
}

TCustomImageList* TCustomImageList::CreateSize(Integer AWidth, Integer AHeight) {
  auto* list = new TCustomImageList(nullptr);
  // At least 1, since Slice divides by the width.
  list->width_ = std::max<Integer>(AWidth, 1);
  list->height_ = std::max<Integer>(AHeight, 1);
  return list;
}

// The defaults repeat the fields' initial values in the header; change both together.
void TCustomImageList::Publish(TPublisher<TCustomImageList>& p) {
  p.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
  p.Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  p.Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor).Default(clNone);
  p.Property("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle).Default(dsNormal);
  p.Property("OnChange", &TCustomImageList::OnChange);
}

void TCustomImageList::Check(Integer index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
}

void TCustomImageList::Changed() {
  // A link's handler may unregister links: walk a copy.
  const std::vector<TChangeLink*> links = links_;
  for (TChangeLink* link : links)
    if (link->OnChange && std::find(links_.begin(), links_.end(), link) != links_.end()) link->OnChange();
  OnChange.CallIfAssigned(this);
}

// Changing the size empties the list, as the images no longer fit.
void TCustomImageList::SetWidth(Integer value) {
  if (value == width_) return;
  width_ = std::max<Integer>(value, 1);
  Clear();
}

void TCustomImageList::SetHeight(Integer value) {
  if (value == height_) return;
  height_ = std::max<Integer>(value, 1);
  Clear();
}

// Returns at least one piece, which Replace and ReplaceMasked rely on when they take the front. At
// a list width of 16, a source 40 wide gives 40 / 16 = 2 pieces and its last 8 columns are
// dropped; one 10 wide gives a single piece with 6 transparent columns. Rows below the list's
// height are cut off, and missing ones stay transparent.
std::vector<QImage> TCustomImageList::Slice(TBitmap* image, TBitmap* mask, bool useColor, TColor maskColor) const {
  std::vector<QImage> result;
  if (!image || image->Empty()) {
    // An empty slot, as adding nothing does.
    QImage blank(width_, height_, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    result.push_back(blank);
    return result;
  }
  const QImage source = image->Image().convertToFormat(QImage::Format_ARGB32);
  QImage maskImage;
  if (mask && !mask->Empty()) maskImage = mask->Image().convertToFormat(QImage::Format_RGB32);
  const std::uint32_t key = ColorToPixel(ColorToRGB(maskColor)) & 0xFFFFFF;
  const Integer pieces = std::max<Integer>(1, source.width() / width_);
  for (Integer p = 0; p < pieces; ++p) {
    QImage piece(width_, height_, QImage::Format_ARGB32);
    piece.fill(Qt::transparent);
    for (Integer y = 0; y < height_ && y < source.height(); ++y) {
      for (Integer x = 0; x < width_ && p * width_ + x < source.width(); ++x) {
        const Integer sx = p * width_ + x;
        // The source's own alpha is overridden: a pixel ends up either fully opaque or fully
        // transparent, as the colour or mask decides.
        std::uint32_t pixel = source.pixel(sx, y) | 0xFF000000u;
        bool transparent = false;
        // The colour key takes precedence over a mask, and pixels beyond the mask's edges stay
        // opaque.
        if (useColor) transparent = (pixel & 0xFFFFFF) == key;
        else if (!maskImage.isNull() && sx < maskImage.width() && y < maskImage.height())
          transparent = (maskImage.pixel(sx, y) & 0xFFFFFF) != 0;  // white mask pixels are see-through
        piece.setPixel(x, y, transparent ? 0u : pixel);
      }
    }
    result.push_back(piece);
  }
  return result;
}

// Adding a strip of two pieces to a list of three returns 3 and fills indexes 3 and 4, with one
// change reported for both. A null or empty image still takes up one blank slot.
Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  const Integer first = Count();
  for (QImage& piece : Slice(Image, Mask, false, clNone)) images_.push_back(std::move(piece));
  Changed();
  return first;
}

// With clNone no colour is keyed out and the images are opaque throughout.
Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  const Integer first = Count();
  for (QImage& piece : Slice(Image, nullptr, MaskColor != clNone, MaskColor)) images_.push_back(std::move(piece));
  Changed();
  return first;
}

// Only the first piece of a wider bitmap is used. The index is checked first, so a bad one changes
// nothing.
void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  Check(Index);
  images_[static_cast<size_t>(Index)] = Slice(Image, Mask, false, clNone).front();
  Changed();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
  Check(Index);
  images_[static_cast<size_t>(Index)] = Slice(NewImage, nullptr, MaskColor != clNone, MaskColor).front();
  Changed();
}

// Index -1 empties the whole list.
void TCustomImageList::Delete(Integer Index) {
  if (Index == -1) {
    Clear();
    return;
  }
  Check(Index);
  images_.erase(images_.begin() + Index);
  Changed();
}

void TCustomImageList::Clear() {
  images_.clear();
  Changed();
}

// NewIndex is the image's final position, counted after its removal: moving 0 to 2 in A B C D
// leaves B C D, then B C A D. Both checks run against the full count, so the insertion point never
// passes the end of the shortened list.
void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  Check(CurIndex);
  Check(NewIndex);
  QImage moved = images_[static_cast<size_t>(CurIndex)];
  images_.erase(images_.begin() + CurIndex);
  images_.insert(images_.begin() + NewIndex, moved);
  Changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Check(Index);
  if (Enabled) {
    DrawStyled(Canvas, X, Y, Index, drawingStyle_ == dsNormal && bkColor_ != clNone ? ILD_NORMAL : ILD_TRANSPARENT);
    return;
  }
  // Disabled: the shape in the shadow colour, offset by a highlight.
  const QImage& image = images_[static_cast<size_t>(Index)];
  QImage shade(image.size(), QImage::Format_ARGB32);
  // The order matters: the highlight goes down first, one pixel right and down, and the shadow
  // then covers all but its lower right edge.
  for (const auto& [dx, color] : {std::pair<Integer, TColor>{1, clBtnHighlight}, {0, clBtnShadow}}) {
    shade.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0) shade.setPixel(x, y, ColorToPixel(ColorToRGB(color)));
    Canvas->ReleasePainter();
    if (QPainter* p = Canvas->Painter()) p->drawImage(X + dx, Y + dx, shade);
  }
}

// ILD_MASK is tested first and wins over the other styles. Without a BkColor, ILD_NORMAL draws
// just as ILD_TRANSPARENT does.
void TCustomImageList::DrawStyled(TCanvas* Canvas, Integer X, Integer Y, Integer Index, UINT Style) {
  Check(Index);
  const QImage& image = images_[static_cast<size_t>(Index)];
  QPainter* p = Canvas->Painter();
  if (!p) return;
  if (Style & ILD_MASK) {
    QImage mask(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) mask.setPixel(x, y, qAlpha(image.pixel(x, y)) ? 0xFF000000u : 0xFFFFFFFFu);
    p->drawImage(X, Y, mask);
    return;
  }
  if (!(Style & ILD_TRANSPARENT) && bkColor_ != clNone) p->fillRect(X, Y, width_, height_, ToQColor(bkColor_));
  p->drawImage(X, Y, image);
}

// The reference points into the list's own storage, so it must not be kept across a call that
// adds, removes or replaces images.
const QImage& TCustomImageList::ImageData(Integer Index) const {
  Check(Index);
  return images_[static_cast<size_t>(Index)];
}

// The bitmap receives an opaque picture with the transparency flattened away; take GetMask too if
// the shape is needed.
void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  Check(Index);
  if (!Image) return;
  QImage out(width_, height_, QImage::Format_RGB32);
  out.fill(ColorToPixel(bkColor_ == clNone ? clBtnFace : ColorToRGB(bkColor_)));
  QPainter p(&out);
  p.drawImage(0, 0, images_[static_cast<size_t>(Index)]);
  // The painter must finish with the picture before it is handed on.
  p.end();
  Image->SetImage(out);
}

// Black and white have the meaning Slice expects, so the results of GetBitmap and GetMask can be
// passed back to Add.
void TCustomImageList::GetMask(Integer Index, TBitmap* Mask) {
  Check(Index);
  if (!Mask) return;
  const QImage& image = images_[static_cast<size_t>(Index)];
  QImage out(image.size(), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.setPixel(x, y, qAlpha(image.pixel(x, y)) ? 0xFF000000u : 0xFFFFFFFFu);
  Mask->SetImage(out);
}

// The fields are set directly, as SetWidth and SetHeight would empty the list and report changes
// midway. Links and OnChange are not copied: they stay with the list they were set on.
void TCustomImageList::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCustomImageList*>(Source)) {
    width_ = other->width_;
    height_ = other->height_;
    images_ = other->images_;
    bkColor_ = other->bkColor_;
    drawingStyle_ = other->drawingStyle_;
    Changed();
    return;
  }
  TComponent::Assign(Source);
}
