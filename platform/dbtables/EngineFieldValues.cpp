// Byte-exact encodings of the engine record: empty patterns per type and table kind, and the
// conversions between raw bytes and native field data.
#include "platform/dbtables/EngineFieldValues.h"

#include <cmath>
#include <cstring>

#include "platform/data/DatabaseError.h"
#include "platform/data/FieldDefs.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr Integer JulianOfDayZero = 1721425;  // the class library's day n is Julian 1721425 + n
constexpr double MsPerDay = 86400000.0;

// Fields lie at any offset in the record, so values are copied bytewise instead of read through a
// pointer that may be misaligned.
template <class T>
T Load(const Byte* raw) {
  T value;
  std::memcpy(&value, raw, sizeof value);
  return value;
}

template <class T>
void Store(Byte* raw, T value) {
  std::memcpy(raw, &value, sizeof value);
}

// True when each byte is one of the allowed ones, in any mixture; a length of zero also gives
// true.
bool AllBytes(const Byte* raw, UNSIGNED32 length, std::initializer_list<Byte> allowed) {
  for (UNSIGNED32 i = 0; i < length; ++i) {
    bool ok = false;
    for (Byte b : allowed) ok = ok || raw[i] == b;
    if (!ok) return false;
  }
  return true;
}

// The engine's empty double: words 0x00000020 and 0x80000000.
bool IsEmptyDouble(const Byte* raw) { return Load<UNSIGNED32>(raw) == 0x20 && Load<UNSIGNED32>(raw + 4) == 0x80000000u; }

// Numeric fields are text with a dot whatever the user's regional settings are. The settings are
// copied at the first call, so later changes to FormatSettings do not reach them.
const TFormatSettings& DotSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
  }();
  return settings;
}

bool JulianOfText(const String& text, double& julian) {
  return AdsConvertStringToJulian(text.c_str(), static_cast<UNSIGNED16>(text.size()), &julian) == AE_SUCCESS;
}

String TextOfJulian(double julian) {
  char text[14] = {};
  UNSIGNED16 len = sizeof text;
  // A failed conversion gives empty text, which EncodeField then stores as zeros in a compact date
  // and as spaces in a text date.
  if (AdsConvertJulianToString(julian, text, &len) != AE_SUCCESS) return String();
  return String(text, strnlen(text, sizeof text));
}

// The text ends at the first NUL or at the field's length, since a full field has no terminator.
String RawText(const Byte* raw, UNSIGNED32 length) {
  const char* text = reinterpret_cast<const char*>(raw);
  return String(text, strnlen(text, length));
}

}  // namespace

Integer TACEFieldDefs::IndexOfName(const String& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].Name, name)) return static_cast<Integer>(i);
  return -1;
}

TFieldType AdsFieldTypeOf(const TACEFieldDef& def) {
  switch (def.FieldType) {
    case ADS_LOGICAL: return ftBoolean;
    // Up to four characters without decimals run from -999 to 9999 and fit 16 bits; five could
    // hold 99999, which does not.
    case ADS_NUMERIC: return def.Decimals > 0 || def.Length > 4 ? ftFloat : ftSmallint;
    case ADS_DATE: return ftDate;
    case ADS_STRING: return ftString;
    case ADS_MEMO: return ftMemo;
    case ADS_BINARY: return ftBlob;
    case ADS_IMAGE: return ftBlob;
    case ADS_VARCHAR: return ftMemo;
    case ADS_COMPACTDATE: return ftDate;
    case ADS_DOUBLE: return ftFloat;
    case ADS_INTEGER: return ftInteger;
    case ADS_SHORTINT: return ftSmallint;
    case ADS_TIME: return ftTime;
    case ADS_TIMESTAMP: return ftDateTime;
    case ADS_AUTOINC: return ftAutoInc;
    case ADS_RAW: return ftBytes;
    case ADS_CURDOUBLE: return ftCurrency;
    default: return ftUnknown;
  }
}

UNSIGNED32 ReadEngineFieldDef(ADSHANDLE cursor, UNSIGNED16 number, TACEFieldDef& def) {
  char name[129] = {};
  UNSIGNED16 len = sizeof name;
  if (UNSIGNED32 result = AdsGetFieldName(cursor, number, name, &len)) return result;
  def.Name = name;
  def.FieldNumber = number;
  if (UNSIGNED32 result = AdsGetFieldType(cursor, number, &def.FieldType)) return result;
  if (UNSIGNED32 result = AdsGetFieldLength(cursor, number, &def.Length)) return result;
  if (UNSIGNED32 result = AdsGetFieldOffset(cursor, number, &def.Offset)) return result;
  // Only these two types are asked for decimals; the others keep the definition's initial value.
  if (def.FieldType == ADS_NUMERIC || def.FieldType == ADS_CURDOUBLE)
    if (UNSIGNED32 result = AdsGetFieldDecimals(cursor, number, &def.Decimals)) return result;
  return AE_SUCCESS;
}

UNSIGNED32 ReadEngineFieldDefs(ADSHANDLE cursor, TFieldDefs& defs, TACEFieldDefs& engineFields) {
  TDefCollection::TInternalUpdate internal(defs);
  // Both lists are emptied first, so after a failure they hold just the fields read before it, and
  // the result must be checked before they are used.
  defs.Clear();
  engineFields.Clear();
  UNSIGNED16 count = 0;
  if (UNSIGNED32 result = AdsGetNumFields(cursor, &count)) return result;
  for (UNSIGNED16 number = 1; number <= count; ++number) {
    TACEFieldDef def;
    if (UNSIGNED32 result = ReadEngineFieldDef(cursor, number, def)) return result;
    TFieldType type = AdsFieldTypeOf(def);
    // Left out of both lists, so that an index means the same field in each. If field 2 of 3 is
    // unknown, item 1 is the field whose FieldNumber is 3.
    if (type == ftUnknown) continue;
    // Must come before the move below, which may empty def's name.
    defs.Add(def.Name, type, AdsFieldSizeOf(def), false);
    engineFields.Add(std::move(def));
  }
  return AE_SUCCESS;
}

Integer AdsFieldSizeOf(const TACEFieldDef& def) {
  switch (def.FieldType) {
    case ADS_STRING:
    case ADS_RAW: return static_cast<Integer>(def.Length);
    default: return IsAdsBlobType(def.FieldType) ? 1 : 0;
  }
}

namespace detail {

// The patterns for ADT tables have to match those of WriteEmpty, or a field written as empty would
// read back as a value.
bool IsFieldEmpty(const Byte* raw, UNSIGNED32 length, UNSIGNED16 fieldType, UNSIGNED16 tableType) {
  if (tableType == ADS_ADT) {
    switch (fieldType) {
      case ADS_LOGICAL: return raw[0] == ' ';
      case ADS_NUMERIC:
      case ADS_DATE:
      case ADS_STRING:
      case ADS_COMPACTDATE:
      case ADS_RAW: return AllBytes(raw, length, {0});
      case ADS_MEMO:
      case ADS_BINARY:
      case ADS_IMAGE:
      case ADS_VARCHAR: return Load<SIGNED32>(raw) == 0;
      case ADS_DOUBLE:
      case ADS_CURDOUBLE: return IsEmptyDouble(raw);
      // The smallest 32-bit number, -2147483648, is given up as the empty mark; the short type
      // gives up -32768 in the same way.
      case ADS_INTEGER: return Load<UNSIGNED32>(raw) == 0x80000000u;
      case ADS_SHORTINT: return Load<UNSIGNED16>(raw) == 0x8000;
      case ADS_TIME:
      case ADS_AUTOINC: return Load<SIGNED32>(raw) == -1;
      // Only the day half decides; the milliseconds are not looked at.
      case ADS_TIMESTAMP: return Load<SIGNED32>(raw) == 0;
      default: return true;
    }
  }
  switch (fieldType) {
    case ADS_LOGICAL:
    case ADS_NUMERIC:
    case ADS_STRING: return AllBytes(raw, length, {0, ' '});
    // A date of four bytes is a binary day number, with zero for empty; any other length is text.
    case ADS_DATE: return length == 4 ? Load<SIGNED32>(raw) == 0 : AllBytes(raw, length, {0, ' '});
    case ADS_MEMO:
    case ADS_BINARY:
    case ADS_IMAGE:
    case ADS_VARCHAR: return Load<SIGNED32>(raw) == 0;
    case ADS_COMPACTDATE: return AllBytes(raw, length, {0});
    // Outside ADT tables these binary numbers have no empty mark: the zeros WriteEmpty stores read
    // back as the value 0.
    case ADS_DOUBLE:
    case ADS_INTEGER:
    case ADS_SHORTINT:
    case ADS_CURDOUBLE: return false;
    default: return true;
  }
}

// The three bytes hold 15 bits of year, 4 of month and 5 of day, highest first. Bytes 0F D1 4F
// give n = 4049, so year 2024 and a month bit worth 8; 4F is 79, adding month 2 and day 15, which
// makes "20241015".
String CompactDateToText(const Byte* raw) {
  Integer n = raw[0] * 256 + raw[1];
  Integer year = n / 2;
  Integer month = (n % 2) * 8 + raw[2] / 32;
  Integer day = raw[2] % 32;
  char text[16];
  // Fifteen bits can hold years up to 32767, so the remainder keeps the text at eight characters.
  std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(year % 10000), static_cast<int>(month),
                static_cast<int>(day));
  return text;
}

// Reverses CompactDateToText. Text shorter than eight characters leaves all three parts zero,
// which is the empty pattern.
void TextToCompactDate(const String& text, Byte* raw) {
  Integer year = 0, month = 0, day = 0;
  if (text.size() >= 8) {
    year = std::atoi(text.substr(0, 4).c_str());
    month = std::atoi(text.substr(4, 2).c_str());
    day = std::atoi(text.substr(6, 2).c_str());
  }
  Integer n = year * 2 + month / 8;
  raw[0] = static_cast<Byte>((n / 256) & 0xFF);
  raw[1] = static_cast<Byte>(n % 256);
  // Month 10 and day 15 make 335, stored as 79; the 256 lost here is the month's top bit, already
  // kept in n.
  raw[2] = static_cast<Byte>((month * 32 + day) % 256);
}

// Expects that IsFieldEmpty was asked first: empty marks of binary types are copied like values,
// so an empty integer would come out as -2147483648. False means there is no usable value and data
// was not written. fieldType matters only for numeric fields.
bool DecodeField(const TACEFieldDef& def, TFieldType fieldType, const Byte* raw, void* data) {
  Byte* out = static_cast<Byte*>(data);
  switch (def.FieldType) {
    case ADS_LOGICAL: {
      char c = static_cast<char>(raw[0]);
      bool value = c == '1' || c == 'T' || c == 'Y' || c == 't' || c == 'y';
      // The native boolean is 16 bits wide with -1 for true; characters other than those listed
      // read as false.
      Store<int16_t>(out, value ? -1 : 0);
      return true;
    }
    case ADS_NUMERIC: {
      // A text that is no number has no value: answering "not empty" would hand out stale bytes.
      Extended value = 0;
      if (!TextToFloat(Trim(RawText(raw, def.Length)), value, DotSettings())) return false;
      if (fieldType == ftSmallint) Store<int16_t>(out, static_cast<int16_t>(value));
      else Store<double>(out, static_cast<double>(value));
      return true;
    }
    case ADS_DATE:
    case ADS_COMPACTDATE: {
      double julian = 0;
      if (def.FieldType == ADS_DATE && def.Length == 4) {
        // Already a Julian day number, so the conversion from text is skipped.
        julian = Load<SIGNED32>(raw);
      } else {
        String text = def.FieldType == ADS_COMPACTDATE ? CompactDateToText(raw) : RawText(raw, def.Length);
        if (!JulianOfText(text, julian)) return false;
      }
      Integer day = static_cast<Integer>(julian) - JulianOfDayZero;
      // Day 1 is Julian 1721426; anything earlier has no native date and is treated as no value.
      if (day <= 0) return false;
      Store<int32_t>(out, day);
      return true;
    }
    case ADS_STRING: {
      // Straight from the image into the caller's buffer: a walk reads every text this way.
      const char* text = reinterpret_cast<const char*>(raw);
      // Padding spaces are dropped, so "AB" in a field of five comes out as two characters and a
      // NUL. The caller's buffer needs room for def.Length + 1 bytes.
      size_t length = strnlen(text, def.Length);
      while (length > 0 && text[length - 1] == ' ') --length;
      std::memcpy(out, text, length);
      out[length] = '\0';
      return true;
    }
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: std::memcpy(out, raw, 8); return true;
    case ADS_INTEGER:
    case ADS_TIME:
    case ADS_AUTOINC: std::memcpy(out, raw, 4); return true;
    case ADS_SHORTINT: std::memcpy(out, raw, 2); return true;
    case ADS_RAW: std::memcpy(out, raw, def.Length); return true;
    case ADS_TIMESTAMP: {
      // The record holds a Julian day and the milliseconds within it; the native form is
      // milliseconds counted from day zero. Julian 1721426 with 3600000 gives 86400000 + 3600000 =
      // 90000000.
      double ms = (static_cast<double>(Load<SIGNED32>(raw)) - JulianOfDayZero) * MsPerDay + Load<SIGNED32>(raw + 4);
      Store<double>(out, ms < 0 ? 0.0 : ms);
      return true;
    }
    default: return false;
  }
}

namespace {

void WriteEmpty(const TACEFieldDef& def, Byte* raw, UNSIGNED16 tableType) {
  UNSIGNED16 type = def.FieldType;
  if (tableType != ADS_ADT) {
    // Counts on the engine's type codes from ADS_MEMO to ADS_SHORTINT forming one run. Those types
    // get zeros, the rest spaces.
    bool zeros = (type >= ADS_MEMO && type <= ADS_SHORTINT) || type == ADS_CURDOUBLE;
    std::memset(raw, zeros ? 0 : ' ', def.Length);
    return;
  }
  switch (type) {
    case ADS_LOGICAL: raw[0] = ' '; break;
    case ADS_DOUBLE:
    case ADS_CURDOUBLE:
      // The same two words that IsEmptyDouble looks for.
      Store<UNSIGNED32>(raw, 0x20);
      Store<UNSIGNED32>(raw + 4, 0x80000000u);
      break;
    case ADS_INTEGER: Store<UNSIGNED32>(raw, 0x80000000u); break;
    case ADS_SHORTINT: Store<UNSIGNED16>(raw, 0x8000); break;
    case ADS_TIME:
    case ADS_AUTOINC: Store<SIGNED32>(raw, -1); break;
    case ADS_TIMESTAMP:
      Store<SIGNED32>(raw, 0);
      Store<SIGNED32>(raw + 4, -1);
      break;
    default: std::memset(raw, 0, def.Length); break;
  }
}

// The caller's handler may raise its own exception; if it is null or returns, EDatabaseError is
// raised here, so code after a refusal never runs.
[[noreturn]] void Refuse(TValueRefusal refuse, const void* context, const String& message) {
  if (refuse) refuse(context, message);
  throw EDatabaseError(message);
}

String NumericText(const TACEFieldDef& def, TFieldType fieldType, const void* data, TValueRefusal refuse,
                   const void* context) {
  String text;
  if (fieldType == ftSmallint) {
    text = std::to_string(Load<int16_t>(static_cast<const Byte*>(data)));
  } else {
    double value = Load<double>(static_cast<const Byte*>(data));
    int length = static_cast<int>(def.Length);
    // The precision counts digits, so with decimals one place is left for the point: length 8
    // allows 7 digits.
    text = def.Decimals > 0 ? FloatToStrF(value, ffFixed, length - 1, def.Decimals, DotSettings())
                            : FloatToStrF(value, ffFixed, length, 0, DotSettings());
  }
  // FloatToStrF turns to exponent form when the digits do not suffice, so an E means overflow just
  // as a text that is too long does. -1234 in a field of four is refused rather than cut.
  if (text.size() > def.Length || text.find('E') != String::npos) Refuse(refuse, context, "Numeric out of range.");
  // Numbers are aligned right: 42 in a field of five is stored after three spaces.
  return String(def.Length - text.size(), ' ') + text;
}

}  // namespace

// The counterpart of DecodeField. Null data stores the empty pattern of the table kind, and
// otherwise the native value is written over the field's bytes in raw. A refused value raises
// before raw is touched.
void EncodeField(const TACEFieldDef& def, TFieldType fieldType, const void* data, Byte* raw, UNSIGNED16 tableType,
                 bool emptyTextZeros, TValueRefusal refuse, const void* context) {
  if (!data) {
    WriteEmpty(def, raw, tableType);
    return;
  }
  const Byte* in = static_cast<const Byte*>(data);
  switch (def.FieldType) {
    case ADS_LOGICAL: raw[0] = Load<int16_t>(in) != 0 ? 'T' : 'F'; break;
    case ADS_NUMERIC: {
      String text = NumericText(def, fieldType, data, refuse, context);
      std::memcpy(raw, text.data(), def.Length);
      break;
    }
    case ADS_DATE:
    case ADS_COMPACTDATE: {
      double julian = static_cast<double>(Load<int32_t>(in)) + JulianOfDayZero;
      if (def.FieldType == ADS_DATE && def.Length == 4) {
        Store<SIGNED32>(raw, static_cast<SIGNED32>(julian));
        break;
      }
      String text = TextOfJulian(julian);
      if (def.FieldType == ADS_COMPACTDATE) {
        TextToCompactDate(text, raw);
        break;
      }
      if (text.size() > def.Length) Refuse(refuse, context, "Something's wrong with ADS date functions");
      // Padded first, so a shorter text leaves no bytes of the former value behind it.
      std::memset(raw, ' ', def.Length);
      std::memcpy(raw, text.data(), text.size());
      break;
    }
    case ADS_STRING: {
      const char* text = reinterpret_cast<const char*>(in);
      size_t length = strnlen(text, def.Length);
      // In an ADT table zeros read back as empty but spaces do not, so emptyTextZeros decides
      // whether an empty text counts as blank there.
      std::memset(raw, length == 0 && emptyTextZeros ? 0 : ' ', def.Length);
      std::memcpy(raw, text, length);
      break;
    }
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: std::memcpy(raw, in, 8); break;
    case ADS_INTEGER:
    case ADS_AUTOINC:
    case ADS_TIME: std::memcpy(raw, in, 4); break;
    case ADS_SHORTINT: std::memcpy(raw, in, 2); break;
    case ADS_RAW: std::memcpy(raw, in, def.Length); break;
    case ADS_TIMESTAMP: {
      double value = Load<double>(in);
      // Splits the value into whole days and the rest: 90000000 gives day 1, stored as Julian
      // 1721426, and 3600000 milliseconds.
      double days = std::trunc(value / MsPerDay);
      Store<SIGNED32>(raw, static_cast<SIGNED32>(days) + JulianOfDayZero);
      Store<SIGNED32>(raw + 4, static_cast<SIGNED32>(value - days * MsPerDay));
      break;
    }
    // Blob types end here, so their marker in the record stays as it was.
    default: break;
  }
}

}  // namespace detail
