// The dataset over an engine cursor: navigation, bookmarks, record numbers through an index,
// counts, and opening twice.
#include "adsdb/tests/AdsFixture.h"

#include <vector>

#include "adsdb/AdsError.h"
#include "platform/data/Fields.h"

namespace {

// Reaches the opening step directly, as a second open of the same cursor would.
class TOpenTwiceTable : public TAdsTable {
 public:
  using TAdsTable::TAdsTable;
  void OpenAgain() { InternalOpen(); }
};

}  // namespace

class DataSetCore : public OnBothBackends<AdsFixture> {
 protected:
  // Ten rows, CODE 10, 9, ... 1 in record order: the CODE index runs backwards.
  void SetUp() override {
    AdsFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_INTEGER).AddField("NAME", ADS_STRING, 8).AddIndex("CODE", "CODE");
    Create("ROWS", d);
    ADSHANDLE raw = RawOpen("ROWS");
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      // Row n gets CODE 11 - n and NAME "R" + n: the first is 10 and R1, the last 1 and R10. A
      // test can thus tell key order from record order by either field.
      Raw(raw, "CODE", Le32(10 - i));
      Raw(raw, "NAME", "R" + std::to_string(i + 1));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
};

TEST_P(DataSetCore, WalksForwardAndBackward) {
  auto table = Table("ROWS");
  table->Open();
  EXPECT_EQ(table->RecordCount(), 10);
  std::vector<String> names;
  for (table->First(); !table->Eof(); table->Next()) names.push_back(table->FieldByName("NAME")->AsString());
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "R1");
  EXPECT_EQ(names.back(), "R10");
  table->Last();
  EXPECT_EQ(table->RecNo(), 10);
  table->Prior();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "R9");
  // From record 9 only eight rows lie before the cursor, so the move stops at the first row and
  // returns the distance really covered, -8 and not -20.
  EXPECT_EQ(table->MoveBy(-20), -8);
  EXPECT_TRUE(table->Bof());
  EXPECT_EQ(table->RecNo(), 1);
}

TEST_P(DataSetCore, BookmarksReturnToTheirRecord) {
  auto table = Table("ROWS");
  table->Open();
  // Open leaves the cursor on the first row, so three steps on is R4.
  table->MoveBy(3);
  TBookmark mark = table->GetBookmark();
  table->Last();
  EXPECT_TRUE(table->BookmarkValid(mark));
  table->GotoBookmark(mark);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "R4");
  TBookmark later = table->GetBookmark();
  table->Next();
  EXPECT_EQ(table->CompareBookmarks(mark, table->GetBookmark()), -1);
  // Two bookmarks taken at different times on the same row compare as equal. An empty one sorts
  // after a real one, and is not valid to go to.
  EXPECT_EQ(table->CompareBookmarks(mark, later), 0);
  EXPECT_EQ(table->CompareBookmarks(TBookmark(), mark), 1);
  EXPECT_EQ(table->CompareBookmarks(mark, TBookmark()), -1);
  EXPECT_FALSE(table->BookmarkValid(TBookmark()));
}

TEST_P(DataSetCore, RecNoThroughAnIndexSetsTheRelativeKeyPosition) {
  auto table = Table("ROWS");
  table->SetIndexName("CODE");
  table->SetSequenced(true);
  table->Open();
  // The first row in key order is CODE 1, which is the last record of the file.
  EXPECT_EQ(table->FieldByName("CODE")->AsInteger(), 1);
  struct Case {
    Integer recNo;
    double position;
  };
  // Number 5 of ten keys is position 0.5; 20 is past the end and stops at 1.0. The tolerance of
  // 0.1 is one key out of ten.
  for (Case c : {Case{5, 0.5}, Case{20, 1.0}}) {
    table->SetRecNo(c.recNo);
    double position = 0;
    ASSERT_EQ(AdsGetRelKeyPos(table->GetIndexHandle(), &position), AE_SUCCESS);
    EXPECT_NEAR(position, c.position, 0.1) << c.recNo;
  }
  table->SetRecNo(5);
  EXPECT_EQ(table->RecNo(), 5);
  // CODE 5 is the fifth key but the sixth record, so this fails if the number is taken as a record
  // number.
  EXPECT_EQ(table->FieldByName("CODE")->AsInteger(), 5);
}

// Inside a range, the number is the row's place among the rows the range shows: CODE 4 .. 8 are
// five rows, numbered 1 .. 5 in key order whatever the ten rows of the file.
TEST_P(DataSetCore, RecNoThroughAnIndexCountsTheRowsOfTheRange) {
  auto table = Table("ROWS");
  table->SetIndexName("CODE");
  table->SetSequenced(true);
  table->Open();
  table->SetRange({Variant(4)}, {Variant(8)});
  struct Seen {
    Integer recNo, code;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (table->First(); !table->Eof(); table->Next())
    seen.push_back({table->RecNo(), table->FieldByName("CODE")->AsInteger()});
  EXPECT_EQ(seen, (std::vector<Seen>{{1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}}));
  for (Integer recNo : {5, 2}) {
    table->SetRecNo(recNo);
    EXPECT_EQ(table->RecNo(), recNo);
    // The range starts at CODE 4, so row 1 is CODE 4, row 2 is CODE 5 and row 5 is CODE 8.
    EXPECT_EQ(table->FieldByName("CODE")->AsInteger(), recNo + 3);
  }
}

// With no index chosen the number is the record's own: 7 is R7, whose CODE is 4.
TEST_P(DataSetCore, RecNoWithoutAnIndexGoesToTheRecord) {
  auto table = Table("ROWS");
  table->Open();
  table->SetRecNo(7);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "R7");
  EXPECT_EQ(table->RecNo(), 7);
}

TEST_P(DataSetCore, OpeningAnOpenCursorAgainIsRefused) {
  // Set up by hand because the fixture's Table() makes a plain TAdsTable, which has no OpenAgain.
  TOpenTwiceTable table;
  table.SetName("AdsTable1");
  table.SetDatabaseName(place);
  table.SetTableName("ROWS");
  table.Open();
  try {
    table.OpenAgain();
    ADD_FAILURE() << "the cursor opened twice";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.Message(), "AdsTable1: Table is already open.");
    EXPECT_EQ(e.ACEErrorCode(), 5121);
  }
  // The refused second open must leave the first one working; only Close gives the cursor handle
  // up.
  EXPECT_TRUE(table.Active());
  table.Close();
  EXPECT_EQ(table.GetCursorHandle(), AdsNoHandle);
}

TEST_P(DataSetCore, AFailedOpenLeavesNothingOpen) {
  auto table = Table("ROWS");
  // Makes one engine call inside Open fail. The failure is used up by that call, so the second
  // Open below succeeds on the same component and shows that nothing of the first was left behind.
  AdsTestFailNextCall("AdsGetRecordLength", AE_INVALID_HANDLE);
  EXPECT_THROW(table->Open(), EADSDatabaseError);
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->GetCursorHandle(), AdsNoHandle);
  table->Open();
  EXPECT_EQ(table->RecordCount(), 10);
}

// The TEST_P bodies above run only through this line, once for each backend, with BackendName
// supplying the name of each run.
INSTANTIATE_TEST_SUITE_P(Backends, DataSetCore, BothBackends(), BackendName);
