// Palettes under the real pointer on a virtual X display: a colour button's arrow drops its
// palette without taking the form's activation, moving to the neighbouring button switches
// panels, a real click picks a colour, and leaving the panel closes it after the toolbar's real
// second. A picture of the controls with two palettes open (palettes.png) goes to the folder
// KOVAR_DESIGNER_PICTURES names, else to the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/Timer.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/Dock.h"
#include "report/designer/docks/DropDownPanel.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/Toolbar.h"
#include "report/designer/docks/ToolWindow97.h"
#include "report/designer/xtests/DesignerPictures.h"

namespace {

using namespace RealInput;

struct PaletteRealEvents : TObject {
  int ColorChanges = 0;
  void ColorChanged(TObject*) { ++ColorChanges; }
};

QPoint CentreOf(TControl* control) {
  const TPoint p = control->ClientToScreen({control->Width() / 2, control->Height() / 2});
  return {p.X, p.Y};
}

QPoint ArrowOf(TControl* control) {
  const TPoint p = control->ClientToScreen({control->Width() - 4, control->Height() / 2});
  return {p.X, p.Y};
}

class PaletteRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 420, 320);
    form_->SetCaption("Palettes");
    auto* dock = new TppDock(form_.get());
    dock->SetPosition(ppdpTop);
    dock->SetParent(form_.get());
    toolbar_ = new TppToolbar(form_.get());
    line_ = Button(1);
    fill_ = Button(2);
    toolbar_->SetDockedTo(dock);
    edit_ = new TEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(20, 200, 200, 24);
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }
  TppColorButton* Button(Integer kind) {
    auto* b = new TppColorButton(form_.get());
    b->SetParent(toolbar_);
    b->SetBounds(0, 0, 34, 22);
    b->SetKind(kind);
    b->OnColorChange = TNotifyEvent(&events_, &PaletteRealEvents::ColorChanged);
    return b;
  }
  static bool Showing(TppColorButton* b) { return b->Palette() && b->Palette()->Visible(); }
  // Opens the fill colour palette under the real pointer and answers it once it is on screen.
  TppColorPalette* OpenFillPalette() {
    if (!ShowActive(form_.get()) || !WaitUntil([&] { return OnScreen(toolbar_); })) return nullptr;
    if (!Click(ArrowOf(fill_)) || !WaitUntil([&] { return Showing(fill_); })) return nullptr;
    TppColorPalette* palette = fill_->ColorPalette();
    return WaitUntil([&] { return OnScreen(palette); }) ? palette : nullptr;
  }
  static bool HintShown() { return OnScreen(ppTearOffHintWindow()); }

  std::unique_ptr<TForm> form_;
  TppToolbar* toolbar_ = nullptr;
  TppColorButton *line_ = nullptr, *fill_ = nullptr;
  TEdit* edit_ = nullptr;
  PaletteRealEvents events_;
};

TEST_F(PaletteRealTest, APaletteOpensSwitchesTakesARealClickAndClosesASecondAfterThePointerLeft) {
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(toolbar_); }));
  ASSERT_TRUE(Click(CentreOf(edit_)));
  ASSERT_TRUE(WaitUntil([&] { return edit_->Focused(); }));

  ASSERT_TRUE(Click(ArrowOf(line_)));
  ASSERT_TRUE(WaitUntil([&] { return Showing(line_); })) << "the line colour palette did not drop down";
  ASSERT_TRUE(MoveTo(CentreOf(fill_)));
  ASSERT_TRUE(WaitUntil([&] { return Showing(fill_) && !Showing(line_); })) << "moving over the fill button";
  EXPECT_EQ(toolbar_->OpenButton(), fill_);

  // Red: the third button of the second row.
  TppColorPalette* palette = fill_->ColorPalette();
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(palette); }));
  ASSERT_TRUE(Click(CentreOf(palette->ColorButtons()[10])));
  ASSERT_TRUE(WaitUntil([&] { return events_.ColorChanges == 1; }));
  TColor color = 0;
  bool clear = true;
  fill_->GetColor(color, clear);
  EXPECT_EQ(color, clRed);
  EXPECT_FALSE(Showing(fill_)) << "a choice closes the palette";
  EXPECT_TRUE(form_->Active()) << "the palette never took the activation";
  EXPECT_TRUE(edit_->Focused());

  // Open again, go in and leave for good: the toolbar's second runs out.
  WaitOutDoubleClickTime();
  ASSERT_TRUE(Click(ArrowOf(fill_)));
  ASSERT_TRUE(WaitUntil([&] { return Showing(fill_); }));
  ASSERT_TRUE(MoveTo(CentreOf(palette->ColorButtons()[3])));
  ASSERT_TRUE(MoveTo(CentreOf(edit_)));
  ASSERT_TRUE(WaitUntil([&] { return toolbar_->CloseTimer()->Enabled(); })) << "leaving starts the close timer";
  ASSERT_TRUE(WaitUntil([&] { return !Showing(fill_); }, 3000)) << "closed a second later";
  EXPECT_EQ(toolbar_->OpenButton(), nullptr);
}

TEST_F(PaletteRealTest, DraggingTheStripLeavesAFloatingPaletteWhereTheButtonWasReleased) {
  TppColorPalette* palette = OpenFillPalette();
  ASSERT_NE(palette, nullptr) << "the fill colour palette did not drop down";
  // The tracking loop of the copy runs inside the pointer's move: the steps reach it there.
  const QPoint start = ScreenPointOf(palette, 40, 5);
  const QPoint end = start + QPoint(80, 120);
  TSequence drag;
  drag.MoveTo([&] { return start; }).Press();
  for (int step = 1; step <= 4; ++step) drag.MoveTo([&, step] { return start + QPoint(20 * step, 30 * step); });
  drag.WaitFor([&] { return palette->ToolWindow() && palette->ToolWindow()->Visible(); }, "a floating copy");
  drag.Release();
  drag.WaitFor([&] { return !palette->Visible(); }, "the drop-down panel gone");
  ASSERT_TRUE(drag.Run());
  TppToolWindow97* window = palette->ToolWindow();
  ASSERT_TRUE(WaitUntil([&] {
    // Within the frame: the client area and the caption above it.
    const TPoint p = window->ScreenToClient(TPoint{end.x(), end.y()});
    return OnScreen(window) && p.X >= -4 && p.X < window->ClientWidth() + 4 && p.Y >= -24 &&
           p.Y < window->ClientHeight() + 4;
  })) << "the floating palette is not under the pointer: " << window->Left() << ", " << window->Top();
  EXPECT_FALSE(window->Docked());
  EXPECT_EQ(window->Text(), palette->ToolWindowCaption());

  // Its copy of red sets the button's colour.
  WaitOutDoubleClickTime();
  std::vector<TControl*> copies;
  for (int i = 0; i < window->ControlCount(); ++i)
    if (dynamic_cast<TppToolbarButton*>(window->Controls(i))) copies.push_back(window->Controls(i));
  ASSERT_EQ(copies.size(), 18u) << "the top button, sixteen colours and more colours";
  ASSERT_TRUE(Click(CentreOf(copies[1 + 10])));
  ASSERT_TRUE(WaitUntil([&] { return events_.ColorChanges == 1; }));
  TColor color = 0;
  bool clear = true;
  fill_->GetColor(color, clear);
  EXPECT_EQ(color, clRed);
}

TEST_F(PaletteRealTest, TheStripsHintShowsWhileThePointerRestsOnItAndGoesWhenItLeaves) {
  TppColorPalette* palette = OpenFillPalette();
  ASSERT_NE(palette, nullptr) << "the fill colour palette did not drop down";
  ASSERT_FALSE(palette->TearOffHint.empty());
  ASSERT_TRUE(MoveTo(ScreenPointOf(palette, 60, 40)));
  ASSERT_TRUE(MoveTo(ScreenPointOf(palette, 60, 5)));
  ASSERT_TRUE(WaitUntil(HintShown, 3000)) << "no hint over the strip";
  EXPECT_EQ(ppTearOffHintWindow()->Text(), palette->TearOffHint);
  ASSERT_TRUE(MoveTo(CentreOf(edit_)));
  ASSERT_TRUE(WaitUntil([] { return !HintShown(); })) << "the hint stays after the pointer left";
}

// The four colour buttons on one toolbar and the line and font controls on another, docked
// side by side; the fill colour palette and the thickness palette open together, as the screen
// shows them, saved as palettes.png.
TEST_F(PaletteRealTest, APictureOfTheControlsWithTwoPalettesOpen) {
  form_->SetBounds(40, 40, 560, 340);
  Button(0);
  Button(3);
  auto* lines = new TppToolbar(form_.get());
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
  toolbar_->Relayout();
  lines->Relayout();
  lines->SetDockPos(280);
  lines->SetDockedTo(toolbar_->DockedTo());
  combo->SetFontName("Arial");

  TppColorPalette* fill = OpenFillPalette();
  ASSERT_NE(fill, nullptr) << "the fill colour palette did not drop down";
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(lines); }));
  ASSERT_TRUE(Click(CentreOf(thickness)));
  ASSERT_TRUE(WaitUntil([&] { return thickness->Palette() && OnScreen(thickness->Palette()); }))
      << "the thickness palette did not drop down";
  // The pointer left the fill palette for the other toolbar: held open for the picture.
  toolbar_->CloseTimer()->SetEnabled(false);
  ASSERT_TRUE(OnScreen(fill)) << "both palettes show";
  const std::filesystem::path pictures = DesignerPictureFolder();
  const std::filesystem::path file = pictures / "palettes.png";
  SaveScreenPicture(file.string());
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
