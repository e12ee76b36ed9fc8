// A real pointer over the rows of scrolling controls (list view, list box, tree view): Qt hands
// the presses to their inner viewport, yet the controls hear them as their own mouse messages,
// in client coordinates, and drags begin there.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Panel.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class ScrollingListRealTest : public RealInputTest {};

// The counts catch a message delivered twice, and the points keep the last position heard. Both
// points start at (-1, -1), so a control that heard nothing can't pass for one pressed at its
// corner.
struct MouseLog : TObject {
  int Downs = 0, Ups = 0;
  TPoint Down{-1, -1}, Up{-1, -1};
  void MouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    ++Downs;
    Down = Point(X, Y);
  }
  void MouseUp(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    ++Ups;
    Up = Point(X, Y);
  }
  // Binds this log's address into the control and replaces its down and up handlers, so the log
  // must stay in place while input is delivered. Each control gets its own log, which shows up a
  // message sent to the wrong one.
  void Watch(TControl* Control) {
    Control->OnMouseDown = TMouseEvent(this, &MouseLog::MouseDown);
    Control->OnMouseUp = TMouseEvent(this, &MouseLog::MouseUp);
  }
};

TEST_F(ScrollingListRealTest, ClicksOnRowsReachTheControlsInClientCoordinatesAndStillSelect) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 560, 260);
  auto* list = Place<TListView>(form.get(), Rect(10, 10, 190, 210));
  list->SetViewStyle(vsReport);
  list->Columns()->Add();
  // The three controls share these captions, so index 2 is "Clark" in each. The 150 pixel column
  // leaves room for a press 20 pixels into a row.
  list->Column(0)->SetWidth(150);
  auto* box = Place<TListBox>(form.get(), Rect(200, 10, 360, 210));
  auto* tree = Place<TTreeView>(form.get(), Rect(370, 10, 540, 210));
  for (const char* caption : {"Adams", "Brown", "Clark"}) {
    list->Items()->Add()->SetCaption(caption);
    box->Items()->Add(caption);
    tree->Items()->Add(nullptr, caption);
  }
  MouseLog listLog, boxLog, treeLog;
  listLog.Watch(list);
  boxLog.Watch(box);
  treeLog.Watch(tree);
  // The form is shown before the row rectangles are read, so they describe the layout the pointer
  // will meet.
  ASSERT_TRUE(ShowActive(form.get()));

  // Each control's third row, where the control itself says it is.
  const TRect listRow = list->Items()->Item(2)->DisplayRect(drBounds);
  const TRect boxRow = box->ItemRect(2);
  const TRect treeRow = tree->Items()->Item(2)->DisplayRect(false);
  // Turns a client point into a screen point: 20 pixels in from the row's left and halfway down. A
  // row from 40 to 60 is pressed at y 50.
  auto middle = [](TControl* c, const TRect& r) { return ScreenPointOf(c, r.Left + 20, (r.Top + r.Bottom) / 2); };
  TSequence steps;
  // Each click is followed by a wait for the release, the last half of the click, so the press is
  // already logged when the pointer moves on to the next control.
  steps.Click([&] { return middle(list, listRow); })
      .WaitFor([&] { return listLog.Ups == 1; }, "the list view's mouse up")
      .Click([&] { return middle(box, boxRow); })
      .WaitFor([&] { return boxLog.Ups == 1; }, "the list box's mouse up")
      .Click([&] { return middle(tree, treeRow); })
      .WaitFor([&] { return treeLog.Ups == 1; }, "the tree view's mouse up");
  ASSERT_TRUE(steps.Run());

  EXPECT_EQ(listLog.Downs, 1);
  // The same sum as in middle, without the step to the screen. A point left in the viewport's
  // coordinates would differ by the viewport's offset inside the control.
  EXPECT_EQ(listLog.Down, Point(listRow.Left + 20, (listRow.Top + listRow.Bottom) / 2));
  EXPECT_EQ(listLog.Up, listLog.Down);
  // Feeds the logged point back to the control's own hit test, which must name the pressed row.
  // The selection check after it shows that handing the press to the control didn't cost the row
  // its normal response.
  EXPECT_EQ(list->GetItemAt(listLog.Down.X, listLog.Down.Y), list->Items()->Item(2));
  EXPECT_EQ(list->Selected(), list->Items()->Item(2));

  EXPECT_EQ(boxLog.Downs, 1);
  EXPECT_EQ(boxLog.Down, Point(boxRow.Left + 20, (boxRow.Top + boxRow.Bottom) / 2));
  EXPECT_EQ(box->ItemAtPos(boxLog.Down, true), 2);
  EXPECT_EQ(box->ItemIndex(), 2);

  EXPECT_EQ(treeLog.Downs, 1);
  EXPECT_EQ(treeLog.Down, Point(treeRow.Left + 20, (treeRow.Top + treeRow.Bottom) / 2));
  EXPECT_EQ(tree->GetNodeAt(treeLog.Down.X, treeLog.Down.Y), tree->Items()->Item(2));
  EXPECT_EQ(tree->Selected(), tree->Items()->Item(2));
}

// Source doubles as the sign that a drop has happened: it stays null until DragDrop runs, and the
// test waits on that.
struct DropLog : TObject {
  TObject* Source = nullptr;
  TPoint At{-1, -1};
  // Acceptance is given on every call, whatever the source or position, because a target that
  // doesn't accept gets no drop.
  void DragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = true; }
  void DragDrop(TObject*, TObject* S, Integer X, Integer Y) {
    Source = S;
    At = Point(X, Y);
  }
};

TEST_F(ScrollingListRealTest, AnAutomaticDragFromAListViewRowDropsOnAPanel) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 420, 240);
  auto* list = Place<TListView>(form.get(), Rect(10, 10, 190, 210));
  list->SetViewStyle(vsReport);
  list->Columns()->Add();
  list->Column(0)->SetWidth(150);
  for (const char* caption : {"Adams", "Brown"}) list->Items()->Add()->SetCaption(caption);
  // In automatic mode the press on the row starts the drag by itself, so the test never calls
  // BeginDrag.
  list->SetDragMode(dmAutomatic);
  auto* target = Place<TPanel>(form.get(), Rect(220, 10, 400, 210));
  DropLog drop;
  target->OnDragOver = TDragOverEvent(&drop, &DropLog::DragOver);
  target->OnDragDrop = TDragDropEvent(&drop, &DropLog::DragDrop);
  ASSERT_TRUE(ShowActive(form.get()));

  const TRect row = list->Items()->Item(1)->DisplayRect(drBounds);
  TSequence steps;
  // The first move after the press goes 20 right and 10 down, still measured from the row, to get
  // the drag going at its source. Two different points over the panel follow, so a drop reported
  // at (60, 70) comes from the last position and not from the entry at (50, 60).
  steps.MoveTo([&] { return ScreenPointOf(list, row.Left + 20, (row.Top + row.Bottom) / 2); })
      .Press()
      .MoveTo([&] { return ScreenPointOf(list, row.Left + 40, (row.Top + row.Bottom) / 2 + 10); })
      .MoveTo([&] { return ScreenPointOf(target, 50, 60); })
      .MoveTo([&] { return ScreenPointOf(target, 60, 70); })
      .Release()
      .WaitFor([&] { return drop.Source != nullptr; }, "the drop on the panel");
  ASSERT_TRUE(steps.Run());
  // The source must be the list view itself, although the press physically landed on its inner
  // viewport.
  EXPECT_EQ(drop.Source, list);
  EXPECT_EQ(drop.At, Point(60, 70));
  // The drop must also end the drag, leaving the list with no drag state behind.
  EXPECT_FALSE(list->Dragging());
}

struct DoubleClickLog : TObject {
  int Count = 0;
  void DblClick(TObject*) { ++Count; }
};

// Two quick clicks on a row, as a person makes them (the pointer put there for each), are one
// double click of the control; the row's selection stays.
TEST_F(ScrollingListRealTest, TwoQuickClicksOnARowAreTheControlsDoubleClick) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 560, 260);
  auto* list = Place<TListView>(form.get(), Rect(10, 10, 190, 210));
  list->SetViewStyle(vsReport);
  list->Columns()->Add();
  list->Column(0)->SetWidth(150);
  auto* box = Place<TListBox>(form.get(), Rect(200, 10, 360, 210));
  auto* tree = Place<TTreeView>(form.get(), Rect(370, 10, 540, 210));
  for (const char* caption : {"Adams", "Brown", "Clark"}) {
    list->Items()->Add()->SetCaption(caption);
    box->Items()->Add(caption);
    tree->Items()->Add(nullptr, caption);
  }
  DoubleClickLog listLog, boxLog, treeLog;
  list->OnDblClick = TNotifyEvent(&listLog, &DoubleClickLog::DblClick);
  box->OnDblClick = TNotifyEvent(&boxLog, &DoubleClickLog::DblClick);
  tree->OnDblClick = TNotifyEvent(&treeLog, &DoubleClickLog::DblClick);
  ASSERT_TRUE(ShowActive(form.get()));

  // The middle row is used here, so the selection checked at the end is neither the first row nor
  // the last.
  const TRect listRow = list->Items()->Item(1)->DisplayRect(drBounds);
  const TRect boxRow = box->ItemRect(1);
  const TRect treeRow = tree->Items()->Item(1)->DisplayRect(false);
  // Returns a callable that the sequence can run after middle has returned, so the control pointer
  // and the rectangle are captured by value. References to the parameters would dangle by then.
  auto middle = [](TControl* c, const TRect& r) {
    return [c, r] { return ScreenPointOf(c, r.Left + 20, (r.Top + r.Bottom) / 2); };
  };
  TSequence steps;
  // No wait stands between the two clicks of a pair, since a delay could split them into single
  // clicks. Between controls the double click time is waited out, so that the last click on one
  // can't pair with the first on the next.
  steps.Click(middle(list, listRow))
      .Click(middle(list, listRow))
      .WaitFor([&] { return listLog.Count == 1; }, "the list view's double click")
      .Do([] { WaitOutDoubleClickTime(); })
      .Click(middle(box, boxRow))
      .Click(middle(box, boxRow))
      .WaitFor([&] { return boxLog.Count == 1; }, "the list box's double click")
      .Do([] { WaitOutDoubleClickTime(); })
      .Click(middle(tree, treeRow))
      .Click(middle(tree, treeRow))
      .WaitFor([&] { return treeLog.Count == 1; }, "the tree view's double click");
  ASSERT_TRUE(steps.Run());
  // The second press of a pair must leave the row selected, not toggle it off.
  EXPECT_EQ(list->Selected(), list->Items()->Item(1));
  EXPECT_EQ(box->ItemIndex(), 1);
  EXPECT_EQ(tree->Selected(), tree->Items()->Item(1));
  // Each wait saw its count at 1 only at that moment. The sum is taken after the whole sequence,
  // so a late extra double click on the list, say, would make it 4.
  EXPECT_EQ(listLog.Count + boxLog.Count + treeLog.Count, 3);
}

}  // namespace
