// Worksheets.Count called late-bound by dispatch id against the same member called
// early-bound (by Call and through the typed interface): the cost of the platform's argument
// block and the result hand-back.
#include <benchmark/benchmark.h>

#include "platform/automation/Workbook.h"

namespace {

struct Fixture {
  ComPtr<Application> app = Application::Create();
  ComPtr<Worksheets> sheets;
  Fixture() {
    Variant book;
    DISPPARAMS none;
    app->WorkbooksView()->Invoke(kDispAdd, IID_NULL, 0, DISPATCH_METHOD, &none, &book, nullptr, nullptr);
    sheets = ServerCast<Workbook>(book.AsUnknown())->SheetsView();
  }
};

void BM_LateBoundCount(benchmark::State& state) {
  Fixture f;
  DISPPARAMS none;
  EXCEPINFO info;
  UINT argErr = 0;
  for (auto _ : state) {
    Variant count;
    f.sheets->Invoke(kDispCount, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &count, &info, &argErr);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_LateBoundCount)->Iterations(1000000);

void BM_EarlyBoundCount(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    Variant count;
    f.sheets->Call(kDispCount, DISPATCH_PROPERTYGET, {}, &count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_EarlyBoundCount)->Iterations(1000000);

void BM_TypedCount(benchmark::State& state) {
  Fixture f;
  Integer expected = 0;
  f.sheets->get_Count(&expected);
  if (expected != 3) std::abort();
  for (auto _ : state) {
    Integer count = 0;
    f.sheets->get_Count(&count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_TypedCount)->Iterations(1000000);

}  // namespace
