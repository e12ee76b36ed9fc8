// The user's four waits on the sample company, on a real X display with a window manager
// (scripts/real-display): the start form shown, the journal dialog after a click on Button4, the
// preview after a click on Preview, the designer after a click on Designer. Clicks go through the
// X server (xdotool), so the program reads them from its loop as it would a person's.
//
// A wait runs from the click (or, for the start, from making the form) to a settled window: the
// form is framed by the window manager and the program has had no event to handle but this
// driver's own timer for kQuietMs. Its end is the last moment the program had work, read when
// the event loop is about to block; the CPU time is the process's (all its threads) up to then.
// Each repetition measures the four in turn on a fresh copy of the sample, so the figures of one
// run are interleaved; each checks its window shows what it should (the preview a page with text,
// the designer the journal's bands). The goal is under 0.5 s each.
// Measured (4 runs of 3 repetitions, machine at load 29-31 on 8 cores): Start 0.03-0.56 s (CPU
// 0.01-0.20 s), Button4 0.19-1.19 s (CPU 0.03-0.20 s), Preview 0.89-1.93 s (CPU 0.23-0.50 s),
// Designer 0.26-0.83 s (CPU 0.04-0.17 s); the first repetition of a process is the slowest of
// each. Preview's CPU (perf, with call stacks, on its click's handler): printing to the preview
// about 70%, the posting run 30%. Of the printing, little is making the page (a sixth); most is
// the preview window's first paints while the report runs: erasing the form and the scroll box,
// the page control copying the window's pixels in and out, and the page's bitmap made anew at
// each render. A graphic control now keeps its pixels from paint to paint instead of copying
// the window into a fresh image each time; the waits measured before and after it, interleaved,
// overlap. Preview is over the goal by its CPU alone once the machine is busy.
//   scripts/real-display build/release/app/payroll_waits_bench --benchmark_repetitions=5
// Where one wait's time goes: KOVAR_PROFILE_WAIT=Preview (or another wait's name) and
//   valgrind --tool=callgrind --collect-atstart=no payroll_waits_bench
// collect from its click until it settled.
#include <benchmark/benchmark.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <time.h>
#include <valgrind/callgrind.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/base/PayrollPrinters.h"
#include "app/base/SystemPrinterList.h"
#include "app/benchmarks/SampleCopies.h"
#include "app/journal/QRJNDia.h"
#include "app/start/FormSH.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Report.h"
#include "report/foundation/Page.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

namespace {

using namespace RealDisplay;

constexpr int kQuietMs = 400;
constexpr int kTickMs = 5;
constexpr qint64 kPatienceMs = 30000;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Watches every event the program handles. Work is any event but the driver's own timer's; its
// end is taken when the loop next goes to sleep, or when the driver's tick comes first.
class WorkWatch : public QObject {
 public:
  explicit WorkWatch(QObject* Driver) : driver_(Driver) {
    clock_.start();
    qApp->installEventFilter(this);
    blocking_ = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                 [this] { EndOfWork(); });
  }
  ~WorkWatch() override {
    qApp->removeEventFilter(this);
    QObject::disconnect(blocking_);
  }
  // From here on, the wait of one click.
  void Start() {
    working_ = false;
    startMs_ = lastEndMs_ = clock_.elapsed();
    startCpu_ = lastEndCpu_ = CpuSeconds();
  }
  // Called on each driver tick: a tick after work ends it too.
  void EndOfWork() {
    if (!working_) return;
    working_ = false;
    lastEndMs_ = clock_.elapsed();
    lastEndCpu_ = CpuSeconds();
  }
  bool QuietFor(qint64 Ms) const { return !working_ && clock_.elapsed() - lastEndMs_ >= Ms; }
  double WaitSeconds() const { return static_cast<double>(lastEndMs_ - startMs_) / 1000.0; }
  double CpuSecondsUsed() const { return lastEndCpu_ - startCpu_; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (!(Watched == driver_ && Event->type() == QEvent::Timer)) working_ = true;
    return false;
  }

 private:
  QObject* driver_;
  QMetaObject::Connection blocking_;
  QElapsedTimer clock_;
  bool working_ = false;
  qint64 startMs_ = 0, lastEndMs_ = 0;
  double startCpu_ = 0, lastEndCpu_ = 0;
};

enum Wait { kStart, kButton4, kPreview, kDesigner, kWaits };
const std::array<const char*, kWaits> kWaitNames = {"Start", "Button4", "Preview", "Designer"};

struct Figures {
  std::array<double, kWaits> seconds{};
  std::array<double, kWaits> cpu{};
  std::string error;
};

// One story, stepped from the driver's timer inside whichever modal loop runs.
class Story {
 public:
  Story(const std::string& Folder, Figures& Out) : folder_(Folder), out_(Out), watch_(&driver_) {
    driver_.setInterval(kTickMs);
    driver_.callOnTimeout([this] { Tick(); });
  }

  void Run() {
    clock_.start();
    driver_.start();
    loop_.exec();
    driver_.stop();
    delete start_;
    start_ = nullptr;
  }

 private:
  using Condition = std::function<bool()>;
  using Action = std::function<void()>;

  TCustomForm* Preview() const {
    TCustomForm* active = Screen->ActiveForm();
    return dynamic_cast<TppPrintPreview*>(active) ? active : nullptr;
  }
  TppDesignerWindow* Designer() const {
    return QRJNDia && QRJNDia->ppDesigner1 ? QRJNDia->ppDesigner1->DesignerWindow() : nullptr;
  }

  void Fail(const std::string& Why) {
    if (out_.error.empty()) out_.error = Why;
    // Ends what is open, innermost first, and the story with it.
    if (TppDesignerWindow* designer = Designer()) designer->SetModalResult(mrCancel);
    if (TCustomForm* preview = Preview()) preview->SetModalResult(mrCancel);
    if (QRJNDia && QRJNDia->FormState().Contains(fsModal)) QRJNDia->SetModalResult(mrCancel);
    step_ = kDone;
    if (!QApplication::activeModalWidget()) loop_.quit();
  }

  // The wait KOVAR_PROFILE_WAIT names is collected by callgrind, when it runs under it.
  static bool Profiled(Wait Which) {
    const char* name = std::getenv("KOVAR_PROFILE_WAIT");
    return name && std::string(name) == kWaitNames[Which];
  }

  // Clicks the control's middle once it takes input where the server has its window.
  bool ClickOn(TWinControl* Control, Wait Which) {
    QWidget* widget = Control->Widget();
    if (!Exposed(widget) || !widget->isEnabled() || !Framed(widget->window()) || !PressWouldReach(widget)) {
      RealInput::MoveTo(CentreOf(widget));
      return false;
    }
    watch_.Start();
    if (Profiled(Which)) CALLGRIND_TOGGLE_COLLECT;
    return Click(CentreOf(widget));
  }

  // The wait ends once the window is there and the program is quiet.
  bool Settled(Wait Which, const Condition& Shown) {
    if (!Shown() || !watch_.QuietFor(kQuietMs)) return false;
    if (Profiled(Which)) CALLGRIND_TOGGLE_COLLECT;
    out_.seconds[Which] = watch_.WaitSeconds();
    out_.cpu[Which] = watch_.CpuSecondsUsed();
    return true;
  }

  enum Step {
    kShowStart, kStartShown, kClickButton4, kDialogShown, kClickPreview, kPreviewShown, kPreviewClosed,
    kClickDesigner, kDesignerShown, kDesignerClosed, kDialogClosed, kDone
  };

  void Next(Step To) {
    step_ = To;
    clock_.restart();
  }

  void Tick() {
    watch_.EndOfWork();
    if (step_ == kDone) {
      if (!QApplication::activeModalWidget()) loop_.quit();
      return;
    }
    // Under valgrind everything runs some fifty times slower.
    const qint64 patience = RUNNING_ON_VALGRIND ? 50 * kPatienceMs : kPatienceMs;
    if (clock_.elapsed() > patience) return Fail("no progress at step " + std::to_string(step_));
    const auto dialogShown = [] { return QRJNDia && RunsModal(QRJNDia); };
    const auto dialogBack = [] { return QRJNDia && QRJNDia->Widget()->isEnabled() && !QApplication::activePopupWidget() &&
                                        QApplication::activeWindow() == QRJNDia->Widget(); };
    switch (step_) {
      case kShowStart:
        watch_.Start();
        if (Profiled(kStart)) CALLGRIND_TOGGLE_COLLECT;
        start_ = NewForm<TFormSH>(nullptr);
        start_->Edit1->SetText(folder_);
        start_->Show();
        return Next(kStartShown);
      case kStartShown:
        if (Settled(kStart, [this] { return Framed(start_->Widget()); })) Next(kClickButton4);
        return;
      case kClickButton4:
        if (ClickOn(start_->Button4, kButton4)) Next(kDialogShown);
        return;
      case kDialogShown:
        if (Settled(kButton4, dialogShown)) Next(kClickPreview);
        return;
      case kClickPreview:
        if (ClickOn(QRJNDia->BitBtn2, kPreview)) Next(kPreviewShown);
        return;
      case kPreviewShown:
        if (Settled(kPreview, [this] { return Preview() && RunsModal(Preview()); })) {
          auto* preview = static_cast<TppPrintPreview*>(Preview());
          TppPage* page = preview->Viewer() ? preview->Viewer()->GetCurrentPage() : nullptr;
          if (!page || page->DrawCommandCount() == 0) return Fail("the preview shows no page");
          preview->SetModalResult(mrCancel);
          Next(kPreviewClosed);
        }
        return;
      case kPreviewClosed:
        if (!Preview() && dialogBack() && watch_.QuietFor(kQuietMs)) Next(kClickDesigner);
        return;
      case kClickDesigner:
        if (ClickOn(QRJNDia->Button1, kDesigner)) Next(kDesignerShown);
        return;
      case kDesignerShown:
        if (Settled(kDesigner, [this] { return Designer() && RunsModal(Designer()); })) {
          if (QRJNDia->ppReportJournal->BandCount() == 0 || !Designer()->Workspace())
            return Fail("the designer shows no layout");
          Designer()->SetModalResult(mrCancel);
          Next(kDesignerClosed);
        }
        return;
      case kDesignerClosed:
        if (!Designer() && dialogBack() && watch_.QuietFor(kQuietMs)) {
          QRJNDia->SetModalResult(mrCancel);
          Next(kDialogClosed);
        }
        return;
      case kDialogClosed:
        if (!QRJNDia) {
          step_ = kDone;
          loop_.quit();
        }
        return;
      case kDone:
        return;
    }
  }

  std::string folder_;
  Figures& out_;
  QTimer driver_;
  WorkWatch watch_;
  QEventLoop loop_;
  QElapsedTimer clock_;
  Step step_ = kShowStart;
  TFormSH* start_ = nullptr;
};

// What the program's main does before its start form.
void StartAsTheProgram() {
  static const bool started = [] {
    EnsureQtApplication();
    Application->Initialize();
    SetPayrollPrinterList(std::make_unique<TSystemPrinterList>());
    return true;
  }();
  (void)started;
}

void UserWaits(benchmark::State& state) {
  if (!WithWindowManager()) {
    state.SkipWithError("needs X and a window manager: scripts/real-display");
    return;
  }
  StartAsTheProgram();
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    state.SkipWithError("needs the X11 platform (QT_QPA_PLATFORM=xcb)");
    return;
  }
  static SampleCopies copies("/tmp/payroll-waits-XXXXXX");
  Figures figures;
  int round = 0;
  for (auto _ : state) {
    const std::string folder = copies.FreshCopy("round" + std::to_string(++round));
    Story(folder, figures).Run();
    if (!figures.error.empty()) {
      state.SkipWithError(figures.error.c_str());
      return;
    }
    state.SetIterationTime(figures.seconds[kButton4] + figures.seconds[kPreview] + figures.seconds[kDesigner]);
  }
  for (int w = 0; w < kWaits; ++w) {
    state.counters[std::string(kWaitNames[static_cast<std::size_t>(w)]) + "_s"] =
        benchmark::Counter(figures.seconds[static_cast<std::size_t>(w)]);
    state.counters[std::string(kWaitNames[static_cast<std::size_t>(w)]) + "_cpu_s"] =
        benchmark::Counter(figures.cpu[static_cast<std::size_t>(w)]);
  }
}
BENCHMARK(UserWaits)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
