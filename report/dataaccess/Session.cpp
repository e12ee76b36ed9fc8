// The dataset and session bases, and the registry through which the designer finds a session
// class by its type name.
#include "report/dataaccess/Session.h"

#include "platform/engine/AliasFile.h"
#include "platform/engine/SqlRewriter.h"
#include "report/dataaccess/Dialect.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

// ---- TdaDataSet ----------------------------------------------------------------------------

TdaDataSet::TdaDataSet(TComponent* AOwner) : TppCommunicator(AOwner) {}

// The subclass's own destructor has closed what it opened.
TdaDataSet::~TdaDataSet() = default;

void TdaDataSet::SetDatabase(TObject* aDatabase) {
  if (aDatabase == database_) return;
  // Closes while the old database is still bound, since an open statement belongs to its
  // connection.
  SetActive(false);
  // A null database, or an object that is no TppCommunicator, is skipped by the cast. Passing null
  // therefore just unbinds the dataset.
  if (auto* old = dynamic_cast<TppCommunicator*>(database_)) RemoveNotify(old);
  database_ = aDatabase;
  if (auto* database = dynamic_cast<TppCommunicator*>(database_)) AddNotify(database);
}

void TdaDataSet::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  // Other operations, and the removal of other linked objects, do not concern the dataset.
  if (aOperation != ppopRemove || aCommunicator != database_) return;
  // Close must run before the pointer is dropped and while the database is going, so that a
  // statement is finalized before its connection is closed.
  SetActive(false);
  database_ = nullptr;
}

void TdaDataSet::SetDataName(const String& aDataName) {
  // The comparison is exact, so a change of case alone counts as a new name.
  if (aDataName == dataName_) return;
  SetActive(false);
  dataName_ = aDataName;
  // The fields describe the old table. Emptying the list makes the next GetDataSetFieldCount or
  // GetDataSetField build it anew.
  ClearFieldList();
}

void TdaDataSet::SetActive(bool value) {
  // Setting the same state again does nothing, so through here Open and Close strictly alternate.
  if (value == active_) return;
  if (value) {
    Open();  // raises and leaves the dataset closed when the data cannot be opened
    active_ = true;
  } else {
    // Cleared before Close, so the dataset already reads as closed while the subclass releases its
    // data.
    active_ = false;
    Close();
  }
}

TppField* TdaDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) return nullptr;
  return fields_[static_cast<std::size_t>(index)].get();
}

void TdaDataSet::ClearFieldList() { fields_.clear(); }

TppField* TdaDataSet::AddField() {
  // Each field has its own allocation, so pointers given out earlier survive the growth of the
  // vector, until ClearFieldList frees the fields.
  fields_.push_back(std::make_unique<TppField>(nullptr));
  return fields_.back().get();
}

// ---- TdaSession ----------------------------------------------------------------------------

TdaSession::TdaSession(TComponent* AOwner) : TppCommunicator(AOwner) {}

// ---- registry ------------------------------------------------------------------------------

int TdaSessionClassList::IndexOf(const String& aSessionTypeName) const {
  // The caller must already hold lock_. The mutex is not recursive, so locking it again here could
  // hang.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (SameText(entries_[i].first, aSessionTypeName)) return static_cast<int>(i);
  return -1;
}

void TdaSessionClassList::Add(const String& aSessionTypeName, TClass aSessionClass) {
  std::lock_guard guard(lock_);
  if (int i = IndexOf(aSessionTypeName); i >= 0) {
    // Replaced in place, so the name keeps its position and its first spelling in GetNames.
    entries_[static_cast<std::size_t>(i)].second = aSessionClass;
    return;
  }
  entries_.emplace_back(aSessionTypeName, aSessionClass);
}

void TdaSessionClassList::Remove(const String& aSessionTypeName) {
  std::lock_guard guard(lock_);
  // An unknown name is ignored. Erasing moves later entries down, so an index is good only while
  // the lock is held.
  if (int i = IndexOf(aSessionTypeName); i >= 0) entries_.erase(entries_.begin() + i);
}

TClass TdaSessionClassList::Find(const String& aSessionTypeName) const {
  std::lock_guard guard(lock_);
  int i = IndexOf(aSessionTypeName);
  return i < 0 ? nullptr : entries_[static_cast<std::size_t>(i)].second;
}

void TdaSessionClassList::GetNames(TStrings& aList) const {
  std::lock_guard guard(lock_);
  // The list is filled with the lock held, so aList must not call back into the registry while
  // names are added.
  aList.Clear();
  for (const auto& entry : entries_) aList.Add(entry.first);
}

int TdaSessionClassList::Count() const {
  std::lock_guard guard(lock_);
  return static_cast<int>(entries_.size());
}

TdaSessionClassList& GetSessionClassList() {
  static TdaSessionClassList list;
  return list;
}

TClass GetSessionClass(const String& aSessionTypeName) { return GetSessionClassList().Find(aSessionTypeName); }

void GetSessionDatabaseNames(TClass aSessionClass, TStrings& aList, TComponent* aComponent) {
  // Cleared ahead of the null check, so a null class, as Find gives for an unknown name, yields an
  // empty list and no error.
  aList.Clear();
  if (!aSessionClass) return;
  // The session lives only for this question and is freed on each way out, the throw below
  // included.
  std::unique_ptr<TObject> object(aSessionClass->NewInstance(nullptr));
  auto* session = dynamic_cast<TdaSession*>(object.get());
  if (!session) throw EDataError("GetSessionDatabaseNames: " + aSessionClass->ClassName() + " is no session class");
  // Set before the names are asked for, as SetRootComponent expects.
  session->SetRootComponent(aComponent);
  session->GetDatabaseNames(aList);
}

std::unique_ptr<TdaDataSet> CreateDataSet(TdaSession* aSession, TComponent* aOwner, const String& aDatabaseName) {
  if (!aSession) throw EDataError("CreateDataSet: no session");
  TClass dataSetClass = aSession->GetDataSetClass();
  // Checked before an instance is made, because the static cast below relies on it.
  if (!dataSetClass || !dataSetClass->InheritsFrom(TdaDataSet::StaticClass()))
    throw EDataError("CreateDataSet: " + aSession->ClassName() + " gives no dataset class");
  std::unique_ptr<TdaDataSet> dataSet(static_cast<TdaDataSet*>(dataSetClass->NewInstance(aOwner)));
  // If the session does not know the database and throws, the unique_ptr frees the new dataset.
  dataSet->SetDatabase(aSession->GetDatabaseForName(aDatabaseName));
  return dataSet;
}

int GetDataSetFieldCount(TdaDataSet* aDataSet) {
  // An empty list is taken as not yet described, so after a failed build the next call tries
  // again. aDataSet must not be null.
  if (aDataSet->FieldCount() == 0) aDataSet->BuildFieldList();
  return aDataSet->FieldCount();
}

TppField* GetDataSetField(TdaDataSet* aDataSet, int aIndex) {
  // Builds as GetDataSetFieldCount does, so a caller need not ask for the count first. An index
  // out of range gives null.
  if (aDataSet->FieldCount() == 0) aDataSet->BuildFieldList();
  return aDataSet->Fields(aIndex);
}

// ---- TdaEngineSession ----------------------------------------------------------------------

String daQuotedTableName(const String& aName) {
  // Only the first character is tested, so a name that starts with a quotation mark must already
  // be quoted in full.
  if (!aName.empty() && aName.front() == '"') return aName;
  String quoted = "\"";
  for (char c : aName) {
    quoted += c;
    // The name my "x" becomes "my ""x""", which SQL reads back as the original name.
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// Without an override every join type is taken; TdaEngineSession narrows this answer and the one
// on ordering.
bool TdaSession::TakesJoinType(TdaJoinType aJoinType, TppDatabaseType aDatabaseType) {
  (void)aJoinType;
  (void)aDatabaseType;
  return true;
}

bool TdaSession::OrdersByDataType(TppDataType aDataType, TppDatabaseType aDatabaseType) {
  (void)aDataType;
  (void)aDatabaseType;
  return true;
}

// TdaEngineSession does not override this, so its sessions keep this answer unless they give their
// own.
bool TdaSession::TakesHavingWithoutGroupBy(TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  return true;
}

void TdaEngineSession::GetDatabaseNames(TStrings& aList) {
  aList.Clear();
  // TdaSQLiteSession replaces this with the names given to AddDatabase.
  for (const String& alias : ReadAdsAliasNames()) aList.Add(alias);
}

bool TdaEngineSession::IsExpressionValue(const String& aValue, TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  return daIsExpressionValue(aValue);
}

TppCollationType TdaEngineSession::GetDefaultCollationType(TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  return ctASCII;
}

bool TdaEngineSession::GetDefaultIsCaseSensitive(TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  return true;
}

TppSQLType TdaEngineSession::GetDefaultSQLType(TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  return sqSQL2;
}

bool TdaEngineSession::IsReservedWord(const String& aWord, TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  return IsReservedSqlWord(aWord);
}

void TdaEngineSession::GetSearchDateFormat(TppDatabaseType aDatabaseType, const String& aDatabaseName,
                                           String& aFormat) {
  (void)aDatabaseType;
  (void)aDatabaseName;
  aFormat = "yyyy-mm-dd";
}

void TdaEngineSession::GetSearchTimeFormat(TppDatabaseType aDatabaseType, const String& aDatabaseName,
                                           String& aFormat) {
  (void)aDatabaseType;
  (void)aDatabaseName;
  // Minutes are nn, because mm stands for the month in the date format above.
  aFormat = "hh:nn:ss";
}

bool TdaEngineSession::TakesJoinType(TdaJoinType aJoinType, TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  // Names only the refused types, so a join type added later is taken until it is listed here.
  return aJoinType != dajtOuter && aJoinType != dajtRightOuter;
}

bool TdaEngineSession::OrdersByDataType(TppDataType aDataType, TppDatabaseType aDatabaseType) {
  (void)aDatabaseType;
  // A column of unknown type, such as an expression described by SQLite, may be ordered by, since
  // only these three types are refused.
  return aDataType != dtMemo && aDataType != dtBLOB && aDataType != dtGraphic;
}

