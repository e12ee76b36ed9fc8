/*
 * Runs SQL statements through the engine and offers their rows as a dataset; stored procedures are
 * refused. Opening and ExecSQL share Execute, which prepares the statement if needed, binds the
 * parameters and runs it. The statement handle depends on the database connection, so the code
 * tracks whether Prepare itself opened the database and must release it. A change in the master
 * dataset closes and reopens the query, so that its parameters are taken afresh.
 */
#include "platform/dbtables/Query.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/data/DataSource.h"
#include "platform/dbtables/Database.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

// Added to the whole days of a date-time: 1 January 1900 is day 2 and becomes 2415021.
constexpr SIGNED32 JulianOfDateZero = 2415019;  // the engine's day of 30 December 1899
// Added to a time stamp's day number, which is 1 for 1 January of year 1. 30 December 1899 is day
// 693594 there, giving 2415019, the same as the constant above.
constexpr Integer JulianOfDayOne = 1721425;     // the day before 1 January of year 1
constexpr UNSIGNED16 BinaryBlob = ADS_BINARY;

// The engine day and milliseconds of a date-time.
void JulianParts(double value, SIGNED32& julian, SIGNED32& milliseconds) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  julian = static_cast<SIGNED32>(stamp.Date + JulianOfDayOne);
  milliseconds = static_cast<SIGNED32>(stamp.Time);
}

// Null is handled before the type, so a null parameter needs no usable type. Types without a case,
// integers among them, are sent as text.
UNSIGNED32 BindParam(ADSHANDLE statement, UNSIGNED32 position, TParam* param) {
  if (param->IsNull()) return AdsSetEmpty(statement, position);
  switch (param->DataType()) {
    case ftBoolean: return AdsSetLogical(statement, position, param->AsBoolean() ? 1 : 0);
    case ftFloat:
    case ftCurrency:
    case ftBCD: return AdsSetDouble(statement, position, param->AsFloat());
    case ftDate:
      // Truncation drops the time of day, leaving a whole day.
      return AdsSetJulian(statement, position, static_cast<SIGNED32>(std::trunc(param->AsDateTime())) + JulianOfDateZero);
    case ftTime: {
      SIGNED32 julian = 0, milliseconds = 0;
      JulianParts(param->AsDateTime(), julian, milliseconds);
      return AdsSetMilliseconds(statement, position, milliseconds);
    }
    case ftDateTime: {
      // The engine's raw time stamp is the day followed by the milliseconds, four bytes each.
      SIGNED32 parts[2] = {0, 0};
      JulianParts(param->AsDateTime(), parts[0], parts[1]);
      UNSIGNED8 bytes[8];
      std::memcpy(bytes, parts, sizeof bytes);
      return AdsSetTimeStampRaw(statement, position, bytes, sizeof bytes);
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic: {
      String bytes = param->AsBlob();
      const auto size = static_cast<UNSIGNED32>(bytes.size());
      return AdsSetBinary(statement, position, BinaryBlob, size, 0, reinterpret_cast<const UNSIGNED8*>(bytes.data()),
                          size);
    }
    default: {
      String text = param->AsString();
      return AdsSetString(statement, position, text.c_str(), static_cast<UNSIGNED32>(text.size()));
    }
  }
}

}  // namespace

// The master link ---------------------------------------------------------------------------------

void TQueryDataLink::ActiveChanged() {
  if (query_->Active()) query_->RefreshParams();
}

void TQueryDataLink::RecordChanged(TField* field) {
  // No field means that the record as a whole changed; edits to a single master field do not rerun
  // the query.
  if (!field && query_->Active()) query_->RefreshParams();
}

// The query -----------------------------------------------------------------------------------------

TQuery::TQuery(TComponent* AOwner)
    : TDBDataSet(AOwner),
      sql_(std::make_unique<TStringList>()),
      params_(std::make_unique<TParams>(this)),
      dataLink_(std::make_unique<TQueryDataLink>(this)) {
  sql_->SetOnChange([this](TObject*) { QueryChanged(); });
}

// The link to the master is cut before the statement goes, so no master event can reopen the query
// during destruction.
TQuery::~TQuery() {
  CloseOnDestroy();
  dataLink_->SetDataSource(nullptr);
  FreeStatement();
}

TStrings* TQuery::SQL() const { return sql_.get(); }

void TQuery::SetSQL(TStrings* value) {
  if (value && value->Text() != sql_->Text()) sql_->Assign(value);
}

void TQuery::QueryChanged() {
  // Close must come first, because UnPrepare does nothing while the query is active. The new
  // parameter list then takes over the old values, so editing the text does not lose those already
  // set.
  Close();
  UnPrepare();
  auto fresh = std::make_unique<TParams>(this);
  fresh->ParseSQL(sql_->Text(), true);
  fresh->AssignValues(*params_);
  params_ = std::move(fresh);
  DataEvent(dePropertyChange, nullptr);
}

void TQuery::SetRequestLive(bool value) {
  CheckInactive();
  if (value != requestLive_) UnPrepare();
  requestLive_ = value;
}

void TQuery::SetDataSource(TDataSource* value) {
  CheckCircularLink(value);
  if (value) FreeNotification(value);
  dataLink_->SetDataSource(value);
}

void TQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TDBDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataLink_->DataSource()) dataLink_->SetDataSource(nullptr);
}

// Looks for WHERE as a whole word outside quotes: "WHERE_1" and 'WHERE' do not count. A doubled
// quote inside a literal closes and reopens it, which leaves the scan in the right state.
bool TQuery::HasWhereClause() const {
  const String text = UpperCase(sql_->Text());
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    const bool startsWord = i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    const bool endsWord = i + 5 >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[i + 5])) || text[i + 5] == '_');
    if (startsWord && endsWord && text.compare(i, 5, "WHERE") == 0) return true;
  }
  return false;
}

// The statement -----------------------------------------------------------------------------------

void TQuery::Prepare() {
  if (statement_) return;
  if (sql_->Text().empty()) DatabaseError("No SQL statement available", Name());
  // The database is opened here only if this dataset has not done so already; the flag reminds
  // FreeStatement to give it back.
  if (!DBFlag(dbfOpened)) {
    SetDBFlag(dbfOpened, true);
    holdsDatabase_ = true;
  }
  try {
    ADSHANDLE statement = 0;
    Check(AdsCreateSQLStatement(Database()->Handle(), &statement));
    // Stored before the next checks, so that the handler can close the statement if one of them
    // fails.
    statement_ = statement;
    Check(AdsStmtSetTableReadOnly(statement_, requestLive_ ? 2 : 1));
    Check(AdsPrepareSQL(statement_, sql_->Text().c_str()));
  } catch (...) {
    FreeStatement();
    throw;
  }
  SetDBFlag(dbfPrepared, true);
}

void TQuery::UnPrepare() {
  if (!Active()) FreeStatement();
}

void TQuery::FreeStatement() {
  if (statement_) AdsCloseSQLStatement(statement_);
  statement_ = 0;
  TBDEDataSet::SetDBFlag(dbfPrepared, false);
  if (holdsDatabase_) {
    holdsDatabase_ = false;
    // While a cursor is open the database is still needed, so the hold is forgotten without
    // closing it.
    if (!Active()) SetDBFlag(dbfOpened, false);
  }
}

void TakeParamsFromMaster(TParams& params, TDataSource* source) {
  if (!source || !source->DataSet() || !source->DataSet()->Active()) return;
  for (int i = 0; i < params.Count(); ++i) {
    TParam* param = params.Items(i);
    // A value bound by the program takes precedence over the master's field.
    if (param->Bound()) continue;
    if (TField* field = source->DataSet()->FindField(param->Name())) {
      param->AssignField(field);
      // Left unbound, so the next master record can replace the value.
      param->SetBound(false);
    }
  }
}

void ReopenForMaster(TDataSet& dataSet, TDataSource* source) {
  dataSet.DisableControls();
  try {
    // With no active master, or one in key entry, the dataset stays as it is. Controls are
    // disabled around the change so that they do not show the closed state in between.
    if (source && source->DataSet() && source->DataSet()->Active() && source->DataSet()->State() != dsSetKey) {
      dataSet.Close();
      dataSet.Open();
    }
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
}

void TQuery::BindParams() {
  TakeParamsFromMaster(*params_, DataSource());
  for (int i = 0; i < params_->Count(); ++i) {
    // A name used again takes the value given by name, which ParamByName gives the first.
    TParam* param = params_->FindParam(params_->Items(i)->Name());
    if (param->DataType() == ftUnknown && !param->Bound())
      DatabaseError("No value for parameter '" + param->Name() + "'", Name());
    Check(BindParam(statement_, static_cast<UNSIGNED32>(i + 1), param));
  }
}

ADSHANDLE TQuery::Execute() {
  Prepare();
  BindParams();
  ADSHANDLE cursor = 0;
  Check(AdsExecuteSQL(statement_, &cursor));
  return cursor;
}

ADSHANDLE TQuery::CreateHandle() {
  ADSHANDLE cursor = 0;
  try {
    cursor = Execute();
  } catch (...) {
    // Not left behind on a connection the failed open gives up.
    if (statement_) AdsCloseSQLStatement(statement_);
    statement_ = 0;
    holdsDatabase_ = false;
    throw;
  }
  if (!cursor) DatabaseError("The statement gives no rows: run it with ExecSQL", Name());
  return cursor;
}

void TQuery::DestroyHandle() {
  // The cursor is released before the statement that produced it.
  TDBDataSet::DestroyHandle();
  // The database may go with the cursor, and the statement is made on its connection.
  if (statement_) AdsCloseSQLStatement(statement_);
  statement_ = 0;
  TBDEDataSet::SetDBFlag(dbfPrepared, false);
  holdsDatabase_ = false;
}

void TQuery::ExecSQL() {
  CheckInactive();
  // Stays -1 if the statement returned a cursor or the count cannot be read, which tells "unknown"
  // from 0 rows.
  rowsAffected_ = -1;
  ADSHANDLE cursor = Execute();
  if (cursor) {
    AdsCloseTable(cursor);
  } else {
    UNSIGNED32 rows = 0;
    if (AdsGetRecordCount(statement_, ADS_IGNOREFILTERS, &rows) == AE_SUCCESS) rowsAffected_ = static_cast<Integer>(rows);
  }
}

void TQuery::RefreshParams() { ReopenForMaster(*this, DataSource()); }

// Stored procedures ---------------------------------------------------------------------------------

TStoredProc::TStoredProc(TComponent* AOwner) : TDBDataSet(AOwner), params_(std::make_unique<TParams>(this)) {}

TStoredProc::~TStoredProc() { CloseOnDestroy(); }

void TStoredProc::SetStoredProcName(const String& value) {
  CheckInactive();
  storedProcName_ = value;
}

// Raises an error, so it does not return; CreateHandle relies on that, having no handle to give
// back.
void TStoredProc::RefuseProcedure() const {
  DatabaseError("Stored procedure '" + storedProcName_ + "' cannot be run: this database engine has no stored procedures",
                Name());
}

void TStoredProc::Prepare() { RefuseProcedure(); }
void TStoredProc::ExecProc() { RefuseProcedure(); }
ADSHANDLE TStoredProc::CreateHandle() { RefuseProcedure(); }
