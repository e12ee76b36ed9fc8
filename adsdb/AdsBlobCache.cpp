/*
 * Moves the contents of memo, binary and image fields between an engine cursor and memory, and
 * lets fields read and write them as a stream. Opening a stream finds the cache that belongs to
 * the active record buffer and the field, loads it for that buffer's record number, and from then
 * on the stream forwards its calls to the cache. A write changes the memory and raises a modified
 * flag; the engine gets the contents when Flush runs. The stream keeps a flag of its own, which
 * tells its destructor whether to announce a field change.
 */
#include "adsdb/AdsBlobCache.h"

#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsError.h"
#include "platform/data/Fields.h"

namespace {

bool IsBufferedState(TDataSetState state) {
  return state == dsBrowse || state == dsEdit || state == dsInsert || state == dsCalcFields || state == dsNewValue;
}

}  // namespace

// The cache -----------------------------------------------------------------------------------

void TAdsBlobCache::Load(const TAdsDataSet* dataSet, ADSHANDLE cursor, UNSIGNED16 fieldNumber, bool force,
                         UNSIGNED32 recordNumber) {
  // Cursor, record number and field number together are the key. A hit just rewinds, so contents
  // written but not yet flushed survive a second open.
  if (!force && cursor == cursor_ && recordNumber == recordNumber_ && fieldNumber == fieldNumber_) {
    SetPosition(0);
    return;
  }
  Clear();
  // The key must be in place before the read, because ReadContents takes cursor, field and record
  // from these members.
  cursor_ = cursor;
  recordNumber_ = recordNumber;
  fieldNumber_ = fieldNumber;
  modified_ = false;
  if (recordNumber == 0) return;
  try {
    ReadContents(dataSet);
  } catch (const EADSDatabaseError& e) {
    // Forgetting the record number keeps a later Load of the same record from hitting a cache that
    // was filled halfway. The two errors that say there is no such record end as empty contents.
    recordNumber_ = 0;
    Clear();
    if (e.ACEErrorCode() != AE_NO_CURRENT_RECORD && e.ACEErrorCode() != AE_INVALID_RECORD_NUMBER) throw;
  }
}

void TAdsBlobCache::ReadContents(const TAdsDataSet* dataSet) {
  UNSIGNED32 current = 0;
  CheckAceResult(dataSet, AdsGetRecordNum(cursor_, ADS_IGNOREFILTERS, &current));
  // This may leave the cursor on another row than the dataset expects, which is why the stream
  // calls CursorPosChanged after Load.
  if (current != recordNumber_) CheckAceResult(dataSet, AdsGotoRecord(cursor_, recordNumber_));
  UNSIGNED16 type = 0;
  CheckAceResult(dataSet, AdsGetFieldType(cursor_, fieldNumber_, &type));
  bool binary = type == ADS_BINARY || type == ADS_IMAGE;
  // A memo field can also hold binary data, so the field type alone does not decide which length
  // call applies.
  if (type == ADS_MEMO) {
    UNSIGNED16 memoType = 0;
    CheckAceResult(dataSet, AdsGetMemoDataType(cursor_, fieldNumber_, &memoType));
    binary = memoType != ADS_MEMO;
  }
  UNSIGNED32 length = 0;
  UNSIGNED32 result = binary ? AdsGetBinaryLength(cursor_, fieldNumber_, &length)
                             : AdsGetMemoLength(cursor_, fieldNumber_, &length);
  if (result == AE_NO_CURRENT_RECORD) {
    recordNumber_ = 0;
    return;
  }
  CheckAceResult(dataSet, result);
  if (!binary) ++length;  // room for the terminator the engine adds to texts
  SetSize(length);
  UNSIGNED32 got = length;
  CheckAceResult(dataSet, AdsGetField(cursor_, fieldNumber_, Memory(), &got, 0));
  // For a text of 10 bytes the buffer was made 11 long; when the engine reports 10, the
  // terminator's byte is cut off again.
  if (got != length) SetSize(got);
  SetPosition(0);
}

void TAdsBlobCache::Flush(const TAdsDataSet* dataSet) {
  if (!modified_) return;
  // No positioning happens here: the caller must have the cursor on the cache's record. The flag
  // falls after success, so a failed flush can be repeated.
  CheckAceResult(dataSet, AdsSetField(cursor_, fieldNumber_, Memory(), static_cast<UNSIGNED32>(Size())));
  modified_ = false;
}

void TAdsBlobCache::Reset() {
  Clear();
  cursor_ = static_cast<ADSHANDLE>(-1);
  fieldNumber_ = 0;
  recordNumber_ = 0;
  modified_ = false;
}

void TAdsBlobCache::Truncate() {
  Clear();
  // Emptying is a change too; without the flag Flush would skip it and the old contents would stay
  // in the table.
  modified_ = true;
}

Integer TAdsBlobCache::Write(const void* buffer, Integer count) {
  modified_ = true;
  return TMemoryStream::Write(buffer, count);
}

// The stream ----------------------------------------------------------------------------------

TAdsBlobStream::TAdsBlobStream(TField* field, TBlobStreamMode mode)
    : field_(field), dataSet_(static_cast<TAdsDataSet*>(field->DataSet())), mode_(mode) {
  TDataSetState state = dataSet_->State();
  // Outside these states the stream stays without a cache: reads, seeks and the size answer 0, and
  // writes raise.
  if (!IsBufferedState(state)) return;
  TRecordBuffer buffer = dataSet_->GetActiveRecBuf();
  if (!buffer) return;
  // A calculated or lookup field has no engine field, so no blob behind it.
  if (field->FieldNo() < 1 || field->FieldNo() > dataSet_->aceFieldDefs_.Count())
    RaiseAdsError(dataSet_, "Invalid blob open on non-blob field.");
  // Field numbers count from 1, the definition list from 0.
  const TACEFieldDef& def = dataSet_->aceFieldDefs_.GetItem(field->FieldNo() - 1);
  UNSIGNED16 type = 0;
  CheckAceResult(dataSet_, AdsGetFieldType(dataSet_->cursor_, def.FieldNumber, &type));
  if (!IsAdsBlobType(type)) RaiseAdsError(dataSet_, "Invalid blob open on non-blob field.");
  cache_ = dataSet_->BlobCache(buffer, field);
  UNSIGNED32 recordNumber = dataSet_->BufferRecordNumber(buffer);
  // A read-write open during an edit reads the field afresh, but not once the cache is modified,
  // since that would discard the pending changes.
  bool force = (state == dsEdit || state == dsInsert) && mode == bmReadWrite && !cache_->IsModified();
  try {
    cache_->Load(dataSet_, dataSet_->cursor_, def.FieldNumber, force, recordNumber);
  } catch (...) {
    // Load may have moved the cursor before it failed, so the dataset is told on this path as
    // well.
    dataSet_->CursorPosChanged();
    throw;
  }
  dataSet_->CursorPosChanged();
  // The load above has already tied the cache to this record and field; write mode then starts
  // from empty contents.
  if (mode == bmWrite) {
    cache_->Truncate();
    modified_ = true;
  }
}

TAdsBlobStream::~TAdsBlobStream() {
  if (!modified_) return;
  try {
    dataSet_->DataEvent(deFieldChange, field_);
  } catch (const std::exception&) {
    // A destructor cannot raise; the contents stay in the cache for the post.
  }
}

Integer TAdsBlobStream::Read(void* buffer, Integer count) { return cache_ ? cache_->Read(buffer, count) : 0; }

Int64 TAdsBlobStream::Seek(Int64 offset, TSeekOrigin origin) { return cache_ ? cache_->Seek(offset, origin) : 0; }

Int64 TAdsBlobStream::Size() { return cache_ ? cache_->Size() : 0; }

Integer TAdsBlobStream::Write(const void* buffer, Integer count) {
  if (mode_ == bmRead) throw EADSDatabaseError(nullptr, "Error modifying read only blob.", AdsLayerErrorCode);
  if (!cache_) RaiseAdsError(dataSet_, "Cannot write to blob in current state.");
  Integer written = cache_->Write(buffer, count);
  modified_ = true;
  return written;
}

void TAdsBlobStream::SetSize(Int64 newSize) {
  if (mode_ == bmRead) throw EADSDatabaseError(nullptr, "Error modifying read only blob.", AdsLayerErrorCode);
  if (!cache_) RaiseAdsError(dataSet_, "Cannot write to blob in current state.");
  if (newSize == 0) cache_->Truncate();
  else cache_->SetSize(newSize);
  modified_ = true;
}
