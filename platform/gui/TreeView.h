// TTreeView over a Qt tree widget. It holds nodes with text, data, images and state images, added,
// inserted, moved and deleted through TTreeNodes and TTreeNode; selection, expansion and editing
// events; custom drawing of nodes on the view's canvas before and after the default painting.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/ImgList.h"
#include "platform/gui/OwnerDraw.h"
#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)

class TTreeView;
class TTreeNodes;
class QTreeWidget;
class QTreeWidgetItem;
class QPainter;
class QStyleOptionViewItem;
class QModelIndex;

class TTreeNode : public TPersistent {
  KOVAR_CLASS(TTreeNode, TPersistent)

  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;
  const String& Text() const { return text_; }
  void SetText(const String& value);
  void* Data() const { return data_; }
  void SetData(void* value) { data_ = value; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer value);
  // The image shown while the node is selected.
  Integer SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(Integer value);
  // An image of the view's StateImages left of the node's image; as in the system's tree,
  // state image 0 is never shown, so -1 and 0 both mean none.
  Integer StateIndex() const { return stateIndex_; }
  void SetStateIndex(Integer value);
  // The node's line across the view, or with TextOnly the rectangle of its text, in the
  // view's client coordinates; empty while the node is not shown.
  TRect DisplayRect(bool TextOnly) const;
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool HasChildren() const { return !children_.empty() || hasChildren_; }
  void SetHasChildren(bool value) { hasChildren_ = value; }
  bool Selected() const;
  void SetSelected(bool value);
  bool Focused() const { return Selected(); }
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  // Raises the list index error outside the children.
  TTreeNode* Item(int Index) const;
  int Index() const;
  int Level() const;
  int AbsoluteIndex() const;
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in depth-first order.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  bool IsVisible() const;
  void MakeVisible();
  void Delete();
  void DeleteChildren();
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
  bool HasAsParent(const TTreeNode* Value) const;
  void EditText();
  TTreeNodes* Owner() const { return owner_; }
  TTreeView* TreeView() const;

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  std::vector<TTreeNode*>& Siblings() const;
  void Repaint() const;
  TTreeNodes* owner_;
  String text_;
  void* data_ = nullptr;
  Integer imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
  bool expanded_ = false;
  bool hasChildren_ = false;
  TTreeNode* parent_ = nullptr;
  // Where the node last stood among its siblings: checked before use, and all siblings are
  // numbered again when it is stale, so walking a tree costs one step per node.
  mutable std::size_t index_ = 0;
  std::vector<TTreeNode*> children_;  // owned
  QTreeWidgetItem* widgetItem_ = nullptr;
};

class TTreeNodes : public TPersistent {
  KOVAR_CLASS(TTreeNodes, TPersistent)

  explicit TTreeNodes(TTreeView* AOwner) : owner_(AOwner) {}
  ~TTreeNodes() override;
  // All nodes, counted depth first.
  int Count() const;
  // The node at an absolute (depth-first) index; the list index error outside them.
  TTreeNode* Item(int Index) const;
  TTreeNode* operator[](int Index) const { return Item(Index); }
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  // A node after the last sibling of Sibling (at the top when Sibling is null).
  TTreeNode* Add(TTreeNode* Sibling, const String& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const String& S);
  TTreeNode* AddChild(TTreeNode* Parent, const String& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const String& S);
  // A node before Sibling.
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);
  TTreeNode* InsertObject(TTreeNode* Sibling, const String& S, void* Ptr);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  TTreeView* Owner() const { return owner_; }

 private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* Attach(TTreeNode* Node, TTreeNode* Destination, TNodeAttachMode Mode);
  void Detach(TTreeNode* Node);
  TTreeView* owner_;
  std::vector<TTreeNode*> roots_;  // owned
};

using TTVChangedEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVEditingEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node, String& S)>;
// Before a node is painted: the handler may change the canvas's font and brush, or paint the
// node itself and clear DefaultDraw.
using TTVCustomDrawItemEvent =
    TMethodRef<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
// Asked before (cdPrePaint) and after (cdPostPaint) the default painting of a node.
using TTVAdvancedCustomDrawItemEvent = TMethodRef<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State,
                                                       TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw)>;

class TTreeView : public TWinControl {
  KOVAR_CLASS(TTreeView, TWinControl)

  explicit TTreeView(TComponent* AOwner);
  ~TTreeView() override;
  TTreeNodes* Items() const { return items_.get(); }
  TTreeNode* Selected() const { return selected_; }
  // OnChanging may refuse; OnChange follows.
  void SetSelected(TTreeNode* value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value) { hideSelection_ = value; }
  bool ShowButtons() const { return showButtons_; }
  void SetShowButtons(bool value);
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool value) { showLines_ = value; }
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool value);
  // The node under the mouse is highlighted as the pointer moves.
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool value);
  // Whether a double-click on a node opens or closes it (on by default).
  bool DoubleClickToggles() const { return doubleClickToggles_; }
  void SetDoubleClickToggles(bool value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* value);
  TCustomImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TCustomImageList* value);
  // The canvas custom-draw handlers paint on, while they run.
  TCanvas* Canvas() const { return drawing_->Canvas(); }
  TTreeNode* GetNodeAt(Integer X, Integer Y);
  TTreeNode* TopItem() const;
  // Scrolls the node to the top of the view.
  void SetTopItem(TTreeNode* Node);
  void FullExpand();
  void FullCollapse();
  bool AlphaSort();
  // Starts editing the node's text (OnEditing may refuse); EndEdit finishes it.
  void EditNode(TTreeNode* Node);
  void EndEdit(const String& NewText, bool Cancel);
  bool IsEditing() const { return editing_ != nullptr; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVCollapsingEvent OnCollapsing;
  TTVChangedEvent OnExpanded;
  TTVChangedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVChangedEvent OnDeletion;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

  static void Publish(TPublisher<TTreeView>& p);

 protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void NodeAttached(TTreeNode* Node);
  void NodeDetaching(TTreeNode* Node);
  void NodeChanged(TTreeNode* Node);
  // Whether nodes are custom-drawn at Stage: when a custom-draw event is assigned.
  virtual bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage);
  // Asks the custom-draw events about a node; false before painting means the node is
  // drawn and gets no default painting (nor a cdPostPaint call).
  virtual bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage, bool& PaintImages);

 private:
  void Reload();
  QTreeWidgetItem* BuildItem(TTreeNode* Node);
  TTreeNode* NodeOf(QTreeWidgetItem* Item) const;
  friend class TTreeViewDelegate;
  void StyleNode(QStyleOptionViewItem* Option, const QModelIndex& Index) const;
  QImage NodePictures(const TTreeNode* Node) const;
  void WatchImages(TCustomImageList*& field, TChangeLink& link, TCustomImageList* value);
  void ImagesChanged();
  // Paints a node through the custom-draw handlers; DefaultPaint is Qt's painting.
  void PaintNode(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index,
                 const std::function<void(QPainter*, const QStyleOptionViewItem&)>& DefaultPaint);
  std::unique_ptr<TTreeNodes> items_;
  QTreeWidget* tree_ = nullptr;
  TTreeNode* selected_ = nullptr;
  TTreeNode* editing_ = nullptr;
  bool readOnly_ = false, hideSelection_ = true, showButtons_ = true, showLines_ = true, showRoot_ = true;
  bool hotTrack_ = false, doubleClickToggles_ = true;
  TCustomImageList* images_ = nullptr;
  TCustomImageList* stateImages_ = nullptr;
  TChangeLink imagesLink_, stateLink_;  // repaint the nodes when images change
  std::unique_ptr<detail::TOwnerDrawPainter> drawing_;
  bool noPictures_ = false;  // a handler said not to paint the images of the node in hand
  int updating_ = 0;
  bool syncing_ = false;
};
