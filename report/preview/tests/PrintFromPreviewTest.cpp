// Printing a real report from its preview through the print flow: the print dialog, answered
// as a user would, sends the job to the private CUPS queue; afterwards the preview has its
// report back on the screen. A4 as the queue describes it, with 10 mm margins: header 10 to
// 20 mm, twelve records of 20 mm (20 to 260 mm), the footer on the bottom margin (its top 20 mm
// above the paper's edge); thirty records and the 10 mm summary take three pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/engine/Report.h"
#include "report/engine/tests/BlockBands.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportErrors.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Preview.h"

namespace {

// Counts the page requests that reach the report while it is set to the screen.
struct ScreenRequests : TObject {
  TppReport* report = nullptr;
  int count = 0;
  void Handle(TObject*, TppPageRequest*) {
    if (report->DeviceType() == "Screen") ++count;
  }
};

// A print dialog that fails as it is shown: the error leaves the report's Print before the
// job is wound up.
class TFailingPrintDialog : public TppCustomPrintDialog {
  KOVAR_CLASS(TFailingPrintDialog, TppCustomPrintDialog)
  using TppCustomPrintDialog::TppCustomPrintDialog;
  TModalResult ShowModal() override { throw EPrintError("The print dialog could not be shown."); }
};

class PrintFromPreview : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    report = new TppReport(&form);
    report->PrinterSetup()->SetPrinterName("KovarPlain");
    report->PrinterSetup()->SetPaperName("A4");
    TppPageDef* def = report->PageDef();
    for (auto setter : {&TppPageDef::SetmmMarginLeft, &TppPageDef::SetmmMarginRight, &TppPageDef::SetmmMarginTop,
                        &TppPageDef::SetmmMarginBottom})
      (def->*setter)(10000);
    rows = new TppRowsPipeline(&form);
    std::vector<Variant> keys;
    for (int i = 1; i <= 30; ++i) keys.push_back(Variant(i));
    rows->SetData({"KEY"}, ppKeyRows(keys));
    report->SetDataPipeline(rows);
    auto* detail = new TppBlockBand<TppDetailBand>(&form, 20000);
    detail->text = [this] { return "Row" + std::to_string(rows->Cursor() + 1); };
    for (TppBand* band : std::initializer_list<TppBand*>{new TppBlockBand<TppHeaderBand>(&form, 10000, "Header"), detail,
                                                        new TppBlockBand<TppSummaryBand>(&form, 10000, "Summary"),
                                                        new TppBlockBand<TppFooterBand>(&form, 10000, "Footer")})
      band->SetReport(report);
    report->SetModalPreview(false);
    report->SetDeviceType("Screen");
    screenRequests.report = report;
    report->OnPageRequest = TppPageRequestEvent(&screenRequests, &ScreenRequests::Handle);
    report->Print();
    TestKit::ProcessMessages();
    form_ = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
    ASSERT_NE(form_, nullptr);
    ASSERT_EQ(Viewer()->GetAbsolutePageNo(), 1);
  }
  void TearDown() override {
    delete report;
    Application->ProcessMessages();
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
  }

  TppViewer* Viewer() const { return form_->Viewer(); }
  TppPreview* Preview() const { return dynamic_cast<TppPreview*>(form_->Preview()); }

  // Presses the print button; the dialog gets the action, then OK unless the action closed
  // it; the cancel dialog runs the job.
  void PrintFromTheButton(const std::function<void(TppPrintDialog&)>& action) {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Messages.push_back(r.Text);
        return;
      }
      if (auto* dialog = dynamic_cast<TppPrintDialog*>(r.Subject)) {
        action(*dialog);
        if (dialog->ModalResult() == mrNone) dialog->btnOKClick(dialog);
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
      } else if (auto* cancel = dynamic_cast<TppCustomCancelDialog*>(r.Subject)) {
        while (cancel->ModalResult() == mrNone) Application->HandleMessage();
      }
    });
    TestKit::Click(Preview()->PrintButton());
    TestKit::ProcessMessages();
  }

  // The preview has its report back: on the screen, its device attached, navigation working.
  void ExpectPreviewRestored(Integer aPageShown) {
    EXPECT_EQ(report->DeviceType(), "Screen");
    EXPECT_EQ(Viewer()->ScreenDevice()->Publisher(), report->Publisher());
    EXPECT_FALSE(Viewer()->PrintingFromPreview());
    EXPECT_EQ(Viewer()->GetAbsolutePageNo(), aPageShown);
    TestKit::Click(Preview()->PriorButton());
    TestKit::ProcessMessages();
    EXPECT_EQ(Viewer()->GetAbsolutePageNo(), aPageShown - 1);
  }

  // The rows a printed page shows, as pdftotext reads them.
  static std::vector<std::string> PrintedRows(const std::string& file, int page) {
    std::vector<std::string> found;
    const std::string text = printtest::PageText(file, page);
    for (std::size_t at = text.find("Row"); at != std::string::npos; at = text.find("Row", at + 1))
      found.push_back(text.substr(at, text.find_first_not_of("0123456789", at + 3) - at));
    return found;
  }

  TComponent form{nullptr};
  TppReport* report = nullptr;
  TppRowsPipeline* rows = nullptr;
  TppPrintPreview* form_ = nullptr;
  ScreenRequests screenRequests;
  std::vector<String> Messages;
};

}  // namespace

TEST_F(PrintFromPreview, AnUnchangedSetupPrintsWithoutRegeneratingThePreview) {
  TestKit::Click(Preview()->NextButton());
  TestKit::ProcessMessages();
  ASSERT_EQ(Viewer()->GetAbsolutePageNo(), 2);
  const int requests = screenRequests.count;
  PrintFromTheButton([](TppPrintDialog& d) {
    EXPECT_EQ((*d.cbxPrinters->Items())[d.cbxPrinters->ItemIndex()], "KovarPlain");
  });
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(screenRequests.count, requests);
  const std::string file = Output("KovarPlain");
  ASSERT_TRUE(printtest::WaitForFile(file));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(file);
  ASSERT_EQ(info.Pages, 3);
  EXPECT_LT(info.Sizes[0].first, info.Sizes[0].second);
  EXPECT_EQ(PrintedRows(file, 1).size(), 12u);
  EXPECT_EQ(PrintedRows(file, 1).front(), "Row1");
  EXPECT_EQ(PrintedRows(file, 3), (std::vector<std::string>{"Row25", "Row26", "Row27", "Row28", "Row29", "Row30"}));

  ExpectPreviewRestored(2);
  // The page shown after the job is the third of the report as the engine lays it out.
  TestKit::Click(Preview()->LastButton());
  TestKit::ProcessMessages();
  const std::string width = std::to_string(report->PageDef()->mmWidth() - 20000);
  std::string expected = "page abs=3 count=3 no=3 of=3 first=0 last=1 final=1 calc=0\n"
                         "TppDrawText 10000 10000 " + width + " 10000 text=\"Header\"\n";
  for (int row = 25; row <= 30; ++row)
    expected += "TppDrawText 10000 " + std::to_string(20000 + (row - 25) * 20000) + " " + width +
                " 20000 text=\"Row" + std::to_string(row) + "\"\n";
  expected += "TppDrawText 10000 140000 " + width + " 10000 text=\"Summary\"\n" +
              "TppDrawText 10000 " + std::to_string(report->PageDef()->mmHeight() - 20000) + " " + width +
              " 10000 text=\"Footer\"\n";
  EXPECT_PAGE_DUMP(expected, ppDumpPage(Viewer()->GetCurrentPage()));
}

TEST_F(PrintFromPreview, AnotherPaperChosenInTheDialogRegeneratesThePreview) {
  report->SetSavePrinterSetup(true);
  const Integer portraitWidth = report->PageDef()->mmWidth(), portraitHeight = report->PageDef()->mmHeight();
  ASSERT_LT(portraitWidth, portraitHeight);
  const int requests = screenRequests.count;
  PrintFromTheButton([](TppPrintDialog& d) { d.Printer->PrinterSetup()->SetOrientation(poLandscape); });
  EXPECT_TRUE(Messages.empty());
  const std::string file = Output("KovarPlain");
  ASSERT_TRUE(printtest::WaitForFile(file));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(file);
  ASSERT_FALSE(info.Sizes.empty());
  EXPECT_GT(info.Sizes[0].first, info.Sizes[0].second);
  // The preview asked for its page again, which is now of the landscape paper.
  EXPECT_GT(screenRequests.count, requests);
  TppPage* shown = Viewer()->GetCurrentPage();
  EXPECT_EQ(shown->AbsolutePageNo(), 1);
  EXPECT_EQ(shown->PageDef()->mmWidth(), portraitHeight);
  EXPECT_EQ(shown->PageDef()->mmHeight(), portraitWidth);
  EXPECT_EQ(report->DeviceType(), "Screen");
  TestKit::Click(Preview()->NextButton());
  TestKit::ProcessMessages();
  EXPECT_EQ(Viewer()->GetAbsolutePageNo(), 2);
}

TEST_F(PrintFromPreview, ACancelledDialogGivesThePreviewItsReportBack) {
  TestKit::Click(Preview()->NextButton());
  TestKit::ProcessMessages();
  const int requests = screenRequests.count;
  PrintFromTheButton([](TppPrintDialog& d) { d.SetModalResult(mrCancel); });
  EXPECT_EQ(screenRequests.count, requests);
  EXPECT_FALSE(std::filesystem::exists(Output("KovarPlain")));
  ExpectPreviewRestored(2);
}

TEST_F(PrintFromPreview, AnErrorBeforeTheJobIsWoundUpStillGivesThePreviewItsReportBack) {
  TestKit::Click(Preview()->NextButton());
  TestKit::ProcessMessages();
  RegisterReplaceableForm(TppCustomPrintDialog::StaticClass(), TFailingPrintDialog::StaticClass());
  int jobsFinished = 0;
  struct Listener : TppCommunicator {
    int* count;
    explicit Listener(int* c) : TppCommunicator(nullptr), count(c) { EventNotifies().Include(ppEvent::ProducerPrintJobFinished); }
    void EventNotify(TObject*, Integer, TraParamList*) override { ++*count; }
  } listener(&jobsFinished);
  report->AddEventNotify(&listener);
  EXPECT_THROW(Preview()->PerformPreviewAction(0), EPrintError);
  report->RemoveEventNotify(&listener);
  EXPECT_EQ(jobsFinished, 0);
  ExpectPreviewRestored(2);

  // The real dialog again: the next print from the preview goes through.
  ppRegisterReportDialogs();
  PrintFromTheButton([](TppPrintDialog&) {});
  ASSERT_TRUE(printtest::WaitForFile(Output("KovarPlain")));
  EXPECT_EQ(printtest::ReadPdfInfo(Output("KovarPlain")).Pages, 3);
  EXPECT_EQ(report->DeviceType(), "Screen");
}
