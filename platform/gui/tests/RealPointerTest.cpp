// A real pointer on a real X display: a click on a button whose handler asks a question in a
// message box, and a click on the box's button that answers it. It needs a display and
// xdotool, so the ordinary run skips it; scripts/real-pointer-click runs it under Xvfb.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Form.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

constexpr int kPatienceMs = 15000;

// Presses and releases the left button at a screen point, through the X server.
bool PointerClick(QPoint at) {
  const std::string command =
      "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1";
  return std::system(command.c_str()) == 0;
}

bool Exposed(QWidget* w) {
  QWindow* window = w ? w->window()->windowHandle() : nullptr;
  return window && w->isVisible() && window->isExposed();
}

QPoint CentreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

struct Question : TObject {
  Integer Answer = -1;
  int Clicks = 0;
  void Click(TObject*) {
    ++Clicks;
    Answer = MessageDlg("Post the journal?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0);
  }
};

TEST(RealPointerTest, AClickOpensAMessageBoxThatAClickAnswers) {
  if (!std::getenv("KOVAR_REAL_POINTER")) GTEST_SKIP() << "needs X and xdotool: scripts/real-pointer-click";
  EnsureGuiApplication();
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 320, 200);
  form->SetCaption("Journal");
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(20, 20, 120, 30);
  button->SetCaption("Post");
  Question question;
  button->OnClick = TNotifyEvent(&question, &Question::Click);
  form->Show();
  QElapsedTimer clock;
  clock.start();
  while (!Exposed(button->Widget()) && clock.elapsed() < kPatienceMs) {
    TestKit::ProcessMessages();
    QThread::msleep(10);
  }
  ASSERT_TRUE(Exposed(button->Widget()));

  // Inside the box's own loop: once it is on screen, click its Yes button; a box that still
  // stands when patience runs out is closed, so the test ends (answering No).
  bool boxClicked = false;
  QFont boxFont;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (clock.elapsed() > kPatienceMs) {
      box->reject();
      return;
    }
    if (boxClicked || !Exposed(box)) return;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() != QStringLiteral("&Yes") || !Exposed(b)) continue;
      boxFont = box->font();
      boxClicked = PointerClick(CentreOf(b));
    }
  });
  watcher.start(100);

  clock.restart();
  ASSERT_TRUE(PointerClick(CentreOf(button->Widget())));
  while (question.Answer == -1 && clock.elapsed() < kPatienceMs) {
    TestKit::ProcessMessages();
    QThread::msleep(10);
  }
  watcher.stop();

  EXPECT_EQ(question.Clicks, 1);
  EXPECT_TRUE(boxClicked);
  EXPECT_EQ(question.Answer, mrYes);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // The box speaks in the forms' font.
  const QFont formFont = MakeQFont(*form->Font());
  EXPECT_EQ(boxFont.family(), formFont.family());
  EXPECT_EQ(boxFont.pixelSize(), formFont.pixelSize());
}

// Real keys typed into a mask edit through the X server: the window shows each character as
// it is typed, not only the text the control keeps.
TEST(RealPointerTest, RealKeysTypedIntoAMaskEditShowAsTheyAreTyped) {
  if (!std::getenv("KOVAR_REAL_POINTER")) GTEST_SKIP() << "needs X and xdotool: scripts/real-pointer-click";
  EnsureGuiApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 240, 120);
  auto* box = new TMaskEdit(form.get());
  box->SetParent(form.get());
  box->SetBounds(20, 20, 60, 21);
  box->SetEditMask("999\\ %;0; ");
  box->SetText("100");
  form->Show();
  QElapsedTimer clock;
  clock.start();
  auto waitFor = [&](const std::function<bool()>& done) {
    clock.restart();
    while (!done() && clock.elapsed() < kPatienceMs) {
      TestKit::ProcessMessages();
      QThread::msleep(10);
    }
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return Exposed(box->Widget()); }));
  // Without a window manager nobody gives the window the keyboard: it takes it itself.
  form->Widget()->activateWindow();
  ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == form->Widget(); }));
  ASSERT_TRUE(PointerClick(CentreOf(box->Widget())));
  ASSERT_TRUE(waitFor([&] { return box->Focused(); }));
  ASSERT_EQ(std::system("xdotool key Home shift+End"), 0);
  ASSERT_TRUE(waitFor([&] { return box->SelLength() == 5; }));
  for (const auto& [key, shown] : {std::pair<const char*, const char*>{"6", "6   %"}, {"0", "60  %"}}) {
    ASSERT_EQ(std::system((std::string("xdotool type ") + key).c_str()), 0);
    EXPECT_TRUE(waitFor([&] { return TestKit::ShownText(box) == shown; })) << TestKit::ShownText(box);
  }
  EXPECT_EQ(box->Text(), "60");
}

}  // namespace
