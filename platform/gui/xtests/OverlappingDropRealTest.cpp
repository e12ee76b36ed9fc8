// A real drag that ends where two windows overlap drops on the control of the window on top,
// whichever window was made first: a field dragged in a dialog lands in the dialog, not in the
// window under it.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>

#include "platform/gui/DragDrop.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class OverlappingDropRealTest : public RealInputTest {};

// The drops a panel took.
struct Drops : TObject {
  int Count = 0;
  void Over(TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = true; }
  void Drop(TObject*, TObject*, Integer, Integer) { ++Count; }
};

// A form with a panel that takes drops over its whole client area and a small panel to drag
// from at its corner.
struct DropForm {
  std::unique_ptr<TForm> Form;
  TPanel* Area = nullptr;
  TPanel* Source = nullptr;
  Drops Taken;

  DropForm(TRect Bounds, TRect SourceBounds) : Form(NewForm<TForm>(nullptr)) {
    Form->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    Area = Place<TPanel>(Form.get(), Rect(0, 0, Form->ClientWidth(), Form->ClientHeight()));
    Area->OnDragOver = TDragOverEvent(&Taken, &Drops::Over);
    Area->OnDragDrop = TDragDropEvent(&Taken, &Drops::Drop);
    Source = Place<TPanel>(Form.get(), SourceBounds);
    Source->SetDragMode(dmAutomatic);
  }
};

// Pressed on a source, moved past the threshold and over the point in steps, released there.
bool DragTo(TControl* Source, QPoint Target) {
  const QPoint start = ScreenPointOf(Source);
  TSequence drag;
  drag.MoveTo([=] { return start; })
      .Press()
      .MoveTo([=] { return start + QPoint(10, 10); })
      .WaitFor([=] { return Source->Dragging(); }, "the source drags")
      .MoveTo([=] { return (start + Target) / 2; })
      .MoveTo([=] { return Target; })
      .Release()
      .WaitFor([] { return CurrentDragObject() == nullptr; }, "the drag over");
  return drag.Run();
}

TEST_F(OverlappingDropRealTest, TheDropGoesToTheWindowOnTopWhereTwoWindowsOverlap) {
  // The upper window is made first, so the order of making is not the order on the screen.
  DropForm upper(Rect(260, 160, 560, 360), Rect(220, 140, 280, 180));
  DropForm lower(Rect(60, 60, 360, 260), Rect(10, 10, 70, 50));
  ASSERT_TRUE(ShowActive(lower.Form.get()));
  ASSERT_TRUE(ShowActive(upper.Form.get()));
  const QPoint overlap(320, 220);

  ASSERT_TRUE(DragTo(upper.Source, overlap));
  EXPECT_EQ(upper.Taken.Count, 1);
  EXPECT_EQ(lower.Taken.Count, 0);

  // Shown again, the lower window comes above the other and takes the next drop there.
  ASSERT_TRUE(ShowActive(lower.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return QApplication::topLevelAt(overlap) == lower.Form->Widget(); }));
  ASSERT_TRUE(DragTo(lower.Source, overlap));
  EXPECT_EQ(lower.Taken.Count, 1);
  EXPECT_EQ(upper.Taken.Count, 1);
}

}  // namespace
