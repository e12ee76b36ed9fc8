/*
 * Draws and measures text on a device context in the manner of the Windows text functions.
 * DrawText works in stages: it cuts the text to count, splits it into paragraphs, expands tabs,
 * strips prefixes, wraps and shortens, then either stores the size in the rectangle or paints line
 * by line. The two tabbed functions share one walk over the segments between tabs, which can paint
 * or just measure. The remaining functions check their arguments and pass the call to the context,
 * and the setters of modes, colours and alignment return the value they replace.
 */
#include "platform/gui/TextDrawing.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {

struct Line {
  QString Text;
  // Counts in the stripped Text, not in the source with its '&' characters.
  int PrefixIndex = -1;  // the character underlined for '&', or -1
};

// Removes '&' prefixes ("&&" is a literal '&'); remembers the underlined character.
Line StripPrefix(const QString& text) {
  Line line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "&File" gives "File" with index 0, and "A&&B" gives "A&B" with no index. The first marked
    // character wins, and an '&' at the very end has nothing to mark and stays in the text.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;
      if (text[i] != QLatin1Char('&') && line.PrefixIndex < 0) line.PrefixIndex = static_cast<int>(line.Text.size());
    }
    line.Text += text[i];
  }
  return line;
}

QString ExpandTabs(const QString& text, const QFontMetrics& fm, int tabWidth) {
  if (!text.contains(QLatin1Char('\t')) || tabWidth <= 0) return text;
  QString out;
  for (QChar c : text) {
    if (c != QLatin1Char('\t')) {
      out += c;
      continue;
    }
    const int width = fm.horizontalAdvance(out);
    // The next stop is strictly further on: with stops every 40 pixels, text 40 wide moves to 80.
    const int next = (width / tabWidth + 1) * tabWidth;
    // At least 1, because the next line divides by it.
    const int space = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
    // Rounds up to whole spaces, so the text may pass the stop a little: a gap of 10 with spaces
    // of 4 takes 3 spaces, 12 pixels.
    out += QString((next - width + space - 1) / space, QLatin1Char(' '));
  }
  return out;
}

// Breaks one paragraph at spaces so each line fits width; a word wider than the width stays
// whole on its own line, as it does on Windows.
std::vector<QString> WrapParagraph(const QString& text, const QFontMetrics& fm, int width) {
  std::vector<QString> lines;
  QString current;
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype j = i;
    while (j < text.size() && text[j] != QLatin1Char(' ')) ++j;
    const QString word = text.mid(i, j - i);
    qsizetype k = j;
    while (k < text.size() && text[k] == QLatin1Char(' ')) ++k;
    const QString spaces = text.mid(j, k - j);
    // An empty current line skips the test, which is what keeps an overlong word whole. The spaces
    // after the word are not measured, so they cannot push it to the next line.
    if (!current.isEmpty() && fm.horizontalAdvance(current + word) > width) {
      // A finished line loses its trailing spaces, which would otherwise count in its width when
      // it is centred or right-aligned. A line of nothing but spaces is kept as it is.
      lines.push_back(current.trimmed().isEmpty() ? current : QString(current).remove(QRegularExpression(QStringLiteral(" +$"))));
      current.clear();
    }
    current += word + spaces;
    i = k;
  }
  while (current.endsWith(QLatin1Char(' ')) && current.size() > 1) current.chop(1);
  // Added even when empty, so a blank paragraph still takes up one line.
  lines.push_back(current);
  return lines;
}

QString Ellipsize(HDC dc, const QString& text, const QFontMetrics& fm, int width) {
  // Text that fits is returned whole; otherwise characters go from the end until the rest fits
  // with the dots. If not even the dots fit, they are returned alone.
  if (dc->Advance(text) <= width) return text;
  const QString dots = QStringLiteral("...");
  QString t = text;
  while (!t.isEmpty() && fm.horizontalAdvance(t + dots) > width) t.chop(1);
  return t + dots;
}

}  // namespace

Integer DrawText(HDC dc, const String& text, Integer count, TRect* rect, UINT format) {
  if (!dc || !rect) return 0;
  // A negative count, or one beyond the end, means the whole text.
  String source = count < 0 || count > static_cast<Integer>(text.size()) ? text : text.substr(0, static_cast<size_t>(count));
  if (source.empty()) {
    if (format & DT_CALCRECT) {
      rect->Right = rect->Left;
      rect->Bottom = rect->Top;
    }
    return 0;
  }
  const QFontMetrics& fm = dc->Metrics();
  const TTextMetric tm = dc->TextMetrics();
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  // With DT_TABSTOP the second byte of format gives the tab size in average character widths: 4
  // there means 4 * tmAveCharWidth. Otherwise stops are 8 average widths apart.
  const int tabWidth = (format & DT_TABSTOP) ? ((format >> 8) & 0xFF) * tm.tmAveCharWidth : 8 * tm.tmAveCharWidth;
  const int width = rect->Width();

  QString all = dc->ToUnicode(source);
  std::vector<QString> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(all);
  } else {
    // The pairs must be replaced first, or each CR LF would become two line breaks.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& p : all.split(QLatin1Char('\n'))) paragraphs.push_back(p);
  }
  std::vector<Line> lines;
  for (QString p : paragraphs) {
    // Tabs are expanded before prefixes are stripped, so that PrefixIndex counts the inserted
    // spaces too.
    if (format & DT_EXPANDTABS) p = ExpandTabs(p, fm, tabWidth);
    Line stripped = (format & DT_NOPREFIX) ? Line{p, -1} : StripPrefix(p);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      bool first = true;
      for (const QString& w : WrapParagraph(stripped.Text, fm, width)) {
        // The index counts from the start of the paragraph, so it has meaning only for the first
        // piece.
        lines.push_back({w, first ? stripped.PrefixIndex : -1});
        first = false;
      }
    } else {
      lines.push_back(stripped);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& l : lines) l.Text = Ellipsize(dc, l.Text, fm, width);

  // Measured through the canvas, which remembers the last text: a line of one is measured
  // once for its width, its place and its drawing.
  int maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, dc->Advance(l.Text));
  const int total = lineHeight * static_cast<int>(lines.size());
  // Measuring ends here without painting. Left and Top stay, and three lines of 16 give a height
  // of 48.
  if (format & DT_CALCRECT) {
    rect->Right = rect->Left + maxWidth;
    rect->Bottom = rect->Top + total;
    return total;
  }
  int top = rect->Top;
  // Vertical placement applies to single-line text alone: a line of 16 in a rectangle 30 high
  // starts 7 below its top. Other text starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->Top + (rect->Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect->Bottom - lineHeight;
  }
  const QRegion clip(rect->Left, rect->Top, std::max(0, rect->Width()), std::max(0, rect->Height()));
  // The positions below are the left top corners of the lines, so the caller's alignment is set
  // aside while they are drawn and put back at the end.
  const UINT savedAlign = dc->TextAlign();
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  int y = top;
  for (const Line& l : lines) {
    const int w = dc->Advance(l.Text);
    int x = rect->Left;
    if (format & DT_CENTER)
      x = rect->Left + (width - w) / 2;
    else if (format & DT_RIGHT)
      x = rect->Right - w;
    dc->DrawTextCell(x, y, l.Text, (format & DT_NOCLIP) ? nullptr : &clip);
    // Wrapping or shortening can leave the index beyond the end of this line, and then nothing is
    // underlined.
    if (l.PrefixIndex >= 0 && l.PrefixIndex < l.Text.size()) {
      if (QPainter* p = dc->Painter()) {
        const int ux = x + fm.horizontalAdvance(l.Text.left(l.PrefixIndex));
        const int uw = fm.horizontalAdvance(l.Text[l.PrefixIndex]);
        p->save();
        p->setPen(QPen(ToQColor(dc->TextColor()), 0));
        // One pixel below the baseline. drawLine includes both end points, hence the - 1 on the
        // right.
        p->drawLine(ux, y + fm.ascent() + 1, ux + uw - 1, y + fm.ascent() + 1);
        p->restore();
      }
    }
    y += lineHeight;
  }
  dc->SetTextAlign(savedAlign);
  // Measured from the top of the rectangle, so it includes the offset of a centred or bottom line:
  // 7 + 16 = 23 in the example above.
  return y - rect->Top;
}

namespace {

// Walks text segment by segment between tabs; draw says whether to paint.
Cardinal TabbedText(HDC dc, Integer x, Integer y, const String& text, Integer count, Integer tabCount,
                    const Integer* tabStops, Integer tabOrigin, bool draw) {
  const String source = count < 0 || count > static_cast<Integer>(text.size()) ? text : text.substr(0, static_cast<size_t>(count));
  const TTextMetric tm = dc->TextMetrics();
  // A single positive stop is a spacing that repeats; two or more are a list of positions.
  const int defaultTab = tabCount == 1 && tabStops && tabStops[0] > 0 ? tabStops[0] : 8 * tm.tmAveCharWidth;
  const bool positions = tabCount > 1 && tabStops;
  int pos = x;
  size_t start = 0;
  while (true) {
    const size_t tab = source.find('\t', start);
    const QString segment = dc->ToUnicode(source.substr(start, tab == String::npos ? String::npos : tab - start));
    if (draw && !segment.isEmpty()) dc->DrawTextCell(pos, y, segment);
    pos += dc->MeasureText(segment);
    if (tab == String::npos) break;
    // Stops are counted from tabOrigin and not from x, so text drawn in several calls can share
    // the same columns.
    const int rel = pos - tabOrigin;
    int next = -1;
    if (positions) {
      for (Integer i = 0; i < tabCount; ++i)
        if (std::abs(tabStops[i]) > rel) {
          next = std::abs(tabStops[i]);
          break;
        }
    }
    // Used without a list and past its last stop. With a spacing of 64, a segment ending at 100
    // moves on to 128.
    if (next < 0) next = defaultTab > 0 ? (rel / defaultTab + 1) * defaultTab : rel;
    pos = tabOrigin + next;
    start = tab + 1;
  }
  // Packs the width in the low 16 bits and the height in the high 16: 100 wide and 16 high gives
  // 0x00100064.
  const Cardinal w = static_cast<Cardinal>(std::max(0, pos - x)) & 0xFFFF;
  return w | (static_cast<Cardinal>(tm.tmHeight) << 16);
}

}  // namespace

Integer TabbedTextOut(HDC dc, Integer x, Integer y, const String& text, Integer count, Integer tabCount,
                      const Integer* tabStops, Integer tabOrigin) {
  if (!dc) return 0;
  return static_cast<Integer>(TabbedText(dc, x, y, text, count, tabCount, tabStops, tabOrigin, true));
}

// Start and origin are both 0, so the stops count from the beginning of the text.
Cardinal GetTabbedTextExtent(HDC dc, const String& text, Integer count, Integer tabCount, const Integer* tabStops) {
  if (!dc) return 0;
  return TabbedText(dc, 0, 0, text, count, tabCount, tabStops, 0, false);
}

bool TextOut(HDC dc, Integer x, Integer y, const String& text, Integer count) {
  if (!dc) return false;
  const String source = count < 0 || count > static_cast<Integer>(text.size()) ? text : text.substr(0, static_cast<size_t>(count));
  const Integer advance = dc->DrawTextCell(x, y, dc->ToUnicode(source));
  // With TA_UPDATECP the pen moves to the end of the text on the same y, ready for more text to
  // follow.
  if (dc->TextAlign() & TA_UPDATECP) dc->SetPenPos({x + advance, y});
  return true;
}

bool GetTextExtentPoint32(HDC dc, const String& text, Integer count, TSize* size) {
  if (!dc || !size) return false;
  const String source = count < 0 || count > static_cast<Integer>(text.size()) ? text : text.substr(0, static_cast<size_t>(count));
  *size = dc->TextExtent(source);
  return true;
}

bool GetTextMetrics(HDC dc, TTextMetric* metrics) {
  if (!dc || !metrics) return false;
  *metrics = dc->TextMetrics();
  return true;
}

bool SetTextJustification(HDC dc, Integer breakExtra, Integer breakCount) {
  if (!dc) return false;
  dc->SetTextJustification(breakExtra, breakCount);
  return true;
}

Integer SetBkMode(HDC dc, Integer mode) {
  // An unknown mode changes nothing and returns 0, which is neither of the two valid modes.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const Integer old = dc->BkMode();
  dc->SetBkMode(mode);
  return old;
}

Integer GetBkMode(HDC dc) { return dc ? dc->BkMode() : 0; }

TColor SetBkColor(HDC dc, TColor color) {
  if (!dc) return -1;
  const TColor old = dc->BkColor();
  // System colour constants are turned into plain RGB before they are stored; SetTextColor does
  // the same.
  dc->SetBkColor(ColorToRGB(color));
  return old;
}

TColor SetTextColor(HDC dc, TColor color) {
  if (!dc) return -1;
  const TColor old = dc->TextColor();
  dc->SetTextColor(ColorToRGB(color));
  return old;
}

// The returned flags let a caller restore the alignment after a temporary change.
UINT SetTextAlign(HDC dc, UINT align) {
  if (!dc) return 0;
  const UINT old = dc->TextAlign();
  dc->SetTextAlign(align);
  return old;
}
