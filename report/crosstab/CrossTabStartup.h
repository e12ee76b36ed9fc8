// The crosstab library's start-up: registers what a program that prints crosstabs needs to
// read and run a layout holding one: its definition classes and the component for layouts,
// both renderers, its enumerations for scripts and its script descriptions. The designer's share (the palette entry, the wizard, the Configure dialog) is
// the design library's (report/crosstab/design/CrossTabDesignStartup.h). A program or test
// program that links the library calls InitializeCrossTabLibrary before it reads a layout
// holding a crosstab, and FinalizeCrossTabLibrary at its end. Calls are counted: only the first
// start-up registers, only the matching last shutdown removes the registrations.
#pragma once

void InitializeCrossTabLibrary();
void FinalizeCrossTabLibrary();
