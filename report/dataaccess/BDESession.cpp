// The session over the class library's tables: aliases, folders or server addresses to TDatabase
// objects, table lists from the engine, and field descriptions from TQuery cursors.
#include "report/dataaccess/BDESession.h"

#include <atomic>

#include "platform/dbtables/Database.h"
#include "platform/dbtables/Query.h"
#include "platform/engine/AliasFile.h"
#include "platform/engine/TablePath.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/LocalSQL.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

// The desktop engine names a table by its file, "customer.db"; the engine's file is customer.adt.
String DesktopTableName(const String& aFileName) {
  // Only a last extension of .adt, in any letter case, is cut: "customer.ADT" gives "customer.db",
  // while "customer" and "list.txt" keep their whole text and give "customer.db" and
  // "list.txt.db".
  const std::size_t dot = aFileName.rfind('.');
  const bool engineFile = dot != String::npos && SameText(aFileName.substr(dot), ".adt");
  return (engineFile ? aFileName.substr(0, dot) : aFileName) + ".db";
}

String PrivateDatabaseName() {
  // One counter serves the whole process, so two sessions cannot give their databases the same
  // name; it is atomic because they may run on different threads. The first name is
  // daBDEDatabase1.
  static std::atomic<int> next{0};
  return "daBDEDatabase" + IntToStr(++next);
}

}  // namespace

// ---- TdaBDEDatabase ------------------------------------------------------------------------

TdaBDEDatabase::TdaBDEDatabase(TComponent* AOwner, const String& aDatabaseName)
    : TppCommunicator(AOwner), databaseName_(aDatabaseName), database_(std::make_unique<TDatabase>(nullptr)) {
  database_->SetDatabaseName(PrivateDatabaseName());
  TStringList params;
  // The alias file is asked first, so an alias wins over a folder of the same name. A name that is
  // neither alias, folder nor server also takes the alias branch; it is Open that then rejects it.
  if (ReadAdsAlias(aDatabaseName).path.empty() && (DirectoryExists(aDatabaseName) || NamesServer(aDatabaseName)))
    params.Add("PATH=" + aDatabaseName);
  else
    database_->SetAliasName(aDatabaseName);
  database_->SetParams(&params);
  try {
    database_->Open();
  } catch (const Exception& e) {
    // Leaving the constructor by this throw destroys database_ again, so the caller never holds a
    // database object that is not connected.
    throw EDataError("TdaBDESession: unable to open database " + aDatabaseName + ": " + e.Message());
  }
}

// Datasets heard of the removal first and closed their queries.
TdaBDEDatabase::~TdaBDEDatabase() = default;

// ---- TdaBDEDataSet -------------------------------------------------------------------------

TdaBDEDataSet::TdaBDEDataSet(TComponent* AOwner) : TdaEngineDataSet(AOwner) {}

// The query is closed first because an open cursor still belongs to the old database and
// statement. It is left closed; opening it is up to the caller.
void TdaBDEDataSet::PrepareQuery(TQuery& aQuery, TdaBDEDatabase* aDatabase, const String& aSQL) {
  aQuery.Close();
  aQuery.SetDatabaseName(aDatabase ? aDatabase->Database()->DatabaseName() : String());
  aQuery.SQL()->SetText(daTranslateLocalSQL(aSQL));
}

std::unique_ptr<TDataSet> TdaBDEDataSet::MakeQuery(const String& aSQL) const {
  auto* database = dynamic_cast<TdaBDEDatabase*>(Database());
  // PrepareQuery would accept the null and go on with an empty database name, so a dataset without
  // a database of this session's class is stopped here, with its data name in the message.
  if (!database) throw EDataError("TdaBDEDataSet: no database for " + DataName());
  auto query = std::make_unique<TQuery>(nullptr);
  PrepareQuery(*query, database, aSQL);
  return query;
}

// Desktop tables' field names are at most 25 characters long.
Integer TdaBDEDataSet::GetMaxFieldAliasLength() { return 25; }

// ---- TdaBDESession -------------------------------------------------------------------------

TdaBDESession::TdaBDESession(TComponent* AOwner) : TdaEngineSession(AOwner) {}

// A name asked for again returns the object made the first time, so all datasets on it share one
// connection. The result is never null: a failed connection throws from the constructor.
TObject* TdaBDESession::GetDatabaseForName(const String& aDatabaseName) {
  if (TdaBDEDatabase* database = FindDatabase<TdaBDEDatabase>(aDatabaseName)) return database;
  return new TdaBDEDatabase(this, aDatabaseName);  // owned by the session
}

// With dtParadox as the answer for every name, the default methods below come to ctASCII,
// case-sensitive and sqBDELocal when they are given this result.
TppDatabaseType TdaBDESession::GetDatabaseType(const String& aDatabaseName) {
  (void)aDatabaseName;
  return dtParadox;
}

void TdaBDESession::GetTableNames(const String& aDatabaseName, TStrings& aList) {
  // The cast is unchecked and relies on GetDatabaseForName returning a TdaBDEDatabase or throwing;
  // an override must keep to that.
  TDatabase* database = static_cast<TdaBDEDatabase*>(GetDatabaseForName(aDatabaseName))->Database();
  TStringList names;
  // Duplicates are ignored only in a sorted list, so the list must be sorted for dupIgnore to have
  // an effect.
  names.SetSorted(true);
  names.SetDuplicates(dupIgnore);
  char name[261] = {};
  UNSIGNED16 length = sizeof name;
  ADSHANDLE find = 0;
  UNSIGNED32 result = AdsFindFirstTable(database->Handle(), "*.adt", name, &length, &find);
  while (result == AE_SUCCESS) {
    names.Add(DesktopTableName(String(name, length)));
    // The length goes in as the buffer's size and comes back as the name's length. Without the
    // reset, a 12-character name would leave only 12 characters of room for the next one.
    length = sizeof name;
    result = AdsFindNextTable(database->Handle(), find, name, &length);
  }
  // The search is closed before the result is checked, so the throw below cannot leave it open. A
  // handle still 0 means that no search was started.
  if (find) AdsFindClose(database->Handle(), find);
  // The loop ends on any code but success, and only this one means that the tables ran out; a
  // folder without tables ends here too and gives an empty list. The caller's list is cleared
  // after this check, so a failed listing leaves it as it was.
  if (result != AE_NO_TABLE_FOUND)
    throw EDataError("TdaBDESession.GetTableNames: the tables of " + aDatabaseName + " cannot be listed");
  aList.Clear();
  aList.AddStrings(&names);
}

TppDatabaseTypes TdaBDESession::GetValidDatabaseTypes() {
  // Each type is one bit of the set, so the two are joined with a bitwise or.
  return ppDatabaseTypeBit(dtParadox) | ppDatabaseTypeBit(dtOther);
}

TppCollationType TdaBDESession::GetDefaultCollationType(TppDatabaseType aDatabaseType) {
  return aDatabaseType == dtParadox ? ctASCII : ctANSI;
}

bool TdaBDESession::GetDefaultIsCaseSensitive(TppDatabaseType aDatabaseType) { return aDatabaseType == dtParadox; }

TppSQLType TdaBDESession::GetDefaultSQLType(TppDatabaseType aDatabaseType) {
  return aDatabaseType == dtParadox ? sqBDELocal : sqSQL2;
}
