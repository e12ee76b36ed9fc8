// A designer user's stories under a window manager with the real pointer and keys: a label
// deleted with the Delete key and Ctrl+O right after, a size typed into the Format bar's size
// box, the window opened where a stored place would put its title bar or status bar off the
// screen, and the pointer resting on a toolbar button.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gui/ComboBox.h"
#include "platform/gui/HintShowing.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/engine/SystemVariable.h"
#include "report/foundation/IniStorage.h"

namespace {

using namespace RealInput;

// Runs the designer window through five user stories, each built from components put in the
// report, an opened window and a TSequence of pointer and key steps. The steps take their points
// and conditions as lambdas, so a position or state is read when its step runs, not when the
// sequence is written. WaitFor steps hold the next input back until the window has caught up with
// the last one. What the report, the window and the Qt widgets then hold is compared after Run,
// and the variables a Do step fills keep values that exist only midway.
class DesignerUserRealTest : public DesignerRealBench {
 protected:
  DesignerUserRealTest() : DesignerRealBench("kovar-designeruserreal") {}

  // Without KOVAR_WINDOW_MANAGER the skip returns from here and gtest leaves the test body out.
  // Only a missing variable counts: one set to an empty value lets the tests run.
  void SetUp() override {
    // Frames, activation and the pointer as a window manager gives them.
    if (!std::getenv("KOVAR_WINDOW_MANAGER")) GTEST_SKIP() << "needs X and a window manager: scripts/real-display";
    DesignerRealBench::SetUp();
  }

  // Builds a condition for WaitFor that reads the selection afresh at each poll. The count must
  // match exactly, so a click that picks two components does not satisfy Selected(1).
  std::function<bool()> Selected(std::size_t aCount) {
    return [this, aCount] { return window_->Design().Selection().size() == aCount; };
  }
  // True for a modal window that does not have the keys yet as well, so its negation means that
  // none is left.
  static bool ModalShown() { return QApplication::activeModalWidget() != nullptr; }
  // Shown and taking the keys.
  static bool ModalActive() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window can be modal before it is activated, and a key pressed in between would go
    // elsewhere. Steps that press a key for the modal window therefore wait for this and not for
    // ModalShown.
    return modal && modal->isActiveWindow();
  }
};

TEST_F(DesignerUserRealTest, ALabelDeletedWithTheDeleteKeyThenCtrlOLeavesTheDesignerWorking) {
  // The band's only object, which is why an object count of 0 below means that this label went.
  TppLabel* label = AddLabel("lblGone", 16, 8);
  ASSERT_TRUE(Open());
  // The pointer stays where the label was while Ctrl+O opens a modal window over the designer.
  bool modalShown = false;
  // Only the first step uses label, since Delete then takes it out of the band. Ctrl+O follows
  // with no pointer move, so the modal window opens while the pointer rests over a place whose
  // control has just gone.
  ASSERT_TRUE(TSequence()
                  .ClickOver([&] { return Middle(label); })
                  .WaitFor(Selected(1), "a click picks the label")
                  .PressKey(VK_DELETE)
                  .WaitFor([&] { return detail_->GetObjectCount() == 0; }, "Delete takes the label away")
                  .PressKey('O', {ssCtrl})
                  .WaitFor(ModalActive, "Ctrl+O opens a modal window")
                  .Do([&] { modalShown = true; })
                  .PressKey(VK_ESCAPE)
                  .WaitFor([] { return !ModalShown(); }, "Escape closes it")
                  .Run());
  EXPECT_TRUE(modalShown);
  // The deleted label must not linger in the selection after the modal window has closed.
  EXPECT_TRUE(window_->Design().Selection().empty());
  EXPECT_TRUE(OnScreen(window_->Workspace()));
}

TEST_F(DesignerUserRealTest, TheFontSizeBoxTakesATypedSizeOnEnterAndRefusesOneNoFontCanHave) {
  TppLabel* label = AddLabel("lblSized", 16, 8);
  TFont font;
  font.Assign(label->Font());
  // A known starting size: the box must show 10 for the Ctrl+A step to pass, and 10 is the size
  // expected while typing.
  font.SetSize(10);
  label->SetFont(&font);
  ASSERT_TRUE(Open());
  auto* format = Named<TppFormatToolbar>("Format");
  ASSERT_NE(format, nullptr);
  TComboBox* box = format->FontSizeComboBox();
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(box); }));
  // The Qt editor inside the box, needed to see which text is selected. It exists only for an
  // editable combo box.
  QLineEdit* edit = static_cast<QComboBox*>(box->Widget())->lineEdit();
  const auto boxShows = [&](const char* aText) { return [&, aText] { return box->Text() == aText; }; };
  // The label's size after the 1 and again after the 2. Typing alone must change nothing, so {10,
  // 10} is expected; a box that applied each keystroke would give 1 and then 12.
  std::vector<Integer> sizesWhileTyping;
  bool warned = false;
  // Waiting for "10" to be selected makes the typed 1 replace it instead of joining it. The second
  // Ctrl+A has no such wait, but the check for exactly "99999" covers it: typed behind an
  // unselected 12, the text would read 1299999. The last Enter goes to the warning, which is
  // active by then.
  ASSERT_TRUE(TSequence()
                  .ClickOver([&] { return Middle(label); })
                  .WaitFor(Selected(1), "a click picks the label")
                  .ClickOver([&] { return ScreenPointOf(box, 10, box->Height() / 2); })
                  .WaitFor([&] { return window_->ActiveControl() == box; }, "a click puts the caret in the size box")
                  .PressKey('A', {ssCtrl})
                  .WaitFor([&] { return edit->selectedText() == QStringLiteral("10"); }, "Ctrl+A selects the box's text")
                  .TypeText("1")
                  .WaitFor(boxShows("1"), "the 1 replaces the selected text")
                  .Do([&] { sizesWhileTyping.push_back(label->Font()->Size()); })
                  .TypeText("2")
                  .WaitFor(boxShows("12"), "the box shows 12")
                  .Do([&] { sizesWhileTyping.push_back(label->Font()->Size()); })
                  .PressKey(VK_RETURN)
                  .WaitFor([&] { return label->Font()->Size() == 12; }, "Enter applies 12")
                  .PressKey('A', {ssCtrl})
                  .TypeText("99999")
                  .WaitFor(boxShows("99999"), "the box shows 99999")
                  .PressKey(VK_RETURN)
                  .WaitFor(ModalActive, "Enter on 99999 warns")
                  .Do([&] { warned = true; })
                  .PressKey(VK_RETURN)
                  .WaitFor([] { return !ModalShown(); }, "Enter closes the warning")
                  .Run());
  EXPECT_EQ(sizesWhileTyping, (std::vector<Integer>{10, 10}));
  EXPECT_TRUE(warned);
  EXPECT_EQ(label->Font()->Size(), 12);
  // The refused text gives way to the size the label still has.
  EXPECT_EQ(box->Text(), "12");
}

TEST_F(DesignerUserRealTest, TheDesignerWindowOpensWithItsTitleBarOnTheScreenWhereverItWasStored) {
  // Places that would put the title bar, or (larger than the screen) the status bar, off it.
  const TRect storedPlaces[] = {Rect(0, 0, 5000, 5000), Rect(0, 0, 700, 500), Rect(-300, -200, 700, 500),
                                Rect(40, 30, 5000, 5000)};
  // Right and Bottom hold a width and a height here, not edges: Rect(-300, -200, 700, 500) is a
  // window 700 wide and 500 high whose corner lies off the screen.
  for (const TRect& stored : storedPlaces) {
    SCOPED_TRACE(std::to_string(stored.Left) + "," + std::to_string(stored.Top) + " " +
                 std::to_string(stored.Right) + "x" + std::to_string(stored.Bottom));
    {
      // The place is written in a block of its own, so storage goes out of scope before the window
      // below loads its preferences.
      auto storage = TppIniStoragePlugIn::CreateInstance();
      storage->WriteInteger("Designer Position", "WindowState", 0);
      storage->WriteInteger("Designer Position", "Left", stored.Left);
      storage->WriteInteger("Designer Position", "Top", stored.Top);
      storage->WriteInteger("Designer Position", "Width", stored.Right);
      storage->WriteInteger("Designer Position", "Height", stored.Bottom);
    }
    // Each place gets a new window, which loads its preferences before it is shown, so that it
    // first appears from the stored place.
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(report_);
    window_->LoadPreferences();
    ASSERT_TRUE(ShowActive(window_.get()));
    QWidget* w = window_->Widget();
    // Qt's geometry() leaves the window manager's frame out, so the margin is taken off: contents
    // at 60 under a title bar of 25 put the frame's top at 35. The native window behind
    // windowHandle() is there once the window has been shown.
    const auto frameTop = [w] { return w->geometry().top() - w->windowHandle()->frameMargins().top(); };
    const auto frameLeft = [w] { return w->geometry().left() - w->windowHandle()->frameMargins().left(); };
    // The margins stay 0 until the window manager has framed the window. Measuring earlier would
    // check the contents alone and miss a title bar above the screen.
    ASSERT_TRUE(WaitUntil([&] { return w->windowHandle()->frameMargins().top() > 0; }));
    const TRect work = Screen->WorkAreaRect();
    EXPECT_TRUE(WaitUntil([&] { return frameTop() >= work.Top && frameLeft() >= work.Left; }))
        << "frame at " << frameLeft() << ", " << frameTop();
    // QRect's bottom() is the last row inside, top + height - 1: contents at 60 and 500 high end
    // at 559, and a margin of 5 makes that 564. Hence the strict comparison with the work area's
    // edge below.
    const auto frameBottom = [w] { return w->geometry().bottom() + w->windowHandle()->frameMargins().bottom(); };
    const auto frameRight = [w] { return w->geometry().right() + w->windowHandle()->frameMargins().right(); };
    EXPECT_TRUE(WaitUntil([&] { return frameBottom() < work.Bottom && frameRight() < work.Right; }))
        << "frame to " << frameRight() << ", " << frameBottom();
    QWidget* status = window_->stbStatusBar->Widget();
    // height() - 1 is the bar's lowest row of pixels, so the whole bar has to lie above the edge
    // and not just its top.
    EXPECT_LT(status->mapToGlobal(QPoint(0, status->height() - 1)).y(), work.Bottom) << "the status bar shows";
    // The window goes before the next round writes its place, so nothing it saves on going can
    // replace that place.
    window_.reset();
  }
}

TEST_F(DesignerUserRealTest, APointerRestingOnAToolbarButtonShowsItsHint) {
  ASSERT_TRUE(Open());
  auto* align = Named<TppActionToolbar>("Align");
  ASSERT_NE(align, nullptr);
  align->SetVisible(true);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(align); }));
  TppToolbarButton* button = align->Button(0);
  // With an empty hint there would be no text to recognise the hint window by.
  ASSERT_FALSE(button->Hint().empty());
  // The returned condition holds its own copy of the text, as it is polled after the argument may
  // have gone. Comparing captions keeps another control's hint from passing for this one.
  const auto hintShows = [&](const String& aText) {
    return [aText] {
      THintWindow* hint = detail::ShownHintWindow();
      return hint && hint->Caption() == aText && OnScreen(hint);
    };
  };
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return ScreenPointOf(button); })
                  .WaitFor(hintShows(button->Hint()), "the button's hint shows")
                  .MoveTo([&] { return At(400, 40); })
                  .WaitFor([] { return detail::ShownHintWindow() == nullptr; }, "it goes when the pointer leaves")
                  .Run());
}

// The edit toolbar's kinds of a system variable, chosen with the pointer: each kind is listed
// once, and the list opened again stands on the kind chosen.
TEST_F(DesignerUserRealTest, ASystemVariablesKindsAreListedOnceAndTheListReopensOnTheChosenOne) {
  auto* variable = new TppSystemVariable(&owner_);
  variable->SetName("sysKind");
  variable->SetUserName("sysKind");
  variable->SetBand(detail_);
  variable->SetSpBounds(16, 8, 90, 16);
  ASSERT_TRUE(Open());
  TComboBox* box = Named<TppEditToolbar>("Edit")->PanelComboBox();
  auto* combo = static_cast<QComboBox*>(box->Widget());
  QAbstractItemView* list = combo->view();
  const auto listShown = [&] { return list->isVisible(); };
  // Row rectangles are in the viewport's coordinates, so the viewport maps them to the screen. The
  // steps ask for a point only once the list is open.
  const auto rowAt = [&](int aRow) {
    return list->viewport()->mapToGlobal(list->visualRect(combo->model()->index(aRow, 0)).center());
  };
  // Takes the texts in order, so a kind added twice, lost or moved makes the comparison with the
  // first listing fail.
  const auto listed = [&] {
    std::vector<QString> texts;
    for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
    return texts;
  };
  ASSERT_TRUE(TSequence()
                  .ClickOver([&] { return Middle(variable); })
                  .WaitFor(Selected(1), "a click picks the variable")
                  .WaitFor([&] { return OnScreen(box); }, "the kinds' box shows")
                  .Run());
  // Read after the variable is selected and its box is on the screen. This listing is the measure
  // for the one after each choice.
  const std::vector<QString> kinds = listed();
  ASSERT_EQ(kinds.size(), 10u);
  struct Case {
    const char* Kind;
    TppVarType Expected;
  };
  for (const Case& c : {Case{"PageNo", vtPageNo}, Case{"Time", vtTime}, Case{"DateTime", vtDateTime},
                        Case{"Date", vtDate}, Case{"PageNoDesc", vtPageNoDesc}}) {
    SCOPED_TRACE(c.Kind);
    // findText matches the whole text by default, so "Date" does not find "DateTime", nor "PageNo"
    // "PageNoDesc".
    const int row = combo->findText(QString::fromLatin1(c.Kind));
    ASSERT_GE(row, 0);
    int highlighted = -1;
    // The wait after the choice asks for the list closed and the kind taken, so the next click
    // opens the list anew instead of closing it. The highlighted row is read while the list is
    // open, and Escape must then leave the choice as it was.
    ASSERT_TRUE(TSequence()
                    .ClickOver([&] { return ScreenPointOf(box); })
                    .WaitFor(listShown, "a click opens the kinds")
                    .ClickOver([&] { return rowAt(row); })
                    .WaitFor([&] { return !listShown() && variable->VarType() == c.Expected; }, "a click takes the kind")
                    .ClickOver([&] { return ScreenPointOf(box); })
                    .WaitFor(listShown, "a click opens the kinds again")
                    .Do([&] { highlighted = list->currentIndex().row(); })
                    .PressKey(VK_ESCAPE)
                    .WaitFor([&] { return !listShown(); }, "Escape closes them")
                    .Run());
    EXPECT_EQ(listed(), kinds);
    EXPECT_EQ(highlighted, row);
    EXPECT_EQ(box->Text(), c.Kind);
    EXPECT_EQ(variable->VarType(), c.Expected);
  }
}

}  // namespace
