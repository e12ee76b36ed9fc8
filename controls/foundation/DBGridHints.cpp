// Cell hints: the whole text of a data cell that does not fit, shown in a small window over
// the cell while the mouse rests on it.
#include <algorithm>

#include "controls/foundation/CellPainting.h"
#include "controls/foundation/DBGridCore.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextDrawing.h"

namespace {

// Milliseconds between checks of the mouse; CellHintTimer also divides by it to turn a pause into
// a number of ticks.
constexpr Cardinal kCellHintInterval = 250;

// The text's size in Font, wrapped at Width when WordWrap.
TRect MeasureText(TCanvas* Canvas, const String& Text, Integer Width, Integer Height, bool WordWrap) {
  TRect r{0, 0, Width, Height};
  // DT_CALCRECT measures without drawing. Width bounds the text just when it wraps; otherwise the
  // rectangle grows to the right as far as the line needs.
  DrawText(Canvas->Handle(), Text, -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (WordWrap ? DT_WORDBREAK : 0));
  return r;
}

}  // namespace

void TwwGridHintWindow::Paint() {
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 2;
  Canvas()->Font()->SetColor(clInfoText);
  DrawCellText(Canvas(), r, 0, WordWrap ? kCellWordWrap : 0, Alignment, Caption(), 0);
}

TwwGridHintWindow* TwwCustomDBGrid::CreateCellHintWindow(TField* Field) {
  // Assigning here destroys an earlier hint window. The grid owns the new one, so the returned
  // pointer lasts until HideCellHint or the next hint.
  hintWindow_ = std::make_unique<TwwGridHintWindow>(nullptr);
  hintWindow_->SetColor(clInfoBk);
  hintWindow_->Canvas()->Brush()->SetColor(clInfoBk);
  hintWindow_->Canvas()->Pen()->SetColor(clBlack);
  hintWindow_->SetFont(Font());
  hintWindow_->Font()->SetColor(clInfoText);
  hintWindow_->Field = Field;
  return hintWindow_.get();
}

void TwwCustomDBGrid::HideCellHint() {
  // The timer is stopped but not destroyed, because CellHintTimer calls this from inside the
  // timer's own event. MouseMove frees it later.
  if (hintTimer_) hintTimer_->SetEnabled(false);
  hintWindow_.reset();
}

void TwwCustomDBGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomGrid::MouseMove(Shift, X, Y);
  if (!options_.Contains(dgShowCellHint)) return;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X == hintCol_ && cell.Y == hintRow_) return;
  // The cell is remembered before the tests below, so one that gets no hint is not examined again
  // while the mouse moves within it.
  hintCol_ = cell.X;
  hintRow_ = cell.Y;
  HideCellHint();
  hintTimer_.reset();
  if (cell.X < 0 || cell.Y < 0 || !dataLink_->Active()) return;
  if (cell.Y < titleOffset_ || cell.X < indicatorOffset_) return;
  // The cell being edited shows its text in the editor, which a hint would cover.
  if (cell.X == Col() && cell.Y == Row() && EditorMode()) return;
  const Integer dataCol = cell.X - indicatorOffset_, dataRow = cell.Y - titleOffset_;
  TField* field = GetColumnField(dataCol);
  if (!field || dataRow >= dataLink_->RecordCount()) return;

  String text;
  const Integer oldActive = dataLink_->ActiveRecord();
  // Cell text is read from the link's active record, so that is moved to the row under the mouse
  // for the read. It is put back on both ways out, or the grid would go on working with the wrong
  // record.
  dataLink_->SetActiveRecord(dataRow);
  try {
    // Blobs other than memos leave the text empty and so get no hint.
    if (!field->IsBlob() || field->DataType() == ftMemo) GetCellText(dataCol, text);
  } catch (...) {
    dataLink_->SetActiveRecord(oldActive);
    throw;
  }
  dataLink_->SetActiveRecord(oldActive);
  if (text.empty()) return;

  const TRect rect = CellRect(cell.X, cell.Y);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetColor(Color());
  // The colour hook may change the font, so it runs before the text is measured.
  DoCalcCellColors(field, TGridDrawState{}, canvas->Brush(), canvas->Font(), false);
  const bool wrap = options_.Contains(dgWordWrap);
  const TRect need = MeasureText(canvas, text, rect.Width() - 4, rect.Height(), wrap);
  // In a cell 100 wide and 17 high, text up to 98 wide and 17 high counts as fitting; at 99 the
  // hint appears.
  if (need.Height() <= rect.Height() && need.Width() < rect.Width() - 1) return;

  TwwGridHintWindow* window = CreateCellHintWindow(field);
  hintTimer_ = std::make_unique<TTimer>(nullptr);
  hintTimer_->SetInterval(kCellHintInterval);
  hintTimer_->SetOnTimer(TNotifyEvent(this, &TwwCustomDBGrid::CellHintTimer));
  hintTicks_ = 0;
  window->Alignment = leftAlignText_ ? taLeftJustify : field->Alignment();
  bool wordWrap = true, doDefault = true;
  Integer maxWidth = Screen->Width(), maxHeight = rect.Height() - 2;
  // Kept to tell later whether DoCreateHintWindow changed the height. If it did not, the hint
  // keeps the height of the cell.
  const Integer givenHeight = maxHeight;
  DoCreateHintWindow(window, field, wordWrap, maxWidth, maxHeight, doDefault, rect);
  window->WordWrap = wordWrap;
  maxWidth = std::max(maxWidth, rect.Width() - 4);
  TRect place = rect;
  if (doDefault) {
    // The hook may have given the window another font, so the text is measured again in that one.
    canvas->Font()->Assign(window->Font());
    TRect size = MeasureText(canvas, text, maxWidth, maxHeight, wordWrap);
    const Integer width = std::min(size.Width(), maxWidth);
    Integer height = std::min(size.Height(), maxHeight);
    if (maxHeight != givenHeight) place.Bottom = std::max(rect.Top + height, rect.Bottom - 2);
    if (window->Alignment != taLeftJustify) {
      // Text that is not left-aligned grows leftwards from the cell's right edge: a cell from 100
      // to 160 with text 90 wide gives a hint from 62 to 160.
      place.Left = rect.Right - (width + 8);
    } else {
      place.Right = rect.Left + width + 8;
      const TPoint screenRight = ClientToScreen(TPoint{place.Right, 0});
      // A left-aligned hint that would pass the screen's right edge is turned round to end at the
      // cell's right edge.
      if (screenRight.X > Screen->Width()) {
        place.Left = rect.Right - (width + 8);
        place.Right = rect.Right;
      }
    }
  }
  const TPoint topLeft = ClientToScreen(TPoint{place.Left, place.Top - 1});
  window->ActivateHint(TRect{topLeft.X, topLeft.Y, topLeft.X + place.Width(), topLeft.Y + place.Height()}, text);
  // Started last, so the mouse checks begin with the window already shown.
  hintTimer_->SetEnabled(true);
}

void TwwCustomDBGrid::CellHintTimer(TObject*) {
  TPoint mouse;
  GetCursorPos(mouse);
  mouse = ScreenToClient(mouse);
  TRect cell = CellRect(hintCol_, hintRow_);
  // A pixel of slack on each side keeps the hint up while the mouse is on the cell's border.
  cell = TRect{cell.Left - 1, cell.Top - 1, cell.Right + 1, cell.Bottom + 1};
  const TRect client = ClientRect();
  const bool inside = mouse.X >= cell.Left && mouse.X < cell.Right && mouse.Y >= cell.Top && mouse.Y < cell.Bottom &&
                      mouse.X >= client.Left && mouse.X < client.Right && mouse.Y >= client.Top &&
                      mouse.Y < client.Bottom;
  if (inside) {
    // A pause of 2500 gives 10, raised to 16, so the hint goes at the 17th tick, after about 4.25
    // seconds. The remembered cell is kept, so the hint does not return while the mouse stays
    // there.
    const Integer limit = std::max<Integer>(Application->HintHidePause() / static_cast<Integer>(kCellHintInterval), 16);
    if (++hintTicks_ > limit) HideCellHint();
    return;
  }
  HideCellHint();
  // With the mouse gone the cell is forgotten, so coming back to it can show the hint again.
  hintCol_ = hintRow_ = 0;
}
