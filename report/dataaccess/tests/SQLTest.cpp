// The query model: where each child is filed and in which order it streams, copies, the
// references to session, dictionary and master, what a freed table takes with it, the modified
// flag, lookups and questions, the upgrade of older models and the dialect rules asked through
// the session. Expected aliases and flags are worked out by hand from the rules of the model.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/SQLiteSession.h"
#include "report/dataaccess/tests/ShopDatabase.h"
#include "report/foundation/ReportErrors.h"

namespace sqltest {

// A session whose databases are all Oracle's.
class TdaOracleSession : public TdaSQLiteSession {
  KOVAR_CLASS(TdaOracleSession, TdaSQLiteSession)
  explicit TdaOracleSession(TComponent* AOwner) : TdaSQLiteSession(AOwner) {}
  // Answers dtOracle for whatever name it is asked. A query starts out as dtOther, so a test that
  // finds dtOracle in a query knows that the type was fetched from here.
  TppDatabaseType GetDatabaseType(const String& aDatabaseName) override {
    (void)aDatabaseName;
    return dtOracle;
  }
};

// Adds a table and gives it one string for its SQL alias, its display alias and its Alias. Tests
// that need these to differ set them again on the returned table, which is already filed in the
// query by then.
TdaTable* AddTable(TdaSQL& sql, const String& name, const String& sqlAlias) {
  auto* table = sql.NewChild<TdaTable>(daTableChildType);
  // SetTableName does more than store the text: "dbo.Orders" is split into an owner and a name,
  // and a quoted name raises EDataError after the table has already been created.
  table->SetTableName(name);
  table->SetSQLAlias(sqlAlias);
  table->SetTableAlias(sqlAlias);
  table->SetAlias(sqlAlias);
  return table;
}

// Adds a field, or a class derived from it, under the given kind. The kind alone decides the
// collection, so a TdaCalculation can be filed as an order-by field too.
template <class T = TdaField>
T* AddField(TdaSQL& sql, Integer childType, const String& table, const String& name) {
  auto* field = sql.NewChild<T>(childType);
  field->SetTableName(table);
  // The SQL alias is what ties a field to its table when a table is freed or realiased. In the
  // upgrade tests the table argument is therefore an alias such as "a" and no real table name.
  field->SetTableSQLAlias(table);
  field->SetFieldName(name);
  field->SetAlias(name);
  // The column name is simply the field's name here. Calculations that need a name such as
  // SUM_orders_Amount have to set it after this call.
  field->SetSQLFieldName(name);
  return field;
}

// A join condition of aTable: its field aName equal to the one of aOther.
void AddJoin(TdaTable* aTable, TdaTable* aOther, const String& aName) {
  // The join belongs to aTable, the table being joined on, and aOther is just read. Both tables
  // need their names and aliases before this runs, because the fields below copy them.
  auto* join = new TdaTableJoin(aTable);
  join->SetParent(aTable);
  // Two rounds: first aTable with the kind of the join's own field, then aOther with the kind of
  // the opposite field.
  for (const auto& [table, childType] : {std::pair{aTable, daJoinOwnFieldChildType},
                                         std::pair{aOther, daJoinOtherFieldChildType}}) {
    auto* field = new TdaField(join);
    field->SetTableName(table->TableName());
    field->SetTableSQLAlias(table->SQLAlias());
    field->SetFieldName(aName);
    // The kind is set before the parent, so that it is known when the join receives the field.
    field->SetChildType(childType);
    field->SetParent(join);
  }
}

// customer and orders, a select field of each, a sum, a criterion, a group-by and an order-by field.
void BuildShopQuery(TdaSQL& sql) {
  // Fixed at 31 so that no session or meta data is needed for it. Left unset, the length would be
  // answered with the fallback of 25 as soon as the query has a table.
  sql.SetMaxSQLFieldAliasLength(31);
  TdaTable* customer = AddTable(sql, "customer", "customer");
  // The inner call runs first and files orders as the second table, at index 1; the join then
  // hangs on orders and points back to customer.
  AddJoin(AddTable(sql, "orders", "orders"), customer, "CustNo");
  AddField(sql, daSelectFieldChildType, "customer", "Company");
  AddField(sql, daSelectFieldChildType, "orders", "OrderNo");
  auto* sum = AddField<TdaCalculation>(sql, daCalculationChildType, "orders", "Amount");
  // This is the name the model itself would build from function, table and field. The test on
  // renaming totals depends on that, since a name of any other form is kept when the function
  // changes.
  sum->SetSQLFieldName("SUM_orders_Amount");
  AddField(sql, daGroupByChildType, "customer", "Company");
  // Descending is not the default, so copies and streams have to carry it, and turning it round is
  // enough to make two queries differ.
  AddField(sql, daOrderByChildType, "orders", "OrderNo")->SetAscending(false);
  // This field lives on the stack and is gone when the function returns, while tests go on reading
  // Criteria(0)->Field(). The criterion must therefore hold a field of its own, and the values
  // have to be set before AddCriteria is called.
  TdaField criteriaField(nullptr);
  criteriaField.SetTableSQLAlias("customer");
  criteriaField.SetFieldName("Company");
  sql.AddCriteria(&criteriaField)->SetValue("A");
}

TEST(SQL, ChildrenAreFiledByKindAndStreamInTheModelsOrder) {
  TdaSQL sql(nullptr);
  sql.SetName("Query");
  BuildShopQuery(sql);
  auto* other = new TdaNumericValue(&sql);  // a kind the query does not file
  other->SetParent(&sql);
  EXPECT_EQ(sql.SelectedTableCount(), 2);
  EXPECT_EQ(sql.SelectFieldCount(), 2);
  EXPECT_EQ(sql.CalculationCount(), 1);
  EXPECT_EQ(sql.GroupByFieldCount(), 1);
  EXPECT_EQ(sql.OrderByFieldCount(), 1);
  EXPECT_EQ(sql.CriteriaCount(), 1);
  // The inherited child list holds just the numeric value. The eight items counted above, two
  // tables, two select fields and one each of the other four kinds, sit in collections of their
  // own.
  EXPECT_EQ(sql.GetChildCount(), 1);
  // The index is the position within the child's own collection: the second select field is 1,
  // however many tables and calculations there are.
  EXPECT_EQ(sql.IndexOfChild(sql.SelectFields(1)), 1);
  EXPECT_EQ(sql.SelectFields(0)->GetSQL(), &sql);

  sql.SetDatabaseType(dtOracle);
  sql.SetSQLType(sqSQL2);
  sql.SetDistinct(true);
  sql.SetSkipWhenNoRecords(false);
  const String text = ComponentToText(&sql);
  // Defaults are left out; LinkColor is always written.
  for (const char* absent : {"CollationType", "EditSQLAsText", "IsCaseSensitive", "GroupByFieldsSynced", "ChildType = 0"})
    EXPECT_EQ(text.find(absent), String::npos) << absent;
  for (const char* present : {"DatabaseType = dtOracle", "Distinct = True", "LinkColor = clBlack",
                              "MaxSQLFieldAliasLength = 31", "SkipWhenNoRecords = False", "SQLType = sqSQL2"})
    EXPECT_NE(text.find(present), String::npos) << present;
  // Inherited children first, then calculations, criteria, select, group-by and order-by fields, tables.
  std::vector<std::size_t> at;
  // Each marker stands for one group in the stream. Select fields are found by object name because
  // their kind, 0, is a default and not written; kinds 1 and 2 mark the group-by and the order-by
  // field.
  for (const char* object : {"TdaNumericValue", "TdaCalculation", "TdaCriteria", "daField1: TdaField",
                             "daField2: TdaField", "ChildType = 1", "ChildType = 2", "daTable1: TdaTable"})
    at.push_back(text.find(object));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
  // npos is the largest possible position, so a missing last object would still count as sorted.
  // This check makes sure that each marker was found at all.
  EXPECT_EQ(std::count(at.begin(), at.end(), String::npos), 0);

  TdaSQL again(nullptr);
  ComponentFromText(text, &again);
  // Writing the loaded query again and comparing the whole text covers all streamed properties and
  // their order in one step.
  EXPECT_EQ(ComponentToText(&again), text);
  // Loading creates children and sets properties, yet it must not count as a change by the user.
  EXPECT_FALSE(again.Modified());
  EXPECT_FALSE(again.SelectFieldsDiffer(&sql));
  EXPECT_FALSE(again.CriteriaDiffer(&sql));
  EXPECT_FALSE(again.OrderByFieldsDiffer(&sql));
  EXPECT_EQ(again.GroupByFields(0)->Owner(), &again);
  EXPECT_EQ(again.Criteria(0)->Field()->TableSQLAlias(), "customer");
}

TEST(SQL, AnOlderStreamWithADescriptionLoads) {
  TdaSQL sql(nullptr);
  ComponentFromText(
      "object Query: TdaSQL\r\n"
      "  Description = 'Customers by name'\r\n"
      "  DatabaseName = 'shop'\r\n"
      "end\r\n",
      &sql);
  // The property after Description still arrives, so the old entry is skipped without ending the
  // load. It is not kept either: the query writes no Description of its own.
  EXPECT_EQ(sql.DatabaseName(), "shop");
  EXPECT_EQ(ComponentToText(&sql).find("Description"), String::npos);
}

TEST(SQL, ChangesMarkTheModelModifiedExceptWhileCopyingAndAfterTheLastTableGoes) {
  TdaSQL sql(nullptr);
  EXPECT_FALSE(sql.Modified());
  TdaTable* table = AddTable(sql, "customer", "customer");
  EXPECT_TRUE(sql.Modified());
  // The flag is cleared between steps so that the next expectation can be met by the next change
  // alone.
  sql.ClearModified();
  AddField(sql, daSelectFieldChildType, "items", "Qty");
  EXPECT_TRUE(sql.Modified());
  EXPECT_TRUE(sql.SQLTextStale());
  // Removing the last table leaves the model unmodified although a child went.
  delete table;
  EXPECT_EQ(sql.SelectedTableCount(), 0);
  EXPECT_FALSE(sql.Modified());
  // Shows that the flag was merely reset when the table went and is still raised by a later
  // change.
  sql.SetSQLType(sqSQL1);
  EXPECT_TRUE(sql.Modified());

  TdaSQL copy(nullptr);
  copy.Assign(&sql);
  EXPECT_TRUE(copy.Modified());  // copied, not caused by the copying
  sql.ClearModified();
  // The copy still has its flag set from the first Assign. Finding it cleared shows that the
  // source's flag overwrites the old one and that rebuilding the children does not raise it again.
  copy.Assign(&sql);
  EXPECT_FALSE(copy.Modified());
}

TEST(SQL, AssignCopiesTheModelButNotLinkColourSkipOrAliasLength) {
  // Session and master are declared before the queries that refer to them, so they are destroyed
  // after them.
  TdaSQLiteSession session(nullptr);
  TdaSQL master(nullptr);
  TdaSQL sql(nullptr);
  BuildShopQuery(sql);
  sql.SetSession(&session);
  sql.SetMasterSQL(&master);
  sql.SetDatabaseName("shop");
  sql.SetDatabaseType(dtMySQL);
  sql.SetCollationType(ctASCII);
  sql.SetLinkColor(clRed);
  sql.SetSkipWhenNoRecords(false);
  sql.KeepSelectedTablesAvailable = true;
  struct Listener : TObject {
    int heard = 0;
    void Heard(TdaSQL*, TObject*, String& text) {
      ++heard;
      text = "changed";
    }
  } listener;
  sql.OnGetSelectText = TdaSQLTextEvent(&listener, &Listener::Heard);

  TdaSQL copy(nullptr);
  // Set to 12 while the source has 31, so an unchanged 12 after Assign proves that the length is
  // left alone. With equal values the check would show nothing.
  copy.SetMaxSQLFieldAliasLength(12);
  copy.Assign(&sql);
  EXPECT_EQ(copy.Session(), &session);
  EXPECT_EQ(copy.MasterSQL(), &master);
  EXPECT_EQ(copy.DataSetClass(), session.GetDataSetClass());
  EXPECT_EQ(copy.DatabaseName(), "shop");
  EXPECT_EQ(copy.DatabaseType(), dtMySQL);
  EXPECT_EQ(copy.CollationType(), ctASCII);
  EXPECT_TRUE(copy.KeepSelectedTablesAvailable);
  EXPECT_EQ(copy.LinkColor(), clBlack);
  EXPECT_TRUE(copy.SkipWhenNoRecords());
  EXPECT_EQ(copy.GetMaxSQLFieldAliasLength(), 12);
  String text;
  copy.OnGetSelectText(&copy, nullptr, text);
  // The handler is copied along with the model. A count of exactly one means that just the direct
  // call above reached it and that Assign did not raise the event itself.
  EXPECT_EQ(listener.heard, 1);
  EXPECT_EQ(text, "changed");
  ASSERT_EQ(copy.SelectedTableCount(), 2);
  ASSERT_EQ(copy.CalculationCount(), 1);
  // One table, one calculation and one order-by field stand for their collections. Their owner and
  // parent must be the copy; children still owned by the source would go when the source is freed.
  for (TdaChild* child : {static_cast<TdaChild*>(copy.SelectedTables(1)), static_cast<TdaChild*>(copy.Calculations(0)),
                          static_cast<TdaChild*>(copy.OrderByFields(0))}) {
    EXPECT_EQ(child->Owner(), &copy);
    EXPECT_EQ(child->Parent(), &copy);
  }
  EXPECT_NE(copy.Calculations(0), sql.Calculations(0));
  EXPECT_EQ(copy.SelectedTables(1)->FullName(), "orders");
  EXPECT_FALSE(copy.OrderByFields(0)->Ascending());
  EXPECT_FALSE(copy.SelectFieldsDiffer(&sql));
  EXPECT_FALSE(copy.CriteriaDiffer(&sql));

  // One calculation more makes the select lists differ; a different order-by direction the orders.
  AddField<TdaCalculation>(copy, daCalculationChildType, "orders", "Amount");
  EXPECT_TRUE(copy.SelectFieldsDiffer(&sql));
  copy.OrderByFields(0)->SetAscending(true);
  EXPECT_TRUE(copy.OrderByFieldsDiffer(&sql));
}

TEST(SQL, ReferencesAreClearedWhenTheirObjectGoes) {
  TdaSQL sql(nullptr);
  // Held by unique_ptr so that each object can be destroyed in mid-test while the query still
  // refers to it.
  auto session = std::make_unique<TdaSQLiteSession>(nullptr);
  auto dictionary = std::make_unique<TppDataDictionary>(nullptr);
  auto master = std::make_unique<TdaSQL>(nullptr);
  sql.SetSession(session.get());
  sql.SetDataDictionary(dictionary.get());
  sql.SetMasterSQL(master.get());
  // The data set class comes from the session, which is why it has to turn null again below once
  // the session is gone.
  EXPECT_NE(sql.DataSetClass(), nullptr);
  // A query cannot be its own master. The refusal comes as an exception, and the test goes on with
  // the master set before.
  EXPECT_THROW(sql.SetMasterSQL(&sql), EDataError);
  session.reset();
  dictionary.reset();
  master.reset();
  EXPECT_EQ(sql.Session(), nullptr);
  EXPECT_EQ(sql.DataSetClass(), nullptr);
  EXPECT_EQ(sql.DataDictionary(), nullptr);
  EXPECT_EQ(sql.MasterSQL(), nullptr);
  // Without a session nothing is reserved and nothing is an expression.
  EXPECT_FALSE(sql.IsReservedWord("SELECT"));
  EXPECT_FALSE(sql.IsSQLExpression("CURRENT_DATE"));

  // Replacing a reference lets go of the old object.
  TdaSQL first(nullptr), second(nullptr);
  {
    TdaSQL detail(nullptr);
    detail.SetMasterSQL(&first);
    detail.SetMasterSQL(&second);
    // NotifyCount tells how many objects are waiting to hear of this one's end. After the switch
    // from first to second the old master must have none left, or it would later notify a detail
    // that no longer refers to it.
    EXPECT_EQ(first.NotifyCount(), 0);
    EXPECT_EQ(second.NotifyCount(), 1);
  }
  // The detail went at the end of the block and signed itself off, so second holds no pointer to a
  // destroyed query.
  EXPECT_EQ(second.NotifyCount(), 0);

  // Two queries that reference each other each hear the other go, whichever goes first.
  for (bool masterFirst : {true, false}) {
    auto a = std::make_unique<TdaSQL>(nullptr);
    auto b = std::make_unique<TdaSQL>(nullptr);
    a->SetMasterSQL(b.get());
    // From here each query is both master and detail of the other. Whichever is destroyed first
    // has to clear the survivor's reference and leave no entry of itself behind.
    b->SetMasterSQL(a.get());
    (masterFirst ? b : a).reset();
    TdaSQL* left = masterFirst ? a.get() : b.get();
    EXPECT_EQ(left->MasterSQL(), nullptr);
    // Setting null once more must be harmless when the reference has already been cleared by the
    // notification.
    left->SetMasterSQL(nullptr);
  }
}

TEST(SQL, AFreedTableTakesTheItemsThatReadIt) {
  TdaSQL sql(nullptr);
  BuildShopQuery(sql);
  // Deleting the table directly also takes it out of the query, so orders moves up to index 0.
  // With customer go the select field, the group-by field and the criterion on Company; OrderNo,
  // the sum and the order-by field read orders and stay.
  delete sql.SelectedTables(0);  // customer
  ASSERT_EQ(sql.SelectedTableCount(), 1);
  ASSERT_EQ(sql.SelectFieldCount(), 1);
  EXPECT_EQ(sql.SelectFields(0)->FieldName(), "OrderNo");
  EXPECT_EQ(sql.GroupByFieldCount(), 0);
  EXPECT_EQ(sql.CriteriaCount(), 0);
  EXPECT_EQ(sql.CalculationCount(), 1);
  EXPECT_EQ(sql.OrderByFieldCount(), 1);
  sql.ClearAll();
  EXPECT_EQ(sql.SelectedTableCount() + sql.SelectFieldCount() + sql.CalculationCount() + sql.OrderByFieldCount(), 0);
}

TEST(SQL, MoveChildReordersWithinTheChildsCollection) {
  TdaSQL sql(nullptr);
  BuildShopQuery(sql);
  TdaField* company = sql.SelectFields(0);
  sql.ClearModified();
  // The target 5 lies past the end of a list of two, so the field lands on the last place, index
  // 1. The tables keep their order because the positions count within the select fields alone.
  sql.MoveChild(company, 0, 5);
  EXPECT_EQ(sql.SelectFields(1), company);
  EXPECT_TRUE(sql.Modified());
  EXPECT_EQ(sql.SelectedTables(0)->TableName(), "customer");
}

TEST(SQL, LookupsAndQuestions) {
  TdaSQL sql(nullptr);
  BuildShopQuery(sql);
  EXPECT_EQ(sql.FindFieldByName("orderno"), sql.SelectFields(1));
  // Lookups ignore case and cover calculations as well as select fields. The alias is still
  // "Amount", since BuildShopQuery renamed just the SQL column.
  EXPECT_EQ(sql.FindFieldByAlias("AMOUNT"), sql.Calculations(0));
  EXPECT_EQ(sql.FindFieldBySQLFieldName("sum_orders_amount"), sql.Calculations(0));
  EXPECT_EQ(sql.FindFieldByName("Placed"), nullptr);
  EXPECT_EQ(sql.FindCalculationBySQLFieldName("ORDERS", "SUM_orders_Amount"), sql.Calculations(0));
  // The column name exists, but on orders: both table and name have to match.
  EXPECT_EQ(sql.FindCalculationBySQLFieldName("customer", "SUM_orders_Amount"), nullptr);
  EXPECT_EQ(sql.FindTableBySQLAlias("Orders"), sql.SelectedTables(1));
  EXPECT_EQ(sql.IndexOfSelectedTable("ORDERS"), 1);
  EXPECT_EQ(sql.IndexOfSelectedTable("items"), -1);
  EXPECT_FALSE(sql.IsDetailField(sql.SelectFields(0)));
  EXPECT_TRUE(sql.IsDetailField(sql.SelectFields(1)));
  EXPECT_TRUE(sql.HasCalculatedOrderBy() == false);
  EXPECT_FALSE(sql.HasAutoSearchCriteria());
  sql.Criteria(0)->Field()->SetAutoSearch(true);
  EXPECT_TRUE(sql.HasAutoSearchCriteria());

  struct Case {
    TdaCalcType type;
    const char* expression;
    bool aggregate;
  };
  // The four function types are aggregates whatever their expression says. For dacaExpression the
  // text decides, in any case and at any place: "1 + count(x)" counts, "a + b" does not. For
  // dacaUnknown the text is not consulted, so "SUM(z)" gives false.
  const Case cases[] = {{dacaAvg, "", true},           {dacaCount, "", true},
                        {dacaMin, "", true},           {dacaSum, "", true},
                        {dacaExpression, "a + b", false}, {dacaExpression, "1 + count(x)", true},
                        {dacaExpression, "Max(y)", true}, {dacaUnknown, "SUM(z)", false}};
  for (const Case& c : cases) {
    sql.Calculations(0)->SetCalcType(c.type);
    sql.Calculations(0)->SetExpression(c.expression);
    EXPECT_EQ(sql.HasAggregates(), c.aggregate) << c.type << " " << c.expression;
  }

  TdaSQL top(nullptr), middle(nullptr);
  // The chain runs from sql over middle to top. Middle never gets a group-by field, so the later
  // true can come only from looking beyond the direct master.
  sql.SetMasterSQL(&middle);
  middle.SetMasterSQL(&top);
  EXPECT_FALSE(sql.MasterHasGroupBy());
  AddField(top, daGroupByChildType, "t", "x");
  EXPECT_TRUE(sql.MasterHasGroupBy());
  // A query's own group-by fields do not count; top has one but no master.
  EXPECT_FALSE(top.MasterHasGroupBy());
}

TEST(SQL, HandEditedTextDropsTheVisualModel) {
  TdaSQL sql(nullptr);
  BuildShopQuery(sql);
  // Asking for the text generates it from the model. It is kept here because the model is gone
  // after the switch to hand-edited text.
  const String generated = sql.SQLText()->Text();
  EXPECT_EQ(generated.rfind("SELECT customer.Company, orders.OrderNo, ", 0), 0u) << generated;
  sql.ClearModified();
  // The switch empties the collections but keeps the last generated text as the starting point for
  // editing.
  sql.SetEditSQLAsText(true);
  EXPECT_EQ(sql.SelectedTableCount() + sql.SelectFieldCount() + sql.CriteriaCount(), 0);
  EXPECT_EQ(sql.SQLText()->Text(), generated);

  TdaSQL other(nullptr);
  BuildShopQuery(other);
  TStringList lines;
  lines.Add("SELECT CustNo");
  lines.Add("FROM customer");
  other.SetSQLText(&lines);
  EXPECT_TRUE(other.EditSQLAsText());
  EXPECT_TRUE(other.Modified());
  // Text set by hand is current by definition. Were it marked stale, it would be due for
  // generation from a model that has just been emptied.
  EXPECT_FALSE(other.SQLTextStale());
  EXPECT_EQ(other.SQLText()->Count(), 2);
  EXPECT_EQ(other.CalculationCount() + other.GroupByFieldCount(), 0);
}

TEST(SQL, AnOlderModelTakesItsDatabaseTypeFromTheSession) {
  TdaOracleSession session(nullptr);
  TdaSQL sql(nullptr);
  sql.SetSession(&session);
  sql.ClearModified();
  // 5000 is the first version that is left alone and 4999 the last that takes the type from the
  // session, so the two calls pin both sides of the limit.
  sql.ConvertFromVersion(5000);
  EXPECT_EQ(sql.DatabaseType(), dtOther);
  EXPECT_FALSE(sql.Modified());
  sql.ConvertFromVersion(4999);
  EXPECT_EQ(sql.DatabaseType(), dtOracle);
  EXPECT_TRUE(sql.Modified());
  EXPECT_TRUE(sql.Converted());
}

TEST(SQL, AnOlderDetailOfAMasterOrderedOnACalculationLosesItsLinks) {
  TdaSQL master(nullptr);
  // A calculation filed as an order-by field is what makes the master ordered on a calculation; no
  // table is needed for that.
  AddField<TdaCalculation>(master, daOrderByChildType, "orders", "Amount");
  TdaSQL detail(nullptr);
  detail.SetMasterSQL(&master);
  detail.NewChild<TdaSQLLink>(daLinkChildType);
  ASSERT_EQ(detail.LinkCount(), 1);
  std::vector<TModalRequest> asked;
  // Answers each modal request with OK and records it, so the test does not wait for a user. The
  // lambda holds asked by reference, so asked is declared first and outlives the responder.
  TModalResponderScope responder([&](TModalRequest& r) {
    asked.push_back(r);
    r.Result = mrOk;
  });
  detail.ConvertFromVersion(5560);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(detail.LinkCount(), 1);
  // Below 5560 the detail warns once, drops its link and lets go of its master too. With 5560
  // itself it did nothing.
  detail.ConvertFromVersion(5559);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].DialogType, mtWarning);
  EXPECT_EQ(asked[0].Text.rfind("Please check the data workspace. An invalid dataview link has been removed.", 0), 0u);
  EXPECT_EQ(detail.LinkCount(), 0);
  EXPECT_EQ(detail.MasterSQL(), nullptr);
}

TEST(SQL, UpgradingRealiasesTablesAndCarriesTheFieldsOver) {
  TdaSQL sql(nullptr);
  sql.SetMaxSQLFieldAliasLength(31);
  AddTable(sql, "2004-orders", "a");
  // The owner is split off, which leaves two tables with the same name 2004-orders. That forces
  // the numbering of the second alias.
  AddTable(sql, "dbo.2004-orders", "b");
  // The fields know their tables by the old aliases a and b alone. After the upgrade each must
  // follow its own table: a leads to T004_orders_1 and b to T004_orders_2, although the table
  // names are equal.
  AddField(sql, daSelectFieldChildType, "a", "OrderNo");
  AddField(sql, daOrderByChildType, "b", "OrderNo");
  sql.SetDatabaseType(dtInterBase);
  sql.ConvertFromVersion(5999);
  // "2004-orders": a leading digit becomes T, the dash an underscore, InterBase appends _1; the
  // second table of that name counts on from 2.
  EXPECT_EQ(sql.SelectedTables(0)->SQLAlias(), "T004_orders_1");
  EXPECT_EQ(sql.SelectedTables(1)->SQLAlias(), "T004_orders_2");
  EXPECT_EQ(sql.SelectFields(0)->TableSQLAlias(), "T004_orders_1");
  EXPECT_EQ(sql.OrderByFields(0)->TableSQLAlias(), "T004_orders_2");

  TdaSQL broken(nullptr);
  AddTable(broken, "orders", "orders");
  AddField(broken, daSelectFieldChildType, "gone", "x");
  // Caught by hand instead of with EXPECT_THROW because the message is checked as well; it has to
  // name both the field and the alias that could not be mapped.
  try {
    broken.ConvertFromVersion(5100);
    ADD_FAILURE() << "a field of no table was carried over";
  } catch (const EDataError& e) {
    EXPECT_EQ(String(e.Message()),
              "TdaSQL.UpdateFieldForNewTableAlias: Unable to load SQL object, field: 'x' cannot be mapped to "
              "table: 'gone'");
  }
}

TEST(SQL, UpgradingCarriesTheJoinsOverToTheNewAliases) {
  // An older InterBase layout: aliases with the suffix its old rules gave.
  TdaSQL sql(nullptr);
  sql.SetMaxSQLFieldAliasLength(31);
  AddTable(sql, "orders", "ORD_1");
  TdaTable* items = AddTable(sql, "items", "T_10");
  auto* join = new TdaTableJoin(&sql);
  join->SetChildType(daTableJoinChildType);
  join->SetParent(items);
  auto joinField = [&](Integer childType, const String& alias) {
    auto* field = new TdaField(&sql);
    field->SetChildType(childType);
    field->SetTableSQLAlias(alias);
    field->SetFieldName("OrderNo");
    field->SetParent(join);
  };
  // The join links items, under T_10, to orders, under ORD_1. Its two fields lie inside the join,
  // so the upgrade has to reach further down than the query's own collections.
  joinField(daJoinOwnFieldChildType, "T_10");
  joinField(daJoinOtherFieldChildType, "ORD_1");
  AddField(sql, daSelectFieldChildType, "T_10", "Qty");
  sql.SetDatabaseType(dtInterBase);
  sql.ConvertFromVersion(5999);
  EXPECT_EQ(sql.SelectedTables(0)->SQLAlias(), "orders_1");
  EXPECT_EQ(items->SQLAlias(), "items_1");
  EXPECT_EQ(join->OwnField()->TableSQLAlias(), "items_1");
  EXPECT_EQ(join->OtherField()->TableSQLAlias(), "orders_1");
  EXPECT_EQ(sql.SelectFields(0)->TableSQLAlias(), "items_1");
  // The alias manager still answers for old aliases after the upgrade, and also for the form
  // without suffix: ORD leads to orders_1 just as ORD_1 did.
  EXPECT_EQ(sql.AliasManager()->MapAlias("", "ORD"), "orders_1");
}

TEST(SQL, UpgradingCarriesLinkFieldsOverAndNamesTheirColumnsAfterTheirFields) {
  TdaSQL master(nullptr), detail(nullptr);
  master.SetName("Customers");
  detail.SetName("Orders");
  master.SetMaxSQLFieldAliasLength(31);
  detail.SetMaxSQLFieldAliasLength(31);
  AddTable(master, "customer", "CUS_1");
  AddTable(detail, "orders", "ORD_1");
  detail.SetMasterSQL(&master);
  auto* link = detail.NewChild<TdaSQLLink>(daLinkChildType);
  auto linkField = [&](Integer childType, const String& alias) {
    auto* field = new TdaField(&detail);
    field->SetChildType(childType);
    field->SetTableSQLAlias(alias);
    field->SetFieldName("CustNo");
    // Deliberately unlike the field name, so that the upgrade has something to replace: afterwards
    // the column is named CustNo after its field.
    field->SetSQLFieldName("CUSTNO_OLD");
    field->SetParent(link);
  };
  linkField(daMasterLinkFieldChildType, "CUS_1");
  linkField(daDetailLinkFieldChildType, "ORD_1");
  for (TdaSQL* sql : {&master, &detail}) sql->SetDatabaseType(dtInterBase);
  // Just the detail is asked to convert, yet the link's master field ends up with customer_1. The
  // master therefore has to get its new aliases in the same call.
  detail.ConvertFromVersion(5100);
  EXPECT_EQ(link->MasterField()->SQLFieldName(), "CustNo");
  EXPECT_EQ(link->DetailField()->SQLFieldName(), "CustNo");
  EXPECT_EQ(link->MasterField()->TableSQLAlias(), "customer_1");
  EXPECT_EQ(link->DetailField()->TableSQLAlias(), "orders_1");
}

TEST(SQL, DialectRulesAskTheSession) {
  TdaSQLiteSession session(nullptr);
  TdaSQL sql(nullptr);
  sql.SetMaxSQLFieldAliasLength(31);
  String word = "Order";
  sql.QuoteIdentifier(word);
  EXPECT_EQ(word, "Order");  // no session, no reserved words
  sql.SetSession(&session);
  sql.QuoteIdentifier(word);
  // The session knows Order as reserved in any case, and quoting keeps the spelling as given.
  EXPECT_EQ(word, "\"Order\"");
  sql.SetDatabaseType(dtMSAccess);
  word = "Order Date";
  sql.QuoteIdentifier(word);
  EXPECT_EQ(word, "[Order Date]");
  EXPECT_TRUE(sql.IsSQLExpression("current_timestamp"));

  sql.SetDatabaseType(dtOther);
  TdaTable* first = AddTable(sql, "2004-orders", "");
  // The alias is stored before the next one is requested, because a new alias is compared with
  // those the tables already hold. Otherwise the second table would get T004_orders as well.
  first->SetSQLAlias(sql.MakeTableSQLAlias(first));
  TdaTable* second = AddTable(sql, "2004-orders", "");
  second->SetSQLAlias(sql.MakeTableSQLAlias(second));
  EXPECT_EQ(first->SQLAlias(), "T004_orders");
  EXPECT_EQ(second->SQLAlias(), "T004_orders_2");
  TdaTable* reserved = AddTable(sql, "Order", "");
  EXPECT_EQ(sql.MakeTableSQLAlias(reserved), "Order_TABLE");
  // Without a session the display alias is the table's name, numbered while it is taken.
  TdaSQL local(nullptr);
  AddTable(local, "orders", "orders")->SetTableAlias("ORDERS");
  TdaTable* again = AddTable(local, "orders", "");
  // The comparison ignores case, so "ORDERS" blocks "orders" and counting starts at 2. Once
  // another table holds "orders (2)", the next free number is 3.
  EXPECT_EQ(local.MakeUniqueTableAlias(again), "orders (2)");
  AddTable(local, "x", "")->SetTableAlias("orders (2)");
  EXPECT_EQ(local.MakeUniqueTableAlias(again), "orders (3)");

  // Column aliases are unique among select fields and calculations, never a reserved word.
  AddField(sql, daSelectFieldChildType, "orders", "SUM_orders_amount");
  auto* sum = AddField<TdaCalculation>(sql, daCalculationChildType, "orders", "amount");
  // Emptied so that the calculation has no column name of its own yet. The name built for it,
  // SUM_orders_amount, is held by the select field above, hence the _2.
  sum->SetSQLFieldName(String());
  String alias;
  sql.MakeSQLFieldAlias(sum, alias);
  EXPECT_EQ(alias, "SUM_orders_amount_2");
  auto* select = AddField(sql, daSelectFieldChildType, "orders", "Select");
  sql.MakeSQLFieldAlias(select, alias);
  // A reserved word is treated like a name already taken and gets a number, whereas a table alias
  // gets the suffix _TABLE.
  EXPECT_EQ(alias, "Select_2");

  const TppDatabaseType types[] = {dtADS, dtInterBase, dtMSAccess, dtMSSQLServer, dtSybaseASE,
                                   dtSybaseASA, dtOracle, dtApollo, dtParadox, dtOther};
  for (TppDatabaseType type : types) {
    sql.SetDatabaseType(type);
    const bool tests[] = {sql.IsADS(),         sql.IsInterBase(), sql.IsMSAccess(), sql.IsMSSQLServer(),
                          sql.IsSybaseASE(),   sql.IsSybaseASA(), sql.IsOracle(),   sql.IsApollo()};
    // Exactly one question may say yes for each of the eight dialects that have one, which also
    // keeps near relatives such as the two Sybase types apart. Paradox and dtOther have no
    // question, so their count is 0.
    EXPECT_EQ(std::count(std::begin(tests), std::end(tests), true), type == dtParadox || type == dtOther ? 0 : 1)
        << type;
  }
}

// The SQLite session describes its tables with the names as aliases and 64 characters for a
// column alias.
TEST(SQL, AliasesFromTheMetaDataOfARealDatabase) {
  ShopDatabase shop("sqltest");
  TdaSQLiteSession session(nullptr);
  TdaSQL sql(nullptr);
  sql.SetSession(&session);
  sql.SetDatabaseName(shop.Name());
  TdaTable* customer = AddTable(sql, "customer", "customer");
  // No length was set on this query, so 64 comes from the session; without one the answer would be
  // 25.
  EXPECT_EQ(sql.GetMaxSQLFieldAliasLength(), 64);
  customer->SetTableAlias("customer");
  TdaTable* again = AddTable(sql, "customer", "");
  EXPECT_EQ(sql.MakeUniqueTableAlias(again), "customer (2)");
  TdaTable* unknown = AddTable(sql, "suppliers", "");
  EXPECT_EQ(sql.MakeUniqueTableAlias(unknown), "suppliers");
}

TEST(SQL, AMasterIsRealiasedBeforeItsDetail) {
  TdaSQL master(nullptr), detail(nullptr);
  AddTable(master, "2004-orders", "a");
  AddTable(detail, "2004-items", "b");
  master.SetDatabaseType(dtInterBase);
  detail.SetDatabaseType(dtInterBase);
  detail.SetMasterSQL(&master);
  master.SetMasterSQL(&detail);  // even a loop is converted once each
  // The call goes to the detail alone, while the references form a loop. The master has to be
  // converted on the way, and the walk must still come to an end.
  detail.ConvertFromVersion(5999);
  EXPECT_TRUE(master.Converted());
  EXPECT_EQ(master.SelectedTables(0)->SQLAlias(), "T004_orders_1");
  EXPECT_EQ(detail.SelectedTables(0)->SQLAlias(), "T004_items_1");
}

TEST(SQL, ATablesNameSplitsIntoOwnerAndName) {
  struct Case {
    const char* given;
    const char* owner;
    const char* name;
    const char* fullName;
  };
  // A desktop file keeps its extension and has no owner; "owner.table" splits at the dot.
  const Case cases[] = {{"customer.db", "", "customer.db", "customer.db"},
                        {"orders.DBF", "", "orders.DBF", "orders.DBF"},
                        {"dbo.Orders", "dbo", "Orders", "dbo.Orders"},
                        {"items", "", "items", "items"}};
  TdaSQL sql(nullptr);
  for (const Case& c : cases) {
    TdaTable* table = AddTable(sql, c.given, "");
    EXPECT_EQ(table->OwnerName(), c.owner) << c.given;
    EXPECT_EQ(table->TableName(), c.name) << c.given;
    EXPECT_EQ(table->FullName(), c.fullName) << c.given;
  }
  // The tables of all cases pile up in one query, so dbo.Orders has index 2. It is found by its
  // full name, ignoring case; "Orders" without the owner matches neither it nor orders.DBF.
  EXPECT_EQ(sql.IndexOfSelectedTable("DBO.orders"), 2);
  EXPECT_EQ(sql.IndexOfSelectedTable("Orders"), -1);
  EXPECT_THROW(AddTable(sql, "\"quoted\"", ""), EDataError);
}

TEST(SQL, TheLongestColumnAliasFallsBackWhenTheMetaDataKnowsNone) {
  TdaSQL sql(nullptr);
  EXPECT_EQ(sql.GetMaxSQLFieldAliasLength(), 0);  // no table, no limit yet
  AddTable(sql, "orders", "orders");
  EXPECT_EQ(sql.GetMaxSQLFieldAliasLength(), 25);
  // A length set explicitly wins over the fallback.
  sql.SetMaxSQLFieldAliasLength(40);
  EXPECT_EQ(sql.GetMaxSQLFieldAliasLength(), 40);
}

}  // namespace sqltest

// A total's column is named after what it computes: a sum turned into a count is no SUM_...
// column in the SQL. A name of the user's own stays through a change of function.
TEST(SQL, ATotalsColumnIsNamedAfterItsFunctionUnlessItHasANameOfItsOwn) {
  TdaSQL sql(nullptr);
  sqltest::BuildShopQuery(sql);
  TdaCalculation* total = sql.Calculations(0);
  ASSERT_EQ(total->SQLFieldName(), "SUM_orders_Amount");
  // The column still bears the name the model would give a sum, so it is rebuilt for the new
  // function: first COUNT, then MAX_orders_Amount.
  total->SetCalcType(dacaCount);
  EXPECT_EQ(total->SQLFieldName().rfind("SUM_", 0), String::npos) << total->SQLFieldName();
  EXPECT_EQ(total->SQLFieldName().rfind("COUNT", 0), 0u) << total->SQLFieldName();
  total->SetCalcType(dacaMax);
  EXPECT_EQ(total->SQLFieldName(), "MAX_orders_Amount");
  // "Largest" is not what the model would build for a maximum, so it counts as the user's own and
  // survives the change to dacaMin.
  total->SetSQLFieldName("Largest");
  total->SetCalcType(dacaMin);
  EXPECT_EQ(total->SQLFieldName(), "Largest");
}
