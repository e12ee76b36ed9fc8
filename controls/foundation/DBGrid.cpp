/*
 * Connects the grid to its dataset and to the user's input. When the link opens, LinkActiveChanged
 * runs LinkDataSetSettings, which attaches edit controls, prunes setting lines of fields the
 * dataset lacks and pushes the Selected lines into fields or columns. After the base grid has
 * handled a click or key, the handlers here toggle check boxes, pass keys to the cell's control or
 * open the memo dialog. Shared flags block re-entry and record finished steps: the saved layout
 * loads once, with the first window, and destruction saves it before the link closes. Publish
 * lists what a form stores.
 */
#include "controls/foundation/DBGrid.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/EditControlTypes.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/SettingLines.h"
#include "controls/foundation/TextHelpers.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Messages.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Removes every line of Lines (and the partner line of Partners at the same index) whose first
// item names a field the dataset lacks.
void RemoveLinesOfMissingFields(TDataSet* DataSet, TStrings* Lines, TStrings* Partners) {
  // A property that yields no list counts as nothing to remove.
  if (!Lines) return;
  for (Integer i = Lines->Count() - 1; i >= 0; --i) {
    if (DataSet->FindField(TextBeforeChar(Lines->Strings(i), kListItemSeparator))) continue;
    Lines->Delete(i);
    // Partners may be shorter than Lines, so the index is tested first. Deleting the same index in
    // both keeps the remaining pairs aligned.
    if (Partners && i < Partners->Count()) Partners->Delete(i);
  }
}

}  // namespace

// --- Construction ------------------------------------------------------------------------

TwwDBGrid::TwwDBGrid(TComponent* AOwner)
    : TwwCustomDBGrid(AOwner), iniAttributes_(std::make_unique<TwwIniAttributes>(this)) {}

// Destroying comes first because LinkActiveChanged saves the layout only while the grid is being
// destroyed. The layout is saved and the bookmarks are freed before the data source is taken away.
TwwDBGrid::~TwwDBGrid() {
  Destroying();
  SaveLayoutWhileDestroying();
  FreeSelectionBookmarks();
  // The link closes here, while the grid is still this class, so its closing is handled as
  // this grid's (a second save of the layout among it).
  DataLink()->SetDataSource(nullptr);
}

// The form's name is learnt here because the default section name of the saved layout starts with
// it. A grid without a parent form takes its owner's name instead.
void TwwDBGrid::Loaded() {
  if (TCustomForm* form = GetParentForm(this))
    iniAttributes_->SetFormName(form->Name());
  else if (Owner())
    iniAttributes_->SetFormName(Owner()->Name());
  TwwCustomDBGrid::Loaded();
  loaded_ = true;
  // loaded_ is set before this, since named controls are moved into the grid only after loading.
  // The test keeps controls that are already attached from being attached again.
  if (!customControlsAttached_) ReapplyCustomControls();
}

void TwwDBGrid::CreateWnd() {
  TwwCustomDBGrid::CreateWnd();
  if (!layoutNotLoaded_) return;
  // Cleared before the load, so a window created again later does not put the stored layout over
  // the user's changes, and a load that throws is not repeated.
  layoutNotLoaded_ = false;
  if (iniAttributes_->Enabled()) LoadGridLayout();
}

// Runs the link setup again after storing the value; without a dataset that call returns at once
// and only the value changes.
void TwwDBGrid::SetMemoAttributes(TwwMemoAttributes Value) {
  memoAttributes_ = Value;
  LinkDataSetSettings();
}

// --- Link and layout ---------------------------------------------------------------------

void TwwDBGrid::LinkActiveChanged(bool Active) {
  // While this is set, ApplyColumnWidthsAndTabStops does not copy the fields back into the
  // Selected lines. It must be cleared on the throwing path too, or that copying would stay off.
  insideLinkChange_ = true;
  try {
    // During destruction the link is about to lose its dataset, so the layout is saved before the
    // base grid reacts to the change.
    if (IsDestroying() && iniAttributes_->Enabled()) SaveLayoutWhileDestroying();
    // The empty field name unbinds the picker before the base grid handles the change, so it does
    // not stay tied to a field of the previous link state.
    if (dateTimePicker_) SetDataFieldProp(dateTimePicker_, "");
    TwwCustomDBGrid::LinkActiveChanged(Active);
    if (Active) LinkDataSetSettings();
  } catch (...) {
    insideLinkChange_ = false;
    throw;
  }
  insideLinkChange_ = false;
}

void TwwDBGrid::LinkDataSetSettings() {
  TDataSet* dataSet = DataLink()->DataSet();
  // inLinkSetup_ turns a nested call into a no-op, so changes made by the steps below cannot start
  // the setup again.
  if (inLinkSetup_ || !dataSet) return;
  inLinkSetup_ = true;
  // DisableControls calls are counted, so both the normal and the throwing path must call
  // EnableControls exactly once; a missed call would leave the dataset's controls frozen.
  dataSet->DisableControls();
  try {
    AttachCustomControls();
    HideCustomControl();
    currentCustomControl_ = nullptr;
    // Only an active dataset is pruned: a closed one without persistent fields has no fields to
    // find, and every line would be deleted as missing.
    if (ControlInfoInDataset() && dataSet->Active()) {
      TStrings* links = GetLookupLinksProp(dataSet);
      // Lookup links belong to lookup fields by index, so they go along as partners. Control type
      // lines stand alone.
      RemoveLinesOfMissingFields(dataSet, GetLookupFieldsProp(dataSet), links);
      RemoveLinesOfMissingFields(dataSet, GetControlTypeProp(dataSet), nullptr);
    }
    bool hasCalculated = false;
    for (Integer i = 0; i < dataSet->Fields()->Count(); ++i)
      hasCalculated = hasCalculated || dataSet->Fields()->Fields(i)->Calculated();
    // At run time a single calculated field is enough to leave the Selected lines unapplied here;
    // in the designer they are applied whenever there are some.
    if (Selected()->Count() > 0 && (IsDesigning() || !hasCalculated)) ApplySelected();
    if (IsDesigning()) {
      if (UseTFields()) FieldsToSelected();
      UpdateRowCount();
    }
  } catch (...) {
    dataSet->EnableControls();
    inLinkSetup_ = false;
    throw;
  }
  dataSet->EnableControls();
  inLinkSetup_ = false;
  // Reached only when the setup ran through. FieldsToSelected waits for it, so the lines are not
  // overwritten from the fields before a first setup has finished.
  linkSetupDone_ = true;
}

// With UseTFields the lines are written into the dataset's fields, otherwise the grid lays out its
// own columns. The picker is placed last, because the current column may show another field by
// then.
void TwwDBGrid::ApplySelected() {
  if (UseTFields()) {
    ApplySelectedToFields(DataLink()->DataSet(), Selected());
  } else {
    // The grid's own columns follow the lines.
    LayoutChanged();
    ReapplyCustomControls();
  }
  PlaceDateTimePicker();
}

void TwwDBGrid::FieldsToSelected() {
  TDataSet* dataSet = DataLink()->DataSet();
  // The lines are rewritten from the fields only on a form being designed; at run time they stay
  // as they were set.
  if (inLinkSetup_ || !dataSet || !linkSetupDone_ || !IsDesigningForm(this)) return;
  GetSelectedFromFields(dataSet, Selected());
}

void TwwDBGrid::ApplyColumnWidthsAndTabStops() {
  if (UseTFields() && !insideLinkChange_) FieldsToSelected();
  TDataSet* dataSet = DataLink()->DataSet();
  // With an indicator offset of 1 and fixedCols_ of 2 this is 3. A grid of 4 columns takes it,
  // while one of 3 does not, since no column would be left to scroll.
  const Integer fixed = IndicatorOffset() + fixedCols_;
  if (dataSet && dataSet->Active() && fixed != TCustomGrid::FixedCols() && fixed < ColCount() && fixedCols_ >= 0)
    TCustomGrid::SetFixedCols(fixed);
  TwwCustomDBGrid::ApplyColumnWidthsAndTabStops();
  if (!DataLink()->Active()) return;
  for (Integer i = 0; i < GetFieldCount(); ++i) {
    TField* field = GetField(i);
    // Calculated columns become tab stops only if they hold a check box, an image or a named edit
    // control. The field index is shifted past the indicator: field 2 with an offset of 1 is grid
    // column 3.
    if (!field || !field->Calculated() || IndicatorOffset() + i >= ColCount()) continue;
    String type, parameter;
    GetControlInfo(field->FieldName(), type, parameter);
    if (EqualIgnoreCase(field->FieldName(), "selected") || EqualIgnoreCase(type, "Bitmap") ||
        EqualIgnoreCase(type, "ImageIndex") || HasNamedEditControl(field))
      SetTabStops(IndicatorOffset() + i, true);
  }
}

// Only the designer refuses a bad value. At run time any value is stored, and
// ApplyColumnWidthsAndTabStops applies it only when it is not negative and fits the columns.
void TwwDBGrid::SetFixedCols(Integer Value) {
  if (IsDesigning()) {
    TDataSet* dataSet = DataLink()->DataSet();
    // With an offset of 1 and 5 columns, 3 is accepted and 4 is refused, because 1 + 4 reaches the
    // column count.
    if (Value < 0 || (dataSet && dataSet->Active() && IndicatorOffset() + Value >= ColCount())) {
      MessageDlg("Invalid value for FixedCols", mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
  }
  fixedCols_ = Value;
  LayoutChanged();
}

TColor TwwDBGrid::GetColumnColor(Integer ACol) { return ACol <= fixedCols_ ? TitleColor() : Color(); }

// --- Painting ----------------------------------------------------------------------------

void TwwDBGrid::Paint() {
  // Selection marks are read again and a control whose field left the grid is hidden before the
  // base grid draws, so the cells are painted from current state.
  RefreshRowSelection();
  HideControlOfDroppedField();
  TwwCustomDBGrid::Paint();
  // An always-shown editor hidden while the grid kept the focus (a control cell left, a
  // dialog closed) comes back once no move to another row is under way.
  if (Focused() && !RowChangePending() && Options().Contains(dgAlwaysShowEditor) && !IsMemoCell(Col(), Row()) &&
      !IsControlCell(Col(), Row()))
    ShowEditor();
}

bool TwwDBGrid::CanEditShow() {
  if (IsControlCell(Col(), Row()) || IsMemoCell(Col(), Row())) return false;
  // A hidden editor is not brought up while the focus is elsewhere; Paint shows it again once the
  // grid has the focus.
  if (Options().Contains(dgAlwaysShowEditor) && !Focused() && InplaceEditor() && !InplaceEditor()->Visible())
    return false;
  return TwwCustomDBGrid::CanEditShow();
}

// --- Mouse and keys ----------------------------------------------------------------------

bool TwwDBGrid::Editable() const { return Options().Contains(dgEditing) && !ReadOnly(); }

// The name is compared without regard to case, and a column that maps to no field gives false.
bool TwwDBGrid::IsSelectedCheckBoxColumn(Integer ACol) const {
  TField* field = GetColumnField(DataColumnIndex(ACol));
  return field && field->Calculated() && EqualIgnoreCase(field->FieldName(), "selected");
}

// The base grid handles the click first and may move the current record; the cell under the mouse
// is worked out afterwards. Check boxes come next, then a Shift range.
void TwwDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The anchor as it stood before the core's handling, which may move it.
  const bool anchorWasValid = ShiftAnchorValid();
  const TBookmark anchorBefore = ShiftAnchor();
  TwwCustomDBGrid::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !DataLink()->Active()) return;
  Repaint();
  Integer col = 0, row = 0;
  MouseToCell(X, Y, col, row);
  const bool dataCell = IsDataCell(col, row) && col >= IndicatorOffset();
  const bool selectedColumn = dataCell && IsSelectedCheckBoxColumn(col);
  // The "selected" column stays clickable in a read-only grid, since it changes the selection and
  // not the data.
  if (!((dataCell && Editable()) || selectedColumn || Options().Contains(dgMultiSelect))) return;
  const bool doubleClick = Shift.Contains(ssDouble);
  if (dataCell && (Editable() || selectedColumn)) {
    const bool singleClick = EditControlOptions().Contains(ecoCheckboxSingleClick);
    // With ecoCheckboxSingleClick the first press toggles (true against false) and the second
    // press of a double click does not (true against true). Without it only the second press
    // toggles, so a double click switches the box once in either mode.
    if (singleClick != doubleClick) {
      ToggleCheckBox(col, row);
      Repaint();
    }
    ShowHiddenControlAt(col, row);
  }
  TDataSet* dataSet = DataLink()->DataSet();
  // The range runs from the record the click made current to the anchor saved above, provided the
  // dataset still accepts that bookmark.
  if (Options().Contains(dgMultiSelect) && Shift.Contains(ssShift) && anchorWasValid && dataSet &&
      dataSet->BookmarkValid(anchorBefore))
    SelectRecordRange(dataSet->GetBookmark(), anchorBefore);
}

// Alt+Down for a cell's control is tried before the base grid sees the key; everything else is
// handled after it, using the copy of the key.
void TwwDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  // The base grid may take the key (F2 switches its editor on), so it is read first.
  if (SendAltDownToCellControl(Key, Shift)) return;
  const Word key = Key;
  TwwCustomDBGrid::KeyDown(Key, Shift);
  if (!DataLink()->Active() || !CanGridAcceptKey(key, Shift)) return;
  const bool memo = IsMemoCell(Col(), Row());
  // Memo cells pass even when the grid is not editable, because the memo dialog can also just show
  // the text.
  if (!(memo || Editable() || IsSelectedCheckBoxColumn(Col()))) return;
  String checked, unchecked;
  const bool checkBox = GetCheckBoxValues(Col(), Row(), checked, unchecked);
  // Space toggles a check box. Other keys on a check-box cell are not passed on to a control.
  if (key == VK_SPACE && checkBox) {
    ToggleCheckBox(Col(), Row());
  } else if (!checkBox && PassKeyToCellControls(key, Shift)) {
    // The cell's control or rich edit took it.
  } else if (key == VK_F2 && memo) {
    String type, parameter;
    if (TField* field = SelectedField()) GetControlInfo(field->FieldName(), type, parameter);
    // Rich-text and edit-control columns are edited in their own control, so F2 opens the memo
    // dialog only for the remaining memo cells.
    if (!EqualIgnoreCase(type, "RichEdit") && !IsEditControlTypeName(type)) {
      ShowMemoDialog();
      InvalidateCell(Col(), Row());
    }
  }
}

// With no selected field the type stays empty, and only the memo test can still lead to the
// dialog.
void TwwDBGrid::DblClick() {
  TwwCustomDBGrid::DblClick();
  if (!DataLink()->Active()) return;
  String type, parameter;
  if (TField* field = SelectedField()) GetControlInfo(field->FieldName(), type, parameter);
  if (type == "RichEdit") SendF2ToRichEditControl();
  else if (IsMemoCell(Col(), Row())) ShowMemoDialog();
}

// --- Streaming ---------------------------------------------------------------------------

void TwwDBGrid::Publish(TPublisher<TwwDBGrid>& p) {
  using G = TwwCustomDBGrid;
  // The layout computes these; a form keeps only what the layout starts from.
  p.Property("ColCount", &G::ColCount, &G::SetColCount).Stored(false);
  p.Property("RowCount", &G::RowCount, &G::SetRowCount).Stored(false);
  p.Property("FixedRows", &G::FixedRows, &G::SetFixedRows).Stored(false);
  p.Property("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight).Stored(false);
  p.Property("ScrollBars", &G::ScrollBars, &G::SetScrollBars).Stored(false);
  p.Property("SaveCellExtents", &G::SaveCellExtents, &G::SetSaveCellExtents).Default(false);
  p.Property("Color", &G::Color, &G::SetColor).Type(TypeInfoColor()).Default(clWindow);

  p.Property("DataSource", &G::DataSource, &G::SetDataSource);
  // A default here only decides whether the value is written to the form and does not set it, so
  // it has to match what the constructor leaves in the property.
  p.Property("Options", &G::Options, &G::SetOptions)
      .Default(TwwDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                dgConfirmDelete, dgCancelOnExit, dgWordWrap});
  p.Property("KeyOptions", &G::KeyOptions, &G::SetKeyOptions)
      .Default(TwwDBGridKeyOptions{dgAllowDelete, dgAllowInsert});
  p.Property("MultiSelectOptions", &G::MultiSelectOptions, &G::SetMultiSelectOptions)
      .Default(TwwMultiSelectOptions{});
  p.Property("Selected", &G::Selected, &G::SetSelected);
  p.Property("UseTFields", &G::UseTFields, &G::SetUseTFields).Default(true);
  p.Property("ControlType", &G::ControlType, &G::SetControlType);
  p.Property("ControlInfoInDataset", &G::ControlInfoInDataset, &G::SetControlInfoInDataset).Default(true);
  p.Property("PictureMasks", &G::PictureMasks, &G::SetPictureMasks);
  p.Property("PictureMaskFromDataSet", &G::PictureMaskFromDataSet, &G::SetPictureMaskFromDataSet).Default(true);
  p.Property("TitleFont", &G::TitleFont, &G::SetTitleFont);
  p.Property("TitleColor", &G::TitleColor, &G::SetTitleColor).Type(TypeInfoColor()).Default(clBtnFace);
  p.Property("TitleAlignment", &G::TitleAlignment, &G::SetTitleAlignment).Default(taLeftJustify);
  p.Property("TitleLines", &G::TitleLines, &G::SetTitleLines).Default(1);
  p.Property("TitleButtons", &G::TitleButtons, &G::SetTitleButtons).Default(false);
  p.Property("TitleImageList", &G::TitleImageList, &G::SetTitleImageList);
  p.Property("ImageList", &G::ImageList, &G::SetImageList);
  p.Property("IndicatorColor", &G::IndicatorColor, &G::SetIndicatorColor).Default(icBlack);
  // The button is stored as the grid's child and registers itself when loaded.
  p.Property("IndicatorButton", &G::IndicatorButton, &G::SetIndicatorButton).Stored(false);
  p.Property("RowHeightPercent", &G::RowHeightPercent, &G::SetRowHeightPercent).Default(100);
  p.Property("ShowHorzScrollBar", &G::ShowHorzScrollBar, &G::SetShowHorzScrollBar).Default(true);
  p.Property("ShowVertScrollBar", &G::ShowVertScrollBar, &G::SetShowVertScrollBar).Default(true);
  p.Property("ReadOnly", &G::ReadOnly, &G::SetReadOnly).Default(false);
  p.Property("EditCalculated", &G::EditCalculated, &G::SetEditCalculated).Default(false);
  p.Property("DefaultDrawing", &G::DefaultDrawing, &G::SetDefaultDrawing).Default(true);
  p.Property("FooterColor", &G::FooterColor, &G::SetFooterColor).Type(TypeInfoColor()).Default(clBtnFace);
  p.Property("FooterCellColor", &G::FooterCellColor, &G::SetFooterCellColor).Type(TypeInfoColor()).Default(clBtnFace);
  p.Property("FooterHeight", &G::FooterHeight, &G::SetFooterHeight).Default(0);
  p.Property("DragVertOffset", &G::DragVertOffset, &G::SetDragVertOffset).Default(15);

  using D = TwwDBGrid;
  // Published from this class and not the core, so the form stores the fixed data columns without
  // the indicator.
  p.Property("FixedCols", &D::FixedCols, &D::SetFixedCols).Default(0);
  p.Property("MemoAttributes", &D::MemoAttributes, &D::SetMemoAttributes)
      .Default(TwwMemoAttributes{mSizeable, mWordWrap});
  // This set and the one for MemoAttributes repeat the member initialisers in the header; change
  // both places together, or a grid loaded from a form would differ from the one saved.
  p.Property("EditControlOptions", &D::EditControlOptions, &D::SetEditControlOptions)
      .Default(TwwEditControlOptions{ecoSearchOwnerForm});
  // The setter copies the values through Assign, so the grid keeps its own object.
  p.Property("IniAttributes", &D::IniAttributes, &D::SetIniAttributes);

  p.Property("OnCalcCellColors", &G::OnCalcCellColors);
  p.Property("OnCalcTitleAttributes", &G::OnCalcTitleAttributes);
  p.Property("OnDrawTitleCell", &G::OnDrawTitleCell);
  p.Property("OnCalcTitleImage", &G::OnCalcTitleImage);
  p.Property("OnDrawDataCell", &G::OnDrawDataCell);
  p.Property("OnDrawFooterCell", &G::OnDrawFooterCell);
  p.Property("OnTitleButtonClick", &G::OnTitleButtonClick);
  p.Property("OnColEnter", &G::OnColEnter);
  p.Property("OnColExit", &G::OnColExit);
  p.Property("OnRowChanged", &G::OnRowChanged);
  p.Property("OnCellChanged", &G::OnCellChanged);
  p.Property("OnTopRowChanged", &G::OnTopRowChanged);
  p.Property("OnUpdateFooter", &G::OnUpdateFooter);
  p.Property("OnLeftColChanged", &G::OnLeftColChanged);
  p.Property("OnColumnMoved", &G::OnColumnMoved);
  p.Property("OnColWidthChanged", &TwwDBGrid::OnColWidthChanged);
  p.Property("OnFieldChanged", &G::OnFieldChanged);
  p.Property("OnCheckValue", &G::OnCheckValue);
  p.Property("OnCreateHintWindow", &G::OnCreateHintWindow);
  p.Property("OnMemoOpen", &D::OnMemoOpen);
  p.Property("OnMemoClose", &D::OnMemoClose);
  p.Property("OnMultiSelectRecord", &D::OnMultiSelectRecord);
  p.Property("OnCreateDateTimePicker", &D::OnCreateDateTimePicker);
}

// The indicator button is stored as a child of the grid, so reading a form needs both classes to
// be found by name.
void RegisterDBGridClasses() {
  RegisterClass(TwwDBGrid::StaticClass());
  RegisterClass(TwwIButton::StaticClass());
}

// Undoes RegisterDBGridClasses in reverse order; a class added there must be removed here as well.
void UnregisterDBGridClasses() {
  UnRegisterClass(TwwIButton::StaticClass());
  UnRegisterClass(TwwDBGrid::StaticClass());
}
