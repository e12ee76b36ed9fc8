// Making and freeing 10,000 kept pages of 25 texts each, as a preview closing on a large
// report does: every text is linked to the band that printed it, so one band holds the links of
// a quarter of a million commands and each freed command takes its link off the band. The
// baseline makes and frees the same pages and texts without the band. Reports pages per second
// for making and freeing, and the CPU milliseconds of the freeing alone ("free_ms"); the two
// should stay within 1.5x of each other whatever the page count.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"

namespace {

constexpr Integer kPages = 10000;
constexpr Integer kTextsPerPage = 25;

// Pages of texts, each text told of the band when one is given.
std::vector<std::unique_ptr<TppPage>> MakePages(TppCommunicator* aBand) {
  std::vector<std::unique_ptr<TppPage>> pages;
  pages.reserve(kPages);
  for (Integer no = 1; no <= kPages; ++no) {
    auto page = std::make_unique<TppPage>(nullptr);
    page->SetAbsolutePageNo(no);
    for (Integer row = 0; row < kTextsPerPage; ++row) {
      auto* text = new TppDrawText(nullptr);
      text->SetTop(10000 + row * 5000);
      text->SetPage(page.get());
      if (aBand) text->SetBand(aBand);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

void MakeAndFree(benchmark::State& state, bool linked) {
  TppCommunicator band(nullptr);
  double freeing = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<TppPage>> pages = MakePages(linked ? &band : nullptr);
    if (linked && band.NotifyCount() != kPages * kTextsPerPage) state.SkipWithError("A text is not linked.");
    const double start = ProcessCpuSeconds();
    pages.clear();  // the first page first, as the preview frees its cache
    freeing += ProcessCpuSeconds() - start;
    if (band.NotifyCount() != 0) state.SkipWithError("A freed text is still linked.");
  }
  if (state.iterations() > 0) state.counters["free_ms"] = 1000 * freeing / static_cast<double>(state.iterations());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PagesLinkedToTheirBand(benchmark::State& state) { MakeAndFree(state, true); }
void BM_PlainPages(benchmark::State& state) { MakeAndFree(state, false); }

}  // namespace

BENCHMARK(BM_PagesLinkedToTheirBand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainPages)->Unit(benchmark::kMillisecond)->Iterations(3);
