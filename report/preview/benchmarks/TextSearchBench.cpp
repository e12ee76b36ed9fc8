// One word searched through 1,000 cached pages of the journal-shaped report: the standard
// engine with its page list, against the plain loop that does the same matching, the
// toolbox's FindText over the same pages' text commands. Both must find the same number of
// occurrences before either is timed. The process's peak memory is mostly the cached pages
// themselves, each carrying its copy of the outline so far (a node per page before it): the
// counters give the cache's resident size and outline nodes apart from the search's own peak.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ScreenDevice.h"
#include "report/preview/TextSearchEngine.h"
#include "report/preview/TextSearchToolbox.h"
#include "tools/testmain/TestedLibraries.h"

namespace {

// Both timed functions work on one journal, built on first use, and start with CountsAgree, which
// skips the run when the engine and the plain loop find different totals. Each then resets the
// peak memory figure, notes the CPU clock, repeats a whole count and passes the starting values to
// Record. The plain loop is registered first because Record can work out the engine's ratio only
// from a plain cost already kept in Costs.
constexpr int kPages = 1000;
constexpr const char* kWord = "DESC";

String Tagged(const char* tag, int n) {
  String text = tag;
  text += std::to_string(n);
  return text;
}

// The journal's rows in memory, its report, and every page in the publisher's cache.
struct CachedJournal {
  CachedJournal() {
    EnsureGuiApplication();
    data.FieldDefs()->Add("DEBIT_CREDIT", ftString, 1);
    data.FieldDefs()->Add("COST_CENTRE", ftString, 8);
    data.FieldDefs()->Add("GLCODE", ftString, 30);
    data.FieldDefs()->Add("EMPCODE", ftString, 12);
    data.FieldDefs()->Add("AMOUNT", ftFloat);
    data.FieldDefs()->Add("GLDESC", ftString, 40);
    data.FieldDefs()->Add("LINE", ftInteger);
    data.Open();
    // CountsAgree insists on exactly kPages cached pages, so this row total and the report's rows
    // per page must change together.
    for (int row = 1; row <= kPages * journal::kRowsPerPage; ++row) {
      data.Append();
      data.FieldByName("DEBIT_CREDIT")->SetAsString(row % 3 ? "D" : "C");
      data.FieldByName("COST_CENTRE")->SetAsString(Tagged("CC", row % 1000));
      data.FieldByName("GLCODE")->SetAsString(Tagged("GL", row % 500));
      data.FieldByName("EMPCODE")->SetAsString(Tagged("E", row % 17));
      data.FieldByName("AMOUNT")->SetAsFloat(row * 2.675);
      // Row 7 becomes "DESC 7", so the prefix must go on matching kWord: CountsAgree refuses a
      // total below kPages.
      data.FieldByName("GLDESC")->SetAsString(Tagged("DESC ", row));
      data.FieldByName("LINE")->SetAsInteger(row);
      data.Post();
    }
    source.SetDataSet(&data);
    form = std::make_unique<TJournalForm>();
    report = BuildJournalShapedReport(form.get(), &source);
    publisher = report->Publisher();
    publisher->SetCachePages(true);
    // This device exists only to make the publisher produce all pages into its cache, which is why
    // caching is switched on first; it is detached before it goes out of scope.
    TppScreenDevice all(nullptr);
    all.SetPublisher(publisher);
    all.SetPageSetting(psAll);
    all.RequestPages();
    all.SetPublisher(nullptr);
    // Read before the outline walk; it is the whole process's figure, so the data set's rows are
    // in it too.
    cachedKilobytes = ResidentKilobytes();
    for (int i = 0; i < publisher->CachedPageCount(); ++i)
      if (auto* outline = dynamic_cast<TppOutlineDrawCommand*>(publisher->GetCachedPage(i)->GetOutlineDrawCommand()))
        if (TppOutlineNode* root = outline->Outline()) outlineNodes += 1 + root->AbsoluteChildNodeCount();
  }
  // Skips the six characters of "VmRSS:" and lets stod pass the blanks and stop at the unit, so
  // "VmRSS:   5120 kB" gives 5120. Without the file or the line the result is 0.
  static double ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    return 0;
  }
  double cachedKilobytes = 0;
  double outlineNodes = 0;
  // Members are destroyed in reverse order, so the form goes before the source, and the source
  // before the data set it points to.
  TMemDataSet data;
  TDataSource source{nullptr};
  std::unique_ptr<TJournalForm> form;
  TppReport* report = nullptr;
  TppPublisher* publisher = nullptr;
};

CachedJournal& Journal() {
  static CachedJournal journal;
  return journal;
}

// An engine whose own device has drawn a page, so that it has a canvas to measure on.
std::unique_ptr<TppTextSearchEngine> NewEngine(TppPublisher* publisher) {
  auto engine = std::make_unique<TppTextSearchEngine>();
  TppScreenDevice* device = engine->OffScreenDevice();
  device->SetPublisher(publisher);
  device->SetPageSetting(psSinglePage);
  device->PageRequest()->SetPageRequested(1);
  device->RequestPages();
  device->SetPublisher(nullptr);
  return engine;
}

Integer EngineCount(TppTextSearchEngine& engine, TppPublisher* publisher) {
  // One engine serves every iteration, so it is reset to make the returned total that of a single
  // pass.
  engine.Reset();
  for (int i = 0; i < publisher->CachedPageCount(); ++i) engine.SearchPage(publisher->GetCachedPage(i), kWord);
  return engine.GetOccurrenceCount();
}

Integer PlainCount(TppPublisher* publisher) {
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  const Integer length = static_cast<Integer>(std::string(kWord).size());
  Integer count = 0;
  auto countLine = [&](const String& line) {
    Integer position = 0;
    toolbox.FindText(line, kWord, false, false, position);
    while (position > 0) {
      ++count;
      // The search resumes just past the hit, so matches never overlap: a hit at 3 with a
      // four-letter word continues at 7. A position of 0 ends the loop.
      toolbox.FindText(line, kWord, false, false, position, position + length);
    }
  };
  for (int i = 0; i < publisher->CachedPageCount(); ++i) {
    TppPage* page = publisher->GetCachedPage(i);
    for (int c = 0; c < page->DrawCommandCount(); ++c) {
      auto* text = dynamic_cast<TppDrawText*>(page->GetDrawCommand(c));
      if (!text) continue;
      // A memo is searched line by line as wrapped, so a word broken across two lines is not
      // counted.
      if (text->IsMemo())
        for (Integer l = 0; l < text->WrappedText()->Count(); ++l) countLine(text->WrappedText()->Strings(l));
      else
        countLine(text->Text());
    }
  }
  return count;
}

std::map<std::string, double>& Costs() {
  static std::map<std::string, double> costs;
  return costs;
}

bool CountsAgree(benchmark::State& state, TppPublisher* publisher) {
  if (publisher->CachedPageCount() != kPages) {
    state.SkipWithError(("cached pages " + std::to_string(publisher->CachedPageCount())).c_str());
    return false;
  }
  auto engine = NewEngine(publisher);
  const Integer byEngine = EngineCount(*engine, publisher);
  const Integer plain = PlainCount(publisher);
  // Two zero totals would agree, so a floor of kPages occurrences is asked for as well.
  if (byEngine != plain || plain < kPages) {
    state.SkipWithError(("engine " + std::to_string(byEngine) + ", plain " + std::to_string(plain)).c_str());
    return false;
  }
  state.counters["occurrences"] = plain;
  return true;
}

// The peak resident size counts again from what is resident now.
double ResetPeakResident() {
  // The temporary stream closes at the end of this statement, so the write is done before the
  // resident size is read.
  std::ofstream("/proc/self/clear_refs") << "5";
  return CachedJournal::ResidentKilobytes();
}

void Record(benchmark::State& state, const char* name, double started, double residentBefore) {
  const double cost = (ProcessCpuSeconds() - started) / static_cast<double>(state.iterations());
  Costs()[name] = cost;
  // Left out when the plain loop has not run, as under a filter; 0.02 s plain and 0.05 s engine
  // give 2.5.
  if (std::string(name) == "engine" && Costs().count("plain")) state.counters["x_plain"] = cost / Costs()["plain"];
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
  // Growth above the resident size at the reset: 300 MB before and a peak of 310 MB give 10.
  state.counters["searchPeak_MB"] = (PeakResidentKilobytes() - residentBefore) / 1024;
  state.counters["cache_MB"] = Journal().cachedKilobytes / 1024;
  state.counters["outlineNodes"] = Journal().outlineNodes;
}

void PlainFindTextLoop(benchmark::State& state) {
  TppPublisher* publisher = Journal().publisher;
  if (!CountsAgree(state, publisher)) return;
  const double resident = ResetPeakResident();
  const double started = ProcessCpuSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(PlainCount(publisher));
  Record(state, "plain", started, resident);
}

void EngineAndPageList(benchmark::State& state) {
  TppPublisher* publisher = Journal().publisher;
  if (!CountsAgree(state, publisher)) return;
  const double resident = ResetPeakResident();
  // Made after the reset and before the clock, so the engine's memory counts towards the search
  // peak but drawing its first page costs no measured time.
  auto engine = NewEngine(publisher);
  const double started = ProcessCpuSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(EngineCount(*engine, publisher));
  Record(state, "engine", started, resident);
}

BENCHMARK(PlainFindTextLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineAndPageList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  InitializeTestedLibraries();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeTestedLibraries();
  return 0;
}
