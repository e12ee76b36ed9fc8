// The text search over the journal-shaped report previewed on the screen: pages the real
// report makes off screen, and a search asked for while the viewer's own request runs.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/TestKit.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/TextSearchEngine.h"

namespace {

// Three pages of the journal: two full, one of fourteen rows.
constexpr int kSearchedRows = 2 * journal::kRowsPerPage + 14;
// Five rows past two full pages, so within the fourteen rows of the last page and not on the page
// the preview opens at.
constexpr int kRowOnPageThree = 2 * journal::kRowsPerPage + 5;

// Lets a lambda serve as a TNotifyEvent, which takes an object and one of its methods. Do must be
// set before the event fires, as calling an empty std::function throws.
struct TStartPageCall : TObject {
  void Fire(TObject*) { Do(); }
  std::function<void()> Do;
};

class JournalSearch : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(kSearchedRows);
    report->SetModalPreview(false);
    // The dialogs and print flow are put in place before Print, and the preview is not modal, so
    // Print returns and the test can go on with the open form.
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    report->SetDeviceType("Screen");
    report->Print();
    TestKit::ProcessMessages();
    auto* preview = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
    ASSERT_NE(preview, nullptr);
    viewer = preview->Viewer();
    ASSERT_EQ(viewer->GetAbsolutePageNo(), 1);
    engine = std::make_unique<TppTextSearchEngine>();
    engine->SetViewer(viewer);
  }
  void TearDown() override {
    // The engine was given the viewer of the preview form, so it goes before the form that takes
    // the preview with it.
    engine.reset();
    form.reset();
    TestKit::ProcessMessages();
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    JournalShapedFixture::TearDown();
  }

  TppViewer* viewer = nullptr;
  std::unique_ptr<TppTextSearchEngine> engine;
};

TEST_F(JournalSearch, FindsARowOnALaterPageMadeOffScreen) {
  const String row = Description(kRowOnPageThree);
  ASSERT_TRUE(engine->Search(row));
  EXPECT_EQ(engine->GetFoundPage(), 3);
  EXPECT_EQ(engine->GetOccurrenceCount(), 1);
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 3);
  // The company heads every page.
  ASSERT_TRUE(engine->Search("TRADERS"));
  // The viewer stood on page 3 after the first search, yet the new text is found on page 1.
  EXPECT_EQ(engine->GetFoundPage(), 1);
  // One match on each of the three pages: the total includes the one already found on page 1.
  EXPECT_EQ(engine->SearchRemainingPages("TRADERS"), 3);
  EXPECT_EQ(engine->GetOccurrenceCount(), 3);
}

TEST_F(JournalSearch, ASearchDuringTheViewersRequestRunsAfterItOnThePagesItMade) {
  // Starts true, so the later false also proves that the handler reached the search.
  bool answered = true;
  bool waited = false;
  TStartPageCall startPage;
  startPage.Do = [&] {
    // The handler runs at each page start; only page 3, while the report is generating, lets the
    // search through.
    if (report->Engine()->AbsolutePageNo() != 3 || !report->Generating()) return;
    answered = engine->Search(Description(kRowOnPageThree));
    waited = engine->SearchWaiting();
  };
  report->OnStartPage = TNotifyEvent(&startPage, &TStartPageCall::Fire);
  bool completed = false;
  engine->OnSearchComplete = [&](bool found) { completed = found; };
  viewer->GotoPage(3);
  TestKit::ProcessMessages();
  // The handler object is local to the test while the report lives until TearDown, so the event is
  // cleared here.
  report->OnStartPage = TNotifyEvent();
  EXPECT_FALSE(answered);
  EXPECT_TRUE(waited);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(engine->SearchWaiting());
  EXPECT_EQ(engine->GetFoundPage(), 3);
  EXPECT_EQ(engine->GetOccurrenceCount(), 1);
}

}  // namespace
