// TdaQueryDesignerForm: the query designer's tabbed dialog. It edits a working copy of a query
// view's query, one tab per part of the query, and builds each tab the first time it is shown.
// The designer component (QueryDesigner.h) runs it and decides what closing it means.
#pragma once

#include <vector>

#include "platform/gui/Form.h"
#include "report/dataaccess/design/QueryDesignerPages.h"

class TButton;
class TPageControl;
class TPanel;
class TdaEditPage;
class TdaSQL;

class TdaQueryDesignerForm : public TForm {
  KOVAR_CLASS(TdaQueryDesignerForm, TForm)

  explicit TdaQueryDesignerForm(TComponent* aOwner);
  // Frees the pages, then the working query.
  ~TdaQueryDesignerForm() override;

  // A new working query of the class when it differs from the one made before.
  void SetSQLClass(TClass aClass);
  // The working query becomes a copy of the given one, one table allowed more than once.
  void SetSQL(TdaSQL* aSQL);
  TdaSQL* WorkingSQL() const { return sql_; }

  void InitializePages();
  // Builds and asks every page in tab order; the first that refuses becomes the active tab.
  bool ValidatePages();
  void ActivePageChanged();
  // Every page but the SQL page goes, for the rest of the dialog.
  void RemoveVisualPages(TObject* Sender);
  void DoValidateName(TObject* Sender, const String& aName, bool& aValid);

  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void pgcDesignerChange(TObject* Sender);

  bool AllowEditSQL = false;
  Byte InitialTool = 0;
  bool SQLAsText = false;
  TdaValidateNameEvent OnValidateName;

  bool Cancelled() const { return cancelled_; }
  bool OKPressed() const { return okPressed_; }
  TdaEditPage* CurrentPage() const { return currentPage_; }
  const std::vector<TdaEditPage*>& Pages() const { return pages_; }
  // The page of the tab; nil for a tab of no page.
  // Found through the form, not through the tab's Tag.
  TdaEditPage* PageOfTab(const TObject* aTabSheet) const;
  template <class T>
  T* FindPage() const {
    for (TdaEditPage* page : pages_)
      if (auto* found = dynamic_cast<T*>(page)) return found;
    return nullptr;
  }

  TPanel* pnlForm = nullptr;
  TPageControl* pgcDesigner = nullptr;
  TPanel* pnlButtons = nullptr;
  TPanel* pnlAnchorButtons = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  // The pages in tab order, each with the tool that opens it. A subclass may add its own.
  // TdaTablePage, TdaFieldPage, TdaCalcPage, TdaGroupPage, TdaSearchPage, TdaSortPage, then
  // TdaSQLPage, always last and alone when the query is hand-written. The form finds the tab a tool
  // opens by the tool given with each page (AddPage). A test may give the form pages of its own by
  // overriding this and TdaQueryDesigner::CreateForm.
  virtual void CreatePages();
  void AddPage(TdaEditPage* aPage, Byte aTool);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ShowPage(TdaEditPage* aPage);

  bool cancelled_ = false;
  bool okPressed_ = false;
  TdaEditPage* currentPage_ = nullptr;
  std::vector<TdaEditPage*> pages_;
  std::vector<Byte> tools_;
  bool pagesMade_ = false;
  TdaSQL* sql_ = nullptr;
  TClass sqlClass_ = nullptr;
};
