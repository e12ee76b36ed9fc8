// A connection's transaction over several tables, as another connection sees it: nothing before
// the commit, everything at it, nothing after a rollback; a refused write leaves the rest of the
// transaction; numbers of committed rows are not handed out again; and a
// live cursor of another connection finds the commit when it next reads.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class ConnectionTransaction : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    for (const char* name : {"HEADS", "LINES"}) {
      TableDefinition d;
      d.AddField("CODE", ADS_STRING, 4).AddField("MEMO", ADS_MEMO).AddIndex("CODE", "CODE", true);
      ASSERT_EQ(EngineCreateTable(connection, name, d), AE_SUCCESS) << LastErrorText();
    }
    ASSERT_EQ(ConnectAgain(&other), AE_SUCCESS) << LastErrorText();
  }
  void TearDown() override {
    AdsDisconnect(other);
    EngineFixture::TearDown();
  }
  static UNSIGNED32 Append(ADSHANDLE t, const std::string& code) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc == AE_SUCCESS)
      rc = AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED32>(code.size()));
    if (rc == AE_SUCCESS) rc = AdsSetString(t, "MEMO", ("memo of " + code).c_str(), static_cast<UNSIGNED32>(code.size() + 8));
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(t);
    return rc;
  }
  // The codes another connection reads from a table, in the code order.
  std::vector<std::string> Codes(const char* table) {
    ADSHANDLE t = 0;
    EXPECT_EQ(AdsOpenTable(other, table, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
    std::vector<std::string> codes;
    ADSHANDLE index = Index(t, "CODE");
    for (AdsGotoTop(index); !Eof(index); AdsSkip(index, 1)) codes.push_back(GetText(index, "CODE"));
    AdsCloseTable(t);
    return codes;
  }

  ADSHANDLE other = 0;
};
INSTANTIATE_TEST_SUITE_P(Backends, ConnectionTransaction, BothBackends(), BackendName);

using Seen = std::vector<std::string>;

TEST_P(ConnectionTransaction, CommitsBothTablesOrNeither) {
  ADSHANDLE heads = Open("HEADS"), lines = Open("LINES");
  ASSERT_EQ(EngineWillWriteInTransaction(heads), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(EngineWillWriteInTransaction(lines), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H1"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Append(lines, "L1"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Append(lines, "L2"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Codes("HEADS"), Seen{});
  EXPECT_EQ(Codes("LINES"), Seen{});
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Codes("HEADS"), Seen{"H1  "});
  EXPECT_EQ(Codes("LINES"), (Seen{"L1  ", "L2  "}));

  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H2"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoTop(lines), AE_SUCCESS);
  ASSERT_EQ(AdsDeleteRecord(lines), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Codes("HEADS"), Seen{"H1  "});
  EXPECT_EQ(Codes("LINES"), (Seen{"L1  ", "L2  "}));
  AdsCloseTable(heads);
  AdsCloseTable(lines);
}

// A duplicate is refused with the engine's own error and the transaction goes on with what it
// wrote; no number of a committed row is handed out again, after a rollback either. (A server
// does not hand out the numbers of rows rolled back either; a folder may, as they never were.)
TEST_P(ConnectionTransaction, ARefusedWriteLeavesTheRestAndNumbersAreNotReused) {
  ADSHANDLE heads = Open("HEADS");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H1"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Append(heads, "H1"), AE_DUPLICATE_KEY);
  EXPECT_NE(LastErrorText().find("\"CODE\""), std::string::npos) << LastErrorText();
  ASSERT_EQ(AdsCancelUpdate(heads), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H2"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Codes("HEADS"), (Seen{"H1  ", "H2  "}));
  const UNSIGNED32 lastKept = RecNo(heads);

  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H3"), AE_SUCCESS) << LastErrorText();
  const UNSIGNED32 takenBack = RecNo(heads);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H4"), AE_SUCCESS) << LastErrorText();
  EXPECT_GT(takenBack, lastKept);
  EXPECT_GE(RecNo(heads), takenBack);
  ASSERT_EQ(AdsGotoRecord(heads, RecNo(heads)), AE_SUCCESS);
  UNSIGNED32 length = 0;
  ASSERT_EQ(AdsGetMemoLength(heads, "MEMO", &length), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(length, 10u);
  AdsCloseTable(heads);
}

// Another connection's cursor stands on a row with the rest read ahead; once this connection has
// committed, that cursor's next read from the table (the next batch, a move to an end) finds it.
TEST_P(ConnectionTransaction, ALiveCursorFindsAnotherConnectionsCommitWhenItNextReads) {
  ADSHANDLE heads = Open("HEADS");
  ASSERT_EQ(Append(heads, "H1"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Append(heads, "H2"), AE_SUCCESS) << LastErrorText();
  ADSHANDLE reader = 0;
  ASSERT_EQ(AdsOpenTable(other, "HEADS", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &reader), AE_SUCCESS) << LastErrorText();
  ADSHANDLE order = Index(reader, "CODE");
  ASSERT_EQ(AdsGotoTop(order), AE_SUCCESS);
  ASSERT_EQ(GetText(order, "CODE"), "H1  ");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(heads, "H3"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoBottom(order), AE_SUCCESS);
  EXPECT_EQ(GetText(order, "CODE"), "H2  ");
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoTop(order), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(order, 2), AE_SUCCESS);
  EXPECT_EQ(GetText(order, "CODE"), "H3  ");
  UNSIGNED32 count = 0;
  ASSERT_EQ(AdsGetRecordCount(reader, ADS_IGNOREFILTERS, &count), AE_SUCCESS);
  EXPECT_EQ(count, 3u);
  AdsCloseTable(reader);
  AdsCloseTable(heads);
}

// Another connection changes the row a cursor stands on: going to the row again reads the change,
// and an edit starts from the row as it is now, so the write keeps the other change.
TEST_P(ConnectionTransaction, AnotherConnectionsChangeOfTheCurrentRowIsReadAndKept) {
  ADSHANDLE heads = Open("HEADS");
  ASSERT_EQ(Append(heads, "H1"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Append(heads, "H2"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoTop(heads), AE_SUCCESS);
  ADSHANDLE theirs = 0;
  ASSERT_EQ(AdsOpenTable(other, "HEADS", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &theirs), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(theirs, 1), AE_SUCCESS);
  ASSERT_EQ(AdsSetString(theirs, "MEMO", "theirs", 6), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(theirs), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(heads, 1), AE_SUCCESS);
  UNSIGNED32 length = 0;
  ASSERT_EQ(AdsGetMemoLength(heads, "MEMO", &length), AE_SUCCESS);
  EXPECT_EQ(length, 6u);
  ASSERT_EQ(AdsSetString(theirs, "MEMO", "theirs again", 12), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(theirs), AE_SUCCESS) << LastErrorText();
  SetText(heads, "CODE", "H0");
  ASSERT_EQ(AdsWriteRecord(heads), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(theirs, 1), AE_SUCCESS);
  EXPECT_EQ(GetText(theirs, "CODE"), "H0  ");
  ASSERT_EQ(AdsGetMemoLength(theirs, "MEMO", &length), AE_SUCCESS);
  EXPECT_EQ(length, 12u);
  AdsCloseTable(theirs);
  AdsCloseTable(heads);
}

}  // namespace
