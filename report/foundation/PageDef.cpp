// Page size and margins, and their views in screen pixels.
#include "report/foundation/PageDef.h"

#include "report/foundation/Units.h"

namespace {

// The unit is screen pixels, so no device is passed; the cast cuts off any fraction of a pixel
// instead of rounding it.
Integer ToPixels(Integer mm, Integer axis) {
  return static_cast<Integer>(ppFromMMThousandths(mm, utScreenPixels, axis, nullptr));
}

}  // namespace

// A null Source and one of another class both fail the cast and take the inherited path before any
// field has changed.
void TppPageDef::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TppPageDef*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  mmHeight_ = other->mmHeight_;
  mmWidth_ = other->mmWidth_;
  mmMarginLeft_ = other->mmMarginLeft_;
  mmMarginRight_ = other->mmMarginRight_;
  mmMarginTop_ = other->mmMarginTop_;
  mmMarginBottom_ = other->mmMarginBottom_;
}

bool TppPageDef::IsEqual(const TppPageDef& other) const {
  return mmHeight_ == other.mmHeight_ && mmWidth_ == other.mmWidth_ && mmMarginLeft_ == other.mmMarginLeft_ &&
         mmMarginRight_ == other.mmMarginRight_ && mmMarginTop_ == other.mmMarginTop_ &&
         mmMarginBottom_ == other.mmMarginBottom_;
}

// Right and Bottom are positions from the page's top left corner, not sizes: width 210000 with a
// right margin of 10000 gives a Right of 200000.
TRect TppPageDef::GetPrintableRect() const {
  return Rect(mmMarginLeft_, mmMarginTop_, mmWidth_ - mmMarginRight_, mmHeight_ - mmMarginBottom_);
}

Integer TppPageDef::GetPageWidthPixels() const { return ToPixels(mmWidth_, 0); }
Integer TppPageDef::GetPageHeightPixels() const { return ToPixels(mmHeight_, 1); }
// Subtracts in thousandths and converts once, so the result can differ by a pixel from the page
// width less both margins in pixels, which each lose their own fraction.
Integer TppPageDef::GetPrintableWidthPixels() const { return ToPixels(GetPrintableWidth(), 0); }
Integer TppPageDef::GetMarginLeftPixels() const { return ToPixels(mmMarginLeft_, 0); }
Integer TppPageDef::GetMarginRightPixels() const { return ToPixels(mmMarginRight_, 0); }
Integer TppPageDef::GetMarginTopPixels() const { return ToPixels(mmMarginTop_, 1); }
Integer TppPageDef::GetMarginBottomPixels() const { return ToPixels(mmMarginBottom_, 1); }

// A value added to the class must also go into Assign and IsEqual. The setters only store, so the
// reading order does not matter.
void TppPageDef::Publish(TPublisher<TppPageDef>& p) {
  p.Property("mmHeight", &TppPageDef::mmHeight, &TppPageDef::SetmmHeight).NoDefault();
  p.Property("mmWidth", &TppPageDef::mmWidth, &TppPageDef::SetmmWidth).NoDefault();
  p.Property("mmMarginLeft", &TppPageDef::mmMarginLeft, &TppPageDef::SetmmMarginLeft).NoDefault();
  p.Property("mmMarginRight", &TppPageDef::mmMarginRight, &TppPageDef::SetmmMarginRight).NoDefault();
  p.Property("mmMarginTop", &TppPageDef::mmMarginTop, &TppPageDef::SetmmMarginTop).NoDefault();
  p.Property("mmMarginBottom", &TppPageDef::mmMarginBottom, &TppPageDef::SetmmMarginBottom).NoDefault();
}
