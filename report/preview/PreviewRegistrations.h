// Each file's share of the report preview's start-up: what it registers and, where it undoes it, the
// reverse. Only PreviewStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// AutoSearchForm.cpp
void ppUnregisterAutoSearchDialog();

// Preview.cpp
void RegisterPreviewClasses();
void UnregisterPreviewClasses();

// PrintPreview.cpp
void RegisterPrintPreviewClasses();
void UnregisterPrintPreviewClasses();

// Viewer.cpp
void RegisterScrollBoxClasses();
void UnregisterScrollBoxClasses();
