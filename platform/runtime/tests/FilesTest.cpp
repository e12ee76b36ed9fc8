// Files and folders: existence, creation and removal through the path resolver, attributes, listings
// and temporary files.
#include "platform/runtime/Files.h"

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/tests/IoTestFolder.h"

using Files = IoTestFolder;

// Files are written under one spelling and reached under others, with backslashes and different
// case.
TEST_F(Files, ExistenceCreationAndRemovalThroughTheResolver) {
  WriteFile(Root() + "/Data/Pay.adt", "12345");
  EXPECT_TRUE(FileExists(Root() + "\\DATA\\PAY.ADT"));
  // A folder is not a file, nor the other way round, even when the name resolves.
  EXPECT_FALSE(FileExists(Root() + "\\DATA"));
  EXPECT_TRUE(DirectoryExists(Root() + "\\data\\"));
  EXPECT_FALSE(DirectoryExists(Root() + "\\data\\pay.adt"));
  EXPECT_EQ(FileSize(Root() + "/data/pay.ADT"), 5);
  // A missing file gives -1, which keeps it apart from an empty one with size 0.
  EXPECT_EQ(FileSize(Root() + "/data/none"), -1);

  EXPECT_TRUE(ForceDirectories(Root() + "\\Data\\Sub\\Deeper"));
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/Data/Sub/Deeper"));
  EXPECT_THROW(ForceDirectories(""), EInOutError);
  EXPECT_TRUE(CreateDir(Root() + "/data/Other"));
  EXPECT_FALSE(CreateDir(Root() + "/data/other"));  // exists, ignoring case
  EXPECT_TRUE(RemoveDir(Root() + "/DATA/OTHER"));

  // The last argument makes the copy fail if the target exists. COPY.ADT below already does, since
  // case is ignored.
  EXPECT_TRUE(CopyFile(Root() + "/data/pay.adt", Root() + "/data/copy.adt", true));
  EXPECT_FALSE(CopyFile(Root() + "/data/pay.adt", Root() + "/data/COPY.ADT", true));
  EXPECT_EQ(ReadFile(Root() + "/Data/copy.adt"), "12345");
  // Renaming never replaces an existing file.
  EXPECT_FALSE(RenameFile(Root() + "/data/copy.adt", Root() + "/data/pay.adt"));
  EXPECT_TRUE(RenameFile(Root() + "/data/copy.adt", Root() + "/data/moved.adt"));
  EXPECT_TRUE(DeleteFile(Root() + "\\Data\\MOVED.ADT"));
  EXPECT_FALSE(DeleteFile(Root() + "\\Data\\MOVED.ADT"));

  EXPECT_TRUE(SetCurrentDir(Root() + "\\DATA"));
  // The folder comes back as it is spelled on disk, not as it was passed in.
  EXPECT_EQ(GetCurrentDir(), Root() + "/Data");
  EXPECT_TRUE(FileExists("pay.adt"));
}

TEST_F(Files, AgesAttributesAndDosDates) {
  WriteFile(Root() + "/a.txt", "x");
  // 15 March 2021 10:20:30 packed as a DOS date.
  const Integer packed = (41 << 25) | (3 << 21) | (15 << 16) | (10 << 11) | (20 << 5) | 15;
  // The packed form counts years from 1980 (41 is 2021) and seconds in twos (15 is 30). An odd
  // second would not survive the round trip.
  EXPECT_EQ(FileSetDate(Root() + "/A.TXT", packed), 0);
  EXPECT_EQ(FileAge(Root() + "/a.txt"), packed);
  TDateTime when = 0;
  EXPECT_TRUE(FileAge(Root() + "/a.txt", when));
  EXPECT_DOUBLE_EQ(FileDateToDateTime(packed), when);
  EXPECT_NEAR(when, 44270 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-9);  // days since 1899-12-30
  EXPECT_EQ(DateTimeToFileDate(when), packed);
  EXPECT_EQ(FileAge(Root() + "/none.txt"), -1);

  EXPECT_FALSE(FileIsReadOnly(Root() + "/a.txt"));
  EXPECT_TRUE(FileSetReadOnly(Root() + "/a.txt", true));
  EXPECT_TRUE(FileIsReadOnly(Root() + "/a.txt"));
  EXPECT_EQ(FileGetAttr(Root() + "/a.txt") & faReadOnly, faReadOnly);
  EXPECT_TRUE(FileSetReadOnly(Root() + "/a.txt", false));
}

TEST_F(Files, FolderListingWithMasksAndAttributes) {
  for (const char* name : {"PAY.ADT", "pay.adi", "emp.adt", "Notes", ".hidden.adt"}) WriteFile(Root() + "/d/" + name, "x");
  std::filesystem::create_directories(Root() + "/d/Sub.adt");

  // Joins the names in the order they are found. A result of 0 means an entry was delivered, and
  // the search is closed even when nothing matched.
  auto list = [&](const String& path, Integer attr) {
    String names;
    TSearchRec rec;
    for (Integer found = FindFirst(path, attr, rec); found == 0; found = FindNext(rec)) names += rec.Name + ";";
    FindClose(rec);
    return names;
  };
  // Hidden files and folders appear only if their bits are in the attributes. The order ignores
  // case, so emp.adt comes before PAY.ADT.
  EXPECT_EQ(list(Root() + "\\D\\*.adt", faAnyFile & ~faDirectory & ~faHidden), "emp.adt;PAY.ADT;");
  EXPECT_EQ(list(Root() + "\\D\\*.ADT", faAnyFile), ".hidden.adt;emp.adt;PAY.ADT;Sub.adt;");
  EXPECT_EQ(list(Root() + "/d/p?y.*", 0), "pay.adi;PAY.ADT;");
  EXPECT_EQ(list(Root() + "/d/notes.*", 0), "Notes;");  // "name.*" matches no extension too
  // The directory bit adds folders, "." and ".." to the plain files and does not limit the list to
  // folders. The hidden file stays out.
  EXPECT_EQ(list(Root() + "/d/*", faDirectory), ".;..;emp.adt;Notes;pay.adi;PAY.ADT;Sub.adt;");

  TSearchRec rec;
  EXPECT_EQ(FindFirst(Root() + "/d/sub.ADT", faDirectory, rec), 0);
  EXPECT_EQ(rec.Attr & faDirectory, faDirectory);
  // An existing folder without a match and a missing folder give different codes.
  EXPECT_EQ(FindFirst(Root() + "/d/*.xyz", faAnyFile, rec), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirst(Root() + "/missing/*.*", faAnyFile, rec), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirst(Root() + "/d/emp.adt", 0, rec), 0);
  EXPECT_EQ(rec.Size, 1);
  EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES);
  FindClose(rec);
}

// Here "*.*" demands a dot, so "pay" fails, unlike in a folder search where "notes.*" finds Notes.
// For "abcabd" the star must try again after the first "ab" leads nowhere. The last row folds
// accented letters given as single bytes.
TEST(Masks, WildcardsAndSetsIgnoringCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"PAY.ADT", "*.adt", true},   {"pay.adt", "P?Y.*", true},  {"pay", "*.*", false},
      {"a", "*", true},             {"", "*", true},             {"abc", "a*c*", true},
      {"abcabd", "*abd", true},     {"abcabe", "*abd", false},   {"b1.txt", "[a-c]?.txt", true},
      {"d1.txt", "[a-c]?.txt", false}, {"x.rtm", "[!a]*", true}, {"\xE9T\xC9", "\xC9t\xE9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST_F(Files, TemporaryFilesAreCreatedUnique) {
  // Sends the temporary files into the test's own folder.
  setenv("TMPDIR", Root().c_str(), 1);
  EXPECT_EQ(GetTempPath(), Root() + "/");
  // The name is claimed by creating an empty file, so the second call with the same prefix has to
  // choose another.
  const String first = GetTempFileName(GetTempPath(), "arc");
  const String second = GetTempFileName(GetTempPath(), "arc");
  unsetenv("TMPDIR");
  EXPECT_NE(first, second);
  EXPECT_TRUE(FileExists(first));
  EXPECT_EQ(FileSize(first), 0);
  EXPECT_EQ(ExtractFileName(first).substr(0, 3), "arc");
  EXPECT_EQ(ExtractFilePath(first), Root() + "/");
  // The folder is not created on demand; a missing one raises an error.
  EXPECT_THROW(GetTempFileName(Root() + "/no/such", "cch"), EInOutError);
}
