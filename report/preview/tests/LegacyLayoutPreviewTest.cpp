// A layout saved by version 3.5, whose page header holds the old calc component counting pages,
// previewed through the report's own print path: the user is told once that the layout is
// converted, and every page then shows its number against the true page count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Streams.h"
#include "report/engine/Calc.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/engine/tests/SmallReportLayout.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/preview/Preview.h"
#include "report/preview/PrintPreview.h"

namespace legacylayoutpreview {

// A4 with 10 mm margins: the 10 mm header and thirteen 20 mm rows fill the 277 mm a page
// holds, so thirty rows take pages of 13, 13 and 4.
const char* const kOldLayout =
    "object ppReport1: TppReport\r\n"
    "  Version = '3.5'\r\n"
    "  object ppHeaderBand1: TppHeaderBand\r\n"
    "    mmHeight = 10000\r\n"
    "    object ppCalc1: TppCalc\r\n"
    "      CalcType = ctPageSetDesc\r\n"
    "      Font.Name = 'Arial'\r\n"
    "      Font.Size = 9\r\n"
    "      mmHeight = 4000\r\n"
    "      mmLeft = 150000\r\n"
    "      mmTop = 2000\r\n"
    "      mmWidth = 30000\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object ppDetailBand1: TppDetailBand\r\n"
    "    mmHeight = 20000\r\n"
    "  end\r\n"
    "end\r\n";
constexpr int kRows = 30;
constexpr int kPages = 3;

// The draw commands of a page dump that show a page-count text ("Page ... of ..."): each line
// up to the end of its text, so that class, place, size and text are compared.
std::vector<std::string> PageCountCommands(const std::string& dump) {
  std::vector<std::string> commands;
  const std::string opening = "text=\"Page ";
  for (std::size_t at = dump.find(opening); at != std::string::npos; at = dump.find(opening, at + 1)) {
    const std::size_t lineStart = dump.rfind('\n', at) + 1;
    commands.push_back(dump.substr(lineStart, dump.find('"', at + opening.size()) + 1 - lineStart));
  }
  return commands;
}

class LegacyLayoutPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareStreaming();
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    ppPrintFlow().SetConversionWaitInterval(5);
    form.SetName("Form1");
    report = new TppReport(&form);
    report->SetName("ppReport1");
    TStringStream stream(kOldLayout);
    report->Template()->LoadFromStream(stream);
    TppPageDef* def = report->PageDef();
    def->SetmmWidth(210000);
    def->SetmmHeight(297000);
    for (auto setter : {&TppPageDef::SetmmMarginLeft, &TppPageDef::SetmmMarginRight, &TppPageDef::SetmmMarginTop,
                        &TppPageDef::SetmmMarginBottom})
      (def->*setter)(10000);
    auto* rows = new TppRowsPipeline(&form);
    rows->SetName("plRows");
    std::vector<Variant> keys;
    for (int i = 1; i <= kRows; ++i) keys.push_back(Variant(i));
    rows->SetData({"KEY"}, ppKeyRows(keys));
    report->SetDataPipeline(rows);
    report->SetModalPreview(false);
    report->SetDeviceType("Screen");
  }
  void TearDown() override {
    delete report;
    Application->ProcessMessages();
    ppPrintFlow().SetConversionWaitInterval(1000);
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
  }

  TSampleForm form{nullptr};
  TppReport* report = nullptr;
};

TEST_F(LegacyLayoutPreview, TheConversionIsAnnouncedOnceAndEveryPageShowsItsNumberOfTheTrueCount) {
  ASSERT_TRUE(report->ConvertedFromPre40());
  ASSERT_NE(dynamic_cast<TppSystemVariable*>(report->GetBand(0)->GetObject(0)), nullptr);
  std::vector<String> messages;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkMessage) return;
    messages.push_back(r.Text);
    r.Result = mrOk;
  });
  report->Print();
  TestKit::ProcessMessages();
  EXPECT_EQ(messages, std::vector<String>{"This report will be converted to 4.0 format before printing."});
  EXPECT_FALSE(report->ConvertedFromPre40());

  auto* preview = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
  ASSERT_NE(preview, nullptr);
  TppViewer* viewer = preview->Viewer();
  auto* buttons = dynamic_cast<TppPreview*>(preview->Preview());
  ASSERT_NE(buttons, nullptr);
  for (int page = 1; page <= kPages; ++page) {
    if (page > 1) {
      TestKit::Click(buttons->NextButton());
      TestKit::ProcessMessages();
    }
    ASSERT_EQ(viewer->GetAbsolutePageNo(), page);
    const std::string dump = ppDumpPage(viewer->GetCurrentPage());
    // Where the calc stood, moved by the 10 mm margins: left 10 + 150 mm, top 10 + 2 mm.
    const std::string expected = "TppDrawVar 160000 12000 30000 4000 text=\"Page " + std::to_string(page) + " of " +
                                 std::to_string(kPages) + "\"";
    EXPECT_EQ(PageCountCommands(dump), std::vector<std::string>{expected}) << dump;
    EXPECT_EQ(dump.find("TppDrawCalc"), std::string::npos) << dump;
  }
  // No fourth page: the count shown was the true one.
  TestKit::Click(buttons->NextButton());
  TestKit::ProcessMessages();
  EXPECT_EQ(viewer->GetAbsolutePageNo(), kPages);

  // Printed again, the layout is already converted and nothing more is announced.
  preview->Close();
  TestKit::ProcessMessages();
  report->Print();
  TestKit::ProcessMessages();
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace legacylayoutpreview
