// The designer window's File > New: the New items gallery lists the registered report wizards
// and answers the one the user chose; the window then runs it.
//
// The New items gallery (`TppNewDialog`, registered for `TppCustomNewDialog`) takes two lists from
// its opener: wizard class references (`TppWizardClassInfo`, as `GetRegisteredWizards` lists them)
// and template class references (`TppTemplateClassInfo` of `report/foundation/Forms.h`, made by
// `ppTemplateClass<T>()` from a data view's or report's `ClassDescription` and `ClassGlyph`);
// `GetSelection` answers the chosen entry's object. The items are made at the first showing. Every
// class gets exactly one 32 x 32 picture, so picture i is always class i's: a resource named like
// the class, else its glyph, else "PPNOWIZARDBITMAP", a picture of another size drawn scaled. A
// template class that is neither a data view nor a report is shown by its class name with
// "PPNOWIZARDBITMAP". The designer window's File > New asks the gallery through
// `ppChooseNewReportWizard` (`NewReportChoice.h`): the dialog from the registry, owned by the
// window and given its report, lists the registered report wizards, and the chosen class comes back
// for the window to run.
#pragma once

#include "report/designer/wizards/Wizard.h"

class TComponent;

// Shows the registered New dialog owned by aOwner for its run, given the report shown and the
// language; the chosen report wizard class, null on Cancel or when no dialog is registered.
TppWizardClass ppChooseNewReportWizard(TComponent* aOwner, TppCustomReport* aReport, Integer aLanguageIndex);
