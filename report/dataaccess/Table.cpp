// A table of a query: its names and aliases, and the conditions that join it to the tables
// selected before it.
#include "report/dataaccess/Table.h"

#include <algorithm>
#include <iterator>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/SQL.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Indexed by the numeric value of TdaJoinOperatorType, so texts and enumerators must keep the same
// order: dajoGreaterThan is 2 and finds ">". An enumerator added without a text here would come
// out as "=".
const char* const kJoinOperatorTexts[] = {"=", "<>", ">", ">=", "<", "<="};

}  // namespace

String daJoinOperatorText(TdaJoinOperatorType aOperator) {
  // The cast to an unsigned type turns a negative value into a huge index, so one comparison
  // catches values out of range on either side.
  const auto index = static_cast<std::size_t>(aOperator);
  return index < std::size(kJoinOperatorTexts) ? kJoinOperatorTexts[index] : "=";
}

TdaJoinOperatorType daParseJoinOperator(const String& aText) {
  // Texts are compared whole and exactly, so ">=" is not taken for ">" and a text with spaces
  // around it ends as dajoEqual.
  for (std::size_t i = 0; i < std::size(kJoinOperatorTexts); ++i)
    if (aText == kJoinOperatorTexts[i]) return static_cast<TdaJoinOperatorType>(i);
  return dajoEqual;
}

String daJoinTypeDisplayText(TdaJoinType aJoinType) {
  switch (aJoinType) {
    case dajtInner: return ppLoadStr(773);
    case dajtOuter: return ppLoadStr(765);
    case dajtLeftOuter: return ppLoadStr(784);
    case dajtRightOuter: return ppLoadStr(815);
    case dajtNone: break;
  }
  return String();
}

// ---- TdaTableJoin -----------------------------------------------------------------------------

TdaTableJoin::TdaTableJoin(TComponent* AOwner) : TdaChild(AOwner) { SetChildType(daTableJoinChildType); }

TdaTableJoin::~TdaTableJoin() {
  Destroying();
  FreeFields();
}

void TdaTableJoin::Publish(TPublisher<TdaTableJoin>& p) {
  // The default repeats the initial value of operator_ in the class; change both together.
  p.Property("Operator", &TdaTableJoin::operator_).Default(dajoEqual);
}

// The stored value is read and dropped, which moves the reader on to the next property. Without a
// writer, the property is not stored again.
void TdaTableJoin::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older layouts named the query here; the join finds its query through its table.
  Filer->DefineProperty("SQLObjectName", [](TReader& reader) { reader.ReadString(); }, nullptr, false);
}

// Both members are emptied before either field is deleted, so a RemoveChild call made during a
// deletion finds no match here and cannot reach a half-destroyed field.
void TdaTableJoin::FreeFields() {
  TdaField* own = ownField_;
  TdaField* other = otherField_;
  ownField_ = nullptr;
  otherField_ = nullptr;
  delete own;
  delete other;
}

void TdaTableJoin::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaTableJoin*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  operator_ = source->operator_;
  FreeFields();
  for (TdaField* from : {source->ownField_, source->otherField_}) {
    if (!from) continue;
    auto* copy = static_cast<TdaField*>(from->ClassType()->NewInstance(this));
    // The child type has to be set before the parent, because AddChild chooses the own or the
    // other slot by it and ignores a field of another type.
    copy->SetChildType(from->ChildType());
    copy->SetParent(this);
    copy->Assign(from);
  }
}

void TdaTableJoin::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  if (ownField_) Proc(ownField_);
  if (otherField_) Proc(otherField_);
}

void TdaTableJoin::AddChild(TppRelative* aChild) {
  auto* field = dynamic_cast<TdaField*>(aChild);
  if (!field) return;
  TdaField** slot = nullptr;
  if (field->ChildType() == daJoinOwnFieldChildType) slot = &ownField_;
  else if (field->ChildType() == daJoinOtherFieldChildType) slot = &otherField_;
  // Adding the field that already sits in its slot must stop here, or the code below would delete
  // the field it has just stored.
  if (!slot || *slot == field) return;
  // The new field takes the slot before the old one is deleted, so a RemoveChild call for the old
  // field cannot clear the slot.
  TdaField* old = *slot;
  *slot = field;
  delete old;
}

// Only detaches the field, without deleting it. The results 0 and 1 follow the order in which
// GetSubChildren hands out the fields.
int TdaTableJoin::RemoveChild(TppRelative* aChild) {
  if (aChild && aChild == ownField_) {
    ownField_ = nullptr;
    return 0;
  }
  if (aChild && aChild == otherField_) {
    otherField_ = nullptr;
    return 1;
  }
  return inherited::RemoveChild(aChild);
}

// ---- TdaTable ---------------------------------------------------------------------------------

TdaTable::TdaTable(TComponent* AOwner) : TdaChild(AOwner) { SetChildType(daTableChildType); }

TdaTable::~TdaTable() {
  Destroying();
  FreeJoins();
}

// Each join leaves the list before it is deleted, so the list does not hold a dying join and a
// RemoveChild call from it cannot disturb the loop.
void TdaTable::FreeJoins() {
  while (!joins_.empty()) {
    TdaTableJoin* join = joins_.back();
    joins_.pop_back();
    delete join;
  }
}

// The joinable flag and the set of joinable tables stay as they are; ClearJoinableTables empties
// the set.
void TdaTable::Clear() {
  alias_.clear();
  joinTable_.clear();
  joinType_ = dajtInner;
  ownerName_.clear();
  sqlAlias_.clear();
  tableAlias_.clear();
  tableName_.clear();
  FreeJoins();
}

void TdaTable::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  // The loop runs over a copy, so a Proc that adds or removes joins does not invalidate the
  // iteration.
  const std::vector<TdaTableJoin*> joins = joins_;
  for (TdaTableJoin* join : joins) Proc(join);
}

void TdaTable::AddChild(TppRelative* aChild) {
  auto* join = dynamic_cast<TdaTableJoin*>(aChild);
  if (!join || aChild->ChildType() != daTableJoinChildType) {
    inherited::AddChild(aChild);
    return;
  }
  // A join already in the list keeps its position and is not entered twice.
  if (std::find(joins_.begin(), joins_.end(), join) == joins_.end()) joins_.push_back(join);
}

void TdaTable::InsertChild(int index, TppRelative* aChild) {
  auto* join = dynamic_cast<TdaTableJoin*>(aChild);
  if (!join || aChild->ChildType() != daTableJoinChildType) {
    inherited::InsertChild(index, aChild);
    return;
  }
  // An index out of range is moved to the nearest end: with three joins, 9 appends and -1 inserts
  // at the front.
  index = std::clamp(index, 0, JoinCount());
  joins_.insert(joins_.begin() + index, join);
}

int TdaTable::IndexOfChild(TppRelative* aChild) const {
  auto found = std::find(joins_.begin(), joins_.end(), aChild);
  if (found != joins_.end()) return static_cast<int>(found - joins_.begin());
  return inherited::IndexOfChild(aChild);
}

int TdaTable::RemoveChild(TppRelative* aChild) {
  auto found = std::find(joins_.begin(), joins_.end(), aChild);
  if (found == joins_.end()) return inherited::RemoveChild(aChild);
  const int index = static_cast<int>(found - joins_.begin());
  joins_.erase(found);
  return index;
}

TdaTableJoin* TdaTable::Joins(int index) const {
  return index >= 0 && index < JoinCount() ? joins_[static_cast<std::size_t>(index)] : nullptr;
}

TdaTableJoin* TdaTable::AddJoin(TdaTable* aOtherTable, const String& aOtherFieldName, const String& aOwnFieldName,
                                TdaJoinOperatorType aOperator) {
  auto* sql = dynamic_cast<TdaSQL*>(GetSQL());
  if (!sql || !aOtherTable) return nullptr;
  auto* join = new TdaTableJoin(Owner());
  // The join shares the table's owner. It gets a name only when that owner is the query, since the
  // query is what picks a name unique among its components.
  if (Owner() == sql) {
    String name;
    sql->GetUniqueName(join, name);
    join->SetName(name);
  }
  join->SetOperator(aOperator);
  join->SetParent(this);
  // Passes ownership of a created field to the join. The child type comes before SetParent because
  // the join's AddChild picks the slot by it; a null field leaves the slot empty.
  auto place = [join](std::unique_ptr<TdaField> field, Integer childType) {
    if (!field) return;
    TdaField* kept = field.release();
    kept->SetChildType(childType);
    kept->SetParent(join);
  };
  place(sql->CreateFieldForTable(aOtherTable, aOtherFieldName), daJoinOtherFieldChildType);
  place(sql->CreateFieldForTable(this, aOwnFieldName), daJoinOwnFieldChildType);
  return join;
}

String TdaTable::JoinedToSQLAlias() const {
  TdaTableJoin* first = Joins(0);
  // A first join without its other field gives an empty string too; later joins are not consulted.
  return first && first->OtherField() ? first->OtherField()->TableSQLAlias() : String();
}

String TdaTable::SQLName() const {
  IdaSQLOwner* sql = GetSQL();
  // Takes its text by value because QuoteIdentifier changes its argument in place. Without a query
  // the name stays unquoted.
  auto quote = [sql](String text) {
    if (sql) sql->QuoteIdentifier(text);
    return text;
  };
  if (!ownerName_.empty()) return quote(ownerName_) + "." + quote(tableName_);
  return quote(FullName());
}

String TdaTable::FromReference() const {
  auto* sql = dynamic_cast<TdaSQL*>(GetSQL());
  auto quote = [sql](String text) {
    if (sql) sql->QuoteIdentifier(text);
    return text;
  };
  // A table outside a TdaSQL is written in the desktop form too. The owner name is left out there:
  // orders.db with the alias ORD gives "orders.db" ORD.
  if (!sql || sql->SQLType() == sqBDELocal) {
    // The desktop grammar names a file; a quote inside the name is doubled.
    String name;
    for (char c : tableName_) name += c == '"' ? String("\"\"") : String(1, c);
    return "\"" + name + "\" " + quote(sqlAlias_);
  }
  // Quoting each part apart keeps the dot a separator: owner dbo, table Orders and alias ORD give
  // dbo.Orders ORD, plus the quotes the query adds.
  const String table = quote(tableName_) + " " + quote(sqlAlias_);
  return ownerName_.empty() ? table : quote(ownerName_) + "." + table;
}

void TdaTable::Publish(TPublisher<TdaTable>& p) {
  p.Property("Alias", &TdaTable::alias_);
  p.Property("JoinTable", &TdaTable::joinTable_);
  p.Property("JoinType", &TdaTable::joinType_).Default(dajtInner);
  p.Property("OwnerName", &TdaTable::ownerName_);
  p.Property("SQLAlias", &TdaTable::sqlAlias_);
  p.Property("TableAlias", &TdaTable::tableAlias_);
  p.Property("TableName", &TdaTable::tableName_);
}

void TdaTable::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaTable*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  alias_ = source->alias_;
  joinTable_ = source->joinTable_;
  joinType_ = source->joinType_;
  ownerName_ = source->ownerName_;
  sqlAlias_ = source->sqlAlias_;
  tableAlias_ = source->tableAlias_;
  tableName_ = source->tableName_;
  // The old joins go first, so the table ends with copies of the source's joins and none of its
  // own. The joinable flag and set are not copied.
  FreeJoins();
  for (TdaTableJoin* from : source->joins_) {
    auto* copy = static_cast<TdaTableJoin*>(from->ClassType()->NewInstance(Owner()));
    if (auto* sql = dynamic_cast<TdaSQL*>(Owner())) {
      String name;
      sql->GetUniqueName(copy, name);
      copy->SetName(name);
    }
    // AddChild accepts a join only with the join child type, so the type is set before the parent.
    // The operator and the fields follow in the join's own Assign.
    copy->SetChildType(from->ChildType());
    copy->SetParent(this);
    copy->Assign(from);
  }
}

void TdaTable::Loaded() {
  inherited::Loaded();
  if (alias_.empty()) alias_ = tableAlias_;
}

void TdaTable::SetTableName(const String& aTableName) {
  String name;
  String other;
  bool isExtension = false;
  // The second part comes back in other, and isExtension tells what it is. If "orders.db" is split
  // as an extension, the table name is put together again as orders.db; "dbo.Orders" split as an
  // owner gives owner dbo and table Orders.
  ppStripOffTableName(aTableName, name, other, isExtension);
  if (isExtension) {
    ownerName_.clear();
    tableName_ = name + "." + other;
  } else {
    ownerName_ = other;
    tableName_ = name;
  }
}

String TdaTable::FullName() const { return ownerName_.empty() ? tableName_ : ownerName_ + "." + tableName_; }

// Names are stored in upper case and IsJoinableTo raises its argument likewise, so the hash lookup
// ignores case. Both sides must keep the same conversion.
void TdaTable::AddJoinableTable(const String& aFullName) { joinableTables_.insert(AnsiUpperCase(aFullName)); }

bool TdaTable::IsJoinableTo(const String& aFullName) const {
  return joinableTables_.count(AnsiUpperCase(aFullName)) != 0;
}
