// Date conversions at the engine's edges: Julian day numbers in images, ISO texts in SQLite,
// and the process-wide date format for user texts. Code pages come from the runtime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace detail {

// Julian day numbers: 2415019 is 30 December 1899, day 0 of the runtime's dates.
constexpr std::int32_t kJulianOfDayZero = 2415019;
std::int32_t JulianFromYmd(int year, int month, int day);
void YmdFromJulian(std::int32_t julian, int& year, int& month, int& day);
bool IsValidYmd(int year, int month, int day);

// 'YYYY-MM-DD', 'HH:MM:SS.mmm' and 'YYYY-MM-DD HH:MM:SS.mmm': the stored forms.
std::string IsoDate(std::int32_t julian);
bool ParseIsoDate(std::string_view text, std::int32_t& julian);
std::string IsoTime(std::int32_t milliseconds);
// Also takes 'HH:MM' and 'HH:MM:SS'.
bool ParseIsoTime(std::string_view text, std::int32_t& milliseconds);
std::string IsoTimestamp(std::int32_t julian, std::int32_t milliseconds);
bool ParseIsoTimestamp(std::string_view text, std::int32_t& julian, std::int32_t& milliseconds);

// The process-wide date format for user texts: D/DD, M/MM, YY, CCYY or YYYY in any case with any
// separators. Two-digit years fall in 1950-2049.
bool SetDateFormat(std::string_view format);
std::string DateFormatText();
std::string FormatDate(std::int32_t julian);  // empty for 0
// Blank text gives 0 and true; text that does not parse gives false.
bool ParseDate(std::string_view text, std::int32_t& julian);

}  // namespace detail
