// The data view window's pipeline tree and field list: building them, the owner drawing of the
// rows, the geometry the window keeps in its view, the row rectangle of a field for the links,
// the mouse protocol that starts link drags, events 74-77 and the magic SQL window.
#include <algorithm>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/TreeView.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/design/DataViewGeometry.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/dataaccess/design/DataTreeBuilder.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/ReportErrors.h"

// Clears the tree before testing the view, so a window without a view shows an empty tree instead
// of old nodes.
void TdaDataTreeBuilder::Build() {
  ClearTree();
  if (!Items() || !DataView) return;
  for (int i = 0; i < DataView->DataPipelineCount(); ++i) AddPipelineNode(DataView->GetDataPipeline(i));
}

namespace {

// Gives null for a null item and for an item whose data is some other kind of object, so callers
// test only the result.
TppField* FieldOfItem(TListItem* aItem) {
  return aItem ? dynamic_cast<TppField*>(static_cast<TObject*>(aItem->Data())) : nullptr;
}

}  // namespace

void TdaDataViewToolWin::BuildContents() {
  CreateToolbar();
  SetHeight(305);
  // The explorer, font and tree builder are made once. The code after this block runs on each call
  // and adapts the window to the current view.
  if (!explorer_) {
    explorer_ = std::make_unique<TppDataExplorer>(this, true);
    tree_ = explorer_->TreeView();
    tree_->SetAutoOpen(false);
    fieldList_ = explorer_->ListView();
    fieldList_->SetMultiSelect(false);
    fieldList_->OnKeyDown = TKeyEvent(this, &TdaDataViewToolWin::ListKeyDown);
    const Integer widths[] = {105, 52, 35};
    for (int i = 0; i < 3 && i < fieldList_->Columns()->Count(); ++i) fieldList_->Column(i)->SetWidth(widths[i]);
    fieldList_->SetSortByColumn(true);
    fieldList_->OnDrawItem = TLVDrawItemEvent(this, &TdaDataViewToolWin::ListViewDrawItemEvent);
    drawFont_ = std::make_unique<TFont>();
    drawFont_->Assign(fieldList_->Font());
    treeBuilder_ = std::make_unique<TdaDataTreeBuilder>(tree_);
    explorer_->OnTreeNodeChanged = TppTreeNodeChangedEvent(this, &TdaDataViewToolWin::TreeNodeChanged);
  }
  // Cleared first, so that a rebuild for a view that is not linkable drops the handlers of an
  // earlier one. Ctrl-click and Shift-click arrive through ListMouseDown, so they too work only
  // for linkable views.
  fieldList_->OnMouseDown = nullptr;
  fieldList_->OnMouseMove = nullptr;
  fieldList_->OnMouseUp = nullptr;
  fieldList_->OnVerticalScroll = nullptr;
  // A single pipeline needs no tree to choose from, so the tree shows from two pipelines up.
  ShowPipelineTree(dataView_ && dataView_->DataPipelineCount() > 1);
  if (dataView_ && dataView_->IsLinkable()) {
    fieldList_->OnMouseDown = TMouseEvent(this, &TdaDataViewToolWin::ListMouseDown);
    fieldList_->OnMouseMove = TMouseMoveEvent(this, &TdaDataViewToolWin::ListMouseMove);
    fieldList_->OnMouseUp = TMouseEvent(this, &TdaDataViewToolWin::ListMouseUp);
    fieldList_->OnVerticalScroll = TNotifyEvent(this, &TdaDataViewToolWin::ListScrolled);
  }
  CreatePopupMenu();
  fieldList_->SetPopupMenu(ToolMenu());
  tree_->SetPopupMenu(ToolMenu());
  UpdateButtons();
}

void TdaDataViewToolWin::ShowPipelineTree(bool aShow) {
  if (!explorer_) return;
  explorer_->TreePanel()->SetVisible(aShow);
  explorer_->Splitter()->SetVisible(aShow);
}

void TdaDataViewToolWin::RefreshWindow() {
  UpdateCaption();
  if (treeBuilder_) {
    tree_->Rebuild();
    tree_->FullExpand();
  }
  ShowPipelineTree(dataView_ && dataView_->DataPipelineCount() > 1);
  RefreshFieldList();
  // Sent after the list is rebuilt, because a listener that asks for a field's rectangle needs the
  // new items in nameIndex_.
  SendWindowEvent(daEventListRefreshed);
}

void TdaDataViewToolWin::TreeNodeChanged(TObject*, TTreeNode*) { RefreshFieldList(); }

void TdaDataViewToolWin::RefreshFieldList() {
  if (!fieldList_ || !dataView_ || dataView_->DataPipelineCount() == 0) return;
  // Detached while the list is refilled: a sort during the filling would announce a refresh while
  // nameIndex_ still points to the old items.
  fieldList_->OnSorted = nullptr;
  fieldList_->SetObject(dataView_->GetDataPipeline(0));
  // Maps field names to the list's own items, so it has to be rebuilt whenever the list is
  // refilled. If two fields share a name, the later row wins.
  nameIndex_.clear();
  for (int i = 0; i < fieldList_->Items()->Count(); ++i) {
    TListItem* item = fieldList_->Items()->Item(i);
    if (TppField* field = FieldOfItem(item)) nameIndex_[field->FieldName()] = item;
  }
  // The pressed item may be one the refill has replaced.
  pressedField_ = nullptr;
  fieldList_->OnSorted = TNotifyEvent(this, &TdaDataViewToolWin::ListSorted);
}

// Sorting moves the rows but keeps the items, so the index stays valid and only the listeners have
// to fetch positions again.
void TdaDataViewToolWin::ListSorted(TObject*) { SendWindowEvent(daEventListRefreshed); }
void TdaDataViewToolWin::ListScrolled(TObject*) { SendWindowEvent(daEventListScrolled); }
void TdaDataViewToolWin::FormResize(TObject*) { SendWindowEvent(daEventWindowResized); }

void TdaDataViewToolWin::BoundsChanged() {
  inherited::BoundsChanged();
  SendWindowEvent(daEventWindowMoved);
}

void TdaDataViewToolWin::SendWindowEvent(Integer aEventID) {
  // Moves and resizes can still occur while the window is being destroyed, and no event should go
  // out then.
  if (communicator_ && !IsDestroying()) communicator_->SendEventNotify(communicator_.get(), aEventID, nullptr);
}

void TdaDataViewToolWin::AddLinkNotify(TppCommunicator* aLink) {
  if (!communicator_) return;
  communicator_->AddEventNotify(aLink);
  // The link is registered with the list as well as the communicator; RemoveLinkNotify undoes
  // both, testing each separately.
  if (fieldList_) fieldList_->AddScrollNotify(aLink);
}

void TdaDataViewToolWin::RemoveLinkNotify(TppCommunicator* aLink) {
  if (communicator_) communicator_->RemoveEventNotify(aLink);
  if (fieldList_) fieldList_->RemoveScrollNotify(aLink);
}

// ---- owner drawing ----

void TdaDataViewToolWin::ListViewDrawItemEvent(TObject*, TListItem* Item, TRect Rect, TOwnerDrawState State) {
  if (!dataView_ || dataView_->IsDestroying()) return;
  TColor color = clBlack;
  bool bold = false;
  if (dataView_->IsLinkable()) {
    TppField* field = FieldOfItem(Item);
    if (!field) throw EDesignError("TdaDataViewToolWin.ListViewDrawItemEvent: Bad field reference");
    // Zero stands for a field without a link, which is drawn black and plain; a linked field is
    // drawn bold in the colour of its link.
    const Integer linkColor = dataView_->GetFieldLinkColor(field->FieldName());
    if (linkColor != 0) {
      color = static_cast<TColor>(linkColor);
      bold = true;
    }
  }
  // One font serves all rows, so colour and style are both set for each row. Otherwise the bold of
  // a linked row would carry over to the next.
  drawFont_->SetColor(color);
  drawFont_->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
  fieldList_->PaintItem(Item, Rect, drawFont_.get(), State);
}

// ---- geometry ----

void TdaDataViewToolWin::ApplyGeometry() {
  if (!dataView_) return;
  if (auto* box = dynamic_cast<TScrollBox*>(Parent())) {
    TControlScrollBar* horz = box->HorzScrollBar();
    // The scroll ranges are updated before the window is placed, from the position and size the
    // view holds.
    horz->SetRange(daGrowScrollRange(horz->Range(), dataView_->Left(), dataView_->Width()));
    TControlScrollBar* vert = box->VertScrollBar();
    vert->SetRange(daGrowScrollRange(vert->Range(), dataView_->Top(), dataView_->Height()));
  }
  // Goes through this class's own SetBounds, which can refuse the stored height.
  SetBounds(dataView_->Left(), dataView_->Top(), dataView_->Width(), dataView_->Height());
  if (!fieldList_) return;
  const Integer widths[] = {dataView_->NameColumnWidth(), dataView_->TypeColumnWidth(), dataView_->SizeColumnWidth()};
  for (int i = 0; i < 3 && i < fieldList_->Columns()->Count(); ++i) fieldList_->Column(i)->SetWidth(widths[i]);
  fieldList_->SetSortColumn(dataView_->SortMode());
}

void TdaDataViewToolWin::StoreGeometry() {
  // Stores nothing unless the list has exactly three columns, since the widths below are read by
  // fixed index.
  if (!dataView_ || dataView_->IsDestroying() || !fieldList_ || fieldList_->Columns()->Count() != 3) return;
  dataView_->SetSortMode(static_cast<Byte>(fieldList_->SortColumn()));
  dataView_->SetNameColumnWidth(fieldList_->Column(0)->Width());
  dataView_->SetTypeColumnWidth(fieldList_->Column(1)->Width());
  dataView_->SetSizeColumnWidth(fieldList_->Column(2)->Width());
  Integer scrollX = 0, scrollY = 0;
  if (auto* box = dynamic_cast<TScrollBox*>(Parent())) {
    scrollX = box->HorzScrollBar()->Position();
    scrollY = box->VertScrollBar()->Position();
  }
  // Left and Top count from the visible part of the scroll box, so the scroll position is added: a
  // window at 20 in a box scrolled by 100 is stored at 120.
  dataView_->SetLeft(Left() + scrollX);
  dataView_->SetTop(Top() + scrollY);
  dataView_->SetWidth(Width());
  dataView_->SetHeight(Height());
}

Integer TdaDataViewToolWin::GetContentHeight() {
  if (!fieldList_ || fieldList_->Items()->Count() == 0) return Height();
  TListItem* last = fieldList_->Items()->Item(fieldList_->Items()->Count() - 1);
  // Based on the top of the last row: a top of 200 gives a height of 230. An empty list has no row
  // to measure, so the current height is returned above.
  return last->DisplayRect(drBounds).Top + 30;
}

Integer TdaDataViewToolWin::GetContentWidth() {
  if (!fieldList_ || fieldList_->Items()->Count() == 0) return Width();
  // A row spans the columns; the list's border stands as far right of it as left.
  const TRect row = fieldList_->Items()->Item(0)->DisplayRect(drBounds);
  // Width less list width is what surrounds the list. With a window of 200, a list of 190 and a
  // row from 2 to 180, the result is 200 - 190 + 180 + 2 = 192.
  return Width() - fieldList_->Width() + row.Right + row.Left;
}

// A refused height drops the whole call, so the position and width given with it are ignored too.
void TdaDataViewToolWin::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Refused, not clamped: the window keeps its size. A window not sized yet takes any.
  if (Height() >= daMinWindowHeight && !daAcceptWindowHeight(AHeight)) return;
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TListItem* TdaDataViewToolWin::GetItemForFieldName(const String& aFieldName) const {
  // An unknown name throws instead of giving null, so GetFieldLinkRect can use the item without a
  // test. The index is filled by RefreshFieldList, which must have run first.
  auto found = nameIndex_.find(aFieldName);
  if (found == nameIndex_.end())
    throw EDesignError("TdaDataViewToolWin.GetItemForFieldName: Attempt to retrieve TListItem for the " + aFieldName +
                       " field, but no item was found.");
  return found->second;
}

TRect TdaDataViewToolWin::GetFieldLinkRect(const String& aFieldName) {
  TListItem* item = GetItemForFieldName(aFieldName);
  const TdaWindowPlace window{Left(), Top(), Width(), Height()};
  // The list's parent supplies the vertical offset, to which the row's top inside the list is
  // relative.
  const Integer listTop = fieldList_->Parent() ? fieldList_->Parent()->Top() : 0;
  return daFieldLinkRect(window, listTop, item->DisplayRect(drBounds).Top);
}

// ---- the mouse on the field list ----

bool TdaDataViewToolWin::IsLinkableField(TListItem* aItem) {
  TppField* field = FieldOfItem(aItem);
  return field && field->Linkable();
}

void TdaDataViewToolWin::SetDragging(bool aDragging) {
  dragging_ = aDragging;
  if (aDragging) return;
  // The point -1, -1 means that no press is recorded; the move and release handlers test for it.
  // Starting a drag leaves the press as it is.
  pressPoint_ = TPoint{-1, -1};
  pressedField_ = nullptr;
}

void TdaDataViewToolWin::ListMouseDown(TObject*, TMouseButton, TShiftState Shift, Integer X, Integer Y) {
  // Both modifier clicks return before the press is recorded, so they cannot turn into a link
  // drag.
  if (Shift.Contains(ssCtrl)) {
    ShowMagicSQL();
    return;
  }
  if (Shift.Contains(ssShift)) {
    ShowPreviewDialog();
    return;
  }
  pressPoint_ = TPoint{X, Y};
  TListItem* item = fieldList_->GetItemAt(X, Y);
  TppField* field = FieldOfItem(item);
  // Only a linkable field that is not already a detail can start a drag. The press point is kept
  // in any case, which stops ListMouseMove from reporting hovered fields until the release.
  pressedField_ = field && field->Linkable() && !field->IsDetail() ? item : nullptr;
  if (pressedField_) OnFieldMouseDown.CallIfAssigned(this);
}

void TdaDataViewToolWin::ListMouseMove(TObject*, TShiftState, Integer X, Integer Y) {
  if (!dataView_) return;
  const bool pressed = pressPoint_.X != -1 || pressPoint_.Y != -1;
  if (!dragging_ && (dataView_->EnabledTools() & daTool(8)) != 0 && pressed && pressedField_ &&
      daLinkDragBegins(pressPoint_, TPoint{X, Y})) {
    // Set before the callback, so that a mouse move handled during it does not begin a second
    // drag.
    dragging_ = true;
    OnBeginLinkDrag.CallIfAssigned(this, dataView_, pressedField_->Caption());
    return;
  }
  if (dragging_ || pressed) return;
  TListItem* item = fieldList_->GetItemAt(X, Y);
  // With no press recorded, the field under the pointer is reported; an empty caption says that
  // there is no linkable field there.
  OnFieldMouseMove.CallIfAssigned(this, dataView_, IsLinkableField(item) ? item->Caption() : String());
}

void TdaDataViewToolWin::ListMouseUp(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  String caption;
  // A release without a press recorded in this list names the field under the pointer. After a
  // press here the caption stays empty.
  if (pressPoint_.X == -1 && pressPoint_.Y == -1) {
    TListItem* item = fieldList_->GetItemAt(X, Y);
    if (IsLinkableField(item)) caption = item->Caption();
  }
  OnFieldMouseUp.CallIfAssigned(this, dataView_, caption);
  // Comes after the callback, which therefore still runs with the drag state in place.
  SetDragging(false);
}

void TdaDataViewToolWin::ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  // Delete goes to the window's OnListKeyDown handler and not to the list; other keys get the
  // list's normal handling.
  if (Key == VK_DELETE) OnListKeyDown.CallIfAssigned(Sender, Key, Shift);
  else fieldList_->KeyDown(Sender, Key, Shift);
}

// ---- the magic SQL and the preview ----

void TdaDataViewToolWin::ShowMagicSQL() {
  if (!dataView_) return;
  // The form has no owner and is freed when this function returns, after the modal loop ends. The
  // memo is owned by the form and goes with it.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(bsSizeToolWin);
  form->SetFormStyle(fsStayOnTop);
  form->SetCaption("Magic SQL - " + dataView_->GetLinkedCaption());
  form->Font()->SetName("Courier New");
  form->Font()->SetSize(9);
  // The window's position is relative to its parent, while the form is placed on the screen, so
  // the corner is converted first.
  const TPoint corner = Parent() ? Parent()->ClientToScreen(TPoint{Left(), Top()}) : TPoint{Left(), Top()};
  form->SetLeft(corner.X + 10);
  form->SetTop(corner.Y + 20);
  auto* memo = new TMemo(form.get());
  memo->SetParent(form.get());
  memo->SetWidth(500);
  dataView_->GetSQLText(*memo->Lines());
  // The bitmap only lends its canvas for measuring the text in the form's font before the form is
  // shown.
  TBitmap measure;
  TCanvas* canvas = measure.Canvas();
  canvas->Font()->Assign(form->Font());
  Integer width = 50 * canvas->TextWidth("W");
  for (int i = 0; i < memo->Lines()->Count(); ++i) width = std::max(width, canvas->TextWidth(memo->Lines()->Strings(i)));
  // The width starts at fifty times "W" and grows with the longest line: 400 gives 420, while 500
  // or more is held at 500.
  form->SetClientWidth(width >= 500 ? 500 : width + 20);
  form->SetClientHeight(memo->Lines()->Count() * canvas->TextHeight("W") + 20);
  // Aligned last, so the memo fills the client area just computed and its initial width of 500 no
  // longer counts.
  memo->SetAlign(alClient);
  form->ShowModal();
}

void TdaDataViewToolWin::ShowPreviewDialog() {
  // No preview dialog class is registered in this system: nothing to show.
  if (!dataView_ || !dataView_->GetPreviewFormClass()) return;
  dataView_->Preview();
}
