// The palettes and the buttons that own them offscreen: the colour palette's layout worked out by
// hand from the form's font, its kinds, choices, colour dialog and disabled look; the line
// palettes' pressed buttons; a palette's life under its button's release timer (driven through
// its tick) and the colour button's two colour pairs and colour bar.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/Timer.h"
#include "report/designer/docks/Dock.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/Palettes.h"
#include "report/designer/docks/Toolbar.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Drives real palettes and toolbar buttons on a shown form and checks their layout, state and
// events. The first fixture gives each test a fresh form with an 8 point font and an event
// counter; the second adds a docked toolbar, because its buttons are clicked by position and must
// have been laid out first. Choices are made by clicking a palette's buttons, and the results are
// read back from the palette, its owning button and the counters. Colour dialogs are answered by a
// responder, and the release timer's tick is called by hand, so no test waits for a user or for
// time to pass.
struct PaletteEvents : TObject {
  int Changes = 0, Clicks = 0, ColorChanges = 0, PaletteClicks = 0;
  float ThicknessSeen = 0;
  void Changed(TObject*) { ++Changes; }
  void Clicked(TObject*) { ++Clicks; }
  void ColorChanged(TObject*) { ++ColorChanges; }
  void PaletteClicked(TObject* Sender) {
    ++PaletteClicks;
    // Read inside the handler, so it records what the button held at the moment of the event; a
    // value set only afterwards would show here as the old one.
    if (auto* b = dynamic_cast<TppLineThicknessButton*>(Sender)) ThicknessSeen = b->LineThickness();
  }
};

class PalettesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(100, 100, 400, 300);
    // Palettes take their layout from this font, so it is set before a test makes one; the fixed
    // numbers in the tests hold for 8 points.
    form_->Font()->SetSize(8);
    form_->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    // A test's responder can hold references to that test's locals, which are gone by now, so it
    // is removed before the form goes and messages run.
    Application->SetModalResponder(nullptr);
    form_.reset();
    TestKit::ProcessMessages();
  }
  // Named as owner by the controls the tests make with new; the tests never delete those
  // themselves. Palettes declared as locals go before it, at the end of the test body.
  std::unique_ptr<TForm> form_;
  PaletteEvents events_;
};

struct TPalettePlace {
  Integer Left, Top, Width, Height;
};

TPalettePlace PalettePlaceOf(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
// EXPECT_EQ compares places through this operator and prints a mismatch through the one below, so
// a wrong layout reads as numbers.
bool operator==(const TPalettePlace& a, const TPalettePlace& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}
std::ostream& operator<<(std::ostream& os, const TPalettePlace& p) {
  return os << "(" << p.Left << ", " << p.Top << ") " << p.Width << " x " << p.Height;
}

// As shown, with the tear-off strip: everything 10 lower than laid out.
TEST_F(PalettesTest, TheColourPaletteIsLaidOutFromItsFormsFont) {
  // H is the height of the two text buttons and Row1 the top of the first colour row: the top
  // button starts at 12 and a gap of 4 follows it, so 12 + 23 + 4 = 39 at 8 points and 12 + 27 + 4
  // = 43 at 10.
  const struct {
    Integer FontSize, H, Row1;
  } cases[] = {{8, 23, 39}, {10, 27, 43}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FontSize);
    form_->Font()->SetSize(c.FontSize);
    TppColorPalette palette(form_.get());
    EXPECT_TRUE(palette.TearOff());
    EXPECT_EQ(palette.Width(), 150);
    EXPECT_EQ(PalettePlaceOf(palette.TopButton()), (TPalettePlace{3, 12, 144, c.H}));
    ASSERT_EQ(palette.ColorButtons().size(), 16u);
    // Eight 18-pixel columns fill the 144 of the top button. Button 10 is column 2 of the second
    // row: at 8 points its left is 3 + 36 = 39 and its top 39 + 18 = 57.
    for (size_t i = 0; i < 16; ++i)
      EXPECT_EQ(PalettePlaceOf(palette.ColorButtons()[i]),
                (TPalettePlace{3 + static_cast<Integer>(i % 8) * 18, c.Row1 + static_cast<Integer>(i / 8) * 18, 18, 18}))
          << i;
    // The second colour row ends at Row1 + 36, which is 75 at 8 points; the bevel follows 3 lower
    // at 78, and the More Colors button 4 below that at 82.
    EXPECT_EQ(palette.Bevel()->Top(), c.H + 55);
    EXPECT_EQ(palette.Bevel()->Width(), 144);
    EXPECT_EQ(PalettePlaceOf(palette.MoreColorsButton()), (TPalettePlace{3, c.H + 59, 142, c.H}));
    EXPECT_EQ(palette.ClientHeight(), c.H + 59 + c.H + 3);
  }
  // The same layout once more as plain numbers, so that a slip in the formulas above can't hide:
  // 23 + 59 + 23 + 3 = 108.
  form_->Font()->SetSize(8);
  TppColorPalette palette(form_.get());
  EXPECT_EQ(palette.ClientHeight(), 108);
  EXPECT_EQ(palette.Bevel()->Top(), 78);
  // In button order, eight to a row. Index 10 is clRed, which the tests below rely on when they
  // click button 10.
  const TColor expected[] = {clBlack, clGray,   clMaroon, clOlive, clGreen, clTeal, clNavy, clPurple,
                             clWhite, clSilver, clRed,    clYellow, clLime, clAqua, clBlue, clFuchsia};
  for (size_t i = 0; i < 16; ++i) {
    // The button carries its colour in Tag unconverted, while the pixel holds the converted RGB
    // value, hence ColorToRGB on one side only.
    EXPECT_EQ(palette.ColorButtons()[i]->Tag(), expected[i]);
    EXPECT_EQ(palette.ColorButtons()[i]->Glyph()->Canvas()->Pixel(5, 5), ColorToRGB(expected[i])) << "the box's colour";
  }
  EXPECT_EQ(palette.TearOffHint, ppLoadStr(207));
}

TEST_F(PalettesTest, EachKindHasItsCaptionsAndItsTopChoice) {
  // Top, More and Window are string resource numbers. Only kind 0 has a top choice that is a real
  // colour; for the others it means clear, with clWindow as the colour that goes with it.
  const struct {
    Integer Kind;
    int Top, More, Window;
    TColor Chosen;
    bool Clear;
  } kinds[] = {{0, 472, 473, 480, clWindowText, false},
               {1, 478, 479, 483, clWindow, true},
               {2, 476, 477, 482, clWindow, true},
               {3, 474, 475, 481, clWindow, true}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Kind);
    TppColorPalette palette(form_.get());
    palette.OnChange = TNotifyEvent(&events_, &PaletteEvents::Changed);
    palette.SetKind(k.Kind);
    EXPECT_EQ(palette.TopCaption(), ppLoadStr(k.Top));
    EXPECT_EQ(palette.MoreColorsCaption(), ppLoadStr(k.More));
    EXPECT_EQ(palette.MoreColorsButton()->Caption(), ppLoadStr(k.More));
    EXPECT_EQ(palette.ToolWindowCaption(), ppLoadStr(k.Window));
    // Starts from a colour that is no kind's top choice and from not clear, so the click has to
    // set the values itself.
    palette.SetSelectedColor(clRed);
    palette.SetIsClear(false);
    // Taken after the setters, so only the click is counted: one OnChange, even where both the
    // colour and the clear flag change.
    const int before = events_.Changes;
    palette.TopButton()->Click();
    EXPECT_EQ(palette.SelectedColor(), k.Chosen);
    EXPECT_EQ(palette.IsClear(), k.Clear);
    EXPECT_EQ(events_.Changes, before + 1);
  }
  TppColorPalette other(form_.get());
  // A kind outside 0 to 3 is accepted and gets a general caption.
  other.SetKind(7);
  EXPECT_EQ(other.MoreColorsCaption(), "More Colors...");
}

TEST_F(PalettesTest, AColourChoiceAndTheColourDialogSetTheColourAndPressTheirButton) {
  TppColorPalette palette(form_.get());
  palette.OnChange = TNotifyEvent(&events_, &PaletteEvents::Changed);
  palette.SetVisible(true);
  palette.ColorButtons()[10]->Click();  // red
  EXPECT_EQ(palette.SelectedColor(), clRed);
  EXPECT_FALSE(palette.IsClear());
  EXPECT_FALSE(palette.Visible()) << "a choice hides the palette";
  palette.SetVisible(true);
  EXPECT_TRUE(palette.ColorButtons()[10]->Down());
  EXPECT_FALSE(palette.TopButton()->Down());
  int asked = 0;
  TModalResult answer = mrOk;
  // Plays the colour dialog: the colour goes back in Index and the button pressed in Result. The
  // answer is captured by reference, so changing the variable later is enough to make the next
  // dialog a cancelled one.
  Application->SetModalResponder([&](TModalRequest& r) {
    ++asked;
    EXPECT_EQ(r.Kind, mkColor);
    r.Index = 0x123456;
    r.Result = answer;
  });
  const int before = events_.Changes;
  palette.MoreColorsButton()->Click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(palette.SelectedColor(), 0x123456);
  palette.SetVisible(true);
  for (TppToolbarButton* b : palette.ColorButtons()) EXPECT_FALSE(b->Down()) << "a custom colour presses none";
  EXPECT_FALSE(palette.TopButton()->Down());
  answer = mrCancel;
  palette.MoreColorsButton()->Click();
  EXPECT_EQ(palette.SelectedColor(), 0x123456) << "cancelled: no change";
  // One for the accepted dialog and one for the cancelled one, so a handler can't take OnChange as
  // proof that the colour differs.
  EXPECT_EQ(events_.Changes, before + 2) << "OnChange either way";
}

TEST_F(PalettesTest, ADisabledPaletteDisablesItsButtonsAndWhitensTheFontSample) {
  TppColorPalette palette(form_.get());
  // The sample's inside starts at (6, 5) of the glyph.
  EXPECT_EQ(palette.TopGlyph()->Canvas()->Pixel(8, 8), ColorToRGB(clWindowText));
  palette.SetVisible(true);
  palette.SetPaletteEnabled(false);
  for (TppToolbarButton* b : palette.ChoiceButtons()) EXPECT_FALSE(b->Enabled());
  EXPECT_EQ(palette.TopGlyph()->Canvas()->Pixel(8, 8), clWhite);
  // One pixel left of and above the inside, so it lies on the frame: disabling whitens the sample
  // but leaves its outline.
  EXPECT_EQ(palette.TopGlyph()->Canvas()->Pixel(5, 4), ColorToRGB(clGray)) << "the sample's frame";
  palette.SetPaletteEnabled(true);
  for (TppToolbarButton* b : palette.ChoiceButtons()) EXPECT_TRUE(b->Enabled());
}

// The torn-off copy (the drag itself needs the real pointer: xtests/).
TEST_F(PalettesTest, TheColourPalettesCopyCarriesItsButtonsCaptionAndHandlers) {
  TppColorPalette palette(form_.get());
  palette.SetKind(1);
  palette.OnChange = TNotifyEvent(&events_, &PaletteEvents::Changed);
  palette.CreateToolWindow();
  TppToolWindow97* window = palette.ToolWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Caption(), ppLoadStr(483));
  // Gathered in the window's control order, which the indexes below depend on: 0 is the top
  // button, 1 to 16 are the colours and 17 is More Colors. Colour 10 is therefore copy 11.
  std::vector<TppToolbarButton*> copies;
  for (int i = 0; i < window->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TppToolbarButton*>(window->Controls(i))) copies.push_back(b);
  ASSERT_EQ(copies.size(), 18u) << "top, sixteen colours, more";
  EXPECT_EQ(copies[1 + 10]->Tag(), clRed);
  // The window has no tear-off strip, so the copies sit 8 higher than the originals: 57 becomes 49
  // for this button.
  EXPECT_EQ(copies[1 + 10]->Top(), palette.ColorButtons()[10]->Top() - 8);
  EXPECT_EQ(copies.back()->Caption(), ppLoadStr(479));
  // A click on the copy sets the colour of the palette it was made from and raises that palette's
  // OnChange once.
  copies[1 + 10]->Click();
  EXPECT_EQ(palette.SelectedColor(), clRed);
  EXPECT_EQ(events_.Changes, 1);
}

TEST_F(PalettesTest, TheLinePalettesPressTheButtonOfTheirValues) {
  TppLineThicknessPalette thickness(form_.get());
  // 3 points occurs twice, as a single line at 7 and as a double at 10, so the thickness alone
  // can't find the button. The state is checked after both setters have run, and exactly one
  // button may be down.
  const struct {
    float Points;
    TppLineStyleType Style;
    size_t Pressed;
  } cases[] = {{3.0f, lsDouble, 10}, {3.0f, lsSingle, 7}, {0.75f, lsSingle, 3}, {6.0f, lsDouble, 12}};
  for (const auto& c : cases) {
    thickness.SetLineStyle(c.Style);
    thickness.SetLineThickness(c.Points);
    for (size_t i = 0; i < thickness.ChoiceButtons().size(); ++i)
      EXPECT_EQ(thickness.ChoiceButtons()[i]->Down(), i == c.Pressed) << c.Points << " " << i;
  }
  EXPECT_STREQ(ppThicknessChoices()[10].Glyph, "PPDOUBLELINE3");
  TppLineStylePalette style(form_.get());
  EXPECT_TRUE(style.ChoiceButtons()[0]->Down());
  style.SetLineStyle(psDashDot);
  EXPECT_TRUE(style.ChoiceButtons()[3]->Down());
  EXPECT_FALSE(style.ChoiceButtons()[0]->Down());
  style.ChoiceButtons()[1]->Click();
  EXPECT_EQ(style.LineStyle(), psDot);
}

// ---- the buttons ----

class PaletteButtonsTest : public PalettesTest {
 protected:
  void SetUp() override {
    // First, because the dock and the toolbar are made on the form that it creates.
    PalettesTest::SetUp();
    dock_ = new TppDock(form_.get());
    dock_->SetPosition(ppdpTop);
    dock_->SetParent(form_.get());
    toolbar_ = new TppToolbar(form_.get());
    toolbar_->SetDockedTo(dock_);
  }
  template <class T>
  T* Button() {
    auto* b = new T(form_.get());
    b->SetParent(toolbar_);
    b->SetBounds(0, 0, 34, 22);
    // Places the new button in the toolbar before a test clicks it by coordinates.
    toolbar_->Relayout();
    TestKit::ProcessMessages();
    return b;
  }
  // Opens and closes the palette through the button's arrow.
  static void DropAndClose(TppCustomPaletteButton* b) {
    // Four pixels in from the right edge is the arrow: x = 30 on a button 34 wide, while the face
    // is clicked at x = 5. The second click on the same spot closes the palette again. An ASSERT
    // failing here leaves only this helper, not the test that called it.
    TestKit::Click(b, b->Width() - 4, 10);
    ASSERT_TRUE(b->Palette() && b->Palette()->Visible());
    TestKit::Click(b, b->Width() - 4, 10);
    ASSERT_FALSE(b->Palette()->Visible());
  }
  TppDock* dock_ = nullptr;
  TppToolbar* toolbar_ = nullptr;
};

TEST_F(PaletteButtonsTest, APaletteLivesUntilFiveSecondsAfterItsLastClose) {
  auto* b = Button<TppLineStyleButton>();
  // Gives this button the separate arrow part that DropAndClose clicks.
  b->SetDropdownCombo(true);
  EXPECT_EQ(b->Palette(), nullptr) << "made on the first drop-down";
  DropAndClose(b);
  TppCustomPalette* first = b->Palette();
  EXPECT_TRUE(b->ReleaseTimer()->Enabled());
  EXPECT_EQ(b->ReleaseTimer()->Interval(), 5000u);
  DropAndClose(b);
  EXPECT_EQ(b->Palette(), first) << "dropped again within 5 seconds: the same palette";
  // Stands in for the 5 seconds running out. With the palette hidden it is released and the timer
  // stops; the pointer kept in first must not be used after this.
  b->ReleaseTimerTick(b->ReleaseTimer());
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_FALSE(b->ReleaseTimer()->Enabled());
  DropAndClose(b);
  // Compared with null and not with first, since a new palette may be given the old one's address.
  EXPECT_NE(b->Palette(), nullptr);
  // A tick while the palette shows again keeps it.
  TestKit::Click(b, b->Width() - 4, 10);
  // Opening leaves the palette visible, so the timer is switched on by hand to get a tick at that
  // moment. The tick must keep both the palette and the timer, so that a later one can still
  // release it.
  b->ReleaseTimer()->SetEnabled(true);
  b->ReleaseTimerTick(b->ReleaseTimer());
  EXPECT_NE(b->Palette(), nullptr);
  EXPECT_TRUE(b->ReleaseTimer()->Enabled());
}

TEST_F(PaletteButtonsTest, PaletteEnabledReachesAnExistingPalette) {
  auto* b = Button<TppLineThicknessButton>();
  // No palette exists yet, so the button has to remember the flag and hand it over when the first
  // click makes one.
  b->SetPaletteEnabled(false);
  TestKit::Click(b);
  ASSERT_NE(b->Palette(), nullptr);
  EXPECT_FALSE(b->Palette()->PaletteEnabled()) << "a new palette takes the button's flag";
  for (TppToolbarButton* choice : b->Palette()->ChoiceButtons()) EXPECT_FALSE(choice->Enabled());
  b->SetPaletteEnabled(true);
  EXPECT_TRUE(b->Palette()->PaletteEnabled());
  // Changed behind the button's back: the button's own flag is still true, so setting true again
  // passes nothing on and the palette stays disabled.
  b->Palette()->SetPaletteEnabled(false);
  b->SetPaletteEnabled(true);
  EXPECT_FALSE(b->Palette()->PaletteEnabled()) << "an unchanged value is ignored";
}

TEST_F(PaletteButtonsTest, AThicknessChoiceReachesTheButtonBeforeItsEvent) {
  auto* b = Button<TppLineThicknessButton>();
  b->OnPaletteButtonClick = TNotifyEvent(&events_, &PaletteEvents::PaletteClicked);
  TestKit::Click(b);
  auto* palette = dynamic_cast<TppLineThicknessPalette*>(b->Palette());
  ASSERT_NE(palette, nullptr);
  // A new button starts at choice 3, the single line of 0.75 points.
  EXPECT_TRUE(palette->ChoiceButtons()[3]->Down());
  // Choice 11 is the double line of 4.5 points, so one click has to carry both thickness and style
  // to the button.
  palette->ChoiceButtons()[11]->Click();
  EXPECT_EQ(events_.PaletteClicks, 1);
  EXPECT_EQ(events_.ThicknessSeen, 4.5f);
  EXPECT_EQ(b->LineThickness(), 4.5f);
  EXPECT_EQ(b->LineStyle(), lsDouble);
  EXPECT_FALSE(palette->Visible());
}

TEST_F(PaletteButtonsTest, TheColourButtonsFaceAppliesTheShownColourAndItsArrowOpensThePalette) {
  auto* b = Button<TppColorButton>();
  b->OnClick = TNotifyEvent(&events_, &PaletteEvents::Clicked);
  b->OnColorChange = TNotifyEvent(&events_, &PaletteEvents::ColorChanged);
  b->SetKind(2);
  EXPECT_EQ(b->Hint(), ppLoadStr(482));
  TestKit::Click(b, 5, 10);
  EXPECT_EQ(events_.Clicks, 1);
  EXPECT_EQ(b->Palette(), nullptr) << "the face does not open the palette";
  TestKit::Click(b, b->Width() - 4, 10);
  TppColorPalette* palette = b->ColorPalette();
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(palette->Visible());
  EXPECT_EQ(events_.Clicks, 1);
  EXPECT_EQ(palette->Kind(), 2);
  palette->ColorButtons()[10]->Click();  // red
  EXPECT_EQ(events_.ColorChanges, 1);
  // Both start at the opposite of what is expected, so a GetColor that left either unwritten would
  // fail.
  TColor color = 0;
  bool clear = true;
  b->GetColor(color, clear);
  EXPECT_EQ(color, clRed);
  EXPECT_FALSE(clear);
  // Row 14 lies within the colour bar, rows 12 to 15 of the 16-pixel glyph.
  EXPECT_EQ(b->Glyph()->Canvas()->Pixel(8, 14), clRed);
  // "No Fill": clear, the bar in the button face's colour.
  TestKit::Click(b, b->Width() - 4, 10);
  palette->TopButton()->Click();
  b->GetColor(color, clear);
  EXPECT_TRUE(clear);
  EXPECT_EQ(b->Glyph()->Canvas()->Pixel(8, 14), ColorToRGB(clBtnFace));
  // The shown pair and the palette pair part.
  b->SetColor(clBlue, false);
  b->SetPaletteColor(clLime, false);
  b->GetColor(color, clear);
  EXPECT_EQ(color, clBlue);
  b->GetPaletteColor(color, clear);
  EXPECT_EQ(color, clLime);
  EXPECT_EQ(palette->SelectedColor(), clLime);
  EXPECT_FALSE(palette->IsClear());
}

// The colour dialog's loop runs timers: the button's release timer falling due while the dialog
// shows (the drop-down closed as the dialog took the focus) leaves the palette for later.
TEST_F(PaletteButtonsTest, AReleaseDueWhileTheColourDialogShowsKeepsThePaletteUntilItCloses) {
  auto* b = Button<TppColorButton>();
  b->SetKind(2);
  TestKit::Click(b, b->Width() - 4, 10);
  TppColorPalette* palette = b->ColorPalette();
  ASSERT_TRUE(palette && palette->Visible());
  // Cancelled first, then accepted: the same palette must survive both, and only the second answer
  // is left to reach the button.
  for (TModalResult answer : {mrCancel, mrOk}) {
    int asked = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      ++asked;
      EXPECT_EQ(r.Kind, mkColor);
      palette->SetVisible(false);
      EXPECT_TRUE(b->ReleaseTimer()->Enabled());
      // Runs while the palette's own click is still waiting for the dialog. Releasing the palette
      // here would destroy the object that the click returns to, so being hidden isn't enough for
      // a release.
      b->ReleaseTimerTick(b->ReleaseTimer());
      r.Index = 0x123456;
      r.Result = answer;
    });
    palette->MoreColorsButton()->Click();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(b->ColorPalette(), palette);
    EXPECT_TRUE(b->ReleaseTimer()->Enabled()) << "the release is only put off";
    // The responder hid the palette, so it is opened again for the second pass. After the last
    // pass it stays hidden, which lets the final tick release it.
    if (answer == mrCancel) TestKit::Click(b, b->Width() - 4, 10);
  }
  TColor color = 0;
  bool clear = true;
  b->GetColor(color, clear);
  EXPECT_EQ(color, 0x123456);
  b->ReleaseTimerTick(b->ReleaseTimer());
  EXPECT_EQ(b->Palette(), nullptr) << "released once the dialog has closed";
}

// Two toolbars with the colour, line and font controls: a palette of each toolbar stays open
// while the other's opens (the picture of them is the real display's, xtests/).
TEST_F(PaletteButtonsTest, PalettesOfTwoToolbarsStayOpenTogether) {
  form_->SetBounds(100, 100, 460, 330);
  TppDock* dock = dock_;
  auto* colours = toolbar_;
  auto* lines = new TppToolbar(form_.get());
  TppColorButton* fill = nullptr;
  for (Integer kind : {0, 3, 1, 2}) {
    auto* b = new TppColorButton(form_.get());
    b->SetParent(colours);
    b->SetBounds(0, 0, 34, 22);
    b->SetKind(kind);
    if (kind == 2) fill = b;
  }
  auto* style = new TppLineStyleButton(form_.get());
  style->SetParent(lines);
  style->SetBounds(0, 0, 23, 22);
  auto* thickness = new TppLineThicknessButton(form_.get());
  thickness->SetParent(lines);
  thickness->SetBounds(0, 0, 23, 22);
  auto* combo = new TppFontComboBox(form_.get());
  combo->SetParent(lines);
  combo->SetBounds(0, 0, 120, 22);
  for (Integer kind : {0, 1}) {
    auto* b = new TppFontButton(form_.get());
    b->SetParent(lines);
    b->SetBounds(0, 0, 23, 22);
    b->SetKind(kind);
  }
  colours->Relayout();
  lines->Relayout();
  // Beyond the 136 pixels that the four 34-wide colour buttons take, and set before docking, so
  // that the two toolbars share the dock.
  lines->SetDockPos(200);
  lines->SetDockedTo(dock);
  TestKit::ProcessMessages();
  combo->SetFontName("Arial");
  TestKit::Click(fill, fill->Width() - 4, 10);
  TestKit::Click(thickness);
  TestKit::ProcessMessages();
  // The check that matters is this first one: the palette opened earlier must still show after the
  // other toolbar's opened and the pending messages ran.
  ASSERT_TRUE(fill->Palette() && fill->Palette()->Visible());
  ASSERT_TRUE(thickness->Palette() && thickness->Palette()->Visible());
}

}  // namespace
