/*
 * Carries out a dataset's opening, fetching, editing and posting on an engine cursor. Opening gets
 * the handle, reads the field layout and sizes a buffer made of the engine's record, the
 * calculated fields and a RecordInfo. Fetches fill such buffers and run the cursor filters, then
 * OnFilterRecord; the record number they keep later brings the cursor back to that record. Edits
 * gather in the active buffer, with blob contents waiting in pendingBlobs_, until a post writes
 * both. TDBDataSet adds the database, which it takes before the cursor opens and releases after
 * the cursor closes.
 */
#include "platform/dbtables/BDEDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/data/BlobStream.h"
#include "platform/data/DataSource.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/EngineBookmarks.h"
#include "platform/dbtables/FilterExpression.h"
#include "platform/dbtables/Session.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr UNSIGNED32 AE_NO_PENDING_UPDATE = 5085;

// Picks the fields that InternalPost does not copy from the record buffer: blob contents wait in
// pendingBlobs_, and the engine numbers auto-increment fields itself.
bool IsBlobOrAutoInc(UNSIGNED16 type) { return IsAdsBlobType(type) || type == ADS_AUTOINC; }

// Passed to EncodeField as its way to refuse a value. The context has to be a TBDEDataSet pointer,
// as SetFieldData passes it, because the cast back from void cannot check that.
[[noreturn]] void RefuseValue(const void* context, const String& message) {
  DatabaseError(message, static_cast<const TBDEDataSet*>(context)->Name());
}

// Whether a blob field holds binary data rather than text.
bool IsBinaryBlob(ADSHANDLE cursor, const TACEFieldDef& def) {
  if (def.FieldType == ADS_BINARY || def.FieldType == ADS_IMAGE) return true;
  if (def.FieldType != ADS_MEMO) return false;
  // A memo column may hold binary data, which only the open cursor can tell. The starting value
  // makes the field count as text if the call sets nothing.
  UNSIGNED16 memoType = ADS_MEMO;
  AdsGetMemoDataType(cursor, def.FieldNumber, &memoType);
  return memoType != ADS_MEMO;
}

}  // namespace

TBDEDataSet::TBDEDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// Closing has to happen here, while this class's overrides can still be reached; in the base
// destructor virtual calls would no longer arrive at them.
TBDEDataSet::~TBDEDataSet() { CloseOnDestroy(); }

// Opening and closing ------------------------------------------------------------------------------

void TBDEDataSet::OpenCursor(bool infoQuery) {
  // A handle that is already open is used again, and one that stays zero after CreateHandle means
  // there is nothing to open. With infoQuery only the field definitions are read.
  if (!handle_) handle_ = CreateHandle();
  if (!handle_) DatabaseError("The dataset has no cursor: nothing was given to open", Name());
  if (infoQuery) InternalInitFieldDefs();
  else TDataSet::OpenCursor(false);
}

void TBDEDataSet::CloseCursor() {
  // The base class closes first, while the handle is still valid; the cursor goes last.
  TDataSet::CloseCursor();
  if (handle_) DestroyHandle();
}

void TBDEDataSet::DestroyHandle() {
  cursorFilters_.clear();
  // Tells a PassesCursorFilters loop waiting on a callback that its list has changed, so that it
  // stops before touching the cleared list.
  ++filtersSerial_;
  ADSHANDLE handle = handle_;
  // Both handles are zeroed before the table is closed, so the members do not hold a closed
  // handle.
  handle_ = orderHandle_ = 0;
  AdsCloseTable(handle);
}

void TBDEDataSet::InitFieldDefs() {
  if (handle_) {
    InternalInitFieldDefs();
    return;
  }
  // Opened for the field information only, and closed again whatever happens.
  try {
    OpenCursor(true);
  } catch (...) {
    // Also undoes a partly finished opening, for example one that had taken a database but got no
    // cursor.
    CloseCursor();
    throw;
  }
  CloseCursor();
}

// Follows the chain from the proposed master to that dataset's own master and so on. It raises if
// the chain leads back here: with this dataset as the master of B, B cannot become its master. A
// null source passes.
void TBDEDataSet::CheckCircularLink(TDataSource* value) const {
  for (TDataSet* master = value ? value->DataSet() : nullptr; master;) {
    if (master == this) DatabaseError("Circular datalinks are not allowed", Name());
    TDataSource* next = master->GetDataSource();
    master = next ? next->DataSet() : nullptr;
  }
}

void TBDEDataSet::SetDBFlag(TDBFlag flag, bool value) {
  if (value) dbFlags_ |= 1u << flag;
  else dbFlags_ &= ~(1u << flag);
}

// Fills FieldDefs and engineFields_ from the same cursor, in the same order. Other methods rely on
// that when they take a field's engine definition at FieldNo() - 1.
void TBDEDataSet::ReadEngineFields(ADSHANDLE cursor) {
  Check(ReadEngineFieldDefs(cursor, *FieldDefs(), engineFields_));
  UNSIGNED32 length = 0;
  Check(AdsGetRecordLength(cursor, &length));
  recordSize_ = static_cast<Integer>(length);
}

void TBDEDataSet::InternalInitFieldDefs() { ReadEngineFields(handle_); }

// The order matters: the record size comes with the field definitions, the size of the calculated
// fields needs the fields created and bound, and the buffer layout needs both sizes.
void TBDEDataSet::InternalOpen() {
  InitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // Rounds up to a multiple of 8 so that RecordInfo is aligned behind the data. A record of 30
  // bytes with 5 for calculated fields gives (35 + 7) & ~7 = 40.
  infoOffset_ = (recordSize_ + CalcFieldsSize() + 7) & ~7;
  bufferSize_ = infoOffset_ + static_cast<Integer>(sizeof(RecordInfo));
  SetBookmarkSize(static_cast<Integer>(sizeof(UNSIGNED32)));
  UNSIGNED32 options = 0;
  // If the open options cannot be read, the dataset counts as read-only.
  canModify_ = AdsGetTableOpenOptions(handle_, &options) == AE_SUCCESS && (options & ADS_READONLY) == 0;
  PrepareCursor();
  InternalFirst();
}

void TBDEDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  oldValues_.clear();
  pendingBlobs_.clear();
  canModify_ = false;
  showNothing_ = false;
}

// Record buffers ------------------------------------------------------------------------------------

TRecordBuffer TBDEDataSet::AllocRecordBuffer() {
  auto* buffer = new Byte[static_cast<size_t>(bufferSize_)];
  std::memset(buffer, 0, static_cast<size_t>(bufferSize_));
  return buffer;
}

void TBDEDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

UNSIGNED32 TBDEDataSet::RecordNumberOf(TRecordBuffer buffer) const { return Info(buffer)->recordNumber; }

TBookmarkFlag TBDEDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(Info(buffer)->bookmarkFlag);
}

void TBDEDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  Info(buffer)->bookmarkFlag = static_cast<Byte>(value);
}

void TBDEDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, &Info(buffer)->recordNumber, sizeof(UNSIGNED32));
}

void TBDEDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(&Info(buffer)->recordNumber, data, sizeof(UNSIGNED32));
}

// Marks the buffer as a record the engine does not know yet. InternalPost goes by the bfInserted
// flag when it decides whether to append.
void TBDEDataSet::InitRecord(TRecordBuffer buffer) {
  TDataSet::InitRecord(buffer);
  RecordInfo* info = Info(buffer);
  info->recNo = -1;
  info->recordNumber = 0;
  info->bookmarkFlag = bfInserted;
}

// The calculated fields lie directly behind the engine's record, so this leaves the stored fields
// alone.
void TBDEDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + recordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// The engine supplies the blank form of its own fields. Waiting blob contents are dropped so that
// they do not end up in the new record.
void TBDEDataSet::InternalInitRecord(TRecordBuffer buffer) {
  Check(AdsClearRecordBuffer(handle_, buffer, static_cast<UNSIGNED32>(recordSize_)));
  pendingBlobs_.clear();
}

// Navigation ---------------------------------------------------------------------------------------

void TBDEDataSet::InternalFirst() {
  // Ends before the first record rather than on it, because a gmNext fetch skips forward before it
  // reads and would otherwise miss that record.
  Check(AdsGotoTop(OrderHandle()));
  Check(AdsSkip(OrderHandle(), -1));
}

void TBDEDataSet::InternalLast() {
  // The mirror of InternalFirst: it ends behind the last record, so that a gmPrior fetch arrives
  // on it.
  Check(AdsGotoBottom(OrderHandle()));
  Check(AdsSkip(OrderHandle(), 1));
}

void TBDEDataSet::GotoRecordOf(TRecordBuffer buffer) {
  UNSIGNED32 result = AdsGotoRecord(handle_, RecordNumberOf(buffer));
  // A number the engine does not accept is passed over and does not raise; other failures do.
  if (result != AE_INVALID_RECORD_NUMBER) Check(result);
}

void TBDEDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  // An empty or too short bookmark holds no record number, so the cursor stays where it is.
  if (bookmark.size() < sizeof(UNSIGNED32)) return;
  UNSIGNED32 result = AdsGotoRecord(handle_, BookmarkRecordNumber(bookmark));
  if (result != AE_INVALID_RECORD_NUMBER) Check(result);
}

void TBDEDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  // A record being inserted may have no number to go to yet.
  if (State() != dsInsert) GotoRecordOf(buffer);
}

void TBDEDataSet::InternalRefresh() {
  UNSIGNED32 result = AdsRefreshRecord(handle_);
  // With no current record there is nothing to refresh, which is not an error.
  if (result != AE_NO_CURRENT_RECORD) Check(result);
}

void TBDEDataSet::InternalHandleException() { HandleApplicationException(std::current_exception()); }

// In record order the engine's record number is the answer. In an index order it is worked out
// from the relative position: 200 records at 0.25 give 50. The count ignores filters and the
// result is rounded, and a cursor without a position gives 0.
UNSIGNED32 TBDEDataSet::CursorRecNo() {
  if (OrderHandle() == handle_) {
    UNSIGNED32 number = 0;
    Check(AdsGetRecordNum(handle_, ADS_IGNOREFILTERS, &number));
    return number;
  }
  UNSIGNED32 count = 0;
  Check(AdsGetRecordCount(handle_, ADS_IGNOREFILTERS, &count));
  double position = 0;
  UNSIGNED32 result = AdsGetRelKeyPos(OrderHandle(), &position);
  if (result == AE_NO_POSITION) position = 0;
  else Check(result);
  return static_cast<UNSIGNED32>(std::lround(count * position));
}

TGetResult TBDEDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  if (!handle_ || showNothing_) return mode == gmPrior ? grBOF : grEOF;
  // Numbers the fetches, so that PassesCursorFilters can tell when a callback has fetched on this
  // dataset itself.
  ++fetchSerial_;
  const ADSHANDLE order = OrderHandle();
  if (cursorFilters_.empty()) return FetchRecord(buffer, mode, order);
  // A filter that raises leaves the cursor where this fetch found it.
  UNSIGNED32 start = 0;
  UNSIGNED16 atEnd = 0;
  Check(AdsAtEOF(order, &atEnd));
  // A start of 0 stands for a cursor at the end, which has no record number. The handler below
  // then goes to the bottom and skips one record on to get back there.
  if (!atEnd) Check(AdsGetRecordNum(handle_, ADS_IGNOREFILTERS, &start));
  try {
    return FetchRecord(buffer, mode, order);
  } catch (...) {
    if (start) {
      AdsGotoRecord(handle_, start);
    } else {
      AdsGotoBottom(order);
      AdsSkip(order, 1);
    }
    // The cursor was moved without the base class, which must not count on its old position any
    // more.
    CursorPosChanged();
    throw;
  }
}

TGetResult TBDEDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode, ADSHANDLE order) {
  // Next and prior move before reading; gmCurrent reads the record the cursor stands on.
  if (mode == gmNext) Check(AdsSkip(order, 1));
  else if (mode == gmPrior) Check(AdsSkip(order, -1));
  for (;;) {
    // Each end is asked only where it ends this fetch: a walk forward never stops at the top.
    UNSIGNED16 edge = 0;
    if (mode != gmPrior) Check(AdsAtEOF(order, &edge));
    if (edge) return grEOF;
    if (mode != gmNext) Check(AdsAtBOF(order, &edge));
    if (edge) return grBOF;
    // Set anew on each round, because AdsGetRecord gets it by pointer and may change it.
    UNSIGNED32 length = static_cast<UNSIGNED32>(recordSize_);
    Check(AdsGetRecord(order, buffer, &length));
    RecordInfo* info = Info(buffer);
    Check(AdsGetRecordNum(handle_, ADS_IGNOREFILTERS, &info->recordNumber));
    for (Integer i = 0; i < engineFields_.Count(); ++i) {
      const TACEFieldDef& def = engineFields_.GetItem(i);
      if (!IsAdsBlobType(def.FieldType)) continue;
      UNSIGNED16 empty = 0;
      Check(AdsIsEmpty(handle_, def.FieldNumber, &empty));
      // Puts a marker of the code's own in the blob's place in the buffer: 0 for empty, -1 for
      // filled. GetFieldData and BlobContents can then tell a null blob without asking the engine.
      SIGNED32 marker = empty ? 0 : -1;
      std::memcpy(buffer + def.Offset, &marker, sizeof marker);
    }
    info->bookmarkFlag = bfCurrent;
    // In record order the number is the place. An index's order asks the engine only when the
    // number is wanted: its two counting queries on every fetch would make walks and key
    // seeks cost as much as the whole table each.
    info->recNo = order == handle_ ? static_cast<SIGNED32>(info->recordNumber) : kRecNoUnread;
    // Done before the filters run, so that an OnFilterRecord handler can read calculated fields
    // too.
    GetCalcFields(buffer);
    if (!cursorFilters_.empty()) {
      bool nested = false;
      const bool keep = PassesCursorFilters(buffer, nested);
      if (nested) return FilteredRecordAfterNestedFetch(buffer, mode);
      if (!keep) {
        // A rejected record moves the search on in the direction of the fetch. With gmCurrent that
        // is forward, so such a fetch may return a later record than the one it started on.
        Check(AdsSkip(order, mode == gmPrior ? -1 : 1));
        continue;
      }
    }
    // The event runs last, on records the cursor filters have kept, and only while Filtered is
    // set.
    if (Filtered() && OnFilterRecord() && !RecordAccepted(buffer)) {
      Check(AdsSkip(order, mode == gmPrior ? -1 : 1));
      continue;
    }
    return grOK;
  }
}

// Runs the active filters in list order and stops at the first that rejects. nested is set if a
// callback fetched on this dataset, and the buffer's record then no longer matches the cursor.
bool TBDEDataSet::PassesCursorFilters(TRecordBuffer buffer, bool& nested) {
  const unsigned fetches = fetchSerial_;
  const unsigned filters = filtersSerial_;
  for (size_t i = 0; i < cursorFilters_.size(); ++i) {
    const CursorFilter& filter = cursorFilters_[i];
    if (!filter.active) continue;
    bool keep = true;
    if (filter.expression) {
      // An expression sees only the buffer, so it cannot disturb the cursor or the list; the
      // checks below are needed for callbacks alone.
      keep = filter.expression->Accepts(buffer);
    } else {
      keep = filter.callback(filter.clientData, buffer) != 0;
      nested = fetchSerial_ != fetches;
      // The callback changed the filters or fetched on its own: its answer is the last.
      if (nested || filtersSerial_ != filters) return keep;
    }
    if (!keep) return false;
  }
  return true;
}

TGetResult TBDEDataSet::FilteredRecordAfterNestedFetch(TRecordBuffer buffer, TGetMode mode) {
  // The dataset's own fetches, made from inside a callback, placed it afresh: this fetch goes
  // on from the record they left active rather than from where it stood.
  if (mode != gmCurrent || IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent)
    return mode == gmPrior ? grBOF : grEOF;
  // The whole buffer is copied, so the calculated fields and the RecordInfo come along.
  // GotoRecordOf below needs the record number in it.
  if (buffer != ActiveBuffer()) std::memcpy(buffer, ActiveBuffer(), static_cast<size_t>(bufferSize_));
  GotoRecordOf(buffer);
  return grOK;
}

DBIResult TBDEDataSet::AddCursorFilter(std::intptr_t clientData, UNSIGNED16 priority, bool canAbort,
                                       std::span<const Byte> expression, TRecordFilterCallback callback,
                                       TFilterHandle& handle) {
  // Stays 0 on every refusal. DropCursorFilter takes 0 to mean all filters, so a caller should
  // test the result before using the handle.
  handle = 0;
  if (!handle_) return RefuseWith(DBIResults::InvalidParameter, "The dataset has no cursor to filter");
  // True when both are given or neither is, because the two sides are then equal; exactly one of
  // them is required.
  if (expression.empty() == !callback)
    return RefuseWith(DBIResults::InvalidParameter, "A cursor filter is an expression or a callback");
  CursorFilter filter;
  filter.clientData = clientData;
  filter.priority = priority;
  filter.canAbort = canAbort;
  if (callback) {
    if (!AcceptsRecordCallbacks())
      return RefuseWith(DBIResults::FilterRefused,
                        "Record callbacks cannot filter a live query whose SQL has a WHERE clause");
    filter.callback = callback;
  } else {
    String reason;
    // The expression is read against the engine's field layout when it is added, so one that does
    // not fit is refused here with its reason instead of failing during a fetch.
    std::unique_ptr<TFilterExpression> read = TFilterExpression::Read(expression, engineFields_, reason);
    if (!read) return RefuseWith(DBIResults::FilterRefused, "The filter expression is refused: " + reason);
    filter.expression = std::move(read);
  }
  filter.handle = nextFilterHandle_++;
  // Kept in the order filters run: by priority, then in the order added.
  auto place = std::find_if(cursorFilters_.begin(), cursorFilters_.end(),
                            [&](const CursorFilter& other) { return other.priority > priority; });
  // Goes in before the first filter of a higher priority. With priorities 1, 3, 3 a new 2 lands
  // second and a new 3 lands last.
  cursorFilters_.insert(place, std::move(filter));
  ++filtersSerial_;
  // Read back from the counter because the filter itself has been moved into the list.
  handle = nextFilterHandle_ - 1;
  return DBIResults::Success;
}

// Switching a filter raises the serial, so a callback that does this to its own dataset ends the
// filter loop it was called from.
DBIResult TBDEDataSet::SetCursorFilterActive(TFilterHandle handle, bool active) {
  for (CursorFilter& filter : cursorFilters_)
    if (filter.handle == handle) {
      filter.active = active;
      ++filtersSerial_;
      return DBIResults::Success;
    }
  return DBIResults::InvalidParameter;
}

DBIResult TBDEDataSet::DropCursorFilter(TFilterHandle handle) {
  if (!handle_) return DBIResults::InvalidParameter;
  const size_t before = cursorFilters_.size();
  // Handle 0 removes every filter and succeeds even if there was none. Any other handle has to
  // match one, or the result is InvalidParameter.
  std::erase_if(cursorFilters_, [&](const CursorFilter& filter) { return handle == 0 || filter.handle == handle; });
  ++filtersSerial_;
  return handle == 0 || cursorFilters_.size() < before ? DBIResults::Success : DBIResults::InvalidParameter;
}

// Gives the engine's part of the active record and brings the cursor to it. The caller's buffer
// needs room for recordSize_ bytes. An empty dataset or a record not yet stored gives false and
// leaves the buffer alone.
bool TBDEDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  std::memcpy(buffer, ActiveBuffer(), static_cast<size_t>(recordSize_));
  return true;
}

// Counts, record numbers and bookmarks ------------------------------------------------------------

Integer TBDEDataSet::GetRecordCount() {
  CheckActive();
  if (showNothing_) return 0;
  UNSIGNED32 count = 0;
  // Expression filters run in this class, where the engine's count does not see them, so with such
  // filters active the records are walked and tested. Without them the engine counts, within its
  // scopes.
  if (CountThroughExpressionFilters(count)) return static_cast<Integer>(count);
  Check(AdsGetRecordCount(OrderHandle(), ADS_RESPECTSCOPES, &count));
  return static_cast<Integer>(count);
}

// Returns false, leaving the count to the engine, when no filter is active or an active one is a
// callback. Otherwise it reads the whole order from top to bottom, so its cost grows with the
// table.
bool TBDEDataSet::CountThroughExpressionFilters(UNSIGNED32& count) {
  // Only expression filters can be run aside: a callback may fetch or change the filters.
  bool any = false;
  for (const CursorFilter& filter : cursorFilters_) {
    if (!filter.active) continue;
    if (!filter.expression) return false;
    any = true;
  }
  if (!any) return false;
  const ADSHANDLE order = OrderHandle();
  UNSIGNED32 start = 0;
  UNSIGNED16 atEnd = 0;
  Check(AdsAtEOF(order, &atEnd));
  if (!atEnd) Check(AdsGetRecordNum(handle_, ADS_IGNOREFILTERS, &start));
  // A separate buffer, so the records the dataset is showing are not disturbed.
  std::vector<Byte> record(static_cast<size_t>(recordSize_));
  count = 0;
  for (Check(AdsGotoTop(order));; Check(AdsSkip(order, 1))) {
    Check(AdsAtEOF(order, &atEnd));
    if (atEnd) break;
    UNSIGNED32 length = static_cast<UNSIGNED32>(record.size());
    Check(AdsGetRecord(order, record.data(), &length));
    bool passes = true;
    for (const CursorFilter& filter : cursorFilters_)
      if (filter.active && !filter.expression->Accepts(record.data())) passes = false;
    if (passes) ++count;
  }
  // Puts the cursor back on the record it came from, or behind the last one if it stood at the
  // end.
  if (start) {
    Check(AdsGotoRecord(handle_, start));
  } else {
    Check(AdsGotoBottom(order));
    Check(AdsSkip(order, 1));
  }
  return true;
}

Integer TBDEDataSet::GetRecNo() {
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (!buffer || IsEmpty()) return -1;
  RecordInfo* info = Info(buffer);
  // A number that has been worked out is kept in the buffer, so the engine is asked at most once
  // for each fetched record.
  if (info->recNo != kRecNoUnread) return info->recNo;
  // While a record is calculated the cursor stands on it already; a browsing or editing
  // dataset brings the cursor to its record. In the middle of any other fetch the cursor may
  // not move, and the number is not known.
  if (State() != dsCalcFields) {
    if (State() != dsBrowse && State() != dsEdit && State() != dsInsert && State() != dsSetKey) return -1;
    UpdateCursorPos();
  }
  info->recNo = static_cast<SIGNED32>(CursorRecNo());
  return info->recNo;
}

void TBDEDataSet::DoSetRecNo(Integer value) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (OrderHandle() != handle_) {
    UNSIGNED32 count = 0;
    Check(AdsGetRecordCount(handle_, ADS_IGNOREFILTERS, &count));
    // An index order is positioned by fraction: record 3 of 4 goes to 0.75. Values past the count
    // are held at 1.0, and an empty table avoids the division.
    Check(AdsSetRelKeyPos(OrderHandle(), count == 0 ? 0.0 : std::min(1.0, static_cast<double>(value) / count)));
  } else {
    Check(AdsGotoRecord(handle_, static_cast<UNSIGNED32>(value)));
  }
  // The cursor was moved directly, so the record buffers are read again around its new place.
  Resync(rmCenter);
  DoAfterScroll();
}

bool TBDEDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!Active() || bookmark.size() < sizeof(UNSIGNED32)) return false;
  // The test moves the cursor, so the base class is told first. A bookmark that leads to the end
  // of the table counts as not valid.
  CursorPosChanged();
  if (AdsGotoRecord(handle_, BookmarkRecordNumber(bookmark)) != AE_SUCCESS) return false;
  UNSIGNED16 atEnd = 0;
  return AdsAtEOF(handle_, &atEnd) == AE_SUCCESS && !atEnd;
}

Integer TBDEDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  Integer answer = 0;
  // Compares the places of the two records in the current order, which need not follow their
  // record numbers.
  Check(CompareEngineBookmarks(OrderHandle(), a, b, answer));
  return answer;
}

// Field data ---------------------------------------------------------------------------------------

TRecordBuffer TBDEDataSet::GetActiveRecBuf() const {
  // Picks the buffer that field access works on in the present state. Null means there is no
  // record: reads then give no value and writes raise.
  switch (State()) {
    case dsBrowse:
    case dsBlockRead: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return FilterBuffer();
    // Holds the engine's part of the record as InternalEdit read it, and is empty until the first
    // edit after opening.
    case dsOldValue: return oldValues_.empty() ? nullptr : const_cast<Byte*>(oldValues_.data());
    default: return nullptr;
  }
}

// Returns whether the field has a value. With data null it only answers that question and copies
// nothing.
bool TBDEDataSet::GetFieldData(TField* field, void* data) {
  TRecordBuffer record = GetActiveRecBuf();
  if (!record) return false;
  // Fields without an engine column have a number of 0 or less, and their values lie behind the
  // engine's record.
  if (field->FieldNo() <= 0) return GetCalcFieldData(record, recordSize_, field, data);
  const TACEFieldDef& def = engineFields_.GetItem(field->FieldNo() - 1);
  if (IsAdsBlobType(def.FieldType)) {
    // While editing, blob contents that wait for the post count before the marker in the buffer,
    // which still describes the stored record.
    if (record == ActiveBuffer() && (State() == dsEdit || State() == dsInsert)) {
      auto pending = pendingBlobs_.find(field->FieldNo() - 1);
      if (pending != pendingBlobs_.end()) return pending->second.has_value();
    }
    SIGNED32 marker = 0;
    std::memcpy(&marker, record + def.Offset, sizeof marker);
    return marker != 0;
  }
  if (detail::IsFieldEmpty(record + def.Offset, def.Length, def.FieldType, ADS_ADT)) return false;
  if (data) return detail::DecodeField(def, field->DataType(), record + def.Offset, data);
  // Bytes that are not empty may still decode to no value, so the decoding runs into a scratch
  // buffer. Its extra room takes a native form longer than the stored one, such as a text with its
  // closing zero.
  std::vector<Byte> scratch(def.Length + 8);
  return detail::DecodeField(def, field->DataType(), record + def.Offset, scratch.data());
}

void TBDEDataSet::SetFieldData(TField* field, const void* data) {
  const TDataSetState state = State();
  TRecordBuffer record = GetActiveRecBuf();
  if (!record) DatabaseError(DBMessages::NotEditing, Name());
  if (field->FieldNo() <= 0) {
    SetCalcFieldData(record, recordSize_, field, data);
  } else {
    // While fields are being calculated, only calculated ones may be written.
    if (state == dsCalcFields) DatabaseError(DBMessages::NotEditing, Name());
    // Read-only fields may still be set in a search key or a filter record, as neither changes the
    // stored row.
    if (field->ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseError(FormatMessage(DBMessages::FieldReadOnly, {field->DisplayName()}), Name());
    if (state == dsEdit || state == dsInsert) field->Validate(data);
    const Integer index = field->FieldNo() - 1;
    const TACEFieldDef& def = engineFields_.GetItem(index);
    // A blob's contents come through its stream; a field write can only empty it.
    if (IsAdsBlobType(def.FieldType) && !data) pendingBlobs_[index] = std::nullopt;
    detail::EncodeField(def, field->DataType(), data, record + def.Offset, ADS_ADT, true, RefuseValue, this);
    if (state == dsSetKey) {
      // Tells the key code how much of the field was given. For a string it is the number of
      // characters, so "AB" in a field of 8 gives 2 and null gives 0; for other types it is 1.
      UNSIGNED16 given = 1;
      if (def.FieldType == ADS_STRING)
        given = static_cast<UNSIGNED16>(data ? strnlen(static_cast<const char*>(data), def.Length) : 0);
      KeyFieldWritten(index, given);
    }
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue) DataEvent(deFieldChange, field);
}

// Gives the contents as the user should see them, or nothing for a null blob. The order is:
// contents waiting for the post, then nothing for a new record, then the marker, and only then the
// engine.
std::optional<String> TBDEDataSet::BlobContents(TRecordBuffer buffer, const TField* field) {
  const Integer index = field->FieldNo() - 1;
  if (index < 0 || index >= engineFields_.Count() || !IsAdsBlobType(engineFields_.GetItem(index).FieldType))
    DatabaseError("Field '" + field->FieldName() + "' is not a blob field", Name());
  if (buffer == ActiveBuffer() && (State() == dsEdit || State() == dsInsert)) {
    auto pending = pendingBlobs_.find(index);
    if (pending != pendingBlobs_.end()) return pending->second;
    if (State() == dsInsert) return std::nullopt;
  }
  const TACEFieldDef& def = engineFields_.GetItem(index);
  SIGNED32 marker = 0;
  std::memcpy(&marker, buffer + def.Offset, sizeof marker);
  if (marker == 0) return std::nullopt;
  // Blob contents are not in the record buffer, so the cursor has to go to the record. The base
  // class is told that it has moved.
  CursorPosChanged();
  GotoRecordOf(buffer);
  const bool binary = IsBinaryBlob(handle_, def);
  UNSIGNED32 length = 0;
  Check(binary ? AdsGetBinaryLength(handle_, def.FieldNumber, &length) : AdsGetMemoLength(handle_, def.FieldNumber, &length));
  if (!binary) ++length;  // the engine ends a text with a zero
  String contents(length, '\0');
  UNSIGNED32 got = length;
  Check(AdsGetField(handle_, def.FieldNumber, reinterpret_cast<UNSIGNED8*>(contents.data()), &got, 0));
  // The engine reports how much it wrote, which may or may not include the closing zero: for "abc"
  // 4 bytes are asked for, and a final zero is removed if it came along.
  contents.resize(std::min(got, length));
  if (!binary && !contents.empty() && contents.back() == '\0') contents.pop_back();
  return contents;
}

std::unique_ptr<TStream> TBDEDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  TRecordBuffer record = GetActiveRecBuf();
  std::optional<String> contents;
  // Write mode replaces the contents, so the old ones are not read.
  if (record && mode != bmWrite) contents = BlobContents(record, field);
  const Integer index = field->FieldNo() - 1;
  // The stream hands its result to pendingBlobs_, with null meaning an emptied blob; nothing
  // reaches the engine before InternalPost. The callback holds this dataset, so the stream must
  // not write after the dataset is gone.
  return std::make_unique<TBlobFieldStream>(field, mode, contents ? &*contents : nullptr,
                                            [this, index](const String* written) {
                                              if (written) pendingBlobs_[index] = *written;
                                              else pendingBlobs_[index] = std::nullopt;
                                            });
}

// Editing ------------------------------------------------------------------------------------------

void TBDEDataSet::InternalEdit() {
  UNSIGNED32 number = RecordNumberOf(ActiveBuffer());
  // Locked before it is read again, so that the record cannot change between the reading and the
  // edit.
  Check(AdsLockRecord(handle_, number));
  try {
    // Another user may have changed the record since it was read.
    GotoRecordOf(ActiveBuffer());
    if (GetRecord(ActiveBuffer(), gmCurrent, false) != grOK) DatabaseError(DBMessages::RecordNotFound, Name());
  } catch (...) {
    // A failed start of editing must not leave the record locked for others.
    AdsUnlockRecord(handle_, number);
    throw;
  }
  // Taken after the fresh read, so that old values show the record as it is stored now, not as it
  // was first displayed.
  oldValues_.assign(ActiveBuffer(), ActiveBuffer() + recordSize_);
  pendingBlobs_.clear();
}

void TBDEDataSet::InternalInsert() { pendingBlobs_.clear(); }

void TBDEDataSet::InternalPost() {
  // Runs before any engine call, so if it raises, nothing has been changed in the table.
  TDataSet::InternalPost();
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsEdit) {
    Check(AdsGotoRecord(handle_, RecordNumberOf(buffer)));
  } else if (GetBookmarkFlag(buffer) != bfCurrent) {
    // The engine holds the appended record back until it is written, so a failed post leaves
    // no row behind and a repeated post does not append again.
    Check(AdsAppendRecord(handle_));
    SetBookmarkFlag(buffer, bfCurrent);
    Check(AdsGetRecordNum(handle_, ADS_IGNOREFILTERS, &Info(buffer)->recordNumber));
  }
  try {
    for (Integer i = 0; i < engineFields_.Count(); ++i) {
      const TACEFieldDef& def = engineFields_.GetItem(i);
      // Auto-increment values are not written, and blobs follow from pendingBlobs_ below.
      if (IsBlobOrAutoInc(def.FieldType)) continue;
      const UNSIGNED8* bytes = buffer + def.Offset;
      // Text goes through AdsSetField and other types as raw bytes, already in the engine's
      // format. A text of only blanks or zeros is stored as empty.
      if (def.FieldType == ADS_STRING) {
        bool blank = true;
        for (UNSIGNED32 b = 0; b < def.Length && blank; ++b) blank = bytes[b] == ' ' || bytes[b] == 0;
        if (blank) Check(AdsSetEmpty(handle_, def.FieldNumber));
        else Check(AdsSetField(handle_, def.FieldNumber, bytes, def.Length));
      } else {
        Check(AdsSetFieldRaw(handle_, def.FieldNumber, bytes, def.Length));
      }
    }
    // Only blobs that were written or emptied have an entry here, so an untouched blob keeps its
    // stored contents.
    for (const auto& [index, contents] : pendingBlobs_) {
      const TACEFieldDef& def = engineFields_.GetItem(index);
      if (!contents || contents->empty()) Check(AdsSetEmpty(handle_, def.FieldNumber));
      else
        Check(AdsSetField(handle_, def.FieldNumber, reinterpret_cast<const UNSIGNED8*>(contents->data()),
                          static_cast<UNSIGNED32>(contents->size())));
    }
    Check(AdsWriteRecord(handle_));
  } catch (...) {
    // Takes the appended record back and sets the flag again, so that another attempt appends
    // anew. After a failed edit the lock stays, and in both cases pendingBlobs_ is kept for the
    // next attempt.
    if (State() == dsInsert) {
      AdsCancelUpdate(handle_);
      SetBookmarkFlag(buffer, bfInserted);
    }
    throw;
  }
  pendingBlobs_.clear();
  if (State() == dsEdit) AdsUnlockRecord(handle_, RecordNumberOf(buffer));
}

void TBDEDataSet::InternalAddRecord(TRecordBuffer buffer, bool) {
  // InternalPost reads the active buffer, so a record in any other buffer would not be the one
  // written.
  if (buffer != ActiveBuffer()) DatabaseError("A record can be added only from the active buffer", Name());
  InternalPost();
}

void TBDEDataSet::InternalDelete() {
  UNSIGNED32 result = AdsDeleteRecord(handle_);
  if (result == AE_SUCCESS) result = AdsWriteRecord(handle_);
  if (result != AE_SUCCESS) {
    // The text is fetched before the update is cancelled, because a later engine call could
    // replace the last error.
    String text = EngineErrorText(result);
    AdsCancelUpdate(handle_);
    throw EDBEngineError(result, text);
  }
  // Moves the cursor off the deleted record to the one that follows in the current order.
  Check(AdsSkip(OrderHandle(), 1));
}

void TBDEDataSet::InternalCancel() {
  UNSIGNED32 result = AdsCancelUpdate(handle_);
  // Cancelling is also allowed when the engine has no current record or nothing waiting, for
  // example after a failed insert that was already taken back.
  if (result != AE_SUCCESS && result != AE_NO_CURRENT_RECORD && result != AE_NO_PENDING_UPDATE) Check(result);
  pendingBlobs_.clear();
  if (State() == dsEdit) AdsUnlockRecord(handle_, RecordNumberOf(ActiveBuffer()));
}

// The database ------------------------------------------------------------------------------------

TDBDataSet::TDBDataSet(TComponent* AOwner) : TBDEDataSet(AOwner) {}

TDBDataSet::~TDBDataSet() {
  // Closes while this class's CloseCursor can still be reached, since that override gives the
  // database back. The release below covers a database that is held without a cursor.
  CloseOnDestroy();
  ReleaseDatabase();
}

void TDBDataSet::SetDatabaseName(const String& value) {
  if (value == databaseName_) return;
  CheckInactive();
  // A database taken under the old name must not be used for the new one, and a temporary one
  // carries the old name.
  ReleaseDatabase();
  databaseName_ = value;
  DataEvent(dePropertyChange, nullptr);
}

void TDBDataSet::SetSessionName(const String& value) {
  CheckInactive();
  TSession::CheckSessionName(value);
  sessionName_ = value;
}

// Looks in order for the database already held, one registered under the name, and a temporary one
// of its own. The temporary one is created once and then reused.
TDatabase* TDBDataSet::OpenDatabase() {
  if (database_) return database_;
  if (TDatabase* named = TDatabase::FindDatabase(databaseName_)) return named;
  if (!temporary_) {
    temporary_ = std::make_unique<TDatabase>();
    temporary_->SetTemporary(true);
    temporary_->SetDatabaseName(databaseName_);
  }
  return temporary_.get();
}

void TDBDataSet::SetDBFlag(TDBFlag flag, bool value) {
  // Acts only when the flag changes, so setting it twice does not register the dataset twice.
  if (flag == dbfOpened && value != DBFlag(dbfOpened)) {
    if (value) {
      TDatabase* database = OpenDatabase();
      database->Open();
      database->AddDataSet(this);
      // Set only after opening and registering have succeeded, so a failure in either leaves the
      // dataset without a database.
      database_ = database;
    } else {
      ReleaseDatabase();
    }
  }
  TBDEDataSet::SetDBFlag(flag, value);
}

void TDBDataSet::ReleaseDatabase() {
  if (database_) database_->RemoveDataSet(this);
  database_ = nullptr;
  // Calls the base version directly: this class's own SetDBFlag would see the flag still set and
  // call ReleaseDatabase again without end.
  TBDEDataSet::SetDBFlag(dbfOpened, false);
  // A temporary database lives as long as a dataset uses it.
  if (temporary_ && temporary_->DataSets().empty()) temporary_.reset();
}

void TDBDataSet::DatabaseGone(TDatabase* database) {
  // A database this dataset does not hold is ignored.
  if (database_ == database) ReleaseDatabase();
}

void TDBDataSet::OpenCursor(bool infoQuery) {
  // The database must be open before the base class asks for a cursor on it.
  SetDBFlag(dbfOpened, true);
  TBDEDataSet::OpenCursor(infoQuery);
}

void TDBDataSet::CloseCursor() {
  // The reverse of opening: the cursor is closed while its database is still held.
  TBDEDataSet::CloseCursor();
  SetDBFlag(dbfOpened, false);
}
