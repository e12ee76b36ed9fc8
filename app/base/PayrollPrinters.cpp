/*
 * Answers printer and paper questions from one list held for the whole process, which starts out
 * empty and can be swapped at run time. Both name functions ask the list afresh, so a newly
 * installed list takes effect on the next call.
 */
#include "app/base/PayrollPrinters.h"

namespace {

class NoPrinters : public TPayrollPrinterList {
 public:
  std::vector<String> Names() override { return {}; }
  std::optional<Integer> PaperCode(Integer) override { return std::nullopt; }
};

std::unique_ptr<TPayrollPrinterList>& Installed() {
  static std::unique_ptr<TPayrollPrinterList> list = std::make_unique<NoPrinters>();
  return list;
}

constexpr Integer kPaperA4 = 9;

}  // namespace

TPayrollPrinterList& PayrollPrinterList() { return *Installed(); }

std::unique_ptr<TPayrollPrinterList> SetPayrollPrinterList(std::unique_ptr<TPayrollPrinterList> list) {
  if (!list) list = std::make_unique<NoPrinters>();
  // After the swap the parameter holds the list that was in use, and the caller receives its
  // ownership. A reference taken earlier from PayrollPrinterList dies with that list.
  Installed().swap(list);
  return list;
}

String PrinterNameByIndex(Integer index) {
  if (index < 0) return "Default";
  std::vector<String> names = PayrollPrinterList().Names();
  if (static_cast<std::size_t>(index) >= names.size()) return "Default";
  return names[static_cast<std::size_t>(index)];
}

String DefaultPaperName(Integer printerIndex) {
  if (printerIndex < 0 || static_cast<std::size_t>(printerIndex) >= PayrollPrinterList().Names().size())
    return "Letter";
  std::optional<Integer> code = PayrollPrinterList().PaperCode(printerIndex);
  return code && *code == kPaperA4 ? "A4" : "Letter";
}
