// The designer window's File > New: the New items gallery lists the registered report wizards
// and answers the one the user chose; the window then runs it.
#pragma once

#include "report/designer/Wizard.h"

class TComponent;

// Shows the registered New dialog owned by aOwner for its run, given the report shown and the
// language; the chosen report wizard class, null on Cancel or when no dialog is registered.
TppWizardClass ppChooseNewReportWizard(TComponent* aOwner, TppCustomReport* aReport, Integer aLanguageIndex);
