// The rich-edit control: a Qt text document owned by the control (so it works before and
// without its window) shown in a Qt text editor, answering the rich-edit requests
// (RichEditMessages.h) and the class library's members. The window classes "RICHEDIT20A"
// and "RICHEDIT" are both this control. Embedded objects are not supported: the control
// behaves as with objects disabled, and keeps \object groups of loaded RTF for saving.
#pragma once

#include <QtGui/QTextCursor>
#include <memory>

#include "platform/gui/Edit.h"
#include "platform/richedit/RichEditMessages.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/runtime/StringList.h"

class QMimeData;
class QTextEdit;
class QTextDocument;
class TCustomRichEdit;

namespace detail {
class TRichWidget;
}

// Window class names the rich-edit control answers to (case ignored).
bool IsRichEditClassName(const String& name);

KOVAR_ENUM_TYPE(TAttributeType, atSelected, atDefaultText)
KOVAR_ENUM_TYPE(TNumberingStyle, nsNone, nsBullet)
enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = std::initializer_list<TSearchType>;

using TRichEditResizeEvent = TMethodRef<void(TObject* Sender, TRect Rect)>;
using TRichEditProtectChange = TMethodRef<void(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange)>;

// Character attributes of the selection or of the control's default text.
class TTextAttributes : public TPersistent {
  KOVAR_CLASS(TTextAttributes, TPersistent)
  TTextAttributes(TCustomRichEdit* editor, TAttributeType type) : editor_(editor), type_(type) {}

  String Name() const;
  void SetName(const String& value);
  Integer Size() const;  // points
  void SetSize(Integer value);
  TColor Color() const;  // clWindowText when automatic
  void SetColor(TColor value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles value);
  Byte Charset() const;
  void SetCharset(Byte value);
  bool Protected() const;
  void SetProtected(bool value);

 private:
  CHARFORMAT2 Get() const;
  void Set(const CHARFORMAT2& format);
  TCustomRichEdit* editor_;
  TAttributeType type_;
};

// Paragraph attributes of the selection's paragraphs; indents and tabs in points.
class TParaAttributes : public TPersistent {
  KOVAR_CLASS(TParaAttributes, TPersistent)
  explicit TParaAttributes(TCustomRichEdit* editor) : editor_(editor) {}

  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  TNumberingStyle Numbering() const;
  void SetNumbering(TNumberingStyle value);
  Integer FirstIndent() const;
  void SetFirstIndent(Integer value);
  Integer LeftIndent() const;
  void SetLeftIndent(Integer value);
  Integer RightIndent() const;
  void SetRightIndent(Integer value);
  Integer Tab(Byte index) const;
  void SetTab(Byte index, Integer value);
  Integer TabCount() const;
  void SetTabCount(Integer value);

 private:
  PARAFORMAT2 Get() const;
  void Set(Cardinal mask, const PARAFORMAT2& format);
  TCustomRichEdit* editor_;
};

// A memo to the rest of the system (the edit family's generic callers find it), answering
// the memo's text, lines, selection, options and edit requests from its own document.
class TCustomRichEdit : public TCustomMemo {
  KOVAR_CLASS(TCustomRichEdit, TCustomMemo)

  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  // The document; edits made on it directly are the control's own (protection does not apply).
  QTextDocument* Document() const { return doc_.get(); }

  TTextAttributes* SelAttributes() const { return selAttributes_.get(); }
  TTextAttributes* DefAttributes() const { return defAttributes_.get(); }
  TParaAttributes* Paragraph() const { return paragraph_.get(); }
  TStrings* Lines() const override { return lines_.get(); }
  void SetLines(TStrings* value) override { lines_->Assign(value); }
  // Lines load and save plain text, not RTF.
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool value) { plainText_ = value; }

  Integer SelStart() const override;
  void SetSelStart(Integer value) override;
  Integer SelLength() const override;
  void SetSelLength(Integer value) override;
  String SelText() const override;
  void SetSelText(const String& value) override;
  void SelectAll() override;
  void ClearSelection() { SetSelText(""); }
  void Clear() override;
  // The plain text with CR LF line ends is the control's Text.
  Integer GetTextLen() const { return static_cast<Integer>(Text().size()); }

  bool Modified() const override { return modified_; }
  void SetModified(bool value) override { modified_ = value; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool value) override;
  Integer MaxLength() const override { return maxLength_; }
  void SetMaxLength(Integer value) override { maxLength_ = value; }
  bool HideSelection() const override { return hideSelection_; }
  void SetHideSelection(bool value) override { hideSelection_ = value; }
  bool HideScrollBars() const { return hideScrollBars_; }
  void SetHideScrollBars(bool value);
  bool WantTabs() const override { return wantTabs_; }
  void SetWantTabs(bool value) override { wantTabs_ = value; }
  bool WantReturns() const override { return wantReturns_; }
  void SetWantReturns(bool value) override { wantReturns_ = value; }
  bool WordWrap() const override { return wordWrap_; }
  void SetWordWrap(bool value) override;
  TScrollStyle ScrollBars() const override { return scrollBars_; }
  void SetScrollBars(TScrollStyle value) override;
  // The printed page's text area in printer pixels; empty: the whole printable page.
  TRect PageRect() const { return pageRect_; }
  void SetPageRect(const TRect& value) { pageRect_ = value; }

  // The position of the first match in [StartPos, StartPos + Length), or -1.
  Integer FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options = {});
  void CutToClipboard() override;
  void CopyToClipboard() override;
  void PasteFromClipboard() override;
  bool CanPaste() const;
  void Undo() override;
  void Redo();
  bool CanUndo() const override;
  bool CanRedo() const;
  void ClearUndo() override;
  // Prints the document on the printer, a job named Caption.
  void Print(const String& Caption);

  // Client coordinates of a character; (-1, -1) when it is not laid out.
  TPoint PosFromChar(Integer index) const;
  Integer CharFromPos(TPoint point) const;
  Integer FirstVisibleLine() const;
  // Scrolls a page down (or up).
  void ScrollPage(bool down);

  // While updating, the program changes protected text without asking.
  void BeginUpdate() { ++updating_; }
  void EndUpdate() { --updating_; }

  TNotifyEvent OnSelectionChange;
  TRichEditProtectChange OnProtectChange;
  TRichEditResizeEvent OnResizeRequest;

  static void Publish(TPublisher<TCustomRichEdit>& p);

  // Whether text with the clipboard's formats can be pasted: text, RTF, HTML and vector
  // pictures can; a bitmap alone cannot.
  static bool CanInsertMime(const QMimeData* data);

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  // The window, focus and key handling of a plain window control: the memo's own work on
  // its line editor does not apply to the document.
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void DoEnter() override;
  void Change() override;
  virtual void SelectionChange();
  // Asks whether [start, end) may change; true unless it holds protected text.
  virtual bool ProtectChange(Integer StartPos, Integer EndPos);
  virtual void RequestSize(const TRect& Rect);
  // A click on a link: EN_LINK to the parent when ENM_LINK is in the event mask.
  virtual void LinkClicked(Integer start, Integer end);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(EM_GETSEL, EMGetSel)
    KOVAR_MESSAGE(EM_SETSEL, EMSetSel)
    KOVAR_MESSAGE(EM_EXGETSEL, EMExGetSel)
    KOVAR_MESSAGE(EM_EXSETSEL, EMExSetSel)
    KOVAR_MESSAGE(EM_REPLACESEL, EMReplaceSel)
    KOVAR_MESSAGE(EM_GETSELTEXT, EMGetSelText)
    KOVAR_MESSAGE(EM_GETTEXTRANGE, EMGetTextRange)
    KOVAR_MESSAGE(EM_GETLINECOUNT, EMGetLineCount)
    KOVAR_MESSAGE(EM_LINEINDEX, EMLineIndex)
    KOVAR_MESSAGE(EM_LINELENGTH, EMLineLength)
    KOVAR_MESSAGE(EM_LINEFROMCHAR, EMLineFromChar)
    KOVAR_MESSAGE(EM_EXLINEFROMCHAR, EMLineFromChar)
    KOVAR_MESSAGE(EM_GETLINE, EMGetLine)
    KOVAR_MESSAGE(EM_GETCHARFORMAT, EMGetCharFormat)
    KOVAR_MESSAGE(EM_SETCHARFORMAT, EMSetCharFormat)
    KOVAR_MESSAGE(EM_GETPARAFORMAT, EMGetParaFormat)
    KOVAR_MESSAGE(EM_SETPARAFORMAT, EMSetParaFormat)
    KOVAR_MESSAGE(EM_STREAMIN, EMStreamIn)
    KOVAR_MESSAGE(EM_STREAMOUT, EMStreamOut)
    KOVAR_MESSAGE(EM_FORMATRANGE, EMFormatRange)
    KOVAR_MESSAGE(EM_FINDTEXT, EMFindText)
    KOVAR_MESSAGE(EM_FINDTEXTEX, EMFindTextEx)
    KOVAR_MESSAGE(EM_CANPASTE, EMCanPaste)
    KOVAR_MESSAGE(EM_CANUNDO, EMCanUndo)
    KOVAR_MESSAGE(EM_UNDO, EMUndo)
    KOVAR_MESSAGE(WM_UNDO, EMUndo)
    KOVAR_MESSAGE(EM_CANREDO, EMCanRedo)
    KOVAR_MESSAGE(EM_REDO, EMRedo)
    KOVAR_MESSAGE(EM_EMPTYUNDOBUFFER, EMEmptyUndoBuffer)
    KOVAR_MESSAGE(EM_GETMODIFY, EMGetModify)
    KOVAR_MESSAGE(EM_SETMODIFY, EMSetModify)
    KOVAR_MESSAGE(EM_SETREADONLY, EMSetReadOnly)
    KOVAR_MESSAGE(EM_EXLIMITTEXT, EMExLimitText)
    KOVAR_MESSAGE(EM_AUTOURLDETECT, EMAutoUrlDetect)
    KOVAR_MESSAGE(EM_GETEVENTMASK, EMGetEventMask)
    KOVAR_MESSAGE(EM_SETEVENTMASK, EMSetEventMask)
    KOVAR_MESSAGE(EM_GETRECT, EMGetRect)
    KOVAR_MESSAGE(EM_SETRECT, EMSetRect)
    KOVAR_MESSAGE(EM_SETRECTNP, EMSetRect)
    KOVAR_MESSAGE(EM_POSFROMCHAR, EMPosFromChar)
    KOVAR_MESSAGE(EM_CHARFROMPOS, EMCharFromPos)
    KOVAR_MESSAGE(EM_GETFIRSTVISIBLELINE, EMGetFirstVisibleLine)
    KOVAR_MESSAGE(EM_SCROLL, EMScroll)
    KOVAR_MESSAGE(EM_REQUESTRESIZE, EMRequestResize)
    KOVAR_MESSAGE(EM_SETOLECALLBACK, EMSetOleCallback)
    KOVAR_MESSAGE(EM_GETOLEINTERFACE, EMGetOleInterface)
    KOVAR_MESSAGE(WM_SETTEXT, WMSetText)
    KOVAR_MESSAGE(WM_GETTEXT, WMGetText)
    KOVAR_MESSAGE(WM_GETTEXTLENGTH, WMGetTextLength)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_COPY, WMCopy)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_CLEAR, WMClear)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(WM_KEYDOWN, WMKeyDown)
    KOVAR_MESSAGE(WM_CHAR, WMChar)
  KOVAR_END_MESSAGE_MAP

  void CMFontChanged(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void EMGetSel(TMessage& Message);
  void EMSetSel(TMessage& Message);
  void EMExGetSel(TMessage& Message);
  void EMExSetSel(TMessage& Message);
  void EMReplaceSel(TMessage& Message);
  void EMGetSelText(TMessage& Message);
  void EMGetTextRange(TMessage& Message);
  void EMGetLineCount(TMessage& Message);
  void EMLineIndex(TMessage& Message);
  void EMLineLength(TMessage& Message);
  void EMLineFromChar(TMessage& Message);
  void EMGetLine(TMessage& Message);
  void EMGetCharFormat(TMessage& Message);
  void EMSetCharFormat(TMessage& Message);
  void EMGetParaFormat(TMessage& Message);
  void EMSetParaFormat(TMessage& Message);
  void EMStreamIn(TMessage& Message);
  void EMStreamOut(TMessage& Message);
  void EMFormatRange(TMessage& Message);
  void EMFindText(TMessage& Message);
  void EMFindTextEx(TMessage& Message);
  void EMCanPaste(TMessage& Message);
  void EMCanUndo(TMessage& Message);
  void EMUndo(TMessage& Message);
  void EMCanRedo(TMessage& Message);
  void EMRedo(TMessage& Message);
  void EMEmptyUndoBuffer(TMessage& Message);
  void EMGetModify(TMessage& Message);
  void EMSetModify(TMessage& Message);
  void EMSetReadOnly(TMessage& Message);
  void EMExLimitText(TMessage& Message);
  void EMAutoUrlDetect(TMessage& Message);
  void EMGetEventMask(TMessage& Message);
  void EMSetEventMask(TMessage& Message);
  void EMGetRect(TMessage& Message);
  void EMSetRect(TMessage& Message);
  void EMPosFromChar(TMessage& Message);
  void EMCharFromPos(TMessage& Message);
  void EMGetFirstVisibleLine(TMessage& Message);
  void EMScroll(TMessage& Message);
  void EMRequestResize(TMessage& Message);
  void EMSetOleCallback(TMessage& Message);
  void EMGetOleInterface(TMessage& Message);
  void WMSetText(TMessage& Message);
  void WMGetText(TMessage& Message);
  void WMGetTextLength(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMCopy(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMClear(TMessage& Message);
  void CMTextChanged(TMessage& Message);

 private:
  friend class TTextAttributes;
  friend class TParaAttributes;
  friend class detail::TRichWidget;
  class TRichEditStrings;

  void ContentsChanged(int from, int removed, int added);
  void SyncText();
  // Loads text or RTF as the whole document, the control's own change.
  void LoadContent(const std::string& data, bool rtf);
  // Replaces the selection as the user would: protection and MaxLength apply.
  bool ReplaceSelection(const QString& text);
  bool HasProtected(int start, int end) const;
  void SetSelection(int start, int end);
  void PushSelection();
  void DetectUrls(int from, int to);
  CHARFORMAT2 GetCharFormat(bool selection) const;
  void SetCharFormat(WPARAM scope, const CHARFORMAT2& format);
  PARAFORMAT2 GetParaFormat() const;
  void SetParaFormat(const PARAFORMAT2& format);
  void InsertMime(const QMimeData* data);
  QTextEdit* Editor() const;

  std::unique_ptr<QTextDocument> doc_;
  QTextCursor sel_;
  std::unique_ptr<TTextAttributes> selAttributes_, defAttributes_;
  std::unique_ptr<TParaAttributes> paragraph_;
  std::unique_ptr<TStrings> lines_;
  std::unique_ptr<TRichPaginator> formatCache_;
  detail::TRichWidget* widget_ = nullptr;
  bool plainText_ = false;
  bool modified_ = false;
  bool readOnly_ = false;
  Integer maxLength_ = 0;
  bool hideSelection_ = true;
  bool hideScrollBars_ = true;
  bool wantTabs_ = false;
  bool wantReturns_ = true;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  TRect pageRect_;
  bool hasFormatRect_ = false;
  TRect formatRect_;
  Cardinal eventMask_ = ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED | ENM_REQUESTRESIZE;
  bool autoUrl_ = false;
  bool syncing_ = false;   // the document is being pushed to the control's text, or back
  bool detecting_ = false;
  int updating_ = 0;
  Integer lastHeight_ = -1;
};

class TRichEdit : public TCustomRichEdit {
  KOVAR_CLASS(TRichEdit, TCustomRichEdit)
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};
