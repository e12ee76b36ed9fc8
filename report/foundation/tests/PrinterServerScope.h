// The print server a case chose (the private daemon with its printers, or a closed one) for that
// case only: the scope puts the earlier server back and lists the printers again, so the cases
// after it measure on the screen as they would alone, whatever order they run in.
#pragma once

#include <cups/cups.h>

#include <cstdlib>
#include <string>

#include "platform/gui/tests/PrintTestSupport.h"
#include "report/foundation/PrinterList.h"

class TPrinterServerScope {
 public:
  TPrinterServerScope() {
    const char* old = std::getenv("CUPS_SERVER");
    hadOld_ = old != nullptr;
    saved_ = old ? old : "";
  }
  ~TPrinterServerScope() {
    if (hadOld_) {
      printtest::UseServer(saved_);
    } else {
      unsetenv("CUPS_SERVER");
      cupsSetServer(nullptr);
    }
    ppGetPrinterList()->Refresh();
  }
  TPrinterServerScope(const TPrinterServerScope&) = delete;
  TPrinterServerScope& operator=(const TPrinterServerScope&) = delete;

 private:
  bool hadOld_ = false;
  std::string saved_;
};
