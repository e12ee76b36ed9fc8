// The data grid's footer row: a strip under the data rows with one cell per column that
// shows the column's FooterValue in a 3-D frame, composed in the shared off-screen bitmap
// and copied to the grid as one strip.
#include <algorithm>

#include "controls/foundation/CellPainting.h"
#include "controls/foundation/DBGridCore.h"
#include "platform/data/Fields.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextDrawing.h"

namespace {

// Left, right and centred footer text: no prefix, tabs expanded, word break.
UINT FooterFormat(TAlignment Alignment) {
  return Alignment == taRightJustify ? 0x852 : Alignment == taCenter ? 0x851 : 0x850;
}


}  // namespace

// With footerHeight_ at 0 and rows of 17, the strip takes 17 + 4 = 21 pixels, or 23 with 3-D
// cells. Without a footer it is 0, which leaves ClientRect at its full height.
Integer TwwCustomDBGrid::FooterStripHeight() const {
  if (!options_.Contains(dgShowFooter)) return 0;
  return (footerHeight_ > 0 ? footerHeight_ : DefaultRowHeight() + 4) + (options_.Contains(dgFooter3DCells) ? 2 : 0);
}

TRect TwwCustomDBGrid::ClientRect() const {
  TRect client = TCustomGrid::ClientRect();
  // Taking the strip off the bottom keeps the data rows clear of it. The max stops a grid shorter
  // than its footer from getting a negative height.
  client.Bottom = std::max(client.Top, client.Bottom - FooterStripHeight());
  return client;
}

TRect TwwCustomDBGrid::GetFooterRect() {
  const TRect first = CellRect(0, RowCount() - 1);
  TRect footer;
  if (UseRightToLeftAlignment()) {
    footer.Left = first.Right;
    footer.Right = 0;
  } else {
    footer.Left = first.Left;
    footer.Right = TCustomGrid::ClientRect().Right;
  }
  footer.Top = ClientRect().Bottom;
  // One pixel less than FooterStripHeight: rows of 17 give 20 here against 21 there. The spare row
  // of pixels holds the black line that Paint draws at strip.Bottom.
  footer.Bottom = footer.Top + (footerHeight_ > 0 ? footerHeight_ - 1 : DefaultRowHeight() + 3);
  if (options_.Contains(dgFooter3DCells)) footer.Bottom += 2;
  return footer;
}

void TwwCustomDBGrid::InvalidateFooter() {
  if (!HandleAllocated() || !options_.Contains(dgShowFooter)) return;
  TRect footer = GetFooterRect();
  // InvalidateRect leaves out the bottom edge of its rectangle, so one more pixel is needed to
  // cover that closing line.
  footer.Bottom += 1;
  InvalidateRect(Handle(), &footer, false);
}

void TwwCustomDBGrid::Paint() {
  // The rows are painted before the shared bitmap is used for the footer.
  TCustomGrid::Paint();
  TBitmap* bitmap = SharedPaintBitmap();
  if (!options_.Contains(dgShowFooter) || !bitmap) return;
  // The bitmap is enlarged when needed and not shrunk, as it is shared and another user may need
  // the larger size.
  if (bitmap->Width() < Width() || bitmap->Height() < Height())
    bitmap->SetSize(std::max(bitmap->Width(), Width()), std::max(bitmap->Height(), Height()));
  TCanvas* canvas = bitmap->Canvas();
  const TRect footer = GetFooterRect();
  // The area takes in the black lines just above and below the strip. It is filled first, because
  // the shared bitmap can still hold earlier drawing and the whole area is copied to the grid.
  const TRect area{footer.Left, footer.Top - 1, TCustomGrid::ClientRect().Right, footer.Bottom + 2};
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(area);
  // The strip reaches one pixel past the last visible column.
  Integer stripRight = footer.Left;
  // A column out of view has no positive right edge and is passed over. The result is the
  // rightmost visible edge, so the strip ends with the columns when they do not fill the grid.
  for (Integer col = 0; col < ColCount(); ++col)
    if (const TRect cell = CellRect(col, 0); cell.Right > 0) stripRight = std::max(stripRight, cell.Right + 1);
  stripRight = std::min(stripRight, area.Right);
  const TRect strip{footer.Left, footer.Top, stripRight, footer.Bottom};
  canvas->Brush()->SetColor(footerColor_);
  canvas->FillRect(strip);
  PenLine(canvas, clBlack, strip.Left, strip.Top - 1, strip.Right, strip.Top - 1);
  PenLine(canvas, clBlack, strip.Right - 1, strip.Top, strip.Right - 1, strip.Bottom + 1);
  PenLine(canvas, clWhite, strip.Left, strip.Top, strip.Right - 1, strip.Top);
  PenLine(canvas, clWhite, strip.Left, strip.Top, strip.Left, strip.Bottom);
  PenLine(canvas, clBlack, strip.Left, strip.Bottom, strip.Right, strip.Bottom);
  // With an inactive link the empty strip and its frame are still drawn.
  if (dataLink_->Active()) {
    // Fixed columns stay in place while the others scroll, so they are drawn apart from those
    // starting at LeftCol. Both loops start no earlier than indicatorOffset_, which leaves out the
    // indicator column.
    for (Integer col = indicatorOffset_; col < FixedCols(); ++col) DrawFooterCell(canvas, col, strip);
    for (Integer col = std::max(LeftCol(), indicatorOffset_); col < ColCount(); ++col)
      DrawFooterCell(canvas, col, strip);
  }
  Canvas()->SetCopyMode(SRCCOPY);
  // One copy of the finished picture keeps the separate drawing steps from flickering on screen.
  Canvas()->CopyRect(area, canvas, area);
}

void TwwCustomDBGrid::DrawFooterCell(TCanvas* ACanvas, Integer ACol, const TRect& Strip) {
  const TRect column = CellRect(ACol, 0);
  if (column.Right <= 0 && column.Left <= 0) return;  // not in view
  TwwColumn* own = ColumnByIndex(DataColumnIndex(ACol));
  TField* field = GetColumnField(DataColumnIndex(ACol));
  const String text = own->FooterValue();
  ACanvas->Brush()->SetColor(footerCellColor_);
  ACanvas->Font()->Assign(Font());
  TRect cell{column.Left, Strip.Top + 2, column.Right, Strip.Bottom - 2};
  bool drawDefault = true;
  // The handler is called before the test for empty text, so it can draw in a cell that has no
  // FooterValue. Clearing drawDefault leaves the cell as the handler drew it.
  if (OnDrawFooterCell) OnDrawFooterCell(this, ACanvas, cell, field, text, drawDefault);
  if (!drawDefault || text.empty()) return;
  // The brush is set again because the handler may have changed it. The font is not, so a font
  // chosen in the handler applies to the default text.
  ACanvas->Brush()->SetColor(footerCellColor_);
  ACanvas->FillRect(cell);
  cell.Top = Strip.Top + 1;
  cell.Bottom = Strip.Bottom - 1;
  cell.Left -= 1;
  // Right and Bottom lie outside the rectangle, so r and b step back to the last pixels inside. A
  // column from 50 to 100 in a strip from 200 to 222 gives l = 49, t = 201, r = 99, b = 220.
  const Integer l = cell.Left, t = cell.Top, r = cell.Right - 1, b = cell.Bottom - 1;
  PenLine(ACanvas, clBtnShadow, l, t, l, b + 1);
  PenLine(ACanvas, clBtnShadow, l, t, r + 1, t);
  // The 3-D look adds a second ring inside the first, black at top and left and highlight at
  // bottom and right, with the button face colour closing the outer edge. The flat look has a
  // single ring.
  if (options_.Contains(dgFooter3DCells)) {
    PenLine(ACanvas, clBlack, l + 1, t + 1, l + 1, b);
    PenLine(ACanvas, clBlack, l + 1, t + 1, r, t + 1);
    PenLine(ACanvas, clBtnHighlight, l + 1, b - 1, r, b - 1);
    PenLine(ACanvas, clBtnHighlight, r - 1, t + 1, r - 1, b);
    PenLine(ACanvas, clBtnFace, l, b, r + 1, b);
    PenLine(ACanvas, clBtnFace, r, t, r, b + 1);
  } else {
    PenLine(ACanvas, clBtnHighlight, l + 1, b, r + 1, b);
    PenLine(ACanvas, clBtnHighlight, r, t + 1, r, b + 1);
  }
  // Centred on the height of "A", from left + 4 to left + the column's width - 5.
  const Integer height = ACanvas->TextHeight("A");
  // In a cell from 201 to 221 with text 13 high, the top is 201 + (20 - 13) / 2 = 204.
  const Integer top = cell.Top + (cell.Height() - height) / 2;
  TRect textRect{column.Left + 4, top, column.Left + ColWidths(ACol) - 5, top + height};
  ACanvas->SetBkMode(TRANSPARENT);
  // A column without a field has no alignment to follow, so its text goes to the left.
  DrawText(ACanvas->Handle(), text, -1, &textRect, FooterFormat(field ? field->Alignment() : taLeftJustify));
}
