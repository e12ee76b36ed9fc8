// The nine format writers the export devices drive, each in a header of its own. Each owns the
// options object of its format, which BeginDocument fills from the writer's copy of the global
// options before anything is written.
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"
#include "report/export/GraphicFormat.h"
#include "report/export/HTMLFormat.h"
#include "report/export/PdfFormat.h"
#include "report/export/LotusFormats.h"
#include "report/export/PRNFormat.h"
#include "report/export/RTFFormat.h"
#include "report/export/XLSFormat.h"

