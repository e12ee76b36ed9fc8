// A crosstab in the text form of layouts: what it writes, against text worked out by hand from
// its published properties and the order in which it hands over its definitions, and a layout
// cut short, whose missing totals are made when it is loaded.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Every element writes its colour and its font (neither has a stored default; the font is
// Arial 10 in the library's default colour, its default character set not written);
// alignments, visibility, null order, sort type and Skip Nulls only where they differ from their
// defaults; empty texts not at all. The crosstab's lengths: 19 screen pixels of height are
// 19 * 25400 / 96 = 5027 thousandths of a millimetre, a stretchable's 185 pixels of width 48948;
// a component's band type starts as the detail band's, 4. Its children come as column grand
// totals, row grand totals, column defs, row defs and value defs; a total hands over its caption
// def, then its total def.
#define CT_FONT(indent)                       \
  indent "Font.Color = clWindowText\r\n"      \
  indent "Font.Name = 'Arial'\r\n"            \
  indent "Font.Size = 10\r\n"                 \
  indent "Font.Style = []\r\n"

const char* const kYearByAmount =
    "object ppCrossTab1: TppCrossTab\r\n"
    "  UserName = 'CrossTab1'\r\n"
    "  Stretch = True\r\n"
    "  Style = 'Standard'\r\n"
    "  mmHeight = 5027\r\n"
    "  mmLeft = 0\r\n"
    "  mmTop = 0\r\n"
    "  mmWidth = 48948\r\n"
    "  BandType = 4\r\n"
    "  mmBottomOffset = 0\r\n"
    "  mmOverFlowOffset = 0\r\n"
    "  mmStopPosition = 0\r\n"
    "  object TppGrandTotal\r\n"
    "    ChildType = 6\r\n"
    "    object TppTotalCaptionDef\r\n"
    "      Alignment = taRightJustify\r\n"
    "      Color = clWhite\r\n"
    CT_FONT("      ")
    "    end\r\n"
    "    object TppTotalDef\r\n"
    "      Color = clWhite\r\n"
    CT_FONT("      ")
    "    end\r\n"
    "  end\r\n"
    "  object TppGrandTotal\r\n"
    "    ChildType = 7\r\n"
    "    object TppTotalCaptionDef\r\n"
    "      Color = clWhite\r\n"
    CT_FONT("      ")
    "    end\r\n"
    "    object TppTotalDef\r\n"
    "      Color = clWhite\r\n"
    CT_FONT("      ")
    "    end\r\n"
    "  end\r\n"
    "  object TppColumnDef\r\n"
    "    Color = clWhite\r\n"
    "    FieldAlias = 'Year'\r\n"
    "    FieldName = 'Year'\r\n"
    CT_FONT("    ")
    "    object TppSubTotal\r\n"
    "      ChildType = 5\r\n"
    "      object TppTotalCaptionDef\r\n"
    "        Color = clWhite\r\n"
    CT_FONT("        ")
    "      end\r\n"
    "      object TppTotalDef\r\n"
    "        Color = clWhite\r\n"
    CT_FONT("        ")
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object TppValueDef\r\n"
    "    Color = clWhite\r\n"
    "    FieldAlias = 'Amount'\r\n"
    "    FieldName = 'Amount'\r\n"
    CT_FONT("    ")
    "    object TppValueCaptionDef\r\n"
    "      CalcType = dcSum\r\n"
    "      Color = clWhite\r\n"
    CT_FONT("      ")
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

#undef CT_FONT

}  // namespace

TEST(CrossTabLayout, OneColumnAndOneValueWriteExactlyTheirPublishedProperties) {
  InitializeCrossTabLibrary();
  TComponent form(nullptr);
  auto* crossTab = new TppCrossTab(&form);
  crossTab->SetName("ppCrossTab1");
  crossTab->SetUserName("CrossTab1");
  AddDefinition<TppColumnDef>(crossTab, "Year");
  AddDefinition<TppValueDef>(crossTab, "Amount");
  EXPECT_EQ(ComponentToText(crossTab), kYearByAmount);
}

namespace {

// Two values (the second formatted), but only one column grand total (hidden), three row grand
// totals, a column def without subtotals and a row def with one hidden subtotal.
const char* const kShortLayout =
    "object ppCrossTab1: TppCrossTab\r\n"
    "  object TppGrandTotal\r\n"
    "    ChildType = 6\r\n"
    "    object TppTotalCaptionDef\r\n"
    "      Visible = False\r\n"
    "    end\r\n"
    "    object TppTotalDef\r\n"
    "      Visible = False\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object TppGrandTotal\r\n"
    "    ChildType = 7\r\n"
    "  end\r\n"
    "  object TppGrandTotal\r\n"
    "    ChildType = 7\r\n"
    "  end\r\n"
    "  object TppGrandTotal\r\n"
    "    ChildType = 7\r\n"
    "  end\r\n"
    "  object TppColumnDef\r\n"
    "    FieldAlias = 'REGION'\r\n"
    "    FieldName = 'REGION'\r\n"
    "  end\r\n"
    "  object TppRowDef\r\n"
    "    FieldAlias = 'CITY'\r\n"
    "    FieldName = 'CITY'\r\n"
    "    object TppSubTotal\r\n"
    "      ChildType = 5\r\n"
    "      object TppTotalCaptionDef\r\n"
    "        Visible = False\r\n"
    "      end\r\n"
    "      object TppTotalDef\r\n"
    "        Visible = False\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object TppValueDef\r\n"
    "    FieldAlias = 'Q'\r\n"
    "    FieldName = 'Q'\r\n"
    "  end\r\n"
    "  object TppValueDef\r\n"
    "    DisplayFormat = '#,0.00'\r\n"
    "    FieldAlias = 'Q'\r\n"
    "    FieldName = 'Q'\r\n"
    "    object TppValueCaptionDef\r\n"
    "      CalcType = dcAverage\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

TEST(CrossTabLayout, ALayoutShortOfTotalsGetsThemWhenLoadedAndKeepsItsSurplus) {
  InitializeCrossTabLibrary();
  std::unique_ptr<TComponent> read(ComponentFromText(kShortLayout));
  auto* crossTab = dynamic_cast<TppCrossTab*>(read.get());
  ASSERT_NE(crossTab, nullptr);
  ASSERT_EQ(crossTab->ValueDefCount(), 2);
  EXPECT_FALSE(crossTab->Modified());

  // The column grand totals follow the first one: hidden, right-justified, formatted as their value.
  ASSERT_EQ(crossTab->ColumnGrandTotalCount(), 2);
  TppGrandTotal* columnTotal = crossTab->ColumnGrandTotals(1);
  EXPECT_FALSE(columnTotal->GetVisible());
  EXPECT_FALSE(columnTotal->TotalDef()->Visible());
  EXPECT_EQ(columnTotal->CaptionDef()->Alignment(), taRightJustify);
  EXPECT_EQ(columnTotal->TotalDef()->DisplayFormat(), "#,0.00");
  EXPECT_EQ(columnTotal->ChildType(), ctctColumnGrandTotal);
  EXPECT_EQ(columnTotal->GetValueDef(), crossTab->ValueDefs(1));
  // Three row grand totals for two values: all kept.
  EXPECT_EQ(crossTab->RowGrandTotalCount(), 3);

  // A dimension without subtotals gets visible ones; one with a hidden subtotal, hidden ones.
  TppColumnDef* region = crossTab->ColumnDefs(0);
  ASSERT_EQ(region->SubTotalCount(), 2);
  EXPECT_TRUE(region->SubTotals(0)->GetVisible());
  EXPECT_TRUE(region->SubTotals(1)->GetVisible());
  EXPECT_EQ(region->SubTotals(0)->TotalDef()->DisplayFormat(), "");
  EXPECT_EQ(region->SubTotals(1)->TotalDef()->DisplayFormat(), "#,0.00");
  TppRowDef* city = crossTab->RowDefs(0);
  ASSERT_EQ(city->SubTotalCount(), 2);
  EXPECT_FALSE(city->SubTotals(1)->GetVisible());
  EXPECT_EQ(city->SubTotals(1)->GetValueDef(), crossTab->ValueDefs(1));
  EXPECT_EQ(city->SubTotals(1)->Owner(), city);

  // It calculates: every total the engine looks for is there.
  TppRowsPipeline sales;
  UseSales(&sales, {Sale("East", "Boston", 1), Sale("West", "NY", 2)});
  crossTab->SetDataPipeline(&sales);
  crossTab->Engine()->Calculate();
  ASSERT_NE(crossTab->Matrix(), nullptr);
  EXPECT_GT(crossTab->Matrix()->RowCount(), 0);
  crossTab->SetDataPipeline(nullptr);

  // Written again, the layout carries the totals made.
  std::unique_ptr<TComponent> again(ComponentFromText(ComponentToText(crossTab)));
  auto* back = dynamic_cast<TppCrossTab*>(again.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ColumnGrandTotalCount(), 2);
  EXPECT_EQ(back->ColumnDefs(0)->SubTotalCount(), 2);
  EXPECT_EQ(ComponentToText(back), ComponentToText(crossTab));
}
