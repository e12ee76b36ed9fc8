// TAdsDataSet: the dataset framework's contract over one engine cursor. A record buffer holds
// the engine record image as the engine delivers it, the calculated fields, one blob cache per
// blob field, the record info and the bookmark (whose first 32 bits are the record number).
// Descendants supply the cursor through CreateHandle (the table and the query).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "adsdb/AdsFieldValues.h"
#include "platform/components/Component.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/IndexDefs.h"
#include "platform/dbtables/KeyBuffers.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/Variant.h"

class TAdsConnection;
class TAdsIndexFiles;
class TStrings;
class TAdsBlobCache;
class TAdsBlobStream;
class TDataSource;

// The layer's "no handle" for tables, cursors and statements.
constexpr ADSHANDLE AdsNoHandle = static_cast<ADSHANDLE>(-1);

KOVAR_ENUM_TYPE(TAdsTableTypes, ttAdsCDX, ttAdsNTX, ttAdsADT, ttAdsDefault)
KOVAR_ENUM_TYPE(TAdsLockTypes, Proprietary, Compatible)
KOVAR_ENUM_TYPE(TAdsCharTypes, ANSI, OEM)
KOVAR_ENUM_TYPE(TAdsRespectFilters, IGNORE_WHEN_COUNTING, RESPECT_WHEN_COUNTING)
KOVAR_ENUM_TYPE(TAdsRespectScopes, IGNORE_SCOPES_WHEN_COUNTING, RESPECT_SCOPES_WHEN_COUNTING)

// Per-dataset engine options; the lock type, character type and rights check can only change
// while the dataset is closed.
class TAdsTableOptions : public TPersistent {
  KOVAR_CLASS(TAdsTableOptions, TPersistent)
 public:
  explicit TAdsTableOptions(TAdsDataSet* dataSet) : dataSet_(dataSet) {}
  static void Publish(TPublisher<TAdsTableOptions>& p);

  TAdsLockTypes AdsLockType() const { return lockType_; }
  void SetAdsLockType(TAdsLockTypes value);
  TAdsCharTypes AdsCharType() const { return charType_; }
  void SetAdsCharType(TAdsCharTypes value);
  TAdsRespectFilters AdsFilterOptions() const { return filterOptions_; }
  void SetAdsFilterOptions(TAdsRespectFilters value) { filterOptions_ = value; }
  TAdsRespectScopes AdsScopeOptions() const { return scopeOptions_; }
  void SetAdsScopeOptions(TAdsRespectScopes value) { scopeOptions_ = value; }
  bool AdsRightsCheck() const { return rightsCheck_; }
  void SetAdsRightsCheck(bool value);
  bool AdsOptimizedFilters() const { return optimizedFilters_; }
  // On an open, filtered dataset the filter is installed again in the new kind.
  void SetAdsOptimizedFilters(bool value);
  bool AdsFreshRecordCount() const { return freshRecordCount_; }
  void SetAdsFreshRecordCount(bool value) { freshRecordCount_ = value; }
  bool AdsAOFResolveImmediate() const { return aofResolveImmediate_; }
  void SetAdsAOFResolveImmediate(bool value) { aofResolveImmediate_ = value; }
  Integer AdsIndexPageSize() const { return indexPageSize_; }
  void SetAdsIndexPageSize(Integer value) { indexPageSize_ = value; }

 private:
  void CheckInactive() const;
  TAdsDataSet* dataSet_;
  TAdsLockTypes lockType_ = Proprietary;
  TAdsCharTypes charType_ = ANSI;
  TAdsRespectFilters filterOptions_ = IGNORE_WHEN_COUNTING;
  TAdsRespectScopes scopeOptions_ = IGNORE_SCOPES_WHEN_COUNTING;
  bool rightsCheck_ = true;
  bool optimizedFilters_ = true;
  bool freshRecordCount_ = false;
  bool aofResolveImmediate_ = false;
  Integer indexPageSize_ = 512;
};

class TAdsDataSet : public TDataSet {
  KOVAR_CLASS(TAdsDataSet, TDataSet)
 public:
  // The owner frees the dataset; it also takes part in database-name binding.
  explicit TAdsDataSet(TComponent* AOwner = nullptr);
  ~TAdsDataSet() override;
  static void Publish(TPublisher<TAdsDataSet>& p);

  TComponent* OwnerComponent() const { return Owner(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Where the dataset's tables live.
  TAdsConnection* AdsConnection() const { return connection_; }
  void SetAdsConnection(TAdsConnection* value);
  const String& DatabaseName() const { return databaseName_; }
  virtual void SetDatabaseName(const String& value);
  const String& TableName() const { return tableName_; }
  void SetTableName(const String& value);
  TAdsTableTypes TableType() const { return tableType_; }
  virtual void SetTableType(TAdsTableTypes value);
  // The engine's table type that goes with TableType (1 NTX, 2 CDX, 3 ADT).
  UNSIGNED16 EngineTableType() const { return engineTableType_; }
  // The folder (or dictionary) the tables are read from: the alias path, the attached
  // connection's folder, or DatabaseName itself.
  virtual String GetDatabasePath() const;
  // As GetDatabasePath, first taking the table type from the alias or the connection.
  String ResolveDatabasePath();
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  const String& IndexName() const { return indexName_; }
  void SetIndexName(const String& value);
  const String& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const String& value);
  bool Sequenced() const { return sequenced_; }
  void SetSequenced(bool value) { sequenced_ = value; }
  bool Scoped() const { return scoped_; }
  void SetScoped(bool value);
  const String& ScopeBegin() const { return scopeBegin_; }
  void SetScopeBegin(const String& value);
  const String& ScopeEnd() const { return scopeEnd_; }
  void SetScopeEnd(const String& value);
  TIndexDefs* IndexDefs() const { return indexDefs_.get(); }
  void SetIndexDefs(TIndexDefs* value);
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* value);
  const String& MasterFields() const { return masterFields_; }
  void SetMasterFields(const String& value);
  TDataSource* GetDataSource() const override { return MasterSource(); }

  // Key search on the index in force; fewer values than the index has fields search by the
  // leading fields. FindKey leaves the record as it was when nothing matches.
  bool FindKey(const std::vector<Variant>& keyValues);
  void FindNearest(const std::vector<Variant>& keyValues);
  // Ranges on the index in force: the rows whose leading key fields lie between the values.
  void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
  void CancelRange();
  void ApplyRange();
  // Key editing of the range ends through the fields (cleared, or as they were for Edit...);
  // Post keeps the values, Cancel puts the previous ones back; ApplyRange then sets the range.
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void Post() override;
  void Cancel() override;
  // Extra index files opened with the cursor (sorted, no duplicates).
  TAdsIndexFiles* IndexFiles() const { return indexFiles_.get(); }
  void SetIndexFiles(TStrings* value);
  // Opens or closes an index file on the open cursor; a name without a folder is taken from
  // the database folder. Closing a file the cursor does not have open does nothing; when the
  // index in force was in it, the dataset goes back to natural order.
  void OpenIndexFile(const String& name);
  void CloseIndexFile(const String& name);
  // The fields of the index in force (";"-separated), or empty in natural order.
  String GetIndexFieldList();
  bool GetIsIndexField(TField* field) const override;
  void UpdateIndexDefs() override;
  // A property change (a new TableName, say) may name other indexes: IndexDefs reads them
  // again at its next Update.
  void DataEvent(TDataEvent event, const void* info) override;

  // Searches and lookups.
  Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) override;
  // The engine expression installed for Filter, and whether "=" compares exactly.
  void BuildFilterExpression(String& expression, bool& exact);

  // Maintenance: emptying the table (opening a cursor of its own when closed) and packing.
  void ZapTable();
  void PackTable();
  void BatchMove();
  void RenameTable();
  TUpdateStatus UpdateStatus() const override;
  bool StoreActive() const { return storeActive_; }
  void SetStoreActive(bool value) { storeActive_ = value; }
  // "6.11 (ACE m.nn[L])" after the engine's version; setting it does nothing.
  String Version() const;
  void SetVersion(const String&) {}
  const String& InfoStructure() const { return infoStructure_; }
  void SetInfoStructure(const String& value) { infoStructure_ = value; }
  const String& InfoExpression() const { return infoExpression_; }
  void SetInfoExpression(const String& value) { infoExpression_ = value; }
  TAdsTableOptions* AdsTableOptions() const { return tableOptions_.get(); }
  const TACEFieldDefs& ACEFieldDefs() const { return aceFieldDefs_; }

  ADSHANDLE GetCursorHandle() const { return cursor_; }
  ADSHANDLE GetIndexHandle() const { return indexHandle_; }
  // Opens the dataset on a cursor the caller made (for instance by an SQL statement).
  void OpenOnCursor(ADSHANDLE cursor);
  // Copies the active record's engine image out (after synchronising the cursor).
  bool GetCurrentRecord(Byte* buffer) override;
  // The record number of the cursor's position in the dataset's order.
  virtual Integer GetCursorRecNo();

  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  Integer CompareBookmarks(const TBookmark& a, const TBookmark& b) override;

  // Provider support: SQL and transactions through the attached connection, updates through
  // OnUpdateRecord (applied only when the handler says so).
  void PSEndTransaction(bool commit) override;
  Integer PSExecuteStatement(const String& sql, TParams* params, std::unique_ptr<TDataSet>* resultSet) override;
  String PSGetQuoteChar() override { return String(); }
  bool PSInTransaction() override;
  bool PSIsSQLBased() override { return true; }
  bool PSIsSQLSupported() override { return true; }
  void PSReset() override;
  void PSStartTransaction() override;
  bool PSUpdateRecord(TUpdateKind kind, TDataSet* delta) override;
  TUpdateRecordEvent OnUpdateRecord;

  // Called by the connection when its engine handles go away.
  virtual void ReleaseConnectionHandles() {}
  // Takes the dictionary's default index (tables only).
  virtual void SelectDefaultIndex() {}
  virtual Integer GetLastAutoInc() = 0;
  // Called by a connection that is being destroyed.
  void ConnectionGone(TAdsConnection* connection);

  // Every live dataset of the process, in creation order.
  static std::vector<TAdsDataSet*> LiveDataSets();

 protected:
  // Raises "Circular Data Link" when value's dataset, or a master of it, is this dataset: such
  // a master would never settle.
  void CheckCircularDataLink(TDataSource* value);
  // The engine cursor of the dataset's table or statement.
  virtual ADSHANDLE CreateHandle() = 0;
  // Selects the index of IndexName, IndexFieldNames, the default index or the natural order.
  virtual void ActivateIndex();
  void SwitchToIndex();
  virtual void AllocKeyBuffers();
  virtual void FreeKeyBuffers();
  virtual void ActivateScope();
  virtual void DeactivateScope();
  bool HasScope() const;
  virtual void ActivateFilter();
  virtual void DeactivateFilter();
  // Opens every file of IndexFiles on a new cursor; on failure closes the cursor and raises.
  void OpenIndexFilesOn(ADSHANDLE cursor);
  // The name of the dictionary's default index (kind 3), set by the table.
  void SetDefaultIndexName(const String& name) { defaultIndexName_ = name; }
  // Index kind 3 under the name "ADS_DEFAULT".
  void SelectDefaultIndexKind() {
    indexKind_ = 3;
    indexName_ = "ADS_DEFAULT";
    indexFieldNames_.clear();
  }
  void SetReadOnlyFlag(bool value) { readOnly_ = value; }
  // The table type the opened cursor reports, without the alias checks of SetTableType.
  void SetTableTypeQuietly(TAdsTableTypes value);
  String DefaultIndexName() const { return defaultIndexName_; }
  // The field of a segment (from 0) of the index in force; empty past the last one.
  String IndexSegmentFieldName(UNSIGNED16 segment) const { return SegmentFieldName(segment); }

  // Editing.
  void InternalEdit() override;
  void InternalPost() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalCancel() override;
  bool FindRecord(bool restart, bool goForward) override;
  void DoSetFiltered(bool value) override;
  void SetFilterText(const String& value) override;

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  Integer GetRecordSize() override { return engineRecordSize_; }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return cursor_ != AdsNoHandle; }
  void InternalFirst() override;
  void InternalLast() override;
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalHandleException() override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalInsert() override;
  // A detail record starts with its master's values in its index's leading fields.
  void DoOnNewRecord() override;
  void InternalRefresh() override;
  void InitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  Integer GetRecordCount() override;
  Integer GetRecNo() override;
  void DoSetRecNo(Integer value) override;
  bool GetCanModify() const override;

  // The buffer field operations work on in the current state, or null.
  TRecordBuffer GetActiveRecBuf() const;
  bool IsFieldEmpty(const TACEFieldDef& def, TRecordBuffer buffer) const;
  bool ReadFieldValue(Integer fieldIndex, TFieldType fieldType, void* data, TRecordBuffer buffer) const;
  void WriteFieldValue(Integer fieldIndex, TFieldType fieldType, const void* data, TRecordBuffer buffer);
  // The blob cache of a blob field in a buffer.
  TAdsBlobCache* BlobCache(TRecordBuffer buffer, const TField* field) const;
  void ResetBlobCaches(TRecordBuffer buffer);
  UNSIGNED32 BufferRecordNumber(TRecordBuffer buffer) const;
  bool HasBlobFields() const { return blobCount_ > 0; }
  Integer EngineRecordSize() const { return engineRecordSize_; }

 private:
  friend class TAdsBlobStream;
  friend class TAdsTableOptions;
  struct RecordInfo {
    SIGNED32 recordNumber;
    Byte updateStatus;
    Byte bookmarkFlag;
    Byte padding[2];
  };
  struct BufferStore {
    std::unique_ptr<Byte[]> bytes;
    std::vector<std::unique_ptr<TAdsBlobCache>> caches;
  };
  RecordInfo* Info(TRecordBuffer buffer) const { return reinterpret_cast<RecordInfo*>(buffer + recordInfoOffset_); }
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode);
  void BuildFieldDefs(ADSHANDLE cursor);
  void ComputeBufferLayout();
  void ApplyDefaults(TRecordBuffer buffer);
  void Check(UNSIGNED32 result) const;
  TAdsConnection* FindConnectionNamed(const String& name) const;
  void SetTableTypeFromAlias(char letter);
  bool BoundToConnection() const;

  using enum TKeyBuffers::Index;
  using KeyIndex = TKeyBuffers::Index;
  using KeyBuffer = TKeyBuffer;
  void InitKeyBuffer(KeyBuffer& buffer);
  void SetKeyBuffer(KeyIndex index, bool clear);
  void SetKeyFields(KeyIndex index, const std::vector<Variant>& values);
  std::vector<Byte> BuildKey(KeyBuffer& buffer, bool partial);
  bool SetCursorRange();
  bool ResetCursorRange();
  void ApplyMasterRange();
  // Key buffers 1 and 2 from the master's fields, for the index segments in order.
  void SetMasterKeys();
  void MasterChanged(TObject* Sender);
  void MasterDisabled(TObject* Sender);
  String SegmentFieldName(UNSIGNED16 segment) const;
  // The active index's segments; 0 on natural order. Asking past the last segment is an
  // engine error, which costs a raised and caught exception on every key built.
  UNSIGNED16 SegmentCount() const;
  ADSHANDLE FindIndexForFields(const String& fields);
  bool LocateRecord(const String& keyFields, const Variant& keyValues, TLocateOptions options) override;
  bool SeekLocate(const std::vector<TField*>& fields, ADSHANDLE index, const String& lastSegment, bool partial);
  bool FilterLocate(const std::vector<TField*>& fields, bool caseInsensitive, bool partial);
  ADSHANDLE IndexForLocate(const std::vector<TField*>& fields, bool caseInsensitive, String& lastSegment);
  String BuildFilterString(const std::vector<TField*>& fields, bool caseInsensitive);
  bool IndexUsableForLocate(ADSHANDLE index) const;

  String IndexFilePath(const String& name);
  std::unique_ptr<TIndexDefs> indexDefs_;
  std::unique_ptr<TAdsIndexFiles> indexFiles_;
  TKeyBuffers keys_;
  TRecordBuffer locateBuffer_ = nullptr;
  UNSIGNED32 preEditRecord_ = 0;
  String scopeBegin_;
  String scopeEnd_;
  String masterFields_;
  std::unique_ptr<TMasterDataLink> masterLink_;
  String defaultIndexName_;
  String aliasPath_;
  TACEFieldDefs aceFieldDefs_;
  std::vector<Byte> oldValues_;
  ADSHANDLE indexHandle_ = AdsNoHandle;
  Byte indexKind_ = 0;
  bool canModify_ = false;
  String databaseName_;
  ADSHANDLE cursor_ = AdsNoHandle;
  String indexFieldNames_;
  String indexName_;
  Integer recordBufferSize_ = 0;
  Integer recordInfoOffset_ = 0;
  Integer blobAreaOffset_ = 0;
  Integer bookmarkOffset_ = 0;
  Integer engineRecordSize_ = 0;
  Integer blobCount_ = 0;
  std::vector<Integer> blobSlots_;  // per field definition: slot among the caches, or -1
  bool scoped_ = false;
  bool sequenced_ = false;
  std::unique_ptr<TAdsTableOptions> tableOptions_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  String tableName_;
  TAdsTableTypes tableType_ = ttAdsADT;
  UNSIGNED16 engineTableType_ = ADS_ADT;
  UNSIGNED16 cursorTableType_ = ADS_ADT;
  bool storeActive_ = true;
  // Set while an appended row is posted: the engine appends wherever the cursor stands and
  // leaves it on the new row, so the framework's trip to the last row first is not made.
  bool postingAppend_ = false;
  TAdsConnection* connection_ = nullptr;
  std::unordered_map<TRecordBuffer, BufferStore> buffers_;
  String infoStructure_;
  String infoExpression_;
  // The kind of engine filter this dataset installed on its cursor, so it is cleared as such
  // even after AdsOptimizedFilters changed.
  enum class InstalledFilter : Byte { None, Plain, Optimized };
  InstalledFilter installedFilter_ = InstalledFilter::None;
};

// The Version text of an engine version: "6.11 (ACE 7.10)", a minor version below 10 with a
// leading zero, and the version letter unless it is a blank.
String AdsVersionText(UNSIGNED32 major, UNSIGNED32 minor, char letter);

// No additions: the common base of the query and the table.
class TAdsExtendedDataSet : public TAdsDataSet {
  KOVAR_CLASS(TAdsExtendedDataSet, TAdsDataSet)
 public:
  using TAdsDataSet::TAdsDataSet;
};
