// Flushing the background queue while a real report prints on the worker: the main thread only
// asks, the worker cancels its own job and frees its own devices, the queued job never starts,
// and the next job prints whole; to a text file, and to a printer queue (the private CUPS PDF
// queue), whose job the worker aborts before anything reaches the server. Built for the thread
// sanitizer too (the tsan preset), where it is the test of the cancel path's hand-over between
// the threads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "platform/components/ClassRegistry.h"
#include "platform/components/tests/StreamRoot.h"
#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/Files.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/engine/ReportRtti.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/tests/BackgroundPrintSupport.h"
#include "report/foundation/tests/PumpUntil.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Where the worker's report stops until the test lets it go on: after AtMove moves of its rows,
// a third of the way into the report.
class TRowGate {
 public:
  static constexpr int kAtMove = 1000;
  static inline int AtMove = kAtMove;
  void Close() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = false;
    waiting_ = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> guard(lock_);
    waiting_ = true;
    changed_.wait(guard, [this] { return open_; });
    waiting_ = false;
  }
  bool Waiting() {
    std::lock_guard<std::mutex> guard(lock_);
    return waiting_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = true;
  bool waiting_ = false;
};
TRowGate gate;

// A form with a report of RowCount rows (3,000 unless a test asks fewer): one saved text a row,
// the row's number.
class TRowsForm : public TStreamRoot {
  KOVAR_CLASS(TRowsForm, TStreamRoot)
  static constexpr int kRows = 3000;
  static inline int RowCount = kRows;

  explicit TRowsForm(TComponent* aOwner = nullptr) : TStreamRoot(aOwner) {
    SetName("frmRows");
    Rows = new TppRowsPipeline(this);
    Rows->SetName("plRows");
    std::vector<std::vector<Variant>> data;
    for (int no = 1; no <= RowCount; ++no) data.push_back({Variant(IntToStr(no))});
    Rows->SetData({"NO"}, data);
    Rows->OnMove = [this](Integer) {
      if (++moves_ == TRowGate::AtMove && !IsMainThread()) gate.Pass();
    };
    Report = new TppReport(this);
    Report->SetName("Report");
    Report->SetUnits(utMillimeters);
    Report->SetDataPipeline(Rows);
    auto* detail = new TppDetailBand(this);
    detail->SetName("ppDetailBand1");
    detail->SetReport(Report);
    detail->SetmmHeight(5000);
    detail->SetSave(true);
    auto* text = new TppDBText(this);
    text->SetName("dbtNo");
    text->SetBand(detail);
    text->SetDataPipeline(Rows);
    text->SetDataField("NO");
    text->SetmmLeft(5000);
    text->SetSave(true);
    Report->SetDeviceType("TextFile");
    Report->SetShowPrintDialog(false);
    Report->SetShowCancelDialog(false);
    Report->SetShowAutoSearchDialog(false);
  }

  TppRowsPipeline* Rows;
  TppReport* Report;

 private:
  int moves_ = 0;
};

// The whole file worked out by hand: a line per row, CR LF between them, none after the last.
std::string WholeFile() {
  std::string text;
  for (int no = 1; no <= TRowsForm::RowCount; ++no) text += (no > 1 ? "\r\n" : "") + std::to_string(no);
  return text;
}

class BackgroundFlush : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    EnsureGuiApplication();  // before the fixture's form, whose report asks for fonts
    static const bool registered = [] {
      RegisterJournalClasses();
      RegisterClass(TRowsForm::StaticClass());
      return true;
    }();
    (void)registered;
  }
  void SetUp() override {
    EnsureGuiApplication();
    ppInstallPrintFlow();
    RegisterReportDescriptions();
    manager = NewManagerKeepingErrors(errors);
  }
  void TearDown() override {
    gate.Open();
    TRowsForm::RowCount = TRowsForm::kRows;
    TRowGate::AtMove = TRowGate::kAtMove;
    manager.reset();
    EXPECT_EQ(ppBackgroundPrintThreadCount(), 0);
    ppSetProducerPrintFlow(nullptr);
    Application->ProcessMessages();
  }

  void Queue(const std::string& file) { manager->Print(form.Report, nullptr, "TextFile", "", folder.File(file)); }
  void QueueForPrinter() { manager->Print(form.Report, nullptr, "Printer", "", ""); }
  bool Idle() {
    return PumpUntilPrinted(*manager);
  }

  TFixtureFolder folder{"background-flush"};
  TRowsForm form;
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
};

TEST_F(BackgroundFlush, ARunningReportStopsTheQueuedOneNeverStartsAndTheNextPrintsWhole) {
  // Twice, so that the second round starts on a queue the first one flushed.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const std::string running = "running-" + std::to_string(round) + ".txt";
    const std::string queued = "queued-" + std::to_string(round) + ".txt";
    gate.Close();
    Queue(running);
    ASSERT_TRUE(PumpUntil([] { return gate.Waiting(); }));
    Queue(queued);
    ASSERT_EQ(manager->RequestCount(), 2);

    manager->Flush();
    EXPECT_EQ(manager->RequestCount(), 0);
    EXPECT_TRUE(manager->Busy());  // the worker still holds its job; it stops on its own thread
    gate.Open();
    ASSERT_TRUE(Idle());

    EXPECT_FALSE(FileExists(folder.File(queued)));
    // The running job stopped a third of the way in, after the pages it had written whole.
    const std::string cut = ReadFixtureFile(folder.File(running));
    ASSERT_GE(cut.size(), 2u);
    EXPECT_LT(cut.size(), WholeFile().size() / 2);
    EXPECT_EQ(cut, WholeFile().substr(0, cut.size()));
    EXPECT_EQ(cut.substr(cut.size() - 2), "\r\n");
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  Queue("next.txt");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ReadFixtureFile(folder.File("next.txt")), WholeFile());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The numbers of the rows as pdftotext reads them from a printed document, in order.
std::vector<int> PrintedRows(const std::string& pdf) {
  std::vector<int> rows;
  std::istringstream words(printtest::Run("pdftotext -layout '" + pdf + "' - 2>&1"));
  for (std::string word; words >> word;) rows.push_back(std::atoi(word.c_str()));
  return rows;
}

// Where the printer canvas keeps a document until it is whole: this test's own folder.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& folder) : folder_(folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old, hadOld_ = true;
    std::filesystem::create_directories(folder_);
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~TTempFolder() {
    if (hadOld_) setenv("TMPDIR", old_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  bool Empty() const { return std::filesystem::is_empty(folder_); }

 private:
  std::string folder_, old_;
  bool hadOld_ = false;
};

TEST_F(BackgroundFlush, APrinterJobIsAbortedOnTheWorkerAndNothingReachesTheQueue) {
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  printtest::Daemon& daemon = printtest::Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  printtest::UseServer(daemon.Server());
  ppGetPrinterList()->Refresh();
  const std::string pdf = daemon.Output("KovarPlain");
  std::filesystem::remove(pdf);
  const auto jobsOnQueue = [&daemon] {
    return printtest::Run("CUPS_SERVER=" + daemon.Server() + " lpstat -h " + daemon.Server() + " -W all -o KovarPlain 2>&1");
  };
  const std::string jobsBefore = jobsOnQueue();
  form.Report->PrinterSetup()->SetPrinterName("KovarPlain");
  TTempFolder spool(folder.File("spool"));
  // A few pages, cut in the second: each page drawn would be a page of the printer's PDF.
  TRowsForm::RowCount = 300;
  TRowGate::AtMove = 100;

  gate.Close();
  QueueForPrinter();
  ASSERT_TRUE(PumpUntil([] { return gate.Waiting(); }));
  EXPECT_FALSE(spool.Empty()) << "the worker's document is being drawn";
  QueueForPrinter();
  manager->Flush();
  EXPECT_EQ(manager->RequestCount(), 0);
  gate.Open();
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(errors.empty()) << errors.front();

  EXPECT_TRUE(spool.Empty()) << "the aborted document is left behind";
  EXPECT_EQ(jobsOnQueue(), jobsBefore) << "the aborted job reached the server";
  EXPECT_FALSE(printtest::WaitForFile(pdf, 500)) << "the aborted job was printed";

  QueueForPrinter();
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(printtest::WaitForFile(pdf)) << "the next job printed nothing";
  std::vector<int> whole(static_cast<std::size_t>(TRowsForm::RowCount));
  for (int no = 1; no <= TRowsForm::RowCount; ++no) whole[static_cast<std::size_t>(no - 1)] = no;
  EXPECT_EQ(PrintedRows(pdf), whole);
  EXPECT_TRUE(spool.Empty());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
