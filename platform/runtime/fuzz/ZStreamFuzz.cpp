// The decompression stream on any bytes: it reads, seeks and restarts or raises its error.
// Data it compressed itself comes back unchanged.
#include <cstddef>
#include <cstdint>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RuntimeStartup.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/ZStreams.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const String input(reinterpret_cast<const char*>(data), size);
  try {
    TStringStream source(input);
    TDecompressionStream z(source);
    char buffer[512];
    Int64 total = 0;
    for (int i = 0; i < 64; ++i) {
      // Sizes run from 1 to 512 and wrap: with 510 input bytes the reads ask for 511, 512, 1, 2.
      // As 0 is never asked for, an empty read means the end.
      const Integer n = z.Read(buffer, static_cast<Integer>(1 + (size + i) % sizeof buffer));
      if (n <= 0) break;
      total += n;
    }
    // Going back after output was read forces a restart; the next seek then reads forward to the
    // middle.
    z.Seek(0, soBeginning);
    z.Seek(total / 2, soBeginning);
    z.Read(buffer, sizeof buffer);
  } catch (const Exception&) {
  }
  try {
    (void)ZDecompressStr(input);
  } catch (const Exception&) {
  }
  // Outside the try blocks on purpose: an exception from a round trip is a finding too. The size
  // picks one of the four levels.
  if (ZDecompressStr(ZCompressStr(input, static_cast<TCompressionLevel>(size % 4))) != input) __builtin_trap();
  return 0;
}
