/*
 * Walks a parameter collection in order and sends each value through the engine setter for its
 * data type, checking every result at once. The first failure raises and leaves the later
 * parameters unbound, so the statement must not be run after one. Dates go over as Julian day
 * numbers and times as milliseconds since midnight.
 */
#include "adsdb/AdsParamBinding.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "adsdb/AdsEngineSql.h"
#include "adsdb/AdsError.h"
#include "platform/data/Params.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/NumberText.h"

namespace {

constexpr UNSIGNED16 BinaryType = 6;
constexpr Integer JulianOfDayOne = 1721425;  // the Julian day before 1 January of year 1
constexpr SIGNED32 JulianOfDateZero = 2415019;

}  // namespace

String InvariantNumber(double value) {
  return FloatToCText(value, 15);
}

void DateTimeToJulianAndMilliseconds(double value, SIGNED32& julian, SIGNED32& milliseconds) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  // Date 1 is 1 January of year 1. For the value 0, 30 December 1899, Date is 693594, and 693594 +
  // 1721425 gives 2415019, the same number as JulianOfDateZero.
  julian = static_cast<SIGNED32>(stamp.Date + JulianOfDayOne);
  milliseconds = static_cast<SIGNED32>(stamp.Time);
}

void BindAdsParams(ADSHANDLE statement, TParams* params, const TAdsDataSet* dataSet) {
  if (!params) return;
  auto check = [&](UNSIGNED32 result) { CheckAceResult(dataSet, result); };
  for (int i = 0; i < params->Count(); ++i) {
    TParam* param = params->Items(i);
    UNSIGNED32 position = static_cast<UNSIGNED32>(i + 1);
    const String& name = param->Name();
    if (param->DataType() == ftUnknown)
      RaiseAdsError(dataSet, "The field named: '" + name + "' has the DataType of ftUnknown, which is invalid.");
    // An unknown type is refused even for a null, while a null of any other type is set empty
    // without reaching the switch.
    if (param->IsNull()) {
      check(detail::SqlSetEmpty(statement, position));
      continue;
    }
    switch (param->DataType()) {
      case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBCD: case ftAutoInc: case ftMemo:
      case ftFmtMemo: case ftFixedChar: case ftLargeint: {
        // BCD takes its own route so that its text has a decimal point in every locale.
        String text = param->DataType() == ftBCD ? InvariantNumber(param->AsFloat()) : param->AsString();
        check(detail::SqlSetString(statement, position, text.c_str(), static_cast<UNSIGNED32>(text.size())));
        break;
      }
      case ftBoolean: check(detail::SqlSetLogical(statement, position, param->AsBoolean() ? 1 : 0)); break;
      case ftFloat: case ftCurrency: check(detail::SqlSetDouble(statement, position, param->AsFloat())); break;
      case ftDate: {
        // Truncation drops the time of day: 36526.75, on 1 January 2000, becomes 36526 + 2415019 =
        // 2451545.
        SIGNED32 julian = static_cast<SIGNED32>(std::trunc(param->AsDateTime())) + JulianOfDateZero;
        check(detail::SqlSetJulian(statement, position, julian));
        break;
      }
      case ftTime: {
        SIGNED32 julian = 0, milliseconds = 0;
        DateTimeToJulianAndMilliseconds(param->AsDateTime(), julian, milliseconds);
        check(detail::SqlSetMilliseconds(statement, position, milliseconds));
        break;
      }
      case ftDateTime: {
        SIGNED32 parts[2] = {0, 0};
        DateTimeToJulianAndMilliseconds(param->AsDateTime(), parts[0], parts[1]);
        UNSIGNED8 bytes[8];
        // Day first, then milliseconds, in the machine's byte order: 36526.5 gives 2451545 and
        // 43200000.
        std::memcpy(bytes, parts, sizeof bytes);
        check(detail::SqlSetTimeStampRaw(statement, position, bytes, sizeof bytes));
        break;
      }
      case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: {
        std::vector<UNSIGNED8> data(static_cast<size_t>(param->GetDataSize()));
        if (!data.empty()) param->GetData(data.data());
        UNSIGNED32 len = static_cast<UNSIGNED32>(data.size());
        // One piece carries the whole value, so both lengths are equal and the offset is 0.
        check(detail::SqlSetBinary(statement, position, BinaryType, len, 0, data.data(), len));
        break;
      }
      default:
        // A parameter left unbound would run the statement with a stale or empty value.
        RaiseAdsError(dataSet, "The field named: '" + name + "' has a DataType that is not supported.");
    }
  }
}
