// The ledger crosstab printed in the background: the worker makes its own form, which opens
// its own query on the table folder and loads the report's layout. Its archive reads back as
// the foreground archive's page dumps, its printer job (the private PDF queue, read back with
// pdftotext) has the foreground job's page texts, and on the worker thread no timer starts and
// no message is pumped.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/Threads.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/tests/GlCostLedger.h"
#include "report/foundation/tests/BackgroundPrintSupport.h"
#include "report/foundation/tests/PrinterServerScope.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/ReportRtti.h"
#include "report/engine/tests/BandTestKit.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"

namespace backgroundledgertest {

// Counts the events delivered to it: one posted on a thread that never pumps stays there.
class TPumpWitness : public QObject {
 public:
  // Counts whatever event arrives, of any type, and returns true so that Qt takes it as handled.
  bool event(QEvent*) override {
    ++delivered;
    return true;
  }
  int delivered = 0;
};

// The ledger crosstab on a form that owns its query over a table folder. Made on a worker
// thread, it posts an event to a witness of that thread and, when freed, tells whether the
// event was delivered.
class TLedgerForm : public TComponent {
  KOVAR_CLASS(TLedgerForm, TComponent)
  using OwnerType = TComponent;
  // Shared by all forms, since a form made on the worker gets nothing from the fixture directly.
  // The constructor reads it, so it must be set before the first form is made.
  static inline String Folder;
  // Atomic, as the worker's forms raise these counts and the test reads them from its own thread.
  static inline std::atomic<int> WorkerForms{0};
  static inline std::atomic<int> WorkerDeliveries{0};

  // Builds the whole report in code, with each component owned by the form.
  explicit TLedgerForm(TComponent* aOwner = nullptr) : TComponent(aOwner) {
    auto* query = new TAdsQuery(this);
    query->SetName("qryLedger");
    query->SetDatabaseName(Folder);
    query->SQL()->SetText("SELECT * FROM GLCOST");
    auto* source = new TDataSource(this);
    source->SetName("dsLedger");
    source->SetDataSet(query);
    auto* ledger = new TppDBPipeline(this);
    ledger->SetName("plLedger");
    ledger->SetDataSource(source);
    auto* once = new TppRowsPipeline(this);
    once->SetName("plOnce");
    // The report itself runs over this single row, so the detail band is driven once; the ledger's
    // rows reach only the crosstab, through its own pipeline.
    once->SetData({"KEY"}, ppKeyRows({Variant(1)}));
    Report = new TppReport(this);
    Report->SetName("rptLedger");
    Report->SetDataPipeline(once);
    ppSetPageSize(Report->PageDef(), 215900, 279400, 6350);
    Report->SetShowPrintDialog(false);
    Report->SetShowCancelDialog(false);
    auto* detail = new TppDetailBand(this);
    detail->SetName("ppDetailBand1");
    detail->SetReport(Report);
    detail->SetmmHeight(10000);
    // The band grows with the crosstab, which can then run over several pages.
    detail->SetPrintHeight(phDynamic);
    auto* crossTab = new TppCrossTab(this);
    crossTab->SetName("ctLedger");
    crossTab->SetBand(detail);
    // As wide as the page less 6350 on each side: 215900 - 12700 = 203200.
    crossTab->SetBounds(0, 0, 215900 - 2 * 6350, 5000);
    crossTab->SetDataPipeline(ledger);
    crossTab->SetStyle("RepeatedCaptions");
    const char* fields[] = {"GLCODE", "COST_CENTRE", "DEPARTMENT", "AMOUNT", "AMOUNT"};
    for (int i = 0; i < 5; ++i) {
      // Field 0 becomes the column, 1 and 2 the rows, 3 and 4 the values. AMOUNT stands twice so
      // that it can be shown with two calc types; ValueDefs(0) and ValueDefs(1) below follow the
      // order of this loop.
      TppDimension* definition = i == 0   ? static_cast<TppDimension*>(new TppColumnDef(crossTab))
                                 : i < 3 ? static_cast<TppDimension*>(new TppRowDef(crossTab))
                                         : static_cast<TppDimension*>(new TppValueDef(crossTab));
      definition->SetFieldName(fields[i]);
      definition->SetFieldAlias(fields[i]);
      definition->SetParent(crossTab);
    }
    crossTab->ValueDefs(0)->SetDisplayFormat("#,0.00");
    crossTab->ValueDefs(1)->SetCalcType(dcCount);
    if (!IsMainThread()) {
      ++WorkerForms;
      // The witness belongs to the thread that makes it, so its event waits in the worker's queue
      // and only a message pump there can deliver it. A form made on the main thread has no
      // witness, as that thread does pump.
      witness_ = std::make_unique<TPumpWitness>();
      QCoreApplication::postEvent(witness_.get(), new QEvent(QEvent::User));
    }
  }
  // The witness is still alive in the destructor's body, so its count can be read; an event still
  // pending goes with it afterwards.
  ~TLedgerForm() override {
    if (witness_) WorkerDeliveries += witness_->delivered;
  }
  // Owned by the form and freed with it.
  TppReport* Report;

 private:
  std::unique_ptr<TPumpWitness> witness_;
};

// Qt's warnings about timers, from whatever thread: a timer started off its own thread, or on
// a thread without an event loop, is refused with one.
std::mutex gWarningsLock;
// Filled under gWarningsLock.
std::vector<std::string> gTimerWarnings;
QtMessageHandler gPrevious = nullptr;

// Qt calls this on the thread that gave the message. The previous handler still gets every
// message, and is called after the lock is released.
void CollectTimerWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("timer", Qt::CaseInsensitive)) {
    std::lock_guard<std::mutex> locked(gWarningsLock);
    gTimerWarnings.push_back(message.toStdString());
  }
  if (gPrevious) gPrevious(type, context, message);
}

class BackgroundLedger : public CrossTabOverGlCost {
 protected:
  // The classes are registered and Folder is set before any form or print job needs them. The
  // handler goes in last, on an emptied list, so warnings from the set-up are not counted.
  void SetUp() override {
    CrossTabOverGlCost::SetUp();
    EnsureGuiApplication();
    InitializeCrossTabLibrary();
    RegisterJournalClasses();
    RegisterClass(TLedgerForm::StaticClass());
    ppInstallPrintFlow();
    RegisterReportDescriptions();
    TLedgerForm::Folder = folder;
    form = std::make_unique<TLedgerForm>();
    manager = NewManagerKeepingErrors(errors);
    gTimerWarnings.clear();
    gPrevious = qInstallMessageHandler(CollectTimerWarnings);
  }
  // Qt's handler is put back first; the print manager goes before the form whose report it
  // printed.
  void TearDown() override {
    qInstallMessageHandler(gPrevious);
    manager.reset();
    form.reset();
    ppSetProducerPrintFlow(nullptr);
    Application->ProcessMessages();
    FinalizeCrossTabLibrary();
    CrossTabOverGlCost::TearDown();
  }

  // A failed ASSERT here ends only this helper, and the calling test goes on.
  void InBackground(TppProducer* aProducer, const String& aDeviceType, const String& aArchive) {
    manager->Print(aProducer, nullptr, aDeviceType, aArchive, "");
    ASSERT_TRUE(PumpUntilPrinted(*manager));
    EXPECT_TRUE(errors.empty()) << errors.front().substr(0, 200);
  }
  // Replays an archive into a page dump device and returns one dump per page. The device outlives
  // the reader, being freed with the owner declared before it, so it is detached while the
  // reader's publisher still exists.
  std::vector<std::string> ArchivePages(const String& aArchive) {
    TComponent owner(nullptr);
    TppCustomArchiveReader reader(nullptr);
    reader.SetArchiveFileName(aArchive);
    TppPageDumpDevice* pages = ppNewPageDumpDevice(&owner, reader.Publisher());
    pages->Clear();
    reader.PrintToDevices();
    std::vector<std::string> dumps = FinalPagesOf(*pages);
    pages->SetPublisher(nullptr);
    return dumps;
  }

  std::unique_ptr<TLedgerForm> form;
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
};

TEST_F(BackgroundLedger, TheArchiveReadsBackAsTheForegroundsPagesAndTheWorkerNeitherPumpsNorStartsATimer) {
  const String foreground = (std::filesystem::path(folder) / "foreground.raf").string();
  form->Report->SetDeviceType("ArchiveFile");
  form->Report->SetArchiveFileName(foreground);
  form->Report->Print();
  const std::vector<std::string> expected = ArchivePages(foreground);
  // More than two pages, so the comparison covers a crosstab that breaks across pages.
  ASSERT_GT(expected.size(), 2u);

  const String background = (std::filesystem::path(folder) / "background.raf").string();
  // These counts are static and would carry over from an earlier test.
  TLedgerForm::WorkerForms = 0;
  TLedgerForm::WorkerDeliveries = 0;
  InBackground(form->Report, "ArchiveFile", background);
  // Without a form made on the worker, a delivery count of 0 would prove nothing.
  EXPECT_GE(TLedgerForm::WorkerForms.load(), 1);
  EXPECT_EQ(TLedgerForm::WorkerDeliveries.load(), 0);
  EXPECT_EQ(ArchivePages(background), expected);
  std::lock_guard<std::mutex> locked(gWarningsLock);
  EXPECT_TRUE(gTimerWarnings.empty()) << gTimerWarnings.front();
}

TEST_F(BackgroundLedger, ThePrinterJobHasTheForegroundJobsPageTexts) {
  TPrinterServerScope serverBack;
  printtest::UsePrivateDaemon();
  // A skip or fatal failure inside the helper returns only from the helper, so the test has to
  // stop itself.
  if (IsSkipped() || HasFatalFailure()) return;
  ppGetPrinterList()->Refresh();
  const std::string pdf = printtest::Daemon::Instance().Output("KovarPlain");
  form->Report->PrinterSetup()->SetPrinterName("KovarPlain");
  form->Report->SetDeviceType("Printer");

  // Both jobs write to the same path, so the file is removed before each; otherwise the wait could
  // be met by an earlier job's output.
  std::filesystem::remove(pdf);
  form->Report->Print();
  ASSERT_TRUE(printtest::WaitForFile(pdf)) << "the foreground job wrote nothing";
  const std::vector<std::string> foreground = printtest::PageTexts(pdf);
  ASSERT_GT(foreground.size(), 2u);
  // Shows that the pages hold ledger text, as two jobs with blank pages would also compare equal.
  EXPECT_NE(foreground.front().find("GL00"), std::string::npos) << foreground.front();

  std::filesystem::remove(pdf);
  InBackground(form->Report, "Printer", "");
  ASSERT_TRUE(printtest::WaitForFile(pdf)) << "the background job wrote nothing";
  EXPECT_EQ(printtest::PageTexts(pdf), foreground);
}

}  // namespace backgroundledgertest
