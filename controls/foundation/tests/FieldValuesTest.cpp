// Field values in the engine's native form for a parameter, with bytes worked out by hand; the
// texts each field type accepts; and the small questions asked of fields and datasets.
#include <gtest/gtest.h>

#include <functional>

#include "controls/foundation/FieldValues.h"
#include "platform/data/Fields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/Params.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Checks how a field's value becomes native bytes and a typed parameter value, which texts a field
// type accepts, and what the helpers answer about fields, datasets and bookmarks. The conversions
// and the texts run as tables of cases, with a new FieldFixture for each case. The fixture leaves
// a record in insert state, so a test can set the field at once but has to post before it takes a
// bookmark. Multi-byte numbers in the expected bytes are written with the low byte first.
struct NativeCase {
  const char* what;
  TFieldType type;
  std::function<void(TField*)> set;
  std::vector<int> bytes;
  Variant paramValue;
};

// Googletest uses this to describe a case, so a failure shows its short name.
void PrintTo(const NativeCase& c, std::ostream* os) { *os << c.what; }

// 12.3456 at precision 32 with 4 places: 20 04, thirteen zero bytes, 12 34 56, sixteen zeros.
std::vector<int> Bcd123456() {
  // Two digits share a byte, so 32 digits take 16 bytes: the thirteen zeros and then 12 34 56, of
  // which the last two bytes are the four decimals. With the two leading bytes and the sixteen
  // zeros at the end the value is 34 bytes long.
  std::vector<int> bytes{0x20, 0x04};
  bytes.insert(bytes.end(), 13, 0);
  bytes.insert(bytes.end(), {0x12, 0x34, 0x56});
  bytes.insert(bytes.end(), 16, 0);
  return bytes;
}

// One field of the case's type on an open in-memory dataset, in insert state.
class FieldFixture {
 public:
  explicit FieldFixture(TFieldType type) {
    // The size means the length for a string and the number of decimals for a BCD field, where 4
    // keeps 12.3456 whole. The other types take no size.
    Integer size = type == ftString ? 10 : (type == ftBCD ? 4 : 0);
    // The definition has to be there before Open, and the dataset has to be open before Append can
    // start the record.
    ds.FieldDefs()->Add("F", type, size);
    ds.Open();
    ds.Append();
  }
  TField* Field() { return ds.FieldByName("F"); }
  TMemDataSet ds;
};

class FieldToParam : public ::testing::TestWithParam<NativeCase> {};

TEST_P(FieldToParam, WritesTheNativeBytesAndGivesThemToTheParameter) {
  const NativeCase& c = GetParam();
  FieldFixture fixture(c.type);
  c.set(fixture.Field());
  TParams params;
  TParam* param = params.CreateParam(c.type, "P", ptInput);
  // The buffer starts longer than any expected value and filled with 0xCC. Since the whole buffer
  // is compared, it must come back cut to the value's own length, with none of the filling left.
  std::vector<Byte> buffer(100, 0xCC);
  FieldValueToParam(fixture.Field(), param, buffer);
  EXPECT_EQ(std::vector<int>(buffer.begin(), buffer.end()), c.bytes);
  EXPECT_EQ(param->Value(), c.paramValue);
  // The type is compared as well, so a value that is equal in number but carried as another type
  // is noticed.
  EXPECT_EQ(param->Value().VarType(), c.paramValue.VarType());
}

// -2 as a smallint and 65534 as a word are both 0xFFFE, stored FE FF, so only the parameter value
// tells them apart. 258 is 1 * 256 + 2 and is stored 02 01 00 00. Text takes its closing zero byte
// along, and true fills both bytes with ones. Currency units are ten-thousandths, so 22500 units
// are 2.25.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldToParam,
    ::testing::Values(
        NativeCase{"string", ftString, [](TField* f) { f->SetAsString("AB"); }, {'A', 'B', 0}, Variant("AB")},
        NativeCase{"smallint", ftSmallint, [](TField* f) { f->SetAsInteger(-2); }, {0xFE, 0xFF}, Variant(-2)},
        NativeCase{"word", ftWord, [](TField* f) { f->SetAsInteger(65534); }, {0xFE, 0xFF}, Variant(65534)},
        NativeCase{"integer", ftInteger, [](TField* f) { f->SetAsInteger(258); }, {0x02, 0x01, 0, 0}, Variant(258)},
        NativeCase{"boolean true", ftBoolean, [](TField* f) { f->SetAsBoolean(true); }, {0xFF, 0xFF}, Variant(true)},
        NativeCase{"boolean false", ftBoolean, [](TField* f) { f->SetAsBoolean(false); }, {0, 0}, Variant(false)},
        NativeCase{"float", ftFloat, [](TField* f) { f->SetAsFloat(1.5); }, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, Variant(1.5)},
        // 2.25 = 1.125 * 2^1: exponent 0x400, mantissa 0x2000000000000.
        NativeCase{"currency", ftCurrency, [](TField* f) { f->SetAsCurrency(Currency::FromUnits(22500)); },
                   {0, 0, 0, 0, 0, 0, 0x02, 0x40}, Variant(Currency::FromUnits(22500))},
        NativeCase{"bcd", ftBCD, [](TField* f) { f->SetAsCurrency(Currency::FromUnits(123456)); }, Bcd123456(),
                   Variant(Currency::FromUnits(123456))},
        // 1 January 2001 is day 730486 = 0x000B2576 (1 January of year 1 is day 1).
        NativeCase{"date", ftDate, [](TField* f) { f->SetAsDateTime(EncodeDate(2001, 1, 1)); }, {0x76, 0x25, 0x0B, 0},
                   Variant::FromDate(EncodeDate(2001, 1, 1))},
        // 06:00 is 21,600,000 = 0x01499700 milliseconds.
        NativeCase{"time", ftTime, [](TField* f) { f->SetAsDateTime(0.25); }, {0x00, 0x97, 0x49, 0x01}, Variant::FromDate(0.25)},
        // 730486 * 86,400,000 + 21,600,000 = 63,114,012,000,000 ms = 0x3966_E043_FF00, a double
        // with exponent field 1023 + 45 = 0x42C and the bits after the leading one shifted to
        // fill 52: 0xCB3_7021_FF80_0 (sign 0, so the top bytes read 42 CC B3 70 21 FF 80 00).
        NativeCase{"date-time", ftDateTime, [](TField* f) { f->SetAsDateTime(EncodeDate(2001, 1, 1) + 0.25); },
                   {0x00, 0x80, 0xFF, 0x21, 0x70, 0xB3, 0xCC, 0x42}, Variant::FromDate(EncodeDate(2001, 1, 1) + 0.25)}));

TEST(FieldToParamText, LongTextIsCutNoFieldGivesEmptyTextOtherTypesChangeNothing) {
  FieldFixture memo(ftMemo);
  memo.Field()->SetAsString(String(40000, 'x'));
  TParams params;
  TParam* param = params.CreateParam(ftMemo, "P", ptInput);
  // The buffer the caller kept for a small filter buffer grows to the value, never overrun.
  std::vector<Byte> buffer(16);
  FieldValueToParam(memo.Field(), param, buffer);
  // Of the 40000 characters 32767 are kept, and the closing zero makes 32768 bytes. Index 32766 is
  // therefore the last character and 32767 the zero.
  ASSERT_EQ(buffer.size(), 32768u);
  EXPECT_EQ(buffer[32766], 'x');
  EXPECT_EQ(buffer[32767], 0);
  EXPECT_EQ(param->AsString(), String(32767, 'x'));

  // Without a field the buffer shrinks to the closing zero alone and the parameter becomes empty
  // text.
  FieldValueToParam(nullptr, param, buffer);
  EXPECT_EQ(buffer, std::vector<Byte>{0});
  EXPECT_EQ(param->AsString(), "");

  FieldFixture large(ftLargeint);
  large.Field()->SetAsLargeInt(7);
  // The parameter gets a known value first. For a type that is not converted the buffer is
  // emptied, but the parameter keeps both its 5 and its integer type, so a caller can recognise
  // this case by the empty buffer.
  param->SetAsInteger(5);
  FieldValueToParam(large.Field(), param, buffer);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(param->AsInteger(), 5);
  EXPECT_EQ(param->DataType(), ftInteger);
}

// --- Texts by field type --------------------------------------------------------------------

struct TextCase {
  TFieldType type;
  const char* text;
  bool valid;       // IsValidTextForFieldType
  bool validValue;  // IsValidFieldValueText
};

class TextsByType : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextsByType, WhatReadsAsAValue) {
  const TextCase& c = GetParam();
  FormatSettingsScope scope;
  // The dates and decimals in the table are written for the default formats, so these are restored
  // before a text is read.
  ResetFormatSettings();
  EXPECT_EQ(IsValidTextForFieldType(c.type, c.text), c.valid);
  FieldFixture fixture(c.type);
  // Asking by field must give the same answer as asking by the field's type. The value check below
  // is the stricter one.
  EXPECT_EQ(IsValidFieldText(fixture.Field(), c.text), c.valid);
  EXPECT_EQ(IsValidFieldValueText(fixture.Field(), c.text), c.validValue);
}

// The two answers differ only for an empty text in a number field, which is acceptable as text but
// is no value; see ftWord and ftCurrency. An empty date or time fails both, and an empty string or
// memo passes both. A date-time may leave out the time. 13/45/2001 fails in either order of day
// and month, since 45 can be neither.
INSTANTIATE_TEST_SUITE_P(
    Table, TextsByType,
    ::testing::Values(
        TextCase{ftInteger, "12", true, true}, TextCase{ftInteger, "12x", false, false},
        TextCase{ftInteger, "-5", true, true}, TextCase{ftSmallint, "1.5", false, false},
        TextCase{ftWord, "", true, false}, TextCase{ftFloat, "1.5", true, true},
        TextCase{ftFloat, "1.5.2", false, false}, TextCase{ftCurrency, "", true, false},
        TextCase{ftBCD, "12.3456", true, true}, TextCase{ftBCD, "abc", false, false},
        TextCase{ftDate, "1/2/2001", true, true}, TextCase{ftDate, "13/45/2001", false, false},
        TextCase{ftDate, "", false, false}, TextCase{ftTime, "10:30", true, true},
        TextCase{ftTime, "25:99", false, false}, TextCase{ftTime, "", false, false},
        TextCase{ftDateTime, "1/2/2001 10:30", true, true}, TextCase{ftDateTime, "1/2/2001", true, true},
        TextCase{ftDateTime, "", false, false}, TextCase{ftString, "", true, true},
        TextCase{ftString, "12x", true, true}, TextCase{ftMemo, "", true, true},
        TextCase{ftBoolean, "maybe", true, true}));

// BCD and large integers do not count as numeric here, although the table above does refuse the
// BCD text abc. Code that branches on IsNumericFieldType has to handle those two types separately.
TEST(FieldTypes, NumericAndBinaryTypes) {
  for (TFieldType t : {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftAutoInc}) EXPECT_TRUE(IsNumericFieldType(t)) << t;
  for (TFieldType t : {ftBCD, ftLargeint, ftString, ftDate, ftBoolean}) EXPECT_FALSE(IsNumericFieldType(t)) << t;
  for (TFieldType t : {ftBytes, ftVarBytes, ftBlob, ftGraphic}) EXPECT_FALSE(IsNonBinaryFieldType(t)) << t;
  for (TFieldType t : {ftMemo, ftString, ftInteger, ftDateTime}) EXPECT_TRUE(IsNonBinaryFieldType(t)) << t;
  EXPECT_FALSE(IsValidFieldValueText(nullptr, "1"));
}

// A dataset of the engine-table family, known only by its class name.
class TBDEDataSet : public TMemDataSet {
  KOVAR_CLASS(TBDEDataSet, TMemDataSet)
 public:
  explicit TBDEDataSet(TComponent* AOwner = nullptr) : TMemDataSet(AOwner) {}
};
// Stands one step below the family's class, so membership has to be found through the ancestors
// and not from the dataset's own class name.
class TEngineTable : public TBDEDataSet {
  KOVAR_CLASS(TEngineTable, TBDEDataSet)
 public:
  explicit TEngineTable(TComponent* AOwner = nullptr) : TBDEDataSet(AOwner) {}
};

TEST(FieldKinds, CalculatedLookupAndOutsideTheEngineFamily) {
  TEngineTable engine;
  // The dataset is passed as owner of both fields, so the test does not delete them.
  auto* data = new TIntegerField(&engine);
  data->SetFieldName("D");
  data->SetDataSet(&engine);
  auto* calc = new TIntegerField(&engine);
  calc->SetFieldName("C");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(&engine);
  EXPECT_FALSE(IsCalcOrLookupField(data));
  EXPECT_TRUE(IsCalcOrLookupField(calc));
  // An ordinary data field in an engine table is the one case here that gives false. The
  // calculated field gives true because of its kind.
  EXPECT_FALSE(IsCalcLookupOrNonBDEField(data));
  EXPECT_TRUE(IsCalcLookupOrNonBDEField(calc));

  FieldFixture ours(ftInteger);
  // The same kind of plain data field gives true here, because its dataset does not descend from
  // TBDEDataSet.
  EXPECT_TRUE(IsCalcLookupOrNonBDEField(ours.Field()));
  // The field is named F, so the lower-case f shows that case is ignored.
  EXPECT_TRUE(DataSetHasField(&ours.ds, "f"));
  EXPECT_FALSE(DataSetHasField(&ours.ds, "G"));
  EXPECT_FALSE(DataSetHasField(nullptr, "F"));
  EXPECT_TRUE(IsDataSetAssigned(&ours.ds));
  EXPECT_FALSE(IsDataSetAssigned(nullptr));
}

TEST(FieldKinds, BookmarksComparedByTheDataset) {
  FieldFixture fixture(ftInteger);
  TMemDataSet& ds = fixture.ds;
  fixture.Field()->SetAsInteger(1);
  ds.Post();
  // Each bookmark is taken after Post, when the record is stored and has its place. The first
  // record comes before the second, which gives -1, and a bookmark compared with itself gives 0.
  TBookmark first = ds.GetBookmark();
  ds.Append();
  ds.FieldByName("F")->SetAsInteger(2);
  ds.Post();
  TBookmark second = ds.GetBookmark();
  EXPECT_EQ(CompareDataSetBookmarks(&ds, first, second), -1);
  EXPECT_EQ(CompareDataSetBookmarks(&ds, second, second), 0);
}

// ValueOf hands out a parameter that Params still owns, or nil when the name is unknown, so the
// caller must not free the result.
class TGetterHost : public TObject {
 public:
  TParams Params;
  TParam* ValueOf(const String& name) { return Params.FindParam(name); }
};

TEST(ValueGetters, AskedWhenGivenNilOtherwise) {
  TGetterHost host;
  host.Params.CreateParam(ftInteger, "QTY", ptInput)->SetAsInteger(4);
  TwwGetFieldValueFunc getter(&host, &TGetterHost::ValueOf);
  ASSERT_NE(CallValueGetter(getter, "QTY"), nullptr);
  EXPECT_EQ(CallValueGetter(getter, "QTY")->AsInteger(), 4);
  EXPECT_EQ(CallValueGetter(getter, "CODE"), nullptr);
  // An unassigned getter gives nil, just as an assigned one does for an unknown name, so the
  // result alone does not tell the two apart.
  EXPECT_EQ(CallValueGetter(TwwGetFieldValueFunc(), "QTY"), nullptr);
}

}  // namespace
