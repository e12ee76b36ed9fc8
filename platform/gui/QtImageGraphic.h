// Graphics whose decoding Qt provides: icons (ICO) and GIF pictures. The original bytes are
// kept, so saving writes back exactly what was read.
#pragma once

#include <vector>

#include "platform/gui/Bitmap.h"

// Subclasses supply only the format name and the error text; loading, saving, drawing and
// assigning are shared here.
class TQtImageGraphic : public TGraphic {
  KOVAR_CLASS(TQtImageGraphic, TGraphic)

  Integer Width() const override { return bitmap_.Width(); }
  Integer Height() const override { return bitmap_.Height(); }
  bool Empty() const override { return bitmap_.Empty(); }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void Assign(TPersistent* Source) override;
  // Drawing on this bitmap does not alter the kept bytes, which are what SaveToStream writes.
  TBitmap& Bitmap() { return bitmap_; }

 protected:
  // Passed to QImage as the format to decode.
  virtual const char* Format() const = 0;
  virtual const char* InvalidMessage() const = 0;

 private:
  TBitmap bitmap_;
  // Empty until a load or an assignment fills it, and until then saving writes nothing.
  std::vector<Byte> data_;
};

class TIcon : public TQtImageGraphic {
  KOVAR_CLASS(TIcon, TQtImageGraphic)

 protected:
  const char* Format() const override { return "ICO"; }
  const char* InvalidMessage() const override { return "Icon image is not valid"; }
};

class TGIFImage : public TQtImageGraphic {
  KOVAR_CLASS(TGIFImage, TQtImageGraphic)

 protected:
  const char* Format() const override { return "GIF"; }
  const char* InvalidMessage() const override { return "GIF image is not valid"; }
};
