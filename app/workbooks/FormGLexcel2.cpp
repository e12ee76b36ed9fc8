// Apart from the unity batches: the spreadsheet component's headers name the server's
// application class, which the window layer's application object hides here.
#include "app/workbooks/FormGLexcel2.h"

#include <exception>

#include "app/base/ProgramRegistrations.h"
#include "app/workbooks/GLWorkbooks.h"
#include "office/Excel.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/runtime/Paths.h"

// Keeps the layout of the export dialog as text, ties its controls and click handler to the class,
// and passes the typed file name to the run's outputs. RegisterFormGLexcel2 has to come before
// NewFormGLexcel2, which builds the form from the registered layout and then gives it the
// TGLWorkbooks of the journal's run. From then on the button, Run and ExcelConnected all work
// through that object.
TFormGLexcel2* FormGLexcel2 = nullptr;

namespace {

// The component names and the OnClick value are matched by text with the names given in Publish,
// so a rename has to be made in both. The file name in Edit1 is a placeholder that NewFormGLexcel2
// replaces.
const char* const kFormGLexcel2Layout = R"(object FormGLexcel2: TFormGLexcel2
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Export Program'
  ClientHeight = 121
  ClientWidth = 408
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 24
    Width = 42
    Height = 13
    Caption = 'Filename'
  end
  object Edit1: TEdit
    Left = 72
    Top = 20
    Width = 313
    Height = 21
    TabOrder = 0
    Text = 'C:\KOVARSOFT\GLREPORT.XLS'
  end
  object Panel1: TPanel
    Left = 0
    Top = 80
    Width = 408
    Height = 41
    Align = alBottom
    TabOrder = 1
    object Button1: TButton
      Left = 104
      Top = 8
      Width = 97
      Height = 25
      Caption = 'Generate File'
      TabOrder = 0
      OnClick = Button1Click
    end
    object BitBtn1: TBitBtn
      Left = 216
      Top = 8
      Width = 89
      Height = 25
      TabOrder = 1
      Kind = bkClose
    end
  end
end
)";

}  // namespace

TFormGLexcel2::TFormGLexcel2(TComponent* AOwner) : TForm(AOwner) {}

// Clears the global only when it points to this form, so destroying another instance leaves it
// alone. Defined here because the unique_ptr needs the complete TGLWorkbooks type to delete it.
TFormGLexcel2::~TFormGLexcel2() {
  if (FormGLexcel2 == this) FormGLexcel2 = nullptr;
}

void TFormGLexcel2::Publish(TPublisher<TFormGLexcel2>& p) {
  p.Field("Label1", &TFormGLexcel2::Label1);
  p.Field("Edit1", &TFormGLexcel2::Edit1);
  p.Field("Panel1", &TFormGLexcel2::Panel1);
  p.Field("Button1", &TFormGLexcel2::Button1);
  p.Field("BitBtn1", &TFormGLexcel2::BitBtn1);
  p.Method("Button1Click", &TFormGLexcel2::Button1Click);
}

void TFormGLexcel2::Button1Click(TObject*) {
  try {
    workbooks_->Write(Edit1->Text());
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

// Needs workbooks_, which NewFormGLexcel2 sets; a form made by the constructor alone has none.
const TJournalRun& TFormGLexcel2::Run() const { return workbooks_->Run; }

bool TFormGLexcel2::ExcelConnected() const { return workbooks_->ExcelConnected(); }

void RegisterFormGLexcel2() {
  RegisterOfficeClasses();
  RegisterClassesOf<TLabel, TEdit, TPanel, TButton, TBitBtn, TFormGLexcel2>();
  RegisterResourceText("TFormGLexcel2", kFormGLexcel2Layout);
}

// Takes back the layout and the form's class; the control classes stay registered.
void UnregisterFormGLexcel2() {
  UnregisterResourceText("TFormGLexcel2");
  UnRegisterClass(TFormGLexcel2::StaticClass());
}

TFormGLexcel2* NewFormGLexcel2(const TJournalRun& run) {
  TFormGLexcel2* form = NewForm<TFormGLexcel2>(nullptr);
  // Set after NewForm returns, so nothing that runs while the layout loads may use workbooks_.
  form->workbooks_ = std::make_unique<TGLWorkbooks>(run);
  // The program's own folder always exists, unlike a drive the map may not name.
  form->Edit1->SetText(ProgramFolder() + "GLREPORT.XLS");
  return form;
}
