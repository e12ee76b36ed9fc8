/*
 * Keeps a tree of nodes as the lasting model and mirrors it in a Qt tree widget only while the
 * control has a window. Each Qt item carries its node's pointer and each node points back at its
 * item, so a change made on either side finds its counterpart. Changes to the node lists pass
 * through Attach and Detach, which tell the view to add or drop items, while AlphaSort and the end
 * of an update rebuild them all. The flag syncing_ marks changes the view makes to the widget
 * itself, so that the signal handlers react only to the user's. Painting goes from the Qt delegate
 * back into the view, which asks the custom-draw events before using Qt's own painting.
 */
#include "platform/gui/TreeView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>
#include <algorithm>

#include "platform/gui/Colors.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WidgetSignals.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"

namespace {
void NodeIndexError(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }

// Calls f on the node and all below it, depth first.
template <class F>
void ForSubtree(TTreeNode* node, const F& f) {
  // The node is handled before its children, and Count is read again at each step, so f may add
  // children but must not free the node.
  f(node);
  for (int i = 0; i < node->Count(); ++i) ForSubtree(node->Item(i), f);
}
}  // namespace

// Shows each node's pictures from the image lists as they are when it paints, and hands
// nodes to the view's custom drawing.
class TTreeViewDelegate : public QStyledItemDelegate {
 public:
  // The delegate belongs to the widget passed as parent and only borrows the view.
  TTreeViewDelegate(TTreeView* view, QObject* parent) : QStyledItemDelegate(parent), view_(view) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The call names the base class explicitly, because an unqualified paint would come back here
    // and recurse.
    view_->PaintNode(painter, option, index, [&](QPainter* p, const QStyleOptionViewItem& o) {
      QStyledItemDelegate::paint(p, o, index);
    });
  }

 protected:
  // Qt calls this both when it measures and when it paints an item, so the pictures added by
  // StyleNode count in the row's size as well as in its drawing.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    view_->StyleNode(option, index);
  }

 private:
  TTreeView* view_;
};

// --- TTreeNode -----------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* AOwner) : owner_(AOwner) {}

TTreeNode::~TTreeNode() {
  // Frees the subtree recursively without touching widget items or raising events, so a node shown
  // in the widget has to be detached first.
  for (TTreeNode* child : children_) delete child;
}

TTreeView* TTreeNode::TreeView() const { return owner_ ? owner_->Owner() : nullptr; }

void TTreeNode::SetText(const String& value) {
  text_ = value;
  if (TTreeView* view = TreeView()) view->NodeChanged(this);
}

// Redraws just the node's own row. The image indexes are not stored in the Qt item: the delegate
// reads them from the node when it paints, so a repaint is enough to show a new one.
void TTreeNode::Repaint() const {
  if (TTreeView* view = TreeView(); view && view->tree_ && widgetItem_)
    view->tree_->viewport()->update(view->tree_->visualItemRect(widgetItem_));
}

void TTreeNode::SetImageIndex(Integer value) {
  imageIndex_ = value;
  Repaint();
}

void TTreeNode::SetSelectedIndex(Integer value) {
  selectedIndex_ = value;
  Repaint();
}

void TTreeNode::SetStateIndex(Integer value) {
  stateIndex_ = value;
  Repaint();
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TTreeView* view = TreeView();
  if (!view || !view->tree_ || !widgetItem_) return TRect{};
  QTreeWidget* tree = view->tree_;
  QRect cell = tree->visualItemRect(widgetItem_);
  if (cell.isEmpty()) return TRect{};
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
  // it: a cell at top 20 with height 17 has bottom() 36 and gives 37.
  if (!TextOnly) return Rect(0, cell.top(), tree->viewport()->width(), cell.bottom() + 1);
  const QString text = detail::Cp1252ToQString(text_);
  return detail::ToRect(detail::ItemPartRect(tree, cell, text, view->NodePictures(this), false));
}

// Expansion set by the program. The handler is asked before anything changes, and a refusal leaves
// both node and widget as they were; clicks by the user arrive through the signals connected in
// CreateWidget instead.
void TTreeNode::SetExpanded(bool value) {
  if (value == expanded_) return;
  TTreeView* view = TreeView();
  bool allow = true;
  if (view) {
    if (value) view->OnExpanding.CallIfAssigned(view, this, allow);
    else view->OnCollapsing.CallIfAssigned(view, this, allow);
  }
  if (!allow) return;
  expanded_ = value;
  if (widgetItem_ && view) {
    // The events for this change are raised here, so the widget's own signal is kept quiet.
    view->syncing_ = true;
    widgetItem_->setExpanded(value);
    view->syncing_ = false;
  }
  if (view) {
    if (value) view->OnExpanded.CallIfAssigned(view, this);
    else view->OnCollapsed.CallIfAssigned(view, this);
  }
}

// The children are expanded even when a handler refuses this node. Children that OnExpanding adds
// are included, since the loop starts after it.
void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (TTreeNode* child : children_) child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  SetExpanded(false);
  if (Recurse)
    for (TTreeNode* child : children_) child->Collapse(true);
}

bool TTreeNode::Selected() const { return TreeView() && TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool value) {
  if (TTreeView* view = TreeView()) {
    if (value) view->SetSelected(this);
    else if (view->Selected() == this) view->SetSelected(nullptr);
  }
}

TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count()) NodeIndexError(Index);
  return children_[static_cast<size_t>(Index)];
}

// Top-level nodes have no parent, and their list is the owner's roots_. The result is the live
// list, which Detach erases from.
std::vector<TTreeNode*>& TTreeNode::Siblings() const { return parent_ ? parent_->children_ : owner_->roots_; }

// Trusts index_ only if the list really holds this node there; otherwise it renumbers the whole
// list once. After the first of A, B, C is removed, C still says 2, which is outside the list of
// two, so B becomes 0 and C becomes 1.
int TTreeNode::Index() const {
  const auto& s = Siblings();
  if (index_ < s.size() && s[index_] == this) return static_cast<int>(index_);
  for (std::size_t i = 0; i < s.size(); ++i) s[i]->index_ = i;
  // A node not among its siblings (while it is being detached) stands after them.
  return index_ < s.size() && s[index_] == this ? static_cast<int>(index_) : static_cast<int>(s.size());
}

int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Counts the steps back to the first root, so the cost grows with the position; the first root has
// index 0.
int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++index;
  return index;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& s = Siblings();
  const int i = Index();
  return i + 1 < static_cast<int>(s.size()) ? s[static_cast<size_t>(i + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const int i = Index();
  return i > 0 ? Siblings()[static_cast<size_t>(i - 1)] : nullptr;
}

// Goes to the first child if there is one, otherwise climbs until some ancestor, starting with the
// node itself, has a next sibling. In a tree A(B, C), D the order is A, B, C, D: from C the climb
// reaches A, whose next sibling is D. Expansion plays no part.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* next = n->GetNextSibling()) return next;
  return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no such sibling. In A(B, C), D the node before D is C.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (!prev->children_.empty()) prev = prev->children_.back();
  return prev;
}

// Looks at the ancestors' expansion only, so a node scrolled out of sight still counts as visible.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

void TTreeNode::MakeVisible() {
  // Each ancestor asks OnExpanding as usual, so a handler can keep the node hidden.
  for (TTreeNode* p = parent_; p; p = p->parent_) p->SetExpanded(true);
  if (widgetItem_) widgetItem_->treeWidget()->scrollToItem(widgetItem_);
}

// The node is freed by this call, so the caller must not use it afterwards.
void TTreeNode::Delete() { owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

// The node itself is not counted, which is why MoveTo tests for equality separately.
bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (p == Value) return true;
  return false;
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  // A node cannot go beside or under one of its own descendants.
  if (Destination && (Destination == this || Destination->HasAsParent(this))) {
    // A node named as its own sibling stays where it is. As its own child it would form a loop,
    // which is refused.
    if (Destination == this && (Mode == naAdd || Mode == naAddFirst || Mode == naInsert)) return;
    throw EInvalidOperation("Cannot move a node under itself");
  }
  // The node object survives with its text, data and children, and no OnDeletion is raised.
  // Detaching comes first so that Attach counts positions without the node: moving A before C in
  // A, B, C leaves B, C, where C has index 1, and the result is B, A, C. Destination must belong
  // to the same owner, as owner_ does not change.
  owner_->Detach(this);
  owner_->Attach(this, Destination, Mode);
}

void TTreeNode::EditText() {
  if (TTreeView* view = TreeView()) view->EditNode(this);
}

// --- TTreeNodes ----------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() {
  // Frees the nodes directly, without OnDeletion and without touching the widget.
  for (TTreeNode* node : roots_) delete node;
}

int TTreeNodes::Count() const {
  int n = 0;
  for (TTreeNode* root : roots_) ForSubtree(root, [&n](TTreeNode*) { ++n; });
  return n;
}

TTreeNode* TTreeNodes::Item(int Index) const {
  if (Index >= 0) {
    int i = 0;
    // Walks from the first root, so a lookup costs as many steps as the index; a loop over all
    // nodes is cheaper with GetNext.
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext())
      if (i++ == Index) return n;
  }
  // This throws, so the return below only satisfies the function's signature.
  NodeIndexError(Index);
  return nullptr;
}

// Puts a node that is in no list into its place. The first three modes take Destination as a
// sibling and use its parent's list, the two child modes take it as the parent. A null Destination
// means the top level in all of them, and naInsert then appends.
TTreeNode* TTreeNodes::Attach(TTreeNode* Node, TTreeNode* Destination, TNodeAttachMode Mode) {
  std::vector<TTreeNode*>* list = &roots_;
  TTreeNode* parent = nullptr;
  size_t at = 0;
  switch (Mode) {
    case naAdd:
    case naAddFirst:
    case naInsert:
      parent = Destination ? Destination->parent_ : nullptr;
      list = parent ? &parent->children_ : &roots_;
      if (Mode == naAdd) at = list->size();
      else if (Mode == naAddFirst) at = 0;
      else at = Destination ? static_cast<size_t>(Destination->Index()) : list->size();
      break;
    case naAddChild:
    case naAddChildFirst:
      parent = Destination;
      list = parent ? &parent->children_ : &roots_;
      at = Mode == naAddChild ? list->size() : 0;
      break;
  }
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), Node);
  Node->parent_ = parent;
  // The view is told last, because it reads the node's parent_ and Index() to place the widget
  // item.
  owner_->NodeAttached(Node);
  return Node;
}

void TTreeNodes::Detach(TTreeNode* Node) {
  // The widget item goes while the node is still linked. Siblings() depends on parent_, so parent_
  // is cleared only after the node is out of its list.
  owner_->NodeDetaching(Node);
  auto& list = Node->Siblings();
  list.erase(std::find(list.begin(), list.end(), Node));
  Node->parent_ = nullptr;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  auto* node = new TTreeNode(this);
  // The fields are set before Attach, which may build the widget item from the text at once.
  node->text_ = S;
  node->data_ = Ptr;
  return Attach(node, Sibling, naAdd);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const String& S) {
  auto* node = new TTreeNode(this);
  node->text_ = S;
  return Attach(node, Sibling, naAddFirst);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  auto* node = new TTreeNode(this);
  node->text_ = S;
  node->data_ = Ptr;
  return Attach(node, Parent, naAddChild);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const String& S) {
  auto* node = new TTreeNode(this);
  node->text_ = S;
  return Attach(node, Parent, naAddChildFirst);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) { return InsertObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  auto* node = new TTreeNode(this);
  node->text_ = S;
  node->data_ = Ptr;
  return Attach(node, Sibling, naInsert);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  TTreeView* view = owner_;
  // The whole subtree is reported before anything is unlinked, parents first, so an OnDeletion
  // handler still sees each node in its place. The view's selection and edit pointers are dropped
  // first so they cannot outlive the node; losing the selection this way raises no OnChange.
  ForSubtree(Node, [view](TTreeNode* n) {
    if (view->selected_ == n) view->selected_ = nullptr;
    if (view->editing_ == n) view->editing_ = nullptr;
    if (!view->IsDestroying()) view->OnDeletion.CallIfAssigned(view, n);
  });
  Detach(Node);
  delete Node;
}

void TTreeNodes::Clear() {
  while (!roots_.empty()) Delete(roots_.back());
}

// While the count is above zero, attached nodes get no widget items; the rebuild in EndUpdate
// creates them.
void TTreeNodes::BeginUpdate() { ++owner_->updating_; }

void TTreeNodes::EndUpdate() {
  // Only the outermost call rebuilds: after two BeginUpdate calls the first EndUpdate goes from 2
  // to 1 and does nothing, the second reaches 0 and reloads. An extra call at zero is ignored.
  if (owner_->updating_ > 0 && --owner_->updating_ == 0) owner_->Reload();
}

// --- TTreeView -----------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<TTreeNodes>(this)),
      drawing_(std::make_unique<detail::TOwnerDrawPainter>()) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
}

TTreeView::~TTreeView() {
  Destroying();
  // The window goes while the nodes still exist, because DestroyWnd walks them to clear their item
  // pointers.
  DestroyHandle();
  selected_ = nullptr;
  items_.reset();
}

// The defaults given here equal the initial values of the members in the class, so the two have to
// be changed together.
void TTreeView::Publish(TPublisher<TTreeView>& p) {
  p.Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
  p.Property("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
  p.Property("ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true);
  p.Property("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
  p.Property("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
  p.Property("HotTrack", &TTreeView::HotTrack, &TTreeView::SetHotTrack).Default(false);
  p.Property("Images", &TTreeView::Images, &TTreeView::SetImages);
  p.Property("StateImages", &TTreeView::StateImages, &TTreeView::SetStateImages);
  p.Property("OnChange", &TTreeView::OnChange);
  p.Property("OnChanging", &TTreeView::OnChanging);
  p.Property("OnExpanding", &TTreeView::OnExpanding);
  p.Property("OnCollapsing", &TTreeView::OnCollapsing);
  p.Property("OnExpanded", &TTreeView::OnExpanded);
  p.Property("OnCollapsed", &TTreeView::OnCollapsed);
  p.Property("OnEditing", &TTreeView::OnEditing);
  p.Property("OnEdited", &TTreeView::OnEdited);
  p.Property("OnDeletion", &TTreeView::OnDeletion);
  p.Property("OnCustomDrawItem", &TTreeView::OnCustomDrawItem);
  p.Property("OnAdvancedCustomDrawItem", &TTreeView::OnAdvancedCustomDrawItem);
  PublishParentColorOff(p);
}

QWidget* TTreeView::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new detail::TBridgedWidget<QTreeWidget>(this, ParentWidget);
  tree_ = w;
  w->setHeaderHidden(true);
  w->setColumnCount(1);
  w->setRootIsDecorated(showRoot_ && showButtons_);
  w->setFont(MakeQFont(*Font()));
  w->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w->setMouseTracking(hotTrack_);
  w->viewport()->setAttribute(Qt::WA_Hover, hotTrack_);
  w->setExpandsOnDoubleClick(doubleClickToggles_);
  w->setItemDelegate(new TTreeViewDelegate(this, w));
  // The widget is the context object of this and the following connections, so they end with it.
  // Qt has already moved its current item when this runs, which is why a refusal has to set the
  // previous one again.
  QObject::connect(w, &QTreeWidget::currentItemChanged, w, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (syncing_) return;
    TTreeNode* node = NodeOf(current);
    if (node == selected_) return;
    bool allow = true;
    OnChanging.CallIfAssigned(this, node, allow);
    if (!allow) {
      // Refused: the old node stays current.
      syncing_ = true;
      tree_->setCurrentItem(previous);
      syncing_ = false;
      return;
    }
    // Stored before OnChange, so that the handler reads the new node from Selected().
    selected_ = node;
    OnChange.CallIfAssigned(this, node);
  });
  QObject::connect(w, &QTreeWidget::itemExpanded, w, [this](QTreeWidgetItem* item) {
    if (syncing_) return;
    // Qt has already opened the item; the node's own flag still holds the old state, and is
    // updated only once the handler agrees. If it refuses, the item is closed again.
    if (TTreeNode* node = NodeOf(item); node && !node->expanded_) {
      bool allow = true;
      OnExpanding.CallIfAssigned(this, node, allow);
      if (!allow) {
        syncing_ = true;
        item->setExpanded(false);
        syncing_ = false;
        return;
      }
      node->expanded_ = true;
      OnExpanded.CallIfAssigned(this, node);
    }
  });
  QObject::connect(w, &QTreeWidget::itemCollapsed, w, [this](QTreeWidgetItem* item) {
    if (syncing_) return;
    if (TTreeNode* node = NodeOf(item); node && node->expanded_) {
      bool allow = true;
      OnCollapsing.CallIfAssigned(this, node, allow);
      if (!allow) {
        syncing_ = true;
        item->setExpanded(true);
        syncing_ = false;
        return;
      }
      node->expanded_ = false;
      OnCollapsed.CallIfAssigned(this, node);
    }
  });
  return w;
}

// Nodes may have been added before there was a window, so their items are built now.
void TTreeView::CreateWindowHandleDone() { Reload(); }

void TTreeView::DestroyWnd() {
  // A widget freed later (inside its own event) must not call back into this control.
  if (QWidget* w = WidgetIfAllocated()) detail::DisconnectAll(w);
  // The Qt items die with the widget, and a pointer left here would be deleted again by
  // NodeDetaching. Text, expansion and selection stay in the nodes and the view, so a new window
  // shows the same tree.
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->widgetItem_ = nullptr;
  TWinControl::DestroyWnd();
  tree_ = nullptr;
}

TTreeNode* TTreeView::NodeOf(QTreeWidgetItem* Item) const {
  return Item ? static_cast<TTreeNode*>(Item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Builds the items of the whole subtree unattached. Expansion is not set here, because Qt ignores
// it on an item that is in no tree; the callers set it after inserting.
QTreeWidgetItem* TTreeView::BuildItem(TTreeNode* Node) {
  auto* item = new QTreeWidgetItem(QStringList(detail::Cp1252ToQString(Node->text_)));
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(Node)));
  Node->widgetItem_ = item;
  for (TTreeNode* child : Node->children_) item->addChild(BuildItem(child));
  // Shows the expand button on a node marked as having children before any are added, so that
  // OnExpanding can supply them.
  if (Node->hasChildren_ && Node->children_.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void TTreeView::Reload() {
  if (!tree_ || updating_ > 0) return;
  // Clearing, expanding and selecting below would otherwise look like user actions and raise
  // events.
  syncing_ = true;
  // The pointers are cleared before clear() frees the items they refer to.
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->widgetItem_ = nullptr;
  tree_->clear();
  QList<QTreeWidgetItem*> roots;
  for (TTreeNode* root : items_->roots_) roots << BuildItem(root);
  tree_->addTopLevelItems(roots);
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
    if (n->expanded_) n->widgetItem_->setExpanded(true);
  if (selected_ && selected_->widgetItem_) tree_->setCurrentItem(selected_->widgetItem_);
  syncing_ = false;
}

void TTreeView::NodeAttached(TTreeNode* Node) {
  if (!tree_ || updating_ > 0) return;
  syncing_ = true;
  QTreeWidgetItem* item = BuildItem(Node);
  // The node is already in its list, so its index there is also the item's place in the widget.
  const int index = Node->Index();
  if (Node->parent_ && Node->parent_->widgetItem_) Node->parent_->widgetItem_->insertChild(index, item);
  else if (!Node->parent_) tree_->insertTopLevelItem(index, item);
  else delete item;
  ForSubtree(Node, [](TTreeNode* n) {
    if (n->expanded_ && n->widgetItem_) n->widgetItem_->setExpanded(true);
  });
  syncing_ = false;
}

void TTreeView::NodeDetaching(TTreeNode* Node) {
  // Unlike NodeAttached, this does not wait for the end of an update: the node may be freed next,
  // and its item must not keep a pointer to it.
  if (!Node->widgetItem_) return;
  syncing_ = true;
  // Deleting an item also deletes its child items and takes it out of the tree, so the whole
  // subtree's pointers are cleared afterwards. Qt may choose another current item meanwhile, and
  // the guard keeps selected_ from following it.
  delete Node->widgetItem_;
  ForSubtree(Node, [](TTreeNode* n) { n->widgetItem_ = nullptr; });
  syncing_ = false;
}

void TTreeView::NodeChanged(TTreeNode* Node) {
  if (Node->widgetItem_) Node->widgetItem_->setText(0, detail::Cp1252ToQString(Node->text_));
}

// A null value clears the selection, and the handlers then receive a null node.
void TTreeView::SetSelected(TTreeNode* value) {
  if (value == selected_) return;
  bool allow = true;
  OnChanging.CallIfAssigned(this, value, allow);
  if (!allow) return;
  selected_ = value;
  if (tree_) {
    syncing_ = true;
    tree_->setCurrentItem(value ? value->widgetItem_ : nullptr);
    syncing_ = false;
  }
  OnChange.CallIfAssigned(this, value);
}

void TTreeView::SetReadOnly(bool value) { readOnly_ = value; }

void TTreeView::SetShowButtons(bool value) {
  showButtons_ = value;
  if (tree_) tree_->setRootIsDecorated(showRoot_ && showButtons_);
}

void TTreeView::SetShowRoot(bool value) {
  showRoot_ = value;
  if (tree_) tree_->setRootIsDecorated(showRoot_ && showButtons_);
}

void TTreeView::SetHotTrack(bool value) {
  hotTrack_ = value;
  if (!tree_) return;
  // Tracking delivers pointer moves with no button down, and the hover attribute makes the
  // viewport repaint as the pointer enters and leaves items.
  tree_->setMouseTracking(value);
  tree_->viewport()->setAttribute(Qt::WA_Hover, value);
}

void TTreeView::SetDoubleClickToggles(bool value) {
  doubleClickToggles_ = value;
  if (tree_) tree_->setExpandsOnDoubleClick(value);
}

void TTreeView::WatchImages(TCustomImageList*& field, TChangeLink& link, TCustomImageList* value) {
  field = value;
  // The list is not owned; this registration lets Notification clear the field when the list is
  // freed.
  if (value) value->FreeNotification(this);
  link.OnChange = [this] { ImagesChanged(); };
  link.SetSender(value);
  ImagesChanged();
}

void TTreeView::ImagesChanged() {
  if (!tree_) return;
  // Pictures of another size change the row heights, so the items are laid out again before
  // repainting.
  tree_->doItemsLayout();
  tree_->viewport()->update();
}

void TTreeView::SetImages(TCustomImageList* value) { WatchImages(images_, imagesLink_, value); }
void TTreeView::SetStateImages(TCustomImageList* value) { WatchImages(stateImages_, stateLink_, value); }

void TTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Two separate tests, as one list may serve both roles.
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
  if (Operation == opRemove && AComponent == stateImages_) stateImages_ = nullptr;
}

QImage TTreeView::NodePictures(const TTreeNode* Node) const {
  // With image 2 and selected image 5 the node shows 5 while selected and 2 otherwise; a selected
  // index of -1 keeps 2 in both cases.
  const Integer image = Node == selected_ && Node->selectedIndex_ >= 0 ? Node->selectedIndex_ : Node->imageIndex_;
  const Integer state = Node->stateIndex_ > 0 ? Node->stateIndex_ : -1;
  return detail::ItemPictures(stateImages_, state, images_, image);
}

void TTreeView::StyleNode(QStyleOptionViewItem* Option, const QModelIndex& Index) const {
  const auto* node = static_cast<const TTreeNode*>(Index.data(Qt::UserRole).value<void*>());
  // noPictures_ is set only around the default painting of a node whose handler declined the
  // images.
  if (!node || noPictures_) return;
  const QImage pictures = NodePictures(node);
  if (pictures.isNull()) return;
  Option->features |= QStyleOptionViewItem::HasDecoration;
  Option->icon = detail::PicturesIcon(pictures);
  Option->decorationSize = pictures.size();
}

void TTreeView::PaintNode(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index,
                          const std::function<void(QPainter*, const QStyleOptionViewItem&)>& DefaultPaint) {
  auto* node = static_cast<TTreeNode*>(Index.data(Qt::UserRole).value<void*>());
  if (!node || !IsCustomDrawn(dtItem, cdPrePaint)) {
    DefaultPaint(Painter, Option);
    return;
  }
  TCustomDrawState state;
  const bool selected = (Option.state & QStyle::State_Selected) != 0;
  if (selected) state.Include(cdsSelected);
  if (Option.state & QStyle::State_HasFocus) state.Include(cdsFocused);
  if (Option.state & QStyle::State_MouseOver) state.Include(cdsHot);
  if (!Enabled()) state = state + TCustomDrawState{cdsGrayed, cdsDisabled};
  const TRect area = detail::ToRect(Option.rect);
  drawing_->Paint(Painter, Option.rect, area, Font(), selected ? clHighlight : Color(), [&] {
    TCanvas* canvas = Canvas();
    // These are the starting colours; the handlers called next may replace them.
    canvas->Font()->SetColor(selected ? clHighlightText : Font()->Color());
    bool paintImages = true;
    // False means a handler has drawn the node itself, so both the default painting and the later
    // stage are skipped.
    if (!CustomDrawItem(node, state, cdPrePaint, paintImages)) return;
    // Qt paints the node onto the canvas's image, in the colours and font the handlers chose.
    QStyleOptionViewItem option = Option;
    const QColor ink = ToQColor(canvas->Font()->Color()), paper = ToQColor(canvas->Brush()->Color());
    // Text and highlighted text get the same colour, so the handler's choice holds whether or not
    // the node is selected.
    option.palette.setColor(QPalette::Text, ink);
    option.palette.setColor(QPalette::HighlightedText, ink);
    option.palette.setColor(QPalette::Highlight, paper);
    option.font = canvas->QtFont();
    option.backgroundBrush = QBrush(paper);
    // Qt allows one active painter on an image at a time, so the canvas gives up its own before p
    // opens. The inner block ends p before the cdPostPaint handlers draw again.
    canvas->ReleasePainter();
    {
      QPainter p(&drawing_->Surface());
      noPictures_ = !paintImages;
      DefaultPaint(&p, option);
      noPictures_ = false;
    }
    // Only a node painted by default is offered for painting over.
    if (IsCustomDrawn(dtItem, cdPostPaint)) CustomDrawItem(node, state, cdPostPaint, paintImages);
  });
}

bool TTreeView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
  if (Target != dtItem) return false;
  // OnCustomDrawItem is asked only before painting, the advanced event at both stages.
  return OnAdvancedCustomDrawItem.Assigned() || (Stage == cdPrePaint && OnCustomDrawItem.Assigned());
}

bool TTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage, bool& PaintImages) {
  bool defaultDraw = true;
  PaintImages = true;
  if (Stage == cdPrePaint) OnCustomDrawItem.CallIfAssigned(this, Node, State, defaultDraw);
  // Both events share defaultDraw, so the advanced handler runs second and has the last word.
  OnAdvancedCustomDrawItem.CallIfAssigned(this, Node, State, Stage, PaintImages, defaultDraw);
  return defaultDraw;
}

TTreeNode* TTreeView::GetNodeAt(Integer X, Integer Y) {
  if (!tree_) return nullptr;
  // itemAt expects viewport coordinates, while X and Y are relative to the whole widget: with a
  // frame 2 pixels wide, (10, 10) becomes (8, 8). A point on no item gives null.
  return NodeOf(tree_->itemAt(tree_->viewport()->mapFrom(tree_, QPoint(X, Y))));
}

TTreeNode* TTreeView::TopItem() const {
  if (!tree_) return items_->GetFirstNode();
  return NodeOf(tree_->itemAt(QPoint(1, 1)));
}

void TTreeView::SetTopItem(TTreeNode* Node) {
  if (tree_ && Node && Node->widgetItem_) tree_->scrollToItem(Node->widgetItem_, QAbstractItemView::PositionAtTop);
}

void TTreeView::FullExpand() {
  // The next node is looked up after the expansion, so children that OnExpanding adds are expanded
  // too.
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->SetExpanded(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->SetExpanded(false);
}

bool TTreeView::AlphaSort() {
  auto byText = [](TTreeNode* a, TTreeNode* b) { return AnsiCompareText(a->Text(), b->Text()) < 0; };
  std::stable_sort(items_->roots_.begin(), items_->roots_.end(), byText);
  // A node's children are sorted before the walk enters them, so no list changes while it is being
  // walked. Equal texts keep their order, and stale sibling indexes are put right by Index().
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
    std::stable_sort(n->children_.begin(), n->children_.end(), byText);
  Reload();
  return true;
}

void TTreeView::EditNode(TTreeNode* Node) {
  if (!Node || readOnly_) return;
  bool allow = true;
  OnEditing.CallIfAssigned(this, Node, allow);
  if (!allow) return;
  // Only marks the node as being edited; its text stays the same until EndEdit.
  editing_ = Node;
}

void TTreeView::EndEdit(const String& NewText, bool Cancel) {
  TTreeNode* node = editing_;
  // Cleared first, so IsEditing() is already false when OnEdited runs. The handler may alter the
  // text before it is stored; a cancelled edit raises no event.
  editing_ = nullptr;
  if (!node || Cancel) return;
  String text = NewText;
  OnEdited.CallIfAssigned(this, node, text);
  node->SetText(text);
}
