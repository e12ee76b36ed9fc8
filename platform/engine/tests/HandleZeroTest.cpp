// Handle 0 is what a failed open or query leaves a caller holding: every call given it is
// refused as a bad handle, also right after a cursor was used and closed, never answered from
// the cursor the engine looked up last.
#include "platform/engine/tests/EngineFixture.h"

namespace {

class HandleZero : public EngineFixture {};

TEST_F(HandleZero, IsRefusedAfterACursorClosedAsBefore) {
  CreatePayTable({"A1"});
  UNSIGNED16 fields = 0;
  for (bool closedFirst : {false, true}) {
    ADSHANDLE table = Open("PAY");
    ASSERT_EQ(AdsGetNumFields(table, &fields), AE_SUCCESS);
    if (closedFirst) ASSERT_EQ(AdsCloseTable(table), AE_SUCCESS);
    EXPECT_EQ(AdsGetNumFields(0, &fields), AE_INVALID_HANDLE) << closedFirst;
    EXPECT_EQ(AdsAppendRecord(0), AE_INVALID_HANDLE) << closedFirst;
    if (!closedFirst) AdsCloseTable(table);
  }
}

}  // namespace
