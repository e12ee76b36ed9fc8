/*
 * Ties a dialog to one view at a time through free notifications.
 */
#include "report/dataaccess/DataViewDialogs.h"

#include "report/dataaccess/DataView.h"

TdaCustomDataViewDialog::TdaCustomDataViewDialog(TComponent* aOwner) : TppForm(aOwner) {}

// Withdraws the notification, and runs this class's SetDataView even if a derived dialog overrides
// it.
TdaCustomDataViewDialog::~TdaCustomDataViewDialog() { SetDataView(nullptr); }

void TdaCustomDataViewDialog::SetDataView(TdaCustomDataView* aDataView) {
  if (dataView_ == aDataView) return;
  if (dataView_) dataView_->RemoveFreeNotification(this);
  dataView_ = aDataView;
  if (dataView_) dataView_->FreeNotification(this);
}

void TdaCustomDataViewDialog::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The view is being destroyed, so only the pointer is cleared.
  if (Operation == opRemove && AComponent == dataView_) dataView_ = nullptr;
}
