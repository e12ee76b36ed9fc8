// Data dictionaries: users and passwords, the table list, the default index property, and
// encrypted tables that open through the dictionary without their password.
#include "platform/engine/tests/EngineFixture.h"

#include <fstream>
#include <iterator>

namespace {

constexpr const char* kTablePassword = "PLUTO7305";

// Each test starts with an encrypted EMP of two rows, listed in the dictionary as Employee, and a
// plain DEPT. The tests compare dd, the dictionary connection, with the inherited connection,
// which opens the same folder without a dictionary.
class DictionaryTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition emp;
    emp.AddField("EMP_NO", ADS_STRING, 8).AddField("NAME", ADS_STRING, 20);
    ASSERT_EQ(EngineCreateTable(connection, "EMP", emp), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("EMP", ADS_EXCLUSIVE);
    // The password has to be enabled on the handle before the table can be encrypted with it. The
    // rows are appended afterwards, so they are written to a table that is already encrypted.
    ASSERT_EQ(AdsEnableEncryption(t, kTablePassword), AE_SUCCESS);
    ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
    for (const char* no : {"E1", "E2"}) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      SetText(t, "EMP_NO", no);
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    AdsCloseTable(t);
    TableDefinition dept;
    dept.AddField("CODE", ADS_STRING, 4).AddIndex("CODE", "CODE", true).SetDefaultIndex("CODE");
    ASSERT_EQ(EngineCreateTable(connection, "DEPT", dept), AE_SUCCESS) << LastErrorText();

    dictionary = folder + "/payroll.add";
    ASSERT_EQ(EngineCreateDictionary(dictionary.c_str(), "ADSSYS", "secret"), AE_SUCCESS) << LastErrorText();
    dd = Connect("adssys", "secret");
    ASSERT_NE(dd, 0u);
    // The password is tested against the table as it is added. A refusal leaves no entry behind,
    // or the next call would find the name Employee taken.
    EXPECT_EQ(EngineDictionaryAddTable(dd, "Employee", "EMP.adt", "wrong"), AE_WRONG_PASSWORD);
    ASSERT_EQ(EngineDictionaryAddTable(dd, "Employee", "EMP.adt", kTablePassword), AE_SUCCESS) << LastErrorText();
    // The file is found without its extension and in another letter case.
    ASSERT_EQ(EngineDictionaryAddTable(dd, "DEPT", "dept", nullptr), AE_SUCCESS) << LastErrorText();
    // Names in the dictionary ignore letter case, so dept collides with DEPT even though it points
    // at a different file.
    EXPECT_EQ(EngineDictionaryAddTable(dd, "dept", "EMP", nullptr), AE_TABLE_EXISTS);
  }
  void TearDown() override {
    AdsDisconnect(dd);
    EngineFixture::TearDown();
  }

  // Checks the result against the expected code and hands back the handle, which the caller must
  // disconnect.
  ADSHANDLE Connect(const char* user, const char* password, UNSIGNED32 expected = AE_SUCCESS) {
    ADSHANDLE h = 0;
    std::string path = folder + "/PAYROLL.ADD";  // any letter case
    EXPECT_EQ(AdsConnect60(path.c_str(), ADS_LOCAL_SERVER, user, password, 0, &h), expected) << LastErrorText();
    return h;
  }

  // Collects the names until a call returns something other than success; the check after the loop
  // then tells the end of the list from a real failure.
  std::vector<std::string> ListTables(ADSHANDLE h) {
    std::vector<std::string> names;
    char name[201] = {};
    UNSIGNED16 len = sizeof name;
    ADSHANDLE find = 0;
    UNSIGNED32 rc = AdsDDFindFirstObject(h, ADS_DD_TABLE_OBJECT, nullptr, name, &len, &find);
    while (rc == AE_SUCCESS) {
      names.emplace_back(name, len);
      // The length goes in as the room in the buffer and comes back as the length of the name, so
      // without this reset a short name would leave too little room for a longer one.
      len = sizeof name;
      rc = AdsDDFindNextObject(h, find, name, &len);
    }
    EXPECT_EQ(rc, AE_NO_MORE_DICTIONARY_OBJECTS);
    if (find) {
      EXPECT_EQ(AdsDDFindClose(h, find), AE_SUCCESS);
    }
    return names;
  }

  std::string dictionary;
  ADSHANDLE dd = 0;
};

TEST_F(DictionaryTest, UsersConnectWithTheirPasswordOnly) {
  // Passwords are compared with their letter case, while user names are not: clerk connects as
  // CLERK below.
  Connect("ADSSYS", "Secret", AE_LOGIN_FAILED);
  Connect("nobody", "secret", AE_LOGIN_FAILED);
  ASSERT_EQ(EngineDictionaryAddUser(dd, "clerk", "clerk-pw"), AE_SUCCESS) << LastErrorText();
  ADSHANDLE clerk = Connect("CLERK", "clerk-pw");
  // Tables come in the order they were added, spelled as they were then, not alphabetically.
  EXPECT_EQ(ListTables(clerk), (std::vector<std::string>{"Employee", "DEPT"}));
  AdsDisconnect(clerk);
  // A folder connection is no dictionary.
  EXPECT_EQ(EngineDictionaryAddUser(connection, "x", "y"), AE_NOT_A_DICTIONARY);
  // The file keeps no password readable.
  std::ifstream in(dictionary, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes.find(kTablePassword), std::string::npos);
  EXPECT_EQ(bytes.find("clerk-pw"), std::string::npos);
}

TEST_F(DictionaryTest, TablePropertiesAndNames) {
  char name[64] = {};
  UNSIGNED16 len = sizeof name;
  // Nothing set this property in the dictionary; CODE comes from the default index in the
  // definition of DEPT.
  ASSERT_EQ(AdsDDGetTableProperty(dd, "dept", ADS_DD_TABLE_DEFAULT_INDEX, name, &len), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(std::string(name, len), "CODE");
  len = sizeof name;
  EXPECT_EQ(AdsDDGetTableProperty(dd, "Employee", ADS_DD_TABLE_DEFAULT_INDEX, name, &len),
            AE_DICTIONARY_PROPERTY_NOT_SET);
  EXPECT_EQ(AdsDDGetTableProperty(dd, "DEPT", 1, name, &len), AE_DICTIONARY_PROPERTY_NOT_SET);
  EXPECT_EQ(AdsDDGetTableProperty(dd, "PAYSLIP", ADS_DD_TABLE_DEFAULT_INDEX, name, &len), AE_TABLE_NOT_IN_DICTIONARY);
  ADSHANDLE find = 0;
  // A kind of object with no entries ends at once and leaves the find handle 0, which is why
  // ListTables closes it only when it is set.
  EXPECT_EQ(AdsDDFindFirstObject(dd, 3, nullptr, name, &len, &find), AE_NO_MORE_DICTIONARY_OBJECTS);
  EXPECT_EQ(find, 0u);
}

TEST_F(DictionaryTest, EncryptedTablesOpenWithoutTheirPassword) {
  ADSHANDLE t = 0;
  ASSERT_EQ(AdsOpenTable(dd, "EMPLOYEE", nullptr, 0, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(t), (std::vector<UNSIGNED32>{1, 2}));
  AdsCloseTable(t);
  EXPECT_EQ(AdsOpenTable(dd, "PAYSLIP", nullptr, 0, ADS_ANSI, 1, 1, 0, &t), AE_TABLE_NOT_IN_DICTIONARY);
  // A path opens the file as a free table, which needs its password.
  std::string path = folder + "/emp.adt";
  ASSERT_EQ(AdsOpenTable(dd, path.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
  // Opening succeeds without the password, but the walk meets no rows.
  EXPECT_TRUE(Walk(t).empty());
  AdsCloseTable(t);
  // Statements of the connection use the passwords the dictionary keeps.
  ADSHANDLE s = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(dd, &s), AE_SUCCESS);
  // EMP is the file's name, not its dictionary name, and the kept password is still found.
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT COUNT(*) AS N FROM EMP", &cursor), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(GetText(cursor, "N").find('2') != std::string::npos, true);
  AdsCloseTable(cursor);
  AdsCloseSQLStatement(s);
  // A folder connection does not.
  ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
  EXPECT_EQ(AdsExecuteSQLDirect(s, "SELECT COUNT(*) AS N FROM EMP", &cursor), AE_PASSWORD_REQUIRED);
  AdsCloseSQLStatement(s);
}

TEST_F(DictionaryTest, StatementsNameTablesByTheirDictionaryNames) {
  ADSHANDLE s = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(dd, &s), AE_SUCCESS);
  ASSERT_EQ(AdsExecuteSQLDirect(s, "UPDATE employee SET NAME = 'SECOND' WHERE EMP_NO = 'E2'", &cursor), AE_SUCCESS)
      << LastErrorText();
  // The table is joined to itself, once by alias and once by its dictionary name as qualifier.
  // Only E2 was renamed, so one row matches.
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT e.NAME, Employee.EMP_NO AS NO FROM Employee e, Employee WHERE "
                                   "e.EMP_NO = Employee.EMP_NO AND e.NAME = 'SECOND'", &cursor),
            AE_SUCCESS)
      << LastErrorText();
  // EMP_NO is padded to 8 characters, so the blank in third place shows that the value is E2 and
  // nothing longer.
  EXPECT_EQ(GetText(cursor, "NO").substr(0, 3), "E2 ");
  AdsCloseTable(cursor);
  // File names keep working beside the dictionary names; unknown names are still errors.
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT COUNT(*) AS N FROM \"dept.adt\"", &cursor), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(cursor);
  // The same unknown name gives AE_TABLE_NOT_IN_DICTIONARY when opened as a table, but a general
  // SQL error in a statement.
  EXPECT_EQ(AdsExecuteSQLDirect(s, "SELECT * FROM PAYSLIP", &cursor), AE_SQL_ERROR);
  AdsCloseSQLStatement(s);
}

}  // namespace
