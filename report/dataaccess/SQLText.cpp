// The query's SQL text: the statement built from the model clause by clause, the hand-edited
// text and its fields, and the checks that run a statement through the session.
//
// SQLText.cpp writes the statement clause by clause, wrapping at WrapWidth (50) with each clause's
// keyword length as indent. The text is rebuilt only when stale: every change of the model, a new
// session, dictionary or master, switching empty-result mode and assigning another text event mark
// it so; a hand-edited text derives its select fields from the session only then. Where the plain
// rules would write SQL no database takes, the generator differs:
//
// Criteria on aggregates go into a HAVING clause after GROUP BY, by boolean groups
// (CriteriaPlaces): the criteria split into the groups AND joins at the top, and a group in
// parentheses with no OR of its own splits further; a group (a condition with its NOTs, or one with
// an OR or under a NOT) that tests an aggregate and nothing else goes to HAVING whole, with its
// NOTs, ORs and parentheses. A calculation tests an aggregate when its function is one or its
// expression calls one, read by function name and number of arguments as the engine reads them
// (platform/engine/SqlAggregates.h: MAX(a, b) is plain, SUM (x) and TOTAL(x) are totals). A group that tests an aggregate and a field under one OR or NOT has no
// clause to stand in: it stays in WHERE, and CriteriaProblem refuses it naming the cause before
// anything runs (the designer's OK shows that, not the database's words). With no GROUP BY (only
// calculations selected) a HAVING alone is standard SQL, which the engine reads (its rewriter turns
// the condition into a LIMIT of 1 or 0, so over no rows the one row of the aggregates is there when
// the condition holds, as Count = 0 does); for a session that says it does not
// (TakesHavingWithoutGroupBy) the rows are made one group by "GROUP BY NULL", which over no rows
// gives no row.
//
// A calculation's column alias is always written, even one equal to the field's name: without it
// the database names the column after the expression. The engine names a result column as the
// statement does (an alias, or a column under its own name, with letters outside ASCII, blanks or
// quotes), so each column keeps the name the query model gave it.
//
// A calculation is ordered by its place in the select list: the calculation of the sort item's
// column alias, else of its table and alias (OrderedCalculation). A sort item follows its
// calculation: whenever a calculation's function, alias or column alias changes, it tells the query
// (CalculationChanged of IdaSQLOwner) and the sort items that had its former column alias take its
// new description and keep their direction. One that no calculation answers is refused by name
// (EDataError), never read as another column.
//
// Every table after the first needs a join condition; one without (made by a program or read from a
// layout, not through the join dialog) is refused by name before anything is written
// (CheckJoinConditions), in every grammar: no "ON" with nothing after it, no cross product.
//
// A column alias is written through QuoteIdentifier, so one that begins with a digit (a second
// "1st" becomes "1st_2") is in the dialect's quotes for every product; ADS prefixes "cw" when the
// alias is made.
//
// The WHERE clause holds a NOT and an opening parenthesis back until a condition follows: a NOT or
// an OR right before ")" is dropped, and so is a group whose conditions were all left out (with its
// AND or OR). Lists the plain rules write validly keep their text exactly.
//
// With the SQL-89 grammar, ADS and MySQL have no outer-join notation: an outer-joined table makes
// the FROM clause the SQL-92 chain instead of a cross product.
//
// Values an operator cannot take are written as they are (reading the text never raises);
// ValidateCriteria refuses them with the error box before CheckSQL asks the session. A number no
// 8-byte floating-point value holds ("1e999") gives no literal (daIsFiniteNumberText), and is
// refused as "The value is outside the range of numbers.". A thousands separator counts only
// between the integer part's groups of three (ppThousandSeparatorsInPlace): "1,5" is no fifteen,
// and is refused naming the separator.
//
// A column alias shortened to the longest name is cut between characters, never inside one.
//
// Access has no UPPER: a criterion without case leaves its column bare there. The engine's UPPER
// and UCASE fold the code page's letters, so the upper-cased value finds "Émile".
//
// Two select items are equal only when of one class, so a field never equals the sum over it; a
// criterion without case upper-cases the column as well as the value in every grammar (else a
// capitalised value never meets a mixed-case column); a range without two values, an empty list and
// a value the field's type cannot read are refused (ValidateCriteria, an error box) before the
// statement runs, not while its text is written; Sybase ASE's outer-join star stands on the
// preserved side, as the other notations have it; a closing quote inside a quoted identifier is
// doubled; a value mentioning a field counts only fields with a table alias and a name; a stored
// date text with a part that is no date is kept, and such a part counts as 0, never as today; a
// calculation's column alias is not recomputed while it is being read (a stored empty alias stays
// empty), and a calculation read with Linkable set still cannot link. A quote inside a criteria
// value is doubled, so a value cannot end its literal and run on as SQL, and for MySQL, which reads
// a backslash as an escape, so is every backslash; a single quote or a control character in an
// identifier forces it into quotes; a value without case is upper-cased by the Windows-1252 table,
// not ASCII alone; a date for the products that write dates between "#" marks is not quoted as a
// string as well.
#include <algorithm>

#include "platform/engine/SqlAggregates.h"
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
  return SqlCallsAggregate(calculation->Expression());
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
  // Groups nested deeper than that are refused (CriteriaProblem) and not placed: the placing
  // recurses once a level and scans each group's rest again.
  if (CriteriaNesting() > daMaxCriteriaNesting) return places;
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
  if (const int nesting = CriteriaNesting(); nesting > daMaxCriteriaNesting)
    return "The search conditions are grouped " + IntToStr(nesting) + " levels deep; at most " +
           IntToStr(daMaxCriteriaNesting) + " can be run.";
  // The criterion as the search page shows it, without its blanks of alignment.
  auto condition = [this](int i) { return "The search condition \"" + Trim(CriteriaDisplayText(Criteria(i))) + "\" cannot run. "; };
  for (int i = 0; i < CriteriaCount(); ++i) {
    const String problem = CriteriaValueProblem(Criteria(i));
    if (!problem.empty()) return condition(i) + problem;
  }
  // A total is tested after the rows are grouped, a field before: one OR or NOT over both has
  // no clause to stand in.
  const std::vector<TdaCriteriaPlace> places = CriteriaPlaces();
  for (int i = 0; i < CriteriaCount(); ++i)
    if (places[static_cast<std::size_t>(i)] == TdaCriteriaPlace::Mixed && TestsAggregate(i) && WritesCondition(i))
      return condition(i) + "A condition on a calculation cannot share an OR or a NOT with a condition on a field; "
             "join them with AND.";
  return String();
}

bool TdaSQL::ValidateCriteria() {
  const String problem = CriteriaProblem();
  if (problem.empty()) return true;
  ppShowMessageDialog(ppLoadStr(829), ppLoadStr(777) + "\r\n" + "\r\n" + problem, mtError, TMsgDlgButtons{mbOK});
  return false;
}
