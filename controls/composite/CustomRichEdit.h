// The library's rich-text edit: the platform rich edit plus the content kept in the form stream
// (binary "Data" and "RichEditVersion"), lines that are the document's paragraphs, content kept
// across window re-creation, a formatting rectangle that follows the window or the printed page
// width, inches or centimetres for what the user sees and types, character and paragraph helpers,
// highlighting, links with an open event, and the grid hand-over of Tab and Enter. The data-aware
// rich edit fills the field hooks.
#pragma once

#include <memory>

#include "controls/composite/RichEditOleCallback.h"
#include "platform/components/Sets.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Streams.h"

class TField;
class TFindDialog;
class TFontDialog;
class TForm;
class TMenuItem;
class TReplaceDialog;
class TPopupMenu;
class TSpeedButton;
class TwwEditFrame;
class TwwFormPosition;
class TwwCustomRichEdit;

KOVAR_ENUM_TYPE(TwwRichEditPopupOption, rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupBold,
                rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs,
                rpoPopupFind, rpoPopupReplace, rpoPopupInsertObject, rpoPopupMSWordSpellCheck)
using TwwRichEditPopupOptions = TSet<TwwRichEditPopupOption>;
KOVAR_ENUM_TYPE(TwwRichEditOption, reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowPrint, reoShowPageSetup,
                reoShowFormatBar, reoShowToolBar, reoShowStatusBar, reoShowHints, reoShowRuler,
                reoShowInsertObject, reoCloseOnEscape, reoFlatButtons, reoShowSpellCheck, reoShowMainMenuIcons)
using TwwRichEditOptions = TSet<TwwRichEditOption>;
KOVAR_ENUM_TYPE(TwwRichEditOleOption, reoAdjustPopupMenu, reoDisableOLE)
using TwwRichEditOleOptions = TSet<TwwRichEditOleOption>;
KOVAR_ENUM_TYPE(TwwMeasurementUnits, muInches, muCentimeters)
KOVAR_ENUM_TYPE(TwwRichEditWidth, rewWindowSize, rewPrinterSize)

// A stream the rich edit could read neither as RTF nor as text.
KOVAR_DECLARE_EXCEPTION(EOutOfResources, Exception);

using TwwOnRichEditDlgEvent = TMethodRef<void(TForm* Form)>;
using TwwURLOpenEvent = TMethodRef<void(TwwCustomRichEdit* Sender, const String& URLLink, bool& UseDefault)>;
using TwwRTFNotifyEvent = TMethodRef<void(TForm* Form, TwwCustomRichEdit* RichEdit, bool& DoDefault)>;

// Page margins of the printed text, in the control's measurement units.
class TwwPrintMargins : public TPersistent {
  KOVAR_CLASS(TwwPrintMargins, TPersistent)
  TwwPrintMargins() = default;

  Double Left() const { return left_; }
  void SetLeft(Double value) { left_ = value; }
  Double Top() const { return top_; }
  void SetTop(Double value) { top_ = value; }
  Double Right() const { return right_; }
  void SetRight(Double value) { right_ = value; }
  Double Bottom() const { return bottom_; }
  void SetBottom(Double value) { bottom_ = value; }
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TwwPrintMargins>& p);

 private:
  Double left_ = 1.0, top_ = 1.0, right_ = 1.0, bottom_ = 1.0;
};

// A memory stream for content transfers: its memory comes in 128 KB blocks.
class TwwRichMemoryStream : public TMemoryStream {
  KOVAR_CLASS(TwwRichMemoryStream, TMemoryStream)
  TwwRichMemoryStream() = default;

 protected:
  Int64 CalcCapacity(Int64 requested) override;
};

class TwwCustomRichEdit : public TCustomRichEdit {
  KOVAR_CLASS(TwwCustomRichEdit, TCustomRichEdit)

  explicit TwwCustomRichEdit(TComponent* AOwner);
  ~TwwCustomRichEdit() override;

  // The paragraphs, read and written through the window's requests.
  // Paragraphs are hard breaks, read whole however long and however the view wraps them.
  TStrings* Lines() const override { return richLines_.get(); }

  TwwRichEditPopupOptions PopupOptions() const { return popupOptions_; }
  void SetPopupOptions(TwwRichEditPopupOptions value) { popupOptions_ = value; }
  TwwRichEditOptions EditorOptions() const { return editorOptions_; }
  void SetEditorOptions(TwwRichEditOptions value) { editorOptions_ = value; }
  const String& EditorCaption() const { return editorCaption_; }
  void SetEditorCaption(const String& value) { editorCaption_ = value; }
  TwwFormPosition* EditorPosition() const { return editorPosition_.get(); }
  void SetEditorPosition(TwwFormPosition* value);
  TwwMeasurementUnits MeasurementUnits() const { return measurementUnits_; }
  void SetMeasurementUnits(TwwMeasurementUnits value) { measurementUnits_ = value; }
  TwwPrintMargins* PrintMargins() const { return printMargins_.get(); }
  void SetPrintMargins(TwwPrintMargins* value);
  TwwRichEditWidth EditWidth() const { return editWidth_; }
  void SetEditWidth(TwwRichEditWidth value);
  Word PaperSize() const { return paperSize_; }
  // Stores the paper code; in printer-width mode on a form it goes to the printer at once.
  void SetPaperSize(Word value);
  bool AutoURLDetect() const { return autoURLDetect_; }
  void SetAutoURLDetect(bool value);
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor value) { highlightColor_ = value; }
  TwwRichEditOleOptions OleOptions() const { return oleOptions_; }
  // A change re-creates the window; the content stays.
  void SetOleOptions(TwwRichEditOleOptions value);
  const String& PrintJobName() const { return printJobName_; }
  void SetPrintJobName(const String& value) { printJobName_ = value; }
  TSpeedButton* UserSpeedButton1() const { return userSpeedButton1_; }
  void SetUserSpeedButton1(TSpeedButton* value) { SetUserSpeedButton(userSpeedButton1_, value); }
  TSpeedButton* UserSpeedButton2() const { return userSpeedButton2_; }
  void SetUserSpeedButton2(TSpeedButton* value) { SetUserSpeedButton(userSpeedButton2_, value); }
  TwwEditFrame* Frame() const { return frame_.get(); }
  void SetFrame(TwwEditFrame* value);
  // 2 unless a stream without a version was read (1): version 1 has no highlighting and the
  // short paragraph layout; both use the same window.
  Integer RichEditVersion() const { return richEditVersion_; }
  void SetRichEditVersion(Integer value);
  // Pixels between the window's edge and the text.
  Integer LeftTextMargin() const { return leftTextMargin_; }
  void SetLeftTextMargin(Integer value) { leftTextMargin_ = value; }
  Integer ScreenPixelsPerInch() const { return screenPixelsPerInch_; }

  // Prints the whole content as one job titled Caption, page by page inside PrintMargins
  // (or PageRect, in printer pixels, when it is not empty). A failure aborts the job, so
  // nothing of it is printed, and passes on.
  // All pages are measured through the format-range request, then drawn (`RichEditPrinting.h`).
  void Print(const String& Caption);
  // The text rectangle of a printed page in twips, relative to the printable area.
  TRect GetPrintRect();
  // Writes the stored paper code into the printer's device mode; nothing without a printer.
  void ApplyPaperSize();
  // No word processor can be automated here: says so and answers false.
  bool PrintWithWord(const String& DocumentName);
  // Opens the full-window editor on a copy of the content; true when it ended with OK (the
  // content, or the bound field, then holds the edited text).
  virtual bool ExecuteEditor();

  TwwOnRichEditDlgEvent OnInitDialog, OnCloseDialog, OnCreateDialog;
  TwwURLOpenEvent OnURLOpen;
  TwwRTFNotifyEvent OnMenuLoadClick, OnMenuPrintClick, OnMenuSaveAsClick, OnMenuSaveAndExitClick;

  // Field hooks, filled by the data-aware rich edit.
  virtual bool GetReadOnly() const { return ReadOnly(); }
  virtual void BeginFieldEdit() {}
  virtual void UpdateFieldData() {}
  virtual bool IsContentLoaded() const { return true; }
  virtual TField* GetBoundField() const { return nullptr; }
  virtual void LoadFieldContent() {}

  // Reads Stream (RTF, or text with PlainText) into the whole control or the selection; Limit
  // > 0 reads that many chunks only. Unreadable RTF into the whole control is read again as
  // text; when that fails too, EOutOfResources "Failed to Load Stream".
  virtual void LoadFromStreamConverted(TStream& Stream, bool Selection, Integer Limit);
  void StreamOutSelectionRTF(TStream& Stream);
  // RTF from the start of Stream in place of the selection.
  void StreamInSelectionRTF(TStream& Stream);
  static void CopyRichContent(TCustomRichEdit* Source, TCustomRichEdit* Target);
  virtual bool IsTransparent() const;
  Byte GetFontCharset(const String& FontName) const;
  void SetSelectionFont(const String& Name, Integer Size, TColor Color, TFontStyles Style);
  // Effect 0 bold, 1 italic, 2 underline, 3 strike-out.
  void ToggleSelectionEffect(Integer Effect, bool On);
  // The selection's background colour; white without one, and always on version 1.
  TColor GetSelectionHighlight() const;
  // -1 removes the background of the selection (kept selected); a colour sets it and
  // collapses the selection. Version 1 ignores both.
  // Removing clears the background colour in the document, never by editing RTF text.
  void SetSelectionHighlight(TColor Color);
  virtual void ConvertHighlightTags();
  void GetParagraphIndents(Integer& Offset, Integer& RightIndent, Integer& StartIndent) const;
  PARAFORMAT2 GetParagraphFormat() const;
  // Mask bits: 0 alignment, 1 numbering, 2 offset, 3 right indent, 4 start indent, 5 tabs,
  // 6 space before, 7 space after, 8 line spacing. Alignment is a caption of the paragraph
  // dialog's texts.
  void SetParagraphFormat(Word Mask, const String& Alignment, Integer LineRule, Integer LineSpacing,
                          Integer SpaceAfter, Integer SpaceBefore, const Integer* Tabs, Integer TabCount,
                          Integer StartIndent, Integer RightIndent, Integer Offset, bool Bullet);
  // The request SetParagraphFormat sends.
  PARAFORMAT2 BuildParagraphFormat(Word Mask, const String& Alignment, Integer LineRule, Integer LineSpacing,
                                   Integer SpaceAfter, Integer SpaceBefore, const Integer* Tabs, Integer TabCount,
                                   Integer StartIndent, Integer RightIndent, Integer Offset, bool Bullet) const;
  void SetBullet(bool On);
  // The window could paste the clipboard, and it does not hold a bitmap without a vector picture.
  bool CanPasteClipboard();
  bool HasSelection() const { return SelLength() > 0; }

  // Measures use 2.54 cm to the inch throughout (stored RTF keeps twips).
  String FormatMeasurement(Double Value) const;
  String FormatMeasurementSnapped(Integer Steps, Double Value) const;
  Integer MeasurementToTwips(const String& Text) const;
  Double TwipsToMeasurement(Integer Twips) const;
  void UpdateFormatRect();

  // Bit 0 whole word, bit 1 match case; the position found or -1.
  virtual Integer FindTextInRange(const String& Text, Integer Start, Integer Length, Integer Options);
  virtual void DoURLOpen(const String& URL, bool& UseDefault);
  virtual void DoInitDialog(TForm* Form) { OnInitDialog.CallIfAssigned(Form); }
  virtual void DoCloseDialog(TForm* Form) { OnCloseDialog.CallIfAssigned(Form); }
  virtual void DoCreateDialog(TForm* Form) { OnCreateDialog.CallIfAssigned(Form); }
  virtual bool SpellCheck() { return true; }
  // No object can be inserted on this system: nothing is shown and the answer is false.
  virtual bool ExecuteInsertObject() { return false; }
  // Runs an object's verb; without an object (always here) nothing happens.
  void DoObjectVerb(Integer Index);

  // The popup menu, its object items brought up to date (there is never an object here).
  TPopupMenu* GetPopupMenu();
  // A press was seen since the last context menu.
  bool MouseDownSeen() const { return mouseDown_; }
  void ForgetMouseDown() { mouseDown_ = false; }
  IRichEditOleCallback* OleCallback() const { return oleCallback_.Get(); }

  // --- Commands: the own context menu, find and replace, the font dialog, and the paragraph
  // and tab dialogs (RichEditCommands.cpp, RichEditDialogs.cpp).
  // Makes the three system dialogs and the own context menu (run by the constructor).
  // The commands keep their state (the find, replace and font dialogs, the own context menu and its
  // twenty items, the last find text and the wrap state) in one object the control owns; the
  // dialogs and the menu are components owned by the control.
  virtual void CreateFindDialog();
  void BuildPopupMenu();
  // The own menu's captions, taken again from the settings object.
  void ApplyPopupMenuCaptions();
  // The own menu's on-popup handler: items shown, enabled and checked for this opening.
  // The menu is rebuilt for each opening from `PopupOptions` without changing them.
  void UpdatePopupMenuItems(TObject* Sender);
  TPopupMenu* OwnPopupMenu() const;
  TFindDialog* FindDialog() const;
  TReplaceDialog* ReplaceDialog() const;
  TFontDialog* FontDialog() const;
  void ExecuteFindDialog();
  void ExecuteReplaceDialog();
  // Find and replace search from the caret when nothing is selected and one past the selection's
  // start otherwise, so a match right after a replacement (or under the caret) is not skipped; a
  // search that has wrapped once stops at the position where it began.
  void DoFindNext();
  void DoReplace();
  // Finds FindText from the caret (Options as FindTextInRange's); when found selects it,
  // replaces it, puts the caret after it and answers true.
  bool FindAndReplace(const String& FindText, const String& ReplaceText, Integer Options);
  bool ExecuteFontDialog();
  bool ExecuteParagraphDialog();
  bool ExecuteTabDialog();

  void Loaded() override;
  void ReadState(TReader* Reader) override;

  static void Publish(TPublisher<TwwCustomRichEdit>& p);

 protected:
  // The content lives in the platform control's document, not in its window, so re-creating the
  // window (a change of `OleOptions` or of the stored version) keeps it without saving and
  // reloading it; only the form stream ("Data": a 32-bit count, the RTF and its closing zero byte,
  // written while no field is bound) and the field hooks move content in and out.
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void SelectionChange() override;
  void LinkClicked(Integer start, Integer end) override;
  void Resize() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_RBUTTONUP, WMRButtonUp)
    KOVAR_MESSAGE(WM_CONTEXTMENU, WMContextMenu)
    KOVAR_MESSAGE(WM_KEYDOWN, WMKeyDown)
    KOVAR_MESSAGE(WM_CHAR, WMChar)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
  KOVAR_END_MESSAGE_MAP

  // The window never calls the object callback and answers the two hand-over requests with success
  // and no interface, so the context menu comes from the control's own popup path once per right
  // click (the platform rich edit's text view hands the right button's press and release to the
  // control as its messages and never shows the editor's own menu).
  void WMRButtonUp(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void CMFontChanged(TMessage& Message);

  // Content is being put into the control by the program, not typed.
  bool ContentLoading() const { return loading_; }
  void SetContentLoading(bool value) { loading_ = value; }

 private:
  class TLines;
  friend class TLines;

  void SetUserSpeedButton(TSpeedButton*& slot, TSpeedButton* value);
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);
  TWinControl* ParentGrid() const;
  bool TabMovesInParentGrid() const;
  void ApplyUrlDetection();

  std::unique_ptr<TStrings> richLines_;
  TwwRichEditPopupOptions popupOptions_ = TwwRichEditPopupOptions::FromBits(0x7F8F);
  TwwRichEditOptions editorOptions_ = TwwRichEditOptions::FromBits(0x7FFC);
  String editorCaption_ = "Edit Rich Text";
  std::unique_ptr<TwwFormPosition> editorPosition_;
  TwwMeasurementUnits measurementUnits_ = muInches;
  std::unique_ptr<TwwPrintMargins> printMargins_;
  TwwRichEditWidth editWidth_ = rewWindowSize;
  Word paperSize_ = 1;
  bool autoURLDetect_ = false;
  TColor highlightColor_ = clYellow;
  TwwRichEditOleOptions oleOptions_ = TwwRichEditOleOptions{} + reoAdjustPopupMenu;
  String printJobName_;
  TSpeedButton* userSpeedButton1_ = nullptr;
  TSpeedButton* userSpeedButton2_ = nullptr;
  std::unique_ptr<TwwEditFrame> frame_;
  Integer richEditVersion_ = 2;
  Integer screenPixelsPerInch_ = 96;
  Integer leftTextMargin_ = 3;
  ComPtr<IRichEditOleCallback> oleCallback_;
  ComPtr<IRichEditOle> richEditOle_;
  std::unique_ptr<TwwRichMemoryStream> savedContent_;
  bool contentSaved_ = false;
  bool contentRead_ = false;
  bool loading_ = false;
  bool mouseDown_ = false;
  bool linkPressed_ = false;
  bool inRightButtonUp_ = false;
  bool plainFind_ = false;
  String pressedLink_;
  TRect lastFormatRect_;
  bool hasLastFormatRect_ = false;
  Integer lastFirstVisible_ = -1;
  Integer lastLineCount_ = -1;
  struct TCommandState;
  struct TCommandStateDeleter {
    void operator()(TCommandState* State) const;
  };
  std::unique_ptr<TCommandState, TCommandStateDeleter> commands_;
};
