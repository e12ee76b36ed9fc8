// The filter compiler: blobs checked against bytes worked out by hand, the grouping and typing
// of operands read back from the nodes, the texts it refuses, and the filters it installs on
// real tables in a temporary folder (evaluated by the cursor's own reader).
#include <gtest/gtest.h>

#include <cstring>

#include "controls/foundation/FilterCompiler.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// A 14-byte node of a blob at a node offset.
struct NodeView {
  UNSIGNED32 nodeClass, code;
  UNSIGNED16 w8, w10, w12;
};
template <typename T>
T Load(const std::vector<Byte>& blob, size_t at) {
  T value;
  (void)blob.at(at + sizeof(T) - 1);  // in bounds
  std::memcpy(&value, blob.data() + at, sizeof value);
  return value;
}
NodeView NodeAt(const std::vector<Byte>& blob, UNSIGNED16 offset) {
  const size_t at = 10 + offset;
  return {Load<UNSIGNED32>(blob, at), Load<UNSIGNED32>(blob, at + 4), Load<UNSIGNED16>(blob, at + 8),
          Load<UNSIGNED16>(blob, at + 10), Load<UNSIGNED16>(blob, at + 12)};
}
// The bytes of a constant node's value.
std::vector<Byte> ValueOf(const std::vector<Byte>& blob, const NodeView& node) {
  const size_t at = Load<UNSIGNED16>(blob, 8) + node.w12;
  return {blob.begin() + at, blob.begin() + at + node.w10};
}
template <typename T>
T ValueAs(const std::vector<Byte>& blob, const NodeView& node) {
  const std::vector<Byte> bytes = ValueOf(blob, node);
  EXPECT_EQ(bytes.size(), sizeof(T));
  return Load<T>(bytes, 0);
}
// The root's right operand, for the many cases that compare one field with one constant.
NodeView RightOfRoot(const std::vector<Byte>& blob) { return NodeAt(blob, NodeAt(blob, 0).w10); }

// An open in-memory table with one field of each type the compiler types constants by.
class CompilerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    table.FieldDefs()->Add("NAME", ftString, 20);
    for (const char* name : {"A", "B", "C"}) table.FieldDefs()->Add(name, ftFloat, 0);
    table.FieldDefs()->Add("I", ftInteger, 0);
    table.FieldDefs()->Add("S", ftSmallint, 0);
    table.FieldDefs()->Add("D", ftDate, 0);
    table.FieldDefs()->Add("DT", ftDateTime, 0);
    table.FieldDefs()->Add("T", ftTime, 0);
    table.FieldDefs()->Add("Active", ftBoolean, 0);
    table.FieldDefs()->Add("M", ftBCD, 2);
    table.Open();
  }
  std::vector<Byte> Compile(const String& text) { return CompileFilterExpression(text, table); }
  TMemDataSet table;
  FormatSettingsScope settings;
};

TEST_F(CompilerFixture, WritesTheStringComparisonByteForByteWithNothingAfterItsLiterals) {
  const std::vector<Byte> expected{
      0x01, 0x00, 0x3F, 0x00, 0x03, 0x00, 0x0A, 0x00, 0x34, 0x00,                    // header
      0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x0E, 0x00, 0x00, 0x00,  // slot 0: =
      0x05, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x05, 0x00,  // slot 1: "SMITH"
      0x04, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // slot 2: NAME
      'N', 'A', 'M', 'E', 0, 'S', 'M', 'I', 'T', 'H', 0};
  EXPECT_EQ(Compile("NAME = \"SMITH\""), expected);
}

TEST_F(CompilerFixture, GroupsAndTypesOperandsAsTheGrammarSays) {
  // AND and OR share one rank, grouping from the left.
  std::vector<Byte> blob = Compile("A = 1 OR B = 2 AND C = 3");
  ASSERT_FALSE(blob.empty());
  EXPECT_EQ(NodeAt(blob, 0).code, 10u);
  EXPECT_EQ(NodeAt(blob, NodeAt(blob, 0).w8).code, 11u);

  // Terms group to the right: A * (B * 2), 2 a double of B's type.
  blob = Compile("(A)*(B)*(2)");
  ASSERT_FALSE(blob.empty());
  NodeView root = NodeAt(blob, 0);
  EXPECT_EQ(root.code, 18u);
  EXPECT_EQ(NodeAt(blob, root.w8).nodeClass, 4u);
  NodeView inner = NodeAt(blob, root.w10);
  EXPECT_EQ(inner.code, 18u);
  EXPECT_EQ(NodeAt(blob, inner.w8).nodeClass, 4u);
  EXPECT_EQ(NodeAt(blob, inner.w10).w8, 7u);
  EXPECT_EQ(ValueAs<double>(blob, NodeAt(blob, inner.w10)), 2.0);

  // Sums group to the left, and C, right of an operator node, stays a field.
  blob = Compile("(A)+(1)-(C)");
  ASSERT_FALSE(blob.empty());
  root = NodeAt(blob, 0);
  EXPECT_EQ(root.code, 17u);
  inner = NodeAt(blob, root.w8);
  EXPECT_EQ(inner.code, 16u);
  EXPECT_EQ(ValueAs<double>(blob, NodeAt(blob, inner.w10)), 1.0);
  const NodeView c = NodeAt(blob, root.w10);
  EXPECT_EQ(c.nodeClass, 4u);
  EXPECT_EQ(c.w8, 2u);  // the second field written
  EXPECT_STREQ(reinterpret_cast<const char*>(&blob[Load<UNSIGNED16>(blob, 8) + c.w10]), "C");

  // B right of A becomes a float constant "B", which does not convert.
  EXPECT_THROW(Compile("(A)+(B)"), EConvertError);
}

TEST_F(CompilerFixture, WritesEachConstantInItsFieldsType) {
  FormatSettings().ShortDateFormat = "d/m/yyyy";
  const std::vector<Byte> blob = Compile("NAME = B");
  ASSERT_FALSE(blob.empty());
  EXPECT_EQ(RightOfRoot(blob).w8, 1u);
  EXPECT_EQ(ValueOf(blob, RightOfRoot(blob)), (std::vector<Byte>{'B', 0}));

  const struct {
    const char* text;
    UNSIGNED16 type;
    std::vector<Byte> bytes;
  } cases[] = {
      {"Active = True", 4, {0xFF, 0xFF}},
      {"Active = t", 4, {0xFF, 0xFF}},
      {"Active = Yes", 4, {0x00, 0x00}},
      {"D = \"1/2/2003\"", 2, {0x6F, 0x28, 0x0B, 0x00}},  // day 731247 = 0x0B286F
      {"T = \"01:00:01\"", 10, {0x68, 0xF2, 0x36, 0x00}},  // 3,601,000 ms = 0x36F268
      {"I = -7", 6, {0xF9, 0xFF, 0xFF, 0xFF}},
      {"S = 258", 5, {0x02, 0x01}},
  };
  for (const auto& c : cases) {
    const std::vector<Byte> b = Compile(c.text);
    ASSERT_FALSE(b.empty()) << c.text;
    EXPECT_EQ(RightOfRoot(b).w8, c.type) << c.text;
    EXPECT_EQ(ValueOf(b, RightOfRoot(b)), c.bytes) << c.text;
  }

  // Date-time: day number × 86,400,000 + milliseconds; 2 January of year 1, 00:00:01.
  std::vector<Byte> moment = Compile("DT = \"2/1/0001 00:00:01\"");
  ASSERT_FALSE(moment.empty());
  EXPECT_EQ(ValueAs<double>(moment, RightOfRoot(moment)), 2 * 86400000.0 + 1000);

  // A minus sign before a digit signs the number, decimals and all.
  moment = Compile("A > -5.5");
  ASSERT_FALSE(moment.empty());
  EXPECT_EQ(NodeAt(moment, 0).code, 5u);
  EXPECT_EQ(ValueAs<double>(moment, RightOfRoot(moment)), -5.5);

  // A packed decimal with the field's Size as its places: 12.5 at 32 digits, 2 places.
  const std::vector<Byte> bcd = Compile("M = 12.5");
  ASSERT_FALSE(bcd.empty());
  std::vector<Byte> packed(34, 0);
  packed[0] = 32;
  packed[1] = 2;
  packed[16] = 0x12;
  packed[17] = 0x50;
  EXPECT_EQ(RightOfRoot(bcd).w8, 8u);
  EXPECT_EQ(ValueOf(bcd, RightOfRoot(bcd)), packed);
}

TEST_F(CompilerFixture, RefusesLeftoversLongStringsAndOversizedBlobsWithoutConvertingAnything) {
  // None of these may raise: the leftover is seen before any constant is converted.
  for (const char* text : {"A = x OR B = y", "A => 5", "A = 1;\r\n", "I = 1/2/2003", "D = 1/2/2003", "   ",
                           "NAME = \"open", "(A = 1", ""}) {
    std::vector<Byte> blob;
    EXPECT_NO_THROW(blob = Compile(text)) << text;
    EXPECT_TRUE(blob.empty()) << text;
  }

  const String hundred(100, 'x');
  std::vector<Byte> blob = Compile("NAME = \"" + hundred + "\"");
  ASSERT_FALSE(blob.empty());
  EXPECT_EQ(ValueOf(blob, RightOfRoot(blob)).size(), 101u);
  EXPECT_TRUE(Compile("NAME = \"" + String(300, 'x') + "\"").empty());
  EXPECT_TRUE(Compile("NAME = " + String(300, 'x')).empty());

  // The literal area is sized from the literals: 10 + 14 × N + L exactly.
  String twenty;
  for (int i = 0; i < 20; ++i) twenty += (i ? " OR " : "") + String("NAME = \"") + String(80, 'a' + i) + "\"";
  blob = Compile(twenty);
  ASSERT_FALSE(blob.empty());
  const size_t nodes = 20 * 3 + 19, literals = 20 * (5 + 81);
  EXPECT_EQ(Load<UNSIGNED16>(blob, 4), nodes);
  EXPECT_EQ(blob.size(), 10 + 14 * nodes + literals);
  EXPECT_EQ(Load<UNSIGNED16>(blob, 2), blob.size());

  String huge;
  for (int i = 0; i < 300; ++i) huge += (i ? " OR " : "") + String("NAME = \"") + String(250, 'z') + "\"";
  EXPECT_TRUE(Compile(huge).empty());

  // Far more relations or parentheses than a blob holds fail without exhausting the stack.
  String many = "A = 1";
  for (int i = 0; i < 100000; ++i) many += " OR A = 1";
  EXPECT_TRUE(Compile(many).empty());
  EXPECT_TRUE(Compile(String(100000, '(') + "A = 1" + String(100000, ')')).empty());
  EXPECT_FALSE(Compile(String(50, '(') + "A = 1" + String(50, ')')).empty());
}

TEST_F(CompilerFixture, ALeftSideThatIsNoFieldWarnsWithTheTextAndAnOkButton) {
  std::vector<TModalRequest> asked;
  TModalResponderScope responder([&](TModalRequest& r) { asked.push_back(r); });
  EXPECT_TRUE(Compile("NOSUCH = 1").empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Kind, mkMessage);
  EXPECT_EQ(asked[0].Text, "NOSUCH\r\nField not found in Table. ");
  EXPECT_EQ(asked[0].Buttons, static_cast<Integer>(TMsgDlgButtons{mbOK}.Bits()));
  EXPECT_TRUE(Compile("\"NAME\" = 1").empty());
  EXPECT_EQ(asked.size(), 2u);
}

// Real tables: the employees of the table fixture (SMITH 10 D1, BAKER 20 D2, JONES 30 D1, ...).
class AppliedFilters : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateEmployees();
    table = Table("EMP");
    table->Open();
  }
  std::vector<String> Shown() { return WalkAll(*table, "NAME"); }
  std::unique_ptr<TTable> table;
  TFilterHandle handle = 0;
};

TEST_F(AppliedFilters, TheCursorShowsOnlyTheRowsTheTextSelects) {
  ASSERT_TRUE(ApplyFilterText("NAME = \"SMITH\"", *table, handle, false));
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(Shown(), std::vector<String>{"SMITH"});
  EXPECT_EQ(table->RecordCount(), 1);

  ASSERT_TRUE(ApplyFilterText("AMOUNT > 20 AND DEPT = \"D1\"", *table, handle, false));
  std::vector<String> expected;
  for (const Row& row : Rows())
    if (row.amount > 20 && String(row.dept) == "D1") expected.push_back(row.name);
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(table->RecordCount(), static_cast<Integer>(expected.size()));

  ASSERT_TRUE(ApplyFilterText("", *table, handle, false));
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Shown().size(), Rows().size());
}

TEST_F(AppliedFilters, ARefusedTextDropsTheOldFilterButAConstantThatDoesNotConvertKeepsIt) {
  ASSERT_TRUE(ApplyFilterText("NAME = \"SMITH\"", *table, handle, false));
  EXPECT_FALSE(ApplyFilterText("NAME = x OR DEPT = y", *table, handle, false));
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Shown().size(), Rows().size());

  ASSERT_TRUE(ApplyFilterText("NAME = \"SMITH\"", *table, handle, false));
  const TFilterHandle good = handle;
  EXPECT_THROW(ApplyFilterText("AMOUNT = \"lots\"", *table, handle, false), EConvertError);
  EXPECT_EQ(handle, good);
  EXPECT_EQ(Shown(), std::vector<String>{"SMITH"});

  // Arithmetic on a string compiles, but the cursor refuses it: nothing is installed.
  EXPECT_FALSE(ApplyFilterText("NAME = (NAME)+(\"x\")", *table, handle, false));
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Shown().size(), Rows().size());
}

TEST_F(AppliedFilters, AnInactiveTableWithoutForceOnlyClearsTheHandle) {
  table->Close();
  handle = 7;
  EXPECT_TRUE(ApplyFilterText("NAME = \"SMITH\"", *table, handle, false));
  EXPECT_EQ(handle, 0u);
}

Integer RejectEverything(std::intptr_t, TRecordBuffer) { return 0; }

TEST_F(AppliedFilters, ARecordCallbackFiltersUntilItIsRemoved) {
  ASSERT_TRUE(InstallFilterCallback(RejectEverything, *table, handle));
  EXPECT_NE(handle, 0u);
  EXPECT_TRUE(Shown().empty());
  ASSERT_TRUE(InstallFilterCallback(nullptr, *table, handle));
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Shown().size(), Rows().size());
}

}  // namespace
