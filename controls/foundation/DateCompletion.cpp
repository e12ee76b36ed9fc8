// The space key completing a date or time in a data-aware edit (DBEdit.h): each blank adds the
// present day, month, year, hour, minute, second or AM/PM part at the caret, with separators.
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DateScanners.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/gui/Screen.h"

namespace {

// Keeps the last two digits and pads with a zero: 7 gives "07" and 2024 gives "24".
String TwoDigits(Integer value) {
  const String text = IntToStr(value % 100);
  return text.size() < 2 ? "0" + text : text;
}

bool EndsWith(const String& text, char ch) { return !text.empty() && text.back() == ch; }

// Whether the text already shows its AM/PM part (or, without AM/PM strings, its seconds).
bool ShowsLastTimePart(const String& text, const TFormatSettings& settings) {
  if (!settings.TimeAMString.empty()) {
    const String lower = AnsiLowerCase(text);
    // Only the first letter of each marker is looked for, ignoring case, so a half typed "10:30 p"
    // already counts as showing its part.
    for (const String& marker : {settings.TimeAMString, settings.TimePMString})
      if (!marker.empty() && lower.find(AnsiLowerCase(marker.substr(0, 1))[0]) != String::npos) return true;
    return false;
  }
  // Two separators with text after them mean the seconds are there: "10:30:05" counts, "10:30:"
  // does not.
  return CountChar(text, settings.TimeSeparator) >= 2 && !EndsWith(text, settings.TimeSeparator);
}

// Two separators with something after the second.
bool HasPartAfterSecond(const String& text, char separator) {
  // With '/' as separator, "5/14/2024" has such a part while "5/14/" and "5/14" do not.
  const size_t first = text.find(separator);
  if (first == String::npos) return false;
  const size_t second = text.find(separator, first + 1);
  return second != String::npos && second + 1 < text.size();
}

}  // namespace

// Works from the text alone: each blank finds out again which part comes next, so no state is kept
// between keys. A false result leaves Key as it came; true means the blank was used up and Key is
// 0.
bool TwwDBCustomEdit::CompleteDateTimeText(char& Key) {
  const TwwEditDataType kind = EditDataType();
  if (kind == wwDefault) return false;
  const String text = TCustomEdit::Text();
  const auto length = static_cast<Integer>(text.size());
  const bool whole = length > 0 && SelLength() == length;
  // Completion only appends, so the caret has to stand at the end with nothing selected, or the
  // whole text has to be selected and is then replaced.
  if (!whole && (SelLength() != 0 || SelStart() != length)) return false;
  if (DataReadOnly()) {
    MessageBeep(0);
    return false;
  }
  if (ReadOnly()) return false;

  Key = 0;
  const TFormatSettings& settings = FormatSettings();
  const char dateSep = settings.DateSeparator, timeSep = settings.TimeSeparator;
  const String format = AnsiLowerCase(settings.ShortDateFormat);
  String t = whole ? String() : text;
  Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  // The clock is read once, so the date and time parts of one completion come from the same
  // moment.
  const TDateTime now = Now();
  DecodeDate(now, year, month, day);
  DecodeTime(now, hour, minute, second, msec);
  // The record enters edit mode before the text changes, and only after the read-only tests have
  // passed.
  dataLink_->Edit();

  auto finish = [&] {
    SetMaskedText(t);
    // Leaving the caret at the end lets the next blank pass the caret test above and carry on with
    // the following part.
    SetSelStart(static_cast<Integer>(t.size()));
    MarkModified(true);
    return true;
  };
  auto appendDateSeparator = [&] {
    // A date has two separators at most, so the third part gets none after it.
    if (!t.empty() && !EndsWith(t, dateSep) && CountChar(t, dateSep) < 2) t += dateSep;
  };

  TDateTimePart part;
  const auto caret = static_cast<Integer>(t.size());
  if (kind == wwEdtTime) {
    part = GetTimePart(caret, t);
  } else if (whole) {
    // The replaced text is empty, so the first field of the short date format comes first.
    const Integer order = GetDateFieldOrder(settings.ShortDateFormat);
    part = order == 0 ? dtpMonth : order == 1 ? dtpDay : dtpYear;
  } else if (!HasPartAfterSecond(t, dateSep) && caret > 0 && IsDecimalDigit(t.back())) {
    // A blank after a number of the date closes that number.
    t += dateSep;
    return finish();
  } else {
    part = GetDateTimePart(caret, t, false);
  }
  const bool wholeDate = CountChar(t, dateSep) >= 2 && !EndsWith(t, dateSep);
  const bool datePart = part == dtpDay || part == dtpMonth || part == dtpYear;
  // When the date is complete or the edit holds only a time, a date part turns into the hour.
  // "5/14/2024" in a date and time edit first gets a blank, and the next blank then adds the hour.
  if (datePart && (wholeDate || kind == wwEdtTime)) part = dtpHour;

  switch (part) {
    case dtpDay:
      // The day is padded only when the format writes it with two letters: the fifth gives "05"
      // for "dd" and "5" for "d".
      t += format.find("dd") != String::npos ? TwoDigits(day) : IntToStr(static_cast<Integer>(day));
      appendDateSeparator();
      break;
    case dtpMonth:
      t += format.find("mm") != String::npos ? TwoDigits(month) : IntToStr(static_cast<Integer>(month));
      appendDateSeparator();
      break;
    case dtpYear:
      t += format.find("yyyy") != String::npos ? IntToStr(static_cast<Integer>(year)) : TwoDigits(year);
      appendDateSeparator();
      break;
    default: {
      if (kind == wwEdtDate || ShowsLastTimePart(t, settings)) break;
      // With the caret right behind "10:30:05" the scanner still reports the seconds; they are
      // already there, so AM/PM is next.
      if (part == dtpSecond && HasPartAfterSecond(t, timeSep)) part = dtpAmPm;
      switch (part) {
        case dtpHour:
          if (kind == wwEdtDateTime && !t.empty() && !EndsWith(t, ' ')) {
            t += ' ';  // the first blank after the date only separates the time
            break;
          }
          {
            Integer h = hour;
            // With an AM string set the clock has twelve hours: 0 and 12 both give 12, and 15
            // gives 3.
            if (!settings.TimeAMString.empty()) {
              h %= 12;
              if (h == 0) h = 12;
            }
            t += IntToStr(h) + String(1, timeSep);
          }
          break;
        case dtpMinute:
          // "3:07" only gets its separator here; the following blank finds "3:07:" and adds the
          // seconds.
          if (!EndsWith(t, timeSep)) {
            t += timeSep;
            break;
          }
          t += TwoDigits(minute) + String(1, timeSep);
          break;
        case dtpSecond:
          t += TwoDigits(second);
          break;
        default:
          if (!EndsWith(t, ' ')) t += ' ';
          t += hour < 12 ? settings.TimeAMString : settings.TimePMString;
          break;
      }
    }
  }
  return finish();
}
