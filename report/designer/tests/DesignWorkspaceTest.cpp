// The designer window's design page offscreen: the bands laid out with their dividers, the
// column bands, selection from outside and from the report tree, components made by a click
// with a palette button down, and the drags of the mouse (moving, sizing by a handle, a band's
// divider, the rubber band) and the arrow keys, all through the window's own input.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/HostDesignWindow.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/dialogs/FormatDialog.h"
#include "report/designer/dialogs/PositionDialog.h"
#include "report/designer/tests/DialogRun.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/docks/Toolbar.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DBText.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Field.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Records what the window publishes and vetoes new components when asked.
struct TWindowListener : TObject {
  std::vector<std::vector<TObject*>> Published;
  std::vector<TComponent*> Created;
  bool Refuse = false;
  // The event that raises, if any: "create" or "validate".
  std::string Raise;
  void SelectionChanged(TppDesignerSelectionList* aList) {
    std::vector<TObject*> items;
    for (int i = 0; i < aList->Count(); ++i) items.push_back(aList->Items(i));
    Published.push_back(items);
  }
  void CreateComponent(TObject*, TComponent* aComponent) {
    Created.push_back(aComponent);
    if (Raise == "create") throw Exception("The host refused to create it");
  }
  void ValidateComponent(TObject*, TComponent*, bool& aValid) {
    if (Raise == "validate") throw Exception("The host refused to validate it");
    aValid = !Refuse;
  }
};

// A host that offers a display format of its own and notes whom it was asked for.
struct TFormatsHost : TObject {
  TObject* AskedFor = nullptr;
  void GetFormats(TObject* Sender, TStrings* aFormats) {
    AskedFor = Sender;
    aFormats->Add(String("Whole pounds") + '\x01' + "#,0");
  }
};

// Runs a look from inside the window's tracking loop: a character posted behind the moves
// reaches the probe's edit only when the loop hands it on.
struct TLoopProbe : TObject {
  std::function<void()> Look;
  void KeyPress(TObject*, char&) {
    if (Look) Look();
  }
};

class DesignWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-design-workspace");
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    header_ = report_->FindBand(ppBandKindNo::Header);
    detail_ = report_->FindBand(ppBandKindNo::Detail);
    footer_ = report_->FindBand(ppBandKindNo::Footer);
    // Tops 0, 56 and 72 with 16-pixel dividers.
    header_->SetSpHeight(40);
    detail_->SetSpHeight(0);
    footer_->SetSpHeight(60);
  }
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
    if (!standardRegistered_) UnregisterStandardReportComponents();
  }
  TppDesignerWindow* Open() {
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->OnSelectionChanged = TppSetSelectionEvent(&listener_, &TWindowListener::SelectionChanged);
    window_->OnCreateComponent = TppComponentEvent(&listener_, &TWindowListener::CreateComponent);
    window_->OnValidateComponent = TppValidateComponentEvent(&listener_, &TWindowListener::ValidateComponent);
    window_->SetReport(report_);
    window_->Show();
    TestKit::ProcessMessages();
    return window_.get();
  }
  TppLabel* AddLabel(TppBand* aBand, const char* aName, Integer aLeft, Integer aTop, Integer aWidth = 40,
                     Integer aHeight = 16) {
    auto* label = new TppLabel(&owner_);
    label->SetName(aName);
    label->SetUserName(aName);
    label->SetAutoSize(false);
    label->SetBand(aBand);
    label->SetSpBounds(aLeft, aTop, aWidth, aHeight);
    return label;
  }
  // A palette button of the window's component bars by its class name.
  TppToolbarButton* PaletteButton(const String& aClassName) {
    auto* dock = dynamic_cast<TWinControl*>(window_->FindComponent("dckDesignTop"));
    for (int i = 0; dock && i < dock->ControlCount(); ++i)
      if (auto* button = dynamic_cast<TppToolbarButton*>(dock->Controls(i)->FindComponent(aClassName))) return button;
    return nullptr;
  }
  TppToolbarButton* SelectButton() { return PaletteButton("SelectObject"); }
  // A left-button drag on the workspace: the moves and the release wait in the queue and the
  // press starts the window's tracking loop, which reads them.
  void Drag(TControl* aPressed, TPoint aFrom, const std::vector<TPoint>& aMoves, TShiftState aShift = {}) {
    const HWND wnd = window_->Workspace()->Handle();
    for (const TPoint& p : aMoves) PostMessage(wnd, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.X, p.Y));
    PostMessage(wnd, WM_LBUTTONUP, 0, 0);
    TestKit::MouseDown(aPressed, aFrom.X, aFrom.Y, mbLeft, aShift);
    TestKit::ProcessMessages();
  }
  std::vector<TppComponent*> Selected() const { return window_->Design().Selection(); }

  bool standardRegistered_ = false;
  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* header_ = nullptr;
  TppBand* detail_ = nullptr;
  TppBand* footer_ = nullptr;
  TWindowListener listener_;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignWorkspaceTest, BandsAreStackedWithTheirDividersAndTheWorkspaceHoldsThemAll) {
  TppDesignerWindow* w = Open();
  ASSERT_EQ(report_->BandCount(), 3);
  const Integer tops[] = {0, 56, 72};
  for (int i = 0; i < 3; ++i) {
    TppBand* band = report_->GetBand(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(band->GetSpTop(), tops[i]);
    auto* panel = dynamic_cast<TppDesignBand*>(band->DesignPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Top(), tops[i] + band->GetSpHeight());
    EXPECT_EQ(panel->Height(), 16);
    EXPECT_EQ(panel->Name(), band->Name());
    EXPECT_EQ(panel->Caption(), "  ^  " + band->GetDescription());
    ASSERT_NE(w->Design().BandRuler(band), nullptr);
    EXPECT_EQ(w->Design().BandRuler(band)->Height(), band->GetSpHeight());
  }
  EXPECT_EQ(w->Design().BottomLimit(), 132);
  EXPECT_EQ(w->Workspace()->Height(), 148);
  TStringList* heights = w->Workspace()->BandHeights();
  ASSERT_EQ(heights->Count(), 3);
  EXPECT_EQ(heights->Strings(0), "40");
  EXPECT_EQ(heights->Strings(1), "0");
  EXPECT_EQ(heights->Strings(2), "60");
  // The horizontal ruler spans the scroll range, an inch past the workspace, less 16.
  EXPECT_EQ(w->HorizontalRuler()->Width(), w->Workspace()->Width() + 96 - 16);
  // The zero-high detail band gives way to the header above it.
  EXPECT_EQ(w->Design().BandAt(48), header_);
  EXPECT_EQ(w->Design().BandAt(140), nullptr);
}

TEST_F(DesignWorkspaceTest, TwoColumnsBringTheColumnBandsAndOneColumnFreesThem) {
  TppDesignerWindow* w = Open();
  report_->SetColumns(2);
  TestKit::ProcessMessages();
  EXPECT_NE(report_->FindBand(ppBandKindNo::ColumnHeader), nullptr);
  EXPECT_NE(report_->FindBand(ppBandKindNo::ColumnFooter), nullptr);
  EXPECT_EQ(report_->BandCount(), 5);
  EXPECT_TRUE(w->Workspace()->Shading);
  EXPECT_EQ(w->Workspace()->BandHeights()->Count(), 5);
  // The new bands have their dividers in the stack.
  ASSERT_NE(report_->FindBand(ppBandKindNo::ColumnHeader)->DesignPanel(), nullptr);
  report_->SetColumns(1);
  TestKit::ProcessMessages();
  EXPECT_EQ(report_->FindBand(ppBandKindNo::ColumnHeader), nullptr);
  EXPECT_EQ(report_->FindBand(ppBandKindNo::ColumnFooter), nullptr);
  EXPECT_EQ(report_->BandCount(), 3);
  EXPECT_FALSE(w->Workspace()->Shading);
  EXPECT_EQ(w->Workspace()->Height(), 148);
}

TEST_F(DesignWorkspaceTest, SelectionFromOutsideReplacesADifferentListOnly) {
  TppLabel* one = AddLabel(header_, "Label1", 8, 8);
  TppLabel* two = AddLabel(footer_, "Label2", 8, 4);
  TppDesignerWindow* w = Open();
  TppDesignerSelectionList list;
  list.Add(one);
  list.Add(two);
  listener_.Published.clear();
  w->Design().SelectComponents(&list);
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{one, two}));
  EXPECT_EQ(w->Design().PrimaryComponent(), two);
  // What comes from outside is not echoed back.
  EXPECT_TRUE(listener_.Published.empty());
  // The same list again changes nothing.
  w->Design().SelectComponents(&list);
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{one, two}));
  TppDesignerSelectionList other;
  other.Add(two);
  w->Design().SelectComponents(&other);
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{two}));
  EXPECT_NE(w->Design().SizingHandles()->Handle(0)->Visible(), false);
  EXPECT_EQ(w->stbStatusBar->Panel(0)->Text(), "Object: Label2");

  // A band node of the report tree selects the band alone and publishes it.
  listener_.Published.clear();
  w->Design().ReportTreeObjectClick(footer_);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(w->Design().SelectedBand(), footer_);
  ASSERT_EQ(listener_.Published.size(), 1u);
  EXPECT_EQ(listener_.Published.back(), (std::vector<TObject*>{footer_}));
  EXPECT_EQ(w->stbStatusBar->Panel(0)->Text(), "Ready.");
}

TEST_F(DesignWorkspaceTest, AClickWithTheLabelButtonDownMakesALabelInTheNearestBand) {
  TppDesignerWindow* w = Open();
  TppToolbarButton* labelButton = PaletteButton("TppLabel");
  ASSERT_NE(labelButton, nullptr);
  TestKit::Click(labelButton);
  ASSERT_TRUE(labelButton->Down());
  // y 48 lies in the zero-high detail band's span: the header above takes the label.
  TestKit::Click(w->Workspace(), 30, 48);
  ASSERT_EQ(listener_.Created.size(), 1u);
  auto* label = dynamic_cast<TppLabel*>(listener_.Created.front());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Band(), header_);
  EXPECT_EQ(label->spLeft(), 30);
  // y 48 lies below the header's 40 pixels: the band keeps its component's top inside it.
  EXPECT_EQ(label->spTop(), 40);
  EXPECT_EQ(label->Font()->Name(), "Arial");
  EXPECT_EQ(label->Font()->Size(), 10);
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->Alignment(), taLeftJustify);
  EXPECT_EQ(label->Flags() & 1024, 0);
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{label}));
  EXPECT_TRUE(report_->Modified());
  EXPECT_FALSE(labelButton->Down());
  EXPECT_TRUE(SelectButton()->Down());
  auto* outline = dynamic_cast<TppReportTreeWindow*>(w->FindComponent("ReportOutline"));
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->GetSelectedObject(), label) << "the outline lists and shows it";

  // A data-aware component takes its band's pipeline.
  auto* pipeline = new TppRowsPipeline(&owner_);
  pipeline->SetName("plPay");
  report_->SetDataPipeline(pipeline);
  TppToolbarButton* textButton = PaletteButton("TppDBText");
  ASSERT_NE(textButton, nullptr);
  TestKit::Click(textButton);
  TestKit::Click(w->Workspace(), 30, 80);
  ASSERT_EQ(listener_.Created.size(), 2u);
  auto* text = dynamic_cast<TppDBText*>(listener_.Created.back());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Band(), footer_);
  EXPECT_EQ(text->DataPipeline(), footer_->GetDataPipeline());
  EXPECT_EQ(text->DataPipeline(), pipeline);

  // A subreport made by a click comes with its child report.
  TppToolbarButton* subReportButton = PaletteButton("TppSubReport");
  ASSERT_NE(subReportButton, nullptr);
  TestKit::Click(subReportButton);
  TestKit::Click(w->Workspace(), 30, 90);
  ASSERT_EQ(listener_.Created.size(), 3u);
  auto* sub = dynamic_cast<TppSubReport*>(listener_.Created.back());
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(sub->Report(), nullptr);
}

// A click near the page's right edge places the whole new component on the page: it ends at
// the printable width, never past it, whatever its class.
TEST_F(DesignWorkspaceTest, AClickNearTheRightEdgePlacesTheComponentWithinThePrintableWidth) {
  TppDesignerWindow* w = Open();
  const Integer printable = header_->GetSpWidth();
  ASSERT_EQ(w->Workspace()->Width(), printable + 1);
  const struct {
    const char* button;
    Integer x;
  } cases[] = {{"TppLabel", printable - 5}, {"TppLabel", printable}, {"TppShape", printable - 20}, {"TppLabel", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.x));
    TppToolbarButton* button = PaletteButton(c.button);
    ASSERT_NE(button, nullptr);
    TestKit::Click(button);
    const std::size_t made = listener_.Created.size();
    TestKit::Click(w->Workspace(), c.x, 10);
    ASSERT_EQ(listener_.Created.size(), made + 1);
    auto* component = dynamic_cast<TppComponent*>(listener_.Created.back());
    ASSERT_NE(component, nullptr);
    ASSERT_GT(component->spWidth(), 5);
    EXPECT_LE(component->mmLeft() + component->mmWidth(), header_->GetmmWidth());
    // Moved only as far as it must.
    EXPECT_EQ(component->spLeft(), std::min(c.x, printable - component->spWidth()));
    // Gone, with its handles, before the next click.
    delete component;
    listener_.Created.pop_back();
    TestKit::ProcessMessages();
  }
}

// Subreports made with the palette and a click get their report tabs at once, in the order of
// the report's subreports, depth first; the tab set shows from the second tab on.
TEST_F(DesignWorkspaceTest, SubreportsMadeInTheWorkspaceGetTheirTabsDepthFirst) {
  TppDesignerWindow* w = Open();
  ASSERT_FALSE(w->tbsReport->Visible());
  auto makeSubReport = [&](Integer y) -> TppCustomReport* {
    TestKit::Click(PaletteButton("TppSubReport"));
    TestKit::Click(w->Workspace(), 30, y);
    TestKit::ProcessMessages();
    auto* sub = listener_.Created.empty() ? nullptr : dynamic_cast<TppSubReport*>(listener_.Created.back());
    listener_.Created.clear();
    return sub ? sub->Report() : nullptr;
  };
  auto tabs = [&] {
    std::vector<TppCustomReport*> reports;
    for (Integer i = 0; i < w->tbsReport->Tabs()->Count(); ++i) reports.push_back(w->TabReport(i));
    return reports;
  };
  TppCustomReport* inFooter = makeSubReport(90);
  ASSERT_NE(inFooter, nullptr);
  EXPECT_EQ(tabs(), (std::vector<TppCustomReport*>{report_, inFooter}));
  EXPECT_TRUE(w->tbsReport->Visible());
  EXPECT_EQ(w->CurrentReport(), report_) << "the workspace stays on the report it was made in";

  // One inside the footer's subreport, then one in the main report's header above it.
  w->UpdateReport(inFooter);
  ASSERT_EQ(w->CurrentReport(), inFooter);
  TppCustomReport* nested = makeSubReport(60);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(tabs(), (std::vector<TppCustomReport*>{report_, inFooter, nested}));
  EXPECT_EQ(w->tbsReport->TabIndex(), 1);
  w->UpdateReport(report_);
  TppCustomReport* inHeader = makeSubReport(10);
  ASSERT_NE(inHeader, nullptr);
  EXPECT_EQ(tabs(), (std::vector<TppCustomReport*>{report_, inHeader, inFooter, nested}));
  EXPECT_EQ(w->tbsReport->TabIndex(), 0);
}

TEST_F(DesignWorkspaceTest, ARefusedComponentIsFreedAndAFrameInstanceGetsNone) {
  TppDesignerWindow* w = Open();
  TppToolbarButton* labelButton = PaletteButton("TppLabel");
  ASSERT_NE(labelButton, nullptr);
  auto* outline = dynamic_cast<TppReportTreeWindow*>(w->FindComponent("ReportOutline"));
  ASSERT_NE(outline, nullptr);
  listener_.Refuse = true;
  TestKit::Click(labelButton);
  const int components = owner_.ComponentCount();
  const int nodes = outline->ObjectTree()->Items()->Count();
  TestKit::Click(w->Workspace(), 30, 10);
  ASSERT_EQ(listener_.Created.size(), 1u);  // made, offered, refused
  EXPECT_EQ(owner_.ComponentCount(), components);
  EXPECT_EQ(header_->GetObjectCount(), 0);
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(SelectButton()->Down());
  EXPECT_EQ(outline->ObjectTree()->Items()->Count(), nodes) << "the outline keeps no node of it";

  // The Report's owner an inline frame instance: the warning, and nothing made.
  listener_.Refuse = false;
  listener_.Created.clear();
  owner_.SetInline(true);
  TestKit::Click(labelButton);
  std::vector<String> messages;
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
    });
    TestKit::Click(w->Workspace(), 30, 10);
  }
  owner_.SetInline(false);
  EXPECT_EQ(messages, (std::vector<String>{"New components cannot be added to frame instances."}));
  EXPECT_TRUE(listener_.Created.empty());
  EXPECT_EQ(header_->GetObjectCount(), 0);
}

// A host event that raises undoes the creation: the user sees the message, and the band, the
// report's components, the outline, the selection and the modified mark are as they were.
TEST_F(DesignWorkspaceTest, AComponentWhoseHostEventRaisesIsTakenBack) {
  struct TCase {
    const char* raise;
    const char* message;
  };
  const TCase cases[] = {{"create", "The host refused to create it."}, {"validate", "The host refused to validate it."}};
  TppDesignerWindow* w = Open();
  auto* outline = dynamic_cast<TppReportTreeWindow*>(w->FindComponent("ReportOutline"));
  ASSERT_NE(outline, nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.raise);
    for (const char* className : {"TppLabel", "TppSubReport"}) {
      SCOPED_TRACE(className);
      listener_.Raise = c.raise;
      listener_.Created.clear();
      report_->SetModified(false);
      TestKit::Click(PaletteButton(className));
      const int components = owner_.ComponentCount();
      const int nodes = outline->ObjectTree()->Items()->Count();
      std::vector<String> messages;
      {
        TModalResponderScope responder([&](TModalRequest& r) {
          if (r.Kind == mkMessage) messages.push_back(r.Text);
        });
        TestKit::Click(w->Workspace(), 30, 10);
        TestKit::ProcessMessages();
      }
      EXPECT_EQ(messages, (std::vector<String>{c.message}));
      ASSERT_EQ(listener_.Created.size(), 1u);
      EXPECT_EQ(header_->GetObjectCount(), 0);
      EXPECT_EQ(owner_.ComponentCount(), components);
      EXPECT_TRUE(Selected().empty());
      EXPECT_FALSE(report_->Modified());
      EXPECT_TRUE(SelectButton()->Down());
      EXPECT_EQ(outline->ObjectTree()->Items()->Count(), nodes) << "the outline keeps no node of it";
    }
  }
  // The same click without the failure makes the component.
  listener_.Raise.clear();
  TestKit::Click(PaletteButton("TppLabel"));
  TestKit::Click(w->Workspace(), 30, 10);
  EXPECT_EQ(header_->GetObjectCount(), 1);
  EXPECT_EQ(Selected().size(), 1u);
}

TEST_F(DesignWorkspaceTest, DraggingALabelMovesItAndSnapsItToTheBandsGrid) {
  TppLabel* label = AddLabel(footer_, "Label1", 8, 8, 40, 8);
  TppDesignerWindow* w = Open();
  TControl* control = label->DesignControl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->BoundsRect(), Bounds(8, 80, 40, 8));
  // Held at (20, 4), clear of the handles at its corners, and dragged 11 right and 3 down:
  // footer-relative top 11.
  Drag(control, Point(20, 4), {Point(35, 86), Point(39, 87)});
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{label}));
  EXPECT_EQ(label->spLeft(), 19);
  EXPECT_EQ(label->spTop(), 11);
  EXPECT_EQ(label->Band(), footer_);
  EXPECT_TRUE(report_->Modified());
  // With the grid: 3 past a line of the footer (top 72) snaps back, 5 past moves on.
  w->SnapToGrid = true;
  Drag(control, Point(20, 4), {Point(20 + 27, 4 + 72 + 16 + 3)});
  EXPECT_EQ(label->spLeft(), 24);  // 27 is 3 past 24
  EXPECT_EQ(label->spTop(), 16);
  Drag(control, Point(20, 4), {Point(20 + 29, 4 + 72 + 16 + 5)});
  EXPECT_EQ(label->spLeft(), 32);
  EXPECT_EQ(label->spTop(), 24);
  // Dragged up into the header: it changes band, and stops at the workspace's top.
  Drag(control, Point(20, 4), {Point(20 + 3, 4 - 40)});
  EXPECT_EQ(label->Band(), header_);
  EXPECT_EQ(label->spTop(), 0);
  EXPECT_EQ(footer_->GetObjectCount(), 0);
}

TEST_F(DesignWorkspaceTest, ShiftClickAddsAndTheSecondFollowsTheFirstsDisplacement) {
  TppLabel* one = AddLabel(header_, "Label1", 8, 8);
  TppLabel* two = AddLabel(header_, "Label2", 80, 20);
  Open();
  Drag(one->DesignControl(), Point(20, 8), {});
  Drag(two->DesignControl(), Point(20, 8), {}, {ssShift});
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{one, two}));
  Drag(one->DesignControl(), Point(20, 8), {Point(38, 16)});
  EXPECT_EQ(one->spLeft(), 18);
  EXPECT_EQ(one->spTop(), 8);
  EXPECT_EQ(two->spLeft(), 90);
  EXPECT_EQ(two->spTop(), 20);
}

TEST_F(DesignWorkspaceTest, ARubberBandSelectsWhatItTouchesOrTogglesWithShift) {
  TppLabel* a = AddLabel(header_, "A", 8, 8, 20, 10);
  TppLabel* b = AddLabel(header_, "B", 40, 8, 20, 10);
  TppLabel* c = AddLabel(header_, "C", 72, 8, 20, 10);
  TppDesignerWindow* w = Open();
  w->Design().ReportTreeObjectClick(b);
  ASSERT_EQ(Selected(), (std::vector<TppComponent*>{b}));
  Drag(w->Workspace(), Point(2, 2), {Point(50, 20), Point(100, 30)});
  EXPECT_EQ(Selected().size(), 3u);
  w->Design().ReportTreeObjectClick(b);
  Drag(w->Workspace(), Point(2, 2), {Point(100, 30)}, {ssShift});
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{a, c}));
  EXPECT_EQ(w->stbStatusBar->Panel(0)->Text(), "Objects: 2");
  // A plain click on the empty workspace clears the selection.
  Drag(w->Workspace(), Point(200, 35), {});
  EXPECT_TRUE(Selected().empty());
}

TEST_F(DesignWorkspaceTest, TheBottomHandleDraggedAboveTheTopFlips) {
  TppLabel* label = AddLabel(header_, "Label1", 8, 20, 40, 10);
  TppDesignerWindow* w = Open();
  w->Design().ReportTreeObjectClick(label);
  TControl* handle = w->Design().SizingHandles()->Handle(6);
  ASSERT_TRUE(handle->Visible());
  // The bottom middle handle to 10 px above the label's top (20).
  Drag(handle, Point(2, 2), {Point(28, 15), Point(28, 10)});
  EXPECT_EQ(label->spTop(), 10);
  EXPECT_EQ(label->spHeight(), 11);
  EXPECT_EQ(label->spLeft(), 8);
  EXPECT_EQ(label->spWidth(), 40);
}

TEST_F(DesignWorkspaceTest, ADividerDraggedUpStopsBelowTheLowestComponent) {
  AddLabel(footer_, "Label1", 8, 4, 40, 10);  // bottom 14 in the footer
  TppDesignerWindow* w = Open();
  TControl* divider = footer_->DesignPanel();
  ASSERT_EQ(divider->Top(), 132);
  Drag(divider, Point(20, 3), {Point(20, 90), Point(20, 60)});
  EXPECT_EQ(footer_->GetSpHeight(), 14);
  EXPECT_EQ(divider->Top(), 72 + 14);
  EXPECT_EQ(w->Workspace()->Height(), 72 + 14 + 16);
  // Without components the divider stops at the band's own top (the divider above).
  TControl* headerDivider = header_->DesignPanel();
  Drag(headerDivider, Point(20, 3), {Point(20, 10), Point(20, -30)});
  EXPECT_EQ(header_->GetSpHeight(), 0);
  EXPECT_EQ(footer_->GetSpTop(), 16 + 16);
}

TEST_F(DesignWorkspaceTest, ArrowKeysWithCtrlMoveAndWithShiftSizeByOnePixel) {
  TppLabel* label = AddLabel(header_, "Label1", 8, 20, 40, 2);
  TppDesignerWindow* w = Open();
  w->Design().ReportTreeObjectClick(label);
  struct Case {
    Word Key;
    TShiftState Shift;
    TRect Expected;
  };
  const std::vector<Case> cases{
      {VK_RIGHT, {ssCtrl}, Bounds(9, 20, 40, 2)}, {VK_RIGHT, {ssCtrl}, Bounds(10, 20, 40, 2)},
      {VK_RIGHT, {ssCtrl}, Bounds(11, 20, 40, 2)}, {VK_DOWN, {ssCtrl}, Bounds(11, 21, 40, 2)},
      {VK_UP, {ssShift}, Bounds(11, 21, 40, 1)},   {VK_UP, {ssShift}, Bounds(11, 21, 40, 1)},  // never below 1
      {VK_RIGHT, {ssShift}, Bounds(11, 21, 41, 1)},
  };
  for (const Case& c : cases) {
    Word key = c.Key;
    w->FormKeyDown(w, key, c.Shift);
    EXPECT_EQ(Bounds(label->spLeft(), label->spTop(), label->spWidth(), label->spHeight()), c.Expected);
  }
  EXPECT_EQ(label->DesignControl()->BoundsRect(), Bounds(11, 21, 41, 1));
}

TEST_F(DesignWorkspaceTest, FieldsDroppedFromTheDataTreeAreLaidOutWhereTheyFallAndSelected) {
  // The plain layout, whatever another suite installed.
  const TppLayoutFactory* installed = ppLayoutFactory();
  TppLayoutFactory plain;
  ppSetLayoutFactory(&plain);
  auto* pipeline = new TppRowsPipeline(&owner_);
  pipeline->SetName("plPay");
  pipeline->SetUserName("plPay");
  pipeline->SetAutoCreateFields(false);
  std::vector<TppField*> fields;
  for (const char* alias : {"A", "B"}) {
    auto* field = new TppField(&owner_);
    field->SetFieldName(alias);
    field->SetFieldAlias(alias);
    field->SetDataType(dtString);
    field->SetDisplayWidth(4);
    pipeline->AddField(field);
    fields.push_back(field);
  }
  report_->SetDataPipeline(pipeline);
  TppLabel* target = AddLabel(footer_, "Label1", 8, 4);
  TppDesignerWindow* w = Open();
  auto* tree = dynamic_cast<TppDataTreeWindow*>(w->FindComponent("DataTree"));
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->Report(), report_);
  tree->Refresh();
  tree->LayoutType = 1;
  tree->CreateLabels = tree->CreateFields = true;
  tree->ListView()->ClearSelection();
  for (TppField* field : {fields[1], fields[0]}) tree->ListView()->FindItem(field)->SetSelected(true);

  // Accepted over a band (the zero-high detail's span counts as the header's), not below the
  // last divider and not from anything but the data tree.
  bool accept = false;
  w->Design().WorkspaceDragOver(w->Workspace(), tree, 10, 48, dsDragMove, accept);
  EXPECT_TRUE(accept);
  w->Design().WorkspaceDragOver(w->Workspace(), tree, 10, 140, dsDragMove, accept);
  EXPECT_FALSE(accept);
  w->Design().WorkspaceDragOver(w->Workspace(), w, 10, 48, dsDragMove, accept);
  EXPECT_FALSE(accept);

  // Dropped on the footer's label 4 right and 6 down of its corner: footer point (12, 10).
  listener_.Published.clear();
  w->Design().WorkspaceDragDrop(target->DesignControl(), tree, 4, 6);
  const std::vector<TppComponent*> made = Selected();
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(listener_.Created, std::vector<TComponent*>(made.begin(), made.end()));
  for (TppComponent* c : made) EXPECT_EQ(c->Band(), footer_);
  EXPECT_EQ(made[0]->StoredCaption(), "B");
  EXPECT_EQ(made[1]->DataField(), "B");
  EXPECT_EQ(made[2]->StoredCaption(), "A");
  EXPECT_EQ(made[0]->spLeft(), 12);
  EXPECT_EQ(made[0]->spTop(), 10);
  EXPECT_GT(made[1]->spTop(), 10);
  // One publication, after the whole drop, with all four.
  ASSERT_EQ(listener_.Published.size(), 1u);
  EXPECT_EQ(listener_.Published.back().size(), 4u);
  EXPECT_TRUE(report_->Modified());

  // Into a frame instance's report: the warning, and nothing made.
  const int before = footer_->GetObjectCount();
  owner_.SetInline(true);
  std::vector<String> messages;
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
    });
    w->Design().WorkspaceDragDrop(w->Workspace(), tree, 10, 80);
  }
  owner_.SetInline(false);
  EXPECT_EQ(messages, (std::vector<String>{"New components cannot be added to frame instances."}));
  EXPECT_EQ(footer_->GetObjectCount(), before);
  ppSetLayoutFactory(installed);
}

// Fields dropped from the data tree are offered to the host as a palette click offers its
// component: a raising create or validate event takes back all the drop made, a refusal frees
// the refused ones, and a drop the host takes is selected and marks the layout modified.
TEST_F(DesignWorkspaceTest, FieldsDroppedFromTheDataTreeAreOfferedToTheHostAndTakenBackWhenItRaises) {
  const TppLayoutFactory* installed = ppLayoutFactory();
  TppLayoutFactory plain;
  ppSetLayoutFactory(&plain);
  auto* pipeline = new TppRowsPipeline(&owner_);
  pipeline->SetName("plPay");
  pipeline->SetUserName("plPay");
  pipeline->SetAutoCreateFields(false);
  std::vector<TppField*> fields;
  for (const char* alias : {"A", "B", "C"}) {
    auto* field = new TppField(&owner_);
    field->SetFieldName(alias);
    field->SetFieldAlias(alias);
    field->SetDataType(dtString);
    field->SetDisplayWidth(4);
    pipeline->AddField(field);
    fields.push_back(field);
  }
  report_->SetDataPipeline(pipeline);
  TppDesignerWindow* w = Open();
  auto* tree = dynamic_cast<TppDataTreeWindow*>(w->FindComponent("DataTree"));
  ASSERT_NE(tree, nullptr);
  auto* outline = dynamic_cast<TppReportTreeWindow*>(w->FindComponent("ReportOutline"));
  ASSERT_NE(outline, nullptr);
  tree->Refresh();
  tree->LayoutType = 1;
  tree->CreateLabels = tree->CreateFields = true;
  tree->ListView()->ClearSelection();
  for (TppField* field : fields) tree->ListView()->FindItem(field)->SetSelected(true);

  struct TCase {
    const char* raise;
    bool refuse;
    std::size_t offered;  // components the create event saw
  };
  const TCase cases[] = {{"create", false, 1}, {"validate", false, 1}, {"", true, 6}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.raise) + (c.refuse ? "refuse" : ""));
    listener_.Raise = c.raise;
    listener_.Refuse = c.refuse;
    listener_.Created.clear();
    report_->SetModified(false);
    const int components = owner_.ComponentCount();
    const int nodes = outline->ObjectTree()->Items()->Count();
    if (*c.raise) {
      EXPECT_THROW(w->Design().WorkspaceDragDrop(w->Workspace(), tree, 10, 80), Exception);
    } else {
      w->Design().WorkspaceDragDrop(w->Workspace(), tree, 10, 80);
    }
    TestKit::ProcessMessages();
    EXPECT_EQ(listener_.Created.size(), c.offered);
    EXPECT_EQ(footer_->GetObjectCount(), 0);
    EXPECT_EQ(owner_.ComponentCount(), components);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(report_->Modified());
    EXPECT_EQ(outline->ObjectTree()->Items()->Count(), nodes) << "the outline keeps no node of them";
  }
  // Taken: a label and a field per field, selected, and the layout modified.
  listener_.Raise.clear();
  listener_.Refuse = false;
  listener_.Created.clear();
  w->Design().WorkspaceDragDrop(w->Workspace(), tree, 10, 80);
  EXPECT_EQ(listener_.Created.size(), 6u);
  EXPECT_EQ(footer_->GetObjectCount(), 6);
  EXPECT_EQ(Selected().size(), 6u);
  EXPECT_TRUE(report_->Modified());
  ppSetLayoutFactory(installed);
}

TEST_F(DesignWorkspaceTest, TheReportOutlineShowsTheFirstSelectedComponent) {
  TppLabel* a = AddLabel(header_, "A", 8, 8, 20, 10);
  TppLabel* b = AddLabel(header_, "B", 40, 8, 20, 10);
  TppDesignerWindow* w = Open();
  auto* outline = dynamic_cast<TppReportTreeWindow*>(w->FindComponent("ReportOutline"));
  ASSERT_NE(outline, nullptr);
  // The window gave it the report.
  ASSERT_EQ(outline->Report(), report_);
  Drag(b->DesignControl(), Point(5, 5), {});
  EXPECT_EQ(outline->GetSelectedObject(), b);
  Drag(a->DesignControl(), Point(5, 5), {}, {ssShift});
  EXPECT_EQ(outline->GetSelectedObject(), b);
  // A selection from outside shows there as well.
  TppDesignerSelectionList list;
  list.Add(a);
  w->Design().SelectComponents(&list);
  EXPECT_EQ(outline->GetSelectedObject(), a);
}

TEST_F(DesignWorkspaceTest, DeleteTakesTheSelectionAwayForUndelete) {
  AddLabel(header_, "Label1", 8, 8);
  TppDesignerWindow* w = Open();
  Drag(header_->GetObject(0)->DesignControl(), Point(5, 5), {});
  ASSERT_EQ(Selected().size(), 1u);
  TestKit::Focus(w->HiddenEdit());
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(header_->GetObjectCount(), 0);
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(w->HasState(TppDesignerState::UndeleteAvailable));
  EXPECT_TRUE(report_->Modified());
  w->Edit().Undelete();
  ASSERT_EQ(header_->GetObjectCount(), 1);
  EXPECT_EQ(header_->GetObject(0)->UserName(), "Label1");
  EXPECT_EQ(header_->GetObject(0)->spLeft(), 8);
}

TEST_F(DesignWorkspaceTest, AltAndAKeyOpenTheMenuOfAHostedWindow) {
  TppDesignWindow host(nullptr);
  // The host owns and frees it.
  auto* w = new TppDesignerWindow(&host);
  w->AfterConstruction();
  ASSERT_TRUE(w->Hosted());
  w->SetReport(report_);
  w->Show();
  TestKit::ProcessMessages();
  ASSERT_NE(w->MenuBar(), nullptr);
  // Opening the File menu readies its items: Open is enabled for a layout kept in a file.
  w->MenuItemNamed("mniFileOpen")->SetEnabled(false);
  Word key = 'F';
  w->FormKeyDown(w, key, {ssAlt});
  EXPECT_EQ(key, 0);
  TestKit::ProcessMessages();
  EXPECT_TRUE(w->MenuItemNamed("mniFileOpen")->Enabled());
  // A key no menu has stays for whoever comes next.
  key = 'Q';
  w->FormKeyDown(w, key, {ssAlt});
  EXPECT_EQ(key, 'Q');
}

TEST_F(DesignWorkspaceTest, TheRubberBandIsInvertedOnTheWorkspaceAndLeavesNoTrace) {
  TppDesignerWindow* w = Open();
  w->Workspace()->SetDisplayGrid(false);
  w->Workspace()->Repaint();
  TestKit::ProcessMessages();
  const QImage before = w->Workspace()->BackingImage()->copy();
  TForm probeForm(nullptr);
  probeForm.CreateNew();
  auto* probeEdit = new TEdit(&probeForm);
  probeEdit->SetParent(&probeForm);
  TLoopProbe probe;
  probeEdit->OnKeyPress = TKeyPressEvent(&probe, &TLoopProbe::KeyPress);
  QImage during;
  probe.Look = [&] { during = w->Workspace()->BackingImage()->copy(); };
  const HWND wnd = w->Workspace()->Handle();
  for (const TPoint& p : {Point(30, 20), Point(60, 30)}) PostMessage(wnd, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.X, p.Y));
  PostMessage(probeEdit->Handle(), WM_CHAR, 'x', 0);
  PostMessage(wnd, WM_LBUTTONUP, 0, 0);
  TestKit::MouseDown(w->Workspace(), 4, 4);
  TestKit::ProcessMessages();
  ASSERT_FALSE(during.isNull()) << "the probe ran inside the drag";
  // From (4, 4) to (60, 30): only the border's pixels changed, at least half of them (dots).
  int changed = 0, border = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      const bool onBorder = ((x == 4 || x == 60) && y >= 4 && y <= 30) || ((y == 4 || y == 30) && x >= 4 && x <= 60);
      const bool differs = during.pixel(x, y) != before.pixel(x, y);
      border += onBorder;
      if (differs) {
        EXPECT_TRUE(onBorder) << x << ", " << y;
        ++changed;
      }
    }
  EXPECT_GE(changed * 2, border - 4);
  EXPECT_NE(during.pixel(4, 4), before.pixel(4, 4));
  EXPECT_EQ(w->Workspace()->BackingImage()->copy(), before) << "the release takes it away";
}

TEST_F(DesignWorkspaceTest, TheRulersAndTheHiddenEditFollowTheScroll) {
  footer_->SetSpHeight(600);
  TppDesignerWindow* w = Open();
  w->SetBounds(0, 0, 420, 320);
  TestKit::ProcessMessages();
  TppRuler* ruler = w->Design().BandRuler(footer_);
  const Integer rulerTop = ruler->Top();
  w->sbxWorkspace->VertScrollBar()->SetPosition(50);
  w->sbxWorkspace->HorzScrollBar()->SetPosition(30);
  TestKit::ProcessMessages();
  ASSERT_EQ(w->Workspace()->Top(), -50);
  ASSERT_EQ(w->Workspace()->Left(), -30);
  EXPECT_EQ(ruler->Top(), rulerTop - 50);
  EXPECT_EQ(w->Design().BandRuler(header_)->Top(), -50);
  EXPECT_EQ(w->HorizontalRuler()->ScrollOffset(), 30);
  EXPECT_EQ(w->HiddenEdit()->Left(), 30);
  EXPECT_EQ(w->HiddenEdit()->Top(), 50);
  w->sbxWorkspace->VertScrollBar()->SetPosition(0);
  w->sbxWorkspace->HorzScrollBar()->SetPosition(0);
  TestKit::ProcessMessages();
  EXPECT_EQ(ruler->Top(), rulerTop);
  EXPECT_EQ(w->HorizontalRuler()->ScrollOffset(), 0);
  EXPECT_EQ(w->HiddenEdit()->Top(), 0);
}

TEST_F(DesignWorkspaceTest, TheHostsDisplayFormatsAreAskedForTheComponentWhoseMenuWasShown) {
  auto* text = new TppDBText(&owner_);
  text->SetName("DBText1");
  text->SetUserName("DBText1");
  text->SetBand(header_);
  text->SetSpBounds(8, 8, 60, 16);
  TppDesignerWindow* w = Open();
  TFormatsHost host;
  w->OnGetDisplayFormats = TppGetDisplayFormatsEvent(&host, &TFormatsHost::GetFormats);
  auto* menu = dynamic_cast<TppPopupMenu*>(text->DesignControl()->PopupMenu());
  ASSERT_NE(menu, nullptr);
  TMenuItem* command = menu->ItemByName("DisplayFormat");
  ASSERT_NE(command, nullptr);
  // A right click on the text, its format command chosen, the format dialog cancelled.
  std::vector<TModalKind> shown;
  std::vector<String> listed;
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      shown.push_back(r.Kind);
      if (r.Kind == mkMenu) r.Result = command->Command();
      if (auto* dialog = r.Kind == mkForm ? dynamic_cast<TppFormatDialog*>(r.Subject) : nullptr) {
        for (int i = 0; i < dialog->lbxDisplayFormats->Items()->Count(); ++i)
          listed.push_back(dialog->lbxDisplayFormats->Items()->Strings(i));
        dialog->SetModalResult(mrCancel);
      }
    });
    TestKit::Click(text->DesignControl(), 20, 8, mbRight);
    TestKit::ProcessMessages();
  }
  EXPECT_EQ(shown, (std::vector<TModalKind>{mkMenu, mkForm}));
  EXPECT_EQ(w->Design().PopupComponent(), text);
  EXPECT_EQ(host.AskedFor, text);
  EXPECT_EQ(listed, (std::vector<String>{String("Whole pounds") + '\x01' + "#,0"}));
}


// Position's OK and Apply move the selection's handles and the status bar with the component,
// as selecting it again would show them.
TEST_F(DesignWorkspaceTest, PositionMovesTheHandlesAndTheStatusBarWithTheComponent) {
  report_->SetUnits(utScreenPixels);
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "Apply, then Cancel" : "OK");
    TppLabel* label = AddLabel(footer_, apply ? "Label2" : "Label1", 8, 8, 40, 16);
    TppDesignerWindow* w = Open();
    const auto handles = [w] {
      std::vector<TRect> rects;
      for (int i = 0; i < 8; ++i) rects.push_back(w->Design().SizingHandles()->Handle(i)->BoundsRect());
      return rects;
    };
    const auto status = [w] {
      std::vector<String> texts;
      for (int i = 0; i < w->stbStatusBar->Panels()->Count(); ++i) texts.push_back(w->stbStatusBar->Panel(i)->Text());
      return texts;
    };
    Drag(label->DesignControl(), Point(20, 8), {});
    ASSERT_EQ(Selected(), (std::vector<TppComponent*>{label}));
    const std::vector<TRect> before = handles();
    const std::vector<String> statusBefore = status();
    auto* menu = dynamic_cast<TppPopupMenu*>(label->DesignControl()->PopupMenu());
    ASSERT_NE(menu, nullptr);
    TMenuItem* command = menu->ItemByName("Position");
    ASSERT_NE(command, nullptr);
    int shown = 0;
    {
      TModalResponderScope responder([&](TModalRequest& r) {
        if (r.Kind == mkMenu) r.Result = command->Command();
        auto* dialog = r.Kind == mkForm ? dynamic_cast<TppPositionDialog*>(r.Subject) : nullptr;
        if (!dialog) return;
        ++shown;
        TypeInto(dialog->Rows[TppPositionDialog::riLeft].Edit, "30");
        TypeInto(dialog->Rows[TppPositionDialog::riTop].Edit, "20");
        TestKit::Click(apply ? dialog->btnApply : dialog->btnOK);
        if (apply) TestKit::Click(dialog->btnCancel);
      });
      TestKit::Click(label->DesignControl(), 20, 8, mbRight);
      TestKit::ProcessMessages();
    }
    ASSERT_EQ(shown, 1) << "the Position dialog appeared";
    ASSERT_EQ(label->spLeft(), 30);
    ASSERT_EQ(label->spTop(), 20);
    const std::vector<TRect> after = handles();
    const std::vector<String> statusAfter = status();
    EXPECT_NE(after, before);
    EXPECT_NE(statusAfter, statusBefore);
    // Selected again, from elsewhere and back: what it shows then is what it showed at once.
    Drag(w->Workspace(), Point(300, 4), {});
    ASSERT_TRUE(Selected().empty());
    Drag(label->DesignControl(), Point(20, 8), {});
    ASSERT_EQ(Selected(), (std::vector<TppComponent*>{label}));
    EXPECT_EQ(handles(), after);
    EXPECT_EQ(status(), statusAfter);
    window_.reset();
    TestKit::ProcessMessages();
  }
}

}  // namespace
