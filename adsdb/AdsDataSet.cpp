// The dataset over an engine cursor: opening and closing, record buffers, fetching, field
// data, record numbers, counts and bookmarks.
#include "adsdb/AdsDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/engine/AliasFile.h"
#include "adsdb/AdsBlobCache.h"
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsIndexFiles.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/EngineBookmarks.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::mutex& DataSetListLock() {
  static std::mutex lock;
  return lock;
}
std::vector<TAdsDataSet*>& DataSetList() {
  static std::vector<TAdsDataSet*> list;
  return list;
}

constexpr Integer DateDelta = 693594;  // day number of the class library's date-time zero

bool IsBufferState(TDataSetState state) {
  return state == dsBrowse || state == dsEdit || state == dsInsert || state == dsCalcFields || state == dsNewValue;
}

// A database name with a folder separator is a path, never an alias or a connection name.
bool IsPathText(const String& text) { return text.find_first_of("\\/") != String::npos; }

}  // namespace

// Table options ---------------------------------------------------------------------------------

void TAdsTableOptions::CheckInactive() const {
  // Options that belong to no dataset can be changed at any time; otherwise the dataset must be
  // closed, since the options are applied to its cursor.
  if (dataSet_ && dataSet_->Active()) RaiseAdsError(dataSet_, "Table must not be Active.");
}

void TAdsTableOptions::SetAdsLockType(TAdsLockTypes value) {
  CheckInactive();
  lockType_ = value;
}

void TAdsTableOptions::SetAdsCharType(TAdsCharTypes value) {
  CheckInactive();
  charType_ = value;
}

void TAdsTableOptions::SetAdsRightsCheck(bool value) {
  CheckInactive();
  rightsCheck_ = value;
}

// Life ----------------------------------------------------------------------------------------

TAdsDataSet::TAdsDataSet(TComponent* AOwner)
    : TDataSet(AOwner),
      indexDefs_(std::make_unique<TIndexDefs>(this)),
      indexFiles_(std::make_unique<TAdsIndexFiles>(this)),
      masterLink_(std::make_unique<TMasterDataLink>(this)),
      tableOptions_(std::make_unique<TAdsTableOptions>(this)) {
  masterLink_->OnMasterChange = TNotifyEvent(this, &TAdsDataSet::MasterChanged);
  masterLink_->OnMasterDisable = TNotifyEvent(this, &TAdsDataSet::MasterDisabled);
  // Joining the process-wide list comes last, so that other threads calling LiveDataSets do not
  // find a dataset whose members here are still being set up.
  std::lock_guard lock(DataSetListLock());
  DataSetList().push_back(this);
}

TAdsDataSet::~TAdsDataSet() {
  try {
    CloseOnDestroy();
  } catch (const std::exception&) {
    // Closing a cursor whose connection is already gone must not end the program.
  }
  // Lets go of the master first, so that no master change reaches this dataset while it is torn
  // down.
  masterLink_->SetDataSource(nullptr);
  if (connection_) connection_->UnregisterDataSet(this);
  // The lock comes after closing, because handlers run by the close may ask for LiveDataSets,
  // which takes the same non-recursive mutex.
  std::lock_guard lock(DataSetListLock());
  auto& list = DataSetList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The caller gets a copy made under the lock; it does not keep the datasets alive.
std::vector<TAdsDataSet*> TAdsDataSet::LiveDataSets() {
  std::lock_guard lock(DataSetListLock());
  return DataSetList();
}

void TAdsDataSet::Check(UNSIGNED32 result) const { CheckAceResult(this, result); }

void TAdsDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Drops just the pointer: unregistering here would call into an object that is being destroyed.
  if (connection_ && AComponent == connection_) connection_ = nullptr;
  if (masterLink_ && AComponent == static_cast<TComponent*>(masterLink_->DataSource())) SetMasterSource(nullptr);
}

// Properties ----------------------------------------------------------------------------------

void TAdsDataSet::SetAdsConnection(TAdsConnection* value) {
  // Tests the cursor and not Active, so a dataset that holds a cursor while it is still opening is
  // refused as well.
  if (cursor_ != AdsNoHandle) RaiseAdsError(this, "Table must not be Active.");
  if (value != connection_) {
    if (connection_) connection_->UnregisterDataSet(this);
    connection_ = value;
    if (connection_) {
      connection_->RegisterDataSet(this);
      // Asks to be told when the connection is freed; Notification then clears the pointer.
      FreeNotification(connection_);
    }
  }
  // Runs even when the connection did not change, since it also takes over the table type of the
  // connection's alias.
  ResolveDatabasePath();
}

void TAdsDataSet::ConnectionGone(TAdsConnection* connection) {
  // The dataset may have moved to another connection meanwhile, and that one must stay.
  if (connection_ == connection) connection_ = nullptr;
}

// Looks for a live connection first, then for an alias, and otherwise keeps the text as a path. A
// connection therefore wins over an alias of the same name.
void TAdsDataSet::SetDatabaseName(const String& value) {
  if (Active()) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  if (!value.empty()) {
    TAdsConnection* match = FindConnectionNamed(value);
    if (match) {
      databaseName_ = value;
      aliasPath_.clear();
      SetAdsConnection(match);
      return;
    }
    TAdsAlias alias = !IsPathText(value) ? ReadAdsAlias(value) : TAdsAlias();
    // A name that is neither connection nor alias is kept as well; ResolveDatabasePath looks the
    // alias up again later.
    databaseName_ = value;
    aliasPath_ = alias.path;
    if (!alias.path.empty()) SetTableTypeFromAlias(alias.letter);
    return;
  }
  databaseName_.clear();
  aliasPath_.clear();
  ResolveDatabasePath();
}

TAdsConnection* TAdsDataSet::FindConnectionNamed(const String& name) const {
  std::vector<TAdsConnection*> connections = TAdsConnection::LiveConnections();
  // The first pass accepts just a connection with the same owner. If two forms each hold a
  // connection "Db", a dataset gets the one of its own form.
  for (TAdsConnection* connection : connections)
    if (SameText(connection->Name(), name) && connection->Owner() == Owner()) return connection;
  // The second pass takes connections of other owners, by plain name or qualified as in "Main.Db";
  // the earliest created match wins.
  for (TAdsConnection* connection : connections) {
    if (SameText(connection->Name(), name)) return connection;
    if (connection->Owner() && SameText(connection->Owner()->Name() + "." + connection->Name(), name))
      return connection;
  }
  return nullptr;
}

void TAdsDataSet::SetTableTypeFromAlias(char letter) {
  // Letters other than N and C mean ADT. tableType_ and engineTableType_ state the same choice in
  // two forms and must be changed together.
  TAdsTableTypes type = letter == 'N' ? ttAdsNTX : letter == 'C' ? ttAdsCDX : ttAdsADT;
  tableType_ = type;
  engineTableType_ = type == ttAdsCDX ? ADS_CDX : type == ttAdsNTX ? ADS_NTX : ADS_ADT;
}

// Sets both forms of the type without the open check and the alias check that SetTableType makes.
void TAdsDataSet::SetTableTypeQuietly(TAdsTableTypes value) {
  tableType_ = value;
  engineTableType_ = value == ttAdsCDX ? ADS_CDX : value == ttAdsNTX ? ADS_NTX : ADS_ADT;
}

// Having a connection is not enough: a dataset that names another database keeps its connection
// pointer but does not count as bound to it. An empty name means the connection's own database.
bool TAdsDataSet::BoundToConnection() const {
  if (!connection_) return false;
  if (databaseName_.empty() || SameText(databaseName_, connection_->Name())) return true;
  return connection_->Owner() && SameText(connection_->Owner()->Name() + "." + connection_->Name(), databaseName_);
}

// Works the folder out without storing anything: a resolved alias comes first, then the
// connection, then an alias looked up on the spot, then the name itself. A name without an alias
// entry is returned as it stands.
String TAdsDataSet::GetDatabasePath() const {
  String path;
  if (!aliasPath_.empty()) {
    path = aliasPath_;
  } else if (databaseName_.empty() || BoundToConnection()) {
    if (connection_) path = connection_->GetDatabaseFolder();
  } else if (!IsPathText(databaseName_)) {
    TAdsAlias alias = ReadAdsAlias(databaseName_);
    path = alias.path.empty() ? databaseName_ : alias.path;
  } else {
    path = databaseName_;
  }
  // Removes one trailing separator, so "C:\data\" becomes "C:\data"; a path that is just a
  // separator stays.
  if (!path.empty() && (path.back() == '\\' || path.back() == '/') && path.size() > 1) path.pop_back();
  return path;
}

// Unlike GetDatabasePath this changes the dataset: it adopts the table type of the connection's
// alias, or stores the path and type of an alias found only now. Code 0 leaves the table type as
// it is.
String TAdsDataSet::ResolveDatabasePath() {
  if (aliasPath_.empty() && BoundToConnection()) {
    Byte code = connection_->GetTableType();
    if (code == 1) SetTableTypeFromAlias('C');
    else if (code == 2) SetTableTypeFromAlias('N');
    else if (code == 3) SetTableTypeFromAlias('A');
  } else if (aliasPath_.empty() && !databaseName_.empty() && !IsPathText(databaseName_) &&
             !BoundToConnection()) {
    TAdsAlias alias = ReadAdsAlias(databaseName_);
    if (!alias.path.empty()) {
      aliasPath_ = alias.path;
      SetTableTypeFromAlias(alias.letter);
    }
  }
  return GetDatabasePath();
}

void TAdsDataSet::SetTableName(const String& value) {
  CheckInactive();
  tableName_ = value;
}

void TAdsDataSet::SetTableType(TAdsTableTypes value) {
  if (Active()) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  static const char* const mismatch =
      "The table type must remain identical to the table type associated with the alias.";
  // An alias that exists fixes the type. With an alias of letter C, ttAdsCDX is accepted and the
  // other types raise; a name without an alias entry sets no limit.
  if (!databaseName_.empty() && !IsPathText(databaseName_) && !BoundToConnection()) {
    TAdsAlias alias = ReadAdsAlias(databaseName_);
    TAdsTableTypes aliasType = alias.letter == 'N' ? ttAdsNTX : alias.letter == 'C' ? ttAdsCDX : ttAdsADT;
    if (!alias.path.empty() && aliasType != value) RaiseAdsError(this, mismatch);
  } else if (databaseName_.empty() && connection_) {
    Byte code = connection_->GetTableType();
    // Code 0 matches none of these tests, so a connection whose alias states no type accepts them
    // all.
    if ((code == 3 && value != ttAdsADT) || (code == 2 && value != ttAdsNTX) || (code == 1 && value != ttAdsCDX))
      RaiseAdsError(this, mismatch);
  }
  tableType_ = value;
  engineTableType_ = value == ttAdsCDX ? ADS_CDX : value == ttAdsNTX ? ADS_NTX : ADS_ADT;
}

void TAdsDataSet::SetExclusive(bool value) {
  CheckInactive();
  exclusive_ = value;
}

void TAdsDataSet::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
}

// Index name and index field names exclude each other, so setting one clears the other. indexKind_
// records the choice: 0 for record order, 1 for a named index, 2 for an index found by its fields,
// 3 for the table's default index, which "ADS_DEFAULT" selects in any letter case.
void TAdsDataSet::SetIndexName(const String& value) {
  String oldName = indexName_, oldFields = indexFieldNames_;
  Byte oldKind = indexKind_;
  indexName_ = value;
  indexFieldNames_.clear();
  indexKind_ = value.empty() ? 0 : SameText(value, "ADS_DEFAULT") ? 3 : 1;
  // On a closed dataset the choice is just stored; InternalOpen applies it.
  if (cursor_ == AdsNoHandle) return;
  try {
    // The scope or range sits on the old index, so it has to go while indexHandle_ still refers to
    // that index.
    if (scoped_) SetScoped(false);
    else ResetCursorRange();
    SwitchToIndex();
  } catch (...) {
    // Restoring the names is enough for a failed lookup, because ActivateIndex replaces the handle
    // as its last step.
    indexName_ = oldName;
    indexFieldNames_ = oldFields;
    indexKind_ = oldKind;
    throw;
  }
  if (Active()) {
    // Refills the buffers in the new order; a detail dataset then gets its master range again, as
    // the range was lifted above.
    Resync(0);
    if (!masterFields_.empty() && masterLink_->Active()) ApplyMasterRange();
  }
}

void TAdsDataSet::SetIndexFieldNames(const String& value) {
  String oldName = indexName_, oldFields = indexFieldNames_;
  Byte oldKind = indexKind_;
  // Lifts the scope while the old index is still the current one.
  if (scoped_ && cursor_ != AdsNoHandle) SetScoped(false);
  indexFieldNames_ = Trim(value);
  indexName_.clear();
  indexKind_ = indexFieldNames_.empty() ? 0 : 2;
  if (cursor_ == AdsNoHandle) return;
  try {
    SwitchToIndex();
  } catch (...) {
    indexName_ = oldName;
    indexFieldNames_ = oldFields;
    indexKind_ = oldKind;
    // The old order must be back in the cursor as well.
    SwitchToIndex();
    throw;
  }
  if (Active()) Resync(0);
}

// canModify_ is false while the dataset is closed, so a closed dataset answers false whatever
// ReadOnly says.
bool TAdsDataSet::GetCanModify() const { return canModify_ && !readOnly_; }

// Opening and closing -----------------------------------------------------------------------------

void TAdsDataSet::OpenOnCursor(ADSHANDLE cursor) {
  Close();
  // indexHandle_ carries the cursor into InternalOpen, which uses it in place of a cursor of its
  // own. From then on the dataset owns it, and InternalClose closes it. Zero or AdsNoHandle just
  // leaves the dataset closed.
  indexHandle_ = cursor;
  if (cursor == 0 || cursor == AdsNoHandle) return;
  try {
    Open();
  } catch (...) {
    // Otherwise the next plain Open would take this failed cursor for one handed in.
    indexHandle_ = AdsNoHandle;
    throw;
  }
}

void TAdsDataSet::InternalOpen() {
  if (cursor_ != AdsNoHandle) RaiseAdsError(this, "Table is already open.");
  bool handedIn = indexHandle_ != 0 && indexHandle_ != AdsNoHandle;
  cursor_ = handedIn ? indexHandle_ : CreateHandle();
  // Until ActivateIndex runs, the table cursor serves as index handle, so calls that take an index
  // handle work in record order.
  indexHandle_ = cursor_;

  UNSIGNED32 recordLength = 0;
  Check(AdsGetRecordLength(cursor_, &recordLength));
  engineRecordSize_ = static_cast<Integer>(recordLength);
  UNSIGNED16 tableType = ADS_ADT;
  Check(AdsGetTableType(cursor_, &tableType));
  cursorTableType_ = tableType;

  ADSHANDLE firstIndex = 0;
  // There is room for a single handle: one index is enough to ask for the page size. Failures are
  // not raised here; a table without an index gets 512.
  UNSIGNED16 indexCount = 1;
  UNSIGNED32 pageSize = 0;
  bool havePageSize = AdsGetAllIndexes(cursor_, &firstIndex, &indexCount) == AE_SUCCESS && indexCount > 0 &&
                      AdsGetIndexPageSize(firstIndex, &pageSize) == AE_SUCCESS;
  tableOptions_->SetAdsIndexPageSize(havePageSize ? static_cast<Integer>(pageSize) : 512);

  canModify_ = true;

  // The order matters: the definitions feed the field objects, and the layout needs both the
  // definitions and the size of the calculated fields.
  BuildFieldDefs(cursor_);
  if (DefaultFields()) CreateFields();
  BindFields(true);
  ComputeBufferLayout();
  indexDefs_->SetUpdated(false);
  AllocKeyBuffers();

  try {
    ActivateIndex();
  } catch (...) {
    // A table without the wanted order must not stay half open.
    FreeKeyBuffers();
    // The members are cleared before the cursor is closed, and the result of the close is not
    // checked, so the caller sees the index error.
    ADSHANDLE cursor = cursor_;
    cursor_ = indexHandle_ = AdsNoHandle;
    AdsCloseTable(cursor);
    throw;
  }
  // Repeated because the bookmark length is asked of the index handle, which ActivateIndex may
  // just have changed.
  ComputeBufferLayout();
  if (scoped_) ActivateScope();
  if (!masterFields_.empty() && masterLink_->Active() && masterLink_->DataSet()->Active()) {
    // A detail dataset is limited to the master's current row before the first record is fetched.
    SetMasterKeys();
    SetCursorRange();
  }
  if (Filtered()) ActivateFilter();
  // Comes after scope, range and filter, so that the top is the first row these let through.
  InternalFirst();
}

void TAdsDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FreeKeyBuffers();
  oldValues_.clear();
  ADSHANDLE cursor = cursor_;
  // The members are cleared before the engine call, so a close that fails still leaves the dataset
  // closed; the error is raised at the very end.
  cursor_ = AdsNoHandle;
  indexHandle_ = AdsNoHandle;
  canModify_ = false;
  installedFilter_ = InstalledFilter::None;
  Check(AdsCloseTable(cursor));
}

void TAdsDataSet::ActivateIndex() {
  // The default is the table cursor itself, which means record order for kind 0.
  ADSHANDLE handle = cursor_;
  switch (indexKind_) {
    case 1: Check(AdsGetIndexHandle(cursor_, indexName_.c_str(), &handle)); break;
    case 2:
      handle = FindIndexForFields(indexFieldNames_);
      if (handle == 0) RaiseAdsError(this, "Not a valid index field name:" + indexFieldNames_);
      break;
    case 3: Check(AdsGetIndexHandle(cursor_, defaultIndexName_.c_str(), &handle)); break;
    default: break;
  }
  // Assigned after the lookups have succeeded, so a failure leaves the old handle in use.
  indexHandle_ = handle;
}

void TAdsDataSet::SwitchToIndex() {
  // Puts the cursor on the dataset's current row first, so that the caller's Resync finds the same
  // row in the new order.
  if (Active() && !IsEmpty()) UpdateCursorPos();
  ActivateIndex();
  if (!Active()) return;
  // The new index may have bookmarks of another length.
  ComputeBufferLayout();
}

void TAdsDataSet::BuildFieldDefs(ADSHANDLE cursor) { Check(ReadEngineFieldDefs(cursor, *FieldDefs(), aceFieldDefs_)); }

void TAdsDataSet::InternalInitFieldDefs() {
  if (cursor_ != AdsNoHandle) {
    BuildFieldDefs(cursor_);
    return;
  }
  // A closed dataset borrows a cursor just to read the definitions and closes it again on both
  // paths.
  ADSHANDLE cursor = CreateHandle();
  try {
    BuildFieldDefs(cursor);
  } catch (...) {
    AdsCloseTable(cursor);
    throw;
  }
  Check(AdsCloseTable(cursor));
}

// Lays a buffer out as engine record, calculated fields, blob cache pointers, record info and
// bookmark. With a record of 100 bytes, 10 bytes of calculated fields, two blob fields and 8-byte
// pointers, the pointers start at 110 and end at 126, and the record info starts at 128. Buffers
// allocated under another layout do not fit these offsets.
void TAdsDataSet::ComputeBufferLayout() {
  blobSlots_.assign(static_cast<size_t>(aceFieldDefs_.Count()), -1);
  blobCount_ = 0;
  for (Integer i = 0; i < aceFieldDefs_.Count(); ++i)
    if (IsAdsBlobType(aceFieldDefs_.GetItem(i).FieldType)) blobSlots_[static_cast<size_t>(i)] = blobCount_++;
  blobAreaOffset_ = engineRecordSize_ + CalcFieldsSize();
  // The blob area holds one cache reference per blob field; keep the record info aligned.
  recordInfoOffset_ = blobAreaOffset_ + static_cast<Integer>(sizeof(TAdsBlobCache*)) * blobCount_;
  recordInfoOffset_ = (recordInfoOffset_ + 7) & ~7;
  bookmarkOffset_ = recordInfoOffset_ + static_cast<Integer>(sizeof(RecordInfo));
  UNSIGNED32 bookmarkLength = 0;
  ADSHANDLE handle = indexHandle_ != AdsNoHandle && indexHandle_ != 0 ? indexHandle_ : cursor_;
  Check(AdsGetBookmarkLength(handle, &bookmarkLength));
  SetBookmarkSize(static_cast<Integer>(bookmarkLength));
  recordBufferSize_ = bookmarkOffset_ + static_cast<Integer>(bookmarkLength);
}

// Record buffers ----------------------------------------------------------------------------------

TRecordBuffer TAdsDataSet::AllocRecordBuffer() {
  // The store owns the bytes and the caches; the buffer itself holds plain pointers to the caches.
  BufferStore store;
  store.bytes = std::make_unique<Byte[]>(static_cast<size_t>(recordBufferSize_));
  std::memset(store.bytes.get(), 0, static_cast<size_t>(recordBufferSize_));
  TRecordBuffer buffer = store.bytes.get();
  for (Integer i = 0; i < blobCount_; ++i) {
    store.caches.push_back(std::make_unique<TAdsBlobCache>());
    TAdsBlobCache* cache = store.caches.back().get();
    // Copied bytewise, since the pointer area follows the calculated fields directly and need not
    // be aligned.
    std::memcpy(buffer + blobAreaOffset_ + i * static_cast<Integer>(sizeof cache), &cache, sizeof cache);
  }
  // Moving the store leaves the heap blocks where they are, so the buffer address and the cache
  // pointers stay good. The address is the key by which the buffer is freed.
  buffers_.emplace(buffer, std::move(store));
  return buffer;
}

void TAdsDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // Frees the bytes together with the caches, so blob contents that were not flushed are lost with
  // the buffer.
  buffers_.erase(buffer);
  buffer = nullptr;
}

// The field must be a blob field and the buffer one with a cache area: a slot of -1 would read in
// front of that area. The blob stream checks the field type before it calls this.
TAdsBlobCache* TAdsDataSet::BlobCache(TRecordBuffer buffer, const TField* field) const {
  Integer slot = blobSlots_.at(static_cast<size_t>(field->FieldNo() - 1));
  TAdsBlobCache* cache = nullptr;
  std::memcpy(&cache, buffer + blobAreaOffset_ + slot * static_cast<Integer>(sizeof cache), sizeof cache);
  return cache;
}

void TAdsDataSet::ResetBlobCaches(TRecordBuffer buffer) {
  for (Integer i = 0; i < blobCount_; ++i) {
    TAdsBlobCache* cache = nullptr;
    std::memcpy(&cache, buffer + blobAreaOffset_ + i * static_cast<Integer>(sizeof cache), sizeof cache);
    // Contents not yet flushed are dropped, but the cache objects stay, since the pointers in the
    // buffer go on being used.
    cache->Reset();
  }
}

// The record number is read out of the bookmark, so the bookmark must have been filled or zeroed
// before.
UNSIGNED32 TAdsDataSet::BufferRecordNumber(TRecordBuffer buffer) const {
  return BookmarkRecordNumber(buffer + bookmarkOffset_);
}

TBookmarkFlag TAdsDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(Info(buffer)->bookmarkFlag);
}

void TAdsDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  Info(buffer)->bookmarkFlag = static_cast<Byte>(value);
}

void TAdsDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, buffer + bookmarkOffset_, static_cast<size_t>(BookmarkSize()));
}

void TAdsDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + bookmarkOffset_, data, static_cast<size_t>(BookmarkSize()));
}

void TAdsDataSet::InitRecord(TRecordBuffer buffer) {
  TDataSet::InitRecord(buffer);
  RecordInfo* info = Info(buffer);
  // -1 stands for a number not known yet; GetRecord sets the real one after a successful fetch.
  info->recordNumber = -1;
  info->updateStatus = 0;
  info->bookmarkFlag = 0;
  // A zeroed bookmark yields record number 0, which the blob cache takes for a new record with
  // empty contents.
  std::memset(buffer + bookmarkOffset_, 0, 4);
}

void TAdsDataSet::InternalInsert() {
  // Without this, a blob field opened on the new row would be loaded from the record that the
  // bookmark still names.
  if (ActiveBuffer()) std::memset(ActiveBuffer() + bookmarkOffset_, 0, 4);
}

void TAdsDataSet::ClearCalcFields(TRecordBuffer buffer) {
  // The calculated fields begin right behind the engine record, whose bytes stay untouched.
  std::memset(buffer + engineRecordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// Navigation ----------------------------------------------------------------------------------

void TAdsDataSet::InternalFirst() {
  // Ends one step before the first row, because GetRecord skips forward before it reads: the first
  // gmNext then lands on the first row.
  Check(AdsGotoTop(indexHandle_));
  Check(AdsSkip(indexHandle_, -1));
}

void TAdsDataSet::InternalLast() {
  // During an append the cursor has to stay where it is.
  if (postingAppend_) return;
  Check(AdsGotoBottom(indexHandle_));
  // One step past the last row, so that the first gmPrior lands on it.
  Check(AdsSkip(indexHandle_, 1));
}

void TAdsDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  // A row being inserted has no place in the table yet, and a bookmark under 4 bytes cannot hold a
  // record number.
  if (State() == dsInsert || bookmark.size() < 4) return;
  UNSIGNED32 result = AdsGotoBookmark(cursor_, BookmarkRecordNumber(bookmark));
  if (result != AE_INVALID_RECORD_NUMBER) Check(result);
}

void TAdsDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  if (State() == dsInsert) return;
  UNSIGNED32 result = AdsGotoBookmark(cursor_, BufferRecordNumber(buffer));
  // A record number the engine does not know is tolerated, here as in InternalGotoBookmark.
  if (result != AE_INVALID_RECORD_NUMBER) Check(result);
}

void TAdsDataSet::InternalRefresh() {
  UNSIGNED32 result = AdsRefreshRecord(cursor_);
  // An empty table has no current record, and refreshing it is not an error.
  if (result != AE_NO_CURRENT_RECORD) Check(result);
}

void TAdsDataSet::InternalHandleException() { HandleApplicationException(std::current_exception()); }

// Reads the row under the cursor into the buffer: the engine record, the bookmark, the blob
// markers and the calculated fields. The loop goes round again when the filter handler rejects a
// row, so the end tests are made for each candidate.
TGetResult TAdsDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode) {
  // Each end is asked only where it ends this fetch: a walk forward never stops at the top.
  const bool stopsAtEnd = mode == gmCurrent || mode == gmNext;
  const bool stopsAtStart = mode == gmCurrent || mode == gmPrior;
  for (;;) {
    UNSIGNED16 atEnd = 0;
    if (stopsAtEnd) Check(AdsAtEOF(cursor_, &atEnd));
    if (atEnd) return grEOF;
    UNSIGNED16 atStart = 0;
    if (stopsAtStart) Check(AdsAtBOF(cursor_, &atStart));
    if (atStart) return grBOF;
    UNSIGNED16 visible = 1;
    UNSIGNED32 result = AdsIsRecordVisible(indexHandle_, &visible);
    if (result != AE_NO_CURRENT_RECORD) Check(result);
    if (!visible) return grError;

    UNSIGNED32 length = static_cast<UNSIGNED32>(engineRecordSize_);
    Check(AdsGetRecord(indexHandle_, buffer, &length));
    UNSIGNED32 bookmarkLength = static_cast<UNSIGNED32>(BookmarkSize());
    // Asked of the same handle as the bookmark length in ComputeBufferLayout, so the bookmark fits
    // the room reserved for it.
    Check(AdsGetBookmark60(indexHandle_ != AdsNoHandle ? indexHandle_ : cursor_, buffer + bookmarkOffset_,
                           &bookmarkLength));

    if (blobCount_ > 0) {
      for (Integer i = 0; i < aceFieldDefs_.Count(); ++i) {
        const TACEFieldDef& def = aceFieldDefs_.GetItem(i);
        if (!IsAdsBlobType(def.FieldType)) continue;
        UNSIGNED16 empty = 0;
        Check(AdsIsEmpty(cursor_, def.FieldNumber, &empty));
        // The marker takes the place of the contents, 0 for empty and -1 for filled, so an empty
        // field is recognized without reading the blob.
        SIGNED32 marker = empty ? 0 : -1;
        std::memcpy(buffer + def.Offset, &marker, sizeof marker);
      }
      // The buffer may have held another row before, whose cached contents must not show up in
      // this one.
      if (IsBufferState(State())) ResetBlobCaches(buffer);
    }

    // With the OEM character type, strings are read again field by field through AdsGetField, over
    // the bytes of the raw record.
    if (tableOptions_->AdsCharType() == OEM) {
      for (Integer i = 0; i < aceFieldDefs_.Count(); ++i) {
        const TACEFieldDef& def = aceFieldDefs_.GetItem(i);
        if (def.FieldType != ADS_STRING) continue;
        // The call gets one byte more than the field has, for a terminator. With offset 5 and
        // length 10 that is byte 15, which belongs to whatever follows the field, so it is put
        // back afterwards.
        Byte saved = buffer[def.Offset + def.Length];
        UNSIGNED32 len = def.Length + 1;
        Check(AdsGetField(cursor_, def.FieldNumber, buffer + def.Offset, &len, 0));
        buffer[def.Offset + def.Length] = saved;
      }
    }

    // Runs before the filter handler, which can therefore test calculated fields.
    GetCalcFields(buffer);
    if (OnFilterRecord() && Filtered() && !RecordAccepted(buffer)) {
      // Goes on in the direction of the fetch; gmCurrent moves forward. The next round tests for
      // the end before reading.
      Check(AdsSkip(indexHandle_, mode == gmPrior ? -1 : 1));
      continue;
    }
    return grOK;
  }
}

TGetResult TAdsDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  (void)doCheck;
  if (cursor_ == AdsNoHandle || State() == dsInsert) return grError;
  // Steps first and reads afterwards, which is why InternalFirst and InternalLast park the cursor
  // just outside the rows.
  if (mode == gmNext) Check(AdsSkip(indexHandle_, 1));
  else if (mode == gmPrior) Check(AdsSkip(indexHandle_, -1));
  else if (mode != gmCurrent) return grError;
  TGetResult result = FetchRecord(buffer, mode);
  if (result == grOK) {
    RecordInfo* info = Info(buffer);
    info->updateStatus = 0;
    info->bookmarkFlag = bfCurrent;
    // The bookmark just read is the record number; only a place in index order asks again.
    info->recordNumber = indexKind_ == 0 || !sequenced_ ? static_cast<Integer>(BufferRecordNumber(buffer))
                                                        : GetCursorRecNo();
  }
  return result;
}

// Copies the engine's part of the record, without calculated fields or bookmark; the target must
// hold engineRecordSize_ bytes. It answers false when there is no current row.
bool TAdsDataSet::GetCurrentRecord(Byte* buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  std::memcpy(buffer, ActiveBuffer(), static_cast<size_t>(engineRecordSize_));
  return true;
}

// Record numbers and counts ---------------------------------------------------------------------

Integer TAdsDataSet::GetCursorRecNo() {
  // In record order, or when sequence numbers are off, the number is the record's own number in
  // the table.
  if (indexKind_ == 0 || !sequenced_) {
    UNSIGNED32 number = 0;
    Check(AdsGetRecordNum(cursor_, ADS_IGNOREFILTERS, &number));
    return static_cast<Integer>(number);
  }
  // The key position is a share of the rows the cursor shows (inside its scope and filter), so
  // those rows are what it is multiplied by: the number is then the row's place in index order.
  UNSIGNED32 count = 0;
  Check(AdsGetRecordCount(indexHandle_, ADS_RESPECTFILTERS, &count));
  double position = 0;
  // 200 rows at position 0.25 give number 50. A row without a position gets number 0.
  UNSIGNED32 result = AdsGetRelKeyPos(indexHandle_, &position);
  if (result == AE_NO_POSITION) position = 0;
  else Check(result);
  // Rounded, not truncated: the product of a count and a fraction may fall just short.
  return static_cast<Integer>(std::lround(count * position));
}

Integer TAdsDataSet::GetRecNo() {
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (!buffer) return -1;
  // FetchRecord calculates the fields before GetRecord fills in the record number, so at that
  // moment the bookmark is the source to use.
  if (State() == dsCalcFields) return static_cast<Integer>(BufferRecordNumber(buffer));
  return Info(buffer)->recordNumber;
}

void TAdsDataSet::DoSetRecNo(Integer value) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (indexKind_ != 0) {
    UNSIGNED32 count = 0;
    Check(AdsGetRecordCount(indexHandle_, ADS_RESPECTFILTERS, &count));
    // The reverse of GetCursorRecNo: row 50 of 200 becomes 0.25. Values beyond the count are
    // capped at 1.0, and an empty set avoids the division.
    double position = count == 0 ? 0.0 : std::min(1.0, static_cast<double>(value) / count);
    Check(AdsSetRelKeyPos(indexHandle_, position));
  } else if (Filtered()) {
    // With a filter in record order the value counts rows from the top, so row 1 needs no skip.
    Check(AdsGotoTop(cursor_));
    Check(AdsSkip(cursor_, value - 1));
  } else {
    // Without index and filter the value is taken as the record's own number.
    Check(AdsGotoRecord(cursor_, static_cast<UNSIGNED32>(value)));
  }
  Resync(rmCenter);
  DoAfterScroll();
}

Integer TAdsDataSet::GetRecordCount() {
  CheckActive();
  // Filters are ignored unless the options say otherwise; when both options ask for respect, the
  // filter option decides.
  UNSIGNED16 option = ADS_IGNOREFILTERS;
  if (tableOptions_->AdsFilterOptions() == RESPECT_WHEN_COUNTING) option = ADS_RESPECTFILTERS;
  else if (tableOptions_->AdsScopeOptions() == RESPECT_SCOPES_WHEN_COUNTING) option = ADS_RESPECTSCOPES;
  ADSHANDLE handle = indexHandle_;
  // An index with a condition or a scope shows fewer rows than the table, so the count must stay
  // on the index. Without either, the table cursor is counted instead.
  if (option == ADS_RESPECTFILTERS && indexHandle_ != cursor_) {
    UNSIGNED32 flags = 0;
    Check(AdsGetIndexFlags(indexHandle_, &flags));
    // When the condition cannot be asked for, the count simply stays on the index handle.
    bool conditionKnown = engineTableType_ == ADS_ADT || (flags & 1) == 0;
    if (conditionKnown) {
      char condition[511] = {};
      UNSIGNED16 len = sizeof condition;
      Check(AdsGetIndexCondition(indexHandle_, condition, &len));
      // A range may have only an end: HasScope asks for the top, then the bottom.
      if (len == 0 && !HasScope()) handle = cursor_;
    }
  }
  if (tableOptions_->AdsFreshRecordCount()) option = static_cast<UNSIGNED16>(option + ADS_REFRESHCOUNT);
  UNSIGNED32 count = 0;
  Check(AdsGetRecordCount(handle, option, &count));
  return static_cast<Integer>(count);
}

// Bookmarks -------------------------------------------------------------------------------------

bool TAdsDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!Active() || bookmark.size() < 4) return false;
  UNSIGNED32 number = BookmarkRecordNumber(bookmark);
  // The test moves the engine cursor, so the dataset is told beforehand that its position no
  // longer holds.
  CursorPosChanged();
  if (AdsGotoBookmark(cursor_, number) != AE_SUCCESS) return false;
  UNSIGNED16 atEnd = 0;
  if (AdsAtEOF(cursor_, &atEnd) != AE_SUCCESS || atEnd) return false;
  // In tables other than ADT a deleted record keeps its number. Its bookmark is valid just as long
  // as deleted records are being shown.
  if (engineTableType_ != ADS_ADT) {
    UNSIGNED16 deleted = 0, shown = 0;
    if (AdsIsRecordDeleted(cursor_, &deleted) == AE_SUCCESS && deleted) {
      AdsGetDeleted(&shown);
      return shown != 0;
    }
  }
  return true;
}

Integer TAdsDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  Integer answer = 0;
  // Compared through the active index, so the answer follows the order in which the rows are
  // shown.
  Check(CompareEngineBookmarks(indexHandle_, a, b, answer));
  return answer;
}

// Field data ----------------------------------------------------------------------------------

TRecordBuffer TAdsDataSet::GetActiveRecBuf() const {
  switch (State()) {
    case dsBrowse:
    case dsBlockRead: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    // A running locate supplies its own buffer, which goes before the filter buffer.
    case dsFilter: return locateBuffer_ ? locateBuffer_ : FilterBuffer();
    case dsSetKey: return const_cast<Byte*>(keys_.Edited().image.data());
    case dsOldValue: return oldValues_.empty() ? nullptr : const_cast<Byte*>(oldValues_.data());
    default: return nullptr;
  }
}

bool TAdsDataSet::IsFieldEmpty(const TACEFieldDef& def, TRecordBuffer buffer) const {
  // While editing, the marker in the record still describes the stored contents. A modified cache
  // is newer, so its size decides.
  if (IsAdsBlobType(def.FieldType) && (State() == dsEdit || State() == dsInsert) && buffer == ActiveBuffer()) {
    for (Integer i = 0; i < aceFieldDefs_.Count(); ++i) {
      if (aceFieldDefs_.GetItem(i).FieldNumber != def.FieldNumber) continue;
      TAdsBlobCache* cache = nullptr;
      Integer slot = blobSlots_[static_cast<size_t>(i)];
      std::memcpy(&cache, buffer + blobAreaOffset_ + slot * static_cast<Integer>(sizeof cache), sizeof cache);
      if (cache->IsModified()) return cache->Size() == 0;
    }
  }
  return detail::IsFieldEmpty(buffer + def.Offset, def.Length, def.FieldType, cursorTableType_);
}

// True means the field has a value. For a blob field the data is left alone, because its contents
// travel through the blob stream.
bool TAdsDataSet::ReadFieldValue(Integer fieldIndex, TFieldType fieldType, void* data, TRecordBuffer buffer) const {
  const TACEFieldDef& def = aceFieldDefs_.GetItem(fieldIndex);
  if (IsFieldEmpty(def, buffer)) return false;
  if (IsAdsBlobType(def.FieldType)) return true;
  if (!data) {
    // Asking only: a value that cannot be decoded counts as none. Most fields fit the stack.
    Byte small[64];
    // The extra byte leaves room for a terminator, so fields of up to 63 bytes use the stack.
    if (def.Length + 1 <= sizeof small) return detail::DecodeField(def, fieldType, buffer + def.Offset, small);
    std::vector<Byte> scratch(def.Length + 1);
    return detail::DecodeField(def, fieldType, buffer + def.Offset, scratch.data());
  }
  return detail::DecodeField(def, fieldType, buffer + def.Offset, data);
}

void TAdsDataSet::WriteFieldValue(Integer fieldIndex, TFieldType fieldType, const void* data, TRecordBuffer buffer) {
  const TACEFieldDef& def = aceFieldDefs_.GetItem(fieldIndex);
  detail::EncodeField(this, def, fieldType, data, buffer + def.Offset, cursorTableType_, tableType_ == ttAdsADT);
}

bool TAdsDataSet::GetFieldData(TField* field, void* buffer) {
  TRecordBuffer record = GetActiveRecBuf();
  if (!record) return false;
  // Positive numbers are engine fields, counted from 1; the others are calculated or lookup
  // fields, whose values lie behind the engine record.
  if (field->FieldNo() > 0) return ReadFieldValue(field->FieldNo() - 1, field->DataType(), buffer, record);
  TDataSetState state = State();
  if (state == dsBrowse || state == dsEdit || state == dsInsert || state == dsCalcFields || state == dsFilter)
    return GetCalcFieldData(record, engineRecordSize_, field, buffer);
  return false;
}

void TAdsDataSet::SetFieldData(TField* field, const void* buffer) {
  TDataSetState state = State();
  // Besides editing, values may be written into search keys, filter buffers and calculated fields;
  // the buffer comes from GetActiveRecBuf for the same state.
  bool allowed = state == dsEdit || state == dsInsert || state == dsSetKey || state == dsCalcFields ||
                 state == dsFilter || state == dsNewValue || state == dsInternalCalc;
  if (!allowed) RaiseAdsError(this, "Dataset not in edit mode");
  if (state == dsSetKey && field->FieldNo() < 0 && !field->IsIndexField())
    DatabaseError(FormatMessage("Field '%s' is not indexed and cannot be modified", {field->DisplayName()}), Name());
  TRecordBuffer record = GetActiveRecBuf();
  if (!record) RaiseAdsError(this, "Dataset not in edit mode");
  if (field->FieldNo() < 1) {
    SetCalcFieldData(record, engineRecordSize_, field, buffer);
  } else {
    // While fields are being calculated, just the calculated ones may change; an engine field
    // would alter the row itself.
    if (state == dsCalcFields) RaiseAdsError(this, "Dataset not in edit mode");
    // Key and filter values are not stored in the table, so a read-only field accepts them.
    if (field->ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseError(FormatMessage(DBMessages::FieldReadOnly, {field->DisplayName()}), Name());
    // Comes before the value is written, so a value refused by raising leaves the record as it
    // was.
    if (state == dsEdit || state == dsInsert) field->Validate(buffer);
    if (field->FieldKind() != fkInternalCalc) WriteFieldValue(field->FieldNo() - 1, field->DataType(), buffer, record);
    if (state == dsSetKey) {
      // The key remembers how much of each field was given, for partial keys.
      const TACEFieldDef& def = aceFieldDefs_.GetItem(field->FieldNo() - 1);
      UNSIGNED16 given = 1;
      if (def.FieldType == ADS_STRING)
        given = static_cast<UNSIGNED16>(buffer ? strnlen(static_cast<const char*>(buffer), def.Length) : 0);
      keys_.Edited().given[static_cast<size_t>(field->FieldNo() - 1)] = given;
    }
  }
  // Values set while calculating, filtering or in dsNewValue are not user edits and send no event.
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue) DataEvent(deFieldChange, field);
}

std::unique_ptr<TStream> TAdsDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  // Reading is allowed in any state; without a record to read from, the stream is just empty.
  if (mode != bmRead && State() != dsEdit && State() != dsInsert)
    RaiseAdsError(this, "Table must be in Edit or Insert state to open blob stream in Write Mode.");
  return std::make_unique<TAdsBlobStream>(field, mode);
}

// New records ---------------------------------------------------------------------------------

void TAdsDataSet::InternalInitRecord(TRecordBuffer buffer) {
  // The order counts: the engine blanks the record, the defaults are written over it, and the
  // caches forget the contents of the row the buffer held before.
  Check(AdsClearRecordBuffer(cursor_, buffer, static_cast<UNSIGNED32>(engineRecordSize_)));
  ApplyDefaults(buffer);
  if (IsBufferState(State())) ResetBlobCaches(buffer);
}

void TAdsDataSet::ApplyDefaults(TRecordBuffer buffer) {
  // Most tables have no default at all: a new row then need not seek each field by name.
  bool defaults = false;
  for (TField* field : *Fields()) defaults = defaults || !field->DefaultExpression().empty();
  for (Integer i = 0; i < aceFieldDefs_.Count(); ++i) {
    const TACEFieldDef& def = aceFieldDefs_.GetItem(i);
    if (def.FieldType == ADS_AUTOINC) {
      // Every autoincrement field gets this mark, also in tables without defaults, which is why
      // the test for defaults comes after it.
      SIGNED32 unset = -1;
      std::memcpy(buffer + def.Offset, &unset, sizeof unset);
      continue;
    }
    // Default expressions on blob fields are ignored, because their contents are not part of the
    // record buffer.
    if (IsAdsBlobType(def.FieldType) || !defaults) continue;
    TField* field = FindField(def.Name);
    if (!field || field->DefaultExpression().empty()) continue;
    String text = Trim(field->DefaultExpression());
    try {
      switch (def.FieldType) {
        case ADS_LOGICAL: {
          String upper = UpperCase(text);
          // True is stored as -1 in the 16-bit boolean. Text that is none of the listed words
          // counts as false and raises no error.
          int16_t value = upper == "TRUE" || upper == "T" || upper == ".T." || upper == "1" ? -1 : 0;
          WriteFieldValue(i, ftBoolean, &value, buffer);
          break;
        }
        case ADS_NUMERIC:
        case ADS_DOUBLE:
        case ADS_CURDOUBLE: {
          double value = static_cast<double>(StrToFloat(text));
          WriteFieldValue(i, ftFloat, &value, buffer);
          break;
        }
        case ADS_DATE:
        case ADS_COMPACTDATE: {
          // StrToDate counts days from the class library's own zero day; the field takes the
          // shifted count, so day 2 becomes 693596.
          int32_t value = static_cast<int32_t>(StrToDate(text)) + DateDelta;
          WriteFieldValue(i, ftDate, &value, buffer);
          break;
        }
        case ADS_STRING: {
          // A string default must stand in single quotes; other text is skipped without an error.
          if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') break;
          String inner = text.substr(1, text.size() - 2);
          // A default longer than the field is cut: 'abcdef' in a field of length 4 leaves abcd.
          inner.resize(std::min<size_t>(inner.size(), def.Length));
          WriteFieldValue(i, ftString, inner.c_str(), buffer);
          break;
        }
        case ADS_INTEGER:
        case ADS_SHORTINT: {
          Integer value = StrToInt(text);
          // The range is symmetrical: a short integer takes -32767 to 32767, and the lowest value
          // of either size is refused.
          bool outOfRange = value == INT32_MIN || (def.FieldType == ADS_SHORTINT && (value > 32767 || value < -32767));
          if (outOfRange) throw EADSDatabaseError(this, "Numeric out of range:" + text, 0);
          if (def.FieldType == ADS_SHORTINT) {
            int16_t small = static_cast<int16_t>(value);
            WriteFieldValue(i, ftSmallint, &small, buffer);
          } else {
            WriteFieldValue(i, ftInteger, &value, buffer);
          }
          break;
        }
        case ADS_TIME: {
          // fmod drops whole days, leaving the share of a day in milliseconds: noon is 0.5 and
          // gives 43200000.
          int32_t value = static_cast<int32_t>(std::lround(std::fmod(StrToTime(text), 1.0) * 86400000.0));
          WriteFieldValue(i, ftTime, &value, buffer);
          break;
        }
        case ADS_TIMESTAMP: {
          // Milliseconds with the days counted as for dates: a value of 1.0 gives 693595 *
          // 86400000. The product is far beyond 32 bits, hence the double.
          double value = (StrToDateTime(text) + DateDelta) * 86400000.0;
          WriteFieldValue(i, ftDateTime, &value, buffer);
          break;
        }
        default: break;
      }
    } catch (const Exception& inner) {
      // The wrapping error carries the inner message, so the cause is never lost.
      throw EADSDatabaseError(this,
                              "Error setting default field value. (" + field->DisplayName() + ")\r\n" + inner.Message(),
                              0);
    }
  }
}
