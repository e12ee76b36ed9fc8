// The rich text editor as a designer user opens it: a right-click on a rich text component, Edit
// in its menu, then the editor's own menu bar, toolbar and title bar as the screen shows them, and
// its Bold button clicked over selected text; and a bulleted line as the window shows it.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>
#include <cstdlib>

#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/richedit/RichEdit.h"
#include "report/designer/dialogs/RTFEditor.h"
#include "report/designer/tests/BulletPlacement.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/RichText.h"

namespace richtexteditorrealtest {

using namespace RealInput;
using namespace menuclicks;

// Opens the rich text editor through the component's popup menu and checks what the screen shows,
// then checks a bullet drawn in the designer window itself. Each test places a component on the
// detail band before Open(), because its design control is looked up afterwards. In the editor
// tests one sequence runs from the right-click to the closing of the editor. Whatever is needed
// from the editor is copied into locals while it is up and judged after the run.
class RichTextEditorRealTest : public DesignerRealBench {
 protected:
  RichTextEditorRealTest() : DesignerRealBench("kovar-richtexteditorreal") {}

  void SetUp() override {
    // Stands before the base SetUp, so a run without a window manager is skipped before the bench
    // is built.
    if (!std::getenv("KOVAR_WINDOW_MANAGER")) GTEST_SKIP() << "needs X and a window manager: scripts/real-display";
    DesignerRealBench::SetUp();
  }

  // The Yes button of the message box shown; null while none shows.
  static QAbstractButton* YesOfTheShownQuestion() {
    // The editor is modal as well, so the active modal widget may be the editor instead of a
    // question. The cast then gives null, as it does when nothing is modal.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return nullptr;
    // The button is found by its result value, not by its caption. A button without the property
    // reads as 0, which is not mrYes.
    for (QAbstractButton* button : box->buttons())
      if (button->property("kovarResult").toInt() == mrYes && button->isVisible()) return button;
    return nullptr;
  }

  // Where the control's window is on the screen.
  static QRect OnScreenRect(TWinControl* aControl) {
    // The rectangle is in screen coordinates, so those of different controls can be compared
    // directly, whatever their parents are.
    QWidget* w = aControl->Widget();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  }
};


TEST_F(RichTextEditorRealTest, EditOpensTheEditorWithItsMenuBarItsToolbarAboveTheTextAndItsOwnTitle) {
  auto* text = new TppRichText(&owner_);
  text->SetName("rtfLetter");
  text->SetUserName("rtfLetter");
  text->SetBand(detail_);
  text->SetSpBounds(16, 8, 200, 40);
  ASSERT_TRUE(Open());
  TControl* control = text->DesignControl();
  ASSERT_NE(control, nullptr);
  auto* popup = dynamic_cast<TppPopupMenu*>(control->PopupMenu());
  ASSERT_NE(popup, nullptr);
  // Finding the entry does not open the menu. The right-click in the sequence does that, and the
  // entry is then clicked where it shows.
  TMenuItem* edit = popup->ItemByName("Edit");
  ASSERT_NE(edit, nullptr);

  // Null until the wait for the editor succeeds. Steps that need it are wrapped in lambdas, so
  // they read it when they run and not when the sequence is built.
  TppRTFEditor* editor = nullptr;
  QStringList barEntries;
  QRect toolBar, ruler, textArea, statusBar, menuBar;
  QString title;
  bool exitListed = false;
  EXPECT_TRUE(TSequence()
                  .ClickOver([&] { return Middle(text); }, mbRight)
                  .WaitFor([] { return ShownMenu() != nullptr; }, "the rich text's menu up")
                  .ClickOver(ShownMenuEntry(edit))
                  .WaitFor(
                      [&] {
                        // Assigned anew on each try, so it stays null while some other form is
                        // active.
                        editor = dynamic_cast<TppRTFEditor*>(Screen->ActiveForm());
                        return editor && editor->FormState().Contains(fsModal) && OnScreen(editor) &&
                               OnScreen(editor->RichEdit());
                      },
                      "the editor up")
                  .Do([&] {
                    // Everything is measured here, because the sequence goes on to close the
                    // editor and the checks after it have only these copies.
                    if (QMenuBar* bar = editor->MenuBar()) {
                      for (QAction* action : bar->actions())
                        if (action->isVisible()) barEntries << action->text();
                      // A hidden menu bar leaves the rectangle empty, which the isEmpty check
                      // after the run reports.
                      if (bar->isVisible()) menuBar = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
                    }
                    toolBar = OnScreenRect(editor->ToolBar);
                    ruler = OnScreenRect(editor->Ruler);
                    textArea = OnScreenRect(editor->RichEdit());
                    statusBar = OnScreenRect(editor->StatusBar);
                    // The title may show up later than the window, so it is asked for again for up
                    // to two seconds. If it never comes, title stays empty and the last check
                    // fails.
                    WaitUntil([&] { return !(title = WindowTitle(editor)).isEmpty(); }, 2000);
                  })
                  .ClickOver([&] { return MenuBarEntry(editor, editor->FileMenu)(); })
                  .WaitFor([&] { return MenuShows(editor->FileExitItem); }, "the File menu drops down")
                  .Do([&] { exitListed = true; })
                  .ClickOver([&] { return ShownMenuEntry(editor->FileExitItem)(); })
                  .WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, "File > Exit closes the editor")
                  .Run());
  // The joined text pins both the entries and their order: one more visible menu, or one fewer,
  // fails. The ampersands mark the access keys.
  EXPECT_EQ(barEntries.join(' ').toStdString(), "&File &Edit");
  EXPECT_TRUE(exitListed);
  // Menu bar, toolbar, ruler, text and status bar from top to bottom, none over another.
  EXPECT_FALSE(menuBar.isEmpty());
  EXPECT_LE(menuBar.bottom(), toolBar.top());
  // Guards against a toolbar that is present but squeezed flat, which the order checks alone would
  // let through.
  EXPECT_GT(toolBar.height(), 20);
  // QRect's bottom() is the last row inside the rectangle. A toolbar from 100 with height 24 ends
  // at 123, so a ruler starting at 124 passes and one starting at 123 overlaps and fails.
  EXPECT_LT(toolBar.bottom(), ruler.top());
  EXPECT_LT(ruler.bottom(), textArea.top());
  EXPECT_LT(textArea.bottom(), statusBar.top());
  EXPECT_EQ(title.toStdString(), "Rich Text Editor");
}

// Bold on the editor's toolbar, clicked with the real pointer over text selected with the keys:
// the text turns bold in the editor, and the component keeps it when the editor closes with Yes.
TEST_F(RichTextEditorRealTest, BoldClickedOnTheToolbarMakesTheSelectedTextBold) {
  auto* text = new TppRichText(&owner_);
  text->SetName("rtfGreeting");
  text->SetUserName("rtfGreeting");
  text->SetBand(detail_);
  text->SetSpBounds(16, 8, 200, 40);
  text->RichEdit()->Lines()->SetText("Dear employee\n");
  text->RefreshText();
  ASSERT_TRUE(Open());
  TMenuItem* edit = dynamic_cast<TppPopupMenu*>(text->DesignControl()->PopupMenu())->ItemByName("Edit");
  ASSERT_NE(edit, nullptr);
  TppRTFEditor* editor = nullptr;
  bool boldInEditor = false, buttonDown = false;
  QImage before, after;
  // The length is asked first because an empty selection would answer with the style at the caret,
  // which says nothing about the text.
  const auto editorBold = [&] {
    TCustomRichEdit* e = editor->RichEdit();
    return e->SelLength() > 0 && e->SelAttributes()->Style().Contains(fsBold);
  };
  // The click into the text comes before Ctrl+A, so the keys go to the editor's text. "Dear
  // employee" has 13 characters, so a selection of at least 12 covers practically all of it. The
  // text was changed, so Exit brings up the question that Yes answers.
  EXPECT_TRUE(TSequence()
                  .ClickOver([&] { return Middle(text); }, mbRight)
                  .WaitFor([] { return ShownMenu() != nullptr; }, "the rich text's menu up")
                  .ClickOver(ShownMenuEntry(edit))
                  .WaitFor(
                      [&] {
                        editor = dynamic_cast<TppRTFEditor*>(Screen->ActiveForm());
                        return editor && OnScreen(editor) && OnScreen(editor->RichEdit()) && OnScreen(editor->ToolBar);
                      },
                      "the editor up")
                  .ClickOver([&] { return ScreenPointOf(editor->RichEdit(), 40, 10); })
                  .PressKey('A', {ssCtrl})
                  .WaitFor([&] { return editor->RichEdit()->SelLength() >= 12; }, "Ctrl+A selects the text")
                  .Do([&] { before = editor->RichEdit()->Widget()->grab().toImage(); })
                  .ClickOver([&] { return ScreenPointOf(editor->BoldButton); })
                  .WaitFor(editorBold, "Bold makes the selection bold")
                  .Do([&] {
                    boldInEditor = true;
                    buttonDown = editor->BoldButton->Down();
                    // Handles what the click left queued before the second picture is taken.
                    QApplication::processEvents();
                    after = editor->RichEdit()->Widget()->grab().toImage();
                  })
                  .ClickOver([&] { return MenuBarEntry(editor, editor->FileMenu)(); })
                  .WaitFor([&] { return MenuShows(editor->FileExitItem); }, "the File menu drops down")
                  .ClickOver([&] { return ShownMenuEntry(editor->FileExitItem)(); })
                  .WaitFor([] { return YesOfTheShownQuestion() != nullptr; }, "the keep-changes question")
                  .ClickOver([] { return YesOfTheShownQuestion()->mapToGlobal(YesOfTheShownQuestion()->rect().center()); })
                  .WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, "Yes closes the editor")
                  .Run());
  EXPECT_TRUE(boldInEditor);
  EXPECT_TRUE(buttonDown);
  EXPECT_FALSE(before.isNull());
  // Both pictures are taken after Ctrl+A, so the selection is in both and does not by itself make
  // them differ.
  EXPECT_NE(before, after) << "the text is drawn bold";
  // This is the component's own rich edit, not the closed editor's. Selecting the first four
  // characters, "Dear", lets the style be read from text that was bold in the editor.
  text->RichEdit()->SetSelStart(0);
  text->RichEdit()->SetSelLength(4);
  EXPECT_TRUE(text->RichEdit()->SelAttributes()->Style().Contains(fsBold)) << "the component keeps the bold text";
}

// A bullet on a centred 20-point line, as the designer's window on the screen shows the
// component: just before the line's first character, on the line, whole.
TEST_F(RichTextEditorRealTest, ABulletStandsJustBeforeItsCentredLineOnTheScreen) {
  auto* text = new TppRichText(&owner_);
  text->SetName("rtfBullet");
  text->SetUserName("rtfBullet");
  text->SetBand(detail_);
  text->SetSpBounds(16, 8, 300, 60);
  TCustomRichEdit* edit = text->RichEdit();
  edit->Lines()->SetText("Net pay due");
  // The size, alignment and numbering set below act on the selection, so the whole line is
  // selected first.
  edit->SelectAll();
  edit->SelAttributes()->SetSize(20);
  edit->Paragraph()->SetAlignment(taCenter);
  edit->Paragraph()->SetNumbering(nsBullet);
  ASSERT_TRUE(Open());
  TControl* control = text->DesignControl();
  ASSERT_NE(control, nullptr);
  // The picture is cut to the control's size, so the control must first have reached the
  // component's 300 by 60.
  ASSERT_TRUE(RealInput::WaitUntil([&] { return control->Width() == 300 && control->Height() == 60; }));
  TestKit::ProcessMessages();
  const QPoint topLeft = At(control->Left(), control->Top());
  // Cut out of the picture of the whole screen, so what is judged is what really shows there and
  // not a separate drawing of the control.
  const QImage shown = RealInput::ScreenPicture().copy(QRect(topLeft, QSize(control->Width(), control->Height())));
  // Inside the frame the design page draws around the component.
  const TBulletPlacement placement = PlacementIn(shown, QRect(1, 1, shown.width() - 2, shown.height() - 2));
  // Compared as text, so a failure prints which fault was found.
  EXPECT_EQ(placement.Fault(), "");
}

}  // namespace richtexteditorrealtest
