// Report parameters: typed values, type changes, names, insert mode and the spare parameter;
// the list a report holds, and how it streams inside the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/components/ComponentStreams.h"
#include "report/engine/Parameters.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/foundation/ReportErrors.h"

namespace parameterstest {

TEST(Parameters, AddConvertsTheValueToTheDataType) {
  TppParameterList list(nullptr);
  // The text "2006" is stored as an integer, so the variant's type is checked as well as its
  // number.
  TppParameter* year = list.Add("Year", dtInteger, Variant("2006"));
  EXPECT_EQ(year->Value().VarType(), varInteger);
  EXPECT_EQ(year->Value().AsInteger(), 2006);
  // 5000000000 is above 2147483647, the highest 32-bit integer, so a value cut to 32 bits on the
  // way would show. The text set below takes the same path through SetValue.
  TppParameter* big = list.Add("Big", dtLargeInt, Variant(Int64(5000000000)));
  EXPECT_EQ(big->Value().AsInt64(), 5000000000);
  big->SetValue(Variant("6000000000"));
  EXPECT_EQ(big->Value().AsInt64(), 6000000000);
  // The conversion fails before the parameter joins the list, so neither the name nor the count
  // shows a trace of it.
  EXPECT_THROW(list.Add("Bad", dtInteger, Variant("twelve")), EVariantError);
  EXPECT_FALSE(list.InList("Bad"));
  EXPECT_EQ(list.Count(), 2);
}

TEST(Parameters, TypeChangesConvertEmptyAndZeroValues) {
  TppParameterList list(nullptr);
  // A parameter added by name alone has an empty value, which turns into false when the type
  // becomes Boolean.
  TppParameter* flag = list.AddName("Flag");
  flag->SetDataType(dtBoolean);
  EXPECT_EQ(flag->Value().VarType(), varBoolean);
  EXPECT_FALSE(flag->Value().AsBoolean());

  // Zero and the empty string stand for each other across a type change: 0 becomes "" and not "0",
  // and "" becomes 0 again. Any other number keeps its digits, as 5 does below.
  TppParameter* count = list.Add("Count", dtInteger, Variant(0));
  count->SetDataType(dtString);
  EXPECT_EQ(count->Value().AsString(), "");
  count->SetDataType(dtInteger);
  EXPECT_EQ(count->Value().AsInteger(), 0);
  count->SetValue(Variant(5));
  count->SetDataType(dtString);
  EXPECT_EQ(count->Value().AsString(), "5");

  TppParameter* text = list.Add("Text", dtString, Variant("abc"));
  // A value that cannot be converted stops the change, and the parameter keeps its old type.
  EXPECT_THROW(text->SetDataType(dtInteger), EVariantError);
  EXPECT_EQ(text->DataType(), dtString);
  // The try block, rather than EXPECT_THROW, lets the message be compared; ADD_FAILURE catches the
  // case where nothing is thrown.
  try {
    text->SetDataType(dtMemo);
    ADD_FAILURE() << "accepted";
  } catch (const EParameterError& e) {
    EXPECT_STREQ(e.what(), "TppParameter.SetDataType: dtMemo data type is not supported");
  }
}

TEST(Parameters, NullLeavesTheValueAndSetsTheFlag) {
  TppParameterList list(nullptr);
  TppParameter* year = list.Add("Year", dtInteger, Variant(2006));
  EXPECT_FALSE(year->IsNull());
  // Null is kept as a flag beside the value, so 2006 can still be read while IsNull is true. The
  // next ordinary value replaces it and clears the flag.
  year->SetValue(Variant::NullValue());
  EXPECT_TRUE(year->IsNull());
  EXPECT_EQ(year->Value().AsInteger(), 2006);
  year->SetValue(Variant(2007));
  EXPECT_FALSE(year->IsNull());
}

TEST(Parameters, NamesIgnoreLetterCase) {
  TppParameterList list(nullptr);
  list.AddName("Year");
  try {
    // The name clashes although its case differs, and the message quotes it as given in this call,
    // not as stored.
    list.AddName("year");
    ADD_FAILURE() << "added";
  } catch (const EParameterError& e) {
    EXPECT_STREQ(e.what(), "TppParameterList.Add: a Parameter named, year, already exists.");
  }
  EXPECT_TRUE(list.InList("YEAR"));
  list.Remove("YEAR");
  EXPECT_EQ(list.Count(), 0);
}

TEST(Parameters, InsertModeGivesTheSpareWhichJoinsOnlyWhenGivenAValue) {
  TppParameterList list(nullptr);
  // Insert mode is on in a new list.
  EXPECT_TRUE(list.InsertMode());
  // Reading a missing name gives an empty value and does not add the name.
  EXPECT_EQ(list.GetValue("Missing").AsString(), "");
  EXPECT_EQ(list.Count(), 0);
  // The name is not in the list, so the caller gets the spare parameter, which is not counted yet.
  TppParameter* spare = list.GetItemForName("Period");
  EXPECT_EQ(list.Count(), 0);
  // Giving the spare a value is what makes it a member. The pointer the caller holds stays good:
  // the same object is now item 0, and the list no longer uses it as its spare.
  spare->SetValue(Variant("2006-01"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemsByIndex(0), spare);
  EXPECT_EQ(list.ItemByName("period"), spare);
  EXPECT_NE(list.Spare(), spare);

  // With insert mode off a missing name is an error, even when it is only looked up.
  list.SetInsertMode(false);
  try {
    list.GetItemForName("Other");
    ADD_FAILURE() << "found";
  } catch (const EParameterError& e) {
    EXPECT_STREQ(e.what(), "TppParameterList.GetItemForName: No parameter named, Other, exists");
  }
}

TEST(Parameters, AssigningAListCopiesEveryParameter) {
  TppParameterList source(nullptr);
  source.Add("Year", dtInteger, Variant(2006));
  source.Add("Name", dtString, Variant("Payroll"))->PickList()->Add("Payroll");
  TppParameterList copy(nullptr);
  // This entry shows that Assign replaces the content and does not merge: it must be gone
  // afterwards.
  copy.Add("Old", dtBoolean, Variant(true));
  copy.Assign(&source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_FALSE(copy.InList("Old"));
  EXPECT_EQ(copy.ItemByName("Year")->Value().AsInteger(), 2006);
  EXPECT_EQ(copy.ItemByName("Name")->PickList()->Strings(0), "Payroll");
  // Assigning null empties the list.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(Parameters, AListStreamsItsParametersWithTheirTypesAndValues) {
  // Objects are created from the text by class name, so the classes must be registered before
  // anything is read back.
  RegisterSampleReportClasses();
  RegisterParameterClasses();
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  // The form owns the list, which brings it into the form's stream and lets it be found there by
  // name later.
  auto* list = new TppParameterList(form.get());
  list->SetName("ppParameterList1");
  list->Add("Year", dtInteger, Variant(2006));
  list->Add("Big", dtLargeInt, Variant(Int64(5000000000)));
  // The quotes inside the value check that the text form escapes them and reads them back.
  list->Add("Title", dtString, Variant("Pay 'roll'"))->PickList()->Add("Payroll");
  const String text = ComponentToText(form.get());
  EXPECT_NE(text.find("object Year: TppParameter"), String::npos) << text;

  auto again = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, again.get());
  auto* read = dynamic_cast<TppParameterList*>(again->FindComponent("ppParameterList1"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 3);
  EXPECT_EQ(read->ItemByName("Year")->DataType(), dtInteger);
  EXPECT_EQ(read->ItemByName("Year")->Value().AsInteger(), 2006);
  EXPECT_EQ(read->ItemByName("Big")->Value().AsInt64(), 5000000000);
  EXPECT_EQ(read->ItemByName("Title")->Value().AsString(), "Pay 'roll'");
  EXPECT_EQ(read->ItemByName("Title")->PickList()->Strings(0), "Payroll");
  // Writing the loaded form again must give the same text, which also covers properties that are
  // not checked one by one above.
  EXPECT_EQ(ComponentToText(again.get()), text);
}

// The list as scripts see it, through its registered description.
TEST(ParameterListScript, DescribesReadsAndCallsTheListByName) {
  RegisterParameterClasses();
  TppParameterList list(nullptr);
  list.Add("Year", dtInteger, Variant(2006));
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppParameterList::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The registry must return the list's own description and not one of a base class.
  ASSERT_NE(dynamic_cast<const TraTppParameterListRTTI*>(rtti), nullptr);
  TraPropList names;
  rtti->GetPropList(TppParameterList::StaticClass(), &names);
  for (const char* name : {"Count", "InsertMode", "Items", "ItemsByIndex", "Values", "Assign", "EqualTo", "AddName",
                           "Add", "Clear", "InList", "Remove"})
    EXPECT_GE(names.IndexOf(name), 0) << name;

  TraPropRec rec;
  // The same record is used throughout the test; GetPropRec refills it, so the parameters must be
  // set again after a new member is looked up.
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Count", rec));
  EXPECT_TRUE(rec.ReadOnly);
  // Starting at 0 makes sure the 1 below was written by the call.
  Integer count = 0;
  ASSERT_TRUE(rtti->GetPropValue(&list, "Count", &count));
  EXPECT_EQ(count, 1);
  // Count is read-only, so writing it is refused by the return value and not by an exception.
  EXPECT_FALSE(rtti->SetPropValue(&list, "Count", &count));
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Items", rec));
  EXPECT_TRUE(rec.IsArray);
  EXPECT_EQ(rec.ClassType, TppParameter::StaticClass());

  // Values: read by name ignoring case; a missing name reads empty and adds nothing.
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Values", rec));
  String name = "YEAR";
  Variant value;
  // The parameters hold the addresses of these variables, not copies. Changing name or value later
  // therefore changes what the next call sees, without setting the parameters again. Slot 0 is the
  // index and slot 1 the value.
  rec.Params->SetParamValue(0, &name);
  rec.Params->SetParamValue(1, &value);
  // The last argument is true to read the property and false, as further down, to assign it.
  ASSERT_TRUE(rtti->CallMethod(&list, "Values", rec.Params.get(), true));
  EXPECT_EQ(value.AsInteger(), 2006);
  name = "Period";
  ASSERT_TRUE(rtti->CallMethod(&list, "Values", rec.Params.get(), true));
  EXPECT_EQ(value.AsString(), "");
  EXPECT_EQ(list.Count(), 1);
  // Assigning through Values adds the name in insert mode.
  value = Variant("2006-01");
  ASSERT_TRUE(rtti->CallMethod(&list, "Values", rec.Params.get(), false));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemByName("Period")->Value().AsString(), "2006-01");

  // Add with a data type: the value is converted.
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Add", rec));
  // Name, data type and value, then a last slot that receives the new parameter.
  ASSERT_EQ(rec.Params->Count(), 4);
  name = "Big";
  // The enumeration value travels as a single byte.
  Byte type = static_cast<Byte>(dtLargeInt);
  value = Variant("5000000000");
  TObject* added = nullptr;
  rec.Params->SetParamValue(0, &name);
  rec.Params->SetParamValue(1, &type);
  rec.Params->SetParamValue(2, &value);
  rec.Params->SetParamValue(3, &added);
  ASSERT_TRUE(rtti->CallMethod(&list, "Add", rec.Params.get(), true));
  ASSERT_EQ(added, list.ItemByName("Big"));
  EXPECT_EQ(list.ItemByName("Big")->Value().AsInt64(), 5000000000);

  // InsertMode off: Items of a missing name raises the list's error.
  Byte off = 0;
  // Booleans are passed as a byte too, so 0 switches the mode off.
  ASSERT_TRUE(rtti->SetPropValue(&list, "InsertMode", &off));
  EXPECT_FALSE(list.InsertMode());
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Items", rec));
  name = "Missing";
  TObject* item = nullptr;
  rec.Params->SetParamValue(0, &name);
  rec.Params->SetParamValue(1, &item);
  EXPECT_THROW(rtti->CallMethod(&list, "Items", rec.Params.get(), true), EParameterError);

  // EqualTo and Assign with another list; then InList, Remove and Clear.
  TppParameterList copy(nullptr);
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "EqualTo", rec));
  TObject* other = &copy;
  // The 9 is neither true nor false, so a 0 afterwards must come from the call.
  Byte equal = 9;
  rec.Params->SetParamValue(0, &other);
  rec.Params->SetParamValue(1, &equal);
  ASSERT_TRUE(rtti->CallMethod(&list, "EqualTo", rec.Params.get(), true));
  EXPECT_EQ(equal, 0);
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Assign", rec));
  rec.Params->SetParamValue(0, &other);
  ASSERT_TRUE(rtti->CallMethod(&copy, "Assign", rec.Params.get(), false));  // the empty list into copy: stays empty
  // The list now holds Year, Period and Big, hence the count of 3 in the copy.
  TObject* self = &list;
  rec.Params->SetParamValue(0, &self);
  ASSERT_TRUE(rtti->CallMethod(&copy, "Assign", rec.Params.get(), false));
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_TRUE(ppParameterListsEqual(&list, &copy));
  // One changed value is enough to make the lists unequal, although names and types still agree.
  copy.ItemByName("Year")->SetValue(Variant(2007));
  EXPECT_FALSE(ppParameterListsEqual(&list, &copy));

  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "InList", rec));
  name = "period";
  Byte found = 0;
  rec.Params->SetParamValue(0, &name);
  rec.Params->SetParamValue(1, &found);
  // The lower case "period" finds the parameter added as "Period".
  ASSERT_TRUE(rtti->CallMethod(&list, "InList", rec.Params.get(), true));
  EXPECT_EQ(found, 1);
  ASSERT_TRUE(rtti->GetPropRec(TppParameterList::StaticClass(), "Remove", rec));
  rec.Params->SetParamValue(0, &name);
  ASSERT_TRUE(rtti->CallMethod(&list, "Remove", rec.Params.get(), false));
  EXPECT_FALSE(list.InList("Period"));
  // Clear takes no parameters and gives no result, so null is passed for them.
  ASSERT_TRUE(rtti->CallMethod(&list, "Clear", nullptr, false));
  EXPECT_EQ(list.Count(), 0);
}

// ---- the report's list ----

namespace {

std::vector<TComponent*> ChildrenOf(TComponent* aComponent) {
  std::vector<TComponent*> children;
  // The children are collected in the order in which GetChildren reports them, which the tests
  // below rely on.
  aComponent->GetChildren([&children](TComponent* child) { children.push_back(child); }, nullptr);
  return children;
}

}  // namespace

TEST(ReportParameters, OneListIsMadeOnFirstUseAndTheReportKeepsItsOwnObject) {
  RegisterSampleReportClasses();
  RegisterReportClasses();
  TSampleForm form(nullptr);
  auto* report = new TppReport(&form);
  // The bands give the report other children, so the list's place after them can be checked.
  report->CreateDefaultBands();
  // HasParameters only asks, while GetParameters makes the list when there is none; the order of
  // these two calls therefore matters.
  EXPECT_FALSE(report->HasParameters());
  TppParameterList* list = report->GetParameters();
  EXPECT_EQ(report->GetParameters(), list);
  // The form is the owner and the report the parent, so the list is found by name in the form but
  // belongs to the report's layout.
  EXPECT_EQ(list->Owner(), &form);
  EXPECT_EQ(list->Parent(), report);
  EXPECT_FALSE(list->Name().empty());
  std::vector<TComponent*> children = ChildrenOf(report);
  EXPECT_EQ(std::count(children.begin(), children.end(), list), 1);
  EXPECT_EQ(children.back(), list);

  // Setting copies into the report's list; the list given stays its caller's.
  TppParameterList other(nullptr);
  TppParameter* year = other.Add("Year", dtInteger, Variant(2006));
  report->SetParameters(&other);
  EXPECT_EQ(report->GetParameters(), list);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_NE(list->ItemByName("Year"), year);
  EXPECT_EQ(list->ItemByName("Year")->Value().AsInteger(), 2006);
  // Giving the report its own list must change nothing; clearing the target before copying would
  // lose the parameters here.
  report->SetParameters(list);
  EXPECT_EQ(list->Count(), 1);

  // A list placed as the report's child takes the place of the one it had, which is freed.
  const String oldName = list->Name();
  // The old name was saved because list points to a freed object once the new one is placed; after
  // that only the name may be used.
  auto* placed = new TppParameterList(&form);
  placed->SetName("Placed");
  placed->SetParent(report);
  EXPECT_EQ(report->GetParameters(), placed);
  EXPECT_EQ(form.FindComponent(oldName), nullptr);
  children = ChildrenOf(report);
  EXPECT_EQ(std::count_if(children.begin(), children.end(),
                          [](TComponent* c) { return dynamic_cast<TppParameterList*>(c) != nullptr; }),
            1);

  // Another report taking the layout takes the list; a new layout has none.
  auto* taker = new TppReport(&form);
  // The object itself moves and is not copied, so the pointer stays the same and only its parent
  // changes.
  taker->Transfer(report);
  EXPECT_FALSE(report->HasParameters());
  EXPECT_EQ(taker->GetParameters(), placed);
  EXPECT_EQ(placed->Parent(), taker);
  taker->Template()->New();
  EXPECT_FALSE(taker->HasParameters());
  EXPECT_EQ(form.FindComponent("Placed"), nullptr);

  // Freeing the report frees its list.
  const String name = report->GetParameters()->Name();
  // Transfer left the report without a list, so the call above made a new one. Finding it now
  // proves that the delete below is what removes it.
  ASSERT_NE(form.FindComponent(name), nullptr);
  delete report;
  EXPECT_EQ(form.FindComponent(name), nullptr);
}

TEST(ReportParameters, TheListStreamsInsideTheReportAfterItsBandsWithValuesAndTypes) {
  RegisterSampleReportClasses();
  RegisterReportClasses();
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  auto* report = new TppReport(form.get());
  report->SetName("ppReport1");
  report->CreateDefaultBands();
  TppParameterList* list = report->GetParameters();
  // Beyond the 32-bit range, so a value cut to 32 bits shows.
  list->Add("Big", dtLargeInt, Variant(Int64(3000000000)));
  list->Add("Title", dtString, Variant("Payroll"));
  const String text = ComponentToText(form.get());
  // Four spaces of indent put the list two levels down, inside the report inside the form.
  const std::size_t listAt = text.find("    object " + list->Name() + ": TppParameterList\r\n");
  ASSERT_NE(listAt, String::npos) << text;
  // The last footer entry in the text must still come before the list.
  EXPECT_LT(text.rfind("TppFooterBand"), listAt) << text;
  // The search starts at the list, so a match earlier in the text cannot count.
  EXPECT_NE(text.find("        Value = 3000000000\r\n", listAt), String::npos) << text;

  auto again = std::make_unique<TSampleForm>(nullptr);
  ComponentFromText(text, again.get());
  auto* read = dynamic_cast<TppReport*>(again->FindComponent("ppReport1"));
  ASSERT_NE(read, nullptr);
  // This must be asked before GetParameters, which would make an empty list and hide that none was
  // loaded.
  ASSERT_TRUE(read->HasParameters());
  TppParameterList* readList = read->GetParameters();
  EXPECT_EQ(readList->Name(), list->Name());
  ASSERT_EQ(readList->Count(), 2);
  TppParameter* big = readList->ItemByName("Big");
  EXPECT_EQ(big->DataType(), dtLargeInt);
  // The variant's type is checked too, since the same number could come back as another kind.
  EXPECT_EQ(big->Value().VarType(), varInt64);
  EXPECT_EQ(big->Value().AsInt64(), 3000000000);
  TppParameter* title = readList->ItemByName("Title");
  EXPECT_EQ(title->DataType(), dtString);
  EXPECT_EQ(title->Value().AsString(), "Payroll");
  EXPECT_EQ(ComponentToText(again.get()), text);
}

}  // namespace parameterstest
