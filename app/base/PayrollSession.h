// TPayrollSession: the session a host hands to the payroll functions (who runs which
// period, on which printer, with which extra SQL conditions). It is 20 cells of 4 bytes; the
// start-up form, the data module and the journal dialog each keep a copy, and the cell table
// below says which function reads which copy. The record owns its texts; the 80-byte image
// for the external GL library is made by TPayrollSessionImage.
#pragma once

#include <array>
#include <cstddef>
#include <variant>

#include "platform/runtime/Types.h"

struct TPayrollSession {
  Cardinal WindowHandle = 0;  // 0: the host application's window
  Integer PrinterIndex = 0;   // 1: printer of the journal reports; -1 the default printer
  String UserClass;           // 2: "T" hides protected wages, "Q" applies ClassClause
  Cardinal Flag3 = 0;         // 3: a boolean in the low byte; the other bytes are kept
  String Letter4;             // 4
  String EmployeeClause;      // 5: extra SQL condition on the employees of a run
  String ExtraClause;         // 6: second condition, after EmployeeClause
  String ReportTitle;         // 7: text after month and year in the salary summary title
  String Text8;               // 8
  String ClassClause;         // 9: the condition of user class "Q"
  String UserCode;            // 10: "MASTER" is the administrator
  Integer PayYear = 0;        // 11
  Integer PayMonth = 0;       // 12: 1..12
  Cardinal Value13 = 0;       // 13
  Cardinal Value14 = 0;       // 14
  String Text15;              // 15
  String CompanyIdText;       // 16: company id for the Excel export
  Integer Period = 0;         // 17: YYYYMM
  Cardinal Value18 = 0;       // 18
  String ExportBaseName;      // 19: base name of the general export file

  friend bool operator==(const TPayrollSession&, const TPayrollSession&) = default;
};

// The user code of the administrator, who alone may open the journal's layout in the designer.
inline constexpr const char* kAdministrator = "MASTER";

inline constexpr int kSessionCellCount = 20;
inline constexpr std::size_t kSessionImageSize = 4 * kSessionCellCount;

// The functions of the payroll that read a copy of the session.
enum TPayrollReader : unsigned {
  prNobody = 0,
  prJournalDialog = 1u << 0,    // the journal dialog's set-up
  prJournalFlows = 1u << 1,     // preview, export and trial check
  prJournalReports = 1u << 2,
  prExportWriter = 1u << 3,     // the GL export file writer
  prFieldEvaluator = 1u << 4,   // the output-field formulas
  prGLLibrary = 1u << 5,        // the external GL library receives every cell of its copy
  prPostingRun = 1u << 6,
  prLineResolution = 1u << 7,
  prLinePosting = 1u << 8,
  prEmployerCPF = 1u << 9,
  prNettPay = 1u << 10,
  prHeadCount = 1u << 11,
  prExcelExport = 1u << 12,
  prFixedExcel = 1u << 13,      // the fixed-layout workbooks and the head-count file
  prImport = 1u << 14,
};

struct TSessionCell {
  int Number;
  const char* Name;
  std::variant<Cardinal TPayrollSession::*, Integer TPayrollSession::*, String TPayrollSession::*> Member;
  bool KeptByDefaults;      // LoadSessionDefaults leaves the cell as it was
  unsigned ModuleReaders;   // readers of the data module's copy
  unsigned DialogReaders;   // readers of the journal dialog's copy
};

// The 20 cells in order.
const std::array<TSessionCell, kSessionCellCount>& SessionCells();

// The session defaults of the data module's copy: printer -1, user class "F", user "MASTER",
// year 2003, month 4, period 200304, export base name "KOVAR", the other texts empty and the
// low byte of Flag3 cleared. EmployeeClause, Value13, Value14 and Value18 keep their values.
void LoadSessionDefaults(TPayrollSession& session, Cardinal windowHandle);

// The 80-byte image of a session: cell n at byte offset 4n, little-endian. Number cells
// hold their value. A text cell holds 0 when it has no text, else the number of the cell
// plus one, which Text() resolves to the zero-terminated text: a 64-bit process cannot put a
// text's address into 4 bytes. The image keeps its own copies of the texts, valid while it lives.
class TPayrollSessionImage {
 public:
  explicit TPayrollSessionImage(const TPayrollSession& session);

  const std::array<Byte, kSessionImageSize>& Bytes() const { return bytes_; }
  // The 32-bit value of a cell.
  Cardinal Cell(int number) const;
  // The text a cell refers to; nullptr for a number cell or a text cell without text.
  const char* Text(int number) const;

 private:
  std::array<Byte, kSessionImageSize> bytes_{};
  std::array<String, kSessionCellCount> texts_;
};
