// Settings files: writes reach the file at once, hand-written files keep their comments, typed values
// and the memory variant.
#include "platform/runtime/IniFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/DateUtils.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "platform/runtime/tests/KilledSave.h"

using IniFiles = IoTestFolder;

// Two objects share one file throughout. The reader is made once and must see every later change
// by the writer, so neither may answer from a copy that has gone stale.
TEST_F(IniFiles, WritesGoToTheFileAtOnceAndAnotherObjectSeesThem) {
  const String name = Root() + "/Settings.ini";
  TIniFile writer(name);
  writer.WriteString("Designer", "Left", "10");
  writer.WriteInteger("Designer", "Top", -20);
  writer.WriteBool("Designer", "Visible", true);
  writer.WriteBool("Designer", "Docked", false);
  writer.WriteString("Preview", "Zoom", "100");
  // The exact bytes are part of the check: CRLF line ends, an empty line between sections, and
  // booleans stored as 1 and 0.
  EXPECT_EQ(ReadFile(name), "[Designer]\r\nLeft=10\r\nTop=-20\r\nVisible=1\r\nDocked=0\r\n\r\n[Preview]\r\nZoom=100\r\n");

  // The backslash and the capitals must lead to the same Settings.ini, although the file system
  // itself may tell the two names apart.
  TIniFile reader(Root() + "\\SETTINGS.INI");
  EXPECT_EQ(reader.ReadInteger("designer", "TOP", 0), -20);
  EXPECT_TRUE(reader.ReadBool("DESIGNER", "visible", false));
  EXPECT_FALSE(reader.ReadBool("Designer", "Docked", true));
  EXPECT_EQ(reader.ReadString("Designer", "Missing", "dflt"), "dflt");
  writer.WriteString("PREVIEW", "zoom", "75");  // replaces in place, keeps the stored spelling
  EXPECT_EQ(reader.ReadString("Preview", "Zoom", ""), "75");
  EXPECT_EQ(ReadFile(name).find("zoom"), String::npos);

  // One list serves all three reads. Each expected text holds only its own lines, so every read
  // has to replace what the list held before.
  TStringList list;
  reader.ReadSections(list);
  EXPECT_EQ(list.Text(), "Designer\r\nPreview\r\n");
  reader.ReadSection("designer", list);
  EXPECT_EQ(list.Text(), "Left\r\nTop\r\nVisible\r\nDocked\r\n");
  reader.ReadSectionValues("Preview", list);
  EXPECT_EQ(list.Text(), "Zoom=75\r\n");
  EXPECT_TRUE(reader.SectionExists("PREVIEW"));
  EXPECT_TRUE(reader.ValueExists("Designer", "left"));

  writer.DeleteKey("Designer", "LEFT");
  writer.EraseSection("preview");
  EXPECT_FALSE(reader.ValueExists("Designer", "Left"));
  EXPECT_FALSE(reader.SectionExists("Preview"));
  // Erasing the last section leaves the empty line that stood in front of it, so the file ends
  // with two line breaks.
  EXPECT_EQ(ReadFile(name), "[Designer]\r\nTop=-20\r\nVisible=1\r\nDocked=0\r\n\r\n");
}

TEST_F(IniFiles, HandWrittenFilesKeepTheirCommentsAndReadLikeTheOriginal) {
  const String name = Root() + "/ads.ini";
  // Plain line feeds, stray spaces, quotes and a section that appears twice under different
  // capitals, as a person might leave them.
  WriteFile(name, "; engine settings\n[SETTINGS]\n  Path = \"C:\\Data\" \nHex=0x1F\nDollar=$10\nBad=12a\n"
                  "Flag=7\n[settings]\nPath=second\n");
  TIniFile ini(name);
  // The first of the two sections answers, so the result is not "second", and the quotes are taken
  // off the value only when it is read.
  EXPECT_EQ(ini.ReadString("Settings", "path", ""), "C:\\Data");
  EXPECT_EQ(ini.ReadInteger("Settings", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Settings", "Dollar", 0), 16);
  // "12a" counts as no number at all and gives the default, not 12.
  EXPECT_EQ(ini.ReadInteger("Settings", "Bad", -1), -1);
  EXPECT_TRUE(ini.ReadBool("Settings", "Flag", false));
  ini.WriteString("Settings", "New", "x");
  // One write puts the whole file into standard form: CRLF line ends and no spaces around names
  // and values. The comment and the quotes stay, the new key ends the first matching section, and
  // the second section is not merged into it.
  EXPECT_EQ(ReadFile(name),
            "; engine settings\r\n[SETTINGS]\r\nPath=\"C:\\Data\"\r\nHex=0x1F\r\nDollar=$10\r\nBad=12a\r\nFlag=7\r\n"
            "New=x\r\n[settings]\r\nPath=second\r\n");
}

TEST_F(IniFiles, FloatsAndDatesUseTheFormatSettingsAndFallBackOnBadText) {
  TMemIniFile ini(Root() + "/f.ini");
  ini.WriteFloat("S", "Rate", 2.5);
  ini.WriteDate("S", "Day", EncodeDate(2021, 3, 15));
  ini.WriteDateTime("S", "When", EncodeDate(2021, 3, 15) + EncodeTime(14, 30, 0, 0));
  ini.WriteString("S", "Junk", "n/a");
  EXPECT_EQ(ini.ReadString("S", "Rate", ""), "2.5");
  EXPECT_EQ(ini.ReadString("S", "Day", ""), "3/15/2021");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Rate", 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.ReadDate("S", "Day", 0), EncodeDate(2021, 3, 15));
  // The time is a fraction of a day that passes through text, so a tolerance is needed; 1e-9 of a
  // day is just under a tenth of a millisecond.
  EXPECT_NEAR(ini.ReadDateTime("S", "When", 0), EncodeDate(2021, 3, 15) + EncodeTime(14, 30, 0, 0), 1e-9);
  // The defaults 1.25 and 7 appear nowhere in the file, so getting them back proves that "n/a" was
  // rejected.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Junk", 1.25), 1.25);
  EXPECT_DOUBLE_EQ(ini.ReadDate("S", "Junk", 7), 7);
}

TEST_F(IniFiles, MemIniFileWritesOnlyOnUpdate) {
  const String name = Root() + "/mem.ini";
  TMemIniFile ini(name);
  ini.WriteString("A", "Key", "Value");
  EXPECT_FALSE(std::filesystem::exists(name));
  ini.UpdateFile();
  EXPECT_EQ(ReadFile(name), "[A]\r\nKey=Value\r\n");
  TMemIniFile again(name);
  EXPECT_EQ(again.ReadString("a", "KEY", ""), "Value");

  // A missing folder shows up only when the file is written: making the object and storing a value
  // succeed, and the folder is not created on the way.
  TMemIniFile broken(Root() + "/no/such/folder/x.ini");
  broken.WriteString("A", "B", "C");
  EXPECT_THROW(broken.UpdateFile(), EIniFileException);
}

TEST_F(IniFiles, ABareNameLivesInTheConfigurationFolder) {
  { TIniFile("kovar.ini").WriteString("Run", "Count", "3"); }
  // The fixture makes the temporary folder the current one but does not create the configuration
  // folder, so this shows both that a bare name does not resolve against the current folder and
  // that the write creates the folders it needs.
  EXPECT_EQ(ReadFile(Config() + "/kovar.ini"), "[Run]\r\nCount=3\r\n");
}

TEST_F(IniFiles, AFailedWriteRaisesAndLeavesTheFileAsItWas) {
  const String name = Root() + "/Layout.ini";
  TIniFile ini(name);
  ini.WriteString("Grid", "KEY", "8;;Key;;F");
  // Must come after the first write and directly before the one meant to fail, because it hits
  // whichever file write comes next.
  FailNextFileWrite(ENOSPC);
  try {
    ini.WriteString("Grid", "KEY", "9;;Key;;F");
    FAIL() << "the write should have failed";
  } catch (const EIniFileException& e) {
    // Only the start of the message is compared; what follows the file name is left open.
    EXPECT_EQ(String(e.Message()).rfind("Unable to write to " + name, 0), 0u) << e.Message();
  }
  EXPECT_EQ(ReadFile(name), "[Grid]\r\nKEY=8;;Key;;F\r\n");
  EXPECT_EQ(ini.ReadString("Grid", "KEY", ""), "8;;Key;;F");  // the object answers what the file holds
  ini.WriteString("Grid", "KEY", "9;;Key;;F");  // the injection is spent
  EXPECT_EQ(ReadFile(name), "[Grid]\r\nKEY=9;;Key;;F\r\n");
}

// A save killed half-way leaves its copy beside the file; the next load, or the next save, of
// that name removes it. A copy that a save still writes (and holds) stays, and so does a file
// whose name only looks alike.
TEST_F(IniFiles, ACopyLeftByAKilledSaveGoesAtTheNextLoadOrSaveOfTheName) {
  const String name = Root() + "/KOVAR.Ini";
  WriteFile(name, "[SETTING]\r\nGLID=VUD\r\n");
  // Starts with the full name of the settings file, so a clean-up that matched by prefix alone
  // would delete it.
  WriteFile(Root() + "/KOVAR.Ini.backup", "kept");
  const std::vector<String> alone{"KOVAR.Ini", "KOVAR.Ini.backup"};

  ASSERT_TRUE(SaveKilledHalfWay(name));
  const std::vector<String> left = NamesIn(Root());
  ASSERT_EQ(left.size(), 3u);
  // Reading is enough to remove the copy, and the old value shows that nothing from the
  // interrupted save reached the file.
  EXPECT_EQ(TIniFile(name).ReadString("SETTING", "GLID", ""), "VUD");
  EXPECT_EQ(NamesIn(Root()), alone);

  ASSERT_TRUE(SaveKilledHalfWay(name));
  ASSERT_EQ(NamesIn(Root()).size(), 3u);
  // The copy's name is not known in advance, so it is found as the one entry that is neither of
  // the two known files.
  std::vector<String> copies;
  for (const String& entry : NamesIn(Root()))
    if (entry != "KOVAR.Ini" && entry != "KOVAR.Ini.backup") copies.push_back(entry);
  ASSERT_EQ(copies.size(), 1u);
  {
    // While a save holds its copy, another save leaves it be.
    const int held = open((Root() + "/" + copies[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open of the file, so it also conflicts with another open in the
    // same process. LOCK_NB makes the test fail at once instead of hanging if someone else holds
    // the copy.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    TIniFile(name).WriteString("SETTING", "GLID", "GEP");
    EXPECT_EQ(NamesIn(Root()).size(), 3u);
    // Closing the only descriptor releases the lock, and from then on the copy counts as
    // abandoned.
    close(held);
  }
  TIniFile(name).WriteString("SETTING", "GLTYPE", "EMP");
  EXPECT_EQ(NamesIn(Root()), alone);
  // GEP was written while the copy was held, so a held copy does not keep other saves from
  // completing.
  EXPECT_EQ(ReadFile(name), "[SETTING]\r\nGLID=GEP\r\nGLTYPE=EMP\r\n");
  EXPECT_EQ(ReadFile(Root() + "/KOVAR.Ini.backup"), "kept");
}
