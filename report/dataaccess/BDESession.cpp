// The session over the class library's tables: aliases or folders to TDatabase objects, table
// lists from the folder, and field descriptions from TQuery cursors.
#include "report/dataaccess/BDESession.h"

#include <atomic>
#include <functional>

#include "platform/data/Fields.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/Query.h"
#include "platform/engine/AliasFile.h"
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
  const std::size_t dot = aFileName.rfind('.');
  const bool engineFile = dot != String::npos && SameText(aFileName.substr(dot), ".adt");
  return (engineFile ? aFileName.substr(0, dot) : aFileName) + ".db";
}

String DesktopQuotedName(const String& aName) {
  if (!aName.empty() && aName.front() == '"') return aName;
  String quoted = "\"";
  for (char c : aName) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

void DescribeQueryFields(TQuery& aQuery, const std::function<TppField&()>& aNewField) {
  for (Integer i = 0; i < aQuery.FieldCount(); ++i) {
    TField* source = aQuery.Fields()->Fields(i);
    TppField& field = aNewField();
    const TppDataType dataType = ppFieldTypeToDataType(source->DataType());
    field.SetFieldName(source->FieldName());
    field.SetDataType(dataType);
    field.SetFieldLength(source->Size() > 0 && (dataType == dtString) ? source->Size() : source->DisplayWidth());
    field.SetDisplayWidth(field.FieldLength());
  }
}

String PrivateDatabaseName() {
  static std::atomic<int> next{0};
  return "daBDEDatabase" + IntToStr(++next);
}

}  // namespace

// ---- TdaBDEDatabase ------------------------------------------------------------------------

TdaBDEDatabase::TdaBDEDatabase(TComponent* AOwner, const String& aDatabaseName)
    : TppCommunicator(AOwner), databaseName_(aDatabaseName), database_(std::make_unique<TDatabase>(nullptr)) {
  database_->SetDatabaseName(PrivateDatabaseName());
  TStringList params;
  if (ReadAdsAlias(aDatabaseName).path.empty() && DirectoryExists(aDatabaseName))
    params.Add("PATH=" + aDatabaseName);
  else
    database_->SetAliasName(aDatabaseName);
  database_->SetParams(&params);
  try {
    database_->Open();
  } catch (const Exception& e) {
    throw EDataError("TdaBDESession: unable to open database " + aDatabaseName + ": " + e.Message());
  }
}

// Datasets heard of the removal first and closed their queries.
TdaBDEDatabase::~TdaBDEDatabase() = default;

// ---- TdaBDEDataSet -------------------------------------------------------------------------

TdaBDEDataSet::TdaBDEDataSet(TComponent* AOwner) : TdaDataSet(AOwner) {}

TdaBDEDataSet::~TdaBDEDataSet() { Close(); }

void TdaBDEDataSet::PrepareQuery(TQuery& aQuery, TdaBDEDatabase* aDatabase, const String& aSQL) {
  aQuery.Close();
  aQuery.SetDatabaseName(aDatabase ? aDatabase->Database()->DatabaseName() : String());
  aQuery.SQL()->SetText(daTranslateLocalSQL(aSQL));
}

std::unique_ptr<TQuery> TdaBDEDataSet::OpenQuery(const String& aSQL) const {
  if (Trim(aSQL).empty()) throw EDataError("no SQL statement");
  auto* database = dynamic_cast<TdaBDEDatabase*>(Database());
  if (!database) throw EDataError("TdaBDEDataSet: no database for " + DataName());
  auto query = std::make_unique<TQuery>(nullptr);
  try {
    PrepareQuery(*query, database, aSQL);
    query->Open();
  } catch (const EDataError&) {
    throw;
  } catch (const Exception& e) {
    throw EDataError(e.Message());
  }
  return query;
}

void TdaBDEDataSet::Open() {
  if (DataName().empty()) throw EDataError("TdaBDEDataSet: no table named");
  query_ = OpenQuery("SELECT * FROM " + DesktopQuotedName(DataName()));
}

void TdaBDEDataSet::Close() { query_.reset(); }

void TdaBDEDataSet::BuildFieldList() {
  ClearFieldList();
  const bool wasActive = Active();
  SetActive(true);
  DescribeQueryFields(*query_, [this]() -> TppField& {
    TppField& field = *AddField();
    field.SetTableName(DataName());
    return field;
  });
  if (!wasActive) SetActive(false);
}

void TdaBDEDataSet::GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) {
  std::unique_ptr<TQuery> query = OpenQuery(aSQL.Text());
  std::vector<std::unique_ptr<TppField>> fields;
  DescribeQueryFields(*query, [&fields]() -> TppField& {
    fields.push_back(std::make_unique<TppField>(nullptr));
    return *fields.back();
  });
  for (auto& field : fields) aList.push_back(std::move(field));
}

// Desktop tables' field names are at most 25 characters long.
Integer TdaBDEDataSet::GetMaxFieldAliasLength() { return 25; }

// ---- TdaBDESession -------------------------------------------------------------------------

TdaBDESession::TdaBDESession(TComponent* AOwner) : TdaEngineSession(AOwner) {}

TObject* TdaBDESession::GetDatabaseForName(const String& aDatabaseName) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* database = dynamic_cast<TdaBDEDatabase*>(Components(i)))
      if (SameText(database->DatabaseName(), aDatabaseName)) return database;
  return new TdaBDEDatabase(this, aDatabaseName);  // owned by the session
}

void TdaBDESession::GetDatabaseNames(TStrings& aList) {
  aList.Clear();
  for (const String& alias : ReadAdsAliasNames()) aList.Add(alias);
}

TppDatabaseType TdaBDESession::GetDatabaseType(const String& aDatabaseName) {
  (void)aDatabaseName;
  return dtParadox;
}

void TdaBDESession::GetTableNames(const String& aDatabaseName, TStrings& aList) {
  TDatabase* database = static_cast<TdaBDEDatabase*>(GetDatabaseForName(aDatabaseName))->Database();
  TStringList names;
  names.SetSorted(true);
  names.SetDuplicates(dupIgnore);
  char name[261] = {};
  UNSIGNED16 length = sizeof name;
  ADSHANDLE find = 0;
  UNSIGNED32 result = AdsFindFirstTable(database->Handle(), "*.adt", name, &length, &find);
  while (result == AE_SUCCESS) {
    names.Add(DesktopTableName(String(name, length)));
    length = sizeof name;
    result = AdsFindNextTable(database->Handle(), find, name, &length);
  }
  if (find) AdsFindClose(database->Handle(), find);
  if (result != AE_NO_TABLE_FOUND)
    throw EDataError("TdaBDESession.GetTableNames: the tables of " + aDatabaseName + " cannot be listed");
  aList.Clear();
  aList.AddStrings(&names);
}

TppDatabaseTypes TdaBDESession::GetValidDatabaseTypes() {
  return ppDatabaseTypeBit(dtParadox) | ppDatabaseTypeBit(dtOther);
}

TppCollationType TdaBDESession::GetDefaultCollationType(TppDatabaseType aDatabaseType) {
  return aDatabaseType == dtParadox ? ctASCII : ctANSI;
}

bool TdaBDESession::GetDefaultIsCaseSensitive(TppDatabaseType aDatabaseType) { return aDatabaseType == dtParadox; }

TppSQLType TdaBDESession::GetDefaultSQLType(TppDatabaseType aDatabaseType) {
  return aDatabaseType == dtParadox ? sqBDELocal : sqSQL2;
}
