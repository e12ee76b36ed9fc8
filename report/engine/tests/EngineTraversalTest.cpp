// The engine's side of the data: the pipelines a run opens, the record traversal, the request
// snapshots and the pipeline positions kept with every page state.
#include <gtest/gtest.h>

#include "report/engine/BandClasses.h"
#include "report/engine/Cache.h"
#include "report/engine/Engine.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/ReportErrors.h"

namespace {

std::vector<std::vector<Variant>> Rows(const char* prefix, int count) {
  std::vector<Variant> keys;
  for (int i = 1; i <= count; ++i) keys.push_back(Variant(String(prefix) + std::to_string(i)));
  return ppKeyRows(keys);
}

// Counts the bookmarks a pipeline is asked to free.
class TCountingRows : public TppRowsPipeline {
  KOVAR_CLASS(TCountingRows, TppRowsPipeline)
  using TppRowsPipeline::TppRowsPipeline;
  void FreeBookmark(TppBookmark& bookmark) override {
    if (!bookmark.empty()) ++Frees;
    inherited::FreeBookmark(bookmark);
  }
  int Frees = 0;
};

// A detail band reading a pipeline of its own.
class TOwnPipelineDetailBand : public TppDetailBand {
 public:
  using TppDetailBand::TppDetailBand;
  TppCommunicator* GetDataPipeline() const override { return own ? own : TppDetailBand::GetDataPipeline(); }
  TppCommunicator* own = nullptr;
};

class EngineTraversal : public ::testing::Test {
 protected:
  EngineTraversal() {
    report = new TppReport(&form);
    detailBand = new TOwnPipelineDetailBand(&form);
    detailBand->SetReport(report);
    primary = new TCountingRows(&form);
    primary->SetData({"KEY"}, Rows("P", 5));
    primary->SetUserName("plPrimary");
    report->SetDataPipeline(primary);
    engine = report->Engine();
    // What these tests do happens while a request is served.
    engine->SetGenerating(true);
  }

  // The record under the cursor, named as its KEY holds it; read from the cursor, since asking
  // for a field makes the pipeline build its fields, which the report takes as a data change.
  String Key(TppRowsPipeline* pipeline) {
    return String(pipeline == primary ? "P" : "D") + std::to_string(pipeline->Cursor() + 1);
  }

  // Prints a record, finishes it and completes the advance, as the detail band does.
  String WalkAll(TppRowsPipeline* detail = nullptr) {
    String seen;
    for (int guard = 0; guard < 100 && !engine->DataEnded(); ++guard) {
      seen += Key(primary) + (detail ? "." + Key(detail) : String()) + " ";
      engine->NextRecord();
      engine->TraversalDone();
    }
    return seen;
  }

  TComponent form{nullptr};
  TppReport* report;
  TOwnPipelineDetailBand* detailBand;
  TCountingRows* primary;
  TppEngine* engine;
};

}  // namespace

TEST_F(EngineTraversal, EveryRecordOnceThenDataEndsOnTheLastRecord) {
  int notices = 0;
  struct Counter : TObject {
    explicit Counter(int* c) : count(c) {}
    int* count;
    void Handle(TObject*) { ++*count; }
  } counter(&notices);
  primary->OnTraversal = TNotifyEvent(&counter, &Counter::Handle);
  engine->OpenDataPipelines();
  ASSERT_EQ(engine->PrimaryPipeline(), primary);
  EXPECT_TRUE(engine->HasData());
  EXPECT_EQ(WalkAll(), "P1 P2 P3 P4 P5 ");
  EXPECT_TRUE(engine->BandKindActive(ppBandKind::Summary));
  EXPECT_TRUE(engine->BandKindActive(ppBandKind::GroupFooter));
  EXPECT_EQ(Key(primary), "P5");
  // One notice per move that stands: P2 to P5.
  EXPECT_EQ(notices, 4);
}

TEST_F(EngineTraversal, ADetailBandsOwnPipelineRunsItsRecordsPerPrimaryRecord) {
  primary->SetData({"KEY"}, Rows("P", 2));
  auto* detail = new TCountingRows(&form);
  detail->SetData({"KEY"}, Rows("D", 3));
  detailBand->own = detail;
  engine->OpenDataPipelines();
  ASSERT_EQ(engine->DetailPipeline(), detail);
  EXPECT_EQ(WalkAll(detail), "P1.D1 P1.D2 P1.D3 P2.D1 P2.D2 P2.D3 ");
  EXPECT_EQ(Key(primary), "P2");
  EXPECT_EQ(Key(detail), "D3");
}

TEST_F(EngineTraversal, AnEmptyPipelineMeansNoData) {
  primary->SetData({"KEY"}, {});
  engine->OpenDataPipelines();
  EXPECT_FALSE(engine->HasData());
  EXPECT_TRUE(engine->State() & ppEngineState::NoData);
}

TEST_F(EngineTraversal, APipelineThatCannotOpenStopsTheRun) {
  struct TClosedRows : TppRowsPipeline {
    using TppRowsPipeline::TppRowsPipeline;
    void OpenData() override {}
  };
  auto* closed = new TClosedRows(&form);
  closed->SetUserName("plJournal");
  report->SetDataPipeline(closed);
  try {
    engine->OpenDataPipelines();
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Cannot generate report.\r\n\r\nCould not open DataSet.: plJournal");
  }
}

TEST_F(EngineTraversal, ARequestLeavesThePipelineWhereItWas) {
  engine->OpenDataPipelines();
  engine->NextRecord();
  engine->TraversalDone();
  const Integer count = primary->TraversalCount();
  engine->TakeRequestSnapshots();
  WalkAll();
  engine->RestoreRequestSnapshots();
  EXPECT_EQ(Key(primary), "P2");
  EXPECT_EQ(primary->TraversalCount(), count);
  // Only the bookmark at open is still held.
  EXPECT_EQ(engine->HeldBookmarkCount(), 1);
}

TEST_F(EngineTraversal, ARestoredPageStateReturnsTheRecordAndCountOfThePageBefore) {
  report->CacheManager()->Reset();
  engine->OpenDataPipelines();
  std::vector<Integer> counts;
  for (Integer page = 0; page <= 2; ++page) {
    engine->SetAbsolutePageNo(page);
    counts.push_back(primary->TraversalCount());
    engine->SaveEndOfPageState();
    engine->NextRecord();
    engine->TraversalDone();
    engine->NextRecord();
    engine->TraversalDone();
  }
  ASSERT_EQ(report->CacheManager()->LastSavedPage(), 2);
  engine->OnRestorePageState(3);  // page 3 starts from the end of page 2
  engine->RestoreCachedPositions();
  EXPECT_EQ(Key(primary), "P5");
  EXPECT_EQ(primary->TraversalCount(), counts[2]);
  engine->OnRestorePageState(2);
  engine->RestoreCachedPositions();
  EXPECT_EQ(Key(primary), "P3");
  EXPECT_EQ(primary->TraversalCount(), counts[1]);
}

TEST_F(EngineTraversal, DiscardedPagesAndAClosedPipelineFreeEachBookmarkOnce) {
  report->CacheManager()->Reset();
  engine->OpenDataPipelines();
  for (Integer page = 0; page <= 4; ++page) {
    engine->SetAbsolutePageNo(page);
    engine->SaveEndOfPageState();
    engine->NextRecord();
    engine->TraversalDone();
  }
  // Five page states and the bookmark at open.
  ASSERT_EQ(engine->HeldBookmarkCount(), 6);
  report->CacheManager()->DiscardFrom(3);
  // Pages 3 and 4 went, and with them the bookmark at open.
  EXPECT_EQ(engine->HeldBookmarkCount(), 3);
  EXPECT_EQ(primary->Frees, 3);
  primary->Close();
  EXPECT_EQ(engine->HeldBookmarkCount(), 0);
  EXPECT_EQ(primary->Frees, 6);
  engine->FreeCachedBookmarks(0);
  EXPECT_EQ(primary->Frees, 6);
  // A restore from a state whose bookmark went leaves the pipeline where it is.
  primary->Open();
  primary->First();
  engine->OnRestorePageState(2);
  engine->RestoreCachedPositions();
  EXPECT_EQ(Key(primary), "P1");
}

TEST_F(EngineTraversal, AComponentsThirdPipelineIsOpenedAndClosedWithTheRun) {
  struct TDataLabel : TppComponent {
    using TppComponent::TppComponent;
    void Print() override {}
    bool IsDataAware() override { return true; }
  };
  auto* third = new TCountingRows(&form);
  third->SetData({"KEY"}, Rows("T", 1));
  auto* label = new TDataLabel(&form);
  label->SetBand(detailBand);
  label->SetDataPipeline(third);
  engine->OpenDataPipelines();
  ASSERT_EQ(engine->ExtraPipelines().size(), 1u);
  EXPECT_TRUE(third->GetActive());
  engine->CloseDataPipelines();
  EXPECT_FALSE(third->GetActive());
  EXPECT_FALSE(primary->GetActive());
  EXPECT_TRUE(engine->ExtraPipelines().empty());
  EXPECT_EQ(engine->PrimaryPipeline(), nullptr);
}
