// The designer's fixed toolbars offscreen on a form with a top dock: the button bars' pictures,
// hints, tags, separators and clicks, the standard bar's printer picture, the draw bar's
// disabled palettes, the edit bar's controls for each selection, and the toolbar pictures.
#include <gtest/gtest.h>

#include <set>

#include "platform/gui/Bitmap.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Panel.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/pictures/ToolbarGlyphs.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/DockFormTest.h"
#include "report/foundation/Glyphs.h"
#include "report/foundation/WindowUtils.h"

namespace {

// Docks each toolbar on a test form and compares its controls with tables written out here, then
// clicks buttons or switches the edit control to see the bar respond. Bars are docked before the
// form is shown and checked afterwards. Pictures are compared by SamePicture, which loads the
// named one and converts both to RGB32, so a difference in pixel format alone does not count; a
// picture that is missing on either side makes it answer false. The last test looks at the
// registered pictures themselves, without a form.
bool SamePicture(TBitmap* aGlyph, const String& aName) {
  std::unique_ptr<TBitmap> expected = ppLoadBitmap(aName);
  if (!expected || !aGlyph) return false;
  return aGlyph->Image().convertToFormat(QImage::Format_RGB32) ==
         expected->Image().convertToFormat(QImage::Format_RGB32);
}

// Stands in for the designer as the receiver of a bar's action event. Action starts at -1 because
// 0 is a real action, that of the first button.
struct ActionRecorder : TObject {
  TObject* Sender = nullptr;
  int Action = -1;
  int Calls = 0;
  // Keeps the sender and action of the latest call and counts all calls, so a click that fires
  // twice shows up.
  void Act(TObject* aSender, Byte aAction) { Sender = aSender, Action = aAction, ++Calls; }
};

class DesignerToolbarsTest : public DockFormTest {
 protected:
  // The form must exist before the dock is made on it, and Dock relies on top_ being set.
  void SetUp() override {
    EnsureGuiApplication();
    MakeForm();
    form_->SetBounds(50, 50, 900, 300);
    top_ = NewDock(ppdpTop);
  }
  // Returns the bar with its own type, so that a bar can be created and docked within a table
  // entry or an initialization.
  template <class T>
  T* Dock(T* aBar) {
    aBar->SetDockedTo(top_);
    return aBar;
  }
};

TEST_F(DesignerToolbarsTest, ButtonBarsFollowTheirTables) {
  struct TBar {
    TppActionToolbar* Bar;
    const char* Caption;
    std::vector<std::pair<const char*, const char*>> Buttons;  // glyph, hint
    // Button indexes counted from 0, each followed by a separator. {2, 5, 7} puts one after the
    // third, sixth and eighth button, so the align bar has 10 + 3 = 13 controls in its order list.
    std::set<int> SeparatorsAfter;
  };
  const TBar bars[] = {
      {Dock(new TppAlignToolbar(form_.get())), "Align or Space",
       {{"PPALIGNLEFTEDGES", "Align Left"}, {"PPALIGNVERTICALCENTERS", "Align Middle"},
        {"PPALIGNRIGHTEDGES", "Align Right"}, {"PPALIGNTOPEDGES", "Align Top"},
        {"PPALIGNHORIZONTALCENTERS", "Align Center"}, {"PPALIGNBOTTOMEDGES", "Align Bottom"},
        {"PPSPACEHORIZONTALLY", "Space Horizontally"}, {"PPSPACEVERTICALLY", "Space Vertically"},
        {"PPCENTERHORIZONTALLY", "Center Horizontally in Band"}, {"PPCENTERVERTICALLY", "Center Vertically in Band"}},
       {2, 5, 7}},
      {Dock(new TppSizeToolbar(form_.get())), "Size",
       {{"PPSHRINKWIDTH", "Shrink Width to Smallest"}, {"PPGROWWIDTH", "Grow Width to Largest"},
        {"PPSHRINKHEIGHT", "Shrink Height to Smallest"}, {"PPGROWHEIGHT", "Grow Height to Largest"}},
       {1}},
      {Dock(new TppNudgeToolbar(form_.get())), "Nudge",
       {{"PPNUDGEUP", "Nudge Up"}, {"PPNUDGEDOWN", "Nudge Down"}, {"PPNUDGELEFT", "Nudge Left"},
        {"PPNUDGERIGHT", "Nudge Right"}},
       {1}},
  };
  ShowForm();
  for (const TBar& bar : bars) {
    SCOPED_TRACE(bar.Caption);
    EXPECT_EQ(bar.Bar->Caption(), bar.Caption);
    // Stops the test when the counts differ, since the loop below uses the bar's index on the
    // expected table.
    ASSERT_EQ(bar.Bar->ButtonCount(), static_cast<Integer>(bar.Buttons.size()));
    // The order: each button, then a separator where listed.
    const std::vector<TControl*>& order = bar.Bar->OrderList();
    ASSERT_EQ(order.size(), bar.Buttons.size() + bar.SeparatorsAfter.size());
    // Runs over buttons and separators together, so it gets ahead of i by one for each separator
    // passed: in the align bar button 3 is at position 4.
    size_t at = 0;
    for (int i = 0; i < bar.Bar->ButtonCount(); ++i) {
      TppToolbarButton* button = bar.Bar->Button(i);
      EXPECT_EQ(order[at++], button);
      if (bar.SeparatorsAfter.count(i)) {
        EXPECT_NE(dynamic_cast<TppToolbarSep97*>(order[at++]), nullptr) << i;
      }
      // The tag equals the button's index, which is also the action number a click is expected to
      // report.
      EXPECT_EQ(button->Tag(), i);
      // These buttons have no owner, unlike those of the standard bar, which belong to the form.
      EXPECT_EQ(button->Owner(), nullptr);
      EXPECT_EQ(button->Hint(), bar.Buttons[static_cast<size_t>(i)].second);
      EXPECT_TRUE(SamePicture(button->Glyph(), bar.Buttons[static_cast<size_t>(i)].first)) << i;
      // Spoils the hint on purpose. The check after SetLanguageIndex would otherwise pass even if
      // that call set nothing.
      button->SetHint("changed");
    }
    // An index just past the last button answers null.
    EXPECT_EQ(bar.Bar->Button(bar.Bar->ButtonCount()), nullptr);

    // A click as the user makes it.
    ActionRecorder recorder;
    bar.Bar->OnAction = TppToolbarActionEvent(&recorder, &ActionRecorder::Act);
    TppToolbarButton* last = bar.Bar->Button(bar.Bar->ButtonCount() - 1);
    TestKit::Click(last);
    EXPECT_EQ(recorder.Calls, 1);
    EXPECT_EQ(recorder.Sender, last);
    EXPECT_EQ(recorder.Action, bar.Bar->ButtonCount() - 1);
    EXPECT_EQ(bar.Bar->LastAction(), bar.Bar->ButtonCount() - 1);
    // Without a handler a click must still update LastAction, while the recorder's count stays at
    // 1. Clearing the event also keeps the bar from holding on to the recorder, which ends with
    // this pass of the loop.
    bar.Bar->OnAction = nullptr;
    TestKit::Click(bar.Bar->Button(1));
    EXPECT_EQ(bar.Bar->LastAction(), 1);
    EXPECT_EQ(recorder.Calls, 1);

    bar.Bar->SetLanguageIndex(0);
    for (int i = 0; i < bar.Bar->ButtonCount(); ++i)
      EXPECT_EQ(bar.Bar->Button(i)->Hint(), bar.Buttons[static_cast<size_t>(i)].second);
  }
}

TEST_F(DesignerToolbarsTest, StandardBarHasItsButtonsAndThePrinterPicture) {
  auto* bar = Dock(new TppStandardToolbar(form_.get()));
  ShowForm();
  EXPECT_EQ(bar->Caption(), "Standard");
  // The print button has no picture name here because its picture comes from TppPrinterIcon; it is
  // compared on its own after the loop.
  const struct {
    TppToolbarButton* Button;
    const char* Glyph;
    const char* Hint;
  } buttons[] = {{bar->NewButton, "PPNEW", "New"},
                 {bar->OpenButton, "PPOPEN", "Open"},
                 {bar->SaveButton, "PPSAVE", "Save"},
                 {bar->PageSetupButton, "PPPAGESETUP", "Page Setup"},
                 {bar->PrintButton, nullptr, "Print"},
                 {bar->PrintPreviewButton, "PPPRINTPREVIEW", "Print Preview"},
                 {bar->CutButton, "PPCUT", "Cut"},
                 {bar->CopyButton, "PPCOPY", "Copy"},
                 {bar->PasteButton, "PPPASTE", "Paste"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.Hint);
    EXPECT_EQ(b.Button->Hint(), b.Hint);
    EXPECT_EQ(b.Button->Owner(), form_.get());
    if (b.Glyph) {
      EXPECT_TRUE(SamePicture(b.Button->Glyph(), b.Glyph));
    }
  }
  std::unique_ptr<TBitmap> printer = TppMetaBitmap::CreateBitmap<TppPrinterIcon>();
  EXPECT_EQ(bar->PrintButton->Glyph()->Image().convertToFormat(QImage::Format_RGB32),
            printer->Image().convertToFormat(QImage::Format_RGB32));
  const std::vector<TControl*>& order = bar->OrderList();
  // Nine buttons and two separators. New, Open and Save take positions 0 to 2, the file separator
  // 3, the next three buttons 4 to 6 and the print separator 7, which leaves Cut, Copy and Paste
  // at 8 to 10.
  ASSERT_EQ(order.size(), 11u);
  EXPECT_EQ(order[3], bar->FileSeparator);
  EXPECT_EQ(order[7], bar->PrintSeparator);
  EXPECT_EQ(order[10], bar->PasteButton);
}

TEST_F(DesignerToolbarsTest, DrawBarStartsWithItsPalettesDisabled) {
  auto* bar = Dock(new TppDrawToolbar(form_.get()));
  ShowForm();
  EXPECT_EQ(bar->Caption(), "Draw");
  EXPECT_EQ(bar->FillColorButton()->Kind(), 2);
  EXPECT_EQ(bar->LineColorButton()->Kind(), 1);
  EXPECT_EQ(bar->LineThicknessButton()->Hint(), "Line Thickness");
  EXPECT_EQ(bar->LineStyleButton()->Hint(), "Line Style");
  EXPECT_FALSE(bar->FillColorButton()->Hint().empty());
  // The list names the common base class, so that the different kinds of button can be checked in
  // one loop. Nothing is selected yet, and no palette may be usable.
  for (TppCustomPaletteButton* button : std::initializer_list<TppCustomPaletteButton*>{
           bar->FillColorButton(), bar->LineColorButton(), bar->LineThicknessButton(), bar->LineStyleButton()})
    EXPECT_FALSE(button->PaletteEnabled());
  const std::vector<TControl*>& order = bar->OrderList();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], bar->FillColorButton());
  EXPECT_EQ(order[3], bar->LineStyleButton());
}

TEST_F(DesignerToolbarsTest, EditBarShowsTheControlOfTheSelection) {
  auto* bar = Dock(new TppEditToolbar(form_.get()));
  ShowForm();
  EXPECT_EQ(bar->Caption(), "Edit");
  EXPECT_EQ(bar->OrderList().front(), bar->FirstComboBox());
  EXPECT_EQ(bar->Panel()->Width(), 200);
  EXPECT_EQ(bar->Panel()->Height(), bar->Edit()->Height());
  EXPECT_EQ(bar->Edit()->Width(), 200);
  EXPECT_EQ(bar->PanelComboBox()->Width(), 200);
  EXPECT_EQ(bar->FirstComboBox()->Width(), 150);
  EXPECT_EQ(bar->FirstComboBox()->Style(), csDropDownList);
  EXPECT_EQ(bar->PanelComboBox()->DropDownCount(), 10);
  // Before any selection the bar looks as it does for a null argument: only the edit is visible,
  // in the colour of the form's face.
  EXPECT_EQ(bar->Edit()->Color(), clBtnFace);
  EXPECT_TRUE(bar->Edit()->Visible());
  EXPECT_FALSE(bar->PanelComboBox()->Visible());
  EXPECT_FALSE(bar->FirstComboBox()->Visible());

  struct TCase {
    TControl* Argument;
    bool Edit, EditEnabled;
    TColor EditColor;
    bool PanelCombo, FirstCombo;
  };
  // The order matters. Choosing a combo box hides the edit but leaves its enabled state and colour
  // alone, so the first combo box is expected with an enabled edit before the null case and with a
  // disabled one after it. Choosing the first combo box shows the panel's combo box too.
  const TCase cases[] = {
      {bar->Edit(), true, true, clWindow, false, false},
      {bar->PanelComboBox(), false, true, clWindow, true, false},
      {bar->FirstComboBox(), false, true, clWindow, true, true},
      {nullptr, true, false, clBtnFace, false, false},
      {bar->FirstComboBox(), false, false, clBtnFace, true, true},
  };
  // Gives the edit a text, so that the null case can show that it is cleared.
  bar->Edit()->SetText("Label1");
  for (const TCase& c : cases) {
    bar->ShowEditControl(c.Argument);
    EXPECT_EQ(bar->Edit()->Visible(), c.Edit);
    EXPECT_EQ(bar->Edit()->Enabled(), c.EditEnabled);
    EXPECT_EQ(bar->Edit()->Color(), c.EditColor);
    EXPECT_EQ(bar->PanelComboBox()->Visible(), c.PanelCombo);
    EXPECT_EQ(bar->FirstComboBox()->Visible(), c.FirstCombo);
    if (!c.Argument) {
      EXPECT_EQ(bar->Edit()->Text(), "");
    }
  }
}

TEST(ToolbarGlyphs, EveryPictureIsRegisteredAndDrawn) {
  EnsureGuiApplication();
  const std::vector<String>& names = ppToolbarGlyphNames();
  ASSERT_EQ(names.size(), 37u);
  // Holds the raw pixels of each picture. Equal pictures fall together in a set, so its size
  // matches the number of names only if no two are alike.
  std::set<QByteArray> pictures;
  for (const String& name : names) {
    SCOPED_TRACE(name);
    std::unique_ptr<TBitmap> bitmap = ppLoadBitmap(name);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 16);
    EXPECT_EQ(bitmap->Height(), 16);
    const QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 15) & 0xFFFFFF, 0x808000u) << "olive at the lower left: the transparent colour";
    // The byte array makes its own copy of the pixels, so the entry stays valid after the image is
    // gone.
    pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
  }
  EXPECT_EQ(pictures.size(), names.size()) << "every picture its own";
  // Worked out by hand: the left edge line of "PPALIGNLEFTEDGES" at x = 1 from y = 1 to 14, and
  // the right edge line of "PPALIGNRIGHTEDGES" at x = 14.
  const QImage left = ppLoadBitmap("PPALIGNLEFTEDGES")->Image().convertToFormat(QImage::Format_RGB32);
  const QImage right = ppLoadBitmap("PPALIGNRIGHTEDGES")->Image().convertToFormat(QImage::Format_RGB32);
  for (int y = 1; y < 15; ++y) {
    EXPECT_EQ(left.pixel(1, y) & 0xFFFFFF, 0u) << y;
    EXPECT_EQ(right.pixel(14, y) & 0xFFFFFF, 0u) << y;
  }
  // Row 0 above the edge line is still background, which shows that the line starts at y = 1 and
  // does not run the full height.
  EXPECT_EQ(left.pixel(1, 0) & 0xFFFFFF, 0x808000u);
  EXPECT_EQ(left.pixel(3, 2) & 0xFFFFFF, 0u) << "the upper block's frame starts at x = 3";
  EXPECT_EQ(left.pixel(4, 3) & 0xFFFFFF, 0x000080u) << "navy inside";
}

}  // namespace
