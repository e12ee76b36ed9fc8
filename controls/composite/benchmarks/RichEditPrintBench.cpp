// Printing a 1 MB RTF document (about 240 A4 pages) to a PDF file through the printer canvas:
// the rich edit's Print (a measuring pass, then drawing through the format-range request)
// against the paginator drawing the same pages onto the same canvas in a loop of its own.
// Run each case alone (--benchmark_filter) to read its own peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QtGui/QTextDocument>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "controls/composite/CustomRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/gui/PrinterPapers.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/benchmarks/MegabyteOfRtf.h"
#include "platform/runtime/Streams.h"

namespace {

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// The page count pdfinfo reads from the file; 0 when there is none.
int PdfPages(const std::string& file) {
  std::FILE* pipe = popen(("pdfinfo '" + file + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return 0;
  char line[256];
  int pages = 0;
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  pclose(pipe);
  return pages;
}

// The process-wide printer becomes an A4 printer that is only a PDF file.
std::string UseFilePrinter() {
  static const std::string file = "/tmp/kovar-rich-print-bench-" + std::to_string(getpid()) + ".pdf";
  static bool done = false;
  if (!done) {
    TDeviceMode a4;
    a4.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    a4.dmPaperSize = DMPAPER_A4;
    a4.dmOrientation = DMORIENT_PORTRAIT;
    Printer()->SetPrinter("Bench PDF", "", file, &a4);
    done = true;
  }
  return file;
}

// The document in a rich edit with 2 cm margins: the same text rectangle for both cases.
void LoadBenchDocument(TwwCustomRichEdit& edit) {
  TStringStream in(MegabyteOfRtf());
  edit.Lines()->LoadFromStream(in);
  edit.SetMeasurementUnits(muCentimeters);
  edit.PrintMargins()->SetLeft(2);
  edit.PrintMargins()->SetTop(2);
  edit.PrintMargins()->SetRight(2);
  edit.PrintMargins()->SetBottom(2);
}

void RichEditPrint(benchmark::State& state) {
  EnsureQtApplication();
  const std::string file = UseFilePrinter();
  TwwCustomRichEdit edit(nullptr);
  LoadBenchDocument(edit);
  for (auto _ : state) edit.Print("Bench");
  const int pages = PdfPages(file);
  if (pages < 200) state.SkipWithError("the PDF does not hold the document's pages");
  state.counters["pages"] = pages;
  state.counters["peak_MB"] = PeakRssMegabytes();
  std::remove(file.c_str());
}
BENCHMARK(RichEditPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

void PaginatorDrawBaseline(benchmark::State& state) {
  EnsureQtApplication();
  const std::string file = UseFilePrinter();
  TwwCustomRichEdit edit(nullptr);
  LoadBenchDocument(edit);
  const TRect r = edit.GetPrintRect();
  const QRect text(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  int pages = 0;
  // Laid out in the first job and kept, as the control keeps its own layout between jobs.
  std::unique_ptr<TRichPaginator> kept;
  for (auto _ : state) {
    if (!kept) kept = std::make_unique<TRichPaginator>(*edit.Document());
    TRichPaginator& paginator = *kept;
    TPrinter* printer = Printer();
    printer->SetTitle("Baseline");
    printer->BeginDoc();
    pages = 1;
    for (int at = 0;;) {
      const TRichRangeResult drawn = paginator.Draw(*printer->Canvas(), text, at);
      if (drawn.next <= at || drawn.next >= paginator.EndPosition()) break;
      at = drawn.next;
      printer->NewPage();
      ++pages;
    }
    printer->EndDoc();
  }
  if (PdfPages(file) != pages) state.SkipWithError("the PDF does not hold the pages drawn");
  state.counters["pages"] = pages;
  state.counters["peak_MB"] = PeakRssMegabytes();
  std::remove(file.c_str());
}
BENCHMARK(PaginatorDrawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
