// The dataset's writing: locking and re-reading for an edit, appending and writing on post,
// deleting and cancelling, and emptying and packing the table.
#include <cstring>

#include "adsdb/AdsBlobCache.h"
#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsError.h"

namespace {

constexpr UNSIGNED32 AE_NO_PENDING_UPDATE = 5085;

}  // namespace

void TAdsDataSet::InternalEdit() {
  UNSIGNED32 number = BufferRecordNumber(ActiveBuffer());
  if (!exclusive_) {
    UNSIGNED32 result = AdsLockRecord(cursor_, number);
    if (result == AE_STATIC_CURSOR)
      throw EADSDatabaseError(this, "This table is based on a static VIEW. Static VIEWs can not be updated.",
                              AE_STATIC_CURSOR);
    Check(result);
  }
  try {
    // Another program may have changed the record since it was read, and the post writes the
    // whole image: the edit starts from the row as stored, read again once the lock keeps it so.
    const UNSIGNED32 refreshed = AdsRefreshRecord(cursor_);
    if (refreshed != AE_NO_CURRENT_RECORD) Check(refreshed);
    if (GetRecord(ActiveBuffer(), gmCurrent, false) != grOK) RaiseAdsError(this, "Record not found");
  } catch (...) {
    if (!exclusive_) AdsUnlockRecord(cursor_, number);
    throw;
  }
  oldValues_.assign(ActiveBuffer(), ActiveBuffer() + engineRecordSize_);
}

void TAdsDataSet::InternalPost() {
  // Only the positioning before the post is spared; a retried post positions as usual.
  postingAppend_ = false;
  TDataSet::InternalPost();
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsEdit) {
    Check(AdsGotoRecord(cursor_, BufferRecordNumber(buffer)));
  } else if (State() == dsInsert && GetBookmarkFlag(buffer) != bfInserted) {
    // The engine holds the appended record back until it is written, so a failed post leaves
    // no row behind, and a repeated post does not append again.
    Check(AdsAppendRecord(cursor_));
    SetBookmarkFlag(buffer, bfInserted);
    UNSIGNED32 number = 0;
    Check(AdsGetRecordNum(cursor_, ADS_IGNOREFILTERS, &number));
    std::memcpy(buffer + bookmarkOffset_, &number, sizeof number);
  }
  // The buffer is the engine's record image: its fixed fields go over in one call.
  Check(AdsSetRecord(cursor_, buffer, static_cast<UNSIGNED32>(engineRecordSize_)));
  for (Integer i = 0; i < aceFieldDefs_.Count(); ++i) {
    const TACEFieldDef& def = aceFieldDefs_.GetItem(i);
    Integer slot = blobSlots_[static_cast<size_t>(i)];
    if (slot < 0) continue;
    TAdsBlobCache* cache = nullptr;
    std::memcpy(&cache, buffer + blobAreaOffset_ + slot * static_cast<Integer>(sizeof cache), sizeof cache);
    if (!cache->IsModified()) continue;
    SIGNED32 marker = cache->Size() > 0 ? -1 : 0;
    std::memcpy(buffer + def.Offset, &marker, sizeof marker);
    cache->Flush(this);
  }
  Check(AdsWriteRecord(cursor_));
  if (State() == dsEdit && !exclusive_) Check(AdsUnlockRecord(cursor_, BufferRecordNumber(buffer)));
}

void TAdsDataSet::InternalAddRecord(TRecordBuffer buffer, bool) {
  if (buffer != ActiveBuffer()) RaiseAdsError(this, "Unexpected error in InternalAddRecord.");
  InternalPost();
}

void TAdsDataSet::InternalDelete() {
  UNSIGNED32 result = AdsDeleteRecord(cursor_);
  if (result == AE_SUCCESS) result = AdsWriteRecord(cursor_);
  if (result != AE_SUCCESS) {
    AceLastError failure = GetAceLastError();
    AdsCancelUpdate(cursor_);
    throw EADSDatabaseError(this, failure.text, static_cast<Integer>(failure.code));
  }
  UNSIGNED16 shown = 0;
  Check(AdsGetDeleted(&shown));
  if (!shown) Check(AdsSkip(indexHandle_, 1));
}

void TAdsDataSet::InternalCancel() {
  UNSIGNED32 result = AdsCancelUpdate(cursor_);
  if (result != AE_SUCCESS && result != AE_NO_CURRENT_RECORD && result != AE_NO_PENDING_UPDATE) Check(result);
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsInsert) {
    bool atEnd = GetBookmarkFlag(buffer) == bfEOF || ActiveRecord() + 1 >= BufferedRecordCount();
    if (atEnd) {
      InternalLast();
      return;
    }
    Check(AdsGotoBookmark(cursor_, BufferRecordNumber(Buffer(ActiveRecord() + 1))));
  }
  UNSIGNED32 before = BufferRecordNumber(buffer);
  GetRecord(buffer, gmCurrent, false);
  if (State() == dsEdit && !exclusive_) Check(AdsUnlockRecord(cursor_, before));
}

// Maintenance ---------------------------------------------------------------------------------

void TAdsDataSet::ZapTable() {
  if (Active()) {
    CheckBrowseMode();
    Check(AdsZapTable(cursor_));
    ClearBuffers();
    DataEvent(deDataSetChange, nullptr);
    First();
    return;
  }
  ADSHANDLE cursor = CreateHandle();
  UNSIGNED32 result = AdsZapTable(cursor);
  AceLastError failure;
  if (result != AE_SUCCESS) failure = GetAceLastError();
  AdsCloseTable(cursor);
  if (result != AE_SUCCESS) throw EADSDatabaseError(this, failure.text, static_cast<Integer>(failure.code));
}

void TAdsDataSet::PackTable() {
  CheckActive();
  Check(AdsPackTable(cursor_));
  Resync(0);
}

void TAdsDataSet::BatchMove() { RaiseAdsError(this, "The method BatchMove in TAdsDataSet is not supported."); }

void TAdsDataSet::RenameTable() { RaiseAdsError(this, "The method RenameTable in TAdsDataSet is not supported."); }

TUpdateStatus TAdsDataSet::UpdateStatus() const {
  RaiseAdsError(this, "The method UpdateStatus in TAdsDataSet is not supported.");
}
