// Setting LookAhead on the two texts that have it, a DB calc and a variable: by hand it puts the
// main report into two passes; while the report prints it is refused.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBCalc.h"
#include "report/engine/Report.h"
#include "report/engine/Variable.h"

namespace lookaheadsettingtest {

// One test parameter. The three functions hide the concrete text class, so the fixture and both
// tests work through TppComponent pointers alone.
struct LookAheadText {
  const char* name;
  std::function<TppComponent*(TComponent*)> make;
  std::function<void(TppComponent*, bool)> set;
  std::function<bool(TppComponent*)> get;
};

// The setter and getter cast down without a check, so they may only be given a component that the
// same entry's make function created.
template <class Text>
LookAheadText Kind(const char* name) {
  return {name, [](TComponent* owner) -> TppComponent* { return new Text(owner); },
          [](TppComponent* text, bool value) { static_cast<Text*>(text)->SetLookAhead(value); },
          [](TppComponent* text) { return static_cast<Text*>(text)->LookAhead(); }};
}

struct LookAheadSettingTest : ::testing::TestWithParam<LookAheadText> {
  LookAheadSettingTest() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    text = GetParam().make(&form);
    text->SetBand(detail);
  }

  // Report, band and text are created with form as their owner; the fixture holds plain pointers
  // and deletes none of them.
  TComponent form{nullptr};
  TppReport* report = nullptr;
  TppComponent* text = nullptr;
};

TEST_P(LookAheadSettingTest, SetByHandTheReportPrintsInTwoPasses) {
  ASSERT_EQ(report->PassSetting(), psOnePass);
  GetParam().set(text, true);
  EXPECT_TRUE(GetParam().get(text));
  EXPECT_EQ(report->PassSetting(), psTwoPass);
  GetParam().set(text, false);
  EXPECT_FALSE(GetParam().get(text));
  // Switching LookAhead off again does not take the report back to one pass.
  EXPECT_EQ(report->PassSetting(), psTwoPass);
}

TEST_P(LookAheadSettingTest, RefusedWhileTheReportPrints) {
  report->SetPrinting(true);
  GetParam().set(text, true);
  report->SetPrinting(false);
  // Read after printing has ended: the refused value was dropped, not kept for later.
  EXPECT_FALSE(GetParam().get(text));
  EXPECT_EQ(report->PassSetting(), psOnePass);
}

// The name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, LookAheadSettingTest,
                         ::testing::Values(Kind<TppDBCalc>("DBCalc"), Kind<TppVariable>("Variable")),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace lookaheadsettingtest
