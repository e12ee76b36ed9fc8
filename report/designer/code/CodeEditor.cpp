/*
 * Implements a code editor panel from three parts: a rich edit that colours script tokens and
 * guards a protected header, a clickable message list, and a popup menu. SetProgram links a
 * program and loads its text; typing sets modified_, Save writes the text back, and Compile
 * refills the messages. Creating and deleting programs is left to the host, which is asked through
 * events and answers by calling SetProgram. Two flags keep the code's own text changes from
 * passing as typing: updating_ in the text control and trackChanges_ in the panel.
 */
#include "report/designer/code/CodeEditor.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <iterator>

#include "platform/gui/Colors.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/TextCodec.h"
#include "platform/richedit/RichText.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"
#include "report/designer/window/ViewportOverlay.h"
#include "report/foundation/ResourceManager.h"
#include "report/script/CodeModule.h"
#include "report/script/Program.h"

namespace {

const char kFontName[] = "Courier New";
constexpr Integer kFontSize = 10;
constexpr TColor kCommentColor = clNavy;  // red 0, green 0, blue 128
constexpr TColor kStringColor = clGreen;  // red 0, green 128, blue 0

// System colours such as clBtnFace are resolved first. The low byte of the result is red and the
// third is blue, so 0x800000 becomes red 0, green 0, blue 128.
QColor QtColorOf(TColor color) {
  const auto rgb = static_cast<Cardinal>(ColorToRGB(color));
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Sets neither font family nor protection. Merged into existing text, this format therefore
// recolours a protected header without opening it.
QTextCharFormat CharFormatOf(const TraFormatAttributes& a) {
  QTextCharFormat f;
  f.setForeground(QtColorOf(a.Color));
  f.setFontWeight(a.Style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(a.Style.Contains(fsItalic));
  f.setFontPointSize(kFontSize);
  return f;
}

// How a loaded text's character shows: the editor's font in the attributes, protected or not.
QTextCharFormat LoadedFormat(const TraFormatAttributes& a, bool aProtected) {
  QTextCharFormat f = CharFormatOf(a);
  f.setFontFamilies({QString::fromLatin1(kFontName)});
  f.setProperty(richtext::ProtectedProperty, aProtected);
  return f;
}

// The counterpart of CharFormatOf: it has to test the same properties that one sets, or Colour
// would rewrite ranges that are already right. A format without an explicit foreground never
// matches.
bool FormatHas(const QTextCharFormat& f, const TraFormatAttributes& a) {
  if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().color() != QtColorOf(a.Color)) return false;
  if ((f.fontWeight() >= QFont::DemiBold) != a.Style.Contains(fsBold)) return false;
  if (f.fontItalic() != a.Style.Contains(fsItalic)) return false;
  return f.fontPointSize() == kFontSize;
}

// Whether every character of [from, to) already carries the attributes.
bool RangeHas(const QTextDocument& doc, int from, int to, const TraFormatAttributes& a) {
  for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Only fragments overlapping the half-open range count. For [10, 14), a fragment at 6 with
      // length 4 ends at 10 and is skipped.
      if (frag.position() >= to || frag.position() + frag.length() <= from) continue;
      if (!FormatHas(frag.charFormat(), a)) return false;
    }
  return true;
}

// Document positions count a line break as one character; the control's text has CR LF. The
// offsets asked for ascend (token after token), so the line feeds before each are counted in one
// walk over the text, not from its start each time.
class TDocumentPositions {
 public:
  explicit TDocumentPositions(const String& aText) : text_(aText) {}
  // In "a", CR, LF, "b" the letter b has offset 3; one line feed lies before it, so the answer is
  // 2, its position in the document. The result is not limited to the text's length, which is why
  // callers cap it at the last position.
  Integer operator()(Integer aOffset) {
    const auto offset = std::min<std::size_t>(static_cast<std::size_t>(std::max<Integer>(aOffset, 0)), text_.size());
    // An offset before the last one cannot use the running count, so counting starts over from the
    // beginning.
    if (offset < at_) {
      at_ = 0;
      lineFeeds_ = 0;
    }
    lineFeeds_ += std::count(text_.begin() + static_cast<std::ptrdiff_t>(at_),
                             text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    at_ = offset;
    return aOffset - static_cast<Integer>(lineFeeds_);
  }

 private:
  // Only a reference is kept: the text must outlive this object and stay unchanged while it is
  // used.
  const String& text_;
  std::size_t at_ = 0;
  std::ptrdiff_t lineFeeds_ = 0;
};

// Counts spaces only; a tab ends the run.
Integer LeadingBlanks(const String& line) {
  Integer n = 0;
  while (n < static_cast<Integer>(line.size()) && line[static_cast<std::size_t>(n)] == ' ') ++n;
  return n;
}

}  // namespace

// ---- TraFormatAttributes ----------------------------------------------------------------------

void TraFormatAttributes::ApplyTo(TFont* aFont) const {
  aFont->SetColor(Color);
  aFont->SetStyle(Style);
}

void TraFormatAttributes::ApplyTo(TTextAttributes* aAttributes) const {
  aAttributes->SetColor(Color);
  aAttributes->SetStyle(Style);
  aAttributes->SetSize(kFontSize);
}

bool TraFormatAttributes::Matches(const TFont* aFont) const {
  return aFont->Color() == Color && aFont->Style() == Style && aFont->Size() == kFontSize;
}

bool TraFormatAttributes::MatchesSelection(TCustomRichEdit* aEdit) const {
  const Integer start = aEdit->SelStart();
  // An empty selection is treated as one character long, so the test looks at the character after
  // the caret.
  return RangeHas(*aEdit->Document(), start, start + std::max<Integer>(aEdit->SelLength(), 1), *this);
}

// ---- TraEdit ---------------------------------------------------------------------------------

TraEdit::TraEdit(TComponent* AOwner)
    : TCustomRichEdit(AOwner),
      plain_(std::make_unique<TraFormatAttributes>(clBlack, TFontStyles{})),
      keyword_(std::make_unique<TraFormatAttributes>(clBlack, TFontStyles{fsBold})),
      comment_(std::make_unique<TraFormatAttributes>(kCommentColor, TFontStyles{fsItalic})),
      string_(std::make_unique<TraFormatAttributes>(kStringColor, TFontStyles{})),
      colourTimer_(new TTimer(this)),
      // The header line is tinted over what the editor painted.
      shade_(std::make_unique<TppViewportOverlay>([this](QWidget* aViewport) { ShadeHeader(aViewport); })) {
  // Comments and quotes stay tokens, so each token covers its exact span of the text.
  parser_.SetDropComments(false);
  parser_.SetStripQuotes(false);
  SetWantTabs(true);
  SetWordWrap(false);
  SetScrollBars(ssBoth);
  SetHideScrollBars(false);
  SetHideSelection(false);
  Font()->SetName(kFontName);
  Font()->SetSize(kFontSize);
  // Measured after the font is set, because mouse positions are turned into lines and columns with
  // these two sizes. The minimum of 1 keeps the divisions by them valid.
  const QFontMetrics metrics(MakeQFont(*Font()));
  lineHeight_ = std::max(1, metrics.height());
  charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('O')));
  colourTimer_->SetEnabled(false);
  // The timer starts disabled; RestartColourTimer arms it, and colouring follows 200 milliseconds
  // after the last change or scroll.
  colourTimer_->SetInterval(200);
  colourTimer_->SetOnTimer(TNotifyEvent(this, &TraEdit::ColourTimerFired));
}

TraEdit::~TraEdit() {
  colourTimer_->SetEnabled(false);
  shade_->Unwatch();
}

QWidget* TraEdit::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  QWidget* widget = TCustomRichEdit::CreateWidget(Params, ParentWidget);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
    shade_->Watch(area->viewport());
    // Timed passes colour just the lines in view, so scrolling has to ask for another pass over
    // the lines it uncovers.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, shade_.get(),
                     [this] { RestartColourTimer(); });
  }
  return widget;
}

void TraEdit::DestroyWnd() {
  shade_->Unwatch();
  QObject::disconnect(shade_.get(), nullptr, nullptr, nullptr);
  TCustomRichEdit::DestroyWnd();
}

void TraEdit::SetReadOnly(bool value) {
  TCustomRichEdit::SetReadOnly(value);
  SetColor(value ? clBtnFace : clWindow);
}

Integer TraEdit::LineIndex(Integer aLine) { return static_cast<Integer>(Perform(EM_LINEINDEX, aLine, 0)); }

Integer TraEdit::LineFromChar(Integer aPos) {
  return static_cast<Integer>(Perform(EM_EXLINEFROMCHAR, 0, aPos));
}

Integer TraEdit::LineAtY(Integer y) {
  if (SelLength() > 0) return LineFromChar(SelStart());
  return FirstVisibleLine() + y / lineHeight_;
}

void TraEdit::MoveCaret(Integer aColumn, Integer aLine) {
  SetSelStart(LineIndex(aLine) + aColumn);
  DoCaretMoved();
  if (CanFocus()) SetFocus();
}

// Without a selection the text goes to the character cell under the point, the line being limited
// to the existing ones. With a selection the text replaces it, and the point plays no part. Later
// lines of the inserted text are indented to the column where the first one starts.
void TraEdit::InsertTextAt(Integer x, Integer y, const String& aText) {
  Integer line = LineAtY(y);
  const Integer count = Lines()->Count();
  if (count == 0) line = 0;
  else line = std::clamp<Integer>(line, 0, count - 1);
  Integer column;
  if (SelLength() == 0) {
    column = x / charWidth_;
    const Integer length = count == 0 ? 0 : static_cast<Integer>(Lines()->Strings(line).size());
    // A line too short to reach the column is padded with spaces. With characters 8 pixels wide,
    // an x of 42 means column 5, so a line of 2 characters gets 3 spaces.
    if (length < column) {
      SetSelStart(LineIndex(line) + length);
      SetSelText(String(static_cast<std::size_t>(column - length), ' '));
    }
    SetSelStart(LineIndex(line) + column);
  } else {
    column = SelStart() - LineIndex(line);
  }
  String text;
  const String indent(static_cast<std::size_t>(std::max<Integer>(column, 0)), ' ');
  for (std::size_t i = 0; i < aText.size(); ++i) {
    text += aText[i];
    // A CR followed by LF does not count by itself, so the pair is indented once, after the LF. At
    // column 4, "a", CR, LF, "b" puts four spaces before b.
    const bool lineEnd = aText[i] == '\n' || (aText[i] == '\r' && (i + 1 == aText.size() || aText[i + 1] != '\n'));
    if (lineEnd) text += indent;
  }
  SetSelText(text);
  if (CanFocus()) SetFocus();
  DoCaretMoved();
}

// Marks or unmarks a range as protected by merging that single property, which leaves colours and
// fonts as they are. The range is clamped to the document, so a length beyond the end does no
// harm.
void TraEdit::ProtectHeader(Integer aStart, Integer aLength, bool aProtect) {
  QTextDocument* doc = Document();
  // The count includes the closing separator of the last block, so the last valid cursor position
  // is one less.
  const int last = doc->characterCount() - 1;
  const int start = std::clamp(static_cast<int>(aStart), 0, last);
  const int end = std::clamp(static_cast<int>(aStart + aLength), start, last);
  // The former value is restored at the end rather than false, so a call made during another
  // update does not switch typing events back on too early.
  const bool was = updating_;
  updating_ = true;
  BeginUpdate();
  QTextCursor c(doc);
  c.beginEditBlock();
  QTextCharFormat f;
  f.setProperty(richtext::ProtectedProperty, aProtect);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  c.mergeCharFormat(f);
  // Everything behind the header is opened explicitly, so protection left from an earlier, longer
  // header does not remain there.
  if (aProtect && end < last) {
    QTextCharFormat open;
    open.setProperty(richtext::ProtectedProperty, false);
    c.setPosition(end);
    c.setPosition(last, QTextCursor::KeepAnchor);
    c.mergeCharFormat(open);
  }
  c.endEditBlock();
  EndUpdate();
  updating_ = was;
}

// Returns a reference to one of the four member formats, never a copy: FillColoured finds the kind
// of a token by comparing addresses. The keyword test relies on ttAnd to ttWhile being one
// unbroken run in the enumeration. The type name String is shown as a keyword too.
const TraFormatAttributes& TraEdit::AttributesOf(const TraToken& aToken) const {
  const TraTokenType kind = aToken.TokenType();
  if (kind == ttComment) return *comment_;
  if (kind == ttString) return *string_;
  if ((kind >= ttAnd && kind <= ttWhile) || (kind == ttType && SameText(aToken.GetText(), "String")))
    return *keyword_;
  return *plain_;
}

// Colours the tokens parser_ already holds, so aText must be the very text it tokenized last; with
// another text the offsets would point at the wrong characters. The line limits are inclusive, and
// the loop stops at the first token beyond them.
void TraEdit::Colour(Integer aFromLine, Integer aToLine, const String& aText) {
  if (updating_) return;
  QTextDocument* doc = Document();
  const int last = doc->characterCount() - 1;
  QTextCursor c(doc);
  // Whatever happens, the edit block closes and typing is watched again.
  struct TPass {
    bool& updating;
    QTextCursor& cursor;
    TPass(bool& aUpdating, QTextCursor& aCursor) : updating(aUpdating), cursor(aCursor) {
      updating = true;
      cursor.beginEditBlock();
    }
    ~TPass() {
      cursor.endEditBlock();
      updating = false;
    }
  } pass(updating_, c);
  TDocumentPositions documentPos(aText);
  for (int i = 0; i < parser_.GetTokenCount(); ++i) {
    const TraToken& token = *parser_.GetToken(i);
    if (token.LineNo() < aFromLine) continue;
    if (token.LineNo() > aToLine) break;
    const int from = std::min(static_cast<int>(documentPos(token.SourceOffset())), last);
    const int to = std::min(static_cast<int>(documentPos(token.SourceOffset() + token.SourceLength())), last);
    // Capping both ends at the last position can leave nothing to colour.
    if (to <= from) continue;
    const TraFormatAttributes& attributes = AttributesOf(token);
    // Ranges that already look right are left alone, so a repeated pass over unchanged text does
    // not alter the document.
    if (RangeHas(*doc, from, to, attributes)) continue;
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.mergeCharFormat(CharFormatOf(attributes));
  }
  Invalidate();
}

void TraEdit::SetColoredText(const String& aText) {
  QTextDocument* doc = Document();
  // Emptied, filled, coloured and given its caret inside one edit block, the document reports
  // a single change from empty to full: the view lays it out once and lazily, as for plain text,
  // not the whole text again after each colouring pass. Nothing of it is undoable.
  struct TLoad {
    TraEdit& edit;
    QTextCursor cursor;
    bool undoable;
    TLoad(TraEdit& aEdit, QTextDocument* aDoc) : edit(aEdit), cursor(aDoc), undoable(aDoc->isUndoRedoEnabled()) {
      edit.updating_ = true;
      edit.BeginUpdate();
      aDoc->setUndoRedoEnabled(false);
      cursor.beginEditBlock();
    }
    ~TLoad() {
      cursor.endEditBlock();
      cursor.document()->setUndoRedoEnabled(undoable);
      edit.EndUpdate();
      edit.ClearUndo();
      edit.SetModified(false);
      edit.updating_ = false;
    }
  };
  {
    // The scope ends the load before the calls below it: by then updating_ is false again, and
    // DoCaretMoved reports a finished text.
    TLoad load(*this, doc);
    doc->clear();
    doc->setDefaultFont(MakeQFont(*Font()));
    FillColoured(load.cursor, aText);
    // The caret takes its place before the view sees the new text: the filling carried it to
    // the end, and moved from there afterwards it would have the view lay out the whole text
    // to repaint where it was.
    PlaceLoadedCaret();
  }
  Invalidate();
  DoCaretMoved();
}

void TraEdit::FillColoured(QTextCursor& aCursor, const String& aText) {
  QTextDocument* doc = Document();
  const QString shown = detail::CrLfTextToQString(aText).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The header length may exceed a shorter text, so it is limited to what is there.
  const int header = std::clamp(static_cast<int>(headerLength_), 0, static_cast<int>(shown.size()));
  // The formats by kind of token (plain, keyword, comment, string) and by protection.
  const TraFormatAttributes* kinds[] = {plain_.get(), keyword_.get(), comment_.get(), string_.get()};
  QTextCharFormat formats[4][2];
  // One format is prepared for each pairing of kind and protection, so the token loop only picks
  // from the table.
  for (int kind = 0; kind < 4; ++kind)
    for (const bool protect : {false, true}) formats[kind][protect] = LoadedFormat(*kinds[kind], protect);
  // The header goes in protected and the rest open, both plain. The token loop then touches only
  // text that differs from plain.
  if (header > 0) aCursor.insertText(shown.left(header), formats[0][true]);
  aCursor.insertText(shown.mid(header), formats[0][false]);
  // The tokens are read from the text the control reports, so their offsets are its own.
  const String text = detail::DocumentText(*doc);
  parser_.Tokenize(text);
  const int last = doc->characterCount() - 1;
  // Every character is plain now: only the other tokens change, the header's part of a token
  // staying protected.
  const auto format = [&aCursor](int from, int to, const QTextCharFormat& aFormat) {
    if (to <= from) return;
    aCursor.setPosition(from);
    aCursor.setPosition(to, QTextCursor::KeepAnchor);
    aCursor.setCharFormat(aFormat);
  };
  TDocumentPositions documentPos(text);
  for (int i = 0; i < parser_.GetTokenCount(); ++i) {
    const TraToken& token = *parser_.GetToken(i);
    const auto kind = std::find(std::begin(kinds), std::end(kinds), &AttributesOf(token)) - std::begin(kinds);
    // Index 0 is the plain format, which the text already has.
    if (kind == 0 || kind == std::ssize(kinds)) continue;
    const int from = std::min(static_cast<int>(documentPos(token.SourceOffset())), last);
    const int to = std::min(static_cast<int>(documentPos(token.SourceOffset() + token.SourceLength())), last);
    // A token crossing the header's end is split there. With a header of 20, a token from 15 to 25
    // is protected in [15, 20) and open in [20, 25). For a token wholly on one side, one of the
    // two ranges is empty and format ignores it.
    format(from, std::min(to, header), formats[kind][true]);
    format(std::max(from, header), to, formats[kind][false]);
  }
}

// With a header, the caret goes to the start of the third line, past the signature and "begin". A
// text of one or two lines has no such line, so the caret goes to its last line, at most two
// characters in. Without a header it goes to the start.
void TraEdit::PlaceLoadedCaret() {
  const Integer lines = Lines()->Count();
  if (headerLength_ > 0 && lines > 2) SetSelStart(LineIndex(2));
  else if (headerLength_ > 0 && lines > 0)
    SetSelStart(LineIndex(1 < lines ? 1 : 0) + std::min<Integer>(2, static_cast<Integer>(Lines()->Strings(1 < lines ? 1 : 0).size())));
  else SetSelStart(0);
}

// The whole text is tokenized even though only visible lines are coloured, because a comment
// opened above the view decides how the lines in it look.
void TraEdit::RecolourVisible() {
  const String text = Text();
  parser_.Tokenize(text);
  const Integer first = FirstVisibleLine();
  Colour(first, first + ClientHeight() / lineHeight_ + 1, text);
}

void TraEdit::RestartColourTimer() {
  if (updating_) return;
  // Switching the timer off and on starts its interval anew, so steady typing keeps putting the
  // colouring off.
  colourTimer_->SetEnabled(false);
  colourTimer_->SetEnabled(true);
}

void TraEdit::ColourTimerFired(TObject*) {
  // Makes the timer fire once per request; the next change or scroll arms it again.
  colourTimer_->SetEnabled(false);
  // Colouring is a help to the eye: a text it cannot read stays plain where it stopped, and
  // nothing reaches the user from a timer.
  try {
    RecolourVisible();
  } catch (...) {
  }
}

// Changes made while updating_ is set come from loading, colouring or protecting, not from the
// user. They neither restart the timer nor reach OnChange, so the panel does not count them as
// edits.
void TraEdit::Change() {
  if (updating_) return;
  RestartColourTimer();
  TCustomRichEdit::Change();
}

void TraEdit::SelectionChange() {
  if (updating_) return;
  TCustomRichEdit::SelectionChange();
}

// Returns whether the change is allowed. The control's own updates pass, and a change starting
// before the header's end is refused; one starting exactly at headerLength_ is left to the
// inherited check.
bool TraEdit::ProtectChange(Integer StartPos, Integer EndPos) {
  // Text typed at the very start would push the signature down: refused as inside it.
  if (!updating_ && headerLength_ > 0 && StartPos < headerLength_) return false;
  return updating_ || TCustomRichEdit::ProtectChange(StartPos, EndPos);
}

void TraEdit::KeyPress(char& Key) {
  // Remembered for KeyUp: by the time the key is released, the line break is in the text and the
  // new line can be indented.
  lastKey_ = Key;
  TCustomRichEdit::KeyPress(Key);
}

void TraEdit::KeyUp(Word& Key, TShiftState Shift) {
  TCustomRichEdit::KeyUp(Key, Shift);
  if (lastKey_ != '\r') return;
  // Cleared so that releasing another key afterwards does not indent again.
  lastKey_ = 0;
  AutoIndent();
}

// Gives a new, empty line the leading spaces of the line above: under a line indented by 4, it
// gets 4 spaces and the caret behind them. A line that already has text, as when Enter splits one,
// is left as it is.
void TraEdit::AutoIndent() {
  const Integer line = LineFromChar(SelStart());
  if (line <= 0 || line >= Lines()->Count() || !Lines()->Strings(line).empty()) return;
  const Integer blanks = LeadingBlanks(Lines()->Strings(line - 1));
  if (blanks == 0) return;
  SetSelStart(LineIndex(line));
  SetSelText(String(static_cast<std::size_t>(blanks), ' '));
  SetSelStart(LineIndex(line) + blanks);
  DoCaretMoved();
}

void TraEdit::ShadeHeader(QWidget* aViewport) {
  // The tint covers the first line of the text, so it is drawn only while that line is at the top
  // of the view.
  if (headerLength_ <= 0 || updating_ || FirstVisibleLine() != 0) return;
  QPainter painter(aViewport);
  // Combines the colours bit by bit with AND: a white background takes on the button colour, while
  // black letters stay black.
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter.fillRect(QRect(0, 0, aViewport->width(), lineHeight_), QtColorOf(clBtnFace));
}

// ---- TraMessageList ----------------------------------------------------------------------------

class TraMessageList::TClickWatcher : public QObject {
 public:
  explicit TClickWatcher(TraMessageList* aList) : list_(aList) {}
  void Watch(QListWidget* aWidget) {
    Unwatch();
    widget_ = aWidget;
    aWidget->viewport()->installEventFilter(this);
  }
  void Unwatch() {
    if (widget_) widget_->viewport()->removeEventFilter(this);
    widget_ = nullptr;
  }

 protected:
  // Returns false on all paths, so the list still handles every event itself; this only observes.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease || !widget_ || watched != widget_->viewport()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const int row = widget_->indexAt(mouse->position().toPoint()).row();
    // The row under the pointer must also be the selected one. Pressing on one row and releasing
    // over another that is not selected therefore reports nothing.
    if (row >= 0 && row == list_->ItemIndex()) list_->OnItemClick.CallIfAssigned(list_);
    return false;
  }

 private:
  TraMessageList* list_;
  // Becomes null by itself if Qt deletes the widget first, and Unwatch then has nothing to touch.
  QPointer<QListWidget> widget_;
};

TraMessageList::TraMessageList(TComponent* AOwner)
    : TListBox(AOwner), watcher_(std::make_unique<TClickWatcher>(this)) {}

TraMessageList::~TraMessageList() { watcher_->Unwatch(); }

QWidget* TraMessageList::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  QWidget* widget = TListBox::CreateWidget(Params, ParentWidget);
  if (auto* list = qobject_cast<QListWidget*>(widget)) watcher_->Watch(list);
  return widget;
}

void TraMessageList::DestroyWnd() {
  watcher_->Unwatch();
  TListBox::DestroyWnd();
}

// ---- TraCodeEditorPopupMenu -----------------------------------------------------------------

namespace {

struct PopupItem {
  Integer tag;
  int message;  // 0: a separator
};
// The tag links an entry to its case in ItemClick and to the state set in UpdateItems, so the
// three must be changed together. Separators share the tag -1.
constexpr PopupItem kPopupItems[] = {{0, 957}, {-1, 0}, {1, 955}, {2, 956}, {3, 921},
                                     {4, 972}, {5, 971}, {-1, 0}, {6, 547}};

}  // namespace

TraCodeEditorPopupMenu::TraCodeEditorPopupMenu(TraCodeEditor* aEditor) : TPopupMenu(aEditor), editor_(aEditor) {
  for (const PopupItem& entry : kPopupItems) {
    auto* item = new TMenuItem(this);
    item->SetTag(entry.tag);
    if (entry.message == 0) item->SetCaption("-");
    else item->OnClick = TNotifyEvent(this, &TraCodeEditorPopupMenu::ItemClick);
    if (entry.tag == 1 || entry.tag == 2) item->SetVisible(false);
    Items()->Add(item);
  }
  LanguageChanged();
}

void TraCodeEditorPopupMenu::LanguageChanged() {
  for (const PopupItem& entry : kPopupItems)
    if (entry.message != 0) ItemByTag(entry.tag)->SetCaption(ppLoadStr(entry.message));
}

// Returns null for an unknown tag. LanguageChanged and UpdateItems use the result unchecked, so
// each tag they ask for must have its entry in kPopupItems.
TMenuItem* TraCodeEditorPopupMenu::ItemByTag(Integer aTag) const {
  for (int i = 0; i < Items()->Count(); ++i)
    if (Items()->Items(i)->Tag() == aTag) return Items()->Items(i);
  return nullptr;
}

// Creating needs an empty, editable editor. Compiling is possible in a read-only one as well,
// while saving and reverting also need unsaved changes.
void TraCodeEditorPopupMenu::UpdateItems() {
  const bool shown = editor_->Program() != nullptr;
  const bool editable = !editor_->GetReadOnly();
  const bool changed = shown && editable && editor_->Modified();
  ItemByTag(0)->SetEnabled(!shown && editable);
  ItemByTag(3)->SetEnabled(shown);
  ItemByTag(4)->SetEnabled(changed);
  ItemByTag(5)->SetEnabled(changed);
  ItemByTag(6)->SetEnabled(shown && editable);
}

void TraCodeEditorPopupMenu::Popup(Integer X, Integer Y) {
  // States are worked out each time the menu opens, so nothing has to update them while the user
  // types.
  UpdateItems();
  TPopupMenu::Popup(X, Y);
}

void TraCodeEditorPopupMenu::ItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  switch (item->Tag()) {
    case 0:
      // PendingKind is set before EnsureProgram, which raises OnCreateProgram and then uses the
      // kind to place the caret.
      editor_->PendingKind = Kind;
      editor_->EnsureProgram();
      break;
    case 1:
      // Tags and kinds cross here: tag 1 stands for kind 2, and tag 2 for kind 1.
      editor_->PendingKind = 2;
      editor_->EnsureProgram();
      break;
    case 2:
      editor_->PendingKind = 1;
      editor_->EnsureProgram();
      break;
    case 3: editor_->Compile(); break;
    case 4: editor_->Save(); break;
    case 5: editor_->Revert(); break;
    case 6: editor_->DeleteProgram(); break;
    default: break;
  }
}

// ---- TraCodeEditor --------------------------------------------------------------------------

TraCodeEditor::TraCodeEditor(TComponent* AOwner)
    : TCustomPanel(AOwner), link_(std::make_unique<TraCommunicator>()) {
  SetBevelOuter(bvNone);
  link_->OnNotify = TraNotifyEvent(this, &TraCodeEditor::ProgramNotify);

  messageList_ = new TraMessageList(this);
  messageList_->SetParent(this);
  messageList_->SetAlign(alBottom);
  // Room for three messages plus 4 pixels: rows of 16 pixels give a height of 52.
  messageList_->SetHeight(3 * messageList_->ItemHeight() + 4);
  messageList_->SetVisible(false);
  messageList_->OnItemClick = TNotifyEvent(this, &TraCodeEditor::MessageClick);
  messageList_->OnKeyDown = TKeyEvent(this, &TraCodeEditor::MessageKeyDown);

  messageSplitter_ = new TSplitter(this);
  messageSplitter_->SetParent(this);
  messageSplitter_->SetAlign(alBottom);
  messageSplitter_->SetHeight(2);
  messageSplitter_->SetVisible(false);

  edit_ = new TraEdit(this);
  edit_->SetParent(this);
  edit_->SetAlign(alClient);
  edit_->OnChange = TNotifyEvent(this, &TraCodeEditor::EditChange);
  edit_->OnExit = TNotifyEvent(this, &TraCodeEditor::EditExit);
  edit_->OnMouseDown = TMouseEvent(this, &TraCodeEditor::EditMouseDown);
  edit_->OnMouseUp = TMouseEvent(this, &TraCodeEditor::EditMouseUp);
  edit_->OnKeyDown = TKeyEvent(this, &TraCodeEditor::EditKeyDown);
  edit_->OnSelectionChange = TNotifyEvent(this, &TraCodeEditor::EditSelectionChange);
  edit_->OnCaretMoved = TNotifyEvent(this, &TraCodeEditor::EditCaretMoved);
  edit_->OnDragOver = TDragOverEvent(this, &TraCodeEditor::EditDragOver);
  edit_->OnDragDrop = TDragDropEvent(this, &TraCodeEditor::EditDragDrop);

  popupMenu_ = new TraCodeEditorPopupMenu(this);
  edit_->SetPopupMenu(popupMenu_);
}

TraCodeEditor::~TraCodeEditor() {
  // The children outlive this body (the component frees them later): their events must not
  // reach a panel that is half gone.
  edit_->OnChange = nullptr;
  edit_->OnExit = nullptr;
  edit_->OnMouseDown = nullptr;
  edit_->OnMouseUp = nullptr;
  edit_->OnKeyDown = nullptr;
  edit_->OnSelectionChange = nullptr;
  edit_->OnCaretMoved = nullptr;
  edit_->OnDragOver = nullptr;
  edit_->OnDragDrop = nullptr;
  messageList_->OnItemClick = nullptr;
  messageList_->OnKeyDown = nullptr;
  link_->OnNotify = nullptr;
  UnlinkProgram();
}

void TraCodeEditor::UnlinkProgram() {
  if (program_) link_->RemoveNotify(program_);
  program_ = nullptr;
}

void TraCodeEditor::ProgramNotify(TObject*, TraCommunicator* aSource, Byte aOperation) {
  if (aOperation != raopRemove || aSource != program_) return;
  // The program is going: forget it without touching it, and show nothing in its place.
  program_ = nullptr;
  headerLength_ = 0;
  // With program_ already null, SetProgram does not try to unlink from the departing program; it
  // only empties the text and the messages.
  SetProgram(nullptr);
}

// Passing the program already shown reloads its text and drops unsaved edits. trackChanges_ is off
// meanwhile, so loading does not raise OnChange or leave the text marked as modified.
void TraCodeEditor::SetProgram(TraProgram* aProgram) {
  trackChanges_ = false;
  if (aProgram != program_) {
    UnlinkProgram();
    program_ = aProgram;
    if (program_) link_->AddNotify(program_);
  }
  ShowProgramText();
  FillMessages();
  if (program_ && program_->HasSyntaxErrors()) ShowMessages(true);
  modified_ = false;
  trackChanges_ = true;
}

void TraCodeEditor::ShowProgramText() {
  // Must come before the text is set, because loading uses the header length to protect the
  // signature and to place the caret.
  edit_->SetHeaderLength(program_ ? headerLength_ : 0);
  String text;
  if (program_) text = bodyMode_ ? program_->GetBody() : program_->GetSource();
  edit_->SetColoredText(text);
}

// Asks the host for a program if there is none and the editor is writable. The host has to call
// SetProgram inside the event, so callers must check Program() afterwards. The caret then goes to
// the end of the second line in body mode, or of the third line for kinds 1 and 2.
void TraCodeEditor::EnsureProgram() {
  if (!program_ && !GetReadOnly()) OnCreateProgram.CallIfAssigned(this);
  const Integer lines = edit_->Lines()->Count();
  if (bodyMode_ && lines > 1) edit_->MoveCaret(static_cast<Integer>(edit_->Lines()->Strings(1).size()), 1);
  else if ((PendingKind == 1 || PendingKind == 2) && lines > 3)
    edit_->MoveCaret(static_cast<Integer>(edit_->Lines()->Strings(2).size()), 2);
  // Marks the new text as unsaved, so the next Save stores it even if nothing was typed.
  modified_ = true;
}

// Compile and Save call each other, and compiling_ keeps that from looping. A Compile with unsaved
// text saves first, and Save sees the flag and does not compile again. A Save called by itself
// clears modified_ and then compiles, so that Compile does not save again.
void TraCodeEditor::Compile() {
  if (!program_ || compiling_) return;
  compiling_ = true;
  TraProgram* program = program_;
  if (modified_) Save();
  // Saving may have told the host, which may have let the program go.
  if (program_ == program) {
    program_->CompileSource(false);
    ShowMessages(true);
    FillMessages();
    OnCompiled.CallIfAssigned(this, program_);
  }
  compiling_ = false;
}

void TraCodeEditor::Save() {
  if (!program_ || !modified_) return;
  const String text = edit_->Text();
  if (bodyMode_) program_->SetBodyText(text);
  else program_->SetSource(text);
  // Cleared before OnSaved, so a handler that calls Save again finds nothing to do.
  modified_ = false;
  OnSaved.CallIfAssigned(this);
  if (!compiling_) Compile();
}

// Reloads what the program holds, which is the text of the last save. OnChange is not raised.
void TraCodeEditor::Revert() {
  if (!program_) return;
  trackChanges_ = false;
  ShowProgramText();
  modified_ = false;
  trackChanges_ = true;
}

void TraCodeEditor::DeleteProgram() {
  if (!program_ || GetReadOnly()) return;
  TraProgram* program = program_;
  // Unlinked before the host is told, since the host may destroy the program inside the event, and
  // the editor must no longer be attached to it by then.
  UnlinkProgram();
  OnDeleteProgram.CallIfAssigned(this, program);
  headerLength_ = 0;
  trackChanges_ = false;
  edit_->SetHeaderLength(0);
  edit_->SetColoredText("");
  FillMessages();
  modified_ = false;
  trackChanges_ = true;
}

void TraCodeEditor::ShowMessages(bool aVisible) {
  messagesVisible_ = aVisible;
  messageList_->SetVisible(aVisible);
  messageSplitter_->SetVisible(aVisible);
  // Both controls dock at the bottom, so the splitter is put back above the list each time the two
  // are shown.
  if (aVisible) messageSplitter_->SetTop(messageList_->Top() - messageSplitter_->Height());
}

// Column and line both count from 1. With the caret at position 25 in a line that starts at 20,
// the column is 6.
TPoint TraCodeEditor::GetCaretPos() {
  const Integer pos = edit_->SelStart();
  const Integer line = edit_->LineFromChar(pos);
  return TPoint{pos - edit_->LineIndex(line) + 1, line + 1};
}

TPoint TraCodeEditor::GetCaretClientPos() { return edit_->PosFromChar(edit_->SelStart()); }

// In body mode any point will do, as there is no signature to avoid. Otherwise a drop into an
// existing program must land below the line where the header ends. An empty editor accepts drops
// unless PendingKind is 7.
bool TraCodeEditor::CanDrop(Integer x, Integer y) {
  if (GetReadOnly()) return false;
  const bool empty = !program_ && PendingKind != 7;
  if (bodyMode_) return empty || program_;
  if (empty) return true;
  if (!program_) return false;
  (void)x;
  return edit_->LineAtY(y) > edit_->LineFromChar(headerLength_);
}

void TraCodeEditor::SelectAll() {
  if (!program_) return;
  const Integer lines = edit_->Lines()->Count();
  if (bodyMode_ || lines < 4) {
    edit_->SelectAll();
  } else {
    // Lines 0 and 1 are the signature and "begin", the last line is "end;".
    const Integer start = edit_->LineIndex(2);
    const Integer end = edit_->LineIndex(lines - 2) + static_cast<Integer>(edit_->Lines()->Strings(lines - 2).size());
    edit_->SetSelStart(start);
    edit_->SetSelLength(std::max<Integer>(end - start, 0));
  }
  if (edit_->CanFocus()) edit_->SetFocus();
}

// ---- the message list -----------------------------------------------------------------------

void TraCodeEditor::FillMessages() {
  TStrings* items = messageList_->Items();
  items->Clear();
  if (!program_) return;
  if (program_->Compiled()) {
    items->Add(ppLoadStr(920));
  } else {
    AddSyntaxErrors();
  }
  AddUncompiledPrograms();
}

void TraCodeEditor::AddSyntaxErrors() {
  const Integer shown = std::max<Integer>(edit_->Lines()->Count(), 1);
  const Integer bodyStart = bodyMode_ ? program_->GetBodyStartLine() : 0;
  for (int i = 0; i < program_->GetSyntaxErrorCount(); ++i) {
    TraSyntaxError* error = program_->GetSyntaxError(i);
    String text = error->GetDescription();
    if (bodyMode_) {
      Integer line = error->LineNo - bodyStart;
      if (line < 1 || line > shown) line = shown;
      text = Format(ppConvertPlaceholders(ppLoadStr(933)), program_->ProgramName(), IntToStr(line)) + ": " + error->Msg;
    }
    // The error itself is attached to the entry, so a click can find its position. The list does
    // not keep it alive, which is why IsCurrentError is asked before it is used.
    messageList_->Items()->AddObject(text, error);
  }
}

void TraCodeEditor::AddUncompiledPrograms() {
  TraCodeModule* module = program_->CodeModule();
  if (!module) return;
  for (int i = 0; i < module->GetGlobalProgramCount(); ++i) {
    TraProgram* other = module->GetGlobalProgram(i);
    // The current program is left out because its own errors are listed already.
    if (!other || other == program_ || other->Compiled()) continue;
    String text = ppLoadStr(909);
    text = StringReplace(text, "<name>", other->ProgramName(), {});
    messageList_->Items()->AddObject(text, other);
  }
}

// Compares addresses without reading aObject, so it may be called with a pointer to an error that
// no longer exists.
bool TraCodeEditor::IsCurrentError(TObject* aObject) const {
  if (!program_) return false;
  for (int i = 0; i < program_->GetSyntaxErrorCount(); ++i)
    if (program_->GetSyntaxError(i) == aObject) return true;
  return false;
}

bool TraCodeEditor::IsCurrentGlobalProgram(TObject* aObject) const {
  TraCodeModule* module = program_ ? program_->CodeModule() : nullptr;
  if (!module || !aObject) return false;
  for (int i = 0; i < module->GetGlobalProgramCount(); ++i)
    if (module->GetGlobalProgram(i) == aObject) return true;
  return false;
}

void TraCodeEditor::MessageClick(TObject*) {
  const Integer index = messageList_->ItemIndex();
  if (index < 0 || index >= messageList_->Items()->Count()) return;
  TObject* object = messageList_->Items()->Objects(index);
  // A message may outlive what it names (a compile elsewhere); only live ones are followed.
  if (IsCurrentError(object)) {
    auto* error = static_cast<TraSyntaxError*>(object);
    Integer line = error->LineNo - 1 - (bodyMode_ ? program_->GetBodyStartLine() : 0);
    line = std::clamp<Integer>(line, 0, std::max<Integer>(edit_->Lines()->Count() - 1, 0));
    edit_->MoveCaret(error->CharPos, line);
  } else if (IsCurrentGlobalProgram(object)) {
    auto* target = static_cast<TraProgram*>(object);
    // The target was read before this call, because saving compiles and refills the list the entry
    // came from.
    Save();
    OnGoToProgram.CallIfAssigned(this, target);
  }
}

void TraCodeEditor::MessageKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_F1) ShowHelp(true);
}

// Picks the topic from the selected message if F1 came from the list, and the general editor topic
// otherwise. OnHelp is called before anything is shown, and help opens only if allow still holds
// and the file name is not empty.
void TraCodeEditor::ShowHelp(bool aFromMessages) {
  String file = "RSL.hlp";
  const String root = ppGetIDERootDir();
  if (!root.empty()) file = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(root) + "Help") + file;
  String keyword = "RSL_Editor";
  const Integer index = messageList_->ItemIndex();
  if (aFromMessages && index >= 0 && index < messageList_->Items()->Count()) {
    TObject* object = messageList_->Items()->Objects(index);
    if (IsCurrentError(object)) keyword = "RSL_Error_" + IntToStr(static_cast<TraSyntaxError*>(object)->ErrorCode);
    else if (IsCurrentGlobalProgram(object)) keyword = "RSL_Error_CouldNotBeCompiled";
  }
  bool allow = true;
  OnHelp.CallIfAssigned(this, file, keyword, allow);
  if (allow && !file.empty()) ppShowHelp('A', file, &keyword);
}

// ---- events of the text control -------------------------------------------------------------

void TraCodeEditor::EditChange(TObject*) {
  // Text replaced by SetProgram, Revert or DeleteProgram is no edit by the user and must not set
  // modified_.
  if (!trackChanges_) return;
  modified_ = true;
  OnChange.CallIfAssigned(this);
}

void TraCodeEditor::EditExit(TObject*) {
  // The host hears of the exit first; the text is stored afterwards, and only if committing on
  // exit is on.
  OnExit.CallIfAssigned(this);
  if (commitOnExit_) Save();
}

void TraCodeEditor::EditMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  // A left click into an empty editor is taken as the wish to write code, so it asks for a
  // program.
  if (Button == mbLeft && !program_) EnsureProgram();
  OnCaretMoved.CallIfAssigned(this);
}

void TraCodeEditor::EditMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  OnCaretMoved.CallIfAssigned(this);
}

void TraCodeEditor::EditKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_F1) ShowHelp(false);
}

void TraCodeEditor::EditSelectionChange(TObject*) {
  // Moving the caret also changes the selection, so position displays are refreshed from here too.
  OnCaretMoved.CallIfAssigned(this);
  OnSelectionChange.CallIfAssigned(this);
}

void TraCodeEditor::EditCaretMoved(TObject*) { OnCaretMoved.CallIfAssigned(this); }

void TraCodeEditor::EditDragOver(TObject*, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Passed on with the panel as sender. The coordinates stay those of the text control, as CanDrop
  // and InsertTextAt expect them.
  OnDragOver.CallIfAssigned(this, Source, X, Y, State, Accept);
}

void TraCodeEditor::EditDragDrop(TObject*, TObject* Source, Integer X, Integer Y) {
  OnDragDrop.CallIfAssigned(this, Source, X, Y);
}
