// Feeds arbitrary text to the tokenizer and the compiler, and runs what compiles (the
// language has no loops yet, so every run ends). A compile must never raise; a run may raise
// only the variant conversion errors; leaks and undefined behaviour show under the sanitizers.
#include <cstddef>
#include <cstdint>

#include "report/script/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String source(reinterpret_cast<const char*>(data), size);
  TraParser parser;
  parser.SetDropComments(false);
  parser.SetStripQuotes(false);
  parser.Tokenize(source);

  TraProgram program;
  program.SetSource(source);
  program.CompileSource();
  if (!program.Compiled()) return 0;
  try {
    program.Execute();
    program.Execute();
  } catch (const EVariantError&) {
  }
  return 0;
}
