// The outline preview worker against a slow fake generation: runs never overlap, quick changes
// coalesce into one run of the final choices, a stop cancels the running generation instead of
// waiting for it, and a failure reaches the GUI thread once.
#include "report/designer/dialogs/OutlinePreviewThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "report/designer/tests/FakeOutlinePreviewSource.h"
#include "report/foundation/Device.h"
#include "report/foundation/Page.h"

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using fake_outline::TFakeSource;
using fake_outline::TRunRecord;

class OutlinePreviewThreadTest : public ::testing::Test {
 protected:
  OutlinePreviewThreadTest() {
    thread = std::make_unique<TppOutlineSettingsPreviewThread>(&source);
    thread->OnPageArrived = [this](TppPage* aPage) {
      EXPECT_TRUE(IsMainThread());
      shownPages.push_back(aPage->AbsolutePageNo());
    };
    thread->OnFailure = [this] {
      EXPECT_TRUE(IsMainThread());
      ++failures;
    };
  }

  static TppOutlinePreviewRequest Choices(bool aFirstNode, Integer aPageLimit) {
    TppOutlinePreviewRequest request;
    request.CreateNodes = {{nullptr, aFirstNode}};
    request.PageLimit = aPageLimit;
    return request;
  }

  // Serves handed-over calls until the condition holds or five seconds pass.
  template <class F>
  bool ServeUntil(F done) {
    const auto deadline = TClock::now() + 5s;
    while (!done() && TClock::now() < deadline) CheckSynchronize(10);
    return done();
  }

  TFakeSource source;
  std::unique_ptr<TppOutlineSettingsPreviewThread> thread;
  std::vector<Integer> shownPages;
  int failures = 0;
};

TEST_F(OutlinePreviewThreadTest, QuickChangesCoalesceIntoOneRunOfTheFinalChoices) {
  thread->Request(Choices(true, 2));
  thread->Resume();
  source.WaitUntilStarted(1);
  const auto first = TClock::now();
  thread->Request(Choices(false, 2));
  thread->Request(Choices(true, 3));
  thread->Request(Choices(false, 4));
  EXPECT_LT(TClock::now() - first, 50ms);
  ASSERT_TRUE(ServeUntil([&] { return !shownPages.empty(); }));
  thread->Stop();
  thread->WaitFor();

  const std::vector<TRunRecord> runs = source.Runs();
  // The first run is cancelled by the second request. On a busy machine the worker may pick up
  // each later request before the next one arrives, and that run is cancelled in turn: never more
  // runs than requests, and only the last one finishes.
  ASSERT_GE(runs.size(), 2u);
  ASSERT_LE(runs.size(), 4u);
  EXPECT_TRUE(runs[0].Cancelled);
  for (std::size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_FALSE(runs[i].ReachedEnd) << i;
  EXPECT_TRUE(runs.back().ReachedEnd);
  EXPECT_EQ(runs.back().Request, Choices(false, 4));
  EXPECT_FALSE(source.Overlapped());
  EXPECT_EQ(source.Restores(), static_cast<int>(runs.size()));
  EXPECT_EQ(shownPages, std::vector<Integer>{4});
  EXPECT_EQ(failures, 0);
}

TEST_F(OutlinePreviewThreadTest, StoppingCancelsARunningEntireReportInsteadOfWaitingForIt) {
  source.RunTime = 10s;
  thread->Request(Choices(true, 0));
  thread->Resume();
  source.WaitUntilStarted(1);
  const auto stop = TClock::now();
  thread->Stop();
  thread->WaitFor();
  EXPECT_LT(TClock::now() - stop, 1s);

  const std::vector<TRunRecord> runs = source.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].Cancelled);
  EXPECT_FALSE(runs[0].ReachedEnd);
  EXPECT_EQ(source.Restores(), 1);
  EXPECT_TRUE(shownPages.empty());
}

TEST_F(OutlinePreviewThreadTest, AFailedRunIsReportedOnceAndTheSettingsAreRestored) {
  source.RunTime = 1ms;
  source.Fail = true;
  thread->Request(Choices(true, 5));
  thread->Resume();
  ASSERT_TRUE(ServeUntil([&] { return failures > 0; }));
  // Idle afterwards: no further run without a request.
  CheckSynchronize(100);
  thread->Stop();
  thread->WaitFor();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(source.Runs().size(), 1u);
  EXPECT_EQ(source.Restores(), 1);
  EXPECT_TRUE(shownPages.empty());
}

TEST_F(OutlinePreviewThreadTest, AThreadNeverStartedIsFreedAtOnce) {
  thread->Request(Choices(true, 1));
  thread.reset();
  EXPECT_TRUE(source.Runs().empty());
}

}  // namespace
