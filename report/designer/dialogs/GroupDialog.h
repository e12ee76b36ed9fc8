// The dialog of the designer's Report > Groups command: the report's whole list of groups
// edited at once (order, what each breaks on, the options of a break). It works on copies,
// one TppGroupOptions per entry, and touches the report only on OK: new entries become
// groups with their header and footer bands, all groups take the dialog's order and
// options, and the groups deleted in the dialog are freed. Place and size are kept in the
// settings storage, section "GroupDialog".
#pragma once

#include <memory>
#include <vector>

#include "report/foundation/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TRadioButton;
class TppCommunicator;
class TppCustomReport;
class TppGroup;

// One entry of the dialog's list: what the group will be after OK.
struct TppGroupOptions {
  String BreakName;
  TppBreakType BreakType = btDataField;
  TppCommunicator* DataPipeline = nullptr;  // not owned
  TppGroup* Group = nullptr;                // not owned; null for an entry added here
  bool KeepTogether = true;
  bool NewColumn = false;
  Single NewColumnThreshold = 0;
  bool NewPage = false;
  Single NewPageThreshold = 0;
  bool ReprintOnSubsequentColumn = true;
  bool ReprintOnSubsequentPage = true;
  bool ResetPageNo = false;
};

// New groups get their header and footer bands through `ppCreateReportComponent`.
class TppGroupDialog : public TppCustomGroupDialog {
  KOVAR_CLASS(TppGroupDialog, TppCustomGroupDialog)
  explicit TppGroupDialog(TComponent* aOwner);
  ~TppGroupDialog() override;

  static constexpr const char* kSection = "GroupDialog";

  void LanguageChanged() override;
  void ReportAssigned() override;
  TStrings* GetFieldDescriptions() override;
  void SetFieldDescriptions(TStrings* aDescriptions) override;

  void FormClose(TObject* Sender, TCloseAction& Action);
  void btnOKClick(TObject* Sender);
  void btnAddClick(TObject* Sender);
  void btnInsertClick(TObject* Sender);
  void btnDeleteClick(TObject* Sender);
  void lstGroupsClick(TObject* Sender);
  void lstFieldsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void lstGroupsDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void lstGroupsEndDrag(TObject* Sender, TObject* Target, Integer X, Integer Y);
  void cbxBreakDescriptionsChange(TObject* Sender);
  void rdbBreakOnClick(TObject* Sender);
  void cbxNewPageClick(TObject* Sender);
  void cbxNewColumnClick(TObject* Sender);
  void cbxKeepTogetherClick(TObject* Sender);
  void cbxResetPageNoClick(TObject* Sender);
  void cbxReprintOnPageClick(TObject* Sender);
  void cbxReprintOnColumnClick(TObject* Sender);
  void edtNewPageThresholdChange(TObject* Sender);
  void edtNewColumnThresholdChange(TObject* Sender);

  // Moves the entry to another place of the list, as a drop on that entry does.
  void MoveEntry(Integer aFrom, Integer aTo);
  Integer MinimumHeight() const { return minimumHeight_; }
  Integer EntryCount() const { return static_cast<Integer>(entries_.size()); }
  const TppGroupOptions& Entry(Integer aIndex) const { return *entries_.at(static_cast<std::size_t>(aIndex)); }

  TLabel* lblGroups = nullptr;
  TListBox* lstGroups = nullptr;
  TButton* btnAdd = nullptr;
  TButton* btnInsert = nullptr;
  TButton* btnDelete = nullptr;
  TLabel* lblBreakOn = nullptr;
  TRadioButton* rdbDataField = nullptr;
  TRadioButton* rdbCustomField = nullptr;
  TComboBox* cbxBreakDescriptions = nullptr;
  TGroupBox* gbxOptions = nullptr;
  TCheckBox* cbxReprintOnPage = nullptr;
  TCheckBox* cbxReprintOnColumn = nullptr;
  TCheckBox* cbxNewPage = nullptr;
  TLabel* lblNewPageThreshold = nullptr;
  TEdit* edtNewPageThreshold = nullptr;
  TCheckBox* cbxResetPageNo = nullptr;
  TCheckBox* cbxNewColumn = nullptr;
  TLabel* lblNewColumnThreshold = nullptr;
  TEdit* edtNewColumnThreshold = nullptr;
  TCheckBox* cbxKeepTogether = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;

 private:
  TppCustomReport* CustomReport() const;
  void FirstActivation();
  void LoadBounds();
  TppGroupOptions* Selected() const;
  String BreakText(const TppGroupOptions& aEntry) const;
  void RelabelEntries();
  void ShowEntry(Integer aIndex);
  void ShowKind(TppBreakType aKind, const String& aText);
  void EnableOptions(bool aEnabled);
  bool HasFieldsOfCheckedKind();
  void AddEntry(Integer aIndex);
  void SetBreakFromDescription(TppGroupOptions& aEntry, const String& aDescription);
  void UpdateKeepTogetherBox();
  void CheckKeepTogether(bool aChecked);
  void ThresholdChanged(TEdit* aEdit, Single& aThreshold);
  // Runs a control change made by the dialog itself without its handlers storing anything.
  template <class F>
  void Quietly(F&& aChange);

  std::vector<std::unique_ptr<TppGroupOptions>> entries_;
  TStringList dataFieldNames_;
  TStringList fieldDescriptions_;
  TStringList customNames_;
  TStringList customDescriptions_;
  // The window layer has no size constraints; these are what the layout asks for.
  Integer minimumHeight_ = 0;
  Integer minimumWidth_ = 0;
  Integer spacing_ = 0;
  Integer dragFrom_ = -1;
  bool activated_ = false;
  bool updating_ = false;
};
