// The family's other two buttons on an owner that, like the lookup combo, is a plain edit with
// the family's panel: the lookup button's press (focus first, nothing when the focus does not
// arrive, the list's row taken before closing) and how each twin paints.
#include <gtest/gtest.h>

#include "controls/composite/tests/ComboTestSupport.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"

namespace {

class TComboPlainEditOwner : public TCustomEdit, public TComboButtonHost {
  KOVAR_CLASS(TComboPlainEditOwner, TCustomEdit)

  TComboPlainEditOwner(TComponent* AOwner, TSpeedButton* (*MakeButton)(TComponent*)) : TCustomEdit(AOwner) {
    CreateComboButton(this, MakeButton(this));
    effects_ = std::make_unique<TwwComboButtonEffects>(this, button_);
  }
  ~TComboPlainEditOwner() override {
    effects_.reset();
    delete button_;
    button_ = nullptr;
  }

  TwwComboButtonStyle Style = cbsDownArrow;
  bool FacePaints = true;   // DrawButton takes the face (paints nothing here)
  bool OpensOnEnter = false;
  bool Open = false;
  int Opens = 0, Faces = 0, RowsTaken = 0;
  std::vector<bool> Closes;

  TWinControl* ButtonHostControl() override { return this; }
  TwwButtonEffects* HostButtonEffects() const override { return effects_.get(); }
  TBitmap* GetButtonGlyphHandle() override { return nullptr; }
  bool ButtonHostFocused() override { return Focused(); }
  bool ButtonHostTransparent() override { return false; }
  bool ButtonHostSingleBorder() override { return BorderStyle() == bsSingle; }
  TwwComboButtonStyle ButtonHostStyle() const override { return Style; }
  void DrawButton(TCanvas*, const TRect&, TButtonState, const TControlState&, bool& DefaultPaint) override {
    ++Faces;
    if (FacePaints) DefaultPaint = false;
  }
  bool ButtonHostDroppedDown() override { return Open; }
  void ButtonHostDropDown() override {
    Open = true;
    ++Opens;
  }
  void ButtonHostCloseUp(bool Accept) override {
    Open = false;
    Closes.push_back(Accept);
  }
  void ButtonHostBeforePressCloses() override { ++RowsTaken; }
  TwwComboButtonEffects* Effects() const { return effects_.get(); }

 protected:
  void DoEnter() override {
    TCustomEdit::DoEnter();
    if (OpensOnEnter) ButtonHostDropDown();
  }

 private:
  std::unique_ptr<TwwComboButtonEffects> effects_;
};

template <class Button>
TSpeedButton* MakeComboButton(TComponent* Owner) {
  return new Button(Owner);
}

struct ComboFocusKeeper : TObject {
  TWinControl* Control = nullptr;
  void Exit(TObject*) { Control->SetFocus(); }
};

class ComboButtonOwnersTest : public ComboFixture {
 protected:
  TComboPlainEditOwner* NewOwner(TSpeedButton* (*MakeButton)(TComponent*)) {
    auto* owner = new TComboPlainEditOwner(form.get(), MakeButton);
    owner->SetParent(form.get());
    owner->SetBounds(10, 10, 120, 24);
    LayoutComboButton(owner, owner->BtnControl(), owner->Button(), owner->BorderStyle(), false);
    return owner;
  }
  // The button painted on a red panel: the colour of its bottom-right corner.
  static TColor CornerOf(TComboPlainEditOwner* Owner) {
    QImage panel(Owner->BtnControl()->Width(), Owner->BtnControl()->Height(), QImage::Format_RGB32);
    panel.fill(Qt::red);
    Owner->Button()->PaintOn(panel);
    return PixelToColor(panel.pixel(Owner->Button()->Width() - 1, Owner->Button()->Height() - 1));
  }
};

TEST_F(ComboButtonOwnersTest, TheLookupButtonFocusesOpensAndClosesTakingTheRow) {
  auto* owner = NewOwner(&MakeComboButton<TwwComboButton>);
  form->Show();
  other->SetFocus();
  TestKit::Click(owner->Button());
  EXPECT_TRUE(owner->Focused());
  EXPECT_EQ(owner->Opens, 1);
  TestKit::Click(owner->Button());
  EXPECT_EQ(owner->RowsTaken, 1);
  EXPECT_EQ(owner->Closes, std::vector<bool>{true});
  EXPECT_FALSE(owner->Open);
}

TEST_F(ComboButtonOwnersTest, ThePressStopsWhenTheFocusDoesNotArriveOrFocusingOpened) {
  auto* owner = NewOwner(&MakeComboButton<TwwComboButton>);
  form->Show();
  ComboFocusKeeper keeper;
  keeper.Control = other;
  other->SetFocus();
  other->OnExit = TNotifyEvent(&keeper, &ComboFocusKeeper::Exit);
  TestKit::MouseDown(owner->Button(), 5, 5);
  TestKit::MouseUp(owner->Button(), 5, 5);
  EXPECT_TRUE(other->Focused());
  EXPECT_EQ(owner->Opens, 0) << "the focus never arrived";
  EXPECT_EQ(owner->Button()->State(), bsUp) << "not even pressed";
  other->OnExit = nullptr;

  owner->OpensOnEnter = true;
  TestKit::Click(owner->Button());
  EXPECT_EQ(owner->Opens, 1) << "opened by the focus, not toggled again";
  EXPECT_TRUE(owner->Open);
  EXPECT_TRUE(owner->Closes.empty());
}

TEST_F(ComboButtonOwnersTest, TheTwinsDifferInTheEdgeAndInWhatTransparentSkips) {
  for (bool date : {false, true}) {
    auto* owner = NewOwner(date ? &MakeComboButton<TwwDateComboButton> : &MakeComboButton<TwwComboButton>);
    const TColor raised = ColorToRGB(cl3DDkShadow);
    // The face painted by the owner: only the date button adds its edge.
    EXPECT_EQ(CornerOf(owner) == raised, date) << date;
    // Left to the speed button: both add the edge.
    owner->FacePaints = false;
    EXPECT_EQ(CornerOf(owner), raised) << date;
    // Transparent: the lookup button skips the owner's face for every style, the date button only
    // for the arrow.
    owner->Effects()->SetTransparent(true);
    owner->Style = cbsEllipsis;
    owner->Faces = 0;
    CornerOf(owner);
    EXPECT_EQ(owner->Faces, date ? 1 : 0) << date;
    owner->Style = cbsDownArrow;
    owner->Faces = 0;
    CornerOf(owner);
    EXPECT_EQ(owner->Faces, 0) << date;
    delete owner;
  }
}

}  // namespace
