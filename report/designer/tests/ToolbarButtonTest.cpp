// The designer's toolbar button offscreen: its setters' limits, groups and pressing through the
// test kit, hot tracking, the drop-down menu tracked under the test's menu responder, the drop-down
// list, and pixels of its borders, pattern and combo arrow worked out by hand.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "report/designer/docks/ToolbarButton97.h"

namespace {

// Counts what buttons and menu items alike report, since the tests connect both to Clicked. Count
// alone can't tell a button's click from a menu choice; Last, the sender, does.
struct Clicks : TObject {
  int Count = 0;
  int Popups = 0;
  TObject* Last = nullptr;
  void Clicked(TObject* Sender) { ++Count, Last = Sender; }
  void Popped(TObject*) { ++Popups; }
  void Throw(TObject*) { throw EInvalidOperation("broken handler"); }
};

// TColor keeps red in the low byte and blue in the third, the reverse of QRgb, and the alpha is
// dropped: qRgb(255, 0, 0) becomes 255 and qRgb(0, 0, 255) becomes 16711680. The point must lie
// inside the image.
TColor Pixel(const QImage& image, Integer x, Integer y) {
  const QRgb rgb = image.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

// The form owns the buttons, so a test deletes one only when the deletion is part of what it
// checks. TearDown frees the form while clicks_ still exists, so the buttons' handlers have a live
// target to the end.
class ToolbarButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(100, 100, 300, 200);
    form_->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    // The responders of these tests are lambdas that capture locals of the test body by reference.
    // Those are gone by now, so the responder is taken away before the form's destruction and the
    // message loop below could call it.
    Application->SetModalResponder(nullptr);
    form_.reset();
    TestKit::ProcessMessages();
  }
  // The button stands at y = 10, is 22 pixels high and counts its clicks in clicks_. Caption,
  // glyph, group and menu are left for the test to set.
  TppToolbarButton97* Button(Integer left, Integer width = 23) {
    auto* b = new TppToolbarButton97(form_.get());
    b->SetParent(form_.get());
    b->SetBounds(left, 10, width, 22);
    b->OnClick = TNotifyEvent(&clicks_, &Clicks::Clicked);
    return b;
  }
  // The button as it paints itself, over a magenta background.
  static QImage Picture(TppToolbarButton97* b) {
    // PaintOn draws at the button's place in its parent, so the image must reach from the parent's
    // origin to the button's far corner. With left 10 and width 23 it is 33 by 32, and the copy
    // cuts out the 23 by 22 of the button, so (0, 0) is the button's own corner.
    QImage image(b->Left() + b->Width(), b->Top() + b->Height(), QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    b->PaintOn(image);
    return image.copy(b->Left(), b->Top(), b->Width(), b->Height());
  }
  std::unique_ptr<TForm> form_;
  Clicks clicks_;
};

TEST_F(ToolbarButtonTest, SettersKeepTheirLimits) {
  TppToolbarButton97* b = Button(10);
  EXPECT_EQ(b->Width(), 23);
  EXPECT_EQ(b->Height(), 22);
  // The glyph count is held within 1 to 5, so 9 gives 5 and 0 gives 1.
  b->SetNumGlyphs(9);
  EXPECT_EQ(b->NumGlyphs(), 5);
  b->SetNumGlyphs(0);
  EXPECT_EQ(b->NumGlyphs(), 1);
  // -1 is the lowest margin kept; what lies below is raised to it.
  b->SetMargin(-3);
  EXPECT_EQ(b->Margin(), -1);
  b->SetMargin(2);
  EXPECT_EQ(b->Margin(), 2);
  // Turning the combo on adds 11 to the width and turning it off takes 11 away, but never below 1.
  // So 5 becomes 16; set back to 5, switching off would give -6 and gives 1; switching on again
  // makes 1 + 11 = 12.
  b->SetBounds(b->Left(), b->Top(), 5, 22);
  b->SetDropdownCombo(true);
  EXPECT_EQ(b->Width(), 16);
  b->SetBounds(b->Left(), b->Top(), 5, 22);
  b->SetDropdownCombo(false);
  EXPECT_EQ(b->Width(), 1);
  b->SetDropdownCombo(true);
  EXPECT_EQ(b->Width(), 12);
}

TEST_F(ToolbarButtonTest, AStripsShapeGivesTheGlyphCount) {
  TppToolbarButton97* b = Button(10);
  struct Case {
    Integer Width;
    Integer Expected;
  };
  // The count is width over height when that is whole and at most 5: 64 / 16 = 4 and 80 / 16 = 5.
  // A width of 96 would make 6 and falls back to 1. The count is already 1 when 20 comes, so that
  // case can't tell keeping from resetting; the part below does.
  for (const Case& c : {Case{64, 4}, Case{80, 5}, Case{96, 1}, Case{20, 1}}) {
    TBitmap strip(c.Width, 16, pf24bit);
    b->SetGlyph(&strip);
    EXPECT_EQ(b->NumGlyphs(), c.Expected) << c.Width;
  }
  // Starting from 4 makes the difference visible: a reset would leave 1 after the odd strip.
  TBitmap four(64, 16, pf24bit);
  b->SetGlyph(&four);
  TBitmap odd(20, 16, pf24bit);
  b->SetGlyph(&odd);
  EXPECT_EQ(b->NumGlyphs(), 4) << "a strip of no whole squares keeps the count";
}

TEST_F(ToolbarButtonTest, AGroupKeepsOneButtonDown) {
  TppToolbarButton97* a = Button(10);
  TppToolbarButton97* b = Button(40);
  TppToolbarButton97* c = Button(70);
  // The shared group index is what makes the three exclude one another; they also have the same
  // parent.
  for (auto* x : {a, b, c}) x->SetGroupIndex(1);
  a->SetDown(true);
  TestKit::Click(b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_FALSE(c->Down());
  EXPECT_EQ(a->State(), ppbsUp);
  // SetDown on the first button raised no OnClick; only the mouse click was counted.
  EXPECT_EQ(clicks_.Count, 1);
  TestKit::Click(b);
  EXPECT_TRUE(b->Down()) << "the down button of a group that does not allow all up stays down";
  // Set on one button, the property is read back from another, and from here on a click on the
  // down button may raise it.
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp()) << "the group shares AllowAllUp";
  TestKit::Click(b);
  EXPECT_FALSE(b->Down());

  // Its group index is left as created, and SetDown(true) then has no effect.
  TppToolbarButton97* loose = Button(100);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down()) << "a button of no group never stays down";
}

TEST_F(ToolbarButtonTest, AReleaseOutsideDoesNotClickAndADownButtonStaysExclusive) {
  TppToolbarButton97* b = Button(10);
  b->SetGroupIndex(2);
  b->SetDown(true);
  // The button is 23 wide, so x = 60 is outside it. The move carries ssLeft to say that the mouse
  // button is still held; the release there must neither click nor change the down state.
  TestKit::MouseDown(b, 5, 5);
  TestKit::MouseMove(b, 60, 5, {ssLeft});
  TestKit::MouseUp(b, 60, 5);
  EXPECT_EQ(clicks_.Count, 0);
  EXPECT_TRUE(b->Down());
  // A button that is down in its group returns to ppbsExclusive when the press ends, not to
  // ppbsUp.
  EXPECT_EQ(b->State(), ppbsExclusive);

  TppToolbarButton97* plain = Button(40);
  TestKit::MouseDown(plain, 5, 5);
  EXPECT_EQ(plain->State(), ppbsDown);
  // This time the pointer leaves downwards, since y = 40 is past the height of 22. The state is
  // checked before the release, so the look must change during the drag.
  TestKit::MouseMove(plain, 5, 40, {ssLeft});
  EXPECT_EQ(plain->State(), ppbsUp) << "pulled off it looks up";
  TestKit::MouseUp(plain, 5, 40);
  EXPECT_EQ(clicks_.Count, 0);
}

TEST_F(ToolbarButtonTest, ModalResultAndTheAcceleratorClick) {
  TppToolbarButton97* b = Button(10);
  b->SetCaption("&Go");
  b->SetModalResult(mrOk);
  TestKit::Click(b);
  // The click hands the button's ModalResult to the form.
  EXPECT_EQ(form_->ModalResult(), mrOk);
  form_->SetModalResult(mrNone);
  // CM_DIALOGCHAR answers 1 when the button takes the key as its caption's accelerator and 0 when
  // it doesn't. Count is 2 after this: the mouse click above and the accelerator's.
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'G'), 1);
  EXPECT_EQ(clicks_.Count, 2);
  EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'X'), 0);
  b->SetEnabled(false);
  // Only the count is checked for the disabled button, not the answer to the message.
  b->Perform(CM_DIALOGCHAR, 'G');
  EXPECT_EQ(clicks_.Count, 2);
}

TEST_F(ToolbarButtonTest, TheHotButtonIsTheOneLastEnteredAndLeavesWithTheProgramsActivation) {
  TppToolbarButton97* a = Button(10);
  TppToolbarButton97* b = Button(40);
  // Both buttons may be hot while the program is inactive, so the tracking below doesn't depend on
  // whether the offscreen program counts as active.
  a->SetShowBorderWhenInactive(true);
  b->SetShowBorderWhenInactive(true);
  TestKit::MouseMove(a, 5, 5);
  EXPECT_TRUE(a->MouseIn());
  EXPECT_EQ(a->State(), ppbsMouseIn);
  // MouseInButton is static: the class holds one hot button at a time, and entering another clears
  // the old one without a separate leave message to it.
  EXPECT_EQ(TppToolbarButton97::MouseInButton(), a);
  TestKit::MouseMove(b, 5, 5);
  EXPECT_FALSE(a->MouseIn()) << "the second button took the hot state";
  EXPECT_EQ(a->State(), ppbsUp);
  EXPECT_EQ(TppToolbarButton97::MouseInButton(), b);
  // The program losing the activation: a button that shows its border while inactive keeps it,
  // another loses it.
  TMessage deactivate{WM_ACTIVATEAPP, 0, 0, 0};
  // The hooks are called directly with a zero wParam, which for WM_ACTIVATEAPP means deactivation;
  // no other program has to take the focus.
  Application->CallHooks(deactivate);
  EXPECT_TRUE(b->MouseIn());
  b->SetShowBorderWhenInactive(false);
  Application->CallHooks(deactivate);
  EXPECT_FALSE(b->MouseIn());
  EXPECT_EQ(TppToolbarButton97::MouseInButton(), nullptr);
  // Inactive, a button without ShowBorderWhenInactive does not become hot.
  if (!Application->Active()) {
    TestKit::MouseMove(b, 6, 6);
    EXPECT_FALSE(b->MouseIn());
  }
  // Deleted here although the form owns them, to check that the static pointer doesn't refer to a
  // freed button afterwards.
  delete a;
  delete b;
  EXPECT_EQ(TppToolbarButton97::MouseInButton(), nullptr);
}

TEST_F(ToolbarButtonTest, FlatBordersPressedFaceAndTheExclusivePattern) {
  TppToolbarButton97* b = Button(10);
  // The system colours are resolved to plain RGB first, because Pixel returns RGB values and could
  // never equal a system colour's index.
  const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  QImage p = Picture(b);
  EXPECT_EQ(Pixel(p, 0, 0), face) << "up without the mouse: no border";
  EXPECT_EQ(Pixel(p, 22, 21), face);
  b->SetShowBorderWhenInactive(true);
  // Called directly in place of a mouse move; the flag set just before allows the hot state even
  // in an inactive program.
  b->MouseEntered();
  p = Picture(b);
  EXPECT_EQ(Pixel(p, 0, 0), light) << "hot: a raised inner border";
  // (22, 21) is the last pixel of a 23 by 22 button. Light at the top left and shadow at the
  // bottom right make the raised look; the down button below has them exchanged.
  EXPECT_EQ(Pixel(p, 22, 21), shadow);
  b->MouseLeft();
  b->SetGroupIndex(1);
  b->SetDown(true);
  p = Picture(b);
  EXPECT_EQ(Pixel(p, 0, 0), shadow) << "down: a sunken outer border";
  EXPECT_EQ(Pixel(p, 22, 21), light);
  // The checkerboard inside the 1-pixel border: highlight where row and column parity agree.
  EXPECT_EQ(Pixel(p, 2, 2), light);
  // Column 3 and row 2 differ in parity, so the face shows; (2, 2) and (3, 3) agree and show the
  // highlight.
  EXPECT_EQ(Pixel(p, 3, 2), face);
  EXPECT_EQ(Pixel(p, 3, 3), light);
  b->SetNoBorder(true);
  p = Picture(b);
  EXPECT_NE(Pixel(p, 0, 0), shadow) << "NoBorder draws none";
}

TEST_F(ToolbarButtonTest, ANonFlatButtonHasFullEdges) {
  TppToolbarButton97* b = Button(10);
  b->SetFlat(false);
  const QImage p = Picture(b);
  EXPECT_EQ(Pixel(p, 22, 21), ColorToRGB(cl3DDkShadow)) << "the raised edge's dark outer corner";
  // The raised edge is two pixels deep: the dark outer line runs through (22, 21) and the shadow
  // one pixel further in, at (21, 20).
  EXPECT_EQ(Pixel(p, 21, 20), ColorToRGB(clBtnShadow));
  EXPECT_NE(Pixel(p, 0, 0), ColorToRGB(clBtnFace));
}

TEST_F(ToolbarButtonTest, AComboButtonDrawsItsArrowAndOpensItsMenuFromTheArrowOnly) {
  TppToolbarButton97* b = Button(10, 34);
  auto* menu = new TPopupMenu(form_.get());
  auto* item = new TMenuItem(form_.get());
  item->SetCaption("One");
  item->OnClick = TNotifyEvent(&clicks_, &Clicks::Clicked);
  menu->Items()->Add(item);
  menu->OnPopup = TNotifyEvent(&clicks_, &Clicks::Popped);
  b->SetDropdownCombo(true);
  b->SetDropdownMenu(menu);
  // The combo part widened the button from 34 to 45. The bounds are then set back to 34 so that
  // the pixel positions below are worked out from a round start.
  ASSERT_EQ(b->Width(), 45);
  b->SetBounds(10, 10, 34, 22);
  // The arrow at x = 34 - 13, y = 22 div 2 - 1: rows of 5, 3 and 1 pixels from x + 4.
  const QImage p = Picture(b);
  const TColor ink = ColorToRGB(clBtnText), face = ColorToRGB(clBtnFace);
  // With x = 21 and y = 10 the rows cover 25 to 29, 26 to 28 and 27 alone. The loop takes one
  // column more on each side, so an arrow that is too wide fails as well.
  for (Integer x = 24; x <= 30; ++x) {
    EXPECT_EQ(Pixel(p, x, 10), x >= 25 && x <= 29 ? ink : face) << x;
    EXPECT_EQ(Pixel(p, x, 11), x >= 26 && x <= 28 ? ink : face) << x;
    EXPECT_EQ(Pixel(p, x, 12), x == 27 ? ink : face) << x;
  }
  int menus = 0;
  // The responder stands in for the user while the menu is tracked: it counts the menu and returns
  // the item's command as the choice. Other kinds of modal request are left as they are.
  Application->SetModalResponder([&](TModalRequest& r) {
    if (r.Kind != mkMenu) return;
    ++menus;
    r.Result = item->Command();
  });
  TestKit::Click(b, 10, 10);
  EXPECT_EQ(menus, 0) << "the main part clicks";
  EXPECT_EQ(clicks_.Count, 1);
  EXPECT_EQ(clicks_.Last, b);
  // x = 23 is 34 - 11, where the 11 pixels of the combo part begin. Only a press is sent, so the
  // menu must open without waiting for the release.
  TestKit::MouseDown(b, 23, 10);
  EXPECT_EQ(menus, 1) << "the arrow opens the menu on the press";
  EXPECT_EQ(clicks_.Popups, 1);
  EXPECT_EQ(clicks_.Last, item) << "the choice reached the item through the drop-down list";
  EXPECT_EQ(menu->PopupComponent(), b);
  TestKit::MouseUp(b, 23, 10);
  // One click came from the main part and one from the menu item, whose OnClick uses the same
  // counter.
  EXPECT_EQ(clicks_.Count, 2) << "the release after the menu clicks nothing more";
}

// The menu's command runs the item's handler through the drop-down list's window: what it
// throws goes to the application's handler, and the button and the next menu go on as before.
TEST_F(ToolbarButtonTest, AnItemsExceptionReachesTheApplicationAndTheNextMenuStillWorks) {
  TppToolbarButton97* b = Button(10);
  auto* menu = new TPopupMenu(form_.get());
  auto* broken = new TMenuItem(menu);
  broken->SetCaption("Broken");
  broken->OnClick = TNotifyEvent(&clicks_, &Clicks::Throw);
  auto* good = new TMenuItem(menu);
  good->SetCaption("Good");
  good->OnClick = TNotifyEvent(&clicks_, &Clicks::Clicked);
  menu->Items()->Add(broken);
  menu->Items()->Add(good);
  b->SetDropdownMenu(menu);
  struct Errors : TObject {
    std::string Messages;
    void Caught(TObject*, std::exception_ptr E) {
      try {
        // An exception_ptr can't be read directly, so it is thrown again and caught to get at its
        // message.
        std::rethrow_exception(E);
      } catch (const Exception& e) {
        Messages += e.what();
      }
    }
  } errors;
  Application->OnException = TExceptionEvent(&errors, &Errors::Caught);
  // The responder captures this pointer by reference, so assigning it later changes what the next
  // menu picks without a new responder.
  TMenuItem* choice = broken;
  Application->SetModalResponder([&](TModalRequest& r) {
    if (r.Kind == mkMenu) r.Result = choice->Command();
  });
  TestKit::Click(b, 5, 5);
  EXPECT_EQ(errors.Messages, "broken handler");
  EXPECT_NE(b->State(), ppbsDown) << "the button stayed pressed";
  // A capture left behind by the exception would send later mouse messages to this button.
  EXPECT_EQ(GetCapture(), nullptr);
  choice = good;
  TestKit::Click(b, 5, 5);
  EXPECT_EQ(clicks_.Last, good) << "the next choice did not reach its item";
  // Messages are appended, so an unchanged text shows that the second menu raised nothing.
  EXPECT_EQ(errors.Messages, "broken handler");
  // The application outlives this test and errors does not, so the handler is disconnected.
  Application->OnException = nullptr;
}

TEST_F(ToolbarButtonTest, TheDropdownListRoutesHintsAndHelpAndForgetsFreedMenus) {
  TDropdownList* list = ppDropdownList();
  ASSERT_NE(list, nullptr);
  TppToolbarButton97* b = Button(10);
  // The menu has no owner, because the test deletes it itself further down; it owns its item.
  auto* menu = new TPopupMenu(nullptr);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Help me");
  item->SetHint("Shows help");
  item->SetHelpContext(77);
  menu->Items()->Add(item);
  b->SetDropdownMenu(menu);
  ASSERT_NE(list->Window(), nullptr);
  // The low word of wParam is the item's command and the high word, the flags, is 0 here.
  SendMessage(list->Window(), WM_MENUSELECT, item->Command(), reinterpret_cast<LPARAM>(menu->Handle()));
  EXPECT_EQ(Application->Hint(), "Shows help");
  // Flags of 0xFFFF with no menu handle are how WM_MENUSELECT tells that the menu has closed, so
  // the hint is cleared.
  SendMessage(list->Window(), WM_MENUSELECT, 0xFFFF0000u, 0);
  EXPECT_EQ(Application->Hint(), "");

  struct Help : TObject {
    Word Command = 0;
    Integer Data = 0;
    bool Asked(Word C, Integer D, bool& CallHelp) {
      // Setting CallHelp to false keeps the request from going on to a real help viewer.
      Command = C, Data = D, CallHelp = false;
      return true;
    }
  } help;
  Application->OnHelp = THelpEvent(&help, &Help::Asked);
  // The command sent for help depends on the active form's border icons, so the test's form is
  // made the active one before it asks.
  Screen->SetActiveForm(form_.get());
  HELPINFO info;
  info.iContextType = HELPINFO_MENUITEM;
  info.iCtrlId = item->Command();
  info.hItemHandle = menu->Handle();
  SendMessage(list->Window(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(help.Data, 77);
  EXPECT_NE(help.Command, ppHelpContextPopup) << "no help border icon: HelpContext";
  form_->SetBorderIcons(form_->BorderIcons() + biHelp);
  SendMessage(list->Window(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(help.Command, ppHelpContextPopup);
  EXPECT_EQ(help.Data, 77);
  Application->OnHelp = nullptr;

  // The button still refers to the menu at this point. Its destruction must clear the button's
  // reference and the list's entry, and with the list empty the window goes too.
  delete menu;
  EXPECT_EQ(b->DropdownMenu(), nullptr);
  EXPECT_TRUE(list->Menus().empty());
  EXPECT_EQ(list->Window(), nullptr) << "the utility window goes with the last menu";
}

// A row of buttons in every state, saved beside the test program as toolbar-buttons.png.
TEST_F(ToolbarButtonTest, APictureOfButtonsInEveryState) {
  form_->SetBounds(100, 100, 560, 90);
  form_->SetColor(clBtnFace);
  // A square bitmap holds a single glyph, so the disabled buttons have no picture of their own and
  // must derive one.
  TBitmap glyph(16, 16, pf24bit);
  glyph.Canvas()->Brush()->SetColor(clSilver);
  glyph.Canvas()->FillRect(Rect(0, 0, 16, 16));
  glyph.Canvas()->Brush()->SetColor(clBlack);
  glyph.Canvas()->FillRect(Rect(3, 3, 13, 6));
  glyph.Canvas()->Brush()->SetColor(clGray);
  glyph.Canvas()->FillRect(Rect(3, 8, 13, 13));
  Integer x = 4;
  // Places each button 4 pixels after the one before and moves x on. Button gives it the default
  // size first, and SetBounds then sets the wanted one.
  auto next = [&](Integer width = 23, Integer height = 22) {
    TppToolbarButton97* b = Button(x);
    b->SetBounds(x, 10, width, height);
    b->SetGlyph(&glyph);
    x += width + 4;
    return b;
  };
  next();                                  // up
  TppToolbarButton97* hot = next();
  hot->SetShowBorderWhenInactive(true);
  hot->MouseEntered();
  TppToolbarButton97* pressed = next();
  // Left pressed on purpose, so that the picture shows the state; the release comes after the
  // screenshot.
  TestKit::MouseDown(pressed, 5, 5);
  TppToolbarButton97* exclusive = next();
  exclusive->SetGroupIndex(3);
  exclusive->SetDown(true);
  next()->SetEnabled(false);               // disabled, embossed from the ink
  TppToolbarButton97* old = next();
  old->SetOldDisabledStyle(true);
  old->SetEnabled(false);
  next(60)->SetCaption("Caption");
  TppToolbarButton97* off = next(60);
  off->SetCaption("Caption");
  off->SetEnabled(false);
  TppToolbarButton97* wrapped = next(60, 44);
  wrapped->SetCaption("Two lines");
  wrapped->SetWordWrap(true);
  wrapped->SetLayout(blGlyphTop);
  auto* menu = new TPopupMenu(form_.get());
  TppToolbarButton97* combo = next(34);
  combo->SetDropdownCombo(true);
  // The combo part has just added its 11 pixels, so the width is set back to 34.
  combo->SetBounds(combo->Left(), 10, 34, 22);
  combo->SetDropdownMenu(menu);
  combo->SetFlat(false);
  form_->Repaint();
  TestKit::ProcessMessages();
  // The link leads to the running program, so the picture lands beside it whatever the current
  // directory is.
  const std::filesystem::path picture =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "toolbar-buttons.png";
  TestKit::SaveScreenshot(form_.get(), picture.string());
  EXPECT_TRUE(std::filesystem::exists(picture));
  // (60, 60) is outside the 23 by 22 button, so the press ends without a click.
  TestKit::MouseUp(pressed, 60, 60);
}

}  // namespace
