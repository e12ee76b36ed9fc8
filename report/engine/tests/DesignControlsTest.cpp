// The designer's band panels, component controls and selection object on a bare form standing
// in for the workspace: the control paints only through its component's handler and keeps
// the mouse-down point; the selection colours the shared sizing handles against the control,
// swaps them with its four marks, moves its component only while enabled, and lets go of
// whatever is freed first.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <memory>

#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Shape.h"

namespace designcontrolstest {

// Paints a rectangle of one colour from the control's top-left corner and remembers what
// it was called with.
struct TPainter : TObject {
  TColor color = clRed;
  // Smaller than the 80 by 40 control, so a test can look both at a painted and at an unpainted
  // point of it.
  TRect rect{0, 0, 20, 10};
  TCanvas* canvas = nullptr;
  TObject* sender = nullptr;
  void Paint(TCanvas* aCanvas) {
    canvas = aCanvas;
    aCanvas->Brush()->SetColor(color);
    aCanvas->FillRect(rect);
  }
  void PanelPainted(TObject* aSender) { sender = aSender; }
};

// A white form with one shape and its control in the same place, linked in both directions. The
// form owns both, so the raw pointers stay good until the form goes or a test deletes one of them.
class DesignControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    EnsureGuiApplication();
    workspace.reset(NewForm<TForm>(nullptr));
    workspace->SetBounds(0, 0, 400, 300);
    workspace->SetColor(clWhite);
    shape = new TppShape(workspace.get());
    shape->SetSpBounds(40, 30, 80, 40);
    control = new TppDesignControl(workspace.get());
    control->SetParent(workspace.get());
    control->SetBounds(40, 30, 80, 40);
    control->SetComponent(shape);
    shape->SetDesignControl(control);
  }
  TColor PixelAt(Integer x, Integer y) {
    // Grabbing paints the form with its child controls into an image, so x and y are the form's
    // coordinates and not the control's.
    const QImage image = workspace->Widget()->grab().toImage();
    return PixelToColor(image.pixel(x, y));
  }
  std::unique_ptr<TForm> workspace;
  TppShape* shape = nullptr;
  TppDesignControl* control = nullptr;
};

TEST_F(DesignControls, TheControlPaintsOnlyThroughItsHandlerAndKeepsTheMouseDownPoint) {
  EXPECT_TRUE(control->ControlStyle().Contains(csReplicatable));
  EXPECT_EQ(control->Options(), 0);
  workspace->Show();
  EXPECT_EQ(PixelAt(60, 50), clWhite);  // no handler: nothing of its own
  TPainter painter;
  control->OnPaint = TppDesignControlPaintEvent(&painter, &TPainter::Paint);
  control->Invalidate();
  // The control starts at (40, 30): (45, 35) is its point (5, 5), inside the 20 by 10 rectangle,
  // and (70, 50) is its point (30, 20), outside it, where the form still shows through.
  EXPECT_EQ(PixelAt(45, 35), clRed);
  EXPECT_EQ(PixelAt(70, 50), clWhite);
  EXPECT_EQ(painter.canvas, control->Canvas());
  TestKit::MouseDown(control, 12, 7);
  TestKit::MouseUp(control, 12, 7);
  EXPECT_EQ(control->MouseDownPoint().X, 12);
  EXPECT_EQ(control->MouseDownPoint().Y, 7);
}

TEST_F(DesignControls, TheBandPanelStandsAtTheLeftSixteenHighAndCallsItsPaintHandler) {
  auto* band = new TppDesignBand(workspace.get());
  band->SetParent(workspace.get());
  // Only the width is set; the height of 16 and the left of 0 are the panel's own.
  band->SetWidth(300);
  EXPECT_EQ(band->Height(), 16);
  EXPECT_EQ(band->Left(), 0);
  EXPECT_EQ(band->Cursor(), crSizeNS);
  EXPECT_EQ(band->DragCursor(), crSizeNS);
  EXPECT_EQ(band->BevelOuter(), bvNone);
  EXPECT_EQ(band->BorderStyle(), bsNone);
  EXPECT_EQ(band->Alignment(), taLeftJustify);
  EXPECT_EQ(band->Font()->Name(), "Arial");
  EXPECT_EQ(band->Font()->Size(), 8);
  TPainter painter;
  band->OnPaint = TppDesignPaintEvent(&painter, &TPainter::PanelPainted);
  workspace->Show();
  // Invalidate merely asks for a repaint. Handling the pending messages and grabbing the form make
  // sure that the paint handler has run before it is checked.
  band->Invalidate();
  TestKit::ProcessMessages();
  (void)workspace->Widget()->grab();
  EXPECT_EQ(painter.sender, band);
}

TEST_F(DesignControls, SizingHandlesAreWhiteOnABlackOrNavyControlAndBlackOtherwise) {
  const struct {
    TColor control, handles;
  } cases[] = {{clBlack, clWhite}, {clNavy, clWhite}, {clWhite, clBlack}, {clRed, clBlack}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    control->SetColor(c.control);
    TppSelectionObject selection(workspace.get());
    selection.SetWorkspace(workspace.get());
    selection.SetComponent(shape);
    TppSizingHandles handles(workspace.get());
    handles.SetParent(workspace.get());
    // The handles start in the opposite of the expected colour, so a match shows that the
    // selection has set it.
    handles.SetColor(c.handles == clWhite ? clBlack : clWhite);
    selection.SetSizingHandles(&handles);
    EXPECT_EQ(handles.Color(), c.handles);
    EXPECT_EQ(handles.Handle(3)->Brush()->Color(), c.handles);
    EXPECT_TRUE(handles.Handle(0)->Visible());
    // A handle is 5 pixels wide and centred on its corner: 40 - 2 = 38 and 30 - 2 = 28, ending at
    // 43 and 33.
    EXPECT_EQ(handles.Handle(0)->BoundsRect(), Rect(38, 28, 43, 33));
    selection.SetSizingHandles(nullptr);
  }
  // Painted: the handle on the black control's corner is white.
  control->SetColor(clBlack);
  TPainter painter;
  painter.color = clBlack;
  painter.rect = Rect(0, 0, 80, 40);
  control->OnPaint = TppDesignControlPaintEvent(&painter, &TPainter::Paint);
  TppSelectionObject selection(workspace.get());
  selection.SetWorkspace(workspace.get());
  selection.SetComponent(shape);
  TppSizingHandles handles(workspace.get());
  handles.SetParent(workspace.get());
  selection.SetSizingHandles(&handles);
  workspace->Show();
  EXPECT_EQ(PixelAt(80, 50), clBlack);
  // The control ends at (120, 70) and the last handle covers 118 to 123 by 68 to 73. The point
  // (119, 69) lies in both, so white there shows the handle above the control.
  EXPECT_EQ(PixelAt(119, 69), clWhite);  // the bottom-right handle, over the control
}

TEST_F(DesignControls, TheFourMarksGiveWayToTheSizingHandlesAndComeBackWithout) {
  TppSelectionObject selection(workspace.get());
  selection.SetWorkspace(workspace.get());
  selection.SetComponent(shape);
  EXPECT_EQ(selection.BoundsRect()->BoundsRect(), Rect(40, 30, 120, 70));
  selection.ShowHandles(true);
  TppSelectionHandles* marks = selection.SelectionHandles();
  EXPECT_TRUE(marks->Handle(3)->Visible());
  // Unlike the sizing handles, the marks lie inside the corner: 120 - 5 = 115 and 70 - 5 = 65.
  EXPECT_EQ(marks->Handle(3)->BoundsRect(), Rect(115, 65, 120, 70));
  TppSizingHandles handles(workspace.get());
  handles.SetParent(workspace.get());
  selection.SetSizingHandles(&handles);
  // The selection was already showing its handles, so attaching the sizing handles swaps the two
  // kinds at once, without another ShowHandles.
  EXPECT_FALSE(marks->Handle(3)->Visible());
  EXPECT_TRUE(handles.Handle(7)->Visible());
  selection.ShowBoundsRect(true);
  EXPECT_TRUE(selection.BoundsRect()->Visible());
  EXPECT_FALSE(handles.Handle(7)->Visible());
  selection.ShowHandles(true);
  EXPECT_FALSE(selection.BoundsRect()->Visible());
  EXPECT_TRUE(handles.Handle(7)->Visible());
  selection.SetSizingHandles(nullptr);
  EXPECT_FALSE(handles.Handle(7)->Visible());
  EXPECT_TRUE(marks->Handle(3)->Visible());
}

TEST_F(DesignControls, ADisabledSelectionNeitherMovesItsComponentNorFollowsIt) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    // Both are put back at the start of each round, because the round before has moved them.
    shape->SetSpBounds(40, 30, 80, 40);
    control->SetBounds(40, 30, 80, 40);
    TppSelectionObject selection(workspace.get());
    selection.SetWorkspace(workspace.get());
    selection.SetComponent(shape);
    selection.SetEnabled(enabled);
    // Stands in for a drag: the rectangle is moved first, and ApplyBounds then carries its place
    // over to the component if the selection is enabled.
    selection.BoundsRect()->SetBounds(60, 45, 100, 50);
    selection.ApplyBounds();
    EXPECT_EQ(shape->spLeft(), enabled ? 60 : 40);
    EXPECT_EQ(shape->spTop(), enabled ? 45 : 30);
    EXPECT_EQ(shape->spWidth(), enabled ? 100 : 80);
    EXPECT_EQ(shape->spHeight(), enabled ? 50 : 40);
    // The component moved by other means: an enabled selection follows its control.
    shape->SetSpBounds(10, 20, 30, 40);
    control->SetBounds(10, 20, 30, 40);
    // The enabled selection takes the control's new place, (10, 20) to (40, 60). The disabled one
    // keeps the rectangle where the drag left it: 60 + 100 = 160 and 45 + 50 = 95.
    selection.UpdateBounds();
    EXPECT_EQ(selection.BoundsRect()->BoundsRect(), enabled ? Rect(10, 20, 40, 60) : Rect(60, 45, 160, 95));
  }
}

TEST_F(DesignControls, ControlOptionsAndFreeingInEitherOrder) {
  TppSelectionObject selection(workspace.get());
  EXPECT_EQ(selection.GetControlOptions(), 0);
  selection.SetComponent(shape);
  control->SetOptions(ppdcLockWidth);
  EXPECT_EQ(selection.GetControlOptions(), ppdcLockWidth);
  EXPECT_EQ(selection.DesignControl(), control);
  // The control freed by its parent's owner: component and selection forget it.
  delete control;
  EXPECT_EQ(shape->DesignControl(), nullptr);
  EXPECT_EQ(selection.DesignControl(), nullptr);
  EXPECT_EQ(selection.GetControlOptions(), 0);
  selection.UpdateBounds();  // nothing to follow
  // A new control freed with its component's design objects; the component freed forgets.
  auto* second = new TppDesignControl(workspace.get());
  second->SetComponent(shape);
  shape->SetDesignControl(second);
  selection.SetComponent(shape);
  // The control was attached by hand, so the flag is set by hand as well; DestroyDesignControl has
  // to clear it again.
  shape->AddFlags(ppcfInDesigner);
  shape->DestroyDesignControl();
  EXPECT_EQ(shape->DesignControl(), nullptr);
  EXPECT_EQ(selection.DesignControl(), nullptr);
  EXPECT_EQ(shape->Flags() & ppcfInDesigner, 0);
  // A component freed takes its control along.
  auto* third = new TppDesignControl(workspace.get());
  third->SetParent(workspace.get());
  third->SetComponent(shape);
  shape->SetDesignControl(third);
  // Counted with the third control already on the form, so freeing the shape must lower the count
  // by exactly one. The fixture's shape pointer is dead after the delete.
  const int controls = workspace->ControlCount();
  delete shape;
  EXPECT_EQ(selection.Component(), nullptr);
  EXPECT_EQ(workspace->ControlCount(), controls - 1);
}

}  // namespace designcontrolstest
