// The program's forms on a real X display with a window manager (scripts/real-display), driven
// by the real pointer: the start form under the journal dialog, and the GL file viewer on the
// screen. The ordinary run skips these.
#include <gtest/gtest.h>

#include <memory>

#include "app/FormSH.h"
#include "app/FormViewer.h"
#include "app/QRJNDia.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using namespace RealDisplay;

// Maximised, activated (its OnActivate sets its size from the screen's), then closed with a
// click on its Close button: the whole window lies on the screen and the form knows its bounds.
TEST(PayrollRealWindowTest, TheViewerLiesWhollyOnTheScreenAfterActivation) {
  KOVAR_NEEDS_WINDOW_MANAGER();
  FormatSettingsScope formats;
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->wwDBRichEdit1->Lines()->Add("H0108 GL journal");
  QRect frame;
  StepsWhen steps([&] { return viewer->Active() && Framed(viewer->Widget()); }, [&] {
    EndsModal ends(viewer.get());
    QWidget* w = viewer->Widget();
    EXPECT_TRUE(WaitUntil([&] { return w->isMaximized() && w->frameGeometry().width() == ScreenGeometry().width(); }))
        << "frame " << w->frameGeometry().x() << ", " << w->frameGeometry().width();
    TestKit::ProcessMessages();
    frame = w->frameGeometry();
    EXPECT_TRUE(ScreenGeometry().contains(frame));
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

}  // namespace
