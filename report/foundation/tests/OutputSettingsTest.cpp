// The settings objects a producer owns (preview window, outline, text search, background
// printing) and the outline draw command with its node tree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/BackgroundPrintSettings.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/OutlineTreeRtti.h"
#include "report/foundation/PreviewFormSettings.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/TextSearchSettings.h"

namespace {

// It derives from TObject because TNotifyEvent binds an object together with one of its methods.
// The test hangs one listener on two settings objects, so Changes adds up the notices of both.
class TSettingsListener : public TObject {
  KOVAR_CLASS(TSettingsListener, TObject)
 public:
  void Changed(TObject*) { ++Changes; }
  int Changes = 0;
};

TEST(PreviewFormSettings, ZoomIsClampedAndSwitchesToPercentageWhileAssignStaysQuiet) {
  TppPreviewFormSettings settings;
  TSettingsListener listener;
  settings.OnChange = TNotifyEvent(&listener, &TSettingsListener::Changed);
  settings.SetZoomPercentage(300);
  EXPECT_EQ(settings.ZoomPercentage(), 250);
  EXPECT_EQ(settings.ZoomSetting(), zsPercentage);
  // A single call raised two notices. The count runs on from here: the second zoom call and
  // SetWindowState add three more between them, which gives the 5 below, so a setter that gains or
  // loses a notice shifts these totals.
  EXPECT_EQ(listener.Changes, 2);
  settings.SetZoomPercentage(5);
  EXPECT_EQ(settings.ZoomPercentage(), 25);
  settings.SetWindowState(wsMaximized);
  EXPECT_EQ(listener.Changes, 5);

  TppPreviewFormSettings copy;
  // The handler is attached before Assign, so a notice raised while copying would push the shared
  // counter past 5.
  copy.OnChange = TNotifyEvent(&listener, &TSettingsListener::Changed);
  copy.Assign(&settings);
  EXPECT_EQ(listener.Changes, 5);
  EXPECT_EQ(copy.WindowState(), wsMaximized);
  EXPECT_EQ(copy.ZoomPercentage(), 25);
}

// A participant that counts the change notices of its settings.
class TOutlineParticipant : public TComponent, public IppOutlineParticipant {
  KOVAR_CLASS(TOutlineParticipant, TComponent)
  using OwnerType = TComponent;
  // Settings receives a pointer to the participant while the participant is still being built.
  // Changes is declared after Settings, so it is set to 0 only once Settings exists.
  explicit TOutlineParticipant(TComponent* aOwner) : TComponent(aOwner), Settings(this) {}

  // The participant stands alone, without children, parent or creator class; the test needs just
  // its settings and the notice they send back.
  TList* GetOutlineChildren() override { return nullptr; }
  TComponent* GetOutlineParent() override { return nullptr; }
  TClass GetNodeCreatorClass() override { return nullptr; }
  TppOutlineSettings* GetOutlineSettings() override { return &Settings; }
  void OutlineSettingsChanged() override { ++Changes; }

  TppOutlineReportSettings Settings;
  int Changes = 0;
};

TEST(OutlineSettings, EnabledGovernsVisibleAndLoadingParticipantsHearNothing) {
  TOutlineParticipant report(nullptr);
  TppOutlineReportSettings& settings = report.Settings;
  settings.SetEnabled(false);
  EXPECT_FALSE(settings.Visible());
  // Asking for Visible while Enabled is off has no visible effect: the getter still answers false.
  // The single notice counted below therefore belongs to SetEnabled(false).
  settings.SetVisible(true);
  EXPECT_FALSE(settings.Visible());
  EXPECT_EQ(report.Changes, 1);  // Visible tells nobody

  TOutlineParticipant other(nullptr);
  other.Settings.SetEnabled(true);
  other.Settings.SetVisible(true);
  settings.SetEnabled(true);
  // The two objects now differ in Visible alone as far as the test sets them: false here, true in
  // other. If Assign copied it, other would turn invisible.
  settings.SetVisible(false);
  other.Settings.Assign(&settings);  // Visible is not copied
  EXPECT_TRUE(other.Settings.Visible());

  // The calls above may have raised notices of their own, so the count starts afresh before the
  // loading state is tried.
  report.Changes = 0;
  report.SetComponentState(csLoading, true);
  settings.SetCreateNode(false);
  EXPECT_EQ(report.Changes, 0);
  report.SetComponentState(csLoading, false);
  // Another property is changed this time, because CreateNode is already false and setting it
  // again would change nothing. One notice shows that leaving the loading state turns reporting
  // back on.
  settings.SetCreatePageNodes(false);
  EXPECT_EQ(report.Changes, 1);
}

TEST(TextSearchSettings, VisibleNeedsEnabledSearchOnPreviewForcesItAndAssignCopiesAsIs) {
  TppTextSearchSettings settings;
  EXPECT_EQ(settings.DefaultString(), "<FindText>");
  EXPECT_TRUE(settings.Enabled());
  settings.SetEnabled(false);
  settings.SetVisible(true);
  EXPECT_FALSE(settings.Visible());
  // Enabled was switched off above and Visible read false, so the true below comes from
  // SearchOnPreview and not from the earlier SetVisible call.
  settings.SetSearchOnPreview(true);
  EXPECT_TRUE(settings.Visible());

  TppTextSearchSettings target;
  // The target starts disabled on purpose. Visible cannot be switched on while Enabled is off, so
  // an Assign that went through the setters in the wrong order would lose the source's Visible.
  target.SetEnabled(false);
  TppTextSearchSettings source;
  source.SetVisible(true);
  source.SetWholeWord(true);
  target.Assign(&source);
  EXPECT_TRUE(target.Visible());
  EXPECT_TRUE(target.Enabled());
  EXPECT_TRUE(target.WholeWord());
}

TEST(TextSearchSettings, LinkedObjectsHearItGoAndFreeingTheWalkieTalkieIsAnError) {
  // Held by pointer so that the settings can be destroyed in the middle of the test, while the
  // watcher lives on.
  auto settings = std::make_unique<TppTextSearchSettings>();
  TppCommunicator watcher(nullptr);
  struct Log : TObject {
    int Removed = 0;
    // The comparison yields 0 or 1, so Removed grows for ppopRemove alone and other operations
    // leave it unchanged.
    void Notify(TObject*, TppCommunicator*, Byte operation) { Removed += operation == ppopRemove; }
  } log;
  watcher.OnNotify = TppNotifyEvent(&log, &Log::Notify);
  watcher.AddNotify(settings->WalkieTalkie());
  settings.reset();
  EXPECT_EQ(log.Removed, 1);
  // The watcher must also have dropped its link, or it would keep a pointer to an object that went
  // with the settings.
  EXPECT_EQ(watcher.NotifyCount(), 0);

  TppTextSearchSettings other;
  // The walkie-talkie is deleted behind the back of its settings. The next access has to raise
  // ESearchError instead of returning the stale pointer, and the destructor of other still runs
  // afterwards without it.
  delete other.WalkieTalkie();
  EXPECT_THROW(other.WalkieTalkie(), ESearchError);
}

TEST(BackgroundPrintSettings, ActiveOnlyWhileEnabledAndStreamedWithIt) {
  TppBackgroundPrintSettings settings;
  settings.SetActive(true);
  EXPECT_FALSE(settings.Active());
  settings.SetEnabled(true);
  // The earlier request was made while printing in the background was disabled and is not relied
  // on, so Active is asked for again once Enabled is on.
  settings.SetActive(true);
  TppBackgroundPrintSettings copy;
  copy.Assign(&settings);
  EXPECT_TRUE(copy.Enabled());
  EXPECT_TRUE(copy.Active());
}

// ---- the outline tree ----

TppOutlineNode* Node(TppTreeNode* parent, const String& caption, TppOutlineNodeType type, Integer page) {
  // The node gets no component owner; its place in the tree comes from SetParent. Callers keep the
  // root in a unique_ptr, or hand it to a draw command, and do not free the children one by one.
  auto* node = new TppOutlineNode(nullptr);
  node->SetCaption(caption);
  node->SetNodeType(type);
  node->SetPageReference(page);
  // Caption, type and page are set first, so a parent takes in a finished node. A null parent
  // leaves the node as the root of a new tree.
  if (parent) node->SetParent(parent);
  return node;
}

TEST(OutlineTree, WalksDepthFirstBothWays) {
  std::unique_ptr<TppOutlineNode> root(Node(nullptr, "", ntRoot, -1));
  TppOutlineNode* a = Node(root.get(), "A", ntReport, 1);
  TppOutlineNode* a1 = Node(a, "A1", ntGroup, 1);
  TppOutlineNode* a2 = Node(a, "A2", ntGroup, 2);
  TppOutlineNode* b = Node(root.get(), "B", ntReport, 3);
  // A, A1, A2 and B make 4: the count covers all descendants and leaves out the root itself.
  EXPECT_EQ(root->AbsoluteChildNodeCount(), 4);
  EXPECT_EQ(a2->Level(), 2);
  std::vector<TppTreeNode*> forward;
  // From A2, which has neither children nor a later sibling, GetNext has to climb to A and go on
  // to B. After B it returns null, which ends the loop.
  for (TppTreeNode* n = root.get(); n; n = n->GetNext()) forward.push_back(n);
  EXPECT_EQ(forward, (std::vector<TppTreeNode*>{root.get(), a, a1, a2, b}));
  std::vector<TppTreeNode*> backward;
  for (TppTreeNode* n = b; n; n = n->GetPrevious()) backward.push_back(n);
  EXPECT_EQ(backward, (std::vector<TppTreeNode*>{b, a2, a1, a, root.get()}));
  EXPECT_EQ(root->GetLastChildDescendent(), b);
  // Cloning comes last because it changes the tree: A and its two children are added under B, so
  // the root then has 7 descendants instead of 4.
  TppTreeNode* clone = a->CloneNode(b, true);
  EXPECT_EQ(clone->ParentNode(), b);
  EXPECT_EQ(clone->AbsoluteChildNodeCount(), 2);
  EXPECT_TRUE(static_cast<TppOutlineNode*>(clone)->IsEqual(a));
}

// A creator that only hears its nodes go.
struct TRecordingCreator : IppOutlineNodeCreatorLink {
  // The pointers are kept for comparing addresses only; a node listed here may already be freed
  // and must not be dereferenced.
  std::vector<TppOutlineNode*> removed;
  void RemoveNode(TppOutlineNode* aNode) override { removed.push_back(aNode); }
};

// The count of waiting children follows every way a child gets or loses its creator or its
// parent; the page nodes beside them never count.
TEST(OutlineTree, APendingChildIsCountedUntilItsCreatorLetsGoOrItLeaves) {
  // Declared before the root, the creator is destroyed after it, so a node that still has a
  // creator when the tree goes can report to a living object.
  TRecordingCreator creator;
  std::unique_ptr<TppOutlineNode> root(Node(nullptr, "", ntRoot, -1));
  TppOutlineNode* report = Node(root.get(), "Report", ntReport, 1);
  // Fifty page nodes without a creator sit in front of the group, so a count that mistook page
  // nodes for waiting children would show at once.
  for (int page = 1; page <= 50; ++page) Node(report, "Page " + IntToStr(page), ntPage, page);
  TppOutlineNode* group = Node(report, "G", ntGroup, 1);
  EXPECT_EQ(report->PendingChildCount(), 0);

  group->SetNodeCreator(&creator);
  group->SetNodeCreator(&creator);  // a second creator call is no second child
  EXPECT_EQ(report->PendingChildCount(), 1);
  // The count covers direct children: the waiting grandchild does not show at the root.
  EXPECT_EQ(root->PendingChildCount(), 0);

  group->SetParent(root.get());  // moves with its creator
  EXPECT_EQ(report->PendingChildCount(), 0);
  EXPECT_EQ(root->PendingChildCount(), 1);
  // Back under the report the group would count there again; dropping its creator is what brings
  // the number down to 0.
  group->SetParent(report);
  group->SetNodeCreator(nullptr);
  EXPECT_EQ(report->PendingChildCount(), 0);

  // Moved to the front it still counts once; freed, it tells its creator and leaves the count.
  TppOutlineNode* other = Node(report, "H", ntGroup, 2);
  other->SetNodeCreator(&creator);
  // The node moves from index 51, behind fifty pages and G, to index 0. Should the move take it
  // out and put it back, both halves must balance in the count.
  other->SetPosition(0);
  EXPECT_EQ(report->GetChildAt(0), other);
  EXPECT_EQ(report->PendingChildCount(), 1);
  delete other;
  EXPECT_EQ(report->PendingChildCount(), 0);
  // Exactly one entry: neither SetNodeCreator(nullptr) on the group nor the moves between parents
  // called RemoveNode, just the deletion did.
  EXPECT_EQ(creator.removed, std::vector<TppOutlineNode*>{other});
}

TEST(OutlineTree, ScriptsReadCountsLevelAndChildrenByName) {
  std::unique_ptr<TppOutlineNode> root(Node(nullptr, "", ntRoot, -1));
  TppOutlineNode* a = Node(root.get(), "A", ntReport, 1);
  TppOutlineNode* a1 = Node(a, "A1", ntGroup, 1);
  Node(root.get(), "B", ntReport, 3);
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppOutlineNode::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The outline node is described to scripts by the RTTI class of its tree node base.
  EXPECT_EQ(rtti->DescriptionClass(), TraTppTreeNodeRTTI::StaticClass());
  const struct {
    TppTreeNode* node;
    const char* name;
    Integer expected;
  } counts[] = {{root.get(), "ChildNodeCount", 2}, {root.get(), "AbsoluteChildNodeCount", 3}, {a1, "Level", 2},
                {a, "childnodecount", 1}};
  for (const auto& c : counts) {
    // Starting at -1, a value no row expects, exposes a lookup that reports success without
    // writing. The last row spells its name in lower case, so the lookup must ignore case.
    Integer value = -1;
    ASSERT_TRUE(rtti->GetPropValue(c.node, c.name, &value)) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
  }
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppOutlineNode::StaticClass(), "Level", rec));
  EXPECT_TRUE(rec.ReadOnly);

  auto params = rtti->GetParams("ChildNodes");
  Integer index = 1;
  TObject* child = nullptr;
  // Slot 0 is the index and slot 1 receives the result. The list works on the addresses of these
  // two locals, so they must live as long as it is used, and changing index below is enough for a
  // second call.
  params->SetParamValue(0, &index);
  params->SetParamValue(1, &child);
  ASSERT_TRUE(rtti->CallMethod(root.get(), "ChildNodes", params.get(), true));
  EXPECT_EQ(static_cast<TppOutlineNode*>(child)->Caption(), "B");
  // The root has two children, so 7 is out of range: the call itself still succeeds and the result
  // becomes null.
  index = 7;
  ASSERT_TRUE(rtti->CallMethod(root.get(), "ChildNodes", params.get(), true));
  EXPECT_EQ(child, nullptr);

  auto walk = rtti->GetParams("GetNext");
  TObject* next = nullptr;
  // GetNext takes no argument, so its result is in slot 0.
  walk->SetParamValue(0, &next);
  ASSERT_TRUE(rtti->CallMethod(a, "GetNext", walk.get(), true));
  EXPECT_EQ(next, a1);
}

TEST(OutlineTree, CopiesLeaveOutExcludedNodesButKeepTheirChildrenAndOnePageNodePerPage) {
  std::unique_ptr<TppOutlineNode> root(Node(nullptr, "", ntRoot, -1));
  TppOutlineNode* main = Node(root.get(), "Main", ntReport, 1);
  TppOutlineNode* group = Node(main, "North", ntGroup, 1);
  group->SetIncluded(false);
  Node(group, "Page 1", ntPage, 1);
  Node(main, "Page 1", ntPage, 1);
  Node(main, "Page 2", ntPage, 2);
  // North is left out, and its own Page 1 moves up to Main. Main's second Page 1 is then a
  // duplicate and is dropped, which leaves Page 1 and Page 2 there.
  std::unique_ptr<TppOutlineNode> copy(TppOutlineNode::CopyOutline(root.get()));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->ChildNodeCount(), 1);
  auto* copiedMain = static_cast<TppOutlineNode*>(copy->ChildNodes(0));
  ASSERT_EQ(copiedMain->ChildNodeCount(), 2);
  EXPECT_EQ(static_cast<TppOutlineNode*>(copiedMain->ChildNodes(0))->Caption(), "Page 1");
  EXPECT_EQ(static_cast<TppOutlineNode*>(copiedMain->ChildNodes(1))->Caption(), "Page 2");
  EXPECT_EQ(TppOutlineNode::CopyOutline(main), nullptr);  // not a root
}

TEST(OutlineDrawCommand, StreamsWithItsTreeOnAPageAndClonesEqual) {
  EnsureGuiApplication();
  TppPage page(nullptr);
  auto* command = new TppOutlineDrawCommand(nullptr);
  TppOutlineNode* root = Node(nullptr, "", ntRoot, -1);
  // The inner call hangs Main under the root and returns it as the parent of the page node.
  Node(Node(root, "Main", ntReport, 1), "Page 1", ntPage, 1);
  command->SetOutline(root);
  command->SetCompleted(true);
  // Joining the page hands the command over to it, so the test does not delete command, and the
  // page's stream contains it with its tree.
  command->SetPage(&page);

  const String text = ComponentToText(&page);
  EXPECT_NE(text.find("object TppOutlineDrawCommand"), String::npos) << text;
  EXPECT_NE(text.find("Caption = 'Page 1'"), String::npos) << text;
  std::unique_ptr<TComponent> read(ComponentFromText(text));
  auto* back = dynamic_cast<TppPage*>(read.get());
  ASSERT_NE(back, nullptr);
  auto* backCommand = dynamic_cast<TppOutlineDrawCommand*>(back->GetOutlineDrawCommand());
  ASSERT_NE(backCommand, nullptr);
  EXPECT_TRUE(backCommand->IsEqual(command));
  EXPECT_EQ(backCommand->Outline()->Owner(), nullptr);  // the tree alone holds its nodes

  // The clone is taken while its source still exists and compared after the source is deleted, so
  // it would fail if it shared the outline nodes instead of copying them.
  std::unique_ptr<TppOutlineDrawCommand> clone(CloneOutlineDrawCommand(backCommand));
  // Removing the command makes the caller responsible for it, hence the delete that follows.
  back->RemoveDrawCommand(backCommand);
  delete backCommand;
  EXPECT_TRUE(clone->IsEqual(command));
  EXPECT_EQ(clone->Owner(), nullptr);
}

}  // namespace
