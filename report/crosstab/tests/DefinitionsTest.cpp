// Crosstab definitions on a small sales pipeline: defaults, calc types, the names and captions
// they show, reading their field, the totals' names, change notices, copies and streams.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/crosstab/tests/TestCrossTab.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Two records of sales; the first is the current one once the pipeline is open.
struct SalesFixture {
  // The constructor leaves the pipeline closed. Field names, types and records are all in place,
  // but a test that needs field values must call Open itself, so a test can also check what a
  // dimension reports before that.
  SalesFixture() {
    // The fields are declared by hand, because the tests depend on exact types: one each of
    // string, currency, integer, date, boolean and memo.
    pipeline->SetAutoCreateFields(false);
    pipeline->DefineField("REGION", dtString, 10);
    pipeline->DefineField("AMOUNT", dtCurrency, 8);
    pipeline->DefineField("QTY", dtInteger, 4);
    pipeline->DefineField("DAY", dtDate, 8);
    pipeline->DefineField("PAID", dtBoolean, 1);
    pipeline->DefineField("NOTE", dtMemo, 20);
    // The column list sets the order of the values in each record. AMOUNT is null only in the
    // second record, so a test that wants a null amount opens the pipeline and calls Next once.
    pipeline->SetData({"REGION", "AMOUNT", "QTY", "DAY", "PAID", "NOTE"},
                      {{Variant("East"), Variant(Currency(1234.5)), Variant(Integer(3)),
                        Variant::FromDate(EncodeDate(2026, 3, 5)), Variant(true), Null()},
                       {Variant("West"), Null(), Variant(Integer(1)), Variant::FromDate(EncodeDate(2026, 3, 6)),
                        Variant(false), Variant("x")}});
    // The crosstab gets a raw pointer, and ownership stays with the fixture's unique_ptr.
    crossTab->Pipeline = pipeline.get();
  }
  // The destructor body runs before any member is destroyed, so the crosstab has let go of the
  // pipeline before either object goes away.
  ~SalesFixture() { crossTab->Pipeline = nullptr; }

  // Declaration order matters here: members are destroyed in reverse, so the crosstab goes first
  // and the pipeline outlives it.
  std::unique_ptr<TppRowsPipeline> pipeline = std::make_unique<TppRowsPipeline>();
  std::unique_ptr<TppTestCrossTab> crossTab = std::make_unique<TppTestCrossTab>();
};

// The crosstab here has no pipeline, so these are the defaults a definition has before any field
// can be looked up.
TEST(CrossTabDefinitions, EachClassStartsWithItsKindAlignmentAndFormatting) {
  TppTestCrossTab crossTab;
  TppValueDef* value = crossTab.Add<TppValueDef>("AMOUNT");
  // Caption and total cells are not added separately. The value and the grand total supply their
  // own, which is why the table below reaches them through CaptionDef() and TotalDef().
  TppGrandTotal* grand = crossTab.AddGrandTotal(ctctRowGrandTotal);
  struct Case {
    TppElement* element;
    Integer childType;
    TAlignment alignment;
  } cases[] = {
      {crossTab.Add<TppColumnDef>("REGION"), ctctColumnDef, taLeftJustify},
      {crossTab.Add<TppRowDef>("QTY"), ctctRowDef, taLeftJustify},
      {value, ctctValueDef, taRightJustify},
      {value->CaptionDef(), ctctValueCaptionDef, taLeftJustify},
      {grand->CaptionDef(), ctctTotalCaptionDef, taLeftJustify},
      {grand->TotalDef(), ctctTotalDef, taRightJustify},
      {new TppElement(nullptr, "Label"), 0, taCenter},
  };
  // The plain element was created with a null owner, so the test must free it. Index 6 is its
  // position in the table above, and a row inserted before it would make this take the wrong
  // element.
  std::unique_ptr<TppElement> plain(cases[6].element);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element->ClassName());
    EXPECT_EQ(c.element->ChildType(), c.childType);
    EXPECT_EQ(c.element->Alignment(), c.alignment);
    EXPECT_EQ(c.element->Color(), clWhite);
    EXPECT_EQ(c.element->Font()->Name(), "Arial");
    EXPECT_EQ(c.element->Font()->Size(), 10);
    EXPECT_TRUE(c.element->Visible());
  }
  EXPECT_EQ(plain->GetName(), "Label");
  EXPECT_EQ(plain->GetDataType(), dtString);
  // The sum stays although no numeric field can be confirmed, since there is no pipeline to ask.
  // With a pipeline attached, an unknown field falls back to a count, as the NOSUCH row of the
  // next test shows.
  EXPECT_EQ(value->CalcType(), dcSum);
  EXPECT_TRUE(value->SkipNulls());
  // The kind comes from the argument given to AddGrandTotal, not from the class, since one class
  // serves both row and column grand totals.
  EXPECT_EQ(grand->ChildType(), ctctRowGrandTotal);
  EXPECT_EQ(grand->ValueDefIndex(), 0);
  // Only classes that publish a display format have one to edit.
  EXPECT_TRUE(value->HasDisplayFormat());
  EXPECT_TRUE(grand->TotalDef()->HasDisplayFormat());
  EXPECT_FALSE(grand->CaptionDef()->HasDisplayFormat());
  EXPECT_FALSE(value->CaptionDef()->HasDisplayFormat());
}

// The pipeline is never opened, so the field definitions alone decide. A sum asked of the string
// REGION is kept as dcCount with type dtInteger, while an average of AMOUNT stays an average and
// takes the field's dtCurrency. A date counts as numeric here: DAY keeps dcMaximum and dtDate.
TEST(CrossTabDefinitions, AnythingButACountNeedsANumericField) {
  SalesFixture sales;
  // field, requested calc type, the calc type kept, the value's data type
  const struct {
    const char* field;
    TppDBCalcType requested;
    TppDBCalcType kept;
    TppDataType dataType;
  } cases[] = {
      {"REGION", dcSum, dcCount, dtInteger},    {"REGION", dcMaximum, dcCount, dtInteger},
      {"NOTE", dcAverage, dcCount, dtInteger},  {"PAID", dcMinimum, dcCount, dtInteger},
      {"AMOUNT", dcAverage, dcAverage, dtCurrency}, {"QTY", dcSum, dcSum, dtInteger},
      {"DAY", dcMaximum, dcMaximum, dtDate},    {"AMOUNT", dcCount, dcCount, dtInteger},
      {"NOSUCH", dcSum, dcCount, dtInteger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(String(c.field) + " " + IntToStr(c.requested));
    // Each row gets a new value, so a calc type forced by one row cannot carry over into the next.
    TppValueDef* value = sales.crossTab->Add<TppValueDef>(c.field);
    value->SetCalcType(c.requested);
    EXPECT_EQ(value->CalcType(), c.kept);
    EXPECT_EQ(value->GetDataType(), c.dataType);
    // Deleting the value takes it out of the crosstab too, so the definitions do not pile up
    // across the rows.
    delete value;
  }
}

// The name is built from the calc type and the alias unless the handler supplies something else.
// With the alias "Amount" and dcSum, a handler answering "Total pay" wins, but one answering
// "Amount" counts as no rename, and the result is "Sum of Amount".
TEST(CrossTabDefinitions, AValueIsNamedByItsCalcUnlessTheReportRenamedIt) {
  SalesFixture sales;
  TppValueDef* value = sales.crossTab->Add<TppValueDef>("AMOUNT", "Amount");
  String renamed;
  // The handler captures the string by reference, so the loop changes its answer by assigning to
  // renamed, without installing it again.
  sales.crossTab->OnGetDimensionName = [&renamed](TppDimension*, String& name) {
    // An empty string means the handler leaves the name alone, which gives the rows without a
    // rename their default names.
    if (!renamed.empty()) name = renamed;
  };
  const struct {
    TppDBCalcType calcType;
    const char* rename;
    const char* name;
  } cases[] = {
      {dcCount, "", "Count of Amount"},   {dcSum, "", "Sum of Amount"},
      {dcMinimum, "", "Minimum Amount"},  {dcMaximum, "", "Maximum Amount"},
      {dcAverage, "", "Average Amount"},  {dcSum, "Total pay", "Total pay"},
      {dcSum, "Amount", "Sum of Amount"},  // a handler that leaves the alias as it was
  };
  for (const auto& c : cases) {
    value->SetCalcType(c.calcType);
    renamed = c.rename;
    EXPECT_EQ(value->GetName(), c.name);
    // The caption cell shows the value's name.
    EXPECT_EQ(value->CaptionDef()->GetName(), c.name);
    EXPECT_EQ(value->CaptionDef()->GetDesignName(), c.name);
  }
}

// Two ways to have nothing to read are covered: a field name with no pipeline behind it, and an
// open pipeline with no field name. Both give a null value and an unknown type, not an error.
TEST(CrossTabDefinitions, ADimensionWithoutFieldOrPipelineHasNoValue) {
  TppTestCrossTab crossTab;
  TppColumnDef* noPipeline = crossTab.Add<TppColumnDef>("REGION");
  EXPECT_EQ(noPipeline->GetDataType(), dtNotKnown);
  EXPECT_TRUE(noPipeline->GetValue().IsNull());
  // Skip() reports on the value last read, so GetValue has to come first. That is also why
  // GetValue is called again after SetSkipNulls(false) before Skip() is expected to change.
  EXPECT_TRUE(noPipeline->Skip());
  noPipeline->SetSkipNulls(false);
  EXPECT_TRUE(noPipeline->GetValue().IsNull());
  EXPECT_FALSE(noPipeline->Skip());
  EXPECT_EQ(noPipeline->GetCaption(), "");

  SalesFixture sales;
  sales.pipeline->Open();
  // Added without a field name, so even the open pipeline has nothing to look up.
  TppRowDef* noField = sales.crossTab->Add<TppRowDef>();
  EXPECT_EQ(noField->GetDataType(), dtNotKnown);
  EXPECT_TRUE(noField->GetValue().IsNull());
  EXPECT_TRUE(noField->Skip());
}

TEST(CrossTabDefinitions, ADimensionReadsItsFieldAndTheReportHasTheLastWord) {
  SalesFixture sales;
  TppColumnDef* region = sales.crossTab->Add<TppColumnDef>("REGION");
  TppRowDef* amount = sales.crossTab->Add<TppRowDef>("AMOUNT");
  // Closed: nothing to read yet.
  EXPECT_TRUE(region->GetValue().IsNull());
  // The type comes from the field definition, so it is known while the pipeline is still closed
  // and the value is null.
  EXPECT_EQ(region->GetDataType(), dtString);
  EXPECT_EQ(amount->GetDataType(), dtCurrency);

  sales.pipeline->Open();
  EXPECT_EQ(region->GetValue().AsString(), "East");
  EXPECT_FALSE(region->Skip());
  EXPECT_EQ(amount->GetValue().AsCurrency(), Currency(1234.5));
  // On the second record AMOUNT is null, and because nulls are skipped by default, reading it also
  // sets the skip result.
  sales.pipeline->Next();
  EXPECT_TRUE(amount->GetValue().IsNull());
  EXPECT_TRUE(amount->Skip());

  std::vector<String> asked;
  // The handler receives the value and the skip result by reference after the field has been read,
  // so it can overrule both. Here the null becomes zero and skip goes from true to false. Changing
  // the value alone would leave skip as the null had set it.
  sales.crossTab->OnGetDimensionValue = [&asked](TppDimension* d, Variant& value, bool& skip) {
    asked.push_back(d->FieldName());
    if (value.IsNull()) {
      value = Variant(Currency(0));
      skip = false;
    }
  };
  EXPECT_EQ(amount->GetValue().AsCurrency(), Currency(0));
  EXPECT_FALSE(amount->Skip());
  // One entry after both GetValue and Skip() shows that only GetValue asks the handler. Skip()
  // returns the stored outcome, so a handler with side effects runs once per read.
  EXPECT_EQ(asked, std::vector<String>{"AMOUNT"});
}

// The value and its caption def share a single skip setting. The test changes it from each side in
// turn and reads it from the other.
TEST(CrossTabDefinitions, AValueSkipsNullsOnlyWhenItsCaptionSaysSo) {
  SalesFixture sales;
  sales.pipeline->Open();
  sales.pipeline->Next();  // AMOUNT is null here
  TppValueDef* value = sales.crossTab->Add<TppValueDef>("AMOUNT");
  EXPECT_TRUE(value->GetValue().IsNull());
  EXPECT_TRUE(value->Skip());
  // The designer edits the flag on the caption def; the calculation follows that choice.
  value->CaptionDef()->SetSkipNulls(false);
  EXPECT_FALSE(value->SkipNulls());
  EXPECT_TRUE(value->GetValue().IsNull());
  // The value is still null, but it now takes part in the calculation: the setting decides whether
  // a null is skipped and does not alter what is read.
  EXPECT_FALSE(value->Skip());
  value->SetSkipNulls(true);
  EXPECT_TRUE(value->CaptionDef()->SkipNulls());
}

TEST(CrossTabDefinitions, ACaptionIsTheFieldTextFormattedByTheDisplayFormat) {
  SalesFixture sales;
  sales.pipeline->Open();
  TppColumnDef* day = sales.crossTab->Add<TppColumnDef>("DAY");
  TppRowDef* amount = sales.crossTab->Add<TppRowDef>("AMOUNT");
  TppValueDef* value = sales.crossTab->Add<TppValueDef>("AMOUNT");
  // With no display format set, the date uses the short date setting.
  EXPECT_EQ(day->GetCaption(), "3/5/2026");  // the fixed short date format, M/d/yyyy
  day->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(day->GetCaption(), "2026-03-05");
  amount->SetDisplayFormat("#,0.00");
  // The field holds 1234.5; the format adds the thousands separator and pads to two decimals,
  // giving 1,234.50.
  EXPECT_EQ(amount->GetCaption(), "1,234.50");
  // A value's display format is for its sums, not for its caption.
  value->SetDisplayFormat("#,0.00");
  // The expected text is the pipeline's own unformatted field text, so the check fails if the
  // value's format leaks into its caption.
  EXPECT_EQ(value->GetCaption(), sales.pipeline->GetFieldAsString("AMOUNT"));
  // The handler runs after formatting and gets the finished text: it puts brackets around
  // 2026-03-05, not around 3/5/2026.
  sales.crossTab->OnGetDimensionCaption = [](TppDimension*, String& caption) { caption = "[" + caption + "]"; };
  EXPECT_EQ(day->GetCaption(), "[2026-03-05]");
}

// Sales by region (rows) and day (columns) with two values, each dimension with a subtotal
// per value, and grand totals on both sides: the layout the totals' names depend on.
struct TotalsFixture : SalesFixture {
  // Both values exist before any total is added. Each total's index follows from the order in
  // which it was added to its own list, so the first pass makes the totals of Amount (index 0) and
  // the second those of Qty (index 1).
  TotalsFixture() {
    day = crossTab->Add<TppColumnDef>("DAY", "Day");
    region = crossTab->Add<TppRowDef>("REGION", "Region");
    amount = crossTab->Add<TppValueDef>("AMOUNT", "Amount");
    qty = crossTab->Add<TppValueDef>("QTY", "Qty");
    // A different calc type from Amount's sum makes the two values' names differ, so a total that
    // picked the wrong value would show it in its caption.
    qty->SetCalcType(dcAverage);
    for (int i = 0; i < 2; ++i) {
      // AddSubTotal is static and takes the dimension, because subtotals belong to a dimension.
      // Grand totals belong to the crosstab and are added through it.
      TppTestCrossTab::AddSubTotal(day);
      TppTestCrossTab::AddSubTotal(region);
      crossTab->AddGrandTotal(ctctColumnGrandTotal);
      crossTab->AddGrandTotal(ctctRowGrandTotal);
    }
  }
  // These pointers do not own anything; the definitions belong to the crosstab. A test that
  // deletes one of them must not use its pointer afterwards.
  TppColumnDef* day;
  TppRowDef* region;
  TppValueDef* amount;
  TppValueDef* qty;
};

// Totals on the row side add the value's name in brackets when there are several values, as in
// "Region Subtotal (Average Qty)". Totals on the column side keep the short caption, and their
// sample text for index 1 starts with a newline marker instead.
TEST(CrossTabDefinitions, TotalsKnowTheirValueAndNameThemselves) {
  TotalsFixture f;
  struct Case {
    TppTotal* total;
    int index;
    TppValueDef* value;
    const char* caption;
    TAlignment alignment;
    const char* designName;  // the sample of the value's type
  } cases[] = {
      {f.region->SubTotals(0), 0, f.amount, "Region Subtotal (Sum of Amount)", taLeftJustify, "1000"},
      {f.region->SubTotals(1), 1, f.qty, "Region Subtotal (Average Qty)", taLeftJustify, "1000"},
      {f.day->SubTotals(1), 1, f.qty, "Day Subtotal", taLeftJustify, "<newline>1000"},
      {f.crossTab->RowGrandTotals(0), 0, f.amount, "Grand Total (Sum of Amount)", taLeftJustify, "1000"},
      {f.crossTab->ColumnGrandTotals(1), 1, f.qty, "Grand Total", taLeftJustify, "<newline>1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.total->ValueDefIndex(), c.index);
    // A total finds its value by index each time it is asked, which is what lets the deletion
    // further down change the result.
    EXPECT_EQ(c.total->GetValueDef(), c.value);
    EXPECT_EQ(c.total->CaptionDef()->GetName(), c.caption);
    EXPECT_EQ(c.total->CaptionDef()->Alignment(), c.alignment);
    EXPECT_EQ(c.total->TotalDef()->GetDesignName(), c.designName);
    EXPECT_EQ(c.total->TotalDef()->GetDataType(), c.value->GetDataType());
  }

  // With one value the row subtotal names the dimension alone.
  delete f.qty;
  // Deleting Qty leaves one value, so there is nothing to tell apart and the bracketed part goes.
  // The captions are worked out on request and need no refresh.
  EXPECT_EQ(f.region->SubTotals(0)->CaptionDef()->GetName(), "Region Subtotal");
  EXPECT_EQ(f.crossTab->RowGrandTotals(0)->CaptionDef()->GetName(), "Grand Total");
  // A total whose index has no value shows no type.
  EXPECT_EQ(f.region->SubTotals(1)->GetValueDef(), nullptr);
  // Removing a value does not remove its totals: the subtotal at index 1 still exists, with no
  // value behind it, and must answer with an unknown type and an empty name.
  EXPECT_EQ(f.region->SubTotals(1)->TotalDef()->GetDataType(), dtNotKnown);
  EXPECT_EQ(f.region->SubTotals(1)->TotalDef()->GetName(), "");
}

// Setting a format on Qty, which has index 1, must reach the index 1 totals of both dimensions and
// both grand total lists, and must leave those of index 0 empty.
TEST(CrossTabDefinitions, AValuesDisplayFormatReachesTheTotalsOfItsOwnIndex) {
  TotalsFixture f;
  f.qty->SetDisplayFormat("0.0");
  const struct {
    TppTotal* total;
    const char* format;
  } cases[] = {
      {f.day->SubTotals(1), "0.0"},           {f.region->SubTotals(1), "0.0"},
      {f.crossTab->ColumnGrandTotals(1), "0.0"}, {f.crossTab->RowGrandTotals(1), "0.0"},
      {f.day->SubTotals(0), ""},              {f.crossTab->RowGrandTotals(0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.total->TotalDef()->DisplayFormat(), c.format);
  EXPECT_EQ(f.qty->DisplayFormat(), "0.0");
  // The average of a currency field: 1000 under the format.
  EXPECT_EQ(f.qty->GetDesignName(), "1000.0");
}

TEST(CrossTabDefinitions, SampleTextShowsTheTypeUnderItsFormat) {
  // Expected texts from the fixed settings (M/d/yyyy, h:mm:ss AMPM) and the sample
  // 1 January 2000 03:30:00 or 1000.
  const struct {
    TppDataType type;
    const char* format;
    const char* text;
  } cases[] = {
      {dtDate, "", "1/1/2000"},          {dtTime, "", "3:30:00 AM"},
      {dtDateTime, "", "1/1/2000"},      {dtInteger, "", "1000"},
      {dtLongint, "", "1000"},           {dtCurrency, "", "1000"},
      {dtDouble, "", "1000.00"},         {dtExtended, "", "1000.00"},
      {dtString, "", ""},                {dtBoolean, "", ""},
      {dtDate, "yyyy-mm-dd", "2000-01-01"}, {dtDateTime, "hh:nn", "03:30"},
      {dtInteger, "#,0", "1,000"},       {dtSingle, "0.0", "1000.0"},
      {dtString, "!>L", ""},             {dtNotKnown, "0", ""},
  };
  // Without a format a date-time shows only its date, and floating types show two decimals where
  // integers and currency show none. Types without a sample stay empty whatever the format. In
  // "hh:nn" the nn stands for minutes, hence 03:30.
  for (const auto& c : cases) EXPECT_EQ(SampleText(c.type, c.format), c.text) << c.type << " " << c.format;
}

// Each edit must cause exactly one notice and raise the crosstab's counter by exactly one. A
// setter that calls another notifying setter would fail by reporting twice.
TEST(CrossTabDefinitions, EverySetterTellsTheDesignerAndMarksTheCrossTab) {
  TotalsFixture f;
  std::vector<TppElement*> changed;
  TppTotalCaptionDef* caption = f.region->SubTotals(0)->CaptionDef();
  // The value itself has no handler here, only its caption def. The edits to the amount's calc
  // type and null setting are therefore expected to arrive as a notice from the caption def.
  for (TppElement* e : std::initializer_list<TppElement*>{f.region, f.amount->CaptionDef(), caption})
    e->OnChange = [&changed](TppElement* element) { changed.push_back(element); };
  TppFont bold;
  bold.SetName("Courier New");
  // The edits run in this order on the same objects and their effects add up. Font()->SetSize
  // changes the element's font directly, without going through a setter of the element, and must
  // still be noticed.
  const std::function<void()> edits[] = {
      [&] { f.region->SetAlignment(taCenter); },       [&] { f.region->SetColor(clYellow); },
      [&] { f.region->SetDisplayFormat("!"); },        [&] { f.region->SetFont(&bold); },
      [&] { f.region->SetVisible(false); },            [&] { f.region->SetSortType(soDescending); },
      [&] { f.region->SetNullOrder(ctnoFirst); },      [&] { f.region->SetSkipNulls(false); },
      [&] { f.region->Font()->SetSize(12); },          [&] { f.amount->SetCalcType(dcMaximum); },
      [&] { f.amount->SetSkipNulls(false); },          [&] { caption->SetVisible(false); },
  };
  for (const auto& edit : edits) {
    changed.clear();
    // The counter is never reset and already holds changes made by the fixture, so only the
    // difference across one edit means anything.
    const int before = f.crossTab->ModifiedCount;
    edit();
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(f.crossTab->ModifiedCount, before + 1);
  }
  EXPECT_EQ(f.region->Font()->Name(), "Courier New");
  // SetFont copies the settings into the element's own font. The caller keeps its font object,
  // which may be a local variable as it is here.
  EXPECT_NE(f.region->Font(), &bold);
  // A caption def names itself without a notice when it justifies itself.
  changed.clear();
  caption->GetName();
  EXPECT_TRUE(changed.empty());
  // Nothing reaches the designer while an element is being loaded.
  f.region->SetComponentState(csLoading, true);
  // The loading state holds back the notice but not the change, so the colour must still be red
  // afterwards.
  f.region->SetColor(clRed);
  f.region->SetComponentState(csLoading, false);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(f.region->Color(), clRed);
}

TEST(CrossTabDefinitions, ShowSubTotalsAndVisibilityCoverBothElements) {
  TotalsFixture f;
  f.day->ShowSubTotals(false);
  // A subtotal has a caption cell and a total cell. Hiding must reach both, so the total def is
  // checked separately from the subtotal.
  for (int i = 0; i < f.day->SubTotalCount(); ++i) {
    EXPECT_FALSE(f.day->SubTotals(i)->GetVisible());
    EXPECT_FALSE(f.day->SubTotals(i)->TotalDef()->Visible());
  }
  // The other dimension's subtotals stay visible, so the call affects only the dimension it is
  // made on.
  EXPECT_TRUE(f.region->SubTotals(0)->GetVisible());
}

TEST(CrossTabDefinitions, TheElementsFindTheirCrossTabUpToThreeLevelsUp) {
  TotalsFixture f;
  // The four checks climb different distances: the region is directly under the crosstab, a
  // value's caption def is two levels below, and a subtotal's total def is three, through the
  // subtotal and the region.
  EXPECT_EQ(f.region->GetCrossTab(), f.crossTab.get());
  EXPECT_EQ(f.amount->CaptionDef()->GetCrossTab(), f.crossTab.get());
  EXPECT_EQ(f.region->SubTotals(0)->TotalDef()->GetCrossTab(), f.crossTab.get());
  EXPECT_EQ(f.region->SubTotals(0)->CrossTab(), f.crossTab.get());
  // The crosstab component holds the interface elsewhere in its object: both kinds are found
  // as they are, asked in turn.
  TComponent owner(nullptr);
  // The component is owned by the local owner, and the column by the component, so both are freed
  // with it. The parent is set separately because the search for the crosstab follows parents.
  auto* component = new TppCrossTab(&owner);
  auto* column = new TppColumnDef(component);
  column->SetParent(component);
  // Alternating between the two crosstab classes over two rounds would expose a lookup that
  // remembers where one class holds the interface and applies that to the other.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(column->GetCrossTab(), static_cast<IppCrossTab*>(component));
    EXPECT_EQ(f.region->GetCrossTab(), f.crossTab.get());
    EXPECT_EQ(f.region->SubTotals(0)->TotalDef()->GetCrossTab(), f.crossTab.get());
  }
  // An element with neither owner nor parent has no crosstab to report to or ask, so its getters,
  // setters and Clear must all cope with a null one. Clear empties both the alias and the field
  // name.
  TppRowDef loose(nullptr);
  EXPECT_EQ(loose.GetCrossTab(), nullptr);
  EXPECT_EQ(loose.GetName(), "");
  loose.SetFieldAlias("x");
  loose.SetFieldName("X");
  loose.Clear();
  EXPECT_EQ(loose.FieldAlias() + loose.FieldName(), "");
}

TEST(CrossTabDefinitions, RemovingAndMovingSubtotalsKeepsTheirIndexes) {
  TotalsFixture f;
  TppSubTotal* first = f.region->SubTotals(0);
  TppSubTotal* second = f.region->SubTotals(1);
  // The index of a subtotal is its position in the list. Moving the second to the front gives it
  // index 0 and pushes the first to 1, so the two now total each other's former values.
  second->MoveToPosition(0);
  EXPECT_EQ(f.region->SubTotals(0), second);
  EXPECT_EQ(second->ValueDefIndex(), 0);
  EXPECT_EQ(first->ValueDefIndex(), 1);
  // Deletion closes the gap: the remaining subtotal drops from index 1 back to 0.
  delete second;
  EXPECT_EQ(f.region->SubTotalCount(), 1);
  EXPECT_EQ(first->ValueDefIndex(), 0);
  // The dimension's ordinary children are not its subtotals.
  EXPECT_EQ(f.region->GetChildCount(), 0);
}

TEST(CrossTabDefinitions, AssignCopiesSettingsSubtotalsAndTheCalcType) {
  TotalsFixture f;
  f.region->SetSortType(soDescending);
  f.region->SetNullOrder(ctnoFirst);
  f.region->SetSkipNulls(false);
  f.region->SetDisplayFormat("!>");
  f.region->SubTotals(1)->SetVisible(false);
  f.amount->SetCalcType(dcAverage);
  f.amount->SetSkipNulls(false);

  // Copies made apart from any crosstab: a value's calc type survives without a pipeline.
  TppRowDef rowCopy(nullptr);
  // Assign replaces the target's subtotals and does not append to them. With this one already
  // present, the expected count after the copy is 2, not 3.
  TppTestCrossTab::AddSubTotal(&rowCopy);  // replaced by the copies
  rowCopy.Assign(f.region);
  EXPECT_EQ(rowCopy.FieldName(), "REGION");
  EXPECT_EQ(rowCopy.FieldAlias(), "Region");
  EXPECT_EQ(rowCopy.SortType(), soDescending);
  EXPECT_EQ(rowCopy.NullOrder(), ctnoFirst);
  EXPECT_FALSE(rowCopy.SkipNulls());
  EXPECT_EQ(rowCopy.DisplayFormat(), "!>");
  ASSERT_EQ(rowCopy.SubTotalCount(), 2);
  EXPECT_TRUE(rowCopy.SubTotals(0)->GetVisible());
  EXPECT_FALSE(rowCopy.SubTotals(1)->GetVisible());
  // The order is copied along with the subtotals, so the hidden one keeps index 1 and still
  // matches the second value.
  EXPECT_EQ(rowCopy.SubTotals(1)->ValueDefIndex(), 1);
  // The copies are separate objects, so changing or deleting one leaves the source's subtotal
  // alone.
  EXPECT_NE(rowCopy.SubTotals(1), f.region->SubTotals(1));

  TppValueDef valueCopy(nullptr);
  valueCopy.Assign(f.amount);
  // The copy has no pipeline to confirm that AMOUNT is numeric, so the average must be taken over
  // as it is and not turned into a count.
  EXPECT_EQ(valueCopy.CalcType(), dcAverage);
  EXPECT_FALSE(valueCopy.SkipNulls());
  EXPECT_EQ(valueCopy.FieldName(), "AMOUNT");
}

TEST(CrossTabDefinitions, AStreamedCrossTabReadsBackItsWholeTree) {
  // The reader creates each object from the class name in the stream, so every class that can
  // occur in the tree has to be registered before the text is read back.
  RegisterClasses({TppTestCrossTab::StaticClass(), TppColumnDef::StaticClass(), TppRowDef::StaticClass(),
                   TppValueDef::StaticClass(), TppValueCaptionDef::StaticClass(), TppTotalDef::StaticClass(),
                   TppTotalCaptionDef::StaticClass(), TppSubTotal::StaticClass(), TppGrandTotal::StaticClass()});
  TotalsFixture f;
  f.crossTab->SetName("ppCrossTab1");
  // The settings changed here differ from the defaults and sit at different depths: a dimension,
  // its font, a value, a subtotal and a caption cell within a grand total. Together they show that
  // each level is written and read.
  f.day->SetSortType(soDescending);
  f.day->Font()->SetSize(14);
  f.amount->SetCalcType(dcMaximum);
  f.amount->SetSkipNulls(false);
  f.amount->SetDisplayFormat("#,0.00");
  f.region->SubTotals(1)->SetVisible(false);
  f.crossTab->ColumnGrandTotals(0)->CaptionDef()->SetColor(clYellow);
  const String text = ComponentToText(f.crossTab.get());

  // The reader returns an object with no owner, so the test holds it in a unique_ptr. The typed
  // pointer below only refers to it.
  std::unique_ptr<TComponent> read(ComponentFromText(text));
  auto* back = dynamic_cast<TppTestCrossTab*>(read.get());
  ASSERT_NE(back, nullptr);
  // The counts are asserted, not merely expected, because the lines below index into these lists
  // and must not run if a list came back short.
  ASSERT_EQ(back->ColumnDefCount(), 1);
  ASSERT_EQ(back->RowDefCount(), 1);
  ASSERT_EQ(back->ValueDefCount(), 2);
  ASSERT_EQ(back->ColumnGrandTotalCount(), 2);
  ASSERT_EQ(back->RowGrandTotalCount(), 2);
  EXPECT_EQ(back->ColumnDefs(0)->SortType(), soDescending);
  EXPECT_EQ(back->ColumnDefs(0)->Font()->Size(), 14);
  EXPECT_EQ(back->ColumnDefs(0)->FieldAlias(), "Day");
  TppValueDef* amount = back->ValueDefs(0);
  // The stream's caption def took the place of the one the constructor made: one of each.
  EXPECT_EQ(amount->CaptionDef()->Owner(), amount);
  EXPECT_EQ(amount->CaptionDef()->Parent(), amount);
  EXPECT_EQ(amount->CalcType(), dcMaximum);  // no pipeline while reading, yet kept
  EXPECT_FALSE(amount->SkipNulls());
  EXPECT_EQ(amount->DisplayFormat(), "#,0.00");
  EXPECT_EQ(back->ValueDefs(1)->CalcType(), dcAverage);
  ASSERT_EQ(back->RowDefs(0)->SubTotalCount(), 2);
  EXPECT_TRUE(back->RowDefs(0)->SubTotals(0)->GetVisible());
  EXPECT_FALSE(back->RowDefs(0)->SubTotals(1)->GetVisible());
  // Ownership has to be restored as well as position: the subtotal read back belongs to its
  // dimension, not to the crosstab at the root.
  EXPECT_EQ(back->RowDefs(0)->SubTotals(1)->Owner(), back->RowDefs(0));
  EXPECT_EQ(back->ColumnGrandTotals(0)->CaptionDef()->Color(), clYellow);
  EXPECT_EQ(back->RowGrandTotals(1)->ChildType(), ctctRowGrandTotal);
  // Reading sets many properties, but loading is not an edit, so the crosstab must come back
  // unmodified.
  EXPECT_EQ(back->ModifiedCount, 0);
  // Writing the copy again must give identical text, which also covers the properties not checked
  // one by one above.
  EXPECT_EQ(ComponentToText(back), text);
}

}  // namespace
