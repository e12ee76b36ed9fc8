// Writing and reading a component stream of 100,000 components; reports components/second.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

constexpr int kComponents = 100000;

std::unique_ptr<TTestForm> BuildForm() {
  RegisterFixtureClasses();
  auto form = std::make_unique<TTestForm>(nullptr);
  form->SetName("Big");
  for (int i = 0; i < kComponents; ++i) {
    auto* c = new TTestComponent(form.get());
    // Appending, not "literal" + string: g++ 12 warns falsely on the latter at -O2.
    String name = "C";
    name += IntToStr(i);
    c->SetName(name);
    c->FCaption = "Caption ";
    c->FCaption += IntToStr(i);
    c->FCount = i;
    c->FAlign = alTop;
    c->FStyles = {fsBold};
  }
  return form;
}

void BM_WriteComponents(benchmark::State& state) {
  auto form = BuildForm();
  for (auto _ : state) {
    TMemoryStream stream;
    WriteComponent(stream, form.get());
    benchmark::DoNotOptimize(stream.Size());
  }
  state.counters["components/s"] =
      benchmark::Counter(static_cast<double>(kComponents) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteComponents)->Unit(benchmark::kMillisecond);

void BM_ReadComponents(benchmark::State& state) {
  TMemoryStream stream;
  {
    auto form = BuildForm();
    WriteComponent(stream, form.get());
  }
  for (auto _ : state) {
    stream.SetPosition(0);
    std::unique_ptr<TComponent> root(ReadComponent(stream));
    benchmark::DoNotOptimize(root->ComponentCount());
  }
  state.counters["components/s"] =
      benchmark::Counter(static_cast<double>(kComponents) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadComponents)->Unit(benchmark::kMillisecond);

}  // namespace
