#include "app/base/SystemPrinterList.h"

#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDeviceMode.h"

std::vector<String> TSystemPrinterList::Names() {
  TStrings* printers = Printer()->Printers();
  std::vector<String> names;
  for (Integer i = 0; i < printers->Count(); ++i) names.push_back(printers->Strings(i));
  return names;
}

std::optional<Integer> TSystemPrinterList::PaperCode(Integer index) {
  // A printer that cannot be selected or has no device mode gives no paper code.
  try {
    Printer()->SetPrinterIndex(index);
    String device, driver, port;
    TDeviceMode mode;
    Printer()->GetPrinter(device, driver, port, mode);
    return mode.dmPaperSize;
  } catch (const Exception&) {
    return std::nullopt;
  }
}
