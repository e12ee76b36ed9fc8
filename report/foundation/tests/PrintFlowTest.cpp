// The print flow offscreen: the screen path with a small previewer of the tests' own, the
// printer path through the real print and cancel dialogs to a text file, event orders, the
// cancelled print dialog, background hand-over, the conversion message, and the small
// dialogs themselves.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/TextFileDevice.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// A report that sends the generation events of a real one around its pages.
class TFlowReport : public TFixtureReport {
  KOVAR_CLASS(TFlowReport, TFixtureReport)
  using TFixtureReport::TFixtureReport;

  // Wraps the fixture's page generation in the begin and end calls that raise the events. For a
  // screen device the end calls are left out, because production stays open while the preview is
  // shown; this is why the screen test expects neither 71 nor Complete.
  void PageRequested(TObject* Sender, TppPageRequest* aRequest) override {
    BeginProduction();
    BeginPrinting();
    inherited::PageRequested(Sender, aRequest);
    if (IsNotScreenDevice()) {
      // The end calls run in the reverse order of the begin calls, so printing closes inside
      // production.
      EndPrinting();
      EndProduction();
    }
  }
};

// Records event ids and the handlers the flow reaches.
class TFlowLog : public TppCommunicator {
  KOVAR_CLASS(TFlowLog, TppCommunicator)
  using TppCommunicator::TppCommunicator;

  // Ids and handler names go into one list, so a single comparison checks the order of both kinds
  // together.
  void EventNotify(TObject*, Integer aEventID, TraParamList*) override { Log.push_back(IntToStr(aEventID)); }
  void BeforePrint(TObject*) { Log.push_back("BeforePrint"); }
  void AfterPrint(TObject*) { Log.push_back("AfterPrint"); }
  void Complete(TObject*) { Log.push_back("Complete"); }
  void Watch(TppProducer& producer) {
    // An id has to be in this set to be recorded. Adding one can change the expected lists of
    // several tests below.
    for (Integer id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 70, 71, 89, 105}) EventNotifies().Include(id);
    producer.AddEventNotify(this);
    producer.BeforePrint = TNotifyEvent(this, &TFlowLog::BeforePrint);
    producer.AfterPrint = TNotifyEvent(this, &TFlowLog::AfterPrint);
    producer.OnPrintingComplete = TNotifyEvent(this, &TFlowLog::Complete);
  }
  std::vector<String> Log;
};

// The tests' previewer: a collector device takes the report's pages, as a screen device would.
class TTestPreviewer : public TppCustomPreviewer {
  KOVAR_CLASS(TTestPreviewer, TppCustomPreviewer)
  using TppCustomPreviewer::TppCustomPreviewer;

  void ReportAssigned() override {
    auto* producer = dynamic_cast<TppProducer*>(Report());
    // The collector is made once, however often a report is assigned, and the previewer is its
    // owner. A report that is not a producer has no publisher to attach to and gets none.
    if (producer && !Collector) {
      Collector = new TPageCollector(this);
      Collector->SetPublisher(producer->Publisher());
    }
  }
  // Counted and not just flagged, so a test can see that the settings were applied exactly once
  // for a preview.
  void AfterPreviewFormSettings() override { ++SettingsApplied; }
  TPageCollector* Collector = nullptr;
  int SettingsApplied = 0;
};

// Stands in for background printing: keeps the request.
class TBackgroundStandIn : public IppBackgroundPrintManager {
 public:
  void Print(TppProducer*, TppPageRequest*, const String& aDeviceType, const String&,
             const String& aTextFileName) override {
    // Nothing is printed; the request's text is the sole result, made of device type and file
    // name, as in "Printer unused.txt".
    Requests.push_back(aDeviceType + " " + aTextFileName);
  }
  std::vector<String> Requests;
};

class PrintFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    // Makes the class known by name, which the test that builds a report from text relies on.
    RegisterClassesOf<TFlowReport>();
    ppRegisterReportDialogs();
    // From here on the flow creates the tests' previewer wherever it asks for a
    // TppCustomPreviewer.
    RegisterReplaceableForm(TppCustomPreviewer::StaticClass(), TTestPreviewer::StaticClass());
    ppInstallPrintFlow();
    report.PageCount = 3;
    report.Fill = [](TppPage& page, Integer no) { AddFixtureText(page, "page " + IntToStr(no), 0, 0, 10000, 1, 1); };
    log.Watch(report);
  }
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    ppSetBackgroundPrintManager(nullptr);
    UnregisterReplaceableForm(TppCustomPreviewer::StaticClass());
    ppUnregisterReportDialogs();
    Application->ProcessMessages();  // frees released dialogs
  }
  // The report prints to a text file through the print dialog, which the responder
  // confirms or cancels; the cancel dialog is left to run its job.
  void RespondToDialogs(TModalRequest& r, TModalResult printDialogResult) {
    // Messages are noted and keep the result their request came with; the replace question in the
    // second print of the event order test goes on that way.
    if (r.Kind == mkMessage) {
      Messages.push_back(r.Text);
      return;
    }
    if (auto* dialog = dynamic_cast<TppPrintDialog*>(r.Subject)) {
      // OK goes through the button's handler so that the dialog's own checks run and its choices
      // are stored. Any other result is set straight away and skips both.
      if (printDialogResult == mrOk)
        dialog->btnOKClick(dialog);
      else
        dialog->SetModalResult(printDialogResult);
    } else if (auto* cancel = dynamic_cast<TppCustomCancelDialog*>(r.Subject)) {
      RunCancelDialog(cancel);
    } else if (auto* previewer = dynamic_cast<TTestPreviewer*>(r.Subject)) {
      // Read while the preview is still open, as the collector belongs to the previewer and goes
      // with it.
      PreviewedPages = previewer->Collector->Pages.size();
      previewer->SetModalResult(mrOk);
    }
  }

  // A modal cancel dialog prints from its start timer; the job sets the result.
  static void RunCancelDialog(TppCustomCancelDialog* aDialog) {
    while (aDialog->ModalResult() == mrNone) Application->HandleMessage();
  }

  TFixtureFolder folder{"printflow"};
  TFlowReport report{nullptr};
  TFlowLog log{nullptr};
  // Collected over a whole test without clearing, so a test that prints twice sees the messages of
  // both jobs.
  std::vector<String> Messages;
  std::size_t PreviewedPages = 0;
};

// The part that the report itself produces for a job not sent to the screen. The flow's own events
// come before and after it and differ with the dialogs in use.
const std::vector<String> kGeneration = {"BeforePrint", "70", "1", "0", "71", "AfterPrint", "Complete"};

// Strings the parts together in the order given: {7, 8, 3}, the seven entries of kGeneration and
// {89, 4} make one list of twelve.
std::vector<String> Joined(std::initializer_list<std::vector<String>> parts) {
  std::vector<String> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(PrintFlowTest, TheScreenPreviewsWhateverTheLetterCaseAndClosingEndsThePrint) {
  for (const char* deviceType : {"Screen", "screen"}) {
    SCOPED_TRACE(deviceType);
    // Both spellings must give the identical full list, so the log starts empty in each round.
    log.Log.clear();
    report.SetDeviceType(deviceType);
    TModalResponderScope responder([&](TModalRequest& r) { RespondToDialogs(r, mrOk); });
    report.Print();
    EXPECT_EQ(PreviewedPages, 3u);
    // 105 and 5 come before the generation, and 6 follows when the previewer closes. The three
    // pages leave no entries of their own.
    EXPECT_EQ(log.Log, (std::vector<String>{"105", "5", "BeforePrint", "70", "1", "0", "AfterPrint", "6"}));
    ASSERT_NE(report.PreviewForm(), nullptr);
    EXPECT_EQ(static_cast<TTestPreviewer*>(report.PreviewForm())->SettingsApplied, 1);
    EXPECT_FALSE(report.Producing());
    // Closing does not free the preview form. Deleting it must also clear the report's pointer,
    // and the second round then starts without a form.
    delete report.PreviewForm();
    EXPECT_EQ(report.PreviewForm(), nullptr);
  }
}

TEST_F(PrintFlowTest, APrintDialogAndAModalCancelDialogGiveTheJobsEventOrder) {
  report.SetDeviceType("TextFile");
  report.SetAllowPrintToFile(true);
  report.SetTextFileName(folder.File("journal.txt"));
  TModalResponderScope responder([&](TModalRequest& r) { RespondToDialogs(r, mrOk); });
  report.Print();
  // 8 belongs to the print dialog: it is missing in the tests that switch the dialog off.
  EXPECT_EQ(log.Log, Joined({{"7", "8", "3"}, kGeneration, {"89", "4"}}));
  // Each page becomes one line with its text in quotes. The line break stands between pages, so
  // none follows the last.
  EXPECT_EQ(ReadFixtureFile(folder.File("journal.txt")), "\"page 1\"\r\n\"page 2\"\r\n\"page 3\"");
  // The devices and the dialog belong to one job and must be gone after it, since the same report
  // prints again below.
  EXPECT_EQ(report.FileDevice(), nullptr);
  EXPECT_EQ(report.PrinterDevice(), nullptr);
  EXPECT_EQ(report.PrintDialog(), nullptr);
  EXPECT_FALSE(report.Producing());

  // Modeless, the dialog closes at once when the job ends: 4 before 89.
  log.Log.clear();
  report.SetModalCancelDialog(false);
  report.Print();
  EXPECT_EQ(log.Log, Joined({{"7", "8", "3"}, kGeneration, {"4", "89"}}));
  // One message over both prints: the file did not exist the first time, and the second time the
  // dialog asked about replacing it.
  EXPECT_TRUE(Messages.size() == 1 && Messages[0].find("already exists") != String::npos);
}

TEST_F(PrintFlowTest, APrintDialogClosedWithCancelPrintsNothing) {
  report.SetDeviceType("TextFile");
  report.SetTextFileName(folder.File("never.txt"));
  TModalResponderScope responder([&](TModalRequest& r) { RespondToDialogs(r, mrCancel); });
  report.Print();
  // 89 is sent even when the job does not start, while 3, 4 and the whole generation are left out.
  EXPECT_EQ(log.Log, (std::vector<String>{"7", "8", "89"}));
  // The file may not be created before the dialog is confirmed, so the folder stays empty.
  EXPECT_EQ(folder.EntryCount(), 0u);
  EXPECT_EQ(report.Requests, 0);
  EXPECT_EQ(report.PrinterDevice(), nullptr);
}

TEST_F(PrintFlowTest, WithoutPrintDialogTheTextFileIsWrittenInItsFileType) {
  report.SetDeviceType("TextFile");
  report.SetShowPrintDialog(false);
  report.SetTextFileType(ftTab);
  report.Fill = [](TppPage& page, Integer no) {
    AddFixtureText(page, "page", 0, 0, 10000, 1, 1);
    AddFixtureText(page, IntToStr(no), 0, 0, 10000, 1, 2);
  };
  report.SetTextFileName(folder.File("tabs.txt"));
  bool cancelDialogShown = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    // Cast to the concrete class, so the flag also shows that the registered dialog was the one
    // created. Other requests are ignored.
    auto* cancel = dynamic_cast<TppCancelDialog*>(r.Subject);
    if (!cancel) return;
    cancelDialogShown = true;
    RunCancelDialog(cancel);
  });
  report.Print();
  EXPECT_TRUE(cancelDialogShown);
  EXPECT_EQ(ReadFixtureFile(folder.File("tabs.txt")), "page\t1\r\npage\t2\r\npage\t3");
  EXPECT_EQ(log.Log, Joined({{"7", "3"}, kGeneration, {"89", "4"}}));
}

TEST_F(PrintFlowTest, CancellingFromTheCancelDialogStopsTheFileAndItsDeviceForgetsTheDialog) {
  report.SetDeviceType("TextFile");
  report.SetShowPrintDialog(false);
  // Without a modal loop the job runs inside Print, and page generation can reach the open dialog
  // and press its button.
  report.SetModalCancelDialog(false);
  report.SetTextFileName(folder.File("cut.txt"));
  report.PageCount = 5;
  // Starts as false, so the test also fails if page 2 is not generated at all.
  bool forgotten = false;
  report.Fill = [&](TppPage& page, Integer no) {
    AddFixtureText(page, IntToStr(no), 0, 0, 10000, 1, 1);
    if (no != 2) return;
    auto* dialog = static_cast<TppCancelDialog*>(report.CancelDialog());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(report.FileDevice()->CancelDialog(), dialog);
    EXPECT_TRUE(dialog->btnCancel->Enabled());
    dialog->btnCancel->Click();
    // Read directly after the click, while the job is still on the stack: the device must drop its
    // link to the dialog during the cancelling, not at the end of the job.
    forgotten = report.FileDevice()->CancelDialog() == nullptr;
  };
  report.Print();
  EXPECT_TRUE(forgotten);
  EXPECT_TRUE(report.JobCancelled());
  EXPECT_LT(report.Requests, 2);
  EXPECT_NE(std::find(log.Log.begin(), log.Log.end(), "2"), log.Log.end());  // OnCancel's event
}

TEST_F(PrintFlowTest, BackgroundPrintingTakesThePrinterJobWithoutCancelDialog) {
  // Declared in the test, so it lives until Print has returned; TearDown then takes the pointer to
  // it away.
  TBackgroundStandIn standIn;
  ppSetBackgroundPrintManager(&standIn);
  report.SetDeviceType("Printer");
  report.SetShowPrintDialog(false);
  report.BackgroundPrintSettings()->SetEnabled(true);
  report.BackgroundPrintSettings()->SetActive(true);
  report.SetTextFileName("unused.txt");
  // The print dialog is switched off but the cancel dialog is not, so this fails if the flow shows
  // one in spite of the hand-over.
  TModalResponderScope responder([&](TModalRequest& r) { ADD_FAILURE() << "no dialog expected: " << r.Caption; });
  report.Print();
  EXPECT_EQ(standIn.Requests, (std::vector<String>{"Printer unused.txt"}));
  // No generation entries and no 4: the pages are left to the background manager, and the flow
  // just opens and closes its side of the job.
  EXPECT_EQ(log.Log, (std::vector<String>{"7", "3", "89"}));
  EXPECT_EQ(report.PrinterDevice(), nullptr);
  EXPECT_EQ(report.CancelDialog(), nullptr);
}

TEST_F(PrintFlowTest, ASecondFileDeviceInOneJobIsRefused) {
  report.SetDeviceType("TextFile");
  report.SetShowPrintDialog(false);
  // With both dialogs off, nothing but the leftover device can stop the job.
  report.SetShowCancelDialog(false);
  report.SetTextFileName(folder.File("second.txt"));
  // A file device left over from elsewhere in the same job.
  report.SetFileDevice(new TppTextFileDevice(&report));
  try {
    report.Print();
    // Reached when Print does not throw, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const EDozudoDeduzuvError& e) {
    EXPECT_EQ(e.Message(), "TppProducer.PrintToPrinter: The file device has already been created.");
  }
  // The refusal must also clean up. The new printer device, the leftover file device and the
  // producing state are all gone, and no file was started.
  EXPECT_EQ(report.PrinterDevice(), nullptr);
  EXPECT_EQ(report.FileDevice(), nullptr);
  EXPECT_FALSE(report.Producing());
  EXPECT_EQ(folder.EntryCount(), 0u);
}

TEST_F(PrintFlowTest, ALayoutFromBeforeVersionFourWaitsOnceForTheConversionTimer) {
  // The stored version 3.52 is what makes the flow wait for a conversion. Reading the text needs
  // the class registered in SetUp.
  std::unique_ptr<TFlowReport> old(
      static_cast<TFlowReport*>(ComponentFromText("object TFlowReport\n  Version = '3.52'\n  DeviceType = 'TextFile'\n"
                                                  "  ShowPrintDialog = False\n  ShowCancelDialog = False\nend\n")));
  old->SetTextFileName(folder.File("old.txt"));
  old->Fill = report.Fill;
  // A short interval keeps the test quick. The flow object is shared, so 1000 is set again after
  // the two prints.
  ppPrintFlow().SetConversionWaitInterval(5);
  std::vector<String> order;
  struct TTick : public TObject {
    std::vector<String>* order;
    TppProducer* producer;
    // Notes whether the wait was still on when generation began; "printing" means the flag had
    // been cleared before that.
    void Before(TObject*) { order->push_back(producer->ConversionWait() ? "waiting" : "printing"); }
  } tick;
  tick.order = &order;
  tick.producer = old.get();
  old->BeforePrint = TNotifyEvent(&tick, &TTick::Before);
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) order.push_back(r.Text);
  });
  old->Print();
  old->Print();
  ppPrintFlow().SetConversionWaitInterval(1000);
  // Two prints give one message: the first waits and then prints, and the second goes straight to
  // its pages.
  EXPECT_EQ(order, (std::vector<String>{"This report will be converted to 4.0 format before printing.", "printing",
                                        "printing"}));
  // One page, because this report has its own page count and not the three set on the fixture's.
  EXPECT_EQ(ReadFixtureFile(folder.File("old.txt")), "\"page 1\"");
}

TEST_F(PrintFlowTest, TheCancelAndNoDataDialogs) {
  auto* cancel = static_cast<TppCancelDialog*>(ppCreateReplaceableForm(TppCustomCancelDialog::StaticClass(), nullptr));
  // Created with no owner, so the test has to free it. The pointer is declared as the base form,
  // while the raw one above gives access to the controls.
  std::unique_ptr<TppForm> cancelOwned(cancel);
  EXPECT_EQ(cancel->Caption(), "Printing");
  EXPECT_EQ(cancel->btnCancel->Caption(), "Cancel");
  // The button is fitted to its caption with 30 to spare and then centred. In a dialog 200 wide, a
  // button of 80 would stand at 60.
  EXPECT_EQ(cancel->btnCancel->Width(), ppFormTextWidth(cancel, "Cancel") + 30);
  EXPECT_EQ(cancel->btnCancel->Left(), (cancel->Width() - cancel->btnCancel->Width()) / 2);
  EXPECT_EQ(cancel->memMessage->Text(), "");
  cancel->SetStatusText("Printing page 2");
  EXPECT_EQ(cancel->memMessage->Text(), "Printing page 2");
  {
    TModalResponderScope responder([](TModalRequest& r) {
      auto* dialog = static_cast<TppCancelDialog*>(r.Subject);
      EXPECT_FALSE(dialog->btnCancel->Enabled());  // the reserved byte is still 0
      // No job runs behind the dialog here, so the responder has to close it or ShowModal would
      // not return.
      dialog->SetModalResult(mrOk);
    });
    cancel->ShowModal();
  }

  std::unique_ptr<TppForm> noData(ppCreateReplaceableForm(TppCustomNoDataDialog::StaticClass(), nullptr));
  auto* dialog = dynamic_cast<TppNoDataDialog*>(noData.get());
  // The checks below use the pointer, so the test stops here if another class was created for the
  // no-data dialog.
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), "No Data Found");
  EXPECT_EQ(dialog->memMessage->Text(), "No data found for this report.");
  EXPECT_EQ(dialog->btnOK->Caption(), "OK");
  EXPECT_EQ(dialog->Height(), 93);
}

}  // namespace
