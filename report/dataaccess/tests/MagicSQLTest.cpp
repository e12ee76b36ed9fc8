// The rewriting of a detail query for its master's pipeline, over the shop folder (AdsShop.h:
// twelve customers, fourteen orders, twelve item lines, with customers without orders and orders
// without items between the others). Each case checks the structure the rewriting gives (text
// byte for byte where it is worked out by hand from the clause layout: keyword length as indent,
// wrap at 50), then runs the text and compares its rows with a hand-written reference query.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "adsdb/AdsQuery.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/MagicSQL.h"
#include "report/dataaccess/tests/AdsShop.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/MasterFieldLink.h"
#include "report/foundation/ReportErrors.h"

namespace magicsqltest {

using Lines = std::vector<String>;

// The fixture holds three queries that share one session and can be chained customer to orders to
// items. SetUp only configures them; a test then calls BuildPair for the tables, fields and link,
// adds criteria or orders, and calls DataSetSQL, which runs the rewriting. Magic links, magic
// fields and the rewritten query are read after that call, because they describe the last build.
class MagicSQL : public testing::Test {
 public:
  void SetUp() override {
    // Called for its effect alone, before any query names the database "Shop".
    AdsShop::Instance();
    for (TdaSQL* sql : {&master, &detail, &items}) {
      sql->SetSession(&session);
      sql->SetDatabaseName("Shop");
      sql->SetDatabaseType(dtADS);
      sql->SetSQLType(sqSQL2);
    }
    master.SetName("Customers");
    detail.SetName("Orders");
    items.SetName("Items");
  }

  // A missing name is recorded as a failure but does not end the test, so the caller goes on with
  // -1.
  static int TableIndex(TdaSQL& sql, const String& aName) {
    for (int i = 0; i < sql.AvailableTableCount(); ++i)
      if (sql.AvailableTables(i)->TableName() == aName) return i;
    ADD_FAILURE() << aName;
    return -1;
  }
  // Returns the field that was added to the query, which is what CreateLink takes. BuildPair adds
  // the table first and then selects from it.
  static TdaField* Select(TdaSQL& sql, const String& aName) {
    for (int i = 0; i < sql.AvailableSelectFieldCount(); ++i)
      if (sql.AvailableSelectFields(i)->FieldName() == aName) return sql.AddSelectField(i);
    ADD_FAILURE() << aName;
    return nullptr;
  }
  // Adds a criterion on the first available field of that name. The value is passed bare: "S%" on
  // Company comes out in the statement as LIKE 'S%', the quotes being added when the text is made.
  static void Where(TdaSQL& sql, const String& aField, TdaCriteriaOperatorType aOperator, const String& aValue) {
    for (int i = 0; i < sql.AvailableCriteriaFieldCount(); ++i)
      if (sql.AvailableCriteriaFields(i)->FieldName() == aField) {
        TdaCriteria* criteria = sql.AddCriteria(i);
        criteria->SetOperator(aOperator);
        criteria->SetValue(aValue);
        return;
      }
    ADD_FAILURE() << aField;
  }

  // Master customer (CustNo, Company); detail orders (OrderNo, CustNo, Amount) linked on CustNo.
  void BuildPair() {
    // The order of the Select calls fixes positions that tests rely on: master field 1 is Company,
    // detail field 0 is OrderNo and detail field 1 is CustNo.
    master.AddTable(TableIndex(master, "customer"));
    masterCustNo = Select(master, "CustNo");
    Select(master, "Company");
    detail.AddTable(TableIndex(detail, "orders"));
    Select(detail, "OrderNo");
    detailCustNo = Select(detail, "CustNo");
    Select(detail, "Amount");
    detail.SetMasterSQL(&master);
    detail.CreateLink(masterCustNo, detailCustNo);
  }

  // Each call rewrites the query again, so a criterion changed in the master shows in the next
  // result. The lines are copied into a vector so that a whole statement can be compared with ==.
  Lines DataSetSQL(TdaSQL& sql) {
    TStringList lines;
    sql.GetDataSetSQL(lines);
    Lines result;
    for (int i = 0; i < lines.Count(); ++i) result.push_back(lines[i]);
    return result;
  }

  // The rows of a statement on the shop folder, each as its values joined by "|", in order.
  static Lines Rows(const Lines& aLines) { return AdsShop::Rows(aLines); }
  static Lines Rows(const String& aText) { return AdsShop::Rows(aText); }

  struct LinkNames {
    String master, detail;
    bool ascending;
    bool operator==(const LinkNames&) const = default;
  };
  // Needs a DataSetSQL call first: without a build, GetLinkFieldNames returns false. The names
  // start empty and ascending starts false, so a failed call gives a defined value to compare.
  LinkNames MagicLink(int aIndex) {
    LinkNames names{};
    EXPECT_TRUE(detail.GetLinkFieldNames(aIndex, names.master, names.detail, names.ascending));
    return names;
  }

  // Members are destroyed in reverse order, so the session outlives the queries that point to it,
  // and each master outlives the query linked to it.
  TdaADSSession session{nullptr};
  TdaSQL master{nullptr};
  TdaSQL detail{nullptr};
  TdaSQL items{nullptr};
  // Both stay null until BuildPair fills them with the two ends of the link.
  TdaField* masterCustNo = nullptr;
  TdaField* detailCustNo = nullptr;
};

TEST_F(MagicSQL, AMasterThatRestrictsNothingLeavesTheDetailsTablesOrderedByTheLink) {
  BuildPair();
  // The detail's tables only, ordered by its link field.
  const Lines text = {"SELECT orders.OrderNo, orders.CustNo, ",
                      "       orders.Amount",
                      "FROM orders orders",
                      "ORDER BY orders.CustNo"};
  // The wrap can be checked by hand: the first line is 38 characters long, and "orders.Amount"
  // would bring it to 51, past the limit of 50, so it moves to a line indented by the 7 characters
  // of "SELECT ".
  EXPECT_EQ(DataSetSQL(detail), text);
  // No column is added, because the detail already selects the CustNo that the link needs.
  EXPECT_EQ(detail.GetMagicFieldCount(), 0);
  ASSERT_EQ(detail.MagicLinkCount(), 1);
  EXPECT_EQ(MagicLink(0), (LinkNames{"CustNo", "CustNo", true}));
  // Rows are compared in sequence. The rewritten text sorts by CustNo only, so this also expects
  // the orders of one customer to come out by OrderNo.
  EXPECT_EQ(Rows(text), Rows("SELECT OrderNo, CustNo, Amount FROM orders ORDER BY CustNo, OrderNo"));
}

TEST_F(MagicSQL, AMastersCriterionJoinsItsTableIn) {
  BuildPair();
  Where(master, "Company", dacoLike, "S%");
  const Lines text = {"SELECT customer.CustNo AS CustNo_2, ",
                      "       orders.OrderNo, orders.CustNo, ",
                      "       orders.Amount",
                      "FROM customer customer",
                      "      INNER JOIN orders orders ON ",
                      "     (orders.CustNo = customer.CustNo)",
                      "WHERE ( customer.Company LIKE 'S%' )",
                      "ORDER BY orders.CustNo"};
  EXPECT_EQ(DataSetSQL(detail), text);
  // The added column is the customer's CustNo. It is named CustNo_2 because the detail already has
  // a CustNo, and the magic link still names the detail's own column.
  EXPECT_EQ(detail.GetMagicFieldCount(), 1);
  ASSERT_EQ(detail.MagicLinkCount(), 1);
  EXPECT_EQ(MagicLink(0), (LinkNames{"CustNo", "CustNo", true}));
  // The detail query itself is untouched.
  EXPECT_EQ(detail.SelectedTableCount(), 1);
  EXPECT_EQ(detail.SelectFieldCount(), 3);

  // On real rows: the orders of Sierra Tools (7), Summit Foods (8) and Stone & Sons (10).
  const Lines rows = Rows(text);
  EXPECT_EQ(rows, Rows("SELECT c.CustNo, o.OrderNo, o.CustNo, o.Amount FROM customer c, orders o"
                       " WHERE o.CustNo = c.CustNo AND c.Company LIKE 'S%' ORDER BY o.CustNo, o.OrderNo"));
  Lines keys;
  // Cuts each row at its second bar, leaving the added customer number and the order number:
  // "7|15|7|..." becomes "7|15".
  for (const String& row : rows) keys.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
  EXPECT_EQ(keys, (Lines{"7|15", "7|16", "7|17", "8|18", "10|19", "10|20"}));
  // Another value: the orders of O'Brien (2) only; O''Brien (6) and O'Brien: x (12) have none.
  master.Criteria(0)->SetValue("O%");
  keys.clear();
  for (const String& row : Rows(DataSetSQL(detail))) keys.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
  EXPECT_EQ(keys, (Lines{"2|12", "2|23"}));
}

// The rows of a statement as column name -> value, in order.
std::vector<std::map<String, String>> Records(const Lines& aLines) {
  // Records are keyed by column name, so two columns with the same name in one result would leave
  // only the later value.
  String text;
  for (const String& line : aLines) text += line + "\n";
  // Declared before the query so that it is destroyed after it.
  std::unique_ptr<TAdsConnection> connection = AdsShop::Instance().Connect();
  TAdsQuery query(nullptr);
  query.SetAdsConnection(connection.get());
  query.SQL()->SetText(text);
  query.Open();
  std::vector<std::map<String, String>> records;
  for (query.First(); !query.Eof(); query.Next()) {
    // The reference is used only within this turn of the loop, since the next emplace_back may
    // move the records.
    std::map<String, String>& record = records.emplace_back();
    for (Integer i = 0; i < query.Fields()->Count(); ++i)
      record[query.Fields()->Fields(i)->FieldName()] = query.Fields()->Fields(i)->AsString();
  }
  return records;
}

TEST_F(MagicSQL, MasterAndDetailRowsWalkTogetherByTheMagicLinks) {
  BuildPair();
  // The merge walk below never goes back, so the master has to ascend on CustNo. The order is
  // added before the detail is rewritten, because the master's order also shapes the detail's
  // text.
  for (int i = 0; i < master.AvailableOrderByFieldCount(); ++i)
    if (master.AvailableOrderByFields(i)->FieldName() == "CustNo") master.AddOrderByField(i);
  Lines masterText;
  TStringList* lines = master.SQLText();
  for (int i = 0; i < lines->Count(); ++i) masterText.push_back((*lines)[i]);
  const auto masters = Records(masterText);
  const auto details = Records(DataSetSQL(detail));
  ASSERT_GE(detail.MagicLinkCount(), 1);
  String masterColumn, detailColumn;
  bool ascending = false;
  detail.GetLinkFieldNames(0, masterColumn, detailColumn, ascending);
  // A merge walk, as the detail pipeline follows its master: both sides ascend on the link.
  std::size_t at = 0;
  for (const auto& record : masters) {
    // Keys are compared as numbers; as text, "10" would sort before "2".
    const Integer key = StrToInt(record.at(masterColumn));
    while (at < details.size() && StrToInt(details[at].at(detailColumn)) < key) ++at;
    Lines walked;
    // The position carries over between masters. Customer 1 takes orders 10, 11 and 22; customer 3
    // takes none and leaves the position on customer 4's order 13.
    for (; at < details.size() && StrToInt(details[at].at(detailColumn)) == key; ++at)
      walked.push_back(details[at].at("OrderNo"));
    Lines expected;
    const String reference = "SELECT OrderNo FROM orders WHERE CustNo = " + IntToStr(key) + " ORDER BY OrderNo";
    for (const auto& order : Records({reference})) expected.push_back(order.at("OrderNo"));
    // The link fixes no order within a customer, so the walked numbers are sorted. They sort as
    // text, which matches the reference's numeric order as long as the numbers have the same count
    // of digits, as 10 and 22 do.
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, expected) << "customer " << key;
  }
  // This also guards the loop: with no master rows it would compare nothing and pass.
  EXPECT_EQ(masters.size(), 12u);  // customers without orders walk no detail rows
}

// The report's own walk: the master query and the rewritten detail query each through a dataset
// pipeline, the detail following its master by master field links made from the magic links.
TEST_F(MagicSQL, DetailPipelineLinkedByTheMagicLinksPrintsEachMastersOwnOrders) {
  BuildPair();
  // Keeps customers 1 to 6, a range that includes two without orders, one in the middle and one at
  // the end.
  Where(master, "CustNo", dacoLessThan, "7");
  for (int i = 0; i < master.AvailableOrderByFieldCount(); ++i)
    if (master.AvailableOrderByFields(i)->FieldName() == "CustNo") master.AddOrderByField(i);
  // The detail's own order settles the sequence within one customer, so the walk can be compared
  // as exact text, such as 10,11,22.
  for (int i = 0; i < detail.AvailableOrderByFieldCount(); ++i)
    if (detail.AvailableOrderByFields(i)->FieldName() == "OrderNo") detail.AddOrderByField(i);
  String masterText, detailText;
  TStringList* lines = master.SQLText();
  for (int i = 0; i < lines->Count(); ++i) masterText += (*lines)[i] + "\n";
  for (const String& line : DataSetSQL(detail)) detailText += line + "\n";
  ASSERT_NE(detailText.find("customer"), String::npos) << detailText;  // the master's criterion joined in

  // The connection, queries, data sources and pipelines are declared in order of dependence, so
  // each is destroyed before what it uses.
  std::unique_ptr<TAdsConnection> connection = AdsShop::Instance().Connect();
  TAdsQuery masterQuery(nullptr), detailQuery(nullptr);
  masterQuery.SetAdsConnection(connection.get());
  detailQuery.SetAdsConnection(connection.get());
  masterQuery.SQL()->SetText(masterText);
  detailQuery.SQL()->SetText(detailText);
  TDataSource masterSource(nullptr), detailSource(nullptr);
  masterSource.SetDataSet(&masterQuery);
  detailSource.SetDataSet(&detailQuery);
  TppDBPipeline masterPipeline(nullptr), detailPipeline(nullptr);
  masterPipeline.SetName("plCustomers");
  detailPipeline.SetName("plOrders");
  masterPipeline.SetDataSource(&masterSource);
  detailPipeline.SetDataSource(&detailSource);
  detailPipeline.SetMasterDataPipeline(&masterPipeline);
  // Without at least one link the loop below would add nothing, and the detail would not be tied
  // to its master.
  ASSERT_GE(detail.MagicLinkCount(), 1);
  for (int i = 0; i < detail.MagicLinkCount(); ++i) {
    String masterColumn, detailColumn;
    bool ascending = false;
    ASSERT_TRUE(detail.GetLinkFieldNames(i, masterColumn, detailColumn, ascending));
    auto* link = new TppMasterFieldLink(nullptr);
    link->SetMasterFieldName(masterColumn);
    link->SetDetailFieldName(detailColumn);
    link->SetParent(&detailPipeline);  // the detail pipeline owns its links
  }

  // Worked out from the shop's rows: customers 1-6; 3 and 6 have no orders.
  for (const bool skip : {false, true}) {
    detailPipeline.SetSkipWhenNoRecords(skip);
    TppDataPipelineList list;
    list.AddPipeline(&masterPipeline);
    list.AddPipeline(&detailPipeline);
    masterPipeline.Open();
    detailPipeline.Open();
    // Both pipelines are in the list and open before either prepares its traversal.
    for (int i = 0; i < list.Count(); ++i) list.GetPipeline(i)->PrepareTraversal(&list);
    String walk;
    // The same pipelines are walked twice, so state flags are cleared before each walk starts.
    masterPipeline.RemoveStateFlags(ppdaAllStates);
    masterPipeline.First();
    while (!masterPipeline.GetEOF()) {
      walk += (walk.empty() ? "" : "|") + masterPipeline.GetFieldAsString("CustNo") + ":";
      String orders;
      // The test moves only the master to a new record and never repositions the detail itself.
      // The detail reports its end after the last order of the current customer, which is what
      // stops this loop.
      while (!detailPipeline.GetEOF()) {
        orders += (orders.empty() ? "" : ",") + detailPipeline.GetFieldAsString("OrderNo");
        detailPipeline.Next();
      }
      walk += orders;
      masterPipeline.Next();
    }
    // With skipping on, customers 3 and 6 vanish from the master's walk; with it off they appear
    // with an empty list, as "3:" and "6:".
    EXPECT_EQ(walk, skip ? "1:10,11,22|2:12,23|4:13|5:14" : "1:10,11,22|2:12,23|3:|4:13|5:14|6:") << "skip " << skip;
    masterPipeline.Close();
    detailPipeline.Close();
  }
}

TEST_F(MagicSQL, AMastersOwnOrderComesFirstUnderItsOwnColumnName) {
  BuildPair();
  // The master's Company carries a column alias of its own in the master's select list.
  master.SelectFields(1)->SetSQLFieldName("Firm");
  for (int i = 0; i < master.AvailableOrderByFieldCount(); ++i)
    if (master.AvailableOrderByFields(i)->FieldName() == "Company") master.AddOrderByField(i);
  const Lines text = DataSetSQL(detail);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), "ORDER BY customer.Company, orders.CustNo");
  ASSERT_EQ(detail.MagicLinkCount(), 2);
  // The two names differ: the master's result calls the column Firm, while the column added to the
  // detail's result is called Company. A link that used one name for both sides would miss one of
  // them.
  EXPECT_EQ(MagicLink(0), (LinkNames{"Firm", "Company", true}));
  EXPECT_EQ(MagicLink(1), (LinkNames{"CustNo", "CustNo", true}));
  EXPECT_EQ(Rows(text), Rows("SELECT c.CustNo, c.Company, o.OrderNo, o.CustNo, o.Amount FROM customer c, orders o"
                             " WHERE o.CustNo = c.CustNo ORDER BY c.Company, o.CustNo, o.OrderNo"));
}

TEST_F(MagicSQL, AChainOfThreeGivesTheRowsOfTheThreeTableJoin) {
  BuildPair();
  // The criterion sits at the top of the chain, so it has to pass through the orders query to
  // reach the items.
  Where(master, "CustNo", dacoLessThan, "3");
  items.AddTable(TableIndex(items, "items"));
  TdaField* orderNo = Select(items, "OrderNo");
  Select(items, "Qty");
  for (int i = 0; i < items.AvailableOrderByFieldCount(); ++i)
    if (items.AvailableOrderByFields(i)->FieldName() == "Qty") items.AddOrderByField(i);
  // The orders query is now both a detail of customers and the master of items.
  items.SetMasterSQL(&detail);
  items.CreateLink(detail.SelectFields(0), orderNo);
  // In the SQL-92 grammar: the text chains two joins, and the engine runs the chain.
  const Lines text = DataSetSQL(items);
  String joined;
  for (const String& line : text) joined += line + "\n";
  // Three tables need two joins, and each join starts on a line of its own, so counting lines
  // counts joins.
  EXPECT_EQ(std::count_if(text.begin(), text.end(), [](const String& line) { return line.find("INNER JOIN") != String::npos; }),
            2)
      << joined;
  const Lines rows = Rows(text);
  EXPECT_EQ(rows, Rows("SELECT c.CustNo, o.OrderNo, o.CustNo, i.OrderNo, i.Qty FROM customer c, orders o, items i"
                       " WHERE o.CustNo = c.CustNo AND i.OrderNo = o.OrderNo AND c.CustNo < 3"
                       " ORDER BY o.CustNo, i.OrderNo, i.Qty"))
      << joined;
  // By hand: customer 1's orders 10, 11, 22 and customer 2's order 12 with their lines; order 23
  // of customer 2 has none.
  Lines lines;
  for (const String& row : rows) {
    // Each row ends with a bar, so the search for the last two values starts before it. In
    // "1|10|1|10|3|" the end is 11, the bar before Qty is at 9 and the one before OrderNo at 6,
    // which gives "10|3".
    const std::size_t end = row.size() - 1;
    const std::size_t qty = row.rfind('|', end - 1);
    lines.push_back(row.substr(row.rfind('|', qty - 1) + 1, end - row.rfind('|', qty - 1) - 1));
  }
  EXPECT_EQ(lines, (Lines{"10|1", "10|3", "11|2", "22|2", "12|5"}));
}

TEST_F(MagicSQL, AGroupWithoutAggregateBecomesDistinct) {
  BuildPair();
  // Groups by the detail's CustNo with no aggregate present, so the grouping can only remove
  // duplicate rows.
  detail.AddGroupByFieldCopy(detail.SelectFields(1));
  const Lines text = DataSetSQL(detail);
  ASSERT_FALSE(text.empty());
  // "SELECT DISTINCT " is 16 characters long.
  EXPECT_EQ(text.front().substr(0, 16), "SELECT DISTINCT ");
  for (const String& line : text) EXPECT_EQ(line.find("GROUP BY"), String::npos) << line;
}

TEST_F(MagicSQL, AnExpressionFollowsItsTableToTheNewAliasOnlyWhereItQualifiesAColumn) {
  // One text holds the cases together: o. and O. are qualifiers and change whatever their case,
  // while the string 'o.x', the bare name count, the column in foo.o and the quoted "o" stay.
  String expression = "o.Amount * 2 + LENGTH('o.x') + count + O.CustNo + foo.o + \"o\".Qty";
  EXPECT_TRUE(daReplaceTableQualifier(expression, "o", "orders"));
  EXPECT_EQ(expression, "orders.Amount * 2 + LENGTH('o.x') + count + orders.CustNo + foo.o + \"o\".Qty");
  String untouched = "SUM(Amount) + 'o.x'";
  // The result tells whether anything was replaced; a match inside a string literal does not
  // count.
  EXPECT_FALSE(daReplaceTableQualifier(untouched, "o", "orders"));
  EXPECT_EQ(untouched, "SUM(Amount) + 'o.x'");

  // In a build: the detail's table aliased o, an expression over it.
  BuildPair();
  // The alias is set on the table, its selected fields and the link's detail field alike, since a
  // link whose alias matches no selected table stops the build.
  detail.SelectedTables(0)->SetSQLAlias("o");
  for (int i = 0; i < detail.SelectFieldCount(); ++i) detail.SelectFields(i)->SetTableSQLAlias("o");
  detail.Links(0)->DetailField()->SetTableSQLAlias("o");
  auto* calculation = detail.NewChild<TdaCalculation>(daCalculationChildType);
  calculation->SetTableSQLAlias("o");
  calculation->SetCalcType(dacaExpression);
  calculation->SetExpression("o.Amount * 2");
  DataSetSQL(detail);
  // Read after DataSetSQL has built it. In the rewritten query the table goes by orders again, so
  // an expression still using o would refer to nothing.
  TdaCalculation* rewritten = detail.GetMagicSQL()->Calculations(0);
  EXPECT_EQ(rewritten->Expression(), "orders.Amount * 2");
  EXPECT_TRUE(rewritten->ExpressionRewritten);
  EXPECT_EQ(calculation->Expression(), "o.Amount * 2");
}

TEST_F(MagicSQL, ErrorsAbortTheBuildAndLeaveTheSourceAsItWas) {
  try {
    TdaMagicSQL orphan(nullptr);
    ADD_FAILURE() << "made without a query";
  } catch (const EDataError& e) {
    EXPECT_EQ(String(e.Message()), "TdaMagicSQL.Create: Owner must be TdaSQL");
  }
  // Asked directly before a build, the rewriter raises an error; the same question put to the
  // query below just returns false.
  TdaMagicSQL magic(&detail);
  String masterName, detailName;
  bool ascending = false;
  try {
    magic.GetLinkFieldNames(0, masterName, detailName, ascending);
    ADD_FAILURE() << "names before a build";
  } catch (const EDataError& e) {
    EXPECT_EQ(String(e.Message()), "TdaMagicSQL.GetLinkFieldNames: FMagicLinks cannot be nil.");
  }
  EXPECT_FALSE(detail.GetLinkFieldNames(0, masterName, detailName, ascending));

  BuildPair();
  detail.Links(0)->DetailField()->SetTableSQLAlias("gone");
  // The streamed text of the whole query is taken just before the failing call, so a change to any
  // streamed property or child would show in the comparison at the end.
  const String before = ComponentToText(&detail);
  TStringList lines;
  try {
    detail.GetDataSetSQL(lines);
    ADD_FAILURE() << "built over a link to no table";
  } catch (const EDataError& e) {
    EXPECT_EQ(String(e.Message()), "TdaMagicSQL.GetSelectTables: Unable to find detail table: gone");
  }
  EXPECT_EQ(ComponentToText(&detail), before);
}

}  // namespace magicsqltest
