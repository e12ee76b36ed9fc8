// A 1,000-page journal-shaped report exported to a worksheet through the "ExcelFile" device,
// against libxlsxwriter writing the same cells (the same texts, amounts as numbers with the
// same number formats, the same fonts) from the same rows in the same run. The worksheet
// export pays for the whole path: the engine's pages, their items, row bands, the cell records
// and the file; libxlsxwriter writes another format (zipped XML), so the ratio is the cost of
// that path against a plain writer of the same cells. Each output is read back once before
// anything is timed: its cell count and its first and last amounts. Counters: CPU seconds,
// rows per second, the file's size and the peak resident memory of the run (reset before it).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/export/benchmarks/JournalBenchData.h"

namespace {

constexpr int kPages = 1000;
constexpr int kRows = kPages * journal::kRowsPerPage;

using journalbench::Amount;
using journalbench::Folder;
using journalbench::ResetPeakResident;
using journalbench::Tagged;

journalbench::Journal& TheJournal() { return journalbench::JournalOf(kPages); }

// --- The worksheet export ------------------------------------------------------------------

void ExportWorksheet(const std::string& path) {
  journalbench::Journal& journal = TheJournal();
  TXLSDevice device(nullptr);
  device.SetFileName(path);
  device.SetPublisher(journal.report->Publisher());
  journal.report->Print();
  device.SetPublisher(nullptr);
  journal.report->Reset();
}

int WordAt(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

struct ReadBack {
  long cells = 0;
  double first = NAN, last = NAN;
};

// Label and number records counted, the first and last numbers taken.
ReadBack ReadWorksheet(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReadBack result;
  for (std::size_t at = 0; at + 4 <= file.size();) {
    const int id = WordAt(file, at), length = WordAt(file, at + 2);
    if (id == 0x0204 || id == 0x0203) ++result.cells;
    if (id == 0x0203) {
      double value;
      std::memcpy(&value, file.data() + at + 10, sizeof value);
      if (std::isnan(result.first)) result.first = value;
      result.last = value;
    }
    at += 4 + static_cast<std::size_t>(length);
  }
  return result;
}

// --- The plain writer ----------------------------------------------------------------------

// The same cells in the same rows and columns as the export: per page the company and the date
// label, the titles, the lines (the amount in its debit or credit column, formatted as printed)
// and the footer.
void WriteWithLibxlsxwriter(const std::string& path) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  auto font = [&](bool bold, double size) {
    lxw_format* format = workbook_add_format(book);
    format_set_font_name(format, "Arial");
    format_set_font_size(format, size);
    if (bold) format_set_bold(format);
    format_set_align(format, LXW_ALIGN_LEFT);
    return format;
  };
  lxw_format* title = font(true, 10);
  lxw_format* text = font(false, 8);
  std::map<std::string, lxw_format*> amountFormats;
  auto columnOf = [](Integer left) { return static_cast<lxw_col_t>((journal::kMargin + left) / 16934); };

  TDataSet& data = TheJournal().data;
  const journalbench::Fields f(data);
  data.First();
  lxw_row_t row = 0;
  while (!data.Eof()) {
    worksheet_write_string(sheet, row, 0, TJournalForm::kCompanyName, title);
    worksheet_write_string(sheet, row, columnOf(220000), "Date :", title);
    ++row;
    for (const journal::Caption& c : journal::kHeaderLabels)
      if (c.top == 14000) worksheet_write_string(sheet, row, columnOf(c.left), c.caption, title);
    ++row;
    for (int n = 0; n < journal::kRowsPerPage && !data.Eof(); ++n, ++row, data.Next()) {
      worksheet_write_string(sheet, row, columnOf(0), f.centre->AsString().c_str(), text);
      worksheet_write_string(sheet, row, columnOf(30000), f.code->AsString().c_str(), text);
      worksheet_write_string(sheet, row, columnOf(70000), f.desc->AsString().c_str(), text);
      const String d = f.side->AsString();
      worksheet_write_string(sheet, row, columnOf(135000), d.c_str(), text);
      const String shown = FormatFloat("#####0.00", f.amount->AsFloat());
      std::string format = shown;
      for (char& c : format)
        if (c >= '0' && c <= '9') c = '0';
      lxw_format*& numberFormat = amountFormats[format];
      if (!numberFormat) {
        numberFormat = workbook_add_format(book);
        format_set_font_name(numberFormat, "Arial");
        format_set_font_size(numberFormat, 8);
        format_set_num_format(numberFormat, format.c_str());
        format_set_align(numberFormat, LXW_ALIGN_RIGHT);
      }
      worksheet_write_number(sheet, row, columnOf(d == "D" ? 150000 : 190000), std::stod(shown), numberFormat);
    }
    worksheet_write_string(sheet, row, 0, "General ledger journal", title);
    ++row;
  }
  workbook_close(book);
}

// Cells and the first and last numbers of the sheet, read by openpyxl.
ReadBack ReadWorkbook(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys, openpyxl\n"
      "s = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
      "cells = 0; numbers = []\n"
      "for row in s.iter_rows(values_only=True):\n"
      "    for v in row:\n"
      "        if v is None: continue\n"
      "        cells += 1\n"
      "        if isinstance(v, (int, float)): numbers.append(v)\n"
      "print(cells, repr(float(numbers[0])), repr(float(numbers[-1])))\" '" +
      path + "'";
  ReadBack result;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%ld %lf %lf", &result.cells, &result.first, &result.last) != 3) result.cells = -1;
    pclose(pipe);
  }
  return result;
}

// --- Runs ----------------------------------------------------------------------------------

// Every line has five cells, every page the company, the date, six titles and the footer.
constexpr long kExpectedCells = 5L * kRows + 9L * kPages;

bool Checked(benchmark::State& state, const ReadBack& read, const char* what) {
  const double first = std::round(Amount(1) * 100) / 100, last = std::round(Amount(kRows) * 100) / 100;
  if (read.cells == kExpectedCells && std::fabs(read.first - first) < 1e-9 && std::fabs(read.last - last) < 1e-9)
    return true;
  state.SkipWithError((std::string(what) + ": read back " + std::to_string(read.cells) + " cells, amounts " +
                       std::to_string(read.first) + " .. " + std::to_string(read.last))
                          .c_str());
  return false;
}

std::map<std::string, double>& CpuSeconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

void Run(benchmark::State& state, const char* name, void (*write)(const std::string&),
         ReadBack (*read)(const std::string&), const char* extension) {
  const std::string path = Folder() + "/" + name + extension;
  write(path);
  if (!Checked(state, read(path), name)) return;
  ResetPeakResident();
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    write(path);
    cpu += ProcessCpuSeconds() - start;
  }
  const double perRun = cpu / static_cast<double>(state.iterations());
  CpuSeconds()[name] = perRun;
  state.counters["cpu_s"] = perRun;
  state.counters["rows_per_s"] = kRows / perRun;
  state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
  state.counters["peak_rss_MB"] = PeakResidentKilobytes() / 1024;
  if (auto plain = CpuSeconds().find("libxlsxwriter"); plain != CpuSeconds().end() && plain->first != name)
    state.counters["x_plain"] = perRun / plain->second;
}

void BM_PlainWriterLibxlsxwriter(benchmark::State& state) {
  Run(state, "libxlsxwriter", WriteWithLibxlsxwriter, ReadWorkbook, ".xlsx");
}
void BM_WorksheetExport(benchmark::State& state) { Run(state, "worksheet", ExportWorksheet, ReadWorksheet, ".xls"); }

BENCHMARK(BM_PlainWriterLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorksheetExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
