// The text form's parser and both round trips, on any bytes taken as text and as binary form:
// text the converter takes writes a binary form that shows as text to its last byte, so the
// text's components all come back, and whose text converts back to that same text; a binary
// form it can show as text converts back to the same text.
#include <cstddef>
#include <cstdint>

#include "platform/components/ObjectText.h"
#include "platform/runtime/Exceptions.h"
#include "platform/components/ComponentsStartup.h"

namespace {

// The text of a binary form the text converter wrote: every byte of it must show.
String ShowWhole(const String& binary) {
  TStringStream input(binary);
  TStringStream output;
  try {
    ObjectBinaryToText(input, output);
  } catch (const Exception&) {
    __builtin_trap();
  }
  // Bytes left over are components or values an early end marker cut off.
  if (input.Position() != input.Size()) __builtin_trap();
  return output.DataString();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeComponentsLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const String input(reinterpret_cast<const char*>(data), size);
  String binary;
  try {
    binary = ObjectTextToBinary(input);
  } catch (const Exception&) {
  }
  // Floats show 15 significant digits, so the first text's binary form may differ in a float's
  // last bits; from the text the binary form gives on, both forms stay fixed.
  if (!binary.empty()) {
    const String shown = ShowWhole(binary);
    if (ShowWhole(ObjectTextToBinary(shown)) != shown) __builtin_trap();
  }
  String text;
  try {
    text = ObjectBinaryToText(input);
  } catch (const Exception&) {
  }
  if (!text.empty() && ObjectBinaryToText(ObjectTextToBinary(text)) != text) __builtin_trap();
  return 0;
}
