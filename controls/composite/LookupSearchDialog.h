// The lookup and search dialogs: a modal form showing a dataset in a grid under an incremental
// search edit, so the user can find and pick a record. TwwLookupDialog leaves its LookupTable on
// the choice; TwwSearchDialog can run the form over a second dataset on the same table (the
// shadow) and moves its SearchTable to the chosen record afterwards.
#pragma once

#include <memory>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/LibraryComponents.h"
#include "platform/gui/Form.h"

class TButton;
class TDataSet;
class TDataSource;
class TLabel;
class TStrings;
class TwwDBGrid;
class TwwIncrementalSearch;
class TwwLookupDlg;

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
  TDataSource* DataSource1 = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;

  TDataSet* DataSet = nullptr;
  TwwOnInitDialogEvent OnInitDialog;
  TwwOnInitDialogEvent OnCloseDialog;
  String InitialText;
  // The grid's size limits: the component's values until shown, then bounded by the screen.
  Integer MaxWidth = 0;
  Integer MaxHeight = 360;

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  static void Publish(TPublisher<TwwLookupDlg>& p);

 private:
  // Bounds the size limits by the screen and centres the form on the work area for them.
  void PlaceForSizeLimits();
  bool initialised_ = false;
};

// The settings both components share; Execute runs the form over the primary dataset.
class TwwCustomLookupDialog : public TwwCustomDialog {
  KOVAR_CLASS(TwwCustomLookupDialog, TwwCustomDialog)

  explicit TwwCustomLookupDialog(TComponent* AOwner = nullptr);
  ~TwwCustomLookupDialog() override;

  TwwOnInitDialogEvent OnInitDialog;
  TwwOnInitDialogEvent OnCloseDialog;
  TwwSyncDataSetsEvent OnSyncDataSets;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }
  TStrings* Selected() const { return selected_.get(); }
  void SetSelected(TStrings* Value);
  bool UseTFields() const { return useTFields_; }
  void SetUseTFields(bool Value) { useTFields_ = Value; }
  Integer MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(Integer Value) { maxWidth_ = Value; }
  Integer MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(Integer Value) { maxHeight_ = Value; }
  TwwDBLookupDlgOptions Options() const { return options_; }
  void SetOptions(TwwDBLookupDlgOptions Value) { options_ = Value; }
  TwwDBGridOptions GridOptions() const { return gridOptions_; }
  void SetGridOptions(TwwDBGridOptions Value) { gridOptions_ = Value; }
  TColor GridColor() const { return gridColor_; }
  void SetGridColor(TColor Value) { gridColor_ = Value; }
  TAlignment GridTitleAlignment() const { return gridTitleAlignment_; }
  void SetGridTitleAlignment(TAlignment Value) { gridTitleAlignment_ = Value; }

  // The first dataset: LookupTable of the lookup dialog, ShadowSearchTable of the search dialog.
  TDataSet* FirstDataSet() const { return first_; }
  void SetFirstDataSet(TDataSet* Value);
  TDataSet* SearchTableRef() const { return second_; }
  void SetSearchTableRef(TDataSet* Value);

  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;
  virtual void SyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet);

  static void Publish(TPublisher<TwwCustomLookupDialog>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool RunOver(TDataSet* DataSet);

 private:
  String caption_ = "Search";
  std::unique_ptr<TStrings> selected_;
  bool useTFields_ = true;
  Integer maxWidth_ = 0;
  Integer maxHeight_ = 209;
  TwwDBLookupDlgOptions options_ = kDefaultLookupDlgOptions;
  TwwDBGridOptions gridOptions_ = kLookupDlgGridOptions;
  TColor gridColor_ = clWhite;
  TAlignment gridTitleAlignment_ = taLeftJustify;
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
bool ExecuteLookupDialog(TwwCustomLookupDialog* Settings, TDataSet* DataSet, const String& InitialText);

// Registers the form's classes and its text form; ExecuteLookupDialog does it too.
void RegisterLookupSearchDialog();
