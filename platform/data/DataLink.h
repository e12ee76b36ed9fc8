// Data links: how a control, a report pipeline or a detail dataset follows a data source.
// TDataLink keeps its own window of the dataset's buffer ring (BufferCount rows starting at
// its first record) and turns the dataset's events into overridable notifications.
// TFieldDataLink follows one field; TMasterDataLink drives a detail dataset.
#pragma once

#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/runtime/ObjectBase.h"

class TDataLink : public TPersistent {
  KOVAR_CLASS(TDataLink, TPersistent)
 public:
  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  TDataSet* DataSet() const;
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // Visual controls hear events after non-visual links (detail datasets) have reacted.
  bool VisualControl() const { return visualControl_; }
  void SetVisualControl(bool value) { visualControl_ = value; }

  Integer BufferCount() const { return bufferCount_; }
  void SetBufferCount(Integer value);
  // The active record within this link's window, and the rows the window holds.
  Integer ActiveRecord() const;
  void SetActiveRecord(Integer value);
  Integer RecordCount() const;

  bool Edit();
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(Integer distance) { (void)distance; DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField** field) { (void)field; }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) { (void)field; }
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent event, const void* info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* dataSource_ = nullptr;
  Integer firstRecord_ = 0;
  Integer bufferCount_ = 1;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  bool visualControl_ = false;
};

// Follows one field of the data source's dataset, for single-field controls.
class TFieldDataLink : public TDataLink {
  KOVAR_CLASS(TFieldDataLink, TDataLink)
 public:
  TFieldDataLink() { SetVisualControl(true); }

  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& value);
  TField* Field() const { return field_; }
  bool CanModify() const;
  bool Edit();
  bool Editing() const { return fieldEditing_; }
  // The control marks its text changed; UpdateData then writes it back.
  void Modified() { modified_ = true; }
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;
  TNotifyEvent OnFocusControl;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  void SetField(TField* value);
  void SetFieldEditing(bool value);

  String fieldName_;
  TField* field_ = nullptr;
  bool fieldEditing_ = false;
  bool modified_ = false;
};

// The link a detail dataset holds to its master's data source: it resolves the master
// fields and calls back when the master row changes or the master goes away.
class TMasterDataLink : public TDataLink {
  KOVAR_CLASS(TMasterDataLink, TDataLink)
 public:
  explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}

  const String& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const String& value);
  const std::vector<TField*>& Fields() const { return fields_; }

  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

 private:
  TDataSet* detail_;
  String fieldNames_;
  std::vector<TField*> fields_;
};
