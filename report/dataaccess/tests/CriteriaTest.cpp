// Search criteria of a query: the SQL of one criterion by operator, type and product, the values
// the operators cannot take, how a value text is classified, grouping with parentheses, the
// numbers behind a value, copying and the designer's texts. Expected SQL is written out from the
// operator table, the literal rules per product and the criterion layout "( left op value )".
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/runtime/FormatSettings.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/SQLiteSession.h"
#include "report/foundation/ReportErrors.h"

namespace criteriatest {

// A session that reports the desktop engine's class name, which picks Access's "*" wildcard.
class TdaBDESession : public TdaSQLiteSession {
  KOVAR_CLASS(TdaBDESession, TdaSQLiteSession)
  explicit TdaBDESession(TComponent* AOwner) : TdaSQLiteSession(AOwner) {}
};

// A query over customer and orders with a session that gives "yyyy-mm-dd" and "hh:nn:ss".
class Criteria : public ::testing::Test {
 public:
  void SetUp() override {
    sql.SetSession(&session);
    sql.SetMaxSQLFieldAliasLength(31);
    sql.SetSQLType(sqSQL2);
    Column(company, "customer", "Company", dtString);
    Column(amount, "orders", "Amount", dtInteger);
    Column(active, "customer", "Active", dtBoolean);
    Column(ordered, "customer", "Order Date", dtDate);
    Column(placed, "orders", "Placed", dtDateTime);
  }

  static void Column(TdaField& field, const String& table, const String& name, TppDataType type) {
    field.SetTableName(table);
    field.SetTableAlias(table);
    field.SetTableSQLAlias(table);
    field.SetFieldName(name);
    field.SetFieldAlias(name);
    field.SetDataType(type);
  }

  TdaCriteria* Add(TdaField& field, TdaCriteriaOperatorType op, const String& value, bool caseSensitive = true) {
    TdaCriteria* criteria = sql.AddCriteria(&field);
    criteria->SetOperator(op);
    criteria->SetCaseSensitive(caseSensitive);
    criteria->SetValue(value);
    return criteria;
  }

  String Text(TdaCriteria* criteria, TdaCriteriaType last = dacrBegin) {
    String text;
    EXPECT_TRUE(sql.BuildCriteriaText(criteria, last, text));
    return text;
  }

  TdaSQLiteSession session{nullptr};
  TdaSQL sql{nullptr};
  TdaField company{nullptr}, amount{nullptr}, active{nullptr}, ordered{nullptr}, placed{nullptr};
};

TEST_F(Criteria, OneConditionBySQLTypeProductAndOperator) {
  struct Case {
    TppDatabaseType database;
    TppSQLType grammar;
    TdaField Criteria::*field;
    TdaCriteriaOperatorType op;
    const char* value;
    bool caseSensitive;
    const char* expected;
  };
  const Case cases[] = {
      {dtOther, sqSQL2, &Criteria::company, dacoEqual, "Smith", true, "( customer.Company = 'Smith' )"},
      // Without case both sides are upper-cased, in every grammar.
      {dtOther, sqSQL2, &Criteria::company, dacoEqual, "smith", false, "( UPPER(customer.Company) = 'SMITH' )"},
      {dtOracle, sqSQL1, &Criteria::company, dacoEqual, "smith", false, "( UPPER(customer.Company) = 'SMITH' )"},
      {dtADS, sqSQL2, &Criteria::company, dacoEqual, "smith", false, "( UCASE(customer.Company) = 'SMITH' )"},
      {dtADS, sqBDELocal, &Criteria::company, dacoEqual, "smith", false, "( UPPER(customer.Company) = \"SMITH\" )"},
      {dtOther, sqSQL2, &Criteria::company, dacoEqual, "O'Brien", true, "( customer.Company = 'O''Brien' )"},
      {dtOther, sqSQL2, &Criteria::company, dacoNotEqual, "A", true, "( customer.Company <> 'A' )"},
      {dtOther, sqSQL2, &Criteria::company, dacoLike, "Sm", true, "( customer.Company LIKE 'Sm%' )"},
      {dtOther, sqSQL2, &Criteria::company, dacoLike, "S_m", true, "( customer.Company LIKE 'S_m' )"},
      {dtOther, sqSQL2, &Criteria::company, dacoNotLike, "Sm", true, "( customer.Company NOT LIKE 'Sm%' )"},
      {dtOther, sqSQL2, &Criteria::company, dacoInList, "A,B", true, "( customer.Company IN ('A','B') )"},
      {dtOther, sqSQL2, &Criteria::company, dacoNotInList, "A", true, "( customer.Company NOT IN ('A') )"},
      // MySQL reads a backslash in a literal as an escape: each one is doubled, in every kind of value.
      {dtMySQL, sqSQL2, &Criteria::company, dacoInList, "a\\,b", true, "( customer.Company IN ('a\\\\','b') )"},
      {dtMySQL, sqSQL2, &Criteria::company, dacoBetween, "a\\,b\\", true,
       "( customer.Company BETWEEN 'a\\\\' AND 'b\\\\' )"},
      {dtMySQL, sqSQL2, &Criteria::company, dacoLike, "c:\\", true, "( customer.Company LIKE 'c:\\\\%' )"},
      {dtOther, sqSQL2, &Criteria::company, dacoInList, "a\\,b", true, "( customer.Company IN ('a\\','b') )"},
      {dtOther, sqSQL2, &Criteria::company, dacoBlank, "", true, "( customer.Company IS NULL  )"},
      {dtOther, sqSQL2, &Criteria::company, dacoNotBlank, "x", true, "( customer.Company IS NOT NULL  )"},
      {dtOther, sqSQL2, &Criteria::amount, dacoBetween, "1,10", true, "( orders.Amount BETWEEN 1 AND 10 )"},
      {dtOther, sqSQL2, &Criteria::amount, dacoNotBetween, "1,10", true, "( orders.Amount NOT BETWEEN 1 AND 10 )"},
      {dtOther, sqSQL2, &Criteria::amount, dacoGreaterThanOrEqualTo, "1,000", true, "( orders.Amount >= 1000 )"},
      {dtOracle, sqSQL2, &Criteria::active, dacoEqual, "yes", true, "( customer.Active = 1 )"},
      {dtParadox, sqSQL2, &Criteria::active, dacoEqual, "yes", true, "( customer.Active = TRUE )"},
      {dtParadox, sqSQL2, &Criteria::active, dacoEqual, "", true, "( customer.Active = FALSE )"},
      {dtOther, sqSQL2, &Criteria::ordered, dacoEqual, "2004-01-02", true, "( customer.\"Order Date\" = '2004-01-02' )"},
      {dtOracle, sqSQL2, &Criteria::ordered, dacoLessThan, "2004-01-02", true,
       "( customer.\"Order Date\" < TO_DATE('2004-01-02','yyyy-mm-dd') )"},
      {dtMSSQLServer, sqSQL2, &Criteria::ordered, dacoEqual, "2004-01-02", true,
       "( customer.\"Order Date\" = CONVERT(DATETIME,'2004-01-02',120) )"},
      {dtMSAccess, sqSQL2, &Criteria::ordered, dacoEqual, "2004-01-02", true, "( customer.[Order Date] = #2004-01-02# )"},
      {dtOracle, sqSQL2, &Criteria::placed, dacoEqual, "2004-01-02 10:30:00", true,
       "( orders.Placed = TO_DATE('2004-01-02 10:30:00','yyyy-mm-dd HH24:MI:SS') )"},
      // Sybase ASE writes a date-time value without a time as a date.
      {dtSybaseASE, sqSQL2, &Criteria::placed, dacoEqual, "2004-01-02", true, "( orders.Placed = '2004-01-02' )"},
      {dtOther, sqSQL2, &Criteria::placed, dacoEqual, "2004-01-02", true, "( orders.Placed = '2004-01-02 00:00:00' )"},
  };
  FormatSettingsScope scope;
  FormatSettings().DateSeparator = '-';
  FormatSettings().ShortDateFormat = "yyyy-mm-dd";
  for (const Case& c : cases) {
    sql.SetDatabaseType(c.database);
    sql.SetSQLType(c.grammar);
    TdaCriteria* criteria = Add(this->*c.field, c.op, c.value, c.caseSensitive);
    EXPECT_EQ(Text(criteria), c.expected) << c.value;
    // After a condition or a closing parenthesis the condition is joined with AND.
    EXPECT_EQ(Text(criteria, dacrField), String(" AND ") + c.expected);
    EXPECT_EQ(Text(criteria, dacrEnd), String(" AND ") + c.expected);
    EXPECT_EQ(Text(criteria, dacrOR), c.expected);
  }
}

TEST_F(Criteria, AccessWithTheDesktopEnginesSessionUsesItsWildcard) {
  TdaBDESession bde(nullptr);
  sql.SetSession(&bde);
  sql.SetDatabaseType(dtMSAccess);
  EXPECT_EQ(Text(Add(company, dacoLike, "Sm")), "( customer.Company LIKE 'Sm*' )");
  sql.SetSession(&session);
  EXPECT_EQ(Text(Add(company, dacoLike, "Sm")), "( customer.Company LIKE 'Sm%' )");
}

TEST_F(Criteria, LogicalEntriesAndTheirJoiningWords) {
  struct Case {
    TdaCriteriaType type;
    TdaCriteriaType last;
    const char* expected;
  };
  const Case cases[] = {
      {dacrOR, dacrField, " OR "},    {dacrOR, dacrBegin, " OR "},  {dacrNOT, dacrField, " AND NOT "},
      {dacrNOT, dacrEnd, " AND NOT "}, {dacrNOT, dacrOR, " NOT "},   {dacrBegin, dacrField, " AND ("},
      {dacrBegin, dacrBegin, "("},    {dacrEnd, dacrField, ")"},    {dacrEnd, dacrEnd, ")"},
  };
  for (const Case& c : cases) {
    TdaCriteria* criteria = sql.InsertCriteria(0, c.type);
    EXPECT_EQ(Text(criteria, c.last), c.expected) << c.type << " after " << c.last;
  }
}

TEST_F(Criteria, ValuesTheOperatorCannotTakeAreWrittenAndRefusedBeforeARun) {
  // A range without exactly two values, an empty list, a date that is no date and a number that is
  // none are written as the user has them so far (the text can always be read; a value that makes
  // no literal in quotes, as typed), and refused by the validation that runs before the statement
  // does.
  struct Case {
    TdaField Criteria::*field;
    TdaCriteriaOperatorType op;
    const char* value;
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {&Criteria::amount, dacoBetween, "1", "( orders.Amount BETWEEN  )", "BETWEEN needs exactly two values."},
      {&Criteria::amount, dacoBetween, "1,2,3", "( orders.Amount BETWEEN  )", "BETWEEN needs exactly two values."},
      {&Criteria::amount, dacoNotBetween, "", "( orders.Amount NOT BETWEEN  )", "BETWEEN needs exactly two values."},
      {&Criteria::company, dacoInList, "", "( customer.Company IN () )", "IN needs at least one value."},
      {&Criteria::ordered, dacoEqual, "not a date", "( customer.\"Order Date\" = 'not a date' )", "The value is not a date."},
      {&Criteria::amount, dacoEqual, "ten", "( orders.Amount = 'ten' )", "The value is not a number."},
      // Numbers no database holds as a finite value, alone or in a list.
      {&Criteria::amount, dacoEqual, "1e999", "( orders.Amount = '1e999' )", "The value is outside the range of numbers."},
      {&Criteria::amount, dacoLessThan, "-2e308", "( orders.Amount < '-2e308' )", "The value is outside the range of numbers."},
      {&Criteria::amount, dacoInList, "1,1e999", "( orders.Amount IN (1,'1e999') )",
       "The value is outside the range of numbers."},
      {&Criteria::amount, dacoEqual, "1.5e3", "( orders.Amount = 1500 )", ""},
      {&Criteria::amount, dacoEqual, "1e-999", "( orders.Amount = 0 )", ""},
      {&Criteria::amount, dacoBetween, "1,2", "( orders.Amount BETWEEN 1 AND 2 )", ""},
  };
  for (const Case& c : cases) {
    TdaCriteria* criteria = Add(this->*c.field, c.op, c.value);
    EXPECT_EQ(Text(criteria), c.text) << c.value;
    EXPECT_EQ(sql.CriteriaValueProblem(criteria), c.problem) << c.value;
  }
  // Left out, nothing to refuse: an empty autosearch value, a field that shows all values.
  TdaField search(nullptr);
  search.Assign(&amount);
  search.SetAutoSearch(true);
  EXPECT_EQ(sql.CriteriaValueProblem(Add(search, dacoBetween, "")), "");
  TdaField all(nullptr);
  all.Assign(&amount);
  all.SetShowAllValues(true);
  EXPECT_EQ(sql.CriteriaValueProblem(Add(all, dacoBetween, "1")), "");
}

TEST_F(Criteria, AThousandsSeparatorOutsideAThousandsPlaceIsRefusedNotDropped) {
  // "1,5" typed where a comma separates thousands was run as 15.
  struct Case {
    char thousands, decimal;
    const char* value;
    const char* text;  // the condition written: the value's literal, or a refused value as typed
    bool refused;
  };
  const Case cases[] = {
      {',', '.', "1,5", "( orders.Amount = '1,5' )", true},
      {',', '.', "1,50", "( orders.Amount = '1,50' )", true},
      {',', '.', "1234,567", "( orders.Amount = '1234,567' )", true},
      {',', '.', ",500", "( orders.Amount = ',500' )", true},
      {',', '.', "1,500.5,0", "( orders.Amount = '1,500.5,0' )", true},
      {',', '.', "1,500", "( orders.Amount = 1500 )", false},
      {',', '.', "-12,345,678.25", "( orders.Amount = -12345678.25 )", false},
      {',', '.', "1.5", "( orders.Amount = 1.5 )", false},
      {'.', ',', "1.5", "( orders.Amount = '1.5' )", true},
      {'.', ',', "1.500,25", "( orders.Amount = 1500.25 )", false},
      // A first group of zeros is no thousands place: these were run as 123 and 500.
      {',', '.', "0,123", "( orders.Amount = '0,123' )", true},
      {',', '.', "-0,500", "( orders.Amount = '-0,500' )", true},
      {',', '.', "00,123", "( orders.Amount = '00,123' )", true},
      {',', '.', "01,234", "( orders.Amount = '01,234' )", true},
      {'.', ',', "0.123", "( orders.Amount = '0.123' )", true},
      {',', '.', "0.123", "( orders.Amount = 0.123 )", false},
      {',', '.', "10,000", "( orders.Amount = 10000 )", false},
  };
  for (const Case& c : cases) {
    FormatSettingsScope scope;
    FormatSettings().ThousandSeparator = c.thousands;
    FormatSettings().DecimalSeparator = c.decimal;
    TdaCriteria* criteria = Add(amount, dacoEqual, c.value);
    EXPECT_EQ(Text(criteria), c.text) << c.value;
    EXPECT_EQ(sql.CriteriaValueProblem(criteria),
              c.refused ? String("The thousands separator \"") + c.thousands + "\" stands where no thousands place is."
                        : String())
        << c.value;
  }
}

TEST_F(Criteria, AnEmptyAutoSearchCriterionIsLeftOutUnlessItAsksForBlanks) {
  company.SetAutoSearch(true);
  String text;
  EXPECT_FALSE(sql.BuildCriteriaText(Add(company, dacoEqual, ""), dacrBegin, text));
  EXPECT_FALSE(sql.BuildCriteriaText(Add(company, dacoInList, ""), dacrBegin, text));
  EXPECT_EQ(Text(Add(company, dacoBlank, "")), "( customer.Company IS NULL  )");
  EXPECT_EQ(Text(Add(company, dacoNotBlank, "")), "( customer.Company IS NOT NULL  )");
  EXPECT_EQ(Text(Add(company, dacoEqual, "A")), "( customer.Company = 'A' )");
}

TEST_F(Criteria, TheValueTextDecidesWhetherItIsWrittenAsItStands) {
  auto* selected = sql.NewChild<TdaField>(daSelectFieldChildType);
  selected->Assign(&amount);
  struct Case {
    const char* value;
    bool fieldName;
    bool subSelect;
  };
  const Case cases[] = {
      {"Smith", false, false},
      {"  select CustNo from customer", false, true},
      {"ORDERS.amount * 2", true, false},  // a select field, named in any case
      {"current_date", true, false},       // an expression of the session's database
      {"SELECTION", false, false},
  };
  for (const Case& c : cases) {
    TdaCriteria* criteria = Add(company, dacoEqual, c.value);
    EXPECT_EQ(criteria->ContainsFieldName(), c.fieldName) << c.value;
    EXPECT_EQ(criteria->ContainsSubSelect(), c.subSelect) << c.value;
  }
  EXPECT_EQ(Text(Add(company, dacoInList, "SELECT CustNo FROM customer")),
            "( customer.Company IN (SELECT CustNo FROM customer) )");
  EXPECT_EQ(Text(Add(amount, dacoGreaterThan, "orders.Amount")), "( orders.Amount > orders.Amount )");
}

TEST_F(Criteria, AnExpressionReplacesTheLeftSideOrSwitchesToASelectField) {
  auto* selected = sql.NewChild<TdaField>(daSelectFieldChildType);
  selected->Assign(&amount);
  company.SetAutoSearch(true);
  company.SetMandatory(true);
  TdaCriteria* criteria = Add(company, dacoEqual, "5");
  criteria->SetExpression("LENGTH(customer.Company)");
  EXPECT_EQ(Text(criteria), "( LENGTH(customer.Company) = '5' )");
  // Naming a select field's SQL name makes that field the criterion's, with the search flags kept.
  criteria->SetExpression("ORDERS.AMOUNT");
  EXPECT_EQ(criteria->Expression(), "");
  ASSERT_TRUE(criteria->Field());
  EXPECT_EQ(criteria->Field()->FieldName(), "Amount");
  EXPECT_TRUE(criteria->Field()->AutoSearch());
  EXPECT_TRUE(criteria->Field()->Mandatory());
  EXPECT_EQ(Text(criteria), "( orders.Amount = 5 )");
}

TEST_F(Criteria, GroupingPutsParenthesesAroundTheSelectionAndUngroupingRemovesThePair) {
  for (int i = 0; i < 5; ++i) Add(amount, dacoEqual, std::to_string(i));
  EXPECT_FALSE(sql.GroupCriteria({}));
  ASSERT_TRUE(sql.GroupCriteria({1, 2, 3}));
  ASSERT_EQ(sql.CriteriaCount(), 7);
  EXPECT_EQ(sql.Criteria(1)->CriteriaType(), dacrBegin);
  EXPECT_EQ(sql.Criteria(5)->CriteriaType(), dacrEnd);
  const Integer levels[] = {0, 0, 1, 1, 1, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sql.Criteria(i)->Level(), levels[i]) << i;
  // A parenthesis goes only with its partner.
  EXPECT_FALSE(sql.RemoveCriteria(1));
  EXPECT_FALSE(sql.UngroupCriteria({0}));
  // Nested: the inner pair is found by its level.
  ASSERT_TRUE(sql.GroupCriteria({3}));
  ASSERT_EQ(sql.CriteriaCount(), 9);
  EXPECT_EQ(sql.Criteria(3)->Level(), 1);
  EXPECT_EQ(sql.Criteria(5)->Level(), 1);
  ASSERT_TRUE(sql.UngroupCriteria({4}));  // the entry after a "(" takes that "("
  ASSERT_EQ(sql.CriteriaCount(), 7);
  ASSERT_TRUE(sql.UngroupCriteria({5}));
  ASSERT_EQ(sql.CriteriaCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sql.Criteria(i)->CriteriaType(), dacrField);
    EXPECT_EQ(sql.Criteria(i)->GetValue(), std::to_string(i));
    EXPECT_EQ(sql.Criteria(i)->Level(), 0);
  }
  EXPECT_TRUE(sql.RemoveCriteria(4));
  EXPECT_EQ(sql.CriteriaCount(), 4);
}

TEST_F(Criteria, GroupsNestedDeeperThanTheDatabaseReadsAreRefusedBeforeAnyTextIsMade) {
  Add(amount, dacoEqual, "1");
  for (int level = 1; level <= daMaxCriteriaNesting; ++level)
    ASSERT_TRUE(sql.GroupCriteria({level - 1})) << level;  // the condition, after the "("s so far
  EXPECT_EQ(sql.CriteriaNesting(), daMaxCriteriaNesting);
  EXPECT_EQ(sql.CriteriaProblem(), "");
  Add(amount, dacoEqual, "2");  // beside the groups, at the top
  const int count = sql.CriteriaCount();
  const int field = daMaxCriteriaNesting;
  struct Case {
    std::vector<int> picked;
    int deepest;  // 0: the group is taken
  };
  const Case cases[] = {
      {{field}, daMaxCriteriaNesting + 1},
      {{0, count - 2}, daMaxCriteriaNesting + 1},  // around the outermost pair
      {{field - 1, field + 1}, daMaxCriteriaNesting + 1},
      {{0, count - 1}, daMaxCriteriaNesting + 1},
      {{count - 1}, 0},  // the second condition alone
  };
  for (const Case& c : cases) {
    const String problem = sql.GroupingProblem(c.picked);
    if (c.deepest == 0) {
      EXPECT_EQ(problem, "") << c.picked.front();
      continue;
    }
    EXPECT_EQ(problem, "Search conditions can be grouped at most 50 levels deep; this group would make " +
                           std::to_string(c.deepest) + ".")
        << c.picked.front();
    EXPECT_FALSE(sql.GroupCriteria(c.picked));
    EXPECT_EQ(sql.CriteriaCount(), count);
  }

  // Deeper groups, as a stored query may hold them, are refused at once, placed in one pass
  // and not recursed into: 5000 levels deep took seconds and the stack's depth before.
  TdaSQL stored(nullptr);
  stored.SetSession(&session);
  const int deep = 5000;
  for (int i = 0; i < deep; ++i) stored.InsertCriteria(stored.CriteriaCount(), dacrBegin);
  stored.AddCriteria(&amount)->SetValue("1");
  for (int i = 0; i < deep; ++i) stored.InsertCriteria(stored.CriteriaCount(), dacrEnd);
  EXPECT_EQ(stored.CriteriaNesting(), deep);
  EXPECT_EQ(stored.CriteriaProblem(), "The search conditions are grouped 5000 levels deep; at most 50 can be run.");
  EXPECT_FALSE(stored.IsHavingCriteria(deep));
}

TEST_F(Criteria, NumbersFollowTheValueText) {
  FormatSettingsScope scope;
  FormatSettings().DateSeparator = '/';
  FormatSettings().ShortDateFormat = "d/M/yyyy";
  FormatSettings().DecimalSeparator = '.';
  TdaCriteria* numbers = Add(amount, dacoInList, "3, 4,x");
  numbers->GetValue();
  ASSERT_EQ(numbers->NumericValueCount(), 3);
  EXPECT_EQ(numbers->NumericValues(0)->Value, 3);
  EXPECT_EQ(numbers->NumericValues(1)->Value, 4);
  EXPECT_EQ(numbers->NumericValues(2)->Value, 0);
  numbers->SetValue("7");
  numbers->GetValue();
  ASSERT_EQ(numbers->NumericValueCount(), 1);
  EXPECT_EQ(numbers->NumericValues(0)->Value, 7);
  TdaCriteria* dates = Add(ordered, dacoEqual, "2/1/2004");
  dates->GetValue();
  ASSERT_EQ(dates->NumericValueCount(), 1);
  // Days since 30 December 1899.
  EXPECT_EQ(dates->NumericValues(0)->Value, 37988);
  TdaCriteria* text = Add(company, dacoEqual, "5");
  text->GetValue();
  EXPECT_EQ(text->NumericValueCount(), 0);
}

// The stream of a criterion: its flags, the field as a sub-object and the numbers after it.
TEST_F(Criteria, ACriterionStreamsWithItsFieldAndOlderDatesAreRewritten) {
  FormatSettingsScope scope;
  FormatSettings().DateSeparator = '/';
  FormatSettings().ShortDateFormat = "d/M/yyyy";
  sql.SetName("Query");
  TdaCriteria* criteria = Add(amount, dacoBetween, "1,10", false);
  criteria->SetName("Criteria1");
  criteria->Field()->SetName("Field1");
  criteria->GetValue();  // parses the numbers, which are written after the field
  const String text = ComponentToText(criteria);
  EXPECT_NE(text.find("CaseSensitive = False"), String::npos) << text;
  EXPECT_NE(text.find("Operator = dacoBetween"), String::npos);
  EXPECT_NE(text.find("Level = 0"), String::npos);
  EXPECT_NE(text.find("object Field1: TdaField"), String::npos);
  EXPECT_NE(text.find("Value = 10"), String::npos);  // the second number

  // An older stream: no numbers, a date value and the criterion's own ShowAllValues.
  const String older =
      "object Query: TdaSQL\r\n"
      "  Description = 'old'\r\n"
      "  object Criteria1: TdaCriteria\r\n"
      "    ChildType = 7\r\n"
      "    ShowAllValues = True\r\n"
      "    Value = '02/01/2004'\r\n"
      "    object Field1: TdaField\r\n"
      "      DataType = dtDate\r\n"
      "      FieldName = 'Order Date'\r\n"
      "      TableSQLAlias = 'customer'\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object Criteria2: TdaCriteria\r\n"
      "    ChildType = 7\r\n"
      "    Value = '02/01/2004,someday'\r\n"
      "    object Field2: TdaField\r\n"
      "      DataType = dtDate\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object Criteria3: TdaCriteria\r\n"
      "    ChildType = 7\r\n"
      "    Value = '2004-01-02'\r\n"
      "    object Field3: TdaField\r\n"
      "      DataType = dtDate\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object Table1: TdaTable\r\n"
      "    ChildType = 5\r\n"
      "    SQLAlias = 'customer'\r\n"
      "    TableName = 'customer'\r\n"
      "  end\r\n"
      "end\r\n";
  TdaSQL loaded(nullptr);
  ComponentFromText(older, &loaded);
  ASSERT_EQ(loaded.CriteriaCount(), 3);
  EXPECT_FALSE(loaded.Modified());
  // Rewritten in the format settings' short date; a text with a part that is no date is kept.
  EXPECT_EQ(loaded.Criteria(0)->GetValue(), "2/1/2004");
  EXPECT_EQ(loaded.Criteria(1)->GetValue(), "02/01/2004,someday");
  EXPECT_EQ(loaded.Criteria(2)->GetValue(), "2004-01-02");  // not in the settings' format: kept
  EXPECT_TRUE(loaded.Criteria(0)->LegacyShowAllValues());
  EXPECT_FALSE(loaded.Criteria(0)->Field()->ShowAllValues());
  loaded.ConvertFromVersion(5100);
  EXPECT_TRUE(loaded.Criteria(0)->Field()->ShowAllValues());
}

TEST_F(Criteria, CopiesCompareEqualAndOwnTheirField) {
  TdaCriteria* criteria = Add(company, dacoLike, "Sm", false);
  TdaSQL copy(nullptr);
  copy.Assign(&sql);
  ASSERT_EQ(copy.CriteriaCount(), 1);
  TdaCriteria* copied = copy.Criteria(0);
  ASSERT_TRUE(copied->Field());
  EXPECT_NE(copied->Field(), criteria->Field());
  EXPECT_EQ(copied->Field()->Owner(), copied);
  EXPECT_TRUE(copied->IsEqual(criteria));
  EXPECT_FALSE(copy.CriteriaDiffer(&sql));
  copied->SetValue("Sn");
  EXPECT_FALSE(copied->IsEqual(criteria));
  EXPECT_TRUE(copy.CriteriaDiffer(&sql));
  // Logical entries have no field; they compare by kind.
  TdaSQL a(nullptr), b(nullptr);
  EXPECT_FALSE(a.CriteriaDiffer(&b));
  a.InsertCriteria(0, dacrOR);
  b.InsertCriteria(0, dacrOR);
  EXPECT_FALSE(a.CriteriaDiffer(&b));
  b.Criteria(0)->SetCriteriaType(dacrNOT);
  EXPECT_TRUE(a.CriteriaDiffer(&b));
}

TEST_F(Criteria, DesignerTexts) {
  company.SetTableAlias("Customer");
  company.SetShowAllValues(true);
  TdaCriteria* criteria = Add(company, dacoNotInList, "A,B");
  EXPECT_EQ(sql.OperatorDisplayText(criteria), "Not In List");
  EXPECT_EQ(sql.CriteriaDisplayText(criteria), "Customer.Company  Not In List A,B");
  EXPECT_EQ(criteria->ShowAllValuesText(), "Yes");
  EXPECT_EQ(criteria->AutoSearchText(), "");
  EXPECT_EQ(criteria->MandatoryText(), "");
  const std::pair<TdaCriteriaType, const char*> logical[] = {
      {dacrOR, "OR"}, {dacrNOT, "NOT"}, {dacrBegin, "begin"}, {dacrEnd, "end"}};
  for (const auto& [type, text] : logical) EXPECT_EQ(sql.CriteriaDisplayText(sql.InsertCriteria(0, type)), text);
  EXPECT_EQ(daCriteriaOperatorDisplayText(dacoLessThanOrEqualTo), "<=");
  EXPECT_EQ(daCriteriaOperatorDisplayText(dacoBlank), "Blank");
}

}  // namespace criteriatest
