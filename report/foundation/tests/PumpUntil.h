// Waiting on the GUI thread for what a worker does: the main thread's events, and the calls
// workers hand to it, run until the condition holds; a stuck run fails instead of hanging.
#pragma once

#include <chrono>
#include <functional>

#include "platform/gui/Application.h"
#include "platform/runtime/Threads.h"

inline bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds watchdog = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + watchdog;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->ProcessMessages();
    CheckSynchronize(2);
  }
  return true;
}
