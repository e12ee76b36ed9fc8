// Texts read as command lines and the file-name rules of the file-name edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "controls/foundation/CommandParams.h"

namespace {

TEST(CommandParamsTest, ParametersAreSplitQuoteAware) {
  String file, params;
  SplitFileAndParams("\"a b.xls\" -x \"c d\"", file, params);
  EXPECT_EQ(file, "a b.xls");
  EXPECT_EQ(params, "-x \"c d\"");
  SplitFileAndParams("  \"\" first second", file, params);
  EXPECT_EQ(file, "first") << "a pair of double quotes before a parameter is skipped";
  EXPECT_EQ(params, "second");
  EXPECT_EQ(CountCommandParams("one \"two three\"  four"), 3);
  EXPECT_EQ(CountCommandParams(""), 0);
  EXPECT_EQ(GetCommandParam("one \"two three\" four", 1), "two three");
  EXPECT_EQ(GetCommandParam("one", 3), "");
  // No length limit: a long path passes whole.
  const String longPath = "/data/" + String(400, 'p') + ".xls";
  EXPECT_EQ(GetCommandParam(longPath + " -x", 0), longPath);
  EXPECT_EQ(FileNamePart("\"" + longPath + "\" -x"), longPath);
}

// A missing name with a blank and no quotes is cut at the blank, as a command line is.
TEST(CommandParamsTest, TheFileNamePartIsTheTextForAFileThatExistsElseItsFirstParameter) {
  // Its own folder: runs of this program may overlap.
  const auto folder = std::filesystem::path("/tmp") / ("command params test " + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const String existing = (folder / "with blank.xls").string();
  std::ofstream(existing) << "x";
  struct Case {
    String Text, Expected;
  };
  for (const Case& c : {Case{existing, existing}, Case{"/no-such-folder/missing.xls -p", "/no-such-folder/missing.xls"},
                        Case{(folder / "missing.xls").string(), "/tmp/command"},
                        Case{"\"" + existing + "\" -p", existing}, Case{"", ""}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FileNamePart(c.Text), c.Expected);
  }
  std::filesystem::remove_all(folder);
}

TEST(CommandParamsTest, FileNameRules) {
  for (const char* bad : {"a|b.xls", "a<b", "a>b", "a\"b", "a[b", "a]b"}) EXPECT_FALSE(ValidFileName(bad)) << bad;
  EXPECT_TRUE(ValidFileName("/data/a b.xls"));
  EXPECT_EQ(QuoteIfBlank("a b.xls"), "\"a b.xls\"");
  EXPECT_EQ(QuoteIfBlank("\"a b.xls\""), "\"a b.xls\"");
  EXPECT_EQ(QuoteIfBlank("ab.xls"), "ab.xls");
}

}  // namespace
