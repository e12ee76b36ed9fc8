// The rich-text editor's layout offscreen: the tool bar closed up over its hidden buttons, the
// bars, ruler and edit stacked by the form's resize, buttons that are not flat, the control's
// user buttons borrowed while the editor shows, and the form scaled for its pixels per inch.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/RichEditForm.h"
#include "controls/composite/RichEditRuler.h"
#include "controls/composite/TrackIcon.h"
#include "controls/composite/tests/RichEditFormFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/Exceptions.h"

namespace {

// An edit that refuses to be placed while Fail is set, as a failing layout would.
class TResizeFailingRichEdit : public TwwCustomRichEdit {
  KOVAR_CLASS(TResizeFailingRichEdit, TwwCustomRichEdit)
  explicit TResizeFailingRichEdit(TComponent* AOwner) : TwwCustomRichEdit(AOwner) {}
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override {
    // Being placed again at the same bounds is let through even while Fail is set, so just a real
    // move or change of size throws.
    const bool changes = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
    if (Fail && changes) throw Exception("no room for the edit");
    TwwCustomRichEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  }
  // The flag belongs to the class, so it reaches every instance and not just the one a test
  // created. It also outlives a test and has to be switched off again.
  static inline bool Fail = false;
};

// Receiver for the edit's OnCreateDialog event. It can give the new editor form another
// pixels-per-inch value, and it notes the form's size at that moment for comparison with the size
// once shown.
class EditorLayoutHooks : public TObject {
 public:
  void Created(TForm* Form) {
    // Zero leaves the form's own value alone. The size is read after this call and still counts as
    // the unscaled one, so the scaling is expected to happen later, between this event and the
    // moment the form is shown.
    if (PixelsPerInch) Form->SetPixelsPerInch(PixelsPerInch);
    WidthBefore = Form->Width();
    HeightBefore = Form->Height();
  }
  Integer PixelsPerInch = 0;
  Integer WidthBefore = 0, HeightBefore = 0;
};

// Adds Open to the common set-up: it runs the editor modally on edit_, and the test's checks run
// inside that call, while the form and its controls exist. Options, user buttons and events must
// therefore be set on edit_ before Open, and what the editor gives back is checked after it.
class RichEditFormLayoutTest : public RichEditFormFixture {
 protected:
  void SetUp() override {
    RichEditFormFixture::SetUp();
    InitializeCompositeLibrary();
    edit_->SetText("net pay");
  }
  // Opens the editor and lets Look see it; Cancel ends it.
  void Open(const std::function<void(TwwRichEditForm&)>& Look) {
    int shown = 0;
    TModalResponderScope scope([&](TModalRequest& r) {
      ASSERT_EQ(r.Kind, mkForm);
      auto* form = dynamic_cast<TwwRichEditForm*>(r.Subject);
      ASSERT_NE(form, nullptr);
      // Counted after the two assertions, so a modal request of the wrong kind also fails the
      // check on shown below.
      ++shown;
      Look(*form);
      form->SetModalResult(mrCancel);
    });
    edit_->ExecuteEditor();
    EXPECT_EQ(shown, 1) << "the editor appeared";
  }
  // Collects the positions into one vector, so that a single comparison covers the whole row and a
  // failure prints all of it.
  static std::vector<Integer> Lefts(std::initializer_list<TControl*> Controls) {
    std::vector<Integer> lefts;
    for (TControl* c : Controls) lefts.push_back(c->Left());
    return lefts;
  }
};

TEST_F(RichEditFormLayoutTest, TheToolBarClosesUpOverHiddenButtons) {
  struct Case {
    const char* name;
    bool print;
    // Bevel1, Find, ToolbarBevel1, Cut, Copy, Paste, Bevel2, Undo, Redo, UserButtonBevel
    std::vector<Integer> lefts;
  };
  // Buttons are 23 wide, a bevel starts 3 after the button before it, and the next button 5 after
  // the bevel: Find at 104 gives 104 + 23 + 3 = 130, then Cut at 135. Hiding Print moves every
  // entry left by one button, 99 - 23 = 76.
  const Case cases[] = {
      {"print shown", true, {99, 104, 130, 135, 158, 181, 207, 212, 235, 261}},
      {"print hidden", false, {76, 81, 107, 112, 135, 158, 184, 189, 212, 238}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwwRichEditOptions options = edit_->EditorOptions();
    // Both branches are needed because the options are stored back on the same edit, and the
    // second round starts with what the first one set.
    if (c.print) options.Include(reoShowPrint);
    else options.Exclude(reoShowPrint);
    edit_->SetEditorOptions(options);
    Open([&](TwwRichEditForm& f) {
      EXPECT_FALSE(f.SpellButton->Visible());
      EXPECT_EQ(Lefts({f.Bevel1, f.FindButton, f.ToolbarBevel1, f.CutButton, f.CopyButton, f.PasteButton, f.Bevel2,
                       f.UndoButton, f.RedoButton, f.UserButtonBevel}),
                c.lefts);
      // The bevel takes its place in the row even though it is hidden when there are no user
      // buttons.
      EXPECT_FALSE(f.UserButtonBevel->Visible());
    });
  }
}

TEST_F(RichEditFormLayoutTest, TheBarsRulerAndEditStackFromTheTop) {
  Open([&](TwwRichEditForm& f) {
    // An assertion, because the positions below are sums that include this height: 56 + 25 = 81
    // for the edit.
    ASSERT_EQ(f.Ruler->Height(), 25);
    EXPECT_EQ(f.ToolBarBevel->Top(), 0);
    EXPECT_EQ(f.Toolbar->Top(), 2);
    EXPECT_EQ(f.FormatBarBevel->Top(), 26);
    EXPECT_EQ(f.FormatBar->Top(), 28);
    EXPECT_EQ(f.RulerBevel->Top(), 54);
    EXPECT_EQ(f.Ruler->Top(), 56);
    EXPECT_EQ(f.RichEdit1->Top(), 81);
    EXPECT_EQ(f.RichEdit1->Width(), f.Width() - 8);
    EXPECT_EQ(f.Ruler->Width(), f.Width() - 8);
    EXPECT_EQ(f.RichEdit1->Top() + f.RichEdit1->Height(), f.ClientHeight() - f.StatusBar->Height());
    EXPECT_EQ(f.StatusBar->Panel(0)->Width(), f.Width() - 90);
    // The marker's limit is half its width short of the area's right edge, so its middle can reach
    // the edge.
    EXPECT_EQ(f.Ruler->RightMarker()->MaxValue(), f.Ruler->Area().Right - f.Ruler->RightMarker()->Width() / 2);

    // Hiding the tool bar and the status bar moves everything up and lets the edit grow.
    f.ViewClick(f.Toolbar1);
    f.ViewClick(f.StatusBar1);
    EXPECT_FALSE(f.ToolBarBevel->Visible());
    EXPECT_EQ(f.FormatBar->Top(), 2);
    EXPECT_EQ(f.Ruler->Top(), 30);
    // The tool bar took 2 for its bevel and 24 for itself, so the edit rises from 81 to 55.
    EXPECT_EQ(f.RichEdit1->Top(), 55);
    EXPECT_EQ(f.RichEdit1->Top() + f.RichEdit1->Height(), f.ClientHeight());

    // A wider form: edit, ruler and first status panel follow.
    f.SetWidth(f.Width() + 100);
    EXPECT_EQ(f.RichEdit1->Width(), f.Width() - 8);
    EXPECT_EQ(f.Ruler->Width(), f.Width() - 8);
    EXPECT_EQ(f.StatusBar->Panel(0)->Width(), f.Width() - 90);
  });
}

TEST_F(RichEditFormLayoutTest, ButtonsThatAreNotFlatSitLowerInTallerBars) {
  TwwRichEditOptions options = edit_->EditorOptions();
  options.Exclude(reoFlatButtons);
  edit_->SetEditorOptions(options);
  Open([&](TwwRichEditForm& f) {
    EXPECT_EQ(f.Toolbar->Height(), 28);
    EXPECT_EQ(f.FormatBar->Height(), 28);
    EXPECT_EQ(f.NewButton->Top(), 2);
    EXPECT_EQ(f.UndoButton->Top(), 2);
    EXPECT_EQ(f.BoldButton->Top(), 2);
    EXPECT_FALSE(f.NewButton->Flat());
    EXPECT_FALSE(f.BoldButton->Flat());
    EXPECT_FALSE(f.Bevel1->Visible());
    EXPECT_FALSE(f.Bevel2->Visible());
    // Each bar or ruler has 2 pixels of bevel above it. The sum is 87, against 81 with flat
    // buttons, whose bars are 24 and 26 high.
    EXPECT_EQ(f.RichEdit1->Top(), (28 + 2) + (28 + 2) + (25 + 2));
  });
}

TEST_F(RichEditFormLayoutTest, TheControlsUserButtonsShowOnTheToolBarWhileTheEditorShows) {
  auto* one = new TSpeedButton(form_.get());
  one->SetParent(form_.get());
  one->SetBounds(420, 10, 30, 20);
  // One button starts hidden and the other visible, to show that the editor displays both
  // regardless.
  one->SetVisible(false);
  auto* two = new TSpeedButton(form_.get());
  two->SetParent(form_.get());
  two->SetBounds(420, 40, 26, 20);
  edit_->SetUserSpeedButton1(one);
  edit_->SetUserSpeedButton2(two);
  Open([&](TwwRichEditForm& f) {
    for (TSpeedButton* b : {one, two}) {
      EXPECT_EQ(b->Parent(), f.Toolbar);
      EXPECT_TRUE(b->Visible());
      EXPECT_TRUE(b->Flat());
      EXPECT_EQ(b->Top(), f.UndoButton->Top());
      EXPECT_EQ(b->Height(), f.UndoButton->Height());
    }
    EXPECT_EQ(one->Left(), f.UndoButton->Left() + 32);
    // The second button follows directly after the first, using the first one's own width of 30
    // and not a fixed step.
    EXPECT_EQ(two->Left(), one->Left() + one->Width());
    EXPECT_TRUE(f.UserButtonBevel->Visible());
  });
  // After the editor closes, both are back on their old parent. The second was visible when it was
  // lent and still comes back hidden.
  for (TSpeedButton* b : {one, two}) {
    EXPECT_EQ(b->Parent(), form_.get());
    EXPECT_FALSE(b->Visible()) << "given back hidden";
  }
  // The tool bar changed position and height, so the full rectangles are compared: 420 + 30 = 450
  // and 10 + 20 = 30.
  EXPECT_EQ(one->BoundsRect(), (TRect{420, 10, 450, 30}));
  EXPECT_EQ(two->BoundsRect(), (TRect{420, 40, 446, 60}));

  // Only the second: it takes the first one's place.
  edit_->SetUserSpeedButton1(nullptr);
  Open([&](TwwRichEditForm& f) { EXPECT_EQ(two->Left(), f.UndoButton->Left() + 32); });
}

TEST_F(RichEditFormLayoutTest, TheFormAndItsStatusPanelsScaleWithItsPixelsPerInch) {
  EditorLayoutHooks hooks;
  hooks.PixelsPerInch = 120;
  // The event keeps the address of hooks, so the object must live until Open has returned.
  edit_->OnCreateDialog = TwwOnRichEditDlgEvent(&hooks, &EditorLayoutHooks::Created);
  Open([&](TwwRichEditForm& f) {
    // The multiplication has to come first: in whole numbers 120 / 96 alone would be 1 and the
    // scaling would vanish.
    EXPECT_EQ(f.Width(), hooks.WidthBefore * 120 / 96);
    EXPECT_EQ(f.Height(), hooks.HeightBefore * 120 / 96);
    EXPECT_EQ(f.StatusBar->Panel(1)->Width(), 40);
    EXPECT_EQ(f.StatusBar->Panel(2)->Width(), 40);
    EXPECT_EQ(f.StatusBar->Panel(3)->Width(), 22);
    // The margin of 90 scales too, to 112.5, cut to 112.
    EXPECT_EQ(f.StatusBar->Panel(0)->Width(), f.Width() - 90 * 120 / 96);
  });
}

TEST_F(RichEditFormLayoutTest, MainMenuIconsShowOnlyWhenAsked) {
  for (bool icons : {false, true}) {
    SCOPED_TRACE(icons ? "with icons" : "without");
    TwwRichEditOptions options = edit_->EditorOptions();
    if (icons) options.Include(reoShowMainMenuIcons);
    else options.Exclude(reoShowMainMenuIcons);
    edit_->SetEditorOptions(options);
    Open([&](TwwRichEditForm& f) {
      ASSERT_NE(f.ImageList1, nullptr);
      // The image list exists in both rounds. The option decides whether the menu is connected to
      // it, and the Cut item follows its menu.
      EXPECT_EQ(f.MainMenu1->Images(), icons ? f.ImageList1 : nullptr);
      EXPECT_EQ(f.Cut1->GetImageList(), icons ? f.ImageList1 : nullptr);
      // The index must be valid even without icons, since the picture is fetched from the list
      // directly below.
      ASSERT_GE(f.Cut1->ImageIndex(), 0);
      ASSERT_LT(f.Cut1->ImageIndex(), f.ImageList1->Count());
      EXPECT_NE(f.Cut1->ImageIndex(), f.Copy1->ImageIndex());
      // A picture: something drawn on a transparent ground.
      TBitmap picture;
      f.ImageList1->GetBitmap(f.Cut1->ImageIndex(), &picture);
      EXPECT_EQ(picture.Width(), 16);
      bool drawn = false;
      // Both loops also test drawn, so the search ends at the first navy pixel.
      for (int y = 0; y < 16 && !drawn; ++y)
        for (int x = 0; x < 16 && !drawn; ++x) drawn = picture.Canvas()->Pixel(x, y) == clNavy;
      EXPECT_TRUE(drawn);
    });
  }
}

TEST_F(RichEditFormLayoutTest, AFailedResizeIsReportedAndTheEditorGoesOn) {
  auto* failing = new TResizeFailingRichEdit(form_.get());
  failing->SetParent(form_.get());
  failing->SetBounds(10, 10, 400, 300);
  failing->SetText("net pay");
  std::vector<String> messages;
  int shown = 0;
  // Open is not used here because its responder accepts nothing but forms. This one is entered a
  // second time, for the error message, while it is still busy with the editor form.
  TModalResponderScope scope([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      messages.push_back(r.Text);
      return;
    }
    auto* f = dynamic_cast<TwwRichEditForm*>(r.Subject);
    ASSERT_NE(f, nullptr);
    ++shown;
    // The flag is set just around this one resize, so the editor's first layout succeeds and the
    // failure comes from the widening.
    TResizeFailingRichEdit::Fail = true;
    f->SetWidth(f->Width() + 40);
    TResizeFailingRichEdit::Fail = false;
    // The exception's own text does not reach the user. The resize catches it and shows one fixed
    // message instead.
    EXPECT_EQ(messages, std::vector<String>{"Error in resize"});
    // With the flag off, a further resize must lay the edit out fully and add no second message,
    // which shows that the failure left nothing stuck.
    f->SetWidth(f->Width() + 40);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(f->RichEdit1->Width(), f->Width() - 8);
    f->SetModalResult(mrCancel);
  });
  failing->ExecuteEditor();
  TResizeFailingRichEdit::Fail = false;
  EXPECT_EQ(shown, 1);
}

}  // namespace
