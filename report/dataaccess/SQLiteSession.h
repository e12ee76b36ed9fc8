// A data-access session over SQLite database files. Databases are known by name: a program
// names each file once (AddDatabase), and every session of the process offers those names.
// Files are opened read-only: the designer only describes tables and statements, and a
// statement is prepared and described, never run, so no row is fetched.
#pragma once

#include <sqlcipher/sqlite3.h>

#include "report/dataaccess/Session.h"

// One open database file, owned by the session that opened it.
class TdaSQLiteDatabase : public TppCommunicator {
  KOVAR_CLASS(TdaSQLiteDatabase, TppCommunicator)

  // Opens the file read-only; EDataError when it cannot be opened.
  TdaSQLiteDatabase(TComponent* AOwner, const String& aDatabaseName, const String& aFileName);
  ~TdaSQLiteDatabase() override;

  const String& DatabaseName() const { return databaseName_; }
  const String& FileName() const { return fileName_; }
  sqlite3* Handle() const { return handle_; }

 private:
  String databaseName_;
  String fileName_;
  sqlite3* handle_ = nullptr;
};

class TdaSQLiteDataSet : public TdaDataSet {
  KOVAR_CLASS(TdaSQLiteDataSet, TdaDataSet)
  using OwnerType = TComponent;

  explicit TdaSQLiteDataSet(TComponent* AOwner);
  ~TdaSQLiteDataSet() override;

  void BuildFieldList() override;
  // One read-only statement only; anything else raises EDataError with the reason.
  void GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) override;
  // SQLite sets no limit on names; this is what the designer's aliases are cut to.
  Integer GetMaxFieldAliasLength() override { return 64; }

 protected:
  void Open() override;
  void Close() override;

 private:
  TdaSQLiteDatabase& RequireDatabase() const;
  // Prepared on the database; EDataError with SQLite's message when it does not prepare.
  sqlite3_stmt* Prepare(const String& aSQL) const;

  sqlite3_stmt* statement_ = nullptr;
};

// A test aid, registered by its tests alone.
class TdaSQLiteSession : public TdaEngineSession {
  KOVAR_CLASS(TdaSQLiteSession, TdaEngineSession)
  using OwnerType = TComponent;

  explicit TdaSQLiteSession(TComponent* AOwner);

  static String SessionTypeName() { return "SQLiteSession"; }
  // Adds the class to the session registry under its type name, and takes it out again.
  static void Register();
  static void UnRegister();

  // The process-wide names of database files; a name given again takes the new file.
  static void AddDatabase(const String& aDatabaseName, const String& aFileName);
  static void RemoveDatabase(const String& aDatabaseName);

  String GetSessionTypeName() const override { return SessionTypeName(); }
  TClass GetDataSetClass() const override { return TdaSQLiteDataSet::StaticClass(); }
  // The session's open database of that name; EDataError for a name no file was given for.
  TObject* GetDatabaseForName(const String& aDatabaseName) override;
  // Sorted by name.
  void GetDatabaseNames(TStrings& aList) override;
  TppDatabaseType GetDatabaseType(const String& aDatabaseName) override;
  // Tables and views, by name.
  void GetTableNames(const String& aDatabaseName, TStrings& aList) override;
  TppDatabaseTypes GetValidDatabaseTypes() override;
};
