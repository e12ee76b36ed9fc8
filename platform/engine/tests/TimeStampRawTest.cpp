// AdsSetTimeStampRaw: 8 bytes (Julian day, milliseconds) for a statement's parameter or a
// date-and-time field; values that are no moment are refused.
#include "platform/engine/tests/EngineFixture.h"

#include <cstring>

namespace {

// Packs the day and then the milliseconds as two 4-byte integers in the machine's own byte order:
// the day fills bytes 0 to 3, the time bytes 4 to 7.
std::string Moment(std::int32_t julian, std::int32_t ms) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &julian, 4);
  std::memcpy(bytes.data() + 4, &ms, 4);
  return bytes;
}

// Passes the string's own length, so a case can hand over fewer than 8 bytes by shortening it. The
// field is a column name for a table and a parameter number for a statement.
UNSIGNED32 Set(ADSHANDLE handle, AdsFieldRef field, const std::string& bytes) {
  return AdsSetTimeStampRaw(handle, field, reinterpret_cast<const UNSIGNED8*>(bytes.data()),
                            static_cast<UNSIGNED32>(bytes.size()));
}

class TimeStampRaw : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("STAMP", ADS_TIMESTAMP).AddField("NAME", ADS_STRING, 4);
    ASSERT_EQ(EngineCreateTable(connection, "T", d), AE_SUCCESS) << LastErrorText();
  }
};

TEST_F(TimeStampRaw, AFieldTakesTheBytesAsItsImageAndDayZeroEmptiesIt) {
  ADSHANDLE table = Open("T");
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  // 86399999 is the last millisecond of a day: 24 * 60 * 60 * 1000 - 1.
  ASSERT_EQ(Set(table, "STAMP", Moment(2453979, 86399999)), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  UNSIGNED32 offset = 0;
  ASSERT_EQ(AdsGetFieldOffset(table, "STAMP", &offset), AE_SUCCESS);
  UNSIGNED8 image[64] = {};
  UNSIGNED32 len = sizeof image;
  ASSERT_EQ(AdsGetRecord(table, image, &len), AE_SUCCESS);
  // Built with an explicit length of 8: day 2453979 is 0x002571DB, and its zero byte would end a C
  // string early.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image) + offset, 8), Moment(2453979, 86399999));
  ASSERT_EQ(Set(table, "STAMP", Moment(0, 0)), AE_SUCCESS);
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  UNSIGNED16 empty = 0;
  ASSERT_EQ(AdsIsEmpty(table, "STAMP", &empty), AE_SUCCESS);
  EXPECT_EQ(empty, 1);
  AdsCloseTable(table);
}

TEST_F(TimeStampRaw, ValuesThatAreNoMomentAreRefused) {
  ADSHANDLE statement = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
  ASSERT_EQ(AdsPrepareSQL(statement, "SELECT * FROM T WHERE STAMP = :AT"), AE_SUCCESS) << LastErrorText();
  struct Case {
    std::string bytes;
    UNSIGNED32 code;
  };
  // The time limit is tried on both sides: 86399999 passes, 86400000 does not. The statement is
  // never executed, so a refusal comes from setting the parameter itself.
  for (const Case& c : {Case{Moment(2415019, 0), AE_SUCCESS}, Case{Moment(2415019, 86399999), AE_SUCCESS},
                        Case{Moment(0, 12345), AE_SUCCESS},  // day 0: empty, whatever the time
                        Case{Moment(2415019, 86400000), AE_INVALID_ARGUMENT}, Case{Moment(2415019, -1), AE_INVALID_ARGUMENT},
                        Case{Moment(1721425, 0), AE_INVALID_ARGUMENT},  // the day before 1 January of year 1
                        Case{Moment(5373485, 0), AE_INVALID_ARGUMENT},  // 1 January 10000
                        Case{Moment(2415019, 0).substr(0, 4), AE_INVALID_ARGUMENT}})
    EXPECT_EQ(Set(statement, 1, c.bytes), c.code) << LastErrorText();
  ADSHANDLE table = Open("T");
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  // The same bytes were accepted for the parameter above, so this refusal comes from the column's
  // type.
  EXPECT_EQ(Set(table, "NAME", Moment(2415019, 0)), AE_COLUMN_TYPE);
  ASSERT_EQ(AdsCancelUpdate(table), AE_SUCCESS);
  AdsCloseTable(table);
  AdsCloseSQLStatement(statement);
}

}  // namespace
