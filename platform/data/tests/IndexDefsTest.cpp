// Index definitions: finding by name and by fields with the two-pass rule.
#include <gtest/gtest.h>

#include "platform/data/IndexDefs.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

// The order is part of the test data: the cases below depend on which definition comes first, and
// AssignCopiesEveryDefinition reaches PK, BYNAME and UPNAME by the positions 0, 1 and 4.
void Fill(TIndexDefs& defs) {
  defs.Add("PK", "EMPCODE", {ixPrimary, ixUnique});
  defs.Add("BYNAME", "NAME;AGE", {});
  defs.Add("BYNAMECI", "NAME", {ixCaseInsensitive});
  defs.Add("AGEDESC", "AGE", {ixDescending});
  defs.Add("UPNAME", "UPPER(NAME)", {ixExpression});
  defs.Add("BYAGE", "AGE;NAME;EMPCODE", {});
  defs.Add("PERIOD", "EMPCODE;PERIOD;CYCLE", {ixCaseInsensitive});
}

struct FieldsCase {
  const char* fields;
  bool caseInsensitive;
  const char* expected;  // null: no index serves
};

class IndexForFields : public ::testing::TestWithParam<FieldsCase> {};

// Each case starts from a fresh list of seven definitions. EMPCODE without regard to case passes
// over PK, which lacks ixCaseInsensitive, and ends at PERIOD through its first field.
TEST_P(IndexForFields, ExactListFirstThenLeadingFields) {
  TMemDataSet ds;
  TIndexDefs defs(&ds);
  Fill(defs);
  const FieldsCase& c = GetParam();
  TIndexDef* def = defs.GetIndexForFields(c.fields, c.caseInsensitive);
  if (!c.expected) {
    // The streamed name is evaluated only when the check fails, so a null def is not dereferenced
    // here.
    EXPECT_EQ(def, nullptr) << def->Name();
  } else {
    // ASSERT leaves the test at once on null, which keeps the next line from dereferencing it.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Name(), c.expected);
  }
}

// A case-insensitive index may serve a case-sensitive request, as PERIOD does, but not the
// reverse: NAME;AGE with true finds nothing, because BYNAME is case-sensitive and BYNAMECI covers
// NAME alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexForFields,
    ::testing::Values(FieldsCase{"EMPCODE", false, "PK"},
                      FieldsCase{"empcode", false, "PK"},
                      // An exact match later in the list beats a leading-fields match earlier.
                      FieldsCase{"NAME", false, "BYNAMECI"},
                      FieldsCase{"NAME", true, "BYNAMECI"},
                      FieldsCase{"name;age", false, "BYNAME"},
                      FieldsCase{"NAME;AGE", true, nullptr},
                      // Descending indexes never serve; the leading fields of BYAGE do.
                      FieldsCase{"AGE", false, "BYAGE"},
                      FieldsCase{"AGE;NAME", false, "BYAGE"},
                      FieldsCase{"EMPCODE;PERIOD", false, "PERIOD"},
                      FieldsCase{"EMPCODE;PERIOD", true, "PERIOD"},
                      FieldsCase{"EMPCODE", true, "PERIOD"},
                      // A leading part must end at a field boundary.
                      FieldsCase{"NAM", false, nullptr},
                      FieldsCase{"EMPCODE;PER", false, nullptr},
                      FieldsCase{"UPPER(NAME)", false, nullptr},
                      FieldsCase{"AGE;NAME;EMPCODE;X", false, nullptr},
                      FieldsCase{"", false, nullptr}));

TEST(IndexDefs, FindByNameAndTheErrorsOfBoth) {
  TMemDataSet ds;
  ds.SetName("Staff");
  TIndexDefs defs(&ds);
  Fill(defs);
  EXPECT_EQ(defs.Count(), 7);
  EXPECT_EQ(defs.Find("byname")->Fields(), "NAME;AGE");
  EXPECT_EQ(defs.IndexOf("nope"), -1);
  EXPECT_EQ(defs.Find("UPNAME")->FieldExpression(), "UPPER(NAME)");
  EXPECT_TRUE(defs.Find("UPNAME")->Fields().empty());
  EXPECT_EQ(defs.FindIndexForFields("AGE")->Name(), "BYAGE");
  try {
    defs.Find("NOPE");
    // Reached only if Find returns normally; FAIL records the failure and returns from the test,
    // so the handler below does not see it.
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Staff: Index 'NOPE' not found");
  }
  try {
    defs.FindIndexForFields("SALARY");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Staff: No index for fields 'SALARY'");
  }
}

TEST(IndexDefs, AssignCopiesEveryDefinition) {
  TMemDataSet ds;
  TIndexDefs defs(&ds);
  Fill(defs);
  // Set after Add, so the copy must carry more than the three values that Add takes.
  defs.Items(1)->SetDescFields("AGE");
  TIndexDefs copy(&ds);
  copy.Assign(&defs);
  ASSERT_EQ(copy.Count(), 7);
  EXPECT_EQ(copy.Items(1)->Name(), "BYNAME");
  EXPECT_EQ(copy.Items(1)->DescFields(), "AGE");
  // The parentheses around the braced set keep the preprocessor from taking its comma as a
  // separator of macro arguments.
  EXPECT_TRUE(copy.Items(0)->Options() == (TIndexOptions{ixPrimary, ixUnique}));
  EXPECT_TRUE(copy.Items(4)->Options().Contains(ixExpression));
}

}  // namespace
