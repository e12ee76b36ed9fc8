// The crosstab design library's start-up: after the designer's and the crosstab's, puts the
// crosstab in the designer: its entry on the "Advanced Components" palette page (position 2,
// message 695) with the palette picture "TPPCROSSTAB", the designer panel's pictures, the
// "Configure Crosstab" dialog as the form for TppCustomCrossTabDesignerForm and the "CrossTab
// Wizard" in the wizard registry. Counted: only the first Initialize registers and only the
// matching last Finalize takes the registrations out; the pictures stay, read-only data of the
// program. Layouts holding a crosstab stay readable until the crosstab library's own last
// shutdown, whichever of the two a program finishes first.
#pragma once

void InitializeCrossTabDesignLibrary();
void FinalizeCrossTabDesignLibrary();
