// Locks between processes: one lock file per database folder (".ads.lock"), opened once per
// process and kept open, with open-file-description locks on bytes that stand for a table's open
// mode and its records. The SQLite files themselves are never locked this way: closing any
// descriptor of a file would drop its POSIX locks under SQLite's feet.
//
// Byte (id << 32) stands for the table's opens (shared: read lock, exclusive: write lock) and
// byte (id << 32) + 1 + n for record n. Locks of this process never conflict with each other;
// the in-process rules are kept in TableShare.
#pragma once

#include "platform/engine/Ace.h"

class TableFile;

// Throws AE_TABLE_IN_USE when another process holds a conflicting open. `first` is true when
// this process has no other open of the file.
void AcquireOpenLock(const TableFile& file, bool exclusive, bool first);
// Called after the process's open count of the file went down.
void ReleaseOpenLock(const TableFile& file, bool exclusive);
// Throws AE_RECORD_LOCKED when another process holds the record's lock.
void AcquireRecordLock(const TableFile& file, UNSIGNED32 recno);
void ReleaseRecordLock(const TableFile& file, UNSIGNED32 recno);
bool RecordLockedElsewhere(const TableFile& file, UNSIGNED32 recno);
