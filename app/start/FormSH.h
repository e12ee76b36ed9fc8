// TFormSH: the start-up form. The operator names the company's database folder and presses
// one of four buttons; each sets up the payroll session with its own fixed values and opens its
// function (the import utility, the read-file function, none as a connection test, and the
// "Export Journal" dialog).
#pragma once

#include <functional>

#include "app/base/PayrollSession.h"
#include "platform/gui/Form.h"

class TButton;
class TEdit;
class TLabel;
class TFormSH;

class TFormSH : public TForm {
  KOVAR_CLASS(TFormSH, TForm)

  explicit TFormSH(TComponent* AOwner);
  ~TFormSH() override;

  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;

  // The form's copy of the session, the source of the others.
  TPayrollSession Session;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);

  static void Publish(TPublisher<TFormSH>& p);
};

extern TFormSH* FormSH;

// The functions the buttons open once the session is set up, while DataModule1 and FormMsg
// exist; by default (FormSH.cpp) the import utility (app/import/FormImport.h), the read-file
// form (app/readfile/FormReadFile.h) and the "Export Journal" dialog (app/journal/QRJNDia.h).
struct TStartupFunctions {
  std::function<void(TFormSH& Form)> ImportUtility;
  std::function<void(TFormSH& Form)> ReadFile;
  std::function<void(TFormSH& Form)> ExportJournal;
};
TStartupFunctions& StartupFunctions();

// The sample company's database folder beside the program's build folder.
String DefaultDatabaseFolder();
// The company the form proposes: the environment's KOVAR_COMPANY (a folder or a server's address,
// as `scripts/run --server` sets it), else the sample company's folder.
String ProposedCompany();

