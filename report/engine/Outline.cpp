/*
 * Builds the outline tree of a report while its pages are generated and attaches a snapshot of it
 * to each page. Initialize makes the root node and a tree of creators that follows the report's
 * outline participants; engine and band events then make creators open and close nodes. When the
 * report ends a page, the outline first lets group creators withdraw nodes, then has each creator
 * hang page nodes under its waiting nodes. A flat log copies the tree: NodeAdded appends to it
 * where the order allows, otherwise AddOutlineDrawCommand rebuilds it. Events of pages already
 * processed make no nodes, so a page generated again adds nothing twice.
 */
#include "report/engine/Outline.h"

#include <algorithm>
#include <functional>

#include "platform/runtime/Lists.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandLayout.h"
#include "report/engine/BandedReport.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A creator before its children.
void ForEachCreator(TppOutlineNodeCreator* aCreator, const std::function<void(TppOutlineNodeCreator*)>& aProc) {
  // Also ends the recursion for a child that is not a creator, since the cast below then passes
  // null.
  if (!aCreator) return;
  aProc(aCreator);
  for (int i = 0; i < aCreator->GetChildCount(); ++i)
    ForEachCreator(dynamic_cast<TppOutlineNodeCreator*>(aCreator->GetChildAt(i)), aProc);
}

// The node starts without an owner: the caller must give it a parent, hold it or delete it.
TppOutlineNode* NewOutlineNode(const String& aCaption, TppOutlineNodeType aType, Integer aPageReference) {
  auto* node = new TppOutlineNode(nullptr);
  node->SetCaption(aCaption);
  node->SetNodeType(aType);
  node->SetPageReference(aPageReference);
  return node;
}

}  // namespace

// ---- TppOutlineNodeCreator ------------------------------------------------------------------

TppOutlineNodeCreator::TppOutlineNodeCreator(TComponent* aOwner) : TppRelative(aOwner) {}

TppOutlineNodeCreator::~TppOutlineNodeCreator() {
  // FreeTree destroys the creators before the nodes, so nodes still waiting must let go of this
  // creator here.
  for (TppOutlineNode* node : pending_) node->SetNodeCreator(nullptr);
}

void TppOutlineNodeCreator::RemoveNode(TppOutlineNode* aNode) { NodeFreed(aNode); }

// Notify passes on whatever communicator is removed, not just nodes, so the pointer is only
// compared and never dereferenced. Afterwards neither the current node nor the waiting list refers
// to it.
void TppOutlineNodeCreator::NodeFreed(TppCommunicator* aNode) {
  if (outline_) outline_->TreeChanged();
  if (currentNode_ == aNode) currentNode_ = nullptr;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), aNode), pending_.end());
}

void TppOutlineNodeCreator::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (aCommunicator == dynamic_cast<TppCommunicator*>(participant_)) participant_ = nullptr;
  if (aCommunicator == mainReport_) mainReport_ = nullptr;
  NodeFreed(aCommunicator);
}

// Gives 0 once the main report is gone; callers that need a real page number must allow for that.
Integer TppOutlineNodeCreator::CurrentPageNo() const {
  return mainReport_ ? mainReport_->Engine()->AbsolutePageNo() : 0;
}

bool TppOutlineNodeCreator::PageProcessed() const { return outline_ && outline_->PageProcessed(); }

// Climbs past creators that have no current node, so a group inside a subreport that made no node
// hangs under the nearest enclosing node, or under the root if there is none.
TppOutlineNode* TppOutlineNodeCreator::GetParentNode() const {
  for (TppOutlineNodeCreator* creator = ParentCreator(); creator; creator = creator->ParentCreator())
    if (creator->currentNode_) return creator->currentNode_;
  return outline_ ? outline_->RootNode() : nullptr;
}

// A left-out node is still put into the tree, so that nodes below it find a parent; only the log
// skips it. AddNotify lets Notify clear this creator's pointers when the node is freed.
TppOutlineNode* TppOutlineNodeCreator::NewNode(const String& aCaption, TppOutlineNodeType aType,
                                               Integer aPageReference, bool aIncluded) {
  TppOutlineNode* node = NewOutlineNode(aCaption, aType, aPageReference);
  node->SetOpen(true);
  node->SetIncluded(aIncluded);
  node->SetParent(GetParentNode());
  AddNotify(node);
  return node;
}

// The node is accepted unless a handler says otherwise, and also when there is no outline to ask.
bool TppOutlineNodeCreator::DoNodeCreate(TppOutlineNode* aNode) {
  bool accept = true;
  if (outline_) outline_->DoOnNodeCreate(participant_, aNode, accept);
  return accept;
}

bool TppOutlineNodeCreator::WantsPageNodes() const {
  return mainReport_ && mainReport_->OutlineSettings()->CreatePageNodes();
}

// Queues a node that is to get a page node at the end of the current page. A node waits at most
// once, so one page cannot give it two page nodes from this list.
void TppOutlineNodeCreator::AddPendingNode(TppOutlineNode* aNode) {
  if (!aNode || !WantsPageNodes()) return;
  if (std::find(pending_.begin(), pending_.end(), aNode) != pending_.end()) return;
  pending_.push_back(aNode);
  aNode->SetNodeCreator(this);
}

void TppOutlineNodeCreator::CreatePageNodes() {
  if (!WantsPageNodes()) return;
  const Integer pageNo = CurrentPageNo();
  while (!pending_.empty()) {
    // The front is read afresh each round, because the creation handler may free nodes and so
    // shorten the list. Each round removes the front entry one way or another, which is what ends
    // the loop.
    TppOutlineNode* node = pending_.front();
    // A waiting child is nearer the page: its own creator puts the page node under it.
    if (node->PendingChildCount() == 0) {
      TppOutlineNode* page = NewOutlineNode(ppLoadStr(18) + " " + IntToStr(pageNo), ntPage, pageNo);
      page->SetParent(node);
      if (!DoNodeCreate(page))
        delete page;
      else if (outline_)
        outline_->NodeAdded(page);
    }
    // The handler may have freed the node, and with it its place in the list.
    if (!pending_.empty() && pending_.front() == node) {
      node->SetNodeCreator(nullptr);
      pending_.erase(pending_.begin());
    }
  }
}

// ---- TppOutlineReportNodeCreator ------------------------------------------------------------

TppCustomReport* TppOutlineReportNodeCreator::Report() const {
  // For a subreport the events and the end of the run come from its child report, not from the
  // subreport component itself.
  if (auto* subReport = dynamic_cast<TppSubReport*>(Participant())) return subReport->Report();
  return dynamic_cast<TppCustomReport*>(Participant());
}

// Needs the participant and the main report set beforehand, as CreateNodeCreator does; both decide
// what is subscribed to.
void TppOutlineReportNodeCreator::Subscribe() {
  EventNotifies().Include(ppEvent::EnginePageLoopStart);
  if (auto* participant = dynamic_cast<TppCommunicator*>(Participant())) AddNotify(participant);
  if (MainReport()) AddNotify(MainReport());
  if (TppCustomReport* report = Report()) report->AddEventNotify(this);
}

void TppOutlineReportNodeCreator::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (aEventID != ppEvent::EnginePageLoopStart) return;
  if (!Outline()) throw EOutlineError("TppOutlineReportNodeCreator.EventNotify: Outline is nil");
  if (!Participant()) throw EOutlineError("TppOutlineReportNodeCreator.EventNotify: NodeCreatorComponent is nil");
  // Only the page loop of this creator's own report counts, and only on a page not yet processed.
  if (!aSender || aSender != Report() || PageProcessed()) return;
  auto* subReport = dynamic_cast<TppSubReport*>(Participant());
  // Child and fixed subreports make no node: their groups hang under the enclosing node.
  if (!subReport || subReport->PrintBehavior() == pbSection) CreateReportNode();
}

// An open node is kept, so a report that runs over several pages has one node; a new one is made
// only after EndPage closed the last.
void TppOutlineReportNodeCreator::CreateReportNode() {
  if (CurrentNode() && CurrentNode()->Open()) return;
  String description;
  Report()->GetDescription(description);
  // The caption is the part of the description before the first colon: "Orders: Main" gives
  // "Orders". Without a colon, or with nothing before it, a resource string is used.
  const std::size_t colon = description.find(':');
  String caption = colon == String::npos ? String() : description.substr(0, colon);
  if (caption.empty()) caption = ppLoadStr(1040);
  auto* participant = dynamic_cast<IppOutlineParticipant*>(Participant());
  const bool included = !participant || participant->GetOutlineSettings()->CreateNode();
  TppOutlineNode* node = NewNode(caption, dynamic_cast<TppReport*>(Participant()) ? ntReport : ntSubReport,
                                 std::max<Integer>(CurrentPageNo(), 1), included);
  SetCurrentNode(node);
  // The handler is asked only about included nodes and can still leave one out. NodeAdded must
  // follow, because it copies the node according to its final Included state.
  if (included) node->SetIncluded(DoNodeCreate(node));
  if (Outline()) Outline()->NodeAdded(node);
  AddPendingNode(node);
}

// The node is closed before the page nodes are made, yet still gets one for its last page, since
// it is already waiting. A node left open is queued again only after CreatePageNodes has emptied
// the list, so it waits for the next page.
void TppOutlineReportNodeCreator::EndPage() {
  TppCustomReport* report = Report();
  // A section's child is done with its instance once the subreport says so: its engine starts
  // over for the next instance.
  auto* subReport = dynamic_cast<TppSubReport*>(Participant());
  const bool ended = report && (report->Engine()->LastPageReached() || (subReport && subReport->Done()));
  if (CurrentNode() && ended) CurrentNode()->SetOpen(false);
  CreatePageNodes();
  if (CurrentNode() && CurrentNode()->Open()) AddPendingNode(CurrentNode());
}

// ---- TppOutlineGroupNodeCreator -------------------------------------------------------------

TppGroup* TppOutlineGroupNodeCreator::Group() const { return dynamic_cast<TppGroup*>(Participant()); }

// Listens to the header, footer and detail bands that exist at this moment. The detail band is
// needed for groups whose header does not print.
void TppOutlineGroupNodeCreator::Subscribe() {
  EventNotifies().Include(ppEvent::BandAfterGenerate);
  EventNotifies().Include(ppEvent::BandBeforeGenerate);
  TppGroup* group = Group();
  if (!group) return;
  AddNotify(group);
  if (MainReport()) AddNotify(MainReport());
  if (TppBand* header = group->HeaderBand()) header->AddEventNotify(this);
  if (TppBand* footer = group->FooterBand()) footer->AddEventNotify(this);
  if (auto* report = dynamic_cast<TppBandedReport*>(group->Report()))
    if (TppBand* detail = report->GetDetailBand()) detail->AddEventNotify(this);
}

void TppOutlineGroupNodeCreator::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  TppGroup* group = Group();
  if (!group || !aSender || PageProcessed()) return;
  TppBand* header = group->HeaderBand();
  // A header that is hidden or has no height cannot mark the start of the group. The node then
  // starts with the detail band instead; the footer never starts one.
  const bool headerCounts = header && header->mmHeight() > 0 && header->Visible();
  if (aEventID == ppEvent::BandBeforeGenerate) {
    if (aSender == header ? headerCounts : !headerCounts && aSender != group->FooterBand()) CreateGroupNode();
  } else if (aEventID == ppEvent::BandAfterGenerate && aSender == group->FooterBand()) {
    TppBandLayout* layout = group->FooterBand()->GetLayout();
    // A footer that overflows goes on on the next page, so the group's node stays open until the
    // footer has finished.
    const bool continues = layout && layout->OverFlow();
    if (!continues && CurrentNode()) CurrentNode()->SetOpen(false);
  }
}

// Enclosing groups are added in because their rewind takes this group's run back too. With 1
// rewind here and 2 in the outer group the result is 3, and a change in either shows up as a
// different sum.
Integer TppOutlineGroupNodeCreator::RewindCount() const {
  Integer count = 0;
  for (const TppOutlineNodeCreator* creator = this; creator; creator = creator->ParentCreator())
    if (auto* group = dynamic_cast<TppGroup*>(creator->Participant())) count += group->RewindCount();
  return count;
}

bool TppOutlineGroupNodeCreator::RewoundSinceNodeMade() const { return RewindCount() != rewindsAtNode_; }

void TppOutlineGroupNodeCreator::CreateGroupNode() {
  if (CurrentNode() && CurrentNode()->Open()) return;
  TppGroup* group = Group();
  const bool included = group->OutlineSettings()->CreateNode();
  TppOutlineNode* node = NewNode(group->BreakValue(), ntGroup, CurrentPageNo(), included);
  // The node before this one is remembered so that CleanUp can make it current again if the new
  // node is withdrawn.
  previousNode_ = CurrentNode();
  SetCurrentNode(node);
  rewindsAtNode_ = RewindCount();
  if (included) node->SetIncluded(DoNodeCreate(node));
  if (Outline()) Outline()->NodeAdded(node);
  AddPendingNode(node);
}

// Runs for all groups before any EndPage, so a withdrawn node gets no page node. For example, a
// node made at rewind count 2 is deleted if the count is now 3, provided it is open, was made on
// this page and its group is kept together.
void TppOutlineGroupNodeCreator::CleanUp() {
  TppOutlineNode* node = CurrentNode();
  TppGroup* group = Group();
  // The run was taken off this page and starts again on the next: its node goes with it.
  if (!node || !node->Open() || node == carriedNode_ || !group || !group->KeepTogether() || !RewoundSinceNodeMade())
    return;
  TppOutlineNode* previous = previousNode_;
  delete node;
  SetCurrentNode(previous);
  previousNode_ = nullptr;
}

void TppOutlineGroupNodeCreator::EndPage() {
  CreatePageNodes();
  // Marks the node that stays open into the next page. CleanUp leaves it alone there, because its
  // start stands on an earlier page and a rewind on the new page does not undo it.
  carriedNode_ = nullptr;
  if (CurrentNode() && CurrentNode()->Open()) {
    AddPendingNode(CurrentNode());
    carriedNode_ = CurrentNode();
  }
}

// The group's two extra node pointers must be cleared as well, or CleanUp could compare with or
// restore a freed node.
void TppOutlineGroupNodeCreator::NodeFreed(TppCommunicator* aNode) {
  if (carriedNode_ == aNode) carriedNode_ = nullptr;
  if (previousNode_ == aNode) previousNode_ = nullptr;
  inherited::NodeFreed(aNode);
}

// ---- TppOutline -----------------------------------------------------------------------------

TppOutline::TppOutline(TComponent* aOwner) : TppCommunicator(aOwner) {
  EventNotifies().Include(ppEvent::ReportEndFirstPass);
  EventNotifies().Include(ppEvent::ReportEndPage);
  EventNotifies().Include(ppEvent::ReportStartPage);
}

TppOutline::~TppOutline() { FreeTree(); }

void TppOutline::SetReport(TppReport* aReport) { ReplaceSubscribedLink(report_, aReport); }

void TppOutline::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == report_) {
    report_ = nullptr;
    FreeTree();
  }
}

// The creators go first, because their destructors still reach into waiting nodes. The map is
// keyed by node addresses and must not outlive the tree.
void TppOutline::FreeTree() {
  rootCreator_.reset();
  rootNode_.reset();
  log_.reset();
  logged_.clear();
  loggedPages_.clear();
  logStale_ = true;
}

void TppOutline::RebuildLog() {
  log_ = std::make_unique<TppOutlineLog>(rootNode_->Caption(), rootNode_->PageReference());
  logged_.clear();
  loggedPages_.clear();
  // Index -1 stands for the root, whose caption and page the log holds itself instead of as an
  // entry.
  logged_[rootNode_.get()] = -1;
  LogChildren(rootNode_.get(), -1);
  logStale_ = false;
}

void TppOutline::LogChildren(const TppOutlineNode* aSource, int aCopyParent) {
  for (int i = 0; i < aSource->GetChildCount(); ++i) {
    auto* child = dynamic_cast<const TppOutlineNode*>(aSource->GetChildAt(i));
    if (!child) continue;
    // A left-out node's children take its place.
    if (!child->Included())
      LogChildren(child, aCopyParent);
    else if (LogNode(child, aCopyParent))
      LogChildren(child, logged_[child]);
  }
}

// Returns false if the page is already listed under the same copied parent. That happens when
// several left-out nodes on one page pass their page nodes up to the same ancestor.
bool TppOutline::LogNode(const TppOutlineNode* aNode, int aCopyParent) {
  if (aNode->NodeType() == ntPage) {
    // The parent index goes in the upper 32 bits, shifted by one so that the root's -1 becomes 0,
    // and the page in the lower 32. Parent 4 and page 7 give upper half 5 and lower half 7.
    const std::uint64_t key = (std::uint64_t(std::uint32_t(aCopyParent + 1)) << 32) | std::uint32_t(aNode->PageReference());
    if (!loggedPages_.insert(key).second) return false;
  }
  logged_[aNode] = log_->Append({aNode->Caption(), aNode->PageReference(), aNode->NodeType(), aCopyParent});
  return true;
}

void TppOutline::NodeAdded(const TppOutlineNode* aNode) {
  // With a stale or absent log nothing is lost: the node is already in the tree and the next
  // rebuild picks it up.
  if (logStale_ || !log_ || !aNode) return;
  // The copy puts the node under its nearest copied ancestor, where the node or the left-out
  // ancestor holding it stands; that is after every entry so far only while each of them is
  // the last child of its parent. Otherwise the next page copies the tree afresh.
  const TppTreeNode* below = aNode;
  // Example: A has entry 0 and its last child B is left out. A new node under B climbs from B to
  // A, finds 0 and is appended as a child of entry 0.
  int copyParent = -1;
  for (;;) {
    auto* parent = dynamic_cast<const TppOutlineNode*>(below->ParentNode());
    if (!parent || parent->GetLastChild() != below) {
      logStale_ = true;
      return;
    }
    if (auto found = logged_.find(parent); found != logged_.end()) {
      copyParent = found->second;
      break;
    }
    if (parent->Included()) {  // a page node copied once under another of its page
      logStale_ = true;
      return;
    }
    below = parent;
  }
  // A left-out node adds no entry, but nodes added below it later climb through it to its
  // ancestors.
  if (aNode->Included()) LogNode(aNode, copyParent);
}

void TppOutline::Initialize() {
  if (!report_) throw EOutlineError("TppOutline.Initialize: Report is nil.");
  // Back to 0, so that PageProcessed is false for every page of the new run.
  lastPageProcessed_ = 0;
  FreeTree();
  rootNode_.reset(NewOutlineNode(String(), ntRoot, -1));
  if (HasCollapsedDrillDown()) {
    // Pages that change with every click cannot be listed.
    complete_ = true;
    // The single note under the root is the whole outline here. No creators are made, so the
    // end-of-page event does nothing and the tree stays as it is.
    TppOutlineNode* node = NewOutlineNode("NoOutline: DrillDown not supported", ntNoOutline, -1);
    node->SetParent(rootNode_.get());
    return;
  }
  complete_ = false;
  // The root node must already exist, since creators fall back on it as the parent of their nodes.
  rootCreator_.reset(CreateNodeCreator(report_, nullptr));
}

// One subreport is enough: it has a drill-down component, does not print as a section and is not
// fully expanded.
bool TppOutline::HasCollapsedDrillDown() const {
  std::vector<TppSubReport*> subReports;
  report_->GetAllSubReports(subReports);
  return std::any_of(subReports.begin(), subReports.end(), [](TppSubReport* subReport) {
    return subReport->DrillDownComponent() && subReport->PrintBehavior() != pbSection && !subReport->ExpandAll();
  });
}

// Makes the creator for one participant and, recursively, for its outline children. A participant
// without a usable creator class returns null, and its whole branch is left out. With no parent,
// the caller owns the result.
TppOutlineNodeCreator* TppOutline::CreateNodeCreator(TComponent* aParticipant, TppOutlineNodeCreator* aParent) {
  auto* participant = dynamic_cast<IppOutlineParticipant*>(aParticipant);
  if (!participant)
    throw EOutlineError(
        "TppOutline.CreateNodeCreator: The outline participant does not support the IppOutlineParticipant interface.");
  TClass creatorClass = participant->GetNodeCreatorClass();
  std::unique_ptr<TObject> made(creatorClass ? creatorClass->NewInstance(nullptr) : nullptr);
  auto* creator = dynamic_cast<TppOutlineNodeCreator*>(made.get());
  if (!creator) return nullptr;
  // Holds the creator until a parent takes it over, so an exception while subscribing or building
  // the children of the root creator frees what was made so far.
  std::unique_ptr<TppOutlineNodeCreator> owned(creator);
  made.release();
  creator->SetMainReport(aParent ? aParent->MainReport() : dynamic_cast<TppReport*>(aParticipant));
  creator->SetParticipant(aParticipant);
  creator->SetOutline(this);
  if (aParent) {
    creator->SetParent(aParent);  // the parent frees it from here on
    owned.release();
  }
  creator->Subscribe();
  TList* list = participant->GetOutlineChildren();
  // The children are copied first, so the recursion does not depend on the participant's list
  // staying unchanged.
  std::vector<TComponent*> children;
  for (int i = 0; i < list->Count(); ++i) children.push_back(static_cast<TComponent*>(list->Get(i)));
  for (TComponent* child : children) CreateNodeCreator(child, creator);
  owned.release();
  return creator;
}

// With page 3 processed last, pages 1 to 3 give true and page 4 false; 0 means no page has been
// processed yet.
bool TppOutline::PageProcessed() const {
  return report_ && lastPageProcessed_ > 0 && report_->Engine()->AbsolutePageNo() <= lastPageProcessed_;
}

// Once true it stays true until Initialize. In the second pass any page counts as complete,
// whichever one is being generated.
bool TppOutline::IsComplete() {
  if (!complete_ && report_) {
    TppEngine* engine = report_->Engine();
    complete_ = engine->LastPageReached() || (engine->State() & ppEngineState::SecondPass);
  }
  return complete_;
}

void TppOutline::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (aEventID != ppEvent::ReportEndPage || !report_ || aSender != report_ || !rootCreator_ || PageProcessed()) return;
  // Two separate walks: every group must have withdrawn its node before the first creator makes
  // page nodes.
  ForEachCreator(rootCreator_.get(), [](TppOutlineNodeCreator* creator) {
    if (auto* group = dynamic_cast<TppOutlineGroupNodeCreator*>(creator)) group->CleanUp();
  });
  ForEachCreator(rootCreator_.get(), [](TppOutlineNodeCreator* creator) { creator->EndPage(); });
  // Set only after all creators have finished. From here on, events from generating this page
  // again are ignored.
  lastPageProcessed_ = report_->Engine()->AbsolutePageNo();
}

void TppOutline::AddOutlineDrawCommand() {
  if (!report_ || !rootNode_) return;
  TppPage* page = report_->Engine()->Page();
  // A page generated again in place keeps one outline, the latest.
  if (auto* old = page->GetOutlineDrawCommand()) {
    page->RemoveDrawCommand(old);
    delete old;
  }
  // Staleness is settled here, once per page, so many changes to the tree within a page cost a
  // single rebuild.
  if (logStale_ || !log_) RebuildLog();
  auto* command = new TppOutlineDrawCommand(nullptr);
  command->SetOutline(log_->Snapshot());
  command->SetCompleted(IsComplete());
  page->AddDrawCommand(command);
}

void TppOutline::DoOnNodeCreate(TObject* aParticipant, TppOutlineNode* aNode, bool& aAccept) {
  OnNodeCreate.CallIfAssigned(aParticipant, aNode, aAccept);
}
