// The dataset's indexes: index definitions, key buffers, key search, ranges, text scopes and
// the master-detail range.
#include <cstring>

#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsError.h"
#include "platform/dbtables/EngineKeys.h"
#include "platform/data/DataSource.h"
#include "platform/runtime/Strings.h"

namespace {

// The two scope setters enforce this limit, and ActivateScope and HasScope size their key buffers
// from it. The setters' error text spells the number out, so change both together.
constexpr size_t ScopeTextLimit = 256;

}  // namespace

// Index definitions -------------------------------------------------------------------------------

void TAdsDataSet::SetIndexDefs(TIndexDefs* value) {
  // Null leaves the present definitions alone.
  if (value) indexDefs_->Assign(value);
}

// Rereads the definitions only when they are marked stale. A closed dataset gets a cursor of its
// own for the reading, so this works before opening too.
void TAdsDataSet::UpdateIndexDefs() {
  if (indexDefs_->Updated()) return;
  bool ownCursor = cursor_ == AdsNoHandle;
  ADSHANDLE cursor = ownCursor ? CreateHandle() : cursor_;
  try {
    Check(ReadEngineIndexDefs(cursor, *indexDefs_));
  } catch (...) {
    if (ownCursor) AdsCloseTable(cursor);
    throw;
  }
  // Closed outside the try block, so that a close that fails is not followed by a second close of
  // the same handle.
  if (ownCursor) Check(AdsCloseTable(cursor));
  // Marked current only after everything succeeded. A failure above leaves the definitions stale,
  // and the next call reads them again.
  indexDefs_->SetUpdated(true);
}

// A property change only marks the definitions stale; the engine is not asked until
// UpdateIndexDefs next runs.
void TAdsDataSet::DataEvent(TDataEvent event, const void* info) {
  if (event == dePropertyChange) indexDefs_->SetUpdated(false);
  TDataSet::DataEvent(event, info);
}

// Returns 0 when no definition fits the fields. The definitions can be read while closed, but the
// handle is looked up on cursor_, so a match needs an open cursor.
ADSHANDLE TAdsDataSet::FindIndexForFields(const String& fields) {
  UpdateIndexDefs();
  TIndexDef* def = indexDefs_->GetIndexForFields(fields, false);
  if (!def) return 0;
  ADSHANDLE handle = 0;
  Check(AdsGetIndexHandle(cursor_, def->Name().c_str(), &handle));
  return handle;
}

String TAdsDataSet::GetIndexFieldList() {
  // Natural order and the dictionary's default index have no field list: keys given as
  // field values cannot be set on them.
  switch (indexKind_) {
    case 1: {
      // The name is looked up in fresh definitions. An unknown name gives an empty list, which
      // SetKeyFields turns into an error.
      UpdateIndexDefs();
      int position = indexDefs_->IndexOf(indexName_);
      return position < 0 ? String() : indexDefs_->Items(position)->Fields();
    }
    case 2: return indexFieldNames_;
    default: return String();
  }
}

UNSIGNED16 TAdsDataSet::SegmentCount() const { return IndexSegmentCount(indexHandle_); }

String TAdsDataSet::SegmentFieldName(UNSIGNED16 segment) const { return ::IndexSegmentFieldName(indexHandle_, segment); }

bool TAdsDataSet::GetIsIndexField(TField* field) const {
  bool noIndex = indexHandle_ == cursor_ || indexHandle_ == AdsNoHandle;
  // With no index to ask, every field counts as a key field while a key is being edited.
  if (State() == dsSetKey && noIndex) return true;
  if (field->FieldNo() <= 0 || noIndex) return false;
  const UNSIGNED16 segments = SegmentCount();
  for (UNSIGNED16 segment = 0; segment < segments; ++segment) {
    String name = SegmentFieldName(segment);
    if (name.empty()) return false;
    Integer position = aceFieldDefs_.IndexOfName(name);
    // Segments are known by name and fields by number, so the name goes through the engine's field
    // definitions to get a number that can be compared.
    if (position >= 0 && static_cast<Integer>(aceFieldDefs_.GetItem(position).FieldNumber) == field->FieldNo())
      return true;
  }
  return false;
}

// Key buffers ---------------------------------------------------------------------------------

void TAdsDataSet::AllocKeyBuffers() {
  keys_.Allocate([this](TKeyBuffer& buffer) { InitKeyBuffer(buffer); });
}

void TAdsDataSet::FreeKeyBuffers() { keys_.Free(); }

// The one way a key buffer is emptied, also handed as a callback to keys_. It takes its sizes from
// the open cursor's record and field definitions, so those must be in place first.
void TAdsDataSet::InitKeyBuffer(KeyBuffer& buffer) {
  Check(TKeyBuffers::Clear(buffer, cursor_, engineRecordSize_, aceFieldDefs_.Count()));
}

// Fills one key buffer from values matched by position to the index's fields. Fewer values than
// fields are allowed: with three fields and two values, the first two fields are set and
// fieldCount becomes 2.
void TAdsDataSet::SetKeyFields(KeyIndex index, const std::vector<Variant>& values) {
  std::vector<String> names = SplitFieldList(GetIndexFieldList());
  if (names.empty()) RaiseAdsError(this, "No parseable expressions in setting key fields");
  if (names.size() < values.size()) RaiseAdsError(this, "Too many values given for current index");
  // The field writes below need dsSetKey, and the earlier state is restored on both ways out.
  TDataSetState saved = SetTempState(dsSetKey);
  try {
    keys_.Fill(index, [this](TKeyBuffer& b) { InitKeyBuffer(b); }, [&] {
      for (size_t i = values.size(); i-- > 0;) FieldByName(names[i])->SetValue(values[i]);
    }).fieldCount = static_cast<Integer>(values.size());
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

// Turns a key buffer into the raw bytes that the seeks and range bounds pass with ADS_RAWKEY. Only
// FindNearest asks for a partial key.
std::vector<Byte> TAdsDataSet::BuildKey(KeyBuffer& buffer, bool partial) {
  std::vector<Byte> key;
  Check(BuildRawKey(indexHandle_, aceFieldDefs_, buffer.image.data(), buffer.given, partial, key));
  return key;
}

// Key search ----------------------------------------------------------------------------------

bool TAdsDataSet::FindKey(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  DoBeforeScroll();
  // Taken before the seek, which moves the engine's cursor; afterwards these could no longer tell
  // where to return.
  bool atEnd = Eof(), atStart = Bof(), empty = IsEmpty();
  UNSIGNED32 previous = empty ? 0 : BufferRecordNumber(ActiveBuffer());
  CursorPosChanged();
  std::vector<Byte> key = BuildKey(keys_[kiLookup], false);
  UNSIGNED16 found = 0;
  Check(AdsSeek(indexHandle_, key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY, ADS_HARDSEEK, &found));
  if (found) {
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
  }
  // The record that was current stays current.
  if (atEnd && !empty) {
    // An empty dataset may report both ends at once, so it is kept out of this branch and goes to
    // First instead.
    Last();
  } else if (atStart || empty) {
    First();
  } else {
    UNSIGNED32 result = AdsGotoRecord(cursor_, previous);
    // The engine no longer accepts the remembered record number, so the last record is taken
    // instead of raising an error.
    if (result == AE_INVALID_RECORD_NUMBER) Last();
    else Check(result);
  }
  return false;
}

void TAdsDataSet::FindNearest(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  DoBeforeScroll();
  CursorPosChanged();
  std::vector<Byte> key = BuildKey(keys_[kiLookup], true);
  UNSIGNED16 found = 0;
  // A soft seek stops at the next key when there is no exact match, so found is not looked at and
  // the resync does not ask for an exact record.
  Check(AdsSeek(indexHandle_, key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY, ADS_SOFTSEEK, &found));
  Resync(rmCenter);
  DoAfterScroll();
}

// Ranges ---------------------------------------------------------------------------------------

void TAdsDataSet::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues) {
  CheckBrowseMode();
  // The start is filled before the end is tried. If the end values are refused, this copy is put
  // back so the start does not change alone.
  const KeyBuffer savedStart = keys_[kiRangeStart];
  SetKeyFields(kiRangeStart, startValues);
  try {
    SetKeyFields(kiRangeEnd, endValues);
  } catch (...) {
    keys_[kiRangeStart] = savedStart;
    throw;
  }
  ApplyRange();
}

void TAdsDataSet::SetRangeStart() { SetKeyBuffer(kiRangeStart, true); }
void TAdsDataSet::SetRangeEnd() { SetKeyBuffer(kiRangeEnd, true); }
void TAdsDataSet::EditRangeStart() { SetKeyBuffer(kiRangeStart, false); }
void TAdsDataSet::EditRangeEnd() { SetKeyBuffer(kiRangeEnd, false); }

// Opens a key buffer for editing through the fields, until Post or Cancel. The Set methods start
// from an empty buffer, the Edit methods from what it holds. Nothing reaches the engine until
// ApplyRange.
void TAdsDataSet::SetKeyBuffer(KeyIndex index, bool clear) {
  CheckBrowseMode();
  if (indexHandle_ == cursor_ || indexHandle_ == AdsNoHandle) RaiseAdsError(this, "Index is not set.");
  KeyBuffer& buffer = keys_.BeginEdit(index, clear, [this](TKeyBuffer& b) { InitKeyBuffer(b); });
  SetState(dsSetKey);
  // Starts the dataset's modified flag from the buffer's own, since Post hands that flag back
  // through PostEdit. An edit that changes nothing thus keeps the buffer's earlier mark.
  SetModified(buffer.modified);
  DataEvent(deDataSetChange, nullptr);
}

// The dsSetKey ends of Post and Cancel read as TTable's (platform/dbtables/TableKeys.cpp), which
// says why the two stay apart.
void TAdsDataSet::Post() {
  if (State() != dsSetKey) {
    // Set only while the inherited Post runs, for an inserted record whose buffer is flagged
    // bfEOF, and cleared whether or not the post succeeds.
    postingAppend_ = State() == dsInsert && ActiveBuffer() && GetBookmarkFlag(ActiveBuffer()) == bfEOF;
    try {
      TDataSet::Post();
    } catch (...) {
      postingAppend_ = false;
      throw;
    }
    postingAppend_ = false;
    return;
  }
  // Comes before Modified() is read, so that edits still pending in controls count.
  UpdateRecord();
  keys_.PostEdit(Modified());
  SetState(dsBrowse);
  DataEvent(deDataSetChange, nullptr);
}

void TAdsDataSet::Cancel() {
  if (State() != dsSetKey) {
    TDataSet::Cancel();
    return;
  }
  keys_.CancelEdit();
  SetState(dsBrowse);
  DataEvent(deDataSetChange, nullptr);
}

void TAdsDataSet::ApplyRange() {
  CheckBrowseMode();
  // Moves to the first record only if the range changed. Applying the same range twice leaves the
  // position alone.
  if (SetCursorRange()) First();
}

// Compares the requested bounds with those in force and returns false if both pairs are equal. A
// range and a text scope use the same engine bounds, so an active scope rules a range out.
bool TAdsDataSet::SetCursorRange() {
  if (scoped_) RaiseAdsError(this, "Cannot set range on table when there is an active scope.");
  if (keys_[kiRangeStart] == keys_[kiCurRangeStart] &&
      keys_[kiRangeEnd] == keys_[kiCurRangeEnd])
    return false;
  if (keys_[kiRangeStart].modified) {
    std::vector<Byte> key = BuildKey(keys_[kiRangeStart], false);
    Check(AdsSetScope(indexHandle_, ADS_TOP, key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY));
    // Copied only after the engine took the bound. After a failure the two still differ, so a
    // retry is not mistaken for an unchanged range.
    keys_[kiCurRangeStart] = keys_[kiRangeStart];
  }
  if (keys_[kiRangeEnd].modified) {
    std::vector<Byte> key = BuildKey(keys_[kiRangeEnd], false);
    Check(AdsSetScope(indexHandle_, ADS_BOTTOM, key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY));
    keys_[kiCurRangeEnd] = keys_[kiRangeEnd];
  }
  return true;
}

void TAdsDataSet::CancelRange() {
  CheckBrowseMode();
  // Puts the engine on the active record first, so that the resync after the range is lifted reads
  // around that record.
  UpdateCursorPos();
  if (ResetCursorRange()) Resync(0);
}

bool TAdsDataSet::ResetCursorRange() {
  // The engine's bounds belong to the scope here and are left in place; true still makes
  // CancelRange resync.
  if (scoped_) return true;
  // Must precede the line below, which reads the buffers.
  if (!keys_.Allocated()) return false;
  if (!keys_[kiCurRangeStart].modified && !keys_[kiCurRangeEnd].modified) return false;
  Check(AdsClearAllScopes(cursor_));
  UNSIGNED16 atEnd = 0, atStart = 0;
  Check(AdsAtEOF(cursor_, &atEnd));
  Check(AdsAtBOF(cursor_, &atStart));
  // At both ends at once means the range held no records. With the bounds gone there may be some,
  // so the cursor moves to the top.
  if (atEnd && atStart) Check(AdsGotoTop(indexHandle_));
  InitKeyBuffer(keys_[kiCurRangeStart]);
  InitKeyBuffer(keys_[kiCurRangeEnd]);
  // The range being asked for goes too, so the same range may be set again later.
  InitKeyBuffer(keys_[kiRangeStart]);
  InitKeyBuffer(keys_[kiRangeEnd]);
  return true;
}

// Scopes -----------------------------------------------------------------------------------------

void TAdsDataSet::SetScopeBegin(const String& value) {
  // A text of 256 is accepted, 257 is not. The text is only stored here; ActivateScope sends it,
  // so a change made while scoped takes effect when Scoped is next turned off and on.
  if (value.size() > ScopeTextLimit) RaiseAdsError(this, "Scope text length exceeded 256");
  scopeBegin_ = value;
}

void TAdsDataSet::SetScopeEnd(const String& value) {
  if (value.size() > ScopeTextLimit) RaiseAdsError(this, "Scope text length exceeded 256");
  scopeEnd_ = value;
}

// On an open dataset this changes the engine's bounds and finds a record to stand on; on a closed
// one it only records the flag.
void TAdsDataSet::SetScoped(bool value) {
  if (value == scoped_) return;
  if (cursor_ != AdsNoHandle && Active()) {
    UNSIGNED32 remembered = IsEmpty() ? 0 : BufferRecordNumber(ActiveBuffer());
    if (value) {
      ActivateScope();
      // Set after the activation, so that an error there leaves Scoped false.
      scoped_ = true;
      UNSIGNED16 visible = 0;
      UNSIGNED32 result = AdsIsRecordVisible(indexHandle_, &visible);
      // Having no current record is not an error here: visible stays 0 and First is called.
      if (result != AE_NO_CURRENT_RECORD) Check(result);
      if (visible) Resync(0);
      else First();
    } else {
      DeactivateScope();
      scoped_ = false;
      UNSIGNED16 atEnd = 0, atStart = 0;
      Check(AdsAtEOF(cursor_, &atEnd));
      Check(AdsAtBOF(cursor_, &atStart));
      if (atEnd && atStart) {
        First();
      } else {
        UNSIGNED32 result = AdsGotoRecord(cursor_, remembered);
        // The remembered record cannot be reached any more, so the cursor steps on by one from
        // where it is.
        if (result == AE_INVALID_RECORD_NUMBER) Check(AdsSkip(indexHandle_, 1));
        else Check(result);
        Resync(0);
      }
    }
    return;
  }
  scoped_ = value;
}

void TAdsDataSet::ActivateScope() {
  if (indexHandle_ == cursor_) RaiseAdsError(this, "Cannot activate scope when there is no active index.");
  UNSIGNED8 key[ScopeTextLimit + 1] = {};
  UNSIGNED16 len = ScopeTextLimit;
  // The engine does not say whether a bound came from a range or a scope. As scoped_ is still
  // false here, a bound already present is taken for a range.
  bool ranged = AdsGetScope(indexHandle_, ADS_TOP, key, &len) == AE_SUCCESS;
  // The call writes the key length back into len, so it is reset before the buffer is offered
  // again.
  len = ScopeTextLimit;
  ranged = ranged || AdsGetScope(indexHandle_, ADS_BOTTOM, key, &len) == AE_SUCCESS;
  if (ranged) RaiseAdsError(this, "Cannot activate scope when there is an active range.");
  // An empty text leaves its end open. The texts go as string keys, unlike the raw keys of a
  // range.
  if (!scopeBegin_.empty())
    Check(AdsSetScope(indexHandle_, ADS_TOP, reinterpret_cast<const UNSIGNED8*>(scopeBegin_.data()),
                      static_cast<UNSIGNED16>(scopeBegin_.size()), ADS_STRINGKEY));
  if (!scopeEnd_.empty())
    Check(AdsSetScope(indexHandle_, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>(scopeEnd_.data()),
                      static_cast<UNSIGNED16>(scopeEnd_.size()), ADS_STRINGKEY));
}

void TAdsDataSet::DeactivateScope() {
  if (indexHandle_ == cursor_ || indexHandle_ == AdsNoHandle) return;
  for (UNSIGNED16 which : {ADS_TOP, ADS_BOTTOM}) {
    UNSIGNED32 result = AdsClearScope(indexHandle_, which);
    // An end that was left open has no scope to clear, so that result is accepted.
    if (result != AE_NO_SCOPE) Check(result);
  }
}

// Asks the engine rather than scoped_, so a range counts as well. One bound at either end is
// enough.
bool TAdsDataSet::HasScope() const {
  if (indexHandle_ == cursor_ || indexHandle_ == AdsNoHandle) return false;
  UNSIGNED8 key[ScopeTextLimit + 1] = {};
  UNSIGNED16 len = ScopeTextLimit;
  UNSIGNED32 result = AdsGetScope(indexHandle_, ADS_TOP, key, &len);
  if (result == AE_NO_SCOPE) {
    len = ScopeTextLimit;
    result = AdsGetScope(indexHandle_, ADS_BOTTOM, key, &len);
  }
  if (result == AE_NO_SCOPE) return false;
  Check(result);
  return true;
}

// Master-detail ----------------------------------------------------------------------------------

TDataSource* TAdsDataSet::MasterSource() const { return masterLink_->DataSource(); }

// Follows the chain of masters from the proposed source. If B already takes its master from A,
// giving A a source on B leads from B back to A and raises the error.
void TAdsDataSet::CheckCircularDataLink(TDataSource* value) {
  for (TDataSet* master = value ? value->DataSet() : nullptr; master;) {
    if (master == this) RaiseAdsError(this, "Circular Data Link");
    TDataSource* next = master->GetDataSource();
    master = next ? next->DataSet() : nullptr;
  }
}

void TAdsDataSet::SetMasterSource(TDataSource* value) {
  // Checked first, so that a refused source leaves the present link as it was.
  CheckCircularDataLink(value);
  if (value) FreeNotification(value);
  masterLink_->SetDataSource(value);
  if (!value) {
    // Dropping the source drops the field names too, so MasterChanged has nothing to apply.
    masterFields_.clear();
    masterLink_->SetFieldNames(String());
  }
}

void TAdsDataSet::SetMasterFields(const String& value) {
  masterLink_->SetFieldNames(value);
  masterFields_ = value;
}

void TAdsDataSet::MasterChanged(TObject*) {
  if (Active() && !masterFields_.empty()) ApplyMasterRange();
}

void TAdsDataSet::MasterDisabled(TObject*) {
  if (Active()) CancelRange();
}

void TAdsDataSet::DoOnNewRecord() {
  if (masterLink_->Active()) {
    const std::vector<TField*>& masters = masterLink_->Fields();
    for (size_t i = 0; i < masters.size(); ++i) {
      // Master field i pairs with index segment i, so MasterFields must follow the order of the
      // index's segments.
      String segment = SegmentFieldName(static_cast<UNSIGNED16>(i));
      if (segment.empty()) RaiseAdsError(this, "Internal Error: GetSegmentFieldNum : No Active Index");
      FieldByName(segment)->SetValue(masters[i]->Value());
    }
  }
  // Called last, so that an OnNewRecord handler sees the master's values and can change them.
  TDataSet::DoOnNewRecord();
}

void TAdsDataSet::ApplyMasterRange() {
  CheckBrowseMode();
  SetMasterKeys();
  // ApplyRange compares the keys, so a master change that leaves the linked values alone does not
  // rewind the detail.
  ApplyRange();
}

// Like SetKeyFields, but it takes the names from the index handle's segments, so it does not
// depend on GetIndexFieldList having a list.
void TAdsDataSet::SetMasterKeys() {
  const std::vector<TField*>& masters = masterLink_->Fields();
  TDataSetState saved = SetTempState(dsSetKey);
  try {
    keys_.Fill(kiRangeStart, [this](TKeyBuffer& b) { InitKeyBuffer(b); }, [&] {
      for (size_t i = 0; i < masters.size(); ++i) {
        String segment = SegmentFieldName(static_cast<UNSIGNED16>(i));
        if (segment.empty()) RaiseAdsError(this, "Internal Error: GetSegmentFieldNum : No Active Index");
        FieldByName(segment)->SetValue(masters[i]->Value());
      }
    }).fieldCount = static_cast<Integer>(masters.size());
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  // Equal bounds keep just the detail records that match the master. The copy is reached only when
  // the start was filled without error.
  keys_[kiRangeEnd] = keys_[kiRangeStart];
}
