// Measuring and drawing rich text by pages: a character range laid out into a rectangle
// given in twips, drawn at any device resolution. The paginator keeps its own copy of the
// document laid out in twips with fonts sized in twips, so measuring and drawing break
// pages at the same characters on every device, and no widget or screen is involved:
// a paginator may be made and used on a worker thread (one thread at a time).
#pragma once

#include <QtCore/QRect>
#include <memory>
#include <string_view>
#include <vector>

class QPainter;
class QTextDocument;
class QTextTable;
class TCanvas;

struct TRichRangeResult {
  int next = 0;        // the first character that did not fit (the range's end when all did)
  int heightUsed = 0;  // twips from the rectangle's top to the bottom of the last line drawn
};

class TRichPaginator {
 public:
  // Copies the document; call on the thread that owns it.
  explicit TRichPaginator(const QTextDocument& source);
  // Reads RTF (plain text when it is not RTF) into the paginator's own document.
  explicit TRichPaginator(std::string_view rtfOrText);
  ~TRichPaginator();

  // The characters of the document: positions run from 0 to this.
  int EndPosition() const;
  // Lays out characters [start, end) (end < 0: to the document's end) into a rectangle
  // widthTwips wide and heightTwips high. When not even the first line fits, next is start.
  TRichRangeResult Measure(int widthTwips, int heightTwips, int start, int end = -1);
  // Draws what Measure reports for the same range into rectTwips (from the device's origin)
  // on a device of dpiX × dpiY dots per inch.
  // A range that starts inside a paragraph draws that paragraph's lines itself, since the document
  // layout also draws the line above its clip, which a PDF would keep as text.
  TRichRangeResult Draw(QPainter& painter, double dpiX, double dpiY, const QRect& rectTwips, int start, int end = -1);
  TRichRangeResult Draw(TCanvas& canvas, const QRect& rectTwips, int start, int end = -1);
  // The first character of each page for a text rectangle: at least one page (an empty
  // document is one empty page), and every page holds at least one line, so a line taller
  // than the page gets a page of its own instead of stopping the printing.
  std::vector<int> PageStarts(int widthTwips, int heightTwips);

 private:
  struct Line {
    int start, end;  // characters, the paragraph mark counted with the block's last line
    double top, bottom;
    bool row;  // a table row (or rows joined by a cell spanning them), never split
  };
  void Prepare();
  void Layout(int widthTwips);
  // A table's rows are units never split (rows joined by a cell spanning them are one unit), each
  // running from its row's first character to the next row's, so a page range starts at a row.
  void AddTableRows(const QTextTable& table, double top);
  // A top-level table wider than the text is narrowed to it, its columns keeping their proportions.
  void FitTables(int widthTwips);
  // Sizes each bullet by the biggest text on its paragraph's first line; true when one changed.
  bool SizeBulletsToFirstLines();
  std::size_t FirstLine(int position) const;

  std::unique_ptr<QTextDocument> doc_;
  std::vector<Line> lines_;
  int width_ = -1;
};

// The text rectangle of a page in twips: the page less its margins and the printer's
// unprintable offset, never narrower or lower than nothing.
QRect PageTextRectTwips(int pageWidth, int pageHeight, int left, int top, int right, int bottom, int offsetX = 0,
                        int offsetY = 0);
