// The alias file as a program finds it: the one beside the program file, else the one in the
// user's settings folder; the file whose aliases are listed is the file they are read from.
#include "platform/engine/AliasFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/tests/IoTestFolder.h"

namespace {

class AliasFile : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    SetAdsAliasFileName(String());
    WriteFile(Config() + "/ADS.INI", "[Databases]\r\nCompany=/from/settings\r\nSettingsOnly=/only/settings\r\n");
  }
  void TearDown() override {
    std::filesystem::remove(beside_);
    IoTestFolder::TearDown();
  }
  const std::string beside_ = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ADS.INI").string();
};

TEST_F(AliasFile, TheFileBesideTheProgramIsTheOneRead) {
  ASSERT_FALSE(std::filesystem::exists(beside_)) << "a file left beside the test program";
  WriteFile(beside_, "[Databases]\r\nCompany=/beside/program;n\r\n");
  EXPECT_EQ(ReadAdsAlias("Company").path, "/beside/program");
  EXPECT_EQ(ReadAdsAlias("Company").letter, 'N');
  EXPECT_EQ(ReadAdsAlias("SettingsOnly").path, "");
  EXPECT_EQ(ReadAdsAliasNames(), std::vector<String>{"Company"});
}

TEST_F(AliasFile, WithoutOneBesideTheProgramTheSettingsFolderHoldsIt) {
  // One in the working folder is not the program's: neither listed nor read.
  WriteFile(Root() + "/ADS.INI", "[Databases]\r\nCompany=/from/working/folder\r\nWorking=/working\r\n");
  EXPECT_EQ(ReadAdsAlias("Company").path, "/from/settings");
  EXPECT_EQ(ReadAdsAlias("Working").path, "");
  EXPECT_EQ(ReadAdsAliasNames(), (std::vector<String>{"Company", "SettingsOnly"}));
}

}  // namespace
