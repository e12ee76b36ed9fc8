// Background printing in the tests: a manager that keeps what went wrong, and waiting on the GUI
// thread until it has printed everything it was given.
#pragma once

#include <memory>
#include <vector>

#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/tests/PumpUntil.h"

// A background print manager whose errors' messages collect in aErrors instead of a warning box.
inline std::unique_ptr<TppBackgroundPrintManager> NewManagerKeepingErrors(std::vector<String>& aErrors) {
  auto manager = std::make_unique<TppBackgroundPrintManager>();
  manager->OnError = [&aErrors](TObject*, const Exception& e) { aErrors.push_back(e.Message()); };
  return manager;
}

// Whether the manager printed every request before the watchdog ran out.
inline bool PumpUntilPrinted(const TppBackgroundPrintManager& aManager) {
  return PumpUntil([&aManager] { return !aManager.Busy() && aManager.RequestCount() == 0; });
}
