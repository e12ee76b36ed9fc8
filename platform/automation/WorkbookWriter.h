// Workbooks saved as .xlsx files: values, formulas with their computed results, formats,
// column widths, rows, outline levels, page breaks, sheet names and the active sheet, written
// through a temporary file beside the target that is renamed over it when complete. A number
// is stored as the shortest decimal that reads back as it (97.85, not 97.84999999999999).
#pragma once

#include "platform/automation/ServerModel.h"
#include "platform/automation/ServerObject.h"

// Writes `book` as .xlsx content under `fileName` (resolved as the runtime resolves paths);
// refuses, naming the file, when it cannot be written, leaving any older file as it was.
void WriteWorkbookFile(WorkbookModel& book, const String& author, const String& fileName);

// Test aid: the next write fails after its temporary file was complete.
void WorkbookWriterTestFailNextWrite();
