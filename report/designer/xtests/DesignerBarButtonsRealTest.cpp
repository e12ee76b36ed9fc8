// Every button of the designer window's Align, Size, Nudge and Format bars clicked once with the
// real pointer on a prepared selection of three labels, each click's effect on the labels worked
// out by hand; then the Draw bar's colour buttons and the Standard bar's clipboard and preview
// buttons. The Format bar stands in the left dock, where its font name and size buttons show;
// a memo takes the Justify button, which labels leave disabled.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Clipboard.h"
#include "platform/gui/Colors.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Memo.h"
#include "report/engine/Report.h"
#include "report/engine/Shape.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

// The labels' places in the detail band (its top is 40 + 16 = 56 on the workspace).
struct TPlace {
  const char* Name;
  Integer Left, Top, Width, Height;
};
constexpr TPlace kPlaces[] = {{"lblA", 100, 8, 60, 16}, {"lblB", 20, 30, 40, 20}, {"lblC", 240, 50, 80, 12}};

class DesignerBarButtonsRealTest : public DesignerWindowRealBench {
 protected:
  DesignerBarButtonsRealTest() : DesignerWindowRealBench("kovar-designerbarbuttonsreal") {}

  void SetUp() override {
    DesignerWindowRealBench::SetUp();
    if (IsSkipped()) return;
    report_->FindBand(ppBandKindNo::Header)->SetSpHeight(40);
    detail_ = report_->FindBand(ppBandKindNo::Detail);
    detail_->SetSpHeight(100);
    for (const TPlace& p : kPlaces) AddLabelTo(detail_, p.Name, p.Left, p.Top, p.Width, p.Height);
    memo_ = new TppMemo(&owner_);
    memo_->SetName("mmoNotes");
    memo_->SetUserName("mmoNotes");
    memo_->SetBand(detail_);
    memo_->SetSpBounds(400, 8, 120, 40);
    MakeWindow(900, 700);
    for (const char* bar : {"Align", "Size", "Nudge", "Standard", "Draw"}) Named<TppToolbar>(bar)->SetVisible(true);
    Named<TppFormatToolbar>("Format")->SetDockedTo(Named<TppDock97>("dckDesignLeft"));
  }
  TppLabel* A() const { return Label("lblA"); }
  TppLabel* B() const { return Label("lblB"); }
  TppLabel* C() const { return Label("lblC"); }
  TppLabel* Label(const char* aName) const { return dynamic_cast<TppLabel*>(owner_.FindComponent(aName)); }
  // The labels back at their places, plain 10-point Times New Roman in black, left-justified and
  // transparent; then the row's own change, if any, and the selection as listed, in that order.
  void Prepare(const std::vector<TppComponent*>& aSelection, const std::function<void()>& aBefore = {}) {
    window_->Design().ClearSelection(false);
    TFont plain;
    plain.SetName("Times New Roman");
    plain.SetSize(10);
    plain.SetColor(clBlack);
    for (const TPlace& p : kPlaces) {
      TppLabel* label = Label(p.Name);
      // The font first: a new font sets a label's height.
      label->SetFont(&plain);
      label->SetSpBounds(p.Left, p.Top, p.Width, p.Height);
      label->SetTextAlignment(taLeftJustified);
      label->SetTransparent(true);
    }
    memo_->SetTextAlignment(taLeftJustified);
    if (aBefore) aBefore();
    for (TppComponent* component : aSelection) window_->Design().AddToSelection(component);
  }
  static bool Lefts(std::initializer_list<std::pair<TppLabel*, Integer>> aLefts) {
    for (const auto& [label, left] : aLefts)
      if (label->spLeft() != left) return false;
    return true;
  }
  static bool Tops(std::initializer_list<std::pair<TppLabel*, Integer>> aTops) {
    for (const auto& [label, top] : aTops)
      if (label->spTop() != top) return false;
    return true;
  }
  // The labels' bounds, for a failure's message.
  std::string Places() const {
    std::string text;
    for (const TPlace& p : kPlaces) {
      const TppLabel* l = Label(p.Name);
      text += std::string(p.Name) + " " + std::to_string(l->spLeft()) + "," + std::to_string(l->spTop()) + " " +
              std::to_string(l->spWidth()) + "x" + std::to_string(l->spHeight()) + "; ";
    }
    return text;
  }
  bool All(const std::function<bool(TppLabel*)>& aTest) const { return aTest(A()) && aTest(B()) && aTest(C()); }

  TppBand* detail_ = nullptr;
  TppMemo* memo_ = nullptr;
};

TEST_F(DesignerBarButtonsRealTest, EachButtonOfTheAlignSizeNudgeAndFormatBarsActsOnTheSelection) {
  ASSERT_TRUE(ShowActive(window_.get()));
  auto* align = Named<TppActionToolbar>("Align");
  auto* size = Named<TppActionToolbar>("Size");
  auto* nudge = Named<TppActionToolbar>("Nudge");
  auto* format = Named<TppFormatToolbar>("Format");
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(align) && OnScreen(size) && OnScreen(nudge) && OnScreen(format); }));
  ASSERT_TRUE(format->FontNameButton()->Visible()) << "upright, the bar shows its font buttons";
  // What an earlier pick left in the font buttons and the highlight button.
  TFont picked;
  picked.SetName("Courier New");
  picked.SetSize(14);
  format->FontNameButton()->SetFont(&picked);
  format->FontSizeButton()->SetFont(&picked);
  format->HighlightColorButton()->SetColor(clYellow, false);
  // The font buttons first ask the printer's font dialog when there is a printer: cancelled,
  // the button keeps its font.
  const TPrintDialogResponder previous = SetPrintDialogResponder([](TPrintDialogRequest&) { return false; });

  TppLabel* const a = A();
  TppLabel* const b = B();
  TppLabel* const c = C();
  // Centred in the band as a group: the three span 20 to 320.
  const Integer across = (detail_->GetSpWidth() - 300) / 2 - 20;
  const std::vector<TppComponent*> all{a, b, c};
  const struct {
    const char* What;
    TControl* Button;
    std::vector<TppComponent*> Selection;
    std::function<bool()> Done;
    std::function<void()> Before;
  } rows[] = {
      // Aligned to the first selected, A: left 100, centre 130, right 160; top 8, middle 16, bottom 24.
      {"Align Left", align->Button(0), all, [&] { return Lefts({{b, 100}, {c, 100}}); }, {}},
      {"Align Vertical Centers", align->Button(1), all, [&] { return Lefts({{b, 110}, {c, 90}}); }, {}},
      {"Align Right", align->Button(2), all, [&] { return Lefts({{b, 120}, {c, 80}}); }, {}},
      {"Align Top", align->Button(3), all, [&] { return Tops({{b, 8}, {c, 8}}); }, {}},
      {"Align Horizontal Centers", align->Button(4), all, [&] { return Tops({{b, 6}, {c, 10}}); }, {}},
      {"Align Bottom", align->Button(5), all, [&] { return Tops({{b, 4}, {c, 12}}); }, {}},
      // Lefts 20, 100, 240: the middle one steps (240 - 20) div 2 = 110 from 20.
      {"Space Horizontally", align->Button(6), all, [&] { return Lefts({{a, 130}, {b, 20}, {c, 240}}); }, {}},
      // Tops 8, 30, 50: the middle one steps (50 - 8) div 2 = 21 from 8.
      {"Space Vertically", align->Button(7), all, [&] { return Tops({{a, 8}, {b, 29}, {c, 50}}); }, {}},
      {"Center Horizontally", align->Button(8), all,
       [&] { return Lefts({{a, 100 + across}, {b, 20 + across}, {c, 240 + across}}); }, {}},
      // The group spans 8 to 62, 54 high: (100 - 54) div 2 = 23 puts its top at 23.
      {"Center Vertically", align->Button(9), all, [&] { return Tops({{a, 23}, {b, 45}, {c, 65}}); }, {}},
      // Widths 60, 40, 80; heights 16, 20, 12.
      {"Shrink Width", size->Button(0), all, [&] { return All([](TppLabel* l) { return l->spWidth() == 40; }); }, {}},
      {"Grow Width", size->Button(1), all, [&] { return All([](TppLabel* l) { return l->spWidth() == 80; }); }, {}},
      {"Shrink Height", size->Button(2), all, [&] { return All([](TppLabel* l) { return l->spHeight() == 12; }); }, {}},
      {"Grow Height", size->Button(3), all, [&] { return All([](TppLabel* l) { return l->spHeight() == 20; }); }, {}},
      {"Nudge Up", nudge->Button(0), {a}, [&] { return Tops({{a, 7}}); }, {}},
      {"Nudge Down", nudge->Button(1), {a}, [&] { return Tops({{a, 9}}); }, {}},
      {"Nudge Left", nudge->Button(2), {a}, [&] { return Lefts({{a, 99}}); }, {}},
      {"Nudge Right", nudge->Button(3), {a}, [&] { return Lefts({{a, 101}}); }, {}},
      {"Font Name", format->FontNameButton(), {a, b},
       [&] { return a->Font()->Name() == "Courier New" && b->Font()->Name() == "Courier New"; }, {}},
      {"Font Size", format->FontSizeButton(), {a}, [&] { return a->Font()->Size() == 14; }, {}},
      {"Bold", format->BoldButton(), {a}, [&] { return a->Font()->Style().Contains(fsBold); }, {}},
      {"Italic", format->ItalicButton(), {a}, [&] { return a->Font()->Style().Contains(fsItalic); }, {}},
      {"Underline", format->UnderlineButton(), {a}, [&] { return a->Font()->Style().Contains(fsUnderline); }, {}},
      {"Center", format->CenterButton(), {a}, [&] { return a->TextAlignment() == taCentered; }, {}},
      {"Right Justify", format->AlignRightButton(), {a}, [&] { return a->TextAlignment() == taRightJustified; }, {}},
      {"Justify", format->JustifyButton(), {memo_}, [&] { return memo_->TextAlignment() == taFullJustified; }, {}},
      // The button shows the first selected text's colour, and its face gives it to them all.
      {"Font Color", format->TextColorButton(), {c, a}, [&] { return a->Font()->Color() == clRed; },
       [&] {
         TFont red;
         red.Assign(c->Font());
         red.SetColor(clRed);
         c->SetFont(&red);
       }},
      {"Highlight Color", format->HighlightColorButton(), {a},
       [&] { return a->Color() == clYellow && !a->Transparent(); }, {}},
      {"Bring to Front", format->BringToFrontButton(), {b},
       [&] { return detail_->GetObject(detail_->GetObjectCount() - 1) == b; }, {}},
      {"Send to Back", format->SendToBackButton(), {c}, [&] { return detail_->GetObject(0) == c; }, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    ASSERT_NE(row.Button, nullptr);
    ASSERT_TRUE(row.Button->Visible());
    Prepare(row.Selection, row.Before);
    ASSERT_FALSE(row.Done()) << "already so before the click: " << Places();
    ASSERT_TRUE(row.Button->Enabled()) << "a disabled button lets the press through to its bar";
    // Left of the middle: a colour button's arrow is at its right.
    ASSERT_TRUE(Click(ScreenPointOf(row.Button, 7, row.Button->Height() / 2)));
    EXPECT_TRUE(WaitUntil(row.Done, 5000)) << Places();
  }
  // Left-justified is where each row starts: it is taken back from Center.
  Prepare({});
  a->SetTextAlignment(taCentered);
  window_->Design().AddToSelection(a);
  ASSERT_TRUE(Click(ScreenPointOf(format->AlignLeftButton(), 7, 11)));
  EXPECT_TRUE(WaitUntil([&] { return a->TextAlignment() == taLeftJustified; }, 5000)) << "Align Left";
  SetPrintDialogResponder(previous);
}

// The Draw bar's colour buttons give the shown colour, that of the first selected shape, to the
// other shapes; the Standard bar's clipboard buttons copy, paste and cut, and its preview button
// turns to the preview page.
TEST_F(DesignerBarButtonsRealTest, TheDrawBarsColourButtonsAndTheStandardBarsClipboardAndPreviewButtonsAct) {
  const struct {
    const char* Name;
    TColor Fill, Line;
  } shapes[] = {{"shpGreen", clGreen, clNavy}, {"shpPlain", clWhite, clBlack}};
  std::vector<TppShape*> made;
  for (const auto& s : shapes) {
    auto* shape = new TppShape(&owner_);
    shape->SetName(s.Name);
    shape->SetUserName(s.Name);
    shape->SetBand(detail_);
    shape->SetSpBounds(560 + 60 * static_cast<Integer>(made.size()), 8, 40, 40);
    shape->SetFillColor(s.Fill, false);
    shape->SetForeColor(s.Line, false);
    made.push_back(shape);
  }
  TppShape* const green = made[0];
  TppShape* const plain = made[1];
  ASSERT_TRUE(ShowActive(window_.get()));
  auto* draw = Named<TppDrawToolbar>("Draw");
  auto* standard = Named<TppStandardToolbar>("Standard");
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(draw) && OnScreen(standard); }));
  const auto fillOf = [](TppShape* aShape) {
    TColor color = clNone;
    bool clear = true;
    aShape->GetFillColor(color, clear);
    return clear ? clNone : color;
  };
  const auto lineOf = [](TppShape* aShape) {
    TColor color = clNone;
    bool clear = true;
    aShape->GetForeColor(color, clear);
    return color;
  };
  const auto clickAndWait = [&](TControl* aButton, const std::function<bool()>& aDone, const char* aWhat) {
    SCOPED_TRACE(aWhat);
    ASSERT_TRUE(aButton->Enabled());
    ASSERT_TRUE(Click(ScreenPointOf(aButton, 7, aButton->Height() / 2)));
    EXPECT_TRUE(WaitUntil(aDone, 5000));
  };
  window_->Design().ClearSelection(false);
  window_->Design().AddToSelection(green);
  window_->Design().AddToSelection(plain);
  clickAndWait(draw->FillColorButton(), [&] { return fillOf(plain) == clGreen; }, "Fill Color");
  clickAndWait(draw->LineColorButton(), [&] { return lineOf(plain) == clNavy; }, "Line Color");

  TppLabel* const a = A();
  Prepare({a});
  Clipboard()->Clear();
  clickAndWait(standard->CopyButton, [&] { return Clipboard()->HasFormat(ppPPDataClipboardFormat()); }, "Copy");
  const int before = owner_.ComponentCount();
  // The copy lands 8 pixels on from the label, as the new selection.
  clickAndWait(standard->PasteButton, [&] { return owner_.ComponentCount() == before + 1; }, "Paste");
  ASSERT_EQ(window_->Design().Selection().size(), 1u);
  TppComponent* pasted = window_->Design().Selection().front();
  EXPECT_NE(pasted, a);
  EXPECT_EQ(pasted->spLeft(), 108);
  EXPECT_EQ(pasted->spTop(), 16);
  clickAndWait(standard->CutButton, [&] { return owner_.ComponentCount() == before; }, "Cut");
  EXPECT_TRUE(window_->Design().Selection().empty());
  Clipboard()->Clear();
  clickAndWait(standard->PrintPreviewButton, [&] { return window_->pgcDesigner->ActivePage() == window_->tshPreview; },
               "Print Preview");
}

}  // namespace
