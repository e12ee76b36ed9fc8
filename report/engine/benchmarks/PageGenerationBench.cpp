// Page generation: a 1,000-page report whose detail band holds four data texts (a string, an
// integer, a currency amount with "#####0.00" and a date) over rows of one in-memory dataset,
// to a device that only counts pages; against a plain loop over the same rows that formats
// the same four texts and measures each on the same printer canvas. The ratio of the two
// says what the engine's page machinery costs over the bare work of the texts.
// Needs a server with the test queues: CUPS_SERVER from `scripts/cups-test-daemon start`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/PrintSpool.h"
#include "platform/gui/PrinterCanvas.h"
#include "platform/runtime/DateUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/foundation/Device.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/Page.h"

namespace {

constexpr const char* kQueue = "KovarPlain";
constexpr int kPages = 1000;
// Letter portrait, quarter-inch margins: a body of 266700 holds 53 rows 5000 high.
constexpr Integer kPaperWidth = 215900, kPaperHeight = 279400, kMargin = 6350, kRowHeight = 5000;
constexpr int kRowsPerPage = (kPaperHeight - 2 * kMargin) / kRowHeight;
constexpr int kRows = kPages * kRowsPerPage;

struct Column {
  const char* field;
  TppDataType type;
  const char* format;
  Integer left, width;
};
constexpr Column kColumns[] = {{"NAME", dtString, "", 0, 60000},
                               {"EMPNO", dtInteger, "", 65000, 20000},
                               {"AMOUNT", dtCurrency, "#####0.00", 90000, 30000},
                               {"PAID", dtDate, "", 125000, 30000}};

// The rows, built once: employee-like names, numbers, amounts in cents and dates.
TMemDataSet& Rows() {
  static TMemDataSet* rows = [] {
    auto* data = new TMemDataSet();
    data->FieldDefs()->Add("NAME", ftString, 30);
    data->FieldDefs()->Add("EMPNO", ftInteger);
    data->FieldDefs()->Add("AMOUNT", ftCurrency);
    data->FieldDefs()->Add("PAID", ftDate);
    data->Open();
    const TDateTime start = EncodeDate(2006, 1, 1);
    for (int row = 1; row <= kRows; ++row) {
      data->Append();
      data->FieldByName("NAME")->SetAsString("Employee " + std::to_string(row));
      data->FieldByName("EMPNO")->SetAsInteger(row);
      data->FieldByName("AMOUNT")->SetAsCurrency(Currency::FromUnits((row * 7919LL % 10000000) * 100));
      data->FieldByName("PAID")->SetAsDateTime(start + row % 365);
      data->Post();
    }
    return data;
  }();
  return *rows;
}

// Counts the pages it is handed and the texts on them.
class TppCountingDevice : public TppDevice {
  KOVAR_CLASS(TppCountingDevice, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;

  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    if (aPage->Calculation()) return;
    ++pages;
    texts += aPage->DrawCommandCount();
  }
  // Forgets the counts and waits for the next job's pages.
  void Restart() {
    pages = texts = 0;
    SetRequestPending();
  }
  long pages = 0;
  long texts = 0;
};

// Peak resident set of the process so far, in kilobytes.
double PeakResidentKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(status);
  return kb;
}

bool QueueReady(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  if (GetPrinterQueueInfo(kQueue)) return true;
  state.SkipWithError("no queue KovarPlain: start scripts/cups-test-daemon and export CUPS_SERVER");
  return false;
}

void EngineThousandPages(benchmark::State& state) {
  if (!QueueReady(state)) return;
  TMemDataSet& rows = Rows();
  TComponent form(nullptr);
  auto* source = new TDataSource(&form);
  source->SetDataSet(&rows);
  auto* pipeline = new TppDBPipeline(&form);
  pipeline->SetName("plRows");
  pipeline->SetDataSource(source);
  auto* report = new TppReport(&form);
  report->SetDataPipeline(pipeline);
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
  detail->SetmmHeight(kRowHeight);
  for (const Column& c : kColumns) {
    auto* text = new TppDBText(&form);
    text->SetBand(detail);
    text->SetDataPipeline(pipeline);
    text->SetDataField(c.field);
    text->SetDisplayFormat(c.format);
    text->Font()->SetName("Arial");
    text->Font()->SetSize(8);
    text->SetmmLeft(c.left);
    text->SetmmTop(500);
    text->SetmmWidth(c.width);
    text->SetmmHeight(4000);
  }
  auto* device = new TppCountingDevice(&form);
  device->SetPublisher(report->Publisher());
  for (auto _ : state) {
    report->Reset();
    device->Restart();
    report->Print();
    if (device->pages != kPages || device->texts != 4L * kRows) {
      state.SkipWithError(("pages " + std::to_string(device->pages) + ", texts " + std::to_string(device->texts)).c_str());
      return;
    }
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peakRSS_MB"] = PeakResidentKb() / 1024;
}

void PlainLoopSameTexts(benchmark::State& state) {
  if (!QueueReady(state)) return;
  TMemDataSet& rows = Rows();
  TPrinterCanvas canvas(kQueue, "", DefaultDeviceMode(kQueue));
  canvas.Font()->SetName("Arial");
  canvas.Font()->SetSize(8);
  TField* fields[4];
  for (int i = 0; i < 4; ++i) fields[i] = rows.FieldByName(kColumns[i].field);
  for (auto _ : state) {
    long count = 0, width = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      for (int i = 0; i < 4; ++i)
        width += canvas.TextWidth(ppFormatValue(kColumns[i].format, kColumns[i].type, fields[i]->Value()));
      ++count;
    }
    if (count != kRows || width <= 0) {
      state.SkipWithError("the loop missed rows");
      return;
    }
    benchmark::DoNotOptimize(width);
  }
  // What the engine would be at the same pace: pages of the same rows.
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peakRSS_MB"] = PeakResidentKb() / 1024;
}

}  // namespace

BENCHMARK(PlainLoopSameTexts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineThousandPages)->Unit(benchmark::kMillisecond)->UseRealTime();
