// The payroll's printer list over the window layer's shared printer, installed by the program
// at start so that printer and paper names come from the installed printers.
#pragma once

#include "app/base/PayrollPrinters.h"

class TSystemPrinterList : public TPayrollPrinterList {
 public:
  std::vector<String> Names() override;
  std::optional<Integer> PaperCode(Integer index) override;
};
