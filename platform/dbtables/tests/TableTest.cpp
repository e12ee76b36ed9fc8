// Fields, navigation, editing, blobs, bookmarks and counts of a table over the engine.
#include "platform/data/BlobStream.h"
#include "platform/dbtables/tests/TableFixture.h"

namespace {

// Table objects are checked here against raw engine handles in both directions: rows written raw
// are read through fields and navigation, and edits made through a table are looked at with a raw
// cursor. Each test builds its own table, writes its rows, and then opens a TTable on it by name.
// The suite is parameterized, so every test runs once per backend and must not rely on anything
// only one of them does. Expected positions follow the order in which rows were appended, until an
// index is chosen; from then on they follow the index.
TEST_P(Tables, FieldsTakeTheEngineTypesClassesAndReadTheBytesWritten) {
  Create("ALLTYPES", detail::AllTypesTable());
  ADSHANDLE raw = RawOpen("ALLTYPES");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  Raw(raw, "L", "T");
  Text(raw, "C", "abc");
  Raw(raw, "DBL", detail::LeDouble(2.5));
  Raw(raw, "INT", detail::Le32(-42));
  // Two bytes, low one first: 07 00 is 7.
  Raw(raw, "SH", detail::Bytes({0x07, 0x00}));
  // Times are stored as milliseconds after midnight. 3600000 is one hour, which the field gives as
  // the fraction of a day 1/24, about 0.0417.
  Raw(raw, "TM", detail::Le32(3600000));
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  // A second record is written with no field set, to be read below as nulls.
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);

  auto table = Table("ALLTYPES");
  table->Open();
  const std::vector<std::pair<const char*, TFieldType>> types = {
      {"L", ftBoolean},   {"N", ftFloat},       {"D", ftDate},     {"C", ftString},    {"M", ftMemo},
      {"B", ftBlob},      {"DBL", ftFloat},     {"INT", ftInteger}, {"SH", ftSmallint}, {"TM", ftTime},
      {"TS", ftDateTime}, {"AI", ftAutoInc},    {"RAW", ftBytes},  {"CUR", ftCurrency}};
  // The count is compared too, so a field missing from the list above fails the test.
  ASSERT_EQ(table->FieldCount(), static_cast<Integer>(types.size()));
  for (const auto& [name, type] : types) EXPECT_EQ(table->FieldByName(name)->DataType(), type) << name;
  EXPECT_EQ(table->FieldByName("C")->Size(), 5);

  EXPECT_TRUE(table->FieldByName("L")->AsBoolean());
  EXPECT_EQ(table->FieldByName("C")->AsString(), "abc");
  EXPECT_DOUBLE_EQ(table->FieldByName("DBL")->AsFloat(), 2.5);
  EXPECT_EQ(table->FieldByName("INT")->AsInteger(), -42);
  EXPECT_EQ(table->FieldByName("SH")->AsInteger(), 7);
  EXPECT_NEAR(table->FieldByName("TM")->AsDateTime(), 1.0 / 24, 1e-9);
  EXPECT_TRUE(table->FieldByName("M")->IsNull());
  table->Next();
  // Numbers and logicals count as null here as well: an unset field is told apart from a stored 0
  // or false.
  for (const char* name : {"L", "C", "DBL", "INT", "D", "TS", "M", "B"})
    EXPECT_TRUE(table->FieldByName(name)->IsNull()) << name;
}

TEST_P(Tables, AWalkOfAThousandRowsReadsWhatWasWritten) {
  TableDefinition d;
  d.AddField("N", ADS_INTEGER).AddField("T", ADS_STRING, 10);
  Create("WALK", d);
  ADSHANDLE raw = RawOpen("WALK");
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    // Three times the row number, so a value mistaken for a record number shows: row 500 holds
    // 1500.
    Raw(raw, "N", detail::Le32(i * 3));
    Text(raw, "T", "R" + std::to_string(i));
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  AdsCloseTable(raw);
  auto table = Table("WALK");
  table->Open();
  EXPECT_EQ(table->RecordCount(), 1000);
  int row = 0;
  for (table->First(); !table->Eof(); table->Next()) {
    ++row;
    // ASSERT stops at the first wrong row; EXPECT would go on and could report a thousand.
    ASSERT_EQ(table->FieldByName("N")->AsInteger(), row * 3);
    ASSERT_EQ(table->FieldByName("T")->AsString(), "R" + std::to_string(row));
    ASSERT_EQ(table->RecNo(), row);
  }
  // Catches a walk that ends early, which the checks inside the loop cannot see.
  EXPECT_EQ(row, 1000);
  // Backwards too, and by record number.
  table->Last();
  EXPECT_EQ(table->FieldByName("N")->AsInteger(), 3000);
  table->Prior();
  EXPECT_EQ(table->RecNo(), 999);
  table->SetRecNo(500);
  EXPECT_EQ(table->FieldByName("T")->AsString(), "R500");
}

// The rows a second, raw cursor sees, in record order.
std::vector<String> RawCodes(ADSHANDLE raw) {
  std::vector<String> codes;
  // The caller keeps one cursor open over several calls, so each call starts again from the top.
  EXPECT_EQ(AdsGotoTop(raw), AE_SUCCESS);
  for (UNSIGNED16 atEnd = 0; AdsAtEOF(raw, &atEnd) == AE_SUCCESS && !atEnd; AdsSkip(raw, 1)) {
    char text[16] = {};
    // Capacity on the way in, text length on the way out, so it has to be set afresh for every
    // row. Sixteen bytes hold the 8 characters of CODE and the closing zero.
    UNSIGNED32 len = sizeof text;
    EXPECT_EQ(AdsGetField(raw, "CODE", reinterpret_cast<UNSIGNED8*>(text), &len, 0), AE_SUCCESS);
    codes.push_back(Trim(String(text, len)));
  }
  return codes;
}

TEST_P(Tables, EditsArePostedCancelledAndDeletedAsAnotherCursorSees) {
  CreateEmployees();
  auto table = Table("EMP");
  table->Open();
  ADSHANDLE raw = RawOpen("EMP");

  table->Append();
  table->FieldByName("CODE")->SetAsString("E07");
  table->FieldByName("AMOUNT")->SetAsInteger(70);
  table->Post();
  EXPECT_EQ(RawCodes(raw), (Codes{"E01", "E02", "E03", "E04", "E05", "E06", "E07"}));
  // After Post the table stands on the record just added.
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E07");

  table->First();
  table->Edit();
  table->FieldByName("CODE")->SetAsString("X01");
  table->Cancel();
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E01");
  table->Edit();
  table->FieldByName("CODE")->SetAsString("A01");
  table->Post();
  EXPECT_EQ(RawCodes(raw)[0], "A01");

  table->Next();
  // The cursor is on E02, the second row. Deleting it leaves the table on the row that followed,
  // E03.
  table->Delete();
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E03");
  EXPECT_EQ(RawCodes(raw), (Codes{"A01", "E03", "E04", "E05", "E06", "E07"}));
  EXPECT_EQ(table->RecordCount(), 6);

  table->Insert();
  table->FieldByName("CODE")->SetAsString("NEVER");
  table->Cancel();
  EXPECT_EQ(RawCodes(raw).size(), 6u);
  AdsCloseTable(raw);

  // A value the field cannot hold is refused and the record stays in edit.
  table->Edit();
  // The refusal comes when the value is set, not at Post, so the edit is still open and has to be
  // cancelled.
  EXPECT_THROW(table->FieldByName("AMOUNT")->SetAsString("many"), EDatabaseError);
  EXPECT_EQ(table->State(), dsEdit);
  table->Cancel();
}

TEST_P(Tables, ABlobOfAHundredThousandBytesIsWrittenAndReadBack) {
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("DATA", ADS_BINARY).AddField("NOTE", ADS_MEMO);
  Create("BLOBS", d);
  std::string bytes(100000, '\0');
  // i * 7 alone repeats every 256 bytes; the i / 251 term shifts the pattern, so a block stored at
  // the wrong place is noticed. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  {
    // This table object lives only in the inner block, so the raw handle and the second table read
    // what was stored, not what the writer still holds.
    auto table = Table("BLOBS");
    table->Open();
    table->Append();
    table->FieldByName("ID")->SetAsInteger(1);
    {
      // The stream's own block ends before Post, so the stream is gone by the time the record is
      // written.
      std::unique_ptr<TStream> stream = table->CreateBlobStream(table->FieldByName("DATA"), bmWrite);
      stream->Write(bytes.data(), static_cast<Integer>(bytes.size()));
    }
    table->FieldByName("NOTE")->SetAsString("a note");
    table->Post();
  }
  ADSHANDLE raw = RawOpen("BLOBS");
  UNSIGNED32 length = 0;
  ASSERT_EQ(AdsGotoTop(raw), AE_SUCCESS);
  ASSERT_EQ(AdsGetBinaryLength(raw, "DATA", &length), AE_SUCCESS);
  EXPECT_EQ(length, 100000u);
  AdsCloseTable(raw);

  auto table = Table("BLOBS");
  table->Open();
  EXPECT_EQ(table->FieldByName("DATA")->AsString(), bytes);
  EXPECT_EQ(table->FieldByName("NOTE")->AsString(), "a note");
  table->Edit();
  table->FieldByName("NOTE")->Clear();
  table->Post();
  EXPECT_TRUE(table->FieldByName("NOTE")->IsNull());
  // Clearing one blob field and posting must leave the other one whole.
  EXPECT_EQ(table->FieldByName("DATA")->AsString().size(), 100000u);
}

TEST_P(Tables, BookmarksGoBackAndCompareAndCountsAgreeWithTheEngine) {
  CreateEmployees();
  auto table = Table("EMP");
  table->Open();
  // From the first row two steps forward: E03, record 3.
  table->MoveBy(2);
  TBookmark third = table->GetBookmark();
  table->Next();
  TBookmark fourth = table->GetBookmark();
  table->First();
  table->GotoBookmark(third);
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E03");
  EXPECT_EQ(table->RecNo(), 3);
  EXPECT_EQ(table->CompareBookmarks(third, fourth), -1);
  EXPECT_EQ(table->CompareBookmarks(fourth, third), 1);
  EXPECT_EQ(table->CompareBookmarks(third, third), 0);
  // An empty bookmark comes after every record's.
  EXPECT_EQ(table->CompareBookmarks(TBookmark(), third), 1);
  EXPECT_EQ(table->CompareBookmarks(third, TBookmark()), -1);
  EXPECT_EQ(table->CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_TRUE(table->BookmarkValid(fourth));

  // The base Locate reads the cursor; a miss keeps the record.
  EXPECT_TRUE(table->Locate("DEPT;AMOUNT", VarArrayOf({Variant("D2"), Variant(40)}), 0));
  // Both values must match: E02 is also in D2 but has amount 20.
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E04");
  // Ignoring case and comparing only the beginning, "dav" finds DAVIS.
  EXPECT_TRUE(table->Locate("NAME", Variant("dav"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E05");
  EXPECT_FALSE(table->Locate("NAME", Variant("NOBODY"), 0));
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E05");

  UNSIGNED32 engineCount = 0;
  ADSHANDLE raw = RawOpen("EMP");
  ASSERT_EQ(AdsGetRecordCount(raw, ADS_IGNOREFILTERS, &engineCount), AE_SUCCESS);
  AdsCloseTable(raw);
  EXPECT_EQ(table->RecordCount(), static_cast<Integer>(engineCount));
  // In an index's order RecNo is the place in that order.
  table->SetIndexName("BYNAME");
  table->First();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "BAKER");
  // BAKER is record 2 but first by name. SMITH, record 1, comes last and gives 6 below.
  EXPECT_EQ(table->RecNo(), 1);
  table->Last();
  EXPECT_EQ(table->RecNo(), 6);
}

}  // namespace

TEST_P(Tables, TheRecordNumberInAnIndexOrderIsAskedOfTheEngineWhenWanted) {
  CreateEmployees();
  auto table = Table("EMP");
  table->SetIndexName("BYNAME");
  table->Open();
  std::vector<Integer> numbers;
  for (table->First(); !table->Eof(); table->Next()) numbers.push_back(table->RecNo());
  EXPECT_EQ(numbers, (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
  // Asked after the cursor went elsewhere: the record's own place.
  table->First();
  // By name the order is BAKER, CLARK, DAVIS, EVANS, JONES, SMITH, so four steps from the top
  // reach JONES. Its record number is 3, which keeps the expected 5 from being confused with it.
  table->MoveBy(4);
  TBookmark jones = table->GetBookmark();
  table->Last();
  EXPECT_EQ(table->RecNo(), 6);
  table->GotoBookmark(jones);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "JONES");
  EXPECT_EQ(table->RecNo(), 5);
  // Asking again must give the same answer, so finding the place may not move the cursor or count
  // further from the last result.
  EXPECT_EQ(table->RecNo(), 5);
}

// One instantiation for the suite's tests in every file of the program.
INSTANTIATE_TEST_SUITE_P(Backends, Tables, BothBackends(), BackendName);
