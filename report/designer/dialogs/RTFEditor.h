// The rich text editor: the modal form in which a rich text component's text is edited,
// loaded from and saved to files, printed, and given data-field placeholders for mail merge.
// The rich text component creates it through the replaceable-dialog registry, streams its text
// into GetLines and takes the lines back when the form closes with OK.
//
// `TppRTFEditor` (`RTFEditor.h`) is a form over a rich edit of the registered class (the plain one
// when the registered class is the report writer's own hidden kind). The rich text component opens
// it through the registry (`TppRichText::EditText`, the component's "Edit" menu command), streams
// its RTF into `GetLines` and takes the lines back on OK. Files ending in ".TXT" load and save as
// plain text, all others as rich text. Saving writes beside the file and renames over it
// (`ReplaceFile`), so a failed write leaves the old file whole and raises the file error. Before
// another file opens over unsaved changes the editor asks; the open goes on only after No or a save
// that really happened. The font name box (`TppFontComboBox`) lists the fonts of the report's
// printer. The size box takes a size only when its text is a whole number above 0, so the box may
// be emptied while typing. The editor joins the clipboard viewer chain (`platform/gui/Clipboard.h`)
// while it lives to keep Paste current, and leaves it on destruction.
#pragma once

#include <memory>

#include "platform/gui/Clipboard.h"
#include "report/foundation/Forms.h"

class TBevel;
class TCustomRichEdit;
class TEdit;
class TFontDialog;
class TImageList;
class TLabel;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPrintDialog;
class TSaveDialog;
class TStatusBar;
class TToolBar;
class TToolButton;
class TUpDown;
class TppCustomMailMergeDialog;
class TppFontComboBox;
class IppDeviceResolution;

class TppRTFEditor : public TppCustomRTFEditor {
  KOVAR_CLASS(TppRTFEditor, TppCustomRTFEditor)
  explicit TppRTFEditor(TComponent* aOwner);
  ~TppRTFEditor() override;

  TStrings* GetLines() override;
  void LanguageChanged() override;

  TCustomRichEdit* RichEdit() const { return editor_; }
  const String& FileName() const { return fileName_; }
  // Loads a file as the open command does (after the pending-changes question).
  void OpenFile(const String& aFileName);
  // The cursor-position text for a row and column, as the status bar shows it.
  String CursorPositionText(Integer aRow, Integer aColumn) const;

  // Handlers, wired as the form's controls and menu items call them.
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormResize(TObject* Sender);
  void RulerResize(TObject* Sender);
  void FileNew(TObject* Sender);
  void FileOpen(TObject* Sender);
  void FileSaveAs(TObject* Sender);
  void FilePrint(TObject* Sender);
  void FileExit(TObject* Sender);
  void EditUndo(TObject* Sender);
  void EditCut(TObject* Sender);
  void EditCopy(TObject* Sender);
  void EditPaste(TObject* Sender);
  void SelectFont(TObject* Sender);
  void EditInsertFieldItemClick(TObject* Sender);
  void FontSizeChange(TObject* Sender);
  void BoldButtonClick(TObject* Sender);
  void ItalicButtonClick(TObject* Sender);
  void UnderlineButtonClick(TObject* Sender);
  void AlignButtonClick(TObject* Sender);
  void BulletsButtonClick(TObject* Sender);
  void RulerItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RulerItemMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void LeftIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RightIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RichEditChange(TObject* Sender);
  void SelectionChange(TObject* Sender);
  void ShowHint(TObject* Sender);
  void FontNameChange(TObject* Sender);
  // The font box lists the fonts of the report's printer; without a report, the screen's.
  void GetPrinter(TObject* Sender, IppDeviceResolution*& aPrinter);

  TPanel* Ruler = nullptr;
  TLabel* FirstInd = nullptr;
  TLabel* LeftInd = nullptr;
  TBevel* RulerLine = nullptr;
  TLabel* RightInd = nullptr;
  TStatusBar* StatusBar = nullptr;
  TToolBar* ToolBar = nullptr;
  TImageList* ToolbarImages = nullptr;
  TToolButton* OpenButton = nullptr;
  TToolButton* SaveButton = nullptr;
  TToolButton* PrintButton = nullptr;
  TToolButton* UndoButton = nullptr;
  TToolButton* CutButton = nullptr;
  TToolButton* CopyButton = nullptr;
  TToolButton* PasteButton = nullptr;
  TToolButton* ToolButton10 = nullptr;
  TToolButton* ToolButton11 = nullptr;
  TppFontComboBox* FontName = nullptr;
  TEdit* FontSize = nullptr;
  TUpDown* UpDown1 = nullptr;
  TToolButton* BoldButton = nullptr;
  TToolButton* ItalicButton = nullptr;
  TToolButton* UnderlineButton = nullptr;
  TToolButton* LeftAlign = nullptr;
  TToolButton* CenterAlign = nullptr;
  TToolButton* RightAlign = nullptr;
  TToolButton* BulletsButton = nullptr;
  TMainMenu* MainMenu = nullptr;
  TMenuItem* FileMenu = nullptr;
  TMenuItem* FileNewItem = nullptr;
  TMenuItem* FileOpenItem = nullptr;
  TMenuItem* FileSaveAsItem = nullptr;
  TMenuItem* FilePrintItem = nullptr;
  TMenuItem* FileExitItem = nullptr;
  TMenuItem* EditMenu = nullptr;
  TMenuItem* EditUndoItem = nullptr;
  TMenuItem* EditCutItem = nullptr;
  TMenuItem* EditCopyItem = nullptr;
  TMenuItem* EditPasteItem = nullptr;
  TMenuItem* EditFontItem = nullptr;
  TMenuItem* EditInsertFieldItem = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  std::unique_ptr<TPrintDialog> PrintDialog;
  TFontDialog* FontDialog1 = nullptr;

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_DRAWCLIPBOARD, WMDrawClipboard)
    KOVAR_MESSAGE(WM_CHANGECBCHAIN, WMChangeCBChain)
    KOVAR_MESSAGE(WM_DROPFILES, WMDropFiles)
  KOVAR_END_MESSAGE_MAP
  void Paint() override;
  void BeforeDestruction() override;

 private:
  void BuildControls();
  void BuildMenu();
  void CreateRichEdit();
  void SetFileName(const String& aFileName);
  void SetModified(bool aModified);
  void UpdateCursorPos();
  void UpdatePaste();
  void UpdateUndo();
  void SetEditRect();
  // Asks about unsaved changes; false when the user cancelled or the save did not happen.
  bool CheckFileSave();
  // Saves through the save dialog; false when nothing was saved.
  bool SaveWithDialog();
  void SaveToFile(const String& aFileName);
  void LoadFromFile(const String& aFileName);
  void PlaceMarker(TLabel* aMarker, Integer X);
  void WMDrawClipboard(TMessage& Message);
  void WMChangeCBChain(TMessage& Message);
  void WMDropFiles(TMessage& Message);

  TCustomRichEdit* editor_ = nullptr;  // owned by the form
  String fileName_;
  String cursorFormatRow_ = "Row";
  String cursorFormatCol_ = "Col";
  bool updating_ = false;
  Integer dragOfs_ = 0;
  bool dragging_ = false;
  HWND nextViewer_ = nullptr;
  bool inChain_ = false;
  TppCustomMailMergeDialog* mailMergeDialog_ = nullptr;  // owned
};
