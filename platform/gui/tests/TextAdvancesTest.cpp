// The advances canvases share: the same text in the same font is shaped once, from any canvas;
// another font or text gets its own advance; the store stays within its bounds and is emptied
// when the system's fonts change.
#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <set>

#include "platform/gui/FontMapping.h"
#include "platform/gui/TextAdvances.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

struct TFontCase {
  const char* Face;
  Integer Size;
  TFontStyles Style;
};

void SetFont(TCanvas& canvas, const TFontCase& font) {
  canvas.Font()->SetName(font.Face);
  canvas.Font()->SetSize(font.Size);
  canvas.Font()->SetStyle(font.Style);
}

// The advance as Qt measures it afresh, with nothing remembered.
int Shaped(TCanvas& canvas, const String& text) {
  return QFontMetrics(MakeQFont(*canvas.Font())).horizontalAdvance(canvas.ToUnicode(text));
}

TEST(TextAdvancesTest, SameTextInSameFontIsShapedOnceFromAnyCanvas) {
  EnsureGuiApplication();
  TTextAdvances& advances = TTextAdvances::Shared();
  TBitmap first, second;
  first.SetSize(10, 10);
  second.SetSize(20, 20);
  for (TBitmap* bitmap : {&first, &second}) SetFont(*bitmap->Canvas(), {"Arial", 11, {}});
  const String text = "A caption measured twice: 1234";
  const std::uint64_t before = advances.Measured();
  const Integer width = first.Canvas()->TextWidth(text);
  EXPECT_EQ(advances.Measured(), before + 1);
  // Another text between, so the canvas's own memory of its last text does not answer.
  first.Canvas()->TextWidth("something else entirely");
  EXPECT_EQ(first.Canvas()->TextWidth(text), width);
  EXPECT_EQ(second.Canvas()->TextWidth(text), width);
  // The font assigned again as it was keeps what was measured in it.
  second.Canvas()->Font()->SetSize(20);
  SetFont(*second.Canvas(), {"Arial", 11, {}});
  EXPECT_EQ(second.Canvas()->TextWidth(text), width);
  EXPECT_EQ(advances.Measured(), before + 2);
  EXPECT_EQ(width, Shaped(*first.Canvas(), text));
}

TEST(TextAdvancesTest, AnotherFontOrTextIsNotConfused) {
  EnsureGuiApplication();
  const TFontCase fonts[] = {{"Arial", 10, {}},
                             {"Arial", 14, {}},
                             {"Arial", 10, TFontStyles{fsBold}},
                             {"Courier New", 10, {}},
                             {"Times New Roman", 10, TFontStyles{fsItalic}}};
  const String texts[] = {"iiiiiiii", "WWWWWWWW", "Field12", "Field21 ", "Wavy AV kerning"};
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  TCanvas& canvas = *bitmap.Canvas();
  // Twice round, so the second round's answers come from the store.
  for (int round = 0; round < 2; ++round) {
    std::set<std::pair<int, String>> widthsOfFirstText;
    for (const TFontCase& font : fonts) {
      SetFont(canvas, font);
      for (const String& text : texts) {
        SCOPED_TRACE(String(font.Face) + " " + IntToStr(font.Size) + " '" + text + "' round " + IntToStr(round));
        EXPECT_EQ(canvas.TextWidth(text), Shaped(canvas, text));
      }
      widthsOfFirstText.insert({canvas.TextWidth(texts[0]), font.Face});
    }
    // The fonts measure differently, so one answered for another would have shown above.
    EXPECT_GE(widthsOfFirstText.size(), 4u);
  }
}

TEST(TextAdvancesTest, StaysWithinItsBounds) {
  EnsureGuiApplication();
  TTextAdvances& advances = TTextAdvances::Shared();
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  SetFont(*bitmap.Canvas(), {"Arial", 9, {}});
  TCanvas& canvas = *bitmap.Canvas();
  const std::size_t kept = 2 * TTextAdvances::GenerationSize;
  canvas.TextWidth("kept while in use");
  for (std::size_t i = 0; i < 3 * TTextAdvances::GenerationSize; ++i) {
    canvas.TextWidth("Label" + IntToStr(static_cast<Integer>(i)));
    // A text in use, asked for now and then, stays.
    if (i % 1000 == 0) canvas.TextWidth("kept while in use");
    ASSERT_LE(advances.Held(), kept);
  }
  std::uint64_t before = advances.Measured();
  canvas.TextWidth("kept while in use");
  canvas.TextWidth("Label0");
  EXPECT_EQ(advances.Measured(), before + 1) << "the first label is long gone, the text in use is not";
  // Long texts fill a generation by their characters before its count of entries.
  const std::size_t longOnes = 3 * TTextAdvances::GenerationCharacters / TTextAdvances::LongestText;
  for (std::size_t i = 0; i < longOnes; ++i) {
    String text = IntToStr(static_cast<Integer>(i));
    text.resize(static_cast<std::size_t>(TTextAdvances::LongestText), '.');
    canvas.TextWidth(text);
    ASSERT_LE(advances.HeldCharacters(), 2 * TTextAdvances::GenerationCharacters);
  }
  EXPECT_LT(advances.Held(), kept / 2);
  // A text longer than the longest kept is measured each time, and never held: two measures
  // of it, and one of the long-gone label between them.
  const String longText(static_cast<std::size_t>(TTextAdvances::LongestText) + 1, 'x');
  before = advances.Measured();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(canvas.TextWidth(longText), Shaped(canvas, longText));
    canvas.TextWidth("Label1");
  }
  EXPECT_EQ(advances.Measured(), before + 3);
}

TEST(TextAdvancesTest, ForgottenWhenTheFontsChange) {
  EnsureGuiApplication();
  TTextAdvances& advances = TTextAdvances::Shared();
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  SetFont(*bitmap.Canvas(), {"Arial", 12, {}});
  bitmap.Canvas()->TextWidth("measured before the fonts change");
  ASSERT_GT(advances.Held(), 0u);
  // A font added to the program's own fonts changes what a face may resolve to.
  const TFontFile file = FontFileFor("Arial", {});
  ASSERT_FALSE(file.FileName.empty());
  const int added = QFontDatabase::addApplicationFont(QString::fromStdString(file.FileName));
  ASSERT_GE(added, 0);
  EXPECT_EQ(advances.Held(), 0u);
  QFontDatabase::removeApplicationFont(added);
  const std::uint64_t before = advances.Measured();
  TBitmap other;
  other.SetSize(10, 10);
  SetFont(*other.Canvas(), {"Arial", 12, {}});
  other.Canvas()->TextWidth("measured before the fonts change");
  EXPECT_EQ(advances.Measured(), before + 1);
}

}  // namespace
