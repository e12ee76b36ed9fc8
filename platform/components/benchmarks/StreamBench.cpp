// Writing and reading a component stream of 100,000 components; reports components/second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

constexpr int kComponents = 100000;

// Built as the reader builds a form: while its owner loads, an insert is told to the owner only.
// Outside loading every insert is told to every sibling, as the class library does, which makes
// 100,000 inserts quadratic: the set-up, not the stream, would then be what the run measures.
std::unique_ptr<TTestForm> BuildForm() {
  RegisterFixtureClasses();
  auto form = std::make_unique<TTestForm>(nullptr);
  form->SetName("Big");
  form->SetComponentState(csLoading, true);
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
  form->SetComponentState(csLoading, false);
  if (form->ComponentCount() != kComponents) {
    std::fprintf(stderr, "benchmark setup: the form has %d components\n", static_cast<int>(form->ComponentCount()));
    std::exit(1);
  }
  return form;
}

void BM_WriteComponents(benchmark::State& state) {
  auto form = BuildForm();
  for (auto _ : state) {
    TMemoryStream stream;
    WriteComponent(stream, form.get());
    benchmark::DoNotOptimize(stream.Size());
    if (stream.Size() < kComponents) state.SkipWithError("The stream is too short for the form.");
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
    if (root->ComponentCount() != kComponents) state.SkipWithError("The form read back lacks components.");
  }
  state.counters["components/s"] =
      benchmark::Counter(static_cast<double>(kComponents) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadComponents)->Unit(benchmark::kMillisecond);

}  // namespace
