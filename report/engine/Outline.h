// The outline a report builds while it generates its pages: TppOutline keeps a tree of nodes
// (report, section subreport, group and page nodes telling on which page each part begins)
// and puts a copy of it on every page as a TppOutlineDrawCommand. Node creators mirror the
// outline participants (the report, its subreports and groups), listen to their page, page
// loop and band events and add the nodes; a pass over a page already processed adds none.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Relative.h"

class TppBand;
class TppCustomReport;
class TppGroup;
class TppOutline;
class TppReport;

// A node creator of one participant; its parent is the creator of the enclosing participant.
// Creators form a tree of relatives, so the root frees them all. Report creators listen for the
// report's page-loop start (event 91) and make the main report's and section subreports' nodes;
// group creators listen to their header, footer and the detail band (events 25, 26). At the main
// report's page end (event 17) the creators add the page nodes under the nodes waiting for one (a
// node with a waiting child leaves the page node to that child; each node counts its waiting
// children, so the test does not walk the page nodes it already holds), and the engine then asks
// the report (`BuildPageOutline`, only outside subreports) to put a copy of the tree on the page.
class TppOutlineNodeCreator : public TppRelative, public IppOutlineNodeCreatorLink {
  KOVAR_CLASS(TppOutlineNodeCreator, TppRelative)
  using OwnerType = TComponent;

  explicit TppOutlineNodeCreator(TComponent* aOwner);
  ~TppOutlineNodeCreator() override;

  virtual void Subscribe() {}
  virtual void EndPage() {}
  // The node is freed: it leaves the pending list.
  void RemoveNode(TppOutlineNode* aNode) override;

  TppReport* MainReport() const { return mainReport_; }
  void SetMainReport(TppReport* aReport) { mainReport_ = aReport; }
  TComponent* Participant() const { return participant_; }
  void SetParticipant(TComponent* aParticipant) { participant_ = aParticipant; }
  TppOutline* Outline() const { return outline_; }
  void SetOutline(TppOutline* aOutline) { outline_ = aOutline; }
  TppOutlineNode* CurrentNode() const { return currentNode_; }
  TppOutlineNodeCreator* ParentCreator() const { return dynamic_cast<TppOutlineNodeCreator*>(Parent()); }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 protected:
  // The current node of the nearest enclosing creator that has one, else the root.
  TppOutlineNode* GetParentNode() const;
  // The node-create handler's answer for a node of this participant.
  bool DoNodeCreate(TppOutlineNode* aNode);
  // With page nodes wanted: the node waits for the page node of this page.
  void AddPendingNode(TppOutlineNode* aNode);
  // A page node under each waiting node (unless a waiting child takes it).
  void CreatePageNodes();
  // A new node of this creator: a child of GetParentNode, watched for its destruction.
  TppOutlineNode* NewNode(const String& aCaption, TppOutlineNodeType aType, Integer aPageReference, bool aIncluded);
  void SetCurrentNode(TppOutlineNode* aNode) { currentNode_ = aNode; }
  // Forgets a node that is being freed.
  virtual void NodeFreed(TppCommunicator* aNode);
  Integer CurrentPageNo() const;
  bool PageProcessed() const;

 private:
  bool WantsPageNodes() const;

  TppReport* mainReport_ = nullptr;
  TComponent* participant_ = nullptr;
  TppOutline* outline_ = nullptr;
  TppOutlineNode* currentNode_ = nullptr;
  std::vector<TppOutlineNode*> pending_;
};

// Report and section subreport nodes, made when the report's page loop starts.
class TppOutlineReportNodeCreator : public TppOutlineNodeCreator {
  KOVAR_CLASS(TppOutlineReportNodeCreator, TppOutlineNodeCreator)
  using OwnerType = TComponent;
  using TppOutlineNodeCreator::TppOutlineNodeCreator;

  void Subscribe() override;
  void EndPage() override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  // The report the creator listens to: the main report, or a subreport's child report.
  TppCustomReport* Report() const;

 private:
  void CreateReportNode();
};

// Group nodes, made when a group's header (or, without one, the detail band) generates.
class TppOutlineGroupNodeCreator : public TppOutlineNodeCreator {
  KOVAR_CLASS(TppOutlineGroupNodeCreator, TppOutlineNodeCreator)
  using OwnerType = TComponent;
  using TppOutlineNodeCreator::TppOutlineNodeCreator;

  void Subscribe() override;
  void EndPage() override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  // Page end, before EndPage: a node of a kept-together run that moved to the next page goes.
  void CleanUp();
  TppGroup* Group() const;

 protected:
  void NodeFreed(TppCommunicator* aNode) override;

 private:
  void CreateGroupNode();
  // Whether the group or an enclosing group rewound its run since the current node was made.
  bool RewoundSinceNodeMade() const;
  Integer RewindCount() const;

  TppOutlineNode* carriedNode_ = nullptr;
  TppOutlineNode* previousNode_ = nullptr;
  Integer rewindsAtNode_ = 0;
};

using TppOutlineNodeCreateCallback = TMethodRef<void(TObject* Sender, TObject* aNode, bool& aAccept)>;

// Remembers the last page it processed, so pages generated again (second pass, cache restores,
// navigation) add no node and carry the tree as it is. A kept-together run that rewinds drops its
// node at the page end: each group counts its rewinds (`TppGroup::RewindCount`, not part of the
// page state) and a creator compares the count, its own and its enclosing groups', with the one
// when it made its node. A collapsed drill-down subreport leaves a single no-outline node, complete
// from the first page.
class TppOutline : public TppCommunicator {
  KOVAR_CLASS(TppOutline, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppOutline(TComponent* aOwner);
  ~TppOutline() override;

  TppReport* Report() const { return report_; }
  // Subscribes to the report, leaving the previous one.
  void SetReport(TppReport* aReport);
  // Before a run: a fresh root, and the creator tree (or the no-outline node when a collapsed
  // drill-down subreport makes the outline impossible).
  void Initialize();
  // The page in work has been processed already (a later pass or a page generated again).
  bool PageProcessed() const;
  // Once complete, always complete.
  bool IsComplete();
  // A copy of the tree on the engine's current page.
  virtual void AddOutlineDrawCommand();
  virtual void DoOnNodeCreate(TObject* aParticipant, TppOutlineNode* aNode, bool& aAccept);
  // A creator's new node, complete (its node-create handler has answered): appended to the
  // pages' shared copy when the copy places it after everything copied so far.
  void NodeAdded(const TppOutlineNode* aNode);
  // A node was freed: the next page's copy is made afresh from the tree.
  void TreeChanged() { logStale_ = true; }

  TppOutlineNode* RootNode() const { return rootNode_.get(); }
  TppOutlineNodeCreator* RootNodeCreator() const { return rootCreator_.get(); }
  Integer LastPageProcessed() const { return lastPageProcessed_; }

  TppOutlineNodeCreateCallback OnNodeCreate;

  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  TppOutlineNodeCreator* CreateNodeCreator(TComponent* aParticipant, TppOutlineNodeCreator* aParent);
  bool HasCollapsedDrillDown() const;
  void FreeTree();
  // A new shared copy of the tree as TppOutlineNode::CopyOutline makes it.
  void RebuildLog();
  void LogChildren(const TppOutlineNode* aSource, int aCopyParent);
  // False for a page node already copied under that parent.
  bool LogNode(const TppOutlineNode* aNode, int aCopyParent);

  TppReport* report_ = nullptr;
  std::unique_ptr<TppOutlineNode> rootNode_;
  std::unique_ptr<TppOutlineNodeCreator> rootCreator_;
  Integer lastPageProcessed_ = 0;
  bool complete_ = false;
  // The copy the pages share: each page's command keeps a snapshot of it, so a page costs the
  // nodes added since the last page, not the whole tree.
  std::unique_ptr<TppOutlineLog> log_;
  std::unordered_map<const TppOutlineNode*, int> logged_;  // copied nodes and their entries
  std::unordered_set<std::uint64_t> loggedPages_;           // (parent entry, page) of page entries
  bool logStale_ = true;
};
