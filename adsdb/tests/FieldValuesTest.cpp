// Field values read through the layer from rows written with raw engine bytes, the empty (null)
// rules of the engine record, the numeric text encoding, and memo and blob contents.
#include "adsdb/tests/AdsFixture.h"

#include "adsdb/AdsError.h"
#include "adsdb/AdsFieldValues.h"
#include "platform/data/BlobFields.h"
#include "platform/data/Fields.h"
#include "platform/engine/tests/RecordImages.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Streams.h"

namespace {

// Checks the conversion between engine record bytes and field values in both directions. Rows are
// written through a raw handle, which is closed before a table component reads them, so the layer
// isn't tested against its own output. The FieldEncoding tests call the conversion functions
// directly with small field definitions and need no table. Later tests write through fields and
// blob streams and then cancel, so they check the pending record and not a stored one.
struct ValueCase {
  const char* field;
  std::string raw;       // bytes written with the engine
  const char* expected;  // AsString through the layer, or nullptr for NULL
};

}  // namespace

class FieldValues : public OnBothBackends<AdsFixture> {
 protected:
  // Pins the date, time and decimal formats, so that the expected texts don't depend on the
  // machine's locale.
  void SetUp() override {
    AdsFixture::SetUp();
    Create("ALLTYPES", detail::AllTypesTable(/*withN5=*/true));
    FormatSettings().ShortDateFormat = "yyyy-mm-dd";
    FormatSettings().DateSeparator = '-';
    // Without a part for milliseconds, 3723004 ms prints as 01:02:03 and the last 4 ms don't show.
    FormatSettings().LongTimeFormat = "hh:nn:ss";
    FormatSettings().DecimalSeparator = '.';
  }
  // Constructed with the fixture, before SetUp changes the formats, and destroyed after the test,
  // which puts the old ones back.
  FormatSettingsScope keepFormats;
};

TEST_P(FieldValues, EveryEngineTypeReadsItsTextFromHandWrittenBytes) {
  // 2451911 is the Julian day of 2001-01-01; 43200000 ms is noon; 3723004 ms is 01:02:03.004.
  const std::vector<ValueCase> values = {
      {"L", "y", "True"},
      {"N", " 12.50", "12.5"},
      {"D", Le32(2451911), "2001-01-01"},
      {"C", std::string("ab   "), "ab"},
      {"DBL", LeDouble(0.0), "0"},
      {"INT", Le32(-5), "-5"},
      {"SH", std::string("\x01\x80", 2), "-32767"},
      {"TM", Le32(3723004), "01:02:03"},
      {"TS", Le32(2451911) + Le32(43200000), "2001-01-01 12:00:00"},
      {"RAW", std::string("a\0b", 3), nullptr},
      {"CUR", LeDouble(12.25), "12.25"},
  };
  // The pattern for empty depends on the type: the lowest value for integers, 0 for a date, -1 for
  // a time, zero bytes for text and raw. The short integer -32767 above is one step from the empty
  // -32768 and still counts as a value.
  const std::vector<ValueCase> empties = {
      {"L", " ", nullptr},
      {"N", std::string(6, '\0'), nullptr},
      {"D", Le32(0), nullptr},
      {"C", std::string(5, '\0'), nullptr},
      {"DBL", std::string("\x20\0\0\0\0\0\0\x80", 8), nullptr},
      {"INT", std::string("\0\0\0\x80", 4), nullptr},
      {"SH", std::string("\x00\x80", 2), nullptr},
      {"TM", Le32(-1), nullptr},
      {"TS", Le32(0) + Le32(-1), nullptr},
      {"RAW", std::string(3, '\0'), nullptr},
      {"CUR", std::string("\x20\0\0\0\0\0\0\x80", 8), nullptr},
  };
  ADSHANDLE raw = RawOpen("ALLTYPES");
  // One record per list: the first holds the values, the second the empties. Field AI is left to
  // the engine.
  for (const auto* rows : {&values, &empties}) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    for (const ValueCase& c : *rows) Raw(raw, c.field, c.raw);
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  ASSERT_EQ(AdsCloseTable(raw), AE_SUCCESS);

  auto table = Table("ALLTYPES");
  table->Open();
  for (const ValueCase& c : values) {
    TField* field = table->FieldByName(c.field);
    EXPECT_FALSE(field->IsNull()) << c.field;
    // RAW has no expected text in the list because its value contains a zero byte, which would end
    // a C string. It is compared below with an explicit length of 3.
    if (c.expected) {
      EXPECT_EQ(field->AsString(), c.expected) << c.field;
    }
  }
  EXPECT_EQ(table->FieldByName("RAW")->AsString(), std::string("a\0b", 3));
  EXPECT_TRUE(table->FieldByName("L")->AsBoolean());
  // Dates count in days from 1899-12-30, so 2001-01-01 is 36892 and noon adds 0.5.
  EXPECT_NEAR(table->FieldByName("TS")->AsDateTime(), 36892.5, 1e-9);  // 2001-01-01 noon

  table->Next();
  for (const ValueCase& c : empties) EXPECT_TRUE(table->FieldByName(c.field)->IsNull()) << c.field;
  // M was never written in either record, so it is null too.
  EXPECT_TRUE(table->FieldByName("M")->IsNull());
}

TEST_P(FieldValues, FieldTypesFollowTheEngineTypes) {
  auto table = Table("ALLTYPES");
  table->Open();
  const std::vector<std::pair<const char*, TFieldType>> types = {
      {"L", ftBoolean}, {"N", ftFloat},   {"D", ftDate},       {"C", ftString},    {"M", ftMemo},
      {"B", ftBlob},    {"DBL", ftFloat}, {"INT", ftInteger},  {"SH", ftSmallint}, {"TM", ftTime},
      {"TS", ftDateTime}, {"AI", ftAutoInc}, {"RAW", ftBytes}, {"CUR", ftCurrency}};
  // N and DBL are stored differently, as text and as a binary double, yet both come out as
  // ftFloat.
  for (const auto& [name, type] : types) EXPECT_EQ(table->FieldByName(name)->DataType(), type) << name;
  EXPECT_EQ(table->FieldByName("C")->Size(), 5);
}

TEST(FieldEncoding, NumericTextsArePaddedOrRefused) {
  // The two definitions differ only in length, 6 and 5; both have 2 decimals.
  TACEFieldDef six{"N", 1, 0, 6, ADS_NUMERIC, 2};
  TACEFieldDef five{"N", 1, 0, 5, ADS_NUMERIC, 2};
  Byte raw[8] = {};
  double value = 12.5;
  // 12.5 with two decimals is "12.50", five characters, so the field of six gets a leading blank
  // and the field of five is filled exactly.
  detail::EncodeField(nullptr, six, ftFloat, &value, raw, ADS_ADT, true);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 6), " 12.50");
  detail::EncodeField(nullptr, five, ftFloat, &value, raw, ADS_ADT, true);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 5), "12.50");
  // 1234.5 needs the seven characters of "1234.50", and 1e30 far more; the encoder must refuse
  // them rather than cut digits off.
  for (double refused : {1234.5, 1e30}) {
    try {
      detail::EncodeField(nullptr, five, ftFloat, &refused, raw, ADS_ADT, true);
      ADD_FAILURE() << refused << " was accepted";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Numeric out of range.");
      EXPECT_EQ(e.ACEErrorCode(), 5121);
    }
  }
}

TEST(FieldEncoding, EmptyPatternsOfAdtAndOtherTables) {
  struct Case {
    UNSIGNED16 type;
    std::string bytes;
    UNSIGNED16 tableType;
    bool empty;
  };
  // The same bytes can mean different things by table type: the lowest short integer is empty in
  // an ADT table but a value in a CDX table, while a string of blanks is a value in ADT and empty
  // in CDX.
  const std::vector<Case> cases = {
      {ADS_SHORTINT, std::string("\x00\x80", 2), ADS_ADT, true},
      {ADS_SHORTINT, std::string("\x00\x80", 2), ADS_CDX, false},
      {ADS_DOUBLE, std::string(8, '\0'), ADS_ADT, false},
      {ADS_STRING, "   ", ADS_ADT, false},
      {ADS_STRING, "   ", ADS_CDX, true},
      {ADS_STRING, std::string(3, '\0'), ADS_ADT, true},
      {ADS_LOGICAL, " ", ADS_ADT, true},
      {ADS_INTEGER, std::string("\0\0\0\x80", 4), ADS_NTX, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detail::IsFieldEmpty(reinterpret_cast<const Byte*>(c.bytes.data()),
                                   static_cast<UNSIGNED32>(c.bytes.size()), c.type, c.tableType),
              c.empty)
        << c.type << " in " << c.tableType;
}

TEST(FieldEncoding, CompactDatesAndLogicals) {
  const Byte compact[3] = {0x0F, 0xA2, 0x85};
  EXPECT_EQ(detail::CompactDateToText(compact), "20010405");
  Byte back[3] = {};
  // The way back must give the same three bytes, so the two conversions are inverses for this
  // date.
  detail::TextToCompactDate("20010405", back);
  EXPECT_EQ(std::memcmp(back, compact, 3), 0);

  TACEFieldDef logical{"L", 1, 0, 1, ADS_LOGICAL, 0};
  Byte raw[1] = {};
  // The encoder takes a boolean as a 16-bit value, so the variable must have that width.
  int16_t no = 0;
  detail::EncodeField(nullptr, logical, ftBoolean, &no, raw, ADS_ADT, true);
  EXPECT_EQ(raw[0], 'F');
}

TEST(FieldEncoding, ANumericTextThatIsNoNumberHasNoValue) {
  TACEFieldDef def{"N", 1, 0, 6, ADS_NUMERIC, 2};
  // Fills all six characters of the field. Reading just the leading 12 would be wrong: the whole
  // text has to be a number.
  const char* garbage = "  12x5";
  // A marker: it must still be -1 afterwards, which shows that a failed decode leaves the output
  // alone.
  double value = -1;
  EXPECT_FALSE(detail::DecodeField(def, ftFloat, reinterpret_cast<const Byte*>(garbage), &value));
  EXPECT_EQ(value, -1);
}

TEST_P(FieldValues, WritingThroughFieldsEncodesTheRecordImage) {
  // Appends one record with no field set, so that the dataset has a row to edit.
  ADSHANDLE raw = RawOpen("ALLTYPES");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);
  auto table = Table("ALLTYPES");
  table->Open();
  table->Edit();
  table->FieldByName("N")->SetAsFloat(12.5);
  // -32768 has the same bits as the empty short integer of an ADT table, so it can't be stored as
  // a value. A double of 0.0, set below, can.
  table->FieldByName("SH")->SetAsInteger(-32768);
  EXPECT_TRUE(table->FieldByName("SH")->IsNull());  // the engine's empty short integer
  table->FieldByName("DBL")->SetAsFloat(0.0);
  EXPECT_FALSE(table->FieldByName("DBL")->IsNull());
  try {
    // Refused at the assignment, not at Post. Because a dataset is involved, the message has its
    // name in front, unlike the direct encoder call.
    table->FieldByName("N5")->SetAsFloat(1234.5);
    ADD_FAILURE() << "1234.5 fits no numeric of length 5";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.Message(), "AdsTable1: Numeric out of range.");
  }
  // The refused N5 must not have disturbed the field set earlier in the same record.
  EXPECT_EQ(table->FieldByName("N")->AsString(), "12.5");
  table->Cancel();
}

TEST_P(FieldValues, AFieldReadThatCannotConvertRaisesTheConversionError) {
  ADSHANDLE raw = RawOpen("ALLTYPES");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  Raw(raw, "C", "ab   ");
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);
  auto table = Table("ALLTYPES");
  table->Open();
  try {
    // The blanks that pad C to five characters are trimmed first, which is why the message quotes
    // 'ab'.
    table->FieldByName("C")->AsInteger();
    ADD_FAILURE() << "'ab' read as a number";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "'ab' is not a valid integer value for field 'C'");
  }
}

TEST_P(FieldValues, MemoAndBlobContentsComeThroughBlobStreams) {
  ADSHANDLE raw = RawOpen("ALLTYPES");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  Text(raw, "M", "caf\xE9 memo");
  // The length is given explicitly because the content begins with a zero byte.
  Text(raw, "B", std::string("\0\x01\xFF", 3));
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  // A second record with memo and blob left empty, for the null check after Next.
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);

  auto table = Table("ALLTYPES");
  table->Open();
  auto* memo = static_cast<TBlobField*>(table->FieldByName("M"));
  auto* blob = static_cast<TBlobField*>(table->FieldByName("B"));
  EXPECT_FALSE(memo->IsNull());
  EXPECT_EQ(memo->AsString(), "caf\xE9 memo");
  EXPECT_EQ(blob->AsString(), std::string("\0\x01\xFF", 3));

  {
    // Two streams are open on one memo at the same time, and the second must still deliver all the
    // content: "caf", one byte for the accented letter and " memo" make 9 bytes.
    auto first = table->CreateBlobStream(memo, bmRead);
    auto second = table->CreateBlobStream(memo, bmRead);
    // Zero-filled, so the 9 bytes read are followed by a terminator for the string comparison.
    char text[32] = {};
    EXPECT_EQ(second->Read(text, sizeof text), 9);
    EXPECT_STREQ(text, "caf\xE9 memo");
    try {
      first->Write("x", 1);
      ADD_FAILURE() << "a read stream took a write";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Error modifying read only blob.");
    }
  }
  try {
    // Reading works in browse state, but a write stream needs a record that is being edited or
    // inserted.
    table->CreateBlobStream(memo, bmWrite);
    ADD_FAILURE() << "a write stream opened in browse state";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.Message(), "AdsTable1: Table must be in Edit or Insert state to open blob stream in Write Mode.");
  }

  // The field object stays the same and now shows the second record.
  table->Next();
  EXPECT_TRUE(memo->IsNull());
  EXPECT_EQ(memo->AsString(), "");

  table->First();
  table->Edit();
  {
    // The inner block ends the stream before the memo is read back.
    auto writer = table->CreateBlobStream(memo, bmWrite);
    writer->Write("new", 3);
  }
  EXPECT_EQ(memo->AsString(), "new");
  // Dropping the edit must drop the memo text written through the stream as well.
  table->Cancel();
  EXPECT_EQ(memo->AsString(), "caf\xE9 memo");
}

TEST_P(FieldValues, ACalculatedBlobFieldHasNoEngineBlobBehindIt) {
  ADSHANDLE raw = RawOpen("ALLTYPES");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);

  auto table = Table("ALLTYPES");
  // Fields made by hand before Open, with the table as their owner, so they aren't deleted here.
  auto* memo = new TMemoField(table.get());
  memo->SetFieldName("M");
  memo->SetDataSet(table.get());
  auto* note = new TMemoField(table.get());
  note->SetFieldName("NOTE");
  // NOTE has no column in ALLTYPES; being calculated, it exists only in the dataset.
  note->SetFieldKind(fkCalculated);
  note->SetDataSet(table.get());
  table->Open();
  EXPECT_EQ(memo->AsString(), "");
  for (TBlobStreamMode mode : {bmRead, bmReadWrite}) {
    // A stream that can write needs edit state. Without it, the error about the state could come
    // in place of the one under test.
    if (mode == bmReadWrite) table->Edit();
    try {
      table->CreateBlobStream(note, mode);
      ADD_FAILURE() << "a blob stream opened on a calculated field";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.Message(), "AdsTable1: Invalid blob open on non-blob field.");
    }
  }
  table->Cancel();
}

// Runs the TEST_P tests of this fixture once for each backend. The FieldEncoding tests use plain
// TEST and run once.
INSTANTIATE_TEST_SUITE_P(Backends, FieldValues, BothBackends(), BackendName);
