// The outline (bookmark tree) a report puts on its pages: TppTreeNode, an ordered tree of
// relatives; TppOutlineNode, a node naming where a part of the report begins; and
// TppOutlineDrawCommand, the draw command that carries a copy of the tree on a page. The
// tree streams as the command's child, so an archived page keeps its outline.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <unordered_set>

#include "report/foundation/Page.h"

KOVAR_ENUM_TYPE(TppOutlineNodeType, ntRoot, ntReport, ntSubReport, ntGroup, ntPage, ntNoOutline, ntOther)

class TppTreeNode : public TppRelative {
  KOVAR_CLASS(TppTreeNode, TppRelative)
  using OwnerType = TComponent;

  explicit TppTreeNode(TComponent* aOwner) : TppRelative(aOwner) {}

  virtual bool IsTreeNode() const { return true; }
  // A new node of the same class, owned by this node and placed as its last child.
  virtual TppTreeNode* Add();

  int ChildNodeCount() const { return GetChildCount(); }
  TppTreeNode* ChildNodes(int index) const;
  // Every descendant.
  int AbsoluteChildNodeCount() const;
  // The number of ancestors that are tree nodes.
  int Level() const;
  TppTreeNode* ParentNode() const { return dynamic_cast<TppTreeNode*>(Parent()); }
  void SetParentNode(TppTreeNode* aNode) { SetParent(aNode); }
  TppTreeNode* GetFirstChild() const { return ChildNodes(0); }
  TppTreeNode* GetLastChild() const { return ChildNodes(GetChildCount() - 1); }
  // Follows the last children down; null without children.
  TppTreeNode* GetLastChildDescendent() const;
  TppTreeNode* GetNextSibling() const;
  TppTreeNode* GetPreviousSibling() const;
  // Depth-first successor and predecessor.
  TppTreeNode* GetNext() const;
  TppTreeNode* GetPrevious() const;
  // A node of the same class under the new parent, assigned from this one; with recurse,
  // the children are cloned under it too.
  TppTreeNode* CloneNode(TppTreeNode* aNewParent, bool aRecurse) const;

  // A node read from a stream belongs to its tree alone: freeing its parent frees it.
  void SetParentComponent(TComponent* Value) override;

 private:
  TppTreeNode* NextUncle() const;
};

class TppOutlineNode;

// What a node creator of the outline does when one of its nodes is freed.
class IppOutlineNodeCreatorLink {
 public:
  virtual ~IppOutlineNodeCreatorLink() = default;
  virtual void RemoveNode(TppOutlineNode* aNode) = 0;
};

class TppOutlineNode : public TppTreeNode {
  KOVAR_CLASS(TppOutlineNode, TppTreeNode)

  explicit TppOutlineNode(TComponent* aOwner) : TppTreeNode(aOwner) {}

  // Caption, page reference, node type and the included and open states.
  void Assign(TPersistent* Source) override;
  // Same caption, page reference, node type and child count, and children equal in order.
  bool IsEqual(const TppOutlineNode* aNode) const;
  // A new tree with the included nodes of the tree under the root (null when it is not a
  // root); one page node per page reference under each parent.
  static TppOutlineNode* CopyOutline(const TppOutlineNode* aRoot);

  const String& Caption() const { return caption_; }
  void SetCaption(const String& value) { caption_ = value; }
  TppOutlineNodeType NodeType() const { return nodeType_; }
  void SetNodeType(TppOutlineNodeType value) { nodeType_ = value; }
  Integer PageReference() const { return pageReference_; }
  void SetPageReference(Integer value) { pageReference_ = value; }
  bool Included() const { return included_; }
  void SetIncluded(bool value) { included_ = value; }
  bool Open() const { return open_; }
  void SetOpen(bool value) { open_ = value; }
  IppOutlineNodeCreatorLink* NodeCreator() const { return creator_; }
  void SetNodeCreator(IppOutlineNodeCreatorLink* value);
  // Children that have a node creator (waiting for their page node). Kept as children come,
  // go and change, so asking costs nothing however many page nodes a node holds.
  int PendingChildCount() const { return pendingChildren_; }

  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;

  static void Publish(TPublisher<TppOutlineNode>& p);

 protected:
  void BeforeDestruction() override;

 private:
  // aPages: the page references of the page nodes already under aCopyParent, so that a page
  // listed twice is copied once without walking the copy's children for each page.
  static void CopyChildren(const TppOutlineNode* aSource, TppOutlineNode* aCopyParent,
                           std::unordered_set<Integer>& aPages);

  String caption_;
  TppOutlineNodeType nodeType_ = ntOther;
  Integer pageReference_ = 0;
  bool included_ = true;
  bool open_ = false;
  IppOutlineNodeCreatorLink* creator_ = nullptr;
  int pendingChildren_ = 0;
};

// One node of a shared outline copy: parent is its parent's entry, -1 for the root.
struct TppOutlineEntry {
  String caption;
  Integer pageReference = 0;
  TppOutlineNodeType nodeType = ntOther;
  int parent = -1;
};

class TppOutlineLog;

// The tree an outline log held at one moment (its first Count entries): cheap to copy and
// never changed by later appends, so every page of a run can keep its own without a copy of
// the tree; the nodes are made when someone asks for them.
class TppOutlineSnapshot {
 public:
  bool Empty() const { return !head_; }
  std::size_t Count() const { return count_; }
  // A new root (ntRoot) with the entries below it; the caller owns it. Null when empty.
  TppOutlineNode* MakeTree() const;
  bool SameAs(const TppOutlineSnapshot& aOther) const { return head_ == aOther.head_ && count_ == aOther.count_; }

 private:
  friend class TppOutlineLog;
  struct Head {
    String caption;
    Integer pageReference = -1;
  };
  static constexpr std::size_t kChunkSize = 256;
  // Entries are written once, in order; a full chunk is followed by a new one pointing back.
  struct Chunk {
    std::shared_ptr<const Chunk> previous;
    std::size_t first = 0;
    std::array<TppOutlineEntry, kChunkSize> entries;
  };
  std::shared_ptr<const Head> head_;
  std::shared_ptr<const Chunk> last_;
  std::size_t count_ = 0;
};

// An append-only outline copy: the entries already written never change, so snapshots taken
// earlier keep showing the tree as it was while the log grows.
// The pages of a run share one append-only copy of the tree: a new node the copy places after
// everything copied so far (under its nearest included ancestor, it and each left-out ancestor in
// between the last child) is appended, and each page's command keeps a snapshot (the entries at its
// end), made into nodes only when asked for (`Outline()`, streaming); a copy of the page shares the
// snapshot. A freed node or a node placed elsewhere makes the next page copy the tree afresh into a
// new log, so earlier pages keep theirs and a page costs its new nodes, not the whole tree.
class TppOutlineLog {
 public:
  TppOutlineLog(const String& aRootCaption, Integer aRootPageReference);
  std::size_t Count() const { return count_; }
  // Its index; the parent must be an earlier entry or -1.
  int Append(TppOutlineEntry aEntry);
  TppOutlineSnapshot Snapshot() const;

 private:
  std::shared_ptr<const TppOutlineSnapshot::Head> head_;
  std::shared_ptr<TppOutlineSnapshot::Chunk> last_;
  std::size_t count_ = 0;
};

class TppOutlineDrawCommand : public TppDrawCommand {
  KOVAR_CLASS(TppOutlineDrawCommand, TppDrawCommand)

  explicit TppOutlineDrawCommand(TComponent* aOwner) : TppDrawCommand(aOwner) {}

  // The base part, Completed and a copy of the other command's tree.
  void Assign(TPersistent* Source) override;
  // The base test, Completed and equal trees.
  bool IsEqual(TppDrawCommand* aDrawCommand) override;
  void LanguageChanged() {}

  bool Completed() const { return completed_; }
  void SetCompleted(bool value) { completed_ = value; }
  // The root of the tree the command carries (its first child node); null when none. A tree
  // held as a snapshot becomes the command's child nodes here.
  TppOutlineNode* Outline() const;
  // Frees the tree held so far; the command takes the new root over.
  void SetOutline(TppOutlineNode* aRoot);
  // Frees the tree held so far; the command carries the snapshot's tree, made on first use.
  void SetOutline(TppOutlineSnapshot aSnapshot);

  // The tree's nodes are made before they are streamed.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  static void Publish(TPublisher<TppOutlineDrawCommand>& p);

 private:
  bool completed_ = false;
  mutable TppOutlineSnapshot snapshot_;  // while not yet made into nodes
};

// A new command without owner, assigned from the given one; the caller owns it.
TppOutlineDrawCommand* CloneOutlineDrawCommand(TppOutlineDrawCommand* aCommand);
