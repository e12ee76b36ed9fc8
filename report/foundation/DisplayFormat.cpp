/*
 * Turns values into text according to their data type and lists sample formats for each type. The
 * free functions pass their calls to the current formatter, held in one shared pointer that starts
 * at the built-in one and can be exchanged. In Format, the boolean, date, time and text types
 * finish inside the switch, while numbers go on to the code below it.
 */
#include "report/foundation/DisplayFormat.h"

#include <atomic>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/MaskText.h"

namespace {

// One entry of a sample list: what the user sees and the format it stands for.
struct Sample {
  const char* Text;
  const char* Format;
};

// An empty half prints nothing: "OK;" gives OK for true and an empty text for false, and ";Not OK"
// the reverse, which is why its sample text is empty.
constexpr Sample kBoolean[] = {{"Yes", "Yes;No"}, {"Y", "Y;N"},   {"True", "True;False"}, {"T", "T;F"},
                               {"OK", "OK;"},     {"Done", "Done;"}, {"", ";Not OK"},      {"", ";Not Done"}};
constexpr Sample kDate[] = {{"3/4/95", "m/d/yy"},         {"03/04/95", "mm/dd/yy"},
                            {"03/04/1995", "mm/dd/yyyy"}, {"4-Mar-95 ", "d-mmm-yy"},
                            {"04-Mar-95 ", "dd-mmm-yy"},  {"March 4, 1995", "mmmm d, yyyy"},
                            {"3/4", "m/d"},               {"Mar-95", "mmm-yy"},
                            {"March-95", "mmmm-yy"}};
constexpr Sample kTime[] = {{"1:30 PM", "h:nn AM/PM"},
                            {"13:30", "h:nn"},
                            {"1:30:55 PM", "h:nn:ss AM/PM"},
                            {"13:30:55", "h:nn:ss"}};
constexpr Sample kDateTime[] = {{"3/4/95 1:30:55 PM", "m/d/yy h:nn:ss AM/PM"}, {"3/4/95 13:30:55", "m/d/yy h:nn:ss"}};
constexpr Sample kString[] = {{"Phone", "!\\(999\\)\\ 000\\-0000;0; "},
                              {"Extension", "!99999;0; "},
                              {"Social Security", "000\\-00\\-0000;0; "},
                              {"Short Zip Code", "00000;0; "},
                              {"Long Zip Code", "00000\\-9999;0; "},
                              {"Date", "!99/99/00;0; "},
                              {"Long Time", "!90:00:00\\ >LL;0; "},
                              {"Short Time", "!90:00;0; "}};
constexpr Sample kNumeric[] = {{"-1,234", "#,0;-#,0"},
                               {"-1,234.40", "#,0.00;-#,0.00"},
                               {"(1,234.40)", "#,0.00;(#,0.00)"},
                               {"($1,234.40)", "$#,0.00;($#,0.00)"},
                               {"-$1,234.40", "$#,0.00;-$#,0.00"},
                               {"-$1,234", "$#,0;-$#,0"},
                               {"($1,234)", "$#,0;($#,0)"},
                               {"-1234.4 %", "0 %"},
                               {"-1234.40 %", "0.00 %"}};

template <std::size_t N>
void AddSamples(TStrings& list, const Sample (&samples)[N]) {
  // Appends without clearing, so several tables can be added to one list.
  for (const Sample& s : samples) list.Add(String(s.Text) + '\x01' + s.Format);
}

const TppDisplayFormat gStandard;
// The pointer is exchanged atomically, but a replacement must stay alive for as long as it is set
// or in use.
std::atomic<const TppDisplayFormat*> gFormatter{&gStandard};

// Decimals of a "$" format: the characters after "." in its first section.
int CurrencyDecimals(const String& format) {
  // "$#,0.00;($#,0.00)" has the first section "$#,0.00", 7 characters with the point at index 4,
  // so 7 - 4 - 1 = 2 decimals. Without a point the result is 0.
  const String first = format.substr(0, format.find(';'));
  const std::size_t point = first.find('.');
  return point == String::npos ? 0 : static_cast<int>(first.size() - point - 1);
}

String DateText(const String& format, const String& fallback, const Variant& value) {
  return FormatDateTime(format.empty() ? fallback : format, value.AsDateTime());
}

}  // namespace

// Decides both which types Format treats as numbers and which are offered the numeric samples.
bool ppIsNumericDataType(TppDataType dataType) {
  switch (dataType) {
    case dtInteger:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency:
    case dtLongint:
    case dtLargeInt: return true;
    default: return false;
  }
}

void TppDisplayFormat::Format(const String& displayFormat, TppDataType dataType, String& text,
                              const Variant& value) const {
  // Cleared before anything else, so a null value or a type that is not handled leaves an empty
  // text and not the caller's old one.
  text.clear();
  if (value.IsNull()) return;
  const TFormatSettings& locale = FormatSettings();
  switch (dataType) {
    case dtBoolean: {
      // A value that is not really a boolean is shown as it is, since the two halves of the format
      // would not apply to it.
      if (displayFormat.empty() || value.VarType() != varBoolean) {
        text = value.AsString();
        return;
      }
      // "Yes;No" splits at index 3 into Yes and No. Without a semicolon the whole format is the
      // text for true, and false gives an empty text.
      const std::size_t semi = displayFormat.find(';');
      const String trueText = displayFormat.substr(0, semi);
      const String falseText = semi == String::npos ? String() : displayFormat.substr(semi + 1);
      text = value.AsBoolean() ? trueText : falseText;
      return;
    }
    case dtDate: text = DateText(displayFormat, locale.ShortDateFormat, value); return;
    case dtTime: text = DateText(displayFormat, locale.LongTimeFormat, value); return;
    case dtDateTime: text = DateText(displayFormat, "c", value); return;
    case dtChar:
    case dtString:
    case dtMemo:
      text = displayFormat.empty() ? value.AsString() : FormatMaskText(displayFormat, value.AsString());
      return;
    default: break;
  }
  if (!ppIsNumericDataType(dataType)) return;
  // A dollar sign anywhere in the format selects the currency conversion, which takes only the
  // number of decimals from the format. This test must come before the general one, which would
  // otherwise catch these formats too.
  if (displayFormat.find('$') != String::npos) {
    text = FloatToStrF(value.AsExtended(), ffCurrency, 15, CurrencyDecimals(displayFormat));
  } else if (!displayFormat.empty()) {
    // Currency values are passed on as currency and do not go through the extended type.
    text = dataType == dtCurrency ? FormatCurr(displayFormat, value.AsCurrency())
                                  : FormatFloat(displayFormat, value.AsExtended());
  } else if (dataType == dtCurrency) {
    // Without a format, currency takes its number of decimals from the locale.
    text = FloatToStrF(value.AsExtended(), ffCurrency, 15, locale.CurrencyDecimals);
  } else {
    text = FloatToStrF(value.AsExtended(), ffGeneral, 15, 0);
  }
}

void TppDisplayFormat::GetDisplayFormats(TppDataType dataType, TStrings& list) const {
  list.Clear();
  switch (dataType) {
    case dtBoolean: AddSamples(list, kBoolean); return;
    case dtDate: AddSamples(list, kDate); return;
    case dtTime: AddSamples(list, kTime); return;
    case dtDateTime:
      // A date and time can also be shown as a date alone, so the 9 date samples follow the 2
      // combined ones.
      AddSamples(list, kDateTime);
      AddSamples(list, kDate);
      return;
    case dtString: AddSamples(list, kString); return;
    default:
      // The remaining types leave the list empty, among them dtChar and dtMemo, although Format
      // accepts a mask for them.
      if (ppIsNumericDataType(dataType)) AddSamples(list, kNumeric);
      return;
  }
}

// Null brings the built-in formatter back, so the pointer is never null when it is dereferenced.
void ppSetDisplayFormatClass(const TppDisplayFormat* formatter) { gFormatter = formatter ? formatter : &gStandard; }

const TppDisplayFormat& ppDisplayFormatClass() { return *gFormatter.load(); }

String ppFormatValue(const String& displayFormat, TppDataType dataType, const Variant& value) {
  String text;
  ppDisplayFormatClass().Format(displayFormat, dataType, text, value);
  return text;
}

void ppGetDisplayFormats(TppDataType dataType, TStrings& list) { ppDisplayFormatClass().GetDisplayFormats(dataType, list); }
