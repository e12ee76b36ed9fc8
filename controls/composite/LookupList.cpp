// The lookup list and the drop-down grid of LookupList.h: key fields, the current choice,
// positioning the lookup table, highlighting, keys, mouse and focus.
#include "controls/composite/LookupList.h"

#include <QtWidgets/QWidget>

#include "controls/composite/LookupCombo.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/LookupLines.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ScrollBars.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"

#include <optional>

namespace {

// A missing field reads as an empty string, so a list with one key field carries empty second and
// third values.
String LookupListFieldKey(TField* Field) { return Field ? Field->AsString() : String(); }

}  // namespace

// An empty string gives no names at all instead of one blank name. "A; B" gives "A" and "B", since
// the blanks around each name are trimmed.
std::vector<String> SplitLookupFieldNames(const String& Names) {
  if (Names.empty()) return {};
  std::vector<String> names = SplitSettingLine(Names, ';');
  for (String& name : names) name = Trim(name);
  return names;
}

String LookupErrors::KeyFieldNotFound(const String& LookupField) { return "Field '" + LookupField + "' not found"; }

// The grid's option set is built anew each time, with row selection always in it, so grid options
// set by other means do not survive a change of the list's options.
TwwDBGridOptions LookupListGridOptions(TwwDBLookupListOptions Options) {
  TwwDBGridOptions result{dgRowSelect};
  if (Options.Contains(loColLines)) result.Include(dgColLines);
  if (Options.Contains(loRowLines)) result.Include(dgRowLines);
  if (Options.Contains(loTitles)) result.Include(dgTitles);
  return result;
}

// Finds the lookup record whose key fields hold Values: through an index leading with those
// fields when the table has one, else by walking the records.
bool FindLookupRecordByKeys(TDataSet* DataSet, const std::vector<String>& FieldNames,
                            const std::vector<String>& Values) {
  if (!DataSet || !DataSet->Active() || FieldNames.empty()) return false;
  std::vector<TField*> fields;
  for (const String& name : FieldNames) {
    TField* field = DataSet->FindField(name);
    if (!field) return false;
    fields.push_back(field);
  }
  // Fields and values are paired by position and the longer list is cut: three names with two
  // values compare just the first two fields.
  const size_t count = std::min(fields.size(), Values.size());
  auto matches = [&] {
    for (size_t i = 0; i < count; ++i)
      if (!SameText(fields[i]->AsString(), Values[i])) return false;
    return true;
  };
  // A table that already stands on a matching record is left where it is, which spares an index
  // change and a move.
  if (!DataSet->IsEmpty() && matches()) return true;
  String joined;
  for (size_t i = 0; i < count; ++i) joined += (i ? ";" : "") + FieldNames[i];
  if (auto* table = dynamic_cast<TTable*>(DataSet)) {
    SetIndexForFields(table, joined);
    // The index is requested first and then checked. If it leads with the fields, the key search
    // alone decides the result, and a miss there does not fall back to walking the records.
    if (FieldsMapToIndex(table, joined, false)) {
      std::vector<Variant> keys(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(count));
      return FindKeyValues(table, keys);
    }
  }
  // The walk leaves the table on the match, but goes back to this bookmark when nothing matches.
  // Controls are disabled meanwhile so that bound controls do not follow each step, and every way
  // out enables them again.
  const TBookmark start = DataSet->GetBookmark();
  DataSet->DisableControls();
  try {
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
      if (matches()) {
        DataSet->EnableControls();
        return true;
      }
    DataSet->GotoBookmark(start);
  } catch (...) {
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
  return false;
}

// --- TwwDBLookupList -------------------------------------------------------------------------

TwwDBLookupList::TwwDBLookupList(TComponent* AOwner) : TwwCustomDBGrid(AOwner) {
  // The list has two data connections: recordLink_ leads to the field that receives the choice,
  // and lookupSource_ supplies the rows shown.
  recordLink_ = std::make_unique<TFieldDataLink>();
  recordLink_->OnDataChange = TNotifyEvent(this, &TwwDBLookupList::RecordDataChange);
  recordLink_->OnUpdateData = TNotifyEvent(this, &TwwDBLookupList::RecordUpdateData);
  recordLink_->OnActiveChange = TNotifyEvent(this, &TwwDBLookupList::RecordActiveChange);
  lookupSource_ = new TDataSource(this);
  lookupSource_->FreeNotification(this);
  // The qualified call is needed: this class's own SetDataSource sets the record's source, while
  // the grid's version sets where the rows come from.
  TwwCustomDBGrid::SetDataSource(lookupSource_);
  // The list keeps its widths to itself and fills its width with the last column.
  syncColWidths_ = false;
  SetOptions(LookupListGridOptions(listOptions_));
  SetFixedCols(0);
  SetFixedRows(0);
  SetWidth(121);
  SetHeight(97);
  // The display field is named by the first Selected line, however the lines are changed.
  if (auto* lines = dynamic_cast<TStringList*>(Selected()))
    lines->SetOnChange([this](TObject*) {
      // Passing false keeps a missing key field from raising an error while the lines are being
      // changed.
      if (DataLink()->Active()) BuildKeyFields(false);
    });
}

TwwDBLookupList::~TwwDBLookupList() {
  // The handlers point back to this list, so they are detached before the link is destroyed and
  // cannot run on a list that is being torn down.
  if (auto* lines = dynamic_cast<TStringList*>(Selected())) lines->SetOnChange(nullptr);
  recordLink_->OnDataChange = nullptr;
  recordLink_->OnUpdateData = nullptr;
  recordLink_->OnActiveChange = nullptr;
  recordLink_.reset();
}

// Inside a combo the combo's link stands in for the list's own, so editing state, read-only state
// and field name all come from there. The methods below go through this one instead of using
// recordLink_ directly.
TFieldDataLink* TwwDBLookupList::RecordLink() const {
  return combo_ ? combo_->DataLink() : recordLink_.get();
}

TDataSet* TwwDBLookupList::LookupTable() const { return lookupSource_ ? lookupSource_->DataSet() : nullptr; }

// Record and lookup rows must come from different datasets, because moving to a row in the list
// would otherwise move the record being edited.
void TwwDBLookupList::CheckNotRecordDataSet(TDataSet* LookupDataSet, TDataSource* RecordSource) const {
  if (LookupDataSet && RecordSource && RecordSource->DataSet() == LookupDataSet)
    throw EInvalidOperation(LookupErrors::DuplicateSource);
}

void TwwDBLookupList::SetLookupTable(TComponent* Value) {
  if (!lookupSource_) {
    MessageDlg(LookupErrors::NoLookupSource, mtInformation, TMsgDlgButtons{mbOK});
    return;
  }
  auto* dataSet = dynamic_cast<TDataSet*>(Value);
  if (Value && !dataSet) throw EInvalidOperation(LookupErrors::NotADataSet);
  CheckNotRecordDataSet(dataSet, DataSource());
  CheckNotRecordDataSet(dataSet, RecordLink()->DataSource());
  SetLookupSourceDataSet(dataSet);
}

void TwwDBLookupList::SetLookupSourceDataSet(TDataSet* Value) {
  if (lookupSource_->DataSet() == Value) return;
  // Fields of the old table go with it.
  keyField_ = keyField2_ = keyField3_ = displayField_ = nullptr;
  lookupSource_->SetDataSet(Value);
  LookupChanged();
}

void TwwDBLookupList::SetLookupField(const String& Value) {
  if (lookupField_ == Value) return;
  lookupField_ = Value;
  LookupChanged();
}

void TwwDBLookupList::SetListOptions(TwwDBLookupListOptions Value) {
  if (listOptions_ == Value) return;
  listOptions_ = Value;
  SetOptions(LookupListGridOptions(Value));
}

TDataSource* TwwDBLookupList::DataSource() const { return RecordLink()->DataSource(); }

void TwwDBLookupList::SetDataSource(TDataSource* Value) {
  // Refuses the list's own lookup source and also any other source that shows the same dataset.
  // Null is accepted and detaches the record.
  if (Value && (Value == lookupSource_ || (LookupTable() && Value->DataSet() == LookupTable())))
    throw EInvalidOperation(LookupErrors::DuplicateSource);
  RecordLink()->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

String TwwDBLookupList::DataField() const { return RecordLink()->FieldName(); }
void TwwDBLookupList::SetDataField(const String& Value) { RecordLink()->SetFieldName(Value); }
bool TwwDBLookupList::ReadOnly() const { return RecordLink()->ReadOnly(); }
void TwwDBLookupList::SetReadOnly(bool Value) { RecordLink()->SetReadOnly(Value); }

// The fields are resolved first, so a missing first key field raises before the old values are
// cleared. After that a standalone list reads its value again from the record, while in a combo's
// grid RecordDataChange returns at once and the values stay empty here.
void TwwDBLookupList::LookupChanged() {
  BuildKeyFields(true);
  LayoutChanged();
  lookupValue_.clear();
  lookupValue2_.clear();
  lookupValue3_.clear();
  RecordDataChange(nullptr);
}

bool TwwDBLookupList::ComboLookupFieldBound() const { return combo_ && combo_->IsLookupFieldBound(); }

// Resolves the names in LookupField to at most three key fields and picks the display field. When
// the lookup side is inactive, or there is no name or table, all four pointers stay null, which is
// why other methods test keyField_ before they use it.
void TwwDBLookupList::BuildKeyFields(bool RaiseIfMissing) {
  keyField_ = keyField2_ = keyField3_ = displayField_ = nullptr;
  keyCount_ = 0;
  TDataSet* table = LookupTable();
  if (!DataLink()->Active() || lookupField_.empty() || !table) return;
  const std::vector<String> names = SplitLookupFieldNames(lookupField_);
  keyField_ = table->FindField(names[0]);
  if (!keyField_ && RaiseIfMissing) throw EInvalidOperation(LookupErrors::KeyFieldNotFound(lookupField_));
  if (names.size() > 1) keyField2_ = table->FindField(names[1]);
  if (names.size() > 2) keyField3_ = table->FindField(names[2]);
  keyCount_ = keyField3_ ? 3 : keyField2_ ? 2 : 1;
  if (ComboLookupFieldBound()) {
    TDataSet* recordSet = combo_->DataLink()->DataSet();
    if (Selected()->Count() == 0)
      displayField_ = table->FindField(GetLookupDisplayField(recordSet, combo_->DataField()));
    std::vector<TwwLookupLink> links;
    // For a bound lookup field, the links in its definition replace the key fields found by name,
    // position by position. Links after the third are ignored.
    if (ParseLookupLinks(GetLookupLink(recordSet, combo_->DataField()), links)) {
      TField** keys[] = {&keyField_, &keyField2_, &keyField3_};
      for (size_t i = 0; i < links.size() && i < 3; ++i) *keys[i] = table->FindField(links[i].LookupField);
    }
  }
  if (!keyField_) return;
  if (Selected()->Count() > 0) {
    // The display field is the text before the first tab: a line "Name", tab, "30" gives Name. A
    // line without a tab names none, and the key field is then shown in its place.
    const String line = Selected()->Strings(0);
    const auto tab = line.find('\t');
    displayField_ = tab == String::npos ? nullptr : table->FindField(line.substr(0, tab));
  }
  if (!displayField_) displayField_ = keyField_;
}

void TwwDBLookupList::BuildFieldMap() {
  BuildKeyFields(false);
  if (!keyField_) return;
  TwwCustomDBGrid::BuildFieldMap();
  // If the base class found no columns, the key field becomes the one column, so that the list
  // still has something to show.
  if (GetFieldCount() == 0 && UseTFields()) DataLink()->AddFieldToMap(keyField_->FieldName());
}

void TwwDBLookupList::ApplyColumnWidthsAndTabStops() {
  TwwCustomDBGrid::ApplyColumnWidthsAndTabStops();
  const Integer columns = ColCount();
  if (columns <= 0) return;
  Integer sum = 0;
  // The last column takes the room that is left. Columns of 50 and 60 with column lines add up to
  // 112; in a client width of 200 that is below 185, so the last column gets 88. In a width of 120
  // it keeps its own width. A single column fills the list in either case.
  for (Integer i = 0; i + 1 < columns; ++i) sum += ColWidths(i) + (listOptions_.Contains(loColLines) ? 1 : 0);
  if (columns == 1 || sum < ClientWidth() - 15) SetColWidths(columns - 1, std::max<Integer>(ClientWidth() - sum, 1));
}

void TwwDBLookupList::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (ComponentState().Contains(csDestroying)) return;
  // A hidden list is not laid out again unless sizing_ asks for it.
  if (!Visible() && !sizing_) return;
  ApplyColumnWidthsAndTabStops();
}

void TwwDBLookupList::WMVScroll(TMessage& Message) {
  if (!Visible() || !DataLink()->Active()) return;
  TDataSet* table = LookupTable();
  const auto code = static_cast<WPARAM>(Message.WParam & 0xFFFF);
  if (code == SB_LINEUP) {
    // Moves to the record just above the top row, so the view scrolls by one line wherever the
    // active row is. With the active row at 2 the move is -3.
    table->MoveBy(-(DataLink()->ActiveRecord() + 1));
  } else if (code == SB_LINEDOWN) {
    // Moves to the record just below the last row: with 8 rows and the active one at 2, the move
    // is 6.
    table->MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
  } else {
    // A thumb jump gives no distance to shift valueRow_ by, so the row is forgotten and
    // HighlightCell finds it again if it is painted.
    if (code == SB_THUMBPOSITION) valueRow_ = -1;
    TwwCustomDBGrid::WMVScroll(Message);
  }
}

// --- the current choice ----------------------------------------------------------------------

String TwwDBLookupList::KeyValueOf(Integer Which) {
  if (combo_) return Which == 2 ? combo_->GetLookupValue2() : combo_->GetLookupValue3();
  TField* key = Which == 2 ? keyField2_ : keyField3_;
  TDataSet* recordSet = RecordLink()->DataSet();
  TField* field = key && recordSet ? recordSet->FindField(key->FieldName()) : nullptr;
  return field ? field->AsString() : String();
}

// Stores the three values without moving the lookup table or touching the display text.
void TwwDBLookupList::SetLookupValues(const String& V1, const String& V2, const String& V3) {
  lookupValue_ = V1;
  lookupValue2_ = V2;
  lookupValue3_ = V3;
}

void TwwDBLookupList::SetLookupValue(const String& Value) {
  HandleNeeded();
  if (RecordLink()->Active() && DataLink()->Active()) CheckNotRecordDataSet(LookupTable(), RecordLink()->DataSource());
  // An unchanged value is skipped, except when the grid stands on its first data row; there the
  // value is applied again.
  if ((Value == lookupValue_ && Row() != TitleOffset()) || !DataLink()->Active() || !keyField_) return;
  lookupValue_ = Value;
  valueRow_ = -1;
  // While DataChanged is passing on a change of the lookup table, the text is taken from the bound
  // field, so the table is not positioned again from inside its own notice.
  if (ComboLookupFieldBound() && syncCount_ > 0 && combo_->DataLink()->Field()) {
    displayValue_ = combo_->DataLink()->Field()->Text();
  } else if (keyField_ == displayField_) {
    displayValue_ = Value;
  } else if (!combo_ || combo_->PopupShowsValues()) {
    SyncLookupTable(false);
    displayValue_ = found_ && displayField_ ? displayField_->Text() : String();
  }
}

// Without a combo, a TTable is searched by its keys and any other dataset record by record.
bool TwwDBLookupList::UsesSequentialSearch() const {
  return combo_ ? combo_->UseSequentialSearch() : dynamic_cast<TTable*>(LookupTable()) == nullptr;
}

bool TwwDBLookupList::CaseSensitiveSearch() const {
  return combo_ && combo_->SeqSearchOptions().Contains(ssoCaseSensitive);
}

void TwwDBLookupList::SetSearchResult(bool Found) {
  if (combo_) combo_->NoteSearchResult(Found);
}

// Positions the lookup table on Value in the key field, with the record's second and third
// keys when there are key fields for them. The record-by-record search knows one field only,
// and first keys repeat: with more keys every dataset is searched by all of them.
bool TwwDBLookupList::PositionOnKey(const String& Value) {
  TDataSet* table = LookupTable();
  if (UsesSequentialSearch() && !keyField2_)
    return FindFieldValue(table, Value, keyField_->FieldName(), CaseSensitiveSearch(), mtExactMatch);
  std::vector<String> names{keyField_->FieldName()};
  std::vector<String> values{Value};
  if (keyField2_) {
    names.push_back(keyField2_->FieldName());
    values.push_back(KeyValueOf(2));
    if (keyField3_) {
      names.push_back(keyField3_->FieldName());
      values.push_back(KeyValueOf(3));
    }
  } else if (auto* wwTable = dynamic_cast<TwwTable*>(table); wwTable && wwTable->MasterSource() && combo_) {
    return combo_->FindLookupValue(Value, lookupField_, false);
  }
  return FindLookupRecordByKeys(table, names, values);
}

// The row is looked up by the present lookupValue_, not by Text, so the key must be set before
// this call. If the key has no row, Text is dropped and both values end up empty.
void TwwDBLookupList::SetDisplayValue(const String& Text) {
  if (!DataLink()->Active() || !displayField_ || !keyField_) return;
  if (displayValue_ == Text && Row() != TitleOffset()) return;
  valueRow_ = -1;
  const bool found = PositionOnKey(lookupValue_);
  SetSearchResult(found);
  displayValue_ = Text;
  if (keyField_ == displayField_) lookupValue_ = Text;
  else if (found) lookupValue_ = keyField_->AsString();
  if (!found) {
    displayValue_.clear();
    lookupValue_.clear();
  }
}

// Copies the text and all keys from the lookup table's current row, so the table must already
// stand on the chosen one. Click calls this once the move is done.
void TwwDBLookupList::TakeRowValues() {
  if (!displayField_ || !keyField_) return;
  displayValue_ = displayField_->Text();
  lookupValue_ = keyField_ == displayField_ ? displayValue_ : keyField_->AsString();
  lookupValue2_ = LookupListFieldKey(keyField2_);
  lookupValue3_ = LookupListFieldKey(keyField3_);
}

// --- positioning -----------------------------------------------------------------------------

bool TwwDBLookupList::LocateKeyValue() {
  if (!HandleAllocated() || lookupField_.empty() || !keyField_) return false;
  if (combo_ && !combo_->PopupShowsValues()) return false;
  // The record's field takes precedence over the stored value, which serves when no field is
  // bound.
  TField* recordField = RecordLink()->Field();
  return PositionOnKey(recordField ? recordField->AsString() : lookupValue_);
}

// Brings the lookup table to the current value and notes in found_ whether it has a row. With
// Reorder the table is also put into the combo's display order afterwards, and the combo is told
// the result.
void TwwDBLookupList::SyncLookupTable(bool Reorder) {
  TDataSet* table = LookupTable();
  if (!HandleAllocated() || !table || !table->Active() || !keyField_) return;
  if (combo_ && !combo_->PopupShowsValues()) return;
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  std::optional<TwwTable::TPositioning> positioning;
  // This object lives until the method ends, so it covers every move and early return below.
  // DataChanged tests the table's PositioningCount() before it calls back into the combo.
  if (wwTable) positioning.emplace(*wwTable);
  if (ComboLookupFieldBound()) {
    found_ = combo_->PositionLookupFieldTable();
    if (Reorder) combo_->OrderLookupTable(true);
    // For a lookup field the row decides the values: they are copied from it, or emptied with the
    // table on its first record when there is no row.
    if (found_) {
      SetLookupValues(LookupListFieldKey(keyField_), LookupListFieldKey(keyField2_), LookupListFieldKey(keyField3_));
    } else {
      table->First();
      SetLookupValues({}, {}, {});
      Repaint();
    }
    return;
  }
  if (combo_ && !lookupField_.empty()) combo_->OrderLookupTable(false);
  // A table in this state is having a search key filled in, so it is not moved now.
  if (table->State() == dsSetKey) return;
  // Without a record field, and with the key itself displayed, the combo's text is the value to
  // look for.
  if (combo_ && !RecordLink()->Field() && keyField_ == displayField_) {
    lookupValue_ = combo_->Text();
    displayValue_ = lookupValue_;
  }
  found_ = LocateKeyValue();
  if (Reorder) {
    SetSearchResult(found_);
    if (combo_) combo_->OrderLookupTable(true);
    // After a miss the list starts at the top. Without Reorder the table stays where the search
    // left it.
    if (!found_) table->First();
  }
}

// --- record link -----------------------------------------------------------------------------

void TwwDBLookupList::RecordDataChange(TObject*) {
  if (combo_) return;  // the combo's data link drives a drop-down grid
  TField* field = recordLink_->Field();
  if (!field || !DataLink()->Active()) return;
  // The second and third values may follow later, because PositionOnKey reads those keys from the
  // record itself and not from the stored values.
  SetLookupValue(field->AsString());
  if (keyField2_) lookupValue2_ = KeyValueOf(2);
  if (keyField3_) lookupValue3_ = KeyValueOf(3);
  Invalidate();
}

void TwwDBLookupList::RecordUpdateData(TObject*) {
  TField* field = recordLink_->Field();
  // An equal value is not written, so leaving the list without a new choice does not touch the
  // field.
  if (field && field->AsString() != lookupValue_) field->SetAsString(lookupValue_);
}

void TwwDBLookupList::RecordActiveChange(TObject*) {
  if (recordLink_->Active() && DataLink()->Active()) RecordDataChange(nullptr);
}

// Without a data source there is no record to protect and any row may be chosen. With one, the
// link must already be editing, so callers ask for Edit() first.
bool TwwDBLookupList::CanModify() {
  TFieldDataLink* link = RecordLink();
  return !link->DataSource() || link->Editing();
}

// --- grid hooks ------------------------------------------------------------------------------

void TwwDBLookupList::Loaded() {
  TwwCustomDBGrid::Loaded();
  // By now LookupTable and LookupField have both been streamed in, whatever their order, so the
  // key fields can be resolved.
  LookupChanged();
}

void TwwDBLookupList::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDBGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Once the source is going away, LookupTable() returns null and the field pointers are dropped
  // with it.
  if (AComponent == lookupSource_) {
    lookupSource_ = nullptr;
    keyField_ = keyField2_ = keyField3_ = displayField_ = nullptr;
  }
  if (recordLink_ && AComponent == recordLink_->DataSource()) recordLink_->SetDataSource(nullptr);
}

void TwwDBLookupList::LinkActiveChanged(bool Active) {
  // The fields may go when the dataset closes, so the pointers are dropped before the base class
  // reacts.
  if (!Active) keyField_ = keyField2_ = keyField3_ = displayField_ = nullptr;
  TwwCustomDBGrid::LinkActiveChanged(Active);
  if (DataLink()->Active()) {
    // The value is emptied first; otherwise SetLookupValue could take the record's key for
    // unchanged after a reopening and skip the positioning.
    SetLookupValue({});
    RecordDataChange(nullptr);
  }
}

void TwwDBLookupList::DataChanged() {
  TwwCustomDBGrid::DataChanged();
  TDataSet* table = LookupTable();
  // Only a lookup table that is a detail of some master follows the record by itself.
  auto* tableWithMaster = dynamic_cast<TTable*>(table);
  if (!combo_ || !tableWithMaster || !tableWithMaster->MasterSource()) return;
  if (table->State() != dsBrowse || combo_->DataField().empty() || combo_->ComponentState().Contains(csLoading))
    return;
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  if (!wwTable) {
    MessageDlg(LookupErrors::DetailNeedsLibraryTable, mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  // The combo's DataChange may move this same table and lead back here. The counter raised below
  // ends that loop at the second entry.
  if (wwTable->PositioningCount() != 0 || syncCount_ > 0) return;
  // Emptied so that the combo's value counts as new, even if the record still holds the same key.
  lookupValue_.clear();
  ++syncCount_;
  try {
    combo_->DataChange(nullptr);
  } catch (...) {
    --syncCount_;
    throw;
  }
  --syncCount_;
}

bool TwwDBLookupList::HighlightCell(Integer, Integer DataRow, TGridDrawState, const String&) {
  if (!DataLink()->Active() || !keyField_ || DataRow < 0 || DataRow >= DataLink()->RecordCount()) return false;
  // During a key or mouse selection the highlight follows the grid's current row, because
  // lookupValue_ changes later, in Click.
  if ((mouseSelecting_ || keyboardSelecting_) && CanModify()) {
    const bool current = DataRow == Row() - TitleOffset();
    if (current) valueRow_ = DataRow;
    return current;
  }
  const Integer old = DataLink()->ActiveRecord();
  bool match = false;
  try {
    // Reading another row's fields means pointing the link at that row for a moment. The old row
    // is restored on success and on failure, or painting would leave the list on a different
    // record.
    DataLink()->SetActiveRecord(DataRow);
    match = keyField_->AsString() == lookupValue_ && (!keyField2_ || keyField2_->AsString() == lookupValue2_) &&
            (!keyField3_ || keyField3_->AsString() == lookupValue3_);
  } catch (...) {
    DataLink()->SetActiveRecord(old);
    throw;
  }
  DataLink()->SetActiveRecord(old);
  // Painting is what finds the value's row: valueRow_ stays at -1 when the matching record is not
  // among the painted rows.
  if (match) valueRow_ = DataRow;
  return match;
}

void TwwDBLookupList::Paint() {
  TwwCustomDBGrid::Paint();
  // Drawn after the base class has painted, since that pass calls HighlightCell and may have just
  // updated valueRow_.
  if (Focused() && valueRow_ >= 0 && ColCount() > 0) {
    TRect row = CellRect(0, valueRow_ + TitleOffset());
    row.Right = CellRect(ColCount() - 1, valueRow_ + TitleOffset()).Right;
    Canvas()->DrawFocusRect(row);
  }
}

void TwwDBLookupList::Scroll(Integer Distance) {
  if (!Visible()) return;
  if (valueRow_ >= 0) {
    // The remembered row moves with the contents: from row 4, a distance of 3 gives row 1, while a
    // distance of 5 gives -1 and the row is forgotten.
    valueRow_ -= Distance;
    if (valueRow_ < 0 || valueRow_ >= VisibleRowCount()) valueRow_ = -1;
  }
  TwwCustomDBGrid::Scroll(Distance);
}

// --- keys ------------------------------------------------------------------------------------

bool TwwDBLookupList::CanGridAcceptKey(Word Key, TShiftState) {
  if (Key == VK_INSERT) return false;
  // Codes 33 to 40 are the paging, End, Home and arrow keys. Others pass without starting an edit.
  if (Key <= 32 || Key > 40) return true;
  RecordLink()->Edit();
  if (combo_) combo_->SetModified(true);
  // On a record that cannot be changed the arrow keys are refused, while paging, Home and End may
  // still scroll.
  if (Key >= VK_LEFT && !CanModify()) return false;
  TDataSet* table = LookupTable();
  if (!lookupSource_ || !table || !table->Active()) return true;
  if (valueRow_ >= 0) {
    // The value is visible but the grid stands on another row, so it goes to the value's row
    // before the key moves it on.
    if (valueRow_ != DataLink()->ActiveRecord()) {
      MoveColRow(Col(), TitleOffset() + valueRow_, true, false);
      DataLink()->SetActiveRecord(valueRow_);
    }
    return true;
  }
  // The value has a record but no known row, for example after scrolling away. The table returns
  // to it and the key then moves from there.
  if (found_) {
    SyncLookupTable(true);
    return true;
  }
  // The current value has no row here: the list starts from the top and the key is spent.
  table->First();
  MoveColRow(Col(), TitleOffset(), true, false);
  // The handler is told with a key of 0, and a copy is used because it takes the key by reference.
  Word none = 0;
  if (OnKeyDown) OnKeyDown(this, none, {});
  InvalidateRow(Row());
  Click();
  return false;
}

void TwwDBLookupList::KeyDown(Word& Key, TShiftState Shift) {
  const Word key = Key;
  // Set during the base call so that HighlightCell marks the row being moved to, and cleared
  // before Click so that the highlight follows the value again.
  keyboardSelecting_ = true;
  try {
    TwwCustomDBGrid::KeyDown(Key, Shift);
  } catch (...) {
    keyboardSelecting_ = false;
    throw;
  }
  keyboardSelecting_ = false;
  const bool moves = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP ||
                     key == VK_DOWN;
  // The core takes the key it moves by; the choice follows the move all the same.
  if (moves && CanModify()) {
    Invalidate();
    Click();
  }
}

void TwwDBLookupList::KeyPress(char& Key) {
  if (Key == '\x1b') {
    // Escape drops the change not yet written and shows the record's value again. The key is
    // cleared so that nothing else acts on it.
    RecordLink()->Reset();
    Key = 0;
    return;
  }
  TwwCustomDBGrid::KeyPress(Key);
}

// --- mouse and focus -------------------------------------------------------------------------

void TwwDBLookupList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && lookupSource_ && displayField_ && !Shift.Contains(ssDouble)) {
    const TGridCoord cell = MouseCoord(X, Y);
    // A press on the titles is left to the grid and starts no selection.
    if (cell.Y >= TitleOffset()) {
      RecordLink()->Edit();
      // Set before the base class handles the press, so its repaints already highlight the pressed
      // row. The old value's row is repainted as well to lose its highlight.
      mouseSelecting_ = true;
      if (valueRow_ >= 0) InvalidateRow(valueRow_ + TitleOffset());
    }
  }
  TwwCustomDBGrid::MouseDown(Button, Shift, X, Y);
}

void TwwDBLookupList::FollowPointerRow(Integer X, Integer Y) {
  TDataSet* dataSet = DataLink()->DataSet();
  if (!dataSet || !DataLink()->Active()) return;
  const Integer row = MouseCoord(X, Y).Y;
  // Titles, the empty area below the last record and the row already current cause no move.
  if (row < TitleOffset() || row - TitleOffset() >= DataLink()->RecordCount() || row == Row()) return;
  const Integer oldRow = Row();
  // Rows and records run in step, so going from row 3 to row 5 is a MoveBy(2). Row() is read again
  // afterwards because the move changes it.
  dataSet->MoveBy(row - oldRow);
  InvalidateRow(oldRow);
  InvalidateRow(Row());
}

void TwwDBLookupList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TwwCustomDBGrid::MouseMove(Shift, X, Y);
  if (mouseSelecting_ && Shift.Contains(ssLeft)) FollowPointerRow(X, Y);
}

void TwwDBLookupList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Catches up with a pointer that has moved since the last MouseMove, so the row under the
  // release is the one taken.
  if (mouseSelecting_) FollowPointerRow(X, Y);
  TwwCustomDBGrid::MouseUp(Button, Shift, X, Y);
  if (!mouseSelecting_) return;
  // Cleared before Click, which takes the row once for the whole drag; the moves in between only
  // changed the current row.
  mouseSelecting_ = false;
  Click();
}

// Makes the current row the value. If the record or the combo's link does not allow a change,
// nothing is taken, but OnClick still fires.
void TwwDBLookupList::Click() {
  if (CanModify() && !(combo_ && combo_->LinkReadOnly()) && displayField_) {
    // Marks the link as changed, so that the value is written when the record is updated or the
    // focus leaves.
    if (RecordLink()->Editing()) RecordLink()->Modified();
    TakeRowValues();
  }
  if (OnClick) OnClick(this);
}

void TwwDBLookupList::CMEnter(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // The focus rectangle depends on Focused(), so the value's row is repainted here and in CMExit.
  if (valueRow_ >= 0) InvalidateRow(valueRow_ + TitleOffset());
}

void TwwDBLookupList::CMExit(TMessage& Message) {
  try {
    // The pending value is written before the focus goes. If that fails, the list takes the focus
    // back and the error goes on, with the inherited exit handling skipped.
    RecordLink()->UpdateRecord();
  } catch (...) {
    if (CanFocus()) SetFocus();
    throw;
  }
  KOVAR_INHERITED_MESSAGE(Message);
  if (valueRow_ >= 0) InvalidateRow(valueRow_ + TitleOffset());
}

void TwwDBLookupList::Publish(TPublisher<TwwDBLookupList>& p) {
  p.Property("Selected", &TwwDBLookupList::Selected, &TwwDBLookupList::SetSelected);
  p.Property(
      "LookupTable", &TwwDBLookupList::LookupTable,
      [](TwwDBLookupList& list, TDataSet* value) { list.SetLookupTable(value); });
  p.Property("DataField", &TwwDBLookupList::DataField, &TwwDBLookupList::SetDataField);
  p.Property("DataSource", &TwwDBLookupList::DataSource, &TwwDBLookupList::SetDataSource);
  p.Property("LookupField", &TwwDBLookupList::LookupField, &TwwDBLookupList::SetLookupField);
  // Options means the list's own small set here; the grid's options are derived from it in
  // SetListOptions.
  p.Property("Options", &TwwDBLookupList::ListOptions, &TwwDBLookupList::SetListOptions)
      .Default(TwwDBLookupListOptions{});
  p.Property("ReadOnly", &TwwDBLookupList::ReadOnly, &TwwDBLookupList::SetReadOnly).Default(false);
}

// --- TwwPopupGrid ----------------------------------------------------------------------------

namespace {
TwwDBCustomLookupCombo* PopupGridComboOf(TComponent* AOwner) {
  auto* combo = dynamic_cast<TwwDBCustomLookupCombo*>(AOwner);
  // The grid calls Combo() without testing for null, so an owner that is not a lookup combo is
  // refused at construction.
  if (!combo) throw EInvalidCast("Invalid class typecast");
  return combo;
}
}  // namespace

TwwPopupGrid::TwwPopupGrid(TComponent* AOwner) : TwwDBLookupList(AOwner) {
  SetCombo(PopupGridComboOf(AOwner));
  canAcquireFocus_ = false;
  SetControlStyle(ControlStyle() + TControlStyle{csNoDesignVisible, csReplicatable});
  SetTabStop(false);
}

bool TwwPopupGrid::CanModify() {
  TFieldDataLink* link = Combo()->DataLink();
  if (!link->DataSource() || link->Editing()) return true;
  if (!Combo()->IsLookupFieldBound()) return false;
  TDataSet* dataSet = link->DataSet();
  // For a lookup field it is enough that the record is being edited or that its source would start
  // an edit by itself. A plain field needs its own link to be editing.
  return (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) || link->DataSource()->AutoEdit();
}

void TwwPopupGrid::CreateParams(TCreateParams& Params) {
  TwwDBLookupList::CreateParams(Params);
  // A top-level drop-down window with a thin border, though its Parent stays the combo.
  Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER;
  // Assigned, not added, so extended styles chosen by the base class are dropped.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClassStyle |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

QWidget* TwwPopupGrid::CreateWidget(const TCreateParams& Params, QWidget*) {
  // Null replaces the parent widget, so the grid becomes a window of its own and is not clipped to
  // the combo's area.
  QWidget* w = TwwDBLookupList::CreateWidget(Params, nullptr);
  // On top, never activated, never focused: the combo keeps the focus while the grid is open.
  w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

void TwwPopupGrid::CreateWnd() {
  TwwDBLookupList::CreateWnd();
  // Positioning does nothing without a window handle, so the combo applies its value again once
  // the window exists.
  Combo()->DataChange(nullptr);
}

void TwwPopupGrid::LinkActiveChanged(bool Active) {
  // A grid not yet placed in its combo ignores the notice.
  if (!Parent()) return;
  TwwDBLookupList::LinkActiveChanged(Active);
  if (!DataLink()->Active()) return;
  if (!KeyField()) BuildKeyFields(true);
  SetLookupValue({});
  Combo()->DataChange(nullptr);
}

void TwwPopupGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The edit starts before the press is handled, because HighlightCell and Click ask CanModify()
  // whether the row may be taken.
  Combo()->EnterEditMode();
  TwwDBLookupList::MouseDown(Button, Shift, X, Y);
}

void TwwPopupGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The base class runs Click first, so the row's values are stored before the combo closes the
  // grid and accepts them.
  TwwDBLookupList::MouseUp(Button, Shift, X, Y);
  Combo()->CloseUp(true);
}

// The combo decides for both windows: its handler leaves the grid open when the press was on the
// combo or inside this grid.
void TwwPopupGrid::CMCancelMode(TMessage& Message) { Combo()->Perform(CM_CANCELMODE, Message.WParam, Message.LParam); }

void TwwPopupGrid::Publish(TPublisher<TwwPopupGrid>& p) {
  p.Property("ControlType", &TwwPopupGrid::ControlType, &TwwPopupGrid::SetControlType);
}
