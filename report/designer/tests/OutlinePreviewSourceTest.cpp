// The outline preview worker generating a real grouped report: the page it hands over for a
// page limit, a limit beyond the end and the entire report, the choices in force while the
// report generates, and the report's settings put back after every run.
#include "report/designer/dialogs/OutlinePreviewSource.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/Page.h"

namespace {

using namespace std::chrono_literals;

class OutlinePreviewSourceTest : public GroupPagesFixture {
 protected:
  OutlinePreviewSourceTest() {
    EnsureGuiApplication();
    std::vector<std::string> data;
    for (char key : {'A', 'B', 'C'})
      for (char n = '0'; n < '4'; ++n) data.push_back(std::string{key, n});
    UseRows(data);
    group = AddGroup("G");
    AddDetail();
    report->SetPassSetting(psTwoPass);
  }

  // Runs one request through a fresh worker; the page numbers handed over, in order.
  std::vector<Integer> Preview(const TppOutlinePreviewRequest& aRequest) {
    TppReportOutlinePreviewSource source(report, {group->OutlineSettings()});
    TppOutlineSettingsPreviewThread thread(&source);
    std::vector<Integer> pages;
    thread.OnPageArrived = [&](TppPage* aPage) {
      pages.push_back(aPage->AbsolutePageNo());
      // The worker waits meanwhile: the choices are in force.
      EXPECT_EQ(report->PassSetting(), psOnePass);
      EXPECT_EQ(group->OutlineSettings()->CreateNode(), aRequest.CreateNodes[0].second);
      EXPECT_EQ(report->OutlineSettings()->CreatePageNodes(), aRequest.CreatePageNodes);
      // The worker's generation leaves the GUI thread's messages alone.
      EXPECT_FALSE(report->EnableProcessMessages());
    };
    int failures = 0;
    thread.OnFailure = [&] { ++failures; };
    thread.Request(aRequest);
    thread.Resume();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pages.empty() && std::chrono::steady_clock::now() < deadline) CheckSynchronize(10);
    thread.Stop();
    thread.WaitFor();
    EXPECT_EQ(failures, 0);
    return pages;
  }

  TppOutlinePreviewRequest Choices(Integer aPageLimit) {
    TppOutlinePreviewRequest request;
    request.Enabled = true;
    request.CreatePageNodes = false;
    request.CreateNodes = {{group->OutlineSettings(), false}};
    request.PageLimit = aPageLimit;
    return request;
  }

  TppGroup* group = nullptr;
};

TEST_F(OutlinePreviewSourceTest, TheRequestedPageArrivesAndTheSettingsAreRestoredAfterEveryRun) {
  report->OutlineSettings()->SetCreatePageNodes(true);
  group->OutlineSettings()->SetCreateNode(true);
  const std::vector<Integer> entire = Preview(Choices(0));
  ASSERT_EQ(entire.size(), 1u);
  const Integer last = entire[0];
  ASSERT_GT(last, 2);
  struct TCase {
    Integer PageLimit, Shown;
  };
  // A limit beyond the end shows the last page.
  for (const TCase& c : {TCase{2, 2}, TCase{1, 1}, TCase{999, last}}) {
    EXPECT_EQ(Preview(Choices(c.PageLimit)), std::vector<Integer>{c.Shown}) << c.PageLimit;
    EXPECT_EQ(report->PassSetting(), psTwoPass);
    EXPECT_TRUE(report->OutlineSettings()->Enabled());
    EXPECT_TRUE(report->OutlineSettings()->CreatePageNodes());
    EXPECT_TRUE(group->OutlineSettings()->CreateNode());
    EXPECT_TRUE(report->EnableProcessMessages());
  }
}

}  // namespace
