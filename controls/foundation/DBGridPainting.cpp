// How the data grid paints its title, indicator and data cells' text, and the 3-D lines
// inside them. Everything is composed in the off-screen bitmap all grids share and copied to
// the grid in one piece per cell.
#include <algorithm>
#include <cmath>

#include "controls/foundation/CellPainting.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/TextDrawing.h"

namespace {

// Text format of a cell: left, no prefix, tabs expanded, word break (to test one-line cells).
constexpr UINT kOneLineTestFormat = 0x850;

String TitleLinesOf(const String& Title) {
  String text;
  for (char c : Title) {
    if (c == '~')
      text += "\r\n";
    else
      text += c;
  }
  return text;
}

}  // namespace

void TwwCustomDBGrid::WriteCellText(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer Options,
                                    TAlignment Alignment, const String& Text, Integer DY) {
  TBitmap* bitmap = SharedPaintBitmap();
  const Integer width = ARect.Width(), height = ARect.Height();
  if (!bitmap || width <= 0 || height <= 0) {
    DrawCellText(ACanvas, ARect, DX, Options & ~kCellMergeBackground, Alignment, Text, DY);
    return;
  }
  // Grown to the largest cell written so far, never shrunk.
  if (bitmap->Width() < width || bitmap->Height() < height)
    bitmap->SetSize(std::max(bitmap->Width(), width), std::max(bitmap->Height(), height));
  TCanvas* canvas = bitmap->Canvas();
  canvas->Font()->Assign(ACanvas->Font());
  canvas->Brush()->Assign(ACanvas->Brush());
  canvas->Brush()->SetStyle(bsSolid);
  const TRect cell{0, 0, width, height};
  Integer options = Options & ~kCellMergeBackground;
  if (Options & (kCellMergeBackground | kCellNoFill)) {
    // What is already on the grid shows through: merged with the brush, or kept as it is.
    canvas->SetCopyMode(Options & kCellMergeBackground ? MERGECOPY : SRCCOPY);
    canvas->CopyRect(cell, ACanvas, ARect);
    canvas->SetCopyMode(SRCCOPY);
    options |= kCellNoFill;
  }
  DrawCellText(canvas, cell, DX, options, Alignment, Text, DY);
  ACanvas->SetCopyMode(SRCCOPY);
  ACanvas->CopyRect(ARect, canvas, cell);
}

void TwwCustomDBGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  focusDrawn_ = linesDone_ = brushIsWhite_ = cellHighlighted_ = false;
  ARect.Right = std::min(ARect.Right, 2 * Width());
  TCanvas* canvas = Canvas();
  if (AState.Contains(gdFixed)) {
    canvas->Font()->Assign(titleFont_.get());
    canvas->Brush()->SetColor(titleColor_);
  } else {
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(GetColumnColor(ACol));
  }
  canvas->Brush()->SetStyle(bsSolid);
  if (DrawControlCell(ACol, ARow, ARect, AState)) return;
  const Integer dataCol = ACol - indicatorOffset_, dataRow = ARow - titleOffset_;
  if (dataRow < 0) {
    DrawTitleCell(ACol, ARow, ARect, AState);
  } else if (dataCol < 0) {
    canvas->FillRect(ARect);
    if (dataLink_->Active() && dataRow == dataLink_->ActiveRecord()) {
      DrawIndicator(ARect);
      indicatorRow_ = ARow;
    }
  } else {
    DrawDataCellText(ACol, ARow, ARect, AState);
  }
}

void TwwCustomDBGrid::DrawTitleCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  TCanvas* canvas = Canvas();
  const Integer dataCol = ACol - indicatorOffset_;
  TField* field = dataCol >= 0 ? GetColumnField(dataCol) : nullptr;
  if (!field) {
    WriteCellText(canvas, ARect, 0, 0, taLeftJustify, "", 0);
    return;
  }
  if (dataCol == 0 && indicatorButton_ && indicatorButton_->Visible()) indicatorButton_->Invalidate();
  String title = field->DisplayLabel();
  if (String item; !useTFields_ && GetSelectedItem(selected_.get(), field->FieldName(), 2, item)) title = item;
  TAlignment alignment = titleAlignment_;
  DoCalcTitleAttributes(field->FieldName(), canvas->Font(), canvas->Brush(), alignment);
  canvas->FillRect(ARect);

  const bool pressed = pressedTitleCol_ == ACol && pressedTitleRow_ == ARow;
  TRect textArea = ARect;
  TwwTitleImageAttributes picture;
  DoCalcTitleImage(field, picture);
  const bool hasPicture = picture.ImageIndex >= 0 && titleImageList_;
  if (hasPicture) {
    const Integer w = titleImageList_->Width(), h = titleImageList_->Height();
    Integer x = 0;
    if (picture.Alignment == taLeftJustify) {
      x = ARect.Left + picture.Margin;
      textArea.Left = std::min(ARect.Left + picture.Margin + w, ARect.Right);
    } else if (picture.Alignment == taRightJustify) {
      x = ARect.Right - w - picture.Margin;
      textArea.Right = std::max(ARect.Right - w - picture.Margin, ARect.Left);
    } else {
      x = (ARect.Left + ARect.Right - w) / 2;
    }
    const Integer y = (ARect.Top + ARect.Bottom - h) / 2 + (pressed ? 1 : 0);
    titleImageList_->Draw(canvas, x + (pressed ? 1 : 0), y, picture.ImageIndex);
  }
  bool drawDefault = true;
  DoDrawTitleCell(canvas, field, ARect, drawDefault);
  if (!drawDefault || (hasPicture && picture.Alignment == taCenter)) return;

  const Integer lines = titleLines_ == 1 ? 1 : static_cast<Integer>(std::count(title.begin(), title.end(), '~')) + 1;
  const Integer lineHeight = canvas->TextHeight("W");
  const Integer dy = static_cast<Integer>(std::trunc(RowHeights(ARow) / 2.0 - lineHeight * lines / 2.0)) + (pressed ? 1 : 0);
  Integer options = kCellEndEllipsis;
  if (OnDrawTitleCell) options += kCellMergeBackground;
  if (!useTFields_) options += kCellAllowPrefix;
  WriteCellText(canvas, textArea, pressed ? 4 : 3, options, alignment, TitleLinesOf(title), dy);
}

void TwwCustomDBGrid::DrawDataCellText(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* canvas = Canvas();
  const Integer dataCol = ACol - indicatorOffset_, dataRow = ARow - titleOffset_;
  TField* field = GetColumnField(dataCol);
  const bool active = dataLink_->Active();
  const Integer oldActive = active ? dataLink_->ActiveRecord() : 0;
  // The drawn row is made the link's active record, never the dataset's cursor moved.
  if (active && dataRow < dataLink_->RecordCount()) dataLink_->SetActiveRecord(dataRow);
  try {
    drawingDataRow_ = dataRow;
    drawingDataCol_ = dataCol;
    leftAlignText_ = false;
    String text;
    GetCellText(dataCol, text);
    cellHighlighted_ = HighlightCell(dataCol, dataRow, State, text);
    if (cellHighlighted_) {
      canvas->Brush()->SetColor(clHighlight);
      canvas->Font()->SetColor(clHighlightText);
    }
    DoCalcCellColors(field, State, canvas->Brush(), canvas->Font(), cellHighlighted_);
    TAlignment alignment = field && !leftAlignText_ ? field->Alignment() : taLeftJustify;
    if (defaultDrawing_) {
      const Integer dy = options_.Contains(dgRowLines) ? 2 : 1;
      Integer options = 0;
      if (!options_.Contains(dgWordWrap)) {
        if (options_.Contains(dgTrailingEllipsis)) options = kCellEndEllipsis;
      } else {
        options = kCellWordWrap;
        if (options_.Contains(dgTrailingEllipsis) &&
            FitsOneTextLine(canvas->Handle(), TRect{0, 0, ARect.Width(), ARect.Height()}, kOneLineTestFormat))
          options += kCellEndEllipsis;
      }
      WriteCellText(canvas, ARect, 3, options, alignment, text, dy);
    }
    DrawDataCell(ARect, field, State);
  } catch (...) {
    if (active) dataLink_->SetActiveRecord(oldActive);
    throw;
  }
  if (active) dataLink_->SetActiveRecord(oldActive);
  TCustomForm* form = GetParentForm(this);
  if (defaultDrawing_ && cellHighlighted_ && !IsDesigningForm(this) && !options_.Contains(dgRowSelect) && form &&
      form->ActiveControl() == this) {
    canvas->DrawFocusRect(ARect);
    focusDrawn_ = true;
  }
}

void TwwCustomDBGrid::DrawCellLines(const TRect& ARect, Integer ACol, Integer ARow, TGridDrawState State) {
  if (linesDone_) return;
  linesDone_ = true;
  TCanvas* canvas = Canvas();
  const bool fixed = State.Contains(gdFixed);
  const bool title = ARow < titleOffset_;
  const bool whiteGrid = ColorToRGB(Color()) == ColorToRGB(clWhite);
  if (whiteGrid && !fixed &&
      (brushIsWhite_ || (cellHighlighted_ && canvas->Brush()->Color() == clHighlight)))
    return;
  if (!Ctl3D() && !fixed) return;
  const TColor oldPen = canvas->Pen()->Color();
  const TColor shadow = fixed ? clBlack : clBtnShadow;
  const bool highlightEdges = !focusDrawn_, shadowEdges = !brushIsWhite_;
  auto line = [canvas](TColor color, Integer x1, Integer y1, Integer x2, Integer y2) {
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  const Integer left = ARect.Left, top = ARect.Top, right = ARect.Right - 1, bottom = ARect.Bottom - 1;
  if (options_.Contains(dgColLines)) {
    if (highlightEdges) line(clBtnHighlight, left, top, left, bottom + 1);
    if (shadowEdges && (options_.Contains(dgRowLines) || ACol >= indicatorOffset_))
      line(shadow, right, top, right, bottom + 1);
  }
  if (options_.Contains(dgRowLines)) {
    if (highlightEdges) line(clBtnHighlight, left, top, right + 1, top);
    if (shadowEdges) line(shadow, left, bottom, right + 1, bottom);
  } else if (title) {
    line(clBtnHighlight, left, top, right + 1, top);
    if (whiteGrid) line(clBlack, left, bottom, right + 1, bottom);
  }
  canvas->Pen()->SetColor(oldPen);
}

void TwwCustomDBGrid::CMDesignHitTest(TMessage& Message) {
  const auto x = static_cast<Integer>(static_cast<SmallInt>(Message.LParam & 0xFFFF));
  const auto y = static_cast<Integer>(static_cast<SmallInt>((Message.LParam >> 16) & 0xFFFF));
  const TGridCoord cell = MouseCoord(x, y);
  TDataSet* dataSet = dataLink_->DataSet();
  const bool accept = cell.Y >= 0 && cell.Y < titleOffset_ && cell.X >= indicatorOffset_ && dataLink_->Active() &&
                      dataSet && !dataSet->DefaultFields();
  Message.Result = accept ? 1 : 0;
}

void TwwCustomDBGrid::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCustomGrid::GetChildren(Proc, Root);
  // A button made by the grid itself is stored with it all the same.
  if (indicatorButton_ && indicatorButton_->Owner() != Root) Proc(indicatorButton_);
}
