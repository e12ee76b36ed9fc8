// Printer and paper names through an installed printer list, and without any.
#include "app/base/PayrollPrinters.h"

#include <gtest/gtest.h>

namespace {

// Checks how printer indexes and paper codes turn into names, first with no printer list and then
// through stub lists given to SetPayrollPrinterList. An installed list stays in place for the
// whole program, so Restore sets it back to null when a test ends.
class TwoPrinters : public TPayrollPrinterList {
 public:
  std::vector<String> Names() override { return {"Office", "Labels"}; }
  std::optional<Integer> PaperCode(Integer index) override {
    // Only index 0 has a code, so "A4" from DefaultPaperName() shows that it asks for the first
    // printer.
    if (index == 0) return 9;
    return std::nullopt;
  }
};

class LetterPrinter : public TPayrollPrinterList {
 public:
  explicit LetterPrinter(Integer code) : code_(code) {}
  std::vector<String> Names() override { return {"Front desk"}; }
  std::optional<Integer> PaperCode(Integer) override { return code_; }

 private:
  Integer code_;
};

struct Restore {
  ~Restore() { SetPayrollPrinterList(nullptr); }
};

}  // namespace

TEST(PayrollPrinters, WithoutPrintersEverythingIsTheDefault) {
  EXPECT_EQ(PrinterNameByIndex(-1), "Default");
  EXPECT_EQ(PrinterNameByIndex(0), "Default");
  EXPECT_EQ(DefaultPaperName(), "Letter");
}

TEST(PayrollPrinters, NamesAndPapersOfTheInstalledPrinters) {
  // Stands before the first installation so that its destructor also runs when the test is left
  // early.
  Restore restore;
  SetPayrollPrinterList(std::make_unique<TwoPrinters>());
  EXPECT_EQ(PrinterNameByIndex(-1), "Default");
  EXPECT_EQ(PrinterNameByIndex(0), "Office");
  EXPECT_EQ(PrinterNameByIndex(1), "Labels");
  EXPECT_EQ(PrinterNameByIndex(2), "Default");
  EXPECT_EQ(DefaultPaperName(), "A4");
  EXPECT_EQ(DefaultPaperName(1), "Letter");  // no device mode

  for (auto [code, name] : {std::pair{9, "A4"}, {1, "Letter"}, {8, "Letter"}, {256, "Letter"}}) {
    SetPayrollPrinterList(std::make_unique<LetterPrinter>(code));
    EXPECT_EQ(DefaultPaperName(), name) << code;
  }
}
