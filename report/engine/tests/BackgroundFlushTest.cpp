// Flushing the background queue while a real report prints on the worker: the main thread only
// asks, the worker cancels its own job and frees its own devices, the queued job never starts,
// and the next job prints whole. Built for the thread sanitizer too (the tsan preset), where it
// is the test of the cancel path's hand-over between the threads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Files.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/engine/ReportRtti.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/tests/PumpUntil.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Where the worker's report stops until the test lets it go on: after this many moves of its
// rows, well inside the report.
class TRowGate {
 public:
  static constexpr int kAtMove = 1000;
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

// A form with a report of 3,000 rows: one saved text a row, the row's number.
class TRowsForm : public TComponent {
  KOVAR_CLASS(TRowsForm, TComponent)
  static constexpr int kRows = 3000;

  explicit TRowsForm(TComponent* aOwner = nullptr) : TComponent(aOwner) {
    SetName("frmRows");
    Rows = new TppRowsPipeline(this);
    Rows->SetName("plRows");
    std::vector<std::vector<Variant>> data;
    for (int no = 1; no <= kRows; ++no) data.push_back({Variant(IntToStr(no))});
    Rows->SetData({"NO"}, data);
    Rows->OnMove = [this](Integer) {
      if (++moves_ == TRowGate::kAtMove && !IsMainThread()) gate.Pass();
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

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (TComponent* c = Components(i); !c->HasParent() && c->Owner() == Root) Proc(c);
  }

  TppRowsPipeline* Rows;
  TppReport* Report;

 private:
  int moves_ = 0;
};

// The whole file worked out by hand: a line per row, CR LF between them, none after the last.
std::string WholeFile() {
  std::string text;
  for (int no = 1; no <= TRowsForm::kRows; ++no) text += (no > 1 ? "\r\n" : "") + std::to_string(no);
  return text;
}

class BackgroundFlush : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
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
    manager = std::make_unique<TppBackgroundPrintManager>();
    manager->OnError = [this](TObject*, const Exception& e) { errors.push_back(e.Message()); };
  }
  void TearDown() override {
    gate.Open();
    manager.reset();
    EXPECT_EQ(ppBackgroundPrintThreadCount(), 0);
    ppSetProducerPrintFlow(nullptr);
    Application->ProcessMessages();
  }

  void Queue(const std::string& file) { manager->Print(form.Report, nullptr, "TextFile", "", folder.File(file)); }
  bool Idle() {
    return PumpUntil([this] { return !manager->Busy() && manager->RequestCount() == 0; });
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

}  // namespace
