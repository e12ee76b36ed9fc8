// Number format texts as the spreadsheet file format writes them ("#,##0.00", "d-mmm-yy",
// "0.00;(0.00);\"-\"", "[h]:mm"), read into sections once and then used to show cell values.
// Digits are shown as spreadsheet programs show them: the value is first taken to 15
// significant digits, and that digit text is rounded once more, half away from zero, at the
// format's places; separators, month and day names come from the format settings.
#pragma once

#include <memory>

#include "platform/automation/CellFormat.h"
#include "platform/automation/SheetData.h"
#include "platform/runtime/FormatSettings.h"

class NumberFormatCode;

// The read form of `text`, shared and cached; null when the text cannot be read.
std::shared_ptr<const NumberFormatCode> ReadNumberFormat(const String& text);

// The built-in formats 0 to 49 by their texts; "" for an id without one. 14 and 22 follow the
// format settings' short date.
String BuiltinNumberFormat(int id, const TFormatSettings& settings);
// The text of a cell format's number format ("General", "#,##0.00", the short date ...).
String NumberFormatText(const CellFormat& format, const TFormatSettings& settings);

// True when the format shows numbers as dates or times (its first section does).
bool IsDateFormat(const CellFormat& format, const TFormatSettings& settings);

// A value as the cell shows it under `format`.
WideString FormatCellValue(const CellValue& value, const CellFormat& format, const TFormatSettings& settings);
WideString FormatValue(const CellValue& value, const NumberFormatCode& code, const TFormatSettings& settings);
// What a General cell shows for a number: up to 15 significant digits, no grouping, exponent
// form from 1E15 up and below 1E-9.
String GeneralNumberText(Double value, const TFormatSettings& settings);
