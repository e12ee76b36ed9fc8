// The rewriting of a detail query for its master's pipeline: the chain of masters is gathered
// from the top down, each master's tables, criteria and sort fields joined in where they restrict
// the rows, then the detail's own items copied under their new table aliases.
#include "report/dataaccess/MagicSQL.h"

#include <cctype>

#include "platform/runtime/Strings.h"
#include "report/foundation/ReportErrors.h"

namespace {

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The text from aFrom past the closing quote (a doubled quote stays inside).
std::size_t SkipQuoted(const String& aText, std::size_t aFrom, char aClose) {
  // The scan starts after the opening quote, so aFrom must stand on that quote.
  std::size_t i = aFrom + 1;
  while (i < aText.size()) {
    if (aText[i] == aClose) {
      if (i + 1 < aText.size() && aText[i + 1] == aClose) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // An unterminated quote runs to the end of the text, so the caller copies the rest unchanged and
  // stops.
  return i;
}

}  // namespace

// Builds the new text beside the old one, so an alias just put in is not scanned again. With a
// replaced by b, a.Qty + data.Qty + 'a.x' becomes b.Qty + data.Qty + 'a.x': only whole words
// count, and quoted parts are copied as they are. The expression is written back only if something
// changed.
bool daReplaceTableQualifier(String& aExpression, const String& aAlias, const String& aNewAlias) {
  if (aAlias.empty()) return false;
  String result;
  bool changed = false;
  std::size_t i = 0;
  const String& text = aExpression;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      const std::size_t end = SkipQuoted(text, i, c == '[' ? ']' : c);
      result += text.substr(i, end - i);
      i = end;
      continue;
    }
    if (IsIdentifierChar(c)) {
      std::size_t end = i;
      while (end < text.size() && IsIdentifierChar(text[end])) ++end;
      const String word = text.substr(i, end - i);
      // A qualifier: a whole word right before ".", not itself after a "." (a column of another table).
      const bool qualifier = end < text.size() && text[end] == '.' && (i == 0 || text[i - 1] != '.');
      if (qualifier && SameText(word, aAlias)) {
        result += aNewAlias;
        changed = true;
      } else {
        result += word;
      }
      i = end;
      continue;
    }
    result += c;
    ++i;
  }
  if (changed) aExpression = result;
  return changed;
}

// ---- TdaMagicLink -----------------------------------------------------------------------------

TdaMagicLink::TdaMagicLink(const TdaField* aMasterField, TdaField* aDetailField, bool aAscending, bool aResolve)
    : ascending_(aAscending),
      resolve_(aResolve),
      masterField_(std::make_unique<TdaField>(nullptr)),
      detailField_(aDetailField) {
  // The master field is a copy owned by this link, so ResolveMasterNames can overwrite it without
  // touching the query it came from. The detail field is only pointed to and stays with its owner.
  if (aMasterField) masterField_->Assign(const_cast<TdaField*>(aMasterField));
  // The plain field name stands in until ResolveMasterNames finds the real column name, and it
  // remains if no column is found.
  if (aResolve && aMasterField) masterField_->SetSQLFieldName(aMasterField->FieldName());
}

void TdaMagicLinks::Add(const TdaField* aMasterField, TdaField* aDetailField, bool aAscending, bool aResolve) {
  links_.push_back(std::make_unique<TdaMagicLink>(aMasterField, aDetailField, aAscending, aResolve));
}

// Only links added with the resolve flag take part. Their names are looked up in a temporary copy
// of the master, and fields the master does not select are added to that copy alone, so the master
// query itself gains no columns.
void TdaMagicLinks::ResolveMasterNames() {
  std::vector<TdaField*> fields;
  for (const auto& link : links_)
    if (link->ResolveMasterName()) fields.push_back(link->MasterField());
  TdaSQL* master = magicSQL_->MasterSQL();
  if (fields.empty() || !master) return;
  // A plain copy of the master, not built: its select list names the master's columns.
  TdaMagicSQL copy(master);
  copy.Assign(master);
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    TdaField* column = copy.MagicFieldLookup((*field)->TableSQLAlias(), (*field)->FieldName());
    if (!column)
      column = copy.AddSelectFieldByName(copy.FindTableBySQLAlias((*field)->TableSQLAlias()), (*field)->FieldName());
    // The column belongs to the temporary copy and goes away with it, so its contents are copied
    // into the link's field.
    if (column) (*field)->Assign(column);
  }
}

// ---- TdaMagicSQL ------------------------------------------------------------------------------

TdaMagicSQL::TdaMagicSQL(TComponent* AOwner) : TdaSQL(AOwner), source_(dynamic_cast<TdaSQL*>(AOwner)) {
  // The owner is also the query that Build reads from, so it has to be a query.
  if (!source_) throw EDataError("TdaMagicSQL.Create: Owner must be TdaSQL");
}

TdaMagicSQL::~TdaMagicSQL() = default;

bool TdaMagicSQL::GetLinkFieldNames(int aIndex, String& aMasterFieldName, String& aDetailFieldName,
                                    bool& aAscending) const {
  // The links are created by Build, so asking for names before the first Build raises this error.
  // A link without a detail field gives an empty detail name.
  if (!magicLinks_) throw EDataError("TdaMagicSQL.GetLinkFieldNames: FMagicLinks cannot be nil.");
  TdaMagicLink* link = magicLinks_->Items(aIndex);
  aMasterFieldName = link->MasterField()->SQLFieldName();
  aDetailFieldName = link->DetailField() ? link->DetailField()->SQLFieldName() : String();
  aAscending = link->Ascending();
  return true;
}

// Searches the select fields only, not the calculations, and ignores case in both names. Both the
// alias and the name must match, as one table may occur twice under different aliases.
TdaField* TdaMagicSQL::MagicFieldLookup(const String& aTableSQLAlias, const String& aFieldName) const {
  for (int i = 0; i < SelectFieldCount(); ++i)
    if (SameText(SelectFields(i)->TableSQLAlias(), aTableSQLAlias) &&
        SameText(SelectFields(i)->FieldName(), aFieldName))
      return SelectFields(i);
  return nullptr;
}

// The key is the query's name together with the alias, because two queries of the chain may use
// the same alias for different tables.
String TdaMagicSQL::MappedAlias(TdaSQL* aQuery, const String& aAlias) const {
  return AliasManager() ? AliasManager()->MapAlias(aQuery->Name(), aAlias) : aAlias;
}

TdaTable* TdaMagicSQL::MappedTable(TdaSQL* aQuery, const String& aAlias) const {
  return FindTableBySQLAlias(MappedAlias(aQuery, aAlias));
}

// Tells whether a master has anything the combined statement needs from it: several tables, a
// criterion, or a sort field whose name matches no master field of its own links. One table
// without criteria or sorting gives false; add one sort field to a query without links and it
// gives true.
bool TdaMagicSQL::NeedsJoining(TdaSQL* aQuery) const {
  if (aQuery->SelectedTableCount() > 1 || aQuery->CriteriaCount() > 0) return true;
  for (int i = 0; i < aQuery->OrderByFieldCount(); ++i) {
    bool linkField = false;
    for (int k = 0; k < aQuery->LinkCount() && !linkField; ++k)
      linkField = aQuery->Links(k)->MasterField() &&
                  aQuery->Links(k)->MasterField()->FieldName() == aQuery->OrderByFields(i)->FieldName();
    if (!linkField) return true;
  }
  return false;
}

bool TdaMagicSQL::Ordered(const TdaField* aField) const {
  if (!aField) return false;
  const bool calculation = dynamic_cast<const TdaCalculation*>(aField) != nullptr;
  for (int i = 0; i < OrderByFieldCount(); ++i) {
    TdaField* ordered = OrderByFields(i);
    if (!SameText(ordered->TableName(), aField->TableName())) continue;
    // Calculations are told apart by their SQL field name, other fields by their field name.
    if (calculation ? SameText(ordered->SQLFieldName(), aField->SQLFieldName())
                    : SameText(ordered->FieldName(), aField->FieldName()))
      return true;
  }
  return false;
}

bool TdaMagicSQL::HasGroupByField(const TdaField* aField) const {
  for (int i = 0; i < GroupByFieldCount(); ++i)
    if (GroupByFields(i)->FieldName() == aField->FieldName() &&
        GroupByFields(i)->TableSQLAlias() == aField->TableSQLAlias())
      return true;
  return false;
}

// Copies an item into this query without giving it a parent yet: the caller must set the parent or
// delete the item. Child type and alias are set after Assign, so they replace whatever the
// source's values were.
TdaField* TdaMagicSQL::NewItem(TdaField* aSource, Integer aChildType, TdaSQL* aQuery) {
  TdaField* item = dynamic_cast<TdaCalculation*>(aSource) ? new TdaCalculation(this) : new TdaField(this);
  String name;
  GetUniqueName(item, name);
  item->SetName(name);
  item->Assign(aSource);
  item->SetChildType(aChildType);
  item->SetTableSQLAlias(MappedAlias(aQuery, aSource->TableSQLAlias()));
  return item;
}

// Starts from nothing on each call: old items and aliases go, the source's settings and links are
// copied, then Gather fills the query. The SQL text is taken last, once grouping and sorting are
// settled.
bool TdaMagicSQL::Build() {
  TdaSQL* source = source_;
  ClearAll();
  // The alias entries refer to tables of the previous build, so they are cleared along with them.
  if (AliasManager()) AliasManager()->Clear();
  if (!magicText_) magicText_ = std::make_unique<TStringList>();
  magicText_->Clear();
  SetDatabaseName(source->DatabaseName());
  SetDatabaseType(source->DatabaseType());
  SetCollationType(source->CollationType());
  SetIsCaseSensitive(source->IsCaseSensitive());
  SetSQLType(source->SQLType());
  SetSession(source->Session());
  SetDataDictionary(source->DataDictionary());
  SetDistinct(source->Distinct());
  SetMasterSQL(source->MasterSQL());
  fieldCount_ = 0;
  if (!magicLinks_) magicLinks_ = std::make_unique<TdaMagicLinks>(this);
  magicLinks_->Clear();
  // With highlighting off SetLinkColor returns at once, so the links copied below cannot colour or
  // count fields of the real master query.
  LinkBroker()->HighlightingEnabled = false;
  for (int i = 0; i < source->LinkCount(); ++i) NewChild<TdaSQLLink>(daLinkChildType)->Assign(source->Links(i));
  if (!aliasManager_) aliasManager_ = std::make_unique<TdaTableAliasManager>();

  Gather(source, nullptr);
  // Names can be resolved only now, because Gather is what fills the list of links.
  if (MasterSQL()) magicLinks_->ResolveMasterNames();
  // A grouping without aggregates becomes DISTINCT: selecting City grouped by City turns into
  // SELECT DISTINCT City.
  if (HasGroupBy() && !HasAggregates()) {
    FreeGroupByFields();
    SetDistinct(true);
  }
  magicText_->Assign(SQLText());
  return true;
}

// Calls itself for the master before doing its own work. With A master of B and B master of the
// source C, the work runs A, B, C, so a master's tables and aliases exist when its detail's links
// look for them. A null aDetail marks the source itself.
void TdaMagicSQL::Gather(TdaSQL* aQuery, TdaSQL* aDetail) {
  if (aQuery->MasterSQL()) Gather(aQuery->MasterSQL(), aQuery);
  // The tables come first, since the steps after this one find them through the mapped aliases.
  GetSelectTables(aQuery, aDetail);
  // The source brings all its items, a middle master the fields that links need on both sides, and
  // a top master only the fields its detail links to, and only if it is joined in.
  if (!aDetail) CopySourceItems(aQuery);
  else if (aQuery->MasterSQL()) AddMiddleMasterFields(aQuery, aDetail);
  else if (NeedsJoining(aQuery)) AddMasterLinkFields(aQuery, aDetail);
  // Criteria of every level are collected. A top master left out of the join has none, as a single
  // criterion makes NeedsJoining true.
  for (int i = 0; i < aQuery->CriteriaCount(); ++i) {
    TdaCriteria* from = aQuery->Criteria(i);
    auto* criteria = NewChild<TdaCriteria>(daCriteriaChildType);
    criteria->Assign(from);
    if (criteria->Field() && from->Field())
      criteria->Field()->SetTableSQLAlias(MappedAlias(aQuery, from->Field()->TableSQLAlias()));
  }
  UpdateCriteriaLevels();
  AddMasterOrderBy(aQuery);
  if (aDetail) return;
  // In a grouped statement a plain selected column must be grouped too, and that includes the
  // columns the masters added. The select fields are listed before the first group field is added,
  // so the walk does not depend on changes made meanwhile.
  if (aQuery->MasterHasGroupBy() || HasGroupBy()) {
    std::vector<TdaField*> selected;
    for (int i = 0; i < SelectFieldCount(); ++i) selected.push_back(SelectFields(i));
    for (TdaField* field : selected)
      if (!HasGroupByField(field)) AddGroupByFieldCopy(field);
  }
}

void TdaMagicSQL::GetSelectTables(TdaSQL* aQuery, TdaSQL* aDetail) {
  // Only a top master that needs no joining is left out. Later lookups of its tables then find
  // nothing, which the link loop below allows for.
  if (!(aQuery->MasterSQL() || NeedsJoining(aQuery) || !aDetail)) return;
  // All tables are added before any join is copied, because a join may name a table that stands
  // later in the list.
  for (int i = 0; i < aQuery->SelectedTableCount(); ++i) {
    TdaTable* table = aQuery->SelectedTables(i);
    TdaTable* added = AddTableByName(table->FullName());
    if (!added) throw EDataError("TdaMagicSQL.GetSelectTables: Unable to add table.");
    added->SetJoinType(table->JoinType());
    aliasManager_->Add(aQuery->Name(), table->SQLAlias(), added->SQLAlias(), added);
  }
  for (int i = 0; i < aQuery->SelectedTableCount(); ++i) {
    TdaTable* table = aQuery->SelectedTables(i);
    for (int j = 0; j < table->JoinCount(); ++j) {
      TdaTableJoin* join = table->Joins(j);
      // The own field's side is the table that holds the join, and the other field's side is the
      // one it joins to. Both aliases are mapped, since the originals mean something only inside
      // aQuery.
      const String localAlias = join->OwnField() ? MappedAlias(aQuery, join->OwnField()->TableSQLAlias()) : String();
      TdaTable* local = FindTableBySQLAlias(localAlias);
      if (!local) throw EDataError("TdaMagicSQL.GetSelectTables: Unable to find local table: " + localAlias);
      const String foreignAlias =
          join->OtherField() ? MappedAlias(aQuery, join->OtherField()->TableSQLAlias()) : String();
      TdaTable* foreign = FindTableBySQLAlias(foreignAlias);
      if (!foreign) throw EDataError("TdaMagicSQL.GetSelectTables: Unable to find foreign table: " + foreignAlias);
      AddMagicTableJoin(foreign, local, join->OtherField(), join->OwnField(), join->Operator());
    }
  }
  for (int k = 0; k < aQuery->LinkCount(); ++k) {
    TdaSQLLink* link = aQuery->Links(k);
    if (!link->DetailField() || !link->MasterField()) continue;
    const String detailAlias = AliasManager()->MapAlias(link->DetailSQLName(), link->DetailField()->TableSQLAlias());
    TdaTable* detail = FindTableBySQLAlias(detailAlias);
    if (!detail) throw EDataError("TdaMagicSQL.GetSelectTables: Unable to find detail table: " + detailAlias);
    // A table that stood alone in its query has no join type, but it is now to be joined to a
    // master, so it becomes an inner join.
    if (detail->JoinType() == dajtNone) detail->SetJoinType(dajtInner);
    TdaTable* master =
        FindTableBySQLAlias(AliasManager()->MapAlias(link->MasterSQLName(), link->MasterField()->TableSQLAlias()));
    // A master whose tables were not joined in restricts nothing: the detail's own rows stand.
    if (master && master != detail)
      AddMagicTableJoin(master, detail, link->MasterField(), link->DetailField(), dajoEqual);
  }
}

// The join belongs to the detail table and holds its own copies of both fields. Each copy is moved
// to its table in this query after Assign, which would otherwise leave the original query's table
// names and aliases in the join.
void TdaMagicSQL::AddMagicTableJoin(TdaTable* aMasterTable, TdaTable* aDetailTable, TdaField* aMasterField,
                                    TdaField* aDetailField, TdaJoinOperatorType aOperator) {
  if (!aMasterTable) throw EDataError("TdaMagicSQL.AddMagicTableJoin: aMasterTable cannot be nil.");
  if (!aDetailTable) throw EDataError("TdaMagicSQL.AddMagicTableJoin: aDetailTable cannot be nil.");
  if (!aMasterField) throw EDataError("TdaMagicSQL.AddMagicTableJoin: aMasterField cannot be nil.");
  if (!aDetailField) throw EDataError("TdaMagicSQL.AddMagicTableJoin: aDetailField cannot be nil.");
  auto* join = new TdaTableJoin(aDetailTable);
  join->SetOperator(aOperator);
  join->SetParent(aDetailTable);
  auto side = [&](TdaField* aFrom, TdaTable* aTable, Integer aChildType) {
    auto* field = new TdaField(join);
    field->Assign(aFrom);
    field->SetTableName(aTable->FullName());
    field->SetTableAlias(aTable->TableAlias());
    field->SetTableSQLAlias(aTable->SQLAlias());
    field->SetChildType(aChildType);
    field->SetParent(join);
  };
  side(aMasterField, aMasterTable, daJoinOtherFieldChildType);
  side(aDetailField, aDetailTable, daJoinOwnFieldChildType);
}

// The masters have been gathered already, so the columns they added come first in the select list,
// and fieldCount_ says how many there are. With a count of 2, indexes 0 and 1 are theirs and the
// source's own fields start at 2.
void TdaMagicSQL::CopySourceItems(TdaSQL* aSource) {
  for (int i = 0; i < aSource->SelectFieldCount(); ++i)
    NewItem(aSource->SelectFields(i), daSelectFieldChildType, aSource)->SetParent(this);
  for (int i = 0; i < aSource->CalculationCount(); ++i) {
    auto* calculation =
        static_cast<TdaCalculation*>(NewItem(aSource->Calculations(i), daCalculationChildType, aSource));
    calculation->SetParent(this);
    if (calculation->CalcType() == dacaExpression) RemapExpression(aSource, calculation);
  }
  // The added columns join the source's grouping first, so the master's keys come before the
  // source's own group fields.
  if (aSource->HasGroupBy() && aSource->MasterSQL())
    for (int i = 0; i < fieldCount_ && i < SelectFieldCount(); ++i)
      if (!HasGroupByField(SelectFields(i))) AddGroupByFieldCopy(SelectFields(i));
  for (int i = 0; i < aSource->GroupByFieldCount(); ++i) {
    TdaField* item = NewItem(aSource->GroupByFields(i), daGroupByChildType, aSource);
    // An item without a parent is not part of the query yet, so a duplicate is simply deleted.
    if (HasGroupByField(item)) delete item;
    else item->SetParent(this);
  }
  // Link columns are sorted on before the source's own sort fields, so detail rows that belong to
  // one master row come together. Ordered then keeps a field from being sorted on twice.
  OrderByLinkFields(aSource, true);
  OrderByDetailLinks(aSource);
  for (int i = 0; i < aSource->OrderByFieldCount(); ++i) {
    TdaField* from = aSource->OrderByFields(i);
    if (!Ordered(from)) NewItem(from, daOrderByChildType, aSource)->SetParent(this);
  }
  // These columns got their names before the source's own fields were in the select list, so the
  // names are made again now that the list is filled.
  for (int i = 0; i < fieldCount_ && i < SelectFieldCount(); ++i) {
    String alias;
    MakeSQLFieldAlias(SelectFields(i), alias);
    SelectFields(i)->SetSQLFieldName(alias);
  }
  for (int i = 0; i < CalculationCount(); ++i) {
    String alias;
    MakeSQLFieldAlias(Calculations(i), alias);
    Calculations(i)->SetSQLFieldName(alias);
  }
}

void TdaMagicSQL::RemapExpression(TdaSQL* aQuery, TdaCalculation* aCalculation) {
  String expression = aCalculation->Expression();
  bool changed = false;
  for (int i = 0; i < aQuery->SelectedTableCount(); ++i) {
    const String alias = aQuery->SelectedTables(i)->SQLAlias();
    const String mapped = MappedAlias(aQuery, alias);
    if (SameText(mapped, alias)) continue;
    // The call stands before the || on purpose: the other way round, the first replacement would
    // cause those for the remaining tables to be skipped.
    changed = daReplaceTableQualifier(expression, alias, mapped) || changed;
  }
  if (!changed) return;
  aCalculation->SetExpression(expression);
  aCalculation->ExpressionRewritten = true;
}

void TdaMagicSQL::AddMiddleMasterFields(TdaSQL* aQuery, TdaSQL* aDetail) {
  TdaSQL* master = aQuery->MasterSQL();
  // A top master left out of the join has no tables here, so this query's own link fields stand in
  // for its key. They must be selected before OrderByLinkFields runs, as it looks them up in the
  // select list.
  if (!master->MasterSQL() && !NeedsJoining(master))
    for (int k = 0; k < aQuery->LinkCount(); ++k)
      if (TdaField* field = aQuery->Links(k)->DetailField())
        AddMagicField(MappedTable(aQuery, field->TableSQLAlias()), field);
  AddMasterLinkFields(aQuery, aDetail);
  OrderByLinkFields(aQuery, false);
  for (int k = 0; k < aQuery->LinkCount(); ++k)
    if (TdaField* field = aQuery->Links(k)->DetailField())
      AddMagicField(MappedTable(aQuery, field->TableSQLAlias()), field);
  // Must follow the loop above, which selects the columns this call looks for.
  OrderByDetailLinks(aQuery);
}

// The links belong to aDetail but their master fields come from aQuery, so the aliases are mapped
// through aQuery.
void TdaMagicSQL::AddMasterLinkFields(TdaSQL* aQuery, TdaSQL* aDetail) {
  for (int k = 0; k < aDetail->LinkCount(); ++k)
    if (TdaField* field = aDetail->Links(k)->MasterField())
      AddMagicField(MappedTable(aQuery, field->TableSQLAlias()), field);
}

TdaField* TdaMagicSQL::AddMagicField(TdaTable* aTable, TdaField* aField) {
  // A missing table is a normal case, as when the query's tables were not joined in; callers
  // either ignore the null or test for it.
  if (!aTable || !aField) return nullptr;
  if (MagicFieldLookup(aField->TableSQLAlias(), aField->FieldName()))
    return MagicFieldLookup(aTable->SQLAlias(), aField->FieldName());
  auto* field = new TdaField(this);
  String name;
  GetUniqueName(field, name);
  field->SetName(name);
  field->Assign(aField);
  field->SetChildType(daSelectFieldChildType);
  field->SetTableName(aTable->FullName());
  field->SetTableAlias(aTable->TableAlias());
  field->SetTableSQLAlias(aTable->SQLAlias());
  field->SetParent(this);
  String alias;
  MakeSQLFieldAlias(field, alias);
  field->SetSQLFieldName(alias);
  // CopySourceItems uses this count to tell the added columns at the front from the source's own.
  ++fieldCount_;
  return field;
}

void TdaMagicSQL::OrderByLinkFields(TdaSQL* aQuery, bool aMasterSide) {
  TdaSQL* master = aQuery->MasterSQL();
  // Applies only below a top master that is not joined in. There is no master column to sort on
  // then, so the detail side of the link is used instead.
  if (!master || master->MasterSQL() || NeedsJoining(master)) return;
  for (int k = 0; k < aQuery->LinkCount(); ++k) {
    TdaSQLLink* link = aQuery->Links(k);
    if (!link->DetailField() || !link->MasterField()) continue;
    TdaTable* table = MappedTable(aQuery, link->DetailField()->TableSQLAlias());
    TdaField* column = table ? MagicFieldLookup(table->SQLAlias(), link->DetailField()->FieldName()) : nullptr;
    if (!column || Ordered(column)) continue;
    AddOrderByFieldCopy(column, true);
    // The source records the link's master field, a middle query its own detail field. The name is
    // used as copied, without a later lookup.
    magicLinks_->Add(aMasterSide ? link->MasterField() : link->DetailField(), column, true, false);
  }
}

void TdaMagicSQL::OrderByDetailLinks(TdaSQL* aQuery) {
  for (int k = 0; k < aQuery->LinkCount(); ++k) {
    TdaSQLLink* link = aQuery->Links(k);
    if (!link->DetailField() || !link->MasterField()) continue;
    TdaTable* table = MappedTable(aQuery, link->DetailField()->TableSQLAlias());
    TdaField* column = table ? MagicFieldLookup(table->SQLAlias(), link->DetailField()->FieldName()) : nullptr;
    // A column missing from the select list is passed over, not added. If the master side is
    // sorted on already, the detail side is left out too.
    if (!column || Ordered(column) || Ordered(link->MasterField())) continue;
    AddOrderByFieldCopy(column, true);
    // Only links of a middle query need their master names resolved later; the source's links name
    // their master's column as they stand.
    magicLinks_->Add(link->MasterField(), column, true, aQuery != source_);
  }
}

// Carries a query's sort order into the combined statement, leaving out fields named like a master
// field of its own links. A sort field is looked for among the selected columns, then the
// calculations, and is otherwise added to the select list. If its table was not joined in, it is
// dropped.
void TdaMagicSQL::AddMasterOrderBy(TdaSQL* aQuery) {
  for (int i = 0; i < aQuery->OrderByFieldCount(); ++i) {
    TdaField* field = aQuery->OrderByFields(i);
    bool linkField = false;
    for (int k = 0; k < aQuery->LinkCount() && !linkField; ++k)
      linkField =
          aQuery->Links(k)->MasterField() && aQuery->Links(k)->MasterField()->FieldName() == field->FieldName();
    if (linkField) continue;
    TdaTable* table = MappedTable(aQuery, field->TableSQLAlias());
    TdaField* column = table ? MagicFieldLookup(table->SQLAlias(), field->FieldName()) : nullptr;
    if (!column && table) column = FindCalculationBySQLFieldName(table->TableName(), field->SQLFieldName());
    if (!column) column = AddMagicField(table, field);
    if (!column || Ordered(column)) continue;
    AddOrderByFieldCopy(column, field->Ascending());
    // The same column serves as both sides of the link, and its master name is looked up once
    // everything is gathered. The direction follows the original sort field.
    magicLinks_->Add(column, column, field->Ascending(), true);
  }
}
