// What the database layer needs from the user interface: the login dialog and the hourglass
// cursor. The application installs them; without them a login is refused and the cursor is
// left alone, so the layer runs headless in tools and tests.
#pragma once

#include <functional>

#include "platform/runtime/Types.h"

struct TAdsUiHooks {
  // Shows the login dialog for the database; answers false when cancelled.
  std::function<bool(const String& databaseName, String& userName, String& password)> LoginDialog;
  // Shows the hourglass and answers the cursor to put back.
  std::function<Integer()> BeginWait;
  std::function<void(Integer previous)> EndWait;
};

TAdsUiHooks& AdsUiHooks();

// Shows the hourglass for its lifetime.
class TAdsWaitCursor {
 public:
  TAdsWaitCursor();
  ~TAdsWaitCursor();
  TAdsWaitCursor(const TAdsWaitCursor&) = delete;
  TAdsWaitCursor& operator=(const TAdsWaitCursor&) = delete;

 private:
  Integer previous_ = 0;
  bool shown_ = false;
};
