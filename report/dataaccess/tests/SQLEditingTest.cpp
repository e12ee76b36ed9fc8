// Editing a query by indexes into its available lists, as the query designer and wizard do, over
// a table folder of its own: customer(CustNo, Name, Notes memo, Photo blob, Logo image),
// orders(OrderNo, CustNo, Amount), items(OrderNo, Qty, Name), and a second folder of the same
// tables described by a data dictionary that joins customer to orders only. Expected lists and
// statements are written out by hand from the lists' rules (source order, "without" by table and
// name) and the clause layout of the SQL text (keyword length as indent, wrap at 50).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/Exceptions.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/DBPipeline.h"

namespace sqleditingtest {

using Lines = std::vector<String>;

// Two table folders made once for the test program, removed at its end.
class EditShop {
 public:
  static EditShop& Instance() {
    static EditShop shop;
    return shop;
  }
  const std::string& Plain() const { return plain_; }
  const std::string& Described() const { return described_; }

 private:
  static void Make(const std::string& aFolder) {
    std::filesystem::create_directories(aFolder);
    TAdsConnection connection(nullptr);
    connection.SetConnectPath(aFolder);
    connection.SetLoginPrompt(false);
    connection.Connect();
    for (const char* sql :
         {"CREATE TABLE customer (CustNo INTEGER, Name CHAR(20), Notes MEMO, Photo BLOB, Logo IMAGE)",
          "CREATE TABLE orders (OrderNo INTEGER, CustNo INTEGER, Amount MONEY)",
          "CREATE TABLE items (OrderNo INTEGER, Qty INTEGER, Name CHAR(20))"}) {
      TAdsQuery query(nullptr);
      query.SetAdsConnection(&connection);
      query.SQL()->SetText(sql);
      query.ExecSQL();
    }
  }
  EditShop() {
    char pattern[] = "/tmp/dataaccess-edit-XXXXXX";
    root_ = mkdtemp(pattern);
    plain_ = root_ + "/plain";
    described_ = root_ + "/described";
    Make(plain_);
    Make(described_);
  }
  ~EditShop() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_, plain_, described_;
};

class SQLEditing : public testing::Test {
 public:
  void SetUp() override {
    sql.SetSession(&session);
    sql.SetDatabaseName(EditShop::Instance().Plain());
    sql.SetDatabaseType(dtADS);
    sql.SetSQLType(sqSQL2);
  }

  template <class Item, class Text>
  static Lines Names(int aCount, const std::function<Item*(int)>& aAt, Text aText) {
    Lines names;
    for (int i = 0; i < aCount; ++i) names.push_back(aText(aAt(i)));
    return names;
  }
  Lines AvailableTables() {
    return Names<TdaTable>(sql.AvailableTableCount(), [this](int i) { return sql.AvailableTables(i); },
                           [](TdaTable* t) { return t->TableName(); });
  }
  static String Qualified(TdaField* aField) { return aField->TableAlias() + "." + aField->FieldName(); }
  Lines AvailableSelect() {
    return Names<TdaField>(sql.AvailableSelectFieldCount(), [this](int i) { return sql.AvailableSelectFields(i); },
                           Qualified);
  }
  Lines AvailableCriteria() {
    return Names<TdaField>(sql.AvailableCriteriaFieldCount(),
                           [this](int i) { return sql.AvailableCriteriaFields(i); }, Qualified);
  }
  Lines AvailableOrderBy() {
    return Names<TdaField>(sql.AvailableOrderByFieldCount(), [this](int i) { return sql.AvailableOrderByFields(i); },
                           [](TdaField* f) { return f->Alias(); });
  }
  Lines SelectAliases() {
    return Names<TdaField>(sql.SelectFieldCount(), [this](int i) { return sql.SelectFields(i); },
                           [](TdaField* f) { return f->Alias(); });
  }
  Lines GroupBy() {
    return Names<TdaField>(sql.GroupByFieldCount(), [this](int i) { return sql.GroupByFields(i); }, Qualified);
  }
  Lines Text() {
    Lines lines;
    TStringList* text = sql.SQLText();
    for (int i = 0; i < text->Count(); ++i) lines.push_back((*text)[i]);
    return lines;
  }
  int IndexOf(int aCount, const std::function<TdaField*(int)>& aAt, const String& aQualified) {
    for (int i = 0; i < aCount; ++i)
      if (Qualified(aAt(i)) == aQualified) return i;
    ADD_FAILURE() << aQualified;
    return -1;
  }
  int SelectIndex(const String& aQualified) {
    return IndexOf(sql.AvailableSelectFieldCount(), [this](int i) { return sql.AvailableSelectFields(i); },
                   aQualified);
  }
  int TableIndex(const String& aName) {
    for (int i = 0; i < sql.AvailableTableCount(); ++i)
      if (sql.AvailableTables(i)->TableName() == aName) return i;
    ADD_FAILURE() << aName;
    return -1;
  }

  TdaADSSession session{nullptr};
  TdaSQL sql{nullptr};
};

TEST_F(SQLEditing, AQueryBuiltByIndexesStepByStep) {
  // All tables sorted by alias; none selected, all available.
  EXPECT_EQ(AvailableTables(), (Lines{"customer", "items", "orders"}));

  // Three tables, each joined on its common field to the one before; the pipeline is named
  // after the first.
  ASSERT_NE(sql.AddTable(TableIndex("customer")), nullptr);
  EXPECT_EQ(sql.DataPipelineName(), "customer");
  TdaTable* orders = sql.AddTable(TableIndex("orders"));
  ASSERT_NE(orders, nullptr);
  ASSERT_EQ(orders->JoinCount(), 1);
  EXPECT_EQ(orders->Joins(0)->OwnField()->FieldName(), "CustNo");
  EXPECT_EQ(orders->JoinType(), dajtInner);
  EXPECT_EQ(AvailableTables(), (Lines{"items"}));
  TdaTable* items = sql.AddTable(0);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->JoinCount(), 1);
  EXPECT_EQ(items->JoinedToSQLAlias(), "orders");
  EXPECT_EQ(AvailableTables(), (Lines{}));
  // Every field of the three tables, in the meta data's order.
  EXPECT_EQ(AvailableSelect(), (Lines{"customer.CustNo", "customer.Name", "customer.Notes", "customer.Photo",
                                      "customer.Logo", "orders.OrderNo", "orders.CustNo", "orders.Amount",
                                      "items.OrderNo", "items.Qty", "items.Name"}));
  // Blobs and pictures cannot be searched; a memo can.
  EXPECT_EQ(AvailableCriteria(), (Lines{"customer.CustNo", "customer.Name", "customer.Notes", "orders.OrderNo",
                                        "orders.CustNo", "orders.Amount", "items.OrderNo", "items.Qty",
                                        "items.Name"}));

  // The same name in two tables: the second alias is numbered.
  sql.AddSelectField(SelectIndex("customer.Name"));
  sql.AddSelectField(SelectIndex("items.Name"));
  EXPECT_EQ(SelectAliases(), (Lines{"Name", "Name (2)"}));
  EXPECT_EQ(sql.SelectFields(1)->SQLFieldName(), "Name_2");
  EXPECT_FALSE(sql.SelectFields(0)->IsDetail());
  EXPECT_TRUE(sql.SelectFields(1)->IsDetail());
  EXPECT_EQ(AvailableSelect(), (Lines{"customer.CustNo", "customer.Notes", "customer.Photo", "customer.Logo",
                                      "orders.OrderNo", "orders.CustNo", "orders.Amount", "items.OrderNo",
                                      "items.Qty"}));
  // "FROM " (5) indents the chain's conditions; each join item starts with a blank.
  const Lines from = {"FROM customer customer",
                      "      INNER JOIN orders orders ON ",
                      "     (orders.CustNo = customer.CustNo)",
                      "      INNER JOIN items items ON ",
                      "     (items.OrderNo = orders.OrderNo)"};
  Lines expected = {"SELECT customer.Name, items.Name AS Name_2"};
  expected.insert(expected.end(), from.begin(), from.end());
  EXPECT_EQ(Text(), expected);

  // A sum: every select field becomes a group-by field.
  const int amount = IndexOf(sql.AvailableFieldCount(), [this](int i) { return sql.AvailableFields(i); },
                             "orders.Amount");
  TdaCalculation* sum = sql.AddCalculation(amount);
  EXPECT_EQ(sum->CalcType(), dacaSum);
  EXPECT_EQ(GroupBy(), (Lines{"customer.Name", "items.Name"}));
  EXPECT_TRUE(sql.GroupByFieldsSynced());
  // A calculation that stops aggregating frees the group-by fields; one that aggregates again
  // brings them back.
  sum->SetCalcType(dacaExpression);
  sum->SetExpression("orders.Amount * 2");
  sum->SetCalcType(dacaExpression);
  EXPECT_EQ(sql.GroupByFieldCount(), 0);
  sum->SetCalcType(dacaSum);
  EXPECT_EQ(GroupBy(), (Lines{"customer.Name", "items.Name"}));
  // A selected field stays grouped while the query aggregates.
  EXPECT_EQ(sql.RemoveGroupByField(0), nullptr);
  EXPECT_EQ(GroupBy(), (Lines{"customer.Name", "items.Name"}));
  // The calculation is offered for ordering after the fields.
  EXPECT_EQ(AvailableOrderBy().back(), "Amount");
  sql.AddOrderByField(sql.AvailableOrderByFieldCount() - 1);
  ASSERT_EQ(sql.OrderByFieldCount(), 1);
  EXPECT_NE(dynamic_cast<TdaCalculation*>(sql.OrderByFields(0)), nullptr);
  // The third item passes column 50; a calculation orders by its place in the select list.
  expected = {"SELECT customer.Name, items.Name AS Name_2, ", "       SUM(orders.Amount) AS SUM_orders_Amount"};
  expected.insert(expected.end(), from.begin(), from.end());
  expected.push_back("GROUP BY customer.Name, items.Name");
  expected.push_back("ORDER BY 3");
  EXPECT_EQ(Text(), expected);

  // Removing the calculation takes its order-by entry and frees the group-by fields.
  EXPECT_EQ(Qualified(sql.RemoveCalculation(0)), "orders.Amount");
  EXPECT_EQ(sql.OrderByFieldCount(), 0);
  EXPECT_EQ(sql.GroupByFieldCount(), 0);
  EXPECT_FALSE(sql.GroupByFieldsSynced());

  // A field put back lands at its source position, its Tag telling where.
  TdaField* back = sql.RemoveSelectField(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Qualified(back), "customer.Name");
  EXPECT_EQ(back->Tag(), 1);
  EXPECT_EQ(sql.AvailableSelectFields(1), back);

  // "*" adds every field of the table and gives null; an unknown name adds nothing.
  EXPECT_EQ(sql.AddSelectFieldByName(sql.SelectedTables(1), "Nothing"), nullptr);
  EXPECT_EQ(sql.SelectFieldCount(), 1);
  EXPECT_EQ(sql.AddSelectFieldByName(sql.SelectedTables(1), "*"), nullptr);
  EXPECT_EQ(SelectAliases(), (Lines{"Name (2)", "OrderNo", "CustNo", "Amount"}));

  // An index outside a list raises the runtime's list error.
  EXPECT_THROW(sql.AddSelectField(sql.AvailableSelectFieldCount()), EListError);
  EXPECT_THROW(sql.RemoveTable(5), EListError);
}

// The engine orders no memo, blob or picture, so it cannot group by one either: the Group tab
// offers them as little as the Sort tab does.
TEST_F(SQLEditing, MemosBlobsAndPicturesAreOfferedForNeitherGroupingNorSorting) {
  ASSERT_NE(sql.AddTable(TableIndex("customer")), nullptr);
  const Lines groupable = Names<TdaField>(sql.AvailableGroupByFieldCount(),
                                          [this](int i) { return sql.AvailableGroupByFields(i); }, Qualified);
  const Lines sortable = Names<TdaField>(sql.AvailableOrderByFieldCount(),
                                         [this](int i) { return sql.AvailableOrderByFields(i); }, Qualified);
  EXPECT_EQ(groupable, (Lines{"customer.CustNo", "customer.Name"}));
  EXPECT_EQ(sortable, groupable);
}

TEST_F(SQLEditing, FieldOrderAndTheListsForTheDesigner) {
  sql.AddTable(TableIndex("orders"));
  EXPECT_EQ(AvailableSelect(), (Lines{"orders.OrderNo", "orders.CustNo", "orders.Amount"}));
  sql.SetFieldOrder(2);
  EXPECT_EQ(AvailableSelect(), (Lines{"orders.Amount", "orders.CustNo", "orders.OrderNo"}));
  sql.SetFieldOrder(1);
  EXPECT_EQ(AvailableSelect(), (Lines{"orders.OrderNo", "orders.CustNo", "orders.Amount"}));

  TStringList numeric;
  sql.GetNumericFieldList(numeric);
  ASSERT_EQ(numeric.Count(), 3);
  EXPECT_EQ(numeric[2], "orders.Amount ");
  EXPECT_EQ(static_cast<TdaField*>(numeric.Objects(2))->Tag(), 2);
  EXPECT_EQ(sql.FindAvailableFieldBySQLName("ORDERS.custno"), sql.AvailableFields(1));

  // A criterion by index; a value naming an available field is written as it stands.
  TdaCriteria* criteria = sql.AddCriteria(2);
  EXPECT_EQ(criteria->Field()->FieldName(), "Amount");
  criteria->SetValue("orders.OrderNo");
  EXPECT_TRUE(criteria->ContainsFieldName());

  TStringList byName;
  sql.GetTableFieldsByName(sql.SelectedTables(0), byName);
  EXPECT_EQ(byName.Count(), 3);
  EXPECT_EQ(TdaSQL::IndexOfFieldInStrings(sql.AvailableFields(2), byName), 2);
  TdaSQL::FreeStringsObjects(byName);
  EXPECT_EQ(byName.Count(), 0);
  TStringList strings;
  EXPECT_EQ(TdaSQL::InsertString(strings, 5, "a"), 0);
  EXPECT_EQ(TdaSQL::InsertString(strings, 9, "b"), 1);
  EXPECT_EQ(TdaSQL::InsertString(strings, 0, "c"), 0);
}

TEST_F(SQLEditing, RemovingATableRemovesTheTablesJoinedToItAndWhatReadThem) {
  sql.AddTable(TableIndex("customer"));
  sql.AddTable(TableIndex("orders"));
  sql.AddTable(TableIndex("items"));
  ASSERT_EQ(sql.SelectedTableCount(), 3);
  EXPECT_EQ(sql.SelectedTables(2)->JoinedToSQLAlias(), "orders");
  sql.AddSelectField(SelectIndex("customer.Name"));
  sql.AddSelectField(SelectIndex("items.Qty"));
  sql.AddCriteria(0);
  TdaTable* entry = sql.RemoveTable(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->TableName(), "customer");
  EXPECT_EQ(entry->Tag(), 0);
  EXPECT_EQ(sql.SelectedTableCount(), 0);
  EXPECT_EQ(sql.SelectFieldCount(), 0);
  EXPECT_EQ(sql.CriteriaCount(), 0);
  EXPECT_EQ(sql.DataPipelineName(), "");
  EXPECT_EQ(AvailableTables(), (Lines{"customer", "items", "orders"}));
  EXPECT_EQ(sql.AvailableFieldCount(), 0);

  // Removing the last of a chain leaves the others; a refused join leaves the table available.
  sql.AddTable(TableIndex("customer"));
  sql.AddTable(TableIndex("orders"));
  daSetJoinDialogFunction([](TdaSQL*, const String&, const String&) { return false; });
  EXPECT_EQ(sql.AddTable(TableIndex("items")), nullptr);
  daSetJoinDialogFunction(nullptr);
  EXPECT_EQ(AvailableTables(), (Lines{"items"}));
  EXPECT_EQ(sql.RemoveTable(1)->TableName(), "orders");
  EXPECT_EQ(sql.SelectedTableCount(), 1);
  EXPECT_EQ(sql.DataPipelineName(), "customer");
}

TEST_F(SQLEditing, LinksToAMasterColourTheirFieldsAndGoWhenTheMasterCannotServeThem) {
  TdaSQL master(nullptr);
  master.SetName("Customers");
  master.SetSession(&session);
  master.SetDatabaseName(EditShop::Instance().Plain());
  master.AddTable(0);  // customer
  master.AddSelectField(0);  // CustNo
  master.AddSelectField(0);  // Name
  sql.SetName("Orders");
  sql.AddTable(TableIndex("orders"));
  for (int i = 0; i < 3; ++i) sql.AddSelectField(0);  // OrderNo, CustNo, Amount
  sql.SetLinkColor(clRed);
  TdaField* custNo = master.SelectFields(0);
  TdaField* name = master.SelectFields(1);
  TdaField* orderNo = sql.SelectFields(0);
  TdaField* detailCustNo = sql.SelectFields(1);
  TdaField* amount = sql.SelectFields(2);

  try {
    sql.CreateLink(custNo, detailCustNo);
    ADD_FAILURE() << "linked without a master";
  } catch (const EDataError& e) {
    EXPECT_EQ(String(e.Message()), "TdaLinkBroker.GetSQLObjects: No master SQL object available.");
  }
  sql.SetMasterSQL(&master);

  // Colours as a table of steps: the master's CustNo serves two links.
  TdaSQLLink* first = sql.CreateLink(custNo, detailCustNo);
  TdaSQLLink* second = sql.CreateLink(custNo, orderNo);
  struct Colour {
    TColor color;
    Integer count;
    bool operator==(const Colour&) const = default;
  };
  auto colour = [](TdaField* f) { return Colour{f->LinkColor(), f->LinkCount()}; };
  EXPECT_EQ(colour(custNo), (Colour{clRed, 2}));
  EXPECT_EQ(colour(detailCustNo), (Colour{clRed, 1}));
  EXPECT_EQ(colour(orderNo), (Colour{clRed, 1}));
  EXPECT_EQ(first->LinkDisplayText(), "CustNo -> CustNo");
  EXPECT_EQ(sql.Links(0)->DetailSQLName(), "Orders");
  EXPECT_EQ(sql.Links(0)->MasterSQLName(), "Customers");
  // A detail field takes part in one link only.
  EXPECT_THROW(sql.CreateLink(name, detailCustNo), EDataError);
  EXPECT_EQ(sql.LinkCount(), 2);
  sql.RemoveLink(second);
  EXPECT_EQ(colour(custNo), (Colour{clRed, 1}));
  EXPECT_EQ(colour(orderNo), (Colour{0, 0}));
  // The detail field is free again.
  EXPECT_GE(sql.IndexOfAvailableDetailLinkField(orderNo), 0);

  // Links stream with the detail and read back with their fields.
  const String stream = ComponentToText(&sql);
  TdaSQL loaded(nullptr);
  ComponentFromText(stream, &loaded);
  ASSERT_EQ(loaded.LinkCount(), 1);
  EXPECT_EQ(loaded.Links(0)->MasterField()->FieldName(), "CustNo");
  EXPECT_EQ(loaded.Links(0)->DetailField()->FieldName(), "CustNo");

  // A link whose master field was deselected goes, its detail field's colour with it.
  sql.CreateLink(name, amount);
  EXPECT_EQ(colour(amount), (Colour{clRed, 1}));
  master.RemoveSelectField(1);
  EXPECT_FALSE(sql.ValidateLinks());
  ASSERT_EQ(sql.LinkCount(), 1);
  EXPECT_EQ(sql.Links(0), first);
  EXPECT_EQ(colour(amount), (Colour{0, 0}));
  EXPECT_TRUE(sql.ValidateLinks());
  EXPECT_EQ(sql.MasterSQL(), &master);

  // A master ordered by a calculation cannot be followed: every link goes, and the master.
  master.AddCalculation(0);
  master.AddOrderByField(master.AvailableOrderByFieldCount() - 1);
  EXPECT_FALSE(sql.ValidateLinks());
  EXPECT_EQ(sql.LinkCount(), 0);
  EXPECT_EQ(sql.MasterSQL(), nullptr);
  EXPECT_EQ(colour(detailCustNo), (Colour{0, 0}));
}

// A data dictionary over in-memory pipelines: tables, fields and one join, customer to orders.
struct Dictionary {
  struct Table {
    Table(const std::vector<String>& aColumns, const std::vector<std::vector<String>>& aRows) {
      for (const String& column : aColumns) data.FieldDefs()->Add(column, ftString, 40);
      data.Open();
      for (const auto& row : aRows) {
        data.Append();
        for (std::size_t i = 0; i < row.size(); ++i) data.FieldByName(aColumns[i])->SetAsString(row[i]);
        data.Post();
      }
      source.SetDataSet(&data);
      pipeline.SetDataSource(&source);
    }
    TMemDataSet data;
    TDataSource source{nullptr};
    TppDBPipeline pipeline{nullptr};
  };
  explicit Dictionary(const String& aJoinType)
      : joins(JoinColumns(), {{"customer", "orders", aJoinType, "CustNo", "CustNo", "="}}) {
    dictionary.SetTablePipeline(&tables.pipeline);
    dictionary.SetFieldPipeline(&fields.pipeline);
    dictionary.SetJoinPipeline(&joins.pipeline);
  }
  static std::vector<String> JoinColumns() {
    return {"TableName1", "TableName2", "JoinType", "FieldNames1", "FieldNames2", "Operators"};
  }
  Table tables{{"TableName", "TableAlias"}, {{"customer", "customer"}, {"orders", "orders"}, {"items", "items"}}};
  Table fields{{"TableName", "FieldName", "FieldAlias", "DataType", "Selectable", "Searchable", "Sortable",
                "AutoSearch", "Mandatory"},
               {{"customer", "CustNo", "CustNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"customer", "Name", "Name", "dtString", "T", "T", "T", "F", "F"},
                {"orders", "OrderNo", "OrderNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"orders", "CustNo", "CustNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"items", "OrderNo", "OrderNo", "dtInteger", "T", "T", "T", "F", "F"}}};
  Table joins;
  TppDataDictionary dictionary{nullptr};
};

TEST_F(SQLEditing, TheDataDictionaryDecidesWhatJoins) {
  Dictionary described("dajtLeftOuter");
  ASSERT_TRUE(described.dictionary.AutoJoin());
  described.dictionary.SetAllowManualJoins(false);
  sql.SetDatabaseName(EditShop::Instance().Described());
  sql.SetDataDictionary(&described.dictionary);
  EXPECT_FALSE(sql.AllowsManualJoins());

  sql.AddTable(TableIndex("customer"));
  // items is joined to nothing selected: no partner, and it is not added.
  TdaTable* items = sql.AvailableTables(TableIndex("items"));
  EXPECT_FALSE(items->Joinable());
  EXPECT_EQ(sql.JoinPartnerIndex(items), -1);
  EXPECT_EQ(sql.AddTable(TableIndex("items")), nullptr);
  EXPECT_EQ(sql.SelectedTableCount(), 1);
  // orders: the dictionary's join type and field pairs.
  EXPECT_EQ(sql.JoinPartnerIndex(sql.AvailableTables(TableIndex("orders"))), 0);
  TdaTable* orders = sql.AddTable(TableIndex("orders"));
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->JoinType(), dajtLeftOuter);
  ASSERT_EQ(orders->JoinCount(), 1);
  EXPECT_EQ(orders->Joins(0)->OwnField()->FieldName(), "CustNo");
  EXPECT_EQ(orders->Joins(0)->OtherField()->TableSQLAlias(), "customer");

  // With manual joins allowed, a table without a dictionary join falls back to common names.
  described.dictionary.SetAllowManualJoins(true);
  EXPECT_TRUE(sql.AllowsManualJoins());
  TdaTable* joined = sql.AddTable(TableIndex("items"));
  ASSERT_NE(joined, nullptr);
  ASSERT_EQ(joined->JoinCount(), 1);
  EXPECT_EQ(joined->Joins(0)->OwnField()->FieldName(), "OrderNo");
  sql.SetDataDictionary(nullptr);
}

}  // namespace sqleditingtest

namespace sqleditingtest {

TEST_F(SQLEditing, AFailedAddOfATableLeavesTheQueryAsItWas) {
  // A folder of its own whose orders table goes after the tables were listed: reading its fields
  // to join it raises.
  char pattern[] = "/tmp/dataaccess-failedadd-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  connection.SetLoginPrompt(false);
  connection.Connect();
  for (const char* statement : {"CREATE TABLE customer (CustNo INTEGER, Name CHAR(20))",
                                "CREATE TABLE orders (OrderNo INTEGER, CustNo INTEGER)",
                                "INSERT INTO customer VALUES (1, 'Kovar')"}) {
    TAdsQuery query(nullptr);
    query.SetAdsConnection(&connection);
    query.SQL()->SetText(statement);
    query.ExecSQL();
  }
  sql.SetDatabaseName(folder);
  ASSERT_NE(sql.AddTable(TableIndex("customer")), nullptr);
  sql.AddSelectField(SelectIndex("customer.Name"));
  const Lines before = Text();
  const Lines available = AvailableTables();
  ASSERT_EQ(available, Lines{"orders"});
  sql.ClearModified();
  std::filesystem::remove(folder + "/orders.adt");
  EXPECT_ANY_THROW(sql.AddTable(TableIndex("orders")));
  EXPECT_EQ(sql.SelectedTableCount(), 1);
  EXPECT_EQ(AvailableTables(), available);
  EXPECT_FALSE(sql.Modified());
  // Every later build is the one before, and runs.
  EXPECT_EQ(Text(), before);
  TAdsQuery query(nullptr);
  query.SetAdsConnection(&connection);
  query.SQL()->SetText(sql.SQLText()->Text());
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.Fields()->Fields(0)->AsString(), "Kovar");
  query.Close();
  connection.Disconnect();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace sqleditingtest
