// What the printing benchmarks share: a private CUPS queue they print to, which must be there
// (scripts/cups-test-daemon), else the run is skipped with the way to get one.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/PrinterQueues.h"

inline bool PrintQueueReady(benchmark::State& state, const char* queue) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureQtApplication();
  if (GetPrinterQueueInfo(queue)) return true;
  state.SkipWithError((std::string("no queue ") + queue +
                       ": start scripts/cups-test-daemon and export CUPS_SERVER").c_str());
  return false;
}
