// The dataset's answers to a provider: SQL and transactions through the attached connection,
// updates through OnUpdateRecord, and results of statements as queries on their cursors.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsDataSet.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsQuery.h"

bool TAdsDataSet::PSInTransaction() {
  return connection_ && connection_->IsConnected() && connection_->GetTransactionActive();
}

void TAdsDataSet::PSStartTransaction() {
  if (connection_) connection_->BeginTransaction();
}

void TAdsDataSet::PSEndTransaction(bool commit) {
  if (!connection_) return;
  if (commit) connection_->Commit();
  else connection_->Rollback();
}

void TAdsDataSet::PSReset() {
  TDataSet::PSReset();
  if (!Active()) return;
  Check(AdsGotoTop(cursor_));
  CursorPosChanged();
}

bool TAdsDataSet::PSUpdateRecord(TUpdateKind kind, TDataSet* delta) {
  TUpdateAction action = uaFail;
  if (!OnUpdateRecord) return false;
  OnUpdateRecord(delta, kind, action);
  return action == uaApplied;
}

Integer TAdsDataSet::PSExecuteStatement(const String& sql, TParams* params, std::unique_ptr<TDataSet>* resultSet) {
  if (!connection_)
    RaiseAdsError(this,
                  "A TAdsConnection component is required for TClientDataSet/IProvider support. Use either the "
                  "AdsConnection  property or the Database property to specify a TAdsConnection instance.");
  if (!resultSet) return connection_->Execute(sql, params, nullptr, true);
  ADSHANDLE cursor = 0;
  Integer result = connection_->Execute(sql, params, &cursor, true);
  auto query = std::make_unique<TAdsQuery>();
  // Attached to the connection, so that disconnecting closes its cursor with the others.
  query->SetAdsConnection(connection_);
  try {
    query->OpenOnCursor(cursor);
  } catch (...) {
    if (!query->Active() && cursor != 0) AdsCloseTable(cursor);
    throw;
  }
  *resultSet = std::move(query);
  return result;
}
