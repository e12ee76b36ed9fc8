// The journal-shaped report with five texts computed by script handlers that call a global
// function of its code module, end to end: printed, it gives the pages of the same report whose
// texts come from C++ handlers; saved as a layout in binary and in text form and loaded into a
// fresh report on a fresh form it prints them again; shown in the preview its first and last
// pages are those pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Streams.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/Publisher.h"
#include "report/preview/PrintPreview.h"
#include "report/script/tests/ScriptedJournal.h"

namespace {

using namespace scriptedjournal;

// Three pages: two full, one of fourteen rows.
constexpr int kRows = 2 * journal::kRowsPerPage + 14;

class ScriptedJournal : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(kRows);
    SetJournalTextMethods(form.get(), &texts);
    cppPages = PrintedPages(report);
    report->Reset();
    AddJournalScripts(form.get(), report);
  }
  void TearDown() override {
    form.reset();
    TestKit::ProcessMessages();
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    JournalShapedFixture::TearDown();
  }

  // The final pages of one run, each as its dump.
  std::vector<std::string> PrintedPages(TppReport* aReport) {
    auto* device = ppNewPageDumpDevice(&devices, aReport->Publisher());
    device->Clear();
    aReport->Print();
    device->SetPublisher(nullptr);
    std::vector<std::string> pages;
    for (const std::string& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    return pages;
  }

  void ExpectCppPages(const std::vector<std::string>& aPages) {
    ASSERT_EQ(aPages.size(), cppPages.size());
    for (std::size_t i = 0; i < aPages.size(); ++i) EXPECT_PAGE_DUMP(cppPages[i], aPages[i]) << "page " << i + 1;
  }

  TppDumpTextMeasurer measurer;
  TComponent devices{nullptr};
  TJournalTexts texts;
  std::vector<std::string> cppPages;
};

TEST_F(ScriptedJournal, ScriptHandlersPrintThePagesOfCppHandlersSettingTheSameTexts) {
  ASSERT_EQ(cppPages.size(), 3u);
  // The C++ texts are there to be matched.
  for (const char* text : {"text=\"HARBOUR STREET TRADERS LTD\"", "text=\"Date : 31/03/2026\"", "text=\"GL Code P12\"",
                           "text=\"MAR Description\"", " / P12\""})
    EXPECT_NE(cppPages.back().find(text), std::string::npos) << text;
  ExpectCppPages(PrintedPages(report));
}

TEST_F(ScriptedJournal, SavedInEitherFormAndLoadedOnAFreshFormItPrintsTheSamePages) {
  for (TppFormatType format : {ftBinary, ftASCII}) {
    SCOPED_TRACE(format == ftBinary ? "binary" : "text");
    report->Template()->SetFormat(format);
    TMemoryStream stream;
    report->Template()->SaveToStream(stream);
    stream.SetPosition(0);

    auto fresh = std::make_unique<TJournalForm>();
    NewJournalPipeline(fresh.get(), &source);
    auto* loaded = new TppReport(fresh.get());
    loaded->SetName("ppReport1");
    loaded->Template()->LoadFromStream(stream);
    TraCodeModule* module = GetCodeModule(loaded);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, GetCodeModule(report));
    EXPECT_EQ(module->GetProcedureCount(), 1);
    ASSERT_EQ(module->GetEventHandlerCount(), 5);
    for (int i = 0; i < 5; ++i) {
      auto* handler = dynamic_cast<TraEventHandler*>(module->GetEventHandler(i));
      ASSERT_NE(handler, nullptr);
      TppCommunicator* component = handler->GetComponent();
      ASSERT_NE(component, nullptr) << handler->ProgramName();
      EXPECT_EQ(component->Owner(), fresh.get());
    }
    ExpectCppPages(PrintedPages(loaded));
  }
}

TEST_F(ScriptedJournal, ThePreviewShowsTheFirstAndLastPages) {
  ppRegisterReportDialogs();
  ppInstallPrintFlow();
  report->SetModalPreview(false);
  report->SetDeviceType("Screen");
  report->Print();
  TestKit::ProcessMessages();
  auto* shown = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
  ASSERT_NE(shown, nullptr);
  auto* preview = dynamic_cast<TppPreview*>(shown->Preview());
  ASSERT_NE(preview, nullptr);
  EXPECT_PAGE_DUMP(cppPages.front(), ppDumpPage(shown->Viewer()->GetCurrentPage()));
  TestKit::Click(preview->LastButton());
  EXPECT_EQ(shown->Viewer()->GetAbsolutePageNo(), 3);
  EXPECT_PAGE_DUMP(cppPages.back(), ppDumpPage(shown->Viewer()->GetCurrentPage()));
}

}  // namespace
