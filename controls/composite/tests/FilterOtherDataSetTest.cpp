// The search over a dataset of another family, known to the library by class name only: its SQL
// is a text property under another name, and it describes its fields itself in FieldInfo lines.
#include <gtest/gtest.h>

#include "controls/composite/tests/FilterDialogFixture.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

// Stands for a client dataset: the search asks it for FieldInfo by class name.
class TClientDataSet : public TMemDataSet {
  KOVAR_CLASS(TClientDataSet, TMemDataSet)
 public:
  explicit TClientDataSet(TComponent* AOwner = nullptr) : TMemDataSet(AOwner) {}
  String CommandText;
  TStrings* FieldInfo() const { return fieldInfo_.get(); }
  void SetFieldInfo(TStrings* value) { fieldInfo_->Assign(value); }
  int Opens = 0;
  static void Publish(TPublisher<TClientDataSet>& p) {
    p.Property("CommandText", &TClientDataSet::CommandText);
    p.Property("FieldInfo", &TClientDataSet::FieldInfo, &TClientDataSet::SetFieldInfo);
  }

 protected:
  void InternalOpen() override {
    ++Opens;
    TMemDataSet::InternalOpen();
  }

 private:
  std::unique_ptr<TStringList> fieldInfo_ = std::make_unique<TStringList>();
};

class FilterOtherDataSet : public FilterDialogFixture {};

TEST_F(FilterOtherDataSet, ATextSqlPropertyIsRewrittenAndTheFieldsComeFromFieldInfo) {
  TClientDataSet data;
  data.FieldDefs()->Add("ID", ftInteger);
  data.FieldDefs()->Add("SURNAME", ftString, 20);
  data.CommandText = "SELECT * FROM STAFF s\r\nORDER BY ID";
  data.FieldInfo()->SetText(
      "ID;ID;s;Number;ftInteger;0\n"
      "LAST NAME;SURNAME;s;Surname;ftString;20\n"
      "too;few;items\n");
  data.Open();
  TDataSource dataSource;
  dataSource.SetDataSet(&data);
  TwwFilterDialog search;
  search.SetDataSource(&dataSource);
  search.SetFilterMethod(fdByQueryModify);
  EXPECT_EQ(search.FilterMethod(), fdByFilter) << "no SQL property of the usual name";
  shown.clear();
  search.SetSQLPropertyName("CommandText");
  search.SetFilterMethod(fdByQueryModify);
  ASSERT_EQ(search.FilterMethod(), fdByQueryModify);

  formCriteria = {ValueCriterion("SURNAME", "smith", fdMatchExact)};
  EXPECT_TRUE(search.Execute());
  ASSERT_EQ(search.FieldInfos().size(), 2u);
  const TwwDBFieldInfo& surname = search.FieldInfos()[1];
  EXPECT_EQ(surname.SQLFieldName, "LAST NAME");
  EXPECT_EQ(surname.DisplayLabel, "Surname");
  EXPECT_EQ(surname.DataType, ftString);
  EXPECT_EQ(surname.Size, 20);
  EXPECT_EQ(data.CommandText, "SELECT * FROM STAFF s\r\nWhere\r\n(Upper(s.\"LAST NAME\")='SMITH')\r\nORDER BY ID\r\n");
  EXPECT_TRUE(data.Active());
  EXPECT_EQ(data.Opens, 2);
  EXPECT_EQ(search.Criteria().size(), 1u) << "the component's own close kept them";
  search.SetDataSource(nullptr);
}

}  // namespace
