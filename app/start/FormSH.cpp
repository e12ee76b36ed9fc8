#include "app/start/FormSH.h"

#include <cstdlib>
#include <memory>

#include "app/base/DataModule1.h"
#include "app/base/ProgramRegistrations.h"
#include "app/import/FormImport.h"
#include "app/journal/QRJNDia.h"
#include "app/readfile/FormReadFile.h"
#include "app/start/StartupSetUp.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"

TFormSH* FormSH = nullptr;

namespace {

const char* const kFormSHLayout = R"(object FormSH: TFormSH
  Left = 192
  Top = 114
  Width = 696
  Height = 480
  Caption = 'FormSH'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 40
    Top = 40
    Width = 78
    Height = 13
    Caption = 'Database folder'
  end
  object Edit1: TEdit
    Left = 40
    Top = 60
    Width = 600
    Height = 21
    TabOrder = 0
  end
  object Button1: TButton
    Left = 40
    Top = 112
    Width = 137
    Height = 33
    Caption = 'IMPORT EMPLOYEE'
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 200
    Top = 112
    Width = 137
    Height = 33
    Caption = 'Button2'
    TabOrder = 2
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 360
    Top = 112
    Width = 137
    Height = 33
    Caption = 'Button3'
    TabOrder = 3
    OnClick = Button3Click
  end
  object Button4: TButton
    Left = 520
    Top = 112
    Width = 121
    Height = 33
    Caption = 'Button4'
    TabOrder = 4
    OnClick = Button4Click
  end
end
)";

// The application's handler shows what a click raises. It is called here, in the click,
// because an exception must not unwind through the toolkit's own button code, which would
// leave the button holding the mouse.
void ShowingErrors(const std::function<void()>& click) {
  try {
    click();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

// The import utility: the form shown modally on the run set up, then freed.
void OpenImportUtility(TFormSH& Form) {
  std::unique_ptr<TFormIMPORT> form(NewFormIMPORT());
  FormIMPORT = form.get();
  form->RunPeriod = Form.Session.Period;
  form->ShowModal();
}

// The read-file form: shown modally on the run set up, then freed.
void OpenReadFile(TFormSH&) {
  std::unique_ptr<TFormReadFile> form(NewFormReadFile());
  FormReadFile = form.get();
  form->ShowModal();
}

// The "Export Journal" dialog with the form's session, the period text, the button's
// company code and the clause that limits the run to one employee, shown modally and released
// afterwards (also when it raises).
constexpr const char* kOneEmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
void OpenExportJournal(TFormSH& Form) {
  ShowQRJNDia(Form.Session, [](TQRJNDia& dialog) {
    dialog.Run.Session.UserCode = kAdministrator;
    dialog.Run.Period = IntToStr(kExportJournalSetUp.Period);
    dialog.Run.CompanyCode = kExportJournalSetUp.CompanyCode;
    dialog.Run.Session.EmployeeClause = kOneEmployeeClause;
  });
}

}  // namespace

TStartupFunctions& StartupFunctions() {
  static TStartupFunctions functions{OpenImportUtility, OpenReadFile, OpenExportJournal};
  return functions;
}

String DefaultDatabaseFolder() {
  return ExpandFileName(IncludeTrailingPathDelimiter(ProgramFolder()) + "../sample-company");
}

String ProposedCompany() {
  const char* named = std::getenv("KOVAR_COMPANY");
  return named != nullptr && *named != '\0' ? Utf8ToAnsi(named) : DefaultDatabaseFolder();
}

TFormSH::TFormSH(TComponent* AOwner) : TForm(AOwner) {}

TFormSH::~TFormSH() {
  if (FormSH == this) FormSH = nullptr;
}

void TFormSH::Publish(TPublisher<TFormSH>& p) {
  p.Field("Label1", &TFormSH::Label1);
  p.Field("Edit1", &TFormSH::Edit1);
  p.Field("Button1", &TFormSH::Button1);
  p.Field("Button2", &TFormSH::Button2);
  p.Field("Button3", &TFormSH::Button3);
  p.Field("Button4", &TFormSH::Button4);
  p.Method("FormCreate", &TFormSH::FormCreate);
  p.Method("Button1Click", &TFormSH::Button1Click);
  p.Method("Button2Click", &TFormSH::Button2Click);
  p.Method("Button3Click", &TFormSH::Button3Click);
  p.Method("Button4Click", &TFormSH::Button4Click);
}

void TFormSH::FormCreate(TObject*) { Edit1->SetText(ProposedCompany()); }

void TFormSH::Button1Click(TObject*) {
  ShowingErrors([this] {
    RunWithSetUp(Session, Edit1->Text(), kImportSetUp, [this] { StartupFunctions().ImportUtility(*this); });
  });
}

void TFormSH::Button2Click(TObject*) {
  ShowingErrors([this] {
    RunWithSetUp(Session, Edit1->Text(), kReadFileSetUp, [this] { StartupFunctions().ReadFile(*this); });
  });
}

void TFormSH::Button3Click(TObject*) {
  ShowingErrors([this] { RunWithSetUp(Session, Edit1->Text(), kConnectionTestSetUp, nullptr); });
}

void TFormSH::Button4Click(TObject*) {
  ShowingErrors([this] {
    RunWithSetUp(Session, Edit1->Text(), kExportJournalSetUp, [this] {
      // The posting computation then takes the cost source from the employee number.
      DataModule1->GLTypeText = "EMP";
      StartupFunctions().ExportJournal(*this);
    });
  });
}

void RegisterFormSH() {
  RegisterClassesOf<TLabel, TEdit, TButton, TFormSH>();
  RegisterResourceText("TFormSH", kFormSHLayout);
}

void UnregisterFormSH() {
  UnregisterResourceText("TFormSH");
  UnRegisterClass(TFormSH::StaticClass());
}
