// TdaQueryDesigner: the data wizard that edits an existing query view's query in the query
// designer's dialog (QueryDesignerForm.h). The view is asked of the host (OnGetDataView); the
// dialog edits a copy, which the view takes over only when the dialog closes with OK. A query
// view names it as its designer by the class name "TdaQueryDesigner".
#pragma once

#include "report/dataaccess/design/QueryViewWizard.h"

class TdaQueryDesignerForm;

class TdaQueryDesigner : public TdaQueryViewWizard {
  KOVAR_CLASS(TdaQueryDesigner, TdaQueryViewWizard)
  using OwnerType = TComponent;

  explicit TdaQueryDesigner(TComponent* AOwner);

  // True when the dialog closed with OK and the view took the edited query.
  bool Execute() override;
  static String GetDescription(TClass aClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass aClass);
  void LoadSettings(TppIniStorage* aStorage) override;
  void SaveSettings(TppIniStorage* aStorage) override;

  // The form's close question: Cancel closes as it is; OK, or Yes to the question asked when
  // the close box ends an edited query, closes only once every page and the query are valid.
  void FormCloseQuery(TObject* Sender, bool& aCanClose);

  // The dialog while Execute runs; nil otherwise.
  TdaQueryDesignerForm* Form() const { return form_; }

 protected:
  // The dialog Execute shows, owned by nobody; a subclass may give one with pages of its own.
  virtual TdaQueryDesignerForm* CreateForm();

 private:
  void ValidateName(TObject* Sender, const String& aName, bool& aValid);

  TdaQueryDesignerForm* form_ = nullptr;
};
