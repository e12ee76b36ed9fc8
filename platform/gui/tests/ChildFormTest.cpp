// A form placed inside another control is a child window of it: moved, sized, shown and hidden
// with it, freed with it, never the active form, and a top-level window again when taken out.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"

namespace {

class TWatcher : public TComponent {
 public:
  TWatcher() : TComponent(nullptr) {}
  std::vector<TComponent*> Gone;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) Gone.push_back(AComponent);
    TComponent::Notification(AComponent, Operation);
  }
};

struct TEventLog : TObject {
  std::vector<String> lines;
  void Shown(TObject*) { lines.push_back("show"); }
  void Hidden(TObject*) { lines.push_back("hide"); }
  void Activated(TObject*) { lines.push_back("activate"); }
};

struct ChildForm : ::testing::Test {
  void SetUp() override {
    host = std::make_unique<TForm>(nullptr);
    host->SetBounds(100, 100, 500, 400);
    panel = new TPanel(host.get());
    panel->SetParent(host.get());
    panel->SetBounds(20, 10, 400, 300);
    host->Show();
  }
  void TearDown() override { host.reset(); }

  std::unique_ptr<TForm> host;
  TPanel* panel = nullptr;
};

TEST_F(ChildForm, StandsInsideItsParentAtItsOwnBounds) {
  auto* child = new TForm(host.get());
  TEventLog events;
  child->OnShow = TNotifyEvent(&events, &TEventLog::Shown);
  child->OnHide = TNotifyEvent(&events, &TEventLog::Hidden);
  child->SetBorderStyle(bsSizeToolWin);
  child->SetParent(panel);
  child->SetBounds(30, 40, 200, 100);
  child->Show();
  Application->ProcessMessages();

  QWidget* w = child->WidgetIfAllocated();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), panel->WidgetIfAllocated());
  EXPECT_EQ(w->geometry(), QRect(30, 40, 200, 100));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Screen->ActiveForm(), host.get());
  const TPoint origin = child->ClientOrigin();
  const TPoint panelOrigin = panel->ClientOrigin();
  EXPECT_EQ(origin.X, panelOrigin.X + 30);
  EXPECT_EQ(origin.Y, panelOrigin.Y + 40);

  // Moved and sized in its parent's coordinates, also outside its client area: no work-area
  // clamping as for a top-level window.
  child->SetBounds(-50, 350, 120, 80);
  EXPECT_EQ(w->geometry(), QRect(-50, 350, 120, 80));
  EXPECT_EQ(child->Left(), -50);

  // The parent's window hidden and shown again takes the child along.
  panel->SetVisible(false);
  EXPECT_FALSE(w->isVisible());
  panel->SetVisible(true);
  EXPECT_TRUE(w->isVisible());

  child->Hide();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(host->WidgetIfAllocated()->isVisible());
  ASSERT_FALSE(events.lines.empty());
  EXPECT_EQ(events.lines.front(), "show");
  EXPECT_EQ(events.lines.back(), "hide");
}

TEST_F(ChildForm, ActivationOfItsWindowLeavesTheTopLevelFormActive) {
  auto* child = new TForm(host.get());
  TEventLog events;
  child->OnActivate = TNotifyEvent(&events, &TEventLog::Activated);
  child->SetParent(panel);
  child->Show();
  child->Perform(WM_ACTIVATE, 1, 0);
  EXPECT_TRUE(events.lines.empty());
  EXPECT_FALSE(child->Active());
  EXPECT_EQ(Screen->ActiveForm(), host.get());
}

TEST_F(ChildForm, IsFreedWithItsParentWhoeverOwnsIt) {
  TWatcher watcher;
  auto* child = new TForm(nullptr);
  child->FreeNotification(&watcher);
  child->SetParent(panel);
  child->Show();
  delete panel;
  panel = nullptr;
  ASSERT_EQ(watcher.Gone.size(), 1u);
  EXPECT_EQ(watcher.Gone.front(), child);
}

TEST_F(ChildForm, TakenOutItIsATopLevelWindowAgain) {
  auto* child = new TForm(host.get());
  child->SetParent(panel);
  child->Show();
  ASSERT_FALSE(child->WidgetIfAllocated()->isWindow());
  child->SetParent(nullptr);
  child->Show();
  Application->ProcessMessages();
  ASSERT_NE(child->WidgetIfAllocated(), nullptr);
  EXPECT_TRUE(child->WidgetIfAllocated()->isWindow());
  EXPECT_TRUE(child->WidgetIfAllocated()->isVisible());
}

}  // namespace
