/*
 * Gives a designer tab its life cycle, and a tab with two lists its controls, filling and moves.
 * Activate or EnsureBuilt builds a page late, CreateControls then LoadValues, and a later Activate
 * loads again only when NeedsReload says so. In the two-list page a double click or a drop leads
 * to SelectItems or DeselectItems, which change the query first, through AddSelected or
 * RemoveSelected, and then the rows to match. Subclasses supply the items in row order, so a row's
 * index is also its item's index in the query. activating_ keeps several list handlers quiet while
 * a page is being filled.
 */
#include "report/dataaccess/design/QueryDesignerPages.h"

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "report/dataaccess/SQL.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/WindowUtils.h"

// ---- TdaEditPage ------------------------------------------------------------------------------

TdaEditPage::TdaEditPage(TComponent* aForm, TPageControl* aPageControl)
    : TppCommunicator(aForm), pageControl_(aPageControl) {
  // Without a page control the page has no tab; GetForm then gives null and CreateControls builds
  // nothing.
  if (!pageControl_) return;
  pageControl_->FreeNotification(this);
  tabSheet_ = new TTabSheet(this);
  tabSheet_->SetPageControl(pageControl_);
}

TdaEditPage::~TdaEditPage() {
  destroying_ = true;
  // Takes the page off the query's notify list, or the query would go on notifying a page that is
  // gone.
  SetSQL(nullptr);
  // The tab and every control on it go first, while the page still answers their events.
  TTabSheet* sheet = tabSheet_;
  tabSheet_ = nullptr;
  delete sheet;
}

void TdaEditPage::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == pageControl_) pageControl_ = nullptr;
  if (AComponent == tabSheet_) tabSheet_ = nullptr;
}

void TdaEditPage::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == sql_) sql_ = nullptr;
}

void TdaEditPage::SetSQL(TdaSQL* aSQL) {
  // Setting the same query again must not hook the page up twice.
  if (aSQL == sql_) return;
  if (sql_) RemoveNotify(sql_);
  sql_ = aSQL;
  if (sql_) AddNotify(sql_);
}

// The first call builds and loads; later ones load only if NeedsReload reports the controls stale.
// activating_ is cleared on a throw as well, since the handlers that test it would otherwise go on
// ignoring their events.
void TdaEditPage::Activate() {
  if (built_ && !NeedsReload()) return;
  activating_ = true;
  try {
    if (!built_) {
      CreateControls();
      LoadValues();
      built_ = true;
    } else {
      LoadValues();
    }
  } catch (...) {
    activating_ = false;
    throw;
  }
  activating_ = false;
}

// Builds a page that was never shown but, unlike Activate, does not reload a built one.
// ValidatePages calls it so that there are controls to check.
void TdaEditPage::EnsureBuilt() {
  if (built_) return;
  activating_ = true;
  try {
    CreateControls();
    LoadValues();
  } catch (...) {
    activating_ = false;
    throw;
  }
  built_ = true;
  activating_ = false;
}

// Climbs from the tab through its parents; null without a tab or while the tab sits on no form.
TCustomForm* TdaEditPage::GetForm() const {
  for (TWinControl* parent = tabSheet_; parent; parent = parent->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(parent)) return form;
  return nullptr;
}

// ---- TdaDualListPage: building ----------------------------------------------------------------

namespace {

TPanel* NewPanel(TComponent* aOwner, TWinControl* aParent, TAlign aAlign, Integer aHeight) {
  auto* panel = new TPanel(aOwner);
  panel->SetParent(aParent);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(String());
  // Set before the alignment: a top or bottom panel keeps this height, while an alClient one gets
  // the height its neighbours leave.
  panel->SetHeight(aHeight);
  panel->SetAlign(aAlign);
  return panel;
}

TPanel* NewHeaderPanel(TComponent* aOwner, TWinControl* aParent) {
  TPanel* header = NewPanel(aOwner, aParent, alTop, 21);
  header->SetBevelInner(bvLowered);
  return header;
}

TppListView* NewList(TComponent* aOwner, TWinControl* aParent, TImageList* aRowHeight) {
  auto* list = new TppListView(aOwner);
  list->SetParent(aParent);
  list->SetAlign(alClient);
  list->SetViewStyle(vsReport);
  list->SetRowSelect(true);
  // Keeps the chosen row marked when the focus goes to an editor lying over it.
  list->SetHideSelection(false);
  list->SetSmallImages(aRowHeight);
  return list;
}

}  // namespace

TdaDualListPage::TdaDualListPage(TComponent* aForm, TPageControl* aPageControl) : TdaEditPage(aForm, aPageControl) {}

void TdaDualListPage::CreateControls() {
  // Leaves the controls null when there is nothing to build on, which is why methods further down
  // test the list pointers.
  if (!PageControl() || !SQL() || !TabSheet()) return;
  removing_ = false;
  adding_ = false;
  // The default for each build; a subclass changes it after calling this method, as the
  // calculations page does.
  moveItems_ = true;
  sortColumn_ = 1;
  TTabSheet* sheet = TabSheet();
  // Rows as tall as the edit and the drop-down placed over a criterion's cells, so neither
  // covers the next row: an image list that draws nothing.
  rowHeight_ = new TImageList(sheet);
  rowHeight_->SetWidth(3);
  rowHeight_->SetHeight(20);

  bottomPanel_ = NewPanel(sheet, sheet, alBottom, 160);
  auto* splitter = new TSplitter(sheet);
  splitter->SetParent(sheet);
  // Bottom-aligned before its height is set: aligned to the left, as a splitter starts, it
  // takes the page's height and keeps it.
  splitter->SetAlign(alBottom);
  splitter->SetHeight(3);
  splitter->SetCursor(crVSplit);
  topPanel_ = NewPanel(sheet, sheet, alClient, 141);

  topHeaderPanel_ = NewHeaderPanel(sheet, topPanel_);
  topHeaderImage_ = new TImage(sheet);
  topHeaderImage_->SetParent(topHeaderPanel_);
  topHeaderImage_->SetBounds(6, 2, 16, 16);
  topHeaderImage_->SetTransparent(true);
  topHeaderLabel_ = new TLabel(sheet);
  topHeaderLabel_->SetParent(topHeaderPanel_);
  topHeaderLabel_->SetLeft(28);
  topHeaderLabel_->SetTop(4);
  topList_ = NewList(sheet, topPanel_, rowHeight_);
  topList_->SetReadOnly(true);
  topList_->SetDragMode(dmAutomatic);

  bottomHeaderPanel_ = NewHeaderPanel(sheet, bottomPanel_);
  bottomHeaderLabel_ = new TLabel(sheet);
  bottomHeaderLabel_->SetParent(bottomHeaderPanel_);
  bottomHeaderLabel_->SetLeft(6);
  bottomHeaderLabel_->SetTop(4);
  TPanel* listPanel = NewPanel(sheet, bottomPanel_, alClient, 100);
  bottomList_ = NewList(sheet, listPanel, rowHeight_);
  bottomList_->SetName("FBottomList");
  bottomList_->SetMultiSelect(SelectedMultiSelect());
  bottomList_->SetReadOnly(SelectedReadOnly());
  AddSelectedColumns(bottomList_);

  // ordered_ has to be set before this point: the move buttons are made here or not at all.
  if (ordered_) {
    topList_->OnColumnClick = TLVColumnClickEvent(this, &TdaDualListPage::AvailableColumnClick);
    TPanel* buttons = NewPanel(sheet, listPanel, alRight, 100);
    buttons->SetWidth(29);
    moveUp_ = new TSpeedButton(sheet);
    moveUp_->SetParent(buttons);
    moveUp_->SetBounds(3, 43, 25, 17);
    // With no anchors at all a button keeps its relative place in the panel as the panel's height
    // changes.
    moveUp_->SetAnchors(TAnchors{});
    if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("DAMOVEUP")) moveUp_->SetGlyph(glyph.get());
    moveUp_->OnClick = TNotifyEvent(this, &TdaDualListPage::MoveUpClick);
    moveDown_ = new TSpeedButton(sheet);
    moveDown_->SetParent(buttons);
    moveDown_->SetBounds(3, 84, 25, 17);
    moveDown_->SetAnchors(TAnchors{});
    if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("DAMOVEDOWN")) moveDown_->SetGlyph(glyph.get());
    moveDown_->OnClick = TNotifyEvent(this, &TdaDualListPage::MoveDownClick);
    // The first page is built before the form shows, when the panel has no height yet.
    TCustomForm* form = GetForm();
    if (!form || !form->Visible()) {
      // Each button is 17 high, so tops of 0 and 17 stack them without a gap.
      moveUp_->SetTop(0);
      moveDown_->SetTop(17);
    }
  }

  // Hooked up once both lists and the lower one's columns exist, so that building them reaches
  // none of these handlers.
  topList_->OnDblClick = TNotifyEvent(this, &TdaDualListPage::AvailableDblClick);
  topList_->OnDragOver = TDragOverEvent(this, &TdaDualListPage::AvailableDragOver);
  topList_->OnDragDrop = TDragDropEvent(this, &TdaDualListPage::AvailableDragDrop);
  bottomList_->SetDragMode(dmAutomatic);
  bottomList_->OnMouseDown = TMouseEvent(this, &TdaDualListPage::SelectedClick);
  bottomList_->OnDblClick = TNotifyEvent(this, &TdaDualListPage::SelectedDblClick);
  bottomList_->OnDragOver = TDragOverEvent(this, &TdaDualListPage::SelectedDragOver);
  bottomList_->OnDragDrop = TDragDropEvent(this, &TdaDualListPage::SelectedDragDrop);
  bottomList_->OnColumnResized = TppColumnResizedEvent(this, &TdaDualListPage::SelectedColumnResize);
  bottomList_->OnScrolled = TNotifyEvent(this, &TdaDualListPage::SelectedScroll);
  bottomList_->OnResize = TNotifyEvent(this, &TdaDualListPage::SelectedResize);
  bottomList_->OnSelectItem = TLVSelectItemEvent(this, &TdaDualListPage::SelectedItemChange);
}

TCheckBox* TdaDualListPage::NewHeaderCheckBox(const String& aCaption, TNotifyEvent aClick) {
  auto* box = new TCheckBox(TabSheet());
  box->SetParent(bottomHeaderPanel_);
  box->SetCaption(aCaption);
  // The 30 is room for the box beside the text. With a panel 400 wide and a text of 70 the width
  // is 100 and the left edge 290, which leaves 10 on the right; the right anchor keeps that gap.
  const Integer width = ppTextWidth(box->Font(), aCaption) + 30;
  box->SetBounds(bottomHeaderPanel_->Width() - width - 10, 3, width, 15);
  box->SetAnchors(TAnchors{akTop, akRight});
  box->OnClick = aClick;
  return box;
}

// ---- filling --------------------------------------------------------------------------------

void TdaDualListPage::LoadValues() {
  LoadAvailable();
  LoadSelected();
}

void TdaDualListPage::LoadAvailable() {
  reloaded_ = true;
  if (!topList_) return;
  topList_->Items()->BeginUpdate();
  topList_->Items()->Clear();
  const int count = AvailableCount();
  for (int i = 0; i < count; ++i) AvailableToListItem(GetAvailable(i), topList_->Items()->Add());
  topList_->Items()->EndUpdate();
}

void TdaDualListPage::LoadSelected() {
  if (!bottomList_) return;
  bottomList_->Items()->BeginUpdate();
  bottomList_->Items()->Clear();
  const int count = SelectedCount();
  for (int i = 0; i < count; ++i) SelectedToListItem(GetSelected(i), bottomList_->Items()->Add());
  bottomList_->Items()->EndUpdate();
  UpdateMoveButtons();
}

namespace {

// Whether a list's rows are the query's items as the page would show them, in order; the rows
// are only compared, never followed, since their items may be gone.
template <class GetCount, class Get, class Fill>
bool RowsShow(TppListView* aList, GetCount aCount, Get aGet, Fill aFill) {
  const int count = aCount();
  if (count != aList->Items()->Count()) return false;
  // One loose row outside any list is refilled for each item, so aFill has to clear the cells it
  // finds, as SelectedToListItem of the calculations page does.
  TListItem fresh(nullptr);
  for (int i = 0; i < count; ++i) {
    aFill(aGet(i), &fresh);
    const TListItem* row = aList->Items()->Item(i);
    if (row->Data() != fresh.Data() || row->Caption() != fresh.Caption() ||
        !row->SubItems()->Equals(fresh.SubItems()))
      return false;
  }
  return true;
}

}  // namespace

bool TdaDualListPage::ListsOutOfStep() {
  if (!topList_ || !bottomList_ || !SQL()) return true;
  return !RowsShow(
             topList_, [this] { return AvailableCount(); }, [this](int i) { return GetAvailable(i); },
             [this](TObject* item, TListItem* row) { AvailableToListItem(item, row); }) ||
         !RowsShow(
             bottomList_, [this] { return SelectedCount(); }, [this](int i) { return GetSelected(i); },
             [this](TObject* item, TListItem* row) { SelectedToListItem(item, row); });
}

void TdaDualListPage::UpdateMoveButtons() {
  if (!moveUp_ || !moveDown_) return;
  const bool several = SelectedCount() > 1;
  moveUp_->SetEnabled(several);
  moveDown_->SetEnabled(several);
}

std::vector<TListItem*> TdaDualListPage::SelectedRows(TppListView* aList) {
  std::vector<TListItem*> rows;
  if (!aList) return rows;
  // Walks from the top, so the rows come in list order whatever order they were selected in.
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (TListItem* item = aList->Items()->Item(i); item->Selected()) rows.push_back(item);
  return rows;
}

// ---- moving between the lists -----------------------------------------------------------------

void TdaDualListPage::SelectItems(const std::vector<TListItem*>& aListItems) {
  if (!topList_ || !bottomList_) return;
  for (TListItem* row : aListItems) {
    reloaded_ = false;
    adding_ = true;
    TObject* added = nullptr;
    try {
      // The index is read row by row, as earlier moves shift it: of rows 2 and 4, once row 2 has
      // gone the other stands at 3, and its item must then be at 3 in the query's list too.
      added = AddSelected(row->Index());
    } catch (...) {
      adding_ = false;
      throw;
    }
    adding_ = false;
    if (!added) continue;
    // A reload rebuilt both lists: the rows held here are gone and the new one is shown.
    if (reloaded_) continue;
    SelectedToListItem(added, bottomList_->Items()->Add());
    // A page whose items may be used repeatedly turns moveItems_ off, and the upper row stays.
    if (moveItems_) row->Delete();
  }
  reloaded_ = false;
  if (topList_->CustomDraw()) topList_->Invalidate();
  UpdateMoveButtons();
}

void TdaDualListPage::DeselectItems(const std::vector<TListItem*>& aListItems) {
  if (!topList_ || !bottomList_) return;
  for (TListItem* row : aListItems) {
    // RemoveSelected may turn this off to keep the row; an override that ignores it lets the row
    // go.
    bool removed = true;
    reloaded_ = false;
    removing_ = true;
    TObject* back = nullptr;
    try {
      back = RemoveSelected(row->Index(), removed);
    } catch (...) {
      removing_ = false;
      throw;
    }
    removing_ = false;
    if (reloaded_) continue;
    if (removed) row->Delete();
    if (back && moveItems_) {
      const auto* entry = dynamic_cast<const TComponent*>(back);
      // The item's Tag is taken as its row in the upper list. With 5 rows there, a tag of 2
      // inserts at 2, while 9 or -1 is out of range and goes to the end, as does an item that is
      // no component.
      int at = entry ? static_cast<int>(entry->Tag()) : topList_->Items()->Count();
      if (at < 0 || at > topList_->Items()->Count()) at = topList_->Items()->Count();
      AvailableToListItem(back, topList_->Items()->Insert(at));
    }
  }
  reloaded_ = false;
  UpdateMoveButtons();
}

void TdaDualListPage::SelectAll() {
  if (!topList_) return;
  std::vector<TListItem*> rows;
  // The rows are gathered before any of them moves, since SelectItems may delete from the very
  // list being walked.
  for (int i = 0; i < topList_->Items()->Count(); ++i) rows.push_back(topList_->Items()->Item(i));
  SelectItems(rows);
}

void TdaDualListPage::DeselectAll() {
  if (!bottomList_) return;
  std::vector<TListItem*> rows;
  for (int i = 0; i < bottomList_->Items()->Count(); ++i) rows.push_back(bottomList_->Items()->Item(i));
  DeselectItems(rows);
}

// ---- the lists' events ----------------------------------------------------------------------

void TdaDualListPage::AvailableColumnClick(TObject*, TListColumn* aColumn) {
  if (!aColumn) return;
  const Integer column = aColumn->Index() + 1;
  // Columns count from 1 so that the sign can hold the direction: starting at 1, a click on the
  // first column gives -1, another gives 1 again, and one on the third gives 3.
  sortColumn_ = column == sortColumn_ ? -sortColumn_ : column;
}

void TdaDualListPage::AvailableDblClick(TObject*) {
  if (TListItem* row = topList_ ? topList_->Selected() : nullptr) SelectItems({row});
}

void TdaDualListPage::AvailableDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  // Source is tested on its own because, before the lists are built, a null source would equal the
  // null list.
  Accept = Source && Source == bottomList_;
}

void TdaDualListPage::AvailableDragDrop(TObject*, TObject* Source, Integer, Integer) {
  if (Source == bottomList_) DeselectItems(SelectedRows(bottomList_));
}

void TdaDualListPage::SelectedDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  Accept = Source && Source == topList_;
}

void TdaDualListPage::SelectedDragDrop(TObject*, TObject* Source, Integer, Integer) {
  if (activating_ || Source != topList_) return;
  SelectItems(SelectedRows(topList_));
}

void TdaDualListPage::SelectedDblClick(TObject*) {
  if (activating_) return;
  if (TListItem* row = bottomList_ ? bottomList_->Selected() : nullptr) DeselectItems({row});
}

void TdaDualListPage::SelectedClick(TObject*, TMouseButton, TShiftState, Integer, Integer Y) {
  if (activating_ || !bottomList_) return;
  // Only the height matters: with x fixed at 6, a click in any column finds its row. A row already
  // selected is left alone, which keeps a multiple selection whole for dragging.
  TListItem* row = bottomList_->GetItemAt(6, Y);
  if (row && !row->Selected()) row->SetSelected(true);
}

void TdaDualListPage::SelectedColumnResize(TObject* Sender, TListColumn*) {
  if (activating_ || !bottomList_) return;
  // A changed column width moves the cells, so the selection is replayed to let the page put its
  // editors back over them.
  if (TListItem* row = bottomList_->Selected()) SelectedItemChange(Sender, row, true);
}

void TdaDualListPage::SelectedScroll(TObject*) {
  // The editors do not scroll with the rows and would end up over the wrong one.
  if (!activating_) ShowEditors(false);
}

void TdaDualListPage::MoveUpClick(TObject*) { MoveSelected(-1); }

void TdaDualListPage::MoveDownClick(TObject*) { MoveSelected(1); }

void TdaDualListPage::MoveSelected(int aDelta) {
  if (activating_ || !bottomList_ || !SQL()) return;
  std::vector<bool> selected;
  for (int i = 0; i < bottomList_->Items()->Count(); ++i) selected.push_back(bottomList_->Items()->Item(i)->Selected());
  // The plan holds the single moves in the order they are carried out and the rows to select
  // afterwards; a plan without moves leaves query and list alone.
  const TdaMovePlan plan = daPlanMoveSelected(selected, aDelta);
  if (plan.Moves.empty()) return;
  for (const auto& [from, to] : plan.Moves) {
    auto* child = dynamic_cast<TppRelative*>(GetSelected(from));
    if (!child) continue;
    // The query changes first, as GetSelected(to) below has to return the moved item.
    SQL()->MoveChild(child, from, to);
    // The target index counts without the moved row: from 3 to 2 in A B C D, deleting D and
    // inserting at 2 gives A B D C.
    bottomList_->Items()->Delete(from);
    SelectedToListItem(GetSelected(to), bottomList_->Items()->Insert(to));
  }
  bottomList_->ClearSelection();
  for (const int row : plan.Selected) bottomList_->Items()->Item(row)->SetSelected(true);
  // The row leading the move stays in sight and takes the focus.
  const int lead = aDelta < 0 ? plan.Selected.front() : plan.Selected.back();
  TListItem* leadRow = bottomList_->Items()->Item(lead);
  leadRow->MakeVisible(false);
  bottomList_->SetItemFocused(leadRow);
  bottomList_->Invalidate();
}

void TdaDualListPage::PlaceEditor(TWinControl* aControl, TListItem* aListItem, int aColumn, TdaCellEditorKind aKind) {
  if (!aControl || !bottomList_) return;
  std::vector<Integer> widths;
  for (Integer i = 0; i < bottomList_->Columns()->Count(); ++i) widths.push_back(bottomList_->Column(i)->Width());
  // Stays empty without a row, and daPlaceCellEditor then decides with no position to go by.
  std::optional<std::pair<Integer, Integer>> row;
  if (aListItem) {
    const TRect bounds = aListItem->DisplayRect(drBounds);
    row = std::make_pair(bounds.Left, bounds.Top);
  }
  const TdaCellEditorPlace place =
      daPlaceCellEditor(widths, aColumn, bottomList_->Left(), bottomList_->Width(), row, aKind);
  if (!place.Visible) {
    aControl->SetVisible(false);
    return;
  }
  // Visible without Placed shows the control where it already is. Only the width follows the cell;
  // the control keeps its own height.
  if (place.Placed) aControl->SetBounds(place.Left, place.Top, place.Width, aControl->Height());
  aControl->SetVisible(true);
  aControl->BringToFront();
}
