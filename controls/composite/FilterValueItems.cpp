// The pieces of a search value: the alternatives its or-word or and-word joins, the date
// and time texts SQL is given, in the order the server expects (QueryFormatDateMode), and the
// literals and field kinds both the local Filter text and the SQL conditions write.
#include "controls/composite/FilterDialog.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"

namespace {

// DetectValueOperator and SplitValueItem both read words with these options. They must stay the
// same for the two, or one would find an operator where the other sees plain text.
constexpr Integer kValueWordOptions = wwSkipLeadingBlanks | wwQuotedStringIsWord | wwStripQuotes;

// A one-character operator separates words even without blanks around it.
String ValueWordDelimiters(const String& First, const String& Second = {}) {
  // A longer operator such as "or" is left out, because its letters used as delimiters would cut
  // "Ford" apart; it has to stand as a word of its own.
  String delimiters;
  if (First.size() == 1) delimiters += First;
  if (Second.size() == 1) delimiters += Second;
  return delimiters;
}

String SqlDateTimeNumber(Word Number) { return std::to_string(Number); }

}  // namespace

// Returns the operator as configured, not as typed: with "or" and "and", the value "red OR blue"
// gives "or". When both occur, the first one in the text wins. An empty result means that no
// operator joins the words.
String DetectValueOperator(const String& Value, const String& OrChar, const String& AndChar) {
  const String delimiters = ValueWordDelimiters(OrChar, AndChar);
  Integer pos = 1;
  String word;
  for (int index = 0;; ++index) {
    GetNextWord(Value, pos, kValueWordOptions, word, delimiters);
    if (word.empty()) return {};
    // The first word counts as text even if it equals an operator, since an operator needs
    // something before it.
    if (index == 0) continue;
    if (!OrChar.empty() && EqualIgnoreCase(word, OrChar)) return OrChar;
    if (!AndChar.empty() && EqualIgnoreCase(word, AndChar)) return AndChar;
  }
}

// Collects words up to the next OpText and leaves Pos behind it. "dark red or blue" with "or"
// gives "dark red", then "blue" with Pos at -1. An empty OpText never matches, so the whole value
// becomes one item.
void SplitValueItem(const String& Value, const String& OpText, Integer& Pos, String& Item) {
  Item.clear();
  const String delimiters = ValueWordDelimiters(OpText);
  String word;
  for (bool first = true;; first = false) {
    GetNextWord(Value, Pos, kValueWordOptions, word, delimiters);
    if (word.empty()) {
      // The last item comes back together with -1, so a caller must use Item before it tests Pos.
      Pos = -1;
      return;
    }
    if (!OpText.empty() && EqualIgnoreCase(word, OpText)) {
      // An operator where an item should begin is taken as the item itself: "or blue" gives "or",
      // then "blue".
      if (first) Item = OpText;
      return;
    }
    if (!Item.empty()) Item += ' ';
    Item += word;
  }
}

String JoinValueItemConditions(const String& Value, const String& OpText,
                               const std::function<String(const String& Item)>& Condition) {
  const String joiner = OpText.empty() ? String() : " " + OpText + " ";
  String line = "(";
  bool any = false;
  for (Integer pos = 1; pos != -1;) {
    String item;
    SplitValueItem(Value, OpText, pos, item);
    TrimWhiteSpace(item);
    // "red or" leaves an empty item after its operator; it is dropped, and Pos at -1 then ends the
    // loop.
    if (item.empty()) continue;
    const String condition = Condition(item);
    if (condition.empty()) continue;
    // Testing for an earlier condition, not an earlier item, keeps a skipped item from leaving a
    // stray operator in the line.
    if (any) line += joiner;
    any = true;
    line += condition;
  }
  // The parentheses keep an "or" inside together when the caller adds further conditions; without
  // any condition the result is empty, not "()".
  return any ? line + ")" : String();
}

// The numbers are not padded: 5 March 2024 becomes "5/3/2024", "2024/3/5" or, month first,
// "3/5/2024". A mode outside the named cases also gets the month first.
String TwwFilterDialog::EncodeDateParts(TDateTime Value) const {
  Word year = 0, month = 0, day = 0;
  DecodeDate(Value, year, month, day);
  switch (queryFormatDateMode_) {
    case qfdDayMonthYear:
      return SqlDateTimeNumber(day) + "/" + SqlDateTimeNumber(month) + "/" + SqlDateTimeNumber(year);
    case qfdYearMonthDay:
      return SqlDateTimeNumber(year) + "/" + SqlDateTimeNumber(month) + "/" + SqlDateTimeNumber(day);
    case qfdMonthDayYear:
      break;
  }
  return SqlDateTimeNumber(month) + "/" + SqlDateTimeNumber(day) + "/" + SqlDateTimeNumber(year);
}

namespace {

// Milliseconds are dropped and nothing is padded, so 9:05:07.250 gives "9:5:7".
String SqlTimeOfDayText(TDateTime Value) {
  Word hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(Value, hour, minute, second, msec);
  return SqlDateTimeNumber(hour) + ":" + SqlDateTimeNumber(minute) + ":" + SqlDateTimeNumber(second);
}

}  // namespace

String TwwFilterDialog::EncodeSQLDate(const String& Text, TFieldType FieldType, const String& FieldName) {
  if (Text.empty()) return {};
  const TDateTime value = StrToDate(Text);
  String text = EncodeDateParts(value);
  // The handler runs after the default text is built, and what text holds afterwards is the
  // result. It is not called for an empty Text, and unreadable text raises in StrToDate before
  // this point.
  if (OnEncodeDateTime) OnEncodeDateTime(value, FieldType, FieldName, text);
  return text;
}

String TwwFilterDialog::EncodeSQLTime(const String& Text, TFieldType FieldType, const String& FieldName) {
  if (Text.empty()) return {};
  const TDateTime value = StrToTime(Text);
  String text = SqlTimeOfDayText(value);
  if (OnEncodeDateTime) OnEncodeDateTime(value, FieldType, FieldName, text);
  return text;
}

String TwwFilterDialog::EncodeSQLDateOrTime(const String& Text, TFieldType FieldType, const String& FieldName) {
  if (FieldType == ftDate) return EncodeSQLDate(Text, FieldType, FieldName);
  if (FieldType == ftTime) return EncodeSQLTime(Text, FieldType, FieldName);
  return EncodeSQLDateTime(Text, FieldType, FieldName);
}

// With both ends the result is three lines, the lower bound, " and" and the upper bound; with one
// end it is that bound alone, and with none it is empty.
std::vector<String> RangeConditionLines(const String& Start, const String& End,
                                        const std::function<String(const char* Op, const String& Literal)>& Bound) {
  std::vector<String> lines;
  if (!Start.empty()) lines.push_back(Bound(">=", Start));
  if (!End.empty()) {
    if (!Start.empty()) lines.push_back(" and");
    lines.push_back(Bound("<=", End));
  }
  return lines;
}

bool IsConditionIntegerType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftAutoInc;
}

bool IsConditionDateType(TFieldType Type) { return Type == ftDate || Type == ftTime || Type == ftDateTime; }

bool IsConditionStringType(TFieldType Type) { return Type == ftString || Type == ftFixedChar || Type == ftWideString; }

// ftBCD is not included, so RangeEndLiterals tests for it separately.
bool IsConditionNumberType(TFieldType Type) {
  return IsConditionIntegerType(Type) || Type == ftBoolean || Type == ftFloat || Type == ftCurrency;
}

// Doubling the quotes keeps them inside the literal: O'Brien becomes 'O''Brien'.
String QuotedConditionText(const String& Text) { return "'" + ReplaceCharWithText(Text, '\'', "''") + "'"; }

// False means the type has no range literals. True may still come with Start or End empty, which
// RangeConditionLines reads as an open end.
bool RangeEndLiterals(TwwFilterDialog& Dialog, const TwwFieldInfo& Criterion, TFieldType Type, Integer Size,
                      const String& FieldName, String& Start, String& End) {
  const String& minValue = Criterion.MinValue;
  const String& maxValue = Criterion.MaxValue;
  Start.clear();
  End.clear();
  if (IsConditionNumberType(Type) || Type == ftBCD) {
    if (!minValue.empty()) Start = SqlNumberLiteral(Type, minValue);
    if (!maxValue.empty()) End = SqlNumberLiteral(Type, maxValue);
  } else if (IsConditionStringType(Type)) {
    if (!minValue.empty()) Start = QuotedConditionText(minValue);
    // Padding comes before quoting, so the added quotes do not count towards Size. The lower end
    // is not padded.
    if (!maxValue.empty()) End = QuotedConditionText(Dialog.PadRangeValue(Size, maxValue));
  } else if (IsConditionDateType(Type)) {
    if (!minValue.empty()) Start = QuotedConditionText(Dialog.EncodeSQLDateOrTime(minValue, Type, FieldName));
    if (!maxValue.empty()) End = QuotedConditionText(Dialog.EncodeSQLDateOrTime(maxValue, Type, FieldName));
  } else {
    return false;
  }
  return true;
}

// QuotedValue must already carry its quotes. Types other than ftDate get three leading blanks.
String DateValueCondition(TFieldType Type, const String& Reference, const String& QuotedValue) {
  return (Type == ftDate ? String() : String("   ")) + Reference + "=" + QuotedValue;
}

String TwwFilterDialog::EncodeSQLDateTime(const String& Text, TFieldType FieldType, const String& FieldName) {
  if (Text.empty()) return {};
  const TDateTime value = StrToDateTime(Text);
  String text = EncodeDateParts(value) + " " + SqlTimeOfDayText(value);
  if (OnEncodeDateTime) OnEncodeDateTime(value, FieldType, FieldName, text);
  return text;
}
