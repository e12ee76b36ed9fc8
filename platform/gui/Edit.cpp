/*
 * Runs a message-driven edit control over Qt widgets: the control owns the text, selection and
 * flags, and an adapter carries them to a line edit or a plain text editor and back. Typed
 * characters and pastes go through InsertText to ShowEditedText, which changes the text and then
 * the widget, while edits the widget makes itself come back through TextFromWidget. PushToWidget
 * loads the stored state into a new window. The shared flag syncing_ marks the control's own
 * writes, so that widget signals and CMTextChanged can tell them from outside changes. A memo's
 * lines are split from that same text and joined back into it.
 */
#include "platform/gui/Edit.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QScrollBar>
#include <algorithm>

#include "platform/gui/FontMapping.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Format.h"
#include <cstring>
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WidgetSignals.h"
#include "platform/runtime/Strings.h"

namespace detail {

namespace {

// The caret width of a line edit comes from its style.
class CaretStyle : public QProxyStyle {
 public:
  // Read at each pixelMetric query, so a change shows with the next repaint; 0 hides the caret.
  int width = 1;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return width;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

// The Qt side of an edit: a line edit or a plain text editor behind one interface.
class TEditAdapter {
 public:
  explicit TEditAdapter(TCustomEdit* edit) : edit_(edit) {}
  virtual ~TEditAdapter() = default;
  virtual QWidget* Widget() = 0;
  virtual void SetText(const String& text) = 0;
  // Positions in the control's text.
  virtual void SetSelection(Integer start, Integer end) = 0;
  // Both adapters give start <= end, in positions of the control's text and not of the widget's.
  virtual void ReadSelection(Integer& start, Integer& end) = 0;
  virtual void SetReadOnly(bool value) = 0;
  // Zero shows the text plainly, any other value masks it.
  virtual void SetPasswordChar(char value) = 0;
  virtual void SetMargins(Integer left, Integer top, Integer right, Integer bottom) = 0;
  // A formatting rectangle set by the program places the text exactly: no margin of the
  // editor's own inside it.
  virtual void SetExactFormatRect(bool) {}
  virtual void SetCaretWidth(Integer width) = 0;
  virtual void SetAlignment(Cardinal esAlign) = 0;
  virtual void ScrollCaret() = 0;
  virtual Integer FirstVisibleLine() { return 0; }

 protected:
  // Widget → control.
  void TextChanged(const String& text) {
    // The control is writing to the widget at this moment, so the signal is only the echo of its
    // own change. Taken as a user's edit, it would overwrite the undo text and set the modified
    // flag.
    if (edit_->syncing_) return;
    edit_->TextFromWidget(text);
  }
  void SelectionChanged() {
    // While text is being loaded the widget moves its caret by itself; reading it then would
    // overwrite the selection that the control is about to restore.
    if (edit_->syncing_) return;
    ReadSelection(edit_->selStart_, edit_->selEnd_);
  }
  // Not owned: the edit owns the adapter through adapter_, so this pointer outlives every use made
  // of it here.
  TCustomEdit* edit_;
};

namespace {

class LineAdapter : public TEditAdapter {
 public:
  LineAdapter(TCustomEdit* edit, QWidget* parent) : TEditAdapter(edit) {
    w_ = new TBridgedWidget<QLineEdit>(edit, parent);
    w_->setFrame(false);
    // textChanged is emitted for setText as well as for typing, which is why TextChanged has to
    // look at syncing_.
    QObject::connect(w_, &QLineEdit::textChanged, w_, [this](const QString& t) { TextChanged(QStringToCp1252(t)); });
    QObject::connect(w_, &QLineEdit::selectionChanged, w_, [this] { SelectionChanged(); });
    // A caret that moves with nothing selected gives no selectionChanged, so both signals are
    // needed to keep selStart_ and selEnd_ current.
    QObject::connect(w_, &QLineEdit::cursorPositionChanged, w_, [this](int, int) { SelectionChanged(); });
  }
  QWidget* Widget() override { return w_; }
  void SetText(const String& text) override { w_->setText(Cp1252ToQString(text)); }
  void SetSelection(Integer start, Integer end) override {
    // Setting the cursor also drops an old selection. Otherwise Qt wants a length: 2 to 5 becomes
    // setSelection(2, 3).
    if (start == end) w_->setCursorPosition(start);
    else w_->setSelection(start, end - start);
  }
  void ReadSelection(Integer& start, Integer& end) override {
    if (w_->hasSelectedText()) {
      start = w_->selectionStart();
      end = start + static_cast<Integer>(w_->selectedText().size());
    } else {
      start = end = w_->cursorPosition();
    }
  }
  void SetReadOnly(bool value) override { w_->setReadOnly(value); }
  void SetPasswordChar(char value) override {
    // Just zero or non-zero counts here: the line edit draws the mask character of its style, not
    // the one given.
    w_->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
  }
  void SetMargins(Integer left, Integer top, Integer right, Integer bottom) override {
    w_->setTextMargins(left, top, right, bottom);
  }
  void SetCaretWidth(Integer width) override {
    // The proxy style is made on the first call only. QWidget::setStyle does not take ownership,
    // so the widget is made its parent and deletes it.
    if (!style_) {
      style_ = new CaretStyle;
      style_->setParent(w_);
      w_->setStyle(style_);
    }
    style_->width = width;
    w_->update();
  }
  void SetAlignment(Cardinal esAlign) override {
    // The alignment replaces the vertical flag too, so AlignVCenter is repeated in each case to
    // keep the text in the middle of the line edit.
    w_->setAlignment(esAlign == ES_RIGHT ? Qt::AlignRight | Qt::AlignVCenter
                     : esAlign == ES_CENTER ? Qt::AlignHCenter | Qt::AlignVCenter
                                            : Qt::AlignLeft | Qt::AlignVCenter);
  }
  // A line edit scrolls to its caret by itself, so a repaint is enough.
  void ScrollCaret() override { w_->update(); }

 private:
  QLineEdit* w_;
  CaretStyle* style_ = nullptr;
};

// Opens the editor's margins and first visible line to the adapter.
class PlainEdit : public TBridgedWidget<QPlainTextEdit> {
 public:
  using TBridgedWidget::TBridgedWidget;
  using QPlainTextEdit::firstVisibleBlock;
  using QPlainTextEdit::setViewportMargins;
};

// The plain text editor's own margin around its document, kept where no formatting rectangle
// was set.
constexpr qreal kEditorDocumentMargin = 4;

// Qt's editor holds a line break as one character and the control's text as CR LF, so every
// position passes ToEditor or FromEditor on its way.
class TextAdapter : public TEditAdapter {
 public:
  TextAdapter(TCustomEdit* edit, QWidget* parent) : TEditAdapter(edit) {
    w_ = new PlainEdit(edit, parent);
    w_->setFrameShape(QFrame::NoFrame);
    QObject::connect(w_, &QPlainTextEdit::textChanged, w_, [this] { TextChanged(DocumentText(*w_->document())); });
    QObject::connect(w_, &QPlainTextEdit::selectionChanged, w_, [this] { SelectionChanged(); });
    QObject::connect(w_, &QPlainTextEdit::cursorPositionChanged, w_, [this] { SelectionChanged(); });
  }
  QWidget* Widget() override { return w_; }
  void SetText(const String& text) override { w_->setPlainText(CrLfTextToQString(text)); }
  void SetSelection(Integer start, Integer end) override {
    QTextCursor c = w_->textCursor();
    // The first call sets the anchor and the second moves only the caret end, which leaves the
    // range selected; with start equal to end it is a plain caret.
    c.setPosition(ToEditor(start));
    c.setPosition(ToEditor(end), QTextCursor::KeepAnchor);
    w_->setTextCursor(c);
  }
  void ReadSelection(Integer& start, Integer& end) override {
    const QTextCursor c = w_->textCursor();
    start = FromEditor(c.selectionStart());
    end = FromEditor(c.selectionEnd());
  }
  void SetReadOnly(bool value) override { w_->setReadOnly(value); }
  void SetPasswordChar(char) override {}
  void SetMargins(Integer left, Integer top, Integer right, Integer bottom) override {
    w_->setViewportMargins(left, top, right, bottom);
  }
  void SetExactFormatRect(bool exact) override {
    const qreal margin = exact ? 0 : kEditorDocumentMargin;
    // Changing the margin makes the document lay itself out again, so an equal value is not set.
    if (w_->document()->documentMargin() != margin) w_->document()->setDocumentMargin(margin);
  }
  void SetCaretWidth(Integer width) override { w_->setCursorWidth(width); }
  void SetAlignment(Cardinal esAlign) override {
    QTextOption o = w_->document()->defaultTextOption();
    o.setAlignment(esAlign == ES_RIGHT ? Qt::AlignRight : esAlign == ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    w_->document()->setDefaultTextOption(o);
  }
  void ScrollCaret() override { w_->ensureCursorVisible(); }
  // A block is one line between hard breaks, so wrapped rows do not count, which agrees with the
  // numbering of LineFromChar.
  Integer FirstVisibleLine() override { return w_->firstVisibleBlock().blockNumber(); }
  void SetWordWrap(bool wrap) { w_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }
  void SetScrollBars(TScrollStyle s) {
    // AlwaysOff rather than AsNeeded: a bar that was not asked for stays away even when the text
    // overflows.
    w_->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w_->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }

 private:
  // A position of the control's text counts each line break as two characters.
  Integer ToEditor(Integer pos) const {
    // Reads the control's text, not the editor's, so the control must already hold the text the
    // position refers to.
    const String& t = edit_->Text();
    Integer result = pos;
    // Takes one off for each CR before pos. In "abc\r\ndef" the 'd' is at 5 in the control's text
    // and at 4 in the editor.
    for (Integer i = 0; i < pos && i < static_cast<Integer>(t.size()); ++i)
      if (t[static_cast<size_t>(i)] == '\r') --result;
    return std::max<Integer>(result, 0);
  }
  Integer FromEditor(Integer pos) const {
    const QString t = w_->toPlainText();
    Integer result = pos;
    // The way back adds one for each break before pos: in the editor's "abc\ndef", 4 becomes 5
    // again.
    for (Integer i = 0; i < pos && i < t.size(); ++i)
      if (t[i] == QLatin1Char('\n')) ++result;
    return result;
  }
  PlainEdit* w_;
};

}  // namespace
}  // namespace detail

// --- TCustomEdit ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  // TCustomMemo takes csFixedHeight out again, since its height is free.
  controlStyle_ = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
}

// The handle is destroyed here and not left to the base destructor, because once this body has
// ended virtual calls no longer reach the overrides of this class, and adapter_ is gone.
TCustomEdit::~TCustomEdit() {
  Destroying();
  DestroyHandle();
}

// The defaults repeat the initial values of the fields in the class; change both together.
void TCustomEdit::Publish(TPublisher<TCustomEdit>& p) {
  p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  p.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  // The cast to Byte comes first so that a character above 0x7F is published as a positive number:
  // 0x95 gives 149 and not a negative value where char is signed.
  p.Property("PasswordChar", [](TCustomEdit& e) { return static_cast<Integer>(static_cast<Byte>(e.passwordChar_)); },
             [](TCustomEdit& e, Integer v) { e.SetPasswordChar(static_cast<char>(v)); }).Default(0);
  p.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  p.Property("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(false);
  p.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  p.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Default(true);
  p.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
  p.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Property("OnChange", &TCustomEdit::OnChange);
  PublishParentColorOff(p);
}

void TEdit::Publish(TPublisher<TEdit>&) {}

// Run again by CreateWindowHandleDone on a fresh TCreateParams just to read the style, so it must
// write to Params only and have no other effect.
void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL | editStyle_;
  if (passwordChar_) Params.Style |= ES_PASSWORD;
  if (readOnly_) Params.Style |= ES_READONLY;
  if (oemConvert_) Params.Style |= ES_OEMCONVERT;
  if (charCase_ == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (charCase_ == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
  if (borderStyle_ == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

QWidget* TCustomEdit::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  // Taken from the style and not from the class, so an edit with ES_MULTILINE in editStyle_ gets
  // the text editor too. DoEnter, LineCount and WMPaste go by this flag, which is false until a
  // window has been created.
  multiline_ = (Params.Style & ES_MULTILINE) != 0;
  if (multiline_) {
    // Held as a TextAdapter until its scroll bars are set, because SetScrollBars is not part of
    // the common adapter interface.
    auto text = std::make_unique<detail::TextAdapter>(this, ParentWidget);
    // Scroll bars only where the style asks for them, as the system's multi-line edit shows them.
    const bool v = (Params.Style & WS_VSCROLL) != 0, h = (Params.Style & WS_HSCROLL) != 0;
    text->SetScrollBars(v && h ? ssBoth : v ? ssVertical : h ? ssHorizontal : ssNone);
    adapter_ = std::move(text);
  } else {
    adapter_ = std::make_unique<detail::LineAdapter>(this, ParentWidget);
  }
  // The adapter keeps a plain pointer and never deletes the widget; the widget is handed to the
  // caller.
  QWidget* w = adapter_->Widget();
  if (Params.ExStyle & WS_EX_CLIENTEDGE) w->setStyleSheet("border: 2px inset gray;");
  w->setFont(MakeQFont(*Font()));
  return w;
}

void TCustomEdit::CreateWindowHandleDone() {
  TCreateParams params;
  CreateParams(params);
  // The mask leaves ES_CENTER, ES_RIGHT or 0, the values SetAlignment compares with; 0 falls
  // through to left.
  adapter_->SetAlignment(params.Style & (ES_CENTER | ES_RIGHT));
  PushToWidget();
}

void TCustomEdit::DestroyWnd() {
  // A widget freed later (inside its own event) must not call back into this control.
  if (QWidget* w = WidgetIfAllocated()) detail::DisconnectAll(w);
  TWinControl::DestroyWnd();
  // The widget's signal handlers hold a pointer to the adapter, so it may go only after they are
  // disconnected. With adapter_ null the setters just store their values until PushToWidget runs
  // for a new window.
  adapter_.reset();
}

// Loads the whole stored state into the widget, and does nothing without a window. The selection
// goes last, because setting the text moves the widget's caret and the positions are mapped
// through that text.
void TCustomEdit::PushToWidget() {
  if (!adapter_) return;
  syncing_ = true;
  adapter_->SetText(Text());
  adapter_->SetReadOnly(readOnly_);
  adapter_->SetPasswordChar(passwordChar_);
  // Here 0 means no limit, but a line edit needs a number, so it gets 32767, Qt's own default. The
  // text editor has no such setting and is passed over by the cast.
  if (auto* line = dynamic_cast<QLineEdit*>(adapter_->Widget())) line->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
  if (hasFormatRect_) {
    const TRect c = ClientRect();
    // Turns the right and bottom edges into distances from the client edge: a client width of 200
    // and a Right of 190 give a margin of 10. A rectangle reaching beyond the client area gives 0,
    // not a negative margin.
    adapter_->SetMargins(formatRect_.Left, formatRect_.Top, std::max<Integer>(0, c.Right - formatRect_.Right),
                         std::max<Integer>(0, c.Bottom - formatRect_.Bottom));
  } else {
    adapter_->SetMargins(leftMargin_, 0, rightMargin_, 0);
  }
  adapter_->SetExactFormatRect(hasFormatRect_);
  // The default caret is skipped, since for a line edit the call would install a proxy style for
  // nothing. Going back to width 1 later works through SetCaretWidth and SetCaretHidden, which
  // call the adapter directly.
  if (caretHidden_ || caretWidth_ != 1) adapter_->SetCaretWidth(caretHidden_ ? 0 : caretWidth_);
  adapter_->SetSelection(selStart_, selEnd_);
  syncing_ = false;
}

void TCustomEdit::TextFromWidget(const String& value) {
  // Equal text is no edit: it must not replace the undo text or set the modified flag.
  if (value == Text()) return;
  undoText_ = Text();
  canUndo_ = true;
  // With syncing_ on, CMTextChanged neither clears the modified flag nor writes the text back to
  // the widget, which would throw the user's caret to the start.
  syncing_ = true;
  SetText(value);
  syncing_ = false;
  // Read again after the text is stored, because CMTextChanged only clamps the old selection,
  // while the widget knows where the caret now stands.
  if (adapter_) adapter_->ReadSelection(selStart_, selEnd_);
  modified_ = true;
  // Comes last and with syncing_ off, so a handler of OnChange sees the finished state, and text
  // it sets counts as set by the program.
  Change();
}

void TCustomEdit::ShowEditedText(const String& value, Integer caret) {
  undoText_ = Text();
  canUndo_ = true;
  syncing_ = true;
  SetText(value);
  if (adapter_) adapter_->SetText(value);
  syncing_ = false;
  // Only after SetText, since SetSelection clamps the caret to the length of the current text.
  SetSelection(caret, caret);
  modified_ = true;
  Change();
}

void TCustomEdit::Change() { OnChange.CallIfAssigned(this); }

void TCustomEdit::CMTextChanged(TMessage& Message) {
  const auto size = static_cast<Integer>(Text().size());
  // Keeps both ends inside the new text, as SelText and InsertText cut the text at them: a
  // selection of 3 to 8 in a text now 5 long becomes 3 to 5.
  selStart_ = std::min(selStart_, size);
  selEnd_ = std::min(selEnd_, size);
  if (!syncing_) {
    // Text set by the program: the edit shows it, it is not a user's modification.
    modified_ = false;
    selStart_ = selEnd_ = 0;
    if (adapter_) {
      syncing_ = true;
      adapter_->SetText(Text());
      adapter_->SetSelection(0, 0);
      syncing_ = false;
    }
    // Fired for program changes only. TextFromWidget, ShowEditedText and EMUndo call Change
    // themselves after their work, so firing it during syncing_ would report one edit twice.
    Change();
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  if (adapter_) adapter_->Widget()->setFont(MakeQFont(*Font()));
  KOVAR_INHERITED_MESSAGE(Message);
}

void TCustomEdit::SetMaxLength(Integer value) {
  // Negative values become 0, which stands for no limit.
  maxLength_ = std::max<Integer>(value, 0);
  PushToWidget();
}

void TCustomEdit::SetPasswordChar(char value) {
  passwordChar_ = value;
  PushToWidget();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (charCase_ == value) return;
  charCase_ = value;
  // The present text is converted at once; characters typed or pasted later pass through
  // ConvertCase. Going back to ecNormal leaves the text as it is, for the earlier case is not
  // kept.
  if (value == ecUpperCase) SetText(AnsiUpperCase(Text()));
  else if (value == ecLowerCase) SetText(AnsiLowerCase(Text()));
}

void TCustomEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  PushToWidget();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // The border is chosen in CreateParams and drawn by CreateWidget, so it takes a new window to
  // change it.
  RecreateWnd();
}

void TCustomEdit::SetCaretHidden(bool value) {
  caretHidden_ = value;
  if (adapter_) adapter_->SetCaretWidth(value ? 0 : caretWidth_);
}

void TCustomEdit::SetCaretWidth(Integer value) {
  caretWidth_ = std::max<Integer>(value, 0);
  // While the caret is hidden the width is only stored: set to 3 then, it appears as 3 when
  // SetCaretHidden(false) is called.
  if (adapter_ && !caretHidden_) adapter_->SetCaretWidth(caretWidth_);
}

// A rectangle set by the program comes back as it was given. Otherwise it is the client area less
// the 2 pixel border and the side margins: 0, 0, 121, 21 with a border and no margins gives 2, 2,
// 119, 19.
TRect TCustomEdit::FormatRect() const {
  if (hasFormatRect_) return formatRect_;
  TRect r = ClientRect();
  if (borderStyle_ == bsSingle) InflateRect(r, -2, -2);
  r.Left += leftMargin_;
  r.Right -= rightMargin_;
  return r;
}

// --- Selection ----------------------------------------------------------------------------

void TCustomEdit::SetSelection(Integer start, Integer end) {
  const auto size = static_cast<Integer>(Text().size());
  // Out-of-range positions are pulled into the text instead of refused, and reversed ends are
  // swapped below, so selStart_ <= selEnd_ holds for all readers.
  start = std::clamp<Integer>(start, 0, size);
  end = std::clamp<Integer>(end, 0, size);
  if (start > end) std::swap(start, end);
  // A selection never splits a line break; a caret inside one goes before it.
  const String& t = Text();
  // Decided before start is moved. In "ab\r\ncd" a caret at 3 goes to 2; tested after that step,
  // it would look like a range and grow into a selection of 2 to 4.
  const bool caret = start == end;
  if (start > 0 && start < size && t[static_cast<size_t>(start)] == '\n' && t[static_cast<size_t>(start - 1)] == '\r') --start;
  if (caret) end = start;
  else if (end > 0 && end < size && t[static_cast<size_t>(end)] == '\n' && t[static_cast<size_t>(end - 1)] == '\r') ++end;
  selStart_ = start;
  selEnd_ = end;
  if (adapter_) {
    syncing_ = true;
    adapter_->SetSelection(start, end);
    syncing_ = false;
  }
}

Integer TCustomEdit::SelStart() const { return selStart_; }
Integer TCustomEdit::SelLength() const { return selEnd_ - selStart_; }
// Collapses the selection to a caret, so a caller sets the start first and the length after it.
void TCustomEdit::SetSelStart(Integer value) { SetSelection(value, value); }
void TCustomEdit::SetSelLength(Integer value) { SetSelection(selStart_, selStart_ + std::max<Integer>(value, 0)); }
String TCustomEdit::SelText() const { return Text().substr(static_cast<size_t>(selStart_), static_cast<size_t>(selEnd_ - selStart_)); }
void TCustomEdit::SelectAll() { SetSelection(0, static_cast<Integer>(Text().size())); }

// Does not look at readOnly_: the key and clipboard handlers test it themselves, while SetSelText
// and EM_REPLACESEL may still change a read-only edit. An empty value deletes the selection, which
// is how cut and clear work.
void TCustomEdit::InsertText(const String& value) {
  String insert = value;
  const String& t = Text();
  if (maxLength_ > 0) {
    // The selected characters are about to go, so they count as free: a limit of 10, a text of 9
    // and 2 selected leave room for 3, and "hello" goes in as "hel".
    const Integer room = maxLength_ - (static_cast<Integer>(t.size()) - (selEnd_ - selStart_));
    // With no room the beep is the only effect, and the selection stays.
    if (room <= 0) {
      MessageBeep(0);
      return;
    }
    if (static_cast<Integer>(insert.size()) > room) insert.resize(static_cast<size_t>(room));
  }
  String changed = t.substr(0, static_cast<size_t>(selStart_)) + insert + t.substr(static_cast<size_t>(selEnd_));
  ShowEditedText(changed, selStart_ + static_cast<Integer>(insert.size()));
}

// Unlike SetText, this counts as an edit: it sets the modified flag and can be undone.
void TCustomEdit::SetSelText(const String& value) { InsertText(value); }

char TCustomEdit::ConvertCase(char ch) const {
  if (charCase_ == ecUpperCase) return AnsiUpperCase(String(1, ch))[0];
  if (charCase_ == ecLowerCase) return AnsiLowerCase(String(1, ch))[0];
  return ch;
}

// These four go through Perform, so a call from the program and a key press end in the same
// message handler.
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
void TCustomEdit::Undo() { Perform(WM_UNDO); }

void TCustomEdit::DoEnter() {
  // A negative key state means the button is down, so focus that came by a mouse click keeps the
  // caret where the click put it, and focus from the keyboard selects everything.
  if (autoSelect_ && !multiline_ && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  TWinControl::DoEnter();
}

// --- Lines ---------------------------------------------------------------------------------

Integer TCustomEdit::LineFromChar(Integer pos) const {
  const String& t = Text();
  Integer line = 0;
  // Positions outside the text are clamped, so the result is a line that exists.
  const auto end = std::min<size_t>(static_cast<size_t>(std::max<Integer>(pos, 0)), t.size());
  for (size_t i = 0; i < end; ++i)
    if (t[i] == '\n') ++line;
  return line;
}

Integer TCustomEdit::LineIndex(Integer line) const {
  if (line == 0) return 0;
  const String& t = Text();
  Integer current = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n' && ++current == line) return static_cast<Integer>(i + 1);
  }
  return -1;
}

Integer TCustomEdit::LineCount() const {
  if (!multiline_) return 1;
  // One more than the number of breaks, so empty text has one line and "a\r\n" has two. The memo's
  // Lines does not count that empty last line.
  return LineFromChar(static_cast<Integer>(Text().size())) + 1;
}

// --- Messages ------------------------------------------------------------------------------

void TCustomEdit::EMGetSel(TMessage& Message) {
  // Either pointer may be null.
  if (Message.WParam) *reinterpret_cast<DWORD*>(Message.WParam) = static_cast<DWORD>(selStart_);
  if (Message.LParam) *reinterpret_cast<DWORD*>(Message.LParam) = static_cast<DWORD>(selEnd_);
  // The packed result has 16 bits for each position, so for long texts only the values stored
  // through the pointers are exact.
  Message.Result = MakeLParam(selStart_, selEnd_);
}

void TCustomEdit::EMSetSel(TMessage& Message) {
  const auto start = static_cast<Integer>(Message.WParam);
  const auto end = static_cast<Integer>(Message.LParam);
  const auto size = static_cast<Integer>(Text().size());
  if (start < 0) SetSelection(selEnd_, selEnd_);  // -1 removes the selection
  else SetSelection(start, end < 0 ? size : end);
}

void TCustomEdit::EMGetRect(TMessage& Message) {
  if (Message.LParam) *reinterpret_cast<TRect*>(Message.LParam) = FormatRect();
}

// Serves EM_SETRECT and EM_SETRECTNP alike. A null pointer drops the rectangle and brings back the
// side margins through PushToWidget.
void TCustomEdit::EMSetRect(TMessage& Message) {
  if (Message.LParam) {
    formatRect_ = *reinterpret_cast<const TRect*>(Message.LParam);
    hasFormatRect_ = true;
  } else {
    hasFormatRect_ = false;
  }
  PushToWidget();
}

void TCustomEdit::EMScrollCaret(TMessage& Message) {
  if (adapter_) adapter_->ScrollCaret();
  Message.Result = 1;
}

void TCustomEdit::EMGetModify(TMessage& Message) { Message.Result = modified_ ? 1 : 0; }
void TCustomEdit::EMSetModify(TMessage& Message) { modified_ = Message.WParam != 0; }
void TCustomEdit::EMGetLineCount(TMessage& Message) { Message.Result = LineCount(); }

void TCustomEdit::EMLineIndex(TMessage& Message) {
  const auto line = static_cast<Integer>(Message.WParam);
  // A negative line asks for the line where the selection starts; a line that does not exist gives
  // -1.
  Message.Result = line < 0 ? LineIndex(LineFromChar(selStart_)) : LineIndex(line);
}

void TCustomEdit::EMLineLength(TMessage& Message) {
  const auto pos = static_cast<Integer>(Message.WParam);
  const String& t = Text();
  const Integer start = LineIndex(LineFromChar(pos < 0 ? selStart_ : pos));
  Integer end = start;
  while (end < static_cast<Integer>(t.size()) && t[static_cast<size_t>(end)] != '\r' && t[static_cast<size_t>(end)] != '\n') ++end;
  Message.Result = end - start;
}

void TCustomEdit::EMLineFromChar(TMessage& Message) {
  const auto pos = static_cast<Integer>(Message.WParam);
  Message.Result = LineFromChar(pos < 0 ? selStart_ : pos);
}

void TCustomEdit::EMReplaceSel(TMessage& Message) {
  // The text passes through InsertText, so the length limit applies.
  if (Message.LParam) InsertText(reinterpret_cast<const char*>(Message.LParam));
}

void TCustomEdit::EMGetLine(TMessage& Message) {
  // The buffer's first word holds its size; the line is copied without a terminating zero.
  auto* buffer = reinterpret_cast<char*>(Message.LParam);
  const Integer start = LineIndex(static_cast<Integer>(Message.WParam));
  if (!buffer || start < 0) return;
  Word size = 0;
  // Read before the loop overwrites these bytes with text, and by memcpy because a character
  // buffer need not be aligned for a Word. With a size of 3 the line "hello" is stored as "hel"
  // and the result is 3.
  std::memcpy(&size, buffer, sizeof size);
  const String& t = Text();
  Integer n = 0;
  for (Integer i = start; i < static_cast<Integer>(t.size()) && n < size; ++i) {
    const char c = t[static_cast<size_t>(i)];
    if (c == '\r' || c == '\n') break;
    buffer[n++] = c;
  }
  Message.Result = n;
}

void TCustomEdit::EMLimitText(TMessage& Message) { SetMaxLength(static_cast<Integer>(Message.WParam)); }
// The field's 0 means no limit, so the caller gets a large number in its place.
void TCustomEdit::EMGetLimitText(TMessage& Message) { Message.Result = MaxLength() > 0 ? MaxLength() : 0x7FFFFFFE; }
void TCustomEdit::EMCanUndo(TMessage& Message) { Message.Result = canUndo_ ? 1 : 0; }

// There is one level of undo, and it swaps the current text with the kept one: a second undo
// brings the undone edit back, as canUndo_ stays set.
void TCustomEdit::EMUndo(TMessage& Message) {
  if (!canUndo_) return;
  // A copy, because the next line overwrites undoText_.
  const String previous = undoText_;
  undoText_ = Text();
  syncing_ = true;
  SetText(previous);
  if (adapter_) adapter_->SetText(previous);
  syncing_ = false;
  modified_ = true;
  Change();
  Message.Result = 1;
}

void TCustomEdit::EMEmptyUndoBuffer(TMessage&) { canUndo_ = false; }

void TCustomEdit::EMSetPasswordChar(TMessage& Message) { SetPasswordChar(static_cast<char>(Message.WParam)); }
void TCustomEdit::EMGetPasswordChar(TMessage& Message) { Message.Result = static_cast<Byte>(passwordChar_); }

void TCustomEdit::EMSetReadOnly(TMessage& Message) {
  SetReadOnly(Message.WParam != 0);
  Message.Result = 1;
}

void TCustomEdit::EMSetMargins(TMessage& Message) {
  // The low half of LParam is the left margin and the high half the right one; the flags in WParam
  // say which to take. With both flags, 0x00050003 sets left 3 and right 5, and a side without its
  // flag keeps its value.
  if (Message.WParam & EC_LEFTMARGIN) leftMargin_ = static_cast<Integer>(Message.LParam & 0xFFFF);
  if (Message.WParam & EC_RIGHTMARGIN) rightMargin_ = static_cast<Integer>((Message.LParam >> 16) & 0xFFFF);
  PushToWidget();
}

void TCustomEdit::EMGetMargins(TMessage& Message) { Message.Result = MakeLParam(leftMargin_, rightMargin_); }

void TCustomEdit::EMGetFirstVisibleLine(TMessage& Message) {
  Message.Result = adapter_ ? adapter_->FirstVisibleLine() : 0;
}

void TCustomEdit::WMSetText(TMessage& Message) {
  SetText(Message.LParam ? String(reinterpret_cast<const char*>(Message.LParam)) : String());
  Message.Result = 1;
}

void TCustomEdit::WMGetText(TMessage& Message) {
  auto* buffer = reinterpret_cast<char*>(Message.LParam);
  const auto size = static_cast<size_t>(Message.WParam);
  if (!buffer || size == 0) return;
  // The size includes the terminating zero: a buffer of 4 receives "hel" of "hello" and the result
  // is 3, which leaves the zero out.
  const size_t n = std::min(size - 1, Text().size());
  std::memcpy(buffer, Text().data(), n);
  buffer[n] = 0;
  Message.Result = static_cast<LRESULT>(n);
}

void TCustomEdit::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  const Word key = Message.CharCode();
  Cardinal command = 0;
  // The shift state is compared as a whole, so Ctrl+Shift+C is not taken as copy and goes to the
  // default handler.
  if (shift == TShiftState{ssCtrl}) {
    command = key == 'C' || key == VK_INSERT ? WM_COPY : key == 'X' ? WM_CUT : key == 'V' ? WM_PASTE : 0;
  } else if (shift == TShiftState{ssShift}) {
    command = key == VK_INSERT ? WM_PASTE : key == VK_DELETE ? WM_CUT : 0;
  }
  if (command != 0) Perform(command);
  else DefaultHandler(Message);
}

void TCustomEdit::WMChar(TMessage& Message) {
  if (DoKeyPress(Message)) return;
  // Unsigned, because as a signed char a letter such as 0xE9 would be negative and be taken for a
  // control character below 0x20.
  const auto ch = static_cast<unsigned char>(Message.CharCode());
  if (ch < 0x20 || ch == 0x7F) {
    // Backspace and other control characters are left to the default handling. Printable ones are
    // inserted by the control itself, so that the case conversion and the length limit apply to
    // them.
    DefaultHandler(Message);
    return;
  }
  if (readOnly_) return;
  InsertText(String(1, ConvertCase(static_cast<char>(ch))));
}

void TCustomEdit::WMCut(TMessage& Message) {
  // The password test is needed here although WMCopy has its own: WMCopy would return without
  // copying, and the selection would then be deleted with nothing on the clipboard.
  if (readOnly_ || passwordChar_) return;
  WMCopy(Message);
  InsertText("");
}

void TCustomEdit::WMCopy(TMessage&) {
  // A read-only edit may still be copied from; an empty selection leaves the clipboard as it was.
  if (passwordChar_ || selEnd_ == selStart_) return;
  // Qt's clipboard needs an application object, so one is ensured first.
  EnsureQtApplication();
  QGuiApplication::clipboard()->setText(detail::Cp1252ToQString(SelText()));
}

void TCustomEdit::WMPaste(TMessage&) {
  if (readOnly_) return;
  EnsureQtApplication();
  const QString clipboard = QGuiApplication::clipboard()->text();
  // What our text cannot hold is not pasted as '?': a changed name could open another file.
  if (!detail::FitsCp1252(clipboard)) {
    ShowMessage("\"" + detail::Cp1252Named(clipboard) +
                "\" holds characters this program cannot keep (shown as <U+...>); nothing was pasted.");
    return;
  }
  String text = detail::QStringToCp1252(clipboard);
  if (!multiline_) {
    // A single-line edit takes the first line only: "one\r\ntwo" pastes as "one".
    const size_t eol = text.find_first_of("\r\n");
    if (eol != String::npos) text.resize(eol);
  }
  String converted;
  for (char c : text) converted += ConvertCase(c);
  InsertText(converted);
}

void TCustomEdit::WMClear(TMessage&) {
  // Unlike cut, this works in a password edit, since nothing reaches the clipboard.
  if (!readOnly_) InsertText("");
}

void TCustomEdit::WMGetDlgCode(TMessage& Message) {
  // Claims the arrow keys and characters for the edit, so a dialog does not use them to move the
  // focus.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
}

// --- TCustomMemo ---------------------------------------------------------------------------

// The memo's lines are its text: every change goes to the text at once.
class TCustomMemo::TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  void Clear() override { memo_->SetText(""); }
  void Delete(int index) override {
    std::vector<String> lines = Split();
    Check(index, static_cast<int>(lines.size()) - 1);
    lines.erase(lines.begin() + index);
    Join(lines);
  }
  void Insert(int index, const String& s) override {
    std::vector<String> lines = Split();
    // The last valid index is one higher than in Delete, Get and Put, so a line can be inserted
    // after the last one.
    Check(index, static_cast<int>(lines.size()));
    lines.insert(lines.begin() + index, s);
    Join(lines);
  }

 protected:
  String Get(int index) const override {
    // The whole text is split at every access, and GetCount does the same, so a loop over many
    // lines is costly; reading the text once is cheaper.
    std::vector<String> lines = Split();
    Check(index, static_cast<int>(lines.size()) - 1);
    return lines[static_cast<size_t>(index)];
  }
  int GetCount() const override { return static_cast<int>(Split().size()); }
  void Put(int index, const String& s) override {
    std::vector<String> lines = Split();
    Check(index, static_cast<int>(lines.size()) - 1);
    lines[static_cast<size_t>(index)] = s;
    Join(lines);
  }
  void SetUpdateState(bool) override {}
  String GetTextStr() const override { return memo_->Text(); }
  void SetTextStr(const String& text) override {
    // Any line break form becomes CR LF, the edit's own.
    String t;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        t += "\r\n";
        // The LF of a CR LF pair is skipped, or the pair would become two breaks: "a\nb\rc\r\nd"
        // turns into "a\r\nb\r\nc\r\nd".
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else if (text[i] == '\n') {
        t += "\r\n";
      } else {
        t += text[i];
      }
    }
    memo_->SetText(t);
  }

 private:
  static void Check(int index, int last) {
    // For an empty list last is -1, so index 0 is refused as well.
    if (index < 0 || index > last) throw EStringListError(Format("List index out of bounds (%d)", index));
  }
  // Splits at LF and drops a CR before it. "a\r\n\r\nb" gives "a", an empty line and "b"; "a\r\n"
  // gives just "a", as a closing break starts no new line; empty text gives no lines.
  std::vector<String> Split() const {
    std::vector<String> lines;
    const String& t = memo_->Text();
    if (t.empty()) return lines;
    size_t start = 0;
    while (start <= t.size()) {
      const size_t eol = t.find('\n', start);
      if (eol == String::npos) {
        if (start < t.size()) lines.push_back(t.substr(start));
        break;
      }
      size_t end = eol;
      if (end > start && t[end - 1] == '\r') --end;
      lines.push_back(t.substr(start, end - start));
      start = eol + 1;
    }
    return lines;
  }
  void Join(const std::vector<String>& lines) {
    String t;
    for (const String& l : lines) t += l + "\r\n";
    memo_->SetText(t);
  }
  TCustomMemo* memo_;
};

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetBounds(0, 0, 185, 89);
  controlStyle_.Exclude(csFixedHeight);
  SetAutoSize(false);
}

// Repeats the steps of the base destructor so that the window goes while the overrides of the memo
// and its lines still exist.
TCustomMemo::~TCustomMemo() {
  Destroying();
  DestroyHandle();
}

void TCustomMemo::Publish(TPublisher<TCustomMemo>& p) {
  p.Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
  p.Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true);
  p.Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  p.Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true);
  p.Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false);
  p.Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
}

void TCustomMemo::WMGetMemoDlgCode(TMessage& Message) {
  WMGetDlgCode(Message);
  // Added to the flags WMGetDlgCode has just assigned, so it must come after that call; it keeps
  // Tab from the dialog's focus moves.
  if (WantTabs()) Message.Result |= DLGC_WANTTAB;
}

void TCustomMemo::CMMemoWantSpecialKey(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Set after the inherited handling, so that its result cannot replace this one.
  if (Message.CharCode() == VK_RETURN && WantReturns()) Message.Result = 1;
}

void TCustomMemo::WMMemoKeyDown(TMessage& Message) {
  const bool tab = Message.CharCode() == VK_TAB && WantTabs();
  const bool unwantedReturn = Message.CharCode() == VK_RETURN && !WantReturns();
  if (!tab && !unwantedReturn) {
    WMKeyDown(Message);
    return;
  }
  // The window's own handling of Tab would move the focus (the character comes as WM_CHAR),
  // and of Enter would break the line.
  DoKeyDown(Message);
}

void TCustomMemo::WMMemoChar(TMessage& Message) {
  // WMChar would send a tab to the default handler with the other control characters, so a wanted
  // tab is inserted below instead.
  if (Message.CharCode() != '\t' || !WantTabs()) {
    WMChar(Message);
    return;
  }
  if (DoKeyPress(Message) || ReadOnly()) return;
  InsertText("\t");
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // The base class sets ES_AUTOHSCROLL for every edit, but in a multi-line one it means no
  // wrapping, so it is removed and put back only when word wrap is off. ES_MULTILINE is what makes
  // CreateWidget choose the text editor.
  Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE | ES_AUTOVSCROLL;
  if (!wordWrap_) Params.Style |= ES_AUTOHSCROLL;
  if (wantReturns_) Params.Style |= ES_WANTRETURN;
  if (alignment_ == taRightJustify) Params.Style |= ES_RIGHT;
  if (alignment_ == taCenter) Params.Style |= ES_CENTER;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::Change() { TCustomEdit::Change(); }

void TCustomMemo::SetWordWrap(bool value) {
  wordWrap_ = value;
  // Changes a live editor in place, so the window is not recreated.
  if (auto* w = dynamic_cast<QPlainTextEdit*>(WidgetIfAllocated()))
    w->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  // Stored as well as applied, because CreateParams turns it into the scroll bar styles that
  // CreateWidget reads for a new window.
  scrollBars_ = value;
  if (auto* w = dynamic_cast<QPlainTextEdit*>(WidgetIfAllocated())) {
    w->setHorizontalScrollBarPolicy(value == ssHorizontal || value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(value == ssVertical || value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // The alignment reaches the widget only in CreateWindowHandleDone, so a new window is needed.
  RecreateWnd();
}
