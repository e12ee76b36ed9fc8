// A small in-memory dataset for the framework's own tests: rows kept in a vector with ids
// that are never reused (the bookmarks), OnFilterRecord filtering, blobs, and a detail mode
// that shows only the rows matching a master data source.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"

class TMemDataSet : public TDataSet {
  KOVAR_CLASS(TMemDataSet, TDataSet)
 public:
  explicit TMemDataSet(TComponent* AOwner = nullptr);
  ~TMemDataSet() override;

  static void Publish(TPublisher<TMemDataSet>& p) { PublishStandard(p); }

  // Master-detail: DetailFields of this dataset must equal MasterFields of the master.
  TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(TDataSource* value) { masterLink_->SetDataSource(value); }
  void SetMasterFields(const String& masterFields, const String& detailFields);
  TDataSource* GetDataSource() const override { return MasterSource(); }

  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  Integer CompareBookmarks(const TBookmark& a, const TBookmark& b) override;

  // Key editing the way a keyed cursor does it: SetKey enters dsSetKey over a key buffer
  // that field writes fill; Post keeps the key, Cancel puts the previous one back; GotoKey
  // goes to the first row whose fields equal the key's non-null fields.
  void SetKey();
  bool GotoKey();
  void Post() override;
  void Cancel() override;
  // The key fields, for GetIsIndexField.
  void SetKeyFieldNames(const String& names) { keyFieldNames_ = names; }
  bool GetIsIndexField(TField* field) const override;

  // Test hooks: make the next post fail with this message; count cursor reads.
  void FailNextPost(const String& message) { failNextPost_ = message; }
  Integer GetRecordCalls() const { return getRecordCalls_; }
  Integer StoredRowCount() const { return static_cast<Integer>(rows_.size()); }

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  Integer GetRecordSize() override { return recordSize_; }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return open_; }
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = static_cast<Integer>(rows_.size()); }
  // Without definitions of its own the dataset takes them from its persistent data fields.
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalEdit() override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  Integer GetRecordCount() override;
  Integer GetRecNo() override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void DoSetFiltered(bool value) override;

 private:
  struct Row {
    Integer id;
    std::vector<Byte> image;
    std::vector<std::optional<String>> blobs;
  };
  struct BufferInfo {
    Integer id;
    Byte flag;
  };
  Integer IndexOfId(Integer id) const;
  TRecordBuffer ActiveRecBuf();
  BufferInfo* Info(TRecordBuffer buffer) const;
  // The record info sits after the image and calculated area, aligned for its integers.
  Integer InfoOffset() const { return (recordSize_ + CalcFieldsSize() + 7) & ~7; }
  std::vector<std::optional<String>>& Blobs(TRecordBuffer buffer);
  bool Accepted(TRecordBuffer buffer);
  void LoadRow(Integer index, TRecordBuffer buffer);
  void MasterChanged(TObject* sender);

  std::vector<Row> rows_;
  // Row index by id (-1 for a deleted row), rebuilt on the next lookup after rows move.
  mutable std::vector<Integer> indexOfId_;
  mutable bool indexStale_ = false;
  std::vector<Integer> offsets_;    // per field definition: its null byte, then the value
  std::vector<Integer> blobSlots_;  // per field definition: index among blobs, or -1
  struct BufferStore {
    std::unique_ptr<Byte[]> bytes;
    std::vector<std::optional<String>> blobs;
  };
  std::map<TRecordBuffer, BufferStore> buffers_;
  TRecordBuffer forcedBuffer_ = nullptr;
  // The stored row of the record being edited, for the old-value state.
  TRecordBuffer oldBuffer_ = nullptr;
  TRecordBuffer keyBuffer_ = nullptr;
  std::vector<Byte> savedKey_;
  String keyFieldNames_;
  Integer recordSize_ = 0;
  Integer blobCount_ = 0;
  Integer cursor_ = -1;
  Integer nextId_ = 1;
  Integer getRecordCalls_ = 0;
  bool open_ = false;
  String failNextPost_;
  std::unique_ptr<TMasterDataLink> masterLink_;
  std::vector<String> detailFieldNames_;
};

// Opens the dataset under the name with ID integer and NAME string(10), appends rows ID
// 1..rows named "R1".."Rn" and stands on the first.
void FillNumberedRows(TMemDataSet& ds, const String& name, Integer rows);
