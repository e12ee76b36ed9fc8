// Floating tool windows on a virtual X display with the real pointer and keys: hidden while the
// program is inactive or its form minimised (and still Visible then), a click that does not take
// the form's activation, the focus handed back to the form, Alt+F4's WM_CLOSE passed to the form;
// and the picture of a bench form with windows docked on all four sides.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/tests/BenchToolWindow.h"
#include "report/designer/xtests/DesignerPictures.h"

namespace {

using namespace RealInput;

// Exercises floating and docked tool windows owned by one form, with real clicks, real keys and
// changes of the active program. The fixture makes the form with a top dock and an edit, and
// Started() brings it to a known state with the program active and the edit focused. Tests then
// add windows and compare three views of them: the Visible property, the widget's real state and
// the pixels on the screen. The counters here receive the events and must outlive the form that
// calls them.
struct Counts : TObject {
  int VisibleChanges = 0;
  int CloseQueries = 0;
  void VisibleChanged(TObject*) { ++VisibleChanges; }
  void CloseQuery(TObject*, bool& CanClose) {
    ++CloseQueries;
    // Refuses the close, so a test can see that the form was asked and still find it open.
    CanClose = false;
  }
};

class ToolWindowRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 420, 300);
    form_->SetCaption("Owner");
    top_ = new TppDock97(form_.get());
    top_->SetName("dckDesignTop");
    top_->SetParent(form_.get());
    // The rectangle gives left, top, right and bottom, so the edit is 180 wide and 21 high.
    edit_ = Place<TEdit>(form_.get(), Rect(20, 120, 200, 141));
    form_->OnCloseQuery = TCloseQueryEvent(&counts_, &Counts::CloseQuery);
  }
  void TearDown() override {
    // The form owns the controls made with it as owner, so this frees them too; the raw pointers
    // in the fixture are not to be used afterwards.
    form_.reset();
    RealInputTest::TearDown();
  }
  // The window floats until a test docks it. Its name is also its section in the saved positions,
  // which SavedInts looks up. Tests place windows at x 480, right of the form, which ends at 40 +
  // 420 = 460, so the two do not cover each other.
  TBenchToolWindow* NewFloating(const char* name, Integer x, Integer y) {
    auto* w = new TBenchToolWindow(form_.get(), 120, 60);
    w->SetName(name);
    w->SetCaption(name);
    w->SetBounds(x, y, w->Width(), w->Height());
    return w;
  }
  // The click matters as well as the activation: the edit must hold the focus, so that later
  // checks can tell whether the focus came back to it.
  bool Started() {
    if (!ShowActive(form_.get())) return false;
    if (!Click(ScreenPointOf(edit_))) return false;
    return WaitUntil([&] { return edit_->Focused() && Application->Active(); });
  }
  // A press on a tool window's client starts a move whose loop runs until the release, so the
  // release must be a step that arrives inside it (a plain click waits for its press first).
  static bool ClickInLoop(QPoint at) {
    TSequence click;
    click.Click([at] { return at; });
    return click.Run();
  }
  // Tells whether the widget is really up, which may differ from Visible(). The handle is asked
  // first, so a window without one counts as not shown.
  static bool Shown(TWinControl* w) { return w->HandleAllocated() && w->Widget()->isVisible(); }
  std::map<std::string, Integer> SavedInts(const String& section) {
    std::map<std::string, Integer> values;
    // Runs the real saving code but catches its integers in a map, keeping those of the one
    // section and dropping the strings. A key that was not saved reads as 0 through the map's
    // operator.
    ppSavePositionsWith(
        form_.get(),
        [&](const String& s, const String& key, Integer value, void*) {
          if (s == section) values[key] = value;
        },
        [](const String&, const String&, const String&, void*) {}, nullptr);
    return values;
  }
  std::unique_ptr<TForm> form_;
  TppDock97* top_ = nullptr;
  TEdit* edit_ = nullptr;
  Counts counts_;
};

TEST_F(ToolWindowRealTest, FloatingWindowsHideWhileTheProgramIsInactiveAndStayVisibleMeanwhile) {
  ASSERT_TRUE(Started());
  TBenchToolWindow* hiding = NewFloating("tbHiding", 480, 60);
  TBenchToolWindow* staying = NewFloating("tbStaying", 480, 220);
  // The counterpart: it stays up while the program is inactive, so its caption can be examined
  // then.
  staying->SetHideWhenInactive(false);
  TBenchToolWindow* docked = NewFloating("tbDocked", 480, 380);
  docked->SetDockedTo(top_);
  // Attached to see that hiding and coming back do not count as a change of Visible; the count is
  // checked at the very end, after both.
  hiding->OnVisibleChanged = TNotifyEvent(&counts_, &Counts::VisibleChanged);
  // Made while the form was shown: the pending message settles them once the loop runs.
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(hiding) && OnScreen(staying) && OnScreen(docked); }));

  ASSERT_TRUE(FocusOtherClient());
  ASSERT_TRUE(WaitUntil([&] { return !Application->Active(); }));
  ASSERT_TRUE(WaitUntil([&] { return !Shown(hiding); })) << "the floating window stayed on the screen";
  EXPECT_TRUE(hiding->Visible());
  EXPECT_TRUE(Shown(staying));
  EXPECT_TRUE(staying->InactiveCaption());
  EXPECT_TRUE(Shown(docked));
  // A position saved while the window is hidden this way still records it as visible.
  EXPECT_EQ(SavedInts("tbHiding")["Visible"], 1);
  // The inactive caption as the screen shows it.
  const TRect caption = staying->CaptionRect();
  QImage picture;
  // Offsets are taken from the client area's origin, and the caption lies above it. The point is 6
  // left of the caption's right edge and 17 above its Top, so a Top of 3 gives a row 14 above the
  // client area.
  const QPoint at = ScreenPointOf(staying, 0, 0) + QPoint(caption.Right - 2 - 4, caption.Top + 2 - 19);
  const QRgb inactive = static_cast<QRgb>(ColorToRGB(clInactiveCaption));
  // A TColor keeps red in its lowest byte and QRgb keeps it in the third, so the parts are taken
  // out one by one: 0xC08040 gives red 0x40, green 0x80 and blue 0xC0.
  const QRgb inactiveRgb = qRgb(inactive & 0xFF, (inactive >> 8) & 0xFF, (inactive >> 16) & 0xFF);
  // Takes a new picture on each try, since the repaint may come after the state has changed.
  EXPECT_TRUE(WaitUntil([&] {
    picture = ScreenPicture();
    return picture.pixel(at) == inactiveRgb;
  })) << "the caption is not drawn inactive";

  ASSERT_TRUE(Click(ScreenPointOf(edit_)));
  ASSERT_TRUE(WaitUntil([&] { return Application->Active(); }));
  ASSERT_TRUE(WaitUntil([&] { return Shown(hiding); })) << "the floating window did not come back";
  EXPECT_FALSE(staying->InactiveCaption());
  EXPECT_EQ(counts_.VisibleChanges, 0);
}

TEST_F(ToolWindowRealTest, MinimisingTheFormHidesItsFloatingWindowsAndRestoringShowsThem) {
  ASSERT_TRUE(Started());
  TBenchToolWindow* w = NewFloating("tbFloat", 480, 60);
  // With hiding on inactivity turned off, only the minimised form can be the reason the window
  // goes.
  w->SetHideWhenInactive(false);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(w); }));
  form_->SetWindowState(wsMinimized);
  ASSERT_TRUE(WaitUntil([&] { return !Shown(w); })) << "the floating window stayed with its form minimised";
  EXPECT_TRUE(w->Visible());
  const QImage picture = ScreenPicture();
  // The widget's state alone would not reveal an image left behind, so the screen itself is looked
  // at.
  EXPECT_NE(picture.pixel(ScreenPointOf(w)), qRgb(0xC0, 0xC0, 0xC0)) << "the window's face is still on the screen";
  form_->SetWindowState(wsNormal);
  ASSERT_TRUE(WaitUntil([&] { return Shown(w); })) << "the floating window did not come back";
}

TEST_F(ToolWindowRealTest, AClickLeavesTheFormActiveAndTheFocusReturnsToTheFormsControl) {
  ASSERT_TRUE(Started());
  TBenchToolWindow* w = NewFloating("tbFloat", 480, 60);
  auto* toolEdit = new TEdit(form_.get());
  toolEdit->SetParent(w);
  toolEdit->SetBounds(4, 4, 100, 21);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(w); }));
  // The point (110, 50) is inside the 120 by 60 client but outside the edit, which ends at 104 and
  // 25, so the press lands on the window's own face.
  ASSERT_TRUE(ClickInLoop(ScreenPointOf(w, 110, 50)));
  ASSERT_TRUE(WaitUntil([&] { return form_->Active() && edit_->Focused(); }));
  EXPECT_TRUE(Shown(w));

  ASSERT_TRUE(Click(ScreenPointOf(toolEdit)));
  ASSERT_TRUE(WaitUntil([&] { return toolEdit->Focused(); })) << "the floating window's edit never got the focus";
  ASSERT_TRUE(Click(ScreenPointOf(edit_)));
  ASSERT_TRUE(WaitUntil([&] { return edit_->Focused() && form_->Active(); }));
  // Typed keys go to whichever control really has the focus, so the two texts show it
  // independently of Focused().
  ASSERT_TRUE(TypeText("ok"));
  ASSERT_TRUE(WaitUntil([&] { return edit_->Text() == "ok"; }));
  EXPECT_EQ(toolEdit->Text(), "");
}

TEST_F(ToolWindowRealTest, ActivateParentActivatesTheFormWhenAnotherFormWasActive) {
  ASSERT_TRUE(Started());
  TBenchToolWindow* w = NewFloating("tbFloat", 480, 60);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(w); }));
  std::unique_ptr<TForm> other(NewForm<TForm>(nullptr));
  // Placed below the owner form, which ends at 40 + 300 = 340, and clear of the floating window,
  // so the click that follows is not caught by it.
  other->SetBounds(40, 400, 300, 150);
  ASSERT_TRUE(ShowActive(other.get()));
  ASSERT_TRUE(WaitUntil([&] { return other->Active(); }));
  ASSERT_TRUE(ClickInLoop(ScreenPointOf(w, 110, 50)));
  EXPECT_TRUE(WaitUntil([&] { return form_->Active(); })) << "the owner form was not activated";
}

TEST_F(ToolWindowRealTest, CloseSentToAFloatingWindowAsksTheOwnerForm) {
  ASSERT_TRUE(Started());
  TBenchToolWindow* w = NewFloating("tbFloat", 480, 60);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(w); }));
  // SendMessage returns only after the message has been handled, so the count can be checked at
  // once without waiting.
  SendMessage(w->Handle(), WM_CLOSE);
  EXPECT_EQ(counts_.CloseQueries, 1);
  EXPECT_TRUE(form_->Visible());
}

TEST_F(ToolWindowRealTest, APictureOfWindowsDockedOnAllFourSides) {
  form_->SetBounds(20, 20, 640, 440);
  auto* bottom = new TppDock97(form_.get());
  bottom->SetPosition(ppdpBottom);
  bottom->SetParent(form_.get());
  auto* left = new TppDock97(form_.get());
  left->SetPosition(ppdpLeft);
  left->SetParent(form_.get());
  auto* right = new TppDock97(form_.get());
  right->SetPosition(ppdpRight);
  right->SetParent(form_.get());
  struct Place {
    TppDock97* dock;
    Integer row, pos, along;
  };
  // The first two share the top dock's row 0, covering 0 to 150 and 170 to 260; the third opens
  // row 1. The other docks get one window each.
  for (const Place& p : {Place{top_, 0, 0, 150}, Place{top_, 0, 170, 90}, Place{top_, 1, 20, 200},
                         Place{bottom, 0, 40, 160}, Place{left, 0, 10, 120}, Place{right, 0, 30, 90}}) {
    auto* w = new TBenchToolWindow(form_.get(), p.along, 22);
    // Row and position are set before docking, so they are in place when the dock takes the window
    // in.
    w->SetDockRow(p.row);
    w->SetDockPos(p.pos);
    w->SetDockedTo(p.dock);
  }
  TBenchToolWindow* floating = NewFloating("Floating", 700, 120);
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(floating); }));
  // Each row takes 26, which is 4 more than the window's 22. Two rows make the top dock 52 high,
  // and the left dock's single row makes it 26 wide.
  EXPECT_EQ(top_->Height(), 52);
  EXPECT_EQ(left->Width(), 26);
  // In this run's own folder: a picture found there is this run's.
  const std::filesystem::path picture = DesignerPictureFolder() / "designer-docks.png";
  std::filesystem::remove(picture);
  SaveScreenPicture(picture.string());
  // Loading the picture proves more than that a file exists: it must also be a readable image.
  EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull()) << picture;
}

}  // namespace
