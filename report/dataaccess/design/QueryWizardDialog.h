// TdaQueryWizardDialog: the query wizard's dialog. It edits a working copy of a new query
// view's query page by page (tables, fields, calculations, grouping, search criteria, sort
// order, finish) with Back, Next and Finish; the wizard component (QueryWizard.h) runs it and
// hands the copy to the view after Finish.
#pragma once

#include <vector>

#include "platform/gui/Form.h"
#include "report/dataaccess/design/QueryWizardPages.h"

class TBevel;
class TButton;
class TPageControl;
class TPanel;
class TdaSQL;

class TdaQueryWizardDialog : public TForm {
  KOVAR_CLASS(TdaQueryWizardDialog, TForm)

  explicit TdaQueryWizardDialog(TComponent* aOwner);
  // Frees the pages, then the working query.
  ~TdaQueryWizardDialog() override;

  // A new working query of the class when it differs from the one made before.
  void SetSQLClass(TClass aClass);
  // The working query becomes a copy of the given one; a table can be chosen once.
  void SetSQL(TdaSQL* aSQL);
  TdaSQL* WorkingSQL() const { return sql_; }

  void InitializePages();
  // Builds and asks every page in order; the first that refuses is shown.
  bool ValidatePages();
  void ActivePageChanged();
  void DoValidateName(TObject* Sender, const String& aName, bool& aValid);
  void TableAdded(TObject* Sender);
  void TableRemoved(TObject* Sender);

  void btnFinishClick(TObject* Sender);
  void btnNextClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void btnPreviousClick(TObject* Sender);

  // 0 until Finish succeeds; then the finish page's choice.
  Byte ResultKind() const { return resultKind_; }
  TdaValidateNameEvent OnValidateName;
  TdaWizardPage* CurrentPage() const { return currentPage_; }
  const std::vector<TdaWizardPage*>& Pages() const { return pages_; }
  template <class T>
  T* FindPage() const {
    for (TdaWizardPage* page : pages_)
      if (auto* found = dynamic_cast<T*>(page)) return found;
    return nullptr;
  }

  TPanel* pnlWizard = nullptr;
  TPageControl* pgcWizard = nullptr;
  TBevel* bvlSeparator = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnPrevious = nullptr;
  TButton* btnNext = nullptr;
  TButton* btnFinish = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ShowPage(TdaWizardPage* aPage);
  void UpdateFinish();
  int IndexOfCurrent() const;

  Byte resultKind_ = 0;
  std::vector<TdaWizardPage*> pages_;
  TdaSQL* sql_ = nullptr;
  TClass sqlClass_ = nullptr;
  TdaWizardPage* currentPage_ = nullptr;
};
