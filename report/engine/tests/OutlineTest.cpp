// The outline a report builds while it generates pages: report, group and page nodes, the node
// handler, pages generated again, kept-together runs, the report settings and the errors. Each
// page's outline is written "Caption@page(children)" (ppDumpOutline); the layouts are checked
// first, so that the expected trees follow from pages worked out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/engine/Outline.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptParams.h"

namespace {

class OutlineFixture : public GroupPagesFixture {
 protected:
  // The outline of each final page of the last request.
  std::vector<std::string> Outlines() const {
    std::vector<std::string> outlines;
    for (std::size_t i = 0; i < device->Pages.size(); ++i)
      if (device->Pages[i].find(" final=1 calc=0\n") != std::string::npos) outlines.push_back(device->Outlines[i]);
    return outlines;
  }
  std::string LastOutline() const { return Outlines().empty() ? std::string() : Outlines().back(); }
};

TEST_F(OutlineFixture, WithoutGroupsEachPageHasItsNodeUnderTheMainNode) {
  UseRecords(7);
  AddDetail(20000);
  // The caption stops at the first colon of "Main: Orders: open".
  rows->SetUserName("Orders: open");
  RequestPages(psAll);
  ASSERT_EQ(Texts(), "1: H R1 R2 R3 | 2: H R4 R5 R6 | 3: H R7");
  EXPECT_EQ(Outlines(), (std::vector<std::string>{"growing: Main@1(Page 1@1)",
                                                  "growing: Main@1(Page 1@1, Page 2@2)",
                                                  "complete: Main@1(Page 1@1, Page 2@2, Page 3@3)"}));

  report->OutlineSettings()->SetCreatePageNodes(false);
  device->Clear();
  RequestPages(psAll);
  EXPECT_EQ(Outlines(), (std::vector<std::string>{"growing: Main@1", "growing: Main@1", "complete: Main@1"}));

  // Disabled: no page carries an outline.
  report->OutlineSettings()->SetEnabled(false);
  device->Clear();
  RequestPages(psAll);
  EXPECT_EQ(Outlines(), (std::vector<std::string>{"none", "none", "none"}));
}

class GroupOutlineFixture : public OutlineFixture {
 protected:
  GroupOutlineFixture() {
    UseRows({"A", "A", "A", "B", "B", "C"});
    group = AddGroup("A");
    AddDetail();
  }
  TppGroup* group;
};

TEST_F(GroupOutlineFixture, GroupNodesHoldThePagesTheirRunsPrintOn) {
  RequestPages(psAll);
  // Body 20000-90000, seven bands of 10 mm a page; run B continues on page 2 with its header.
  ASSERT_EQ(Texts(), "1: H Ah1 R1 R2 R3 Af3 Ah4 R4 | 2: H Ah5 R5 Af5 Ah6 R6 Af6");
  EXPECT_EQ(Outlines(), (std::vector<std::string>{
                            "growing: Main@1(A@1(Page 1@1), B@1(Page 1@1))",
                            "complete: Main@1(A@1(Page 1@1), B@1(Page 1@1, Page 2@2), C@2(Page 2@2))"}));

  // Without page nodes the group nodes remain; a group that makes no node leaves the report's.
  report->OutlineSettings()->SetCreatePageNodes(false);
  device->Clear();
  RequestPages(psAll);
  EXPECT_EQ(LastOutline(), "complete: Main@1(A@1, B@1, C@2)");
  group->OutlineSettings()->SetCreateNode(false);
  device->Clear();
  RequestPages(psAll);
  EXPECT_EQ(LastOutline(), "complete: Main@1");
}

// Refuses the node of run B and records what each call saw.
class NodeVeto : public TppCommunicator {
  KOVAR_CLASS(NodeVeto, TppCommunicator)
  using OwnerType = TComponent;
  explicit NodeVeto(TComponent* aOwner) : TppCommunicator(aOwner) {
    EventNotifies().Include(ppEvent::ReportOutlineNodeCreate);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    inherited::EventNotify(aSender, aEventID, aParams);
    TObject* node = nullptr;
    aParams->ReadParamValue(0, &node);
    auto* outlineNode = dynamic_cast<TppOutlineNode*>(node);
    ++events;
    if (outlineNode && outlineNode->Caption() == "B") {
      bool accept = false;
      aParams->WriteParamValue(1, &accept);
    }
  }
  void Handler(TObject* Sender, TObject* aNode, bool& aAccept) {
    senders.push_back(Sender);
    auto* node = static_cast<TppOutlineNode*>(aNode);
    captions.push_back(node->Caption() + (aAccept ? "+" : "-"));
  }
  int events = 0;
  std::vector<TObject*> senders;
  std::vector<std::string> captions;
};

TEST_F(GroupOutlineFixture, ARefusedGroupNodeLeavesItsPagesUnderTheReportNode) {
  auto* veto = new NodeVeto(&form);
  report->AddEventNotify(veto);
  report->OnOutlineNodeCreate = TppOutlineNodeCreateEvent(veto, &NodeVeto::Handler);
  RequestPages(psAll);
  EXPECT_EQ(LastOutline(), "complete: Main@1(A@1(Page 1@1), Page 1@1, Page 2@2, C@2(Page 2@2))");
  // The handler hears every node after the subscribers, with their answer; Sender is the
  // participant whose node it is.
  // Page nodes come at the page's end, under the group nodes only (the report node has
  // waiting children).
  EXPECT_EQ(veto->captions,
            (std::vector<std::string>{"Main+", "A+", "B-", "Page 1+", "Page 1+", "C+", "Page 2+", "Page 2+"}));
  EXPECT_EQ(veto->events, 8);
  ASSERT_EQ(veto->senders.size(), 8u);
  EXPECT_EQ(veto->senders[0], report);
  EXPECT_EQ(veto->senders[1], group);
}

TEST_F(GroupOutlineFixture, APageGeneratedAgainAddsNoNode) {
  report->SetCachePages(false);
  RequestPages(psAll);
  const std::string whole = LastOutline();
  TppOutline* outline = report->OutlineIfMade();
  ASSERT_NE(outline, nullptr);
  const int nodes = outline->RootNode()->AbsoluteChildNodeCount();
  for (Integer page : {1, 2, 1}) {
    device->Clear();
    RequestPages(psSinglePage, page);
    EXPECT_EQ(outline->RootNode()->AbsoluteChildNodeCount(), nodes) << page;
    // The page carries the tree as it is, unchanged by generating the page again.
    EXPECT_EQ(LastOutline(), whole) << page;
  }
  // Every page alone after a reset builds the same tree again.
  report->Reset();
  device->Clear();
  RequestPages(psSinglePage, 2);
  EXPECT_EQ(LastOutline(), whole);
}

// Refuses the node with its caption.
struct NodeRefusal : TObject {
  void Handler(TObject*, TObject* aNode, bool& aAccept) {
    if (static_cast<TppOutlineNode*>(aNode)->Caption() == caption) aAccept = false;
  }
  std::string caption;
};

// The final tree without the nodes of pages after aPage.
std::string OutlineUpTo(const TppOutlineNode* aFinal, Integer aPage) {
  std::unique_ptr<TppOutlineNode> copy(TppOutlineNode::CopyOutline(aFinal));
  std::function<void(TppOutlineNode*)> prune = [&](TppOutlineNode* node) {
    for (int i = node->GetChildCount() - 1; i >= 0; --i) {
      auto* child = static_cast<TppOutlineNode*>(node->GetChildAt(i));
      if (child->PageReference() > aPage)
        delete child;
      else
        prune(child);
    }
  };
  prune(copy.get());
  return ppDumpOutlineNodes(copy.get());
}

TEST_F(GroupOutlineFixture, EachPageKeepsTheTreeOfItsOwnEndAfterLaterPagesGrowIt) {
  // Runs over one and several pages; run D's node refused, so its pages hang under Main.
  std::vector<std::string> rows;
  for (const auto& [run, count] : std::vector<std::pair<std::string, int>>{
           {"A", 3}, {"B", 9}, {"C", 1}, {"D", 5}, {"E", 12}, {"F", 1}, {"G", 6}})
    rows.insert(rows.end(), count, run);
  UseRows(rows);
  NodeRefusal refusal;
  refusal.caption = "D";
  report->OnOutlineNodeCreate = TppOutlineNodeCreateEvent(&refusal, &NodeRefusal::Handler);
  // Keeps copies of the pages; their outlines are read after the run.
  auto* keeper = new TPageCollector(&form);
  keeper->SetPublisher(report->Publisher());
  RequestPages(psAll);
  const std::vector<std::string> dumped = Outlines();
  ASSERT_GE(keeper->Pages.size(), 5u);
  ASSERT_EQ(keeper->Pages.size(), dumped.size());
  auto* last = dynamic_cast<TppOutlineDrawCommand*>(keeper->Pages.back()->GetOutlineDrawCommand());
  ASSERT_NE(last, nullptr);
  const TppOutlineNode* final = last->Outline();
  ASSERT_NE(final, nullptr);
  EXPECT_NE(ppDumpOutlineNodes(final).find("Main@1(A@1(Page 1@1), B@1(Page 1@1, Page 2@2"), std::string::npos)
      << ppDumpOutlineNodes(final);
  for (std::size_t i = 0; i < keeper->Pages.size(); ++i) {
    const Integer page = static_cast<Integer>(i + 1);
    const std::string kept = ppDumpOutline(keeper->Pages[i].get());
    // What the page showed when it was made, what its copy shows now, and the final tree cut at the page.
    EXPECT_EQ(kept, dumped[i]) << page;
    EXPECT_EQ(kept.substr(kept.find(": ") + 2), OutlineUpTo(final, page)) << page;
  }
}

TEST_F(GroupOutlineFixture, AKeptTogetherRunThatMovesIsListedOnceWithItsNewPage) {
  UseRows({"A", "A", "B", "B", "B", "B"});
  group->SetReprintOnSubsequentPage(false);
  group->SetKeepTogether(true);
  RequestPages(psAll);
  ASSERT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 | 2: H Ah3 R3 R4 R5 R6 Af6");
  EXPECT_EQ(LastOutline(), "complete: Main@1(A@1(Page 1@1), B@2(Page 2@2))");

  // A run longer than a page moves once and then flows on: its node stays.
  UseRows({"A", "B", "B", "B", "B", "B", "B", "B", "B"});
  report->Reset();
  device->Clear();
  RequestPages(psAll);
  ASSERT_EQ(Texts(), "1: H Ah1 R1 Af1 | 2: H Ah2 R2 R3 R4 R5 R6 R7 | 3: H R8 R9 Af9");
  EXPECT_EQ(LastOutline(), "complete: Main@1(A@1(Page 1@1), B@2(Page 2@2, Page 3@3))");
}

TEST_F(GroupOutlineFixture, NestedGroupsHangUnderTheGroupThatEnclosesThem) {
  UseRows({"AX", "AX", "AY", "BY"});
  AddGroup("B", 0, 0);
  RequestPages(psAll);
  ASSERT_EQ(Texts(), "1: H Ah1 R1 R2 R3 Af3 Ah4 R4 | 2: H Ah4 Af4");
  // Run BY of the inner group ends on page 1 (its footer has no height); run B goes on.
  EXPECT_EQ(LastOutline(), "complete: Main@1(A@1(X@1(Page 1@1), Y@1(Page 1@1)), B@1(Y@1(Page 1@1), Page 2@2))");
}

TEST_F(GroupOutlineFixture, AnArchiveKeepsTheOutlineOfItsLastPageAndReadsItBackEqual) {
  EnsureGuiApplication();
  RequestPages(psAll);
  const std::string whole = LastOutline();

  TFixtureFolder folder("outline-archive");
  device->SetPublisher(nullptr);
  report->Reset();
  {
    TppArchiveDevice archive(nullptr);
    archive.SetFileName(folder.File("groups.raf"));
    archive.SetPublisher(report->Publisher());
    report->PrintToDevices();
  }
  // The archive streams the tests' own draw commands too.
  RegisterClass(TTestDrawBlock::StaticClass());
  TppCustomArchiveReader reader(nullptr);
  reader.SetArchiveFileName(folder.File("groups.raf"));
  TppPageDumpDevice* readBack = ppNewPageDumpDevice(&form, reader.Publisher());
  readBack->Clear();
  reader.PrintToDevices();
  ASSERT_EQ(readBack->Outlines.size(), 2u);
  // Every page read back carries the last page's outline.
  for (const std::string& outline : readBack->Outlines) EXPECT_EQ(outline, whole);
  readBack->SetPublisher(nullptr);
  UnRegisterClass(TTestDrawBlock::StaticClass());
}

TEST(OutlineErrors, TheOutlineAndItsCreatorsSayWhatIsMissing) {
  TComponent owner(nullptr);
  auto* outline = new TppOutline(&owner);
  try {
    outline->Initialize();
    ADD_FAILURE() << "no error";
  } catch (const EOutlineError& e) {
    EXPECT_EQ(e.Message(), "TppOutline.Initialize: Report is nil.");
  }
  auto* report = new TppReport(&owner);
  auto* creator = new TppOutlineReportNodeCreator(&owner);
  const struct {
    TppOutline* outline;
    const char* message;
  } cases[] = {{nullptr, "TppOutlineReportNodeCreator.EventNotify: Outline is nil"},
               {outline, "TppOutlineReportNodeCreator.EventNotify: NodeCreatorComponent is nil"}};
  for (const auto& c : cases) {
    creator->SetOutline(c.outline);
    try {
      creator->EventNotify(report, ppEvent::EnginePageLoopStart, nullptr);
      ADD_FAILURE() << c.message;
    } catch (const EOutlineError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
