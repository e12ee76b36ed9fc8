// The control tests' form: its classes registered and its layout stored as text.
#include "platform/gui/tests/ControlsForm.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/ControlClasses.h"

namespace {

// Stores a form layout holding many kinds of control as a text stream, registers it with the
// classes needed to load it, and writes a live form back as text. Registration must come before
// the first such form is made, since the layout is filed under the form's class name. The loaded
// form is then an ordinary object that tests may change, and writing it back reads its present
// state, not this text. The tests compare against captions, sizes, indexes and order given here,
// so a change to the layout usually needs a matching change in them.
const char* const kControlsFormText = R"(object ControlsForm: TControlsForm
  Left = 10
  Top = 10
  Caption = 'Every control'
  ClientHeight = 470
  ClientWidth = 640
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'Arial'
  object ToolBar1: TToolBar
    Flat = True
    ShowCaptions = True
    ButtonWidth = 50
    object NewButton: TToolButton
      Left = 0
      Caption = 'New'
    end
    object Divider1: TToolButton
      Left = 50
      Style = tbsDivider
    end
    object BoldButton: TToolButton
      Left = 58
      Caption = 'Bold'
      Style = tbsCheck
      Down = True
    end
  end
  object Label1: TLabel
    Left = 8
    Top = 36
    Caption = '&Name:'
    FocusControl = Edit1
  end
  object Edit1: TEdit
    Left = 60
    Top = 32
    Width = 120
    Height = 21
    CharCase = ecUpperCase
    MaxLength = 20
    TabOrder = 0
    Text = 'SMITH'
  end
  object MaskEdit1: TMaskEdit
    Left = 190
    Top = 32
    Width = 80
    Height = 21
    EditMask = '!99/99/00;1;_'
    TabOrder = 1
    Text = '31/12/99'
  end
  object StaticText1: TStaticText
    Left = 280
    Top = 34
    Width = 90
    Height = 17
    BorderStyle = sbsSunken
    Caption = 'Static text'
  end
  object Memo1: TMemo
    Left = 8
    Top = 60
    Width = 170
    Height = 60
    Lines.Strings = (
      'First line'
      'Second line')
    TabOrder = 2
  end
  object ListBox1: TListBox
    Left = 186
    Top = 60
    Width = 90
    Height = 60
    Items.Strings = (
      'Alpha'
      'Beta'
      'Gamma')
    TabOrder = 3
  end
  object ComboBox1: TComboBox
    Left = 284
    Top = 60
    Width = 90
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'Weekly'
      'Monthly')
    ItemIndex = 1
    TabOrder = 4
  end
  object CheckBox1: TCheckBox
    Left = 284
    Top = 86
    Width = 90
    Height = 17
    Caption = 'Active'
    State = cbChecked
    TabOrder = 5
  end
  object RadioButton1: TRadioButton
    Left = 284
    Top = 104
    Width = 90
    Height = 17
    Caption = 'Salaried'
    Checked = True
    TabOrder = 6
  end
  object RadioGroup1: TRadioGroup
    Left = 384
    Top = 32
    Width = 120
    Height = 88
    Caption = 'Period'
    Items.Strings = (
      'Weekly'
      'Monthly'
      'Yearly')
    ItemIndex = 1
    TabOrder = 7
  end
  object GroupBox1: TGroupBox
    Left = 512
    Top = 32
    Width = 120
    Height = 88
    Caption = 'Group'
    TabOrder = 8
    object Shape1: TShape
      Left = 10
      Top = 20
      Width = 40
      Height = 30
      Brush.Color = clYellow
      Shape = stEllipse
    end
    object Bevel1: TBevel
      Left = 60
      Top = 20
      Width = 50
      Height = 30
      Style = bsRaised
    end
    object PaintBox1: TPaintBox
      Left = 10
      Top = 56
      Width = 100
      Height = 24
    end
  end
  object Button1: TButton
    Left = 8
    Top = 128
    Width = 75
    Height = 25
    Caption = '&Save'
    Default = True
    TabOrder = 9
    OnClick = SaveClick
  end
  object BitBtn1: TBitBtn
    Left = 90
    Top = 128
    Width = 75
    Height = 25
    Kind = bkCancel
    TabOrder = 10
  end
  object SpeedButton1: TSpeedButton
    Left = 172
    Top = 128
    Width = 50
    Height = 25
    Caption = 'Speed'
    GroupIndex = 1
    Down = True
  end
  object Panel1: TPanel
    Left = 230
    Top = 128
    Width = 140
    Height = 25
    BevelInner = bvLowered
    Caption = 'Panel'
    TabOrder = 11
  end
  object ProgressBar1: TProgressBar
    Left = 378
    Top = 130
    Width = 120
    Height = 16
    Position = 60
  end
  object Edit2: TEdit
    Left = 506
    Top = 128
    Width = 40
    Height = 21
    TabOrder = 12
  end
  object UpDown1: TUpDown
    Left = 546
    Top = 128
    Width = 15
    Height = 21
    Associate = Edit2
    Position = 5
  end
  object PageControl1: TPageControl
    Left = 8
    Top = 160
    Width = 300
    Height = 130
    ActivePage = TabSheet2
    TabOrder = 13
    object TabSheet1: TTabSheet
      Caption = 'General'
    end
    object TabSheet2: TTabSheet
      Caption = 'Grid'
      object StringGrid1: TStringGrid
        Left = 0
        Top = 0
        Width = 280
        Height = 90
        ColCount = 4
        RowCount = 6
        DefaultColWidth = 60
        DefaultRowHeight = 18
        TabOrder = 0
        ColWidths = (
          30
          80
          60
          60
          99)
      end
    end
  end
  object TreeView1: TTreeView
    Left = 316
    Top = 160
    Width = 150
    Height = 130
    TabOrder = 14
  end
  object ListView1: TListView
    Left = 474
    Top = 160
    Width = 158
    Height = 130
    ViewStyle = vsReport
    Columns = <
      item
        Caption = 'Code'
        Width = 50
      end
      item
        Caption = 'Name'
        Width = 100
      end>
    TabOrder = 15
  end
  object TabControl1: TTabControl
    Left = 8
    Top = 296
    Width = 200
    Height = 60
    Tabs.Strings = (
      'One'
      'Two')
    TabIndex = 0
    TabOrder = 16
  end
  object Header1: THeaderControl
    Left = 216
    Top = 296
    Width = 250
    Height = 20
    Align = alNone
    Sections = <
      item
        Text = 'Employee'
        Width = 120
      end
      item
        Text = 'Amount'
        Width = 80
      end>
  end
  object ScrollBox1: TScrollBox
    Left = 216
    Top = 320
    Width = 250
    Height = 60
    TabOrder = 17
    object Label2: TLabel
      Left = 8
      Top = 90
      Caption = 'Below the fold'
    end
  end
  object Image1: TImage
    Left = 474
    Top = 296
    Width = 60
    Height = 60
  end
  object TabSet1: TTabSet
    Left = 8
    Top = 362
    Width = 200
    Height = 21
    Tabs.Strings = (
      'Page A'
      'Page B')
    TabIndex = 0
  end
  object StatusBar1: TStatusBar
    Panels = <
      item
        Text = 'Ready'
        Width = 120
      end
      item
        Text = 'Company 01'
        Width = 150
      end>
  end
  object PopupMenu1: TPopupMenu
    object CopyItem: TMenuItem
      Caption = '&Copy'
      ShortCut = 16451
    end
    object Line1: TMenuItem
      Caption = '-'
    end
    object MoreItem: TMenuItem
      Caption = 'More'
      object DeepItem: TMenuItem
        Caption = 'Deep'
        Checked = True
      end
    end
  end
  object ImageList1: TImageList
    Width = 16
    Height = 16
  end
  object ActionList1: TActionList
    object SaveAction: TAction
      Caption = 'Save'
      ShortCut = 16467
      OnExecute = SaveClick
    end
  end
end
)";

}  // namespace

// May be called before every test, as the fixture does. The first call does the work and later
// ones return at once, so the class and layout are not registered twice in one run. It makes no
// form itself; callers do that afterwards with NewForm.
void RegisterControlsForm() {
  // A local static is initialised on the first pass through here, and the language makes other
  // threads wait until that has finished. The lambda thus runs once per process, however many
  // tests ask for the form.
  static const bool done = [] {
    // The layout names its controls by class, such as TStringGrid or TToolButton, so those classes
    // are registered as well as the form's own before any form is loaded.
    RegisterControlClasses();
    // TControlsForm publishes SaveClick by name, which is how the layout's OnClick = SaveClick and
    // OnExecute = SaveClick can be tied to the C++ method. Renaming the published method means
    // changing both of those lines in the text.
    RegisterClassesOf<TControlsForm>();
    // The key must be spelled like the form's class, and so must the class in the first line of
    // the text. The text is a literal with static storage, so it stays valid for the whole run
    // whether or not the registry keeps a copy.
    RegisterResourceText("TControlsForm", kControlsFormText);
    // The value only gives the static something to hold. If one of the calls above threw, the
    // static would count as uninitialised and the next call would run all the steps again.
    return true;
  }();
  (void)done;
}

// Accepts any component, not just a TControlsForm, and passes it on unchecked. The result
// describes the component as it is now, so a test that wants to compare with the stored layout has
// to call this before it changes the form.
String ControlsFormText(TComponent* Form) { return ComponentToText(Form); }
