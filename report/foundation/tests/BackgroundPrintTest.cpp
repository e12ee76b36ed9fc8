// Background printing with an owner class and a report of the tests' own: the worker makes a
// fresh owner, prints its report to a text file through the real print flow, and the files
// are compared with foreground runs. Jobs that block on a latch let the tests look at the
// queue while a worker runs; every wait is for a condition, with a watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/gui/Application.h"
#include "platform/gui/Timer.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ScriptRtti.h"
#include "report/foundation/TextFileDevice.h"
#include "report/foundation/tests/BackgroundPrintSupport.h"
#include "report/foundation/tests/PumpUntil.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// A gate a worker waits at until the test opens it.
class TLatch {
 public:
  // Close it before queueing the job that is to wait. It also sets the count back to zero, so no
  // thread may be inside Pass at that moment, or the count would go wrong when that thread leaves.
  void Close() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = false;
    waiting_ = 0;
  }
  // The lock is released before the waiters are notified, so a woken worker does not run straight
  // into a mutex that is still held.
  void Open() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Counts the caller in before it waits, so a test that sees Waiting() reach 1 knows the worker
  // has come this far. The wait gives up the mutex while it sleeps, which lets Open and Waiting
  // in, and it returns at once when the latch is open already.
  void Pass() {
    std::unique_lock<std::mutex> guard(lock_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(guard, [this] { return open_; });
    --waiting_;
  }
  int Waiting() {
    std::lock_guard<std::mutex> guard(lock_);
    return waiting_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  // Open from the start, so a test that never closes a latch has jobs that pass straight through.
  bool open_ = true;
  int waiting_ = 0;
};

// What the jobs do, set by a test before it queues them.
struct TJobScript {
  TLatch PrintLatch;      // reports whose text file name holds "block" wait here
  TLatch OwnerLatch;      // owners wait here while BlockOwner
  std::atomic<bool> BlockOwner{false};
  std::atomic<bool> OwnerHandsAnError{false};
  // Jobs inside PageRequested on a worker at this moment; HighWater keeps the largest value
  // Running has reached.
  std::atomic<int> Running{0};
  std::atomic<int> HighWater{0};
  std::atomic<bool> SawCancel{false};
  std::mutex LogLock;
  std::vector<String> Log;

  void Record(const String& entry) {
    std::lock_guard<std::mutex> guard(LogLock);
    Log.push_back(entry);
  }
  std::vector<String> Logged() {
    std::lock_guard<std::mutex> guard(LogLock);
    return Log;
  }
};
// Points at the fixture's jobs between SetUp and TearDown and is null otherwise. The worker's
// objects are made by the print code, not by the test, so this global is how they find their
// instructions.
TJobScript* script = nullptr;

// The layout of the tests' report: the caption of its first text.
class TJobLayout : public TPersistent, public IppLayoutStreaming {
  KOVAR_CLASS(TJobLayout, TPersistent)
  TJobLayout() = default;

  // The caption goes out as bare bytes with no length before it.
  void SaveLayoutToStream(TStream& aStream) override {
    aStream.WriteBuffer(Caption.data(), static_cast<Integer>(Caption.size()));
  }
  // Takes whatever lies between the stream's position and its end as the caption, as no length was
  // written. Nothing else may follow the layout in the same stream.
  void LoadLayoutFromStream(TStream& aStream) override {
    Caption.assign(static_cast<std::size_t>(aStream.Size() - aStream.Position()), ' ');
    aStream.ReadBuffer(Caption.data(), static_cast<Integer>(Caption.size()));
  }
  String Caption = "line";
};

// A report with the generation events of a real one; it logs its file and the number of
// jobs running beside it.
class TJobReport : public TFixtureReport {
  KOVAR_CLASS(TJobReport, TFixtureReport)
  using TFixtureReport::TFixtureReport;

  // Without this the manager turns the report away, as it does a plain TppProducer.
  bool CanPrintInBackground() const override { return true; }
  // Logging, the latch and the cancel check apply to a worker thread alone, so a foreground run of
  // the same report leaves no trace in the script. The file name is logged before the wait, which
  // lets a test read the log while the job is held.
  void PageRequested(TObject* Sender, TppPageRequest* aRequest) override {
    const bool worker = !IsMainThread();
    if (worker) {
      const int now = ++script->Running;
      int seen = script->HighWater.load();
      // Raises the maximum without a lock. A failed exchange loads the current value into seen and
      // the loop compares again: with now 2 and seen 1 it stores 2, but if another thread has
      // stored 3 meanwhile it stops.
      while (now > seen && !script->HighWater.compare_exchange_weak(seen, now)) {
      }
      script->Record(ExtractFileName(TextFileName()));
      // A second log entry appears just for owners that are window controls; a job made from
      // TJobOwner, a plain component, logs its file name alone.
      if (auto* control = dynamic_cast<TWinControl*>(Owner()))
        script->Record(String(control->Visible() ? "visible" : "hidden") +
                       (control->HandleAllocated() ? " with a window" : ""));
      // Pos counts from 1 and gives 0 when nothing is found. The search covers the whole path, so
      // the folder's name counts as well as the file's.
      if (Pos("block", TextFileName()) > 0) script->PrintLatch.Pass();
      // A flush only asks; the job's own thread cancels where a report processes messages.
      ProcessMessages();
      // Must come after ProcessMessages, since a flush shows up as a cancelled job once messages
      // have been processed.
      if (JobCancelled()) script->SawCancel = true;
    }
    // Lowers Running when the method returns and also when an exception unwinds it, so a job that
    // throws does not distort the count for the next one.
    struct TLeave {
      bool worker;
      ~TLeave() {
        if (worker) --script->Running;
      }
    } leave{worker};
    // Thrown before BeginProduction, so no generation event has been started that would lack its
    // end.
    if (Pos("throw", TextFileName()) > 0) throw EPrintError("the printer is on fire");
    BeginProduction();
    BeginPrinting();
    inherited::PageRequested(Sender, aRequest);
    EndPrinting();
    EndProduction();
  }
  TJobLayout Layout;
};

// Scripts, and background printing, reach the report's layout as its "Template".
class TraTJobReportRTTI : public TraTComponentRTTI {
  KOVAR_CLASS(TraTJobReportRTTI, TraTComponentRTTI)
  TraTJobReportRTTI() = default;

  TClass RefClass() const override { return TJobReport::StaticClass(); }
  // Answers for "Template" in any letter case and leaves other names to the base class, so the
  // component's usual properties can still be found.
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override {
    if (!SameText(name, "Template")) return inherited::GetPropRec(aClass, name, rec);
    ClassPropToRec(name, TJobLayout::StaticClass(), true, rec);
    return true;
  }
  // For "Template", value is the address of a TObject pointer, which is set to the report's own
  // Layout member. The report keeps ownership, so whoever receives it must not free it.
  bool GetPropValue(TObject* object, const String& name, void* value) const override {
    auto* report = dynamic_cast<TJobReport*>(object);
    if (!report || !value || !SameText(name, "Template")) return inherited::GetPropValue(object, name, value);
    *static_cast<TObject**>(value) = &report->Layout;
    return true;
  }
};


// A report named "Report" with three pages, each the layout's caption and its number.
TJobReport* AddJobReport(TComponent* aOwner) {
  auto* report = new TJobReport(aOwner);
  report->SetName("Report");
  report->PageCount = 3;
  // The caption is read when a page is filled, not when the report is made. A layout loaded into
  // the worker's fresh report after construction therefore still reaches its pages.
  report->Fill = [report](TppPage& page, Integer no) {
    AddFixtureText(page, report->Layout.Caption, 0, 0, 10000, 1, 1);
    AddFixtureText(page, IntToStr(no), 0, 0, 10000, 1, 2);
  };
  return report;
}

// The owner the worker makes afresh, holding the job report.
class TJobOwner : public TComponent {
  KOVAR_CLASS(TJobOwner, TComponent)
  explicit TJobOwner(TComponent* aOwner) : TComponent(aOwner) {
    // The test's own owner is built on the main thread and skips this part; the worker's copy
    // obeys the script.
    if (script && !IsMainThread()) {
      if (script->OwnerHandsAnError) {
        // HandleApplicationException works on the exception being handled, so the error is really
        // thrown and passed on from inside the catch block. Construction then carries on, and the
        // report is still made.
        try {
          throw EBackgroundPrintError("the owner's dataset is missing");
        } catch (...) {
          HandleApplicationException();
        }
      }
      // Comes after the error, so an owner held here has already handed its error over, and before
      // the report is made, so the owner is still unfinished while it waits.
      if (script->BlockOwner) script->OwnerLatch.Pass();
    }
    Report = AddJobReport(this);
  }
  TJobReport* Report;
};

// An owner that is a control, visible as it is made (as a panel or frame would be).
class TControlOwner : public TCustomControl {
  // The caption "line" and three pages come from AddJobReport, as in TJobOwner, so both owners
  // print the same text.
  KOVAR_CLASS(TControlOwner, TCustomControl)
  explicit TControlOwner(TComponent* aOwner) : TCustomControl(aOwner) { Report = AddJobReport(this); }
  TJobReport* Report;
};

// An owner whose producer is no report of the kinds that print in the background.
class TPlainOwner : public TComponent {
  KOVAR_CLASS(TPlainOwner, TComponent)
  explicit TPlainOwner(TComponent* aOwner) : TComponent(aOwner) {
    Producer = new TppProducer(this);
    Producer->SetName("Plain");
  }
  TppProducer* Producer;
};

// An owner holding an archive reader named "Reader".
class TArchiveOwner : public TComponent {
  KOVAR_CLASS(TArchiveOwner, TComponent)
  explicit TArchiveOwner(TComponent* aOwner) : TComponent(aOwner) {
    Reader = new TppCustomArchiveReader(this);
    Reader->SetName("Reader");
    Reader->SetArchiveFileName(ArchiveName);
  }
  TppCustomArchiveReader* Reader;
  // The constructor has no parameter for the archive's name, so a static carries it to the copy
  // the worker makes. Set it before making an owner on either thread.
  static inline String ArchiveName;
};

// Each test queues reports of its owner on a manager of its own, then pumps the main thread until
// the manager is idle. Errors reach the fixture through OnError, the worker's objects take their
// orders from jobs through the script pointer, and the files they write land in folder for
// comparison.
class BackgroundPrintTest : public ::testing::Test {
 public:
  void SetUp() override {
    EnsureGuiApplication();
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    TraRTTI::RegisterRTTI(raRTTIClassOf<TraTJobReportRTTI>());
    // Has to be set before the first job is queued, because PageRequested follows this pointer on
    // the worker without checking it for null.
    script = &jobs;
    manager = std::make_unique<TppBackgroundPrintManager>();
    // Two seconds: long enough that a loaded machine does not time a healthy job out.
    manager->Queue().Timing = {std::chrono::milliseconds(5), 400};
    manager->OnError = [this](TObject*, const Exception& e) {
      errors.push_back(e.Message());
      // One call on another thread turns the flag false for the rest of the test; later calls
      // cannot turn it back.
      errorsOnMainThread = errorsOnMainThread && IsMainThread();
    };
    owner.Report->SetDeviceType("TextFile");
  }
  // The latches open first, because after a failed assertion a worker may still be waiting at one
  // and could never finish. The script pointer is cleared after the manager is gone and the thread
  // count has been checked, since a running job still uses it.
  void TearDown() override {
    jobs.PrintLatch.Open();
    jobs.OwnerLatch.Open();
    manager.reset();
    EXPECT_EQ(ppBackgroundPrintThreadCount(), 0);
    script = nullptr;
    TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTJobReportRTTI>());
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    Application->ProcessMessages();
  }

  // Sends the producer to a text file in the test's folder, whatever file name the producer itself
  // holds. A null request leaves the choice of pages to the print code.
  void Queue(TppProducer* producer, const String& file, TppPageRequest* request = nullptr) {
    manager->Print(producer, request, "TextFile", "", folder.File(file));
  }
  // Waits for an empty queue and also for an idle manager. Both matter: after a flush the count is
  // already 0 while the cancelled job is still running.
  bool AllDone() {
    return PumpUntilPrinted(*manager);
  }
  // Prints on the calling thread with both dialogs off, as nobody is there to answer them. The
  // report keeps the file name set here, which the first test relies on when it checks that a
  // background job did not change it.
  String ForegroundFile(const String& file) {
    owner.Report->SetShowPrintDialog(false);
    owner.Report->SetShowCancelDialog(false);
    owner.Report->SetTextFileName(folder.File(file));
    owner.Report->Print();
    return ReadFixtureFile(folder.File(file));
  }

  // Declared first and so destroyed last, after the manager whose workers use it.
  TJobScript jobs;
  TFixtureFolder folder{"background"};
  // Built before SetUp has set the script pointer, and on the main thread, so the scripted error
  // and latch do not touch it.
  TJobOwner owner{nullptr};
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
  bool errorsOnMainThread = true;
};

// If printing held up the main thread, no tick would arrive, the latch would stay closed and the
// wait would end by the watchdog.
TEST_F(BackgroundPrintTest, AJobPrintsTheSameFileAsTheForegroundWhileTheGuiThreadTicks) {
  const String expected = ForegroundFile("foreground.txt");
  // Guards the comparison below, which two empty files would also pass.
  ASSERT_FALSE(expected.empty());

  // The job waits until the main thread's timer has ticked three times meanwhile.
  jobs.PrintLatch.Close();
  int ticks = 0;
  TTimer timer(nullptr);
  timer.SetInterval(1);
  struct TTicker : TObject {
    int* ticks;
    TJobScript* jobs;
    void Tick(TObject*) {
      // Ticks count once the job is at the latch, so all three fall while it is running. The test
      // for exactly 3 opens the latch once, though a further tick may still be counted before the
      // worker leaves, hence the check for at least 3.
      if (jobs->PrintLatch.Waiting() > 0 && ++*ticks == 3) jobs->PrintLatch.Open();
    }
  } ticker;
  ticker.ticks = &ticks;
  ticker.jobs = &jobs;
  timer.SetOnTimer(TNotifyEvent(&ticker, &TTicker::Tick));
  timer.SetEnabled(true);
  Queue(owner.Report, "block.txt");
  ASSERT_TRUE(AllDone());
  timer.SetEnabled(false);
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(ReadFixtureFile(folder.File("block.txt")), expected);
  // The message after the assertion is evaluated when the assertion fails, so front() is not
  // called on an empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The caller's report was left as it was.
  EXPECT_EQ(owner.Report->TextFileName(), folder.File("foreground.txt"));
}

TEST_F(BackgroundPrintTest, AnOwnerThatIsAVisibleControlIsHiddenAndGetsNoWindow) {
  TControlOwner caller(nullptr);
  ASSERT_TRUE(caller.Visible());
  caller.Report->SetDeviceType("TextFile");
  Queue(caller.Report, "control.txt");
  ASSERT_TRUE(AllDone());
  // "hidden" without " with a window" shows both that the worker's copy was made invisible and
  // that no window handle was created for it.
  EXPECT_EQ(jobs.Logged(), (std::vector<String>{"control.txt", "hidden"}));
  // Each page becomes one line, its caption and number parted by a comma; lines are parted by a
  // line break and none follows the last.
  EXPECT_EQ(ReadFixtureFile(folder.File("control.txt")), "line,1\r\nline,2\r\nline,3");
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The caller's own control is left as it was.
  EXPECT_TRUE(caller.Visible());
}

TEST_F(BackgroundPrintTest, RequestsRunOneAtATimeInTheirOrderAndASecondPrintOnlyQueues) {
  jobs.PrintLatch.Close();
  int done = 0, allDone = 0;
  struct TCounter : TObject {
    int* count;
    void Count(TObject*) { ++*count; }
  } requestDone, everything;
  requestDone.count = &done;
  everything.count = &allDone;
  manager->OnRequestDone = TNotifyEvent(&requestDone, &TCounter::Count);
  manager->OnAllRequestsDone = TNotifyEvent(&everything, &TCounter::Count);

  Queue(owner.Report, "block-1.txt");
  // The first job must be running before the others are queued, so that the log and count below
  // describe one job held and two behind it.
  ASSERT_TRUE(PumpUntil([&] { return jobs.PrintLatch.Waiting() == 1; }));
  Queue(owner.Report, "block-2.txt");
  Queue(owner.Report, "block-3.txt");
  // The running request still counts: one at the latch and two waiting make 3.
  EXPECT_EQ(manager->RequestCount(), 3);
  EXPECT_EQ(jobs.Logged(), (std::vector<String>{"block-1.txt"}));
  jobs.PrintLatch.Open();
  ASSERT_TRUE(AllDone());
  EXPECT_EQ(jobs.Logged(), (std::vector<String>{"block-1.txt", "block-2.txt", "block-3.txt"}));
  EXPECT_EQ(jobs.HighWater.load(), 1);
  EXPECT_EQ(done, 3);
  // Fires once when the queue has run empty, not after each request as OnRequestDone does.
  EXPECT_EQ(allDone, 1);
  for (const char* file : {"block-1.txt", "block-2.txt", "block-3.txt"})
    EXPECT_EQ(ReadFixtureFile(folder.File(file)), "line,1\r\nline,2\r\nline,3");
  EXPECT_TRUE(errors.empty());
}

TEST_F(BackgroundPrintTest, FlushCancelsTheRunningJobAndDropsTheQueuedOnes) {
  jobs.PrintLatch.Close();
  Queue(owner.Report, "block-running.txt");
  ASSERT_TRUE(PumpUntil([&] { return jobs.PrintLatch.Waiting() == 1; }));
  Queue(owner.Report, "queued.txt");
  // The running job is held at the latch while this is called, so the cancel is in place before
  // the job goes on to process messages and look for it.
  manager->Flush();
  EXPECT_EQ(manager->RequestCount(), 0);
  jobs.PrintLatch.Open();
  ASSERT_TRUE(AllDone());
  EXPECT_TRUE(jobs.SawCancel);
  EXPECT_EQ(jobs.Logged(), (std::vector<String>{"block-running.txt"}));
  EXPECT_FALSE(FileExists(folder.File("queued.txt")));
  // Being cancelled or dropped is not reported as an error.
  EXPECT_TRUE(errors.empty());
}

TEST_F(BackgroundPrintTest, EachFailureIsReportedOnceOnTheMainThreadAndTheNextJobReportsNothing) {
  struct TCase {
    const char* name;
    std::function<void(BackgroundPrintTest&)> queue;
    String error;
  };
  const std::vector<TCase> cases = {
      {"producer missing from the new owner",
       [](BackgroundPrintTest& t) {
         // The fresh owner names its report "Report", so looking for "Renamed" in it fails. The
         // name is put back as soon as Print returns, which keeps the later jobs working.
         t.owner.Report->SetName("Renamed");
         t.Queue(t.owner.Report, "renamed.txt");
         t.owner.Report->SetName("Report");
       },
       "TppBackgroundContainerAdapter.CreateContainer: Cannot find producer in owner: Renamed"},
      {"the report raises", [](BackgroundPrintTest& t) { t.Queue(t.owner.Report, "throw.txt"); },
       "TppBackgroundReportGenerator.ProcessRequest: Cannot Generate Report\r\nthe printer is on fire"},
      {"the owner hands an error to the application",
       [](BackgroundPrintTest& t) {
         t.jobs.OwnerHandsAnError = true;
         t.Queue(t.owner.Report, "owner-error.txt");
       },
       "EBackgroundPrintError: the owner's dataset is missing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    c.queue(*this);
    ASSERT_TRUE(AllDone());
    // Cleared after the job has finished, because the worker reads the flag while it makes its
    // owner.
    jobs.OwnerHandsAnError = false;
    // Comparing the whole list also catches an error that is reported twice.
    EXPECT_EQ(errors, (std::vector<String>{c.error}));
    errors.clear();
    // A sound job follows each failure to show that no error is left over from the one before and
    // that the queue still works.
    Queue(owner.Report, "fine.txt");
    ASSERT_TRUE(AllDone());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFixtureFile(folder.File("fine.txt")), "line,1\r\nline,2\r\nline,3");
  }
  EXPECT_TRUE(errorsOnMainThread);
}

// Print waits for the worker to make its owner, here at most 400 waits of 5 milliseconds, or 2
// seconds. When they run out it reports the timeout through OnError and returns, but the request
// stays alive and prints once the latch opens.
TEST_F(BackgroundPrintTest, AnOwnerSlowerThanTheTimeoutReleasesTheCallerAndTheJobStillPrints) {
  jobs.BlockOwner = true;
  jobs.OwnerLatch.Close();
  Queue(owner.Report, "slow.txt");
  // Print returned after its waits while the owner is still being made.
  EXPECT_EQ(jobs.OwnerLatch.Waiting(), 1);
  EXPECT_TRUE(manager->Busy());
  jobs.OwnerLatch.Open();
  ASSERT_TRUE(AllDone());
  EXPECT_EQ(ReadFixtureFile(folder.File("slow.txt")), "line,1\r\nline,2\r\nline,3");
  EXPECT_EQ(errors, (std::vector<String>{"TppBackgroundPrintThread.PrintInBackground: 2 second timeout exceeded "
                                         "for background printing thread to create report container"}));
}

TEST_F(BackgroundPrintTest, TheMainThreadsExceptionsWhileAWorkerMakesItsOwnerStayTheMainThreads) {
  std::vector<String> shown;
  // Stands in for the application's handler, so an error that wrongly came to the main thread from
  // the worker would appear in shown.
  SetApplicationExceptionHandler([&](std::exception_ptr e) { shown.push_back(ExceptionMessage(e)); });
  jobs.BlockOwner = true;
  jobs.OwnerHandsAnError = true;
  jobs.OwnerLatch.Close();
  Queue(owner.Report, "shared-handler.txt");
  // The worker has handed over its own error by now and is held halfway through making its owner,
  // which is the moment when two threads' exceptions could get mixed.
  ASSERT_EQ(jobs.OwnerLatch.Waiting(), 1);
  try {
    throw Exception("the main thread's own error");
  } catch (...) {
    HandleApplicationException();
  }
  jobs.OwnerLatch.Open();
  ASSERT_TRUE(AllDone());
  // The handler above refers to the local vector shown, so it must be replaced before the test
  // returns.
  SetApplicationExceptionHandler([](std::exception_ptr e) { Application->HandleException(e); });
  EXPECT_EQ(shown, (std::vector<String>{"the main thread's own error"}));
  // The owner's error, which takes the timeout's place.
  EXPECT_EQ(errors, (std::vector<String>{"EBackgroundPrintError: the owner's dataset is missing"}));
}

TEST_F(BackgroundPrintTest, BadRequestsAreRefusedAloneWhileTheQueueGoesOn) {
  jobs.PrintLatch.Close();
  Queue(owner.Report, "block-first.txt");
  ASSERT_TRUE(PumpUntil([&] { return jobs.PrintLatch.Waiting() == 1; }));
  Queue(owner.Report, "second.txt");

  TPlainOwner plain(nullptr);
  TppProducer ownerless(nullptr);
  // A refusal is thrown straight to the caller of Print and does not go through OnError. If
  // nothing is thrown, "accepted" comes back and fails the comparison with the expected message.
  auto refusal = [&](const std::function<void()>& print) -> String {
    try {
      print();
    } catch (const EBackgroundPrintError& e) {
      return e.Message();
    }
    return "accepted";
  };
  EXPECT_EQ(refusal([&] { manager->Print(owner.Report, nullptr, "Screen", "", ""); }),
            "TppBackgroundPrintRequest.Create: The producer's device cannot be a screen device for background "
            "printing.");
  EXPECT_EQ(refusal([&] { manager->Print(nullptr, nullptr, "TextFile", "", ""); }),
            "TppBackgroundPrintRequest.Create: Producer cannot be nil for background printing.");
  EXPECT_EQ(refusal([&] { manager->Print(plain.Producer, nullptr, "TextFile", "", ""); }),
            "TppBackgroundPrintManager.Print: Background printing not supported for TppProducer");
  // This report is of a kind that can print in the background, so the missing owner is what gets
  // it refused.
  TJobReport ownerlessReport(nullptr);
  EXPECT_EQ(refusal([&] { manager->Print(&ownerlessReport, nullptr, "TextFile", "", ""); }),
            "TppBackgroundPrintRequest.Create: Owner of producer cannot be nil for background printing.");
  // Through the producer's own hand-over.
  ppSetBackgroundPrintManager(manager.get());
  // PrintInBackground takes the device from the producer itself, so the screen is set on the
  // report here instead of being passed to Print.
  owner.Report->SetDeviceType("Screen");
  EXPECT_EQ(refusal([&] { owner.Report->PrintInBackground(); }),
            "TppProducer.InternalPrintInBackground: Cannot print to the screen in the background.");
  // The global pointer does not own the manager, which belongs to the fixture, so it is cleared
  // before the manager goes.
  ppSetBackgroundPrintManager(nullptr);

  // The held job and the one behind it; none of the five refused requests was added.
  EXPECT_EQ(manager->RequestCount(), 2);
  jobs.PrintLatch.Open();
  ASSERT_TRUE(AllDone());
  EXPECT_EQ(jobs.Logged(), (std::vector<String>{"block-first.txt", "second.txt"}));
  EXPECT_TRUE(errors.empty());
}

// The worker is held while it makes its owner, so Print returns after its 2 second wait and the
// settings can be changed before the job prints. The timeout this reports is not checked here.
TEST_F(BackgroundPrintTest, AJobPrintsWhatWasCapturedAtRequestTime) {
  jobs.BlockOwner = true;
  jobs.OwnerLatch.Close();
  TppPageRequest request;
  request.SetPageSetting(psSinglePage);
  request.SetPageRequested(2);
  owner.Report->PrinterSetup()->SetCopies(2);
  owner.Report->Layout.Caption = "changed layout";
  Queue(owner.Report, "captured.txt", &request);
  // Changed on the main thread while the worker makes its owner.
  request.SetPageRequested(3);
  owner.Report->Layout.Caption = "changed again";
  owner.Report->SetTextFileName(folder.File("changed.txt"));
  owner.Report->PrinterSetup()->SetCopies(5);
  jobs.OwnerLatch.Open();
  ASSERT_TRUE(AllDone());
  // The report's file name was changed after the request, so a file by that name would mean the
  // job had read the caller's report too late.
  EXPECT_FALSE(FileExists(folder.File("changed.txt")));

  // The same page in the foreground, with the layout as it was.
  owner.Report->Layout.Caption = "changed layout";
  TppTextFileDevice device(nullptr);
  // Puts back the page asked for when the job was queued; the request object now says page 3.
  request.SetPageRequested(2);
  device.SetPageRequest(&request);
  device.SetFileName(folder.File("page-2.txt"));
  device.SetPublisher(owner.Report->Publisher());
  owner.Report->PrintToDevices();
  // Takes the local device off the publisher again before it goes out of scope.
  device.SetPublisher(nullptr);
  EXPECT_EQ(ReadFixtureFile(folder.File("captured.txt")), ReadFixtureFile(folder.File("page-2.txt")));
  // A result of 1 means the file begins with this text. The caption now holds a space and comes
  // out in quotes, unlike the plain "line" elsewhere.
  EXPECT_EQ(Pos("\"changed layout\",2", ReadFixtureFile(folder.File("captured.txt"))), 1);
}

TEST_F(BackgroundPrintTest, AnArchiveReaderPrintsTheArchiveAsInTheForeground) {
  // An archive of the job report, then its pages to a text file in both ways.
  {
    // The device lives in a block of its own, so it is gone before a reader is given the archive.
    TppArchiveDevice device(nullptr);
    device.SetFileName(folder.File("job.raf"));
    device.SetPublisher(owner.Report->Publisher());
    owner.Report->PrintToDevices();
  }
  // Must come before the next line, as the constructor reads it, and must stay unchanged until the
  // worker has made its copy.
  TArchiveOwner::ArchiveName = folder.File("job.raf");
  TArchiveOwner archive(nullptr);
  archive.Reader->SetDeviceType("TextFile");
  archive.Reader->SetShowPrintDialog(false);
  archive.Reader->SetShowCancelDialog(false);
  archive.Reader->SetTextFileName(folder.File("archive-foreground.txt"));
  archive.Reader->Print();
  const String expected = ReadFixtureFile(folder.File("archive-foreground.txt"));
  // Checks the foreground text by itself, so the later comparison cannot pass on two equally wrong
  // files.
  EXPECT_EQ(expected, "line,1\r\nline,2\r\nline,3");

  // Through the reader's own hand-over, as the print flow makes it.
  ppSetBackgroundPrintManager(manager.get());
  archive.Reader->SetTextFileName(folder.File("archive-background.txt"));
  // Here the device and file name come from the reader's own properties, where the other tests
  // pass them to the manager's Print.
  archive.Reader->PrintInBackground();
  ppSetBackgroundPrintManager(nullptr);
  ASSERT_TRUE(AllDone());
  EXPECT_EQ(ReadFixtureFile(folder.File("archive-background.txt")), expected);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
