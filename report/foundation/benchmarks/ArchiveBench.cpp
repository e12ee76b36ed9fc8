// A 10,000-page report archived and read back through the archive reader; reports pages per
// second. The baseline is the bare cost the archive cannot avoid: the same pages written
// as component streams into memory and read back, without index, files or publishing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/DrawCommands.h"

namespace {

// Shared by the writer, the reader check and the rates, so all three benchmarks measure the same
// amount of work.
constexpr Integer kPages = 10000;

// A page as a simple listing prints it: a header, twenty rows of three texts and a line.
void FillBenchPage(TppPage& page, Integer no) {
  // The number, first and last flags follow from no, which counts from 1 to kPages.
  page.SetAbsolutePageNo(no);
  page.SetAbsolutePageCount(kPages);
  page.SetFirstPage(no == 1);
  page.SetLastPage(no == kPages);
  page.SetFinal(true);
  page.SetDocumentName("Payslips");
  page.PageDef()->SetmmWidth(210000);
  page.PageDef()->SetmmHeight(297000);
  auto text = [&page](const String& value, Integer left, Integer top) {
    // Made without an owner and not deleted here; SetPage at the end is what ties the command to
    // the page.
    auto* command = new TppDrawText(nullptr);
    command->SetText(value);
    command->SetLeft(left);
    command->SetTop(top);
    command->SetWidth(40000);
    command->SetHeight(4000);
    command->SetPage(&page);
  };
  text("Payslip listing, page " + IntToStr(no), 10000, 10000);
  // Each row adds three texts, so a page holds 1 + 20 * 3 + 1 = 62 commands, the number the read
  // checks expect. Rows start at 20000 and the last at 115000, which leaves them above the line at
  // 125000. Changing the layout means changing the 62 in both places.
  for (Integer row = 0; row < 20; ++row) {
    // Differs on each page: page 1 has 20 to 39, page 2 has 40 to 59.
    text("Employee " + IntToStr(no * 20 + row), 10000, 20000 + row * 5000);
    text("Department " + IntToStr(row % 7), 60000, 20000 + row * 5000);
    text(IntToStr(1000 + row * 37) + ".00", 120000, 20000 + row * 5000);
  }
  auto* line = new TppDrawLine(nullptr);
  line->SetLeft(10000);
  line->SetTop(125000);
  line->SetWidth(190000);
  line->SetHeight(1000);
  line->SetPage(&page);
}

class TBenchReport : public TppProducer {
  KOVAR_CLASS(TBenchReport, TppProducer)
  using TppProducer::TppProducer;

  void PageRequested(TObject*, TppPageRequest*) override {
    // Also stops as soon as the publisher has what was asked for, so a request for fewer pages
    // does not generate all of them.
    for (Integer no = 1; no <= kPages && !Publisher()->RequestSatisfied(); ++no) {
      // Lives for one round of the loop only, so a receiver must be done with the page when
      // ReceivePage returns.
      TppPage page(nullptr);
      FillBenchPage(page, no);
      Publisher()->ReceivePage(&page);
    }
  }
};

class TCountingDevice : public TppDevice {
  KOVAR_CLASS(TCountingDevice, TppDevice)
  using TppDevice::TppDevice;
  void ReceivePage(TppPage* aPage) override {
    inherited::ReceivePage(aPage);
    // Counts a page only if it was requested, is not skipped and came with all its commands; a
    // page that lost a command shows up as a missing page in BM_ArchiveRead.
    if (PageIsRequested() && !SkipPage() && aPage->DrawCommandCount() == 62) ++Pages;
  }
  Integer Pages = 0;
};

String BenchArchiveName() {
  // The process id keeps two runs at the same time off each other's file. Within one process the
  // write and read benchmarks share the name, and each removes the file when it ends.
  return (std::filesystem::temp_directory_path() / ("kovar-bench-" + std::to_string(::getpid()) + ".raf")).string();
}

void WriteBenchArchive(const String& name) {
  TBenchReport report(nullptr);
  TppArchiveDevice device(nullptr);
  device.SetFileName(name);
  // The device has to be connected to the report's publisher before printing starts. Being
  // declared after the report, it is also destroyed before it.
  device.SetPublisher(report.Publisher());
  report.PrintToDevices();
}

void BM_ArchiveWrite(benchmark::State& state) {
  EnsureQtApplication();
  const String name = BenchArchiveName();
  for (auto _ : state) {
    WriteBenchArchive(name);
    // A rough floor of 100 bytes a page, 1,000,000 in all, that catches a run which wrote little
    // or nothing. It does not check the content; BM_ArchiveRead does that.
    if (std::filesystem::file_size(name) < static_cast<std::uintmax_t>(kPages) * 100)
      state.SkipWithError("The archive is too short for its pages.");
  }
  std::filesystem::remove(name);
  // The counter is per iteration: the library multiplies 10,000 pages by the number of iterations
  // and divides by the measured time.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ArchiveRead(benchmark::State& state) {
  EnsureQtApplication();
  const String name = BenchArchiveName();
  // Written before the loop, so that only reading is timed.
  WriteBenchArchive(name);
  for (auto _ : state) {
    // A new reader and device for each iteration, so opening the archive is part of the time and
    // Pages starts at 0.
    TppCustomArchiveReader reader(nullptr);
    reader.SetArchiveFileName(name);
    TCountingDevice device(nullptr);
    device.SetPublisher(reader.Publisher());
    reader.PrintToDevices();
    if (device.Pages != kPages) state.SkipWithError("Not every page came back whole.");
  }
  std::filesystem::remove(name);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

// The baseline: the page streams alone, in memory.
void BM_PageStreamsInMemory(benchmark::State& state) {
  EnsureQtApplication();
  for (auto _ : state) {
    TMemoryStream stream;
    // Filling the pages is timed here as it is in BM_ArchiveWrite, so the two include the same
    // page-building cost.
    for (Integer no = 1; no <= kPages; ++no) {
      TppPage page(nullptr);
      FillBenchPage(page, no);
      WriteComponent(stream, &page);
    }
    // Writing left the position at the end; reading has to start at the first page.
    stream.SetPosition(0);
    Integer whole = 0;
    for (Integer no = 1; no <= kPages; ++no) {
      std::unique_ptr<TComponent> page(ReadComponent(stream));
      // The cast is unchecked and relies on the loop above having written nothing but pages.
      if (static_cast<TppPage*>(page.get())->DrawCommandCount() == 62) ++whole;
    }
    if (whole != kPages) state.SkipWithError("Not every page came back whole.");
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

// A fixed count of three, since a single iteration already handles all 10,000 pages.
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageStreamsInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

