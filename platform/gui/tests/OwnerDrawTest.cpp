// Owner drawing and images in menus, list views and tree views, checked on the pixels Qt
// shows offscreen and on what the handlers were told.
#include <gtest/gtest.h>

#include <map>

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTreeWidget>

#include "platform/gui/ComboBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// An image list of 16 x 16 images, one solid colour each.
std::unique_ptr<TImageList> SolidImages(std::initializer_list<TColor> colors) {
  auto images = std::make_unique<TImageList>(nullptr);
  for (TColor color : colors) {
    TBitmap image(16, 16);
    image.Canvas()->Brush()->SetColor(color);
    image.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // clNone marks no colour as transparent, so all 256 pixels of an image stay solid; the exact
    // counts of 16 * 16 in the tests rest on that.
    images->AddMasked(&image, clNone);
  }
  return images;
}

TColor At(const QImage& shot, Integer x, Integer y) { return PixelToColor(shot.pixel(x, y)); }

// How many pixels of a colour lie in a rectangle of a screenshot.
int CountIn(const QImage& shot, const QRect& r, TColor color) {
  int n = 0;
  // QRect's right() and bottom() are the last pixels inside, hence <=. The rectangle is cut to the
  // screenshot, so parts outside it count as nothing instead of being read.
  for (int y = std::max(r.top(), 0); y <= r.bottom() && y < shot.height(); ++y)
    for (int x = std::max(r.left(), 0); x <= r.right() && x < shot.width(); ++x)
      if (At(shot, x, y) == color) ++n;
  return n;
}

// TRect leaves out its right and bottom edge. Passing width and height keeps the size: Rect(0, 0,
// 90, 24) becomes a QRect whose right() is 89 and whose width is still 90.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// One object serves all the items of a test. Drawings are kept by caption, so a repaint replaces
// the earlier entry and tests see the last rectangle and state.
struct MenuHandlers : TObject {
  std::map<String, std::pair<TRect, TOwnerDrawState>> drawn;
  int clicks = 0;
  void Measure(TObject*, TCanvas*, Integer& Width, Integer& Height) {
    Width = 90;
    Height = 24;
  }
  void Draw(TObject* Sender, TCanvas* Canvas, TRect Rect, TOwnerDrawState State) {
    auto* item = static_cast<TMenuItem*>(Sender);
    drawn[item->Caption()] = {Rect, State};
    // The tag picks the colour, 1 for red and anything else for blue, so a test can tell from the
    // pixels which item was painted where.
    Canvas->Brush()->SetColor(item->Tag() == 1 ? clRed : clBlue);
    Canvas->FillRect(Rect);
  }
  void Click(TObject*) { ++clicks; }
};

// Attaches the handlers without turning owner drawing on; the caller does that on the whole menu
// or on the item. The item keeps pointers to h, so h has to outlive the menu, which the tests
// ensure by declaring it first.
TMenuItem* AddItem(TMenuItem* parent, const String& caption, MenuHandlers& h, Integer tag) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->SetTag(tag);
  item->OnMeasureItem = TMenuMeasureItemEvent(&h, &MenuHandlers::Measure);
  item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(&h, &MenuHandlers::Draw);
  item->OnClick = TNotifyEvent(&h, &MenuHandlers::Click);
  parent->Add(item);
  return item;
}

// Compares the whole text, a mnemonic's ampersand included, and returns null when no action
// matches.
QAction* ActionOf(QMenu* menu, const char* text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

TEST_F(ControlsTest, OwnerDrawnPopupItemsAreMeasuredAndPaintedByTheirHandlers) {
  MenuHandlers h;
  TPopupMenu menu(nullptr);
  // Set on the menu, this covers both items; neither sets the flag itself.
  menu.SetOwnerDraw(true);
  AddItem(menu.Items(), "Red", h, 1);
  TMenuItem* blue = AddItem(menu.Items(), "Blue", h, 2);
  blue->SetEnabled(false);
  blue->SetChecked(true);
  // Looked at while the menu tracks, then Red is chosen as a user would.
  QImage shot;
  QRect redGeometry;
  bool shownWhileTracking = false;
  // Popup does not return until the menu is done, so the menu must be examined from this callback.
  // It stores what it sees, and the checks follow once Popup is back.
  TModalResponderScope answer([&](TModalRequest& request) {
    QMenu* shown = menu.MenuWidget();
    shownWhileTracking = request.Kind == mkMenu && shown && shown->isVisible();
    if (!shown) return;
    // Making Red the active item before the grab is what gives it odSelected in the drawing
    // recorded below.
    shown->setActiveAction(ActionOf(shown, "Red"));
    shot = shown->grab().toImage();
    // Taken now because the menu's widget is gone after Popup, when MenuWidget() answers null.
    redGeometry = shown->actionGeometry(ActionOf(shown, "Red"));
    // The item's command as the result stands for the user's choice and leads to the single click
    // counted below.
    request.Result = menu.Items()->Items(0)->Command();
  });
  menu.Popup(40, 40);
  ASSERT_TRUE(shownWhileTracking);
  EXPECT_EQ(menu.MenuWidget(), nullptr);
  EXPECT_EQ(h.clicks, 1) << "the chosen item is clicked before Popup returns";

  ASSERT_EQ(h.drawn.count("Red"), 1u);
  const auto [red, redState] = h.drawn["Red"];
  EXPECT_EQ(red.Height(), 24);
  EXPECT_EQ(red.Width(), 90);
  EXPECT_EQ(ToQRect(red), redGeometry);
  EXPECT_EQ(redState, TOwnerDrawState{odSelected});
  EXPECT_EQ(CountIn(shot, ToQRect(red), clRed), 90 * 24);

  const auto [blueRect, blueState] = h.drawn["Blue"];
  EXPECT_EQ(blueRect.Top, red.Bottom);
  // Disabling an item reports both odGrayed and odDisabled; the check mark adds odChecked. The
  // sets are compared whole, so an extra state would fail too.
  EXPECT_EQ(blueState, (TOwnerDrawState{odGrayed, odDisabled, odChecked}));
  EXPECT_EQ(CountIn(shot, ToQRect(blueRect), clBlue), 90 * 24);
}

TEST_F(ControlsTest, MenuItemsShowTheirMenusImagesAndMainMenusDrawOwnerDrawnItems) {
  auto images = SolidImages({clLime, clRed});
  MenuHandlers h;
  TMainMenu main(nullptr);
  main.SetImages(images.get());
  TMenuItem* file = AddItem(main.Items(), "&File", h, 2);
  // Here the flag is set on single items, not on the menu, which lets Open stay Qt's own beside
  // owner-drawn neighbours.
  file->SetOwnerDraw(true);
  auto* open = new TMenuItem(nullptr);
  open->SetCaption("Open");
  open->SetImageIndex(1);
  file->Add(open);
  auto* swatch = AddItem(file, "Swatch", h, 1);
  swatch->SetOwnerDraw(true);
  auto* plain = new TMenuItem(nullptr);
  plain->SetCaption("Plain");
  plain->SetImageIndex(0);
  plain->SetOwnerDraw(true);  // drawn by the default look: image and caption
  file->Add(plain);

  QMenuBar bar;
  FillMenuBar(&main, &bar);
  ASSERT_EQ(bar.actions().size(), 1);
  bar.show();
  TestKit::ProcessMessages();
  const QImage barShot = bar.grab().toImage();
  ASSERT_EQ(h.drawn.count("&File"), 1u);
  const TRect fileRect = h.drawn["&File"].first;
  EXPECT_EQ(ToQRect(fileRect), bar.actionGeometry(bar.actions()[0]));
  EXPECT_EQ(fileRect.Width(), 90);
  EXPECT_EQ(CountIn(barShot, ToQRect(fileRect), clBlue), fileRect.Width() * fileRect.Height());
  QMenu* drop = bar.actions()[0]->menu();
  // Unlike a tracked popup, QMenu::popup returns at once, so the messages are processed before the
  // picture is taken.
  drop->popup(QPoint(10, 10));
  TestKit::ProcessMessages();
  const QImage shot = drop->grab().toImage();

  // Open is Qt's own item with its image as icon; Swatch and Plain are owner-drawn.
  QAction* openAction = ActionOf(drop, "Open");
  ASSERT_NE(openAction, nullptr);
  EXPECT_FALSE(openAction->icon().isNull());
  // Image 1 is red and has 256 pixels. The bound is lower because Qt draws this icon in its own
  // way and size.
  EXPECT_GT(CountIn(shot, drop->actionGeometry(openAction), clRed), 100);
  ASSERT_EQ(h.drawn.count("Swatch"), 1u);
  // All items of a menu are as wide as the widest.
  const TRect swatchRect = h.drawn["Swatch"].first;
  EXPECT_GE(swatchRect.Width(), 90);
  EXPECT_EQ(CountIn(shot, ToQRect(swatchRect), clRed), swatchRect.Width() * 24);
  EXPECT_EQ(h.drawn["Swatch"].second, TOwnerDrawState{});
  // Plain has owner drawing on but no handler, so the default look paints image 0, which is lime.
  EXPECT_GT(CountIn(shot, drop->actionGeometry(ActionOf(drop, "Plain")), clLime), 200);
  drop->close();
}

struct ListHandlers : TObject {
  std::map<String, std::pair<TRect, TOwnerDrawState>> drawn;
  void Draw(TObject*, TListItem* Item, TRect Rect, TOwnerDrawState State) {
    drawn[Item->Caption()] = {Rect, State};
    auto* view = static_cast<TListView*>(Item->ListView());
    // The colour records the state: a selected row turns yellow and others blue, so the pixels
    // confirm what the handler was told.
    view->Canvas()->Brush()->SetColor(State.Contains(odSelected) ? clYellow : clBlue);
    view->Canvas()->FillRect(Rect);
  }
};

TEST_F(ControlsTest, ListViewShowsItemImagesAndOwnerDrawsWholeRows) {
  auto images = SolidImages({clLime, clRed});
  auto states = SolidImages({clBlue});
  auto* view = Add<TListView>(8, 8, 250, 150);
  view->SetViewStyle(vsReport);
  view->Columns()->Add();
  view->Column(0)->SetWidth(120);
  view->Columns()->Add();
  view->SetSmallImages(images.get());
  view->SetStateImages(states.get());
  for (const char* caption : {"Alpha", "Beta"}) {
    TListItem* item = view->Items()->Add();
    item->SetCaption(caption);
    item->SubItems()->Add("x");
  }
  view->Items()->Item(0)->SetImageIndex(0);
  view->Items()->Item(1)->SetImageIndex(1);
  // Only Beta gets a state image. Its picture is therefore 32 wide, 16 for the state and 16 for
  // the image, while Alpha's stays at 16.
  view->Items()->Item(1)->SetStateIndex(0);
  ShowForm();
  // DisplayRect answers in the window's coordinates, the column headers included.
  QWidget* window = view->WidgetIfAllocated();
  QWidget* viewport = static_cast<QTreeWidget*>(window)->viewport();
  // The viewport begins below the headers; this offset later turns the handler's row rectangles
  // into the window coordinates that DisplayRect uses.
  const QPoint origin = viewport->mapTo(window, QPoint(0, 0));
  QImage shot = window->grab().toImage();
  const TRect alphaIcon = view->Items()->Item(0)->DisplayRect(drIcon);
  // ... as GetItemAt takes them: the item is found at its own rectangle's corners.
  for (const TPoint corner : {TPoint{alphaIcon.Left, alphaIcon.Top}, TPoint{alphaIcon.Right - 1, alphaIcon.Bottom - 1}})
    EXPECT_EQ(view->GetItemAt(corner.X, corner.Y), view->Items()->Item(0));
  EXPECT_EQ(alphaIcon.Width(), 16);
  EXPECT_EQ(CountIn(shot, ToQRect(alphaIcon), clLime), 16 * 16);
  // The state image stands left of the image: both in Beta's picture.
  const QRect betaIcon = ToQRect(view->Items()->Item(1)->DisplayRect(drIcon));
  EXPECT_EQ(betaIcon.width(), 32);
  EXPECT_EQ(CountIn(shot, betaIcon, clBlue), 16 * 16);
  EXPECT_EQ(CountIn(shot, betaIcon, clRed), 16 * 16);

  ListHandlers h;
  view->OnDrawItem = TLVDrawItemEvent(&h, &ListHandlers::Draw);
  view->SetOwnerDraw(true);
  view->Items()->Item(1)->SetSelected(true);
  // The viewport alone is grabbed this time, since the handler's rectangles count from its corner
  // and can then be looked up without the header offset.
  shot = viewport->grab().toImage();
  ASSERT_EQ(h.drawn.size(), 2u);
  const auto [alpha, alphaState] = h.drawn["Alpha"];
  const auto [beta, betaState] = h.drawn["Beta"];
  // The owner draws on the rows' own canvas, below the headers.
  EXPECT_EQ(ToQRect(alpha).translated(origin), ToQRect(view->Items()->Item(0)->DisplayRect(drBounds)));
  EXPECT_EQ(alpha.Left, 0);
  EXPECT_EQ(alpha.Top, 0);
  EXPECT_EQ(beta.Top, alpha.Bottom);
  EXPECT_GE(alpha.Right, 120);  // across both columns
  EXPECT_FALSE(alphaState.Contains(odSelected));
  EXPECT_TRUE(betaState.Contains(odSelected));
  EXPECT_EQ(CountIn(shot, ToQRect(alpha), clBlue), alpha.Width() * alpha.Height());
  EXPECT_EQ(CountIn(shot, ToQRect(beta), clYellow), beta.Width() * beta.Height());
}

struct TreeHandlers : TObject {
  std::vector<std::pair<String, TCustomDrawState>> before;
  std::vector<String> after;
  void Before(TObject*, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw) {
    before.emplace_back(Node->Text(), State);
    // Other nodes leave DefaultDraw as it came, so they are painted as usual and reach the
    // post-paint stage.
    if (Node->Text() != "Root") return;
    // The root is painted here alone: a yellow text rectangle.
    auto* tree = Node->TreeView();
    tree->Canvas()->Brush()->SetColor(clYellow);
    tree->Canvas()->FillRect(Node->DisplayRect(true));
    // Turning the default off drops the node's image as well as its text, and no post-paint call
    // follows for it.
    DefaultDraw = false;
  }
  void Advanced(TObject*, TTreeNode* Node, TCustomDrawState, TCustomDrawStage Stage, bool&, bool&) {
    // The event comes for more than one stage; a mark made before the default painting could be
    // painted over.
    if (Stage != cdPostPaint) return;
    after.push_back(Node->Text());
    // Over the default painting: a mark at the text's left.
    const TRect text = Node->DisplayRect(true);
    Node->TreeView()->Canvas()->Brush()->SetColor(clFuchsia);
    Node->TreeView()->Canvas()->FillRect(Rect(text.Left, text.Top, text.Left + 4, text.Top + 4));
  }
};

TEST_F(ControlsTest, TreeViewShowsNodeImagesAndCustomDrawsBeforeAndAfterTheDefault) {
  auto images = SolidImages({clLime, clRed});
  auto states = SolidImages({clWhite, clBlue});
  auto* tree = Add<TTreeView>(8, 8, 200, 150);
  tree->SetImages(images.get());
  tree->SetStateImages(states.get());
  TTreeNode* root = tree->Items()->Add(nullptr, "Root");
  root->SetImageIndex(0);
  TTreeNode* leaf = tree->Items()->AddChild(root, "Leaf");
  leaf->SetImageIndex(0);
  leaf->SetSelectedIndex(1);
  leaf->SetStateIndex(1);
  // The leaf has to be visible, or it would have neither a picture to count nor a drawing event.
  root->Expand(false);
  ShowForm();
  QWidget* viewport = static_cast<QTreeWidget*>(tree->WidgetIfAllocated())->viewport();
  QImage shot = viewport->grab().toImage();
  // The strip is 8 pixels wider than the images to allow for the gap before the text: for width 16
  // it covers the 24 pixels left of the text. Counting a colour in it finds the image without
  // knowing its exact place.
  auto pictureLeftOf = [](const TRect& text, int width) {
    return QRect(text.Left - width - 8, text.Top, width + 8, text.Height());
  };
  EXPECT_EQ(CountIn(shot, pictureLeftOf(root->DisplayRect(true), 16), clLime), 16 * 16);
  // The leaf has a state image and a node image side by side, hence 32. State image 1 is blue.
  EXPECT_EQ(CountIn(shot, pictureLeftOf(leaf->DisplayRect(true), 32), clBlue), 16 * 16);
  // Selected, the leaf shows its selected image.
  tree->SetSelected(leaf);
  shot = viewport->grab().toImage();
  EXPECT_EQ(CountIn(shot, pictureLeftOf(leaf->DisplayRect(true), 32), clRed), 16 * 16);

  TreeHandlers h;
  tree->OnCustomDrawItem = TTVCustomDrawItemEvent(&h, &TreeHandlers::Before);
  tree->OnAdvancedCustomDrawItem = TTVAdvancedCustomDrawItemEvent(&h, &TreeHandlers::Advanced);
  shot = viewport->grab().toImage();
  ASSERT_EQ(h.before.size(), 2u);
  // The selection sits on the leaf, so the root is drawn first and with an empty state.
  EXPECT_EQ(h.before[0], (std::pair<String, TCustomDrawState>{"Root", {}}));
  EXPECT_TRUE(h.before[1].second.Contains(cdsSelected));
  const QRect rootText = ToQRect(root->DisplayRect(true));
  EXPECT_EQ(CountIn(shot, rootText, clYellow), rootText.width() * rootText.height());
  EXPECT_EQ(CountIn(shot, pictureLeftOf(root->DisplayRect(true), 16), clLime), 0);  // not painted
  // Only the node painted by default is offered for painting over, after that painting.
  EXPECT_EQ(h.after, (std::vector<String>{"Leaf"}));
  const TRect leafText = leaf->DisplayRect(true);
  EXPECT_EQ(CountIn(shot, QRect(leafText.Left, leafText.Top, 4, 4), clFuchsia), 16);
  EXPECT_EQ(CountIn(shot, pictureLeftOf(leafText, 32), clRed), 16 * 16);
}

}  // namespace

namespace {

struct FailingDrawer : TObject {
  std::vector<String> reported;
  // Thrown from inside a Qt paint event, which exceptions must not pass through; the control has
  // to catch it and hand it to the application.
  void Draw(TWinControl*, Integer, TRect, TOwnerDrawState) { throw EConvertError("no colour for this row"); }
  void Report(TObject*, std::exception_ptr e) {
    try {
      // An exception_ptr cannot be read directly, so it is thrown again here to get at the
      // message.
      std::rethrow_exception(e);
    } catch (const Exception& error) {
      reported.push_back(error.Message());
    }
  }
};

TEST_F(ControlsTest, AHandlerThatFailsWhileQtPaintsGoesToTheApplicationNotThroughQt) {
  FailingDrawer drawer;
  Application->OnException = TExceptionEvent(&drawer, &FailingDrawer::Report);
  auto* list = Add<TListBox>(8, 8, 150, 60);
  list->SetStyle(lbOwnerDrawFixed);
  list->OnDrawItem = TDrawItemEvent(&drawer, &FailingDrawer::Draw);
  list->Items()->Add("a");
  ShowForm();
  list->WidgetIfAllocated()->grab();
  // Application outlives this test and drawer does not. The handler is taken off before the
  // assertions, because a failing ASSERT returns at once and would leave it pointing at a
  // destroyed object.
  Application->OnException = nullptr;
  // The row may be painted more than once, by showing the form and by the grab, so the number of
  // reports is left open.
  ASSERT_FALSE(drawer.reported.empty());
  EXPECT_EQ(drawer.reported.front(), "no colour for this row");
}

}  // namespace

namespace {

TEST_F(ControlsTest, ImagesAddedToAListAfterwardsReachTheTreeAndItsRowHeights) {
  TImageList images(nullptr);
  auto* tree = Add<TTreeView>(8, 8, 200, 150);
  tree->SetImages(&images);
  TTreeNode* node = tree->Items()->Add(nullptr, "Node");
  node->SetImageIndex(0);
  tree->Items()->Add(nullptr, "Next");
  ShowForm();
  QWidget* viewport = static_cast<QTreeWidget*>(tree->WidgetIfAllocated())->viewport();
  // Painting once with the empty list settles the row height that is measured next, so the later
  // change has to come from the images.
  viewport->grab();
  const Integer before = node->DisplayRect(false).Height();
  auto solid = SolidImages({clLime});
  // Fills the very list the tree already holds. SetImages is not called again, so the tree must
  // learn of the change from the list.
  images.Assign(solid.get());
  const TRect text = node->DisplayRect(true);
  EXPECT_GE(text.Height(), 16);
  EXPECT_GE(text.Height(), before);
  const QImage shot = viewport->grab().toImage();
  // 24 is the 16 of the image and 8 for the gap before the text.
  EXPECT_EQ(CountIn(shot, QRect(text.Left - 24, text.Top, 24, text.Height()), clLime), 16 * 16);
}

}  // namespace

namespace {

// A tree that custom-draws its nodes by overriding, as descendants of the view do.
class StagedTree : public TTreeView {
 public:
  using TTreeView::TTreeView;
  std::vector<TCustomDrawStage> stages;

 protected:
  // Asks for drawing calls per node, at whatever stage, and for no other target.
  bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage) override { return Target == dtItem; }
  bool CustomDrawItem(TTreeNode*, TCustomDrawState, TCustomDrawStage Stage, bool& PaintImages) override {
    stages.push_back(Stage);
    // Drops the images while returning true keeps the rest of the default painting, so cdPostPaint
    // still follows cdPrePaint.
    PaintImages = false;
    return true;
  }
};

TEST_F(ControlsTest, ATreeDescendantCustomDrawsByOverridingAndCanLeaveOutTheImages) {
  auto images = SolidImages({clLime});
  auto* tree = Add<StagedTree>(8, 8, 200, 150);
  tree->SetImages(images.get());
  tree->Items()->Add(nullptr, "Node")->SetImageIndex(0);
  ShowForm();
  // Showing the form may already have painted the node; clearing leaves the stages of the one grab
  // below.
  tree->stages.clear();
  const QImage shot = static_cast<QTreeWidget*>(tree->WidgetIfAllocated())->viewport()->grab().toImage();
  EXPECT_EQ(tree->stages, (std::vector<TCustomDrawStage>{cdPrePaint, cdPostPaint}));
  EXPECT_EQ(CountIn(shot, shot.rect(), clLime), 0);
}

}  // namespace

namespace {

struct ComboDrawer : TObject {
  std::vector<std::pair<Integer, TOwnerDrawState>> drawn;
  void Draw(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State) {
    drawn.emplace_back(Index, State);
    auto* combo = static_cast<TComboBox*>(Control);
    combo->Canvas()->Brush()->SetColor(clLime);
    combo->Canvas()->FillRect(Rect);
  }
};

TEST_F(ControlsTest, AnOwnerDrawnComboBoxDrawsItsChosenItemInItsEditArea) {
  ComboDrawer drawer;
  auto* combo = Add<TComboBox>(8, 8, 150, 24);
  combo->SetStyle(csOwnerDrawFixed);
  combo->OnDrawItem = TDrawItemEvent(&drawer, &ComboDrawer::Draw);
  for (const char* s : {"Local", "Network"}) combo->Items()->Add(s);
  combo->SetItemIndex(1);
  ShowForm();
  // Drawings made while the form was shown are dropped, so the grab alone is counted. The list is
  // closed, which leaves one drawing, that of the edit area.
  drawer.drawn.clear();
  const QImage shot = combo->WidgetIfAllocated()->grab().toImage();
  ASSERT_EQ(drawer.drawn.size(), 1u);
  EXPECT_EQ(drawer.drawn[0].first, 1);
  EXPECT_TRUE(drawer.drawn[0].second.Contains(odComboBoxEdit));
  // The bound is loose because the frame and the drop-down button take part of the 150 x 24
  // pixels.
  EXPECT_GT(CountIn(shot, shot.rect(), clLime), 100);
}

}  // namespace
