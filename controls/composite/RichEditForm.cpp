/*
 * A modal editor window for a rich edit control, with menus, tool and format bars, a ruler and a
 * status bar. ExecuteEditor builds the form, adds a ruler and a second edit of the control's own
 * class, copies the settings over and shows it; FormShow then copies the content in and sets up
 * the bars. User commands act on RichEdit1 and end in UpdateControls, which brings buttons and
 * menu items in line with the selection. Control, the edit being served, gets the text back after
 * the form closes with mrOk. Control, Ruler and RichEdit1 must be set before the form is shown.
 */
#include "controls/composite/RichEditForm.h"

#include <cstring>
#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/RichEditPrinting.h"
#include "controls/composite/RichEditRuler.h"
#include "controls/composite/TrackIcon.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FindDialog.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/richedit/RichEditMessages.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Positions here are starting values that LayoutToolbar, RaiseBarButtons and FormResize change.
// KeyPreview lets the form see keys before the edit does, which FormKeyDown and FormKeyUp depend
// on. The Edit menu has the same ShortCut as its Undo item. The Tag of a colour item is the colour
// itself, 255 for Red and 16711680 for Blue, and ColorItemClick uses it unchanged; Automatic1 gets
// its Tag in FormShow.
const char* const kRichEditFormLayout = R"(object wwRichEditForm: TwwRichEditForm
  Left = 0
  Top = 0
  Caption = 'Edit Rich Text'
  ClientHeight = 455
  ClientWidth = 610
  Color = clBtnFace
  KeyPreview = True
  Menu = MainMenu1
  OnCloseQuery = FormCloseQuery
  OnKeyDown = FormKeyDown
  OnKeyUp = FormKeyUp
  OnResize = FormResize
  OnShow = FormShow
  object ToolBarBevel: TBevel
    Left = 0
    Top = 0
    Width = 610
    Height = 2
    Shape = bsTopLine
  end
  object FormatBarBevel: TBevel
    Left = 0
    Top = 26
    Width = 610
    Height = 2
    Shape = bsTopLine
  end
  object RulerBevel: TBevel
    Left = 0
    Top = 54
    Width = 610
    Height = 2
    Shape = bsTopLine
  end
  object Toolbar: TPanel
    Left = 0
    Top = 2
    Width = 610
    Height = 24
    BevelOuter = bvNone
    TabOrder = 0
    object NewButton: TSpeedButton
      Left = 4
      Top = 0
      Width = 23
      Height = 22
      Caption = 'N'
      Flat = True
      OnClick = NewClick
    end
    object LoadButton1: TSpeedButton
      Left = 27
      Top = 0
      Width = 23
      Height = 22
      Caption = 'O'
      Flat = True
      Visible = False
      OnClick = LoadClick
    end
    object SaveAsButton: TSpeedButton
      Left = 50
      Top = 0
      Width = 23
      Height = 22
      Caption = 'S'
      Flat = True
      Visible = False
      OnClick = SaveAsClick
    end
    object PrintButton: TSpeedButton
      Left = 73
      Top = 0
      Width = 23
      Height = 22
      Caption = 'P'
      Flat = True
      OnClick = PrintClick
    end
    object Bevel1: TBevel
      Left = 99
      Top = 0
      Width = 2
      Height = 22
      Shape = bsLeftLine
    end
    object FindButton: TSpeedButton
      Left = 104
      Top = 0
      Width = 23
      Height = 22
      Caption = 'F'
      Flat = True
      OnClick = FindClick
    end
    object SpellButton: TSpeedButton
      Left = 127
      Top = 0
      Width = 23
      Height = 22
      Caption = 'A'
      Flat = True
    end
    object ToolbarBevel1: TBevel
      Left = 153
      Top = 0
      Width = 2
      Height = 22
      Shape = bsLeftLine
    end
    object CutButton: TSpeedButton
      Left = 158
      Top = 0
      Width = 23
      Height = 22
      Caption = 'X'
      Flat = True
      OnClick = CutClick
    end
    object CopyButton: TSpeedButton
      Left = 181
      Top = 0
      Width = 23
      Height = 22
      Caption = 'C'
      Flat = True
      OnClick = CopyClick
    end
    object PasteButton: TSpeedButton
      Left = 204
      Top = 0
      Width = 23
      Height = 22
      Caption = 'V'
      Flat = True
      OnClick = PasteClick
    end
    object Bevel2: TBevel
      Left = 230
      Top = 0
      Width = 2
      Height = 22
      Shape = bsLeftLine
    end
    object UndoButton: TSpeedButton
      Left = 235
      Top = 0
      Width = 23
      Height = 22
      Caption = 'U'
      Flat = True
      OnClick = UndoClick
    end
    object RedoButton: TSpeedButton
      Left = 258
      Top = 0
      Width = 23
      Height = 22
      Caption = 'R'
      Flat = True
      OnClick = RedoClick
    end
    object UserButtonBevel: TBevel
      Left = 284
      Top = 0
      Width = 2
      Height = 22
      Shape = bsLeftLine
      Visible = False
    end
  end
  object FormatBar: TPanel
    Left = 0
    Top = 28
    Width = 610
    Height = 26
    BevelOuter = bvNone
    TabOrder = 1
    object FontNameCombo: TwwDBComboBox
      Left = 4
      Top = 2
      Width = 151
      Height = 21
      Sorted = True
      TabOrder = 0
      OnCloseUp = FontNameCloseUp
      OnDropDown = FontNameDropDown
    end
    object FontSizeCombo: TwwDBComboBox
      Left = 159
      Top = 2
      Width = 42
      Height = 21
      TabOrder = 1
      OnCloseUp = FontSizeCloseUp
    end
    object BoldButton: TSpeedButton
      Left = 208
      Top = 1
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 1
      Caption = 'B'
      Flat = True
      OnClick = StyleClick
    end
    object ItalicButton: TSpeedButton
      Left = 231
      Top = 1
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 2
      Caption = 'I'
      Flat = True
      OnClick = StyleClick
    end
    object UnderlineButton: TSpeedButton
      Left = 254
      Top = 1
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 3
      Caption = 'U'
      Flat = True
      OnClick = StyleClick
    end
    object ColorButton: TSpeedButton
      Left = 281
      Top = 1
      Width = 23
      Height = 22
      Caption = 'C'
      Flat = True
      OnClick = ColorButtonClick
    end
    object LeftButton: TSpeedButton
      Left = 312
      Top = 1
      Width = 23
      Height = 22
      GroupIndex = 4
      Down = True
      Caption = 'L'
      Flat = True
      OnClick = AlignClick
    end
    object CenterButton: TSpeedButton
      Left = 335
      Top = 1
      Width = 23
      Height = 22
      GroupIndex = 4
      Caption = 'E'
      Flat = True
      OnClick = AlignClick
    end
    object RightButton: TSpeedButton
      Left = 358
      Top = 1
      Width = 23
      Height = 22
      GroupIndex = 4
      Caption = 'R'
      Flat = True
      OnClick = AlignClick
    end
    object BulletButton: TSpeedButton
      Left = 389
      Top = 1
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 5
      Caption = '*'
      Flat = True
      OnClick = BulletClick
    end
    object HighlightButton: TSpeedButton
      Left = 412
      Top = 1
      Width = 23
      Height = 22
      AllowAllUp = True
      GroupIndex = 6
      Caption = 'H'
      Flat = True
      OnClick = HighlightClick
    end
  end
  object StatusBar: TStatusBar
    Panels = <
      item
        Width = 300
      end
      item
        Width = 32
      end
      item
        Width = 32
      end
      item
        Width = 18
      end>
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Load1: TMenuItem
        Caption = '&Load'
        OnClick = LoadClick
      end
      object SaveAs1: TMenuItem
        Caption = 'Save &As'
        OnClick = SaveAsClick
      end
      object SaveExit1: TMenuItem
        Caption = '&Save and Exit'
        ShortCut = 16467
        OnClick = SaveExitClick
      end
      object FileSep1: TMenuItem
        Caption = '-'
      end
      object Print1: TMenuItem
        Caption = '&Print'
        ShortCut = 16464
        OnClick = PrintClick
      end
      object PageSetup1: TMenuItem
        Caption = 'Page Set&up'
        OnClick = PageSetupClick
      end
      object FileSep2: TMenuItem
        Caption = '-'
      end
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = ExitClick
      end
    end
    object Edit1: TMenuItem
      Caption = '&Edit'
      ShortCut = 16474
      OnClick = EditMenuClick
      object Undo1: TMenuItem
        Caption = '&Undo'
        ShortCut = 16474
        OnClick = UndoClick
      end
      object Redo1: TMenuItem
        Caption = '&Redo'
        ShortCut = 16473
        OnClick = RedoClick
      end
      object EditSep1: TMenuItem
        Caption = '-'
      end
      object Cut1: TMenuItem
        Caption = 'Cu&t'
        ShortCut = 16472
        OnClick = CutClick
      end
      object Copy1: TMenuItem
        Caption = '&Copy'
        ShortCut = 16451
        OnClick = CopyClick
      end
      object Paste1: TMenuItem
        Caption = '&Paste'
        ShortCut = 16470
        OnClick = PasteClick
      end
      object Clear1: TMenuItem
        Caption = 'Cle&ar'
        OnClick = ClearClick
      end
      object SelectAll1: TMenuItem
        Caption = 'Select &All'
        ShortCut = 16449
        OnClick = SelectAllClick
      end
      object EditSep2: TMenuItem
        Caption = '-'
      end
      object Find1: TMenuItem
        Caption = '&Find'
        ShortCut = 16454
        OnClick = FindClick
      end
      object FindNext1: TMenuItem
        Caption = 'Find &Next'
        ShortCut = 114
        OnClick = FindNextClick
      end
      object Replace1: TMenuItem
        Caption = 'R&eplace'
        ShortCut = 16456
        OnClick = ReplaceClick
      end
    end
    object View1: TMenuItem
      Caption = '&View'
      object Toolbar1: TMenuItem
        Caption = '&Toolbar'
        Checked = True
        OnClick = ViewClick
      end
      object FormatBar1: TMenuItem
        Caption = '&Format Bar'
        Checked = True
        OnClick = ViewClick
      end
      object StatusBar1: TMenuItem
        Caption = '&Status Bar'
        Checked = True
        OnClick = ViewClick
      end
      object Ruler1: TMenuItem
        Caption = '&Ruler'
        Checked = True
        OnClick = ViewClick
      end
    end
    object Insert1: TMenuItem
      Caption = '&Insert'
      object InsertObject1: TMenuItem
        Caption = '&Object'
      end
    end
    object Format1: TMenuItem
      Caption = 'F&ormat'
      object Font1: TMenuItem
        Caption = '&Font'
        OnClick = FontClick
      end
      object BulletStyle1: TMenuItem
        Caption = '&Bullet Style'
        OnClick = BulletClick
      end
      object Paragraph1: TMenuItem
        Caption = '&Paragraph'
        OnClick = ParagraphClick
      end
      object Tabs1: TMenuItem
        Caption = '&Tabs'
        OnClick = TabsClick
      end
    end
    object Tools1: TMenuItem
      Caption = '&Tools'
      object Spelling1: TMenuItem
        Caption = '&Spelling'
      end
    end
  end
  object PopupMenu1: TPopupMenu
    object Black1: TMenuItem
      Tag = 0
      Caption = 'Black'
    end
    object Maroon1: TMenuItem
      Tag = 128
      Caption = 'Maroon'
    end
    object Green1: TMenuItem
      Tag = 32768
      Caption = 'Green'
    end
    object Olive1: TMenuItem
      Tag = 32896
      Caption = 'Olive'
    end
    object Navy1: TMenuItem
      Tag = 8388608
      Caption = 'Navy'
    end
    object Purple1: TMenuItem
      Tag = 8388736
      Caption = 'Purple'
    end
    object Teal1: TMenuItem
      Tag = 8421376
      Caption = 'Teal'
    end
    object Gray1: TMenuItem
      Tag = 8421504
      Caption = 'Gray'
    end
    object Silver1: TMenuItem
      Tag = 12632256
      Caption = 'Silver'
    end
    object Red1: TMenuItem
      Tag = 255
      Caption = 'Red'
    end
    object Lime1: TMenuItem
      Tag = 65280
      Caption = 'Lime'
    end
    object Yellow1: TMenuItem
      Tag = 65535
      Caption = 'Yellow'
    end
    object Blue1: TMenuItem
      Tag = 16711680
      Caption = 'Blue'
    end
    object Fuchsia1: TMenuItem
      Tag = 16711935
      Caption = 'Fuchsia'
    end
    object Aqua1: TMenuItem
      Tag = 16776960
      Caption = 'Aqua'
    end
    object White1: TMenuItem
      Tag = 16777215
      Caption = 'White'
    end
    object Automatic1: TMenuItem
      Caption = 'Automatic'
    end
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT'
  end
  object SaveDialog1: TSaveDialog
    DefaultExt = 'rtf'
    Filter = 'Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT'
  end
end
)";

// What the read-only editor may still offer.
constexpr unsigned kReadOnlyEditorOptionsMask = 0xDD18;
// Cut, Copy, Paste, Font, Bullet and Paragraph on the editor's own context menu.
constexpr unsigned kEditorPopupOptions = 0x38E;

// Climbs the class chain and compares names, so descendants of that class count too and this unit
// needs no declaration of it.
bool EditorIsSpellCheckClass(const TwwCustomRichEdit* edit) {
  for (TClass cls = edit->ClassType(); cls; cls = cls->Parent)
    if (String(cls->Name) == "TwwDBRichEditMSWord") return true;
  return false;
}

// Two or more lines count as text even when they are blank; a single line counts when it is not
// empty.
bool EditorHasText(const TwwCustomRichEdit* edit) {
  TStrings* lines = edit->Lines();
  return lines->Count() > 1 || (lines->Count() == 1 && !lines->Strings(0).empty());
}

// Asks DoDefault of the control's hook for one of the file commands.
bool EditorDoDefault(const TwwRTFNotifyEvent& hook, TForm* form, TwwCustomRichEdit* edit) {
  // Starts as true, so a command goes ahead when the control has no handler for it.
  bool doDefault = true;
  hook.CallIfAssigned(form, edit, doDefault);
  return doDefault;
}

}  // namespace

// The borrowed buttons go back to their own parents before the toolbar is destroyed. The hint
// handler points at this form, so the saved one must be put back, but that is done just when
// FormShow really saved one; a form never shown leaves the application's handler alone.
TwwRichEditForm::~TwwRichEditForm() {
  ReturnUserButtons();
  if (hintHandlerSaved_) Application->OnHint = savedHintHandler_;
}

// Takes the place of the application's hint handler while the form is open, so the current hint
// appears in the first status panel.
void TwwRichEditForm::ShowHintInStatusBar(TObject*) {
  if (StatusBar->Panels()->Count() > 0) StatusBar->Panel(0)->SetText(Application->Hint());
}

void TwwRichEditForm::Publish(TPublisher<TwwRichEditForm>& p) {
// The macro builds the published string from the member's own name, so the two cannot differ. The
// name must still match the object name in the layout text. Objects the code does not reach by
// member, such as EditSep1 or Black1, are left out of the list.
#define KOVAR_RICH_FORM_FIELD(Name) p.Field(#Name, &TwwRichEditForm::Name);
  KOVAR_RICH_FORM_FIELD(Toolbar) KOVAR_RICH_FORM_FIELD(NewButton) KOVAR_RICH_FORM_FIELD(LoadButton1)
  KOVAR_RICH_FORM_FIELD(SaveAsButton) KOVAR_RICH_FORM_FIELD(PrintButton) KOVAR_RICH_FORM_FIELD(FindButton)
  KOVAR_RICH_FORM_FIELD(SpellButton) KOVAR_RICH_FORM_FIELD(CutButton) KOVAR_RICH_FORM_FIELD(CopyButton)
  KOVAR_RICH_FORM_FIELD(PasteButton) KOVAR_RICH_FORM_FIELD(UndoButton) KOVAR_RICH_FORM_FIELD(RedoButton)
  KOVAR_RICH_FORM_FIELD(FormatBar) KOVAR_RICH_FORM_FIELD(FontNameCombo) KOVAR_RICH_FORM_FIELD(FontSizeCombo)
  KOVAR_RICH_FORM_FIELD(BoldButton) KOVAR_RICH_FORM_FIELD(ItalicButton) KOVAR_RICH_FORM_FIELD(UnderlineButton)
  KOVAR_RICH_FORM_FIELD(LeftButton) KOVAR_RICH_FORM_FIELD(CenterButton) KOVAR_RICH_FORM_FIELD(RightButton)
  KOVAR_RICH_FORM_FIELD(BulletButton) KOVAR_RICH_FORM_FIELD(HighlightButton) KOVAR_RICH_FORM_FIELD(StatusBar)
  KOVAR_RICH_FORM_FIELD(MainMenu1) KOVAR_RICH_FORM_FIELD(File1) KOVAR_RICH_FORM_FIELD(Load1)
  KOVAR_RICH_FORM_FIELD(SaveAs1) KOVAR_RICH_FORM_FIELD(SaveExit1) KOVAR_RICH_FORM_FIELD(FileSep1)
  KOVAR_RICH_FORM_FIELD(Print1) KOVAR_RICH_FORM_FIELD(PageSetup1) KOVAR_RICH_FORM_FIELD(FileSep2)
  KOVAR_RICH_FORM_FIELD(Exit1) KOVAR_RICH_FORM_FIELD(Edit1) KOVAR_RICH_FORM_FIELD(Undo1)
  KOVAR_RICH_FORM_FIELD(Redo1) KOVAR_RICH_FORM_FIELD(Cut1) KOVAR_RICH_FORM_FIELD(Copy1)
  KOVAR_RICH_FORM_FIELD(Paste1) KOVAR_RICH_FORM_FIELD(Clear1) KOVAR_RICH_FORM_FIELD(SelectAll1)
  KOVAR_RICH_FORM_FIELD(Find1) KOVAR_RICH_FORM_FIELD(FindNext1) KOVAR_RICH_FORM_FIELD(Replace1)
  KOVAR_RICH_FORM_FIELD(View1) KOVAR_RICH_FORM_FIELD(Toolbar1) KOVAR_RICH_FORM_FIELD(FormatBar1)
  KOVAR_RICH_FORM_FIELD(StatusBar1) KOVAR_RICH_FORM_FIELD(Ruler1) KOVAR_RICH_FORM_FIELD(Insert1)
  KOVAR_RICH_FORM_FIELD(InsertObject1) KOVAR_RICH_FORM_FIELD(Format1) KOVAR_RICH_FORM_FIELD(Font1)
  KOVAR_RICH_FORM_FIELD(BulletStyle1) KOVAR_RICH_FORM_FIELD(Paragraph1) KOVAR_RICH_FORM_FIELD(Tabs1)
  KOVAR_RICH_FORM_FIELD(Tools1) KOVAR_RICH_FORM_FIELD(Spelling1) KOVAR_RICH_FORM_FIELD(OpenDialog1)
  KOVAR_RICH_FORM_FIELD(SaveDialog1) KOVAR_RICH_FORM_FIELD(ColorButton) KOVAR_RICH_FORM_FIELD(PopupMenu1)
  KOVAR_RICH_FORM_FIELD(Automatic1) KOVAR_RICH_FORM_FIELD(ToolBarBevel) KOVAR_RICH_FORM_FIELD(FormatBarBevel)
  KOVAR_RICH_FORM_FIELD(RulerBevel) KOVAR_RICH_FORM_FIELD(Bevel1) KOVAR_RICH_FORM_FIELD(ToolbarBevel1)
  KOVAR_RICH_FORM_FIELD(Bevel2) KOVAR_RICH_FORM_FIELD(UserButtonBevel)
#undef KOVAR_RICH_FORM_FIELD
#define KOVAR_RICH_FORM_METHOD(Name) p.Method(#Name, &TwwRichEditForm::Name);
  KOVAR_RICH_FORM_METHOD(FormShow) KOVAR_RICH_FORM_METHOD(FormCloseQuery) KOVAR_RICH_FORM_METHOD(FormKeyDown)
  KOVAR_RICH_FORM_METHOD(FormKeyUp) KOVAR_RICH_FORM_METHOD(EditMenuClick) KOVAR_RICH_FORM_METHOD(ColorButtonClick)
  KOVAR_RICH_FORM_METHOD(FormResize)
  KOVAR_RICH_FORM_METHOD(NewClick) KOVAR_RICH_FORM_METHOD(LoadClick) KOVAR_RICH_FORM_METHOD(SaveAsClick)
  KOVAR_RICH_FORM_METHOD(SaveExitClick) KOVAR_RICH_FORM_METHOD(PrintClick) KOVAR_RICH_FORM_METHOD(PageSetupClick) KOVAR_RICH_FORM_METHOD(ExitClick)
  KOVAR_RICH_FORM_METHOD(UndoClick) KOVAR_RICH_FORM_METHOD(RedoClick) KOVAR_RICH_FORM_METHOD(CutClick)
  KOVAR_RICH_FORM_METHOD(CopyClick) KOVAR_RICH_FORM_METHOD(PasteClick) KOVAR_RICH_FORM_METHOD(ClearClick)
  KOVAR_RICH_FORM_METHOD(SelectAllClick) KOVAR_RICH_FORM_METHOD(FindClick) KOVAR_RICH_FORM_METHOD(FindNextClick)
  KOVAR_RICH_FORM_METHOD(ReplaceClick) KOVAR_RICH_FORM_METHOD(FontClick) KOVAR_RICH_FORM_METHOD(ParagraphClick)
  KOVAR_RICH_FORM_METHOD(TabsClick) KOVAR_RICH_FORM_METHOD(BulletClick) KOVAR_RICH_FORM_METHOD(StyleClick)
  KOVAR_RICH_FORM_METHOD(AlignClick) KOVAR_RICH_FORM_METHOD(HighlightClick) KOVAR_RICH_FORM_METHOD(ViewClick)
  KOVAR_RICH_FORM_METHOD(FontNameCloseUp) KOVAR_RICH_FORM_METHOD(FontSizeCloseUp)
  KOVAR_RICH_FORM_METHOD(FontNameDropDown)
#undef KOVAR_RICH_FORM_METHOD
}

void RegisterRichEditFormClasses() {
  // Runs once, on the first call. The layout text is registered under the form's class name.
  static const bool registered = [] {
    RegisterClassesOf<TPanel, TSpeedButton, TBevel, TwwDBComboBox, TStatusBar, TMainMenu, TPopupMenu,
                      TMenuItem, TOpenDialog, TSaveDialog, TwwRichEditForm>();
    RegisterResourceText("TwwRichEditForm", kRichEditFormLayout);
    return true;
  }();
  (void)registered;
}

// --- showing -------------------------------------------------------------------------------------

void TwwRichEditForm::FormShow(TObject*) {
  // The colour entries get their handlers here and not in the layout, so a colour added to the
  // layout with a Tag needs no further code.
  for (int i = 0; i < PopupMenu1->Items()->Count(); ++i) {
    TMenuItem* item = PopupMenu1->Items()->Items(i);
    item->SetOwnerDraw(true);
    item->OnMeasureItem = TMenuMeasureItemEvent(this, &TwwRichEditForm::ColorItemMeasure);
    item->OnDrawItem = TMenuDrawItemEvent(this, &TwwRichEditForm::ColorItemDraw);
    item->OnClick = TNotifyEvent(this, &TwwRichEditForm::ColorItemClick);
  }
  // Automatic stands for the edit's own font colour. With that stored in the Tag, the item is
  // drawn and applied by the same code as the fixed colours.
  Automatic1->SetTag(static_cast<Integer>(RichEdit1->Font()->Color()));
  // Saved before it is replaced, for the destructor to restore. This has to come before
  // ApplyCaptions, which may clear the handler when hints are off.
  savedHintHandler_ = Application->OnHint;
  hintHandlerSaved_ = true;
  Application->OnHint = TNotifyEvent(this, &TwwRichEditForm::ShowHintInStatusBar);
  // The control's modified flag is remembered and put back around the copy, so that opening the
  // editor does not by itself mark the control as changed.
  const bool controlModified = Control->Modified();
  TwwCustomRichEdit::CopyRichContent(Control, RichEdit1);
  Control->SetModified(controlModified);
  RichEdit1->SetLeftTextMargin(6);

  FontNameCombo->Items()->Assign(Screen->Fonts());
  for (const char* size : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
    FontSizeCombo->Items()->Add(size);

  TwwRichEditOptions options = RichEdit1->EditorOptions();
  const bool readOnly = RichEdit1->ReadOnly();
  // On a read-only edit the options are cut down to those in the mask. Further restrictions, such
  // as spelling and object insertion, are added below.
  if (readOnly) options = TwwRichEditOptions::FromBits(options.Bits() & kReadOnlyEditorOptionsMask);
  if (!EditorIsSpellCheckClass(RichEdit1)) options.Exclude(reoShowSpellCheck);
  // The reduced set is written back because ApplyCaptions, BorrowUserButtons and FormKeyDown read
  // the options from the edit again.
  RichEdit1->SetEditorOptions(options);

  const bool load = options.Contains(reoShowLoad), saveAs = options.Contains(reoShowSaveAs);
  const bool print = options.Contains(reoShowPrint), pageSetup = options.Contains(reoShowPageSetup);
  const bool saveExit = options.Contains(reoShowSaveExit);
  const bool spell = options.Contains(reoShowSpellCheck) && !readOnly;
  const bool insertObject = options.Contains(reoShowInsertObject) && !RichEdit1->OleOptions().Contains(reoDisableOLE) &&
                            !readOnly && RichEdit1->ExecuteInsertObject();
  Load1->SetVisible(load);
  LoadButton1->SetVisible(load);
  SaveAs1->SetVisible(saveAs);
  SaveAsButton->SetVisible(saveAs);
  Print1->SetVisible(print);
  PrintButton->SetVisible(print);
  Tools1->SetVisible(spell);
  Spelling1->SetVisible(spell);
  SpellButton->SetVisible(spell);
  InsertObject1->SetVisible(insertObject);
  Insert1->SetVisible(insertObject);
  FileSep2->SetVisible(print || pageSetup);
  PageSetup1->SetVisible(pageSetup);
  SaveExit1->SetVisible(saveExit);
  FileSep1->SetVisible(load || saveExit);

  // The check marks of the View menu hold the state of the bars. LayoutBars reads them and
  // ViewClick flips them, so there is no separate flag to keep in step.
  Toolbar1->SetChecked(options.Contains(reoShowToolBar));
  FormatBar1->SetChecked(options.Contains(reoShowFormatBar));
  StatusBar1->SetChecked(options.Contains(reoShowStatusBar));
  Ruler1->SetChecked(options.Contains(reoShowRuler));
  Format1->SetVisible(!readOnly);
  View1->SetVisible(!readOnly);
  NewButton->SetVisible(!readOnly);
  const bool flat = options.Contains(reoFlatButtons);
  for (TSpeedButton* button : {NewButton, LoadButton1, SaveAsButton, PrintButton, FindButton, SpellButton, CutButton,
                               CopyButton, PasteButton, UndoButton, RedoButton, BoldButton, ItalicButton,
                               UnderlineButton, ColorButton, LeftButton, CenterButton, RightButton, BulletButton,
                               HighlightButton})
    button->SetFlat(flat);
  // The order matters. BorrowUserButtons places its buttons relative to UndoButton, which
  // LayoutToolbar has just moved, and RaiseBarButtons walks over whatever sits on the bars, so the
  // borrowed buttons have to be there already.
  LayoutToolbar();
  BorrowUserButtons();
  if (!flat) RaiseBarButtons();
  const Integer ppi = PixelsPerInch();
  // ExecuteEditor allows for this scaling when it centres the form, so the two have to change
  // together.
  SetWidth(ScaleForPixelsPerInch(Width(), ppi));
  SetHeight(ScaleForPixelsPerInch(Height(), ppi));
  // Starts at 1 because the first panel takes its width from FormResize.
  for (int i = 1; i < StatusBar->Panels()->Count(); ++i)
    StatusBar->Panel(i)->SetWidth(ScaleForPixelsPerInch(StatusBar->Panel(i)->Width(), ppi));

  ApplyCaptions();
  // Comes after RaiseBarButtons, since the bars are stacked by their final heights.
  LayoutBars();
  // Cleared after the content has been copied in, so that the flag FormCloseQuery and
  // ExecuteEditor look at later does not count the loading as an edit.
  RichEdit1->SetModified(false);
  UpdateLockPanels();
  UpdateControls();
  // The hook gets the form once captions, layout and button states are in place, so what it
  // changes is not overwritten by the setup above.
  Control->DoInitDialog(this);
  MakeMenuImages();
  if (options.Contains(reoShowMainMenuIcons)) MainMenu1->SetImages(ImageList1);
}

void TwwRichEditForm::MakeMenuImages() {
  // FormShow can run more than once for a form, but the pictures are made once. The list is owned
  // by the form and goes with it.
  if (ImageList1) return;
  ImageList1 = new TImageList(this);
  ImageList1->SetWidth(16);
  ImageList1->SetHeight(16);
  // Each picture is its command's letter, as on the bars' buttons.
  const std::pair<TMenuItem*, const char*> pictures[] = {
      {Load1, "O"}, {SaveAs1, "S"}, {Print1, "P"}, {Undo1, "U"}, {Redo1, "R"},
      {Cut1, "X"},  {Copy1, "C"},   {Paste1, "V"}, {Find1, "F"}, {Font1, "A"}};
  for (const auto& [item, letter] : pictures) {
    TBitmap picture;
    picture.SetSize(16, 16);
    TCanvas* canvas = picture.Canvas();
    canvas->Brush()->SetColor(clWhite);
    // The fill comes before the brush is set to clear, which it must be for the letter so that no
    // background box is painted behind it.
    canvas->FillRect(Rect(0, 0, 16, 16));
    canvas->Font()->SetColor(clNavy);
    canvas->Font()->SetStyle(TFontStyles{fsBold});
    canvas->Brush()->SetStyle(bsClear);
    // Centres the letter: one that is 8 pixels wide starts at (16 − 8) / 2 = 4.
    canvas->TextOut((16 - canvas->TextWidth(letter)) / 2, (16 - canvas->TextHeight(letter)) / 2, letter);
    // White is the mask colour, so the ground painted above becomes transparent in the menu. The
    // list takes its own copy, which is why the bitmap may be a local that ends with this pass.
    item->SetImageIndex(ImageList1->AddMasked(&picture, clWhite));
  }
}

// Puts the translated captions on the menu items and, where the edit shows hints, the hints on
// buttons and items.
void TwwRichEditForm::ApplyCaptions() {
  TwwRichEditMenuLabels* labels = GlobalIntl->RichEdit()->MenuLabels();
  // Used for the Insert, Ruler and Redo texts, where an empty translation is replaced by the
  // English one. The other texts are taken as they come.
  const auto orDefault = [](const String& text, const char* fallback) { return text.empty() ? String(fallback) : text; };
  const std::pair<TMenuItem*, String> captions[] = {
      {File1, labels->FileCaption},        {Load1, labels->LoadCaption},
      {SaveAs1, labels->SaveAsCaption},    {SaveExit1, labels->SaveExitCaption},
      {Print1, labels->PrintCaption},      {PageSetup1, labels->PageSetupCaption},
      {Exit1, labels->ExitCaption},        {Edit1, labels->EditCaption},
      {Undo1, labels->UndoCaption},        {Cut1, labels->CutCaption},
      {Copy1, labels->CopyCaption},        {Paste1, labels->PasteCaption},
      {Clear1, labels->ClearCaption},      {SelectAll1, labels->SelectallCaption},
      {Find1, labels->FindCaption},        {FindNext1, labels->FindNextCaption},
      {Replace1, labels->ReplaceCaption},  {InsertObject1, labels->InsertObjectCaption},
      {Insert1, orDefault(labels->InsertCaption, "&Insert")},
      {Ruler1, orDefault(labels->RulerCaption, "&Ruler")},
      {Redo1, orDefault(labels->RedoCaption, "&Redo")},
      {View1, labels->ViewCaption},        {Tools1, labels->ToolCaption},
      {Spelling1, labels->SpellCheckCaption}, {Toolbar1, labels->ToolbarCaption},
      {FormatBar1, labels->FormatBarCaption}, {StatusBar1, labels->ViewStatusBarCaption},
      {Format1, labels->FormatCaption},    {Font1, labels->FontCaption},
      {BulletStyle1, labels->BulletStyleCaption}, {Paragraph1, labels->ParagraphCaption},
      {Tabs1, labels->TabsCaption}};
  for (const auto& [item, caption] : captions) item->SetCaption(caption);

  // With hints off, the handler FormShow installed is removed again, so the first status panel
  // stays free of hints. The application's own handler still returns when the form is destroyed.
  if (!RichEdit1->EditorOptions().Contains(reoShowHints)) {
    Application->OnHint = {};
    return;
  }
  TwwDBRichEditIntl* texts = GlobalIntl->RichEdit();
  const std::pair<TControl*, String> controlHints[] = {
      {FontNameCombo, texts->FontNameComboHint}, {FontSizeCombo, texts->FontSizeComboHint},
      {NewButton, texts->NewButtonHint},         {LoadButton1, texts->LoadButtonHint},
      {SaveAsButton, texts->SaveAsButtonHint},   {PrintButton, texts->PrintButtonHint},
      {FindButton, texts->FindButtonHint},       {CutButton, texts->CutButtonHint},
      {CopyButton, texts->CopyButtonHint},       {UndoButton, texts->UndoButtonHint},
      {RedoButton, orDefault(texts->RedoButtonHint, "Redo | Reverses the last undo action")},
      {PasteButton, texts->PasteButtonHint},     {BoldButton, texts->BoldButtonHint},
      {ColorButton, texts->ColorButtonHint},
      {UnderlineButton, texts->UnderlineButtonHint}, {ItalicButton, texts->ItalicButtonHint},
      {LeftButton, texts->LeftButtonHint},       {CenterButton, texts->CenterButtonHint},
      {RightButton, texts->RightButtonHint},     {BulletButton, texts->BulletButtonHint},
      {HighlightButton, texts->HighlightButtonHint}, {SpellButton, texts->SpellCheckHint}};
  for (const auto& [control, hint] : controlHints) {
    control->SetHint(hint);
    control->SetShowHint(true);
  }
  // Redo1 takes its hint from RedoButton, so this table has to be built after the loop above. That
  // way the menu item also gets the English fallback.
  const std::pair<TMenuItem*, String> itemHints[] = {
      {Load1, texts->LoadButtonHint},       {SaveAs1, texts->SaveAsButtonHint},
      {SaveExit1, texts->SaveExitHint},     {Print1, texts->PrintButtonHint},
      {PageSetup1, texts->PageSetupHint},   {Exit1, texts->ExitHint},
      {Undo1, texts->UndoButtonHint},       {Redo1, RedoButton->Hint()},
      {Cut1, texts->CutButtonHint},         {Copy1, texts->CopyButtonHint},
      {Paste1, texts->PasteButtonHint},     {Clear1, texts->ClearHint},
      {SelectAll1, texts->SelectAllHint},   {Find1, texts->FindButtonHint},
      {FindNext1, texts->FindNextHint},     {Replace1, texts->ReplaceHint},
      {InsertObject1, texts->InsertObjectHint}, {Spelling1, texts->SpellCheckHint},
      {Toolbar1, texts->ToolbarHint},       {FormatBar1, texts->FormatBarHint},
      {StatusBar1, texts->ViewStatusBarHint}, {Font1, texts->FontHint},
      {BulletStyle1, texts->BulletButtonHint}, {Paragraph1, texts->ParagraphHint},
      {Tabs1, texts->TabsHint}};
  for (const auto& [item, hint] : itemHints) item->SetHint(hint);
}

// Shows or hides the bars by the View menu's check marks, then lets FormResize close the gaps and
// give the edit the remaining height.
void TwwRichEditForm::LayoutBars() {
  const bool toolbar = Toolbar1->Checked(), formatBar = FormatBar1->Checked(), ruler = Ruler1->Checked();
  Toolbar->SetVisible(toolbar);
  ToolBarBevel->SetVisible(toolbar);
  FormatBar->SetVisible(formatBar);
  FormatBarBevel->SetVisible(formatBar);
  StatusBar->SetVisible(StatusBar1->Checked());
  // A bevel belongs to the bar below it, so the ruler's bevel stays hidden when there is no ruler.
  if (Ruler) Ruler->SetVisible(ruler);
  RulerBevel->SetVisible(ruler && Ruler);
  FormResize(this);
}

// Closes the gaps left by hidden buttons by placing the controls one after another from Bevel1 to
// the right. Each step uses the position set just before it, so the lines cannot be swapped.
void TwwRichEditForm::LayoutToolbar() {
  const auto rightOf = [](const TControl* control) { return control->Left() + control->Width(); };
  // Bevel1 stands behind the print button and moves up by its width when that is hidden, in layout
  // numbers from 99 to 76.
  if (!PrintButton->Visible()) Bevel1->SetLeft(Bevel1->Left() - PrintButton->Width());
  FindButton->SetLeft(Bevel1->Left() + 5);
  SpellButton->SetLeft(rightOf(FindButton));
  // With the spelling button visible the bevel lands at 127 + 23 + 3 = 153, the layout's own
  // place. Without it the bevel moves to 104 + 23 + 3 = 130, and everything after it follows.
  ToolbarBevel1->SetLeft(rightOf(SpellButton->Visible() ? SpellButton : FindButton) + 3);
  CutButton->SetLeft(ToolbarBevel1->Left() + 5);
  CopyButton->SetLeft(rightOf(CutButton));
  PasteButton->SetLeft(rightOf(CopyButton));
  Bevel2->SetLeft(rightOf(PasteButton) + 3);
  UndoButton->SetLeft(Bevel2->Left() + 5);
  RedoButton->SetLeft(rightOf(UndoButton));
  UserButtonBevel->SetLeft(rightOf(RedoButton->Visible() ? RedoButton : UndoButton) + 3);
}

// Moves up to two buttons that belong to the control onto this form's toolbar while it is open.
// What is needed to undo this is stored in borrowed_, and ReturnUserButtons puts them back.
void TwwRichEditForm::BorrowUserButtons() {
  const bool flat = RichEdit1->EditorOptions().Contains(reoFlatButtons);
  Integer left = UndoButton->Left() + 32;
  for (int i = 0; i < 2; ++i) {
    TSpeedButton* button = i == 0 ? Control->UserSpeedButton1() : Control->UserSpeedButton2();
    if (!button) continue;
    // Recorded before the calls below change the parent and bounds; afterwards the old values
    // would be gone.
    borrowed_[i] = {button, button->Parent(), button->BoundsRect(), button->Visible()};
    // Button and parent belong to somebody else and may be freed while the editor is open. The
    // request makes Notification run in that case, so no dangling pointer is left in borrowed_.
    button->FreeNotification(this);
    if (button->Parent()) button->Parent()->FreeNotification(this);
    button->SetParent(Toolbar);
    button->SetVisible(true);
    button->SetFlat(flat);
    button->SetBounds(left, UndoButton->Top(), button->Width(), UndoButton->Height());
    left += button->Width();
    // The separator in front of the user buttons is hidden in the layout and appears when at least
    // one button was borrowed.
    UserButtonBevel->SetVisible(true);
  }
}

void TwwRichEditForm::ReturnUserButtons() {
  for (BorrowedButton& borrowed : borrowed_) {
    if (!borrowed.Button) continue;
    borrowed.Button->SetVisible(false);
    // The parent can be null, either because the button had none or because Notification cleared
    // it after the parent was freed.
    borrowed.Button->SetParent(borrowed.Parent);
    const TRect& r = borrowed.Bounds;
    borrowed.Button->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // An emptied entry is skipped by the test above, so a second call does nothing.
    borrowed = {};
  }
}

void TwwRichEditForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // If a borrowed button is freed its whole entry is dropped. If its old parent is freed the
  // button itself stays borrowed and just loses the place to return to.
  for (BorrowedButton& borrowed : borrowed_) {
    if (borrowed.Button == AComponent) borrowed = {};
    if (borrowed.Parent == AComponent) borrowed.Parent = nullptr;
  }
}

// Makes room for raised buttons. The toolbar grows by 4 pixels and its buttons move down 2, the
// format bar grows by 2 and its buttons move down 1, so the extra space is split evenly above and
// below. The separators are hidden.
void TwwRichEditForm::RaiseBarButtons() {
  Toolbar->SetHeight(Toolbar->Height() + 4);
  FormatBar->SetHeight(FormatBar->Height() + 2);
  for (TPanel* bar : {Toolbar, FormatBar}) {
    const Integer down = bar == Toolbar ? 2 : 1;
    for (int i = 0; i < bar->ControlCount(); ++i) {
      TControl* control = bar->Controls(i);
      if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
        button->SetTop(button->Top() + down);
        button->SetMargin(button->Margin() - 1);
        button->SetFlat(false);
      } else if (auto* bevel = dynamic_cast<TBevel*>(control)) {
        bevel->SetVisible(false);
      }
    }
  }
}

void TwwRichEditForm::FormResize(TObject*) {
  // Called by the resize that loading the layout does, before the editor has its edit.
  if (!RichEdit1 || !Ruler) return;
  // Drawing is held off while the bars and the edit move, which avoids flicker. It has to be
  // switched on again below, so an exception in between is noted and not passed on at once.
  RichEdit1->Perform(WM_SETREDRAW, 0);
  bool failed = false;
  try {
    const Integer width = Width() - 8;
    // At printer width the ruler follows the page, not the window, so its width is left alone
    // here; PageSetupClick lays it out in that case.
    if (RichEdit1->EditWidth() != rewPrinterSize) {
      Ruler->SetWidth(width);
      Ruler->SetArea();
    }
    // The first panel takes what the others leave. The other three are 32 + 32 + 18 = 82 wide in
    // the layout, so the 90 leaves 8 to spare.
    if (StatusBar->Panels()->Count() > 0)
      StatusBar->Panel(0)->SetWidth(Width() - ScaleForPixelsPerInch(90, PixelsPerInch()));
    // Stacks the visible bars from the top, each with its bevel above it; a hidden bar takes no
    // space. With a toolbar 24 high and a format bar 26 high, the bevels land at 0, 26 and 54 and
    // the bars at 2, 28 and 56.
    Integer top = 0;
    for (auto [bevel, bar] : {std::pair<TBevel*, TWinControl*>{ToolBarBevel, Toolbar}, {FormatBarBevel, FormatBar},
                              {RulerBevel, Ruler}}) {
      if (!bar->Visible()) continue;
      bevel->SetBounds(0, top, Width(), bevel->Height());
      bar->SetTop(top + 2);
      top += bar->Height() + 2;
    }
    Integer height = ClientHeight() - top;
    if (StatusBar->Visible()) height -= StatusBar->Height();
    // In a very low window the bars may need more than the client height, so the edit's height
    // stops at 0.
    RichEdit1->SetBounds(0, top, width, height > 0 ? height : 0);
    // The limit is half a marker short of the area's right edge, so that the middle of the marker
    // can reach the edge. There is no right marker until the ruler's CreateMarkers has run.
    if (TwwTrackIcon* right = Ruler->RightMarker()) right->SetMaxValue(Ruler->Area().Right - right->Width() / 2);
    Ruler->PlaceMarkers();
  } catch (const std::exception&) {
    failed = true;
  }
  RichEdit1->UpdateFormatRect();
  if (RichEdit1->EditWidth() == rewPrinterSize) {
    // The width goes up by one and back again, so at printer width the edit passes through two
    // size changes and ends as wide as before.
    RichEdit1->SetWidth(RichEdit1->Width() + 1);
    RichEdit1->SetWidth(RichEdit1->Width() - 1);
  }
  RichEdit1->Perform(WM_SETREDRAW, 1);
  RichEdit1->Invalidate();
  // The message waits until drawing is on again; shown earlier, it would stand over an edit that
  // cannot repaint.
  if (failed) MessageDlg("Error in resize", mtError, TMsgDlgButtons{mbOK});
}

// --- control states ------------------------------------------------------------------------------

void TwwRichEditForm::UpdateControls() {
  TTextAttributes* attributes = RichEdit1->SelAttributes();
  const TFontStyles style = attributes->Style();
  BoldButton->SetDown(style.Contains(fsBold));
  ItalicButton->SetDown(style.Contains(fsItalic));
  UnderlineButton->SetDown(style.Contains(fsUnderline));

  const String face = attributes->Name();
  const Integer index = FontNameCombo->Items()->IndexOf(face);
  // A face among the screen's fonts is selected in the list. One that is not installed can still
  // be in the text, so its name is shown as plain text in red.
  if (index >= 0) {
    FontNameCombo->SetItemIndex(index);
    FontNameCombo->Font()->SetColor(clWindowText);
  } else {
    FontNameCombo->SetText(face);
    FontNameCombo->Font()->SetColor(clRed);
  }
  FontSizeCombo->SetText(IntToStr(attributes->Size()));

  const bool bullet = RichEdit1->Paragraph()->Numbering() == nsBullet;
  BulletButton->SetDown(bullet);
  BulletStyle1->SetChecked(bullet);
  const TColor background = RichEdit1->GetSelectionHighlight();
  // Lit when the selection has a background that is neither 0 nor the window colour. clWindow is a
  // system colour constant, so ColorToRGB turns it into a real colour before the comparison.
  HighlightButton->SetDown(background != 0 && background != ColorToRGB(clWindow));
  // The three buttons share one GroupIndex, so pressing one releases the other two. Any alignment
  // besides centre and right shows as left.
  switch (RichEdit1->Paragraph()->Alignment()) {
    case taCenter: CenterButton->SetDown(true); break;
    case taRightJustify: RightButton->SetDown(true); break;
    default: LeftButton->SetDown(true); break;
  }

  const bool writable = !RichEdit1->ReadOnly();
  const bool selection = RichEdit1->SelLength() > 0;
  const bool text = EditorHasText(RichEdit1);
  // The clipboard is asked just when the edit can be written to.
  const bool paste = writable && RichEdit1->CanPasteClipboard();
  Paste1->SetEnabled(paste);
  PasteButton->SetEnabled(paste);
  Undo1->SetEnabled(RichEdit1->CanUndo());
  UndoButton->SetEnabled(RichEdit1->CanUndo());
  Redo1->SetEnabled(RichEdit1->CanRedo());
  RedoButton->SetEnabled(RichEdit1->CanRedo());
  // Cutting and clearing need a selection and a writable edit. Copying needs the selection alone,
  // so it stays available in a read-only editor.
  Cut1->SetEnabled(selection && writable);
  CutButton->SetEnabled(selection && writable);
  Clear1->SetEnabled(selection && writable);
  Copy1->SetEnabled(selection);
  CopyButton->SetEnabled(selection);
  SelectAll1->SetEnabled(text);
  Find1->SetEnabled(text);
  FindButton->SetEnabled(text);
  // There is nothing to repeat until a find dialog exists and holds a search text, so both are
  // tested, the pointer first.
  FindNext1->SetEnabled(RichEdit1->FindDialog() && !RichEdit1->FindDialog()->FindText().empty());
  Replace1->SetEnabled(text && writable);
  if (Ruler) Ruler->PlaceMarkers();
}

void TwwRichEditForm::EditSelectionChange(TObject*) {
  // The event can arrive while the edit is not visible, and then nothing needs refreshing.
  if (RichEdit1 && RichEdit1->Visible()) UpdateControls();
}

// --- commands ------------------------------------------------------------------------------------

void TwwRichEditForm::StyleClick(TObject* Sender) {
  // The numbers are those ToggleSelectionEffect expects: 0 from the bold button, 1 from italic,
  // and 2 for the remaining one, underline. The new state is read from the button's Down, so a
  // caller other than a mouse click has to set Down first, as FormKeyDown does. Sender must be a
  // speed button.
  const Integer effect = Sender == BoldButton ? 0 : Sender == ItalicButton ? 1 : 2;
  RichEdit1->ToggleSelectionEffect(effect, static_cast<TSpeedButton*>(Sender)->Down());
  UpdateControls();
}

void TwwRichEditForm::AlignClick(TObject* Sender) {
  RichEdit1->Paragraph()->SetAlignment(Sender == CenterButton ? taCenter
                                       : Sender == RightButton ? taRightJustify
                                                               : taLeftJustify);
  UpdateControls();
}

void TwwRichEditForm::BulletClick(TObject*) {
  // Decides by the paragraph and not by the button's Down, because the Bullet Style menu item uses
  // this handler too and pressing it does not change the button.
  RichEdit1->SetBullet(RichEdit1->Paragraph()->Numbering() != nsBullet);
  UpdateControls();
}

void TwwRichEditForm::HighlightClick(TObject*) {
  // With the button up, −1 is passed in place of a colour.
  RichEdit1->SetSelectionHighlight(HighlightButton->Down() ? RichEdit1->HighlightColor() : TColor(-1));
  UpdateControls();
}

// Undoes the red that UpdateControls uses for a missing font, so that the opened list is not drawn
// in red.
void TwwRichEditForm::FontNameDropDown(TObject*) { FontNameCombo->Font()->SetColor(clBlack); }

void TwwRichEditForm::FontNameCloseUp(TwwDBComboBox*, bool) {
  const String face = FontNameCombo->Text();
  // An empty name or the face already in use is skipped, so closing the list without a change does
  // not touch the text.
  if (!face.empty() && face != RichEdit1->SelAttributes()->Name()) {
    CHARFORMAT2 format;
    // Face and character set go in one message, because a face set with the old character set
    // could be shown in a substitute font. The mask limits the change to these two, so size, style
    // and colour of the selection stay.
    format.dwMask = CFM_FACE | CFM_CHARSET;
    std::strncpy(format.szFaceName, face.c_str(), 31);
    format.bCharSet = RichEdit1->GetFontCharset(face);
    RichEdit1->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  }
  // Gives the focus back to the text, so typing goes on there and not in the combo box.
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

void TwwRichEditForm::FontSizeCloseUp(TwwDBComboBox*, bool) {
  const String size = FontSizeCombo->Text();
  // Text that is not a whole number, such as "abc", falls back to the present size and changes
  // nothing.
  if (!size.empty()) RichEdit1->SelAttributes()->SetSize(StrToIntDef(size, RichEdit1->SelAttributes()->Size()));
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

void TwwRichEditForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  const bool writable = !RichEdit1->ReadOnly();
  if (Key == VK_ESCAPE) {
    Key = 0;
    // Escape closes the editor when it is read-only or the option asks for it; FormCloseQuery
    // still gets to ask about unsaved changes. In other cases Escape works as undo.
    if (!writable || RichEdit1->EditorOptions().Contains(reoCloseOnEscape)) {
      SetModalResult(mrCancel);
    } else {
      RichEdit1->Undo();
      UpdateControls();
    }
    return;
  }
  // Virtual key codes of letters equal the capitals, so the test holds with or without Shift. The
  // button is flipped first because StyleClick reads the wanted state from Down. The key is then
  // set to 0, so the edit does not handle the same shortcut a second time.
  if (Shift.Contains(ssCtrl) && writable && (Key == 'B' || Key == 'I' || Key == 'U')) {
    TSpeedButton* button = Key == 'B' ? BoldButton : Key == 'I' ? ItalicButton : UnderlineButton;
    button->SetDown(!button->Down());
    StyleClick(button);
    Key = 0;
  }
}

void TwwRichEditForm::FormKeyUp(TObject*, Word& Key, TShiftState Shift) {
  // The Edit menu's Ctrl+Z took the press; the undo comes with the release.
  if (Key == 'Z' && Shift.Contains(ssCtrl) && !RichEdit1->ReadOnly()) {
    RichEdit1->Undo();
    UpdateControls();
    Key = 0;
  }
  // Done on the release of any key, which keeps the Caps Lock and Num Lock panels current.
  UpdateLockPanels();
}

// Another program may have changed the clipboard since the last refresh, so the states are worked
// out again as the menu opens.
void TwwRichEditForm::EditMenuClick(TObject*) { UpdateControls(); }

void TwwRichEditForm::UpdateLockPanels() {
  // Panels 1 and 2 are written below, so at least three have to exist.
  if (StatusBar->Panels()->Count() < 3) return;
  const TwwDBRichEditIntl* texts = GlobalIntl->RichEdit();
  // The low bit of GetKeyState is the toggle state of the key, not whether it is held down. An
  // unlit lock leaves its panel empty.
  StatusBar->Panel(1)->SetText((GetKeyState(VK_CAPITAL) & 1) ? texts->CAPLockCaption : String());
  StatusBar->Panel(2)->SetText((GetKeyState(VK_NUMLOCK) & 1) ? texts->NUMLockCaption : String());
}

void TwwRichEditForm::ColorButtonClick(TObject*) {
  // Under the button, one pixel to its left; its command comes back to the form.
  const TPoint at = ColorButton->ClientToScreen(Point(-1, ColorButton->Height()));
  // The menu is shown with this form's window as owner, so the choice arrives as WM_COMMAND, where
  // WMCommand passes it to the popup's items.
  TrackPopupMenu(PopupMenu1->Items()->Handle(), TPM_LEFTALIGN, at.X, at.Y, 0, Handle(), nullptr);
}

void TwwRichEditForm::WMCommand(TMessage& Message) {
  // Offers the command to the colour menu first; the low word of WParam is the item's id. Commands
  // it does not know go on to the inherited handler, which the main menu and the child controls
  // depend on. PopupMenu1 is null until the layout has been loaded, hence the test.
  if (PopupMenu1 && PopupMenu1->DispatchCommand(static_cast<Word>(Message.WParam & 0xFFFF))) {
    Message.Result = 0;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwRichEditForm::ColorItemClick(TObject* Sender) {
  RichEdit1->SelAttributes()->SetColor(static_cast<TColor>(static_cast<TMenuItem*>(Sender)->Tag()));
  UpdateControls();
}

void TwwRichEditForm::ColorItemMeasure(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height) {
  // The hotkey mark is removed from the text both here and in ColorItemDraw, so that the measured
  // and the drawn text are the same.
  const String caption = StripHotkey(static_cast<TMenuItem*>(Sender)->Caption());
  Height = ACanvas->TextHeight(caption) + 2;
  // The extra 45 pixels are for the colour swatch, whose right edge lies 43 pixels in from the
  // left.
  Width = ACanvas->TextWidth(caption) + 45;
}

void TwwRichEditForm::ColorItemDraw(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected) {
  auto* item = static_cast<TMenuItem*>(Sender);
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(Selected ? clHighlight : clMenu);
  ACanvas->Font()->SetColor(Selected ? clHighlightText : clMenuText);
  ACanvas->FillRect(ARect);
  // The swatch is 40 pixels wide and is painted over the item's background, so its colour stays
  // the same whether or not the item is selected. The text follows 3 pixels to its right.
  const TRect swatch{ARect.Left + 3, ARect.Top + 2, ARect.Left + 43, ARect.Bottom - 2};
  ACanvas->Brush()->SetColor(static_cast<TColor>(item->Tag()));
  ACanvas->FillRect(swatch);
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->TextOut(swatch.Right + 3, ARect.Top + 1, StripHotkey(item->Caption()));
}

void TwwRichEditForm::NewClick(TObject*) {
  if (MessageDlg(GlobalIntl->UserMessages()->RichEditClearWarning, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) !=
      mrOk)
    return;
  RichEdit1->Lines()->Clear();
  // Clearing is set as a change by hand, so that the empty text is written back on OK and
  // FormCloseQuery asks before it is dropped.
  RichEdit1->SetModified(true);
  UpdateControls();
}

void TwwRichEditForm::LoadClick(TObject*) {
  // If the control's handler turned the default action off, nothing more is done here, not even a
  // refresh of the buttons.
  if (!EditorDoDefault(Control->OnMenuLoadClick, this, RichEdit1)) return;
  if (OpenDialog1->Execute()) RichEdit1->Lines()->LoadFromFile(OpenDialog1->FileName());
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

void TwwRichEditForm::SaveAsClick(TObject*) {
  if (!EditorDoDefault(Control->OnMenuSaveAsClick, this, RichEdit1) || !SaveDialog1->Execute()) return;
  const String fileName = SaveDialog1->FileName();
  // An existing file is overwritten on Yes; No and Cancel both end the command without saving.
  if (FileExists(fileName) &&
      MessageDlg(::Format("OK to overwrite %s", fileName), mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}) !=
          mrYes)
    return;
  // The second entry of the dialog's filter is the text file type, so the choice of filter and not
  // the file's extension decides the format.
  const bool plain = SaveDialog1->FilterIndex() == 2;
  RichEdit1->SetPlainText(plain);
  try {
    RichEdit1->Lines()->SaveToFile(fileName);
  } catch (...) {
    RichEdit1->SetPlainText(false);
    throw;
  }
  RichEdit1->SetPlainText(false);
}

void TwwRichEditForm::SaveExitClick(TObject*) {
  // mrOk makes FormCloseQuery let the form close without a question, and ExecuteEditor then stores
  // the text.
  if (EditorDoDefault(Control->OnMenuSaveAndExitClick, this, RichEdit1)) SetModalResult(mrOk);
}

void TwwRichEditForm::PrintClick(TObject*) {
  if (!EditorDoDefault(Control->OnMenuPrintClick, this, RichEdit1)) return;
  TPrintDialog dialog;
  dialog.Collate = true;
  // The job name comes from Control, because ExecuteEditor does not copy that property to the
  // form's edit.
  if (dialog.Execute()) RichEdit1->Print(Control->PrintJobName());
}

void TwwRichEditForm::PageSetupClick(TObject*) {
  TwwPageSetupDialog dialog(nullptr);
  dialog.SetRichEdit(RichEdit1);
  if (!dialog.Execute()) return;
  // At printer width the new paper or margins change the ruler itself, so it is laid out first,
  // then its markers are placed, and last the right marker is treated as if just dropped. At other
  // widths it is enough to work out the format rectangle again.
  if (RichEdit1->EditWidth() == rewPrinterSize && Ruler) {
    Ruler->LayoutForPage();
    Ruler->PlaceMarkers();
    Ruler->MarkerDropped(Ruler->RightMarker());
  } else {
    RichEdit1->UpdateFormatRect();
  }
}

// Leaves as a cancel, but FormCloseQuery can still turn this into mrOk if the user chooses to keep
// the changes.
void TwwRichEditForm::ExitClick(TObject*) { SetModalResult(mrCancel); }
// This and the handlers below pass the command to the edit and then refresh the form themselves.
// Waiting for OnSelectionChange would not do: copying leaves the selection as it is, yet it can
// make Paste available.
void TwwRichEditForm::UndoClick(TObject*) { RichEdit1->Undo(); UpdateControls(); }
void TwwRichEditForm::RedoClick(TObject*) { RichEdit1->Redo(); UpdateControls(); }
void TwwRichEditForm::CutClick(TObject*) { RichEdit1->CutToClipboard(); UpdateControls(); }
void TwwRichEditForm::CopyClick(TObject*) { RichEdit1->CopyToClipboard(); UpdateControls(); }
void TwwRichEditForm::PasteClick(TObject*) { RichEdit1->PasteFromClipboard(); UpdateControls(); }
void TwwRichEditForm::ClearClick(TObject*) { RichEdit1->ClearSelection(); UpdateControls(); }
void TwwRichEditForm::SelectAllClick(TObject*) { RichEdit1->SelectAll(); UpdateControls(); }
void TwwRichEditForm::FindClick(TObject*) { RichEdit1->ExecuteFindDialog(); UpdateControls(); }
void TwwRichEditForm::FindNextClick(TObject*) { RichEdit1->DoFindNext(); UpdateControls(); }
void TwwRichEditForm::ReplaceClick(TObject*) { RichEdit1->ExecuteReplaceDialog(); UpdateControls(); }
void TwwRichEditForm::FontClick(TObject*) { RichEdit1->ExecuteFontDialog(); UpdateControls(); }
void TwwRichEditForm::TabsClick(TObject*) { RichEdit1->ExecuteTabDialog(); UpdateControls(); }
void TwwRichEditForm::ParagraphClick(TObject*) {
  if (RichEdit1->ExecuteParagraphDialog() && Ruler) Ruler->PlaceMarkers();
  UpdateControls();
}

// Shared by the four View items. The item's own check mark is the stored state, so flipping it and
// laying the bars out again is all that is needed. Sender must be a menu item.
void TwwRichEditForm::ViewClick(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  item->SetChecked(!item->Checked());
  LayoutBars();
}

void TwwRichEditForm::FormCloseQuery(TObject*, bool& CanClose) {
  // OK has been decided already, so no question is asked.
  if (ModalResult() == mrOk) return;
  // With nothing to save the form closes as a cancel, so ExecuteEditor writes nothing back.
  if (!RichEdit1->Modified() || RichEdit1->ReadOnly()) {
    SetModalResult(mrCancel);
    return;
  }
  // Yes becomes mrOk, which makes ExecuteEditor store the text, and No becomes mrCancel, which
  // drops it. Any other answer keeps the form open.
  switch (MessageDlg(GlobalIntl->UserMessages()->RichEditExitWarning, mtConfirmation,
                     TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
    case mrYes: SetModalResult(mrOk); break;
    case mrNo: SetModalResult(mrCancel); break;
    default: CanClose = false; break;
  }
}

// --- opening -------------------------------------------------------------------------------------

bool TwwCustomRichEdit::ExecuteEditor() {
  // The form's class and layout text must be registered before NewForm can build it.
  RegisterRichEditFormClasses();
  std::unique_ptr<TwwRichEditForm> form(NewForm<TwwRichEditForm>(Application));
  form->Control = this;
  const TCursor cursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  // Its destructor runs on a normal return and on an exception alike. It is declared after the
  // form, so it is destroyed first and the form is still there when the edit's lines are cleared.
  // RichEdit1 can be null if building the form stopped halfway.
  struct Restore {
    TwwRichEditForm* form;
    TCursor cursor;
    ~Restore() {
      Screen->SetCursor(cursor);
      if (form->RichEdit1) form->RichEdit1->Lines()->Clear();
    }
  } restore{form.get(), cursor};
  // Comes before the form is shown, because FormShow copies the content out of this control.
  LoadFieldContent();

  // The ruler, 10 pixels below the format bar.
  auto* ruler = new TwwRulerPanel(form.get());
  ruler->SetParent(form.get());
  // The ruler is 25 pixels high up to 96 pixels per inch and 27 above that.
  ruler->SetBounds(0, form->FormatBar->Top() + form->FormatBar->Height() + 10, form->ClientWidth(),
                   form->PixelsPerInch() < 97 ? 25 : 27);
  ruler->SetBevelOuter(bvNone);
  form->Ruler = ruler;

  // The form's edit is of the control's own class.
  auto* edit = dynamic_cast<TwwCustomRichEdit*>(ClassType()->NewInstance(form.get()));
  // NewInstance creates from the class at run time, so the result has to be checked. The form owns
  // the new edit and frees it.
  if (!edit) throw EInvalidOperation("The editor needs a rich edit class");
  // Stored before the edit gets its parent and its events, because FormResize and
  // EditSelectionChange test this pointer and do nothing without it.
  form->RichEdit1 = edit;
  edit->SetName("RichEdit1");
  edit->SetParent(form.get());
  // The settings are copied one by one from this control. A new property that should take effect
  // inside the editor has to be added to this list as well.
  edit->SetOleOptions(OleOptions());
  edit->SetWordWrap(WordWrap());
  edit->SetEditWidth(EditWidth());
  edit->SetPaperSize(PaperSize());
  edit->SetHighlightColor(HighlightColor());
  edit->SetMeasurementUnits(MeasurementUnits());
  edit->SetMaxLength(MaxLength());
  edit->SetAutoURLDetect(AutoURLDetect());
  edit->OnURLOpen = OnURLOpen;
  edit->OnInitDialog = OnInitDialog;
  edit->SetScrollBars(ssVertical);
  // A starting size; FormResize sets the final bounds once the bars are placed.
  edit->SetBounds(0, ruler->Height() + 62, 595, 330);
  // Keeps the selection visible while the focus is in the font boxes or in a find dialog.
  edit->SetHideSelection(false);
  edit->SetWantTabs(true);
  edit->SetWantReturns(true);
  edit->OnSelectionChange = TNotifyEvent(form.get(), &TwwRichEditForm::EditSelectionChange);
  edit->SetPopupOptions(TwwRichEditPopupOptions::FromBits(kEditorPopupOptions));
  edit->PrintMargins()->Assign(PrintMargins());
  edit->Font()->Assign(Font());
  // At design time the editor opens writable and with the options of this mask, whatever the
  // control itself is set to.
  if (ComponentState().Contains(csDesigning)) {
    edit->SetEditorOptions(TwwRichEditOptions::FromBits(0x7FFF));
    edit->SetReadOnly(false);
  } else {
    edit->SetEditorOptions(EditorOptions());
    edit->SetReadOnly(GetReadOnly());
  }
  edit->SetSelStart(SelStart());
  form->SetActiveControl(edit);
  form->SetCaption(EditorCaption());
  // The ruler is attached after units, edit width, paper size and margins have been set on the
  // edit. Its area is set before the markers are created.
  ruler->SetRichEdit(edit);
  ruler->SetArea();
  ruler->CreateMarkers();

  // A stored position wins; otherwise the form is centred in the work area.
  TwwFormPosition* position = EditorPosition();
  // The four stored values are judged one by one: a width or height of 0, or a left or top below
  // 1, counts as not stored, so a position may fix the size and still leave the form centred.
  if (position && position->Width() > 0) form->SetWidth(position->Width());
  if (position && position->Height() > 0) form->SetHeight(position->Height());
  const TRect workArea = Screen->WorkAreaRect();
  const Integer ppi = form->PixelsPerInch();
  // FormShow scales the form's size once more, so the centring uses the scaled width. Where
  // scaling leaves a form 600 wide as it is, a work area 1920 wide starting at 0 puts it at (1920
  // − 600) / 2 = 660.
  form->SetLeft(position && position->Left() >= 1
                    ? position->Left()
                    : workArea.Left + (workArea.Width() - ScaleForPixelsPerInch(form->Width(), ppi)) / 2);
  form->SetTop(position && position->Top() >= 1
                   ? position->Top()
                   : workArea.Top + (workArea.Height() - ScaleForPixelsPerInch(form->Height(), ppi)) / 2);

  // This hook runs before the form is shown; DoInitDialog follows from FormShow, when the content
  // is already in the edit.
  DoCreateDialog(form.get());
  const bool ok = form->ShowModal() == mrOk;
  if (ok) {
    // OK without a change writes nothing, so the field and its record are not touched needlessly.
    if (edit->Modified()) {
      // A dataset has to be in edit state before one of its fields can be assigned, so this stands
      // ahead of the writes.
      BeginFieldEdit();
      if (TField* field = GetBoundField()) {
        if (auto* blob = dynamic_cast<TBlobField*>(field)) {
          TwwRichMemoryStream content;
          edit->TCustomRichEdit::Lines()->SaveToStream(content);
          // Saving leaves the stream at its end, so it is rewound; otherwise the blob would load
          // from there and find nothing.
          content.SetPosition(0);
          blob->LoadFromStream(content);
        } else {
          // Written as plain text, so a changed text is not lost on a string field.
          field->SetAsString(edit->Text());
        }
      } else {
        // Without a bound field the control itself holds the document, so the content goes
        // straight back into it.
        CopyRichContent(edit, this);
      }
      SetModified(true);
    }
    // Called on both ways out and before the form is destroyed, so the handler can still read its
    // controls.
    DoCloseDialog(form.get());
    // Page setup is taken over on every OK, even if the text was not changed. After a cancel the
    // control keeps its old margins and paper size.
    PrintMargins()->Assign(edit->PrintMargins());
    SetPaperSize(edit->PaperSize());
  } else {
    DoCloseDialog(form.get());
  }
  return ok;
}
