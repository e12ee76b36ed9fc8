// Fields and calculations of a query: their published description, copying and comparing, and
// their texts in SQL and in the designer's lists.
#include "report/dataaccess/Field.h"

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/Dialect.h"
#include "report/foundation/ResourceManager.h"

// ---- TdaField ---------------------------------------------------------------------------------

TdaField::TdaField(TComponent* AOwner) : TdaChild(AOwner) { TdaField::Clear(); }

void TdaField::Publish(TPublisher<TdaField>& p) {
  p.Property("Alias", &TdaField::alias_, &TdaField::SetAlias);
  p.Property("Ascending", &TdaField::ascending_).Default(true);
  p.Property("AutoSearch", &TdaField::autoSearch_).Default(false);
  p.Property("DataType", &TdaField::dataType_, &TdaField::SetDataType).Default(dtString);
  p.Property("DisplayFormat", &TdaField::displayFormat_);
  p.Property("DisplayWidth", &TdaField::displayWidth_);
  p.Property("FieldAlias", &TdaField::fieldAlias_);
  p.Property("FieldName", &TdaField::fieldName_);
  p.Property("FieldLength", &TdaField::fieldLength_);
  p.Property("IsDetail", &TdaField::isDetail_).Default(false);
  p.Property("Linkable", &TdaField::linkable_).Default(true);
  p.Property("Mandatory", &TdaField::mandatory_).Default(false);
  p.Property("Searchable", &TdaField::searchable_).Default(true);
  p.Property("Selectable", &TdaField::selectable_).Default(true);
  p.Property("SelectAll", &TdaField::selectAll_).Default(false);
  p.Property("ShowAllValues", &TdaField::showAllValues_).Default(false);
  p.Property("Sortable", &TdaField::sortable_).Default(true);
  p.Property("SQLFieldName", &TdaField::sqlFieldName_);
  p.Property("TableAlias", &TdaField::tableAlias_);
  p.Property("TableName", &TdaField::tableName_);
  p.Property("TableSQLAlias", &TdaField::tableSQLAlias_);
}

void TdaField::Clear() {
  alias_.clear();
  ascending_ = true;
  autoSearch_ = false;
  dataType_ = dtString;
  displayFormat_.clear();
  displayWidth_ = 0;
  fieldAlias_.clear();
  fieldName_.clear();
  fieldLength_ = 0;
  isDetail_ = false;
  linkable_ = true;
  linkColor_ = 0;
  linkCount_ = 0;
  mandatory_ = false;
  searchable_ = true;
  selectable_ = true;
  selectAll_ = false;
  showAllValues_ = false;
  sortable_ = true;
  sqlFieldName_.clear();
  tableAlias_.clear();
  tableName_.clear();
  tableSQLAlias_.clear();
}

void TdaField::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaField*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  alias_ = source->alias_;
  ascending_ = source->ascending_;
  autoSearch_ = source->autoSearch_;
  dataType_ = source->dataType_;
  displayFormat_ = source->displayFormat_;
  displayWidth_ = source->displayWidth_;
  fieldAlias_ = source->fieldAlias_;
  fieldName_ = source->fieldName_;
  fieldLength_ = source->fieldLength_;
  isDetail_ = source->isDetail_;
  linkable_ = source->linkable_;
  linkColor_ = source->linkColor_;
  linkCount_ = source->linkCount_;
  mandatory_ = source->mandatory_;
  searchable_ = source->searchable_;
  selectable_ = source->selectable_;
  showAllValues_ = source->showAllValues_;
  sortable_ = source->sortable_;
  sqlFieldName_ = source->sqlFieldName_;
  tableAlias_ = source->tableAlias_;
  tableName_ = source->tableName_;
  tableSQLAlias_ = source->tableSQLAlias_;
}

bool TdaField::IsEqual(TdaChild* aChild) const {
  // A field and a calculation over the same column are different select items, so only objects
  // of one class can be equal.
  auto* other = dynamic_cast<TdaField*>(aChild);
  if (!other || other->ClassType() != ClassType()) return false;
  return alias_ == other->alias_ && ascending_ == other->ascending_ && autoSearch_ == other->autoSearch_ &&
         dataType_ == other->dataType_ && displayFormat_ == other->displayFormat_ &&
         displayWidth_ == other->displayWidth_ && fieldAlias_ == other->fieldAlias_ &&
         fieldLength_ == other->fieldLength_ && fieldName_ == other->fieldName_ && mandatory_ == other->mandatory_ &&
         selectable_ == other->selectable_ && searchable_ == other->searchable_ &&
         showAllValues_ == other->showAllValues_ && sortable_ == other->sortable_ &&
         sqlFieldName_ == other->sqlFieldName_ && tableAlias_ == other->tableAlias_ &&
         tableName_ == other->tableName_ && tableSQLAlias_ == other->tableSQLAlias_;
}

void TdaField::SetAlias(const String& aAlias) { alias_ = aAlias; }

void TdaField::SetDataType(TppDataType aDataType) {
  dataType_ = aDataType;
  switch (aDataType) {
    case dtVariant:
    case dtBLOB:
    case dtMemo:
    case dtGraphic:
    case dtNotKnown:
      linkable_ = false;
      break;
    default:
      linkable_ = true;
  }
}

String TdaField::DisplaySuffix() const {
  if (ChildType() == daOrderByChildType && !ascending_) return "(" + ppLoadStr(752) + ")";
  return String();
}

String TdaField::GetDisplayText() const { return tableAlias_ + "." + fieldAlias_ + " " + DisplaySuffix(); }

void TdaField::GetSQLName(String& aSQLName) const {
  if (tableSQLAlias_.empty() || fieldName_.empty()) return;
  String table = tableSQLAlias_;
  String field = fieldName_;
  if (IdaSQLOwner* sql = GetSQL()) {
    sql->QuoteIdentifier(table);
    sql->QuoteIdentifier(field);
  }
  aSQLName = table + "." + field;
}

TppDatabaseType TdaField::OwnerDatabaseType() const {
  IdaSQLOwner* sql = GetSQL();
  return sql ? sql->DatabaseType() : dtOther;
}

String TdaField::AliasPart(const String& aAliasWord, bool aAlways) const {
  // Compared with case: a column alias that differs from the name only in case is still written.
  if (sqlFieldName_.empty() || (!aAlways && sqlFieldName_ == fieldName_)) return String();
  // An alias the grammar would not read bare (one that begins with a digit, as a second "1st"
  // becomes "1st_2") goes in the dialect's quotes, as names do.
  String alias = sqlFieldName_;
  if (IdaSQLOwner* sql = GetSQL()) sql->QuoteIdentifier(alias);
  return aAliasWord + alias;
}

String TdaField::GetSelectText() const {
  if (tableSQLAlias_.empty() || fieldName_.empty()) return String();
  String result;
  GetSQLName(result);
  return result + AliasPart(daSelectFieldAliasWord(OwnerDatabaseType()));
}

// ---- TdaCalculation ---------------------------------------------------------------------------

TdaCalculation::TdaCalculation(TComponent* AOwner) : TdaField(AOwner) {
  SetChildType(daCalculationChildType);
  TdaCalculation::Clear();
}

void TdaCalculation::Publish(TPublisher<TdaCalculation>& p) {
  // A new calculation sums, yet dacaUnknown is the stream default: a stream without CalcType
  // therefore reads as a sum.
  p.Property("CalcType", &TdaCalculation::calcType_, &TdaCalculation::SetCalcType).Default(dacaUnknown);
  p.Property("Expression", &TdaCalculation::expression_);
}

void TdaCalculation::Clear() {
  inherited::Clear();
  linkable_ = false;
  calcType_ = dacaSum;
  expression_.clear();
  ExpressionRewritten = false;
}

void TdaCalculation::Assign(TPersistent* Source) {
  const String old = sqlFieldName_;
  inherited::Assign(Source);
  linkable_ = false;
  if (auto* source = dynamic_cast<TdaCalculation*>(Source)) {
    calcType_ = source->calcType_;
    expression_ = source->expression_;
  }
  TellChanged(old);
}

bool TdaCalculation::IsEqual(TdaChild* aChild) const {
  if (!inherited::IsEqual(aChild)) return false;
  auto* other = static_cast<TdaCalculation*>(aChild);  // same class, checked above
  return calcType_ == other->calcType_ && expression_ == other->expression_;
}

void TdaCalculation::SetAlias(const String& aAlias) {
  inherited::SetAlias(aAlias);
  // The stored column alias is read after the alias; recomputing it now would make a calculation
  // stored without one read back with one.
  if (!IsStreaming()) RefreshSQLFieldName();
}

void TdaCalculation::SetDataType(TppDataType aDataType) {
  inherited::SetDataType(aDataType);
  linkable_ = false;
  if (!IsStreaming()) RefreshSQLFieldName();
}

void TdaCalculation::TellChanged(const String& aOldSQLFieldName) {
  if (IsStreaming() || aOldSQLFieldName.empty()) return;
  if (IdaSQLOwner* sql = GetSQL()) sql->CalculationChanged(this, aOldSQLFieldName);
}

void TdaCalculation::Loaded() {
  inherited::Loaded();
  linkable_ = false;
}

void TdaCalculation::SetCalcType(TdaCalcType value) {
  // A total's column named after what it computed is named after what it computes now (a count
  // is no SUM_...); a name of its own, and an expression's, stays. The sort and criteria on it follow either way.
  const auto total = [](TdaCalcType aType) { return aType != dacaExpression && aType != dacaUnknown; };
  IdaSQLOwner* sql = IsStreaming() || !total(calcType_) || !total(value) ? nullptr : GetSQL();
  String generated;
  if (sql) sql->MakeSQLFieldAlias(this, generated);
  calcType_ = value;
  if (IsStreaming()) return;
  OnCalcTypeChange.CallIfAssigned(this);
  if (sql && !sqlFieldName_.empty() && generated == sqlFieldName_) RefreshSQLFieldName();
  else TellChanged(sqlFieldName_);
}

String TdaCalculation::CalcSQLOf(const String& aSQLName) const {
  switch (calcType_) {
    case dacaAvg: return "AVG(" + aSQLName + ")";
    case dacaCount: return "COUNT(*)";
    case dacaMax: return "MAX(" + aSQLName + ")";
    case dacaMin: return "MIN(" + aSQLName + ")";
    case dacaSum: return "SUM(" + aSQLName + ")";
    case dacaExpression: return expression_;
    case dacaUnknown: break;
  }
  return aSQLName;
}

String TdaCalculation::GetCalcSQL() const {
  String sqlName;
  GetSQLName(sqlName);
  return CalcSQLOf(sqlName);
}

String TdaCalculation::GetSelectText() const {
  // An expression's column is named by its text unless an alias names it, even one that equals
  // the field's name.
  return GetCalcSQL() + AliasPart(daCalculationAliasWord(OwnerDatabaseType()), true);
}

void TdaCalculation::RefreshSQLFieldName() {
  // A calculation always lives under a query; one that has none yet keeps its column alias.
  IdaSQLOwner* sql = GetSQL();
  if (!sql) return;
  const String old = sqlFieldName_;
  String alias = sqlFieldName_;
  sql->MakeSQLFieldAlias(this, alias);
  sqlFieldName_ = alias;
  TellChanged(old);
}

String TdaCalculation::GetDisplayText() const {
  String text;
  switch (calcType_) {
    case dacaCount: text = ppLoadStr(740) + "(*)"; break;
    case dacaExpression: text = expression_; break;
    default: text = CalcTypeDisplayName(calcType_) + "(" + tableAlias_ + "." + fieldAlias_ + ")";
  }
  return text + " " + DisplaySuffix();
}

// ---- texts ------------------------------------------------------------------------------------

String CalcTypeDisplayName(TdaCalcType aCalcType) {
  switch (aCalcType) {
    case dacaAvg: return ppLoadStr(729);
    case dacaCount: return ppLoadStr(740);
    case dacaMax: return ppLoadStr(787);
    case dacaMin: return ppLoadStr(788);
    case dacaSum: return ppLoadStr(832);
    case dacaExpression: return ppLoadStr(759);
    case dacaUnknown: break;
  }
  return String();
}

String CalcDisplayText(const TdaCalculation* aCalculation) {
  if (!aCalculation) return String();
  switch (aCalculation->CalcType()) {
    case dacaCount: return ppLoadStr(740) + "(*)";
    case dacaExpression: return aCalculation->Expression();
    default: return CalcTypeDisplayName(aCalculation->CalcType()) + "(" + aCalculation->FieldAlias() + ")";
  }
}

void StripAlias(String& aText, bool& aAliasFound) {
  const String upper = UpperCase(aText);
  const int asPos = Pos(" AS ", upper);
  const int castPos = Pos("CAST", upper);
  const bool hasCast = Pos("CAST(", upper) > 0 || Pos("CAST ", upper) > 0;
  aAliasFound = asPos > 0 && (castPos == 0 || castPos > asPos || !hasCast);
  if (aAliasFound) aText.erase(static_cast<std::size_t>(asPos - 1));
}
