// The screen device on pages of its own and through a stand-in viewer: zoom sizes, memo
// fitting, lines, shapes, clickable commands, page counts filled in by calculation pages,
// and a journal-shaped page kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/gui/Colors.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/TestPageViewer.h"

namespace {

using devicetest::MMForScreenPixels;
using devicetest::LetterPage;
using devicetest::SetPageSize;

TEST(ScreenDevice, ZoomSizesForEachSetting) {
  EnsureGuiApplication();
  TTestViewer viewer(nullptr);
  auto* device = new TppScreenDevice(&viewer);
  ASSERT_EQ(device->Viewer(), &viewer);
  auto page = LetterPage();
  device->ReceivePage(page.get());
  EXPECT_TRUE(viewer.scrollBoxVisible && viewer.paintBoxVisible);
  EXPECT_EQ(viewer.pageChanges, 1);

  struct Case {
    TppZoomSettingType zoom;
    TSize box;
    Integer pageWidth, pageHeight, bitmapWidth, bitmapHeight, zoomPercent;
  };
  const Case cases[] = {
      {zsWholePage, {800, 600}, 445, 576, 800, 600, 55},
      // Narrower than the page: the height shrinks by 24 until the page is narrower.
      {zsWholePage, {300, 600}, 297, 384, 300, 600, 36},
      {zsPageWidth, {800, 600}, 800 - 24 - 14, 986, 786, 1010, 93},
      {zs100Percent, {800, 600}, 816, 1056, 864, 1104, 100},
      {zsPercentage, {2000, 1500}, 408, 528, 2000, 1500, 50},
  };
  for (const Case& c : cases) {
    viewer.Zoom = c.zoom;
    viewer.Percentage = 50;
    viewer.Box = c.box;
    device->RenderPage();
    SCOPED_TRACE(static_cast<int>(c.zoom));
    EXPECT_EQ(device->ZoomedPageWidth(), c.pageWidth);
    EXPECT_EQ(device->ZoomedPageHeight(), c.pageHeight);
    EXPECT_EQ(device->PageBitmap()->Width(), c.bitmapWidth);
    EXPECT_EQ(device->PageBitmap()->Height(), c.bitmapHeight);
    EXPECT_EQ(device->CalculatedZoom(), c.zoomPercent);
    EXPECT_EQ(device->PageLeft(), (c.bitmapWidth - c.pageWidth) / 2);
  }

  // Without a viewer: 100 % into its own bitmap, a quarter inch around the page.
  TppScreenDevice alone(nullptr);
  alone.ReceivePage(page.get());
  EXPECT_EQ(alone.PageBitmap()->Width(), 816 + 48);
  EXPECT_EQ(alone.PageBitmap()->Height(), 1056 + 48);
  EXPECT_EQ(alone.PageBitmap()->Canvas()->Pixel(0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(alone.PageBitmap()->Canvas()->Pixel(24 + 400, 24 + 500), clWhite);

  // A page of zero size is not rendered.
  TppScreenDevice empty(nullptr);
  TppPage zero(nullptr);
  SetPageSize(zero, 0, 279401);
  zero.SetFinal(true);
  zero.SetFirstPage(true);
  zero.SetAbsolutePageNo(1);
  empty.ReceivePage(&zero);
  EXPECT_EQ(empty.Canvas(), nullptr);
  EXPECT_TRUE(empty.PageBitmap()->Empty());
}

// Draws one command alone on a letter page at 100 % and answers the device.
struct SingleCommandPage {
  SingleCommandPage() : page(LetterPage()) {}
  template <class T>
  T* Add(Integer left, Integer top, Integer width, Integer height) {
    auto* command = new T(nullptr);
    command->SetLeft(MMForScreenPixels(left, 0));
    command->SetTop(MMForScreenPixels(top, 1));
    command->SetWidth(MMForScreenPixels(width, 0));
    command->SetHeight(MMForScreenPixels(height, 1));
    command->SetPage(page.get());
    return command;
  }
  void Render() { device.ReceivePage(page.get()); }
  TColor Pixel(Integer x, Integer y) { return device.PageBitmap()->Canvas()->Pixel(x + 24, y + 24); }
  // The copy of a command on the device's page.
  template <class T>
  T* Shown(int index) {
    return dynamic_cast<T*>(device.GetCurrentPage()->GetDrawCommand(index));
  }
  std::unique_ptr<TppPage> page;
  TppScreenDevice device{nullptr};
};

Integer MemoLineHeight(Integer fontSize) {
  TBitmap measure(10, 10, pf32bit);
  measure.Canvas()->Font()->SetName("Arial");
  measure.Canvas()->Font()->SetSize(fontSize);
  return measure.Canvas()->TextMetrics().tmHeight;
}

TppDrawText* AddMemo(SingleCommandPage& p, Integer lines, Integer heightPixels) {
  auto* memo = p.Add<TppDrawText>(100, 100, 300, heightPixels);
  memo->SetIsMemo(true);
  memo->SetWordWrap(true);
  memo->Font()->SetName("Arial");
  memo->Font()->SetSize(10);
  for (Integer i = 1; i <= lines; ++i) memo->WrappedText()->Add("Line " + std::to_string(i));
  return memo;
}

bool InkInRows(SingleCommandPage& p, Integer top, Integer bottom) {
  for (Integer y = top; y < bottom; ++y)
    for (Integer x = 100; x < 200; ++x)
      if (p.Pixel(x, y) != clWhite) return true;
  return false;
}

TEST(ScreenDevice, MemoFitting) {
  EnsureGuiApplication();
  const Integer L = MemoLineHeight(10);
  ASSERT_GT(L, 5);
  {
    // Ten lines in a rectangle of 10.5 lines: all drawn, each round(R / 10) high.
    SingleCommandPage p;
    const Integer R = (L * 21) / 2;
    AddMemo(p, 10, R);
    p.Render();
    auto* shown = p.Shown<TppDrawText>(0);
    EXPECT_EQ(shown->RenderedLineHeight, ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>((R + 5) / 10)));
    EXPECT_EQ(shown->RenderedFontHeight, -MulDiv(10, 96, 72));  // the font was kept
    const Integer stretched = (R + 5) / 10;
    EXPECT_TRUE(InkInRows(p, 100 + 9 * stretched, 100 + 10 * stretched));  // the tenth line
  }
  {
    // Lines 30 % too tall with leading: the leading goes first, then the font shrinks.
    SingleCommandPage p;
    const Integer R = (L + 2) * 10 * 10 / 13;
    TppDrawText* memo = AddMemo(p, 10, R);
    memo->SetLeading(MMForScreenPixels(2, 1));
    p.Render();
    auto* shown = p.Shown<TppDrawText>(0);
    EXPECT_GT(shown->RenderedFontHeight, -MulDiv(10, 96, 72));  // smaller
    EXPECT_LE(shown->RenderedLineHeight, ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(R / 10)));
    EXPECT_TRUE(InkInRows(p, 100 + R - R / 10 - 1, 100 + R));  // the last line still shows
  }
  {
    // Leading alone makes the lines too tall: it goes, and the font stays.
    SingleCommandPage p;
    TppDrawText* memo = AddMemo(p, 10, L * 10);
    memo->SetLeading(MMForScreenPixels(L / 4, 1));
    p.Render();
    auto* shown = p.Shown<TppDrawText>(0);
    EXPECT_EQ(shown->RenderedFontHeight, -MulDiv(10, 96, 72));
    EXPECT_EQ(shown->RenderedLineHeight, ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(L)));
  }
  {
    // No font is small enough: what does not fit is cut off at the memo's bottom, and what
    // lies below it stays as it was.
    SingleCommandPage p;
    auto* below = p.Add<TppDrawShape>(100, 112, 300, 40);
    below->Brush()->SetColor(clYellow);
    below->Pen()->SetColor(clYellow);
    AddMemo(p, 40, 12);
    p.Render();
    EXPECT_EQ(p.Shown<TppDrawText>(1)->RenderedFontHeight, -1);
    for (Integer y = 112; y < 152; ++y)
      for (Integer x = 100; x < 400; ++x) ASSERT_EQ(p.Pixel(x, y), clYellow) << x << "," << y;
  }
}

TEST(ScreenDevice, LinesShapesAndClickableCommands) {
  EnsureGuiApplication();
  SingleCommandPage p;
  auto* hairline = p.Add<TppDrawLine>(100, 100, 200, 20);
  hairline->SetWeight(0);
  auto* doubled = p.Add<TppDrawLine>(100, 200, 200, 20);
  doubled->SetLineStyle(lsDouble);
  doubled->SetWeight(2.25f);  // 3 pixels at 96 dpi
  auto* circle = p.Add<TppDrawShape>(400, 100, 60, 60);
  circle->SetShapeType(stCircle);
  circle->Brush()->SetColor(clRed);
  auto* box = p.Add<TppDrawShape>(400, 200, 60, 40);
  box->Brush()->SetColor(clRed);
  auto* link = p.Add<TppDrawText>(0, 300, 76, 20);  // right edge at 24 + 76 = 100
  link->SetText("x");
  link->SetClickable(true);
  p.Render();

  EXPECT_EQ(p.Pixel(150, 100), clBlack);
  EXPECT_EQ(p.Pixel(150, 101), clWhite);
  std::string rows;
  for (Integer y = 200; y < 211; ++y) rows += p.Pixel(150, y) == clBlack ? '#' : '.';
  EXPECT_EQ(rows, "###...###..");

  for (Integer y = 100; y < 160; ++y)
    for (Integer x = 400; x < 460; ++x) ASSERT_NE(p.Pixel(x, y), clRed);  // circles come adjusted, never directly
  EXPECT_EQ(p.Pixel(430, 220), clRed);

  TppDrawCommand* found = nullptr;
  EXPECT_TRUE(p.device.FindClickableDrawCommand(100, 24 + 310, found));
  EXPECT_EQ(found, p.Shown<TppDrawCommand>(4));
  EXPECT_FALSE(p.device.FindClickableDrawCommand(101, 24 + 310, found));
  EXPECT_EQ(found, nullptr);

  TppDrawCommand plain(nullptr);
  EXPECT_FALSE(p.device.Draw(&plain));  // a class the device does not know
}

TEST(ScreenDevice, CalculationPagesFillInThePageCountInPlace) {
  EnsureGuiApplication();
  TTestViewer viewer(nullptr);
  viewer.Zoom = zs100Percent;
  auto* device = new TppScreenDevice(&viewer);
  device->StartJob();
  EXPECT_EQ(device->Status(), "Accessing data...");

  auto page = LetterPage();
  page->SetPageCount(1);
  page->SetAbsolutePageCount(1);
  page->SetDocumentName("Journal");
  auto* pageOfCount = new TppDrawVar(nullptr);
  pageOfCount->SetVarType(vtPageSetDesc);
  pageOfCount->SetLeft(10000);
  pageOfCount->SetTop(10000);
  pageOfCount->SetWidth(50000);
  pageOfCount->SetHeight(6000);
  pageOfCount->SetPage(page.get());
  page->UpdateDeferredDrawCommands(nullptr);
  device->ReceivePage(page.get());
  auto* shown = dynamic_cast<TppDrawVar*>(device->GetCurrentPage()->GetDrawCommand(0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Text(), "Page 1 of 1");
  EXPECT_EQ(device->Status(), "Page 1");

  // A later first-pass page knows the count: the shown page's text changes and is copied
  // to the paint box alone.
  viewer.PaintBox.Canvas()->Brush()->SetColor(clYellow);
  viewer.PaintBox.Canvas()->FillRect(TRect{0, 0, 1200, 1200});
  TppPage calculation(nullptr);
  SetPageSize(calculation, 215900, 279401);
  calculation.SetAbsolutePageNo(2);
  calculation.SetAbsolutePageCount(7);
  calculation.SetPageCount(7);
  calculation.SetCalculation(true);
  calculation.SetDocumentName("Journal");
  device->ReceivePage(&calculation);
  EXPECT_EQ(shown->Text(), "Page 1 of 7");
  EXPECT_EQ(device->Status(), "Calculating page 2 for report Journal");
  const TRect r = shown->GetDrawRect();
  TCanvas* paintBox = viewer.PaintBox.Canvas();
  for (Integer x = r.Left; x < r.Right; ++x)
    for (Integer y = r.Top; y < r.Bottom; ++y)
      ASSERT_EQ(paintBox->Pixel(x, y), device->PageBitmap()->Canvas()->Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(paintBox->Pixel(r.Left - 1, r.Top), clYellow);
  EXPECT_EQ(paintBox->Pixel(r.Right, r.Bottom), clYellow);
  EXPECT_FALSE(viewer.redrawing);

  // A requested page that is a calculation page only reports progress.
  device->PageRequest()->SetPageSetting(psAll);
  calculation.SetAbsolutePageNo(3);
  device->ReceivePage(&calculation);
  EXPECT_EQ(device->Status(), "Calculating page 3 for report Journal");
  EXPECT_EQ(device->GetAbsolutePageNo(), 1);
  EXPECT_GT(viewer.statusChanges, 0);
  device->CancelJob();
  EXPECT_EQ(device->Status(), "Page 1");
}

TEST(ScreenDevice, AJournalPageForAPersonToLookAt) {
  EnsureGuiApplication();
  auto page = devicetest::JournalPage(1, 1);
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "screen-device";
  std::filesystem::create_directories(folder);

  TppScreenDevice actual(nullptr);
  actual.ReceivePage(page.get());
  devicetest::SavePng(*actual.PageBitmap(), (folder / "journal-100.png").string());
  EXPECT_EQ(actual.PageBitmap()->Width(), 794 + 48);  // A4

  TTestViewer viewer(nullptr);
  viewer.Box = {500, 400};
  auto* whole = new TppScreenDevice(&viewer);
  whole->ReceivePage(page.get());
  devicetest::SavePng(*whole->PageBitmap(), (folder / "journal-whole.png").string());
  EXPECT_EQ(whole->ZoomedPageHeight(), 376);
  EXPECT_GT(std::filesystem::file_size(folder / "journal-100.png"), 5000u);
  EXPECT_GT(std::filesystem::file_size(folder / "journal-whole.png"), 1000u);
}

}  // namespace
