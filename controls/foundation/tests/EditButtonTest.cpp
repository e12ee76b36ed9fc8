// The combo edit's button: its two edge lines unless pressed, the swallowed click, and the
// ellipsis glyph.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/EditButton.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"

namespace {

// Paints a 17 by 17 edit button into a QImage and reads single pixels back, first raised and then
// held down. The same button is then clicked through a counting handler to see which clicks reach
// OnClick. A second test builds the ellipsis glyph and compares each of its pixels with a computed
// pattern.
struct Clicks : TObject {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

TEST(EditButtonTest, TheFaceHasItsEdgeLinesUnlessPressed) {
  EnsureQtApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  auto* button = new TEditButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(0, 0, 17, 17);
  const auto look = [button] {
    QImage parent(40, 40, QImage::Format_RGB32);
    parent.fill(Qt::red);
    button->PaintOn(parent);
    return parent;
  };
  const QImage up = look();
  for (int y = 0; y < 16; ++y) EXPECT_EQ(PixelToColor(up.pixel(0, y)), ColorToRGB(clBtnFace)) << y;
  for (int y = 1; y < 15; ++y) EXPECT_EQ(PixelToColor(up.pixel(1, y)), ColorToRGB(clBtnHighlight)) << y;
  // The group index comes before Down, as a VCL speed button with group index 0 does not stay
  // down.
  button->SetGroupIndex(1);
  button->SetDown(true);
  const QImage down = look();
  EXPECT_EQ(PixelToColor(down.pixel(0, 5)), ColorToRGB(clWindowFrame)) << "the pressed frame, no line";

  Clicks clicks;
  button->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
  // NoAction swallows a single click: the first Click leaves the count at 0 and clears the flag,
  // so the second reaches the handler.
  button->SetNoAction(true);
  button->Click();
  EXPECT_EQ(clicks.Count, 0);
  EXPECT_FALSE(button->NoAction());
  button->Click();
  EXPECT_EQ(clicks.Count, 1);
}

TEST(EditButtonTest, TheEllipsisGlyphHasThreeSquares) {
  EnsureQtApplication();
  const auto glyph = CreateEllipsisGlyph(21);
  ASSERT_EQ(glyph->Width(), 15);
  ASSERT_EQ(glyph->Height(), 4);
  EXPECT_TRUE(glyph->Monochrome());
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 15; ++x) {
      // The squares are two pixels wide and start at x = 1, 6 and 11, on the middle two of the
      // four rows.
      const bool square = (y == 1 || y == 2) && (x == 1 || x == 2 || x == 6 || x == 7 || x == 11 || x == 12);
      EXPECT_EQ(glyph->Canvas()->Pixel(x, y), square ? clBlack : clWhite) << x << "," << y;
    }
  // A very small argument still gives a bitmap one pixel wide, not an empty one.
  EXPECT_EQ(CreateEllipsisGlyph(3)->Width(), 1);
}

}  // namespace
