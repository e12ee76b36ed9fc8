// The outline viewer in the preview's left panel, offscreen: the tree grows with the pages shown
// and ends with "...more..." until the outline is complete, items navigate, paging clears a
// selection of another page, the popup menu hides the outline (event 101), double-clicks do not
// open or close items, and the report's outline settings decide whether the panel shows.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "platform/gui/Menus.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ScriptParams.h"
#include "report/preview/tests/PreviewHarness.h"

namespace {

// A producer of the tests' own that describes report outline settings to scripts, as reports do.
class TOutlineFixtureReport : public TFixtureReport {
  KOVAR_CLASS(TOutlineFixtureReport, TFixtureReport)
  using OwnerType = TComponent;

  explicit TOutlineFixtureReport(TComponent* aOwner)
      : TFixtureReport(aOwner), settings_(std::make_unique<TppOutlineReportSettings>(this)) {}
  TppOutlineReportSettings* OutlineSettings() const { return settings_.get(); }
  void SetOutlineSettings(TppOutlineReportSettings* value) { settings_->Assign(value); }
  static void Publish(TPublisher<TOutlineFixtureReport>& p) {
    p.Property("OutlineSettings", &TOutlineFixtureReport::OutlineSettings, &TOutlineFixtureReport::SetOutlineSettings);
  }

 private:
  std::unique_ptr<TppOutlineReportSettings> settings_;
};

TppOutlineNode* AddNode(TppOutlineNode* aParent, const String& aCaption, TppOutlineNodeType aType, Integer aPage) {
  auto* node = new TppOutlineNode(nullptr);
  node->SetCaption(aCaption);
  node->SetNodeType(aType);
  node->SetPageReference(aPage);
  node->SetParent(aParent);
  return node;
}

// Eight pages: Main, then group G1 from page 1 and G2 from page 5, with a page node for each
// page generated so far. Page 8 brings no node of its own (its tree is page 7's) and completes
// the outline.
void AddGrowingOutline(TppPage& aPage, Integer aPageNo) {
  auto* root = new TppOutlineNode(nullptr);
  root->SetNodeType(ntRoot);
  root->SetPageReference(-1);
  TppOutlineNode* main = AddNode(root, "Main", ntReport, 1);
  TppOutlineNode* group = nullptr;
  for (Integer page = 1; page <= std::min<Integer>(aPageNo, 7); ++page) {
    if (page == 1 || page == 5) group = AddNode(main, page == 1 ? "G1" : "G2", ntGroup, page);
    AddNode(group, "Page " + std::to_string(page), ntPage, page);
  }
  auto* command = new TppOutlineDrawCommand(nullptr);
  command->SetOutline(root);
  command->SetCompleted(aPageNo == 8);
  aPage.AddDrawCommand(command);
}

// Hears event 101 from the outline viewer's communicator.
class TVisibilityListener : public TppCommunicator {
  KOVAR_CLASS(TVisibilityListener, TppCommunicator)
  using OwnerType = TComponent;
  explicit TVisibilityListener(TComponent* aOwner) : TppCommunicator(aOwner) {
    EventNotifies().Include(ppEvent::OutlineVisibilityChange);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    inherited::EventNotify(aSender, aEventID, aParams);
    bool visible = true;
    aParams->ReadParamValue(0, &visible);
    heard.push_back(visible);
  }
  std::vector<bool> heard;
};

template <class Report>
struct OutlinePreview {
  explicit OutlinePreview(Integer pageCount) {
    EnsureGuiApplication();
    report.PageCount = pageCount;
    TppForm* made = ppCreateReplaceableForm(TppCustomPreviewer::StaticClass(), nullptr);
    form = dynamic_cast<TppPrintPreview*>(made);
    EXPECT_NE(form, nullptr);
    watcher.Watch(form);
    form->SetBounds(0, 0, 700, 600);
    form->SetReport(&report);
  }
  ~OutlinePreview() {
    if (watcher.Watched) delete form;
  }
  void Open() {
    form->AfterPreviewFormSettings();
    form->Show();
    TestKit::ProcessMessages();
    report.Print();
    TestKit::ProcessMessages();
  }
  TppPreview* Preview() const { return dynamic_cast<TppPreview*>(form->Preview()); }
  TppOutlineViewer* Outline() const { return Preview()->OutlineViewer(); }
  TppViewer* Viewer() const { return form->Viewer(); }
  // The first-level item texts, then the texts of every item depth first.
  std::string TopItems() const {
    std::string line;
    for (TTreeNode* item = Outline()->Items()->GetFirstNode(); item; item = item->GetNextSibling())
      line += "[" + item->Text() + "]";
    return line;
  }
  TTreeNode* Find(const String& aText) const {
    for (TTreeNode* item = Outline()->Items()->GetFirstNode(); item; item = item->GetNext())
      if (item->Text() == aText) return item;
    return nullptr;
  }

  Report report{nullptr};
  TFormWatcher watcher{nullptr};
  TppPrintPreview* form = nullptr;
};

using GrowingPreview = OutlinePreview<TOutlineFixtureReport>;

// A double-click of the left button on the middle of the node's text, sent where Qt takes item
// clicks: the tree's viewport.
void DoubleClickNode(TTreeView* aTree, TTreeNode* aNode) {
  auto* tree = dynamic_cast<QTreeWidget*>(aTree->Widget());
  ASSERT_NE(tree, nullptr);
  const TRect rect = aNode->DisplayRect(true);
  ASSERT_GT(rect.Right, rect.Left);
  const QPointF at((rect.Left + rect.Right) / 2.0, (rect.Top + rect.Bottom) / 2.0);
  QWidget* viewport = tree->viewport();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
  }
  TestKit::ProcessMessages();
}

GrowingPreview* NewGrowingPreview() {
  auto* h = new GrowingPreview(8);
  h->report.Fill = AddGrowingOutline;
  return h;
}

}  // namespace

TEST(OutlineViewer, TheTreeEndsWithMoreUntilTheOutlineIsComplete) {
  std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
  h->Open();
  TppPreview* preview = h->Preview();
  // The first page carries an outline: the panel shows it, every item open.
  ASSERT_TRUE(preview->LeftPanel()->Visible());
  ASSERT_TRUE(h->Outline()->Visible());
  EXPECT_EQ(h->TopItems(), "[Main][][...more...]");
  EXPECT_EQ(h->Outline()->NodeCount(), 3);
  ASSERT_NE(h->Find("Page 1"), nullptr);
  EXPECT_TRUE(h->Find("G1")->Expanded());
  EXPECT_TRUE(h->Outline()->HotTrack());

  // The "...more..." and empty items have no page: choosing them stays on page 1.
  for (const char* text : {"...more...", ""}) {
    TTreeNode* item = nullptr;
    for (TTreeNode* top = h->Outline()->Items()->GetFirstNode(); top; top = top->GetNextSibling())
      if (top->Text() == text) item = top;
    ASSERT_NE(item, nullptr) << text;
    h->Outline()->SetSelected(item);
    EXPECT_EQ(h->Viewer()->GetAbsolutePageNo(), 1) << text;
  }
  h->Outline()->SetSelected(nullptr);

  // Page 7 brings a larger tree: rebuilt, still growing.
  h->Viewer()->GotoPage(7);
  TestKit::ProcessMessages();
  EXPECT_EQ(h->Outline()->NodeCount(), 10);
  EXPECT_EQ(h->TopItems(), "[Main][][...more...]");
  // Page 8 completes the same tree: "...more..." goes, the empty item stays.
  TestKit::Click(preview->NextButton());
  EXPECT_EQ(h->Viewer()->GetAbsolutePageNo(), 8);
  EXPECT_TRUE(h->Outline()->Completed());
  EXPECT_EQ(h->TopItems(), "[Main][]");
  EXPECT_TRUE(h->Outline()->HotTrack());
}

TEST(OutlineViewer, ChoosingAPageItemShowsItsPageAndPagingAwayClearsTheChoice) {
  std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
  h->Open();
  TppPreview* preview = h->Preview();
  h->Viewer()->GotoPage(6);
  TestKit::ProcessMessages();
  TTreeNode* page5 = h->Find("Page 5");
  ASSERT_NE(page5, nullptr);
  ASSERT_EQ(page5->Parent()->Text(), "G2");
  h->Outline()->SetSelected(page5);
  EXPECT_EQ(h->Viewer()->GetAbsolutePageNo(), 5);
  // Still page 5's item after the page arrived.
  EXPECT_EQ(h->Outline()->Selected(), page5);
  TestKit::Click(preview->NextButton());
  TestKit::Click(preview->NextButton());
  EXPECT_EQ(h->Viewer()->GetAbsolutePageNo(), 7);
  EXPECT_EQ(h->Outline()->Selected(), nullptr);

  // A press on an item's text goes to its page; beside the text it does not.
  TTreeNode* page3 = h->Find("Page 3");
  ASSERT_NE(page3, nullptr);
  const TRect text = page3->DisplayRect(true);
  ASSERT_GT(text.Right, text.Left);
  TestKit::MouseDown(h->Outline(), text.Right + 5, (text.Top + text.Bottom) / 2);
  TestKit::MouseUp(h->Outline(), text.Right + 5, (text.Top + text.Bottom) / 2);
  EXPECT_EQ(h->Viewer()->GetAbsolutePageNo(), 7);
  TestKit::MouseDown(h->Outline(), (text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2);
  TestKit::MouseUp(h->Outline(), (text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2);
  EXPECT_EQ(h->Viewer()->GetAbsolutePageNo(), 3);
}

TEST(OutlineViewer, HidingFromThePopupMenuSendsTheEventAndTheViewerTakesTheWidth) {
  std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
  h->Open();
  TppPreview* preview = h->Preview();
  auto* listener = new TVisibilityListener(h->form);
  h->Outline()->Communicator()->AddEventNotify(listener);
  TPopupMenu* menu = h->Outline()->OutlinePopupMenu();
  ASSERT_NE(menu, nullptr);
  // The page viewer offers the same menu, so that the outline can come back from the page.
  EXPECT_EQ(h->Viewer()->PopupMenu(), menu);
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Hide Outline");
  EXPECT_EQ(menu->Items()->Items(1)->Caption(), "Expand Outline");
  EXPECT_EQ(menu->Items()->Items(2)->Caption(), "Collapse Outline");
  const Integer narrow = h->Viewer()->Width();

  menu->Items()->Items(0)->Click();
  TestKit::ProcessMessages();
  EXPECT_EQ(listener->heard, std::vector<bool>{false});
  EXPECT_FALSE(h->Outline()->Visible());
  EXPECT_FALSE(preview->LeftPanel()->Visible());
  EXPECT_GT(h->Viewer()->Width(), narrow);
  EXPECT_FALSE(h->Viewer()->Suspended());
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Show Outline");
  EXPECT_FALSE(menu->Items()->Items(1)->Enabled());
  EXPECT_FALSE(menu->Items()->Items(2)->Enabled());

  menu->Items()->Items(0)->Click();
  TestKit::ProcessMessages();
  EXPECT_EQ(listener->heard, (std::vector<bool>{false, true}));
  EXPECT_TRUE(preview->LeftPanel()->Visible());
  EXPECT_EQ(h->Viewer()->Width(), narrow);

  // Collapse closes the report node's children; Expand opens everything again.
  menu->Items()->Items(2)->Click();
  EXPECT_TRUE(h->Find("Main")->Expanded());
  EXPECT_FALSE(h->Find("G1")->Expanded());
  menu->Items()->Items(1)->Click();
  EXPECT_TRUE(h->Find("G1")->Expanded());
}

TEST(OutlineViewer, ADoubleClickNeitherOpensNorClosesAnItem) {
  std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
  h->Open();
  TTreeNode* group = h->Find("G1");
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(group->Expanded());
  DoubleClickNode(h->Outline(), group);
  EXPECT_TRUE(group->Expanded());

  // The same double-click on a plain tree closes the item: the test would see a toggle.
  auto* plain = new TTreeView(h->form);
  plain->SetParent(h->form);
  TTreeNode* parent = plain->Items()->Add(nullptr, "G1");
  plain->Items()->AddChild(parent, "Page 1");
  parent->SetExpanded(true);
  TestKit::ProcessMessages();
  DoubleClickNode(plain, parent);
  EXPECT_FALSE(parent->Expanded());
}

TEST(OutlineViewer, AnOutlineOfOnlyTheNoOutlineNodeIsShownWithoutHotTracking) {
  OutlinePreview<TOutlineFixtureReport> h(2);
  h.report.Fill = [](TppPage& page, Integer) {
    auto* root = new TppOutlineNode(nullptr);
    root->SetNodeType(ntRoot);
    AddNode(root, "NoOutline: DrillDown not supported", ntNoOutline, -1);
    auto* command = new TppOutlineDrawCommand(nullptr);
    command->SetOutline(root);
    command->SetCompleted(true);
    page.AddDrawCommand(command);
  };
  h.Open();
  ASSERT_TRUE(h.Outline()->Visible());
  EXPECT_EQ(h.TopItems(), "[NoOutline: DrillDown not supported]");
  EXPECT_FALSE(h.Outline()->HotTrack());
  // The item has no page to go to.
  h.Outline()->SetSelected(h.Outline()->Items()->GetFirstNode());
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 1);
}

TEST(OutlineViewer, TheReportsSettingsDecideWhetherThePanelShows) {
  {
    // Outline switched off: pages with outlines never show the panel.
    std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
    h->report.OutlineSettings()->SetEnabled(false);
    h->Open();
    EXPECT_FALSE(h->Outline()->Visible());
    EXPECT_FALSE(h->Preview()->LeftPanel()->Visible());
    TestKit::Click(h->Preview()->NextButton());
    EXPECT_FALSE(h->Preview()->LeftPanel()->Visible());
  }
  {
    // Enabled but not to be shown.
    std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
    h->report.OutlineSettings()->SetVisible(false);
    h->Open();
    EXPECT_FALSE(h->Preview()->LeftPanel()->Visible());
  }
  {
    // A producer whose description knows no outline property: hidden whatever its pages carry.
    OutlinePreview<TFixtureReport> h(2);
    h.report.Fill = AddGrowingOutline;
    h.Open();
    EXPECT_FALSE(h.Outline()->Visible());
    EXPECT_FALSE(h.Preview()->LeftPanel()->Visible());
    EXPECT_FALSE(h.Preview()->OutlineAllowed());
  }
}

TEST(OutlineViewer, FreeingTheEmbeddedCommunicatorIsRefused) {
  std::unique_ptr<GrowingPreview> h(NewGrowingPreview());
  h->Open();
  delete h->Outline()->Communicator();
  EXPECT_EQ(h->Outline()->Communicator(), nullptr);
  try {
    h->Outline()->SetOutlineVisible(false);
    ADD_FAILURE() << "no error";
  } catch (const EDozudoDeduzuvError& e) {
    EXPECT_EQ(e.Message(), "TppOutlineViewer.Notification: Do not try to free the embedded walkie talkie.");
  }
  EXPECT_TRUE(h->Outline()->Visible());
}
