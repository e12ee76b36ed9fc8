// The SQLite session as the designer uses it: found by name in the session registry, listing
// databases and tables, describing tables and statements without reading their rows.
#include <gtest/gtest.h>

#include "report/dataaccess/SQLiteSession.h"
#include "report/dataaccess/tests/ShopDatabase.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

class SQLiteSessionTest : public testing::Test {
 protected:
  void SetUp() override { TdaSQLiteSession::Register(); }
  void TearDown() override { TdaSQLiteSession::UnRegister(); }

  ShopDatabase shop_{"Shop"};
  TdaSQLiteSession session_{nullptr};
};

std::vector<String> Names(TStrings& list) {
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

TEST_F(SQLiteSessionTest, RegistryFindsTheClassByNameIgnoringCase) {
  EXPECT_EQ(GetSessionClass("sqlitesession"), TdaSQLiteSession::StaticClass());
  EXPECT_EQ(GetSessionClass("NoSuchSession"), nullptr);

  TStringList names;
  names.Add("left over");
  GetSessionDatabaseNames(nullptr, names, nullptr);
  EXPECT_EQ(names.Count(), 0);

  GetSessionDatabaseNames(GetSessionClass("SQLiteSession"), names, nullptr);
  EXPECT_NE(names.IndexOf("Shop"), -1);

  TdaSQLiteSession::UnRegister();
  EXPECT_EQ(GetSessionClass("SQLiteSession"), nullptr);
}

TEST_F(SQLiteSessionTest, ListsTablesAndViewsButNotSQLitesOwnTables) {
  // The autoincrement key makes SQLite add its sqlite_sequence table to the schema.
  TStringList tables;
  session_.GetTableNames("shop", tables);
  EXPECT_EQ(Names(tables), (std::vector<String>{"big_orders", "customer", "ledger", "orders"}));
}

TEST_F(SQLiteSessionTest, DescribesATablesColumnsFromTheirDeclaredTypes) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  dataSet->SetDataName("customer");

  // Types by the declared type's words; lengths from "(n)", else the type's display length.
  struct Expected {
    const char* name;
    TppDataType type;
    Integer length;
  };
  const Expected expected[] = {
      {"CustNo", dtInteger, 11}, {"Company", dtString, 30},  {"Active", dtBoolean, 5},
      {"Order Date", dtDate, 10}, {"Balance", dtCurrency, 20}, {"Notes", dtString, 255},
  };
  ASSERT_EQ(GetDataSetFieldCount(dataSet.get()), 6);
  for (int i = 0; i < 6; ++i) {
    TppField* field = GetDataSetField(dataSet.get(), i);
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(field->FieldName(), expected[i].name);
    EXPECT_EQ(field->DataType(), expected[i].type);
    EXPECT_EQ(field->FieldLength(), expected[i].length);
    EXPECT_EQ(field->TableName(), "customer");
  }
  EXPECT_FALSE(dataSet->Active());
}

TEST_F(SQLiteSessionTest, DescribesAStatementWithoutRunningIt) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  // Running this would fail on its first row with an integer overflow; describing it does not.
  TStringList sql;
  sql.Add("SELECT c.Company, o.Amount, o.Placed,");
  sql.Add("       abs(-9223372036854775807 - 1) AS Boom");
  sql.Add("FROM customer c JOIN orders o ON o.CustNo = c.CustNo");
  std::vector<std::unique_ptr<TppField>> fields;
  dataSet->GetFieldsForSQL(fields, sql);

  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0]->FieldName(), "Company");
  EXPECT_EQ(fields[0]->DataType(), dtString);
  EXPECT_EQ(fields[0]->FieldLength(), 30);
  EXPECT_EQ(fields[1]->FieldName(), "Amount");
  EXPECT_EQ(fields[1]->DataType(), dtDouble);
  EXPECT_EQ(fields[1]->FieldLength(), 10);
  EXPECT_EQ(fields[1]->TableName(), "orders");
  EXPECT_EQ(fields[2]->DataType(), dtDateTime);
  // An expression has no declared type, and no row was read to learn one.
  EXPECT_EQ(fields[3]->FieldName(), "Boom");
  EXPECT_EQ(fields[3]->DataType(), dtNotKnown);
}

TEST_F(SQLiteSessionTest, RefusesStatementsItCannotDescribeAndKeepsTheList) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  struct Case {
    const char* sql;
    const char* message;
  };
  const Case cases[] = {
      {"SELEC Company FROM customer", "near \"SELEC\": syntax error"},
      {"SELECT * FROM nowhere", "no such table: nowhere"},
      {"SELECT 1; DELETE FROM customer", "only one SQL statement is allowed"},
      {"DELETE FROM customer", "the SQL statement selects no data"},
      {"", "no SQL statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::unique_ptr<TppField>> fields;
    fields.push_back(std::make_unique<TppField>(nullptr));
    TStringList sql;
    sql.Add(c.sql);
    try {
      dataSet->GetFieldsForSQL(fields, sql);
      ADD_FAILURE() << "no error";
    } catch (const EDataError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(fields.size(), 1u);
  }
}

TEST_F(SQLiteSessionTest, OpeningWhatIsNotThereRaises) {
  EXPECT_THROW(CreateDataSet(&session_, nullptr, "NoSuchDatabase"), EDataError);
  // A name whose file is not there: the session is not left holding a half-opened database.
  TdaSQLiteSession::AddDatabase("Moved", shop_.File() + ".moved");
  EXPECT_THROW(CreateDataSet(&session_, nullptr, "Moved"), EDataError);
  TdaSQLiteSession::RemoveDatabase("Moved");
  EXPECT_EQ(session_.ComponentCount(), 0);

  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  dataSet->SetDataName("nowhere");
  EXPECT_THROW(dataSet->SetActive(true), EDataError);
  EXPECT_FALSE(dataSet->Active());
}

TEST_F(SQLiteSessionTest, ADatasetOutlivingItsSessionForgetsTheDatabase) {
  auto session = std::make_unique<TdaSQLiteSession>(nullptr);
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(session.get(), nullptr, "Shop");
  dataSet->SetDataName("orders");
  dataSet->SetActive(true);

  session.reset();  // closes the database the open dataset was reading
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->Database(), nullptr);
  EXPECT_THROW(dataSet->SetActive(true), EDataError);
}

TEST_F(SQLiteSessionTest, AnswersTheSQLRulesOfItsEngine) {
  struct Case {
    const char* word;
    bool reserved;
  };
  // SQLite's keywords, any case; column names that are no keyword of it are free.
  const Case words[] = {{"order", true},   {"Select", true}, {"current_date", true},
                        {"Company", false}, {"Date", false},  {"", false}};
  for (const Case& c : words) EXPECT_EQ(session_.IsReservedWord(c.word, dtOther), c.reserved) << c.word;

  EXPECT_TRUE(session_.IsExpressionValue("current_timestamp", dtOther));
  EXPECT_FALSE(session_.IsExpressionValue("2024-01-31", dtOther));
  EXPECT_EQ(session_.GetDatabaseType("Shop"), dtOther);
  EXPECT_EQ(session_.GetValidDatabaseTypes(), 1 << 12);
  EXPECT_EQ(session_.GetDefaultSQLType(dtOther), sqSQL2);
  String format;
  session_.GetSearchDateFormat(dtOther, "Shop", format);
  EXPECT_EQ(format, "yyyy-mm-dd");
}

}  // namespace
