// TTable: a table of the engine by name, with its indexes, keys, ranges and master link.
// TableName may carry the extension .DB, .DBF or .ADT: each names the same engine table
// NAME.adt (the name is kept as given). The order is IndexName, or the index IndexFieldNames
// maps to, else the natural order. Keys are edited through the fields in the key state
// (SetKey, EditKey, SetRangeStart, ...) and used by GotoKey, GotoNearest and ApplyRange; a
// detail table (MasterSource, MasterFields) keeps a range on its index's leading fields equal
// to its master's fields. A dBASE table (by type or a .DBF name) lists an index of several
// fields as the expression index joining them ("DEPT+CODE"), which has no field list: keys are
// edited through the fields and searched for with GotoNearest/GotoKey.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/DataLink.h"
#include "platform/data/IndexDefs.h"
#include "platform/dbtables/BDEDataSet.h"
#include "platform/dbtables/KeyBuffers.h"
#include "platform/runtime/Variant.h"

// The engine table a name stands for: without a .DB, .DBF or .ADT extension.
String EngineTableNameOf(const String& tableName);

KOVAR_ENUM_TYPE(TTableType, ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII)

class TTable : public TDBDataSet {
  KOVAR_CLASS(TTable, TDBDataSet)
 public:
  explicit TTable(TComponent* AOwner = nullptr);
  ~TTable() override;
  static void Publish(TPublisher<TTable>& p);

  const String& TableName() const { return tableName_; }
  void SetTableName(const String& value);
  TTableType TableType() const { return tableType_; }
  void SetTableType(TTableType value);
  // The engine table the name stands for: without a .DB, .DBF or .ADT extension.
  String EngineTableName() const;
  // Paradox or dBASE by TableType or by the name's extension.
  bool IsParadoxTable() const;
  bool IsDBaseTable() const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);

  // Indexes.
  TIndexDefs* IndexDefs() const { return indexDefs_.get(); }
  void UpdateIndexDefs() override;
  const String& IndexName() const { return indexName_; }
  void SetIndexName(const String& value);
  const String& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const String& value);
  // The fields of the index in force, in key order.
  Integer IndexFieldCount();
  TField* IndexFields(Integer index);
  TIndexDef* GetIndexForFields(const String& fields, bool caseInsensitive);
  // Whether the ";"-separated fields are the leading fields of the index in force (which must
  // order without case when caseInsensitive).
  bool MapsToIndex(const String& fields, bool caseInsensitive);
  bool GetIsIndexField(TField* field) const override;
  void DataEvent(TDataEvent event, const void* info) override;

  // Keys.
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<Variant>& keyValues);
  void FindNearest(const std::vector<Variant>& keyValues);
  // Ranges.
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues);
  // Whether the range-end key buffer was changed since it was last cleared.
  bool RangeEndChanged() const;
  bool RangeStartChanged() const;
  // Clears the start and end key buffers of the range in force (the range stays on the cursor).
  void ResetCurrentRange();
  void Post() override;
  void Cancel() override;

  // Master link.
  TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(TDataSource* value);
  const String& MasterFields() const { return masterLink_->FieldNames(); }
  void SetMasterFields(const String& value);
  TDataSource* GetDataSource() const override { return MasterSource(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  ADSHANDLE CreateHandle() override;
  void PrepareCursor() override;
  void InternalClose() override;
  void DoOnNewRecord() override;
  TRecordBuffer GetActiveRecBuf() const override;
  void KeyFieldWritten(Integer fieldIndex, UNSIGNED16 given) override;

 private:
  using enum TKeyBuffers::Index;
  using KeyIndex = TKeyBuffers::Index;
  using KeyBuffer = TKeyBuffer;
  void ActivateIndex();
  void SwitchIndex();
  void SetOrder(const String& name, const String& fields);
  String IndexFieldList();
  void InitKeyBuffer(KeyBuffer& buffer);
  KeyBuffer& Key(KeyIndex index);
  void EnterKeyState(KeyIndex index, bool clear);
  void SetKeyFields(KeyIndex index, const std::vector<Variant>& values);
  std::vector<Byte> BuildKey(KeyBuffer& buffer, bool partial);
  bool SeekKey(KeyBuffer& buffer, bool nearest);
  bool SetCursorRange();
  bool ResetCursorRange();
  void MasterChanged(TObject* Sender);
  void MasterDisabled(TObject* Sender);
  void ApplyMasterRange();
  void CheckIndexed() const;

  String tableName_;
  TTableType tableType_ = ttDefault;
  bool readOnly_ = false;
  std::unique_ptr<TIndexDefs> indexDefs_;
  String indexName_;
  String indexFieldNames_;
  TKeyBuffers keys_;
  std::unique_ptr<TMasterDataLink> masterLink_;
};
