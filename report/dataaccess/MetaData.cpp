// The meta data cache: loading the table list and a table's fields from the session or the
// data dictionary, and the manager's lock around every request.
#include "report/dataaccess/MetaData.h"

#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/Session.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

namespace {

// Stands in wherever a table has no usable length of its own, so callers of GetMaxFieldAliasLength
// get a positive number even for a table the cache does not hold.
constexpr Integer kDefaultMaxFieldAliasLength = 25;

using TMutableFields = std::vector<std::shared_ptr<TdaMetaField>>;

// A table named as a session or dictionary lists it: name, owner.name or name.ext.
std::shared_ptr<TdaMetaTable> MakeTable(const String& aListedName) {
  auto table = std::make_shared<TdaMetaTable>();
  String name, other;
  bool isExtension = false;
  ppStripOffTableName(aListedName, name, other, isExtension);
  // The second part is an extension or an owner, and the flag tells which. With "orders.dbf" the
  // extension goes back onto the name, giving TableName "orders.dbf", no owner and the alias
  // "orders"; "dbo.orders" gives TableName "orders" and OwnerName "dbo".
  table->IsFile = isExtension;
  if (isExtension) {
    table->TableName = name + "." + other;
  } else {
    table->TableName = name;
    table->OwnerName = other;
  }
  table->Alias = name;
  return table;
}

// Copies the pointers, not the fields, into a list of pointers to const. The mutable list must not
// be used for writing afterwards, because holders of the published list would see the change.
TdaMetaFieldList Published(const TMutableFields& aFields) { return TdaMetaFieldList(aFields.begin(), aFields.end()); }

// Compares without case, as the matching of lengths in ApplyDataSetLengths does, so a field that
// passes this test also finds its length there.
bool HasField(TdaDataSet* aDataSet, const String& aFieldName) {
  for (int i = 0; i < GetDataSetFieldCount(aDataSet); ++i)
    if (SameText(GetDataSetField(aDataSet, i)->FieldName(), aFieldName)) return true;
  return false;
}

}  // namespace

// ---- TdaMetaField, TdaMetaTable, TdaMetaCache -----------------------------------------------

TdaMetaField::TdaMetaField(const TppField& aField)
    : FieldAlias(aField.FieldAlias()),
      AutoSearch(aField.Search()),  // the field's autosearch flag
      DataType(aField.DataType()),
      DisplayFormat(aField.DisplayFormat()),
      DisplayWidth(aField.DisplayWidth()),
      FieldName(aField.FieldName()),
      FieldLength(aField.FieldLength()),
      Mandatory(aField.Mandatory()),
      Searchable(aField.Searchable()),
      Selectable(aField.Selectable()),
      Sortable(aField.Sortable()) {}

String TdaMetaTable::FullName() const { return OwnerName.empty() ? TableName : OwnerName + "." + TableName; }

// The flag is set for an empty vector too: a database without tables counts as loaded and is not
// asked again at each request.
void TdaMetaCache::SetTables(std::vector<std::shared_ptr<TdaMetaTable>> aTables) {
  tables_ = std::move(aTables);
  tablesLoaded_ = true;
}

// The dictionary pointer stays, since it belongs to the request and not to the loaded data.
// Resetting the flag is what makes the next LoadTables read again.
void TdaMetaCache::Clear() {
  tables_.clear();
  tablesLoaded_ = false;
}

// ---- TdaMetaData ---------------------------------------------------------------------------

TdaMetaData::TdaMetaData(TComponent* AOwner) : TppCommunicator(AOwner) {}

// Goes through the setters so that RemoveNotify is called on whatever is still attached; otherwise
// those objects would keep a listener that no longer exists.
TdaMetaData::~TdaMetaData() {
  SetSession(nullptr);
  SetDataDictionary(nullptr);
}

void TdaMetaData::SetDatabaseName(const String& value) {
  if (value == databaseName_) return;
  databaseName_ = value;
  cache_.Clear();
}

void TdaMetaData::SetSession(TdaSession* value) {
  if (value != session_) {
    if (session_) RemoveNotify(session_);
    session_ = value;
    if (session_) AddNotify(session_);
  }
  // Detaching with null skips this test, so sessionClassName_ keeps the last class. That lets
  // GetMetaData find the object again by class name, and a later session of the same class finds
  // the tables still loaded.
  if (session_ && session_->ClassName() != sessionClassName_) {
    cache_.Clear();
    sessionClassName_ = session_->ClassName();
  }
}

void TdaMetaData::SetDataDictionary(TppDataDictionary* value) {
  if (value == dataDictionary_) return;
  if (dataDictionary_) RemoveNotify(dataDictionary_);
  dataDictionary_ = value;
  if (dataDictionary_) AddNotify(dataDictionary_);
  // The cache holds a second copy of this pointer, which has to change together with the member
  // here and in Notify.
  cache_.SetDataDictionary(value);
}

void TdaMetaData::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // An attached object that goes away in the middle of a request is forgotten here. Work that
  // still needs the session then ends in the error of RequireSession instead of using a dead
  // pointer.
  if (aOperation != ppopRemove) return;
  if (aCommunicator == session_) session_ = nullptr;
  if (aCommunicator == dataDictionary_) {
    dataDictionary_ = nullptr;
    cache_.SetDataDictionary(nullptr);
  }
}

TdaSession& TdaMetaData::RequireSession() const {
  if (!session_) throw EDataError("TdaMetaData: no session for database " + databaseName_);
  return *session_;
}

// Everything is collected in locals and handed to the cache by the last statement. An exception on
// the way leaves the cache unloaded, so the next request starts over. A session is needed even
// with a dictionary, because the alias lengths come from data sets.
void TdaMetaData::LoadTables() {
  if (cache_.TablesLoaded()) return;
  TdaSession& session = RequireSession();
  std::vector<std::shared_ptr<TdaMetaTable>> tables;
  std::vector<String> listedNames;  // as the session or dictionary listed them, to open them by

  TStringList sessionNames;
  if (dataDictionary_) {
    TStringList names, aliases;
    dataDictionary_->GetTables(names, aliases);
    std::vector<std::shared_ptr<TdaMetaTable>> databaseTables;
    if (dataDictionary_->ValidateTableNames()) {
      session.GetTableNames(databaseName_, sessionNames);
      for (int i = 0; i < sessionNames.Count(); ++i) databaseTables.push_back(MakeTable(sessionNames[i]));
    }
    for (int i = 0; i < names.Count(); ++i) {
      auto table = MakeTable(names[i]);
      // The dictionary's alias replaces the one MakeTable derived from the name, even when it is
      // empty; GetTableAlias passes over empty ones.
      table->Alias = i < aliases.Count() ? aliases[i] : String();
      if (dataDictionary_->ValidateTableNames()) {
        // With validation on, the session's list decides which tables exist, compared by table
        // name alone. A dictionary entry "Orders" that meets the session's "dbo.orders" keeps
        // TableName "Orders" and takes OwnerName "dbo".
        auto match = std::find_if(databaseTables.begin(), databaseTables.end(),
                                  [&](const auto& t) { return SameText(t->TableName, table->TableName); });
        // Has to leave before either push below: tables and listedNames are read by the same index
        // later, and one entry too many in either would pair tables with the wrong names.
        if (match == databaseTables.end()) continue;
        table->IsFile = (*match)->IsFile;
        table->OwnerName = (*match)->OwnerName;
      }
      tables.push_back(std::move(table));
      listedNames.push_back(names[i]);
    }
  } else {
    session.GetTableNames(databaseName_, sessionNames);
    for (int i = 0; i < sessionNames.Count(); ++i) {
      tables.push_back(MakeTable(sessionNames[i]));
      listedNames.push_back(sessionNames[i]);
    }
  }

  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Each table gets a data set of its own, named as the table was listed rather than by the
    // split name, and freed at the end of the pass.
    std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&session, this, databaseName_);
    dataSet->SetDataName(listedNames[i]);
    tables[i]->MaxFieldAliasLength = dataSet->GetMaxFieldAliasLength();
  }
  cache_.SetTables(std::move(tables));
}

void TdaMetaData::GetTables(TdaMetaTableList& aList) {
  LoadTables();
  // The caller gets its own vector of shared pointers, so a later Clear empties the cache without
  // touching this list.
  aList.assign(cache_.Tables().begin(), cache_.Tables().end());
}

std::shared_ptr<TdaMetaTable> TdaMetaData::FindTable(const String& aTableName, const String& aDataName) const {
  // With owner names in use the data name decides, which keeps "dbo.orders" and "sales.orders"
  // apart; otherwise the bare table name does and the first match wins. The cache is searched as
  // it stands, so LoadTables must have run.
  const bool byOwner = dataDictionary_ && dataDictionary_->UseTableOwnerName();
  for (const auto& table : cache_.Tables())
    if (byOwner ? SameText(table->FullName(), aDataName) : SameText(table->TableName, aTableName)) return table;
  return nullptr;
}

void TdaMetaData::GetFields(const String& aTableName, const String& aDataName, TdaMetaFieldList& aList) {
  LoadTables();
  std::shared_ptr<TdaMetaTable> table = FindTable(aTableName, aDataName);
  if (!table) throw EDesignError("TdaMetaCache.GetFields: unable to find table " + aTableName + " in cache.");
  if (!table->fieldsLoaded_) {
    // Without a data name the table is opened by the name the cache knows it by.
    const String dataName = aDataName.empty() ? table->FullName() : aDataName;
    TdaMetaFieldList fields = dataDictionary_ ? FieldsFromDictionary(*table) : FieldsFromDataSet(dataName);
    // Lengths come from the database; the dictionary only names and describes the fields.
    if (dataDictionary_) ApplyDataSetLengths(dataName, fields);
    // Stored only after both reads have succeeded. If the table cannot be opened, fieldsLoaded_
    // stays false and the next request tries again instead of returning a partial list.
    table->dataName_ = dataName;
    table->fields_ = std::move(fields);
    table->fieldsLoaded_ = true;
  }
  aList = table->fields_;
}

TdaMetaFieldList TdaMetaData::FieldsFromDictionary(const TdaMetaTable& aTable) {
  // The full name is used only when the dictionary works with owners and the table has one.
  // SetCurrentTable changes the dictionary's own position, so it must precede the count and the
  // field reads below.
  const bool byOwner = dataDictionary_->UseTableOwnerName() && !aTable.IsFile && !aTable.OwnerName.empty();
  dataDictionary_->SetCurrentTable(byOwner ? aTable.FullName() : aTable.TableName);
  TdaMetaFieldList fields;
  for (int i = 0; i < dataDictionary_->GetFieldCount(); ++i)
    if (TppField* field = dataDictionary_->GetField(i)) fields.push_back(std::make_shared<TdaMetaField>(*field));
  return fields;
}

void TdaMetaData::ApplyDataSetLengths(const String& aDataName, TdaMetaFieldList& aList) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&RequireSession(), this, databaseName_);
  dataSet->SetDataName(aDataName);
  try {
    dataSet->SetActive(true);
  } catch (const Exception& e) {
    throw EDataError("The fields of \"" + aDataName + "\" cannot be listed: it cannot be opened.\r\n" + e.Message());
  }
  TMutableFields fields;
  // The list points to const fields, so each one kept is copied before its lengths are changed.
  // With field name validation on, a described field the table lacks is dropped; with it off, it
  // stays with length 0.
  for (const auto& field : aList) {
    if (dataDictionary_->ValidateFieldNames() && !HasField(dataSet.get(), field->FieldName)) continue;
    fields.push_back(std::make_shared<TdaMetaField>(*field));
    // Only the table knows a length: a described field it lacks has none.
    fields.back()->FieldLength = 0;
  }
  for (int i = 0; i < GetDataSetFieldCount(dataSet.get()); ++i) {
    TppField* dataSetField = GetDataSetField(dataSet.get(), i);
    // A field described with length 30 whose column has length 20 ends with 20 as both FieldLength
    // and DisplayWidth. The first description of a name takes the length, and columns the
    // dictionary does not describe are passed over.
    for (auto& field : fields) {
      if (!SameText(field->FieldName, dataSetField->FieldName())) continue;
      field->DisplayWidth = dataSetField->FieldLength();
      field->FieldLength = dataSetField->FieldLength();
      break;
    }
  }
  dataSet->SetActive(false);
  aList = Published(fields);
}

TdaMetaFieldList TdaMetaData::FieldsFromDataSet(const String& aDataName) {
  std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(&RequireSession(), this, databaseName_);
  dataSet->SetDataName(aDataName);
  try {
    dataSet->SetActive(true);
  } catch (const Exception& e) {
    // The database's own reason follows, so a missing table or a broken view can be told apart.
    throw EDataError("The fields of \"" + aDataName + "\" cannot be listed: it cannot be opened.\r\n" + e.Message());
  }
  TMutableFields fields;
  for (int i = 0; i < GetDataSetFieldCount(dataSet.get()); ++i) {
    // Copied out of the data set's field, because the data set is a local and is destroyed on
    // return.
    auto field = std::make_shared<TdaMetaField>(*GetDataSetField(dataSet.get(), i));
    if (field->FieldAlias.empty()) field->FieldAlias = field->FieldName;
    fields.push_back(std::move(field));
  }
  dataSet->SetActive(false);
  return Published(fields);
}

Integer TdaMetaData::GetMaxFieldAliasLength(const String& aTableFullName) {
  LoadTables();
  for (const auto& table : cache_.Tables()) {
    if (!SameText(table->FullName(), aTableFullName)) continue;
    // The length starts at -1 and a data set may report 0; neither is usable as a limit, hence the
    // test for a positive value.
    return table->MaxFieldAliasLength > 0 ? table->MaxFieldAliasLength : kDefaultMaxFieldAliasLength;
  }
  return kDefaultMaxFieldAliasLength;
}

void TdaMetaData::GetTableAlias(const String& aTableFullName, String& aAlias) {
  LoadTables();
  aAlias.clear();
  for (const auto& table : cache_.Tables()) {
    if (SameText(table->FullName(), aTableFullName) && !table->Alias.empty()) {
      aAlias = table->Alias;
      return;
    }
  }
}

// ---- TdaMetaDataList, TdaMetaDataManager ---------------------------------------------------

TdaMetaData* TdaMetaDataList::Add(std::unique_ptr<TdaMetaData> aMetaData) {
  // The objects are held by pointer, so the address returned here stays valid when the vector
  // grows and moves its entries.
  items_.push_back(std::move(aMetaData));
  return items_.back().get();
}

TdaMetaDataManager::TdaMetaDataManager() = default;

TdaMetaDataManager::~TdaMetaDataManager() = default;

TdaMetaData* TdaMetaDataManager::GetMetaData(TdaSession* aSession, TppDataDictionary* aDataDictionary,
                                             const String& aDatabaseName) {
  // The key needs the session's class: without a session there is nothing to look up.
  if (!aSession) throw EDataError("TdaMetaDataManager.GetMetaData: No session for database, " + aDatabaseName);
  const String className = aSession->ClassName();
  TdaMetaData* metaData = nullptr;
  // Class name and database name are both compared with case, so two spellings of one database
  // name get separate objects, each with its own cache.
  for (int i = 0; i < list_.Count() && !metaData; ++i)
    if (list_.Items(i)->SessionClassName() == className && list_.Items(i)->DatabaseName() == aDatabaseName)
      metaData = list_.Items(i);
  if (!metaData) {
    // Made without an owner because the list owns it. Its class name is still empty and is filled
    // by SetSession below, which completes the key for the next lookup.
    metaData = list_.Add(std::make_unique<TdaMetaData>(nullptr));
    metaData->SetDatabaseName(aDatabaseName);
  }
  metaData->SetSession(aSession);
  metaData->SetDataDictionary(aDataDictionary);
  return metaData;
}

// With a deduced return type the definition has to come before the callers below. A work function
// that returns nothing fits as well as one that returns a value.
template <class Work>
auto TdaMetaDataManager::Run(TdaSession* aSession, TppDataDictionary* aDataDictionary, const String& aDatabaseName,
                             Work work) {
  std::lock_guard guard(lock_);
  TdaMetaData* metaData = GetMetaData(aSession, aDataDictionary, aDatabaseName);
  // Declared after the lock guard and therefore destroyed before it: the session and dictionary
  // are detached while the lock is still held. The result of the work is evaluated before that,
  // with both still attached.
  struct Detach {
    TdaMetaData* metaData;
    ~Detach() {
      metaData->SetSession(nullptr);
      metaData->SetDataDictionary(nullptr);
    }
  } detach{metaData};
  return work(*metaData);
}

void TdaMetaDataManager::GetFields(TdaSession* aSession, TppDataDictionary* aDataDictionary,
                                   const String& aDatabaseName, const String& aTableName, const String& aDataName,
                                   TdaMetaFieldList& aList) {
  Run(aSession, aDataDictionary, aDatabaseName,
      [&](TdaMetaData& metaData) { metaData.GetFields(aTableName, aDataName, aList); });
}

Integer TdaMetaDataManager::GetMaxFieldAliasLength(TdaSession* aSession, TppDataDictionary* aDataDictionary,
                                                   const String& aDatabaseName, const String& aTableFullName) {
  return Run(aSession, aDataDictionary, aDatabaseName,
             [&](TdaMetaData& metaData) { return metaData.GetMaxFieldAliasLength(aTableFullName); });
}

void TdaMetaDataManager::GetTableAlias(TdaSession* aSession, TppDataDictionary* aDataDictionary,
                                       const String& aDatabaseName, const String& aTableFullName, String& aAlias) {
  Run(aSession, aDataDictionary, aDatabaseName,
      [&](TdaMetaData& metaData) { metaData.GetTableAlias(aTableFullName, aAlias); });
}

void TdaMetaDataManager::GetTables(TdaSession* aSession, TppDataDictionary* aDataDictionary,
                                   const String& aDatabaseName, TdaMetaTableList& aList) {
  Run(aSession, aDataDictionary, aDatabaseName, [&](TdaMetaData& metaData) { metaData.GetTables(aList); });
}

void TdaMetaDataManager::GetCachedTables(TdaMetaTableList& aList) {
  std::lock_guard guard(lock_);
  aList.clear();
  if (list_.Count() == 0) return;
  // Reads the cache directly instead of through LoadTables, which would need a session. An object
  // whose tables were not loaded yet gives an empty list.
  const auto& tables = list_.Items(0)->Cache().Tables();
  aList.assign(tables.begin(), tables.end());
}

bool TdaMetaDataManager::GetCachedFields(const TdaMetaTable& aTable, TdaMetaFieldList& aList) {
  // The lock is needed because GetFields may be filling this same table from another thread. The
  // table may already have been dropped from the cache; its fields are still found in the shared
  // object.
  std::lock_guard guard(lock_);
  aList.clear();
  if (!aTable.fieldsLoaded_) return false;
  aList = aTable.fields_;
  return true;
}

void TdaMetaDataManager::ClearCaches() {
  std::lock_guard guard(lock_);
  // The objects themselves stay, with their class and database names, so the next request finds
  // them and only has to load again.
  for (int i = 0; i < list_.Count(); ++i) list_.Items(i)->Cache().Clear();
}

TdaMetaDataManager& daGetMetaDataManager() {
  // Built on the first call; the language guarantees that threads calling at the same moment get
  // one finished object.
  static TdaMetaDataManager manager;
  return manager;
}
