// What the database layer needs from the user interface: the login dialog and the busy
// cursor. The application installs them; without them a login is refused and the cursor is
// left alone, so the layer runs headless in tools and tests.
#pragma once

#include <functional>

#include "platform/runtime/Types.h"

// The class library's hourglass cursor number, which connecting shows.
constexpr Integer AdsHourGlassCursor = -11;

struct TAdsUiHooks {
  // Shows the login dialog for the database; answers false when cancelled.
  std::function<bool(const String& databaseName, String& userName, String& password)> LoginDialog;
  // Shows the cursor of that number and answers the cursor to put back.
  std::function<Integer(Integer cursor)> BeginWait;
  std::function<void(Integer previous)> EndWait;
};

TAdsUiHooks& AdsUiHooks();

// Shows a busy cursor for its lifetime, and the previous one again after, also when the work
// raised.
class TAdsWaitCursor {
 public:
  explicit TAdsWaitCursor(Integer cursor = AdsHourGlassCursor);
  ~TAdsWaitCursor();
  TAdsWaitCursor(const TAdsWaitCursor&) = delete;
  TAdsWaitCursor& operator=(const TAdsWaitCursor&) = delete;

 private:
  Integer previous_ = 0;
  bool shown_ = false;
};
