// TdaCriteria: one entry of a query's search conditions: a comparison of a field or calculation
// with the value text, or one of the logical entries OR, NOT, "(" and ")" that group comparisons.
// A criterion owns its field and the numbers its value text stands for.
#pragma once

#include <vector>

#include "report/dataaccess/Field.h"

KOVAR_ENUM_TYPE(TdaCriteriaType, dacrField, dacrOR, dacrNOT, dacrBegin, dacrEnd)

KOVAR_ENUM_TYPE(TdaCriteriaOperatorType, dacoEqual, dacoNotEqual, dacoLessThan, dacoLessThanOrEqualTo,
                dacoGreaterThan, dacoGreaterThanOrEqualTo, dacoLike, dacoNotLike, dacoBetween, dacoNotBetween,
                dacoInList, dacoNotInList, dacoBlank, dacoNotBlank)

inline constexpr Integer daCriteriaChildType = 7;

// The operator in SQL ("=", "LIKE", "IS NULL" ...).
String daCriteriaOperatorSQL(TdaCriteriaOperatorType aOperator);
// The operator as the designer shows it, in the current language.
String daCriteriaOperatorDisplayText(TdaCriteriaOperatorType aOperator);

// One number of a numeric or date criterion's values.
class TdaNumericValue : public TppRelative {
  KOVAR_CLASS(TdaNumericValue, TppRelative)

  explicit TdaNumericValue(TComponent* AOwner) : TppRelative(AOwner) {}

  static void Publish(TPublisher<TdaNumericValue>& p);

  bool HasParent() const override { return true; }

  Double Value = 0;
};

class TdaCriteria : public TdaChild {
  KOVAR_CLASS(TdaCriteria, TdaChild)

  explicit TdaCriteria(TComponent* AOwner);
  ~TdaCriteria() override;

  static void Publish(TPublisher<TdaCriteria>& p);

  void DefineProperties(TFiler* Filer) override;
  // Copies the condition and a new copy of the source's field; not the numeric values.
  void Assign(TPersistent* Source) override;
  void Loaded() override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // A field or calculation replaces the criterion's field (the old one is freed); a numeric value
  // is appended to the values.
  void AddChild(TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  bool IsEqual(TdaChild* aChild) const override;

  // The value text; stale numeric values are parsed from it first.
  const String& GetValue();
  // Stores the text and decides whether it names a field, is a sub-select or an SQL expression.
  void SetValue(const String& aValue);
  // A value typed by whoever runs the report: always literal text, quoted when written, never
  // taken for a field name, sub-select or expression (it would rewrite the statement). The list
  // of IN and the bounds of BETWEEN are still split into elements, each a literal.
  void SetLiteralValue(const String& aValue);
  // Set by SetLiteralValue until the next SetValue; not stored.
  bool LiteralValue() const { return literalValue_; }
  // An expression that names one of the query's select fields switches the criterion to that field.
  void SetExpression(const String& aExpression);
  // Whether the values are numbers: a date, date-time or numeric field.
  bool HasNumericValues() const;

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value) { caseSensitive_ = value; }
  bool ContainsFieldName() const { return containsFieldName_; }
  void SetContainsFieldName(bool value) { containsFieldName_ = value; }
  bool ContainsSubSelect() const { return containsSubSelect_; }
  void SetContainsSubSelect(bool value) { containsSubSelect_ = value; }
  TdaCriteriaType CriteriaType() const { return criteriaType_; }
  void SetCriteriaType(TdaCriteriaType value) { criteriaType_ = value; }
  const String& Expression() const { return expression_; }
  TdaField* Field() const { return field_; }
  Integer Level() const { return level_; }
  void SetLevel(Integer value) { level_ = value; }
  TdaCriteriaOperatorType Operator() const { return operator_; }
  void SetOperator(TdaCriteriaOperatorType value) { operator_ = value; }
  int NumericValueCount() const { return static_cast<int>(numericValues_.size()); }
  TdaNumericValue* NumericValues(int index) const { return numericValues_[static_cast<std::size_t>(index)]; }
  // "ShowAllValues" as an older stream stored it on the criterion; moved to the field on upgrade.
  bool LegacyShowAllValues() const { return legacyShowAllValues_; }

  // "Yes" when the criterion's field has the flag, else empty: the search page's columns.
  String AutoSearchText() const;
  String ShowAllValuesText() const;
  String MandatoryText() const;

 private:
  void FreeField();
  void FreeNumericValues();
  // Parses the value text into numbers when they are stale; false when a part is no number.
  bool ParseValues();

  bool caseSensitive_ = true;
  bool containsFieldName_ = false;
  bool containsSubSelect_ = false;
  TdaCriteriaType criteriaType_ = dacrField;
  String expression_;
  TdaField* field_ = nullptr;
  Integer level_ = 0;
  std::vector<TdaNumericValue*> numericValues_;
  bool numericValuesStale_ = false;
  TdaCriteriaOperatorType operator_ = dacoEqual;
  String value_;
  bool legacyShowAllValues_ = false;
  bool literalValue_ = false;
};
