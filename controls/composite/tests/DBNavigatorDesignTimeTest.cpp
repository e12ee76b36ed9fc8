// The navigator being designed (clicks on its buttons handed to it, default names when its
// window is made, buttons reordered by dragging) and the background a transparent navigator
// paints under a button.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/composite/tests/NavigatorTestSupport.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"

namespace {

// Writes one line per event in the order they arrive, such as "left 30,6" for a press and "right
// up 30,6" for a release. Buttons other than the left are written as right. The navigator's mouse
// events and the button's own click share the list, so it shows which of the two got the mouse.
class NavMouseLog : public TObject {
 public:
  void Down(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    Lines.push_back(String(Button == mbLeft ? "left " : "right ") + std::to_string(X) + "," + std::to_string(Y));
  }
  void Up(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    Lines.push_back(String(Button == mbLeft ? "left up " : "right up ") + std::to_string(X) + "," + std::to_string(Y));
  }
  void Clicked(TObject*) { Lines.push_back("button click"); }
  std::vector<String> Lines;
};

class DBNavigatorDesignTimeTest : public NavigatorFixture {
 protected:
  std::vector<TwwNavButtonStyle> Order() const {
    std::vector<TwwNavButtonStyle> styles;
    for (Integer i = 0; i < nav->Buttons()->Count(); ++i) styles.push_back(nav->Buttons()->Items(i)->Style());
    return styles;
  }
};

// The second button is the one clicked, because its Left is not 0: button and navigator
// coordinates would look alike horizontally on the first. If the buttons are 25 wide, a press at 5
// has to be reported at 30.
TEST_F(DBNavigatorDesignTimeTest, ClicksOnAButtonGoToTheNavigatorInItsCoordinates) {
  NavMouseLog log;
  nav->SetBounds(0, 0, 200, 25);
  nav->SetDataSource(source.get());
  TwwNavButton* first = nav->Buttons()->Add(nbsCustom);
  TwwNavButton* second = nav->Buttons()->Add(nbsCustom);
  second->OnClick = TNotifyEvent(&log, &NavMouseLog::Clicked);
  nav->OnMouseDown = TMouseEvent(&log, &NavMouseLog::Down);
  nav->OnMouseUp = TMouseEvent(&log, &NavMouseLog::Up);
  form->Show();
  TestKit::ProcessMessages();
  ASSERT_EQ(second->Left(), first->Width());

  // Running: the button takes its own click.
  TestKit::Click(second, 5, 6);
  EXPECT_EQ(log.Lines, std::vector<String>{"button click"});

  nav->SetDesigning(true, false);
  log.Lines.clear();
  TestKit::Click(second, 5, 6);
  TestKit::DblClick(second, 7, 8);  // a press, then the double click's
  TestKit::Click(second, 5, 6, mbRight);
  const String x = std::to_string(second->Left() + 5), y = std::to_string(second->Top() + 6);
  const String dx = std::to_string(second->Left() + 7), dy = std::to_string(second->Top() + 8);
  // Five lines and no "button click" among them. The left click gives its press without a release,
  // the double click gives two presses at the same point, and the right click gives both press and
  // release.
  EXPECT_EQ(log.Lines, (std::vector<String>{"left " + x + "," + y, "left " + dx + "," + dy,
                                            "left " + dx + "," + dy, "right " + x + "," + y,
                                            "right up " + x + "," + y}));
  EXPECT_EQ(GetCaptureControl(), nullptr) << "the navigator lets the mouse go after a left click";

  // With Space held the button keeps the left click.
  log.Lines.clear();
  TestKit::Focus(form.get());
  TestKit::KeyDown(VK_SPACE);
  TestKit::Click(second, 5, 6);
  // Let go before the check, so a failing expectation does not leave Space held.
  TestKit::KeyUp(VK_SPACE);
  EXPECT_EQ(log.Lines, std::vector<String>{"button click"});
  nav->SetDesigning(false, false);
}

// The order of the set-up matters: the buttons are added while the navigator is neither named nor
// being designed, so they have no names until the window is made. Making it also replaces the 300
// by 40 bounds with the size of three buttons.
TEST_F(DBNavigatorDesignTimeTest, MakingTheWindowNamesTheButtonsAndSizesTheNavigator) {
  nav->Buttons()->Add(nbsFirst);
  nav->Buttons()->Add(nbsNext);
  nav->Buttons()->Add(nbsCustom);
  nav->SetName("Nav1");
  nav->SetDesigning(true, false);
  nav->SetBounds(0, 0, 300, 40);
  ASSERT_EQ(nav->Buttons()->Items(0)->Name(), "") << "a navigator without a name gives none";
  ASSERT_FALSE(nav->HandleAllocated());
  form->Show();
  TestKit::ProcessMessages();
  ASSERT_TRUE(nav->HandleAllocated());
  EXPECT_EQ(nav->Buttons()->Items(0)->Name(), "Nav1First");
  EXPECT_EQ(nav->Buttons()->Items(1)->Name(), "Nav1Next");
  EXPECT_EQ(nav->Buttons()->Items(2)->Name(), "Nav1Button");
  EXPECT_EQ(nav->Width(), 3 * 25);
  EXPECT_EQ(nav->Height(), 25);
  nav->SetDesigning(false, false);
}

// The same steps as above without SetDesigning, to show that it is the designing state, and not
// the making of the window, that gives the names.
TEST_F(DBNavigatorDesignTimeTest, RunningNavigatorsKeepTheirButtonsUnnamed) {
  nav->Buttons()->Add(nbsFirst);
  nav->SetName("Nav1");
  form->Show();
  TestKit::ProcessMessages();
  EXPECT_EQ(nav->Buttons()->Items(0)->Name(), "");
}

// The rows build on each other: each starts from the order the one before left behind. They must
// not be reordered or run alone.
TEST_F(DBNavigatorDesignTimeTest, ADraggedButtonTakesThePlaceItIsDroppedOn) {
  nav->SetBounds(0, 0, 200, 25);
  for (TwwNavButtonStyle style : {nbsFirst, nbsPrior, nbsNext, nbsLast}) nav->Buttons()->Add(style);
  form->Show();
  nav->SetDesigning(true, false);
  struct Case {
    const char* name;
    TwwNavButtonStyle moved;
    Integer left, height;
    std::vector<TwwNavButtonStyle> order;
  };
  // The buttons start at 0, 25, 50 and 75. Left 55 falls in the third place (50 to 75), so First
  // lands there and the two before it move up. Left 2 falls in the first place and pushes the
  // others back. Left 400 is past the end, so the button becomes the last.
  const Case cases[] = {
      {"onto the third", nbsFirst, 55, 25, {nbsPrior, nbsNext, nbsFirst, nbsLast}},
      {"onto the first", nbsLast, 2, 25, {nbsLast, nbsPrior, nbsNext, nbsFirst}},
      {"beyond the last, taller", nbsPrior, 400, 30, {nbsLast, nbsNext, nbsFirst, nbsPrior}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwwNavButton* moved = ButtonOf(c.moved);
    // In design, setting the bounds is the drop itself: the new order is there as soon as the call
    // returns.
    moved->SetBounds(c.left, 0, moved->Width(), c.height);
    EXPECT_EQ(Order(), c.order);
    for (Integer i = 0; i < nav->Buttons()->Count(); ++i) {
      TwwNavButton* b = nav->Buttons()->Items(i);
      // The buttons snap back to places 25 wide, so the dropped Left of 55 or 400 does not
      // survive. The dropped height does, and is taken over by all the buttons: 30 in the last
      // row.
      EXPECT_EQ(b->BoundsRect(), (TRect{25 * i, 0, 25 * i + 25, c.height})) << i;
    }
  }
  nav->SetDesigning(false, false);
}

TEST_F(DBNavigatorDesignTimeTest, ATransparentNavigatorFillsAButtonWithItsColourUnlessAGraphicLiesUnder) {
  nav->SetBounds(40, 30, 200, 25);
  nav->Buttons()->Add(nbsFirst);
  TwwNavButton* next = nav->Buttons()->Add(nbsNext);
  nav->SetColor(clRed);
  nav->SetTransparent(true);
  // A shape of the form under the second button's bottom-right corner only.
  auto* shape = new TShape(form.get());
  shape->SetParent(form.get());
  // The shape lies on the form, so the navigator's offset is added. It starts 20 pixels into a
  // button of 25 by 25 and covers just the last 5 by 5 of it, well away from the pixel read at
  // 12,12.
  shape->SetBounds(nav->Left() + next->Left() + 20, nav->Top() + 20, 30, 30);
  form->Show();
  TestKit::ProcessMessages();
  ASSERT_TRUE(nav->IsTransparent());
  const auto pixel = [&] {
    HDC dc = GetWindowDC(nav->Handle());
    const TColor colour = dc->Pixel(next->Left() + 12, next->Top() + 12);
    ReleaseDC(nav->Handle(), dc);
    return colour;
  };
  // The point must not be red beforehand, or the checks below would say nothing about
  // RepaintBackground.
  ASSERT_NE(pixel(), clRed);
  next->RepaintBackground();
  EXPECT_NE(pixel(), clRed) << "a graphic control under a corner keeps showing";
  delete shape;
  // Lets the paint caused by the shape's removal happen first, so that it cannot cover the fill
  // afterwards.
  TestKit::ProcessMessages();
  next->RepaintBackground();
  EXPECT_EQ(pixel(), clRed);
  // An opaque navigator paints nothing there.
  TestKit::ProcessMessages();
  nav->SetTransparent(false);
  // A colour other than the red used before, so a leftover of the earlier fill cannot be taken for
  // a new one.
  nav->SetColor(clLime);
  TestKit::ProcessMessages();
  next->RepaintBackground();
  EXPECT_NE(pixel(), clLime);
}

}  // namespace

namespace {

// Writes a form with a navigator as text and reads it into a second form. The three buttons have
// to come back as they were, rather than as an empty navigator that fills itself when painted.
TEST_F(DBNavigatorDesignTimeTest, StreamedButtonsComeBackInOrderAndTheFirstPaintAddsNone) {
  TForm source(nullptr);
  auto* streamed = new TwwDBNavigator(&source);
  streamed->SetName("Nav1");
  streamed->SetParent(&source);
  streamed->SetBounds(8, 8, 200, 25);
  streamed->SetMoveBy(5);
  streamed->Buttons()->Add(nbsNext)->SetName("Nav1Next");
  TwwNavButton* last = streamed->Buttons()->Add(nbsLast);
  last->SetName("Nav1Last");
  last->SetLineBreak(true);
  TwwNavButton* go = streamed->Buttons()->Add(nbsCustom);
  go->SetName("Nav1Go");
  go->SetCaption("&Go");
  const String text = ComponentToText(&source);

  TForm target(nullptr);
  ComponentFromText(text, &target);
  auto* copy = dynamic_cast<TwwDBNavigator*>(target.FindComponent("Nav1"));
  ASSERT_NE(copy, nullptr) << text;
  EXPECT_EQ(copy->MoveBy(), 5);
  target.Show();
  // An empty navigator adds its 14 default buttons at its first paint, so the count is checked
  // after one.
  copy->Repaint();
  TestKit::ProcessMessages();
  ASSERT_EQ(copy->Buttons()->Count(), 3) << "the first paint adds no default buttons";
  const TwwNavButtonStyle styles[] = {nbsNext, nbsLast, nbsCustom};
  for (Integer i = 0; i < 3; ++i) {
    TwwNavButton* b = copy->Buttons()->Items(i);
    EXPECT_EQ(b->Style(), styles[i]) << i;
    // The buttons are owned by the form they were read into, while Navigator leads to the control
    // that shows them.
    EXPECT_EQ(b->Owner(), &target) << i;
    EXPECT_EQ(b->Navigator(), copy) << i;
  }
  EXPECT_TRUE(copy->Buttons()->Items(1)->LineBreak());
  EXPECT_EQ(copy->Buttons()->Items(2)->Caption(), "&Go");
  EXPECT_EQ(copy->Buttons()->Items(0)->Hint(), "Move to next record");
  EXPECT_GT(copy->Buttons()->Items(1)->Top(), copy->Buttons()->Items(0)->Top()) << "the line break holds";
}

}  // namespace
