/*
 * Keeps a sliding window of record buffers over a cursor that descendants supply, and runs
 * opening, navigation, editing and field calculation on top of it. Rows are fetched into a spare
 * slot at buffers_[recordCount_] and then rotated into place, so activeRecord_, recordCount_ and
 * currentRecord_ must move together with the slots. Changes of state and position go out through
 * DataEvent to the attached data sources, unless controls are disabled or a block read is running.
 * The editing methods first settle any pending edit, position the cursor, call the descendant's
 * Internal step, and finally rebuild the window with Resync.
 */
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/runtime/Strings.h"

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner), fields_(std::make_unique<TFields>(this)), fieldDefs_(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet() {
  // A descendant closes its cursor in its own destructor (InternalClose is virtual); here
  // only what the base holds is released. Fields this dataset owns are freed by the
  // component base afterwards; fields others own just lose their dataset.
  destroying_ = true;
  // The loop below ends because detaching a source takes it out of dataSources_; it works from the
  // back until the list is empty.
  Destroying();
  while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
  // The pointer is cleared directly, since SetDataSet would change the list while it is being
  // walked.
  for (TField* field : *fields_) field->dataSet_ = nullptr;
  fields_->Clear();
}

// Passes on the fields that Root owns. Default fields belong to the dataset itself, so they are
// left out when Root is a form.
void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TField* field : *fields_)
    if (field->Owner() == Root) Proc(field);
}

// A dataset makes and frees its default fields by the thousand; no field refers to another,
// and telling every field of each other's coming and going made opening and closing a wide
// dataset quadratic in its fields. Only a whole field is known as one: CreateFields and
// DestroyFields hand their fields over whole.
void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  if (AComponent && AComponent->Owner() == this && dynamic_cast<TField*>(AComponent)) {
    if (Operation == opRemove) RemoveFreeNotification(AComponent);
    return;
  }
  inherited::Notification(AComponent, Operation);
}

void TDataSet::SetChildOrder(TComponent* Child, int Order) {
  auto* field = dynamic_cast<TField*>(Child);
  if (field && field->DataSet() == this) field->SetIndex(Order);
}

void TDataSet::Loaded() {
  inherited::Loaded();
  if (!streamedActive_) return;
  // Cleared before opening, so a failed open or a second call does not try again.
  streamedActive_ = false;
  if (IsDesigning()) {
    // A form being designed still loads when its dataset cannot open.
    try {
      SetActive(true);
    } catch (...) {
      InternalHandleException();
    }
    return;
  }
  SetActive(true);
}

// For a descendant's destructor, while its InternalClose override can still be reached.
// destroying_ is set first so that SetActive skips the before-close and after-close events on a
// half-destroyed object.
void TDataSet::CloseOnDestroy() {
  destroying_ = true;
  if (Active()) SetActive(false);
}


// ---- checks ----

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(DBMessages::DataSetClosed, Name());
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(DBMessages::DataSetOpen, Name());
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DatabaseError(DBMessages::DataSetReadOnly, Name());
}

TField* TDataSet::FieldByName(const String& name) const {
  TField* field = fields_->FindField(name);
  if (!field) DatabaseError(FormatMessage(DBMessages::FieldNotFound, {name}), Name());
  return field;
}

// Splits on semicolons, trims each name and skips empty ones. "Id; Name;" gives Id from position
// 0, Name from 3, then an empty piece at 9 that is dropped. An unknown name throws from
// FieldByName, so the result has no null entries.
std::vector<TField*> TDataSet::GetFieldList(const String& fieldNames) const {
  std::vector<TField*> result;
  size_t pos = 0;
  while (pos <= fieldNames.size()) {
    size_t end = fieldNames.find(';', pos);
    if (end == String::npos) end = fieldNames.size();
    String name = Trim(fieldNames.substr(pos, end - pos));
    if (!name.empty()) result.push_back(FieldByName(name));
    pos = end + 1;
  }
  return result;
}

bool TDataSet::FieldDefsStored() const { return fieldDefs_->Count() > 0; }

void TDataSet::GetFieldNames(std::vector<String>& names) const {
  names.clear();
  // With no fields, as in a closed dataset that has only default ones, the names come from the
  // definitions instead.
  if (fields_->Count() > 0) {
    for (TField* field : *fields_) names.push_back(field->FieldName());
  } else {
    for (Integer i = 0; i < fieldDefs_->Count(); ++i) names.push_back(fieldDefs_->Items(i)->Name());
  }
}

// ---- opening and closing ----

void TDataSet::SetActive(bool value) {
  // While streaming, other properties may not be set yet, so the wish is kept and Loaded acts on
  // it.
  if (ComponentState().Contains(csReading)) {
    streamedActive_ = value;
    return;
  }
  if (Active() == value) return;
  if (value) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      // If InternalOpen threw, internalOpenComplete_ is still false, so this call sets the dataset
      // inactive and closes whatever was opened before the error goes on to the caller.
      OpenCursorComplete();
      throw;
    }
    OpenCursorComplete();
  } else {
    if (!destroying_) DoBeforeClose();
    // The state changes before the cursor closes, so the links hear of it while the row buffers
    // still exist.
    SetState(dsInactive);
    blockReadSize_ = 0;
    CloseCursor();
    if (!destroying_) DoAfterClose();
  }
}

// An info query fills the field definitions only: it allocates no buffers and leaves the state and
// internalOpenComplete_ alone.
void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) InternalInitFieldDefs();
  else DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  // Decided before InternalOpen, because a descendant may create default fields there and the
  // count would no longer be zero.
  defaultFields_ = fields_->Count() == 0;
  InternalOpen();
  internalOpenComplete_ = true;
  // Allocates the buffers and reads the first rows. It must follow InternalOpen, since it does
  // nothing without an open cursor and the buffer size may depend on the bound fields.
  UpdateBufferCount();
  // Fetching the first row cleared the flag in ActivateBuffers, so it is set again here.
  bof_ = true;
}

void TDataSet::OpenCursorComplete() {
  if (internalOpenComplete_) {
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    SetState(dsInactive);
    CloseCursor();
  }
}

// Also cleans up after a failed open, hence the IsCursorOpen test. The buffers are freed before
// InternalClose, while the descendant's cursor still stands.
void TDataSet::CloseCursor() {
  internalOpenComplete_ = false;
  ClearBuffers();
  SetBufListSize(0);
  if (IsCursorOpen()) InternalClose();
  // Zero differs from the smallest window of one row, so the next open passes the equality test in
  // SetBufferCount and fills the buffers.
  bufferCount_ = 0;
  defaultFields_ = false;
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
  } else {
    OpenCursor(true);
  }
}

void TDataSet::CreateFields() {
  for (Integer i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* def = fieldDefs_->Items(i);
    if (def->DataType() == ftUnknown) continue;
    TField* field = def->CreateField(this);
    // The mark by which DestroyFields tells these fields from those made by others, which survive
    // a close.
    field->defaultField_ = true;
  }
}

void TDataSet::DestroyFields() {
  // Collected first, because SetDataSet(nullptr) takes a field out of the list being walked.
  std::vector<TField*> doomed;
  for (TField* field : *fields_)
    if (field->defaultField_) doomed.push_back(field);
  // Last first, so that each leaves from the end of the lists.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    TField* field = *it;
    field->SetDataSet(nullptr);
    // Default fields are this dataset's own components. Given up while still whole, so that
    // the notice of their going reaches the dataset as a field's.
    RemoveComponent(field);
    std::unique_ptr<TField> owned(field);
  }
}

// Ties each field to its definition and lays out the calculated area of the record buffer. With
// binding false it resets the field numbers and the calculated size. A missing definition, or one
// of another type or size, throws.
void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  internalCalcFields_ = false;
  for (TField* field : *fields_) {
    if (!binding) {
      field->fieldNo_ = 0;
      continue;
    }
    if (field->fieldKind_ == fkCalculated || field->fieldKind_ == fkLookup) {
      field->fieldNo_ = -1;
      field->offset_ = calcFieldsSize_;
      // Each slot is one flag byte followed by the value. Two fields of 4 and 8 bytes get offsets
      // 0 and 5, and the area takes 14 bytes.
      calcFieldsSize_ += field->DataSize() + 1;
      continue;
    }
    // These values live in the record itself, so the field goes on to be matched with a definition
    // like a data field.
    if (field->fieldKind_ == fkInternalCalc) internalCalcFields_ = true;
    Integer index = fieldDefs_->IndexOf(field->FieldName());
    if (index < 0) DatabaseError(FormatMessage(DBMessages::FieldNotFound, {field->DisplayName()}), Name());
    TFieldDef* def = fieldDefs_->Items(index);
    // An auto-increment column and a plain integer may stand in for each other; other type
    // differences are refused.
    if (field->DataType() != def->DataType() &&
        !(field->DataType() == ftAutoInc && def->DataType() == ftInteger) &&
        !(field->DataType() == ftInteger && def->DataType() == ftAutoInc)) {
      DatabaseError(FormatMessage(DBMessages::FieldTypeMismatch,
                                  {field->DisplayName(), FieldTypeName(field->DataType()),
                                   FieldTypeName(def->DataType())}),
                    Name());
    }
    bool sized = field->DataType() == ftString || field->DataType() == ftWideString ||
                 field->DataType() == ftFixedChar || field->DataType() == ftBytes ||
                 field->DataType() == ftVarBytes;
    if (sized && field->Size() != def->Size()) {
      DatabaseError(FormatMessage(DBMessages::FieldSizeMismatch,
                                  {field->DisplayName(), std::to_string(field->Size()),
                                   std::to_string(def->Size())}),
                    Name());
    }
    field->fieldNo_ = def->FieldNo();
    // The flag is turned on but not off here, so a field already set read-only stays so over a
    // writable column.
    if (def->ReadOnly()) field->readOnly_ = true;
  }
}

// ---- state ----

void TDataSet::SetBlockReadSize(Integer value) {
  if (value > 0) {
    // A pending edit is posted or cancelled first, since block reading can be entered only from
    // browsing.
    CheckBrowseMode();
    SetState(dsBlockRead);
  } else if (state_ == dsBlockRead) {
    SetState(dsBrowse);
    // The links missed the moves made meanwhile.
    DataEvent(deDataSetChange, nullptr);
  }
  blockReadSize_ = value > 0 ? value : 0;
}

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  // Editing, inserting, setting a key and block reading are entered from browsing only;
  // browsing and closing from any state.
  assert(value == dsBrowse || value == dsInactive || state_ == dsBrowse);
  state_ = value;
  // A new state starts with no changes, so what was typed under the old one cannot trigger a later
  // post.
  modified_ = false;
  DataEvent(deUpdateState, nullptr);
}

// Enters a state for a short internal task without telling anyone: it bypasses SetState and raises
// disableCount_ to mute the links. Each call must be paired with RestoreState, on the error path
// too, or the controls stay silent.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState result = state_;
  state_ = value;
  ++disableCount_;
  modified_ = false;
  return result;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
  --disableCount_;
  modified_ = false;
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state; nested calls just count. enableEvent_ starts as a
  // plain data change and DataEvent may raise it to a layout change.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  // Sent when the last disable is undone. If the dataset was closed and reopened meanwhile, the
  // states match and no state event goes out, but enableEvent_ has become deLayoutChange, so the
  // links still rebuild themselves.
  if (disableState_ != state_) DataEvent(deUpdateState, nullptr);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, nullptr);
}

void TDataSet::AddDataSource(TDataSource* dataSource) {
  dataSources_.push_back(dataSource);
  dataSource->dataSet_ = this;
  // The window grows to the new links' needs before UpdateState can make them active.
  UpdateBufferCount();
  dataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  // Cleared before UpdateState, so that the source already sees itself without a dataset.
  dataSource->dataSet_ = nullptr;
  std::erase(dataSources_, dataSource);
  dataSource->UpdateState();
  // While the dataset is being freed its cursor (a descendant's part) is already gone.
  if (!destroying_) UpdateBufferCount();
}

// First updates the dataset's own flags and calculated values, then forwards the event to the
// attached sources. For deFieldChange, info must point to a TField.
void TDataSet::DataEvent(TDataEvent event, const void* info) {
  bool notifyDataSources = !(ControlsDisabled() || state_ == dsBlockRead);
  switch (event) {
    case deFieldChange: {
      auto* field = static_cast<TField*>(const_cast<void*>(info));
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) modified_ = true;
      // Values typed as a search key are not record data, so they cause neither recalculation nor
      // a change notice. Setting a calculated field does not recalculate either, as its kind is
      // not fkData.
      if (state_ != dsSetKey && field->FieldKind() == fkData) {
        if (calcFieldsSize_ != 0 && autoCalcFields_) CalculateFields(ActiveBuffer());
        field->Change();
      }
      break;
    }
    case dePropertyChange:
      fieldDefs_->SetUpdated(false);
      break;
    case deCheckBrowseMode:
      break;
    default:
      break;
  }
  if (notifyDataSources && !dataSources_.empty()) {
    // A source may detach (or go) while being told: walk a copy, and tell only those still
    // attached. Datasets have few sources, so the copy usually stays on the stack.
    constexpr size_t kLocal = 8;
    TDataSource* local[kLocal];
    std::vector<TDataSource*> many;
    TDataSource** sources = local;
    const size_t count = dataSources_.size();
    if (count > kLocal) {
      many = dataSources_;
      sources = many.data();
    } else {
      std::copy(dataSources_.begin(), dataSources_.end(), local);
    }
    for (size_t i = 0; i < count; ++i)
      if (std::find(dataSources_.begin(), dataSources_.end(), sources[i]) != dataSources_.end())
        sources[i]->DataEvent(event, info);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    // Nobody heard this close or layout change, so the event kept for EnableControls becomes the
    // stronger one.
    enableEvent_ = deLayoutChange;
  }
}

// ---- the buffer ring ----

void TDataSet::AdjustFirstRecord(Integer delta) {
  if (delta == 0) return;
  for (TDataSource* source : dataSources_)
    for (TDataLink* link : source->dataLinks_)
      if (link->active_) link->firstRecord_ += delta;
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  // The ring is as large as the widest link needs, and holds one row even with no links, so that
  // there is an active record.
  Integer maxBufferCount = 1;
  for (TDataSource* source : dataSources_)
    for (TDataLink* link : source->dataLinks_)
      maxBufferCount = std::max(maxBufferCount, link->bufferCount_);
  SetBufferCount(maxBufferCount);
}

void TDataSet::SetBufferCount(Integer value) {
  if (bufferCount_ == value) return;
  // Shrinking from 5 rows to 2 with activeRecord_ 3 and the earliest link at row 2 gives a shift
  // of 2: rows 2 and 3 move to slots 0 and 1, activeRecord_ becomes 1 and that link starts at 0.
  if (bufferCount_ > value && recordCount_ > 0) {
    // Keep the rows that the links still show: shift so the earliest shown row is first.
    Integer delta = activeRecord_;
    for (TDataSource* source : dataSources_)
      for (TDataLink* link : source->dataLinks_)
        if (link->active_ && link->firstRecord_ < delta) delta = link->firstRecord_;
    for (Integer i = 0; i < value; ++i) MoveBuffer(i + delta, i);
    activeRecord_ -= delta;
    if (currentRecord_ != -1) currentRecord_ -= delta;
    if (recordCount_ > value) recordCount_ = value;
    AdjustFirstRecord(-delta);
  }
  // One slot more than the window, so a fetch has a place to read into while all rows are still in
  // use.
  SetBufListSize(value + 1);
  bufferCount_ = value;
  GetNextRecords();
  // Rows found above are put in at the top and push the others down, so the links move by the
  // number fetched.
  AdjustFirstRecord(GetPriorRecords());
}

void TDataSet::SetBufListSize(Integer value) {
  Integer size = static_cast<Integer>(buffers_.size());
  if (size == value) return;
  if (size > value) {
    for (Integer i = value; i < size; ++i) FreeRecordBuffer(buffers_[i]);
    buffers_.resize(value);
  } else {
    buffers_.reserve(value);
    while (static_cast<Integer>(buffers_.size()) < value) buffers_.push_back(AllocRecordBuffer());
  }
}

// Takes one slot out and puts it in at newIndex, shifting those between by one. Only buffer
// pointers move, not record data. With slots A B C N, moving 0 to 3 gives B C N A.
void TDataSet::MoveBuffer(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  TRecordBuffer buffer = buffers_[curIndex];
  if (curIndex < newIndex) {
    std::move(buffers_.begin() + curIndex + 1, buffers_.begin() + newIndex + 1, buffers_.begin() + curIndex);
  } else {
    std::move_backward(buffers_.begin() + newIndex, buffers_.begin() + curIndex, buffers_.begin() + curIndex + 1);
  }
  buffers_[newIndex] = buffer;
}

void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  // No buffer matches the cursor now, so the next SetCurrentRecord really positions it.
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  eof_ = false;
  bof_ = false;
}

// Brings the cursor to the record held in a buffer; currentRecord_ remembers which one, so
// repeated calls cost nothing. Rows flagged as begin or end of file have no record of their own
// and send the cursor to that end.
void TDataSet::SetCurrentRecord(Integer index) {
  if (currentRecord_ == index) return;
  TRecordBuffer buffer = buffers_[index];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    SetCurrentRecord(recordCount_ - 1);
    // Here the cursor stands on a record that the window does not show below the inserted row, so
    // that record is read rather than stepped over.
    if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
        GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  bool result = GetRecord(buffers_[recordCount_], mode, true) == grOK;
  if (result) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else if (recordCount_ < bufferCount_) {
      ++recordCount_;
    } else {
      // The window is full: the top row's slot goes to the end and becomes the new spare, and the
      // fetched row is now last.
      MoveBuffer(0, recordCount_);
    }
    currentRecord_ = recordCount_ - 1;
  } else {
    CursorPosChanged();
  }
  return result;
}

bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  bool result = GetRecord(buffers_[recordCount_], gmPrior, true) == grOK;
  if (result) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(recordCount_, 0);
      if (recordCount_ < bufferCount_) {
        ++recordCount_;
        // The new row on top pushed the active one down. In a full window the index stays, so the
        // active record becomes the row above.
        ++activeRecord_;
      }
    }
    currentRecord_ = 0;
  } else {
    CursorPosChanged();
  }
  return result;
}

Integer TDataSet::GetNextRecords() {
  Integer result = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++result;
  return result;
}

Integer TDataSet::GetPriorRecords() {
  Integer result = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++result;
  return result;
}

// Rebuilds the window around the cursor's record. With rmExact that record must still exist or an
// error is thrown; otherwise the next record, then the previous one, takes its place, and if none
// is found the window is emptied.
void TDataSet::Resync(TResyncMode mode) {
  if (mode & rmExact) {
    CursorPosChanged();
    if (GetRecord(buffers_[recordCount_], gmCurrent, true) != grOK)
      DatabaseError(DBMessages::RecordNotFound, Name());
  } else if (GetRecord(buffers_[recordCount_], gmCurrent, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmNext, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, nullptr);
    return;
  }
  // The number of rows wanted above the active one. Centred in 5 buffers it is 2; otherwise the
  // active row keeps its old place in the window.
  Integer count = (mode & rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  try {
    while (count > 0 && GetPriorRecord()) --count;
    // Fills the rest downwards, then upwards if the end of the data came first, so the window is
    // short only when the dataset is.
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, nullptr);
    throw;
  }
  DataEvent(deDataSetChange, nullptr);
}

// ---- navigation ----

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange, nullptr);
    throw;
  }
  // Set after the fetches, because ActivateBuffers clears both flags with the first row read.
  bof_ = true;
  DataEvent(deDataSetChange, nullptr);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, nullptr);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, nullptr);
  DoAfterScroll();
}

// Moves within the window where it can and fetches at its edges. Returns the signed number of rows
// really moved, which is smaller than asked when an end is reached.
Integer TDataSet::MoveBy(Integer distance) {
  CheckBrowseMode();
  Integer result = 0;
  DoBeforeScroll();
  if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return result;
  bof_ = false;
  eof_ = false;
  Integer scrollCount = 0;
  auto finish = [&] {
    DataEvent(deDataSetScroll, reinterpret_cast<const void*>(static_cast<intptr_t>(scrollCount)));
  };
  try {
    while (distance > 0) {
      if (activeRecord_ < recordCount_ - 1) {
        ++activeRecord_;
      } else {
        // A full window slides when a row is fetched. With 3 of 3 rows and the last one active,
        // moving by 2 leaves activeRecord_ at 2 and scrollCount at -2.
        Integer shift = recordCount_ < bufferCount_ ? 0 : 1;
        if (GetNextRecord()) {
          scrollCount -= shift;
        } else {
          eof_ = true;
          break;
        }
      }
      --distance;
      ++result;
    }
    while (distance < 0) {
      if (activeRecord_ > 0) {
        --activeRecord_;
      } else {
        Integer shift = recordCount_ < bufferCount_ ? 0 : 1;
        if (GetPriorRecord()) {
          scrollCount += shift;
        } else {
          bof_ = true;
          break;
        }
      }
      ++distance;
      --result;
    }
  } catch (...) {
    // The moves made before the error stand, so the links must still be told of them.
    finish();
    throw;
  }
  finish();
  DoAfterScroll();
  return result;
}

Integer TDataSet::RecordCount() {
  CheckActive();
  return GetRecordCount();
}

void TDataSet::Refresh() {
  Fire(BeforeRefresh);
  CheckBrowseMode();
  // Puts the cursor on the active row, so that the refresh and Resync start from the record the
  // user sees.
  UpdateCursorPos();
  InternalRefresh();
  Resync(0);
  Fire(AfterRefresh);
}

// ---- editing ----

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  // An empty dataset has no record to change, so editing starts a new one.
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // If this fails the state is still browsing, and no link has seen an edit begin.
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, nullptr);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync(0);
    throw;
  }
  // Values set by the new-record handler do not count as changes: leaving an untouched new row
  // cancels it instead of posting it.
  modified_ = false;
  DataEvent(deDataSetChange, nullptr);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the buffers move, while the active buffer still holds the old record; the new row
  // carries it to remember where it was inserted.
  TBookmarkStr oldCurrent = GetBookmark();
  // The spare slot becomes the new row and the rest move down. Inserting at row 1 of a full A B C
  // gives A, new, B, and C falls into the spare slot.
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0) {
    SetBookmarkFlag(buffer, bfBOF);
  } else if (!oldCurrent.empty()) {
    SetBookmarkData(buffer, oldCurrent.data());
  }
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  // The end-of-file flag makes the first fetch start from InternalLast. With 3 buffers and enough
  // data, two rows come in above and the new row ends up at index 2.
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

// Runs an operation until it succeeds or is given up. The handler may choose to retry; without a
// handler the action stays daFail and the error is rethrown. The cursor is repositioned before
// each try, as a failed one may have moved it.
void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

// The base step is only this check, so an override has to call it to keep required fields
// enforced.
void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (TField* field : *fields_) {
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
      field->FocusControl();
      DatabaseError(FormatMessage(DBMessages::FieldRequired, {field->DisplayName()}), Name());
    }
  }
}

void TDataSet::Post() {
  // Lets the controls write back their pending text before anything is checked. Throws if the
  // dataset is not in an edit mode.
  UpdateRecord();
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, nullptr);
  DoBeforePost();
  CheckOperation(&TDataSet::InternalPost, OnPostError);
  // Reached only once the record is stored; a failed post leaves the dataset editing with the
  // user's values intact.
  SetState(dsBrowse);
  Resync(0);
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, nullptr);
  DoBeforeCancel();
  // Remembered now, because SetState below forgets it. Giving up an inserted row moves to another
  // record, while cancelling an edit does not.
  bool doScrollEvents = state_ == dsInsert;
  if (doScrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  DoAfterCancel();
  if (doScrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  // A row not yet posted has nothing to delete, so it is only dropped.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(DBMessages::DataSetEmpty, Name());
  DataEvent(deCheckBrowseMode, nullptr);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  SetState(dsBrowse);
  // The deleted record can no longer be read, so the next one becomes active, or the previous one
  // if it was the last.
  Resync(0);
  DoAfterDelete();
  DoAfterScroll();
}

// Settles pending work before a move or another operation. The controls write back first, which
// may set modified_; then a changed record is posted and an untouched one cancelled. An error from
// the post stops the caller too.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, nullptr);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (modified_) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditMode(state_)) DatabaseError(DBMessages::NotEditing, Name());
  DataEvent(deUpdateRecord, nullptr);
}

void TDataSet::ClearFields() {
  if (!IsEditMode(state_)) DatabaseError(DBMessages::NotEditing, Name());
  DataEvent(deCheckBrowseMode, nullptr);
  InternalInitRecord(ActiveBuffer());
  if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, nullptr);
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark() {
  // A row that is being inserted is not flagged bfCurrent, so it yields an empty bookmark, as an
  // empty dataset does.
  bool available = (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
                   GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
  if (!available || bookmarkSize_ <= 0) return TBookmark();
  TBookmark result(static_cast<size_t>(bookmarkSize_), '\0');
  GetBookmarkData(ActiveBuffer(), result.data());
  return result;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark);
  // Unlike an ordinary resync, this throws when the bookmarked record is gone instead of settling
  // on a neighbour.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
  (void)bookmark;
  return false;
}

// An empty bookmark sorts after a filled one. The base cannot order two filled ones and returns 0,
// so descendants with bookmarks need their own comparison.
Integer TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  if (a.empty() && b.empty()) return 0;
  if (a.empty()) return 1;
  if (b.empty()) return -1;
  return 0;
}

// Always throws here; a descendant with blob fields overrides it. A null field is allowed and
// gives an empty name in the message.
std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  (void)mode;
  DatabaseError(FormatMessage(DBMessages::NoBlobStream, {field ? field->DisplayName() : String()}), Name());
}

// ---- calculated, lookup and filtered records ----

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ <= 0 && !internalCalcFields_) return;
  TDataSetState saved = state_;
  // Assigned directly rather than through SetState, which would send events and clear modified_.
  state_ = dsCalcFields;
  try {
    CalculateFields(buffer);
  } catch (...) {
    state_ = saved;
    throw;
  }
  state_ = saved;
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  // Saved so that a calculation started within another one gives the outer one its buffer back.
  TRecordBuffer savedCalcBuffer = calcBuffer_;
  calcBuffer_ = buffer;
  TDataSetState saved = state_;
  // Calculated values are written into the buffer being calculated, whatever the caller's state.
  state_ = dsCalcFields;
  try {
    // Old results go first, so a lookup that finds nothing leaves its field null. Lookups come
    // before the event, so the handler can use their values.
    ClearCalcFields(buffer);
    for (TField* field : *fields_)
      if (field->FieldKind() == fkLookup) CalcLookupValue(field);
    DoOnCalcFields();
  } catch (...) {
    state_ = saved;
    calcBuffer_ = savedCalcBuffer;
    throw;
  }
  state_ = saved;
  calcBuffer_ = savedCalcBuffer;
}

void TDataSet::CalcLookupValue(TField* field) {
  TDataSet* lookup = field->LookupDataSet();
  if (!lookup || !lookup->Active()) return;
  std::vector<TField*> keys = GetFieldList(field->KeyFields());
  std::vector<TField*> lookupKeys = lookup->GetFieldList(field->LookupKeyFields());
  if (keys.empty() || keys.size() != lookupKeys.size() || field->LookupResultField().empty())
    DatabaseError(FormatMessage(DBMessages::LookupInfoError, {field->DisplayName()}), Name());
  // One null key part is enough to leave the lookup field null without searching.
  for (TField* key : keys)
    if (key->IsNull()) return;
  Variant keyValues;
  // A single key is passed as a plain value, several as an array; three keys give bounds 0 to 2,
  // in the order of KeyFields.
  if (keys.size() == 1) {
    keyValues = keys[0]->Value();
  } else {
    keyValues = VarArrayCreate({0, static_cast<int>(keys.size()) - 1}, varVariant);
    for (size_t i = 0; i < keys.size(); ++i) keyValues[static_cast<int>(i)] = keys[i]->Value();
  }
  Variant result = lookup->Lookup(field->LookupKeyFields(), keyValues, field->LookupResultField());
  if (!result.IsNull() && !result.IsEmpty()) field->SetValue(result);
}

// Asks the filter handler about one record; without an active filter or a handler every record
// passes. The handler runs in dsFilter state with links muted, and an error it throws is reported
// here rather than passed on.
bool TDataSet::RecordAccepted(TRecordBuffer buffer) {
  if (!filtered_ || !onFilterRecord_) return true;
  TRecordBuffer savedFilterBuffer = filterBuffer_;
  filterBuffer_ = buffer;
  TDataSetState saved = SetTempState(dsFilter);
  bool accept = true;
  try {
    onFilterRecord_(this, accept);
  } catch (...) {
    // Refusing the record keeps a failing handler from letting rows through.
    accept = false;
    // State and buffer are put back before the error is reported, so code that runs during the
    // report does not find the dataset filtering.
    RestoreState(saved);
    filterBuffer_ = savedFilterBuffer;
    InternalHandleException();
    return accept;
  }
  RestoreState(saved);
  filterBuffer_ = savedFilterBuffer;
  return accept;
}

void TDataSet::InternalHandleException() { HandleApplicationException(); }

// Reads a slot laid out by BindFields: a zero flag byte means null, otherwise the value follows
// it. With data null the call only tests for a value.
bool TDataSet::GetCalcFieldData(TRecordBuffer buffer, Integer calcAreaOffset, TField* field, void* data) const {
  const Byte* p = buffer + calcAreaOffset + field->Offset();
  if (p[0] == 0) return false;
  if (data) std::memcpy(data, p + 1, static_cast<size_t>(field->DataSize()));
  return true;
}

void TDataSet::SetCalcFieldData(TRecordBuffer buffer, Integer calcAreaOffset, TField* field, const void* data) {
  Byte* p = buffer + calcAreaOffset + field->Offset();
  // Null data clears the flag and zeroes the value bytes, so nothing of the old value remains in
  // the buffer.
  p[0] = data ? 1 : 0;
  if (data) std::memcpy(p + 1, data, static_cast<size_t>(field->DataSize()));
  else std::memset(p + 1, 0, static_cast<size_t>(field->DataSize()));
}
