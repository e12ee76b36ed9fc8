// TdaTable: one table as a query selects it, with its display alias, the alias it has in the SQL
// text and how it is joined to the tables selected before it. Its join conditions are children
// of the table and stream under it.
#pragma once

#include "report/dataaccess/Child.h"

inline constexpr Integer daTableChildType = 5;

class TdaTable : public TdaChild {
  KOVAR_CLASS(TdaTable, TdaChild)

  explicit TdaTable(TComponent* AOwner);

  static void Publish(TPublisher<TdaTable>& p);

  void Assign(TPersistent* Source) override;
  // A table stored without a meta data alias takes its display alias.
  void Loaded() override;

  // Splits "owner.table"; a desktop file name keeps its extension and has no owner.
  void SetTableName(const String& aTableName);
  // Owner "." table, or the table alone.
  String FullName() const;

  const String& Alias() const { return alias_; }
  void SetAlias(const String& value) { alias_ = value; }
  const String& JoinTable() const { return joinTable_; }
  void SetJoinTable(const String& value) { joinTable_ = value; }
  TdaJoinType JoinType() const { return joinType_; }
  void SetJoinType(TdaJoinType value) { joinType_ = value; }
  const String& OwnerName() const { return ownerName_; }
  void SetOwnerName(const String& value) { ownerName_ = value; }
  const String& SQLAlias() const { return sqlAlias_; }
  void SetSQLAlias(const String& value) { sqlAlias_ = value; }
  const String& TableAlias() const { return tableAlias_; }
  void SetTableAlias(const String& value) { tableAlias_ = value; }
  const String& TableName() const { return tableName_; }

 private:
  String alias_;
  String joinTable_;
  TdaJoinType joinType_ = dajtInner;
  String ownerName_;
  String sqlAlias_;
  String tableAlias_;
  String tableName_;
};
