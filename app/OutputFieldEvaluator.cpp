// The output fields of the GL export: one formula code of a layout row turned into the text
// of its column for the current GLCOST row. Codes are compared exactly; many depend on the
// layout code's traits.
#include <utility>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/FormRef.h"
#include "app/PayrollCodes.h"
#include "app/PayrollDates.h"
#include "app/PayrollStrings.h"
#include "app/PostingDateEdit.h"
#include "app/QRJNDia.h"
#include "platform/data/Fields.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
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
String Fit(const String& text, Byte width) { return text.size() < width ? PadRight(text, width, ' ') : text.substr(0, width); }

String FirstOf(const String& text, Byte width) { return MidString(text, 1, width); }

// Puts zeros in front up to the width: "12.50" in 8 columns becomes "00012.50" before JustifyText
// sets the final width.
String Zeros(const String& text, Byte width) { return JustifyText(PadLeft(text, width, '0'), width, 'L'); }

// Lays out an amount as the layout row's VALUE asks. For "12.50" in 8 columns, RSPACE puts three
// spaces in front, R puts them behind and X removes trailing spaces. L and ALL depend on the kind
// of amount: where zeros don't apply, L pads with spaces in front and ALL trims. Other values, a
// blank one included, give leading zeros.
String AmountInMode(const String& text, const String& mode, Byte width, AmountKind kind) {
  if (mode == "X") return RTrimSpaces(text);
  if (mode == "RSPACE") return PadLeft(text, width, ' ');
  if (mode == "R") return PadRight(text, width, ' ');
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

// Moves the amount to whole cents for formats without a decimal point: 12.34 becomes 1234.
Currency InCents(Currency amount) { return amount * Currency(100); }

bool IsBlank(const String& text) { return TrimSpaces(text).empty(); }

// The row whose key fields hold these values, on the table's active index.
bool FindKeyRow(TAdsTable* table, std::initializer_list<String> key) {
  // The values must come in the field order of the active index.
  std::vector<Variant> values;
  for (const String& value : key) values.push_back(Variant(value));
  return table->FindKey(values);
}

}  // namespace

// Works on the current rows of wwTableGL and TableOutDiskDTL, so both must be positioned before
// the call. The chain below sets the text for the code, amounts then go through AmountInMode, and
// the layout's delimiter, quotes or tab are added last. A missing mapping or currency raises an
// exception instead of giving a field.
String TQRJNDia::EvaluateOutputField(const String& FormulaCode) {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(LayoutCode);
  const String& code = FormulaCode;
  auto row = [this](const char* field) { return wwTableGL->FieldByName(field)->AsString(); };
  auto amount = [this] { return wwTableGL->FieldByName("AMOUNT")->AsCurrency(); };
  const String value = TableOutDiskDTL->FieldByName("VALUE")->AsString();
  // Both column numbers are included, so columns 11 to 20 give a width of 10. The result is kept
  // in a Byte, which limits a field to 255 characters.
  const Byte width = static_cast<Byte>(TableOutDiskDTL->FieldByName("COL_TO")->AsInteger() -
                                       TableOutDiskDTL->FieldByName("COL_FROM")->AsInteger() + 1);
  const String side = row("DEBIT_CREDIT");
  // A VALUE of ALL asks for the text without its padding, so codes that pad to the width pass
  // their result through here.
  auto allRule = [&value](const String& text) { return value == "ALL" ? TrimSpaces(text) : text; };
  // FindParameter also moves wwTableBatch to the row it finds, which is why the field can be read
  // straight after it. A parameter that isn't there gives an empty string.
  auto parameter = [this](const String& key) {
    return FindParameter(key) ? wwTableBatch->FieldByName("PARAMETER")->AsString() : String();
  };
  // Looks up the row's EMPCODE for the pay year. When there is none, it returns false and leaves
  // the description as it was.
  auto allowanceDescription = [&](String& description) {
    if (!FindKeyRow(AdsTableAllw, {row("EMPCODE"), IntToStr(Session.PayYear)}))
      return false;
    description = AdsTableAllw->FieldByName("DESC")->AsString();
    return true;
  };
  auto postingDate = [] { return FormRef->wwDBDateTimePicker1->Date(); };

  String text;
  bool amountField = false;
  AmountKind amountKind = AmountKind::SideAmount;
  // Notes the text and its kind; the padding is done once, after the chain, when all amount codes
  // meet at AmountInMode.
  auto asAmount = [&](const String& formatted, AmountKind kind) {
    text = formatted;
    amountField = true;
    amountKind = kind;
  };

  if (code == "EMPC") {
    text = JustifyText(row("EMP_NO"), width, 'R');
  } else if (code == "TOTLN") {
    text = Zeros(IntToStr(RecordCount), width);
  } else if (code == "LN") {
    text = Zeros(IntToStr(LineCount), width);
  } else if (code == "ALDESC") {
    String description;
    // The result isn't needed here: without a match the description stays empty and Fit makes a
    // field of spaces.
    allowanceDescription(description);
    text = Fit(description, width);
  } else if (code == "ACT2") {
    // VALUE is the number of leading characters to take: 4 turns "51002000" into "5100". It must
    // be a number, since StrToInt raises an exception for other text; a negative one counts as 0.
    text = Fit(row("GLCODE").substr(0, static_cast<std::size_t>(std::max(0, StrToInt(value)))), width);
  } else if (code == "D_AMT") {
    // A credit row still fills the debit column, with 0.00, and C_AMT does the same for debit
    // rows.
    asAmount(side == "D" ? FormatCurr("0.00", amount()) : String("0.00"), AmountKind::SideAmount);
  } else if (code == "C_AMT") {
    asAmount(side == "C" ? FormatCurr("0.00", amount()) : String("0.00"), AmountKind::SideAmount);
  } else if (code == "C_ACT") {
    text = TrimSpaces(side == "C" ? FirstOf(row("GLCODE"), width) : String());
  } else if (code == "D_ACT") {
    text = TrimSpaces(side == "D" ? FirstOf(row("GLCODE"), width) : String());
  } else if (code == "ACT#") {
    const String account = row("GLCODE"), costCentre = row("COST_CENTRE");
    switch (layout.AccountForm) {
      case TAccountForm::WithCostCentreAndDepartment: {
        const String department = row("DEPARTMENT");
        // Each dash comes with its part, so an empty cost centre or department leaves no stray
        // dash: "5100", "HR" and "01" give "5100-HR-01", and without the cost centre "5100-01".
        text = account + (costCentre.empty() ? "" : "-" + costCentre) + (department.empty() ? "" : "-" + department);
        break;
      }
      case TAccountForm::WithCostCentre:
        text = costCentre.empty() ? account : account + "-" + costCentre;
        break;
      case TAccountForm::Mapped:
        // The map is searched by cost centre and account together. A debit row without a mapping
        // stops the export with an exception, while other rows fall back to the plain account.
        if (FindKeyRow(wwTableGLMap, {costCentre, account}))
          text = FirstOf(wwTableGLMap->FieldByName("GLACT")->AsString(), width);
        else if (side == "D")
          throw Exception("Map code not found for Cost Centre " + costCentre + " GL Code : " + account);
        else
          text = FirstOf(account, width);
        break;
      case TAccountForm::Account:
        text = FirstOf(account, width);
        break;
    }
    text = allRule(Fit(text, width));
  } else if (code == "ACTAM") {
    // The first of the four patterns found, in the listed order, is replaced throughout the joined
    // text, and the rest are left alone. The result is then cut into groups of 2, 3 and up to 6
    // characters: cost centre "PS1" with account "23456789" becomes "0123456789" and then
    // "01.234.56789".
    String joined = row("COST_CENTRE") + row("GLCODE");
    for (const auto& [pattern, replacement] : {std::pair{"PS", "0"}, {"PB", "2"}, {"CS", "1"}, {"CB", "3"}}) {
      if (joined.find(pattern) != String::npos) {
        joined = ReplaceAll(joined, pattern, replacement);
        break;
      }
    }
    const String dotted = MidString(joined, 1, 2) + "." + MidString(joined, 3, 3) + "." + MidString(joined, 6, 6);
    text = allRule(Fit(FirstOf(dotted, width), width));
  } else if (code == "REF") {
    text = Fit(FirstOf(FormRef->wwDBEditRef->Text(), width), width);
  } else if (code == "IS") {
    // The field has two characters whatever its width; the account named in VALUE gets the blanks.
    text = row("GLCODE") != value ? "IS" : "  ";
  } else if (code == "DESC") {
    text = Fit(FirstOf(FormRef->wwDBEditDesc->Text(), width), width);
  } else if (code == "GLDES") {
    text = row("GLDESC");
    // Some layouts add the item to the description. If no description is found for it, a nonempty
    // EMPCODE is added in its place.
    if (layout.DescriptionWithItem) {
      String description;
      if (allowanceDescription(description))
        text += " , " + description;
      else if (!row("EMPCODE").empty())
        text += " , " + row("EMPCODE");
    }
    text = allRule(Fit(text, width));
  } else if (code == "JOUR") {
    text = Fit(FirstOf(value, width), width);
  } else if (code == "DIV" || code == "LOC" || code == "CST") {
    const char* field = code == "DIV" ? "DIVISION" : code == "LOC" ? "LOCATION" : "COST_CENTRE";
    text = allRule(Fit(FirstOf(row(field), width), width));
  } else if (code == "DIVS") {
    // Characters 1 to 4 of the cost centre are used here and characters 5 to 7 for DEPT, so
    // "ABCD123" splits into "ABCD" and "123". A blank part becomes zeros of that fixed length
    // instead of spaces.
    const String part = MidString(row("COST_CENTRE"), 1, 4);
    text = allRule(IsBlank(part) ? String("0000") : Fit(part, width));
  } else if (code == "DEPT") {
    const String part = MidString(row("COST_CENTRE"), 5, 3);
    text = allRule(IsBlank(part) ? String("000") : Fit(part, width));
  } else if (code == "FREE") {
    text = allRule(Fit(row("CHAR1"), width));
  } else if (code == "GLDESC" || code == "FORMAT_AMOUNT" || code == "CHAR1" || code == "CHAR2") {
    // These codes are also the names of the GLCOST fields they read. A blank field gives no text
    // at all unless the layout asks for it to be padded.
    const String field = wwTableGL->FieldByName(code)->AsString();
    text = allRule(IsBlank(field) && !layout.BlankFieldsPadded ? String() : Fit(field, width));
  } else if (code == "GL#") {
    text = row("GLCODE") + "-" + row("COST_CENTRE");
  } else if (code == "T1" || code == "T2" || code == "T3" || code == "T5") {
    // T5 is the fourth segment, the one of two characters; there is no code T4.
    const int segment = code == "T1" ? 0 : code == "T2" ? 1 : code == "T3" ? 2 : 3;
    if (side != "D") {
      // Rows that aren't debits take the segments from the account itself, starting at its sixth
      // character: T1 is characters 6 to 10 and T5 characters 21 and 22.
      static const Byte starts[] = {6, 11, 16, 21}, lengths[] = {5, 5, 5, 2};
      text = MidString(row("GLCODE"), starts[segment], lengths[segment]);
    } else {
      // A missing mapping would leave the segments empty in a file that looks complete.
      if (!FindKeyRow(wwTableCst, {row("COST_CENTRE")}))
        throw Exception("GL Mapping for Cost Centre " + row("COST_CENTRE") + " not found !");
      // Debit rows use the mapped COSTCTR instead, whose segments begin at the first character, so
      // each start lies five lower than in the account.
      static const Byte starts[] = {1, 6, 11, 16}, lengths[] = {5, 5, 5, 2};
      text = MidString(wwTableCst->FieldByName("COSTCTR")->AsString(), starts[segment], lengths[segment]);
    }
    text = Fit(text, width);
  } else if (code == "DATE") {
    const TDateTime date = layout.PostingDateForDate ? postingDate() : Now();
    text = allRule(FirstOf(FormatDateTime(value, date), width));
  } else if (code == "YMD") {
    // The date is the last day of the pay month, so February 2024 gives the 29th. Its format comes
    // from the row's format field and not from VALUE, as it does for DATE and PDATE.
    const TDateTime lastDay =
        EncodeDate(static_cast<Word>(Session.PayYear), static_cast<Word>(Session.PayMonth),
                   static_cast<Word>(GetMonthDays(Session.PayYear, Session.PayMonth)));
    text = FormatDateTime(TableOutDiskDTL->FieldByName("format")->AsString(), lastDay);
  } else if (code == "PDESC") {
    text = Fit("PAYROLL FOR THE MONTH OF " + IntToStr(Session.Period), width);
  } else if (code == "PDATE") {
    text = TrimSpaces(FirstOf(FormatDateTime(value, postingDate()), width));
  } else if (code == "4Y2M") {
    text = FirstOf(IntToStr(Session.PayYear) + MidString(PeriodText, 5, 2), width);
  } else if (code == "4Y3M") {
    // A zero goes between year and month to make the month three digits: year 2024 with a
    // PeriodText of "202403" gives "2024003".
    text = FirstOf(IntToStr(Session.PayYear) + "0" + MidString(PeriodText, 5, 2), width);
  } else if (code == "MMYY") {
    text = MidString(PeriodText, 5, 2) + MidString(PeriodText, 3, 2);
  } else if (code == "YYMM") {
    text = MidString(PeriodText, 3, 2) + IntToStr(Session.PayMonth);
  } else if (code == "PWEEK") {
    // The radio group counts from 0, so its first choice is week 1.
    text = "PAYROLL FOR WEEK # " + IntToStr(RadioGroup1->ItemIndex() + 1);
  } else if (code == "YYYY") {
    text = Fit(IntToStr(Session.PayYear), width);
  } else if (code == "MM") {
    const String month = IntToStr(Session.PayMonth);
    // A month that fills the field needs no padding. Otherwise the company code decides: March in
    // two columns is "03" or "3" followed by a space.
    if (month.size() >= width)
      text = FirstOf(month, width);
    else
      text = CompanyCodeTraits(CompanyCode).ZeroPaddedMonth ? PadLeft(month, width, '0') : PadRight(month, width, ' ');
  } else if (code == "BATCH") {
    text = allRule(Fit(FirstOf(BatchText, width), width));
  } else if (code == "COMID" || code == "USER" || code == "REFN" || code == "REFD" || code == "ADDT" ||
             code == "TYPE" || code == "JNDT") {
    // The code itself is the name of the setup parameter. A missing parameter gives a field of
    // spaces, unlike CUR, which raises an exception.
    text = Fit(FirstOf(parameter(code), width), width);
  } else if (code == "BKID") {
    // Rows on the bank account carry the bank id, and the others get spaces so that the columns
    // after it keep their place.
    text = Fit(row("GLCODE") != BankAccountText ? Spaces(width) : FirstOf(parameter("BKID"), width), width);
  } else if (code == "COM") {
    text = Fit(FirstOf(Session.ExportBaseName, width), width);
  } else if (code == "+-" || code == "AMT-") {
    // The minus sign is part of the format, so a credit of 12.50 is written as "-12.50". The two
    // codes differ in kind alone, which matters for mode L: zeros in front for AMT-, spaces for
    // +-.
    asAmount(FormatCurr(side == "C" ? "-0.00" : "0.00", amount()),
             code == "+-" ? AmountKind::SideAmount : AmountKind::SignedAmount);
  } else if (code == "AMT+") {
    // Here the sign stands behind the cents: a credit of 12.50 becomes "1250-" and a debit
    // "1250+".
    asAmount(FormatCurr(side == "C" ? "0-" : "0+", InCents(amount())), AmountKind::CentsWithSign);
  } else if (code == "DR_CR") {
    text = side;
    // The YIP test comes first, so such an account gets 31 even when the layout also uses the
    // posting keys 50 for credit and 40 for debit.
    if (layout.YipPostingKey && MidString(row("GLCODE"), 1, 3) == "YIP")
      text = "31";
    else if (layout.PostingKeys)
      text = side == "C" ? "50" : "40";
    text = Fit(text, width);
  } else if (code == "AMT") {
    if (layout.AmountForm == TAmountForm::SideChecked) {
      // VALUE names the side this column is for, and a row of the opposite side shows 0.00. With
      // another VALUE, rows of both sides show their amount.
      const bool otherSide = (value == "C" && side == "D") || (value == "D" && side == "C");
      // This layout's amount is written as it is: no last value, no finishing.
      return TrimSpaces(PadRight(otherSide ? String("0.00") : FormatCurr("0.00", amount()), width, ' '));
    }
    // Either the layout or a DESC of "0.00" on the field's row asks for a decimal point. Without
    // one, 12.34 is written in cents as "1234".
    const bool decimal = layout.AmountForm == TAmountForm::Decimal ||
                         TableOutDiskDTL->FieldByName("DESC")->AsString() == "0.00";
    asAmount(decimal ? FormatCurr("0.00", amount()) : FormatCurr("0", InCents(amount())), AmountKind::Amount);
  } else if (code == "CRD-D" || code == "CRD-C") {
    asAmount(FormatCurr("0.00", Currency::FromUnits(code == "CRD-D" ? SummedDebit : SummedCredit)), AmountKind::Sum);
  } else if (code == "CRD") {
    // The debit total is read from the whole GLCOST table, not from the rows written so far as a
    // running sum would be. The query is closed again after its one value is taken. A sum of
    // 1234.50 becomes "1234.50" or "123450+", depending on the layout.
    wwQueryGL->Close();
    wwQueryGL->SQL()->Clear();
    wwQueryGL->SQL()->Add("Select sum(AMOUNT) as AMOUNT from GLCOST where DEBIT_CREDIT = 'D' ");
    wwQueryGL->Open();
    const Currency sum = wwQueryGL->FieldByName("AMOUNT")->AsCurrency();
    wwQueryGL->Close();
    asAmount(layout.DecimalDebitSum ? FormatCurr("0.00", sum) : FormatCurr("0+", InCents(sum)), AmountKind::Sum);
  } else if (code == "DIVISION" || code == "LOCATION") {
    text = Fit(wwTableGL->FieldByName(code)->AsString(), width);
  } else if (code == "PFT") {
    text = Fit("PFT", width);
  } else if (code == "IOC") {
    text = Fit(row("CHAR1"), width);
  } else if (code == "CUR") {
    if (!FindParameter("CUR")) throw Exception("Unable to Locate Currency Code in the Setup Parameter!");
    text = Fit(wwTableBatch->FieldByName("PARAMETER")->AsString(), width);
  } else {
    // A code that matches none of the branches shows up as ERR in the output and doesn't stop the
    // export.
    text = "ERR";
  }
  if (amountField) text = AmountInMode(text, value, width, amountKind);

  // Kept before the delimiter, quotes and tab are added, so LastValue holds the bare field with
  // its padding.
  LastValue = text;
  if (layout.DelimiterAfterFields) text += TableOutDiskDTL->FieldByName("DELIMITER")->AsString();
  if (layout.DelimitedQuotedDetails && TableOutDiskDTL->FieldByName("datatype")->AsString() == "C")
    text = "\"" + text + "\"";
  // The padding goes before the tab is added, since the tab and not the column width ends the
  // field: "ABC" with two spaces behind it becomes "ABC" and a tab.
  if (layout.TabFinishedFields) text = TrimSpaces(text) + "\t";
  return text;
}
