// The edit controls: TCustomEdit (a single-line edit over a Qt line edit, or multi-line with
// ES_MULTILINE over a Qt text editor) answering the edit messages (EM_…), TEdit, and TMemo
// with its Lines. Positions count characters of the Windows-1252 text, line breaks of a
// multi-line edit as the two characters CR LF.
#pragma once

#include <memory>

#include "platform/components/Alignment.h"
#include "platform/gui/Form.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/StringList.h"

constexpr Cardinal ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002,
                   ES_MULTILINE = 0x0004, ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010,
                   ES_PASSWORD = 0x0020, ES_AUTOVSCROLL = 0x0040, ES_AUTOHSCROLL = 0x0080,
                   ES_NOHIDESEL = 0x0100, ES_OEMCONVERT = 0x0400, ES_READONLY = 0x0800,
                   ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;

constexpr Cardinal EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2,
                   EM_SETRECT = 0x00B3, EM_SETRECTNP = 0x00B4, EM_SCROLL = 0x00B5,
                   EM_LINESCROLL = 0x00B6, EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8,
                   EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB,
                   EM_LINELENGTH = 0x00C1, EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4,
                   EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = 0x00C5, EM_CANUNDO = 0x00C6,
                   EM_UNDO = 0x00C7, EM_LINEFROMCHAR = 0x00C9, EM_GETFIRSTVISIBLELINE = 0x00CE,
                   EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD,
                   EM_SETREADONLY = 0x00CF, EM_GETPASSWORDCHAR = 0x00D2,
                   EM_SETMARGINS = 0x00D3, EM_GETMARGINS = 0x00D4, EM_GETLIMITTEXT = 0x00D5,
                   EM_POSFROMCHAR = 0x00D6, EM_CHARFROMPOS = 0x00D7;
constexpr WPARAM EC_LEFTMARGIN = 0x0001, EC_RIGHTMARGIN = 0x0002;

KOVAR_ENUM_TYPE(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
KOVAR_ENUM_TYPE(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
using TBorderStyle = TFormBorderStyle;

namespace detail {
class TEditAdapter;
}

class TCustomEdit : public TWinControl {
  KOVAR_CLASS(TCustomEdit, TWinControl)

  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  // What a descendant keeping its own text model (the rich edit) answers for: virtual, so
  // the edit's messages, streaming and generic callers reach the descendant's state.
  virtual Integer MaxLength() const { return maxLength_; }
  virtual void SetMaxLength(Integer value);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase value);
  virtual bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool value);
  virtual bool Modified() const { return modified_; }
  virtual void SetModified(bool value) { modified_ = value; }
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool value) { oemConvert_ = value; }
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value) { autoSize_ = value; }
  virtual bool HideSelection() const { return hideSelection_; }
  virtual void SetHideSelection(bool value) { hideSelection_ = value; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

  virtual Integer SelStart() const;
  virtual void SetSelStart(Integer value);
  virtual Integer SelLength() const;
  virtual void SetSelLength(Integer value);
  virtual String SelText() const;
  virtual void SetSelText(const String& value);
  virtual void SelectAll();
  void ClearSelection() { Perform(WM_CLEAR); }
  virtual void Clear() { SetText(""); }
  virtual void CutToClipboard();
  virtual void CopyToClipboard();
  virtual void PasteFromClipboard();
  virtual void Undo();
  virtual bool CanUndo() const { return canUndo_; }
  virtual void ClearUndo() { canUndo_ = false; }

  // A caret-less mode for controls that show their own selection (pickers, list combos).
  bool CaretHidden() const { return caretHidden_; }
  void SetCaretHidden(bool value);
  Integer CaretWidth() const { return caretWidth_; }
  void SetCaretWidth(Integer value);
  // The formatting rectangle, in client coordinates.
  TRect FormatRect() const;

  TNotifyEvent OnChange;

  static void Publish(TPublisher<TCustomEdit>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  virtual void Change();
  bool Multiline() const { return multiline_; }
  // The text after a user edit or a message; MaskEdit checks it.
  void TextFromWidget(const String& value);
  // A user's edit that the control worked out itself (typing, a mask edit's places): a
  // modification like TextFromWidget's, shown in the window with the caret at `caret`.
  void ShowEditedText(const String& value, Integer caret);
  // Replaces the selection with text, honouring MaxLength (and nothing else).
  void InsertText(const String& value);
  void DoEnter() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(EM_GETSEL, EMGetSel)
    KOVAR_MESSAGE(EM_SETSEL, EMSetSel)
    KOVAR_MESSAGE(EM_GETRECT, EMGetRect)
    KOVAR_MESSAGE(EM_SETRECT, EMSetRect)
    KOVAR_MESSAGE(EM_SETRECTNP, EMSetRect)
    KOVAR_MESSAGE(EM_SCROLLCARET, EMScrollCaret)
    KOVAR_MESSAGE(EM_GETMODIFY, EMGetModify)
    KOVAR_MESSAGE(EM_SETMODIFY, EMSetModify)
    KOVAR_MESSAGE(EM_GETLINECOUNT, EMGetLineCount)
    KOVAR_MESSAGE(EM_LINEINDEX, EMLineIndex)
    KOVAR_MESSAGE(EM_LINELENGTH, EMLineLength)
    KOVAR_MESSAGE(EM_LINEFROMCHAR, EMLineFromChar)
    KOVAR_MESSAGE(EM_REPLACESEL, EMReplaceSel)
    KOVAR_MESSAGE(EM_GETLINE, EMGetLine)
    KOVAR_MESSAGE(EM_LIMITTEXT, EMLimitText)
    KOVAR_MESSAGE(EM_GETLIMITTEXT, EMGetLimitText)
    KOVAR_MESSAGE(EM_CANUNDO, EMCanUndo)
    KOVAR_MESSAGE(EM_UNDO, EMUndo)
    KOVAR_MESSAGE(EM_EMPTYUNDOBUFFER, EMEmptyUndoBuffer)
    KOVAR_MESSAGE(EM_SETPASSWORDCHAR, EMSetPasswordChar)
    KOVAR_MESSAGE(EM_GETPASSWORDCHAR, EMGetPasswordChar)
    KOVAR_MESSAGE(EM_SETREADONLY, EMSetReadOnly)
    KOVAR_MESSAGE(EM_SETMARGINS, EMSetMargins)
    KOVAR_MESSAGE(EM_GETMARGINS, EMGetMargins)
    KOVAR_MESSAGE(EM_GETFIRSTVISIBLELINE, EMGetFirstVisibleLine)
    KOVAR_MESSAGE(WM_SETTEXT, WMSetText)
    KOVAR_MESSAGE(WM_GETTEXT, WMGetText)
    KOVAR_MESSAGE(WM_KEYDOWN, WMKeyDown)
    KOVAR_MESSAGE(WM_CHAR, WMChar)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_COPY, WMCopy)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_CLEAR, WMClear)
    KOVAR_MESSAGE(WM_UNDO, EMUndo)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
  KOVAR_END_MESSAGE_MAP

  void EMGetSel(TMessage& Message);
  void EMSetSel(TMessage& Message);
  void EMGetRect(TMessage& Message);
  void EMSetRect(TMessage& Message);
  void EMScrollCaret(TMessage& Message);
  void EMGetModify(TMessage& Message);
  void EMSetModify(TMessage& Message);
  void EMGetLineCount(TMessage& Message);
  void EMLineIndex(TMessage& Message);
  void EMLineLength(TMessage& Message);
  void EMLineFromChar(TMessage& Message);
  void EMReplaceSel(TMessage& Message);
  void EMGetLine(TMessage& Message);
  void EMLimitText(TMessage& Message);
  void EMGetLimitText(TMessage& Message);
  void EMCanUndo(TMessage& Message);
  void EMUndo(TMessage& Message);
  void EMEmptyUndoBuffer(TMessage& Message);
  void EMSetPasswordChar(TMessage& Message);
  void EMGetPasswordChar(TMessage& Message);
  void EMSetReadOnly(TMessage& Message);
  void EMSetMargins(TMessage& Message);
  void EMGetMargins(TMessage& Message);
  void EMGetFirstVisibleLine(TMessage& Message);
  void WMSetText(TMessage& Message);
  void WMGetText(TMessage& Message);
  // The clipboard keys (Ctrl+C/X/V, Ctrl+Insert, Shift+Insert/Delete) become WM_COPY, WM_CUT
  // and WM_PASTE, as the system's edit does, so every paste and cut passes one road.
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMCopy(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMClear(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);

  Cardinal editStyle_ = 0;  // the ES_ bits of the window, from CreateParams

 private:
  friend class detail::TEditAdapter;
  void SetSelection(Integer start, Integer end);
  void PushToWidget();
  Integer LineFromChar(Integer pos) const;
  Integer LineIndex(Integer line) const;
  Integer LineCount() const;
  char ConvertCase(char ch) const;

  std::unique_ptr<detail::TEditAdapter> adapter_;
  Integer maxLength_ = 0;
  char passwordChar_ = 0;
  TEditCharCase charCase_ = ecNormal;
  bool readOnly_ = false;
  bool modified_ = false;
  bool oemConvert_ = false;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  bool hideSelection_ = true;
  bool caretHidden_ = false;
  Integer caretWidth_ = 1;
  TBorderStyle borderStyle_ = bsSingle;
  bool multiline_ = false;
  Integer selStart_ = 0, selEnd_ = 0;
  bool hasFormatRect_ = false;
  TRect formatRect_;
  Integer leftMargin_ = 0, rightMargin_ = 0;
  bool canUndo_ = false;
  String undoText_;
  bool syncing_ = false;
};

class TEdit : public TCustomEdit {
  KOVAR_CLASS(TEdit, TCustomEdit)
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  static void Publish(TPublisher<TEdit>& p);
};

class TCustomMemo : public TCustomEdit {
  KOVAR_CLASS(TCustomMemo, TCustomEdit)

  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  // Virtual for the rich edit, which keeps its own lines and options.
  virtual TStrings* Lines() const { return lines_.get(); }
  virtual void SetLines(TStrings* value) { lines_->Assign(value); }
  virtual bool WordWrap() const { return wordWrap_; }
  virtual void SetWordWrap(bool value);
  virtual TScrollStyle ScrollBars() const { return scrollBars_; }
  virtual void SetScrollBars(TScrollStyle value);
  virtual bool WantReturns() const { return wantReturns_; }
  virtual void SetWantReturns(bool value) { wantReturns_ = value; }
  virtual bool WantTabs() const { return wantTabs_; }
  virtual void SetWantTabs(bool value) { wantTabs_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);

  static void Publish(TPublisher<TCustomMemo>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Change() override;

  // A memo that wants tabs keeps Tab from the form's focus moves and types it; one that wants
  // returns keeps Enter from the form's default button, one that does not never types it.
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetMemoDlgCode)
    KOVAR_MESSAGE(CM_WANTSPECIALKEY, CMMemoWantSpecialKey)
    KOVAR_MESSAGE(WM_KEYDOWN, WMMemoKeyDown)
    KOVAR_MESSAGE(WM_CHAR, WMMemoChar)
  KOVAR_END_MESSAGE_MAP
  void WMGetMemoDlgCode(TMessage& Message);
  void CMMemoWantSpecialKey(TMessage& Message);
  void WMMemoKeyDown(TMessage& Message);
  void WMMemoChar(TMessage& Message);

 private:
  class TMemoStrings;
  std::unique_ptr<TStrings> lines_;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TCustomMemo {
  KOVAR_CLASS(TMemo, TCustomMemo)
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};
