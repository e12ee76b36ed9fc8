// Waiting on the GUI thread for what a worker does: the main thread's events, and the calls
// workers hand to it, run until the condition holds; a stuck run fails instead of hanging. The
// watchdog is for a run that never ends: an unoptimised sanitizer build on a busy two-core machine
// takes minutes over a long background print.
#pragma once

#include <chrono>
#include <functional>

#include "platform/gui/Application.h"
#include "platform/runtime/Threads.h"

inline bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds watchdog = std::chrono::seconds(300)) {
  const auto deadline = std::chrono::steady_clock::now() + watchdog;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->ProcessMessages();
    CheckSynchronize(2);
  }
  return true;
}
