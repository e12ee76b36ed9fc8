// Format's specifier parser and the text of each argument kind.
#include "platform/runtime/Format.h"

#include <charconv>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Variant.h"

namespace {

// Expands a format string over an array of TVarRec values. Run copies literal text and hands each
// "%" to Specifier, which reads index, flag, width and precision, lets Convert render the
// argument, then pads the result. The parts share next_, the position of the next argument: values
// and "*" both advance it and an index resets it, so the order of reads matters. Arguments left
// over at the end are ignored, while a missing or unsuitable one raises EConvertError. An object
// serves one Run, since next_ is not rewound.
class Formatter {
 public:
  Formatter(const String& format, std::span<const TVarRec> args, const TFormatSettings& fs)
      : format_(format), args_(args), fs_(fs) {}

  String Run() {
    String out;
    out.reserve(format_.size() + 16 * args_.size());
    size_t i = 0;
    const size_t n = format_.size();
    while (i < n) {
      const size_t percent = format_.find('%', i);
      if (percent == String::npos) {
        out.append(format_, i, String::npos);
        break;
      }
      out.append(format_, i, percent - i);
      i = percent + 1;
      // A lone "%" at the end of the format is an error, not literal text.
      if (i >= n) Fail();
      if (format_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      i = Specifier(i, out);
    }
    return out;
  }

 private:
  // The messages quote at most the first 31 characters of the format.
  String Quoted() const { return "'" + format_.substr(0, 31) + "'"; }

  [[noreturn]] void Fail() const { throw EConvertError("Format " + Quoted() + " invalid or incompatible with argument"); }

  const TVarRec& NextArg() {
    // An explicit index is not checked where it is parsed; one past the end is caught here.
    if (next_ >= args_.size()) throw EConvertError("No argument for format " + Quoted());
    return args_[next_++];
  }

  // A width or precision past this is a format fault, not a request for a gigabyte of padding.
  static constexpr int kMaxWidth = 65535;

  // Digits or "*"; -1 when neither is there.
  int Number(size_t& i) {
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      const TVarRec& a = NextArg();
      // Only vtInteger is taken, which TVarRec uses for values that fit a signed 32-bit integer,
      // so the cast below loses nothing. A negative value is returned as it is, so callers that
      // must tell it from "nothing there" compare i as well.
      if (a.VType() != TVarRec::vtInteger) Fail();
      if (a.VInteger() > kMaxWidth) Fail();
      return static_cast<int>(a.VInteger());
    }
    if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') return -1;
    int v = 0;
    while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
      v = v * 10 + (format_[i] - '0');
      // Tested after each digit, so v never exceeds 655359 and cannot overflow however long the
      // digit run is.
      if (v > kMaxWidth) Fail();
      ++i;
    }
    return v;
  }

  // Takes i just past the "%" and returns the position after the type letter. The first number may
  // be an index or a width, and only a following ":" tells which. In "%1:-8.3f" the 1 becomes the
  // index, then "-" and 8 are read as left-aligned width 8, and 3 as the precision.
  size_t Specifier(size_t i, String& out) {
    bool left = false;
    size_t start = i;
    int first = Number(i);
    if (i < format_.size() && format_[i] == ':') {
      if (first < 0) Fail();
      // Later specifiers go on from here: "%1:s %s" prints arguments 1 and 2.
      next_ = static_cast<size_t>(first);
      ++i;
      start = i;
      first = -1;
    }
    // True only if nothing has been consumed since start; a width already read, as in "%8d", or a
    // negative one from "*", must not be parsed again.
    if (first < 0 && start == i) {
      if (i < format_.size() && format_[i] == '-') {
        left = true;
        ++i;
      }
      first = Number(i);
    }
    const int width = first;
    int precision = -1;
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      precision = Number(i);
      // A bare "." means precision 0, as in "%.f", whereas -1 stands for no precision and selects
      // the type's default.
      if (precision < 0) precision = 0;
    }
    if (i >= format_.size()) Fail();
    const char type = static_cast<char>(format_[i] | 0x20);
    ++i;
    // The value is fetched last, so "%*.*f" takes width, precision and value in that order.
    String text = Convert(type, precision, NextArg());
    // Width is a minimum: longer text is kept whole, and a negative width adds nothing.
    if (width > static_cast<int>(text.size())) {
      const size_t pad = static_cast<size_t>(width) - text.size();
      if (left) {
        text.append(pad, ' ');
      } else {
        text.insert(0, pad, ' ');
      }
    }
    out += text;
    return i;
  }

  static bool IsInteger(const TVarRec& a) { return a.VType() == TVarRec::vtInteger || a.VType() == TVarRec::vtInt64; }

  static String ZeroPadded(String digits, int precision, bool negative) {
    // Precision is the least number of digits and the sign is not counted: -42 with "%.5d" gives
    // "-00042".
    if (precision > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }

  static String Decimal(UInt64 magnitude) {
    char buf[24];
    // to_chars writes no terminating zero, so its end pointer bounds the text; 20 digits are the
    // most a UInt64 needs.
    return String(buf, std::to_chars(buf, buf + sizeof buf, magnitude).ptr);
  }

  static String Hex(UInt64 value) {
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, value, 16).ptr;
    for (char* p = buf; p < end; ++p)
      if (*p >= 'a') *p = static_cast<char>(*p - 32);
    return String(buf, end);
  }

  // The argument as an integer for %d %u %x, or false when it is not one.
  static bool IntegerOf(const TVarRec& a, Int64& v, bool& is64) {
    if (IsInteger(a)) {
      v = a.VInteger();
      is64 = a.VType() == TVarRec::vtInt64;
      return true;
    }
    if (a.VType() == TVarRec::vtVariant) {
      try {
        v = a.VVariant().AsInt64();
      } catch (const Exception&) {
        // A failed conversion becomes false, so the caller reports it with the format's own
        // message.
        return false;
      }
      // A variant's width is chosen by its value: -1 counts as 32 bits, so "%x" gives FFFFFFFF,
      // while 5000000000 counts as 64.
      is64 = v < INT32_MIN || v > INT32_MAX;
      return true;
    }
    return false;
  }

  // Currency comes back in c with v untouched, so its exact digits never pass through floating
  // point. Integer arguments are refused: "%f" with 5 raises the error.
  bool FloatOf(const TVarRec& a, Extended& v, bool& isCurrency, Currency& c) const {
    isCurrency = false;
    switch (a.VType()) {
      case TVarRec::vtExtended:
        v = a.VExtended();
        return true;
      case TVarRec::vtCurrency:
        isCurrency = true;
        c = a.VCurrency();
        return true;
      case TVarRec::vtVariant:
        try {
          if (a.VVariant().VarType() == varCurrency) {
            isCurrency = true;
            c = a.VVariant().AsCurrency();
          } else {
            v = a.VVariant().AsExtended();
          }
        } catch (const Exception&) {
          return false;
        }
        return true;
      default:
        return false;
    }
  }

  String Convert(char type, int precision, const TVarRec& a) {
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        Int64 v;
        bool is64;
        if (!IntegerOf(a, v, is64)) Fail();
        // Negating in unsigned arithmetic keeps the lowest Int64 valid; its magnitude
        // 9223372036854775808 does not fit in Int64.
        if (type == 'd') return ZeroPadded(Decimal(v < 0 ? 0ull - static_cast<UInt64>(v) : static_cast<UInt64>(v)), precision, v < 0);
        // %u and %x show the two's complement of the argument's own width.
        const UInt64 bits = is64 ? static_cast<UInt64>(v) : static_cast<std::uint32_t>(v);
        return ZeroPadded(type == 'u' ? Decimal(bits) : Hex(bits), precision, false);
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        Extended v = 0;
        bool isCurrency;
        Currency c;
        if (!FloatOf(a, v, isCurrency, c)) Fail();
        return FloatText(type, precision, v, isCurrency, c);
      }
      case 'p': {
        if (a.VType() != TVarRec::vtPointer) Fail();
        // Padded to the full pointer size, 16 digits for 8-byte pointers; a precision in the
        // format has no effect.
        return ZeroPadded(Hex(reinterpret_cast<std::uintptr_t>(a.VPointer())), 2 * static_cast<int>(sizeof(void*)), false);
      }
      case 's': {
        String s;
        switch (a.VType()) {
          case TVarRec::vtAnsiString:
          case TVarRec::vtPChar:
            s = a.VString();
            break;
          case TVarRec::vtChar:
            s = String(1, a.VChar());
            break;
          case TVarRec::vtVariant:
            try {
              s = VarToStr(a.VVariant());
            } catch (const Exception&) {
              Fail();
            }
            break;
          default:
            Fail();
        }
        // For strings precision is a maximum: "%.3s" of "abcdef" gives "abc".
        if (precision >= 0 && precision < static_cast<int>(s.size())) s.resize(static_cast<size_t>(precision));
        return s;
      }
      default:
        Fail();
    }
  }

  String FloatText(char type, int precision, Extended v, bool isCurrency, Currency c) const {
    switch (type) {
      case 'e':
        // Significant digits, default 15; three exponent digits at least.
        precision = precision < 0 ? 15 : precision;
        // CurrToStrF has no significant-digits parameter, so precision applies only to
        // floating-point values here and for 'g'.
        return isCurrency ? CurrToStrF(c, ffExponent, 3, fs_) : FloatToStrF(v, ffExponent, precision, 3, fs_);
      case 'g':
        precision = precision < 0 ? 15 : precision;
        return isCurrency ? CurrToStrF(c, ffGeneral, 0, fs_) : FloatToStrF(v, ffGeneral, precision, 0, fs_);
      default: {
        const TFloatFormat format = type == 'f' ? ffFixed : type == 'n' ? ffNumber : ffCurrency;
        if (precision < 0) precision = type == 'm' ? fs_.CurrencyDecimals : 2;
        // For these types precision counts decimals, with significant digits fixed at 15: under
        // the default settings 1234.5 gives "1234.50" for "%f" and "1,234.50" for "%n".
        return isCurrency ? CurrToStrF(c, format, precision, fs_) : FloatToStrF(v, format, 15, precision, fs_);
      }
    }
  }

  // The format and settings are held by reference and the arguments as a span, so all must outlive
  // the object; FormatV uses it only as a temporary.
  const String& format_;
  std::span<const TVarRec> args_;
  const TFormatSettings& fs_;
  size_t next_ = 0;
};

}  // namespace

String FormatV(const String& format, std::span<const TVarRec> args, const TFormatSettings& settings) {
  return Formatter(format, args, settings).Run();
}

String FormatV(const String& format, const std::vector<TVarRec>& args) {
  return FormatV(format, std::span<const TVarRec>(args), FormatSettings());
}

String FormatV(const String& format, const std::vector<TVarRec>& args, const TFormatSettings& settings) {
  return FormatV(format, std::span<const TVarRec>(args), settings);
}
