// The designer's list views and explorer on real reports and pipelines: the field list's
// column sorting, the object and calculation-order lists with drag reordering, scroll and
// header notifications of the window layer, the grippy picture, and the explorer's layout,
// states and in-place renaming.
#include "report/designer/toolwindows/ReportExplorer.h"
#include "report/designer/toolwindows/DataExplorer.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/Colors.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/ResourceManager.h"

#include <unistd.h>

namespace {

// Joins the captions in displayed order, so one comparison checks both the order and the number of
// rows. An empty list gives an empty string.
std::string Captions(TListView* list) {
  std::string out;
  for (int i = 0; i < list->Items()->Count(); ++i) out += (i ? "," : "") + list->Items()->Item(i)->Caption();
  return out;
}

// The using declarations make the constructors and DragDrop callable from the tests, so a drop can
// be delivered straight to the list without playing out a mouse drag.
class TClickableList : public TppReportListView {
  KOVAR_CLASS(TClickableList, TppReportListView)
  using TppReportListView::TppReportListView;
  using TppReportListView::DragDrop;
};

// A shown form with one list view on it, the ground for every fixture here. The list and the class
// images are created with the form as owner and nothing here deletes them. The list gets its
// images before any builder fills it, so the tests can compare item picture indexes with
// ImageIndexOf.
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
    // The notification goes directly to the list through Perform, so the click needs no header
    // geometry or mouse position. The column travels in iSubItem, counted from zero: 0 is the
    // name, 1 the type and 2 the size.
    NMLISTVIEW notify;
    notify.hdr.code = LVN_COLUMNCLICK;
    notify.iSubItem = aColumn;
    list->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  }

  // Declared before the form, so it is destroyed after it: the views go first, and the report,
  // bands, fields and pipelines created on this owner outlive the lists that show them.
  TComponent owner{nullptr};
  std::unique_ptr<TForm> form;
  TClickableList* list = nullptr;
  TppClassImageList* images = nullptr;
};

// Fills a pipeline with four fields whose name, type and size orders all differ, then clicks
// headers in sequence. The sort state carries over from click to click, so the steps only hold in
// the order given.
TEST_F(ListFixture, FieldListSortsByItsColumns) {
  auto* rows = new TppRowsPipeline(&owner);
  rows->SetUserName("customer");
  rows->SetAutoCreateFields(false);
  // Id has length 0 and so gets only the type as a sub-item, while the other three have a second
  // one with their size. In the size order the missing size counts as the smallest: Id, Amount 8,
  // City 20, Name 30.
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
  // The builder is attached before SetObject, which is the call that fills the list through it. As
  // a local it is destroyed at the end of the test, before the fixture's form and list.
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
  // One column runs through ascending, descending and back to pipeline order with a plain caption.
  // The sixth step shows that this also holds across columns: after Size was sorted large to
  // small, a click on Name does not sort by name but brings back Name, Id, City, Amount. The next
  // click, on Type, starts ascending again.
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
  // Both the rows and the header text are checked after each click, because the caption is what
  // tells the user the current direction.
  for (const Step& step : steps) {
    ClickColumn(step.Column);
    EXPECT_EQ(Captions(list), step.Order) << step.Caption;
    EXPECT_EQ(list->Column(step.CaptionColumn)->Caption(), step.Caption);
  }
  String keyword;
  builder.GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "TppField_Object;");
}

// Adds a report with a header band and a detail band holding three labels. They enter the band as
// Zeta, Alpha, Mid, so labels[0] to labels[2] match the band indexes 0 to 2 at the start, while a
// list sorted by name shows Alpha, Mid, Zeta. The difference lets a test tell band position from
// row position.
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

  // Selects the source row, since the selection is what the list takes as the dragged item, and
  // then drops at a point inside the target's row: 5 pixels in and halfway down. The list is
  // passed as the drag source as well. Callers process messages first so that the row rectangles
  // are up to date.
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
  // The expected order is worked out from the captions themselves, so the test does not depend on
  // the wording of the band names, only on their being sorted.
  EXPECT_EQ(Captions(list), header->Caption() < detail->Caption() ? header->Caption() + "," + detail->Caption()
                                                                   : detail->Caption() + "," + header->Caption());
  list->SetObject(detail);
  EXPECT_EQ(Captions(list), "Alpha,Mid,Zeta");
  EXPECT_EQ(list->Selected(), list->Items()->Item(0));

  list->SetAllowDragReorder(true);
  TestKit::ProcessMessages();
  // By band index the labels are Zeta 0, Alpha 1, Mid 2. Zeta takes Mid's index 2 and the others
  // close up, giving Alpha 0, Mid 1, Zeta 2. The row positions of the sorted list play no part in
  // this.
  Drop(labels[0], labels[2]);  // Zeta onto Mid
  EXPECT_EQ(detail->GetObject(2), labels[0]) << "moved to the target's index in its band";
  EXPECT_EQ(detail->GetObject(1), labels[2]);
  EXPECT_NE(ItemOf(labels[0]), nullptr) << "the list follows";
}

// Unlike the object list, this one is ordered by calculation order and leaves out the labels that
// share the band. Dropping First (0) on Third (2) gives First order 2 and moves the others up, so
// the visible order changes to Second, Third, First.
TEST_F(ReportListFixture, CalculationOrderListMovesAVariableByDrop) {
  std::vector<TppVariable*> variables;
  for (const char* name : {"First", "Second", "Third"}) {
    auto* variable = new TppVariable(&owner);
    variable->SetUserName(name);
    variable->SetBand(detail);
    variables.push_back(variable);
  }
  // Makes sure the orders start as 0, 1, 2; otherwise the value 2 expected after the drop would
  // prove nothing.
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
  // Derives from TObject because the event type binds an object together with one of its methods.
  // It only counts the calls.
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
  // The same press with the left button at the same point must be counted. This shows that the
  // handler is connected and the point lies on a row, so the zero for the right button is a real
  // result. The right button is released beforehand to end its press.
  TestKit::MouseDown(list, r.Left + 5, r.Top + 3, mbLeft);
  EXPECT_EQ(downs.Count, 1);
  TestKit::MouseUp(list, r.Left + 5, r.Top + 3, mbLeft);
}

// Hears the list's scroll event.
class TScrollListener : public TppCommunicator {
  KOVAR_CLASS(TScrollListener, TppCommunicator)
  TScrollListener() : TppCommunicator(nullptr) { EventNotifies().Include(ciListViewScrolled); }
  // Hearing the list takes two things: the event id included in EventNotifies, done in the
  // constructor, and registration through AddScrollNotify, done by the test. The id is checked
  // again here so that any other event leaves the count alone.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aSender, (void)aParams;
    if (aEventID == ciListViewScrolled) ++Heard;
  }
  int Heard = 0;
};

// Drives the Qt widget beneath the list and checks what reaches the list's own events. A hundred
// rows in a list 200 pixels high leave plenty of room to scroll, so both the wheel turn and the
// further three steps really move the bar.
TEST_F(ListFixture, ScrollingAndColumnWidthsAreTold) {
  list->SetViewStyle(vsReport);
  for (const Integer width : {60, 40, 80}) static_cast<TListColumn*>(list->Columns()->Add())->SetWidth(width);
  for (int i = 0; i < 100; ++i) list->Items()->Add()->SetCaption("Row " + IntToStr(i));
  TScrollListener listener;
  list->AddScrollNotify(&listener);
  TestKit::ProcessMessages();
  auto* widget = static_cast<QTreeWidget*>(list->Widget());

  // One wheel notch towards the user. It can move the scroll bar by several steps, yet the
  // listener must hear a single event.
  TestKit::MouseWheel(list, -120);
  TestKit::ProcessMessages();
  ASSERT_GT(widget->verticalScrollBar()->value(), 0) << "the wheel scrolled";
  EXPECT_EQ(listener.Heard, 1) << "once per wheel turn";
  // Qt emits the bar's change signal inside setValue, so the count can be read at once, without
  // processing messages.
  widget->verticalScrollBar()->setValue(widget->verticalScrollBar()->value() + 3);
  EXPECT_EQ(listener.Heard, 2) << "once per scroll bar move";

  struct TResized : TObject {
    std::vector<TListColumn*> Columns;
    void Resized(TObject*, TListColumn* c) { Columns.push_back(c); }
  } resized;
  list->OnColumnResized = TppColumnResizedEvent(&resized, &TResized::Resized);
  // Resizing the Qt header section stands for the user dragging the column edge. The event must
  // name the matching list column, and that column's Width must follow to 55.
  widget->header()->resizeSection(1, 55);
  ASSERT_EQ(resized.Columns.size(), 1u);
  EXPECT_EQ(resized.Columns[0], list->Column(1));
  EXPECT_EQ(list->Column(1)->Width(), 55);
  // The listener is a local that dies before the list, so it is taken off the list while it still
  // exists.
  list->RemoveScrollNotify(&listener);
}

TEST(GrippyBitmapTest, NineRaisedDotsOnButtonFace) {
  EnsureGuiApplication();
  std::unique_ptr<TBitmap> grippy = TppMetaBitmap::CreateBitmap<TppGrippyBitmap>();
  ASSERT_EQ(grippy->Width(), 12);
  ASSERT_EQ(grippy->Height(), 12);
  // Each dot is a white pixel with a black one diagonally below and to the right, as white (1,2)
  // with black (2,3). The three columns start at x 1, 4 and 7, the dots in a column are 3 pixels
  // apart, and the middle column sits one pixel higher, at y 1, 4 and 7.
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
      if (isWhite) {
        EXPECT_EQ(pixel, clWhite) << x << "," << y;
      } else if (isBlack) {
        EXPECT_EQ(pixel, clBlack) << x << "," << y;
      } else if (pixel != ColorToRGB(clBtnFace)) {
        ++others;
      }
    }
  EXPECT_EQ(others, 0);
}

// ---- list drawing, read back from the screen ----

// Whether a pixel is ink: darker than any background, bevel or line the lists paint.
bool Ink(const QImage& shot, int x, int y) { return qGray(shot.pixel(x, y)) < 100; }

// The leftmost ink column of a row's inner lines within [aFrom, aTo), or -1.
int FirstInk(const QImage& shot, const TRect& aRow, int aFrom, int aTo) {
  // The outer loop runs over the columns, so the first hit is the leftmost ink at any height. The
  // top and bottom lines are left out, and aTo itself is not looked at.
  for (int x = aFrom; x < aTo; ++x)
    for (int y = aRow.Top + 1; y < aRow.Bottom - 1; ++y)
      if (Ink(shot, x, y)) return x;
  return -1;
}

// Pixels of a row's inner lines (the outer columns left out: the focus frame) that are ink, or
// that differ from the window colour.
int CountIn(const QImage& shot, const TRect& aRow, bool aInk) {
  int count = 0;
  for (int y = aRow.Top + 1; y < aRow.Bottom - 1; ++y)
    for (int x = aRow.Left + 1; x < aRow.Right - 1 && x < shot.width(); ++x)
      count += aInk ? Ink(shot, x, y) : PixelToColor(shot.pixel(x, y)) != ColorToRGB(clWindow);
  return count;
}

// How wide the ink of a row reaches: last ink column less first.
int InkSpan(const QImage& shot, const TRect& aRow) {
  // Ink from column 5 to column 20 gives 15. A row without ink gives 0, and so does ink in a
  // single column, so the result serves for comparing widths, not for telling whether there is
  // text.
  int first = -1, last = -1;
  for (int x = aRow.Left + 1; x < aRow.Right - 1 && x < shot.width(); ++x)
    for (int y = aRow.Top + 1; y < aRow.Bottom - 1; ++y)
      if (Ink(shot, x, y)) {
        if (first < 0) first = x;
        last = x;
      }
  return first < 0 ? 0 : last - first;
}

// Pending messages are processed first so that layout and painting have caught up with the latest
// changes. Only the viewport is grabbed, without the column headers, which is why item rectangles
// must go through ShotRect before they are used on this picture.
QImage ViewportShot(TListView* aList) {
  TestKit::ProcessMessages();
  return static_cast<QTreeWidget*>(aList->Widget())->viewport()->grab().toImage();
}

// An item's rectangle in the rows' area of ViewportShot (DisplayRect answers in the list's
// client coordinates, the column headers included).
TRect ShotRect(TListItem* aItem) {
  // Only the origin is mapped; width and height stay the same. With a header 20 pixels high and no
  // frame, an item at Top 20 comes out at 0, the first line of the picture.
  auto* tree = static_cast<QTreeWidget*>(aItem->ListView()->Widget());
  const TRect r = aItem->DisplayRect(drBounds);
  const QPoint at = tree->viewport()->mapFrom(tree, QPoint(r.Left, r.Top));
  return Rect(at.x(), at.y(), at.x() + r.Width(), at.y() + r.Height());
}

// Columns 60, 40 and 80 wide, rows "HH" with sub-items "HH" and "HH".
void FillThreeColumns(TListView* aList, int aRows) {
  aList->SetViewStyle(vsReport);
  for (const Integer width : {60, 40, 80}) static_cast<TListColumn*>(aList->Columns()->Add())->SetWidth(width);
  for (int i = 0; i < aRows; ++i) {
    TListItem* item = aList->Items()->Add();
    item->SetCaption("HH");
    item->SubItems()->Add("HH");
    item->SubItems()->Add("HH");
  }
}

// Sub-item k - 1 starts in column k: by hand, the own painting puts it 2 pixels into the
// column; the grippy item's cells start 4 pixels after the previous cell (column less 4), which
// for these widths is the column's left edge: 60 and 100.
TEST_F(ListFixture, EachSubItemStartsInItsOwnColumn) {
  // A second list is placed in the upper 100 pixels and the fixture's list is moved below it, so
  // that both are visible on one form. They hold the same texts and column widths, which leaves
  // the way of painting as the only difference.
  auto* own = new TppListView(form.get());
  own->SetParent(form.get());
  own->SetBounds(0, 0, 300, 100);
  FillThreeColumns(own, 1);
  own->SetCustomDraw(true);
  list->SetTop(100);
  list->SetHeight(100);
  FillThreeColumns(list, 1);
  // The first pixel at which the text of each column may begin. -1 leaves the column out, as the
  // dots of the grippy box would be taken for the start of the text.
  struct Case {
    TListView* view;
    int starts[3];
  } cases[] = {{own, {4, 62, 102}}, {list, {-1, 60, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view == own ? "own painting" : "grippy item");
    const QImage shot = ViewportShot(c.view);
    const TRect row = ShotRect(c.view->Items()->Item(0));
    const int edges[] = {0, 60, 100, 180};
    for (int k = 0; k < 3; ++k) {
      if (c.starts[k] < 0) continue;  // the grippy box with its dots
      // The search starts one pixel inside the column and ends at the next edge, so column 1
      // covers 61 to 99. An empty column answers -1 and fails the lower bound; text starting too
      // far right fails the upper one. The 2 pixels of slack allow for the blank space before the
      // letter's stem.
      const int first = FirstInk(shot, row, edges[k] + 1, edges[k + 1]);
      EXPECT_GE(first, c.starts[k]) << "column " << k;
      EXPECT_LE(first, c.starts[k] + 2) << "column " << k;
    }
  }
}

// The item-style event: a disabled item's text is painted in the button-face colour, a bold
// one reaches further than the same text in the plain font.
TEST_F(ListFixture, ItemStylesDisableAndEmbolden) {
  auto* own = new TppListView(form.get());
  own->SetParent(form.get());
  own->SetBounds(0, 0, 300, 200);
  own->SetViewStyle(vsReport);
  static_cast<TListColumn*>(own->Columns()->Add())->SetWidth(280);
  // All three captions are the same, so any difference in ink comes from the style alone. The 280
  // pixel column leaves the bold text room to spread.
  for (const char* caption : {"Wide Caption", "Wide Caption", "Wide Caption"}) own->Items()->Add()->SetCaption(caption);
  struct TStyles : TObject {
    TListItem* Disabled = nullptr;
    TListItem* Bold = nullptr;
    // Both flags are set for every item, so no result depends on the values the list passes in.
    void Style(TObject*, TListItem* aItem, bool& aBold, bool& aEnabled) {
      aBold = aItem == Bold;
      aEnabled = aItem != Disabled;
    }
  } styles;
  styles.Disabled = own->Items()->Item(1);
  styles.Bold = own->Items()->Item(2);
  own->OnItemStyle = TppItemStyleEvent(&styles, &TStyles::Style);
  own->SetCustomDraw(true);
  const QImage shot = ViewportShot(own);
  const TRect plain = ShotRect(own->Items()->Item(0));
  const TRect disabled = ShotRect(own->Items()->Item(1));
  const TRect bold = ShotRect(own->Items()->Item(2));
  // The plain row comes first as a control: it proves that the ink test does see normal text, so
  // finding none in the disabled row means something. The next check then shows that the disabled
  // text was painted after all, only lighter.
  EXPECT_GT(CountIn(shot, plain, true), 20);
  EXPECT_EQ(CountIn(shot, disabled, true), 0) << "no dark text in the disabled item";
  EXPECT_GT(CountIn(shot, disabled, false), 20) << "its text in the light button face";
  EXPECT_GT(InkSpan(shot, bold), InkSpan(shot, plain) + 3) << "the bold caption is wider";
}

// An explorer showing the object outline with the components of the selected node.
class TObjectExplorer : public TppCustomReportExplorer {
  // The builders are handed over as unique_ptr, so the explorer owns them, while each works on the
  // view it was given. Asking for TreeView and ListView here already makes the views.
  KOVAR_CLASS(TObjectExplorer, TppCustomReportExplorer)
  TObjectExplorer(TWinControl* aParent, bool aTreeOnTop) : TppCustomReportExplorer(aParent, aTreeOnTop) {
    SetTreeBuilder(std::make_unique<TppReportObjectTreeBuilder>(TreeView()));
    SetListBuilder(std::make_unique<TppObjectListBuilder>(ListView()));
  }
};

// Puts an object explorer on a panel of 300 by 400 in an enlarged form. The status recorder is
// declared before the explorer, so it outlives it and the event stays bound to a living object.
// The explorer in turn goes before the form that owns its panel.
class ExplorerFixture : public ReportListFixture {
 protected:
  ExplorerFixture() {
    // The payroll registers the report's classes at its start; their pictures come with them.
    RegisterReportClasses();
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

// Checks the geometry first, then that a selection in the tree fills the list, then saved states,
// pictures and a screenshot.
TEST_F(ExplorerFixture, LayoutCaptionsAndStates) {
  TestKit::ProcessMessages();
  EXPECT_EQ(explorer->TreePanel()->Align(), alTop);
  EXPECT_EQ(explorer->TreePanel()->Height(), 200);
  EXPECT_EQ(explorer->TreeCaption()->Height(), 21);
  EXPECT_EQ(explorer->ListCaption()->Height(), 21);
  EXPECT_EQ(explorer->Splitter()->MinSize(), 40);
  EXPECT_EQ(explorer->Splitter()->Cursor(), crVSplit);
  EXPECT_EQ(explorer->Splitter()->Height(), 2);
  // Counting down the 400 pixel panel with its 1 pixel bevel: the tree takes 1 to 201, the
  // splitter 2 more to 203, and the list the rest up to 399, which is 196.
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
  // States are kept under a number. Both are saved before either is restored, which shows that
  // saving 0 does not overwrite 2: restoring 2 selects Zeta and restoring 0 selects Alpha again.
  explorer->SaveStates(2);
  explorer->ListView()->SetSelected(explorer->ListView()->Items()->Item(0));
  explorer->SaveStates(0);
  explorer->RestoreStates(2);
  EXPECT_EQ(explorer->ListView()->Selected()->Caption(), "Zeta");
  explorer->RestoreStates(0);
  EXPECT_EQ(explorer->ListView()->Selected()->Caption(), "Alpha");

  TTreeNode* labelNode = nullptr;
  ASSERT_TRUE(explorer->TreeView()->FindNode(labels[0], labelNode));
  EXPECT_EQ(labelNode->ImageIndex(), explorer->ClassImages()->ImageIndexOf("TppLabel"));
  // The equality above would also hold if both sides were the same negative "no picture" index, so
  // the index is checked to be a real one.
  EXPECT_GE(labelNode->ImageIndex(), 0) << "the label's picture";

  explorer->SetTreeCaption("Report Tree");
  explorer->RefreshAll();
  TestKit::ProcessMessages();
  // The screenshot goes beside the test program, found through Linux's /proc link, so its place
  // does not depend on the working directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path picture = program.parent_path() / "report-explorer.png";
  TestKit::SaveScreenshot(form.get(), picture.string());
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// Calls the explorer's edit handlers directly, without opening an editor in the tree. The first
// decides whether a node may be edited, the second checks the typed text and either renames the
// component or reports why not.
TEST_F(ExplorerFixture, RenamingInPlaceChecksTheName) {
  explorer->TreeView()->SetAutoOpen(false);
  explorer->SetReport(report);
  TTreeNode* node = nullptr;
  ASSERT_TRUE(explorer->TreeView()->FindNode(labels[0], node));
  // Starts false and is reused for the band, so each answer has to be written by the handler: true
  // for the label, then false for the band.
  bool allow = false;
  explorer->TreeViewEditing(explorer->TreeView(), node, allow);
  EXPECT_TRUE(allow);
  TTreeNode* bandNode = nullptr;
  ASSERT_TRUE(explorer->TreeView()->FindNode(detail, bandNode));
  explorer->TreeViewEditing(explorer->TreeView(), bandNode, allow);
  EXPECT_FALSE(allow) << "bands are not renamed here";

  // The text goes in as the typed name and comes back as the one to show. Alpha belongs to another
  // label, so the name is refused, a message is sent and the text returns to Zeta. A name starting
  // with a digit is refused likewise, while Omega is accepted without a message.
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

// Adds nothing to its base; it exists so that a dynamic_cast can tell which class the explorer
// created. TOwnList does the same for the list.
class TOwnTree : public TppReportTreeView {
  KOVAR_CLASS(TOwnTree, TppReportTreeView)
  using TppReportTreeView::TppReportTreeView;
};

class TOwnList : public TppReportListView {
  KOVAR_CLASS(TOwnList, TppReportListView)
  using TppReportListView::TppReportListView;
};

// A descendant choosing its own view classes, and making its builders in its constructor.
class TOwnViewsExplorer : public TppCustomReportExplorer {
  KOVAR_CLASS(TOwnViewsExplorer, TppCustomReportExplorer)
  TOwnViewsExplorer(TWinControl* aParent, bool aTreeOnTop, bool aBuilders) : TppCustomReportExplorer(aParent, aTreeOnTop) {
    // Inside this constructor body the virtual class functions below already resolve to this
    // class, so views first reached here have the right types. In the base constructor they would
    // still resolve to the base versions. With aBuilders false, the views are first reached from
    // outside.
    if (!aBuilders) return;
    SetTreeBuilder(std::make_unique<TppReportObjectTreeBuilder>(TreeView()));
    SetListBuilder(std::make_unique<TppObjectListBuilder>(ListView()));
  }
  TClass TreeViewClass() const override { return TOwnTree::StaticClass(); }
  TClass ListViewClass() const override { return TOwnList::StaticClass(); }
};

// One whose list class is no report list view.
class TWrongListExplorer : public TppCustomReportExplorer {
  KOVAR_CLASS(TWrongListExplorer, TppCustomReportExplorer)
  using TppCustomReportExplorer::TppCustomReportExplorer;
  TClass ListViewClass() const override { return TppReportTreeView::StaticClass(); }
};

TEST_F(ExplorerFixture, ADescendantsViewClassesAreTheOnesMade) {
  for (const bool builders : {true, false}) {
    SCOPED_TRACE(builders ? "views reached in the constructor" : "views reached after it");
    auto* parent = new TPanel(form.get());
    parent->SetParent(form.get());
    parent->SetBounds(0, 0, 300, 400);
    TOwnViewsExplorer own(parent, true, builders);
    EXPECT_NE(dynamic_cast<TOwnTree*>(own.TreeView()), nullptr);
    EXPECT_NE(dynamic_cast<TOwnList*>(own.ListView()), nullptr);
    EXPECT_EQ(own.TreeView()->Parent(), own.TreePanel());
    EXPECT_EQ(own.ListView()->Parent(), own.ListPanel());
    EXPECT_EQ(own.TreeView()->ClassImages(), own.ClassImages());
    if (builders) {
      // Their events are the explorer's: the list follows the tree.
      own.TreeView()->SetAutoOpen(false);
      own.SetReport(report);
      own.TreeView()->SelectObject(detail);
      EXPECT_EQ(Captions(own.ListView()), "Alpha,Mid,Zeta");
    }
  }
  // Construction succeeds with the unsuitable class; the exception comes when the list view is
  // first asked for. That is why only the call to ListView stands inside the check.
  TWrongListExplorer wrong(panel, true);
  EXPECT_THROW(wrong.ListView(), EInvalidCast);
}

// The data explorer: pipelines over their fields in a read-only multi-selecting list; the
// selected fields come back in the order they were picked, whatever the list's order.
TEST_F(ExplorerFixture, DataExplorerGivesTheSelectedFieldsInPickingOrder) {
  auto* parent = new TPanel(form.get());
  parent->SetParent(form.get());
  parent->SetBounds(0, 0, 300, 400);
  auto* rows = new TppRowsPipeline(&owner);
  rows->SetUserName("plPay");
  rows->SetAutoCreateFields(false);
  std::vector<TppField*> fields;
  for (const char* alias : {"A", "B", "C"}) {
    auto* field = new TppField(&owner);
    field->SetFieldAlias(alias);
    field->SetDataType(dtString);
    rows->AddField(field);
    fields.push_back(field);
  }
  // Linked to the report before the explorer receives it, so that the tree has the pipeline to
  // select.
  report->SetDataPipeline(rows);
  TppDataExplorer data(parent, true);
  EXPECT_FALSE(data.TreeCaption()->Visible());
  EXPECT_TRUE(data.ListCaption()->Visible());
  EXPECT_EQ(data.TreePanel()->Height(), 71);
  EXPECT_TRUE(data.TreeView()->AutoOpen());
  EXPECT_TRUE(data.ListView()->ReadOnly());
  EXPECT_TRUE(data.ListView()->MultiSelect());
  data.SetReport(report);
  data.TreeView()->SelectObject(rows);
  TppReportListView* list = data.ListView();
  ASSERT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(data.ListCaption()->Caption(), "Fields for plPay");
  auto picked = [&] {
    std::vector<TppField*> result;
    data.GetSelectedFields(result);
    String names;
    for (TppField* field : result) names += field->FieldAlias();
    return names;
  };
  // Cleared first so that a row selected when the list was filled does not count as the first
  // pick.
  list->ClearSelection();
  EXPECT_EQ(picked(), "");
  // Picks C, A and B while the list shows A, B, C. Dropping A leaves CB, and picking it again puts
  // it at the end, CBA, instead of back in its old place.
  for (int index : {2, 0, 1}) list->FindItem(fields[static_cast<std::size_t>(index)])->SetSelected(true);
  EXPECT_EQ(picked(), "CAB");
  list->FindItem(fields[0])->SetSelected(false);
  EXPECT_EQ(picked(), "CB");
  list->FindItem(fields[0])->SetSelected(true);
  EXPECT_EQ(picked(), "CBA");
  // A rebuilt list starts a new order: the old items are gone.
  list->Rebuild();
  list->ClearSelection();
  list->FindItem(fields[1])->SetSelected(true);
  EXPECT_EQ(picked(), "B");
}

// A pipeline's fields listed in an explorer: its caption bevel shows the list's title, and a
// change of language brings the titles and column captions of the new language. Checked on
// the screen: the caption's ink ends where the text, measured in the bevel's font, ends.
class TFieldExplorer : public TppCustomReportExplorer {
  // Only a list builder is set. The test gives the pipeline straight to the list view, without
  // selecting anything in the tree.
  KOVAR_CLASS(TFieldExplorer, TppCustomReportExplorer)
  TFieldExplorer(TWinControl* aParent, bool aTreeOnTop) : TppCustomReportExplorer(aParent, aTreeOnTop) {
    SetListBuilder(std::make_unique<TppFieldListBuilder>(ListView()));
  }
};

TEST_F(ExplorerFixture, ALanguageChangeRepaintsTheListsCaptions) {
  auto* parent = new TPanel(form.get());
  parent->SetParent(form.get());
  parent->SetBounds(0, 0, 300, 400);
  TFieldExplorer fields(parent, true);
  auto* rows = new TppRowsPipeline(&owner);
  rows->SetUserName("customer");
  rows->SetAutoCreateFields(false);
  auto* field = new TppField(&owner);
  field->SetFieldAlias("Name");
  field->SetDataType(dtString);
  rows->AddField(field);
  fields.ListView()->SetObject(rows);

  // Where the caption's ink ends, counted from the bevel's left.
  auto captionEnd = [&] {
    TestKit::ProcessMessages();
    // The whole list panel is grabbed, and the bevel's bounds are relative to that panel, so they
    // can be used on the picture directly. Two pixels are left out on each side to keep the
    // bevel's edges from counting as ink. Without any ink the result is -1.
    const QImage shot = static_cast<QWidget*>(fields.ListPanel()->Widget())->grab().toImage();
    const TRect bevel = fields.ListCaption()->BoundsRect();
    int last = -1;
    for (int x = bevel.Left + 2; x < bevel.Right - 2; ++x)
      for (int y = bevel.Top + 2; y < bevel.Bottom - 2; ++y)
        if (Ink(shot, x, y)) last = x - bevel.Left;
    return last;
  };
  auto textEnd = [&](const String& aText) {
    // The bitmap only supplies a canvas to measure on, so its size does not matter. The 4 added
    // below is the distance of the text from the bevel's left edge.
    TBitmap measure(10, 10);
    measure.Canvas()->Font()->Assign(fields.ListCaption()->CaptionFont());
    return 4 + measure.Canvas()->TextWidth(aText);
  };
  const String english = "Fields for customer";
  const String german = "Alle Datenfelder der Tabelle customer";
  ASSERT_EQ(fields.ListCaption()->Caption(), english);
  EXPECT_NEAR(captionEnd(), textEnd(english), 2);

  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-explorerlanguage-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the manager reads it. Binary mode keeps the line ends exactly as written. The <name>
  // part is replaced by the pipeline's name, giving the title that ends in customer.
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43642=Alle Datenfelder der Tabelle <name>\r\n43569=Feldname\r\n";
  TppResourceManager& manager = ppGetResourceManager();
  // The resource manager is shared beyond this test, so its folders are remembered and put back
  // later together with the default language.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  fields.SetLanguage(lgGerman);
  // The results are collected while German is active and compared only after the language, the
  // folders and the disk have been restored, so failed comparisons cannot leave the shared manager
  // in German.
  const String caption = fields.ListCaption()->Caption();
  const String column = fields.ListView()->Column(0)->Caption();
  const int end = captionEnd();
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(fields.LanguageIndex(), lgGerman);
  EXPECT_EQ(caption, german);
  EXPECT_EQ(column, "Feldname");
  EXPECT_NEAR(end, textEnd(german), 2) << "the bevel shows the new title";
}

}  // namespace
