// While a drag follows the pointer, a move or release that Qt hands to the pressed control (its
// implicit grab) goes to the control under the pointer instead, in that control's coordinates;
// the last release ends the following.
#include "platform/gui/PointerFollowing.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"

namespace {

struct TPanelLog : TObject {
  std::vector<String> heard;
  void Move(TObject* Sender, TShiftState, Integer X, Integer Y) { Add(Sender, "move", X, Y); }
  void Up(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y) { Add(Sender, "up", X, Y); }
  void Add(TObject* Sender, const char* What, Integer X, Integer Y) {
    heard.push_back(static_cast<TComponent*>(Sender)->Name() + " " + What + " " + IntToStr(X) + "," + IntToStr(Y));
  }
};

struct FollowingPointer : ::testing::Test {
  void SetUp() override {
    form->SetBounds(50, 50, 400, 200);
    for (TPanel*& panel : panels) {
      panel = new TPanel(form.get());
      panel->SetParent(form.get());
      panel->OnMouseMove = TMouseMoveEvent(&log, &TPanelLog::Move);
      panel->OnMouseUp = TMouseEvent(&log, &TPanelLog::Up);
    }
    panels[0]->SetName("pressed");
    panels[0]->SetBounds(10, 10, 150, 150);
    panels[1]->SetName("other");
    panels[1]->SetBounds(200, 10, 150, 150);
    form->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override { EndPointerFollowing(); }

  // An event for the pressed panel, as Qt's grab gives it, with the pointer at the other's point.
  void SendToPressed(QEvent::Type aType, Integer aX, Integer aY, Qt::MouseButtons aHeld) {
    QWidget* pressed = panels[0]->Widget();
    const QPointF global = panels[1]->Widget()->mapToGlobal(QPointF(aX, aY));
    QMouseEvent event(aType, pressed->mapFromGlobal(global), global,
                      aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, aHeld, Qt::NoModifier);
    QCoreApplication::sendEvent(pressed, &event);
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panels[2] = {};
  TPanelLog log;
};

}  // namespace

TEST_F(FollowingPointer, TheControlUnderThePointerHearsTheMovesAndTheRelease) {
  SendToPressed(QEvent::MouseMove, 20, 30, Qt::LeftButton);
  EXPECT_EQ(log.heard, std::vector<String>{"pressed move 210,30"});

  log.heard.clear();
  BeginPointerFollowing();
  EXPECT_TRUE(PointerFollowing());
  SendToPressed(QEvent::MouseMove, 20, 30, Qt::LeftButton);
  SendToPressed(QEvent::MouseButtonRelease, 25, 35, Qt::NoButton);
  EXPECT_EQ(log.heard, (std::vector<String>{"other move 20,30", "other up 25,35"}));
  EXPECT_FALSE(PointerFollowing());

  // Over with the last button: Qt's choice again.
  log.heard.clear();
  SendToPressed(QEvent::MouseMove, 20, 30, Qt::NoButton);
  EXPECT_EQ(log.heard, std::vector<String>{"pressed move 210,30"});
}
