// The common controls: progress bar and up-down messages, page and tab controls, tree and
// list views, image lists and menus; bad indexes raise the list index error.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>

#include "platform/gui/ImgList.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Each test puts a control into a state, acts on it through its methods, window messages or
// simulated mouse input, and compares what the control then reports. The progress bar's messages
// come from a table, one test per row; the others are written out on the ControlsTest fixture,
// whose Add places a control on the form and whose ShowForm must run before clicks, tab geometry
// or Qt widgets are used. Small local functions turn node order, sibling places or painted pixels
// into one value, so that the same check can be repeated after each change.
struct BarCase {
  const char* name;
  Cardinal msg;
  WPARAM wParam;
  LPARAM lParam;
  // The message's answer and the position after it are checked apart, since a message may return
  // the old position while setting a new one: setting 75 answers 40 and leaves 75.
  LRESULT result;
  Integer position;
};

class ProgressBarMessageTest : public ControlsTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressBarMessageTest, AnswersAsTheProgressBar) {
  const BarCase& c = GetParam();
  auto* bar = Add<TProgressBar>(8, 8, 150, 16);
  // Every row starts from 40, so a 40 in the result column is the position before the message.
  bar->SetPosition(40);
  ShowForm();
  EXPECT_EQ(bar->Perform(c.msg, c.wParam, c.lParam), c.result) << c.name;
  EXPECT_EQ(bar->Position(), c.position) << c.name;
}

// The bar keeps its default range of 0 to 100 and step of 10, so a step gives 40 + 10 = 50 and 500
// stops at 100. Setting the range answers the old one, minimum in the low word and maximum in the
// high word, and 40 is pulled in to the new maximum of 30. PBM_GETRANGE with a zero wParam asks
// for the high limit.
const BarCase kBarCases[] = {
    {"position", PBM_GETPOS, 0, 0, 40, 40},
    {"set a position gives the old one", PBM_SETPOS, 75, 0, 40, 75},
    {"a position past the end stops there", PBM_SETPOS, 500, 0, 40, 100},
    {"a delta", PBM_DELTAPOS, 15, 0, 40, 55},
    {"a step", PBM_STEPIT, 0, 0, 40, 50},
    {"a narrower range moves the position in", PBM_SETRANGE32, 0, 30, MakeLParam(0, 100), 30},
    {"the high limit", PBM_GETRANGE, 0, 0, 100, 40},
};

INSTANTIATE_TEST_SUITE_P(ProgressBar, ProgressBarMessageTest, ::testing::ValuesIn(kBarCases));

TEST_F(ControlsTest, UpDownStepsItsAssociateWithinItsRange) {
  auto* edit = Add<TEdit>(8, 8, 60, 21);
  auto* updown = Add<TUpDown>(0, 0, 15, 21);
  updown->SetAssociate(edit);
  updown->Perform(UDM_SETRANGE, 0, MakeLParam(3, 0));  // low word the maximum
  ShowForm();
  // The edit ends at 8 + 60 = 68; the up-down was created at 0 and has been moved there by its
  // association.
  EXPECT_EQ(updown->Left(), 68);  // beside the edit
  EXPECT_EQ(updown->Perform(UDM_GETRANGE), MakeLParam(3, 0));
  TestKit::Click(updown, 7, 4);  // the upper button
  TestKit::Click(updown, 7, 4);
  EXPECT_EQ(edit->Text(), "2");
  // A position past the maximum of 3 is cut to it rather than refused.
  updown->Perform(UDM_SETPOS, 0, 9);
  EXPECT_EQ(updown->Position(), 3);
  updown->SetWrap(true);
  // With wrapping on, a step up from the maximum of 3 lands on the minimum of 0, and the edit's
  // text follows.
  updown->Click(btNext);
  EXPECT_EQ(updown->Position(), 0);
  EXPECT_EQ(edit->Text(), "0");
}

TEST_F(ControlsTest, PageControlShowsTheActivePageAndTabsSwitchIt) {
  auto* pages = Add<TPageControl>(8, 8, 300, 200);
  auto* first = new TTabSheet(form_.get());
  first->SetCaption("First");
  first->SetPageControl(pages);
  auto* second = new TTabSheet(form_.get());
  second->SetCaption("Second");
  second->SetPageControl(pages);
  ShowForm();
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(second->Visible());
  // Taken while the second tab is still shown; the same point is tried again below, once the tab
  // is hidden.
  const TRect tab = pages->TabRect(1);
  TestKit::Click(pages, tab.Left + 3, tab.Top + 3);
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  EXPECT_TRUE(second->Visible());
  EXPECT_FALSE(first->Visible());
  second->SetTabVisible(false);
  EXPECT_EQ(pages->IndexOfTabAt(tab.Left + 3, tab.Top + 3), -1);
  EXPECT_THROW(pages->SetActivePageIndex(2), EListError);
  // Freeing a sheet takes it out of its page control, which must not keep it as a page or as the
  // active one.
  delete second;
  EXPECT_EQ(pages->PageCount(), 1);
  EXPECT_EQ(pages->ActivePage(), first);
}

TEST_F(ControlsTest, PageControlDrawsEachPagesImageOnItsTabAndForgetsAFreedList) {
  auto* pages = Add<TPageControl>(8, 8, 300, 200);
  auto* plain = new TTabSheet(form_.get());
  plain->SetCaption("Plain");
  plain->SetPageControl(pages);
  auto* marked = new TTabSheet(form_.get());
  marked->SetCaption("Marked");
  marked->SetPageControl(pages);
  auto* images = new TImageList(form_.get());
  images->SetWidth(5);
  images->SetHeight(5);
  TBitmap bullet;
  bullet.SetSize(5, 5);
  bullet.Canvas()->Brush()->SetColor(clRed);
  bullet.Canvas()->FillRect(Rect(0, 0, 5, 5));
  // The bullet has no white pixel, so nothing of it becomes transparent and the whole square stays
  // red.
  images->AddMasked(&bullet, clWhite);
  ShowForm();
  // Measured before the list is set, as the base for the wider tab and for the return to this
  // width at the end.
  const Integer narrow = pages->TabRect(1).Width();
  pages->SetImages(images);
  EXPECT_EQ(pages->TabRect(1).Width(), narrow + 5 + 3);  // room for the picture on every tab
  marked->SetImageIndex(0);

  // The red square sits at the left of the marked tab's caption, and only there.
  auto redInTab = [&](Integer tab) {
    TBitmap shot;
    shot.SetSize(pages->Width(), pages->Height());
    pages->PaintTo(shot.Canvas(), 0, 0);
    shot.Canvas()->ReleasePainter();
    const TRect r = pages->TabRect(tab);
    // Only the first 6 + 5 + 2 = 13 columns of the tab are searched, so red further right would
    // not count as the picture.
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Left + 6 + 5 + 2; ++x)
        if (shot.Canvas()->Pixel(x, y) == clRed) return true;
    return false;
  };
  EXPECT_TRUE(redInTab(1));
  EXPECT_FALSE(redInTab(0));
  marked->SetImageIndex(3);  // past the list: no picture, no error
  EXPECT_FALSE(redInTab(1));
  // A valid index again, so that the picture's absence below can only come from the freed list.
  marked->SetImageIndex(0);
  // The list is freed while the page control still refers to it; the reference has to become null
  // and the tabs give back the room for the picture.
  delete images;
  EXPECT_EQ(pages->Images(), nullptr);
  EXPECT_FALSE(redInTab(1));
  EXPECT_EQ(pages->TabRect(1).Width(), narrow);
}

TEST_F(ControlsTest, TreeNodesAddMoveAndDeleteInDepthFirstOrder) {
  auto* tree = Add<TTreeView>(8, 8, 200, 150);
  ShowForm();
  TTreeNodes* nodes = tree->Items();
  TTreeNode* a = nodes->Add(nullptr, "A");
  TTreeNode* b = nodes->Add(nullptr, "B");
  TTreeNode* a1 = nodes->AddChild(a, "A1");
  nodes->AddChildFirst(a, "A0");
  nodes->Insert(b, "AB");
  auto texts = [&] {
    String all;
    // Each entry is the node's text followed by its level, so "A0" is node A at level 0 and "A01"
    // is node A0 at level 1. GetNext goes into children before siblings.
    for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext()) all += n->Text() + IntToStr(n->Level()) + " ";
    return all;
  };
  EXPECT_EQ(texts(), "A0 A01 A11 AB0 B0 ");
  EXPECT_EQ(nodes->Count(), 5);
  // Item counts through the whole tree in depth-first order: A is 0, A0 is 1 and A1 is 2.
  EXPECT_EQ(nodes->Item(2), a1);
  EXPECT_EQ(a1->AbsoluteIndex(), 2);
  a1->MoveTo(b, naAddChild);
  EXPECT_EQ(texts(), "A0 A01 AB0 B0 A11 ");
  // A node moved below its own child would cut the branch off from the tree and close it into a
  // ring, so the move is refused.
  EXPECT_THROW(a->MoveTo(a->GetFirstChild(), naAddChild), EInvalidOperation);
  tree->SetSelected(a1);
  EXPECT_TRUE(a1->Selected());
  // A1 now stands below B and goes with it, so the selection must be cleared; a1 and b may not be
  // used from here on.
  b->Delete();
  EXPECT_EQ(tree->Selected(), nullptr);
  EXPECT_EQ(texts(), "A0 A01 AB0 ");
  EXPECT_THROW(nodes->Item(3), EListError);
  // A node's own Item counts its direct children only: A has just A0 left, at index 0.
  EXPECT_THROW(a->Item(1), EListError);
}

// A node's place among its siblings, read by index and by its neighbours, after each kind of
// change to the list it stands in.
TEST_F(ControlsTest, TreeNodePlacesFollowInsertsMovesDeletesAndSorting) {
  auto* tree = Add<TTreeView>(8, 8, 200, 150);
  ShowForm();
  TTreeNodes* nodes = tree->Items();
  for (const char* text : {"F", "D", "B"}) nodes->Add(nullptr, text);
  auto places = [&] {
    String all;
    int i = 0;
    // The index is compared with a count made while walking, and each link back with its link
    // forward, so an index or neighbour left stale by a change shows up at once.
    for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNextSibling(), ++i) {
      all += n->Text() + IntToStr(n->Index()) + " ";
      EXPECT_EQ(n->Index(), i);
      if (TTreeNode* previous = n->GetPrevSibling()) {
        EXPECT_EQ(previous->GetNextSibling(), n);
      }
    }
    return all;
  };
  EXPECT_EQ(places(), "F0 D1 B2 ");
  TTreeNode* e = nodes->Insert(nodes->Item(1), "E");
  EXPECT_EQ(places(), "F0 E1 D2 B3 ");
  // The node given only names the list of siblings: A goes to the front of that list, not directly
  // before E.
  nodes->AddFirst(e, "A");
  EXPECT_EQ(places(), "A0 F1 E2 D3 B4 ");
  // With naInsert the node goes directly before the target, here from place 2 to place 0, and A
  // and F each move back by one.
  e->MoveTo(nodes->GetFirstNode(), naInsert);
  EXPECT_EQ(places(), "E0 A1 F2 D3 B4 ");
  nodes->Item(2)->Delete();
  EXPECT_EQ(places(), "E0 A1 D2 B3 ");
  EXPECT_TRUE(tree->AlphaSort());
  EXPECT_EQ(places(), "A0 B1 D2 E3 ");
}

TEST_F(ControlsTest, ListViewItemsSubItemsSelectionAndSorting) {
  auto* view = Add<TListView>(8, 8, 250, 150);
  view->SetViewStyle(vsReport);
  view->Columns()->Add();
  view->Columns()->Add();
  view->SetMultiSelect(true);
  ShowForm();
  for (const char* name : {"Smith", "Adams", "Jones"}) {
    TListItem* item = view->Items()->Add();
    item->SetCaption(name);
    item->SubItems()->Add(String(name).substr(0, 1));
  }
  view->Items()->Item(0)->SetSelected(true);
  view->Items()->Item(2)->SetSelected(true);
  EXPECT_EQ(view->SelCount(), 2);
  // With several items selected, Selected gives the first of them in list order.
  EXPECT_EQ(view->Selected(), view->Items()->Item(0));
  EXPECT_TRUE(view->AlphaSort());
  EXPECT_EQ(view->Items()->Item(0)->Caption(), "Adams");
  // Sub-items travel with their item: Smith was added first and sorts last, still with its "S".
  EXPECT_EQ(view->Items()->Item(2)->SubItems()->Strings(0), "S");
  // The search starts at item 0, includes it, accepts the beginning of a caption and ignores case,
  // so "jo" finds Jones at 1.
  EXPECT_EQ(view->FindCaption(0, "jo", true, true, false), view->Items()->Item(1));
  view->Items()->Delete(0);
  EXPECT_EQ(view->Items()->Count(), 2);
  EXPECT_THROW(view->Items()->Item(2), EListError);
  EXPECT_THROW(view->Column(2), EListError);
}

// Rows run on beneath the scroll bars when the columns are wider than the list: a point on a
// scroll bar or the column headers hits no item, as they are not the rows' area.
TEST_F(ControlsTest, ListViewFindsNoItemUnderItsHeadersOrScrollBars) {
  auto* view = Add<TListView>(8, 8, 120, 90);
  view->SetViewStyle(vsReport);
  // Two columns of 150 in a list 120 wide, and twelve rows in a height of 90, force both scroll
  // bars to appear.
  for (int i = 0; i < 2; ++i) static_cast<TListColumn*>(view->Columns()->Add())->SetWidth(150);
  for (int i = 0; i < 12; ++i) view->Items()->Add()->SetCaption("Item " + IntToStr(i));
  ShowForm();
  auto* tree = static_cast<QTreeWidget*>(view->WidgetIfAllocated());
  // Without both bars on screen the points taken from them below would prove nothing.
  ASSERT_TRUE(tree->verticalScrollBar()->isVisible() && tree->horizontalScrollBar()->isVisible());
  // The points are brought into the coordinates of the whole widget, headers included, which
  // GetItemAt expects.
  auto centreOf = [tree](QWidget* part) { return part->mapTo(tree, part->rect().center()); };
  const TRect first = view->Items()->Item(0)->DisplayRect(drBounds);
  struct Case {
    const char* name;
    QPoint at;
    TListItem* expected;
  };
  const Case cases[] = {
      {"the first row", QPoint(20, (first.Top + first.Bottom) / 2), view->Items()->Item(0)},
      {"the vertical scroll bar", centreOf(tree->verticalScrollBar()), nullptr},
      {"the horizontal scroll bar", centreOf(tree->horizontalScrollBar()), nullptr},
      {"the column header", centreOf(tree->header()), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view->GetItemAt(c.at.x(), c.at.y()), c.expected);
  }
}

// OnChanging comes before the change, while the item still reads its old state, for the
// program's selecting and the user's clicking alike; a refusal keeps the old state.
TEST_F(ControlsTest, ListViewAsksBeforeAnItemsStateChangesAndARefusalKeepsIt) {
  auto* view = Add<TListView>(8, 8, 250, 150);
  view->SetViewStyle(vsReport);
  static_cast<TListColumn*>(view->Columns()->Add())->SetWidth(200);
  view->SetMultiSelect(true);
  for (const char* name : {"Adams", "Jones", "Smith"}) view->Items()->Add()->SetCaption(name);
  ShowForm();
  struct Watcher : TObject {
    TListView* view = nullptr;
    String log;
    void Changing(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange) {
      EXPECT_EQ(Sender, view);
      EXPECT_EQ(Change, ctState);
      // The sign is the state read before the change, "+" for selected and "-" for not; Changed
      // adds "!" once a change has happened. A refused change therefore leaves a sign without a
      // "!".
      log += Item->Caption() + (Item->Selected() ? "+ " : "- ");
      AllowChange = Item->Caption() != "Jones";
    }
    void Changed(TObject*, TListItem* Item, TItemChange) { log += Item->Caption() + "! "; }
  } watcher;
  watcher.view = view;
  String& log = watcher.log;
  // Attached only after the items were added and shown, so the log holds nothing from setting up.
  view->OnChanging = TLVChangingEvent(&watcher, &Watcher::Changing);
  view->OnChange = TLVChangeEvent(&watcher, &Watcher::Changed);
  TListItems* items = view->Items();
  items->Item(0)->SetSelected(true);
  items->Item(1)->SetSelected(true);
  EXPECT_EQ(log, "Adams- Adams! Jones- ");
  EXPECT_EQ(view->SelCount(), 1);
  log.clear();
  // The user's click lands in the list's viewport (the view's client area), as Qt delivers it.
  auto* tree = static_cast<QTreeWidget*>(view->WidgetIfAllocated());
  auto click = [&](int Index, Qt::KeyboardModifiers Keys) {
    const TRect r = items->Item(Index)->DisplayRect(drBounds);
    // DisplayRect counts from the widget's corner, while the viewport starts below the column
    // header, so the point is converted before it is sent there.
    const QPoint at = tree->viewport()->mapFrom(tree, QPoint(r.Left + 5, (r.Top + r.Bottom) / 2));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Keys);
      QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    TestKit::ProcessMessages();
  };
  // With Ctrl held a click toggles its own row and leaves the others alone, so Adams stays
  // selected and is not asked.
  click(2, Qt::ControlModifier);
  click(1, Qt::ControlModifier);
  EXPECT_EQ(log, "Smith- Smith! Jones- ");
  EXPECT_TRUE(items->Item(0)->Selected());
  EXPECT_FALSE(items->Item(1)->Selected());
  EXPECT_TRUE(items->Item(2)->Selected());
  // The refused row is not shown selected either: a plain click elsewhere deselects
  // the two and asks nothing of Jones.
  log.clear();
  // Smith is already selected and stays so, which leaves Adams as the one item whose state
  // changes.
  click(2, Qt::NoModifier);
  EXPECT_EQ(log, "Adams+ Adams! ");
  EXPECT_EQ(view->SelCount(), 1);
}

TEST_F(ControlsTest, ImageListAddsMaskedImagesAndDrawsThem) {
  TImageList images(nullptr);
  images.SetWidth(4);
  images.SetHeight(2);
  TBitmap strip;
  strip.SetSize(8, 2);
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(0, 0, 8, 2));
  // This pixel lies in the left half of the strip and so belongs to image 0, the one drawn and
  // whose mask is read below.
  strip.Canvas()->SetPixel(1, 0, clOlive);
  // The answer is the index of the first image added, not the number of images.
  EXPECT_EQ(images.AddMasked(&strip, clOlive), 0);
  EXPECT_EQ(images.Count(), 2);  // the strip is cut into two images
  TBitmap target;
  target.SetSize(4, 2);
  target.Canvas()->Brush()->SetColor(clBlue);
  target.Canvas()->FillRect(Rect(0, 0, 4, 2));
  images.DrawStyled(target.Canvas(), 0, 0, 0, ILD_TRANSPARENT);
  target.Canvas()->ReleasePainter();
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(1, 0), clBlue);  // the olive pixel lets the blue through
  TBitmap mask;
  images.GetMask(0, &mask);
  // The mask is white where the image is transparent and black where it covers.
  EXPECT_EQ(mask.Canvas()->Pixel(1, 0), clWhite);
  EXPECT_EQ(mask.Canvas()->Pixel(0, 0), clBlack);
  EXPECT_THROW(images.Delete(2), EListError);
  EXPECT_THROW(images.Draw(target.Canvas(), 0, 0, 5), EListError);
}

TEST_F(ControlsTest, MenuItemsNestFindShortcutsAndKeepRadioGroups) {
  TPopupMenu menu(nullptr);
  auto* file = new TMenuItem(nullptr);
  file->SetCaption("&File");
  menu.Items()->Add(file);
  auto* save = new TMenuItem(nullptr);
  save->SetCaption("&Save");
  save->SetShortCut(TextToShortCut("Ctrl+S"));
  file->Add(save);
  auto* weekly = new TMenuItem(nullptr);
  auto* monthly = new TMenuItem(nullptr);
  for (TMenuItem* item : {weekly, monthly}) {
    item->SetRadioItem(true);
    // Radio items exclude each other within one group index under the same parent, so checking
    // monthly unchecks weekly.
    item->SetGroupIndex(1);
    menu.Items()->Add(item);
  }
  weekly->SetChecked(true);
  monthly->SetChecked(true);
  EXPECT_FALSE(weekly->Checked());
  // Find compares captions without the hotkey mark and without regard to case, so "file" matches
  // "&File".
  EXPECT_EQ(menu.Items()->Find("file"), file);
  EXPECT_EQ(StripHotkey(save->Caption()), "Save");
  EXPECT_EQ(GetHotkey(file->Caption()), 'F');
  // Save stands one level down, inside File; the search goes into submenus.
  EXPECT_EQ(menu.FindItemByShortCut(TextToShortCut("Ctrl+S")), save);
  // A disabled item keeps its shortcut but is no longer found by it.
  save->SetEnabled(false);
  EXPECT_EQ(menu.FindItemByShortCut(TextToShortCut("Ctrl+S")), nullptr);
  // The menu is reached by going up from Save through File, as Save was never added to the menu
  // itself.
  EXPECT_EQ(save->GetParentMenu(), &menu);
  EXPECT_THROW(file->Items(1), EListError);
  file->Delete(0);
  EXPECT_EQ(file->Count(), 0);
}

}  // namespace
