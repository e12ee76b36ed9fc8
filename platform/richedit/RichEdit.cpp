/*
 * Implements a rich text edit control around a QTextDocument that the control owns, so text,
 * formats and the selection exist with or without a window. The Qt editor, once created, shows
 * that same document, and sel_ is copied to it by PushSelection and back by its signals. Document
 * changes arrive in ContentsChanged, which finds links, refreshes the control's stored text and
 * raises the events; syncing_ and detecting_ hold back the echoes of the control's own steps.
 * Window messages, the Lines strings and the attribute objects are thin layers over the same
 * loading, selection and format methods.
 */
#include "platform/richedit/RichEdit.h"

#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextList>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gui/FontMapping.h"
#include "platform/gui/Printer.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WidgetSignals.h"
#include "platform/richedit/BulletSize.h"
#include "platform/richedit/RichText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

using namespace richtext;

namespace {

// RTF travels under both names: reading accepts either and prefers the first, copying writes the
// first only.
const char RtfMime[] = "text/rtf";
const char RtfMimeAlt[] = "application/rtf";
// Marks the links that DetectUrls made, so that a new scan takes back its own and leaves other
// anchors alone. The number must not clash with the other user properties set on character
// formats.
constexpr int AutoLinkProperty = QTextFormat::UserProperty + 10;

// Editor text: a lone CR breaks a line too.
QString ToQt(const String& text) {
  return detail::CrLfTextToQString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Text taken from a cursor's selection holds U+2029 and U+2028 where lines break, so both become
// line feeds before the conversion. The parameter is a copy because the replacement works in
// place.
String FromQt(QString text) {
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return detail::QStringToCrLfText(text);
}

// Red sits in the lowest byte, as in a COLORREF: red 255, green 128, blue 0 gives 0x0080FF. Alpha
// is dropped.
Cardinal ToRgb(const QColor& c) {
  return static_cast<Cardinal>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
// The reverse of ToRgb; bits above the low 24 are ignored.
QColor ToQColor(Cardinal rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

}  // namespace

bool IsRichEditClassName(const String& name) {
  return SameText(name, "RICHEDIT20A") || SameText(name, "RICHEDIT");
}

// --- the widget --------------------------------------------------------------------------

namespace detail {

// The Qt side of the control. QTextEdit does the editing, but the control is asked first about
// protected text, unwanted keys and pasted data, and is told of clicks on links. The document
// shown belongs to the control, not to this widget.
class TRichWidget : public TBridgedWidget<QTextEdit> {
 public:
  TRichWidget(TCustomRichEdit* edit, QWidget* parent) : TBridgedWidget(edit, parent), edit_(edit) {}
  using QTextEdit::setViewportMargins;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return TCustomRichEdit::CanInsertMime(source);
  }
  // Pastes and drops that come through Qt take the control's own path, so the read-only and
  // protection checks and the RTF reader apply to them too.
  void insertFromMimeData(const QMimeData* source) override { edit_->InsertMime(source); }
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    // An unwanted Tab or Enter is ignored rather than swallowed: Qt offers an ignored key event to
    // the parent widget.
    if ((key == Qt::Key_Tab && !edit_->wantTabs_) || ((key == Qt::Key_Return || key == Qt::Key_Enter) && !edit_->wantReturns_)) {
      e->ignore();
      return;
    }
    // Arrows and other keys that carry no text skip the protection check; Backspace and Delete are
    // named so that they count whatever text they carry.
    const bool edits = !e->text().isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (edits && !isReadOnly()) {
      const QTextCursor c = textCursor();
      int start = c.selectionStart(), end = c.selectionEnd();
      // With no selection the range has to cover the character the key removes: with the caret at
      // 5, Backspace asks about 4 to 5 and Delete about 5 to 6. At position 0 Backspace leaves the
      // range empty.
      if (start == end && key == Qt::Key_Backspace) start = std::max(0, start - 1);
      if (start == end && key == Qt::Key_Delete) ++end;
      if (!edit_->ProtectChange(start, end)) return;
    }
    QTextEdit::keyPressEvent(e);
  }
  // The right button's press and release reach the control as its messages already; the editor
  // does nothing more with them, so the control's own popup path (WM_RBUTTONUP, then
  // WM_CONTEXTMENU) shows its menu, once, and the editor's own menu never shows.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      e->accept();
      return;
    }
    QTextEdit::mousePressEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  // Bullets sized by their lines' biggest text, as the pages draw them; the formats stay.
  void paintEvent(QPaintEvent* e) override {
    // The base paint goes first, since the bullets it draws are the ones erased and drawn again
    // below.
    QTextEdit::paintEvent(e);
    QPainter painter(viewport());
    // Bullets are placed in document coordinates and the painter works in the viewport's. Scrolled
    // down by 300, the painter is moved up by 300 and the exposed rectangle down by 300, so that
    // clip and bullets agree.
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.translate(offset);
    richtext::RedrawBulletsSizedToFirstLines(painter, *document(), QRectF(e->rect()).translated(-offset),
                                             viewport()->palette().color(viewport()->backgroundRole()),
                                             palette().color(QPalette::Text));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      e->accept();
      return;
    }
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const QTextCursor c = cursorForPosition(e->position().toPoint());
    const QTextCharFormat f = c.charFormat();
    if (!f.isAnchor()) return;
    QTextBlock b = c.block();
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // A cursor reads the format of the character before it, so a position at the fragment's very
      // end still belongs to the fragment; hence both ends are inclusive. Comparing the targets
      // tells two adjoining links apart.
      if (frag.position() <= c.position() && c.position() <= frag.position() + frag.length() &&
          frag.charFormat().anchorHref() == f.anchorHref()) {
        edit_->LinkClicked(frag.position(), frag.position() + frag.length());
        return;
      }
    }
  }

 private:
  TCustomRichEdit* edit_;
};

}  // namespace detail

// --- Lines: the paragraphs ---------------------------------------------------------------

class TCustomRichEdit::TRichEditStrings : public TStrings {
 public:
  // Holds no lines of its own: each call reads or edits the control's document, and a line's index
  // is its block number.
  explicit TRichEditStrings(TCustomRichEdit* edit) : edit_(edit) {}
  void Clear() override { edit_->Clear(); }
  void Delete(int index) override {
    Check(index, GetCount() - 1);
    QTextDocument* doc = edit_->doc_.get();
    const QTextBlock b = doc->findBlockByNumber(index);
    QTextCursor c(doc);
    if (b.next().isValid()) {
      // From this paragraph's start to the next one's, so that its mark goes with it and no empty
      // line stays behind.
      c.setPosition(b.position());
      c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    } else {
      // The last paragraph has no usable mark after it, so the one before it goes instead. In
      // "ab", "cd" the second block starts at 3 with length 3: the range 2 to 5 is removed and
      // "ab" stays. The lower bound of 0 serves a document with a single paragraph.
      c.setPosition(std::max(0, b.position() - 1));
      c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    }
    edit_->BeginUpdate();
    c.removeSelectedText();
    edit_->EndUpdate();
  }
  void Insert(int index, const String& s) override {
    const int count = GetCount();
    Check(index, count);
    QTextDocument* doc = edit_->doc_.get();
    QTextCursor c(doc);
    const QString text = ToQt(s);
    edit_->BeginUpdate();
    if (index < count) {
      // The new text takes the start of the paragraph, and the break added after it pushes the old
      // paragraph down one line.
      c.setPosition(doc->findBlockByNumber(index).position());
      c.insertText(text + QLatin1Char('\n'));
    } else if (count < doc->blockCount()) {  // the last paragraph is the empty one after the final mark
      // With "a" and its mark there are two blocks but one line, so "b" goes into the empty last
      // block and gets a mark of its own. An empty document comes here too: one block, no lines.
      c.movePosition(QTextCursor::End);
      c.insertText(text + QLatin1Char('\n'));
    } else {
      // The last line has no mark yet, so the break goes in front: "a" followed by "b" without an
      // extra line at the end.
      c.movePosition(QTextCursor::End);
      c.insertText(QLatin1Char('\n') + text);
    }
    edit_->EndUpdate();
  }
  // Reads the stream to its end before the document is touched. RTF is recognised by its content,
  // unless plainText_ asks for the data to be taken literally.
  void LoadFromStream(TStream& stream) override {
    std::string data;
    char buffer[4096];
    for (Integer n; (n = stream.Read(buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<std::size_t>(n));
    edit_->LoadContent(data, !edit_->plainText_ && IsRtf(data));
  }
  void SaveToStream(TStream& stream) override {
    const std::string data = edit_->plainText_ ? std::string(edit_->Text()) : WriteRtf(*edit_->doc_);
    stream.Write(data.data(), static_cast<Integer>(data.size()));
  }

 protected:
  String Get(int index) const override {
    Check(index, GetCount() - 1);
    return FromQt(edit_->doc_->findBlockByNumber(index).text());
  }
  // A final empty paragraph (the one after the last paragraph mark) is no line.
  int GetCount() const override {
    const QTextDocument* doc = edit_->doc_.get();
    const int blocks = doc->blockCount();
    // A block's length counts its own mark, so an empty block has length 1. That makes an empty
    // document zero lines and "a" plus a mark one line.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
  }
  void Put(int index, const String& s) override {
    Check(index, GetCount() - 1);
    const QTextBlock b = edit_->doc_->findBlockByNumber(index);
    QTextCursor c(b);
    // Stops short of the paragraph mark, so the line is replaced without joining it to the next
    // one.
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    edit_->BeginUpdate();
    c.insertText(ToQt(s));
    edit_->EndUpdate();
  }
  // Text assigned here is loaded as plain even when it looks like RTF, unlike text that comes by
  // WMSetText or CMTextChanged.
  void SetTextStr(const String& text) override { edit_->LoadContent(std::string(text), false); }
  void SetUpdateState(bool) override {}

 private:
  // The highest index allowed is passed in because the callers differ: existing lines end at
  // GetCount() - 1, while Insert may also name GetCount() to append. With no lines the former is
  // -1, so each index throws.
  static void Check(int index, int last) {
    if (index < 0 || index > last) throw EStringListError(Format("List index out of bounds (%d)", index));
  }
  TCustomRichEdit* edit_;
};

// --- the control -------------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomMemo(AOwner),
      doc_(std::make_unique<QTextDocument>()),
      selAttributes_(std::make_unique<TTextAttributes>(this, atSelected)),
      defAttributes_(std::make_unique<TTextAttributes>(this, atDefaultText)),
      paragraph_(std::make_unique<TParaAttributes>(this)),
      lines_(std::make_unique<TRichEditStrings>(this)) {
  controlStyle_.Include(csCaptureMouse);
  doc_->setDefaultFont(MakeQFont(*Font()));
  // Being a cursor on the document, sel_ is moved along by Qt when text before it is inserted or
  // removed.
  sel_ = QTextCursor(doc_.get());
  doc_->documentLayout();  // the document reports changes only once it has a layout
  // The handler uses this control although the document is its context, so the destructor has to
  // cut the connection while the control is still whole.
  QObject::connect(doc_.get(), &QTextDocument::contentsChange, doc_.get(),
                   [this](int from, int removed, int added) {
                     // Any change, formatting included, makes the kept layout stale.
                     formatCache_.reset();
                     ContentsChanged(from, removed, added);
                   });
}

TCustomRichEdit::~TCustomRichEdit() {
  Destroying();
  DestroyHandle();
  // Comes after the window is gone and before the members are destroyed: the document must not
  // call ContentsChanged on a control that is being taken apart.
  QObject::disconnect(doc_.get(), nullptr, nullptr, nullptr);
}

void TCustomRichEdit::Publish(TPublisher<TCustomRichEdit>& p) {
  // The text is the document's, streamed through Lines.
  p.Property("Text", &TCustomRichEdit::Text, &TCustomRichEdit::SetText).Stored(false);
  p.Property("Lines", &TCustomRichEdit::Lines, &TCustomRichEdit::SetLines);
  p.Property("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText).Default(false);
  p.Property("ReadOnly", &TCustomRichEdit::ReadOnly, &TCustomRichEdit::SetReadOnly).Default(false);
  p.Property("MaxLength", &TCustomRichEdit::MaxLength, &TCustomRichEdit::SetMaxLength).Default(0);
  p.Property("HideSelection", &TCustomRichEdit::HideSelection, &TCustomRichEdit::SetHideSelection).Default(true);
  p.Property("HideScrollBars", &TCustomRichEdit::HideScrollBars, &TCustomRichEdit::SetHideScrollBars).Default(true);
  p.Property("WantTabs", &TCustomRichEdit::WantTabs, &TCustomRichEdit::SetWantTabs).Default(false);
  p.Property("WantReturns", &TCustomRichEdit::WantReturns, &TCustomRichEdit::SetWantReturns).Default(true);
  p.Property("WordWrap", &TCustomRichEdit::WordWrap, &TCustomRichEdit::SetWordWrap).Default(true);
  p.Property("ScrollBars", &TCustomRichEdit::ScrollBars, &TCustomRichEdit::SetScrollBars).Default(ssBoth);
  p.Property("OnChange", &TCustomRichEdit::OnChange);
  p.Property("OnSelectionChange", &TCustomRichEdit::OnSelectionChange);
  p.Property("OnProtectChange", &TCustomRichEdit::OnProtectChange);
  p.Property("OnResizeRequest", &TCustomRichEdit::OnResizeRequest);
}

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  // Goes straight to TWinControl, past TCustomMemo, so the memo's own window class and styles play
  // no part here.
  TWinControl::CreateParams(Params);
  Params.WinClassName = "RICHEDIT20A";
  Params.Style |= ES_MULTILINE;
  if (readOnly_) Params.Style |= ES_READONLY;
  // The style bit has the opposite sense to the property: it is set when the selection is to stay
  // visible without the focus.
  if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
}

QWidget* TCustomRichEdit::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  // The editor gets the control's document before the cursor, because sel_ is a cursor on that
  // document. Text and selection set before there was a window therefore show at once.
  widget_ = new detail::TRichWidget(this, ParentWidget);
  widget_->setFrameShape(QFrame::NoFrame);
  widget_->setDocument(doc_.get());
  widget_->setReadOnly(readOnly_);
  widget_->setTextCursor(sel_);
  // Called with their own current values: without a widget these setters only store, and now the
  // stored choice has to reach the editor.
  SetWordWrap(wordWrap_);
  SetScrollBars(scrollBars_);
  // Connected after the setup, so that handing over the document and cursor raises no selection
  // event. While syncing_ is set the move came from sel_ itself and must not be copied back.
  QObject::connect(widget_, &QTextEdit::cursorPositionChanged, widget_, [this] {
    if (syncing_) return;
    sel_ = widget_->textCursor();
    SelectionChange();
  });
  // A selection can change while the caret stays put, as when it is dropped at the caret's end, so
  // the cursor signal alone is not enough.
  QObject::connect(widget_, &QTextEdit::selectionChanged, widget_, [this] {
    if (syncing_) return;
    sel_ = widget_->textCursor();
    SelectionChange();
  });
  return widget_;
}

// Like the next three, goes straight to TWinControl, past whatever TCustomMemo does at the same
// point.
void TCustomRichEdit::CreateWindowHandleDone() { TWinControl::CreateWindowHandleDone(); }

void TCustomRichEdit::DoEnter() { TWinControl::DoEnter(); }

void TCustomRichEdit::WMKeyDown(TMessage& Message) { TWinControl::WMKeyDown(Message); }

void TCustomRichEdit::WMChar(TMessage& Message) { TWinControl::WMChar(Message); }

void TCustomRichEdit::DestroyWnd() {
  if (widget_) {
    // The signals are cut before the document is exchanged; otherwise the handlers would store a
    // cursor of the substitute document in sel_.
    detail::DisconnectAll(widget_);
    // The widget may outlive this control for a moment: it must not keep the document.
    widget_->setDocument(new QTextDocument(widget_));
    // From here on the widget counts as gone: the methods that need it test this pointer and work
    // on the document and sel_ alone, or do nothing.
    widget_ = nullptr;
  }
  TWinControl::DestroyWnd();
}

QTextEdit* TCustomRichEdit::Editor() const { return widget_; }

// Runs after each change of the document, whether typed, loaded, undone or only a change of
// format. Links are looked for even while syncing_ is set, so that loaded text gets them too; the
// rest is then skipped, because LoadContent does it once at the end.
void TCustomRichEdit::ContentsChanged(int from, int removed, int added) {
  formatCache_.reset();
  // DetectUrls sets formats, which reports a change again. Without this return it would call
  // itself from within its own scan.
  if (detecting_) return;
  // Takes the larger of the two lengths, and DetectUrls cuts the end back to the document.
  if (autoUrl_) DetectUrls(from, from + std::max(added, removed));
  if (syncing_) return;
  modified_ = true;
  SyncText();
  Change();
  if (OnResizeRequest) {
    const auto height = static_cast<Integer>(doc_->size().height());
    // The size is requested only when the height differs from the one last reported, so typing
    // within a line does not repeat the request.
    if (height != lastHeight_) {
      lastHeight_ = height;
      RequestSize(TRect{0, 0, Width(), height});
    }
  }
}

// Copies the document's text into the control's stored text. With syncing_ set, CMTextChanged
// returns at once; otherwise the plain copy would be loaded back and wipe out the formats. The
// former value is put back, not false, so a caller that was already syncing stays so.
void TCustomRichEdit::SyncText() {
  const bool was = syncing_;
  syncing_ = true;
  TControl::SetText(detail::DocumentText(*doc_));
  syncing_ = was;
}

// Fires only while its bit is set in eventMask_, which EMSetEventMask replaces as a whole.
// SelectionChange works the same way with its own bit.
void TCustomRichEdit::Change() {
  if (eventMask_ & ENM_CHANGE) OnChange.CallIfAssigned(this);
}

void TCustomRichEdit::SelectionChange() {
  if (eventMask_ & ENM_SELCHANGE) OnSelectionChange.CallIfAssigned(this);
}

void TCustomRichEdit::RequestSize(const TRect& Rect) { OnResizeRequest.CallIfAssigned(this, Rect); }

bool TCustomRichEdit::HasProtected(int start, int end) const {
  const int last = doc_->characterCount() - 1;
  if (start == end) {
    // Typing inside a protected run (protected on both sides) changes it.
    if (start <= 0 || start >= last) return false;
    // A cursor reads the character before it: at 5 the first reads character 4, and the second, at
    // 6, reads character 5. Both must be protected, so typing at the edge of a protected run is
    // allowed.
    QTextCursor before(doc_.get()), after(doc_.get());
    before.setPosition(start);
    after.setPosition(start + 1);
    return before.charFormat().boolProperty(ProtectedProperty) && after.charFormat().boolProperty(ProtectedProperty);
  }
  // The range is half-open: a protected run that ends at start or begins at end is not touched by
  // the change.
  for (QTextBlock b = doc_->findBlock(start); b.isValid() && b.position() < end; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.position() < end && f.position() + f.length() > start && f.charFormat().boolProperty(ProtectedProperty))
        return true;
    }
  return false;
}

// Tells whether a change of this range may go ahead. Outside updates, protected text is refused by
// default: allow starts as false, so without the event bit or a handler the answer is no.
bool TCustomRichEdit::ProtectChange(Integer StartPos, Integer EndPos) {
  if (updating_ > 0 || !HasProtected(StartPos, EndPos)) return true;
  bool allow = false;
  if (eventMask_ & ENM_PROTECTED) OnProtectChange.CallIfAssigned(this, StartPos, EndPos, allow);
  return allow;
}

void TCustomRichEdit::LinkClicked(Integer start, Integer end) {
  // Needs a parent as well as the event bit, since the notification goes to the parent.
  if (!(eventMask_ & ENM_LINK) || !Parent()) return;
  ENLINK link;
  link.nmhdr.hwndFrom = Handle();
  link.nmhdr.code = EN_LINK;
  link.msg = WM_LBUTTONUP;
  link.chrg.cpMin = start;
  link.chrg.cpMax = end;
  // The record lives on this stack frame, so the receiver may use the pointer only during the
  // call.
  Parent()->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
}

// Works on whole paragraphs: each one touched by the range loses its automatic links and is
// searched afresh. So a link follows its text when characters are added to it, and ends when its
// prefix is broken.
void TCustomRichEdit::DetectUrls(int from, int to) {
  // Built once and kept. A match runs from its prefix, in any letter case, to the next whitespace,
  // angle bracket or double quote.
  static const QRegularExpression url(QStringLiteral(R"((?:https?://|ftp://|mailto:|www\.)[^\s<>"]+)"),
                                      QRegularExpression::CaseInsensitiveOption);
  detecting_ = true;
  QTextBlock b = doc_->findBlock(from);
  // A position past the end has no block, and the loop would then never meet its last one and run
  // to the end of the document. Hence the bound at the last position.
  const QTextBlock last = doc_->findBlock(std::min(to, doc_->characterCount() - 1));
  for (; b.isValid(); b = b.next()) {
    QTextCursor c(doc_.get());
    // Links found earlier in the paragraph are found again.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Anchors without the mark came from the content itself and keep their format in this step.
      if (!f.charFormat().boolProperty(AutoLinkProperty)) continue;
      c.setPosition(f.position());
      c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
      // A merge can overwrite properties but not remove them, so the old link is switched off with
      // explicit false and empty values.
      QTextCharFormat plain;
      plain.setAnchor(false);
      plain.setAnchorHref(QString());
      plain.setProperty(AutoLinkProperty, false);
      plain.setFontUnderline(false);
      c.mergeCharFormat(plain);
    }
    auto matches = url.globalMatch(b.text());
    while (matches.hasNext()) {
      const auto m = matches.next();
      // Matches count from the paragraph's start, cursors from the document's: a match from 4 to
      // 17 in a paragraph at 100 covers 104 to 117.
      c.setPosition(b.position() + static_cast<int>(m.capturedStart()));
      c.setPosition(b.position() + static_cast<int>(m.capturedEnd()), QTextCursor::KeepAnchor);
      QTextCharFormat link;
      link.setAnchor(true);
      link.setAnchorHref(m.captured());
      link.setFontUnderline(true);
      link.setProperty(AutoLinkProperty, true);
      c.mergeCharFormat(link);
    }
    // Tested after the work, so that the last paragraph is searched too.
    if (b == last) break;
  }
  detecting_ = false;
}

void TCustomRichEdit::CMTextChanged(TMessage&) {
  // This is the control's own copy from SyncText coming back; the document already has the text.
  if (syncing_) return;
  // Text set by the program: RTF when it is RTF, else plain text.
  const std::string data(Text());
  LoadContent(data, IsRtf(data));
}

// Text without a font of its own takes the control's: a new font redraws it.
void TCustomRichEdit::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  doc_->setDefaultFont(MakeQFont(*Font()));
}

// Replaces the whole content and leaves the control unmodified, with the caret at the start.
// Setting the text, Clear, loading a stream into Lines and streaming in without a selection all
// end here.
void TCustomRichEdit::LoadContent(const std::string& data, bool rtf) {
  BeginUpdate();
  // Keeps the single steps below from marking the text modified or raising events one by one;
  // SyncText and Change follow once the new content is complete.
  syncing_ = true;
  doc_->clear();
  doc_->setDefaultFont(MakeQFont(*Font()));
  // Data that was taken for RTF but cannot be read is shown as plain text instead of leaving the
  // control empty.
  if (!rtf || !LoadRtf(data, *doc_)) doc_->setPlainText(ToQt(String(data)));
  syncing_ = false;
  EndUpdate();
  SyncText();
  // Reset before Change, so that a handler already sees the fresh content as unmodified.
  modified_ = false;
  // A new cursor drops the old selection and stands at position 0.
  sel_ = QTextCursor(doc_.get());
  PushSelection();
  Change();
}

// Puts text in place of the selection and answers false only when the protection refuses. It does
// not look at readOnly_, so the program can still change a read-only text; the user's paths check
// that themselves.
bool TCustomRichEdit::ReplaceSelection(const QString& text) {
  if (!ProtectChange(sel_.selectionStart(), sel_.selectionEnd())) return false;
  QString insert = text;
  if (maxLength_ > 0) {
    // The character count includes the final mark, hence the 1 taken off, and the selection is
    // about to go. With a limit of 10, 8 characters and 3 of them selected, the room is 10 - (8 -
    // 3) = 5. Text already over the limit gives a negative room, which counts as 0.
    const int room = maxLength_ - (doc_->characterCount() - 1 - (sel_.selectionEnd() - sel_.selectionStart()));
    insert.truncate(std::max(0, room));
  }
  sel_.insertText(insert);
  PushSelection();
  return true;
}

// A negative or too large end means the end of the text, so 0 and -1 select everything. An end
// below the start is not swapped: the caret then stands before the anchor, and SelStart still
// gives the lower of the two.
void TCustomRichEdit::SetSelection(int start, int end) {
  const int last = doc_->characterCount() - 1;
  if (start < 0) start = end = sel_.selectionStart();  // -1: no selection, the caret stays
  if (end < 0 || end > last) end = last;
  start = std::clamp(start, 0, last);
  sel_.setPosition(start);
  sel_.setPosition(end, QTextCursor::KeepAnchor);
  PushSelection();
  // PushSelection silences the widget's signals, and without a window there are none, so the event
  // is raised here.
  SelectionChange();
}

void TCustomRichEdit::PushSelection() {
  if (!widget_) return;
  // The widget answers a new cursor with its signals; the flag keeps their handlers from copying
  // it back and raising the event.
  syncing_ = true;
  widget_->setTextCursor(sel_);
  syncing_ = false;
}

Integer TCustomRichEdit::SelStart() const { return sel_.selectionStart(); }
// Collapses the selection to the new position, so a caller that wants a range sets the start first
// and the length after it.
void TCustomRichEdit::SetSelStart(Integer value) { SetSelection(value, value); }
Integer TCustomRichEdit::SelLength() const { return sel_.selectionEnd() - sel_.selectionStart(); }
// A negative length becomes 0: from position 0, an end of -1 would otherwise select up to the end
// of the text.
void TCustomRichEdit::SetSelLength(Integer value) { SetSelection(SelStart(), SelStart() + std::max<Integer>(value, 0)); }
String TCustomRichEdit::SelText() const { return FromQt(sel_.selectedText()); }
void TCustomRichEdit::SetSelText(const String& value) { ReplaceSelection(ToQt(value)); }
void TCustomRichEdit::SelectAll() { SetSelection(0, -1); }

void TCustomRichEdit::Clear() { LoadContent(std::string(), false); }

void TCustomRichEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  if (widget_) widget_->setReadOnly(value);
}

void TCustomRichEdit::SetHideScrollBars(bool value) {
  // The setting has no counterpart in the widget; it only changes the policies SetScrollBars
  // picks, so these are applied again.
  hideScrollBars_ = value;
  SetScrollBars(scrollBars_);
}

void TCustomRichEdit::SetWordWrap(bool value) {
  wordWrap_ = value;
  if (widget_) widget_->setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  if (!widget_) return;
  // For a direction that value includes, hideScrollBars_ chooses between a bar that comes when
  // needed and one that is always there. A direction not included has no bar at all.
  const Qt::ScrollBarPolicy shown = hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  widget_->setHorizontalScrollBarPolicy(value == ssHorizontal || value == ssBoth ? shown : Qt::ScrollBarAlwaysOff);
  widget_->setVerticalScrollBarPolicy(value == ssVertical || value == ssBoth ? shown : Qt::ScrollBarAlwaysOff);
}

// Answers the match's start position, or -1 when there is none or the search text is empty. A
// negative Length searches to the end of the text.
Integer TCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) {
  if (SearchStr.empty()) return -1;
  QTextDocument::FindFlags flags;
  for (TSearchType t : Options) {
    if (t == stWholeWord) flags |= QTextDocument::FindWholeWords;
    if (t == stMatchCase) flags |= QTextDocument::FindCaseSensitively;
  }
  const int last = doc_->characterCount() - 1;
  const int end = Length < 0 ? last : std::min<int>(last, StartPos + Length);
  QTextCursor from(doc_.get());
  from.setPosition(std::clamp<int>(StartPos, 0, last));
  const QTextCursor found = doc_->find(ToQt(SearchStr), from, flags);
  // The document's search knows no end, so a match that reaches past it is dropped afterwards: 10
  // characters from position 5 accept a match ending at 15 and refuse one ending at 16. The match
  // found is the nearest, so no later one could fit either.
  if (found.isNull() || found.selectionEnd() > end) return -1;
  return found.selectionStart();
}

bool TCustomRichEdit::CanInsertMime(const QMimeData* data) {
  if (!data) return false;
  if (data->hasText() || data->hasHtml() || data->hasFormat(RtfMime) || data->hasFormat(RtfMimeAlt)) return true;
  // Vector pictures (metafiles, SVG) may be pasted; a bitmap alone may not.
  for (const QString& f : data->formats())
    if (f.contains(QLatin1String("metafile"), Qt::CaseInsensitive) || f == QLatin1String("image/svg+xml")) return true;
  return false;
}

// Tries the offered formats in order: RTF for its formatting, then plain text, then HTML.
// Read-only and protected text are refused before the data is looked at.
void TCustomRichEdit::InsertMime(const QMimeData* data) {
  if (readOnly_ || !CanInsertMime(data)) return;
  if (!ProtectChange(sel_.selectionStart(), sel_.selectionEnd())) return;
  // When neither name is offered this ends up as the second one, and the test below then fails for
  // it.
  const QString rtfFormat = data->hasFormat(RtfMime) ? RtfMime : RtfMimeAlt;
  if (data->hasFormat(rtfFormat)) {
    const QByteArray rtf = data->data(rtfFormat);
    TRtfReadOptions options;
    if (ReadRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())), sel_, options)) {
      PushSelection();
      return;
    }
  }
  // Through ReplaceSelection the plain text also obeys maxLength_.
  if (data->hasText()) ReplaceSelection(data->text());
  else if (data->hasHtml()) {
    sel_.insertFragment(QTextDocumentFragment::fromHtml(data->html()));
    PushSelection();
  }
}

bool TCustomRichEdit::CanPaste() const { return CanInsertMime(QGuiApplication::clipboard()->mimeData()); }

void TCustomRichEdit::CopyToClipboard() {
  // Copying nothing leaves the clipboard as it was.
  if (!sel_.hasSelection()) return;
  auto* data = new QMimeData;
  // Offered along with the RTF below, for programs that take plain text only.
  data->setText(sel_.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
  const std::string rtf = WriteRtf(*doc_, sel_.selectionStart(), sel_.selectionEnd());
  data->setData(RtfMime, QByteArray(rtf.data(), static_cast<qsizetype>(rtf.size())));
  // The clipboard takes over the object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

void TCustomRichEdit::CutToClipboard() {
  // The protection is asked before the copy, so a refused cut leaves the clipboard alone as well.
  if (readOnly_ || !ProtectChange(sel_.selectionStart(), sel_.selectionEnd())) return;
  CopyToClipboard();
  // Inserting an empty text removes the selection.
  ReplaceSelection(QString());
}

void TCustomRichEdit::PasteFromClipboard() { InsertMime(QGuiApplication::clipboard()->mimeData()); }

void TCustomRichEdit::Undo() {
  // The document sets the cursor it is given to the place of the change undone, which then becomes
  // the selection shown.
  doc_->undo(&sel_);
  PushSelection();
}
void TCustomRichEdit::Redo() {
  doc_->redo(&sel_);
  PushSelection();
}
bool TCustomRichEdit::CanUndo() const { return doc_->isUndoAvailable(); }
bool TCustomRichEdit::CanRedo() const { return doc_->isRedoAvailable(); }
void TCustomRichEdit::ClearUndo() { doc_->clearUndoRedoStacks(); }

// Prints the document page by page: the target area is turned into twips, the paginator finds the
// first character of each page, and each page is drawn up to the start of the next.
void TCustomRichEdit::Print(const String& Caption) {
  TPrinter* printer = Printer();
  printer->SetTitle(Caption);
  printer->BeginDoc();
  TCanvas* canvas = printer->Canvas();
  QPainter* painter = canvas->Painter();
  const double dpiX = painter ? painter->device()->logicalDpiX() : 96;
  const double dpiY = painter ? painter->device()->logicalDpiY() : 96;
  // A page rectangle without width or height counts as not set, and the whole page is used.
  const TRect area = pageRect_.Right > pageRect_.Left && pageRect_.Bottom > pageRect_.Top
                         ? pageRect_
                         : TRect{0, 0, printer->PageWidth(), printer->PageHeight()};
  // The paginator measures in twips, 1440 to the inch: 4800 pixels at 600 dpi are 4800 * 1440 /
  // 600 = 11520 twips, or 8 inches. The two directions are scaled apart because a printer's
  // resolutions may differ.
  const QRect twips(static_cast<int>(area.Left * 1440 / dpiX), static_cast<int>(area.Top * 1440 / dpiY),
                    static_cast<int>((area.Right - area.Left) * 1440 / dpiX),
                    static_cast<int>((area.Bottom - area.Top) * 1440 / dpiY));
  TRichPaginator pages(*doc_);
  const std::vector<int> starts = pages.PageStarts(twips.width(), twips.height());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // BeginDoc has already opened the first page.
    if (i > 0) printer->NewPage();
    // The last page has no successor to end it; -1 lets it run to the end of the text.
    const int end = i + 1 < starts.size() ? starts[i + 1] : -1;
    pages.Draw(*printer->Canvas(), twips, starts[i], end);
  }
  printer->EndDoc();
}

TPoint TCustomRichEdit::PosFromChar(Integer index) const {
  // An index outside the text answers -1, -1. The position after the last character is still
  // valid.
  if (index < 0 || index > doc_->characterCount() - 1) return TPoint{-1, -1};
  QTextCursor c(doc_.get());
  c.setPosition(index);
  if (widget_) {
    const QRect r = widget_->cursorRect(c);
    return TPoint{r.left(), r.top()};
  }
  // Without a window the place comes from the document's own layout, in document coordinates and
  // with no scrolling taken off.
  const QTextBlock b = c.block();
  const QTextLayout* layout = b.layout();
  const QRectF br = doc_->documentLayout()->blockBoundingRect(b);
  const QTextLine line = layout->lineForTextPosition(index - b.position());
  // When the layout has no line for the position, the paragraph's corner stands in for it.
  if (!line.isValid()) return TPoint{static_cast<Integer>(br.left()), static_cast<Integer>(br.top())};
  // The line counts characters from the paragraph's start and its height from the paragraph's top,
  // so the index is made relative and the corner is added.
  return TPoint{static_cast<Integer>(br.left() + line.cursorToX(index - b.position())),
                static_cast<Integer>(br.top() + line.y())};
}

Integer TCustomRichEdit::CharFromPos(TPoint point) const {
  if (widget_) return widget_->cursorForPosition(QPoint(point.X, point.Y)).position();
  // A fuzzy hit gives the nearest position for a point beside the text, where an exact one would
  // give -1.
  return doc_->documentLayout()->hitTest(QPointF(point.X, point.Y), Qt::FuzzyHit);
}

Integer TCustomRichEdit::FirstVisibleLine() const {
  if (!widget_) return 0;
  // Counts paragraphs, not wrapped lines: a long paragraph scrolled half out of view is still the
  // first visible one.
  return widget_->cursorForPosition(QPoint(0, 0)).blockNumber();
}

void TCustomRichEdit::ScrollPage(bool down) {
  if (!widget_) return;
  widget_->verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd
                                                   : QAbstractSlider::SliderPageStepSub);
}

// --- formats -----------------------------------------------------------------------------

CHARFORMAT2 TCustomRichEdit::GetCharFormat(bool selection) const {
  // For the default format this stays empty, so the tests below fall through to the document's
  // default font.
  QTextCharFormat f;
  if (selection) {
    QTextCursor c = sel_;
    // A cursor reads the character before it, so it goes one past the start: for a selection from
    // 5 to 9 it stands at 6 and reads character 5. A selection of mixed formats is thus described
    // by its first character. The move is made on a copy, and sel_ stays.
    if (c.hasSelection()) c.setPosition(c.selectionStart() + 1);
    f = c.charFormat();
  }
  const QFont base = doc_->defaultFont();
  CHARFORMAT2 cf;
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE |
              CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BACKCOLOR;
  // The record has one bit for bold, so weights from DemiBold up count as bold. A run that says
  // nothing about its weight takes the default font's.
  const bool bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
  const bool italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base.italic();
  if (bold) cf.dwEffects |= CFE_BOLD;
  if (italic) cf.dwEffects |= CFE_ITALIC;
  // The default font decides only when the run is silent: a run that turns underlining off
  // explicitly stays without it. Strikeout follows the same rule.
  if (f.fontUnderline() || (!f.hasProperty(QTextFormat::TextUnderlineStyle) && base.underline())) cf.dwEffects |= CFE_UNDERLINE;
  if (f.fontStrikeOut() || (!f.hasProperty(QTextFormat::FontStrikeOut) && base.strikeOut())) cf.dwEffects |= CFE_STRIKEOUT;
  if (f.boolProperty(ProtectedProperty)) cf.dwEffects |= CFE_PROTECTED;
  if (f.isAnchor()) cf.dwEffects |= CFE_LINK;
  // The control's font gives the default its size in pixels, which has no point size: read back
  // in whole points as the font's own Size reads it.
  const Integer pixelsPerInch = std::max<Integer>(Font()->PixelsPerInch(), 1);
  // A default font of 13 pixels at 96 pixels per inch is 13 * 72 / 96 = 9.75, read as 10 points.
  const double basePoints = base.pointSizeF() > 0   ? base.pointSizeF()
                            : base.pixelSize() > 0 ? static_cast<double>(std::lround(base.pixelSize() * 72.0 / pixelsPerInch))
                                                   : 0;
  const double points = f.fontPointSize() > 0 ? f.fontPointSize() : basePoints;
  // Heights are in twips, 20 to the point: 10.5 points give 210.
  cf.yHeight = static_cast<std::int32_t>(std::lround(points * 20));
  if (f.hasProperty(QTextFormat::ForegroundBrush)) cf.crTextColor = ToRgb(f.foreground().color());
  else cf.dwEffects |= CFE_AUTOCOLOR;
  if (f.hasProperty(QTextFormat::BackgroundBrush)) cf.crBackColor = ToRgb(f.background().color());
  else cf.dwEffects |= CFE_AUTOBACKCOLOR;
  const QStringList families = f.fontFamilies().toStringList();
  const String face = detail::QStringToCp1252(families.isEmpty() ? base.family() : families.front());
  // A longer name is cut so that the field's last byte is left for the terminator.
  std::strncpy(cf.szFaceName, face.c_str(), sizeof cf.szFaceName - 1);
  cf.bCharSet = static_cast<Byte>(f.intProperty(CharsetProperty));
  cf.wWeight = bold ? 700 : 400;
  return cf;
}

// Builds a format of just the attributes named in dwMask and merges it into the whole text, the
// selection or the default font, depending on scope. What the mask leaves out stays as it was.
void TCustomRichEdit::SetCharFormat(WPARAM scope, const CHARFORMAT2& cf) {
  QTextCharFormat f;
  const Cardinal m = cf.dwMask;
  if (m & CFM_BOLD) f.setFontWeight(cf.dwEffects & CFE_BOLD ? QFont::Bold : QFont::Normal);
  if (m & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
  if (m & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
  if (m & CFM_STRIKEOUT) f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  if (m & CFM_PROTECTED) f.setProperty(ProtectedProperty, (cf.dwEffects & CFE_PROTECTED) != 0);
  // A height of zero or less is ignored here and for the default font below.
  if ((m & CFM_SIZE) && cf.yHeight > 0) f.setFontPointSize(cf.yHeight / 20.0);
  if (m & CFM_FACE) {
    // The name may fill its field with no terminator, so the length is bounded by the field.
    const std::size_t n = strnlen(cf.szFaceName, sizeof cf.szFaceName);
    f.setFontFamilies({detail::Cp1252ToQString(String(cf.szFaceName, n))});
  }
  if (m & CFM_CHARSET) f.setProperty(CharsetProperty, static_cast<int>(cf.bCharSet));
  if (m & CFM_COLOR) {
    // A merge cannot remove a colour, only overwrite it, so an empty brush goes in now and the
    // loop at the end takes the property out.
    if (cf.dwEffects & CFE_AUTOCOLOR) f.setForeground(QBrush());
    else f.setForeground(ToQColor(cf.crTextColor));
  }
  if (m & CFM_BACKCOLOR) {
    if (cf.dwEffects & CFE_AUTOBACKCOLOR) f.setBackground(QBrush());
    else f.setBackground(ToQColor(cf.crBackColor));
  }
  if (scope & SCF_ALL) {
    // A cursor of its own, so that formatting the whole text does not change the user's selection.
    QTextCursor all(doc_.get());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(f);
  } else if (scope & SCF_SELECTION) {
    // With nothing selected this sets the format at the caret for the text typed next, and
    // PushSelection hands the cursor to the editor with it.
    sel_.mergeCharFormat(f);
  } else {
    // The default: the font new text gets, and every run that sets nothing of its own.
    QFont base = doc_->defaultFont();
    if (m & CFM_FACE) base.setFamily(f.fontFamilies().toStringList().value(0));
    if ((m & CFM_SIZE) && cf.yHeight > 0) base.setPointSizeF(cf.yHeight / 20.0);
    if (m & CFM_BOLD) base.setBold(cf.dwEffects & CFE_BOLD);
    if (m & CFM_ITALIC) base.setItalic(cf.dwEffects & CFE_ITALIC);
    doc_->setDefaultFont(base);
    // A font has no place for colour, protection or charset. In an empty document the caret takes
    // them, so that the first text typed has them.
    if (doc_->isEmpty()) sel_.mergeCharFormat(f);
  }
  // Brushes cleared by "automatic" must go, not stay as an empty brush.
  if ((m & (CFM_COLOR | CFM_BACKCOLOR)) && (cf.dwEffects & (CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR))) {
    QTextCursor range = sel_;
    if (scope & SCF_ALL) range.select(QTextCursor::Document);
    const int start = range.selectionStart(), end = range.selectionEnd();
    for (QTextBlock b = doc_->findBlock(start); b.isValid() && b.position() <= end; b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        // A fragment that reaches beyond the range is cut to it: for one from 10 to 30 and a range
        // from 20 to 25, only 20 to 25 changes.
        const int s = std::max(frag.position(), start), e = std::min(frag.position() + frag.length(), end);
        if (s >= e) continue;
        QTextCharFormat g = frag.charFormat();
        if ((m & CFM_COLOR) && (cf.dwEffects & CFE_AUTOCOLOR)) g.clearProperty(QTextFormat::ForegroundBrush);
        if ((m & CFM_BACKCOLOR) && (cf.dwEffects & CFE_AUTOBACKCOLOR)) g.clearProperty(QTextFormat::BackgroundBrush);
        QTextCursor c(doc_.get());
        c.setPosition(s);
        c.setPosition(e, QTextCursor::KeepAnchor);
        // Replaces the format instead of merging, which is what lets a property go. Starting from
        // the fragment's own format keeps everything else.
        c.setCharFormat(g);
      }
  }
  PushSelection();
}

// Describes the paragraph that holds the caret, even when the selection spans several.
PARAFORMAT2 TCustomRichEdit::GetParaFormat() const {
  const QTextBlock b = sel_.block();
  const QTextBlockFormat f = b.blockFormat();
  PARAFORMAT2 pf;
  pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING |
              PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING | PFM_NUMBERINGTAB;
  // Qt counts the first line from the left margin. The record counts the first line from the edge
  // and the other lines from the first. A margin of 720 twips with a text indent of -360 gives an
  // offset of 360 and a start indent of 360.
  const int left = UnitsToTwips(f.leftMargin()), indent = UnitsToTwips(f.textIndent());
  pf.dxOffset = -indent;
  pf.dxStartIndent = left + indent;
  pf.dxRightIndent = UnitsToTwips(f.rightMargin());
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  pf.wAlignment = (a & Qt::AlignHCenter) ? PFA_CENTER : (a & Qt::AlignRight) ? PFA_RIGHT : (a & Qt::AlignJustify) ? PFA_JUSTIFY : PFA_LEFT;
  const auto tabs = f.tabPositions();
  // The record has room for MAX_TAB_STOPS stops; further ones are not reported.
  pf.cTabCount = static_cast<std::int16_t>(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < pf.cTabCount; ++i) pf.rgxTabs[i] = UnitsToTwips(tabs[i].position);
  // A paragraph in a list of whatever style reads as a bullet.
  pf.wNumbering = b.textList() ? PFN_BULLET : 0;
  pf.wNumberingTab = static_cast<Word>(f.hasProperty(NumberingTabProperty) ? f.intProperty(NumberingTabProperty) : 0);
  pf.dySpaceBefore = UnitsToTwips(f.topMargin());
  pf.dySpaceAfter = UnitsToTwips(f.bottomMargin());
  switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: {
      // One and a half and double spacing have rules of their own. Other values use rule 5,
      // counted in twentieths of a line: 115 percent gives 115 * 20 / 100 = 23. At 100 percent the
      // record keeps its initial rule.
      const double h = f.lineHeight();
      if (h == 150) pf.bLineSpacingRule = 1;
      else if (h == 200) pf.bLineSpacingRule = 2;
      else if (h != 100) {
        pf.bLineSpacingRule = 5;
        pf.dyLineSpacing = static_cast<std::int32_t>(std::lround(h * 20 / 100));
      }
      break;
    }
    case QTextBlockFormat::MinimumHeight:
      pf.bLineSpacingRule = 3;
      pf.dyLineSpacing = UnitsToTwips(f.lineHeight());
      break;
    case QTextBlockFormat::FixedHeight:
      pf.bLineSpacingRule = 4;
      pf.dyLineSpacing = UnitsToTwips(f.lineHeight());
      break;
    default: break;
  }
  return pf;
}

// Applies the fields named in dwMask to each paragraph the selection touches. Each one starts from
// its own format, so what the mask leaves out may differ from paragraph to paragraph and stays so.
void TCustomRichEdit::SetParaFormat(const PARAFORMAT2& pf) {
  const Cardinal m = pf.dwMask;
  const int start = sel_.selectionStart(), end = sel_.selectionEnd();
  QTextCursor c(doc_.get());
  // Groups the changes of all the paragraphs into one undo step.
  c.beginEditBlock();
  // The end is inclusive, so an empty selection still covers the caret's paragraph.
  for (QTextBlock b = doc_->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
    QTextBlockFormat f = b.blockFormat();
    // Turns Qt's margins back into the record's pair, changes the masked parts and writes both
    // margins anew. They depend on each other: with start and offset both 360, a new start of 0
    // alone makes the left margin 360 and keeps the text indent at -360.
    int offset = -UnitsToTwips(f.textIndent());
    int startIndent = UnitsToTwips(f.leftMargin()) - offset;
    if (m & PFM_STARTINDENT) startIndent = pf.dxStartIndent;
    // Moves the indent by the given amount instead of setting it, so paragraphs with different
    // indents keep their distance from each other.
    if (m & PFM_OFFSETINDENT) startIndent += pf.dxStartIndent;
    if (m & PFM_OFFSET) offset = pf.dxOffset;
    // A first line hanging out further than the indent allows would give a negative margin; it is
    // held at 0.
    f.setLeftMargin(TwipsToUnits(std::max(0, startIndent + offset)));
    f.setTextIndent(TwipsToUnits(-offset));
    if (m & PFM_RIGHTINDENT) f.setRightMargin(TwipsToUnits(pf.dxRightIndent));
    if (m & PFM_ALIGNMENT)
      f.setAlignment(pf.wAlignment == PFA_CENTER ? Qt::AlignHCenter : pf.wAlignment == PFA_RIGHT ? Qt::AlignRight
                     : pf.wAlignment == PFA_JUSTIFY ? Qt::AlignJustify : Qt::AlignLeft);
    if (m & PFM_TABSTOPS) {
      // The low 24 bits of a stop are its position. Its alignment and leader, in the high byte,
      // are dropped, and each stop becomes a left tab. The new list replaces the old one as a
      // whole.
      QList<QTextOption::Tab> tabs;
      for (int i = 0; i < std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS); ++i)
        tabs.append(QTextOption::Tab(TwipsToUnits(pf.rgxTabs[i] & 0xFFFFFF), QTextOption::LeftTab));
      f.setTabPositions(tabs);
    }
    if (m & PFM_SPACEBEFORE) f.setTopMargin(TwipsToUnits(pf.dySpaceBefore));
    if (m & PFM_SPACEAFTER) f.setBottomMargin(TwipsToUnits(pf.dySpaceAfter));
    if (m & PFM_NUMBERINGTAB) f.setProperty(NumberingTabProperty, static_cast<int>(pf.wNumberingTab));
    if (m & PFM_LINESPACING) {
      switch (pf.bLineSpacingRule) {
        case 1: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case 2: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
        case 3: f.setLineHeight(TwipsToUnits(pf.dyLineSpacing), QTextBlockFormat::MinimumHeight); break;
        case 4: f.setLineHeight(TwipsToUnits(pf.dyLineSpacing), QTextBlockFormat::FixedHeight); break;
        // Twentieths of a line back to percent: 23 gives 23 * 100 / 20 = 115, the counterpart of
        // the reading in GetParaFormat.
        case 5: f.setLineHeight(pf.dyLineSpacing * 100.0 / 20, QTextBlockFormat::ProportionalHeight); break;
        default: f.setLineHeight(100, QTextBlockFormat::ProportionalHeight); break;
      }
    }
    c.setPosition(b.position());
    c.setBlockFormat(f);
    if (m & PFM_NUMBERING) {
      QTextList* list = b.textList();
      // A new bullet joins the disc list of the paragraph above, so bullets set one after another
      // form one list. A paragraph already in a list is left in it.
      if (pf.wNumbering == PFN_BULLET && !list) {
        const QTextBlock prev = b.previous();
        if (prev.isValid() && prev.textList() && prev.textList()->format().style() == QTextListFormat::ListDisc) {
          prev.textList()->add(b);
        } else {
          QTextListFormat lf;
          lf.setStyle(QTextListFormat::ListDisc);
          // The list adds no indent of its own, as the paragraph's margins already say where the
          // text stands.
          lf.setIndent(0);
          c.createList(lf);
        }
      } else if (pf.wNumbering != PFN_BULLET && list) {
        list->remove(b);
        // The format read before still names the list: written back as it was, it would
        // put the paragraph into the list again.
        f.clearProperty(QTextFormat::ObjectIndex);
        c.setBlockFormat(f);
      }
    }
    if (b.position() + b.length() > end) break;
  }
  c.endEditBlock();
}

// --- messages ----------------------------------------------------------------------------

void TCustomRichEdit::EMGetSel(TMessage& Message) {
  // Either pointer may be null; the result carries both ends in any case.
  if (Message.WParam) *reinterpret_cast<Cardinal*>(Message.WParam) = static_cast<Cardinal>(SelStart());
  if (Message.LParam) *reinterpret_cast<Cardinal*>(Message.LParam) = static_cast<Cardinal>(SelStart() + SelLength());
  Message.Result = MakeLParam(SelStart(), SelStart() + SelLength());
}

void TCustomRichEdit::EMSetSel(TMessage& Message) {
  // The casts keep a -1 negative, and SetSelection gives it its meaning: as the end it selects to
  // the end of the text, as the start it drops the selection.
  SetSelection(static_cast<int>(Message.WParam), static_cast<int>(Message.LParam));
}

void TCustomRichEdit::EMExGetSel(TMessage& Message) {
  auto* r = reinterpret_cast<CHARRANGE*>(Message.LParam);
  if (r) *r = CHARRANGE{SelStart(), SelStart() + SelLength()};
}

void TCustomRichEdit::EMExSetSel(TMessage& Message) {
  const auto* r = reinterpret_cast<const CHARRANGE*>(Message.LParam);
  // A null range changes nothing, and the result is then the end of the present selection.
  if (r) SetSelection(r->cpMin, r->cpMax);
  Message.Result = SelStart() + SelLength();
}

void TCustomRichEdit::EMReplaceSel(TMessage& Message) {
  const char* text = reinterpret_cast<const char*>(Message.LParam);
  // A null text counts as empty and so removes the selection.
  ReplaceSelection(ToQt(text ? String(text) : String()));
}

void TCustomRichEdit::EMGetSelText(TMessage& Message) {
  const String text = FromQt(sel_.selectedText());
  if (auto* buffer = reinterpret_cast<char*>(Message.LParam)) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
  }
  Message.Result = static_cast<LRESULT>(text.size());
}

void TCustomRichEdit::EMGetTextRange(TMessage& Message) {
  auto* r = reinterpret_cast<TEXTRANGEA*>(Message.LParam);
  if (!r || !r->lpstrText) return;
  const int last = doc_->characterCount() - 1;
  const int start = std::clamp<int>(r->chrg.cpMin, 0, last);
  // A negative cpMax reads to the end of the text, and an end below the start is raised to it,
  // which gives an empty range.
  const int end = r->chrg.cpMax < 0 ? last : std::clamp<int>(r->chrg.cpMax, start, last);
  QTextCursor c(doc_.get());
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  // A paragraph mark takes one position in the document and comes out as one CR, so marks do not
  // shift the buffer against the positions.
  String text = detail::QStringToCp1252(c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\r')));
  std::memcpy(r->lpstrText, text.data(), text.size());
  r->lpstrText[text.size()] = 0;
  Message.Result = static_cast<LRESULT>(text.size());
}

// Counts the empty paragraph after a final mark, which Lines leaves out: "a" with its mark is 2
// here and 1 there.
void TCustomRichEdit::EMGetLineCount(TMessage& Message) { Message.Result = doc_->blockCount(); }

void TCustomRichEdit::EMLineIndex(TMessage& Message) {
  // A negative number asks for the line with the caret; a line that does not exist answers -1.
  const int line = Message.WParam < 0 ? sel_.blockNumber() : static_cast<int>(Message.WParam);
  const QTextBlock b = doc_->findBlockByNumber(line);
  Message.Result = b.isValid() ? b.position() : -1;
}

void TCustomRichEdit::EMLineLength(TMessage& Message) {
  // Takes a character position, not a line number, and negative again means the caret. The length
  // leaves the paragraph mark out.
  const int pos = Message.WParam < 0 ? sel_.position() : static_cast<int>(Message.WParam);
  const QTextBlock b = doc_->findBlock(pos);
  Message.Result = b.isValid() ? b.length() - 1 : 0;
}

void TCustomRichEdit::EMLineFromChar(TMessage& Message) {
  // Two messages share this handler: EM_EXLINEFROMCHAR passes the position in LParam, the other in
  // WParam. For both a negative value means the caret, and a position past the end gives the last
  // line.
  const int pos = Message.LParam < 0 && Message.Msg == EM_EXLINEFROMCHAR ? sel_.position()
                  : Message.Msg == EM_EXLINEFROMCHAR                    ? static_cast<int>(Message.LParam)
                  : Message.WParam < 0                                   ? sel_.position()
                                                                         : static_cast<int>(Message.WParam);
  Message.Result = doc_->findBlock(std::clamp(pos, 0, doc_->characterCount() - 1)).blockNumber();
}

// The buffer's first word holds its size; the line is not zero-terminated.
void TCustomRichEdit::EMGetLine(TMessage& Message) {
  auto* buffer = reinterpret_cast<char*>(Message.LParam);
  const QTextBlock b = doc_->findBlockByNumber(static_cast<int>(Message.WParam));
  if (!buffer || !b.isValid()) return;
  Word size;
  // The size must be read before the text is written over the same bytes, and by memcpy because a
  // character buffer need not be aligned for a Word.
  std::memcpy(&size, buffer, sizeof size);
  const String text = detail::QStringToCp1252(b.text());
  const std::size_t n = std::min<std::size_t>(size, text.size());
  std::memcpy(buffer, text.data(), n);
  Message.Result = static_cast<LRESULT>(n);
}

void TCustomRichEdit::EMGetCharFormat(TMessage& Message) {
  auto* cf = reinterpret_cast<CHARFORMAT2*>(Message.LParam);
  if (!cf) return;
  const Cardinal size = cf->cbSize;
  *cf = GetCharFormat(Message.WParam & SCF_SELECTION);
  cf->cbSize = size;
  Message.Result = cf->dwMask;
}

void TCustomRichEdit::EMSetCharFormat(TMessage& Message) {
  const auto* cf = reinterpret_cast<const CHARFORMAT2*>(Message.LParam);
  if (!cf) return;
  SetCharFormat(Message.WParam, *cf);
  Message.Result = 1;
}

void TCustomRichEdit::EMGetParaFormat(TMessage& Message) {
  auto* pf = reinterpret_cast<PARAFORMAT2*>(Message.LParam);
  if (!pf) return;
  const Cardinal size = pf->cbSize;
  *pf = GetParaFormat();
  pf->cbSize = size;
  Message.Result = pf->dwMask;
}

void TCustomRichEdit::EMSetParaFormat(TMessage& Message) {
  const auto* pf = reinterpret_cast<const PARAFORMAT2*>(Message.LParam);
  if (!pf) return;
  SetParaFormat(*pf);
  Message.Result = 1;
}

void TCustomRichEdit::EMStreamIn(TMessage& Message) {
  auto* es = reinterpret_cast<EDITSTREAM*>(Message.LParam);
  if (!es || !es->pfnCallback) return;
  // The data is gathered in full before the document is touched, so a callback that fails halfway
  // leaves the text as it was.
  std::string data;
  Byte buffer[4096];
  for (;;) {
    // Starts at 0, so a callback that reports no count ends the loop.
    std::int32_t got = 0;
    es->dwError = es->pfnCallback(es->dwCookie, buffer, sizeof buffer, &got);
    if (es->dwError != 0) return;  // nothing loaded: the caller reports the failure
    if (got <= 0) break;
    // The reported count is held to the buffer's size, so that a callback claiming more cannot
    // make the copy read past it.
    data.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::min<std::int32_t>(got, sizeof buffer)));
  }
  // RTF has to be both asked for and recognised in the data; otherwise the data goes in as plain
  // text.
  const bool rtf = (Message.WParam & SF_RTF) && IsRtf(data);
  if (Message.WParam & SFF_SELECTION) {
    if (!ProtectChange(sel_.selectionStart(), sel_.selectionEnd())) return;
    const int before = doc_->characterCount();
    TRtfReadOptions options;
    if (!rtf || !ReadRtf(data, sel_, options)) sel_.insertText(ToQt(String(data)));
    PushSelection();
    Message.Result = doc_->characterCount() - before;
  } else {
    LoadContent(data, rtf);
    // The final paragraph mark, which the document has even when empty, is not counted.
    Message.Result = doc_->characterCount() - 1;
  }
}

void TCustomRichEdit::EMStreamOut(TMessage& Message) {
  auto* es = reinterpret_cast<EDITSTREAM*>(Message.LParam);
  if (!es || !es->pfnCallback) return;
  const bool selection = Message.WParam & SFF_SELECTION;
  const int from = selection ? sel_.selectionStart() : 0;
  // For the whole text the end is -1, which the RTF writer is given in place of a position.
  const int to = selection ? sel_.selectionEnd() : -1;
  std::string data;
  if (Message.WParam & SF_RTF) {
    data = WriteRtf(*doc_, from, to);
  } else {
    data = selection ? std::string(SelText()) : std::string(Text());
  }
  std::size_t done = 0;
  // The callback may take less than it is offered, and the next piece starts after what it took.
  // Taken in full, 10000 bytes go out as 4096, 4096 and 1808. An error or a count of 0 stops the
  // loop, which would otherwise offer the same piece forever, and the result is what was taken.
  while (done < data.size()) {
    std::int32_t taken = 0;
    const auto chunk = static_cast<std::int32_t>(std::min<std::size_t>(data.size() - done, 4096));
    es->dwError = es->pfnCallback(es->dwCookie, reinterpret_cast<Byte*>(data.data() + done), chunk, &taken);
    if (es->dwError != 0 || taken <= 0) break;
    done += static_cast<std::size_t>(std::min(taken, chunk));
  }
  Message.Result = static_cast<LRESULT>(done);
}

// Measures (wParam 0) or draws (wParam 1) a range; a null record releases the layout kept
// between calls. The answer is the first character that did not fit, and rc.Bottom moves up
// to the bottom of the text placed.
void TCustomRichEdit::EMFormatRange(TMessage& Message) {
  auto* fr = reinterpret_cast<FORMATRANGE*>(Message.LParam);
  // The release request: the layout is dropped whenever the document changes, so what is kept
  // is current and stays for the next request (measuring by pages asks for a release around
  // every probe, and copying the document each time would make it quadratic).
  if (!fr) return;
  // Built on the first request after a change; ContentsChanged drops it, so it never describes
  // older text.
  if (!formatCache_) formatCache_ = std::make_unique<TRichPaginator>(*doc_);
  // A rectangle turned inside out counts as having no width or height.
  const QRect twips(fr->rc.Left, fr->rc.Top, std::max<Integer>(fr->rc.Right - fr->rc.Left, 0),
                    std::max<Integer>(fr->rc.Bottom - fr->rc.Top, 0));
  // Drawing needs a device as well as a wParam other than 0; without one the range is only
  // measured.
  const TRichRangeResult r = Message.WParam && fr->hdc
                                 ? formatCache_->Draw(*fr->hdc, twips, fr->chrg.cpMin, fr->chrg.cpMax)
                                 : formatCache_->Measure(twips.width(), twips.height(), fr->chrg.cpMin, fr->chrg.cpMax);
  // The bottom goes in as the limit and comes out as the end of the text, so a caller that formats
  // page after page has to set it again before each call.
  fr->rc.Bottom = fr->rc.Top + r.heightUsed;
  Message.Result = r.next;
}

void TCustomRichEdit::EMFindText(TMessage& Message) {
  const auto* ft = reinterpret_cast<const FINDTEXTA*>(Message.LParam);
  // Set first, so that a missing record or text already answers "not found".
  Message.Result = -1;
  if (!ft || !ft->lpstrText) return;
  // The search works with a length, the record with an end: 5 to 15 becomes 10, and a negative end
  // stays "to the end of the text".
  const Integer length = ft->chrg.cpMax < 0 ? -1 : ft->chrg.cpMax - ft->chrg.cpMin;
  const bool whole = Message.WParam & FR_WHOLEWORD, matchCase = Message.WParam & FR_MATCHCASE;
  // Each call names its own list: an initializer list lives only as long as its expression.
  if (whole && matchCase) Message.Result = FindText(ft->lpstrText, ft->chrg.cpMin, length, {stWholeWord, stMatchCase});
  else if (whole) Message.Result = FindText(ft->lpstrText, ft->chrg.cpMin, length, {stWholeWord});
  else if (matchCase) Message.Result = FindText(ft->lpstrText, ft->chrg.cpMin, length, {stMatchCase});
  else Message.Result = FindText(ft->lpstrText, ft->chrg.cpMin, length, {});
}

void TCustomRichEdit::EMFindTextEx(TMessage& Message) {
  // The extended record begins with the same fields as the plain one, so the same handler can read
  // it; only chrgText is added behind them.
  EMFindText(Message);
  auto* ft = reinterpret_cast<FINDTEXTEXA*>(Message.LParam);
  if (!ft || !ft->lpstrText) return;
  ft->chrgText.cpMin = static_cast<std::int32_t>(Message.Result);
  ft->chrgText.cpMax = Message.Result < 0 ? -1 : static_cast<std::int32_t>(Message.Result + static_cast<LRESULT>(std::strlen(ft->lpstrText)));
}

void TCustomRichEdit::EMCanPaste(TMessage& Message) { Message.Result = CanPaste() ? 1 : 0; }
void TCustomRichEdit::EMCanUndo(TMessage& Message) { Message.Result = CanUndo() ? 1 : 0; }
void TCustomRichEdit::EMUndo(TMessage& Message) {
  // Asked before the undo, which may use up the last step and would then answer 0 for a success.
  // Redo does the same.
  Message.Result = CanUndo() ? 1 : 0;
  Undo();
}
void TCustomRichEdit::EMCanRedo(TMessage& Message) { Message.Result = CanRedo() ? 1 : 0; }
void TCustomRichEdit::EMRedo(TMessage& Message) {
  Message.Result = CanRedo() ? 1 : 0;
  Redo();
}
void TCustomRichEdit::EMEmptyUndoBuffer(TMessage&) { ClearUndo(); }
void TCustomRichEdit::EMGetModify(TMessage& Message) { Message.Result = modified_ ? 1 : 0; }
void TCustomRichEdit::EMSetModify(TMessage& Message) { modified_ = Message.WParam != 0; }
void TCustomRichEdit::EMSetReadOnly(TMessage& Message) {
  SetReadOnly(Message.WParam != 0);
  Message.Result = 1;
}
// Limits later insertions through ReplaceSelection; text already there stays, and 0 means no
// limit.
void TCustomRichEdit::EMExLimitText(TMessage& Message) { maxLength_ = static_cast<Integer>(Message.LParam); }

void TCustomRichEdit::EMAutoUrlDetect(TMessage& Message) {
  autoUrl_ = Message.WParam != 0;
  // Switching on searches the whole text at once. Switching off leaves the links found so far and
  // only stops looking for new ones.
  if (autoUrl_) DetectUrls(0, doc_->characterCount() - 1);
}

void TCustomRichEdit::EMGetEventMask(TMessage& Message) { Message.Result = eventMask_; }
void TCustomRichEdit::EMSetEventMask(TMessage& Message) {
  // Answers the old mask, so that a caller can silence the events for a while and put the mask
  // back.
  Message.Result = eventMask_;
  eventMask_ = static_cast<Cardinal>(Message.LParam);
}

void TCustomRichEdit::EMGetRect(TMessage& Message) {
  auto* r = reinterpret_cast<TRect*>(Message.LParam);
  if (r) *r = hasFormatRect_ ? formatRect_ : ClientRect();
}

void TCustomRichEdit::EMSetRect(TMessage& Message) {
  const auto* r = reinterpret_cast<const TRect*>(Message.LParam);
  // A null rectangle goes back to the whole client area, which EMGetRect then reports.
  hasFormatRect_ = r != nullptr;
  if (r) formatRect_ = *r;
  if (!widget_) return;
  const TRect c = ClientRect();
  // The rectangle's far edges become margins from the client's far edges: in a client 300 wide, a
  // right edge of 280 leaves a margin of 20, and one beyond 300 gives 0.
  if (r) widget_->setViewportMargins(r->Left, r->Top, std::max<Integer>(0, c.Right - r->Right), std::max<Integer>(0, c.Bottom - r->Bottom));
  else widget_->setViewportMargins(0, 0, 0, 0);
}

void TCustomRichEdit::EMPosFromChar(TMessage& Message) {
  const TPoint p = PosFromChar(static_cast<Integer>(Message.LParam));
  if (auto* out = reinterpret_cast<TPoint*>(Message.WParam)) *out = p;
}

void TCustomRichEdit::EMCharFromPos(TMessage& Message) {
  const auto* p = reinterpret_cast<const TPoint*>(Message.LParam);
  Message.Result = p ? CharFromPos(*p) : 0;
}

void TCustomRichEdit::EMGetFirstVisibleLine(TMessage& Message) { Message.Result = FirstVisibleLine(); }

void TCustomRichEdit::EMScroll(TMessage& Message) {
  if (!widget_) return;
  QScrollBar* bar = widget_->verticalScrollBar();
  // The codes 0 to 3 are line up, line down, page up and page down; for another code nothing
  // scrolls and the result is not set.
  switch (Message.WParam) {
    case 0: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case 1: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case 2: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case 3: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    default: return;
  }
  Message.Result = 1;
}

void TCustomRichEdit::EMRequestResize(TMessage&) {
  // Asks with the present height even if it was reported before, unlike the check in
  // ContentsChanged.
  RequestSize(TRect{0, 0, Width(), static_cast<Integer>(doc_->size().height())});
}

// Embedded objects are not available: the requests succeed and there is no object.
void TCustomRichEdit::EMSetOleCallback(TMessage& Message) { Message.Result = 1; }
void TCustomRichEdit::EMGetOleInterface(TMessage& Message) {
  if (auto* out = reinterpret_cast<void**>(Message.LParam)) *out = nullptr;
  Message.Result = 1;
}

void TCustomRichEdit::WMSetText(TMessage& Message) {
  const char* text = reinterpret_cast<const char*>(Message.LParam);
  const std::string data = text ? text : "";
  // RTF is recognised by its content here too, and a null text loads an empty document.
  LoadContent(data, IsRtf(data));
  Message.Result = 1;
}

void TCustomRichEdit::WMGetText(TMessage& Message) {
  auto* buffer = reinterpret_cast<char*>(Message.LParam);
  const auto size = static_cast<std::size_t>(Message.WParam);
  if (!buffer || size == 0) return;
  // The size includes the terminator: a buffer of 6 takes at most 5 characters. The result does
  // not count the terminator.
  const std::size_t n = std::min(size - 1, Text().size());
  std::memcpy(buffer, Text().data(), n);
  buffer[n] = 0;
  Message.Result = static_cast<LRESULT>(n);
}

void TCustomRichEdit::WMGetTextLength(TMessage& Message) { Message.Result = GetTextLen(); }
void TCustomRichEdit::WMCut(TMessage&) { CutToClipboard(); }
void TCustomRichEdit::WMCopy(TMessage&) { CopyToClipboard(); }
void TCustomRichEdit::WMPaste(TMessage&) { PasteFromClipboard(); }
void TCustomRichEdit::WMClear(TMessage&) {
  // Cut and paste test readOnly_ in their own methods; clearing by message is tested here.
  if (!readOnly_) ClearSelection();
}

// --- attributes --------------------------------------------------------------------------

CHARFORMAT2 TTextAttributes::Get() const { return editor_->GetCharFormat(type_ == atSelected); }
void TTextAttributes::Set(const CHARFORMAT2& format) {
  editor_->SetCharFormat(type_ == atSelected ? SCF_SELECTION : SCF_DEFAULT, format);
}

String TTextAttributes::Name() const { return Get().szFaceName; }
void TTextAttributes::SetName(const String& value) {
  CHARFORMAT2 f;
  f.dwMask = CFM_FACE;
  std::strncpy(f.szFaceName, value.c_str(), sizeof f.szFaceName - 1);
  Set(f);
}
// Whole points only: 10.5 points are 210 twips and read as 10.
Integer TTextAttributes::Size() const { return Get().yHeight / 20; }
void TTextAttributes::SetSize(Integer value) {
  CHARFORMAT2 f;
  f.dwMask = CFM_SIZE;
  f.yHeight = value * 20;
  Set(f);
}
TColor TTextAttributes::Color() const {
  const CHARFORMAT2 f = Get();
  // clWindowText stands for "automatic" both ways: text without a colour of its own reads as it,
  // and setting it takes the colour away.
  return f.dwEffects & CFE_AUTOCOLOR ? clWindowText : static_cast<TColor>(f.crTextColor);
}
void TTextAttributes::SetColor(TColor value) {
  CHARFORMAT2 f;
  f.dwMask = CFM_COLOR;
  if (value == clWindowText) f.dwEffects = CFE_AUTOCOLOR;
  else f.crTextColor = static_cast<Cardinal>(ColorToRGB(value));
  Set(f);
}
TFontStyles TTextAttributes::Style() const {
  const CHARFORMAT2 f = Get();
  TFontStyles s;
  if (f.dwEffects & CFE_BOLD) s.Include(fsBold);
  if (f.dwEffects & CFE_ITALIC) s.Include(fsItalic);
  if (f.dwEffects & CFE_UNDERLINE) s.Include(fsUnderline);
  if (f.dwEffects & CFE_STRIKEOUT) s.Include(fsStrikeOut);
  return s;
}
void TTextAttributes::SetStyle(TFontStyles value) {
  CHARFORMAT2 f;
  // The mask names the four styles whether or not value contains them, so a style that is missing
  // is switched off.
  f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  if (value.Contains(fsBold)) f.dwEffects |= CFE_BOLD;
  if (value.Contains(fsItalic)) f.dwEffects |= CFE_ITALIC;
  if (value.Contains(fsUnderline)) f.dwEffects |= CFE_UNDERLINE;
  if (value.Contains(fsStrikeOut)) f.dwEffects |= CFE_STRIKEOUT;
  Set(f);
}
Byte TTextAttributes::Charset() const { return Get().bCharSet; }
void TTextAttributes::SetCharset(Byte value) {
  CHARFORMAT2 f;
  f.dwMask = CFM_CHARSET;
  f.bCharSet = value;
  Set(f);
}
bool TTextAttributes::Protected() const { return Get().dwEffects & CFE_PROTECTED; }
void TTextAttributes::SetProtected(bool value) {
  CHARFORMAT2 f;
  f.dwMask = CFM_PROTECTED;
  f.dwEffects = value ? CFE_PROTECTED : 0;
  Set(f);
}

PARAFORMAT2 TParaAttributes::Get() const { return editor_->GetParaFormat(); }
// The given mask replaces the record's own. A caller can therefore pass on a full record from Get,
// whose mask names nearly everything, and still change a single thing.
void TParaAttributes::Set(Cardinal mask, const PARAFORMAT2& format) {
  PARAFORMAT2 f = format;
  f.dwMask = mask;
  editor_->SetParaFormat(f);
}

TAlignment TParaAttributes::Alignment() const {
  const Word a = Get().wAlignment;
  // Justified text has no value of its own here and reads as left-aligned.
  return a == PFA_RIGHT ? taRightJustify : a == PFA_CENTER ? taCenter : taLeftJustify;
}
void TParaAttributes::SetAlignment(TAlignment value) {
  PARAFORMAT2 f;
  f.wAlignment = value == taRightJustify ? PFA_RIGHT : value == taCenter ? PFA_CENTER : PFA_LEFT;
  Set(PFM_ALIGNMENT, f);
}
TNumberingStyle TParaAttributes::Numbering() const { return Get().wNumbering == PFN_BULLET ? nsBullet : nsNone; }
void TParaAttributes::SetNumbering(TNumberingStyle value) {
  PARAFORMAT2 f;
  f.wNumbering = value == nsBullet ? PFN_BULLET : 0;
  Cardinal mask = PFM_NUMBERING;
  if (value == nsBullet && LeftIndent() < 10) {  // a bullet needs room: the class library's 10 points
    // The bullet's line starts at the edge and the text 200 twips, or 10 points, further in. A
    // paragraph already indented that far keeps its indents, and taking the bullet away does not
    // undo them.
    f.dxStartIndent = 0;
    f.dxOffset = 200;
    mask |= PFM_STARTINDENT | PFM_OFFSET;
  }
  Set(mask, f);
}
Integer TParaAttributes::FirstIndent() const { return Get().dxStartIndent / 20; }
// The left indent moves along, because the offset to it is kept: with the first line at 0 and the
// left indent at 10 points, a value of 5 puts the latter at 15.
void TParaAttributes::SetFirstIndent(Integer value) {
  PARAFORMAT2 f;
  f.dxStartIndent = value * 20;
  Set(PFM_STARTINDENT, f);
}
Integer TParaAttributes::LeftIndent() const {
  const PARAFORMAT2 f = Get();
  // The offset counts from the first line, so the distance from the edge is the sum of the two.
  return (f.dxStartIndent + f.dxOffset) / 20;
}
void TParaAttributes::SetLeftIndent(Integer value) {
  PARAFORMAT2 f;
  // Only the offset changes, so the first line stays in place: with it at 5 points, a left indent
  // of 20 gives 400 - 100 = 300 twips.
  f.dxOffset = value * 20 - Get().dxStartIndent;
  Set(PFM_OFFSET, f);
}
Integer TParaAttributes::RightIndent() const { return Get().dxRightIndent / 20; }
void TParaAttributes::SetRightIndent(Integer value) {
  PARAFORMAT2 f;
  f.dxRightIndent = value * 20;
  Set(PFM_RIGHTINDENT, f);
}
Integer TParaAttributes::Tab(Byte index) const {
  const PARAFORMAT2 f = Get();
  // A stop beyond those set reads as 0.
  return index < f.cTabCount ? f.rgxTabs[index] / 20 : 0;
}
void TParaAttributes::SetTab(Byte index, Integer value) {
  // The present stops are read first because SetParaFormat replaces the whole list, and the others
  // have to be passed back with the new one.
  PARAFORMAT2 f = Get();
  if (index >= MAX_TAB_STOPS) return;
  // The count grows to take in the new stop: setting index 3 in a paragraph with one stop makes it
  // 4. An index past the record's room has been ignored above.
  if (index >= f.cTabCount) f.cTabCount = static_cast<std::int16_t>(index + 1);
  f.rgxTabs[index] = value * 20;
  Set(PFM_TABSTOPS, f);
}
Integer TParaAttributes::TabCount() const { return Get().cTabCount; }
void TParaAttributes::SetTabCount(Integer value) {
  PARAFORMAT2 f = Get();
  // A smaller count drops the stops at the end of the list, and the value is held to what the
  // record can store.
  f.cTabCount = static_cast<std::int16_t>(std::clamp<Integer>(value, 0, MAX_TAB_STOPS));
  Set(PFM_TABSTOPS, f);
}
