// The edit frame and button effects on real edits, grids and speed buttons: the border and
// height it takes over, its text margins, its edges painted on a bitmap, assignment, and the
// button looks set by property name.
#include <gtest/gtest.h>

#include "controls/foundation/EditFrame.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Messages.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// An edit publishing its frame, counting the window recreations it is asked for.
class TFramedEdit : public TEdit {
  KOVAR_CLASS(TFramedEdit, TEdit)
  explicit TFramedEdit(TComponent* AOwner) : TEdit(AOwner), frame(std::make_unique<TwwEditFrame>(this)) {}
  TwwEditFrame* Frame() const { return frame.get(); }
  // The edit's class is local to this test, so outside code gets at its frame through this
  // published name.
  static void Publish(TPublisher<TFramedEdit>& p) { p.Property("Frame", &TFramedEdit::Frame); }
  std::unique_ptr<TwwEditFrame> frame;
  int recreations = 0;

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_RECREATEWND, CMRecreateWnd)
  KOVAR_END_MESSAGE_MAP
  void CMRecreateWnd(TMessage& Message) {
    // Counts the request and then passes it on, so the window is still recreated as usual.
    ++recreations;
    KOVAR_INHERITED_MESSAGE(Message);
  }
};

// A button with both looks published.
class TLookButton : public TGraphicControl {
  KOVAR_CLASS(TLookButton, TGraphicControl)
  explicit TLookButton(TComponent* AOwner) : TGraphicControl(AOwner) {}
  bool flat = false, transparent = false;
  static void Publish(TPublisher<TLookButton>& p) {
    // Publishes the fields themselves, with no setter between, so a test reads exactly what was
    // stored by name.
    p.Property("Flat", &TLookButton::flat);
    p.Property("Transparent", &TLookButton::transparent);
  }
};

// Measures the font apart from the code under test. The text height does not depend on the
// bitmap's size, so one pixel is enough.
Integer FontHeight(TFont* font) {
  TBitmap bitmap(1, 1);
  bitmap.Canvas()->SetFont(font);
  return bitmap.Canvas()->TextMetrics().tmHeight;
}

class EditFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    edit = new TFramedEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 100, 24);
  }
  // The form owns the edit and the edit owns its frame, so freeing the form frees all three.
  std::unique_ptr<TForm> form;
  TFramedEdit* edit = nullptr;
};

TEST_F(EditFrame, EnablingTakesOverTheBorderAndTheAutoSizeHeight) {
  TwwEditFrame* frame = edit->Frame();
  EXPECT_EQ(GetEditFrameProp(edit), frame);
  EXPECT_EQ(GetEditFrameProp(form.get()), nullptr);
  EXPECT_TRUE(edit->AutoSize());
  // The adjustment is set before enabling, so that it is part of the height worked out then: font
  // height plus 6 plus 3, or 24 for a font 15 pixels high.
  frame->SetAutoSizeHeightAdjust(3);
  frame->SetEnabled(true);
  EXPECT_EQ(edit->BorderStyle(), bsNone);
  EXPECT_EQ(edit->Height(), FontHeight(edit->Font()) + 6 + 3);

  // Without AutoSize the height stays.
  auto* fixed = new TFramedEdit(form.get());
  fixed->SetParent(form.get());
  // AutoSize goes off before the height is set, so 40 is a height of the edit's own that enabling
  // must leave alone.
  fixed->SetAutoSize(false);
  fixed->SetHeight(40);
  fixed->Frame()->SetEnabled(true);
  EXPECT_EQ(fixed->BorderStyle(), bsNone);
  EXPECT_EQ(fixed->Height(), 40);
}

TEST_F(EditFrame, BorderOffsetsAndTheEditRectangleFollowTheStyles) {
  TwwEditFrame* frame = edit->Frame();
  Integer x = 0, y = 0;
  frame->GetBorderOffsets(x, y, false);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 2));
  // The offsets are stored over the old values and not added to them: x goes from 1 to 2 and y
  // stays at 2.
  frame->GetBorderOffsets(x, y, true);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 2));
  frame->SetFocusStyle(efsFrameSunken);
  frame->SetNonFocusTextOffsetX(4);
  frame->SetNonFocusTextOffsetY(1);
  frame->GetBorderOffsets(x, y, true);
  // The sunken edge takes 3 on each axis and the text offsets come on top, giving 7 and 4.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(3 + 4, 3 + 1));

  struct Case {
    TwwEditFocusStyle style;
    TwwEditFrameEnabledSet borders;
    TRect expected;  // from (0, 0, 100, 20)
  };
  const TwwEditFrameEnabledSet all{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};
  // The bottom stays at 20 in each case. Without a right border the right side stays at 100
  // (second row), and without a left one the left side moves only to 1 (last row). The top moves
  // even without a top border, as the second row shows. The text offsets 4 and 1 set above are
  // still on the frame but do not enter these rectangles.
  const Case cases[] = {
      {efsFrameBox, all, {2, 2, 99, 20}},
      {efsFrameBox, {efLeftBorder, efBottomBorder}, {2, 2, 100, 20}},
      {efsFrameSingle, all, {2, 2, 100, 20}},
      {efsFrameSunken, all, {3, 3, 98, 20}},
      {efsFrameBump, all, {3, 3, 98, 20}},
      {efsFrameRaised, all, {2, 3, 98, 20}},
      {efsFrameEtched, {efTopBorder, efRightBorder}, {1, 3, 98, 20}},
  };
  for (const Case& c : cases) {
    frame->SetFocusStyle(c.style);
    frame->SetFocusBorders(c.borders);
    // AdjustEditRect changes the rectangle in place, so each case needs a new one.
    TRect r{0, 0, 100, 20};
    frame->AdjustEditRect(r);
    EXPECT_EQ(r, c.expected) << "style " << c.style;
  }
}

TEST_F(EditFrame, DefaultEdgesAreTheBottomOneUnfocusedAndAllFourFocused) {
  // Enabling comes first because it changes the height of an auto-sized edit; the bounds set after
  // it then match the 40 by 20 bitmap.
  edit->Frame()->SetEnabled(true);
  edit->SetBounds(0, 0, 40, 20);
  TBitmap bitmap(40, 20);
  TCanvas* canvas = bitmap.Canvas();
  // Each pass starts from a white bitmap, so a pixel of another colour was drawn by that pass
  // alone.
  auto paint = [&](bool focused) {
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect{0, 0, 40, 20});
    DrawEditFrame(edit, edit->Frame(), canvas, focused);
  };
  auto rowInked = [&](Integer y, Integer x0, Integer x1) {
    for (Integer x = x0; x < x1; ++x)
      if (canvas->Pixel(x, y) != clWhite) return true;
    return false;
  };
  auto columnInked = [&](Integer x, Integer y0, Integer y1) {
    for (Integer y = y0; y < y1; ++y)
      if (canvas->Pixel(x, y) != clWhite) return true;
    return false;
  };
  paint(false);
  EXPECT_TRUE(rowInked(19, 0, 40));
  EXPECT_FALSE(rowInked(0, 0, 40));
  // The side columns are read only down to row 16, so that the ends of the bottom edge do not pass
  // for a side edge.
  EXPECT_FALSE(columnInked(0, 0, 17));
  EXPECT_FALSE(columnInked(39, 0, 17));
  paint(true);
  EXPECT_TRUE(rowInked(0, 0, 40));
  EXPECT_TRUE(rowInked(19, 0, 40));
  EXPECT_TRUE(columnInked(0, 0, 20));
  EXPECT_TRUE(columnInked(39, 0, 20));
  EXPECT_FALSE(rowInked(10, 2, 38)) << "the inside is left alone";
}

TEST_F(EditFrame, NeverActiveInAGridCell) {
  auto* grid = new TStringGrid(form.get());
  grid->SetParent(form.get());
  auto* cellEdit = new TFramedEdit(form.get());
  // The form is the owner here as well; only the parent differs, and it is the grid as parent that
  // keeps an enabled frame inactive.
  cellEdit->SetParent(grid);
  cellEdit->Frame()->SetEnabled(true);
  EXPECT_FALSE(cellEdit->Frame()->IsFrameActive());
  edit->Frame()->SetEnabled(true);
  EXPECT_TRUE(edit->Frame()->IsFrameActive());
  // A frame without a control can be enabled, yet it is not active.
  TwwEditFrame loose(nullptr);
  loose.SetEnabled(true);
  EXPECT_FALSE(loose.IsFrameActive());
}

TEST_F(EditFrame, AssignCopiesOnlyTheSwitchesFromADisabledFrame) {
  TwwEditFrame source(nullptr);
  source.SetTransparent(true);
  source.SetAutoSizeHeightAdjust(5);
  source.SetFocusStyle(efsFrameBump);
  source.SetNonFocusBorders({efTopBorder});
  source.SetNonFocusTransparentFontColor(clRed);
  TwwEditFrame target(nullptr);
  // The source is still disabled, so only Transparent and Enabled carry over. The height
  // adjustment, style and borders keep the target's defaults, although the source has others.
  target.Assign(&source);
  EXPECT_TRUE(target.Transparent());
  EXPECT_FALSE(target.Enabled());
  EXPECT_EQ(target.AutoSizeHeightAdjust(), 0);
  EXPECT_EQ(target.FocusStyle(), efsFrameBox);
  EXPECT_EQ(target.NonFocusBorders(), TwwEditFrameEnabledSet{efBottomBorder});

  source.SetEnabled(true);
  target.Assign(&source);
  EXPECT_TRUE(target.Enabled());
  EXPECT_EQ(target.AutoSizeHeightAdjust(), 5);
  EXPECT_EQ(target.FocusStyle(), efsFrameBump);
  EXPECT_EQ(target.NonFocusBorders(), TwwEditFrameEnabledSet{efTopBorder});
  EXPECT_EQ(target.NonFocusTransparentFontColor(), clRed);
}

TEST_F(EditFrame, TransparencyRecreatesTheWindowOnlyUnderAClippingParent) {
  TwwEditFrame* frame = edit->Frame();
  frame->SetEnabled(true);
  form->Show();
  // The window must exist before the styles are changed, since recreation only concerns an edit
  // that already has one.
  edit->HandleNeeded();
  // A parent with WS_CLIPCHILDREN does not paint beneath its children, which a see-through edit
  // relies on. With the style cleared there is nothing to recreate.
  form->SetStyleWord(GWL_STYLE, form->StyleWord(GWL_STYLE) & ~WS_CLIPCHILDREN);
  frame->SetTransparent(true);
  EXPECT_TRUE(frame->TransparentWindow());
  EXPECT_EQ(edit->recreations, 0);
  // Switched off again so that the next call is a real change. The count of 1 below covers all the
  // calls so far, so switching off asked for no recreation either.
  frame->SetTransparent(false);
  form->SetStyleWord(GWL_STYLE, form->StyleWord(GWL_STYLE) | WS_CLIPCHILDREN);
  frame->SetTransparent(true);
  EXPECT_EQ(edit->recreations, 1);
  frame->SetTransparent(true);
  EXPECT_EQ(edit->recreations, 1) << "no change, nothing to do";
}

TEST_F(EditFrame, ButtonEffectsSetTheButtonsLooksByName) {
  auto* speed = new TSpeedButton(form.get());
  speed->SetParent(form.get());
  TwwButtonEffects effects(edit, speed);
  effects.SetFlat(true);
  EXPECT_TRUE(speed->Flat());
  effects.SetFlat(false);
  EXPECT_FALSE(speed->Flat());
  effects.SetTransparent(true);
  EXPECT_TRUE(speed->Flat()) << "a button without Transparent takes only Flat";

  auto* look = new TLookButton(form.get());
  look->SetParent(form.get());
  TwwButtonEffects both(edit, look);
  both.SetTransparent(true);
  // Flat was never set on these effects; Transparent alone turns on both looks.
  EXPECT_TRUE(look->flat);
  EXPECT_TRUE(look->transparent);
  both.SetFlat(true);
  both.SetTransparent(false);
  EXPECT_TRUE(look->flat) << "still flat while Flat is on";
  EXPECT_TRUE(look->transparent) << "both take Flat or Transparent";
  // Making effects for an edit does not publish them on it, so the lookup finds none on this
  // class.
  EXPECT_EQ(GetButtonEffectsProp(edit), nullptr);
}

}  // namespace
