// Items drawn onto bitmaps, sampled pixel by pixel: lines, shapes, pictures placed by their
// flags, check boxes.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExportRoutines.h"
#include "report/export/ExtraFormat.h"

namespace {

// The smallest rectangle holding every pixel that is not white.
TRect InkBox(TBitmap& bitmap) {
  const QImage& image = bitmap.Image();
  TRect box{image.width(), image.height(), 0, 0};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

std::string BoxText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

class ItemDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }

  // A white canvas bitmap.
  static std::unique_ptr<TBitmap> Blank(Integer width, Integer height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    ClearBitmap(*bitmap);
    return bitmap;
  }

  TExtraFormat writer_;
};

TEST_F(ItemDrawingTest, ADoubleLineDrawsTwoPassesOfThePenWidth) {
  auto target = Blank(10, 10);
  TReportLineItem line;
  line.Position = lpTopEdge;
  line.DoubleLine = true;
  line.Pen()->SetWidth(2);
  writer_.DrawLineItem(target->Canvas(), line, TRect{0, 0, 10, 10});
  const std::vector<std::string> rows = Rows(*target);
  for (int y = 0; y < 10; ++y) {
    const bool inked = y == 0 || y == 1 || y == 4 || y == 5;
    EXPECT_EQ(rows[y], inked ? "##########" : "..........") << "row " << y;
  }

  auto right = Blank(10, 4);
  TReportLineItem single;
  single.Position = lpRightEdge;
  writer_.DrawLineItem(right->Canvas(), single, TRect{0, 0, 10, 4});
  EXPECT_EQ(Rows(*right)[0], ".........#");
}

TEST_F(ItemDrawingTest, ShapesTakeTheCentredSquareOrTheWholeBox) {
  // The canvas ends an ellipse's ink one pixel inside the right and bottom edges of its box.
  const struct {
    Byte Shape;
    const char* Ink;
  } cases[] = {
      {0, "20,0,79,59"},   // circle: the centred 60 x 60 square
      {1, "0,0,99,59"},    // ellipse
      {2, "0,0,100,60"},   // rectangle
      {3, "20,0,80,60"},   // square
      {4, "20,0,80,60"},   // rounded square
      {5, "0,0,100,60"},   // rounded rectangle
  };
  for (const auto& c : cases) {
    auto target = Blank(100, 60);
    TReportShapeItem shape;
    shape.Shape = c.Shape;
    shape.XCornerRound = shape.YCornerRound = 2000;
    shape.Brush()->SetStyle(bsClear);
    writer_.DrawShapeItem(target->Canvas(), shape, TRect{0, 0, 100, 60});
    EXPECT_EQ(BoxText(InkBox(*target)), c.Ink) << int(c.Shape);
    if (c.Shape == 0) {
      EXPECT_EQ(target->Canvas()->Pixel(50, 30), clWhite);  // hollow
      EXPECT_EQ(target->Canvas()->Pixel(20, 0), clWhite);   // the square's corner is outside the circle
    }
  }
}

TEST_F(ItemDrawingTest, PicturesArePlacedByTheirFlags) {
  TBitmap red(40, 20, pf24bit);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 40, 20});
  // Rectangle 100 x 60; the picture is 40 x 20 at 96 pixels per inch, 80 x 40 at 192.
  const struct {
    bool Stretch, Aspect, Center, FullSize;
    Integer PixelsPerInch;
    const char* Destination;
  } cases[] = {
      {false, false, false, false, 96, "0,0,40,20"},
      {false, false, true, false, 96, "30,20,70,40"},     // (100 - 40) / 2, (60 - 20) / 2
      {true, false, false, false, 96, "0,0,100,60"},
      {true, false, true, false, 96, "0,0,100,60"},       // stretching wins over centring
      {true, true, false, false, 96, "0,0,100,50"},       // m = min(60 / 20, 100 / 40) = 2.5
      {true, true, true, false, 96, "0,5,100,55"},
      {false, true, false, false, 96, "0,0,40,20"},       // the aspect alone changes nothing
      {true, true, true, true, 96, "0,0,40,20"},          // full size overrides the rest
      {false, false, true, false, 192, "10,10,90,50"},
  };
  for (const auto& c : cases) {
    TReportImageItem item;
    item.Picture()->SetGraphic(&red);
    item.Stretch = c.Stretch;
    item.MaintainAspectRatio = c.Aspect;
    item.Center = c.Center;
    auto canvas = Blank(100, 60);
    writer_.DrawImageItem(nullptr, canvas->Canvas(), c.PixelsPerInch, pf24bit, false, c.FullSize, false,
                          TRect{0, 0, 100, 60}, item);
    EXPECT_EQ(BoxText(InkBox(*canvas)), c.Destination)
        << c.Stretch << c.Aspect << c.Center << c.FullSize << " " << c.PixelsPerInch;
  }
}

TEST_F(ItemDrawingTest, DrawnNaturallyThePictureMovesTheItemsBox) {
  TBitmap red(40, 20, pf24bit);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 40, 20});
  TReportImageItem item;
  item.Picture()->SetGraphic(&red);
  item.Stretch = item.MaintainAspectRatio = item.Center = true;
  item.Top = 1000;
  item.Left = 2000;
  TBitmap target;  // made empty, sized by the drawing
  writer_.DrawImageItem(&target, nullptr, 96, pf8bit, true, false, true, TRect{0, 0, 20, 20}, item);
  EXPECT_EQ(target.Width(), 40);
  EXPECT_EQ(target.Height(), 20);
  EXPECT_EQ(target.PixelFormat(), pf8bit);
  EXPECT_EQ(Rows(target)[10], std::string(40, 'r'));
  // m = min(20 / 20, 20 / 40) = 0.5: the picture shows 20 x 10 at (0, 5) of the box, and
  // one pixel is 264.58 mm thousandths.
  EXPECT_EQ(item.Top, 1000 + 1323);
  EXPECT_EQ(item.Left, 2000);
  EXPECT_EQ(item.Width, 5292);
  EXPECT_EQ(item.Height, 2646);
}

TEST_F(ItemDrawingTest, ACheckBoxBecomesAOneBitPictureOfItsBox) {
  TReportTextItem item;
  item.Font()->SetName("Wingdings");
  item.Font()->SetSize(12);
  item.Text = "\xFC";
  TBitmap target;
  writer_.DrawCheckBoxItem(target, item, 96, TRect{10, 10, 26, 30});
  EXPECT_EQ(target.PixelFormat(), pf1bit);
  EXPECT_EQ(target.Width(), 16);
  EXPECT_EQ(target.Height(), 20);
  EXPECT_FALSE(InkBox(target).IsEmpty());  // the mark is drawn
}

// Records the arguments its picture is drawn with.
class TRecordingRichEdit : public TExtraRichEdit {
 public:
  using TExtraRichEdit::TExtraRichEdit;
  String GetRTF() override { return String(); }
  void Draw(TBitmap* Target, TCanvas*, Integer PixelsPerInch, bool Scale300, const TRect& Rect) override {
    DrawnOn = Target;
    Resolution = PixelsPerInch;
    Scaled = Scale300;
    Box = Rect;
  }
  TBitmap* DrawnOn = nullptr;
  Integer Resolution = 0;
  bool Scaled = false;
  TRect Box;
};

TEST_F(ItemDrawingTest, RichTextIsDrawnByItsOwnObject) {
  TReportRichTextItem item;
  TStringStream rtf("{\\rtf1 x}");
  item.SetRichEdit(std::make_unique<TRecordingRichEdit>(&rtf));
  TBitmap target(8, 8);
  writer_.DrawRichTextItem(&target, target.Canvas(), 300, true, TRect{1, 2, 3, 4}, item);
  auto& drawn = static_cast<TRecordingRichEdit&>(*item.RichEdit());
  EXPECT_EQ(drawn.DrawnOn, &target);
  EXPECT_EQ(drawn.Resolution, 300);
  EXPECT_TRUE(drawn.Scaled);
  EXPECT_EQ(BoxText(drawn.Box), "1,2,3,4");
}

}  // namespace
