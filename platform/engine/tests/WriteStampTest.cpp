// The write stamp another connection's changes move, on both backends: what the dataset layer's
// kept lookup answers and a cursor's read-ahead rely on to be current.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class WriteStamp : public OnBothBackends<> {
 protected:
  void SetUp() override {
    OnBothBackends::SetUp();
    CreatePayTable({"A", "B", "C", "D", "E", "F"});
    ASSERT_EQ(ConnectAgain(&clerk), AE_SUCCESS) << LastErrorText();
  }
  void TearDown() override {
    AdsDisconnect(clerk);
    OnBothBackends::TearDown();
  }
  static std::uint64_t StampOf(ADSHANDLE t) {
    std::uint64_t stamp = 0;
    EXPECT_EQ(EngineGetWriteStamp(t, &stamp), AE_SUCCESS) << LastErrorText();
    return stamp;
  }
  // The other clerk sets the AMOUNT of a record, in a transaction of its own or not.
  void ClerkSetsTheAmount(UNSIGNED32 recno, const std::string& amount, bool inTransaction) {
    ADSHANDLE t = 0;
    ASSERT_EQ(AdsOpenTable(clerk, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
    if (inTransaction) ASSERT_EQ(AdsBeginTransaction(clerk), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsGotoRecord(t, recno), AE_SUCCESS);
    SetText(t, "AMOUNT", amount);
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    if (inTransaction) ASSERT_EQ(AdsCommitTransaction(clerk), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(t);
  }

  ADSHANDLE clerk = 0;
};

TEST_P(WriteStamp, AnotherClerksWriteMovesItAndReadingDoesNot) {
  ADSHANDLE t = Open("PAY");
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
    const std::uint64_t before = StampOf(t);
    EXPECT_EQ(Walk(t).size(), 6u);
    EXPECT_EQ(StampOf(t), before);
    ClerkSetsTheAmount(2, inTransaction ? "21" : "20", inTransaction);
    EXPECT_NE(StampOf(t), before);
  }
  AdsCloseTable(t);
}

// A cursor's read-ahead is not trusted past a change the stamp shows: the next step reads the
// row as the other clerk left it.
TEST_P(WriteStamp, ACursorsReadAheadGivesWayToAChangeTheStampShows) {
  ADSHANDLE t = Open("PAY");
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(t, 1), AE_SUCCESS);  // the rows ahead are read by now
  const std::uint64_t before = StampOf(t);
  ClerkSetsTheAmount(4, "40", false);
  EXPECT_NE(StampOf(t), before);
  ASSERT_EQ(AdsSkip(t, 2), AE_SUCCESS);
  EXPECT_EQ(RecNo(t), 4u);
  EXPECT_EQ(GetText(t, "AMOUNT"), "40");
  AdsCloseTable(t);
}

INSTANTIATE_TEST_SUITE_P(Backends, WriteStamp, BothBackends(), BackendName);

// A company moved to the server before its catalogue kept change numbers: no stamp is given, and
// its tables are read and written as ever, by cursors and by SQL; connecting adds no column.
class OlderServerCompany : public EngineFixture {
 protected:
  Backend Where() const override { return Backend::Server; }
};

TEST_F(OlderServerCompany, GivesNoStampAndStillWorks) {
  CreatePayTable({"A", "B"});
  const std::string schema = serverAddress.substr(serverAddress.rfind('=') + 1);
  AdsDisconnect(connection);
  ProgramServer().Sql("engine", "ALTER TABLE " + schema + ".ace_catalog DROP COLUMN changes");
  ASSERT_EQ(ConnectAgain(&connection), AE_SUCCESS) << LastErrorText();
  ADSHANDLE t = Open("PAY");
  std::uint64_t stamp = 0;
  EXPECT_EQ(EngineGetWriteStamp(t, &stamp), AE_NOT_SUPPORTED);
  EXPECT_NE(LastErrorText().find("change number"), std::string::npos) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(t, 2), AE_SUCCESS);
  SetText(t, "AMOUNT", "9");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(t), (std::vector<UNSIGNED32>{1, 2}));
  // SQL changes its rows too, raising no number it does not keep.
  ADSHANDLE statement = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
  EXPECT_EQ(AdsExecuteSQLDirect(statement, "UPDATE PAY SET AMOUNT = 5", &cursor), AE_SUCCESS) << LastErrorText();
  AdsCloseSQLStatement(statement);
  EXPECT_EQ(EngineGetWriteStamp(t, &stamp), AE_NOT_SUPPORTED);
  AdsCloseTable(t);
}

}  // namespace
