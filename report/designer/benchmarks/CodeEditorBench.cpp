// Showing a program coloured against the least it could cost: the same text put into the
// control plain and tokenized once. Both at 2,000 and 20,000 lines, to see the cost grow with
// the text and no faster. Before timing, the coloured control's characters in bold, italic and
// the string colour must be exactly those of the keyword, comment and string tokens the plain
// side's tokenizing finds, and the plain side must show the same text and tokens.
#include <benchmark/benchmark.h>

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/ApplicationEnd.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Strings.h"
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

// Characters shown as keywords, comments and strings.
struct Shares {
  long keywords = 0, comments = 0, strings = 0;
  bool operator==(const Shares&) const = default;
  std::string Text() const {
    return std::to_string(keywords) + " keyword, " + std::to_string(comments) + " comment, " +
           std::to_string(strings) + " string characters";
  }
};

// What the tokens should colour: keywords (and the type String) bold, comments italic, strings
// in their colour.
Shares TokenShares(const TraParser& parser) {
  Shares shares;
  for (int i = 0; i < parser.GetTokenCount(); ++i) {
    const TraToken& token = *parser.GetToken(i);
    const TraTokenType kind = token.TokenType();
    if (kind == ttComment) shares.comments += token.SourceLength();
    else if (kind == ttString) shares.strings += token.SourceLength();
    else if ((kind >= ttAnd && kind <= ttWhile) || (kind == ttType && SameText(token.GetText(), "String")))
      shares.keywords += token.SourceLength();
  }
  return shares;
}

// What the control shows coloured.
Shares DocumentShares(TraEdit& edit) {
  Shares shares;
  const QColor stringColour = ToQColor(edit.StringAttributes().Color);
  for (QTextBlock block = edit.Document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.fontItalic()) shares.comments += fragment.length();
      else if (format.fontWeight() == QFont::Bold) shares.keywords += fragment.length();
      else if (format.foreground().color() == stringColour) shares.strings += fragment.length();
    }
  return shares;
}

// The coloured side's text and token shares by size, for the plain side to match.
std::map<long, std::pair<String, Shares>>& ColouredRuns() {
  static std::map<long, std::pair<String, Shares>> runs;
  return runs;
}

void ColouredText(benchmark::State& state) {
  Host& host = Shared();
  const String text = Program(static_cast<int>(state.range(0)));
  host.edit->SetColoredText(text);
  TraParser parser;
  parser.SetDropComments(false);
  parser.SetStripQuotes(false);
  parser.Tokenize(host.edit->Text());
  const Shares expected = TokenShares(parser), shown = DocumentShares(*host.edit);
  if (!(shown == expected) || expected.keywords == 0 || expected.comments == 0 || expected.strings == 0) {
    state.SkipWithError(("shown " + shown.Text() + ", the tokens have " + expected.Text()).c_str());
    return;
  }
  ColouredRuns()[state.range(0)] = {host.edit->Text(), expected};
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
  if (auto coloured = ColouredRuns().find(state.range(0)); coloured != ColouredRuns().end())
    if (coloured->second.first != host.edit->Text() || !(coloured->second.second == TokenShares(parser)))
      state.SkipWithError("the plain side shows another text or finds other tokens than the coloured side");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(PlainTextAndOneTokenizing)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
