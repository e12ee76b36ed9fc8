/*
 * Keeps hold of the query view that a wizard run works on, and carries settings and the finished
 * query between that view and an edited copy. TakeHostView has to come first in a run, because
 * TakeWorkingQuery uses the view without a nil check. Registration with the view follows
 * dataView_, so Notify can clear the pointer when the view goes.
 */
#include "report/dataaccess/design/QueryViewWizard.h"

#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/dataaccess/SQL.h"

TdaQueryViewWizard::TdaQueryViewWizard(TComponent* AOwner) : TdaCustomDataWizard(AOwner) {}

// Takes the wizard off the view's notify list, so the view does not later call a destroyed object.
TdaQueryViewWizard::~TdaQueryViewWizard() { SetDataView(nullptr); }

void TdaQueryViewWizard::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == dataView_) dataView_ = nullptr;
}

void TdaQueryViewWizard::SetDataView(TdaQueryDataView* aView) {
  if (aView == dataView_) return;
  if (dataView_) RemoveNotify(dataView_);
  dataView_ = aView;
  if (dataView_) AddNotify(dataView_);
}

TdaQueryDataView* TdaQueryViewWizard::TakeHostView() {
  TdaDataView* given = nullptr;
  DoGetDataView(given);
  // A view of another class fails the cast and becomes nil, which also lets go of the view from an
  // earlier run.
  SetDataView(dynamic_cast<TdaQueryDataView*>(given));
  if (dataView_) dataView_->CreateDefaults();
  return dataView_;
}

TdaDataView* TdaQueryViewWizard::GetDataView() { return dataView_; }

String TdaQueryViewWizard::GetDataName() {
  return dataView_ && dataView_->SQL() ? dataView_->SQL()->DataPipelineName() : String();
}

TClass TdaQueryViewWizard::GetDataViewClass() const { return TdaQueryDataView::StaticClass(); }

void TdaQueryViewWizard::ApplyDataSettings(TdaSQL* aWorking) {
  TppDataSettings* settings = DataSettings();
  aWorking->SetDatabaseName(settings->DatabaseName());
  aWorking->SetDatabaseType(settings->DatabaseType());
  aWorking->SetCollationType(settings->CollationType());
  aWorking->SetIsCaseSensitive(settings->IsCaseSensitive());
  aWorking->SetSQLType(settings->SQLType());
  aWorking->SetDataDictionary(settings->UseDataDictionary() ? settings->DataDictionary() : nullptr);
}

void TdaQueryViewWizard::TakeWorkingQuery(TdaSQL* aWorking) {
  dataView_->AssignSQL(aWorking);
  if (dataView_->SQL()) dataView_->SQL()->ClearModified();
}
