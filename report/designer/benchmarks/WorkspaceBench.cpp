// The workspace's paint against the least it could cost: a 1,000 by 4,000-pixel workspace of 20
// bands with grid 8 painted whole, against a loop that fills a picture of that size and sets the
// same dots; and a repaint of a 100 by 100 area of it, which should cost a small share of a
// whole paint. Outside the timed loops the pictures are compared: the whole paint must leave
// pixel for pixel the loop's picture, and the small repaint must restore its area, painted over
// beforehand, to the same.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/ApplicationEnd.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/Workspace.h"

namespace {

constexpr int kWidth = 1000, kHeight = 4000, kBands = 20, kBandHeight = 180, kGrid = 8, kDivider = 16;

struct Bench {
  std::unique_ptr<TForm> form;
  TppWorkspace* workspace = nullptr;
  Bench() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    workspace = new TppWorkspace(form.get());
    workspace->SetParent(form.get());
    workspace->SetBounds(0, 0, kWidth, kHeight);
    for (int i = 0; i < kBands; ++i) workspace->BandHeights()->Add(IntToStr(kBandHeight));
    form->Show();
    TestKit::ProcessMessages();
  }
};

Bench& Shared() {
  // Freed at the end of the window layer, while Qt still runs: not as a static after it.
  static Bench& bench = KeepForTheRun(std::make_unique<Bench>());
  return bench;
}

// The least a paint can do: the background filled and the grid's dots set in each band.
void FillAndDots(QImage& image) {
  image.fill(ColorToPixel(ColorToRGB(clWindow)));
  int top = 0;
  for (int band = 0; band < kBands; ++band) {
    for (int y = top; y <= top + kBandHeight && y < kHeight; y += kGrid) {
      auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      for (int x = 0; x < kWidth; x += kGrid) line[x] = 0xFF000000u;
    }
    top += kBandHeight + kDivider;
  }
}

// Whether the workspace shows pixel for pixel the loop's picture; fails the run when not.
bool ShowsLoopPicture(benchmark::State& state, Bench& bench) {
  QImage expected(kWidth, kHeight, QImage::Format_RGB32);
  FillAndDots(expected);
  const QImage shown = bench.workspace->BackingImage()->convertToFormat(QImage::Format_RGB32);
  if (shown == expected) return true;
  long differing = 0;
  if (shown.size() == expected.size())
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
  state.SkipWithError(("the workspace's picture (" + std::to_string(shown.width()) + "x" +
                       std::to_string(shown.height()) + ") differs from the loop's in " + std::to_string(differing) +
                       " pixels")
                          .c_str());
  return false;
}

void WorkspaceFullPaint(benchmark::State& state) {
  Bench& bench = Shared();
  for (auto _ : state) {
    bench.workspace->Repaint();
    benchmark::DoNotOptimize(bench.workspace->BackingImage()->constBits());
  }
  ShowsLoopPicture(state, bench);
}
BENCHMARK(WorkspaceFullPaint)->Unit(benchmark::kMillisecond);

void PlainLoopFillAndDots(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    FillAndDots(image);
    benchmark::DoNotOptimize(image.constBits());
  }
  // The workspace's whole paint shows the same picture.
  Bench& bench = Shared();
  bench.workspace->Repaint();
  ShowsLoopPicture(state, bench);
}
BENCHMARK(PlainLoopFillAndDots)->Unit(benchmark::kMillisecond);

void WorkspaceSmallRepaint(benchmark::State& state) {
  Bench& bench = Shared();
  const TRect area = Rect(450, 1950, 550, 2050);
  // The area painted over, then repainted alone, must come back as the whole paint left it.
  bench.workspace->Repaint();
  {
    QImage* backing = bench.workspace->BackingImage();
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) backing->setPixel(x, y, 0xFFFF0000u);
  }
  bench.workspace->InvalidateArea(area);
  bench.workspace->Update();
  if (!ShowsLoopPicture(state, bench)) return;
  for (auto _ : state) {
    bench.workspace->InvalidateArea(area);
    bench.workspace->Update();
    benchmark::DoNotOptimize(bench.workspace->BackingImage()->constBits());
  }
}
BENCHMARK(WorkspaceSmallRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
