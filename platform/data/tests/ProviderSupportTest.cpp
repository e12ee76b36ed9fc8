// The class library's provider answers worked out from SQL texts and index definitions, and
// the base answers of a dataset that has neither SQL nor parameters.
#include <gtest/gtest.h>

#include "platform/data/DatabaseError.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/data/ProviderSupport.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

// A statement and the single table it works on. An empty table means that there is no single
// answer.
struct TableCase {
  const char* sql;
  const char* table;
};

class TableNameOfSql : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableNameOfSql, NamesTheOneTableOrNone) { EXPECT_EQ(GetTableNameFromSQL(GetParam().sql), GetParam().table); }

// The FROM of the outer statement counts: a sub-select in the column list is passed over, which
// gives C, and a FROM inside a literal or comment is ignored, which gives Z. Quotes and brackets
// are removed, but a qualifier such as pay. is kept. Two tables, a join, a derived table or a
// statement of another kind gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Statements, TableNameOfSql,
    ::testing::Values(TableCase{"SELECT * FROM GLCOST", "GLCOST"},
                      TableCase{"select EMPCODE, NAME from employee e where e.DEPT = :DEPT order by 1", "employee"},
                      TableCase{"SELECT * FROM \"P_HTRX.ADT\" WHERE PERIOD = :PERIOD", "P_HTRX.ADT"},
                      TableCase{"SELECT * FROM [My Table] AS t", "My Table"},
                      TableCase{"SELECT * FROM pay.GLCOST", "pay.GLCOST"},
                      TableCase{"SELECT (SELECT MAX(A) FROM B) FROM C", "C"},
                      TableCase{"SELECT 'FROM X' AS T FROM /* FROM Y */ Z -- FROM W", "Z"},
                      TableCase{"SELECT * FROM A, B WHERE A.K = B.K", ""},
                      TableCase{"SELECT * FROM A a JOIN B b ON a.K = b.K", ""},
                      TableCase{"SELECT * FROM A LEFT OUTER JOIN B ON A.K = B.K", ""},
                      TableCase{"SELECT * FROM (SELECT * FROM A) X", ""},
                      TableCase{"UPDATE GLCOST SET AMOUNT = 0", "GLCOST"},
                      TableCase{"INSERT INTO GLCOST (A) VALUES (1)", "GLCOST"},
                      TableCase{"DELETE FROM p_hist3 WHERE USERID = :U", "p_hist3"},
                      TableCase{"SELECT 1", ""}, TableCase{"", ""}, TableCase{"DROP TABLE X", ""}));

// Three fields are defined, so positions 1 to 3 are valid in ORDER BY and 4 is not.
class OrderBy : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.FieldDefs()->Add("EMPCODE", ftString, 8);
    ds.FieldDefs()->Add("NAME", ftString, 20);
    ds.FieldDefs()->Add("AMOUNT", ftFloat);
    ds.Open();
  }
  TMemDataSet ds;
};

// An ORDER BY becomes an index definition without a name. For "3 desc, 1 ASC;" position 3 is
// AMOUNT and position 1 is EMPCODE, so Fields is "AMOUNT;EMPCODE" and DescFields holds AMOUNT
// alone. A table alias in front of a field is dropped.
TEST_F(OrderBy, FieldsByNameOrPositionWithTheDescendingOnes) {
  struct Case {
    const char* sql;
    const char* fields;
    const char* desc;
  };
  for (const Case& c : {Case{"SELECT * FROM E ORDER BY NAME", "NAME", ""},
                        Case{"SELECT * FROM E e ORDER BY e.NAME DESC, EMPCODE", "NAME;EMPCODE", "NAME"},
                        Case{"SELECT * FROM E ORDER BY 3 desc, 1 ASC;", "AMOUNT;EMPCODE", "AMOUNT"},
                        Case{"SELECT * FROM (SELECT * FROM X ORDER BY Q) ORDER BY \"NAME\"", "NAME", ""}}) {
    std::unique_ptr<TIndexDef> def = GetIndexForOrderBy(c.sql, &ds);
    // Ends the test on null, because the definition is dereferenced right below.
    ASSERT_TRUE(def) << c.sql;
    EXPECT_EQ(def->Fields(), c.fields) << c.sql;
    EXPECT_EQ(def->DescFields(), c.desc) << c.sql;
    EXPECT_TRUE(def->Name().empty());
  }
  // These give no definition: there is no ORDER BY, it sorts by an expression, its position is
  // past the last field, or it belongs to a sub-select only.
  for (const char* none : {"SELECT * FROM E", "SELECT * FROM E ORDER BY UPPER(NAME)", "SELECT * FROM E ORDER BY 4",
                           "SELECT * FROM (SELECT * FROM X ORDER BY Q) T"})
    EXPECT_FALSE(GetIndexForOrderBy(none, &ds)) << none;
}

// One shared option is enough to be selected: PK matches on ixUnique although ixPrimary was not
// asked for. An empty set of options selects everything, including BYNAME, which has no options.
TEST(IndexDefsSelection, CopiesTheDefinitionsWithAnyOfTheOptions) {
  TMemDataSet ds;
  TIndexDefs defs(&ds);
  defs.Add("PK", "EMPCODE", TIndexOptions{ixPrimary, ixUnique});
  defs.Add("BYNAME", "NAME", TIndexOptions{});
  defs.Add("DOWN", "AMOUNT", TIndexOptions{ixDescending});
  defs.SetUpdated(true);
  // Puts a semicolon after each name, so one comparison covers the number, the order and the names
  // of the copies.
  auto names = [](const TIndexDefs& list) {
    String all;
    for (int i = 0; i < list.Count(); ++i) all += list.Items(i)->Name() + ";";
    return all;
  };
  EXPECT_EQ(names(*GetIndexDefs(&defs, TIndexOptions{})), "PK;BYNAME;DOWN;");
  EXPECT_EQ(names(*GetIndexDefs(&defs, TIndexOptions{ixUnique, ixDescending})), "PK;DOWN;");
  EXPECT_EQ(names(*GetIndexDefs(&defs, TIndexOptions{ixCaseInsensitive})), "");
  EXPECT_EQ(GetIndexDefs(&defs, TIndexOptions{ixPrimary})->Items(0)->Fields(), "EMPCODE");
}

TEST(ProviderBase, ADatasetWithoutSqlAnswersAsSuch) {
  TMemDataSet ds;
  ds.SetName("Mem");
  ds.FieldDefs()->Add("EMPCODE", ftString, 8);
  ds.FieldDefs()->Add("LINE", ftInteger);
  ds.FieldDefs()->Add("NAME", ftString, 20);
  ds.Open();
  EXPECT_FALSE(ds.PSIsSQLBased());
  EXPECT_FALSE(ds.PSIsSQLSupported());
  EXPECT_FALSE(ds.PSInTransaction());
  EXPECT_EQ(ds.PSGetQuoteChar(), "\"");
  EXPECT_EQ(ds.PSGetTableName(), "");
  EXPECT_EQ(ds.PSGetParams(), nullptr);
  EXPECT_FALSE(ds.PSGetDefaultOrder());
  EXPECT_FALSE(ds.PSUpdateRecord(ukModify, &ds));
  // The key is the fields flagged as key fields, in field order.
  EXPECT_EQ(ds.PSGetKeyFields(), "");
  // NAME is flagged before EMPCODE, yet EMPCODE comes first in the answer because it was defined
  // first.
  ds.FieldByName("NAME")->SetProviderFlags(TProviderFlags{pfInUpdate, pfInKey});
  ds.FieldByName("EMPCODE")->SetProviderFlags(TProviderFlags{pfInKey});
  EXPECT_EQ(ds.PSGetKeyFields(), "EMPCODE;NAME");
  // LINE was not touched, so this shows the flags a field starts with.
  EXPECT_TRUE(ds.FieldByName("LINE")->ProviderFlags() == (TProviderFlags{pfInUpdate, pfInWhere}));
  // Both lists start with a field in them, so finding them empty afterwards shows that the call
  // cleared them.
  std::vector<TField*> master{ds.Fields()->Fields(0)}, detail{ds.Fields()->Fields(1)};
  ds.GetProviderAttributes(master, detail);
  EXPECT_TRUE(master.empty() && detail.empty());

  TParams params;
  ds.PSSetParams(&params);  // none given: nothing to refuse
  params.CreateParam(ftInteger, "P", ptInput);
  // Gives the message of the database error an action raises, or an empty string if it raises
  // none, so a missing exception fails the comparison too.
  auto message = [](auto action) {
    try {
      action();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return String();
  };
  // The same call passed above with an empty list. It is refused now because the list holds one
  // parameter.
  EXPECT_EQ(message([&] { ds.PSSetParams(&params); }), "Mem: The dataset takes no parameters");
  EXPECT_EQ(message([&] { ds.PSExecute(); }), "Mem: The dataset cannot execute commands");
  EXPECT_EQ(message([&] { ds.PSExecuteStatement("DELETE FROM X", nullptr, nullptr); }),
            "Mem: The dataset cannot run SQL statements");
}

}  // namespace
