/*
 * Counts the starts of the data-access design library under a lock, so that the first one
 * registers its dialog on top of the data-access library and the last finish undoes both in
 * reverse.
 */
#include "report/dataaccess/design/DataAccessDesignStartup.h"

#include <mutex>

#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/design/DataAccessDesignRegistrations.h"

namespace {

std::mutex gLock;
int gStarts = 0;

}  // namespace

void InitializeDataAccessDesignLibrary() {
  std::lock_guard guard(gLock);
  if (gStarts++ > 0) return;
  InitializeDataAccessLibrary();
  RegisterLinkDataViewDialog();
}

void FinalizeDataAccessDesignLibrary() {
  std::lock_guard guard(gLock);
  // A finish without a start returns before the count is lowered.
  if (gStarts == 0 || --gStarts > 0) return;
  UnregisterLinkDataViewDialog();
  FinalizeDataAccessLibrary();
}
