// TBDEDataSet: a dataset over one engine cursor. A record buffer holds the engine's record
// image as the engine delivers it, then the calculated fields, then the record info (record
// number, RecNo, bookmark flag); the bookmark is the engine record number. Fields take the
// field classes the database layer gives each engine type; blobs are read from the engine when
// asked and written on post. The opening steps are the class library's, each overridable:
// OpenCursor asks CreateHandle for the cursor when there is none, InitFieldDefs reads the field
// definitions, the fields are made, PrepareCursor runs while the dataset is not yet active but
// its fields exist, then the dataset becomes active.
//
// TDBDataSet adds the database: DatabaseName names a TDatabase (or a folder or alias, through a
// temporary one), SessionName the default session; the opened flag connects the database and
// counts the dataset among its users.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/dbtables/EngineErrors.h"
#include "platform/dbtables/EngineFieldValues.h"

class TDatabase;
class TFilterExpression;

// A cursor filter's handle (0 stands for none).
using TFilterHandle = std::uint32_t;
// A record callback: the client data given with it and the engine record image; non-zero
// keeps the record.
using TRecordFilterCallback = Integer (*)(std::intptr_t clientData, TRecordBuffer record);

// The dataset's flags about its database.
enum TDBFlag { dbfOpened, dbfPrepared, dbfExecSQL, dbfTable, dbfFieldList, dbfIndexList };

class TBDEDataSet : public TDataSet {
  KOVAR_CLASS(TBDEDataSet, TDataSet)
 public:
  explicit TBDEDataSet(TComponent* AOwner = nullptr);
  ~TBDEDataSet() override;

  // The engine cursor while open (0 when closed).
  ADSHANDLE Handle() const { return handle_; }
  const TACEFieldDefs& EngineFields() const { return engineFields_; }
  // The engine record image's size.
  Integer RecordSize() const { return recordSize_; }
  // The engine record number a record buffer holds.
  UNSIGNED32 RecordNumberOf(TRecordBuffer buffer) const;
  // The order the cursor walks: an index of the cursor, or the cursor itself.
  ADSHANDLE OrderHandle() const { return orderHandle_ ? orderHandle_ : handle_; }

  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  Integer CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  bool GetCurrentRecord(TRecordBuffer buffer) override;
  // The contents of a blob field in the record of a buffer (the engine's, or what an edit
  // wrote); nullopt for an empty blob.
  std::optional<String> BlobContents(TRecordBuffer buffer, const TField* field);

  // Cursor filters: the record fetch skips the records an active filter rejects. Filters run
  // by priority, those of equal priority in the order added, and a record one rejects is not
  // shown to the next. A filter is an expression blob (read now: a blob without a meaning is
  // refused with DBIResults::FilterRefused and a text saying why) or a callback, never both;
  // it is added inactive. Filters go when the cursor closes.
  DBIResult AddCursorFilter(std::intptr_t clientData, UNSIGNED16 priority, bool canAbort,
                            std::span<const Byte> expression, TRecordFilterCallback callback, TFilterHandle& handle);
  DBIResult SetCursorFilterActive(TFilterHandle handle, bool active);
  // Drops one filter, or every filter of the cursor when handle is 0.
  DBIResult DropCursorFilter(TFilterHandle handle);

 protected:
  // The cursor; the base has none.
  virtual ADSHANDLE CreateHandle() { return 0; }
  virtual void DestroyHandle();
  virtual void PrepareCursor() {}
  // Whether record callbacks may filter the cursor.
  virtual bool AcceptsRecordCallbacks() const { return true; }
  virtual void SetDBFlag(TDBFlag flag, bool value);
  bool DBFlag(TDBFlag flag) const { return (dbFlags_ & (1u << flag)) != 0; }
  void SetOrderHandle(ADSHANDLE value) { orderHandle_ = value; }
  // The dataset shows no rows (a detail whose master is empty).
  void SetShowNothing(bool value) { showNothing_ = value; }
  // The buffer field reads and writes go to in the current state, or null.
  virtual TRecordBuffer GetActiveRecBuf() const;
  // A key field was written in the key state: characters given (texts) or 1.
  virtual void KeyFieldWritten(Integer fieldIndex, UNSIGNED16 given) { (void)fieldIndex; (void)given; }
  void Check(UNSIGNED32 result) const { CheckEngine(result); }
  // Raises when the dataset would become its own master through value.
  void CheckCircularLink(TDataSource* value) const;

  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  void InitFieldDefs() override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  Integer GetRecordSize() override { return recordSize_; }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return handle_ != 0; }
  void InternalFirst() override;
  void InternalLast() override;
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalHandleException() override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalPost() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalCancel() override;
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
  bool GetCanModify() const override { return canModify_ && !readOnly_; }
  void SetReadOnlyCursor(bool value) { readOnly_ = value; }

 private:
  struct RecordInfo {
    SIGNED32 recNo;
    UNSIGNED32 recordNumber;
    Byte bookmarkFlag;
  };
  // The place of a record in an index's order, not asked of the engine yet.
  static constexpr SIGNED32 kRecNoUnread = -2;
  RecordInfo* Info(TRecordBuffer buffer) const { return reinterpret_cast<RecordInfo*>(buffer + infoOffset_); }
  UNSIGNED32 CursorRecNo();
  void ReadEngineFields(ADSHANDLE cursor);
  void GotoRecordOf(TRecordBuffer buffer);
  struct CursorFilter {
    TFilterHandle handle = 0;
    std::intptr_t clientData = 0;
    UNSIGNED16 priority = 0;
    bool canAbort = false;
    bool active = false;
    std::shared_ptr<const TFilterExpression> expression;
    TRecordFilterCallback callback = nullptr;
  };
  // Whether the record in buffer passes the active filters; nested tells whether a callback
  // made the dataset fetch records of its own meanwhile.
  bool PassesCursorFilters(TRecordBuffer buffer, bool& nested);
  // The records the active filters pass, when they are all expressions (else false).
  bool CountThroughExpressionFilters(UNSIGNED32& count);
  TGetResult FilteredRecordAfterNestedFetch(TRecordBuffer buffer, TGetMode mode);
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, ADSHANDLE order);

  ADSHANDLE handle_ = 0;
  ADSHANDLE orderHandle_ = 0;
  TACEFieldDefs engineFields_;
  Integer recordSize_ = 0;
  Integer infoOffset_ = 0;
  Integer bufferSize_ = 0;
  std::vector<Byte> oldValues_;
  // Blobs written in the record being edited, by engine field index (nullopt: emptied).
  std::map<Integer, std::optional<String>> pendingBlobs_;
  unsigned dbFlags_ = 0;
  bool canModify_ = false;
  bool readOnly_ = false;
  bool showNothing_ = false;
  std::vector<CursorFilter> cursorFilters_;
  TFilterHandle nextFilterHandle_ = 1;
  // Counts the record fetches and the changes of the filter list, so a callback's own use of
  // the dataset is seen.
  unsigned fetchSerial_ = 0;
  unsigned filtersSerial_ = 0;
};

class TDBDataSet : public TBDEDataSet {
  KOVAR_CLASS(TDBDataSet, TBDEDataSet)
 public:
  explicit TDBDataSet(TComponent* AOwner = nullptr);
  ~TDBDataSet() override;

  const String& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const String& value);
  const String& SessionName() const { return sessionName_; }
  // Empty or "Default"; any other name is refused.
  void SetSessionName(const String& value);
  // The database the dataset uses while its database flag is set (else null).
  TDatabase* Database() const { return database_; }
  // The database DatabaseName names now (a temporary one is made for a folder or alias).
  TDatabase* OpenDatabase();
  // Called by a database that is going away.
  void DatabaseGone(TDatabase* database);

 protected:
  void SetDBFlag(TDBFlag flag, bool value) override;
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;

 private:
  void ReleaseDatabase();
  String databaseName_;
  String sessionName_;
  TDatabase* database_ = nullptr;
  std::unique_ptr<TDatabase> temporary_;
};
