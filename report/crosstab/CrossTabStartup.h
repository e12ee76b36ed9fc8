// The crosstab library's start-up: registers the crosstab for layouts and the designer's
// palette (its definition classes, the component, both renderers, its enumerations for scripts,
// its script descriptions) and its palette picture "TPPCROSSTAB". A program or test program
// that links the library calls InitializeCrossTabLibrary before it reads a layout holding a
// crosstab, and FinalizeCrossTabLibrary at its end. Calls are counted: only the first start-up
// registers, only the matching last shutdown removes the registrations.
#pragma once

void InitializeCrossTabLibrary();
void FinalizeCrossTabLibrary();
