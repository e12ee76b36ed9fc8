/*
 * Builds the pages of a query wizard and writes what the user does on them into one shared TdaSQL
 * object. CreateControls must run before LoadValues, which copies the SQL's state into the
 * controls. On the two-list pages a gesture becomes a set of line numbers, SelectItems or
 * DeselectItems passes each to the page's AddSelected or RemoveSelected, and the list boxes are
 * then patched to match. Line numbers double as SQL indexes, so both sides must keep the same
 * order. If LoadValues runs during a change it sets reloaded_, and the patching is skipped.
 */
#include "report/dataaccess/design/QueryWizardPages.h"

#include <algorithm>
#include <functional>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/Criteria.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Table.h"
#include "report/dataaccess/design/QueryWizardDialogs.h"
#include "report/dataaccess/design/QueryWizardPictures.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace {

// The owner frees the panel and the parent shows it; here they can differ, as when a panel owned
// by the sheet sits inside another panel.
TPanel* NewWizardPanel(TComponent* aOwner, TWinControl* aParent) {
  auto* panel = new TPanel(aOwner);
  panel->SetParent(aParent);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(String());
  return panel;
}

// A glyph that can't be loaded leaves the button without a picture but still working.
TSpeedButton* NewWizardSpeedButton(TComponent* aOwner, TWinControl* aParent, const char* aGlyph, Integer aLeft,
                             Integer aTop, Integer aWidth, Integer aHeight, TNotifyEvent aClick) {
  auto* button = new TSpeedButton(aOwner);
  button->SetParent(aParent);
  button->SetBounds(aLeft, aTop, aWidth, aHeight);
  if (auto glyph = ppLoadBitmap(aGlyph)) button->SetGlyph(glyph.get());
  button->OnClick = aClick;
  return button;
}

// The group page's and the calculation page's message boxes.
void ShowWizardError(const String& aText) {
  ppShowMessageDialog(ppLoadStr(811), aText, mtError, TMsgDlgButtons{mbOK});
}

// Joins two resource strings with a blank line between them, for messages made of a statement and
// an explanation.
String TwoParagraphs(int aFirst, int aSecond) { return ppLoadStr(aFirst) + "\r\n\r\n" + ppLoadStr(aSecond); }

}  // namespace

// ---- TdaWizardPage ----------------------------------------------------------------------------

TdaWizardPage::TdaWizardPage(TComponent* aDialog, TPageControl* aPageControl) : TdaEditPage(aDialog, aPageControl) {
  // The sheet's tab is hidden, so the page can't be reached by clicking a tab. The tag holds this
  // object's address as a TdaWizardPage pointer; code reading it back must cast to that same type
  // before casting to a derived page.
  if (TabSheet()) {
    TabSheet()->SetTabVisible(false);
    TabSheet()->SetTag(reinterpret_cast<std::intptr_t>(this));
  }
}

// Calls the virtual PictureClass and Description, so it can't be folded into the constructor,
// where the derived overrides would not yet be in effect. Without a sheet it leaves client_ null,
// which derived pages test before building their own controls.
void TdaWizardPage::CreateControls() {
  TTabSheet* sheet = TabSheet();
  if (!sheet) return;
  client_ = NewWizardPanel(sheet, sheet);
  client_->SetAlign(alClient);
  picture_ = new TImage(sheet);
  picture_->SetParent(client_);
  picture_->SetBounds(16, 0, 160, 80);
  picture_->SetAutoSize(true);
  picture_->SetTransparent(true);
  // A page may return no picture class; the image then stays empty.
  if (TClass picture = PictureClass()) TppMetaBitmap::AssignToBitmap(picture, picture_->Picture()->Bitmap());
  description_ = new TLabel(sheet);
  description_->SetParent(client_);
  description_->SetAutoSize(false);
  description_->SetBounds(190, 15, 250, 48);
  description_->SetWordWrap(true);
  description_->SetTransparent(true);
  description_->SetCaption(Description());
}

// ---- TdaWizardDualListPage: building ----------------------------------------------------------

TdaWizardDualListPage::TdaWizardDualListPage(TComponent* aDialog, TPageControl* aPageControl, Byte aLayout)
    : TdaWizardPage(aDialog, aPageControl), layout_(aLayout) {}

// Builds both lists and the optional parts chosen by the layout bits. Controls for an absent part
// stay unbuilt, so later code tests choice_, moveUp_ and moveDown_ before using them. Derived
// pages call this first and then adjust sizes, captions and flags.
void TdaWizardDualListPage::CreateControls() {
  inherited::CreateControls();
  if (!ClientPanel() || !SQL()) return;
  TTabSheet* sheet = TabSheet();
  removing_ = adding_ = false;
  // By default an item leaves one list when it enters the other. Pages whose items stay available
  // clear this after the inherited call.
  moveItems_ = true;
  const bool choice = layout_ & lfChoice, ordered = layout_ & lfOrdered, allButtons = layout_ & lfAllButtons;
  if (choice) {
    choice_ = new TRadioGroup(sheet);
    choice_->SetParent(ClientPanel());
    // Below the page's picture (80 high), above the lists' group captions.
    choice_->SetBounds(8, 80, 420, 41);
    choice_->SetColumns(2);
    // Two empty entries are added now because SetCaptions later overwrites entries 0 and 1 and
    // doesn't add any.
    choice_->Items()->Add(String());
    choice_->Items()->Add(String());
    choice_->OnClick = TNotifyEvent(this, &TdaWizardDualListPage::ChoiceClick);
  }
  lists_ = NewWizardPanel(sheet, ClientPanel());
  // With the choice group the panel must be shorter, as that group reaches down to 121 (80 + 41).
  lists_->SetHeight(choice ? 164 : 230);
  lists_->SetAlign(alBottom);
  // These three numbers fix the whole row. In the ordered layout the left group runs from 8 to
  // 204, the buttons from 211 to 241 and the right group starts at 248; otherwise the edges are
  // 216, 229 to 259, and 266.
  const Integer w = ordered ? 179 : 191, h = choice ? 140 : 201, x = ordered ? 256 : 274;

  leftGroup_ = new TGroupBox(sheet);
  leftGroup_->SetParent(lists_);
  leftGroup_->SetBounds(8, 0, w + 17, h + 24);
  available_ = new TListBox(sheet);
  // This list is a sibling of its group box, not a child, so its position is relative to the panel
  // and hiding the group does not hide the list.
  available_->SetParent(lists_);
  available_->SetBounds(16, 16, w, h);
  available_->SetMultiSelect(true);
  available_->SetDragMode(dmAutomatic);

  rightGroup_ = new TGroupBox(sheet);
  rightGroup_->SetParent(lists_);
  // The extra 29 makes room for the move buttons beside the list: the group is 225 wide, the list
  // ends at 187 and the buttons take 192 to 217.
  rightGroup_->SetBounds(x - 8, 0, w + 17 + (ordered ? 29 : 0), h + 24);
  chosen_ = new TListBox(sheet);
  // Unlike the left list, this one is a child of its group box, so its coordinates are relative to
  // the group and it moves along with it.
  chosen_->SetParent(rightGroup_);
  chosen_->SetBounds(8, 16, w, h);
  chosen_->SetMultiSelect(true);
  chosen_->SetDragMode(dmAutomatic);

  // With four buttons the single ones sit at 40 and 92 to leave 63 and 115 for the "all" buttons;
  // with two they close up to 55 and 84.
  selectOne_ = NewWizardSpeedButton(sheet, lists_, "DASELECTONE", x - 45, allButtons ? 40 : 55, 30, 17,
                              TNotifyEvent(this, &TdaWizardDualListPage::SelectOneClick));
  deselectOne_ = NewWizardSpeedButton(sheet, lists_, "DATASELECTONE", x - 45, allButtons ? 92 : 84, 30, 17,
                                TNotifyEvent(this, &TdaWizardDualListPage::DeselectOneClick));
  if (allButtons) {
    selectAll_ = NewWizardSpeedButton(sheet, lists_, "DASELECTALL", x - 45, 63, 30, 17,
                                TNotifyEvent(this, &TdaWizardDualListPage::SelectAllClick));
    deselectAll_ = NewWizardSpeedButton(sheet, lists_, "DATASELECTALL", x - 45, 115, 30, 17,
                                  TNotifyEvent(this, &TdaWizardDualListPage::DeselectAllClick));
  }
  if (ordered) {
    const Integer left = rightGroup_->Width() - 33;
    moveUp_ = NewWizardSpeedButton(sheet, rightGroup_, "DAMOVEUP", left, 64, 25, 17,
                             TNotifyEvent(this, &TdaWizardDualListPage::MoveUpClick));
    moveDown_ = NewWizardSpeedButton(sheet, rightGroup_, "DAMOVEDOWN", left, 105, 25, 17,
                               TNotifyEvent(this, &TdaWizardDualListPage::MoveDownClick));
  }

  available_->OnDblClick = TNotifyEvent(this, &TdaWizardDualListPage::AvailableDblClick);
  available_->OnDragOver = TDragOverEvent(this, &TdaWizardDualListPage::AvailableDragOver);
  available_->OnDragDrop = TDragDropEvent(this, &TdaWizardDualListPage::AvailableDragDrop);
  // Mouse down is used because it carries the coordinates from which SelectedClick works out the
  // line.
  chosen_->OnMouseDown = TMouseEvent(this, &TdaWizardDualListPage::SelectedClick);
  chosen_->OnDblClick = TNotifyEvent(this, &TdaWizardDualListPage::SelectedDblClick);
  chosen_->OnDragOver = TDragOverEvent(this, &TdaWizardDualListPage::SelectedDragOver);
  chosen_->OnDragDrop = TDragDropEvent(this, &TdaWizardDualListPage::SelectedDragDrop);
}

// Must follow CreateControls, since captions for controls not yet built are dropped. The last two
// texts matter only to pages with a choice group.
void TdaWizardDualListPage::SetCaptions(const String& aLeft, const String& aRight, const String& aFirst,
                                        const String& aSecond) {
  if (leftGroup_) leftGroup_->SetCaption(aLeft);
  if (rightGroup_) rightGroup_->SetCaption(aRight);
  if (!choice_) return;
  choice_->Items()->SetStrings(0, aFirst);
  choice_->Items()->SetStrings(1, aSecond);
}

// ---- filling ----------------------------------------------------------------------------------

void TdaWizardDualListPage::LoadValues() {
  // Tells a SelectItems or DeselectItems call that is still on the stack that the lists have been
  // rebuilt from the SQL, so it must not add or delete lines itself.
  reloaded_ = true;
  if (!available_ || !chosen_) return;
  available_->Items()->BeginUpdate();
  available_->Items()->Clear();
  for (int i = 0; i < AvailableCount(); ++i) {
    TObject* item = GetAvailable(i);
    // The line keeps a pointer to the SQL's own item, which later identifies it in
    // WriteSelectedLine and ListsOutOfStep.
    available_->Items()->AddObject(AvailableText(item), item);
  }
  available_->Items()->EndUpdate();
  chosen_->Items()->BeginUpdate();
  chosen_->Items()->Clear();
  for (int i = 0; i < SelectedCount(); ++i) {
    TObject* item = GetSelected(i);
    chosen_->Items()->AddObject(SelectedText(item), item);
  }
  chosen_->Items()->EndUpdate();
  // The picked line numbers referred to the old contents.
  picked_.clear();
  // Index 0 is chosen just when nothing is selected, so the DeselectAll that the resulting click
  // may run has no lines to remove.
  if (choice_ && syncChoice_) SetChoice(SelectedCount() > 0 ? 1 : 0);
  UpdateMoveButtons();
}

namespace {

// Compares object pointers as well as texts, so an item replaced by another with the same text
// still counts as a difference. The count is compared first, which keeps the index valid in both
// sources.
bool LinesShow(TListBox* aList, int aCount, const std::function<TObject*(int)>& aGet,
               const std::function<String(TObject*)>& aText) {
  if (aCount != aList->Items()->Count()) return false;
  for (int i = 0; i < aCount; ++i) {
    TObject* item = aGet(i);
    if (aList->Items()->Objects(i) != item || aList->Items()->Strings(i) != aText(item)) return false;
  }
  return true;
}

}  // namespace

// Reports out of step when the controls or the SQL are missing, so a caller can't take an unbuilt
// page for a current one.
bool TdaWizardDualListPage::ListsOutOfStep() {
  if (!available_ || !chosen_ || !SQL()) return true;
  return !LinesShow(
             available_, AvailableCount(), [this](int i) { return GetAvailable(i); },
             [this](TObject* item) { return AvailableText(item); }) ||
         !LinesShow(
             chosen_, SelectedCount(), [this](int i) { return GetSelected(i); },
             [this](TObject* item) { return SelectedText(item); });
}

void TdaWizardDualListPage::SetChoice(Integer aIndex) {
  if (!choice_) return;
  // Setting the index it already has would bring no click, so the lists' visibility is brought
  // into line here instead of in ChoiceClick.
  if (choice_->ItemIndex() == aIndex) {
    if (lists_) lists_->SetVisible(aIndex == 1);
    return;
  }
  // The group's click runs ChoiceClick.
  choice_->SetItemIndex(aIndex);
}

// Moving needs at least two items. Pages without the ordered layout have no such buttons and
// return at once.
void TdaWizardDualListPage::UpdateMoveButtons() {
  if (!moveUp_ || !moveDown_) return;
  const bool several = SelectedCount() > 1;
  moveUp_->SetEnabled(several);
  moveDown_->SetEnabled(several);
}

// Rewrites one line after its item changed, without rebuilding the list. The selection state is
// read before and put back after, because replacing a list box line can lose it.
void TdaWizardDualListPage::WriteSelectedLine(int aIndex) {
  if (!chosen_ || aIndex < 0 || aIndex >= chosen_->Items()->Count()) return;
  TObject* item = chosen_->Items()->Objects(aIndex);
  const bool selected = chosen_->Selected(aIndex);
  chosen_->Items()->SetStrings(aIndex, SelectedText(item));
  chosen_->SetSelected(aIndex, selected);
}

// The result is in ascending order, which SelectItems and DeselectItems depend on for their index
// correction.
std::vector<int> TdaWizardDualListPage::SelectedLines(TListBox* aList) {
  std::vector<int> lines;
  if (!aList) return lines;
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Selected(i)) lines.push_back(i);
  return lines;
}

// Lines remembered from a click take precedence over the list box's present selection, which
// serves as the fallback.
std::vector<int> TdaWizardDualListPage::PickedOrSelected() const {
  return picked_.empty() ? SelectedLines(chosen_) : picked_;
}

// ---- moving between the lists -----------------------------------------------------------------

void TdaWizardDualListPage::SelectItems(const std::vector<int>& aIndexes) {
  // The indexes must be ascending and refer to the available list as it was before the call.
  if (!available_ || !chosen_) return;
  int moved = 0;
  for (const int index : aIndexes) {
    const int line = moveItems_ ? index - moved : index;
    reloaded_ = false;
    // adding_ is true just while the page changes the SQL. It is cleared on the exception path
    // too, or the page would seem to be adding for good.
    adding_ = true;
    TObject* added = nullptr;
    try {
      added = AddSelected(line);
    } catch (...) {
      adding_ = false;
      throw;
    }
    adding_ = false;
    // Null means that the page refused or the user cancelled. After a reload the lists already
    // show the new state, and adding a line here would duplicate it.
    if (!added || reloaded_) continue;
    // The line goes to the end, so AddSelected has to put its item last in the SQL for line
    // numbers and SQL indexes to keep matching.
    chosen_->Items()->AddObject(SelectedText(added), added);
    if (moveItems_ && line >= 0 && line < available_->Items()->Count()) {
      available_->Items()->Delete(line);
      ++moved;
    }
  }
  reloaded_ = false;
  // A full repaint is needed because one addition can change how other lines are drawn, as with
  // joinable tables.
  available_->Invalidate();
  UpdateMoveButtons();
}

// Takes ascending line numbers of the chosen list and removes the items one by one, returning each
// to the available list where the page hands one back.
void TdaWizardDualListPage::DeselectItems(const std::vector<int>& aIndexes) {
  if (!available_ || !chosen_) return;
  int deleted = 0;
  for (const int index : aIndexes) {
    const int line = index - deleted;
    // Starts as true, so a page has to act only when it refuses a removal.
    bool removed = true;
    reloaded_ = false;
    removing_ = true;
    TObject* back = nullptr;
    try {
      back = RemoveSelected(line, removed);
    } catch (...) {
      removing_ = false;
      throw;
    }
    removing_ = false;
    if (reloaded_ || !removed) continue;
    chosen_->Items()->Delete(line);
    ++deleted;
    // A null result with removed still true means that the item has no line to get back, as on the
    // calculations page.
    if (moveItems_ && back) {
      const auto* entry = dynamic_cast<const TComponent*>(back);
      // The item's Tag is used as its position in the available list. A value outside the list
      // falls back to the end: with 4 lines, a Tag of 7 inserts at 4. Items that aren't components
      // also go to the end.
      int at = entry ? static_cast<int>(entry->Tag()) : available_->Items()->Count();
      if (at < 0 || at > available_->Items()->Count()) at = available_->Items()->Count();
      available_->Items()->InsertObject(at, AvailableText(back), back);
    }
  }
  reloaded_ = false;
  picked_.clear();
  UpdateMoveButtons();
  // Runs once after the whole batch, so a page can report refusals with a single message.
  DeselectDone();
}

// The line numbers are collected before anything moves, because SelectItems expects positions from
// the unchanged list. Both lists are held from repainting during the batch.
void TdaWizardDualListPage::SelectAll() {
  if (!available_) return;
  std::vector<int> all(static_cast<std::size_t>(available_->Items()->Count()));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  available_->Items()->BeginUpdate();
  chosen_->Items()->BeginUpdate();
  SelectItems(all);
  chosen_->Items()->EndUpdate();
  available_->Items()->EndUpdate();
}

// Mirror of SelectAll. Lines whose removal the page refuses are still in the list afterwards.
void TdaWizardDualListPage::DeselectAll() {
  if (!chosen_) return;
  std::vector<int> all(static_cast<std::size_t>(chosen_->Items()->Count()));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  available_->Items()->BeginUpdate();
  chosen_->Items()->BeginUpdate();
  DeselectItems(all);
  chosen_->Items()->EndUpdate();
  available_->Items()->EndUpdate();
}

// Copies the selection into a vector first, since the list box's own selection changes while lines
// are being deleted.
void TdaWizardDualListPage::SelectPicked() {
  const std::vector<int> lines = SelectedLines(available_);
  if (!lines.empty()) SelectItems(lines);
}

void TdaWizardDualListPage::DeselectPicked() {
  const std::vector<int> lines = SelectedLines(chosen_);
  if (!lines.empty()) DeselectItems(lines);
}

// Moves the selected lines by one place, up for -1 and down for 1. daPlanMoveSelected turns the
// selection flags into single moves and the lines to select afterwards.
void TdaWizardDualListPage::MoveSelected(int aDelta) {
  if (activating_ || !chosen_ || !SQL()) return;
  std::vector<bool> selected;
  for (int i = 0; i < chosen_->Items()->Count(); ++i) selected.push_back(chosen_->Selected(i));
  const TdaMovePlan plan = daPlanMoveSelected(selected, aDelta);
  // With nothing to move the SQL is not marked as modified.
  if (plan.Moves.empty()) return;
  for (const auto& move : plan.Moves) {
    auto* child = dynamic_cast<TppRelative*>(GetSelected(move.first));
    if (!child) continue;
    SQL()->MoveChild(child, move.first, move.second);
    chosen_->Items()->Delete(move.first);
    TObject* item = GetSelected(move.second);
    chosen_->Items()->InsertObject(move.second, SelectedText(item), item);
  }
  SQL()->SetModified();
  // Deleting and inserting lines disturbs the selection, so it is cleared and set again from the
  // plan. This lets the user press the button repeatedly on the same items.
  for (int i = 0; i < chosen_->Items()->Count(); ++i) chosen_->SetSelected(i, false);
  for (const int line : plan.Selected) chosen_->SetSelected(line, true);
  picked_.clear();
}

// ---- events -----------------------------------------------------------------------------------

void TdaWizardDualListPage::ChoiceClick(TObject*) {
  if (!choice_) return;
  const bool second = choice_->ItemIndex() == 1;
  if (lists_) lists_->SetVisible(second);
  // On pages that tie the choice to the lists, the first option means no items at all, so the
  // chosen ones are removed.
  if (syncChoice_ && choice_->ItemIndex() == 0) DeselectAll();
}

void TdaWizardDualListPage::AvailableDblClick(TObject*) {
  if (!available_ || available_->Items()->Count() == 0 || available_->ItemIndex() < 0) return;
  // Just the line with the focus moves, even if several are selected.
  SelectItems({available_->ItemIndex()});
}

// Accepts drags from this page's chosen list alone, so a drop here means removal; SelectedDragOver
// is the reverse.
void TdaWizardDualListPage::AvailableDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  Accept = Source && Source == chosen_;
}

void TdaWizardDualListPage::AvailableDragDrop(TObject*, TObject* Source, Integer, Integer) {
  if (Source == chosen_) DeselectPicked();
}

void TdaWizardDualListPage::SelectedDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  Accept = Source && Source == available_;
}

void TdaWizardDualListPage::SelectedDragDrop(TObject*, TObject* Source, Integer, Integer) {
  if (Source == available_) SelectPicked();
}

void TdaWizardDualListPage::SelectedClick(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  if (activating_ || !chosen_) return;
  // With true as the second argument, a point below the last line gives -1, so clicks on empty
  // space are ignored.
  const Integer line = chosen_->ItemAtPos(TPoint{X, Y}, true);
  if (line >= 0) SelectedItemClicked(line);
}

// By default a double click removes the line; the search page overrides this to edit it.
void TdaWizardDualListPage::SelectedDblClick(TObject*) {
  if (activating_ || !chosen_ || chosen_->ItemIndex() < 0) return;
  DeselectItems({chosen_->ItemIndex()});
}

void TdaWizardDualListPage::MoveUpClick(TObject*) { MoveSelected(-1); }

void TdaWizardDualListPage::MoveDownClick(TObject*) { MoveSelected(1); }

// ---- the tables page --------------------------------------------------------------------------

namespace {

// A SQL object without a data dictionary counts as not joining automatically.
bool WizardAutoJoins(TdaSQL* aSQL) { return aSQL->DataDictionary() && aSQL->DataDictionary()->AutoJoin(); }

}  // namespace

TdaWizardTablePage::TdaWizardTablePage(TComponent* aDialog, TPageControl* aPageControl)
    : TdaWizardDualListPage(aDialog, aPageControl, 0) {}

TClass TdaWizardTablePage::PictureClass() const { return TdaSelectTablesBitmap::StaticClass(); }
String TdaWizardTablePage::Description() const { return ppLoadStr(822); }

void TdaWizardTablePage::CreateControls() {
  inherited::CreateControls();
  if (!AvailableList()) return;
  SetCaptions(ppLoadStr(728), ppLoadStr(824), String(), String());
  // A chosen table leaves the available list and comes back when it is removed.
  moveItems_ = !SQL()->KeepSelectedTablesAvailable;
  // One table at a time: a removal reloads both lists, after which further line numbers from the
  // same batch would point at other tables.
  AvailableList()->SetMultiSelect(false);
  SelectedList()->SetMultiSelect(false);
  // The lines are drawn by DrawAvailableItem so that joinable tables can look different from the
  // rest.
  AvailableList()->SetStyle(lbOwnerDrawFixed);
  AvailableList()->OnDrawItem = TDrawItemEvent(this, &TdaWizardTablePage::DrawAvailableItem);
  if (SQL()->AllowsManualJoins()) {
    // Shortened from 201 so that the list ends at 188 and the join button fits below it at 194.
    SelectedList()->SetHeight(172);
    join_ = new TButton(TabSheet());
    join_->SetParent(ListsPanel());
    join_->SetBounds(337, 194, 75, 23);
    join_->SetCaption(ppLoadStr(778));
    // Stays disabled until a chosen table with joins is clicked, or a removal leaves more than one
    // table.
    join_->SetEnabled(false);
    join_->OnClick = TNotifyEvent(this, &TdaWizardTablePage::JoinClick);
  }
}

// The unchecked casts here and on the other pages hold because list objects come from the same
// page's GetAvailable and GetSelected.
String TdaWizardTablePage::AvailableText(TObject* aItem) { return static_cast<TdaTable*>(aItem)->TableAlias(); }
String TdaWizardTablePage::SelectedText(TObject* aItem) { return static_cast<TdaTable*>(aItem)->TableAlias(); }
TObject* TdaWizardTablePage::GetAvailable(int aIndex) { return SQL()->AvailableTables(aIndex); }
int TdaWizardTablePage::AvailableCount() { return SQL() ? SQL()->AvailableTableCount() : 0; }
TObject* TdaWizardTablePage::GetSelected(int aIndex) { return SQL()->SelectedTables(aIndex); }
int TdaWizardTablePage::SelectedCount() { return SQL() ? SQL()->SelectedTableCount() : 0; }
bool TdaWizardTablePage::NeedsReload() { return SQL() && SQL()->AllTablesStale(); }
// The wizard's later pages work on the tables' fields, so at least one table must be chosen.
bool TdaWizardTablePage::IsValid() { return SQL() && SQL()->SelectedTableCount() > 0; }

// Marks tables in one of two ways. With automatic and manual joins both allowed, every table is
// drawn as usable and the joinable ones are bold once something is selected. In the other cases a
// table that isn't joinable is drawn in the button face colour.
void TdaWizardTablePage::DrawAvailableItem(TWinControl*, Integer aIndex, TRect aRect, TOwnerDrawState aState) {
  TListBox* list = AvailableList();
  TCanvas* canvas = list->Canvas();
  bool enabled = true, bold = false;
  // A line past the SQL's current count is drawn plain, which can matter if the list paints before
  // it has been brought up to date.
  if (aIndex < AvailableCount()) {
    const TdaTable* table = SQL()->AvailableTables(aIndex);
    if (WizardAutoJoins(SQL()) && SQL()->AllowsManualJoins()) {
      bold = SQL()->SelectedTableCount() > 0 && table->Joinable();
    } else {
      enabled = table->Joinable();
    }
  }
  const bool selected = aState.Contains(odSelected);
  canvas->Brush()->SetColor(selected ? clHighlight : clWindow);
  canvas->FillRect(aRect);
  // The disabled colour is tested first, so it shows on a highlighted line too.
  canvas->Font()->SetColor(!enabled ? clBtnFace : selected ? clHighlightText : clWindowText);
  canvas->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
  canvas->TextRect(aRect, aRect.Left + 2, aRect.Top, list->Items()->Strings(aIndex));
}

// Adds the table with the join partner found by the SQL. Returning null for a table that can't be
// joined, where manual joins aren't allowed, makes SelectItems leave both lists as they are.
TObject* TdaWizardTablePage::AddSelected(int aIndex) {
  TdaTable* table = SQL()->AvailableTables(aIndex);
  if (!table->Joinable() && !SQL()->AllowsManualJoins()) return nullptr;
  TdaTable* added = SQL()->AddTable(aIndex, SQL()->JoinPartnerIndex(table));
  // The pipeline takes its name from the first table added while it has none; later tables find
  // the name set and leave it. The alias is turned into an identifier first.
  if (added && SQL()->DataPipelineName().empty()) SQL()->SetDataPipelineName(ppTextToIdentifier(added->TableAlias()));
  // Raised after the name is settled, so a listener sees the finished state.
  if (added) OnTableAdded.CallIfAssigned(this);
  return added;
}

// LoadValues sets reloaded_, so DeselectItems makes no change of its own to the lists after this
// returns.
TObject* TdaWizardTablePage::RemoveSelected(int aIndex, bool&) {
  TdaTable* back = SQL()->RemoveTable(aIndex);
  // The tables joined to it went too: both lists are read again.
  if (back) LoadValues();
  OnTableRemoved.CallIfAssigned(this);
  if (join_) join_->SetEnabled(SQL()->SelectedTableCount() > 1);
  return back;
}

void TdaWizardTablePage::SelectedItemClicked(int aIndex) {
  if (!join_ || aIndex < 0 || aIndex >= SQL()->SelectedTableCount()) return;
  // The first table usually has nothing it is joined to, so the button follows the clicked table's
  // join count and not the number of tables.
  join_->SetEnabled(SQL()->SelectedTables(aIndex)->JoinCount() > 0);
}

// Repeats the checks behind the button's state, since after a removal the button is enabled by
// table count alone, whichever line is current.
void TdaWizardTablePage::JoinClick(TObject*) {
  if (!SQL() || SQL()->SelectedTableCount() < 2) return;
  const Integer line = SelectedList()->ItemIndex();
  if (line < 0 || line >= SQL()->SelectedTableCount()) return;
  TdaTable* table = SQL()->SelectedTables(line);
  if (table->JoinCount() == 0) return;
  // The table joined to comes first, the selected one second.
  SQL()->ShowJoinDialog(table->JoinedToSQLAlias(), table->SQLAlias());
}

// ---- the fields page --------------------------------------------------------------------------

TdaWizardFieldPage::TdaWizardFieldPage(TComponent* aDialog, TPageControl* aPageControl, Byte aLayout)
    : TdaWizardDualListPage(aDialog, aPageControl, aLayout) {}

TClass TdaWizardFieldPage::PictureClass() const { return TdaSelectFieldsBitmap::StaticClass(); }
String TdaWizardFieldPage::Description() const { return ppLoadStr(821); }

void TdaWizardFieldPage::CreateControls() {
  inherited::CreateControls();
  // The first option here means all fields, not none. With syncChoice_ on, the base class would
  // answer it by removing every field.
  syncChoice_ = false;
  SetCaptions(ppLoadStr(727), ppLoadStr(823), ppLoadStr(718), ppLoadStr(739));
}

// The lists are filled first because the click raised by SetChoice may run SelectAll, which works
// from the available lines. A new radio group has no item chosen, so setting index 0 on the first
// visit counts as a change and adds all fields.
void TdaWizardFieldPage::LoadValues() {
  inherited::LoadValues();
  // First visit: every field; later, a table added meanwhile leaves fields to choose from.
  SetChoice(built_ && AvailableCount() > 0 ? 1 : 0);
}

// The second option starts from an empty selection for the user to fill; the first takes every
// available field and the base class hides the lists.
void TdaWizardFieldPage::ChoiceClick(TObject* Sender) {
  inherited::ChoiceClick(Sender);
  if (!Choice()) return;
  if (Choice()->ItemIndex() == 1) DeselectAll();
  else SelectAll();
}

// The two lists show different texts: the display text while a field is available, its alias once
// it is part of the select list.
String TdaWizardFieldPage::AvailableText(TObject* aItem) { return static_cast<TdaField*>(aItem)->GetDisplayText(); }
String TdaWizardFieldPage::SelectedText(TObject* aItem) { return static_cast<TdaField*>(aItem)->Alias(); }
TObject* TdaWizardFieldPage::GetAvailable(int aIndex) { return SQL()->AvailableSelectFields(aIndex); }
int TdaWizardFieldPage::AvailableCount() { return SQL() ? SQL()->AvailableSelectFieldCount() : 0; }
TObject* TdaWizardFieldPage::GetSelected(int aIndex) { return SQL()->SelectFields(aIndex); }
int TdaWizardFieldPage::SelectedCount() { return SQL() ? SQL()->SelectFieldCount() : 0; }
TObject* TdaWizardFieldPage::AddSelected(int aIndex) { return SQL()->AddSelectField(aIndex); }
TObject* TdaWizardFieldPage::RemoveSelected(int aIndex, bool&) { return SQL()->RemoveSelectField(aIndex); }

// ---- the calculations page --------------------------------------------------------------------

TdaWizardCalcPage::TdaWizardCalcPage(TComponent* aDialog, TPageControl* aPageControl)
    : TdaWizardDualListPage(aDialog, aPageControl, 6) {}

TClass TdaWizardCalcPage::PictureClass() const { return TdaGroupFieldsBitmap::StaticClass(); }
String TdaWizardCalcPage::Description() const { return ppLoadStr(714); }

void TdaWizardCalcPage::CreateControls() {
  inherited::CreateControls();
  if (!AvailableList()) return;
  SetCaptions(ppLoadStr(727), ppLoadStr(823), ppLoadStr(792), ppLoadStr(715));
  // Each addition opens a dialog, so single selection keeps one gesture to one dialog.
  AvailableList()->SetMultiSelect(false);
  // A field stays available: several calculations may use it.
  moveItems_ = false;
  // One dialog, owned by the page, serves both adding and editing; each use has to set all its
  // controls again before showing it.
  dialog_ = new TdaQueryWizardCalcDialog(this);
  // The combo's item index is cast straight to TdaCalcType and back, so the entries must follow
  // the enum order, starting at value 0 and without gaps.
  for (int type = dacaAvg; type <= dacaSum; ++type)
    dialog_->cbxFunctions->Items()->Add(CalcTypeDisplayName(static_cast<TdaCalcType>(type)));
  // Ends the list at 137, leaving space for the function button at 145.
  SelectedList()->SetHeight(121);
  function_ = new TButton(TabSheet());
  function_->SetParent(ListsPanel());
  function_->SetBounds(314, 145, 75, 23);
  function_->SetCaption(ppLoadStr(766));
  function_->OnClick = TNotifyEvent(this, &TdaWizardCalcPage::FunctionClick);
}

String TdaWizardCalcPage::AvailableText(TObject* aItem) { return static_cast<TdaField*>(aItem)->GetDisplayText(); }
String TdaWizardCalcPage::SelectedText(TObject* aItem) { return static_cast<TdaField*>(aItem)->Alias(); }
TObject* TdaWizardCalcPage::GetAvailable(int aIndex) { return SQL()->AvailableFields(aIndex); }
int TdaWizardCalcPage::AvailableCount() { return SQL() ? SQL()->AvailableFieldCount() : 0; }
TObject* TdaWizardCalcPage::GetSelected(int aIndex) { return SQL()->Calculations(aIndex); }
int TdaWizardCalcPage::SelectedCount() { return SQL() ? SQL()->CalculationCount() : 0; }

TObject* TdaWizardCalcPage::RemoveSelected(int aIndex, bool&) {
  SQL()->RemoveCalculation(aIndex);
  // The field never left the available list.
  return nullptr;
}

// Asks for field and function in the dialog and creates the calculation from the answers. The line
// the user picked is just a suggestion: the dialog can end with another field.
TObject* TdaWizardCalcPage::AddSelected(int aIndex) {
  TStringList fields;
  // This list holds the numeric fields alone, so its positions differ from those in the available
  // list.
  SQL()->GetNumericFieldList(fields);
  if (fields.Count() == 0) {
    ShowWizardError("Unable to create calculated field.\r\n\r\nThere are no numeric fields on which to base calculations.");
    return nullptr;
  }
  TComboBox* box = dialog_->cbxAvailableFields;
  box->Items()->Assign(&fields);
  dialog_->cbxFunctions->SetItemIndex(dacaSum);
  // Preselects the picked field if it is numeric; otherwise the first numeric field is offered.
  // The range check keeps a bad index from reaching AvailableFields.
  const int found = aIndex >= 0 && aIndex < AvailableCount() ? TdaSQL::IndexOfFieldInStrings(SQL()->AvailableFields(aIndex), fields) : -1;
  box->SetItemIndex(found >= 0 ? found : 0);
  if (dialog_->ShowModal() != mrOk) return nullptr;
  const Integer chosen = box->ItemIndex();
  const auto* field = chosen >= 0 ? static_cast<const TdaField*>(fields.Objects(chosen)) : nullptr;
  // AddCalculation wants an index among the available fields, not a combo position, and the
  // field's Tag supplies it. If the combo's entry 0 has Tag 2, the call is made with 2. With no
  // entry chosen the original index is used.
  TdaCalculation* calculation = SQL()->AddCalculation(field ? static_cast<int>(field->Tag()) : aIndex);
  if (!calculation) return nullptr;
  // The type has to be set before the alias, which is built from the calculation's display text.
  // Making the alias unique comes last, so it works on the final text.
  calculation->SetCalcType(static_cast<TdaCalcType>(dialog_->cbxFunctions->ItemIndex()));
  calculation->SetAlias(CalcDisplayText(calculation));
  SQL()->MakeUniqueFieldAlias(calculation, true);
  return calculation;
}

// Edits the calculation on the current line in place, so its position in the SQL and in the list
// is unchanged.
void TdaWizardCalcPage::FunctionClick(TObject*) {
  const Integer line = SelectedList() ? SelectedList()->ItemIndex() : -1;
  if (!SQL() || line < 0 || line >= SQL()->CalculationCount()) return;
  TdaCalculation* calculation = SQL()->Calculations(line);
  TStringList fields;
  SQL()->GetNumericFieldList(fields);
  TComboBox* box = dialog_->cbxAvailableFields;
  box->Items()->Assign(&fields);
  const int found = TdaSQL::IndexOfFieldInStrings(calculation, fields);
  // When the calculation's field isn't in the numeric list the first entry is shown, or none if
  // the list is empty; in that case the field part is skipped below.
  box->SetItemIndex(found >= 0 ? found : (fields.Count() > 0 ? 0 : -1));
  // The combo ends at dacaSum, so a higher type is shown as that last entry instead of as an index
  // the combo doesn't have.
  dialog_->cbxFunctions->SetItemIndex(std::min<Integer>(calculation->CalcType(), dacaSum));
  if (dialog_->ShowModal() != mrOk) return;
  if (const Integer chosen = box->ItemIndex(); chosen >= 0) {
    // The field's attributes; the function and the expression stay the calculation's.
    const TdaCalcType type = calculation->CalcType();
    const String expression = calculation->Expression();
    calculation->Assign(static_cast<TdaField*>(fields.Objects(chosen)));
    calculation->SetCalcType(type);
    calculation->SetExpression(expression);
  }
  calculation->SetCalcType(static_cast<TdaCalcType>(dialog_->cbxFunctions->ItemIndex()));
  calculation->SetAlias(CalcDisplayText(calculation));
  SQL()->MakeUniqueFieldAlias(calculation, true);
  // Done once type, field and alias are final, so the sort entries are checked against the
  // finished calculation.
  SQL()->PruneOrderByCalculations();
  SQL()->SetModified();
  WriteSelectedLine(line);
}

// ---- the group page ---------------------------------------------------------------------------

TdaWizardGroupPage::TdaWizardGroupPage(TComponent* aDialog, TPageControl* aPageControl)
    : TdaWizardDualListPage(aDialog, aPageControl, 7) {}

TClass TdaWizardGroupPage::PictureClass() const { return TdaGroupFieldsBitmap::StaticClass(); }
String TdaWizardGroupPage::Description() const { return ppLoadStr(770); }

void TdaWizardGroupPage::CreateControls() {
  inherited::CreateControls();
  // The base class would set the choice from the number of group fields alone. This page also has
  // to count aggregates, so it sets the choice itself in LoadValues.
  syncChoice_ = false;
  SetCaptions(ppLoadStr(727), ppLoadStr(823), ppLoadStr(793), ppLoadStr(820));
}

void TdaWizardGroupPage::LoadValues() {
  inherited::LoadValues();
  // While ChoiceClick is reloading the lists, the option the user just clicked must stand, even if
  // no group fields resulted from it.
  if (inChoice_ || !SQL()) return;
  // An aggregate alone is enough to show grouping: with no group fields and one calculation, index
  // 1 is chosen.
  SetChoice(SQL()->GroupByFieldCount() > 0 || SQL()->HasAggregates() ? 1 : 0);
}

// Does not call the inherited handler, since turning grouping off may be refused. Visibility
// follows the option in any case, but the SQL is changed just for clicks made outside activation.
void TdaWizardGroupPage::ChoiceClick(TObject*) {
  if (inChoice_ || !Choice()) return;
  const bool grouping = Choice()->ItemIndex() == 1;
  if (ListsPanel()) ListsPanel()->SetVisible(grouping);
  if (activating_) return;
  // Set before anything below can touch the radio group or the lists, because both SetItemIndex
  // and LoadValues could otherwise lead back into this handler.
  inChoice_ = true;
  if (!grouping && SQL()->HasAggregates()) {
    ShowWizardError(TwoParagraphs(768, 721));
    // The click from this change is stopped by inChoice_, so the panel has to be shown again by
    // hand.
    Choice()->SetItemIndex(1);
    ListsPanel()->SetVisible(true);
  } else if (!grouping) {
    SQL()->FreeGroupByFields();
    LoadValues();
  } else {
    // With no select fields there is nothing to derive group fields from, and the lists are just
    // reloaded.
    if (SQL()->SelectFieldCount() > 0) SQL()->SyncGroupByFields();
    LoadValues();
  }
  inChoice_ = false;
}

String TdaWizardGroupPage::AvailableText(TObject* aItem) { return static_cast<TdaField*>(aItem)->GetDisplayText(); }
String TdaWizardGroupPage::SelectedText(TObject* aItem) { return static_cast<TdaField*>(aItem)->GetDisplayText(); }
TObject* TdaWizardGroupPage::GetAvailable(int aIndex) { return SQL()->AvailableGroupByFields(aIndex); }
int TdaWizardGroupPage::AvailableCount() { return SQL() ? SQL()->AvailableGroupByFieldCount() : 0; }
TObject* TdaWizardGroupPage::GetSelected(int aIndex) { return SQL()->GroupByFields(aIndex); }
int TdaWizardGroupPage::SelectedCount() { return SQL() ? SQL()->GroupByFieldCount() : 0; }
TObject* TdaWizardGroupPage::AddSelected(int aIndex) { return SQL()->AddGroupByField(aIndex); }

// The SQL may keep a field that the query needs in its grouping. A count that hasn't changed shows
// this, and aRemoved tells DeselectItems to leave the line where it is.
TObject* TdaWizardGroupPage::RemoveSelected(int aIndex, bool& aRemoved) {
  const int before = SQL()->GroupByFieldCount();
  TdaField* back = SQL()->RemoveGroupByField(aIndex);
  if (SQL()->GroupByFieldCount() == before) {
    aRemoved = false;
    // Remembered rather than reported here, so that removing five fields with three refusals gives
    // one message, shown by DeselectDone.
    refused_ = true;
  }
  return back;
}

void TdaWizardGroupPage::DeselectDone() {
  if (!refused_) return;
  // Cleared before the message box, so the next batch starts without an old refusal.
  refused_ = false;
  ShowWizardError(TwoParagraphs(768, 723));
}

// Blocks one case: calculations present but no group fields. Without an SQL object there is
// nothing to check and the page passes.
bool TdaWizardGroupPage::IsValid() {
  if (!SQL() || SQL()->CalculationCount() == 0 || SQL()->GroupByFieldCount() > 0) return true;
  ShowWizardError(TwoParagraphs(726, 722));
  return false;
}

// ---- the search page --------------------------------------------------------------------------

TdaWizardSearchPage::TdaWizardSearchPage(TComponent* aDialog, TPageControl* aPageControl)
    : TdaWizardDualListPage(aDialog, aPageControl, 6) {}

TClass TdaWizardSearchPage::PictureClass() const { return TdaSearchCriteriaBitmap::StaticClass(); }
String TdaWizardSearchPage::Description() const { return TwoParagraphs(786, 816); }

void TdaWizardSearchPage::CreateControls() {
  inherited::CreateControls();
  if (!AvailableList()) return;
  SetCaptions(String(), ppLoadStr(741), ppLoadStr(719), ppLoadStr(749));
  moveItems_ = false;
  // Used for new and edited criteria alike; AskCriteria fills it each time.
  dialog_ = new TdaQueryWizardCriteriaDialog(this);
  // As with the calculation functions, the item index is cast directly to the operator type, so
  // the entries must keep the enum's order from value 0.
  for (int op = dacoEqual; op <= dacoNotBlank; ++op)
    dialog_->cbxOperators->Items()->Add(daCriteriaOperatorDisplayText(static_cast<TdaCriteriaOperatorType>(op)));
  // The list and its group box are hidden separately because the list is not the group's child.
  AvailableList()->SetVisible(false);
  LeftGroup()->SetVisible(false);
  SelectOneButton()->SetVisible(false);
  DeselectOneButton()->SetVisible(false);
  // The right group takes the full width, from 8 to 478. The list then ends at 432 and the move
  // buttons stand at 438.
  RightGroup()->SetLeft(8);
  RightGroup()->SetWidth(470);
  SelectedList()->SetLeft(16);
  SelectedList()->SetWidth(416);
  // The lines are drawn by DrawCriteriaItem to show nesting, which the line text itself doesn't
  // control.
  SelectedList()->SetStyle(lbOwnerDrawFixed);
  SelectedList()->OnDrawItem = TDrawItemEvent(this, &TdaWizardSearchPage::DrawCriteriaItem);
  MoveUpButton()->SetLeft(RightGroup()->Width() - 32);
  MoveDownButton()->SetLeft(RightGroup()->Width() - 32);

  menu_ = new TPopupMenu(TabSheet());
  using Handler = void (TdaWizardSearchPage::*)(TObject*);
  // Each entry pairs a caption's message number with its handler; a null handler stands for a
  // separator line, whose number is not used.
  const std::pair<int, Handler> items[] = {{774, &TdaWizardSearchPage::InsertCriteriaClick},
                                           {776, &TdaWizardSearchPage::InsertORClick},
                                           {775, &TdaWizardSearchPage::InsertNOTClick},
                                           {0, nullptr},
                                           {756, &TdaWizardSearchPage::EditCriteriaClick},
                                           {0, nullptr},
                                           {813, &TdaWizardSearchPage::RemoveClick},
                                           {0, nullptr},
                                           {716, &TdaWizardSearchPage::AddParenthesesClick},
                                           {814, &TdaWizardSearchPage::RemoveParenthesesClick}};
  for (const auto& [message, handler] : items) {
    auto* item = new TMenuItem(menu_);
    item->SetCaption(handler ? ppLoadStr(message) : String("-"));
    if (handler) item->OnClick = TNotifyEvent(this, handler);
    menu_->Items()->Add(item);
  }
  SelectedList()->SetPopupMenu(menu_);
}

void TdaWizardSearchPage::LoadValues() {
  // The levels must be current before the lines appear, since drawing takes its indent from them.
  if (SQL()) SQL()->UpdateCriteriaLevels();
  inherited::LoadValues();
}

void TdaWizardSearchPage::ChoiceClick(TObject* Sender) {
  inherited::ChoiceClick(Sender);
  // Hiding the criteria would leave them filtering the rows unseen.
  if (activating_ || !Choice() || Choice()->ItemIndex() != 0 || !SQL() || SQL()->CriteriaCount() == 0) return;
  // Clears the criteria directly, because RemoveSelected refuses whatever the base class tries to
  // deselect. The reload then finds no criteria and sets index 0, which is already set, so no
  // second click follows.
  SQL()->FreeCriteria();
  LoadValues();
}

String TdaWizardSearchPage::AvailableText(TObject* aItem) { return static_cast<TdaField*>(aItem)->GetDisplayText(); }
String TdaWizardSearchPage::SelectedText(TObject* aItem) {
  return SQL()->CriteriaDisplayText(static_cast<TdaCriteria*>(aItem));
}
TObject* TdaWizardSearchPage::GetAvailable(int aIndex) { return SQL()->AvailableCriteriaFields(aIndex); }
int TdaWizardSearchPage::AvailableCount() { return SQL() ? SQL()->AvailableCriteriaFieldCount() : 0; }
TObject* TdaWizardSearchPage::GetSelected(int aIndex) { return SQL()->Criteria(aIndex); }
int TdaWizardSearchPage::SelectedCount() { return SQL() ? SQL()->CriteriaCount() : 0; }
// Criteria come only from the menu.
TObject* TdaWizardSearchPage::AddSelected(int) { return nullptr; }
// Refuses each removal coming from the base class, so a drag or DeselectAll leaves the criteria
// alone. RemoveClick deletes them through the SQL instead.
TObject* TdaWizardSearchPage::RemoveSelected(int, bool& aRemoved) {
  aRemoved = false;
  return nullptr;
}

void TdaWizardSearchPage::DrawCriteriaItem(TWinControl*, Integer aIndex, TRect aRect, TOwnerDrawState aState) {
  TListBox* list = SelectedList();
  TCanvas* canvas = list->Canvas();
  const bool selected = aState.Contains(odSelected);
  canvas->Brush()->SetColor(selected ? clHighlight : list->Color());
  canvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
  canvas->FillRect(aRect);
  // Each level indents by 20 pixels, so a criterion at level 2 starts 42 from the left edge. A
  // line past the SQL's count is drawn without indent.
  const Integer level = aIndex < SQL()->CriteriaCount() ? SQL()->Criteria(aIndex)->Level() : 0;
  canvas->TextOut(aRect.Left + 20 * level + 2, aRect.Top, list->Items()->Strings(aIndex));
  if (aState.Contains(odFocused)) canvas->DrawFocusRect(aRect);
}

// With a single selected line the clicked one is remembered; with several, the whole selection.
// The menu handlers read this through PickedOrSelected.
void TdaWizardSearchPage::SelectedItemClicked(int aIndex) {
  if (SelectedList()->SelCount() == 1) picked_ = {aIndex};
  else picked_ = SelectedLines(SelectedList());
}

// Gives the topmost line, whatever the order of the picks: for 4 and 2 the result is 2. Zero also
// stands for no pick at all, so a caller that must tell the two apart has to test for that itself.
int TdaWizardSearchPage::FirstPicked() const {
  const std::vector<int> picked = PickedOrSelected();
  return picked.empty() ? 0 : *std::min_element(picked.begin(), picked.end());
}

// Null asks for a new criterion with the first field, first operator and an empty value; otherwise
// the dialog starts from the given one. The answers stay in the dialog's controls, where the
// caller must read them before the next use.
bool TdaWizardSearchPage::AskCriteria(TdaCriteria* aCriteria) {
  TStringList fields;
  SQL()->GetCriteriaFieldList(fields);
  dialog_->cbxAvailableFields->Items()->Assign(&fields);
  int field = fields.Count() > 0 ? 0 : -1;
  Integer op = 0;
  String value;
  if (aCriteria) {
    // A field that is no longer in the list gives -1, so nothing is preselected and the user has
    // to choose a field before OK counts.
    field = aCriteria->Field() ? TdaSQL::IndexOfFieldInStrings(aCriteria->Field(), fields) : -1;
    op = static_cast<Integer>(aCriteria->Operator());
    value = aCriteria->GetValue();
  }
  dialog_->cbxAvailableFields->SetItemIndex(field);
  dialog_->cbxOperators->SetItemIndex(op);
  dialog_->edtValue->SetText(value);
  return dialog_->ShowModal() == mrOk && dialog_->cbxAvailableFields->ItemIndex() >= 0;
}

void TdaWizardSearchPage::InsertCriteriaClick(TObject*) {
  // Read before the dialog opens, while the pick is as the user left it.
  const int position = FirstPicked();
  if (!AskCriteria(nullptr)) return;
  auto* field = static_cast<TdaField*>(dialog_->cbxAvailableFields->Items()->Objects(dialog_->cbxAvailableFields->ItemIndex()));
  TdaCriteria* criteria = SQL()->AddCriteria(field);
  if (!criteria) return;
  SQL()->MoveChild(criteria, SQL()->CriteriaCount() - 1, std::min(position, SQL()->CriteriaCount() - 1));
  criteria->SetOperator(static_cast<TdaCriteriaOperatorType>(dialog_->cbxOperators->ItemIndex()));
  criteria->SetValue(dialog_->edtValue->Text());
  SQL()->SetModified();
  LoadValues();
}

void TdaWizardSearchPage::EditCriteriaClick(TObject*) {
  const std::vector<int> picked = PickedOrSelected();
  // Editing needs exactly one picked line that still exists in the SQL.
  if (picked.size() != 1 || picked.front() >= SQL()->CriteriaCount()) return;
  TdaCriteria* criteria = SQL()->Criteria(picked.front());
  // The OR, NOT and parenthesis entries have no field, operator or value to edit.
  if (criteria->CriteriaType() != dacrField) return;
  if (!AskCriteria(criteria)) return;
  auto* field = static_cast<TdaField*>(dialog_->cbxAvailableFields->Items()->Objects(dialog_->cbxAvailableFields->ItemIndex()));
  if (!criteria->Field() || TdaSQL::IndexOfFieldInStrings(criteria->Field(), *dialog_->cbxAvailableFields->Items()) !=
                                dialog_->cbxAvailableFields->ItemIndex()) {
    // A copy of the chosen field takes the old one's place.
    TdaCriteria* fresh = SQL()->AddCriteria(field);
    if (!fresh) return;
    SQL()->MoveChild(fresh, SQL()->CriteriaCount() - 1, picked.front());
    SQL()->RemoveCriteria(picked.front() + 1);
    criteria = fresh;
  }
  criteria->SetOperator(static_cast<TdaCriteriaOperatorType>(dialog_->cbxOperators->ItemIndex()));
  criteria->SetValue(dialog_->edtValue->Text());
  SQL()->SetModified();
  LoadValues();
}

// Replaces the base class's removal on double click; lines that can't be edited are ignored by the
// handler it calls.
void TdaWizardSearchPage::SelectedDblClick(TObject* Sender) {
  if (activating_) return;
  EditCriteriaClick(Sender);
}

// Below the picked criterion, as the query designer's search page puts it.
void TdaWizardSearchPage::InsertORClick(TObject*) {
  SQL()->InsertCriteria(PickedOrSelected().empty() ? 0 : FirstPicked() + 1, dacrOR);
  SQL()->SetModified();
  LoadValues();
}

void TdaWizardSearchPage::InsertNOTClick(TObject*) {
  // Goes in front of the picked criterion, at its own position, because NOT applies to what
  // follows it.
  SQL()->InsertCriteria(FirstPicked(), dacrNOT);
  SQL()->SetModified();
  LoadValues();
}

void TdaWizardSearchPage::RemoveClick(TObject*) {
  std::vector<int> picked = PickedOrSelected();
  std::sort(picked.begin(), picked.end());
  int removed = 0;
  for (const int index : picked)
    if (SQL()->RemoveCriteria(index - removed)) ++removed;
  if (removed == 0) return;
  SQL()->SetModified();
  LoadValues();
}

void TdaWizardSearchPage::AddParenthesesClick(TObject*) {
  // An empty text means that the lines can be grouped; otherwise it is the reason shown to the
  // user, and the SQL is left unchanged.
  if (const String refusal = SQL()->GroupingProblem(PickedOrSelected()); !refusal.empty()) {
    ShowWizardError(refusal);
    return;
  }
  if (!SQL()->GroupCriteria(PickedOrSelected())) return;
  SQL()->SetModified();
  LoadValues();
}

void TdaWizardSearchPage::RemoveParenthesesClick(TObject*) {
  // False means that no parentheses were removed, so neither the modified mark nor a reload is
  // needed.
  if (!SQL()->UngroupCriteria(PickedOrSelected())) return;
  SQL()->SetModified();
  LoadValues();
}

// Parenthesis lines are taken out of the selection before a move, so that criteria move past them
// and the parentheses themselves stay put.
void TdaWizardSearchPage::UnselectMarkers() {
  for (int i = 0; i < SelectedList()->Items()->Count() && i < SQL()->CriteriaCount(); ++i) {
    const TdaCriteriaType type = SQL()->Criteria(i)->CriteriaType();
    if (type == dacrBegin || type == dacrEnd) SelectedList()->SetSelected(i, false);
  }
}

void TdaWizardSearchPage::MoveUpClick(TObject*) {
  UnselectMarkers();
  MoveSelected(-1);
  // A move can carry a criterion into or out of parentheses, so levels are recalculated after it.
  // The indent is part of the drawing and not of the text, hence the repaint.
  SQL()->UpdateCriteriaLevels();
  SelectedList()->Invalidate();
}

void TdaWizardSearchPage::MoveDownClick(TObject*) {
  UnselectMarkers();
  MoveSelected(1);
  SQL()->UpdateCriteriaLevels();
  SelectedList()->Invalidate();
}

// ---- the sort page ----------------------------------------------------------------------------

TdaWizardSortPage::TdaWizardSortPage(TComponent* aDialog, TPageControl* aPageControl)
    : TdaWizardDualListPage(aDialog, aPageControl, 7) {}

TClass TdaWizardSortPage::PictureClass() const { return TdaSortFieldsBitmap::StaticClass(); }
String TdaWizardSortPage::Description() const { return ppLoadStr(804); }

void TdaWizardSortPage::CreateControls() {
  inherited::CreateControls();
  if (!SelectedList()) return;
  SetCaptions(ppLoadStr(727), ppLoadStr(823), ppLoadStr(790), ppLoadStr(826));
  SelectedList()->SetHeight(126);
  // The buttons are placed from the list's final height, so the height must be set before this.
  const Integer top = SelectedList()->Top() + SelectedList()->Height() + 4, left = SelectedList()->Left();
  ascending_ = NewWizardSpeedButton(TabSheet(), RightGroup(), "DASORTASC", left, top, 23, 22,
                              TNotifyEvent(this, &TdaWizardSortPage::AscendingClick));
  descending_ = NewWizardSpeedButton(TabSheet(), RightGroup(), "DASORTDESC", left + 23, top, 23, 22,
                               TNotifyEvent(this, &TdaWizardSortPage::DescendingClick));
  for (TSpeedButton* button : {ascending_, descending_}) {
    // A shared group index together with no all-up state makes the two act as radio buttons: one
    // of them is down at any time, which AddSelected relies on.
    button->SetGroupIndex(1);
    button->SetAllowAllUp(false);
  }
  ascending_->SetDown(true);
}

String TdaWizardSortPage::AvailableText(TObject* aItem) { return static_cast<TdaField*>(aItem)->GetDisplayText(); }
// Shows table alias and field alias with a dot between them, and adds a note in brackets for
// descending order only. The text depends on the direction, so a change of direction must rewrite
// the line.
String TdaWizardSortPage::SelectedText(TObject* aItem) {
  auto* field = static_cast<TdaField*>(aItem);
  return field->TableAlias() + "." + field->FieldAlias() + (field->Ascending() ? String() : " (" + ppLoadStr(752) + ")");
}
TObject* TdaWizardSortPage::GetAvailable(int aIndex) { return SQL()->AvailableOrderByFields(aIndex); }
int TdaWizardSortPage::AvailableCount() { return SQL() ? SQL()->AvailableOrderByFieldCount() : 0; }
TObject* TdaWizardSortPage::GetSelected(int aIndex) { return SQL()->OrderByFields(aIndex); }
int TdaWizardSortPage::SelectedCount() { return SQL() ? SQL()->OrderByFieldCount() : 0; }
TObject* TdaWizardSortPage::RemoveSelected(int aIndex, bool&) { return SQL()->RemoveOrderByField(aIndex); }

TObject* TdaWizardSortPage::AddSelected(int aIndex) {
  TdaField* item = SQL()->AddOrderByField(aIndex);
  // A new sort field takes the direction of the button that is down at that moment.
  if (item) item->SetAscending(ascending_->Down());
  return item;
}

// Sets the buttons to the clicked field's direction, which then also becomes the direction for the
// next field added.
void TdaWizardSortPage::SelectedItemClicked(int aIndex) {
  if (aIndex < 0 || aIndex >= SelectedCount()) return;
  (SQL()->OrderByFields(aIndex)->Ascending() ? ascending_ : descending_)->SetDown(true);
}

void TdaWizardSortPage::AscendingClick(TObject*) {
  const Integer line = SelectedList()->ItemIndex();
  // With no current line the click still leaves the button down, so it sets the direction for
  // fields added later.
  if (line < 0 || line >= SelectedCount()) return;
  SQL()->OrderByFields(line)->SetAscending(true);
  SQL()->SetModified();
  WriteSelectedLine(line);
}

// Counterpart of AscendingClick; the rewritten line gains the descending note.
void TdaWizardSortPage::DescendingClick(TObject*) {
  const Integer line = SelectedList()->ItemIndex();
  if (line < 0 || line >= SelectedCount()) return;
  SQL()->OrderByFields(line)->SetAscending(false);
  SQL()->SetModified();
  WriteSelectedLine(line);
}

// ---- the finish page --------------------------------------------------------------------------

TdaWizardFinishPage::TdaWizardFinishPage(TComponent* aDialog, TPageControl* aPageControl)
    : TdaWizardPage(aDialog, aPageControl) {}

void TdaWizardFinishPage::CreateControls() {
  inherited::CreateControls();
  if (!ClientPanel()) return;
  TTabSheet* sheet = TabSheet();
  // The picture and the description set by the base class are replaced here.
  if (auto picture = ppLoadBitmap("DAFINISH")) Picture()->Picture()->Bitmap()->Assign(picture.get());
  DescriptionLabel()->SetCaption(TwoParagraphs(838, 805));
  resultKind_ = 0;
  auto* nameLabel = new TLabel(sheet);
  nameLabel->SetParent(ClientPanel());
  nameLabel->SetCaption(ppLoadStr(569));
  nameLabel->SetLeft(190);
  nameLabel->SetTop(84);
  nameEdit_ = new TEdit(sheet);
  nameEdit_->SetParent(ClientPanel());
  nameEdit_->SetBounds(190, 104, 225, 21);
  nameEdit_->OnChange = TNotifyEvent(this, &TdaWizardFinishPage::NameChange);
  errorLabel_ = new TLabel(sheet);
  errorLabel_->SetParent(ClientPanel());
  errorLabel_->SetAutoSize(false);
  errorLabel_->Font()->SetColor(clRed);
  errorLabel_->SetWordWrap(true);
  errorLabel_->SetBounds(190, nameEdit_->Top() + nameEdit_->Height() + 5, 271, 45);
  // Stays hidden until ShowError puts a message in it.
  errorLabel_->SetVisible(false);
  auto* question = new TLabel(sheet);
  question->SetParent(ClientPanel());
  question->SetAutoSize(false);
  question->SetWordWrap(true);
  question->SetBounds(190, 175, 303, 45);
  question->SetCaption(ppLoadStr(755));
  auto radio = [&](int aMessage, Integer aTop) {
    auto* button = new TRadioButton(sheet);
    button->SetParent(ClientPanel());
    button->SetBounds(190, aTop, 303, 17);
    button->SetCaption(ppLoadStr(aMessage));
    return button;
  };
  // The three buttons share one parent, so Windows treats them as one group and checking one
  // clears the others. The first is the default and gives result 0.
  return_ = radio(858, 213);
  preview_ = radio(809, 232);
  modify_ = radio(789, 251);
  return_->SetChecked(true);
  memo_ = new TMemo(sheet);
  memo_->SetParent(ClientPanel());
  memo_->SetBounds(0, 104, 180, 200);
  memo_->SetScrollBars(ssBoth);
  memo_->SetVisible(false);
}

// The name is made unique first, so the edit box shows the name that the SQL really holds.
void TdaWizardFinishPage::LoadValues() {
  if (!nameEdit_ || !SQL()) return;
  MakeUniqueName();
  // Setting the text fires NameChange, which would write the same name back into the SQL; filling_
  // stops that.
  filling_ = true;
  nameEdit_->SetText(SQL()->DataPipelineName());
  filling_ = false;
  memo_->Lines()->Assign(SQL()->SQLText());
}

// Without a handler aValid keeps its incoming value, so names pass, as NameCheck starts with true.
void TdaWizardFinishPage::DoValidateName(TObject* Sender, const String& aName, bool& aValid) {
  if (OnValidateName) OnValidateName(Sender, aName, aValid);
}

// Wraps the validation event as a function for the naming helpers. It captures this page, so it
// must not be kept beyond the page's life.
TdaPipelineNameCheck TdaWizardFinishPage::NameCheck() {
  return [this](const String& aName) {
    bool valid = true;
    DoValidateName(this, aName, valid);
    return valid;
  };
}

void TdaWizardFinishPage::MakeUniqueName() {
  const String name = SQL()->DataPipelineName();
  const String unique = daUniquePipelineName(name, NameCheck());
  // Written only on a real difference, so a name that is already unique leaves the SQL untouched.
  if (unique != name) SQL()->SetDataPipelineName(unique);
}

void TdaWizardFinishPage::NameChange(TObject*) {
  if (filling_ || activating_ || !SQL()) return;
  // The SQL receives the typed text turned into an identifier, while the edit box keeps what was
  // typed, so the two can differ.
  SQL()->SetDataPipelineName(ppTextToIdentifier(nameEdit_->Text()));
}

void TdaWizardFinishPage::ShowError(const String& aText) {
  errorLabel_->SetCaption(aText);
  errorLabel_->SetVisible(true);
}

// Checks the name stored in the SQL rather than the edit box's text, as that is the one the
// pipeline gets. A page whose controls or SQL are missing passes.
bool TdaWizardFinishPage::IsValid() {
  if (!SQL() || !errorLabel_) return true;
  const String error = daPipelineNameError(SQL()->DataPipelineName(), NameCheck());
  if (!error.empty()) {
    ShowError(error);
    return false;
  }
  // 2 stands for preview, 1 for modify and 0 for return. It is set only after the name is
  // accepted, so a failed attempt keeps the former value.
  resultKind_ = preview_->Checked() ? 2 : modify_->Checked() ? 1 : 0;
  return true;
}
