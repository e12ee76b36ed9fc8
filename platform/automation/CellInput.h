// What a text written as a cell's value becomes, as the spreadsheet program reads typed
// input: nothing, a text, a formula, a boolean, a number, a percentage, a date or a time,
// read by the format settings. A General cell also gets the number format the input implies.
#pragma once

#include "platform/automation/CellFormat.h"
#include "platform/automation/SheetData.h"
#include "platform/runtime/FormatSettings.h"

constexpr size_t kMaxCellText = 32767;

struct CellInput {
  enum class Kind { Empty, Value, Formula } kind = Kind::Empty;
  CellValue value;
  WideString formula;          // without the leading '='
  String impliedFormat;        // for a General cell: "#,##0.00", "0%", "h:mm" ...; empty for none
  Integer impliedDateBuiltin = 0;  // 14 or 22: the short date (and time)
};

// Reads `text` as typed input; `textCell` keeps every input as text ("@" cells). Returns false
// for a text too long for a cell. Formulas are only recognised here, not yet read.
bool ReadCellInput(const WideString& text, bool textCell, const TFormatSettings& settings, CellInput& out);

// The number a text reads as under the settings (blanks, sign, grouped digits, decimals,
// exponent), as arithmetic takes a text operand; false when it is no number.
bool ReadNumberText(const String& text, const TFormatSettings& settings, Double& value, bool* grouped = nullptr,
                    bool* decimals = nullptr, bool* exponent = nullptr);
