// A control that left its window, freed or moved to another, hears nothing more from that
// window's events: the pointer leaving the window (as when a modal dialog opens) reaches only
// the controls still there.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

// A shape that counts the leaves it hears in a counter outside it.
class TCountingShape : public TShape {
  KOVAR_CLASS(TCountingShape, TShape)

  explicit TCountingShape(TComponent* AOwner) : TShape(AOwner) {
    OnMouseLeave = TNotifyEvent(this, &TCountingShape::Left);
  }
  int* Leaves = nullptr;

 private:
  void Left(TObject*) { ++*Leaves; }
};

class FreedControlEventsTest : public ControlsTest {
 protected:
  // A shape at (10, 10) with the pointer moved over it, counting the leaves it hears.
  TShape* ShapeUnderPointer() {
    auto* shape = Add<TCountingShape>(10, 10, 40, 40);
    shape->Leaves = &leaves_;
    ShowForm();
    TestKit::MouseMove(form_.get(), 20, 20);
    return shape;
  }
  void PointerLeavesForm() {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form_->Widget(), &leave);
  }
  int leaves_ = 0;
};

TEST_F(FreedControlEventsTest, TheShapeUnderThePointerHearsTheLeaveWhileItIsThere) {
  ShapeUnderPointer();
  PointerLeavesForm();
  EXPECT_EQ(leaves_, 1);
}

TEST_F(FreedControlEventsTest, AFreedShapeUnderThePointerIsNotToldTheLeave) {
  delete ShapeUnderPointer();
  PointerLeavesForm();
  EXPECT_EQ(leaves_, 0);
}

TEST_F(FreedControlEventsTest, AShapeMovedToAnotherWindowIsNotToldTheOldWindowsLeave) {
  auto* panel = Add<TPanel>(200, 10, 100, 100);
  ShapeUnderPointer()->SetParent(panel);
  PointerLeavesForm();
  EXPECT_EQ(leaves_, 0);
}

}  // namespace
