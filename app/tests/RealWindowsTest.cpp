// The program's forms on a real X display with a window manager (scripts/real-display), driven
// by the real pointer: the start form under the journal dialog, and the GL file viewer on the
// screen and its size list. The ordinary run skips these.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QFontInfo>
#include <QtGui/QTextDocument>
#include <memory>

#include "app/FormSH.h"
#include "app/FormViewer.h"
#include "app/QRJNDia.h"
#include "app/tests/SampleFolders.h"
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using namespace RealDisplay;

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Maximised, activated (its OnActivate sets its size from the screen's), then closed with a
// click on its Close button: the whole window lies on the screen and the form knows its bounds.
TEST(PayrollRealWindowTest, TheViewerLiesWhollyOnTheScreenAfterActivation) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  InitializeCompositeLibrary();
  FormatSettingsScope formats;
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->wwDBRichEdit1->Lines()->Add("H0108 GL journal");
  QRect frame;
  StepsWhen steps([&] { return viewer->Active() && Framed(viewer->Widget()); }, [&] {
    EndsModal ends(viewer.get());
    QWidget* w = viewer->Widget();
    // The window's own area fills the screen; a window manager may keep a one-pixel border of a
    // maximised frame beyond the screen's edges.
    EXPECT_TRUE(WaitUntil([&] { return w->isMaximized() && w->geometry().width() == ScreenGeometry().width(); }))
        << "window " << w->geometry().x() << ", " << w->geometry().width();
    TestKit::ProcessMessages();
    frame = w->frameGeometry();
    EXPECT_TRUE(ScreenGeometry().contains(w->geometry()));
    EXPECT_TRUE(frame.left() <= 0 && frame.right() >= ScreenGeometry().right());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(viewer->WindowState(), wsMaximized);
    EXPECT_EQ(QRect(viewer->Left(), viewer->Top(), viewer->Width(), viewer->Height()), w->geometry());
    ASSERT_TRUE(Click(CentreOf(viewer->BitBtn1->Widget())));
    EXPECT_TRUE(WaitUntil([&] { return viewer->ModalResult() != mrNone; }));
  });
  EXPECT_EQ(viewer->ShowModal(), mrCancel);
  EXPECT_TRUE(steps.Ran());
  EXPECT_FALSE(frame.isEmpty());
}

// "Preview Size" chosen with the real pointer: 14 from the list redraws the text at 14 points,
// and the next click, on Close, closes the viewer instead of opening the list again.
TEST(PayrollRealWindowTest, APreviewSizeChosenFromTheListRedrawsTheTextAndTheNextClickCloses) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  InitializeCompositeLibrary();
  FormatSettingsScope formats;
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->wwDBRichEdit1->Lines()->Add("H0108 GL journal");
  StepsWhen steps([&] { return viewer->Active() && Framed(viewer->Widget()); }, [&] {
    EndsModal ends(viewer.get());
    TwwDBComboBox* combo = viewer->wwDBComboBox1;
    // The window manager maximises the viewer after it is framed: aim once it has settled.
    QWidget* w = viewer->Widget();
    ASSERT_TRUE(WaitUntil([&] { return w->isMaximized() && w->geometry().width() == ScreenGeometry().width(); }));
    ASSERT_TRUE(WaitUntil([&] { return Exposed(combo->Widget()); }));
    TestKit::ProcessMessages();
    TSpeedButton* button = combo->Button();
    const TPoint onButton = button->ClientToScreen(TPoint(button->Width() / 2, button->Height() / 2));
    ASSERT_TRUE(Click(QPoint(onButton.X, onButton.Y)));
    // The list is made when it first drops down.
    ASSERT_TRUE(WaitUntil([&] {
      return combo->PopupList() && combo->GetDroppedDown() && Exposed(combo->PopupList()->Widget());
    }));
    TwwPopupListbox* list = combo->PopupList();
    // "14" is the last of ten lines, below the eight the list shows: scrolled into view first.
    const Integer row = combo->Items()->IndexOf("14\t14");
    list->SetTopIndex(row);
    TestKit::ProcessMessages();
    const TRect item = list->ItemRect(row);
    const TPoint onItem = list->ClientToScreen(TPoint(20, (item.Top + item.Bottom) / 2));
    ASSERT_TRUE(Click(QPoint(onItem.X, onItem.Y)));
    EXPECT_TRUE(WaitUntil([&] { return viewer->wwDBRichEdit1->Font()->Size() == 14; }));
    EXPECT_EQ(QFontInfo(viewer->wwDBRichEdit1->Document()->defaultFont()).pixelSize(), 19);  // 14 points at 96 dpi
    ASSERT_TRUE(Click(CentreOf(viewer->BitBtn1->Widget())));
    EXPECT_TRUE(WaitUntil([&] { return viewer->ModalResult() != mrNone; }));
    EXPECT_FALSE(list->Widget()->isVisible());
  });
  EXPECT_EQ(viewer->ShowModal(), mrCancel);
  EXPECT_TRUE(steps.Ran());
}

class PayrollRealMainFormTest : public SampleFoldersSuite {};

// The start form as the application's main form, the journal dialog opened by a click on
// Button4 and the preview by a click on Preview. Under the dialog the start form's close box
// is refused and the program goes on; under the preview the dialog's close box is refused and
// not carried out afterwards. Once the dialog has ended, the start form's close box ends the
// application.
TEST_F(PayrollRealMainFormTest, TheStartFormAndTheDialogRefuseTheirCloseBoxesUnderAModalForm) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  InitializeCompositeLibrary();
  FormatSettingsScope formats;
  RegisterFormSH();
  Application->CreateForm<TFormSH>(&FormSH);
  ASSERT_EQ(Application->MainForm(), FormSH);
  FormSH->Edit1->SetText(folders->Sample());
  FormSH->Show();
  ASSERT_TRUE(WaitUntil([&] { return Framed(FormSH->Widget()); }));
  CloseRequests toStart(FormSH->Widget());

  auto previewShown = [] {
    TCustomForm* active = Screen->ActiveForm();
    return active && active != QRJNDia && active != FormSH && active->FormState().Contains(fsModal) &&
           Framed(active->Widget());
  };
  std::unique_ptr<StepsWhen> previewSteps;
  StepsWhen dialogSteps([] { return QRJNDia && Framed(QRJNDia->Widget()); }, [&] {
    TQRJNDia* dialog = QRJNDia;
    EndsModal ends(dialog);
    ASSERT_TRUE(Click(CloseBoxOf(FormSH->Widget())));
    ASSERT_TRUE(WaitUntil([&] { return toStart.Count() == 1; }));
    TestKit::ProcessMessages();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(FormSH->Visible());
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->ModalResult(), mrNone);

    CloseRequests toDialog(dialog->Widget());
    previewSteps = std::make_unique<StepsWhen>(previewShown, [&] {
      TCustomForm* preview = Screen->ActiveForm();
      EndsModal endsPreview(preview);
      // The preview fills the screen: moved aside, as a user would, to reach the dialog.
      preview->SetWindowState(wsNormal);
      ASSERT_TRUE(WaitUntil([&] { return !preview->Widget()->isMaximized(); }));
      QElapsedTimer sinceRestore;
      sinceRestore.start();
      ASSERT_TRUE(WaitUntil([&] {
        // Again if the window manager's restore came after the program's bounds.
        preview->SetBounds(0, 600, 500, 120);
        const QRect frame = FrameOf(preview->Widget());
        if (frame.contains(ScreenGeometry()) && sinceRestore.elapsed() > 1000) {
          // A restore asked for before the window manager had carried out the maximising is
          // lost there, and the window manager keeps a maximised window where it is: ask again.
          preview->Widget()->setWindowState(Qt::WindowMaximized);
          preview->Widget()->setWindowState(Qt::WindowNoState);
          sinceRestore.restart();
        }
        return Framed(dialog->Widget()) && !frame.contains(CloseBoxOf(dialog->Widget()));
      })) << "preview " << Describe(FrameOf(preview->Widget())) << ", the dialog's close box "
          << Describe(QRect(CloseBoxOf(dialog->Widget()), QSize(1, 1)));
      ASSERT_TRUE(Click(CloseBoxOf(dialog->Widget())));
      ASSERT_TRUE(WaitUntil([&] { return toDialog.Count() == 1; }));
      TestKit::ProcessMessages();
      EXPECT_EQ(dialog->ModalResult(), mrNone);
      ASSERT_TRUE(Click(CloseBoxOf(preview->Widget())));
      EXPECT_TRUE(WaitUntil([&] { return preview->ModalResult() != mrNone; }));
    });
    ASSERT_TRUE(Click(CentreOf(dialog->BitBtn2->Widget())));
    ASSERT_TRUE(WaitUntil([&] { return previewSteps->Ran() && !previewShown(); }));
    TestKit::ProcessMessages();
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->ModalResult(), mrNone);

    ASSERT_TRUE(WaitUntil([&] { return dialog->Widget()->isEnabled(); }));
    ASSERT_TRUE(Click(CloseBoxOf(dialog->Widget())));
    EXPECT_TRUE(WaitUntil([&] { return dialog->ModalResult() != mrNone; }));
  });
  ASSERT_TRUE(Click(CentreOf(FormSH->Button4->Widget())));
  ASSERT_TRUE(WaitUntil([&] { return dialogSteps.Ran() && !QRJNDia; }));
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(FormSH->Visible());

  ASSERT_TRUE(WaitUntil([&] { return FormSH->Widget()->isEnabled(); }));
  ASSERT_TRUE(Click(CloseBoxOf(FormSH->Widget())));
  EXPECT_TRUE(WaitUntil([&] { return Application->Terminated(); }));
  EXPECT_FALSE(FormSH->Visible());
  delete FormSH;
}

}  // namespace
