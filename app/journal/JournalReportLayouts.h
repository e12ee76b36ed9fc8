// The banded reports of the "Export Journal" dialog and their data pipelines, as the text-form
// objects of the dialog's layout: the journals, the error report, the trial-check lists, the GL
// checking report, the head-count check and the template journal's starting layout. Their
// event handlers are published methods of the dialog, bound by name when the layout is read.
#pragma once

#include <string>

// The pipeline and report objects, each line indented for a child of the dialog's object.
std::string JournalReportObjects();
