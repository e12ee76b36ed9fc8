// The runtime's conversions with fuzzed format strings and values: Format, FormatFloat,
// FormatCurr, FormatDateTime, FloatToStrF, FormatMaskText and the text-to-number readers.
// A bad format may raise the library's exception; anything else is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/MaskText.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/RuntimeStartup.h"

namespace {

// Input: a selector byte, 8 bytes of number, then the format text (up to a NUL) and an argument text.
template <class T>
T Take(const std::uint8_t*& p, const std::uint8_t* end) {
  T v{};
  const std::size_t n = std::min<std::size_t>(sizeof v, static_cast<std::size_t>(end - p));
  std::memcpy(&v, p, n);
  p += n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2048) return 0;
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  const std::uint8_t selector = Take<std::uint8_t>(p, end);
  const double number = Take<double>(p, end);
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
  const String format(reinterpret_cast<const char*>(p), static_cast<std::size_t>((nul ? nul : end) - p));
  const String argument = nul ? String(reinterpret_cast<const char*>(nul + 1), static_cast<std::size_t>(end - nul - 1)) : String();
  try {
    switch (selector % 9) {
      case 0: {
        const std::vector<TVarRec> args = {TVarRec(static_cast<int>(selector) - 100), TVarRec(number), TVarRec(argument),
                                           TVarRec(static_cast<Int64>(selector) << 40), TVarRec(Currency::FromUnits(12345)),
                                           TVarRec('c'), TVarRec(true), TVarRec(static_cast<const void*>(data))};
        (void)FormatV(format, std::vector<TVarRec>(args.begin(), args.begin() + (selector >> 4) % (args.size() + 1)));
        break;
      }
      case 1: (void)FormatFloat(format, number); break;
      case 2:
        if (std::isfinite(number) && std::fabs(number) < 9e14) (void)FormatCurr(format, Currency::FromUnits(static_cast<Int64>(number * 10000)));
        break;
      case 3: (void)FormatDateTime(format, number); break;
      case 4:
        (void)FloatToStrF(number, static_cast<TFloatFormat>((selector >> 4) % 5), static_cast<int>(format.size() % 40),
                          static_cast<int>(argument.size() % 40));
        break;
      case 5: (void)FormatMaskText(format, argument); break;
      case 6: {
        Extended e = 0;
        Currency c;
        Double d = 0;
        (void)TryStrToFloat(format, e);
        (void)TryStrToFloat(format, d);
        (void)TryStrToCurr(format, c);
        break;
      }
      case 7: {
        double v = 0;
        // A number it reads writes back as text that reads as the same number.
        if (CTextToFloat(format, v) && std::isfinite(v)) {
          double again = 0;
          if (!CTextToFloat(FloatToCText(v, 17), again) || again != v) __builtin_trap();
        }
        break;
      }
      default: (void)FloatToStr(number); (void)FormatFloat(format, static_cast<Extended>(number) * 1e300L); break;
    }
  } catch (const Exception&) {
  }
  return 0;
}
