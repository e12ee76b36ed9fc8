// The Excel form's journals driven by the layout rows of OUTGL_D: the layout journal, the
// cell-layout journal and the template journal.
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollDates.h"
#include "app/workbooks/ExcelFormRows.h"
#include "app/workbooks/ExcelWorkbook.h"
#include "app/workbooks/FormGLexcel2.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

using excelform::FieldText;
using excelform::OpenWhenClosed;

using excelform::RunSession;

bool DebitRow(TDataSet* rows) { return FieldText(rows, "DEBIT_CREDIT") == "D"; }
bool CreditRow(TDataSet* rows) { return FieldText(rows, "DEBIT_CREDIT") == "C"; }

String AbsoluteAmount(TDataSet* rows) { return AmountText(std::fabs(rows->FieldByName("AMOUNT")->AsFloat())); }

}  // namespace

void TFormGLexcel2::OpenCostRows(std::initializer_list<String> Lines) { OpenCostQuery(AdsQueryGL, Lines); }

String TFormGLexcel2::RunUserRows(const char* Joiner) const {
  if (!JournalRun || !CompanyCodeTraits(JournalRun->CompanyCode).GLCostByUser) return String();
  return String(Joiner) + " GLCOST.USERID = :GLUSER";
}

void TFormGLexcel2::OpenCostQuery(TAdsQuery* Query, std::initializer_list<String> Lines) {
  excelform::SetStatementLines(Query, Lines);
  // The user code is bound as a value, never pasted into the statement.
  if (TParam* user = Query->Params()->FindParam("GLUSER")) {
    user->SetDataType(ftString);
    user->SetParamType(ptInput);
    user->SetAsString(JournalRun->Session.UserCode);
  }
  Query->Open();
}

void TFormGLexcel2::RestrictLayout(const String& First, const String& Last) {
  OpenWhenClosed(AdsTableOUTGL);
  AdsTableOUTGL->CancelRange();
  const String& layout = Run().LayoutCode;
  if (First.empty()) AdsTableOUTGL->SetRange({Variant(layout)}, {Variant(layout)});
  else AdsTableOUTGL->SetRange({Variant(layout), Variant(First)}, {Variant(layout), Variant(Last)});
  AdsTableOUTGL->First();
}

void TFormGLexcel2::BuildLayoutJournal() {
  AdsTableCode->Close();
  AdsTableCode->Open();
  TExcelWorkbook workbook(OpExcel);
  TOpExcelRange* range = workbook.AddRange(0);

  RestrictLayout("H10", "H99");
  for (; !AdsTableOUTGL->Eof(); AdsTableOUTGL->Next())
    TExcelWorkbook::Write(range, FieldText(AdsTableOUTGL, "CELL"), FieldText(AdsTableOUTGL, "DESC"), TCellFont::Bold);

  RestrictLayout("D10", "D99");
  OpenCostRows({"select * from glcost", RunUserRows("where"), "order by glcode"});
  const TPayrollSession& session = RunSession(JournalRun);
  const TDateTime monthEnd = EncodeDate(static_cast<Word>(session.PayYear), static_cast<Word>(session.PayMonth),
                                        static_cast<Word>(GetMonthDays(session.PayYear, session.PayMonth)));
  Integer row = LayoutCodeTraits(Run().LayoutCode).LayoutJournalFirstRow;
  for (AdsQueryGL->First(); !AdsQueryGL->Eof(); AdsQueryGL->Next(), ++row) {
    const bool debit = DebitRow(AdsQueryGL);
    const bool credit = CreditRow(AdsQueryGL);
    const String account = FieldText(AdsQueryGL, "GLCODE");
    const String description = FieldText(AdsQueryGL, "GLDESC");
    for (AdsTableOUTGL->First(); !AdsTableOUTGL->Eof(); AdsTableOUTGL->Next()) {
      const String code = FieldText(AdsTableOUTGL, "FORMULA_CODE");
      const String address = FieldText(AdsTableOUTGL, "CELL") + IntToStr(row);
      auto write = [&](const String& text) { TExcelWorkbook::Write(range, address, text); };
      auto writeAmount = [&] { TExcelWorkbook::Write(range, address, AbsoluteAmount(AdsQueryGL), TCellFont::Keep, true); };
      if (code == "DMY") write(FormatDateTime(FieldText(AdsTableOUTGL, "FORMAT"), monthEnd));
      else if (code == "FIX") write(FieldText(AdsTableOUTGL, "VALUE"));
      else if (code == "ACT#") write(account);
      else if (code == "COMID") write(Run().CompanyIdText);
      else if (code == "DESCC") write(debit ? String("CLEARANCE") : description);
      else if (code == "DESCD") write(credit ? String("CLEARANCE") : description);
      else if (code == "ACTC") write(debit ? String("99999") : account);
      else if (code == "ACTD") write(credit ? String("99999") : account);
      else if (code == "DESC") write(description);
      else if (code == "CHAR1") write(FieldText(AdsQueryGL, "CHAR1"));
      else if (code == "DIV") write("'" + FieldText(AdsQueryGL, "DIVISION"));
      else if (code == "LOC") write("'" + FieldText(AdsQueryGL, "LOCATION"));
      else if (code == "CST") write("'" + FieldText(AdsQueryGL, "COST_CENTRE"));
      else if (code == "CSTDR") {
        if (AdsTableCode->FindKey({Variant(String("CST")), Variant(FieldText(AdsQueryGL, "COST_CENTRE"))}))
          write("'" + FieldText(AdsTableCode, "DESC"));
      } else if (code == "AMT") writeAmount();
      else if (code == "DR") {
        if (debit) writeAmount();
      } else if (code == "CR") {
        if (credit) writeAmount();
      }
    }
  }
  TExcelWorkbook::PutPageBreak(range);
  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"Journal 1"}, Edit1->Text());
}

void TFormGLexcel2::WriteCellLayoutHeader(TOpExcelRange* Range) {
  const TPayrollSession& session = RunSession(JournalRun);
  const TJournalRun& run = Run();
  RestrictLayout("H10", "H99");
  for (; !AdsTableOUTGL->Eof(); AdsTableOUTGL->Next()) {
    const String code = FieldText(AdsTableOUTGL, "FORMULA_CODE");
    String text;
    if (code == "JNDT") text = run.JournalDateText;
    else if (code == "FIX") text = FieldText(AdsTableOUTGL, "VALUE");
    else if (code == "COMID") text = run.CompanyIdText;
    else if (code == "YEAR") text = IntToStr(session.PayYear);
    else if (code == "MTH") text = IntToStr(session.PayMonth);
    else if (code == "DESCR") text = run.DescriptionText;
    else continue;
    TExcelWorkbook::Write(Range, FieldText(AdsTableOUTGL, "CELL"), text);
  }
}

bool TFormGLexcel2::WriteCellLayoutDetails(TOpExcelRange* Range) {
  RestrictLayout("D10", "D99");
  OpenCostRows({"select * from glcost", RunUserRows("where"), "order by glcode"});
  const Integer rowCount = AdsQueryGL->RecordCount();
  Integer row = 12;
  Integer counter = 0;
  bool stopped = false;
  for (AdsQueryGL->First(); !AdsQueryGL->Eof(); AdsQueryGL->Next(), ++row) {
    if (!StepProgress()) {
      stopped = true;
      break;
    }
    const String amount = AbsoluteAmount(AdsQueryGL);
    for (AdsTableOUTGL->First(); !AdsTableOUTGL->Eof(); AdsTableOUTGL->Next()) {
      ShowProgress(rowCount, "Exporting data Rec No : " + IntToStr(++counter));
      const String code = FieldText(AdsTableOUTGL, "FORMULA_CODE");
      String text;
      if (code == "FIX") text = FieldText(AdsTableOUTGL, "VALUE");
      else if (code == "DEPT") text = FieldText(AdsQueryGL, "DEPARTMENT");
      else if (code == "CST") text = FieldText(AdsQueryGL, "COST_CENTRE");
      else if (code == "ACT#") text = FieldText(AdsQueryGL, "GLCODE");
      else if (code == "DESC") text = FieldText(AdsQueryGL, "GLDESC");
      else if (code == "AMT") text = DebitRow(AdsQueryGL) ? amount : "-" + amount;
      else continue;
      TExcelWorkbook::Write(Range, FieldText(AdsTableOUTGL, "CELL") + IntToStr(row), text);
    }
  }
  CloseProgress();
  return !stopped;
}

void TFormGLexcel2::BuildCellLayoutJournal() {
  TExcelWorkbook workbook(OpExcel);
  TOpExcelRange* range = workbook.AddRange(0, "CustomerRange");
  WriteCellLayoutHeader(range);
  // Stopped by the operator: the rows written so far are no journal, and nothing is saved.
  if (!WriteCellLayoutDetails(range)) {
    workbook.Abandon();
    return;
  }
  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"Journal 1"}, Edit1->Text());
}

void TFormGLexcel2::WriteTemplateHead(TOpExcelRange* Range) {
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
  for (const auto& cell : fixed)
    TExcelWorkbook::Write(Range, cell.cell, cell.text ? String(cell.text) : Run().JournalDateText,
                     cell.bold ? TCellFont::Bold : TCellFont::Keep);

  // Column heads: row 15 in bold, row 16 plain.
  static const char* const kCorporateHeads[] = {"CORP", "DIV",  "ACCT", "DEPT", "PROD",       "CNTY",
                                                "STAT", "FUTURE", "DR", "CR",   "DESCRIPTION"};
  static const char* const kCompanyHeads[] = {"Company", "Natural Account", "Cost Center", "Intercompany",
                                              "Project", "Segment",         "Activity",    "GBU",
                                              "Spare",   "Debit",           "Credit",      "Description"};
  const bool corporate = LayoutCodeTraits(Run().LayoutCode).CorporateTemplateColumns;
  const char* const* heads = corporate ? kCorporateHeads : kCompanyHeads;
  const size_t count = corporate ? std::size(kCorporateHeads) : std::size(kCompanyHeads);
  for (size_t i = 0; i < count; ++i)
    TExcelWorkbook::Write(Range, String(1, static_cast<char>('C' + i)) + "15", heads[i], TCellFont::Bold);
  if (!corporate) {
    for (const auto& [cell, text] : {std::pair{"C16", "List - Text"}, std::pair{"L16", "Value"},
                                     std::pair{"M16", "Value"}, std::pair{"N16", "Text"}})
      TExcelWorkbook::Write(Range, cell, text);
  }
}

void TFormGLexcel2::BuildTemplateJournal() {
  AdsTableGLcode->Close();
  AdsTableGLcode->Open();
  OpenCostRows({"select * from glcost", RunUserRows("where"), "order by glcode"});
  TExcelWorkbook workbook(OpExcel);
  TOpExcelRange* range = workbook.AddRange(0, "CustomerRange");
  WriteTemplateHead(range);

  const bool corporate = LayoutCodeTraits(Run().LayoutCode).CorporateTemplateColumns;
  RestrictLayout(String(), String());
  Integer row = 17;
  for (AdsQueryGL->First(); !AdsQueryGL->Eof(); AdsQueryGL->Next(), ++row) {
    const bool debit = DebitRow(AdsQueryGL);
    const bool credit = CreditRow(AdsQueryGL);
    const String account = FieldText(AdsQueryGL, "GLCODE");
    // A balance-sheet account on the credit side is segment "000".
    auto balanceCredit = [&] { return credit && FieldText(AdsTableGLcode, "GLTYPE") == "B"; };
    for (AdsTableOUTGL->First(); !AdsTableOUTGL->Eof(); AdsTableOUTGL->Next()) {
      const String code = FieldText(AdsTableOUTGL, "FORMULA_CODE");
      const String address = FieldText(AdsTableOUTGL, "CELL") + IntToStr(row);
      auto write = [&](const String& text) { TExcelWorkbook::Write(range, address, text); };
      auto writeAmount = [&] { TExcelWorkbook::Write(range, address, AbsoluteAmount(AdsQueryGL), TCellFont::Keep, true); };
      if (code == "ACT#") write(account);
      else if (code == "SEG") {
        if (!AdsTableGLcode->FindKey({Variant(account)})) throw Exception("Unable to Locate GLcode# " + account);
        write(balanceCredit() ? "'000" : "'990");
      } else if (code == "ACT") {
        if (AdsTableGLcode->FindKey({Variant(account)})) write(balanceCredit() ? "'000" : "'999");
      } else if (code == "FIX") write(FieldText(AdsTableOUTGL, "VALUE"));
      else if (code == "COMID") write(Run().CompanyIdText);
      else if (code == "DESC") write(FieldText(AdsQueryGL, "GLDESC"));
      else if (code == "CST") {
        const String costCentre = FieldText(AdsQueryGL, "COST_CENTRE");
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
  const Integer totals = row + 1;
  TExcelWorkbook::Write(range, "B" + IntToStr(totals), "Totals:", TCellFont::Bold);
  static const char* const kCorporateTotals[] = {"K", "L"};
  static const char* const kCompanyTotals[] = {"L", "M"};
  for (const char* column : corporate ? kCorporateTotals : kCompanyTotals) {
    const String letter = column;
    TExcelWorkbook::Write(range, letter + IntToStr(totals), InCents("SUM(" + letter + "$17:" + letter + "$" + last + ")"),
                     TCellFont::Bold, true);
  }
  TExcelWorkbook::PutPageBreak(range);
  TExcelWorkbook::FitColumn(range);
  workbook.Finish({"Journal 1"}, Edit1->Text());
}
