// The standard renderer on a real report: a crosstab of regions (across) by cities (down)
// summing Q, measured with fixed text sizes so that every column width, row height and draw
// command position can be worked out by hand. The page is 100 x 100 mm with 10 mm margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/StandardRenderer.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/DrawCommands.h"

namespace {

// Every character 1 mm wide, every text 1.824 mm high: with the 3.176 mm cell margin a cell
// is (characters + 4) mm wide and 5 mm high. An empty text measures as one character.
class TMeasuredRenderer : public TppCrossTabRenderer {
  KOVAR_CLASS(TMeasuredRenderer, TppCrossTabRenderer)

  explicit TMeasuredRenderer(TppCrossTab* aCrossTab) : TppCrossTabRenderer(aCrossTab) {}

  TSize MeasureText(const String& aText, TFont*) override {
    const auto length = static_cast<Integer>(aText.empty() ? 1 : aText.size());
    return TSize{length * 1000 + 824, 1824};
  }
  static TppCustomCrossTabRenderer* Make(TppCrossTab* aCrossTab) { return new TMeasuredRenderer(aCrossTab); }
};

class TMeasuredRepeatRenderer : public TppCTRendererRepeatCaptions {
  KOVAR_CLASS(TMeasuredRepeatRenderer, TppCTRendererRepeatCaptions)

  explicit TMeasuredRepeatRenderer(TppCrossTab* aCrossTab) : TppCTRendererRepeatCaptions(aCrossTab) {}

  TSize MeasureText(const String& aText, TFont*) override {
    const auto length = static_cast<Integer>(aText.empty() ? 1 : aText.size());
    return TSize{length * 1000 + 824, 1824};
  }
  static TppCustomCrossTabRenderer* Make(TppCrossTab* aCrossTab) { return new TMeasuredRepeatRenderer(aCrossTab); }
};

template <class T>
T* AddMeasuredDefinition(TppCrossTab* crossTab, const String& field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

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
    sales->SetAutoCreateFields(false);
    sales->DefineField("REGION", dtString, 10);
    sales->DefineField("CITY", dtString, 10);
    sales->DefineField("Q", dtInteger, 4);
    sales->SetData({"REGION", "CITY", "Q"}, {{Variant("East"), Variant("Boston"), Variant(1)},
                                             {Variant("West"), Variant("NY"), Variant(2)},
                                             {Variant("North"), Variant("Albany"), Variant(3)},
                                             {Variant("East"), Variant("Chicago"), Variant(4)}});
    crossTab = new TppCrossTab(&form);
    crossTab->SetBand(detail);
    crossTab->SetParentWidth(false);
    crossTab->SetBounds(0, 0, 80000, 5000);
    crossTab->SetDataPipeline(sales);
    crossTab->SetStyle("Measured");
    AddMeasuredDefinition<TppColumnDef>(crossTab, "REGION");
    AddMeasuredDefinition<TppRowDef>(crossTab, "CITY");
    AddMeasuredDefinition<TppValueDef>(crossTab, "Q");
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
// columns 15, 8, 9, 8 and 15 mm, 55 mm in all); the height returned is that of the rows taken,
// so a row too tall for the page claims no space.
TEST_F(StandardRendererPages, FitTakesWholeRowsAndColumnsWithinTheSpace) {
  RequestPages(psAll);
  TppCustomCrossTabRenderer* renderer = crossTab->Renderer();
  ASSERT_NE(renderer, nullptr);
  struct Case {
    Integer start, height, width, lastRow, lastColumn, used;
  };
  for (const Case& c : {Case{0, 35000, 55000, 6, 4, 35000}, Case{0, 34999, 54999, 5, 3, 30000},
                        Case{0, 4999, 14999, -1, -1, 0}, Case{2, 10000, 17000, 3, 3, 10000}}) {
    renderer->StartRow = c.start;
    renderer->StartColumn = c.start;
    EXPECT_EQ(renderer->FitPage(crossTab->Matrix(), c.height, c.width, nullptr), c.used) << c.height;
    EXPECT_EQ(renderer->LastRow, c.lastRow) << c.height;
    EXPECT_EQ(renderer->LastColumn, c.lastColumn) << c.width;
  }
}

// Two row dimensions without region subtotals: East/Boston, East/NY, West/NY. East shows once
// over its two rows; NY under West shows again, as the region to its left changed.
TEST_F(StandardRendererPages, EqualRowCaptionsMergeOnlyWhileTheCaptionsLeftOfThemAgree) {
  sales->SetData({"REGION", "CITY", "Q"}, {{Variant("East"), Variant("Boston"), Variant(1)},
                                           {Variant("East"), Variant("NY"), Variant(2)},
                                           {Variant("West"), Variant("NY"), Variant(3)}});
  crossTab->ClearDefinitions();
  AddMeasuredDefinition<TppColumnDef>(crossTab, "Q");
  TppRowDef* region = AddMeasuredDefinition<TppRowDef>(crossTab, "REGION");
  AddMeasuredDefinition<TppRowDef>(crossTab, "CITY");
  AddMeasuredDefinition<TppValueDef>(crossTab, "Q");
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
