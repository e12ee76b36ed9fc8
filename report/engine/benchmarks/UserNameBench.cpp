// Naming the components of a large report: N labels over the 20 bands of a report, each given
// its user name while it has no band yet (checked against its owner's components), then all
// renamed once inside their bands (checked against the report's bands, objects and groups).
// Against the least such a check can cost: inserting the same names, folded to one case, into
// a plain hash set, each after a look-up. N runs at 1,000, 5,000 and 10,000: the time should
// grow like N, so the 10,000 run near ten times the 1,000 one. With a print server (CUPS_SERVER), the
// captions are measured on the report's printer: "server_requests" counts what that asked.
// Beside them, N unnamed labels added one by one as the designer adds them, each given the
// first free component name and user name, and N more named outside any band (checked
// against the user names of the owner's components). And N captions measured again, as the
// designer sizes its labels once more (checked: every label keeps the width it was given, and
// a longer number is wider), against shaping each caption once with Qt's metrics.
// Measured (release, core 7 alone, 10 interleaved repetitions, machine at load 35-38): 10,000
// labels take 17-22 times the CPU of 1,000 (median 289 ms against 16.8 ms; 16.6 times at a lighter
// load before the numbered names and component numbers were kept only from the first question
// about them). By instructions (callgrind) the same runs stand at 6.2 times: the rest is memory.
// Per label, the index's look-ups (reading pending names, unlisting, finding) cost 14-21 times
// as much at 10,000 as at 1,000, and the allocator about 60 times as much, with the kernel
// clearing fresh pages for it: the labels of one repetition are freed, and their memory given
// back, before the next.
#include <benchmark/benchmark.h>

#include <QtGui/QFontMetrics>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/PrinterQueues.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/Text.h"

namespace {

constexpr int kGroups = 6;

void Prepare() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApplication();
    RegisterReportClasses();
    return true;
  }();
  (void)ready;
}

std::vector<TppBand*> MakeBands(TComponent* aOwner, TppReport* aReport) {
  std::vector<TppBand*> bands;
  for (TppBand* band : std::initializer_list<TppBand*>{
           new TppTitleBand(aOwner), new TppHeaderBand(aOwner), new TppColumnHeaderBand(aOwner),
           new TppDetailBand(aOwner), new TppColumnFooterBand(aOwner), new TppFooterBand(aOwner),
           new TppSummaryBand(aOwner), new TppPageStyle(aOwner)}) {
    band->SetReport(aReport);
    bands.push_back(band);
  }
  for (int g = 0; g < kGroups; ++g) {
    auto* group = new TppGroup(aOwner);
    group->SetReport(aReport);
    auto* header = new TppGroupHeaderBand(aOwner);
    header->SetGroup(group);
    auto* footer = new TppGroupFooterBand(aOwner);
    footer->SetGroup(group);
    bands.push_back(header);
    bands.push_back(footer);
  }
  return bands;
}

void ReportUserNames(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  const long requests = PrintServerRequests();
  for (auto _ : state) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* report = new TppReport(owner.get());
    const std::vector<TppBand*> bands = MakeBands(owner.get(), report);
    std::vector<TppLabel*> labels;
    labels.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto* label = new TppLabel(owner.get());
      label->SetUserName("Label" + IntToStr(i + 1));
      label->SetBand(bands[static_cast<std::size_t>(i) % bands.size()]);
      labels.push_back(label);
    }
    for (int i = 0; i < count; ++i) labels[static_cast<std::size_t>(i)]->SetUserName("Field" + IntToStr(i + 1));
    if (report->FindUserName("field" + IntToStr(count)) != labels.back()) {
      state.SkipWithError("the last label is not found by its name");
      return;
    }
    state.PauseTiming();
    owner.reset();
    state.ResumeTiming();
  }
  state.counters["names"] = 2.0 * count;
  // Measuring the captions on the report's printer asks the print server once per printer.
  state.counters["server_requests"] = static_cast<double>(PrintServerRequests() - requests);
}
BENCHMARK(ReportUserNames)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void AddUnnamedLabels(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* report = new TppReport(owner.get());
    const std::vector<TppBand*> bands = MakeBands(owner.get(), report);
    TppLabel* last = nullptr;
    for (int i = 0; i < count; ++i) {
      last = dynamic_cast<TppLabel*>(ppCreateReportComponent(report, TppLabel::StaticClass()));
      if (!last) {
        state.SkipWithError("no label made");
        return;
      }
      last->SetBand(bands[static_cast<std::size_t>(i) % bands.size()]);
    }
    const String number = IntToStr(count);
    if (last->Name() != "ppLabel" + number || last->UserName() != "Label" + number ||
        report->FindUserName("label" + number) != last) {
      state.SkipWithError("the last label is not named by its number");
      return;
    }
    state.PauseTiming();
    owner.reset();
    state.ResumeTiming();
  }
  state.counters["names"] = 2.0 * count;
}
BENCHMARK(AddUnnamedLabels)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void NameLabelsOutsideBands(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto owner = std::make_unique<TComponent>(nullptr);
    TppLabel* last = nullptr;
    for (int i = 0; i < count; ++i) {
      last = new TppLabel(owner.get());
      String name;
      last->MakeUniqueUserName(last, name);
      last->SetUserName(name);
    }
    if (last->UserName() != "Label" + IntToStr(count)) {
      state.SkipWithError("the last label is not named by its number");
      return;
    }
    state.PauseTiming();
    owner.reset();
    state.ResumeTiming();
  }
  state.counters["names"] = static_cast<double>(count);
}
BENCHMARK(NameLabelsOutsideBands)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Each label's width after sizing must stay as it was, and a label with more digits is wider.
bool WidthsHold(benchmark::State& state, const std::vector<TppLabel*>& labels, const std::vector<Integer>& widths) {
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i]->mmWidth() != widths[i] || widths[i] <= 0) {
      state.SkipWithError(("label " + std::to_string(i + 1) + " is " + std::to_string(labels[i]->mmWidth()) +
                           " wide, not " + std::to_string(widths[i]))
                              .c_str());
      return false;
    }
  if (labels.size() >= 10 && widths[9] <= widths[0]) {
    state.SkipWithError("Field10 is no wider than Field1");
    return false;
  }
  return true;
}

void RemeasureCaptions(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* report = new TppReport(owner.get());
  const std::vector<TppBand*> bands = MakeBands(owner.get(), report);
  std::vector<TppLabel*> labels;
  std::vector<Integer> widths;
  for (int i = 0; i < count; ++i) {
    auto* label = new TppLabel(owner.get());
    label->SetBand(bands[static_cast<std::size_t>(i) % bands.size()]);
    label->SetUserName("Field" + IntToStr(i + 1));
    labels.push_back(label);
    widths.push_back(label->mmWidth());
  }
  if (!WidthsHold(state, labels, widths)) return;
  for (auto _ : state)
    for (TppLabel* label : labels) label->AdjustBounds();
  WidthsHold(state, labels, widths);
  state.counters["captions"] = count;
}
BENCHMARK(RemeasureCaptions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same captions shaped once each by Qt's metrics in the labels' font: what each measure
// cost when none was kept.
void ShapeCaptions(benchmark::State& state) {
  Prepare();
  const int count = static_cast<int>(state.range(0));
  TppLabel label(nullptr);
  const QFontMetrics metrics(MakeQFont(*label.Font()));
  std::vector<QString> captions;
  for (int i = 0; i < count; ++i) captions.push_back(QString::fromStdString("Field" + IntToStr(i + 1)));
  std::vector<int> advances(captions.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < captions.size(); ++i) advances[i] = metrics.horizontalAdvance(captions[i]);
    benchmark::DoNotOptimize(advances.data());
  }
  for (std::size_t i = 0; i < advances.size(); ++i)
    if (advances[i] <= 0 || (i >= 9 && advances[i] <= advances[0])) {
      state.SkipWithError(("caption " + std::to_string(i + 1) + " measures " + std::to_string(advances[i])).c_str());
      return;
    }
  state.counters["captions"] = count;
}
BENCHMARK(ShapeCaptions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same 2N names, each looked up folded and then inserted into a hash set.
void HashSetNames(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::unordered_set<String> names;
    for (const char* base : {"Label", "Field"})
      for (int i = 0; i < count; ++i) {
        String folded = AnsiLowerCase(base + IntToStr(i + 1));
        if (names.count(folded)) state.SkipWithError("a name twice");
        names.insert(std::move(folded));
      }
    benchmark::DoNotOptimize(names.size());
  }
  state.counters["names"] = 2.0 * count;
}
BENCHMARK(HashSetNames)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
