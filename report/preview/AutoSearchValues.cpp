/*
 * Typed text passes through three steps: it is checked against the data type, reduced to its
 * stored form, then joined into a range or appended to a list. The functions keep no state of
 * their own, and both number steps read the thousands separator from the same global format
 * settings, so a number is checked in the form in which it is stored.
 */
#include "report/preview/AutoSearchValues.h"

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportUtils.h"

namespace {

bool IsBooleanWord(const String& text) {
  for (const char* word : {"true", "false", "yes", "no", "t", "f", "y", "n", "1", "0"})
    if (AnsiSameText(text, word)) return true;
  return false;
}

}  // namespace

String ppAutoSearchValueError(const String& text, TppDataType dataType) {
  if (text.empty()) return {};
  const TFormatSettings& settings = FormatSettings();
  TDateTime stamp = 0;
  switch (dataType) {
    case dtBoolean: return IsBooleanWord(text) ? String() : String("Value must be either True or False.");
    case dtDate: return TryStrToDate(text, stamp, settings) ? String() : text + " is not a valid date.";
    case dtTime: return TryStrToTime(text, stamp, settings) ? String() : text + " is not a valid time.";
    case dtDateTime: return TryStrToDateTime(text, stamp, settings) ? String() : text + " is not a valid datetime.";
    case dtInteger:
    case dtLongint: {
      // With a comma as separator, "1,234" is parsed as "1234". The parsed value is dropped, since
      // the caller needs just the verdict.
      Integer value = 0;
      return TryStrToInt(ppRemoveChar(settings.ThousandSeparator, text), value) ? String()
                                                                                : text + " is not a valid number.";
    }
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency: {
      Extended value = 0;
      return TryStrToFloat(ppRemoveChar(settings.ThousandSeparator, text), value, settings)
                 ? String()
                 : text + " is not a valid number.";
    }
    // Types without a case, such as plain strings, accept whatever was typed.
    default: return {};
  }
}

String ppAutoSearchStoredValue(const String& text, TppDataType dataType) {
  switch (dataType) {
    case dtInteger:
    case dtLongint:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency: return ppRemoveChar(FormatSettings().ThousandSeparator, text);
    default: return text;
  }
}

String ppAutoSearchRangeError(const String& low, const String& high, String& expression) {
  // Cleared first, so a refused range leaves no earlier expression behind. "5" and "10" give
  // "5,10"; "5" with an empty high gives the message.
  expression.clear();
  if (low.empty() && high.empty()) return {};
  if (low.empty() || high.empty()) return "Both values must be entered.";
  expression = low + "," + high;
  return {};
}

bool ppAddAutoSearchListValue(std::vector<String>& list, const String& value) {
  if (value.empty()) return false;
  // With "Smith" present, "SMITH" is refused.
  for (const String& present : list)
    if (AnsiSameText(present, value)) return false;
  list.push_back(value);
  return true;
}
