// The ini reader on any text: what it reads it writes, and what it writes reads back the same;
// every key it lists is found.
#include <cstddef>
#include <cstdint>

#include "platform/runtime/IniDocument.h"
#include "platform/runtime/RuntimeStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  detail::IniDocument document;
  document.Parse(String(reinterpret_cast<const char*>(data), size));
  for (const String& section : document.Sections())
    for (const String& key : document.Keys(section))
      if (document.Find(section, key) == nullptr) __builtin_trap();
  const String written = document.Serialize();
  detail::IniDocument again;
  again.Parse(written);
  if (again.Serialize() != written) __builtin_trap();
  if (again.Sections() != document.Sections()) __builtin_trap();
  return 0;
}
