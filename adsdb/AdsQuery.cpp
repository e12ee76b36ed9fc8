/*
 * Runs an SQL text in the engine and offers its cursor as a dataset. CreateHandle opens the cursor
 * and ExecSQL runs the text without keeping one; both go through ExecuteStatement, which gets a
 * statement from CreateStatement, sets its options, prepares the text, binds params_ and runs it.
 * Outside design mode the statement outlives a close and is used again by the next run. A change
 * of the text ends in QueryChanged, which closes the query and may rebuild params_. The data link
 * calls RefreshParams when the master record changes.
 */
#include "adsdb/AdsQuery.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsDynamicConnList.h"
#include "adsdb/AdsEngineSql.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsHooks.h"
#include "adsdb/AdsParamBinding.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/data/DataSource.h"
#include "platform/dbtables/Query.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

constexpr UNSIGNED32 NoRowCount = 5117;

}  // namespace

// Data link -------------------------------------------------------------------------------------

void TAdsQueryDataLink::ActiveChanged() {
  if (query_->Active()) query_->RefreshParams();
}

void TAdsQueryDataLink::RecordChanged(TField* field) {
  // A null field stands for the whole record; a change to a single master field does not refresh
  // the query.
  if (!field && query_->Active()) query_->RefreshParams();
}

void TAdsQueryDataLink::CheckBrowseMode() {
  if (query_->Active()) query_->CheckBrowseMode();
}

// Life -----------------------------------------------------------------------------------------

TAdsQuery::TAdsQuery(TComponent* AOwner)
    : TAdsExtendedDataSet(AOwner),
      sql_(std::make_unique<TStringList>()),
      params_(std::make_unique<TParams>(this)),
      dataLink_(std::make_unique<TAdsQueryDataLink>(this)) {
  // Every edit of the list ends in QueryChanged, whether it comes from SetSQL, PSSetCommandText or
  // a caller working on SQL() directly.
  sql_->SetOnChange([this](TObject*) { QueryChanged(); });
}

TAdsQuery::~TAdsQuery() {
  try {
    // Closing comes first, while the statement and the link still exist, and its exceptions stop
    // here because a destructor must not let them out.
    CloseOnDestroy();
  } catch (const std::exception&) {
  }
  dataLink_->SetDataSource(nullptr);
  // The statement is closed only while its connection is there: a connected component, or a shared
  // connection that the dynamic list keeps until the program ends.
  bool connected = AdsConnection() && AdsConnection()->IsConnected();
  if (statement_ != AdsNoHandle && (connected || onTheFlyConnection_ != AdsNoHandle))
    detail::SqlCloseStatement(statement_);
}

void TAdsQuery::Publish(TPublisher<TAdsQuery>& p) {
  p.Property("AdsConnection", &TAdsDataSet::AdsConnection, &TAdsDataSet::SetAdsConnection);
  p.Property("AdsTableOptions", &TAdsDataSet::AdsTableOptions);
  p.Property("ReadAllColumns", &TAdsQuery::ReadAllColumns, &TAdsQuery::SetReadAllColumns).Default(false);
  p.Property("Constrained", &TAdsQuery::Constrained, &TAdsQuery::SetConstrained).Default(false);
  p.Property("DataSource", &TAdsQuery::DataSource, &TAdsQuery::SetDataSource);
  p.Property("ParamCheck", &TAdsQuery::ParamCheck, &TAdsQuery::SetParamCheck).Default(true);
  p.Property("WaitCursor", &TAdsQuery::WaitCursor, &TAdsQuery::SetWaitCursor).Default(0);
  // The stream carries the parameters as "ParamData".
  p.Property("Params", &TAdsQuery::Params, &TAdsQuery::SetParams).Stored(false);
  p.Property("RequestLive", &TAdsQuery::RequestLive, &TAdsQuery::SetRequestLive).Default(false);
  p.Property("SQL", &TAdsQuery::SQL, &TAdsQuery::SetSQL);
  p.Property("SourceTableType", &TAdsQuery::SourceTableType, &TAdsQuery::SetSourceTableType).Default(ttAdsADT);
}

void TAdsQuery::Check(UNSIGNED32 result) const { CheckAceResult(this, result); }

void TAdsQuery::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataLink_->DataSource()) dataLink_->SetDataSource(nullptr);
}

// The text and its parameters ----------------------------------------------------------------

TStrings* TAdsQuery::SQL() const { return sql_.get(); }

void TAdsQuery::SetSQL(TStrings* value) {
  // An equal text returns here, so assigning it again leaves an open query open.
  if (!value || value->Text() == sql_->Text()) return;
  Close();
  UnPrepare();
  // The update bracket turns the changes made by Assign into one notification, so QueryChanged
  // parses the finished text and not a partial one. EndUpdate must also run on failure, or the
  // list would stay silent about later edits.
  sql_->BeginUpdate();
  try {
    sql_->Assign(value);
  } catch (...) {
    sql_->EndUpdate();
    throw;
  }
  sql_->EndUpdate();
}

void TAdsQuery::QueryChanged() {
  String text = sql_->Text();
  // A text the engine cannot read raises here, before params_ is rebuilt.
  Check(detail::SqlGetStatementParams(text.c_str()));
  // While loading, the parameters come from the stream's "ParamData", so they are not derived from
  // the text.
  if (IsLoading()) return;
  Close();
  UnPrepare();
  data_.clear();
  if (paramCheck_ || ComponentState().Contains(csDesigning)) {
    // The new set is complete before it replaces the old one. Values carry over by name: going
    // from ":id" to ":id, :name" keeps the value of id and leaves name without one. The old
    // TParams object is destroyed, so no pointer to it may be kept across a change of the text.
    auto fresh = std::make_unique<TParams>(this);
    fresh->ParseSQL(text, true);
    fresh->AssignValues(*params_);
    params_ = std::move(fresh);
  }
  DataEvent(dePropertyChange, nullptr);
}

void TAdsQuery::SetParams(TParams* value) {
  // Only values are taken over; which parameters exist still follows from the text.
  if (value) params_->AssignValues(*value);
}

void TAdsQuery::Prepare() {
  if (GetCursorHandle() != AdsNoHandle) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  // -1 means no row count is known. Prepare makes no statement call itself: ExecuteStatement sends
  // the text to the engine right after it.
  rowsAffected_ = -1;
  prepared_ = true;
}

void TAdsQuery::UnPrepare() {
  if (GetCursorHandle() != AdsNoHandle) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  prepared_ = false;
}

// Statements ---------------------------------------------------------------------------------

void TAdsQuery::CreateStatement() {
  UNSIGNED16 kind = 0;
  // A handle is used again only if the engine still knows it as a statement. Otherwise it is
  // dropped first, so that a failure further down does not leave a dead handle behind.
  if (statement_ != AdsNoHandle && AdsGetHandleType(statement_, &kind) == AE_SUCCESS && kind == ADS_STATEMENT) return;
  statement_ = AdsNoHandle;
  if (DatabaseName().empty() && !AdsConnection())
    RaiseAdsError(this, "The DatabaseName property has not been assigned a value.");
  ADSHANDLE connection = 0;
  if (TAdsConnection* component = AdsConnection()) {
    if (!component->IsConnected()) component->Connect();
    connection = component->GetConnectionHandle();
  } else {
    String path = ResolveDatabasePath();
    // A bare drive gets its root: "C:" becomes "C:\", while "C:\" already has three characters and
    // stays.
    if (path.size() < 3) path += "\\";
    connection = TDynamicConnList::Instance().FindHandle(path);
    if (!connection) connection = TDynamicConnList::Instance().Connect(path);
    // The connection belongs to the list and is shared, so the query must not disconnect it. The
    // field records that the statement does not depend on a connection component.
    onTheFlyConnection_ = connection;
  }
  // The dynamic list answers 0 when it could not store a new connection, so 0 has to be refused as
  // well.
  if (connection == 0 || connection == AdsNoHandle) RaiseAdsError(this, "Internal Error: invalid connection handle.");
  ADSHANDLE statement = 0;
  Check(detail::SqlCreateStatement(connection, &statement));
  statement_ = statement;
}

ADSHANDLE TAdsQuery::ExecuteStatement() {
  CheckInactive();
  CreateStatement();
  TAdsTableOptions* options = AdsTableOptions();
  // The options are set on every run because CreateStatement may return a statement that still has
  // those of an earlier run.
  Check(detail::SqlSetTableLockType(statement_, options->AdsLockType() == Proprietary ? 1 : 0));
  Check(detail::SqlSetTableCharType(statement_, options->AdsCharType() == OEM ? ADS_OEM : ADS_ANSI));
  Check(detail::SqlSetTableRights(statement_, options->AdsRightsCheck() ? 1 : 2));
  Check(detail::SqlSetTableReadOnly(statement_, requestLive_ ? 2 : 1));
  // A read-only connection wins over RequestLive: the 2 set just before is replaced by 1.
  if (AdsConnection() && AdsConnection()->ReadOnly()) Check(detail::SqlSetTableReadOnly(statement_, 1));
  UNSIGNED16 type = TableType() == ttAdsADT ? ADS_ADT : TableType() == ttAdsCDX ? ADS_CDX : ADS_NTX;
  Check(detail::SqlSetTableType(statement_, type));
  Check(detail::SqlConstrainUpdates(statement_, constrained_ ? 1 : 2));
  Check(detail::SqlReadAllColumns(statement_, readAllColumns_ ? 1 : 2));
  Prepare();
  String text = sql_->Text();
  Check(detail::SqlPrepare(statement_, text.c_str()));
  // Master values must be in params_ before binding, and binding follows SqlPrepare because the
  // positions refer to the prepared text.
  if (DataSource()) SetParamsFromDataSource();
  BindAdsParams(statement_, params_.get(), this);
  ADSHANDLE cursor = 0;
  UNSIGNED32 result = describeOnly_ ? detail::SqlDescribe(statement_, &cursor) : detail::SqlExecute(statement_, &cursor);
  if (result != AE_SUCCESS) {
    // The error is read at once, since FreeStatement makes engine calls of its own that could
    // replace it.
    AceLastError failure = GetAceLastError();
    if (failure.text.find("7209") != String::npos) FreeStatement();
    throw EADSDatabaseError(this, failure.text, static_cast<Integer>(failure.code ? failure.code : result));
  }
  // Nothing holds the cursor yet: a failure from here on must close it.
  try {
    if (cursor != 0) {
      UNSIGNED32 openOptions = 0;
      // RequestLive is only a request; the options the cursor was really opened with decide
      // whether the dataset is read-only.
      Check(AdsGetTableOpenOptions(cursor, &openOptions));
      SetReadOnlyFlag((openOptions & ADS_READONLY) != 0);
    }
    UNSIGNED32 rows = 0;
    result = detail::SqlGetRowsAffected(statement_, &rows);
    // A statement that made a cursor has no count and gives -1, while an UPDATE that touched three
    // rows gives 3.
    if (result == NoRowCount) rowsAffected_ = -1;
    else {
      Check(result);
      rowsAffected_ = static_cast<Integer>(rows);
    }
  } catch (...) {
    if (cursor != 0) AdsCloseTable(cursor);
    throw;
  }
  // Callers test for AdsNoHandle, so the engine's 0 is translated here.
  return cursor == 0 ? AdsNoHandle : cursor;
}

ADSHANDLE TAdsQuery::CreateHandle() {
  TAdsWaitCursor wait(waitCursor_);
  ADSHANDLE cursor = ExecuteStatement();
  // No cursor means the text returns no rows. Unless it was only described, the statement has
  // already run and taken effect when this error is raised.
  if (cursor == AdsNoHandle)
    RaiseAdsError(this,
                  "The SQL statement did not generate a cursor handle.  Use TAdsQuery.ExecSQL to execute SQL "
                  "statements that are not SELECT statements");
  OpenIndexFilesOn(cursor);
  return cursor;
}

void TAdsQuery::ExecSQL() {
  ADSHANDLE cursor = AdsNoHandle;
  {
    TAdsWaitCursor wait(waitCursor_);
    cursor = ExecuteStatement();
  }
  // A SELECT run this way still makes a cursor that nobody will read, so it is closed here. The
  // wait cursor has already been put back by the end of the block above.
  if (cursor != AdsNoHandle) AdsCloseTable(cursor);
}

void TAdsQuery::FreeStatement() {
  if (GetCursorHandle() != AdsNoHandle) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  if (statement_ != AdsNoHandle) {
    UNSIGNED32 result = detail::SqlCloseStatement(statement_);
    // An invalid handle means the statement is already gone, which is the state wanted here; other
    // failures are raised, apart from AE_NOT_SUPPORTED.
    if (result != AE_INVALID_HANDLE && result != AE_NOT_SUPPORTED) Check(result);
  }
  statement_ = AdsNoHandle;
  onTheFlyConnection_ = AdsNoHandle;
}

void TAdsQuery::InternalClose() {
  TAdsExtendedDataSet::InternalClose();
  prepared_ = false;
  // In design mode the statement goes with the cursor; at run time it is kept for the next open.
  if (ComponentState().Contains(csDesigning)) FreeStatement();
}

// Forgets the handles without closing anything in the engine, so the next run has to create a new
// statement.
void TAdsQuery::ReleaseConnectionHandles() {
  prepared_ = false;
  statement_ = AdsNoHandle;
  onTheFlyConnection_ = AdsNoHandle;
}

void TAdsQuery::SetDatabaseName(const String& value) {
  // The old name is read before SetAdsConnection, which may affect it, so that the comparison
  // below sees the name as it was.
  String old = DatabaseName();
  if (Active()) RaiseAdsError(this, "Cannot perform this operation on an open dataset");
  SetAdsConnection(nullptr);
  TAdsExtendedDataSet::SetDatabaseName(value);
  // The statement is tied to the old folder's connection. That connection stays alive, so
  // CreateStatement would take the handle as valid and go on using the old folder.
  if (value != old && onTheFlyConnection_ != AdsNoHandle) {
    if (statement_ != AdsNoHandle) detail::SqlCloseStatement(statement_);
    statement_ = AdsNoHandle;
    onTheFlyConnection_ = AdsNoHandle;
  }
}

void TAdsQuery::SetSourceTableType(TAdsTableTypes value) {
  // The check reads the current connection, so AdsConnection must be set before NTX is chosen.
  if (value == ttAdsNTX && !(AdsConnection() && AdsConnection()->IsDictionaryConnection()))
    RaiseAdsError(this, "The TAdsQuery component does not support the NTX table type");
  SetTableType(value);
}

void TAdsQuery::EnableEncryption(const String& password) {
  // The statement is created ahead of the run so that the password is in place when tables are
  // opened. It stays with this handle and must be given again once the statement has been freed.
  CreateStatement();
  Check(detail::SqlEnableEncryption(statement_, password.c_str()));
}

void TAdsQuery::SetTablePassword(const String& tableName, const String& password) {
  CreateStatement();
  Check(detail::SqlSetTablePassword(statement_, tableName.c_str(), password.c_str()));
}

Integer TAdsQuery::GetLastAutoInc() {
  UNSIGNED32 value = 0;
  Check(AdsGetLastAutoinc(statement_, &value));
  // The engine counts in unsigned 32 bits: 2147483647 still fits an Integer, 2147483648 raises.
  if (value > 0x7FFFFFFFu) throw ERangeError("Range check error");
  return static_cast<Integer>(value);
}

Integer TAdsQuery::GetCursorRecNo() { return TAdsExtendedDataSet::GetCursorRecNo(); }

// Master values -------------------------------------------------------------------------------

TDataSource* TAdsQuery::DataSource() const { return dataLink_->DataSource(); }

void TAdsQuery::SetDataSource(TDataSource* value) {
  CheckCircularDataLink(value);
  // The notice lets Notification drop the link when the source is destroyed; without it the link
  // would point to a dead object.
  if (value) FreeNotification(value);
  dataLink_->SetDataSource(value);
}

void TAdsQuery::SetParamsFromDataSource() { TakeParamsFromMaster(*params_, DataSource()); }

void TAdsQuery::RefreshParams() { ReopenForMaster(*this, DataSource()); }

// Component stream -----------------------------------------------------------------------------

void TAdsQuery::DefineProperties(TFiler* Filer) {
  TAdsExtendedDataSet::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream& stream) {
        // Reading goes into a local buffer, so a failed read leaves data_ as it was.
        std::vector<Byte> bytes(static_cast<size_t>(stream.Size()));
        if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        data_ = std::move(bytes);
      },
      [this](TStream& stream) { stream.WriteBuffer(data_.data(), static_cast<Integer>(data_.size())); }, !data_.empty());
  Filer->DefineProperty(
      "ParamData",
      [this](TReader& reader) {
        // The value marker in front of the collection has to be consumed before ReadCollection can
        // read the items.
        reader.ReadValue();
        reader.ReadCollection(params_.get());
      },
      [this](TWriter& writer) { writer.WriteCollection(params_.get()); }, true);
}

// Provider support ------------------------------------------------------------------------------

void TAdsQuery::PSSetParams(TParams* params) {
  // An empty or missing set keeps the present parameters; otherwise the whole set is replaced, not
  // just the values.
  if (params && params->Count() > 0) params_->Assign(params);
  Close();
}

String TAdsQuery::PSGetTableName() { return GetTableNameFromSQL(sql_->Text()); }

void TAdsQuery::PSSetCommandText(const String& text) {
  // SetText triggers QueryChanged, which closes the query and may rebuild params_. An empty text
  // is ignored and keeps the present SQL.
  if (!text.empty()) sql_->SetText(text);
}

std::unique_ptr<TIndexDef> TAdsQuery::PSGetDefaultOrder() {
  std::unique_ptr<TIndexDef> order = TAdsExtendedDataSet::PSGetDefaultOrder();
  // An order from the base class wins; the ORDER BY of the text is consulted only when there is
  // none.
  return order ? std::move(order) : GetIndexForOrderBy(sql_->Text(), this);
}

void TAdsQuery::GetProviderAttributes(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
  TDataSource* source = DataSource();
  TDataSet* master = source ? source->DataSet() : nullptr;
  if (!master) return;
  for (int i = 0; i < params_->Count(); ++i) {
    // The parameter's name serves as the field name on both sides: ":CustNo" pairs the master's
    // CustNo with this query's CustNo.
    TField* masterField = master->FindField(params_->Items(i)->Name());
    TField* detailField = masterField ? FindField(params_->Items(i)->Name()) : nullptr;
    // The lists pair up by position, so a master field goes in only with its detail field.
    if (!detailField) continue;
    masterFields.push_back(masterField);
    detailFields.push_back(detailField);
  }
}
