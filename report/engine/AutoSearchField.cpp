/*
 * Holds the search criteria of a report as fields, sorts them into groups by the description of
 * their data view, and turns each expression into typed values and a readable sentence. Field
 * setters store the value and then tell the change handler. Groups built from a list only refer to
 * its fields, while groups filled by Assign own copies; the field's parent tells the two apart
 * when a group lets go of them. A group's tab order is read from the data view when a field is
 * added and written back when the group is destroyed.
 */
#include "report/engine/AutoSearchField.h"

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/DataView.h"
#include "report/foundation/ReportUtils.h"

namespace {

bool IsDateOrTime(TppDataType type) { return type == dtDate || type == dtTime || type == dtDateTime; }

std::vector<String> SplitValues(const String& expression) {
  TStringList parts;
  ppParseCommaList(expression, parts);
  std::vector<String> values;
  for (int i = 0; i < parts.Count(); ++i) values.push_back(parts.Strings(i));
  return values;
}

}  // namespace

// Dates and times change the wording of the six comparisons only: soLessThan reads "is before" for
// dtDate and "is less than" for dtInteger. The other operators read the same for each type.
String ppSearchOperatorText(TppSearchOperatorType op, TppDataType dataType) {
  const bool dated = IsDateOrTime(dataType);
  switch (op) {
    case soEqual: return dated ? "is" : "is equal to";
    case soNotEqual: return dated ? "is not" : "is not equal to";
    case soLessThan: return dated ? "is before" : "is less than";
    case soLessThanOrEqualTo: return dated ? "is on or before" : "is less than or equal to";
    case soGreaterThan: return dated ? "is after" : "is greater than";
    case soGreaterThanOrEqualTo: return dated ? "is on or after" : "is greater than or equal to";
    case soLike: return "begins with";
    case soNotLike: return "does not begin with";
    case soBetween: return "is between";
    case soNotBetween: return "is not between";
    case soInList: return "matches one of the values in this list";
    case soNotInList: return "does not match any of the values in this list";
    case soBlank: return "is blank";
    case soNotBlank: return "is not blank";
  }
  // Reached only by a value outside the listed operators, which then reads as equality.
  return "is equal to";
}

// ---- TppAutoSearchField --------------------------------------------------------------------

TppAutoSearchField::TppAutoSearchField(TComponent* AOwner) : TppField(AOwner) {}

// Both links are cut through their setters, so neither the criteria nor the data view keeps a
// destroyed field registered.
TppAutoSearchField::~TppAutoSearchField() {
  Destroying();
  SetCriteria(nullptr);
  SetDataView(nullptr);
}

void TppAutoSearchField::Publish(TPublisher<TppAutoSearchField>& p) {
  // The setters that tell the change handler replace the plain field's.
  p.Property("FieldName", &TppField::FieldName, &TppAutoSearchField::SetFieldName);
  p.Property("Mandatory", &TppField::Mandatory, &TppAutoSearchField::SetMandatory).Default(false);
  p.Property("SearchExpression", &TppField::SearchExpression, &TppAutoSearchField::SetSearchExpression);
  p.Property("ShowAllValues", &TppField::ShowAllValues, &TppAutoSearchField::SetShowAllValues).Default(false);
  p.Property("Search", &TppField::Search, &TppAutoSearchField::SetSearch).Default(false);
  p.Property("SearchOperator", &TppAutoSearchField::SearchOperator, &TppAutoSearchField::SetSearchOperator)
      .Default(soEqual);
  p.Property("WildCard", &TppAutoSearchField::WildCard, &TppAutoSearchField::SetWildCard);
  p.Property("Delimiter", &TppAutoSearchField::Delimiter, &TppAutoSearchField::SetDelimiter);
}

// Stays silent while the component is being loaded or read, because the published properties are
// set through the same setters that end here. Setters call it as their last step, since the field
// may be gone when it returns.
void TppAutoSearchField::DoChange() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (!onChange_) return;
  // The handler may free the field, and with it the handler itself.
  const TppAutoSearchFieldChangeEvent handler = onChange_;
  handler(this);
}

void TppAutoSearchField::SetFieldName(const String& value) {
  TppField::SetFieldName(value);
  DoChange();
}

void TppAutoSearchField::SetSearchExpression(const String& value) {
  TppField::SetSearchExpression(value);
  DoChange();
}

void TppAutoSearchField::SetMandatory(bool value) {
  TppField::SetMandatory(value);
  DoChange();
}

void TppAutoSearchField::SetShowAllValues(bool value) {
  TppField::SetShowAllValues(value);
  DoChange();
}

void TppAutoSearchField::SetSearch(bool value) {
  TppField::SetSearch(value);
  DoChange();
}

// There is no test for an unchanged value: setting the same operator again still runs the handler.
void TppAutoSearchField::SetSearchOperator(TppSearchOperatorType value) {
  searchOperator_ = value;
  DoChange();
}

void TppAutoSearchField::SetDataPipelineName(const String& value) {
  dataPipelineName_ = value;
  DoChange();
}

// The flag falls before the handler runs, so the handler already sees the criteria disabled.
void TppAutoSearchField::DisableCriteria() {
  criteriaEnabled_ = false;
  DoChange();
}

// Leaves the old object before joining the new one, so setting the same object again ends with it
// registered. Null only detaches.
void TppAutoSearchField::SetCriteria(TppCommunicator* value) {
  if (criteria_) criteria_->RemoveNotify(this);
  criteria_ = value;
  if (criteria_) criteria_->AddNotify(this);
}

void TppAutoSearchField::SetDataView(TdaDataView* value) {
  if (dataView_) dataView_->RemoveNotify(this);
  dataView_ = value;
  if (dataView_) dataView_->AddNotify(this);
}

// An object being removed is forgotten here without RemoveNotify. Otherwise the destructor would
// later call RemoveNotify through a dangling pointer.
void TppAutoSearchField::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (aCommunicator == criteria_) criteria_ = nullptr;
  if (aCommunicator == dataView_) dataView_ = nullptr;
}

String TppAutoSearchField::GetOperatorDescription() const { return ppSearchOperatorText(searchOperator_, DataType()); }

// For a field Amount of type dtDouble with soGreaterThan and "100", the first criterion gives
// "Show all data where the Amount is greater than 100" and a later one "and the Amount is greater
// than 100". ShowAllValues takes precedence over operator and expression.
String TppAutoSearchField::GetDescription() const {
  const String opener = isFirstCriterion_ ? "Show all data where the" : "and the";
  if (ShowAllValues()) return opener + " " + FieldAlias() + " has any value.";
  return opener + " " + FieldAlias() + " " + GetOperatorDescription() + " " + SearchExpression();
}

// Counts the pieces without converting them, so text that does not fit the data type matters only
// once GetValues asks for it.
int TppAutoSearchField::GetValueCount() const { return static_cast<int>(SplitValues(SearchExpression()).size()); }

// The expression is split again on each call, so the index always refers to its current text. An
// index out of range gives an empty string.
Variant TppAutoSearchField::GetValues(int index) const {
  const std::vector<String> values = SplitValues(SearchExpression());
  if (index < 0 || index >= static_cast<int>(values.size())) return String();
  return ConvertValue(values[static_cast<std::size_t>(index)]);
}

Variant TppAutoSearchField::ConvertValue(const String& text) const {
  switch (DataType()) {
    case dtDate:
    case dtTime:
    case dtDateTime: return Variant(StrToDateTime(text));
    case dtInteger:
    case dtLongint: return Variant(StrToInt(text));
    case dtSingle:
    case dtDouble:
    case dtExtended: return Variant(static_cast<Double>(StrToFloat(text)));
    case dtCurrency: return Variant(StrToCurr(text));
    case dtChar:
    case dtString:
    case dtMemo:
      // The wild card is appended only where the text has none: with "%", "Smi" becomes "Smi%" and
      // "S%h" stays. An empty wild card leaves the text alone.
      if (!wildCard_.empty() && text.find(wildCard_) == String::npos) return text + wildCard_;
      return text;
    default: return String();
  }
}

// These three members are copied directly, not through setters that could call the handler. The
// data view is not copied here, so a caller that needs it sets it separately, as the group's
// Assign does.
void TppAutoSearchField::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  if (auto* other = dynamic_cast<TppAutoSearchField*>(Source)) {
    searchOperator_ = other->searchOperator_;
    wildCard_ = other->wildCard_;
    delimiter_ = other->delimiter_;
  }
}

// Returns true only if something differed; a null or equal source leaves the field alone and the
// handler uncalled. On a difference both setters run, each telling the handler.
bool TppAutoSearchField::AssignValues(const TppAutoSearchField* other) {
  if (!other || (SearchExpression() == other->SearchExpression() && ShowAllValues() == other->ShowAllValues()))
    return false;
  SetSearchExpression(other->SearchExpression());
  SetShowAllValues(other->ShowAllValues());
  return true;
}

// ---- TppAutoSearchGroup --------------------------------------------------------------------

TppAutoSearchGroup::TppAutoSearchGroup(TComponent* AOwner) : TppRelative(AOwner) {}

TppAutoSearchGroup::~TppAutoSearchGroup() {
  Destroying();
  // Must come before ReleaseFields: the view is found through the first field, and an emptied
  // group has none.
  if (TdaDataView* view = GetDataView()) view->SetAutoSearchTabOrder(tabOrder_);
  ReleaseFields();
}

void TppAutoSearchGroup::Publish(TPublisher<TppAutoSearchGroup>& p) {
  p.Property("Description", &TppAutoSearchGroup::Description, &TppAutoSearchGroup::SetDescription);
  p.Property("TabOrder", &TppAutoSearchGroup::TabOrder, &TppAutoSearchGroup::SetTabOrder).NoDefault();
}

TppAutoSearchField* TppAutoSearchGroup::GetField(int index) const {
  return index >= 0 && index < FieldCount() ? fields_[static_cast<std::size_t>(index)] : nullptr;
}

void TppAutoSearchGroup::AddField(TppAutoSearchField* field) {
  if (!field) return;
  fields_.push_back(field);
  AddNotify(field);
}

// Deletes only the fields parented to this group, which are the copies made by Assign; others
// belong elsewhere and are just unregistered. Each field leaves the list before its deletion, so a
// removal notice finds nothing left to erase.
void TppAutoSearchGroup::ReleaseFields() {
  while (!fields_.empty()) {
    TppAutoSearchField* field = fields_.back();
    fields_.pop_back();
    if (field->Parent() == this) {
      delete field;
    } else {
      RemoveNotify(field);
    }
  }
}

// The first field stands for the whole group; an empty group has no view.
TdaDataView* TppAutoSearchGroup::GetDataView() const { return fields_.empty() ? nullptr : fields_.front()->DataView(); }

void TppAutoSearchGroup::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TppAutoSearchGroup*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  description_ = other->description_;
  tabOrder_ = other->tabOrder_;
  ReleaseFields();
  for (TppAutoSearchField* source : other->fields_) {
    auto* copy = new TppAutoSearchField(this);
    copy->Assign(source);
    copy->SetDataView(source->DataView());
    // The parent marks the copy as the group's own, so that ReleaseFields deletes it.
    copy->SetParent(this);
    AddField(copy);
  }
}

// Drops a field that is being removed, so ReleaseFields never asks a dead field for its parent.
void TppAutoSearchGroup::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  for (auto it = fields_.begin(); it != fields_.end();)
    it = *it == aCommunicator ? fields_.erase(it) : it + 1;
}

// ---- TppAutoSearchGroups -------------------------------------------------------------------

TppAutoSearchGroups::TppAutoSearchGroups(TComponent* AOwner) : TppRelative(AOwner) {}

TppAutoSearchGroups::~TppAutoSearchGroups() {
  Destroying();
  FreeGroups();
}

// The cast relies on the children being groups, so nothing else may be parented here.
TppAutoSearchGroup* TppAutoSearchGroups::GetGroup(int index) const {
  return index >= 0 && index < GroupCount() ? static_cast<TppAutoSearchGroup*>(GetChildAt(index)) : nullptr;
}

// Runs from the last group down, so the indices still to visit stay valid as groups leave.
void TppAutoSearchGroups::FreeGroups() {
  for (int i = GroupCount() - 1; i >= 0; --i) delete GetGroup(i);
}

void TppAutoSearchGroups::GetFields(std::vector<TppAutoSearchField*>& list) const {
  list.clear();
  for (int g = 0; g < GroupCount(); ++g)
    for (int f = 0; f < GetGroup(g)->FieldCount(); ++f) list.push_back(GetGroup(g)->GetField(f));
}

// Two fields of a view described as "Orders" and one of "Customers" make two groups. Fields
// without a view share the group with the empty description and tab order 0.
void TppAutoSearchGroups::AddField(TppAutoSearchField* field) {
  if (!field) return;
  TdaDataView* view = field->DataView();
  const String name = view ? view->Description() : String();
  const Integer tabOrder = view ? view->AutoSearchTabOrder() : 0;
  TppAutoSearchGroup* group = nullptr;
  for (int g = 0; g < GroupCount() && !group; ++g)
    if (GetGroup(g)->Description() == name) group = GetGroup(g);
  if (!group) {
    group = new TppAutoSearchGroup(this);
    group->SetDescription(name);
    group->SetParent(this);
  }
  // Also set on a group that was found, so the view of the field added last decides.
  group->SetTabOrder(tabOrder);
  group->AddField(field);
}

void TppAutoSearchGroups::BuildFromFields(const std::vector<TppAutoSearchField*>& list) {
  // Destroying the old groups first writes their tab orders back to the views, where AddField
  // reads them. The listed fields must not be children of those groups, or they would be deleted
  // before being added.
  FreeGroups();
  for (TppAutoSearchField* field : list) AddField(field);
}

// Each new group copies the other's fields, so the result does not depend on how long the source's
// fields live.
void TppAutoSearchGroups::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TppAutoSearchGroups*>(Source);
  if (!other) {
    inherited::Assign(Source);
    return;
  }
  FreeGroups();
  for (int g = 0; g < other->GroupCount(); ++g) {
    auto* group = new TppAutoSearchGroup(this);
    group->SetParent(this);
    group->Assign(other->GetGroup(g));
  }
}
