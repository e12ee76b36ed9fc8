// Format and FormatFloat against snprintf on the same values. snprintf rounds the binary value
// and groups no thousands, so it is the floor of the cost, not the same output.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Format.h"

namespace {

const double kValues[] = {0.0, 2.675, -1234.5, 1234567.891, 0.001, 99999999.995, 42.0, -0.5};
const String kName = "Employee";

void BM_Format(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    const double v = kValues[i++ % std::size(kValues)];
    benchmark::DoNotOptimize(Format("%d %s %.2f", static_cast<int>(i), kName, v));
  }
}
BENCHMARK(BM_Format);

void BM_SnprintfFormat(benchmark::State& state) {
  size_t i = 0;
  char buf[128];
  for (auto _ : state) {
    const double v = kValues[i++ % std::size(kValues)];
    const int n = std::snprintf(buf, sizeof buf, "%d %s %.2f", static_cast<int>(i), kName.c_str(), v);
    benchmark::DoNotOptimize(String(buf, static_cast<size_t>(n)));
  }
}
BENCHMARK(BM_SnprintfFormat);

void BM_FormatFloat(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormatFloat("#,##0.00", kValues[i++ % std::size(kValues)]));
}
BENCHMARK(BM_FormatFloat);

void BM_SnprintfFixed(benchmark::State& state) {
  size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    const int n = std::snprintf(buf, sizeof buf, "%.2f", kValues[i++ % std::size(kValues)]);
    benchmark::DoNotOptimize(String(buf, static_cast<size_t>(n)));
  }
}
BENCHMARK(BM_SnprintfFixed);

}  // namespace
