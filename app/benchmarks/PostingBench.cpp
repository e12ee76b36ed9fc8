// The posting run of a generated company (N employees with 30 pay items each, period 200608)
// against the plainest read of the same transactions: one SQL statement per pay table through
// the engine, every field of every row of the period read. Both run on the same folder in the
// same process; the posting's result is checked (a balanced journal) and so are the rows read.
// Beside them the dialog's two Preview flows, measured against the posting alone: the journal
// preview, and the trial check with its employee listing. Each reports its peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollPasswords.h"
#include "app/benchmarks/PostingRuns.h"
#include "app/journal/QRJNDia.h"
#include "app/posting/DataGL1.h"
#include "app/start/StartupSetUp.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/StringList.h"
#include "report/engine/Report.h"
#include "report/foundation/Page.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"
#include "tools/samplegen/SampleCompany.h"

namespace {

using postingruns::Company;
using postingruns::Journal;
using postingruns::kItems;
using postingruns::PostOnce;
using postingruns::Rules;

// The process's peak resident memory since the last call, in MB: the kernel's high-water
// mark, set back to the current size each time.
double PeakMegabytesSinceLastCall() {
  // Freed memory is handed back first, so that the mark starts from what is still in use.
  malloc_trim(0);
  const double peak = PeakResidentKilobytes() / 1024.0;
  std::ofstream("/proc/self/clear_refs") << "5";
  return peak;
}

// The process's page faults so far: memory touched for the first time, which a first run pays
// and the runs after it mostly do not.
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// A moment on the wall clock and on the calling thread's processor clock: the machine may be
// shared, so ratios are taken on the thread's processor time, which waits for no one else.
struct Moment {
  std::chrono::steady_clock::time_point wall;
  double cpu = 0;
  long faults = 0;
  static Moment Now() { return {std::chrono::steady_clock::now(), ThreadCpuSeconds(), PageFaults()}; }
};

struct Span {
  double wall = 0, cpu = 0;
  long faults = 0;
};

Span Between(const Moment& from, const Moment& to) {
  return {std::chrono::duration<double>(to.wall - from.wall).count(), to.cpu - from.cpu, to.faults - from.faults};
}


// The plainest read of the period's transactions: every field of every row, one SQL statement
// per pay table. Answers the rows read.
long long ReadPeriod(const std::string& folder, long long& characters) {
  long long rows = 0;
  for (const char* table : {"P_HTRX", "P_DTRXAW", "MEDICAL"}) {
    TAdsQuery query(nullptr);
    query.SetDatabaseName(folder);
    query.EnableEncryption(kPayrollTablePassword);
    query.SetTablePassword(table, kPayrollTablePassword);
    query.SQL()->Add(String("SELECT * FROM ") + table + " WHERE " +
                     (String(table) == "MEDICAL" ? "PERIOD_TO_TRANSFER" : "PERIOD") + "='200608'");
    query.Open();
    const Integer fields = query.FieldCount();
    for (query.First(); !query.Eof(); query.Next()) {
      ++rows;
      for (Integer i = 0; i < fields; ++i) characters += static_cast<long long>(query.Fields()->Fields(i)->AsString().size());
    }
  }
  return rows;
}

// Per generated employee a month's header and kItems items, a bonus run's header and item and
// a claim; the sample's own 6 headers, 8 items and 5 claims of the period.
long long ExpectedReadRows(long long employees) { return employees * (kItems + 4) + 6 + 8 + 5; }

// Two posting runs in one process, then the plain read of the same rows: the time is the
// first's; "second_to_first" holds the second run (on the journal the first left) against it,
// "first_to_read" the first run, set-up included, against the read.
void PostingBy(benchmark::State& state, Rules rules) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const std::string& folder = Company(static_cast<int>(state.range(0)), rules);
  for (auto _ : state) {
    PeakMegabytesSinceLastCall();
    const Moment start = Moment::Now();
    const Journal first = PostOnce(folder, rules);
    const Moment middle = Moment::Now();
    const Journal second = PostOnce(folder, rules);
    const Moment end = Moment::Now();
    long long characters = 0;
    const long long read = ReadPeriod(folder, characters);
    const Moment afterRead = Moment::Now();
    const Span firstRun = Between(start, middle), secondRun = Between(middle, end), readRun = Between(end, afterRead);
    if (rules == Rules::General && read != ExpectedReadRows(state.range(0)))
      state.SkipWithError("the read found other rows");
    benchmark::DoNotOptimize(characters);
    state.SetIterationTime(firstRun.wall);
    if (!first.Balanced() || !second.Balanced()) state.SkipWithError("the journal does not balance");
    if (first.rows != second.rows || first.debits != second.debits) state.SkipWithError("the second run posts otherwise");
    state.counters["journal_rows"] = static_cast<double>(first.rows);
    state.counters["cpu_s"] = firstRun.cpu;
    state.counters["second_cpu_s"] = secondRun.cpu;
    state.counters["second_to_first"] = secondRun.cpu / firstRun.cpu;
    // The first run pays the process's one-off set-up: it is what a user's first Preview costs.
    state.counters["first_to_read"] = firstRun.cpu / readRun.cpu;
    state.counters["first_page_faults"] = static_cast<double>(firstRun.faults);
    state.counters["second_page_faults"] = static_cast<double>(secondRun.faults);
    state.counters["peak_MB"] = PeakMegabytesSinceLastCall();
  }
}

// The dialog's Preview on the whole company, the trial check ticked or not, as the user
// meets it: the click posts and prints, and ends when the preview (its first page shown, the
// page count known) is closed. What was previewed is checked: the journal is one balanced
// page; the trial check lists no employee, since each generated employee's pay balances.
void DialogPreview(benchmark::State& state, bool trialCheck) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  const std::string& folder = Company(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PeakMegabytesSinceLastCall();
    String previewed;
    Integer pages = -1, listed = -1;
    Int64 debits = -1, credits = -2;
    Span click;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        state.SkipWithError(("a message: " + r.Text).c_str());
        r.Result = mrOk;
        return;
      }
      auto* form = r.Kind == mkForm ? dynamic_cast<TCustomForm*>(r.Subject) : nullptr;
      if (!form) return;
      if (form == QRJNDia) {
        QRJNDia->CheckBoxTrial->SetChecked(trialCheck);
        const Moment start = Moment::Now();
        TestKit::Click(QRJNDia->BitBtn2);
        click = Between(start, Moment::Now());
        debits = QRJNDia->DebitTotal;
        credits = QRJNDia->CreditTotal;
      } else if (auto* report = dynamic_cast<TppReport*>(form->Owner())) {
        previewed = report->Name();
        auto* preview = dynamic_cast<TppPrintPreview*>(form);
        if (TppPage* page = preview ? preview->Viewer()->GetCurrentPage() : nullptr) pages = page->AbsolutePageCount();
        if (trialCheck) listed = QRJNDia->wwTableReport->RecordCount();
      }
      form->SetModalResult(mrOk);
    });
    TPayrollSession formSession;
    RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, "KESTREL"}, [&] { ShowQRJNDia(formSession); });
    TestKit::ProcessMessages();
    state.SetIterationTime(click.wall);
    if (trialCheck && (previewed != "ppReportCheck" || listed != 0))
      state.SkipWithError(("the trial check listed " + std::to_string(listed) + " employees").c_str());
    if (!trialCheck && (previewed != "ppReport1" || pages != 1 || debits != credits || debits <= 0))
      state.SkipWithError("the journal preview is not one balanced page");
    state.counters["cpu_s"] = click.cpu;
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = PeakMegabytesSinceLastCall();
  }
}

void Posting(benchmark::State& state) { PostingBy(state, Rules::General); }
void PostingWithCPFAndClaims(benchmark::State& state) { PostingBy(state, Rules::CPFAndClaims); }
void PostingByFileAccounts(benchmark::State& state) { PostingBy(state, Rules::FileAccounts); }
void PostingByWeek(benchmark::State& state) { PostingBy(state, Rules::Weekly); }

void JournalPreview(benchmark::State& state) { DialogPreview(state, false); }
void TrialCheckPreview(benchmark::State& state) { DialogPreview(state, true); }

void PlainRead(benchmark::State& state) {
  const std::string& folder = Company(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    long long characters = 0;
    const long long rows = ReadPeriod(folder, characters);
    if (rows != ExpectedReadRows(state.range(0))) state.SkipWithError("the read found other rows");
    benchmark::DoNotOptimize(characters);
    state.counters["rows"] = static_cast<double>(rows);
  }
}

}  // namespace

BENCHMARK(Posting)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(PostingWithCPFAndClaims)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(PostingByFileAccounts)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(PostingByWeek)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(JournalPreview)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(TrialCheckPreview)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(PlainRead)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
