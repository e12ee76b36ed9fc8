// The ledger crosstab printed: 200,000 GLCOST-shaped rows in memory read through the dataset
// pipeline, cost centre and department down, thirty accounts across, Sum of AMOUNT as
// "#,0.00" and Count, on Letter pages, to a device that only counts pages; the crosstab
// calculates, lays out (measuring on the queue's printer canvas) and draws. Against a plain
// loop over the same rows that sums into ordered maps with the same subtotals and grand totals
// and formats every cell's value once with ppFormatValue and measures it once on the same
// printer canvas. Before timing, the figures the crosstab printed (every drawn text made of
// digits, separators and signs) must be, as a multiset, the loop's formatted sums and counts.
// Counters: pages/s, the ratio to the loop ("x_loop") and peak resident memory.
// Needs a server with the test queues: CUPS_SERVER from `scripts/cups-test-daemon start`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/PrinterCanvas.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Device.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/Page.h"
#include "report/foundation/benchmarks/PrintQueueBench.h"

namespace {

constexpr const char* kQueue = "KovarPlain";
constexpr int kLedgerRows = 200000;
constexpr Integer kPaperWidth = 215900, kPaperHeight = 279400, kMargin = 6350;

// Row r of the ledger, as the crosstab's real-table tests make it.
String Centre(int row) { return row % 5 ? "CC1" : "CC2"; }
String Department(int row) {
  String name = "D";
  return name += std::to_string(row % 5 + row % 3);
}
String Account(int row) { return "GL" + std::string(row % 30 < 10 ? "0" : "") + std::to_string(row % 30); }
Int64 AmountCents(int row) { return (row * 7919LL) % 100000; }

TDataSet& Ledger() {
  static std::unique_ptr<TMemDataSet> data;
  if (data) return *data;
  data = std::make_unique<TMemDataSet>();
  data->FieldDefs()->Add("COST_CENTRE", ftString, 8);
  data->FieldDefs()->Add("DEPARTMENT", ftString, 6);
  data->FieldDefs()->Add("GLCODE", ftString, 30);
  data->FieldDefs()->Add("AMOUNT", ftCurrency);
  data->Open();
  TField* centre = data->FieldByName("COST_CENTRE");
  TField* department = data->FieldByName("DEPARTMENT");
  TField* account = data->FieldByName("GLCODE");
  TField* amount = data->FieldByName("AMOUNT");
  for (int row = 1; row <= kLedgerRows; ++row) {
    data->Append();
    centre->SetAsString(Centre(row));
    department->SetAsString(Department(row));
    account->SetAsString(Account(row));
    amount->SetAsCurrency(Currency::FromUnits(AmountCents(row) * 100));
    data->Post();
  }
  return *data;
}

bool IsFigure(const String& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-'; });
}

// Counts the pages it is handed; with figures set, collects the figures they draw.
class TppPageCounter : public TppDevice {
  KOVAR_CLASS(TppPageCounter, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;

  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    if (aPage->Calculation()) return;
    ++pages;
    if (figures)
      for (int i = 0; i < aPage->DrawCommandCount(); ++i)
        if (auto* text = dynamic_cast<TppDrawText*>(aPage->GetDrawCommand(i)); text && IsFigure(text->Text()))
          figures->push_back(text->Text());
  }
  void Restart() {
    pages = 0;
    SetRequestPending();
  }
  long pages = 0;
  std::vector<String>* figures = nullptr;
};

template <class T>
T* Define(TppCrossTab* crossTab, const char* field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

double& LoopSeconds() {
  static double seconds = 0;
  return seconds;
}
long& ReportPages() {
  static long pages = 0;
  return pages;
}

// (centre, department, account), "" for a total on that side: the sum and the count.
using Key = std::tuple<std::string, std::string, std::string>;
using Cells = std::map<Key, std::pair<Currency, Integer>>;

Cells SumLedger(TDataSet& rows) {
  TField* centreField = rows.FieldByName("COST_CENTRE");
  TField* departmentField = rows.FieldByName("DEPARTMENT");
  TField* accountField = rows.FieldByName("GLCODE");
  TField* amountField = rows.FieldByName("AMOUNT");
  Cells cells;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string centre = centreField->AsString(), department = departmentField->AsString(),
                      account = accountField->AsString();
    const Currency amount = amountField->AsCurrency();
    for (const auto& [c, d] : {std::pair{centre, department}, std::pair{centre, std::string()},
                               std::pair{std::string(), std::string()}})
      for (const std::string& a : {account, std::string()}) {
        auto& cell = cells[Key(c, d, a)];
        cell.first = cell.first + amount;
        ++cell.second;
      }
  }
  return cells;
}

String SumText(const std::pair<Currency, Integer>& cell) { return ppFormatValue("#,0.00", dtCurrency, Variant(cell.first)); }
String CountText(const std::pair<Currency, Integer>& cell) { return ppFormatValue("", dtInteger, Variant(cell.second)); }

// The loop's figures as the crosstab should print them, sorted.
std::vector<String> LoopFigures() {
  std::vector<String> figures;
  for (const auto& [key, cell] : SumLedger(Ledger())) {
    figures.push_back(SumText(cell));
    figures.push_back(CountText(cell));
  }
  std::sort(figures.begin(), figures.end());
  return figures;
}

void PlainLoop(benchmark::State& state) {
  if (!PrintQueueReady(state, kQueue)) return;
  TDataSet& rows = Ledger();
  TPrinterCanvas canvas(kQueue, "", DefaultDeviceMode(kQueue));
  canvas.Font()->SetName("Arial");
  canvas.Font()->SetSize(10);
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    const Cells cells = SumLedger(rows);
    long width = 0;
    for (const auto& [key, cell] : cells) {
      width += canvas.TextWidth(SumText(cell));
      width += canvas.TextWidth(CountText(cell));
    }
    benchmark::DoNotOptimize(width);
  }
  LoopSeconds() = state.iterations() ? (ProcessCpuSeconds() - start) / static_cast<double>(state.iterations()) : 0;
  if (ReportPages() > 0)
    state.counters["pages/s"] =
        benchmark::Counter(double(ReportPages()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
}

void CrossTabPages(benchmark::State& state) {
  if (!PrintQueueReady(state, kQueue)) return;
  TComponent form(nullptr);
  auto* source = new TDataSource(&form);
  source->SetDataSet(&Ledger());
  auto* ledger = new TppDBPipeline(&form);
  ledger->SetName("plLedger");
  ledger->SetDataSource(source);
  auto* once = new TppRowsPipeline(&form);
  once->SetData({"KEY"}, {{Variant(1)}});
  auto* report = new TppReport(&form);
  report->SetDataPipeline(once);
  report->PrinterSetup()->SetPrinterName(kQueue);
  TppPageDef* page = report->PageDef();
  page->SetmmWidth(kPaperWidth);
  page->SetmmHeight(kPaperHeight);
  page->SetmmMarginLeft(kMargin);
  page->SetmmMarginRight(kMargin);
  page->SetmmMarginTop(kMargin);
  page->SetmmMarginBottom(kMargin);
  auto* detail = new TppDetailBand(&form);
  detail->SetReport(report);
  detail->SetmmHeight(10000);
  detail->SetPrintHeight(phDynamic);
  auto* crossTab = new TppCrossTab(&form);
  crossTab->SetBand(detail);
  crossTab->SetBounds(0, 0, kPaperWidth - 2 * kMargin, 5000);
  crossTab->SetDataPipeline(ledger);
  Define<TppColumnDef>(crossTab, "GLCODE");
  Define<TppRowDef>(crossTab, "COST_CENTRE");
  Define<TppRowDef>(crossTab, "DEPARTMENT");
  Define<TppValueDef>(crossTab, "AMOUNT")->SetDisplayFormat("#,0.00");
  Define<TppValueDef>(crossTab, "AMOUNT")->SetCalcType(dcCount);
  auto* device = new TppPageCounter(&form);
  device->SetPublisher(report->Publisher());
  // One run collecting the figures, compared with the loop's before anything is timed.
  std::vector<String> printed;
  device->figures = &printed;
  report->Reset();
  device->Restart();
  report->PrintToDevices();
  device->figures = nullptr;
  std::sort(printed.begin(), printed.end());
  const std::vector<String> expected = LoopFigures();
  if (printed != expected) {
    const auto [mine, theirs] = std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
    state.SkipWithError(("the crosstab printed " + std::to_string(printed.size()) + " figures, the loop made " +
                         std::to_string(expected.size()) + "; first difference: printed \"" +
                         (mine == printed.end() ? String() : *mine) + "\", expected \"" +
                         (theirs == expected.end() ? String() : *theirs) + "\"")
                            .c_str());
    device->SetPublisher(nullptr);
    crossTab->SetDataPipeline(nullptr);
    return;
  }
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    report->Reset();
    device->Restart();
    report->PrintToDevices();
    if (device->pages < 2) {
      state.SkipWithError(("pages " + std::to_string(device->pages)).c_str());
      break;
    }
  }
  const double seconds = state.iterations() ? (ProcessCpuSeconds() - start) / static_cast<double>(state.iterations()) : 0;
  ReportPages() = device->pages;
  device->SetPublisher(nullptr);
  crossTab->SetDataPipeline(nullptr);
  state.counters["pages"] = static_cast<double>(device->pages);
  state.counters["pages/s"] =
      benchmark::Counter(double(device->pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (LoopSeconds() > 0) state.counters["x_loop"] = seconds / LoopSeconds();
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
}

}  // namespace

// The loop first, so the report's run can show its ratio to it.
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(CrossTabPages)->Unit(benchmark::kMillisecond);
