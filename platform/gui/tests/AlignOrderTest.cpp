// Aligned controls of one kind stack in the order they stand on the form, whatever the order
// they were added in: a side dock and its splitter keep their places through resizes. Brought
// to the front or sent to the back, a windowed control is shown as its new place says.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

TEST_F(ControlsTest, BringToFrontAndSendToBackRestackOverlappingWindowedControls) {
  auto* red = Add<TPanel>(10, 10, 100, 100);
  auto* blue = Add<TPanel>(60, 60, 100, 100);
  for (auto [panel, color] : {std::pair{red, clRed}, std::pair{blue, clBlue}}) {
    panel->SetBevelOuter(bvNone);
    panel->SetColor(color);
  }
  ShowForm();
  QWidget* surface = red->Widget()->parentWidget();
  const QPoint overlap = red->Widget()->mapTo(surface, QPoint(75, 75));
  auto shownOnTop = [&] {
    TestKit::ProcessMessages();
    return PixelToColor(surface->grab().toImage().pixel(overlap));
  };
  EXPECT_EQ(shownOnTop(), clBlue);
  struct Step {
    TPanel* panel;
    bool toFront;
    TColor onTop;
  };
  for (const Step& step : {Step{red, true, clRed}, Step{red, false, clBlue}, Step{blue, false, clRed},
                           Step{blue, true, clBlue}}) {
    SCOPED_TRACE(String(step.panel == red ? "red" : "blue") + (step.toFront ? " to the front" : " to the back"));
    if (step.toFront) step.panel->BringToFront();
    else step.panel->SendToBack();
    EXPECT_EQ(shownOnTop(), step.onTop);
    EXPECT_EQ(form_->Controls(form_->ControlCount() - 1), step.onTop == clRed ? red : blue);
  }
}

TEST_F(ControlsTest, ADockAddedAfterItsSplitterStaysLeftOfItThroughResizes) {
  // The splitter first, right of where the dock will stand, as a dock brought back later is.
  auto* splitter = Add<TSplitter>(150, 0, 3, 100);
  splitter->SetAlign(alLeft);
  auto* dock = Add<TPanel>(0, 0, 150, 100);
  dock->SetAlign(alLeft);
  auto* rest = Add<TPanel>(200, 0, 50, 50);
  rest->SetAlign(alClient);
  // On the right the same: the outer panel first, the inner one added later, left of it.
  auto* farRight = Add<TPanel>(380, 0, 20, 50);
  farRight->SetAlign(alRight);
  auto* right = Add<TPanel>(300, 0, 40, 50);
  right->SetAlign(alRight);
  ShowForm();
  const Integer w = form_->ClientWidth(), h = form_->ClientHeight();
  auto expectLayout = [&](Integer dockWidth, Integer width, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(dock->BoundsRect(), Rect(0, 0, dockWidth, h));
    EXPECT_EQ(splitter->BoundsRect(), Rect(dockWidth, 0, dockWidth + 3, h));
    EXPECT_EQ(farRight->BoundsRect(), Rect(width - 20, 0, width, h));
    EXPECT_EQ(right->BoundsRect(), Rect(width - 60, 0, width - 20, h));
    EXPECT_EQ(rest->BoundsRect(), Rect(dockWidth + 3, 0, width - 60, h));
  };
  expectLayout(150, w, "shown");
  form_->SetWidth(form_->Width() + 100);
  expectLayout(150, w + 100, "the form widened");
  dock->SetWidth(180);  // as a splitter drag sets it
  expectLayout(180, w + 100, "the dock widened");
  form_->SetWidth(form_->Width() - 100);
  expectLayout(180, w, "the form narrowed again");
}

}  // namespace
