// TppField: one column a report can print from a pipeline: the name in the data, the alias
// users see, the data type, size, display width and alignment, and the settings that the
// data-access designer and the autosearch criteria use. A field is a child of its pipeline.
#pragma once

#include "platform/components/Alignment.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ReportTypes.h"

class TppDataPipeline;

class TppField : public TppRelative {
  KOVAR_CLASS(TppField, TppRelative)

  explicit TppField(TComponent* AOwner);

  static void Publish(TPublisher<TppField>& p);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  TppDataType DataType() const { return dataType_; }
  // EInvalidPropertyError "DataType not supported by <class>" when the pipeline refuses it.
  void SetDataType(TppDataType value);
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& value) { displayFormat_ = value; }
  Integer DisplayWidth() const { return displayWidth_; }
  void SetDisplayWidth(Integer value) { displayWidth_ = value; }
  const String& FieldAlias() const { return fieldAlias_; }
  void SetFieldAlias(const String& value) { fieldAlias_ = value; }
  Integer FieldLength() const { return fieldLength_; }
  void SetFieldLength(Integer value) { fieldLength_ = value; }
  const String& FieldName() const { return fieldName_; }
  // The alias follows while it equals the old name.
  void SetFieldName(const String& value);
  Integer GroupOrder() const { return groupOrder_; }
  void SetGroupOrder(Integer value) { groupOrder_ = value; }
  bool IsDetail() const { return isDetail_; }
  void SetIsDetail(bool value) { isDetail_ = value; }
  bool Linkable() const { return linkable_; }
  void SetLinkable(bool value) { linkable_ = value; }
  bool Mandatory() const { return mandatory_; }
  // Mandatory and ShowAllValues exclude each other: setting one clears the other.
  void SetMandatory(bool value);
  bool Search() const { return search_; }
  void SetSearch(bool value) { search_ = value; }
  bool Searchable() const { return searchable_; }
  void SetSearchable(bool value) { searchable_ = value; }
  const String& SearchExpression() const { return searchExpression_; }
  void SetSearchExpression(const String& value);
  Integer SearchOrder() const { return searchOrder_; }
  void SetSearchOrder(Integer value) { searchOrder_ = value; }
  bool Selectable() const { return selectable_; }
  void SetSelectable(bool value) { selectable_ = value; }
  Integer SelectOrder() const { return selectOrder_; }
  void SetSelectOrder(Integer value) { selectOrder_ = value; }
  bool ShowAllValues() const { return showAllValues_; }
  void SetShowAllValues(bool value);
  bool Sort() const { return sort_; }
  void SetSort(bool value) { sort_ = value; }
  bool Sortable() const { return sortable_; }
  void SetSortable(bool value) { sortable_ = value; }
  const String& SortExpression() const { return sortExpression_; }
  void SetSortExpression(const String& value) { sortExpression_ = value; }
  Integer SortOrder() const { return sortOrder_; }
  void SetSortOrder(Integer value) { sortOrder_ = value; }
  TppSortOrderType SortType() const { return sortType_; }
  void SetSortType(TppSortOrderType value) { sortType_ = value; }
  const String& TableAlias() const { return tableAlias_; }
  void SetTableAlias(const String& value) { tableAlias_ = value; }
  const String& TableName() const { return tableName_; }
  void SetTableName(const String& value) { tableName_ = value; }

  // The parent when it is a pipeline.
  TppDataPipeline* GetDataPipeline() const;
  void SetDataPipeline(TppDataPipeline* value);

  // Another field copies every published property and Position.
  void Assign(TPersistent* Source) override;
  // Every published property and Position equal.
  virtual bool IsSameField(const TppField* other) const;

  void DefineProperties(TFiler* Filer) override;

 private:
  TAlignment alignment_ = taLeftJustify;
  TppDataType dataType_ = dtString;
  String displayFormat_;
  Integer displayWidth_ = 10;
  String fieldAlias_;
  Integer fieldLength_ = 10;
  String fieldName_;
  Integer groupOrder_ = -1;
  bool isDetail_ = false;
  bool linkable_ = true;
  bool mandatory_ = false;
  bool search_ = false;
  bool searchable_ = true;
  String searchExpression_;
  Integer searchOrder_ = -1;
  bool selectable_ = true;
  Integer selectOrder_ = -1;
  bool showAllValues_ = false;
  bool sort_ = false;
  bool sortable_ = true;
  String sortExpression_;
  Integer sortOrder_ = -1;
  TppSortOrderType sortType_ = soAscending;
  String tableAlias_;
  String tableName_;
};
