// A grid over a lookup table that binds one record field to the key of the chosen row
// (TwwDBLookupList), and the same list as the lookup combo's drop-down (TwwPopupGrid). The
// current choice is kept as text: up to three key values and the display field's text. The row
// holding the current value is highlighted only when every key value matches.
//
// A list inside a lookup combo reads the combo's binding (lookup-field mode, search options,
// record link); a list on its own works in plain mode with exact, case-insensitive searches.
#pragma once

#include <memory>
#include <vector>

#include "controls/foundation/DBGridCore.h"

class TDataSource;
class TFieldDataLink;
class TwwDBCustomLookupCombo;

KOVAR_ENUM_TYPE(TwwDBLookupListOption, loColLines, loRowLines, loTitles)
using TwwDBLookupListOptions = TSet<TwwDBLookupListOption>;

namespace LookupErrors {
inline constexpr const char* DuplicateSource = "Unable to use duplicate DataSource and LookupSource";
inline constexpr const char* NotADataSet = "LookupSource must be connected to TTable component";
inline constexpr const char* NoLookupSource = "Lookup Source is not created";
inline constexpr const char* DetailNeedsLibraryTable =
    "LookupTable on a detail table is only supported when using a TwwTable as the LookupTable!";
// "Field '<LookupField>' not found".
String KeyFieldNotFound(const String& LookupField);
}  // namespace LookupErrors

// The ";"-separated field names of a LookupField or link text, trimmed.
std::vector<String> SplitLookupFieldNames(const String& Names);
// Positions DataSet on the record whose fields hold Values (ignoring case): through an index
// leading with those fields when the table has one, else by walking the records. Not found:
// the dataset stays where it was.
bool FindLookupRecordByKeys(TDataSet* DataSet, const std::vector<String>& FieldNames,
                            const std::vector<String>& Values);

// The grid options a list's options stand for: whole rows always, lines and titles as asked.
TwwDBGridOptions LookupListGridOptions(TwwDBLookupListOptions Options);

class TwwDBLookupList : public TwwCustomDBGrid {
  KOVAR_CLASS(TwwDBLookupList, TwwCustomDBGrid)

  explicit TwwDBLookupList(TComponent* AOwner);
  ~TwwDBLookupList() override;

  // The lookup table; anything but a dataset is refused, as is the record's own dataset.
  TDataSet* LookupTable() const;
  void SetLookupTable(TComponent* Value);
  // The list's own source over the lookup table (null once something freed it).
  TDataSource* LookupSource() const { return lookupSource_; }
  const String& LookupField() const { return lookupField_; }
  void SetLookupField(const String& Value);
  TwwDBLookupListOptions ListOptions() const { return listOptions_; }
  void SetListOptions(TwwDBLookupListOptions Value);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  String DataField() const;
  void SetDataField(const String& Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);

  TField* KeyField() const { return keyField_; }
  TField* KeyField2() const { return keyField2_; }
  TField* KeyField3() const { return keyField3_; }
  TField* DisplayField() const { return displayField_; }
  Integer KeyCount() const { return keyCount_; }
  const String& LookupValue() const { return lookupValue_; }
  const String& LookupValue2() const { return lookupValue2_; }
  const String& LookupValue3() const { return lookupValue3_; }
  const String& DisplayValue() const { return displayValue_; }
  // The visible data row holding the current value, -1 when unknown or off screen.
  Integer ValueRow() const { return valueRow_; }
  bool LastSyncFound() const { return found_; }

  // Takes Value as the current key and shows its row (see the algorithm in the source).
  void SetLookupValue(const String& Value);
  // Finds the row whose display text is Text and takes its keys.
  void SetDisplayValue(const String& Text);
  void SetLookupValues(const String& V1, const String& V2, const String& V3);
  void SetDisplayValueText(const String& Text) { displayValue_ = Text; }
  void ForgetValueRow() { valueRow_ = -1; }
  // Positions the lookup table on the record's current value; Reorder lets the combo order it.
  void SyncLookupTable(bool Reorder);
  // Positions the lookup table on the record's key (plain binding); whether it was found.
  bool LocateKeyValue();
  // Resolves the key and display fields; a missing first key field raises when asked to.
  void BuildKeyFields(bool RaiseIfMissing);
  // Key fields, layout, values emptied and a sync from the record.
  void LookupChanged();
  // The current row's keys and display text become the current choice.
  void TakeRowValues();
  // The record may change (no record source, or its record is being edited).
  virtual bool CanModify();
  // Raised while the combo's DataChange runs.
  Integer SyncCount() const { return syncCount_; }
  void BeginSync() { ++syncCount_; }
  void EndSync() { --syncCount_; }
  void SetSizing(bool Value) { sizing_ = Value; }

  TNotifyEvent OnClick;

  static void Publish(TPublisher<TwwDBLookupList>& p);

 protected:
  friend class TwwDBCustomLookupCombo;
  TwwDBCustomLookupCombo* Combo() const { return combo_; }
  void SetCombo(TwwDBCustomLookupCombo* Value) { combo_ = Value; }
  TFieldDataLink* RecordLink() const;
  String KeyValueOf(Integer Which);

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void Scroll(Integer Distance) override;
  bool HighlightCell(Integer DataCol, Integer DataRow, TGridDrawState State, const String& Text) override;
  void BuildFieldMap() override;
  void ApplyColumnWidthsAndTabStops() override;
  void LinkActiveChanged(bool Active) override;
  void DataChanged() override;
  bool CanGridAcceptKey(Word Key, TShiftState Shift) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // While a press selects, the row under the pointer becomes the current row and record.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Click() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_SIZE, WMSize)
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
  KOVAR_END_MESSAGE_MAP
  void CMEnter(TMessage& Message);
  // The record is written first; a failing write takes the focus back and raises again.
  void CMExit(TMessage& Message);
  void WMSize(TMessage& Message);
  // A line up or down brings in the record just outside the visible rows; a thumb position
  // forgets the value's row.
  void WMVScroll(TMessage& Message);

 private:
  void RecordDataChange(TObject* Sender);
  void RecordUpdateData(TObject* Sender);
  void RecordActiveChange(TObject* Sender);
  void SetLookupSourceDataSet(TDataSet* Value);
  void CheckNotRecordDataSet(TDataSet* LookupDataSet, TDataSource* RecordSource) const;
  bool PositionOnKey(const String& Value);
  bool UsesSequentialSearch() const;
  bool CaseSensitiveSearch() const;
  bool ComboLookupFieldBound() const;
  void SetSearchResult(bool Found);
  // The data row under the point becomes the current row and record.
  void FollowPointerRow(Integer X, Integer Y);

  TwwDBCustomLookupCombo* combo_ = nullptr;
  std::unique_ptr<TFieldDataLink> recordLink_;
  TDataSource* lookupSource_ = nullptr;
  String lookupField_;
  TField* displayField_ = nullptr;
  TField* keyField_ = nullptr;
  TField* keyField2_ = nullptr;
  TField* keyField3_ = nullptr;
  String lookupValue_, lookupValue2_, lookupValue3_, displayValue_;
  Integer valueRow_ = -1;
  TwwDBLookupListOptions listOptions_;
  bool found_ = false;
  bool keyboardSelecting_ = false;
  bool mouseSelecting_ = false;
  bool sizing_ = false;
  Integer syncCount_ = 0;
  Integer keyCount_ = 0;
};

// The lookup combo's drop-down: the list owned by its combo, reading and writing the combo's
// record link, reporting clicks to the combo. Its owner must be a lookup combo.
class TwwPopupGrid : public TwwDBLookupList {
  KOVAR_CLASS(TwwPopupGrid, TwwDBLookupList)

  explicit TwwPopupGrid(TComponent* AOwner);
  bool CanModify() override;

  static void Publish(TPublisher<TwwPopupGrid>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWnd() override;
  void LinkActiveChanged(bool Active) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
  KOVAR_END_MESSAGE_MAP
  // A press outside the grid: the combo decides whether it closes.
  void CMCancelMode(TMessage& Message);
};
