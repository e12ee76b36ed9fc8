// A data-access session over the class library's table classes (platform/dbtables): its databases
// are the aliases of the shared alias file (or a table folder named by its path), its tables the
// engine's tables there, listed as the desktop engine names them ("customer.db"), and its datasets
// TQuery objects. Every statement passes through the local-SQL translation first.
//
// Databases are the same aliases as the engine session's (one listing of the alias file,
// ReadAdsAliasNames) or a folder path; each is one TDatabase under a private name, owned by the
// session, so its datasets reach that database and no other. Tables are the engine tables of the
// folder listed as "name.db"; a statement names them so ("customer.db"), which the engine reads as
// the engine table of that name. Any name the session does not know is a desktop database
// (dtParadox): the settings dialog asks for a stored name. The defaults are ASCII, with case and
// local SQL for dtParadox, ANSI, without case and SQL-92 for dtOther; reserved words, expression
// values and date formats are the engine session's. BDEQueryDataView.h is its query view, over a
// TQuery.
#pragma once

#include <memory>

#include "report/dataaccess/EngineDataSet.h"

class TDatabase;
class TQuery;

// One database of the session: a TDatabase over the alias or folder, connected when made and
// owned here. Its DatabaseName is a private one, so datasets reach this database and no other.
class TdaBDEDatabase : public TppCommunicator {
  KOVAR_CLASS(TdaBDEDatabase, TppCommunicator)

  // EDataError (with the table layer's reason) when the name is no alias and no folder.
  TdaBDEDatabase(TComponent* AOwner, const String& aDatabaseName);
  ~TdaBDEDatabase() override;

  const String& DatabaseName() const { return databaseName_; }
  TDatabase* Database() const { return database_.get(); }

 private:
  String databaseName_;
  std::unique_ptr<TDatabase> database_;
};

class TdaBDEDataSet : public TdaEngineDataSet {
  KOVAR_CLASS(TdaBDEDataSet, TdaEngineDataSet)
  using OwnerType = TComponent;

  explicit TdaBDEDataSet(TComponent* AOwner);

  Integer GetMaxFieldAliasLength() override;

  // Points the query at the database and gives it the statement, translated from local SQL.
  static void PrepareQuery(TQuery& aQuery, TdaBDEDatabase* aDatabase, const String& aSQL);

 protected:
  // A TQuery on the session's database with the statement translated.
  std::unique_ptr<TDataSet> MakeQuery(const String& aSQL) const override;
};

class TdaBDESession : public TdaEngineSession {
  KOVAR_CLASS(TdaBDESession, TdaEngineSession)
  using OwnerType = TComponent;

  explicit TdaBDESession(TComponent* AOwner);

  static String SessionTypeName() { return "BDESession"; }

  String GetSessionTypeName() const override { return SessionTypeName(); }
  TClass GetDataSetClass() const override { return TdaBDEDataSet::StaticClass(); }
  // The session's database of that name, connected on first use; EDataError when it cannot be.
  TObject* GetDatabaseForName(const String& aDatabaseName) override;
  // A standard database, and any name the session does not know, is a desktop database.
  TppDatabaseType GetDatabaseType(const String& aDatabaseName) override;
  // The engine tables of the database's folder as "name.db", sorted.
  void GetTableNames(const String& aDatabaseName, TStrings& aList) override;
  TppDatabaseTypes GetValidDatabaseTypes() override;
  // Desktop tables: ASCII order, with case, local SQL; any other: ANSI, without case, SQL-92.
  TppCollationType GetDefaultCollationType(TppDatabaseType aDatabaseType) override;
  bool GetDefaultIsCaseSensitive(TppDatabaseType aDatabaseType) override;
  TppSQLType GetDefaultSQLType(TppDatabaseType aDatabaseType) override;
};
