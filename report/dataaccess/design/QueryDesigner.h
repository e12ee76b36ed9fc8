// TdaQueryDesigner: the data wizard that edits an existing query view's query in the query
// designer's dialog (QueryDesignerForm.h). The view is asked of the host (OnGetDataView); the
// dialog edits a copy, which the view takes over only when the dialog closes with OK. A query
// view names it as its designer by the class name "TdaQueryDesigner".
//
// TdaQueryDesigner is a data wizard registered by class name, so a query view's GetDesignerClass
// finds it by "TdaQueryDesigner" once this library has started. Its Execute edits a working copy of
// the view's query owned by TdaQueryDesignerForm (QueryDesignerForm.h) and hands it to the view
// (AssignSQL) only after OK or Yes to the close box's question. The form's OnCloseQuery is the
// designer's: Cancel (and Esc) closes as it is; otherwise every page is built if need be and asked
// (ValidatePages, the refusing page shown) and the query checked against the database. The OK flag
// stays set after a refused OK, so the close box then validates again without asking. The form's
// bounds go to the settings section "QueryDesigner".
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
