/*
 * Ties a consumer to a dataset through a data source and keeps a window of bufferCount_ records,
 * starting at firstRecord_, around the active record. State events switch the link active or
 * editing; other events are passed on only while it is active. TFieldDataLink narrows this to one
 * named field and its pending edit, and TMasterDataLink tells a detail dataset when the linking
 * fields change.
 */
#include "platform/data/DataLink.h"

#include <algorithm>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

TDataLink::~TDataLink() {
  if (dataSource_) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == dataSource_) return;
  // dataSource_ is not assigned here; the source's remove and add calls have to keep it in step.
  if (dataSource_) dataSource_->RemoveDataLink(this);
  if (value) value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  UpdateState();
}

void TDataLink::UpdateState() {
  // Active is settled first, so a field link has looked up its field before EditingChanged asks
  // whether it can be modified.
  SetActive(dataSource_ && dataSource_->State() != dsInactive);
  SetEditing(dataSource_ && IsEditMode(dataSource_->State()) && !readOnly_);
}

void TDataLink::SetActive(bool value) {
  if (active_ == value) return;
  active_ = value;
  // The window is placed before ActiveChanged runs, so overrides find a usable firstRecord_.
  if (value) UpdateRange();
  else firstRecord_ = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (editing_ == value) return;
  editing_ = value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = DataSet();
  // Shifts the window only as far as needed. With 10 rows, active record 14 and 20 buffers, min is
  // 5 and max is 10, so a firstRecord_ of 0 becomes 5 and one of 7 stays.
  Integer min = std::max(dataSet->ActiveRecord() - bufferCount_ + 1, 0);
  Integer max = std::max(dataSet->BufferCount() - bufferCount_, 0);
  if (max > dataSet->ActiveRecord()) max = dataSet->ActiveRecord();
  if (firstRecord_ < min) firstRecord_ = min;
  if (firstRecord_ > max) firstRecord_ = max;
}

void TDataLink::SetBufferCount(Integer value) {
  if (bufferCount_ == value) return;
  bufferCount_ = value;
  if (active_) {
    UpdateRange();
    DataSet()->UpdateBufferCount();
    // Placed again because the dataset has just been asked to adjust its buffers, and the first
    // result rested on the earlier counts.
    UpdateRange();
  }
}

Integer TDataLink::ActiveRecord() const {
  // In dsSetKey the link presents a single row, number 0, to match the RecordCount of 1.
  if (dataSource_->State() == dsSetKey) return 0;
  return DataSet()->ActiveRecord() - firstRecord_;
}

void TDataLink::SetActiveRecord(Integer value) {
  // Overwrites the dataset's index without raising an event, so a caller stepping through rows has
  // to put the old value back.
  if (dataSource_->State() != dsSetKey) DataSet()->activeRecord_ = value + firstRecord_;
}

Integer TDataLink::RecordCount() const {
  if (dataSource_->State() == dsSetKey) return 1;
  return std::min(DataSet()->BufferedRecordCount(), bufferCount_);
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  // Reports the link's own state, which turns true only once the state event has come back through
  // UpdateState.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While this is set, DataEvent drops field and record changes, so storing an edit does not
  // reload it halfway. It is reset on an exception too, or the link would stay deaf to them.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::DataEvent(TDataEvent event, const void* info) {
  if (event == deUpdateState) {
    // Handled ahead of the active test, since this event is what wakes an inactive link.
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      Integer count = 0;
      if (dataSource_->State() != dsSetKey) {
        Integer active = DataSet()->ActiveRecord();
        // For a scroll, info carries a signed distance instead of a pointer. The window moves by
        // it, then by whatever still separates it from the active record: first 0, five rows and
        // active 6 give last 4, count 2 and a new first of 2.
        Integer first = firstRecord_ + (event == deDataSetScroll ? static_cast<Integer>(reinterpret_cast<intptr_t>(info)) : 0);
        Integer last = first + bufferCount_ - 1;
        if (active > last) count = active - last;
        else if (active < first) count = active - first;
        firstRecord_ = first + count;
      }
      if (event == deDataSetChange) DataSetChanged();
      else if (event == deDataSetScroll) DataSetScrolled(count);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(static_cast<TField**>(const_cast<void*>(info)));
      break;
    default:
      break;
  }
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const String& value) {
  if (fieldName_ == value) return;
  fieldName_ = value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  if (Active() && !fieldName_.empty()) {
    // Forgetting the field first makes SetField see a change even when the lookup finds the same
    // one, so editing state and data are refreshed.
    field_ = nullptr;
    SetField(DataSet()->FieldByName(fieldName_));
  } else {
    SetField(nullptr);
  }
}

void TFieldDataLink::SetField(TField* value) {
  if (field_ == value) return;
  field_ = value;
  EditingChanged();
  RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return fieldEditing_;
}

void TFieldDataLink::SetFieldEditing(bool value) {
  if (fieldEditing_ == value) return;
  fieldEditing_ = value;
  // Entering and leaving an edit both discard the modified mark.
  modified_ = false;
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { SetFieldEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::FocusControl(TField** field) {
  if (field && *field && *field == field_ && OnFocusControl) {
    *field = nullptr;
    // The caller's pointer is already null here, which marks the request as taken, so another link
    // given the same pointer ignores it.
    OnFocusControl(this);
  }
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  // A null field stands for the whole record and always passes.
  if (field && field != field_) return;
  if (OnDataChange) OnDataChange(this);
  modified_ = false;
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData(this);
  modified_ = false;
}

// ---- TMasterDataLink ----

void TMasterDataLink::SetFieldNames(const String& value) {
  if (fieldNames_ == value) return;
  fieldNames_ = value;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  fields_.clear();
  // Refreshed even while the detail is inactive, so the list is current when it opens.
  if (Active()) fields_ = DataSet()->GetFieldList(fieldNames_);
  if (!detail_->Active()) return;
  if (Active() && !fields_.empty()) {
    if (OnMasterChange) OnMasterChange(this);
  } else if (OnMasterDisable) {
    OnMasterDisable(this);
  }
}

void TMasterDataLink::CheckBrowseMode() {
  // Passes the master's request down, letting the detail settle its own pending edit as well.
  if (detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource()->State() == dsSetKey || !detail_->Active() || fields_.empty()) return;
  // A change to a field outside the link leaves the detail's records as they are.
  if (field && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
  if (OnMasterChange) OnMasterChange(this);
}
