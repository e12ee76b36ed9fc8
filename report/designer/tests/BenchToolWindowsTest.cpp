// The bench with the designer's two tool windows, wired as the designer window wires them:
// fields picked in the data tree window and dragged onto a band laid out there, the help of
// both windows reaching the designer's help event, their settings kept with the bench's, and
// pictures of both docked at the left.
// Text measures 5 pixels a character, as high as the font's point size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/toolwindows/AutoLayoutManager.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/tests/DesignerBench.h"
#include "report/engine/Band.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Field.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// With widths fixed here, the positions the drag test expects can be worked out by hand: the
// one-character label "C" is 5 wide at whatever font is set, and only the height follows the font,
// 12 for 12 points.
class TBenchMetrics : public IppWizardTextMetrics {
 public:
  Integer TextWidth(TFont*, const String& aText) override { return 5 * static_cast<Integer>(aText.size()); }
  Integer TextHeight(TFont* aFont, const String&) override { return aFont->Size(); }
};

// Keeps the sender of each help event in call order, so a test can compare both which controls
// asked and in what sequence.
struct THelpCalls : TObject {
  std::vector<TObject*> Views;
  void Help(TObject* Sender, String&, String&, bool& aCallHelp) {
    Views.push_back(Sender);
    aCallHelp = false;
  }
};

class BenchToolWindowsTest : public ::testing::Test {
 protected:
  // The setters keep pointers to members of this fixture, so the destructor has to take both back.
  BenchToolWindowsTest() : settings("kovar-benchtoolwindows") {
    EnsureGuiApplication();
    ppSetWizardTextMetrics(&metrics);
    ppSetLayoutFactory(&factory);
  }
  // Runs after the test body's locals, the benches among them, are gone, and before the members
  // are destroyed; without it the global factory and metrics would point at dead objects. The
  // factory goes back to the one found at the start, the metrics to none.
  ~BenchToolWindowsTest() override {
    ppSetLayoutFactory(previousFactory);
    ppSetWizardTextMetrics(nullptr);
  }

  // A bench whose report reads a pipeline of the fields A, B, C (4 characters wide each).
  std::unique_ptr<TppDesignerBench> MakeBench(TRect aBounds = TRect{0, 0, 640, 480}) {
    // The bench owns the pipeline and the fields made below, so they live only as long as the
    // bench returned here.
    std::unique_ptr<TppDesignerBench> bench = TppDesignerBench::Make();
    bench->SetBounds(aBounds.Left, aBounds.Top, aBounds.Width(), aBounds.Height());
    auto* pipeline = new TppRowsPipeline(bench.get());
    pipeline->SetName("plPay");
    pipeline->SetUserName("plPay");
    pipeline->SetAutoCreateFields(false);
    // A test may make a second bench; without this the list would hold six entries, the first
    // three pointing at fields that went with the first bench.
    fields.clear();
    for (const char* alias : {"A", "B", "C"}) {
      auto* field = new TppField(bench.get());
      field->SetFieldName(alias);
      field->SetFieldAlias(alias);
      field->SetDataType(dtString);
      field->SetDisplayWidth(4);
      pipeline->AddField(field);
      fields.push_back(field);
    }
    bench->BenchReport()->SetDataPipeline(pipeline);
    bench->Show();
    bench->ShowToolWindows();
    // Lets pending messages run, so that callers find the windows shown and laid out.
    TestKit::ProcessMessages();
    return bench;
  }

  // Each test gets a fixture of its own, hence a storage of its own, while two benches made within
  // one test share it. Declared first, it is also destroyed last.
  TPrivateSettingsStorage settings;
  TBenchMetrics metrics;
  // Initialised before the constructor's body installs the test's factory, so it holds the one to
  // put back.
  const TppLayoutFactory* previousFactory = ppLayoutFactory();
  TppLayoutFactory factory;
  // Filled by the latest MakeBench: 0 is A, 1 is B and 2 is C. The bench owns them.
  std::vector<TppField*> fields;
};

TEST_F(BenchToolWindowsTest, FieldsPickedAndDraggedOntoTheDetailBandAreLaidOutThereInPickingOrder) {
  std::unique_ptr<TppDesignerBench> bench = MakeBench();
  TppDataTreeWindow* window = bench->DataTreeWindow();
  EXPECT_EQ(window->DockedTo(), bench->DockLeft());
  EXPECT_EQ(bench->ReportTreeWindow()->DockedTo(), bench->DockLeft());
  EXPECT_TRUE(window->Showing());
  EXPECT_EQ(window->Report(), bench->BenchReport());
  EXPECT_EQ(bench->ReportTreeWindow()->Report(), bench->BenchReport());
  TppReportListView* list = window->ListView();
  ASSERT_EQ(list->Items()->Count(), 3);
  list->ClearSelection();
  // Picking C, A, B matches neither the list's order nor its reverse, so the comparison below
  // passes only if the picking order itself is kept.
  for (int index : {2, 0, 1}) list->FindItem(fields[static_cast<std::size_t>(index)])->SetSelected(true);
  ASSERT_EQ(list->SelCount(), 3);
  std::vector<TppField*> picked;
  window->DataExplorer()->GetSelectedFields(picked);
  ASSERT_EQ(picked, (std::vector<TppField*>{fields[2], fields[0], fields[1]}));

  TppBand* detail = bench->BenchReport()->FindBand(ppBandKindNo::Detail);
  Integer bandTop = 0;
  // Each band above the detail adds its own height and one divider, which gives the workspace y
  // where the detail starts; with no band above it the sum stays 0.
  for (int i = 0; i < bench->BenchReport()->BandCount() && bench->BenchReport()->GetBand(i) != detail; ++i)
    bandTop += bench->BenchReport()->GetBand(i)->GetSpHeight() + bench->Workspace()->DividerHeight();
  // From a picked item to (30, detail's top + 6) on the workspace.
  const TRect r = list->FindItem(fields[0])->DisplayRect(drBounds);
  const TPoint from{r.Left + 5, (r.Top + r.Bottom) / 2};

  // A drag shorter than 5 pixels makes nothing.
  TestKit::MouseDown(list, from.X, from.Y);
  TestKit::MouseMove(list, from.X + 3, from.Y);
  TestKit::MouseUp(list, from.X + 3, from.Y);
  EXPECT_FALSE(window->Dragging());
  EXPECT_TRUE(bench->Dropped.empty());
  // The next drag depends on this: had the press narrowed the selection to the pressed item A, two
  // components would be dropped instead of six.
  EXPECT_EQ(list->SelCount(), 3) << "the press kept the picks";

  TestKit::MouseDown(list, from.X, from.Y);
  // Ten pixels pass the threshold that the three above stayed under, so the drag has begun before
  // the pointer leaves the list.
  TestKit::MouseMove(list, from.X + 10, from.Y);
  ASSERT_TRUE(window->Dragging());
  TestKit::MouseMove(bench->Workspace(), 30, bandTop + 6);
  TestKit::MouseUp(bench->Workspace(), 30, bandTop + 6);
  EXPECT_FALSE(window->Dragging());
  // The pointer's way from the list's capture to the workspace may shift by the list's frame.
  const TPoint drop = bench->DropPoint;
  // Only these two checks allow for the shift; the later ones measure from the recorded drop
  // point, so they can be exact.
  EXPECT_LE(std::abs(drop.X - 30), 2);
  EXPECT_LE(std::abs(drop.Y - (bandTop + 6)), 2);
  // Settings loaded from a storage without them: a column, labels and fields, 12-point Arial,
  // no frames. Labels "C" 5 + 4 = 9 wide at the drop's x, fields beside them at x + 9 + 4.
  ASSERT_EQ(bench->Dropped.size(), 6u);
  // One letter per dropped component, a label and then its field for each pick: i = 2 is the label
  // captioned "A" at drop.X, i = 3 the field reading A at drop.X + 13. The size asserted above
  // keeps the index inside the string.
  const char* order = "CCAABB";
  Integer lastTop = -1;
  for (std::size_t i = 0; i < bench->Dropped.size(); ++i) {
    SCOPED_TRACE(i);
    TppComponent* c = bench->Dropped[i];
    EXPECT_EQ(c->Band(), detail);
    EXPECT_EQ(i % 2 == 0 ? c->StoredCaption() : c->DataField(), String(1, order[i]));
    EXPECT_EQ(c->spLeft(), drop.X + (i % 2 == 0 ? 0 : 13));
    EXPECT_EQ(c->Font()->Size(), 12);
    // Only labels are compared, each having to start lower than the one before; -1 lets the first
    // one sit at the band's very top.
    if (i % 2 == 0) {
      EXPECT_GT(c->spTop(), lastTop);
      lastTop = c->spTop();
    }
  }
  // A component's top counts from its band, the drop point from the workspace, hence the
  // subtraction: about 6 here, give or take the shift allowed above.
  EXPECT_EQ(bench->Dropped[0]->spTop(), drop.Y - bandTop);
}

TEST_F(BenchToolWindowsTest, HelpOfBothWindowsReachesTheDesignersHelpEvent) {
  std::unique_ptr<TppDesignerBench> bench = MakeBench();
  THelpCalls calls;
  bench->OnHelp = TppHelpEvent(&calls, &THelpCalls::Help);
  bench->DataTreeWindow()->ListView()->ShowHelp();
  bench->ReportTreeWindow()->ObjectTree()->ShowHelp();
  // The sender must be the control inside each window, not the window itself, in the order the two
  // calls were made.
  EXPECT_EQ(calls.Views, (std::vector<TObject*>{bench->DataTreeWindow()->ListView(),
                                                 bench->ReportTreeWindow()->ObjectTree()}));
}

TEST_F(BenchToolWindowsTest, TitlesTurnedOffStayOffInTheNextBench) {
  {
    // The inner scope destroys this bench before the next is made, so what the second shows can
    // only have come through the stored settings.
    std::unique_ptr<TppDesignerBench> bench = MakeBench();
    TMenuItem* titles = bench->ReportTreeWindow()->Popup()->Items()->Items(3);
    // The item is fetched by position; checking its name first stops the test if the menu's order
    // changes, before a different item is clicked.
    ASSERT_EQ(titles->Name(), "mniShowTitle");
    titles->Click();
    bench->DataTreeWindow()->LayoutType = 1;
  }
  std::unique_ptr<TppDesignerBench> bench = MakeBench();
  EXPECT_FALSE(bench->ReportTreeWindow()->TitleBarVisible());
  EXPECT_FALSE(bench->ReportTreeWindow()->ObjectCaption()->Visible());
  EXPECT_EQ(bench->DataTreeWindow()->LayoutType, 1);
}

TEST_F(BenchToolWindowsTest, PicturesOfBothWindowsDockedAndOfTheLayoutTab) {
  std::unique_ptr<TppDesignerBench> bench = MakeBench(TRect{0, 0, 800, 680});
  EXPECT_EQ(bench->DockLeft()->Left(), 0);
  // The page area starts exactly where the left dock ends, with neither gap nor overlap.
  EXPECT_EQ(bench->PageControl()->Left(), bench->DockLeft()->Width());
  auto* total = new TppLabel(bench.get());
  total->SetUserName("lblTotal");
  total->SetBand(bench->BenchReport()->FindBand(ppBandKindNo::Detail));
  auto* sub = new TppSubReport(bench.get());
  sub->SetUserName("Orders");
  sub->SetBand(bench->BenchReport()->FindBand(ppBandKindNo::Footer));
  sub->InitNewComponent();
  TppReportTreeWindow* reportTree = bench->ReportTreeWindow();
  reportTree->Refresh();
  reportTree->AddReportNode(sub->Report());
  reportTree->SelectObject(total);
  TppDataTreeWindow* dataTree = bench->DataTreeWindow();
  dataTree->ListView()->FindItem(fields[1])->SetSelected(true);
  TestKit::ProcessMessages();
  // Both panels must be on screen before the picture is taken, or the test stops here.
  ASSERT_TRUE(reportTree->OutlinePanel()->Showing());
  ASSERT_TRUE(reportTree->ObjectPanel()->Showing());
  // The link names the running executable, so the pictures land beside the test program whatever
  // the working directory is. It exists on Linux; elsewhere read_symlink throws and the test
  // fails.
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  TestKit::SaveScreenshot(bench.get(), (folder / "designer-tool-windows.png").string());

  bool allow = true;
  // The changing event is raised by hand ahead of the switch made in code. The handler's answer in
  // allow is not read back, so the page changes either way.
  dataTree->PageControl()->OnChanging.CallIfAssigned(dataTree->PageControl(), allow);
  dataTree->PageControl()->SetActivePageIndex(1);
  TestKit::ProcessMessages();
  // The layout tab needs its manager by now; without one the test ends before the second picture.
  // The pictures are for looking at: no pixels are compared, and only the second file's existence
  // is checked.
  ASSERT_NE(dataTree->Manager(), nullptr);
  TestKit::SaveScreenshot(bench.get(), (folder / "data-tree-layout.png").string());
  EXPECT_TRUE(std::filesystem::exists(folder / "data-tree-layout.png"));
}

}  // namespace
