// The data-aware grid every grid of the library is built on: a data link that keeps the rows in
// step with its buffer, a map from grid columns to dataset fields (the visible fields, or the
// fields named by Selected lines), one column object per mapped field, multi-line titles, an
// indicator column and the row and cell events. Cells are painted by descendants and the grid's own
// painting files (`DBGridPainting.cpp`, `DBGridPictures.cpp`, `DBGridFooter.cpp`,
// `DBGridHints.cpp`); `TwwDBGrid` (`DBGrid.h`) is the class forms store.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Alignment.h"
#include "platform/data/DataLink.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Grids.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/Timer.h"

class TBitmap;
class TBrush;
class TCustomImageList;
class TStringList;
class TwwCustomDBGrid;
class TwwInplaceEdit;

KOVAR_ENUM_TYPE(TwwDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize,
                dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete,
                dgCancelOnExit, dgWordWrap, dgPerfectRowFit, dgMultiSelect, dgShowFooter, dgFooter3DCells,
                dgNoLimitColSize, dgTrailingEllipsis, dgShowCellHint, dgTabExitsOnLastCol)
using TwwDBGridOptions = TSet<TwwDBGridOption>;
KOVAR_ENUM_TYPE(TwwDBGridKeyOption, dgEnterToTab, dgAllowDelete, dgAllowInsert)
using TwwDBGridKeyOptions = TSet<TwwDBGridKeyOption>;
KOVAR_ENUM_TYPE(TwwMultiSelectOption, msoAutoUnselect, msoShiftSelect)
using TwwMultiSelectOptions = TSet<TwwMultiSelectOption>;
KOVAR_ENUM_TYPE(TIndicatorColorType, icBlack, icYellow)

using TwwColumnMovedEvent = TMethodRef<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;
using TwwLeftColChangedEvent = TMethodRef<void(TObject* Sender, Integer NewLeftCol)>;
using TwwFieldChangedEvent = TMethodRef<void(TObject* Sender, TField* Field)>;

// Filled with these defaults before OnCalcTitleImage: no picture, at the right, 3 pixels in.
struct TwwTitleImageAttributes {
  Integer ImageIndex = -1;
  TAlignment Alignment = taRightJustify;
  Integer Margin = 3;
};

// The pop-up that shows the whole text of a cell that does not fit.
class TwwGridHintWindow : public THintWindow {
  KOVAR_CLASS(TwwGridHintWindow, THintWindow)
 public:
  explicit TwwGridHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
  bool WordWrap = true;
  TAlignment Alignment = taLeftJustify;
  TField* Field = nullptr;

 protected:
  // The text 2 pixels in, in the info-text colour, wrapped when WordWrap.
  void Paint() override;
};

using TwwCalcCellColorsEvent = TMethodRef<void(TObject* Sender, TField* Field, TGridDrawState State, bool Highlight,
                                               TFont* AFont, TBrush* ABrush)>;
using TwwCalcTitleAttributesEvent =
    TMethodRef<void(TObject* Sender, String AFieldName, TFont* AFont, TBrush* ABrush, TAlignment& ATitleAlignment)>;
using TwwDrawTitleCellEvent =
    TMethodRef<void(TObject* Sender, TCanvas* Canvas, TField* Field, TRect Rect, bool& DefaultDrawing)>;
using TwwCalcTitleImageEvent =
    TMethodRef<void(TObject* Sender, TField* Field, TwwTitleImageAttributes& TitleImageAttributes)>;
using TwwDrawDataCellEvent = TMethodRef<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TwwDrawFooterCellEvent = TMethodRef<void(TObject* Sender, TCanvas* Canvas, TRect FooterCellRect, TField* Field,
                                               String FooterText, bool& DefaultDrawing)>;
using TwwTitleButtonClickEvent = TMethodRef<void(TObject* Sender, String AFieldName)>;
using TwwCheckValueEvent = TMethodRef<void(TObject* Sender, bool PassesPictureTest)>;
using TwwCreateHintWindowEvent =
    TMethodRef<void(TObject* Sender, TwwGridHintWindow* HintWindow, TField* AField, TRect R, bool& WordWrap,
                    Integer& MaxWidth, Integer& MaxHeight, bool& DoDefault)>;

// The optional button in the grid's top-left cell. Loaded inside a grid it becomes the grid's
// IndicatorButton; it always sits in the corner, and its width sets the indicator column's.
// The raster operation of a Bitmap cell's copy-mode name ("Source Copy" … "Merge Paint");
// SRCCOPY for any other.
DWORD CopyModeFromName(const String& Name);

class TwwIButton : public TSpeedButton {
  KOVAR_CLASS(TwwIButton, TSpeedButton)
 public:
  explicit TwwIButton(TComponent* AOwner);
  ~TwwIButton() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;
  TwwCustomDBGrid* Grid() const;

 protected:
  void Loaded() override;
};

// The most fields a grid maps; the text of the error names the original column limit.
constexpr Integer kGridFieldMapLimit = 16380;

// The grid's link: turns the dataset's notifications into the grid's and holds the field map
// (indexes into the dataset's Fields, grown 8, 16, 32 … up to the limit).
class TwwGridDataLink : public TDataLink {
  KOVAR_CLASS(TwwGridDataLink, TDataLink)
 public:
  explicit TwwGridDataLink(TwwCustomDBGrid* AGrid = nullptr);

  TwwCustomDBGrid* Grid() const { return grid_; }
  // False, changing nothing, when the dataset has no such field; EInvalidGridOperation once
  // the map is full.
  bool AddFieldToMap(const String& FieldName);
  // Maps the dataset's field at that position; the same limit.
  void MapFieldIndex(Integer FieldIndex);
  // Nil at or past the mapped count.
  TField* GetMappedField(Integer Index) const;
  void ClearMapping() { fieldCount_ = 0; }
  // Esc: a pending cell edit gets the field's text back; otherwise the record's changes are
  // abandoned, after the question when there are any.
  void Reset();
  Integer FieldCount() const { return fieldCount_; }
  Integer MapCapacity() const { return static_cast<Integer>(map_.size()); }
  // The dataset's DefaultFields; true without a dataset.
  bool DefaultFields() const;
  void MarkModified() { modified_ = true; }
  bool Modified() const { return modified_; }
  bool InUpdateData() const { return inUpdateData_; }

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer Distance) override;
  void LayoutChanged() override;
  void EditingChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  TwwCustomDBGrid* grid_;
  std::vector<std::int32_t> map_;  // its size is the capacity
  Integer fieldCount_ = 0;
  bool modified_ = false;
  bool inUpdateData_ = false;
};

// One per data column: the field it shows and the text of its footer cell.
class TwwColumn : public TObject {
  KOVAR_CLASS(TwwColumn, TObject)
 public:
  TwwColumn(TwwCustomDBGrid* AGrid = nullptr, const String& AFieldName = "");
  TwwCustomDBGrid* Grid() const { return grid_; }
  const String& FieldName() const { return fieldName_; }
  const String& FooterValue() const { return footerValue_; }
  // Ignored on the grid's stand-in column.
  void SetFooterValue(const String& Value);
  // The fourth item of the column's Selected line is "T"; false for the stand-in.
  bool ReadOnly() const;

 private:
  friend class TwwCustomDBGrid;
  TwwCustomDBGrid* grid_;
  String fieldName_;
  String footerValue_;
};

// One item (0 field, 1 width, 2 title, 3 flag) of the Selected line naming FieldName; a
// missing flag reads "F". False when no line names the field or the item is missing.
bool GetSelectedItem(TStrings* Strings, const String& FieldName, Integer ItemIndex, String& Item);

// Stands on the class library's grid base: the data link sizes the rows to its buffer, so the base
// grid only ever holds the records in view plus the title row.
class TwwCustomDBGrid : public TCustomGrid {
  KOVAR_CLASS(TwwCustomDBGrid, TCustomGrid)
  friend class TwwGridDataLink;
  friend class TwwColumn;
  friend class TwwIButton;
  friend class TwwInplaceEdit;

  explicit TwwCustomDBGrid(TComponent* AOwner);
  ~TwwCustomDBGrid() override;

  // --- Properties ------------------------------------------------------------------------
  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDataSource* GetDataSource() const { return DataSource(); }
  // With dgShowFooter the footer's height is taken off the bottom.
  TRect ClientRect() const override;
  TwwDBGridOptions Options() const { return options_; }
  void SetOptions(TwwDBGridOptions Value);
  TwwDBGridKeyOptions KeyOptions() const { return keyOptions_; }
  void SetKeyOptions(TwwDBGridKeyOptions Value) { keyOptions_ = Value; }
  TwwMultiSelectOptions MultiSelectOptions() const { return multiSelectOptions_; }
  void SetMultiSelectOptions(TwwMultiSelectOptions Value) { multiSelectOptions_ = Value; }
  TStrings* Selected() const;
  void SetSelected(TStrings* Value);
  bool UseTFields() const { return useTFields_; }
  void SetUseTFields(bool Value);
  TStrings* ControlType() const;
  void SetControlType(TStrings* Value);
  bool ControlInfoInDataset() const { return controlInfoInDataset_; }
  void SetControlInfoInDataset(bool Value) { controlInfoInDataset_ = Value; }
  TStrings* PictureMasks() const;
  void SetPictureMasks(TStrings* Value);
  bool PictureMaskFromDataSet() const { return pictureMaskFromDataSet_; }
  void SetPictureMaskFromDataSet(bool Value) { pictureMaskFromDataSet_ = Value; }
  TFont* TitleFont() const { return titleFont_.get(); }
  void SetTitleFont(TFont* Value);
  TColor TitleColor() const { return titleColor_; }
  void SetTitleColor(TColor Value);
  TAlignment TitleAlignment() const { return titleAlignment_; }
  void SetTitleAlignment(TAlignment Value);
  Integer TitleLines() const { return titleLines_; }
  // Values below 1 are ignored.
  void SetTitleLines(Integer Value);
  bool TitleButtons() const { return titleButtons_; }
  void SetTitleButtons(bool Value);
  TIndicatorColorType IndicatorColor() const { return indicatorColor_; }
  void SetIndicatorColor(TIndicatorColorType Value);
  Integer RowHeightPercent() const { return rowHeightPercent_; }
  // A value below 1 stores 100.
  void SetRowHeightPercent(Integer Value);
  bool ShowHorzScrollBar() const { return ScrollBars() == ssHorizontal || ScrollBars() == ssBoth; }
  void SetShowHorzScrollBar(bool Value) { SetScrollBars(Value ? ssHorizontal : ssNone); }
  bool ShowVertScrollBar() const { return showVertScrollBar_; }
  void SetShowVertScrollBar(bool Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  bool EditCalculated() const { return editCalculated_; }
  void SetEditCalculated(bool Value);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
  TColor FooterColor() const { return footerColor_; }
  void SetFooterColor(TColor Value);
  TColor FooterCellColor() const { return footerCellColor_; }
  void SetFooterCellColor(TColor Value);
  Integer FooterHeight() const { return footerHeight_; }
  // A negative value stores 0.
  void SetFooterHeight(Integer Value);
  Integer DragVertOffset() const { return dragVertOffset_; }
  void SetDragVertOffset(Integer Value) { dragVertOffset_ = Value; }
  TwwIButton* IndicatorButton() const { return indicatorButton_; }
  // The button is the grid's child and is freed with it.
  void SetIndicatorButton(TwwIButton* Value);
  TCustomImageList* ImageList() const { return imageList_; }
  void SetImageList(TCustomImageList* Value);
  TCustomImageList* TitleImageList() const { return titleImageList_; }
  void SetTitleImageList(TCustomImageList* Value);
  void SetIndicatorWidth(Integer Value);

  // --- Public operations -----------------------------------------------------------------
  Integer GetFieldCount() const { return dataLink_->FieldCount(); }
  TField* GetField(Integer Index) const { return dataLink_->GetMappedField(Index); }
  // Nil out of range or with the link inactive.
  TField* GetColumnField(Integer Index) const;
  TField* SelectedField() const;
  Integer GetSelectedIndex() const { return Col() - indicatorOffset_; }
  Integer DataColumnIndex(Integer ACol) const { return options_.Contains(dgIndicator) ? ACol - 1 : ACol; }
  Integer DataRowIndex(Integer ARow) const { return options_.Contains(dgTitles) ? ARow - 1 : ARow; }
  bool IsDataCell(Integer ACol, Integer ARow) const;
  // The column of a mapped field, else the stand-in column.
  TwwColumn* ColumnByIndex(Integer DataIndex) const;
  TwwColumn* ColumnByFieldName(const String& FieldName) const;
  TwwColumn* DummyColumn() const { return dummyColumn_.get(); }
  TwwGridDataLink* DataLink() const { return dataLink_.get(); }
  // The dataset's ControlType lines when the grid takes them from there and it has them.
  TStrings* ControlTypeList() const;
  // The type and the parameter (everything after the second ";") of the field's line.
  virtual void GetControlInfo(const String& FieldName, String& AControlType, String& Parameter);
  Integer TitleOffset() const { return titleOffset_; }
  Integer IndicatorOffset() const { return indicatorOffset_; }
  Integer IndicatorWidth() const { return indicatorWidth_; }
  // True, with the two values, when the cell's field has a CheckBox line of at least four
  // items; the field name is compared exactly.
  bool GetCheckBoxValues(Integer ACol, Integer ARow, String& Checked, String& Unchecked);
  // A data cell whose field is a memo or holds rich text (by its ControlType line only).
  // Memo and rich-text cells (`controls/foundation/DBGridMemoCells.cpp`) read rich text through a
  // hidden rich edit of the class in the foundation's class slot
  // (`CompositeClassSlots().GridRichEdit`, the one slot design: the grid makes the editor through
  // the class reference, with itself as owner and parent). The composite library's start-up puts
  // its data-aware rich edit there; that class also answers `IwwGridRichTextReader`, so it reads a
  // cell's rich-text blob itself (a two-chunk preview), while any other rich edit has the whole
  // blob loaded into its lines, and with the slot empty the platform rich edit serves.
  bool IsMemoCell(Integer ACol, Integer ARow);
  // Shrinks the grid to end at its last row; whether the height changed.
  bool FitHeightToRows();
  // The one off-screen paint bitmap of all grids; null while no grid exists.
  // Made with the first grid and freed with the last. A cell's text is drawn straight into the
  // grid's window pixels, which show only once the paint is done, so cells do not flicker; check
  // boxes are composed in this bitmap too.
  static TBitmap* SharedPaintBitmap();
  // The indicator glyphs, loaded once while any grid exists: 0 browsing, 1 editing, 2 inserting.
  // Pictures of our own compiled in (`controls/foundation/GridGlyphs.h`, written as text rows like
  // every compiled-in glyph and pointer: `controls/foundation/GlyphRows.h`), loaded with the shared
  // bitmap.
  static TBitmap* IndicatorGlyph(Integer Which);
  static Integer SharedBitmapUsers();
  // One cell's text, DX and DY in, with the options of DrawCellText plus kCellMergeBackground.
  // Drawn in place; a cell that merges with or keeps what is under it is composed in the
  // shared off-screen bitmap and copied in one piece.
  void WriteCellText(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer Options, TAlignment Alignment,
                     const String& Text, Integer DY);
  // The 3-D lines inside a cell, at most once per cell painting.
  void DrawCellLines(const TRect& ARect, Integer ACol, Integer ARow, TGridDrawState State);
  // Keeps the window from redrawing while the counter is up (only while it shows).
  void LockRedraw();
  void UnlockRedraw(bool DoInvalidate);

  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TNotifyEvent OnRowChanged;
  TNotifyEvent OnCellChanged;
  TNotifyEvent OnTopRowChanged;
  TNotifyEvent OnUpdateFooter;
  TwwLeftColChangedEvent OnLeftColChanged;
  TwwColumnMovedEvent OnColumnMoved;
  TwwFieldChangedEvent OnFieldChanged;
  TwwCalcCellColorsEvent OnCalcCellColors;
  TwwCalcTitleAttributesEvent OnCalcTitleAttributes;
  TwwDrawTitleCellEvent OnDrawTitleCell;
  TwwCalcTitleImageEvent OnCalcTitleImage;
  TwwDrawDataCellEvent OnDrawDataCell;
  TwwDrawFooterCellEvent OnDrawFooterCell;
  TwwTitleButtonClickEvent OnTitleButtonClick;
  TwwCheckValueEvent OnCheckValue;
  TwwCreateHintWindowEvent OnCreateHintWindow;

 protected:
  // --- Overridable operations ------------------------------------------------------------
  virtual void DoCreateHintWindow(TwwGridHintWindow* HintWindow, TField* Field, bool& WordWrap, Integer& MaxWidth,
                                  Integer& MaxHeight, bool& DoDefault, TRect R);
  virtual void LayoutChanged();
  // A scroll of the records moves the pixels of the rows that stay and paints, at the event loop's
  // next turn (once for all the scrolls of that turn), only the rows that came in and the old and
  // new current rows; a move inside the rows in view is painted at once.
  virtual void Scroll(Integer Distance);
  // With dgMultiSelect exactly the data cells of selected rows; otherwise the selected cell
  // while the grid has the focus or always shows its selection.
  virtual bool HighlightCell(Integer DataCol, Integer DataRow, TGridDrawState State, const String& Text);
  virtual void BuildFieldMap();
  virtual void ApplyColumnWidthsAndTabStops();
  virtual void LinkActiveChanged(bool Active);
  virtual bool IsControlCell(Integer /*ACol*/, Integer /*ARow*/) { return false; }
  // Whether the brush is white after the event had its say.
  virtual bool DoCalcCellColors(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont, bool Highlight);
  virtual void DoTitleButtonClick(const String& AFieldName);
  virtual void DoCalcTitleAttributes(const String& AFieldName, TFont* AFont, TBrush* ABrush, TAlignment& Alignment);
  virtual void DoDrawTitleCell(TCanvas* ACanvas, TField* Field, TRect Rect, bool& ADefaultDrawing);
  virtual void DoCalcTitleImage(TField* Field, TwwTitleImageAttributes& Attributes);
  virtual TColor GetColumnColor(Integer /*ACol*/) { return Color(); }
  virtual void RefreshRowSelection() {}
  virtual void HideCustomControl() {}
  virtual void UnselectAll() {}
  virtual void DataChanged();
  virtual void DoTopRowChanged();
  virtual void DoRowChanged();
  virtual void DoCellChanged();
  virtual void CheckRowChanged();
  virtual void DoFieldChanged(TField* Field);
  virtual void DoUpdateFooter();
  virtual void UpdateFooter();
  // Closes the cell hint and stops its timer.
  virtual void HideCellHint();
  // A hint window in the info colours with the grid's font, for the field's text.
  virtual TwwGridHintWindow* CreateCellHintWindow(TField* Field);
  TwwGridHintWindow* CellHintWindow() const { return hintWindow_.get(); }
  // The link's pending edit: the editor's text is written to the field.
  virtual void UpdateData();
  virtual void SelectRecord() {}
  virtual void UnselectRecord() {}
  virtual void CalcRowHeights();
  virtual bool CanCancelOnExit() { return true; }
  virtual void ColEnter();
  virtual void ColExit();
  virtual void GetCellText(Integer DataCol, String& Text);
  virtual bool IsSelectedRow(Integer /*DataRow*/) { return false; }
  virtual bool IsSelectedRecord() { return false; }
  // A column of check boxes showing the selection, which toggles it itself: the click's own
  // selection steps leave it alone.
  // The core's click leaves the selection alone on the column the form-placed grid names here,
  // whose box toggles it once.
  virtual bool IsSelectedCheckBoxColumn(Integer /*ACol*/) const { return false; }
  virtual void RecordChanged(TField* Field);
  virtual void FieldChanged(TField* Field) { DoFieldChanged(Field); }
  virtual void EditingChanged();
  // The footer row's strip, below the reduced client area (dgShowFooter).
  virtual TRect GetFooterRect();
  virtual void InvalidateFooter();
  virtual void RaiseMaskValidationError(TField* Field);
  virtual void DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  // A click or a Tab on its way to another row: editor and control placement wait for it.
  void SetRowChangePending(bool Value) { rowChangePending_ = Value; }
  bool RowChangePending() const { return rowChangePending_; }

  void UpdateActive();
  void UpdateRowCount();
  // The record scroll bar: the dataset's record numbers when it is sequenced, else five
  // positions (first, before the middle, the middle, after it, last).
  void UpdateScrollBar();
  // While a mouse selection runs past the top or bottom: one screen of records further.
  enum TScrollDirection { sdLeft, sdRight, sdUp, sdDown };
  virtual void TimedScroll(TScrollDirection Direction);
  // An unaligned (or side-aligned) grid with perfect row fit, on a form being designed.
  bool CanFitHeightToRows();
  bool HorzScrollBarNeeded();
  bool AcquireFocus();
  void ScrollLineUp();
  void ScrollLineDown();

  // Title, indicator and data cells; the pictures and check boxes of control cells are the
  // painting layer's (DrawControlCell).
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  // Check boxes, blob pictures and image-list pictures in data cells, by their ControlType
  // lines; whether the cell was drawn.
  // Blob and image-list pictures are `controls/foundation/DBGridPictures.cpp`'s: a lookup field's
  // picture is read from the record FindFieldValue finds, a calculated field's through the lookup
  // links.
  virtual bool DrawControlCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  // A 10 x 10 box at Rect, in the settings' check-box style, composed off-screen.
  virtual void DrawCheckBox(const TRect& Rect, Integer ACol, bool Checked, TGridDrawState State);
  // Loads Bitmap from the blob field, skipping an 8-byte header (1, 256, length) whose length
  // is the rest of the blob; a blob that is no picture leaves the bitmap empty.
  void LoadBitmapFromBlob(TBitmap* Bitmap, TField* Field);
  // The record glyph of the active row's indicator cell: arrow, editing or inserting.
  virtual void DrawIndicator(const TRect& ARect);
  Integer PressedTitleCol() const { return pressedTitleCol_; }
  // The title cell being pressed as a button (-1, -1 for none); the mouse sets it.
  void SetPressedTitle(Integer ACol, Integer ARow);

  // --- Platform overrides ----------------------------------------------------------------
  // The base grid's cells, then the footer composed off-screen and copied as one strip.
  void Paint() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void ColWidthsChanged() override;
  void TopLeftChanged() override;
  void BoundsChanged() override;
  void CreateParams(TCreateParams& Params) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  // With dgShowCellHint, a cell whose text does not fit shows it whole in a hint.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // Closes the hint once the mouse left its cell, or after the application's hide pause.
  void CellHintTimer(TObject* Sender);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
    KOVAR_MESSAGE(WM_LBUTTONDOWN, WMButtonDown)
    KOVAR_MESSAGE(WM_RBUTTONDOWN, WMButtonDown)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_PARENTFONTCHANGED, CMParentFontChanged)
    KOVAR_MESSAGE(CM_DESIGNHITTEST, CMDesignHitTest)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
  KOVAR_END_MESSAGE_MAP
  // At design time the mouse may size and move columns by their titles right of the
  // indicator, once the dataset has persistent fields to keep the widths in.
  void CMDesignHitTest(TMessage& Message);
  void WMVScroll(TMessage& Message);
  // In an MDI child whose controls do not hold the active control, a click first takes the
  // window focus and is dropped when it cannot.
  void WMButtonDown(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  // With ParentFont the titles follow the parent's font too.
  void CMParentFontChanged(TMessage& Message);

  // Switches for descendants: the lookup list keeps its widths to itself, the drop-down grid
  // does not take the focus.
  bool syncColWidths_ = true;
  bool canAcquireFocus_ = true;
  String editText_;
  Integer drawingDataRow_ = 0, drawingDataCol_ = 0;
  // The grid row whose indicator was drawn last (set by the painting layer).
  Integer indicatorRow_ = 0;

 private:
  void TitleFontChanged();
  Integer CharWidth(TFont* Font, const String& Text);
  Integer TextLineHeight(TFont* Font);
  String TitleTextOf(Integer DataIndex, TField* Field) const;
  void DropBookmarks();
  bool ParentIsLookupCombo() const;

  std::unique_ptr<TStringList> selected_;
  std::unique_ptr<TFont> titleFont_;
  TColor titleColor_ = clBtnFace;
  TColor footerColor_ = clBtnFace;
  TColor footerCellColor_ = clBtnFace;
  Integer footerHeight_ = 0;
  bool readOnly_ = false;
  bool inLayout_ = false;
  TwwDBGridOptions options_{dgEditing, dgTitles,       dgIndicator,     dgColumnResize, dgColLines,
                            dgRowLines, dgTabs,        dgConfirmDelete, dgCancelOnExit, dgWordWrap};
  TwwDBGridKeyOptions keyOptions_{dgAllowDelete, dgAllowInsert};
  Integer titleOffset_ = 1, indicatorOffset_ = 1;
  Integer layoutLock_ = 0;
  bool defaultDrawing_ = true;
  bool changingTitleFont_ = false;
  std::unique_ptr<TwwGridDataLink> dataLink_;
  TIndicatorColorType indicatorColor_ = icBlack;
  TAlignment titleAlignment_ = taLeftJustify;
  Integer rowHeightPercent_ = 100;
  Integer titleLines_ = 1;
  bool showVertScrollBar_ = true;
  bool titleButtons_ = false;
  bool editCalculated_ = false;
  bool useTFields_ = true;
  Integer indicatorWidth_ = 11;
  bool inRowCount_ = false;
  TwwMultiSelectOptions multiSelectOptions_;
  bool suppressCellChanged_ = false;
  std::vector<std::unique_ptr<TwwColumn>> columns_;
  Integer dragVertOffset_ = 15;
  std::unique_ptr<TStringList> controlType_;
  bool controlInfoInDataset_ = true;
  std::unique_ptr<TStringList> pictureMasks_;
  bool pictureMaskFromDataSet_ = true;
  bool colEnterPending_ = false;
  TBookmark lastRowBookmark_, masterBookmark_;
  bool hasLastRowBookmark_ = false, hasMasterBookmark_ = false;
  Integer lastCol_ = -1;
  bool footerDirty_ = false;
  std::unique_ptr<TwwColumn> dummyColumn_;
  Integer redrawLock_ = 0;
  bool rowChangePending_ = false;
  // The dataset's record count as the scroll bar last read it; -1 after a change of the data.
  Integer scrollBarRecordCount_ = -1;
  TwwIButton* indicatorButton_ = nullptr;
  TCustomImageList* imageList_ = nullptr;
  TCustomImageList* titleImageList_ = nullptr;
  bool brushIsWhite_ = false;
  Integer hintCol_ = 0, hintRow_ = 0, hintTicks_ = 0;
  std::unique_ptr<TTimer> hintTimer_;
  std::unique_ptr<TwwGridHintWindow> hintWindow_;
  // Per-cell paint flags.
  bool focusDrawn_ = false, linesDone_ = false, cellHighlighted_ = false;
  Integer pressedTitleCol_ = -1, pressedTitleRow_ = -1;
  bool drawingDragPicture_ = false;

 protected:
  // Set by a GetCellText override whose text must be drawn left-justified.
  bool leftAlignText_ = false;

  // --- Editing, keys and mouse (DBGridEditing.cpp, DBGridKeys.cpp, DBGridMouse.cpp) -------
 public:
  // Makes data column Value current, writing a pending edit first; kept within the mapped
  // columns right of the fixed ones.
  void SetSelectedIndex(Integer Value);

 protected:
  bool CanEditAcceptKey(char Key) override;
  // Puts the record into edit mode when the cell may be edited.
  bool CanEditModify() override;
  Integer GetEditLimit() override;
  String GetEditMask(Integer ACol, Integer ARow) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  TInplaceEdit* CreateEditor() override;
  // The edited text into the current field: refused by the picture, reported and not written;
  // a date alone into a date-time field at midnight.
  virtual void WriteEditText();
  // A data column with a field that is neither a blob nor a control cell.
  virtual bool CanEditCurrentCell();
  // The "Delete record?" question unless dgConfirmDelete is off.
  virtual bool ConfirmDelete();
  // Down and Up: an untouched inserted record is abandoned; at the end a record is appended
  // when the options allow.
  void NextRow();
  void PriorRow();
  // Tab and Enter: the next (or prior) tab-stop column, wrapping to the next (or prior) row,
  // or out of the grid with dgTabExitsOnLastCol.
  void TabToColumn(bool Forward);
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // With TitleButtons a left press on a title cell shows it pressed.
  void PressTitleButton(TMouseButton Button, Integer X, Integer Y);
  // Moves a column by its title: the grid holds the mouse and reads its own messages until
  // the button is released (or the capture is lost), a picture of the title following.
  // The picture follows the pointer in a small window of its own over the grid; the release still
  // reaches MouseUp, which tells a title-button click from a drag.
  void DragTitleColumn(Integer X, Integer Y);
  // An error writing the pending edit as the focus leaves goes to the application's exception box,
  // and the grid keeps the focus.
  void CMExit(TMessage& Message);
  // TwwDBGrid's: whether the last write reached the field-changed path, and the column whose
  // border the mouse drags.
  virtual void SetFieldChangedMarker(bool /*Value*/) {}
  virtual bool FieldChangedMarker() const { return true; }
  virtual void ColumnSizingStarts(Integer /*X*/, Integer /*Y*/) {}
  virtual void ColumnSized() {}
  // The Shift-click anchor: a bookmark of the current record.
  // Set by the core's mouse handling and by `SelectRecord`; the form-placed grid only reads it,
  // before the core's click handling, to select the range.
  void SetShiftAnchor();
  bool ShiftAnchorValid() const { return shiftAnchorValid_; }
  const TBookmark& ShiftAnchor() const { return shiftAnchor_; }
  bool WritingEditText() const { return writingEditText_; }

 private:
  void PlaceDragPicture(Integer X);
  void StartTitleDrag(Integer Col, Integer X);
  void EndTitleDrag();
  // Scrolls one column when the dragged title passes an edge.
  void TitleDragTick(TObject* Sender);
  bool inColumnChange_ = false;
  bool writingEditText_ = false;
  bool titleDragged_ = false;
  bool dragMovingRight_ = false;
  // The title pressed as a button, kept for the release when a drag has cleared the pressed look.
  Integer clickTitleCol_ = -1, clickTitleRow_ = -1;
  Integer dragCol_ = -1, dragGrabOffset_ = 0, dragMouseX_ = 0, dragRightLimit_ = 0;
  std::unique_ptr<TControl> dragPicture_;
  // The record a Shift-click range starts from (a bookmark of the dataset) and whether it is set;
  // dropped whenever the link opens.
  TBookmark shiftAnchor_;
  bool shiftAnchorValid_ = false;
  bool anchorMovedBySelection_ = false;

 private:
  void DrawTitleCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  void DrawDataCellText(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  void DrawTitleButtonFace(const TRect& ARect, bool Pressed);
  Integer FooterStripHeight() const;
  void DrawFooterCell(TCanvas* ACanvas, Integer ACol, const TRect& Strip);
  // Brush (title colour for fixed cells, else Color; highlight; the colour hook) and fill.
  void PaintControlCellBackground(TField* Field, const TRect& ARect, TGridDrawState State, const String& Text,
                                  bool FocusRect);
  void DrawBitmapCell(TField* Field, const String& Parameter, const TRect& ARect, TGridDrawState State);
  void DrawImageIndexCell(TField* Field, const String& Parameter, const TRect& ARect, TGridDrawState State);
  void DrawCheckmarkBox(TCanvas* ACanvas, const TRect& Box, bool Checked, bool ReadOnlyColumn);
  void DrawXmarkBox(TCanvas* ACanvas, const TRect& Box, bool Checked);
};
