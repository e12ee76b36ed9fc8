// The report wizard's generation on a real report over a rows pipeline: where fields, labels,
// lines and shapes go for the layouts, what the styles set, how fields that are too wide shrink
// or wrap, and the pages the generated report prints. Text measures with fixed metrics (5 pixels
// a character, 10 high), so every position below is worked out by hand from the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/wizards/ReportWizard.h"
#include "report/designer/tests/StartupWizards.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBImage.h"
#include "report/engine/DBText.h"
#include "report/engine/Memo.h"
#include "report/engine/Field.h"
#include "report/engine/Group.h"
#include "report/engine/Line.h"
#include "report/engine/Report.h"
#include "report/engine/Shape.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

class TFixedWizardMetrics : public IppWizardTextMetrics {
 public:
  Integer TextWidth(TFont*, const String& aText) override { return 5 * static_cast<Integer>(aText.size()); }
  Integer TextHeight(TFont*, const String&) override { return 10; }
};

// Screen pixels to thousandths of a millimetre at 96 pixels per inch.
Integer Mm(Integer aPixels) { return static_cast<Integer>(std::lround(aPixels * 25400.0 / 96.0)); }

struct TBox {
  Integer left, top, width, height;
  bool operator==(const TBox&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TBox& b) {
  return out << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
TBox BoxOf(TppComponent* c) { return {c->spLeft(), c->spTop(), c->spWidth(), c->spHeight()}; }

// The designer's side of a run: the pipeline's fields and the report to fill.
class TWizardHost : public TObject {
  KOVAR_CLASS(TWizardHost, TObject)
  TWizardHost() = default;
  void GetFields(TObject*, const String&, TStrings* aList) {
    for (TppField* field : Fields) aList->AddObject(field->FieldAlias(), field);
  }
  void CreateReport(TObject*, const String&, TppCustomReport*& aReport) { aReport = Report; }
  std::vector<TppField*> Fields;
  TppCustomReport* Report = nullptr;
};

class ReportWizardFixture : public ::testing::Test {
 protected:
  TStartupWizardsBack wizardsBack;
  ReportWizardFixture() {
    EnsureGuiApplication();
    RegisterReportWizards();
    ppSetWizardTextMetrics(&metrics);
    pipeline = new TppRowsPipeline(&form);
    pipeline->SetName("plPay");
    pipeline->SetUserName("plPay");
    pipeline->SetAutoCreateFields(false);
    pipeline->SetData({"DEPT", "NAME", "AMOUNT"}, {{Variant("A"), Variant("Ann"), Variant("12")},
                                                   {Variant("A"), Variant("Bob"), Variant("7")},
                                                   {Variant("B"), Variant("Cy"), Variant("30")}});
    dept = Define("DEPT", 4, taLeftJustify, "DEPT");
    name = Define("NAME", 10, taLeftJustify, "NAME");
    amount = Define("AMOUNT", 6, taRightJustify, "Amount Paid");
    report = new TppReport(&form);
    report->SetName("ppReport1");
    report->SetDataPipeline(pipeline);
    // 3 inches of printable width: 288 pixels.
    ppSetPageSize(report->PageDef(), 101600, 279400, 12700);
    wizard = new TppReportWizard(&form);
    host.Fields = {dept, name, amount};
    host.Report = report;
    wizard->OnGetFields = TppGetFieldsEvent(&host, &TWizardHost::GetFields);
    wizard->OnCreateReport = TppCreateReportEvent(&host, &TWizardHost::CreateReport);
    wizard->SetDataName("plPay");
  }
  ~ReportWizardFixture() override {
    ppSetWizardTextMetrics(nullptr);
    UnregisterReportWizards();
  }

  TppField* Define(const String& aName, Integer aWidth, TAlignment aAlignment, const String& aAlias) {
    TppField* field = pipeline->GetField(pipeline->DefineField(aName, dtString, aWidth));
    field->SetDisplayWidth(aWidth);
    field->SetAlignment(aAlignment);
    field->SetFieldAlias(aAlias);
    return field;
  }

  TppComponent* ComponentFor(TppField* aField, TClass aClass = TppDBText::StaticClass()) {
    for (int b = 0; b < report->BandCount(); ++b)
      for (int i = 0; i < report->GetBand(b)->GetObjectCount(); ++i) {
        TppComponent* c = report->GetBand(b)->GetObject(i);
        if (c->InheritsFrom(aClass) && c->DataField() == aField->FieldName()) return c;
      }
    return nullptr;
  }
  TppLabel* LabelFor(const String& aCaption) {
    for (int b = 0; b < report->BandCount(); ++b)
      for (int i = 0; i < report->GetBand(b)->GetObjectCount(); ++i)
        if (auto* label = dynamic_cast<TppLabel*>(report->GetBand(b)->GetObject(i)))
          if (label->StoredCaption() == aCaption) return label;
    return nullptr;
  }
  template <class T>
  std::vector<T*> Of(TppBand* aBand) {
    std::vector<T*> found;
    for (int i = 0; i < aBand->GetObjectCount(); ++i)
      if (auto* c = dynamic_cast<T*>(aBand->GetObject(i))) found.push_back(c);
    return found;
  }

  void Run(std::initializer_list<TppField*> aFields, std::initializer_list<TppField*> aGroups = {}) {
    for (TppField* field : aFields) wizard->SelectField(field);
    for (TppField* field : aGroups) wizard->SelectGroup(field);
    Generate(report);
  }

  // What a finished run does once the host has supplied the report.
  void Generate(TppCustomReport* aReport) {
    wizard->Report = aReport;
    aReport->CreateDefaultBands();
    wizard->Generate();
  }

  TFixedWizardMetrics metrics;
  TWizardHost host;
  TComponent form{nullptr};
  TppRowsPipeline* pipeline = nullptr;
  TppField* dept = nullptr;
  TppField* name = nullptr;
  TppField* amount = nullptr;
  TppReport* report = nullptr;
  TppReportWizard* wizard = nullptr;
};

TEST_F(ReportWizardFixture, ATabularReportPlacesColumnsUnderTheirLabelsAndPrintsOneRowPerRecord) {
  Run({name, amount});
  // NAME: 10 characters of "0" = 54 wide, 12 high; its label "NAME" 24. AMOUNT: 6 characters
  // = 34, but its label "Amount Paid" is 59, so the field takes 59. Columns start at 5 and
  // 5 + 54 + 5 = 64.
  EXPECT_EQ(BoxOf(ComponentFor(name)), (TBox{5, 2, 54, 12}));
  EXPECT_EQ(BoxOf(ComponentFor(amount)), (TBox{64, 2, 59, 12}));
  EXPECT_EQ(ComponentFor(amount)->Alignment(), taRightJustify);
  TppBand* header = report->FindBand(ppBandKindNo::Header);
  EXPECT_EQ(LabelFor("NAME")->Band(), header);
  EXPECT_EQ(BoxOf(LabelFor("NAME")), (TBox{5, 5, 24, 10}));
  EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), (TBox{64, 5, 59, 10}));
  EXPECT_EQ(LabelFor("Amount Paid")->Alignment(), taRightJustify);
  // The title label takes the pipeline's name, as the report has no template name.
  EXPECT_EQ(BoxOf(LabelFor("plPay")), (TBox{5, 5, 29, 10}));
  // The header gets a line below its labels, from their left to 5 short of the band's end.
  auto lines = Of<TppLine>(header);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->spLeft(), 5);
  EXPECT_EQ(lines[0]->spTop(), 15);
  EXPECT_EQ(lines[0]->spWidth(), 288 - 10);
  EXPECT_EQ(header->IndexOfObject(lines[0]), 0) << "sent to the back";
  // Corporate: navy lines 2 wide, the detail in Arial 8 black, labels in the header's bold italic.
  EXPECT_EQ(lines[0]->Pen()->Color(), clNavy);
  EXPECT_EQ(lines[0]->Pen()->Width(), 2);
  EXPECT_EQ(ComponentFor(name)->Font()->Name(), "ARIAL");
  EXPECT_EQ(ComponentFor(name)->Font()->Size(), 8);
  EXPECT_EQ(LabelFor("NAME")->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  // Bands end 5 below their lowest component.
  EXPECT_EQ(report->FindBand(ppBandKindNo::Title)->GetSpHeight(), 20);
  EXPECT_EQ(header->GetSpHeight(), 20);
  EXPECT_EQ(report->FindBand(ppBandKindNo::Detail)->GetSpHeight(), 19);
  // Date and page number in the footer, the page number 5 short of the right edge.
  auto variables = Of<TppSystemVariable>(report->FindBand(ppBandKindNo::Footer));
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_EQ(variables[0]->VarType(), vtPrintDateTime);
  EXPECT_EQ(variables[0]->spLeft(), 5);
  EXPECT_EQ(variables[1]->VarType(), vtPageNoDesc);
  EXPECT_EQ(variables[1]->spLeft() + variables[1]->spWidth(), 288 - 5);
  EXPECT_TRUE(report->Modified());

  // The pages: every record a row 19 pixels below the last, the first one 2 below the header
  // band, whose labels stand 5 into it.
  TppDumpTextMeasurer measurer;
  TComponent devices{nullptr};
  auto* device = ppNewPageDumpDevice(&devices, report->Publisher());
  report->Print();
  device->SetPublisher(nullptr);
  const std::string pages = device->FinalDump();
  std::map<std::string, TBox> texts;
  std::istringstream dump(pages);
  for (std::string line; std::getline(dump, line);) {
    std::istringstream fields(line);
    std::string kind, text;
    TBox box{};
    fields >> kind >> box.left >> box.top >> box.width >> box.height >> text;
    if (kind != "TppDrawText" || text.rfind("text=\"", 0) != 0) continue;
    texts[text.substr(6, text.find('"', 6) - 6)] = box;
  }
  ASSERT_TRUE(texts.count("Ann") && texts.count("Bob") && texts.count("Cy") && texts.count("NAME")) << pages;
  const Integer margin = 12700;
  EXPECT_EQ(texts["Ann"].left, margin + Mm(5));
  EXPECT_EQ(texts["12"].left, margin + Mm(64));
  EXPECT_EQ(texts["12"].width, Mm(59));
  EXPECT_EQ(texts["Ann"].top - texts["NAME"].top, Mm(20) - Mm(5) + Mm(2));
  EXPECT_EQ(texts["Bob"].top - texts["Ann"].top, Mm(19));
  EXPECT_EQ(texts["Cy"].top - texts["Bob"].top, Mm(19));
  EXPECT_EQ(texts["30"].top, texts["Cy"].top);
}

TEST_F(ReportWizardFixture, FieldsWiderThanTheBandShrinkInProportionOrWrapIntoAnotherRow) {
  // One inch of printable width: 96 pixels for 54 + 5 + 59 = 118.
  ppSetPageSize(report->PageDef(), 50800, 279400, 12700);
  struct Case {
    bool adjust;
    TBox name, amount, amountLabel;
  };
  const Case cases[] = {
      // 22 too wide: each column gives w / 118 * 37 + 0.5, rounded halves to even:
      // 54 - round(17.43) = 37 and 59 - round(19.0) = 40; AMOUNT starts at 5 + 37 + 5.
      {true, {5, 2, 37, 12}, {47, 2, 40, 12}, {47, 5, 40, 10}},
      // Without adjusting AMOUNT would end past 96 + 5: it starts a row 3 below the first one
      // (14 + 3), its label moving down by the same 15.
      {false, {5, 2, 54, 12}, {5, 17, 59, 12}, {5, 20, 59, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adjust);
    for (int g = report->BandCount() - 1; g >= 0; --g) delete report->GetBand(g);
    wizard->SetDataName("plPay");
    wizard->AdjustFieldWidths = c.adjust;
    Run({name, amount});
    EXPECT_EQ(BoxOf(ComponentFor(name)), c.name);
    EXPECT_EQ(BoxOf(ComponentFor(amount)), c.amount);
    EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), c.amountLabel);
  }
}

TEST_F(ReportWizardFixture, FieldsThatFitOnlyWithoutTheGapsCountedTwiceTakeTheirColumnsWidths) {
  // NAME 54 (label 24) and AMOUNT 59 (label 59): Total = 54 + 5 + 59 = 118. The gaps are
  // counted once more against the band, 118 + 5 = 123: a band of 120 overflows although the
  // fields fit, so nothing shrinks (the excess is not above 0) but every label widens to its
  // column; AMOUNT still ends past 120 + 5 and wraps, its label moving down with it. At 132
  // nothing overflows and the labels keep their text widths.
  struct Case {
    Integer bandPixels;
    TBox nameLabel, amount, amountLabel;
  };
  const Case cases[] = {
      {120, {5, 5, 54, 10}, {5, 17, 59, 12}, {5, 20, 59, 10}},
      {132, {5, 5, 24, 10}, {64, 2, 59, 12}, {64, 5, 59, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bandPixels);
    ppSetPageSize(report->PageDef(), Mm(c.bandPixels) + 2 * 12700, 279400, 12700);
    for (int g = report->BandCount() - 1; g >= 0; --g) delete report->GetBand(g);
    wizard->SetDataName("plPay");
    Run({name, amount});
    ASSERT_EQ(report->FindBand(ppBandKindNo::Detail)->GetSpWidth(), c.bandPixels);
    EXPECT_EQ(BoxOf(ComponentFor(name)), (TBox{5, 2, 54, 12}));
    EXPECT_EQ(BoxOf(LabelFor("NAME")), c.nameLabel);
    EXPECT_EQ(BoxOf(ComponentFor(amount)), c.amount);
    EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), c.amountLabel);
  }
}

TEST_F(ReportWizardFixture, SteppedGroupsStepTheirFieldsRightAndTheColumnLabelsStayInThePageHeader) {
  wizard->LayoutType = rlStepped;
  Run({name, dept, amount}, {dept, name});
  ASSERT_EQ(report->GetGroupCount(), 2);
  TppBand* outer = report->GetGroup(0)->HeaderBand();
  TppBand* inner = report->GetGroup(1)->HeaderBand();
  EXPECT_EQ(ComponentFor(dept)->Band(), outer);
  EXPECT_EQ(ComponentFor(dept)->spLeft(), 5);
  EXPECT_EQ(ComponentFor(dept)->spTop(), 2);
  EXPECT_EQ(ComponentFor(name)->Band(), inner);
  EXPECT_EQ(ComponentFor(name)->spLeft(), 25);
  EXPECT_EQ(ComponentFor(name)->spTop(), 2);
  EXPECT_TRUE(Of<TppLine>(outer).empty());
  EXPECT_TRUE(Of<TppLine>(inner).empty());
  // The detail row starts under the last group field; its label in the page header at 5.
  EXPECT_EQ(BoxOf(ComponentFor(amount)), (TBox{25, 2, 59, 12}));
  TppBand* header = report->FindBand(ppBandKindNo::Header);
  EXPECT_EQ(LabelFor("Amount Paid")->Band(), header);
  EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), (TBox{25, 5, 59, 10}));
  // Single lines above and below the labels, from their left to 5 short of the band's end.
  std::vector<TBox> lines;
  for (TppLine* line : Of<TppLine>(header)) {
    EXPECT_EQ(line->Style(), lsSingle);
    lines.push_back({line->spLeft(), line->spTop(), line->spWidth(), 0});
  }
  std::sort(lines.begin(), lines.end(), [](const TBox& a, const TBox& b) { return a.top < b.top; });
  EXPECT_EQ(lines, (std::vector<TBox>{{25, 5, 258, 0}, {25, 15, 258, 0}}));
  // The title gets a line above its label.
  auto titleLines = Of<TppLine>(report->FindBand(ppBandKindNo::Title));
  ASSERT_EQ(titleLines.size(), 1u);
  EXPECT_EQ(titleLines[0]->spTop(), 5);
}

TEST_F(ReportWizardFixture, AlignLeftTwoFramesTheOuterGroupAndPutsTheLabelsUnderTheInnerField) {
  wizard->LayoutType = rlAlignLeft2;
  Run({name, dept, amount}, {dept, name});
  TppBand* outer = report->GetGroup(0)->HeaderBand();
  TppBand* inner = report->GetGroup(1)->HeaderBand();
  // No indent: both group fields and the detail at 5.
  EXPECT_EQ(ComponentFor(dept)->spLeft(), 5);
  EXPECT_EQ(ComponentFor(name)->spLeft(), 5);
  EXPECT_EQ(ComponentFor(amount)->spLeft(), 5);
  // The outer header's rectangle runs round its field: from its top-left to 5 short of the
  // band's end and down to its bottom (2 + 12).
  auto shapes = Of<TppShape>(outer);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(BoxOf(shapes[0]), (TBox{5, 2, 278, 12}));
  EXPECT_EQ(outer->IndexOfObject(shapes[0]), 0);
  EXPECT_TRUE(Of<TppLine>(outer).empty());
  // The inner header carries the labels 5 below its field and a line above them.
  EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), (TBox{5, 19, 59, 10}));
  EXPECT_EQ(LabelFor("Amount Paid")->Band(), inner);
  auto innerLines = Of<TppLine>(inner);
  ASSERT_EQ(innerLines.size(), 1u);
  EXPECT_EQ(innerLines[0]->spTop(), 19);
  EXPECT_TRUE(Of<TppShape>(inner).empty());
  // The detail gets a line below its row.
  auto detailLines = Of<TppLine>(report->FindBand(ppBandKindNo::Detail));
  ASSERT_EQ(detailLines.size(), 1u);
  EXPECT_EQ(detailLines[0]->spTop(), 14);
}

TEST_F(ReportWizardFixture, AReportWithoutAFooterBandGetsOneForTheDateAndPageNumber) {
  report->CreateDefaultBands();
  delete report->FindBand(ppBandKindNo::Footer);
  ASSERT_EQ(report->FindBand(ppBandKindNo::Footer), nullptr);
  Run({name});
  TppBand* footer = report->FindBand(ppBandKindNo::Footer);
  ASSERT_NE(footer, nullptr);
  EXPECT_TRUE(footer->Is<TppFooterBand>());
  auto variables = Of<TppSystemVariable>(footer);
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_EQ(variables[0]->VarType(), vtPrintDateTime);
  EXPECT_EQ(variables[1]->VarType(), vtPageNoDesc);
  // Sized to their texts, though no designer shows the report.
  EXPECT_GT(variables[0]->spWidth(), 0);
  EXPECT_GT(variables[1]->spHeight(), 0);
  EXPECT_EQ(variables[1]->spLeft() + variables[1]->spWidth(), 288 - 5);
  EXPECT_EQ(Of<TppLine>(footer).size(), 1u) << "the Tabular layout's line below";
}

TEST_F(ReportWizardFixture, TheLayoutFactoryMakesSizedFieldsLabelsAndFramesInTheBand) {
  report->CreateDefaultBands();
  TppBand* detail = report->FindBand(ppBandKindNo::Detail);
  TFont font;
  font.SetName("ARIAL");
  font.SetSize(12);
  TppField* note = pipeline->GetField(pipeline->DefineField("NOTE", dtMemo, 20));
  TppField* photo = pipeline->GetField(pipeline->DefineField("PHOTO", dtGraphic, 0));
  const TppLayoutFactory* factory = ppLayoutFactory();
  ASSERT_NE(factory, nullptr);
  // Texts: display width times "O" (5) + 4 wide, the height of "W" (10), the pipeline's
  // alignment; a memo 150 x 50, a picture 50 x 50 and stretched.
  struct Case {
    TppField* field;
    TClass cls;
    Integer width, height;
    TAlignment alignment;
  };
  const Case cases[] = {
      {name, TppDBText::StaticClass(), 54, 10, taLeftJustify},
      {amount, TppDBText::StaticClass(), 34, 10, taRightJustify},
      {note, TppDBMemo::StaticClass(), 150, 50, taLeftJustify},
      {photo, TppDBImage::StaticClass(), 50, 50, taLeftJustify},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field->FieldName());
    TppComponent* made = factory->CreateField(report, detail, &font, c.field);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), c.cls);
    EXPECT_EQ(made->Band(), detail);
    EXPECT_EQ(made->DataField(), c.field->FieldName());
    EXPECT_EQ(made->DataPipeline(), pipeline);
    EXPECT_EQ(made->spWidth(), c.width);
    EXPECT_EQ(made->spHeight(), c.height);
    if (auto* image = dynamic_cast<TppDBImage*>(made)) {
      EXPECT_TRUE(image->Stretch());
      continue;
    }
    EXPECT_EQ(made->Font()->Name(), "ARIAL");
    EXPECT_EQ(made->Font()->Size(), 12);
    EXPECT_TRUE(made->Transparent());
    if (c.cls == TppDBText::StaticClass()) {
      EXPECT_EQ(made->Alignment(), c.alignment);
    }
  }

  // A label: the alias as caption, the field's alignment, text width + 4 by the text height.
  TppComponent* label = factory->CreateLabel(report, detail, &font, amount);
  ASSERT_TRUE(label && label->Is<TppLabel>());
  EXPECT_EQ(dynamic_cast<TppLabel*>(label)->StoredCaption(), "Amount Paid");
  EXPECT_FALSE(dynamic_cast<TppLabel*>(label)->AutoSize());
  EXPECT_EQ(label->Alignment(), taRightJustify);
  EXPECT_EQ(label->Font()->Name(), "ARIAL");
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->spWidth(), 59);
  EXPECT_EQ(label->spHeight(), 10);

  // A frame: 2 out on every side, in the component's band, behind everything.
  label->SetSpBounds(30, 20, 59, 10);
  TppComponent* frame = factory->CreateShape(report, label);
  ASSERT_TRUE(frame && frame->Is<TppShape>());
  EXPECT_EQ(frame->Band(), detail);
  EXPECT_EQ(BoxOf(frame), (TBox{28, 18, 63, 14}));
  EXPECT_TRUE(frame->Transparent());
  EXPECT_EQ(detail->IndexOfObject(frame), 0);
}

// Each style's band style by kind of band, as the two style tables give them.
TEST(ReportStyles, EachStyleSetsFontsAndLinesByKindOfBand) {
  EnsureGuiApplication();
  RegisterReportWizards();
  TComponent form{nullptr};
  auto* report = new TppReport(&form);
  for (Integer kind : {ppBandKindNo::Title, ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer,
                       ppBandKindNo::Summary})
    if (!report->FindBand(kind)) report->NewBandOfKind(kind)->SetReport(report);
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  auto* groupHeader = new TppGroupHeaderBand(&form);
  groupHeader->SetGroup(group);
  enum Kind { Header, Title, Footer, Detail, Other };
  TppBand* const bands[] = {report->FindBand(ppBandKindNo::Header), report->FindBand(ppBandKindNo::Title),
                            report->FindBand(ppBandKindNo::Footer), report->FindBand(ppBandKindNo::Detail),
                            groupHeader};
  const String serif = ppSerifFontName;
  const TFontStyles regular{}, bold{fsBold}, boldItalic{fsBold, fsItalic};
  struct Row {
    TppReportStyleType style;
    Kind kind;
    String face;
    Integer size;
    TFontStyles fontStyle;
    TColor color, lineColor;
    Integer lineWidth;
    TColor background;
  };
  const Row rows[] = {
      {rsBold, Header, "ARIAL", 10, bold, clBlack, clMaroon, 2, clWhite},
      {rsBold, Title, serif, 20, bold, clMaroon, clBlack, 1, clWhite},
      {rsBold, Footer, serif, 10, bold, clBlack, clBlack, 3, clWhite},
      {rsBold, Detail, serif, 9, bold, clBlack, clBlack, 1, clWhite},
      {rsBold, Other, serif, 10, bold, clBlack, clBlack, 1, clWhite},
      {rsCasual, Header, "ARIAL", 10, bold, clBlack, clTeal, 2, clWhite},
      {rsCasual, Title, "ARIAL", 24, bold, clTeal, clTeal, 2, clWhite},
      {rsCasual, Footer, "ARIAL", 9, regular, clBlack, clTeal, 5, clWhite},
      {rsCasual, Detail, "ARIAL", 10, regular, clBlack, clTeal, 2, clWhite},
      {rsCasual, Other, "ARIAL", 10, regular, clBlack, clTeal, 2, clWhite},
      {rsCompact, Header, "HAETTENSCHWEILER", 14, regular, clBlack, clBlack, 2, clWhite},
      {rsCompact, Title, "HAETTENSCHWEILER", 28, regular, clBlack, clBlack, 2, clWhite},
      {rsCompact, Footer, "ARIAL", 8, regular, clBlack, clGray, 1, clWhite},
      {rsCompact, Detail, "ARIAL", 8, regular, clBlack, clBlack, 2, clWhite},
      {rsCompact, Other, "HAETTENSCHWEILER", 10, regular, clBlack, clBlack, 2, clWhite},
      {rsCorporate, Header, serif, 11, boldItalic, clNavy, clNavy, 2, clWhite},
      {rsCorporate, Title, serif, 20, boldItalic, clNavy, clNavy, 2, clWhite},
      {rsCorporate, Footer, serif, 9, regular, clNavy, clGray, 2, clWhite},
      {rsCorporate, Detail, "ARIAL", 8, regular, clBlack, clNavy, 2, clWhite},
      {rsCorporate, Other, serif, 9, regular, clNavy, clNavy, 2, clWhite},
      {rsFormal, Header, serif, 10, bold, clBlack, clBlack, 2, clWhite},
      {rsFormal, Title, serif, 24, regular, clBlack, clBlack, 2, clWhite},
      {rsFormal, Footer, serif, 8, regular, clBlack, clGray, 1, clWhite},
      {rsFormal, Detail, serif, 8, regular, clBlack, clBlack, 2, clWhite},
      {rsFormal, Other, serif, 8, regular, clBlack, clBlack, 2, clWhite},
      {rsSoftGray, Header, "ARIAL", 9, bold, clBlack, clGray, 3, clWhite},
      {rsSoftGray, Title, "ARIAL", 24, bold, clWhite, clGray, 3, clSilver},
      {rsSoftGray, Footer, "ARIAL", 9, bold, clBlack, clGray, 3, clSilver},
      {rsSoftGray, Detail, serif, 11, regular, clBlack, clGray, 3, clWhite},
      {rsSoftGray, Other, "ARIAL", 9, regular, clBlack, clGray, 3, clWhite},
  };
  std::unique_ptr<TppReportStyle> style;
  TppReportStyleType made = rsBold;
  for (const Row& row : rows) {
    SCOPED_TRACE(ppReportStyleName(row.style) + " " + std::to_string(row.kind));
    if (!style || made != row.style) {
      TClass cls = FindClass("Tpp" + ppReportStyleName(row.style) + "Style");
      style.reset(dynamic_cast<TppReportStyle*>(cls->NewInstance(nullptr)));
      style->DefineBands(report);
      made = row.style;
    }
    TppBandStyle* bandStyle = style->GetBandStyle(bands[row.kind]);
    ASSERT_NE(bandStyle, nullptr);
    EXPECT_EQ(bandStyle->Font()->Name(), row.face);
    EXPECT_EQ(bandStyle->Font()->Size(), row.size);
    EXPECT_EQ(bandStyle->Font()->Style(), row.fontStyle);
    EXPECT_EQ(bandStyle->Font()->Color(), row.color);
    EXPECT_EQ(bandStyle->LineColor, row.lineColor);
    EXPECT_EQ(bandStyle->LineWidth, row.lineWidth);
    EXPECT_EQ(bandStyle->BackgroundColor, row.background);
  }
  style.reset();
  UnregisterReportWizards();
}

TEST_F(ReportWizardFixture, OutlineGroupsPrintTheirFieldsInSteppedHeadersWithLinesByNestingLevel) {
  wizard->LayoutType = rlOutline1;
  Run({name, dept, amount}, {dept, name});
  ASSERT_EQ(report->GetGroupCount(), 2);
  EXPECT_EQ(report->GetGroup(0)->BreakName(), "DEPT") << "groups nest in the order chosen";
  TppBand* outer = report->GetGroup(0)->HeaderBand();
  TppBand* inner = report->GetGroup(1)->HeaderBand();
  // Group fields in their headers, stepped by 20; the detail starts at the last step.
  // (Their heights follow the style's serif font once it is set, as texts size themselves.)
  EXPECT_EQ(ComponentFor(dept)->Band(), outer);
  EXPECT_EQ(BoxOf(ComponentFor(dept)), (TBox{5, 2, 24, ComponentFor(dept)->spHeight()}));
  EXPECT_EQ(ComponentFor(name)->Band(), inner);
  EXPECT_EQ(BoxOf(ComponentFor(name)), (TBox{25, 2, 54, ComponentFor(name)->spHeight()}));
  EXPECT_EQ(LabelFor("NAME"), nullptr) << "no label for a field in its group header";
  // The inner header carries the labels below its field (2 + 12 + 5 = 19).
  EXPECT_EQ(LabelFor("Amount Paid")->Band(), inner);
  EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), (TBox{25, 19, 59, 10}));
  EXPECT_EQ(BoxOf(ComponentFor(amount)), (TBox{25, 2, 59, 12}));
  // Outer: one line below; inner: a line at the labels' top and one below everything.
  auto outerLines = Of<TppLine>(outer);
  ASSERT_EQ(outerLines.size(), 1u);
  EXPECT_EQ(outerLines[0]->spTop(), 14);
  auto innerLines = Of<TppLine>(inner);
  ASSERT_EQ(innerLines.size(), 2u);
  std::vector<Integer> tops{innerLines[0]->spTop(), innerLines[1]->spTop()};
  std::sort(tops.begin(), tops.end());
  EXPECT_EQ(tops, (std::vector<Integer>{19, 29}));
  EXPECT_EQ(innerLines[0]->Style(), lsSingle);
  // The group footers hold nothing and close up.
  EXPECT_EQ(report->GetGroup(0)->FooterBand()->GetSpHeight(), 0);
  EXPECT_TRUE(Of<TppLine>(report->GetGroup(0)->FooterBand()).empty());
  // Choosing wrote nothing into the pipeline's fields.
  EXPECT_EQ(dept->GroupOrder(), -1);
  EXPECT_EQ(name->SelectOrder(), -1);
}

TEST_F(ReportWizardFixture, TabularGroupFieldsStayInTheDetailWithRepeatedValuesSuppressed) {
  Run({name, dept}, {dept});
  auto* deptText = dynamic_cast<TppDBText*>(ComponentFor(dept));
  ASSERT_NE(deptText, nullptr);
  EXPECT_EQ(deptText->Band(), report->FindBand(ppBandKindNo::Detail));
  EXPECT_TRUE(deptText->SuppressRepeatedValues());
  // Group fields come first: DEPT at 5 (24 wide), NAME at 34.
  EXPECT_EQ(deptText->spLeft(), 5);
  EXPECT_EQ(ComponentFor(name)->spLeft(), 34);
}

TEST_F(ReportWizardFixture, AVerticalReportPutsLabelsAtTheLeftAndFieldsPastTheWidestLabel) {
  wizard->LayoutType = rlVertical;
  Run({name, amount});
  TppBand* detail = report->FindBand(ppBandKindNo::Detail);
  EXPECT_EQ(LabelFor("NAME")->Band(), detail);
  EXPECT_EQ(BoxOf(LabelFor("NAME")), (TBox{5, 10, 24, 10}));
  // Widest label 59: fields at 69, each 5 below the one before.
  EXPECT_EQ(BoxOf(ComponentFor(name)), (TBox{69, 10, 54, 12}));
  EXPECT_EQ(BoxOf(ComponentFor(amount)), (TBox{69, 27, 59, 12}));
  EXPECT_EQ(BoxOf(LabelFor("Amount Paid")), (TBox{5, 27, 59, 10}));
  // A line above, at the label band's label top, which this layout leaves at 5.
  auto lines = Of<TppLine>(detail);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->spTop(), 5);
}

TEST_F(ReportWizardFixture, FinishingWithoutFieldsStillMakesTheTitleDateAndPageNumber) {
  Run({});
  EXPECT_NE(LabelFor("plPay"), nullptr);
  EXPECT_EQ(Of<TppSystemVariable>(report->FindBand(ppBandKindNo::Footer)).size(), 2u);
  EXPECT_TRUE(Of<TppDBText>(report->FindBand(ppBandKindNo::Detail)).empty());
  EXPECT_EQ(report->FindBand(ppBandKindNo::Detail)->GetSpHeight(), 0);
}

TEST_F(ReportWizardFixture, EachStyleGivesTheTitleItsOwnFont) {
  struct Case {
    TppReportStyleType style;
    const char* face;
    Integer size;
    TColor color;
    TFontStyles fontStyle;  // the title label is always made bold
  };
  const Case cases[] = {
      {rsBold, ppSerifFontName, 20, clMaroon, {fsBold}},
      {rsCasual, "ARIAL", 24, clTeal, {fsBold}},
      {rsCompact, "HAETTENSCHWEILER", 28, clBlack, {fsBold}},
      {rsCorporate, ppSerifFontName, 20, clNavy, {fsBold, fsItalic}},
      {rsFormal, ppSerifFontName, 24, clBlack, {fsBold}},
      {rsSoftGray, "ARIAL", 24, clWhite, {fsBold}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ppReportStyleName(c.style));
    for (int g = report->BandCount() - 1; g >= 0; --g) delete report->GetBand(g);
    wizard->StyleType = c.style;
    Run({});
    TFont* font = LabelFor("plPay")->Font();
    EXPECT_EQ(font->Name(), c.face);
    EXPECT_EQ(font->Size(), c.size);
    EXPECT_EQ(font->Color(), c.color);
    EXPECT_EQ(font->Style(), c.fontStyle);
  }
}

TEST_F(ReportWizardFixture, SoftGrayPutsASilverRectangleBehindTheTitleAndTheFooter) {
  wizard->StyleType = rsSoftGray;
  Run({name});
  for (Integer kind : {ppBandKindNo::Title, ppBandKindNo::Footer}) {
    TppBand* band = report->FindBand(kind);
    SCOPED_TRACE(band->ClassName());
    auto shapes = Of<TppShape>(band);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(band->IndexOfObject(shapes[0]), 0);
    EXPECT_EQ(shapes[0]->Brush()->Color(), clSilver);
    EXPECT_EQ(BoxOf(shapes[0]), (TBox{0, 0, band->GetSpWidth(), band->GetSpHeight()}));
    for (auto* text : Of<TppCustomText>(band)) EXPECT_TRUE(text->Transparent());
  }
  EXPECT_TRUE(Of<TppShape>(report->FindBand(ppBandKindNo::Detail)).empty());
}

TEST_F(ReportWizardFixture, BlockBoxesEveryDetailFieldUpToHalfWayToItsNeighbour) {
  wizard->LayoutType = rlBlock;
  Run({name, amount});
  TppBand* detail = report->FindBand(ppBandKindNo::Detail);
  auto shapes = Of<TppShape>(detail);
  ASSERT_EQ(shapes.size(), 2u);
  // NAME ends at 59, AMOUNT starts at 64: the first box runs from 2 to 59 + 5 div 2 = 61. The
  // last box has no neighbour: its boundary is its own left, so it reaches 4 past its end,
  // 123 + 4 div 2 = 125. Both 2 above and below their field.
  EXPECT_EQ(BoxOf(shapes[1]), (TBox{2, 0, 60, 16}));
  EXPECT_EQ(BoxOf(shapes[0]), (TBox{61, 0, 65, 16}));
  EXPECT_EQ(detail->IndexOfObject(shapes[0]), 0);
  EXPECT_EQ(detail->IndexOfObject(shapes[1]), 1);
  // The header has lines above and below its labels, the title one above its label.
  EXPECT_EQ(Of<TppLine>(report->FindBand(ppBandKindNo::Header)).size(), 2u);
  auto titleLines = Of<TppLine>(report->FindBand(ppBandKindNo::Title));
  ASSERT_EQ(titleLines.size(), 1u);
  EXPECT_EQ(titleLines[0]->spTop(), 5);
}

TEST_F(ReportWizardFixture, AChildReportLosesItsPageBandsAndCarriesTheLabelsInItsTitle) {
  auto* child = new TppChildReport(&form);
  child->SetDataPipeline(pipeline);
  ppSetPageSize(child->PageDef(), 101600, 279400, 12700);
  child->CreateDefaultBands();
  wizard->SetDataName("plPay");
  for (TppField* field : {name, amount}) wizard->SelectField(field);
  Generate(child);
  EXPECT_EQ(child->FindBand(ppBandKindNo::Header), nullptr);
  EXPECT_EQ(child->FindBand(ppBandKindNo::Footer), nullptr);
  TppBand* title = child->FindBand(ppBandKindNo::Title);
  TppBand* summary = child->FindBand(ppBandKindNo::Summary);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(Of<TppSystemVariable>(summary).size(), 2u);
  // The labels stand at 41 in the title, under the title label; a line below them at 51.
  std::vector<TBox> labels;
  for (TppLabel* label : Of<TppLabel>(title)) labels.push_back(BoxOf(label));
  EXPECT_EQ(labels, (std::vector<TBox>{{5, 5, 29, 10}, {5, 41, 24, 10}, {64, 41, 59, 10}}));
  auto lines = Of<TppLine>(title);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->spTop(), 51);
  EXPECT_EQ(title->GetSpHeight(), 56);
}

}  // namespace
