// The session over the database layer as the designer and a query data view use it: found by
// name, listing aliases and tables, describing tables and statements without reading a row,
// and answering the SQL rules of the engine the generated text then runs on.
#include <gtest/gtest.h>

#include "adsdb/AdsQuery.h"
#include "platform/data/Fields.h"
#include "platform/engine/TestHook.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/Dialect.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/tests/AdsShop.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace adssessiontest {

class ADSSessionTest : public testing::Test {
 protected:
  AdsShop& shop_ = AdsShop::Instance();
  TdaADSSession session_{nullptr};

  // A query run for real on the shop folder, as a query data view would run the text.
  std::unique_ptr<TAdsQuery> Run(const String& aSQL, TAdsConnection& aConnection) {
    auto query = std::make_unique<TAdsQuery>(nullptr);
    query->SetAdsConnection(&aConnection);
    query->SQL()->SetText(aSQL);
    query->Open();
    return query;
  }
};

std::vector<String> Names(TStrings& list) {
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

TEST_F(ADSSessionTest, OffersTheAliasesAndTheTablesOfEach) {
  TStringList names;
  session_.GetDatabaseNames(names);
  EXPECT_EQ(Names(names), (std::vector<String>{"Shop", "Odd"}));

  session_.GetTableNames("shop", names);
  EXPECT_EQ(Names(names), (std::vector<String>{"customer", "items", "orders"}));
  // A folder named by its path is a database too, as the payroll program names its own.
  session_.GetTableNames(shop_.OddFolder(), names);
  EXPECT_EQ(Names(names), (std::vector<String>{"words"}));

  EXPECT_EQ(session_.GetDatabaseType("Shop"), dtADS);
  EXPECT_THROW(session_.GetDatabaseForName("NoSuchAlias"), EDataError);
  EXPECT_EQ(session_.ComponentCount(), 2);  // one database object per name asked for
}

TEST_F(ADSSessionTest, DescribesATablesFieldsFromItsStructure) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  dataSet->SetDataName("customer");
  struct Expected {
    const char* name;
    TppDataType type;
    Integer length;
  };
  // A text column keeps its declared length; the others are as wide as they are shown.
  const Expected expected[] = {{"CustNo", dtInteger, -1}, {"Company", dtString, 30}, {"Active", dtBoolean, -1},
                               {"Order Date", dtDate, -1}};
  const unsigned long long fetched = AdsTestRowsFetched();
  ASSERT_EQ(GetDataSetFieldCount(dataSet.get()), 4);
  EXPECT_EQ(AdsTestRowsFetched(), fetched);
  for (int i = 0; i < 4; ++i) {
    TppField* field = GetDataSetField(dataSet.get(), i);
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(field->FieldName(), expected[i].name);
    EXPECT_EQ(field->DataType(), expected[i].type);
    if (expected[i].length >= 0) {
      EXPECT_EQ(field->FieldLength(), expected[i].length);
    }
    EXPECT_GT(field->FieldLength(), 0);
    EXPECT_EQ(field->TableName(), "customer");
  }
  EXPECT_FALSE(dataSet->Active());
  EXPECT_EQ(dataSet->GetMaxFieldAliasLength(), ADS_MAX_FIELD_NAME);

  dataSet->SetDataName("nowhere");
  EXPECT_THROW(dataSet->SetActive(true), EDataError);
  EXPECT_FALSE(dataSet->Active());
}

TEST_F(ADSSessionTest, DescribesAStatementAsRunningItWouldTypeItWithoutReadingARow) {
  const String text =
      "SELECT c.Company, SUM(o.Amount) FROM customer c JOIN orders o ON o.CustNo = c.CustNo GROUP BY c.Company";
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  TStringList sql;
  sql.SetText(text);
  std::vector<std::unique_ptr<TppField>> fields;
  const unsigned long long fetched = AdsTestRowsFetched();
  dataSet->GetFieldsForSQL(fields, sql);
  EXPECT_EQ(AdsTestRowsFetched(), fetched);

  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0]->FieldName(), "Company");
  EXPECT_EQ(fields[0]->DataType(), dtString);
  EXPECT_EQ(fields[0]->FieldLength(), 30);
  // The sum of a money column stays money, as the query run for real reports it.
  std::unique_ptr<TAdsConnection> connection = shop_.Connect();
  std::unique_ptr<TAdsQuery> run = Run(text, *connection);
  EXPECT_GT(AdsTestRowsFetched(), fetched);
  EXPECT_EQ(fields[1]->FieldName(), run->Fields()->Fields(1)->FieldName());
  EXPECT_EQ(fields[1]->DataType(), ppFieldTypeToDataType(run->Fields()->Fields(1)->DataType()));
  EXPECT_EQ(fields[1]->DataType(), dtCurrency);
}

TEST_F(ADSSessionTest, RefusesWhatItCannotDescribeAndKeepsTheList) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Shop");
  const char* const texts[] = {
      "SELECT c.Compny FROM customer c",          // a misspelt column
      "SELECT Company FROM customer WHERE Nope = 1",  // one in the condition of a live cursor
      "SELECT * FROM nowhere",
      "DELETE FROM customer",  // no rows: refused, and not run
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::unique_ptr<TppField>> fields;
    fields.push_back(std::make_unique<TppField>(nullptr));
    TStringList sql;
    sql.Add(text);
    EXPECT_THROW(dataSet->GetFieldsForSQL(fields, sql), EDataError);
    EXPECT_EQ(fields.size(), 1u);
  }
  std::unique_ptr<TAdsConnection> connection = shop_.Connect();
  EXPECT_EQ(Run("SELECT COUNT(*) AS N FROM customer", *connection)->FieldByName("N")->AsInteger(), AdsShop::kCustomerCount);
}

TEST_F(ADSSessionTest, AnswersTheEnginesSQLRules) {
  struct Case {
    const char* text;
    bool expression;  // written into SQL as it stands
    bool reserved;    // quoted as an identifier
  };
  const Case cases[] = {
      {"current_date", true, true},
      {" current_date ", true, false},  // blanks around a value do not make it a literal
      {"CURRENT_TIME", true, true},
      {"Current_Timestamp", true, true},
      {"NULL", true, true},
      {"x' OR '1'='1", false, false},
      {"NOW()", false, false},
      {"CURRENT_DATE2", false, false},
      {"CURRENT DATE", false, false},
      {"2024-01-31", false, false},
      {"", false, false},
      // Words the engine's rewriter reads itself are reserved as well as SQLite's.
      {"TRUE", false, true},
      {"false", false, true},
      {"Case", false, true},
      {"End", false, true},
      {"Default", false, true},
      {"Company", false, false},
      {"Date", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(session_.IsExpressionValue(c.text, dtADS), c.expression);
    EXPECT_EQ(session_.IsReservedWord(c.text, dtADS), c.reserved);
  }
  EXPECT_EQ(session_.GetValidDatabaseTypes(), ppDatabaseTypeBit(dtADS));
  EXPECT_EQ(session_.GetDefaultSQLType(dtADS), sqSQL2);
}

TEST_F(ADSSessionTest, EachExpressionValueRunsOnRealRows) {
  std::unique_ptr<TAdsConnection> connection = shop_.Connect();
  for (const char* word : {"current_date", " CURRENT_TIME ", "current_timestamp", "null"}) {
    SCOPED_TRACE(word);
    ASSERT_TRUE(session_.IsExpressionValue(word, dtADS));
    std::unique_ptr<TAdsQuery> query = Run(String("SELECT CustNo, ") + word + " AS V FROM customer", *connection);
    EXPECT_EQ(query->RecordCount(), AdsShop::kCustomerCount);
    EXPECT_EQ(query->FieldByName("V")->IsNull(), Trim(UpperCase(word)) == "NULL");
  }
}

TEST_F(ADSSessionTest, ColumnsNamedBySQLWordsAreReadThroughTheQuotesTheSessionAsksFor) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session_, nullptr, "Odd");
  dataSet->SetDataName("words");
  ASSERT_EQ(GetDataSetFieldCount(dataSet.get()), 3);
  String select;
  for (int i = 0; i < 3; ++i) {
    String name = GetDataSetField(dataSet.get(), i)->FieldName();
    daQuoteIdentifier(name, dtADS, [this](const String& w) { return session_.IsReservedWord(w, dtADS); });
    select += (i ? ", " : "") + name;
  }
  EXPECT_EQ(select, "\"Case\", \"End\", \"Default\"");

  TAdsConnection odd(nullptr);
  odd.SetAliasName("Odd");
  odd.SetLoginPrompt(false);
  // A computed column makes the engine hand the whole text to SQLite's parser.
  std::unique_ptr<TAdsQuery> query = Run("SELECT " + select + ", \"End\" * 10 AS Tens FROM words ORDER BY 4", odd);
  EXPECT_EQ(query->FieldByName("Case")->AsString(), "upper");
  EXPECT_EQ(query->FieldByName("Default")->AsString(), "yes");
  query->Next();
  EXPECT_EQ(query->FieldByName("End")->AsInteger(), 2);
  EXPECT_EQ(query->FieldByName("Tens")->AsInteger(), 20);
  // Unquoted, the same words are no column names there.
  EXPECT_ANY_THROW(Run("SELECT Case, End * 10 AS Tens FROM words", odd));
}

TEST_F(ADSSessionTest, ACompanyPutIntoTheQueryAsALiteralFindsExactlyItsOwnRows) {
  // The query model writes the literal with the session's answers, as it writes a criterion's.
  TdaSQL model(nullptr);
  model.SetSession(&session_);
  model.SetDatabaseType(session_.GetDatabaseType("Shop"));
  model.SetSQLType(sqSQL2);
  std::unique_ptr<TAdsConnection> connection = shop_.Connect();
  struct Case {
    const char* company;
    Integer custNo;
  };
  // Each text is the whole name of one customer; "O'Brien" is not "O''Brien" (customer 6).
  const Case cases[] = {{"O'Brien", 2}, {"x' OR '1'='1", 3}, {"'; DROP TABLE customer; --", 4}, {"abc\\", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    String literal;
    model.FormatCriteriaValue(nullptr, c.company, literal);
    std::unique_ptr<TAdsQuery> query = Run("SELECT CustNo FROM customer WHERE Company = " + literal, *connection);
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName("CustNo")->AsInteger(), c.custNo);
  }
  EXPECT_EQ(Run("SELECT COUNT(*) AS N FROM customer", *connection)->FieldByName("N")->AsInteger(), AdsShop::kCustomerCount);
}

}  // namespace adssessiontest
