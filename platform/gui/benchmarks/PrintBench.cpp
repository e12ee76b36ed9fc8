// A 100-page text-only document sent to a CUPS queue: drawing, PDF writing and spooling.
// Needs a server with the test queues: CUPS_SERVER from `scripts/cups-test-daemon start`.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/gui/Application.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/PrintSpool.h"
#include "platform/gui/PrinterCanvas.h"

static void BM_HundredTextPagesToPlainQueue(benchmark::State& state) {
  // The program's one application object, shared with the canvas benchmarks.
  EnsureQtApplication();
  if (!GetPrinterQueueInfo("KovarPlain")) {
    state.SkipWithError("no queue KovarPlain: start scripts/cups-test-daemon and export CUPS_SERVER");
    return;
  }
  TPrinterCanvas dc("KovarPlain", "", DefaultDeviceMode("KovarPlain"));
  const Integer lineHeight = dc.DeviceCaps(LOGPIXELSY) / 6;
  for (auto _ : state) {
    dc.StartDoc({"Benchmark", ""});
    for (int page = 1; page <= 100; ++page) {
      dc.StartPage();
      dc.Font()->SetName("Courier New");
      dc.Font()->SetSize(10);
      for (int line = 0; line < 60; ++line)
        dc.TextOut(300, 300 + line * lineHeight,
                   "Page " + std::to_string(page) + " line " + std::to_string(line) + ": employee 00417 gross 2,345.67");
      dc.EndPage();
    }
    dc.EndDoc();
    if (!WaitForPrintJob("KovarPlain", dc.JobId(), 60000)) state.SkipWithError("the job did not complete");
  }
  state.counters["pages/s"] = benchmark::Counter(100.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HundredTextPagesToPlainQueue)->Unit(benchmark::kMillisecond)->UseRealTime();
