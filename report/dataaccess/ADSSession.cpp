// The session over the database layer: aliases to connections, table lists from the folder or
// dictionary, and field descriptions from queries that are described, never run.
#include "report/dataaccess/ADSSession.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "platform/engine/AliasFile.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/LockedList.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/MetaData.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

// The engine's file name of a free table, without its extension.
String TableNameOfFile(const String& aFileName) {
  // Only a last extension of .adt is cut, in either case: "Staff.ADT" gives "Staff" and "a.b.adt"
  // gives "a.b", while a name without it stays whole.
  const std::size_t dot = aFileName.rfind('.');
  if (dot != String::npos && SameText(aFileName.substr(dot), ".adt")) return aFileName.substr(0, dot);
  return aFileName;
}

// One list for the whole program, made on the first call, so it is ready however early a database
// is offered.
TLockedList<TdaProgramDatabase>& TheProgramDatabases() {
  static TLockedList<TdaProgramDatabase> databases;
  return databases;
}

// Copies the entry out under the lock, so the caller can connect with it after the lock is
// released. aFound is untouched when nothing matches.
bool FindProgramDatabase(const String& aName, TdaProgramDatabase& aFound) {
  return TheProgramDatabases().With([&](std::vector<TdaProgramDatabase>& list) {
    for (const TdaProgramDatabase& database : list)
      if (SameText(database.Name, aName)) {
        aFound = database;
        return true;
      }
    return false;
  });
}

// If several entries take unknown names, the one offered first wins.
bool FindDatabaseForUnknownNames(TdaProgramDatabase& aFound) {
  return TheProgramDatabases().With([&](std::vector<TdaProgramDatabase>& list) {
    for (const TdaProgramDatabase& database : list)
      if (database.TakesUnknownNames) {
        aFound = database;
        return true;
      }
    return false;
  });
}

}  // namespace

void daAddProgramDatabase(const TdaProgramDatabase& aDatabase) {
  TheProgramDatabases().With([&aDatabase](std::vector<TdaProgramDatabase>& list) {
    for (TdaProgramDatabase& database : list)
      if (SameText(database.Name, aDatabase.Name)) {
        // Replaced in place, so a database offered again keeps its position in the list.
        database = aDatabase;
        return;
      }
    list.push_back(aDatabase);
  });
  // The name may now stand for another folder: what the meta data cache read under it is not
  // that folder's. Emptied outside the list's lock, which a meta data request takes inside its own.
  daGetMetaDataManager().ClearCaches();
}

void daRemoveProgramDatabase(const String& aName) {
  TheProgramDatabases().With([&aName](std::vector<TdaProgramDatabase>& list) {
    std::erase_if(list, [&aName](const TdaProgramDatabase& database) { return SameText(database.Name, aName); });
  });
  // Outside the lock for the same reason as in daAddProgramDatabase.
  daGetMetaDataManager().ClearCaches();
}

std::vector<TdaProgramDatabase> daProgramDatabases() {
  return TheProgramDatabases().Copy();
}

// ---- TdaADSDatabase ------------------------------------------------------------------------

TdaADSDatabase::TdaADSDatabase(TComponent* AOwner, const String& aDatabaseName)
    : TppCommunicator(AOwner), databaseName_(aDatabaseName), connection_(std::make_unique<TAdsConnection>(nullptr)) {
  // Covers the lookup as well as the connecting, so a name that nothing answers and a failed
  // connection both come out as one EDataError with the database's name in front of the reason.
  try {
    TdaProgramDatabase program;
    // The order is the precedence: a program database hides an alias of the same name, and an
    // alias hides a folder. Only the two program branches set a password; for an alias or folder
    // it stays empty and PrepareStatement does nothing.
    if (FindProgramDatabase(aDatabaseName, program)) {
      connection_->SetConnectPath(program.Path);
      tablePassword_ = program.TablePassword;
    } else if (!ReadAdsAlias(aDatabaseName).path.empty()) connection_->SetAliasName(aDatabaseName);
    else if (DirectoryExists(aDatabaseName)) connection_->SetConnectPath(aDatabaseName);
    else if (FindDatabaseForUnknownNames(program)) {
      connection_->SetConnectPath(program.Path);
      tablePassword_ = program.TablePassword;
    } else throw EDataError("no alias and no folder of that name");
    // Before Connect, so that connecting does not stop to ask the user for a login.
    connection_->SetLoginPrompt(false);
    connection_->Connect();
  } catch (const Exception& e) {
    throw EDataError("TdaADSSession: unable to open database " + aDatabaseName + ": " + e.Message());
  }
}

// Datasets heard of the removal first and closed their queries.
TdaADSDatabase::~TdaADSDatabase() = default;

void TdaADSDatabase::PrepareStatement(TAdsQuery& aQuery) const {
  if (!tablePassword_.empty()) aQuery.EnableEncryption(tablePassword_);
}

// ---- TdaADSDataSet -------------------------------------------------------------------------

TdaADSDataSet::TdaADSDataSet(TComponent* AOwner) : TdaEngineDataSet(AOwner) {}

// Returns the query unopened, and the caller owns it. A missing database, or one of another kind,
// fails the cast and raises EDataError.
std::unique_ptr<TDataSet> TdaADSDataSet::MakeQuery(const String& aSQL) const {
  auto* database = dynamic_cast<TdaADSDatabase*>(Database());
  if (!database) throw EDataError("TdaADSDataSet: no database for " + DataName());
  auto query = std::make_unique<TAdsQuery>(nullptr);
  query->SetAdsConnection(database->Connection());
  // Must be set before the query is opened; otherwise describing a statement would run it.
  query->SetDescribeOnly(true);
  query->SQL()->SetText(aSQL);
  database->PrepareStatement(*query);
  return query;
}

Integer TdaADSDataSet::GetMaxFieldAliasLength() { return ADS_MAX_FIELD_NAME; }

// ---- TdaADSSession -------------------------------------------------------------------------

TdaADSSession::TdaADSSession(TComponent* AOwner) : TdaEngineSession(AOwner) {}

// Looks among the session's databases first, so asking again for a name shares its connection. A
// database that cannot connect throws from its constructor, so this does not return null.
TObject* TdaADSSession::GetDatabaseForName(const String& aDatabaseName) {
  if (TdaADSDatabase* database = FindDatabase<TdaADSDatabase>(aDatabaseName)) return database;
  return new TdaADSDatabase(this, aDatabaseName);  // owned by the session
}

void TdaADSSession::GetDatabaseNames(TStrings& aList) {
  TStringList aliases;
  TdaEngineSession::GetDatabaseNames(aliases);
  aList.Clear();
  for (const TdaProgramDatabase& database : daProgramDatabases()) aList.Add(database.Name);
  for (int i = 0; i < aliases.Count(); ++i) {
    bool named = false;
    // Compares with the list as it grows: with the program database "Payroll" and the aliases
    // "PAYROLL" and "Stock", the result is "Payroll", "Stock".
    for (int j = 0; j < aList.Count() && !named; ++j) named = SameText(aList[j], aliases[i]);
    if (!named) aList.Add(aliases[i]);
  }
}

TppDatabaseType TdaADSSession::GetDatabaseType(const String& aDatabaseName) {
  (void)aDatabaseName;
  return dtADS;
}

void TdaADSSession::GetTableNames(const String& aDatabaseName, TStrings& aList) {
  // The cast holds because GetDatabaseForName returns a TdaADSDatabase on both its paths. It
  // stands outside the try, so a failure to open keeps its own message.
  TAdsConnection* connection = static_cast<TdaADSDatabase*>(GetDatabaseForName(aDatabaseName))->Connection();
  TStringList files;
  try {
    // A dictionary knows its tables by name; a plain folder is searched for table files instead.
    if (connection->IsDictionaryConnection()) connection->GetDictionaryTableNames(&files);
    else connection->GetTableNames(&files, "*.adt");
  } catch (const Exception& e) {
    throw EDataError("TdaADSSession.GetTableNames: " + e.Message());
  }
  TStringList names;
  // Set while the list is empty, so each Add puts its name in order. aList is cleared only after
  // the listing has succeeded, so a failure leaves the caller's list as it was.
  names.SetSorted(true);
  for (int i = 0; i < files.Count(); ++i) names.Add(TableNameOfFile(files[i]));
  aList.Clear();
  aList.AddStrings(&names);
}

TppDatabaseTypes TdaADSSession::GetValidDatabaseTypes() { return ppDatabaseTypeBit(dtADS); }

