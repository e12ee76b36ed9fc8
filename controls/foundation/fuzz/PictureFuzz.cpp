// A picture and a text (split at the first newline) through the matcher: whatever the picture,
// the answer is one of the five results, a match without auto-fill keeps the text's length, a
// match with it only appends, and the validator's two questions agree with the match.
#include <cstddef>
#include <cstdint>

#include "controls/foundation/ControlsFoundationStartup.h"
#include "controls/foundation/PictureValidator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeControlsFoundationLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const String input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const String picture = split == String::npos ? input : input.substr(0, split);
  const String text = split == String::npos ? String() : input.substr(split + 1);
  TwwPictureValidator validator(picture, true);

  String plain = text;
  const TPictureMatch result = validator.MatchPicture(plain, false);
  if (result > pmSyntax) __builtin_trap();
  if (plain.size() != text.size()) __builtin_trap();
  if (validator.AcceptsValue(text) != (result == pmComplete || result == pmEmpty)) __builtin_trap();

  String filled = text;
  const TPictureMatch filledResult = validator.MatchPicture(filled, true);
  if (filledResult > pmSyntax || filled.size() < text.size()) __builtin_trap();
  String input2 = text;
  if (validator.AcceptsInput(input2, false) != (filledResult != pmError)) __builtin_trap();
  if (input2 != filled) __builtin_trap();
  return 0;
}
