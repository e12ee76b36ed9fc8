// The settings file: defaults without a file, and the exact values that set the cost-source flags.
#include "app/base/PayrollSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/Paths.h"

namespace {

// Writes small settings files and checks what ReadPayrollSettings makes of them. Each test gets a
// temporary folder of its own, removed afterwards, and passes the file's path explicitly, so the
// program's settings file is not involved. A test that never calls Write covers the missing file.
// The last test stands outside the fixture and checks where the file is looked for.
class PayrollSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/payroll-settings-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // literal.
    folder_ = mkdtemp(pattern);
    file_ = folder_ + "/KOVAR.Ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read. Binary mode keeps the line ends as given.
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

  std::string folder_, file_;
};

}  // namespace

TEST_F(PayrollSettingsFile, MissingFileGivesTheDefaults) {
  TPayrollSettings s = ReadPayrollSettings(file_);
  EXPECT_EQ(s.CompanyCode, "VUD");
  EXPECT_EQ(s.GLTypeText, "");
  EXPECT_FALSE(s.GLTypeFlag);
  EXPECT_FALSE(s.ClassFlag);
  EXPECT_FALSE(s.JobGradeFlag);
  EXPECT_EQ(s.DateFormat, "");
}

TEST_F(PayrollSettingsFile, MissingSectionAndEmptyGlidGiveTheDefaults) {
  // A GLID under another section must not be picked up.
  Write("[OTHER]\r\nGLID=GEP\r\n");
  EXPECT_EQ(ReadPayrollSettings(file_).CompanyCode, "VUD");
  Write("[SETTING]\r\nGLID=\r\n");
  EXPECT_EQ(ReadPayrollSettings(file_).CompanyCode, "VUD");
}

// JOBGRADE sets two flags, its own and GLTypeFlag, while CLASS sets only ClassFlag. Case matters:
// "gltype" sets none, yet GLTypeText still holds it as written.
TEST_F(PayrollSettingsFile, GlTypeFlagsAreSetOnlyByTheExactValues) {
  struct {
    const char* value;
    bool glType, classFlag, jobGrade;
  } cases[] = {
      {"GLTYPE", true, false, false},  {"CLASS", false, true, false}, {"JOBGRADE", true, false, true},
      {"EMP", false, false, false},    {"OCCP", false, false, false}, {"gltype", false, false, false},
      {"class", false, false, false},  {"jobgrade", false, false, false},
  };
  for (const auto& c : cases) {
    Write(std::string("[SETTING]\r\nGLID=GEP\r\nGLTYPE=") + c.value + "\r\n");
    TPayrollSettings s = ReadPayrollSettings(file_);
    EXPECT_EQ(s.GLTypeText, c.value);
    EXPECT_EQ(s.GLTypeFlag, c.glType) << c.value;
    EXPECT_EQ(s.ClassFlag, c.classFlag) << c.value;
    EXPECT_EQ(s.JobGradeFlag, c.jobGrade) << c.value;
    EXPECT_EQ(s.CompanyCode, "GEP");
  }
}

TEST_F(PayrollSettingsFile, AllKeysAreRead) {
  // Plain LF line ends here, CR LF in the tests above; both must be read.
  Write("[SETTING]\nFORMSTATE=2\nGTENABLED=Y\nDOC_FOLDER=D:\\DOCS\nGLID=BRAXEL\nGLTYPE=EMP\nDATEFORMAT=MM/DD/YYYY\n");
  TPayrollSettings s = ReadPayrollSettings(file_);
  EXPECT_EQ(s.FormState, "2");
  EXPECT_EQ(s.GtEnabled, "Y");
  EXPECT_EQ(s.DocFolder, "D:\\DOCS");
  EXPECT_EQ(s.CompanyCode, "BRAXEL");
  EXPECT_EQ(s.GLTypeText, "EMP");
  EXPECT_EQ(s.DateFormat, "MM/DD/YYYY");
}

TEST(PayrollSettings, TheFileLivesBesideTheProgramUnlessATestProgramKeepsItApart) {
  // The folder is shared by the whole test program, so the current name is kept and its path put
  // back at the end.
  const String own = PayrollSettingsFileName();
  EXPECT_NE(own, ProgramFolder() + "KOVAR.Ini") << "test programs run side by side from one folder";
  SetPayrollSettingsFolder("");
  EXPECT_EQ(PayrollSettingsFileName(), ProgramFolder() + "KOVAR.Ini");
  SetPayrollSettingsFolder(ExtractFilePath(own));
  EXPECT_EQ(PayrollSettingsFileName(), own);
}
