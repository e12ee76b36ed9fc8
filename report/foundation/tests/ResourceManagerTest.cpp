// Messages from language module files, the built-in table behind them, placeholders and
// language changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "report/foundation/ResourceManager.h"

namespace {

// gtest builds a new fixture for each test, so the manager starts without modules. The folder name
// depends only on the process id and is the same for each test, so TearDown must remove it or
// modules would leak into the next test.
class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("kovar-lang-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    manager_.SetModuleFolders({folder_.string()});
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void WriteModule(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // module loads; binary mode keeps line ends as given.
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }

  std::filesystem::path folder_;
  TppResourceManager manager_;
};

TEST_F(ResourceManagerTest, WithoutModulesTextsComeFromTheBuiltInTableAndFrenchIsRefused) {
  manager_.AddModule("rwPrint");
  EXPECT_EQ(manager_.LoadedCount(), 0);
  EXPECT_EQ(manager_.GetString(43018), "Page");
  EXPECT_EQ(manager_.GetString(43067), "Unable to open file: <filename>.");
  EXPECT_EQ(manager_.GetString(43001), "");  // a number the table does not hold
  // No .fra file exists, so the change fails and the language stays; the default needs no module.
  EXPECT_FALSE(manager_.ChangeLanguage(lgFrench));
  EXPECT_EQ(manager_.LanguageIndex(), lgDefault);
  EXPECT_TRUE(manager_.ChangeLanguage(lgDefault));
}

TEST_F(ResourceManagerTest, ModuleTextsWinAndMissingOrEmptyOnesFallBack) {
  // A module is a header line, then comments after a semicolon and number=text lines. The last
  // text reads a\nb\\c in the file, and loading turns \n into a line break and the double
  // backslash into one.
  WriteModule("rwPrint.fra", "KOVAR LANGUAGE MODULE 1\r\n; French\r\n43018=Page FR\r\n43016=\r\n43100=a\\nb\\\\c\r\n");
  manager_.AddModule("rwPrint");
  manager_.AddModule("RWPRINT");  // the same module: listed and loaded once
  EXPECT_EQ(manager_.ModuleCount(), 1);
  ASSERT_TRUE(manager_.ChangeLanguage(lgFrench));
  EXPECT_EQ(manager_.LoadedCount(), 1);
  EXPECT_EQ(manager_.GetString(43018), "Page FR");
  EXPECT_EQ(manager_.GetString(43016), "of");  // empty in the module
  EXPECT_EQ(manager_.GetString(43028).substr(0, 13), "Printing page");
  EXPECT_EQ(manager_.GetString(43100), "a\nb\\c");

  // Back to the default language: the module for "dft" does not exist.
  EXPECT_TRUE(manager_.ChangeLanguage(lgDefault));
  EXPECT_EQ(manager_.GetString(43018), "Page");
  manager_.RemoveModule("rwprint");
  EXPECT_EQ(manager_.ModuleCount(), 0);
}

TEST_F(ResourceManagerTest, ALanguageWithoutModulesKeepsTheCurrentOne) {
  WriteModule("rwIDE.deu", "KOVAR LANGUAGE MODULE 1\n43018=Seite\n");
  manager_.AddModule("rwIDE");
  ASSERT_TRUE(manager_.ChangeLanguage(lgGerman));
  // No module has a file for Spanish, so German and its loaded texts stay in force.
  EXPECT_FALSE(manager_.ChangeLanguage(lgSpanish));
  EXPECT_EQ(manager_.LanguageIndex(), lgGerman);
  EXPECT_EQ(manager_.GetString(43018), "Seite");
}

// Only rwPrint loads: rwRSL has a wrong first line and rwDATA a line without "=". Neither leaves
// its 43018 behind, so the built-in text answers.
TEST_F(ResourceManagerTest, DamagedFilesAreRefusedAndLongTextsCut) {
  WriteModule("rwRSL.fra", "not a module\n43018=x\n");
  WriteModule("rwDATA.fra", "KOVAR LANGUAGE MODULE 1\n43018 Page\n");
  WriteModule("rwPrint.fra", "KOVAR LANGUAGE MODULE 1\n43020=" + std::string(1500, 'x') + "\n");
  manager_.AddModule("rwRSL");
  manager_.AddModule("rwDATA");
  manager_.AddModule("rwPrint");
  ASSERT_TRUE(manager_.ChangeLanguage(lgFrench));
  EXPECT_EQ(manager_.LoadedCount(), 1);
  EXPECT_EQ(manager_.GetString(43020).size(), 1023u);
  EXPECT_EQ(manager_.GetString(43018), "Page");
}

TEST(MessageTexts, EllipsisPlaceholdersAndFormatting) {
  // Short numbers are offsets: 16 reads the same text as 43016.
  EXPECT_EQ(ppLoadStr(16), "of");
  EXPECT_EQ(ppLoadStrEllipsis(18), "Page...");
  EXPECT_EQ(ppLoadStrEllipsis(2), "Accessing data...");
  EXPECT_EQ(ppConvertPlaceholders("Printing page <page> of <pagecount> for <x>"), "Printing page %s of %s for <x>");
  EXPECT_EQ(ppLoadStrFormat(67, {String("/tmp/a.txt")}), "Unable to open file: /tmp/a.txt.");
  EXPECT_EQ(ppLoadStrFormat(28, {3, 12, String("Journal"), String("PDF")}),
            "Printing page 3 of 12 for report Journal on the PDF");
  EXPECT_GT(detail::BuiltInStringCount(), 600);
}

TEST(MessageTexts, TranslationsMayReorderPlaceholdersAndKeepPercentSigns) {
  // Values belong to the placeholders in the reference's order, page 3, pagecount 12, documentname
  // Journal, and the translation places them by name.
  const String reference = "Printing page <page> of <pagecount> for report <documentname>";
  const String translated = "100% <documentname>: <pagecount> / <page>";
  EXPECT_EQ(detail::FillPlaceholders(translated, reference, {"3", "12", "Journal"}), "100% Journal: 12 / 3");
  // A repeated name takes the next value each time.
  EXPECT_EQ(detail::FillPlaceholders("Expected: <name> or <name>", "Expected: <name> or <name>", {"a", "b"}),
            "Expected: a or b");
  // The first placeholder is absent from the reference, so it stays as text and uses up no value.
  EXPECT_EQ(detail::FillPlaceholders("<no> <name>", "<name>", {"only"}), "<no> only");
}

}  // namespace
