// The query view's side of the report's autosearch fields: a field the report creates for the
// view's pipeline becomes a criterion of the query, a criterion marked auto-search gets a field
// of the view's own on the report, and the values typed at print time reach the criteria as
// literal text.
//
// The report's autosearch fields meet the view in QueryDataViewAutoSearch.cpp. A field the report
// creates for the view's pipeline (event 66) becomes a criterion of that field, and the field's
// change handler (found through the field's view, which the field forgets when the view goes) keeps
// the criterion in step. A value from an autosearch field is typed by whoever runs the report, so
// it reaches the criterion through SetLiteralValue: never a field reference, sub-select or SQL
// expression, always quoted; a number field's value that is no number is refused before a statement
// runs. Values typed in the query designer keep their reading as fields or sub-selects. When the
// report asks for its values (event 12) each field hands its text to its criterion and the view
// tells its details (80). Every field of a view carries the auto-search flag (Search, set when the
// view makes or attaches it); a field whose flag is cleared hands it to its criterion, which stays
// as a plain condition with its value, and is freed.
//
// A criterion marked auto-search gets a field of the view's own on the main report
// (CreateAutoSearchFields: owned by the view, listed by the report); the view makes them anew when
// its name, its report or its query changes, and frees them when it goes. The view hears each of
// its fields go: one freed on the report takes its criterion with it, while the view freeing its
// own (FreeAutoSearchFields) or a report being freed keeps the criteria. The report does not store
// a view's fields; a view reading its layout makes them anew from its criteria (Loaded), so a
// reloaded layout still hands the values typed at print time to its queries. A criterion's new
// value, literal or not, marks the query's text stale, so the next print runs it.
#include "report/dataaccess/QueryDataView.h"

#include <algorithm>

#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Report.h"

namespace {

String CriteriaFieldName(TdaField* aField) {
  if (auto* calculation = dynamic_cast<TdaCalculation*>(aField)) return calculation->Expression();
  return aField->FieldName();
}

TppReport* MainReportOf(TppCustomReport* aReport) {
  return aReport ? dynamic_cast<TppReport*>(aReport->GetMainReport()) : nullptr;
}

// Through the field's view, which the field forgets when the view goes.
void FollowAutoSearchField(TppAutoSearchField* aField) {
  aField->SetOnChange([](TppAutoSearchField* aChanged) {
    if (auto* view = dynamic_cast<TdaQueryDataView*>(aChanged->DataView())) view->AutoSearchFieldChanged(aChanged);
  });
}

}  // namespace

void TdaQueryDataView::AttachAutoSearchField(TppAutoSearchField* aField) {
  EnsureDataDictionary();
  if (!aField || !sql_ || GetDataPipelineCount() == 0) return;
  if (!SameText(aField->DataPipelineName(), GetDataPipeline(0)->UserName())) return;
  if (!AttachToCriterion(aField)) return;
  ListAutoSearchField(aField);
  SetOutOfSync(true);
}

void TdaQueryDataView::ListAutoSearchField(TppAutoSearchField* aField) {
  if (std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aField) == autoSearchFields_.end())
    autoSearchFields_.push_back(aField);
  AddNotify(aField);
}

void TdaQueryDataView::AutoSearchFieldRemoved(TppAutoSearchField* aField) {
  auto listed = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aField);
  if (listed == autoSearchFields_.end()) return;
  autoSearchFields_.erase(listed);
  if (destroying_) return;
  // A report being freed takes its fields, not the view's criteria.
  TppReport* main = MainReportOf(Report());
  const bool reportGoing = main && main->ComponentState().Contains(csDestroying);
  if (!freeingAutoSearchFields_ && !reportGoing) {
    auto* criterion = dynamic_cast<TdaCriteria*>(aField->Criteria());
    if (criterion && sql_ && criterion->GetSQL() == sql_) delete criterion;
  }
  SetOutOfSync(true);
}

void TdaQueryDataView::CreateAutoSearchFields() {
  TppReport* main = MainReportOf(Report());
  if (!main || !sql_ || GetDataPipelineCount() == 0) return;
  const String pipelineName = GetDataPipeline(0)->Name();
  for (int i = 0; i < sql_->CriteriaCount(); ++i) {
    TdaCriteria* criterion = sql_->Criteria(i);
    TdaField* field = criterion->Field();
    if (!field || !field->AutoSearch()) continue;
    auto* autoSearch = new TppAutoSearchField(this);
    String name;
    main->GetUniqueName(autoSearch, name);
    autoSearch->SetName(name);
    if (dynamic_cast<TdaCalculation*>(field)) autoSearch->SetFieldAlias(criterion->Expression());
    else if (TdaField* selected = sql_->FindFieldByName(field->FieldName())) autoSearch->SetFieldAlias(selected->Alias());
    else autoSearch->SetFieldAlias(field->Alias());
    autoSearch->SetDataPipelineName(pipelineName);
    autoSearch->SetFieldName(CriteriaFieldName(field));
    autoSearch->SetDataType(field->DataType());
    autoSearch->SetSearchExpression(criterion->GetValue());
    // The two operator lists share their order.
    autoSearch->SetSearchOperator(static_cast<TppSearchOperatorType>(criterion->Operator()));
    autoSearch->SetShowAllValues(field->ShowAllValues());
    autoSearch->SetMandatory(field->Mandatory());
    autoSearch->SetTableAlias(field->TableAlias());
    autoSearch->SetTableName(field->TableName());
    autoSearch->SetSearch(true);
    autoSearch->SetCriteria(criterion);
    autoSearch->SetDataView(this);
    FollowAutoSearchField(autoSearch);
    autoSearch->SetParent(main);
    ListAutoSearchField(autoSearch);
  }
}

void TdaQueryDataView::FreeAutoSearchFields() {
  TppReport* main = MainReportOf(Report());
  if (!main || main->ComponentState().Contains(csDestroying)) return;
  std::vector<TppAutoSearchField*> mine;
  for (Integer i = 0; i < main->GetAutoSearchFieldCount(); ++i)
    if (TppAutoSearchField* field = main->GetAutoSearchField(i); field && field->DataView() == this) mine.push_back(field);
  const bool wasFreeing = freeingAutoSearchFields_;
  freeingAutoSearchFields_ = true;
  for (TppAutoSearchField* field : mine) delete field;
  freeingAutoSearchFields_ = wasFreeing;
}

bool TdaQueryDataView::AttachToCriterion(TppAutoSearchField* aField) {
  for (int i = 0; i < sql_->AvailableCriteriaFieldCount(); ++i) {
    if (CriteriaFieldName(sql_->AvailableCriteriaFields(i)) != aField->FieldName()) continue;
    TdaCriteria* criterion = sql_->AddCriteria(i);
    if (!criterion) return false;
    // Quietly: the field follows its new criterion only once attached.
    aField->SetOnChange(nullptr);
    aField->SetSearch(true);
    aField->SetCriteria(criterion);
    aField->SetDataView(this);
    // The two operator lists share their order.
    criterion->SetOperator(static_cast<TdaCriteriaOperatorType>(aField->SearchOperator()));
    criterion->SetLiteralValue(aField->SearchExpression());
    if (TdaField* field = criterion->Field()) {
      field->SetAutoSearch(true);
      field->SetMandatory(aField->Mandatory());
      field->SetShowAllValues(aField->ShowAllValues());
    }
    FollowAutoSearchField(aField);
    sql_->SetModified();
    return true;
  }
  return false;
}

void TdaQueryDataView::AutoSearchFieldChanged(TppAutoSearchField* aField) {
  auto* criterion = aField ? dynamic_cast<TdaCriteria*>(aField->Criteria()) : nullptr;
  if (!criterion || !sql_) return;
  TdaField* field = criterion->Field();
  if (field && CriteriaFieldName(field) != aField->FieldName()) {
    if (AttachToCriterion(aField)) SetOutOfSync(true);
    return;
  }
  bool changed = false;
  if (criterion->GetValue() != aField->SearchExpression() || !criterion->LiteralValue()) {
    criterion->SetLiteralValue(aField->SearchExpression());
    changed = true;
  }
  const auto op = static_cast<TdaCriteriaOperatorType>(aField->SearchOperator());
  if (criterion->Operator() != op) {
    criterion->SetOperator(op);
    changed = true;
  }
  if (field && field->ShowAllValues() != aField->ShowAllValues()) {
    field->SetShowAllValues(aField->ShowAllValues());
    changed = true;
  }
  if (field && field->Mandatory() != aField->Mandatory()) {
    field->SetMandatory(aField->Mandatory());
    changed = true;
  }
  // A field whose auto-search flag was cleared hands it to its criterion, which keeps its
  // value as a plain condition, and goes.
  const bool flagChanged = field && field->AutoSearch() != aField->Search();
  if (flagChanged) {
    field->SetAutoSearch(aField->Search());
    changed = true;
  }
  if (!changed) return;
  SetOutOfSync(true);
  sql_->SetModified();
  if (Report()) Report()->Reset();
  if (!flagChanged) return;
  const bool wasFreeing = freeingAutoSearchFields_;
  freeingAutoSearchFields_ = true;
  delete aField;
  freeingAutoSearchFields_ = wasFreeing;
  if (TdaDataModule* module = DataModule()) module->UpdateAutoSearch();
}

void TdaQueryDataView::ApplyAutoSearchValues() {
  auto* main = Report() ? dynamic_cast<TppReport*>(Report()->GetMainReport()) : nullptr;
  if (!main || !sql_) return;
  bool applied = false;
  for (Integer i = 0; i < main->GetAutoSearchFieldCount(); ++i) {
    TppAutoSearchField* field = main->GetAutoSearchField(i);
    auto* criterion = field && field->DataView() == this ? dynamic_cast<TdaCriteria*>(field->Criteria()) : nullptr;
    if (!criterion) continue;
    if (TdaField* criterionField = criterion->Field()) criterionField->SetShowAllValues(field->ShowAllValues());
    criterion->SetLiteralValue(field->SearchExpression());
    applied = true;
  }
  if (!applied) return;
  sql_->SetModified();
  SetOutOfSync(true);
  SendEventNotify(this, daCriteriaChangedEvent, nullptr);
}
