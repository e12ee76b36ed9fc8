// The choice of the pages a page-style band prints on: all, the first, the last, or a list of
// pages and ranges typed as text ("1,3,5-12"). The text is kept exactly as typed.
//
// The page setting dialog (`TppPageSettingDialog`) keeps the page text exactly as typed
// (`ValidPages`) and refuses, with "No pages entered.", a text in which the page-list parser finds
// no page, a number too large for a page included; settings without a button of their own open with
// none checked and give all pages on OK.
#pragma once

#include "report/foundation/Forms.h"

class TBevel;
class TButton;
class TEdit;
class TLabel;
class TRadioButton;

class TppPageSettingDialog : public TppCustomPageSettingDialog {
  KOVAR_CLASS(TppPageSettingDialog, TppCustomPageSettingDialog)
  explicit TppPageSettingDialog(TComponent* aOwner);

  void LanguageChanged() override;

  void btnOKClick(TObject* Sender);
  void edtPagesClick(TObject* Sender);
  void edtPagesEnter(TObject* Sender);
  void rdbAllClick(TObject* Sender);
  void rdbFirstPageClick(TObject* Sender);
  void rdbLastPageClick(TObject* Sender);
  void rdbPagesClick(TObject* Sender);

  TBevel* bvlPageRange = nullptr;
  TLabel* lblPageRange = nullptr;
  TRadioButton* rdbAll = nullptr;
  TRadioButton* rdbFirstPage = nullptr;
  TRadioButton* rdbLastPage = nullptr;
  TRadioButton* rdbPages = nullptr;
  TEdit* edtPages = nullptr;
  TLabel* lblDescription = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;

 private:
  // Checks the button given (none for nil) and unchecks the other three.
  void CheckOnly(TRadioButton* aButton);
};
