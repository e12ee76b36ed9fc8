// The PDF writer's shapes and lines, from page items built by hand: the operators worked out by
// hand in the decompressed content, and the page rendered by poppler with pixels sampled.
#include <gtest/gtest.h>

#include "report/export/tests/PdfItemsFixture.h"

namespace {

using pdftest::Quoted;

// 35278 mm thousandths are 100.0007 points, 70556 are 200.0014; a box 35278 from the top of a
// Letter page starts at 691.9993.
constexpr Integer k100 = 35278, k200 = 70556, k50 = 17639;

class PdfGraphicsTest : public pdftest::PdfItemsTest {
 public:
  TReportShapeItem* Shape(Byte shape, Integer width, Integer height) {
    TReportShapeItem* item = writer_.AddShapeItem(k100, k100, height, width);
    item->Kind = rkShape;
    item->Shape = shape;
    return item;
  }

  // The page rendered at 72 dots per inch: one pixel per point, RGB from the top left.
  struct Raster {
    int Width = 0, Height = 0;
    std::string Pixels;
    TColor At(int x, int y) const {
      const std::size_t at = (static_cast<std::size_t>(y) * Width + x) * 3;
      const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(Pixels[at + n]); };
      return static_cast<TColor>(byte(0) | byte(1) << 8 | byte(2) << 16);
    }
  };
  Raster Render() {
    const std::string base = file_ + "-page";
    printtest::Run("pdftoppm -r 72 -singlefile " + Quoted(file_) + " " + Quoted(base));
    const std::string ppm = ReadFixtureFile(base + ".ppm");
    Raster raster;
    int depth = 0, used = 0;
    std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &raster.Width, &raster.Height, &depth, &used);
    raster.Pixels = ppm.substr(static_cast<std::size_t>(used) + 1);
    return raster;
  }
};

TEST_F(PdfGraphicsTest, ShapesInTheContent) {
  const struct {
    const char* name;
    std::function<void(PdfGraphicsTest&)> fill;
    std::string content;
  } cases[] = {
      {"dashed rectangle",
       [](PdfGraphicsTest& t) {
         TReportShapeItem* item = t.Shape(2, k200, k100);
         item->Pen()->SetStyle(psDash);
         item->Brush()->SetStyle(bsClear);
       },
       "q\r\n[ 10 4 ] 0 d\r\n1.000 1.000 1.000 rg\r\n100.0007 591.9986 200.0014 100.0007 re\r\nS\r\nQ\r\n"},
      {"filled only",
       [](PdfGraphicsTest& t) {
         TReportShapeItem* item = t.Shape(2, k200, k100);
         item->Pen()->SetStyle(psClear);
         item->Brush()->SetColor(clBlue);
         item->Brush()->SetStyle(bsSolid);
       },
       "q\r\n1.000 1.000 1.000 RG\r\n0.000 0.000 1.000 rg\r\n100.0007 591.9986 200.0014 100.0007 re\r\nf\r\nQ\r\n"},
      {"wide coloured pen and a fill",
       [](PdfGraphicsTest& t) {
         TReportShapeItem* item = t.Shape(3, k200, k100);  // a square centred in the box
         item->Pen()->SetWidth(4);
         item->Pen()->SetColor(clRed);
         item->Brush()->SetStyle(bsSolid);
       },
       "q\r\n3.0 w\r\n1.000 0.000 0.000 RG\r\n1.000 1.000 1.000 rg\r\n150.001 591.9986 100.0007 100.0007 re\r\nB\r\nQ\r\n"},
      {"rounded rectangle",
       [](PdfGraphicsTest& t) {
         TReportShapeItem* item = t.Shape(5, k200, k100);
         item->XCornerRound = 7056;  // 20 whole points, halved: 10
         item->YCornerRound = 3880;  // 11 whole points, halved towards zero: 5
       },
       "q\r\n1.000 1.000 1.000 rg\r\n110.0007 691.9993 m\r\n290.0021 691.9993 l\r\n"
       "295.525 691.999 300.002 689.761 300.002 686.999 c\r\n"},
  };
  // The brush is solid white unless set: a colour other than black is written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.Clear();
    Begin();
    c.fill(*this);
    const std::string content = Content(Finish("shape.pdf"));
    EXPECT_EQ(content.substr(0, c.content.size()), c.content);
  }
}

TEST_F(PdfGraphicsTest, ACircleIsDrawnCentredInItsBoxWithTheBoxHeightAsDiameter) {
  Begin();
  TReportShapeItem* circle = Shape(0, k100, k50);  // 100 x 50 whole points at 100, 100
  circle->Brush()->SetColor(clRed);
  circle->Brush()->SetStyle(bsSolid);
  const std::string content = Content(Finish("circle.pdf"));
  // Radius 25 about (150, 667): from the top clockwise through right, bottom, left and top;
  // the control points lie 0.5523 x 25 = 13.8075 along the tangents.
  const std::string path =
      "150.0 692.0 m\r\n"
      "163.808 692.000 175.000 680.808 175.000 667.000 c\r\n"
      "175.000 653.192 163.808 642.000 150.000 642.000 c\r\n"
      "136.192 642.000 125.000 653.192 125.000 667.000 c\r\n"
      "125.000 680.808 136.192 692.000 150.000 692.000 c\r\n"
      "B\r\n";
  EXPECT_EQ(content, "q\r\n1.000 0.000 0.000 rg\r\n" + path + "Q\r\n");
  const Raster page = Render();
  ASSERT_EQ(page.Width, 612);
  ASSERT_EQ(page.Height, 792);
  // In page pixels the circle's centre is (150, 125).
  EXPECT_EQ(page.At(150, 125), clRed);
  EXPECT_EQ(page.At(168, 125), clRed);
  EXPECT_EQ(page.At(150, 145), clRed);
  EXPECT_EQ(page.At(110, 125), clWhite);  // in the box, left of the circle
  EXPECT_EQ(page.At(190, 140), clWhite);
  EXPECT_EQ(page.At(170, 105), clWhite);  // inside the square round the circle, outside the circle
}

TEST_F(PdfGraphicsTest, LinesStrokeInsideTheirBoxAndDoubleLinesTwice) {
  const struct {
    const char* name;
    Byte position;
    bool doubleLine;
    std::string strokes;
  } cases[] = {
      // Weight 2: the box shrinks by 1 on each side; the second stroke is 2 + 3 further in.
      {"double top", lpTopEdge, true,
       "101.0007 690.9993 m\r\n199.0014 690.9993 l\r\nS\r\n101.0007 685.9993 m\r\n199.0014 685.9993 l\r\nS\r\n"},
      {"left", lpLeftEdge, false, "101.0007 690.9993 m\r\n101.0007 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out_.Clear();
    Begin();
    TReportLineItem* line = writer_.AddLineItem(k100, k100, k100, k100);
    line->Kind = rkLine;
    line->Position = c.position;
    line->DoubleLine = c.doubleLine;
    line->Weight = 2;
    line->Pen()->SetColor(clGreen);
    const std::string content = Content(Finish("line.pdf"));
    const std::string head = "q\r\n2 w\r\n2 J\r\n0.000 0.502 0.000 RG\r\n";
    EXPECT_EQ(content.substr(0, head.size() + c.strokes.size()), head + c.strokes);
  }
}

TEST_F(PdfGraphicsTest, ADoubleTopLineShowsTwoStrokesFivePointsApart) {
  Begin();
  TReportLineItem* line = writer_.AddLineItem(k100, k100, k100, k100);
  line->Kind = rkLine;
  line->Position = lpTopEdge;
  line->DoubleLine = true;
  line->Weight = 2;
  Finish("double.pdf");
  const Raster page = Render();
  // Strokes centred 101.0007 and 106.0007 points from the top, each 2 points wide.
  EXPECT_EQ(page.At(150, 101), clBlack);
  EXPECT_EQ(page.At(150, 106), clBlack);
  EXPECT_EQ(page.At(150, 103), clWhite);
  EXPECT_EQ(page.At(150, 109), clWhite);
}

}  // namespace
