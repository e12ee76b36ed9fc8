// The code explorer's node states on a large report against the least such a pass costs: a
// report of 8 bands holding N labels, each with one compiled OnGetText handler, shown in the
// Events view's object tree; the states' Update (every node's programs and state) against one
// walk over the same tree after indexing the same handlers in a plain map. N runs at 200, 1,000,
// 2,000 and 5,000 to show how the time grows. Goal: at most 2x the plain walk. Measured (5
// interleaved repetitions, load 33 on 8 cores, CPU time): 0.80x at 1,000 and 1.27x at 5,000 (2.0x
// and 1.8x while the states and the handler index were node-based maps, an allocation a node).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/ApplicationEnd.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/code/CodeExplorerViews.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

struct ScriptedReport {
  TComponent owner{nullptr};
  TppReport* report = nullptr;
  TraCodeModule* module = nullptr;

  explicit ScriptedReport(int aLabels) {
    report = new TppReport(&owner);
    std::vector<TppBand*> bands;
    for (TppBand* band : std::initializer_list<TppBand*>{
             new TppTitleBand(&owner), new TppHeaderBand(&owner), new TppColumnHeaderBand(&owner),
             new TppDetailBand(&owner), new TppColumnFooterBand(&owner), new TppFooterBand(&owner),
             new TppSummaryBand(&owner), new TppPageStyle(&owner)}) {
      band->SetReport(report);
      bands.push_back(band);
    }
    module = TraCodeModule::CreateForReport(report);
    for (int i = 0; i < aLabels; ++i) {
      auto* label = new TppLabel(&owner);
      label->SetName("ppLabel" + IntToStr(i + 1));
      label->SetUserName("Label" + IntToStr(i + 1));
      label->SetBand(bands[static_cast<size_t>(i) % bands.size()]);
      TraEventHandler* handler = module->CreateEventHandler(label, "OnGetText");
      handler->SetSource(handler->GetSignature() + "begin\r\nend;");
    }
    module->CompileAll(false);
  }
};

struct Bench {
  std::unique_ptr<TForm> form;
  TraReportTreeView* tree = nullptr;
  std::unique_ptr<TppReportObjectTreeBuilder> builder;

  Bench() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApplication();
    RegisterReportClasses();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 400);
    tree = new TraReportTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(0, 0, 300, 400);
    tree->SetView(1);
    builder = std::make_unique<TppReportObjectTreeBuilder>(tree);
    builder->GroupsAsNodes = true;
    form->Show();
    TestKit::ProcessMessages();
  }
  ~Bench() {
    tree->SetReport(nullptr);
    builder.reset();
  }
};

Bench& Shared() {
  // Freed at the end of the window layer, while Qt still runs: not as a static after it.
  static Bench& bench = KeepForTheRun(std::make_unique<Bench>());
  return bench;
}

void NodeStates(benchmark::State& state) {
  Bench& bench = Shared();
  ScriptedReport scripted(static_cast<int>(state.range(0)));
  bench.tree->SetReport(scripted.report);
  TTreeNode* root = bench.tree->Items()->GetFirstNode();
  if (!root || bench.tree->GetNodeState(root) != 2) {
    state.SkipWithError("the report is not green");
    return;
  }
  for (auto _ : state) {
    bench.tree->RefreshStates();
    benchmark::DoNotOptimize(bench.tree->GetNodeState(root));
  }
  state.counters["handlers"] = scripted.module->GetEventHandlerCount();
  bench.tree->SetReport(nullptr);
}
BENCHMARK(NodeStates)->Arg(200)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The handlers put in a map by component, then every node of the tree looked up once by its
// object, which must find every handler compiled.
void PlainWalk(benchmark::State& state) {
  Bench& bench = Shared();
  ScriptedReport scripted(static_cast<int>(state.range(0)));
  bench.tree->SetReport(scripted.report);
  for (auto _ : state) {
    std::unordered_map<const TObject*, TraProgram*> byComponent;
    for (int i = 0; i < scripted.module->GetEventHandlerCount(); ++i) {
      auto* handler = static_cast<TraEventHandler*>(scripted.module->GetEventHandler(i));
      byComponent[handler->GetComponent()] = handler;
    }
    int compiled = 0;
    for (TTreeNode* node = bench.tree->Items()->GetFirstNode(); node; node = node->GetNext()) {
      auto it = byComponent.find(static_cast<const TObject*>(node->Data()));
      compiled += it != byComponent.end() && it->second->Compiled();
    }
    benchmark::DoNotOptimize(compiled);
    if (compiled != scripted.module->GetEventHandlerCount()) {
      state.SkipWithError("a handler's node was not found");
      break;
    }
  }
  bench.tree->SetReport(nullptr);
}
BENCHMARK(PlainWalk)->Arg(200)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
