// The payroll data module: its settings file beside the program, its components, and the
// session defaults with the company parameters of 2003.
#include "app/base/DataModule1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollSettings.h"
#include "app/tests/SampleFolders.h"
#include "platform/data/Fields.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Variant.h"

namespace {

// The settings file lives beside the program, here the test program; each test leaves none.
class SettingsFile {
 public:
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the next line of a test makes the module that reads it.
  explicit SettingsFile(const std::string& text) { std::ofstream(PayrollSettingsFileName()) << text; }
  ~SettingsFile() { std::remove(PayrollSettingsFileName().c_str()); }
};

// Gives each test a start without a settings file and a way to make modules the test owns. The
// format scope lives as long as the fixture, since making a module writes the process-wide
// FormatSettings().
class DataModule1Test : public ::testing::Test {
 protected:
  // Clears a file left by a run that ended before its destructor; when there is none, remove just
  // fails and the result is ignored.
  void SetUp() override { std::remove(PayrollSettingsFileName().c_str()); }
  std::unique_ptr<TDataModule1> Make() { return std::unique_ptr<TDataModule1>(NewDataModule1()); }
  FormatSettingsScope formats;
};

TEST_F(DataModule1Test, WithoutSettingsFileTheCompanyIsVudAndNoFlagIsSet) {
  auto module = Make();
  EXPECT_EQ(module->CompanyCode, "VUD");
  EXPECT_EQ(module->GLTypeText, "");
  EXPECT_FALSE(module->GLTypeFlag);
  EXPECT_FALSE(module->ClassFlag);
  EXPECT_FALSE(module->JobGradeFlag);
  EXPECT_EQ(module->AdsConnection1->Username(), "KOVARPAY8");
  EXPECT_FALSE(module->AdsConnection1->Password().empty());
  EXPECT_FALSE(module->AdsConnection1->LoginPrompt());
  EXPECT_EQ(module->AdsTablePara->TableName(), "PAYPARA1.ADT");
  EXPECT_EQ(module->AdsTablePara->AdsConnection(), module->AdsConnection1);
  EXPECT_EQ(module->Name(), "DataModule1");
}

TEST_F(DataModule1Test, TheLayoutGivesTheComponentsTheirSettings) {
  // What the layout sets must not be what the process already has.
  FormatSettings().ShortDateFormat = "M/d/yyyy";
  // The engine's decimals are process-wide, so 5 is set before the module is made and the check
  // below asks the engine itself, not the component: only the module's making can have turned 5
  // into 2.
  ASSERT_EQ(AdsSetDecimals(5), AE_SUCCESS);
  auto module = Make();

  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/MM/yyyy");
  EXPECT_EQ(FormatSettings().DateSeparator, '/');
  UNSIGNED16 decimals = 0;
  ASSERT_EQ(AdsGetDecimals(&decimals), AE_SUCCESS);
  EXPECT_EQ(decimals, 2);
  TAdsSettings* settings = module->AdsSettings2;
  EXPECT_EQ(settings->GetDateFormat(), "dd/MM/yyyy");
  EXPECT_TRUE(settings->SetPeltoDate());
  EXPECT_FALSE(settings->ShowDeleted());
  EXPECT_EQ(settings->AdsServerTypes(), (TAdsServerTypes{stADS_REMOTE, stADS_LOCAL}));
  EXPECT_EQ(settings->NumCachedTables(), 0);
  EXPECT_EQ(settings->NumCachedCursors(), 25);

  TAdsConnection* connection = module->AdsConnection1;
  EXPECT_EQ(connection->AdsServerTypes(), (TAdsServerTypes{stADS_REMOTE, stADS_LOCAL}));
  EXPECT_FALSE(connection->MiddleTierConnection());
  EXPECT_FALSE(connection->StoreConnected());
  EXPECT_FALSE(connection->StoredProcedureConnection());
  EXPECT_FALSE(connection->ReadOnly());

  TAdsTable* table = module->AdsTablePara;
  EXPECT_EQ(table->IndexFieldNames(), "YEAR");
  EXPECT_FALSE(table->AdsTableOptions()->AdsRightsCheck());
  ASSERT_EQ(table->IndexDefs()->Count(), 1);
  EXPECT_EQ(table->IndexDefs()->Items(0)->Name(), "PRIMARY");
  EXPECT_EQ(table->IndexDefs()->Items(0)->Fields(), "YEAR");
  EXPECT_EQ(table->IndexDefs()->Items(0)->Options(), TIndexOptions{ixUnique});
}

TEST_F(DataModule1Test, SettingsFileGivesCompanyAndCostSourceFlags) {
  struct Case {
    const char* glType;
    bool glTypeFlag, classFlag, jobGradeFlag;
  };
  // JOBGRADE sets two flags, its own and the GLTYPE one. The match is case-sensitive: "jobgrade"
  // sets none, though GLTypeText still keeps it as written. EMP also leaves all three false.
  const Case cases[] = {
      {"GLTYPE", true, false, false},  {"CLASS", false, true, false},  {"JOBGRADE", true, false, true},
      {"jobgrade", false, false, false}, {"EMP", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glType);
    // Must stand before Make(), which reads the file. Both are locals of the loop body, so each
    // case deletes its module and file before the next one writes its own.
    SettingsFile file(std::string("[SETTING]\nGLID=ACME\nGLTYPE=") + c.glType + "\n");
    auto module = Make();
    EXPECT_EQ(module->CompanyCode, "ACME");
    EXPECT_EQ(module->GLTypeText, c.glType);
    EXPECT_EQ(module->GLTypeFlag, c.glTypeFlag);
    EXPECT_EQ(module->ClassFlag, c.classFlag);
    EXPECT_EQ(module->JobGradeFlag, c.jobGradeFlag);
  }
}

TEST_F(DataModule1Test, SessionDefaultsReplaceTheRunValuesAndOpenTheParametersOf2003) {
  SampleFolders folders;
  struct Case {
    std::string folder;
    bool rowOf2003;
  };
  // The second folder has a row for 2010 only, so the search for 2003 misses; the session values
  // must come out the same in both cases.
  const Case cases[] = {{folders.Sample(), true}, {folders.WithParameters("no-2003", "2010,Later Pte Ltd,MM/DD/YYYY\n"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    auto module = Make();
    module->AdsConnection1->SetConnectPath(c.folder);
    module->AdsConnection1->SetIsConnected(true);
    // A reference into the module, not a copy, so the checks after the load see what it changed.
    // Each field first gets a value unlike its default, which tells a replaced field from a kept
    // one.
    TPayrollSession& s = module->Session;
    s.UserCode = "CLERK";
    s.PayYear = 2006;
    s.PayMonth = 8;
    s.Period = 200608;
    s.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
    s.ExtraClause = "AND 1=1";
    s.Value13 = 13;
    s.Value14 = 14;
    s.Value18 = 18;
    // Both bytes start at 1; the load clears the low one and keeps the high one, so 0x0101 becomes
    // 0x0100.
    s.Flag3 = 0x0101;

    module->LoadSessionDefaults();

    // The run's 2006, 8 and 200608 are lost here. Code that needs its own year after the load must
    // hold it elsewhere, as SetUp in StartupSetUp.cpp does by searching with formSession.PayYear.
    EXPECT_EQ(s.PayYear, 2003);
    EXPECT_EQ(s.PayMonth, 4);
    EXPECT_EQ(s.Period, 200304);
    EXPECT_EQ(s.UserCode, "MASTER");
    EXPECT_EQ(s.ExportBaseName, "KOVAR");
    EXPECT_EQ(s.PrinterIndex, -1);
    EXPECT_EQ(s.UserClass, "F");
    EXPECT_EQ(s.Letter4, "T");
    EXPECT_EQ(s.ExtraClause, "");
    EXPECT_EQ(s.Flag3, 0x0100u);
    // Unlike ExtraClause, the employee clause survives the load, so a caller that wants none has
    // to clear it itself.
    EXPECT_EQ(s.EmployeeClause, "AND EMPLOYEE.EMP_NO='SGPS020'");
    EXPECT_EQ(s.Value13, 13u);
    EXPECT_EQ(s.Value14, 14u);
    EXPECT_EQ(s.Value18, 18u);
    ASSERT_TRUE(module->AdsTablePara->Active());
    // Without the row the table is still open, but on another year's row, so YEAR is compared only
    // where 2003 exists.
    if (c.rowOf2003) {
      EXPECT_EQ(module->AdsTablePara->FieldByName("YEAR")->AsString(), "2003");
    }
  }
}

// The parameter table is encrypted: the rows the cursor read at open, before it had the
// password, are read again, so the open table shows its rows, a search that misses leaves a
// readable row and a later one finds its year.
TEST_F(DataModule1Test, ParameterRowsAreReadableOnceTheTableHasItsPassword) {
  SampleFolders folders;
  const std::string folder =
      folders.WithParameters("later-years", "2006,Kestrel Harbour,MM/DD/YYYY\n2007,Kestrel Marine,DD/MM/YYYY\n");
  auto module = Make();
  module->AdsConnection1->SetConnectPath(folder);
  module->AdsConnection1->SetIsConnected(true);
  TAdsTable& para = *module->AdsTablePara;

  module->OpenParameterTable();
  std::vector<String> years;
  // The rows come in the order of the YEAR index, and reading them to the end checks every row,
  // not just the one the cursor opened on.
  for (; !para.Eof(); para.Next()) years.push_back(para.FieldByName("YEAR")->AsString());
  EXPECT_EQ(years, (std::vector<String>{"2006", "2007"}));

  // The loop left the cursor past the last row. Closing makes the load open the table anew, so the
  // next checks show where a fresh open followed by a missed search leaves it: on the first row,
  // 2006.
  para.Close();
  module->LoadSessionDefaults();  // looks for 2003, which is not there
  EXPECT_FALSE(para.IsEmpty());
  EXPECT_EQ(para.FieldByName("COMPANY")->AsString(), "Kestrel Harbour");
  EXPECT_EQ(para.FieldByName("G_DATEFORMAT")->AsString(), "MM/DD/YYYY");
  ASSERT_TRUE(para.FindKey({Variant(String("2007"))}));
  EXPECT_EQ(para.FieldByName("COMPANY")->AsString(), "Kestrel Marine");
  EXPECT_EQ(para.FieldByName("G_DATEFORMAT")->AsString(), "DD/MM/YYYY");
  // A miss does not move the cursor: it stays on 2007, found just before. A caller must therefore
  // test FindKey's result before reading a field, or it would take another year's date format for
  // the one it asked for.
  EXPECT_FALSE(para.FindKey({Variant(String("2010"))}));
  EXPECT_EQ(para.FieldByName("COMPANY")->AsString(), "Kestrel Marine");
}

TEST_F(DataModule1Test, DestroyHandlerDisconnects) {
  // Declared before the module, so it is destroyed after it and outlives the connection that
  // points into its folder.
  SampleFolders folders;
  auto module = Make();
  module->AdsConnection1->SetConnectPath(folders.Sample());
  module->AdsConnection1->SetIsConnected(true);
  module->LoadSessionDefaults();
  // Called by hand because nothing could be asked of the module once it is deleted. Deleting it at
  // the end of the test runs the handler again, so the handler must also cope with a connection
  // that is already closed.
  module->DataModuleDestroy(module.get());
  EXPECT_FALSE(module->AdsConnection1->IsConnected());
  // Nothing here closes the table itself; it closes because its connection does.
  EXPECT_FALSE(module->AdsTablePara->Active());
}

}  // namespace
