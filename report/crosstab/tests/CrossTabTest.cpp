// The crosstab component: totals that follow its definitions, copies and streams, its style,
// and its generation in a real report on a 100 x 100 mm page (10 mm margins), where a test
// renderer of fixed cell sizes (10 mm wide, 20 mm high) makes every page part easy to work out.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabRtti.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/StandardRenderer.h"
#include "report/foundation/ScriptParams.h"
#include "report/foundation/ScriptRtti.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/ComponentRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/ChildReport.h"
#include "report/engine/SubReport.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Gives 1 or 0 so that EXPECT_EQ prints which way a subtotal went. The index is that of the value
// definition too, since each dimension keeps its subtotals in the order of the values.
int SubTotalVisibility(TppDimension* dimension, int index) { return dimension->SubTotals(index)->GetVisible() ? 1 : 0; }

}  // namespace

// Traces the one rule behind all totals: the total at index i, grand total or subtotal, belongs to
// the value definition at index i. Adding, moving and freeing values must each keep the lists in
// step.
TEST(CrossTabComponent, TotalsFollowTheValueDefinitionsAndTheVisibilityShown) {
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  TppColumnDef* region = AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppRowDef* city = AddDefinition<TppRowDef>(crossTab, "CITY");
  // Two dimensions and no value yet: there is nothing to total, so no subtotal is made until the
  // first value joins.
  EXPECT_EQ(region->SubTotalCount(), 0);
  TppValueDef* sum = AddDefinition<TppValueDef>(crossTab, "Q");
  TppValueDef* count = AddDefinition<TppValueDef>(crossTab, "CITY");
  EXPECT_EQ(crossTab->ColumnGrandTotalCount(), 2);
  EXPECT_EQ(crossTab->RowGrandTotalCount(), 2);
  EXPECT_EQ(crossTab->ColumnGrandTotals(1)->CaptionDef()->Alignment(), taRightJustify);
  EXPECT_EQ(region->SubTotalCount(), 2);
  EXPECT_EQ(city->SubTotalCount(), 2);
  // A dimension added later gets one subtotal per value.
  TppColumnDef* day = AddDefinition<TppColumnDef>(crossTab, "DAY");
  EXPECT_EQ(day->SubTotalCount(), 2);
  EXPECT_TRUE(crossTab->HasColumnGrandTotal());
  EXPECT_EQ(crossTab->VisibleRowGrandTotalCount(), 2);

  // The column side shows one total for all values, so a new value follows what it shows;
  // each row total is its own and starts visible.
  region->ShowSubTotals(false);
  city->ShowSubTotals(false);
  crossTab->ShowTotals(ctttColumn, false);
  EXPECT_FALSE(crossTab->HasColumnGrandTotal());
  // When this third value joins, region's two subtotals are hidden, day's two are shown and city's
  // two are hidden. Region's new one is hidden and day's visible, each following its column;
  // city's is visible although its neighbours are not, because it is a row.
  TppValueDef* average = AddDefinition<TppValueDef>(crossTab, "Q");
  EXPECT_FALSE(crossTab->ColumnGrandTotals(2)->GetVisible());
  EXPECT_TRUE(crossTab->RowGrandTotals(2)->GetVisible());
  EXPECT_EQ(SubTotalVisibility(region, 2), 0);
  EXPECT_EQ(SubTotalVisibility(day, 2), 1);
  EXPECT_EQ(SubTotalVisibility(city, 2), 1);

  // Moving a value moves its totals; freeing it frees them.
  crossTab->MoveDefinition(average, 0);
  EXPECT_EQ(crossTab->ValueDefs(0), average);
  EXPECT_EQ(crossTab->ColumnGrandTotals(0)->GetValueDef(), average);
  EXPECT_EQ(region->SubTotals(0)->GetValueDef(), average);
  EXPECT_EQ(SubTotalVisibility(city, 0), 1);
  // Freeing the definition directly is enough: it leaves the crosstab's list and takes its totals
  // along. Average and count remain, so index 1 now means count in every list of totals.
  delete sum;
  ASSERT_EQ(crossTab->ValueDefCount(), 2);
  EXPECT_EQ(crossTab->ColumnGrandTotalCount(), 2);
  EXPECT_EQ(crossTab->RowGrandTotalCount(), 2);
  EXPECT_EQ(region->SubTotalCount(), 2);
  EXPECT_EQ(crossTab->RowGrandTotals(1)->GetValueDef(), count);
  EXPECT_EQ(city->SubTotals(1)->GetValueDef(), count);

  crossTab->ClearDefinitions();
  // No count can be negative, so a sum of zero shows that each of the five lists is empty.
  EXPECT_EQ(crossTab->ColumnDefCount() + crossTab->RowDefCount() + crossTab->ValueDefCount() +
                crossTab->ColumnGrandTotalCount() + crossTab->RowGrandTotalCount(),
            0);
}

TEST(CrossTabComponent, CopiesAndStreamsCarryTheTreeWithoutExtraTotals) {
  StartComponentRegistration();
  InitializeCrossTabLibrary();
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  crossTab->SetName("ppCrossTab1");
  crossTab->SetGridLines(false);
  crossTab->SetPagination(ctptAcrossThenDown);
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  AddDefinition<TppRowDef>(crossTab, "CITY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  AddDefinition<TppValueDef>(crossTab, "CITY")->SetCalcType(dcCount);
  // A hidden subtotal among visible ones: a copy that made fresh totals instead of taking over
  // these would show it again, and the check below would notice.
  crossTab->RowDefs(0)->SubTotals(1)->SetVisible(false);
  EXPECT_TRUE(crossTab->Modified());

  // Shared by both ways of copying. Two values must give two totals of each kind; if those made
  // while the values join stayed beside those copied, there would be four. The ASSERT lines guard
  // the indexing after them, but a failure leaves only this lambda, not the test.
  auto check = [](TppCrossTab* copy) {
    ASSERT_EQ(copy->ColumnDefCount(), 1);
    ASSERT_EQ(copy->RowDefCount(), 1);
    ASSERT_EQ(copy->ValueDefCount(), 2);
    EXPECT_EQ(copy->ColumnGrandTotalCount(), 2);
    EXPECT_EQ(copy->RowGrandTotalCount(), 2);
    EXPECT_EQ(copy->ColumnDefs(0)->SubTotalCount(), 2);
    ASSERT_EQ(copy->RowDefs(0)->SubTotalCount(), 2);
    EXPECT_FALSE(copy->RowDefs(0)->SubTotals(1)->GetVisible());
    EXPECT_EQ(copy->RowGrandTotals(1)->ChildType(), ctctRowGrandTotal);
    EXPECT_FALSE(copy->Modified());
  };
  auto* twin = new TppCrossTab(&form);
  twin->Assign(crossTab);
  check(twin);
  EXPECT_FALSE(twin->GridLines());  // copied
  twin->Assign(crossTab);  // again: the former definitions go first
  check(twin);

  const String text = ComponentToText(crossTab);
  // What is read back has no owner component, so the test holds it, unlike the crosstabs above,
  // which the form frees.
  std::unique_ptr<TComponent> read(ComponentFromText(text));
  auto* back = dynamic_cast<TppCrossTab*>(read.get());
  ASSERT_NE(back, nullptr);
  check(back);
  EXPECT_FALSE(back->GridLines());
  EXPECT_EQ(back->Pagination(), ctptAcrossThenDown);
  // Comparing the whole text covers the published properties that the check does not look at one
  // by one.
  EXPECT_EQ(ComponentToText(back), text);
}

namespace {

// Cells of 10 x 20 mm: as many whole columns and rows from the start as the space takes.
class TFixedCellRenderer : public TppCustomCrossTabRenderer {
  KOVAR_CLASS(TFixedCellRenderer, TppCustomCrossTabRenderer)

  explicit TFixedCellRenderer(IppCrossTab* aCrossTab) : TppCustomCrossTabRenderer(aCrossTab) {}

  // Works in thousandths of a millimetre. From StartColumn and StartRow it sets LastColumn and
  // LastRow, both inclusive, and returns the height used. With 20000 by 80000 free and a start at
  // column 4, row 4 of the 5 x 7 grid, the room is for 2 columns and 4 rows, but the grid ends
  // first: columns 4-4, rows 4-6, height 60000.
  Integer FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth, IppDeviceResolution*) override {
    // Division drops a cell that fits only in part. The lower limit of 0 keeps negative space from
    // moving the end further back: with no room, the last index is just one before the start,
    // which means an empty part.
    const Integer columns = std::max<Integer>(aAvailableWidth / 10000, 0);
    const Integer rows = std::max<Integer>(aAvailableHeight / 20000, 0);
    LastColumn = std::min(StartColumn + columns, aMatrix->ColumnCount()) - 1;
    LastRow = std::min(StartRow + rows, aMatrix->RowCount()) - 1;
    return (LastRow - StartRow + 1) * 20000;
  }
  // Draws one text as large as the part. It uses the ranges that FitPage left in the renderer, so
  // FitPage must have run for the same start first.
  void DrawPage(TppPage* aPage, Integer aLeft, Integer aTop) override {
    auto* text = new TppDrawText(nullptr);
    text->SetLeft(aLeft);
    text->SetTop(aTop);
    text->SetWidth((LastColumn - StartColumn + 1) * 10000);
    text->SetHeight((LastRow - StartRow + 1) * 20000);
    // A part reads like "c2-3 r0-3". The tests cut this text out of the page or scan its four
    // numbers, so its form cannot change without them.
    text->SetText("c" + std::to_string(StartColumn) + "-" + std::to_string(LastColumn) + " r" +
                  std::to_string(StartRow) + "-" + std::to_string(LastRow));
    aPage->AddDrawCommand(text);
  }

  // The registry keeps this function beside the class and calls it when a crosstab needs a
  // renderer of the style.
  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TFixedCellRenderer(aCrossTab); }
};

// Keeps the style registered for as long as the object lives. The registry is shared by all tests
// in the program, so the destructor has to take the style out again. "Fixed" is the name a
// crosstab's style is set to, "Fixed cells" the caption its menu shows.
struct RendererRegistration {
  RendererRegistration() {
    ppRegisterCrossTabRenderer({TFixedCellRenderer::StaticClass(), "Fixed", "Fixed cells", &TFixedCellRenderer::Make});
  }
  ~RendererRegistration() { ppUnRegisterCrossTabRenderer(TFixedCellRenderer::StaticClass()); }
};

// Hangs on BeforeCalc, so it counts calculations and not pages. This lets the tests tell a page
// drawn from the matrix at hand from one for which the data was read again.
struct CalcCounter : TObject {
  int calculations = 0;
  void Before(TObject*) { ++calculations; }
};

// One record drives a dynamic detail band holding the crosstab (20 mm wide, so two columns
// a part). Its own pipeline has three regions by four cities: 5 columns (caption, East,
// North, West, grand total) by 7 rows (two caption rows, four cities, grand total).
// Puts back the configure form registered when the scope began (or none).
struct ConfigureFormBack {
  // Taken when the object is built, so it has to be declared before the test registers or
  // unregisters a form. Null means that none was registered, and the destructor then unregisters
  // instead of putting one back.
  TClass saved = GetReplaceableFormClass(TppCustomCrossTabDesignerForm::StaticClass());
  ~ConfigureFormBack() {
    if (saved) RegisterReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass(), saved);
    else UnregisterReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass());
  }
};

// The fixture lays out a grid larger than a page in both directions, so that parts, their order
// and the number of calculations can be checked together.
class CrossTabPages : public PagedBandsFixture {
 protected:
  CrossTabPages() {
    UseRecords(1);
    auto* detail = AddBand<TppDetailBand>(10000);
    // The band is given 10 mm, while the grid's seven rows need 140 mm. Dynamic height lets the
    // band take what a part needs and go on over further pages.
    detail->SetPrintHeight(phDynamic);
    sales = new TppRowsPipeline(&form);
    UseSales(sales, FourSales());
    crossTab = AddSalesCrossTab(&form, detail, sales, 20000, "Fixed");
    crossTab->BeforeCalc = TNotifyEvent(&counter, &CalcCounter::Before);
  }

  // The page parts as the renderer names them, one per page.
  std::vector<std::string> Parts() {
    // Takes the first text on each page. For text="c0-1 r0-3" found at 0, the content starts at 6,
    // behind the opening quote, the closing quote is at 15, and 15 - 0 - 6 gives the 9 characters.
    // A page without text gives "-", so the result still has one entry per page.
    std::vector<std::string> parts;
    for (const std::string& page : FinalPages()) {
      const auto at = page.find("text=\"");
      parts.push_back(at == std::string::npos ? "-" : page.substr(at + 6, page.find('"', at + 6) - at - 6));
    }
    return parts;
  }

  // A member, because members are built before the constructor's body runs: the style must be
  // known when the body asks for "Fixed", as an unknown style is refused.
  RendererRegistration registration;
  TppRowsPipeline* sales;
  TppCrossTab* crossTab;
  CalcCounter counter;
};

}  // namespace

TEST_F(CrossTabPages, PagesRunDownThenAcrossOrAcrossThenDown) {
  // Two columns of 10 mm in 20 mm, four rows of 20 mm in the 80 mm between the margins.
  RequestPages(psAll);
  // Five columns in twos make three ranges and seven rows in fours make two, so six pages. Down
  // then across uses up the rows of one column range before it goes to the next.
  EXPECT_EQ(Parts(), (std::vector<std::string>{"c0-1 r0-3", "c0-1 r4-6", "c2-3 r0-3", "c2-3 r4-6", "c4-4 r0-3",
                                               "c4-4 r4-6"}));
  EXPECT_EQ(counter.calculations, 1);
  // The first part starts at the 10 mm margins and measures 2 x 10 mm by 4 x 20 mm.
  EXPECT_NE(FinalPages()[0].find("TppDrawText 10000 10000 20000 80000"), std::string::npos) << FinalPages()[0];

  crossTab->SetPagination(ctptAcrossThenDown);
  // The first run's pages are dropped from the device and the report is reset, so the next request
  // starts over. That is why the count below rises to 2, although only the order of the pages
  // changed.
  device->Clear();
  report->Reset();
  RequestPages(psAll);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"c0-1 r0-3", "c2-3 r0-3", "c4-4 r0-3", "c0-1 r4-6", "c2-3 r4-6",
                                               "c4-4 r4-6"}));
  EXPECT_EQ(counter.calculations, 2);
}

TEST_F(CrossTabPages, ACachedPageIsGeneratedAgainWithoutCalculating) {
  RequestPages(psAll);
  ASSERT_EQ(counter.calculations, 1);
  // Without cached pages, each request below has to generate its page again, including those
  // already seen.
  report->Publisher()->SetCachePages(false);
  // Jumps back, forward again to a page already made, and then over two pages, so a part cannot
  // depend on the page requested just before it.
  for (Integer page : {3, 1, 3, 6}) {
    device->Clear();
    RequestPages(psSinglePage, page);
    const std::vector<std::string> parts = Parts();
    ASSERT_FALSE(parts.empty());
    // Page numbers start at 1 and the list at 0. The last page on the device is the one asked for.
    EXPECT_EQ(parts.back(), (std::vector<std::string>{"c0-1 r0-3", "c0-1 r4-6", "c2-3 r0-3", "c2-3 r4-6", "c4-4 r0-3",
                                                      "c4-4 r4-6"})[static_cast<std::size_t>(page - 1)])
        << page;
  }
  EXPECT_EQ(counter.calculations, 1);
  ExpectRandomAccessSameAsSequential(6);
}

namespace {

// One column a part: the fixed cells, 20 mm wide.
class TWideCellRenderer : public TFixedCellRenderer {
  // Gets its narrower parts only by halving the width: 20000 becomes 10000, room for one column.
  // Drawing is inherited. It needs its own Make, since the inherited one would create the
  // two-column renderer.
  KOVAR_CLASS(TWideCellRenderer, TFixedCellRenderer)

  explicit TWideCellRenderer(IppCrossTab* aCrossTab) : TFixedCellRenderer(aCrossTab) {}

  Integer FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth,
                  IppDeviceResolution* aPrinter) override {
    return TFixedCellRenderer::FitPage(aMatrix, aAvailableHeight, aAvailableWidth / 2, aPrinter);
  }
  static TppCustomCrossTabRenderer* Make(IppCrossTab* aCrossTab) { return new TWideCellRenderer(aCrossTab); }
};

}  // namespace

// The style changes when page 1 ends: page 2 of the same calculation goes on from page 1's
// end (row 4, column 0) with the new renderer's one column a part, and so on to the end.
TEST_F(CrossTabPages, AStyleChangedBetweenTwoPagesLaysTheNextOutWithTheNewRenderer) {
  ppRegisterCrossTabRenderer({TWideCellRenderer::StaticClass(), "Wide", "Wide cells", &TWideCellRenderer::Make});
  struct Switcher : TObject {
    TppCrossTab* crossTab = nullptr;
    // Runs at the end of each page, between two parts. After the first page it sets the style
    // already in use, which must not disturb the position reached.
    void EndPage(TObject*) { crossTab->SetStyle("Wide"); }
  } switcher;
  switcher.crossTab = crossTab;
  report->OnEndPage = TNotifyEvent(&switcher, &Switcher::EndPage);
  RequestPages(psAll);
  // Page 1 took columns 0-1 with rows 0-3. Page 2 goes on at row 4 of column 0, now one column
  // wide, and the next page starts column 1 at row 0. Two pages for each of the other four
  // columns, with the first two, make ten.
  EXPECT_EQ(Parts(), (std::vector<std::string>{"c0-1 r0-3", "c0-0 r4-6", "c1-1 r0-3", "c1-1 r4-6", "c2-2 r0-3",
                                               "c2-2 r4-6", "c3-3 r0-3", "c3-3 r4-6", "c4-4 r0-3", "c4-4 r4-6"}));
  EXPECT_NE(dynamic_cast<TWideCellRenderer*>(crossTab->Renderer()), nullptr);
  // The new renderer lays out the matrix already calculated; only the layout changes with the
  // style.
  EXPECT_EQ(counter.calculations, 1);
  // The handler is a local object while the report belongs to the fixture, so the event is let go
  // before the test returns. The crosstab likewise leaves the "Wide" style before that style is
  // unregistered.
  report->OnEndPage = TNotifyEvent();
  crossTab->SetStyle("Fixed");
  ppUnRegisterCrossTabRenderer(TWideCellRenderer::StaticClass());
}

namespace {

// The crosstab of CrossTabPages in the footer of a group on the report's rows: groups A (two
// records) and B (one). Bodies run from 20 to 90 mm, so a part takes three rows of 20 mm.
class CrossTabInGroupFooter : public GroupPagesFixture {
 protected:
  CrossTabInGroupFooter() {
    UseRows({"A", "A", "B"});
    AddDetail(5000);
    TppGroup* group = AddGroup("A", 0, 0);
    TppBand* footer = group->FooterBand();
    // The footer must be able to go on over several pages, as the detail band does in the other
    // fixture; each group prints its own footer with the whole grid in it.
    footer->SetPrintHeight(phDynamic);
    sales = new TppRowsPipeline(&form);
    UseSales(sales, FourSales());
    crossTab = AddSalesCrossTab(&form, footer, sales, 20000, "Fixed");
    crossTab->BeforeCalc = TNotifyEvent(&counter, &CalcCounter::Before);
  }

  RendererRegistration registration;
  TppRowsPipeline* sales;
  TppCrossTab* crossTab;
  CalcCounter counter;
};

}  // namespace

// Each group's footer calculates its crosstab once, however many pages its parts continue on,
// and over all pages the parts cover the 5 x 7 grid once per group.
TEST_F(CrossTabInGroupFooter, CalculatesOncePerGroupAndNotOnItsContinuationPages) {
  RequestPages(psAll);
  int cells = 0, parts = 0;
  // Unlike Parts, this walks through every text on a page, because the end of one group's grid and
  // the start of the next may share a page.
  for (const std::string& page : FinalPages())
    for (std::size_t at = page.find("text=\"c"); at != std::string::npos; at = page.find("text=\"c", at + 1)) {
      int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
      ASSERT_EQ(std::sscanf(page.c_str() + at, "text=\"c%d-%d r%d-%d", &c0, &c1, &r0, &r1), 4);
      // Both ends are inclusive, so each range counts one more than its difference: c0-1 r0-2
      // covers 2 x 3 = 6 cells.
      cells += (c1 - c0 + 1) * (r1 - r0 + 1);
      ++parts;
    }
  EXPECT_EQ(cells, 2 * 35);
  // On full pages a grid takes three column ranges by three row ranges (3, 3 and 1 rows), nine
  // parts. A first part that starts below the details may have room for fewer rows and so add
  // parts, hence at least.
  EXPECT_GE(parts, 2 * 9);
  EXPECT_EQ(counter.calculations, 2);
}

TEST_F(CrossTabPages, WithoutDrawingItCalculatesButTakesOnePageAndWithoutValuesNothing) {
  // Draw off suppresses the output but not the work: the matrix is built for whoever reads it,
  // while the page stays empty and no continuation pages follow.
  crossTab->SetDraw(false);
  RequestPages(psAll);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"-"}));
  EXPECT_EQ(counter.calculations, 1);
  ASSERT_NE(crossTab->Matrix(), nullptr);
  EXPECT_EQ(crossTab->Matrix()->ColumnCount(), 5);
  EXPECT_EQ(crossTab->Matrix()->RowCount(), 7);

  crossTab->SetDraw(true);
  // With no value left there is nothing to calculate. The count of 1 below is still that of the
  // first run, and the crosstab takes no space.
  delete crossTab->ValueDefs(0);
  device->Clear();
  report->Reset();
  RequestPages(psAll);
  EXPECT_EQ(Parts(), (std::vector<std::string>{"-"}));
  EXPECT_EQ(counter.calculations, 1);
  EXPECT_EQ(crossTab->SpaceUsed(), 0);
}

TEST_F(CrossTabPages, AStyleNobodyRegisteredIsRefused) {
  EXPECT_EQ(crossTab->Style(), "Fixed");
  // A refused name leaves the style in force; it does not fall back to a default or to an empty
  // name.
  crossTab->SetStyle("Nonesuch");
  EXPECT_EQ(crossTab->Style(), "Fixed");
  // Found by class name too; the style name is kept.
  crossTab->SetStyle("Standard");
  crossTab->SetStyle("TFixedCellRenderer");
  EXPECT_EQ(crossTab->Style(), "Fixed");
  EXPECT_EQ(crossTab->GetCaption(), crossTab->UserName() + ": " + sales->UserName());
}

TEST(CrossTabComponent, TheDesignerTakesFieldsFromTheAvailableListAndGivesThemBackInPipelineOrder) {
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  auto* sales = new TppRowsPipeline(&form);
  // The pipeline is to hold just the four fields defined here, in this order, which is the order
  // the available list must return to.
  sales->SetAutoCreateFields(false);
  sales->DefineField("REGION", dtString, 10);
  sales->DefineField("CITY", dtString, 10);
  sales->DefineField("Q", dtInteger, 4);
  sales->DefineField("PAID", dtBoolean, 1);
  crossTab->SetDataPipeline(sales);
  int changes = 0;
  crossTab->OnDesignerChange = [&changes](TppCrossTab*) { ++changes; };
  // Copies the list into a vector of names, so that content and order are compared at once and a
  // failure prints both.
  auto available = [crossTab] {
    TStringList list;
    crossTab->GetAvailableFields(&list);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
    return names;
  };
  crossTab->RefreshAvailableFields();
  EXPECT_EQ(available(), (std::vector<std::string>{"REGION", "CITY", "Q", "PAID"}));

  // The index is looked up anew for each field, because a dimension takes its field out of the
  // list and shifts those behind it: PAID is at 3 now and at 2 once REGION is gone.
  TppColumnDef* region = crossTab->AddColumnDefFromField(crossTab->IndexOfAvailableField("REGION"));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->FieldName(), "REGION");
  EXPECT_EQ(region->Tag(), 0);
  TppRowDef* paid = crossTab->AddRowDefFromField(crossTab->IndexOfAvailableField("PAID"));
  EXPECT_EQ(paid->SortType(), soDescending);  // true before false
  TppValueDef* cities = crossTab->AddValueDefFromField(crossTab->IndexOfAvailableField("CITY"));
  EXPECT_EQ(cities->CalcType(), dcCount);  // no numbers to sum
  TppValueDef* quantity = crossTab->AddValueDefFromField(crossTab->IndexOfAvailableField("Q"));
  EXPECT_EQ(quantity->CalcType(), dcSum);
  // A value leaves its field in the list; a dimension takes it.
  EXPECT_EQ(available(), (std::vector<std::string>{"CITY", "Q"}));
  // Told twice per field: once by the list the definition joins, once by the designer's call.
  EXPECT_EQ(changes, 8);

  // REGION goes back before CITY, PAID after Q.
  EXPECT_EQ(crossTab->RemoveColumnDef(0), 0);
  // The removals return the place of the field in the available list. With REGION back, the list
  // is REGION, CITY, Q, so PAID lands at 3.
  EXPECT_EQ(crossTab->RemoveRowDef(0), 3);
  EXPECT_EQ(available(), (std::vector<std::string>{"REGION", "CITY", "Q", "PAID"}));
  // CITY never left the list as a value, so nothing is put back; 1 is the place where it already
  // stands. The totals of that value go with it, leaving one column grand total.
  EXPECT_EQ(crossTab->RemoveValueDef(0), 1);
  EXPECT_EQ(crossTab->ValueDefCount(), 1);
  EXPECT_EQ(crossTab->ColumnGrandTotalCount(), 1);
  EXPECT_EQ(crossTab->RemoveColumnDef(5), -1);
  // The four additions told the designer twice each, which makes 8, and the three removals once
  // each. The call with index 5 removed nothing, returned -1 and told nobody.
  EXPECT_EQ(changes, 11);
}

// The design control hears of every clearing, Assign's included, when no freed definition is
// left: the definitions it counts at that moment are none.
TEST(CrossTabComponent, ClearingOrAssigningTellsTheDesignControlWithNothingLeft) {
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  AddDefinition<TppValueDef>(crossTab, "Q");
  auto* source = new TppCrossTab(&form);
  AddDefinition<TppRowDef>(source, "CITY");
  AddDefinition<TppValueDef>(source, "Q");
  std::vector<Integer> definitions;
  // Counts the definitions at the very moment of the call, which a check after ClearDefinitions or
  // Assign could not do.
  crossTab->OnControlChange = [&definitions](TppCrossTab* aCrossTab) {
    definitions.push_back(aCrossTab->ColumnDefCount() + aCrossTab->RowDefCount() + aCrossTab->ValueDefCount());
  };
  crossTab->ClearDefinitions();
  EXPECT_EQ(definitions, (std::vector<Integer>{0}));
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  // Drops what adding REGION reported, so that the first entry below comes from Assign.
  definitions.clear();
  crossTab->Assign(source);
  ASSERT_FALSE(definitions.empty());
  // Assign clears before it copies, so the first report must see nothing. Later reports may come
  // as the copied definitions join, and their number is left open.
  EXPECT_EQ(definitions.front(), 0);
  EXPECT_EQ(crossTab->RowDefCount(), 1);
  EXPECT_EQ(crossTab->ColumnDefCount(), 0);
  // The vector is declared after the form and so destroyed before it. The form then frees the
  // crosstab, which must not call a lambda that refers to a vector already gone.
  crossTab->OnControlChange = nullptr;
}

TEST(CrossTabComponent, ItsMenuSetsPaginationAndStyleAndOffersConfigureOnlyWithADesigner) {
  EnsureGuiApplication();
  // Only the styles registered here: the standard ones, left by an earlier start-up, come back
  // at the end.
  struct StandardStylesBack {
    // Looked up when the object is built, before the lines below unregister the styles. A style
    // that was not registered stays empty and is not put back.
    std::optional<TppCrossTabRendererClass> standard = ppFindCrossTabRenderer("Standard");
    std::optional<TppCrossTabRendererClass> repeated = ppFindCrossTabRenderer("RepeatedCaptions");
    ~StandardStylesBack() {
      if (standard) ppRegisterCrossTabRenderer(*standard);
      if (repeated) ppRegisterCrossTabRenderer(*repeated);
    }
  } back;
  ppUnRegisterCrossTabRenderer(TppCrossTabRenderer::StaticClass());
  ppUnRegisterCrossTabRenderer(TppCTRendererRepeatCaptions::StaticClass());
  RendererRegistration fixed;
  // Registered second, so it is the second menu item. It has no function to make a renderer, which
  // is enough here because only the first item is clicked.
  ppRegisterCrossTabRenderer({TppCustomCrossTabRenderer::StaticClass(), "Other", "Other cells", nullptr});
  // No configure form either; the library's own, left by an earlier start-up, comes back.
  ConfigureFormBack configureForm;
  UnregisterReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass());
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  std::unique_ptr<TppPopupMenu> menu(crossTab->CreatePopupMenu());
  crossTab->UpdatePopupMenu(menu.get());
  ASSERT_NE(menu->ItemByName("Configure"), nullptr);
  // The item is in the menu in any case; updating the menu only decides whether it shows.
  EXPECT_FALSE(menu->ItemByName("Configure")->Visible());
  ASSERT_NE(menu->ItemByName("Draw"), nullptr);
  TMenuItem* pagination = menu->ItemByName("Pagination");
  ASSERT_NE(pagination, nullptr);
  ASSERT_EQ(pagination->Count(), 2);
  EXPECT_EQ(pagination->Items(0)->Caption(), "Across then Down");
  // The second item is the default, down then across, and carries the check mark before anything
  // is clicked.
  EXPECT_TRUE(pagination->Items(1)->Checked());
  pagination->Items(0)->Click();
  EXPECT_EQ(crossTab->Pagination(), ctptAcrossThenDown);

  TMenuItem* style = menu->ItemByName("Style");
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(style->Count(), 2);
  EXPECT_EQ(style->Items(1)->Caption(), "Other cells");
  style->Items(0)->Click();
  EXPECT_EQ(crossTab->Style(), "Fixed");
  // The check marks are set when the menu is updated, so the click shows in the menu only after
  // another update.
  crossTab->UpdatePopupMenu(menu.get());
  EXPECT_TRUE(style->Items(0)->Checked());
  EXPECT_FALSE(style->Items(1)->Checked());
  // Only this style needs a call of its own. At the end the fixed one unregisters itself first,
  // and then the standard ones come back, because locals are destroyed in reverse order.
  ppUnRegisterCrossTabRenderer(TppCustomCrossTabRenderer::StaticClass());
}

TEST_F(CrossTabPages, AFieldThePipelineLacksCancelsTheReportWithTheCrossTabsMessage) {
  crossTab->SetUserName("Sales");
  // The lookup now fails for TOWN, yet the message expected below names CITY: changing the field
  // name does not change the name under which the crosstab reports the field.
  crossTab->RowDefs(0)->SetFieldName("TOWN");
  try {
    RequestPages(psAll);
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_NE(e.Message().find("CrossTab: Sales references field 'CITY'which is not a field of data pipeline: "),
              std::string::npos)
        << e.Message();
  }
  // The error leaves no half-made matrix, and the calculating state is given up although the
  // calculation ended with an exception.
  EXPECT_EQ(crossTab->Matrix(), nullptr);
  EXPECT_FALSE(crossTab->Calculating());
}

TEST(CrossTabComponent, ScriptsReachItsEventsSettingsAndDefinitionsByName) {
  StartComponentRegistration();
  InitializeCrossTabLibrary();
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppValueDef* sum = AddDefinition<TppValueDef>(crossTab, "Q");
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppCrossTab::StaticClass());
  ASSERT_NE(rtti, nullptr);
  TraPropRec rec;
  // The name is given in lower case on purpose: scripts find properties without regard to case.
  ASSERT_TRUE(rtti->GetPropRec(TppCrossTab::StaticClass(), "ontraverserecord", rec));
  EXPECT_EQ(rec.EventID, 63);
  ASSERT_TRUE(rec.Params);
  ASSERT_EQ(rec.Params->Count(), 2);
  EXPECT_EQ(rec.Params->Strings(1), "aSkipRecord");
  ASSERT_TRUE(rtti->GetPropRec(TppCrossTab::StaticClass(), "Pagination", rec));
  EXPECT_EQ(rec.EnumTypeName, "TppCrossTabPaginationType");
  ASSERT_TRUE(rtti->GetPropRec(TppCrossTab::StaticClass(), "Matrix", rec));
  EXPECT_TRUE(rec.ReadOnly);

  Integer count = -1;
  ASSERT_TRUE(rtti->GetPropValue(crossTab, "ValueDefCount", &count));
  EXPECT_EQ(count, 1);
  // The list holds the index first and the place for the result last. Both are passed by address,
  // and the call writes the definition it finds into result.
  std::unique_ptr<TraParamList> params = rtti->GetParams("ValueDefs");
  ASSERT_EQ(params->Count(), 2);
  Integer index = 0;
  TObject* result = nullptr;
  params->SetParamValue(0, &index);
  params->SetParamValue(1, &result);
  ASSERT_TRUE(rtti->CallMethod(crossTab, "ValueDefs", params.get(), true));
  EXPECT_EQ(result, sum);

  // An enumeration passes through the script interface as a byte holding its ordinal.
  const Byte across = ctptAcrossThenDown;
  EXPECT_TRUE(rtti->SetPropValue(crossTab, "Pagination", &across));
  EXPECT_EQ(crossTab->Pagination(), ctptAcrossThenDown);
  const String unknown = "Nonesuch";
  // The write counts as done because Style exists and can be written; whether the crosstab accepts
  // the name is its own affair, and it keeps "Standard". The writes to Matrix and Modified below
  // return false, as these cannot be written at all.
  EXPECT_TRUE(rtti->SetPropValue(crossTab, "Style", &unknown));
  EXPECT_EQ(crossTab->Style(), "Standard");
  TObject* matrix = nullptr;
  EXPECT_FALSE(rtti->SetPropValue(crossTab, "Matrix", &matrix));
  const Byte yes = 1;
  EXPECT_FALSE(rtti->SetPropValue(crossTab, "Modified", &yes));
}

TEST(CrossTabComponent, ScriptsReachTheDefinitionsElementsAndTotals) {
  StartComponentRegistration();
  InitializeCrossTabLibrary();
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  TppColumnDef* region = AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppValueDef* sum = AddDefinition<TppValueDef>(crossTab, "Q");
  sum->SetCalcType(dcCount);  // no pipeline: nothing numeric to sum
  TraRTTIClass valueRtti = TraRTTIClassRegistry::GetRTTIClass(TppValueDef::StaticClass());
  TraRTTIClass elementRtti = TraRTTIClassRegistry::GetRTTIClass(TppValueCaptionDef::StaticClass());
  TraRTTIClass totalRtti = TraRTTIClassRegistry::GetRTTIClass(TppSubTotal::StaticClass());
  ASSERT_NE(valueRtti, nullptr);
  ASSERT_NE(elementRtti, nullptr);
  ASSERT_NE(totalRtti, nullptr);
  // The caption definition is described by the description of elements in general, and a subtotal
  // by the one for totals.
  EXPECT_EQ(valueRtti->DescriptionClass(), TraTppValueDefRTTI::StaticClass());
  EXPECT_EQ(elementRtti->DescriptionClass(), TraTppElementRTTI::StaticClass());
  EXPECT_EQ(totalRtti->DescriptionClass(), TraTppTotalRTTI::StaticClass());

  // ValueDefs(0).CaptionDef.CalcType: the caption def's published property.
  TObject* captionDef = nullptr;
  ASSERT_TRUE(valueRtti->GetPropValue(sum, "CaptionDef", &captionDef));
  EXPECT_EQ(captionDef, sum->CaptionDef());
  // 99 is no calculation type, so a read that wrote nothing could not pass for the right answer.
  Byte calcType = 99;
  ASSERT_TRUE(elementRtti->GetPropValue(captionDef, "CalcType", &calcType));
  EXPECT_EQ(calcType, dcCount);

  // Top is written and read like Left; Modified marks the crosstab.
  const Integer top = 1234;
  EXPECT_TRUE(valueRtti->SetPropValue(sum, "Top", &top));
  Integer read = 0;
  ASSERT_TRUE(valueRtti->GetPropValue(sum, "Top", &read));
  EXPECT_EQ(read, 1234);
  // Assign leaves its target unmodified, which gives a clean start for showing that the script
  // call on the definition marks the crosstab that holds it.
  auto* fresh = new TppCrossTab(&form);
  fresh->Assign(crossTab);
  ASSERT_FALSE(fresh->Modified());
  TraParamList none;
  // This call takes no parameters and gives no result, hence the empty list and the final false;
  // the calls that fetch a result pass true.
  ASSERT_TRUE(valueRtti->CallMethod(fresh->ValueDefs(0), "Modified", &none, false));
  EXPECT_TRUE(fresh->Modified());

  // Reading Skip asks the report's handler once more.
  struct Handler : TObject {
    int calls = 0;
    void Value(TObject*, TppDimension*, Variant&, bool& skip) {
      ++calls;
      skip = true;
    }
  } handler;
  crossTab->OnGetDimensionValue = TppOnGetDimensionValue(&handler, &Handler::Value);
  TraRTTIClass columnRtti = TraRTTIClassRegistry::GetRTTIClass(TppColumnDef::StaticClass());
  Byte skip = 0;
  ASSERT_TRUE(columnRtti->GetPropValue(region, "Skip", &skip));
  EXPECT_EQ(skip, 1);
  // One read makes exactly one call of the handler, so the answer is asked for at the time and not
  // taken from an earlier one.
  EXPECT_EQ(handler.calls, 1);
  EXPECT_FALSE(columnRtti->SetPropValue(region, "Skip", &skip));

  // A subtotal names its crosstab and value.
  std::unique_ptr<TraParamList> params = totalRtti->GetParams("GetValueDef");
  TObject* result = nullptr;
  params->SetParamValue(0, &result);
  ASSERT_TRUE(totalRtti->CallMethod(region->SubTotals(0), "GetValueDef", params.get(), true));
  EXPECT_EQ(result, sum);
  params = totalRtti->GetParams("CrossTab");
  params->SetParamValue(0, &result);
  ASSERT_TRUE(totalRtti->CallMethod(region->SubTotals(0), "CrossTab", params.get(), true));
  EXPECT_EQ(result, crossTab);
}

// Scripts index the lists as lists: an index outside one is the list index error, never nil.
TEST(CrossTabComponent, ScriptIndexesOutsideAListRaiseTheListIndexErrorAndMovesChangeNothing) {
  InitializeCrossTabLibrary();
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  TppColumnDef* region = AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppColumnDef* city = AddDefinition<TppColumnDef>(crossTab, "CITY");
  AddDefinition<TppRowDef>(crossTab, "DAY");
  AddDefinition<TppValueDef>(crossTab, "Q");
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppCrossTab::StaticClass());
  TraRTTIClass dimensionRtti = TraRTTIClassRegistry::GetRTTIClass(TppColumnDef::StaticClass());
  ASSERT_NE(rtti, nullptr);
  ASSERT_NE(dimensionRtti, nullptr);
  // Each list is tried with its last valid index, one past its end or -1. Two columns make 2 the
  // first wrong index for ColumnDefs; a single value means one total of each kind, so 1 is already
  // outside those lists.
  struct Case {
    TraRTTIClass rtti;
    TObject* object;
    const char* function;
    Integer index;
    TObject* expected;  // null: the list index error
  } cases[] = {
      {rtti, crossTab, "ColumnDefs", 1, city},
      {rtti, crossTab, "ColumnDefs", 2, nullptr},
      {rtti, crossTab, "RowDefs", -1, nullptr},
      {rtti, crossTab, "RowDefs", 1, nullptr},
      {rtti, crossTab, "ValueDefs", 1, nullptr},
      {rtti, crossTab, "ColumnGrandTotals", 0, crossTab->ColumnGrandTotals(0)},
      {rtti, crossTab, "ColumnGrandTotals", 1, nullptr},
      {rtti, crossTab, "RowGrandTotals", 1, nullptr},
      {dimensionRtti, region, "SubTotals", 0, region->SubTotals(0)},
      {dimensionRtti, region, "SubTotals", 1, nullptr},
      {dimensionRtti, region, "SubTotals", -1, nullptr},
  };
  for (const Case& c : cases) {
    // All cases share the same assertions, so the trace is what tells which list and index failed.
    SCOPED_TRACE(std::string(c.function) + "(" + std::to_string(c.index) + ")");
    std::unique_ptr<TraParamList> params = c.rtti->GetParams(c.function);
    ASSERT_EQ(params->Count(), 2);
    Integer index = c.index;
    TObject* result = nullptr;
    params->SetParamValue(0, &index);
    params->SetParamValue(1, &result);
    if (c.expected) {
      EXPECT_TRUE(c.rtti->CallMethod(c.object, c.function, params.get(), true));
      EXPECT_EQ(result, c.expected);
      continue;
    }
    try {
      c.rtti->CallMethod(c.object, c.function, params.get(), true);
      ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(c.index) + ")");
    }
    // The error comes before the result is written, so the null set above is still there.
    EXPECT_EQ(result, nullptr);
  }

  // Moving to an index outside the list raises the same error and leaves the order alone.
  crossTab->SetModified(false);
  // With two columns the valid targets are 0 and 1. The target has to be checked before the
  // definition is taken out, or a refused move would lose it or change the order.
  for (int to : {2, -1}) {
    EXPECT_THROW(crossTab->MoveDefinition(region, to), EListError) << to;
    EXPECT_EQ(crossTab->ColumnDefs(0), region);
    EXPECT_EQ(crossTab->ColumnDefs(1), city);
    EXPECT_FALSE(crossTab->Modified());
  }
  crossTab->MoveDefinition(region, 1);
  EXPECT_EQ(crossTab->ColumnDefs(0), city);
  EXPECT_EQ(crossTab->ColumnDefs(1), region);
}

// The designer's texts come from the message table.
TEST(CrossTabComponent, TheDesignersTextsResolveByNumber) {
  EnsureGuiApplication();
  InitializeCrossTabLibrary();
  const std::pair<int, const char*> texts[] = {{659, "new column"}, {660, "new row"},  {661, "new value"},
                                               {1109, "First"},     {1110, "Last"},    {667, "Sort Asc"},
                                               {668, "Sort Desc"},  {695, "CrossTab"}, {1139, "Repeated Captions"}};
  for (const auto& [number, text] : texts) EXPECT_EQ(ppLoadStr(number), text) << number;
}

namespace {

// A configure form of the test's own: what it was given, and whether it is gone.
class TTestCrossTabForm : public TppCustomCrossTabDesignerForm {
  KOVAR_CLASS(TTestCrossTabForm, TppCustomCrossTabDesignerForm)
  using TppCustomCrossTabDesignerForm::TppCustomCrossTabDesignerForm;
  // Counts in a static member because the form is gone by the time the test asks. The test
  // compares with the count before, so forms freed earlier do not matter.
  ~TTestCrossTabForm() override { ++freed; }
  static inline int freed = 0;
};

}  // namespace

TEST_F(CrossTabPages, ConfigureShowsTheRegisteredFormWithTheCrossTabItsReportAndTheMainReportsLanguage) {
  EnsureGuiApplication();
  ConfigureFormBack configureForm;
  RegisterReplaceableForm(TppCustomCrossTabDesignerForm::StaticClass(), TTestCrossTabForm::StaticClass());
  // Three differing facts are set up: main report in language 3, child report in language 1, and
  // one crosstab in each. The inner form must then show the child as its report but the main
  // report's language.
  report->SetLanguageIndex(3);
  // A second crosstab in a subreport whose own report speaks another language.
  auto* subReport = new TppSubReport(&form);
  subReport->SetBand(crossTab->Band());
  subReport->CreateReport(report);
  TppChildReport* child = subReport->Report();
  child->SetLanguageIndex(1);
  auto* childDetail = new TppDetailBand(&form);
  childDetail->SetReport(child);
  auto* inner = new TppCrossTab(&form);
  inner->SetBand(childDetail);

  struct Shown {
    TObject* crossTab;
    TComponent* report;
    Integer language;
  };
  std::vector<Shown> shown;
  // Answers the dialog in place of a user. It notes what the form holds while it is open, as the
  // form is freed once it closes, and closes it with OK.
  TModalResponderScope responder([&](TModalRequest& r) {
    ASSERT_EQ(r.Kind, mkForm);
    auto* dialog = dynamic_cast<TTestCrossTabForm*>(r.Subject);
    ASSERT_NE(dialog, nullptr);
    shown.push_back({dialog->CrossTab, dialog->Report(), dialog->LanguageIndex()});
    dialog->SetModalResult(mrOk);
  });
  // The menu offers it now that a form is registered.
  std::unique_ptr<TppPopupMenu> menu(crossTab->CreatePopupMenu());
  crossTab->UpdatePopupMenu(menu.get());
  ASSERT_NE(menu->ItemByName("Configure"), nullptr);
  EXPECT_TRUE(menu->ItemByName("Configure")->Visible());
  const int freedBefore = TTestCrossTabForm::freed;
  // The first form is opened through the menu item, the second by calling Configure directly; both
  // ways lead to the same registered form.
  menu->ItemByName("Configure")->Click();
  inner->Configure();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].crossTab, crossTab);
  EXPECT_EQ(shown[0].report, report);
  EXPECT_EQ(shown[0].language, 3);
  EXPECT_EQ(shown[1].crossTab, inner);
  EXPECT_EQ(shown[1].report, child);
  EXPECT_EQ(shown[1].language, 3);
  // Each opening makes a form of its own and frees it afterwards.
  EXPECT_EQ(TTestCrossTabForm::freed - freedBefore, 2);
}

// A stored layout may ask for the sum of a field that holds no numbers: the calculation stops
// before any cell is made, naming the crosstab, the calculation and the field.
TEST_F(CrossTabPages, AStoredSumOfAMemoFieldStopsTheReportNamingTheCalculation) {
  // The pipeline is closed before its fields and records are replaced.
  sales->Close();
  sales->DefineField("NOTE", dtMemo, 20);
  sales->SetData({"REGION", "CITY", "Q", "NOTE"}, {{Variant("East"), Variant("Boston"), Variant(1), Variant("x")}});
  crossTab->SetUserName("Sales");
  TppValueDef* note = AddDefinition<TppValueDef>(crossTab, "NOTE");
  // As a layout stores it: the calc type is read without the pipeline's check.
  note->CaptionDef()->SetComponentState(csReading, true);
  // The check of the calculation type lies with the caption definition, which stores it. So that
  // is the object put into the reading state, and only around this call, as the report must meet
  // an ordinary definition.
  note->SetCalcType(dcSum);
  note->CaptionDef()->SetComponentState(csReading, false);
  // If the sum had been replaced by another calculation, the report would have nothing to object
  // to and the rest would test nothing.
  ASSERT_EQ(note->CalcType(), dcSum);
  try {
    RequestPages(psAll);
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_NE(e.Message().find("CrossTab: Sales cannot calculate Sum of field 'NOTE'."), std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(crossTab->Matrix(), nullptr);
  EXPECT_FALSE(crossTab->Calculating());
}

namespace {

// Lists the cells row by row as text; GetValue takes the column first. Being copies, the texts
// stay valid when a later calculation makes a new matrix.
std::vector<std::string> CellTexts(const TppMatrix& m) {
  std::vector<std::string> cells;
  for (Integer row = 0; row < m.RowCount(); ++row)
    for (Integer column = 0; column < m.ColumnCount(); ++column) cells.push_back(VarToStr(m.GetValue(column, row)));
  return cells;
}

// Counts the events delivered to it: only a message pump on its own thread delivers them.
class TPumpWitness : public QObject {
 public:
  // Counts events of every kind and reports them as handled.
  bool event(QEvent*) override {
    ++delivered;
    return true;
  }
  int delivered = 0;
};

}  // namespace

// Background printing calculates on a worker thread: the same grid, the status kept with the
// engine, and never a message pump there.
TEST_F(CrossTabPages, AWorkerThreadCalculatesTheSameGridWithoutPumpingMessages) {
  EnsureGuiApplication();
  std::vector<std::vector<Variant>> records;
  // Record 0 goes to West and City0, record 1 to East and City1, and so on over two regions and
  // seven cities. With 250 records the last one does not fall on the record the status names at
  // the end, 200, so the status is not written for each record.
  for (int i = 0; i < 250; ++i)
    records.push_back({Variant(i % 3 ? "East" : "West"), Variant("City" + std::to_string(i % 7)), Variant(i)});
  sales->SetData({"REGION", "CITY", "Q"}, records);
  crossTab->Engine()->Calculate();
  ASSERT_NE(crossTab->Matrix(), nullptr);
  const std::vector<std::string> onTheGuiThread = CellTexts(*crossTab->Matrix());

  // Starts at -1, so that a worker that never got as far as counting is not taken for one that
  // delivered nothing.
  int delivered = -1;
  std::vector<std::string> onTheWorker;
  String status;
  std::thread worker([&] {
    // Created on the worker, because a Qt object belongs to the thread that creates it and its
    // posted events are delivered there. An event is already waiting when the calculation starts,
    // so any pump during it would deliver that event and raise the count.
    TPumpWitness witness;
    QCoreApplication::postEvent(&witness, new QEvent(QEvent::User));
    crossTab->Engine()->Calculate();
    // Copied out here because the witness is destroyed when the thread function ends.
    delivered = witness.delivered;
    if (crossTab->Matrix()) onTheWorker = CellTexts(*crossTab->Matrix());
    status = crossTab->Engine()->StatusText();
  });
  // The worker writes to the test's own variables, so none of them may be read before it has
  // finished.
  worker.join();
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(onTheWorker, onTheGuiThread);
  EXPECT_EQ(status, "Calculating Crosstab: Record 200.");
}

// Scripts write an enumeration only within its type, and an element's font only with a font.
TEST(CrossTabComponent, ScriptWritesOutsideAnEnumerationOrWithoutAFontChangeNothing) {
  InitializeCrossTabLibrary();
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  TppColumnDef* region = AddDefinition<TppColumnDef>(crossTab, "REGION");
  TppValueDef* count = AddDefinition<TppValueDef>(crossTab, "Q");
  count->SetCalcType(dcCount);
  crossTab->SetModified(false);
  auto rtti = [](TObject* object) { return TraRTTIClassRegistry::GetRTTIClass(object->ClassType()); };
  // Each ordinal lies beyond the last value of its type. Alignment, for example, has three values,
  // 0 to 2, and is given 3.
  struct Case {
    TObject* object;
    const char* name;
    Byte ordinal;
  } cases[] = {{crossTab, "Pagination", 5},
               {region, "SortType", 2},
               {region, "NullOrder", 3},
               {region, "Alignment", 3},
               {count->CaptionDef(), "CalcType", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraRTTIClass description = rtti(c.object);
    ASSERT_NE(description, nullptr);
    // Read before and after, so that the test needs no knowledge of the defaults; a write that was
    // refused and yet stored would show as a difference.
    Byte before = 99, after = 99;
    ASSERT_TRUE(description->GetPropValue(c.object, c.name, &before));
    EXPECT_FALSE(description->SetPropValue(c.object, c.name, &c.ordinal));
    ASSERT_TRUE(description->GetPropValue(c.object, c.name, &after));
    EXPECT_EQ(after, before);
  }
  TObject* noFont = nullptr;
  TppFont* font = region->Font();
  const String fontName = font->Name();
  EXPECT_FALSE(rtti(region)->SetPropValue(region, "Font", &noFont));
  // The element must keep the same font object with the same name: neither replaced by nil nor
  // overwritten.
  EXPECT_EQ(region->Font(), font);
  EXPECT_EQ(region->Font()->Name(), fontName);
  EXPECT_FALSE(crossTab->Modified());
}

// Each description lists its own names after the inherited ones, in their order; the
// crosstab's lists only what the stretchable's does.
TEST(CrossTabComponent, ScriptPropertyListsHoldTheirNamesAfterTheInheritedOnes) {
  InitializeCrossTabLibrary();
  // Returns the last count names of the list, so the inherited ones before them need not be
  // spelled out. If the list is shorter, the start is held at 0 and the whole list comes back,
  // which fails the comparison instead of reading before the beginning.
  auto tail = [](TClass cls, std::size_t count) {
    TraPropList list;
    TraRTTIClassRegistry::GetRTTIClass(cls)->GetPropList(cls, &list);
    std::vector<std::string> names;
    for (int i = std::max(0, list.Count() - static_cast<int>(count)); i < list.Count(); ++i) names.push_back(list[i]);
    return names;
  };
  const std::vector<std::string> element{"Alignment", "Color",   "DisplayFormat", "ElementIndex", "Font",
                                         "Height",    "Left",    "Top",           "Width",        "TextHeight",
                                         "TextWidth", "Visible", "GetName",       "GetDataType",  "GetDesignName",
                                         "HasDisplayFormat", "Modified"};
  EXPECT_EQ(tail(TppTotalDef::StaticClass(), element.size()), element);
  // The expected lists grow as the descriptions inherit: 17 names for an element, 12 more for a
  // dimension, and CaptionDef as the thirtieth for a value. A name added to the element's
  // description must therefore be added to the first list only.
  std::vector<std::string> dimension = element;
  for (const char* name : {"NullOrder", "Skip", "SkipNulls", "SubTotalCount", "SubTotals", "SortType", "Clear",
                           "GetCaption", "GetFieldDataType", "GetIndex", "GetValue", "ShowSubTotals"})
    dimension.push_back(name);
  EXPECT_EQ(tail(TppRowDef::StaticClass(), dimension.size()), dimension);
  std::vector<std::string> value = dimension;
  value.push_back("CaptionDef");
  EXPECT_EQ(tail(TppValueDef::StaticClass(), value.size()), value);
  EXPECT_EQ(tail(TppGrandTotal::StaticClass(), 4), (std::vector<std::string>{"CaptionDef", "TotalDef", "CrossTab",
                                                                              "GetValueDef"}));
  TraPropList own, inherited;
  TraRTTIClassRegistry::GetRTTIClass(TppCrossTab::StaticClass())->GetPropList(TppCrossTab::StaticClass(), &own);
  // Asks the stretchable's description directly, with the crosstab's class, so both lists are made
  // for the same class. The last check rules out that they agree only because both are empty.
  raRTTIClassOf<TraTppStretchableRTTI>()->GetPropList(TppCrossTab::StaticClass(), &inherited);
  EXPECT_EQ(own.Text(), inherited.Text());
  EXPECT_GT(own.Count(), 0);
}
