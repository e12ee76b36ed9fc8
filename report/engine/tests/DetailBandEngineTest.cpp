// The detail band's engines on real pages (100 x 100 mm, 10 mm margins, a 10 mm header):
// repetition per record, PrintCount, AutoStop, left-to-right columns with their column
// header and footer bands, and the order of the events a run sends.
#include <gtest/gtest.h>

#include "report/engine/DetailBandEngine.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"

namespace {

class DetailEngines : public PagedBandsFixture {
 protected:
  DetailEngines() {
    header = AddBand<TppHeaderBand>(10000);
    AddBlock(header, "H", 0, 0, 80000, 10000);
  }

  static std::string PageHead(int page, int count, bool last) {
    return "page abs=" + std::to_string(page) + " count=" + std::to_string(count) + " no=" + std::to_string(page) +
           " of=" + std::to_string(count) + " first=" + std::to_string(page == 1) + " last=" + std::to_string(last) +
           " final=1 calc=0\n";
  }
  static std::string HeadLine() { return BlockLine("H", 10000, 10000, 80000, 10000); }
  // Detail lines of 10000 from a top, one per label.
  static std::string Rows(Integer top, const std::vector<std::string>& labels) {
    std::string lines;
    for (const std::string& label : labels) {
      lines += BlockLine(label, 10000, top, 80000, 10000);
      top += 10000;
    }
    return lines;
  }

  TppDetailBand* AddDetail(Integer height = 10000) {
    auto* detail = AddBand<TppDetailBand>(height);
    AddBlock(detail, "R", 0, 0, 80000, height, true);
    return detail;
  }

  TppHeaderBand* header;
};

// Counts the report's column events.
struct TColumnEvents : TObject {
  int started = 0, ended = 0;
  void Start(TObject*) { ++started; }
  void End(TObject*) { ++ended; }
};

}  // namespace

TEST_F(DetailEngines, BandsPerRecordPrintsEachRecordThatOften) {
  UseRecords(2);
  AddDetail()->SetBandsPerRecord(3);
  RequestPages(psAll);
  EXPECT_PAGE_DUMP(PageHead(1, 1, true) + HeadLine() + Rows(20000, {"R1", "R1", "R1", "R2", "R2", "R2"}),
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(1);
}

TEST_F(DetailEngines, PrintCountEndsThePageAfterThatManyBands) {
  UseRecords(7);
  AddDetail()->SetPrintCount(5);
  auto* footer = AddBand<TppFooterBand>(10000);
  AddBlock(footer, "F", 0, 0, 80000, 10000);
  RequestPages(psAll);
  // Six would fit above the footer (20000 to 80000); five print.
  const std::string footerLine = BlockLine("F", 10000, 80000, 80000, 10000);
  EXPECT_PAGE_DUMP(PageHead(1, 1, false) + HeadLine() + Rows(20000, {"R1", "R2", "R3", "R4", "R5"}) + footerLine +
                       PageHead(2, 2, true) + HeadLine() + Rows(20000, {"R6", "R7"}) + footerLine,
                   device->FinalDump());
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(DetailEngines, AutoStopWithoutDataPipelinePrintsOneDetailBand) {
  report->SetAutoStop(true);
  auto* detail = AddBand<TppDetailBand>(10000);
  AddBlock(detail, "D", 0, 0, 80000, 10000);
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "S", 0, 0, 80000, 10000);
  RequestPages(psAll);
  EXPECT_PAGE_DUMP(PageHead(1, 1, true) + HeadLine() + BlockLine("D", 10000, 20000, 80000, 10000) +
                       BlockLine("S", 10000, 30000, 80000, 10000),
                   device->FinalDump());
}

TEST_F(DetailEngines, ADetailBandEngineTakesOnlyADetailBand) {
  TppVerticalBandEngine engine;
  try {
    engine.SetBand(header);
    ADD_FAILURE() << "accepted a header band";
  } catch (const EDozudoDeduzuvError& error) {
    EXPECT_EQ(error.Message(), "TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  }
  EXPECT_EQ(engine.Band(), nullptr);
}

namespace {

// Three columns of 25000 from the left margin, left to right, with a 5000 column header and
// footer band; the column footers take 5000 off the page bottom (85000).
class LeftToRight : public DetailEngines {
 protected:
  LeftToRight() {
    columnHeader = AddBand<TppColumnHeaderBand>(5000);
    AddBlock(columnHeader, "CH", 0, 0, 20000, 5000);
    columnFooter = AddBand<TppColumnFooterBand>(5000);
    AddBlock(columnFooter, "CF", 0, 0, 20000, 5000);
    report->SetColumns(3);
    report->SetmmColumnWidth(25000);
    detail = AddBand<TppDetailBand>(20000);
    AddBlock(detail, "R", 0, 0, 20000, 20000, true);
    detail->SetColumnTraversal(ctLeftToRight);
    report->OnStartColumn = TNotifyEvent(&events, &TColumnEvents::Start);
    report->OnEndColumn = TNotifyEvent(&events, &TColumnEvents::End);
  }

  TppColumnHeaderBand* columnHeader;
  TppColumnFooterBand* columnFooter;
  TppDetailBand* detail;
  TColumnEvents events;
};

}  // namespace

TEST_F(LeftToRight, RowsFillTheColumnsWithTheirHeadersAndFooters) {
  UseRecords(11);
  RequestPages(psAll);
  // Rows at 25000, 45000 and 65000 under the headers at 20000; after the third row no other
  // fits above 85000, so each band of it closes its column first. Page 2 ends with the
  // footers of all three columns.
  auto ch = [](Integer left) { return BlockLine("CH", left, 20000, 20000, 5000); };
  auto cf = [](Integer left) { return BlockLine("CF", left, 85000, 20000, 5000); };
  auto r = [](int record, Integer left, Integer top) {
    return BlockLine("R" + std::to_string(record), left, top, 20000, 20000);
  };
  const std::string expected =
      PageHead(1, 1, false) + HeadLine() + ch(10000) + r(1, 10000, 25000) + ch(35000) + r(2, 35000, 25000) +
      ch(60000) + r(3, 60000, 25000) + r(4, 10000, 45000) + r(5, 35000, 45000) + r(6, 60000, 45000) + cf(10000) +
      r(7, 10000, 65000) + cf(35000) + r(8, 35000, 65000) + cf(60000) + r(9, 60000, 65000) + PageHead(2, 2, true) +
      HeadLine() + ch(10000) + r(10, 10000, 25000) + ch(35000) + r(11, 35000, 25000) + cf(10000) + cf(35000) +
      cf(60000);
  EXPECT_PAGE_DUMP(expected, device->FinalDump());
  EXPECT_EQ(events.started, 5);
  EXPECT_EQ(events.ended, 6);
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(LeftToRight, TwoColumnPositionsForThreeColumnsStopAtTheThird) {
  UseRecords(5);
  report->SetUnits(utMillimeters);
  report->ColumnPositions()->Add("10");
  report->ColumnPositions()->Add("40");
  try {
    RequestPages(psAll);
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& error) {
    EXPECT_EQ(error.Message(), "Cannot generate report.\r\n\r\nUnable to find position for column 3.");
  }
  EXPECT_FALSE(report->Engine()->Generating());
}

TEST_F(LeftToRight, WithoutColumnHeaderAndFooterBandsTheirOutputIsSkipped) {
  delete columnHeader;
  delete columnFooter;
  UseRecords(4);
  RequestPages(psAll);
  // The page bottom is 90000 again and the bands start right under the header.
  auto r = [](int record, Integer left, Integer top) {
    return BlockLine("R" + std::to_string(record), left, top, 20000, 20000);
  };
  EXPECT_PAGE_DUMP(PageHead(1, 1, true) + HeadLine() + r(1, 10000, 20000) + r(2, 35000, 20000) + r(3, 60000, 20000) +
                       r(4, 10000, 40000),
                   device->FinalDump());
  EXPECT_EQ(events.started, 3);
  EXPECT_EQ(events.ended, 3);
}

namespace {

// Records the ids it hears in order.
class TTraceRecorder : public TppCommunicator {
  KOVAR_CLASS(TTraceRecorder, TppCommunicator)
  using OwnerType = TComponent;

  TTraceRecorder() : TppCommunicator(nullptr) {
    for (Integer id : {13, 14, 16, 17, 20, 21, 23, 24, 25, 26, 35, 39, 90, 91}) EventNotifies().Include(id);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList*) override { heard.push_back(aEventID); }

  std::vector<Integer> heard;
};

}  // namespace

TEST_F(DetailEngines, AnEventTraceFollowsTheRunPageBandAndRecordOrder) {
  UseRecords(9);
  header->SetReport(nullptr);
  auto* detail = AddDetail();
  TTraceRecorder recorder;
  report->AddEventNotify(&recorder);
  detail->AddEventNotify(&recorder);
  rows->AddEventNotify(&recorder);
  RequestPages(psAll);
  // Eight bands of 10000 fill 10000 to 90000; the ninth goes to page 2. The first record is
  // committed as the page starts, every later one as its band starts generating.
  std::vector<Integer> expected = {20, 91, 13, 21, 39, 35, 24, 26, 25, 23};
  auto append = [&](const std::vector<Integer>& ids) { expected.insert(expected.end(), ids.begin(), ids.end()); };
  for (int record = 2; record <= 8; ++record) append({24, 39, 35, 26, 25, 23});
  // The ninth band finds no room: only its BeforePrint.
  append({24, 17, 90});
  append({21, 39, 35, 24, 26, 25, 23});
  append({17, 14, 90, 16});
  EXPECT_EQ(recorder.heard, expected);
  report->RemoveEventNotify(&recorder);
  detail->RemoveEventNotify(&recorder);
  rows->RemoveEventNotify(&recorder);
}
