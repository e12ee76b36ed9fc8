// A drag that lets go of the pressed list, with the real pointer: once the drag begins, the moves
// and the release go to the list under the pointer, and the pressed list hears nothing more;
// without it, Qt's grab gives them all to the pressed list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PointerFollowing.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class PointerFollowingRealTest : public RealInputTest {};

struct ListLog : TObject {
  int moves = 0, ups = 0;
  bool follow = false;  // the first move begins following
  void Move(TObject*, TShiftState, Integer, Integer) {
    ++moves;
    if (follow && !PointerFollowing()) BeginPointerFollowing();
  }
  void Up(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++ups; }
  void Watch(TControl* aList) {
    aList->OnMouseMove = TMouseMoveEvent(this, &ListLog::Move);
    aList->OnMouseUp = TMouseEvent(this, &ListLog::Up);
  }
};

struct Drag {
  int pressedMoves, pressedUps, otherMoves, otherUps;
};

Drag DragAcross(bool aFollow) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 420, 240);
  auto* pressed = Place<TListBox>(form.get(), Rect(10, 10, 190, 200));
  auto* other = Place<TListBox>(form.get(), Rect(220, 10, 400, 200));
  for (TListBox* box : {pressed, other}) box->Items()->Add("Adams");
  ListLog pressedLog, otherLog;
  pressedLog.Watch(pressed);
  otherLog.Watch(other);
  pressedLog.follow = aFollow;
  EXPECT_TRUE(ShowActive(form.get()));
  EXPECT_TRUE(MoveTo(ScreenPointOf(pressed, 40, 40)));
  EXPECT_TRUE(Press());
  EXPECT_TRUE(MoveTo(ScreenPointOf(pressed, 50, 40)));
  const int movesBefore = pressedLog.moves;
  EXPECT_TRUE(MoveTo(ScreenPointOf(other, 40, 60)));
  EXPECT_TRUE(MoveTo(ScreenPointOf(other, 50, 70)));
  EXPECT_TRUE(Release());
  EXPECT_TRUE(WaitUntil([&] { return pressedLog.ups + otherLog.ups > 0; }));
  EXPECT_FALSE(PointerFollowing());
  return {pressedLog.moves - movesBefore, pressedLog.ups, otherLog.moves, otherLog.ups};
}

}  // namespace

TEST_F(PointerFollowingRealTest, TheListUnderThePointerHearsTheDragOnceItLetsGo) {
  const Drag grabbed = DragAcross(false);
  EXPECT_GT(grabbed.pressedMoves, 0);
  EXPECT_EQ(grabbed.pressedUps, 1);
  EXPECT_EQ(grabbed.otherMoves, 0);
  EXPECT_EQ(grabbed.otherUps, 0);

  const Drag followed = DragAcross(true);
  EXPECT_EQ(followed.pressedMoves, 0);
  EXPECT_EQ(followed.pressedUps, 0);
  EXPECT_GT(followed.otherMoves, 0);
  EXPECT_EQ(followed.otherUps, 1);
}
