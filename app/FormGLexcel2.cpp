/*
 * Creates a small dialog with a file name box and two buttons from layout text held in the
 * program. NewFormGLexcel2 first registers the component classes and the layout, then has NewForm
 * build the form. Component and event names in the layout are tied to members of the class through
 * the names given in Publish. The destructor resets the global pointer, so code that reads it
 * finds null once that form is gone.
 */
#include "app/FormGLexcel2.h"

#include <exception>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/runtime/Exceptions.h"

TFormGLexcel2* FormGLexcel2 = nullptr;

namespace {

// A component or handler renamed here must be renamed in Publish as well, and a new component
// class must also join the list in RegisterFormGLexcel2.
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

TFormGLexcel2::~TFormGLexcel2() {
  // Destroying another instance leaves the global alone, since it is cleared just when it points
  // at this one.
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
    throw Exception("The workbook and head-count generators of layout code \"" + LayoutCode +
                    "\" are not available yet");
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void RegisterFormGLexcel2() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClassesOf<TLabel, TEdit, TPanel, TButton, TBitBtn, TFormGLexcel2>();
  // The resource is stored under the class name, which must stay equal to the class in the
  // layout's first line.
  RegisterResourceText("TFormGLexcel2", kFormGLexcel2Layout);
}

TFormGLexcel2* NewFormGLexcel2() {
  // Registration comes first because the layout can't be read before its classes are known.
  RegisterFormGLexcel2();
  return NewForm<TFormGLexcel2>(nullptr);
}
