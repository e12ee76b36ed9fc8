// The session over the database layer: aliases to connections, table lists from the folder or
// dictionary, and field descriptions from queries that are described, never run.
#include "report/dataaccess/ADSSession.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "platform/engine/AliasFile.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Strings.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

// The engine's file name of a free table, without its extension.
String TableNameOfFile(const String& aFileName) {
  const std::size_t dot = aFileName.rfind('.');
  if (dot != String::npos && SameText(aFileName.substr(dot), ".adt")) return aFileName.substr(0, dot);
  return aFileName;
}

}  // namespace

// ---- TdaADSDatabase ------------------------------------------------------------------------

TdaADSDatabase::TdaADSDatabase(TComponent* AOwner, const String& aDatabaseName)
    : TppCommunicator(AOwner), databaseName_(aDatabaseName), connection_(std::make_unique<TAdsConnection>(nullptr)) {
  try {
    if (!ReadAdsAlias(aDatabaseName).path.empty()) connection_->SetAliasName(aDatabaseName);
    else if (DirectoryExists(aDatabaseName)) connection_->SetConnectPath(aDatabaseName);
    else throw EDataError("no alias and no folder of that name");
    connection_->SetLoginPrompt(false);
    connection_->Connect();
  } catch (const Exception& e) {
    throw EDataError("TdaADSSession: unable to open database " + aDatabaseName + ": " + e.Message());
  }
}

// Datasets heard of the removal first and closed their queries.
TdaADSDatabase::~TdaADSDatabase() = default;

// ---- TdaADSDataSet -------------------------------------------------------------------------

TdaADSDataSet::TdaADSDataSet(TComponent* AOwner) : TdaEngineDataSet(AOwner) {}

std::unique_ptr<TDataSet> TdaADSDataSet::MakeQuery(const String& aSQL) const {
  auto* database = dynamic_cast<TdaADSDatabase*>(Database());
  if (!database) throw EDataError("TdaADSDataSet: no database for " + DataName());
  auto query = std::make_unique<TAdsQuery>(nullptr);
  query->SetAdsConnection(database->Connection());
  query->SetDescribeOnly(true);
  query->SQL()->SetText(aSQL);
  return query;
}

Integer TdaADSDataSet::GetMaxFieldAliasLength() { return ADS_MAX_FIELD_NAME; }

// ---- TdaADSSession -------------------------------------------------------------------------

TdaADSSession::TdaADSSession(TComponent* AOwner) : TdaEngineSession(AOwner) {}

TObject* TdaADSSession::GetDatabaseForName(const String& aDatabaseName) {
  if (TdaADSDatabase* database = FindDatabase<TdaADSDatabase>(aDatabaseName)) return database;
  return new TdaADSDatabase(this, aDatabaseName);  // owned by the session
}

TppDatabaseType TdaADSSession::GetDatabaseType(const String& aDatabaseName) {
  (void)aDatabaseName;
  return dtADS;
}

void TdaADSSession::GetTableNames(const String& aDatabaseName, TStrings& aList) {
  TAdsConnection* connection = static_cast<TdaADSDatabase*>(GetDatabaseForName(aDatabaseName))->Connection();
  TStringList files;
  try {
    if (connection->IsDictionaryConnection()) connection->GetDictionaryTableNames(&files);
    else connection->GetTableNames(&files, "*.adt");
  } catch (const Exception& e) {
    throw EDataError("TdaADSSession.GetTableNames: " + e.Message());
  }
  TStringList names;
  names.SetSorted(true);
  for (int i = 0; i < files.Count(); ++i) names.Add(TableNameOfFile(files[i]));
  aList.Clear();
  aList.AddStrings(&names);
}

TppDatabaseTypes TdaADSSession::GetValidDatabaseTypes() { return ppDatabaseTypeBit(dtADS); }

