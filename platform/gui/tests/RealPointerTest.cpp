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
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Form.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

using RealDisplay::CentreOf;
using RealDisplay::Exposed;
using RealDisplay::kPatienceMs;
using RealDisplay::WaitUntil;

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
      boxClicked = RealDisplay::Click(CentreOf(b));
    }
  });
  watcher.start(100);

  clock.restart();
  ASSERT_TRUE(RealDisplay::Click(CentreOf(button->Widget())));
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
// Shows the form and gives it the keyboard, as a window manager would.
void ShowActive(TForm* form, TWinControl* waitFor) {
  form->Show();
  ASSERT_TRUE(WaitUntil([&] { return Exposed(waitFor->Widget()); }));
  form->Widget()->activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form->Widget(); }));
}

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
  ShowActive(form.get(), box);
  ASSERT_TRUE(RealDisplay::Click(CentreOf(box->Widget())));
  ASSERT_TRUE(WaitUntil([&] { return box->Focused(); }));
  ASSERT_EQ(std::system("xdotool key Home shift+End"), 0);
  ASSERT_TRUE(WaitUntil([&] { return box->SelLength() == 5; }));
  for (const auto& [key, shown] : {std::pair<const char*, const char*>{"6", "6   %"}, {"0", "60  %"}}) {
    ASSERT_EQ(std::system((std::string("xdotool type ") + key).c_str()), 0);
    EXPECT_TRUE(WaitUntil([&] { return TestKit::ShownText(box) == shown; })) << TestKit::ShownText(box);
  }
  EXPECT_EQ(box->Text(), "60");
}

struct ComboEvents : TObject {
  TComboBox* Combo = nullptr;
  std::vector<Integer> ClosedAt;
  int Clicks = 0;
  void CloseUp(TObject*) { ClosedAt.push_back(Combo->ItemIndex()); }
  void Click(TObject*) { ++Clicks; }
};

// A size chosen from a drop-down list with the real pointer: the list closes, tells its
// owner once with the chosen item, and keeps no hold of the pointer, so the next click
// goes where it is aimed.
TEST(RealPointerTest, AnItemChosenFromADropDownListClosesItAndTheNextClickGoesElsewhere) {
  if (!std::getenv("KOVAR_REAL_POINTER")) GTEST_SKIP() << "needs X and xdotool: scripts/real-pointer-click";
  EnsureGuiApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 320, 240);
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(40, 120, 57, 21);
  combo->SetStyle(csDropDownList);
  for (int size = 5; size <= 14; ++size) combo->Items()->Add(IntToStr(size));
  combo->SetItemIndex(4);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(180, 20, 80, 25);
  button->SetCaption("Close");
  ComboEvents events;
  events.Combo = combo;
  combo->OnCloseUp = TNotifyEvent(&events, &ComboEvents::CloseUp);
  button->OnClick = TNotifyEvent(&events, &ComboEvents::Click);
  ShowActive(form.get(), button);

  auto* qcombo = qobject_cast<QComboBox*>(combo->Widget());
  ASSERT_NE(qcombo, nullptr);
  ASSERT_TRUE(RealDisplay::Click(CentreOf(combo->Widget())));
  QAbstractItemView* list = qcombo->view();
  ASSERT_TRUE(WaitUntil([&] { return list->isVisible() && list->window()->windowHandle()->isExposed(); }));
  const QRect item = list->visualRect(list->model()->index(9, 0));
  const QPoint onItem(list->viewport()->width() / 2, item.center().y());
  ASSERT_TRUE(list->viewport()->rect().contains(onItem));
  ASSERT_TRUE(RealDisplay::Click(list->viewport()->mapToGlobal(onItem)));
  ASSERT_TRUE(WaitUntil([&] { return !list->isVisible() && !events.ClosedAt.empty(); }));
  EXPECT_EQ(combo->ItemIndex(), 9);
  EXPECT_EQ(events.ClosedAt, std::vector<Integer>{9});
  EXPECT_EQ(GetCaptureControl(), nullptr);

  ASSERT_TRUE(RealDisplay::Click(CentreOf(button->Widget())));
  EXPECT_TRUE(WaitUntil([&] { return events.Clicks == 1; }));
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(events.ClosedAt.size(), 1u);
}

}  // namespace
