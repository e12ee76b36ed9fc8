// Page generation: a report whose detail band holds four data texts (a string, an integer, a
// currency amount with "#####0.00" and a date) over the rows of one dataset, to a device that
// only counts pages; against a plain loop over the same rows that formats the same four texts
// and measures each on the same printer canvas. The ratio of the two says what the engine's
// page machinery costs over the bare work of the texts. Each runs at 1,000 and 10,000 pages,
// over the framework's in-memory dataset and over a real table read through a query: the
// counters give each run's cost against its loop ("x_loop") and, at 10,000 pages, against the
// same run at 1,000 ("x_1000p"), which stays near 10 while the work is linear in the pages;
// "us/page" gives the engine's CPU time per page, flat from 100 pages up while it is linear.
// Times are CPU times of the process.
// Needs a server with the test queues: CUPS_SERVER from `scripts/cups-test-daemon start`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "adsdb/AdsQuery.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/gui/Application.h"
#include "platform/gui/PrintSpool.h"
#include "platform/gui/PrinterCanvas.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Report.h"
#include "report/foundation/Device.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/Page.h"
#include "report/foundation/benchmarks/PrintQueueBench.h"
#include "tools/testmain/TestedLibraries.h"

namespace {

constexpr const char* kQueue = "KovarPlain";
// Letter portrait, quarter-inch margins: a body of 266700 holds 53 rows 5000 high.
constexpr Integer kPaperWidth = 215900, kPaperHeight = 279400, kMargin = 6350, kRowHeight = 5000;
constexpr int kRowsPerPage = (kPaperHeight - 2 * kMargin) / kRowHeight;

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

// Row r's values: employee-like names, numbers, amounts in cents and dates.
String RowName(int row) { return "Employee " + std::to_string(row); }
Int64 RowCents(int row) { return (row * 7919LL % 10000000) * 100; }
TDateTime RowDate(int row) { return EncodeDate(2006, 1, 1) + row % 365; }

// The rows of that many pages in memory, built once per size.
TDataSet& MemoryRows(int pages) {
  static std::map<int, std::unique_ptr<TMemDataSet>> sets;
  std::unique_ptr<TMemDataSet>& data = sets[pages];
  if (data) return *data;
  data = std::make_unique<TMemDataSet>();
  data->FieldDefs()->Add("NAME", ftString, 30);
  data->FieldDefs()->Add("EMPNO", ftInteger);
  data->FieldDefs()->Add("AMOUNT", ftCurrency);
  data->FieldDefs()->Add("PAID", ftDate);
  data->Open();
  TField* name = data->FieldByName("NAME");
  TField* empno = data->FieldByName("EMPNO");
  TField* amount = data->FieldByName("AMOUNT");
  TField* paid = data->FieldByName("PAID");
  for (int row = 1; row <= pages * kRowsPerPage; ++row) {
    data->Append();
    name->SetAsString(RowName(row));
    empno->SetAsInteger(row);
    amount->SetAsCurrency(Currency::FromUnits(RowCents(row)));
    paid->SetAsDateTime(RowDate(row));
    data->Post();
  }
  return *data;
}

// The tables and their queries; released by main before the database layer's own statics go.
struct TableStore {
  std::unique_ptr<detail::BenchFolder> folder;
  std::map<int, std::unique_ptr<TAdsQuery>> queries;
};
TableStore& Tables() {
  static TableStore store;
  return store;
}

// The same rows in a table of that many pages (written straight into its file once per size)
// and read through a query in record order.
TDataSet& TableRows(int pages) {
  TableStore& store = Tables();
  if (!store.folder) store.folder = std::make_unique<detail::BenchFolder>("page-bench");
  std::unique_ptr<TAdsQuery>& query = store.queries[pages];
  if (query) return *query;
  const std::string table = "ROWS" + std::to_string(pages);
  TableDefinition definition;
  definition.AddField("NAME", ADS_STRING, 30)
      .AddField("EMPNO", ADS_INTEGER)
      .AddField("AMOUNT", ADS_CURDOUBLE)
      .AddField("PAID", ADS_DATE);
  store.folder->Create(table.c_str(), definition);
  detail::FillInChild(*store.folder, table.c_str(),
                      "INSERT INTO data(recno, NAME, EMPNO, AMOUNT, PAID) VALUES(?,?,?,?,?)", pages * kRowsPerPage,
                      100000, [](sqlite3_stmt* s, int row) {
                        const String name = RowName(row);
                        Word year = 0, month = 0, day = 0;
                        DecodeDate(RowDate(row), year, month, day);
                        char date[32];
                        std::snprintf(date, sizeof date, "%04u-%02u-%02u", unsigned{year}, unsigned{month}, unsigned{day});
                        sqlite3_bind_int(s, 1, row);
                        sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_int(s, 3, row);
                        sqlite3_bind_double(s, 4, static_cast<double>(RowCents(row)) / 10000);
                        sqlite3_bind_text(s, 5, date, -1, SQLITE_TRANSIENT);
                      });
  query = std::make_unique<TAdsQuery>();
  query->SetDatabaseName(store.folder->path);
  query->SQL()->SetText("SELECT NAME, EMPNO, AMOUNT, PAID FROM " + table);
  query->Open();
  return *query;
}

enum Source { kMemory, kTable };
TDataSet& Rows(Source source, int pages) { return source == kMemory ? MemoryRows(pages) : TableRows(pages); }

// Each run's CPU time per iteration, by what it measured, for the ratios between runs.
std::map<std::string, double>& Costs() {
  static std::map<std::string, double> costs;
  return costs;
}
std::string CostKey(const char* run, Source source, int pages) {
  return std::string(run) + (source == kMemory ? "/memory/" : "/table/") + std::to_string(pages);
}

// Records this run's cost per iteration and shows it against its loop and its 1,000-page run.
void ShowRatios(benchmark::State& state, bool engine, Source source, int pages, double seconds) {
  if (state.iterations() == 0) return;
  const double cost = seconds / static_cast<double>(state.iterations());
  Costs()[CostKey(engine ? "engine" : "loop", source, pages)] = cost;
  if (engine) {
    auto loop = Costs().find(CostKey("loop", source, pages));
    if (loop != Costs().end()) state.counters["x_loop"] = cost / loop->second;
  }
  auto smaller = Costs().find(CostKey(engine ? "engine" : "loop", source, 1000));
  if (pages != 1000 && smaller != Costs().end()) state.counters["x_1000p"] = cost / smaller->second;
}

// Counts the pages it is handed and the texts on them (not the outline each page carries).
class TppCountingDevice : public TppDevice {
  KOVAR_CLASS(TppCountingDevice, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;

  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    if (aPage->Calculation()) return;
    ++pages;
    texts += aPage->DrawCommandCount() - (aPage->GetOutlineDrawCommand() ? 1 : 0);
  }
  // Forgets the counts and waits for the next job's pages.
  void Restart() {
    pages = texts = 0;
    SetRequestPending();
  }
  long pages = 0;
  long texts = 0;
};


// state.range(0) is the source, state.range(1) the pages.
void EnginePages(benchmark::State& state) {
  if (!PrintQueueReady(state, kQueue)) return;
  const auto source = static_cast<Source>(state.range(0));
  const int pages = static_cast<int>(state.range(1));
  const long rowCount = long{pages} * kRowsPerPage;
  TDataSet& rows = Rows(source, pages);
  TComponent form(nullptr);
  auto* dataSource = new TDataSource(&form);
  dataSource->SetDataSet(&rows);
  auto* pipeline = new TppDBPipeline(&form);
  pipeline->SetName("plRows");
  pipeline->SetDataSource(dataSource);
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
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    report->Reset();
    device->Restart();
    report->Print();
    if (device->pages != pages || device->texts != 4 * rowCount) {
      state.SkipWithError(("pages " + std::to_string(device->pages) + ", texts " + std::to_string(device->texts)).c_str());
      return;
    }
  }
  const double seconds = ProcessCpuSeconds() - start;
  ShowRatios(state, true, source, pages, seconds);
  // Flat from 100 to 10,000 pages while each page costs the same (the outline each page
  // carries, on by default, grows with the pages).
  if (state.iterations() > 0) state.counters["us/page"] = seconds * 1e6 / (double(pages) * state.iterations());
  state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
}

void PlainLoopSameTexts(benchmark::State& state) {
  if (!PrintQueueReady(state, kQueue)) return;
  const auto source = static_cast<Source>(state.range(0));
  const int pages = static_cast<int>(state.range(1));
  TDataSet& rows = Rows(source, pages);
  TPrinterCanvas canvas(kQueue, "", DefaultDeviceMode(kQueue));
  canvas.Font()->SetName("Arial");
  canvas.Font()->SetSize(8);
  TField* fields[4];
  for (int i = 0; i < 4; ++i) fields[i] = rows.FieldByName(kColumns[i].field);
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    long count = 0, width = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      for (int i = 0; i < 4; ++i)
        width += canvas.TextWidth(ppFormatValue(kColumns[i].format, kColumns[i].type, fields[i]->Value()));
      ++count;
    }
    if (count != long{pages} * kRowsPerPage || width <= 0) {
      state.SkipWithError("the loop missed rows");
      return;
    }
    benchmark::DoNotOptimize(width);
  }
  ShowRatios(state, false, source, pages, ProcessCpuSeconds() - start);
  // What the engine would be at the same pace: pages of the same rows.
  state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["peakRSS_MB"] = PeakResidentKilobytes() / 1024;
}

// Each loop runs before the engine at the same source and size, and 1,000 pages before 10,000.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"table", "pages"})->Unit(benchmark::kMillisecond);
  for (int source : {kMemory, kTable})
    for (int pages : {100, 1000, 10000}) b->Args({source, pages});
}

}  // namespace

BENCHMARK(PlainLoopSameTexts)->Apply(Sizes);
BENCHMARK(EnginePages)->Apply(Sizes);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  InitializeTestedLibraries();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Closed here: a query closed by a static destructor would find the engine's state gone.
  Tables().queries.clear();
  Tables().folder.reset();
  FinalizeTestedLibraries();
  return 0;
}
