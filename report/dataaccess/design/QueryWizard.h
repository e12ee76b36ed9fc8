// TdaQueryWizard: the data wizard that builds the query of a new query view page by page in the
// query wizard's dialog (QueryWizardDialog.h). The view is asked of the host (OnGetDataView);
// the dialog edits a copy, which the view takes over only after Finish, and the finish page's
// choice becomes the next step the host takes (1 the query designer, 2 the preview).
#pragma once

#include "report/dataaccess/design/DataWizard.h"

class TdaQueryDataView;
class TdaQueryWizardDialog;

class TdaQueryWizard : public TdaCustomDataWizard {
  KOVAR_CLASS(TdaQueryWizard, TdaCustomDataWizard)
  using OwnerType = TComponent;

  explicit TdaQueryWizard(TComponent* AOwner);
  ~TdaQueryWizard() override;

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // True when the user finished the wizard and the view took the query.
  bool Execute() override;
  static String GetDescription(TClass aClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass aClass);
  // Only the position: the dialog's size is fixed.
  void LoadSettings(TppIniStorage* aStorage) override;
  void SaveSettings(TppIniStorage* aStorage) override;
  TdaDataView* GetDataView() override;
  // The view's pipeline name; empty without a view.
  String GetDataName() override;
  TClass GetDataViewClass() const override;

  // The dialog while Execute runs; nil otherwise.
  TdaQueryWizardDialog* Dialog() const { return dialog_; }

 private:
  void SetDataView(TdaQueryDataView* aView);
  void ValidateName(TObject* Sender, const String& aName, bool& aValid);

  TdaQueryDataView* dataView_ = nullptr;
  TdaQueryWizardDialog* dialog_ = nullptr;
};
