/*
 * Shows the query's criteria as rows of the lower list and edits one row at a time through
 * controls laid over its cells. A selection change fills pickedItems_, on which the editors and
 * most menu commands act. An editor's handler writes to the criterion or its field, then rewrites
 * that row in place. Commands that add, remove or group criteria change the query first and then
 * drop the picks, since the row pointers may not outlast a reload. The filling_ flag keeps
 * handlers quiet while code sets the controls.
 */
#include "report/dataaccess/design/QuerySearchPage.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Room beside a field's name in its column: the cell's padding and the icon's gap.
constexpr Integer kCaptionColumnMargin = 24;

String YesOrEmpty(bool aValue) { return aValue ? String("Yes") : String(); }

bool IsBlankOperator(Integer aIndex) { return aIndex == dacoBlank || aIndex == dacoNotBlank; }

}  // namespace

TdaSearchPage::TdaSearchPage(TComponent* aForm, TPageControl* aPageControl) : TdaFieldPage(aForm, aPageControl) {
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaSearchPage::GetCaption() { return ppLoadStr(818); }

void TdaSearchPage::AddSelectedColumns(TppListView* aListView) {
  // Each pair is a caption's message number and a width in pixels. The order is a contract:
  // SelectedToListItem adds its sub-items in it, and PlaceEditors addresses columns 1 to 5 by
  // number.
  const std::pair<int, Integer> columns[] = {{760, 100}, {802, 100}, {837, 100}, {841, 75}, {842, 75}, {846, 75}};
  for (const auto& [message, width] : columns) {
    auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
    column->SetCaption(ppLoadStr(message));
    column->SetWidth(width);
  }
}

void TdaSearchPage::CreateControls() {
  resizing_ = false;
  inherited::CreateControls();
  // When the inherited build made no box, this page adds nothing either. operatorBox_ then stays
  // null, which the selection and resize handlers test.
  if (!allFields_) return;
  moveItems_ = false;
  BottomHeaderLabel()->SetCaption(ppLoadStr(741));
  // The handler is taken off as well as the box hidden, so a change of its state from code calls
  // nothing.
  allFields_->OnClick = TNotifyEvent();
  allFields_->SetVisible(false);
  // The three check boxes differ only in their click handler, passed as a member pointer. They
  // stay hidden until a field criterion is picked.
  auto newBox = [&](void (TdaSearchPage::*aClick)(TObject*)) {
    auto* box = new TCheckBox(TabSheet());
    box->SetParent(LowerPart());
    box->SetColor(clWhite);
    box->SetBounds(0, 3, 17, 17);
    box->SetVisible(false);
    box->OnClick = TNotifyEvent(this, aClick);
    return box;
  };
  autoSearch_ = newBox(&TdaSearchPage::AutoSearchClick);
  mandatory_ = newBox(&TdaSearchPage::MandatoryClick);
  showAll_ = newBox(&TdaSearchPage::ShowAllClick);
  operatorBox_ = new TComboBox(TabSheet());
  operatorBox_->SetParent(LowerPart());
  operatorBox_->SetStyle(csDropDownList);
  operatorBox_->SetBounds(0, 3, 100, 21);
  operatorBox_->SetVisible(false);
  // The items are added in enum order because the handlers cast between ItemIndex and the operator
  // type. An item put in elsewhere or sorted would make the box store the wrong operator.
  for (int op = dacoEqual; op <= dacoNotBlank; ++op)
    operatorBox_->Items()->Add(daCriteriaOperatorDisplayText(static_cast<TdaCriteriaOperatorType>(op)));
  operatorBox_->OnChange = TNotifyEvent(this, &TdaSearchPage::OperatorChange);
  valueEdit_ = new TEdit(TabSheet());
  valueEdit_->SetParent(LowerPart());
  valueEdit_->SetBounds(0, 3, 100, 21);
  valueEdit_->SetVisible(false);
  valueEdit_->OnChange = TNotifyEvent(this, &TdaSearchPage::ValueChange);

  menu_ = new TPopupMenu(TabSheet());
  menu_->OnPopup = TNotifyEvent(this, &TdaSearchPage::PopupMenuPopup);
  using Handler = void (TdaSearchPage::*)(TObject*);
  // A null handler marks a separator, which gets the caption "-" and no place in commands_. The
  // eight entries thus fill commands_[0] to commands_[5]: Remove is the fifth entry but
  // commands_[3]. PopupMenuPopup depends on these positions.
  const std::pair<int, Handler> items[] = {{774, &TdaSearchPage::InsertCriteriaClick},
                                           {776, &TdaSearchPage::InsertORClick},
                                           {775, &TdaSearchPage::InsertNOTClick},
                                           {0, nullptr},
                                           {813, &TdaSearchPage::RemoveClick},
                                           {0, nullptr},
                                           {716, &TdaSearchPage::AddParenthesesClick},
                                           {814, &TdaSearchPage::RemoveParenthesesClick}};
  int command = 0;
  for (const auto& [message, handler] : items) {
    auto* item = new TMenuItem(menu_);
    item->SetCaption(handler ? ppLoadStr(message) : String("-"));
    if (handler) {
      item->OnClick = TNotifyEvent(this, handler);
      commands_[command++] = item;
    }
    menu_->Items()->Add(item);
  }
  AvailableList()->SetPopupMenu(menu_);
  SelectedList()->SetPopupMenu(menu_);
}

void TdaSearchPage::SelectedToListItem(TObject* aItem, TListItem* aListItem) {
  auto* criteria = static_cast<TdaCriteria*>(aItem);
  // The same row is written again after each edit; without the clearing it would gain five more
  // sub-items each time.
  aListItem->SubItems()->Clear();
  // The row carries its criterion, which is how the handlers get from a picked row back to the
  // query.
  aListItem->SetData(criteria);
  // OR, NOT and the two parentheses have only a caption, so they return before any sub-item is
  // added.
  switch (criteria->CriteriaType()) {
    case dacrOR: aListItem->SetCaption(ppLoadStr(803)); return;
    case dacrNOT: aListItem->SetCaption(ppLoadStr(794)); return;
    case dacrBegin: aListItem->SetCaption(ppLoadStr(731)); return;
    case dacrEnd: aListItem->SetCaption(ppLoadStr(758)); return;
    default: break;
  }
  TdaField* field = criteria->Field();
  // An expression takes the place of the field's display text; with neither, the caption is empty.
  aListItem->SetCaption(!criteria->Expression().empty() ? criteria->Expression()
                                                          : (field ? field->GetDisplayText() : String()));
  // The field's column widens to show the whole name: cut short, "CTRSETUP.CODE" and
  // "CTRSETUP.COSTCTR" would both read "CTRSETUP.CO…".
  if (TppListView* list = SelectedList(); list && list->Columns()->Count() > 0) {
    TListColumn* column = list->Column(0);
    // The column only grows. A name 90 pixels wide wants 90 + 24 = 114 and widens the initial 100
    // to 114; one of 70 wants 94 and changes nothing.
    const Integer wanted = ppTextWidth(list->Font(), aListItem->Caption()) + kCaptionColumnMargin;
    if (column->Width() < wanted) column->SetWidth(wanted);
  }
  aListItem->SubItems()->Add(daCriteriaOperatorDisplayText(criteria->Operator()));
  aListItem->SubItems()->Add(criteria->GetValue());
  // The three search flags belong to the field, not the criterion, so a criterion without a field
  // leaves these cells empty.
  aListItem->SubItems()->Add(YesOrEmpty(field && field->AutoSearch()));
  aListItem->SubItems()->Add(YesOrEmpty(field && field->Mandatory()));
  aListItem->SubItems()->Add(YesOrEmpty(field && field->ShowAllValues()));
}

TObject* TdaSearchPage::GetAvailable(int aIndex) { return SQL()->AvailableCriteriaFields(aIndex); }
// The count is 0 without a query. GetAvailable uses SQL() untested, so callers must keep to
// indexes below this count; the selected pair works the same way.
int TdaSearchPage::AvailableCount() { return SQL() ? SQL()->AvailableCriteriaFieldCount() : 0; }
TObject* TdaSearchPage::GetSelected(int aIndex) { return SQL()->Criteria(aIndex); }
int TdaSearchPage::SelectedCount() { return SQL() ? SQL()->CriteriaCount() : 0; }

TObject* TdaSearchPage::AddSelected(int aIndex) { return SQL()->AddCriteria(aIndex); }

TObject* TdaSearchPage::RemoveSelected(int, bool&) {
  // Every picked criterion goes at once, and the lists are read again.
  RemoveClick(this);
  // The reload has already brought both lists up to date, so there is no single item to hand back.
  return nullptr;
}

// ---- the picked rows and the editors ----------------------------------------------------------

TdaCriteria* TdaSearchPage::SelectedCriteria() const {
  // The editors serve exactly one row; with none or several picked, their handlers get null here
  // and do nothing.
  if (pickedItems_.size() != 1) return nullptr;
  return static_cast<TdaCriteria*>(pickedItems_.front()->Data());
}

std::vector<int> TdaSearchPage::PickedPositions() const {
  std::vector<int> positions;
  // A row's index is also its criterion's index in the query, so the two must stay in the same
  // order. Sorting lets callers take front() as the topmost pick and lets RemoveClick work from
  // the bottom up.
  for (TListItem* row : pickedItems_) positions.push_back(row->Index());
  std::sort(positions.begin(), positions.end());
  return positions;
}

void TdaSearchPage::ShowEditors(bool aVisible) {
  for (TWinControl* editor : {static_cast<TWinControl*>(operatorBox_), static_cast<TWinControl*>(valueEdit_),
                              static_cast<TWinControl*>(autoSearch_), static_cast<TWinControl*>(mandatory_),
                              static_cast<TWinControl*>(showAll_)})
    if (editor) editor->SetVisible(aVisible);
}

void TdaSearchPage::SetBox(TCheckBox* aBox, bool aChecked) {
  // filling_ ends up false whatever it was before, so this can't be called in the middle of a
  // longer fill without ending that fill's protection.
  filling_ = true;
  aBox->SetChecked(aChecked);
  filling_ = false;
}

void TdaSearchPage::PlaceEditors(TListItem* aItem) {
  auto* criteria = aItem ? static_cast<TdaCriteria*>(aItem->Data()) : nullptr;
  // OR, NOT and parenthesis rows have no operator, value or flags to edit, so the editors are
  // hidden for them.
  if (!criteria || criteria->CriteriaType() != dacrField || !criteria->Field()) {
    ShowEditors(false);
    return;
  }
  PlaceEditor(operatorBox_, aItem, 1, TdaCellEditorKind::ComboBox);
  PlaceEditor(valueEdit_, aItem, 2, TdaCellEditorKind::Edit);
  PlaceEditor(autoSearch_, aItem, 3, TdaCellEditorKind::CheckBox);
  PlaceEditor(mandatory_, aItem, 4, TdaCellEditorKind::CheckBox);
  PlaceEditor(showAll_, aItem, 5, TdaCellEditorKind::CheckBox);
  // Without the flag, filling the controls from the criterion could run their handlers, which
  // would write the values back and mark the query modified.
  filling_ = true;
  operatorBox_->SetItemIndex(static_cast<Integer>(criteria->Operator()));
  valueEdit_->SetText(criteria->GetValue());
  autoSearch_->SetChecked(criteria->Field()->AutoSearch());
  showAll_->SetChecked(criteria->Field()->ShowAllValues());
  filling_ = false;
  // This comes last because it reads the operator box's new index and needs filling_ for itself.
  // It finds its criterion through pickedItems_, so aItem must already be the one picked row.
  UpdateMandatory();
}

void TdaSearchPage::SelectedItemChange(TObject*, TListItem* aItem, bool aSelected) {
  if (activating_ || destroying_ || !operatorBox_) return;
  const Integer selected = SelectedList()->SelCount();
  // A lone new selection is taken from the event itself; in other cases the picks are read from
  // the list. Selecting a second row gives a count of 2, so both rows are picked and the editors
  // are hidden.
  if (aSelected && aItem && selected < 2) pickedItems_ = {aItem};
  else pickedItems_ = SelectedRows(SelectedList());
  if (!aSelected || selected >= 2) ShowEditors(false);
  // When two picked rows drop to one, the deselection hides the editors above, and this places
  // them on the row that is left.
  if (pickedItems_.size() == 1) PlaceEditors(pickedItems_.front());
}

void TdaSearchPage::SelectedResize(TObject*) {
  if (activating_ || resizing_ || !operatorBox_) return;
  // Placing the editors may itself cause a resize; the flag stops that from coming back in here.
  resizing_ = true;
  if (pickedItems_.size() == 1) PlaceEditors(pickedItems_.front());
  resizing_ = false;
}

void TdaSearchPage::RewriteSelected() {
  // The row is rewritten in place, not reloaded, so the selection and the editor in use stay as
  // they are.
  if (TdaCriteria* criteria = SelectedCriteria()) SelectedToListItem(criteria, pickedItems_.front());
  SQL()->SetModified();
}

void TdaSearchPage::OperatorChange(TObject*) {
  TdaCriteria* criteria = SelectedCriteria();
  // An index of -1 means no choice, and casting it would store an operator that doesn't exist.
  if (filling_ || activating_ || !criteria || operatorBox_->ItemIndex() < 0) return;
  criteria->SetOperator(static_cast<TdaCriteriaOperatorType>(operatorBox_->ItemIndex()));
  // This must come before the row is rewritten, since a blank operator clears the field's
  // Mandatory flag, which the row shows.
  UpdateMandatory();
  RewriteSelected();
}

void TdaSearchPage::ValueChange(TObject*) {
  TdaCriteria* criteria = SelectedCriteria();
  if (filling_ || activating_ || !criteria) return;
  criteria->SetValue(valueEdit_->Text());
  RewriteSelected();
}

void TdaSearchPage::AutoSearchClick(TObject*) {
  TdaCriteria* criteria = SelectedCriteria();
  if (filling_ || activating_ || !criteria || !criteria->Field()) return;
  criteria->Field()->SetAutoSearch(autoSearch_->Checked());
  RewriteSelected();
}

void TdaSearchPage::MandatoryClick(TObject*) {
  TdaCriteria* criteria = SelectedCriteria();
  if (filling_ || activating_ || !criteria || !criteria->Field()) return;
  TdaField* field = criteria->Field();
  field->SetMandatory(mandatory_->Checked());
  // Mandatory and Show All exclude each other, and the one just ticked wins. If Show All was on
  // when Mandatory is ticked, the field's Show All flag and its box are cleared, and the rewritten
  // row says Yes only under Mandatory.
  if (field->Mandatory() && field->ShowAllValues()) {
    field->SetShowAllValues(false);
    SetBox(showAll_, false);
  }
  RewriteSelected();
}

void TdaSearchPage::ShowAllClick(TObject*) {
  TdaCriteria* criteria = SelectedCriteria();
  if (filling_ || activating_ || !criteria || !criteria->Field()) return;
  TdaField* field = criteria->Field();
  field->SetShowAllValues(showAll_->Checked());
  if (field->ShowAllValues() && field->Mandatory()) {
    // The field's flag is cleared here by hand because SetBox keeps MandatoryClick from acting on
    // the box's change.
    field->SetMandatory(false);
    SetBox(mandatory_, false);
  }
  RewriteSelected();
}

void TdaSearchPage::UpdateMandatory() {
  TdaCriteria* criteria = SelectedCriteria();
  if (!mandatory_ || !criteria || !criteria->Field()) return;
  // A blank test can't be mandatory, so the field's flag is cleared and not just the box. Going
  // from Equal to Blank and back enables the box again but leaves it unticked.
  if (IsBlankOperator(operatorBox_->ItemIndex())) {
    SetBox(mandatory_, false);
    mandatory_->SetEnabled(false);
    criteria->Field()->SetMandatory(false);
  } else {
    SetBox(mandatory_, criteria->Field()->Mandatory());
    mandatory_->SetEnabled(true);
  }
}

void TdaSearchPage::SelectedEdited(TObject*, TListItem* aItem, String& aText) {
  if (activating_ || !aItem) return;
  auto* criteria = static_cast<TdaCriteria*>(aItem->Data());
  if (!criteria || criteria->CriteriaType() != dacrField) return;
  // The edited caption becomes the criterion's expression, which SelectedToListItem then prefers
  // to the field's text. Emptied, it lets the field's text return when the row is next written.
  criteria->SetExpression(aText);
  SQL()->SetModified();
}

// ---- the menu -------------------------------------------------------------------------------

void TdaSearchPage::PopupMenuPopup(TObject*) {
  // All commands start disabled and are enabled by the list that has the focus: inserting a
  // criterion needs a picked available field, the other five need the lower list focused with a
  // row selected.
  for (TMenuItem* item : commands_) item->SetEnabled(false);
  const bool availablePicked = AvailableList()->Selected() != nullptr;
  if (AvailableList()->Focused()) commands_[0]->SetEnabled(availablePicked);
  if (SelectedList()->Focused()) {
    commands_[0]->SetEnabled(availablePicked);
    if (SelectedList()->Selected())
      for (int i = 1; i < 6; ++i) commands_[i]->SetEnabled(true);
  }
}

void TdaSearchPage::InsertCriteriaClick(TObject*) {
  TListItem* available = AvailableList()->Selected();
  auto* field = available ? static_cast<TdaField*>(available->Data()) : nullptr;
  if (!field) return;
  TListItem* before = SelectedList()->Selected();
  // The new criterion goes above the selected row, or to the top when none is selected.
  const int position = before ? before->Index() : 0;
  TdaCriteria* criteria = SQL()->AddCriteria(field);
  if (!criteria) return;
  // AddCriteria appends, so the new criterion is moved up from the last place. With three criteria
  // and row 1 selected, it is added at 3 and moved to 1, and the old 1 and 2 become 2 and 3. The
  // levels are worked out after the move because they depend on the order.
  SQL()->MoveChild(criteria, SQL()->CriteriaCount() - 1, position);
  SQL()->UpdateCriteriaLevels();
  // The row goes in at the criterion's own position, which keeps rows and criteria in step without
  // a reload.
  SelectedToListItem(criteria, SelectedList()->Items()->Insert(position));
  pickedItems_.clear();
}

// The OR goes below the picked criterion, joining it to the one after; NOT goes above the
// criterion it turns round. With nothing picked both go to the top.
void TdaSearchPage::InsertORClick(TObject*) {
  const std::vector<int> picked = PickedPositions();
  // With rows 1 and 3 picked, the topmost counts: an OR goes in at 2, where a NOT would go in at
  // 1.
  SQL()->InsertCriteria(picked.empty() ? 0 : picked.front() + 1, dacrOR);
  SQL()->SetModified();
  pickedItems_.clear();
  LoadValues();
}

void TdaSearchPage::InsertNOTClick(TObject*) {
  const std::vector<int> picked = PickedPositions();
  SQL()->InsertCriteria(picked.empty() ? 0 : picked.front(), dacrNOT);
  SQL()->SetModified();
  pickedItems_.clear();
  LoadValues();
}

void TdaSearchPage::RemoveClick(TObject*) {
  std::vector<int> picked = PickedPositions();
  // From the last, so the positions before stay where they are.
  for (auto it = picked.rbegin(); it != picked.rend(); ++it) SQL()->RemoveCriteria(*it);
  SQL()->SetModified();
  pickedItems_.clear();
  // The editors lie over a row that is about to go, so they are hidden before the reload.
  ShowEditors(false);
  // The list holds its repainting while it is emptied and filled; each BeginUpdate needs its
  // EndUpdate.
  SelectedList()->Items()->BeginUpdate();
  LoadValues();
  SelectedList()->Items()->EndUpdate();
}

void TdaSearchPage::AddParenthesesClick(TObject*) {
  // An empty answer means the picked rows can be grouped. Otherwise the text is shown as a
  // warning, and both the query and the picks stay as they were.
  if (const String refusal = SQL()->GroupingProblem(PickedPositions()); !refusal.empty()) {
    ppShowMessageDialog(String(), refusal, mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  if (!SQL()->GroupCriteria(PickedPositions())) return;
  SQL()->SetModified();
  pickedItems_.clear();
  LoadValues();
}

void TdaSearchPage::RemoveParenthesesClick(TObject*) {
  // A refusal leaves the picks in place and the query unmarked; only a real change leads to the
  // reload.
  if (!SQL()->UngroupCriteria(PickedPositions())) return;
  SQL()->SetModified();
  pickedItems_.clear();
  LoadValues();
}
