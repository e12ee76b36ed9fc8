// Settings written through the storage classes land in the per-user configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/runtime/FormatSettings.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Gives each test a new settings root and a shared set of sample values, so the same write and
// read checks can run against the ini file and the registry form.
class IniStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-ini");
    root_ = storage_->Root();
  }
  void TearDown() override { storage_.reset(); }
  // Reads in binary, so line ends arrive as written. A file that cannot be opened gives an empty
  // string, and the searches in it then fail.
  std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void WriteSample(TppIniStorage& storage) {
    storage.WriteBool("Designer Preferences", "ShowData", true);
    storage.WriteBool("Designer Preferences", "FreeOnClose", false);
    storage.WriteInteger("Designer Position", "Left", -12);
    storage.WriteString("Last Reports Accessed", "R1", "C:\\Reports\\Journal.rtm");
    storage.WriteFloat("Grid Options", "Ratio", 1.5);
  }
  // The defaults passed in differ from what WriteSample stored, so a lost value cannot pass by
  // accident. The integer is asked for in other letter case than it was written, and the missing
  // key has to answer its default, 7.
  static void CheckSample(TppIniStorage& storage) {
    EXPECT_TRUE(storage.ReadBool("Designer Preferences", "ShowData", false));
    EXPECT_FALSE(storage.ReadBool("Designer Preferences", "FreeOnClose", true));
    EXPECT_EQ(storage.ReadInteger("designer position", "LEFT", 0), -12);
    EXPECT_EQ(storage.ReadString("Last Reports Accessed", "R1", ""), "C:\\Reports\\Journal.rtm");
    EXPECT_DOUBLE_EQ(storage.ReadFloat("Grid Options", "Ratio", 0), 1.5);
    EXPECT_EQ(storage.ReadInteger("Grid Options", "Missing", 7), 7);
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::filesystem::path root_;
  FormatSettingsScope locale_;
};

TEST_F(IniStorageTest, IniFileWritesTheFileInTheConfigurationFolder) {
  // Fixes the separator, so that the search for Ratio=1.5 does not depend on the machine's locale.
  FormatSettings().DecimalSeparator = '.';
  {
    // The storage is destroyed at the end of this block, before the file is read, so the check
    // sees what a finished session leaves on disk.
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    ASSERT_TRUE(storage->Is<TppIniFile>());
    WriteSample(*storage);
  }
  const std::string text = ReadFile(root_ / "kovar" / "DIrazade.ini");
  EXPECT_NE(text.find("[Designer Preferences]"), std::string::npos) << text;
  EXPECT_NE(text.find("ShowData=1"), std::string::npos) << text;
  EXPECT_NE(text.find("FreeOnClose=0"), std::string::npos) << text;
  EXPECT_NE(text.find("Left=-12"), std::string::npos) << text;
  EXPECT_NE(text.find("Ratio=1.5"), std::string::npos) << text;

  std::unique_ptr<TppIniStorage> second = TppIniStoragePlugIn::CreateInstance();
  CheckSample(*second);
  second->EraseSection("Grid Options");
  // The default 2.0 differs from the stored 1.5, so getting it back proves that the section is
  // gone.
  EXPECT_EQ(second->ReadFloat("Grid Options", "Ratio", 2.0), 2.0);
}

TEST_F(IniStorageTest, PrefixIsMatchedIgnoringCaseAndOtherValuesReadAsTrue) {
  // Nothing has been written yet, and an ofstream does not create missing folders.
  std::filesystem::create_directories(root_ / "kovar");
  std::ofstream(root_ / "kovar" / "my.ini") << "[S]\nFlag=5\nNumber=abc\n";
  TppIniStoragePlugIn::SetStorageName("($winsys)\\my.ini");
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  // 5 is neither 0 nor 1 and still reads as true. Number holds text that is no integer, so the
  // next read falls back to its default, 3.
  EXPECT_TRUE(storage->ReadBool("S", "Flag", false));
  EXPECT_EQ(storage->ReadInteger("S", "Number", 3), 3);
}

TEST_F(IniStorageTest, RegistryStorageRoundTripsTheSameValues) {
  // Selects class and name in one call; CreateInstance, below, then makes a TppRegistry without
  // being told which.
  ASSERT_TRUE(TppIniStoragePlugIn::SelectStorage("registry", TppRegistry::DefaultStorageName()));
  EXPECT_EQ(TppIniStoragePlugIn::GetPlugInClass(), TppRegistry::Class());
  {
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    ASSERT_TRUE(storage->Is<TppRegistry>());
    WriteSample(*storage);
  }
  std::unique_ptr<TppIniStorage> second = TppIniStoragePlugIn::CreateInstance();
  CheckSample(*second);
  // The values end up in a file in the same folder here too, which is where the storage name is
  // looked for.
  EXPECT_NE(ReadFile(root_ / "kovar" / "registry.ini").find("DIrazade"), std::string::npos);
}

TEST_F(IniStorageTest, UnknownStorageTypeFindsNothingAndKeepsTheSelection) {
  EXPECT_EQ(TppIniStoragePlugIns::FindPlugInClass("INIFILE"), TppIniFile::Class());
  EXPECT_EQ(TppIniStoragePlugIns::FindPlugInClass("Database"), nullptr);
  // A refused selection must change neither the class nor the name, which the two checks below
  // confirm against the starting values.
  EXPECT_FALSE(TppIniStoragePlugIn::SelectStorage("Database", "x"));
  EXPECT_EQ(TppIniStoragePlugIn::GetPlugInClass(), TppIniFile::Class());
  EXPECT_EQ(TppIniStoragePlugIn::GetStorageName(), "($WINSYS)\\DIrazade.ini");
}

}  // namespace
