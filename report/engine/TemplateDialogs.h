// The template's two dialogs: picking the name of a layout kept in a table (open or save mode)
// and reporting an error met while reading a layout (Ignore, Ignore All, Cancel). Both register
// for their abstract dialogs with the standard report components.
#pragma once

#include "report/foundation/Forms.h"

class TBevel;
class TButton;
class TEdit;
class THeader;
class TLabel;
class TListBox;
class TppDataPipeline;

class TppTemplateDialog : public TppCustomTemplateDialog {
  KOVAR_CLASS(TppTemplateDialog, TppCustomTemplateDialog)

  explicit TppTemplateDialog(TComponent* aOwner);

  String GetTemplateName() override;
  void SetTemplateName(const String& aName) override;
  TStrings* GetTemplateNames() override;
  void SetTemplateNames(TStrings* aNames) override;

  // The clicked name goes into the name edit; a double-click also presses OK.
  void lbxTemplatesClick(TObject* Sender);
  void lbxTemplatesDblClick(TObject* Sender);
  // Open mode closes only on a name in the table, save mode on a new name or a confirmed
  // replacement; an empty name never closes.
  void FormCloseQuery(TObject* Sender, bool& CanClose);

  THeader* hdrList = nullptr;
  TListBox* lbxTemplates = nullptr;
  TLabel* lblTemplateName = nullptr;
  TEdit* edtTemplateName = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

  static void Publish(TPublisher<TppTemplateDialog>& p);

 protected:
  void Activate() override;

 private:
  TppDataPipeline* Pipeline() const;
  // The names in the pipeline's name field, into the (sorted) list.
  void FillNames();
  bool LocateName();
};

class TppTemplateErrorDialog : public TppCustomTemplateErrorDialog {
  KOVAR_CLASS(TppTemplateErrorDialog, TppCustomTemplateErrorDialog)

  explicit TppTemplateErrorDialog(TComponent* aOwner);

  String GetMessage() override;
  void SetMessage(const String& aMessage) override;
  void LanguageChanged() override;

  TBevel* bvlMessage = nullptr;
  TLabel* lblMessage = nullptr;
  TButton* btnIgnore = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnIgnoreAll = nullptr;
};

void ppRegisterTemplateDialogs();
void ppUnregisterTemplateDialogs();
