// Paths: both separators alike, case-insensitive components, drive maps and the configuration folder.
#include "platform/runtime/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/Files.h"
#include "platform/runtime/tests/IoTestFolder.h"

TEST(PathStrings, HelpersTreatBothSeparatorsAlike) {
  struct Case {
    String name, path, dir, file, ext, drive;
  };
  // The drive-root row keeps its separator in dir, because C: without it means the drive's current
  // folder. The last dot counts, so a.b.c gives .c, while a dot in a folder name such as dir.d
  // gives no extension.
  const Case cases[] = {
      {"C:\\Data\\PAY.ADT", "C:\\Data\\", "C:\\Data", "PAY.ADT", ".ADT", "C:"},
      {"/srv/data/pay.adt", "/srv/data/", "/srv/data", "pay.adt", ".adt", ""},
      {"C:\\x/y\\z.txt", "C:\\x/y\\", "C:\\x/y", "z.txt", ".txt", "C:"},
      {"C:\\report", "C:\\", "C:\\", "report", "", "C:"},
      {"C:file.rtm", "C:", "C:", "file.rtm", ".rtm", "C:"},
      {"\\\\server\\share\\dir\\a.b.c", "\\\\server\\share\\dir\\", "\\\\server\\share\\dir", "a.b.c", ".c",
       "\\\\server\\share"},
      {"/top", "/", "/", "top", "", ""},
      {"dir.d/file", "dir.d/", "dir.d", "file", "", ""},
      {"plain", "", "", "plain", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    EXPECT_EQ(ExtractFileDrive(c.name), c.drive) << c.name;
  }
  EXPECT_EQ(ChangeFileExt("C:\\a.b\\report.rtm", ".pdf"), "C:\\a.b\\report.pdf");
  EXPECT_EQ(ChangeFileExt("dir.d/noext", ".txt"), "dir.d/noext.txt");
  EXPECT_EQ(ChangeFileExt("x.txt", ""), "x");

  // The added separator follows the path's own style: a backslash for C:\Data, '/' for /srv and
  // also for data, which has no separator to follow.
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\Data"), "C:\\Data\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/srv"), "/srv/");
  EXPECT_EQ(IncludeTrailingBackslash("data"), "data/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\Data\\"), "C:\\Data\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\Data\\"), "C:\\Data");
  EXPECT_EQ(ExcludeTrailingBackslash("/srv/"), "/srv");
  // Positions count from 1, so 2 is the middle character, and 4 lies past the end of a
  // three-character text, which answers false.
  EXPECT_TRUE(IsPathDelimiter("a\\b", 2));
  EXPECT_TRUE(IsPathDelimiter("a/b", 2));
  EXPECT_FALSE(IsPathDelimiter("a/b", 4));

  // ".." removes the component before it, here Data, and "." is dropped; a trailing separator and
  // the \\srv\share root stay.
  EXPECT_EQ(ExpandFileName("C:\\Data\\..\\Pay\\.\\x.adt"), "C:\\Pay\\x.adt");
  EXPECT_EQ(ExpandFileName("/a/b/../c/"), "/a/c/");
  EXPECT_EQ(ExpandFileName("\\\\srv\\share\\a\\..\\b"), "\\\\srv\\share\\b");
}

using Resolver = IoTestFolder;

TEST_F(Resolver, ComponentsMatchIgnoringCaseWithEitherSeparator) {
  WriteFile(Root() + "/Data/Company1/pay.adt", "x");
  const String expected = Root() + "/Data/Company1/pay.adt";
  EXPECT_EQ(ResolvePath(Root() + "\\DATA\\company1\\PAY.ADT"), expected);
  EXPECT_EQ(ResolvePath(Root() + "/data/COMPANY1/Pay.Adt"), expected);
  // A missing last component keeps its spelling under the matched folder (a file to create).
  EXPECT_EQ(ResolvePath(Root() + "\\DATA\\NEW.ADT"), Root() + "/Data/NEW.ADT");
  EXPECT_EQ(ResolvePath(Root() + "\\data\\"), Root() + "/Data/");

  std::filesystem::current_path(Root());
  // A relative path stays relative: the match is made from the current folder, but the result does
  // not name it.
  EXPECT_EQ(ResolvePath("DATA\\Company1\\PAY.adt"), "Data/Company1/pay.adt");
  // Names are 1252 text; the disk holds UTF-8, matched with the code page's case mapping.
  WriteFile(Root() + "/Data/caf\xC3\xA9.txt", "x");
  // \xC9 is the capital É in 1252; lowered it is \xE9, whose UTF-8 form on disk is the pair C3 A9.
  EXPECT_EQ(ResolvePath(Root() + "\\data\\CAF\xC9.TXT"), Root() + "/Data/caf\xC3\xA9.txt");
}

// "Жco" and "Ωco" both read "?co" in our text: the resolver opens neither for it, and a file
// written under that name lands in neither.
TEST_F(Resolver, ANameOurTextCannotHoldIsNeverGuessed) {
  // The literals are split because a hexadecimal escape takes in all the hex digits that follow,
  // and the c of "co" is one.
  const String cyrillic = Root() + "/\xD0\x96" "co", greek = Root() + "/\xCE\xA9" "co";
  WriteFile(cyrillic + "/GLCOST.adt", "zhe");
  WriteFile(greek + "/GLCOST.adt", "omega");
  for (const String& typed : {Root() + "/?co/GLCOST.adt", Root() + "\\?CO\\glcost.ADT"}) {
    SCOPED_TRACE(typed);
    const String resolved = ResolvePath(typed);
    EXPECT_EQ(resolved.find("\xD0\x96"), String::npos);
    EXPECT_EQ(resolved.find("\xCE\xA9"), String::npos);
    EXPECT_FALSE(FileExists(typed));
    // The stream cannot open, since no folder spelled ?co exists and ofstream creates none. Had
    // the path resolved to either real folder, the file there would be overwritten.
    EXPECT_FALSE(std::ofstream(resolved, std::ios::binary) << "written");
  }
  EXPECT_EQ(ReadFile(cyrillic + "/GLCOST.adt"), "zhe");
  EXPECT_EQ(ReadFile(greek + "/GLCOST.adt"), "omega");
  // Two folders that differ in case alone are not guessed between either; the exact one is found.
  WriteFile(Root() + "/Pay/x.adt", "upper");
  // This needs a disk that tells case apart; otherwise both writes would reach one file.
  WriteFile(Root() + "/pay/x.adt", "lower");
  // PAY equals neither spelling, so it is kept as typed and names a folder that does not exist.
  EXPECT_EQ(ResolvePath(Root() + "\\PAY\\x.adt"), Root() + "/PAY/x.adt");
  EXPECT_EQ(ResolvePath(Root() + "\\pay\\x.adt"), Root() + "/pay/x.adt");
}

TEST_F(Resolver, DrivesAndUncRootsGoThroughTheDriveMap) {
  WriteFile(Root() + "/company/Pay.adt", "x");
  WriteFile(Config() + "/drives.ini",
            "[Drives]\r\nP = " + Root() + "/company\r\n\\\\Server\\Share=" + Root() + "/company\r\n");
  // The map's key is a capital P with a space after it, yet p: finds it. The rest of the path is
  // then matched on disk, so PAY.ADT becomes Pay.adt.
  EXPECT_EQ(ResolvePath("p:\\PAY.ADT"), Root() + "/company/Pay.adt");
  EXPECT_EQ(ResolvePath("\\\\SERVER\\share\\pay.adt"), Root() + "/company/Pay.adt");
  EXPECT_EQ(ResolvePath("//server/SHARE/pay.adt"), Root() + "/company/Pay.adt");
  // Unmapped: a folder per drive or share in the configuration folder.
  EXPECT_EQ(ResolvePath("C:\\Temp\\x.txt"), Config() + "/drive_c/Temp/x.txt");
  // The server and share names are lowered, so Docs and DOCS lead to one folder.
  EXPECT_EQ(ResolvePath("\\\\Other\\Docs\\x.txt"), Config() + "/unc/other/docs/x.txt");
}

TEST_F(Resolver, ConfigurationFolderFollowsXdgAndIsCreated) {
  EXPECT_EQ(ConfigFolder(), Config());
  EXPECT_TRUE(std::filesystem::is_directory(Config()));
  EXPECT_EQ(WindowsFolder(), Config());
  EXPECT_FALSE(ProgramFolder().empty());
  EXPECT_EQ(ProgramFolder().back(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(ParamStr(0)));
  // ExtractFilePath keeps the last separator, which agrees with ProgramFolder ending in '/'.
  EXPECT_EQ(ExtractFilePath(ParamStr(0)), ProgramFolder());
}
