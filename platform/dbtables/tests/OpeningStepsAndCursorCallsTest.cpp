// The opening steps in their order, field information on a closed table, and the cursor-level
// calls on a dataset's cursor.
#include <cstring>

#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/tests/TableFixture.h"

namespace {

// Records the steps that opening a table goes through, and reads records through calls that work
// on plain buffers. RecordingTable notes each overridden step and then hands over to TTable, so
// the real work still happens. The first tests compare those steps for a full open and for field
// information alone, and check that handle and database are let go afterwards, also on an error.
// The later tests read fields, blobs, the next record, error texts and validity checks through
// free functions.
class RecordingTable : public TTable {
 public:
  std::vector<String> steps;
  // Both flags start at the opposite of what the test expects, so a PrepareCursor that never ran
  // would fail it.
  bool activeWhilePreparing = true;
  bool everyFieldFoundWhilePreparing = false;

 protected:
  ADSHANDLE CreateHandle() override {
    // The step is noted before the base call, so a step started from inside another one comes
    // after it in the list.
    steps.push_back("CreateHandle");
    return TTable::CreateHandle();
  }
  void InitFieldDefs() override {
    steps.push_back("InitFieldDefs");
    TTable::InitFieldDefs();
  }
  void PrepareCursor() override {
    steps.push_back("PrepareCursor");
    activeWhilePreparing = Active();
    // Starting from the count keeps an empty field list from passing as "every field found".
    everyFieldFoundWhilePreparing = FieldDefs()->Count() > 0;
    for (Integer i = 0; i < FieldDefs()->Count(); ++i)
      everyFieldFoundWhilePreparing = everyFieldFoundWhilePreparing && FindField(FieldDefs()->Items(i)->Name());
    // The base step comes last, so the flags show the state that the earlier steps left behind.
    TTable::PrepareCursor();
  }
};

TEST_P(Tables, OpeningRunsItsStepsInOrderAndClosingReleasesThem) {
  CreateEmployees();
  RecordingTable table;
  table.SetDatabaseName(place);
  table.SetTableName("EMP");
  table.Open();
  EXPECT_EQ(table.steps, (std::vector<String>{"CreateHandle", "InitFieldDefs", "PrepareCursor"}));
  EXPECT_FALSE(table.activeWhilePreparing);
  EXPECT_TRUE(table.everyFieldFoundWhilePreparing);
  EXPECT_TRUE(table.Active());
  table.Close();
  // Closing gives up both the cursor and the database, which then read as 0 and null.
  EXPECT_EQ(table.Handle(), 0u);
  EXPECT_EQ(table.Database(), nullptr);
}

TEST_P(Tables, FieldInformationOnAClosedTableLeavesItClosedAlsoWhenTheCursorFails) {
  CreateEmployees();
  RecordingTable table;
  table.SetDatabaseName(place);
  table.SetTableName("EMP");
  table.FieldDefsUpdate();
  EXPECT_EQ(table.FieldDefs()->Count(), 4);
  // Here the field step comes first and asks for a cursor itself. PrepareCursor is absent because
  // the table is not being opened.
  EXPECT_EQ(table.steps, (std::vector<String>{"InitFieldDefs", "CreateHandle"}));
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.Handle(), 0u);
  EXPECT_EQ(table.Database(), nullptr);

  table.SetTableName("MISSING");
  // The table does not exist, so the cursor step fails inside FieldDefsUpdate. The checks after it
  // show that the exception leaves no handle or database behind.
  EXPECT_THROW(table.FieldDefsUpdate(), EDBEngineError);
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.Handle(), 0u);
  EXPECT_EQ(table.Database(), nullptr);

  // A dataset given no cursor says so.
  TDBDataSet bare;
  bare.SetName("Bare");
  bare.SetDatabaseName(place);
  try {
    bare.Open();
    ADD_FAILURE() << "a dataset without a cursor opened";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("no cursor"), String::npos) << e.Message();
  }
  // The failed open must also let go of the database it had been given.
  EXPECT_EQ(bare.Database(), nullptr);
}

TEST_P(Tables, CursorCallsReadFieldsBlobsAndTheNextRecordFromBuffers) {
  TableDefinition d;
  // The calls below take field numbers counted from 1 in this order: CODE is 1, QTY is 2 and NOTE
  // is 3.
  d.AddField("CODE", ADS_STRING, 6).AddField("QTY", ADS_INTEGER).AddField("NOTE", ADS_MEMO);
  Create("ITEMS", d);
  ADSHANDLE raw = RawOpen("ITEMS");
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  Text(raw, "CODE", "AB");
  Raw(raw, "QTY", detail::Le32(12));
  Text(raw, "NOTE", "ten bytes!");
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
  // The second record gets no QTY and no NOTE, for the blank and null checks further down.
  Text(raw, "CODE", "CD");
  ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  AdsCloseTable(raw);

  auto table = Table("ITEMS");
  table->Open();
  TRecordBuffer record = table->ActiveBuffer();
  // Six characters of CODE and a terminator.
  char code[7] = {};
  // Starting at true shows that the call itself clears the flag for a field with a value.
  bool blank = true;
  ASSERT_EQ(ReadRecordField(*table, 1, record, code, blank), DBIResults::Success);
  EXPECT_FALSE(blank);
  EXPECT_STREQ(code, "AB");
  std::int32_t qty = 0;
  ASSERT_EQ(ReadRecordField(*table, 2, record, &qty, blank), DBIResults::Success);
  EXPECT_EQ(qty, table->FieldByName("QTY")->AsInteger());

  TRecordBlob blob;
  ASSERT_EQ(OpenRecordBlob(*table, record, 3, blob), DBIResults::Success);
  char text[64] = {};
  UNSIGNED32 read = 0;
  // The note has 10 bytes. Asking for 63 gives all 10 and reports the end; 5 bytes from offset 4
  // fit inside and give "bytes"; offset 10 is already at the end, so nothing is read.
  EXPECT_EQ(ReadRecordBlob(blob, 0, 63, text, read), DBIResults::EndOfBlob);
  EXPECT_EQ(std::string(text, read), "ten bytes!");
  EXPECT_EQ(ReadRecordBlob(blob, 4, 5, text, read), DBIResults::Success);
  EXPECT_EQ(std::string(text, read), "bytes");
  EXPECT_EQ(ReadRecordBlob(blob, 10, 5, text, read), DBIResults::NothingRead);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(FreeRecordBlob(blob), DBIResults::Success);

  // The next record comes into a buffer of the caller's; the dataset stays on its row.
  std::vector<Byte> next(static_cast<size_t>(table->RecordSize()));
  // The caller's buffer has the layout of a record, so ReadRecordField takes it just like the
  // active one.
  ASSERT_EQ(ReadNextRecord(*table, next.data()), DBIResults::Success);
  ASSERT_EQ(ReadRecordField(*table, 1, next.data(), code, blank), DBIResults::Success);
  EXPECT_STREQ(code, "CD");
  ASSERT_EQ(ReadRecordField(*table, 2, next.data(), &qty, blank), DBIResults::Success);
  EXPECT_TRUE(blank);  // QTY was never written
  // There are two records, so a second call finds no more: each call goes on from the last one,
  // although the dataset still shows the first row.
  EXPECT_EQ(ReadNextRecord(*table, next.data()), DBIResults::EndOfTable);
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "AB");
  // Next and Prior must work from the dataset's own row, not from where the buffer reads ended.
  table->Next();
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "CD");
  EXPECT_TRUE(table->FieldByName("NOTE")->IsNull());
  table->Prior();
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "AB");
}

TEST(CursorCalls, MessageTextsFitTheirBufferAndValidityChecksAreEmpty) {
  for (DBIResult code : {DBIResults::NoSuchTable, AE_TABLE_NOT_FOUND, AE_RECORD_LOCKED}) {
    char text[128];
    // Filling the buffer first exposes a missing terminator: strnlen would then return 128 and the
    // assert would stop the test.
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(ReadErrorText(code, text), DBIResults::Success);
    size_t length = strnlen(text, sizeof text);
    ASSERT_LT(length, sizeof text) << code;
    // A longer text is cut to 127 characters, which leaves one byte of the 128 for the terminator.
    EXPECT_EQ(length, std::min<size_t>(EngineErrorText(code).size(), 127)) << code;
  }
  // The list starts with one entry, so finding it empty shows that the call cleared it.
  std::vector<TValidityCheck> checks{TValidityCheck{}};
  EXPECT_EQ(ReadValidityChecks("CUST.DB", "PARADOX", checks), DBIResults::Success);
  EXPECT_TRUE(checks.empty());
  SetValidityCheckSourceForTest([](const String& table) {
    TValidityCheck required;
    required.fieldNo = 2;
    required.required = true;
    // Returning the table name as the picture shows which name reached the source.
    required.picture = table;
    return std::vector<TValidityCheck>{required};
  });
  EXPECT_EQ(ReadValidityChecks("CUST.DB", "PARADOX", checks), DBIResults::Success);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].picture, "CUST.DB");
  // The source is shared by the whole program, so it is taken out again for the tests that follow.
  SetValidityCheckSourceForTest(nullptr);
}

}  // namespace
