// The common set-up of the start-up buttons, run on generated company folders: what the
// module and the form hold while the button's function runs, the client date format chosen
// from the company parameters, and that nothing of the run is left afterwards.
#include "app/start/StartupSetUp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollSettings.h"
#include "app/tests/SampleFolders.h"
#include "platform/data/Fields.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// What the function of a button finds while it runs.
struct Seen {
  bool progressForm = false;
  bool connected = false;
  String companyCode, yearText, glTypeText, dateFormat, parameterYear;
  // These flags start as the opposite of what the tests expect, so a value that was never copied
  // fails the test instead of passing by its default.
  bool glTypeFlag = false, classFlag = true, jobGradeFlag = true;
  TPayrollSession module;
};

// Must be called from inside the button's function: DataModule1 is dereferenced without a check,
// and it is null again once the run is over. Everything is copied by value, so the result can be
// examined after the module has been freed.
Seen Look() {
  Seen seen;
  seen.progressForm = FormMsg != nullptr;
  TDataModule1& m = *DataModule1;
  seen.connected = m.AdsConnection1->IsConnected();
  seen.companyCode = m.CompanyCode;
  seen.yearText = m.YearText;
  seen.glTypeText = m.GLTypeText;
  seen.glTypeFlag = m.GLTypeFlag;
  seen.classFlag = m.ClassFlag;
  seen.jobGradeFlag = m.JobGradeFlag;
  seen.dateFormat = m.AdsSettings2->GetDateFormat();
  // A table that is not open leaves parameterYear empty, which then fails the comparison with the
  // button's year instead of raising from the field lookup.
  if (m.AdsTablePara->Active()) seen.parameterYear = m.AdsTablePara->FieldByName("YEAR")->AsString();
  seen.module = m.Session;
  return seen;
}

class StartupSetUpTest : public SampleFoldersSuite {
 protected:
  void SetUp() override { std::remove(PayrollSettingsFileName().c_str()); }

  // A run changes the program-wide format settings, the short date format among them; this scope
  // puts them back after each test, so that one case's date format does not reach the next test.
  FormatSettingsScope formats;
};

// Two copies of the session are told apart here. The form's copy receives the period and user of
// the pressed button, while the module's copy holds fixed defaults (April 2003) whichever button
// runs.
TEST_F(StartupSetUpTest, EachButtonsValuesReachTheFormCopyWhileTheModuleHoldsTheSessionDefaults) {
  struct Case {
    const char* name;
    TStartupSetUp run;
    const char* dateFormat;  // the sample's 2003 row is day-first, its 2006 row month-first
  };
  const Case cases[] = {{"import", kImportSetUp, kMonthFirstDateFormat},
                        {"read file", kReadFileSetUp, kDayFirstDateFormat},
                        {"connection test", kConnectionTestSetUp, kDayFirstDateFormat},
                        {"export journal", kExportJournalSetUp, kMonthFirstDateFormat}};
  const std::string sample = folders->Sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPayrollSession form;
    // These two values are set beforehand to follow them through the run: the clause must be gone
    // from the module's session at the end, the number must still be in it.
    form.EmployeeClause = "AND EMPLOYEE.EMP_NO='X'";
    form.Value13 = 7;
    // Stays empty when the set-up never calls the function, which separates "not run" from "run
    // and found nothing".
    std::optional<Seen> seen;
    RunWithSetUp(form, sample, c.run, [&] { seen = Look(); });

    EXPECT_EQ(form.Period, c.run.Period);
    EXPECT_EQ(form.PayYear, c.run.PayYear);
    EXPECT_EQ(form.PayMonth, c.run.PayMonth);
    EXPECT_EQ(form.UserCode, "MASTER");
    EXPECT_EQ(form.PrinterIndex, 0);
    EXPECT_EQ(form.ExportBaseName, "");

    // An ASSERT, because the lines below dereference the optional; a failure here leaves the test
    // at once, and the remaining buttons are not tried.
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->progressForm);
    EXPECT_TRUE(seen->connected);
    EXPECT_EQ(seen->companyCode, c.run.CompanyCode);
    EXPECT_EQ(seen->yearText, IntToStr(c.run.PayYear));
    EXPECT_TRUE(seen->glTypeFlag);
    EXPECT_FALSE(seen->classFlag);
    EXPECT_FALSE(seen->jobGradeFlag);
    EXPECT_EQ(seen->dateFormat, c.dateFormat);
    EXPECT_EQ(seen->parameterYear, IntToStr(c.run.PayYear));

    const TPayrollSession& m = seen->module;
    EXPECT_EQ(m.PayYear, 2003);
    EXPECT_EQ(m.PayMonth, 4);
    // The period is the year times 100 plus the month: 2003 * 100 + 4 = 200304.
    EXPECT_EQ(m.Period, 200304);
    EXPECT_EQ(m.UserCode, "MASTER");
    EXPECT_EQ(m.ExportBaseName, "KOVAR");
    EXPECT_EQ(m.PrinterIndex, -1);
    EXPECT_EQ(m.UserClass, "F");
    EXPECT_EQ(m.EmployeeClause, "");  // cleared before the defaults, which keep it
    EXPECT_EQ(m.Value13, 7u);         // copied from the form, kept by the defaults

    // Both globals are checked within the loop, so each button must clean up before the next one
    // starts.
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);
  }
}

// The marker is compared exactly. Only the upper-case MM/DD/YYYY gives the month-first format; the
// same text in lower case counts as other text and falls back to day-first. A row for 2010 is not
// the button's year, so its month-first marker is ignored and the fallback applies too.
TEST_F(StartupSetUpTest, DateFormatFollowsTheCompanyParametersOfTheButtonsYear) {
  struct Case {
    const char* name;
    std::string rows;
    const char* dateFormat;
    const char* shortDateFormat;
  };
  const Case cases[] = {
      {"month-first", "2003,Kestrel,MM/DD/YYYY\n", kMonthFirstDateFormat, "MM/DD/yyyy"},
      {"day-first", "2003,Kestrel,DD/MM/YYYY\n", kDayFirstDateFormat, "DD/MM/yyyy"},
      {"other text", "2003,Kestrel,mm/dd/yyyy\n", kDayFirstDateFormat, "DD/MM/yyyy"},
      {"no row", "2010,Kestrel,MM/DD/YYYY\n", kDayFirstDateFormat, "DD/MM/yyyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithParameters(c.name, c.rows);
    // Declared outside the function because the module that holds the setting no longer exists
    // when RunWithSetUp returns.
    String dateFormat;
    TPayrollSession form;
    RunWithSetUp(form, folder, kConnectionTestSetUp, [&] { dateFormat = DataModule1->AdsSettings2->GetDateFormat(); });
    EXPECT_EQ(dateFormat, c.dateFormat);
    // The class library's short date format follows the client's.
    EXPECT_EQ(FormatSettings().ShortDateFormat, c.shortDateFormat);
  }
}

// The session defaults look for 2003 first; a folder without that row still gives the
// button's year its company name and date format.
TEST_F(StartupSetUpTest, TheButtonsYearIsReadAfterTheDefaultsMissedTheirs) {
  // The only row is for 2006, the import button's year. The lookup for 2003 finds nothing, and the
  // later one for 2006 must still move the table to this row, or the company name and marker read
  // below would be wrong.
  const std::string folder = folders->WithParameters("only-2006", "2006,Kestrel Harbour,MM/DD/YYYY\n");
  String company, marker, dateFormat;
  TPayrollSession form;
  RunWithSetUp(form, folder, kImportSetUp, [&] {
    company = DataModule1->AdsTablePara->FieldByName("COMPANY")->AsString();
    marker = DataModule1->AdsTablePara->FieldByName("G_DATEFORMAT")->AsString();
    dateFormat = DataModule1->AdsSettings2->GetDateFormat();
  });
  EXPECT_EQ(company, "Kestrel Harbour");
  EXPECT_EQ(marker, "MM/DD/YYYY");
  EXPECT_EQ(dateFormat, kMonthFirstDateFormat);
}

// Covers failure on both sides of the function call: in the first two cases the set-up itself
// raises, in the third the function does. The exception must reach the caller each time, with the
// module and the progress form already freed.
TEST_F(StartupSetUpTest, AFailingSetUpOrFunctionFreesTheModuleAndTheProgressForm) {
  struct Case {
    const char* name;
    std::string folder;
    bool functionRaises;
  };
  const Case cases[] = {{"missing folder", folders->Missing(), false},
                        {"folder without tables", folders->Empty(), false},
                        {"function raises", folders->Sample(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPayrollSession form;
    bool opened = false;
    EXPECT_THROW(RunWithSetUp(form, c.folder, kConnectionTestSetUp,
                              [&] {
                                // Set before the throw, so that it records the function was
                                // entered even when it raises.
                                opened = true;
                                if (c.functionRaises) throw Exception("stop");
                              }),
                 Exception);
    // False for the two bad folders, which shows that the function is not run after a failed
    // set-up, and true for the sample folder.
    EXPECT_EQ(opened, c.functionRaises);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);
  }
}

}  // namespace
