// The standard renderer on a real report: a crosstab of regions (across) by cities (down)
// summing Q, measured with fixed text sizes so that every column width, row height and draw
// command position can be worked out by hand. The page is 100 x 100 mm with 10 mm margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/StandardRenderer.h"
#include "report/crosstab/Total.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

// Every character 1 mm wide, every text 1.824 mm high: with the 3.176 mm cell margin a cell
// is (characters + 4) mm wide and 5 mm high. An empty text measures as one character.
class TMeasuredRenderer : public TppCrossTabRenderer {
  KOVAR_CLASS(TMeasuredRenderer, TppCrossTabRenderer)

  explicit TMeasuredRenderer(IppCrossTab* aCrossTab) : TppCrossTabRenderer(aCrossTab) {}

  TSize MeasureText(const String& aText, TFont*) override {
    const auto length = static_cast<Integer>(aText.empty() ? 1 : aText.size());
    return TSize{length * 1000 + 824, 1824};
  }
  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TMeasuredRenderer(aCrossTab); }
};

class TMeasuredRepeatRenderer : public TppCTRendererRepeatCaptions {
  KOVAR_CLASS(TMeasuredRepeatRenderer, TppCTRendererRepeatCaptions)

  explicit TMeasuredRepeatRenderer(IppCrossTab* aCrossTab) : TppCTRendererRepeatCaptions(aCrossTab) {}

  TSize MeasureText(const String& aText, TFont*) override {
    const auto length = static_cast<Integer>(aText.empty() ? 1 : aText.size());
    return TSize{length * 1000 + 824, 1824};
  }
  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TMeasuredRepeatRenderer(aCrossTab); }
};

// The draw commands of one kind on a page, in page order, without the page header.
std::vector<std::string> Commands(const std::string& page, const std::string& kind) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = page.find('\n', at)) != std::string::npos) {
    const std::size_t end = page.find('\n', at + 1);
    const std::string line = page.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (line.rfind(kind + " ", 0) == 0) found.push_back(line.substr(kind.size() + 1));
    at = end;
  }
  return found;
}

class StandardRendererPages : public PagedBandsFixture {
 protected:
  StandardRendererPages() {
    ppRegisterCrossTabRenderer({TMeasuredRenderer::StaticClass(), "Measured", "Measured", &TMeasuredRenderer::Make});
    ppRegisterCrossTabRenderer(
        {TMeasuredRepeatRenderer::StaticClass(), "MeasuredRepeat", "Measured", &TMeasuredRepeatRenderer::Make});
    UseRecords(1);
    auto* detail = AddBand<TppDetailBand>(10000);
    detail->SetPrintHeight(phDynamic);
    sales = new TppRowsPipeline(&form);
    UseSales(sales, FourSales());
    crossTab = AddSalesCrossTab(&form, detail, sales, 80000, "Measured");
  }
  ~StandardRendererPages() override {
    ppUnRegisterCrossTabRenderer(TMeasuredRenderer::StaticClass());
    ppUnRegisterCrossTabRenderer(TMeasuredRepeatRenderer::StaticClass());
  }

  // "text left top width" of every text the page shows, in drawing order.
  static std::vector<std::string> Texts(const std::string& page) {
    std::vector<std::string> texts;
    for (const std::string& command : Commands(page, "TppDrawText")) {
      const auto at = command.find("text=\"");
      const std::string text = command.substr(at + 6, command.find('"', at + 6) - at - 6);
      std::istringstream numbers(command);
      Integer left, top, width;
      numbers >> left >> top >> width;
      texts.push_back(text + " " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width));
    }
    return texts;
  }

  TppRowsPipeline* sales;
  TppCrossTab* crossTab;
};

}  // namespace

// Widths by hand: a caption column takes its widest non-total caption ("Sum of Q", 12 mm)
// widened to the "Grand Total" row label (15 mm); East 8 mm ("East"), North 9 mm, West 8 mm;
// the grand total column takes its label's 15 mm. Every row is 5 mm. Texts sit 1.588 mm
// below their cell's top; left-justified captions 1.588 mm right of its left, right-justified
// values 1.588 mm narrower. "REGION" (10 mm) runs on over the empty label cell of North.
TEST_F(StandardRendererPages, OnePageShowsCaptionsValuesAndTotalsWhereTheyFall) {
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<std::string> expected = {
      "Sum of Q 11588 11588 15000", "CITY 11588 16588 15000", "Albany 11588 21588 15000",
      "Boston 11588 26588 15000",   "Chicago 11588 31588 15000", "NY 11588 36588 15000",
      "Grand Total 11588 41588 15000", "REGION 26588 11588 17000", "East 26588 16588 8000",
      "1 25000 26588 6412",          "4 25000 31588 6412",        "5 25000 41588 6412",
      "North 34588 16588 9000",      "3 33000 21588 7412",        "3 33000 41588 7412",
      "West 43588 16588 8000",       "2 42000 36588 6412",        "2 42000 41588 6412",
      "Grand Total 50000 16588 13412", "3 50000 21588 13412",     "1 50000 26588 13412",
      "4 50000 31588 13412",         "2 50000 36588 13412",       "10 50000 41588 13412"};
  EXPECT_EQ(Texts(pages[0]), expected);
  auto* renderer = dynamic_cast<TppCrossTabRenderer*>(crossTab->Renderer());
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->LastColumn, 4);
  EXPECT_EQ(renderer->LastRow, 6);
  EXPECT_EQ(crossTab->SpaceUsed(), 35000);
}

// A 55 mm page header leaves 25 mm: five rows a page. A 35 mm wide crosstab takes the
// caption column, East and North (32 mm), then West and the grand total (23 mm). No
// caption repeats in this style, so the later parts start straight with their own cells.
TEST_F(StandardRendererPages, PartsFollowBothPaginationOrders) {
  AddBand<TppHeaderBand>(55000);
  crossTab->SetBounds(0, 0, 35000, 5000);
  const std::vector<std::string> leftTop = {
      "Sum of Q 11588 66588 15000", "CITY 11588 71588 15000", "Albany 11588 76588 15000",
      "Boston 11588 81588 15000",   "Chicago 11588 86588 15000", "REGION 26588 66588 17000",
      "East 26588 71588 8000",      "1 25000 81588 6412",        "4 25000 86588 6412",
      "North 34588 71588 9000",     "3 33000 76588 7412"};
  const std::vector<std::string> leftBottom = {"NY 11588 66588 15000", "Grand Total 11588 71588 15000",
                                               "5 25000 71588 6412", "3 33000 71588 7412"};
  const std::vector<std::string> rightTop = {"West 11588 71588 8000", "Grand Total 18000 71588 13412",
                                             "3 18000 76588 13412", "1 18000 81588 13412", "4 18000 86588 13412"};
  const std::vector<std::string> rightBottom = {"2 10000 66588 6412", "2 10000 71588 6412", "2 18000 66588 13412",
                                                "10 18000 71588 13412"};
  struct Case {
    TppCrossTabPaginationType pagination;
    std::vector<std::vector<std::string>> pages;
  };
  for (const Case& c : {Case{ctptDownThenAcross, {leftTop, leftBottom, rightTop, rightBottom}},
                        Case{ctptAcrossThenDown, {leftTop, rightTop, leftBottom, rightBottom}}}) {
    crossTab->SetPagination(c.pagination);
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    const std::vector<std::string> pages = FinalPages();
    ASSERT_EQ(pages.size(), c.pages.size()) << static_cast<int>(c.pagination);
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(Texts(pages[i]), c.pages[i]) << "page " << i + 1;
  }
}

namespace {

// A grid line as "h|v key from to": horizontal lines keyed by their y, vertical ones by x.
std::string LineOf(TppDrawLine* line) {
  const bool vertical = line->LinePosition() == lpLeft || line->LinePosition() == lpRight;
  Integer key = 0;
  switch (line->LinePosition()) {
    case lpTop: key = line->Top(); break;
    case lpBottom: key = line->Top() + line->Height(); break;
    case lpLeft: key = line->Left(); break;
    case lpRight: key = line->Left() + line->Width(); break;
  }
  const Integer from = vertical ? line->Top() : line->Left();
  const Integer to = vertical ? line->Top() + line->Height() : line->Left() + line->Width();
  return std::string(vertical ? "v " : "h ") + std::to_string(key) + " " + std::to_string(from) + " " +
         std::to_string(to);
}

}  // namespace

// Drawn at (0, 0) on a page of its own. With one value the data rows lose their lines between
// each other: horizontal lines run only at the top (0), under the label row (5), under the
// column captions (10), above the grand total row (30) and at the bottom (35), each split
// where the total column starts (40 mm). Vertical lines run between every two columns, split
// at the grand total row; row 0's line between East and North goes, as "REGION" runs over it.
TEST_F(StandardRendererPages, GridLinesMergeAlongRunsAndBreakAtTotals) {
  RequestPages(psAll);
  auto* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  struct Case {
    bool gridLines;
    TColor color;
  };
  for (const Case& c : {Case{true, clWhite}, Case{false, clYellow}}) {
    crossTab->SetGridLines(c.gridLines);
    crossTab->ValueDefs(0)->SetColor(c.color);
    TppPage page(nullptr);
    renderer->DrawPage(&page, 0, 0);
    std::set<std::string> lines;
    int shapes = 0, texts = 0;
    std::vector<std::string> yellowBoxes;
    for (int i = 0; i < page.DrawCommandCount(); ++i) {
      TppDrawCommand* command = page.GetDrawCommand(i);
      if (auto* line = dynamic_cast<TppDrawLine*>(command)) lines.insert(LineOf(line));
      else if (auto* shape = dynamic_cast<TppDrawShape*>(command)) {
        ++shapes;
        EXPECT_EQ(shape->Brush()->Color(), clYellow);
        yellowBoxes.push_back(std::to_string(shape->Left()) + " " + std::to_string(shape->Top()) + " " +
                              std::to_string(shape->Width()) + " " + std::to_string(shape->Height()));
      } else if (dynamic_cast<TppDrawText*>(command)) ++texts;
    }
    EXPECT_EQ(texts, 24);
    if (c.gridLines) {
      const std::set<std::string> horizontal = {"h 0 0 40000",     "h 0 40000 55000",     "h 5000 0 40000",
                                                "h 5000 40000 55000", "h 10000 0 40000",  "h 10000 40000 55000",
                                                "h 30000 0 40000", "h 30000 40000 55000", "h 35000 0 40000",
                                                "h 35000 40000 55000"};
      const std::set<std::string> vertical = {"v 0 0 30000",      "v 0 30000 35000",     "v 15000 0 30000",
                                              "v 15000 30000 35000", "v 23000 5000 30000", "v 23000 30000 35000",
                                              "v 32000 0 30000",  "v 32000 30000 35000", "v 40000 0 30000",
                                              "v 40000 30000 35000", "v 55000 0 30000",    "v 55000 30000 35000"};
      std::set<std::string> expected = horizontal;
      expected.insert(vertical.begin(), vertical.end());
      EXPECT_EQ(lines, expected);
      EXPECT_EQ(shapes, 0);
    } else {
      EXPECT_TRUE(lines.empty());
      // The value's own cells (3 region columns by 4 city rows; totals format with their own
      // elements) are yellow, each box a printer pixel larger to the left and the top; the
      // first is East's Albany cell.
      const Integer pixelX = ppToMMThousandths(utPrinterPixels, 0, nullptr, 1);
      const Integer pixelY = ppToMMThousandths(utPrinterPixels, 1, nullptr, 1);
      EXPECT_EQ(shapes, 12);
      ASSERT_FALSE(yellowBoxes.empty());
      EXPECT_EQ(yellowBoxes[0], std::to_string(15000 - pixelX) + " " + std::to_string(10000 - pixelY) + " " +
                                    std::to_string(8000 + pixelX) + " " + std::to_string(5000 + pixelY));
    }
  }
}

// The standard style comes with the crosstab library's start-up, under its own message.
TEST(StandardRenderer, IsRegisteredAsTheStandardStyle) {
  InitializeCrossTabLibrary();
  const auto found = ppFindCrossTabRenderer("Standard");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->RendererClass, TppCrossTabRenderer::StaticClass());
  EXPECT_EQ(found->Description, "Standard");
  const auto repeated = ppFindCrossTabRenderer("RepeatedCaptions");
  ASSERT_TRUE(repeated.has_value());
  EXPECT_EQ(repeated->Description, "Repeated Captions");
}

// Rows and columns are taken while their running total stays within the space (rows 5 mm;
// columns 15, 8, 9, 8 and 15 mm, 55 mm in all); the height returned is that of the rows taken.
// A fresh start's first row taller than the space takes nothing; continuing at a page top it
// is taken alone and counts as the space. A column wider than the space is always taken.
TEST_F(StandardRendererPages, FitTakesWholeRowsAndColumnsWithinTheSpace) {
  RequestPages(psAll);
  TppCustomCrossTabRenderer* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  struct Case {
    Integer start, height, width;
    bool continuing;
    Integer lastRow, lastColumn, used;
  };
  for (const Case& c : {Case{0, 35000, 55000, false, 6, 4, 35000}, Case{0, 34999, 54999, false, 5, 3, 30000},
                        Case{0, 4999, 14999, false, -1, 0, 0}, Case{0, 4999, 14999, true, 0, 0, 4999},
                        Case{2, 10000, 17000, false, 3, 3, 10000}, Case{3, 3000, 5000, true, 3, 3, 3000},
                        Case{3, 12000, 55000, true, 4, 4, 10000}}) {
    renderer->StartRow = c.start;
    renderer->StartColumn = c.start;
    renderer->TakeFirstRow = c.continuing;
    EXPECT_EQ(renderer->FitPage(crossTab->Matrix(), c.height, c.width, nullptr), c.used) << c.height;
    EXPECT_EQ(renderer->LastRow, c.lastRow) << c.height;
    EXPECT_EQ(renderer->LastColumn, c.lastColumn) << c.width;
  }
}

namespace {

// "text left top width height" of every text drawn on a page of its own.
std::vector<std::string> DrawnTexts(TppCustomCrossTabRenderer* renderer) {
  TppPage page(nullptr);
  renderer->DrawPage(&page, 0, 0);
  std::vector<std::string> texts;
  for (int i = 0; i < page.DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(page.GetDrawCommand(i)))
      texts.push_back(text->Text() + " " + std::to_string(text->Left()) + " " + std::to_string(text->Top()) + " " +
                      std::to_string(text->Width()) + " " + std::to_string(text->Height()));
  return texts;
}

}  // namespace

// A row or column taken alone though larger than the space is drawn cut to the space: the
// caption column (15 mm) in a 10 mm crosstab, the first row (5 mm) in 4 mm.
TEST_F(StandardRendererPages, ARowOrColumnLargerThanTheSpaceIsDrawnClipped) {
  RequestPages(psAll);
  TppCustomCrossTabRenderer* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  renderer->StartRow = 0;
  renderer->StartColumn = 0;
  renderer->TakeFirstRow = true;
  ASSERT_EQ(renderer->FitPage(crossTab->Matrix(), 4000, 10000, nullptr), 4000);
  EXPECT_EQ(DrawnTexts(renderer), (std::vector<std::string>{"Sum of Q 1588 1588 10000 4000"}));
}

// Repeated captions (two caption rows of 5 mm, a caption column of 15 mm) only where space
// was kept for them: with 14 mm the captions and the 5 mm row do not fit together, so the
// rows take the whole space; with 10 mm the captions alone fill it and neither they nor the
// corner are drawn, while the caption column still repeats beside Boston and Chicago. A
// renderer still to lay out reserves as well.
TEST_F(StandardRendererPages, RepeatedCaptionsOnlyWhereSpaceWasKeptForThem) {
  crossTab->SetStyle("MeasuredRepeat");
  RequestPages(psAll);
  TppCustomCrossTabRenderer* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  struct Case {
    Integer startRow, startColumn, height, width;
    bool pending;
    Integer lastRow, lastColumn, used;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {3, 0, 14000, 55000, false, 4, 4, 10000, {}},
      {3, 2, 10000, 30000, false, 4, 2, 10000, {"Boston 1588 1588 15000 5000", "Chicago 1588 6588 15000 5000"}},
      {3, 0, 25000, 55000, true, 5, 4, 25000, {}},
  };
  for (const Case& c : cases) {
    renderer->StartRow = c.startRow;
    renderer->StartColumn = c.startColumn;
    renderer->TakeFirstRow = true;
    renderer->LayoutPending = c.pending;
    EXPECT_EQ(renderer->FitPage(crossTab->Matrix(), c.height, c.width, nullptr), c.used) << c.height;
    EXPECT_EQ(renderer->LastRow, c.lastRow) << c.height;
    EXPECT_EQ(renderer->LastColumn, c.lastColumn) << c.height;
    if (!c.texts.empty()) {
      EXPECT_EQ(DrawnTexts(renderer), c.texts);
    }
  }
  // The last case drew the column captions above its rows.
  const std::vector<std::string> texts = DrawnTexts(renderer);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].substr(0, 8), "Sum of Q");
}

// Two row dimensions without region subtotals: East/Boston, East/NY, West/NY. East shows once
// over its two rows; NY under West shows again, as the region to its left changed.
TEST_F(StandardRendererPages, EqualRowCaptionsMergeOnlyWhileTheCaptionsLeftOfThemAgree) {
  sales->SetData({"REGION", "CITY", "Q"}, {{Variant("East"), Variant("Boston"), Variant(1)},
                                           {Variant("East"), Variant("NY"), Variant(2)},
                                           {Variant("West"), Variant("NY"), Variant(3)}});
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "Q");
  TppRowDef* region = AddDefinition<TppRowDef>(crossTab, "REGION");
  AddDefinition<TppRowDef>(crossTab, "CITY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  region->ShowSubTotals(false);
  RequestPages(psAll);
  TppMatrix* matrix = crossTab->Matrix();
  ASSERT_NE(matrix, nullptr);
  ASSERT_EQ(matrix->CaptionColumnCount, 2);
  const Integer first = matrix->CaptionRowCount;
  ASSERT_GE(matrix->RowCount(), first + 3);
  const bool owners[2][3] = {{true, false, true}, {true, true, true}};
  for (Integer column = 0; column < 2; ++column)
    for (Integer row = 0; row < 3; ++row)
      EXPECT_EQ(matrix->GetOwner(column, first + row), owners[column][row]) << column << "," << row;
  // East's text covers both of its 5 mm rows.
  const std::vector<std::string> pages = FinalPages();
  ASSERT_FALSE(pages.empty());
  int easts = 0;
  for (const std::string& command : Commands(pages[0], "TppDrawText"))
    if (command.find("text=\"East\"") != std::string::npos) {
      ++easts;
      std::istringstream numbers(command);
      Integer left, top, width, height;
      numbers >> left >> top >> width >> height;
      EXPECT_EQ(height, 10000);
    }
  EXPECT_EQ(easts, 1);
}

// After a subtotal of the first row dimension the captions still merge: West shows once over
// its two cities as East does over its own, and only the total rows keep their lines.
TEST_F(StandardRendererPages, RowCaptionsStillMergeAfterAFirstLevelSubtotal) {
  sales->SetData({"REGION", "CITY", "Q"}, {{Variant("East"), Variant("Boston"), Variant(1)},
                                           {Variant("East"), Variant("NY"), Variant(2)},
                                           {Variant("West"), Variant("Boston"), Variant(3)},
                                           {Variant("West"), Variant("NY"), Variant(4)}});
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "Q");
  AddDefinition<TppRowDef>(crossTab, "REGION");
  AddDefinition<TppRowDef>(crossTab, "CITY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  RequestPages(psAll);
  TppMatrix* matrix = crossTab->Matrix();
  ASSERT_NE(matrix, nullptr);
  const Integer first = matrix->CaptionRowCount;
  // East Boston, East NY, East Total, West Boston, West NY, West Total, Grand Total.
  ASSERT_EQ(matrix->RowCount(), first + 7);
  const bool owners[] = {true, false, true, true, false, true, true};
  for (Integer row = 0; row < 7; ++row) EXPECT_EQ(matrix->GetOwner(0, first + row), owners[row]) << row;
  EXPECT_FALSE(matrix->GetBorder(0, first + 4, 2));
  EXPECT_FALSE(matrix->GetBorder(0, first + 3, 3));
  int wests = 0;
  for (const std::string& command : Commands(FinalPages()[0], "TppDrawText"))
    if (command.find("text=\"West\"") != std::string::npos) ++wests;
  EXPECT_EQ(wests, 1);
}

// Repeated captions, across then down, 25 mm high and 35 mm wide parts. Right of the first part
// the caption column (15 mm) comes first, leaving room for West only; below the first part the
// two caption rows (10 mm) come first; a part that is both starts with the caption corner.
TEST_F(StandardRendererPages, RepeatedCaptionsStartLaterPartsWithTheCaptions) {
  AddBand<TppHeaderBand>(55000);
  crossTab->SetBounds(0, 0, 35000, 5000);
  crossTab->SetStyle("MeasuredRepeat");
  crossTab->SetPagination(ctptAcrossThenDown);
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"Sum of Q 11588 66588 15000", "CITY 11588 71588 15000",
                                                       "Albany 11588 76588 15000", "Boston 11588 81588 15000",
                                                       "Chicago 11588 86588 15000", "West 26588 71588 8000"}));
  EXPECT_EQ(Texts(pages[3]),
            (std::vector<std::string>{"Sum of Q 11588 66588 15000", "CITY 11588 71588 15000", "REGION 26588 66588 17000",
                                      "East 26588 71588 8000", "North 34588 71588 9000", "NY 11588 76588 15000",
                                      "Grand Total 11588 81588 15000", "5 25000 81588 6412", "3 33000 81588 7412"}));
  EXPECT_EQ(Texts(pages[4]), (std::vector<std::string>{"Sum of Q 11588 66588 15000", "CITY 11588 71588 15000",
                                                       "NY 11588 76588 15000", "Grand Total 11588 81588 15000",
                                                       "West 26588 71588 8000", "2 25000 76588 6412",
                                                       "2 25000 81588 6412"}));
}

// The layout measures once per calculation: fitting again without one asks for no text.
TEST_F(StandardRendererPages, FittingAgainWithoutACalculationMeasuresNothing) {
  struct TextCounter : TObject {
    int texts = 0;
    void Text(TObject*, TppElement*, Integer, Integer, const String&, const Variant&, String&) { ++texts; }
  } counter;
  crossTab->OnGetValueText = TppOnGetDimensionText(&counter, &TextCounter::Text);
  crossTab->OnGetCaptionText = TppOnGetDimensionText(&counter, &TextCounter::Text);
  RequestPages(psAll);
  TppCustomCrossTabRenderer* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  ASSERT_FALSE(renderer->LayoutPending);
  counter.texts = 0;
  renderer->StartRow = 0;
  renderer->StartColumn = 0;
  EXPECT_EQ(renderer->FitPage(crossTab->Matrix(), 35000, 55000, nullptr), 35000);
  EXPECT_EQ(counter.texts, 0);
  // A pending layout measures every text again.
  renderer->LayoutPending = true;
  renderer->FitPage(crossTab->Matrix(), 35000, 55000, nullptr);
  EXPECT_GT(counter.texts, 0);
}

namespace {

// Records every status text the layout publishes, in order.
class TStatusRenderer : public TppCrossTabRenderer {
  KOVAR_CLASS(TStatusRenderer, TppCrossTabRenderer)

  explicit TStatusRenderer(IppCrossTab* aCrossTab) : TppCrossTabRenderer(aCrossTab) {}

  TSize MeasureText(const String& aText, TFont*) override {
    return TSize{static_cast<Integer>(aText.empty() ? 1 : aText.size()) * 1000 + 824, 1824};
  }
  void SetStatusText(const String& aText) override {
    Texts.push_back(aText);
    TppCrossTabRenderer::SetStatusText(aText);
  }
  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TStatusRenderer(aCrossTab); }

  std::vector<String> Texts;
};

}  // namespace

// Each layout step shows its text in the order of the steps: the value-caption step only
// without row defs and with several values, the last caption-height step only without
// column defs; a grid without row (column) defs reports no row (column) caption steps.
TEST_F(StandardRendererPages, LayoutStepsShowTheirStatusInOrder) {
  ppRegisterCrossTabRenderer({TStatusRenderer::StaticClass(), "Status", "Status", &TStatusRenderer::Make});
  crossTab->SetStyle("Status");
  struct Case {
    const char* name;
    bool columns, rows;
    int values;
    std::vector<int> messages;
  };
  const std::vector<int> columnSteps = {84, 85, 86, 88, 87, 91, 89};
  const std::vector<int> rowSteps = {79, 80, 81, 82, 81, 83};
  auto join = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"both", true, true, 1, join(join({77}, columnSteps), rowSteps)},
      {"no rows, two values", true, false, 2, join(join({77}, columnSteps), {90})},
      {"no columns", false, true, 1, join(join({77}, rowSteps), {83})},
  };
  for (const Case& c : cases) {
    crossTab->ClearDefinitions();
    if (c.columns) AddDefinition<TppColumnDef>(crossTab, "REGION");
    if (c.rows) AddDefinition<TppRowDef>(crossTab, "CITY");
    for (int v = 0; v < c.values; ++v) AddDefinition<TppValueDef>(crossTab, "Q");
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    auto* renderer = dynamic_cast<TStatusRenderer*>(crossTab->Renderer());
    ASSERT_NE(renderer, nullptr) << c.name;
    std::vector<String> expected;
    for (int message : c.messages) expected.push_back(ppLoadStr(message));
    EXPECT_EQ(renderer->Texts, expected) << c.name;
    renderer->Texts.clear();
  }
  crossTab->SetStyle("Measured");
  ppUnRegisterCrossTabRenderer(TStatusRenderer::StaticClass());
}

// Message 78 names the cell being measured at every tenth column and row. Twelve regions
// across and ten cities down put the values in columns 1 to 13 and rows 2 to 12: only cell
// (10, 10) qualifies, measured between the first step and the column captions.
TEST_F(StandardRendererPages, MeasuringNamesEveryTenthCell) {
  std::vector<std::vector<Variant>> records;
  for (int i = 0; i < 12; ++i)
    records.push_back({Variant("R" + std::to_string(10 + i)), Variant("C" + std::to_string(10 + i % 10)), Variant(i)});
  sales->SetData({"REGION", "CITY", "Q"}, records);
  ppRegisterCrossTabRenderer({TStatusRenderer::StaticClass(), "Status", "Status", &TStatusRenderer::Make});
  crossTab->SetStyle("Status");
  RequestPages(psAll);
  auto* renderer = dynamic_cast<TStatusRenderer*>(crossTab->Renderer());
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(crossTab->Matrix()->ColumnCount(), 14);
  ASSERT_EQ(crossTab->Matrix()->RowCount(), 13);
  ASSERT_GE(renderer->Texts.size(), 3u);
  EXPECT_EQ(renderer->Texts[0], ppLoadStr(77));
  EXPECT_EQ(renderer->Texts[1], "Formatting CrossTab Values: Compute cell heights and widths. Column: 10 Row: 10");
  EXPECT_EQ(renderer->Texts[2], ppLoadStr(84));
  EXPECT_EQ(std::count_if(renderer->Texts.begin(), renderer->Texts.end(),
                          [](const String& text) { return text.find("Column:") != String::npos; }),
            1);
  crossTab->SetStyle("Measured");
  ppUnRegisterCrossTabRenderer(TStatusRenderer::StaticClass());
}

namespace {

class TPrinterMeasuredRenderer : public TppCrossTabRenderer {
  KOVAR_CLASS(TPrinterMeasuredRenderer, TppCrossTabRenderer)

  explicit TPrinterMeasuredRenderer(IppCrossTab* aCrossTab) : TppCrossTabRenderer(aCrossTab) {}
  void UsePrinter(IppDeviceResolution* aPrinter) { printer_ = aPrinter; }
};

}  // namespace

// A smoke case of real measuring: a Liberation Sans text measures the same in mm/1000,
// within a pixel, on the report printer's canvas as on a screen bitmap, and an empty text
// as "W".
TEST(StandardRendererMeasuring, PrinterAndScreenAgreeWithinAPixel) {
  EnsureGuiApplication();
  TppFont font;
  font.SetName("Liberation Sans");
  font.SetSize(10);
  TPrinterMeasuredRenderer renderer(nullptr);
  const TSize screen = renderer.MeasureText("Boston Total", &font);
  EXPECT_GT(screen.cx, 15000);
  EXPECT_LT(screen.cx, 30000);
  EXPECT_GT(screen.cy, 3000);
  EXPECT_LT(screen.cy, 6000);
  EXPECT_EQ(renderer.MeasureText("", &font).cx, renderer.MeasureText("W", &font).cx);
  TppCustomPrinter printer;
  renderer.UsePrinter(&printer);
  const TSize printed = renderer.MeasureText("Boston Total", &font);
  const Integer pixel = ppToMMThousandths(utPrinterPixels, 0, &printer, 1);
  EXPECT_NEAR(printed.cx, screen.cx, std::max<Integer>(pixel, 265) * 2);
  EXPECT_NEAR(printed.cy, screen.cy, std::max<Integer>(pixel, 265) * 2);
}

// A crosstab that starts 3 mm above the page's end takes no row there: in both orders the
// next page starts at the first row and column, and over all pages every text of the grid
// prints once (the one-page print's texts, taken together).
TEST_F(StandardRendererPages, AFreshStartThatFitsNoRowStartsWholeOnTheNextPage) {
  // A text without its three figures.
  const auto name = [](const std::string& text) {
    return text.substr(0, text.rfind(' ', text.rfind(' ', text.rfind(' ') - 1) - 1));
  };
  RequestPages(psAll);
  std::vector<std::string> whole;
  for (const std::string& text : Texts(FinalPages()[0])) whole.push_back(name(text));
  ASSERT_EQ(whole.size(), 24u);
  AddBand<TppTitleBand>(77000);
  crossTab->SetBounds(0, 0, 35000, 5000);
  for (TppCrossTabPaginationType order : {ctptDownThenAcross, ctptAcrossThenDown}) {
    crossTab->SetPagination(order);
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    const std::vector<std::string> pages = FinalPages();
    ASSERT_GE(pages.size(), 2u);
    std::vector<std::string> seen;
    bool startSeen = false;
    for (const std::string& page : pages)
      for (const std::string& text : Texts(page)) {
        if (!startSeen) {
          EXPECT_EQ(name(text), "Sum of Q") << static_cast<int>(order);
          startSeen = true;
        }
        seen.push_back(name(text));
      }
    std::vector<std::string> expected = whole;
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected) << static_cast<int>(order);
  }
}

namespace {

// As the fixed measurer, but in proportion to the font: a size 10 character is 1 mm wide and
// a size 10 text 1.824 mm high; size 20 doubles the width and gives 2.824 mm.
class TSizedRenderer : public TppCrossTabRenderer {
  KOVAR_CLASS(TSizedRenderer, TppCrossTabRenderer)

  explicit TSizedRenderer(IppCrossTab* aCrossTab) : TppCrossTabRenderer(aCrossTab) {}

  TSize MeasureText(const String& aText, TFont* aFont) override {
    const Integer size = aFont ? aFont->Size() : 10;
    const auto length = static_cast<Integer>(aText.empty() ? 1 : aText.size());
    return TSize{length * size * 100 + 824, size * 100 + 824};
  }
  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TSizedRenderer(aCrossTab); }
};

class SizedRendererPages : public StandardRendererPages {
 protected:
  SizedRendererPages() {
    ppRegisterCrossTabRenderer({TSizedRenderer::StaticClass(), "Sized", "Sized", &TSizedRenderer::Make});
    crossTab->SetStyle("Sized");
  }
  ~SizedRendererPages() override {
    crossTab->SetStyle("Measured");
    ppUnRegisterCrossTabRenderer(TSizedRenderer::StaticClass());
  }
  TppCrossTabRenderer* Laid() {
    RequestPages(psAll);
    return dynamic_cast<TppCrossTabRenderer*>(crossTab->Renderer());
  }
  std::vector<Integer> Heights(TppCrossTabRenderer* renderer) {
    std::vector<Integer> heights;
    for (Integer r = 0; r < crossTab->Matrix()->RowCount(); ++r) heights.push_back(renderer->RowHeight(r));
    return heights;
  }
  std::vector<Integer> Widths(TppCrossTabRenderer* renderer) {
    std::vector<Integer> widths;
    for (Integer c = 0; c < crossTab->Matrix()->ColumnCount(); ++c) widths.push_back(renderer->ColumnWidth(c));
    return widths;
  }
};

}  // namespace

// Two column dimensions, REGION then CITY (size 20, red): CITY's label stands in row 0 in its
// own font and colour, and row 0 takes its height (2.824 + 3.176 mm). Row 2 holds the cities
// in size 20 too; row 1 (regions, size 10) stays 5 mm.
TEST_F(SizedRendererPages, ASecondColumnLabelKeepsItsOwnFontAndColour) {
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppColumnDef* city = AddDefinition<TppColumnDef>(crossTab, "CITY");
  city->Font()->SetSize(20);
  city->Font()->SetColor(clRed);
  AddDefinition<TppValueDef>(crossTab, "Q");
  TppCrossTabRenderer* renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  TppMatrix* matrix = crossTab->Matrix();
  ASSERT_EQ(matrix->CaptionRowCount, 3);
  EXPECT_EQ(renderer->RowHeight(0), 6000);
  EXPECT_EQ(renderer->RowHeight(1), 5000);
  EXPECT_EQ(renderer->RowHeight(2), 6000);
  renderer->StartRow = 0;
  renderer->StartColumn = 0;
  renderer->FitPage(matrix, 1000000, 1000000, nullptr);
  TppPage page(nullptr);
  renderer->DrawPage(&page, 0, 0);
  int labels = 0;
  for (int i = 0; i < page.DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(page.GetDrawCommand(i)); text && text->Text() == "CITY") {
      ++labels;
      EXPECT_EQ(text->Font()->Size(), 20);
      EXPECT_EQ(text->Font()->Color(), clRed);
      EXPECT_EQ(text->Top(), 1588);
    }
  EXPECT_EQ(labels, 1);
}

// Without dimensions one value gives its name and its total, each row as tall as its own
// text: the name (size 20) 6 mm, the total 5 mm. Two values give "Data" (in the first value's
// size 20) over their names and "Total" over the values: "Data" and the first name make their
// rows 6 mm, the second 5 mm; the names' column 8 characters of size 20 (16.824 + 3.176 mm),
// the values' column as wide as "Total" (5.824 + 3.176 mm) rather than "10".
TEST_F(SizedRendererPages, WithoutDimensionsEveryCaptionKeepsItsOwnSize) {
  crossTab->ClearDefinitions();
  TppValueDef* q = AddDefinition<TppValueDef>(crossTab, "Q");
  q->CaptionDef()->Font()->SetSize(20);
  TppCrossTabRenderer* renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(Heights(renderer), (std::vector<Integer>{6000, 5000}));
  AddDefinition<TppValueDef>(crossTab, "Q");
  device->Clear();
  report->Reset();
  renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(Heights(renderer), (std::vector<Integer>{6000, 6000, 5000}));
  EXPECT_EQ(Widths(renderer), (std::vector<Integer>{20000, 9000}));
}

// A handler raising while the fifth cell is formatted stops the report with its error; the
// commands made so far are freed with the renderer's lists (the sanitizers see no leak) and
// the crosstab prints again once the handler is gone.
TEST_F(StandardRendererPages, AFormatCellHandlerRaisingOnTheFifthCellLeavesNothingBehind) {
  struct Raiser : TObject {
    int cells = 0;
    void Format(TObject*, TppElement*, Integer, Integer) {
      if (++cells == 5) throw Exception("fifth cell");
    }
  } raiser;
  crossTab->OnFormatCell = TppOnFormatCell(&raiser, &Raiser::Format);
  bool raised = false;
  try {
    RequestPages(psAll);
  } catch (const Exception& e) {
    raised = true;
    EXPECT_NE(e.Message().find("fifth cell"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(raiser.cells, 5);
  crossTab->OnFormatCell = TppOnFormatCell();
  device->Clear();
  report->Reset();
  RequestPages(psAll);
  const std::vector<std::string> pages = FinalPages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Texts(pages[0]).size(), 24u);
}

// Two row dimensions, REGION in size 30 (7 mm a cell) then CITY: a run of REGION as tall as
// the rows beside it keeps them (East over Boston and Chicago, 10 mm), a run taller than its
// one row makes that row 7 mm (North over Albany, West over NY); total rows keep 5 mm.
TEST_F(SizedRendererPages, AMergedRowCaptionRunIsAsTallAsTheRowsBesideIt) {
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppRowDef* region = AddDefinition<TppRowDef>(crossTab, "REGION");
  region->Font()->SetSize(30);
  AddDefinition<TppRowDef>(crossTab, "CITY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  TppCrossTabRenderer* renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  const Integer first = crossTab->Matrix()->CaptionRowCount;
  std::vector<Integer> heights = Heights(renderer);
  heights.erase(heights.begin(), heights.begin() + first);
  EXPECT_EQ(heights, (std::vector<Integer>{5000, 5000, 5000, 7000, 5000, 7000, 5000, 5000}));
}

// Any page asked for alone, with the page cache on or off, equals its sequential print when
// the crosstab's fresh start fits no row under a 77 mm title: the standard style takes the
// caption column, East and North, then West and the total (3 pages with the empty first);
// repeated captions leave room for West alone beside the caption column (4 pages).
TEST_F(StandardRendererPages, RandomAccessEqualsSequentialForEveryScenario) {
  crossTab->SetBounds(0, 0, 35000, 5000);
  AddBand<TppTitleBand>(77000);
  struct Case {
    const char* style;
    TppCrossTabPaginationType order;
    Integer pages;
  };
  for (const Case& c : {Case{"Measured", ctptDownThenAcross, 3}, Case{"Measured", ctptAcrossThenDown, 3},
                        Case{"MeasuredRepeat", ctptDownThenAcross, 4}, Case{"MeasuredRepeat", ctptAcrossThenDown, 4}}) {
    SCOPED_TRACE(std::string(c.style) + " " + std::to_string(static_cast<int>(c.order)));
    crossTab->SetStyle(c.style);
    crossTab->SetPagination(c.order);
    report->Publisher()->SetCachePages(true);
    ExpectRandomAccessSameAsSequential(c.pages);
  }
}

// Three row dimensions with uneven texts: REGION in size 80 (12 mm a cell), CITY in size 20
// (6 mm), STORE in size 10 (5 mm, as every value and total). Rows: East Boston S1, S2, Boston
// Total, East Chicago S3, Chicago Total, East Total, West NY S4, NY Total, West Total, Grand
// Total. Boston's run (two 5 mm rows) holds its 6 mm; Chicago and NY alone stretch their rows
// to 6 mm. East's run (26 mm) holds its 12 mm; West's (NY's 6 mm and its total's 5 mm) falls
// 1 mm short, spread half to each of its rows. Every caption cell ends as tall as its row, or
// as the rows of its merged run together.
TEST_F(SizedRendererPages, ThreeRowDimensionsMakeEachMergedRunAsTallAsTheRowsBesideIt) {
  sales->DefineField("STORE", dtString, 10);
  sales->SetData({"REGION", "CITY", "STORE", "Q"}, {{Variant("East"), Variant("Boston"), Variant("S1"), Variant(1)},
                                                    {Variant("East"), Variant("Boston"), Variant("S2"), Variant(2)},
                                                    {Variant("East"), Variant("Chicago"), Variant("S3"), Variant(3)},
                                                    {Variant("West"), Variant("NY"), Variant("S4"), Variant(4)}});
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "Q");
  AddDefinition<TppRowDef>(crossTab, "REGION")->Font()->SetSize(80);
  AddDefinition<TppRowDef>(crossTab, "CITY")->Font()->SetSize(20);
  AddDefinition<TppRowDef>(crossTab, "STORE");
  AddDefinition<TppValueDef>(crossTab, "Q");
  TppCrossTabRenderer* renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  TppMatrix* matrix = crossTab->Matrix();
  ASSERT_EQ(matrix->CaptionColumnCount, 3);
  const Integer first = matrix->CaptionRowCount;
  ASSERT_EQ(matrix->RowCount(), first + 10);
  std::vector<Integer> heights = Heights(renderer);
  heights.erase(heights.begin(), heights.begin() + first);
  EXPECT_EQ(heights, (std::vector<Integer>{5000, 5000, 5000, 6000, 5000, 5000, 6500, 5500, 5000, 5000}));
  // Each owner's run: its own rows and those of the non-owners after it with its text.
  for (Integer column = 0; column < 3; ++column)
    for (Integer row = first; row < matrix->RowCount(); ++row) {
      if (!matrix->GetOwner(column, row)) continue;
      Integer run = renderer->RowHeight(row), end = row + 1;
      while (end < matrix->RowCount() && !matrix->GetOwner(column, end) &&
             renderer->GetCellText(column, end) == renderer->GetCellText(column, row))
        run += renderer->RowHeight(end++);
      TppElement* element = crossTab->Engine()->ElementByIndex(matrix->GetElementIndex(column, row));
      ASSERT_NE(element, nullptr);
      const TSize text = renderer->MeasureText(renderer->GetCellText(column, row), element->Font());
      EXPECT_GE(run, text.cy + 3176) << column << "," << row;
    }
}

// The status texts of a Region (down) by Year (across) grid follow the steps whatever the
// definitions: the value-caption step (90) only without row defs and with several values,
// the last caption-height step (83 again) only without column defs.
TEST_F(StandardRendererPages, RegionByYearShowsEachStepsStatusOnlyWhereItApplies) {
  sales->DefineField("YEAR", dtInteger, 4);
  sales->SetData({"REGION", "YEAR", "Q"}, {{Variant("East"), Variant(2001), Variant(1)},
                                           {Variant("West"), Variant(2002), Variant(2)},
                                           {Variant("East"), Variant(2002), Variant(3)},
                                           {Variant("North"), Variant(2001), Variant(4)}});
  ppRegisterCrossTabRenderer({TStatusRenderer::StaticClass(), "Status", "Status", &TStatusRenderer::Make});
  crossTab->SetStyle("Status");
  const std::vector<int> columnSteps = {84, 85, 86, 88, 87, 91, 89};
  const std::vector<int> rowSteps = {79, 80, 81, 82, 81, 83};
  struct Case {
    bool years, regions;
    int values;
    bool valueCaptions, lastHeights;
  };
  for (const Case& c : {Case{true, true, 1, false, false}, Case{true, true, 2, false, false},
                        Case{true, false, 1, false, false}, Case{true, false, 2, true, false},
                        Case{false, true, 1, false, true}, Case{false, true, 2, false, true}}) {
    SCOPED_TRACE(testing::Message() << "years " << c.years << " regions " << c.regions << " values " << c.values);
    crossTab->ClearDefinitions();
    if (c.years) AddDefinition<TppColumnDef>(crossTab, "YEAR");
    if (c.regions) AddDefinition<TppRowDef>(crossTab, "REGION");
    for (int v = 0; v < c.values; ++v) AddDefinition<TppValueDef>(crossTab, "Q");
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    auto* renderer = dynamic_cast<TStatusRenderer*>(crossTab->Renderer());
    ASSERT_NE(renderer, nullptr);
    std::vector<int> messages = {77};
    if (c.years) messages.insert(messages.end(), columnSteps.begin(), columnSteps.end());
    if (c.valueCaptions) messages.push_back(90);
    if (c.regions) messages.insert(messages.end(), rowSteps.begin(), rowSteps.end());
    if (c.lastHeights) messages.push_back(83);
    std::vector<String> expected;
    for (int message : messages) expected.push_back(ppLoadStr(message));
    EXPECT_EQ(renderer->Texts, expected);
    renderer->Texts.clear();
  }
  crossTab->SetStyle("Measured");
  ppUnRegisterCrossTabRenderer(TStatusRenderer::StaticClass());
}

// Printed at 600 dpi the page is the screen's page but for the printer pixel by which each
// background box reaches left and up (42 mm/1000 rather than 265): texts and grid lines stand
// where the 96 dpi dump puts them, worked out by hand in the tests above.
TEST_F(StandardRendererPages, AtSixHundredDpiOnlyThePrinterPixelOfTheBackgroundsChanges) {
  RequestPages(psAll);
  TppCustomCrossTabRenderer* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  crossTab->ValueDefs(0)->SetColor(clYellow);
  auto dump = [&](IppDeviceResolution* printer) {
    renderer->StartRow = 0;
    renderer->StartColumn = 0;
    renderer->TakeFirstRow = false;
    EXPECT_EQ(renderer->FitPage(crossTab->Matrix(), 80000, 80000, printer), 35000);
    TppPage page(nullptr);
    renderer->DrawPage(&page, 10000, 10000);
    std::vector<std::string> texts, lines, boxes;
    for (int i = 0; i < page.DrawCommandCount(); ++i) {
      TppDrawCommand* command = page.GetDrawCommand(i);
      const std::string rect = std::to_string(command->Left()) + " " + std::to_string(command->Top()) + " " +
                               std::to_string(command->Width()) + " " + std::to_string(command->Height());
      if (auto* text = dynamic_cast<TppDrawText*>(command)) texts.push_back(text->Text() + " " + rect);
      else if (dynamic_cast<TppDrawLine*>(command)) lines.push_back(rect);
      else if (dynamic_cast<TppDrawShape*>(command)) boxes.push_back(rect);
    }
    return std::make_tuple(texts, lines, boxes);
  };
  const auto [screenTexts, screenLines, screenBoxes] = dump(nullptr);
  TppFixedResolution printer(600, 600);
  const auto [texts, lines, boxes] = dump(&printer);
  EXPECT_EQ(texts, screenTexts);
  EXPECT_EQ(lines, screenLines);
  ASSERT_EQ(texts.size(), 24u);
  EXPECT_EQ(texts.front(), "Sum of Q 11588 11588 15000 5000");
  // East's Boston cell (15 mm right of the crosstab's left, 15 mm down) a printer pixel larger.
  ASSERT_EQ(boxes.size(), 12u);
  EXPECT_EQ(boxes[0], "24958 19958 8042 5042");
  EXPECT_EQ(screenBoxes[0], "24735 19735 8265 5265");
}

// Three column dimensions: REGION in size 60 over CITY and STORE. West's caption (28 mm) runs
// over NY's store S4 and NY's subtotal column, whose region cell holds West too; the two
// together (S4 6 mm, "NY Total" 12 mm) lack 10 mm, 5 mm each. East's caption (28 mm) stands
// over five columns wider than it and widens none.
TEST_F(SizedRendererPages, ThreeColumnDimensionsWidenACaptionRunOverTheSubtotalColumnsItCovers) {
  sales->DefineField("STORE", dtString, 10);
  sales->SetData({"REGION", "CITY", "STORE", "Q"}, {{Variant("East"), Variant("Boston"), Variant("S1"), Variant(1)},
                                                    {Variant("East"), Variant("Boston"), Variant("S2"), Variant(2)},
                                                    {Variant("East"), Variant("Chicago"), Variant("S3"), Variant(3)},
                                                    {Variant("West"), Variant("NY"), Variant("S4"), Variant(4)}});
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "REGION")->Font()->SetSize(60);
  AddDefinition<TppColumnDef>(crossTab, "CITY");
  AddDefinition<TppColumnDef>(crossTab, "STORE");
  AddDefinition<TppRowDef>(crossTab, "Q");
  AddDefinition<TppValueDef>(crossTab, "Q");
  TppCrossTabRenderer* renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  std::vector<std::string> captions;
  for (Integer c = crossTab->Matrix()->CaptionColumnCount; c < crossTab->Matrix()->ColumnCount(); ++c)
    captions.push_back(renderer->GetCellText(c, 3) + " " + std::to_string(renderer->ColumnWidth(c)));
  // Stores 6 mm ("S1"); Chicago (11 mm) widens its one store S3; each total as wide as its
  // label ("Boston Total" 16 mm).
  EXPECT_EQ(captions, (std::vector<std::string>{"S1 6000", "S2 6000", "Boston Total 16000", "S3 11000",
                                                "Chicago Total 17000", "East Total 14000", "S4 11000", "NY Total 17000",
                                                "West Total 14000", "Grand Total 15000"}));
}

// A row dimension's name wider than its values and totals widens its caption column: "QUANTITY
// SOLD" (13 characters, 17 mm) stands over values of one digit and "Grand Total" (15 mm).
TEST_F(StandardRendererPages, ARowDimensionsNameWidensItsCaptionColumn) {
  crossTab->ClearDefinitions();
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  AddDefinition<TppRowDef>(crossTab, "Q")->SetFieldAlias("QUANTITY SOLD");
  AddDefinition<TppValueDef>(crossTab, "Q");
  RequestPages(psAll);
  auto* renderer = dynamic_cast<TppCrossTabRenderer*>(crossTab->Renderer());
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->GetCellText(0, 1), "QUANTITY SOLD");
  EXPECT_EQ(renderer->ColumnWidth(0), 17000);
}

// Two column dimensions, REGION then CITY, with the region subtotals' labels in size 80 (12 mm
// tall): each label stands over both caption rows of the cities (5 mm each), so the last of
// them grows by the 2 mm the labels lack and every label ends level with the header rows.
TEST_F(SizedRendererPages, ATallTotalLabelEndsLevelWithTheHeaderRowsBesideIt) {
  crossTab->ClearDefinitions();
  TppColumnDef* region = AddDefinition<TppColumnDef>(crossTab, "REGION");
  AddDefinition<TppColumnDef>(crossTab, "CITY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  region->SubTotals(0)->CaptionDef()->Font()->SetSize(80);
  TppCrossTabRenderer* renderer = Laid();
  ASSERT_NE(renderer, nullptr);
  TppMatrix* matrix = crossTab->Matrix();
  ASSERT_EQ(matrix->CaptionRowCount, 3);
  EXPECT_EQ(renderer->RowHeight(1), 5000);
  EXPECT_EQ(renderer->RowHeight(2), 7000);
  int labels = 0;
  for (Integer c = matrix->CaptionColumnCount; c < matrix->ColumnCount(); ++c) {
    if (!matrix->IsTotalColumn(c) || matrix->TotalColumnLevelRow(c) != 1) continue;
    ++labels;
    EXPECT_EQ(renderer->RowHeight(1) + renderer->RowHeight(2), 12000) << renderer->GetCellText(c, 1);
    EXPECT_GE(renderer->RowHeight(1) + renderer->RowHeight(2), matrix->GetHeight(c, 1)) << renderer->GetCellText(c, 1);
  }
  EXPECT_EQ(labels, 4);  // East, North and West totals, and the grand total
}
