// Top-to-bottom columns laid out by the page engine with real bands: a 100 x 100 mm page with
// 10 mm margins, a 10 mm header, detail bands of 20000, three to a column (20000 to 80000).
#include <gtest/gtest.h>

#include "report/engine/tests/BandTestKit.h"

namespace {

class TopToBottom : public PagedBandsFixture {
 protected:
  TopToBottom() {
    auto* header = AddBand<TppHeaderBand>(10000);
    AddBlock(header, "H", 0, 0, 80000, 10000);
    auto* detail = AddBand<TppDetailBand>(20000);
    AddBlock(detail, "R", 0, 0, 30000, 20000, true);
  }

  static std::string Page(int page, int count, bool last, const std::vector<std::pair<Integer, int>>& columns) {
    std::string text = "page abs=" + std::to_string(page) + " count=" + std::to_string(count) +
                       " no=" + std::to_string(page) + " of=" + std::to_string(count) +
                       " first=" + std::to_string(page == 1) + " last=" + std::to_string(last) + " final=1 calc=0\n" +
                       BlockLine("H", 10000, 10000, 80000, 10000);
    // Each column: its left edge and its first record; up to three records from 20000 down.
    for (const auto& [left, first] : columns)
      for (int record = first; record < first + 3 && record <= lastRecord; ++record)
        text += BlockLine("R" + std::to_string(record), left, 20000 + (record - first) * 20000, 30000, 20000);
    return text;
  }

  static inline int lastRecord = 0;
};

}  // namespace

TEST_F(TopToBottom, TwoColumnsWithoutPositionsStartTheSecondOneColumnWidthRight) {
  struct Case {
    Integer columnWidth;
    std::string expected;
  };
  lastRecord = 7;
  // 40000 wide: the second column starts at 10000 + 40000 at the first one's top. 45000 wide:
  // 55000 + 45000 passes the printable right edge (90000), so each page holds one column.
  const Case cases[] = {
      {40000, Page(1, 1, false, {{10000, 1}, {50000, 4}}) + Page(2, 2, true, {{10000, 7}})},
      {45000, Page(1, 1, false, {{10000, 1}}) + Page(2, 2, false, {{10000, 4}}) + Page(3, 3, true, {{10000, 7}})},
  };
  UseRecords(7);
  report->SetColumns(2);
  for (const Case& c : cases) {
    report->SetmmColumnWidth(c.columnWidth);
    report->Reset();
    device->Clear();
    RequestPages(psAll);
    EXPECT_PAGE_DUMP(c.expected, device->FinalDump()) << "width " << c.columnWidth;
  }
  report->SetmmColumnWidth(40000);
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(TopToBottom, ThreeColumnsWithTwoPositionsGiveTwoColumnsAPage) {
  lastRecord = 9;
  UseRecords(9);
  report->SetColumns(3);
  report->SetUnits(utMillimeters);
  report->ColumnPositions()->Add("10");
  report->ColumnPositions()->Add("50");
  RequestPages(psAll);
  EXPECT_PAGE_DUMP(Page(1, 1, false, {{10000, 1}, {50000, 4}}) + Page(2, 2, true, {{10000, 7}}), device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(TopToBottom, TheSummaryStartsInTheFirstColumn) {
  lastRecord = 5;
  UseRecords(5);
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "S", 0, 0, 30000, 10000);
  report->SetColumns(2);
  report->SetmmColumnWidth(40000);
  RequestPages(psAll);
  // The data ends in the second column, where the summary does not start.
  EXPECT_PAGE_DUMP(Page(1, 1, false, {{10000, 1}, {50000, 4}}) + Page(2, 2, true, {}) +
                       BlockLine("S", 10000, 20000, 30000, 10000),
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}
