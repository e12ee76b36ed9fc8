// A measurer for wrapping tests: every character is CharWidth wide and a line LineHeight high
// (mm thousandths); a tab moves to the next tab stop, or to the next multiple of eight
// characters beyond the stops. Tests of other folders measure their page dumps with it too.
#pragma once

#include <vector>

#include "report/foundation/PlainText.h"

class TFixedTextMeasurer : public IppTextMeasurer {
 public:
  explicit TFixedTextMeasurer(Integer charWidth = 1000, Integer lineHeight = 4000)
      : CharWidth(charWidth), Height(lineHeight) {}

  Integer TextWidth(const String& aText) override {
    Integer x = 0;
    for (char c : aText) {
      if (c != '\t') {
        x += CharWidth;
        continue;
      }
      Integer next = -1;
      for (Integer stop : TabStops)
        if (stop > x) {
          next = stop;
          break;
        }
      const Integer tabWidth = 8 * CharWidth;
      x = next >= 0 ? next : (x / tabWidth + 1) * tabWidth;
    }
    return x;
  }
  Integer LineHeight() override { return Height; }

  Integer CharWidth;
  Integer Height;
  std::vector<Integer> TabStops;  // ascending, mm thousandths
};
