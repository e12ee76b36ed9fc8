// TppPageDef: the size and margins every page carries, in mm thousandths. None of the six
// values has a declared default, so a streamed page definition always holds all six.
#pragma once

#include "platform/components/TypInfo.h"
#include "platform/gui/Geometry.h"

class TppPageDef : public TPersistent {
  KOVAR_CLASS(TppPageDef, TPersistent)

  TppPageDef() = default;

  Integer mmHeight() const { return mmHeight_; }
  void SetmmHeight(Integer value) { mmHeight_ = value; }
  Integer mmWidth() const { return mmWidth_; }
  void SetmmWidth(Integer value) { mmWidth_ = value; }
  Integer mmMarginLeft() const { return mmMarginLeft_; }
  void SetmmMarginLeft(Integer value) { mmMarginLeft_ = value; }
  Integer mmMarginRight() const { return mmMarginRight_; }
  void SetmmMarginRight(Integer value) { mmMarginRight_ = value; }
  Integer mmMarginTop() const { return mmMarginTop_; }
  void SetmmMarginTop(Integer value) { mmMarginTop_ = value; }
  Integer mmMarginBottom() const { return mmMarginBottom_; }
  void SetmmMarginBottom(Integer value) { mmMarginBottom_ = value; }

  // Copies another page definition; any other source is refused with the conversion error.
  void Assign(TPersistent* Source) override;
  bool IsEqual(const TppPageDef& other) const;

  TRect GetPrintableRect() const;
  Integer GetPrintableWidth() const { return mmWidth_ - mmMarginLeft_ - mmMarginRight_; }
  Integer GetPrintableHeight() const { return mmHeight_ - mmMarginTop_ - mmMarginBottom_; }

  // In screen pixels: widths and left/right on the horizontal axis, the rest vertical.
  Integer GetPageWidthPixels() const;
  Integer GetPageHeightPixels() const;
  Integer GetPrintableWidthPixels() const;
  Integer GetMarginLeftPixels() const;
  Integer GetMarginRightPixels() const;
  Integer GetMarginTopPixels() const;
  Integer GetMarginBottomPixels() const;

  static void Publish(TPublisher<TppPageDef>& p);

 private:
  Integer mmHeight_ = 0;
  Integer mmWidth_ = 0;
  Integer mmMarginLeft_ = 0;
  Integer mmMarginRight_ = 0;
  Integer mmMarginTop_ = 0;
  Integer mmMarginBottom_ = 0;
};
