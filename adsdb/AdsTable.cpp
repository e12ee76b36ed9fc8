/*
 * Opens a table as an engine cursor, answers a provider's questions about its name, keys, order
 * and range, and handles encryption on an open cursor. Opening settles the connection, path and
 * options first, then opens the table and, on the new handle, its index files. The connection
 * handle found on the way is kept, so a table without a connection component can still report one.
 * On a dictionary connection the table is looked up by name and its type and default index come
 * from the dictionary side; otherwise path and properties decide. The key and order lookups
 * refresh the index definitions before searching them.
 */
#include "adsdb/AdsTable.h"

#include <filesystem>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsDynamicConnList.h"
#include "adsdb/AdsEngineSql.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsIndexFiles.h"
#include "platform/data/DataSource.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr UNSIGNED16 CompatibleLocking = 0;
constexpr UNSIGNED16 ProprietaryLocking = 1;
constexpr UNSIGNED16 CheckRights = 1;
constexpr UNSIGNED16 IgnoreRights = 2;
// Makes CreateHandle try again with the file path.
constexpr UNSIGNED32 AE_NOT_IN_DICTIONARY = 5132;
constexpr UNSIGNED32 AE_NO_PROPERTY = 5138;
constexpr UNSIGNED16 DefaultIndexProperty = 213;

}  // namespace

TAdsTable::TAdsTable(TComponent* AOwner) : TAdsExtendedTable(AOwner) {}

TAdsTable::~TAdsTable() {
  try {
    CloseOnDestroy();
  } catch (const std::exception&) {
    // A cursor whose connection is already gone must not end the program.
  }
}

void TAdsTable::Publish(TPublisher<TAdsTable>& p) {
  p.Property("AdsConnection", &TAdsDataSet::AdsConnection, &TAdsDataSet::SetAdsConnection);
  p.Property("AdsTableOptions", &TAdsDataSet::AdsTableOptions);
  p.Property("FieldDefs", &TDataSet::FieldDefs, &TDataSet::SetFieldDefs).Stored(&TAdsTable::FieldDefsKept);
  // Keeps the dataset's place in the stream; only the condition is the table's.
  p.Property("IndexDefs", &TAdsDataSet::IndexDefs, &TAdsDataSet::SetIndexDefs).Stored(&TAdsTable::IndexDefsKept);
  p.Property("StoreDefs", &TAdsTable::StoreDefs, &TAdsTable::SetStoreDefs).Default(false);
  p.Property("IndexFiles", &TAdsDataSet::IndexFiles, &TAdsDataSet::SetIndexFiles);
  p.Property("InfoExpression", &TAdsDataSet::InfoExpression, &TAdsDataSet::SetInfoExpression);
  p.Property("Exclusive", &TAdsDataSet::Exclusive, &TAdsDataSet::SetExclusive).Default(false);
  p.Property("ReadOnly", &TAdsDataSet::ReadOnly, &TAdsDataSet::SetReadOnly).Default(false);
  p.Property("TableName", &TAdsDataSet::TableName, &TAdsTable::SetTableName);
  p.Property("TableType", &TAdsDataSet::TableType, &TAdsDataSet::SetTableType).Default(ttAdsADT);
}

// Definitions are streamed only when StoreDefs is on and there is at least one to write.
bool TAdsTable::FieldDefsKept() const { return storeDefs_ && FieldDefs()->Count() > 0; }

bool TAdsTable::IndexDefsKept() const { return storeDefs_ && IndexDefs()->Count() > 0; }

// Turning StoreDefs on here is what lets FieldDefsKept and IndexDefsKept answer true.
void TAdsTable::DefChanged(TObject*) { storeDefs_ = true; }

// Without a connection component this is the handle stored by the last CreateHandle, so it means
// something only after an open was tried.
ADSHANDLE TAdsTable::ConnectionHandle() const {
  if (AdsConnection()) return AdsConnection()->GetConnectionHandle();
  return connectionHandle_;
}

void TAdsTable::SetTableName(const String& value) {
  if (Active()) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  // The index files belong to the former table. While loading they must stay, because IndexFiles
  // is published before TableName and may already have been read.
  if (!IsLoading() && value != TableName()) IndexFiles()->Clear();
  TAdsDataSet::SetTableName(value);
  // Must follow the base setter, since the dictionary is asked about the current TableName().
  SelectDefaultIndex();
  DataEvent(dePropertyChange, nullptr);
}

void TAdsTable::SelectDefaultIndex() {
  TAdsConnection* connection = AdsConnection();
  if (!connection || !connection->IsConnected() || !connection->IsDictionaryConnection()) return;
  // One byte more than the length passed in, leaving room for a terminator. After the call len
  // holds the length of the name returned.
  char name[201] = {};
  UNSIGNED16 len = 200;
  UNSIGNED32 result = detail::DictionaryGetTableProperty(connection->GetConnectionHandle(), TableName().c_str(),
                                            DefaultIndexProperty, name, &len);
  // The dictionary has no default index for this table, so an IndexName of "ADS_DEFAULT" has
  // nothing to refer to and is cleared. Other names stay.
  if (result == AE_NO_PROPERTY) {
    if (SameText(IndexName(), "ADS_DEFAULT")) SetIndexName(String());
    return;
  }
  if (result != AE_SUCCESS) return;
  SetDefaultIndexName(String(name, len));
  // An index named explicitly is kept. The default is taken when asked for by "ADS_DEFAULT", or
  // when no name is set and the component is not loading.
  if (SameText(IndexName(), "ADS_DEFAULT") || (IndexName().empty() && !IsLoading())) SelectDefaultIndexKind();
}

ADSHANDLE TAdsTable::CreateHandle() {
  if (TableName().empty()) RaiseAdsError(this, "Missing TableName property");
  TAdsConnection* connection = AdsConnection();
  if (!connection && !DatabaseName().empty()) {
    // A stream may name the connection before that connection exists; bind at open then.
    for (TAdsConnection* candidate : TAdsConnection::LiveConnections())
      if (SameText(candidate->Name(), DatabaseName()) ||
          (candidate->Owner() && SameText(candidate->Owner()->Name() + "." + candidate->Name(), DatabaseName()))) {
        SetAdsConnection(candidate);
        connection = candidate;
        break;
      }
  }
  UNSIGNED32 options = Exclusive() && ReadOnly() ? 3 : Exclusive() ? ADS_EXCLUSIVE : ReadOnly() ? ADS_READONLY : 0;
  // A read-only connection overrides the table's own setting. The ReadOnly property follows at run
  // time only, so opening in the designer does not alter the designed value.
  if (connection && connection->ReadOnly()) {
    options |= ADS_READONLY;
    if (!ComponentState().Contains(csDesigning)) SetReadOnlyFlag(true);
  }
  TAdsTableOptions* tableOptions = AdsTableOptions();
  UNSIGNED16 lockType = tableOptions->AdsLockType() == Proprietary ? ProprietaryLocking : CompatibleLocking;
  UNSIGNED16 charType = tableOptions->AdsCharType() == OEM ? ADS_OEM : ADS_ANSI;
  UNSIGNED16 rights = tableOptions->AdsRightsCheck() ? CheckRights : IgnoreRights;

  String path = ResolveDatabasePath();
  if (path.empty())
    RaiseAdsError(this, "One of the DatabaseName property or the AdsConnection property must have a value.");
  bool dictionary = connection && connection->IsDictionaryConnection();
  // With path "C:\data" and table "cust.adt" this is "C:\data\cust.adt". It is built for
  // dictionary connections too, for the second try below.
  String fileName = path + "\\" + TableName();
  String name = dictionary ? TableName() : fileName;

  ADSHANDLE handle = 0;
  if (connection) {
    if (!connection->IsConnected()) connection->Connect();
    handle = connection->GetConnectionHandle();
  } else {
    // Tables without a connection component share connections by path: an existing one is looked
    // up before a new one is made.
    handle = TDynamicConnList::Instance().FindHandle(path);
    if (!handle) handle = TDynamicConnList::Instance().Connect(path);
  }
  if (handle == 0 || handle == AdsNoHandle) RaiseAdsError(this, "Internal Error: invalid connection handle.");
  connectionHandle_ = handle;

  ADSHANDLE table = 0;
  // On a dictionary connection the type is passed as 0 and read back from the open table further
  // down.
  UNSIGNED32 result = AdsOpenTable(handle, name.c_str(), nullptr, dictionary ? 0 : EngineTableType(), charType,
                                   lockType, rights, options, &table);
  // A table the dictionary does not know is opened as a free table, through the same connection
  // but by path and with the type set on the component.
  if (dictionary && result == AE_NOT_IN_DICTIONARY)
    result = AdsOpenTable(handle, fileName.c_str(), nullptr, EngineTableType(), charType, lockType, rights, options,
                          &table);
  CheckAceResult(this, result);
  if (dictionary) {
    UNSIGNED16 type = ADS_ADT;
    // Anything other than CDX or NTX is recorded as ADT.
    if (AdsGetTableType(table, &type) == AE_SUCCESS)
      SetTableTypeQuietly(type == ADS_CDX ? ttAdsCDX : type == ADS_NTX ? ttAdsNTX : ttAdsADT);
  }
  OpenIndexFilesOn(table);
  return table;
}

String TAdsTable::GetTableFileName() const {
  String name = GetDatabasePath() + "\\" + TableName();
  // The extension is added only when the name has none: "cust" becomes "cust.adt" for an ADT table
  // and "cust.dbf" for the other types.
  if (std::filesystem::path(TableName()).extension().empty()) name += TableType() == ttAdsADT ? ".adt" : ".dbf";
  return name;
}

bool TAdsTable::TableFileExists() const {
  if (Active()) return true;
  if (TableName().empty()) return false;
  String name = GetTableFileName();
  // Backslashes are ordinary characters to std::filesystem outside Windows, while forward slashes
  // work as separators on both.
  for (char& c : name)
    if (c == '\\') c = '/';
  std::error_code ec;
  // The error_code overload makes a failed lookup answer false instead of throwing.
  return std::filesystem::exists(name, ec);
}

Integer TAdsTable::GetLastAutoInc() {
  UNSIGNED32 value = 0;
  CheckAceResult(this, AdsGetLastAutoinc(GetCursorHandle(), &value));
  // The engine counts in unsigned 32 bits, but Integer is signed: values above 2147483647 raise an
  // error rather than turn negative.
  if (value > 0x7FFFFFFFu) throw ERangeError("Range check error");
  return static_cast<Integer>(value);
}

// Provider support ------------------------------------------------------------------------------

namespace {

// Whether the dataset has every field of a ";"-separated list.
bool AllFieldsExist(const TDataSet* dataSet, const String& fields) {
  // For "A;B" the passes start at 0 and 2, and the next start, 4, lies past the size of 3 and ends
  // the loop. Empty pieces are skipped, so an empty list counts as all present.
  size_t start = 0;
  while (start <= fields.size()) {
    size_t end = fields.find(';', start);
    if (end == String::npos) end = fields.size();
    String name = Trim(fields.substr(start, end - start));
    if (!name.empty() && !dataSet->FindField(name)) return false;
    start = end + 1;
  }
  return true;
}

// The caller receives ownership, so it gets a copy that belongs to no collection; the original
// stays with the table's IndexDefs.
std::unique_ptr<TIndexDef> CopyOf(TIndexDef* def) {
  auto copy = std::make_unique<TIndexDef>(nullptr);
  copy->Assign(def);
  return copy;
}

}  // namespace

String TAdsTable::PSGetTableName() {
  const String& name = TableName();
  // Cuts a three-letter extension: in "cust.adt" the dot is fourth from the end, leaving "cust".
  // The minimum of five characters ensures that something remains before the dot.
  if (name.size() >= 5 && name[name.size() - 4] == '.') return name.substr(0, name.size() - 4);
  return name;
}

void TAdsTable::PSSetCommandText(const String& text) {
  // Goes through SetTableName, so it raises an error while the table is open. Empty text keeps the
  // present name.
  if (!text.empty()) SetTableName(text);
}

// Parameters become a range whose two ends are equal, so the table shows the rows whose key
// matches them. An empty or null list lifts the range if the table is open.
void TAdsTable::PSSetParams(TParams* params) {
  if (params && params->Count() > 0) {
    Open();
    // Named parameters go to their fields, unnamed ones to the index segment of their place.
    auto assignKey = [&] {
      // Runs once for each end of the range. A parameter's index counts as its segment number even
      // when named ones precede it: with a named first and an unnamed second parameter, the second
      // goes to segment 1, counted from 0.
      for (int i = 0; i < params->Count(); ++i) {
        TParam* param = params->Items(i);
        String name = param->Name().empty() ? IndexSegmentFieldName(static_cast<UNSIGNED16>(i)) : param->Name();
        FieldByName(name)->SetValue(param->Value());
      }
      Post();
    };
    SetRangeStart();
    assignKey();
    SetRangeEnd();
    assignKey();
    ApplyRange();
  } else if (Active()) {
    CancelRange();
  }
  PSReset();
}

std::unique_ptr<TIndexDefs> TAdsTable::PSGetIndexDefs(TIndexOptions types) { return GetIndexDefs(IndexDefs(), types); }

// The index in use comes first, by name or by its fields, then a primary index, then the first
// unique one whose fields all exist. The result is null when none qualifies, and otherwise a copy
// the caller owns.
std::unique_ptr<TIndexDef> TAdsTable::PSGetDefaultOrder() {
  TIndexDefs* defs = IndexDefs();
  defs->Update();
  TIndexDef* chosen = nullptr;
  if (!IndexName().empty()) {
    int at = defs->IndexOf(IndexName());
    chosen = at < 0 ? nullptr : defs->Items(at);
  } else if (!IndexFieldNames().empty()) {
    chosen = defs->GetIndexForFields(IndexFieldNames(), false);
  }
  // An index can name fields this dataset does not have, and such an order is of no use to the
  // provider, so the search goes on.
  if (chosen && AllFieldsExist(this, chosen->Fields())) return CopyOf(chosen);
  for (int i = 0; i < defs->Count(); ++i)
    if (defs->Items(i)->Options().Contains(ixPrimary)) return CopyOf(defs->Items(i));
  for (int i = 0; i < defs->Count(); ++i) {
    TIndexDef* def = defs->Items(i);
    if (def->Options().Contains(ixUnique) && AllFieldsExist(this, def->Fields())) return CopyOf(def);
  }
  return nullptr;
}

String TAdsTable::PSGetKeyFields() {
  String keys = TAdsExtendedTable::PSGetKeyFields();
  // The inherited answer wins. The file test keeps the index definitions from being refreshed for
  // a table that is not there.
  if (!keys.empty() || !TableFileExists()) return keys;
  TIndexDefs* defs = IndexDefs();
  defs->Update();
  for (int i = 0; i < defs->Count(); ++i) {
    TIndexDef* def = defs->Items(i);
    // With no field objects yet there is nothing to check names against, so the first unique index
    // is accepted as it is.
    if (def->Options().Contains(ixUnique) && (FieldCount() == 0 || AllFieldsExist(this, def->Fields())))
      return def->Fields();
  }
  return String();
}

void TAdsTable::GetProviderAttributes(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) {
  // Both lists are emptied first, so without an open master or any MasterFields the caller gets
  // two empty lists, not old contents.
  masterFields.clear();
  detailFields.clear();
  TDataSource* source = MasterSource();
  TDataSet* master = source ? source->DataSet() : nullptr;
  if (!master || !master->Active() || MasterFields().empty()) return;
  masterFields = master->GetFieldList(MasterFields());
  detailFields = GetFieldList(GetIndexFieldList());
}

// Encryption ----------------------------------------------------------------------------------

void EnableTableEncryption(TAdsDataSet* dataSet, const String& password) {
  ADSHANDLE cursor = dataSet->GetCursorHandle();
  // Having no current record, as in an empty table, is not a failure here; other errors are
  // raised.
  auto check = [&](UNSIGNED32 result) {
    if (result != AE_NO_CURRENT_RECORD) CheckAceResult(dataSet, result);
  };
  check(AdsEnableEncryption(cursor, password.c_str()));
  // The position is read before the dataset is told to move, because First, Last and Resync would
  // change it. In an empty table both flags can be set, and First is then used.
  UNSIGNED16 atEnd = 0, atStart = 0;
  check(AdsAtEOF(cursor, &atEnd));
  check(AdsAtBOF(cursor, &atStart));
  dataSet->CursorPosChanged();
  // The rows read at open were read without the password: read them again.
  if (atStart) dataSet->First();
  else if (atEnd) dataSet->Last();
  else dataSet->Resync(0);
}

bool IsTableEncrypted(TAdsDataSet* table) {
  UNSIGNED16 encrypted = 0;
  UNSIGNED32 result = AdsIsTableEncrypted(table->GetCursorHandle(), &encrypted);
  // Tested before the general check, so that a table without a current record answers false
  // instead of raising an error.
  if (result == AE_NO_CURRENT_RECORD) return false;
  CheckAceResult(table, result);
  return encrypted != 0;
}
