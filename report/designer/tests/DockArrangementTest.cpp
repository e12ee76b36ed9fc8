// Docks on a form offscreen, with tool windows of the tests' own: the row arrangement, the row
// geometry a drop uses, the refusals, and the thickness a dock takes. Expectations are worked
// by hand from the arrangement's passes; a docked window's length is its client length plus
// 13 (2-pixel border on both sides and the 9-pixel grip), its thickness its cross size plus 4.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/tests/BenchToolWindow.h"
#include "report/designer/tests/DockFormTest.h"

namespace {

// Docked() takes this off the outer length it is given, so a length of 50 becomes a client length
// of 37 and the tests can state whole rectangles in outer pixels.
constexpr Integer kAlongFrame = 13;

// Each test starts with a shown form of 300 by 300 client pixels and an empty top dock. The docks
// and windows are owned by the form, so a test deletes a window itself only where its going is
// part of what is checked.
class DockArrangementTest : public DockFormTest {
 protected:
  void SetUp() override {
    MakeForm();
    // The frame's width is added so that the client area starts near 300. The two client setters
    // then fix it exactly, and the overflow arithmetic below relies on that width.
    form_->SetBounds(0, 0, 300 + form_->Width() - form_->ClientWidth(), 400);
    form_->SetClientWidth(300);
    form_->SetClientHeight(300);
    top_ = NewDock(ppdpTop);
    ShowForm();
  }
  // A window docked with an outer length along the row.
  TBenchToolWindow* Docked(TppDock97* dock, Integer row, Integer pos, Integer length, Integer cross = 22) {
    auto* w = new TBenchToolWindow(form_.get(), length - kAlongFrame, cross);
    // Row and position are set before docking, so the window already carries them when it enters
    // the dock.
    w->SetDockRow(row);
    w->SetDockPos(pos);
    w->SetDockedTo(dock);
    return w;
  }
};

TEST_F(DockArrangementTest, WindowsOfARowLieSideBySideInPositionOrderAndARowTooLongShiftsBack) {
  ASSERT_EQ(top_->Width(), 300);
  TBenchToolWindow* a = Docked(top_, 0, 10, 50);
  TBenchToolWindow* b = Docked(top_, 0, 5, 40);
  // b asks for 5 and ends at 45, which overlaps a's wish for 10, so a is pushed to 45. The pushed
  // place is also written back to a's DockPos.
  EXPECT_EQ(b->BoundsRect(), Rect(5, 0, 45, 26));
  EXPECT_EQ(a->BoundsRect(), Rect(45, 0, 95, 26));
  EXPECT_EQ(b->DockPos(), 5);
  EXPECT_EQ(a->DockPos(), 45);
  // The list follows position, not the order of docking: b came second but lies first.
  EXPECT_EQ(top_->DockList(), (std::vector<TppCustomToolWindow97*>{b, a}));
  EXPECT_EQ(top_->Height(), 26);

  TBenchToolWindow* c = Docked(top_, 1, 50, 200);
  TBenchToolWindow* d = Docked(top_, 1, 60, 200);
  // c wants 50 to 250, which pushes d to 250 to 450, 150 beyond the dock's 300. The row can shift
  // back only by c's 50, so d still ends 100 pixels past the edge.
  EXPECT_EQ(c->BoundsRect(), Rect(0, 26, 200, 52));
  EXPECT_EQ(d->BoundsRect(), Rect(200, 26, 400, 52));
  EXPECT_EQ(top_->Height(), 52);
}

TEST_F(DockArrangementTest, ARowIsAsThickAsItsThickestWindowAndAtLeastEightPlusTheFrame) {
  TBenchToolWindow* thick = Docked(top_, 0, 0, 50, 22);
  TBenchToolWindow* thin = Docked(top_, 1, 0, 50, 3);
  EXPECT_EQ(thick->Height(), 26);
  // A cross size of 3 is raised to 8, and the frame's 4 make 12: the row runs from 26 to 38.
  EXPECT_EQ(thin->BoundsRect(), Rect(0, 26, 50, 38));
  // Row sizes are kept without the frame, while the dock's height counts 4 more for each row.
  EXPECT_EQ(top_->RowSizes(), (std::vector<Integer>{22, 8}));
  EXPECT_EQ(top_->Height(), 26 + 12);
  // A thin window beside the thick one takes the row's size.
  TBenchToolWindow* beside = Docked(top_, 0, 100, 50, 3);
  EXPECT_EQ(beside->BoundsRect(), Rect(100, 0, 150, 26));
  EXPECT_EQ(beside->ClientHeight(), 22);
}

TEST_F(DockArrangementTest, EveryEmptyRowGoesInOneArrangementEvenForADamagedRowNumber) {
  struct Case {
    const char* what;
    Integer secondRow;
  };
  // Both cases must give the same result. With two billion, work done once per row number instead
  // of once per window would show as an endless or failing arrangement.
  for (const Case& c : {Case{"rows 0 and 3", 3}, Case{"a stored row of two billion", 2000000000}}) {
    SCOPED_TRACE(c.what);
    TBenchToolWindow* first = Docked(top_, 0, 0, 50);
    // Arrangement is off while the second window docks, so the gap before its row is still there
    // when both windows are in.
    top_->DisableArrangement();
    TBenchToolWindow* second = Docked(top_, c.secondRow, 0, 50);
    top_->EnableArrangement();
    top_->Rearrange();
    EXPECT_EQ(first->DockRow(), 0);
    EXPECT_EQ(second->DockRow(), 1);
    EXPECT_EQ(second->Top(), 26);
    EXPECT_EQ(top_->Height(), 52);
    // The windows are freed here and not with the form, because the next case needs an empty dock.
    delete first;
    delete second;
    EXPECT_EQ(top_->Height(), 0);
  }
}

TEST_F(DockArrangementTest, LimitToOneRowPutsEveryWindowInRowZero) {
  TBenchToolWindow* a = Docked(top_, 0, 0, 50);
  TBenchToolWindow* b = Docked(top_, 2, 0, 50);
  top_->SetLimitToOneRow(true);
  EXPECT_EQ(b->DockRow(), 0);
  EXPECT_EQ(a->BoundsRect(), Rect(0, 0, 50, 26));
  // Both windows want position 0. Once they share a row, b is pushed to the end of a, at 50.
  EXPECT_EQ(b->BoundsRect(), Rect(50, 0, 100, 26));
  EXPECT_EQ(top_->Height(), 26);
}

TEST_F(DockArrangementTest, AnEmptyDockIsZeroThickOrOneWithFixAlign) {
  EXPECT_EQ(top_->Height(), 0);
  top_->SetFixAlign(true);
  EXPECT_EQ(top_->Height(), 1);
  TBenchToolWindow* w = Docked(top_, 0, 0, 50);
  EXPECT_EQ(top_->Height(), 26);
  // Deleting the window is enough to make the dock arrange itself again; no call to Rearrange is
  // needed.
  delete w;
  EXPECT_EQ(top_->Height(), 1);
}

TEST_F(DockArrangementTest, BottomAndRightDocksKeepTheirOuterEdgeAndGrowInwards) {
  TppDock97* bottom = NewDock(ppdpBottom);
  TppDock97* right = NewDock(ppdpRight);
  TestKit::ProcessMessages();
  Docked(bottom, 0, 0, 50);
  // The edge is noted with one row and compared with two. Growing from 26 to 52 must therefore
  // move Top up by 26, from 274 to 248, and leave the sum at 300.
  const Integer bottomEdge = bottom->Top() + bottom->Height();
  EXPECT_EQ(bottomEdge, form_->ClientHeight());
  Docked(bottom, 1, 0, 50);
  EXPECT_EQ(bottom->Height(), 52);
  EXPECT_EQ(bottom->Top() + bottom->Height(), bottomEdge);

  Docked(right, 0, 0, 50);
  const Integer rightEdge = right->Left() + right->Width();
  EXPECT_EQ(rightEdge, form_->ClientWidth());
  TBenchToolWindow* second = Docked(right, 1, 0, 50);
  EXPECT_EQ(right->Width(), 52);
  EXPECT_EQ(right->Left() + right->Width(), rightEdge);
  // Vertical: the grip is on top, rows are columns.
  EXPECT_EQ(second->BoundsRect(), Rect(26, 0, 52, 50));
  EXPECT_EQ(second->ClientWidth(), 22);
}

TEST_F(DockArrangementTest, DropRowsOpenANewRowWithinFivePixelsOfABoundary) {
  Docked(top_, 0, 0, 50);
  Docked(top_, 1, 0, 50);
  ASSERT_EQ(top_->Height(), 52);
  struct Band {
    Integer from, to;
    Integer row;
    bool insert;
  };
  // Two rows of 26 put the boundaries at 0, 26 and 52. A boundary's band reaches from 4 pixels
  // before it to 5 after it, so 26 gives 22 to 31. Past 57 the answer is row 2 without an
  // insertion, since no row there has to move.
  const Band bands[] = {{0, 5, 0, true},   {6, 21, 0, false}, {22, 31, 1, true},
                        {32, 47, 1, false}, {48, 57, 2, true}, {58, 400, 2, false}};
  for (const Band& band : bands)
    for (Integer pos = band.from; pos <= band.to; ++pos) {
      // The flag starts as the opposite of the expected value, so a call that left it unset would
      // fail.
      bool insert = !band.insert;
      EXPECT_EQ(top_->FindDropRow(pos, insert), band.row) << "at " << pos;
      EXPECT_EQ(insert, band.insert) << "at " << pos;
    }
  EXPECT_EQ(top_->RowAtOffset(30), 1);
  // An offset below the last row gives one more than the highest row.
  EXPECT_EQ(top_->RowAtOffset(60), 2);
  EXPECT_EQ(top_->HighestRow(), 1);
  // Rows from 1 on move up by one and row 1 stays empty. No arrangement runs here, or it would
  // close the gap again.
  top_->InsertRowAt(1);
  EXPECT_EQ(top_->DockList()[1]->DockRow(), 2);
  EXPECT_EQ(top_->DockList()[0]->DockRow(), 0);
}

TEST_F(DockArrangementTest, AnEmptyDockHasNoHighestRow) { EXPECT_EQ(top_->HighestRow(), -1); }

TEST_F(DockArrangementTest, RefusalsRaiseTheirTextAndChangeNothing) {
  Docked(top_, 0, 0, 50);
  TppDock97* empty = NewDock(ppdpLeft);
  auto* window = new TBenchToolWindow(form_.get());
  // This owner is no form, so both constructors given it must refuse. Its component count of 0
  // afterwards shows that a refused object does not stay in its owner's list.
  auto* panelOwner = new TComponent(nullptr);
  std::unique_ptr<TComponent> keep(panelOwner);
  struct Case {
    const char* text;
    std::function<void()> act;
    std::function<bool()> unchanged;
  };
  // Each case pairs an act that must throw with a check of the state it could have spoilt. The
  // acts run later, in the loop, and capture the locals by reference.
  const Case cases[] = {
      {"TppDock97 must be owned by a form", [&] { new TppDock97(panelOwner); },
       [&] { return panelOwner->ComponentCount() == 0; }},
      {"A TppDock97 control cannot be placed inside a TppToolbar97 or another TppDock97",
       [&] { empty->SetParent(top_); }, [&] { return empty->Parent() == form_.get(); }},
      {"A TppDock97 control cannot be placed inside a TppToolbar97 or another TppDock97",
       [&] { empty->SetParent(window); }, [&] { return empty->Parent() == form_.get(); }},
      {"Cannot hide a TppDock97", [&] { top_->SetVisible(false); }, [&] { return top_->Visible(); }},
      {"Cannot change Position of a TppDock97 if it already contains controls", [&] { top_->SetPosition(ppdpLeft); },
       [&] { return top_->Position() == ppdpTop && top_->Align() == alTop; }},
      {"Tool windows must be owned by a form", [&] { new TBenchToolWindow(panelOwner); },
       [&] { return panelOwner->ComponentCount() == 0; }},
      {"A tool window can only be placed on a TppDock97 or directly on the form",
       [&] { window->SetParent(new TWinControl(form_.get())); },
       [&] { return dynamic_cast<TFloatParent*>(window->Parent()) != nullptr && !window->Docked(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      c.act();
      // This failure does not end the test, so the state is still checked and the remaining cases
      // still run.
      ADD_FAILURE() << "no refusal";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(String(e.what()), c.text);
    }
    EXPECT_TRUE(c.unchanged());
  }
  // An empty dock may change its side.
  empty->SetPosition(ppdpBottom);
  EXPECT_EQ(empty->Align(), alBottom);
}

}  // namespace
