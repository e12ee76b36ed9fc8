// The selection marks on a bare form standing in for the designer's workspace: where the
// eight sizing handles and the four selection marks sit round a rectangle, their cursors and
// colour, hiding, and the XOR rectangle's placing from mm thousandths.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/DesignHandles.h"

namespace designhandlestest {

class DesignHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    workspace.reset(NewForm<TForm>(nullptr));
    workspace->SetBounds(0, 0, 400, 300);
  }
  std::unique_ptr<TForm> workspace;
};

TEST_F(DesignHandles, EightSizingHandlesSitOnTheCornersAndSideMiddlesWithTheirCursors) {
  TppSizingHandles handles(nullptr);
  handles.SetParent(workspace.get());
  const TRect bounds = Rect(100, 50, 180, 90);  // 80 wide, 40 high
  handles.ShowHandles(&bounds);
  // Each handle is 5 pixels wide and centred on its point, so 2 is taken off: the corner 100 gives
  // 98, the middle 140 gives 138 and the right side 180 gives 178. The order is row by row: three
  // at the top, two at the sides, three at the bottom.
  const struct {
    Integer left, top;
    TCursor cursor;
  } expected[] = {{98, 48, crSizeNWSE}, {138, 48, crSizeNS}, {178, 48, crSizeNESW}, {98, 68, crSizeWE},
                  {178, 68, crSizeWE},  {98, 88, crSizeNESW}, {138, 88, crSizeNS}, {178, 88, crSizeNWSE}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    TShape* handle = handles.Handle(i);
    EXPECT_EQ(handle->Tag(), i);
    EXPECT_EQ(handle->Parent(), workspace.get());
    EXPECT_EQ(handle->BoundsRect(), Rect(expected[i].left, expected[i].top, expected[i].left + 5, expected[i].top + 5));
    EXPECT_EQ(handle->Cursor(), expected[i].cursor);
    EXPECT_EQ(handle->DragCursor(), expected[i].cursor);
    EXPECT_TRUE(handle->Visible());
  }
  // One colour goes to both brush and pen, so a handle shows no outline of another colour.
  handles.SetColor(clWhite);
  EXPECT_EQ(handles.Handle(5)->Brush()->Color(), clWhite);
  EXPECT_EQ(handles.Handle(5)->Pen()->Color(), clWhite);
  handles.HideHandles();
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(handles.Handle(i)->Visible());
  // A null rectangle is allowed and leaves the hidden handles hidden.
  handles.ShowHandles(nullptr);
  EXPECT_FALSE(handles.Handle(0)->Visible());
}

TEST_F(DesignHandles, FourSelectionMarksLieInsideTheCorners) {
  TComponent owner(nullptr);
  // Owned by the component above, which frees the marks when the test ends.
  auto* marks = new TppSelectionHandles(&owner);
  marks->SetParent(workspace.get());
  const TRect bounds = Rect(100, 50, 180, 90);
  marks->ShowHandles(&bounds);
  // The marks lie flush inside the corners: 180 - 5 = 175 and 90 - 5 = 85. Their order is top
  // left, top right, bottom left, bottom right.
  const TRect expected[] = {Rect(100, 50, 105, 55), Rect(175, 50, 180, 55), Rect(100, 85, 105, 90),
                            Rect(175, 85, 180, 90)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(marks->Handle(i)->Tag(), i);
    EXPECT_EQ(marks->Handle(i)->BoundsRect(), expected[i]);
    EXPECT_EQ(marks->Handle(i)->Brush()->Color(), clSilver);
    EXPECT_TRUE(marks->Handle(i)->Visible());
  }
  marks->HideHandles();
  EXPECT_FALSE(marks->Handle(3)->Visible());
  marks->ShowHandles(nullptr);
  EXPECT_FALSE(marks->Handle(3)->Visible());
}

TEST_F(DesignHandles, TheBoundsRectanglePlacesItselfFromMillimetreThousandths) {
  TppBoundsRect rect(nullptr);
  EXPECT_FALSE(rect.Visible());
  EXPECT_EQ(rect.Pen()->Width(), 2);
  // Drawing the same rectangle a second time with XOR restores what was under it, and the clear
  // brush leaves the inside alone.
  EXPECT_EQ(rect.Pen()->Mode(), pmXor);
  EXPECT_EQ(rect.Brush()->Style(), bsClear);
  rect.SetmmBounds(25400, 12700, 50800, 6350);  // 1 in, 0.5 in, 2 in, 0.25 in at 96 dpi
  EXPECT_EQ(rect.mmWidth(), 50800);
  // An inch is 25400 thousandths of a millimetre, so a left of 25400 gives 96 pixels and a height
  // of 6350, a quarter of that, gives 24.
  EXPECT_EQ(rect.BoundsRect(), Rect(96, 48, 96 + 192, 48 + 24));
}

}  // namespace designhandlestest
