// TDataSet: the cursor every data-aware part of the system reads through. It keeps a ring of
// record buffers around the active record (as many as the widest attached data link shows),
// moves through it with the descendant's GetRecord, runs the browse/edit/insert state machine
// with its Before/After events, and tells data sources (and through them data links) what
// changed. A descendant supplies the cursor: the Internal... methods, GetRecord, record
// buffers, field data and bookmarks. A dataset is a component: a stream sets its published
// properties (descendants choose which, see PublishMember) and holds its persistent fields
// as its children.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/Fields.h"
#include "platform/data/ProviderSupport.h"
#include "platform/components/Component.h"
#include "platform/runtime/Variant.h"

class TDataLink;
class TParams;
class TStream;

class TDataSet : public TComponent {
  KOVAR_CLASS(TDataSet, TComponent)
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;

  // Streaming: the persistent fields the root owns are this dataset's children; an Active
  // read from a stream opens the dataset once the whole stream is loaded.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void Loaded() override;
  // The fields it owns come and go unannounced to its other components.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Publishes one of the dataset's own properties or events by name in a descendant's
  // Publish, so each descendant lists them in its own order. EPropertyError for other names.
  template <class T>
  static void PublishMember(TPublisher<T>& p, const char* name);
  // The usual set: Active, AutoCalcFields, Filter, Filtered and every event.
  template <class T>
  static void PublishStandard(TPublisher<T>& p);

  // Opening and closing.
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  void SetActive(bool value);
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  // Rows read in blocks: a positive size puts an open dataset in dsBlockRead, where moves
  // tell no data source; zero returns it to browsing.
  Integer BlockReadSize() const { return blockReadSize_; }
  void SetBlockReadSize(Integer value);
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

  // Navigation.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to distance records (negative: backwards); answers how far it moved.
  Integer MoveBy(Integer distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return activeRecord_ >= recordCount_; }
  Integer RecordCount();
  Integer RecNo() { return GetRecNo(); }
  void SetRecNo(Integer value) { DoSetRecNo(value); }
  // Finds the first record whose key fields (";"-separated) hold the values (one value, or
  // an array with one element per field) and makes it current; false leaves the current
  // record. The default reads the cursor from the start; descendants seek where they can.
  virtual bool Locate(const String& keyFields, const Variant& keyValues, TLocateOptions options);
  // The result fields' values (an array for several) of the first record matching the keys,
  // or Null; the visible record does not move.
  virtual Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields);
  void Refresh();
  void Resync(TResyncMode mode);
  bool FindFirst() { return SetFound(FindRecord(true, true)); }
  bool FindLast() { return SetFound(FindRecord(true, false)); }
  bool FindNext() { return SetFound(FindRecord(false, true)); }
  bool FindPrior() { return SetFound(FindRecord(false, false)); }
  bool Found() const { return found_; }

  // Editing.
  void Edit();
  void Insert();
  void Append();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  void CheckBrowseMode();
  void UpdateRecord();
  bool CanModify() const { return GetCanModify(); }
  void ClearFields();

  // Bookmarks.
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  TBookmarkStr Bookmark() { return GetBookmark(); }
  void SetBookmark(const TBookmarkStr& value) { GotoBookmark(value); }
  virtual bool BookmarkValid(const TBookmark& bookmark);
  // -1, 0 or 1; a missing bookmark sorts after a present one.
  virtual Integer CompareBookmarks(const TBookmark& a, const TBookmark& b);

  // Controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ != 0; }

  // Fields.
  TFields* Fields() const { return fields_.get(); }
  Integer FieldCount() const { return fields_->Count(); }
  TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
  void SetFieldDefs(TFieldDefs* value) { fieldDefs_->Assign(value); }
  bool DefaultFields() const { return defaultFields_; }
  bool FieldDefsStored() const;
  TField* FindField(const String& name) const { return fields_->FindField(name); }
  TField* FieldByName(const String& name) const;
  TField* FieldByNumber(Integer fieldNo) const { return fields_->FieldByNumber(fieldNo); }
  // The value of a field, or an array of the values of ";"-separated fields.
  Variant FieldValues(const String& fieldNames) const;
  void SetFieldValues(const String& fieldNames, const Variant& value);
  // A field's value as another state sees it (dsOldValue, dsNewValue, dsCurValue).
  virtual Variant GetStateFieldValue(TDataSetState state, TField* field);
  virtual void SetStateFieldValue(TDataSetState state, TField* field, const Variant& value);
  // Whether the field is a segment of the active index (descendants with indexes answer).
  virtual bool GetIsIndexField(TField* field) const { (void)field; return false; }
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }
  // Copies the active record's native image into buffer when there is a current record;
  // cursors that can do so override it.
  virtual bool GetCurrentRecord(TRecordBuffer buffer) { (void)buffer; return false; }
  // The fields named in a ";"-separated list, in order; raises for an unknown name.
  std::vector<TField*> GetFieldList(const String& fieldNames) const;
  void GetFieldNames(std::vector<String>& names) const;
  // Reads the cursor's field definitions again (opening it for the purpose when closed).
  void FieldDefsUpdate() { InitFieldDefs(); }
  // Reads the cursor's index definitions into the descendant's IndexDefs, if it has them.
  virtual void UpdateIndexDefs() {}
  // The field or index definitions (Sender) were changed by a program or the designer, not
  // read from the cursor or a stream.
  virtual void DefChanged(TObject* Sender) { (void)Sender; }

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  void SetOnFilterRecord(TFilterRecordEvent value) { DoSetOnFilterRecord(std::move(value)); }
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value) { DoSetFiltered(value); }
  const String& Filter() const { return filterText_; }
  void SetFilter(const String& value) { SetFilterText(value); }

  // The buffer ring, for data links and descendants.
  Integer BufferCount() const { return bufferCount_; }
  Integer ActiveRecord() const { return activeRecord_; }
  Integer BufferedRecordCount() const { return recordCount_; }
  TRecordBuffer ActiveBuffer() const { return buffers_.empty() ? nullptr : buffers_[activeRecord_]; }
  TRecordBuffer Buffer(Integer index) const { return buffers_[index]; }
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  Integer CalcFieldsSize() const { return calcFieldsSize_; }

  // Field data: the descendant reads and writes the native value of a field in the buffer
  // that the state selects. A null buffer only asks whether there is a value.
  virtual bool GetFieldData(TField* field, void* buffer) { (void)field; (void)buffer; return false; }
  virtual void SetFieldData(TField* field, const void* buffer) { (void)field; (void)buffer; }
  // A stream over a blob field's contents in the active record.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
  virtual bool IsSequenced() { return true; }

  // Tells the dataset and its data sources what changed. A descendant that overrides it acts
  // before or after the inherited handling.
  virtual void DataEvent(TDataEvent event, const void* info);
  // Data sources attach themselves here.
  void AddDataSource(TDataSource* dataSource);
  void RemoveDataSource(TDataSource* dataSource);
  // The data source this dataset takes its master values from, if any.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  void UpdateBufferCount();
  void CursorPosChanged() { currentRecord_ = -1; }
  void UpdateCursorPos();

  // Provider support: what a provider asks of the dataset to run its commands and to write
  // changes back (see ProviderSupport.h). The base answers for a dataset without SQL,
  // transactions or parameters; commands and parameters raise EDatabaseError.
  virtual void PSEndTransaction(bool commit) { (void)commit; }
  virtual void PSExecute();
  // Runs an SQL text with its parameters; with resultSet, the rows come back as a dataset the
  // caller owns. Answers the rows affected.
  virtual Integer PSExecuteStatement(const String& sql, TParams* params, std::unique_ptr<TDataSet>* resultSet);
  virtual std::unique_ptr<TIndexDef> PSGetDefaultOrder() { return nullptr; }
  virtual std::unique_ptr<TIndexDefs> PSGetIndexDefs(TIndexOptions types) { (void)types; return nullptr; }
  // The fields flagged pfInKey, ";"-separated in field order.
  virtual String PSGetKeyFields();
  virtual TParams* PSGetParams() { return nullptr; }
  virtual String PSGetQuoteChar() { return "\""; }
  virtual String PSGetTableName() { return String(); }
  virtual bool PSInTransaction() { return false; }
  virtual bool PSIsSQLBased() { return false; }
  virtual bool PSIsSQLSupported() { return false; }
  virtual void PSReset() {}
  virtual void PSSetCommandText(const String& text) { (void)text; }
  virtual void PSSetParams(TParams* params);
  virtual void PSStartTransaction() {}
  // Whether the dataset wrote the change itself; false leaves it to the provider.
  virtual bool PSUpdateRecord(TUpdateKind kind, TDataSet* delta) { (void)kind; (void)delta; return false; }
  // The fields that link this dataset to its master: master fields and detail fields, pairwise.
  virtual void GetProviderAttributes(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields);

 protected:
  // Finds the first record whose key fields match and makes it current in the cursor; Locate
  // and Lookup build on it. The default reads the cursor from its start into the temporary
  // buffer (field reads see that buffer meanwhile); a dataset with indexes does better.
  virtual bool LocateRecord(const String& keyFields, const Variant& keyValues, TLocateOptions options);

  // The cursor, supplied by the descendant.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual Integer GetRecordSize() { return 0; }
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InternalHandleException();
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) { (void)buffer; (void)append; }
  virtual void InternalDelete() {}
  virtual void InternalPost();
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalRefresh() {}
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  Integer BookmarkSize() const { return bookmarkSize_; }
  void SetBookmarkSize(Integer value) { bookmarkSize_ = value; }
  virtual Integer GetRecordCount() { return -1; }
  virtual Integer GetRecNo() { return -1; }
  // Moves by the difference from the current record number, when the cursor numbers records.
  virtual void DoSetRecNo(Integer value);
  virtual bool GetCanModify() const { return true; }
  virtual bool FindRecord(bool restart, bool goForward) { (void)restart; (void)goForward; return false; }
  virtual void DoSetFiltered(bool value) { filtered_ = value; }
  virtual void SetFilterText(const String& value) { filterText_ = value; }
  virtual void DoSetOnFilterRecord(TFilterRecordEvent value) { onFilterRecord_ = std::move(value); }

  // A descendant's destructor closes through this: no Before/After Close events then.
  void CloseOnDestroy();
  virtual void InitRecord(TRecordBuffer buffer);
  virtual void ClearCalcFields(TRecordBuffer buffer) { (void)buffer; }
  // Fills the calculated and lookup fields of a freshly fetched buffer.
  void GetCalcFields(TRecordBuffer buffer);
  virtual void CalculateFields(TRecordBuffer buffer);
  // Reads and writes calculated-field values in the calculated area that starts at
  // calcAreaOffset within the buffer: per field a has-value byte, then the value.
  bool GetCalcFieldData(TRecordBuffer buffer, Integer calcAreaOffset, TField* field, void* data) const;
  void SetCalcFieldData(TRecordBuffer buffer, Integer calcAreaOffset, TField* field, const void* data);

  // Field lifetime.
  virtual void InitFieldDefs();
  void CreateFields();
  void DestroyFields();
  // Binds fields to the cursor's definitions and lays out the calculated area; checks that
  // persistent fields fit the definitions they bind to.
  virtual void BindFields(bool binding);
  void CheckRequiredFields();

  // Opening and closing steps.
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();
  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoBeforeInsert() { Fire(BeforeInsert); }
  virtual void DoAfterInsert() { Fire(AfterInsert); }
  virtual void DoBeforeEdit() { Fire(BeforeEdit); }
  virtual void DoAfterEdit() { Fire(AfterEdit); }
  virtual void DoBeforePost() { Fire(BeforePost); }
  virtual void DoAfterPost() { Fire(AfterPost); }
  virtual void DoBeforeCancel() { Fire(BeforeCancel); }
  virtual void DoAfterCancel() { Fire(AfterCancel); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoAfterDelete() { Fire(AfterDelete); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoOnCalcFields() { Fire(OnCalcFields); }
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }

  // Runs OnFilterRecord for the buffer (the filter state makes fields read it). An
  // exception in the handler goes to the application's handler and refuses the record.
  bool RecordAccepted(TRecordBuffer buffer);
  TRecordBuffer FilterBuffer() const { return filterBuffer_; }

  void SetState(TDataSetState value);
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void SetModified(bool value) { modified_ = value; }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  void ClearBuffers();
  void SetBufferCount(Integer value);
  bool GetNextRecord();
  bool GetPriorRecord();
  // Fills the buffer ring forward from the cursor; answers how many records it read.
  virtual Integer GetNextRecords();
  Integer GetPriorRecords();
  TRecordBuffer TempBuffer() const { return buffers_[recordCount_]; }
  void SetCurrentRecord(Integer index);
  Integer CurrentRecord() const { return currentRecord_; }

 private:
  friend class TDataLink;
  friend class TField;
  friend class TFields;
  void Fire(const TDataSetNotifyEvent& event) { if (event) event(this); }
  bool SetFound(bool value) { found_ = value; return value; }
  void SetBufListSize(Integer value);
  void MoveBuffer(Integer curIndex, Integer newIndex);
  void ActivateBuffers();
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
  void OpenCursorComplete();
  void DoInternalOpen();
  void CalcLookupValue(TField* field);
  void AdjustFirstRecord(Integer delta);

  std::unique_ptr<TFields> fields_;
  std::unique_ptr<TFieldDefs> fieldDefs_;
  std::vector<TDataSource*> dataSources_;
  std::vector<TRecordBuffer> buffers_;
  TRecordBuffer calcBuffer_ = nullptr;
  TRecordBuffer filterBuffer_ = nullptr;
  String filterText_;
  TFilterRecordEvent onFilterRecord_;
  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  Integer bufferCount_ = 0;
  Integer recordCount_ = 0;
  Integer activeRecord_ = 0;
  Integer currentRecord_ = -1;
  Integer disableCount_ = 0;
  Integer calcFieldsSize_ = 0;
  Integer bookmarkSize_ = 0;
  Integer blockReadSize_ = 0;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool found_ = false;
  bool filtered_ = false;
  bool autoCalcFields_ = true;
  bool defaultFields_ = false;
  bool internalOpenComplete_ = false;
  bool internalCalcFields_ = false;
  bool destroying_ = false;
  bool streamedActive_ = false;
};

template <class T>
void TDataSet::PublishMember(TPublisher<T>& p, const char* name) {
  const String n = name;
  if (n == "Active") p.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
  else if (n == "AutoCalcFields") p.Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
  else if (n == "Filter") p.Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  else if (n == "Filtered") p.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
  else if (n == "FieldDefs")
    p.Property("FieldDefs", &TDataSet::FieldDefs, &TDataSet::SetFieldDefs).Stored(&TDataSet::FieldDefsStored);
  else if (n == "OnFilterRecord") p.Property("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord);
#define KOVAR_DATASET_EVENT(E) else if (n == #E) p.Property(#E, &TDataSet::E);
  KOVAR_DATASET_EVENT(BeforeOpen) KOVAR_DATASET_EVENT(AfterOpen) KOVAR_DATASET_EVENT(BeforeClose)
  KOVAR_DATASET_EVENT(AfterClose) KOVAR_DATASET_EVENT(BeforeInsert) KOVAR_DATASET_EVENT(AfterInsert)
  KOVAR_DATASET_EVENT(BeforeEdit) KOVAR_DATASET_EVENT(AfterEdit) KOVAR_DATASET_EVENT(BeforePost)
  KOVAR_DATASET_EVENT(AfterPost) KOVAR_DATASET_EVENT(BeforeCancel) KOVAR_DATASET_EVENT(AfterCancel)
  KOVAR_DATASET_EVENT(BeforeDelete) KOVAR_DATASET_EVENT(AfterDelete) KOVAR_DATASET_EVENT(BeforeScroll)
  KOVAR_DATASET_EVENT(AfterScroll) KOVAR_DATASET_EVENT(BeforeRefresh) KOVAR_DATASET_EVENT(AfterRefresh)
  KOVAR_DATASET_EVENT(OnCalcFields) KOVAR_DATASET_EVENT(OnNewRecord) KOVAR_DATASET_EVENT(OnEditError)
  KOVAR_DATASET_EVENT(OnPostError) KOVAR_DATASET_EVENT(OnDeleteError)
#undef KOVAR_DATASET_EVENT
  else throw EPropertyError("TDataSet has no property " + n);
}

template <class T>
void TDataSet::PublishStandard(TPublisher<T>& p) {
  for (const char* name :
       {"Active", "AutoCalcFields", "Filter", "Filtered", "BeforeOpen", "AfterOpen", "BeforeClose",
        "AfterClose", "BeforeInsert", "AfterInsert", "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost",
        "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll",
        "OnCalcFields", "OnNewRecord", "OnFilterRecord", "OnEditError", "OnPostError", "OnDeleteError"})
    PublishMember(p, name);
}
