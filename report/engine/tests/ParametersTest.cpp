// Report parameters: typed values, type changes, names, insert mode and the spare parameter.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "report/engine/Parameters.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/foundation/ReportErrors.h"

namespace parameterstest {

TEST(Parameters, AddConvertsTheValueToTheDataType) {
  TppParameterList list(nullptr);
  TppParameter* year = list.Add("Year", dtInteger, Variant("2006"));
  EXPECT_EQ(year->Value().VarType(), varInteger);
  EXPECT_EQ(year->Value().AsInteger(), 2006);
  TppParameter* big = list.Add("Big", dtLargeInt, Variant(Int64(5000000000)));
  EXPECT_EQ(big->Value().AsInt64(), 5000000000);
  big->SetValue(Variant("6000000000"));
  EXPECT_EQ(big->Value().AsInt64(), 6000000000);
  EXPECT_THROW(list.Add("Bad", dtInteger, Variant("twelve")), EVariantError);
  EXPECT_FALSE(list.InList("Bad"));
  EXPECT_EQ(list.Count(), 2);
}

TEST(Parameters, TypeChangesConvertEmptyAndZeroValues) {
  TppParameterList list(nullptr);
  TppParameter* flag = list.AddName("Flag");
  flag->SetDataType(dtBoolean);
  EXPECT_EQ(flag->Value().VarType(), varBoolean);
  EXPECT_FALSE(flag->Value().AsBoolean());

  TppParameter* count = list.Add("Count", dtInteger, Variant(0));
  count->SetDataType(dtString);
  EXPECT_EQ(count->Value().AsString(), "");
  count->SetDataType(dtInteger);
  EXPECT_EQ(count->Value().AsInteger(), 0);
  count->SetValue(Variant(5));
  count->SetDataType(dtString);
  EXPECT_EQ(count->Value().AsString(), "5");

  TppParameter* text = list.Add("Text", dtString, Variant("abc"));
  EXPECT_THROW(text->SetDataType(dtInteger), EVariantError);
  EXPECT_EQ(text->DataType(), dtString);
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
  EXPECT_TRUE(list.InsertMode());
  EXPECT_EQ(list.GetValue("Missing").AsString(), "");
  EXPECT_EQ(list.Count(), 0);
  TppParameter* spare = list.GetItemForName("Period");
  EXPECT_EQ(list.Count(), 0);
  spare->SetValue(Variant("2006-01"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemsByIndex(0), spare);
  EXPECT_EQ(list.ItemByName("period"), spare);
  EXPECT_NE(list.Spare(), spare);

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
  copy.Add("Old", dtBoolean, Variant(true));
  copy.Assign(&source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_FALSE(copy.InList("Old"));
  EXPECT_EQ(copy.ItemByName("Year")->Value().AsInteger(), 2006);
  EXPECT_EQ(copy.ItemByName("Name")->PickList()->Strings(0), "Payroll");
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(Parameters, AListStreamsItsParametersWithTheirTypesAndValues) {
  RegisterSampleReportClasses();
  RegisterParameterClasses();
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  auto* list = new TppParameterList(form.get());
  list->SetName("ppParameterList1");
  list->Add("Year", dtInteger, Variant(2006));
  list->Add("Big", dtLargeInt, Variant(Int64(5000000000)));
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
  EXPECT_EQ(ComponentToText(again.get()), text);
}

}  // namespace parameterstest
