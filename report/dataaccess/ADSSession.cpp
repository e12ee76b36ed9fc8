// The session over the database layer: aliases to connections, table lists from the folder or
// dictionary, and field descriptions from queries that are described, never run.
#include "report/dataaccess/ADSSession.h"

#include <functional>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "platform/engine/AliasFile.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Strings.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

String QuotedTableName(const String& aName) {
  if (!aName.empty() && aName.front() == '"') return aName;
  String quoted = "\"";
  for (char c : aName) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// The engine's file name of a free table, without its extension.
String TableNameOfFile(const String& aFileName) {
  const std::size_t dot = aFileName.rfind('.');
  if (dot != String::npos && SameText(aFileName.substr(dot), ".adt")) return aFileName.substr(0, dot);
  return aFileName;
}

void DescribeFields(TAdsQuery& aQuery, const std::function<TppField&()>& aNewField) {
  for (Integer i = 0; i < aQuery.FieldCount(); ++i) {
    TField* source = aQuery.Fields()->Fields(i);
    TppField& field = aNewField();
    const TppDataType dataType = ppFieldTypeToDataType(source->DataType());
    field.SetFieldName(source->FieldName());
    field.SetDataType(dataType);
    // Text keeps its declared length; other types are as long as they are shown.
    field.SetFieldLength(source->Size() > 0 && (dataType == dtString) ? source->Size() : source->DisplayWidth());
    field.SetDisplayWidth(field.FieldLength());
  }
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

TdaADSDataSet::TdaADSDataSet(TComponent* AOwner) : TdaDataSet(AOwner) {}

TdaADSDataSet::~TdaADSDataSet() { Close(); }

TdaADSDatabase& TdaADSDataSet::RequireDatabase() const {
  auto* database = dynamic_cast<TdaADSDatabase*>(Database());
  if (!database) throw EDataError("TdaADSDataSet: no database for " + DataName());
  return *database;
}

std::unique_ptr<TAdsQuery> TdaADSDataSet::Describe(const String& aSQL) const {
  if (Trim(aSQL).empty()) throw EDataError("no SQL statement");
  auto query = std::make_unique<TAdsQuery>(nullptr);
  query->SetAdsConnection(RequireDatabase().Connection());
  query->SetDescribeOnly(true);
  query->SQL()->SetText(aSQL);
  try {
    query->Open();
  } catch (const EDataError&) {
    throw;
  } catch (const Exception& e) {
    throw EDataError(e.Message());
  }
  return query;
}

void TdaADSDataSet::Open() {
  if (DataName().empty()) throw EDataError("TdaADSDataSet: no table named");
  query_ = Describe("SELECT * FROM " + QuotedTableName(DataName()));
}

void TdaADSDataSet::Close() { query_.reset(); }

void TdaADSDataSet::BuildFieldList() {
  ClearFieldList();
  const bool wasActive = Active();
  SetActive(true);
  DescribeFields(*query_, [this]() -> TppField& {
    TppField& field = *AddField();
    field.SetTableName(DataName());
    return field;
  });
  if (!wasActive) SetActive(false);
}

void TdaADSDataSet::GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) {
  std::unique_ptr<TAdsQuery> query = Describe(aSQL.Text());
  std::vector<std::unique_ptr<TppField>> fields;
  DescribeFields(*query, [&fields]() -> TppField& {
    fields.push_back(std::make_unique<TppField>(nullptr));
    return *fields.back();
  });
  for (auto& field : fields) aList.push_back(std::move(field));
}

Integer TdaADSDataSet::GetMaxFieldAliasLength() { return ADS_MAX_FIELD_NAME; }

// ---- TdaADSSession -------------------------------------------------------------------------

TdaADSSession::TdaADSSession(TComponent* AOwner) : TdaEngineSession(AOwner) {}

TObject* TdaADSSession::GetDatabaseForName(const String& aDatabaseName) {
  if (TdaADSDatabase* database = FindDatabase<TdaADSDatabase>(aDatabaseName)) return database;
  return new TdaADSDatabase(this, aDatabaseName);  // owned by the session
}

void TdaADSSession::GetDatabaseNames(TStrings& aList) {
  aList.Clear();
  for (const String& alias : ReadAdsAliasNames()) aList.Add(alias);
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

