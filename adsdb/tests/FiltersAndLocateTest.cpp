// Filters with star literals, FindFirst, Locate by index and by a temporary filter, Lookup.
#include "adsdb/tests/EmployeeFixture.h"

#include "adsdb/AdsSettings.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

// Runs the filter and search paths of an open dataset on both backends and compares the rows that
// come out with known employee codes. Filter text goes from SetFilter into the engine as an
// optimized or a plain filter, depending on a table option, and SetFiltered decides whether it
// restricts the rows. The searches borrow the same cursor, so the tests look at the current
// record, the installed filter and the exact-comparison switch after them. Exact reads that switch
// back from the engine for the tests here. The date tests below use a table of their own and
// change the engine's date format, which their fixture puts back.
class Filters : public OnBothBackends<EmployeeFixture> {
 protected:
  static UNSIGNED16 Exact(TAdsDataSet* table) {
    // Starts at neither 0 nor 1, so a call that succeeds without filling it in cannot pass for a
    // real setting.
    UNSIGNED16 exact = 9;
    EXPECT_EQ(AdsGetExact22(table->GetCursorHandle(), &exact), AE_SUCCESS);
    return exact;
  }
};

// A star counts just as the last character after some text: 'SMI*' finds SMITH and SMIRNOV, while
// '*' and 'S*TH' are compared as they stand and find nothing. The table stays open and filtered
// through the loop, so each text must also replace the one before it.
TEST_P(Filters, StarLiteralsMatchBeginningsOfThatComparisonOnly) {
  struct Case {
    const char* filter;
    Codes codes;
  } cases[] = {
      {"NAME = 'SMI*'", {"E01", "E02"}},
      {"NAME = 'SMI'", {}},
      {"NAME = '*'", {}},
      {"NAME = 'S*TH'", {}},
      // The star of one literal must not make the other comparison match a beginning.
      {"NAME = 'SM*' .AND. DEPT = 'D'", {}},
      {"NAME = 'SM*' .AND. DEPT = 'D2'", {"E02", "E04"}},
  };
  auto table = Table("EMP");
  table->Open();
  table->SetFiltered(true);
  for (const Case& c : cases) {
    table->SetFilter(c.filter);
    EXPECT_EQ(WalkAll(table.get()), c.codes) << c.filter;
    // Exact comparison stays on even for a star filter. With it off, DEPT = 'D' would match D2 as
    // well and the fifth case would return E02 and E04.
    EXPECT_EQ(Exact(table.get()), 1) << c.filter;
  }
  String expression;
  bool exact = false;
  // The star becomes a LEFT call as long as the text before it, 3 for SMI. That gives the
  // beginning match to NAME alone and lets the whole expression run with exact on.
  table->SetFilter("NAME = 'SMI*' .AND. DEPT = 'D1'");
  table->BuildFilterExpression(expression, exact);
  EXPECT_EQ(expression, "LEFT(NAME,3) = 'SMI' .AND. DEPT = 'D1'");
  EXPECT_TRUE(exact);
}

// The filter is set before Open and so is installed by it. A text the engine cannot parse must
// then raise and leave both the property and the installed filter as they were.
TEST_P(Filters, RefusedFilterTextKeepsThePreviousFilter) {
  auto table = Table("EMP");
  table->SetFilter("DEPT = 'D2'");
  table->SetFiltered(true);
  table->Open();
  EXPECT_NE(ErrorOf([&] { table->SetFilter("DEPT = = ("); }), "");
  EXPECT_EQ(table->Filter(), "DEPT = 'D2'");
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E02", "E04"}));
}

TEST_P(Filters, ChangingTheFilterKindOnAFilteredTableInstallsItAgain) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  table->SetFilter("DEPT = 'D2'");
  table->SetFiltered(true);
  table->Open();
  table->Last();
  // The handle is read once and used to the end, so the test also relies on the option and filter
  // changes keeping the same engine cursor.
  ADSHANDLE cursor = table->GetCursorHandle();
  char text[100] = {};
  // The length goes in as the buffer size and comes back as the text length, which is why it is
  // set again before each later call.
  UNSIGNED16 len = sizeof text;
  EXPECT_EQ(AdsGetAOF(cursor, text, &len), AE_SUCCESS);

  // The cursor was on the last record, E04. Changing the kind takes the optimized filter off,
  // installs the same text as a plain one and goes to the first matching record.
  table->AdsTableOptions()->SetAdsOptimizedFilters(false);
  // Now a plain filter only, and on the first record.
  len = sizeof text;
  EXPECT_EQ(AdsGetAOF(cursor, text, &len), AE_NO_FILTER);
  len = sizeof text;
  EXPECT_EQ(AdsGetFilter(cursor, text, &len), AE_SUCCESS);
  EXPECT_EQ(Code(table.get()), "E02");
  EXPECT_EQ(Walk(table.get()), (Codes{"E02", "E04"}));

  // A new text replaces the old one instead of narrowing it.
  table->SetFilter("DEPT = 'D1'");
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E05"}));
  table->AdsTableOptions()->SetAdsOptimizedFilters(true);
  table->SetFilter("DEPT = 'D3'");
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E06"}));
  // Both kinds have been in use by now, so both are queried below: neither may be left behind on
  // the cursor.
  table->SetFiltered(false);
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  len = sizeof text;
  EXPECT_EQ(AdsGetFilter(cursor, text, &len), AE_NO_FILTER);
  len = sizeof text;
  EXPECT_EQ(AdsGetAOF(cursor, text, &len), AE_NO_FILTER);
}

TEST_P(Filters, AFilterTheOtherKindRefusesKeepsTheOldKind) {
  auto table = Table("EMP");
  table->SetFilter("DEPT = 'D2'");
  table->SetFiltered(true);
  table->Open();
  // Switching the option off has to install the text with AdsSetFilter. Making that call fail
  // shows that the option and the rows fall back together.
  AdsTestFailNextCall("AdsSetFilter", AE_EXPRESSION);
  EXPECT_NE(ErrorOf([&] { table->AdsTableOptions()->SetAdsOptimizedFilters(false); }), "");
  EXPECT_TRUE(table->AdsTableOptions()->AdsOptimizedFilters());
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E02", "E04"}));
  // Switching off must remove the kind that is really installed. If the option and the engine
  // disagreed after the failure, the old filter would stay and fewer than 6 rows would come back.
  table->SetFiltered(false);
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
}

// Filtered stays false here, so the text steers FindFirst and FindNext but hides no rows: the
// search stops at E02 and E04, and a full walk still gives all 6.
TEST_P(Filters, FindFirstUsesTheFilterTextForTheSearchOnly) {
  auto table = Table("EMP");
  table->Open();
  table->SetFilter("DEPT = 'D2'");
  EXPECT_TRUE(table->FindFirst());
  EXPECT_EQ(Code(table.get()), "E02");
  EXPECT_TRUE(table->FindNext());
  EXPECT_EQ(Code(table.get()), "E04");
  EXPECT_FALSE(table->FindNext());
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
}

TEST_P(Filters, LocateByIndexAndByTemporaryFilterLeavesFilterAndExactSwitch) {
  auto table = Table("EMP");
  table->SetFilter("DEPT = 'D1' .OR. DEPT = 'D2'");
  table->SetFiltered(true);
  table->Open();
  // Set to a known value first, because the partial and caseless searches below may need other
  // comparison rules and have to put this one back.
  ASSERT_EQ(AdsSetExact22(table->GetCursorHandle(), 1), AE_SUCCESS);
  // EMPCODE starts an index: a seek.
  EXPECT_TRUE(table->Locate("EMPCODE", Variant("E04"), 0));
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMYTH");
  // AMOUNT starts none: a temporary filter on top of the installed one.
  EXPECT_TRUE(table->Locate("AMOUNT", Variant(30.0), 0));
  EXPECT_EQ(Code(table.get()), "E03");
  // No row that passes the filter has this amount. The miss must take its temporary filter away
  // again and leave the cursor on E03.
  EXPECT_FALSE(table->Locate("AMOUNT", Variant(60.0), 0));
  EXPECT_EQ(Code(table.get()), "E03");
  EXPECT_TRUE(table->Locate("NAME", Variant("smyth"), loCaseInsensitive));
  EXPECT_EQ(Code(table.get()), "E04");
  // SMI alone would also fit SMITH in D1. The full DEPT value together with the beginning of NAME
  // leaves SMIRNOV, E02.
  EXPECT_TRUE(table->Locate("DEPT;NAME", VarArrayOf({Variant("D2"), Variant("SMI")}), loPartialKey));
  EXPECT_EQ(Code(table.get()), "E02");
  EXPECT_EQ(Exact(table.get()), 1);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E02", "E03", "E04", "E05"}));
}

// The value contains a double quote itself, so a search expression that puts its values between
// double quotes has to treat this one differently.
TEST_P(Filters, LocateTakesAValueWithADoubleQuote) {
  auto table = Table("EMP");
  table->Open();
  EXPECT_TRUE(table->Locate("NAME;DEPT", VarArrayOf({Variant("O\"NEIL"), Variant("D1")}), loCaseInsensitive));
  EXPECT_EQ(Code(table.get()), "E05");
}

TEST_P(Filters, LookupMissIsNullAndLeavesTheRecord) {
  auto table = Table("EMP");
  table->Open();
  table->MoveBy(2);
  EXPECT_TRUE(table->Lookup("EMPCODE", Variant("E99"), "NAME").IsNull());
  EXPECT_EQ(Code(table.get()), "E03");
  EXPECT_EQ(VarToStr(table->Lookup("EMPCODE", Variant("E06"), "NAME")), "ADAMS");
  EXPECT_EQ(Code(table.get()), "E03");
  // Checking the field shows just the record in memory. Stepping on to E04 shows that the engine
  // cursor also went back to E03 after the lookup had visited E06.
  table->Next();
  EXPECT_EQ(Code(table.get()), "E04");
}

namespace {

// Accepts the rows of one department; counts the rows it was asked about.
class DeptFilter : public TObject {
 public:
  void Filter(TDataSet* dataSet, bool& accept) {
    // Counted before the decision, so rejected rows are included. The tests use the number to see
    // how many rows reached the callback.
    ++asked;
    accept = dataSet->FieldByName("DEPT")->AsString() == dept;
  }
  String dept = "D1";
  int asked = 0;
};

}  // namespace

TEST_P(Filters, OnFilterRecordAndThePlainEngineFilterRestrictTogether) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  DeptFilter filter;
  table->SetOnFilterRecord(TFilterRecordEvent(&filter, &DeptFilter::Filter));
  table->Open();
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  // An assigned handler is not called while Filtered is off.
  EXPECT_EQ(filter.asked, 0);
  table->SetFiltered(true);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E05"}));
  table->Last();
  // Moving backwards has to skip rejected rows too: from E05 the callback refuses E04 and the
  // cursor stops on E03.
  table->Prior();
  EXPECT_EQ(Code(table.get()), "E03");
  EXPECT_GT(filter.asked, 0);

  // The plain engine filter narrows first; the callback sees only what it lets through.
  table->AdsTableOptions()->SetAdsOptimizedFilters(false);
  table->SetFilter("AMOUNT > 20");
  char text[100] = {};
  UNSIGNED16 len = sizeof text;
  ASSERT_EQ(AdsGetFilter(table->GetCursorHandle(), text, &len), AE_SUCCESS);
  EXPECT_EQ(String(text, len), "AMOUNT > 20");
  filter.asked = 0;
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E03", "E05"}));
  EXPECT_EQ(filter.asked, 4);  // E03 to E06
  // The dataset cannot notice a change inside the handler object, so Refresh comes before the
  // walk. Of the D2 rows E02 and E04, the engine filter already drops E02, which leaves E04.
  filter.dept = "D2";
  table->Refresh();
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E04"}));

  table->SetFiltered(false);
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  len = sizeof text;
  EXPECT_EQ(AdsGetFilter(table->GetCursorHandle(), text, &len), AE_NO_FILTER);
}

// Builds a small table with two dates and one empty date. The engine's date format is set without
// a table handle and outlives a test, so it is saved before anything changes it and restored in
// TearDown.
class DateLocate : public OnBothBackends<AdsFixture> {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    char format[20] = {};
    UNSIGNED16 len = sizeof format;
    ASSERT_EQ(AdsGetDateFormat(format, &len), AE_SUCCESS);
    engineFormat = format;
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("START", ADS_DATE).AddIndex("CODE", "CODE");
    Create("JOBS", d);
    ADSHANDLE raw = RawOpen("JOBS");
    // 3 April and 4 March 2003: a day and month taken the wrong way round find the other row.
    for (auto [code, julian] : {std::pair{"A", 2452733}, {"B", 2452703}, {"C", 0}}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", code);
      // A zero marks the row whose START is left unset; the search for a null value has to find
      // it.
      if (julian) {
        ASSERT_EQ(AdsSetJulian(raw, "START", julian), AE_SUCCESS);
      }
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  void TearDown() override {
    AdsSetDateFormat(engineFormat.c_str());
    AdsFixture::TearDown();
  }
  FormatSettingsScope keepFormats;
  std::string engineFormat;
};

TEST_P(DateLocate, ADateIsFoundUnderEitherDateFormat) {
  TAdsSettings settings(nullptr);
  for (const char* format : {"dd/MM/ccyy", "MM/dd/ccyy"}) {
    settings.SetDateFormat(format);
    auto table = Table("JOBS");
    table->Open();
    EXPECT_TRUE(table->Locate("START", Variant(EncodeDate(2003, 4, 3)), {})) << format;
    EXPECT_EQ(table->FieldByName("CODE")->AsString(), "A") << format;
    EXPECT_TRUE(table->Locate("START", Variant(EncodeDate(2003, 3, 4)), {})) << format;
    EXPECT_EQ(table->FieldByName("CODE")->AsString(), "B") << format;
    // No row has 4 April, so the cursor must stay on B from the search before.
    EXPECT_FALSE(table->Locate("START", Variant(EncodeDate(2003, 4, 4)), {})) << format;
    EXPECT_EQ(table->FieldByName("CODE")->AsString(), "B") << format;
    // An empty Variant looks for a missing date rather than a particular day, and so finds C.
    EXPECT_TRUE(table->Locate("START", Variant(), {})) << format;
    EXPECT_EQ(table->FieldByName("CODE")->AsString(), "C") << format;
  }
}

// A TEST_P body does not run until its suite is instantiated, so a new parameterized class needs a
// line of its own here.
INSTANTIATE_TEST_SUITE_P(Backends, Filters, BothBackends(), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, DateLocate, BothBackends(), BackendName);
