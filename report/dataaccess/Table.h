// TdaTable: one table as a query selects it, with its display alias, the alias it has in the SQL
// text and how it is joined to the tables selected before it. Its join conditions are children
// of the table and stream under it.
#pragma once

#include <unordered_set>
#include <vector>

#include "report/dataaccess/Child.h"

class TdaField;

inline constexpr Integer daTableChildType = 5;
inline constexpr Integer daTableJoinChildType = 6;
inline constexpr Integer daJoinOwnFieldChildType = 3;
inline constexpr Integer daJoinOtherFieldChildType = 4;

KOVAR_ENUM_TYPE(TdaJoinOperatorType, dajoEqual, dajoNotEqual, dajoGreaterThan, dajoGreaterThanOrEqualTo, dajoLessThan,
                dajoLessThanOrEqualTo)

// The operator's SQL text ("=", "<>" ...).
String daJoinOperatorText(TdaJoinOperatorType aOperator);
// The operator with that text; dajoEqual for any other text.
TdaJoinOperatorType daParseJoinOperator(const String& aText);
// "Inner", "Full Outer" ... in the current language; empty for dajtNone.
String daJoinTypeDisplayText(TdaJoinType aJoinType);

// One condition joining a table to one selected before it: its own field (of the table that owns
// the join), the other table's field and the comparison. Both fields belong to the join.
class TdaTableJoin : public TdaChild {
  KOVAR_CLASS(TdaTableJoin, TdaChild)

  explicit TdaTableJoin(TComponent* AOwner);
  ~TdaTableJoin() override;

  static void Publish(TPublisher<TdaTableJoin>& p);

  void DefineProperties(TFiler* Filer) override;
  void Assign(TPersistent* Source) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // A field of ChildType 3 replaces the own field, of ChildType 4 the other; others are ignored.
  void AddChild(TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;

  TdaField* OwnField() const { return ownField_; }
  TdaField* OtherField() const { return otherField_; }
  TdaJoinOperatorType Operator() const { return operator_; }
  void SetOperator(TdaJoinOperatorType value) { operator_ = value; }
  String OperatorText() const { return daJoinOperatorText(operator_); }

 private:
  void FreeFields();

  TdaField* otherField_ = nullptr;
  TdaField* ownField_ = nullptr;
  TdaJoinOperatorType operator_ = dajoEqual;
};

class TdaTable : public TdaChild {
  KOVAR_CLASS(TdaTable, TdaChild)

  explicit TdaTable(TComponent* AOwner);
  ~TdaTable() override;

  static void Publish(TPublisher<TdaTable>& p);

  // Copies the names, aliases and join type, and a copy of every join.
  void Assign(TPersistent* Source) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int IndexOfChild(TppRelative* aChild) const override;
  int RemoveChild(TppRelative* aChild) override;
  // All names empty, an inner join, no join conditions.
  void Clear();
  // A table stored without a meta data alias takes its display alias.
  void Loaded() override;

  // Splits "owner.table"; a desktop file name keeps its extension and has no owner.
  void SetTableName(const String& aTableName);
  // Owner "." table, or the table alone.
  String FullName() const;
  // The name the meta data knows the table by: owner and table quoted apart, or the full name quoted.
  String SQLName() const;
  // The table's entry in a FROM clause: name and SQL alias (a desktop file name in double quotes).
  String FromReference() const;

  int JoinCount() const { return static_cast<int>(joins_.size()); }
  TdaTableJoin* Joins(int index) const;
  // A condition joining this table to aOtherTable; a field name the meta data does not know
  // leaves that side empty. Null when the table belongs to no query.
  TdaTableJoin* AddJoin(TdaTable* aOtherTable, const String& aOtherFieldName, const String& aOwnFieldName,
                        TdaJoinOperatorType aOperator);
  void FreeJoins();
  // The SQL alias of the table the first join reaches; empty without joins.
  String JoinedToSQLAlias() const;
  String JoinTypeDisplayText() const { return daJoinTypeDisplayText(joinType_); }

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

  // Whether the table may join the tables selected so far, by the data dictionary's joins.
  bool Joinable() const { return joinable_; }
  void SetJoinable(bool value) { joinable_ = value; }
  // The full names of the tables the data dictionary joins to this one, compared without case.
  void AddJoinableTable(const String& aFullName);
  bool IsJoinableTo(const String& aFullName) const;
  bool HasJoinableTables() const { return !joinableTables_.empty(); }
  void ClearJoinableTables() { joinableTables_.clear(); }

 private:
  std::vector<TdaTableJoin*> joins_;
  String alias_;
  String joinTable_;
  TdaJoinType joinType_ = dajtInner;
  String ownerName_;
  String sqlAlias_;
  String tableAlias_;
  String tableName_;
  bool joinable_ = true;
  std::unordered_set<String> joinableTables_;
};
