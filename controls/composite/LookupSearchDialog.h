// The lookup and search dialogs: a modal form showing a dataset in a grid under an incremental
// search edit, so the user can find and pick a record. TwwLookupDialog leaves its LookupTable on
// the choice; TwwSearchDialog can run the form over a second dataset on the same table (the shadow)
// and moves its SearchTable to the chosen record afterwards. Cancelled, the SearchTable stays on
// (or, without a shadow, goes back to) the record it was on.
#pragma once

#include <memory>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/LibraryComponents.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GuiTypeInfo.h"

class TButton;
class TDataSet;
class TDataSource;
class TField;
class THeader;
class TLabel;
class TPanel;
class TStrings;
class TwwDBGrid;
class TwwIncrementalSearch;
class TwwLookupDlg;
class TwwTempKeyCombo;

KOVAR_ENUM_TYPE(TwwDBLookupDlgOption, opShowOKCancel, opShowSearchBy, opGroupControls, opFixFirstColumn,
                opShowStatusBar, opDisableReorderColumns)
using TwwDBLookupDlgOptions = TSet<TwwDBLookupDlgOption>;

using TwwUserButtonEvent = TMethodRef<void(TObject* Sender, TDataSet* LookupTable)>;
using TwwOnInitDialogEvent = TMethodRef<void(TwwLookupDlg* Dialog)>;
using TwwSyncDataSetsEvent = TMethodRef<void(TObject* Sender, TDataSet* MoveDataSet, TDataSet* BaseDataSet)>;

namespace LookupSearchDialogMessages {
inline constexpr const char* NoLookupTable = "You must define a lookupTable.";
inline constexpr const char* NoSearchTable = "You must define a searchTable.";
inline constexpr const char* TableNotActive = "Search Table is not active.";
inline constexpr const char* CannotOpenTable = "Unable to open search or lookup table.";
inline constexpr const char* SameObjectTwice =
    "Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, but each must "
    "reference the same physical table.";
inline constexpr const char* DifferentTables =
    "Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, and each must "
    "reference the same physical table.";
inline constexpr const char* DataSetNotActive = "DataSet for this component must be active.";
inline constexpr const char* NoPrimaryDataSet =
    "Derived classes of \"TwwCustomLookupDialog\" must implement function \"GetPrimaryDataSet\"";
}  // namespace LookupSearchDialogMessages

inline const TwwDBLookupDlgOptions kDefaultLookupDlgOptions{opShowOKCancel, opShowSearchBy};
// What the dialogs give their grid: no editing, whole rows selected.
inline const TwwDBGridOptions kLookupDlgGridOptions{dgTitles,   dgIndicator,           dgColumnResize,  dgColLines,
                                                    dgRowLines, dgTabs,                dgRowSelect,     dgAlwaysShowSelection,
                                                    dgConfirmDelete, dgPerfectRowFit};

// What one showing of the form is given: the caller's dialog settings.
// Both components and the lookup combo dialog (`controls/composite/LookupComboDialog.h`) fill it;
// the settings and events they share live in one plain base (`TwwLookupDlgCommonSettings`) beside
// each one's class-library parent, which also publishes them. The columns come from the `Selected`
// lines or every visible field.
struct TwwLookupDlgSettings {
  String Caption = "Lookup";
  // The caller's column lines; none or empty: every visible field.
  TStrings* Selected = nullptr;
  bool UseTFields = true;
  bool PictureMaskFromField = false;
  TEditCharCase CharCase = ecNormal;
  Integer MaxWidth = 0;
  Integer MaxHeight = 209;
  TAlignment GridTitleAlignment = taLeftJustify;
  TColor GridColor = clWhite;
  TwwDBGridOptions GridOptions = kLookupDlgGridOptions;
  TwwDBLookupDlgOptions Options = kDefaultLookupDlgOptions;
  String UserButton1Caption, UserButton2Caption;
  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  TwwOnInitDialogEvent OnInitDialog, OnCloseDialog;
  TNotifyEvent OnSortChange;
  // The calling component: its picture masks and control types go to the grid.
  TComponent* Component = nullptr;
};

// The form, created for each showing and freed afterwards.
class TwwLookupDlg : public TForm {
  KOVAR_CLASS(TwwLookupDlg, TForm)

  explicit TwwLookupDlg(TComponent* AOwner);
  ~TwwLookupDlg() override;
  void AfterConstruction() override;

  TLabel* SearchCharacterLabel = nullptr;
  TLabel* SortByLabel = nullptr;
  TwwDBGrid* wwDBGrid1 = nullptr;
  TwwIncrementalSearch* wwIncrementalSearch1 = nullptr;
  THeader* StatusHeader = nullptr;
  TPanel* UserButtonPanel = nullptr;
  TButton* UserButton1 = nullptr;
  TButton* UserButton2 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TwwTempKeyCombo* wwKeyCombo1 = nullptr;

  TDataSet* DataSet = nullptr;
  TComponent* Component = nullptr;
  TwwDBLookupDlgOptions Options = kDefaultLookupDlgOptions;
  TwwOnInitDialogEvent OnInitDialog;
  TwwOnInitDialogEvent OnCloseDialog;
  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  TNotifyEvent OnSortChange;
  String InitialText;
  bool PictureMaskFromField = false;
  // The grid's size limits: the component's values until shown, then bounded by the screen.
  Integer MaxWidth = 0;
  Integer MaxHeight = 360;

  // Moves the sort order's fields to the leftmost columns (unless opDisableReorderColumns) and
  // makes the first of them the search field.
  // With `opShowSearchBy` and a dataset that has sort orders a sort combo shows below the grid or,
  // with `opGroupControls`, beside the search edit. The combo (`TwwTempKeyCombo`,
  // `controls/composite/LookupDialogSortCombo.h`) is made in code and tells of a choice only when
  // the user made it, not when its list re-selects after a dataset change; the form then reorders
  // the grid's columns (the fields' order, or the grid's own lines followed by its
  // `ApplySelected`), clears the search text and lays out again for the width alone.
  void ApplySortOrder();
  // The field of the first data column becomes the search field.
  void SearchFirstColumn();
  // Sizes the grid to its columns within the limits and places the controls around it; with
  // WidthOnly only the last column is widened to the minimum width.
  // One routine over the grid's column widths, the buttons' sizes and the screen's metrics, so
  // tests set the screen through the metric test setting. The grid fits its columns within
  // `MaxWidth`/`MaxHeight` (0 for the screen less 40 and 200), never narrower than the buttons (the
  // last column is widened), to whole rows; the user buttons sit in a panel left of OK and Cancel.
  void LayoutControls(bool WidthOnly);
  // The table name and "Rec # n of count" while the status header shows.
  // For a sequenced table, with `opShowStatusBar`; the status header is the two-section header
  // control.
  void RefreshStatusBar();
  // After the user chose another sort order.
  void wwKeyCombo1Change(TObject* Sender);
  bool Activated() const { return activated_; }

  void FormShow(TObject* Sender);
  // Closing waits while the sort list is open and first runs a search still waiting.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void GridDblClick(TObject* Sender);
  void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void GridColumnMoved(TObject* Sender, Integer FromIndex, Integer ToIndex);
  void UserButton1Click(TObject* Sender);
  void UserButton2Click(TObject* Sender);
  void DataSource1DataChange(TObject* Sender, TField* Field);

  static void Publish(TPublisher<TwwLookupDlg>& p);

 protected:
  // The first activation focuses the search edit and searches for an initial text.
  void Activate() override;

 private:
  // Bounds the size limits by the screen.
  void BoundSizeLimits();
  // The dataset lists its sort orders: a table, a dataset publishing IndexDefs, or one the
  // sort combo lists by fields.
  bool DataSetHasSortOrders();
  bool initialised_ = false;
  bool showing_ = false;
  bool activated_ = false;
  bool memoCellClicked_ = false;
  bool forwardingToGrid_ = false;
  Integer savedLeft_ = -1;
};

// The dialog settings and events the lookup dialogs and the lookup combo dialog share.
class TwwLookupDlgCommonSettings {
 public:
  TwwLookupDlgCommonSettings();
  ~TwwLookupDlgCommonSettings();
  TwwLookupDlgCommonSettings(const TwwLookupDlgCommonSettings&) = delete;
  TwwLookupDlgCommonSettings& operator=(const TwwLookupDlgCommonSettings&) = delete;

  TwwOnInitDialogEvent OnInitDialog;
  TwwOnInitDialogEvent OnCloseDialog;
  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  TNotifyEvent OnSortChange;

  Integer MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(Integer Value) { maxWidth_ = Value; }
  Integer MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(Integer Value) { maxHeight_ = Value; }
  TwwDBGridOptions GridOptions() const { return gridOptions_; }
  void SetGridOptions(TwwDBGridOptions Value) { gridOptions_ = Value; }
  TColor GridColor() const { return gridColor_; }
  void SetGridColor(TColor Value) { gridColor_ = Value; }
  TAlignment GridTitleAlignment() const { return gridTitleAlignment_; }
  void SetGridTitleAlignment(TAlignment Value) { gridTitleAlignment_ = Value; }
  const String& UserButton1Caption() const { return userButton1Caption_; }
  void SetUserButton1Caption(const String& Value) { userButton1Caption_ = Value; }
  const String& UserButton2Caption() const { return userButton2Caption_; }
  void SetUserButton2Caption(const String& Value) { userButton2Caption_ = Value; }
  bool PictureMaskFromField() const { return pictureMaskFromField_; }
  void SetPictureMaskFromField(bool Value) { pictureMaskFromField_ = Value; }
  TStrings* PictureMasks() const { return pictureMasks_.get(); }
  void SetPictureMasks(TStrings* Value);
  bool PictureMaskFromDataset() const { return pictureMaskFromDataset_; }
  void SetPictureMaskFromDataset(bool Value) { pictureMaskFromDataset_ = Value; }

 protected:
  // These settings and events into Settings.
  void FillCommonSettings(TwwLookupDlgSettings& Settings) const;
  // Publishes them for T; the grid options' stream default is the class's own.
  template <class T>
  static void PublishCommonSettings(TPublisher<T>& p, TwwDBGridOptions GridOptionsDefault);

 private:
  Integer maxWidth_ = 0;
  Integer maxHeight_ = 209;
  TwwDBGridOptions gridOptions_ = kLookupDlgGridOptions;
  TColor gridColor_ = clWhite;
  TAlignment gridTitleAlignment_ = taLeftJustify;
  String userButton1Caption_, userButton2Caption_;
  bool pictureMaskFromField_ = false;
  std::unique_ptr<TStrings> pictureMasks_;
  bool pictureMaskFromDataset_ = true;
};

template <class T>
void TwwLookupDlgCommonSettings::PublishCommonSettings(TPublisher<T>& p, TwwDBGridOptions GridOptionsDefault) {
  using C = TwwLookupDlgCommonSettings;
  p.Property("MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(0);
  p.Property("MaxHeight", &C::MaxHeight, &C::SetMaxHeight).Default(209);
  // The stream default differs from what the constructor sets, so the grid options are always written.
  p.Property("GridOptions", &C::GridOptions, &C::SetGridOptions).Default(GridOptionsDefault);
  p.Property("GridColor", &C::GridColor, &C::SetGridColor).Type(TypeInfoColor()).Default(clWhite);
  p.Property("GridTitleAlignment", &C::GridTitleAlignment, &C::SetGridTitleAlignment).Default(taLeftJustify);
  p.Property("UserButton1Caption", &C::UserButton1Caption, &C::SetUserButton1Caption);
  p.Property("UserButton2Caption", &C::UserButton2Caption, &C::SetUserButton2Caption);
  p.Property("PictureMaskFromField", &C::PictureMaskFromField, &C::SetPictureMaskFromField).Default(false);
  p.Property("PictureMasks", &C::PictureMasks, &C::SetPictureMasks);
  p.Property("PictureMaskFromDataset", &C::PictureMaskFromDataset, &C::SetPictureMaskFromDataset).Default(true);
  p.Property("OnInitDialog", &C::OnInitDialog);
  p.Property("OnCloseDialog", &C::OnCloseDialog);
  p.Property("OnUserButton1Click", &C::OnUserButton1Click);
  p.Property("OnUserButton2Click", &C::OnUserButton2Click);
  p.Property("OnSortChange", &C::OnSortChange);
}

// The settings both components share; Execute runs the form over the primary dataset.
class TwwCustomLookupDialog : public TwwCustomDialog, public TwwLookupDlgCommonSettings {
  KOVAR_CLASS(TwwCustomLookupDialog, TwwCustomDialog)

  explicit TwwCustomLookupDialog(TComponent* AOwner = nullptr);
  ~TwwCustomLookupDialog() override;

  TwwSyncDataSetsEvent OnSyncDataSets;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }
  TStrings* Selected() const { return selected_.get(); }
  void SetSelected(TStrings* Value);
  bool UseTFields() const { return useTFields_; }
  void SetUseTFields(bool Value) { useTFields_ = Value; }
  TwwDBLookupDlgOptions Options() const { return options_; }
  void SetOptions(TwwDBLookupDlgOptions Value) { options_ = Value; }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value) { charCase_ = Value; }
  TStrings* ControlType() const { return controlType_.get(); }
  void SetControlType(TStrings* Value);
  bool ControlInfoInDataset() const { return controlInfoInDataset_; }
  void SetControlInfoInDataset(bool Value) { controlInfoInDataset_ = Value; }
  // The settings a showing of the form takes from this component.
  TwwLookupDlgSettings DialogSettings();

  // The first dataset: LookupTable of the lookup dialog, ShadowSearchTable of the search dialog.
  TDataSet* FirstDataSet() const { return first_; }
  void SetFirstDataSet(TDataSet* Value);
  TDataSet* SearchTableRef() const { return second_; }
  void SetSearchTableRef(TDataSet* Value);

  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;
  // Moving one dataset to the other's record is the owner's `OnSyncDataSets` handler in every case,
  // tables included; a failure while moving the shadow before the form shows is ignored. Wrong
  // settings are warnings that show no form and move nothing.
  virtual void SyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet);

  static void Publish(TPublisher<TwwCustomLookupDialog>& p);

 protected:
  // The components keep only settings and two dataset references, cleared here.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A search dialog without a shadow runs the form over its search table itself, so a cancelled
  // showing puts that table back on the record it was on (by bookmark, in browse state; a record
  // gone meanwhile leaves it where the form left it), as a shadow leaves it untouched.
  bool RunOver(TDataSet* DataSet);

 private:
  String caption_ = "Search";
  std::unique_ptr<TStrings> selected_;
  bool useTFields_ = true;
  TwwDBLookupDlgOptions options_ = kDefaultLookupDlgOptions;
  TEditCharCase charCase_ = ecNormal;
  std::unique_ptr<TStrings> controlType_;
  bool controlInfoInDataset_ = true;
  TDataSet* first_ = nullptr;
  TDataSet* second_ = nullptr;
};

class TwwLookupDialog : public TwwCustomLookupDialog {
  KOVAR_CLASS(TwwLookupDialog, TwwCustomLookupDialog)

  explicit TwwLookupDialog(TComponent* AOwner = nullptr);

  TDataSet* LookupTable() const { return FirstDataSet(); }
  void SetLookupTable(TDataSet* Value) { SetFirstDataSet(Value); }

  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override { return LookupTable(); }

  static void Publish(TPublisher<TwwLookupDialog>& p);
};

class TwwSearchDialog : public TwwCustomLookupDialog {
  KOVAR_CLASS(TwwSearchDialog, TwwCustomLookupDialog)

  explicit TwwSearchDialog(TComponent* AOwner = nullptr);

  TDataSet* SearchTable() const { return SearchTableRef(); }
  void SetSearchTable(TDataSet* Value) { SetSearchTableRef(Value); }
  TDataSet* ShadowSearchTable() const { return FirstDataSet(); }
  void SetShadowSearchTable(TDataSet* Value) { SetFirstDataSet(Value); }

  TDataSet* GetPrimaryDataSet() override { return SearchTable(); }

  static void Publish(TPublisher<TwwSearchDialog>& p);
};

// Clears Strings, then one line per visible field in field order: name, TAB, display width, TAB,
// display label, TAB, "F". An inactive dataset is reported and leaves Strings empty.
void BuildSelectedFromFields(TStrings* Strings, TDataSet* DataSet);

// Creates, shows modally and frees the form over DataSet; true when the user confirmed.
// The form (a compiled-in text form registered with it) is read anew for each showing; its data
// source lets go of the dataset before it goes, whatever the outcome. OK, Enter or a double click
// on a grid that cannot edit confirms.
bool ExecuteLookupDialog(const TwwLookupDlgSettings& Settings, TDataSet* DataSet, const String& InitialText);

// The library's start-up registers the form's classes and its text form; its finalisation takes
// back the form's own.
void RegisterLookupSearchDialog();
void UnregisterLookupSearchDialog();
