// TdaSQL: the persistent model of one query of the data workspace: the tables it reads, the fields
// it selects, its calculations, search criteria, group-by and order-by fields, and the links to a
// master query. It knows no database itself: the session answers the dialect's questions (reserved
// words, date formats, expressions) through the pure functions of report/dataaccess/Dialect.h, the
// meta data describes tables. Every object of the model is a child filed by its ChildType and owned
// by the query.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Colors.h"
#include "platform/runtime/StringList.h"
#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/Dialect.h"
#include "report/dataaccess/Link.h"
#include "report/dataaccess/MetaData.h"
#include "report/dataaccess/Session.h"
#include "report/dataaccess/TableAliasManager.h"
#include "report/dataaccess/Table.h"

class TppDataDictionary;
class TppField;
class TdaMagicSQL;
class TdaSQL;

// A handler that may change the text of one item of a clause.
using TdaSQLTextEvent = TMethodRef<void(TdaSQL* Sender, TObject* aItem, String& aText)>;

inline constexpr Integer daSelectFieldChildType = 0;
// Search condition groups nest at most this deep: the database's parser gives up near 100, and
// the placing of deeper groups would cost time that grows with the square of the depth.
inline constexpr int daMaxCriteriaNesting = 50;
inline constexpr Integer daGroupByChildType = 1;

// What the available lists compare entries by: the table and, for a calculation, its alias, for
// a field, its name, both without case.
String daAvailableEntryKey(const TdaField* aField);

// Sent to the query's event subscribers (the query data view) before and after its text is built.
inline constexpr Integer daBeforeGenerateSQLEvent = 51;
inline constexpr Integer daAfterGenerateSQLEvent = 52;

// The join dialog asks the user how a new table joins an existing one (given by SQL alias) and
// may change the new table's joins; true when the user accepts. The designer library, which has
// the window, registers it at start-up; with none the joins on common field names stand.
using TdaJoinDialogFunction = bool (*)(TdaSQL* aSQL, const String& aExistingSQLAlias, const String& aNewSQLAlias);
// One process-wide pointer: the model may not link the design library that has the window; tests
// set a function of their own.
void daSetJoinDialogFunction(TdaJoinDialogFunction aFunction);
TdaJoinDialogFunction daGetJoinDialogFunction();

// Files every child by its ChildType and class into its own list (select, group-by and order-by
// fields, tables, criteria, calculations, links); a child of another kind stays in the inherited
// list. It owns them as component owner and parent, frees them in ClearAll and its destructor, and
// streams them as sub-children in one fixed order. It answers `IdaSQLOwner` (Child.h) with its own
// members of those names, so the children need not know its class. Dates are read in the process's
// format settings and written with the session's formats and "/" on a copy of the settings, never
// by changing the process's separator; the join notation (daJoinKeyword, daSQL89JoinCondition) and
// the upper-casing of criteria without case (daUpperCaseFunction) are Dialect.h's too.
class TdaSQL : public TppRelative, public IdaSQLOwner {
  KOVAR_CLASS(TdaSQL, TppRelative)

  explicit TdaSQL(TComponent* AOwner);
  ~TdaSQL() override;

  static void Publish(TPublisher<TdaSQL>& p);

  void DefineProperties(TFiler* Filer) override;
  // Copies the model of another query: settings, references and a copy of every child.
  void Assign(TPersistent* Source) override;
  void Loaded() override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  // Unique among the query's own components, which its children are.
  void GetUniqueName(TComponent* aChild, String& aName) override;
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int IndexOfChild(TppRelative* aChild) const override;
  int RemoveChild(TppRelative* aChild) override;

  // ---- references
  TdaSession* Session() const { return session_; }
  void SetSession(TdaSession* aSession);
  TppDataDictionary* DataDictionary() const { return dataDictionary_; }
  void SetDataDictionary(TppDataDictionary* aDataDictionary);
  TdaSQL* MasterSQL() const { return masterSQL_; }
  // Session, dictionary and master query are references, each behind a notify link of its own (two
  // queries may be each other's master), cleared when their object goes. A table that is freed
  // takes the fields, calculations and criteria that read it.
  void SetMasterSQL(TdaSQL* aMasterSQL);
  TClass DataSetClass() const { return dataSetClass_; }

  // ---- state
  bool Modified() const { return modified_; }
  void SetModified();
  void ClearModified() { modified_ = false; }
  // Heard on every change of the model that SetModified records (none while the query is read,
  // written, loaded, copied or destroyed); the query view marks itself out of sync by it.
  std::function<void(TdaSQL* aSQL)> OnModified;
  bool Assigning() const { return assigning_; }
  bool SQLTextStale() const { return sqlTextStale_; }
  void InvalidateAll();

  // ---- collections
  int SelectFieldCount() const { return static_cast<int>(selectFields_.size()); }
  TdaField* SelectFields(int index) const { return static_cast<TdaField*>(At(selectFields_, index)); }
  int GroupByFieldCount() const { return static_cast<int>(groupByFields_.size()); }
  TdaField* GroupByFields(int index) const { return static_cast<TdaField*>(At(groupByFields_, index)); }
  int OrderByFieldCount() const { return static_cast<int>(orderByFields_.size()); }
  TdaField* OrderByFields(int index) const { return static_cast<TdaField*>(At(orderByFields_, index)); }
  int SelectedTableCount() const { return static_cast<int>(selectedTables_.size()); }
  TdaTable* SelectedTables(int index) const { return static_cast<TdaTable*>(At(selectedTables_, index)); }
  int CalculationCount() const { return static_cast<int>(calculations_.size()); }
  TdaCalculation* Calculations(int index) const { return static_cast<TdaCalculation*>(At(calculations_, index)); }
  int CriteriaCount() const { return static_cast<int>(criteria_.size()); }
  TdaCriteria* Criteria(int index) const { return static_cast<TdaCriteria*>(At(criteria_, index)); }
  // Master/detail links; reading one names this query and its master in it.
  int LinkCount() const { return static_cast<int>(links_.size()); }
  TdaSQLLink* Links(int index) const;
  TdaLinkBroker* LinkBroker() const { return linkBroker_.get(); }
  // A link from a field of the master's select list to one of this query's; EDataError when
  // there is no master or either field is not free to link.
  TdaSQLLink* CreateLink(TdaField* aMasterField, TdaField* aDetailField);
  void RemoveLink(TdaSQLLink* aLink);
  // Drops the links the master can no longer serve; true when all stood.
  bool ValidateLinks();
  void ClearLinkColors();
  void SetLinkColors();

  // ---- the text the data view's dataset runs: the hand-edited text, else the rewriting for the
  // master's pipeline, built afresh between events 51 and 52.
  void GetDataSetSQL(TStrings& aLines);
  TdaMagicSQL* GetMagicSQL() const { return magicSQL_; }
  int GetMagicFieldCount() const;
  int MagicLinkCount() const;
  // False without a rewriting.
  bool GetLinkFieldNames(int aIndex, String& aMasterFieldName, String& aDetailFieldName, bool& aAscending) const;

  // A new child of the class, owned by and filed under this query with a unique name.
  template <class T>
  T* NewChild(Integer aChildType) {
    auto* child = new T(this);
    String name;
    GetUniqueName(child, name);
    child->SetName(name);
    child->SetChildType(aChildType);
    child->SetParent(this);
    return child;
  }

  void ClearAll();
  void FreeTables();
  void FreeSelectFields();
  void FreeGroupByFields();
  void FreeOrderByFields();
  void FreeCalculations();
  void FreeCriteria();
  void FreeLinks();
  // Moves an entry within the collection of the child's ChildType.
  void MoveChild(TppRelative* aChild, int aFromIndex, int aToIndex);

  // ---- lookups
  TdaField* FindFieldByAlias(const String& aAlias) const;
  TdaField* FindFieldByName(const String& aFieldName) const;
  TdaField* FindFieldBySQLFieldName(const String& aSQLFieldName) const;
  TdaCalculation* FindCalculationBySQLFieldName(const String& aTableName, const String& aSQLFieldName) const;
  TdaTable* FindTableBySQLAlias(const String& aSQLAlias) const;
  int IndexOfSelectedTable(const String& aFullName) const;

  // ---- questions
  bool HasAggregates() const;
  bool HasGroupBy() const { return !groupByFields_.empty(); }
  bool MasterHasGroupBy() const;
  bool HasAutoSearchCriteria() const;
  bool HasCalculatedOrderBy() const;
  bool IsDetailField(const TdaField* aField) const;
  // False only when a dictionary that joins tables itself forbids the user's own joins.
  bool AllowsManualJoins() const;
  bool SelectFieldsDiffer(const TdaSQL* aOther) const;
  bool CriteriaDiffer(const TdaSQL* aOther) const;
  bool OrderByFieldsDiffer(const TdaSQL* aOther) const;

  // Upgrades a model read from a stream of an older version.
  void ConvertFromVersion(Integer aVersion);
  bool Converted() const { return converted_; }

  // ---- dialect (IdaSQLOwner and the rest of the dialect rules)
  TppDatabaseType DatabaseType() const override { return databaseType_; }
  void SetDatabaseType(TppDatabaseType value);
  void QuoteIdentifier(String& aText) const override;
  void MakeSQLFieldAlias(TdaField* aField, String& aResult) override;
  // The sort items of a calculation (those with its former column alias) follow its change.
  void CalculationChanged(TdaCalculation* aCalculation, const String& aOldSQLFieldName) override;
  void MakeUniqueSQLFieldAlias(String& aAlias, const String& aCurrentName, Integer aMaxLength) const;
  String MakeTableSQLAlias(const TdaTable* aTable) const;
  String MakeUniqueTableAlias(const TdaTable* aTable) const;
  // One value of the criterion as an SQL literal.
  void FormatCriteriaValue(const TdaCriteria* aCriteria, const String& aValue, String& aResult) const;
  bool IsReservedWord(const String& aWord) const;
  // The session's answers what its database can do; without a session, everything.
  bool TakesJoinType(TdaJoinType aJoinType) const;
  bool OrdersByDataType(TppDataType aDataType) const;
  bool IsSQLExpression(const String& aText) const;
  bool IsADS() const { return databaseType_ == dtADS; }
  bool IsInterBase() const { return databaseType_ == dtInterBase; }
  bool IsMSAccess() const { return databaseType_ == dtMSAccess; }
  bool IsMSSQLServer() const { return databaseType_ == dtMSSQLServer; }
  bool IsSybaseASE() const { return databaseType_ == dtSybaseASE; }
  bool IsSybaseASA() const { return databaseType_ == dtSybaseASA; }
  bool IsOracle() const { return databaseType_ == dtOracle; }
  bool IsApollo() const { return databaseType_ == dtApollo; }

  // ---- criteria
  // A new comparison on a copy of the field (a calculation for a calculation), appended.
  TdaCriteria* AddCriteria(TdaField* aCriteriaField);
  TdaCriteria* InsertCriteria(int aPosition, TdaCriteriaType aCriteriaType);
  bool RemoveCriteria(int aIndex);
  // Encloses the entries in parentheses; false, changing nothing, when there are none or when
  // the group would nest deeper than daMaxCriteriaNesting (GroupingProblem says so).
  bool GroupCriteria(const std::vector<int>& aIndexes);
  String GroupingProblem(const std::vector<int>& aIndexes) const;
  // How many groups deep the criteria nest at most; counted in one pass.
  int CriteriaNesting() const;
  bool UngroupCriteria(const std::vector<int>& aIndexes);
  void UpdateCriteriaLevels();
  // The SQL of one criterion after one of type aLastType; false when it is left out. A value the
  // operator cannot take is written as it comes (ValidateCriteria refuses it before a run).
  // One criterion's SQL; criteria are grouped in parentheses by level. A criterion
  // (`report/dataaccess/Criteria.h`) owns its field and its numbers (TdaNumericValue), which follow
  // its value text lazily.
  bool BuildCriteriaText(TdaCriteria* aCriteria, TdaCriteriaType aLastType, String& aText) const;
  // Refuses, with the error box, a criterion whose value its operator cannot take; true when every
  // criterion that would be written is sound.
  bool ValidateCriteria();
  // The problem of one criterion's value ("BETWEEN needs exactly two values." ...); empty when sound
  // or left out.
  String CriteriaValueProblem(TdaCriteria* aCriteria) const;
  // Whether the text mentions a select or available field by its qualified SQL name.
  bool ValueContainsFieldName(const String& aText);
  String CriteriaDisplayText(const TdaCriteria* aCriteria) const;
  String OperatorDisplayText(const TdaCriteria* aCriteria) const;
  // A new criterion on the available criteria field at the index.
  TdaCriteria* AddCriteria(int aIndex);
  bool CalcCriteriaAdded() const { return calcCriteriaAdded_; }
  void SetCalcCriteriaAdded(bool value) { calcCriteriaAdded_ = value; }

  // ---- published values
  TppCollationType CollationType() const { return collationType_; }
  void SetCollationType(TppCollationType value);
  const String& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const String& value);
  const String& DataPipelineName() const { return dataPipelineName_; }
  void SetDataPipelineName(const String& value);
  bool Distinct() const { return distinct_; }
  void SetDistinct(bool value);
  bool EditSQLAsText() const { return editSQLAsText_; }
  void SetEditSQLAsText(bool value);
  bool IsCaseSensitive() const { return isCaseSensitive_; }
  void SetIsCaseSensitive(bool value);
  bool GroupByFieldsSynced() const { return groupByFieldsSynced_; }
  void SetGroupByFieldsSynced(bool value);
  TColor LinkColor() const { return linkColor_; }
  void SetLinkColor(TColor value) { linkColor_ = value; }
  Integer GetMaxSQLFieldAliasLength();
  void SetMaxSQLFieldAliasLength(Integer value) { maxSQLFieldAliasLength_ = value; }
  bool SkipWhenNoRecords() const { return skipWhenNoRecords_; }
  void SetSkipWhenNoRecords(bool value);
  // The statement: rebuilt from the model (or, for a hand-edited text, its fields derived again)
  // when stale; while the query is being read, the lines as they are.
  // Written by SQLText.cpp between events 51 and 52, which the query data view hears.
  TStringList* SQLText();
  // Hand-edited text: the visual model is dropped and the text becomes the query.
  void SetSQLText(TStrings* aLines);
  TppSQLType SQLType() const { return sqlType_; }
  void SetSQLType(TppSQLType value);
  bool KeepSelectedTablesAvailable = false;
  // 1: the available fields in the meta data's order; other values sort them by alias.
  Integer FieldOrderMode = 1;
  Integer WrapWidth = 50;

  TdaSQLTextEvent OnGetFromText;
  TdaSQLTextEvent OnGetGroupByText;
  TdaSQLTextEvent OnGetOrderByText;
  TdaSQLTextEvent OnGetSelectText;
  TdaSQLTextEvent OnGetWhereText;

  // ---- SQL text
  // Rebuilds the text from the model, between events 51 and 52.
  virtual void GenerateSQL();
  // Appends to the last line, or starts a line at the clause's indent when it would pass the wrap width.
  void AppendToSQLText(const String& aText);
  // While on, the text returns its columns and no rows: "WHERE ('c' <> 'c' )" and no ORDER BY.
  bool EmptyResultMode() const { return emptyResultMode_; }
  void SetEmptyResultMode(bool value);
  // The result columns of the statement, as new fields the caller owns; false, after the error box,
  // when the session refuses it.
  bool GetFieldsForSQL(TStrings& aSQL, std::vector<std::unique_ptr<TppField>>& aList);
  // One select field per result column of the hand-edited text.
  void BuildFieldsFromSQLText();
  // Runs the statement through the session without fetching a row; the calculations take the types
  // of their result columns. False, after the error box, when it fails.
  bool CheckSQL();
  // The same test for lines that are not yet a query's text.
  static bool CheckSQLText(TdaSQL* aSQL, TStrings& aLines);
  void UpdateCalcDataTypes(const std::vector<std::unique_ptr<TppField>>& aFields);
  // Gives criteria on calculations the types of the calculations' result columns.
  void ResolveCalcCriteriaTypes();
  // Which clause each criterion is written in. The criteria split into the groups AND joins at
  // the top (a group in parentheses with no OR of its own splits further); a group that tests an
  // aggregate and nothing else goes to HAVING whole, NOTs, ORs and parentheses included. A group
  // that tests both an aggregate and a field (under one OR or NOT) is Mixed: no clause can hold
  // it, it stays in WHERE and CriteriaProblem refuses it.
  enum class TdaCriteriaPlace { Where, Having, Mixed };
  std::vector<TdaCriteriaPlace> CriteriaPlaces() const;
  bool IsHavingCriteria(int aIndex) const;
  // The first reason the criteria cannot run, in the designer's words: groups nested deeper than
  // daMaxCriteriaNesting, a value its operator cannot take, or an aggregate and a field under
  // one OR or NOT; empty when they can.
  String CriteriaProblem() const;

  // ---- tables and joins
  // A field of the table by name from the meta data; null for a name the table lacks.
  std::unique_ptr<TdaField> CreateFieldForTable(const TdaTable* aTable, const String& aFieldName);
  // Selects available table aIndex, joined to selected table aJoinTo (-1: the last one); null,
  // leaving it available, when the join is refused.
  TdaTable* AddTable(int aIndex, int aJoinTo = -1);
  // A selected table made from a full name, with its aliases and no join conditions.
  TdaTable* AddTableByName(const String& aFullName);
  // Removes the selected table, the tables joined to it and every item that reads them; the
  // entry of the all-tables list the table came from.
  TdaTable* RemoveTable(int aIndex);
  // Joins the new table to the existing one; false when it may not stay.
  bool JoinTables(TdaTable* aExisting, TdaTable* aNew);
  void JoinOnCommonFieldNames(TdaTable* aExisting, TdaTable* aNew);
  void JoinFromDataDictionary(TdaTable* aExisting, TdaTable* aNew);
  // Which tables the data dictionary lets join the selection (with a dictionary that joins).
  void BuildJoinableTables();
  void UpdateJoinableFlags();
  // The selected table a new table joins to; -1 when it may join none.
  int JoinPartnerIndex(const TdaTable* aTable);
  bool ShowJoinDialog(const String& aExistingSQLAlias, const String& aNewSQLAlias);
  // Gives every selected table a fresh SQL alias and maps the joins' fields to it.
  // Upgrading an older layout re-aliases through here, so the join conditions' fields follow their
  // tables to the new aliases as the select fields do.
  void RebuildTableSQLAliases();
  void UpdateFieldForNewTableAlias(TdaField* aField);
  void UpdateFieldsForNewTableAliases();
  TdaTableAliasManager* AliasManager() const { return aliasManager_.get(); }

  // ---- lists derived from the meta data and the model, rebuilt on access when stale. An index
  // outside a list raises the runtime's list index error.
  int AllTableCount();
  TdaTable* AllTables(int aIndex);
  int AvailableTableCount();
  TdaTable* AvailableTables(int aIndex);
  int AvailableFieldCount();
  TdaField* AvailableFields(int aIndex);
  int AvailableSelectFieldCount();
  TdaField* AvailableSelectFields(int aIndex);
  int AvailableGroupByFieldCount();
  TdaField* AvailableGroupByFields(int aIndex);
  int AvailableOrderByFieldCount();
  TdaField* AvailableOrderByFields(int aIndex);
  int AvailableCriteriaFieldCount();
  TdaField* AvailableCriteriaFields(int aIndex);
  int AvailableMasterLinkFieldCount();
  TdaField* AvailableMasterLinkFields(int aIndex);
  int AvailableDetailLinkFieldCount();
  TdaField* AvailableDetailLinkFields(int aIndex);
  int IndexOfAvailableMasterLinkField(const TdaField* aField);
  int IndexOfAvailableDetailLinkField(const TdaField* aField);
  // Marks the derived lists stale; with aFields also the available fields (the selected tables
  // changed), with aAllTables the list of all tables (the database changed).
  void InvalidateLists(bool aFields, bool aAllTables = false);
  // Whether the list of all tables is read again on its next use.
  bool AllTablesStale() const { return allTablesStale_; }

  // ---- editing operations (the query designer's and wizard's moves between the lists)
  TdaField* AddSelectField(int aIndex);
  // The available entry the field goes back to.
  TdaField* RemoveSelectField(int aIndex);
  // "*" adds every field of the table and gives null; a name the table lacks adds nothing.
  TdaField* AddSelectFieldByName(TdaTable* aTable, const String& aFieldName);
  void AddAllFieldsOfTable(TdaTable* aTable);
  TdaField* AddGroupByField(int aIndex);
  // Null, changing nothing, for a selected field while the query aggregates.
  TdaField* RemoveGroupByField(int aIndex);
  TdaField* AddOrderByField(int aIndex);
  TdaField* RemoveOrderByField(int aIndex);
  TdaField* AddGroupByFieldCopy(TdaField* aField);
  TdaField* AddOrderByFieldCopy(TdaField* aField, bool aAscending);
  // A sum over available field aIndex.
  TdaCalculation* AddCalculation(int aIndex);
  // The available field the calculation was made from; null when none.
  TdaField* RemoveCalculation(int aIndex);
  // Link fields for the link broker, owned by the query.
  TdaField* CreateMasterLinkField(int aIndex);
  TdaField* CreateDetailLinkField(int aIndex);
  void RestoreAvailableDetailLinkField(TdaField* aField);
  // 1: the available fields in the meta data's order; any other mode sorts them by alias.
  void SetFieldOrder(Integer aMode);
  // True when no other select field or calculation has the alias; else, with aRename, the
  // alias takes the first free " (n)".
  bool MakeUniqueFieldAlias(TdaField* aField, bool aRename);
  // Every select field becomes a group-by field.
  void SyncGroupByFields();
  // Order-by calculations follow their calculations; those whose calculation went are removed.
  void PruneOrderByCalculations();
  // The calculation a sort item orders by: the one of its column alias, else the one of its
  // table and alias; null when none is.
  TdaCalculation* OrderedCalculation(const TdaField* aOrderByField) const;

  // ---- lists for the designer (texts with the fields as objects)
  void GetCriteriaFieldList(TStrings& aList);
  void GetNumericFieldList(TStrings& aList);
  // New fields of the table the caller frees (FreeStringsObjects).
  void GetTableFieldsByAlias(const TdaTable* aTable, TStrings& aList);
  void GetTableFieldsByName(const TdaTable* aTable, TStrings& aList);
  TdaField* FindAvailableFieldBySQLName(const String& aSQLName);
  // The fields of a table from the meta data, in its order, owned by the caller.
  std::vector<std::unique_ptr<TdaField>> GetTableFields(const TdaTable* aTable);
  std::unique_ptr<TdaField> CreateFieldFromMetaField(const TdaMetaField& aMetaField, const TdaTable* aTable);

  // ---- small helpers of the designer's lists
  // Inserts at the index (at the end past the last entry); the index used.
  static int InsertString(TStrings& aList, int aIndex, const String& aText);
  // The entry whose field has the field's table and name; -1 when none.
  static int IndexOfFieldInStrings(const TdaField* aField, const TStrings& aList);
  static void FreeStringsObjects(TStrings& aList);
  static void FreeListObjects(std::vector<TObject*>& aList);
  // A copy of each object, of its class, named uniquely under aOwner and attached to aParent.
  static void CopyChildren(const std::vector<TppRelative*>& aList, TComponent* aOwner, TppRelative* aParent);

 private:
  void NewSQLLine(const String& aKeyword, Integer aIndent);
  bool UsesSQL92Chain() const;
  void BuildSelectClause();
  // EDataError naming the first table after the first that has no join condition.
  void CheckJoinConditions() const;
  void BuildFromClause();
  void BuildSQL92JoinExpression();
  void BuildWhereJoins();
  void BuildSQL89JoinExpression(const std::vector<TdaTable*>& aTables);
  void BuildWhereClause();
  void BuildHavingClause();
  // Writes the criteria placed in WHERE (Where and Mixed) or in HAVING.
  void BuildCriteriaClause(bool aHaving, const std::vector<TdaCriteriaPlace>& aPlaces);
  // Whether the criterion is a condition the text will hold, and whether it tests an aggregate.
  bool WritesCondition(int aIndex) const;
  bool TestsAggregate(int aIndex) const;
  // Places the entries of one level [aFrom, aTo); a level that ORs goes whole as
  // [aWholeFrom, aWholeTo), the parentheses around it included.
  void PlaceCriteria(int aFrom, int aTo, int aWholeFrom, int aWholeTo, std::vector<TdaCriteriaPlace>& aPlaces) const;
  // Whether a HAVING clause will be written.
  bool WritesHavingClause() const;
  void BuildGroupByClause();
  void BuildOrderByClause();
  bool TextEventsChanged() const;
  void ShowSQLError(const String& aMessage);
  TdaMetaFieldList GetMetaFields(const TdaTable* aTable);
  TdaTable* NewSelectedTable();
  void RemoveTableCascade(TdaTable* aTable, std::vector<TdaTable*>& aVisiting);
  void GroupByFollowUp();
  void CalcTypeChanged(TObject* Sender);
  TdaField* NewFieldFrom(TdaField* aSource, Integer aChildType);
  void EnsureAllTables();
  void EnsureAvailableFields();
  void EnsureAvailableTables();
  void EnsureDerivedLists();
  int IndexOfEntry(const std::vector<TdaField*>& aList, const TdaField* aField) const;
  String SQLNameOf(const TdaField* aField) const;

  static TppRelative* At(const std::vector<TppRelative*>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : nullptr;
  }
  // The collection a child is filed in by its ChildType and class; null for the inherited list.
  std::vector<TppRelative*>* CollectionOf(TppRelative* aChild);
  const std::vector<TppRelative*>* CollectionOf(const TppRelative* aChild) const;
  // The collection that holds the child now, and its index there.
  std::vector<TppRelative*>* FindCollection(TppRelative* aChild, int& aIndex);
  bool InternalState() const;
  bool IsStreamingState() const;
  void FreeAll(std::vector<TppRelative*>& aList);
  // One link object per reference: two queries that reference each other, or one object held
  // twice, would otherwise share one link, and dropping one reference would blind the other.
  class TReferenceLink;
  void MoveReference(TReferenceLink& aLink, TppCommunicator* aOld, TppCommunicator* aNew);
  void ReferenceRemoved(TppCommunicator* aObject);
  // Frees every field, calculation and criterion that reads the table.
  void RemoveTableItems(const TdaTable* aTable);
  void ReAlias();
  TdaReservedWordTest ReservedWordTest() const;

  // The children by kind; the typed accessors cast, which filing by ChildType and class keeps sound.
  std::vector<TppRelative*> selectFields_;
  std::vector<TppRelative*> groupByFields_;
  std::vector<TppRelative*> orderByFields_;
  std::vector<TppRelative*> selectedTables_;
  std::vector<TppRelative*> calculations_;
  std::vector<TppRelative*> criteria_;
  std::vector<TppRelative*> links_;

  // The derived lists. The query owns the all-tables entries and the available fields (in the
  // meta data's order); the others point into them or at its calculations and select fields.
  std::vector<std::unique_ptr<TdaTable>> allTables_;
  std::vector<std::unique_ptr<TdaField>> availableFields_;
  // The available fields in the order the field order mode gives.
  std::vector<TdaField*> availableFieldList_;
  std::vector<TdaTable*> availableTables_;
  std::vector<TdaField*> availableSelectFields_;
  std::vector<TdaField*> availableGroupByFields_;
  std::vector<TdaField*> availableOrderByFields_;
  std::vector<TdaField*> availableCriteriaFields_;
  std::vector<TdaField*> availableMasterLinkFields_;
  std::vector<TdaField*> availableDetailLinkFields_;
  bool allTablesStale_ = true;
  bool availableFieldsStale_ = true;
  bool availableTablesStale_ = true;
  bool derivedListsStale_ = true;
  // Keys of the fields that detail link fields were made from; a link holds each once.
  std::vector<String> detailLinkKeys_;
  bool syncingGroupBy_ = false;

  TppCollationType collationType_ = ctANSI;
  String databaseName_;
  TppDatabaseType databaseType_ = dtOther;
  String dataPipelineName_;
  bool distinct_ = false;
  bool editSQLAsText_ = false;
  bool isCaseSensitive_ = false;
  bool groupByFieldsSynced_ = false;
  TColor linkColor_ = clBlack;
  Integer maxSQLFieldAliasLength_ = 0;
  bool skipWhenNoRecords_ = true;
  std::unique_ptr<TStringList> sqlText_;
  TppSQLType sqlType_ = sqBDELocal;

  std::unique_ptr<TReferenceLink> sessionLink_;
  std::unique_ptr<TReferenceLink> dictionaryLink_;
  std::unique_ptr<TReferenceLink> masterLink_;
  TdaSession* session_ = nullptr;
  TppDataDictionary* dataDictionary_ = nullptr;
  TdaSQL* masterSQL_ = nullptr;
  TClass dataSetClass_ = nullptr;
  bool modified_ = false;
  bool assigning_ = false;
  bool clearing_ = false;
  bool sqlTextStale_ = true;
  bool calcCriteriaAdded_ = false;
  bool converted_ = false;
  bool converting_ = false;
  Integer convertingVersion_ = 0;
  bool emptyResultMode_ = false;
  bool whereWritten_ = false;
  Integer indent_ = 0;
  // The text events the text was last built with: assigning another makes it stale.
  TdaSQLTextEvent builtWith_[5];
  std::unique_ptr<TdaTableAliasManager> aliasManager_;
  std::unique_ptr<TdaLinkBroker> linkBroker_;
  // Owned as a component; made on first use.
  TdaMagicSQL* magicSQL_ = nullptr;

  friend class TdaMagicSQL;
};
