// The hold of one journal run on GLCOST. Every run empties GLCOST and fills it again, so two runs
// on one company folder at once would mix their rows into each other's journal; a run holds the
// table from before its first emptying until its journal, file or trial check is done, and a run
// that finds it held stops before it changes anything. The hold is the engine's table lock, so it
// ends with the run however the run ends, a killed program included.
#pragma once

#include <memory>

#include "platform/runtime/Exceptions.h"

class TAdsConnection;
class TAdsTable;

KOVAR_DECLARE_EXCEPTION(EJournalTableInUse, Exception);

class TJournalTableLock {
 public:
  // Raises EJournalTableInUse when another user's run holds GLCOST, and the database layer's
  // error when GLCOST cannot be opened.
  explicit TJournalTableLock(TAdsConnection* connection);
  ~TJournalTableLock();
  TJournalTableLock(const TJournalTableLock&) = delete;
  TJournalTableLock& operator=(const TJournalTableLock&) = delete;

 private:
  std::unique_ptr<TAdsTable> table_;
};
