// The query's SQL text: the statement built from the model clause by clause, the hand-edited
// text and its fields, and the checks that run a statement through the session.
#include <algorithm>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/Field.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

bool IsOuterJoin(TdaJoinType aJoinType) {
  return aJoinType == dajtOuter || aJoinType == dajtLeftOuter || aJoinType == dajtRightOuter;
}

// Switches empty-result mode on for a scope, and off again however the scope ends.
class TEmptyResultScope {
 public:
  explicit TEmptyResultScope(TdaSQL& aSQL) : sql_(aSQL) { sql_.SetEmptyResultMode(true); }
  ~TEmptyResultScope() { sql_.SetEmptyResultMode(false); }
  TEmptyResultScope(const TEmptyResultScope&) = delete;
  TEmptyResultScope& operator=(const TEmptyResultScope&) = delete;

 private:
  TdaSQL& sql_;
};

}  // namespace

// ---- reading and writing the text ------------------------------------------------------------

TStringList* TdaSQL::SQLText() {
  if (IsStreamingState()) return sqlText_.get();
  if (TextEventsChanged()) sqlTextStale_ = true;
  if (!sqlTextStale_) return sqlText_.get();
  if (editSQLAsText_) BuildFieldsFromSQLText();
  else GenerateSQL();
  sqlTextStale_ = false;
  return sqlText_.get();
}

bool TdaSQL::TextEventsChanged() const {
  const TdaSQLTextEvent* current[] = {&OnGetFromText, &OnGetGroupByText, &OnGetOrderByText, &OnGetSelectText,
                                      &OnGetWhereText};
  for (std::size_t i = 0; i < std::size(current); ++i)
    if (!(*current[i] == builtWith_[i])) return true;
  return false;
}

void TdaSQL::SetEmptyResultMode(bool value) {
  if (emptyResultMode_ == value) return;
  emptyResultMode_ = value;
  sqlTextStale_ = true;
}

// ---- generation --------------------------------------------------------------------------------

void TdaSQL::GenerateSQL() {
  ResolveCalcCriteriaTypes();
  builtWith_[0] = OnGetFromText;
  builtWith_[1] = OnGetGroupByText;
  builtWith_[2] = OnGetOrderByText;
  builtWith_[3] = OnGetSelectText;
  builtWith_[4] = OnGetWhereText;
  sqlText_->Clear();
  SendEventNotify(this, daBeforeGenerateSQLEvent, nullptr);
  BuildSelectClause();
  BuildFromClause();
  BuildWhereJoins();
  BuildWhereClause();
  BuildGroupByClause();
  BuildHavingClause();
  BuildOrderByClause();
  sqlTextStale_ = false;
  SendEventNotify(this, daAfterGenerateSQLEvent, nullptr);
}

void TdaSQL::NewSQLLine(const String& aKeyword, Integer aIndent) {
  sqlText_->Add(aKeyword);
  indent_ = aIndent;
}

void TdaSQL::AppendToSQLText(const String& aText) {
  const int last = sqlText_->Count() - 1;
  if (last < 0) {
    sqlText_->Add(aText);
    return;
  }
  const String line = (*sqlText_)[last];
  if (static_cast<Integer>(line.length() + aText.length()) > WrapWidth)
    sqlText_->Add(String(static_cast<std::size_t>(std::max<Integer>(indent_, 0)), ' ') + aText);
  else
    sqlText_->SetStrings(last, line + aText);
}

void TdaSQL::BuildSelectClause() {
  if (selectFields_.empty() && calculations_.empty()) return;
  if (distinct_) NewSQLLine("SELECT DISTINCT ", 16);
  else NewSQLLine("SELECT ", 7);
  for (int i = 0; i < SelectFieldCount(); ++i) {
    TdaField* field = SelectFields(i);
    String text = field->GetSelectText();
    OnGetSelectText.CallIfAssigned(this, field, text);
    if (i < SelectFieldCount() - 1 || !calculations_.empty()) text += ", ";
    AppendToSQLText(text);
  }
  for (int i = 0; i < CalculationCount(); ++i) {
    String expression = Calculations(i)->Expression();
    bool aliasFound = false;
    StripAlias(expression, aliasFound);
    Calculations(i)->SetExpression(expression);
  }
  for (int i = 0; i < CalculationCount(); ++i) {
    TdaCalculation* calculation = Calculations(i);
    String text = calculation->GetSelectText();
    OnGetSelectText.CallIfAssigned(this, calculation, text);
    if (i < CalculationCount() - 1) text += ", ";
    AppendToSQLText(text);
  }
}

bool TdaSQL::UsesSQL92Chain() const {
  if (SelectedTableCount() < 2) return false;
  if (sqlType_ == sqBDELocal || sqlType_ == sqSQL2) return true;
  // These two have no SQL-89 outer-join notation: without the chain an outer-joined table would
  // be read as a cross product.
  if (databaseType_ != dtADS && databaseType_ != dtMySQL) return false;
  for (int i = 1; i < SelectedTableCount(); ++i)
    if (IsOuterJoin(SelectedTables(i)->JoinType())) return true;
  return false;
}

void TdaSQL::CheckJoinConditions() const {
  // A table after the first without a condition would leave "ON" with nothing after it, or read
  // as a cross product; a program or a stored layout can make one without the join dialog.
  for (int i = 1; i < SelectedTableCount(); ++i) {
    const TdaTable* table = SelectedTables(i);
    if (table->JoinCount() > 0) continue;
    const String name = table->TableAlias().empty() ? table->TableName() : table->TableAlias();
    throw EDataError("TdaSQL.BuildFromClause: The table " + name + " has no join condition.");
  }
}

void TdaSQL::BuildFromClause() {
  if (selectedTables_.empty()) return;
  CheckJoinConditions();
  NewSQLLine("FROM ", 5);
  if (UsesSQL92Chain()) {
    BuildSQL92JoinExpression();
    return;
  }
  for (int i = 0; i < SelectedTableCount(); ++i) {
    TdaTable* table = SelectedTables(i);
    String text = table->FromReference();
    OnGetFromText.CallIfAssigned(this, table, text);
    if (i > 0) text = ", " + text;
    AppendToSQLText(text);
  }
}

void TdaSQL::BuildSQL92JoinExpression() {
  if (IsMSAccess()) AppendToSQLText(String(static_cast<std::size_t>(SelectedTableCount() - 1), '('));
  AppendToSQLText(SelectedTables(0)->FromReference());
  for (int t = 1; t < SelectedTableCount(); ++t) {
    TdaTable* table = SelectedTables(t);
    AppendToSQLText(String(" ") + daJoinKeyword(table->JoinType()) + " " + table->FromReference() + " ON ");
    for (int j = 0; j < table->JoinCount(); ++j) {
      TdaTableJoin* join = table->Joins(j);
      if (!join->OwnField() || !join->OtherField())
        throw EDozudoDeduzuvError(
            "TdaSQL.BuildSQL92JoinExpression: Join field not included in field list of data dictionary.");
      String own;
      String other;
      join->OwnField()->GetSQLName(own);
      join->OtherField()->GetSQLName(other);
      String text = "(" + own + " " + join->OperatorText() + " " + other + ")";
      if (IsMSAccess() && j == table->JoinCount() - 1) text += " )";
      OnGetFromText.CallIfAssigned(this, join, text);
      if (j > 0) text = " AND " + text;
      AppendToSQLText(text);
    }
  }
}

void TdaSQL::BuildWhereJoins() {
  whereWritten_ = false;
  if (emptyResultMode_) {
    NewSQLLine("WHERE ('c' <> 'c' )", indent_);
    whereWritten_ = true;
  }
  const bool sql89 = SelectedTableCount() > 1 && sqlType_ == sqSQL1 && !UsesSQL92Chain();
  if (criteria_.empty() && !sql89) return;
  indent_ = 6;
  if (!sql89) return;
  std::vector<TdaTable*> tables;
  for (int i = 1; i < SelectedTableCount(); ++i)
    if (SelectedTables(i)->JoinType() == dajtInner || (databaseType_ != dtADS && databaseType_ != dtMySQL))
      tables.push_back(SelectedTables(i));
  if (tables.empty()) return;
  bool close = false;
  if (whereWritten_) {
    NewSQLLine("AND (", 6);
    close = true;
  } else {
    NewSQLLine("WHERE ", 6);
    whereWritten_ = true;
  }
  BuildSQL89JoinExpression(tables);
  if (close) AppendToSQLText(")");
}

void TdaSQL::BuildSQL89JoinExpression(const std::vector<TdaTable*>& aTables) {
  for (std::size_t t = 0; t < aTables.size(); ++t) {
    TdaTable* table = aTables[t];
    for (int j = 0; j < table->JoinCount(); ++j) {
      TdaTableJoin* join = table->Joins(j);
      if (!join->OwnField() || !join->OtherField())
        throw EDozudoDeduzuvError(
            "TdaSQL.BuildSQL89JoinExpression: Join field not included in field list of data dictionary.");
      String own;
      String other;
      join->OwnField()->GetSQLName(own);
      join->OtherField()->GetSQLName(other);
      String text = daSQL89JoinCondition(own, join->OperatorText(), other, table->JoinType(), databaseType_);
      OnGetWhereText.CallIfAssigned(this, join, text);
      if (j > 0) text = " AND " + text;
      AppendToSQLText(text);
    }
    if (t + 1 < aTables.size()) AppendToSQLText(" AND ");
  }
}

bool TdaSQL::WritesCondition(int aIndex) const {
  TdaCriteria* criteria = Criteria(aIndex);
  if (!criteria || criteria->CriteriaType() != dacrField) return false;
  if (criteria->Field() && criteria->Field()->ShowAllValues()) return false;
  String text;
  return BuildCriteriaText(criteria, dacrBegin, text);
}

bool TdaSQL::TestsAggregate(int aIndex) const {
  TdaCriteria* criteria = Criteria(aIndex);
  if (!criteria || criteria->CriteriaType() != dacrField) return false;
  auto* calculation = dynamic_cast<TdaCalculation*>(criteria->Field());
  if (!calculation || !criteria->Expression().empty()) return false;
  if (calculation->CalcType() < dacaExpression) return true;
  if (calculation->CalcType() != dacaExpression) return false;
  const String upper = UpperCase(calculation->Expression());
  for (const char* function : {"SUM(", "AVG(", "MIN(", "MAX(", "COUNT("})
    if (upper.find(function) != String::npos) return true;
  return false;
}

void TdaSQL::PlaceCriteria(int aFrom, int aTo, int aWholeFrom, int aWholeTo,
                           std::vector<TdaCriteriaPlace>& aPlaces) const {
  // The entries of one level: an OR, or a condition or a group in parentheses with the NOTs
  // before it.
  struct Unit {
    int From, To;
    bool Or, Split, Active;  // Split: a closed group in parentheses without a NOT
  };
  std::vector<Unit> units;
  for (int i = aFrom; i < aTo;) {
    Unit unit{i, i + 1, false, false, false};
    TdaCriteriaType type = Criteria(i)->CriteriaType();
    if (type == dacrOR) {
      unit.Or = true;
      units.push_back(unit);
      ++i;
      continue;
    }
    int at = i;
    while (at < aTo && Criteria(at)->CriteriaType() == dacrNOT) ++at;
    if (at < aTo && Criteria(at)->CriteriaType() == dacrBegin) {
      int depth = 0;
      int close = aTo;
      for (int k = at; k < aTo; ++k) {
        const TdaCriteriaType inner = Criteria(k)->CriteriaType();
        if (inner == dacrBegin) ++depth;
        else if (inner == dacrEnd && --depth == 0) {
          close = k;
          break;
        }
      }
      // A "(" without its ")" runs to the end and is not split.
      unit.Split = at == i && close < aTo;
      unit.To = std::min(close + 1, aTo);
    } else {
      unit.To = std::min(at + 1, aTo);
    }
    for (int k = unit.From; k < unit.To && !unit.Active; ++k) unit.Active = WritesCondition(k);
    units.push_back(unit);
    i = unit.To;
  }
  auto place = [&](int aGroupFrom, int aGroupTo) {
    bool aggregate = false;
    bool plain = false;
    for (int k = aGroupFrom; k < aGroupTo; ++k) {
      if (!WritesCondition(k)) continue;
      (TestsAggregate(k) ? aggregate : plain) = true;
    }
    const TdaCriteriaPlace where = aggregate && plain ? TdaCriteriaPlace::Mixed
                                   : aggregate        ? TdaCriteriaPlace::Having
                                                      : TdaCriteriaPlace::Where;
    for (int k = aGroupFrom; k < aGroupTo; ++k) aPlaces[static_cast<std::size_t>(k)] = where;
  };
  // An OR with a condition on either side makes the whole level one group, its parentheses
  // included; an OR with nothing on one side is left out of the text and joins nothing.
  std::size_t firstActive = units.size();
  std::size_t lastActive = 0;
  for (std::size_t u = 0; u < units.size(); ++u)
    if (units[u].Active) {
      firstActive = std::min(firstActive, u);
      lastActive = u;
    }
  for (std::size_t u = 0; u < units.size(); ++u)
    if (units[u].Or && firstActive < u && u < lastActive) {
      place(aWholeFrom, aWholeTo);
      return;
    }
  for (const Unit& unit : units) {
    if (unit.Or) continue;  // stays in WHERE, where it joins nothing
    if (unit.Split) {
      // AND within the parentheses as around them: its groups are placed one by one, and the
      // parentheses stay in WHERE, which drops them when all they held went to HAVING.
      PlaceCriteria(unit.From + 1, unit.To - 1, unit.From, unit.To, aPlaces);
      continue;
    }
    place(unit.From, unit.To);
  }
}

std::vector<TdaSQL::TdaCriteriaPlace> TdaSQL::CriteriaPlaces() const {
  std::vector<TdaCriteriaPlace> places(static_cast<std::size_t>(CriteriaCount()), TdaCriteriaPlace::Where);
  PlaceCriteria(0, CriteriaCount(), 0, CriteriaCount(), places);
  return places;
}

bool TdaSQL::IsHavingCriteria(int aIndex) const {
  if (aIndex < 0 || aIndex >= CriteriaCount()) return false;
  return CriteriaPlaces()[static_cast<std::size_t>(aIndex)] == TdaCriteriaPlace::Having;
}

void TdaSQL::BuildWhereClause() { BuildCriteriaClause(false, CriteriaPlaces()); }

void TdaSQL::BuildHavingClause() { BuildCriteriaClause(true, CriteriaPlaces()); }

void TdaSQL::BuildCriteriaClause(bool aHaving, const std::vector<TdaCriteriaPlace>& aPlaces) {
  // Texts of NOT and "(" wait for a condition to follow them: a NOT before ")" or the end, and a
  // group whose conditions were all left out, are dropped instead of written dangling.
  struct Pending {
    TdaCriteria* Criteria;
    String Text;
    TdaCriteriaType LastBefore;
    bool TookOr;
  };
  std::vector<Pending> pending;
  TdaCriteriaType last = dacrBegin;
  TdaCriteriaType lastBeforeOr = dacrBegin;
  bool parenthesisWritten = false;
  bool first = true;
  bool orPending = false;
  bool havingWritten = false;

  auto write = [&](TdaCriteria* criteria, String text) {
    if (aHaving) {
      if (!havingWritten) NewSQLLine("HAVING ", 7);
      havingWritten = true;
    } else if (whereWritten_ && first) {
      AppendToSQLText(" AND (");
      parenthesisWritten = true;
    } else if (!whereWritten_) {
      NewSQLLine("WHERE ", 6);
      whereWritten_ = true;
    }
    first = false;
    OnGetWhereText.CallIfAssigned(this, criteria, text);
    AppendToSQLText(text);
  };
  auto restore = [&](const Pending& item) {
    last = item.LastBefore;
    orPending = item.TookOr;
    if (orPending) {
      lastBeforeOr = last;
      last = dacrOR;
    }
  };
  auto flush = [&]() {
    for (Pending& item : pending) write(item.Criteria, item.Text);
    pending.clear();
  };

  for (int i = 0; i < CriteriaCount(); ++i) {
    TdaCriteria* criteria = Criteria(i);
    if (criteria->Field() && criteria->Field()->ShowAllValues()) continue;
    if ((aPlaces[static_cast<std::size_t>(i)] == TdaCriteriaPlace::Having) != aHaving) continue;
    String text;
    if (!BuildCriteriaText(criteria, last, text)) continue;
    const TdaCriteriaType type = criteria->CriteriaType();
    if (type == dacrOR) {
      if (orPending) continue;
      if (last == dacrField || last == dacrEnd) {
        orPending = true;
        lastBeforeOr = last;
        last = dacrOR;
      }
      continue;
    }
    if (type == dacrEnd) {
      // A NOT or an OR right before ")" has nothing to act on, and a group whose conditions were
      // all left out goes with its parentheses.
      while (!pending.empty() && pending.back().Criteria->CriteriaType() == dacrNOT) {
        restore(pending.back());
        pending.pop_back();
      }
      if (orPending) {
        orPending = false;
        last = lastBeforeOr;
      }
      if (!pending.empty()) {
        restore(pending.back());
        pending.pop_back();
        continue;
      }
      write(criteria, text);
      last = type;
      continue;
    }
    const TdaCriteriaType lastBefore = orPending ? lastBeforeOr : last;
    const bool tookOr = orPending;
    if (orPending) {
      orPending = false;
      text = " OR " + text;
    }
    if (type == dacrNOT || type == dacrBegin) {
      pending.push_back(Pending{criteria, text, lastBefore, tookOr});
      last = type;
      continue;
    }
    flush();
    write(criteria, text);
    last = type;
  }
  if (parenthesisWritten) AppendToSQLText(")");
}

bool TdaSQL::WritesHavingClause() const {
  const std::vector<TdaCriteriaPlace> places = CriteriaPlaces();
  for (int i = 0; i < CriteriaCount(); ++i)
    if (places[static_cast<std::size_t>(i)] == TdaCriteriaPlace::Having && WritesCondition(i)) return true;
  return false;
}

void TdaSQL::BuildGroupByClause() {
  if (groupByFields_.empty()) {
    // A HAVING without GROUP BY (only calculations selected) is standard SQL, which the engine
    // reads; for a database that does not, the rows are made one group by a constant, which
    // over no rows at all gives no row where the standard gives one.
    if (session_ && !session_->TakesHavingWithoutGroupBy(databaseType_) && WritesHavingClause())
      NewSQLLine("GROUP BY NULL", 9);
    return;
  }
  NewSQLLine("GROUP BY ", 9);
  for (int i = 0; i < GroupByFieldCount(); ++i) {
    TdaField* field = GroupByFields(i);
    String text;
    field->GetSQLName(text);
    OnGetGroupByText.CallIfAssigned(this, field, text);
    if (i < GroupByFieldCount() - 1) text += ", ";
    AppendToSQLText(text);
  }
}

void TdaSQL::BuildOrderByClause() {
  if (orderByFields_.empty() || emptyResultMode_) return;
  NewSQLLine("ORDER BY ", 9);
  for (int i = 0; i < OrderByFieldCount(); ++i) {
    TdaField* field = OrderByFields(i);
    String text;
    if (dynamic_cast<TdaCalculation*>(field)) {
      // A calculation is ordered by its place in the select list; one the query no longer has is
      // refused rather than read as another column.
      TdaCalculation* calculation = OrderedCalculation(field);
      if (!calculation)
        throw EDataError("TdaSQL.BuildOrderByClause: The sort item " + field->Alias() +
                         " orders by a calculation the query does not have.");
      const auto at = std::find(calculations_.begin(), calculations_.end(), calculation) - calculations_.begin();
      text = IntToStr(static_cast<Integer>(at) + SelectFieldCount() + 1);
    } else {
      field->GetSQLName(text);
    }
    if (!field->Ascending()) text += " DESC";
    OnGetOrderByText.CallIfAssigned(this, field, text);
    if (i < OrderByFieldCount() - 1) text += ", ";
    AppendToSQLText(text);
  }
}

// ---- checks through the session ---------------------------------------------------------------

void TdaSQL::ShowSQLError(const String& aMessage) {
  ppShowMessageDialog(ppLoadStr(829), ppLoadStr(777) + "\r\n" + "\r\n" + aMessage, mtError, TMsgDlgButtons{mbOK});
}

bool TdaSQL::GetFieldsForSQL(TStrings& aSQL, std::vector<std::unique_ptr<TppField>>& aList) {
  aList.clear();
  // Without a session there is nobody to ask, and nothing the user did wrong.
  if (!session_) return false;
  try {
    std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(session_, this, databaseName_);
    dataSet->GetFieldsForSQL(aList, aSQL);
    return true;
  } catch (const Exception& e) {
    aList.clear();
    ShowSQLError(e.Message());
    return false;
  }
}

void TdaSQL::BuildFieldsFromSQLText() {
  TStringList lines;
  lines.Assign(sqlText_.get());
  ClearAll();
  sqlText_->Assign(&lines);
  sqlTextStale_ = false;
  std::vector<std::unique_ptr<TppField>> columns;
  if (!GetFieldsForSQL(lines, columns)) return;
  assigning_ = true;  // deriving the fields is no change of the query
  for (const auto& column : columns) {
    auto* field = NewChild<TdaField>(daSelectFieldChildType);
    field->SetAlias(column->FieldName());
    field->SetFieldAlias(column->FieldName());
    field->SetFieldName(column->FieldName());
    field->SetSQLFieldName(column->FieldName());
    field->SetDataType(column->DataType());
    field->SetDisplayWidth(column->DisplayWidth());
    field->SetFieldLength(column->FieldLength());
  }
  assigning_ = false;
}

bool TdaSQL::CheckSQL() {
  if (!editSQLAsText_ && !ValidateCriteria()) return false;
  std::vector<std::unique_ptr<TppField>> columns;
  try {
    std::unique_ptr<TdaDataSet> dataSet = CreateDataSet(session_, this, databaseName_);
    if (editSQLAsText_) {
      dataSet->GetFieldsForSQL(columns, *sqlText_);
      return true;
    }
    TEmptyResultScope emptyResult(*this);
    dataSet->GetFieldsForSQL(columns, *SQLText());
    UpdateCalcDataTypes(columns);
    return true;
  } catch (const Exception& e) {
    ShowSQLError(e.Message());
    return false;
  }
}

bool TdaSQL::CheckSQLText(TdaSQL* aSQL, TStrings& aLines) {
  if (!aSQL) return false;
  std::vector<std::unique_ptr<TppField>> columns;
  return aSQL->GetFieldsForSQL(aLines, columns);
}

void TdaSQL::UpdateCalcDataTypes(const std::vector<std::unique_ptr<TppField>>& aFields) {
  for (int i = 0; i < CalculationCount(); ++i) {
    TdaCalculation* calculation = Calculations(i);
    for (const auto& column : aFields)
      if (column && SameText(column->FieldName(), calculation->SQLFieldName())) {
        // Only the type: the column alias the calculation was written with stays.
        calculation->TdaField::SetDataType(column->DataType());
        break;
      }
  }
}

void TdaSQL::ResolveCalcCriteriaTypes() {
  if (!calcCriteriaAdded_) return;
  calcCriteriaAdded_ = false;
  sqlText_->Clear();
  BuildSelectClause();
  BuildFromClause();
  BuildWhereJoins();
  sqlText_->Add(whereWritten_ ? " AND 'c' <> 'c' " : " WHERE 'c' <> 'c' ");
  std::vector<std::unique_ptr<TppField>> columns;
  const bool described = GetFieldsForSQL(*sqlText_, columns);
  sqlText_->Clear();
  if (!described) return;
  for (int i = 0; i < CriteriaCount(); ++i) {
    auto* field = dynamic_cast<TdaCalculation*>(Criteria(i)->Field());
    if (!field) continue;
    const String calcSQL = field->GetCalcSQL();
    for (int c = 0; c < CalculationCount(); ++c) {
      TdaCalculation* calculation = Calculations(c);
      if (!SameText(calculation->SQLFieldName(), field->SQLFieldName()) &&
          !SameText(calculation->GetCalcSQL(), calcSQL))
        continue;
      // The column of that name; the select fields come first, so by place after them.
      const TppField* column = nullptr;
      for (const auto& candidate : columns)
        if (SameText(candidate->FieldName(), calculation->SQLFieldName())) column = candidate.get();
      const std::size_t position = static_cast<std::size_t>(SelectFieldCount() + c);
      if (!column && position < columns.size()) column = columns[position].get();
      if (column) field->TdaField::SetDataType(column->DataType());
      break;
    }
  }
}

// ---- validation ---------------------------------------------------------------------------------

String TdaSQL::CriteriaValueProblem(TdaCriteria* aCriteria) const {
  if (!aCriteria || aCriteria->CriteriaType() != dacrField) return String();
  TdaField* field = aCriteria->Field();
  const TdaCriteriaOperatorType op = aCriteria->Operator();
  if (op == dacoBlank || op == dacoNotBlank) return String();
  if (field && field->ShowAllValues()) return String();
  const String value = aCriteria->GetValue();
  if (field && field->AutoSearch() && value.empty()) return String();
  TStringList parts;
  std::vector<String> values;
  if (op == dacoBetween || op == dacoNotBetween) {
    ppParseCommaList(value, parts);
    if (parts.Count() != 2) return "BETWEEN needs exactly two values.";
  } else if (op == dacoInList || op == dacoNotInList) {
    ppParseCommaList(value, parts);
    if (parts.Count() == 0) return "IN needs at least one value.";
  } else {
    parts.Add(value);
  }
  for (int i = 0; i < parts.Count(); ++i) {
    String literal;
    FormatCriteriaValue(aCriteria, parts[i], literal);
    if (!literal.empty()) continue;
    const TppDataType type = field ? field->DataType() : dtString;
    if (type == dtDate || type == dtDateTime || type == dtTime) return "The value is not a date.";
    if (!ppThousandSeparatorsInPlace(parts[i]))
      return String("The thousands separator \"") + FormatSettings().ThousandSeparator +
             "\" stands where no thousands place is.";
    String number;
    ppFormatNumberText(parts[i], String(), number);
    return number.empty() ? "The value is not a number." : "The value is outside the range of numbers.";
  }
  return String();
}

String TdaSQL::CriteriaProblem() const {
  for (int i = 0; i < CriteriaCount(); ++i) {
    const String problem = CriteriaValueProblem(Criteria(i));
    if (!problem.empty()) return "TdaSQL.ValidateCriteria: " + CriteriaDisplayText(Criteria(i)) + ": " + problem;
  }
  // A total is tested after the rows are grouped, a field before: one OR or NOT over both has
  // no clause to stand in.
  const std::vector<TdaCriteriaPlace> places = CriteriaPlaces();
  for (int i = 0; i < CriteriaCount(); ++i)
    if (places[static_cast<std::size_t>(i)] == TdaCriteriaPlace::Mixed && TestsAggregate(i) && WritesCondition(i))
      return "TdaSQL.ValidateCriteria: " + CriteriaDisplayText(Criteria(i)) +
             ": A condition on a calculation cannot share an OR or a NOT with a condition on a field; "
             "join them with AND.";
  return String();
}

bool TdaSQL::ValidateCriteria() {
  const String problem = CriteriaProblem();
  if (problem.empty()) return true;
  ppShowMessageDialog(ppLoadStr(829), ppLoadStr(777) + "\r\n" + "\r\n" + problem, mtError, TMsgDlgButtons{mbOK});
  return false;
}
