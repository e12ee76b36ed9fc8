// A row whose write failed stays pending in its cursor. Once its transaction is taken back, by a
// rollback or a commit that failed, the row is gone with it: the table's close writes nothing.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class RolledBackPendingRow : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(connection, "CODES", d), AE_SUCCESS) << LastErrorText();
  }
  static UNSIGNED32 Append(ADSHANDLE t, const std::string& code) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc == AE_SUCCESS) rc = AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), 1);
    if (rc == AE_SUCCESS) rc = AdsWriteRecord(t);
    return rc;
  }
  UNSIGNED32 Rows() {
    ADSHANDLE t = Open("CODES");
    UNSIGNED32 rows = 99;
    EXPECT_EQ(AdsGetRecordCount(t, ADS_IGNOREFILTERS, &rows), AE_SUCCESS);
    AdsCloseTable(t);
    return rows;
  }
};
INSTANTIATE_TEST_SUITE_P(Backends, RolledBackPendingRow, BothBackends(), BackendName);

// The transaction writes A, then A again: the second is refused as a duplicate and stays pending.
// Taken back with the first A, it would no longer be one, and a close would write it alone.
TEST_P(RolledBackPendingRow, IsNeverWrittenAtTheClose) {
  ADSHANDLE codes = Open("CODES");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(Append(codes, "A"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Append(codes, "A"), AE_DUPLICATE_KEY);
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS);
  EXPECT_EQ(AdsCloseTable(codes), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(), 0u);
}

}  // namespace
