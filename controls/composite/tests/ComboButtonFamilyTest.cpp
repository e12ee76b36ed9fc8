// The combo's button: its sizes from the scroll-bar width, its place for each border and frame,
// the "WWDROPDOWN" picture, the faces of each style and look, and the glyph in the form stream.
#include <gtest/gtest.h>

#include "controls/composite/tests/ComboTestSupport.h"
#include "controls/foundation/EditFrame.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"

namespace {

using ComboButtonFamilyTest = ComboFixture;

TEST_F(ComboButtonFamilyTest, WidthsFollowTheScrollBarWidthWithTheirMinimums) {
  struct Case {
    Integer scrollBar, buttonWidth, button, panel;
  };
  // The panel's width is its constructed one while ButtonWidth is 0; a width set lays it out.
  const Case cases[] = {{13, 0, 15, 17}, {16, 0, 16, 20}, {20, 0, 20, 24}, {13, 25, 25, 25}, {16, -5, 16, 20}};
  for (const Case& c : cases) {
    SetSystemMetricForTest(SM_CXVSCROLL, c.scrollBar);
    auto* combo = new TOpenStayingCombo(form.get());
    combo->SetButtonWidth(c.buttonWidth);
    EXPECT_EQ(combo->ButtonWidth(), std::max<Integer>(c.buttonWidth, 0));
    EXPECT_EQ(combo->Button()->Width(), c.button) << c.scrollBar << " " << c.buttonWidth;
    EXPECT_EQ(combo->BtnControl()->Width(), c.panel) << c.scrollBar << " " << c.buttonWidth;
    if (c.buttonWidth <= 0) {
      EXPECT_EQ(combo->BtnControl()->Height(), 17) << "not laid out yet";
    }
    EXPECT_EQ(combo->ButtonStyle(), cbsEllipsis);
    delete combo;
  }
}

TEST_F(ComboButtonFamilyTest, LayoutPlacesPanelButtonAndTextForEachBorderAndFrame) {
  SetSystemMetricForTest(SM_CXVSCROLL, 13);  // a 15-pixel button
  struct Case {
    TFormBorderStyle border;
    bool ctl3D, frame;
    Integer left, top, width, height, buttonTop, buttonHeight, textRight, textMargin;
  };
  // A 120 x 24 combo, whose client area is all of it here (the edit window draws its border
  // inside). The text starts at 0 with a border, 2 without one or inside the frame, whose box also
  // keeps its right border out of the text.
  const Case cases[] = {
      {bsSingle, true, false, 120 - 15 - 4, 0, 15, 24, 0, 24, 101 - 2, 0},
      {bsSingle, false, false, 120 - 15, 0, 15, 24, 0, 24, 105 - 2, 0},
      {bsNone, true, false, 120 - 15, 0, 15, 24, -1, 25, 105 - 2, 2},
      {bsSingle, true, true, 120 - 15 - 4, 2, 15, 24 - 2, 0, 22, 101 - 2 - 1, 2},
      {bsSingle, false, true, 120 - 15 - 2, 2, 15, 24 - 4, 0, 20, 103 - 2 - 1, 2},
      {bsNone, true, true, 120 - 15 - 2, 2, 15, 24 - 4, -1, 21, 103 - 2 - 1, 2},
  };
  for (const Case& c : cases) {
    auto* combo = NewCombo();
    combo->Frame()->SetEnabled(c.frame);  // first: enabling it takes the border away
    combo->SetBorderStyle(c.border);
    combo->SetCtl3D(c.ctl3D);
    combo->HandleNeeded();
    combo->PositionButton();
    const std::string what = std::to_string(static_cast<int>(c.border)) + (c.ctl3D ? " 3D" : "") + (c.frame ? " frame" : "");
    const TRect panel = combo->BtnControl()->BoundsRect();
    EXPECT_EQ(panel, Bounds(c.left, c.top, c.width, c.height)) << what;
    EXPECT_EQ(combo->Button()->Top(), c.buttonTop) << what;
    EXPECT_EQ(combo->Button()->Height(), c.buttonHeight) << what;
    TRect text;
    combo->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text.Right, c.textRight) << what;
    EXPECT_EQ(text.Left, c.textMargin) << what;
    EXPECT_EQ(text.Top, c.textMargin) << what;
    EXPECT_EQ(text.Bottom, combo->ClientHeight() + 1) << what;
    combo->SetShowButton(false);
    combo->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text.Right, 120 - 2 - (c.frame ? 1 : 0)) << what << " without the button";
    delete combo;
  }
}

// Sized before it has a window, the combo lays out the button when the window is made.
TEST_F(ComboButtonFamilyTest, TheNewWindowLaysOutTheButton) {
  auto* combo = NewCombo();
  ASSERT_FALSE(combo->HandleAllocated());
  combo->HandleNeeded();
  const Integer w = combo->Button()->Width();
  EXPECT_EQ(combo->BtnControl()->Left(), 120 - w - 4);
  TRect text;
  combo->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(text.Right, 120 - w - 4 - 2);
}

TEST_F(ComboButtonFamilyTest, TheDropDownPictureIsASmallBlackTriangleOnWhite) {
  TBitmap* glyph = ComboDropDownGlyph();
  ASSERT_EQ(glyph->Width(), 10);
  ASSERT_EQ(glyph->Height(), 8);
  EXPECT_TRUE(glyph->Monochrome());
  const std::vector<std::string> expected = {
      "..........",  //
      "..........",  //
      "..#######.",  //
      "...#####..",  //
      "....###...",  //
      ".....#....",  //
      "..........",  //
      "..........",  //
  };
  EXPECT_EQ(Rows(*glyph), expected);
  TBitmap byName;
  byName.LoadFromResourceName("wwDropDown");
  EXPECT_EQ(Rows(byName), expected) << "found by its name in any case";
}

// The button painted on a red parent, and whether the combo's face painting ran for it.
struct ComboButtonLook {
  QImage image;
  int facesDrawn;
};

ComboButtonLook ComboButtonLookOf(TOpenStayingCombo* Combo) {
  const int before = Combo->FacesDrawn;
  QImage panel(Combo->BtnControl()->Width(), Combo->BtnControl()->Height(), QImage::Format_RGB32);
  panel.fill(Qt::red);
  Combo->Button()->PaintOn(panel);
  return {panel, Combo->FacesDrawn - before};
}

TColor ComboPixelAt(const QImage& Image, int X, int Y) { return PixelToColor(Image.pixel(X, Y)); }

bool SameComboGlyph(TBitmap* A, TBitmap* B) { return Rows(*A) == Rows(*B); }

TEST_F(ComboButtonFamilyTest, FacesForEachStyleAndLook) {
  auto* combo = NewCombo();
  combo->HandleNeeded();
  combo->PositionButton();
  const Integer w = combo->Button()->Width(), h = combo->Button()->Height();

  // The plain arrow: no glyph; the system arrow (black) in the middle of a raised face.
  combo->SetButtonStyle(cbsDownArrow);
  EXPECT_TRUE(combo->Button()->Glyph()->Empty());
  ComboButtonLook plain = ComboButtonLookOf(combo);
  EXPECT_EQ(plain.facesDrawn, 1);
  bool arrow = false;
  for (int x = 0; x < w; ++x) arrow = arrow || ComboPixelAt(plain.image, x, h / 2) == clBlack;
  EXPECT_TRUE(arrow) << "the arrow's black pixels cross the middle row";
  EXPECT_EQ(ComboPixelAt(plain.image, w - 1, h - 1), ColorToRGB(cl3DDkShadow)) << "the raised edge";

  // Flat: the picture as glyph, painted by the speed button while the pointer is away.
  combo->ButtonEffects()->SetFlat(true);
  ASSERT_FALSE(combo->Button()->Glyph()->Empty());
  EXPECT_TRUE(SameComboGlyph(combo->Button()->Glyph(), ComboDropDownGlyph()));
  ComboButtonLook flat = ComboButtonLookOf(combo);
  EXPECT_EQ(flat.facesDrawn, 0);
  const int gx = (w - 10) / 2, gy = (h - 8) / 2;  // the glyph centred on the face
  EXPECT_EQ(ComboPixelAt(flat.image, gx + 5, gy + 5), clBlack) << "the triangle's tip";
  EXPECT_EQ(ComboPixelAt(flat.image, 0, 0), ColorToRGB(clBtnFace)) << "no edge while idle and unfocused";

  // Transparent: the glyph, and the face painting is skipped even when focused.
  combo->ButtonEffects()->SetFlat(false);
  combo->ButtonEffects()->SetTransparent(true);
  EXPECT_TRUE(SameComboGlyph(combo->Button()->Glyph(), ComboDropDownGlyph()));
  form->Show();
  combo->SetFocus();
  ASSERT_TRUE(combo->Focused());
  EXPECT_EQ(ComboButtonLookOf(combo).facesDrawn, 0);
  combo->ButtonEffects()->SetTransparent(false);
  EXPECT_TRUE(combo->Button()->Glyph()->Empty()) << "back to the system arrow";

  // Custom without a glyph: the speed button's blank face with the raised edge.
  combo->SetButtonStyle(cbsCustom);
  EXPECT_TRUE(combo->Button()->Glyph()->Empty());
  ComboButtonLook blank = ComboButtonLookOf(combo);
  EXPECT_EQ(blank.facesDrawn, 1) << "asked, and it leaves the face to the speed button";
  EXPECT_EQ(ComboPixelAt(blank.image, w / 2, h / 2), ColorToRGB(clBtnFace));
  EXPECT_EQ(ComboPixelAt(blank.image, 1, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(ComboPixelAt(blank.image, w - 1, h - 1), ColorToRGB(cl3DDkShadow));

  // Custom with a glyph: that glyph.
  TBitmap dot;
  Paint(dot, {"rrrrr", "rbbbr", "rbbbr", "rrrrr"});
  combo->SetButtonGlyph(&dot);
  EXPECT_TRUE(SameComboGlyph(combo->Button()->Glyph(), &dot));
  combo->SetButtonStyle(cbsEllipsis);
  EXPECT_TRUE(combo->Button()->Glyph()->Empty()) << "another style drops it";
}

TEST_F(ComboButtonFamilyTest, TheGlyphIsStreamedOnlyForTheCustomStyle) {
  RegisterClass(TStreamedCombo::StaticClass());
  TBitmap dot;
  Paint(dot, {"yyyy", "ybby", "yyyy"});
  for (TwwComboButtonStyle style : {cbsEllipsis, cbsDownArrow, cbsCustom}) {
    TForm source(nullptr);
    auto* combo = new TStreamedCombo(&source);
    combo->SetName("Combo1");
    combo->SetParent(&source);
    combo->SetButtonGlyph(&dot);
    combo->SetButtonStyle(style);
    combo->SetButtonWidth(21);
    combo->ButtonEffects()->SetFlat(true);
    const String text = ComponentToText(&source);
    const bool custom = style == cbsCustom;
    EXPECT_EQ(text.find("ButtonGlyph") != String::npos, custom) << text;
    TForm target(nullptr);
    ComponentFromText(text, &target);
    auto* copy = dynamic_cast<TStreamedCombo*>(target.FindComponent("Combo1"));
    ASSERT_NE(copy, nullptr) << text;
    EXPECT_EQ(copy->ButtonStyle(), style);
    EXPECT_EQ(copy->ButtonWidth(), 21);
    EXPECT_EQ(copy->Button()->Width(), 21);
    EXPECT_EQ(copy->BtnControl()->Width(), 21) << "laid out after loading";
    EXPECT_TRUE(copy->ButtonEffects()->Flat());
    if (custom) {
      EXPECT_EQ(Rows(*copy->ButtonGlyph()), Rows(dot));
      EXPECT_TRUE(SameComboGlyph(copy->Button()->Glyph(), &dot));
    } else {
      EXPECT_TRUE(copy->ButtonGlyph()->Empty());
    }
  }
  UnRegisterClass(TStreamedCombo::StaticClass());
}

TEST_F(ComboButtonFamilyTest, ThePanelOnlyLivesInAComboButtonOwner) {
  EXPECT_THROW(new TBtnWinControl(form.get()), EInvalidCast);
  EXPECT_EQ(form->ComponentCount(), 1) << "nothing left behind";
}

TEST_F(ComboButtonFamilyTest, DisablingTheComboDisablesItsButton) {
  auto* combo = NewCombo();
  combo->SetEnabled(false);
  EXPECT_FALSE(combo->Button()->Enabled());
  combo->SetEnabled(true);
  EXPECT_TRUE(combo->Button()->Enabled());
}

}  // namespace
