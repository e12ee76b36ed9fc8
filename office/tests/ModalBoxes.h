// Message boxes answered in tests. Include it last: from here on `Application` names the window
// layer's application object, and a file that includes it is compiled outside the unity batches.
#pragma once

#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Application.h"

// Answers every message box with its default button and keeps what it showed.
struct TBoxes {
  std::vector<TModalRequest> shown;
  TModalResponderScope scope{[this](TModalRequest& r) { shown.push_back(r); }};
};
