// Fields: classes by type, native buffers, texts with and without formats, conversions and their
// errors, calculated values.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/data/BinaryFields.h"
#include "platform/data/BlobFields.h"
#include "platform/data/BooleanField.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Exercises field conversions on one appended, still unposted record that has a field of each
// tested type, named by a short code. The fixture opens the dataset and leaves it in insert state,
// so tests can write to fields at once and read back native bytes, texts or error messages.
// Calculated, lookup and persistent fields need their own setup and use separate datasets. Format
// settings are shared, so the fixture resets them before and after each test.
class FieldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFormatSettings();
    ds.SetName("T");
    const std::pair<const char*, TFieldType> defs[] = {
        {"S", ftString}, {"SM", ftSmallint}, {"I", ftInteger}, {"W", ftWord}, {"L", ftLargeint},
        {"B", ftBoolean}, {"F", ftFloat}, {"C", ftCurrency}, {"N", ftBCD}, {"D", ftDate},
        {"T", ftTime}, {"DT", ftDateTime}, {"BY", ftBytes}, {"VB", ftVarBytes}, {"M", ftMemo},
        {"WS", ftWideString}};
    for (auto [name, type] : defs) {
      // Strings hold 5 characters, byte fields 4 bytes and BCD is declared with 2; the truncation
      // results below follow from the first two.
      Integer size = type == ftString || type == ftWideString ? 5 : (type == ftBytes || type == ftVarBytes ? 4 : (type == ftBCD ? 2 : 0));
      ds.FieldDefs()->Add(name, type, size);
    }
    ds.Open();
    // Without this the dataset would be in browse state and refuse the field writes that the tests
    // begin with.
    ds.Append();
  }
  void TearDown() override { ResetFormatSettings(); }
  TField* F(const char* name) { return ds.FieldByName(name); }
  // T must match the field's native layout, since GetData fills the value through an untyped
  // pointer. A null field makes GetData answer false and fails the expectation.
  template <class T>
  T Native(const char* name) {
    T value{};
    EXPECT_TRUE(F(name)->GetData(&value));
    return value;
  }
  // Answers "no error" when nothing is thrown, so a missing exception shows up as an ordinary text
  // mismatch.
  static String Message(const std::function<void()>& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }
  TMemDataSet ds;
};

TEST_F(FieldFixture, DefaultFieldsHaveTheClassOfTheirType) {
  const std::pair<const char*, const char*> classes[] = {
      {"S", "TStringField"}, {"SM", "TSmallintField"}, {"I", "TIntegerField"}, {"W", "TWordField"},
      {"L", "TLargeintField"}, {"B", "TBooleanField"}, {"F", "TFloatField"}, {"C", "TCurrencyField"},
      {"N", "TBCDField"}, {"D", "TDateField"}, {"T", "TTimeField"}, {"DT", "TDateTimeField"},
      {"BY", "TBytesField"}, {"VB", "TVarBytesField"}, {"M", "TMemoField"}, {"WS", "TWideStringField"}};
  for (auto [name, cls] : classes) EXPECT_EQ(F(name)->ClassName(), cls) << name;
  for (TField* field : *ds.Fields()) EXPECT_TRUE(field->IsNull()) << field->FieldName();
}

TEST_F(FieldFixture, NativeBufferFormats) {
  TDateTime date = EncodeDate(2024, 3, 15);
  TDateTime time = EncodeTime(13, 45, 30, 250);
  F("B")->SetAsBoolean(true);
  // A Boolean takes 16 bits natively, with all of them set for true.
  EXPECT_EQ(Native<Word>("B"), 0xFFFF);
  F("B")->SetAsBoolean(false);
  EXPECT_EQ(Native<Word>("B"), 0);
  F("C")->SetAsFloat(12.5);
  EXPECT_EQ(Native<double>("C"), 12.5);
  F("N")->SetAsString("12.5");
  // The native value counts ten-thousandths: 12.5 times 10000 is 125000, although the field is
  // declared with size 2.
  EXPECT_EQ(Native<Int64>("N"), 125000);
  F("SM")->SetAsInteger(-2);
  EXPECT_EQ(Native<SmallInt>("SM"), -2);
  F("D")->SetAsDateTime(date);
  EXPECT_EQ(Native<Integer>("D"), 738960);  // days from 1 January of year 1
  F("T")->SetAsDateTime(time);
  EXPECT_EQ(Native<Integer>("T"), 49530250);  // milliseconds since midnight
  F("DT")->SetAsDateTime(date + time);
  // Milliseconds on the same day count as the date field: 738960 days times 86400000, plus
  // 49530250 for the time.
  EXPECT_EQ(Native<double>("DT"), 63846193530250.0);
  EXPECT_DOUBLE_EQ(F("DT")->AsDateTime(), date + time);
  F("S")->SetAsString("Payroll");
  // Room for the 5 characters and the terminating zero.
  char text[6] = {};
  F("S")->GetData(text);
  EXPECT_STREQ(text, "Payro");
  F("VB")->SetAsString("ab");
  Byte varBytes[6] = {};
  F("VB")->GetData(varBytes);
  // The first two bytes are the length, low byte first, and the data follows. The literal is split
  // because the hex escape would otherwise take in the letters a and b as digits.
  EXPECT_EQ(std::memcmp(varBytes, "\x02\x00" "ab\0\0", 6), 0);
}

struct TextCase {
  const char* field;
  const char* input;
  // An empty string also clears the format left by an earlier case on the same field.
  const char* displayFormat;  // applied through the field's class
  const char* asString;
  const char* displayText;
  const char* text;
};

TEST_F(FieldFixture, TextsWithAndWithoutFormats) {
  const TextCase cases[] = {
      {"S", "Payroll", "", "Payro", "Payro", "Payro"},
      {"I", "7", "", "7", "7", "7"},
      {"I", "7", "000", "7", "007", "007"},
      {"F", "1234.5", "", "1234.5", "1234.5", "1234.5"},
      {"F", "1234.5", "#,##0.00", "1234.5", "1,234.50", "1,234.50"},
      {"C", "1234.5", "", "1234.5", "$1,234.50", "1234.50"},
      {"N", "-3.25", "", "-3.25", "-3.25", "-3.25"},
      {"B", "t", "", "True", "True", "True"},
      {"B", "FA", "", "False", "False", "False"},
      {"D", "3/15/2024", "", "3/15/2024", "3/15/2024", "3/15/2024"},
      {"D", "3/15/2024", "dd.mm.yyyy", "3/15/2024", "15.03.2024", "3/15/2024"},
      {"WS", "Stra\xDF" "e", "", "Stra\xDF", "Stra\xDF", "Stra\xDF"},
  };
  for (const TextCase& c : cases) {
    TField* field = F(c.field);
    if (auto* numeric = dynamic_cast<TNumericField*>(field)) numeric->SetDisplayFormat(c.displayFormat);
    if (auto* date = dynamic_cast<TDateTimeField*>(field)) date->SetDisplayFormat(c.displayFormat);
    // SetText takes input as a user types it: "t" and "FA" are enough for True and False, and
    // strings are cut to 5 characters.
    field->SetText(c.input);
    EXPECT_EQ(field->AsString(), c.asString) << c.field << " " << c.input;
    EXPECT_EQ(field->DisplayText(), c.displayText) << c.field << " " << c.input;
    // Without an edit format, a number's Text uses its display format, so 7 with "000" gives
    // "007". A date's Text does not, and stays 3/15/2024 beside a display of 15.03.2024.
    EXPECT_EQ(field->Text(), c.text) << c.field << " " << c.input;
  }
  auto* flag = dynamic_cast<TBooleanField*>(F("B"));
  flag->SetDisplayValues("Yes;No");
  // Once display values are set, input is matched against them, and a leading part in either case
  // is enough.
  flag->SetAsString("n");
  EXPECT_EQ(flag->DisplayText(), "No");
  auto* amount = dynamic_cast<TNumericField*>(F("F"));
  amount->SetDisplayFormat("#,##0.00");
  amount->SetEditFormat("0.0");
  // The field still holds 1234.5 from the cases above. The edit format now wins over the display
  // format, which would give 1,234.50.
  EXPECT_EQ(amount->Text(), "1234.5");
  // Empty input clears the field to null instead of failing as an invalid integer.
  F("I")->SetText("");
  EXPECT_TRUE(F("I")->IsNull());
  EXPECT_EQ(F("I")->DisplayText(), "");
}

TEST_F(FieldFixture, ConversionsBetweenTypes) {
  F("S")->SetAsInteger(42);
  EXPECT_EQ(F("S")->AsInteger(), 42);
  F("F")->SetAsFloat(2.5);
  EXPECT_EQ(F("F")->AsInteger(), 2);  // ties to even
  F("F")->SetAsFloat(3.5);
  EXPECT_EQ(F("F")->AsInteger(), 4);
  F("I")->SetAsFloat(2.6);
  EXPECT_EQ(F("I")->AsInteger(), 3);
  F("N")->SetAsCurrency(Currency::FromUnits(12345));
  // All four decimals survive, although the field is declared with size 2.
  EXPECT_EQ(F("N")->AsString(), "1.2345");
  EXPECT_DOUBLE_EQ(F("N")->AsFloat(), 1.2345);
  F("D")->SetAsDateTime(EncodeDate(2024, 3, 15) + 0.75);
  EXPECT_EQ(F("D")->AsDateTime(), EncodeDate(2024, 3, 15));  // a date keeps no time
  // The explicit length passes all five bytes, and the field keeps the first four.
  F("BY")->SetAsString(String("\x01\x02\x03\x04\x05", 5));
  EXPECT_EQ(F("BY")->AsString(), String("\x01\x02\x03\x04", 4));
  EXPECT_EQ(F("BY")->DisplayText(), "(BYTES)");
  // The spelling tells a null memo, "(Memo)", from one with content, "(MEMO)".
  EXPECT_EQ(F("M")->DisplayText(), "(Memo)");
  F("M")->SetAsString("A long note");
  EXPECT_EQ(F("M")->AsString(), "A long note");
  EXPECT_EQ(F("M")->DisplayText(), "(MEMO)");
  EXPECT_EQ(dynamic_cast<TBlobField*>(F("M"))->BlobSize(), 11);
  // The memo is read again after Post, when the value must have moved from the pending edit to the
  // stored row.
  ds.Post();
  EXPECT_EQ(F("M")->AsString(), "A long note");
}

TEST_F(FieldFixture, ConversionErrorsNameTheValueAndTheField) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { F("I")->SetAsString("abc"); }, "'abc' is not a valid integer value for field 'I'"},
      {[&] { F("F")->SetAsString("1,5"); }, "'1,5' is not a valid floating point value for field 'F'"},
      {[&] { F("B")->SetAsString("maybe"); }, "'maybe' is not a valid boolean value for field 'B'"},
      {[&] { F("SM")->SetAsInteger(40000); }, "40000 is not a valid value for field 'SM'. The allowed range is -32768 to 32767"},
      {[&] { F("W")->SetAsInteger(-1); }, "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
      {[&] { (void)F("D")->AsBoolean(); }, "Cannot access field 'D' as type Boolean"},
      {[&] { F("B")->SetAsDateTime(1.0); }, "Cannot access field 'B' as type DateTime"},
  };
  // The actions build their calls lazily, so each error is raised inside Message and the record
  // stays open for the next case.
  for (const auto& [action, message] : cases) EXPECT_EQ(Message(action), message);
  // A string field accepts any text, so the error comes on reading it as an integer and not on
  // writing it.
  F("S")->SetAsString("x");
  EXPECT_EQ(Message([&] { (void)F("S")->AsInteger(); }), "'x' is not a valid integer value for field 'S'");
}

class Calculator : public TObject {
 public:
  // Runs as the OnCalcFields handler, where writing to a calculated field is allowed, and depends
  // on nothing but the current row's ID.
  void Calc(TDataSet* ds) { ds->FieldByName("DOUBLE")->SetAsInteger(ds->FieldByName("ID")->AsInteger() * 2); }
};

TEST(CalculatedFields, CalculatedAndLookupValuesFollowTheRow) {
  TMemDataSet codes;
  codes.FieldDefs()->Add("CODE", ftInteger);
  codes.FieldDefs()->Add("TITLE", ftString, 10);
  codes.Open();
  for (auto [code, title] : std::vector<std::pair<int, const char*>>{{1, "One"}, {2, "Two"}}) {
    codes.Append();
    codes.FieldByName("CODE")->SetAsInteger(code);
    codes.FieldByName("TITLE")->SetAsString(title);
    codes.Post();
  }
  TMemDataSet ds;
  ds.FieldDefs()->Add("ID", ftInteger);
  // Creating the fields before Open makes the dataset use them instead of default ones, which is
  // why DefaultFields is false below.
  auto* id = new TIntegerField(&ds);
  id->SetFieldName("ID");
  id->SetDataSet(&ds);
  auto* twice = new TIntegerField(&ds);
  twice->SetFieldName("DOUBLE");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(&ds);
  auto* title = new TStringField(&ds);
  title->SetFieldName("TITLE");
  title->SetSize(10);
  title->SetFieldKind(fkLookup);
  // The value of ID here is searched for in CODE of the other dataset, and TITLE of the row found
  // becomes this field's value.
  title->SetKeyFields("ID");
  title->SetLookupDataSet(&codes);
  title->SetLookupKeyFields("CODE");
  title->SetLookupResultField("TITLE");
  title->SetDataSet(&ds);
  Calculator calc;
  ds.OnCalcFields = TDataSetNotifyEvent(&calc, &Calculator::Calc);
  ds.Open();
  EXPECT_FALSE(ds.DefaultFields());
  // IDs are entered out of order, so results that followed the row number instead of the row's
  // data would show.
  for (int i : {2, 1, 3}) {
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(i);
    EXPECT_EQ(ds.FieldByName("DOUBLE")->AsInteger(), 2 * i);  // recalculated on each change
    ds.Post();
  }
  std::vector<String> seen;
  for (ds.First(); !ds.Eof(); ds.Next())
    seen.push_back(ds.FieldByName("DOUBLE")->AsString() + ":" + ds.FieldByName("TITLE")->AsString());
  // ID 3 has no row in codes, so its title is empty while the calculated value 6 is still there.
  EXPECT_EQ(seen, (std::vector<String>{"4:Two", "2:One", "6:"}));
  EXPECT_FALSE(title->CanModify());
}

TEST(PersistentFields, MustMatchTheCursorsTypesAndSizes) {
  TMemDataSet ds;
  ds.SetName("Q");
  ds.FieldDefs()->Add("AMOUNT", ftCurrency);
  // A float field is bound to a currency column on purpose; the two are distinct types, and Open
  // compares them before the dataset becomes active.
  auto* amount = new TFloatField(&ds);
  amount->SetFieldName("AMOUNT");
  amount->SetDataSet(&ds);
  try {
    ds.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Q: Type mismatch for field 'AMOUNT', expecting: Float actual: Currency");
  }
  // The failed Open must leave the dataset closed, not half open.
  EXPECT_FALSE(ds.Active());
}

}  // namespace
