#include "report/export/TextAdvances.h"

#include <QtGui/QFontMetricsF>
#include <cmath>

#include "platform/gui/Canvas.h"
#include "platform/gui/FontMapping.h"

namespace {

// Pairs that fonts commonly join into one glyph or set by context: a font that changes the
// width of any of them is measured by the canvas.
constexpr const char* kJoiningProbes[] = {"ff", "fi", "fl", "ffi", "ffl", "ft", "fj", "fb", "fh", "fk", "Th", "st",
                                          "ct", "tt", "--", "->", "<=", ">=", "!=", "==", "...", "www"};

// A character the layout treats apart from its neighbours' widths: controls (a tab moves to a
// stop; the bytes Windows-1252 leaves undefined map to controls), the no-break space and the
// soft hyphen.
bool LaidOutApart(const QString& c) {
  const char16_t u = c.isEmpty() ? 0 : c.front().unicode();
  return u < 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD;
}

}  // namespace

TTextAdvances::TTextAdvances(TCanvas& Canvas) {
  const String face = Canvas.Font()->Name();
  height_ = Canvas.TextExtent("").cy;  // selects the device the canvas measures on
  const QFontMetricsF metrics =
      Canvas.Device() ? QFontMetricsF(Canvas.QtFont(), Canvas.Device()) : QFontMetricsF(Canvas.QtFont());
  // A one-character layout gives the advance the layout of a longer text uses, with the
  // layout's own rounding; its fixed-point value is a whole number of 64ths.
  const auto fixed = [](qreal width) { return static_cast<std::int32_t>(std::llround(width * 64)); };
  for (int c = 0; c < 256; ++c) {
    const QString character = FaceTextToUnicode(face, String(1, static_cast<char>(c)));
    advances_[static_cast<std::size_t>(c)] =
        LaidOutApart(character) ? kUnsummable : fixed(metrics.horizontalAdvance(character));
  }
  for (const char* probe : kJoiningProbes) {
    std::int64_t sum = 0;
    for (const char* p = probe; *p; ++p) sum += advances_[static_cast<unsigned char>(*p)];
    if (fixed(metrics.horizontalAdvance(FaceTextToUnicode(face, probe))) != sum) {
      advances_.fill(kUnsummable);
      return;
    }
  }
}

Integer TTextAdvances::Width(const String& Text) const {
  std::int64_t sum = 0;
  for (const char c : Text) {
    const std::int32_t advance = advances_[static_cast<unsigned char>(c)];
    if (advance == kUnsummable) return -1;
    sum += advance;
  }
  // The layout's width rounded half up to whole pixels, as the canvas gives it.
  return static_cast<Integer>((sum + 32) >> 6);
}
