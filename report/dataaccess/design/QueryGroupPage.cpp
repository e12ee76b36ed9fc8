/*
 * Points the inherited two-list page at the query's GROUP BY fields by replacing the counts,
 * getters and moves, while row filling, loading and sorting stay as inherited.
 */
#include "report/dataaccess/design/QueryGroupPage.h"

#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/foundation/ResourceManager.h"

TdaGroupPage::TdaGroupPage(TComponent* aForm, TPageControl* aPageControl) : TdaFieldPage(aForm, aPageControl) {
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaGroupPage::GetCaption() { return ppLoadStr(767); }

void TdaGroupPage::CreateControls() {
  inherited::CreateControls();
  if (!allFields_) return;
  BottomHeaderLabel()->SetCaption(ppLoadStr(769));
  // The box is hidden but still exists, so the inherited code that ticks it keeps working.
  allFields_->SetVisible(false);
}

TObject* TdaGroupPage::GetAvailable(int aIndex) { return SQL()->AvailableGroupByFields(aIndex); }
int TdaGroupPage::AvailableCount() { return SQL() ? SQL()->AvailableGroupByFieldCount() : 0; }
TObject* TdaGroupPage::GetSelected(int aIndex) { return SQL()->GroupByFields(aIndex); }
int TdaGroupPage::SelectedCount() { return SQL() ? SQL()->GroupByFieldCount() : 0; }

TObject* TdaGroupPage::AddSelected(int aIndex) {
  TdaField* field = SQL()->AddGroupByField(aIndex);
  ShowAllFields(SQL()->AvailableGroupByFieldCount() == 0);
  return field;
}

TObject* TdaGroupPage::RemoveSelected(int aIndex, bool& aRemoved) {
  // A refusal is recognized by the count, not by the returned field: 3 before and 3 after clears
  // aRemoved, while 3 and then 2 leaves it as the caller set it.
  const int before = SQL()->GroupByFieldCount();
  TdaField* back = SQL()->RemoveGroupByField(aIndex);
  // Refused: the query's calculations need the field, and its row stays without a word.
  if (SQL()->GroupByFieldCount() == before) aRemoved = false;
  ShowAllFields(false);
  return back;
}
