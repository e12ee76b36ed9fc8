// 100,000 cells (numbers and texts, a tenth under "#,##0.00", a hundred formulas) written
// through late-bound Value puts and saved, against the same cells written directly with
// libxlsxwriter; and that file opened, against reading its parts with minizip and pugixml alone.
// Each pair runs in turn in one run and is compared by processor time. Both saved files are read
// back after their timed loops and must hold the same cells; both opens must find every cell.
// Goal: each within 2 times its baseline. Release build, machine at load 40-42: writing and
// saving 1.49-1.80 (2.51-2.82 while every save copied the package again to shorten its
// numbers; the save alone now 181-200 ms, then 415-441 ms), opening 1.96-2.09: the server
// builds each cell where the baseline only counts the parsed ones.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <pugixml.hpp>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>

#include "platform/automation/Range.h"
#include "platform/automation/benchmarks/BenchSupport.h"
#include "platform/automation/benchmarks/SheetReadBack.h"
#include "platform/automation/WorkbookWriter.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 10;

String Folder() {
  static const BenchFolder folder;
  return folder.path;
}

// The text written to a cell: numbers in most, texts in every fourth column, formulas in the
// first hundred rows of the last column.
String CellInput(int row, int column) {
  if (column == kColumns && row <= 100) return "=SUM(A" + IntToStr(row) + ":C" + IntToStr(row) + ")";
  if (column % 4 == 0) return "Item " + IntToStr(row * kColumns + column);
  return IntToStr(row * 3 + column) + ".25";
}

// The cells written through late-bound calls and saved as the file; answers the processor
// seconds the save alone took.
double WriteThroughServer(const String& file) {
  ComPtr<Application> app = Application::Create();
  Variant book = Invoke(app->WorkbooksView().Get(), kDispAdd, DISPATCH_METHOD, {});
  auto wb = ServerCast<Workbook>(book.AsUnknown());
  auto sheet = wb->ViewOf(wb->Model()->activeSheet);
  const Variant all = Invoke(sheet.Get(), kDispCells, DISPATCH_PROPERTYGET, {});
  IDispatch* cells = static_cast<IDispatch*>(all.AsUnknown());
  Variant first = Invoke(cells, kDispItem, DISPATCH_PROPERTYGET, {1, 2});
  Invoke(static_cast<IDispatch*>(Invoke(static_cast<IDispatch*>(first.AsUnknown()), kDispEntireColumn,
                                        DISPATCH_PROPERTYGET, {}).AsUnknown()),
         kDispNumberFormat, DISPATCH_PROPERTYPUT, {Variant("#,##0.00")});
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      Variant cell = Invoke(cells, kDispItem, DISPATCH_PROPERTYGET, {r, c});
      Invoke(static_cast<IDispatch*>(cell.AsUnknown()), kDispValue, DISPATCH_PROPERTYPUT, {Variant(CellInput(r, c))});
    }
  }
  const double start = ThreadCpuSeconds();
  Invoke(wb.Get(), kDispSaveAs, DISPATCH_METHOD, {Variant(file)});
  return ThreadCpuSeconds() - start;
}

// What is wrong with a saved file's cells against CellInput (formulas as formulas, texts as
// texts, numbers as numbers); empty when nothing is.
std::string SheetMismatch(const String& file) {
  const auto cells = ReadBackSheetCells(file);
  if (cells.size() != static_cast<size_t>(kRows) * kColumns) return "read back " + std::to_string(cells.size()) + " cells";
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      const String input = CellInput(r, c);
      const std::string reference = ReadBackReference(r, c);
      const auto found = cells.find(reference);
      const bool same = found != cells.end() &&
                        (input[0] == '=' ? found->second.formula == input.substr(1)
                                         : ReadBackMatches(found->second, input, c % 4 != 0));
      if (!same) return reference + " does not hold " + input;
    }
  return {};
}

void CheckSheet(benchmark::State& state, const String& file) {
  if (const std::string wrong = SheetMismatch(file); !wrong.empty()) state.SkipWithError(wrong.c_str());
}

// The server's file, written once when a run starts without it.
String ServerFile() {
  const String file = Folder() + "/server.xlsx";
  if (access(file.c_str(), F_OK) != 0) WriteThroughServer(file);
  return file;
}

// The same cells written directly with libxlsxwriter.
void WriteWithLibxlsxwriter(const String& file) {
  lxw_workbook* wb = workbook_new(file.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* money = workbook_add_format(wb);
  format_set_num_format(money, "#,##0.00");
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const String input = CellInput(r, c);
      lxw_format* f = c == 2 ? money : nullptr;
      if (input[0] == '=') worksheet_write_formula_num(ws, r - 1, c - 1, input.c_str(), f, 0);
      else if (c % 4 == 0) worksheet_write_string(ws, r - 1, c - 1, input.c_str(), f);
      else worksheet_write_number(ws, r - 1, c - 1, std::stod(input), f);
    }
  }
  if (workbook_close(wb) != LXW_NO_ERROR) std::abort();
}

// The file opened by the server; answers the cells it holds.
size_t OpenThroughServer(const String& file) {
  ComPtr<Application> app = Application::Create();
  Variant book = Invoke(app->WorkbooksView().Get(), kDispOpen, DISPATCH_METHOD, {Variant(file)});
  return ServerCast<Workbook>(book.AsUnknown())->Model()->sheets[0]->data.cells.size();
}

// The file's parts read with minizip and pugixml alone; answers the cells with a value.
size_t ReadWithMinizipAndPugixml(const String& file) {
  size_t cells = 0;
  unzFile zip = unzOpen64(file.c_str());
  for (const char* part : {"xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"}) {
    if (unzLocateFile(zip, part, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) std::abort();
    String data;
    char buffer[65536];
    int n;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
    unzCloseCurrentFile(zip);
    pugi::xml_document doc;
    doc.load_buffer(data.data(), data.size());
    for (auto row : doc.child("worksheet").child("sheetData").children("row")) {
      for (auto c : row.children("c")) cells += c.child("v") ? 1 : 0;
    }
  }
  unzClose(zip);
  return cells;
}

// Processor seconds of one call of `work`.
template <class Work>
double TimedCall(Work&& work) {
  const double start = ThreadCpuSeconds();
  work();
  return ThreadCpuSeconds() - start;
}

void ReportRatio(benchmark::State& state, double server, double baseline, const char* baselineName) {
  const auto runs = static_cast<double>(state.iterations());
  state.counters["server_ms"] = server / runs * 1000;
  state.counters[baselineName] = baseline / runs * 1000;
  state.counters["ratio"] = server / baseline;
  state.counters["peak_kB"] = PeakKilobytes();
}

// Writing and saving: the server and libxlsxwriter in turn in each iteration, by processor time;
// both files are read back afterwards and must hold the cells written.
void BM_ServerSaveAgainstLibxlsxwriter(benchmark::State& state) {
  const String serverFile = Folder() + "/server.xlsx";
  const String directFile = Folder() + "/direct.xlsx";
  double server = 0, direct = 0, saveAlone = 0;
  for (auto _ : state) {
    server += TimedCall([&] { saveAlone += WriteThroughServer(serverFile); });
    direct += TimedCall([&] { WriteWithLibxlsxwriter(directFile); });
  }
  ReportRatio(state, server, direct, "libxlsxwriter_ms");
  state.counters["server_save_alone_ms"] = saveAlone / static_cast<double>(state.iterations()) * 1000;
  CheckSheet(state, serverFile);
  CheckSheet(state, directFile);
}
BENCHMARK(BM_ServerSaveAgainstLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(6);

// Opening the server's file: the server and minizip with pugixml in turn, by processor time;
// both must find every cell.
void BM_ServerOpenAgainstMinizipPugixml(benchmark::State& state) {
  const String file = ServerFile();
  double server = 0, plain = 0;
  size_t serverCells = 0, plainCells = 0;
  for (auto _ : state) {
    server += TimedCall([&] { serverCells = OpenThroughServer(file); });
    plain += TimedCall([&] { plainCells = ReadWithMinizipAndPugixml(file); });
    benchmark::DoNotOptimize(plainCells);
  }
  ReportRatio(state, server, plain, "minizip_pugixml_ms");
  const size_t all = static_cast<size_t>(kRows) * kColumns;
  if (serverCells != all || plainCells != all)
    state.SkipWithError(("read " + std::to_string(serverCells) + " and " + std::to_string(plainCells) + " cells, not " +
                         std::to_string(all)).c_str());
}
BENCHMARK(BM_ServerOpenAgainstMinizipPugixml)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
