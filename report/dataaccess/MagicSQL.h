// TdaMagicSQL: a detail query rewritten so that its rows come out in the order the report's
// master and detail pipelines walk together, restricted to the details of the master rows the
// master query returns. It copies the detail query, joins in the tables of every master up the
// chain that restricts its rows, carries their criteria over, leads the select list with the
// masters' link and sort fields and orders by them. The magic links it records pair a column of
// the master's dataset with a column of the rewritten one, from which the data view builds its
// pipeline's master field links.
//
// TdaMagicSQL is a query of its own, owned by the detail query as a component and made on the first
// GetDataSetSQL; every request rebuilds it from scratch between the detail's events 51 and 52. It
// reads the detail and its masters and never changes them, so an error that aborts a build leaves
// the detail as it was. Table aliases of the copied queries go through the alias manager under each
// query's name, so every query of the chain must have a name of its own. A calculation's expression
// follows its tables to their new aliases only where an alias stands as a table qualifier, a whole
// word before ".", outside quoted texts and names; "count" and 'o.x' stay as they are for a table
// aliased o. The rewritten text orders by the link fields first, so a detail TppDBPipeline over it,
// with one TppMasterFieldLink per magic link (GetLinkFieldNames: master column, detail column),
// walks its master's rows in step and gives each exactly its own.
#pragma once

#include <memory>
#include <vector>

#include "report/dataaccess/SQL.h"

class TdaMagicSQL;

class TdaMagicLink {
 public:
  TdaMagicLink(const TdaField* aMasterField, TdaField* aDetailField, bool aAscending, bool aResolve);

  bool Ascending() const { return ascending_; }
  bool ResolveMasterName() const { return resolve_; }
  // A copy of the master-side field; its SQLFieldName is the master dataset's column.
  TdaField* MasterField() const { return masterField_.get(); }
  TdaField* DetailField() const { return detailField_; }

 private:
  bool ascending_;
  bool resolve_;
  std::unique_ptr<TdaField> masterField_;
  TdaField* detailField_;
};

class TdaMagicLinks {
 public:
  explicit TdaMagicLinks(TdaMagicSQL* aMagicSQL) : magicSQL_(aMagicSQL) {}

  void Add(const TdaField* aMasterField, TdaField* aDetailField, bool aAscending, bool aResolve);
  int Count() const { return static_cast<int>(links_.size()); }
  TdaMagicLink* Items(int index) const { return links_[static_cast<std::size_t>(index)].get(); }
  void Clear() { links_.clear(); }
  // The master-side names to be resolved become the columns the master's own query gives them.
  void ResolveMasterNames();

 private:
  TdaMagicSQL* magicSQL_;
  std::vector<std::unique_ptr<TdaMagicLink>> links_;
};

class TdaMagicSQL : public TdaSQL {
  KOVAR_CLASS(TdaMagicSQL, TdaSQL)

  // EDataError unless the owner is the query to rewrite.
  explicit TdaMagicSQL(TComponent* AOwner);
  ~TdaMagicSQL() override;

  TdaSQL* Source() const { return source_; }
  // Rebuilds the rewritten query from the source; its text is MagicText().
  virtual bool Build();
  TStringList* MagicText() const { return magicText_.get(); }
  int FieldCount() const { return fieldCount_; }
  int MagicLinkCount() const { return magicLinks_ ? magicLinks_->Count() : 0; }
  TdaMagicLinks* MagicLinks() const { return magicLinks_.get(); }
  // EDataError before the first build.
  bool GetLinkFieldNames(int aIndex, String& aMasterFieldName, String& aDetailFieldName, bool& aAscending) const;

  // The first select field with that table SQL alias and field name, compared without case.
  TdaField* MagicFieldLookup(const String& aTableSQLAlias, const String& aFieldName) const;

 private:
  void Gather(TdaSQL* aQuery, TdaSQL* aDetail);
  void GetSelectTables(TdaSQL* aQuery, TdaSQL* aDetail);
  void AddMagicTableJoin(TdaTable* aMasterTable, TdaTable* aDetailTable, TdaField* aMasterField,
                         TdaField* aDetailField, TdaJoinOperatorType aOperator);
  void CopySourceItems(TdaSQL* aSource);
  void AddMiddleMasterFields(TdaSQL* aQuery, TdaSQL* aDetail);
  void AddMasterLinkFields(TdaSQL* aQuery, TdaSQL* aDetail);
  TdaField* AddMagicField(TdaTable* aTable, TdaField* aField);
  void OrderByLinkFields(TdaSQL* aQuery, bool aMasterSide);
  void OrderByDetailLinks(TdaSQL* aQuery);
  void AddMasterOrderBy(TdaSQL* aQuery);
  void RemapExpression(TdaSQL* aQuery, TdaCalculation* aCalculation);
  bool NeedsJoining(TdaSQL* aQuery) const;
  bool Ordered(const TdaField* aField) const;
  String MappedAlias(TdaSQL* aQuery, const String& aAlias) const;
  TdaTable* MappedTable(TdaSQL* aQuery, const String& aAlias) const;
  bool HasGroupByField(const TdaField* aField) const;
  TdaField* NewItem(TdaField* aSource, Integer aChildType, TdaSQL* aQuery);

  TdaSQL* source_ = nullptr;
  int fieldCount_ = 0;
  std::unique_ptr<TdaMagicLinks> magicLinks_;
  std::unique_ptr<TStringList> magicText_;
};

// Replaces aAlias where it stands as a table qualifier (a whole identifier followed by "."),
// outside quoted literals and identifiers; false when nothing changed.
bool daReplaceTableQualifier(String& aExpression, const String& aAlias, const String& aNewAlias);
