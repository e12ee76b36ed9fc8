// Date-and-time parameters select rows by their timestamps to the millisecond: near midnight,
// on the class library's day zero and before it (negative days with a positive time of day).
#include "adsdb/AdsParamBinding.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/AdsFixture.h"
#include "platform/data/Params.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/StringList.h"

namespace {

// Julian days worked out by hand: 2415019 is 30 December 1899; 1 January 2000 is 2451545, so
// 31 August 2006 is 2451545 + 366 + 4 * 365 + 366 - 1 + 243 = 2453979 (2000 and 2004 leap);
// 15 June 1850 is 2396924 by the Gregorian day-number formula.
constexpr std::int32_t Jd18991229 = 2415018, Jd18991230 = 2415019, Jd18500615 = 2396924, Jd20060831 = 2453979;
constexpr std::int32_t LastMs = 86399999;

struct Stamp {
  std::int32_t id, julian, ms;
};
// Record numbers follow the ids.
const Stamp Stamps[] = {{1, Jd18991230, 0},         {2, Jd18991229, LastMs},       {3, Jd18500615, 43200000},
                        {4, Jd20060831, LastMs},    {5, Jd20060831 + 1, 0},        {6, Jd20060831 + 1, 1}};

class DateTimeParams : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("STAMP", ADS_TIMESTAMP);
    Create("STAMPS", d);
    ADSHANDLE raw = RawOpen("STAMPS");
    for (const Stamp& s : Stamps) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Raw(raw, "ID", Le32(s.id));
      Raw(raw, "STAMP", Le32(s.julian) + Le32(s.ms));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  // The ids of the rows the condition selects, with the parameters set to these moments.
  std::vector<Integer> Ids(const String& condition, const std::vector<TDateTime>& moments) {
    TAdsQuery query;
    query.SetName("AdsQuery1");
    query.SetDatabaseName(folder);
    query.SQL()->SetText("SELECT ID FROM STAMPS WHERE " + condition + " ORDER BY ID");
    for (size_t i = 0; i < moments.size(); ++i) {
      query.Params()->Items(static_cast<int>(i))->SetDataType(ftDateTime);
      query.Params()->Items(static_cast<int>(i))->SetAsDateTime(moments[i]);
    }
    query.Open();
    std::vector<Integer> ids;
    for (; !query.Eof(); query.Next()) ids.push_back(query.FieldByName("ID")->AsInteger());
    return ids;
  }
};

// The class library writes a moment before day zero as minus (days + time of day).
TDateTime Before1900(Word year, Word month, Word day, Word h, Word m, Word s, Word ms) {
  return EncodeDate(year, month, day) - EncodeTime(h, m, s, ms);
}

TEST(DateTimeParts, JulianDayAndMillisecondsOfMoments) {
  struct Case {
    TDateTime moment;
    std::int32_t julian, ms;
  };
  for (const Case& c : {Case{0.0, Jd18991230, 0}, Case{EncodeDateTime(2006, 8, 31, 23, 59, 59, 999), Jd20060831, LastMs},
                        Case{Before1900(1899, 12, 29, 23, 59, 59, 999), Jd18991229, LastMs},
                        Case{Before1900(1850, 6, 15, 12, 0, 0, 0), Jd18500615, 43200000},
                        // A tenth of a millisecond before midnight rounds into the next day.
                        Case{EncodeDate(2006, 8, 31) + 86399999.9 / 86400000.0, Jd20060831 + 1, 0}}) {
    SIGNED32 julian = 0, ms = 0;
    DateTimeToJulianAndMilliseconds(c.moment, julian, ms);
    EXPECT_EQ(julian, c.julian) << static_cast<double>(c.moment);
    EXPECT_EQ(ms, c.ms) << static_cast<double>(c.moment);
  }
}

TEST_F(DateTimeParams, EqualityFindsTheRowToTheMillisecond) {
  EXPECT_EQ(Ids("STAMP = :AT", {EncodeDateTime(2006, 8, 31, 23, 59, 59, 999)}), (std::vector<Integer>{4}));
  EXPECT_EQ(Ids("STAMP = :AT", {EncodeDate(2006, 9, 1)}), (std::vector<Integer>{5}));
  EXPECT_EQ(Ids("STAMP = :AT", {EncodeDateTime(2006, 9, 1, 0, 0, 0, 1)}), (std::vector<Integer>{6}));
  EXPECT_EQ(Ids("STAMP = :AT", {0.0}), (std::vector<Integer>{1}));
  EXPECT_EQ(Ids("STAMP = :AT", {Before1900(1899, 12, 29, 23, 59, 59, 999)}), (std::vector<Integer>{2}));
  EXPECT_EQ(Ids("STAMP = :AT", {Before1900(1850, 6, 15, 12, 0, 0, 0)}), (std::vector<Integer>{3}));
}

TEST_F(DateTimeParams, RangesAroundMidnightAndBeforeDayZero) {
  struct Case {
    const char* condition;
    std::vector<TDateTime> moments;
    std::vector<Integer> ids;
  };
  const Case cases[] = {
      {"STAMP >= :A AND STAMP < :B", {EncodeDate(2006, 8, 31), EncodeDate(2006, 9, 1)}, {4}},
      {"STAMP >= :A AND STAMP < :B", {EncodeDate(2006, 9, 1), EncodeDateTime(2006, 9, 1, 0, 0, 0, 1)}, {5}},
      {"STAMP > :A", {EncodeDateTime(2006, 8, 31, 23, 59, 59, 999)}, {5, 6}},
      {"STAMP < :A", {0.0}, {2, 3}},
      {"STAMP < :A", {Before1900(1899, 12, 29, 23, 59, 59, 999)}, {3}},
      {"STAMP BETWEEN :A AND :B", {Before1900(1850, 6, 15, 11, 59, 59, 999), Before1900(1899, 12, 29, 0, 0, 0, 0)}, {3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ids(c.condition, c.moments), c.ids) << c.condition;
}

TEST_F(DateTimeParams, AnEmptyParameterMatchesNoRow) {
  TAdsQuery query;
  query.SetDatabaseName(folder);
  query.SQL()->SetText("SELECT ID FROM STAMPS WHERE STAMP = :AT");
  query.ParamByName("AT")->SetDataType(ftDateTime);
  query.ParamByName("AT")->Clear();
  query.Open();
  EXPECT_TRUE(query.Eof());
}

}  // namespace
