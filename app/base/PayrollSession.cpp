/*
 * Fills a session with its defaults and lays a session out as the byte image, driven by one table
 * that ties cell numbers to members of the record. The image constructor walks the table once,
 * writes the cell values through PutCell and copies the texts. Cell and Text then read from the
 * image alone, so later changes to the session do not reach it.
 */
#include "app/base/PayrollSession.h"

#include <string>

#include "platform/runtime/Exceptions.h"

namespace {

using S = TPayrollSession;

constexpr unsigned kDialogSetUp = prJournalDialog;
// Everything the journal dialog holds is handed to the external GL library.
constexpr unsigned Lib(unsigned readers) { return readers | prGLLibrary; }

// Row n must describe cell n: Text picks its row by position, while the constructor places bytes
// by Number. The member pointer's type decides how a cell is encoded. LoadSessionDefaults does not
// consult the KeptByDefaults flags, so the two have to be changed together.
const std::array<TSessionCell, kSessionCellCount> kCells = {{
    {0, "WindowHandle", &S::WindowHandle, false, prNobody, Lib(prNobody)},
    {1, "PrinterIndex", &S::PrinterIndex, false, prNobody, Lib(kDialogSetUp)},
    // The dialog hands the data module's user class to the posting and the workbooks in the run.
    {2, "UserClass", &S::UserClass, false, prJournalFlows, Lib(prNobody)},
    {3, "Flag3", &S::Flag3, false, prNobody, Lib(prNobody)},
    {4, "Letter4", &S::Letter4, false, prNobody, Lib(prNobody)},
    {5, "EmployeeClause", &S::EmployeeClause, true, prNobody, Lib(prPostingRun | prLinePosting | prFixedExcel)},
    {6, "ExtraClause", &S::ExtraClause, false, prNobody, Lib(prPostingRun | prLinePosting | prFixedExcel)},
    {7, "ReportTitle", &S::ReportTitle, false, prNobody, Lib(prFixedExcel)},
    {8, "Text8", &S::Text8, false, prNobody, Lib(prNobody)},
    {9, "ClassClause", &S::ClassClause, false, prJournalFlows, Lib(prNobody)},
    {10, "UserCode", &S::UserCode, false, prJournalFlows | prPostingRun | prLineResolution | prNettPay,
     Lib(prJournalDialog | prPostingRun | prLinePosting | prHeadCount | prFixedExcel)},
    {11, "PayYear", &S::PayYear, false, prEmployerCPF | prImport,
     Lib(prJournalDialog | prJournalFlows | prJournalReports | prFieldEvaluator | prExcelExport | prFixedExcel)},
    {12, "PayMonth", &S::PayMonth, false, prEmployerCPF,
     Lib(prJournalDialog | prJournalFlows | prFieldEvaluator | prExcelExport | prFixedExcel)},
    {13, "Value13", &S::Value13, true, prNobody, Lib(prNobody)},
    {14, "Value14", &S::Value14, true, prNobody, Lib(prNobody)},
    {15, "Text15", &S::Text15, false, prNobody, Lib(prNobody)},
    {16, "CompanyIdText", &S::CompanyIdText, false, prNobody, Lib(prJournalFlows)},
    {17, "Period", &S::Period, false, prImport, Lib(prFieldEvaluator | prFixedExcel)},
    {18, "Value18", &S::Value18, true, prNobody, Lib(prNobody)},
    {19, "ExportBaseName", &S::ExportBaseName, false, prNobody, Lib(prExportWriter | prFieldEvaluator)},
}};

void PutCell(std::array<Byte, kSessionImageSize>& bytes, int number, Cardinal value) {
  auto at = static_cast<std::size_t>(number) * 4;
  // The lowest byte goes first, whatever the machine's own byte order: 200304 is 0x00030E70 and is
  // stored as 70 0E 03 00.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<Byte>(value >> (8 * i));
}

void RequireCell(int number) {
  // Checked before the number is cast to an unsigned index, where -1 would become a huge offset.
  if (number < 0 || number >= kSessionCellCount)
    throw ERangeError("Run-context cell " + std::to_string(number) + " does not exist");
}

}  // namespace

const std::array<TSessionCell, kSessionCellCount>& SessionCells() { return kCells; }

void LoadSessionDefaults(TPayrollSession& session, Cardinal windowHandle) {
  session.UserClass.clear();
  session.ClassClause.clear();
  session.PrinterIndex = -1;
  session.WindowHandle = windowHandle;
  session.UserClass = "F";
  // Clears the low byte and nothing else: 0x12345601 becomes 0x12345600.
  session.Flag3 &= ~Cardinal{0xFF};
  session.Letter4 = "T";
  session.ExtraClause.clear();
  session.ReportTitle.clear();
  session.Text8.clear();
  session.ClassClause.clear();
  session.UserCode = kAdministrator;
  session.ExportBaseName = "KOVAR";
  session.PayYear = 2003;
  session.PayMonth = 4;
  // Agrees with the two cells above as year * 100 + month, 2003 * 100 + 4, so the three defaults
  // change together.
  session.Period = 200304;
  session.Text15.clear();
  session.CompanyIdText.clear();
}

TPayrollSessionImage::TPayrollSessionImage(const TPayrollSession& session) {
  for (const TSessionCell& cell : kCells) {
    Cardinal value = 0;
    if (auto text = std::get_if<String S::*>(&cell.Member)) {
      texts_[static_cast<std::size_t>(cell.Number)] = session.*(*text);
      // With the defaults, UserCode in cell 10 stores 11, while the empty ReportTitle leaves its
      // cell at 0.
      if (!(session.*(*text)).empty()) value = static_cast<Cardinal>(cell.Number + 1);
    } else if (auto number = std::get_if<Integer S::*>(&cell.Member)) {
      // A negative number keeps its bit pattern: printer -1 is stored as FF FF FF FF.
      value = static_cast<Cardinal>(session.*(*number));
    } else {
      value = session.*std::get<Cardinal S::*>(cell.Member);
    }
    PutCell(bytes_, cell.Number, value);
  }
}

Cardinal TPayrollSessionImage::Cell(int number) const {
  RequireCell(number);
  auto at = static_cast<std::size_t>(number) * 4;
  Cardinal value = 0;
  // Starts at the highest byte, so that each shift makes room for the next lower one and undoes
  // PutCell.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[at + static_cast<std::size_t>(i)];
  return value;
}

const char* TPayrollSessionImage::Text(int number) const {
  RequireCell(number);
  // The member's type is tested before the value, because a number cell can be nonzero too: a
  // PayYear of 2003 must not be taken for a reference to a text.
  if (!std::holds_alternative<String S::*>(kCells[static_cast<std::size_t>(number)].Member)) return nullptr;
  if (Cell(number) == 0) return nullptr;
  return texts_[static_cast<std::size_t>(number)].c_str();
}
