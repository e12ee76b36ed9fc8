// Editing through the dataset: appends, failed posts, cancels, deletes, counts and bookmarks,
// and emptying the table.
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"

#include <fstream>
#include <iterator>
#include <map>

// Runs edits on a table component and checks them from two sides: what the dataset reports through
// its state, count and a walk from First to Eof, and what a separate raw handle counts in the
// table itself. The fixture supplies six rows, E01 to E06, under a unique EMPCODE index, so a
// duplicate code is the ready way to make Post fail. Tests that take the table exclusively must
// have released it before the raw count opens it again.
class Editing : public OnBothBackends<EmployeeFixture> {
 protected:
  // Rows counted with raw engine calls, past whatever the dataset buffers.
  UNSIGNED32 RawCount() {
    // This is a second handle on the same table, so it can't be opened while a dataset still holds
    // the table exclusively.
    ADSHANDLE raw = RawOpen("EMP");
    UNSIGNED32 count = 0;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a count. On failure the count stays 0.
    EXPECT_EQ(AdsGetRecordCount(raw, ADS_IGNOREFILTERS, &count), AE_SUCCESS);
    AdsCloseTable(raw);
    return count;
  }
  // Every file of the folder with its bytes.
  std::map<std::string, std::string> FolderBytes() const {
    // Directory order is unspecified; the map sorts by file name, so two snapshots compare equal
    // whenever names and bytes agree.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }
};

TEST_P(Editing, FailedPostThenCancelLeavesNoRow) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  table->Open();
  table->Append();
  // E03 is already in the table and the index on EMPCODE is unique, so the Post below must fail.
  table->FieldByName("EMPCODE")->SetAsString("E03");
  table->FieldByName("NAME")->SetAsString("TWIN");
  EXPECT_THROW(table->Post(), EADSDatabaseError);
  // A failed Post keeps the new row pending, which leaves the caller free to correct it or cancel
  // it.
  EXPECT_EQ(table->State(), dsInsert);
  table->Cancel();
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(RawCount(), 6u);
  EXPECT_EQ(table->RecordCount(), 6);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E02", "E03", "E04", "E05", "E06"}));
}

TEST_P(Editing, PostRepeatedAfterAFailureAppendsOnce) {
  auto table = Table("EMP");
  table->Open();
  table->Append();
  table->FieldByName("EMPCODE")->SetAsString("E01");
  EXPECT_THROW(table->Post(), EADSDatabaseError);
  // The dataset is still inserting the same row, so a corrected code and a second Post must give 6
  // + 1 = 7 rows, not 8.
  table->FieldByName("EMPCODE")->SetAsString("E07");
  table->Post();
  EXPECT_EQ(Code(table.get()), "E07");
  EXPECT_EQ(RawCount(), 7u);
}

TEST_P(Editing, CountsAndBookmarksAcrossEdits) {
  auto table = Table("EMP");
  table->Open();
  // From E01 one step to E02. No index is set, so the walk further down follows record order and
  // finds E07 last.
  table->MoveBy(1);
  TBookmark second = table->GetBookmark();
  table->Append();
  table->FieldByName("EMPCODE")->SetAsString("E07");
  // A name of nothing but spaces is expected back as null after the post.
  table->FieldByName("NAME")->SetAsString("   ");
  table->Post();
  EXPECT_EQ(table->RecordCount(), 7);
  EXPECT_TRUE(table->FieldByName("NAME")->IsNull());
  table->GotoBookmark(second);
  EXPECT_EQ(Code(table.get()), "E02");
  table->Edit();
  table->FieldByName("AMOUNT")->SetAsFloat(99.5);
  table->Post();
  // Deletes E02, the bookmarked row: the cursor moves on to E03, the count drops from 7 to 6 and
  // the bookmark stops being valid.
  table->Delete();
  EXPECT_EQ(Code(table.get()), "E03");
  EXPECT_EQ(table->RecordCount(), 6);
  EXPECT_FALSE(table->BookmarkValid(second));
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E04", "E05", "E06", "E07"}));
  table->First();
  table->Edit();
  table->FieldByName("NAME")->SetAsString("CHANGED");
  table->Cancel();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
}

// Appends posted from the middle of an index order, with rows buffered around the cursor: each
// leaves the dataset on its new row, in its place in the order.
TEST_P(Editing, AppendedRowsStandInTheirPlaceOfTheIndexOrder) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  TDataLink link;
  // Four buffered rows are fewer than the table holds, so the inserts fall both inside and outside
  // the buffered window.
  link.SetBufferCount(4);
  link.SetDataSource(&source);
  table->Open();
  table->MoveBy(2);
  // E035 sorts between E03 and E04, E00 before all rows and E99 after them: a middle, a first and
  // a last place.
  for (const char* code : {"E035", "E00", "E99"}) {
    table->Append();
    table->FieldByName("EMPCODE")->SetAsString(code);
    table->Post();
    EXPECT_EQ(Code(table.get()), code);
  }
  // The cursor stands on E99, the last row. Prior gives E06, the first Next returns to E99 and the
  // second runs into Eof.
  table->Prior();
  EXPECT_EQ(Code(table.get()), "E06");
  table->Next();
  table->Next();
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E00", "E01", "E02", "E03", "E035", "E04", "E05", "E06", "E99"}));
  EXPECT_EQ(RawCount(), 9u);
}

TEST_P(Editing, ZapTableOnAClosedTableOpensAndClosesItsOwnCursor) {
  auto table = Table("EMP");
  // Zapping needs exclusive use of the table, so this is set before the component opens its
  // cursor.
  table->SetExclusive(true);
  // Equal counts of open tables before and after show that ZapTable left no handle behind.
  UNSIGNED16 before = 0, after = 0;
  ASSERT_EQ(AdsGetNumOpenTables(&before), AE_SUCCESS);
  table->ZapTable();
  ASSERT_EQ(AdsGetNumOpenTables(&after), AE_SUCCESS);
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(after, before);
  EXPECT_EQ(RawCount(), 0u);
}

TEST_P(Editing, ZapTableOnAnOpenTableEmptiesIt) {
  auto table = Table("EMP");
  table->SetExclusive(true);
  table->Open();
  table->ZapTable();
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(table->Eof());
  // The raw count needs the exclusive cursor gone first.
  table->Close();
  EXPECT_EQ(RawCount(), 0u);
}

TEST_P(Editing, RenameTableIsRefusedAndChangesNothing) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  table->Open();
  table->MoveBy(2);
  table->Edit();
  table->FieldByName("NAME")->SetAsString("PENDING");
  // Taken with the edit already pending, so a difference later can come only from the RenameTable
  // call.
  const auto files = FolderBytes();
  // These stay 0 and empty if nothing is thrown, and then the comparisons below fail.
  Integer code = 0;
  String message;
  try {
    table->RenameTable();
  } catch (const EADSDatabaseError& e) {
    code = e.ACEErrorCode();
    message = e.Message();
  }
  EXPECT_EQ(code, AdsLayerErrorCode);
  EXPECT_EQ(message, "AdsTable1: The method RenameTable in TAdsDataSet is not supported.");
  EXPECT_EQ(FolderBytes(), files);
  EXPECT_EQ(table->TableName(), "EMP");
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_EQ(Code(table.get()), "E03");
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "PENDING");
  // The pending edit must still be postable: JONES, the third name in EMPCODE order, becomes
  // PENDING.
  table->Post();
  EXPECT_EQ(WalkAll(table.get(), "NAME"), (Codes{"SMITH", "SMIRNOV", "PENDING", "SMYTH", "O\"NEIL", "ADAMS"}));
}

TEST_P(Editing, UnsupportedMethodsSaySo) {
  auto table = Table("EMP");
  // The table is never opened here, so these errors don't depend on an active dataset.
  EXPECT_EQ(ErrorOf([&] { table->BatchMove(); }), "AdsTable1: The method BatchMove in TAdsDataSet is not supported.");
  EXPECT_EQ(ErrorOf([&] { table->RenameTable(); }), "AdsTable1: The method RenameTable in TAdsDataSet is not supported.");
  EXPECT_EQ(ErrorOf([&] { (void)table->UpdateStatus(); }),
            "AdsTable1: The method UpdateStatus in TAdsDataSet is not supported.");
}

INSTANTIATE_TEST_SUITE_P(Backends, Editing, BothBackends(), BackendName);
