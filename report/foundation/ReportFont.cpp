// Fonts that stream in points, and text measuring on a bitmap canvas.
#include "report/foundation/ReportFont.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

void TppFont::Publish(TPublisher<TppFont>& p) {
  // Height stays published, so it can still be read from a stream although it is not written.
  p.Property("Height", &TFont::Height, &TFont::SetHeight).Stored(false);
  p.Property("Size", &TFont::Size, &TFont::SetSize).NoDefault();
}

namespace {

TSize MeasureText(const TFont* font, const String& text) {
  if (!font) return {};
  // One pixel is enough, because the text is only measured and never drawn; the bitmap just
  // supplies a canvas to hold the font.
  TBitmap bitmap(1, 1);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->Assign(const_cast<TFont*>(font));
  return canvas->TextExtent(text);
}

}  // namespace

Integer ppTextWidth(const TFont* font, const String& text) { return MeasureText(font, text).cx; }
Integer ppTextHeight(const TFont* font, const String& text) { return MeasureText(font, text).cy; }
