// The library's speed button offscreen: groups, its property rules, the click's modal result,
// the bevels of each frame case, the checkered face of a button held down, transparency over
// what the parent and earlier siblings painted, the drop-down menu's press, and streaming.
#include <gtest/gtest.h>

#include <QtWidgets/QMenu>
#include <memory>

#include "controls/foundation/RxSpeedButton.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Clock.h"

namespace {

// One counter serves all the buttons that AddButton makes, so a test with several buttons reads
// the sum of their clicks.
struct ClickCount : TObject {
  int Clicks = 0;
  void Click(TObject*) { ++Clicks; }
};

// Puts a form with a panel under each test. The form is the owner given to the panel and to
// AddButton's buttons. Tests that only paint need no visible form; those using the mouse show it
// first.
class RxSpeedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(10, 10, 300, 200);
    panel_ = new TPanel(form_.get());
    panel_->SetParent(form_.get());
    panel_->SetBounds(0, 0, 280, 180);
  }
  void TearDown() override {
    // The form goes first, then the messages still queued are handled, so that none is left for
    // the next test.
    form_.reset();
    TestKit::ProcessMessages();
  }
  // Group 0 means no group. The buttons are 25 x 25 at a top of 10, and the painting and menu
  // tests reckon with those numbers.
  TRxSpeedButton* AddButton(Integer Left, Integer GroupIndex = 0) {
    auto* button = new TRxSpeedButton(form_.get());
    button->SetParent(panel_);
    button->SetBounds(Left, 10, 25, 25);
    button->SetGroupIndex(GroupIndex);
    button->OnClick = TNotifyEvent(&clicks_, &ClickCount::Click);
    return button;
  }
  // The button painted over a parent picture of Background, as its parent paints it.
  static QImage Painted(TRxSpeedButton* Button, QImage Background, TGraphicControl* Before = nullptr) {
    // Painting works in the parent's coordinates on the by-value picture, so the caller's stays as
    // it was. Before goes first, as an earlier sibling would. The cut then moves the origin to the
    // button's corner: panel pixel (10, 10) becomes (0, 0) for a button at 10.
    if (Before) Before->PaintOn(Background);
    Button->PaintOn(Background);
    return Background.copy(Button->Left(), Button->Top(), Button->Width(), Button->Height());
  }
  // The size is the panel's. A TColor holds red in its lowest byte and blue in its third, the
  // reverse of Qt's order, so the bytes are taken apart and passed one by one.
  static QImage Filled(TColor Color) {
    QImage image(280, 180, QImage::Format_RGB32);
    const TColor rgb = ColorToRGB(Color);
    image.fill(qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    return image;
  }
  static TColor At(const QImage& Image, int X, int Y) { return PixelToColor(Image.pixel(X, Y)); }

  std::unique_ptr<TForm> form_;
  TPanel* panel_ = nullptr;
  ClickCount clicks_;
};

TEST_F(RxSpeedButtonTest, AGroupKeepsOneButtonDownUnlessAllMayBeUp) {
  form_->Show();
  TRxSpeedButton* buttons[] = {AddButton(10, 1), AddButton(40, 1), AddButton(70, 1)};
  TestKit::Click(buttons[0]);
  EXPECT_TRUE(buttons[0]->Down());
  TestKit::Click(buttons[1]);
  EXPECT_FALSE(buttons[0]->Down());
  EXPECT_TRUE(buttons[1]->Down());
  EXPECT_EQ(buttons[1]->State(), rbsExclusive);
  // In a group that must keep one button down, a press on that button changes nothing but still
  // counts as a click, hence three clicks.
  TestKit::Click(buttons[1]);
  EXPECT_TRUE(buttons[1]->Down()) << "the down one pressed again stays down";
  EXPECT_EQ(clicks_.Clicks, 3);

  // Set on one button, the permission reaches the others of its group; only then can a click let
  // the last one up.
  buttons[2]->SetAllowAllUp(true);
  EXPECT_TRUE(buttons[0]->AllowAllUp());
  EXPECT_TRUE(buttons[1]->AllowAllUp());
  TestKit::Click(buttons[1]);
  EXPECT_FALSE(buttons[1]->Down());

  TRxSpeedButton* single = AddButton(100);
  single->SetDown(true);
  EXPECT_FALSE(single->Down()) << "no group, never down";
}

TEST_F(RxSpeedButtonTest, PropertyRulesAndTheClickGivesTheFormItsModalResult) {
  TRxSpeedButton* button = AddButton(10);
  EXPECT_EQ(button->Width(), 25);
  EXPECT_EQ(button->Height(), 25);
  button->SetNumGlyphs(9);
  // A count above the range is cut to 5, while the margin of -2 below is ignored and leaves the
  // earlier 3.
  EXPECT_EQ(button->NumGlyphs(), 5);
  button->SetMargin(3);
  button->SetMargin(-2);
  EXPECT_EQ(button->Margin(), 3);
  button->SetModalResult(mrOk);
  // Called directly, without the mouse: the click both passes the modal result to the form and
  // calls OnClick.
  button->Click();
  EXPECT_EQ(form_->ModalResult(), mrOk);
  EXPECT_EQ(clicks_.Clicks, 1);
  // The caption's accelerator clicks it, while enabled.
  button->SetCaption("&Go");
  // The answer 1 says the key was taken, 0 that it was not; the click count confirms that a
  // disabled button does nothing.
  EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'G'), 1);
  EXPECT_EQ(clicks_.Clicks, 2);
  button->SetEnabled(false);
  EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'G'), 0);
  EXPECT_EQ(clicks_.Clicks, 2);
}

// A repeated click that raises stops the repeat; the exception reaches the application.
TEST_F(RxSpeedButtonTest, AnExceptionFromARepeatedClickStopsTheRepeat) {
  form_->Show();
  TRxSpeedButton* button = AddButton(10);
  button->SetAllowTimer(true);
  // A pause and an interval of one millisecond let the repeat begin almost at once, so the waits
  // below can be short.
  button->SetInitPause(1);
  button->SetRepeatInterval(1);
  struct Raising : TObject {
    int Clicks = 0;
    void Click(TObject*) {
      ++Clicks;
      throw Exception("refused");
    }
    int Errors = 0;
    void Error(TObject*, std::exception_ptr) { ++Errors; }
  } raising;
  button->OnClick = TNotifyEvent(&raising, &Raising::Click);
  Application->OnException = TExceptionEvent(&raising, &Raising::Error);
  // The button is pressed and not released, since the repeat runs only while it is held.
  TestKit::MouseDown(button, 5, 5);
  ASSERT_EQ(GetCaptureControl(), button);
  // Waits for the first repeated click, at least 400 ms before giving up, and stops as soon as the
  // error has arrived.
  for (int i = 0; i < 200 && raising.Errors == 0; ++i) {
    Sleep(2);
    TestKit::ProcessMessages();
  }
  ASSERT_EQ(raising.Errors, 1);
  // Some 40 ms more, many times the interval: a repeat still running would raise the count above
  // one.
  for (int i = 0; i < 20; ++i) {
    Sleep(2);
    TestKit::ProcessMessages();
  }
  EXPECT_EQ(raising.Clicks, 1) << "no repeat after the exception";
  // Both handlers point at a local object, and the application outlasts it, so they are cleared
  // before the function ends. The release at (30, 30) lies outside the 25 x 25 button and so is no
  // click.
  Application->OnException = TExceptionEvent();
  button->OnClick = TNotifyEvent();
  TestKit::MouseUp(button, 30, 30);
}

// The outermost bevel of each case: its top-left colour on the top edge and its bottom-right
// colour on the bottom edge; the face answered lies inside every bevel.
TEST_F(RxSpeedButtonTest, EachFrameCaseDrawsItsBevels) {
  // Inset is how far the returned face lies inside the 20 x 20 frame on each side: 3 gives (3, 3,
  // 17, 17), 2 gives (2, 2, 18, 18).
  struct Case {
    bool Down;
    TButtonStyle Style;
    bool Flat;
    TColor TopLeft, BottomRight;
    Integer Inset;
  };
  // A flat frame is 2 pixels thick and a full one 3. bsAutoDetect is expected to look like bsNew.
  // For a full bsWin31 frame the outer line is the same up and down, so these rows do not tell the
  // two states apart.
  const Case cases[] = {
      {true, bsNew, false, clWindowFrame, clBtnHighlight, 3},  {true, bsNew, true, clWindowFrame, clBtnHighlight, 2},
      {true, bsWin31, false, clWindowFrame, clWindowFrame, 3}, {true, bsWin31, true, clWindowFrame, clBtnHighlight, 2},
      {false, bsNew, false, clBtnHighlight, clWindowFrame, 3}, {false, bsNew, true, clBtnHighlight, clBtnShadow, 2},
      {false, bsWin31, false, clWindowFrame, clWindowFrame, 3}, {false, bsWin31, true, clBtnHighlight, clWindowFrame, 2},
      {false, bsAutoDetect, false, clBtnHighlight, clWindowFrame, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Down ? "down " : "up ") + std::to_string(c.Style) + (c.Flat ? " flat" : ""));
    TBitmap target(20, 20);
    target.Canvas()->Brush()->SetColor(clRed);
    target.Canvas()->FillRect(Rect(0, 0, 20, 20));
    const TRect face = DrawButtonFrame(target.Canvas(), Rect(0, 0, 20, 20), c.Down, c.Style, c.Flat);
    // Five pixels along each edge, clear of the corners where the two colours meet.
    EXPECT_EQ(target.Canvas()->Pixel(5, 0), ColorToRGB(c.TopLeft));
    EXPECT_EQ(target.Canvas()->Pixel(0, 5), ColorToRGB(c.TopLeft));
    EXPECT_EQ(target.Canvas()->Pixel(5, 19), ColorToRGB(c.BottomRight));
    EXPECT_EQ(target.Canvas()->Pixel(19, 5), ColorToRGB(c.BottomRight));
    EXPECT_EQ(face, Rect(c.Inset, c.Inset, 20 - c.Inset, 20 - c.Inset));
  }
}

TEST_F(RxSpeedButtonTest, AButtonHeldDownShowsTheCheckeredFace) {
  TRxSpeedButton* button = AddButton(10, 1);
  // Takes effect because the button was given group 1; without a group it would stay up.
  button->SetDown(true);
  const QImage shot = Painted(button, Filled(clRed));
  // Inside the bevels, away from the (empty) caption: neighbours alternate.
  for (int y = 6; y < 18; ++y)
    for (int x = 6; x < 18; ++x) {
      // Both checks are needed: the first allows only the two colours of the pattern, the second
      // makes each pixel differ from its right neighbour, so a plain face fails.
      const TColor here = At(shot, x, y), right = At(shot, x + 1, y);
      ASSERT_TRUE(here == ColorToRGB(clBtnFace) || here == ColorToRGB(clBtnHighlight)) << x << "," << y;
      ASSERT_NE(here, right) << x << "," << y;
    }
}

// Transparent and flat (no bevel until the pointer comes), the face shows what was painted
// under it: the parent's pattern and a shape placed before it.
TEST_F(RxSpeedButtonTest, ATransparentButtonShowsTheParentAndEarlierSiblings) {
  auto* shape = new TShape(form_.get());
  shape->SetParent(panel_);
  // Covers the panel up to 20, so it lies under the button's top left 10 x 10 pixels and the rest
  // shows the pattern. Pen and brush share a colour so that the outline does not stand out.
  shape->SetBounds(0, 0, 20, 20);
  shape->Brush()->SetColor(clLime);
  shape->Pen()->SetColor(clLime);
  TRxSpeedButton* button = AddButton(10);
  button->SetFlat(true);
  button->SetTransparent(true);
  // Each row starts one pixel later than the one above, in turn, so pixels whose x + y is even are
  // blue and the others red. A shifted background would show at once.
  QImage pattern = Filled(clRed);
  for (int y = 0; y < pattern.height(); ++y)
    for (int x = (y % 2); x < pattern.width(); x += 2) pattern.setPixel(x, y, qRgb(0, 0, 255));
  const QImage shot = Painted(button, pattern, shape);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) {
      // Back to panel coordinates: button pixel (9, 9) is (19, 19), still on the shape, while (10,
      // 10) is (20, 20), an even sum and therefore blue.
      const int px = x + 10, py = y + 10;
      const TColor expected = px < 20 && py < 20 ? ColorToRGB(clLime) : (px + py) % 2 ? ColorToRGB(clRed) : ColorToRGB(clBlue);
      ASSERT_EQ(At(shot, x, y), expected) << x << "," << y;
    }
  // Opaque again, the middle of the button must hide the pattern.
  button->SetTransparent(false);
  EXPECT_EQ(At(Painted(button, pattern), 12, 12), ColorToRGB(clBtnFace));
}

// A press that opens the drop-down menu ends there: no click, the button up again, and the
// press that closed the menu over the button is taken from the queue.
TEST_F(RxSpeedButtonTest, APressOpeningTheDropDownMenuDoesNotClickNorPressAgain) {
  form_->Show();
  TRxSpeedButton* button = AddButton(10);
  auto* menu = new TPopupMenu(form_.get());
  auto* item = new TMenuItem(menu);
  item->SetCaption("Item");
  menu->Items()->Add(item);
  button->SetDropDownMenu(menu);
  int asked = 0;
  TPoint menuAt{};
  // Runs while the menu is open. It notes where the menu stands and posts a press 5 pixels inside
  // the button, as if the user had closed the menu by clicking there. The message goes to the
  // panel's handle in panel coordinates, here (15, 15).
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind != mkMenu) return;
    ++asked;
    menuAt = TPoint{menu->MenuWidget()->x(), menu->MenuWidget()->y()};
    PostMessage(panel_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(button->Left() + 5, button->Top() + 5));
  });
  TestKit::Click(button);
  // A posted press left in the queue would be handled here and open the menu a second time, making
  // the count 2.
  TestKit::ProcessMessages();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(clicks_.Clicks, 0);
  EXPECT_EQ(button->State(), rbsUp);
  // The menu opens right under the button, its left edge one pixel further left.
  const TPoint below = button->ClientToScreen(TPoint{-1, button->Height()});
  EXPECT_EQ(menuAt.X, below.X);
  EXPECT_EQ(menuAt.Y, below.Y);
  TMsg left;
  EXPECT_FALSE(PeekMessage(left, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  // The menu is freed while the button still lives, and the button must drop its pointer.
  delete menu;
  EXPECT_EQ(button->DropDownMenu(), nullptr);
}

// Bound to an action: a grouped button is down as the action is checked, an empty glyph takes
// the action's image on fuchsia, and caption and enabled state follow the action's; a click
// without OnClick executes it; the action freed leaves the button unlinked.
TEST_F(RxSpeedButtonTest, TheButtonFollowsItsAction) {
  auto* list = new TActionList(form_.get());
  TImageList images(nullptr);
  images.SetWidth(16);
  // Two images are added and the action uses index 1, so a button that simply took the first would
  // show blue. White is the second image's mask colour.
  images.SetHeight(16);
  TBitmap blank(16, 16);
  blank.Canvas()->Brush()->SetColor(clBlue);
  blank.Canvas()->FillRect(Rect(0, 0, 16, 16));
  images.AddMasked(&blank, clNone);
  TBitmap dot(16, 16);
  dot.Canvas()->Brush()->SetColor(clWhite);
  dot.Canvas()->FillRect(Rect(0, 0, 16, 16));
  dot.Canvas()->Brush()->SetColor(clLime);
  dot.Canvas()->FillRect(Rect(6, 6, 10, 10));
  images.AddMasked(&dot, clWhite);
  list->SetImages(&images);
  auto* action = new TAction(form_.get());
  action->SetActionList(list);
  action->SetCaption("Go");
  action->SetChecked(true);
  action->SetImageIndex(1);
  int executed = 0;
  struct Runs : TObject {
    int* Count;
    void Run(TObject*) { ++*Count; }
  } runs;
  runs.Count = &executed;
  action->OnExecute = TNotifyEvent(&runs, &Runs::Run);

  TRxSpeedButton* button = AddButton(10, 1);
  // AddButton set a handler; it is removed because the action is executed by a click only when
  // OnClick is empty.
  button->OnClick = TNotifyEvent();
  button->SetAction(action);
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(button->Caption(), "Go");
  ASSERT_EQ(button->Glyph()->Width(), 16);
  // The corner was white, the masked colour, and must arrive as fuchsia; (7, 7) lies inside the
  // lime square from 6 to 10 and keeps its colour.
  EXPECT_EQ(button->Glyph()->Canvas()->Pixel(0, 0), ColorToRGB(clFuchsia));
  EXPECT_EQ(button->Glyph()->Canvas()->Pixel(7, 7), ColorToRGB(clLime));
  EXPECT_EQ(button->ButtonGlyph()->TransparentColor(), clFuchsia);

  // These changes come after the link was made, so they test that the button keeps following and
  // did not just copy the values once.
  action->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  action->SetEnabled(true);
  action->SetCaption("Again");
  EXPECT_EQ(button->Caption(), "Again");
  button->Click();
  EXPECT_EQ(executed, 1);
  delete action;
  EXPECT_EQ(button->Action(), nullptr);
  // The action list belongs to the form and outlives the local image list, so it must let go of it
  // first.
  list->SetImages(nullptr);
}

TEST_F(RxSpeedButtonTest, AFreshButtonWritesNoDefaultsAndItsPropertiesReadBack) {
  TRxSpeedButton fresh(nullptr);
  fresh.SetName("Fresh");
  const String text = ComponentToText(&fresh);
  // Each name is searched for anywhere in the text, so "Glyph" would also hit "NumGlyphs", and the
  // component's own name must contain none of them.
  for (const char* name : {"Action", "Alignment", "AllowAllUp", "AllowTimer", "GroupIndex", "Down", "MenuPosition", "Flat",
                           "GrayedInactive", "InitPause", "Layout", "Margin", "MarkDropDown", "ModalResult",
                           "NumGlyphs", "ParentShowHint", "RepeatInterval", "ShowHint", "Spacing", "Style",
                           "Transparent", "WordWrap", "Glyph"})
    EXPECT_EQ(text.find(name), String::npos) << name << " in\n" << text;

  TRxSpeedButton source(nullptr);
  source.SetName("Source");
  // Twice as wide as high, so the glyph count of 2 expected below comes from the strip and is not
  // set by hand. The blue pixel shows that the picture itself survives.
  TBitmap strip(32, 16);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(Rect(0, 0, 32, 16));
  strip.Canvas()->SetPixel(3, 3, clBlue);
  source.SetGlyph(&strip);
  source.SetLayout(blGlyphRight);
  source.SetSpacing(-1);
  source.SetInitPause(250);
  source.SetStyle(bsWin31);
  source.SetShowHint(false);
  TRxSpeedButton copy(nullptr);
  // The values travel only through the text, so whatever the writer leaves out or the reader
  // misses shows up as a difference in the second button.
  ComponentFromText(ComponentToText(&source), &copy);
  EXPECT_EQ(copy.NumGlyphs(), 2);
  EXPECT_EQ(copy.Glyph()->Width(), 32);
  EXPECT_EQ(copy.Glyph()->Canvas()->Pixel(3, 3), ColorToRGB(clBlue));
  EXPECT_EQ(copy.Layout(), blGlyphRight);
  EXPECT_EQ(copy.Spacing(), -1);
  EXPECT_EQ(copy.InitPause(), 250);
  EXPECT_EQ(copy.Style(), bsWin31);
  EXPECT_FALSE(copy.ShowHint());
}

}  // namespace
