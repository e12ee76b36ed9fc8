// The output-field evaluator of the GL export: every formula code on chosen GLCOST and
// layout rows, as one table of the texts before the finishing steps, worked out by hand;
// then the finishing steps by layout code.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/GLExportFile.h"
#include "app/start/FormSH.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/StartupFormSuite.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Variant.h"

namespace {

// A case feeds two places. The layout, company and account choose the run and the GLCOST row,
// while code, width, value, desc and format are written into an OUTGL_D row by CaseLayoutRows. The
// code is also the argument of EvaluateOutputField. The layout here becomes the run's LayoutCode
// and is not the key of the OUTGL_D row, which is "EV" for each case.
struct FieldCase {
  const char* code;
  // Steers the layout-specific branches: ACT# of account 6100 gives "6100-CC100-FIN  " under
  // BRAXEL but "M-6100  " under JOP.
  const char* layout;
  // Picks the GL parameters as well as the company code, so the same formula can differ by
  // company: MM of width 2 gives "8 " for KESTREL and "08" for QOR.
  const char* company;
  const char* account;  // GLCODE of the GLCOST row
  // Pads or cuts the text for many codes, as with CST at width 8 giving "CC100   ", but some codes
  // ignore it: YMD at width 1 still gives "2006-08-31".
  Integer width;
  // Its meaning depends on the code. ACT2 reads a character count ("2" turns 6100 into "61  "),
  // DATE a date format, and D_AMT an alignment, where "L" puts the spaces on the left and "R" on
  // the right. "ALL" leaves CST unpadded, but AMT still comes out filled with zeros.
  const char* value;
  // Filled in one case: with "0.00" here and "L" as the value, AMT gives "   1234.50", where a
  // blank desc and value give "0000123450".
  const char* desc;
  const char* format;
  // Compared exactly, trailing spaces included. The text "(raises)" stands for an exception from
  // the evaluator, so it must not be a text that a formula can give.
  const char* expected;
};

// Long enough for the codes that cut the account by position: T1 starts at character 6 ("01234"),
// T2 at 11 ("56789"), T3 at 16 and T5 at 21, which leaves "56" and a space to fill width 3. It
// must equal a GLCODE of the GLCOST rows exactly, or MoveToAccount fails.
const char* const kYip = "YIP0001234567890123456";

// Dialog state for every case: line 7 (12 for the one case that says so), record count 5,
// summed debit 1244.55, batch text "B77", bank account "2000", base name "PAYJNL",
// reference "REF12345", description "Payroll August", posting date 31 August 2006, today
// 7 March 2026. Rows: 6100 debit 1234.50 CC100 FIN "Salaries" item TRANSP; 6200 debit 10.05
// PS900 blank description; 2000 credit 1232.21 no cost centre "Bank"; the YIP account credit
// 12.34 CC100.
const FieldCase kCases[] = {
    {"EMPC", "PLAIN", "KESTREL", "6100", 8, "", "", "", "(raises)"},
    {"TOTLN", "PLAIN", "KESTREL", "6100", 3, "", "", "", "005"},
    {"LN", "PLAIN", "KESTREL", "6100", 4, "", "", "", "0007"},
    {"LN", "PLAIN", "KESTREL", "6100", 1, "12", "", "", "1"},  // VALUE "12": the twelfth line
    {"ALDESC", "PLAIN", "KESTREL", "6100", 20, "", "", "", "Transport allowance "},
    {"ALDESC", "PLAIN", "KESTREL", "2000", 4, "", "", "", "    "},
    {"ACT2", "PLAIN", "KESTREL", "6100", 4, "2", "", "", "61  "},
    {"D_AMT", "PLAIN", "KESTREL", "2000", 10, "R", "", "", "0.00      "},
    {"D_AMT", "PLAIN", "KESTREL", "2000", 10, "", "", "", "0000000.00"},
    {"D_AMT", "PLAIN", "KESTREL", "6100", 10, "L", "", "", "   1234.50"},
    {"C_AMT", "PLAIN", "KESTREL", "2000", 10, "ALL", "", "", "1232.21"},
    {"C_ACT", "PLAIN", "KESTREL", "2000", 3, "", "", "", "200"},
    {"C_ACT", "PLAIN", "KESTREL", "6100", 3, "", "", "", ""},
    {"D_ACT", "PLAIN", "KESTREL", "6100", 8, "", "", "", "6100"},
    {"ACT#", "PLAIN", "KESTREL", kYip, 5, "", "", "", "YIP00"},
    {"ACT#", "BRAXEL", "KESTREL", "6100", 16, "", "", "", "6100-CC100-FIN  "},
    {"ACT#", "BRAXEL", "KESTREL", "2000", 6, "", "", "", "2000  "},
    {"ACT#", "ROF", "KESTREL", "6200", 12, "ALL", "", "", "6200-PS900"},
    {"ACT#", "ROF", "KESTREL", "2000", 6, "", "", "", "2000  "},
    {"ACT#", "JOP", "KESTREL", "6100", 8, "", "", "", "M-6100  "},
    {"ACT#", "JOP", "KESTREL", kYip, 8, "", "", "", "YIP00012"},
    {"ACTAM", "PLAIN", "KESTREL", "6200", 11, "", "", "", "09.006.200 "},
    {"ACTAM", "PLAIN", "KESTREL", "6100", 8, "", "", "", "CC.100.6"},
    {"REF", "PLAIN", "KESTREL", "6100", 5, "", "", "", "REF12"},
    {"IS", "PLAIN", "KESTREL", "6100", 2, "6100", "", "", "  "},
    {"IS", "PLAIN", "KESTREL", "6100", 2, "6200", "", "", "IS"},
    {"DESC", "PLAIN", "KESTREL", "6100", 16, "", "", "", "Payroll August  "},
    {"GLDES", "PLAIN", "KESTREL", "6100", 10, "", "", "", "Salaries  "},
    {"GLDES", "VUD", "KESTREL", "6100", 32, "", "", "", "Salaries , Transport allowance  "},
    {"GLDES", "VUD", "KESTREL", "6200", 8, "", "", "", " , E002 "},
    {"GLDES", "VUD", "KESTREL", "2000", 8, "ALL", "", "", "Bank"},
    {"JOUR", "PLAIN", "KESTREL", "6100", 4, "JOURNAL", "", "", "JOUR"},
    {"DIV", "PLAIN", "KESTREL", "6100", 5, "", "", "", "DV1  "},
    {"LOC", "PLAIN", "KESTREL", "6100", 2, "", "", "", "LC"},
    {"CST", "PLAIN", "KESTREL", "6100", 8, "ALL", "", "", "CC100"},
    {"DIVS", "PLAIN", "KESTREL", "6200", 4, "", "", "", "PS90"},
    {"DIVS", "PLAIN", "KESTREL", "2000", 4, "", "", "", "0000"},
    {"DEPT", "PLAIN", "KESTREL", "6200", 3, "", "", "", "0  "},
    {"DEPT", "PLAIN", "KESTREL", "2000", 3, "", "", "", "000"},
    {"FREE", "PLAIN", "KESTREL", "6100", 5, "", "", "", "IO1  "},
    {"GLDESC", "PLAIN", "KESTREL", "6200", 6, "", "", "", ""},
    {"GLDESC", "DRUMLE", "KESTREL", "6200", 6, "", "", "", "      "},
    {"GLDESC", "PLAIN", "KESTREL", "6100", 6, "", "", "", "Salari"},
    {"FORMAT_AMOUNT", "PLAIN", "KESTREL", "6100", 4, "", "", "", ""},
    {"CHAR1", "PLAIN", "KESTREL", "6100", 4, "", "", "", "IO1 "},
    {"CHAR2", "PLAIN", "KESTREL", "6100", 8, "ALL", "", "", "Staff"},
    {"GL#", "PLAIN", "KESTREL", "2000", 2, "", "", "", "2000-"},
    {"GL#", "PLAIN", "KESTREL", "6100", 2, "", "", "", "6100-CC100"},
    {"T1", "PLAIN", "KESTREL", "6100", 5, "", "", "", "AAAAA"},
    {"T2", "PLAIN", "KESTREL", "6100", 5, "", "", "", "BBBBB"},
    {"T3", "PLAIN", "KESTREL", "6100", 6, "", "", "", "CCCCC "},
    {"T5", "PLAIN", "KESTREL", "6100", 2, "", "", "", "DD"},
    {"T1", "PLAIN", "KESTREL", kYip, 5, "", "", "", "01234"},
    {"T2", "PLAIN", "KESTREL", kYip, 5, "", "", "", "56789"},
    {"T3", "PLAIN", "KESTREL", kYip, 4, "", "", "", "0123"},
    {"T5", "PLAIN", "KESTREL", kYip, 3, "", "", "", "56 "},
    {"T1", "PLAIN", "KESTREL", "6200", 5, "", "", "", "(raises)"},
    {"DATE", "PLAIN", "KESTREL", "6100", 6, "ddmmyy", "", "", "070326"},
    {"DATE", "PLAIN", "KESTREL", "6100", 12, "ALL", "", "", "ALL"},
    {"DATE", "JOP", "KESTREL", "6100", 10, "dd/mm/yyyy", "", "", "31/08/2006"},
    {"YMD", "PLAIN", "KESTREL", "6100", 1, "", "", "yyyy-mm-dd", "2006-08-31"},
    {"YMD", "PLAIN", "KESTREL", "6100", 1, "", "", "mmm d", "Aug 31"},
    {"PDESC", "PLAIN", "KESTREL", "6100", 32, "", "", "", "PAYROLL FOR THE MONTH OF 200608 "},
    {"PDATE", "PLAIN", "KESTREL", "6100", 20, "d mmmm yyyy", "", "", "31 August 2006"},
    {"4Y2M", "PLAIN", "KESTREL", "6100", 8, "", "", "", "200608"},
    {"4Y3M", "PLAIN", "KESTREL", "6100", 5, "", "", "", "20060"},
    {"MMYY", "PLAIN", "KESTREL", "6100", 1, "", "", "", "0806"},
    {"YYMM", "PLAIN", "KESTREL", "6100", 1, "", "", "", "068"},
    {"PWEEK", "PLAIN", "KESTREL", "6100", 1, "", "", "", "PAYROLL FOR WEEK # 6"},
    {"YYYY", "PLAIN", "KESTREL", "6100", 6, "", "", "", "2006  "},
    {"MM", "PLAIN", "KESTREL", "6100", 2, "", "", "", "8 "},
    {"MM", "PLAIN", "QOR", "6100", 2, "", "", "", "08"},
    {"MM", "PLAIN", "DAWL", "6100", 3, "", "", "", "008"},
    {"MM", "PLAIN", "QOR", "6100", 1, "", "", "", "8"},
    {"BATCH", "PLAIN", "KESTREL", "6100", 5, "", "", "", "B77  "},
    {"BATCH", "PLAIN", "KESTREL", "6100", 5, "ALL", "", "", "B77"},
    {"USER", "PLAIN", "KESTREL", "6100", 4, "", "", "", "CLER"},
    {"TYPE", "PLAIN", "KESTREL", "6100", 3, "", "", "", "   "},
    {"BKID", "PLAIN", "KESTREL", "2000", 5, "", "", "", "BANK-"},
    {"BKID", "PLAIN", "KESTREL", "6100", 5, "", "", "", "     "},
    {"COM", "PLAIN", "KESTREL", "6100", 3, "", "", "", "PAY"},
    {"+-", "PLAIN", "KESTREL", "2000", 10, "X", "", "", "-1232.21"},
    {"+-", "PLAIN", "KESTREL", "6100", 10, "", "", "", "0001234.50"},
    {"AMT+", "PLAIN", "KESTREL", kYip, 10, "", "", "", "000001234-"},
    {"AMT+", "PLAIN", "KESTREL", "6100", 9, "R", "", "", "123450+  "},
    {"AMT-", "PLAIN", "KESTREL", "6100", 10, "L", "", "", "0001234.50"},
    {"AMT-", "PLAIN", "KESTREL", "2000", 10, "ALL", "", "", "-1232.21"},
    {"DR_CR", "WEQ", "KESTREL", "6100", 2, "", "", "", "40"},
    {"DR_CR", "WEQ", "KESTREL", "2000", 2, "", "", "", "50"},
    {"DR_CR", "QOR", "KESTREL", kYip, 2, "", "", "", "31"},
    {"DR_CR", "WEQ", "KESTREL", kYip, 2, "", "", "", "50"},
    {"DR_CR", "PLAIN", "KESTREL", "2000", 3, "", "", "", "C  "},
    {"AMT", "PLAIN", "KESTREL", "6100", 10, "", "", "", "0000123450"},
    {"AMT", "PLAIN", "KESTREL", "6100", 10, "L", "0.00", "", "   1234.50"},
    {"AMT", "PLAIN", "KESTREL", "6100", 10, "ALL", "", "", "0000123450"},
    {"AMT", "QOR", "KESTREL", "6100", 10, "RSPACE", "", "", "   1234.50"},
    {"AMT", "TRADE", "KESTREL", "6100", 8, "X", "", "", "1234.50"},
    {"AMT", "MAV", "KESTREL", "6100", 10, "C", "", "", "0.00"},
    {"AMT", "MAV", "KESTREL", "6100", 10, "D", "", "", "1234.50"},
    {"AMT", "MAV", "KESTREL", "2000", 10, "D", "", "", "0.00"},
    {"CRD-D", "PLAIN", "KESTREL", "6100", 10, "", "", "", "0001244.55"},
    {"CRD-C", "PLAIN", "KESTREL", "6100", 6, "X", "", "", "0.00"},
    {"CRD", "PLAIN", "KESTREL", "6100", 12, "", "", "", "00000124455+"},
    {"CRD", "VUD", "KESTREL", "6100", 12, "L", "", "", "     1244.55"},
    {"DIVISION", "PLAIN", "KESTREL", "6100", 4, "", "", "", "DV1 "},
    {"LOCATION", "PLAIN", "KESTREL", "6100", 4, "", "", "", "LC1 "},
    {"PFT", "PLAIN", "KESTREL", "6100", 4, "", "", "", "PFT "},
    {"IOC", "PLAIN", "KESTREL", "6100", 4, "", "", "", "IO1 "},
    {"CUR", "PLAIN", "KESTREL", "6100", 4, "", "", "", "SGD "},
    {"CUR", "PLAIN", "ROF", "6100", 4, "", "", "", "(raises)"},
    {"ACT#", "JOP", "KESTREL", "6200", 8, "", "", "", "(raises)"},
    {"ACT2", "PLAIN", "KESTREL", "6100", 4, "two", "", "", "(raises)"},
    {"XYZ", "PLAIN", "KESTREL", "6100", 4, "", "", "", "ERR"},
    {"act#", "PLAIN", "KESTREL", "6100", 4, "", "", "", "ERR"},
};

// One OUTGL_D row of layout "EV" per case, "D01" onwards and "H01" onwards after "D99".
String CaseRowType(std::size_t index) {
  // Room for a letter, two digits and the closing zero.
  char type[4];
  // Index 0 gives D01, 98 gives D99, 99 gives H01 and 197 gives H99. Index 198 would give H01
  // again, so the table can hold at most 198 cases before two of them share a layout row.
  std::snprintf(type, sizeof type, "%c%02u", index < 99 ? 'D' : 'H', static_cast<unsigned>(index % 99 + 1));
  return type;
}

// Turns the cases into the text of the OUTGL_D table. The row type comes from the case's index,
// and the test asks CaseRowType for the same index to find the row again, so cases can be inserted
// or reordered freely.
std::string CaseLayoutRows() {
  std::string rows = exporttest::kLayoutHeader;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const FieldCase& c = kCases[i];
    // The "12" of this LN case is a mark for the test, which sets the line count to 12 when it
    // sees it. The row itself gets a blank value, so the expected "1" is the line number 12 cut to
    // width 1.
    const String value = String(c.code) == "LN" && String(c.value) == "12" ? String() : String(c.value);
    // Columns go by position, with desc before value, the reverse of their order in FieldCase.
    // Nothing is quoted, so a comma inside a case's desc, value or format would shift the columns
    // after it. The column between value and format is the delimiter, left blank here so that it
    // cannot affect these cases.
    rows += "EV," + CaseRowType(i) + "," + c.code + ",1," + std::to_string(c.width) + "," + c.desc + "," + value +
            ",," + c.format + ",\n";
  }
  // Finishing steps: a delimiter, quotes and the tab.
  rows += "FIN,D01,CST,1,8,,,<>,,C\n";
  return rows;
}

// Both tests read one company folder, made once for the suite, and each moves through its tables
// on export files of its own.
class OutputFieldTest : public StartupFormSuite {
 protected:
  static void SetUpTestSuite() {
    // Comes first because the next statement uses folders.
    SampleFoldersSuite::SetUpTestSuite();
    // The layout table holds the rows of both tests, the "EV" rows and the single "FIN" row, so
    // one folder serves the two.
    company = folders->WithTables("fields", {{"GLPARA", exporttest::kParameterRows},
                                             {"OUTGL_D", CaseLayoutRows()},
                                             {"GLCOST", exporttest::kCostRows},
                                             {"CTRSETUP", exporttest::kCostCentreRows},
                                             {"GLMAP", exporttest::kMapRows}});
  }

  // Static because the suite's set-up, which fills it, runs before any fixture object exists.
  static std::string company;
  // Built anew for each test and in force until that test ends. It fixes what DATE gives under
  // PLAIN, "070326", while JOP takes the posting date instead.
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 14, 30, 0, 0)};
};
std::string OutputFieldTest::company;

// Leaves JournalRows on the first row of the account, which is the row the evaluator then reads.
void MoveToAccount(TGLExportFile& file, const String& account) {
  TAdsQuery* rows = file.JournalRows;
  for (rows->First(); !rows->Eof(); rows->Next())
    if (rows->FieldByName("GLCODE")->AsString() == account) return;
  // Ends this helper alone; the calling test goes on with its next statement.
  FAIL() << "no GLCOST row of " << account;
}

void MoveToLayoutRow(TGLExportFile& file, const String& layout, const String& type) {
  // A range still set on the table would hide the rows outside it from FindKey, and the run's own
  // layout code differs from the "EV" or "FIN" sought here.
  file.LayoutRows->CancelRange();
  ASSERT_TRUE(file.LayoutRows->FindKey({Variant(layout), Variant(type)})) << layout << " " << type;
}

// The date is far from the test clock's day, so a formula that takes the wrong one of the two
// shows at once.
const TExportReference kReference{.PostingDate = EncodeDate(2006, 8, 31), .Reference = "REF12345",
                                  .Description = "Payroll August"};

// Sets by hand the totals and dialog texts that the formulas read, so a single field can be
// evaluated without writing an export.
void PrepareFields(TGLExportFile& file) {
  file.LineCount = 7;
  file.RecordCount = 5;
  // Amounts are held in ten-thousandths: 12445500 is 1244.55, which CRD-D at width 10 shows as
  // "0001244.55".
  file.SummedDebit = 12445500;
  file.SummedCredit = 0;
  // The bank account below equals the GLCODE of the credit row, so BKID gives "BANK-" on that row
  // and spaces on 6100.
  file.BatchText = "B77";
  file.BankAccountText = "2000";
}

// The run of the case's company and layout code, its GL parameters the company's.
TJournalRun CaseRun(const TJournalRun& kestrel, const char* company, const char* layout) {
  // Works on a copy, so one case's company and layout do not leak into the next case.
  TJournalRun run = kestrel;
  run.CompanyCode = company;
  // Read again for the case's company, since the copied run still carries the parameters of
  // KESTREL.
  run.Parameters = ReadGLParameters(DataModule1->AdsConnection1, company);
  run.LayoutCode = layout;
  run.Session.ExportBaseName = "PAYJNL";
  return run;
}

// For each case it builds an export file, places both tables on the case's rows, evaluates the
// code and compares the text. A mismatch is an EXPECT, so the remaining cases still run, and the
// trace names the case that failed.
TEST_F(OutputFieldTest, EveryFormulaCodeGivesItsTextBeforeTheFinishingSteps) {
  // Each case on an export file of its own run, made with no dialog.
  exporttest::NoDialogRun shown;
  shown.Run(company, "KESTREL", [&](TJournalRun& kestrel) {
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      const FieldCase& c = kCases[i];
      SCOPED_TRACE(std::string(c.code) + " " + c.layout + " " + c.company + " " + c.account + " " + c.value);
      TGLExportFile file(CaseRun(kestrel, c.company, c.layout), kReference);
      PrepareFields(file);
      // Must follow PrepareFields, which sets the count to 7.
      file.LineCount = String(c.code) == "LN" && String(c.value) == "12" ? 12 : 7;
      MoveToAccount(file, c.account);
      MoveToLayoutRow(file, "EV", CaseRowType(i));
      // A mark that shows afterwards whether the evaluator stored a value. Without it, a code that
      // returns early could not be told from one that stored an empty text, and C_ACT on a debit
      // row does expect an empty text.
      file.LastValue = "(unset)";
      String text;
      try {
        const String result = file.EvaluateOutputField(c.code);
        // The value the finishing steps start from; the one code that skips them is its result.
        text = file.LastValue == "(unset)" ? result : file.LastValue;
      } catch (const std::exception&) {
        // Any standard exception counts, whatever its message, so a case proves that the code
        // raises but not why.
        text = "(raises)";
      }
      EXPECT_EQ(text, c.expected);
    }
  });
  // The first message is read only when the check fails, and then there is one.
  EXPECT_TRUE(shown.messages.empty()) << shown.messages.front();
}

// Evaluates the same CST field under each layout code, so a difference in the result can come only
// from the finishing steps. CC100 at width 8 is "CC100   ". PLAIN adds nothing, NEB, ZORVAT and
// DROLF append the row's "<>", BRAXEL puts quotes around the padded text, and the other four
// append a tab.
TEST_F(OutputFieldTest, TheFinishingStepsFollowTheLayoutCode) {
  const struct {
    const char* layout;
    const char* expected;
  } cases[] = {
      {"PLAIN", "CC100   "},      {"NEB", "CC100   <>"},      {"ZORVAT", "CC100   <>"},
      {"DROLF", "CC100   <>"},    {"BRAXEL", "\"CC100   \""}, {"GEP", "CC100\t"},
      {"VUD", "CC100\t"},         {"WEQ", "CC100\t"},        {"QOR", "CC100\t"},
  };
  exporttest::NoDialogRun shown;
  shown.Run(company, "KESTREL", [&](TJournalRun& kestrel) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.layout);
      TGLExportFile file(CaseRun(kestrel, "KESTREL", c.layout), kReference);
      MoveToAccount(file, "6100");
      MoveToLayoutRow(file, "FIN", "D01");
      EXPECT_EQ(file.EvaluateOutputField("CST"), c.expected);
      // LastValue keeps the text from before the finishing steps, which is what lets the first
      // test compare texts free of delimiters, quotes and tabs.
      EXPECT_EQ(file.LastValue, "CC100   ");
    }
    // An unknown code is finished too: its "ERR" is not padded to the row's width of 8 but still
    // gets the tab of GEP.
    TGLExportFile gep(CaseRun(kestrel, "KESTREL", "GEP"), kReference);
    MoveToLayoutRow(gep, "FIN", "D01");
    EXPECT_EQ(gep.EvaluateOutputField("NOSUCH"), "ERR\t");
  });
}

}  // namespace
