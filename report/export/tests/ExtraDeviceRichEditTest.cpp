// The rich text of an exported item: its RTF cut to the item's range, read back by a fresh
// rich edit, and its picture: opaque, transparent and enlarged to 300 dots per inch (the
// rectangle keeps its top left corner and then ends at the enlarged target's).
#include <gtest/gtest.h>

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExtraDeviceRichEdit.h"
#include "report/foundation/RichTextEngine.h"

namespace {

// "Hell" then " o W" bold and "orld": characters 4 to 6 are bold; the second paragraph starts
// at 12.
const String kTwoParagraphs =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs20 Hell{\b o W}orld\par Second {\i line}\par})";

std::unique_ptr<TCustomRichEdit> LoadedRichEdit(const String& rtf) {
  std::unique_ptr<TCustomRichEdit> edit(ppCreateRichEdit(nullptr));
  TStringStream stream(rtf);
  ppGetRichEditLines(edit.get())->LoadFromStream(stream);
  return edit;
}

bool IsBold(TCustomRichEdit& edit, int position) {
  QTextCursor cursor(edit.Document());
  cursor.setPosition(position + 1);  // the format of the character before the cursor
  return cursor.charFormat().fontWeight() >= QFont::Bold;
}

TEST(ExtraDeviceRichEditTest, TheRtfOfTheRangeReadsBackAsExactlyThoseCharactersWithTheirFormatting) {
  EnsureGuiApplication();
  TStringStream source(kTwoParagraphs);
  TExtraDeviceRichEdit item(&source);
  item.StartCharPos = 5;
  item.EndCharPos = 9;
  item.Width = 50000;
  const String rtf = item.GetRTF();
  ASSERT_TRUE(rtf.starts_with("{\\rtf")) << rtf;
  EXPECT_FALSE(rtf.ends_with("\r\n"));

  auto edit = LoadedRichEdit(rtf);
  EXPECT_EQ(edit->Text(), " Worl");
  const bool bold[] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IsBold(*edit, i), bold[i]) << i;

  // Across the paragraph break, into the italic word.
  item.StartCharPos = 8;
  item.EndCharPos = 21;
  auto across = LoadedRichEdit(item.GetRTF());
  EXPECT_EQ(across->Text(), "rld\r\nSecond lin");
}

class RichTextPicture : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }

  // A 200x100 target painted blue, the item drawn into (20, 20)-(180, 80) at 96 dpi.
  std::unique_ptr<TBitmap> Drawn(bool transparent, bool scale300 = false) {
    auto target = std::make_unique<TBitmap>(200, 100, pf32bit);
    target->Canvas()->Brush()->SetColor(clBlue);
    target->Canvas()->FillRect(TRect{0, 0, 200, 100});
    TStringStream source(kTwoParagraphs);
    TExtraDeviceRichEdit item(&source);
    item.StartCharPos = 0;
    item.EndCharPos = 20;
    item.Width = 42333;  // 160 screen pixels
    item.Transparent = transparent;
    item.Color = clYellow;
    item.Draw(target.get(), target->Canvas(), 96, scale300, TRect{20, 20, 180, 80});
    target->Canvas()->ReleasePainter();
    return target;
  }

  static int Count(TBitmap& bitmap, const TRect& r, TColor colour, bool equal) {
    int n = 0;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) n += (bitmap.Canvas()->Pixel(x, y) == colour) == equal;
    return n;
  }
};

TEST_F(RichTextPicture, AnOpaqueItemFillsItsRectangleWithItsColour) {
  auto target = Drawn(false);
  // Its rectangle yellow round the text, with ink in it; the rest untouched.
  EXPECT_EQ(target->Canvas()->Pixel(21, 21), clYellow);
  EXPECT_EQ(target->Canvas()->Pixel(178, 78), clYellow);
  EXPECT_GT(Count(*target, TRect{20, 20, 180, 80}, clYellow, false), 20);
  EXPECT_EQ(Count(*target, TRect{20, 20, 180, 80}, clBlue, true), 0);
  EXPECT_EQ(Count(*target, TRect{0, 0, 200, 18}, clBlue, false), 0);
  EXPECT_EQ(Count(*target, TRect{0, 82, 200, 100}, clBlue, false), 0);
}

TEST_F(RichTextPicture, ATransparentItemLeavesThePixelsAroundItsTextUnchanged) {
  auto target = Drawn(true);
  EXPECT_EQ(Count(*target, TRect{0, 0, 200, 100}, clYellow, true), 0);
  EXPECT_EQ(target->Canvas()->Pixel(178, 78), clBlue);
  // The text is there, on the blue.
  EXPECT_GT(Count(*target, TRect{20, 20, 180, 80}, clBlue, false), 20);
  EXPECT_EQ(Count(*target, TRect{0, 0, 200, 18}, clBlue, false), 0);
}

TEST_F(RichTextPicture, Scale300EnlargesTheTargetAndThePictureReachesItsFarCorner) {
  auto target = Drawn(false, true);
  EXPECT_EQ(target->Width(), 200 * 300 / 96);   // 625
  EXPECT_EQ(target->Height(), 100 * 300 / 96);  // 312.5, truncated
  EXPECT_EQ(target->Canvas()->Pixel(21, 21), clYellow);
  EXPECT_EQ(target->Canvas()->Pixel(target->Width() - 2, target->Height() - 2), clYellow);
}

}  // namespace
