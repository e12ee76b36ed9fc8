// Where a control sits and who owns it, on real forms, frames and grids shown offscreen; the
// window style, screen and scaling queries; and the left-button release posted to the active
// form's pressed control.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Label.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Counts the change notices, so a test can tell one notice from none or several.
class CountingDesigner : public IDesignerHook {
 public:
  void Modified() override { ++Calls; }
  int Calls = 0;
};

// Each test gets a fresh form. Controls created with new are given an owner and are not deleted by
// the tests; those without an owner are locals.
class WindowQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before the first form is made.
    EnsureGuiApplication();
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
  }
  // Every posted message for Wnd, taken from the queue.
  static std::vector<TMsg> TakePosted(HWND Wnd) {
    std::vector<TMsg> taken;
    // PM_REMOVE empties the queue as it reads, so a second call returns only what was posted
    // since. A null Wnd takes the messages of every window of this thread.
    for (TMsg msg; PeekMessage(msg, Wnd, 0, 0, PM_REMOVE);) taken.push_back(msg);
    return taken;
  }
  std::unique_ptr<TForm> form;
};

TEST_F(WindowQueriesTest, ClassNamesClimbTheAncestorsIgnoringCase) {
  EXPECT_TRUE(InheritsFromClassName(TStringGrid::StaticClass(), "tcustomgrid"));
  // The class itself counts as well as its ancestors.
  EXPECT_TRUE(InheritsFromClassName(TStringGrid::StaticClass(), "TStringGrid"));
  EXPECT_FALSE(InheritsFromClassName(TEdit::StaticClass(), "TCustomGrid"));
  EXPECT_FALSE(InheritsFromClassName(TClass{nullptr}, "TObject"));
}

TEST_F(WindowQueriesTest, GridAndInspectorParentsAreKnownByClassName) {
  auto* grid = new TStringGrid(form.get());
  grid->SetParent(form.get());
  auto* inGrid = new TEdit(form.get());
  // The form owns this edit but the grid is its parent, so a true answer below shows that IsInGrid
  // follows parents, not owners.
  inGrid->SetParent(grid);
  auto* onForm = new TEdit(form.get());
  onForm->SetParent(form.get());
  // With neither owner nor parent, the climb has nowhere to go and must answer false.
  TEdit loose(nullptr);

  EXPECT_TRUE(IsInGrid(inGrid));
  EXPECT_FALSE(IsInGrid(onForm));
  EXPECT_FALSE(IsInGrid(&loose));
  EXPECT_FALSE(IsInGrid(nullptr));
  EXPECT_FALSE(IsInDataInspector(inGrid));
  EXPECT_FALSE(IsPaintCopyInInspector(inGrid));

  EXPECT_FALSE(IsPaintCopyState(inGrid->ControlState()));
  // Adds the one flag to the state the edit already has; the edit is the same before and after, so
  // only csPaintCopy can change the answer.
  inGrid->SetControlState(inGrid->ControlState() + csPaintCopy);
  EXPECT_TRUE(IsPaintCopyState(inGrid->ControlState()));
}

TEST_F(WindowQueriesTest, OwnersAreFoundFromTheComponentUp) {
  auto* frame = new TFrame(form.get());
  frame->SetParent(form.get());
  auto* inFrame = new TEdit(frame);
  inFrame->SetParent(frame);
  // It gets an owner but no parent, so the form can be found only through ownership.
  auto* onForm = new TEdit(form.get());
  TEdit unowned(nullptr);

  // The edit's owner is the frame and the frame's owner is the form: this search stops at the
  // frame, while GetOwnerForm passes it and goes on to the form.
  EXPECT_EQ(GetOwnerFormOrFrame(inFrame), frame);
  EXPECT_EQ(GetOwnerForm(inFrame), form.get());
  EXPECT_EQ(GetOwnerFormOrFrame(onForm), form.get());
  // The search begins with the component itself, so a form is its own answer.
  EXPECT_EQ(GetOwnerForm(form.get()), form.get());
  EXPECT_EQ(GetOwnerForm(&unowned), nullptr);
  EXPECT_EQ(GetOwnerFormOrFrame(nullptr), nullptr);
}

TEST_F(WindowQueriesTest, TheDesignerOfADesignedFormHearsOfChanges) {
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  NotifyDesignerModified(edit);  // no designer: nothing to tell
  EXPECT_FALSE(IsDesigningForm(edit));

  CountingDesigner designer;
  // The form is put in design mode and given a designer before the notice, which reaches the
  // designer by way of the edit's form.
  form->SetDesigning(true);
  form->SetDesigner(&designer);
  EXPECT_TRUE(IsDesigningForm(edit));
  NotifyDesignerModified(edit);
  EXPECT_EQ(designer.Calls, 1);
  // The designer is a local and the fixture's form outlives it, so the form must let go of the
  // pointer before the test ends.
  form->SetDesigner(nullptr);

  TEdit loose(nullptr);
  EXPECT_FALSE(IsDesigningForm(&loose));
  loose.SetDesigning(true);
  EXPECT_TRUE(IsDesigningForm(&loose));  // no form: the control's own state
}

TEST_F(WindowQueriesTest, ClipChildrenIsClearedOnACreatedWindowOnly) {
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  form->Show();
  HWND wnd = edit->Handle();
  // WS_TABSTOP is set as well to show that only the one style bit is cleared and the rest of the
  // style word is kept.
  SetWindowLong(wnd, GWL_STYLE, GetWindowLong(wnd, GWL_STYLE) | WS_CLIPCHILDREN | WS_TABSTOP);
  ClearClipChildrenStyle(edit);
  EXPECT_EQ(GetWindowLong(wnd, GWL_STYLE) & WS_CLIPCHILDREN, 0u);
  EXPECT_NE(GetWindowLong(wnd, GWL_STYLE) & WS_TABSTOP, 0u);

  TEdit unmade(nullptr);
  // An edit without a window must be left without one: clearing the style may not create the
  // window as a side effect.
  ClearClipChildrenStyle(&unmade);
  EXPECT_FALSE(unmade.HandleAllocated());
  ClearClipChildrenStyle(nullptr);
}

TEST_F(WindowQueriesTest, ScreenAndScaleFacts) {
  EXPECT_EQ(ScaleForPixelsPerInch(96, 120), 120);
  EXPECT_EQ(ScaleForPixelsPerInch(10, 144), 15);
  // 7 * 120 / 96 is 8.75, and the fraction is dropped instead of rounded to 9.
  EXPECT_EQ(ScaleForPixelsPerInch(7, 120), 8);  // 8.75 rounds down
  // The product 100000000 * 192 is 19200000000, far beyond 32 bits, although the result fits; the
  // multiplication has to be done in a wider type.
  EXPECT_EQ(ScaleForPixelsPerInch(100000000, 192), 200000000);  // no overflow on the way
  TRect expected;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &expected, 0));
  // Starting from -1 in all four fields shows that GetWorkArea fills the whole rectangle.
  TRect area{-1, -1, -1, -1};
  GetWorkArea(area);
  EXPECT_EQ(area, expected);
  EXPECT_GT(area.Width(), 0);
  EXPECT_FALSE(IsLowOnMemory());
}

TEST_F(WindowQueriesTest, ALeftButtonReleaseGoesToThePressedWindowChild) {
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  auto* first = new TEdit(form.get());
  first->SetParent(form.get());
  auto* pressed = new TEdit(form.get());
  pressed->SetParent(form.get());
  form->Show();
  TestKit::ProcessMessages();
  // The release is looked for on the screen's active form, so the checks below mean nothing unless
  // this form is it.
  ASSERT_EQ(Screen->ActiveForm(), form.get());
  // Showing the form may leave messages in the queue; they are dropped so that the counts below
  // cover the release alone.
  TakePosted(nullptr);

  ReleasePendingMouseButton();
  EXPECT_TRUE(TakePosted(nullptr).empty());

  // A pressed graphic control is no window: the pressed edit after it receives the release.
  label->SetControlState(label->ControlState() + csLButtonDown);
  // The first edit stays unpressed, so the release must pass over it too and not simply go to the
  // first child with a window.
  pressed->SetControlState(pressed->ControlState() + csLButtonDown);
  ReleasePendingMouseButton();
  std::vector<TMsg> posted = TakePosted(nullptr);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].hwnd, pressed->Handle());
  EXPECT_EQ(posted[0].message, WM_LBUTTONUP);
  EXPECT_EQ(posted[0].wParam, 0u);
  EXPECT_EQ(posted[0].lParam, 0);

  // The form is now marked pressed itself, and the single release goes to its own window although
  // the test has not cleared the flags on its children.
  form->SetControlState(form->ControlState() + csLButtonDown);
  ReleasePendingMouseButton();
  posted = TakePosted(nullptr);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].hwnd, form->Handle());
}

}  // namespace
