// The lookup combo's classes for the library start-up, apart from CompositeStartup.cpp: the
// lookup combo's style names are also the platform combo box's, so its header cannot share a
// file with the combo box's.
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/LookupCombo.h"
#include "controls/composite/LookupList.h"

std::vector<TClass> LookupComboStartupClasses() {
  return {TwwDBLookupCombo::StaticClass(), TwwDBLookupList::StaticClass()};
}
