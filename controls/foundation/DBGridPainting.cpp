// How the data grid paints its title, indicator and data cells' text, and the 3-D lines
// inside them. Cells are drawn straight into the grid's window pixels; a cell that shows what
// is under it is composed in the off-screen bitmap all grids share and copied in one piece.
#include <algorithm>
#include <cmath>

#include "controls/foundation/CellPainting.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TextHelpers.h"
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

// Each '~' in a title is a line break: "Unit~price" is drawn as two lines.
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

// Draws in place when the cell paints its own background. With kCellMergeBackground or kCellNoFill
// it works in the shared bitmap, where the existing pixels, the brush and the text are put
// together before one copy back.
void TwwCustomDBGrid::WriteCellText(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer Options,
                                    TAlignment Alignment, const String& Text, Integer DY) {
  TBitmap* bitmap = SharedPaintBitmap();
  const Integer width = ARect.Width(), height = ARect.Height();
  // A cell that covers what is under it is drawn in place: the grid paints into its window's
  // pixels, which show only once the paint is done, so nothing flickers.
  if (!bitmap || width <= 0 || height <= 0 || !(Options & (kCellMergeBackground | kCellNoFill))) {
    // The background mode is put back because later drawing on the same canvas depends on it.
    const Integer bkMode = ACanvas->BkMode();
    DrawCellText(ACanvas, ARect, DX, Options & ~kCellMergeBackground, Alignment, Text, DY);
    ACanvas->SetBkMode(bkMode);
    return;
  }
  // Grown to the largest cell written so far, never shrunk.
  if (bitmap->Width() < width || bitmap->Height() < height)
    bitmap->SetSize(std::max(bitmap->Width(), width), std::max(bitmap->Height(), height));
  TCanvas* canvas = bitmap->Canvas();
  canvas->Font()->Assign(ACanvas->Font());
  // The brush has to be set before the copy below, because MERGECOPY combines the source pixels
  // with the brush of the canvas copied to.
  canvas->Brush()->Assign(ACanvas->Brush());
  canvas->Brush()->SetStyle(bsSolid);
  const TRect cell{0, 0, width, height};
  Integer options = Options & ~kCellMergeBackground;
  if (Options & (kCellMergeBackground | kCellNoFill)) {
    // What is already on the grid shows through: merged with the brush, or kept as it is.
    canvas->SetCopyMode(Options & kCellMergeBackground ? MERGECOPY : SRCCOPY);
    canvas->CopyRect(cell, ACanvas, ARect);
    canvas->SetCopyMode(SRCCOPY);
    // The background is in place now; filling the cell again would wipe it out.
    options |= kCellNoFill;
  }
  DrawCellText(canvas, cell, DX, options, Alignment, Text, DY);
  ACanvas->SetCopyMode(SRCCOPY);
  ACanvas->CopyRect(ARect, canvas, cell);
}

// Sets font and brush for the cell, then hands it to the first painter that fits: control cell,
// title, indicator or data text. The painters rely on these canvas settings and change them only
// for the cell at hand.
void TwwCustomDBGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  // These flags pass from the painters to DrawCellLines and hold for one cell only, so each cell
  // starts with them cleared.
  focusDrawn_ = linesDone_ = brushIsWhite_ = cellHighlighted_ = false;
  // Limits the area of a very wide column: in a grid 400 wide, a right edge of 5000 becomes 800.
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
  // Turns grid coordinates into field and record numbers. With one indicator column and one title
  // row, cell (3, 2) is field 2 of record 1; a negative number means an indicator or title cell.
  const Integer dataCol = ACol - indicatorOffset_, dataRow = ARow - titleOffset_;
  if (dataRow < 0) {
    DrawTitleCell(ACol, ARow, ARect, AState);
  } else if (dataCol < 0) {
    canvas->FillRect(ARect);
    // Only the active record's row gets the glyph; the other indicator cells are just filled.
    if (dataLink_->Active() && dataRow == dataLink_->ActiveRecord()) {
      DrawIndicator(ARect);
      indicatorRow_ = ARow;
    }
  } else {
    DrawDataCellText(ACol, ARow, ARect, AState);
  }
}

// The order matters: title attributes are settled before the fill, the picture comes next, then
// the handler's own drawing, then the text, and the button face last, over the edges.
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
  // Without TFields the title kept in the selected list takes the place of the field's label.
  if (String item; !useTFields_ && GetSelectedItem(selected_.get(), field->FieldName(), 2, item)) title = item;
  TAlignment alignment = titleAlignment_;
  // The handler may change font, brush and alignment, so it has to run before the cell is filled.
  DoCalcTitleAttributes(field->FieldName(), canvas->Font(), canvas->Brush(), alignment);
  canvas->FillRect(ARect);

  const bool pressed = pressedTitleCol_ == ACol && pressedTitleRow_ == ARow;
  TRect textArea = ARect;
  TwwTitleImageAttributes picture;
  DoCalcTitleImage(field, picture);
  const bool hasPicture =
      picture.ImageIndex >= 0 && titleImageList_ && picture.ImageIndex < titleImageList_->Count();
  if (hasPicture) {
    const Integer w = titleImageList_->Width(), h = titleImageList_->Height();
    Integer x = 0;
    if (picture.Alignment == taLeftJustify) {
      x = ARect.Left + picture.Margin;
      // The text starts after the picture: cell left 100, margin 2 and width 16 give 118. The
      // limit keeps the area from turning inside out in a narrow column.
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
  // A centred picture takes the place of the text.
  if (drawDefault && !(hasPicture && picture.Alignment == taCenter)) {
    const Integer lines = titleLines_ == 1 ? 1 : static_cast<Integer>(std::count(title.begin(), title.end(), '~')) + 1;
    const Integer lineHeight = canvas->TextHeight("W");
    // Centres the block of lines: row height 40, line height 13 and two lines give 20 - 13 = 7. A
    // pressed title sits one pixel lower, like its picture.
    const Integer dy =
        static_cast<Integer>(std::trunc(RowHeights(ARow) / 2.0 - lineHeight * lines / 2.0)) + (pressed ? 1 : 0);
    Integer options = kCellEndEllipsis;
    // A handler may have painted the cell already, so the text is merged over its work and does
    // not cover it.
    if (OnDrawTitleCell) options += kCellMergeBackground;
    if (!useTFields_) options += kCellAllowPrefix;
    WriteCellText(canvas, textArea, pressed ? 4 : 3, options, alignment, TitleLinesOf(title), dy);
  }
  if (titleButtons_ && !drawingDragPicture_) {
    // The face has its own edges, so DrawCellLines must not add lines to this cell.
    linesDone_ = true;
    DrawTitleButtonFace(ARect, pressed);
  }
}

void TwwCustomDBGrid::DrawTitleButtonFace(const TRect& ARect, bool Pressed) {
  TCanvas* canvas = Canvas();
  const TColor oldPen = canvas->Pen()->Color();
  auto line = [canvas](TColor color, Integer x1, Integer y1, Integer x2, Integer y2) {
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  // Right and bottom are the last pixels inside the cell, because a TRect ends one past them.
  const Integer left = ARect.Left, top = ARect.Top, right = ARect.Right - 1, bottom = ARect.Bottom - 1;
  if (!Pressed) {
    line(clGray, left, top, left, bottom);
    line(clGray, left, bottom, right, bottom);
    line(clGray, right, top, right, bottom + 1);
    // Drawn over the grey lines on purpose: highlight replaces grey on the left and shadow
    // replaces most of it at the bottom, while the right edge stays grey.
    line(clBtnHighlight, left, top, left, bottom);
    line(clBtnHighlight, left, top, right, top);
    line(clBtnShadow, left + 1, bottom, right, bottom);
  } else {
    line(clBlack, left, top, left, bottom + 1);
    line(clBlack, left, top, right + 1, top);
    line(clGray, left + 1, top + 1, left + 1, bottom);
    line(clGray, left + 1, bottom - 1, right + 1, bottom - 1);
  }
  canvas->Pen()->SetColor(oldPen);
}

// Repaints both the title that comes up and the one that goes down; -1, -1 means none is pressed.
// Without a window handle only the fields change.
void TwwCustomDBGrid::SetPressedTitle(Integer ACol, Integer ARow) {
  if (ACol == pressedTitleCol_ && ARow == pressedTitleRow_) return;
  if (pressedTitleCol_ >= 0 && pressedTitleRow_ >= 0 && HandleAllocated())
    InvalidateCell(pressedTitleCol_, pressedTitleRow_);
  pressedTitleCol_ = ACol;
  pressedTitleRow_ = ARow;
  if (ACol >= 0 && ARow >= 0 && HandleAllocated()) InvalidateCell(ACol, ARow);
}

void TwwCustomDBGrid::DrawIndicator(const TRect& ARect) {
  TDataSet* dataSet = dataLink_->DataSet();
  // 0 is the plain glyph, also used without a dataset, 1 the one for editing and 2 the one for
  // inserting.
  const Integer which = !dataSet ? 0 : dataSet->State() == dsEdit ? 1 : dataSet->State() == dsInsert ? 2 : 0;
  TBitmap* glyph = IndicatorGlyph(which);
  if (!glyph || glyph->Empty()) return;
  TCanvas* canvas = Canvas();
  const Integer w = glyph->Width(), h = glyph->Height();
  const Integer x = (ARect.Right - w) / 2 + 1, y = (ARect.Top + ARect.Bottom - h) / 2;
  const TRect source{0, 0, w, h}, dest{x, y, x + w, y + h};
  if (indicatorColor_ == icBlack) {
    // Only the glyph's black pixels mark the cell.
    canvas->SetCopyMode(SRCAND);
    canvas->CopyRect(dest, glyph->Canvas(), source);
  } else {
    // The glyph is recoloured in a temporary bitmap: black pixels become yellow and all others
    // take the cell's brush colour, so the glyph's own background does not show.
    TBitmap yellow(w, h);
    for (Integer gy = 0; gy < h; ++gy)
      for (Integer gx = 0; gx < w; ++gx)
        yellow.Canvas()->SetPixel(gx, gy, glyph->Canvas()->Pixel(gx, gy) == clBlack ? clYellow : canvas->Brush()->Color());
    canvas->SetCopyMode(SRCCOPY);
    canvas->CopyRect(dest, yellow.Canvas(), source);
  }
  // The copy mode belongs to the canvas and would otherwise affect the cells drawn next.
  canvas->SetCopyMode(SRCCOPY);
}

// Returns true when the cell is completely drawn, lines included. False leaves it to DrawCell, as
// for titles, the indicator column and every control type but the three tested here.
bool TwwCustomDBGrid::DrawControlCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  const Integer dataCol = ACol - indicatorOffset_, dataRow = ARow - titleOffset_;
  TDataSet* dataSet = dataLink_->DataSet();
  TField* field = dataRow >= 0 && dataCol >= 0 && dataSet ? GetColumnField(dataCol) : nullptr;
  if (!field) return false;
  String type, parameter;
  GetControlInfo(field->FieldName(), type, parameter);
  const bool bitmap = EqualIgnoreCase(type, "Bitmap"), imageIndex = EqualIgnoreCase(type, "ImageIndex"),
             checkBox = EqualIgnoreCase(type, "CheckBox");
  if (!bitmap && !imageIndex && !checkBox) return false;
  // The drawn row is the link's active record while the cell is produced.
  const Integer oldActive = dataLink_->ActiveRecord();
  // Rows below the last record have no data to point at, so the active record is left as it is.
  if (dataRow < dataLink_->RecordCount()) dataLink_->SetActiveRecord(dataRow);
  try {
    // PaintControlCellBackground takes the cell's position from these fields, so they are set
    // before any drawing.
    drawingDataRow_ = dataRow;
    drawingDataCol_ = dataCol;
    if (bitmap) {
      DrawBitmapCell(field, parameter, ARect, State);
    } else if (imageIndex) {
      // Only a numeric field can give an image index. With other types, or with no image list, the
      // cell gets just its background.
      if ((field->DataType() == ftInteger || field->DataType() == ftSmallint || field->DataType() == ftWord ||
           field->DataType() == ftAutoInc || field->DataType() == ftLargeint || field->DataType() == ftFloat ||
           field->DataType() == ftCurrency) &&
          imageList_)
        DrawImageIndexCell(field, parameter, ARect, State);
      else
        PaintControlCellBackground(field, ARect, State, String(), false);
    } else {
      // The parameter holds the checked value first and the unchecked value second.
      const std::vector<String> values = SplitSettingLine(parameter, kListItemSeparator);
      const String checkedValue = SettingItem(values, 0), uncheckedValue = SettingItem(values, 1);
      String value;
      if (field->Calculated() && AnsiLowerCase(field->FieldName()) == "selected")
        value = IsSelectedRecord() ? checkedValue : uncheckedValue;
      else
        GetCellText(dataCol, value);
      PaintControlCellBackground(field, ARect, State, value, true);
      // Centres a box of 10 by 10 pixels: a cell from 20 to 80 puts its left edge at 45.
      const Integer left = (ARect.Left + ARect.Right - 10) / 2, top = (ARect.Top + ARect.Bottom - 10) / 2;
      // The comparison ignores case, and any value other than the checked one shows an empty box.
      DrawCheckBox(TRect{left, top, left + 10, top + 10}, ACol, EqualIgnoreCase(value, checkedValue), State);
    }
  } catch (...) {
    // The link must point at the real current record again, even when drawing fails, or the grid
    // would go on working with the wrong row.
    dataLink_->SetActiveRecord(oldActive);
    throw;
  }
  dataLink_->SetActiveRecord(oldActive);
  DrawCellLines(ARect, ACol, ARow, State);
  return true;
}

void TwwCustomDBGrid::PaintControlCellBackground(TField* Field, const TRect& ARect, TGridDrawState State,
                                                 const String& Text, bool FocusRect) {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(State.Contains(gdFixed) ? titleColor_ : Color());
  cellHighlighted_ = HighlightCell(drawingDataCol_, drawingDataRow_, State, Text);
  if (cellHighlighted_) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  }
  // Called after the highlight colours are set, so a handler sees them and can replace them.
  DoCalcCellColors(Field, State, canvas->Brush(), canvas->Font(), cellHighlighted_);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(ARect);
  if (FocusRect && cellHighlighted_ && Focused() && !options_.Contains(dgRowSelect)) {
    canvas->DrawFocusRect(ARect);
    // Makes DrawCellLines leave out the light edges, which would run over the focus rectangle.
    focusDrawn_ = true;
  }
}

// The area under the box is copied to the shared bitmap, drawn over there and copied back, so the
// box appears in one step. Without a shared bitmap it is drawn straight onto the grid.
void TwwCustomDBGrid::DrawCheckBox(const TRect& Rect, Integer ACol, bool Checked, TGridDrawState) {
  TBitmap* bitmap = SharedPaintBitmap();
  TCanvas* canvas = Canvas();
  // The box with its outer edges and one more pixel right and below, as the grid shows it.
  const TRect area{Rect.Left - 1, Rect.Top - 1, Rect.Right + 2, Rect.Bottom + 2};
  TCanvas* target = canvas;
  if (bitmap) {
    // The bitmap is used with the grid's own coordinates, so it has to be as large as the grid and
    // not just the box.
    if (bitmap->Width() < Width() || bitmap->Height() < Height())
      bitmap->SetSize(std::max(bitmap->Width(), Width()), std::max(bitmap->Height(), Height()));
    target = bitmap->Canvas();
    target->SetCopyMode(SRCCOPY);
    target->CopyRect(area, canvas, area);
  }
  const TwwCheckBoxInGridStyle style = GlobalIntl->CheckBoxInGridStyle();
  if (style == cbStyleXmark)
    DrawXmarkBox(target, Rect, Checked);
  else
    DrawCheckmarkBox(target, Rect, Checked, ColumnByIndex(DataColumnIndex(ACol))->ReadOnly());
  if (bitmap) {
    canvas->SetCopyMode(SRCCOPY);
    canvas->CopyRect(area, target, area);
  }
}

namespace {


// The box's frame: outer top and left, outer bottom and right, inner top and left, inner
// bottom and right.
void BoxFrame(TCanvas* Canvas, const TRect& Box, TColor OuterTopLeft, TColor OuterBottomRight, TColor InnerTopLeft,
              TColor InnerBottomRight) {
  // The inner lines lie on the box's last pixels and the outer ones just outside it. A box from 45
  // to 55 has r = 54, with its outer edges at 44 and 55, which is why DrawCheckBox copies more
  // than the box itself.
  const Integer l = Box.Left, t = Box.Top, r = Box.Right - 1, b = Box.Bottom - 1;
  PenLine(Canvas, OuterTopLeft, l - 1, t - 1, r + 1, t - 1);
  PenLine(Canvas, OuterTopLeft, l - 1, t - 1, l - 1, b + 1);
  PenLine(Canvas, OuterBottomRight, l - 1, b + 1, r + 2, b + 1);
  PenLine(Canvas, OuterBottomRight, r + 1, t - 1, r + 1, b + 1);
  PenLine(Canvas, InnerTopLeft, l, t, r, t);
  PenLine(Canvas, InnerTopLeft, l, t, l, b);
  PenLine(Canvas, InnerBottomRight, l, b, r + 1, b);
  PenLine(Canvas, InnerBottomRight, r, t, r, b);
}

}  // namespace

void TwwCustomDBGrid::DrawCheckmarkBox(TCanvas* ACanvas, const TRect& Box, bool Checked, bool ReadOnlyColumn) {
  const TColor oldPen = ACanvas->Pen()->Color();
  ACanvas->Brush()->SetStyle(bsSolid);
  // A read-only column gets a grey box, and a grey tick below, to show that it cannot be changed.
  ACanvas->Brush()->SetColor(ReadOnlyColumn ? clInactiveBorder : clWindow);
  ACanvas->FillRect(Box);
  BoxFrame(ACanvas, Box, clGray, clWhite, clBlack, cl3DLight);
  if (Checked) {
    const TColor tick = ReadOnlyColumn ? clInactiveCaption : clBlack;
    // The tick fills columns l + 2 to l + 8 of the 10-pixel box. It turns at l + 4, whose stroke
    // starts at t + 6, and its last stroke starts at t + 2.
    const Integer l = Box.Left, t = Box.Top;
    // Three short strokes down, then four longer ones up.
    for (Integer i = 0; i < 3; ++i) PenLine(ACanvas, tick, l + 2 + i, t + 4 + i, l + 2 + i, t + 7 + i);
    for (Integer i = 0; i < 4; ++i) PenLine(ACanvas, tick, l + 5 + i, t + 5 - i, l + 5 + i, t + 9 - i);
  }
  ACanvas->Pen()->SetColor(oldPen);
}

void TwwCustomDBGrid::DrawXmarkBox(TCanvas* ACanvas, const TRect& Box, bool Checked) {
  const TColor oldPen = ACanvas->Pen()->Color();
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(clWindow);
  ACanvas->FillRect(Box);
  BoxFrame(ACanvas, Box, clGray, clWhite, clBlack, clGrayText);
  if (Checked) {
    const Integer l = Box.Left, t = Box.Top;
    for (Integer i = 0; i < 6; ++i) {
      // Two pixels wide each way.
      for (Integer w = 0; w < 2; ++w) {
        ACanvas->SetPixel(l + 2 + i + w, t + 2 + i, clBlack);
        ACanvas->SetPixel(l + 7 - i - w, t + 2 + i, clBlack);
      }
    }
  }
  ACanvas->Pen()->SetColor(oldPen);
}

// Fetches the text, decides the highlight, asks the handler for colours, writes the text and calls
// DrawDataCell, all while the link points at the drawn row.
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
    // GetCellText may set this for text that must read from the left, so it is cleared before each
    // call or the next cell would inherit it.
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
      // With row lines the text starts one pixel lower, clear of the light line along the top
      // edge.
      const Integer dy = options_.Contains(dgRowLines) ? 2 : 1;
      Integer options = 0;
      if (!options_.Contains(dgWordWrap)) {
        if (options_.Contains(dgTrailingEllipsis)) options = kCellEndEllipsis;
      } else {
        options = kCellWordWrap;
        // Wrapped text gets an ellipsis only when the cell has room for a single line.
        if (options_.Contains(dgTrailingEllipsis) &&
            FitsOneTextLine(canvas->Handle(), TRect{0, 0, ARect.Width(), ARect.Height()}, kOneLineTestFormat))
          options += kCellEndEllipsis;
      }
      WriteCellText(canvas, ARect, 3, options, alignment, text, dy);
    }
    // Called even when default drawing is off, and before the active record is restored, so a
    // handler reading the field gets the drawn row's value.
    DrawDataCell(ARect, field, State);
  } catch (...) {
    if (active) dataLink_->SetActiveRecord(oldActive);
    throw;
  }
  if (active) dataLink_->SetActiveRecord(oldActive);
  TCustomForm* form = GetParentForm(this);
  // The focus rectangle belongs to the highlighted cell, and only while the grid is the form's
  // active control. With dgRowSelect it is not drawn here.
  if (defaultDrawing_ && cellHighlighted_ && !IsDesigningForm(this) && !options_.Contains(dgRowSelect) && form &&
      form->ActiveControl() == this) {
    canvas->DrawFocusRect(ARect);
    focusDrawn_ = true;
  }
}

// Draws the light left and top edges and the dark right and bottom ones. It uses the flags the
// painters have left, so it has to run after the cell's content.
void TwwCustomDBGrid::DrawCellLines(const TRect& ARect, Integer ACol, Integer ARow, TGridDrawState State) {
  // Acts once per cell; DrawControlCell calls it itself and DrawTitleCell sets the flag for button
  // faces. DrawCell clears it for the next cell.
  if (linesDone_) return;
  linesDone_ = true;
  TCanvas* canvas = Canvas();
  const bool fixed = State.Contains(gdFixed);
  const bool title = ARow < titleOffset_;
  const bool whiteGrid = ColorToRGB(Color()) == ColorToRGB(clWhite);
  // On a white grid, data cells with a white brush or the standard highlight colour get no 3-D
  // lines.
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
    // Without row lines the indicator column gets no dark right edge, while data columns still do.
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
  // Each half is taken as a signed 16-bit number, so a point left of or above the grid stays
  // negative: 0xFFFF is read as -1 and not 65535.
  const auto x = static_cast<Integer>(static_cast<SmallInt>(Message.LParam & 0xFFFF));
  const auto y = static_cast<Integer>(static_cast<SmallInt>((Message.LParam >> 16) & 0xFFFF));
  const TGridCoord cell = MouseCoord(x, y);
  TDataSet* dataSet = dataLink_->DataSet();
  // At design time only the titles of data columns take the mouse, and only with an active dataset
  // whose fields are not the default ones. All other points are left to the designer.
  const bool accept = cell.Y >= 0 && cell.Y < titleOffset_ && cell.X >= indicatorOffset_ && dataLink_->Active() &&
                      dataSet && !dataSet->DefaultFields();
  Message.Result = accept ? 1 : 0;
}

void TwwCustomDBGrid::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCustomGrid::GetChildren(Proc, Root);
  // A button made by the grid itself is stored with it all the same.
  if (indicatorButton_ && indicatorButton_->Owner() != Root) Proc(indicatorButton_);
}
