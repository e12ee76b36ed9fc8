// How long the engine waits for another program's SQLite lock. A write transaction that another
// program keeps open is waited for 5 seconds, then the table is "in use"; a commit of another
// program, which holds SQLite's pending lock while it writes its files and ends on its own, is
// waited out, however long a large load's commit takes, up to two minutes.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <string>
#include <vector>

// Installs the wait on a handle in place of a plain busy timeout.
void SetEngineBusyWait(sqlite3* db);

// Whether another program of this machine is committing to a file of the handle: it holds the
// pending lock byte of one of the handle's files (main, encrypted rows, attached tables).
bool AnotherProgramCommitsTo(sqlite3* db);

// While it lives, this thread's handle commits: it holds SQLite's pending lock, which keeps new
// readers out, and the readers already in are waited out as another program's commit is (up to
// the commit bound), then the commit fails naming them.
class CommitUnderWay {
 public:
  CommitUnderWay();
  ~CommitUnderWay();
  CommitUnderWay(const CommitUnderWay&) = delete;
  CommitUnderWay& operator=(const CommitUnderWay&) = delete;
};

// Who held one of the files while this thread last waited, seen before the wait gave up (as
// LockHolders says it); empty when the last wait was on other files or saw nobody.
std::string HoldersSeenWaitingFor(const std::vector<std::string>& files);

// For tests of a holder that lets go at the moment a wait gives up: called then.
void SetGivingUpHookForTesting(void (*hook)());
// For tests whose committer is stopped for good: the bound of the wait for another program's
// commit, in milliseconds; answers the bound it replaces.
int SetCommitWaitForTesting(int milliseconds);
// For tests that meet a lock at many steps: the wait before "in use" (5 s), likewise.
int SetInUseWaitForTesting(int milliseconds);
