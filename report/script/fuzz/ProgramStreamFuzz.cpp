// Feeds arbitrary bytes to a code module as the data of its ProgramStream property. Reading
// either succeeds or raises EReadError, keeping the programs read before; what was read is
// written, read into a second module and written again, and both writes must be the same bytes
// (the same programs in the same lists). Leaks and undefined behaviour show under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/Exceptions.h"
#include "report/script/CodeModule.h"
#include "report/script/ProgramStream.h"
#include "report/script/ScriptStartup.h"

namespace {

void Write(TraCodeModule& aModule, TMemoryStream& aStream) { raWriteProgramStream(aModule.StreamOrder(), aStream); }

void ReadInto(TraCodeModule& aModule, TStream& aStream) {
  raReadProgramStream(aStream, [&aModule](TraProgram* program) { program->SetCodeModule(&aModule); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeScriptLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream input;
  if (size > 0) input.WriteBuffer(data, static_cast<Integer>(size));
  input.SetPosition(0);
  TraCodeModule module(nullptr);
  try {
    ReadInto(module, input);
  } catch (const EReadError&) {
    // What was read before the fault stays in the module.
  }
  TMemoryStream first;
  Write(module, first);
  first.SetPosition(0);
  TraCodeModule again(nullptr);
  try {
    ReadInto(again, first);
  } catch (const EReadError&) {
    std::abort();  // what the module wrote must read
  }
  TMemoryStream second;
  Write(again, second);
  if (first.Size() != second.Size() || std::memcmp(first.Memory(), second.Memory(), static_cast<std::size_t>(first.Size())) != 0)
    std::abort();
  return 0;
}
