// The rich edit's full-window editor: a modal text form with a main menu, a tool bar, a
// format bar, the ruler, a status bar and an edit of the calling control's own class. The
// control's ExecuteEditor copies its content in and, on OK, back (or into its field).
//
// The editor form (`controls/composite/RichEditForm.h`) is a compiled-in text form made per
// `ExecuteEditor` call and freed when it returns; it owns its ruler (with the markers) and its
// edit, which is made through the control's own class so a descendant's behaviour comes along. The
// form copies the control's content in when it shows; on OK, a changed content goes back into the
// control, or into its bound field after begin field edit: a blob gets the RTF, any other field the
// plain text (so the change is never only marked, never written). Closing asks before dropping
// changes; Escape closes a read-only editor (or one with `reoCloseOnEscape`) and otherwise undoes.
// The control's user speed buttons are borrowed onto the tool bar while the form shows and go back
// to their parent and bounds, hidden, when it is freed (the form hears of a borrowed button or its
// parent being freed first). The colour menu's commands come to the form as `WM_COMMAND`, which it
// hands to the menu.
#pragma once

#include "platform/gui/Form.h"

class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TBevel;
class TImageList;
class TPanel;
class TPopupMenu;
class TCanvas;
class TSaveDialog;
class TSpeedButton;
class TStatusBar;
class TwwCustomRichEdit;
class TwwDBComboBox;
class TwwRulerPanel;

// What the editor offers: commands by the control's `EditorOptions` and read-only state, the format
// bar's state and combos, hints in the status bar, Escape, New, Save As, Save and Exit, Print, Page
// Setup, the exit warning, the stored or centred position; OK copies back or writes the bound
// field. Also the colour button's owner-drawn colour menu, Caps and Num Lock in the status bar,
// Ctrl+Z undone on its release, the control's user speed buttons borrowed onto the tool bar, the
// tool bar closed up over hidden buttons, non-flat buttons, scaling by the form's pixels per inch,
// main-menu pictures with `reoShowMainMenuIcons` and the resize that stacks bars, ruler and edit
// ("Error in resize" on a failure).
class TwwRichEditForm : public TForm {
  KOVAR_CLASS(TwwRichEditForm, TForm)
  explicit TwwRichEditForm(TComponent* AOwner) : TForm(AOwner) {}
  ~TwwRichEditForm() override;

  TPanel* Toolbar = nullptr;
  TSpeedButton *NewButton = nullptr, *LoadButton1 = nullptr, *SaveAsButton = nullptr, *PrintButton = nullptr,
               *FindButton = nullptr, *SpellButton = nullptr, *CutButton = nullptr, *CopyButton = nullptr,
               *PasteButton = nullptr, *UndoButton = nullptr, *RedoButton = nullptr;
  TPanel* FormatBar = nullptr;
  TwwDBComboBox* FontNameCombo = nullptr;
  TwwDBComboBox* FontSizeCombo = nullptr;
  TSpeedButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr, *LeftButton = nullptr,
               *CenterButton = nullptr, *RightButton = nullptr, *BulletButton = nullptr,
               *HighlightButton = nullptr;
  TStatusBar* StatusBar = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem *File1 = nullptr, *Load1 = nullptr, *SaveAs1 = nullptr, *SaveExit1 = nullptr, *FileSep1 = nullptr,
            *Print1 = nullptr, *PageSetup1 = nullptr, *FileSep2 = nullptr, *Exit1 = nullptr;
  TMenuItem *Edit1 = nullptr, *Undo1 = nullptr, *Redo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr,
            *Paste1 = nullptr, *Clear1 = nullptr, *SelectAll1 = nullptr, *Find1 = nullptr, *FindNext1 = nullptr,
            *Replace1 = nullptr;
  TMenuItem *View1 = nullptr, *Toolbar1 = nullptr, *FormatBar1 = nullptr, *StatusBar1 = nullptr, *Ruler1 = nullptr;
  TMenuItem *Insert1 = nullptr, *InsertObject1 = nullptr;
  TMenuItem *Format1 = nullptr, *Font1 = nullptr, *BulletStyle1 = nullptr, *Paragraph1 = nullptr, *Tabs1 = nullptr;
  TMenuItem *Tools1 = nullptr, *Spelling1 = nullptr;
  TSpeedButton* ColorButton = nullptr;
  TBevel *ToolBarBevel = nullptr, *FormatBarBevel = nullptr, *RulerBevel = nullptr, *Bevel1 = nullptr,
         *ToolbarBevel1 = nullptr, *Bevel2 = nullptr, *UserButtonBevel = nullptr;
  // The colour menu: each item's Tag is its colour; Automatic takes the edit font's colour.
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Automatic1 = nullptr;
  // The main menu's pictures, used with reoShowMainMenuIcons.
  TImageList* ImageList1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;

  // The control that opened the editor, the editor's own edit and the ruler above it.
  TwwCustomRichEdit* Control = nullptr;
  TwwCustomRichEdit* RichEdit1 = nullptr;
  TwwRulerPanel* Ruler = nullptr;

  // The buttons and items brought up to date with the edit's selection and state.
  void UpdateControls();
  void ApplyCaptions();
  // Shows the bars chosen by the View items and lays the form out again.
  void LayoutBars();
  // The tool bar's buttons and separators closed up over hidden buttons, left to right.
  void LayoutToolbar();
  // The control's user speed buttons shown on the tool bar while the form shows.
  void BorrowUserButtons();
  void ReturnUserButtons();
  // Buttons that are not flat: taller bars, buttons lower down, no separators.
  void RaiseBarButtons();
  void MakeMenuImages();
  // Bars, ruler and edit stacked from the top, the edit filling the rest; a failure is reported.
  void FormResize(TObject* Sender);

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Ctrl+Z undoes on its release; every release shows Caps Lock and Num Lock in the status bar.
  void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void EditMenuClick(TObject* Sender);
  void UpdateLockPanels();
  void ColorButtonClick(TObject* Sender);
  void ColorItemClick(TObject* Sender);
  // The colour items are drawn with a swatch of their colour left of the caption.
  void ColorItemMeasure(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height);
  void ColorItemDraw(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected);
  void NewClick(TObject* Sender);
  void LoadClick(TObject* Sender);
  void SaveAsClick(TObject* Sender);
  void SaveExitClick(TObject* Sender);
  void PrintClick(TObject* Sender);
  void PageSetupClick(TObject* Sender);
  void ExitClick(TObject* Sender);
  void UndoClick(TObject* Sender);
  void RedoClick(TObject* Sender);
  void CutClick(TObject* Sender);
  void CopyClick(TObject* Sender);
  void PasteClick(TObject* Sender);
  void ClearClick(TObject* Sender);
  void SelectAllClick(TObject* Sender);
  void FindClick(TObject* Sender);
  void FindNextClick(TObject* Sender);
  void ReplaceClick(TObject* Sender);
  void FontClick(TObject* Sender);
  void ParagraphClick(TObject* Sender);
  void TabsClick(TObject* Sender);
  void BulletClick(TObject* Sender);
  void StyleClick(TObject* Sender);
  void AlignClick(TObject* Sender);
  void HighlightClick(TObject* Sender);
  void ViewClick(TObject* Sender);
  void EditSelectionChange(TObject* Sender);
  // The application's current hint, shown in the status bar's first panel.
  void ShowHintInStatusBar(TObject* Sender);
  // A chosen face or size goes to the selection; the focus returns to the edit.
  void FontNameCloseUp(TwwDBComboBox* Sender, bool Select);
  void FontSizeCloseUp(TwwDBComboBox* Sender, bool Select);
  void FontNameDropDown(TObject* Sender);

  static void Publish(TPublisher<TwwRichEditForm>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_COMMAND, WMCommand)
  KOVAR_END_MESSAGE_MAP
  // The colour menu's commands come to the form, which owns it.
  void WMCommand(TMessage& Message);

 private:
  // The application's hint handler while the form shows, given back when it goes.
  TNotifyEvent savedHintHandler_;
  bool hintHandlerSaved_ = false;
  // A borrowed user button and where it came from.
  struct BorrowedButton {
    TSpeedButton* Button = nullptr;
    TWinControl* Parent = nullptr;
    TRect Bounds;
    bool Visible = false;
  };
  BorrowedButton borrowed_[2];
};

void RegisterRichEditFormClasses();
