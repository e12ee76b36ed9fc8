// The designer's list views and explorer on real reports and pipelines: the field list's
// column sorting, the object and calculation-order lists with drag reordering, scroll and
// header notifications of the window layer, the grippy picture, and the explorer's layout,
// states and in-place renaming.
#include "report/designer/ReportExplorer.h"

#include <gtest/gtest.h>

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/ClassImages.h"
#include "report/designer/ListBuilders.h"
#include "report/designer/TreeBuilders.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

std::string Captions(TListView* list) {
  std::string out;
  for (int i = 0; i < list->Items()->Count(); ++i) out += (i ? "," : "") + list->Items()->Item(i)->Caption();
  return out;
}

class TClickableList : public TppReportListView {
  KOVAR_CLASS(TClickableList, TppReportListView)
  using TppReportListView::TppReportListView;
  using TppReportListView::DragDrop;
};

class ListFixture : public ::testing::Test {
 protected:
  ListFixture() {
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 320, 240);
    list = new TClickableList(form.get());
    list->SetParent(form.get());
    list->SetBounds(0, 0, 300, 200);
    images = new TppClassImageList(form.get());
    list->SetClassImages(images);
    form->Show();
  }

  // Clicks the header of the column as the window layer reports it.
  void ClickColumn(int aColumn) {
    NMLISTVIEW notify;
    notify.hdr.code = LVN_COLUMNCLICK;
    notify.iSubItem = aColumn;
    list->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  }

  TComponent owner{nullptr};
  std::unique_ptr<TForm> form;
  TClickableList* list = nullptr;
  TppClassImageList* images = nullptr;
};

TEST_F(ListFixture, FieldListSortsByItsColumns) {
  auto* rows = new TppRowsPipeline(&owner);
  rows->SetUserName("customer");
  rows->SetAutoCreateFields(false);
  const struct {
    const char* alias;
    TppDataType type;
    Integer length;
  } fields[] = {{"Name", dtString, 30}, {"Id", dtInteger, 0}, {"City", dtString, 20}, {"Amount", dtDouble, 8}};
  for (const auto& f : fields) {
    auto* field = new TppField(&owner);
    field->SetFieldAlias(f.alias);
    field->SetDataType(f.type);
    field->SetFieldLength(f.length);
    rows->AddField(field);
  }
  TppFieldListBuilder builder(list);
  list->SetObject(rows);
  EXPECT_EQ(list->Title(), "Fields for customer");
  EXPECT_EQ(Captions(list), "Name,Id,City,Amount") << "pipeline order first";
  ASSERT_EQ(list->Items()->Item(1)->SubItems()->Count(), 1) << "no size without a length";
  EXPECT_EQ(list->Items()->Item(1)->SubItems()->Strings(0), "Integer");
  EXPECT_EQ(list->Items()->Item(3)->SubItems()->Strings(0), "Double");
  EXPECT_EQ(list->Items()->Item(0)->SubItems()->Strings(1), "30");
  EXPECT_EQ(list->Items()->Item(0)->ImageIndex(), images->ImageIndexOf("TppField"));

  struct Step {
    int Column;
    const char* Order;
    const char* Caption;
    int CaptionColumn;
  };
  const std::vector<Step> steps{
      {0, "Amount,City,Id,Name", "Name (a > z)", 0},
      {0, "Name,Id,City,Amount", "Name (z > a)", 0},
      {0, "Name,Id,City,Amount", "Name", 0},
      {2, "Id,Amount,City,Name", "Size (small > large)", 2},
      {2, "Name,City,Amount,Id", "Size (large > small)", 2},
      {0, "Name,Id,City,Amount", "Name", 0},
      // Ties between the two strings fall back to the captions, ascending both ways.
      {1, "Amount,Id,City,Name", "Type (a > z)", 1},
      {1, "City,Name,Id,Amount", "Type (z > a)", 1},
  };
  for (const Step& step : steps) {
    ClickColumn(step.Column);
    EXPECT_EQ(Captions(list), step.Order) << step.Caption;
    EXPECT_EQ(list->Column(step.CaptionColumn)->Caption(), step.Caption);
  }
  String keyword;
  builder.GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "TppField_Object;");
}

class ReportListFixture : public ListFixture {
 protected:
  ReportListFixture() {
    report = new TppReport(&owner);
    header = new TppHeaderBand(&owner);
    header->SetReport(report);
    detail = new TppDetailBand(&owner);
    detail->SetReport(report);
    for (const char* name : {"Zeta", "Alpha", "Mid"}) {
      auto* label = new TppLabel(&owner);
      label->SetUserName(name);
      label->SetBand(detail);
      labels.push_back(label);
    }
  }

  TListItem* ItemOf(TObject* aObject) { return list->FindItem(aObject); }

  void Drop(TObject* aSource, TObject* aTarget) {
    list->SetSelected(ItemOf(aSource));
    const TRect r = ItemOf(aTarget)->DisplayRect(drBounds);
    list->DragDrop(list, r.Left + 5, (r.Top + r.Bottom) / 2);
  }

  TppReport* report = nullptr;
  TppBand* header = nullptr;
  TppBand* detail = nullptr;
  std::vector<TppLabel*> labels;
};

TEST_F(ReportListFixture, ObjectListShowsBandsAndComponentsAndReordersByDrop) {
  TppObjectListBuilder builder(list);
  list->SetObject(report);
  EXPECT_EQ(Captions(list), header->Caption() < detail->Caption() ? header->Caption() + "," + detail->Caption()
                                                                   : detail->Caption() + "," + header->Caption());
  list->SetObject(detail);
  EXPECT_EQ(Captions(list), "Alpha,Mid,Zeta");
  EXPECT_EQ(list->Selected(), list->Items()->Item(0));

  list->SetAllowDragReorder(true);
  TestKit::ProcessMessages();
  Drop(labels[0], labels[2]);  // Zeta onto Mid
  EXPECT_EQ(detail->GetObject(2), labels[0]) << "moved to the target's index in its band";
  EXPECT_EQ(detail->GetObject(1), labels[2]);
  EXPECT_NE(ItemOf(labels[0]), nullptr) << "the list follows";
}

TEST_F(ReportListFixture, CalculationOrderListMovesAVariableByDrop) {
  std::vector<TppVariable*> variables;
  for (const char* name : {"First", "Second", "Third"}) {
    auto* variable = new TppVariable(&owner);
    variable->SetUserName(name);
    variable->SetBand(detail);
    variables.push_back(variable);
  }
  ASSERT_EQ(variables[2]->CalcOrder(), 2);
  TppVariableListBuilder builder(list);
  list->SetAllowDragReorder(true);
  list->SetObject(detail);
  EXPECT_EQ(Captions(list), "First,Second,Third");
  TestKit::ProcessMessages();
  Drop(variables[0], variables[2]);
  EXPECT_EQ(variables[0]->CalcOrder(), 2);
  EXPECT_EQ(Captions(list), "Second,Third,First");
}

TEST_F(ReportListFixture, ARightClickStartsNoDragAndNoMouseDown) {
  TppObjectListBuilder builder(list);
  list->SetAllowDragReorder(true);
  list->SetObject(detail);
  struct TDowns : TObject {
    int Count = 0;
    void Down(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Count; }
  } downs;
  list->OnMouseDown = TMouseEvent(&downs, &TDowns::Down);
  TestKit::ProcessMessages();
  const TRect r = list->Items()->Item(1)->DisplayRect(drBounds);
  TestKit::MouseDown(list, r.Left + 5, r.Top + 3, mbRight);
  EXPECT_EQ(downs.Count, 0);
  EXPECT_FALSE(list->Dragging());
  TestKit::MouseUp(list, r.Left + 5, r.Top + 3, mbRight);
  TestKit::MouseDown(list, r.Left + 5, r.Top + 3, mbLeft);
  EXPECT_EQ(downs.Count, 1);
  TestKit::MouseUp(list, r.Left + 5, r.Top + 3, mbLeft);
}

// Hears the list's scroll event.
class TScrollListener : public TppCommunicator {
  KOVAR_CLASS(TScrollListener, TppCommunicator)
  TScrollListener() : TppCommunicator(nullptr) { EventNotifies().Include(ciListViewScrolled); }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aSender, (void)aParams;
    if (aEventID == ciListViewScrolled) ++Heard;
  }
  int Heard = 0;
};

TEST_F(ListFixture, ScrollingAndColumnWidthsAreTold) {
  list->SetViewStyle(vsReport);
  for (const Integer width : {60, 40, 80}) static_cast<TListColumn*>(list->Columns()->Add())->SetWidth(width);
  for (int i = 0; i < 100; ++i) list->Items()->Add()->SetCaption("Row " + IntToStr(i));
  TScrollListener listener;
  list->AddScrollNotify(&listener);
  TestKit::ProcessMessages();
  auto* widget = static_cast<QTreeWidget*>(list->Widget());

  TestKit::MouseWheel(list, -120);
  TestKit::ProcessMessages();
  ASSERT_GT(widget->verticalScrollBar()->value(), 0) << "the wheel scrolled";
  EXPECT_EQ(listener.Heard, 1) << "once per wheel turn";
  widget->verticalScrollBar()->setValue(widget->verticalScrollBar()->value() + 3);
  EXPECT_EQ(listener.Heard, 2) << "once per scroll bar move";

  struct TResized : TObject {
    std::vector<TListColumn*> Columns;
    void Resized(TObject*, TListColumn* c) { Columns.push_back(c); }
  } resized;
  list->OnColumnResized = TppColumnResizedEvent(&resized, &TResized::Resized);
  widget->header()->resizeSection(1, 55);
  ASSERT_EQ(resized.Columns.size(), 1u);
  EXPECT_EQ(resized.Columns[0], list->Column(1));
  EXPECT_EQ(list->Column(1)->Width(), 55);
  list->RemoveScrollNotify(&listener);
}

TEST(GrippyBitmapTest, NineRaisedDotsOnButtonFace) {
  EnsureGuiApplication();
  std::unique_ptr<TBitmap> grippy = TppMetaBitmap::CreateBitmap<TppGrippyBitmap>();
  ASSERT_EQ(grippy->Width(), 12);
  ASSERT_EQ(grippy->Height(), 12);
  std::vector<std::pair<int, int>> white, black;
  for (int y : {2, 5, 8}) white.push_back({1, y}), black.push_back({2, y + 1});
  for (int y : {1, 4, 7}) white.push_back({4, y}), black.push_back({5, y + 1});
  for (int y : {2, 5, 8}) white.push_back({7, y}), black.push_back({8, y + 1});
  TCanvas* canvas = grippy->Canvas();
  int others = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const TColor pixel = canvas->Pixel(x, y);
      const bool isWhite = std::count(white.begin(), white.end(), std::make_pair(x, y)) > 0;
      const bool isBlack = std::count(black.begin(), black.end(), std::make_pair(x, y)) > 0;
      if (isWhite) EXPECT_EQ(pixel, clWhite) << x << "," << y;
      else if (isBlack) EXPECT_EQ(pixel, clBlack) << x << "," << y;
      else if (pixel != ColorToRGB(clBtnFace)) ++others;
    }
  EXPECT_EQ(others, 0);
}

// An explorer showing the object outline with the components of the selected node.
class TObjectExplorer : public TppCustomReportExplorer {
  KOVAR_CLASS(TObjectExplorer, TppCustomReportExplorer)
  TObjectExplorer(TWinControl* aParent, bool aTreeOnTop) : TppCustomReportExplorer(aParent, aTreeOnTop) {
    SetTreeBuilder(std::make_unique<TppReportObjectTreeBuilder>(TreeView()));
    SetListBuilder(std::make_unique<TppObjectListBuilder>(ListView()));
  }
};

class ExplorerFixture : public ReportListFixture {
 protected:
  ExplorerFixture() {
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 300, 400);
    form->SetBounds(0, 0, 320, 420);
    explorer = std::make_unique<TObjectExplorer>(panel, true);
    explorer->OnStatusMessage = TppStatusMessageEvent(&status, &TStatus::Message);
  }
  struct TStatus : TObject {
    std::vector<std::string> Messages;
    void Message(TObject*, const String& aText) { Messages.push_back(aText); }
  } status;
  TPanel* panel = nullptr;
  std::unique_ptr<TObjectExplorer> explorer;
};

TEST_F(ExplorerFixture, LayoutCaptionsAndStates) {
  TestKit::ProcessMessages();
  EXPECT_EQ(explorer->TreePanel()->Align(), alTop);
  EXPECT_EQ(explorer->TreePanel()->Height(), 200);
  EXPECT_EQ(explorer->TreeCaption()->Height(), 21);
  EXPECT_EQ(explorer->ListCaption()->Height(), 21);
  EXPECT_EQ(explorer->Splitter()->MinSize(), 40);
  EXPECT_EQ(explorer->Splitter()->Cursor(), crVSplit);
  EXPECT_EQ(explorer->Splitter()->Height(), 2);
  EXPECT_EQ(explorer->ListPanel()->Top(), 203);
  EXPECT_EQ(explorer->ListPanel()->Height(), 196) << "the list takes the rest of the bevelled panel";
  EXPECT_EQ(explorer->TreeView()->Parent(), explorer->TreePanel());
  EXPECT_EQ(explorer->ListView()->Parent(), explorer->ListPanel());
  explorer->SetShowCaptions(false);
  EXPECT_EQ(explorer->Splitter()->MinSize(), 20);
  EXPECT_FALSE(explorer->TreeCaption()->Visible());
  explorer->SetShowCaptions(true);

  explorer->TreeView()->SetAutoOpen(false);
  explorer->SetReport(report);
  explorer->TreeView()->SelectObject(detail);
  EXPECT_EQ(Captions(explorer->ListView()), "Alpha,Mid,Zeta") << "the list follows the tree";
  explorer->ListView()->SetSelected(explorer->ListView()->Items()->Item(2));
  explorer->SaveStates(2);
  explorer->ListView()->SetSelected(explorer->ListView()->Items()->Item(0));
  explorer->SaveStates(0);
  explorer->RestoreStates(2);
  EXPECT_EQ(explorer->ListView()->Selected()->Caption(), "Zeta");
  explorer->RestoreStates(0);
  EXPECT_EQ(explorer->ListView()->Selected()->Caption(), "Alpha");

  explorer->SetTreeCaption("Report Tree");
  explorer->RefreshAll();
  TestKit::ProcessMessages();
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path picture = program.parent_path() / "report-explorer.png";
  TestKit::SaveScreenshot(form.get(), picture.string());
  EXPECT_TRUE(std::filesystem::exists(picture));
}

TEST_F(ExplorerFixture, RenamingInPlaceChecksTheName) {
  explorer->TreeView()->SetAutoOpen(false);
  explorer->SetReport(report);
  TTreeNode* node = nullptr;
  ASSERT_TRUE(explorer->TreeView()->FindNode(labels[0], node));
  bool allow = false;
  explorer->TreeViewEditing(explorer->TreeView(), node, allow);
  EXPECT_TRUE(allow);
  TTreeNode* bandNode = nullptr;
  ASSERT_TRUE(explorer->TreeView()->FindNode(detail, bandNode));
  explorer->TreeViewEditing(explorer->TreeView(), bandNode, allow);
  EXPECT_FALSE(allow) << "bands are not renamed here";

  String text = "Alpha";
  explorer->TreeViewEdited(explorer->TreeView(), node, text);
  ASSERT_EQ(status.Messages.size(), 1u);
  EXPECT_EQ(status.Messages[0], "Alpha is not a unique identifier.");
  EXPECT_EQ(text, labels[0]->UserName());

  text = "1st";
  explorer->TreeViewEdited(explorer->TreeView(), node, text);
  ASSERT_EQ(status.Messages.size(), 2u);
  EXPECT_EQ(status.Messages[1], "1st is not a valid identifier.");
  EXPECT_EQ(text, labels[0]->UserName());

  text = "Omega";
  explorer->TreeViewEdited(explorer->TreeView(), node, text);
  EXPECT_EQ(status.Messages.size(), 2u);
  EXPECT_EQ(labels[0]->UserName(), "Omega");
}

}  // namespace
