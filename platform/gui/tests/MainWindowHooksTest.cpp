// The application's main-window hooks: each owner takes off its own hook, in any order, even
// from inside a hook.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

constexpr Cardinal kProbe = WM_USER + 71;

// Sends the probe to the hooks and answers who heard it, newest first, and whether one swallowed it.
std::string Heard(std::string& log, bool* swallowed = nullptr) {
  log.clear();
  TMessage message{};
  message.Msg = kProbe;
  const bool taken = Application->CallHooks(message);
  if (swallowed) *swallowed = taken;
  return log;
}

TEST(MainWindowHooksTest, UnhookRemovesTheHookItWasGiven) {
  EnsureGuiApplication();
  std::string log;
  auto hearer = [&log](char name) {
    return [&log, name](TMessage& m) {
      if (m.Msg == kProbe) log += name;
      return false;
    };
  };
  const TWindowHookId a = Application->HookMainWindow(hearer('a'));
  const TWindowHookId b = Application->HookMainWindow(hearer('b'));
  const TWindowHookId c = Application->HookMainWindow(hearer('c'));
  EXPECT_EQ(Heard(log), "cba");

  Application->UnhookMainWindow(a);
  EXPECT_EQ(Heard(log), "cb") << "the oldest went, not the newest";
  Application->UnhookMainWindow(a);
  EXPECT_EQ(Heard(log), "cb") << "a second unhook of the same id changes nothing";
  Application->UnhookMainWindow(c);
  EXPECT_EQ(Heard(log), "b");

  // A hook that takes itself off while it runs, and one that takes off an older one: the walk
  // goes on to the hooks still there, and nothing runs twice.
  TWindowHookId self = 0;
  self = Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg != kProbe) return false;
    log += 's';
    Application->UnhookMainWindow(self);
    return false;
  });
  const TWindowHookId older = Application->HookMainWindow(hearer('o'));
  const TWindowHookId remover = Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg != kProbe) return false;
    log += 'r';
    Application->UnhookMainWindow(b);
    return false;
  });
  EXPECT_EQ(Heard(log), "ros");
  EXPECT_EQ(Heard(log), "ro");

  // A hook that swallows the message keeps it from the older ones.
  const TWindowHookId swallower = Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg == kProbe) log += 'w';
    return m.Msg == kProbe;
  });
  bool swallowed = false;
  EXPECT_EQ(Heard(log, &swallowed), "w");
  EXPECT_TRUE(swallowed);
  for (const TWindowHookId id : {swallower, remover, older}) Application->UnhookMainWindow(id);
  EXPECT_EQ(Heard(log, &swallowed), "");
  EXPECT_FALSE(swallowed);
}

}  // namespace
