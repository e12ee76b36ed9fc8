// Fonts: the streamed form in points, the font-family list, and text measuring on the
// installed metric-compatible fonts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/FontList.h"
#include "report/foundation/ReportFont.h"

namespace {

// The program's one application object, which is never destroyed: a static one here was
// destroyed at exit after Qt's own process-wide objects, once another test had made it.
void EnsureApplication() {
  setenv("QT_FONT_DPI", "96", 0);
  EnsureGuiApplication();
}

class TFontHolder : public TComponent {
  KOVAR_CLASS(TFontHolder, TComponent)
  using TComponent::TComponent;
  TppFont* Font() { return &font_; }
  static void Publish(TPublisher<TFontHolder>& p) { p.Property("Font", &TFontHolder::Font); }

 private:
  TppFont font_;
};

TEST(ReportFont, StreamsSizeNeverHeight) {
  TFontHolder holder(nullptr);
  holder.SetName("Holder");
  holder.Font()->SetName("Arial");
  holder.Font()->SetSize(10);
  const String text = ComponentToText(&holder);
  EXPECT_NE(text.find("Font.Size = 10"), String::npos) << text;
  EXPECT_EQ(text.find("Height"), String::npos) << text;

  // Read back on a device of another resolution, the size in points holds.
  TFontHolder copy(nullptr);
  copy.Font()->SetPixelsPerInch(300);
  ComponentFromText(text, &copy);
  EXPECT_EQ(copy.Font()->Size(), 10);
  EXPECT_EQ(copy.Font()->Height(), -42);
}

TEST(FontList, OneEntryPerFamilySortedByName) {
  TppFontList list([](const TppFontFamilyReport& report) {
    report("Zed Sans", 0, ppTrueTypeFontType);
    report("Greekish", 0, ppTrueTypeFontType);
    report("greekish", 161, ppTrueTypeFontType);
    report("Greekish", 204, ppTrueTypeFontType);
    report("Alpha Device", 0, ppDeviceFontType);
  });
  EXPECT_EQ(list.CommaText(), "\"Alpha Device\",Greekish,\"Zed Sans\"");
  ASSERT_NE(list.GetFontInfo(1), nullptr);
  EXPECT_EQ(list.GetFontInfo(1)->CharSet, 1);  // listed in three character sets
  EXPECT_EQ(list.GetFontInfo(2)->CharSet, 0);
  EXPECT_EQ(list.GetFontInfo(0)->FontType, ppDeviceFontType);
  EXPECT_EQ(list.GetFontInfo(3), nullptr);
}

TEST(FontList, SystemFontsIncludeTheCommonFaces) {
  EnsureApplication();
  TppFontList list;
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Sans"})
    EXPECT_GE(list.IndexOf(face), 0) << face;
}

// The width the font's own advance widths give at the font's pixel size.
Integer ExpectedWidth(const TFont& font, const String& text) {
  const std::vector<Integer> widths = GlyphWidths(font.Name(), font.Style());
  double units = 0;
  for (unsigned char c : text) units += widths[c - 32];
  return static_cast<Integer>(units * -font.Height() / 1000.0 + 0.5);
}

TEST(TextMeasuring, CommonFacesMeasureTheirMetrics) {
  EnsureApplication();
  const String text = "Payroll Journal 2006";
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    TppFont font;
    font.SetName(face);
    font.SetSize(10);
    const Integer width = ppTextWidth(&font, text);
    EXPECT_NEAR(width, ExpectedWidth(font, text), 3) << face;
    EXPECT_EQ(ppTextWidth(&font, text), width) << face;  // stable
    EXPECT_GE(ppTextHeight(&font, text), 13) << face;
    EXPECT_LE(ppTextHeight(&font, text), 17) << face;
  }
  TppFont courier;
  courier.SetName("Courier New");
  courier.SetSize(10);
  // Every Courier glyph advances 600/1000 em: ten at 13 pixels per em span 78 pixels.
  EXPECT_EQ(ppTextWidth(&courier, "0000000000"), 78);
  EXPECT_EQ(ppTextWidth(nullptr, text), 0);
  EXPECT_EQ(ppTextWidth(&courier, ""), 0);
}

}  // namespace
