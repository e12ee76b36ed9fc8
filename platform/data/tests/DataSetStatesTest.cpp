// The key-editing and block-read states as a keyed descendant and a bulk reader use them.
#include <gtest/gtest.h>

#include "platform/data/DataSource.h"
#include "platform/data/NumericFields.h"
#include "platform/data/tests/EventLog.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

void FillCodes(TMemDataSet& ds, Integer rows) { FillNumberedRows(ds, "Codes", rows); }

class ChangeCounter : public TObject {
 public:
  void Changed(TField*) { ++changes; }
  int changes = 0;
};

TEST(SetKeyState, KeyWritesFillTheKeyBufferNotTheRecord) {
  TMemDataSet ds;
  FillCodes(ds, 5);
  ds.SetKeyFieldNames("ID");
  TEventLog log;
  log.Attach(ds);
  ChangeCounter counter;
  ds.FieldByName("ID")->OnChange = TFieldNotifyEvent(&counter, &ChangeCounter::Changed);
  ds.FieldByName("ID")->SetReadOnly(true);  // key fields are written even when read-only

  ds.SetKey();
  EXPECT_EQ(ds.State(), dsSetKey);
  EXPECT_TRUE(ds.FieldByName("ID")->IsNull());
  ds.FieldByName("ID")->SetAsInteger(4);
  EXPECT_TRUE(ds.Modified());
  ds.Post();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);  // the record is untouched
  EXPECT_EQ(ds.StoredRowCount(), 5);
  EXPECT_EQ(counter.changes, 0);
  EXPECT_TRUE(log.Take().empty());  // no post events for a key

  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);

  // Cancel puts the previous key back; moving commits a key being edited.
  ds.SetKey();
  ds.FieldByName("ID")->SetAsInteger(2);
  ds.Cancel();
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 4);
  ds.SetKey();
  ds.FieldByName("ID")->SetAsInteger(9);
  ds.First();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_FALSE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 1);

  EXPECT_TRUE(ds.FieldByName("ID")->IsIndexField());
  EXPECT_FALSE(ds.FieldByName("NAME")->IsIndexField());
}

TEST(BlockRead, MovesTellNoLinkUntilTheBlockEnds) {
  TMemDataSet ds;
  FillCodes(ds, 5);
  TDataSource source;
  source.SetDataSet(&ds);
  TEventLog log;
  TLogLink link(log, 1);
  link.SetDataSource(&source);
  log.Take();
  ds.SetBlockReadSize(10);
  EXPECT_EQ(ds.State(), dsBlockRead);
  Integer sum = 0;
  for (; !ds.Eof(); ds.Next()) sum += ds.FieldByName("ID")->AsInteger();
  EXPECT_EQ(sum, 15);
  // Only the request to finish edits before the block began.
  EXPECT_EQ(log.Take(), (std::vector<String>{"link:CheckBrowseMode"}));
  EXPECT_EQ(source.State(), dsBrowse);
  ds.SetBlockReadSize(0);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(log.Take(), (std::vector<String>{"link:DataSetChanged"}));
  ds.SetBlockReadSize(3);
  ds.Close();
  EXPECT_EQ(ds.BlockReadSize(), 0);
}

}  // namespace
