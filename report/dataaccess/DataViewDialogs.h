// The abstract dialogs a data view opens, replaced through the replaceable-form registry:
// the preview of a view's data and its design dialog (the link dialog's abstract class is with
// the other replaceable dialogs in report/foundation/Forms.h). No concrete preview or design
// dialog is registered here, so a view that asks for one goes on without it.
#pragma once

#include "platform/gui/ScrollBox.h"
#include "report/foundation/Forms.h"

class TdaCustomDataView;

class TdaCustomDataViewDialog : public TppForm {
  KOVAR_CLASS(TdaCustomDataViewDialog, TppForm)
  using OwnerType = TComponent;

  explicit TdaCustomDataViewDialog(TComponent* aOwner);
  ~TdaCustomDataViewDialog() override;

  TdaCustomDataView* DataView() const { return dataView_; }
  // Watches the view, so that a view freed while the dialog is open is forgotten.
  virtual void SetDataView(TdaCustomDataView* aDataView);

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TdaCustomDataView* dataView_ = nullptr;
};

// The preview form of a data view.
class TdaCustomPreviewDataDialog : public TdaCustomDataViewDialog {
  KOVAR_CLASS(TdaCustomPreviewDataDialog, TdaCustomDataViewDialog)
  using OwnerType = TComponent;
  using TdaCustomDataViewDialog::TdaCustomDataViewDialog;

  // What the preview shows the data in; a concrete preview sets it.
  TComponent* Viewer() const { return viewer_; }
  void SetViewer(TComponent* aViewer) { viewer_ = aViewer; }

 private:
  TComponent* viewer_ = nullptr;
};

class TdaCustomDesignDataDialog : public TdaCustomDataViewDialog {
  KOVAR_CLASS(TdaCustomDesignDataDialog, TdaCustomDataViewDialog)
  using OwnerType = TComponent;
  using TdaCustomDataViewDialog::TdaCustomDataViewDialog;
};

// The scroll box of the data workspace.
class TdaScrollBox : public TScrollBox {
  KOVAR_CLASS(TdaScrollBox, TScrollBox)
  using OwnerType = TComponent;
  using TScrollBox::TScrollBox;
};
