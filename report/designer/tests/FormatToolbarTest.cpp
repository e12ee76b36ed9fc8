// The format toolbar offscreen on a form with a top and a left dock: its controls as built, the
// font and alignments shown and read back, a bad size text, its hints in the stored language,
// the combos and font buttons swapping with the dock's orientation, and a descendant's own
// controls and language pass.
#include <gtest/gtest.h>

#include "platform/gui/Bitmap.h"
#include "platform/gui/ComboBox.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/ToolbarButton.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/DockFormTest.h"
#include "report/foundation/WindowUtils.h"

namespace {

// The docks and the bar are made anew for each case. The bar is owned by the form, so the pointers
// here are not deleted by the fixture.
class FormatToolbarTest : public DockFormTest {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    MakeForm();
    form_->SetBounds(50, 50, 900, 500);
    top_ = NewDock(ppdpTop);
    left_ = NewDock(ppdpLeft);
    bar_ = ppNewFormatToolbar<TppFormatToolbar>(form_.get());
    // The bar is docked at the top before the form is shown, so each case starts with the
    // horizontal layout, in which the combos are visible.
    bar_->SetDockedTo(top_);
    ShowForm();
  }

  TppDock97* left_ = nullptr;
  TppFormatToolbar* bar_ = nullptr;
};

TEST_F(FormatToolbarTest, BuildsItsControlsInOrder) {
  EXPECT_EQ(bar_->Caption(), "Format");
  TppFontComboBox* name = bar_->FontComboBox();
  TComboBox* size = bar_->FontSizeComboBox();
  EXPECT_EQ(name->Width(), 148);
  EXPECT_EQ(name->Text(), "Arial");
  EXPECT_EQ(size->Width(), 51);
  EXPECT_EQ(size->Style(), csDropDown);
  EXPECT_EQ(size->Text(), "10");
  EXPECT_EQ(size->Items()->CommaText(), "8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72");
  EXPECT_EQ(bar_->FontNameButton()->Kind(), 0);
  EXPECT_EQ(bar_->FontSizeButton()->Kind(), 1);

  // One row for each glyph button. The styles have groups 1 to 3 to themselves and may all be up,
  // so they toggle independently. The alignments share group 4 without AllowAllUp, so pressing one
  // releases the others and a pressed one stays down. Group 0 makes plain push buttons.
  struct TButtonCase {
    TppToolbarButton* Button;
    Integer Group;
    bool AllUp;
    bool Enabled;
    const char* Hint;
    const char* Glyph;
  };
  const TButtonCase cases[] = {
      {bar_->BoldButton(), 1, true, true, "Bold", "PPBOLD"},
      {bar_->ItalicButton(), 2, true, true, "Italic", "PPITALIC"},
      {bar_->UnderlineButton(), 3, true, true, "Underline", "PPUNDERLINE"},
      {bar_->AlignLeftButton(), 4, false, true, "Left Justify", "PPALIGNLEFT"},
      {bar_->CenterButton(), 4, false, true, "Center", "PPALIGNCENTER"},
      {bar_->AlignRightButton(), 4, false, true, "Right Justify", "PPALIGNRIGHT"},
      {bar_->JustifyButton(), 4, false, false, "Justify", "PPFULLJUSTIFY"},
      {bar_->BringToFrontButton(), 0, false, true, "Bring to Front", "PPBRINGTOFRONT"},
      {bar_->SendToBackButton(), 0, false, true, "Send to Back", "PPSENDTOBACK"},
  };
  for (const TButtonCase& c : cases) {
    SCOPED_TRACE(c.Hint);
    EXPECT_EQ(c.Button->GroupIndex(), c.Group);
    EXPECT_EQ(c.Button->AllowAllUp(), c.AllUp);
    EXPECT_EQ(c.Button->Enabled(), c.Enabled);
    EXPECT_EQ(c.Button->Hint(), c.Hint);
    // No button is down as built, not even in the alignment group: that rule takes hold only once
    // one of its buttons has been pressed.
    EXPECT_FALSE(c.Button->Down());
    EXPECT_EQ(c.Button->Owner(), form_.get());
    EXPECT_EQ(c.Button->Parent(), bar_);
    const std::unique_ptr<TBitmap> glyph = ppLoadBitmap(c.Glyph);
    ASSERT_NE(glyph, nullptr);
    // Both images are converted to one format first, because QImage takes images of different
    // formats as unequal even when they look the same.
    EXPECT_EQ(c.Button->Glyph()->Image().convertToFormat(QImage::Format_RGB32),
              glyph->Image().convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_EQ(bar_->TextColorButton()->Kind(), 0);
  EXPECT_EQ(bar_->HighlightColorButton()->Kind(), 3);
  EXPECT_FALSE(bar_->TextColorButton()->PaletteEnabled());
  EXPECT_FALSE(bar_->HighlightColorButton()->PaletteEnabled());

  // Controls in their order: the two combos, the two font buttons, a separator, the styles, ...
  const std::vector<TControl*>& order = bar_->OrderList();
  // Fifteen controls and four separators: two combos, two font buttons, three styles, four
  // alignments, two colours and two stacking buttons, with separators at 4, 8, 13 and 16. The
  // fatal check keeps the indexes below within the list.
  ASSERT_EQ(order.size(), 19u);
  EXPECT_EQ(order[0], name);
  EXPECT_EQ(order[1], size);
  EXPECT_EQ(order[2], bar_->FontNameButton());
  EXPECT_EQ(order[3], bar_->FontSizeButton());
  EXPECT_NE(dynamic_cast<TppToolbarSep97*>(order[4]), nullptr);
  EXPECT_EQ(order[5], bar_->BoldButton());
  EXPECT_NE(dynamic_cast<TppToolbarSep97*>(order[8]), nullptr);
  EXPECT_EQ(order[12], bar_->JustifyButton());
  EXPECT_NE(dynamic_cast<TppToolbarSep97*>(order[13]), nullptr);
  EXPECT_EQ(order[14], bar_->TextColorButton());
  EXPECT_EQ(order[15], bar_->HighlightColorButton());
  EXPECT_NE(dynamic_cast<TppToolbarSep97*>(order[16]), nullptr);
  EXPECT_EQ(order[17], bar_->BringToFrontButton());
  EXPECT_EQ(order[18], bar_->SendToBackButton());

  // Hints put back by the language pass.
  bar_->FontComboBox()->SetHint("x");
  // The texts are spoiled first, so finding the right ones afterwards proves that the pass wrote
  // them again and that they are not left over from building.
  bar_->FontSizeButton()->SetHint("x");
  bar_->SendToBackButton()->SetHint("x");
  bar_->SetCaption("x");
  bar_->SetLanguageIndex(0);
  EXPECT_EQ(bar_->Caption(), "Format");
  EXPECT_EQ(bar_->FontComboBox()->Hint(), "Font");
  EXPECT_EQ(bar_->FontNameButton()->Hint(), "Font");
  EXPECT_EQ(bar_->FontSizeButton()->Hint(), "Font Size");
  EXPECT_EQ(bar_->FontSizeComboBox()->Hint(), "Font Size");
  EXPECT_EQ(bar_->SendToBackButton()->Hint(), "Send to Back");
}

// SetFont spreads a font over the controls, and GetFont puts one together from their present
// state. Changes made to the controls in between must therefore show up in the result.
TEST_F(FormatToolbarTest, ShowsAFontAndBuildsItBack) {
  TFont font;
  font.SetName("Times New Roman");
  font.SetSize(12);
  font.SetStyle({fsBold});
  font.SetColor(clRed);
  bar_->SetFont(&font);
  EXPECT_EQ(bar_->FontComboBox()->Text(), "Times New Roman");
  EXPECT_EQ(bar_->FontSizeComboBox()->Text(), "12");
  EXPECT_TRUE(bar_->BoldButton()->Down());
  EXPECT_FALSE(bar_->ItalicButton()->Down());
  EXPECT_FALSE(bar_->UnderlineButton()->Down());
  // Both are output parameters that GetPaletteColor fills, so they need no starting value.
  TColor color;
  bool clear;
  bar_->TextColorButton()->GetPaletteColor(color, clear);
  EXPECT_EQ(color, clRed);
  EXPECT_FALSE(clear);

  // The colour comes from the pair the button shows, which a click on its face applies.
  bar_->TextColorButton()->SetColor(clBlue, false);
  // Bold is still down from SetFont, so pressing Italic adds to it and the style read back holds
  // both.
  bar_->ItalicButton()->SetDown(true);
  bar_->FontSizeComboBox()->SetText("14");
  TFont* result = bar_->GetFont();
  EXPECT_EQ(result->Name(), "Times New Roman");
  EXPECT_EQ(result->Size(), 14);
  EXPECT_EQ(result->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(result->Color(), clBlue);
  // The bar hands out the same font object on every call here, so a result kept by a caller
  // changes with the next successful GetFont.
  EXPECT_EQ(bar_->GetFont(), result);

  // The text is converted only when the font is asked for, so setting it raises nothing and
  // GetFont does. The earlier result must keep its 14 points.
  bar_->FontSizeComboBox()->SetText("1x");
  try {
    bar_->GetFont();
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1x' is not a valid integer value");
  }
  EXPECT_EQ(result->Size(), 14);

  // The colour and the clear flag are kept side by side: yellow can be read back even though clear
  // is set.
  bar_->SetHighlightColor(clYellow, true);
  bar_->HighlightColorButton()->GetPaletteColor(color, clear);
  EXPECT_EQ(color, clYellow);
  EXPECT_TRUE(clear);
}

TEST_F(FormatToolbarTest, AlignmentsPressTheirButtons) {
  struct TCase {
    TAlignment Alignment;
    TppToolbarButton* Down;
  };
  // Left comes last, after another alignment has been pressed, so reading it back needs a real
  // change of the buttons.
  const TCase cases[] = {{taRightJustify, bar_->AlignRightButton()},
                         {taCenter, bar_->CenterButton()},
                         {taLeftJustify, bar_->AlignLeftButton()}};
  for (const TCase& c : cases) {
    bar_->SetAlignment(c.Alignment);
    EXPECT_TRUE(c.Down->Down());
    EXPECT_EQ(bar_->GetAlignment(), c.Alignment);
  }

  struct TTextCase {
    TppTextAlignment Alignment;
    TppToolbarButton* Down;
    TAlignment Read;
  };
  // TAlignment has no value for full justification, so with the Justify button down GetAlignment
  // answers taLeftJustify. Callers cannot tell the two apart from that answer alone.
  const TTextCase textCases[] = {{taFullJustified, bar_->JustifyButton(), taLeftJustify},
                                 {taCentered, bar_->CenterButton(), taCenter},
                                 {taRightJustified, bar_->AlignRightButton(), taRightJustify},
                                 {taLeftJustified, bar_->AlignLeftButton(), taLeftJustify}};
  for (const TTextCase& c : textCases) {
    // Justify is built disabled, yet setting the alignment from code still presses it. All four
    // buttons are checked each time, so one that stayed down from the round before would fail.
    bar_->SetTextAlignment(c.Alignment);
    for (TppToolbarButton* button :
         {bar_->AlignLeftButton(), bar_->CenterButton(), bar_->AlignRightButton(), bar_->JustifyButton()})
      EXPECT_EQ(button->Down(), button == c.Down);
    EXPECT_EQ(bar_->GetAlignment(), c.Read);
  }
}

TEST_F(FormatToolbarTest, ASideDockShowsTheFontButtonsInsteadOfTheCombos) {
  // A combo and its button are never expected together: the argument tells whether the combos are
  // visible, and the buttons must be the opposite.
  auto shows = [&](bool combos) {
    EXPECT_EQ(bar_->FontComboBox()->Visible(), combos);
    EXPECT_EQ(bar_->FontSizeComboBox()->Visible(), combos);
    EXPECT_EQ(bar_->FontNameButton()->Visible(), !combos);
    EXPECT_EQ(bar_->FontSizeButton()->Visible(), !combos);
  };
  shows(true);
  bar_->SetDockedTo(left_);
  // The messages are pumped after each docking, so a layout change that was posted is done before
  // the controls are looked at.
  TestKit::ProcessMessages();
  shows(false);
  // On the side the bar stands upright, which leaves no room across for a combo 148 pixels wide.
  EXPECT_GT(bar_->Height(), bar_->Width());
  // Going back to the top checks that the swap works in both directions and is not done just once.
  bar_->SetDockedTo(top_);
  TestKit::ProcessMessages();
  shows(true);
}

// A descendant replaces the controls and adds to the language pass, as another designer's
// format bar does.
class TOwnFormatBar : public TppCustomFormatToolbar {
 public:
  using TppCustomFormatToolbar::TppCustomFormatToolbar;
  // Must start as null, since LanguageChanged tests it and may run before the button has been
  // added.
  TppToolbarButton* Extra = nullptr;
  int Passes = 0;
  // The base controls come first, so Extra is added behind them. The language pass is then run
  // once more, because an earlier one could not give a hint to a button that did not exist yet. A
  // base constructor would not reach this override, so it has to be called on the finished object.
  void CreateControls() override {
    TppCustomFormatToolbar::CreateControls();
    Extra = AddButton("PPBOLD", 7, true);
    LanguageChanged();
  }
  // The base sets the texts of its own controls first, and the descendant adds only those it
  // brought along.
  void LanguageChanged() override {
    TppCustomFormatToolbar::LanguageChanged();
    ++Passes;
    if (Extra) Extra->SetHint("Extra");
  }
};

TEST_F(FormatToolbarTest, ADescendantBuildsItsOwnControls) {
  auto* bar = ppNewFormatToolbar<TOwnFormatBar>(form_.get());
  ASSERT_NE(bar->Extra, nullptr);
  EXPECT_EQ(bar->Extra->Parent(), bar);
  EXPECT_EQ(bar->Extra->Hint(), "Extra");
  // Building the bar takes two passes, one of them the call at the end of the descendant's
  // CreateControls. Setting the language index adds exactly one more.
  EXPECT_EQ(bar->Passes, 2);
  bar->SetLanguageIndex(1);
  EXPECT_EQ(bar->Passes, 3);
  EXPECT_EQ(bar->LanguageIndex(), 1);
  EXPECT_EQ(bar->Caption(), "Format");
  // Extra and sixteen entries from the base class, so a TppCustomFormatToolbar by itself has fewer
  // than the nineteen that TppFormatToolbar shows.
  EXPECT_EQ(bar->OrderList().size(), 17u);
}

}  // namespace
