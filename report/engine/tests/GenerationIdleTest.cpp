// Whether a producer is generating pages, and actions that wait for it to be idle: a report
// answers from its engine, and a waiting action runs once, after the generation has returned.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "report/engine/tests/JournalShapedReport.h"

namespace {

// Calls back from a report event.
struct TCallback : TObject {
  void Fire(TObject*) { Do(); }
  std::function<void()> Do;
};

class GenerationIdle : public JournalShapedFixture {};

TEST_F(GenerationIdle, AReportRunsWaitingActionsOnceItsGenerationHasReturned) {
  Build(2 * journal::kRowsPerPage + 5);
  TppPageDumpDevice* device = ppNewPageDumpDevice(form.get(), report->Publisher());
  device->Clear();

  std::vector<bool> generatingAtStartPage;
  std::vector<size_t> pagesWhenRun;
  Integer withdrawn = 0;
  TCallback startPage;
  startPage.Do = [&] {
    generatingAtStartPage.push_back(report->Generating());
    if (generatingAtStartPage.size() != 1) return;
    EXPECT_NE(report->RunWhenIdle([&] {
      EXPECT_FALSE(report->Generating());
      pagesWhenRun.push_back(device->Pages.size());
    }), 0);
    withdrawn = report->RunWhenIdle([&] { ADD_FAILURE() << "a withdrawn action ran"; });
    report->WithdrawWhenIdle(withdrawn);
  };
  report->OnStartPage = TNotifyEvent(&startPage, &TCallback::Fire);

  TppPageRequest request;
  request.SetPageSetting(psAll);
  report->PageRequested(nullptr, &request);

  EXPECT_EQ(generatingAtStartPage, std::vector<bool>(3, true));
  EXPECT_FALSE(report->Generating());
  ASSERT_GT(device->Pages.size(), 3u);
  EXPECT_EQ(pagesWhenRun, std::vector<size_t>{device->Pages.size()});  // once, after every page was made

  // Idle, an action runs at once.
  int ranAtOnce = 0;
  EXPECT_EQ(report->RunWhenIdle([&] { ++ranAtOnce; }), 0);
  EXPECT_EQ(ranAtOnce, 1);
}

}  // namespace
