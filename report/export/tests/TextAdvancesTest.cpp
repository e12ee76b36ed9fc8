// Texts measured through each font's cached advances against the same texts measured by the
// canvas itself: every width the advances give equals the canvas's, and the texts they cannot
// sum (tabs, controls, the soft hyphen) are left to the canvas.
#include <gtest/gtest.h>

#include <random>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/TextAdvances.h"

namespace {

struct TFontCase {
  const char* Name;
  Integer Size;
  TFontStyles Style;
  // The substitutes of Arial, Times New Roman and Courier New join no pairs; that of Tahoma
  // and Verdana joins some, so its texts go to the canvas.
  bool Summed;
};
const TFontCase kFonts[] = {{"Arial", 8, {}, true},
                            {"Arial", 10, {fsBold}, true},
                            {"Arial", 9, {fsItalic}, true},
                            {"Arial", 36, {fsUnderline}, true},
                            {"Times New Roman", 12, {}, true},
                            {"Courier New", 10, {}, true},
                            {"Tahoma", 8, {}, false},
                            {"Verdana", 11, {fsBold, fsItalic}, false}};

class TextAdvances : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }
  // The measure canvas with the case's font selected.
  TCanvas& CanvasWith(const TFontCase& font) {
    TFont selected;
    selected.SetName(font.Name);
    selected.SetSize(font.Size);
    selected.SetStyle(font.Style);
    bitmap.Canvas()->SetFont(&selected);
    return *bitmap.Canvas();
  }
  TBitmap bitmap{1, 1};
};

TEST_F(TextAdvances, WidthsEqualTheCanvasesForEveryFontAndText) {
  // Journal texts, Windows-1252 letters and signs, pairs fonts like to join, and texts drawn
  // at random from the printable bytes.
  std::vector<String> texts = {"",
                               "Salary costs of department 17",
                               "1,234,567.89",
                               "-0.05",
                               "GL40976",
                               "Z\xFCrich \x96 5 \x80",
                               "Benefits offered: fifty-five ffl \x85",
                               "Th\xE9r\xE8se \x93quoted\x94 \x8A\x8C\x9F",
                               "WAVE AV To Ty Yo",
                               "www --> <= != ..."};
  std::mt19937 draw(20261214);
  for (int n = 0; n < 200; ++n) {
    String text;
    for (int length = static_cast<int>(draw() % 24) + 1; length > 0; --length) {
      char c = static_cast<char>(0x20 + draw() % 0xE0);
      // Not the characters the layout treats apart: controls, undefined bytes, the no-break space
      // and the soft hyphen.
      if (String("\x7F\x81\x8D\x8F\x90\x9D\xA0\xAD").find(c) != String::npos) c = 'x';
      text += c;
    }
    texts.push_back(text);
  }
  for (const TFontCase& font : kFonts) {
    SCOPED_TRACE(std::string(font.Name) + " " + std::to_string(font.Size));
    TCanvas& canvas = CanvasWith(font);
    const TTextAdvances advances(canvas);
    EXPECT_EQ(advances.Height(), canvas.TextExtent("Xg").cy);
    int summed = 0;
    for (const String& text : texts) {
      const Integer width = advances.Width(text);
      if (width < 0) continue;
      ++summed;
      EXPECT_EQ(width, canvas.TextWidth(text)) << text;
    }
    // A font without joined pairs is measured by the advances alone; a font that joins
    // answers only the empty text.
    EXPECT_EQ(summed, font.Summed ? static_cast<int>(texts.size()) : 1);
  }
}

TEST_F(TextAdvances, TextsTheLayoutTreatsApartAreLeftToTheCanvas) {
  TCanvas& canvas = CanvasWith(kFonts[0]);
  const TTextAdvances advances(canvas);
  for (const String text : {"a\tb", "line\r\nbreak", "no\xA0" "break", "soft\xADhyphen", "\x7F", "\x81", "x\x9D"})
    EXPECT_EQ(advances.Width(text), -1) << text;
  EXPECT_EQ(advances.Width(""), 0);
}

}  // namespace
