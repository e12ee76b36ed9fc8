// A1 addresses on any text: a text that reads as a block writes an address that reads back as
// the same block, with and without '$' markers.
#include <cstddef>
#include <cstdint>

#include "platform/automation/CellAddress.h"
#include "platform/runtime/RuntimeStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const String text(reinterpret_cast<const char*>(data), size);
  auto block = ParseAddress(text);
  if (!block) return 0;
  if (block->top < 1 || block->top > block->bottom || block->bottom > kMaxRows || block->left < 1 ||
      block->left > block->right || block->right > kMaxColumns) {
    __builtin_trap();
  }
  for (bool absolute : {true, false}) {
    auto again = ParseAddress(FormatAddress(*block, absolute, absolute));
    if (!again || !(*again == *block)) __builtin_trap();
  }
  return 0;
}
