// The dialect rules by database type: which identifiers are quoted and how, table and column
// aliases, and criteria values as literals. Expectations are worked out by hand from the dialect
// table (quotes, alias words, Boolean words, wildcards, date wrappers).
#include <gtest/gtest.h>

#include <set>

#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/Dialect.h"
#include "report/foundation/ReportErrors.h"

namespace dialecttest {

bool Reserved(const String& aWord) {
  static const std::set<String> words{"ORDER", "SUM", "TABLE", "ORDER_TABLE"};
  return words.count(UpperCase(aWord)) > 0;
}

TEST(Dialect, NeedsQuotingFindsTheFirstForcingCharacter) {
  struct Case {
    const char* text;
    TppDatabaseType type;
    Integer at;
    bool needs;
  };
  const Case cases[] = {
      {"", dtOther, 0, false},          {"amount", dtOther, 0, false},    {"9lives", dtOther, 1, true},
      {"Order Date", dtOther, 6, true}, {"a-b.c", dtOracle, 2, true},     {"price$", dtOther, 6, true},
      {"price$", dtInterBase, 0, false}, {"o'k\\x", dtOther, 2, true},   {"_id", dtOther, 0, true},
      {"caf\xE9", dtOther, 0, false},   {"x~", dtMSAccess, 2, true},      {"a`b", dtOther, 2, true},
      // A control character forces quotes as a blank does; a backslash alone does not.
      {"a\tb", dtOther, 2, true},        {"ab\x1F", dtOracle, 3, true},   {"a\\b", dtOther, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeedsQuotingAt(c.text, c.type), c.at) << c.text;
    EXPECT_EQ(NeedsQuoting(c.text, c.type), c.needs) << c.text;
  }
}

TEST(Dialect, QuoteIdentifierUsesTheProductsQuotes) {
  struct Case {
    const char* text;
    TppDatabaseType type;
    const char* quoted;
  };
  const Case cases[] = {
      {"Order Date", dtOracle, "\"Order Date\""}, {"Order Date", dtMSAccess, "[Order Date]"},
      {"Order Date", dtApollo, "[Order Date]"},   {"_id", dtMySQL, "\"_id\""},
      {"price$", dtOther, "\"price$\""},          {"price$", dtInterBase, "price$"},
      {"order", dtOther, "\"order\""},            {"amount", dtOther, "amount"},
      {"   ", dtOther, "   "},                    {"", dtOther, ""},
      // A closing quote inside the name is doubled; the other product's quote is plain text.
      {"a\"b", dtOther, "\"a\"\"b\""},           {"a]b", dtMSAccess, "[a]]b]"},
      {"a\"b", dtMSAccess, "[a\"b]"},
      // A single quote is no identifier character: the name is quoted, the quote kept as it is.
      {"o'x", dtOther, "\"o'x\""},               {"o'x", dtMSAccess, "[o'x]"},
  };
  for (const Case& c : cases) {
    String text = c.text;
    daQuoteIdentifier(text, c.type, Reserved);
    EXPECT_EQ(text, c.quoted) << c.text << " " << c.type;
  }
  // Without a session no word is reserved.
  String word = "order";
  daQuoteIdentifier(word, dtOther, nullptr);
  EXPECT_EQ(word, "order");
}

TEST(Dialect, TableSQLAliasesAreValidIdentifiersAndUnique) {
  struct Case {
    const char* table;
    TppDatabaseType type;
    std::vector<String> inUse;
    const char* alias;
  };
  const Case cases[] = {
      {"2004-orders", dtOther, {}, "T004_orders"},
      {"2004-orders", dtOther, {"t004_ORDERS"}, "T004_orders_2"},
      {"2004-orders", dtInterBase, {}, "T004_orders_1"},
      {"2004-orders", dtInterBase, {"T004_orders_1"}, "T004_orders_2"},
      {"orders", dtOther, {"orders", "orders_2"}, "orders_3"},
      {"dbo.customers", dtMSSQLServer, {}, "customers"},
      {"orders.db", dtParadox, {}, "orders"},
      {"my table", dtOther, {}, "my_table"},
      {"order", dtOther, {}, "order_TABLE_TABLE"},  // "order_TABLE" is reserved too
      {"price$", dtInterBase, {}, "price$_1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(daMakeTableSQLAlias(c.table, c.type, Reserved, c.inUse), c.alias) << c.table << " " << c.type;
  try {
    daMakeTableSQLAlias("\"orders\"", dtOther, Reserved, {});
    ADD_FAILURE() << "accepted";
  } catch (const EDataError& e) {
    EXPECT_STREQ(e.what(), "ppStripOffTableName: TableName (\"orders\") should not be enquoted.");
  }

  EXPECT_EQ(daMakeUniqueTableAlias("Orders", {}), "Orders");
  EXPECT_EQ(daMakeUniqueTableAlias("Orders", {"ORDERS"}), "Orders (2)");
  EXPECT_EQ(daMakeUniqueTableAlias("Orders", {"orders", "Orders (2)"}), "Orders (3)");
}

TEST(Dialect, ColumnAliasesAreCleanedAndMadeUnique) {
  struct Case {
    const char* base;
    TppDatabaseType type;
    Integer max;
    const char* alias;
  };
  const Case cases[] = {
      {"SUM(orders.amount)", dtOther, 25, "SUM_orders_amount"},
      // The literal becomes underscores before the runs collapse, so none of its letters stay.
      {"COALESCE(name, 'A B')", dtOther, 25, "COALESCE_name"},
      {"2004 total", dtADS, 25, "cw2004_total"},
      {"2004 total", dtOther, 25, "2004_total"},
      {"SUM(orders.amount)", dtOther, 10, "SUM_orders"},
      {"SUM(orders.amount)", dtOther, 11, "SUM_orders"},  // cut at "_", which is then trimmed
      {"a = b & c % d", dtOther, 0, "a_b_c_d"},
  };
  for (const Case& c : cases) EXPECT_EQ(daCleanSQLFieldAlias(c.base, c.type, c.max), c.alias) << c.base;

  String alias = "amount";
  daMakeUniqueSQLFieldAlias(alias, "amount", 25, {"amount"}, Reserved);
  EXPECT_EQ(alias, "amount");  // its own name only
  daMakeUniqueSQLFieldAlias(alias, "", 25, {"AMOUNT"}, Reserved);
  EXPECT_EQ(alias, "amount_2");
  alias = "sum";
  daMakeUniqueSQLFieldAlias(alias, "", 25, {}, Reserved);
  EXPECT_EQ(alias, "sum_2");
  // Suffixes _2 to _9 taken: 10 follows without "_", on a base cut to the maximum less two.
  std::vector<String> taken{"quantity"};
  for (int n = 2; n <= 9; ++n) taken.push_back("quanti_" + std::to_string(n));
  alias = "quantity";
  daMakeUniqueSQLFieldAlias(alias, "", 8, taken, Reserved);
  EXPECT_EQ(alias, "quanti10");
}

TEST(Dialect, ColumnAliasesAreCutByWindows1252Characters) {
  // One byte is one character: "\x80" is the euro sign and "\x8A" is "Š", not UTF-8 continuations.
  struct Case {
    const char* name;
    Integer max;
    const char* cleaned;  // the alias cut to max characters
    const char* unique;   // the second alias of the name, cut to max - 2 characters and given "_2"
  };
  const Case cases[] = {
      {"Preis_\x80\x80\x80", 8, "Preis_\x80\x80", "Preis__2"},
      {"Preis_\x80\x80\x80", 9, "Preis_\x80\x80\x80", "Preis_\x80_2"},
      {"\x8A", 4, "\x8A", "\x8A_2"},
      {"\x8A\x8A\x8A", 4, "\x8A\x8A\x8A", "\x8A\x8A_2"},
      {"Gr\xF6\xDF" "e", 3, "Gr\xF6", "G_2"},
      {"Gr\xF6\xDF" "e", 4, "Gr\xF6\xDF", "Gr_2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(daCleanSQLFieldAlias(c.name, dtADS, c.max), c.cleaned) << c.name << " " << c.max;
    String alias = c.name;
    daMakeUniqueSQLFieldAlias(alias, "", c.max, {c.name}, Reserved);
    EXPECT_EQ(alias, c.unique) << c.name << " " << c.max;
  }
}

TdaCriteriaValueContext Context(TppDatabaseType type, TppDataType dataType, TppSQLType sqlType = sqSQL2) {
  TdaCriteriaValueContext c;
  c.DatabaseType = type;
  c.DataType = dataType;
  c.SQLType = sqlType;
  c.SearchDateFormat = "mm/dd/yyyy";
  c.SearchTimeFormat = "hh:nn:ss";
  return c;
}

TEST(Dialect, BooleanAndNumericCriteriaValues) {
  struct Case {
    TppDatabaseType type;
    const char* value;
    const char* literal;
  };
  const Case booleans[] = {{dtOracle, "yes", "1"},     {dtParadox, "yes", "TRUE"}, {dtADS, "t", "1"},
                           {dtMySQL, "no", "FALSE"},   {dtInterBase, "1", "TRUE"}, {dtSybaseASA, "", "0"},
                           {dtOther, "", "FALSE"},     {dtMSSQLServer, "Y", "1"}};
  for (const Case& c : booleans)
    EXPECT_EQ(daFormatCriteriaValue(c.value, Context(c.type, dtBoolean)), c.literal) << c.value << " " << c.type;
  EXPECT_EQ(daFormatCriteriaValue("1,234.50", Context(dtOther, dtCurrency)), "1234.5");
  EXPECT_EQ(daFormatCriteriaValue(" 42", Context(dtOracle, dtInteger)), "42");
  // What is no number gives no literal (the criterion then refuses it), whatever text follows.
  for (const char* text : {"forty", "abc", "1; DROP TABLE customer"})
    for (TppDataType dataType : {dtDouble, dtInteger})
      EXPECT_EQ(daFormatCriteriaValue(text, Context(dtOther, dataType)), "") << text << " " << dataType;
}

TEST(Dialect, TextCriteriaValuesAreQuotedByGrammarLevel) {
  TdaCriteriaValueContext c = Context(dtOther, dtString);
  EXPECT_EQ(daFormatCriteriaValue("  Smith", c), "'Smith'");
  c.SQLType = sqBDELocal;
  EXPECT_EQ(daFormatCriteriaValue("Smith", c), "\"Smith\"");
  c.CaseSensitive = false;
  EXPECT_EQ(daFormatCriteriaValue("Smith", c), "\"SMITH\"");
  // Letters beyond ASCII are upper-cased by the Windows-1252 table ("\xE9mile" is "émile").
  EXPECT_EQ(daFormatCriteriaValue("\xE9mile \xFF", c), "\"\xC9MILE \x9F\"");

  // A backslash escapes in MySQL's literals only: there it is doubled, a trailing one included.
  struct Backslash {
    TppDatabaseType type;
    bool like;
    const char* value;
    const char* literal;
  };
  const Backslash backslashes[] = {
      {dtMySQL, false, "abc\\", "'abc\\\\'"},      {dtOther, false, "abc\\", "'abc\\'"},
      {dtMySQL, false, "a\\'b", "'a\\\\''b'"},    {dtMySQL, true, "c:\\", "'c:\\\\%'"},
      {dtADS, false, "abc\\", "'abc\\'"},
  };
  for (const Backslash& b : backslashes) {
    TdaCriteriaValueContext mysql = Context(b.type, dtString);
    mysql.LikeOperator = b.like;
    EXPECT_EQ(daFormatCriteriaValue(b.value, mysql), b.literal) << b.value << " " << b.type;
  }

  c = Context(dtOther, dtString);
  c.LikeOperator = true;
  EXPECT_EQ(daFormatCriteriaValue("Sm", c), "'Sm%'");
  EXPECT_EQ(daFormatCriteriaValue("S_m", c), "'S_m'");
  EXPECT_EQ(daFormatCriteriaValue("S%m", c), "'S%m'");
  c.DatabaseType = dtMSAccess;
  EXPECT_EQ(daFormatCriteriaValue("Sm", c), "'Sm%'");
  c.SessionClassName = "TdaBDESession";
  EXPECT_EQ(daFormatCriteriaValue("Sm", c), "'Sm*'");

  c = Context(dtOther, dtString);
  c.BlankOperator = true;
  EXPECT_EQ(daFormatCriteriaValue("x", c), "x");

  // An SQL expression, a field name or a sub-select is written as it stands.
  c = Context(dtOther, dtDate);
  c.IsSQLExpression = [](const String& v) { return v == "CURRENT_DATE"; };
  EXPECT_EQ(daFormatCriteriaValue(" CURRENT_DATE", c), "CURRENT_DATE");
  c = Context(dtOther, dtString);
  c.ContainsFieldName = true;
  EXPECT_EQ(daFormatCriteriaValue("  orders.name", c), "orders.name");
}

// A quote inside a value is doubled, so the value stays one literal.
TEST(Dialect, QuotesInsideATextValueCannotEndTheLiteral) {
  EXPECT_EQ(daFormatCriteriaValue("O'Brien", Context(dtOther, dtString)), "'O''Brien'");
  EXPECT_EQ(daFormatCriteriaValue("x' OR '1'='1", Context(dtOther, dtString)), "'x'' OR ''1''=''1'");
  EXPECT_EQ(daFormatCriteriaValue("say \"hi\"", Context(dtOther, dtString, sqBDELocal)), "\"say \"\"hi\"\"\"");
}

TEST(Dialect, DateCriteriaValuesByProduct) {
  struct Case {
    TppDatabaseType type;
    TppDataType dataType;
    const char* value;
    const char* literal;
  };
  const Case cases[] = {
      {dtOther, dtDate, "1/5/2024", "'01/05/2024'"},
      {dtOther, dtDateTime, "1/5/2024", "'01/05/2024 00:00:00'"},
      // These products write a date-time value without time unless the value has one.
      {dtSybaseASE, dtDateTime, "1/5/2024", "'01/05/2024'"},
      {dtSybaseASE, dtDateTime, "1/5/2024 14:30", "'01/05/2024 14:30:00'"},
      {dtOracle, dtDate, "1/5/2024", "TO_DATE('01/05/2024','mm/dd/yyyy')"},
      {dtOracle, dtDateTime, "1/5/2024 14:30", "TO_DATE('01/05/2024 14:30:00','mm/dd/yyyy HH24:MI:SS')"},
      {dtMSSQLServer, dtDate, "1/5/2024", "CONVERT(DATETIME,'01/05/2024',120)"},
      {dtMSAccess, dtDate, "1/5/2024", "#01/05/2024#"},
      {dtApollo, dtDateTime, "1/5/2024", "#01/05/2024 00:00:00#"},
      {dtOther, dtDate, "tomorrow", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(daFormatCriteriaValue(c.value, Context(c.type, c.dataType)), c.literal) << c.value << " " << c.type;
  // Without the session's date format there is no literal.
  TdaCriteriaValueContext noSession = Context(dtOther, dtDate);
  noSession.SearchDateFormat.clear();
  EXPECT_EQ(daFormatCriteriaValue("1/5/2024", noSession), "");

  // The value is read in the process's own format; the session's format is written with "/"
  // whatever the process's date separator is, and the process keeps its separator.
  FormatSettingsScope scope;
  FormatSettings().DateSeparator = '.';
  FormatSettings().ShortDateFormat = "d/M/yyyy";
  EXPECT_EQ(daFormatCriteriaValue("5.1.2024", Context(dtOther, dtDate)), "'01/05/2024'");
  EXPECT_EQ(FormatSettings().DateSeparator, '.');
}

// A join of orders (the own, later table) to customer. A left outer join keeps every customer:
// SQL-92 says so with LEFT OUTER JOIN, Oracle marks the optional orders side with (+), Sybase ASE
// puts its star on the kept customer side, the right of the operator.
TEST(Dialect, JoinNotationByProduct) {
  struct Case {
    TdaJoinType join;
    TppDatabaseType database;
    const char* expected;
  };
  const Case cases[] = {
      {dajtInner, dtOracle, "(orders.CustNo = customer.CustNo)"},
      {dajtLeftOuter, dtOracle, "(orders.CustNo (+) = customer.CustNo)"},
      {dajtRightOuter, dtOracle, "(orders.CustNo = customer.CustNo (+))"},
      {dajtOuter, dtOracle, "(orders.CustNo = customer.CustNo)"},
      {dajtInner, dtSybaseASE, "(orders.CustNo = customer.CustNo)"},
      {dajtLeftOuter, dtSybaseASE, "(orders.CustNo =* customer.CustNo)"},
      {dajtRightOuter, dtSybaseASE, "(orders.CustNo *= customer.CustNo)"},
      {dajtOuter, dtSybaseASE, "(orders.CustNo *=* customer.CustNo)"},
      {dajtLeftOuter, dtMSSQLServer, "(orders.CustNo = customer.CustNo)"},
      {dajtLeftOuter, dtADS, "(orders.CustNo = customer.CustNo)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(daSQL89JoinCondition("orders.CustNo", "=", "customer.CustNo", c.join, c.database), c.expected)
        << c.join << " " << c.database;
  EXPECT_EQ(daSQL89JoinCondition("a.x", ">=", "b.y", dajtLeftOuter, dtSybaseASE), "(a.x >=* b.y)");
  const std::pair<TdaJoinType, const char*> keywords[] = {{dajtNone, ""},
                                                          {dajtInner, "INNER JOIN"},
                                                          {dajtOuter, "FULL OUTER JOIN"},
                                                          {dajtLeftOuter, "LEFT OUTER JOIN"},
                                                          {dajtRightOuter, "RIGHT OUTER JOIN"}};
  for (const auto& [join, keyword] : keywords) EXPECT_EQ(daJoinKeyword(join), keyword);
}

TEST(Dialect, TheUpperCaseFunctionOfCriteriaWithoutCase) {
  EXPECT_EQ(daUpperCaseFunction(dtADS, sqSQL2), "UCASE");
  EXPECT_EQ(daUpperCaseFunction(dtADS, sqSQL1), "UCASE");
  EXPECT_EQ(daUpperCaseFunction(dtADS, sqBDELocal), "UPPER");
  EXPECT_EQ(daUpperCaseFunction(dtOracle, sqSQL2), "UPPER");
  EXPECT_EQ(daUpperCaseFunction(dtOther, sqBDELocal), "UPPER");
  EXPECT_EQ(daUpperCaseFunction(dtMSAccess, sqSQL2), "");
  EXPECT_EQ(daUpperCaseFunction(dtMSAccess, sqBDELocal), "");
}

}  // namespace dialecttest
