// TdaQueryWizard: the data wizard that builds the query of a new query view page by page in the
// query wizard's dialog (QueryWizardDialog.h). The view is asked of the host (OnGetDataView);
// the dialog edits a copy, which the view takes over only after Finish, and the finish page's
// choice becomes the next step the host takes (1 the query designer, 2 the preview).
//
// TdaQueryWizard is the data wizard the New dialog offers first for a query view. Like the designer
// it edits a working copy owned by its dialog, TdaQueryWizardDialog (QueryWizardDialog.h), and the
// view takes the copy only after Finish; the finish page's choice becomes the wizard's result kind,
// on which the manager acts (1 the designer, 2 the preview). Only the dialog's position is kept,
// under "QueryWizard"; its size is fixed.
#pragma once

#include "report/dataaccess/design/QueryViewWizard.h"

class TdaQueryWizardDialog;

class TdaQueryWizard : public TdaQueryViewWizard {
  KOVAR_CLASS(TdaQueryWizard, TdaQueryViewWizard)
  using OwnerType = TComponent;

  explicit TdaQueryWizard(TComponent* AOwner);

  // True when the user finished the wizard and the view took the query.
  bool Execute() override;
  static String GetDescription(TClass aClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass aClass);
  // Only the position: the dialog's size is fixed.
  void LoadSettings(TppIniStorage* aStorage) override;
  void SaveSettings(TppIniStorage* aStorage) override;

  // The dialog while Execute runs; nil otherwise.
  TdaQueryWizardDialog* Dialog() const { return dialog_; }

 private:
  void ValidateName(TObject* Sender, const String& aName, bool& aValid);

  TdaQueryWizardDialog* dialog_ = nullptr;
};
