// The script code editor: a rich edit that colours the scripting language as it is typed and can
// protect a program's signature line (TraEdit), and the panel that binds it to one program at a
// time, writes edits back, compiles and lists the results (TraCodeEditor). The code page and the
// calc dialog host it and create or free the programs it asks for.
#pragma once

#include <memory>

#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Timer.h"
#include "platform/richedit/RichEdit.h"
#include "report/script/Parser.h"

class QObject;
class QTextCursor;
class TppViewportOverlay;
class TraCodeEditor;
class TraCommunicator;
class TraProgram;

// A colour and a font style set, applied to a font or to the rich-text selection.
class TraFormatAttributes : public TObject {
  KOVAR_CLASS(TraFormatAttributes, TObject)

  TraFormatAttributes(TColor aColor, TFontStyles aStyle) : Color(aColor), Style(aStyle) {}

  void ApplyTo(TFont* aFont) const;
  void ApplyTo(TTextAttributes* aAttributes) const;
  // Same colour, same style and size 10.
  bool Matches(const TFont* aFont) const;
  // The selection is uniform in colour, boldness, italics and size, and those are these.
  bool MatchesSelection(TCustomRichEdit* aEdit) const;

  TColor Color;
  TFontStyles Style;
};

// The script text control. A shown text is loaded and coloured as one change while Updating is
// set, so the control lays it out and repaints once; while typing it waits for 200 ms of quiet
// and colours only the lines in view. The first HeaderLength characters refuse the user's changes.
class TraEdit : public TCustomRichEdit {
  KOVAR_CLASS(TraEdit, TCustomRichEdit)

  explicit TraEdit(TComponent* AOwner);
  ~TraEdit() override;

  // Shows the text coloured and the header protected; the caret goes to the body's start.
  void SetColoredText(const String& aText);
  // Colours the lines in view (and one above and one below).
  void RecolourVisible();
  // Read-only text shows on the button face, editable text on the window colour.
  void SetReadOnly(bool value) override;
  bool GetReadOnly() const { return ReadOnly(); }

  Integer LineIndex(Integer aLine);
  Integer LineFromChar(Integer aPos);
  // The line of the selection's start when text is selected, else the line under y.
  Integer LineAtY(Integer y);
  void MoveCaret(Integer aColumn, Integer aLine);
  // Puts a dragged text at a client point: a caret beyond the end of its line pads the line,
  // and every line of the text after the first is indented to the caret's column.
  void InsertTextAt(Integer x, Integer y, const String& aText);
  // Marks [aStart, aStart + aLength) protected or not; protecting unprotects what follows.
  void ProtectHeader(Integer aStart, Integer aLength, bool aProtect);

  Integer HeaderLength() const { return headerLength_; }
  void SetHeaderLength(Integer value) { headerLength_ = value; }
  bool Updating() const { return updating_; }
  Integer LineHeight() const { return lineHeight_; }
  Integer CharWidth() const { return charWidth_; }
  TTimer* ColourTimer() const { return colourTimer_; }
  const TraFormatAttributes& PlainAttributes() const { return *plain_; }
  const TraFormatAttributes& KeywordAttributes() const { return *keyword_; }
  const TraFormatAttributes& CommentAttributes() const { return *comment_; }
  const TraFormatAttributes& StringAttributes() const { return *string_; }

  TNotifyEvent OnCaretMoved;

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void DestroyWnd() override;
  void Change() override;
  void SelectionChange() override;
  // Besides the control's own protection, any change that starts inside the header is refused, so
  // text cannot be typed in front of it either. The tint over it is painted after the editor's own
  // paint by an event filter on the editor's view (ShadeHeader).
  bool ProtectChange(Integer StartPos, Integer EndPos) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

 private:
  // Fills the emptied document with the text, coloured and its header protected, through the
  // cursor, inside the caller's edit block. Emptying, filling, colouring, protecting and placing
  // the caret all happen in one edit block with undo off, so the view sees one change from empty
  // to full and lays the text out once and lazily, as for plain text.
  void FillColoured(QTextCursor& aCursor, const String& aText);
  // The caret of a newly shown text: line 2, or column 2 of line 1, with a header; else 0.
  void PlaceLoadedCaret();
  // Colours the parser's tokens on lines fromLine..toLine (counted from 1) of the text.
  // With the language's own tokenizer (comments and quotes kept as tokens), straight on the
  // control's document inside one edit block, so no hidden second control is needed. Token
  // positions come from the tokens' source spans, turned into document positions (a line break is
  // one character there).
  void Colour(Integer aFromLine, Integer aToLine, const String& aText);
  const TraFormatAttributes& AttributesOf(const TraToken& aToken) const;
  void ColourTimerFired(TObject* Sender);
  void RestartColourTimer();
  void AutoIndent();
  // Tints the first line while the header is in view.
  void ShadeHeader(QWidget* aViewport);
  void DoCaretMoved() { OnCaretMoved.CallIfAssigned(this); }

  TraParser parser_;
  std::unique_ptr<TraFormatAttributes> plain_, keyword_, comment_, string_;
  bool updating_ = false;
  TTimer* colourTimer_;  // owned as a component
  Integer lineHeight_ = 16;
  Integer charWidth_ = 8;
  Integer headerLength_ = 0;
  char lastKey_ = 0;
  std::unique_ptr<TppViewportOverlay> shade_;
};

// The editor's message list. A click on an entry follows it; moving through the list with the
// keys only selects.
class TraMessageList : public TListBox {
  KOVAR_CLASS(TraMessageList, TListBox)

  explicit TraMessageList(TComponent* AOwner);
  ~TraMessageList() override;

  // The left button released over an entry, which the press made the selected one.
  TNotifyEvent OnItemClick;

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void DestroyWnd() override;

 private:
  class TClickWatcher;
  std::unique_ptr<TClickWatcher> watcher_;
};

using TraProgramEvent = TMethodRef<void(TObject* Sender, TraProgram* aProgram)>;
using TraHelpEvent = TMethodRef<void(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aAllow)>;

// The editor's popup menu: new, compile, save, revert and delete, enabled as the menu opens.
class TraCodeEditorPopupMenu : public TPopupMenu {
  KOVAR_CLASS(TraCodeEditorPopupMenu, TPopupMenu)

  explicit TraCodeEditorPopupMenu(TraCodeEditor* aEditor);

  void Popup(Integer X, Integer Y) override;
  // Enables the items for the editor's state; hosts may replace the rule.
  virtual void UpdateItems();
  void LanguageChanged();
  // The item with the tag, or nil.
  TMenuItem* ItemByTag(Integer aTag) const;

  Byte Kind = 0;  // the kind of program "New" asks for

 private:
  void ItemClick(TObject* Sender);
  TraCodeEditor* editor_;
};

class TraCodeEditor : public TCustomPanel {
  KOVAR_CLASS(TraCodeEditor, TCustomPanel)

  explicit TraCodeEditor(TComponent* AOwner);
  ~TraCodeEditor() override;

  TraProgram* Program() const { return program_; }
  // Shown whole or only its body, watched through a `TraCommunicator` link, so a program freed
  // elsewhere is forgotten. The message list keeps errors and programs as objects and follows one
  // only while it is still the program's error or one of the module's global programs, as a compile
  // elsewhere frees the old errors.
  void SetProgram(TraProgram* aProgram);
  // Asks the host for a program when none is shown and places the caret in its body.
  void EnsureProgram();
  void Compile();
  void Save();
  void Revert();
  void DeleteProgram();
  void ShowMessages(bool aVisible);
  bool MessagesVisible() const { return messagesVisible_; }
  void SetReadOnly(bool value) { edit_->SetReadOnly(value); }
  bool GetReadOnly() const { return edit_->GetReadOnly(); }
  // Column and line of the caret, from 1.
  TPoint GetCaretPos();
  TPoint GetCaretClientPos();
  bool CanDrop(Integer x, Integer y);
  void InsertText(Integer x, Integer y, const String& aText) { edit_->InsertTextAt(x, y, aText); }
  void Undo() { edit_->Undo(); }
  void Cut() { edit_->CutToClipboard(); }
  void Copy() { edit_->CopyToClipboard(); }
  void Paste() { edit_->PasteFromClipboard(); }
  void ClearSelection() { edit_->ClearSelection(); }
  bool CanUndo() const { return edit_->CanUndo(); }
  bool CanPaste() const { return edit_->CanPaste(); }
  bool EditFocused() const { return edit_->Focused(); }
  void SelectAll();
  void LanguageChanged() {}

  TraEdit* Edit() const { return edit_; }
  TListBox* MessageList() const { return messageList_; }
  TSplitter* MessageSplitter() const { return messageSplitter_; }
  TraCodeEditorPopupMenu* PopupMenu() const { return popupMenu_; }
  bool Modified() const { return modified_; }
  bool BodyMode() const { return bodyMode_; }
  void SetBodyMode(bool value) { bodyMode_ = value; }
  Integer HeaderLength() const { return headerLength_; }
  void SetHeaderLength(Integer value) { headerLength_ = value; }
  bool CommitOnExit() const { return commitOnExit_; }
  void SetCommitOnExit(bool value) { commitOnExit_ = value; }
  bool TrackChanges() const { return trackChanges_; }
  bool Compiling() const { return compiling_; }
  Byte PendingKind = 0;

  TNotifyEvent OnCreateProgram;
  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnCaretMoved;
  TraProgramEvent OnCompiled;
  TraProgramEvent OnGoToProgram;
  TraProgramEvent OnDeleteProgram;
  TNotifyEvent OnSaved;
  TraHelpEvent OnHelp;

 private:
  void ShowProgramText();
  void FillMessages();
  void AddSyntaxErrors();
  void AddUncompiledPrograms();
  // The error or program a message stands for, when it still exists.
  bool IsCurrentError(TObject* aObject) const;
  bool IsCurrentGlobalProgram(TObject* aObject) const;
  void ShowHelp(bool aFromMessages);
  void ProgramNotify(TObject* Sender, TraCommunicator* aSource, Byte aOperation);
  void UnlinkProgram();

  void EditChange(TObject* Sender);
  void EditExit(TObject* Sender);
  void EditMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void EditMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void EditSelectionChange(TObject* Sender);
  void EditCaretMoved(TObject* Sender);
  void EditDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void EditDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  void MessageClick(TObject* Sender);
  void MessageKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  bool trackChanges_ = false;
  bool commitOnExit_ = true;
  TraProgram* program_ = nullptr;
  std::unique_ptr<TraCommunicator> link_;
  bool compiling_ = false;
  bool messagesVisible_ = false;
  TraEdit* edit_;
  bool modified_ = false;
  TraMessageList* messageList_;
  TSplitter* messageSplitter_;
  bool bodyMode_ = false;
  Integer headerLength_ = 0;
  TraCodeEditorPopupMenu* popupMenu_;
};
