// Making and freeing 10,000 kept pages of 25 texts each, as a preview closing on a large
// report does: every text is linked to the band that printed it, so one band holds the links of
// a quarter of a million commands and each freed command takes its link off the band. The
// baseline makes and frees the same pages and texts without the band. Reports pages per second
// for making and freeing, and the CPU milliseconds of the freeing alone ("free_ms"); the two
// should stay within 1.5x of each other whatever the page count.
// The two "InArena" runs repeat both with the allocator taken out of the freeing: while they
// run, operator new hands out memory from a bump arena and operator delete gives nothing back,
// so their free_ms is the program's own work of freeing (destructors, unlinking) alone, and
// the gap between the two ratios is the allocator's (glibc's free and its consolidation).
#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"

namespace {

// The arena: reserved address space, handed out in 16-byte steps while on, never reused, so
// nothing made in it is ever overwritten. Zero-initialised before any code runs.
struct TBumpArena {
  char* base;
  std::size_t size;
  std::atomic<std::size_t> used;
  std::atomic<bool> on;
};
TBumpArena gArena;

bool InArena(const void* p) {
  return gArena.base && p >= gArena.base && p < gArena.base + gArena.size;
}

}  // namespace

void* operator new(std::size_t n) {
  if (gArena.on.load(std::memory_order_relaxed)) {
    const std::size_t step = (n + 15) & ~std::size_t{15};
    const std::size_t at = gArena.used.fetch_add(step);
    if (at + step <= gArena.size) return gArena.base + at;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (!InArena(p)) std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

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

// Switches the arena on for its scope; the first use reserves 64 GB of address space, of which
// only what is handed out is ever touched.
struct ArenaScope {
  ArenaScope() {
    if (!gArena.base) {
      constexpr std::size_t kReserved = std::size_t{64} << 30;
      void* p = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p == MAP_FAILED) std::abort();
      gArena.size = kReserved;
      gArena.base = static_cast<char*>(p);
    }
    gArena.on = true;
  }
  ~ArenaScope() { gArena.on = false; }
};

void MakeAndFree(benchmark::State& state, bool linked, bool inArena) {
  double freeing = 0;
  for (auto _ : state) {
    std::unique_ptr<ArenaScope> arena(inArena ? new ArenaScope : nullptr);
    TppCommunicator band(nullptr);
    std::vector<std::unique_ptr<TppPage>> pages = MakePages(linked ? &band : nullptr);
    if (linked && band.NotifyCount() != kPages * kTextsPerPage) state.SkipWithError("A text is not linked.");
    const double start = ProcessCpuSeconds();
    pages.clear();  // the first page first, as the preview frees its cache
    freeing += ProcessCpuSeconds() - start;
    if (band.NotifyCount() != 0) state.SkipWithError("A freed text is still linked.");
  }
  if (state.iterations() > 0) state.counters["free_ms"] = 1000 * freeing / static_cast<double>(state.iterations());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
  if (inArena) state.counters["arena_MB"] = static_cast<double>(gArena.used.load() >> 20);
}

void BM_PagesLinkedToTheirBand(benchmark::State& state) { MakeAndFree(state, true, false); }
void BM_PlainPages(benchmark::State& state) { MakeAndFree(state, false, false); }
void BM_PagesLinkedToTheirBandInArena(benchmark::State& state) { MakeAndFree(state, true, true); }
void BM_PlainPagesInArena(benchmark::State& state) { MakeAndFree(state, false, true); }

}  // namespace

BENCHMARK(BM_PagesLinkedToTheirBand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainPages)->Unit(benchmark::kMillisecond)->Iterations(3);
// One round each: the arena never gives memory back, about 360 MB a round.
BENCHMARK(BM_PagesLinkedToTheirBandInArena)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainPagesInArena)->Unit(benchmark::kMillisecond)->Iterations(1);
