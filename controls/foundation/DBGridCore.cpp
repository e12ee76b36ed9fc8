/*
 * Implements a grid control that shows the records of a dataset, one row per record in the data
 * link's buffer. The link turns dataset events into calls on the grid, which then rebuilds its
 * layout, scrolls pixels or repaints single cells. LayoutChanged is the centre: it maps fields to
 * columns, sizes them and lets UpdateRowCount fit the link's buffer to the rows in view. Columns
 * come either from the dataset's visible fields or from the tab-separated Selected lines. Lock
 * counters and flags keep these steps from starting each other again, and row changes are found by
 * comparing bookmarks.
 */
#include "controls/foundation/DBGridCore.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/GridGlyphs.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TextHelpers.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/BlobFields.h"
#include "platform/data/Fields.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBars.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr const char* kTooManyColumns = "Grid requested to display more than 256 columns";

// The field named by a Selected line: the text before its first tab.
String LineFieldName(const String& Line) { return TextBeforeChar(Line, kTabItemSeparator); }

bool BookmarksEqual(TDataSet* DataSet, const TBookmark& A, const TBookmark& B) {
  // 2 is the table engine's answer for two records with equal keys.
  const Integer result = DataSet->CompareBookmarks(A, B);
  return result == 0 || result == 2;
}

// One off-screen paint bitmap for every grid, made with the first and freed with the last.
struct SharedGridBitmaps {
  // Counts the living grids: the constructor adds one and the destructor takes one away, and the
  // bitmaps exist only while it is above zero.
  Integer users = 0;
  std::unique_ptr<TBitmap> paint;
  std::unique_ptr<TBitmap> glyphs[3];
};
// A local static is built on the first call, so a grid made during static initialisation still
// finds it ready.
SharedGridBitmaps& Shared() {
  static SharedGridBitmaps shared;
  return shared;
}
void AcquireSharedBitmaps() {
  // The count is raised after it is read: the first grid sees 0 and goes on to create the bitmaps,
  // the second sees 1 and returns.
  if (Shared().users++ > 0) return;
  Shared().paint = std::make_unique<TBitmap>(1, 1);
  RegisterGridGlyphs();
  // The order here fixes the numbers IndicatorGlyph takes: 0 is the arrow, 1 the edit mark, 2 the
  // insert mark.
  const char* names[] = {"WWDBGARROW", "WWDBEDIT", "WWDBINSERT"};
  for (int i = 0; i < 3; ++i) {
    Shared().glyphs[i] = std::make_unique<TBitmap>();
    Shared().glyphs[i]->LoadFromResourceName(names[i]);
  }
}
void ReleaseSharedBitmaps() {
  if (--Shared().users > 0) return;
  Shared().paint.reset();
  for (auto& glyph : Shared().glyphs) glyph.reset();
}

}  // namespace

// --- TwwIButton ------------------------------------------------------------------------------

TwwIButton::TwwIButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

// A button freed on its own takes itself out of the grid. When the grid frees the button it has
// cleared its pointer first, so nothing matches here and nothing is written back.
TwwIButton::~TwwIButton() {
  if (TwwCustomDBGrid* grid = Grid(); grid && grid->indicatorButton_ == this) grid->indicatorButton_ = nullptr;
}

TwwCustomDBGrid* TwwIButton::Grid() const { return dynamic_cast<TwwCustomDBGrid*>(Parent()); }

// Registering copies the button's width into the indicator column, so while the form is loading it
// is left to Loaded.
void TwwIButton::SetParent(TWinControl* AParent) {
  TSpeedButton::SetParent(AParent);
  if (TwwCustomDBGrid* grid = Grid(); grid && !IsLoading()) grid->SetIndicatorButton(this);
}

void TwwIButton::Loaded() {
  TSpeedButton::Loaded();
  if (TwwCustomDBGrid* grid = Grid()) grid->SetIndicatorButton(this);
}

void TwwIButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // The button lives in the grid's top-left corner, whatever the form says.
  ALeft = std::min<Integer>(ALeft, 0);
  // Only positive positions are pulled back: 5 becomes 0, while -1 stays -1.
  ATop = std::min<Integer>(ATop, 0);
  TwwCustomDBGrid* grid = Grid();
  // In right-to-left layout the corner is at the right. With a client width of 300 and a button 12
  // wide, Left is 290, so the button reaches 2 pixels past the edge.
  if (grid && grid->UseRightToLeftAlignment()) ALeft = grid->ClientWidth() - AWidth + 2;
  // Compared before the inherited call, which stores the new size.
  const bool resized = AWidth != Width() || AHeight != Height();
  TSpeedButton::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (resized && grid && !IsLoading() && grid->indicatorButton_ == this) {
    // SetIndicatorWidth returns early when only the height changed, but the title row's height
    // depends on the button too, hence the explicit LayoutChanged after it.
    grid->SetIndicatorWidth(Width() - 1);
    grid->LayoutChanged();
  }
}

// --- TwwGridDataLink -------------------------------------------------------------------------

TwwGridDataLink::TwwGridDataLink(TwwCustomDBGrid* AGrid) : grid_(AGrid) { SetVisualControl(true); }

// Returns false when there is no dataset or no such field, which BuildFieldMap uses to drop stale
// Selected lines. A full map raises instead.
bool TwwGridDataLink::AddFieldToMap(const String& FieldName) {
  if (fieldCount_ > kGridFieldMapLimit - 1) throw EInvalidGridOperation(kTooManyColumns);
  TDataSet* dataSet = DataSet();
  TField* field = dataSet ? dataSet->FindField(FieldName) : nullptr;
  if (!field) return false;
  // The map keeps the field's position in the dataset, not a pointer, so it must be rebuilt when
  // the field order changes.
  MapFieldIndex(dataSet->Fields()->IndexOf(field));
  return true;
}

void TwwGridDataLink::MapFieldIndex(Integer FieldIndex) {
  if (fieldCount_ > kGridFieldMapLimit - 1) throw EInvalidGridOperation(kTooManyColumns);
  const Integer capacity = MapCapacity();
  if (capacity == 0) {
    map_.resize(8);
  } else if (fieldCount_ == capacity) {
    // The map doubles from 8 to 16 to 32 and so on. A doubled size just one short of the limit, or
    // beyond it, becomes the limit itself. The check at the top has already ruled out a full map,
    // so there is room for one more entry afterwards.
    Integer grown = capacity * 2;
    if ((grown > kGridFieldMapLimit - 2 && grown != kGridFieldMapLimit) || grown < fieldCount_)
      grown = kGridFieldMapLimit;
    map_.resize(static_cast<size_t>(grown));
  }
  map_[static_cast<size_t>(fieldCount_++)] = FieldIndex;
}

TField* TwwGridDataLink::GetMappedField(Integer Index) const {
  TDataSet* dataSet = DataSet();
  if (Index < 0 || Index >= fieldCount_ || !dataSet) return nullptr;
  const Integer fieldIndex = map_[static_cast<size_t>(Index)];
  // The dataset may have lost fields since the map was built, so the stored position is checked
  // against the present count.
  return fieldIndex < dataSet->Fields()->Count() ? dataSet->Fields()->Fields(fieldIndex) : nullptr;
}

bool TwwGridDataLink::DefaultFields() const { return DataSet() ? DataSet()->DefaultFields() : true; }

void TwwGridDataLink::ActiveChanged() {
  if (grid_) grid_->LinkActiveChanged(Active());
}

void TwwGridDataLink::DataSetChanged() {
  if (grid_) grid_->DataChanged();
  modified_ = false;
}

void TwwGridDataLink::DataSetScrolled(Integer Distance) {
  if (grid_) grid_->Scroll(Distance);
}

void TwwGridDataLink::LayoutChanged() {
  if (grid_) grid_->LayoutChanged();
}

void TwwGridDataLink::EditingChanged() {
  if (grid_) grid_->EditingChanged();
}

void TwwGridDataLink::RecordChanged(TField* Field) {
  if (!grid_) return;
  // While UpdateData writes a cell back, the field's own change notice must not repaint the record
  // or clear modified_. A null Field stands for the whole record and still goes through.
  if (!(Field && inUpdateData_)) {
    grid_->RecordChanged(Field);
    modified_ = false;
  }
  // In dsSetKey the buffer holds search values and not record data, so OnFieldChanged is not
  // raised for it.
  if (Field && DataSet() && IsEditMode(DataSet()->State()) && DataSet()->State() != dsSetKey)
    grid_->FieldChanged(Field);
}

void TwwGridDataLink::UpdateData() {
  inUpdateData_ = true;
  try {
    // Writing the edited cell back belongs to the in-place editor's layer.
    if (grid_) grid_->UpdateData();
  } catch (...) {
    // The flag must drop on a failure too, or later field changes would be taken for the grid's
    // own. modified_ stays as it was, since the write did not finish.
    inUpdateData_ = false;
    throw;
  }
  inUpdateData_ = false;
  modified_ = false;
}

// --- TwwColumn -------------------------------------------------------------------------------

TwwColumn::TwwColumn(TwwCustomDBGrid* AGrid, const String& AFieldName) : grid_(AGrid), fieldName_(AFieldName) {}

void TwwColumn::SetFooterValue(const String& Value) {
  // The dummy column answers for all fields without a column, so a value stored in it would show
  // up for each of them.
  if (!grid_ || this == grid_->DummyColumn() || footerValue_ == Value) return;
  footerValue_ = Value;
  grid_->InvalidateFooter();
}

bool TwwColumn::ReadOnly() const {
  if (!grid_ || this == grid_->DummyColumn()) return false;
  String flag;
  // The fourth item of the field's Selected line is the read-only flag: a line of Name, 20,
  // Customer, T is read-only. Only a capital T counts.
  return GetSelectedItem(grid_->Selected(), fieldName_, 3, flag) && flag == "T";
}

// Fetches one tab-separated item from the line of a field, counting from 0. For a line of City,
// 15, Town, item 1 is 15, item 3 is F because the flag defaults to F when absent, and item 4
// returns false. Item is left untouched when the result is false.
bool GetSelectedItem(TStrings* Strings, const String& FieldName, Integer ItemIndex, String& Item) {
  Integer line = -1;
  if (!FindFieldInSelected(Strings, FieldName, line)) return false;
  const std::vector<String> items = SplitSettingLine(Strings->Strings(line), kTabItemSeparator);
  if (ItemIndex == 3 && items.size() < 4) {
    Item = "F";
    return true;
  }
  if (ItemIndex < 0 || static_cast<size_t>(ItemIndex) >= items.size()) return false;
  Item = items[static_cast<size_t>(ItemIndex)];
  return true;
}

// --- TwwCustomDBGrid: construction -----------------------------------------------------------

TwwCustomDBGrid::TwwCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      selected_(std::make_unique<TStringList>()),
      titleFont_(std::make_unique<TFont>()),
      dataLink_(std::make_unique<TwwGridDataLink>(this)),
      controlType_(std::make_unique<TStringList>()),
      pictureMasks_(std::make_unique<TStringList>()),
      dummyColumn_(std::make_unique<TwwColumn>(this, "")) {
  AcquireSharedBitmaps();
  TCustomGrid::SetDefaultDrawing(false);
  // The layout computes the widths and heights; a form need not keep them.
  SetSaveCellExtents(false);
  SetScrollBars(ssHorizontal);
  // Goes straight to the base grid, as this class's own SetOptions takes the data grid's option
  // set and works out the base options from it.
  TCustomGrid::SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                       goColMoving, goEditing, goTabs});
  SetColCount(2);
  SetRowCount(2);
  SetColor(clWindow);
  SetParentColor(false);
  // Fires for each change to the font, also for those made through Assign. The handler holds a
  // plain pointer to the grid, so the destructor clears it.
  titleFont_->OnChange = [this](TObject*) { TitleFontChanged(); };
}

TwwCustomDBGrid::~TwwCustomDBGrid() {
  // The link tells the grid nothing more once it is going away.
  dataLink_->SetDataSource(nullptr);
  titleFont_->OnChange = nullptr;
  // The pointer is cleared before the delete so that the button's destructor no longer finds
  // itself registered here.
  if (TwwIButton* button = indicatorButton_) {
    indicatorButton_ = nullptr;
    delete button;
  }
  ReleaseSharedBitmaps();
}

// The bitmap belongs to all grids together: its content lasts only until another grid paints, and
// it is null when no grid exists.
TBitmap* TwwCustomDBGrid::SharedPaintBitmap() { return Shared().paint.get(); }
TBitmap* TwwCustomDBGrid::IndicatorGlyph(Integer Which) {
  return Which >= 0 && Which < 3 ? Shared().glyphs[Which].get() : nullptr;
}
Integer TwwCustomDBGrid::SharedBitmapUsers() { return Shared().users; }

// --- Properties ------------------------------------------------------------------------------

void TwwCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  // Asks for a notice when the source is freed; Notification then detaches the link.
  if (Value) Value->FreeNotification(this);
  dataLink_->SetDataSource(Value);
  // Run even if both the old and the new source are active, because the fields, bookmarks and
  // record count of the old dataset no longer apply.
  LinkActiveChanged(dataLink_->Active());
}

void TwwCustomDBGrid::SetOptions(TwwDBGridOptions Value) {
  if (Value == options_) return;
  TGridOptions base;
  if (Value.Contains(dgColLines)) base << goFixedVertLine << goVertLine;
  if (Value.Contains(dgRowLines)) base << goFixedHorzLine << goHorzLine;
  // One data option switches on both sizing and moving of columns.
  if (Value.Contains(dgColumnResize)) base << goColSizing << goColMoving;
  if (Value.Contains(dgTabs)) base << goTabs;
  if (Value.Contains(dgRowSelect)) base << goRowSelect;
  // Row selection wins over editing: with both set, the base grid gets only goRowSelect.
  if (Value.Contains(dgEditing) && !Value.Contains(dgRowSelect)) base << goEditing;
  if (Value.Contains(dgAlwaysShowEditor)) base << goAlwaysShowEditor;
  TCustomGrid::SetOptions(base);
  // Word wrap changes only how text is drawn, so a repaint is enough.
  if (Value.Contains(dgWordWrap) != options_.Contains(dgWordWrap)) Invalidate();
  const TwwDBGridOptions relayout{dgEditing,   dgAlwaysShowEditor,    dgTitles,        dgIndicator,  dgColLines,
                                  dgRowLines, dgRowSelect, dgAlwaysShowSelection, dgPerfectRowFit, dgShowFooter};
  // The two differences together give the options that were switched on or off. Turning dgTitles
  // on and dgTabs off gives both, and only dgTitles is in the relayout set, so a layout follows;
  // dgTabs alone would cause none.
  const bool layout = ((Value - options_) + (options_ - Value)) * relayout != TwwDBGridOptions{};
  // Stored before LayoutChanged, which reads options_, and after the comparisons above, which need
  // the old set.
  options_ = Value;
  if (layout) LayoutChanged();
}

TStrings* TwwCustomDBGrid::Selected() const { return selected_.get(); }
// Copies the lines into the grid's own list, and the caller keeps Value. The column map follows at
// the next LayoutChanged.
void TwwCustomDBGrid::SetSelected(TStrings* Value) { selected_->Assign(Value); }
TStrings* TwwCustomDBGrid::ControlType() const { return controlType_.get(); }
void TwwCustomDBGrid::SetControlType(TStrings* Value) { controlType_->Assign(Value); }
TStrings* TwwCustomDBGrid::PictureMasks() const { return pictureMasks_.get(); }
void TwwCustomDBGrid::SetPictureMasks(TStrings* Value) { pictureMasks_->Assign(Value); }

void TwwCustomDBGrid::SetUseTFields(bool Value) {
  if (Value == useTFields_) return;
  useTFields_ = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetTitleFont(TFont* Value) {
  titleFont_->Assign(Value);
  LayoutChanged();
}

void TwwCustomDBGrid::TitleFontChanged() {
  // A title font set directly breaks the tie to the parent's font. changingTitleFont_ marks the
  // case where the parent's font is being copied in, which must leave the tie in place.
  if (!changingTitleFont_ && !IsLoading()) SetParentFont(false);
  if (options_.Contains(dgTitles)) LayoutChanged();
}

// Each setter made here ignores an unchanged value, because LayoutChanged rebuilds the field map,
// the columns and the row count.
#define KOVAR_LAYOUT_SETTER(Name, Type, member) \
  void TwwCustomDBGrid::Set##Name(Type Value) { \
    if (Value == member) return;                \
    member = Value;                             \
    LayoutChanged();                            \
  }
KOVAR_LAYOUT_SETTER(TitleColor, TColor, titleColor_)
KOVAR_LAYOUT_SETTER(TitleAlignment, TAlignment, titleAlignment_)
KOVAR_LAYOUT_SETTER(FooterColor, TColor, footerColor_)
KOVAR_LAYOUT_SETTER(FooterCellColor, TColor, footerCellColor_)
KOVAR_LAYOUT_SETTER(EditCalculated, bool, editCalculated_)
#undef KOVAR_LAYOUT_SETTER

void TwwCustomDBGrid::SetTitleLines(Integer Value) {
  if (Value < 1 || Value == titleLines_) return;
  titleLines_ = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetRowHeightPercent(Integer Value) {
  // Values below 1 stand for the plain height of 100 percent.
  if (Value < 1) {
    rowHeightPercent_ = 100;
    return;
  }
  if (Value == rowHeightPercent_) return;
  rowHeightPercent_ = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetFooterHeight(Integer Value) {
  // Raised to 0 before the comparison, so setting -5 on a footer of height 0 changes nothing.
  Value = std::max<Integer>(Value, 0);
  if (Value == footerHeight_) return;
  footerHeight_ = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetTitleButtons(bool Value) {
  titleButtons_ = Value;
  Invalidate();
}

void TwwCustomDBGrid::SetIndicatorColor(TIndicatorColorType Value) {
  indicatorColor_ = Value;
  // Only the current row carries the indicator glyph, so the other rows need no repaint.
  if (HandleAllocated()) InvalidateRow(Row());
}

void TwwCustomDBGrid::SetShowVertScrollBar(bool Value) {
  showVertScrollBar_ = Value;
  // An empty range makes Windows hide the bar. UpdateScrollBar returns at once when the bar is
  // switched off, so it could not do this.
  if (!Value && HandleAllocated()) {
    SCROLLINFO none;
    none.fMask = SIF_ALL;
    none.nMin = none.nMax = none.nPos = 0;
    none.nPage = 0;
    SetScrollInfo(Handle(), SB_VERT, none, true);
  }
  UpdateScrollBar();
  Invalidate();
}

void TwwCustomDBGrid::SetIndicatorButton(TwwIButton* Value) {
  if (Value == indicatorButton_) return;
  indicatorButton_ = Value;
  if (Value) {
    Value->FreeNotification(this);
    // Set directly and not through SetIndicatorWidth, so the layout runs once, below. The column
    // is one pixel narrower than the button. Removing the button keeps the last width.
    indicatorWidth_ = Value->Width() - 1;
  }
  LayoutChanged();
}

void TwwCustomDBGrid::SetImageList(TCustomImageList* Value) {
  // The image list is not owned. The notice asked for below lets Notification clear the pointer
  // when the list is freed.
  imageList_ = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TwwCustomDBGrid::SetTitleImageList(TCustomImageList* Value) {
  titleImageList_ = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TwwCustomDBGrid::SetIndicatorWidth(Integer Value) {
  if (Value == indicatorWidth_) return;
  indicatorWidth_ = Value;
  LayoutChanged();
}

// --- Queries ---------------------------------------------------------------------------------

TField* TwwCustomDBGrid::GetColumnField(Integer Index) const {
  if (!dataLink_->Active()) return nullptr;
  return dataLink_->GetMappedField(Index);
}

TField* TwwCustomDBGrid::SelectedField() const { return GetColumnField(GetSelectedIndex()); }

bool TwwCustomDBGrid::IsDataCell(Integer ACol, Integer ARow) const {
  return DataSource() && DataSource()->DataSet() && GetColumnField(DataColumnIndex(ACol)) &&
         DataRowIndex(ARow) >= 0;
}

// Returns the dummy column and not null for an unknown index, so callers may use the result
// unchecked. A footer value set on it is ignored and its ReadOnly is false.
TwwColumn* TwwCustomDBGrid::ColumnByIndex(Integer DataIndex) const {
  TField* field = GetField(DataIndex);
  return field ? ColumnByFieldName(field->FieldName()) : dummyColumn_.get();
}

TwwColumn* TwwCustomDBGrid::ColumnByFieldName(const String& FieldName) const {
  for (const auto& column : columns_)
    if (EqualIgnoreCase(column->FieldName(), FieldName)) return column.get();
  return dummyColumn_.get();
}

TStrings* TwwCustomDBGrid::ControlTypeList() const {
  TDataSet* dataSet = dataLink_->DataSet();
  // Lines stored with the dataset win over the grid's own, but only when switched on and not
  // empty.
  if (controlInfoInDataset_ && dataSet)
    if (TStrings* lines = GetControlTypeProp(dataSet); lines && lines->Count() > 0) return lines;
  return controlType_.get();
}

void TwwCustomDBGrid::GetControlInfo(const String& FieldName, String& AControlType, String& Parameter) {
  // Cleared first, so a field without a line gives two empty strings.
  AControlType.clear();
  Parameter.clear();
  TStrings* lines = ControlTypeList();
  const Integer index = FindSettingLine(lines, FieldName, kListItemSeparator);
  if (index < 0) return;
  const String& line = lines->Strings(index);
  const std::vector<String> items = SplitSettingLine(line, kListItemSeparator);
  AControlType = SettingItem(items, 1);
  // Everything after the second separator is the parameter, with its inner separators kept. A line
  // of Paid, CheckBox, Yes, No gives the type CheckBox and one parameter holding both Yes and No.
  if (items.size() > 2) Parameter = TextAfterChar(TextAfterChar(line, kListItemSeparator), kListItemSeparator);
}

bool TwwCustomDBGrid::GetCheckBoxValues(Integer ACol, Integer ARow, String& Checked, String& Unchecked) {
  TField* field = DataRowIndex(ARow) >= 0 ? GetColumnField(DataColumnIndex(ACol)) : nullptr;
  if (!field) return false;
  TStrings* lines = ControlTypeList();
  for (Integer i = 0; i < lines->Count(); ++i) {
    const std::vector<String> items = SplitSettingLine(lines->Strings(i), kListItemSeparator);
    // A usable line has the field name, the type and both values. The field name must match
    // exactly, while the type is matched without regard to case.
    if (items.size() < 4 || items[0] != field->FieldName() || !EqualIgnoreCase(items[1], "CheckBox")) continue;
    Checked = items[2];
    Unchecked = items[3];
    return true;
  }
  return false;
}

bool TwwCustomDBGrid::IsMemoCell(Integer ACol, Integer ARow) {
  if (DataRowIndex(ARow) < 0) return false;
  TField* field = GetColumnField(DataColumnIndex(ACol));
  return field && (field->DataType() == ftMemo || IsRichTextField(field, false));
}

void TwwCustomDBGrid::LockRedraw() {
  if (!HandleAllocated() || !Visible()) return;
  // Calls may nest: only the outermost lock sends the message. Without a window, or while hidden,
  // nothing is counted.
  if (redrawLock_++ == 0) Perform(WM_SETREDRAW, 0, 0);
}

void TwwCustomDBGrid::UnlockRedraw(bool DoInvalidate) {
  // Covers a LockRedraw that returned early because there was no visible window, so callers can
  // pair the two without checking.
  if (redrawLock_ == 0) return;
  if (--redrawLock_ == 0 && HandleAllocated()) {
    Perform(WM_SETREDRAW, 1, 0);
    if (DoInvalidate) Invalidate();
  }
}

// --- Layout ----------------------------------------------------------------------------------

Integer TwwCustomDBGrid::CharWidth(TFont* Font, const String& Text) {
  // Leaves the measured font selected in the canvas, so painting code must set its own font
  // afterwards.
  Canvas()->SetFont(Font);
  return Canvas()->TextWidth(Text);
}

Integer TwwCustomDBGrid::TextLineHeight(TFont* Font) {
  Canvas()->SetFont(Font);
  return Canvas()->TextHeight("W");
}

void TwwCustomDBGrid::CalcRowHeights() {
  // A font 13 high gives 15, or 16 with row lines. At 150 percent the row is 24 high; at 110
  // percent the division cuts 17.6 to 17.
  Integer height = TextLineHeight(Font()) + 2;
  if (options_.Contains(dgRowLines)) ++height;
  // Changing the default height resets heights set for single rows, so the title row gets its own
  // height after it.
  SetDefaultRowHeight(height * rowHeightPercent_ / 100);
  if (options_.Contains(dgTitles)) {
    // Two title lines of 13 give 30, or 31 without row lines.
    Integer title = TextLineHeight(titleFont_.get()) * titleLines_ + 4;
    if (!options_.Contains(dgRowLines)) ++title;
    // A button in the corner can make the title taller. With a title of 17, a button of 20 and row
    // lines, the row becomes 19, so the button covers the line below it.
    if (options_.Contains(dgIndicator) && indicatorButton_)
      title = std::max(title, indicatorButton_->Height()) + (options_.Contains(dgRowLines) ? -1 : 1);
    SetRowHeights(0, title);
  }
}

void TwwCustomDBGrid::BuildFieldMap() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataLink_->Active() || !dataSet) return;
  if (useTFields_) {
    // By position: looking each field up by its name would make wide datasets quadratic.
    TFields* fields = dataSet->Fields();
    for (Integer i = 0; i < fields->Count(); ++i)
      if (fields->Fields(i)->Visible()) dataLink_->MapFieldIndex(i);
  } else {
    // A line whose field is missing is deleted and the index stays, as the next line has moved
    // into its place. Afterwards line i and data column i name the same field, which TitleTextOf,
    // ColumnMoved and ColWidthsChanged rely on. If the link is no longer active, lines are kept.
    for (Integer i = 0; i < selected_->Count();) {
      if (dataLink_->AddFieldToMap(LineFieldName(selected_->Strings(i))))
        ++i;
      else if (dataLink_->Active())
        selected_->Delete(i);
      else
        ++i;
    }
  }
  // The column objects are made anew, so their footer texts are carried over by field name, in
  // upper case to ignore differences in case.
  std::unordered_map<String, String> footers;
  for (const auto& column : columns_) footers.emplace(AnsiUpperCase(column->FieldName()), column->FooterValue());
  std::vector<std::unique_ptr<TwwColumn>> fresh;
  for (Integer i = 0; i < dataLink_->FieldCount(); ++i) {
    const String name = dataLink_->GetMappedField(i)->FieldName();
    auto column = std::make_unique<TwwColumn>(this, name);
    if (auto old = footers.find(AnsiUpperCase(name)); old != footers.end()) column->footerValue_ = old->second;
    fresh.push_back(std::move(column));
  }
  // Frees the old columns: a TwwColumn pointer must not be kept across a layout.
  columns_ = std::move(fresh);
}

String TwwCustomDBGrid::TitleTextOf(Integer DataIndex, TField* Field) const {
  if (useTFields_) return Field->DisplayLabel();
  const std::vector<String> items = SplitSettingLine(selected_->Strings(DataIndex), kTabItemSeparator);
  // Without a third item the field's own label is used. A third item that is there but empty gives
  // an empty title.
  return items.size() < 3 ? Field->DisplayLabel() : items[2];
}

void TwwCustomDBGrid::ApplyColumnWidthsAndTabStops() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataSet) return;
  const Integer zero = CharWidth(Font(), "0");
  Integer column = 0;
  const Integer count = useTFields_ ? dataLink_->FieldCount() : selected_->Count();
  for (Integer i = 0; i < count; ++i) {
    TField* field = nullptr;
    Integer displayWidth = 0;
    if (useTFields_) {
      field = dataLink_->GetMappedField(i);
      if (!field) continue;
      displayWidth = field->DisplayWidth();
    } else {
      const std::vector<String> items = SplitSettingLine(selected_->Strings(i), kTabItemSeparator);
      field = dataSet->FindField(items[0]);
      if (!field) continue;
      displayWidth = StrToInt(SettingItem(items, 1));
    }
    // Ten characters with a zero 7 pixels wide give 74. ColWidthsChanged does the reverse, so the
    // 4 pixels here must match the 4 there.
    Integer width = displayWidth * zero + 4;
    if (options_.Contains(dgTitles) && !options_.Contains(dgNoLimitColSize)) {
      Integer widest = 0;
      // A tilde starts a new title line, so the widest piece counts and not the whole text. The
      // title only sets a minimum: a widest piece of 90 raises 74 to 94, but a column already at
      // 120 keeps its width.
      for (const String& piece : SplitSettingLine(TitleTextOf(i, field), '~'))
        widest = std::max(widest, CharWidth(titleFont_.get(), piece));
      width = std::max(width, widest + 4);
    }
    // Counts only the fields that were found, so a skipped one leaves no gap between grid columns.
    const Integer gridCol = indicatorOffset_ + column++;
    if (gridCol >= ColCount()) break;
    SetColWidths(gridCol, width);
    // Columns are made in data-column order; the name lookup is the fallback.
    TwwColumn* own = column - 1 < static_cast<Integer>(columns_.size()) ? columns_[static_cast<size_t>(column - 1)].get()
                                                                      : nullptr;
    if (!own || !EqualIgnoreCase(own->FieldName(), field->FieldName())) own = ColumnByFieldName(field->FieldName());
    bool tabStop = !field->ReadOnly() && !own->ReadOnly();
    // Calculated fields are passed over by the Tab key unless editCalculated_ allows editing them.
    if (tabStop && !editCalculated_) tabStop = !field->Calculated();
    SetTabStops(gridCol, tabStop);
  }
}

void TwwCustomDBGrid::LayoutChanged() {
  // Text can only be measured with a window, and a loading grid is incomplete, so such calls do
  // nothing; Loaded and CreateWnd run the layout later. The lock also stops calls that arise from
  // the changes made below.
  if (IsLoading() || !HandleAllocated() || layoutLock_ != 0) return;
  ++layoutLock_;
  // Tells ColWidthsChanged and BoundsChanged that the change comes from the layout and not from
  // the user, so widths are not written back to the fields.
  inLayout_ = true;
  try {
    titleOffset_ = options_.Contains(dgTitles) ? 1 : 0;
    CalcRowHeights();
    indicatorOffset_ = options_.Contains(dgIndicator) ? 1 : 0;
    dataLink_->ClearMapping();
    if (dataLink_->Active()) BuildFieldMap();
    Integer columns = dataLink_->FieldCount();
    // With the link closed the Selected lines still give the number of columns. Three lines and an
    // indicator make 4 columns; no lines make 2, as one data column is kept.
    if (!useTFields_ && columns == 0) columns = selected_->Count();
    const Integer colCount = std::max<Integer>(columns, 1) + indicatorOffset_;
    // A closing link leaves fewer columns than a descendant may have fixed: those go first.
    if (FixedCols() >= colCount) SetFixedCols(indicatorOffset_);
    SetColCount(colCount);
    SetFixedCols(indicatorOffset_);
    if (indicatorOffset_ == 1) {
      SetColWidths(0, indicatorWidth_);
      // Column 0 is now the indicator, where the cursor must not stand.
      if (Col() == 0) SetCol(1);
    }
    HideCustomControl();
    UpdateRowCount();
    // The new column widths can add or remove the horizontal scroll bar, which changes how many
    // rows fit; if so, the rows are counted once more.
    const Integer visible = VisibleRowCount();
    ApplyColumnWidthsAndTabStops();
    if (VisibleRowCount() != visible) UpdateRowCount();
    UpdateFooter();
  } catch (...) {
    inLayout_ = false;
    --layoutLock_;
    throw;
  }
  inLayout_ = false;
  --layoutLock_;
  // Comes after the lock is released, as moving to the active record and fitting the height may
  // need the normal handlers to run.
  UpdateActive();
  if (CanFitHeightToRows()) FitHeightToRows();
  Invalidate();
}

// --- Link notifications ----------------------------------------------------------------------

void TwwCustomDBGrid::DropBookmarks() {
  lastRowBookmark_.clear();
  masterBookmark_.clear();
  // The flags are kept apart from the bookmarks because an empty bookmark is a valid stored value,
  // different from having none.
  hasLastRowBookmark_ = hasMasterBookmark_ = false;
}

void TwwCustomDBGrid::LinkActiveChanged(bool Active) {
  // -1 means the count is unknown, so UpdateScrollBar asks the dataset again.
  scrollBarRecordCount_ = -1;
  if (!Active) HideEditor();
  LayoutChanged();
  UpdateScrollBar();
  DropBookmarks();
  if (Active) {
    shiftAnchor_.clear();
    shiftAnchorValid_ = false;
    if (HandleAllocated()) {
      // lastCol_ is -1 after the link closed, so opening it reports the column as entered even if
      // the cursor never moved.
      if (Col() != lastCol_) ColEnter();
      lastCol_ = Col();
    } else {
      // Without a window the event is held back until CheckRowChanged, which CreateWnd calls.
      colEnterPending_ = true;
    }
    footerDirty_ = true;
  } else {
    lastCol_ = -1;
  }
}

void TwwCustomDBGrid::DataChanged() {
  scrollBarRecordCount_ = -1;
  if (!HandleAllocated()) return;
  UpdateFooter();
  // An insert into a dataset that is both at its start and at its end, so an empty one, keeps the
  // control over the cell.
  if (TDataSet* dataSet = dataLink_->DataSet();
      dataSet && ((dataSet->State() == dsInsert && !(dataSet->Bof() && dataSet->Eof())) || dataSet->State() == dsBrowse))
    HideCustomControl();
  UpdateRowCount();
  UpdateScrollBar();
  UpdateActive();
  InvalidateEditor();
  ValidateRect(Handle(), nullptr);
  Invalidate();
  // Last, so that event handlers find the rows, the scroll bar and the current row already up to
  // date.
  CheckRowChanged();
}

void TwwCustomDBGrid::RecordChanged(TField* Field) {
  if (!HandleAllocated()) return;
  const Integer row = Row();
  for (Integer i = 0; i < dataLink_->FieldCount(); ++i)
    if (!Field || GetField(i) == Field) InvalidateCell(indicatorOffset_ + i, row);
  // The editor is refreshed only if the field's text differs from editText_, so a notice without a
  // new text leaves its content and selection alone.
  if (TField* current = SelectedField(); current && (!Field || Field == current) &&
                                         current->Text() != editText_) {
    InvalidateEditor();
    if (InplaceEditor()) InplaceEditor()->Deselect();
  }
}

void TwwCustomDBGrid::EditingChanged() {
  if (HandleAllocated() && indicatorOffset_ == 1) InvalidateCell(0, Row());
  // Starting an edit marks the footer stale. UpdateFooter waits for dsBrowse, so the totals are
  // worked out after the record is posted or cancelled.
  if (TDataSet* dataSet = dataLink_->DataSet(); dataSet && IsEditMode(dataSet->State())) footerDirty_ = true;
}

void TwwCustomDBGrid::Scroll(Integer Distance) {
  if (!HandleAllocated()) return;
  // Read now, because UpdateActive below moves the current row.
  const Integer oldRow = Row();
  UpdateScrollBar();
  UpdateActive();
  // The old current row is marked before the data area scrolls, so its mark moves with the
  // pixels and the row is repainted where its picture went; the new one after, where it is.
  InvalidateRow(oldRow);
  HideEditor();
  if (Distance != 0) {
    HideCustomControl();
    // No row of the old view stays in sight after so long a move, so there are no pixels worth
    // shifting.
    if (std::abs(Distance) > VisibleRowCount()) {
      Invalidate();
    } else {
      // One record moves the picture by a row and its line. With rows of 17 and a line of 1, a
      // Distance of 2 shifts the area up by 36 pixels.
      const Integer rowHeight = DefaultRowHeight() + (options_.Contains(dgRowLines) ? GridLineWidth() : 0);
      TRect area = ClientRect();
      area.Left = CellRect(indicatorOffset_, titleOffset_).Left;
      area.Top = CellRect(indicatorOffset_, titleOffset_).Top;
      // Only the whole rows hold records: a part-row below them stays blank, neither moved
      // into the rows nor given their pixels.
      area.Bottom = std::min(area.Bottom, area.Top + VisibleRowCount() * rowHeight);
      if (area.Left < area.Right && area.Top < area.Bottom)
        ScrollWindowEx(Handle(), 0, -Distance * rowHeight, &area, &area, nullptr, SW_INVALIDATE);
      // The indicator column lies outside the scrolled area, so its old glyph and its new place
      // are repainted one by one.
      if (indicatorOffset_ == 1) {
        if (indicatorRow_ >= titleOffset_) InvalidateCell(0, indicatorRow_);
        InvalidateCell(0, Row());
      }
    }
  }
  InvalidateRow(Row());
  // A move inside the rows in view is painted at once, as the controls over the cells expect;
  // what a scroll changed is painted at the event loop's next turn, once for all the scrolls
  // of that turn: paging through many rows paints only the page it ends on.
  if (std::abs(Distance) <= VisibleRowCount()) {
    if (Distance == 0 && Visible() && !rowChangePending_) Update();
    if (Distance != 0) DoTopRowChanged();
    CheckRowChanged();
  }
  // The editor hidden above comes back on the new current row also after a move inside the
  // rows in view (a click or an arrow key), not only after a scroll.
  if (options_.Contains(dgAlwaysShowEditor) && !IsControlCell(Col(), Row()) && !IsMemoCell(Col(), Row()))
    ShowEditor();
}

void TwwCustomDBGrid::UpdateScrollBar() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!showVertScrollBar_ || !dataLink_->Active() || !dataSet || !HandleAllocated()) return;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (dataSet->IsSequenced()) {
    dataSet->UpdateCursorPos();
    info.nMin = 1;
    // Counting may walk the whole table; only a change of the data changes the count, so a
    // scroll reuses the count the last change left.
    if (scrollBarRecordCount_ < 0) scrollBarRecordCount_ = dataSet->RecordCount();
    // Windows lets the thumb go no further than nMax - nPage + 1. With 100 records and 10 rows,
    // nMax is 109 and the last position is 100, the number of the last record.
    info.nMax = scrollBarRecordCount_ + VisibleRowCount() - 1;
    info.nPage = static_cast<UINT>(VisibleRowCount());
    SCROLLINFO old;
    old.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_VERT, old);
    // A record being inserted has no settled number yet, so the thumb stays where it was.
    info.nPos = dataSet->State() == dsInsert ? old.nPos : dataSet->RecNo();
  } else {
    // A dataset that cannot number its records gets five positions: the thumb rests at 0, 2 or 4,
    // and WMVScroll reads a release at 1 or 3 as one page up or down.
    info.nMin = 0;
    info.nMax = 4;
    info.nPage = 0;
    info.nPos = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
  }
  // Windows hides a bar with an empty range, as with one record in one visible row, where both
  // ends are 1. This range keeps the bar in place with a nearly full thumb.
  if (info.nMax - info.nMin < 1) {
    info.nMin = 1;
    info.nMax = 1001;
    info.nPage = 1000;
  }
  SCROLLINFO current;
  current.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, current);
  // Setting equal values would redraw the bar for nothing.
  if (current.nMin == info.nMin && current.nMax == info.nMax && current.nPage == info.nPage &&
      current.nPos == info.nPos)
    return;
  SetScrollInfo(Handle(), SB_VERT, info, true);
}

// Returns true also when the focus is not taken, so scrolling goes on without it.
bool TwwCustomDBGrid::AcquireFocus() {
  if (!canAcquireFocus_ || !CanFocus() || IsDesigningForm(this)) return true;
  SetFocus();
  return true;
}

void TwwCustomDBGrid::ScrollLineUp() {
  TDataSet* dataSet = dataLink_->DataSet();
  // An untouched new record at the end is given up, and no Prior follows the cancel. The callers
  // have checked that the link is active, so the dataset is there.
  if (dataSet->State() == dsInsert && !dataSet->Modified() && dataSet->Eof() && CanCancelOnExit()) {
    dataSet->Cancel();
  } else if (dataSet->Bof() && dataLink_->ActiveRecord() > 0) {
    // At its start the dataset has nothing left to fetch, but rows above the current one may be in
    // the buffer, so only the active record moves.
    dataLink_->SetActiveRecord(dataLink_->ActiveRecord() - 1);
  } else {
    dataSet->Prior();
  }
}

void TwwCustomDBGrid::ScrollLineDown() {
  TDataSet* dataSet = dataLink_->DataSet();
  if (dataSet->State() == dsInsert && !dataSet->Modified()) {
    // At the end an untouched new record stays and nothing moves; with records after it, it is
    // cancelled.
    if (!dataSet->Eof() && CanCancelOnExit()) dataSet->Cancel();
  } else if (dataSet->Eof() && dataLink_->ActiveRecord() < dataLink_->RecordCount() - 1) {
    dataLink_->SetActiveRecord(dataLink_->ActiveRecord() + 1);
  } else {
    dataSet->Next();
  }
}

void TwwCustomDBGrid::WMVScroll(TMessage& Message) {
  if (!AcquireFocus() || !dataLink_->Active()) return;
  TDataSet* dataSet = dataLink_->DataSet();
  // The low word of the message is the scroll request and the high word the thumb position.
  const auto code = static_cast<WPARAM>(Message.WParam & 0xFFFF);
  const auto pos = static_cast<Integer>(static_cast<SmallInt>((Message.WParam >> 16) & 0xFFFF));
  switch (code) {
    case SB_LINEUP: ScrollLineUp(); break;
    case SB_LINEDOWN: ScrollLineDown(); break;
    case SB_PAGEUP: dataSet->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: dataSet->MoveBy(VisibleRowCount()); break;
    case SB_THUMBPOSITION:
      if (dataSet->IsSequenced()) {
        dataSet->CheckBrowseMode();
        // Of 100 records, position 1 goes to the first, 57 to record 57, and 100 or more to the
        // last.
        if (pos <= 1)
          dataSet->First();
        else if (pos < dataSet->RecordCount())
          dataSet->SetRecNo(pos);
        else
          dataSet->Last();
        dataSet->Resync(TResyncMode{});
      } else {
        switch (pos) {
          case 0: dataSet->First(); break;
          case 1: dataSet->MoveBy(-VisibleRowCount()); break;
          case 3: dataSet->MoveBy(VisibleRowCount()); break;
          case 4: dataSet->Last(); break;
          // Position 2 is the resting place in the middle, so letting go there moves nothing.
          default: break;
        }
      }
      break;
    case SB_TOP: dataSet->First(); break;
    case SB_BOTTOM: dataSet->Last(); break;
    default: break;  // tracking moves nothing until the thumb is let go
  }
}

bool TwwCustomDBGrid::DoMouseWheel(TShiftState, Integer WheelDelta, TPoint) {
  if (TDataSet* dataSet = dataLink_->DataSet(); dataSet && dataLink_->Active()) {
    // One wheel notch is 120, so a delta of 360 moves three records. A smaller delta such as 60
    // divides to 0 and is raised to one.
    const Integer notches = std::max<Integer>(1, std::abs(WheelDelta) / 120);
    for (Integer i = 0; i < notches; ++i) WheelDelta < 0 ? dataSet->Next() : dataSet->Prior();
  }
  // Reported as handled even without data, so the wheel does not go on to scroll the parent.
  return true;
}

void TwwCustomDBGrid::TimedScroll(TScrollDirection Direction) {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataLink_->Active() || !dataSet) return;
  // Goes to the record just above the buffer: with active record 3, the move is -4. Downward, with
  // 10 records and active record 7, it is 3, one past the last row.
  if (Direction == sdUp) dataSet->MoveBy(-(dataLink_->ActiveRecord() + 1));
  if (Direction == sdDown) dataSet->MoveBy(dataLink_->RecordCount() - dataLink_->ActiveRecord());
  if (Direction == sdLeft && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
  if (Direction == sdRight && LeftCol() < ColCount() - 1) SetLeftCol(LeftCol() + 1);
}

bool TwwCustomDBGrid::CanFitHeightToRows() {
  return options_.Contains(dgPerfectRowFit) && ComponentState().Contains(csDesigning) && !IsLoading() &&
         (Align() == alNone || Align() == alLeft || Align() == alRight);
}

bool TwwCustomDBGrid::HorzScrollBarNeeded() {
  if (!ShowHorzScrollBar()) return false;
  // With columns of 100 and 200, lines of 1 and an SM_CXHTHUMB of 17, the total is 1 + 18 + 302 =
  // 321, so a grid 320 wide needs the bar.
  Integer total = 1 + (showVertScrollBar_ ? GetSystemMetrics(SM_CXHTHUMB) + 1 : 0);
  for (Integer i = 0; i < ColCount(); ++i)
    total += ColWidths(i) + (options_.Contains(dgColLines) ? GridLineWidth() : 0);
  return Width() < total;
}

bool TwwCustomDBGrid::FitHeightToRows() {
  const Integer bottom = CellRect(0, RowCount() - 1).Top + DefaultRowHeight() + 1;
  const Integer extra = HorzScrollBarNeeded() ? 5 : 4;
  const Integer old = Height();
  if (HorzScrollBarNeeded()) {
    const Integer bar = GetSystemMetrics(SM_CYHSCROLL);
    if (Height() < bar + bottom + DefaultRowHeight() + extra - 1) SetHeight(bar + bottom + extra - 1);
  } else if (Height() < bottom + DefaultRowHeight() + extra) {
    // Cuts off a part-row below the last row. With bottom at 200, rows of 18 and extra 4, a height
    // under 222 becomes 204; from 222 on there is room for another row and the height stays.
    SetHeight(bottom + extra);
  }
  return Height() != old;
}

void TwwCustomDBGrid::CreateParams(TCreateParams& Params) {
  TCustomGrid::CreateParams(Params);
  if (showVertScrollBar_) Params.Style |= WS_VSCROLL;
}

bool TwwCustomDBGrid::ParentIsLookupCombo() const {
  // Compared by name, so no include of the combo's class is needed; the text must follow if that
  // class is renamed.
  return Parent() && InheritsFromClassName(Parent(), "TwwDBCustomLookupcombo");
}

void TwwCustomDBGrid::UpdateActive() {
  if (!dataLink_->Active() || !HandleAllocated()) return;
  // The active record counts from 0 within the buffer: record 4 is grid row 5 below a title row,
  // or row 4 without one.
  const Integer row = dataLink_->ActiveRecord() + titleOffset_;
  if (row != Row() && row < RowCount()) {
    if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
    MoveColRow(Col(), row, true, false);
  }
  // The lookup combo's own edit shows the text; its drop-down grid has no editor to refresh.
  if (ParentIsLookupCombo()) return;
  if (TField* field = SelectedField(); field && field->Text() != editText_) InvalidateEditor();
}

void TwwCustomDBGrid::UpdateRowCount() {
  // Changing the row count can lead back here through the grid's own notices, and a nested run
  // would count against the temporary row number set below.
  if (inRowCount_) return;
  inRowCount_ = true;
  // With whole rows selected the columns must not wander while the rows are counted.
  const bool rowSelect = options_.Contains(dgRowSelect);
  const Integer leftCol = LeftCol();
  if (rowSelect) LockRedraw();
  try {
    // The fixed rows must be fewer than all rows, so the count is raised before SetFixedRows.
    if (RowCount() < titleOffset_ + 1) SetRowCount(titleOffset_ + 1);
    SetFixedRows(titleOffset_);
    TDataSet* dataSet = dataLink_->DataSet();
    if (dataLink_->Active() && dataSet && !dataSet->IsEmpty()) {
      // A row count far beyond the view makes VisibleRowCount tell how many rows fit and not how
      // many records there are. The real count follows below.
      SetRowCount(1000);
      const Integer visible = VisibleRowCount();
      // The view has become too short for the current row, so the buffer must shift to keep its
      // record, and the top row changes.
      if (visible < dataLink_->BufferCount() && Row() - titleOffset_ >= visible) {
        Invalidate();
        DoTopRowChanged();
      }
      dataLink_->SetBufferCount(std::max<Integer>(visible, 1));
      // If 20 rows fit but the dataset has 7 records, a grid with titles ends up with 8 rows.
      SetRowCount(dataLink_->RecordCount() + titleOffset_);
      inRowCount_ = false;
      UpdateActive();
    } else {
      // Without records one blank row stays below the titles.
      SetRowCount(titleOffset_ + 1);
    }
  } catch (...) {
    inRowCount_ = false;
    // Each lock needs its unlock on this path as well, or the window would stay frozen.
    if (rowSelect) UnlockRedraw(false);
    throw;
  }
  inRowCount_ = false;
  if (rowSelect) {
    if (leftCol < ColCount() && leftCol != LeftCol()) SetLeftCol(leftCol);
    UnlockRedraw(true);
    Invalidate();
  }
}

// --- Events ----------------------------------------------------------------------------------

void TwwCustomDBGrid::DoTopRowChanged() {
  if (OnTopRowChanged) OnTopRowChanged(this);
}

void TwwCustomDBGrid::DoRowChanged() {
  if (OnRowChanged) OnRowChanged(this);
  // A new row also means a new cell, so OnCellChanged follows OnRowChanged.
  DoCellChanged();
}

void TwwCustomDBGrid::DoCellChanged() {
  if (!suppressCellChanged_ && OnCellChanged) OnCellChanged(this);
}

void TwwCustomDBGrid::DoFieldChanged(TField* Field) {
  if (OnFieldChanged) OnFieldChanged(this, Field);
}

void TwwCustomDBGrid::DoUpdateFooter() {
  if (OnUpdateFooter) OnUpdateFooter(this);
}

void TwwCustomDBGrid::ColEnter() {
  if (OnColEnter) OnColEnter(this);
  DoCellChanged();
}

void TwwCustomDBGrid::ColExit() {
  if (OnColExit) OnColExit(this);
}

void TwwCustomDBGrid::GetCellText(Integer DataCol, String& Text) {
  TField* field = GetColumnField(DataCol);
  Text = field ? field->DisplayText() : String();
}

void TwwCustomDBGrid::CheckRowChanged() {
  const bool savedSuppress = suppressCellChanged_;
  try {
    TDataSet* dataSet = dataLink_->DataSet();
    // Without a listener no bookmark is fetched, as this runs after each data change and each
    // short scroll.
    if (dataSet && dataSet->Active() && (OnRowChanged || OnCellChanged || OnUpdateFooter)) {
      const TBookmark bookmark = dataSet->GetBookmark();
      bool changed = false;
      if (!hasLastRowBookmark_)
        changed = true;
      else if (!bookmark.empty())
        changed = !BookmarksEqual(dataSet, bookmark, lastRowBookmark_);
      else
        changed = dataSet->State() == dsInsert;
      if (changed) {
        // Lets the row change raise OnCellChanged once, then holds it back, so the pending
        // ColEnter below does not raise it again for the same move. The former state returns at
        // the end.
        suppressCellChanged_ = false;
        DoRowChanged();
        suppressCellChanged_ = true;
      }
      // Stored after the handlers: if one throws, the old bookmark stays and the next check
      // reports the row again.
      lastRowBookmark_ = bookmark;
      hasLastRowBookmark_ = true;
    }
    if (colEnterPending_) {
      colEnterPending_ = false;
      ColEnter();
      DoUpdateFooter();
    }
  } catch (...) {
    suppressCellChanged_ = savedSuppress;
    throw;
  }
  suppressCellChanged_ = savedSuppress;
  HideCellHint();
}

void TwwCustomDBGrid::UpdateFooter() {
  TDataSet* dataSet = dataLink_->DataSet();
  // Totals are not taken while a record is being edited; footerDirty_ keeps the request until the
  // dataset is back in browse state.
  if (!OnUpdateFooter || !HandleAllocated() || !DataSource() || DataSource()->State() != dsBrowse || !dataSet)
    return;
  if (!footerDirty_) {
    // For a detail dataset, a move in the master brings in other records, so a changed master
    // bookmark makes the footer stale.
    TDataSource* masterSource = GetDataSourceProp(dataSet);
    if (!masterSource) masterSource = GetMasterSourceProp(dataSet);
    if (TDataSet* master = masterSource ? masterSource->DataSet() : nullptr; master && master->Active()) {
      const TBookmark bookmark = master->GetBookmark();
      if (!hasMasterBookmark_ || !BookmarksEqual(master, bookmark, masterBookmark_)) footerDirty_ = true;
      masterBookmark_ = bookmark;
      hasMasterBookmark_ = true;
    }
  }
  // If the last row's bookmark is no longer valid, the record is gone and the totals need a new
  // count.
  if (!footerDirty_ && hasLastRowBookmark_ && !dataSet->BookmarkValid(lastRowBookmark_)) footerDirty_ = true;
  if (footerDirty_) {
    DoUpdateFooter();
    // Cleared after the event, so a handler that throws leaves the footer marked stale.
    footerDirty_ = false;
  }
}

// --- Painting hooks --------------------------------------------------------------------------

void TwwCustomDBGrid::DoCreateHintWindow(TwwGridHintWindow* HintWindow, TField* Field, bool& WordWrap,
                                         Integer& MaxWidth, Integer& MaxHeight, bool& DoDefault, TRect R) {
  if (OnCreateHintWindow) OnCreateHintWindow(this, HintWindow, Field, R, WordWrap, MaxWidth, MaxHeight, DoDefault);
}

bool TwwCustomDBGrid::HighlightCell(Integer, Integer DataRow, TGridDrawState State, const String&) {
  // With multiple selection the highlight follows the selected records and not the cursor.
  if (options_.Contains(dgMultiSelect)) return IsSelectedRow(DataRow);
  return State.Contains(gdSelected) && (Focused() || options_.Contains(dgAlwaysShowSelection));
}

bool TwwCustomDBGrid::DoCalcCellColors(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont,
                                       bool Highlight) {
  if (OnCalcCellColors) OnCalcCellColors(this, Field, State, Highlight, AFont, ABrush);
  // Read after the event, which may have changed the brush. Both colours are resolved first, so a
  // system colour that shows as white counts as white.
  brushIsWhite_ = ColorToRGB(ABrush->Color()) == ColorToRGB(clWhite);
  return brushIsWhite_;
}

void TwwCustomDBGrid::DoTitleButtonClick(const String& AFieldName) {
  if (OnTitleButtonClick) OnTitleButtonClick(this, AFieldName);
}

void TwwCustomDBGrid::DoCalcTitleAttributes(const String& AFieldName, TFont* AFont, TBrush* ABrush,
                                            TAlignment& Alignment) {
  if (OnCalcTitleAttributes) OnCalcTitleAttributes(this, AFieldName, AFont, ABrush, Alignment);
}

void TwwCustomDBGrid::DoDrawTitleCell(TCanvas* ACanvas, TField* Field, TRect Rect, bool& ADefaultDrawing) {
  if (OnDrawTitleCell) OnDrawTitleCell(this, ACanvas, Field, Rect, ADefaultDrawing);
}

void TwwCustomDBGrid::DoCalcTitleImage(TField* Field, TwwTitleImageAttributes& Attributes) {
  if (OnCalcTitleImage) OnCalcTitleImage(this, Field, Attributes);
}

void TwwCustomDBGrid::RaiseMaskValidationError(TField* Field) { GlobalIntl->RaiseMaskValidationError(this, Field); }

void TwwCustomDBGrid::DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}

// --- Platform overrides ----------------------------------------------------------------------

void TwwCustomDBGrid::Loaded() {
  TCustomGrid::Loaded();
  LayoutChanged();
}

void TwwCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Goes through the setter, so that the link is detached and the layout redone; for the others it
  // is enough to clear the pointer.
  if (AComponent == DataSource()) SetDataSource(nullptr);
  if (AComponent == indicatorButton_) indicatorButton_ = nullptr;
  if (AComponent == imageList_) imageList_ = nullptr;
  // Tested apart from the line above, as one list may serve both the cells and the titles.
  if (AComponent == titleImageList_) titleImageList_ = nullptr;
}

void TwwCustomDBGrid::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  LayoutChanged();
}

void TwwCustomDBGrid::CMParentFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!ParentFont()) return;
  changingTitleFont_ = true;
  try {
    titleFont_->Assign(Font());
  } catch (...) {
    changingTitleFont_ = false;
    throw;
  }
  changingTitleFont_ = false;
  LayoutChanged();
}

void TwwCustomDBGrid::WMButtonDown(TMessage& Message) {
  if (!ComponentState().Contains(csDesigning)) {
    auto* form = dynamic_cast<TForm*>(GetParentForm(this));
    TWinControl* active = Screen->ActiveControl();
    // A click in an MDI child that does not hold the active control must first bring the focus
    // here. If the focus is refused, the click is dropped and does not change the cell.
    if (form && form->FormStyle() == fsMDIChild && !(active && form->ContainsControl(active))) {
      if (CanFocus()) SetFocus();
      if (!Focused()) return;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  LayoutChanged();
  UpdateScrollBar();
  CheckRowChanged();
}

void TwwCustomDBGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  const Integer from = DataColumnIndex(FromIndex), to = DataColumnIndex(ToIndex);
  if (!useTFields_) {
    if (from >= 0 && to >= 0 && from < selected_->Count() && to < selected_->Count()) {
      // The order of the Selected lines is the column order, so moving the line and laying out
      // again moves the column.
      selected_->Move(from, to);
      LayoutChanged();
    }
  } else if (dataLink_->Active()) {
    TField* moved = GetField(from);
    TField* target = GetField(to);
    // Moves the field within the dataset itself. The target's own index is used and not its column
    // number, as hidden fields may lie between the columns.
    if (moved && target) moved->SetIndex(target->Index());
  }
  InvalidateFooter();
  if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TwwCustomDBGrid::ColWidthsChanged() {
  TCustomGrid::ColWidthsChanged();
  // Only widths set from outside the layout are written back to the fields or the Selected lines.
  if (inLayout_ || !syncColWidths_ || !dataLink_->Active() || !HandleAllocated()) return;
  // Storing a width can make the dataset announce a layout change; without the lock, that layout
  // would overwrite the widths not yet read.
  ++layoutLock_;
  try {
    const Integer zero = CharWidth(Font(), "0");
    const Integer pad = std::max<Integer>(0, zero / 2 - 3);
    // Turns pixels into characters, the reverse of the layout's formula. With a zero 10 pixels
    // wide, pad is 2: a column of 109 gives 107 / 10 = 10 characters, and 112 gives 11.
    auto widthOf = [&](Integer i) { return (ColWidths(indicatorOffset_ + i) + pad - 4) / zero; };
    if (useTFields_) {
      for (Integer i = 0; i < dataLink_->FieldCount() && indicatorOffset_ + i < ColCount(); ++i)
        GetField(i)->SetDisplayWidth(widthOf(i));
    } else {
      for (Integer i = 0; i < selected_->Count() && indicatorOffset_ + i < ColCount(); ++i) {
        const std::vector<String> items = SplitSettingLine(selected_->Strings(i), kTabItemSeparator);
        // Only the width changes. The title is written back, and so is the read-only flag if the
        // line has one.
        String line = items[0] + kTabItemSeparator + IntToStr(widthOf(i)) + kTabItemSeparator + SettingItem(items, 2);
        if (items.size() > 3) line += kTabItemSeparator + items[3];
        selected_->SetStrings(i, line);
      }
    }
  } catch (...) {
    --layoutLock_;
    throw;
  }
  --layoutLock_;
  if (IsDesigningForm(this)) NotifyDesignerModified(this);
  // Snaps the column to whole characters: the 112 pixels read as 11 characters become 11 * 10 + 4
  // = 114.
  LayoutChanged();
}

void TwwCustomDBGrid::TopLeftChanged() {
  HideCellHint();
  TCustomGrid::TopLeftChanged();
  if (OnLeftColChanged) OnLeftColChanged(this, LeftCol());
  if (!HandleAllocated()) return;
  InvalidateFooter();
  // The one-pixel strip right of the last column, where its line was.
  const Integer right = std::min(GridWidth(), ClientRect().Right);
  TRect strip{right, 0, right + 1, Height()};
  InvalidateRect(Handle(), &strip, false);
}

void TwwCustomDBGrid::BoundsChanged() {
  TCustomGrid::BoundsChanged();
  if (inLayout_ || !HandleAllocated()) return;
  HideCustomControl();
  HideEditor();
  // A new height changes how many rows fit, so the link's buffer is resized first, and the scroll
  // bar then takes its page size from the result.
  UpdateRowCount();
  UpdateScrollBar();
  if (CanFitHeightToRows()) FitHeightToRows();
}
