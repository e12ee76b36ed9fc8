// The Excel form's journals driven by the layout rows of OUTGL_D: the layout journal, the
// cell-layout journal and the template journal.
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollDates.h"
#include "app/workbooks/ExcelFormRows.h"
#include "app/workbooks/ExcelWorkbook.h"
#include "app/workbooks/GLWorkbooks.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

using excelform::FieldText;
using excelform::OpenWhenClosed;

// Builds three single-sheet journals from GLCOST rows, with the layout rows deciding what goes
// where: a row's CELL gives the place and its FORMULA_CODE picks the value. The builders share the
// cursors costRows_ and layoutRows_, so RestrictLayout has to choose the header or detail rows
// before a loop reads them. For each cost row the detail loops go through the layout rows again,
// adding the sheet row's number to CELL. A TExcelWorkbook carries the writes, and nothing is saved
// unless its Finish is reached.
bool DebitRow(TDataSet* rows) { return FieldText(rows, "DEBIT_CREDIT") == "D"; }
// Tested apart from DebitRow, not as its opposite: a row marked neither D nor C gets no amount in
// a DR or CR column.
bool CreditRow(TDataSet* rows) { return FieldText(rows, "DEBIT_CREDIT") == "C"; }

// Drops the sign, so -1234.5 becomes "1234.50"; the side has to be shown by the column or by a
// sign the caller adds.
String AbsoluteAmount(TDataSet* rows) { return AmountText(std::fabs(rows->FieldByName("AMOUNT")->AsFloat())); }

}  // namespace

void TGLWorkbooks::OpenCostRows(std::initializer_list<String> Lines) { OpenCostQuery(costRows_, Lines); }

// The joiner is "where" for a statement without a condition and "AND" for one that has one. A
// company whose rows are not kept by user gets an empty string, so the statement has no :GLUSER
// and OpenCostQuery binds nothing.
String TGLWorkbooks::RunUserRows(const char* Joiner) const {
  if (!CompanyCodeTraits(Run.CompanyCode).GLCostByUser) return String();
  return String(Joiner) + " GLCOST.USERID = :GLUSER";
}

void TGLWorkbooks::OpenCostQuery(TAdsQuery* Query, std::initializer_list<String> Lines) {
  excelform::SetStatementLines(Query, Lines);
  // The user code is bound as a value, never pasted into the statement.
  if (TParam* user = Query->Params()->FindParam("GLUSER")) {
    user->SetDataType(ftString);
    user->SetParamType(ptInput);
    user->SetAsString(Run.Session.UserCode);
  }
  Query->Open();
}

// Narrows the shared layout table to this run's layout and, when First is given, to the codes from
// First to Last. It replaces the range of the call before, so loops over header and detail rows
// cannot be nested.
void TGLWorkbooks::RestrictLayout(const String& First, const String& Last) {
  OpenWhenClosed(layoutRows_);
  layoutRows_->CancelRange();
  const String& layout = Run.LayoutCode;
  // With an empty First the range is on the layout code alone and Last is ignored; the template
  // journal uses this to get all the rows of its layout.
  if (First.empty()) layoutRows_->SetRange({Variant(layout)}, {Variant(layout)});
  else layoutRows_->SetRange({Variant(layout), Variant(First)}, {Variant(layout), Variant(Last)});
  layoutRows_->First();
}

void TGLWorkbooks::BuildLayoutJournal(const String& target) {
  codes_->Close();
  codes_->Open();
  TExcelWorkbook workbook(excel_.get());
  TOpExcelRange* range = workbook.AddRange(0);

  // Header rows hold a whole address in CELL, so it is used as it stands; detail rows hold column
  // letters that get a row number.
  RestrictLayout("H10", "H99");
  for (; !layoutRows_->Eof(); layoutRows_->Next())
    TExcelWorkbook::Write(range, FieldText(layoutRows_, "CELL"), FieldText(layoutRows_, "DESC"), TCellFont::Bold);

  RestrictLayout("D10", "D99");
  OpenCostRows({"select * from glcost", RunUserRows("where"), "order by glcode"});
  const TPayrollSession& session = Run.Session;
  // The last day of the pay month, which the DMY code prints in the layout row's own FORMAT: pay
  // month 2 of 2024 gives 29 February 2024.
  const TDateTime monthEnd = EncodeDate(static_cast<Word>(session.PayYear), static_cast<Word>(session.PayMonth),
                                        static_cast<Word>(GetMonthDays(session.PayYear, session.PayMonth)));
  Integer row = LayoutCodeTraits(Run.LayoutCode).LayoutJournalFirstRow;
  for (costRows_->First(); !costRows_->Eof(); costRows_->Next(), ++row) {
    const bool debit = DebitRow(costRows_);
    const bool credit = CreditRow(costRows_);
    const String account = FieldText(costRows_, "GLCODE");
    const String description = FieldText(costRows_, "GLDESC");
    // Rewound for every cost row, as the pass before left the table at its end.
    for (layoutRows_->First(); !layoutRows_->Eof(); layoutRows_->Next()) {
      const String code = FieldText(layoutRows_, "FORMULA_CODE");
      const String address = FieldText(layoutRows_, "CELL") + IntToStr(row);
      auto write = [&](const String& text) { TExcelWorkbook::Write(range, address, text); };
      auto writeAmount = [&] { TExcelWorkbook::Write(range, address, AbsoluteAmount(costRows_), TCellFont::Keep, true); };
      // A code not in this chain writes nothing. For the clearing codes, a debit row puts its own
      // account and description under ACTD and DESCD, and 99999 and CLEARANCE under ACTC and
      // DESCC; a credit row does the reverse. The apostrophe before DIV, LOC and CST values makes
      // the spreadsheet keep them as text, so "007" does not turn into 7.
      if (code == "DMY") write(FormatDateTime(FieldText(layoutRows_, "FORMAT"), monthEnd));
      else if (code == "FIX") write(FieldText(layoutRows_, "VALUE"));
      else if (code == "ACT#") write(account);
      else if (code == "COMID") write(Run.CompanyIdText);
      else if (code == "DESCC") write(debit ? String("CLEARANCE") : description);
      else if (code == "DESCD") write(credit ? String("CLEARANCE") : description);
      else if (code == "ACTC") write(debit ? String("99999") : account);
      else if (code == "ACTD") write(credit ? String("99999") : account);
      else if (code == "DESC") write(description);
      else if (code == "CHAR1") write(FieldText(costRows_, "CHAR1"));
      else if (code == "DIV") write("'" + FieldText(costRows_, "DIVISION"));
      else if (code == "LOC") write("'" + FieldText(costRows_, "LOCATION"));
      else if (code == "CST") write("'" + FieldText(costRows_, "COST_CENTRE"));
      else if (code == "CSTDR") {
        // A cost centre missing from the code table leaves the cell empty and the journal goes on.
        if (codes_->FindKey({Variant(String("CST")), Variant(FieldText(costRows_, "COST_CENTRE"))}))
          write("'" + FieldText(codes_, "DESC"));
      } else if (code == "AMT") writeAmount();
      else if (code == "DR") {
        if (debit) writeAmount();
      } else if (code == "CR") {
        if (credit) writeAmount();
      }
    }
  }
  // The break and the column fit act on the cell the item addresses, which is the last one
  // written, so both have to follow the writes.
  TExcelWorkbook::PutPageBreak(range);
  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"Journal 1"}, target);
}

// Leaves layoutRows_ restricted to the header rows. A known code is written even when its text is
// empty, while an unknown one leaves its cell untouched.
void TGLWorkbooks::WriteCellLayoutHeader(TOpExcelRange* Range) {
  const TPayrollSession& session = Run.Session;
  RestrictLayout("H10", "H99");
  for (; !layoutRows_->Eof(); layoutRows_->Next()) {
    const String code = FieldText(layoutRows_, "FORMULA_CODE");
    String text;
    if (code == "JNDT") text = Run.JournalDateText;
    else if (code == "FIX") text = FieldText(layoutRows_, "VALUE");
    else if (code == "COMID") text = Run.CompanyIdText;
    else if (code == "YEAR") text = IntToStr(session.PayYear);
    else if (code == "MTH") text = IntToStr(session.PayMonth);
    else if (code == "DESCR") text = Run.DescriptionText;
    else continue;
    TExcelWorkbook::Write(Range, FieldText(layoutRows_, "CELL"), text);
  }
}

// Returns false when the operator stops the run; the rows already written stay in the open
// workbook, and the caller has to abandon it.
bool TGLWorkbooks::WriteCellLayoutDetails(TOpExcelRange* Range) {
  RestrictLayout("D10", "D99");
  OpenCostRows({"select * from glcost", RunUserRows("where"), "order by glcode"});
  const Integer rowCount = costRows_->RecordCount();
  // The first detail row on the sheet: a CELL of "C" becomes C12 for the first cost row and C14
  // for the third.
  Integer row = 12;
  Integer counter = 0;
  bool stopped = false;
  for (costRows_->First(); !costRows_->Eof(); costRows_->Next(), ++row) {
    // Asked before a cost row is begun, so a stop does not leave a row half written.
    if (!StepProgress()) {
      stopped = true;
      break;
    }
    const String amount = AbsoluteAmount(costRows_);
    for (layoutRows_->First(); !layoutRows_->Eof(); layoutRows_->Next()) {
      ShowProgress(rowCount, "Exporting data Rec No : " + IntToStr(++counter));
      const String code = FieldText(layoutRows_, "FORMULA_CODE");
      String text;
      // This layout has one signed amount column: 250 comes out as "250.00" on a debit row and
      // "-250.00" on any other. As the amount has lost its stored sign, a negative one cannot get
      // a second minus.
      if (code == "FIX") text = FieldText(layoutRows_, "VALUE");
      else if (code == "DEPT") text = FieldText(costRows_, "DEPARTMENT");
      else if (code == "CST") text = FieldText(costRows_, "COST_CENTRE");
      else if (code == "ACT#") text = FieldText(costRows_, "GLCODE");
      else if (code == "DESC") text = FieldText(costRows_, "GLDESC");
      else if (code == "AMT") text = DebitRow(costRows_) ? amount : "-" + amount;
      else continue;
      TExcelWorkbook::Write(Range, FieldText(layoutRows_, "CELL") + IntToStr(row), text);
    }
  }
  // Reached after a full pass and after a stop alike, so the progress display is closed in both
  // cases.
  CloseProgress();
  return !stopped;
}

void TGLWorkbooks::BuildCellLayoutJournal(const String& target) {
  TExcelWorkbook workbook(excel_.get());
  TOpExcelRange* range = workbook.AddRange(0, "CustomerRange");
  WriteCellLayoutHeader(range);
  // Stopped by the operator: the rows written so far are no journal, and nothing is saved.
  if (!WriteCellLayoutDetails(range)) {
    // Disconnects without saving, so the target file is not written.
    workbook.Abandon();
    return;
  }
  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"Journal 1"}, target);
}

void TGLWorkbooks::WriteTemplateHead(TOpExcelRange* Range) {
  const struct {
    const char* cell;
    const char* text;
    bool bold;
  } fixed[] = {
      {"A1", "2", false},
      {"B1", "JOURNAL", false},
      {"C1",
       "Do not delete these values! They are critical to the operation of the Journal Template. Leave row 1 hidden.",
       false},
      {"F1", "US", false},
      {"B3", "Template Type:", true},
      {"G3", "Functional Journal", true},
      {"B4", "Template Style", true},
      {"G4", "Single Journal Entry", true},
      {"B5", "Set of Books:", true},
      {"G5", "Dovoza Zudediz ERA", true},
      {"B6", "Database:", true},
      {"G6", "VUZERA", true},
      {"B8", "Currency", true},
      {"I8", "List - Text:", true},
      {"J8", "SGD", true},
      {"B9", "Source", true},
      {"I9", "List - Text:", true},
      {"J9", "Spreadsheet", true},
      {"B10", "Category", true},
      {"I10", "List - Text:", true},
      {"J10", "Payroll", true},
      {"B11", "Accounting Date", true},
      {"I11", "List - Date:", true},
      {"J11", nullptr, true},  // the journal date
      {"B12", "Journal Name", true},
      {"I12", "Text:", true},
      {"J12", "Payroll template", true},
      {"B13", "Journal Description", true},
      {"I13", "Text:", true},
      {"J13", "Payroll template", true},
      {"B15", "Upl", true},
  };
  // The entry without a text, J11, takes the journal date of the run.
  for (const auto& cell : fixed)
    TExcelWorkbook::Write(Range, cell.cell, cell.text ? String(cell.text) : Run.JournalDateText,
                     cell.bold ? TCellFont::Bold : TCellFont::Keep);

  // Column heads: row 15 in bold, row 16 plain.
  static const char* const kCorporateHeads[] = {"CORP", "DIV",  "ACCT", "DEPT", "PROD",       "CNTY",
                                                "STAT", "FUTURE", "DR", "CR",   "DESCRIPTION"};
  static const char* const kCompanyHeads[] = {"Company", "Natural Account", "Cost Center", "Intercompany",
                                              "Project", "Segment",         "Activity",    "GBU",
                                              "Spare",   "Debit",           "Credit",      "Description"};
  // The same trait picks the heads here and the total columns in BuildTemplateJournal, so the two
  // have to agree.
  const bool corporate = LayoutCodeTraits(Run.LayoutCode).CorporateTemplateColumns;
  const char* const* heads = corporate ? kCorporateHeads : kCompanyHeads;
  const size_t count = corporate ? std::size(kCorporateHeads) : std::size(kCompanyHeads);
  // Heads run from column C, one letter each: the 11 corporate heads end at M with DR and CR in K
  // and L, the 12 company heads end at N with Debit and Credit in L and M. Another head before the
  // amounts would move them away from the total columns.
  for (size_t i = 0; i < count; ++i)
    TExcelWorkbook::Write(Range, String(1, static_cast<char>('C' + i)) + "15", heads[i], TCellFont::Bold);
  if (!corporate) {
    for (const auto& [cell, text] : {std::pair{"C16", "List - Text"}, std::pair{"L16", "Value"},
                                     std::pair{"M16", "Value"}, std::pair{"N16", "Text"}})
      TExcelWorkbook::Write(Range, cell, text);
  }
}

void TGLWorkbooks::BuildTemplateJournal(const String& target) {
  accounts_->Close();
  accounts_->Open();
  // Opened before the workbook connects, so a failing query raises its error before the
  // spreadsheet is involved.
  OpenCostRows({"select * from glcost", RunUserRows("where"), "order by glcode"});
  TExcelWorkbook workbook(excel_.get());
  TOpExcelRange* range = workbook.AddRange(0, "CustomerRange");
  WriteTemplateHead(range);

  const bool corporate = LayoutCodeTraits(Run.LayoutCode).CorporateTemplateColumns;
  RestrictLayout(String(), String());
  // Detail starts below the heads in rows 15 and 16; the total formulas name row 17 too, so both
  // have to change together.
  Integer row = 17;
  for (costRows_->First(); !costRows_->Eof(); costRows_->Next(), ++row) {
    const bool debit = DebitRow(costRows_);
    const bool credit = CreditRow(costRows_);
    const String account = FieldText(costRows_, "GLCODE");
    // A balance-sheet account on the credit side is segment "000".
    auto balanceCredit = [&] { return credit && FieldText(accounts_, "GLTYPE") == "B"; };
    for (layoutRows_->First(); !layoutRows_->Eof(); layoutRows_->Next()) {
      const String code = FieldText(layoutRows_, "FORMULA_CODE");
      const String address = FieldText(layoutRows_, "CELL") + IntToStr(row);
      auto write = [&](const String& text) { TExcelWorkbook::Write(range, address, text); };
      auto writeAmount = [&] { TExcelWorkbook::Write(range, address, AbsoluteAmount(costRows_), TCellFont::Keep, true); };
      if (code == "ACT#") write(account);
      else if (code == "SEG") {
        // The lookup also places accounts_ on the row whose GLTYPE balanceCredit reads, so it has
        // to come first. An unknown account ends the journal here, and the workbook is dropped
        // unsaved.
        if (!accounts_->FindKey({Variant(account)})) throw Exception("Unable to Locate GLcode# " + account);
        write(balanceCredit() ? "'000" : "'990");
      } else if (code == "ACT") {
        // Unlike SEG, an unknown account just leaves the cell empty, and the other value is 999
        // instead of 990.
        if (accounts_->FindKey({Variant(account)})) write(balanceCredit() ? "'000" : "'999");
      } else if (code == "FIX") write(FieldText(layoutRows_, "VALUE"));
      else if (code == "COMID") write(Run.CompanyIdText);
      else if (code == "DESC") write(FieldText(costRows_, "GLDESC"));
      else if (code == "CST") {
        const String costCentre = FieldText(costRows_, "COST_CENTRE");
        // A row without a cost centre gets zeros, four for the corporate columns and five
        // otherwise; the apostrophe keeps them from shrinking to 0.
        write(!costCentre.empty() ? "'" + costCentre : corporate ? String("'0000") : String("'00000"));
      } else if (code == "DR") {
        if (debit) writeAmount();
      } else if (code == "CR") {
        if (credit) writeAmount();
      }
    }
  }

  // Totals one row below the first empty row.
  const String last = IntToStr(row);
  // Three cost rows fill 17 to 19 and leave row at 20, so the totals go to row 21 and sum 17 to
  // 20, the empty row included. Without cost rows the totals stand in row 18 and sum the empty row
  // 17.
  const Integer totals = row + 1;
  TExcelWorkbook::Write(range, "B" + IntToStr(totals), "Totals:", TCellFont::Bold);
  // The debit and credit columns as WriteTemplateHead places them.
  static const char* const kCorporateTotals[] = {"K", "L"};
  static const char* const kCompanyTotals[] = {"L", "M"};
  for (const char* column : corporate ? kCorporateTotals : kCompanyTotals) {
    const String letter = column;
    TExcelWorkbook::Write(range, letter + IntToStr(totals), InCents("SUM(" + letter + "$17:" + letter + "$" + last + ")"),
                     TCellFont::Bold, true);
  }
  TExcelWorkbook::PutPageBreak(range);
  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"Journal 1"}, target);
}
