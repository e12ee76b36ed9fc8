/*
 * Keeps a list of items with captions, sub-items, picture indexes and selection flags, and mirrors
 * it into a Qt tree widget. The items are the lasting record: they can be filled, selected and
 * sorted before the widget exists, and Reload builds rows from them. Changes made in code pass
 * through the view to the row, while the user's changes return through Qt signals that update the
 * items and call the event handlers. syncing_ is raised while code rebuilds or selects rows, so
 * those signals are not taken for the user's. Each row points to its item, so the row must go
 * first.
 */
#include "platform/gui/ListView.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

#include "platform/gui/FontMapping.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WidgetSignals.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"

namespace {
// Throws every time, so callers use it as a guard and go on as if the index were valid. With three
// items, asking for item 3 gives "List index out of bounds (3)".
void IndexError(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }

// The caption is text 0 and sub-item i is text i + 1, which is also the column each one appears
// in.
QStringList RowTexts(const TListItem* item) {
  QStringList texts;
  texts << detail::Cp1252ToQString(item->Caption());
  for (int i = 0; i < item->SubItems()->Count(); ++i) texts << detail::Cp1252ToQString(item->SubItems()->Strings(i));
  return texts;
}

// A row that knows its item, so that painting finds it whatever the order of rows.
QTreeWidgetItem* NewRow(TListItem* item) {
  // Made without a parent: until the caller puts the row into the tree, nothing else owns it.
  auto* row = new QTreeWidgetItem(RowTexts(item));
  // The pointer sits on column 0 only, which is why ItemOf goes to that column before reading it.
  // It does not own the item.
  row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
  return row;
}
}  // namespace

// Shows each row's pictures from the image lists as they are when it paints, and hands
// owner-drawn rows to the view.
class TListViewDelegate : public QStyledItemDelegate {
 public:
  TListViewDelegate(TListView* view, QObject* parent) : QStyledItemDelegate(parent), view_(view) {}
  // A true answer from PaintOwnerDrawn means the cell is dealt with, even if nothing was drawn for
  // it, so the standard painting is skipped for every column of an owner-drawn list.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!view_->PaintOwnerDrawn(painter, option, index)) QStyledItemDelegate::paint(painter, option, index);
  }
  // An owner draws its text 2 pixels below the row's top: the row holds the text's whole height
  // below that, the underscores of names included, and 2 pixels more.
  // A row is as tall as the small pictures it may show and a pixel more, whether or not this
  // row shows one (a list gives them to its rows room for a control over a cell, too).
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The standard size is the floor, and the steps below only raise it. With a standard height of
    // 17, a font 16 high and pictures 32 high, an owner-drawn report row goes from 17 to 20 and
    // then to 33.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (view_->OwnerDraw()) size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 4));
    if (TCustomImageList* images = view_->ShownImages(); images && view_->ViewStyle() == vsReport)
      size.setHeight(std::max(size.height(), images->Height() + 1));
    return size;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base fills the option from the model first, so that the pictures StyleItem adds
    // afterwards are the ones that stand.
    QStyledItemDelegate::initStyleOption(option, index);
    view_->StyleItem(option, index);
  }

 private:
  TListView* view_;
};

// --- TListItem -----------------------------------------------------------------------------

TListItem::TListItem(TListItems* AOwner) : owner_(AOwner), subItems_(std::make_unique<TStringList>()) {
  // Adding or changing a sub-item goes straight to the text list, past this item's setters; the
  // handler is what brings such a change to the row.
  subItems_->SetOnChange([this](TObject*) { Refresh(); });
}

// The handler captures this item, so it is taken off before the list is torn down and can no
// longer call into an item that is half destroyed.
TListItem::~TListItem() { subItems_->SetOnChange(nullptr); }

TListView* TListItem::ListView() const { return owner_ ? owner_->Owner() : nullptr; }

// Does not compare old and new values: setting a caption to the text it already has still rewrites
// the row and fires OnChange.
void TListItem::Refresh() {
  if (TListView* view = ListView()) view->ItemChanged(this);
}

void TListItem::SetCaption(const String& value) {
  caption_ = value;
  Refresh();
}

void TListItem::SetImageIndex(Integer value) {
  imageIndex_ = value;
  Refresh();
}

void TListItem::SetStateIndex(Integer value) {
  stateIndex_ = value;
  Refresh();
}

TRect TListItem::DisplayRect(TDisplayCode Code) const {
  TListView* view = ListView();
  if (!view) return TRect{};
  // A row's place is known before the list is first shown: its window is made on demand, so that
  // a container can size itself to the rows it is about to show.
  view->HandleNeeded();
  // Making the window builds the rows through Reload, but not between BeginUpdate and EndUpdate.
  // An item without a row gets an empty rectangle.
  if (!widgetItem_ || !view->tree_) return TRect{};
  QTreeWidget* tree = view->tree_;
  // Qt answers in the viewport's coordinates, below the column headers; the control's users
  // (GetItemAt, mouse messages, children placed over a row) work in the whole window's.
  const QPoint origin = tree->viewport()->mapTo(tree, QPoint(0, 0));
  const QRect row = tree->visualItemRect(widgetItem_);
  // If the viewport starts 24 pixels down the window, a first row at viewport top 0 is reported
  // with top 24.
  if (Code == drBounds || Code == drSelectBounds) return detail::ToRect(row.translated(origin));
  // The first column's picture and text, as the style lays them out.
  const QRect cell = tree->visualRect(tree->model()->index(Index(), 0));
  const QImage pictures = detail::ItemPictures(view->stateImages_, stateIndex_, view->ShownImages(), imageIndex_);
  const QString text = detail::Cp1252ToQString(caption_);
  return detail::ToRect(detail::ItemPartRect(tree, cell, text, pictures, Code == drIcon).translated(origin));
}

bool TListItem::Selected() const { return selected_; }

// Sets the selection from code. An unchanged value ends the call before any event, and OnChanging
// may refuse the change. In a single-selection list the others are cleared before this flag is
// set, since ClearSelection would otherwise clear this item too. Selecting B while A is selected
// fires A's events first, then B's.
void TListItem::SetSelected(bool value) {
  TListView* view = ListView();
  if (value == selected_) return;
  if (view && !view->CanChange(this, ctState)) return;
  if (value && view && !view->MultiSelect()) view->ClearSelection();
  selected_ = value;
  if (view) {
    if (widgetItem_) {
      // Without the guard Qt's selection signal would run SelectionFromWidget in the middle of
      // this change; the events are fired below instead, whether or not there is a row.
      view->syncing_ = true;
      widgetItem_->setSelected(value);
      view->syncing_ = false;
    }
    view->OnSelectItem.CallIfAssigned(view, this, value);
    view->OnChange.CallIfAssigned(view, this, ctState);
  }
}

bool TListItem::Focused() const { return ListView() && ListView()->focused_ == this; }

void TListItem::SetFocused(bool value) {
  // Taking the focus from an item that does not have it passes the focused item back in, so
  // another item's focus is left alone.
  if (TListView* view = ListView()) view->SetItemFocused(value ? this : (Focused() ? nullptr : view->ItemFocused()));
}

// A linear search through the owner's list, so calling it for every item in a loop costs quadratic
// time.
int TListItem::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }

// Destroys this item: neither the caller nor the rest of a method may touch it afterwards. The
// item must have an owner.
void TListItem::Delete() { owner_->Delete(Index()); }

// The argument is ignored, and an item without a row is left as it is.
void TListItem::MakeVisible(bool) {
  if (widgetItem_) widgetItem_->treeWidget()->scrollToItem(widgetItem_);
}

// --- TListItems ----------------------------------------------------------------------------

TListItems::~TListItems() = default;

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return items_[static_cast<size_t>(Index)].get();
}

// Compares addresses, not captions, and returns -1 for an item of another list.
int TListItems::IndexOf(const TListItem* Value) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == Value) return static_cast<int>(i);
  return -1;
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
  // Unlike Item, this accepts an index equal to Count, which is how Add appends.
  if (Index < 0 || Index > Count()) IndexError(Index);
  auto item = std::make_unique<TListItem>(this);
  // Taken before the move empties the unique_ptr. It stays valid when the vector grows or is
  // sorted, since only the owning pointers move, not the items.
  TListItem* raw = item.get();
  items_.insert(items_.begin() + Index, std::move(item));
  owner_->ItemInserted(raw, Index);
  return raw;
}

void TListItems::Delete(int Index) {
  // Item throws on a bad index, before anything has been changed.
  TListItem* item = Item(Index);
  // The row goes while its item is still alive; erasing first would destroy the object this call
  // works on.
  owner_->ItemDeleting(item);
  items_.erase(items_.begin() + Index);
}

// Removes from the end, so no later items have to shift, and through Delete, so each row and the
// focus are cleaned up too.
void TListItems::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

// Calls nest. While the count is above zero, inserted items get no row and Reload does nothing.
void TListItems::BeginUpdate() { ++owner_->updating_; }

void TListItems::EndUpdate() {
  // Only the call that brings the count to zero rebuilds: after two BeginUpdate calls the first
  // EndUpdate leaves 1 and the second reloads. A surplus EndUpdate has no effect.
  if (owner_->updating_ > 0 && --owner_->updating_ == 0) owner_->Reload();
}

// --- TListColumn ---------------------------------------------------------------------------

void TListColumn::Publish(TPublisher<TListColumn>& p) {
  p.Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  // The same 50 is used in ApplyColumns for a column that is still being constructed; keep the two
  // equal.
  p.Property("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
  p.Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify);
}

void TListColumn::SetCaption(const String& value) {
  caption_ = value;
  Changed(false);
}

void TListColumn::SetWidth(Integer value) {
  width_ = value;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}

// Copies the fields directly instead of through the setters, so three values cause one change
// notice. A source of another type is left to the base class.
void TListColumn::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TListColumn*>(Source)) {
    caption_ = c->caption_;
    width_ = c->width_;
    alignment_ = c->alignment_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

// The collection of columns, which passes its changes on to the view that owns it.
class TListView::TColumns : public TOwnedCollection {
 public:
  explicit TColumns(TListView* view) : TOwnedCollection(view, TListColumn::StaticClass()), view_(view) {}

 protected:
  // The argument is ignored: whichever column changed, all headers and widths are applied again.
  void Update(TCollectionItem*) override { view_->ApplyColumns(); }

 private:
  TListView* view_;
};

// --- TListView -----------------------------------------------------------------------------

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<TListItems>(this)),
      columns_(std::make_unique<TColumns>(this)),
      drawing_(std::make_unique<detail::TOwnerDrawPainter>()) {
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
}

// The order matters. Destroying comes first so that IsDestroying holds back OnChanging and
// OnChange. The window goes next, while the items still exist, because DestroyWnd walks them. The
// items are then cleared directly, with no rows left to remove.
TListView::~TListView() {
  Destroying();
  DestroyHandle();
  focused_ = nullptr;
  items_->items_.clear();
}

void TListView::Publish(TPublisher<TListView>& p) {
  p.Property("Columns", &TListView::Columns, &TListView::SetColumns);
  p.Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle).Default(vsIcon);
  p.Property("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect).Default(false);
  p.Property("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly).Default(false);
  p.Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(false);
  p.Property("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection).Default(true);
  p.Property("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders).Default(true);
  p.Property("SortType", &TListView::SortType, &TListView::SetSortType).Default(stNone);
  p.Property("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
  p.Property("LargeImages", &TListView::LargeImages, &TListView::SetLargeImages);
  p.Property("StateImages", &TListView::StateImages, &TListView::SetStateImages);
  p.Property("OwnerDraw", &TListView::OwnerDraw, &TListView::SetOwnerDraw).Default(false);
  p.Property("OnChanging", &TListView::OnChanging);
  p.Property("OnChange", &TListView::OnChange);
  p.Property("OnSelectItem", &TListView::OnSelectItem);
  p.Property("OnColumnClick", &TListView::OnColumnClick);
  p.Property("OnCompare", &TListView::OnCompare);
  p.Property("OnEditing", &TListView::OnEditing);
  p.Property("OnEdited", &TListView::OnEdited);
  p.Property("OnDrawItem", &TListView::OnDrawItem);
  PublishParentColorOff(p);
}

TCollection* TListView::Columns() const { return columns_.get(); }
void TListView::SetColumns(TCollection* value) { columns_->Assign(value); }
TListColumn* TListView::Column(Integer Index) const { return columns_->ItemAs<TListColumn>(Index); }

QWidget* TListView::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new detail::TBridgedWidget<QTreeWidget>(this, ParentWidget);
  tree_ = w;
  w->setRootIsDecorated(false);
  // Qt then measures one row and uses its height for all, so the delegate's sizeHint must not give
  // different heights to different rows.
  w->setUniformRowHeights(true);
  w->setFont(MakeQFont(*Font()));
  w->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  w->setSelectionBehavior(QAbstractItemView::SelectRows);
  w->setItemDelegate(new TListViewDelegate(this, w));
  // Each column keeps the width it was given: a last column stretched over the rest of the
  // view would take the width the vertical scroll bar needs once the rows outgrow the view, and
  // a horizontal scroll bar would come with it, hiding a row.
  w->header()->setStretchLastSection(false);
  // Passing the widget as context to each connection ends the connection when the widget is
  // destroyed.
  QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [this] { SelectionFromWidget(); });
  QObject::connect(w, &QTreeWidget::currentItemChanged, w, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    // Clearing the tree in Reload also changes the current row; without this test focused_ would
    // be lost before Reload could restore it.
    if (syncing_) return;
    focused_ = nullptr;
    for (auto& item : items_->items_)
      if (item->widgetItem_ == current) focused_ = item.get();
  });
  QObject::connect(w->header(), &QHeaderView::sectionClicked, w, [this](int section) { HeaderClicked(section); });
  QObject::connect(w->header(), &QHeaderView::sectionResized, w,
                   [this](int section, int, int newSize) { HeaderResized(section, newSize); });
  QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, w,
                   [this](int position) { Scrolled(true, position); });
  QObject::connect(w->horizontalScrollBar(), &QScrollBar::valueChanged, w,
                   [this](int position) { Scrolled(false, position); });
  return w;
}

void TListView::CreateWindowHandleDone() {
  // Columns come before rows, so the rows are added to a tree that already has its final column
  // count and widths.
  ApplyColumns();
  Reload();
}

void TListView::DestroyWnd() {
  // A widget freed later (inside its own event) must not call back into this control.
  if (QWidget* w = WidgetIfAllocated()) detail::DisconnectAll(w);
  // The rows belong to the tree and die with it. Only the pointers are dropped: captions, flags
  // and focus stay in the items, and Reload shows them again in the next window.
  for (auto& item : items_->items_) item->widgetItem_ = nullptr;
  TWinControl::DestroyWnd();
  tree_ = nullptr;
}

void TListView::HeaderClicked(int section) {
  // A view without columns still has one Qt section, so section 0 can arrive when Count is 0 and
  // there is no column to report.
  if (section >= columns_->Count()) return;
  OnColumnClick.CallIfAssigned(this, Column(section));
  if (viewStyle_ != vsReport) return;
  NMLISTVIEW notify;
  notify.hdr.code = LVN_COLUMNCLICK;
  notify.iSubItem = section;
  // The structure lives on this stack frame, so a handler has to copy what it wants to keep.
  Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

void TListView::HeaderResized(int section, int newSize) {
  // ApplyColumns sets widths itself and so raises the same signal; applyingColumns_ keeps those
  // from being reported as a user's drag.
  if (applyingColumns_ || viewStyle_ != vsReport || section >= columns_->Count()) return;
  HDITEM item;
  item.mask = HDI_WIDTH;
  item.cxy = newSize;
  NMHEADER notify;
  notify.hdr.code = HDN_ITEMCHANGING;
  notify.iItem = section;
  notify.pitem = &item;
  Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

void TListView::Scrolled(bool vertical, int position) {
  // Scrolling caused by a wheel turn or by rebuilding rows is not reported as a move of the scroll
  // bar.
  if (wheeling_ || syncing_) return;
  // The position travels in 16 bits, beside the scroll code in the other half of the parameter.
  Perform(vertical ? WM_VSCROLL : WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, static_cast<Word>(position)), 0);
}

void TListView::WMMouseWheel(TMessage& Message) {
  wheeling_ = true;
  // Resets the flag on every way out, including the early return and an exception from a handler;
  // a flag left set would silence Scrolled for good.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{wheeling_};
  // The list scrolls itself, a notch the system's lines at a time; a turn it cannot follow
  // (an end reached, a handler taking it) goes on as any control's does.
  if (tree_ && !OnMouseWheel) {
    QScrollBar* bar = tree_->verticalScrollBar();
    const int before = bar->value();
    // Multiplies before dividing so that part of a notch still counts. From 100, with 3 lines and
    // a step of 1, a delta of 120 gives 97 and a delta of -60 gives 101. Qt keeps the value within
    // the bar's range.
    bar->setValue(before - Message.WheelDelta() * QApplication::wheelScrollLines() * bar->singleStep() / 120);
    if (bar->value() != before) {
      Message.Result = 1;
      return;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

void TListView::ApplyColumns() {
  // Nothing is lost by returning here: CreateWindowHandleDone applies the columns once there is a
  // widget.
  if (!tree_) return;
  applyingColumns_ = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{applyingColumns_};
  // At least one Qt column, or a view without columns of its own would have nowhere to show
  // captions.
  const int n = std::max(1, columns_->Count());
  tree_->setColumnCount(n);
  // A column joins the collection from its base's constructor, before it is a TListColumn:
  // until then it shows as a new column does.
  QStringList labels;
  for (int i = 0; i < columns_->Count(); ++i) {
    auto* column = dynamic_cast<TListColumn*>(columns_->Items(i));
    labels << detail::Cp1252ToQString(column ? column->Caption() : String());
  }
  if (!labels.isEmpty()) tree_->setHeaderLabels(labels);
  for (int i = 0; i < columns_->Count(); ++i) {
    auto* column = dynamic_cast<TListColumn*>(columns_->Items(i));
    tree_->setColumnWidth(i, column ? column->Width() : 50);
  }
  // Without columns of its own the one column is as wide as its widest item, so no caption is
  // cut short.
  tree_->header()->setSectionResizeMode(0, columns_->Count() == 0 ? QHeaderView::ResizeToContents
                                                                   : QHeaderView::Interactive);
  tree_->setHeaderHidden(viewStyle_ != vsReport || !showColumnHeaders_);
}

void TListView::Reload() {
  if (!tree_ || updating_ > 0) return;
  syncing_ = true;
  // clear() deletes the rows, so the items let go of them first.
  for (auto& item : items_->items_) item->widgetItem_ = nullptr;
  tree_->clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(items_->Count());
  for (auto& item : items_->items_) {
    item->widgetItem_ = NewRow(item.get());
    rows << item->widgetItem_;
  }
  tree_->addTopLevelItems(rows);
  // A row can be selected only once it is in a tree, so this follows the insertion.
  for (auto& item : items_->items_) item->widgetItem_->setSelected(item->selected_);
  // NoUpdate moves the current row without touching the selection just restored.
  if (focused_ && focused_->widgetItem_) tree_->setCurrentItem(focused_->widgetItem_, 0, QItemSelectionModel::NoUpdate);
  syncing_ = false;
}

void TListView::ItemInserted(TListItem* Item, int Index) {
  // During an update no row is made; the Reload in EndUpdate creates it with the others.
  if (!tree_ || updating_ > 0) return;
  syncing_ = true;
  Item->widgetItem_ = NewRow(Item);
  tree_->insertTopLevelItem(Index, Item->widgetItem_);
  syncing_ = false;
}

void TListView::ItemDeleting(TListItem* Item) {
  if (focused_ == Item) focused_ = nullptr;
  if (Item->widgetItem_) {
    // When the current row is deleted Qt may make a neighbour current. The guard keeps that from
    // becoming the focused item.
    syncing_ = true;
    delete Item->widgetItem_;
    Item->widgetItem_ = nullptr;
    syncing_ = false;
  }
}

// Brings a row up to date after any change to its item. OnChange reports ctText for picture and
// state indexes too, and fires even when the item has no row.
void TListView::ItemChanged(TListItem* Item) {
  if (Item->widgetItem_) {
    const QStringList texts = RowTexts(Item);
    for (int i = 0; i < texts.size(); ++i) Item->widgetItem_->setText(i, texts[i]);
    // Pictures are not item data: the row repaints for a changed image too.
    tree_->viewport()->update(tree_->visualItemRect(Item->widgetItem_));
  }
  if (!IsDestroying()) OnChange.CallIfAssigned(this, Item, ctText);
}

bool TListView::CanChange(TListItem* Item, TItemChange Change) {
  // Stays true when no handler is assigned or the view is being destroyed, so a change goes ahead
  // unless a handler refuses it.
  bool allow = true;
  if (!IsDestroying()) OnChanging.CallIfAssigned(this, Item, Change, allow);
  return allow;
}

// Qt's signal does not say which rows changed, so every row is compared with its item's flag.
// Events come in list order: when the user moves from item 2 to item 0, the selecting of 0 is
// reported before the deselecting of 2.
void TListView::SelectionFromWidget() {
  if (syncing_) return;
  for (auto& item : items_->items_) {
    if (!item->widgetItem_) continue;
    const bool now = item->widgetItem_->isSelected();
    if (now == item->selected_) continue;
    if (!CanChange(item.get(), ctState)) {
      // Refused: the row shows the state the item kept.
      syncing_ = true;
      item->widgetItem_->setSelected(item->selected_);
      syncing_ = false;
      continue;
    }
    item->selected_ = now;
    OnSelectItem.CallIfAssigned(this, item.get(), now);
    OnChange.CallIfAssigned(this, item.get(), ctState);
  }
}

void TListView::SetViewStyle(TViewStyle value) {
  viewStyle_ = value;
  // Whether the header shows depends on the style, and ApplyColumns settles that.
  ApplyColumns();
}

void TListView::SetMultiSelect(bool value) {
  multiSelect_ = value;
  if (tree_) tree_->setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListView::SetReadOnly(bool value) { readOnly_ = value; }
void TListView::SetRowSelect(bool value) { rowSelect_ = value; }

void TListView::SetShowColumnHeaders(bool value) {
  showColumnHeaders_ = value;
  ApplyColumns();
}

void TListView::SetSortType(TSortType value) {
  sortType_ = value;
  // Sorts at once, and any value but stNone sorts the same way; stNone keeps the present order.
  if (value != stNone) SortNow();
}

// Shared by the three image properties; field refers to the member being set. FreeNotification
// makes the list announce its destruction, upon which Notification clears the member, and the link
// reports later changes to the pictures.
void TListView::WatchImages(TCustomImageList*& field, TChangeLink& link, TCustomImageList* value) {
  field = value;
  if (value) value->FreeNotification(this);
  link.OnChange = [this] { ImagesChanged(); };
  link.SetSender(value);
  ImagesChanged();
}

void TListView::ImagesChanged() {
  if (!tree_) return;
  // Picture height is part of the row height, so a repaint alone would leave the rows at their old
  // size.
  tree_->doItemsLayout();
  tree_->viewport()->update();
}

void TListView::SetSmallImages(TCustomImageList* value) { WatchImages(smallImages_, smallLink_, value); }
void TListView::SetLargeImages(TCustomImageList* value) { WatchImages(largeImages_, largeLink_, value); }
void TListView::SetStateImages(TCustomImageList* value) { WatchImages(stateImages_, stateLink_, value); }

void TListView::SetOwnerDraw(bool value) {
  ownerDraw_ = value;
  if (tree_) tree_->viewport()->update();
}

void TListView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // One list may serve more than one property, so all three members are checked without stopping
  // at a match.
  for (TCustomImageList** field : {&smallImages_, &largeImages_, &stateImages_})
    if (AComponent == *field) *field = nullptr;
}

TListItem* TListView::ItemOf(const QModelIndex& Index) const {
  return static_cast<TListItem*>(Index.siblingAtColumn(0).data(Qt::UserRole).value<void*>());
}

void TListView::StyleItem(QStyleOptionViewItem* Option, const QModelIndex& Index) const {
  if (Index.column() != 0) return;
  TListItem* item = ItemOf(Index);
  if (!item) return;
  const QImage pictures = detail::ItemPictures(stateImages_, item->stateIndex_, ShownImages(), item->imageIndex_);
  // With neither a state picture nor an item picture no decoration is set, so no room is kept for
  // one.
  if (pictures.isNull()) return;
  Option->features |= QStyleOptionViewItem::HasDecoration;
  Option->icon = detail::PicturesIcon(pictures);
  Option->decorationSize = pictures.size();
}

// Returns false only when owner drawing is off. Otherwise the caller must not paint, including for
// cells where this method draws nothing.
bool TListView::PaintOwnerDrawn(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) {
  if (!ownerDraw_) return false;
  // The whole row is drawn with the first column; the others are already painted.
  if (Index.column() != 0) return true;
  TListItem* item = ItemOf(Index);
  if (!item || !item->widgetItem_) return true;
  // The rectangle spans all columns, so the drawing handler gets the row and not just the first
  // cell.
  const QRect row = tree_->visualItemRect(item->widgetItem_);
  TOwnerDrawState state;
  if (Option.state & QStyle::State_Selected) state.Include(odSelected);
  if (item == focused_) state.Include(odFocused);
  if (!Enabled()) state = state + TOwnerDrawState{odGrayed, odDisabled};
  const TRect area = detail::ToRect(row);
  drawing_->Paint(Painter, row, area, Font(), Color(), [&] { DrawItem(item, area, state); });
  return true;
}

// An assigned handler has to draw the whole row, background included. Without one, the row is
// filled and only the caption is written, at x = 2 for a row that starts at 0.
void TListView::DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, Item, Rect, State);
    return;
  }
  Canvas()->FillRect(Rect);
  Canvas()->TextOut(Rect.Left + 2, Rect.Top, Item->Caption());
}

// With several items selected, this is the one with the lowest index.
TListItem* TListView::Selected() const {
  for (auto& item : items_->items_)
    if (item->selected_) return item.get();
  return nullptr;
}

void TListView::SetSelected(TListItem* value) {
  // Clears first even in a multi-selection list, so the given item ends up replacing the
  // selection; null just clears it.
  ClearSelection();
  if (value) {
    value->SetSelected(true);
    SetItemFocused(value);
  }
}

TListItem* TListView::ItemFocused() const { return focused_; }

void TListView::SetItemFocused(TListItem* value) {
  // Remembered even without a widget; Reload makes the item's row current once it exists.
  focused_ = value;
  if (tree_ && value && value->widgetItem_) {
    syncing_ = true;
    tree_->setCurrentItem(value->widgetItem_, 0, QItemSelectionModel::NoUpdate);
    syncing_ = false;
  }
}

Integer TListView::SelCount() const {
  return static_cast<Integer>(
      std::count_if(items_->items_.begin(), items_->items_.end(), [](const auto& i) { return i->selected_; }));
}

// Goes through each item's SetSelected, so events fire for every one and OnChanging can keep an
// item selected.
void TListView::ClearSelection() {
  for (auto& item : items_->items_)
    if (item->selected_) item->SetSelected(false);
}

TListItem* TListView::GetItemAt(Integer X, Integer Y) {
  if (!tree_) return nullptr;
  // Over the header or a scroll bar no row is hit, though a row may run on beneath it.
  for (QWidget* part : {static_cast<QWidget*>(tree_->header()), static_cast<QWidget*>(tree_->verticalScrollBar()),
                        static_cast<QWidget*>(tree_->horizontalScrollBar())})
    if (part->isVisible() && part->rect().contains(part->mapFrom(tree_, QPoint(X, Y)))) return nullptr;
  // Undoes the shift that DisplayRect adds: with the viewport starting at 24, Y = 30 becomes 6.
  // Below the last row the hit is null, and the widgetItem_ test in the loop keeps an item without
  // a row from matching it.
  QTreeWidgetItem* hit = tree_->itemAt(tree_->viewport()->mapFrom(tree_, QPoint(X, Y)));
  for (auto& item : items_->items_)
    if (item->widgetItem_ && item->widgetItem_ == hit) return item.get();
  return nullptr;
}

// Looks at up to n captions, ignoring case, and compares just the beginning when Partial is set.
// With three items, StartIndex 2, Wrap set and Inclusive not, it checks 0, 1 and then 2, so the
// starting item comes last. Without Wrap the same call returns null at once.
TListItem* TListView::FindCaption(Integer StartIndex, const String& Value, bool Partial, bool Inclusive, bool Wrap) {
  const Integer n = items_->Count();
  if (n == 0) return nullptr;
  // An out-of-range start is pulled to the nearest end: -1 becomes 0.
  Integer i = std::clamp<Integer>(StartIndex, 0, n - 1);
  if (!Inclusive) ++i;
  for (Integer k = 0; k < n; ++k, ++i) {
    if (i >= n) {
      if (!Wrap) return nullptr;
      i = 0;
    }
    const String& caption = items_->Item(i)->Caption();
    if (Partial ? AnsiCompareText(caption.substr(0, Value.size()), Value) == 0 : AnsiCompareText(caption, Value) == 0)
      return items_->Item(i);
  }
  return nullptr;
}

void TListView::SortNow() {
  auto& v = items_->items_;
  // Equal items keep their order. A handler's answer below zero puts the first item ahead; its
  // answers must be consistent with each other, as std::stable_sort requires.
  std::stable_sort(v.begin(), v.end(), [this](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
    Integer compare = 0;
    if (OnCompare.Assigned()) OnCompare(this, a.get(), b.get(), 0, compare);
    else compare = AnsiCompareText(a->Caption(), b->Caption());
    return compare < 0;
  });
  // The sort moved only the items; Reload puts the rows in the same order and restores selection
  // and focus. During an update this waits for EndUpdate.
  Reload();
}

bool TListView::AlphaSort() {
  SortNow();
  return true;
}

bool TListView::CustomSort(const std::function<Integer(TListItem*, TListItem*)>& Compare) {
  // An empty function falls back to OnCompare, or to the captions if that is not assigned either.
  if (!Compare) return AlphaSort();
  auto& v = items_->items_;
  // Compare is captured by reference, which is enough because it is used only during this call and
  // not kept for later sorts.
  std::stable_sort(v.begin(), v.end(), [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
    return Compare(a.get(), b.get()) < 0;
  });
  Reload();
  return true;
}
