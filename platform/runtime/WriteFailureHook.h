// For tests only: makes the next write of a text file or a file stream fail with a given
// operating-system error, so the callers' error paths (a full disk, a file gone away) can be
// driven without such a disk.
#pragma once

// The next Write/WriteLn of a TextFile opened for output, or the next Write of a handle
// stream, fails with `osError` (an errno value, e.g. ENOSPC) and the injection is forgotten.
void FailNextFileWrite(int osError);
void ClearFileWriteFailure();

// Answers the injected error and forgets it, or 0.
int TakeInjectedWriteFailure();
