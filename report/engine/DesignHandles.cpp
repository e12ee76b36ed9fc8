/*
 * Builds the shapes that mark a component in the designer and places them round a given rectangle.
 * Both handle sets create their shapes hidden through one helper, and a shape's array index equals
 * its tag, so the order of the cursor and position tables must agree. A set is given its parent
 * first and then shown with pixel bounds; showing it again moves the same shapes. The XOR
 * rectangle takes thousandths of a millimetre instead and converts them itself.
 */
#include "report/engine/DesignHandles.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Control.h"
#include "report/foundation/Units.h"

// ---- the XOR rectangle ----------------------------------------------------------------------

TppBoundsRect::TppBoundsRect(TComponent* AOwner) : TShape(AOwner) {
  Pen()->SetWidth(2);
  Pen()->SetColor(clBtnShadow);
  Pen()->SetMode(pmXor);
  Brush()->SetStyle(bsClear);
  SetDragCursor(crArrow);
  SetVisible(false);
}

void TppBoundsRect::SetmmBounds(Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  // Kept as given, so a reader gets the exact values back rather than a conversion from whole
  // pixels.
  mmLeft_ = aLeft;
  mmTop_ = aTop;
  mmWidth_ = aWidth;
  mmHeight_ = aHeight;
  // Axis 0 is horizontal and 1 vertical. Position and size are converted separately, so the right
  // edge is the sum of two pixel values, not the conversion of left plus width.
  const auto pixels = [](Integer axis, Integer value) {
    return ppUnitsToScreenPixels(utMMThousandths, axis, nullptr, static_cast<Single>(value));
  };
  SetBounds(pixels(0, aLeft), pixels(1, aTop), pixels(0, aWidth), pixels(1, aHeight));
}

// ---- sizing handles -------------------------------------------------------------------------

namespace {

// The tag is the shape's index in its set, which lets one handler shared by a whole set tell the
// shapes apart.
TShape* NewHandle(TComponent* aOwner, Integer aTag, TColor aColor) {
  auto* handle = new TShape(aOwner);
  handle->SetTag(aTag);
  handle->SetBounds(0, 0, TppSizingHandles::kSide, TppSizingHandles::kSide);
  handle->Brush()->SetColor(aColor);
  handle->Pen()->SetColor(aColor);
  handle->SetVisible(false);
  return handle;
}

}  // namespace

TppSizingHandles::TppSizingHandles(TComponent* AOwner) : TComponent(AOwner) {
  // In tag order; opposite handles share a cursor: 0 and 7, 1 and 6, 2 and 5, 3 and 4.
  const TCursor cursors[] = {crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE, crSizeWE, crSizeNESW, crSizeNS, crSizeNWSE};
  for (Integer i = 0; i < 8; ++i) {
    TShape* handle = NewHandle(this, i, color_);
    handle->SetCursor(cursors[i]);
    handle->SetDragCursor(cursors[i]);
    handles_[static_cast<std::size_t>(i)] = handle;
  }
}

void TppSizingHandles::SetParent(TWinControl* aParent) {
  parent_ = aParent;
  for (TShape* handle : handles_) handle->SetParent(aParent);
}

void TppSizingHandles::SetColor(TColor aColor) {
  color_ = aColor;
  for (TShape* handle : handles_) {
    handle->Brush()->SetColor(aColor);
    handle->Pen()->SetColor(aColor);
  }
}

void TppSizingHandles::SetOnDragOver(const TDragOverEvent& aHandler) {
  for (TShape* handle : handles_) handle->OnDragOver = aHandler;
}

void TppSizingHandles::SetOnEndDrag(const TEndDragEvent& aHandler) {
  for (TShape* handle : handles_) handle->OnEndDrag = aHandler;
}

void TppSizingHandles::SetOnMouseDown(const TMouseEvent& aHandler) {
  for (TShape* handle : handles_) handle->OnMouseDown = aHandler;
}

void TppSizingHandles::ShowHandles(const TRect* aBounds) {
  // A null rectangle leaves the handles as they are, neither moved nor hidden.
  if (!aBounds) return;
  const Integer l = aBounds->Left, t = aBounds->Top, w = aBounds->Width(), h = aBounds->Height();
  // The 2 is half the side of 5, rounded down, which puts the handle's middle pixel on the point.
  // From start 10 and length 100 it gives 58, so the handle covers 58 to 62 round 60.
  const auto middle = [](Integer start, Integer length) { return start + length / 2 - 2; };
  const TPoint places[] = {{l - 2, t - 2},           {middle(l, w), t - 2},     {l + w - 2, t - 2},
                           {l - 2, middle(t, h)},    {l + w - 2, middle(t, h)}, {l - 2, t + h - 2},
                           {middle(l, w), t + h - 2}, {l + w - 2, t + h - 2}};
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    TShape* handle = handles_[i];
    handle->SetBounds(places[i].X, places[i].Y, kSide, kSide);
    handle->BringToFront();
    handle->Show();
  }
}

void TppSizingHandles::HideHandles() {
  for (TShape* handle : handles_)
    if (handle->Visible()) handle->Hide();
}

// ---- selection marks ------------------------------------------------------------------------

// The set owns its marks, as the sizing handles do: marks owned beside the set by the same
// owner would be freed in the owner's order, unknown to the set.
TppSelectionHandles::TppSelectionHandles(TComponent* AOwner) : TComponent(AOwner) {
  for (Integer i = 0; i < 4; ++i) handles_[static_cast<std::size_t>(i)] = NewHandle(this, i, clSilver);
}

void TppSelectionHandles::SetParent(TWinControl* aParent) {
  // Setting the current parent again does nothing, and so does null on a new set.
  if (parent_ == aParent) return;
  parent_ = aParent;
  for (TShape* handle : handles_) handle->SetParent(aParent);
}

void TppSelectionHandles::ShowHandles(const TRect* aBounds) {
  if (!aBounds) return;
  const Integer l = aBounds->Left, t = aBounds->Top, w = aBounds->Width(), h = aBounds->Height();
  // The far marks step back a whole side to stay inside: with left 10 and width 100 they cover 105
  // to 109. Under 10 pixels of width the left and right marks overlap.
  const TPoint places[] = {{l, t}, {l + w - kSide, t}, {l, t + h - kSide}, {l + w - kSide, t + h - kSide}};
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    TShape* handle = handles_[i];
    handle->SetBounds(places[i].X, places[i].Y, kSide, kSide);
    handle->BringToFront();
    handle->Show();
  }
}

void TppSelectionHandles::HideHandles() {
  for (TShape* handle : handles_)
    if (handle->Visible()) handle->Hide();
}
