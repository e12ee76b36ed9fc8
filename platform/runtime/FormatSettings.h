// The process-wide format settings the class library's conversions read: separators,
// currency, date and time formats, names of months and days. Defaults are fixed here and
// never taken from the machine's locale, so output is the same on every machine.
// Code reads, overrides and restores them; worker threads should pass their own copy.
#pragma once

#include <array>

#include "platform/runtime/Types.h"

struct TFormatSettings {
  Byte CurrencyFormat = 0;     // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte NegCurrFormat = 0;      // 0 "($1)" ... 15, as the class library numbers them
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  Byte CurrencyDecimals = 2;
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  String CurrencyString = "$";
  String ShortDateFormat = "M/d/yyyy";
  String LongDateFormat = "dddd, MMMM dd, yyyy";
  String TimeAMString = "AM";
  String TimePMString = "PM";
  String ShortTimeFormat = "h:mm AMPM";
  String LongTimeFormat = "h:mm:ss AMPM";
  std::array<String, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<String, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  std::array<String, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<String, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  Word TwoDigitYearCenturyWindow = 50;
  Byte FirstDayOfWeek = 0;  // 0 Sunday
};

// The settings every conversion without an explicit settings argument reads.
TFormatSettings& FormatSettings();

// Restores the fixed defaults (tests use it between cases).
void ResetFormatSettings();

// Overrides the process-wide settings for a scope and restores them afterwards.
class FormatSettingsScope {
 public:
  FormatSettingsScope() : saved_(FormatSettings()) {}
  ~FormatSettingsScope() { FormatSettings() = saved_; }
  FormatSettingsScope(const FormatSettingsScope&) = delete;
  FormatSettingsScope& operator=(const FormatSettingsScope&) = delete;

 private:
  TFormatSettings saved_;
};
