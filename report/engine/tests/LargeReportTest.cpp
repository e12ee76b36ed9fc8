// A report of many components: building it component by component and freeing it must not
// cost a walk over all of them per reset (every change resets the report), names stay unique
// and the page cache still registers every object when it is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/ProcessUsage.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Cache.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"

namespace {

// Five bands sharing the components; a tenth of them are labels inside regions of five. With
// aNamed the labels get user names of their own, otherwise the bands give them.
struct LargeReport {
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TppReport* report = new TppReport(owner.get());
  std::vector<TppComponent*> components;

  LargeReport(int aComponents, bool aNamed) {
    std::vector<TppBand*> bands;
    for (TppBand* band : std::initializer_list<TppBand*>{new TppTitleBand(owner.get()), new TppHeaderBand(owner.get()),
                                                         new TppDetailBand(owner.get()), new TppFooterBand(owner.get()),
                                                         new TppSummaryBand(owner.get())}) {
      band->SetReport(report);
      bands.push_back(band);
    }
    const int perBand = aComponents / static_cast<int>(bands.size());
    for (TppBand* band : bands) {
      TppRegion* region = nullptr;
      for (int i = 0; i < perBand; ++i) {
        if (i < perBand / 10 && i % 6 == 0) {
          region = new TppRegion(owner.get());
          Add(region, band, aNamed);
          continue;
        }
        auto* label = new TppLabel(owner.get());
        Add(label, band, aNamed);
        if (i < perBand / 10) label->SetRegion(region);
      }
    }
  }

  void Add(TppComponent* aComponent, TppBand* aBand, bool aNamed) {
    components.push_back(aComponent);
    if (aNamed) aComponent->SetUserName(aComponent->ClassName().substr(3) + IntToStr(static_cast<int>(components.size())));
    aComponent->SetBand(aBand);
  }
};

// CPU seconds of this thread to build and free a report of aComponents components.
double BuildAndFree(int aComponents, bool aNamed) {
  const double start = ThreadCpuSeconds();
  { LargeReport large(aComponents, aNamed); }
  return ThreadCpuSeconds() - start;
}

TEST(LargeReport, BuildingAndFreeingStaysWithinQuadraticGrowth) {
  EnsureGuiApplication();
  // The smaller report's best of two, against one run five times larger: 5 when linear, 25
  // when quadratic, 125 when cubic (as it was while every reset re-registered the page cache
  // with a search per object). Each new user name is still checked against every component,
  // a quadratic share with a small factor, so the bound sits between quadratic and cubic.
  const double small = std::min(BuildAndFree(1000, true), BuildAndFree(1000, true));
  const double large = BuildAndFree(5000, true);
  RecordProperty("cpu_1000_s", std::to_string(small));
  RecordProperty("cpu_5000_s", std::to_string(large));
  EXPECT_LT(large, 45 * small) << "1,000 components: " << small << " s, 5,000: " << large << " s";
}

TEST(LargeReport, NamesStayUniqueAndTheCacheRegistersEveryObjectWhenUsed) {
  EnsureGuiApplication();
  LargeReport large(300, false);
  std::set<String> names;
  for (TppComponent* component : large.components) names.insert(UpperCase(component->UserName()));
  EXPECT_EQ(names.size(), large.components.size());
  EXPECT_EQ(names.count(""), 0u);

  TppCacheManager* cache = large.report->CacheManager();
  ASSERT_NE(cache, nullptr);
  // The engine, the five bands and every component, in band order.
  ASSERT_EQ(cache->CacheableCount(), 1 + 5 + static_cast<int>(large.components.size()));
  EXPECT_EQ(cache->GetCacheable(0), large.report->Engine());
  EXPECT_EQ(cache->GetCacheable(cache->CacheableCount() - 1), large.components.back());
  // Slots follow the record sizes whatever the order the objects were registered in.
  for (int i = 0; i < cache->CacheableCount(); ++i) {
    TppCacheable* cacheable = cache->GetCacheable(i);
    EXPECT_EQ(cacheable->CacheStream(), cache->StreamOfSize(cacheable->CacheRecordSize()));
    EXPECT_LT(cacheable->CachePosition(), cacheable->CacheCount());
  }

  // A component freed after the cache was used leaves it; the next use registers the rest.
  TppComponent* last = large.components.back();
  large.components.pop_back();
  delete last;
  EXPECT_EQ(cache->CacheableCount(), 1 + 5 + static_cast<int>(large.components.size()));
  cache->SaveState(0);
  EXPECT_EQ(cache->LastSavedPage(), 0);
}

}  // namespace
