// The auto layout of a drop from the data tree, on a real report over a rows pipeline, through
// the installed layout factory. Text measures 5 pixels a character and as high as the font's
// point size, so every position below is worked out by hand: a label is its caption's width + 4
// wide and as high as its font; a field is its display width x 5 + 4 wide.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/toolwindows/AutoLayout.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/Shape.h"
#include "report/engine/Text.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

class TPointSizeMetrics : public IppWizardTextMetrics {
 public:
  Integer TextWidth(TFont*, const String& aText) override { return 5 * static_cast<Integer>(aText.size()); }
  Integer TextHeight(TFont* aFont, const String&) override { return aFont->Size(); }
};

struct TBox {
  Integer left, top, width, height;
  bool operator==(const TBox&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TBox& b) {
  return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
TBox BoxOf(TppComponent* c) { return {c->spLeft(), c->spTop(), c->spWidth(), c->spHeight()}; }

class AutoLayoutTest : public ::testing::Test {
 protected:
  AutoLayoutTest() {
    EnsureGuiApplication();
    ppSetWizardTextMetrics(&metrics);
    // The plain factory, whatever another suite left installed.
    ppSetLayoutFactory(&factory);
    pipeline = new TppRowsPipeline(&owner);
    pipeline->SetName("plPay");
    pipeline->SetAutoCreateFields(false);
    pipeline->SetData({"DEPT", "NAME", "AMOUNT"}, {{Variant("A"), Variant("Ann"), Variant("12")}});
    // Labels: "DEPT" 24, "NAME" 24, "Amount Paid" 59. Fields: 24, 54, 34.
    dept = Define("DEPT", 4, taLeftJustify, "DEPT");
    name = Define("NAME", 10, taLeftJustify, "NAME");
    amount = Define("AMOUNT", 6, taRightJustify, "Amount Paid");
    report = new TppReport(&owner);
    report->SetDataPipeline(pipeline);
    // 3 inches of printable width: bands 288 pixels wide.
    ppSetPageSize(report->PageDef(), 101600, 279400, 12700);
    report->CreateDefaultBands();
    header = report->FindBand(ppBandKindNo::Header);
    detail = report->FindBand(ppBandKindNo::Detail);
    footer = report->FindBand(ppBandKindNo::Footer);
    header->SetSpHeight(40);
    detail->SetSpHeight(30);
    footer->SetSpHeight(30);
    labelFont.SetName("Arial");
    labelFont.SetSize(10);
    labelFont.SetStyle({fsBold});
    fieldFont.SetName("Arial");
    fieldFont.SetSize(10);
    choice.LabelFont = &labelFont;
    choice.FieldFont = &fieldFont;
  }
  ~AutoLayoutTest() override {
    ppSetLayoutFactory(previousFactory);
    ppSetWizardTextMetrics(nullptr);
  }

  TppField* Define(const String& aName, Integer aWidth, TAlignment aAlignment, const String& aAlias) {
    TppField* field = pipeline->GetField(pipeline->DefineField(aName, dtString, aWidth));
    field->SetDisplayWidth(aWidth);
    field->SetAlignment(aAlignment);
    field->SetFieldAlias(aAlias);
    return field;
  }
  // Drops the fields, picked in this order, at (x, y) of the band.
  void Drop(TppBand* aBand, Integer aX, Integer aY, const std::vector<TppField*>& aFields) {
    created.clear();
    ppCreateAutoLayout(aBand, aX, aY, aFields, choice, created);
  }
  // The created components of a kind, in creation order.
  template <class T>
  std::vector<TppComponent*> Created() const {
    std::vector<TppComponent*> found;
    for (TppComponent* c : created)
      if (c->Is<T>()) found.push_back(c);
    return found;
  }
  std::vector<TBox> Boxes(const std::vector<TppComponent*>& aList) const {
    std::vector<TBox> boxes;
    for (TppComponent* c : aList) boxes.push_back(BoxOf(c));
    return boxes;
  }

  TPointSizeMetrics metrics;
  const TppLayoutFactory* previousFactory = ppLayoutFactory();
  TppLayoutFactory factory;
  TComponent owner{nullptr};
  TppRowsPipeline* pipeline = nullptr;
  TppField *dept = nullptr, *name = nullptr, *amount = nullptr;
  TppReport* report = nullptr;
  TppBand *header = nullptr, *detail = nullptr, *footer = nullptr;
  TFont labelFont, fieldFont;
  TppAutoLayoutChoice choice;
  std::vector<TppComponent*> created;
};

TEST_F(AutoLayoutTest, TabularPutsLabelsInARowInPickingOrderWithFieldsBelowInColumnsAsWideAsTheWider) {
  ASSERT_EQ(fieldFont.Height(), -13) << "10 points at 96 pixels an inch";
  Drop(header, 10, 5, {amount, dept, name});
  const auto labels = Created<TppLabel>();
  const auto fields = Created<TppDBText>();
  ASSERT_EQ(created.size(), 6u);
  EXPECT_EQ(created, (std::vector<TppComponent*>{labels[0], fields[0], labels[1], fields[1], labels[2], fields[2]}));
  EXPECT_EQ(labels[0]->StoredCaption(), "Amount Paid");
  EXPECT_EQ(labels[1]->StoredCaption(), "DEPT");
  EXPECT_EQ(fields[2]->DataField(), "NAME");
  // Columns: max(59, 34) = 59, max(24, 24) = 24, max(24, 54) = 54; x 10, 10 + 59 + 4 = 73,
  // 73 + 24 + 4 = 101. Fields: the 40-high band holds them (40 - (13 + 3) = 24 >= the label
  // bottom 15), so they go to 15 + 5 = 20.
  EXPECT_EQ(Boxes(labels), (std::vector<TBox>{{10, 5, 59, 10}, {73, 5, 24, 10}, {101, 5, 54, 10}}));
  EXPECT_EQ(Boxes(fields), (std::vector<TBox>{{10, 20, 59, 10}, {73, 20, 24, 10}, {101, 20, 54, 10}}));
  for (TppComponent* c : created) EXPECT_EQ(c->Band(), header);
  EXPECT_TRUE(labels[0]->Font()->Style().Contains(fsBold));
  EXPECT_FALSE(fields[0]->Font()->Style().Contains(fsBold));
}

TEST_F(AutoLayoutTest, TabularFramesSitTwoPixelsOutAndBehindAndTheCreatedListGoesPerField) {
  choice.LabelGrid = choice.FieldGrid = true;
  // Label 0 may go no lower than 40 - 10 - 2 = 28.
  Drop(header, 10, 33, {dept, name});
  ASSERT_EQ(created.size(), 8u);
  const std::vector<TppComponent*>& c = created;
  EXPECT_TRUE(c[0]->Is<TppLabel>() && c[1]->Is<TppShape>() && c[2]->Is<TppDBText>() && c[3]->Is<TppShape>());
  EXPECT_EQ(BoxOf(c[0]), (TBox{10, 28, 24, 10}));
  EXPECT_EQ(BoxOf(c[1]), (TBox{8, 26, 28, 14}));
  // The label's bottom 38 is below 40 - 16 = 24: the fields go to the detail band at y 2, and
  // their frames, alone in their band, take its height.
  EXPECT_EQ(c[2]->Band(), detail);
  EXPECT_EQ(BoxOf(c[2]), (TBox{10, 2, 24, 10}));
  EXPECT_EQ(c[3]->Band(), detail);
  EXPECT_TRUE(c[3]->ParentHeight());
  EXPECT_EQ(c[3]->spHeight(), 30);
  EXPECT_EQ(c[3]->spLeft(), 8);
  EXPECT_EQ(c[3]->spWidth(), 28);
  EXPECT_EQ(BoxOf(c[6]), (TBox{38, 2, 54, 10}));
  // Every frame lies behind the components of its band.
  for (TppComponent* shape : Created<TppShape>()) {
    for (TppComponent* other : created) {
      if (!other->Is<TppShape>() && other->Band() == shape->Band()) {
        EXPECT_LT(shape->Band()->IndexOfObject(shape), shape->Band()->IndexOfObject(other));
      }
    }
  }
}

TEST_F(AutoLayoutTest, TabularInTheLastBandKeepsTheFieldsAndFramesThemToTheirHeight) {
  choice.FieldGrid = true;
  // Label bottom 28 is below 30 - 16 = 14, but the footer is the last band: the fields stay,
  // at 30 - 4 = 26 as the band is lower than 28 + 5.
  ASSERT_EQ(report->IndexOfBand(footer), report->BandCount() - 1);
  Drop(footer, 10, 18, {dept});
  const auto fields = Created<TppDBText>();
  const auto shapes = Created<TppShape>();
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->Band(), footer);
  EXPECT_EQ(BoxOf(fields[0]), (TBox{10, 26, 24, 10}));
  EXPECT_FALSE(shapes[0]->ParentHeight());
  EXPECT_EQ(BoxOf(shapes[0]), (TBox{8, 24, 28, 14}));
}

TEST_F(AutoLayoutTest, ARowThatWouldPassTheRightEdgeContinuesTenPixelsBeforeIt) {
  // 200, 200 + 59 + 4 = 263, then 263 + 24 + 4 = 291 passes 288: 278, overlapping.
  Drop(header, 200, 5, {amount, dept, name});
  EXPECT_EQ(Boxes(Created<TppLabel>()), (std::vector<TBox>{{200, 5, 59, 10}, {263, 5, 24, 10}, {278, 5, 54, 10}}));
  EXPECT_EQ(Boxes(Created<TppDBText>()), (std::vector<TBox>{{200, 20, 59, 10}, {263, 20, 24, 10}, {278, 20, 54, 10}}));
}

TEST_F(AutoLayoutTest, LabelsOrFieldsAloneAndNoFieldsAtAll) {
  choice.CreateFields = false;
  choice.LabelGrid = true;
  Drop(header, 10, 5, {amount, dept});
  // Labels keep their own widths without fields: 10, 10 + 59 + 4 = 73.
  ASSERT_EQ(created.size(), 4u);
  EXPECT_TRUE(Created<TppDBText>().empty());
  EXPECT_EQ(Boxes(Created<TppLabel>()), (std::vector<TBox>{{10, 5, 59, 10}, {73, 5, 24, 10}}));
  EXPECT_EQ(Boxes(Created<TppShape>()), (std::vector<TBox>{{8, 3, 63, 14}, {71, 3, 28, 14}}));

  choice = {&labelFont, &fieldFont, false, true, false, true, 1};
  Drop(detail, 10, 27, {name});
  // No label: y comes up to 30 - 16 = 14; the frame takes the band's height.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(BoxOf(created[0]), (TBox{10, 14, 54, 10}));
  EXPECT_TRUE(created[1]->ParentHeight());
  EXPECT_EQ(created[1]->spHeight(), 30);

  const int before = header->GetObjectCount();
  Drop(header, 10, 5, {});
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(header->GetObjectCount(), before);
}

TEST_F(AutoLayoutTest, VerticalPutsLeftAlignedLabelsInAColumnAndFieldsBesideThemRowByRow) {
  choice.LayoutType = 0;
  choice.LabelGrid = choice.FieldGrid = true;
  labelFont.SetSize(14);  // labels 14 high, fields 10: every row is 14 high
  Drop(detail, 10, 5, {amount, dept, name});
  const auto labels = Created<TppLabel>();
  const auto fields = Created<TppDBText>();
  ASSERT_EQ(labels.size(), 3u);
  // Labels as wide as the widest (59), their bottoms on the rows' bottoms 19, 37, 55.
  EXPECT_EQ(Boxes(labels), (std::vector<TBox>{{10, 5, 59, 14}, {10, 23, 59, 14}, {10, 41, 59, 14}}));
  // Fields at 10 + 59 + 4 = 73, ending on the rows' bottoms, their own widths.
  EXPECT_EQ(Boxes(fields), (std::vector<TBox>{{73, 9, 34, 10}, {73, 27, 24, 10}, {73, 45, 54, 10}}));
  for (TppComponent* c : labels) EXPECT_EQ(c->Alignment(), taLeftJustify);
  EXPECT_EQ(fields[0]->Alignment(), taLeftJustify);
  // Frames: row height + 4 high, ending at the component's bottom; label frames the label's
  // width + 4, field frames the widest field's (54) + 4.
  const auto shapes = Created<TppShape>();
  ASSERT_EQ(shapes.size(), 6u);
  EXPECT_EQ(BoxOf(shapes[0]), (TBox{8, 1, 63, 18}));
  EXPECT_EQ(BoxOf(shapes[1]), (TBox{71, 1, 58, 18}));
  EXPECT_EQ(BoxOf(shapes[5]), (TBox{71, 37, 58, 18}));
}

}  // namespace
