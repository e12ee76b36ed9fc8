/*
 * Opens GLCOST on the given connection and keeps it open under the engine's table lock for as long
 * as the object lives.
 */
#include "app/journal/JournalTableLock.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsTable.h"

TJournalTableLock::TJournalTableLock(TAdsConnection* connection) : table_(std::make_unique<TAdsTable>(nullptr)) {
  table_->SetAdsConnection(connection);
  table_->SetTableName("GLCOST");
  table_->Open();
  const UNSIGNED32 result = AdsLockTable(table_->GetCursorHandle());
  // Told apart from other engine errors, so the user learns that waiting will help.
  if (result == AE_TABLE_LOCKED)
    throw EJournalTableInUse(
        "The journal table GLCOST is in use by another user. Try again when that user's journal is done");
  CheckAceResult(table_.get(), result);
}

// Closing the table lets the lock go.
TJournalTableLock::~TJournalTableLock() = default;
