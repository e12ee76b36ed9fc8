// TTextAdvances: the widths of one font's texts on one canvas, summed from each character's
// advance measured once. A text's width on a canvas is what the shaper lays out, which costs
// more than the rest of an export's work with it; for texts of a font whose characters keep
// their own advances side by side (no ligatures, no tabs or controls) the sum of the advances,
// rounded as the canvas rounds, is exactly the canvas's width. Other texts answer -1, and the
// caller asks the canvas.
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/SysUtils.h"

class TCanvas;

class TTextAdvances {
 public:
  // Measures the font the canvas has selected.
  explicit TTextAdvances(TCanvas& Canvas);

  // The width in pixels of the Windows-1252 text, or -1 when only the canvas can measure it.
  Integer Width(const String& Text) const;
  // The line height in pixels, ascent plus descent, as the canvas's TextExtent gives it.
  Integer Height() const { return height_; }

 private:
  static constexpr std::int32_t kUnsummable = -1;
  // Advances in 1/64 pixel, the layout's own fixed-point unit, by byte.
  std::array<std::int32_t, 256> advances_{};
  Integer height_ = 0;
};
