// TwwDBGrid, the data grid forms hold: the core with every property published, so a form stores and
// loads it, and with its cell lines drawn after each cell. On top of the core it keeps several
// records selected as bookmarks, toggles check-box cells, shows memo cells as "(Memo)" or as text
// and edits them in the memo dialog, shows rich-text cells as plain text, fixes columns the user
// chose and saves its column layout to an ini file or the registry. Users work it through its own
// files: the in-place editor (DBGridEditor.h), editing (DBGridEditing.cpp), keys (DBGridKeys.cpp),
// the mouse (DBGridMouse.cpp) and edit controls over cells (DBGridCustomControls.cpp).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/MemoDialog.h"

class TCustomEdit;
class TCustomIniFile;
class TCustomRichEdit;
class TwwDBGrid;

KOVAR_ENUM_TYPE(TwwEditControlOption, ecoCheckboxSingleClick, ecoSearchOwnerForm, ecoDisableCustomControls,
                ecoDisableDateTimePicker)
using TwwEditControlOptions = TSet<TwwEditControlOption>;

using TwwMemoOpenEvent = TMethodRef<void(TwwDBGrid* Grid, TwwMemoDialog* MemoDialog)>;
using TwwMemoCloseEvent = TMethodRef<void(TwwDBGrid* Grid, bool Cancel)>;
using TwwMultiSelectRecordEvent = TMethodRef<void(TwwDBGrid* Grid, bool Selecting, bool& Accept)>;
// The picker is the composite library's class, which this library does not know: the handler
// gets it as the edit it is.
using TwwCreateDateTimePickerEvent = TMethodRef<void(TObject* Sender, TCustomEdit* ADateTimePicker)>;

// Where and how a grid keeps its column layout between runs: one entry per column (the field
// name as key; width, title and read-only flag joined by Delimiter) in a section of an ini file
// or of a registry key.
class TwwIniAttributes : public TPersistent {
  KOVAR_CLASS(TwwIniAttributes, TPersistent)
 public:
  explicit TwwIniAttributes(TwwDBGrid* AOwner = nullptr) : owner_(AOwner) {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }
  bool SaveToRegistry() const { return saveToRegistry_; }
  void SetSaveToRegistry(bool Value) { saveToRegistry_ = Value; }
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& Value) { fileName_ = Value; }
  const String& SectionName() const { return sectionName_; }
  void SetSectionName(const String& Value) { sectionName_ = Value; }
  const String& Delimiter() const { return delimiter_; }
  void SetDelimiter(const String& Value) { delimiter_ = Value; }
  bool CheckNewFields() const { return checkNewFields_; }
  void SetCheckNewFields(bool Value) { checkNewFields_ = Value; }

  TwwDBGrid* Owner() const { return owner_; }
  // The name of the grid's form, learnt when the grid is loaded.
  const String& FormName() const { return formName_; }
  void SetFormName(const String& Value) { formName_ = Value; }

  // FileName; else the settings' IniFileName; else, outside design time and for an ini file,
  // the program's name without folder, cut at its first ".", with ".ini".
  String GetFileName() const;
  // SectionName; else, outside design time, the form's name followed by the grid's.
  String GetSectionName() const;

  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwIniAttributes>& p);

 private:
  TwwDBGrid* owner_;
  bool enabled_ = false;
  bool saveToRegistry_ = false;
  String fileName_;
  String sectionName_;
  String delimiter_ = ";;";
  bool checkNewFields_ = false;
  String formName_;
};

using TwwColWidthChangedEvent = TMethodRef<void(TObject* Sender, Integer Column)>;

// Every property of the core published, the widths and heights left to the layout (the base grid's
// SaveCellExtents off). With the editor always shown, every move of the current record brings the
// editor back on the new row, a move inside the rows in view as well as a scroll.
class TwwDBGrid : public TwwCustomDBGrid {
  KOVAR_CLASS(TwwDBGrid, TwwCustomDBGrid)
 public:
  explicit TwwDBGrid(TComponent* AOwner);
  ~TwwDBGrid() override;
  static void Publish(TPublisher<TwwDBGrid>& p);
  // The grid column whose border the mouse drags (or dragged last).
  Integer ResizingColumn() const { return resizingColumn_; }
  TwwColWidthChangedEvent OnColWidthChanged;

  // --- Properties ------------------------------------------------------------------------
  // Data columns that do not scroll, the indicator coming on top. Hides the base grid's count,
  // which the grid keeps at IndicatorOffset + FixedCols while that leaves a column to scroll.
  Integer FixedCols() const { return fixedCols_; }
  void SetFixedCols(Integer Value);
  TwwMemoAttributes MemoAttributes() const { return memoAttributes_; }
  void SetMemoAttributes(TwwMemoAttributes Value);
  TwwEditControlOptions EditControlOptions() const { return editControlOptions_; }
  void SetEditControlOptions(TwwEditControlOptions Value) { editControlOptions_ = Value; }
  TwwIniAttributes* IniAttributes() const { return iniAttributes_.get(); }
  void SetIniAttributes(TwwIniAttributes* Value) { iniAttributes_->Assign(Value); }

  TwwMemoOpenEvent OnMemoOpen;
  TwwMemoCloseEvent OnMemoClose;
  TwwMultiSelectRecordEvent OnMultiSelectRecord;
  // After the grid made its date-time picker, with the grid as Sender.
  TwwCreateDateTimePickerEvent OnCreateDateTimePicker;

  // --- Selection (with dgMultiSelect) ----------------------------------------------------
  // The dataset's bookmarks of the selected records, in the order they were selected.
  // Read by the program as a list (`controls/foundation/DBGridSelection.cpp`, also the check-box
  // cells).
  const std::vector<TBookmark>& SelectedBookmarks() const { return selectedBookmarks_; }
  void SelectRecord() override;
  void UnselectRecord() override;
  // Frees every selected bookmark; no events.
  void UnselectAll() override;
  // Reads which rows in view are selected; runs before each paint.
  void RefreshRowSelection() override;
  bool IsSelectedRow(Integer DataRow) override;
  bool IsSelectedRecord() override;
  bool IsCurrentRecordSelected();
  // The index in SelectedBookmarks of a bookmark comparing equal to Bookmark, or -1.
  Integer FindSelectedBookmark(const TBookmark& Bookmark);
  // Selects from Bookmark1 (the clicked record) to Bookmark2 (the anchor), after offering the
  // range's selected records for un-selection; the view is kept where it was.
  virtual void SelectRecordRange(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
  virtual void UnselectRecordRange(const TBookmark& FromBookmark, const TBookmark& ToBookmark);
  // The record a Shift range starts from; valid once a Ctrl or Shift click set it.
  using TwwCustomDBGrid::ShiftAnchor;
  using TwwCustomDBGrid::ShiftAnchorValid;

  // --- Cells -----------------------------------------------------------------------------
  // A check-box cell: the "selected" column toggles the record's selection, a data field is
  // switched between its checked and unchecked values through edit mode.
  void ToggleCheckBox(Integer ACol, Integer ARow);
  // Edits (or shows, when it may not be changed) the current memo cell in the memo dialog.
  void ShowMemoDialog();
  bool IsControlCell(Integer ACol, Integer ARow) override;
  // The calculated field named "selected".
  bool IsSelectedCheckBoxColumn(Integer ACol) const override;

  // --- Edit controls over cells ------------------------------------------------------------
  // The edit control a ControlType line names: a component of the search root (the grid's
  // parent form, or with ecoSearchOwnerForm its owning form or frame), "Frame.Edit" inside a
  // frame of the root, or "Owner.Edit" among the components of the dataset's owner. Nil for
  // anything that is not of the edit family.
  TCustomEdit* FindEditControl(const String& Name);
  // The control that edits the cell: the one its field's edit-control line names (never one on
  // a record-view form), else the grid's picker for a date-time field.
  bool GetCustomControl(Integer ACol, Integer ARow, TCustomEdit*& Control);
  // True when the cell's field has a RichEdit line; Control is the edit it names, maybe nil.
  bool FindRichEditControl(Integer ACol, Integer ARow, TCustomEdit*& Control);
  // The control last placed over the current cell; nil before any.
  TCustomEdit* CurrentCustomControl() const { return currentCustomControl_; }
  // The grid's date-time picker, made the first time a date-time column is entered.
  TCustomEdit* DateTimePicker() const { return dateTimePicker_; }
  // Sends a key-down of Key to Window while the keyboard state shows Key and ExtraKey pressed.
  static void SendKeyDown(HWND Window, Word Key, Word ExtraKey);
  // With ecoDisableCustomControls the edit-control types read as no type.
  void GetControlInfo(const String& FieldName, String& AControlType, String& Parameter) override;
  // The cell-colour hook for an edit painting itself over a cell of this focused grid: the
  // highlight colours the edit set, which OnCalcCellColors may change.
  void CalcEditColors(TField* Field, TBrush* ABrush, TFont* AFont) {
    DoCalcCellColors(Field, TGridDrawState{gdSelected, gdFocused}, ABrush, AFont, true);
  }

  // --- Layout ----------------------------------------------------------------------------
  void LinkDataSetSettings();
  void ApplySelected();
  void FieldsToSelected();
  // Kept in an ini file or under a registry key through the runtime's ini objects
  // (`controls/foundation/DBGridLayoutStore.cpp`).
  void SaveGridLayout();
  void LoadGridLayout();

 protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  // With dgAlwaysShowEditor a paint brings the in-place editor back where it belongs (the grid
  // focused, no move to another row under way, neither a memo nor a control cell), so an editor
  // hidden while the grid kept the focus never stays hidden.
  void Paint() override;
  void Loaded() override;
  void CreateWnd() override;
  void LinkActiveChanged(bool Active) override;
  void ApplyColumnWidthsAndTabStops() override;
  TColor GetColumnColor(Integer ACol) override;
  void GetCellText(Integer DataCol, String& Text) override;
  // Never over control cells or memo cells, nor with dgAlwaysShowEditor while the grid is not
  // focused and its editor is hidden.
  bool CanEditShow() override;
  // Left-button additions after the core's handling: check boxes and Shift ranges.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // Keys move the dataset, never the grid's rows (DBGridKeys.cpp); Tab and Enter walk the tab-stop
  // columns and wrap to the next or prior record, appending at the end.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DblClick() override;
  void KeyPress(char& Key) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- Edit controls over cells (DBGridCustomControls.cpp) ---------------------------------
  // Moves the controls the ControlType lines name into the grid, once, bound to its data.
  // A ControlType line may name an edit of the form, of a frame on it or of the dataset's owner. A
  // named control is moved into the grid once, after loading, and bound to the grid's data source
  // and the line's field; it stays the grid's child, hidden, and is laid over the current cell as
  // that cell is painted selected while the grid holds the focus, so scrolling, a column change or
  // the focus leaving the grid hide it again. The grid keeps only a reference to it, dropped on its
  // removal notice. Keys typed on such a cell are sent on to the control (characters posted, as the
  // edit in a grid hands its own keys to the grid's key handling, not to its character handling).
  virtual void AttachCustomControls();
  // Attaches them again and lays the grid out anew.
  virtual void ReapplyCustomControls();
  // Readies the control of the current column: the named one, else the picker of a date-time
  // field (made on first need).
  virtual void PlaceDateTimePicker();
  void AttachEditControl(TCustomEdit* Control);
  // The picker, of the class in the composite library's slot; nil while the slot is empty.
  // Made through the second class slot (CompositeClassSlots().GridDateTimePicker) with the grid as
  // owner; the grid handles it as an edit with published DataSource, DataField and ReadOnly and
  // hands it to OnCreateDateTimePicker as an edit.
  virtual TCustomEdit* CreateDateTimePicker();
  virtual void DoCreateDateTimePicker();
  void HideCustomControl() override;
  void TopLeftChanged() override;
  void Scroll(Integer Distance) override;
  void ColEnter() override;
  void ColExit() override;
  // The control over the moved cell would stand over another field's.
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  // The control over the cell writes its own value too.
  void UpdateData() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_CHAR, WMChar)
  KOVAR_END_MESSAGE_MAP
  // The control over the cell goes when the focus leaves the grid; the editor stays, since a
  // write that fails keeps the focus in it.
  void CMExit(TMessage& Message);
  // Characters typed on a memo or control cell go to the cell's control when it shows.
  void WMChar(TMessage& Message);

  // A write of the edited text tells of the changed field once.
  void FieldChanged(TField* Field) override {
    if (WritingEditText()) {
      if (fieldChangedMarker_) return;
      fieldChangedMarker_ = true;
    }
    TwwCustomDBGrid::FieldChanged(Field);
  }
  void SetFieldChangedMarker(bool Value) override { fieldChangedMarker_ = Value; }
  bool FieldChangedMarker() const override { return fieldChangedMarker_; }
  // The border dragged is the right one of the cell just left of the mouse.
  void ColumnSizingStarts(Integer X, Integer Y) override { resizingColumn_ = MouseCoord(X - 8, Y).X; }
  void ColumnSized() override {
    if (OnColWidthChanged) OnColWidthChanged(this, resizingColumn_);
  }

 private:
  bool Editable() const;
  // Offers the current record (Selecting true) and appends its bookmark when accepted.
  void OfferAndAppendCurrent();
  bool AcceptSelection(bool Selecting);
  void FreeSelectionBookmarks();
  // Saves during destruction: errors go to the application's handler, at most one shown.
  void SaveLayoutWhileDestroying();
  TCustomIniFile* OpenLayoutStore(std::unique_ptr<TCustomIniFile>& Store);
  bool LayoutStoreUsable(bool Saving);
  String RichTextOf(TField* Field);
  bool CustomControlsEnabled() const { return !editControlOptions_.Contains(ecoDisableCustomControls); }
  // The picker serves the field: a date-time field, the picker allowed and its class known.
  bool PickerServes(TField* Field) const;
  // The edit the cell's first edit-control line names, when it may be borrowed.
  TCustomEdit* NamedEditControl(TField* Field);
  // Places Control over the current cell (Rect); whether the cell was left to it.
  bool DrawCustomControl(TCustomEdit* Control, Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState);
  // The field is in the grid's list: visible (with UseTFields) or named by a Selected line.
  bool FieldStillShown(const String& FieldName);
  void HideControlOfDroppedField();
  // Alt+Down on a cell with a control: the control gets Down with Alt held; whether it was.
  bool SendAltDownToCellControl(Word& Key, TShiftState Shift);
  // F2 and typing keys go to the cell's control, F2 to a RichEdit line's edit; whether the
  // cell has either.
  bool PassKeyToCellControls(Word Key, TShiftState Shift);
  void SendF2ToRichEditControl();
  // A click on the current cell shows its control again when it was hidden.
  void ShowHiddenControlAt(Integer ACol, Integer ARow);
  bool HasNamedEditControl(TField* Field);
  // The hidden rich edit's protect query while a cell's text is loaded: always allowed.
  void AllowProtectedChange(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange);

  std::unique_ptr<TwwIniAttributes> iniAttributes_;
  bool layoutNotLoaded_ = true;
  bool inLinkSetup_ = false, linkSetupDone_ = false, customControlsAttached_ = false;
  bool insideLinkChange_ = false, loaded_ = false;
  bool layoutErrorShown_ = false;
  Integer fixedCols_ = 0;
  TwwMemoAttributes memoAttributes_{mSizeable, mWordWrap};
  TwwEditControlOptions editControlOptions_{ecoSearchOwnerForm};
  TCustomRichEdit* richEdit_ = nullptr;  // owned as a component of the grid
  TCustomEdit* dateTimePicker_ = nullptr;  // owned as a component of the grid
  TCustomEdit* currentCustomControl_ = nullptr;  // a reference, cleared when it goes
  Integer customControlCol_ = -1, customControlRow_ = -1;
  bool drawingCell_ = false, inTopLeftChange_ = false;
  std::vector<TBookmark> selectedBookmarks_;
  std::vector<bool> selectionMarks_;
  bool fieldChangedMarker_ = false;
  Integer resizingColumn_ = 0;
};
