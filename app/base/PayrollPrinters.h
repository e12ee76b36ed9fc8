// The printer and paper names the journal reports start from, read through a printer list
// that the window layer installs. Without one the payroll sees no printers: every name is
// "Default" and the paper is "Letter", which lets the payroll run without a print system.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/Types.h"

class TPayrollPrinterList {
 public:
  virtual ~TPayrollPrinterList() = default;
  // The installed printers in the platform's order.
  virtual std::vector<String> Names() = 0;
  // The paper code of the printer's device mode (9 is A4, 1 is Letter); none when the
  // printer has no device mode or it cannot be read.
  virtual std::optional<Integer> PaperCode(Integer index) = 0;
};

// The list in use (never null).
TPayrollPrinterList& PayrollPrinterList();
// Installs a list and hands back the one it replaces; nullptr restores the empty list.
std::unique_ptr<TPayrollPrinterList> SetPayrollPrinterList(std::unique_ptr<TPayrollPrinterList> list);

// "Default" for a negative index, else the name of the installed printer at the index.
// An index past the installed printers also gives "Default", the printer the system picks.
String PrinterNameByIndex(Integer index);
// "A4" when the printer's paper code is 9, else "Letter" (also without a device mode).
// The progress form's printer index is 0 and nothing changes it, hence the default.
String DefaultPaperName(Integer printerIndex = 0);
