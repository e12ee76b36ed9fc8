// The Align, Size and Nudge commands on the designer's selection, with the pixel positions
// worked out by hand, and the Format and Draw toolbars' actions.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <utility>
#include <vector>

#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/window/SelectionCommands.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/DBText.h"
#include "report/engine/Field.h"
#include "report/engine/Line.h"
#include "report/engine/Memo.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Shape.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// Drives the align, size, spacing and nudge commands on small hand-placed selections and compares
// the resulting places with literal pixel values, then presses the toolbar controls that change a
// selection's look or content. A typical test opens the window, adds components to the header,
// detail or footer band, selects them in a chosen order and runs a command by its kind number or
// through a toolbar. The order matters: align commands take the first selected component as the
// fixed one. Results are read back from the component's band-relative position, from its control
// on the workspace and from the toolbars, which must follow the selection.
class SelectionCommandsTest : public DesignerWindowBench {
 protected:
  // The cast yields null both when no component has this name and when it is of another class, so
  // one null check covers both.
  TppFormatToolbar* Format() { return dynamic_cast<TppFormatToolbar*>(window_->FindComponent("Format")); }
  TppDrawToolbar* Draw() { return dynamic_cast<TppDrawToolbar*>(window_->FindComponent("Draw")); }
};

// The defaulted comparison covers all four members, so a single EXPECT_EQ checks position and size
// together.
struct TPlace {
  Integer Left, Top, Width, Height;
  friend bool operator==(const TPlace&, const TPlace&) = default;
};
// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TPlace; without it a failed comparison would print the struct as raw bytes.
void PrintTo(const TPlace& p, std::ostream* os) {
  *os << "(" << p.Left << ", " << p.Top << ", " << p.Width << " x " << p.Height << ")";
}
// Left and top are relative to the component's band, not to the workspace: a label at top 20 in a
// band that starts at 56 gives 20 here while its design control stands at 76.
TPlace PlaceOf(TppComponent* aComponent) {
  return {aComponent->spLeft(), aComponent->spTop(), aComponent->spWidth(), aComponent->spHeight()};
}

// A table of cases run in one window. Expected edges follow from the first entry: for Align Right
// the first ends at 50 + 30 = 80, so the 41 wide one goes to 80 - 41 = 39; for Align Bottom the
// first ends at 4 + 15 = 19, so the 9 high one goes to 10.
TEST_F(SelectionCommandsTest, AlignAndSizeMoveTheOthersToTheFirstSelected) {
  struct Case {
    const char* What;
    // The numbers of the align and size commands overlap: 0 is Align Left or, with Size set,
    // Shrink Width to Smallest.
    Integer Kind;
    bool Size;
    // Both lists run in selection order and must have the same length, as one index reads them
    // both.
    std::vector<TPlace> Before, After;
  };
  // Lefts and tops within the header band (top 0, 40 high).
  const std::vector<Case> cases{
      {"Align Left: the first stays", 0, false,
       {{10, 4, 40, 16}, {30, 10, 40, 16}, {55, 20, 20, 10}},
       {{10, 4, 40, 16}, {10, 10, 40, 16}, {10, 20, 20, 10}}},
      // Centre 10 + 30 div 2 = 25; 25 - 41 div 2 = 5.
      {"Align Middle: div toward zero", 1, false, {{10, 4, 30, 16}, {60, 10, 41, 16}}, {{10, 4, 30, 16}, {5, 10, 41, 16}}},
      {"Align Right", 2, false, {{50, 4, 30, 16}, {90, 10, 41, 16}}, {{50, 4, 30, 16}, {39, 10, 41, 16}}},
      {"Align Top", 3, false, {{10, 4, 30, 16}, {60, 10, 41, 16}}, {{10, 4, 30, 16}, {60, 4, 41, 16}}},
      // Middle 4 + 15 div 2 = 11; 11 - 9 div 2 = 7.
      {"Align Center", 4, false, {{10, 4, 30, 15}, {60, 20, 41, 9}}, {{10, 4, 30, 15}, {60, 7, 41, 9}}},
      {"Align Bottom", 5, false, {{10, 4, 30, 15}, {60, 20, 41, 9}}, {{10, 4, 30, 15}, {60, 10, 41, 9}}},
      // Combined 10..81 wide 71; band 0..?: offset = (band width - 71) div 2 - 10, checked below.
      // Combined top 4, height 22: offset (40 - 22) div 2 + 0 - 4 = 5.
      {"Center Vertically in Band: one offset for all", 9, false,
       {{10, 4, 30, 16}, {60, 10, 21, 16}},
       {{10, 9, 30, 16}, {60, 15, 21, 16}}},
      {"Shrink Width to Smallest", 0, true, {{10, 4, 40, 16}, {60, 10, 70, 20}}, {{10, 4, 40, 16}, {60, 10, 40, 20}}},
      {"Grow Width to Largest", 1, true, {{10, 4, 40, 16}, {60, 10, 70, 20}}, {{10, 4, 70, 16}, {60, 10, 70, 20}}},
      {"Shrink Height to Smallest", 2, true, {{10, 4, 40, 16}, {60, 10, 70, 20}}, {{10, 4, 40, 16}, {60, 10, 70, 16}}},
      {"Grow Height to Largest", 3, true, {{10, 4, 40, 16}, {60, 10, 70, 20}}, {{10, 4, 40, 20}, {60, 10, 70, 20}}},
  };
  // The window stays open over all the cases, so each case has to remove what it added.
  TppDesignerWindow* w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<TppComponent*> components;
    for (std::size_t i = 0; i < c.Before.size(); ++i) {
      const TPlace& p = c.Before[i];
      // Names start over at Label1 in each case, after the previous case's labels have been
      // deleted at the end of the loop.
      const String name = "Label" + IntToStr(static_cast<Integer>(i + 1));
      components.push_back(Add(header_, name.c_str(), p.Left, p.Top, p.Width, p.Height));
    }
    // The first entry of the table is selected first, which makes it the one the align commands
    // leave in place.
    Select(components);
    if (c.Size)
      w->Design().SizeSelection(c.Kind);
    else
      w->Design().AlignSelection(c.Kind);
    for (std::size_t i = 0; i < components.size(); ++i) {
      EXPECT_EQ(PlaceOf(components[i]), c.After[i]) << i;
      EXPECT_EQ(components[i]->Band(), header_);
      // Horizontally the band adds no offset, so the control's left on the workspace must equal
      // the component's; this shows that the command moved the visible control too and not just
      // the stored position.
      EXPECT_EQ(components[i]->DesignControl()->Left(), c.After[i].Left) << i;
    }
    // The selection is emptied before the labels are deleted, so that it keeps no pointers to dead
    // components for the next case.
    w->Design().ClearSelection(false);
    for (TppComponent* component : components) delete component;
  }
}

// Kind 8 stands apart from the table because its result depends on the band's width, which is read
// at run time. A band 771 wide, for example, would give (771 - 71) / 2 - 10 = 340 and put the
// labels at 350 and 400, still 50 apart, with 350 pixels free on both sides.
TEST_F(SelectionCommandsTest, CenterHorizontallyInBandMovesTheWholeSelectionByOneOffset) {
  TppDesignerWindow* w = Open();
  TppLabel* one = Add(header_, "One", 10, 4, 30, 16);
  TppLabel* two = Add(header_, "Two", 60, 10, 21, 16);
  Select({one, two});
  // Combined 10..81, 71 wide.
  const Integer offset = (header_->GetSpWidth() - 71) / 2 - 10;
  w->Design().AlignSelection(8);
  EXPECT_EQ(one->spLeft(), 10 + offset);
  EXPECT_EQ(two->spLeft(), 60 + offset);
  EXPECT_EQ(one->spTop(), 4);
}

// Alignment works in workspace coordinates across bands. The other label is 16 high, so a bottom
// of 92 puts its top at 76; that lies past the detail band's top of 56, so the label changes band
// and its top there becomes 76 - 56 = 20.
TEST_F(SelectionCommandsTest, AlignBottomOverTheNextBandMovesTheComponentIntoIt) {
  TppDesignerWindow* w = Open();
  // In the detail band (top 56): bottom at 56 + 20 + 16 = 92.
  TppLabel* first = Add(detail_, "First", 10, 20, 40, 16);
  TppLabel* other = Add(header_, "Other", 60, 4, 40, 16);
  Select({first, other});
  w->Design().AlignSelection(5);
  EXPECT_EQ(other->Band(), detail_);
  EXPECT_EQ(PlaceOf(other), (TPlace{60, 20, 40, 16}));
  EXPECT_EQ(other->DesignControl()->Top(), 76);
  // Moving to another band must not drop the component from the selection.
  EXPECT_TRUE(w->Design().IsSelected(other));
}

TEST_F(SelectionCommandsTest, SpacingSortsByPositionAndKeepsTheOuterTwo) {
  TppDesignerWindow* w = Open();
  TppLabel* a = Add(header_, "A", 10, 4, 20, 16);
  TppLabel* b = Add(header_, "B", 50, 4, 20, 16);
  TppLabel* c = Add(header_, "C", 20, 4, 20, 16);
  // Two alone: nothing.
  Select({a, b});
  w->Design().AlignSelection(6);
  EXPECT_EQ(c->spLeft(), 20);
  // 10, 50, 20 in that order: sorted 10, 20, 50; step 40 div 2 = 20.
  Select({a, b, c});
  // The selection order plays no part here: C is selected last but lies between the other two by
  // position, so it is the one that moves, to 10 + 20 = 30, while B keeps its 50.
  w->Design().AlignSelection(6);
  EXPECT_EQ(a->spLeft(), 10);
  EXPECT_EQ(b->spLeft(), 50);
  EXPECT_EQ(c->spLeft(), 30);
}

// The spacing rule on its own: positions the designer cannot show (negative, or wider than
// eight digits) still sort as numbers, not as "%8d" texts, which would take -3 as the first
// and -12 as the last.
TEST(SpacedPositions, SortByValueAndStepBetweenTheOuterTwo) {
  const struct {
    // Spaced is in the order of Given, not sorted, so each result belongs to the position at the
    // same index. In the third case the span is 1000000099, half of it cut to 500000049, and -100
    // plus that gives 499999949 for the 5.
    std::vector<Integer> Given, Spaced;
  } cases[] = {
      {{10, 50, 20}, {10, 50, 30}},
      {{40, -3, -12}, {40, 14, -12}},  // -12 + 52 div 2
      {{-100, 999999999, 5}, {-100, 999999999, 499999949}},
      {{0, 7, 7, 21}, {0, 7, 14, 21}},  // equal positions keep their order
      {{5, 9}, {5, 9}},                 // two: nothing
      {{3, 3, 3}, {3, 3, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(ppSpacedPositions(c.Given), c.Spaced);
}

// The middle label's own top only decides that it sorts between the other two; where it lands
// comes from the outer ones, 4 + 56 = 60. Within the detail band that is 60 - 56 = 4.
TEST_F(SelectionCommandsTest, SpaceVerticallyMovesAComponentIntoTheBandUnderIt) {
  TppDesignerWindow* w = Open();
  // Workspace tops 4, 30 and 116 (footer top 112 + 4): step (116 - 4) div 2 = 56 puts the
  // middle one at 60, inside the detail band (top 56).
  TppLabel* top = Add(header_, "Top", 10, 4);
  TppLabel* middle = Add(header_, "Middle", 60, 20);
  TppLabel* bottom = Add(footer_, "Bottom", 110, 4);
  Select({top, middle, bottom});
  w->Design().AlignSelection(7);
  EXPECT_EQ(middle->Band(), detail_);
  EXPECT_EQ(middle->spTop(), 4);
  EXPECT_EQ(middle->DesignControl()->Top(), 60);
  EXPECT_EQ(top->spTop(), 4);
  EXPECT_EQ(bottom->Band(), footer_);
}

TEST_F(SelectionCommandsTest, EachNudgeMovesTheSelectionOnePixel) {
  TppDesignerWindow* w = Open();
  TppLabel* one = Add(header_, "One", 10, 10);
  TppLabel* two = Add(header_, "Two", 60, 20);
  Select({one, two});
  // Kinds 0 to 3 are up, down, left and right. The four moves cancel out, so both labels end where
  // they began.
  const struct {
    Integer Kind, Dx, Dy;
  } nudges[] = {{0, 0, -1}, {1, 0, 1}, {2, -1, 0}, {3, 1, 0}};
  for (const auto& n : nudges) {
    SCOPED_TRACE(n.Kind);
    // The places are read anew before each nudge because the moves build on one another. The 40 x
    // 16 expected below is the size Add gives when none is passed.
    const TPlace before1 = PlaceOf(one), before2 = PlaceOf(two);
    w->Design().NudgeSelection(n.Kind);
    EXPECT_EQ(PlaceOf(one), (TPlace{before1.Left + n.Dx, before1.Top + n.Dy, 40, 16}));
    EXPECT_EQ(PlaceOf(two), (TPlace{before2.Left + n.Dx, before2.Top + n.Dy, 40, 16}));
  }
  w->Design().ClearSelection(false);
  w->Design().NudgeSelection(3);  // nothing selected: nothing moves
  // Still 10 because the left and right nudges cancelled out and the last one had no selection to
  // act on.
  EXPECT_EQ(one->spLeft(), 10);
}

// The button indexes match the command kinds: 0 on Align is Align Left, 3 on Nudge is right, 1 on
// Size is Grow Width. One selection serves all three, so the second label goes from 30 to 10 and
// then to 11.
TEST_F(SelectionCommandsTest, TheAlignToolbarsButtonsRunTheirCommands) {
  TppDesignerWindow* w = Open();
  auto* align = dynamic_cast<TppActionToolbar*>(w->FindComponent("Align"));
  ASSERT_NE(align, nullptr);
  TppLabel* one = Add(header_, "One", 10, 4);
  TppLabel* two = Add(header_, "Two", 30, 10);
  Select({one, two});
  align->Button(0)->Click();
  EXPECT_EQ(two->spLeft(), 10);
  auto* nudge = dynamic_cast<TppActionToolbar*>(w->FindComponent("Nudge"));
  nudge->Button(3)->Click();
  EXPECT_EQ(two->spLeft(), 11);
  auto* size = dynamic_cast<TppActionToolbar*>(w->FindComponent("Size"));
  // Both labels are equally wide until now, so growing to the largest would show nothing without
  // this change.
  two->SetSpWidth(70);
  size->Button(1)->Click();
  EXPECT_EQ(one->spWidth(), 70);
}

TEST_F(SelectionCommandsTest, FormatActionsChangeTheSelectedTextComponentsOnly) {
  TppDesignerWindow* w = Open();
  TppLabel* label = Add(header_, "Label", 10, 4, 60, 16);
  auto* shape = Add<TppShape>(header_, "Shape", 90, 4, 40, 20);
  // Taken before any command runs, to show that a shape in the same selection keeps its font style
  // when the text component's changes.
  const TFontStyles shapeStyle = shape->Font()->Style();
  Select({label, shape});
  TppFormatToolbar* format = Format();
  ASSERT_NE(format, nullptr);

  // The button is down after the press, then clicks.
  format->BoldButton()->SetDown(true);
  format->BoldButton()->Click();
  EXPECT_TRUE(label->Font()->Style().Contains(fsBold));
  EXPECT_EQ(shape->Font()->Style(), shapeStyle);
  format->BoldButton()->SetDown(false);
  format->BoldButton()->Click();
  EXPECT_FALSE(label->Font()->Style().Contains(fsBold));

  // A size that is not a whole number changes nothing, is refused with a warning and the box
  // shows the size again.
  const Integer size = label->Font()->Size();
  format->FontSizeComboBox()->SetText("1x");
  {
    int warnings = 0;
    // The responder has to be in place before the call, since the warning is raised while
    // FontSizeChange runs. Each message box adds one, so a second warning would fail the test as
    // well as a missing one.
    TModalResponderScope answers([&](TModalRequest& r) { warnings += r.Kind == mkMessage; });
    w->ToolWindows().FontSizeChange(format->FontSizeComboBox());
    EXPECT_EQ(warnings, 1);
  }
  EXPECT_EQ(label->Font()->Size(), size);
  EXPECT_EQ(format->FontSizeComboBox()->Text(), IntToStr(size));
  format->FontSizeComboBox()->SetText("14");
  w->ToolWindows().FontSizeChange(format->FontSizeComboBox());
  EXPECT_EQ(label->Font()->Size(), 14);

  format->CenterButton()->Click();
  EXPECT_EQ(label->TextAlignment(), taCentered);
  format->AlignRightButton()->Click();
  EXPECT_EQ(label->TextAlignment(), taRightJustified);

  // Highlight "clear": the label becomes transparent.
  label->SetTransparent(false);
  // The second argument marks the choice as "clear". It wins over the colour passed with it:
  // yellow is given in both calls, but only the one with false makes the label opaque and colours
  // it.
  format->HighlightColorButton()->SetColor(clYellow, true);
  w->ToolWindows().HighlightColorChange(format->HighlightColorButton());
  EXPECT_TRUE(label->Transparent());
  format->HighlightColorButton()->SetColor(clYellow, false);
  w->ToolWindows().HighlightColorChange(format->HighlightColorButton());
  EXPECT_FALSE(label->Transparent());
  EXPECT_EQ(label->Color(), clYellow);
}

TEST_F(SelectionCommandsTest, DrawActionsChangeTheOtherComponents) {
  TppDesignerWindow* w = Open();
  TppLabel* label = Add(header_, "Label", 10, 4, 60, 16);
  auto* line = Add<TppLine>(header_, "Line", 90, 4, 60, 8);
  Select({label, line});
  TppDrawToolbar* draw = Draw();
  ASSERT_NE(draw, nullptr);
  // A line in the selection: the thickness palette is on and shows its weight.
  EXPECT_TRUE(draw->LineThicknessButton()->PaletteEnabled());
  EXPECT_FLOAT_EQ(draw->LineThicknessButton()->LineThickness(), line->Weight());
  draw->LineColorButton()->SetColor(clRed, false);
  w->ToolWindows().LineColorChange(draw->LineColorButton());
  EXPECT_EQ(line->Pen()->Color(), clRed);
  // The label is selected as well, but the line colour must not reach its text.
  EXPECT_NE(label->Font()->Color(), clRed);

  w->Design().ClearSelection(true);
  EXPECT_FALSE(draw->LineThicknessButton()->PaletteEnabled());
}

// The button depends on what is selected now: a memo turns it on, and a label selected afterwards
// must turn it off again.
TEST_F(SelectionCommandsTest, FullJustifyFollowsTheSelectedMemo) {
  TppDesignerWindow* w = Open();
  TppLabel* label = Add(header_, "Label", 10, 4, 60, 16);
  auto* memo = Add<TppMemo>(header_, "Memo", 90, 4, 60, 30);
  TppFormatToolbar* format = Format();
  Select({memo});
  EXPECT_TRUE(format->JustifyButton()->Enabled());
  Select({label});
  EXPECT_FALSE(format->JustifyButton()->Enabled());
  (void)w;
}

TEST_F(SelectionCommandsTest, BringToFrontAndSelectAll) {
  TppDesignerWindow* w = Open();
  TppLabel* one = Add(header_, "One", 10, 4);
  TppLabel* two = Add(header_, "Two", 20, 8);
  TppLabel* three = Add(footer_, "Three", 20, 8);
  Select({one});
  w->ToolWindows().EditBringToFrontClick(w);
  // Stacking order is the order of the band's objects: the last one is in front and the first at
  // the back.
  EXPECT_EQ(header_->GetObject(header_->GetObjectCount() - 1), one);
  w->ToolWindows().EditSendToBackClick(w);
  EXPECT_EQ(header_->GetObject(0), one);
  w->ToolWindows().EditSelectAllClick(w);
  // The comparison includes the order: the header's labels, with the one just sent to the back
  // first, and then the footer's.
  EXPECT_EQ(w->Design().Selection(), (std::vector<TppComponent*>{one, two, three}));
}

TEST_F(SelectionCommandsTest, TheEditBoxShowsALabelsCaptionAndTypingChangesItAtOnce) {
  TppDesignerWindow* w = Open();
  TppLabel* label = Add(header_, "Label", 10, 4, 60, 16);
  label->SetCaption("Total");
  label->SetAutoSize(true);
  auto* edit = dynamic_cast<TppEditToolbar*>(w->FindComponent("Edit"));
  ASSERT_NE(edit, nullptr);
  // Setting up the label may count as a change, so the flag is cleared here; what it says later
  // comes from selecting and typing alone.
  report_->SetModified(false);
  Select({label});
  EXPECT_TRUE(edit->Edit()->Visible());
  EXPECT_TRUE(edit->Edit()->Enabled());
  EXPECT_EQ(edit->Edit()->Text(), "Total");
  EXPECT_FALSE(report_->Modified());  // showing the caption is not typing
  // The label sizes itself to its caption, so its width before typing is kept to show that the
  // longer text widened it.
  const Integer width = label->spWidth();
  edit->Edit()->SetText("Grand Total");  // as typing does, through the box's change
  EXPECT_EQ(label->Caption(), "Grand Total");
  EXPECT_GT(label->spWidth(), width);
  // The selection's frame must grow with the label, or it would mark the old bounds.
  EXPECT_EQ(w->Design().SelectionObjectOf(label)->BoundsRect()->Width(), label->spWidth());
  EXPECT_EQ(w->ToolWindows().EditBoxCurrentText(), "Grand Total");
  EXPECT_TRUE(report_->Modified());
  // Two selected: no editor.
  TppLabel* other = Add(header_, "Other", 90, 4);
  Select({label, other});
  EXPECT_FALSE(edit->Edit()->Enabled());
  // Disabling the editor for two components must not write anything back to the label edited
  // before.
  EXPECT_EQ(label->Caption(), "Grand Total");
}

// A variable's data type, a system variable's kind and a shape's form are chosen from the
// value list their kind gives: the combo lists it, shows the current value and sets the choice.
TEST_F(SelectionCommandsTest, AVariablesDataTypeAndOtherValueListsAreChosenInTheEditToolbar) {
  TppDesignerWindow* w = Open();
  auto* variable = Add<TppVariable>(header_, "Variable1", 10, 4, 80, 16);
  auto* system = Add<TppSystemVariable>(header_, "SystemVariable1", 100, 4, 80, 16);
  auto* shape = Add<TppShape>(detail_, "Shape1", 10, 4, 40, 20);
  struct Case {
    TppComponent* Component;
    String First, Shown, Chosen;
    // A function rather than a value, so that the property is read after the choice was made.
    // Casting to Integer lets three different enumerations share one struct.
    std::function<Integer()> Value;
    Integer Expected;
  } cases[] = {
      {variable, "Boolean", "String", "Integer", [&] { return static_cast<Integer>(variable->DataType()); },
       static_cast<Integer>(dtInteger)},
      {system, "Date", "Date", "PageNo", [&] { return static_cast<Integer>(system->VarType()); },
       static_cast<Integer>(vtPageNo)},
      {shape, "Rectangle", "Rectangle", "Circle", [&] { return static_cast<Integer>(shape->Shape()); },
       static_cast<Integer>(stCircle)},
  };
  auto* edit = dynamic_cast<TppEditToolbar*>(w->FindComponent("Edit"));
  TComboBox* values = edit->PanelComboBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First);
    Select({c.Component});
    ASSERT_TRUE(values->Visible());
    // The first combo serves the data pipeline of data-aware components, so it stays hidden for
    // these.
    EXPECT_FALSE(edit->FirstComboBox()->Visible());
    ASSERT_GT(values->Items()->Count(), 0);
    EXPECT_EQ(values->Items()->Strings(0), c.First);
    EXPECT_EQ(values->Text(), c.Shown);
    // Cleared after the selection, so that only the choice itself can set the flag again.
    report_->SetModified(false);
    Choose(values, c.Chosen);
    EXPECT_EQ(c.Value(), c.Expected);
    EXPECT_TRUE(report_->Modified());
  }
  // Opened again, each list holds every kind once and shows the one chosen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Chosen);
    Select({c.Component});
    std::vector<String> listed;
    for (int i = 0; i < values->Items()->Count(); ++i) listed.push_back(values->Items()->Strings(i));
    // A copy is sorted because std::unique only finds equal neighbours; the original keeps the
    // combo's order, which the index check below needs.
    std::vector<String> once = listed;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a kind listed twice";
    EXPECT_EQ(values->Text(), c.Chosen);
    // Stops the test when no item is selected, as a negative index cast to size_t would read far
    // outside the list.
    ASSERT_GE(values->ItemIndex(), 0);
    EXPECT_EQ(listed[static_cast<std::size_t>(values->ItemIndex())], c.Chosen);
  }
}

// A data-aware component: the pipeline combo and the field combo by display name; a field
// chosen there becomes the DataField and is announced.
TEST_F(SelectionCommandsTest, ADBTextShowsItsPipelineAndFieldsAndTakesTheChosenField) {
  auto* pipeline = new TppRowsPipeline(&owner_);
  pipeline->SetName("plPay");
  pipeline->SetUserName("plPay");
  pipeline->SetAutoCreateFields(false);
  // Field name first, then the alias the user sees. DEPT and Department differ by more than case,
  // which makes it plain that the combo shows the alias while the component stores the name.
  const std::pair<const char*, const char*> names[] = {{"NAME", "Name"}, {"AMOUNT", "Amount"}, {"DEPT", "Department"}};
  for (const auto& [name, alias] : names) {
    auto* field = new TppField(&owner_);
    field->SetFieldName(name);
    field->SetFieldAlias(alias);
    field->SetDataType(dtString);
    pipeline->AddField(field);
  }
  TppDesignerWindow* w = Open();
  auto* text = Add<TppDBText>(header_, "Pay", 10, 4, 80, 16);
  text->SetDataPipeline(pipeline);
  text->SetDataField("NAME");
  // Records who sent each event, so the test can check both how often it fired and for which
  // component.
  struct TAssigned : TObject {
    std::vector<TObject*> Senders;
    void Assigned(TObject* Sender) { Senders.push_back(Sender); }
  } assigned;
  w->OnAssignField = TNotifyEvent(&assigned, &TAssigned::Assigned);
  Select({text});
  auto* edit = dynamic_cast<TppEditToolbar*>(w->FindComponent("Edit"));
  TComboBox* pipelines = edit->FirstComboBox();
  TComboBox* fields = edit->PanelComboBox();
  ASSERT_TRUE(pipelines->Visible());
  ASSERT_TRUE(fields->Visible());
  EXPECT_EQ(pipelines->Text(), "plPay");
  std::vector<String> listed;
  for (int i = 0; i < fields->Items()->Count(); ++i) listed.push_back(fields->Items()->Strings(i));
  // Sorted by alias, although the fields were added in the order Name, Amount, Department.
  EXPECT_EQ(listed, (std::vector<String>{"Amount", "Department", "Name"}));
  EXPECT_EQ(fields->Text(), "Name");
  Choose(fields, "Department");
  EXPECT_EQ(text->DataField(), "DEPT");
  // Exactly one event, with the text component as its sender and not the window or the combo;
  // selecting the component has fired none.
  EXPECT_EQ(assigned.Senders, (std::vector<TObject*>{text}));
}

}  // namespace
