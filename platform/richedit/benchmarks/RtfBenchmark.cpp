// A 1 MB RTF document read, paged over A4 pages and written back.
#include <benchmark/benchmark.h>

#include <QtGui/QTextDocument>
#include <string>

#include "platform/gui/Application.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::string MegabyteOfRtf() {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl ;\\red200\\green0\\blue0;}\r\n";
  for (int i = 0; rtf.size() < 1024 * 1024; ++i) {
    rtf += "\\pard\\li360\\sa120\\tx2880\\tqr\\tx5760 \\plain\\f0\\fs20 Employee " + IntToStr(i) +
           "\\tab {\\b Gross}\\tab 1\\'a0234,56 \\'80\\par\r\n";
    if (i % 10 == 0)
      rtf += "\\pard\\qj\\plain\\f1\\fs24 Notes on the pay period: {\\i overtime}, {\\cf1 deductions} and "
             "allowances as agreed, with the tax office's letter \\u8364? attached to the file.\\par\r\n";
  }
  return rtf + "}";
}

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
