// A form's main menu shown as a bar above its client area: geometry, painting and mouse
// below the bar, the bar following run-time changes of the menu and its items, and main
// menus merged by group index.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <memory>

#include "platform/gui/ControlClasses.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/gui/tests/FormTestSupport.h"

namespace {

// The form text below is loaded into this class: Publish gives the loader the handlers by name,
// and the handlers only record what happened. A test acts on the form and then compares Log or
// Resizes with what it expects.
class TMenuForm : public TForm {
  KOVAR_CLASS(TMenuForm, TForm)
  explicit TMenuForm(TComponent* AOwner) : TForm(AOwner) {}
  // Entries stay in the order the events fired, and the tests compare whole lists. A test clears
  // the log before a step whose entries it wants to see alone.
  std::vector<String> Log;
  // Set back to 0 before the steps a test counts, so that a resize during loading or showing
  // cannot disturb the result.
  int Resizes = 0;

  void ShapeMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    Log.push_back("Shape down " + IntToStr(X) + "," + IntToStr(Y));
  }
  void ShapeClick(TObject*) { Log.push_back("Shape click"); }
  void FileClick(TObject*) { Log.push_back("File click"); }
  void OpenClick(TObject*) { Log.push_back("Open click"); }
  void HelpClick(TObject*) { Log.push_back("Help click"); }
  void FormResize(TObject*) { ++Resizes; }
  // Not published, because no line of the form text names it; one test assigns it in code to
  // remove the menu from inside a command of that same menu.
  void DropMenuClick(TObject*) { SetMenu(nullptr); }

  // The strings must match the handler names in kMenuFormText, such as OnClick = ShapeClick; a
  // handler renamed in one place has to be renamed in the other.
  static void Publish(TPublisher<TMenuForm>& p) {
    p.Method("ShapeMouseDown", &TMenuForm::ShapeMouseDown);
    p.Method("ShapeClick", &TMenuForm::ShapeClick);
    p.Method("FileClick", &TMenuForm::FileClick);
    p.Method("OpenClick", &TMenuForm::OpenClick);
    p.Method("HelpClick", &TMenuForm::HelpClick);
    p.Method("FormResize", &TMenuForm::FormResize);
  }
  template <class T>
  T* Find(const String& name) {
    // The cast is unchecked, so T must be the class the form text gives that component, or a base
    // of it.
    return static_cast<T*>(FindComponent(name));
  }
};

// File (group 0) with Open on Ctrl+O, Edit (group 2), Help (group 9, a command on the bar).
// The client panel stays hidden until a test wants the client area filled.
const char* const kMenuFormText = R"(object MenuForm: TMenuForm
  Left = 60
  Top = 40
  Caption = 'Menu bar'
  ClientHeight = 200
  ClientWidth = 320
  Color = clBtnFace
  Menu = MainMenu1
  OnResize = FormResize
  object Shape1: TShape
    Left = 8
    Top = 0
    Width = 40
    Height = 20
    Brush.Color = clRed
    Pen.Color = clRed
    OnClick = ShapeClick
    OnMouseDown = ShapeMouseDown
  end
  object Edit1: TLogControl
    Left = 60
    Top = 0
    Width = 100
    Height = 21
    TabOrder = 0
  end
  object ClientPanel: TPanel
    Left = 0
    Top = 0
    Width = 10
    Height = 10
    Align = alClient
    Visible = False
    TabOrder = 1
  end
  object StatusPanel: TPanel
    Left = 0
    Top = 0
    Width = 10
    Height = 24
    Align = alBottom
    TabOrder = 2
  end
  object MainMenu1: TMainMenu
    object FileMenu: TMenuItem
      Caption = '&File'
      OnClick = FileClick
      object OpenItem: TMenuItem
        Caption = '&Open'
        ShortCut = 16463
        OnClick = OpenClick
      end
    end
    object EditMenu: TMenuItem
      Caption = '&Edit'
      GroupIndex = 2
      object CopyItem: TMenuItem
        Caption = '&Copy'
      end
    end
    object HelpMenu: TMenuItem
      Caption = '&Help'
      GroupIndex = 9
      OnClick = HelpClick
    end
  end
end
)";

// The bar's items as "Caption", with " (disabled)" for a greyed one.
std::vector<String> BarItems(QMenuBar* bar) {
  std::vector<String> items;
  // A missing bar and an emptied bar both give an empty list, so a test that must tell them apart
  // checks MenuBar() as well.
  if (!bar) return items;
  // Hidden actions are skipped, while disabled ones stay in the list with their mark. This is how
  // hiding Help leaves just File and Edit in the expected list.
  for (QAction* action : bar->actions())
    if (action->isVisible())
      items.push_back(detail::QStringToCp1252(action->text()) + (action->isEnabled() ? "" : " (disabled)"));
  return items;
}

// The item starts with no owner, and each caller hands it to Add or Insert. The group decides its
// place in a merge; the default 0 is also the group of File.
TMenuItem* NewItem(const String& caption, Byte group = 0, TShortCut shortCut = 0) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->SetGroupIndex(group);
  item->SetShortCut(shortCut);
  return item;
}

// Qt gives a widget's geometry relative to its parent widget. For a control lying directly on the
// form it therefore counts from the window's top and includes the bar, while Top() and
// BoundsRect() count from the client area.
QRect GeometryOf(TWinControl* control) { return control->Widget()->geometry(); }

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses();
    RegisterTestForms();
    // SetUp runs before every test, but the class and its form text need registering just once in
    // the process.
    static bool registered = false;
    if (!registered) {
      registered = true;
      RegisterClassesOf<TMenuForm, TForm>();
      RegisterResourceText("TMenuForm", kMenuFormText);
    }
    // The form gets no owner, so form_ alone is responsible for deleting it.
    form_.reset(NewForm<TMenuForm>(nullptr));
    form_->Show();
    TestKit::ProcessMessages();
    // Expected positions are written relative to this value, so the tests hold whatever height the
    // bar has.
    bar_ = MenuBarHeight();
  }
  void TearDown() override {
    form_.reset();
    // Events still queued after the form is gone are handled here and not in the middle of the
    // next test.
    TestKit::ProcessMessages();
  }
  TMainMenu* MainMenu() { return form_->Find<TMainMenu>("MainMenu1"); }
  // Pending layout and paint events run first, so the picture shows the current state. It covers
  // the whole window, bar included: client row 0 is image row bar_ while a bar shows, and image
  // row 0 once the bar is gone.
  QImage Shot() {
    TestKit::ProcessMessages();
    return form_->Widget()->grab().toImage();
  }
  TColor PixelAt(const QImage& image, int x, int y) { return PixelToColor(image.pixel(x, y)); }

  std::unique_ptr<TMenuForm> form_;
  Integer bar_ = 0;
};

TEST_F(MenuBarTest, TheMenuShowsAsABarAboveTheClientArea) {
  QMenuBar* bar = form_->MenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(BarItems(bar), (std::vector<String>{"&File", "&Edit", "&Help"}));
  EXPECT_TRUE(bar->isVisible());
  // Stops the test if the bar has no real height, because with bar_ at 0 the checks below could
  // not tell client coordinates from window coordinates.
  ASSERT_GT(bar_, 10);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, 320, bar_));

  // The layout's client area lies below the bar; the window holds both.
  EXPECT_EQ(form_->ClientWidth(), 320);
  EXPECT_EQ(form_->ClientHeight(), 200);
  // The text asks for ClientHeight = 200, so the bar's height is added to the window and not taken
  // out of the client area.
  EXPECT_EQ(form_->Height(), 200 + bar_);
  EXPECT_EQ(form_->ClientRect(), Rect(0, 0, 320, 200));
  EXPECT_EQ(form_->Widget()->size(), QSize(320, 200 + bar_));

  auto* edit = form_->Find<TLogControl>("Edit1");
  // The control still reports the 0 from the form text; only its widget is moved down by the bar.
  // Both views are checked, since code using the control must not notice the bar.
  EXPECT_EQ(edit->Top(), 0);
  EXPECT_EQ(GeometryOf(edit), QRect(60, bar_, 100, 21));
  auto* status = form_->Find<TPanel>("StatusPanel");
  // Aligned to the bottom with a height of 24, the panel starts at 200 - 24 = 176 and takes the
  // full width; the Top of 0 and Width of 10 in the text are overridden.
  EXPECT_EQ(status->BoundsRect(), Rect(0, 176, 320, 200));
  EXPECT_EQ(GeometryOf(status), QRect(0, bar_ + 176, 320, 24));

  // Screen and client coordinates agree with where the widgets are.
  QWidget* window = form_->Widget();
  const QPoint origin = window->mapToGlobal(QPoint(0, bar_));
  EXPECT_EQ(form_->ClientOrigin(), Point(origin.x(), origin.y()));
  const QPoint editOrigin = edit->Widget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(edit->ClientOrigin(), Point(editOrigin.x(), editOrigin.y()));
  auto* shape = form_->Find<TShape>("Shape1");
  // Shape1 has Left 8 and Top 0, so its own point (3, 4) lies at (11, bar_ + 4) in the window.
  const QPoint shapePoint = window->mapToGlobal(QPoint(8 + 3, bar_ + 4));
  EXPECT_EQ(shape->ClientToScreen(Point(3, 4)), Point(shapePoint.x(), shapePoint.y()));
  EXPECT_EQ(shape->ScreenToClient(Point(shapePoint.x(), shapePoint.y())), Point(3, 4));
  TRect windowRect;
  ASSERT_TRUE(GetWindowRect(form_->Handle(), windowRect));
  const QPoint corner = window->mapToGlobal(QPoint(0, 0));
  // Bounds takes a width and a height, whereas Rect takes the right and bottom edges.
  EXPECT_EQ(windowRect, Bounds(corner.x(), corner.y(), 320, 200 + bar_));

  // The graphic control paints at its place below the bar.
  const QImage shot = Shot();
  // The shape is 20 high from client row 0, so it fills image rows bar_ to bar_ + 19. The samples
  // take a row near its top, its last row, and the rows just outside on either side.
  EXPECT_EQ(PixelAt(shot, 20, bar_ + 1), clRed);
  EXPECT_EQ(PixelAt(shot, 20, bar_ + 19), clRed);
  EXPECT_NE(PixelAt(shot, 20, bar_ - 1), clRed);
  EXPECT_NE(PixelAt(shot, 20, bar_ + 20), clRed);
  EXPECT_EQ(PixelAt(shot, 300, bar_ + 5), ColorToRGB(clBtnFace));

  // A press on the window at the shape's place reaches the shape in its own coordinates,
  // as does TestKit's click.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(8 + 5, bar_ + 6), window->mapToGlobal(QPointF(13, bar_ + 6)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The event goes straight to the window's widget, so the form itself must find the shape under
  // the point and convert the position: (13, bar_ + 6) less the shape's left edge and the bar
  // becomes 5,6.
  QCoreApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(8 + 5, bar_ + 6),
                      window->mapToGlobal(QPointF(13, bar_ + 6)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &release);
  TestKit::Click(shape, 30, 12);
  EXPECT_EQ(form_->Log, (std::vector<String>{"Shape down 5,6", "Shape click", "Shape down 30,12", "Shape click"}));
  // Just below the shape is the form's own client area.
  form_->Log.clear();
  // The point is in client coordinates: x 10 is within the shape's columns, but y 25 is past its
  // bottom edge at 20. If the bar were not allowed for, the click could land on the shape.
  TestKit::Click(form_.get(), 10, 25);
  EXPECT_TRUE(form_->Log.empty());
}

TEST_F(MenuBarTest, AlignedControlsFillTheClientAreaBelowTheBar) {
  auto* panel = form_->Find<TPanel>("ClientPanel");
  panel->Show();
  // The status panel keeps its 24 rows at the bottom, which leaves 200 - 24 = 176 for the panel
  // with alClient.
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 320, 176));
  EXPECT_EQ(GeometryOf(panel), QRect(0, bar_, 320, 176));
  // Growing the window grows the client area, the bar keeping its height.
  form_->SetBounds(form_->Left(), form_->Top(), 400, 300 + bar_);
  // SetBounds sets the whole window, so a height of 300 + bar_ leaves exactly 300 for the client
  // area.
  EXPECT_EQ(form_->ClientRect(), Rect(0, 0, 400, 300));
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 400, 276));
  EXPECT_EQ(form_->MenuBar()->geometry(), QRect(0, 0, 400, bar_));
  form_->SetClientHeight(150);
  EXPECT_EQ(form_->Height(), 150 + bar_);
  // The width of 400 stays from the step before, and the panel's top moves to 150 - 24 = 126.
  EXPECT_EQ(GeometryOf(form_->Find<TPanel>("StatusPanel")), QRect(0, bar_ + 126, 400, 24));
}

// HasMenu and ShowsBar are separate because a dialog can own a menu and still show no bar. In rows
// with a bar, one of the two heights is -1 and is worked out from the other when the test runs,
// since bar_ is not known in the table.
struct LayoutCase {
  const char* Name;
  const char* Properties;
  bool HasMenu;
  bool ShowsBar;
  Integer Height;  // -1: the client height and the bar's
  Integer ClientHeight;  // -1: the height less the bar's
};

// Whichever height the form text states is the one kept, and the bar's height is added to or taken
// from the other. ClientHeight = 150 gives a window of 150 + bar_, while Height = 150 gives a
// client area of 150 - bar_. Without a bar the two are equal.
TEST_F(MenuBarTest, LayoutsKeepTheirClientHeightOrTheirWholeHeight) {
  const LayoutCase cases[] = {
      {"client height and menu", "ClientHeight = 150", true, true, -1, 150},
      {"height and menu", "Height = 150", true, true, 150, -1},
      {"client height without menu", "ClientHeight = 150", false, false, 150, 150},
      {"dialog with menu", "BorderStyle = bsDialog\n  ClientHeight = 150", true, false, 150, 150},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    String text = "object LayoutForm: TForm\n  Left = 10\n  Top = 10\n  ClientWidth = 200\n  ";
    text += c.Properties;
    text += "\n";
    if (c.HasMenu) {
      // The Menu property names a component that appears further down in the text, so the
      // reference can be resolved only after the nested object has been read.
      text += "  Menu = Menu1\n  object Menu1: TMainMenu\n    object Item1: TMenuItem\n      Caption = 'One'\n"
              "    end\n  end\n";
    }
    text += "end\n";
    std::unique_ptr<TComponent> root(ComponentFromText(text));
    auto* form = dynamic_cast<TForm*>(root.get());
    ASSERT_NE(form, nullptr);
    form->Show();
    TestKit::ProcessMessages();
    // Fills in the -1 entries: the first case yields 150 + bar_ for the window, the second 150 -
    // bar_ for the client area.
    const Integer height = c.Height >= 0 ? c.Height : c.ClientHeight + bar_;
    const Integer client = c.ClientHeight >= 0 ? c.ClientHeight : c.Height - bar_;
    EXPECT_EQ(form->Height(), height);
    EXPECT_EQ(form->ClientHeight(), client);
    EXPECT_EQ(form->Widget()->height(), height);
    EXPECT_EQ(form->MenuBar() != nullptr, c.ShowsBar);
    EXPECT_EQ(form->ClientOffset(), Point(0, c.ShowsBar ? bar_ : 0));
  }
}

TEST_F(MenuBarTest, ReplacingOrRemovingTheMenuChangesTheBarAndTheClientArea) {
  auto* panel = form_->Find<TPanel>("ClientPanel");
  panel->Show();
  auto* edit = form_->Find<TLogControl>("Edit1");
  auto* other = new TMainMenu(form_.get());
  other->Items()->Add(NewItem("&Report"));
  other->Items()->Add(NewItem("&Window"));
  // The window's height must stay at this value through every menu change; the client area is what
  // gives or takes the space.
  const Integer height = form_->Height();
  form_->Resizes = 0;

  form_->SetMenu(other);
  EXPECT_EQ(BarItems(form_->MenuBar()), (std::vector<String>{"&Report", "&Window"}));
  EXPECT_EQ(form_->Height(), height);
  EXPECT_EQ(form_->ClientHeight(), 200);
  // One bar replaced by another leaves the client area as it was, so OnResize must not fire.
  // Removing the bar and bringing it back each count once, giving 1 and then 2 below.
  EXPECT_EQ(form_->Resizes, 0);

  form_->SetMenu(nullptr);
  EXPECT_EQ(form_->MenuBar(), nullptr);
  EXPECT_EQ(form_->Height(), height);
  // With no bar the client area covers the whole window, 200 + bar_ rows.
  EXPECT_EQ(form_->ClientRect(), Rect(0, 0, 320, height));
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 320, height - 24));
  EXPECT_EQ(GeometryOf(panel), QRect(0, 0, 320, height - 24));
  EXPECT_EQ(GeometryOf(edit), QRect(60, 0, 100, 21));
  EXPECT_EQ(form_->ClientOrigin().Y, form_->Top());
  EXPECT_EQ(form_->Resizes, 1);
  // The panel fills the client area and would cover the shape, which has to be visible for the
  // pixel check.
  panel->Hide();
  EXPECT_EQ(PixelAt(Shot(), 20, 1), clRed);

  form_->SetMenu(MainMenu());
  EXPECT_EQ(BarItems(form_->MenuBar()), (std::vector<String>{"&File", "&Edit", "&Help"}));
  EXPECT_EQ(form_->ClientHeight(), 200);
  EXPECT_EQ(GeometryOf(edit), QRect(60, bar_, 100, 21));
  EXPECT_EQ(form_->Resizes, 2);
  EXPECT_EQ(PixelAt(Shot(), 20, bar_ + 1), clRed);

  // A menu that is freed leaves the form without a bar.
  form_->SetMenu(other);
  // The menu is deleted while the form is still showing it, so the form must drop its pointer;
  // otherwise Menu() would return a dangling one.
  delete other;
  EXPECT_EQ(form_->Menu(), nullptr);
  EXPECT_EQ(form_->MenuBar(), nullptr);
  EXPECT_EQ(form_->ClientHeight(), height);
}

struct ItemChangeCase {
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the menu
  // as their argument.
  void (*Change)(TMainMenu* menu);
  std::vector<String> Expected;
};

TEST_F(MenuBarTest, ChangesToTheItemsShowOnTheBar) {
  const ItemChangeCase cases[] = {
      {"item added", [](TMainMenu* m) { m->Items()->Add(NewItem("&Tools")); },
       {"&File", "&Edit", "&Help", "&Tools"}},
      {"item inserted", [](TMainMenu* m) { m->Items()->Insert(1, NewItem("&View")); },
       {"&File", "&View", "&Edit", "&Help"}},
      {"item deleted", [](TMainMenu* m) { m->Items()->Delete(1); }, {"&File", "&Help"}},
      {"caption changed", [](TMainMenu* m) { m->Items()->Items(0)->SetCaption("&Company"); },
       {"&Company", "&Edit", "&Help"}},
      {"item disabled", [](TMainMenu* m) { m->Items()->Items(1)->SetEnabled(false); },
       {"&File", "&Edit (disabled)", "&Help"}},
      {"item hidden", [](TMainMenu* m) { m->Items()->Items(2)->SetVisible(false); }, {"&File", "&Edit"}},
      {"all cleared", [](TMainMenu* m) { m->Items()->Clear(); }, {}},
  };
  for (const ItemChangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a fresh form, so the changes do not add up. The new form is built
    // before reset deletes the old one, so two exist for a moment.
    form_.reset(NewForm<TMenuForm>(nullptr));
    form_->Show();
    TestKit::ProcessMessages();
    c.Change(MainMenu());
    EXPECT_EQ(BarItems(form_->MenuBar()), c.Expected);
    // This holds for the cleared menu too: a form that has a menu without items keeps the room for
    // its bar.
    EXPECT_EQ(form_->ClientHeight(), 200);
  }
}

TEST_F(MenuBarTest, TheBarRunsItsCommandsAndOpensDropDownsFilledAsTheyAreNow) {
  QMenuBar* bar = form_->MenuBar();
  // Help has no sub-items: a command on the bar.
  bar->actions()[2]->trigger();
  // Triggering the action stands in for a click on the bar, and the item's own OnClick runs
  // because there is no drop-down to open.
  EXPECT_EQ(form_->Log, std::vector<String>{"Help click"});

  // A sub-item added after the form showed is in the drop-down; opening it clicks File.
  form_->Find<TMenuItem>("FileMenu")->Add(NewItem("E&xit"));
  form_->Log.clear();
  QMenu* drop = bar->actions()[0]->menu();
  ASSERT_NE(drop, nullptr);
  // popup returns at once instead of waiting for a choice, so the test can go on to look at the
  // open menu.
  drop->popup(form_->Widget()->mapToGlobal(QPoint(0, bar_)));
  TestKit::ProcessMessages();
  EXPECT_EQ(form_->Log, std::vector<String>{"File click"});
  std::vector<String> captions;
  for (QAction* action : drop->actions()) captions.push_back(detail::QStringToCp1252(action->text()));
  EXPECT_EQ(captions, (std::vector<String>{"&Open", "E&xit"}));
  drop->actions()[0]->trigger();
  drop->close();
  EXPECT_EQ(form_->Log, (std::vector<String>{"File click", "Open click"}));

  // A command that takes the menu away runs to its end; the bar is only emptied.
  form_->Find<TMenuItem>("HelpMenu")->OnClick = TNotifyEvent(form_.get(), &TMenuForm::DropMenuClick);
  // The handler calls SetMenu(nullptr) while the action's trigger is still running. The form
  // forgets the bar at once, but the QMenuBar object has to survive the call, and the local
  // pointer is used again right after it.
  bar->actions()[2]->trigger();
  EXPECT_EQ(form_->MenuBar(), nullptr);
  EXPECT_TRUE(bar->actions().empty());
}

TEST_F(MenuBarTest, AltAndAnAcceleratorOpensTheBarsItem) {
  QMenuBar* bar = form_->MenuBar();
  // The letter after the ampersand in the caption is the accelerator, so H belongs to &Help. With
  // no sub-items the key runs the command, whereas E below opens a drop-down.
  TestKit::PressKey('H', {ssAlt});
  EXPECT_EQ(form_->Log, std::vector<String>{"Help click"});
  TestKit::PressKey('E', {ssAlt});
  TestKit::ProcessMessages();
  EXPECT_EQ(bar->activeAction(), bar->actions()[1]);
  ASSERT_NE(bar->actions()[1]->menu(), nullptr);
  EXPECT_TRUE(bar->actions()[1]->menu()->isVisible());
  // Closes the drop-down so that the key presses that follow do not go to an open popup.
  bar->actions()[1]->menu()->close();
  // A key no item has, or a disabled item's, opens nothing.
  form_->Find<TMenuItem>("HelpMenu")->SetEnabled(false);
  form_->Log.clear();
  TestKit::PressKey('H', {ssAlt});
  TestKit::PressKey('Q', {ssAlt});
  EXPECT_TRUE(form_->Log.empty());
}

// Merged lists the captions and group indexes of the second menu; Expected is the whole bar while
// the two are merged.
struct MergeCase {
  const char* Name;
  std::vector<std::pair<const char*, Byte>> Merged;
  std::vector<String> Expected;
};

// Items of a merged group replace the form's items of that same group, and other groups are placed
// in ascending order. In the mixed case Data (2) takes the place of Edit, Window (5) goes between
// 2 and Help's 9, and Tools (10) comes last.
TEST_F(MenuBarTest, MergedMenusTakeTheirGroupsPlaceAndUnmergeRestores) {
  // The form's menu: File 0, Edit 2, Help 9.
  const MergeCase cases[] = {
      {"a new group between", {{"&Record", 1}}, {"&File", "&Record", "&Edit", "&Help"}},
      {"the same group replaces", {{"&Data", 2}}, {"&File", "&Data", "&Help"}},
      {"two items for one", {{"&New", 0}, {"&Other", 0}}, {"&New", "&Other", "&Edit", "&Help"}},
      {"mixed", {{"&Data", 2}, {"&Window", 5}, {"&Tools", 10}}, {"&File", "&Data", "&Window", "&Help", "&Tools"}},
      {"empty", {}, {"&File", "&Edit", "&Help"}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto merged = std::make_unique<TMainMenu>(nullptr);
    for (const auto& [caption, group] : c.Merged) merged->Items()->Add(NewItem(caption, group));
    MainMenu()->Merge(merged.get());
    EXPECT_EQ(MainMenu()->Merged(), merged.get());
    EXPECT_EQ(BarItems(form_->MenuBar()), c.Expected);
    // Unmerged before the unique_ptr frees the menu at the end of the round; the next case then
    // starts from the form's own three items.
    MainMenu()->Unmerge(merged.get());
    EXPECT_EQ(MainMenu()->Merged(), nullptr);
    EXPECT_EQ(BarItems(form_->MenuBar()), (std::vector<String>{"&File", "&Edit", "&Help"}));
  }
}

TEST_F(MenuBarTest, MergedItemsAnswerShortcutsAndFollowTheirMenu) {
  TMainMenu* main = MainMenu();
  auto merged = std::make_unique<TMainMenu>(nullptr);
  TMenuItem* record = NewItem("&Record", 0);
  merged->Items()->Add(record);
  TMenuItem* post = NewItem("&Post", 0, ShortCut('P', {ssCtrl}));
  record->Add(post);
  // Must equal the ShortCut number stored for OpenItem in the form text, which the assertion below
  // confirms before the merge takes the item away.
  const TShortCut open = ShortCut('O', {ssCtrl});
  ASSERT_NE(main->FindItemByShortCut(open), nullptr);
  main->Merge(merged.get());
  // File (group 0) gave way to Record: Open's shortcut is gone with it, Post's is there.
  EXPECT_EQ(main->FindItemByShortCut(open), nullptr);
  EXPECT_EQ(main->FindItemByShortCut(ShortCut('P', {ssCtrl})), post);

  // The merged menu's own changes reach the bar of the form showing the other.
  record->SetCaption("&Records");
  EXPECT_EQ(BarItems(form_->MenuBar()), (std::vector<String>{"&Records", "&Edit", "&Help"}));

  // A menu cannot be merged into itself, nor into one that is already merged into it, as either
  // would make a loop.
  EXPECT_THROW(main->Merge(main), EInvalidOperation);
  EXPECT_THROW(merged->Merge(main), EInvalidOperation);

  // Freeing the merged menu unmerges it.
  merged.reset();
  EXPECT_EQ(main->Merged(), nullptr);
  EXPECT_EQ(BarItems(form_->MenuBar()), (std::vector<String>{"&File", "&Edit", "&Help"}));
  // The very same item object answers again, so the merge only hid it and did not replace it.
  EXPECT_EQ(main->FindItemByShortCut(open), form_->Find<TMenuItem>("OpenItem"));
}

TEST_F(MenuBarTest, ScreenshotOfAFormWithAMenuBarIsSaved) {
  form_->Find<TPanel>("StatusPanel")->SetCaption("Ready");
  const std::filesystem::path file = BuildFolder() / "menu-bar-form.png";
  // Removes a picture left by an earlier run, so that loading the file proves this run wrote it. A
  // file that does not exist is no error here.
  std::filesystem::remove(file);
  TestKit::SaveScreenshot(form_.get(), file.string());
  QImage image(QString::fromStdString(file.string()));
  // QImage is null when the file is missing or cannot be decoded, and the checks after it need a
  // real picture.
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(320, 200 + bar_));
  EXPECT_EQ(PixelToColor(image.pixel(20, bar_ + 5)), clRed);
}

}  // namespace
