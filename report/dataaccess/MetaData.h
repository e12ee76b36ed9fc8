// The meta data cache: the tables of a database and the fields of each table, read from the
// session (or from a data dictionary) once and reused while a user edits queries, until a program
// offers or takes back a database (daAddProgramDatabase), after which every database is read
// again. One TdaMetaData per pair of session class and database name; every request goes through
// the one TdaMetaDataManager, which serialises callers.
//
// Tables and fields are handed out as shared, read-only objects: a caller may keep them after
// its request although the cache may be emptied or filled from another thread meanwhile.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "report/foundation/Communicator.h"
#include "report/foundation/ReportTypes.h"

class TppDataDictionary;
class TppField;
class TdaSession;

// The description of one field.
class TdaMetaField {
 public:
  TdaMetaField() = default;
  // Copies the field's description.
  explicit TdaMetaField(const TppField& aField);

  String FieldAlias;
  bool AutoSearch = false;
  TppDataType DataType = dtNotKnown;
  String DisplayFormat;
  Integer DisplayWidth = 0;
  String FieldName;
  Integer FieldLength = 0;
  bool Mandatory = false;
  bool Searchable = false;
  bool Selectable = false;
  bool Sortable = false;
};

using TdaMetaFieldList = std::vector<std::shared_ptr<const TdaMetaField>>;

// One table; what is public is fixed once the table list is loaded. Its fields are read
// through the manager.
class TdaMetaTable {
 public:
  // The name shown to users.
  String Alias;
  // The name carries a file extension (DB, DBF, MDB or DAT).
  bool IsFile = false;
  // The longest field alias the database accepts for the table.
  Integer MaxFieldAliasLength = -1;
  // For files: base name, a dot and the extension.
  String TableName;
  // Empty for files.
  String OwnerName;

  // OwnerName, a dot and TableName; TableName alone without an owner.
  String FullName() const;

 private:
  friend class TdaMetaData;
  friend class TdaMetaDataManager;

  TdaMetaFieldList fields_;
  bool fieldsLoaded_ = false;
  String dataName_;
};

using TdaMetaTableList = std::vector<std::shared_ptr<const TdaMetaTable>>;

// The tables of one database, each with its fields once asked for.
class TdaMetaCache {
 public:
  // Always on: nothing turns the cache off.
  bool Enabled() const { return true; }
  bool TablesLoaded() const { return tablesLoaded_; }
  const std::vector<std::shared_ptr<TdaMetaTable>>& Tables() const { return tables_; }
  TppDataDictionary* DataDictionary() const { return dataDictionary_; }
  void SetDataDictionary(TppDataDictionary* value) { dataDictionary_ = value; }

  void SetTables(std::vector<std::shared_ptr<TdaMetaTable>> aTables);
  // Drops every table with its fields; holders of shared tables keep theirs.
  void Clear();

 private:
  std::vector<std::shared_ptr<TdaMetaTable>> tables_;
  bool tablesLoaded_ = false;
  TppDataDictionary* dataDictionary_ = nullptr;
};

// The cache of one database as seen through one session class. The session and the
// dictionary are attached for the duration of one request.
class TdaMetaData : public TppCommunicator {
  KOVAR_CLASS(TdaMetaData, TppCommunicator)
  using OwnerType = TComponent;

  explicit TdaMetaData(TComponent* AOwner);
  ~TdaMetaData() override;

  TdaMetaCache& Cache() { return cache_; }
  const String& DatabaseName() const { return databaseName_; }
  // A different name empties the cache.
  void SetDatabaseName(const String& value);
  const String& SessionClassName() const { return sessionClassName_; }
  TdaSession* Session() const { return session_; }
  // A session of another class than the last one empties the cache; null only detaches.
  void SetSession(TdaSession* value);
  TppDataDictionary* DataDictionary() const { return dataDictionary_; }
  // Changing the dictionary keeps the cache.
  void SetDataDictionary(TppDataDictionary* value);

  void GetTables(TdaMetaTableList& aList);
  // EDesignError when the cache holds no such table; EDataError when its data cannot be opened.
  void GetFields(const String& aTableName, const String& aDataName, TdaMetaFieldList& aList);
  // 25 when no table has that full name or the database gave no length.
  Integer GetMaxFieldAliasLength(const String& aTableFullName);
  // The alias of the first table of that full name that has one; empty when none.
  void GetTableAlias(const String& aTableFullName, String& aAlias);

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  void LoadTables();
  std::shared_ptr<TdaMetaTable> FindTable(const String& aTableName, const String& aDataName) const;
  TdaMetaFieldList FieldsFromDictionary(const TdaMetaTable& aTable);
  TdaMetaFieldList FieldsFromDataSet(const String& aDataName);
  void ApplyDataSetLengths(const String& aDataName, TdaMetaFieldList& aList);
  TdaSession& RequireSession() const;

  TdaMetaCache cache_;
  String databaseName_;
  String sessionClassName_;
  TppDataDictionary* dataDictionary_ = nullptr;
  TdaSession* session_ = nullptr;
};

// The meta data objects, owned.
class TdaMetaDataList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TdaMetaData* Items(int index) const { return items_[static_cast<std::size_t>(index)].get(); }
  // Takes ownership.
  TdaMetaData* Add(std::unique_ptr<TdaMetaData> aMetaData);

 private:
  std::vector<std::unique_ptr<TdaMetaData>> items_;
};

class TdaMetaDataManager {
 public:
  TdaMetaDataManager();
  ~TdaMetaDataManager();

  void GetFields(TdaSession* aSession, TppDataDictionary* aDataDictionary, const String& aDatabaseName,
                 const String& aTableName, const String& aDataName, TdaMetaFieldList& aList);
  Integer GetMaxFieldAliasLength(TdaSession* aSession, TppDataDictionary* aDataDictionary,
                                 const String& aDatabaseName, const String& aTableFullName);
  void GetTableAlias(TdaSession* aSession, TppDataDictionary* aDataDictionary, const String& aDatabaseName,
                     const String& aTableFullName, String& aAlias);
  void GetTables(TdaSession* aSession, TppDataDictionary* aDataDictionary, const String& aDatabaseName,
                 TdaMetaTableList& aList);
  // The tables the first meta data object holds, asking no session; empty when none.
  void GetCachedTables(TdaMetaTableList& aList);
  // The table's fields as the cache holds them, asking no session; false (and an empty list)
  // while they were never read.
  bool GetCachedFields(const TdaMetaTable& aTable, TdaMetaFieldList& aList);
  // Empties every object's cache, so the next request reads the database again.
  void ClearCaches();

 private:
  // Finds or creates the object for the session's class and the database, and attaches the
  // session and the dictionary to it.
  TdaMetaData* GetMetaData(TdaSession* aSession, TppDataDictionary* aDataDictionary, const String& aDatabaseName);
  // Runs the work on the meta data object under the lock and detaches it again, also when
  // the work raises.
  template <class Work>
  auto Run(TdaSession* aSession, TppDataDictionary* aDataDictionary, const String& aDatabaseName, Work work);

  // Re-entrant, so that a session or dictionary asking the cache while it answers does not
  // wait for itself.
  std::recursive_mutex lock_;
  TdaMetaDataList list_;
};

// The process's one manager.
TdaMetaDataManager& daGetMetaDataManager();
