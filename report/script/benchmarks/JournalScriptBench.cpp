// The 1,000-page journal-shaped report whose four header labels and description text take
// their texts from script handlers calling a global function of the code module, against the
// same report whose texts come from C++ methods: pages per second of each, the script run's
// cost against the C++ run ("x_cpp") and the peak memory. Both must print every page with the
// computed texts before they count. Times are CPU times of the process.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/foundation/Device.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/script/tests/ScriptedJournal.h"

namespace {

constexpr int kPages = 1000;
constexpr long kRows = long{kPages} * journal::kRowsPerPage;

String Tagged(const char* tag, int n) { return tag + std::to_string(n); }

// The journal's rows in memory, built once.
TDataSet& JournalRows() {
  static std::unique_ptr<TMemDataSet> data;
  if (data) return *data;
  data = std::make_unique<TMemDataSet>();
  data->FieldDefs()->Add("DEBIT_CREDIT", ftString, 1);
  data->FieldDefs()->Add("COST_CENTRE", ftString, 8);
  data->FieldDefs()->Add("GLCODE", ftString, 30);
  data->FieldDefs()->Add("EMPCODE", ftString, 12);
  data->FieldDefs()->Add("AMOUNT", ftFloat);
  data->FieldDefs()->Add("GLDESC", ftString, 40);
  data->FieldDefs()->Add("LINE", ftInteger);
  data->Open();
  for (int row = 1; row <= kRows; ++row) {
    data->Append();
    data->FieldByName("DEBIT_CREDIT")->SetAsString(row % 3 ? "D" : "C");
    data->FieldByName("COST_CENTRE")->SetAsString(Tagged("CC", row % 1000));
    data->FieldByName("GLCODE")->SetAsString(Tagged("GL", row % 500));
    data->FieldByName("EMPCODE")->SetAsString(Tagged("E", row % 17));
    data->FieldByName("AMOUNT")->SetAsFloat(row * 2.675);
    data->FieldByName("GLDESC")->SetAsString(Tagged("DESC ", row));
    data->FieldByName("LINE")->SetAsInteger(row);
    data->Post();
  }
  return *data;
}

// Counts the pages it is handed and the computed texts on them.
class TppComputedTextCounter : public TppDevice {
  KOVAR_CLASS(TppComputedTextCounter, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;

  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    if (aPage->Calculation()) return;
    ++pages;
    for (int i = 0; i < aPage->DrawCommandCount(); ++i) {
      auto* text = dynamic_cast<TppDrawText*>(aPage->GetDrawCommand(i));
      if (!text) continue;
      const String& shown = text->Text();
      if (shown == "Date : 31/03/2026") ++dates;
      else if (shown.size() > 6 && shown.compare(shown.size() - 6, 6, " / P12") == 0) ++descriptions;
    }
  }
  void Restart() {
    pages = dates = descriptions = 0;
    SetRequestPending();
  }
  long pages = 0;
  long dates = 0;
  long descriptions = 0;
};

std::map<std::string, double>& Costs() {
  static std::map<std::string, double> costs;
  return costs;
}

// state.range(0): 1 for script handlers, 0 for C++ methods.
void JournalPages(benchmark::State& state) {
  EnsureGuiApplication();
  const bool scripted = state.range(0) != 0;
  TDataSource source(nullptr);
  source.SetDataSet(&JournalRows());
  auto form = std::make_unique<TJournalForm>();
  TppReport* report = BuildJournalShapedReport(form.get(), &source);
  scriptedjournal::TJournalTexts texts;
  scriptedjournal::SetJournalTextMethods(form.get(), &texts);
  if (scripted) scriptedjournal::AddJournalScripts(form.get(), report);
  TComponent devices(nullptr);
  auto* device = new TppComputedTextCounter(&devices);
  device->SetPublisher(report->Publisher());
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    report->Reset();
    device->Restart();
    report->Print();
    if (device->pages != kPages || device->dates != kPages || device->descriptions != kRows) {
      state.SkipWithError(("pages " + std::to_string(device->pages) + ", dates " + std::to_string(device->dates) +
                           ", descriptions " + std::to_string(device->descriptions))
                              .c_str());
      return;
    }
  }
  device->SetPublisher(nullptr);
  if (state.iterations() > 0) {
    const double cost = (ProcessCpuSeconds() - start) / static_cast<double>(state.iterations());
    Costs()[scripted ? "script" : "cpp"] = cost;
    auto cpp = Costs().find("cpp");
    if (scripted && cpp != Costs().end()) state.counters["x_cpp"] = cost / cpp->second;
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
}

}  // namespace

// The C++ run first, so that the script run can show its ratio.
BENCHMARK(JournalPages)->ArgName("script")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
