// The object outline of a large report against the least a tree of the same shape costs: a
// report of 20 bands (title, header, column header, six groups, detail, column footer, footer,
// summary, page style) holding N components, a tenth of them labels inside regions, built by
// the object tree builder; against filling a plain tree view with the same nodes, texts,
// pictures, data and open nodes (taken from the builder's own result, so both trees are checked
// equal before timing). N runs at 1,000 and 5,000 to show how the time grows. Goal: at most 2x
// the plain fill. Measured (5 interleaved repetitions, load 33 on 8 cores, CPU time): 1.81x at
// 1,000 and 1.70x at 5,000 (2.7x and 2.3x while each component's text went through three casts
// and its picture through a search of the class names).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/ApplicationEnd.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"

namespace {

constexpr int kGroups = 6;
constexpr int kRegionSize = 5;  // labels per region

// What a node shows, in tree order.
struct NodeShape {
  int Level = 0;
  String Text;
  Integer Image = -1;
  Integer Selected = -1;
  bool Expanded = false;
  void* Data = nullptr;
  bool operator==(const NodeShape&) const = default;
};

std::vector<NodeShape> Shape(TTreeView* aTree) {
  std::vector<NodeShape> shape;
  for (TTreeNode* node = aTree->Items()->GetFirstNode(); node; node = node->GetNext())
    shape.push_back({node->Level(), node->Text(), node->ImageIndex(), node->SelectedIndex(), node->Expanded(),
                     node->Data()});
  return shape;
}

// A report of 20 bands with aComponents components spread over them.
struct LargeReport {
  TComponent owner{nullptr};
  TppReport* report = nullptr;
  std::vector<TppBand*> bands;

  explicit LargeReport(int aComponents) {
    report = new TppReport(&owner);
    for (TppBand* band : std::initializer_list<TppBand*>{
             new TppTitleBand(&owner), new TppHeaderBand(&owner), new TppColumnHeaderBand(&owner),
             new TppDetailBand(&owner), new TppColumnFooterBand(&owner), new TppFooterBand(&owner),
             new TppSummaryBand(&owner), new TppPageStyle(&owner)}) {
      band->SetReport(report);
      bands.push_back(band);
    }
    for (int g = 0; g < kGroups; ++g) {
      auto* group = new TppGroup(&owner);
      group->SetReport(report);
      auto* header = new TppGroupHeaderBand(&owner);
      header->SetGroup(group);
      header->SetUserName("GroupHeader" + IntToStr(g));
      auto* footer = new TppGroupFooterBand(&owner);
      footer->SetGroup(group);
      footer->SetUserName("GroupFooter" + IntToStr(g));
      bands.push_back(header);
      bands.push_back(footer);
    }
    // Per band: a tenth of its components are labels in regions of five, the rest plain labels
    // and the regions themselves.
    const int perBand = aComponents / static_cast<int>(bands.size());
    const int inRegions = perBand / 10 / kRegionSize * kRegionSize;
    const int regions = inRegions / kRegionSize;
    int number = 0;
    for (TppBand* band : bands) {
      for (int r = 0; r < regions; ++r) {
        auto* region = new TppRegion(&owner);
        region->SetUserName("Region" + IntToStr(++number));
        region->SetBand(band);
        for (int i = 0; i < kRegionSize; ++i) {
          auto* label = new TppLabel(&owner);
          label->SetUserName("Label" + IntToStr(++number));
          label->SetRegion(region);
        }
      }
      for (int i = regions + inRegions; i < perBand; ++i) {
        auto* label = new TppLabel(&owner);
        label->SetUserName("Label" + IntToStr(++number));
        label->SetBand(band);
      }
    }
  }
};

struct Bench {
  std::unique_ptr<TForm> form;
  TppClassImageList* images = nullptr;
  TppReportTreeView* outline = nullptr;
  TTreeView* plain = nullptr;
  std::unique_ptr<TppReportObjectTreeBuilder> builder;

  Bench() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApplication();
    RegisterReportClasses();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 400);
    images = new TppClassImageList(form.get());
    outline = new TppReportTreeView(form.get());
    outline->SetParent(form.get());
    outline->SetBounds(0, 0, 300, 400);
    outline->SetClassImages(images);
    builder = std::make_unique<TppReportObjectTreeBuilder>(outline);
    plain = new TTreeView(form.get());
    plain->SetParent(form.get());
    plain->SetBounds(300, 0, 300, 400);
    plain->SetImages(images);
    form->Show();
    TestKit::ProcessMessages();
  }
  ~Bench() {
    outline->SetReport(nullptr);
    builder.reset();
  }
};

Bench& Shared() {
  // Freed at the end of the window layer, while Qt still runs: not as a static after it.
  static Bench& bench = KeepForTheRun(std::make_unique<Bench>());
  return bench;
}

// The builder's tree for the report, from scratch.
void ObjectOutline(benchmark::State& state) {
  Bench& bench = Shared();
  LargeReport large(static_cast<int>(state.range(0)));
  bench.outline->SetReport(large.report);
  // The report node, the 20 bands and every component.
  if (bench.outline->Items()->Count() != 21 + state.range(0)) {
    state.SkipWithError("the outline lacks nodes");
    return;
  }
  for (auto _ : state) {
    bench.outline->Rebuild();
    benchmark::DoNotOptimize(bench.outline->Items()->Count());
  }
  state.counters["nodes"] = bench.outline->Items()->Count();
  bench.outline->SetReport(nullptr);
}
BENCHMARK(ObjectOutline)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same nodes put into a plain tree view in one update.
void PlainTreeFill(benchmark::State& state) {
  Bench& bench = Shared();
  LargeReport large(static_cast<int>(state.range(0)));
  bench.outline->SetReport(large.report);
  const std::vector<NodeShape> expected = Shape(bench.outline);
  bench.outline->SetReport(nullptr);

  auto fill = [&] {
    TTreeNodes* items = bench.plain->Items();
    items->BeginUpdate();
    items->Clear();
    std::vector<TTreeNode*> parents;
    std::vector<TTreeNode*> opened;
    for (const NodeShape& n : expected) {
      parents.resize(static_cast<size_t>(n.Level));
      TTreeNode* node = items->AddChildObject(parents.empty() ? nullptr : parents.back(), n.Text, n.Data);
      node->SetImageIndex(n.Image);
      node->SetSelectedIndex(n.Selected);
      if (n.Expanded) opened.push_back(node);
      parents.push_back(node);
    }
    for (TTreeNode* node : opened) node->Expand(false);
    items->EndUpdate();
  };
  fill();
  if (Shape(bench.plain) != expected) {
    state.SkipWithError("the plain tree differs from the builder's");
    return;
  }
  for (auto _ : state) {
    fill();
    benchmark::DoNotOptimize(bench.plain->Items()->Count());
  }
  state.counters["nodes"] = bench.plain->Items()->Count();
  bench.plain->Items()->Clear();
}
BENCHMARK(PlainTreeFill)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
