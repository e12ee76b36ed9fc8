/*
 * Supplies a small input form from an embedded layout text: registration stores the text and the
 * classes it mentions, and creation builds the form from them. Publishing ties the layout's object
 * names to the class's pointers. Registration must therefore come before the first creation, and a
 * name changed in the layout must change in the publishing too.
 */
#include "app/journal/FormRef.h"

#include "app/base/ProgramRegistrations.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/DBEdit.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"

TFormRef* FormRef = nullptr;

namespace {

// The object names here are the same strings that Publish lists. The two edits limit typing to 10
// and 25 characters. The bottom panel starts at 113 and is 41 high, which fills the client height
// of 154 exactly, so a taller panel needs a taller form.
const char* const kFormRefLayout = R"(object FormRef: TFormRef
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Reference'
  ClientHeight = 154
  ClientWidth = 330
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
    Top = 16
    Width = 63
    Height = 13
    Caption = 'Posting Date'
  end
  object Label2: TLabel
    Left = 16
    Top = 48
    Width = 83
    Height = 13
    Caption = 'Transaction Ref:'
  end
  object Label3: TLabel
    Left = 16
    Top = 80
    Width = 53
    Height = 13
    Caption = 'Description'
  end
  object wwDBDateTimePicker1: TwwDBDateTimePicker
    Left = 112
    Top = 12
    Width = 121
    Height = 21
    Epoch = 1950
    ShowButton = True
    TabOrder = 0
  end
  object wwDBEditRef: TwwDBEdit
    Left = 112
    Top = 44
    Width = 97
    Height = 21
    MaxLength = 10
    TabOrder = 1
  end
  object wwDBEditDesc: TwwDBEdit
    Left = 112
    Top = 76
    Width = 201
    Height = 21
    MaxLength = 25
    TabOrder = 2
  end
  object Panel1: TPanel
    Left = 0
    Top = 113
    Width = 330
    Height = 41
    Align = alBottom
    TabOrder = 3
    object BitBtn1: TBitBtn
      Left = 124
      Top = 8
      Width = 81
      Height = 25
      TabOrder = 0
      Kind = bkClose
    end
  end
end
)";

}  // namespace

TFormRef::TFormRef(TComponent* AOwner) : TForm(AOwner) {}

TFormRef::~TFormRef() {
  // Cleared only when the global names this very form, so that destroying another instance leaves
  // a live one reachable.
  if (FormRef == this) FormRef = nullptr;
}

// Each string must equal an object name in the layout text. The form has no published methods
// because its layout names no event handlers.
void TFormRef::Publish(TPublisher<TFormRef>& p) {
  p.Field("Label1", &TFormRef::Label1);
  p.Field("wwDBDateTimePicker1", &TFormRef::wwDBDateTimePicker1);
  p.Field("Label2", &TFormRef::Label2);
  p.Field("wwDBEditRef", &TFormRef::wwDBEditRef);
  p.Field("Label3", &TFormRef::Label3);
  p.Field("wwDBEditDesc", &TFormRef::wwDBEditDesc);
  p.Field("Panel1", &TFormRef::Panel1);
  p.Field("BitBtn1", &TFormRef::BitBtn1);
}

void RegisterFormRef() {
  // Every class the layout text mentions is in this list, the form's own included; a new kind of
  // control in the layout has to be added here.
  RegisterClassesOf<TLabel, TwwDBDateTimePicker, TwwDBEdit, TPanel, TBitBtn, TFormRef>();
  RegisterResourceText("TFormRef", kFormRefLayout);
}

void UnregisterFormRef() {
  UnregisterResourceText("TFormRef");
  // Only the form's own class is withdrawn; the control classes, which other forms register as
  // well, are left in place.
  UnRegisterClass(TFormRef::StaticClass());
}

TFormRef* NewFormRef() {
  // With a null owner no other component frees the form, so whoever calls this has to.
  return NewForm<TFormRef>(nullptr);
}
