// Workbook files read into the server's model: .xlsx (a zip archive of XML parts, through minizip
// and pugixml) and legacy .xls (a compound document, through libfreexl in a child process:
// LegacyReader.h), told apart by their content, never by their extension. Parts and cells are
// read with limits, so no file exhausts memory or reads out of bounds.
#pragma once

#include <memory>

#include "platform/automation/ServerModel.h"
#include "platform/automation/ServerObject.h"

// The workbook in `path` (a name already resolved to the file system's); refuses, naming
// `shownName`, a file that is missing, of another kind or that fails to read.
std::unique_ptr<WorkbookModel> ReadWorkbookFile(const String& path, const String& shownName);

// The largest part of an .xlsx archive that is inflated.
constexpr UInt64 kMaxPartBytes = UInt64{1} << 30;
// Tests lower it to prove the limit.
void WorkbookReaderTestSetPartLimit(UInt64 bytes);

// A formula moved by rows and columns, as a shared formula's cells hold it: references without
// '$' markers move, others stay.
WideString ShiftFormulaReferences(const WideString& formula, int rows, int columns);
