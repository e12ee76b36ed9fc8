// Which clause a criterion on a total lands in: a boolean group that tests a total goes to HAVING
// whole, NOTs, ORs and parentheses with it; one that tests a total and a field under one OR or
// NOT is refused naming the cause, before the engine is asked. Every text runs on the shop
// folder against a hand-written reference query.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/tests/AdsShop.h"
#include "report/foundation/ReportErrors.h"

namespace havingtest {

using Lines = std::vector<String>;

class HavingClause : public testing::Test {
 public:
  void SetUp() override {
    sql.SetSession(&session);
    sql.SetDatabaseName("Shop");
    sql.SetDatabaseType(dtADS);
    sql.SetSQLType(sqSQL2);
  }

  // Company and the Sum of Amount over customer + orders, grouped by Company.
  void BuildTotals() {
    TdaTable* customer = sql.AddTableByName("customer");
    orders = sql.AddTableByName("orders");
    sql.JoinOnCommonFieldNames(customer, orders);
    custNo = sql.CreateFieldForTable(customer, "CustNo");
    sql.AddSelectFieldByName(customer, "Company");
    std::unique_ptr<TdaField> amount = sql.CreateFieldForTable(orders, "Amount");
    auto* sum = new TdaCalculation(nullptr);
    sum->Assign(amount.get());
    sum->SetCalcType(dacaSum);
    sum->SetSQLFieldName("Total");
    sum->SetChildType(daCalculationChildType);
    sum->SetParent(&sql);
    sql.SyncGroupByFields();
  }

  // The entries: A for Sum > 100, B for Sum < 30, c for CustNo <> 7, d for CustNo <> 1, "|"
  // OR, "!" NOT, "(" and ")".
  void Enter(const char* aEntries) {
    sql.FreeCriteria();
    for (const char* p = aEntries; *p; ++p) {
      auto where = [&](TdaField* aField, TdaCriteriaOperatorType aOperator, const char* aValue) {
        TdaCriteria* criteria = sql.AddCriteria(aField);
        criteria->SetOperator(aOperator);
        criteria->SetValue(aValue);
      };
      switch (*p) {
        case '|': sql.InsertCriteria(sql.CriteriaCount(), dacrOR); break;
        case '!': sql.InsertCriteria(sql.CriteriaCount(), dacrNOT); break;
        case '(': sql.InsertCriteria(sql.CriteriaCount(), dacrBegin); break;
        case ')': sql.InsertCriteria(sql.CriteriaCount(), dacrEnd); break;
        case 'A': where(sql.Calculations(0), dacoGreaterThan, "100"); break;
        case 'B': where(sql.Calculations(0), dacoLessThan, "30"); break;
        case 'c': where(custNo.get(), dacoNotEqual, "7"); break;
        case 'd': where(custNo.get(), dacoNotEqual, "1"); break;
      }
    }
    sql.SetModified();
  }

  // The clause that begins with the keyword, its lines joined without their indent; empty for none.
  String Clause(const String& aKeyword) {
    TStringList* text = sql.SQLText();
    String clause;
    bool in = false;
    for (int i = 0; i < text->Count(); ++i) {
      const String line = (*text)[i];
      if (line.rfind(aKeyword, 0) == 0) {
        in = true;
        clause = line;
      } else if (in && line[0] == ' ') {
        clause += line.substr(aKeyword.size());
      } else {
        in = false;
      }
    }
    return clause;
  }

  static Lines Sorted(Lines aRows) {
    std::sort(aRows.begin(), aRows.end());
    return aRows;
  }

  AdsShop& shop = AdsShop::Instance();
  TdaADSSession session{nullptr};
  TdaSQL sql{nullptr};
  TdaTable* orders = nullptr;
  std::unique_ptr<TdaField> custNo;
};

TEST_F(HavingClause, ABooleanGroupOnTotalsGoesToHavingWholeAndRunsAsTheReference) {
  BuildTotals();
  const String reference =
      "SELECT c.Company, SUM(o.Amount) FROM customer c, orders o WHERE o.CustNo = c.CustNo";
  struct Case {
    const char* entries;
    const char* where;   // after the join, empty for none
    const char* having;  // empty for none
    const char* referenceWhere;
    const char* referenceHaving;
  };
  const Case cases[] = {
      {"A|B", "", "HAVING ( SUM(orders.Amount) > 100 ) OR ( SUM(orders.Amount) < 30 )", "",
       "SUM(o.Amount) > 100 OR SUM(o.Amount) < 30"},
      {"!A", "", "HAVING  NOT ( SUM(orders.Amount) > 100 )", "", "NOT SUM(o.Amount) > 100"},
      {"(A|B)c", "WHERE ( customer.CustNo <> 7 )",
       "HAVING (( SUM(orders.Amount) > 100 ) OR ( SUM(orders.Amount) < 30 ))", " AND c.CustNo <> 7",
       "SUM(o.Amount) > 100 OR SUM(o.Amount) < 30"},
      {"c!(A|B)", "WHERE ( customer.CustNo <> 7 )",
       "HAVING  NOT (( SUM(orders.Amount) > 100 ) OR ( SUM(orders.Amount) < 30 ))", " AND c.CustNo <> 7",
       "NOT (SUM(o.Amount) > 100 OR SUM(o.Amount) < 30)"},
      // AND inside parentheses as around them: the group splits.
      {"(cA)d", "WHERE (( customer.CustNo <> 7 )) AND ( customer.CustNo <> 1 )", "HAVING ( SUM(orders.Amount) > 100 )",
       " AND c.CustNo <> 7 AND c.CustNo <> 1", "SUM(o.Amount) > 100"},
      {"(c|d)(A|B)", "WHERE (( customer.CustNo <> 7 ) OR ( customer.CustNo <> 1 ))",
       "HAVING (( SUM(orders.Amount) > 100 ) OR ( SUM(orders.Amount) < 30 ))",
       " AND (c.CustNo <> 7 OR c.CustNo <> 1)", "SUM(o.Amount) > 100 OR SUM(o.Amount) < 30"},
      // Two OR groups on totals keep their parentheses: AND binds closer than OR.
      {"(A|B)(B|A)", "",
       "HAVING (( SUM(orders.Amount) > 100 ) OR ( SUM(orders.Amount) < 30 )) AND (( SUM(orders.Amount) < 30 ) OR ( "
       "SUM(orders.Amount) > 100 ))",
       "", "(SUM(o.Amount) > 100 OR SUM(o.Amount) < 30) AND (SUM(o.Amount) < 30 OR SUM(o.Amount) > 100)"},
      // An OR with nothing on one side joins nothing.
      {"|A", "", "HAVING ( SUM(orders.Amount) > 100 )", "", "SUM(o.Amount) > 100"},
      {"A|", "", "HAVING ( SUM(orders.Amount) > 100 )", "", "SUM(o.Amount) > 100"},
  };
  for (const Case& c : cases) {
    Enter(c.entries);
    EXPECT_EQ(sql.CriteriaProblem(), "") << c.entries;
    EXPECT_EQ(Clause("WHERE "), c.where) << c.entries;
    EXPECT_EQ(Clause("HAVING "), c.having) << c.entries;
    const Lines rows = Sorted(AdsShop::Rows(sql.SQLText()->Text()));
    const Lines expected = Sorted(AdsShop::Rows(reference + c.referenceWhere + " GROUP BY c.Company" +
                                                (c.referenceHaving[0] ? String(" HAVING ") + c.referenceHaving
                                                                      : String())));
    EXPECT_FALSE(expected.empty()) << c.entries;
    EXPECT_EQ(rows, expected) << c.entries;
  }
}

TEST_F(HavingClause, ATotalAndAFieldUnderOneOrOrNotAreRefusedNamingTheCause) {
  BuildTotals();
  const String cause =
      "\" cannot run. A condition on a calculation cannot share an OR or a NOT with a condition on a field; join them with AND.";
  struct Case {
    const char* entries;
    const char* criterion;
  };
  const Case cases[] = {
      {"A|c", "Sum(orders.Amount)  > 100"},
      {"c|B", "Sum(orders.Amount)  < 30"},
      {"!(cA)", "Sum(orders.Amount)  > 100"},
      {"d(c|(AB))", "Sum(orders.Amount)  > 100"},
      // AND binds closer than OR: c OR (d AND (A OR B)).
      {"c|d(A|B)", "Sum(orders.Amount)  > 100"},
  };
  for (const Case& c : cases) {
    Enter(c.entries);
    EXPECT_EQ(sql.CriteriaProblem(), String("The search condition \"") + c.criterion + cause) << c.entries;
    // The text still reads; the check through the session shows the cause and asks nothing.
    EXPECT_NO_THROW(sql.SQLText());
    std::vector<String> asked;
    TModalResponderScope responder([&](TModalRequest& r) {
      asked.push_back(r.Text);
      r.Result = mrOk;
    });
    EXPECT_FALSE(sql.CheckSQL());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Invalid SQL statement.\r\n\r\n" + sql.CriteriaProblem());
  }
}

TEST_F(HavingClause, ACriterionOnACalculationFollowsItsFunction) {
  BuildTotals();
  Enter("A");
  TdaCalculation* total = sql.Calculations(0);
  sql.Criteria(0)->Field()->SetMandatory(true);
  // What the Calcs tab does to a calculation: its function, then the alias that follows it.
  struct Step {
    TdaCalcType function;
    const char* expression;
    const char* having;
    const char* reference;
  };
  const Step steps[] = {
      {dacaMax, "", "HAVING ( MAX(orders.Amount) > 100 )", "MAX(o.Amount) > 100"},
      {dacaAvg, "", "HAVING ( AVG(orders.Amount) > 100 )", "AVG(o.Amount) > 100"},
      {dacaExpression, "MAX(orders.Amount) + 1", "HAVING ( MAX(orders.Amount) + 1 > 100 )", "MAX(o.Amount) + 1 > 100"},
  };
  for (const Step& step : steps) {
    total->SetCalcType(step.function);
    total->SetExpression(step.expression);
    total->SetAlias(CalcDisplayText(total));
    sql.MakeUniqueFieldAlias(total, true);
    sql.SetModified();
    ASSERT_EQ(sql.CriteriaCount(), 1);
    EXPECT_EQ(Clause("HAVING "), step.having) << step.having;
    EXPECT_TRUE(sql.Criteria(0)->Field()->Mandatory()) << "the criterion's own setting stays";
    const Lines expected = Sorted(AdsShop::Rows(
        String("SELECT c.Company, SUM(o.Amount) FROM customer c, orders o WHERE o.CustNo = c.CustNo GROUP BY "
               "c.Company HAVING ") +
        step.reference));
    EXPECT_FALSE(expected.empty()) << step.having;
    // The first column of the rows: the companies kept.
    Lines companies;
    for (const String& row : Sorted(AdsShop::Rows(sql.SQLText()->Text()))) companies.push_back(row.substr(0, row.find('|')));
    Lines expectedCompanies;
    for (const String& row : expected) expectedCompanies.push_back(row.substr(0, row.find('|')));
    EXPECT_EQ(companies, expectedCompanies) << step.having;
  }
}

// An expression tests a total by the calls in it as the engine reads them, the function's name
// and its number of arguments: "SUM (x)" with a blank, TOTAL, a total inside another function
// or after a comment go to HAVING, where the engine takes them.
TEST_F(HavingClause, AnExpressionCallingATotalGoesToHaving) {
  BuildTotals();
  Enter("A");
  TdaCalculation* total = sql.Calculations(0);
  total->SetCalcType(dacaExpression);
  const Lines expected = Sorted(AdsShop::Rows(
      "SELECT c.Company FROM customer c, orders o WHERE o.CustNo = c.CustNo GROUP BY c.Company HAVING SUM(o.Amount) > "
      "100"));
  ASSERT_FALSE(expected.empty());
  for (const char* expression : {"SUM (orders.Amount)", "TOTAL(orders.Amount)", "sum\t(orders.Amount)",
                                 "SUM/* a note */(orders.Amount)", "COALESCE(SUM(orders.Amount), 0)",
                                 "\"Sum\"(orders.Amount)", "MAX(SUM(orders.Amount), 0)"}) {
    SCOPED_TRACE(expression);
    total->SetExpression(expression);
    total->SetAlias(CalcDisplayText(total));
    sql.MakeUniqueFieldAlias(total, true);
    sql.SetModified();
    EXPECT_EQ(Clause("WHERE "), "");
    EXPECT_NE(Clause("HAVING ").find("> 100"), String::npos) << Clause("HAVING ");
    Lines companies;
    for (const String& row : Sorted(AdsShop::Rows(sql.SQLText()->Text()))) companies.push_back(row.substr(0, row.find('|') + 1));
    EXPECT_EQ(companies, expected);
  }
}

// A plain function of the same name is no total: the two-argument MAX and MIN, a name in a
// text. Over a query with no GROUP BY (only the calculation selected) the
// criterion stays in WHERE and gives every row that matches, as the engine gives them.
TEST_F(HavingClause, AnExpressionCallingNoTotalStaysInWhere) {
  TdaTable* ordersTable = sql.AddTableByName("orders");
  std::unique_ptr<TdaField> amount = sql.CreateFieldForTable(ordersTable, "Amount");
  auto* calculation = new TdaCalculation(nullptr);
  calculation->Assign(amount.get());
  calculation->SetCalcType(dacaExpression);
  calculation->SetSQLFieldName("Reckoned");
  calculation->SetChildType(daCalculationChildType);
  calculation->SetParent(&sql);
  TdaCriteria* criteria = sql.AddCriteria(calculation);
  criteria->SetOperator(dacoGreaterThan);
  criteria->SetValue("40");
  struct Case {
    const char* expression;
    const char* reference;  // the same expression over the alias o
  };
  const Case cases[] = {
      {"MAX(orders.Amount, 0)", "MAX(o.Amount, 0)"},
      {"min ( orders.Amount , 100 )", "min ( o.Amount , 100 )"},
      {"COALESCE(orders.Amount, 0) * Max(1, 2) / 2", "COALESCE(o.Amount, 0) * Max(1, 2) / 2"},
      {"CASE WHEN 'SUM(x)' <> '' THEN orders.Amount END", "CASE WHEN 'SUM(x)' <> '' THEN o.Amount END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    calculation->SetExpression(c.expression);
    calculation->SetAlias(CalcDisplayText(calculation));
    sql.MakeUniqueFieldAlias(calculation, true);
    sql.SetModified();
    EXPECT_EQ(Clause("HAVING "), "");
    EXPECT_NE(Clause("WHERE ").find("> 40"), String::npos) << Clause("WHERE ");
    const Lines expected =
        Sorted(AdsShop::Rows(String("SELECT ") + c.reference + " FROM orders o WHERE " + c.reference + " > 40"));
    EXPECT_GE(expected.size(), 3u);
    EXPECT_EQ(Sorted(AdsShop::Rows(sql.SQLText()->Text())), expected);
  }
}

}  // namespace havingtest
