// TdaField and TdaCalculation: a column of a query, either a field of a table (select, group-by,
// order-by, join, link or criterion field, or an entry of the available lists) or an aggregate over
// a field or a free SQL expression. Each writes itself into SQL (qualified name, select item with
// its alias) and into the designer's lists (display text). Where one sits in its query is decided
// by its ChildType: 0 select, 1 group by, 2 order by, 8 calculation, others as the model files them.
#pragma once

#include "platform/components/Events.h"
#include "platform/gui/Colors.h"
#include "report/dataaccess/Child.h"
#include "report/foundation/ReportTypes.h"

KOVAR_ENUM_TYPE(TdaCalcType, dacaAvg, dacaCount, dacaMax, dacaMin, dacaSum, dacaExpression, dacaUnknown)

// The ChildType of an order-by field, the one kind whose display text shows its direction.
inline constexpr Integer daOrderByChildType = 2;
inline constexpr Integer daCalculationChildType = 8;

class TdaField : public TdaChild {
  KOVAR_CLASS(TdaField, TdaChild)

  explicit TdaField(TComponent* AOwner);

  static void Publish(TPublisher<TdaField>& p);

  // Copies the column's description and its link highlight, not SelectAll.
  void Assign(TPersistent* Source) override;
  bool IsEqual(TdaChild* aChild) const override;
  virtual void SetAlias(const String& aAlias);
  // Fields of types that cannot be compared (variants, blobs, memos, graphics) cannot link.
  virtual void SetDataType(TppDataType aDataType);
  // Back to the values of a new field.
  virtual void Clear();
  // The text of the designer's lists: "table.field", and "(Descending)" for a descending order-by field.
  virtual String GetDisplayText() const;
  // The table-qualified, quoted name; aSQLName is left as it was when the field has no table alias or name.
  virtual void GetSQLName(String& aSQLName) const;
  // The select item: the SQL name and, when the column alias differs from the field name, the alias.
  virtual String GetSelectText() const;

  const String& Alias() const { return alias_; }
  bool Ascending() const { return ascending_; }
  void SetAscending(bool value) { ascending_ = value; }
  bool AutoSearch() const { return autoSearch_; }
  void SetAutoSearch(bool value) { autoSearch_ = value; }
  TppDataType DataType() const { return dataType_; }
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& value) { displayFormat_ = value; }
  Integer DisplayWidth() const { return displayWidth_; }
  void SetDisplayWidth(Integer value) { displayWidth_ = value; }
  const String& FieldAlias() const { return fieldAlias_; }
  void SetFieldAlias(const String& value) { fieldAlias_ = value; }
  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& value) { fieldName_ = value; }
  Integer FieldLength() const { return fieldLength_; }
  void SetFieldLength(Integer value) { fieldLength_ = value; }
  bool IsDetail() const { return isDetail_; }
  void SetIsDetail(bool value) { isDetail_ = value; }
  bool Linkable() const { return linkable_; }
  void SetLinkable(bool value) { linkable_ = value; }
  // The highlight of master/detail link fields and how many links share it; set by the link broker.
  TColor LinkColor() const { return linkColor_; }
  void SetLinkColor(TColor value) { linkColor_ = value; }
  Integer LinkCount() const { return linkCount_; }
  void SetLinkCount(Integer value) { linkCount_ = value; }
  bool Mandatory() const { return mandatory_; }
  void SetMandatory(bool value) { mandatory_ = value; }
  bool Searchable() const { return searchable_; }
  void SetSearchable(bool value) { searchable_ = value; }
  bool Selectable() const { return selectable_; }
  void SetSelectable(bool value) { selectable_ = value; }
  bool SelectAll() const { return selectAll_; }
  void SetSelectAll(bool value) { selectAll_ = value; }
  bool ShowAllValues() const { return showAllValues_; }
  void SetShowAllValues(bool value) { showAllValues_ = value; }
  bool Sortable() const { return sortable_; }
  void SetSortable(bool value) { sortable_ = value; }
  const String& SQLFieldName() const { return sqlFieldName_; }
  void SetSQLFieldName(const String& value) { sqlFieldName_ = value; }
  const String& TableAlias() const { return tableAlias_; }
  void SetTableAlias(const String& value) { tableAlias_ = value; }
  const String& TableName() const { return tableName_; }
  void SetTableName(const String& value) { tableName_ = value; }
  const String& TableSQLAlias() const { return tableSQLAlias_; }
  void SetTableSQLAlias(const String& value) { tableSQLAlias_ = value; }

 protected:
  // "(Descending)" for a descending order-by field, else empty; the lists show it after a blank.
  String DisplaySuffix() const;
  // The alias part of a select item for this dialect's alias word; empty when the alias is the name.
  String AliasPart(const String& aAliasWord, bool aAlways = false) const;
  TppDatabaseType OwnerDatabaseType() const;

  String alias_;
  bool ascending_ = true;
  bool autoSearch_ = false;
  TppDataType dataType_ = dtString;
  String displayFormat_;
  Integer displayWidth_ = 0;
  String fieldAlias_;
  String fieldName_;
  Integer fieldLength_ = 0;
  bool isDetail_ = false;
  bool linkable_ = true;
  TColor linkColor_ = 0;
  Integer linkCount_ = 0;
  bool mandatory_ = false;
  bool searchable_ = true;
  bool selectable_ = true;
  bool selectAll_ = false;
  bool showAllValues_ = false;
  bool sortable_ = true;
  String sqlFieldName_;
  String tableAlias_;
  String tableName_;
  String tableSQLAlias_;
};

class TdaCalculation : public TdaField {
  KOVAR_CLASS(TdaCalculation, TdaField)

  explicit TdaCalculation(TComponent* AOwner);

  static void Publish(TPublisher<TdaCalculation>& p);

  void Assign(TPersistent* Source) override;
  bool IsEqual(TdaChild* aChild) const override;
  void SetAlias(const String& aAlias) override;
  void SetDataType(TppDataType aDataType) override;
  void Clear() override;
  String GetDisplayText() const override;
  String GetSelectText() const override;
  // A calculation is never a link field, whatever a stream says.
  void Loaded() override;

  // The aggregate or expression without its alias.
  String GetCalcSQL() const;
  // SQLFieldName := the query's column alias for this calculation.
  void RefreshSQLFieldName();

  TdaCalcType CalcType() const { return calcType_; }
  // Tells OnCalcTypeChange, except while the calculation is being read.
  void SetCalcType(TdaCalcType value);
  const String& Expression() const { return expression_; }
  void SetExpression(const String& value) { expression_ = value; }
  // Set by the query that creates the calculation, so it can follow up a change of function.
  TNotifyEvent OnCalcTypeChange;
  // True once the magic SQL replaced table aliases in Expression; the column alias is then kept.
  bool ExpressionRewritten = false;

 private:
  String CalcSQLOf(const String& aSQLName) const;
  // Tells the query the calculation changed, so what was copied from it can follow.
  void TellChanged(const String& aOldSQLFieldName);

  TdaCalcType calcType_ = dacaSum;
  String expression_;
};

// The function's name in the current language; empty for dacaUnknown.
String CalcTypeDisplayName(TdaCalcType aCalcType);
// The default alias of a calculation: "Count(*)", the expression, or "Sum(field alias)".
String CalcDisplayText(const TdaCalculation* aCalculation);
// Removes a trailing " AS alias" from an SQL item; the " AS " inside a CAST(... AS type) is not one.
void StripAlias(String& aText, bool& aAliasFound);
