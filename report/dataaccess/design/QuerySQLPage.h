// TdaSQLPage: the query designer's SQL tab. It shows the statement the query makes, edits the
// query's name (the pipeline name, kept an identifier and unique in the report) and, when the
// data settings allow it, switches the query to hand-written SQL for good.
#pragma once

#include "report/dataaccess/design/PipelineNameRules.h"
#include "report/dataaccess/design/QueryDesignerPages.h"

class TEdit;
class TMemo;
class TPopupMenu;

class TdaSQLPage : public TdaEditPage {
  KOVAR_CLASS(TdaSQLPage, TdaEditPage)
  using OwnerType = TComponent;

  TdaSQLPage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  void LoadValues() override;
  // The text is made afresh on every visit.
  bool NeedsReload() override { return true; }
  String GetCaption() override;
  // The three name checks, then a hand-written text's test against the database.
  bool IsValid() override;

  bool AllowEditSQL() const { return allowEditSQL_; }
  void SetAllowEditSQL(bool aAllow);
  void SheetEnter(TObject* Sender);
  // A name another pipeline of the report has gets 2, 3, ... appended until none has it.
  void MakeUniqueName();
  void DoValidateName(TObject* Sender, const String& aName, bool& aValid);
  // The validate-name handler as a check of one name.
  TdaPipelineNameCheck NameCheck();
  void NameChange(TObject* Sender);
  // Lets go of the tab's menu without freeing it (the click runs inside it); the menu goes with the
  // tab.
  void EditSQLClick(TObject* Sender);

  // Fired once the query is hand-written; the form then removes the other tabs.
  TNotifyEvent OnEditSQL;
  TdaValidateNameEvent OnValidateName;

  TEdit* NameEdit() const { return nameEdit_; }
  TLabel* ErrorLabel() const { return errorLabel_; }
  TMemo* SQLMemo() const { return memo_; }
  // Nil once the query is hand-written.
  TPopupMenu* Menu() const { return menu_; }

 private:
  void ShowError(const String& aText);
  void MakeMenu();

  bool allowEditSQL_ = false;
  TEdit* nameEdit_ = nullptr;
  TLabel* errorLabel_ = nullptr;
  TMemo* memo_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  bool filling_ = false;
};
