// The output fields of the GL export: one formula code of a layout row turned into the text
// of its column for the current GLCOST row. Codes are compared exactly; many depend on the
// layout code's traits.
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/JournalCostCentre.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollDates.h"
#include "app/base/PayrollStrings.h"
#include "app/journal/GLExportFile.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

// Which column of the amount modes a code follows.
enum class AmountKind { SideAmount, CentsWithSign, SignedAmount, Amount, Sum };

// Shorter than the width: spaces behind; otherwise the first `width` characters.
String Fit(const String& text, Byte width) { return JustifyText(text, width, 'R'); }

// Cuts but does not pad: a text shorter than the width stays short.
String FirstOf(const String& text, Byte width) { return MidString(text, 1, width); }

// Fills with zeros in front: "1250" in 8 columns becomes 00001250.
String Zeros(const String& text, Byte width) { return JustifyText(PadLeft(text, width, '0'), width, 'L'); }

// Lays out an amount as VALUE's mode asks. With "12.50" in 8 columns, "X" gives it bare, "RSPACE"
// puts three spaces in front, "R" puts three behind, and an empty or unknown mode gives 00012.50.
// Under "L" and "ALL" the kind of amount decides as well.
String AmountInMode(const String& text, const String& mode, Byte width, AmountKind kind) {
  if (mode == "X") return RTrimSpaces(text);
  if (mode == "RSPACE") return PadLeft(text, width, ' ');
  if (mode == "R") return PadRight(text, width, ' ');
  // In 8 columns the cents text "1250+" becomes 0001250+, while a side amount of "12.50" gets
  // spaces in front.
  if (mode == "L") {
    if (kind == AmountKind::CentsWithSign || kind == AmountKind::SignedAmount) return Zeros(text, width);
    return PadLeft(text, width, ' ');
  }
  if (mode == "ALL") {
    if (kind == AmountKind::CentsWithSign || kind == AmountKind::Amount) return Zeros(text, width);
    return TrimSpaces(text);
  }
  return Zeros(text, width);
}

// Whether VALUE's mode holds the amount to its column's width: "X" and the trimmed texts of
// "ALL" take the width the amount needs.
bool HeldToWidth(const String& mode, AmountKind kind) {
  // These answers must follow the branches of AmountInMode. If a mode that returns the bare text
  // answered true here, an amount allowed to outgrow its column would stop the export.
  if (mode == "X") return false;
  if (mode == "ALL") return kind == AmountKind::CentsWithSign || kind == AmountKind::Amount;
  return true;
}

// 12.50 becomes 1250, so that a format without decimals still shows the cents.
Currency InCents(Currency amount) { return amount * Currency(100); }

// A field holding nothing but spaces counts as blank too.
bool IsBlank(const String& text) { return TrimSpaces(text).empty(); }

// The row whose key fields hold these values, on the table's active index.
bool FindKeyRow(TAdsTable* table, std::initializer_list<String> key) {
  // The values must come in the order of the index's fields. A hit leaves the table on the found
  // row, which the callers then read.
  std::vector<Variant> values;
  for (const String& value : key) values.push_back(Variant(value));
  return table->FindKey(values);
}

// One output field being evaluated: the export file, the layout row's code, VALUE and width, and
// the current GLCOST row.
struct OutputField {
  TGLExportFile& file;
  const TLayoutCodeTraits& layout;
  const String& code;
  String value;
  Byte width;
  String side;

  // Reads from the row where JournalRows stands; the evaluators rely on the export to have placed
  // it.
  String Row(const char* field) const { return file.JournalRows->FieldByName(field)->AsString(); }
  Currency Amount() const { return file.JournalRows->FieldByName("AMOUNT")->AsCurrency(); }
  // VALUE "ALL" asks for the text without its padding.
  String AllRule(const String& text) const { return value == "ALL" ? TrimSpaces(text) : text; }
  // The key is a setup parameter's name, which for several codes is the formula code itself.
  String Parameter(const String& key) const {
    return file.Run.Parameters.Text(key);
  }
  // The employee's allowance row of the pay year, if there is one.
  std::optional<String> AllowanceDescription() const {
    // Without a row the callers choose their own substitute: ALDESC leaves its column blank, GLDES
    // falls back to the employee code.
    if (!FindKeyRow(file.Allowances, {Row("EMPCODE"), IntToStr(file.Run.Session.PayYear)})) return std::nullopt;
    return file.Allowances->FieldByName("DESC")->AsString();
  }
  // Positions count from 1. With a period of "202403", start 5 and count 2 give the month 03, and
  // start 3 and count 2 give the year 24.
  String PeriodDigits(int start, int count) const { return MidString(file.Run.Period, start, count); }
};

// What an evaluator produces: a text, or an amount text still to be laid out by VALUE's mode,
// or a text already finished (no last value, no delimiters).
struct FieldText {
  // Not explicit, so an evaluator can return a text in braces. With no amount kind set, the text
  // skips both the width check and VALUE's mode.
  FieldText(String text) : text(std::move(text)) {}
  FieldText(String text, AmountKind kind) : text(std::move(text)), amount(kind) {}
  static FieldText Finished(String text) {
    FieldText result(std::move(text));
    result.finished = true;
    return result;
  }

  String text;
  std::optional<AmountKind> amount;
  bool finished = false;
};

// Marks a text as an amount, which puts it under the width check and the mode layout of
// EvaluateOutputField.
FieldText AsAmount(const String& text, AmountKind kind) { return {text, kind}; }

// ---- accounts ----

FieldText AccountNumber(const OutputField& f) {
  const String account = f.Row("GLCODE"), costCentre = f.Row("COST_CENTRE");
  String text;
  switch (f.layout.AccountForm) {
    case TAccountForm::WithCostCentreAndDepartment: {
      const String department = f.Row("DEPARTMENT");
      // An empty part takes its dash with it: account 5100, cost centre 20 and department HR give
      // 5100-20-HR, and without the cost centre 5100-HR.
      text = account + (costCentre.empty() ? "" : "-" + costCentre) + (department.empty() ? "" : "-" + department);
      break;
    }
    case TAccountForm::WithCostCentre:
      text = costCentre.empty() ? account : account + "-" + costCentre;
      break;
    case TAccountForm::Mapped:
      // The key is cost centre first, then account. A debit without a mapping stops the export,
      // while any other side falls back to its own GLCODE.
      if (FindKeyRow(f.file.AccountMap, {costCentre, account}))
        text = FirstOf(f.file.AccountMap->FieldByName("GLACT")->AsString(), f.width);
      else if (f.side == "D")
        throw Exception("Map code not found for Cost Centre " + costCentre + " GL Code : " + account);
      else
        text = FirstOf(account, f.width);
      break;
    case TAccountForm::Account:
      text = FirstOf(account, f.width);
      break;
  }
  return {f.AllRule(Fit(text, f.width))};
}

// Cost centre and account with the first of its letter pairs that occurs replaced by a
// digit, dotted as 2.3.6.
FieldText DottedAccount(const OutputField& f) {
  // Cost centre "12" with account "PS3456789" joins to 12PS3456789, becomes 1203456789 and is
  // written as 12.034.56789.
  String joined = f.Row("COST_CENTRE") + f.Row("GLCODE");
  // The order of this list decides, not the place in the text: "CSPB1" becomes CS21, because PB is
  // tried before CS. The loop stops after one pair, so a digit put in never leads to a second
  // replacement.
  for (const auto& [pattern, replacement] : {std::pair{"PS", "0"}, {"PB", "2"}, {"CS", "1"}, {"CB", "3"}}) {
    if (joined.find(pattern) != String::npos) {
      joined = ReplaceAll(joined, pattern, replacement);
      break;
    }
  }
  const String dotted = MidString(joined, 1, 2) + "." + MidString(joined, 3, 3) + "." + MidString(joined, 6, 6);
  return {f.AllRule(Fit(FirstOf(dotted, f.width), f.width))};
}

// A row of the other side gives an empty text, not a column of spaces.
FieldText AccountOnSide(const OutputField& f, const char* side) {
  return {TrimSpaces(f.side == side ? FirstOf(f.Row("GLCODE"), f.width) : String())};
}

// A segment of the account: of GLCODE on the credit side, of the cost centre's mapping on the
// debit side.
FieldText AccountSegment(const OutputField& f, int segment) {
  // Any side but "D" is read as credit. The credit segments start at character 6 of GLCODE, so
  // segment 1 is characters 11 to 15.
  if (f.side != "D") {
    static const Byte starts[] = {6, 11, 16, 21}, lengths[] = {5, 5, 5, 2};
    return {Fit(MidString(f.Row("GLCODE"), starts[segment], lengths[segment]), f.width)};
  }
  // A missing mapping would leave the segments empty in a file that looks complete.
  const std::optional<String> mapped = CtrSetupName(f.file.CostCentres, f.Row("COST_CENTRE"));
  if (!mapped) throw Exception("GL Mapping for Cost Centre " + f.Row("COST_CENTRE") + " not found !");
  // The mapping has no leading part to skip, so its segments start five characters earlier than
  // those of GLCODE: segment 1 is characters 6 to 10.
  static const Byte starts[] = {1, 6, 11, 16}, lengths[] = {5, 5, 5, 2};
  return {Fit(MidString(*mapped, starts[segment], lengths[segment]), f.width)};
}

FieldText PostingKey(const OutputField& f) {
  String text = f.side;
  // Tested before the side, so with this trait an account starting with YIP gets 31 on debit and
  // credit alike. Without either trait the side letter itself is written.
  if (f.layout.YipPostingKey && MidString(f.Row("GLCODE"), 1, 3) == "YIP")
    text = "31";
  else if (f.layout.PostingKeys)
    text = f.side == "C" ? "50" : "40";
  return {Fit(text, f.width)};
}

// ---- descriptions and row fields ----

FieldText GLDescription(const OutputField& f) {
  String text = f.Row("GLDESC");
  // "Salary" with the allowance "Meals" becomes "Salary , Meals". Without an allowance row,
  // employee 0012 gives "Salary , 0012", and a row without an employee keeps the plain
  // description.
  if (f.layout.DescriptionWithItem) {
    if (const auto description = f.AllowanceDescription())
      text += " , " + *description;
    else if (!f.Row("EMPCODE").empty())
      text += " , " + f.Row("EMPCODE");
  }
  return {f.AllRule(Fit(text, f.width))};
}

FieldText RowFieldFitted(const OutputField& f, const char* field) {
  // Fills the column exactly, unless VALUE is "ALL", which strips the padding again.
  return {f.AllRule(Fit(FirstOf(f.Row(field), f.width), f.width))};
}

// A blank field stays empty unless the layout pads blank fields.
FieldText RowFieldOrBlank(const OutputField& f) {
  // The formula code doubles as the GLCOST field name here, so only a code that names a field may
  // be given this evaluator.
  const String field = f.file.JournalRows->FieldByName(f.code)->AsString();
  return {f.AllRule(IsBlank(field) && !f.layout.BlankFieldsPadded ? String() : Fit(field, f.width))};
}

// Characters of the cost centre, or zeros when they are blank.
FieldText CostCentrePart(const OutputField& f, int start, int count) {
  const String part = MidString(f.Row("COST_CENTRE"), start, count);
  // The zeros number as many as the characters asked for, whatever the column's width. A cost
  // centre of "AB12" has nothing from character 5 on, so DEPT gives 000.
  return {f.AllRule(IsBlank(part) ? String(static_cast<std::size_t>(count), '0') : Fit(part, f.width))};
}

// ---- dates and the period ----

FieldText MonthNumber(const OutputField& f) {
  const String month = IntToStr(f.file.Run.Session.PayMonth);
  // A month that already fills its column needs no padding. In two columns March goes on to the
  // company's trait and becomes "03" or "3" and a space.
  if (month.size() >= f.width) return {FirstOf(month, f.width)};
  return {CompanyCodeTraits(f.file.Run.CompanyCode).ZeroPaddedMonth ? PadLeft(month, f.width, '0')
                                                                  : PadRight(month, f.width, ' ')};
}

FieldText LastDayOfPeriod(const OutputField& f) {
  const TPayrollSession& session = f.file.Run.Session;
  const TDateTime lastDay = EncodeDate(static_cast<Word>(session.PayYear), static_cast<Word>(session.PayMonth),
                                       static_cast<Word>(GetMonthDays(session.PayYear, session.PayMonth)));
  // The date pattern comes from the row's format field, whereas DATE and PDATE take theirs from
  // VALUE.
  return {FormatDateTime(f.file.LayoutRows->FieldByName("format")->AsString(), lastDay)};
}

// ---- amounts ----

FieldText AmountField(const OutputField& f) {
  // Under this form VALUE names a side instead of a mode. A row of the opposite side shows 0.00,
  // and any VALUE other than "C" or "D" lets the amount through for both sides.
  if (f.layout.AmountForm == TAmountForm::SideChecked) {
    const bool otherSide = (f.value == "C" && f.side == "D") || (f.value == "D" && f.side == "C");
    // This layout's amount is written as it is: no last value, no finishing.
    return FieldText::Finished(
        TrimSpaces(PadRight(otherSide ? String("0.00") : FormatCurr("0.00", f.Amount()), f.width, ' ')));
  }
  // A layout row can ask for decimals by itself, through a DESC of "0.00". Otherwise 12.50 is
  // written in cents as 1250.
  const bool decimal =
      f.layout.AmountForm == TAmountForm::Decimal || f.file.LayoutRows->FieldByName("DESC")->AsString() == "0.00";
  return AsAmount(decimal ? FormatCurr("0.00", f.Amount()) : FormatCurr("0", InCents(f.Amount())), AmountKind::Amount);
}

FieldText AmountOnSide(const OutputField& f, const char* side) {
  // The other side gets 0.00 rather than blanks, so both amount columns of a line hold a number.
  return AsAmount(f.side == side ? FormatCurr("0.00", f.Amount()) : String("0.00"), AmountKind::SideAmount);
}

FieldText DebitSumOfGLCOST(const OutputField& f) {
  TAdsQuery* query = f.file.Sums;
  // The Sums query is used again for each such field. Add appends to the statement, so the
  // previous one has to be cleared first.
  query->Close();
  query->SQL()->Clear();
  query->SQL()->Add("Select sum(AMOUNT) as AMOUNT from GLCOST where DEBIT_CREDIT = 'D' ");
  // Where users share GLCOST, of the user's rows, as the lines written.
  if (CompanyCodeTraits(f.file.Run.CompanyCode).GLCostByUser) {
    // This line must be added before ParamByName, since the parameter exists only once the
    // statement names it.
    query->SQL()->Add("and USERID = :userid");
    TParam* user = query->ParamByName("userid");
    user->SetDataType(ftString);
    user->SetAsString(f.file.Run.Session.UserCode);
  }
  query->Open();
  // Taken out before Close, after which the row can no longer be read.
  const Currency sum = query->FieldByName("AMOUNT")->AsCurrency();
  query->Close();
  // A sum of 1250.75 is written as 1250.75 or, in cents with a trailing sign, as 125075+.
  return AsAmount(f.layout.DecimalDebitSum ? FormatCurr("0.00", sum) : FormatCurr("0+", InCents(sum)), AmountKind::Sum);
}

FieldText CurrencyCode(const OutputField& f) {
  // Find tells a missing parameter from an empty one: a missing CUR stops the export, an empty one
  // gives a blank column.
  const std::optional<String> code = f.file.Run.Parameters.Find("CUR");
  if (!code) throw Exception("Unable to Locate Currency Code in the Setup Parameter!");
  return {Fit(*code, f.width)};
}

// The formula code is also the parameter's key, so a new code of this kind needs only an entry in
// the table below.
FieldText ParameterFitted(const OutputField& f) { return {Fit(FirstOf(f.Parameter(f.code), f.width), f.width)}; }

using Evaluator = FieldText (*)(const OutputField&);

// Every formula code and its evaluator; a code not listed gives "ERR".
const std::unordered_map<String, Evaluator>& Evaluators() {
  // Built once, on first use. The entries are plain function pointers, so the lambdas cannot
  // capture and take everything from the OutputField.
  static const std::unordered_map<String, Evaluator> table = {
      {"EMPC", [](const OutputField& f) { return FieldText{JustifyText(f.Row("EMP_NO"), f.width, 'R')}; }},
      {"TOTLN", [](const OutputField& f) { return FieldText{Zeros(IntToStr(f.file.RecordCount), f.width)}; }},
      {"LN", [](const OutputField& f) { return FieldText{Zeros(IntToStr(f.file.LineCount), f.width)}; }},
      {"ALDESC",
       [](const OutputField& f) { return FieldText{Fit(f.AllowanceDescription().value_or(String()), f.width)}; }},
      {"ACT2",
       [](const OutputField& f) {
         // VALUE is the number of leading characters to keep, with a negative number taken as 0. A
         // VALUE of 4 turns account 510020 into 5100, padded to the column.
         const auto length = static_cast<std::size_t>(std::max(0, StrToInt(f.value)));
         return FieldText{Fit(f.Row("GLCODE").substr(0, length), f.width)};
       }},
      {"D_AMT", [](const OutputField& f) { return AmountOnSide(f, "D"); }},
      {"C_AMT", [](const OutputField& f) { return AmountOnSide(f, "C"); }},
      {"C_ACT", [](const OutputField& f) { return AccountOnSide(f, "C"); }},
      {"D_ACT", [](const OutputField& f) { return AccountOnSide(f, "D"); }},
      {"ACT#", AccountNumber},
      {"ACTAM", DottedAccount},
      {"REF",
       [](const OutputField& f) { return FieldText{Fit(FirstOf(f.file.Reference.Reference, f.width), f.width)}; }},
      {"IS", [](const OutputField& f) { return FieldText{f.Row("GLCODE") != f.value ? "IS" : "  "}; }},
      {"DESC",
       [](const OutputField& f) { return FieldText{Fit(FirstOf(f.file.Reference.Description, f.width), f.width)}; }},
      {"GLDES", GLDescription},
      {"JOUR", [](const OutputField& f) { return FieldText{Fit(FirstOf(f.value, f.width), f.width)}; }},
      {"DIV", [](const OutputField& f) { return RowFieldFitted(f, "DIVISION"); }},
      {"LOC", [](const OutputField& f) { return RowFieldFitted(f, "LOCATION"); }},
      {"CST", [](const OutputField& f) { return RowFieldFitted(f, "COST_CENTRE"); }},
      {"DIVS", [](const OutputField& f) { return CostCentrePart(f, 1, 4); }},
      {"DEPT", [](const OutputField& f) { return CostCentrePart(f, 5, 3); }},
      {"FREE", [](const OutputField& f) { return FieldText{f.AllRule(Fit(f.Row("CHAR1"), f.width))}; }},
      {"GLDESC", RowFieldOrBlank},
      {"FORMAT_AMOUNT", RowFieldOrBlank},
      {"CHAR1", RowFieldOrBlank},
      {"CHAR2", RowFieldOrBlank},
      {"GL#", [](const OutputField& f) { return FieldText{f.Row("GLCODE") + "-" + f.Row("COST_CENTRE")}; }},
      {"T1", [](const OutputField& f) { return AccountSegment(f, 0); }},
      {"T2", [](const OutputField& f) { return AccountSegment(f, 1); }},
      {"T3", [](const OutputField& f) { return AccountSegment(f, 2); }},
      {"T5", [](const OutputField& f) { return AccountSegment(f, 3); }},
      {"DATE",
       [](const OutputField& f) {
         // VALUE is the date pattern. The layout's trait chooses between the posting date and the
         // moment of the export.
         const TDateTime date = f.layout.PostingDateForDate ? f.file.Reference.PostingDate : Now();
         return FieldText{f.AllRule(FirstOf(FormatDateTime(f.value, date), f.width))};
       }},
      {"YMD", LastDayOfPeriod},
      {"PDESC",
       [](const OutputField& f) {
         return FieldText{Fit("PAYROLL FOR THE MONTH OF " + IntToStr(f.file.Run.Session.Period), f.width)};
       }},
      {"PDATE",
       [](const OutputField& f) {
         return FieldText{TrimSpaces(FirstOf(FormatDateTime(f.value, f.file.Reference.PostingDate), f.width))};
       }},
      {"4Y2M",
       [](const OutputField& f) {
         // Year and month without a separator, such as 202403.
         return FieldText{FirstOf(IntToStr(f.file.Run.Session.PayYear) + f.PeriodDigits(5, 2), f.width)};
       }},
      {"4Y3M",
       [](const OutputField& f) {
         // The month takes three digits here, so March 2024 is 2024003.
         return FieldText{FirstOf(IntToStr(f.file.Run.Session.PayYear) + "0" + f.PeriodDigits(5, 2), f.width)};
       }},
      {"MMYY", [](const OutputField& f) { return FieldText{f.PeriodDigits(5, 2) + f.PeriodDigits(3, 2)}; }},
      {"YYMM",
       [](const OutputField& f) { return FieldText{f.PeriodDigits(3, 2) + IntToStr(f.file.Run.Session.PayMonth)}; }},
      {"PWEEK",
       [](const OutputField& f) {
         // PayRun counts from 0, so run 0 is printed as week 1.
         return FieldText{"PAYROLL FOR WEEK # " + IntToStr(f.file.Run.PayRun + 1)};
       }},
      {"YYYY", [](const OutputField& f) { return FieldText{Fit(IntToStr(f.file.Run.Session.PayYear), f.width)}; }},
      {"MM", MonthNumber},
      {"BATCH",
       [](const OutputField& f) { return FieldText{f.AllRule(Fit(FirstOf(f.file.BatchText, f.width), f.width))}; }},
      {"COMID", ParameterFitted},
      {"USER", ParameterFitted},
      {"REFN", ParameterFitted},
      {"REFD", ParameterFitted},
      {"ADDT", ParameterFitted},
      {"TYPE", ParameterFitted},
      {"JNDT", ParameterFitted},
      {"BKID",
       [](const OutputField& f) {
         // Only rows on the bank account show the bank's parameter; the others keep the column's
         // width in spaces.
         const bool bank = f.Row("GLCODE") == f.file.BankAccountText;
         return FieldText{Fit(bank ? FirstOf(f.Parameter("BKID"), f.width) : Spaces(f.width), f.width)};
       }},
      {"COM",
       [](const OutputField& f) {
         return FieldText{Fit(FirstOf(f.file.Run.Session.ExportBaseName, f.width), f.width)};
       }},
      {"+-",
       [](const OutputField& f) {
         // The format writes the minus, so a credit of 12.50 becomes -12.50.
         return AsAmount(FormatCurr(f.side == "C" ? "-0.00" : "0.00", f.Amount()), AmountKind::SideAmount);
       }},
      {"AMT-",
       [](const OutputField& f) {
         // The same text as "+-" but another kind, which matters only under mode "L": zeros in
         // front here, spaces there.
         return AsAmount(FormatCurr(f.side == "C" ? "-0.00" : "0.00", f.Amount()), AmountKind::SignedAmount);
       }},
      {"AMT+",
       [](const OutputField& f) {
         // The sign follows the digits: 12.50 is 1250+ as a debit and 1250- as a credit.
         return AsAmount(FormatCurr(f.side == "C" ? "0-" : "0+", InCents(f.Amount())), AmountKind::CentsWithSign);
       }},
      {"DR_CR", PostingKey},
      {"AMT", AmountField},
      {"CRD-D",
       [](const OutputField& f) {
         // The total is kept as whole Currency units and turned back into an amount here. CRD, in
         // contrast, asks the database for its sum.
         return AsAmount(FormatCurr("0.00", Currency::FromUnits(f.file.SummedDebit)), AmountKind::Sum);
       }},
      {"CRD-C",
       [](const OutputField& f) {
         return AsAmount(FormatCurr("0.00", Currency::FromUnits(f.file.SummedCredit)), AmountKind::Sum);
       }},
      {"CRD", DebitSumOfGLCOST},
      {"DIVISION", [](const OutputField& f) { return FieldText{Fit(f.Row("DIVISION"), f.width)}; }},
      {"LOCATION", [](const OutputField& f) { return FieldText{Fit(f.Row("LOCATION"), f.width)}; }},
      {"PFT", [](const OutputField& f) { return FieldText{Fit("PFT", f.width)}; }},
      {"IOC", [](const OutputField& f) { return FieldText{Fit(f.Row("CHAR1"), f.width)}; }},
      {"CUR", CurrencyCode},
  };
  return table;
}

}  // namespace

// Evaluates one field from the current rows of LayoutRows and JournalRows. The evaluator found by
// the code gives a raw text, an amount is checked against its width and laid out by VALUE's mode,
// and the layout's finishing comes last. The check has to see the raw text, because the mode's
// padding may hold the text to the width.
String TGLExportFile::EvaluateOutputField(const String& FormulaCode) {
  // Both ends count: columns 11 to 20 are 10 wide. The width is kept in a Byte, so a range has to
  // span 1 to 255 columns.
  const Integer columns =
      LayoutRows->FieldByName("COL_TO")->AsInteger() - LayoutRows->FieldByName("COL_FROM")->AsInteger() + 1;
  const OutputField field{*this,
                          LayoutCodeTraits(Run.LayoutCode),
                          FormulaCode,
                          LayoutRows->FieldByName("VALUE")->AsString(),
                          static_cast<Byte>(columns),
                          JournalRows->FieldByName("DEBIT_CREDIT")->AsString()};
  const auto& evaluators = Evaluators();
  const auto evaluator = evaluators.find(FormulaCode);
  FieldText result = evaluator == evaluators.end() ? FieldText{"ERR"} : evaluator->second(field);
  // Leaves before LastValue is set, so the value of an earlier field stays in place.
  if (result.finished) return result.text;
  // Cut to its column, an amount would be another amount; past its column, it would move the
  // columns after it.
  if (result.amount && HeldToWidth(field.value, *result.amount) && result.text.size() > field.width) {
    // Only a FIELDTYPE starting with D marks a detail row, for which a line number and account
    // help to find the amount. Other rows are reported as the header.
    const String line = LayoutRows->FieldByName("FIELDTYPE")->AsString().rfind('D', 0) == 0
                            ? "line " + IntToStr(LineCount) + " (account " + TrimSpaces(field.Row("GLCODE")) + ")"
                            : String("header");
    throw Exception("The GL file's " + line + ": the amount " + result.text + " does not fit its " +
                    IntToStr(field.width) + " columns (" + LayoutRows->FieldByName("COL_FROM")->AsString() + "-" +
                    LayoutRows->FieldByName("COL_TO")->AsString() + ") ! No GL file is written.");
  }
  // Texts that are not amounts were padded or trimmed by their evaluator and pass unchanged.
  String text = result.amount ? AmountInMode(result.text, field.value, field.width, *result.amount) : result.text;

  const TLayoutCodeTraits& layout = field.layout;
  // Stored before the delimiter, quotes and tab are added, so it holds the bare column text.
  LastValue = text;
  if (layout.DelimiterAfterFields) text += LayoutRows->FieldByName("DELIMITER")->AsString();
  // Only rows whose datatype is "C" are quoted. A delimiter added above ends up inside the quotes.
  if (layout.DelimitedQuotedDetails && LayoutRows->FieldByName("datatype")->AsString() == "C")
    text = "\"" + text + "\"";
  // The column's padding is stripped first, so the tab alone separates the fields.
  if (layout.TabFinishedFields) text = TrimSpaces(text) + "\t";
  return text;
}
