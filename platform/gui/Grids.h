// The class library's grid base, drawn by us: TCustomGrid, TInplaceEdit, TDrawGrid and TStringGrid.
// TCustomGrid has cells of given widths and heights, fixed columns and rows, scrolling by TopRow
// and LeftCol with window scroll bars, column and row sizing and moving by mouse, keyboard
// movement, range selection, and the in-place editor hooks), TInplaceEdit, TDrawGrid (cells drawn
// by OnDrawCell) and TStringGrid.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/MaskEdit.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/WinControl.h"

KOVAR_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

KOVAR_ENUM_TYPE(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                goRangeSelect, goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving,
                goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = TSet<TGridOption>;
KOVAR_ENUM_TYPE(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
using TGridDrawState = TSet<TGridDrawStateItem>;
enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
  Integer X = 0;  // column
  Integer Y = 0;  // row
  bool operator==(const TGridCoord&) const = default;
};
struct TGridRect {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

class TCustomGrid;

// The grid's editor: a masked edit placed over the current cell.
class TInplaceEdit : public TCustomMaskEdit {
  KOVAR_CLASS(TInplaceEdit, TCustomMaskEdit)

  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return grid_; }
  // Places the editor over a cell rectangle and shows it.
  void Move(const TRect& Loc);
  void UpdateLoc(const TRect& Loc) { Move(Loc); }
  void Hide();
  void Invalidate() override;
  void Deselect() { SetSelStart(static_cast<Integer>(Text().size())); }
  // Takes the current cell's text, mask and limit from the grid.
  void UpdateContents();

 protected:
  friend class TCustomGrid;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void CreateParams(TCreateParams& Params) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
  KOVAR_END_MESSAGE_MAP
  void WMGetDlgCode(TMessage& Message);

 private:
  TCustomGrid* grid_ = nullptr;
  bool updating_ = false;
};

class TCustomGrid : public TCustomControl, public detail::IScrollBarOwner {
  KOVAR_CLASS(TCustomGrid, TCustomControl)
  friend class TInplaceEdit;

  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // --- Shape -----------------------------------------------------------------------------
  Integer ColCount() const { return static_cast<Integer>(colWidths_.size()); }
  void SetColCount(Integer value);
  Integer RowCount() const { return static_cast<Integer>(rowHeights_.size()); }
  void SetRowCount(Integer value);
  Integer FixedCols() const { return fixedCols_; }
  void SetFixedCols(Integer value);
  Integer FixedRows() const { return fixedRows_; }
  void SetFixedRows(Integer value);
  Integer DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(Integer value);
  Integer DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(Integer value);
  // Raise the list index error for an index outside the grid.
  Integer ColWidths(Integer index) const;
  void SetColWidths(Integer index, Integer value);
  Integer RowHeights(Integer index) const;
  void SetRowHeights(Integer index, Integer value);
  bool TabStops(Integer index) const;
  void SetTabStops(Integer index, bool value);
  Integer GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(Integer value);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions value);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor value);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // Whether a stored form keeps the ColWidths and RowHeights lists.
  bool SaveCellExtents() const { return saveCellExtents_; }
  void SetSaveCellExtents(bool value) { saveCellExtents_ = value; }
  // The width and height of all cells with their grid lines.
  Integer GridWidth() const;
  Integer GridHeight() const;

  // --- Position --------------------------------------------------------------------------
  Integer Col() const { return current_.X; }
  void SetCol(Integer value);
  Integer Row() const { return current_.Y; }
  void SetRow(Integer value);
  Integer LeftCol() const { return topLeft_.X; }
  void SetLeftCol(Integer value);
  Integer TopRow() const { return topLeft_.Y; }
  void SetTopRow(Integer value);
  Integer VisibleColCount() const;
  Integer VisibleRowCount() const;
  TGridRect Selection() const;
  void SetSelection(const TGridRect& value);
  TGridState GridState() const { return gridState_; }
  // While a column or row is dragged: the one being moved and where it would go.
  Integer MoveIndex() const { return moveIndex_; }
  Integer MovePos() const { return movePos_; }

  // Moves a column or row (its width or height, tab stop, and in TStringGrid its cells and
  // objects) from one index to another, shifting those between; the current cell follows.
  // ColumnMoved or RowMoved is told. EListError for an index outside the grid.
  void MoveColumn(Integer FromIndex, Integer ToIndex);
  void MoveRow(Integer FromIndex, Integer ToIndex);
  // Abandons a sizing or moving drag: a sized column or row gets its size back, nothing moves.
  void CancelMode();

  // --- Geometry --------------------------------------------------------------------------
  // The cell's rectangle in client coordinates, empty when it is not in view.
  TRect CellRect(Integer ACol, Integer ARow) const;
  // The cell under a client point; -1 for a coordinate outside the cells.
  TGridCoord MouseCoord(Integer X, Integer Y) const;
  void MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const;
  // Whether a client point is on a column or row line that may be dragged to size it (or a
  // sizing drag is going on).
  bool Sizing(Integer X, Integer Y);
  TRect ClientRect() const override;

  void InvalidateCell(Integer ACol, Integer ARow);
  void InvalidateCol(Integer ACol);
  void InvalidateRow(Integer ARow);
  void InvalidateGrid() { Invalidate(); }

  // --- Editor ----------------------------------------------------------------------------
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool value);
  TInplaceEdit* InplaceEditor() const { return editor_; }
  void ShowEditor();
  void HideEditor();
  void InvalidateEditor();

  detail::TWindowScrollBars* WindowScrollBars() override { return bars_.get(); }
  // Stored forms keep widths and heights that differ from the defaults as lists,
  // "ColWidths = (64 80 …)" and "RowHeights = (…)".
  void DefineProperties(TFiler* Filer) override;

  static void Publish(TPublisher<TCustomGrid>& p);

 protected:
  // The class library's virtual hooks.
  virtual void DrawCell(Integer /*ACol*/, Integer /*ARow*/, TRect /*ARect*/, TGridDrawState /*AState*/) {}
  virtual bool SelectCell(Integer /*ACol*/, Integer /*ARow*/) { return true; }
  virtual void TopLeftChanged() {}
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  virtual void ColumnMoved(Integer /*FromIndex*/, Integer /*ToIndex*/) {}
  virtual void RowMoved(Integer /*FromIndex*/, Integer /*ToIndex*/) {}
  virtual void SizeChanged(Integer /*OldColCount*/, Integer /*OldRowCount*/) {}
  virtual bool CanEditAcceptKey(char /*Key*/) { return true; }
  // Asked before the grid handles a key in KeyDown; false drops the key.
  virtual bool CanGridAcceptKey(Word /*Key*/, TShiftState /*Shift*/) { return true; }
  virtual bool CanEditModify() { return true; }
  virtual bool CanEditShow();
  virtual Integer GetEditLimit() { return 0; }
  virtual String GetEditMask(Integer /*ACol*/, Integer /*ARow*/) { return ""; }
  virtual String GetEditText(Integer /*ACol*/, Integer /*ARow*/) { return ""; }
  virtual void SetEditText(Integer /*ACol*/, Integer /*ARow*/, const String& /*Value*/) {}
  virtual TInplaceEdit* CreateEditor();
  // Dragging a column or row by its fixed cell: Begin may refuse the drag or change where
  // it starts, Check may refuse or change each new position, End may refuse the move.
  virtual bool BeginColumnDrag(Integer& Origin, Integer& Destination, const TPoint& MousePt);
  virtual bool CheckColumnDrag(Integer& Origin, Integer& Destination, const TPoint& MousePt);
  virtual bool EndColumnDrag(Integer& Origin, Integer& Destination, const TPoint& MousePt);
  virtual bool BeginRowDrag(Integer& Origin, Integer& Destination, const TPoint& MousePt);
  virtual bool CheckRowDrag(Integer& Origin, Integer& Destination, const TPoint& MousePt);
  virtual bool EndRowDrag(Integer& Origin, Integer& Destination, const TPoint& MousePt);
  // Moves the current cell (and the anchor unless extending a range), scrolling it in view.
  void MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
  void MoveTopLeft(Integer ALeft, Integer ATop);
  // On a form being designed, tells its designer that the form changed (a column or row
  // sized or moved by mouse).
  void UpdateDesigner();
  // Where a point lies for sizing: the state and the column or row whose line it is on.
  void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                       Integer& SizingOfs);

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void BoundsChanged() override;
  void DoExit() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
    KOVAR_MESSAGE(WM_HSCROLL, WMHScroll)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
    KOVAR_MESSAGE(WM_CANCELMODE, WMCancelMode)
    KOVAR_MESSAGE(WM_TIMER, WMTimer)
  KOVAR_END_MESSAGE_MAP

  void WMVScroll(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  // While a column or row is dragged, keeps scrolling when the mouse rests past an edge.
  void WMTimer(TMessage& Message);

  TGridState gridState_ = gsNormal;

 private:
  void InvalidateArea(TRect Area);
  void CheckCol(Integer index) const;
  void CheckRow(Integer index) const;
  Integer MaxTopRow() const;
  Integer MaxLeftCol() const;
  void ClampTopLeft();
  void UpdateScrollRange();
  void ScrollInView(Integer ACol, Integer ARow);
  Integer ColAt(Integer X) const;
  Integer RowAt(Integer Y) const;
  Integer FixedWidth() const;
  Integer FixedHeight() const;
  void UpdateEditorPlace();
  void StartMoving(TGridState State, Integer Index, Integer X, Integer Y);
  // Follows the mouse along the moving axis, scrolling one column or row at the edges.
  void MoveAndScroll(Integer Mouse, Integer CellHit, const TPoint& MousePt);
  void PaintMoveMarker();
  void StopMoveTimer();

  std::vector<Integer> colWidths_;
  std::vector<Integer> rowHeights_;
  std::vector<bool> tabStops_;
  Integer fixedCols_ = 1, fixedRows_ = 1;
  Integer defaultColWidth_ = 64, defaultRowHeight_ = 24;
  Integer gridLineWidth_ = 1;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  TBorderStyle borderStyle_ = bsSingle;
  bool saveCellExtents_ = true;
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridCoord topLeft_{1, 1};
  bool editorMode_ = false;
  TInplaceEdit* editor_ = nullptr;
  String editorOriginal_;
  Integer sizingIndex_ = -1, sizingPos_ = 0, sizingOfs_ = 0, sizingOriginal_ = 0;
  Integer moveIndex_ = -1, movePos_ = -1;
  TPoint lastMouse_{0, 0};
  bool moveTimer_ = false;
  std::unique_ptr<detail::TWindowScrollBars> bars_;
};

using TDrawCellEvent = TMethodRef<void(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = TMethodRef<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TGetEditEvent = TMethodRef<void(TObject* Sender, Integer ACol, Integer ARow, String& Value)>;
using TSetEditEvent = TMethodRef<void(TObject* Sender, Integer ACol, Integer ARow, const String& Value)>;
using TMovedEvent = TMethodRef<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;

class TDrawGrid : public TCustomGrid {
  KOVAR_CLASS(TDrawGrid, TCustomGrid)

  explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
  TCanvas* Canvas() const { return TCustomGrid::Canvas(); }

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;

  static void Publish(TPublisher<TDrawGrid>& p);

 protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  void TopLeftChanged() override;
  String GetEditMask(Integer ACol, Integer ARow) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void RowMoved(Integer FromIndex, Integer ToIndex) override;
};

class TStringGrid : public TDrawGrid {
  KOVAR_CLASS(TStringGrid, TDrawGrid)

  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;

  // Raise the list index error outside the grid.
  String Cells(Integer ACol, Integer ARow) const;
  void SetCells(Integer ACol, Integer ARow, const String& Value);
  TObject* Objects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Value);
  // A column's or row's cells as strings (insert and delete are refused).
  TStrings* Cols(Integer index);
  TStrings* Rows(Integer index);

  static void Publish(TPublisher<TStringGrid>& p);

 protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  void SizeChanged(Integer OldColCount, Integer OldRowCount) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void RowMoved(Integer FromIndex, Integer ToIndex) override;

 private:
  class TGridStrings;
  struct Cell {
    String text;
    TObject* object = nullptr;
  };
  Cell& At(Integer ACol, Integer ARow);
  const Cell& At(Integer ACol, Integer ARow) const;
  std::vector<std::vector<Cell>> cells_;  // [row][col]
  std::vector<std::unique_ptr<TGridStrings>> colStrings_, rowStrings_;
};
