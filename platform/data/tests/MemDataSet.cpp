// The in-memory test dataset: its rows, navigation, filtering and detail mode.
#include "platform/data/tests/MemDataSet.h"

#include <cstring>
#include <unordered_map>

#include "platform/data/BlobStream.h"

// Both events lead to the same handler, so losing the master restarts the reading just as a change
// of its record does.
TMemDataSet::TMemDataSet(TComponent* AOwner) : TDataSet(AOwner), masterLink_(std::make_unique<TMasterDataLink>(this)) {
  masterLink_->OnMasterChange = TNotifyEvent(this, &TMemDataSet::MasterChanged);
  masterLink_->OnMasterDisable = TNotifyEvent(this, &TMemDataSet::MasterChanged);
}

// Closing has to happen in this destructor: once it ends, the members are gone and virtual calls
// no longer reach this class's InternalClose and FreeRecordBuffer.
TMemDataSet::~TMemDataSet() { CloseOnDestroy(); }

// Splits the detail names at semicolons and drops empty pieces, so "A;;B" gives A and B. Accepted
// pairs them with the master's fields by position. They are stored before the link gets its names,
// so a notification raised by that call would already meet the new list.
void TMemDataSet::SetMasterFields(const String& masterFields, const String& detailFields) {
  detailFieldNames_.clear();
  size_t pos = 0;
  while (pos <= detailFields.size()) {
    size_t end = detailFields.find(';', pos);
    if (end == String::npos) end = detailFields.size();
    if (end > pos) detailFieldNames_.push_back(detailFields.substr(pos, end - pos));
    pos = end + 1;
  }
  masterLink_->SetFieldNames(masterFields);
}

void TMemDataSet::MasterChanged(TObject*) {
  if (Active()) First();
}

void TMemDataSet::InternalInitFieldDefs() {
  if (FieldDefs()->Count() > 0) return;
  for (TField* field : *Fields())
    if (field->FieldKind() == fkData) FieldDefs()->Add(field->FieldName(), field->DataType(), field->Size());
}

// The order matters: definitions first, then the default fields made from them, then binding, and
// only then the layout, which looks fields up by their bound numbers. Each definition takes one
// null byte plus its data size: sizes 4 and 11 give offsets 0 and 5 and a record size of 17.
void TMemDataSet::InternalOpen() {
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  offsets_.clear();
  blobSlots_.clear();
  recordSize_ = 0;
  blobCount_ = 0;
  // The bound fields by number, the first of each as FieldByNumber answers, gathered once.
  std::unordered_map<Integer, TField*> byNumber;
  for (TField* field : *Fields()) byNumber.try_emplace(field->FieldNo(), field);
  for (Integer i = 0; i < FieldDefs()->Count(); ++i) {
    TFieldDef* def = FieldDefs()->Items(i);
    auto bound = byNumber.find(def->FieldNo());
    TField* field = bound == byNumber.end() ? nullptr : bound->second;
    // A definition without a bound field still needs its place in the record, so a temporary field
    // supplies the size and is freed at the end of the pass.
    std::unique_ptr<TField> scratch;
    if (!field) {
      field = def->CreateField(nullptr);
      scratch.reset(field);
    }
    offsets_.push_back(recordSize_);
    blobSlots_.push_back(field->IsBlob() ? blobCount_++ : -1);
    recordSize_ += 1 + field->DataSize();
  }
  // Rows outlive a close, so they are fitted to the layout just computed. Bytes added here are
  // zero, which reads as null.
  for (Row& row : rows_) {
    row.image.resize(static_cast<size_t>(recordSize_));
    row.blobs.resize(static_cast<size_t>(blobCount_));
  }
  SetBookmarkSize(sizeof(Integer));
  cursor_ = -1;
  open_ = true;
}

// Both buffers were sized for the present layout. FreeRecordBuffer also nulls the pointers, so the
// next use after a reopen allocates them anew.
void TMemDataSet::InternalClose() {
  if (oldBuffer_) FreeRecordBuffer(oldBuffer_);
  if (keyBuffer_) FreeRecordBuffer(keyBuffer_);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  open_ = false;
}

// A buffer holds the record image, the calculated area, padding up to a multiple of 8, and then
// BufferInfo. Zeroed bytes mean all fields null and id 0, which belongs to no row. Blobs live
// beside the bytes in the store, found by the buffer's address.
TRecordBuffer TMemDataSet::AllocRecordBuffer() {
  size_t size = static_cast<size_t>(InfoOffset()) + sizeof(BufferInfo);
  BufferStore store{std::make_unique<Byte[]>(size), std::vector<std::optional<String>>(static_cast<size_t>(blobCount_))};
  std::memset(store.bytes.get(), 0, size);
  TRecordBuffer buffer = store.bytes.get();
  // Moving the store hands over the array without relocating it, so the address taken above stays
  // good as key and result.
  buffers_.emplace(buffer, std::move(store));
  return buffer;
}

void TMemDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  buffers_.erase(buffer);
  buffer = nullptr;
}

TMemDataSet::BufferInfo* TMemDataSet::Info(TRecordBuffer buffer) const {
  return reinterpret_cast<BufferInfo*>(buffer + InfoOffset());
}

// Accepts only buffers from AllocRecordBuffer that are not yet freed; at() throws for others.
std::vector<std::optional<String>>& TMemDataSet::Blobs(TRecordBuffer buffer) { return buffers_.at(buffer).blobs; }

Integer TMemDataSet::IndexOfId(Integer id) const {
  // The row under the cursor is the usual answer.
  if (cursor_ >= 0 && cursor_ < static_cast<Integer>(rows_.size()) && rows_[static_cast<size_t>(cursor_)].id == id)
    return cursor_;
  // Ids start at 1 and nextId_ is the next to be given out, so this also keeps the subscript below
  // within the index.
  if (id <= 0 || id >= nextId_) return -1;
  if (indexStale_) {
    indexOfId_.assign(static_cast<size_t>(nextId_), -1);
    for (size_t i = 0; i < rows_.size(); ++i) indexOfId_[static_cast<size_t>(rows_[i].id)] = static_cast<Integer>(i);
    indexStale_ = false;
  }
  return indexOfId_[static_cast<size_t>(id)];
}

// Fills the image, blobs and info but leaves the calculated area alone; GetRecord has it computed
// afterwards for rows it accepts.
void TMemDataSet::LoadRow(Integer index, TRecordBuffer buffer) {
  const Row& row = rows_[static_cast<size_t>(index)];
  std::memcpy(buffer, row.image.data(), row.image.size());
  if (blobCount_ > 0) Blobs(buffer) = row.blobs;
  Info(buffer)->id = row.id;
  Info(buffer)->flag = bfCurrent;
}

// Tests a candidate row against the master first and the filter second. Without an active master
// link that has fields, only the filter decides. Values are compared as text, and names beyond the
// shorter of the two lists are ignored.
bool TMemDataSet::Accepted(TRecordBuffer buffer) {
  if (MasterSource() && !masterLink_->Fields().empty() && masterLink_->Active()) {
    const auto& masterFields = masterLink_->Fields();
    TRecordBuffer saved = forcedBuffer_;
    // Field reads go through ActiveRecBuf, which prefers this buffer in any state, so FieldByName
    // below sees the candidate instead of the active record. The previous value is put back to
    // allow for nested use.
    forcedBuffer_ = buffer;
    bool match = true;
    for (size_t i = 0; i < masterFields.size() && i < detailFieldNames_.size() && match; ++i)
      match = FieldByName(detailFieldNames_[i])->AsString() == masterFields[i]->AsString();
    forcedBuffer_ = saved;
    if (!match) return false;
  }
  return RecordAccepted(buffer);
}

// The cursor runs from -1 (before the first row) to count (after the last), and parks there when
// rows run out, so the opposite move finds the end row again. Refused rows are stepped over in the
// same direction: with the cursor at 0 and row 1 refused, gmNext returns row 2. The counter grows
// once per call, not per row tried.
TGetResult TMemDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  (void)doCheck;
  ++getRecordCalls_;
  auto count = static_cast<Integer>(rows_.size());
  for (;;) {
    if (mode == gmNext && cursor_ < count) ++cursor_;
    else if (mode == gmPrior && cursor_ >= 0) --cursor_;
    if (cursor_ >= count) {
      cursor_ = count;
      return grEOF;
    }
    if (cursor_ < 0) {
      cursor_ = -1;
      return grBOF;
    }
    LoadRow(cursor_, buffer);
    if (Accepted(buffer)) {
      GetCalcFields(buffer);
      return grOK;
    }
    // A refused current row: look on in reading order.
    if (mode == gmCurrent) mode = gmNext;
  }
}

// Id 0 marks a record not stored yet: IndexOfId answers -1 for it. The bookmark flag is left as it
// was.
void TMemDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer, 0, static_cast<size_t>(recordSize_ + CalcFieldsSize()));
  for (auto& blob : Blobs(buffer)) blob.reset();
  Info(buffer)->id = 0;
}

void TMemDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + recordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TMemDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  Integer id = 0;
  std::memcpy(&id, bookmark.data(), sizeof id);
  Integer index = IndexOfId(id);
  // Reached for a row deleted since the bookmark was taken, as ids are not given out twice.
  if (index < 0) DatabaseError(DBMessages::RecordNotFound, Name());
  cursor_ = index;
}

void TMemDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  Integer index = IndexOfId(Info(buffer)->id);
  // A buffer whose row is unknown, such as a new record with id 0, leaves the cursor where it
  // stands.
  if (index >= 0) cursor_ = index;
}

TBookmarkFlag TMemDataSet::GetBookmarkFlag(TRecordBuffer buffer) { return static_cast<TBookmarkFlag>(Info(buffer)->flag); }
void TMemDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) { Info(buffer)->flag = static_cast<Byte>(value); }
// The bookmark is the row's id rather than its position, so it still names the same row after
// others are inserted or deleted before it.
void TMemDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) { std::memcpy(data, &Info(buffer)->id, sizeof(Integer)); }
void TMemDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) { std::memcpy(&Info(buffer)->id, data, sizeof(Integer)); }

bool TMemDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!Active() || bookmark.size() != sizeof(Integer)) return false;
  Integer id = 0;
  std::memcpy(&id, bookmark.data(), sizeof id);
  return IndexOfId(id) >= 0;
}

// Orders by present position, not by id: a row with id 5 inserted ahead of id 1 compares as less.
// A deleted row has index -1 and so sorts before the stored ones.
Integer TMemDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  if (a.empty() || b.empty()) return TDataSet::CompareBookmarks(a, b);
  Integer ia = 0, ib = 0, idA = 0, idB = 0;
  std::memcpy(&idA, a.data(), sizeof idA);
  std::memcpy(&idB, b.data(), sizeof idB);
  ia = IndexOfId(idA);
  ib = IndexOfId(idB);
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

void TMemDataSet::InternalEdit() {
  if (cursor_ < 0 || cursor_ >= static_cast<Integer>(rows_.size())) DatabaseError(DBMessages::RecordNotFound, Name());
}

// An edit replaces the row in place, keeping its id and the index; an insert takes a new id and a
// place of its own. Only the image and blobs are stored, not calculated values.
void TMemDataSet::InternalPost() {
  TDataSet::InternalPost();
  if (!failNextPost_.empty()) {
    // Cleared before DatabaseError throws, so just one post fails and a retry can succeed.
    String message = std::move(failNextPost_);
    failNextPost_.clear();
    DatabaseError(message, Name());
  }
  TRecordBuffer buffer = ActiveBuffer();
  std::vector<Byte> image(buffer, buffer + recordSize_);
  if (State() == dsEdit) {
    Row& row = rows_.at(static_cast<size_t>(cursor_));
    row.image = std::move(image);
    row.blobs = Blobs(buffer);
    return;
  }
  auto count = static_cast<Integer>(rows_.size());
  // A record flagged bfEOF is appended; others go in at the cursor, pushing that row down. With
  // three rows and the cursor at 1, the new row gets index 1 and the old one moves to 2. The clamp
  // turns -1 into 0.
  Integer position = GetBookmarkFlag(buffer) == bfEOF ? count : std::clamp(cursor_, 0, count);
  Row row{nextId_++, std::move(image), Blobs(buffer)};
  Info(buffer)->id = row.id;
  // An append keeps the index of ids; an insert before other rows moves them.
  if (!indexStale_ && position == count) {
    indexOfId_.resize(static_cast<size_t>(nextId_), -1);
    indexOfId_[static_cast<size_t>(row.id)] = position;
  } else {
    indexStale_ = true;
  }
  rows_.insert(rows_.begin() + position, std::move(row));
  cursor_ = position;
}

void TMemDataSet::InternalDelete() {
  if (cursor_ < 0 || cursor_ >= static_cast<Integer>(rows_.size())) DatabaseError(DBMessages::RecordNotFound, Name());
  // The cursor keeps its number and so now stands on the following row, or at count if the last
  // one went.
  rows_.erase(rows_.begin() + cursor_);
  indexStale_ = true;
}

// Counts the rows that pass the master and filter tests, loading each into a scratch buffer so
// that the active record and the cursor stay untouched.
Integer TMemDataSet::GetRecordCount() {
  TRecordBuffer scratch = AllocRecordBuffer();
  Integer count = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    LoadRow(static_cast<Integer>(i), scratch);
    if (Accepted(scratch)) ++count;
  }
  FreeRecordBuffer(scratch);
  return count;
}

// The number is 1-based among accepted rows: with ids 1, 2, 3 and row 2 refused, the row with id 3
// is number 2.
Integer TMemDataSet::GetRecNo() {
  if (State() == dsInsert || IsEmpty()) return -1;
  Integer id = Info(State() == dsCalcFields ? CalcBuffer() : ActiveBuffer())->id;
  TRecordBuffer scratch = AllocRecordBuffer();
  Integer number = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    LoadRow(static_cast<Integer>(i), scratch);
    if (!Accepted(scratch)) continue;
    ++number;
    if (rows_[i].id == id) break;
  }
  FreeRecordBuffer(scratch);
  return number;
}

void TMemDataSet::DoSetFiltered(bool value) {
  TDataSet::DoSetFiltered(value);
  // The rows that qualify have changed, so reading restarts once the base class holds the new
  // setting.
  if (Active()) First();
}

// The key buffer is made once per open and keeps its last key, so a new edit starts from that. The
// snapshot is what Cancel copies back.
void TMemDataSet::SetKey() {
  CheckBrowseMode();
  if (!keyBuffer_) {
    keyBuffer_ = AllocRecordBuffer();
    InternalInitRecord(keyBuffer_);
  }
  savedKey_.assign(keyBuffer_, keyBuffer_ + recordSize_);
  SetState(dsSetKey);
  DataEvent(deDataSetChange, nullptr);
}

void TMemDataSet::Post() {
  TDataSet::Post();
  if (State() == dsSetKey) {
    SetState(dsBrowse);
    DataEvent(deDataSetChange, nullptr);
  }
}

void TMemDataSet::Cancel() {
  TDataSet::Cancel();
  if (State() == dsSetKey) {
    std::copy(savedKey_.begin(), savedKey_.end(), keyBuffer_);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, nullptr);
  }
}

// Needs a SetKey since the dataset was opened, as it reads the key buffer directly. Returns false
// without searching when the key has no values.
bool TMemDataSet::GotoKey() {
  CheckBrowseMode();
  std::vector<String> names;
  std::vector<Variant> values;
  for (TField* field : *Fields()) {
    if (field->FieldNo() <= 0) continue;
    Byte* p = keyBuffer_ + offsets_[static_cast<size_t>(field->FieldNo() - 1)];
    // Null fields take no part in the search. Blob fields drop out too, since SetFieldData leaves
    // their null byte at 0.
    if (p[0] == 0) continue;
    // In this state ActiveRecBuf answers with the key buffer, so Value reads the key and not the
    // current row.
    TDataSetState saved = SetTempState(dsSetKey);
    values.push_back(field->Value());
    RestoreState(saved);
    names.push_back(field->FieldName());
  }
  if (names.empty()) return false;
  String list;
  Variant keys = VarArrayCreate({0, static_cast<int>(values.size()) - 1}, varVariant);
  for (size_t i = 0; i < names.size(); ++i) {
    list += (i ? ";" : "") + names[i];
    keys[static_cast<int>(i)] = values[i];
  }
  return Locate(list, keys, 0);
}

bool TMemDataSet::GetIsIndexField(TField* field) const {
  for (TField* key : GetFieldList(keyFieldNames_))
    if (key == field) return true;
  return false;
}

// Picks the record that field reads and writes work on. Null means there is none: GetFieldData
// then reports the field as null.
TRecordBuffer TMemDataSet::ActiveRecBuf() {
  if (forcedBuffer_) return forcedBuffer_;
  switch (State()) {
    case dsBrowse:
    case dsBlockRead: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return FilterBuffer();
    case dsNewValue: return ActiveBuffer();
    case dsSetKey: return keyBuffer_;
    // An edit reaches rows_ only in InternalPost, so until then the stored row still holds the old
    // values. It is loaded into a separate buffer to spare the edited one.
    case dsOldValue: {
      if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return nullptr;
      Integer index = IndexOfId(Info(ActiveBuffer())->id);
      if (index < 0) return nullptr;
      if (!oldBuffer_) oldBuffer_ = AllocRecordBuffer();
      LoadRow(index, oldBuffer_);
      return oldBuffer_;
    }
    default: return nullptr;
  }
}

// Returns whether the field has a value; a null buffer asks just that. Field numbers start at 1,
// and those of 0 or less are read from the calculated area. For blobs only presence is told here,
// the contents come through CreateBlobStream.
bool TMemDataSet::GetFieldData(TField* field, void* buffer) {
  TRecordBuffer record = ActiveRecBuf();
  if (!record) return false;
  if (field->FieldNo() <= 0) return GetCalcFieldData(record, recordSize_, field, buffer);
  auto index = static_cast<size_t>(field->FieldNo() - 1);
  if (blobSlots_[index] >= 0) return Blobs(record)[static_cast<size_t>(blobSlots_[index])].has_value();
  const Byte* p = record + offsets_[index];
  if (p[0] == 0) return false;
  if (buffer) std::memcpy(buffer, p + 1, static_cast<size_t>(field->DataSize()));
  return true;
}

void TMemDataSet::SetFieldData(TField* field, const void* buffer) {
  if (!IsWriteMode(State())) DatabaseError(DBMessages::NotEditing, Name());
  TRecordBuffer record = ActiveRecBuf();
  if (field->FieldNo() > 0) {
    if (State() == dsCalcFields) DatabaseError(DBMessages::NotEditing, Name());
    if (field->ReadOnly() && State() != dsSetKey && State() != dsFilter)
      DatabaseError(FormatMessage(DBMessages::FieldReadOnly, {field->DisplayName()}), Name());
    // Validation comes before any byte changes, so a value refused by an exception leaves the
    // record as it was.
    field->Validate(buffer);
    auto index = static_cast<size_t>(field->FieldNo() - 1);
    if (blobSlots_[index] >= 0) {
      // Only clearing is done here; a blob's contents are written by the stream's callback.
      if (!buffer) Blobs(record)[static_cast<size_t>(blobSlots_[index])].reset();
    } else {
      Byte* p = record + offsets_[index];
      p[0] = buffer ? 1 : 0;
      if (buffer) std::memcpy(p + 1, buffer, static_cast<size_t>(field->DataSize()));
      else std::memset(p + 1, 0, static_cast<size_t>(field->DataSize()));
    }
  } else {
    SetCalcFieldData(record, recordSize_, field, buffer);
  }
  // Calculation, filtering and new-value writes send no change event.
  if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue) DataEvent(deFieldChange, field);
}

std::unique_ptr<TStream> TMemDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  TRecordBuffer record = ActiveRecBuf();
  if (field->FieldNo() <= 0 || !record) {
    // Without a record or a stored field the stream starts with no contents and what is written to
    // it is dropped.
    return std::make_unique<TBlobFieldStream>(field, mode, nullptr, [](const String*) {});
  }
  auto slot = static_cast<size_t>(blobSlots_[static_cast<size_t>(field->FieldNo() - 1)]);
  const std::optional<String>& contents = Blobs(record)[slot];
  return std::make_unique<TBlobFieldStream>(field, mode, contents ? &*contents : nullptr,
                                            [this, record, slot](const String* value) {
                                              auto& blob = Blobs(record)[slot];
                                              if (value) blob = *value;
                                              else blob.reset();
                                            });
}

void FillNumberedRows(TMemDataSet& ds, const String& name, Integer rows) {
  ds.SetName(name);
  ds.FieldDefs()->Add("ID", ftInteger);
  ds.FieldDefs()->Add("NAME", ftString, 10);
  // The definitions must be in place by now, because InternalOpen derives the record layout from
  // them.
  ds.Open();
  for (Integer i = 1; i <= rows; ++i) {
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(i);
    ds.FieldByName("NAME")->SetAsString(String("R").append(std::to_string(i)));
    ds.Post();
  }
  ds.First();
}
