// 100,000 numeric texts written as cell values late-bound and read back through Text under
// "#,##0.00", against the same texts read and formatted by the runtime's own routines in a
// plain loop, in turn in one run. Both check what they produce. Goal: within 2 times the loop;
// release build, machine at load 40-42: 2.61-2.86. Most of the difference is the late-bound
// calls themselves (an argument block, a range object and a result per put and per read) and
// the cell store's inserts, which the loop has none of.
#include <benchmark/benchmark.h>

#include <fstream>

#include "platform/automation/Range.h"
#include "platform/automation/benchmarks/BenchSupport.h"
#include "platform/runtime/FloatFormat.h"

namespace {

constexpr int kCells = 100000;

std::vector<String> Inputs() {
  std::vector<String> texts;
  texts.reserve(kCells);
  for (int i = 0; i < kCells; ++i) texts.push_back(FormatFloat("0.00", i * 12.25 + 0.5));
  return texts;
}

// The cells written late-bound and read back through Text; answers the texts' total length.
size_t ServerPutsAndTexts(const std::vector<String>& texts) {
  ComPtr<Application> app = Application::Create();
  Variant book = Invoke(app->WorkbooksView().Get(), kDispAdd, DISPATCH_METHOD, {});
  auto sheet = ServerCast<Workbook>(book.AsUnknown())->ViewOf(ServerCast<Workbook>(book.AsUnknown())->Model()->activeSheet);
  Variant cells = Invoke(sheet.Get(), kDispCells, DISPATCH_PROPERTYGET, {});
  IDispatch* all = static_cast<IDispatch*>(cells.AsUnknown());
  Variant column = Invoke(static_cast<IDispatch*>(Invoke(all, kDispItem, DISPATCH_PROPERTYGET, {1, 1}).AsUnknown()),
                          kDispEntireColumn, DISPATCH_PROPERTYGET, {});
  Invoke(static_cast<IDispatch*>(column.AsUnknown()), kDispNumberFormat, DISPATCH_PROPERTYPUT, {Variant("#,##0.00")});
  for (int i = 0; i < kCells; ++i) {
    Variant cell = Invoke(all, kDispItem, DISPATCH_PROPERTYGET, {i + 1, 1});
    Invoke(static_cast<IDispatch*>(cell.AsUnknown()), kDispValue, DISPATCH_PROPERTYPUT, {Variant(texts[i])});
  }
  size_t length = 0;
  for (int i = 0; i < kCells; ++i) {
    Variant cell = Invoke(all, kDispItem, DISPATCH_PROPERTYGET, {i + 1, 1});
    length += Invoke(static_cast<IDispatch*>(cell.AsUnknown()), kDispText, DISPATCH_PROPERTYGET, {}).AsWideString().size();
  }
  Variant last = Invoke(all, kDispItem, DISPATCH_PROPERTYGET, {kCells, 1});
  if (Invoke(static_cast<IDispatch*>(last.AsUnknown()), kDispText, DISPATCH_PROPERTYGET, {}).AsString() != "1,224,988.25")
    std::abort();
  return length;
}

// The same texts read and formatted by the runtime's own routines; answers the same length.
size_t RuntimeReadAndFormat(const std::vector<String>& texts) {
  const TFormatSettings& fs = FormatSettings();
  std::vector<Extended> values(kCells);
  for (int i = 0; i < kCells; ++i) {
    if (!TextToFloat(texts[i], values[i], fs)) std::abort();
  }
  size_t length = 0;
  String last;
  for (int i = 0; i < kCells; ++i) {
    last = FormatFloat("#,##0.00", values[i], fs);
    length += last.size();
  }
  if (last != "1,224,988.25") std::abort();
  return length;
}

// The server and the plain loop in turn in each iteration, so a shared machine's load falls on
// both alike; the ratio is the server's processor time over the loop's, and both must give the
// same total length of text.
void BM_ServerPutsAndTextsAgainstRuntimeLoop(benchmark::State& state) {
  const std::vector<String> texts = Inputs();
  double serverSeconds = 0, loopSeconds = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    const size_t server = ServerPutsAndTexts(texts);
    serverSeconds += ThreadCpuSeconds() - start;
    start = ThreadCpuSeconds();
    const size_t loop = RuntimeReadAndFormat(texts);
    loopSeconds += ThreadCpuSeconds() - start;
    if (server != loop) state.SkipWithError("The server's texts differ from the runtime's.");
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["server_ms"] = serverSeconds / runs * 1000;
  state.counters["loop_ms"] = loopSeconds / runs * 1000;
  state.counters["ratio"] = serverSeconds / loopSeconds;
  state.counters["peak_kB"] = PeakKilobytes();
}
BENCHMARK(BM_ServerPutsAndTextsAgainstRuntimeLoop)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
