// Table files: the linked SQLite, record images of every type through write, reopen and read,
// the stored SQL forms, and refusal of files and names that are not tables.
#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/TestHook.h"
#include "platform/engine/tests/RecordImages.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using detail::Bytes;
using detail::Le32;
using detail::LeDouble;

// Returns the file's bytes unchanged, NULs and line ends included, so that two calls can be
// compared to show that a refused open wrote nothing. A file that cannot be opened gives an empty
// string instead of an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One field's value going in and coming out. The checks compare just as many bytes as expected
// holds, so it has to be as wide as the field for the padding to be covered. An empty written in
// the table of nulls means that the field is not set at all.
struct Case {
  const char* field;
  std::string written;   // image bytes given to AdsSetFieldRaw
  std::string expected;  // image bytes read back after reopening
};

}  // namespace

class Storage : public EngineFixture {};

TEST_F(Storage, LinksTheCipherLibraryOnItsSqliteBase) {
  EXPECT_STREQ(sqlite3_libversion(), "3.15.2");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_GT(sqlite3_column_bytes(s, 0), 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// Record 1 gets a value in each field that can be set, record 2 is left empty apart from SH. The
// table is then closed and opened again, so the images compared come from the file and not from
// the buffer of the handle that wrote them.
TEST_F(Storage, EveryFieldTypeReadsBackByteForByteAfterReopening) {
  ASSERT_EQ(EngineCreateTable(connection, "AllTypes", detail::AllTypesTable()), AE_SUCCESS) << LastErrorText();
  const std::vector<Case> cases = {
      {"L", "T", "T"},
      {"N", " 12.50", " 12.50"},
      {"D", Le32(2451911), Le32(2451911)},  // 2001-01-01
      {"C", "ab\0\0\0", "ab   "},
      {"DBL", LeDouble(-1.5), LeDouble(-1.5)},
      {"INT", Le32(-5), Le32(-5)},
      {"SH", Bytes({0x01, 0x80}), Bytes({0x01, 0x80})},  // -32767, the smallest value
      {"TM", Le32(3723004), Le32(3723004)},            // 01:02:03.004
      {"TS", Le32(2451911) + Le32(43200000), Le32(2451911) + Le32(43200000)},
      {"RAW", Bytes({1, 0, 2}), Bytes({1, 0, 2})},
      {"CUR", LeDouble(12.34567), LeDouble(12.3457)},  // rounded to its 4 decimals
  };
  // What an appended record shows in fields nobody set. Where zero is a real value, empty needs a
  // pattern of its own: time 0 is midnight, so an empty time is -1, and the empty double differs
  // from the eight zero bytes of 0.0. SH is the one entry with bytes to write, to show that
  // storing -32768 is the same as storing nothing.
  const std::vector<Case> nulls = {
      {"L", "", " "},
      {"N", "", Bytes({0, 0, 0, 0, 0, 0})},
      {"D", "", Le32(0)},
      {"C", "", Bytes({0, 0, 0, 0, 0})},
      {"M", "", Le32(0)},
      {"DBL", "", Bytes({0x20, 0, 0, 0, 0, 0, 0, 0x80})},
      {"INT", "", Bytes({0, 0, 0, 0x80})},
      {"SH", Bytes({0x00, 0x80}), Bytes({0x00, 0x80})},  // -32768 is the empty value
      {"TM", "", Le32(-1)},
      {"TS", "", Le32(0) + Le32(-1)},
      {"RAW", "", Bytes({0, 0, 0})},
      {"CUR", "", Bytes({0x20, 0, 0, 0, 0, 0, 0, 0x80})},
  };
  ADSHANDLE t = Open("ALLTYPES");
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  for (const Case& c : cases)
    ASSERT_EQ(AdsSetFieldRaw(t, c.field, reinterpret_cast<const UNSIGNED8*>(c.written.data()),
                             static_cast<UNSIGNED32>(c.written.size())),
              AE_SUCCESS)
        << c.field << ": " << LastErrorText();
  // The memos are set through the text call, not as raw images, because the record image holds
  // just a four-byte marker for them. The second value starts with a NUL, hence the explicit
  // length: built from a plain literal it would be empty.
  SetText(t, "M", "caf\xE9 memo");
  SetText(t, "B", std::string("\0\x01\xFF", 3));
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  for (const Case& c : nulls) {
    if (!c.written.empty()) {
      // The fixed length of 2 fits because SH, a two-byte field, is the one entry that gets past
      // the test above.
      ASSERT_EQ(AdsSetFieldRaw(t, c.field, reinterpret_cast<const UNSIGNED8*>(c.written.data()), 2), AE_SUCCESS);
    }
  }
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCloseTable(t), AE_SUCCESS);

  t = Open("alltypes.ADT");
  UNSIGNED32 length = 0;
  ASSERT_EQ(AdsGetRecordLength(t, &length), AE_SUCCESS);
  // One term for each of the 14 fields in table order, 65 bytes in total. Nothing stands in front
  // of the first field, which is why offsets can index the image directly.
  EXPECT_EQ(length, 1u + 6 + 4 + 5 + 4 + 4 + 8 + 4 + 2 + 4 + 8 + 4 + 3 + 8);
  std::string image(length, '\0');
  // Reads the record the handle stands on, so the caller has to move there first. The image stays
  // filled afterwards, and the autoincrement check below reads it without fetching again. A failed
  // ASSERT leaves this lambda but not the test.
  auto check = [&](const std::vector<Case>& table) {
    UNSIGNED32 len = length;
    ASSERT_EQ(AdsGetRecord(t, reinterpret_cast<UNSIGNED8*>(image.data()), &len), AE_SUCCESS);
    for (const Case& c : table) {
      UNSIGNED32 offset = 0;
      ASSERT_EQ(AdsGetFieldOffset(t, c.field, &offset), AE_SUCCESS);
      EXPECT_EQ(image.substr(offset, c.expected.size()), c.expected) << c.field;
    }
  };
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  check(cases);
  EXPECT_EQ(GetText(t, "M"), "caf\xE9 memo");
  EXPECT_EQ(GetText(t, "B"), std::string("\0\x01\xFF", 3));
  UNSIGNED32 offset = 0;
  AdsGetFieldOffset(t, "AI", &offset);
  // The image still holds record 1 here; the check of the nulls further down overwrites it. AI was
  // never set by the test, so the number found is the engine's own, equal to the record number.
  EXPECT_EQ(image.substr(offset, 4), Le32(static_cast<std::int32_t>(RecNo(t))));
  ASSERT_EQ(AdsSkip(t, 1), AE_SUCCESS);
  check(nulls);
  UNSIGNED16 empty = 0;
  ASSERT_EQ(AdsIsEmpty(t, "SH", &empty), AE_SUCCESS);
  EXPECT_EQ(empty, 1);
  AdsCloseTable(t);

  // The stored forms that SQL sees: UTF-8 text without padding, ISO dates and times, 0/1 logicals.
  sqlite3* db = nullptr;
  // Opened past the engine, with the name spelled as it was created, since SQLite does no matching
  // of case itself. SQLite would create a missing file rather than fail, so a wrong path would
  // show up at the prepare below.
  ASSERT_EQ(sqlite3_open((folder + "/AllTypes.adt").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT L, N, D, C, M, TM, TS FROM data ORDER BY recno LIMIT 1", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 1);
  EXPECT_DOUBLE_EQ(sqlite3_column_double(s, 1), 12.5);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), "2001-01-01");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), "ab");
  // The one byte E9 of the record image is the two bytes C3 A9 in the file.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 4)), "caf\xC3\xA9 memo");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 5)), "01:02:03.004");
  // 43200000 milliseconds are 12 hours of 3600000 each, joined to the date in one text.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 6)), "2001-01-01 12:00:00.000");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// A write leaves the writing handle showing the row exactly as another handle reads it from the
// file, also where the stored form differs from the image written (worked out by hand below):
// on a table whose fields' stored forms the engine knows, and on one with fields (numeric text,
// memos) whose rows it reads back.
TEST_F(Storage, AWrittenRowShowsWhatAnotherHandleReads) {
  // Holds every field that rows below names, so the same rows can run on this table and on
  // AllTypes. Numeric, memo, timestamp and raw fields are left out; they are what makes the other
  // table different.
  TableDefinition known;
  known.AddField("C", ADS_STRING, 5)
      .AddField("L", ADS_LOGICAL)
      .AddField("D", ADS_DATE)
      .AddField("DBL", ADS_DOUBLE)
      .AddField("INT", ADS_INTEGER)
      .AddField("SH", ADS_SHORTINT)
      .AddField("TM", ADS_TIME)
      .AddField("AI", ADS_AUTOINC)
      .AddField("CUR", ADS_CURDOUBLE, 8, 4);
  ASSERT_EQ(EngineCreateTable(connection, "Known", known), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(EngineCreateTable(connection, "AllTypes", detail::AllTypesTable()), AE_SUCCESS) << LastErrorText();
  using Row = std::vector<Case>;
  // Each row names just the fields it is about. The comparison is by bytes, so a negative zero,
  // which equals zero as a number, would fail here through its sign bit. That also covers
  // -0.00004, which becomes zero when rounded to four decimals.
  const std::vector<Row> rows = {
      // Text to its first NUL without trailing blanks, padded; logicals as T or F; a negative zero
      // as zero; money rounded to its decimals.
      {{"C", std::string("ab\0cd", 5), "ab   "},
       {"L", "y", "T"},
       {"DBL", LeDouble(-0.0), LeDouble(0.0)},
       {"CUR", LeDouble(-0.00004), LeDouble(0.0)},
       {"INT", Le32(7), Le32(7)}},
      // Blank text, an empty logical and the empty numbers stored as NULL.
      {{"C", "     ", Bytes({0, 0, 0, 0, 0})},
       {"L", Bytes({0}), " "},
       {"DBL", Bytes({0x20, 0, 0, 0, 0, 0, 0, 0x80}), Bytes({0x20, 0, 0, 0, 0, 0, 0, 0x80})},
       {"INT", Bytes({0, 0, 0, 0x80}), Bytes({0, 0, 0, 0x80})},
       {"SH", Bytes({0x00, 0x80}), Bytes({0x00, 0x80})}},
      // Leading blanks stay; a character beyond ASCII goes through the stored UTF-8 and back.
      {{"C", " \xE9t\xE9", " \xE9t\xE9 "}, {"CUR", LeDouble(12.34567), LeDouble(12.3457)}, {"L", "0", "F"}},
      // Dates and times as their ISO texts give them back.
      {{"D", Le32(2451911), Le32(2451911)}, {"TM", Le32(3723004), Le32(3723004)}, {"SH", Bytes({0xFE, 0xFF}), Bytes({0xFE, 0xFF})}},
  };
  // Values for fields that Known does not have. "  1.5 " is laid out again with two decimals and
  // right-justified in six characters, giving "  1.50". A timestamp with a date but an empty time
  // (-1) comes back as midnight of that date (0).
  const std::vector<Row> readBack = {
      {{"N", "  1.5 ", "  1.50"}, {"TS", Le32(2451911) + Le32(-1), Le32(2451911) + Le32(0)}, {"RAW", Bytes({0, 0, 0}), Bytes({0, 0, 0})}},
  };
  // Both handles are open before the first write, so the reader has to find rows that were added
  // or changed after it opened.
  auto check = [&](const char* table, std::vector<Row> all) {
    ADSHANDLE writer = Open(table);
    ADSHANDLE reader = Open(table);
    UNSIGNED32 length = 0;
    ASSERT_EQ(AdsGetRecordLength(writer, &length), AE_SUCCESS);
    auto imageOf = [&](ADSHANDLE h) {
      std::string image(length, '\0');
      UNSIGNED32 len = length;
      EXPECT_EQ(AdsGetRecord(h, reinterpret_cast<UNSIGNED8*>(image.data()), &len), AE_SUCCESS) << LastErrorText();
      return image;
    };
    auto offsetOf = [&](const char* field) {
      UNSIGNED32 offset = 0;
      EXPECT_EQ(AdsGetFieldOffset(writer, field, &offset), AE_SUCCESS) << field;
      return offset;
    };
    // The first round appends each row. The second writes each over the top record, so from its
    // second row on the reader is already standing on the record being changed and must not show
    // what it read before.
    for (bool edit : {false, true}) {
      for (const Row& row : all) {
        // Appended, then the same values written again over the first row.
        ASSERT_EQ(edit ? AdsGotoTop(writer) : AdsAppendRecord(writer), AE_SUCCESS);
        // Starting from the record's present image keeps valid bytes in the fields the row does
        // not name. In the second round those are the values left by the row before. Each
        // replacement is as long as what it replaces, so the image keeps the full length
        // AdsSetRecord requires.
        std::string image = imageOf(writer);
        for (const Case& c : row) image.replace(offsetOf(c.field), c.written.size(), c.written);
        ASSERT_EQ(AdsSetRecord(writer, reinterpret_cast<const UNSIGNED8*>(image.data()), length), AE_SUCCESS)
            << LastErrorText();
        ASSERT_EQ(AdsWriteRecord(writer), AE_SUCCESS) << LastErrorText();
        // Taken from the writer without moving it, so this is what the write itself left in the
        // handle. It is compared first with the values worked out by hand, then as a whole with
        // the reader's image: two handles that agree on a wrong value would pass the second
        // comparison alone.
        const std::string shown = imageOf(writer);
        for (const Case& c : row) EXPECT_EQ(shown.substr(offsetOf(c.field), c.expected.size()), c.expected) << table << " " << c.field;
        ASSERT_EQ(AdsGotoRecord(reader, RecNo(writer)), AE_SUCCESS);
        EXPECT_EQ(shown, imageOf(reader)) << table << " record " << RecNo(writer);
      }
    }
    AdsCloseTable(reader);
    AdsCloseTable(writer);
  };
  check("KNOWN", rows);
  std::vector<Row> all = rows;
  all.insert(all.end(), readBack.begin(), readBack.end());
  check("ALLTYPES", all);
}

// Memos and the autoincrement have their own ways of being set, so a whole image must not change
// them, whatever bytes it carries in their places.
TEST_F(Storage, AWholeRecordImageKeepsMemosAndTheAutoincrementAndMustBeWhole) {
  ASSERT_EQ(EngineCreateTable(connection, "AllTypes", detail::AllTypesTable()), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("ALLTYPES");
  UNSIGNED32 length = 0;
  ASSERT_EQ(AdsGetRecordLength(t, &length), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "M", "a memo");
  // An image of 0xFF bytes: in the memo's marker and the autoincrement field too.
  std::string image(length, '\xFF');
  UNSIGNED32 offset = 0;
  ASSERT_EQ(AdsGetFieldOffset(t, "C", &offset), AE_SUCCESS);
  image.replace(offset, 5, "abc  ");
  // An image one byte short and a missing one are both refused. The field set next shows that the
  // appended record can still be edited after the refusals.
  EXPECT_NE(AdsSetRecord(t, reinterpret_cast<const UNSIGNED8*>(image.data()), length - 1), AE_SUCCESS);
  EXPECT_NE(AdsSetRecord(t, nullptr, length), AE_SUCCESS);
  ASSERT_EQ(AdsSetField(t, "DBL", reinterpret_cast<const UNSIGNED8*>("1.5"), 3), AE_SUCCESS);
  // Zeroes the other fields that an image can set. The 0xFF bytes then remain just in M, B and AI,
  // the fields that have to ignore them.
  for (const char* field : {"L", "N", "D", "DBL", "INT", "SH", "TM", "TS", "RAW", "CUR"}) {
    ASSERT_EQ(AdsGetFieldOffset(t, field, &offset), AE_SUCCESS);
    UNSIGNED32 size = 0;
    ASSERT_EQ(AdsGetFieldLength(t, field, &size), AE_SUCCESS);
    image.replace(offset, size, std::string(size, '\0'));
  }
  ASSERT_EQ(AdsSetRecord(t, reinterpret_cast<const UNSIGNED8*>(image.data()), length), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "C"), "abc  ");
  EXPECT_EQ(GetText(t, "M"), "a memo");
  // Taken from the image, four 0xFF bytes would read as -1.
  EXPECT_EQ(GetText(t, "AI"), std::to_string(RecNo(t)));
  AdsCloseTable(t);
}

// The width counts the decimal point and both decimals: 12.5 becomes 12.50, which fills N5 exactly
// and gets one leading blank in N6.
TEST_F(Storage, NumericTextsAreRightJustifiedAndRefusedWhenTooWide) {
  TableDefinition d;
  d.AddField("N6", ADS_NUMERIC, 6, 2).AddField("N5", ADS_NUMERIC, 5, 2);
  ASSERT_EQ(EngineCreateTable(connection, "NUMS", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("NUMS");
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "N6", "12.5");
  SetText(t, "N5", "12.5");
  EXPECT_EQ(GetText(t, "N6"), " 12.50");
  EXPECT_EQ(GetText(t, "N5"), "12.50");
  // 1234.5 has six characters even before its second decimal, one more than N5 holds. The refusal
  // leaves the earlier 12.50 in place, and the write that follows stores that.
  EXPECT_EQ(AdsSetField(t, "N5", reinterpret_cast<const UNSIGNED8*>("1234.5"), 6), AE_COLUMN_VALUE);
  EXPECT_NE(LastErrorText().find("column \"N5\""), std::string::npos);
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "N5"), "12.50");
}

TEST_F(Storage, ForeignFilesAndMissingTablesAreRefusedAndLeftUntouched) {
  const std::string garbage = "not a table at all, just some bytes\n";
  { std::ofstream(folder + "/FOREIGN.adt", std::ios::binary) << garbage; }
  ADSHANDLE t = 0;
  // The name matches FOREIGN.adt in spite of its case, so the file is found and the refusal is
  // about its content. A name that finds no file gets AE_TABLE_NOT_FOUND instead, as further down.
  EXPECT_EQ(AdsOpenTable(connection, "foreign", nullptr, ADS_ADT, 1, 1, 1, 0, &t), AE_NOT_ENGINE_TABLE);
  EXPECT_NE(LastErrorText().find("not a table of this database engine"), std::string::npos);
  EXPECT_EQ(ReadFile(folder + "/FOREIGN.adt"), garbage);

  // An SQLite file of someone else's.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/other.adt").c_str(), &db), SQLITE_OK);
  // Creating a table makes SQLite write real pages; a database just opened and closed would leave
  // an empty file. This one is a valid database, so it has to be refused for lacking the engine's
  // own description.
  sqlite3_exec(db, "CREATE TABLE x(a)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // Read after the close, when SQLite has finished with the file, so a difference later can come
  // just from the attempt to open it as a table.
  const std::string before = ReadFile(folder + "/other.adt");
  EXPECT_EQ(AdsOpenTable(connection, "OTHER", nullptr, ADS_ADT, 1, 1, 1, 0, &t), AE_NOT_ENGINE_TABLE);
  EXPECT_EQ(ReadFile(folder + "/other.adt"), before);

  EXPECT_EQ(AdsOpenTable(connection, "MISSING", nullptr, ADS_ADT, 1, 1, 1, 0, &t), AE_TABLE_NOT_FOUND);
  EXPECT_EQ(t, 0u);
  ADSHANDLE c = 0;
  EXPECT_EQ(AdsConnect((folder + "/no/such/folder").c_str(), &c), AE_PATH_NOT_FOUND);
}

TEST_F(Storage, NamesResolveWithEitherSeparatorAndAnyCase) {
  std::filesystem::create_directory(folder + "/Sub");
  TableDefinition d;
  d.AddField("A", ADS_STRING, 4);
  // The new file keeps the case given here and gets its extension added, while the backslash
  // becomes a step into the folder.
  ASSERT_EQ(EngineCreateTable(connection, "Sub\\Payroll", d), AE_SUCCESS) << LastErrorText();
  EXPECT_TRUE(std::filesystem::exists(folder + "/Sub/Payroll.adt"));
  for (const char* name : {"sub\\PAYROLL", "SUB/payroll.adt", "Sub\\Payroll.ADT"}) {
    ADSHANDLE t = Open(name);
    EXPECT_NE(t, 0u) << name;
    AdsCloseTable(t);
  }
  // Creation looks for an existing table by the same matching as opening, so another spelling
  // cannot make a second table beside the first.
  EXPECT_EQ(EngineCreateTable(connection, "sub/payroll", d), AE_TABLE_EXISTS);
}

TEST_F(Storage, BadStructureAndBadHandlesGetErrorsWithText) {
  TableDefinition twice;
  // Field names are compared without regard to case, so A and a are duplicates.
  twice.AddField("A", ADS_STRING, 4).AddField("a", ADS_INTEGER);
  EXPECT_EQ(EngineCreateTable(connection, "BAD1", twice), AE_INVALID_ARGUMENT);
  TableDefinition longKey;
  // The key joins both segments, 200 and 100 characters, and it is the sum that is refused.
  longKey.AddField("A", ADS_STRING, 200).AddField("B", ADS_STRING, 100).AddIndex("AB", "A;B");
  EXPECT_EQ(EngineCreateTable(connection, "BAD2", longKey), AE_KEY_TOO_LONG);
  TableDefinition unknownSegment;
  unknownSegment.AddField("A", ADS_STRING, 4).AddIndex("X", "NOPE");
  EXPECT_EQ(EngineCreateTable(connection, "BAD3", unknownSegment), AE_COLUMN_NOT_FOUND);
  // A definition is refused before it leaves a file behind, so the name stays free for a corrected
  // one.
  EXPECT_FALSE(std::filesystem::exists(folder + "/BAD1.adt"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/BAD2.adt"));

  UNSIGNED16 count = 0;
  EXPECT_EQ(AdsGetNumFields(0x7FFFFFF0, &count), AE_INVALID_HANDLE);
  EXPECT_EQ(AdsDisconnect(0x7FFFFFF0), AE_INVALID_CONNECTION_HANDLE);
  UNSIGNED32 code = 0;
  char text[600];
  UNSIGNED16 len = sizeof text;
  // The length goes in as the size of the buffer and comes out as the length of the text. The code
  // is that of the latest failure, the disconnect, and no longer that of the field count before
  // it.
  AdsGetLastError(&code, text, &len);
  EXPECT_EQ(code, AE_INVALID_CONNECTION_HANDLE);
  EXPECT_GT(len, 0);
}

// A failed open leaves the handle 0, which callers then pass on: it is no handle, also when the
// engine has just forgotten the handle it looked up last (a cursor closed) and before any.
TEST_F(Storage, TheHandleOfAFailedOpenIsRefused) {
  TableDefinition d;
  d.AddField("A", ADS_STRING, 4);
  ASSERT_EQ(EngineCreateTable(connection, "ONE", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("ONE");
  // Moving makes the engine look this handle up, and closing then makes it forget it, which sets
  // up the state in which 0 could be mistaken for a remembered handle.
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  ASSERT_EQ(AdsCloseTable(t), AE_SUCCESS);
  // Starts at 1 so that the 0 found below must have been put there by the failed open.
  ADSHANDLE failed = 1;
  EXPECT_EQ(AdsOpenTable(connection, "NONE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &failed), AE_TABLE_NOT_FOUND);
  ASSERT_EQ(failed, 0u);
  UNSIGNED32 recno = 0;
  UNSIGNED16 eof = 0;
  EXPECT_EQ(AdsGotoTop(failed), AE_INVALID_HANDLE);
  EXPECT_EQ(AdsSkip(failed, 1), AE_INVALID_HANDLE);
  EXPECT_EQ(AdsGetRecordNum(failed, ADS_IGNOREFILTERS, &recno), AE_INVALID_HANDLE);
  EXPECT_EQ(AdsAtEOF(failed, &eof), AE_INVALID_HANDLE);
}

TEST_F(Storage, AFailedWriteOfTheDescriptionAbandonsTheNewTableAndLeavesNoFile) {
  TableDefinition d;
  // The index is needed for the third failure below: without one there would be no insert into
  // ads_index to fail.
  d.AddField("CODE", ADS_STRING, 8).AddField("AMOUNT", ADS_DOUBLE).AddIndex("CODE", "CODE");
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before two listings
    // are compared.
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> before = names();
  // Creation is stopped at each of the three parts of the description in turn, so a file abandoned
  // early and one abandoned almost complete both have to disappear.
  for (const char* insert : {"INSERT INTO ads_table", "INSERT INTO ads_field", "INSERT INTO ads_index"}) {
    AdsTestFailNextStatement(insert, AE_STORAGE);
    EXPECT_EQ(EngineCreateTable(connection, "PAY", d), AE_STORAGE) << insert;
    EXPECT_NE(LastErrorText().find(insert), std::string::npos) << LastErrorText();
    // Disarms the failure before the next round, so one that was not used up cannot strike a later
    // statement.
    AdsTestClearFailures();
    EXPECT_EQ(names(), before) << insert;
  }
  // The same name and definition now succeed. A file left by one of the failed attempts would be
  // reported as an existing table.
  ASSERT_EQ(EngineCreateTable(connection, "PAY", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("PAY");
  UNSIGNED16 fields = 0;
  EXPECT_EQ(AdsGetNumFields(t, &fields), AE_SUCCESS);
  EXPECT_EQ(fields, 2);
  AdsCloseTable(t);
}

// A field can be given by its name, in any case, or by its number counted from 1.
TEST_F(Storage, FieldMetadataAndUnknownFields) {
  ASSERT_EQ(EngineCreateTable(connection, "AllTypes", detail::AllTypesTable()), AE_SUCCESS);
  ADSHANDLE t = Open("ALLTYPES");
  UNSIGNED16 n = 0, type = 0, decimals = 0;
  UNSIGNED32 length = 0, offset = 0;
  ASSERT_EQ(AdsGetNumFields(t, &n), AE_SUCCESS);
  EXPECT_EQ(n, 14);
  char name[129];
  UNSIGNED16 len = sizeof name;
  ASSERT_EQ(AdsGetFieldName(t, 2, name, &len), AE_SUCCESS);
  EXPECT_STREQ(name, "N");
  ASSERT_EQ(AdsGetFieldType(t, "cur", &type), AE_SUCCESS);
  EXPECT_EQ(type, ADS_CURDOUBLE);
  ASSERT_EQ(AdsGetFieldLength(t, 4, &length), AE_SUCCESS);
  EXPECT_EQ(length, 5u);
  ASSERT_EQ(AdsGetFieldDecimals(t, "N", &decimals), AE_SUCCESS);
  EXPECT_EQ(decimals, 2);
  ASSERT_EQ(AdsGetFieldOffset(t, "D", &offset), AE_SUCCESS);
  // L takes 1 byte and N takes 6, so D starts at 7, counted from 0.
  EXPECT_EQ(offset, 7u);
  EXPECT_EQ(AdsGetFieldType(t, "NOSUCH", &type), AE_COLUMN_NOT_FOUND);
  EXPECT_NE(LastErrorText().find("column \"NOSUCH\""), std::string::npos);
  // One past the last of the 14 fields; a number out of range gets the same error as an unknown
  // name.
  EXPECT_EQ(AdsGetFieldType(t, 15, &type), AE_COLUMN_NOT_FOUND);
  char small[2];
  len = sizeof small;
  EXPECT_EQ(AdsGetFieldName(t, 3, small, &len), AE_SUCCESS);  // "D" fits with its zero
  // The call before replaced the buffer size with the length of the name, so it has to be set
  // again.
  len = sizeof small;
  EXPECT_EQ(AdsGetFieldName(t, 8, small, &len), AE_INSUFFICIENT_BUFFER);
  // The name has three characters and would need four bytes with its zero. On refusal the length
  // reported is that of the full name without the zero, so a caller has to add one when making a
  // larger buffer.
  EXPECT_EQ(len, 3);
}
