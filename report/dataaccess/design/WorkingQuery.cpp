/*
 * Replaces a dialog's working query when its class changes, and refills it from a source query.
 */
#include "report/dataaccess/design/WorkingQuery.h"

void daReplaceWorkingQuery(TComponent* aOwner, TClass aClass, TClass& aSQLClass, TdaSQL*& aSQL) {
  if (aClass == aSQLClass && aSQL) return;
  delete aSQL;
  // Cleared first, so a null class leaves no pointer to the freed query.
  aSQL = nullptr;
  aSQLClass = aClass;
  if (aSQLClass) aSQL = static_cast<TdaSQL*>(aSQLClass->NewInstance(aOwner));
}

void daCopyIntoWorkingQuery(TdaSQL* aSQL, TdaSQL* aSource, bool aKeepTablesAvailable) {
  if (!aSQL || !aSource) return;
  aSQL->Assign(aSource);
  aSQL->KeepSelectedTablesAvailable = aKeepTablesAvailable;
  aSQL->InvalidateLists(true, true);
}
