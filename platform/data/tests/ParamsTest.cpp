// Parameters: parsing SQL texts, values and their types, lookups by name and position,
// native data for binding.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/data/Params.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// One text with what parsing must make of it. An empty names list means that the text holds no
// parameter, even where it contains a colon.
struct ParseCase {
  const char* sql;
  std::vector<String> names;  // one per occurrence, in order
  const char* rewritten;
};

class ParseSQL : public ::testing::TestWithParam<ParseCase> {};

// Parses each text twice. The first pass creates parameters and collects their names by position,
// so a name used twice has to appear twice. The second pass uses a fresh list with creation off
// and must rewrite the text in the same way.
TEST_P(ParseSQL, OneParameterPerOccurrenceInTextOrder) {
  const ParseCase& c = GetParam();
  TParams params;
  String rewritten = params.ParseSQL(c.sql, true);
  std::vector<String> names;
  for (int i = 0; i < params.Count(); ++i) {
    names.push_back(params[i]->Name());
    EXPECT_EQ(params[i]->ParamType(), ptInput);
    EXPECT_EQ(params[i]->DataType(), ftUnknown);
  }
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(rewritten, c.rewritten);
  // Without creating, the text comes back the same and nothing is added.
  TParams none;
  EXPECT_EQ(none.ParseSQL(c.sql, false), c.rewritten);
  EXPECT_EQ(none.Count(), 0);
}

// The cases fix the scanning rules. Quoted text is skipped, and the doubled quote in 'it''s :x'
// does not end the literal. A double colon shrinks to one, so a::int becomes a:int and makes no
// parameter. A colon before a space stays as it is, and an unclosed quote runs to the end of the
// text. A quoted name such as :"my name" loses its quotes and may hold a space.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSQL,
    ::testing::Values(
        ParseCase{"SELECT * FROM GLCOST", {}, "SELECT * FROM GLCOST"},
        ParseCase{"SELECT * FROM P_HTRX WHERE EMPCODE = :EMPCODE AND PERIOD=:period",
                  {"EMPCODE", "period"},
                  "SELECT * FROM P_HTRX WHERE EMPCODE = ? AND PERIOD=?"},
        ParseCase{"WHERE YEAR = :YEAR OR :YEAR IS NULL", {"YEAR", "YEAR"}, "WHERE YEAR = ? OR ? IS NULL"},
        ParseCase{"WHERE NAME = ':NOT' AND X = :X", {"X"}, "WHERE NAME = ':NOT' AND X = ?"},
        ParseCase{"WHERE \"A:B\" = :A_1,:B2)", {"A_1", "B2"}, "WHERE \"A:B\" = ?,?)"},
        ParseCase{"WHERE T = 'it''s :x' AND U=:U", {"U"}, "WHERE T = 'it''s :x' AND U=?"},
        ParseCase{"SELECT a::int, :p", {"p"}, "SELECT a:int, ?"},
        ParseCase{"WHERE X = :\"my name\"", {"my name"}, "WHERE X = ?"},
        ParseCase{"WHERE X = : Y", {}, "WHERE X = : Y"},
        ParseCase{"WHERE X = ':open", {}, "WHERE X = ':open"},
        ParseCase{"VALUES (:A,\r\n:B)", {"A", "B"}, "VALUES (?,\r\n?)"}));

// Lookup ignores case, so "b" finds :B at position 1. FindParam answers null for a missing name,
// where ParamByName raises.
TEST(Params, ByNameAndByPositionWithTheLibrarysError) {
  TMemDataSet query;
  query.SetName("Query1");
  TParams params(&query);
  params.ParseSQL("WHERE A = :A AND B = :B", true);
  EXPECT_EQ(params.ParamByName("b"), params[1]);
  EXPECT_EQ(params.FindParam("C"), nullptr);
  // The text is checked as well as the exception type, because it must start with the name of the
  // dataset that owns the list.
  try {
    params.ParamByName("C");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Query1: Parameter 'C' not found");
  }
  // Two parameters take positions 0 and 1, so 2 is the first position out of range.
  EXPECT_THROW(params[2], EListError);
}

// Occurrences 0 and 2 spell the name differently but count as one parameter for values. Setting it
// through ParamByName reaches both, while :X at position 1 stays unbound and null.
TEST(Params, ASetValueReachesEveryOccurrenceOfTheName) {
  TParams params;
  params.ParseSQL("WHERE P = :PERIOD AND Q = :X OR R = :period", true);
  params.ParamByName("PERIOD")->SetAsInteger(7);
  for (int i : {0, 2}) {
    EXPECT_EQ(params[i]->AsInteger(), 7);
    EXPECT_EQ(params[i]->DataType(), ftInteger);
    EXPECT_TRUE(params[i]->Bound());
  }
  EXPECT_FALSE(params[1]->Bound());
  EXPECT_TRUE(params[1]->IsNull());
  // Clearing through the last occurrence reaches the first, so the sharing does not depend on
  // which occurrence is used.
  params[2]->Clear();
  EXPECT_TRUE(params[0]->IsNull());
}

// A setter together with the type, text and native bytes the parameter must then report. The bytes
// are listed lowest first, so the integer 258 (0x0102) is 2, 1, 0, 0.
struct ValueCase {
  const char* what;
  std::function<void(TParam&)> set;
  TFieldType type;
  String text;
  std::vector<int> native;  // the bytes GetData writes
};

class ParamValues : public ::testing::TestWithParam<ValueCase> {};

// The date and time formats are fixed before AsString is called, because the expected texts of
// those cases depend on them.
TEST_P(ParamValues, SetterGivesTypeTextAndNativeBytes) {
  TParams params;
  TParam* p = params.CreateParam(ftUnknown, "P", ptInput);
  const ValueCase& c = GetParam();
  FormatSettingsScope scope;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().LongTimeFormat = "hh:nn:ss";
  c.set(*p);
  EXPECT_EQ(p->DataType(), c.type);
  EXPECT_TRUE(p->Bound());
  EXPECT_EQ(p->AsString(), c.text);
  // This has to end the test on a mismatch: GetData is given no length and writes into a vector
  // sized from the expected bytes.
  ASSERT_EQ(p->GetDataSize(), static_cast<Integer>(c.native.size()));
  std::vector<Byte> bytes(c.native.size());
  p->GetData(bytes.data());
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.end()), c.native);
}

// Strings carry a closing zero in their native form, blobs do not. The smallint -2 is 0xFFFE,
// stored as FE FF, and true is a 16-bit value with all bits set. Currency goes out as a double.
// The null case keeps ftInteger, counts as bound, and still gives four zero bytes with an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ParamValues,
    ::testing::Values(
        ValueCase{"string", [](TParam& p) { p.SetAsString("AB"); }, ftString, "AB", {'A', 'B', 0}},
        ValueCase{"integer", [](TParam& p) { p.SetAsInteger(258); }, ftInteger, "258", {2, 1, 0, 0}},
        ValueCase{"smallint", [](TParam& p) { p.SetAsSmallInt(-2); }, ftSmallint, "-2", {0xFE, 0xFF}},
        ValueCase{"boolean", [](TParam& p) { p.SetAsBoolean(true); }, ftBoolean, "True", {0xFF, 0xFF}},
        ValueCase{"float", [](TParam& p) { p.SetAsFloat(1.5); }, ftFloat, "1.5", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        ValueCase{"currency", [](TParam& p) { p.SetAsCurrency(Currency(2)); }, ftCurrency, "2",
                  {0, 0, 0, 0, 0, 0, 0, 0x40}},
        // 30 December 1899 is day 693594 counted from 1 January of year 1 (day 1).
        ValueCase{"date", [](TParam& p) { p.SetAsDate(0); }, ftDate, "30/12/1899", {0x5A, 0x95, 0x0A, 0}},
        ValueCase{"time", [](TParam& p) { p.SetAsTime(0.25); }, ftTime, "30/12/1899 06:00:00", {0x00, 0x97, 0x49, 0x01}},
        ValueCase{"blob", [](TParam& p) { p.SetAsBlob(String("\x01\x00\x02", 3)); }, ftBlob, String("\x01\x00\x02", 3),
                  {1, 0, 2}},
        ValueCase{"variant int", [](TParam& p) { p.SetValue(Variant(5)); }, ftInteger, "5", {5, 0, 0, 0}},
        ValueCase{"variant text", [](TParam& p) { p.SetValue(Variant("x")); }, ftString, "x", {'x', 0}},
        ValueCase{"null of a type", [](TParam& p) { p.SetDataType(ftInteger); p.SetValue(Null()); }, ftInteger, "",
                  {0, 0, 0, 0}}));

struct NativeCase {
  TFieldType type;
  std::vector<int> native;  // the value's bytes as a record buffer holds them
  Variant expected;
};

class ParamFromNative : public ::testing::TestWithParam<NativeCase> {};

// Takes a value in through SetData and out again through GetData, which must give back the same
// bytes. The variant's kind is checked apart from its value, so an equal number of another kind
// would not do.
TEST_P(ParamFromNative, ReadsTheValueAndGivesTheSameBytesBack) {
  const NativeCase& c = GetParam();
  std::vector<Byte> buffer(c.native.begin(), c.native.end());
  TParams params;
  TParam* p = params.CreateParam(c.type, "P", ptInput);
  p->SetData(buffer.data());
  EXPECT_EQ(p->DataType(), c.type);
  EXPECT_TRUE(p->Bound());
  EXPECT_EQ(p->Value().VarType(), c.expected.VarType());
  EXPECT_EQ(p->Value(), c.expected);
  ASSERT_EQ(p->GetDataSize(), static_cast<Integer>(buffer.size()));
  // Filled beforehand so that a buffer GetData left untouched could not pass for the expected
  // bytes.
  std::vector<Byte> back(buffer.size(), 0xCC);
  p->GetData(back.data());
  EXPECT_EQ(back, buffer);
}

// The type alone decides how the bytes are read: FE FF is -2 as ftSmallint and 65534 as ftWord.
// The integer case has its sign bit set: 0x80000102 is -2147483648 + 258 = -2147483390. A
// fixed-length string keeps its trailing blank.
INSTANTIATE_TEST_SUITE_P(
    Types, ParamFromNative,
    ::testing::Values(
        NativeCase{ftString, {'A', 'B', 0}, Variant("AB")},
        NativeCase{ftFixedChar, {'x', ' ', 0}, Variant("x ")},
        NativeCase{ftMemo, {'m', 0}, Variant("m")},
        NativeCase{ftSmallint, {0xFE, 0xFF}, Variant(-2)},
        NativeCase{ftWord, {0xFE, 0xFF}, Variant(65534)},
        NativeCase{ftInteger, {0x02, 0x01, 0, 0x80}, Variant(Integer(-2147483390))},
        NativeCase{ftAutoInc, {7, 0, 0, 0}, Variant(7)},
        NativeCase{ftLargeint, {0, 0, 0, 0, 1, 0, 0, 0}, Variant(Int64(1) << 32)},
        NativeCase{ftBoolean, {0xFF, 0xFF}, Variant(true)},
        NativeCase{ftBoolean, {0, 0}, Variant(false)},
        NativeCase{ftFloat, {0, 0, 0, 0, 0, 0, 0xF8, 0xBF}, Variant(-1.5)},
        // A currency parameter keeps its value as a currency; 2.25 is exact in binary.
        NativeCase{ftCurrency, {0, 0, 0, 0, 0, 0, 0x02, 0x40}, Variant(Currency::FromUnits(22500))},
        // BCD values are held natively as the 64-bit count of 1/10000: 0x1E240 is 123456.
        NativeCase{ftBCD, {0x40, 0xE2, 0x01, 0, 0, 0, 0, 0}, Variant(Currency::FromUnits(123456))},
        // 1 January 2001 is day 730486 (0x0B2576) from 1 January of year 1; 36892 after 30/12/1899.
        NativeCase{ftDate, {0x76, 0x25, 0x0B, 0}, Variant::FromDate(36892)},
        // 06:00 is 21,600,000 (0x01499700) milliseconds after midnight.
        NativeCase{ftTime, {0x00, 0x97, 0x49, 0x01}, Variant::FromDate(0.25)},
        // Day 730486 at 06:00: 730486 * 86,400,000 + 21,600,000 = 63,114,012,000,000 ms as a
        // little-endian double.
        NativeCase{ftDateTime, {0x00, 0x80, 0xFF, 0x21, 0x70, 0xB3, 0xCC, 0x42}, Variant::FromDate(36892.25)}));

TEST(Params, NativeBuffersForBinaryNullAndUnknownTypes) {
  TParams params;
  TParam* blob = params.CreateParam(ftVarBytes, "B", ptInput);
  const char bytes[] = {1, 0, 2};
  // The length is passed explicitly, so the zero in the middle does not cut the value, and the
  // parameter keeps ftVarBytes rather than turning into ftBlob.
  blob->SetBlobData(bytes, 3);
  EXPECT_EQ(blob->DataType(), ftVarBytes);
  EXPECT_EQ(blob->AsBlob(), String(bytes, 3));
  // A binary type has no length in its native form: refused, the value kept.
  EXPECT_THROW(blob->SetData(bytes), EDatabaseError);
  EXPECT_EQ(blob->AsBlob(), String(bytes, 3));
  // A null buffer clears the value and keeps the type.
  TParam* number = params.CreateParam(ftInteger, "N", ptInput);
  number->SetAsInteger(4);
  number->SetData(nullptr);
  EXPECT_TRUE(number->IsNull());
  EXPECT_EQ(number->DataType(), ftInteger);
  // Without a type there is no telling how many bytes to read, so SetData raises and the parameter
  // stays null. The message has no dataset name in front because this list was created without an
  // owner.
  TParam* untyped = params.CreateParam(ftUnknown, "U", ptInput);
  const Integer four = 4;
  try {
    untyped->SetData(&four);
    FAIL() << "a parameter without a type read a buffer";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Parameter 'U' is of an unknown type");
  }
  EXPECT_TRUE(untyped->IsNull());
}

// SetDataType converts what it can, so "12" becomes the integer 12, and drops to null what it
// cannot, such as "twelve". SetValue is stricter: on a float parameter, text that is no number
// raises.
TEST(Params, ChangingTheTypeConvertsOrDropsTheValue) {
  TParams params;
  TParam* p = params.CreateParam(ftUnknown, "P", ptInput);
  p->SetAsString("12");
  p->SetDataType(ftInteger);
  EXPECT_EQ(p->Value().VarType(), varInteger);
  EXPECT_EQ(p->AsInteger(), 12);
  // Setting a string turns the type back to ftString, so the SetDataType below is a real change of
  // type again.
  p->SetAsString("twelve");
  p->SetDataType(ftInteger);
  EXPECT_TRUE(p->IsNull());
  p->SetDataType(ftFloat);
  EXPECT_THROW(p->SetValue(Variant("abc")), EVariantError);
}

// Names are matched without regard to case, and one old value may serve several new parameters:
// the old B reaches both :b and :B. The type travels with the value, the new parameter keeps its
// own spelling, and :C, which has no match, stays unbound.
TEST(Params, AssignValuesCopiesByNameAndKeepsTheRest) {
  TParams old;
  old.ParseSQL("WHERE A = :A AND B = :B", true);
  old.ParamByName("A")->SetAsString("x");
  old.ParamByName("B")->SetAsInteger(2);
  TParams fresh;
  fresh.ParseSQL("WHERE B = :b AND C = :C AND B2 = :B", true);
  fresh.AssignValues(old);
  EXPECT_EQ(fresh[0]->Name(), "b");
  EXPECT_EQ(fresh[0]->AsInteger(), 2);
  EXPECT_EQ(fresh[2]->AsInteger(), 2);
  EXPECT_EQ(fresh[0]->DataType(), ftInteger);
  EXPECT_FALSE(fresh[1]->Bound());
}

TEST(Params, AssignFieldTakesNameTypeAndValue) {
  TMemDataSet ds;
  ds.FieldDefs()->Add("EMPCODE", ftString, 8);
  ds.Open();
  ds.Append();
  ds.FieldByName("EMPCODE")->SetAsString("E7");
  ds.Post();
  TParams params;
  // Starts without a name or type, so whatever is found below must have come from the field.
  TParam* p = params.CreateParam(ftUnknown, "", ptInput);
  p->AssignField(ds.FieldByName("EMPCODE"));
  EXPECT_EQ(p->Name(), "EMPCODE");
  EXPECT_EQ(p->DataType(), ftString);
  EXPECT_EQ(p->AsString(), "E7");
}

}  // namespace
