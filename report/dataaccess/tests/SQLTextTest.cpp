// The statement a query model writes, over the shop folder of the session over the database
// layer: whole texts byte for byte (trailing blanks included), the WHERE clause over runs of
// conditions and logical entries, the hand-edited text, the checks through the session, the
// joins a new table gets, and the generated statements run on real rows against hand-written
// reference queries.
//
// How the expected lines break: every clause starts a line with its keyword ("SELECT " 7,
// "SELECT DISTINCT " 16, "FROM " 5, "WHERE " 6, "GROUP BY "/"ORDER BY " 9, "HAVING " 7); an item
// is appended to the last line unless that would make it longer than 50 characters, in which
// case it starts a new line indented by the clause's keyword length. Items that begin with a
// blank (" INNER JOIN ...", " AND ( ... )") therefore show one blank more than the indent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "adsdb/AdsQuery.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/tests/AdsShop.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace sqltexttest {

using Lines = std::vector<String>;

// The statements handed to the shop's datasets to describe, in order.
Lines described;

class TdaRecordingDataSet : public TdaADSDataSet {
  KOVAR_CLASS(TdaRecordingDataSet, TdaADSDataSet)
  explicit TdaRecordingDataSet(TComponent* AOwner) : TdaADSDataSet(AOwner) {}
  void GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) override {
    described.push_back(aSQL.Text());
    TdaADSDataSet::GetFieldsForSQL(aList, aSQL);
  }
};

// The shop session, counting the databases asked for; its datasets record what they describe.
class TdaRecordingSession : public TdaADSSession {
  KOVAR_CLASS(TdaRecordingSession, TdaADSSession)
  explicit TdaRecordingSession(TComponent* AOwner) : TdaADSSession(AOwner) {}
  TClass GetDataSetClass() const override { return TdaRecordingDataSet::StaticClass(); }
  TObject* GetDatabaseForName(const String& aDatabaseName) override {
    ++DatabaseRequests;
    return TdaADSSession::GetDatabaseForName(aDatabaseName);
  }
  int DatabaseRequests = 0;
};

// Hears the query's events 51 and 52.
class TEventRecorder : public TppCommunicator {
 public:
  TEventRecorder() : TppCommunicator(nullptr) {
    EventNotifies().Include(daBeforeGenerateSQLEvent);
    EventNotifies().Include(daAfterGenerateSQLEvent);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aParams;
    Heard.push_back(aEventID);
    (void)aSender;
  }
  std::vector<Integer> Heard;
};

class SQLText : public testing::Test {
 public:
  void SetUp() override {
    sql.SetSession(&session);
    sql.SetDatabaseName("Shop");
    sql.SetDatabaseType(dtOther);
    sql.SetSQLType(sqSQL2);
  }

  // A selected table, joined on common field names to the one selected before it.
  TdaTable* Table(const String& aName, TdaJoinType aJoinType = dajtInner) {
    TdaTable* table = sql.AddTableByName(aName);
    if (sql.SelectedTableCount() > 1) {
      sql.JoinOnCommonFieldNames(sql.SelectedTables(sql.SelectedTableCount() - 2), table);
      table->SetJoinType(aJoinType);
    }
    return table;
  }

  TdaField* Field(TdaTable* aTable, const String& aName, Integer aChildType = daSelectFieldChildType) {
    std::unique_ptr<TdaField> made = sql.CreateFieldForTable(aTable, aName);
    EXPECT_NE(made, nullptr) << aName;
    TdaField* field = made.release();
    field->SetChildType(aChildType);
    field->SetParent(&sql);
    return field;
  }

  // A column of the table that is no child of the query (a criterion copies it).
  std::unique_ptr<TdaField> Column(TdaTable* aTable, const String& aName) {
    std::unique_ptr<TdaField> made = sql.CreateFieldForTable(aTable, aName);
    EXPECT_NE(made, nullptr) << aName;
    return made;
  }

  TdaCalculation* Sum(TdaTable* aTable, const String& aName, Integer aChildType = daCalculationChildType) {
    std::unique_ptr<TdaField> column = sql.CreateFieldForTable(aTable, aName);
    auto* calculation = new TdaCalculation(nullptr);
    calculation->Assign(column.get());
    calculation->SetCalcType(dacaSum);
    calculation->SetSQLFieldName("SUM_orders_Amount");
    calculation->SetChildType(aChildType);
    calculation->SetParent(&sql);
    return calculation;
  }

  TdaCriteria* Where(TdaField* aField, TdaCriteriaOperatorType aOperator, const String& aValue,
                     bool aCaseSensitive = true) {
    TdaCriteria* criteria = sql.AddCriteria(aField);
    criteria->SetOperator(aOperator);
    criteria->SetCaseSensitive(aCaseSensitive);
    criteria->SetValue(aValue);
    return criteria;
  }

  Lines Text() {
    Lines lines;
    TStringList* text = sql.SQLText();
    for (int i = 0; i < text->Count(); ++i) lines.push_back((*text)[i]);
    return lines;
  }

  // Model A: Company, OrderNo, Amount of customer + orders; Company = value; ORDER BY Company.
  void BuildA(const String& aCompany) {
    TdaTable* customer = Table("customer");
    TdaTable* orders = Table("orders");
    Field(customer, "Company");
    Field(orders, "OrderNo");
    Field(orders, "Amount");
    Where(Column(customer, "Company").get(), dacoEqual, aCompany);
    Field(customer, "Company", daOrderByChildType);
  }

  // Model C: Company, Amount; orders left outer.
  void BuildC() {
    TdaTable* customer = Table("customer");
    TdaTable* orders = Table("orders", dajtLeftOuter);
    Field(customer, "Company");
    Field(orders, "Amount");
  }

  // Model F: Company and the Sum of Amount, grouped, ordered by the Sum descending.
  void BuildF() {
    TdaTable* customer = Table("customer");
    TdaTable* orders = Table("orders");
    Field(customer, "Company");
    Sum(orders, "Amount");
    Field(customer, "Company", daGroupByChildType);
    Sum(orders, "Amount", daOrderByChildType)->SetAscending(false);
  }

  // The rows of a statement run on the shop folder, each as its values joined by "|", sorted.
  static Lines Rows(const Lines& aLines) { return Sorted(AdsShop::Rows(aLines)); }
  static Lines Rows(const String& aText) { return Sorted(AdsShop::Rows(aText)); }
  static Lines Sorted(Lines aRows) {
    std::sort(aRows.begin(), aRows.end());
    return aRows;
  }

  AdsShop& shop = AdsShop::Instance();
  TdaRecordingSession session{nullptr};
  TdaSQL sql{nullptr};
};

TEST_F(SQLText, TheStatementsOfTheReferenceModels) {
  // A: the SQL-92 chain; the third select item passes column 50.
  BuildA("Smith");
  const Lines a = {"SELECT customer.Company, orders.OrderNo, ",
                   "       orders.Amount",
                   "FROM customer customer",
                   "      INNER JOIN orders orders ON ",
                   "     (orders.CustNo = customer.CustNo)",
                   "WHERE ( customer.Company = 'Smith' )",
                   "ORDER BY customer.Company"};
  EXPECT_EQ(Text(), a);
  // B: empty-result mode: the condition that is never true, the criteria after it in " AND (" ... ")".
  sql.SetEmptyResultMode(true);
  Lines b(a.begin(), a.begin() + 5);
  b.push_back("WHERE ('c' <> 'c' ) AND (");
  b.push_back("      ( customer.Company = 'Smith' ))");
  EXPECT_EQ(Text(), b);
  sql.SetEmptyResultMode(false);
  EXPECT_EQ(Text(), a);
}

TEST_F(SQLText, OuterJoinsByProduct) {
  BuildC();
  sql.SetSQLType(sqSQL1);
  struct Case {
    TppDatabaseType type;
    Lines expected;
  };
  const Lines sql89 = {"SELECT customer.Company, orders.Amount", "FROM customer customer, orders orders"};
  const Lines chain = {"SELECT customer.Company, orders.Amount", "FROM customer customer",
                       "      LEFT OUTER JOIN orders orders ON ", "     (orders.CustNo = customer.CustNo)"};
  auto with = [](Lines lines, const String& last) {
    lines.push_back(last);
    return lines;
  };
  const Case cases[] = {
      {dtOracle, with(sql89, "WHERE (orders.CustNo (+) = customer.CustNo)")},
      // The star stands on the preserved side: customer keeps its rows.
      {dtSybaseASE, with(sql89, "WHERE (orders.CustNo =* customer.CustNo)")},
      // No outer-join notation of their own: the chain rather than a cross product.
      {dtADS, chain},
      {dtMySQL, chain},
  };
  for (const Case& c : cases) {
    sql.SetDatabaseType(c.type);
    EXPECT_EQ(Text(), c.expected) << c.type;
  }
}

TEST_F(SQLText, CalculationsGroupingAndHaving) {
  BuildF();
  sql.SetDatabaseType(dtADS);
  const Lines f = {"SELECT customer.Company, ",
                   "       SUM(orders.Amount) AS SUM_orders_Amount",
                   "FROM customer customer",
                   "      INNER JOIN orders orders ON ",
                   "     (orders.CustNo = customer.CustNo)",
                   "GROUP BY customer.Company",
                   "ORDER BY 2 DESC"};
  EXPECT_EQ(Text(), f);
  sql.SetDatabaseType(dtOther);
  Lines g = f;
  g[1] = "       SUM(orders.Amount) SUM_orders_Amount";
  EXPECT_EQ(Text(), g);

  // An aggregate compared at the top level goes into HAVING, not WHERE.
  sql.SetDatabaseType(dtADS);
  Where(sql.Calculations(0), dacoGreaterThan, "100");
  sql.Criteria(0)->Field()->TdaField::SetDataType(dtString);
  Lines h = f;
  h.insert(h.begin() + 6, "HAVING ( SUM(orders.Amount) > 100 )");
  EXPECT_EQ(Text(), h);
  EXPECT_EQ(sql.Criteria(0)->Field()->DataType(), dtCurrency);  // from the result column
  // Under a NOT, or after an OR that joins nothing, it goes to HAVING with them.
  EXPECT_TRUE(sql.IsHavingCriteria(0));
  sql.InsertCriteria(0, dacrOR);
  EXPECT_TRUE(sql.IsHavingCriteria(1));
  delete sql.Criteria(0);
  sql.InsertCriteria(0, dacrNOT);
  EXPECT_TRUE(sql.IsHavingCriteria(0));
  EXPECT_TRUE(sql.IsHavingCriteria(1));
  sql.SetModified();
  h[6] = "HAVING  NOT ( SUM(orders.Amount) > 100 )";
  EXPECT_EQ(Text(), h);
}

TEST_F(SQLText, ShapesOfTheSelectAndOrderBy) {
  TdaTable* customer = Table("customer");
  // Tables without fields: the text starts with FROM.
  EXPECT_EQ(Text(), (Lines{"FROM customer customer"}));

  // K: no select field, a boolean criterion.
  sql.SetDatabaseType(dtADS);
  TdaCriteria* active = Where(Column(customer, "Active").get(), dacoEqual, "yes");
  EXPECT_EQ(Text(), (Lines{"FROM customer customer", "WHERE ( customer.Active = 1 )"}));
  delete active;

  // J: DISTINCT indents its continuation by 16.
  sql.SetDatabaseType(dtOther);
  sql.SetDistinct(true);
  Field(customer, "CustNo");
  Field(customer, "Company");
  Field(customer, "Active");
  EXPECT_EQ(Text(), (Lines{"SELECT DISTINCT customer.CustNo, ", "                customer.Company, customer.Active",
                           "FROM customer customer"}));

  // The second calculation of a query with three select fields orders as 5.
  sql.SetDistinct(false);
  TdaTable* orders = Table("orders");
  Sum(orders, "Amount")->SetSQLFieldName("first");
  Sum(orders, "Amount")->SetSQLFieldName("second");
  Sum(orders, "Amount", daOrderByChildType)->SetSQLFieldName("second");
  EXPECT_EQ(Text().back(), "ORDER BY 5");

  // A desktop table: its file name in double quotes, an embedded quote doubled.
  TdaSQL desktop(nullptr);
  desktop.SetSQLType(sqBDELocal);
  auto* file = desktop.NewChild<TdaTable>(daTableChildType);
  file->SetTableName("customer.db");
  file->SetSQLAlias("customer");
  auto* custNo = desktop.NewChild<TdaField>(daSelectFieldChildType);
  custNo->SetTableSQLAlias("customer");
  custNo->SetFieldName("CustNo");
  custNo->SetSQLFieldName("CustNo");
  TStringList* text = desktop.SQLText();
  EXPECT_EQ(text->Text(), "SELECT customer.CustNo\r\nFROM \"customer.db\" customer\r\n");
  file->SetTableName("o\"k.db");
  EXPECT_EQ(file->FromReference(), "\"o\"\"k.db\" customer");
}

TEST_F(SQLText, CaseInsensitiveSearchAndDates) {
  // L: the field upper-cased, the value in capitals; a date in the session's format.
  sql.SetDatabaseType(dtADS);
  TdaTable* customer = Table("customer");
  Field(customer, "Company");
  Field(customer, "Order Date")->SetSQLFieldName("Order_Date");
  Where(sql.SelectFields(0), dacoEqual, "smith", false);
  Where(sql.SelectFields(1), dacoGreaterThanOrEqualTo, "1/2/2004");
  Where(Column(customer, "Active").get(), dacoEqual, "yes");
  EXPECT_EQ(Text(), (Lines{"SELECT customer.Company, ", "       customer.\"Order Date\" AS Order_Date",
                           "FROM customer customer", "WHERE ( UCASE(customer.Company) = 'SMITH' )",
                           "       AND ( customer.\"Order Date\" >= '2004-01-02' )",
                           "       AND ( customer.Active = 1 )"}));
  // Access compares without case and has no function for it.
  sql.SetDatabaseType(dtMSAccess);
  EXPECT_EQ(Text()[3], "WHERE ( customer.Company = 'SMITH' )");
}

TEST_F(SQLText, TheThreeTableChainOfAccess) {
  sql.SetDatabaseType(dtMSAccess);
  Table("customer");
  Table("orders");
  TdaTable* items = Table("items");
  Field(sql.SelectedTables(0), "Company");
  Field(items, "Qty");
  EXPECT_EQ(Text(), (Lines{"SELECT customer.Company, items.Qty", "FROM ((customer customer",
                           "      INNER JOIN orders orders ON ", "     (orders.CustNo = customer.CustNo) )",
                           "      INNER JOIN items items ON ", "     (items.OrderNo = orders.OrderNo) )"}));
}

TEST_F(SQLText, TheWhereClauseOverConditionsAndLogicalEntries) {
  TdaTable* customer = Table("customer");
  TdaField* custNo = Field(customer, "CustNo");
  // A, B, C stand for CustNo = 1, 2, 3; "e" for an autosearch criterion left empty; "s" for a
  // field that shows all values.
  struct Case {
    const char* entries;
    const char* where;  // the WHERE line, empty for none
  };
  const Case cases[] = {
      {"AB", "WHERE ( customer.CustNo = 1 ) AND ( customer.CustNo = 2 )"},
      {"A|B", "WHERE ( customer.CustNo = 1 ) OR ( customer.CustNo = 2 )"},
      {"!A", "WHERE  NOT ( customer.CustNo = 1 )"},
      {"(A|B)C", "WHERE (( customer.CustNo = 1 ) OR ( customer.CustNo = 2 )) AND ( customer.CustNo = 3 )"},
      {"(|A)", "WHERE (( customer.CustNo = 1 ))"},
      {"||", ""},
      {"s", ""},
      {"sA", "WHERE ( customer.CustNo = 1 )"},
      // Mended: a dangling OR or NOT before ")" and an empty group are dropped.
      {"(A|)", "WHERE (( customer.CustNo = 1 ))"},
      {"(A!)", "WHERE (( customer.CustNo = 1 ))"},
      {"(e)", ""},
      {"A(e)B", "WHERE ( customer.CustNo = 1 ) AND ( customer.CustNo = 2 )"},
      {"A|(e)B", "WHERE ( customer.CustNo = 1 ) OR ( customer.CustNo = 2 )"},
      {"A!", "WHERE ( customer.CustNo = 1 )"},
  };
  for (const Case& c : cases) {
    sql.FreeCriteria();
    int value = 0;
    for (const char* p = c.entries; *p; ++p) {
      switch (*p) {
        case '|': sql.InsertCriteria(sql.CriteriaCount(), dacrOR); break;
        case '!': sql.InsertCriteria(sql.CriteriaCount(), dacrNOT); break;
        case '(': sql.InsertCriteria(sql.CriteriaCount(), dacrBegin); break;
        case ')': sql.InsertCriteria(sql.CriteriaCount(), dacrEnd); break;
        case 'e': Where(custNo, dacoEqual, "")->Field()->SetAutoSearch(true); break;
        case 's': Where(custNo, dacoEqual, "7")->Field()->SetShowAllValues(true); break;
        default: Where(custNo, dacoEqual, IntToStr(++value));
      }
    }
    // The WHERE clause read as one line: each continuation line without its indent of 6.
    const Lines text = Text();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[1], "FROM customer customer");
    String where;
    for (std::size_t i = 2; i < text.size(); ++i) where += i > 2 ? text[i].substr(6) : text[i];
    EXPECT_EQ(where, c.where) << c.entries;
  }
}

TEST_F(SQLText, EventsAroundTheBuildAndTheTextIsBuiltOnlyWhenStale) {
  BuildA("Smith");
  TEventRecorder recorder;
  sql.AddEventNotify(&recorder);
  const Lines a = Text();
  EXPECT_EQ(recorder.Heard, (std::vector<Integer>{daBeforeGenerateSQLEvent, daAfterGenerateSQLEvent}));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Text(), a);
  EXPECT_EQ(recorder.Heard.size(), 2u);  // read again, not rebuilt
  sql.SetDistinct(true);
  Text();
  EXPECT_EQ(recorder.Heard.size(), 4u);
  // Another text event makes the text stale too.
  struct Listener : TObject {
    void Lower(TdaSQL*, TObject*, String& aText) { aText = LowerCase(aText); }
  } listener;
  sql.OnGetSelectText = TdaSQLTextEvent(&listener, &Listener::Lower);
  EXPECT_EQ(Text()[0], "SELECT DISTINCT customer.company, orders.orderno, ");
  sql.RemoveEventNotify(&recorder);
}

TEST_F(SQLText, CheckSQLRunsTheEmptyResultTextAndLeavesTheTextAsItWas) {
  BuildF();
  sql.SetDatabaseType(dtADS);
  const Lines before = Text();
  sql.Calculations(0)->TdaField::SetDataType(dtString);
  described.clear();
  std::vector<TModalRequest> asked;
  TModalResponderScope responder([&](TModalRequest& r) {
    asked.push_back(r);
    r.Result = mrOk;
  });
  EXPECT_TRUE(sql.CheckSQL());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(sql.Calculations(0)->DataType(), dtCurrency);  // the result column's type
  EXPECT_EQ(Text(), before);
  // The session described the empty-result text: the condition that is never true, no ORDER BY.
  ASSERT_EQ(described.size(), 1u);
  String emptyResult;
  for (std::size_t i = 0; i < 5; ++i) emptyResult += before[i] + "\r\n";
  EXPECT_EQ(described[0], emptyResult + "WHERE ('c' <> 'c' )\r\nGROUP BY customer.Company\r\n");

  // A misspelt field: the box titled "SQL", and false.
  sql.SelectFields(0)->SetFieldName("Compny");
  EXPECT_FALSE(sql.CheckSQL());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Caption, "SQL");
  EXPECT_EQ(asked[0].Text.rfind("Invalid SQL statement.\r\n\r\n", 0), 0u) << asked[0].Text;
  EXPECT_FALSE(sql.EmptyResultMode());
  sql.SelectFields(0)->SetFieldName("Company");

  // BETWEEN with one value: refused before the session is asked; the text still reads.
  Where(sql.SelectFields(0), dacoBetween, "A");
  const int requests = session.DatabaseRequests;
  EXPECT_NO_THROW(Text());
  EXPECT_FALSE(sql.CheckSQL());
  EXPECT_EQ(session.DatabaseRequests, requests);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].Text, "Invalid SQL statement.\r\n\r\nThe search condition \"customer.Company  Between A\" "
                           "cannot run. BETWEEN needs exactly two values.");
}

TEST_F(SQLText, AHandEditedTextGivesItsColumnsAndAsksTheSessionOnce) {
  TStringList lines;
  lines.Add("SELECT CustNo, Company AS Name");
  lines.Add("FROM customer");
  sql.SetSQLText(&lines);
  ASSERT_EQ(sql.SelectFieldCount(), 2);
  EXPECT_EQ(sql.SelectFields(1)->FieldName(), "Name");
  EXPECT_EQ(sql.SelectFields(1)->SQLFieldName(), "Name");
  EXPECT_EQ(sql.SelectFields(0)->DataType(), dtInteger);
  const int requests = session.DatabaseRequests;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sql.SQLText()->Count(), 2);
  EXPECT_EQ(session.DatabaseRequests, requests);
  EXPECT_TRUE(sql.CheckSQL());
}

TEST_F(SQLText, JoinsOfANewTable) {
  TdaTable* customer = Table("customer");
  TdaTable* orders = sql.AddTableByName("orders");
  sql.JoinOnCommonFieldNames(customer, orders);
  ASSERT_EQ(orders->JoinCount(), 1);
  EXPECT_EQ(orders->Joins(0)->OwnField()->TableSQLAlias(), "orders");
  EXPECT_EQ(orders->Joins(0)->OwnField()->FieldName(), "CustNo");
  EXPECT_EQ(orders->Joins(0)->OtherField()->TableSQLAlias(), "customer");
  EXPECT_EQ(orders->JoinedToSQLAlias(), "customer");
  EXPECT_EQ(orders->JoinTypeDisplayText(), "Inner");

  // The same table again: its own aliases, no automatic condition.
  TdaTable* again = sql.AddTableByName("customer");
  EXPECT_EQ(again->SQLAlias(), "customer_2");
  EXPECT_EQ(again->TableAlias(), "customer (2)");
  sql.JoinOnCommonFieldNames(customer, again);
  EXPECT_EQ(again->JoinCount(), 0);

  // The join dialog: with none registered the joins stand; a registered one may refuse.
  EXPECT_TRUE(sql.JoinTables(customer, sql.AddTableByName("items")));
  static String asked;
  daSetJoinDialogFunction([](TdaSQL*, const String& aExisting, const String& aNew) {
    asked = aExisting + ">" + aNew;
    return false;
  });
  TdaTable* refused = sql.AddTableByName("orders");
  EXPECT_FALSE(sql.JoinTables(customer, refused));
  EXPECT_EQ(asked, "customer>orders_2");
  daSetJoinDialogFunction(nullptr);

  // Copies carry their joins; a stream reads them back.
  TdaTable copy(nullptr);
  copy.Assign(orders);
  ASSERT_EQ(copy.JoinCount(), 1);
  EXPECT_EQ(copy.Joins(0)->OtherField()->FieldName(), "CustNo");
  EXPECT_EQ(daParseJoinOperator(">="), dajoGreaterThanOrEqualTo);
  EXPECT_EQ(daParseJoinOperator("=>"), dajoEqual);
  EXPECT_EQ(daJoinOperatorText(dajoNotEqual), "<>");
}

TEST_F(SQLText, JoinsStreamUnderTheirTable) {
  sql.SetName("Query");
  BuildA("Smith");
  const Lines a = Text();
  const String stream = ComponentToText(&sql);
  EXPECT_NE(stream.find(": TdaTableJoin\r\n"), String::npos) << stream;
  TdaSQL loaded(nullptr);
  ComponentFromText(stream, &loaded);
  loaded.SetSession(&session);
  ASSERT_EQ(loaded.SelectedTableCount(), 2);
  ASSERT_EQ(loaded.SelectedTables(1)->JoinCount(), 1);
  EXPECT_EQ(loaded.SelectedTables(1)->Joins(0)->OwnField()->FieldName(), "CustNo");
  TStringList* text = loaded.SQLText();
  ASSERT_EQ(text->Count(), static_cast<int>(a.size()));
  for (int i = 0; i < text->Count(); ++i) EXPECT_EQ((*text)[i], a[static_cast<std::size_t>(i)]);

  // An older join names its query; the name is read and dropped.
  const String older =
      "object Join1: TdaTableJoin\r\n"
      "  ChildType = 6\r\n"
      "  Operator = dajoGreaterThanOrEqualTo\r\n"
      "  SQLObjectName = 'Query'\r\n"
      "  object Own1: TdaField\r\n"
      "    ChildType = 3\r\n"
      "    FieldName = 'OrderNo'\r\n"
      "  end\r\n"
      "end\r\n";
  TdaTableJoin join(nullptr);
  ComponentFromText(older, &join);
  EXPECT_EQ(join.Operator(), dajoGreaterThanOrEqualTo);
  ASSERT_NE(join.OwnField(), nullptr);
  EXPECT_EQ(join.OwnField()->FieldName(), "OrderNo");
  EXPECT_EQ(join.OtherField(), nullptr);
}

TEST_F(SQLText, RebuildingAliasesRecordsTheOldOnesCutBeforeTheirSuffix) {
  TdaTable* orders = Table("orders");
  TdaTable* items = Table("items");
  Field(items, "Qty");
  // As an older InterBase layout has them.
  orders->SetSQLAlias("ORD_1");
  items->SetSQLAlias("T_10");
  items->Joins(0)->OwnField()->SetTableSQLAlias("T_10");
  items->Joins(0)->OtherField()->SetTableSQLAlias("ORD_1");
  sql.SelectFields(0)->SetTableSQLAlias("T_10");
  sql.RebuildTableSQLAliases();
  EXPECT_EQ(orders->SQLAlias(), "orders");
  EXPECT_EQ(items->SQLAlias(), "items");
  EXPECT_EQ(sql.AliasManager()->MapAlias("", "ORD"), "orders");
  EXPECT_EQ(sql.AliasManager()->MapAlias("", "T"), "items");
  EXPECT_EQ(sql.AliasManager()->MapAlias("", "ORD_1"), "ORD_1");  // recorded without its suffix
  EXPECT_EQ(items->Joins(0)->OwnField()->TableSQLAlias(), "items");
  EXPECT_EQ(items->Joins(0)->OtherField()->TableSQLAlias(), "orders");
  sql.UpdateFieldsForNewTableAliases();
  EXPECT_EQ(sql.SelectFields(0)->TableSQLAlias(), "items");
  sql.SelectFields(0)->SetTableSQLAlias("gone");
  EXPECT_THROW(sql.UpdateFieldsForNewTableAliases(), EDataError);
}

TEST_F(SQLText, GeneratedStatementsReturnTheRowsOfReferenceQueries) {
  struct Case {
    const char* name;
    std::function<void(SQLText&)> build;
    const char* reference;
  };
  const Case cases[] = {
      {"A", [](SQLText& t) { t.BuildA("Kovar Supplies"); },
       "SELECT c.Company, o.OrderNo, o.Amount FROM customer c, orders o WHERE o.CustNo = c.CustNo"
       " AND c.Company = 'Kovar Supplies'"},
      {"E", [](SQLText& t) {
         t.BuildC();
         t.sql.SetDatabaseType(dtADS);
         t.sql.SetSQLType(sqSQL1);
       },
       "SELECT c.Company, o.Amount FROM customer c LEFT JOIN orders o ON o.CustNo = c.CustNo"},
      {"F", [](SQLText& t) {
         t.BuildF();
         t.sql.SetDatabaseType(dtADS);
       },
       "SELECT c.Company, SUM(o.Amount) FROM customer c, orders o WHERE o.CustNo = c.CustNo GROUP BY c.Company"},
      {"H", [](SQLText& t) {
         t.BuildF();
         t.sql.SetDatabaseType(dtADS);
         t.Where(t.sql.Calculations(0), dacoGreaterThan, "100");
       },
       "SELECT c.Company, SUM(o.Amount) FROM customer c, orders o WHERE o.CustNo = c.CustNo GROUP BY c.Company"
       " HAVING SUM(o.Amount) > 100"},
      {"J", [](SQLText& t) {
         t.sql.SetDistinct(true);
         TdaTable* customer = t.Table("customer");
         t.Field(customer, "Active");
       },
       "SELECT DISTINCT Active FROM customer"},
      {"K", [](SQLText& t) {
         t.sql.SetDatabaseType(dtADS);
         TdaTable* customer = t.Table("customer");
         t.Field(customer, "CustNo");
         t.Where(t.sql.SelectFields(0), dacoLessThanOrEqualTo, "3");
         t.Where(t.Column(customer, "Active").get(), dacoEqual, "yes");
       },
       "SELECT CustNo FROM customer WHERE CustNo <= 3 AND Active"},
      // Without case: UCASE for ADS, UPPER elsewhere, both folded by the engine.
      {"L", [](SQLText& t) {
         t.sql.SetDatabaseType(dtADS);
         TdaTable* customer = t.Table("customer");
         t.Field(customer, "Company");
         t.Where(t.sql.SelectFields(0), dacoEqual, "kovar SUPPLIES", false);
       },
       "SELECT Company FROM customer WHERE CustNo = 1"},
      {"L with UPPER", [](SQLText& t) {
         TdaTable* customer = t.Table("customer");
         t.Field(customer, "Company");
         t.Where(t.sql.SelectFields(0), dacoEqual, "kovar SUPPLIES", false);
       },
       "SELECT Company FROM customer WHERE CustNo = 1"},
  };
  for (const Case& c : cases) {
    sql.ClearAll();
    sql.SetEditSQLAsText(false);
    sql.SetDatabaseType(dtOther);
    sql.SetSQLType(sqSQL2);
    c.build(*this);
    const Lines rows = Rows(Text());
    EXPECT_FALSE(rows.empty()) << c.name;
    EXPECT_EQ(rows, Rows(String(c.reference))) << c.name;
    if (String(c.name) == "A") {
      sql.SetEmptyResultMode(true);
      EXPECT_TRUE(Rows(Text()).empty());  // B
      sql.SetEmptyResultMode(false);
    }
  }
}

}  // namespace sqltexttest

namespace sqltexttest {

// The message of the data error a statement's text raises; empty when it raises none.
String TextError(TdaSQL& aSQL) {
  try {
    aSQL.SQLText();
  } catch (const EDataError& e) {
    return e.Message();
  }
  return String();
}

TEST_F(SQLText, ASortItemFollowsItsCalculationAndOneWithoutItIsRefused) {
  TdaTable* orders = Table("orders");
  auto available = [&](const String& aName) {
    for (int i = 0; i < sql.AvailableFieldCount(); ++i)
      if (sql.AvailableFields(i)->FieldName() == aName) return i;
    ADD_FAILURE() << aName;
    return 0;
  };
  Field(orders, "CustNo");
  TdaCalculation* amount = sql.AddCalculation(available("Amount"));
  TdaCalculation* number = sql.AddCalculation(available("OrderNo"));
  for (TdaCalculation* calculation : {amount, number}) calculation->SetAlias(CalcDisplayText(calculation));
  for (int i = 0; i < sql.AvailableOrderByFieldCount(); ++i)
    if (sql.AvailableOrderByFields(i) == number) sql.AddOrderByField(i)->SetAscending(false);
  ASSERT_EQ(sql.OrderByFieldCount(), 1);
  TdaField* sorted = sql.OrderByFields(0);
  EXPECT_EQ(Text().back(), "ORDER BY 3 DESC");

  // What the Calcs tab does to a calculation: its function, then the alias that follows it.
  struct Step {
    TdaCalculation* calculation;
    TdaCalcType function;
    const char* expression;
    const char* sortAlias;
  };
  const Step steps[] = {
      {number, dacaMax, "", "Max(OrderNo)"},
      {amount, dacaMin, "", "Max(OrderNo)"},  // another calculation's change leaves it be
      {number, dacaCount, "", "Count(*)"},
      {number, dacaExpression, "MAX(orders.OrderNo) + 1", "MAX(orders.OrderNo) + 1"},
  };
  for (const Step& step : steps) {
    step.calculation->SetCalcType(step.function);
    step.calculation->SetExpression(step.expression);
    step.calculation->SetAlias(CalcDisplayText(step.calculation));
    sql.MakeUniqueFieldAlias(step.calculation, true);
    sql.SetModified();
    ASSERT_EQ(sql.OrderByFieldCount(), 1);
    EXPECT_EQ(sql.OrderByFields(0), sorted) << "the same item, changed";
    EXPECT_EQ(sorted->Alias(), step.sortAlias);
    EXPECT_EQ(sorted->SQLFieldName(), number->SQLFieldName());
    EXPECT_FALSE(sorted->Ascending());
    EXPECT_EQ(Text().back(), "ORDER BY 3 DESC") << step.sortAlias;
  }
  // Run: the customers by their highest order number, highest first.
  const Lines rows = AdsShop::Rows(Text());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().substr(0, 2), "2|") << "customer 2 placed order 23";

  // A sort item no calculation answers to (as a layout saved by an older version may hold) is
  // refused by name, not read as the first calculation.
  sorted->SetAlias("Sum(OrderNo)");
  sorted->SetSQLFieldName("SUM_orders_OrderNo");
  sql.SetModified();
  EXPECT_EQ(TextError(sql),
            "TdaSQL.BuildOrderByClause: The sort item Sum(OrderNo) orders by a calculation the query does not have.");
  // Removing a calculation takes its sort items.
  sorted->Assign(number);
  sorted->SetChildType(daOrderByChildType);
  sql.RemoveCalculation(1);
  EXPECT_EQ(sql.OrderByFieldCount(), 0);
}

TEST_F(SQLText, ACriterionOnACalculationWithoutGroupingIsAStatementTheEngineReads) {
  // Only calculations, no group: a HAVING alone is standard SQL, which the engine reads; over no
  // rows at all the aggregates' one row is there when the condition holds (Count = 0).
  auto build = [&](TdaCalcType aFunction, const String& aColumn, TdaCriteriaOperatorType aOperator,
                   const String& aValue) {
    sql.ClearAll();
    TdaTable* orders = Table("orders");
    TdaCalculation* calculation = Sum(orders, aColumn);
    calculation->SetCalcType(aFunction);
    calculation->SetSQLFieldName("Total");
    Where(calculation, aOperator, aValue);
  };
  sql.SetDatabaseType(dtADS);
  build(dacaMax, "Amount", dacoGreaterThan, "100");
  const Lines standard = {"SELECT MAX(orders.Amount) AS Total", "FROM orders orders",
                          "HAVING ( MAX(orders.Amount) > 100 )"};
  EXPECT_EQ(Text(), standard);
  // A session whose database wants a GROUP BY first gets the rows made one group.
  class TGroupingSession : public TdaRecordingSession {
   public:
    TGroupingSession() : TdaRecordingSession(nullptr) {}
    bool TakesHavingWithoutGroupBy(TppDatabaseType) override { return false; }
  } grouping;
  sql.SetSession(&grouping);
  EXPECT_EQ(Text(), (Lines{standard[0], standard[1], "GROUP BY NULL", standard[2]}));
  sql.SetSession(&session);

  // Each product's text runs on the engine and returns the one row, or none, the condition
  // leaves of the whole table's aggregate (Max 300, Min 5.5, Sum 988.04, 14 orders).
  struct Case {
    TdaCalcType function;
    TdaCriteriaOperatorType op;
    const char* value;
    const char* reference;  // the row kept, or empty for none
  };
  const Case cases[] = {
      {dacaMax, dacoGreaterThan, "100", "SELECT MAX(Amount) FROM orders"},
      {dacaMax, dacoGreaterThan, "1000", ""},
      {dacaMin, dacoLessThan, "5", ""},
      {dacaSum, dacoBetween, "988,989", "SELECT SUM(Amount) FROM orders"},
      {dacaCount, dacoEqual, "14", "SELECT COUNT(*) FROM orders"},
  };
  // Over no rows: the one row of the standard, where "GROUP BY NULL" gave none.
  build(dacaCount, "Amount", dacoEqual, "0");
  Where(Column(sql.SelectedTables(0), "CustNo").get(), dacoEqual, "999");
  EXPECT_EQ(Rows(Text()), (Lines{"0|"}));
  build(dacaCount, "Amount", dacoGreaterThan, "0");
  Where(Column(sql.SelectedTables(0), "CustNo").get(), dacoEqual, "999");
  EXPECT_EQ(Rows(Text()), (Lines{}));
  for (const TppDatabaseType type : {dtADS, dtInterBase, dtMSAccess, dtMSSQLServer, dtSybaseASE, dtSybaseASA,
                                     dtOracle, dtParadox, dtDBISAM, dtFlashFiler, dtMySQL, dtApollo, dtOther}) {
    sql.SetDatabaseType(type);
    for (const Case& c : cases) {
      build(c.function, "Amount", c.op, c.value);
      const Lines text = Text();
      String joined;
      for (const String& line : text) joined += line + "\n";
      EXPECT_EQ(Rows(text), c.reference[0] ? Rows(String(c.reference)) : Lines{}) << type << "\n" << joined;
    }
  }
  // Beside a condition on a field, ordered by the calculation; and in empty-result mode, no row.
  sql.SetDatabaseType(dtOther);
  build(dacaSum, "Amount", dacoGreaterThan, "100");
  Where(Column(sql.SelectedTables(0), "CustNo").get(), dacoEqual, "7");
  Sum(sql.SelectedTables(0), "Amount", daOrderByChildType)->SetSQLFieldName("Total");
  const Lines text = Text();
  EXPECT_EQ(text.back(), "ORDER BY 1");
  EXPECT_EQ(Rows(text), Rows(String("SELECT SUM(Amount) FROM orders WHERE CustNo = 7")));
  sql.SetEmptyResultMode(true);
  EXPECT_TRUE(Rows(Text()).empty());
  sql.SetEmptyResultMode(false);
}

TEST_F(SQLText, AColumnAliasThatBeginsWithADigitIsOneEveryGrammarReads) {
  // "1st" selected twice: the second column's alias is "1st_2", which no grammar reads bare.
  struct Case {
    TppDatabaseType type;
    const char* select;
  };
  const Case cases[] = {
      {dtOther, "SELECT ranks.\"1st\", ranks.\"1st\" \"1st_2\""},
      {dtOracle, "SELECT ranks.\"1st\", ranks.\"1st\" \"1st_2\""},
      {dtMySQL, "SELECT ranks.\"1st\", ranks.\"1st\" AS \"1st_2\""},
      {dtMSAccess, "SELECT ranks.[1st], ranks.[1st] AS [1st_2]"},
      {dtApollo, "SELECT ranks.[1st], ranks.[1st] [1st_2]"},
      {dtInterBase, "SELECT ranks_1.\"1st\", ranks_1.\"1st\" \"1st_2\""},
      // Prefixed where the alias is made.
      {dtADS, "SELECT ranks.\"1st\" AS cw1st, |       ranks.\"1st\" AS cw1st_2"},
  };
  const std::string& folder = AdsShop::Instance().EdgeFolder();
  for (const Case& c : cases) {
    TdaSQL edge(nullptr);
    edge.SetSession(&session);
    edge.SetDatabaseName(folder);
    edge.SetDatabaseType(c.type);
    edge.SetSQLType(sqSQL2);
    TdaTable* ranks = edge.AddTableByName("ranks");
    for (int i = 0; i < 2; ++i) ASSERT_NE(edge.AddSelectFieldByName(ranks, "1st"), nullptr);
    TStringList* text = edge.SQLText();
    // The select clause, its lines joined by "|".
    String select;
    for (int i = 0; i + 1 < text->Count(); ++i) select += (i > 0 ? "|" : "") + (*text)[i];
    EXPECT_EQ(select, c.select) << c.type;
    EXPECT_EQ(AdsShop::Rows(text->Text(), folder), Lines{"7|7|"}) << c.type;
  }
}

TEST_F(SQLText, ATableWithoutAJoinConditionIsRefusedNamingIt) {
  // As a program adds tables, or a stored layout holds one, without the join dialog.
  for (const TppSQLType grammar : {sqSQL2, sqSQL1, sqBDELocal}) {
    sql.ClearAll();
    sql.SetSQLType(grammar);
    TdaTable* customer = Table("customer");
    sql.AddTableByName("orders");
    Field(customer, "Company");
    EXPECT_EQ(TextError(sql), "TdaSQL.BuildFromClause: The table orders has no join condition.") << grammar;
  }
  // The check through the session shows it in the error box, and asks the session nothing.
  std::vector<String> asked;
  TModalResponderScope responder([&](TModalRequest& r) {
    asked.push_back(r.Text);
    r.Result = mrOk;
  });
  described.clear();
  EXPECT_FALSE(sql.CheckSQL());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("The table orders has no join condition."), String::npos) << asked[0];
  EXPECT_TRUE(described.empty());
}

TEST_F(SQLText, TheSortListsOfferOnlyColumnsTheDatabaseOrdersBy) {
  const std::string& folder = AdsShop::Instance().EdgeFolder();
  // The engine refuses to order by a memo.
  EXPECT_ANY_THROW(AdsShop::Rows(String("SELECT Id FROM notes ORDER BY Body"), folder));
  // A session over a database that orders by anything.
  class TAnyOrderSession : public TdaRecordingSession {
   public:
    TAnyOrderSession() : TdaRecordingSession(nullptr) {}
    bool OrdersByDataType(TppDataType, TppDatabaseType) override { return true; }
  } anyOrder;
  struct Case {
    TdaSession* session;
    Lines sortable;
  };
  const Case cases[] = {{&session, Lines{"Id"}}, {&anyOrder, Lines{"Id", "Body"}}};
  for (const Case& c : cases) {
    TdaSQL notes(nullptr);
    notes.SetSession(c.session);
    notes.SetDatabaseName(folder);
    notes.AddTableByName("notes");
    Lines sortable;
    for (int i = 0; i < notes.AvailableOrderByFieldCount(); ++i)
      sortable.push_back(notes.AvailableOrderByFields(i)->FieldName());
    EXPECT_EQ(sortable, c.sortable);
  }
}

}  // namespace sqltexttest
