// Showing a program coloured against the least it could cost: the same text put into the
// control plain and tokenized once. Both at 2,000 and 20,000 lines, to see the cost grow with
// the text and no faster.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/ApplicationEnd.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/code/CodeEditor.h"
#include "report/script/Parser.h"

namespace {

// A procedure of the given number of lines, every kind of token on each body line.
String Program(int lines) {
  String text = "procedure Generated;\r\nvar\r\n  Total: Integer;\r\nbegin";
  for (int line = 4; line < lines - 1; ++line)
    text += "\r\n  if Total > " + IntToStr(line) + " then Total := Total + 1; { line " + IntToStr(line) +
            " } Caption := 'row';";
  return text + "\r\nend;";
}

struct Host {
  std::unique_ptr<TForm> form;
  TraEdit* edit = nullptr;
  Host() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureQtApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 400);
    edit = new TraEdit(form.get());
    edit->SetParent(form.get());
    edit->SetAlign(alClient);
    form->Show();
    TestKit::ProcessMessages();
  }
};

Host& Shared() {
  // Freed at the end of the window layer, while Qt still runs: not as a static after it.
  static Host& host = KeepForTheRun(std::make_unique<Host>());
  return host;
}

void ColouredText(benchmark::State& state) {
  Host& host = Shared();
  const String text = Program(static_cast<int>(state.range(0)));
  for (auto _ : state) host.edit->SetColoredText(text);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ColouredText)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void PlainTextAndOneTokenizing(benchmark::State& state) {
  Host& host = Shared();
  const String text = Program(static_cast<int>(state.range(0)));
  TraParser parser;
  parser.SetDropComments(false);
  parser.SetStripQuotes(false);
  for (auto _ : state) {
    host.edit->Lines()->SetText(text);
    parser.Tokenize(host.edit->Text());
    benchmark::DoNotOptimize(parser.GetTokenCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(PlainTextAndOneTokenizing)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
