// A drop-down list of the sort orders a dataset offers: its indexes (by the label of each
// index's first field, or by index name), or, for datasets that sort in memory, its fields.
// Choosing an entry switches the dataset to that order. The combo is bound to a data source of
// its own, not to a field.
//
// The sort-order combo (`controls/composite/KeyCombo.h`) is bound through a link of its own, not
// the edit's field link. Its list follows the dataset: filled when the link becomes active (once:
// linking a source does not also refill on the activation notice), and after a dataset change only
// re-selected unless an entry went stale. Moving the selection from the list's own refresh is not
// taken as a choice, so a refresh never switches the index it reports.
//
// `TwwKeyCombo`, the list of a dataset's sort orders over the combo box: its indexes by their first
// field's label (one entry per leading field, " - Desc" for a descending index, a case-insensitive
// index chosen first) or by name (`ShowAllIndexes`, "PrimaryKey" for the unnamed one), or its
// fields for datasets that sort in memory; a grid's Selected lines limit the fields offered.
// Refusals are warnings that change nothing.
#pragma once

#include <memory>

#include "controls/composite/DBComboBox.h"
#include "platform/data/DataLink.h"

class TDataSet;
class TIndexDefs;
class TwwKeyCombo;
class TwwCustomDBGrid;

class TwwKeyDataLink : public TDataLink {
 public:
  explicit TwwKeyDataLink(TwwKeyCombo* Combo) : combo_(Combo) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;

 private:
  TwwKeyCombo* combo_;
};

namespace KeyComboWarnings {
inline constexpr const char* NoIndexInformation = "DataSource must point to a dataset containing index information.";
inline constexpr const char* TableUsingQuery = "TwwKeyCombo: DataSet cannot be a TwwTable using a Query.";
inline constexpr const char* VirtualDataSet = "TwwKeyCombo: Virtual DataSet does not have index information available.";
}  // namespace KeyComboWarnings

class TwwKeyCombo : public TwwDBCustomComboBox {
  KOVAR_CLASS(TwwKeyCombo, TwwDBCustomComboBox)

  explicit TwwKeyCombo(TComponent* AOwner);
  ~TwwKeyCombo() override;

  // The key link's source, not a field's.
  TDataSource* DataSource() const;
  // Refuses, with a warning and nothing changed, a dataset without index information.
  void SetDataSource(TDataSource* Value);
  bool ShowAllIndexes() const { return showAllIndexes_; }
  void SetShowAllIndexes(bool Value);
  const String& PrimaryKeyName() const { return primaryKeyName_; }
  void SetPrimaryKeyName(const String& Value) { primaryKeyName_ = Value; }
  // The text of the unnamed (primary) index; "PrimaryKey" when PrimaryKeyName is empty.
  String GetPrimaryKeyDisplayName() const;

  // Rebuilds or re-selects the list; with a grid only the fields in its Selected lines count.
  void RefreshIndexList(TwwCustomDBGrid* Grid);
  // A refresh after a dataset change: only re-selects, unless an entry no longer names a field.
  void RefreshListQuiet();
  void DataLinkActiveChanged(bool Active);

  // The virtual operations, after the combo box's.
  virtual void DataSetChanged();
  // Datasets that sort in memory list their fields instead of their indexes.
  virtual bool UsesFieldList(TDataSet* DataSet);

  void DropDown() override;
  void CloseUp(bool Accept) override;

  static void Publish(TPublisher<TwwKeyCombo>& p);

 protected:
  void Change() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // True while the list itself moves the selection (a refresh, not a choice).
  bool SelectingItem() const { return selecting_; }

 private:
  TDataSet* LinkedDataSet() const;
  bool HasStaleItems(TDataSet* DataSet);
  void FillFieldList(TDataSet* DataSet, TStrings* GridSelected);
  void FillIndexList(TDataSet* DataSet, TIndexDefs* Defs, TStrings* GridSelected);
  void ApplyIndexChoice(TDataSet* DataSet, TIndexDefs* Defs);
  void SelectItem(Integer Index);

  std::unique_ptr<TwwKeyDataLink> keyLink_;
  bool showAllIndexes_ = false;
  String primaryKeyName_ = "PrimaryKey";
  bool refreshing_ = false;
  bool indexChanging_ = false;
  // Set while the list itself moves the selection, so that moving it is not taken as a choice.
  bool selecting_ = false;
  bool linking_ = false;
  String currentText_;
};
