// Feeds arbitrary text to the tokenizer with both switches on (as the compiler reads) and with
// both off (as the code editor reads). With both off, the tokens' spans follow one another
// through the text with only blanks between them, every token's text is its span (a number's
// text stays empty), and every error token is also in the token list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "report/script/Parser.h"
#include "report/script/ScriptStartup.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeScriptLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String source(reinterpret_cast<const char*>(data), size);
  TraParser compiling;
  compiling.Tokenize(source);

  TraParser editing;
  editing.SetDropComments(false);
  editing.SetStripQuotes(false);
  editing.Tokenize(source);
  std::size_t position = 0;
  for (int i = 0; i < editing.GetTokenCount(); ++i) {
    const TraToken* token = editing.GetToken(i);
    Check(token->SourceOffset() >= 0 && token->SourceLength() > 0);
    const auto offset = static_cast<std::size_t>(token->SourceOffset());
    const auto length = static_cast<std::size_t>(token->SourceLength());
    Check(offset >= position && offset + length <= size);
    for (std::size_t at = position; at < offset; ++at) Check(IsBlank(source[at]));
    if (token->TokenType() == ttNumber) Check(token->GetText().empty());
    else Check(token->GetText() == source.substr(offset, length));
    position = offset + length;
  }
  for (std::size_t at = position; at < size; ++at) Check(IsBlank(source[at]));

  for (const TraParser* parser : {&compiling, &editing}) {
    for (int e = 0; e < parser->GetErrorCount(); ++e) {
      bool listed = false;
      for (int i = 0; i < parser->GetTokenCount() && !listed; ++i) listed = parser->GetToken(i) == parser->GetErrorToken(e);
      Check(listed);
    }
  }
  return 0;
}
