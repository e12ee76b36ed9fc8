// Autosearch criteria and the data view base: operator texts, values and their conversion,
// the change handler, grouping by data view, and what a view does with its report.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Exceptions.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/tests/ChildPipelinesView.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// The view's owner owns the pipeline, so it outlives a view that is deleted on its own. Calls add
// in order: the first pipeline added is the one a report takes from the view. The user name
// matters too, because a view with a single pipeline shows it as its description.
TppRowsPipeline* AddPipeline(TChildPipelinesView* view, const String& userName) {
  auto* pipeline = new TppRowsPipeline(view->Owner());
  pipeline->SetUserName(userName);
  pipeline->SetDataView(view);
  return pipeline;
}

// Left without a view, the field falls into the group whose description is empty.
TppAutoSearchField* NewField(TComponent* owner, const String& alias, TdaDataView* view = nullptr) {
  auto* field = new TppAutoSearchField(owner);
  field->SetFieldName(alias);
  field->SetDataView(view);
  return field;
}

}  // namespace

// Times and date-times are worded as dates: soGreaterThan reads "is after" for dtTime but "is
// greater than" for dtCurrency. Operators such as soBlank and soNotInList have no comparison to
// word, so one row each is enough.
TEST(AutoSearchField, OperatorTextsDependOnWhetherTheTypeIsADate) {
  struct Case {
    TppSearchOperatorType op;
    TppDataType type;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {soEqual, dtDate, "is"},
           {soEqual, dtInteger, "is equal to"},
           {soLessThanOrEqualTo, dtDateTime, "is on or before"},
           {soGreaterThan, dtTime, "is after"},
           {soGreaterThan, dtCurrency, "is greater than"},
           {soNotLike, dtString, "does not begin with"},
           {soNotInList, dtDate, "does not match any of the values in this list"},
           {soBlank, dtInteger, "is blank"},
       }) {
    TppAutoSearchField field(nullptr);
    field.SetDataType(c.type);
    field.SetSearchOperator(c.op);
    // The expected text doubles as the failure message, since the loop would otherwise not tell
    // which row failed.
    EXPECT_EQ(field.GetOperatorDescription(), c.text) << c.text;
  }
}

TEST(AutoSearchField, ShowAllValuesAndMandatoryClearEachOtherAndEveryChangeIsReported) {
  TppAutoSearchField field(nullptr);
  std::vector<String> seen;
  // The handler records the expression as it stands when called, so the entries show both how
  // often it ran and that the new value was already stored.
  field.SetOnChange([&](TppAutoSearchField* f) { seen.push_back(f->SearchExpression()); });
  field.SetMandatory(true);
  field.SetShowAllValues(true);
  EXPECT_FALSE(field.Mandatory());
  field.SetMandatory(true);
  EXPECT_FALSE(field.ShowAllValues());
  field.SetSearchExpression("A");
  field.SetSearchOperator(soLike);
  field.DisableCriteria();
  EXPECT_FALSE(field.CriteriaEnabled());
  // Six setter calls give six entries: the three flag changes come while the expression is empty,
  // then the expression itself, the operator and DisableCriteria each see "A". A flag cleared by
  // its opposite adds no entry of its own.
  EXPECT_EQ(seen, (std::vector<String>{"", "", "", "A", "A", "A"}));
  // Published setters report too: a script or inspector goes through them.
  SetStrProp(&field, "SearchExpression", "B");
  EXPECT_EQ(seen.back(), "B");
  // The auto-search flag, the one a query view hands back to its criterion.
  field.SetSearch(true);
  SetOrdProp(&field, "Search", 0);
  EXPECT_FALSE(field.Search());
  // Six entries from before, plus one each for SetStrProp, SetSearch and SetOrdProp, make nine.
  EXPECT_EQ(seen.size(), 9u);
}

TEST(AutoSearchField, AChangeHandlerMayFreeTheField) {
  // On the heap and without an owner, because the handler deletes it; a field on the stack would
  // be destroyed twice.
  auto* field = new TppAutoSearchField(nullptr);
  int calls = 0;
  // Captured by value, so the string lives inside the handler. Reading it after the delete shows
  // that the running handler does not die with the field that held it.
  const std::string captured = "kept while the handler runs";
  field->SetOnChange([&calls, captured](TppAutoSearchField* aField) {
    ++calls;
    delete aField;
    EXPECT_EQ(captured, "kept while the handler runs");
  });
  field->SetSearch(false);
  // Only the local counter can be checked here, as the field no longer exists.
  EXPECT_EQ(calls, 1);
}

TEST(AutoSearchField, ValuesAreSplitAtCommasAndConvertedToTheDataType) {
  TppAutoSearchField field(nullptr);
  field.SetDataType(dtInteger);
  field.SetSearchExpression("10,20");
  EXPECT_EQ(field.GetValueCount(), 2);
  EXPECT_EQ(field.GetValue().AsInteger(), 10);
  EXPECT_EQ(field.GetValues(1).AsInteger(), 20);
  // An index past the last value yields an empty value and does not throw.
  EXPECT_EQ(field.GetValues(2).AsString(), "");
  field.SetSearchExpression("1 000");
  // The setter accepts text that is no integer; the conversion, and so the exception, comes when
  // the value is read.
  EXPECT_THROW(field.GetValue(), EConvertError);

  field.SetDataType(dtString);
  field.SetWildCard("%");
  field.SetSearchExpression("Sm,Jo%nes");
  // The wildcard is appended to "Sm", which has none, while "Jo%nes" already contains one and is
  // left as typed.
  EXPECT_EQ(field.GetValue().AsString(), "Sm%");
  EXPECT_EQ(field.GetValues(1).AsString(), "Jo%nes");
  // No quoting: a comma inside a typed value makes two values.
  field.SetSearchExpression("Smith, John");
  EXPECT_EQ(field.GetValueCount(), 2);
  // The blank after the comma stays part of the second value, ahead of the appended wildcard.
  EXPECT_EQ(field.GetValues(1).AsString(), " John%");

  field.SetDataType(dtCurrency);
  field.SetSearchExpression("12.5");
  EXPECT_EQ(field.GetValue().AsString(), "12.5");
  field.SetDataType(dtBLOB);
  // The expression is still "12.5", but a BLOB criterion gives an empty value whatever was
  // entered.
  EXPECT_EQ(field.GetValue().AsString(), "");
}

TEST(AutoSearchField, DescriptionsOpenTheSentenceOnlyOnTheFirstCriterion) {
  TppAutoSearchField field(nullptr);
  field.SetFieldName("AMOUNT");
  field.SetFieldAlias("Amount");
  field.SetDataType(dtCurrency);
  field.SetSearchOperator(soBetween);
  field.SetSearchExpression("10,20");
  field.SetIsFirstCriterion(true);
  // The sentence uses the alias, not the field name, and repeats the expression as typed, comma
  // included.
  EXPECT_EQ(field.GetDescription(), "Show all data where the Amount is between 10,20");
  field.SetIsFirstCriterion(false);
  field.SetShowAllValues(true);
  // Showing all values overrides the operator and the expression, though both are still set to
  // "between" and "10,20".
  EXPECT_EQ(field.GetDescription(), "and the Amount has any value.");
}

TEST(AutoSearchField, AssignCopiesTheCriterionAndAssignValuesOnlyTheEnteredValues) {
  TppAutoSearchField source(nullptr), copy(nullptr);
  source.SetFieldName("AMOUNT");
  source.SetSearchOperator(soInList);
  source.SetWildCard("*");
  source.SetDelimiter("'");
  source.SetSearchExpression("1,2");
  copy.Assign(&source);
  EXPECT_EQ(copy.FieldName(), "AMOUNT");
  EXPECT_EQ(copy.SearchOperator(), soInList);
  EXPECT_EQ(copy.WildCard(), "*");
  EXPECT_EQ(copy.Delimiter(), "'");
  // The result tells whether anything changed: straight after Assign the entered values are equal,
  // so it is false.
  EXPECT_FALSE(copy.AssignValues(&source));
  source.SetShowAllValues(true);
  source.SetSearchOperator(soBlank);
  EXPECT_TRUE(copy.AssignValues(&source));
  EXPECT_TRUE(copy.ShowAllValues());
  // The source now has soBlank, but the operator belongs to the criterion and not to its entered
  // values, so the copy keeps soInList.
  EXPECT_EQ(copy.SearchOperator(), soInList);
}

TEST(AutoSearchGroups, ViewsSharingADescriptionShareATabAndFieldsKeepListOrder) {
  TComponent form(nullptr);
  auto* ledger = new TChildPipelinesView(&form);
  AddPipeline(ledger, "Ledger");
  // Two views of two pipelines each: both described by their kind.
  auto* staff = new TChildPipelinesView(&form);
  AddPipeline(staff, "Staff");
  AddPipeline(staff, "StaffLines");
  staff->SetAutoSearchTabOrder(3);
  auto* sameName = new TChildPipelinesView(&form);
  AddPipeline(sameName, "Payments");
  AddPipeline(sameName, "PaymentLines");
  sameName->SetAutoSearchTabOrder(3);
  TppAutoSearchField* a = NewField(&form, "A", ledger);
  TppAutoSearchField* b = NewField(&form, "B", staff);
  TppAutoSearchField* d = NewField(&form, "D");
  TppAutoSearchField* c = NewField(&form, "C", sameName);
  {
    // The inner scope ends the groups' life before the views are checked, since the tab positions
    // are written back on destruction.
    TppAutoSearchGroups groups(nullptr);
    groups.BuildFromFields({a, b, d, c});
    // Four fields make three groups: B and C share one through the equal descriptions of their
    // views, and D, without a view, gets its own.
    ASSERT_EQ(groups.GroupCount(), 3);
    EXPECT_EQ(groups.GetGroup(0)->Description(), "Ledger");
    EXPECT_EQ(groups.GetGroup(1)->Description(), "Test View");
    EXPECT_EQ(groups.GetGroup(1)->TabOrder(), 3);
    EXPECT_EQ(groups.GetGroup(2)->Description(), "");
    EXPECT_EQ(groups.GetGroup(3), nullptr);
    std::vector<TppAutoSearchField*> listed;
    groups.GetFields(listed);
    // The fields come out group by group, so C precedes D although D was handed in first.
    EXPECT_EQ(listed, (std::vector<TppAutoSearchField*>{a, b, c, d}));

    TppAutoSearchGroups copies(nullptr);
    copies.Assign(&groups);
    ASSERT_EQ(copies.GroupCount(), 3);
    // Unlike BuildFromFields, which borrows the fields, Assign makes new ones, parented to the
    // copied group.
    EXPECT_NE(copies.GetGroup(1)->GetField(1), c);
    EXPECT_EQ(copies.GetGroup(1)->GetField(1)->FieldName(), "C");
    EXPECT_EQ(copies.GetGroup(1)->GetField(1)->Parent(), copies.GetGroup(1));

    delete d;  // a borrowed field freed elsewhere leaves its group
    // The group itself remains, only empty.
    EXPECT_EQ(groups.GetGroup(2)->FieldCount(), 0);
    groups.GetGroup(1)->SetTabOrder(7);
  }
  // Closing the groups writes their tab positions back; the borrowed fields stay.
  EXPECT_EQ(staff->AutoSearchTabOrder(), 7);
  EXPECT_EQ(b->FieldName(), "B");
  delete staff;  // the field forgets its view
  EXPECT_EQ(b->DataView(), nullptr);
}

TEST(DataView, DescribesItselfByItsOnlyPipelineOrElseByItsKind) {
  TComponent form(nullptr);
  auto* view = new TChildPipelinesView(&form);
  EXPECT_EQ(view->Description(), "Test View");
  AddPipeline(view, "Journal");
  EXPECT_EQ(view->Description(), "Journal");
  AddPipeline(view, "Lines");
  // A second pipeline makes the single name ambiguous, so the description falls back to the kind,
  // as it does with no pipeline at all.
  EXPECT_EQ(view->Description(), "Test View");
}

TEST(DataView, AReportWithoutAPipelineTakesTheViewsFirstAndOneWithAPipelineKeepsIt) {
  EnsureGuiApplication();
  RegisterReportClasses();
  TComponent form(nullptr);
  auto* view = new TChildPipelinesView(&form);
  TppRowsPipeline* first = AddPipeline(view, "First");
  AddPipeline(view, "Second");
  auto* report = new TppReport(&form);
  view->SetReport(report);
  EXPECT_EQ(report->DataPipeline(), first);

  auto* other = new TppReport(&form);
  auto* own = new TppRowsPipeline(&form);
  // Set before the view is attached, because attaching is when the view offers its first pipeline.
  other->SetDataPipeline(own);
  view->SetReport(other);
  EXPECT_EQ(other->DataPipeline(), own);
  delete other;  // the view forgets its report
  EXPECT_EQ(view->Report(), nullptr);
}

// A view added to a report whose layout was built around data of its own (the crosstab wizard
// leaves its crosstab reading a pipeline in the detail band and the report without one) leaves
// the report as it is: bound to the view, the band would print once per row of the view.
TEST(DataView, AReportWhoseComponentsReadDataKeepsTheDataItWasGiven) {
  EnsureGuiApplication();
  RegisterReportClasses();
  const struct Case {
    const char* layout;
    bool takesTheView;
  } cases[] = {
      {"nothing", true},
      {"a label", true},
      {"a field over another pipeline", false},
      {"a subreport over another pipeline", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TComponent form(nullptr);
    auto* report = new TppReport(&form);
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    auto* other = new TppRowsPipeline(&form);
    other->SetUserName("Other");
    const std::string layout = c.layout;
    // A label reads no data, so the report still counts as free to take the view's pipeline.
    if (layout == "a label") {
      (new TppLabel(&form))->SetBand(detail);
    } else if (layout == "a field over another pipeline") {
      auto* field = new TppDBText(&form);
      field->SetBand(detail);
      field->SetDataPipeline(other);
    } else if (layout == "a subreport over another pipeline") {
      auto* subReport = new TppSubReport(&form);
      subReport->SetBand(detail);
      subReport->CreateReport(report);
      // The pipeline goes to the subreport; the outer report's own stays null, which the final
      // check relies on.
      subReport->SetDataPipeline(other);
    }
    // The view comes last, since SetReport judges the layout as it stands at that moment.
    auto* view = new TChildPipelinesView(&form);
    TppRowsPipeline* first = AddPipeline(view, "First");
    view->SetReport(report);
    // Where the view is refused, the report is left with no pipeline rather than given the one its
    // components read.
    EXPECT_EQ(report->DataPipeline(), c.takesTheView ? first : nullptr);
  }
}

TEST(DataView, AnOlderLayoutNamingTheViewsReportLoads) {
  RegisterClass(TChildPipelinesView::StaticClass());
  RegisterClass(TppRowsPipeline::StaticClass());
  TComponent form(nullptr);
  auto* view = new TChildPipelinesView(&form);
  // Nothing called Report1 exists here, so the reference cannot be resolved: loading must still
  // succeed, name the view and leave its report null.
  ComponentFromText(
      "object View1: TChildPipelinesView\r\n"
      "  Report = Report1\r\n"
      "end\r\n",
      view);
  EXPECT_EQ(view->Name(), "View1");
  EXPECT_EQ(view->Report(), nullptr);
}
