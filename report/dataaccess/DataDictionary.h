// TppDataDictionary: a site's description of its database for end users, which tables they
// see under which alias, which fields each table offers (alias, type, search, sort and select
// permissions) and which tables join on which fields. The description is itself data, read
// through three report pipelines the site points at its own tables: one row per table, per
// field and per join. Three name maps say which column of each pipeline holds which item, so
// the dictionary tables may use any column names. The data settings name a dictionary by its
// user name; the meta data cache lists tables and fields from it and the query takes joins
// from it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "report/foundation/Communicator.h"

class TppBasicDataSettings;
class TppDataDictionary;
class TppDataPipeline;
class TppField;

// The columns of the table pipeline. Each map names, per item, the pipeline column holding
// it; by default the item's own name.
class TppTableFieldNames : public TPersistent {
  KOVAR_CLASS(TppTableFieldNames, TPersistent)
  using OwnerType = TppDataDictionary;

  explicit TppTableFieldNames(TppDataDictionary* aDictionary = nullptr) : dictionary_(aDictionary) {}

  static void Publish(TPublisher<TppTableFieldNames>& p);

  TppDataDictionary* DataDictionary() const { return dictionary_; }
  const String& TableName() const { return tableName_; }
  void SetTableName(const String& value) { tableName_ = value; }
  const String& TableAlias() const { return tableAlias_; }
  void SetTableAlias(const String& value) { tableAlias_ = value; }

  // Copies every column name of another table map; anything else is refused.
  void Assign(TPersistent* Source) override;

 private:
  TppDataDictionary* dictionary_;
  String tableName_ = "TableName";
  String tableAlias_ = "TableAlias";
};

// The columns of the field pipeline.
class TppFieldFieldNames : public TPersistent {
  KOVAR_CLASS(TppFieldFieldNames, TPersistent)
  using OwnerType = TppDataDictionary;

  explicit TppFieldFieldNames(TppDataDictionary* aDictionary = nullptr) : dictionary_(aDictionary) {}

  static void Publish(TPublisher<TppFieldFieldNames>& p);

  TppDataDictionary* DataDictionary() const { return dictionary_; }
  const String& AutoSearch() const { return autoSearch_; }
  void SetAutoSearch(const String& value) { autoSearch_ = value; }
  const String& DataType() const { return dataType_; }
  void SetDataType(const String& value) { dataType_ = value; }
  const String& FieldAlias() const { return fieldAlias_; }
  void SetFieldAlias(const String& value) { fieldAlias_ = value; }
  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& value) { fieldName_ = value; }
  const String& Mandatory() const { return mandatory_; }
  void SetMandatory(const String& value) { mandatory_ = value; }
  const String& Searchable() const { return searchable_; }
  void SetSearchable(const String& value) { searchable_ = value; }
  const String& Selectable() const { return selectable_; }
  void SetSelectable(const String& value) { selectable_ = value; }
  const String& Sortable() const { return sortable_; }
  void SetSortable(const String& value) { sortable_ = value; }
  const String& TableName() const { return tableName_; }
  void SetTableName(const String& value) { tableName_ = value; }

  void Assign(TPersistent* Source) override;

 private:
  TppDataDictionary* dictionary_;
  String autoSearch_ = "AutoSearch";
  String dataType_ = "DataType";
  String fieldAlias_ = "FieldAlias";
  String fieldName_ = "FieldName";
  String mandatory_ = "Mandatory";
  String searchable_ = "Searchable";
  String selectable_ = "Selectable";
  String sortable_ = "Sortable";
  String tableName_ = "TableName";
};

// The columns of the join pipeline.
class TppJoinFieldNames : public TPersistent {
  KOVAR_CLASS(TppJoinFieldNames, TPersistent)
  using OwnerType = TppDataDictionary;

  explicit TppJoinFieldNames(TppDataDictionary* aDictionary = nullptr) : dictionary_(aDictionary) {}

  static void Publish(TPublisher<TppJoinFieldNames>& p);

  TppDataDictionary* DataDictionary() const { return dictionary_; }
  const String& TableName1() const { return tableName1_; }
  void SetTableName1(const String& value) { tableName1_ = value; }
  const String& TableName2() const { return tableName2_; }
  void SetTableName2(const String& value) { tableName2_ = value; }
  const String& JoinType() const { return joinType_; }
  void SetJoinType(const String& value) { joinType_ = value; }
  const String& FieldNames1() const { return fieldNames1_; }
  void SetFieldNames1(const String& value) { fieldNames1_ = value; }
  const String& FieldNames2() const { return fieldNames2_; }
  void SetFieldNames2(const String& value) { fieldNames2_ = value; }
  const String& Operators() const { return operators_; }
  void SetOperators(const String& value) { operators_ = value; }

  void Assign(TPersistent* Source) override;

 private:
  TppDataDictionary* dictionary_;
  String tableName1_ = "TableName1";
  String tableName2_ = "TableName2";
  String joinType_ = "JoinType";
  String fieldNames1_ = "FieldNames1";
  String fieldNames2_ = "FieldNames2";
  String operators_ = "Operators";
};

class TppDataDictionary : public TppCommunicator {
  KOVAR_CLASS(TppDataDictionary, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppDataDictionary(TComponent* AOwner);
  ~TppDataDictionary() override;

  static void Publish(TPublisher<TppDataDictionary>& p);

  // ---- switches ----
  // The query designer may join tables the dictionary does not join.
  bool AllowManualJoins() const { return allowManualJoins_; }
  void SetAllowManualJoins(bool value) { allowManualJoins_ = value; }
  // Tables are joined from the join pipeline; follows the join pipeline outside loading.
  bool AutoJoin() const { return autoJoin_; }
  void SetAutoJoin(bool value) { autoJoin_ = value; }
  // Tables are looked up as owner.table instead of by the table name alone.
  bool UseTableOwnerName() const { return useTableOwnerName_; }
  void SetUseTableOwnerName(bool value) { useTableOwnerName_ = value; }
  // Fields the database lacks are dropped from a table's fields.
  bool ValidateFieldNames() const { return validateFieldNames_; }
  void SetValidateFieldNames(bool value) { validateFieldNames_ = value; }
  // Tables the database lacks are dropped from the table list.
  bool ValidateTableNames() const { return validateTableNames_; }
  void SetValidateTableNames(bool value) { validateTableNames_ = value; }

  // ---- owned settings and column maps (the setters copy) ----
  // The session and database the dictionary tables were built for.
  TppBasicDataSettings* BuilderSettings() const { return builderSettings_.get(); }
  void SetBuilderSettings(TppBasicDataSettings* value);
  TppTableFieldNames* TableFieldNames() const { return tableFieldNames_.get(); }
  void SetTableFieldNames(TppTableFieldNames* value);
  TppFieldFieldNames* FieldFieldNames() const { return fieldFieldNames_.get(); }
  void SetFieldFieldNames(TppFieldFieldNames* value);
  TppJoinFieldNames* JoinFieldNames() const { return joinFieldNames_.get(); }
  void SetJoinFieldNames(TppJoinFieldNames* value);

  // ---- pipelines, linked both ways: a freed pipeline is forgotten ----
  TppDataPipeline* TablePipeline() const { return tablePipeline_; }
  void SetTablePipeline(TppDataPipeline* value);
  TppDataPipeline* FieldPipeline() const { return fieldPipeline_; }
  void SetFieldPipeline(TppDataPipeline* value);
  TppDataPipeline* JoinPipeline() const { return joinPipeline_; }
  // Outside reading and loading also switches AutoJoin on for a pipeline and off for none.
  void SetJoinPipeline(TppDataPipeline* value);

  // ---- tables and fields ----
  // The described tables' names and aliases, in the same order; both lists are cleared first.
  // The pipelines are read anew on every request, except the current table's fields, which are kept
  // as unowned TppField objects until the table changes; a pipeline that does not open, or opens
  // without data, reads as empty. A flag column counts as true for a text beginning with "T" and
  // for a real Boolean column that is true; a type name that is no data type gives dtNotKnown.
  virtual void GetTables(TStrings& aNames, TStrings& aAliases);
  // The alias of the table of that name (ignoring case); empty when not described.
  void GetTableAlias(const String& aTableName, String& aAlias);
  // Makes the table of that name the one whose fields GetField gives; without
  // UseTableOwnerName an owner part is dropped ("owner.table" selects "table").
  virtual void SetCurrentTable(const String& aTableName);
  const String& CurrentTableName() const { return currentTableName_; }
  const String& CurrentTableAlias() const { return currentTableAlias_; }
  // The current table's field descriptions, read on first use; they stay the dictionary's.
  virtual int GetFieldCount();
  // Nullptr outside the range.
  virtual TppField* GetField(int aIndex);

  // ---- joins ----
  // The first join row stored as (table 1, table 2), ignoring case: its field lists and
  // operators split at commas and its join type name ("dajtInner" and so on).
  bool FindJoin(const String& aTableName1, const String& aTableName2, String& aJoinType, TStrings& aFieldNames1,
                TStrings& aFieldNames2, TStrings& aOperators);
  // As FindJoin; else a row stored the other way round, with its field lists swapped so that
  // list 1 still holds the fields of table 1.
  bool FindJoinEitherWay(const String& aTableName1, const String& aTableName2, String& aJoinType,
                         TStrings& aFieldNames1, TStrings& aFieldNames2, TStrings& aOperators);
  // Every join row's two table names; both lists are cleared first.
  void GetJoinTablePairs(TStrings& aTableNames1, TStrings& aTableNames2);

  // Settings, column maps and pipelines of another dictionary; the field cache and the current
  // table are cleared.
  void Assign(TPersistent* Source) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  // Set and active, or opening without an error.
  static bool IsUsable(TppDataPipeline* aPipeline);
  void LinkPipeline(TppDataPipeline*& aField, TppDataPipeline* aValue);
  void FreeFields();
  void LoadFields();
  // Walks the join pipeline for a row stored as (first, second).
  bool FindJoinRow(const String& aFirst, const String& aSecond, bool aSwapped, String& aJoinType,
                   TStrings& aFieldNames1, TStrings& aFieldNames2, TStrings& aOperators);

  bool fieldsLoaded_ = false;
  bool allowManualJoins_ = false;
  bool autoJoin_ = false;
  std::unique_ptr<TppBasicDataSettings> builderSettings_;
  std::unique_ptr<TppFieldFieldNames> fieldFieldNames_;
  // Key: upper-cased table name followed by the upper-cased field name.
  std::vector<std::pair<String, std::unique_ptr<TppField>>> fieldCache_;
  TppDataPipeline* fieldPipeline_ = nullptr;
  String currentTableAlias_;
  std::unique_ptr<TppJoinFieldNames> joinFieldNames_;
  TppDataPipeline* joinPipeline_ = nullptr;
  std::unique_ptr<TppTableFieldNames> tableFieldNames_;
  String currentTableName_;
  TppDataPipeline* tablePipeline_ = nullptr;
  bool useTableOwnerName_ = false;
  bool validateFieldNames_ = true;
  bool validateTableNames_ = true;
};
