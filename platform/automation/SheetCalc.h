// Formula results, computed when read and kept until a cell they depend on changes. Every
// write raises the workbook's change stamp; a read at a new stamp checks a formula's inputs
// (and first brings the formulas among them up to date, on an explicit stack, so chains of
// any length never recurse) and computes it again only when one of them changed since. A
// circular reference gives 0.
#pragma once

#include "platform/automation/SheetData.h"
#include "platform/runtime/FormatSettings.h"

// The present value of a cell: its value, or its formula's result brought up to date.
const CellValue& CellResult(SheetCells& sheet, Cell& cell, UInt64 stamp, const TFormatSettings& settings);
