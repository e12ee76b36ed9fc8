// Opening tables by folder, by server address and by alias, the session's configuration list and
// passwords, and the database a dataset uses.
#include <fstream>

#include "platform/dbtables/Database.h"
#include "platform/dbtables/Session.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/engine/AliasFile.h"

namespace {

// Opens tables through the different places a database name can stand for: a folder, an alias from
// the alias file, a named database object and a server address. The alias fixtures write their own
// ADS.INI, point the engine at it and put the earlier file name back afterwards. Successful opens
// are checked by their rows, and failures by what the message names and by the table and database
// being released. Other tests cover the shared session's passwords and the moment a database
// connects.
class Aliases : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // The file name is a setting of the whole program, so it is kept here for TearDown to restore.
    saved = AdsAliasFileName();
    iniPath = folder + "/ADS.INI";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the engine is pointed at it. One alias leads to the test folder, the other to a
    // folder that does not exist.
    std::ofstream(iniPath) << "[Databases]\r\nCUSTDATA=" << folder << ";A\r\nGONE=/nowhere/at/all\r\n";
    SetAdsAliasFileName(iniPath);
  }
  void TearDown() override {
    SetAdsAliasFileName(saved);
    TableFixture::TearDown();
  }
  String saved;
  std::string iniPath;
};

template <class Call>
String ErrorOf(Call call) {
  // Only EDatabaseError and types derived from it become text; another exception passes through
  // and fails the test.
  try {
    call();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST_F(Aliases, ATableOpensByFolderAndByAliasWhateverItsExtension) {
  CreateEmployees();
  struct Case {
    String databaseName, tableName;
    TTableType type;
  };
  // Aliases match without regard to case, and the one EMP table opens under each extension and
  // table type listed.
  for (const Case& c : {Case{folder, "EMP.DB", ttParadox}, Case{"CUSTDATA", "emp.dbf", ttDBase},
                        Case{"custdata", "EMP.ADT", ttDefault}, Case{folder, "EMP", ttDefault}}) {
    TTable table;
    table.SetDatabaseName(c.databaseName);
    table.SetTableName(c.tableName);
    table.SetTableType(c.type);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 6) << c.tableName;
    EXPECT_EQ(table.TableName(), c.tableName);
    EXPECT_EQ(table.TableType(), c.type);
    // The engine's name is the given one without its extension, with its case kept: "emp.dbf"
    // gives "emp".
    EXPECT_EQ(table.EngineTableName(), c.tableName.substr(0, 3));
  }
  // The kind of table follows from the extension alone, so this needs no existing file and no
  // open, and a new name changes the answer.
  auto paradox = Table("CUST.DB");
  EXPECT_TRUE(paradox->IsParadoxTable());
  EXPECT_FALSE(paradox->IsDBaseTable());
  paradox->SetTableName("CUST.DBF");
  EXPECT_TRUE(paradox->IsDBaseTable());
}

TEST_F(Aliases, BadPlacesAndNamesAreClearErrorsThatLeaveTheTableClosed) {
  CreateEmployees();
  struct Case {
    String databaseName, tableName, expected;
  };
  // Each message must name what went wrong: the unknown alias itself, but for a known alias the
  // folder it leads to.
  for (const Case& c : {Case{"NOSUCHALIAS", "EMP", "NOSUCHALIAS"}, Case{"GONE", "EMP", "/nowhere/at/all"},
                        Case{folder + "/missing", "EMP", "does not exist"}, Case{folder, "", "Missing TableName"}}) {
    TTable table;
    table.SetDatabaseName(c.databaseName);
    table.SetTableName(c.tableName);
    String message = ErrorOf([&] { table.Open(); });
    EXPECT_NE(message.find(c.expected), String::npos) << message;
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Database(), nullptr);
  }
  auto missing = Table("NOTHERE.DB");
  try {
    missing->Open();
    ADD_FAILURE() << "a missing table opened";
  } catch (const EDBEngineError& e) {
    // The folder is good and the table is not there, so the error comes from the engine and
    // carries a code that callers can test.
    EXPECT_EQ(e.ErrorCode(), DBIResults::NoSuchTable);
    EXPECT_NE(e.Message().find("NOTHERE"), String::npos) << e.Message();
  }
  EXPECT_FALSE(missing->Active());
}

TEST_F(Aliases, TheConfigurationListAnswersAnAliasPathAndNodeNotFound) {
  std::vector<std::pair<String, String>> entries;
  ASSERT_EQ(Session().ReadConfigList("\\Databases\\CUSTDATA\\db info", entries), DBIResults::Success);
  String path;
  for (const auto& [name, value] : entries)
    if (SameText(name, "path")) path = value;
  EXPECT_EQ(path, folder);  // the text before ";"
  // The list still holds the entries of the call before, so finding it empty shows that a failed
  // lookup clears it.
  EXPECT_EQ(Session().ReadConfigList("\\Databases\\NOSUCHALIAS\\db info", entries), DBIResults::NodeNotFound);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(Session().ReadConfigList("\\Drivers\\PARADOX", entries), DBIResults::NodeNotFound);
}

TEST(SessionTest, OnlyTheDefaultSessionAndThePasswordPrompt) {
  TTable table;
  // "Default" and the empty name both mean the one session; after the refused name the earlier one
  // stays.
  table.SetSessionName("Default");
  table.SetSessionName("");
  EXPECT_THROW(table.SetSessionName("Other"), EDatabaseError);
  EXPECT_EQ(table.SessionName(), "");
  EXPECT_FALSE(Session().PrivateDir().empty());

  struct Prompt : TObject {
    bool give = true;
    // The handler agrees to go on in both modes but adds a password just when give is set, which
    // lets the test tell the two apart.
    void Ask(TObject*, bool& go) {
      if (give) Session().AddPassword("secret");
      go = true;
    }
  } prompt;
  // The session is shared by the program, so its passwords are cleared before the test and again
  // at the end.
  Session().RemoveAllPasswords();
  EXPECT_FALSE(Session().GetPassword());  // no handler
  Session().OnPassword = TPasswordEvent(&prompt, &Prompt::Ask);
  EXPECT_TRUE(Session().GetPassword());
  // The earlier "secret" is still listed and go is still set, yet the answer is false: what counts
  // is a password added during this call.
  prompt.give = false;
  EXPECT_FALSE(Session().GetPassword());  // went on without a password
  EXPECT_EQ(Session().Passwords(), std::vector<String>{"secret"});
  // The handler points to a local object, so it has to be removed before that object goes out of
  // scope.
  Session().OnPassword = TPasswordEvent();
  Session().RemoveAllPasswords();
}

TEST_F(TableFixture, NamedAndTemporaryDatabases) {
  CreateEmployees();
  TDatabase database;
  database.SetDatabaseName("PAYDB");
  // The PATH entry gives this database its folder without an alias.
  database.Params()->Add("PATH=" + folder);
  EXPECT_FALSE(database.IsSQLBased());
  // A driver name other than STANDARD makes the database count as SQL based; it is set back before
  // the tables open.
  database.SetDriverName("NETSQL");
  EXPECT_TRUE(database.IsSQLBased());
  database.SetDriverName("STANDARD");

  TTable first, second;
  for (TTable* table : {&first, &second}) {
    // The tables find the database object by its name, without regard to case, and share it.
    table->SetDatabaseName("paydb");
    table->SetTableName("EMP");
    table->Open();
    EXPECT_EQ(table->Database(), &database);
  }
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(database.DataSets().size(), 2u);
  first.Close();
  EXPECT_EQ(database.DataSets().size(), 1u);
  database.Close();  // closes its datasets
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(second.Database(), nullptr);

  auto byFolder = Table("EMP");
  byFolder->Open();
  // No database object has this folder as its name, so the table gets a temporary one, which
  // FindDatabase does not return.
  TDatabase* temporary = byFolder->Database();
  ASSERT_NE(temporary, nullptr);
  EXPECT_TRUE(temporary->Temporary());
  EXPECT_EQ(TDatabase::FindDatabase(folder), nullptr);
  byFolder->Close();
  EXPECT_EQ(byFolder->Database(), nullptr);
}

// A company on the test program's server, reached by its address, by PATH= or by an alias, with
// the password in Params or in the server's password file.
class ServerPlaces : public TableFixture {
 protected:
  Backend Where() const override { return Backend::Server; }
  void SetUp() override {
    TableFixture::SetUp();
    saved = AdsAliasFileName();
    // Everything before the schema is kept, so this alias reaches the same server but asks for a
    // company that is not there.
    const std::string nowhere = serverAddress.substr(0, serverAddress.find("&schema=")) + "&schema=nosuch";
    std::ofstream(folder + "/ADS.INI") << "[Databases]\r\nCOMPANY=" << serverAddress << ";A\r\nNOWHERE=" << nowhere
                                       << "\r\n";
    SetAdsAliasFileName(folder + "/ADS.INI");
  }
  void TearDown() override {
    SetAdsAliasFileName(saved);
    TableFixture::TearDown();
  }
  String saved;
};

TEST_F(ServerPlaces, ADatabaseReachesAServerCompanyAndARefusalNamesWhatWithoutThePassword) {
  CreateEmployees();
  const std::string password = PrivateServer::kPassword;
  struct Case {
    String databaseName, aliasName;
    std::vector<String> params;
    String expected;  // what the error names, or "" where the table opens
  };
  // The first four cases open, with the address taken from the table's own place, an alias, or
  // PATH. The other three are refused, for a wrong password, a missing password and an unknown
  // company.
  const Case cases[] = {
      {place, "", {}, ""},
      {"PAYDB", "COMPANY", {"PASSWORD=" + password}, ""},
      {"COMPANY", "", {"PASSWORD=" + password}, ""},
      {"PAYDB", "", {"PATH=" + serverAddress, "USER NAME=kovar", "PASSWORD=" + password}, ""},
      {"PAYDB", "", {"PATH=" + serverAddress, "PASSWORD=not-the-password"}, "\"kovar\""},
      {serverAddress, "", {}, "\"kovar\""},
      {"PAYDB", "NOWHERE", {"PASSWORD=" + password}, "\"nosuch\""},
  };
  for (const Case& c : cases) {
    TDatabase database;
    database.SetDatabaseName(c.databaseName);
    database.SetAliasName(c.aliasName);
    for (const String& param : c.params) database.Params()->Add(param);
    // The table is declared after the database, so it is destroyed first, while its database still
    // exists.
    TTable table;
    table.SetDatabaseName(c.databaseName);
    table.SetTableName("EMP");
    const String message = ErrorOf([&] { table.Open(); });
    if (c.expected.empty()) {
      EXPECT_EQ(message, "(no error)") << c.databaseName;
      EXPECT_TRUE(database.OnServer());
      EXPECT_EQ(WalkAll(table), (Codes{"E01", "E02", "E03", "E04", "E05", "E06"})) << c.databaseName;
      // A server company has no folder, and the refusal shows no address (it may carry a password).
      const String refusal = ErrorOf([&] { database.Directory(); });
      // Directory must refuse even though the database is connected, and its message must say why.
      EXPECT_NE(refusal.find("database server"), String::npos) << refusal;
      EXPECT_EQ(refusal.find("postgresql:"), String::npos) << refusal;
    } else {
      EXPECT_NE(message.find(c.expected), String::npos) << c.databaseName << ": " << message;
      // These two checks look for the start of the wrong password as an address would carry it,
      // and for the real password anywhere in the message.
      EXPECT_EQ(message.find("password=not"), String::npos) << message;
      EXPECT_EQ(message.find(password), String::npos) << message;
      EXPECT_FALSE(table.Active());
      EXPECT_FALSE(database.Connected());
    }
  }
  // Nothing was written: the rows are as made.
  EXPECT_EQ(ProgramServer().Answer("engine", "SELECT count(*) FROM " + serverAddress.substr(serverAddress.find("&schema=") + 8) + ".emp"), "6");
}

// A dataset that, like a query-by-example, marks its database in use before its cursor exists.
class EarlyFlagTable : public TTable {
 public:
  bool connectedAtCreate = false;

 protected:
  void OpenCursor(bool infoQuery) override {
    // Setting the flag before the base call is what should connect the database ahead of the
    // cursor.
    SetDBFlag(dbfOpened, true);
    TTable::OpenCursor(infoQuery);
  }
  ADSHANDLE CreateHandle() override {
    // The state is read before the base step creates the cursor, and the null test covers a table
    // that has no database yet.
    connectedAtCreate = Database() && Database()->Connected();
    return TTable::CreateHandle();
  }
};

TEST_F(TableFixture, TheOpenedFlagConnectsTheDatabaseBeforeTheCursorExists) {
  CreateEmployees();
  EarlyFlagTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("EMP");
  table.Open();
  EXPECT_TRUE(table.connectedAtCreate);
  table.Close();
  // Closing must also give up the database that was taken early through the flag.
  EXPECT_EQ(table.Database(), nullptr);
}

}  // namespace
