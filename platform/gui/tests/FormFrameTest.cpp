// The window frame of a form from its BorderStyle and BorderIcons: which title-bar buttons the
// window manager is asked for, and whether the size is fixed, for forms built from a layout and
// for properties changed on a shown form.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

struct FrameCase {
  const char* Style;  // as a layout writes them
  const char* Icons;
  Qt::WindowType Type;
  bool Titled;
  Qt::WindowFlags Buttons;
  bool FixedSize;
};

constexpr Qt::WindowFlags kClose = Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kMinMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
constexpr Qt::WindowFlags kHelp = Qt::WindowContextHelpButtonHint;

const FrameCase kFrames[] = {
    {"bsSizeable", "biSystemMenu, biMinimize, biMaximize", Qt::Window, true, kClose | kMinMax, false},
    {"bsSizeable", "biSystemMenu, biMinimize", Qt::Window, true, kClose | Qt::WindowMinimizeButtonHint, false},
    {"bsSizeable", "biSystemMenu, biHelp", Qt::Window, true, kClose | kHelp, false},
    // The buttons need the system menu.
    {"bsSizeable", "biMinimize, biMaximize", Qt::Window, true, {}, false},
    {"bsSingle", "biSystemMenu, biMinimize, biMaximize", Qt::Window, true, kClose | kMinMax, true},
    {"bsDialog", "biSystemMenu, biMinimize, biMaximize, biHelp", Qt::Dialog, true, kClose | kHelp, true},
    {"bsDialog", "biSystemMenu, biMinimize, biMaximize", Qt::Dialog, true, kClose, true},
    {"bsDialog", "", Qt::Dialog, true, {}, true},
    {"bsToolWindow", "biSystemMenu, biMinimize, biMaximize, biHelp", Qt::Tool, true, kClose, true},
    {"bsSizeToolWin", "biSystemMenu, biMinimize, biMaximize, biHelp", Qt::Tool, true, kClose, false},
    {"bsNone", "biSystemMenu, biMinimize, biMaximize", Qt::Window, false, {}, true},
};

bool SizeIsFixed(QWidget* w) { return w->minimumSize() == w->size() && w->maximumSize() == w->size(); }

String LayoutOf(const FrameCase& c) {
  return String("object FrameForm: TForm\n  Left = 10\n  Top = 10\n  Width = 300\n  Height = 200\n") +
         "  BorderIcons = [" + c.Icons + "]\n  BorderStyle = " + c.Style + "\nend\n";
}

void ExpectFrame(const FrameCase& c, QWidget* w, const char* how) {
  SCOPED_TRACE(std::string(how) + " " + c.Style + " [" + c.Icons + "]");
  const Qt::WindowFlags flags = w->windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, c.Type);
  EXPECT_EQ((flags & Qt::WindowTitleHint) != 0, c.Titled);
  EXPECT_EQ(flags & (kClose | kMinMax | kHelp), c.Buttons);
  EXPECT_EQ(SizeIsFixed(w), c.FixedSize);
}

TEST(FormFrameTest, BorderStyleAndIconsGiveTheFrameAndItsButtons) {
  EnsureGuiApplication();
  for (const FrameCase& c : kFrames) {
    // Built from a layout.
    std::unique_ptr<TForm> loaded(NewForm<TForm>(nullptr));
    ComponentFromText(LayoutOf(c), loaded.get());
    loaded->Show();
    ExpectFrame(c, loaded->Widget(), "loaded");
    // The size the program sets stays fixed at the new size.
    loaded->SetBounds(20, 30, 340, 260);
    EXPECT_EQ(loaded->Widget()->size(), QSize(340, 260));
    EXPECT_EQ(loaded->Width(), 340);
    ExpectFrame(c, loaded->Widget(), "resized");

    // Changed on a shown form.
    std::unique_ptr<TForm> changed(NewForm<TForm>(nullptr));
    changed->SetBounds(10, 10, 300, 200);
    changed->Show();
    changed->SetBorderStyle(loaded->BorderStyle());
    changed->SetBorderIcons(loaded->BorderIcons());
    EXPECT_TRUE(changed->Widget()->isVisible());
    ExpectFrame(c, changed->Widget(), "changed");
  }
}

TEST(FormFrameTest, SizeConstraintsHoldTheProgramsAndTheUsersSizes) {
  EnsureGuiApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(10, 10, 300, 200);
  form->Show();
  TSizeConstraints* limits = form->Constraints();
  limits->SetMinWidth(250);
  limits->SetMinHeight(180);
  limits->SetMaxWidth(400);
  QWidget* w = form->Widget();
  // The window manager is told the bounds; no maximum height leaves it free.
  EXPECT_EQ(w->minimumSize(), QSize(250, 180));
  EXPECT_EQ(w->maximumSize(), QSize(400, QWIDGETSIZE_MAX));
  EXPECT_EQ(w->size(), QSize(300, 200));

  form->SetBounds(10, 10, 100, 100);
  EXPECT_EQ(form->Width(), 250);
  EXPECT_EQ(form->Height(), 180);
  form->SetWidth(900);
  EXPECT_EQ(form->Width(), 400);
  EXPECT_EQ(w->size(), QSize(400, 180));

  // The user drags the frame wider than allowed.
  w->resize(500, 300);
  TestKit::ProcessMessages();
  EXPECT_EQ(form->Width(), 400);
  EXPECT_EQ(form->Height(), 300);

  // A bound raised above the size takes effect at once; freed again, nothing moves.
  limits->SetMinHeight(350);
  EXPECT_EQ(form->Height(), 350);
  limits->SetMinHeight(0);
  EXPECT_EQ(form->Height(), 350);
  EXPECT_EQ(w->minimumSize(), QSize(250, 0));
}

}  // namespace
