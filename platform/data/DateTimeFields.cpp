/*
 * Converts between TDateTime and the three native forms a record buffer holds, and between those
 * and text. Reads go through GetData and NativeToDateTime, writes through DateTimeToNative and
 * SetData, with DataType choosing the form, so one class serves dates, times and date-times.
 */
#include "platform/data/DateTimeFields.h"

#include <cmath>
#include <cstring>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}

// Writes 4 bytes for a date or a time and 8 otherwise, matching each class's DataSize; native must
// have that room.
void TDateTimeField::DateTimeToNative(TFieldType type, TDateTime value, void* native) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  switch (type) {
    case ftDate:
      std::memcpy(native, &stamp.Date, 4);
      break;
    case ftTime:
      std::memcpy(native, &stamp.Time, 4);
      break;
    default: {
      // 06:00 on 2 January of year 1 is day 2, giving 2 x 86400000 + 21600000 = 194400000.
      Double msecs = static_cast<Double>(TimeStampToMSecs(stamp));
      std::memcpy(native, &msecs, 8);
    }
  }
}

TDateTime TDateTimeField::NativeToDateTime(TFieldType type, const void* native) {
  TTimeStamp stamp;
  switch (type) {
    case ftDate:
      std::memcpy(&stamp.Date, native, 4);
      break;
    case ftTime:
      std::memcpy(&stamp.Time, native, 4);
      // A native time carries no day; DateDelta stands for TDateTime's day zero, so 06:00 comes
      // back as 0.25.
      stamp.Date = DateDelta;
      break;
    default: {
      Double msecs = 0;
      std::memcpy(&msecs, native, 8);
      stamp = MSecsToTimeStamp(static_cast<Int64>(std::llround(msecs)));
    }
  }
  return TimeStampToDateTime(stamp);
}

TDateTime TDateTimeField::AsDateTime() const {
  Byte native[8] = {};
  // A null field reads as 0 here but as empty text in GetText; IsNull tells null from a real zero.
  if (!GetData(native)) return 0;
  return NativeToDateTime(DataType(), native);
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  Byte native[8] = {};
  DateTimeToNative(DataType(), value, native);
  SetData(native);
}

String TDateTimeField::AsString() const {
  String text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(const String& value) {
  // Empty text means null, so it is never parsed.
  if (value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate:
      SetAsDateTime(StrToDate(value));
      break;
    case ftTime:
      SetAsDateTime(StrToTime(value));
      break;
    default:
      SetAsDateTime(StrToDateTime(value));
  }
}

void TDateTimeField::GetText(String& text, bool displayText) const {
  Byte native[8] = {};
  if (!GetData(native)) {
    text.clear();
    return;
  }
  // Stays empty for a date-time without a display format, which shows date and time both.
  String format;
  if (displayText && !displayFormat_.empty()) {
    format = displayFormat_;
  } else if (DataType() == ftDate) {
    format = FormatSettings().ShortDateFormat;
  } else if (DataType() == ftTime) {
    format = FormatSettings().LongTimeFormat;
  }
  DateTimeToString(text, format, NativeToDateTime(DataType(), native));
}
