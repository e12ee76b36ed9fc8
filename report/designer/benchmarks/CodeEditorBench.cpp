// Showing a program coloured against the least it could cost: the same text put into the
// control plain and tokenized once. Both at 2,000 and 20,000 lines, to see the cost grow with
// the text and no faster. Before timing, the coloured control's characters in bold, italic and
// the string colour must be, place by place, those of the keyword, comment and string tokens the
// plain side's tokenizing finds, and the plain side must show the same text and tokens.
#include <benchmark/benchmark.h>

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// What each character of the document shows as: 'k' a keyword, 'c' a comment, 's' a string,
// '.' anything else.
using Kinds = std::string;

// Where the tokens should colour: keywords (and the type String) bold, comments italic, strings
// in their colour. Offsets in the text count a line break as two characters, the document as one.
Kinds TokenKinds(const TraParser& parser, const String& text, int documentLength) {
  std::vector<int> documentPosition(text.size() + 1);
  int position = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    documentPosition[i] = position;
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) ++position;
  }
  documentPosition[text.size()] = position;
  Kinds kinds(static_cast<std::size_t>(std::max(documentLength, position)), '.');
  for (int i = 0; i < parser.GetTokenCount(); ++i) {
    const TraToken& token = *parser.GetToken(i);
    const TraTokenType kind = token.TokenType();
    char mark = 0;
    if (kind == ttComment) mark = 'c';
    else if (kind == ttString) mark = 's';
    else if ((kind >= ttAnd && kind <= ttWhile) || (kind == ttType && SameText(token.GetText(), "String"))) mark = 'k';
    if (!mark) continue;
    const std::size_t from = static_cast<std::size_t>(token.SourceOffset());
    const std::size_t to = std::min(text.size(), from + static_cast<std::size_t>(token.SourceLength()));
    for (std::size_t c = from; c < to; ++c)
      if (text[c] != '\r' && text[c] != '\n') kinds[static_cast<std::size_t>(documentPosition[c])] = mark;
  }
  return kinds;
}

// Where the control shows colour.
Kinds DocumentKinds(TraEdit& edit) {
  const QColor stringColour = ToQColor(edit.StringAttributes().Color);
  Kinds kinds(static_cast<std::size_t>(edit.Document()->characterCount()), '.');
  for (QTextBlock block = edit.Document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      char mark = 0;
      if (format.fontItalic()) mark = 'c';
      else if (format.fontWeight() == QFont::Bold) mark = 'k';
      else if (format.foreground().color() == stringColour) mark = 's';
      if (!mark) continue;
      for (int c = fragment.position(); c < fragment.position() + fragment.length(); ++c)
        if (c >= 0 && static_cast<std::size_t>(c) < kinds.size()) kinds[static_cast<std::size_t>(c)] = mark;
    }
  return kinds;
}

// The first place two maps of kinds differ, or -1.
long FirstDifference(const Kinds& a, const Kinds& b) {
  const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return x == a.end() && y == b.end() ? -1 : static_cast<long>(x - a.begin());
}
// How many characters show as the kind.
long CountOf(const Kinds& kinds, char mark) { return static_cast<long>(std::count(kinds.begin(), kinds.end(), mark)); }

// The coloured side's text and where its tokens are, by size, for the plain side to match.
std::map<long, std::pair<String, Kinds>>& ColouredRuns() {
  static std::map<long, std::pair<String, Kinds>> runs;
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
  const Kinds shown = DocumentKinds(*host.edit);
  const Kinds expected = TokenKinds(parser, host.edit->Text(), static_cast<int>(shown.size()));
  if (const long at = FirstDifference(shown, expected);
      at >= 0 || CountOf(expected, 'k') == 0 || CountOf(expected, 'c') == 0 || CountOf(expected, 's') == 0) {
    const auto kindAt = [at](const Kinds& kinds) {
      return at >= 0 && static_cast<std::size_t>(at) < kinds.size() ? std::string(1, kinds[static_cast<std::size_t>(at)]) : "-";
    };
    state.SkipWithError(("at document position " + std::to_string(at) + " the control shows '" + kindAt(shown) +
                         "', the tokens '" + kindAt(expected) + "'; the tokens have " +
                         std::to_string(CountOf(expected, 'k')) + " keyword, " + std::to_string(CountOf(expected, 'c')) +
                         " comment, " + std::to_string(CountOf(expected, 's')) + " string characters")
                            .c_str());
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
    if (coloured->second.first != host.edit->Text() ||
        coloured->second.second !=
            TokenKinds(parser, host.edit->Text(), static_cast<int>(coloured->second.second.size())))
      state.SkipWithError("the plain side shows another text or finds other tokens than the coloured side");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(PlainTextAndOneTokenizing)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
