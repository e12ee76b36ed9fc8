// The class library's Format: a format string with %-specifiers over an open array of
// TVarRec values. Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, with types
// d u x e f g n m p s (either case), "*" taking width or precision from the arguments,
// an index counted from 0, and "%%" for a percent sign. A specifier that does not fit its
// argument raises EConvertError "Format '<format>' invalid or incompatible with argument".
// Floats print with 15 significant digits rounded half up as text (FloatFormat.h); %f %n %m
// read separators and the currency string from the settings.
#pragma once

#include <concepts>
#include <memory>
#include <span>
#include <vector>

#include "platform/runtime/Currency.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Types.h"

class Variant;

// One value of an open array. Holds its value (strings are copied), so a TVarRec may outlive
// the expression it was made in.
class TVarRec {
 public:
  enum Kind { vtInteger, vtBoolean, vtChar, vtExtended, vtPointer, vtPChar, vtAnsiString, vtCurrency, vtVariant, vtInt64 };

  TVarRec() : kind_(vtPointer) {}
  TVarRec(bool value) : kind_(vtBoolean) { scalar_.i = value ? 1 : 0; }
  TVarRec(char value) : kind_(vtChar) { scalar_.i = static_cast<unsigned char>(value); }
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TVarRec(T value) {
    if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      kind_ = vtInteger;
    } else {
      kind_ = vtInt64;  // Cardinal and 64-bit values; UInt64 keeps its bits
    }
    scalar_.i = static_cast<Int64>(value);
  }
  template <std::floating_point T>
  TVarRec(T value) : kind_(vtExtended) {
    scalar_.e = value;
  }
  TVarRec(Currency value) : kind_(vtCurrency) { scalar_.i = value.Units(); }
  TVarRec(const String& value) : kind_(vtAnsiString), text_(value) {}
  TVarRec(String&& value) : kind_(vtAnsiString), text_(std::move(value)) {}
  TVarRec(const char* value) : kind_(vtPChar), text_(value ? value : "") {}
  TVarRec(char* value) : TVarRec(static_cast<const char*>(value)) {}
  TVarRec(const void* value) : kind_(vtPointer) { scalar_.p = value; }
  TVarRec(std::nullptr_t) : kind_(vtPointer) { scalar_.p = nullptr; }
  TVarRec(const Variant& value);  // defined with Variant

  Kind VType() const { return kind_; }
  Int64 VInteger() const { return scalar_.i; }
  bool VBoolean() const { return scalar_.i != 0; }
  char VChar() const { return static_cast<char>(scalar_.i); }
  Extended VExtended() const { return scalar_.e; }
  Currency VCurrency() const { return Currency::FromUnits(scalar_.i); }
  const void* VPointer() const { return scalar_.p; }
  // The text of vtAnsiString and vtPChar.
  const String& VString() const { return text_; }
  const Variant& VVariant() const { return *variant_; }

 private:
  Kind kind_;
  union {
    Int64 i;
    Extended e;
    const void* p;
  } scalar_{};
  String text_;
  std::shared_ptr<const Variant> variant_;
};

String FormatV(const String& format, std::span<const TVarRec> args, const TFormatSettings& settings);
String FormatV(const String& format, const std::vector<TVarRec>& args);
String FormatV(const String& format, const std::vector<TVarRec>& args, const TFormatSettings& settings);

template <class... Args>
String Format(const TFormatSettings& settings, const String& format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatV(format, std::span<const TVarRec>(), settings);
  } else {
    const TVarRec values[] = {TVarRec(args)...};
    return FormatV(format, std::span<const TVarRec>(values), settings);
  }
}

template <class... Args>
String Format(const String& format, const Args&... args) {
  return Format(FormatSettings(), format, args...);
}
