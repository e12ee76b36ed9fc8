/*
 * Lets the user build a query's calculations: a field picked in the upper list becomes a row in
 * the lower one, and two editors laid over that row change its function and expression. Selecting
 * a row places and fills the editors; their change events write to the calculation, see to its
 * alias, mark the query modified and refill the row. Each lower row carries its calculation as
 * data, which is how the handlers find what to edit. The flags filling_, activating_ and resizing_
 * keep the page's own changes to the controls from being taken for the user's.
 */
#include "report/dataaccess/design/QueryCalcPage.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/ResourceManager.h"

namespace {

// List columns count the caption as 0, so column 3 is the row's SubItems 2 and column 4 its
// SubItems 3; SelectedToListItem fills them in that order.
constexpr int kFunctionColumn = 3;
constexpr int kExpressionColumn = 4;

}  // namespace

TdaCalcPage::TdaCalcPage(TComponent* aForm, TPageControl* aPageControl) : TdaFieldPage(aForm, aPageControl) {
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaCalcPage::GetCaption() { return ppLoadStr(735); }

void TdaCalcPage::AddSelectedColumns(TppListView* aListView) {
  AddFieldColumns(aListView);
  for (const int message : {766, 759}) {
    auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
    column->SetCaption(ppLoadStr(message));
    column->SetWidth(100);
  }
}

void TdaCalcPage::CreateControls() {
  inherited::CreateControls();
  if (!allFields_) return;
  resizing_ = false;
  // A field stays available: several calculations may use it.
  moveItems_ = false;
  BottomHeaderLabel()->SetCaption(ppLoadStr(737));
  allFields_->OnClick = TNotifyEvent();
  allFields_->SetVisible(false);
  functionBox_ = new TComboBox(TabSheet());
  functionBox_->SetParent(LowerPart());
  functionBox_->SetStyle(csDropDownList);
  functionBox_->SetBounds(0, 3, 100, 21);
  functionBox_->SetVisible(false);
  // The items go in by enum order because PlaceEditors and FunctionChange convert between item
  // index and TdaCalcType with a plain cast.
  for (int type = dacaAvg; type <= dacaExpression; ++type)
    functionBox_->Items()->Add(CalcTypeDisplayName(static_cast<TdaCalcType>(type)));
  functionBox_->OnChange = TNotifyEvent(this, &TdaCalcPage::FunctionChange);
  expressionEdit_ = new TEdit(TabSheet());
  expressionEdit_->SetParent(LowerPart());
  expressionEdit_->SetBounds(0, 3, 100, 21);
  expressionEdit_->SetVisible(false);
  expressionEdit_->OnChange = TNotifyEvent(this, &TdaCalcPage::ExpressionChange);
}

void TdaCalcPage::SelectedToListItem(TObject* aItem, TListItem* aListItem) {
  auto* calculation = static_cast<TdaCalculation*>(aItem);
  aListItem->SetCaption(calculation->Alias());
  // Cleared first because the same row is filled again after an edit; the new cells would
  // otherwise pile up behind the old ones.
  aListItem->SubItems()->Clear();
  aListItem->SubItems()->Add(calculation->GetSelectText());
  aListItem->SubItems()->Add(calculation->TableSQLAlias());
  aListItem->SubItems()->Add(CalcTypeDisplayName(calculation->CalcType()));
  aListItem->SubItems()->Add(calculation->Expression());
  aListItem->SetData(calculation);
}

// The getters use the query untested: the counts are 0 without one, so loops bounded by them do
// not get here.
TObject* TdaCalcPage::GetAvailable(int aIndex) { return SQL()->AvailableFields(aIndex); }
int TdaCalcPage::AvailableCount() { return SQL() ? SQL()->AvailableFieldCount() : 0; }
TObject* TdaCalcPage::GetSelected(int aIndex) { return SQL()->Calculations(aIndex); }
int TdaCalcPage::SelectedCount() { return SQL() ? SQL()->CalculationCount() : 0; }

TObject* TdaCalcPage::AddSelected(int aIndex) {
  TdaCalculation* calculation = SQL()->AddCalculation(aIndex);
  // A sum of text, dates or flags is no number: such a field is proposed counted.
  if (calculation && calculation->CalcType() == dacaSum && !ppIsNumericDataType(calculation->DataType()))
    calculation->SetCalcType(dacaCount);
  return calculation;
}

// The flag is left at the true DeselectItems passes in, so the calculation's row goes. The editors
// are hidden first, since they may lie over that row.
TObject* TdaCalcPage::RemoveSelected(int aIndex, bool&) {
  ShowEditors(false);
  SQL()->RemoveCalculation(aIndex);
  // The field never left the upper list.
  return nullptr;
}

void TdaCalcPage::ShowEditors(bool aVisible) {
  if (functionBox_) functionBox_->SetVisible(aVisible);
  if (expressionEdit_) expressionEdit_->SetVisible(aVisible);
}

TdaCalculation* TdaCalcPage::SelectedCalculation() const {
  TListItem* row = SelectedList() ? SelectedList()->Selected() : nullptr;
  return row ? static_cast<TdaCalculation*>(row->Data()) : nullptr;
}

void TdaCalcPage::PlaceEditors(TListItem* aItem) {
  auto* calculation = aItem ? static_cast<TdaCalculation*>(aItem->Data()) : nullptr;
  if (!calculation) return;
  // Setting the box and the edit can raise their change events; filling_ makes FunctionChange and
  // ExpressionChange ignore them, or merely showing a row could rewrite its alias.
  filling_ = true;
  PlaceEditor(functionBox_, aItem, kFunctionColumn, TdaCellEditorKind::ComboBox);
  functionBox_->SetItemIndex(static_cast<Integer>(calculation->CalcType()));
  if (calculation->CalcType() == dacaExpression) {
    PlaceEditor(expressionEdit_, aItem, kExpressionColumn, TdaCellEditorKind::Edit);
    expressionEdit_->SetText(calculation->Expression());
  } else {
    expressionEdit_->SetVisible(false);
  }
  filling_ = false;
}

void TdaCalcPage::SelectedItemChange(TObject*, TListItem* aItem, bool aSelected) {
  // The list's events are hooked up by the inherited CreateControls, before functionBox_ exists,
  // so an early selection has no editor to place.
  if (activating_ || destroying_ || !functionBox_) return;
  if (aSelected && aItem) PlaceEditors(aItem);
  else ShowEditors(false);
}

void TdaCalcPage::SelectedResize(TObject*) {
  if (activating_ || resizing_ || !SelectedList() || !functionBox_) return;
  resizing_ = true;
  TppListView* list = SelectedList();
  Integer others = 0;
  for (Integer i = 0; i < kExpressionColumn; ++i) others += list->Column(i)->Width();
  const Integer all = others + list->Column(kExpressionColumn)->Width();
  // The last column takes the room left, less 4: with 400 for the other four, 100 here and a list
  // 600 wide it becomes 196. When the columns already fill the list it is set to 100.
  list->Column(kExpressionColumn)->SetWidth(all < list->Width() ? list->Width() - others - 4 : 100);
  if (TListItem* row = list->Selected()) PlaceEditors(row);
  resizing_ = false;
}

void TdaCalcPage::FunctionChange(TObject*) {
  if (filling_ || activating_) return;
  TdaCalculation* calculation = SelectedCalculation();
  const Integer index = functionBox_->ItemIndex();
  if (!calculation || index < 0) return;
  calculation->SetCalcType(static_cast<TdaCalcType>(index));
  TListItem* row = SelectedList()->Selected();
  if (calculation->CalcType() == dacaExpression) {
    filling_ = true;
    PlaceEditor(expressionEdit_, row, kExpressionColumn, TdaCellEditorKind::Edit);
    expressionEdit_->SetText(calculation->Expression());
    filling_ = false;
  } else {
    expressionEdit_->SetVisible(false);
  }
  calculation->SetAlias(CalcDisplayText(calculation));
  SQL()->MakeUniqueFieldAlias(calculation, true);
  SQL()->SetModified();
  SelectedToListItem(calculation, row);
}

// "Sum(Price)" passes, while "Price" and "(a)+b" do not, the latter for its last character. The
// empty test comes first because back() needs a character.
bool TdaCalcPage::IsFunctionCall(const String& aText) {
  return !aText.empty() && aText.back() == ')' && aText.find('(') != String::npos;
}

void TdaCalcPage::ExpressionChange(TObject*) {
  if (filling_ || activating_) return;
  TdaCalculation* calculation = SelectedCalculation();
  if (!calculation) return;
  const String text = expressionEdit_->Text();
  String stripped = text;
  bool aliasFound = false;
  // StripAlias works on a copy: only its verdict counts here, and the text goes into the
  // calculation as typed.
  StripAlias(stripped, aliasFound);
  ShowAliasWarning(aliasFound);
  // Compared before SetExpression, while both still hold the old values: an alias equal to the old
  // expression is derived anew from the new one.
  if (calculation->Expression() == calculation->Alias()) {
    calculation->SetExpression(text);
    calculation->SetAlias(CalcDisplayText(calculation));
  } else {
    calculation->SetExpression(text);
    // An alias shaped like "Sum(Price)" is renewed too, but not right after a typed space: "a + "
    // leaves it alone until the next character.
    if (calculation->CalcType() == dacaExpression && IsFunctionCall(calculation->Alias()) && !text.empty() &&
        text.back() != ' ')
      calculation->SetAlias(CalcDisplayText(calculation));
    else
      calculation->RefreshSQLFieldName();
  }
  SQL()->MakeUniqueFieldAlias(calculation, true);
  SQL()->SetModified();
  SelectedToListItem(calculation, SelectedList()->Selected());
}

Integer TdaCalcPage::ExpressionColumnsWidth() const {
  TppListView* list = SelectedList();
  if (!list) return 0;
  Integer width = 0;
  for (Integer i = 0; i < kExpressionColumn && i < list->Columns()->Count(); ++i) width += list->Column(i)->Width();
  return width;
}

void TdaCalcPage::ShowAliasWarning(bool aOn) {
  if (!aOn) {
    delete aliasWarning_;
    aliasWarning_ = nullptr;
    return;
  }
  if (aliasWarning_ || !BottomHeaderPanel()) return;
  aliasWarning_ = new TLabel(TabSheet());
  aliasWarning_->SetParent(BottomHeaderPanel());
  aliasWarning_->SetTop(4);
  aliasWarning_->SetLeft(ExpressionColumnsWidth() + 8);
  aliasWarning_->SetCaption("Expression cannot contain alias");
  aliasWarning_->Font()->SetColor(clRed);
}
