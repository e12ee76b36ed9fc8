// A data-access session over the database layer: its databases are the aliases of the alias file
// (or a table folder named by its path), its tables the engine's tables there, and its datasets
// engine queries. A table or statement is described from the query's columns, typed as running the
// query would type them, without reading a row; the same SQL runs on the same connection when a
// query data view opens it (how: README.md, Design).
//
// Databases are first those a program offers by name while it has them open (daAddProgramDatabase:
// a name its users know, the folder or dictionary, and the password the session's statements give
// its encrypted free tables), then the alias file's aliases (AdsAliasFileName()) not named already,
// or a table folder named by its path, as the payroll program names its own; each is one
// TAdsConnection, made on first use and owned by the session. Tables are listed without the file
// extension. Reserved words are the engine's (IsReservedSqlWord beside the rewriter); the longest
// field alias is the engine's longest column name.
#pragma once

#include <memory>
#include <vector>

#include "report/dataaccess/EngineDataSet.h"

class TAdsConnection;
class TAdsQuery;

// A database a program offers its users beside the alias file's: the name they know it by, the
// folder (or dictionary) the program has open, and the password of its encrypted free tables.
// Nothing is written to the alias file.
struct TdaProgramDatabase {
  String Name;
  String Path;
  String TablePassword;
  // Also reached by a name no program database, alias or folder answers: a layout that names a
  // folder the program had open when it was saved reads the one it has open now.
  bool TakesUnknownNames = false;
};

// Offers the database under its name (compared without case); a name offered again takes the
// new one. Offering or taking back a database empties the meta data cache (daGetMetaDataManager),
// so a name that now stands for another folder lists that folder's tables. Safe from any thread.
void daAddProgramDatabase(const TdaProgramDatabase& aDatabase);
void daRemoveProgramDatabase(const String& aName);
// The program's databases, in the order they were first offered.
std::vector<TdaProgramDatabase> daProgramDatabases();

// One database of the session: a connection, made when first asked for and owned here.
class TdaADSDatabase : public TppCommunicator {
  KOVAR_CLASS(TdaADSDatabase, TppCommunicator)

  // Connects to the program's database of that name, else the alias, else the folder the name
  // is the path of, else the program's database that takes unknown names; EDataError (naming
  // the name, with the engine's reason) when none can be reached.
  TdaADSDatabase(TComponent* AOwner, const String& aDatabaseName);
  ~TdaADSDatabase() override;

  const String& DatabaseName() const { return databaseName_; }
  TAdsConnection* Connection() const { return connection_.get(); }
  // Gives a statement on the connection the password of the database's encrypted tables, if
  // it has one; after its SQL text is set.
  void PrepareStatement(TAdsQuery& aQuery) const;

 private:
  String databaseName_;
  String tablePassword_;
  std::unique_ptr<TAdsConnection> connection_;
};

class TdaADSDataSet : public TdaEngineDataSet {
  KOVAR_CLASS(TdaADSDataSet, TdaEngineDataSet)
  using OwnerType = TComponent;

  explicit TdaADSDataSet(TComponent* AOwner);

  // The engine's longest column name: an alias the query writes is a result column's name.
  Integer GetMaxFieldAliasLength() override;

 protected:
  // A TAdsQuery over the database's connection, in describe mode.
  std::unique_ptr<TDataSet> MakeQuery(const String& aSQL) const override;
};

// Registered in InitializeDataAccessLibrary (report/dataaccess/DataAccessStartup.h) with the
// model's streamed classes. A query data view reads its rows through it, so the payroll's own
// tables are what the designer describes and prints.
class TdaADSSession : public TdaEngineSession {
  KOVAR_CLASS(TdaADSSession, TdaEngineSession)
  using OwnerType = TComponent;

  explicit TdaADSSession(TComponent* AOwner);

  static String SessionTypeName() { return "ADSSession"; }

  String GetSessionTypeName() const override { return SessionTypeName(); }
  TClass GetDataSetClass() const override { return TdaADSDataSet::StaticClass(); }
  // The session's database of that name, connected on first use; EDataError when it cannot be.
  TObject* GetDatabaseForName(const String& aDatabaseName) override;
  // The program's databases first, then the aliases of the alias file not named already.
  void GetDatabaseNames(TStrings& aList) override;
  TppDatabaseType GetDatabaseType(const String& aDatabaseName) override;
  // The tables by name, without the file extension, sorted.
  void GetTableNames(const String& aDatabaseName, TStrings& aList) override;
  TppDatabaseTypes GetValidDatabaseTypes() override;
};
