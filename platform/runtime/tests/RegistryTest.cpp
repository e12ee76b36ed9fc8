// The settings registry: typed values round trip, writes from two processes are kept, and its
// settings-file form.
#include "platform/runtime/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/runtime/StringList.h"
#include "platform/runtime/tests/IoTestFolder.h"

using Registry = IoTestFolder;

TEST_F(Registry, KeysAndTypedValuesRoundTripThroughTheStore) {
  {
    // The block ends this registry's life before the file is compared below, so the check meets
    // what was stored.
    TRegistry registry;
    // With false a missing key is refused; with true the whole path is made, the levels between
    // included.
    EXPECT_FALSE(registry.OpenKey("Software\\Acme\\Payroll", false));
    ASSERT_TRUE(registry.OpenKey("Software\\Acme\\Payroll", true));
    registry.WriteString("Path", "C:\\Data \"main\"");
    registry.WriteInteger("Count", -2);
    registry.WriteBool("Enabled", true);
    ASSERT_TRUE(registry.OpenKey("Grid", true));  // relative to the open key
    EXPECT_EQ(registry.CurrentPath(), "Software\\Acme\\Payroll\\Grid");
    registry.WriteString("Layout", "line1\r\nline2");
  }
  // Backslashes, quotes and line breaks inside a string are escaped, so a value stays on one line.
  // The integer -2 is written as its 32-bit two's complement, fffffffe. The levels Software and
  // Software\Acme get no section of their own.
  EXPECT_EQ(ReadFile(Config() + "/registry.ini"),
            "[Software\\Acme\\Payroll]\r\nPath=\"C:\\\\Data \\\"main\\\"\"\r\nCount=dword:fffffffe\r\n"
            "Enabled=dword:00000001\r\n\r\n[Software\\Acme\\Payroll\\Grid]\r\nLayout=\"line1\\r\\nline2\"\r\n");

  TRegistry registry;
  // A parent without a section still exists through the keys below it, and case does not matter.
  EXPECT_TRUE(registry.KeyExists("SOFTWARE\\acme"));
  ASSERT_TRUE(registry.OpenKey("\\software\\ACME\\payroll", false));
  EXPECT_EQ(registry.ReadString("path"), "C:\\Data \"main\"");
  EXPECT_EQ(registry.ReadInteger("COUNT"), -2);
  EXPECT_TRUE(registry.ReadBool("Enabled"));
  // A missing string reads as empty, while a missing integer raises, as checked below. A value of
  // the other type raises both ways.
  EXPECT_EQ(registry.ReadString("Missing"), "");
  EXPECT_THROW(registry.ReadInteger("Path"), ERegistryException);
  EXPECT_THROW(registry.ReadString("Count"), ERegistryException);
  try {
    registry.ReadInteger("Missing");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to get data for 'Missing'");
  }
  TStringList names;
  registry.GetValueNames(names);
  EXPECT_EQ(names.Text(), "Path\r\nCount\r\nEnabled\r\n");
  // The list's earlier value names are replaced, and only the direct subkey is given.
  registry.GetKeyNames(names);
  EXPECT_EQ(names.Text(), "Grid\r\n");
  // The leading backslash starts at the root; without it the path would be looked up under the
  // open Payroll key.
  ASSERT_TRUE(registry.OpenKey("\\Software\\Acme\\Payroll\\Grid", false));
  EXPECT_EQ(registry.ReadString("Layout"), "line1\r\nline2");

  EXPECT_TRUE(registry.DeleteValue("Layout"));
  EXPECT_FALSE(registry.ValueExists("Layout"));
  registry.CloseKey();
  EXPECT_TRUE(registry.DeleteKey("Software\\Acme"));
  EXPECT_FALSE(registry.KeyExists("Software\\Acme\\Payroll\\Grid"));

  // The other root is a separate tree.
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(registry.KeyExists("Software"));
  ASSERT_TRUE(registry.OpenKey("Software\\Acme", true));
  registry.WriteInteger("Machine", 1);
  registry.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(registry.KeyExists("Software\\Acme"));
  // An empty path opens the root itself. No Software key is left there, since it existed only
  // through the deleted Acme tree.
  registry.OpenKey("", false);
  EXPECT_TRUE(registry.KeyNames().empty());
}

TEST_F(Registry, WritesFromTwoProcessesAreAllKept) {
  // The fork comes before any TRegistry is made, so each process opens the store for itself.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    try {
      TRegistry registry;
      registry.OpenKey("Software\\Race", true);
      for (int k = 0; k < 25; ++k) registry.WriteInteger("Child" + std::to_string(k), k);
    } catch (...) {
      code = 1;
    }
    // _exit keeps the child from returning into the test framework and running the fixture's
    // clean-up a second time.
    _exit(code);
  }
  TRegistry registry;
  registry.OpenKey("Software\\Race", true);
  for (int k = 0; k < 25; ++k) registry.WriteInteger("Parent" + std::to_string(k), k);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // 25 names from each process make 50. This object was opened before the child was waited for,
  // yet it must show the child's values too.
  EXPECT_EQ(registry.ValueNames().size(), 50u);
  EXPECT_EQ(registry.ReadInteger("Child24"), 24);
}

TEST_F(Registry, RegistryIniFileKeepsSectionsAsSubkeys) {
  {
    TRegistryIniFile ini("Software\\Acme\\Report");
    ini.WriteString("Designer", "Font", "Arial");
    ini.WriteInteger("Designer", "Size", 10);
    ini.WriteBool("Preview", "Outline", true);
  }
  TRegistryIniFile ini("software\\acme\\report");
  EXPECT_EQ(ini.ReadString("DESIGNER", "font", ""), "Arial");
  EXPECT_EQ(ini.ReadInteger("Designer", "Size", 0), 10);
  // The settings-file form gives a number's digits as a string, where TRegistry::ReadString raises
  // on an integer value.
  EXPECT_EQ(ini.ReadString("Designer", "Size", ""), "10");
  EXPECT_TRUE(ini.ReadBool("Preview", "Outline", false));
  EXPECT_EQ(ini.ReadInteger("Designer", "Missing", 5), 5);
  TStringList list;
  // Each section is a direct subkey of the path given to the constructor.
  ini.ReadSections(list);
  EXPECT_EQ(list.Text(), "Designer\r\nPreview\r\n");
  ini.ReadSectionValues("Designer", list);
  EXPECT_EQ(list.Text(), "Font=Arial\r\nSize=10\r\n");
  ini.EraseSection("designer");
  EXPECT_FALSE(ini.SectionExists("Designer"));
  EXPECT_TRUE(ini.SectionExists("Preview"));
  TRegistry registry;
  EXPECT_TRUE(registry.KeyExists("Software\\Acme\\Report\\Preview"));
}
