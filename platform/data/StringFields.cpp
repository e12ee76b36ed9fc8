/*
 * Converts text fields between the record buffer and other value types. Both classes keep
 * zero-terminated text in a buffer one character longer than Size, filled by GetData and stored by
 * SetData. The integer, float, boolean and date accessors all go through the virtual AsString and
 * SetAsString, so the wide class overrides that pair and the inherited conversions then work on
 * its UTF-16 storage.
 */
#include "platform/data/StringFields.h"

#include <cstring>
#include <vector>

#include "platform/components/WideText.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/MaskText.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  SetSize(20);
  SetTransliterate(true);
}

void TStringField::GetText(String& text, bool displayText) const {
  text = AsString();
  if (displayText && !EditMask().empty()) text = FormatMaskText(EditMask(), text);
}

// Zero passes: DataSize is then still one character, which leaves room for the terminator and
// keeps result.back() in AsString valid.
void TStringField::CheckTypeSize(Integer value) const {
  if (value < 0) DatabaseError("Invalid field size");
}

String TStringField::AsString() const {
  // Read straight into the result: short texts then need no allocation at all.
  String result(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(result.data())) return String();
  // Forcing the last byte to zero makes strlen stop inside the buffer even when the stored bytes
  // fill it. The resize then drops everything from the first zero on.
  result.back() = '\0';
  result.resize(std::strlen(result.c_str()));
  if (fixedChar_) result = TrimRight(result);
  return result;
}

void TStringField::SetAsString(const String& value) {
  // The buffer starts zeroed and at most Size of its bytes are overwritten, so a terminator
  // remains: with Size 4, "ABCDEF" is stored as "ABCD" and a zero.
  std::vector<char> buffer(static_cast<size_t>(DataSize()), '\0');
  std::memcpy(buffer.data(), value.data(), std::min(value.size(), static_cast<size_t>(Size())));
  SetData(buffer.data());
}

Integer TStringField::AsInteger() const {
  Integer result = 0;
  String text = AsString();
  if (!TryStrToInt(text, result)) RaiseFieldError(DBMessages::InvalidIntegerValue, text);
  return result;
}

void TStringField::SetAsInteger(Integer value) { SetAsString(IntToStr(value)); }

Int64 TStringField::AsLargeInt() const {
  Int64 result = 0;
  String text = AsString();
  if (!TryStrToInt64(text, result)) RaiseFieldError(DBMessages::InvalidIntegerValue, text);
  return result;
}

void TStringField::SetAsLargeInt(Int64 value) { SetAsString(IntToStr(value)); }

Double TStringField::AsFloat() const {
  Double result = 0;
  String text = AsString();
  if (!TryStrToFloat(text, result)) RaiseFieldError(DBMessages::InvalidFloatValue, text);
  return result;
}

void TStringField::SetAsFloat(Double value) { SetAsString(FloatToStr(value)); }

bool TStringField::AsBoolean() const {
  String text = AsString();
  // Only the first character decides: "Yes" and "true" are true, while "1", "F" and an empty text
  // are false.
  return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }

TDateTime TStringField::AsDateTime() const { return StrToDateTime(AsString()); }

void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

// ---- TWideStringField ----

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) { SetDataType(ftWideString); }

WideString TWideStringField::AsWideString() const {
  std::vector<WideChar> buffer(static_cast<size_t>(Size()) + 1, 0);
  if (!GetData(buffer.data())) return WideString();
  buffer.back() = 0;
  return WideString(buffer.data());
}

void TWideStringField::SetAsWideString(const WideString& value) {
  std::vector<WideChar> buffer(static_cast<size_t>(Size()) + 1, 0);
  // Size counts characters but memcpy counts bytes, hence the factor: with Size 10, at most 20
  // bytes go into the 22-byte buffer.
  std::memcpy(buffer.data(), value.data(), std::min(value.size(), static_cast<size_t>(Size())) * sizeof(WideChar));
  SetData(buffer.data());
}

String TWideStringField::AsString() const { return detail::WideToAnsi(AsWideString()); }

void TWideStringField::SetAsString(const String& value) { SetAsWideString(detail::AnsiToWide(value)); }
