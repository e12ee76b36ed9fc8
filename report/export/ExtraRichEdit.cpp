// Plain text of a rich-text item's character range. A rich-edit control may only be made on
// the GUI thread, and writers may run on the background-printing worker, so the RTF is read
// into a text document of this call's own and cut there, as the control would cut it.
#include "report/export/ExtraRichEdit.h"

#include <algorithm>

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include "platform/richedit/RtfReader.h"
#include "platform/runtime/CodePages.h"
#include "report/export/ExportRoutines.h"

namespace {

void DeleteRange(QTextDocument& document, int from, int to) {
  const int last = document.characterCount() - 1;  // the end: after the closing paragraph mark
  from = std::clamp(from, 0, last);
  to = std::clamp(to, from, last);
  if (from == to) return;
  QTextCursor cursor(&document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

}  // namespace

void TExtraRichEdit::LoadRange(QTextDocument& document) const {
  document.clear();
  if (RichTextStream) LoadRtf(StreamBytes(*RichTextStream), document);
  DeleteRange(document, 0, StartCharPos);
  DeleteRange(document, EndCharPos - StartCharPos + 1, document.characterCount());
}

String TExtraRichEdit::GetText() {
  QTextDocument document;
  LoadRange(document);

  QTextCursor all(&document);
  all.select(QTextCursor::Document);
  QString text = all.selectedText();
  // Paragraph marks and line breaks end lines as the control's text does.
  text.replace(QChar(0x2029), QStringLiteral("\r\n"));
  text.replace(QChar(0x2028), QStringLiteral("\r\n"));
  text.remove(QChar(0xFFFC));  // embedded objects have no text
  return ReplaceText(Utf8ToAnsi(text.toUtf8().toStdString()), "\r\r\n", "\r\n");
}
