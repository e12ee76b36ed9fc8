// TppAutoSearchField: one search criterion a report asks for before it runs: a field of the data,
// an operator and the values typed in, kept as one comma-separated text. It carries the description
// of a TppField. TppAutoSearchGroups sorts criteria into groups, one per data view, which the
// autosearch dialog shows as tabs. How a report holds its criteria and asks for their values is
// told at TppReport (report/engine/Report.h).
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Variant.h"
#include "report/engine/Field.h"

class TdaDataView;
class TppAutoSearchField;

using TppAutoSearchFieldChangeEvent = std::function<void(TppAutoSearchField* field)>;

// The operator as users read it; date and time types read "is before" where others read
// "is less than". A value outside the enumeration reads "is equal to".
String ppSearchOperatorText(TppSearchOperatorType op, TppDataType dataType);

class TppAutoSearchField : public TppField {
  KOVAR_CLASS(TppAutoSearchField, TppField)

  explicit TppAutoSearchField(TComponent* AOwner);
  ~TppAutoSearchField() override;

  static void Publish(TPublisher<TppAutoSearchField>& p);

  // Each reports the change to the change handler (not while loading or reading); the handler
  // may free the field.
  void SetFieldName(const String& value);
  void SetSearchExpression(const String& value);
  void SetMandatory(bool value);
  void SetShowAllValues(bool value);
  // The field's auto-search flag (Search): a query view hands a cleared one back to its
  // criterion and frees the field.
  void SetSearch(bool value);
  TppSearchOperatorType SearchOperator() const { return searchOperator_; }
  void SetSearchOperator(TppSearchOperatorType value);
  const String& DataPipelineName() const { return dataPipelineName_; }
  void SetDataPipelineName(const String& value);
  bool CriteriaEnabled() const { return criteriaEnabled_; }
  void DisableCriteria();

  const String& WildCard() const { return wildCard_; }
  void SetWildCard(const String& value) { wildCard_ = value; }
  const String& Delimiter() const { return delimiter_; }
  void SetDelimiter(const String& value) { delimiter_ = value; }
  bool IsFirstCriterion() const { return isFirstCriterion_; }
  void SetIsFirstCriterion(bool value) { isFirstCriterion_ = value; }

  const TppAutoSearchFieldChangeEvent& OnChange() const { return onChange_; }
  // A data view copies the values back into its query through it; the setters that change the
  // criterion replace the field's in the published table, so an inspector or script reaches the
  // handler too.
  void SetOnChange(TppAutoSearchFieldChangeEvent handler) { onChange_ = std::move(handler); }

  // Where the criterion came from: both forgotten when destroyed.
  TppCommunicator* Criteria() const { return criteria_; }
  void SetCriteria(TppCommunicator* value);
  TdaDataView* DataView() const { return dataView_; }
  void SetDataView(TdaDataView* value);

  String GetOperatorDescription() const;
  // "Show all data where the <alias> is between 1,5" ("and the" unless first).
  String GetDescription() const;

  // The values of SearchExpression, split at every comma and converted to the data type;
  // a missing value is an empty string. EConvertError for a value of the wrong kind.
  int GetValueCount() const;
  Variant GetValue() const { return GetValues(0); }
  Variant GetValues(int index) const;
  Variant ConvertValue(const String& text) const;

  // Every published property, Position, Delimiter, SearchOperator and WildCard.
  void Assign(TPersistent* Source) override;
  // Takes SearchExpression and ShowAllValues when either differs; whether anything changed.
  bool AssignValues(const TppAutoSearchField* other);

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 protected:
  void DoChange();

 private:
  TppSearchOperatorType searchOperator_ = soEqual;
  String wildCard_;
  String delimiter_;
  String dataPipelineName_;
  bool criteriaEnabled_ = true;
  bool isFirstCriterion_ = false;
  TppAutoSearchFieldChangeEvent onChange_;
  TppCommunicator* criteria_ = nullptr;
  TdaDataView* dataView_ = nullptr;
};

// The fields of one tab. Fields are borrowed (they stay their report's) or owned copies.
class TppAutoSearchGroup : public TppRelative {
  KOVAR_CLASS(TppAutoSearchGroup, TppRelative)

  explicit TppAutoSearchGroup(TComponent* AOwner);
  // Writes TabOrder back into the first field's data view.
  ~TppAutoSearchGroup() override;

  static void Publish(TPublisher<TppAutoSearchGroup>& p);

  const String& Description() const { return description_; }
  void SetDescription(const String& value) { description_ = value; }
  Integer TabOrder() const { return tabOrder_; }
  void SetTabOrder(Integer value) { tabOrder_ = value; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TppAutoSearchField* GetField(int index) const;
  // Borrows the field: its parent stays as it is.
  void AddField(TppAutoSearchField* field);
  // Frees the owned copies and forgets the borrowed fields.
  void ReleaseFields();
  TdaDataView* GetDataView() const;

  // Another group: Description, TabOrder and an owned copy of each of its fields.
  void Assign(TPersistent* Source) override;

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  String description_;
  Integer tabOrder_ = 0;
  std::vector<TppAutoSearchField*> fields_;
};

// One group per data view description, borrowing the criteria from their report or owning copies; a
// closing group writes its tab position back into its view.
class TppAutoSearchGroups : public TppRelative {
  KOVAR_CLASS(TppAutoSearchGroups, TppRelative)

  explicit TppAutoSearchGroups(TComponent* AOwner);
  ~TppAutoSearchGroups() override;

  int GroupCount() const { return GetChildCount(); }
  // Nullptr past the end.
  TppAutoSearchGroup* GetGroup(int index) const;
  void FreeGroups();
  // Every field of every group, groups in order.
  void GetFields(std::vector<TppAutoSearchField*>& list) const;
  // One group per data view description (views sharing one share the group); fields
  // without a view share a group with an empty description.
  void AddField(TppAutoSearchField* field);
  void BuildFromFields(const std::vector<TppAutoSearchField*>& list);

  // Another container: a copy of each of its groups.
  void Assign(TPersistent* Source) override;
};
