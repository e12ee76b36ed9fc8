// The journal-shaped report exported to RTF through the "RTFFile" device at 100 and at 1,000
// pages: the body waits in memory for the font and colour tables, so the time and the memory
// per page must stay flat as the document grows. The baseline is a plain writer of the same
// document straight from the rows (the same paragraphs, tab stops, fonts and page breaks, no
// report in between); a third run prints the report to a device that drops its pages, the
// engine's share of the export, and a fourth gives pages generated beforehand to the device,
// the writer's share. Each output is read back once before timing (its page breaks
// and its first and last amounts). Counters: CPU milliseconds per page, the per-page cost
// against the 100-page run and against the plain writer, the file's size and the peak
// resident memory of the run (reset before it).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/ProcessUsage.h"
#include "report/export/benchmarks/JournalBenchData.h"
#include "report/foundation/Device.h"

namespace {

void PrintTo(TppDevice& device, int pages) {
  journalbench::Journal& journal = journalbench::JournalOf(pages);
  device.SetPublisher(journal.report->Publisher());
  journal.report->Print();
  device.SetPublisher(nullptr);
  journal.report->Reset();
}

void ExportRtf(int pages, const std::string& path) {
  TRTFDevice device(nullptr);
  device.SetFileName(path);
  PrintTo(device, pages);
}

// Receives the pages and keeps none.
class TppDroppingDevice : public TppDevice {
  KOVAR_CLASS(TppDroppingDevice, TppDevice)
  using OwnerType = TComponent;
  using TppDevice::TppDevice;
};

void GeneratePages(int pages, const std::string&) {
  TppDroppingDevice device(nullptr);
  PrintTo(device, pages);
}

using journalbench::TppKeepingDevice;

// The journal's pages, generated once per size, for timing the writer alone.
const std::vector<std::unique_ptr<TppPage>>& KeptPages(int pages) {
  static std::map<int, std::vector<std::unique_ptr<TppPage>>> kept;
  auto& list = kept[pages];
  if (list.empty()) {
    TppKeepingDevice device(nullptr);
    PrintTo(device, pages);
    list = std::move(device.pages);
  }
  return list;
}

void WriteKeptPages(int pages, const std::string& path) {
  const auto& kept = KeptPages(pages);
  TRTFDevice device(nullptr);
  device.SetFileName(path);
  device.StartJob();
  for (const auto& page : kept) device.ReceivePage(page.get());
  device.EndJob();
}

// --- The plain writer ----------------------------------------------------------------------

// Twips from the page's left margin of a position in mm thousandths from the band's left.
std::string Stop(Integer left) { return std::to_string(left * 1440 / 25400); }

// The journal's pages as the export lays them out: per page a spacer and the header's two
// lines (company and date; the column titles), the detail lines with their tab stops (left
// stops, right stops for the amounts) and the footer, "\page " between pages.
void WriteWithPlainWriter(int pages, const std::string& path) {
  using namespace journal;
  std::string body;
  const std::string title = "\\f1 \\fs20 \\b ", text = "\\f1 \\fs16 ";
  std::string titleStops, detailStops;
  for (const Caption& c : kHeaderLabels)
    if (c.top == 14000 && c.left > 0) titleStops += "\\tx" + Stop(c.left);
  for (const Column& c : kColumns)
    if (c.left > 0) detailStops += c.right ? "\\tqr\\tx" + Stop(c.left + c.width) : "\\tx" + Stop(c.left);
  TDataSet& data = journalbench::JournalOf(pages).data;
  const journalbench::Fields f(data);
  data.First();
  for (int page = 1; !data.Eof(); ++page) {
    if (page > 1) body += "\\page \r\n";
    body += "\\pard\\sl-56\\par \r\n\\sl-227 \\tx" + Stop(220000) + " " + title + TJournalForm::kCompanyName +
            "\\plain \\tab " + title + "Date :\\plain \\par \\pard \r\n";
    body += "\\pard\\sl-510\\par \r\n\\sl-227 " + titleStops + " ";
    bool first = true;
    for (const Caption& c : kHeaderLabels) {
      if (c.top != 14000) continue;
      body += (first ? "" : "\\tab ") + title + c.caption + "\\plain ";
      first = false;
    }
    body += "\\par \\pard \r\n";
    for (int n = 0; n < kRowsPerPage && !data.Eof(); ++n, data.Next()) {
      const String d = f.side->AsString(), shown = FormatFloat("#####0.00", f.amount->AsFloat());
      body += "\\pard\\sl-28\\par \r\n\\sl-227 " + detailStops + " " + text + f.centre->AsString() + "\\plain \\tab " +
              text + f.code->AsString() + "\\plain \\tab " + text + f.desc->AsString() + "\\plain \\tab " + text + d +
              "\\plain \\tab " + (d == "D" ? text + shown + "\\plain " : "") + "\\tab " +
              (d == "C" ? text + shown + "\\plain " : "") + "\\par \\pard \r\n";
    }
    body += "\\pard\\sl-170\\par \r\n\\sl-227 " + title + "General ledger journal\\plain \\par \\pard \r\n";
  }
  std::string document = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720";
  document += "{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}{\\f1\\fnil\\fcharset1 Arial;}}";
  document += "{\\colortbl;\\red0\\green0\\blue0;}\r\n";
  document += "\\margl360\\margr360\\margt360\\margb360\\landscape\\lndscpsxn\r\n";
  document += body + "\\viewkind1\r\n}\r\n";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(document.data(), 1, document.size(), file);
  std::fclose(file);
}

// --- Runs ----------------------------------------------------------------------------------

// The page and section breaks of an RTF text, as a reader takes them: the control words \page
// and \sect however they end (a space, another control word), not \pagebb or \sectd.
long PageBreaks(const std::string& rtf) {
  long breaks = 0;
  for (std::size_t at = rtf.find('\\'); at != std::string::npos; at = rtf.find('\\', at + 1)) {
    std::size_t end = at + 1;
    while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
    const std::string_view word(rtf.data() + at + 1, end - at - 1);
    if (word == "page" || word == "sect") ++breaks;
    if (end == at + 1) ++at;  // a control symbol such as \\ is skipped whole
  }
  return breaks;
}

// Page breaks and the first and last amounts, as a reader finds them: the amounts are the
// texts written in the debit and credit columns, so the first is row 1's and the last the
// journal's last row's.
bool Checked(benchmark::State& state, int pages, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long breaks = PageBreaks(file);
  const int rows = pages * journal::kRowsPerPage;
  const std::string first = FormatFloat("#####0.00", journalbench::Amount(1)) + "\\plain ";
  const std::string last = FormatFloat("#####0.00", journalbench::Amount(rows)) + "\\plain ";
  const bool ended = file.size() > 2 && file.compare(file.size() - 3, 3, "}\r\n") == 0;
  const std::size_t firstAt = file.find(first), lastAt = file.rfind(last);
  if (breaks == pages - 1 && ended && firstAt != std::string::npos && lastAt != std::string::npos &&
      file.find(last, lastAt + 1) == std::string::npos && firstAt < lastAt)
    return true;
  state.SkipWithError(("read back " + std::to_string(breaks) + " page breaks, ended " + std::to_string(ended) +
                       ", first amount at " + std::to_string(firstAt) + ", last at " + std::to_string(lastAt))
                          .c_str());
  return false;
}

std::map<std::string, double>& SecondsPerPage() {
  static std::map<std::string, double> seconds;
  return seconds;
}

void Run(benchmark::State& state, const std::string& name, void (*write)(int, const std::string&), bool check) {
  const int pages = static_cast<int>(state.range(0));
  const std::string path = journalbench::Folder() + "/" + name + std::to_string(pages) + ".rtf";
  write(pages, path);
  if (check && !Checked(state, pages, path)) return;
  journalbench::ResetPeakResident();
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    write(pages, path);
    cpu += ProcessCpuSeconds() - start;
  }
  const double perPage = cpu / static_cast<double>(state.iterations()) / pages;
  SecondsPerPage()[name + std::to_string(pages)] = perPage;
  state.counters["cpu_ms_per_page"] = perPage * 1000;
  if (check) state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
  state.counters["peak_rss_MB"] = PeakResidentKilobytes() / 1024;
  if (auto small = SecondsPerPage().find(name + "100"); small != SecondsPerPage().end() && pages != 100)
    state.counters["x_per_page_vs_100"] = perPage / small->second;
  if (auto plain = SecondsPerPage().find("plain" + std::to_string(pages));
      plain != SecondsPerPage().end() && name != "plain")
    state.counters["x_plain"] = perPage / plain->second;
}

void BM_PlainRTFWriter(benchmark::State& state) { Run(state, "plain", WriteWithPlainWriter, true); }
void BM_PagesOnly(benchmark::State& state) { Run(state, "pages", GeneratePages, false); }
void BM_RTFExport(benchmark::State& state) { Run(state, "rtf", ExportRtf, true); }
void BM_RTFWriterOnKeptPages(benchmark::State& state) { Run(state, "writer", WriteKeptPages, true); }

BENCHMARK(BM_PlainRTFWriter)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagesOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RTFExport)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RTFWriterOnKeptPages)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
