// TdaQueryViewWizard: what the query wizard and the query designer share, the query view the
// host hands over for a run, watched so that a freed view is let go.
#pragma once

#include "report/dataaccess/design/DataWizard.h"

class TdaQueryDataView;
class TdaSQL;

class TdaQueryViewWizard : public TdaCustomDataWizard {
  KOVAR_CLASS(TdaQueryViewWizard, TdaCustomDataWizard)
  using OwnerType = TComponent;

  explicit TdaQueryViewWizard(TComponent* AOwner);
  ~TdaQueryViewWizard() override;

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  TdaDataView* GetDataView() override;
  // The view's pipeline name; empty without a view.
  String GetDataName() override;
  TClass GetDataViewClass() const override;

 protected:
  // The host's view for this run with its defaults made; nil when the host gave no query view.
  TdaQueryDataView* TakeHostView();
  TdaQueryDataView* QueryView() const { return dataView_; }
  // The database, its kind and dictionary of the data settings, given to the query edited.
  void ApplyDataSettings(TdaSQL* aWorking);
  // The view takes the edited query, as saved.
  void TakeWorkingQuery(TdaSQL* aWorking);

 private:
  void SetDataView(TdaQueryDataView* aView);

  TdaQueryDataView* dataView_ = nullptr;
};
