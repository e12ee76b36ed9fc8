// TdaSession and TdaDataSet: the only way the data-access designer reaches a database. A session
// class is registered under its session type name; the designer creates a session by that name,
// asks it about databases, tables and SQL rules, and describes tables and statements through the
// datasets the session makes. This file also holds the registry of session classes. The session
// programs use is "ADSSession" (report/dataaccess/ADSSession.h).
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/DataAccessTypes.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/ReportTypes.h"

class TppField;

// A table's name as a dataset's "SELECT * FROM" names it: between double quotation marks, an
// inner one doubled; a name already quoted stays.
String daQuotedTableName(const String& aName);

// A dataset describes one table, or one statement, of a database of its session. Its field
// descriptions belong to it.
class TdaDataSet : public TppCommunicator {
  KOVAR_CLASS(TdaDataSet, TppCommunicator)
  using OwnerType = TComponent;

  explicit TdaDataSet(TComponent* AOwner);
  ~TdaDataSet() override;

  // Binds the dataset to the database object its session gave for a name; a database that is
  // freed first closes the dataset and is forgotten.
  // Held by a notify link, so a session freed first closes the dataset rather than leaving it a
  // dangling handle.
  virtual void SetDatabase(TObject* aDatabase);
  TObject* Database() const { return database_; }
  // The table (its SQL name) to describe or open; a new name closes the dataset first.
  virtual void SetDataName(const String& aDataName);
  const String& DataName() const { return dataName_; }
  // True opens the named data and raises when it cannot; false closes.
  virtual void SetActive(bool value);
  bool Active() const { return active_; }

  // Fills the field list from the named data.
  virtual void BuildFieldList() = 0;
  // The result columns of the statement, as new fields the caller owns; no row is fetched.
  // Raises on invalid SQL, and then leaves the list as it was.
  virtual void GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) = 0;
  // The longest field alias the database accepts for the named table.
  virtual Integer GetMaxFieldAliasLength() = 0;

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Owned by the dataset; null past the end.
  TppField* Fields(int index) const;

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 protected:
  virtual void Open() = 0;
  virtual void Close() = 0;
  void ClearFieldList();
  // A new field appended to the list, which owns it.
  TppField* AddField();

 private:
  TObject* database_ = nullptr;
  String dataName_;
  bool active_ = false;
  std::vector<std::unique_ptr<TppField>> fields_;
};

// A session answers for the databases of one data-access implementation.
class TdaSession : public TppCommunicator {
  KOVAR_CLASS(TdaSession, TppCommunicator)
  using OwnerType = TComponent;

  explicit TdaSession(TComponent* AOwner);

  // The owner of the report or data view asking, given before any question.
  virtual void SetRootComponent(TComponent* aComponent) { rootComponent_ = aComponent; }
  TComponent* RootComponent() const { return rootComponent_; }

  // The name the class is registered under, and the class of the datasets it makes.
  virtual String GetSessionTypeName() const = 0;
  virtual TClass GetDataSetClass() const = 0;

  // True when the text is written into SQL as it stands (an expression, not a value).
  virtual bool IsExpressionValue(const String& aValue, TppDatabaseType aDatabaseType) = 0;
  virtual TppCollationType GetDefaultCollationType(TppDatabaseType aDatabaseType) = 0;
  virtual bool GetDefaultIsCaseSensitive(TppDatabaseType aDatabaseType) = 0;
  virtual TppSQLType GetDefaultSQLType(TppDatabaseType aDatabaseType) = 0;
  // The object a new dataset is bound to for the database; it stays the session's.
  virtual TObject* GetDatabaseForName(const String& aDatabaseName) = 0;
  virtual void GetDatabaseNames(TStrings& aList) = 0;
  virtual TppDatabaseType GetDatabaseType(const String& aDatabaseName) = 0;
  // Per table a name, owner.name, or a file name.
  virtual void GetTableNames(const String& aDatabaseName, TStrings& aList) = 0;
  virtual bool IsReservedWord(const String& aWord, TppDatabaseType aDatabaseType) = 0;
  virtual TppDatabaseTypes GetValidDatabaseTypes() = 0;
  virtual void GetSearchDateFormat(TppDatabaseType aDatabaseType, const String& aDatabaseName,
                                   String& aFormat) = 0;
  virtual void GetSearchTimeFormat(TppDatabaseType aDatabaseType, const String& aDatabaseName,
                                   String& aFormat) = 0;
  // What the database can do, so the designer offers nothing it refuses: a join of the type,
  // and ordering rows by a column of the type. Without an answer of its own a session takes all.
  virtual bool TakesJoinType(TdaJoinType aJoinType, TppDatabaseType aDatabaseType);
  virtual bool OrdersByDataType(TppDataType aDataType, TppDatabaseType aDatabaseType);
  // Whether the database reads a HAVING without GROUP BY, as standard SQL has it.
  virtual bool TakesHavingWithoutGroupBy(TppDatabaseType aDatabaseType);

 private:
  TComponent* rootComponent_ = nullptr;
};

// The answers shared by the sessions whose SQL is the engine's own dialect (the database layer's
// and plain SQLite files'): values from the closed expression list written as they stand, text
// compared byte by byte and with case, SQL-92 joins, the engine's reserved words, dates and times
// as the ISO texts the engine stores and compares. Its databases are components it owns.
class TdaEngineSession : public TdaSession {
  KOVAR_CLASS(TdaEngineSession, TdaSession)
  using OwnerType = TComponent;

  explicit TdaEngineSession(TComponent* AOwner) : TdaSession(AOwner) {}

  // The aliases of the alias file, in its order.
  void GetDatabaseNames(TStrings& aList) override;
  bool IsExpressionValue(const String& aValue, TppDatabaseType aDatabaseType) override;
  TppCollationType GetDefaultCollationType(TppDatabaseType aDatabaseType) override;
  bool GetDefaultIsCaseSensitive(TppDatabaseType aDatabaseType) override;
  TppSQLType GetDefaultSQLType(TppDatabaseType aDatabaseType) override;
  // The words are the engine's, whatever dialect the SQL is written in.
  bool IsReservedWord(const String& aWord, TppDatabaseType aDatabaseType) override;
  void GetSearchDateFormat(TppDatabaseType aDatabaseType, const String& aDatabaseName, String& aFormat) override;
  void GetSearchTimeFormat(TppDatabaseType aDatabaseType, const String& aDatabaseName, String& aFormat) override;
  // The engine has no right or full outer join.
  bool TakesJoinType(TdaJoinType aJoinType, TppDatabaseType aDatabaseType) override;
  // The engine does not order by memos and binary columns.
  bool OrdersByDataType(TppDataType aDataType, TppDatabaseType aDatabaseType) override;

 protected:
  // The session's database component of that name (compared without case); null before first use.
  template <class TDatabase>
  TDatabase* FindDatabase(const String& aDatabaseName) const {
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* database = dynamic_cast<TDatabase*>(Components(i)))
        if (SameText(database->DatabaseName(), aDatabaseName)) return database;
    return nullptr;
  }
};

// The session classes by session type name (compared without case), safe from any thread.
class TdaSessionClassList {
 public:
  // A name registered again takes the new class.
  void Add(const String& aSessionTypeName, TClass aSessionClass);
  void Remove(const String& aSessionTypeName);
  // Null when nobody registered the name.
  TClass Find(const String& aSessionTypeName) const;
  void GetNames(TStrings& aList) const;
  int Count() const;

 private:
  int IndexOf(const String& aSessionTypeName) const;

  mutable std::mutex lock_;
  std::vector<std::pair<String, TClass>> entries_;
};

// The one list, created on first use.
TdaSessionClassList& GetSessionClassList();
TClass GetSessionClass(const String& aSessionTypeName);
// Clears the list; a session of the class (with no owner, given the component) fills it.
void GetSessionDatabaseNames(TClass aSessionClass, TStrings& aList, TComponent* aComponent);
// A dataset of the session's dataset class, owned by aOwner as a component and bound to the
// database of that name. The caller frees it (before aOwner goes).
std::unique_ptr<TdaDataSet> CreateDataSet(TdaSession* aSession, TComponent* aOwner, const String& aDatabaseName);
// The dataset's field descriptions, built first when it has none; they stay the dataset's.
int GetDataSetFieldCount(TdaDataSet* aDataSet);
TppField* GetDataSetField(TdaDataSet* aDataSet, int aIndex);
