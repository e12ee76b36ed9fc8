// 100,000 numeric texts written as cell values late-bound and read back through Text under
// "#,##0.00", against the same texts read and formatted by the runtime's own routines in a
// plain loop. Both check what they produce.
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

void BM_ServerValuePutsAndTexts(benchmark::State& state) {
  const std::vector<String> texts = Inputs();
  for (auto _ : state) {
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
    if (Invoke(static_cast<IDispatch*>(last.AsUnknown()), kDispText, DISPATCH_PROPERTYGET, {}).AsString() != "1,224,988.25") {
      std::abort();
    }
    benchmark::DoNotOptimize(length);
  }
  state.counters["peak_kB"] = PeakKilobytes();
}
BENCHMARK(BM_ServerValuePutsAndTexts)->Unit(benchmark::kMillisecond);

void BM_RuntimeReadAndFormat(benchmark::State& state) {
  const std::vector<String> texts = Inputs();
  const TFormatSettings& fs = FormatSettings();
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(length);
  }
}
BENCHMARK(BM_RuntimeReadAndFormat)->Unit(benchmark::kMillisecond);

}  // namespace
