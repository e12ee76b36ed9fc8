// Fields and calculations of a query: their values when new, copying and comparing, their SQL and
// display texts by database type, the calculation's function change notice, and their streams.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/tests/SQLOwnerStub.h"

namespace fieldtest {

// A field as the meta data would describe the amount column of an orders table.
void DescribeAmount(TdaField* field) {
  field->SetTableName("orders");
  field->SetTableAlias("Orders");
  field->SetTableSQLAlias("orders");
  field->SetFieldName("amount");
  field->SetFieldAlias("Amount");
  field->SetAlias("Amount");
  field->SetSQLFieldName("amount");
  field->SetDataType(dtCurrency);
}

TEST(Field, SetDataTypeDecidesWhetherAFieldCanLink) {
  struct Case {
    TppDataType type;
    bool linkable;
  };
  const Case cases[] = {{dtString, true},  {dtInteger, true}, {dtDate, true},    {dtCurrency, true},
                        {dtLargeInt, true}, {dtVariant, false}, {dtBLOB, false},  {dtMemo, false},
                        {dtGraphic, false}, {dtNotKnown, false}};
  TdaField field(nullptr);
  TdaCalculation calculation(nullptr);
  for (const Case& c : cases) {
    field.SetDataType(c.type);
    EXPECT_EQ(field.DataType(), c.type);
    EXPECT_EQ(field.Linkable(), c.linkable) << field.DataType();
    calculation.SetDataType(c.type);
    EXPECT_FALSE(calculation.Linkable()) << c.type;
  }
  // Back from a memo to a string links again.
  field.SetDataType(dtMemo);
  field.SetDataType(dtString);
  EXPECT_TRUE(field.Linkable());
}

TEST(Field, ANewFieldAndCalculationStartFromTheirInitialValues) {
  TdaField field(nullptr);
  EXPECT_EQ(field.ChildType(), 0);
  EXPECT_TRUE(field.Ascending());
  EXPECT_TRUE(field.Linkable());
  EXPECT_TRUE(field.Searchable());
  EXPECT_TRUE(field.Selectable());
  EXPECT_TRUE(field.Sortable());
  EXPECT_EQ(field.DataType(), dtString);
  EXPECT_FALSE(field.SelectAll());
  TdaCalculation calculation(nullptr);
  EXPECT_EQ(calculation.ChildType(), 8);
  EXPECT_EQ(calculation.CalcType(), dacaSum);
  EXPECT_FALSE(calculation.Linkable());

  DescribeAmount(&field);
  field.SetLinkColor(0xFF);
  field.SetLinkCount(2);
  field.Clear();
  EXPECT_TRUE(field.IsEqual(std::make_unique<TdaField>(nullptr).get()));
  EXPECT_EQ(field.LinkColor(), 0);
  EXPECT_EQ(field.LinkCount(), 0);
}

TEST(Field, AssignCopiesTheColumnAndItsHighlightButNotSelectAll) {
  TdaField source(nullptr);
  DescribeAmount(&source);
  source.SetAscending(false);
  source.SetAutoSearch(true);
  source.SetDisplayFormat("#,0.00");
  source.SetDisplayWidth(12);
  source.SetFieldLength(8);
  source.SetIsDetail(true);
  source.SetMandatory(true);
  source.SetSearchable(false);
  source.SetSelectable(false);
  source.SetShowAllValues(true);
  source.SetSortable(false);
  source.SetSelectAll(true);
  source.SetLinkColor(0x00FF00);
  source.SetLinkCount(3);

  TdaField copy(nullptr);
  copy.Assign(&source);
  EXPECT_TRUE(copy.IsEqual(&source));
  EXPECT_TRUE(copy.IsDetail());
  EXPECT_EQ(copy.LinkColor(), 0x00FF00);
  EXPECT_EQ(copy.LinkCount(), 3);
  EXPECT_FALSE(copy.SelectAll());
  // A copy that had SelectAll keeps its own.
  TdaField selecting(nullptr);
  selecting.SetSelectAll(true);
  selecting.Assign(&source);
  EXPECT_TRUE(selecting.SelectAll());
}

TEST(Calculation, AssignTakesTheFunctionFromACalculationOnly) {
  TdaTestSQL sql(nullptr);
  auto* source = sql.Add<TdaCalculation>("Calc1", 8);
  DescribeAmount(source);
  source->SetCalcType(dacaExpression);
  source->SetExpression("orders.amount * 2");
  source->ExpressionRewritten = true;
  int notices = 0;
  struct Counter : TObject {
    int* count = nullptr;
    void Changed(TObject*) { ++*count; }
  } counter;
  counter.count = &notices;
  source->OnCalcTypeChange = TNotifyEvent(&counter, &Counter::Changed);

  TdaCalculation copy(nullptr);
  copy.Assign(source);
  EXPECT_EQ(copy.CalcType(), dacaExpression);
  EXPECT_EQ(copy.Expression(), "orders.amount * 2");
  EXPECT_FALSE(copy.ExpressionRewritten);
  EXPECT_FALSE(copy.OnCalcTypeChange.Assigned());
  EXPECT_TRUE(copy.IsEqual(source));

  // From a plain field: the column is taken, the function stays, and it still cannot link.
  TdaField field(nullptr);
  DescribeAmount(&field);
  field.SetFieldName("total");
  TdaCalculation fromField(nullptr);
  fromField.SetCalcType(dacaMax);
  fromField.Assign(&field);
  EXPECT_EQ(fromField.FieldName(), "total");
  EXPECT_EQ(fromField.CalcType(), dacaMax);
  EXPECT_FALSE(fromField.Linkable());
  EXPECT_EQ(notices, 0);
}

// Each compared value, changed alone, makes two fields differ; the others do not count.
TEST(Field, IsEqualComparesTheColumnWithCase) {
  using Change = void (*)(TdaField&);
  const std::pair<const char*, Change> compared[] = {
      {"Alias", [](TdaField& f) { f.SetAlias("amount"); }},
      {"Ascending", [](TdaField& f) { f.SetAscending(false); }},
      {"AutoSearch", [](TdaField& f) { f.SetAutoSearch(true); }},
      {"DataType", [](TdaField& f) { f.SetDataType(dtDouble); }},
      {"DisplayFormat", [](TdaField& f) { f.SetDisplayFormat("0"); }},
      {"DisplayWidth", [](TdaField& f) { f.SetDisplayWidth(1); }},
      {"FieldAlias", [](TdaField& f) { f.SetFieldAlias("AMOUNT"); }},
      {"FieldLength", [](TdaField& f) { f.SetFieldLength(1); }},
      {"FieldName", [](TdaField& f) { f.SetFieldName("Amount"); }},
      {"Mandatory", [](TdaField& f) { f.SetMandatory(true); }},
      {"Selectable", [](TdaField& f) { f.SetSelectable(false); }},
      {"Searchable", [](TdaField& f) { f.SetSearchable(false); }},
      {"ShowAllValues", [](TdaField& f) { f.SetShowAllValues(true); }},
      {"Sortable", [](TdaField& f) { f.SetSortable(false); }},
      {"SQLFieldName", [](TdaField& f) { f.SetSQLFieldName("AMOUNT"); }},
      {"TableAlias", [](TdaField& f) { f.SetTableAlias("orders"); }},
      {"TableName", [](TdaField& f) { f.SetTableName("Orders"); }},
      {"TableSQLAlias", [](TdaField& f) { f.SetTableSQLAlias("o"); }},
  };
  const std::pair<const char*, Change> ignored[] = {
      {"IsDetail", [](TdaField& f) { f.SetIsDetail(true); }},
      {"Linkable", [](TdaField& f) { f.SetLinkable(false); }},
      {"SelectAll", [](TdaField& f) { f.SetSelectAll(true); }},
      {"LinkColor", [](TdaField& f) { f.SetLinkColor(0xFF); }},
  };
  TdaField original(nullptr);
  DescribeAmount(&original);
  for (const auto& [name, change] : compared) {
    TdaField other(nullptr);
    other.Assign(&original);
    change(other);
    EXPECT_FALSE(other.IsEqual(&original)) << name;
  }
  for (const auto& [name, change] : ignored) {
    TdaField other(nullptr);
    other.Assign(&original);
    change(other);
    EXPECT_TRUE(other.IsEqual(&original)) << name;
  }
  EXPECT_FALSE(original.IsEqual(nullptr));
}

TEST(Calculation, IsEqualAlsoNeedsTheFunctionAndExpressionAndTheSameClass) {
  TdaCalculation sum(nullptr);
  DescribeAmount(&sum);
  TdaCalculation other(nullptr);
  other.Assign(&sum);
  EXPECT_TRUE(other.IsEqual(&sum));
  other.SetCalcType(dacaAvg);
  EXPECT_FALSE(other.IsEqual(&sum));
  other.SetCalcType(dacaSum);
  other.SetExpression("x");
  EXPECT_FALSE(other.IsEqual(&sum));

  // A plain field over the same column is not the same select item as its sum, either way round
  // (an order-by list holding the field must not compare equal to one holding the sum).
  TdaField field(nullptr);
  field.Assign(&sum);
  EXPECT_FALSE(field.IsEqual(&sum));
  EXPECT_FALSE(sum.IsEqual(&field));
}

// Select texts worked out from the dialect rules: identifiers that need quotes get the product's
// quotes, and the alias word is " AS " for some products only (calculations differ on dtMySQL).
TEST(Field, SQLNameAndSelectTextFollowTheDatabaseType) {
  struct Case {
    TppDatabaseType type;
    const char* table;
    const char* field;
    const char* sqlFieldName;
    const char* sqlName;
    const char* select;
    const char* sumSelect;
  };
  const Case cases[] = {
      // A calculation's column is named by its alias even when that is the field's name: without
      // one the database names it after the expression.
      {dtOther, "orders", "amount", "amount", "orders.amount", "orders.amount", "SUM(orders.amount) amount"},
      {dtOther, "orders", "amount", "total", "orders.amount", "orders.amount total", "SUM(orders.amount) total"},
      {dtADS, "orders", "amount", "total", "orders.amount", "orders.amount AS total", "SUM(orders.amount) AS total"},
      {dtMSAccess, "orders", "Order Date", "Order_Date", "orders.[Order Date]", "orders.[Order Date] AS Order_Date",
       "SUM(orders.[Order Date]) AS Order_Date"},
      {dtMySQL, "orders", "amount", "total", "orders.amount", "orders.amount AS total", "SUM(orders.amount) total"},
      {dtOracle, "orders", "Order Date", "Order_Date", "orders.\"Order Date\"", "orders.\"Order Date\" Order_Date",
       "SUM(orders.\"Order Date\") Order_Date"},
      // Differing only in case still writes the alias.
      {dtOther, "orders", "amount", "AMOUNT", "orders.amount", "orders.amount AMOUNT", "SUM(orders.amount) AMOUNT"},
      // A reserved word as table alias is quoted.
      {dtSybaseASE, "order", "id", "id", "\"order\".id", "\"order\".id", "SUM(\"order\".id) id"},
      {dtApollo, "_t", "price$", "", "[_t].[price$]", "[_t].[price$]", "SUM([_t].[price$])"},
      {dtInterBase, "t_1", "price$", "", "t_1.price$", "t_1.price$", "SUM(t_1.price$)"},
  };
  for (const Case& c : cases) {
    TdaTestSQL sql(nullptr);
    sql.databaseType = c.type;
    auto* field = sql.Add<TdaField>("Field1", 0);
    auto* sum = sql.Add<TdaCalculation>("Calc1", 8);
    for (TdaField* f : std::initializer_list<TdaField*>{field, sum}) {
      f->SetTableSQLAlias(c.table);
      f->SetFieldName(c.field);
      f->SetSQLFieldName(c.sqlFieldName);
    }
    String name = "unchanged";
    field->GetSQLName(name);
    EXPECT_EQ(name, c.sqlName) << c.type << " " << c.field;
    EXPECT_EQ(field->GetSelectText(), c.select) << c.type << " " << c.field;
    EXPECT_EQ(sum->GetSelectText(), c.sumSelect) << c.type << " " << c.field;
  }
}

TEST(Field, WithoutTableAliasOrNameThereIsNoSQLName) {
  TdaTestSQL sql(nullptr);
  auto* field = sql.Add<TdaField>("Field1", 0);
  field->SetFieldName("amount");
  String name = "kept";
  field->GetSQLName(name);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(field->GetSelectText(), "");
  field->SetTableSQLAlias("orders");
  field->SetFieldName("");
  field->GetSQLName(name);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(field->GetSelectText(), "");
}

TEST(Calculation, CalcSQLWrapsTheSQLNameByFunction) {
  struct Case {
    TdaCalcType type;
    const char* sql;
  };
  const Case cases[] = {{dacaAvg, "AVG(o.qty)"},      {dacaCount, "COUNT(*)"},
                        {dacaMax, "MAX(o.qty)"},      {dacaMin, "MIN(o.qty)"},
                        {dacaSum, "SUM(o.qty)"},      {dacaExpression, "o.qty * o.price"},
                        {dacaUnknown, "o.qty"}};
  // The column alias equals the field's name and is written all the same: the database would
  // name the column after the expression.
  TdaTestSQL sql(nullptr);
  auto* calculation = sql.Add<TdaCalculation>("Calc1", 8);
  calculation->SetTableSQLAlias("o");
  calculation->SetFieldName("qty");
  calculation->SetExpression("o.qty * o.price");
  calculation->SetSQLFieldName("qty");
  for (const Case& c : cases) {
    calculation->SetCalcType(c.type);
    EXPECT_EQ(calculation->GetCalcSQL(), c.sql) << c.type;
    EXPECT_EQ(calculation->GetSelectText(), String(c.sql) + " qty") << c.type;
  }
}

// The designer's list texts, with the English messages: "Descending", "Count", "Avg", "Sum" ...
TEST(Field, DisplayTextsShowTableFieldAndFunction) {
  TdaTestSQL sql(nullptr);
  auto* field = sql.Add<TdaField>("Field1", 0);
  DescribeAmount(field);
  EXPECT_EQ(field->GetDisplayText(), "Orders.Amount ");
  field->SetAscending(false);
  EXPECT_EQ(field->GetDisplayText(), "Orders.Amount ");  // a select field shows no direction
  field->SetChildType(2);
  EXPECT_EQ(field->GetDisplayText(), "Orders.Amount (Descending)");
  field->SetAscending(true);
  EXPECT_EQ(field->GetDisplayText(), "Orders.Amount ");

  struct Case {
    TdaCalcType type;
    const char* display;
    const char* calcDisplay;
    const char* typeName;
  };
  const Case cases[] = {{dacaAvg, "Avg(Orders.Amount) ", "Avg(Amount)", "Avg"},
                        {dacaCount, "Count(*) ", "Count(*)", "Count"},
                        {dacaMax, "Max(Orders.Amount) ", "Max(Amount)", "Max"},
                        {dacaMin, "Min(Orders.Amount) ", "Min(Amount)", "Min"},
                        {dacaSum, "Sum(Orders.Amount) ", "Sum(Amount)", "Sum"},
                        {dacaExpression, "amount * 2 ", "amount * 2", "Expression"},
                        {dacaUnknown, "(Orders.Amount) ", "(Amount)", ""}};
  auto* calculation = sql.Add<TdaCalculation>("Calc1", 8);
  DescribeAmount(calculation);
  calculation->SetExpression("amount * 2");
  for (const Case& c : cases) {
    calculation->SetCalcType(c.type);
    EXPECT_EQ(calculation->GetDisplayText(), c.display);
    EXPECT_EQ(CalcDisplayText(calculation), c.calcDisplay);
    EXPECT_EQ(CalcTypeDisplayName(c.type), c.typeName);
  }
  // A descending order-by calculation shows its direction too.
  calculation->SetCalcType(dacaSum);
  calculation->SetAscending(false);
  calculation->SetChildType(2);
  EXPECT_EQ(calculation->GetDisplayText(), "Sum(Orders.Amount) (Descending)");
}

TEST(Calculation, StripAliasLeavesTheAsOfACast) {
  struct Case {
    const char* text;
    const char* stripped;
    bool found;
  };
  const Case cases[] = {
      {"SUM(x) AS total", "SUM(x)", true},
      {"sum(x) as total", "sum(x)", true},
      {"CAST(x AS INTEGER)", "CAST(x AS INTEGER)", false},
      // The first " AS " belongs to the cast, so the trailing alias stays too.
      {"CAST(x AS INTEGER) AS y", "CAST(x AS INTEGER) AS y", false},
      // A cast after the alias does not protect it.
      {"x AS y, CAST(z AS INTEGER)", "x", true},
      {"SUM(x)", "SUM(x)", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    String text = c.text;
    bool found = !c.found;
    StripAlias(text, found);
    EXPECT_EQ(text, c.stripped) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
  }
}

struct Listener : TObject {
  std::vector<TObject*> senders;
  void CalcTypeChanged(TObject* Sender) { senders.push_back(Sender); }
};

TEST(Calculation, ChangingTheFunctionTellsTheQueryButNotWhileReading) {
  TdaTestSQL sql(nullptr);
  sql.SetName("SQL1");
  auto* calculation = sql.Add<TdaCalculation>("Calc1", 8);
  Listener listener;
  calculation->OnCalcTypeChange = TNotifyEvent(&listener, &Listener::CalcTypeChanged);
  calculation->SetCalcType(dacaMax);
  ASSERT_EQ(listener.senders.size(), 1u);
  EXPECT_EQ(listener.senders[0], calculation);

  // A calculation being read takes its function silently: the query wires it up afterwards.
  calculation->SetComponentState(csReading, true);
  calculation->SetCalcType(dacaMin);
  calculation->SetComponentState(csReading, false);
  EXPECT_EQ(listener.senders.size(), 1u);
  EXPECT_EQ(calculation->CalcType(), dacaMin);
}

// The column alias of a calculation is made by its query when its alias or type changes.
TEST(Calculation, SettingTheAliasRefreshesTheColumnAlias) {
  TdaTestSQL sql(nullptr);
  auto* first = sql.Add<TdaCalculation>("Calc1", 8);
  first->SetTableSQLAlias("orders");
  first->SetFieldName("amount");
  first->SetAlias("Total");
  EXPECT_EQ(first->SQLFieldName(), "SUM_orders_amount");
  // A second sum of the same column must not take the first one's alias.
  auto* second = sql.Add<TdaCalculation>("Calc2", 8);
  second->SetTableSQLAlias("orders");
  second->SetFieldName("amount");
  second->SetDataType(dtCurrency);
  EXPECT_EQ(second->SQLFieldName(), "SUM_orders_amount_2");
  // Refreshing the first keeps its own alias: it never clashes with itself.
  first->SetAlias("Sum of amount");
  EXPECT_EQ(first->SQLFieldName(), "SUM_orders_amount");

  // Without a query nothing is made.
  TdaCalculation loose(nullptr);
  loose.SetSQLFieldName("kept");
  loose.SetAlias("x");
  EXPECT_EQ(loose.SQLFieldName(), "kept");
}

TEST(Child, GetSQLFindsTheQueryThroughParentOwnerOrParentChild) {
  TdaTestSQL sql(nullptr);
  auto* underParent = sql.Add<TdaField>("Field1", 0);
  EXPECT_EQ(underParent->GetSQL(), &sql);

  TdaField ownedOnly(nullptr);
  EXPECT_EQ(ownedOnly.GetSQL(), nullptr);
  auto* owned = new TdaField(&sql);  // freed by the query as its owner
  EXPECT_EQ(owned->GetSQL(), &sql);

  // A field inside another model object (a criterion's field) reaches the query through it.
  auto* holder = sql.Add<TdaChild>("Criteria1", 7);
  auto* nested = new TdaField(holder);
  nested->SetParent(holder);
  EXPECT_EQ(nested->GetSQL(), &sql);
  TdaChild lone(nullptr);
  TdaField inLone(nullptr);
  inLone.SetParent(&lone);
  EXPECT_EQ(inLone.GetSQL(), nullptr);
  inLone.SetParent(nullptr);
}

// The stream text below is written from the property rules: values equal to their defaults are
// left out (ChildType 0, Ascending, DataType dtString, CalcType dacaUnknown ...), DisplayWidth and
// FieldLength are always written, empty texts are not; the text form writes a quote as #39.
TEST(FieldStream, AFieldAndACalculationStreamOutAndBackUnchanged) {
  TdaTestSQL sql(nullptr);
  sql.SetName("SQL1");
  auto* field = sql.Add<TdaField>("Field1", 0);
  DescribeAmount(field);
  field->SetSQLFieldName("amount_1");
  field->SetAscending(false);
  field->SetSelectAll(true);
  field->SetDisplayWidth(10);
  auto* calculation = sql.Add<TdaCalculation>("Calc1", 8);
  DescribeAmount(calculation);
  calculation->SetCalcType(dacaExpression);
  calculation->SetExpression("orders.amount * 'x'");
  calculation->SetSQLFieldName("Total Amount");
  auto* unaliased = sql.Add<TdaCalculation>("Calc2", 2);  // an order-by sum with no column alias
  unaliased->SetAlias("Total");
  unaliased->SetSQLFieldName("");

  const String text = ComponentToText(&sql);
  const String expected =
      "object SQL1: TdaTestSQL\r\n"
      "  object Field1: TdaField\r\n"
      "    Alias = 'Amount'\r\n"
      "    Ascending = False\r\n"
      "    DataType = dtCurrency\r\n"
      "    DisplayWidth = 10\r\n"
      "    FieldAlias = 'Amount'\r\n"
      "    FieldName = 'amount'\r\n"
      "    FieldLength = 0\r\n"
      "    SelectAll = True\r\n"
      "    SQLFieldName = 'amount_1'\r\n"
      "    TableAlias = 'Orders'\r\n"
      "    TableName = 'orders'\r\n"
      "    TableSQLAlias = 'orders'\r\n"
      "  end\r\n"
      "  object Calc1: TdaCalculation\r\n"
      "    ChildType = 8\r\n"
      "    Alias = 'Amount'\r\n"
      "    DataType = dtCurrency\r\n"
      "    DisplayWidth = 0\r\n"
      "    FieldAlias = 'Amount'\r\n"
      "    FieldName = 'amount'\r\n"
      "    FieldLength = 0\r\n"
      "    Linkable = False\r\n"
      "    SQLFieldName = 'Total Amount'\r\n"
      "    TableAlias = 'Orders'\r\n"
      "    TableName = 'orders'\r\n"
      "    TableSQLAlias = 'orders'\r\n"
      "    CalcType = dacaExpression\r\n"
      "    Expression = 'orders.amount * '#39'x'#39\r\n"
      "  end\r\n"
      "  object Calc2: TdaCalculation\r\n"
      "    ChildType = 2\r\n"
      "    Alias = 'Total'\r\n"
      "    DisplayWidth = 0\r\n"
      "    FieldLength = 0\r\n"
      "    Linkable = False\r\n"
      "    CalcType = dacaSum\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_EQ(text, expected);

  TdaTestSQL again(nullptr);
  ComponentFromText(text, &again);
  ASSERT_EQ(again.GetChildCount(), 3);
  auto* readField = dynamic_cast<TdaField*>(again.GetChildAt(0));
  auto* readCalc = dynamic_cast<TdaCalculation*>(again.GetChildAt(1));
  auto* readEmpty = dynamic_cast<TdaCalculation*>(again.GetChildAt(2));
  ASSERT_TRUE(readField && readCalc && readEmpty);
  EXPECT_TRUE(readField->IsEqual(field));
  EXPECT_TRUE(readField->SelectAll());
  EXPECT_EQ(readField->Owner(), &again);
  EXPECT_TRUE(readCalc->IsEqual(calculation));
  EXPECT_FALSE(readCalc->Linkable());
  // Reading the alias and type must not make a column alias the stream did not hold.
  EXPECT_EQ(readEmpty->SQLFieldName(), "");
  EXPECT_EQ(readEmpty->ChildType(), 2);
  EXPECT_EQ(ComponentToText(&again), text);
}

TEST(FieldStream, OlderAndForeignStreamsLoadWithTheRulesOfTheModel) {
  // CalcType absent: a sum. Linkable = True on a calculation: still not linkable. A ChildType
  // missing on a field: a select field.
  const String text =
      "object SQL1: TdaTestSQL\r\n"
      "  object Calc1: TdaCalculation\r\n"
      "    Alias = 'Total'\r\n"
      "    FieldName = 'amount'\r\n"
      "    Linkable = True\r\n"
      "    SQLFieldName = 'kept_alias'\r\n"
      "    TableSQLAlias = 'orders'\r\n"
      "  end\r\n"
      "  object Field1: TdaField\r\n"
      "    FieldName = 'id'\r\n"
      "    DataType = dtMemo\r\n"
      "  end\r\n"
      "end\r\n";
  TdaTestSQL sql(nullptr);
  ComponentFromText(text, &sql);
  ASSERT_EQ(sql.GetChildCount(), 2);
  auto* calculation = dynamic_cast<TdaCalculation*>(sql.GetChildAt(0));
  auto* field = dynamic_cast<TdaField*>(sql.GetChildAt(1));
  ASSERT_TRUE(calculation && field);
  EXPECT_EQ(calculation->CalcType(), dacaSum);
  EXPECT_EQ(calculation->ChildType(), 8);
  EXPECT_FALSE(calculation->Linkable());
  EXPECT_EQ(calculation->SQLFieldName(), "kept_alias");
  EXPECT_EQ(calculation->GetSelectText(), "SUM(orders.amount) kept_alias");
  EXPECT_EQ(field->ChildType(), 0);
  EXPECT_FALSE(field->Linkable());
}

}  // namespace fieldtest
