/*
 * Opens an engine table by name, orders it by a chosen index and keeps key buffers and a master
 * range that depend on that order. CreateHandle supplies the engine handle; PrepareCursor then
 * sets the order, allocates the keys and applies the range, and InternalClose frees the keys
 * before the base class closes. The order is chosen by index name or by field list; both setters
 * go through SetOrder, and ActivateIndex turns the choice into an order handle. The index
 * definitions they consult are marked out of date by a property change and read again on demand.
 */
#include "platform/dbtables/Table.h"

#include <algorithm>

#include "platform/data/DataSource.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/EngineKeys.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

TTable::TTable(TComponent* AOwner)
    : TDBDataSet(AOwner),
      indexDefs_(std::make_unique<TIndexDefs>(this)),
      masterLink_(std::make_unique<TMasterDataLink>(this)) {
  masterLink_->OnMasterChange = TNotifyEvent(this, &TTable::MasterChanged);
  masterLink_->OnMasterDisable = TNotifyEvent(this, &TTable::MasterDisabled);
}

TTable::~TTable() {
  // Closing has to happen here: once this destructor has finished, virtual calls no longer reach
  // this class's InternalClose, and keys_ and masterLink_ are gone.
  CloseOnDestroy();
  masterLink_->SetDataSource(nullptr);
}

void TTable::Publish(TPublisher<TTable>& p) {
  PublishStandard(p);
  p.Property("DatabaseName", &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
  p.Property("SessionName", &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
  p.Property("IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
  p.Property("IndexName", &TTable::IndexName, &TTable::SetIndexName);
  p.Property("MasterFields", &TTable::MasterFields, &TTable::SetMasterFields);
  p.Property("ReadOnly", &TTable::ReadOnly, &TTable::SetReadOnly).Default(false);
  p.Property("TableName", &TTable::TableName, &TTable::SetTableName);
  p.Property("TableType", &TTable::TableType, &TTable::SetTableType).Default(ttDefault);
}

void TTable::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Lets go of a master source that is being destroyed, so that the link does not keep a pointer
  // to it.
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(masterLink_->DataSource()))
    SetMasterSource(nullptr);
}

// The table ---------------------------------------------------------------------------------------

void TTable::SetTableName(const String& value) {
  // Giving the same name again is accepted even on an open table, since this return comes before
  // CheckInactive.
  if (value == tableName_) return;
  CheckInactive();
  tableName_ = value;
  DataEvent(dePropertyChange, nullptr);
}

void TTable::SetTableType(TTableType value) {
  CheckInactive();
  tableType_ = value;
}

void TTable::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
  SetReadOnlyCursor(value);
}

// Strips a known table extension: "Orders.db" becomes "Orders", while "Orders.txt" stays whole. In
// "data.v2\Orders" a separator follows the last dot, so the dot belongs to a folder and the name
// is kept.
String EngineTableNameOf(const String& tableName) {
  size_t dot = tableName.rfind('.');
  if (dot == String::npos || tableName.find_first_of("\\/", dot) != String::npos) return tableName;
  String extension = UpperCase(tableName.substr(dot));
  return extension == ".DB" || extension == ".DBF" || extension == ".ADT" ? tableName.substr(0, dot) : tableName;
}

String TTable::EngineTableName() const { return EngineTableNameOf(tableName_); }

// A type set explicitly outweighs the extension: "ORDERS.DB" with ttDBase is not Paradox. With
// ttDefault, a name without an extension is neither Paradox nor dBASE.
bool TTable::IsParadoxTable() const {
  if (tableType_ == ttParadox) return true;
  return tableType_ == ttDefault && EngineTableName() != tableName_ && SameText(ExtractFileExt(tableName_), ".DB");
}

bool TTable::IsDBaseTable() const {
  if (tableType_ == ttDBase || tableType_ == ttFoxPro) return true;
  return tableType_ == ttDefault && SameText(ExtractFileExt(tableName_), ".DBF");
}

ADSHANDLE TTable::CreateHandle() {
  if (tableName_.empty()) DatabaseError("Missing TableName property", Name());
  TDatabase* database = Database();
  if (!database || !database->Connected()) DatabaseError("The table's database is not open", Name());
  ADSHANDLE handle = 0;
  String name = EngineTableName();
  // The table is opened as ADS_ADT whatever TableType says; the type matters to the name tests and
  // to how index definitions are presented.
  CheckEngine(AdsOpenTable(database->Handle(), name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1,
                           readOnly_ ? ADS_READONLY : 0, &handle));
  return handle;
}

void TTable::PrepareCursor() {
  // The order comes first because a master range is laid over the active index.
  ActivateIndex();
  keys_.Allocate([this](TKeyBuffer& buffer) { InitKeyBuffer(buffer); });
  if (masterLink_->Active() && !masterLink_->Fields().empty()) ApplyMasterRange();
}

void TTable::InternalClose() {
  keys_.Free();
  TDBDataSet::InternalClose();
}

void TTable::DataEvent(TDataEvent event, const void* info) {
  if (event == dePropertyChange) indexDefs_->SetUpdated(false);
  TDBDataSet::DataEvent(event, info);
}

// Indexes -----------------------------------------------------------------------------------------

void TTable::UpdateIndexDefs() {
  if (indexDefs_->Updated()) return;
  if (Handle()) {
    Check(ReadEngineIndexDefs(Handle(), *indexDefs_));
  } else {
    // Opened for the information only, and closed again whatever happens.
    try {
      // If reading the definitions fails, the handler below closes this temporary cursor before
      // passing the error on, so the table does not stay open.
      OpenCursor(true);
      Check(ReadEngineIndexDefs(Handle(), *indexDefs_));
    } catch (...) {
      CloseCursor();
      throw;
    }
    CloseCursor();
  }
  // A dBASE key is one field or an expression: an index of several fields is the expression
  // that joins them, with no field list of its own.
  if (IsDBaseTable()) {
    // An index on "LAST;FIRST" ends up with the expression "LAST+FIRST" and an empty field list,
    // so MapsToIndex will not match fields against it.
    for (int i = 0; i < indexDefs_->Count(); ++i) {
      TIndexDef* def = indexDefs_->Items(i);
      if (def->Fields().find(';') == String::npos) continue;
      String expression = def->Fields();
      std::replace(expression.begin(), expression.end(), ';', '+');
      def->SetFields(String());
      def->SetExpression(expression);
    }
  }
  // Set last, so that a failed read leaves the definitions marked out of date and the next call
  // tries again.
  indexDefs_->SetUpdated(true);
}

String TTable::IndexFieldList() {
  if (!indexName_.empty()) {
    indexDefs_->Update();
    return indexDefs_->Find(indexName_)->Fields();
  }
  return indexFieldNames_;
}

// Turns IndexName or IndexFieldNames into an engine order. The name passed to the engine is taken
// from the definition found, and with neither property set the handle stays 0, which means no
// index order.
void TTable::ActivateIndex() {
  if (!Handle()) return;
  String name = indexName_;
  if (name.empty() && !indexFieldNames_.empty()) {
    indexDefs_->Update();
    name = indexDefs_->FindIndexForFields(indexFieldNames_)->Name();
  } else if (!name.empty()) {
    indexDefs_->Update();
    name = indexDefs_->Find(name)->Name();
  }
  ADSHANDLE order = 0;
  if (!name.empty()) Check(AdsGetIndexHandle(Handle(), name.c_str(), &order));
  SetOrderHandle(order);
}

void TTable::SwitchIndex() {
  // On a closed table the new choice is just stored; PrepareCursor applies it at the next opening.
  if (!Active()) return;
  CheckBrowseMode();
  // Puts the engine's cursor on the dataset's current record, so that Resync refills the buffers
  // around that record in the new order. An empty dataset has no record to go to.
  if (!IsEmpty()) UpdateCursorPos();
  ActivateIndex();
  Resync(0);
}

// Setting either property blanks the other, so the two do not compete for the order.
void TTable::SetIndexName(const String& value) { SetOrder(value, String()); }

void TTable::SetIndexFieldNames(const String& value) { SetOrder(String(), value); }

// A name or field list the table cannot order by leaves the order and the record as they were.
void TTable::SetOrder(const String& name, const String& fields) {
  String oldName = indexName_, oldFields = indexFieldNames_;
  indexName_ = name;
  indexFieldNames_ = fields;
  try {
    SwitchIndex();
  } catch (...) {
    // The old values go back before ActivateIndex, which reads them to bring back the former order
    // handle.
    indexName_ = oldName;
    indexFieldNames_ = oldFields;
    if (Active()) ActivateIndex();
    throw;
  }
}

Integer TTable::IndexFieldCount() { return static_cast<Integer>(SplitFieldList(IndexFieldList()).size()); }

TField* TTable::IndexFields(Integer index) {
  std::vector<String> names = SplitFieldList(IndexFieldList());
  if (index < 0 || index >= static_cast<Integer>(names.size())) DatabaseError(DBMessages::FieldIndexError, Name());
  return FieldByName(names[static_cast<size_t>(index)]);
}

TIndexDef* TTable::GetIndexForFields(const String& fields, bool caseInsensitive) {
  indexDefs_->Update();
  return indexDefs_->GetIndexForFields(fields, caseInsensitive);
}

// The wanted fields must be the leading ones of the current index, in the same order. With an
// index on LAST;FIRST, "LAST" matches, but "FIRST" and "LAST;FIRST;AGE" do not. A case-insensitive
// request also needs a case-insensitive index.
bool TTable::MapsToIndex(const String& fields, bool caseInsensitive) {
  TIndexDef* current = nullptr;
  indexDefs_->Update();
  if (!indexName_.empty()) current = indexDefs_->Find(indexName_);
  else if (!indexFieldNames_.empty()) current = indexDefs_->GetIndexForFields(indexFieldNames_, false);
  if (!current || current->Options().Contains(ixExpression)) return false;
  if (caseInsensitive && !current->Options().Contains(ixCaseInsensitive)) return false;
  std::vector<String> wanted = SplitFieldList(fields), leading = SplitFieldList(current->Fields());
  if (wanted.empty() || wanted.size() > leading.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i)
    if (!SameText(wanted[i], leading[i])) return false;
  return true;
}

bool TTable::GetIsIndexField(TField* field) const {
  if (field->FieldNo() <= 0) return false;
  // Reads the definitions as they stand: an update could open a cursor, which this const query
  // avoids. A name not found among them falls back to the field list.
  String list = !indexName_.empty() && indexDefs_->IndexOf(indexName_) >= 0
                    ? indexDefs_->Items(indexDefs_->IndexOf(indexName_))->Fields()
                    : indexFieldNames_;
  for (const String& name : SplitFieldList(list))
    if (SameText(name, field->FieldName())) return true;
  return false;
}
