// The characters a field accepts as typed input, by data type and per field, and the
// transliteration flag of text fields.
#include <gtest/gtest.h>

#include "platform/components/TypInfo.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Tests which typed characters a field accepts, first by data type through a parameter table, then
// with a set given to one field, and finally the published Transliterate property. FieldOfType
// builds and opens a one-field dataset for the character tests. The decimal separator comes from
// shared format settings, so tests that change it do so inside a scope that puts it back.
struct CharCase {
  TFieldType type;
  char c;
  bool accepted;
};

class FieldChars : public ::testing::TestWithParam<CharCase> {};

// A field of the case's type on an open in-memory dataset.
TField* FieldOfType(TMemDataSet& ds, TFieldType type) {
  // Strings and BCD fields are declared with a size; the other types pass 0.
  Integer size = type == ftString ? 10 : (type == ftBCD ? 4 : 0);
  ds.FieldDefs()->Add("F", type, size);
  ds.Open();
  return ds.FieldByName("F");
}

TEST_P(FieldChars, TypeDecidesWhatIsTyped) {
  const CharCase& c = GetParam();
  // Must come before the assignment below, so that the comma is undone when the test ends and does
  // not reach other tests.
  FormatSettingsScope scope;
  FormatSettings().DecimalSeparator = ',';
  TMemDataSet ds;
  EXPECT_EQ(FieldOfType(ds, c.type)->IsValidChar(c.c), c.accepted);
}

// Text, date, memo and Boolean fields appear here with accepted characters alone. Whole-number
// types take digits and signs but no separator or exponent, while float and BCD take the exponent
// letter as well.
INSTANTIATE_TEST_SUITE_P(
    ByType, FieldChars,
    ::testing::Values(
        CharCase{ftString, 'x', true}, CharCase{ftString, '\xE9', true}, CharCase{ftString, '\0', true},
        CharCase{ftDate, '/', true}, CharCase{ftTime, 'p', true}, CharCase{ftDateTime, ' ', true},
        CharCase{ftMemo, '\t', true}, CharCase{ftBoolean, 'T', true},
        CharCase{ftInteger, '7', true}, CharCase{ftInteger, '-', true}, CharCase{ftInteger, '+', true},
        CharCase{ftInteger, ',', false}, CharCase{ftInteger, 'E', false}, CharCase{ftInteger, ' ', false},
        CharCase{ftSmallint, '0', true}, CharCase{ftSmallint, 'a', false}, CharCase{ftWord, '9', true},
        CharCase{ftWord, '.', false}, CharCase{ftAutoInc, '5', true}, CharCase{ftLargeint, '+', true},
        CharCase{ftLargeint, 'e', false},
        // The format settings above make the comma the decimal separator; the point is not one.
        CharCase{ftFloat, ',', true}, CharCase{ftFloat, '.', false}, CharCase{ftFloat, 'E', true},
        CharCase{ftFloat, 'e', true}, CharCase{ftFloat, '-', true}, CharCase{ftFloat, 'x', false},
        CharCase{ftCurrency, ',', true}, CharCase{ftCurrency, '$', false}, CharCase{ftCurrency, '3', true},
        CharCase{ftBCD, ',', true}, CharCase{ftBCD, 'E', true}, CharCase{ftBCD, '.', false},
        CharCase{ftBCD, ' ', false}));

TEST(FieldCharsPerField, AGivenSetReplacesTheTypesAndTheSeparatorIsReadWhenAsked) {
  TMemDataSet ds;
  // The field is created before the separator changes, so an answer that follows the change cannot
  // have been fixed at creation.
  TField* field = FieldOfType(ds, ftFloat);
  {
    FormatSettingsScope scope;
    FormatSettings().DecimalSeparator = ',';
    EXPECT_TRUE(field->IsValidChar(','));
  }
  // With the scope closed the point is the separator again, and the same field now refuses the
  // comma.
  EXPECT_TRUE(field->IsValidChar('.'));
  EXPECT_FALSE(field->IsValidChar(','));

  TFieldChars digitsOnly;
  // The set is indexed by character code; the cast keeps an index from going negative where char
  // is signed.
  for (char c = '0'; c <= '9'; ++c) digitsOnly.set(static_cast<unsigned char>(c));
  field->SetValidChars(digitsOnly);
  EXPECT_TRUE(field->IsValidChar('4'));
  EXPECT_FALSE(field->IsValidChar('.'));
  // A float field takes the minus sign by type, so refusing it shows that the given set replaces
  // the type's characters and is not added to them.
  EXPECT_FALSE(field->IsValidChar('-'));
  EXPECT_EQ(field->ValidChars(), digitsOnly);
}

TEST(FieldTransliterate, TextFieldsPublishItOnByDefault) {
  TMemDataSet ds;
  ds.FieldDefs()->Add("S", ftString, 10);
  ds.FieldDefs()->Add("M", ftMemo, 0);
  ds.FieldDefs()->Add("I", ftInteger, 0);
  ds.Open();
  for (const char* name : {"S", "M"}) {
    TField* field = ds.FieldByName(name);
    EXPECT_TRUE(field->Transliterate()) << name;
    const TPropInfo* info = GetPropInfo(field, "Transliterate");
    // A fatal assertion, because the next statement uses the property information.
    ASSERT_NE(info, nullptr) << name;
    SetOrdProp(field, info, 0);
    EXPECT_FALSE(field->Transliterate()) << name;
  }
  // An integer field does not publish the property, so the lookup answers null.
  EXPECT_EQ(GetPropInfo(ds.FieldByName("I"), "Transliterate"), nullptr);
}

}  // namespace
