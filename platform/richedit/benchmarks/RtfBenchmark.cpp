// A 1 MB RTF document read, paged over A4 pages and written back.
#include <benchmark/benchmark.h>

#include <QtGui/QTextDocument>
#include <string>

#include "platform/gui/Application.h"
#include "platform/richedit/benchmarks/MegabyteOfRtf.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

namespace {

void ReadPageWrite(benchmark::State& state) {
  EnsureQtApplication();
  const std::string rtf = MegabyteOfRtf();
  // A4 with 2 cm margins: 11906 × 16838 twips less 1134 on every side.
  const QRect text = PageTextRectTwips(11906, 16838, 1134, 1134, 1134, 1134);
  std::size_t pages = 0, written = 0;
  for (auto _ : state) {
    QTextDocument doc;
    LoadRtf(rtf, doc);
    pages = TRichPaginator(doc).PageStarts(text.width(), text.height()).size();
    written = WriteRtf(doc).size();
  }
  state.counters["bytes"] = static_cast<double>(rtf.size());
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["written"] = static_cast<double>(written);
}
BENCHMARK(ReadPageWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
