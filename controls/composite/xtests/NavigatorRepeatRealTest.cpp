// The navigator's Next button held down by the real pointer on a virtual X display: the first
// repeated move 500 ms after the press, then one every 100 ms until the release, and the
// ordinary click on top; twenty holds in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBNavigator.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/Clock.h"

namespace {

using namespace RealInput;

// Notes when each click of the held button came.
class NavClickTimes : public TObject {
 public:
  void Clicked(TObject*) { times.push_back(GetTickCount()); }
  std::vector<Cardinal> times;
};

class NavigatorRepeatRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    data.FieldDefs()->Add("N", ftInteger);
    data.Open();
    for (int i = 1; i <= 400; ++i) {
      data.Append();
      data.FieldByName("N")->SetAsInteger(i);
      data.Post();
    }
    data.First();
    source.SetDataSet(&data);
  }
  TMemDataSet data;
  TDataSource source{nullptr};
};

// The middle of a sample: one tick that a busy machine held back does not move it.
Cardinal Median(std::vector<Cardinal> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST_F(NavigatorRepeatRealTest, AHeldNextButtonRepeatsAfterTheDelayThenAtTheInterval) {
  // A timer never fires early by more than its coarseness, so every tick is checked against
  // the lower bounds. It may fire late by any amount on a loaded machine, so the upper bounds
  // are checked on the medians of all holds: a wrong delay or interval moves those, one late
  // tick does not.
  constexpr Cardinal kLate = 60, kEarly = 10;
  std::unique_ptr<TForm> form{NewForm<TForm>(nullptr)};
  form->SetBounds(60, 60, 420, 120);
  form->SetCaption("Navigator");
  auto* nav = new TwwDBNavigator(form.get());
  nav->SetParent(form.get());
  nav->SetBounds(10, 10, 360, 25);
  nav->SetDataSource(&source);
  nav->Buttons()->AddDefaultButtons();
  TwwNavButton* next = nullptr;
  for (Integer i = 0; i < nav->Buttons()->Count(); ++i)
    if (nav->Buttons()->Items(i)->Style() == nbsNext) next = nav->Buttons()->Items(i);
  ASSERT_NE(next, nullptr);
  NavClickTimes clicks;
  next->OnClick = TNotifyEvent(&clicks, &NavClickTimes::Clicked);
  ASSERT_TRUE(ShowActive(form.get()));
  const QPoint at = ScreenPointOf(next);
  std::vector<Cardinal> delays, gaps;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    clicks.times.clear();
    const Integer startRecord = data.RecNo();
    ASSERT_TRUE(MoveTo(at));
    const Cardinal pressed = GetTickCount();
    ASSERT_TRUE(Press());
    // Hold until four repeats came, then let go.
    ASSERT_TRUE(WaitUntil([&] { return clicks.times.size() >= 4; }, 3000));
    ASSERT_TRUE(Release());
    ASSERT_TRUE(WaitUntil([&] { return next->RepeatTimer() == nullptr; }));
    const std::vector<Cardinal> t = clicks.times;
    ASSERT_GE(t.size(), 5u) << "the repeats and the click of the release";
    EXPECT_GE(t[0] - pressed, 500 - kEarly);
    delays.push_back(t[0] - pressed);
    // A tick that came late is followed by one that comes early (the timer keeps its
    // phase), so the lower bound is checked from the first repeat on, not tick by tick.
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      EXPECT_GE(t[i] - t[0], 100 * i - kEarly) << i;
      gaps.push_back(t[i] - t[i - 1]);
    }
    // Every click, the repeats and the one of the release, moved one record.
    EXPECT_EQ(data.RecNo() - startRecord, static_cast<Integer>(t.size()));
  }
  EXPECT_LE(Median(delays), 500 + kLate);
  EXPECT_LE(Median(gaps), 100 + kLate);
}

}  // namespace
