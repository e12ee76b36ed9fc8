// The query view's side of the report's autosearch fields: a field the report creates for the
// view's pipeline becomes a criterion of the query, and the values typed at print time reach
// the criteria as literal text.
#include "report/dataaccess/QueryDataView.h"

#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Report.h"

namespace {

String CriteriaFieldName(TdaField* aField) {
  if (auto* calculation = dynamic_cast<TdaCalculation*>(aField)) return calculation->Expression();
  return aField->FieldName();
}

}  // namespace

void TdaQueryDataView::AttachAutoSearchField(TppAutoSearchField* aField) {
  EnsureDataDictionary();
  if (!aField || !sql_ || GetDataPipelineCount() == 0) return;
  if (!SameText(aField->DataPipelineName(), GetDataPipeline(0)->UserName())) return;
  if (AttachToCriterion(aField)) SetOutOfSync(true);
}

bool TdaQueryDataView::AttachToCriterion(TppAutoSearchField* aField) {
  for (int i = 0; i < sql_->AvailableCriteriaFieldCount(); ++i) {
    if (CriteriaFieldName(sql_->AvailableCriteriaFields(i)) != aField->FieldName()) continue;
    TdaCriteria* criterion = sql_->AddCriteria(i);
    if (!criterion) return false;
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
    // Through the field's view, which the field forgets when the view goes.
    aField->SetOnChange([](TppAutoSearchField* aChanged) {
      if (auto* view = dynamic_cast<TdaQueryDataView*>(aChanged->DataView())) view->AutoSearchFieldChanged(aChanged);
    });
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
  if (!changed) return;
  SetOutOfSync(true);
  sql_->SetModified();
  if (Report()) Report()->Reset();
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
