// A search condition of a query: its values as text and as numbers, copying, comparing and
// streaming, and the texts of its operator.
#include "report/dataaccess/Criteria.h"

#include <cmath>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/SQL.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

// The table is indexed by the enum's value, so both must keep the same order: dacoLike is 6 and
// finds "LIKE", dacoBetween is 8 and finds "BETWEEN". A value beyond the table gives an empty
// text.
String daCriteriaOperatorSQL(TdaCriteriaOperatorType aOperator) {
  static const char* const kTexts[] = {"=",       "<>",       "<",           "<=", ">",      ">=",          "LIKE",
                                       "NOT LIKE", "BETWEEN", "NOT BETWEEN", "IN", "NOT IN", "IS NULL", "IS NOT NULL"};
  const auto index = static_cast<std::size_t>(aOperator);
  return index < std::size(kTexts) ? kTexts[index] : "";
}

// Operators written in words come from the language resources; the comparison signs read the same
// in every language and fall through to the SQL text.
String daCriteriaOperatorDisplayText(TdaCriteriaOperatorType aOperator) {
  switch (aOperator) {
    case dacoLike: return ppLoadStr(785);
    case dacoNotLike: return ppLoadStr(798);
    case dacoBetween: return ppLoadStr(732);
    case dacoNotBetween: return ppLoadStr(795);
    case dacoInList: return ppLoadStr(772);
    case dacoNotInList: return ppLoadStr(797);
    case dacoBlank: return ppLoadStr(733);
    case dacoNotBlank: return ppLoadStr(796);
    default: return daCriteriaOperatorSQL(aOperator);
  }
}

void TdaNumericValue::Publish(TPublisher<TdaNumericValue>& p) { p.Property("Value", &TdaNumericValue::Value); }

// ---- TdaCriteria ------------------------------------------------------------------------------

TdaCriteria::TdaCriteria(TComponent* AOwner) : TdaChild(AOwner) { SetChildType(daCriteriaChildType); }

TdaCriteria::~TdaCriteria() {
  // The field and the values are components of the criterion too; they leave it while it is
  // still whole.
  Destroying();
  FreeField();
  FreeNumericValues();
}

void TdaCriteria::Publish(TPublisher<TdaCriteria>& p) {
  // A value equal to its default is left out of the stream, so each default here must match the
  // member's initial value in the class, or a stored criterion would read back changed.
  p.Property("CaseSensitive", &TdaCriteria::caseSensitive_).Default(true);
  p.Property("ContainsFieldName", &TdaCriteria::containsFieldName_).Default(false);
  p.Property("ContainsSubSelect", &TdaCriteria::containsSubSelect_).Default(false);
  p.Property("CriteriaType", &TdaCriteria::criteriaType_).Default(dacrField);
  // Reading a stream goes through SetExpression and SetValue too; both check IsStreaming and then
  // only store the text.
  p.Property("Expression", &TdaCriteria::expression_, &TdaCriteria::SetExpression);
  p.Property("Level", &TdaCriteria::level_);
  p.Property("Operator", &TdaCriteria::operator_).Default(dacoEqual);
  p.Property("Value", &TdaCriteria::value_, &TdaCriteria::SetValue);
}

void TdaCriteria::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // There is no writer and the last argument is false, so the property is read from older streams
  // but never written again.
  Filer->DefineProperty("ShowAllValues", [this](TReader& reader) { legacyShowAllValues_ = reader.ReadBoolean(); },
                        nullptr, false);
}

// The pointer is cleared before the delete, so a RemoveChild call from the dying field no longer
// matches it.
void TdaCriteria::FreeField() {
  TdaField* field = field_;
  field_ = nullptr;
  delete field;
}

void TdaCriteria::FreeNumericValues() {
  // The loop runs over a copy and the member is already empty, so a value that calls RemoveChild
  // while it is deleted cannot disturb the iteration.
  const std::vector<TdaNumericValue*> values = numericValues_;
  numericValues_.clear();
  for (TdaNumericValue* value : values) delete value;
}

void TdaCriteria::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  if (field_) Proc(field_);
  // The copy keeps the loop valid if Proc adds or removes values.
  const std::vector<TdaNumericValue*> values = numericValues_;
  for (TdaNumericValue* value : values) Proc(value);
}

void TdaCriteria::AddChild(TppRelative* aChild) {
  if (auto* field = dynamic_cast<TdaField*>(aChild)) {
    // Adding the present field again must stop here; going on would free the very object that is
    // being added.
    if (field == field_) return;
    FreeField();
    field_ = field;
    return;
  }
  if (auto* value = dynamic_cast<TdaNumericValue*>(aChild)) {
    numericValues_.push_back(value);
    return;
  }
  inherited::AddChild(aChild);
}

// The result is the child's position in its own group: 0 for the field, the index among the
// numbers for a value. Nothing is deleted; the removed child is merely forgotten.
int TdaCriteria::RemoveChild(TppRelative* aChild) {
  if (aChild && aChild == field_) {
    field_ = nullptr;
    return 0;
  }
  auto found = std::find(numericValues_.begin(), numericValues_.end(), aChild);
  if (found != numericValues_.end()) {
    const int index = static_cast<int>(found - numericValues_.begin());
    numericValues_.erase(found);
    return index;
  }
  return inherited::RemoveChild(aChild);
}

void TdaCriteria::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaCriteria*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The members are copied directly and not through the setters, so the flags are taken over from
  // the source instead of being worked out again, and the query is not told of a change.
  caseSensitive_ = source->caseSensitive_;
  containsFieldName_ = source->containsFieldName_;
  containsSubSelect_ = source->containsSubSelect_;
  criteriaType_ = source->criteriaType_;
  expression_ = source->expression_;
  operator_ = source->operator_;
  value_ = source->GetValue();
  literalValue_ = source->literalValue_;
  numericValuesStale_ = HasNumericValues();
  FreeField();
  if (TdaField* from = source->field_) {
    // The copy is made through the source field's class, so a calculation stays a calculation. The
    // child type is set before the parent, as it is the kind by which a child is filed, and
    // SetParent brings the copy into field_ through AddChild.
    auto* copy = static_cast<TdaField*>(from->ClassType()->NewInstance(this));
    copy->SetChildType(from->ChildType());
    copy->SetParent(this);
    copy->Assign(from);
  }
}

bool TdaCriteria::IsEqual(TdaChild* aChild) const {
  auto* other = dynamic_cast<TdaCriteria*>(aChild);
  if (!other) return false;
  // Logical entries have no field: they are equal when their kind is.
  if (!field_ || !other->field_) {
    if (field_ || other->field_) return false;
  } else if (!field_->IsEqual(other->field_)) {
    return false;
  }
  // Values are compared as text, not as numbers, so "1,2" and "1, 2" count as different.
  return caseSensitive_ == other->caseSensitive_ && criteriaType_ == other->criteriaType_ &&
         operator_ == other->operator_ && expression_ == other->expression_ && value_ == other->GetValue();
}

// A type that is not listed is handled as text. Without a field, as in the logical entries, there
// are no numbers either.
bool TdaCriteria::HasNumericValues() const {
  if (!field_) return false;
  switch (field_->DataType()) {
    case dtDate:
    case dtDateTime:
    case dtInteger:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency:
    case dtLongint:
      return true;
    default:
      return false;
  }
}

// Parsing creates child components, which must not happen while the criterion is being written or
// destroyed. Field names, expressions and sub-selects hold no numbers to parse. The text is
// returned unchanged even when a part of it does not parse.
const String& TdaCriteria::GetValue() {
  const auto state = ComponentState();
  if (!state.Contains(csWriting) && !state.Contains(csDestroying) && !containsFieldName_ && !containsSubSelect_)
    ParseValues();
  return value_;
}

namespace {

// Leading blanks and letter case do not matter, but a blank must follow the word: "  select Id
// from T" is a sub-select, "Selected" is not.
bool IsSubSelect(const String& aText) { return UpperCase(Trim(aText)).rfind("SELECT ", 0) == 0; }

}  // namespace

void TdaCriteria::SetValue(const String& aValue) {
  value_ = aValue;
  literalValue_ = false;
  // While streaming, the flags come from the stream as properties of their own, and the query may
  // not be complete enough to be asked about names.
  if (IsStreaming()) return;
  auto* sql = dynamic_cast<TdaSQL*>(GetSQL());
  // Without a query no name can be looked up, so the text then counts as a plain value unless it
  // is a sub-select.
  containsFieldName_ = sql && sql->ValueContainsFieldName(aValue);
  containsSubSelect_ = IsSubSelect(aValue);
  // An SQL expression shares the flag of a field name, which also keeps GetValue from parsing it
  // into numbers.
  if (!containsFieldName_ && !containsSubSelect_ && sql && sql->IsSQLExpression(aValue)) containsFieldName_ = true;
  if (HasNumericValues() && !containsFieldName_) numericValuesStale_ = true;
  // The query's text holds the value.
  if (sql) sql->SetModified();
}

// The query is not asked about the text, so even "SELECT 1" leaves both flags false. The numbers
// are marked stale before the streaming check, as they depend only on the field's type.
void TdaCriteria::SetLiteralValue(const String& aValue) {
  value_ = aValue;
  literalValue_ = true;
  containsFieldName_ = false;
  containsSubSelect_ = false;
  if (HasNumericValues()) numericValuesStale_ = true;
  if (IsStreaming()) return;
  if (auto* sql = dynamic_cast<TdaSQL*>(GetSQL())) sql->SetModified();
}

void TdaCriteria::SetExpression(const String& aExpression) {
  if (aExpression == expression_) return;
  auto* sql = dynamic_cast<TdaSQL*>(GetSQL());
  if (!IsStreaming() && sql) {
    for (int i = 0; i < sql->SelectFieldCount(); ++i) {
      TdaField* selected = sql->SelectFields(i);
      String sqlName;
      selected->GetSQLName(sqlName);
      // A field without an SQL name is skipped, or else an empty expression would match it.
      if (sqlName.empty() || !SameText(sqlName, aExpression)) continue;
      String ownName;
      if (field_) field_->GetSQLName(ownName);
      // When the criterion already holds the named field, the field stays as it is and only the
      // expression is cleared.
      if (!field_ || !SameText(ownName, sqlName)) {
        // The criterion now compares that field; the user's search settings stay.
        const bool autoSearch = field_ && field_->AutoSearch();
        const bool mandatory = field_ && field_->Mandatory();
        const bool showAllValues = field_ && field_->ShowAllValues();
        const Integer childType = field_ ? field_->ChildType() : 0;
        // The old field's settings must be read before this call, which deletes it.
        FreeField();
        auto* copy = new TdaField(this);
        copy->SetChildType(childType);
        copy->SetParent(this);
        copy->Assign(selected);
        // The saved settings are put back after Assign, so that nothing copied from the select
        // field can replace them.
        copy->SetAutoSearch(autoSearch);
        copy->SetMandatory(mandatory);
        copy->SetShowAllValues(showAllValues);
      }
      // The field now says what is compared; the expression is kept only when no select field
      // matches it.
      expression_.clear();
      return;
    }
  }
  expression_ = aExpression;
}

// True also means that there was nothing to parse. Each part yields one number, with 0 for a part
// that fails, so positions in the text and in the list agree: "5,x,7" on an integer field gives 5,
// 0, 7 and the result false.
bool TdaCriteria::ParseValues() {
  if (!numericValuesStale_) return true;
  numericValuesStale_ = false;
  // The old numbers go even when the field is no longer numeric, so none are left over from an
  // earlier field or text.
  FreeNumericValues();
  if (!HasNumericValues()) return true;
  TStringList parts;
  ppParseCommaList(value_, parts);
  bool allParsed = true;
  for (int i = 0; i < parts.Count(); ++i) {
    const String part = Trim(parts[i]);
    Double number = 0;
    switch (field_->DataType()) {
      case dtDate:
      case dtDateTime: {
        // A text that is no date stands for no date: 0, never today.
        TDateTime date = 0;
        if (TryStrToDateTime(part, date, FormatSettings())) number = date;
        else allParsed = false;
        break;
      }
      case dtInteger: {
        Integer integer = 0;
        if (TryStrToInt(part, integer)) number = integer;
        else allParsed = false;
        break;
      }
      default:
        // A failed conversion may have changed the variable, so it is set back to 0. The types
        // without a case of their own, dtLongint among them, are read as floating-point numbers.
        if (!TryStrToFloat(part, number, FormatSettings())) {
          number = 0;
          allParsed = false;
        }
    }
    auto* value = new TdaNumericValue(this);
    value->Value = number;
    // SetParent is what puts the number into numericValues_, by way of AddChild, and so keeps the
    // order of the parts.
    value->SetParent(this);
  }
  return allParsed;
}

void TdaCriteria::Loaded() {
  inherited::Loaded();
  // Only a numeric criterion with a plain text and no numbers from the stream goes on; its numbers
  // are built here and its text is written anew from them. On an integer field "05, 7" becomes
  // "5,7".
  if (!HasNumericValues() || value_.empty() || !numericValues_.empty() || containsFieldName_ || containsSubSelect_)
    return;
  // SetValue returned early while streaming and did not set this flag; without it ParseValues
  // would return at once with no numbers made.
  numericValuesStale_ = true;
  // A text with a part that is no number is kept as the user wrote it; rewriting it from the
  // numbers would turn that part into 0.
  if (!ParseValues()) return;
  String text;
  for (std::size_t i = 0; i < numericValues_.size(); ++i) {
    const Double number = numericValues_[i]->Value;
    String part;
    switch (field_->DataType()) {
      case dtDate: part = DateToStr(number, FormatSettings()); break;
      case dtDateTime: part = DateTimeToStr(number, FormatSettings()); break;
      case dtInteger: part = IntToStr(static_cast<Integer>(std::trunc(number))); break;
      default: part = FloatToStr(number, FormatSettings());
    }
    text += (i > 0 ? "," : "") + part;
  }
  value_ = text;
}

// These three texts are empty for a logical entry, which has no field to ask.
String TdaCriteria::AutoSearchText() const { return field_ && field_->AutoSearch() ? "Yes" : ""; }
String TdaCriteria::ShowAllValuesText() const { return field_ && field_->ShowAllValues() ? "Yes" : ""; }
String TdaCriteria::MandatoryText() const { return field_ && field_->Mandatory() ? "Yes" : ""; }
