// Shapes, lines and images: the figure's rectangle, line weight and pen width, design
// painting, draw commands taken from the components and drawn by the screen device, image
// names across regenerated pages, the graphic type registry and layouts read back.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/QtImageGraphic.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/Shape.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/tests/DevicePageSupport.h"

namespace graphicstest {

using devicetest::MMForScreenPixels;

// A report with one band on a form; the components live in the band and die with the form.
struct GraphicFixture : ::testing::Test {
  // Runs before each test, so the registration it calls has to bear being repeated. The GUI
  // application comes first because the tests paint on canvases.
  void SetUp() override {
    EnsureGuiApplication();
    RegisterSampleReportClasses();
    form->SetName("Form1");
    report = NewSampleReport(form.get());
    report->SetName("Report1");
    band = new TSampleBand(form.get());
    band->SetName("Band1");
    band->SetReport(report);
    // The page that receives the draw commands is 215.9 x 279.401 mm and separate from the
    // report's own A4 page, so changing one does not change the other.
    page->PageDef()->SetmmWidth(215900);
    page->PageDef()->SetmmHeight(279401);
  }
  // Places a component by screen pixels, converting horizontal values with axis 0 and vertical
  // ones with axis 1. The form owns the result, so tests hold plain pointers and never delete
  // them.
  template <class T>
  T* Add(const String& name, Integer left, Integer top, Integer width, Integer height) {
    auto* component = new T(form.get());
    component->SetName(name);
    component->SetBand(band);
    component->SetBounds(MMForScreenPixels(left, 0), MMForScreenPixels(top, 1), MMForScreenPixels(width, 0),
                         MMForScreenPixels(height, 1));
    return component;
  }
  // One generation step and the draw command it leaves on the page.
  template <class C>
  C* Generate(TppComponent* component) {
    // The order is that of a run: reset, start, mark, print, and only then put on the page. Init
    // is part of every call, so anything counted per run starts over each time.
    component->Init();
    component->StartGeneration();
    component->MarkToDraw();
    component->Print();
    EXPECT_TRUE(component->GenerationComplete());
    // The count before printing is also the index of the new command: with 2 commands on the page
    // the next one is at 2. A hidden component adds none and gives null, and so does a command of
    // another class than C.
    const int before = page->DrawCommandCount();
    component->PrintToPage(page.get());
    if (page->DrawCommandCount() != before + 1) return nullptr;
    return dynamic_cast<C*>(page->GetDrawCommand(before));
  }

  // The form is declared before the page because members are destroyed in reverse order: the page
  // and its commands, which point to the band, go before the band does.
  std::unique_ptr<TComponent> form = std::make_unique<TSampleForm>(nullptr);
  std::unique_ptr<TppPage> page = std::make_unique<TppPage>(nullptr);
  TppCustomReport* report = nullptr;
  TSampleBand* band = nullptr;
};

// MMX and MMY give expected values by the report's own pixel conversion, so that the comparisons
// include its rounding.
Integer MMX(Integer pixels) { return ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(pixels)); }
Integer MMY(Integer pixels) { return ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(pixels)); }

// ---- shapes ----

TEST_F(GraphicFixture, ShapeRectCentresSquareFiguresAndKeepsThePenInside) {
  auto* shape = Add<TppShape>("Shape1", 0, 0, 100, 60);
  ASSERT_EQ(shape->spWidth(), 100);
  ASSERT_EQ(shape->spHeight(), 60);
  struct Case {
    TShapeType type;
    Integer penWidth;
    Integer x1, y1, x2, y2;
  };
  // In 100 x 60 a square figure takes the shorter side, 60, and starts at (100 - 60) / 2 = 20, so
  // it spans 20 to 80. Half the pen width, in whole pixels, then comes off each edge: pen 3 takes
  // 1, giving 21 to 79, while pens 4 and 5 both take 2.
  const Case cases[] = {
      {stRectangle, 1, 0, 0, 100, 60},  {stCircle, 1, 20, 0, 80, 60},     {stRoundSquare, 1, 20, 0, 80, 60},
      {stSquare, 3, 21, 1, 79, 59},     {stEllipse, 4, 2, 2, 98, 58},     {stRoundRect, 5, 2, 2, 98, 58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    shape->SetShape(c.type);
    shape->Pen()->SetWidth(c.penWidth);
    const TppShape::TShapeRect r = shape->GetShapeRect();
    EXPECT_EQ(r.X1, c.x1);
    EXPECT_EQ(r.Y1, c.y1);
    EXPECT_EQ(r.X2, c.x2);
    EXPECT_EQ(r.Y2, c.y2);
    // The corner radius is a quarter of the shorter side, 60 / 4 = 15, whatever the figure and the
    // pen.
    EXPECT_EQ(r.XR, 15);
    EXPECT_EQ(r.YR, 15);
  }

  // While printing the print rectangle gives the size.
  report->SetPrinting(true);
  // Taller than wide this time: 40 x 80 centres the circle vertically from (80 - 40) / 2 = 20 to
  // 60, and the radius becomes 40 / 4 = 10. The component's own bounds are still 100 x 60, so
  // these numbers can only come from the print rectangle.
  shape->SetPrintRect(ppRect(0, 0, MMForScreenPixels(40, 0), MMForScreenPixels(80, 1)));
  shape->SetShape(stCircle);
  shape->Pen()->SetWidth(1);
  const TppShape::TShapeRect printed = shape->GetShapeRect();
  EXPECT_EQ(printed.Y1, 20);
  EXPECT_EQ(printed.Y2, 60);
  EXPECT_EQ(printed.XR, 10);
  report->SetPrinting(false);
}

TEST_F(GraphicFixture, ShapeTransparencyFollowsTheBrushAndChangesResetTheReport) {
  auto* shape = Add<TppShape>("Shape1", 0, 0, 50, 50);
  EXPECT_FALSE(shape->Transparent());
  // Only growth of the counter is checked, since one change of colour may reset the report more
  // than once.
  const Integer resets = report->ResetCount();
  shape->SetFillColor(clRed, true);
  EXPECT_EQ(shape->Brush()->Style(), bsClear);
  EXPECT_TRUE(shape->Transparent());
  EXPECT_GT(report->ResetCount(), resets);
  shape->Brush()->SetColor(clYellow);  // a colour on a clear brush makes it solid
  EXPECT_EQ(shape->Brush()->Style(), bsSolid);
  EXPECT_FALSE(shape->Transparent());

  // Both variables start with values other than the expected ones, so a getter that leaves them
  // untouched fails the test.
  TColor color = clNone;
  bool transparent = true;
  shape->GetFillColor(color, transparent);
  EXPECT_EQ(color, clYellow);
  EXPECT_FALSE(transparent);
  shape->SetForeColor(clBlue, false);
  shape->GetForeColor(color, transparent);
  EXPECT_EQ(color, clBlue);
  EXPECT_FALSE(transparent);
  // The foreground has its own transparency, kept apart from the brush that was made solid above.
  shape->SetForeColor(clBlue, true);
  shape->GetForeColor(color, transparent);
  EXPECT_TRUE(transparent);
  EXPECT_FALSE(shape->HasFontColor());
}

TEST_F(GraphicFixture, ShapeDrawCommandPlacesTheFigureInThePrintRectangle) {
  // 100 x 60 again, but away from the origin, so that a figure placed without the component's own
  // offset would be noticed.
  auto* shape = Add<TppShape>("Shape1", 10, 20, 100, 60);
  shape->SetShape(stRoundSquare);
  shape->Brush()->SetColor(clSilver);
  shape->Pen()->SetColor(clNavy);
  shape->SetTag(7);
  auto* command = Generate<TppDrawShape>(shape);
  ASSERT_NE(command, nullptr);
  const TRect r = shape->PrintRect();
  EXPECT_EQ(r.Left, shape->mmLeft());
  EXPECT_EQ(command->Left(), r.Left + MMX(20));
  EXPECT_EQ(command->Top(), r.Top);
  // The width is the difference of two converted edges, not MMX(60): each edge is rounded
  // separately, and the two ways can differ slightly. The figure starts at the top, so for the
  // height one conversion is enough.
  EXPECT_EQ(command->Width(), MMX(80) - MMX(20));
  EXPECT_EQ(command->Height(), MMY(60));
  EXPECT_EQ(command->XCornerRound(), MMX(15));
  EXPECT_EQ(command->YCornerRound(), MMY(15));
  // The command's rectangle is already square, so it needs no square type: a round square becomes
  // a plain round rectangle. The table below checks the same for squares and circles, and that the
  // other figures keep their type.
  EXPECT_EQ(command->ShapeType(), stRoundRect);
  EXPECT_EQ(command->Brush()->Color(), clSilver);
  EXPECT_EQ(command->Pen()->Color(), clNavy);
  EXPECT_EQ(command->Tag(), 7);
  EXPECT_EQ(command->Band(), band);

  const struct {
    TShapeType in, out;
  } mapped[] = {{stSquare, stRectangle}, {stCircle, stEllipse}, {stEllipse, stEllipse}, {stRectangle, stRectangle}};
  for (const auto& m : mapped) {
    shape->SetShape(m.in);
    auto* next = Generate<TppDrawShape>(shape);
    // Each pass adds another command to the same page, and Generate returns the latest, so the
    // commands of earlier passes do no harm.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ShapeType(), m.out);
  }
}

TEST_F(GraphicFixture, ShapeDesignPaintingDrawsTheFigure) {
  auto* shape = Add<TppShape>("Shape1", 0, 0, 10, 6);
  shape->SetShape(stSquare);
  shape->Brush()->SetColor(clRed);
  TBitmap canvas;
  // The canvas is 12 x 8 and the shape 10 x 6, so the spare columns and rows show whether anything
  // is painted outside the component. The square has side 6 and starts at column (10 - 6) / 2 = 2,
  // with a black pen of one pixel around the red fill.
  Paint(canvas, std::vector<std::string>(8, std::string(12, '.')));
  shape->PaintDesignControl(canvas.Canvas());
  // Painting has to be finished before Rows reads the pixels.
  canvas.Canvas()->ReleasePainter();
  const std::vector<std::string> expected = {
      "..######....", "..#rrrr#....", "..#rrrr#....", "..#rrrr#....", "..#rrrr#....", "..######....",
      "............", "............",
  };
  EXPECT_EQ(Rows(canvas), expected);
}

// A handler of OnPrint may switch a hidden component on; a hidden one completes undrawn.
class TGraphicPrintSwitch : public TObject {
  KOVAR_CLASS(TGraphicPrintSwitch, TObject)

  TGraphicPrintSwitch() = default;
  // The cast is unchecked, so only a TppPrintable may raise this event.
  void ShowIt(TObject* Sender) { static_cast<TppPrintable*>(Sender)->SetVisible(true); }
};

TEST_F(GraphicFixture, OnPrintMaySwitchAComponentOn) {
  auto* shape = Add<TppShape>("Shape1", 10, 10, 40, 30);
  shape->SetVisible(false);
  // Generate also expects the generation to be complete, so the hidden shape has to finish its run
  // and not merely leave the page empty.
  EXPECT_EQ(Generate<TppDrawShape>(shape), nullptr);
  EXPECT_FALSE(shape->DrawComponent());

  TGraphicPrintSwitch handler;
  // The event refers to the handler by address, so the handler has to live for as long as the
  // shape may still print.
  shape->OnPrint = TNotifyEvent(&handler, &TGraphicPrintSwitch::ShowIt);
  auto* command = Generate<TppDrawShape>(shape);
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(shape->DrawComponent());
  // The rectangle and the space used have to be the full ones, as if the shape had been visible
  // from the start, although it was switched on only during Print.
  EXPECT_EQ(shape->PrintRect(), ppRect(shape->mmLeft(), shape->mmTop(), shape->mmLeft() + shape->mmWidth(),
                                       shape->mmTop() + shape->mmHeight()));
  EXPECT_EQ(shape->SpaceUsed(), shape->mmHeight());
  EXPECT_EQ(shape->CacheRecordSize(), 1);
}

// ---- lines ----

TEST_F(GraphicFixture, LineWeightAndPenWidthFollowEachOther) {
  auto* line = Add<TppLine>("Line1", 0, 0, 50, 15);
  // One screen pixel is 0.75 of weight, and this factor carries through the test: 1.5 gives a pen
  // of 2, a pen of 3 gives 2.25, and a line width of 4 gives 3.0.
  EXPECT_FLOAT_EQ(line->Weight(), 0.75f);
  EXPECT_EQ(line->Pen()->Width(), 1);
  EXPECT_TRUE(line->Transparent());
  EXPECT_FALSE(line->HasColor());
  line->SetWeight(1.5f);
  EXPECT_EQ(line->Pen()->Width(), 2);
  EXPECT_FLOAT_EQ(line->Weight(), 1.5f);
  line->Pen()->SetWidth(3);
  EXPECT_FLOAT_EQ(line->Weight(), 2.25f);
  EXPECT_EQ(line->LastPenWidth(), 3);
  line->SetLineWidth(4);
  EXPECT_FLOAT_EQ(line->Weight(), 3.0f);
  // A hairline: weight 0 keeps its weight while the pen draws one pixel.
  line->SetWeight(0);
  EXPECT_FLOAT_EQ(line->Weight(), 0.0f);
  // Moving the line must not work its weight out again from the pen, which would turn the
  // hairline's 0 into 0.75.
  line->SetPosition(lpLeft);
  EXPECT_FLOAT_EQ(line->Weight(), 0.0f);
  // Changing the weight resets the report even when the screen pen stays the same.
  line->SetWeight(1.0f);
  const Integer resets = report->ResetCount();
  // Weights 1.0 and 0.9 both come to a pen of one pixel, so a reset that depended on the pen alone
  // would miss this change.
  line->SetWeight(0.9f);
  EXPECT_GT(report->ResetCount(), resets);
}

TEST_F(GraphicFixture, LineDesignPaintingDrawsEachStrokeAsRows) {
  struct Case {
    TppLinePositionType position;
    TppLineStyleType style;
    Single weight;
    std::vector<std::string> rows;
  };
  // A double line leaves a gap as wide as its stroke: weight 1.5 is 2 pixels, so the strokes fill
  // rows 0 to 1 and 4 to 5. Strokes are laid inward from the named edge, so the right-hand
  // hairline fills columns 5 and 3. Weight 0 still draws one pixel.
  const Case cases[] = {
      {lpTop, lsDouble, 1.0f, {"######", "......", "######", "......", "......", "......", "......", "......"}},
      {lpTop, lsDouble, 1.5f, {"######", "######", "......", "......", "######", "######", "......", "......"}},
      {lpBottom, lsSingle, 1.5f, {"......", "......", "......", "......", "......", "......", "######", "######"}},
      {lpRight, lsDouble, 0.0f, {"...#.#", "...#.#", "...#.#", "...#.#", "...#.#", "...#.#", "...#.#", "...#.#"}},
      {lpLeft, lsSingle, 2.25f, {"###...", "###...", "###...", "###...", "###...", "###...", "###...", "###..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " " << c.style << " " << c.weight);
    // These lines have no owner, band or report, so design painting has to work without them.
    auto line = std::make_unique<TppLine>(nullptr);
    line->SetBounds(0, 0, MMForScreenPixels(6, 0), MMForScreenPixels(8, 1));
    line->SetPosition(c.position);
    line->SetStyle(c.style);
    line->SetWeight(c.weight);
    TBitmap canvas;
    Paint(canvas, std::vector<std::string>(8, std::string(6, '.')));
    line->PaintDesignControl(canvas.Canvas());
    canvas.Canvas()->ReleasePainter();
    EXPECT_EQ(Rows(canvas), c.rows);
  }
  TppLine white(nullptr);
  EXPECT_TRUE(white.PaintBuffered());
  // Buffering depends on the pen colour: the same line stops asking for it once its pen is white.
  white.Pen()->SetColor(clWhite);
  EXPECT_FALSE(white.PaintBuffered());
}

TEST_F(GraphicFixture, LinesAndShapesFromComponentsDrawOnTheScreenDevice) {
  auto* rule = Add<TppLine>("Rule", 100, 100, 200, 20);
  rule->SetStyle(lsDouble);
  // At 0.75 a pixel, 2.25 makes strokes of 3, so from the top at 100 they fill rows 100 to 102 and
  // 106 to 108.
  rule->SetWeight(2.25f);  // 3 pixels a stroke on screen
  rule->Pen()->SetColor(clBlack);
  auto* command = Generate<TppDrawLine>(rule);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->LineStyle(), lsDouble);
  EXPECT_EQ(command->LinePosition(), lpTop);
  EXPECT_FLOAT_EQ(command->Weight(), 2.25f);
  EXPECT_EQ(command->Left(), rule->mmLeft());
  EXPECT_EQ(command->Top(), rule->mmTop());
  // The command keeps the component's whole rectangle; the strokes are worked out from position,
  // style and weight when it is drawn.
  EXPECT_EQ(command->Width(), rule->mmWidth());
  EXPECT_EQ(command->Height(), rule->mmHeight());

  auto* box = Add<TppShape>("Box", 400, 100, 100, 60);
  box->SetShape(stCircle);
  box->Brush()->SetColor(clRed);
  ASSERT_NE(Generate<TppDrawShape>(box), nullptr);

  auto* hidden = Add<TppLine>("Hidden", 100, 300, 200, 20);
  hidden->SetVisible(false);
  EXPECT_EQ(Generate<TppDrawLine>(hidden), nullptr);

  page->SetAbsolutePageNo(1);
  page->SetPageNo(1);
  page->SetFirstPage(true);
  page->SetFinal(true);
  TppScreenDevice device(nullptr);
  // Everything to be drawn has to be on the page by now, since the pixels are read right after the
  // device has received it.
  device.ReceivePage(page.get());
  ASSERT_NE(device.Canvas(), nullptr);
  // Takes page coordinates: the page begins 24 pixels in from the left and the top of the device's
  // bitmap.
  auto pixel = [&](Integer x, Integer y) { return device.PageBitmap()->Canvas()->Pixel(x + 24, y + 24); };
  // The double rule: strokes of 3 rows with a gap of 3 between them.
  for (Integer y : {100, 101, 102, 106, 107, 108}) EXPECT_EQ(pixel(150, y), clBlack) << y;
  for (Integer y : {99, 103, 104, 105, 109}) EXPECT_EQ(pixel(150, y), clWhite) << y;
  // The circle is 60 wide in the middle of its 100 pixels.
  EXPECT_EQ(pixel(450, 130), clRed);
  // The circle spans 400 + 20 = 420 to 480, so 415 and 485 lie inside the component but outside
  // the figure, and have to stay white.
  EXPECT_EQ(pixel(415, 130), clWhite);
  EXPECT_EQ(pixel(485, 130), clWhite);
  EXPECT_EQ(pixel(150, 310), clWhite);
}

// ---- images ----

std::unique_ptr<TBitmap> SolidBitmap(Integer width, Integer height, TColor color) {
  // The caller owns the bitmap, and the tests hand pictures only a plain pointer to it, so a
  // picture must not take ownership.
  auto bitmap = std::make_unique<TBitmap>(width, height, pf24bit);
  bitmap->Canvas()->Brush()->SetColor(color);
  bitmap->Canvas()->FillRect(TRect{0, 0, width, height});
  bitmap->Canvas()->ReleasePainter();
  return bitmap;
}

TEST_F(GraphicFixture, AutoSizedImageTakesThePictureSize) {
  auto* image = Add<TppImage>("Image1", 10, 10, 50, 50);
  image->SetAutoSize(true);
  auto bitmap = SolidBitmap(120, 80, clBlue);
  // Setting the graphic through the picture is enough to resize the component: the change has to
  // reach it without any call on the image itself. The position stays as it was.
  image->Picture()->SetGraphic(bitmap.get());
  EXPECT_EQ(image->spWidth(), 120);
  EXPECT_EQ(image->spHeight(), 80);
  EXPECT_EQ(image->spLeft(), 10);
  // Without AutoSize the component keeps its size.
  auto* fixed = Add<TppImage>("Image2", 0, 0, 50, 40);
  fixed->SetPicture(image->Picture());
  EXPECT_EQ(fixed->spWidth(), 50);
  EXPECT_EQ(fixed->spHeight(), 40);
  ASSERT_NE(fixed->Picture()->Graphic(), nullptr);
  // The picture keeps its own size of 120 although the component shows it in 50, and that is what
  // lets AutoSize find the right size later.
  EXPECT_EQ(fixed->Picture()->Width(), 120);
  // Switching AutoSize on sizes it at once.
  fixed->SetAutoSize(true);
  EXPECT_EQ(fixed->spWidth(), 120);
}

TEST_F(GraphicFixture, ImageDrawCommandCarriesTheSwitchesAndANamePerPicture) {
  auto* image = Add<TppImage>("Logo", 0, 0, 60, 40);
  auto red = SolidBitmap(30, 20, clRed);
  image->Picture()->SetGraphic(red.get());
  image->SetStretch(true);
  image->SetMaintainAspectRatio(true);
  image->SetCenter(false);
  image->SetTransparent(true);
  image->Init();  // a run starts: the counter begins at 0
  auto* first = Generate<TppDrawImage>(image);
  ASSERT_NE(first, nullptr);
  // The name is the component's name followed by the picture counter, so two pictures of one
  // component get different names within a run.
  EXPECT_EQ(first->ImageName(), "Logo0");
  EXPECT_TRUE(first->Stretch());
  EXPECT_TRUE(first->MaintainAspectRatio());
  EXPECT_FALSE(first->Center());
  EXPECT_TRUE(first->Transparent());
  EXPECT_FALSE(first->DirectDraw());
  EXPECT_EQ(first->Width(), image->mmWidth());
  ASSERT_NE(first->Picture()->Graphic(), nullptr);
  EXPECT_EQ(first->Picture()->Width(), 30);

  // A new picture during the run gets a new name; the same page generated again from the
  // cache names it as the first time.
  auto counterOf = [&](bool firstTime) {
    report->SetFirstUncachedPage(firstTime);
    auto blue = SolidBitmap(30, 20, clBlue);
    image->Picture()->SetGraphic(blue.get());
    return image->ImageCounter();
  };
  image->Init();
  EXPECT_EQ(counterOf(true), 1);
  // With the flag off the page counts as generated before, so a further picture leaves the counter
  // at 1. Counting on would give the image another name than the first time.
  EXPECT_EQ(counterOf(false), 1);
  report->SetFirstUncachedPage(true);
  image->Init();
  auto* again = Generate<TppDrawImage>(image);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ImageName(), "Logo0");

  // An unnamed image is named before its picture is.
  auto* unnamed = new TppImage(form.get());
  // Has neither a name nor a picnic of its own set, yet it still has to leave a command on the
  // page.
  unnamed->SetBand(band);
  auto* named = Generate<TppDrawImage>(unnamed);
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(unnamed->Name().empty());
  EXPECT_EQ(named->ImageName(), unnamed->Name() + "0");
}

TEST_F(GraphicFixture, ImageDesignPainting) {
  // Empty: a frame (dashed for an image) and the user name in brackets.
  auto* empty = Add<TppImage>("Empty", 0, 0, 80, 40);
  empty->SetUserName("Logo");
  EXPECT_EQ(empty->GetCaption(), "Logo");
  TBitmap canvas(80, 40, pf32bit);
  // Yellow is neither the frame's colour nor the component's, so a pixel that the painting missed
  // stands out.
  canvas.Canvas()->Brush()->SetColor(clYellow);
  canvas.Canvas()->FillRect(TRect{0, 0, 80, 40});
  empty->PaintDesignControl(canvas.Canvas());
  canvas.Canvas()->ReleasePainter();
  EXPECT_EQ(canvas.Canvas()->Pixel(0, 0), clBlack);
  // Eight neighbouring pixels of the top edge must not all be black. The test does not fix the
  // dash pattern, only that there is a gap somewhere among them.
  EXPECT_EQ(canvas.Canvas()->Pixel(40, 0) == clBlack && canvas.Canvas()->Pixel(41, 0) == clBlack &&
                canvas.Canvas()->Pixel(42, 0) == clBlack && canvas.Canvas()->Pixel(43, 0) == clBlack &&
                canvas.Canvas()->Pixel(44, 0) == clBlack && canvas.Canvas()->Pixel(45, 0) == clBlack &&
                canvas.Canvas()->Pixel(46, 0) == clBlack && canvas.Canvas()->Pixel(47, 0) == clBlack,
            false)
      << "a dashed frame has gaps";
  EXPECT_EQ(canvas.Canvas()->Pixel(5, 5), clWhite);  // filled with the component's colour
  int dark = 0;
  // Counts the pixels that are not white, well inside the frame, so that the frame cannot be taken
  // for the caption. The low limit keeps the test independent of the font.
  for (Integer x = 10; x < 70; ++x)
    for (Integer y = 10; y < 30; ++y)
      if (canvas.Canvas()->Pixel(x, y) != clWhite) ++dark;
  EXPECT_GT(dark, 10) << "the caption is written";

  // A picture smaller than the component, centred and unstretched.
  auto* centred = Add<TppImage>("Centred", 0, 0, 10, 6);
  auto blue = SolidBitmap(4, 2, clBlue);
  centred->Picture()->SetGraphic(blue.get());
  TBitmap small;
  // Starts out yellow, so the dots expected around the picture prove that the component paints its
  // own background. The picture lies at column (10 - 4) / 2 = 3 and row (6 - 2) / 2 = 2.
  Paint(small, std::vector<std::string>(6, std::string(10, 'y')));
  centred->PaintDesignControl(small.Canvas());
  small.Canvas()->ReleasePainter();
  const std::vector<std::string> expected = {"..........", "..........", "...bbbb...",
                                             "...bbbb...", "..........", ".........."};
  EXPECT_EQ(Rows(small), expected);

  // Stretched keeping proportions: 4 x 2 grows to 10 x 5, at the top left without Center.
  centred->SetStretch(true);
  // The smaller of the two scales wins: 10 / 4 = 2.5 against 6 / 2 = 3. The height becomes 2 x 2.5
  // = 5 and the last row stays background.
  centred->SetMaintainAspectRatio(true);
  centred->SetCenter(false);
  centred->PaintDesignControl(small.Canvas());
  small.Canvas()->ReleasePainter();
  const std::vector<std::string> stretched = {"bbbbbbbbbb", "bbbbbbbbbb", "bbbbbbbbbb",
                                              "bbbbbbbbbb", "bbbbbbbbbb", ".........."};
  EXPECT_EQ(Rows(small), stretched);
}

TEST_F(GraphicFixture, OldLayoutsDrawMetafilesDirectly) {
  auto* image = Add<TppImage>("Chart", 0, 0, 50, 50);
  TMetafile metafile;
  metafile.SetWidth(40);
  metafile.SetHeight(30);
  {
    // The inner block matters: the drawing is stored in the metafile when its canvas is destroyed,
    // and the check for an empty graphic below depends on that.
    TMetafileCanvas recorder(&metafile, nullptr);
    recorder.Rectangle(0, 0, 40, 30);
  }
  image->Picture()->SetGraphic(&metafile);
  ASSERT_FALSE(image->Picture()->Graphic()->Empty());
  // The version is that of the layout being read: at 4300 the setting is left alone, while at 4200
  // a metafile switches to direct drawing.
  image->ConvertFromVersion(4300);
  EXPECT_FALSE(image->DirectDraw());
  image->ConvertFromVersion(4200);
  EXPECT_TRUE(image->DirectDraw());
  auto bitmap = SolidBitmap(4, 4, clRed);
  image->Picture()->SetGraphic(bitmap.get());
  // Direct drawing was still on from the step before, so this also shows that it does not stay on
  // for a bitmap, however old the layout.
  image->ConvertFromVersion(4000);
  EXPECT_FALSE(image->DirectDraw());
}

// ---- layouts ----

TEST_F(GraphicFixture, GraphicsStreamOutAndBackIn) {
  // SetUp registers only the kit's classes; the reader needs these three as well to create the
  // components from their names in the text.
  RegisterClasses({TppShape::StaticClass(), TppLine::StaticClass(), TppImage::StaticClass()});
  auto* shape = Add<TppShape>("Shape1", 5, 6, 70, 40);
  shape->SetShape(stRoundRect);
  shape->Brush()->SetColor(clAqua);
  shape->Pen()->SetWidth(2);
  auto* line = Add<TppLine>("Line1", 0, 50, 200, 10);
  line->SetStyle(lsDouble);
  line->SetPosition(lpBottom);
  line->SetWeight(1.5f);
  auto* image = Add<TppImage>("Image1", 300, 0, 40, 40);
  auto picture = SolidBitmap(7, 5, clGreen);
  image->Picture()->SetGraphic(picture.get());
  image->SetStretch(true);

  const String text = ComponentToText(form.get());
  EXPECT_NE(text.find("Weight = 1.5"), String::npos) << text;
  // The test never sets this switch, yet its False has to be written out. Center is also left
  // alone and must not appear, because it still has its default.
  EXPECT_NE(text.find("MaintainAspectRatio = False"), String::npos) << text;
  EXPECT_NE(text.find("Picture.Data = {"), String::npos) << text;
  EXPECT_EQ(text.find("Center ="), String::npos) << "defaults are not written";

  // A second form keeps the two sets of components apart, so the same names can be used again and
  // found in the copy.
  auto copy = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, copy.get());
  auto* shape2 = dynamic_cast<TppShape*>(copy->FindComponent("Shape1"));
  auto* line2 = dynamic_cast<TppLine*>(copy->FindComponent("Line1"));
  auto* image2 = dynamic_cast<TppImage*>(copy->FindComponent("Image1"));
  ASSERT_TRUE(shape2 && line2 && image2);
  EXPECT_EQ(shape2->Shape(), stRoundRect);
  EXPECT_EQ(shape2->Brush()->Color(), clAqua);
  EXPECT_EQ(shape2->Pen()->Width(), 2);
  EXPECT_EQ(shape2->mmWidth(), shape->mmWidth());
  EXPECT_EQ(line2->Style(), lsDouble);
  EXPECT_EQ(line2->Position(), lpBottom);
  EXPECT_FLOAT_EQ(line2->Weight(), 1.5f);
  // The pen follows from the weight that was read, 1.5 / 0.75 = 2, which shows that the two still
  // agree after loading.
  EXPECT_EQ(line2->Pen()->Width(), 2);
  EXPECT_TRUE(image2->Stretch());
  ASSERT_NE(image2->Picture()->Graphic(), nullptr);
  EXPECT_EQ(image2->Picture()->Width(), 7);
  EXPECT_EQ(image2->Picture()->Height(), 5);
}

// ---- script descriptions ----

TEST_F(GraphicFixture, ScriptsReachPenBrushShapeAndSwitches) {
  auto* shape = Add<TppShape>("Shape1", 0, 0, 50, 50);
  const TraRTTIClass shapeRtti = TraRTTIClassRegistry::GetRTTIClass(TppShape::StaticClass());
  ASSERT_NE(shapeRtti, nullptr);
  TraPropRec rec;
  ASSERT_TRUE(shapeRtti->GetPropRec(TppShape::StaticClass(), "Pen", rec));
  EXPECT_EQ(rec.DataType, daClass);
  // An object property is read as a pointer through the address given, and it has to be the
  // shape's own pen, so that changes made by a script reach the shape.
  TObject* pen = nullptr;
  ASSERT_TRUE(shapeRtti->GetPropValue(shape, "Pen", &pen));
  EXPECT_EQ(pen, shape->Pen());
  Byte circle = stCircle;
  ASSERT_TRUE(shapeRtti->SetPropValue(shape, "Shape", &circle));
  EXPECT_EQ(shape->Shape(), stCircle);
  // The brush is a local that is gone before the shape, so setting the property has to copy its
  // contents and not keep the pointer.
  TBrush brush;
  brush.SetColor(clLime);
  TObject* brushObject = &brush;
  ASSERT_TRUE(shapeRtti->SetPropValue(shape, "Brush", &brushObject));
  EXPECT_EQ(shape->Brush()->Color(), clLime);

  auto* line = Add<TppLine>("Line1", 0, 0, 50, 10);
  const TraRTTIClass lineRtti = TraRTTIClassRegistry::GetRTTIClass(TppLine::StaticClass());
  Byte doubled = lsDouble;
  ASSERT_TRUE(lineRtti->SetPropValue(line, "Style", &doubled));
  EXPECT_EQ(line->Style(), lsDouble);
  // No line position has the value 9, so the setter has to refuse it and report failure instead of
  // storing it.
  Byte outOfRange = 9;
  EXPECT_FALSE(lineRtti->SetPropValue(line, "Position", &outOfRange));

  auto* image = Add<TppImage>("Image1", 0, 0, 50, 50);
  const TraRTTIClass imageRtti = TraRTTIClassRegistry::GetRTTIClass(TppImage::StaticClass());
  Byte on = 1;
  ASSERT_TRUE(imageRtti->SetPropValue(image, "Stretch", &on));
  EXPECT_TRUE(image->Stretch());
  // Starts at 0 so that the 1 read back can only come from the property.
  Byte center = 0;
  ASSERT_TRUE(imageRtti->GetPropValue(image, "Center", &center));
  EXPECT_EQ(center, 1);
}

// ---- the graphic type registry ----

TEST(GraphicTypes, BuiltOnFirstUseWithTheRegisteredPictureClasses) {
  // Drops the table so that the next call builds it anew; the test then does not depend on what
  // ran earlier in the same process.
  FreeGraphicTypes();
  std::vector<String> names;
  for (const TppGraphicType& type : GraphicTypes()) names.push_back(type.Name);
  EXPECT_EQ(names, (std::vector<String>{"Bitmap", "GIF", "Icon", "JPEG", "MetaFile"}));
  // Lookups ignore case, and a name that is not in the table gives null instead of an error.
  EXPECT_EQ(GraphicClassOf("jpeg"), TJPEGImage::StaticClass());
  EXPECT_EQ(GraphicClassOf("METAFILE"), TMetafile::StaticClass());
  EXPECT_EQ(GraphicClassOf("PNG"), nullptr);

  // Without the JPEG class in the class registry there is no "JPEG" type.
  UnRegisterClass(TJPEGImage::StaticClass());
  // The table is dropped after each change of the class registry, so that the next lookup is built
  // from the registry as it now stands.
  FreeGraphicTypes();
  EXPECT_EQ(GraphicClassOf("JPEG"), nullptr);
  EXPECT_EQ(GraphicClassOf("GIF"), TGIFImage::StaticClass());
  // The class registry is shared by the whole process, so JPEG has to be put back for the tests
  // that follow.
  RegisterClass(TJPEGImage::StaticClass());
  FreeGraphicTypes();
  EXPECT_EQ(GraphicClassOf("JPEG"), TJPEGImage::StaticClass());

  // A name registered again takes the new class; a new one joins in order.
  RegisterGraphicType("icon", TBitmap::StaticClass());
  RegisterGraphicType("Another", TIcon::StaticClass());
  names.clear();
  for (const TppGraphicType& type : GraphicTypes()) names.push_back(type.Name);
  EXPECT_EQ(names, (std::vector<String>{"Another", "Bitmap", "GIF", "Icon", "JPEG", "MetaFile"}));
  EXPECT_EQ(GraphicClassOf("Icon"), TBitmap::StaticClass());
  // Dropping the table also discards both registrations made above, so Icon has its own class
  // again and later tests find the standard types.
  FreeGraphicTypes();
  EXPECT_EQ(GraphicClassOf("Icon"), TIcon::StaticClass());
}

}  // namespace graphicstest
