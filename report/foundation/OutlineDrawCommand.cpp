/*
 * Builds, walks, copies and compares the outline trees that pages carry. A tree reaches a draw
 * command either as ready nodes, which become its children, or as a snapshot of a log, which
 * Outline turns into nodes on first use and then drops. A log and its snapshots share chunks of
 * entries, so taking a snapshot copies no entries. Copied and streamed nodes belong to their
 * parent in the tree rather than to an owner component, and code that attaches a tree gives up the
 * owner for that reason.
 */
#include "report/foundation/OutlineDrawCommand.h"

#include <memory>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "report/foundation/ReportFoundationRegistrations.h"

// ---- TppTreeNode -------------------------------------------------------------------------

TppTreeNode* TppTreeNode::Add() {
  std::unique_ptr<TObject> made(ClassType()->NewInstance(this));
  auto* node = dynamic_cast<TppTreeNode*>(made.get());
  // The smart pointer still holds the object here, so an instance that is not a tree node is
  // freed.
  if (!node) return nullptr;
  made.release();  // owned by this node as a component
  node->SetParent(this);
  return node;
}

// A child that is not a tree node comes back as null, so callers that loop over the children test
// the result.
TppTreeNode* TppTreeNode::ChildNodes(int index) const { return dynamic_cast<TppTreeNode*>(GetChildAt(index)); }

int TppTreeNode::AbsoluteChildNodeCount() const {
  int count = 0;
  for (int i = 0; i < GetChildCount(); ++i) {
    // A child that is not a tree node still counts as one, but its own children are not visited.
    ++count;
    if (TppTreeNode* child = ChildNodes(i)) count += child->AbsoluteChildNodeCount();
  }
  return count;
}

// A root placed under a draw command has level 0, because ParentNode is null for a parent that is
// not a tree node.
int TppTreeNode::Level() const {
  int level = 0;
  for (TppTreeNode* p = ParentNode(); p; p = p->ParentNode()) ++level;
  return level;
}

TppTreeNode* TppTreeNode::GetLastChildDescendent() const {
  TppTreeNode* node = GetLastChild();
  while (node && node->GetChildCount() > 0) node = node->GetLastChild();
  return node;
}

TppTreeNode* TppTreeNode::GetNextSibling() const {
  TppTreeNode* parent = ParentNode();
  return parent ? parent->ChildNodes(GetPosition() + 1) : nullptr;
}

TppTreeNode* TppTreeNode::GetPreviousSibling() const {
  TppTreeNode* parent = ParentNode();
  const int index = GetPosition();
  return parent && index > 0 ? parent->ChildNodes(index - 1) : nullptr;
}

// Finds the nearest ancestor that has a next sibling; null means the depth-first walk has reached
// its end.
TppTreeNode* TppTreeNode::NextUncle() const {
  for (TppTreeNode* ancestor = ParentNode(); ancestor; ancestor = ancestor->ParentNode())
    if (TppTreeNode* uncle = ancestor->GetNextSibling()) return uncle;
  return nullptr;
}

// Parents come before their children. For a root with children A (holding A1 and A2) and B, the
// order is root, A, A1, A2, B; the step from A2 to B is the one that needs NextUncle.
TppTreeNode* TppTreeNode::GetNext() const {
  if (TppTreeNode* child = GetFirstChild()) return child;
  if (TppTreeNode* sibling = GetNextSibling()) return sibling;
  return NextUncle();
}

// The reverse of GetNext: in the same tree, B goes back to A2, the deepest last node under A, and
// A, having no earlier sibling, goes back to the root.
TppTreeNode* TppTreeNode::GetPrevious() const {
  TppTreeNode* sibling = GetPreviousSibling();
  if (!sibling) return ParentNode();
  if (TppTreeNode* last = sibling->GetLastChildDescendent()) return last;
  return sibling;
}

TppTreeNode* TppTreeNode::CloneNode(TppTreeNode* aNewParent, bool aRecurse) const {
  std::unique_ptr<TObject> made(ClassType()->NewInstance(nullptr));
  auto* clone = dynamic_cast<TppTreeNode*>(made.get());
  if (!clone) return nullptr;
  // Assign takes a non-const source, hence the cast. It runs while the smart pointer still owns
  // the clone, so a throw here leaks nothing.
  clone->Assign(const_cast<TppTreeNode*>(this));
  made.release();  // from here on the new parent's tree frees it
  clone->SetParent(aNewParent);
  if (aRecurse)
    for (int i = 0; i < GetChildCount(); ++i)
      if (TppTreeNode* child = ChildNodes(i)) child->CloneNode(clone, true);
  return clone;
}

void TppTreeNode::SetParentComponent(TComponent* Value) {
  inherited::SetParentComponent(Value);
  // The owner is given up only once there is a parent, so a node that gets none is still freed by
  // its owner.
  if (Parent() && Owner()) Owner()->RemoveComponent(this);
}

// ---- TppOutlineNode ----------------------------------------------------------------------

void TppOutlineNode::BeforeDestruction() {
  if (creator_) {
    // Kept in a local because the next call clears creator_. That call comes first so that the
    // parent's pending count drops while the parent link still stands, and RemoveNode then sees a
    // node without a creator.
    IppOutlineNodeCreatorLink* creator = creator_;
    SetNodeCreator(nullptr);
    creator->RemoveNode(this);
  }
  inherited::BeforeDestruction();
}

namespace {

bool IsPending(TppRelative* aChild) {
  auto* node = dynamic_cast<TppOutlineNode*>(aChild);
  return node && node->NodeCreator();
}

}  // namespace

// The parent's count moves only when a creator appears or disappears; replacing one creator with
// another leaves it unchanged.
void TppOutlineNode::SetNodeCreator(IppOutlineNodeCreatorLink* value) {
  if ((value != nullptr) != (creator_ != nullptr))
    if (auto* parent = dynamic_cast<TppOutlineNode*>(Parent())) parent->pendingChildren_ += value ? 1 : -1;
  creator_ = value;
}

void TppOutlineNode::AddChild(TppRelative* aChild) {
  inherited::AddChild(aChild);
  // A creator set before the child arrived here was not counted for this node by SetNodeCreator,
  // so it is counted now.
  if (aChild && IsPending(aChild)) ++pendingChildren_;
}

void TppOutlineNode::InsertChild(int index, TppRelative* aChild) {
  inherited::InsertChild(index, aChild);
  if (aChild && IsPending(aChild)) ++pendingChildren_;
}

int TppOutlineNode::RemoveChild(TppRelative* aChild) {
  const int index = inherited::RemoveChild(aChild);
  // The child's creator is read after it has been taken out, so the child must still be alive at
  // this point.
  if (index >= 0 && IsPending(aChild)) --pendingChildren_;
  return index;
}

// Children, creator and pending count stay as they are; a source of another class is left to the
// base.
void TppOutlineNode::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppOutlineNode*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  caption_ = source->caption_;
  nodeType_ = source->nodeType_;
  pageReference_ = source->pageReference_;
  included_ = source->included_;
  open_ = source->open_;
}

bool TppOutlineNode::IsEqual(const TppOutlineNode* aNode) const {
  if (!aNode || caption_ != aNode->caption_ || pageReference_ != aNode->pageReference_ ||
      nodeType_ != aNode->nodeType_ || GetChildCount() != aNode->GetChildCount())
    return false;
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* mine = dynamic_cast<TppOutlineNode*>(GetChildAt(i));
    auto* theirs = dynamic_cast<TppOutlineNode*>(aNode->GetChildAt(i));
    // A child that is not an outline node on either side makes the trees unequal.
    if (!mine || !theirs || !mine->IsEqual(theirs)) return false;
  }
  return true;
}

// The root is copied whatever its own included state. Copied nodes start with the default included
// and open states, as neither is carried over.
TppOutlineNode* TppOutlineNode::CopyOutline(const TppOutlineNode* aRoot) {
  if (!aRoot || aRoot->nodeType_ != ntRoot) return nullptr;
  auto* root = new TppOutlineNode(nullptr);
  root->caption_ = aRoot->caption_;
  root->pageReference_ = aRoot->pageReference_;
  root->nodeType_ = ntRoot;
  std::unordered_set<Integer> pagesUnderRoot;
  CopyChildren(aRoot, root, pagesUnderRoot);
  return root;
}

void TppOutlineNode::CopyChildren(const TppOutlineNode* aSource, TppOutlineNode* aCopyParent,
                                  std::unordered_set<Integer>& aPages) {
  for (int i = 0; i < aSource->GetChildCount(); ++i) {
    auto* child = dynamic_cast<TppOutlineNode*>(aSource->GetChildAt(i));
    if (!child) continue;
    if (!child->included_) {
      // The children of a left-out node move up to the nearest copied ancestor, sharing its page
      // set. If that ancestor already has page 3 and the left-out node holds pages 3 and 4, just
      // page 4 is added.
      CopyChildren(child, aCopyParent, aPages);
      continue;
    }
    // A repeated page is skipped together with everything below it.
    if (child->nodeType_ == ntPage && !aPages.insert(child->pageReference_).second) continue;
    auto* copy = new TppOutlineNode(nullptr);
    copy->caption_ = child->caption_;
    copy->pageReference_ = child->pageReference_;
    copy->nodeType_ = child->nodeType_;
    copy->SetParent(aCopyParent);
    // A fresh set for each copied node, since the same page may appear again under a different
    // parent.
    std::unordered_set<Integer> pagesUnderCopy;
    CopyChildren(child, copy, pagesUnderCopy);
  }
}

void TppOutlineNode::Publish(TPublisher<TppOutlineNode>& p) {
  p.Property("Caption", &TppOutlineNode::Caption, &TppOutlineNode::SetCaption);
  p.Property("NodeType", &TppOutlineNode::NodeType, &TppOutlineNode::SetNodeType).Default(ntOther);
  p.Property("PageReference", &TppOutlineNode::PageReference, &TppOutlineNode::SetPageReference).Default(0);
}

// ---- TppOutlineSnapshot, TppOutlineLog ---------------------------------------------------

TppOutlineNode* TppOutlineSnapshot::MakeTree() const {
  if (!head_) return nullptr;
  std::vector<const Chunk*> chunks;
  // Chunks link backwards only, so they are gathered newest first and walked in reverse below.
  for (const Chunk* chunk = last_.get(); chunk; chunk = chunk->previous.get()) chunks.push_back(chunk);
  auto root = std::make_unique<TppOutlineNode>(nullptr);
  root->SetCaption(head_->caption);
  root->SetPageReference(head_->pageReference);
  root->SetNodeType(ntRoot);
  std::vector<TppOutlineNode*> nodes;
  nodes.reserve(count_);
  // The limit on count_ matters in the last chunk, where the log may have gone on writing after
  // the snapshot was taken. A count of 300 takes 256 entries from the first chunk and 44 from the
  // second.
  for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk)
    for (std::size_t i = 0; i < kChunkSize && nodes.size() < count_; ++i) {
      const TppOutlineEntry& entry = (*chunk)->entries[i];
      auto* node = new TppOutlineNode(nullptr);
      node->SetCaption(entry.caption);
      node->SetPageReference(entry.pageReference);
      node->SetNodeType(entry.nodeType);
      // A parent's index is smaller than its child's, so the parent's node has already been made.
      node->SetParent(entry.parent < 0 ? root.get() : nodes[static_cast<std::size_t>(entry.parent)]);
      nodes.push_back(node);
    }
  return root.release();
}

// The head is allocated once per log, and SameAs compares its address, so two logs with equal
// captions still count as different.
TppOutlineLog::TppOutlineLog(const String& aRootCaption, Integer aRootPageReference)
    : head_(std::make_shared<const TppOutlineSnapshot::Head>(TppOutlineSnapshot::Head{aRootCaption, aRootPageReference})) {}

int TppOutlineLog::Append(TppOutlineEntry aEntry) {
  // A full chunk is left in place and a new one points back to it: entry 256 finds first at 0,
  // starts a chunk with first 256 and lands in its slot 0.
  if (!last_ || count_ - last_->first == TppOutlineSnapshot::kChunkSize) {
    auto chunk = std::make_shared<TppOutlineSnapshot::Chunk>();
    chunk->previous = last_;
    chunk->first = count_;
    last_ = std::move(chunk);
  }
  // Snapshots may share this chunk, but their counts end before this slot, so they do not see the
  // new entry.
  last_->entries[count_ - last_->first] = std::move(aEntry);
  return static_cast<int>(count_++);
}

TppOutlineSnapshot TppOutlineLog::Snapshot() const {
  TppOutlineSnapshot snapshot;
  snapshot.head_ = head_;
  snapshot.last_ = last_;
  snapshot.count_ = count_;
  return snapshot;
}

// ---- TppOutlineDrawCommand ---------------------------------------------------------------

TppOutlineNode* TppOutlineDrawCommand::Outline() const {
  if (!snapshot_.Empty()) {
    TppOutlineNode* root = snapshot_.MakeTree();
    // Emptied so that later calls find the child nodes instead of building a second tree.
    snapshot_ = TppOutlineSnapshot();
    root->SetParent(const_cast<TppOutlineDrawCommand*>(this));
    return root;
  }
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* node = dynamic_cast<TppOutlineNode*>(GetChildAt(i))) return node;
  return nullptr;
}

void TppOutlineDrawCommand::SetOutline(TppOutlineNode* aRoot) {
  // Dropped before Outline is called, which would otherwise build nodes from it just to have them
  // freed.
  snapshot_ = TppOutlineSnapshot();
  // Setting the current root again must stop here, because FreeChildren would free the very node
  // being set.
  if (aRoot && aRoot == Outline()) return;
  FreeChildren();
  if (!aRoot) return;
  // Detached from its owner so that the command alone frees it.
  if (aRoot->Owner()) aRoot->Owner()->RemoveComponent(aRoot);
  aRoot->SetParent(this);
}

void TppOutlineDrawCommand::SetOutline(TppOutlineSnapshot aSnapshot) {
  // The old nodes must go first: Outline prefers a snapshot, and would add its tree beside them.
  FreeChildren();
  snapshot_ = std::move(aSnapshot);
}

void TppOutlineDrawCommand::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  Outline();
  inherited::GetChildren(Proc, Root);
}

// A tree held as nodes goes through CopyOutline, so left-out nodes are dropped, and a source whose
// first outline node is not an ntRoot leaves this command without an outline.
void TppOutlineDrawCommand::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppOutlineDrawCommand*>(Source);
  if (!source) return;
  completed_ = source->completed_;
  // A copy of a page shares the snapshot rather than copying the tree.
  if (!source->snapshot_.Empty())
    SetOutline(source->snapshot_);
  else
    SetOutline(TppOutlineNode::CopyOutline(source->Outline()));
}

bool TppOutlineDrawCommand::IsEqual(TppDrawCommand* aDrawCommand) {
  auto* other = dynamic_cast<TppOutlineDrawCommand*>(aDrawCommand);
  if (!other || !inherited::IsEqual(aDrawCommand) || completed_ != other->completed_) return false;
  // The same log and count mean the same entries, so pages sharing a snapshot compare without
  // making nodes. Otherwise both commands turn their snapshots into child nodes as a side effect.
  if (!snapshot_.Empty() && snapshot_.SameAs(other->snapshot_)) return true;
  TppOutlineNode* mine = Outline();
  TppOutlineNode* theirs = other->Outline();
  // Equal only when both have no outline.
  if (!mine || !theirs) return mine == theirs;
  return mine->IsEqual(theirs);
}

void TppOutlineDrawCommand::Publish(TPublisher<TppOutlineDrawCommand>& p) {
  p.Property("Completed", &TppOutlineDrawCommand::Completed, &TppOutlineDrawCommand::SetCompleted).Default(false);
}

// A null command gives a new, empty one rather than null.
TppOutlineDrawCommand* CloneOutlineDrawCommand(TppOutlineDrawCommand* aCommand) {
  auto clone = std::make_unique<TppOutlineDrawCommand>(nullptr);
  if (aCommand) clone->Assign(aCommand);
  return clone.release();
}

void RegisterOutlineClasses() {
  RegisterClassesOf<TppTreeNode, TppOutlineNode, TppOutlineDrawCommand>();
}

void UnregisterOutlineClasses() {
  UnRegisterClass(TppOutlineDrawCommand::StaticClass());
  UnRegisterClass(TppOutlineNode::StaticClass());
  UnRegisterClass(TppTreeNode::StaticClass());
}
