// TextOut + TextWidth through the canvas against the same work on QPainter directly.
#include <benchmark/benchmark.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <cstdlib>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/FontMapping.h"

namespace {

// The program's one application object, as every program of ours has it: never destroyed, so
// nothing of Qt's outlives it at exit.
void EnsureApp() { EnsureQtApplication(); }

constexpr int kCalls = 10000;

void CanvasTextOut(benchmark::State& state) {
  EnsureApp();
  TBitmap bitmap(400, 300);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName("Arial");
  canvas->Font()->SetSize(10);
  for (auto _ : state) {
    Integer total = 0;
    for (int i = 0; i < kCalls; ++i) {
      canvas->TextOut(i % 300, (i * 7) % 280, "Payroll 1234.56");
      total += canvas->TextWidth("Payroll 1234.56");
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(CanvasTextOut)->Unit(benchmark::kMillisecond);

void QPainterTextOut(benchmark::State& state) {
  EnsureApp();
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  const QFont qfont = MakeQFont(font);
  QPainter p(&image);
  p.setFont(qfont);
  const QFontMetrics fm(qfont, &image);
  const QString text = QStringLiteral("Payroll 1234.56");
  for (auto _ : state) {
    int total = 0;
    for (int i = 0; i < kCalls; ++i) {
      p.fillRect(QRect(i % 300, (i * 7) % 280, fm.horizontalAdvance(text), fm.height()), Qt::white);
      p.drawText(QPoint(i % 300, (i * 7) % 280 + fm.ascent()), text);
      total += fm.horizontalAdvance(text);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(QPainterTextOut)->Unit(benchmark::kMillisecond);

}  // namespace
