// The table's keys: key buffers edited through the fields, key searches, ranges and the
// master link's range.
#include "platform/data/DataSource.h"
#include "platform/dbtables/EngineKeys.h"
#include "platform/dbtables/Table.h"
#include "platform/runtime/Strings.h"

// Key buffers -------------------------------------------------------------------------------------

void TTable::InitKeyBuffer(KeyBuffer& buffer) {
  // The buffer gets the size of a record and the engine's field count, because a key is edited as
  // a record image plus one given entry for each engine field.
  Check(TKeyBuffers::Clear(buffer, Handle(), RecordSize(), EngineFields().Count()));
}

TTable::KeyBuffer& TTable::Key(KeyIndex index) {
  // The buffers exist from the cursor's preparation on, before the dataset is active.
  if (!keys_.Allocated()) DatabaseError(DBMessages::DataSetClosed, Name());
  return keys_[index];
}

// Answers false while the buffers do not exist, where Key would raise, so it can be asked before
// the cursor is prepared.
bool TTable::RangeEndChanged() const {
  return keys_.Allocated() && keys_[kiRangeEnd].modified;
}

bool TTable::RangeStartChanged() const {
  return keys_.Allocated() && keys_[kiRangeStart].modified;
}

// With the natural order in force, OrderHandle answers the table's own handle, so equal handles
// mean there is no index to build a key for.
void TTable::CheckIndexed() const {
  if (OrderHandle() == Handle()) DatabaseError("No index is in force: keys need an index", Name());
}

// In dsSetKey the fields read and write the edited key buffer's image instead of a row. This is
// what lets SetKeyFields fill a key with plain SetValue calls.
TRecordBuffer TTable::GetActiveRecBuf() const {
  if (State() == dsSetKey) return const_cast<Byte*>(keys_.Edited().image.data());
  return TDBDataSet::GetActiveRecBuf();
}

// Keeps what was given for the field beside the image; BuildKey passes both on to BuildRawKey.
void TTable::KeyFieldWritten(Integer fieldIndex, UNSIGNED16 given) {
  keys_.Edited().given[static_cast<size_t>(fieldIndex)] = given;
}

// The checks come before BeginEdit, so a table without an index or without buffers raises with its
// keys and state untouched.
void TTable::EnterKeyState(KeyIndex index, bool clear) {
  CheckBrowseMode();
  CheckIndexed();
  Key(index);  // raises while the buffers are not there
  KeyBuffer& buffer = keys_.BeginEdit(index, clear, [this](TKeyBuffer& b) { InitKeyBuffer(b); });
  SetState(dsSetKey);
  // Takes over the buffer's own flag: Post hands Modified() to PostEdit, so an EditKey that
  // changes nothing still ends with the flag the key had before.
  SetModified(buffer.modified);
  DataEvent(deDataSetChange, nullptr);
}

// The Set calls start from a cleared buffer; the Edit calls keep the values already there, so that
// single fields can be changed.
void TTable::SetKey() { EnterKeyState(kiLookup, true); }
void TTable::EditKey() { EnterKeyState(kiLookup, false); }
void TTable::SetRangeStart() { EnterKeyState(kiRangeStart, true); }
void TTable::SetRangeEnd() { EnterKeyState(kiRangeEnd, true); }
void TTable::EditRangeStart() { EnterKeyState(kiRangeStart, false); }
void TTable::EditRangeEnd() { EnterKeyState(kiRangeEnd, false); }

// Post and Cancel end a key edit as TAdsDataSet's do (adsdb/AdsDataSetKeys.cpp): the key buffers
// are the shared TKeyBuffers, but leaving dsSetKey is a state change only the dataset itself may
// make (TDataSet::SetState is protected), and the two datasets share no base below TDataSet.
void TTable::Post() {
  if (State() != dsSetKey) {
    TDBDataSet::Post();
    return;
  }
  // Must run while the state is still dsSetKey: a field written now lands in the key buffer
  // through GetActiveRecBuf, not in the current row.
  UpdateRecord();
  keys_.PostEdit(Modified());
  SetState(dsBrowse);
  DataEvent(deDataSetChange, nullptr);
}

void TTable::Cancel() {
  if (State() != dsSetKey) {
    TDBDataSet::Cancel();
    return;
  }
  keys_.CancelEdit();
  SetState(dsBrowse);
  DataEvent(deDataSetChange, nullptr);
}

// Fills a key buffer from values for the leading fields of the index in force; on a value that
// does not convert, the buffer and the state stay as they were.
void TTable::SetKeyFields(KeyIndex index, const std::vector<Variant>& values) {
  CheckIndexed();
  std::vector<String> names = SplitFieldList(IndexFieldList());
  // Fewer values than fields are accepted and fill the leading ones. On an index over DEPT and
  // CODE, one value fills DEPT, two fill both and three raise.
  if (values.size() > names.size())
    DatabaseError("Too many key values: the index in force has " + std::to_string(names.size()) + " fields", Name());
  Key(index);  // raises while the buffers are not there
  // Sends the SetValue calls below into the key buffer. Both ways out of the fill restore the
  // saved state.
  TDataSetState savedState = SetTempState(dsSetKey);
  try {
    keys_.Fill(index, [this](TKeyBuffer& b) { InitKeyBuffer(b); }, [&] {
      for (size_t i = 0; i < values.size(); ++i) {
        TField* field = FieldByName(names[i]);
        try {
          field->SetValue(values[i]);
        } catch (const EDatabaseError&) {
          // A database error passes unchanged; other exceptions are turned into one that names the
          // field.
          throw;
        } catch (const Exception& e) {
          DatabaseError("Key value for field '" + field->FieldName() + "' does not convert: " + e.Message(), Name());
        }
      }
    });
  } catch (...) {
    RestoreState(savedState);
    throw;
  }
  RestoreState(savedState);
}

// Of the callers here, only a nearest search asks for a partial key; exact searches and range ends
// pass false.
std::vector<Byte> TTable::BuildKey(KeyBuffer& buffer, bool partial) {
  std::vector<Byte> key;
  Check(BuildRawKey(OrderHandle(), EngineFields(), buffer.image.data(), buffer.given, partial, key));
  return key;
}

// Key searches ------------------------------------------------------------------------------------

bool TTable::SeekKey(KeyBuffer& buffer, bool nearest) {
  CheckIndexed();
  DoBeforeScroll();
  // The position is noted before the seek, which moves the engine's cursor, so that a failed exact
  // search can go back to it.
  const bool atEnd = Eof(), atStart = Bof(), empty = IsEmpty();
  const UNSIGNED32 previous = empty ? 0 : RecordNumberOf(ActiveBuffer());
  std::vector<Byte> key = BuildKey(buffer, nearest);
  CursorPosChanged();
  UNSIGNED16 found = 0;
  Check(AdsSeek(OrderHandle(), key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY,
                nearest ? ADS_SOFTSEEK : ADS_HARDSEEK, &found));
  // A nearest search shows the row it landed on even without an exact match, and still answers
  // false then.
  if (found || nearest) {
    Resync(rmCenter);
    DoAfterScroll();
    return found != 0;
  }
  // Not found: the record that was current stays current.
  if (atEnd && !empty) {
    // Going back by record number would not bring back the end position, so Last does it. On a
    // single row that is both first and last, this branch wins over First.
    Last();
  } else if (atStart || empty) {
    First();
  } else {
    UNSIGNED32 result = AdsGotoRecord(Handle(), previous);
    // The earlier record can no longer be reached by its number, so the last row becomes current
    // instead of an error being raised.
    if (result == AE_INVALID_RECORD_NUMBER) Last();
    else Check(result);
  }
  return false;
}

bool TTable::GotoKey() {
  CheckBrowseMode();
  return SeekKey(Key(kiLookup), false);
}

void TTable::GotoNearest() {
  CheckBrowseMode();
  SeekKey(Key(kiLookup), true);
}

bool TTable::FindKey(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  return GotoKey();
}

void TTable::FindNearest(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  GotoNearest();
}

// Ranges ------------------------------------------------------------------------------------------

bool TTable::SetCursorRange() {
  KeyBuffer &start = keys_[kiRangeStart], &end = keys_[kiRangeEnd];
  // The wanted range is already on the cursor: the scopes stay, and the false answer keeps
  // ApplyRange from moving to the first row.
  if (start == keys_[kiCurRangeStart] && end == keys_[kiCurRangeEnd]) return false;
  // Both scopes go first, because an end whose buffer is not modified sets none below and would
  // otherwise keep its old limit. With only a start given, the range is open at the bottom.
  Check(AdsClearAllScopes(Handle()));
  if (start.modified) {
    std::vector<Byte> key = BuildKey(start, false);
    Check(AdsSetScope(OrderHandle(), ADS_TOP, key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY));
  }
  if (end.modified) {
    std::vector<Byte> key = BuildKey(end, false);
    Check(AdsSetScope(OrderHandle(), ADS_BOTTOM, key.data(), static_cast<UNSIGNED16>(key.size()), ADS_RAWKEY));
  }
  // These copies are what the next call compares with to see whether the range changed.
  keys_[kiCurRangeStart] = start;
  keys_[kiCurRangeEnd] = end;
  return true;
}

bool TTable::ResetCursorRange() {
  if (!keys_.Allocated()) return false;
  bool had = keys_[kiCurRangeStart].modified || keys_[kiCurRangeEnd].modified;
  if (had) Check(AdsClearAllScopes(Handle()));
  // The edited ends are cleared along with the applied ones, so a later ApplyRange does not bring
  // the cancelled range back.
  for (KeyIndex index : {kiCurRangeStart, kiCurRangeEnd, kiRangeStart, kiRangeEnd}) InitKeyBuffer(keys_[index]);
  return had;
}

void TTable::ApplyRange() {
  CheckBrowseMode();
  CheckIndexed();
  if (SetCursorRange()) First();
}

void TTable::CancelRange() {
  CheckBrowseMode();
  // Puts the engine's cursor on the current row before the scopes go, so that Resync refills the
  // buffers around that row.
  UpdateCursorPos();
  if (ResetCursorRange()) Resync(0);
}

void TTable::SetRange(const std::vector<Variant>& startValues, const std::vector<Variant>& endValues) {
  CheckBrowseMode();
  // When the end values fail to convert, the start goes back to this copy, so a failed SetRange
  // does not leave a new start paired with an old end.
  KeyBuffer savedStart = Key(kiRangeStart);
  SetKeyFields(kiRangeStart, startValues);
  try {
    SetKeyFields(kiRangeEnd, endValues);
  } catch (...) {
    keys_[kiRangeStart] = savedStart;
    throw;
  }
  ApplyRange();
}

void TTable::ResetCurrentRange() {
  if (!keys_.Allocated()) return;
  InitKeyBuffer(keys_[kiCurRangeStart]);
  InitKeyBuffer(keys_[kiCurRangeEnd]);
}

// Master link -------------------------------------------------------------------------------------

void TTable::SetMasterSource(TDataSource* value) {
  CheckCircularLink(value);
  // Asks to be told through Notification when the source is destroyed.
  if (value) FreeNotification(value);
  masterLink_->SetDataSource(value);
}

void TTable::SetMasterFields(const String& value) { masterLink_->SetFieldNames(value); }

void TTable::MasterChanged(TObject*) {
  if (!Active()) return;
  CheckBrowseMode();
  ApplyMasterRange();
  // Runs even when the range did not change, because ApplyMasterRange may have just switched
  // between showing rows and showing none.
  First();
}

void TTable::MasterDisabled(TObject*) {
  if (!Active()) return;
  // Lifted before CancelRange, whose Resync should find the rows visible again.
  SetShowNothing(false);
  CancelRange();
}

// The range of the master's values on the index's leading fields; an empty master shows no rows.
void TTable::ApplyMasterRange() {
  TDataSet* master = masterLink_->DataSet();
  const bool empty = !master || !master->Active() || master->IsEmpty();
  SetShowNothing(empty);
  if (empty) return;
  std::vector<Variant> values;
  for (TField* field : masterLink_->Fields()) values.push_back(field->Value());
  // Equal start and end values leave just the rows that match the master: for a master value D1 on
  // DEPT, both ends are D1.
  SetKeyFields(kiRangeStart, values);
  SetKeyFields(kiRangeEnd, values);
  SetCursorRange();
}

void TTable::DoOnNewRecord() {
  if (masterLink_->Active() && !masterLink_->Fields().empty()) {
    std::vector<String> names = SplitFieldList(IndexFieldList());
    const std::vector<TField*>& masters = masterLink_->Fields();
    if (names.size() < masters.size()) DatabaseError("The index in force has fewer fields than MasterFields", Name());
    // Master field i fills index field i, the same pairing as in ApplyMasterRange, so a new detail
    // row falls inside its master's range. The inherited call comes afterwards and finds these
    // fields filled.
    for (size_t i = 0; i < masters.size(); ++i) FieldByName(names[i])->SetValue(masters[i]->Value());
  }
  TDBDataSet::DoOnNewRecord();
}
