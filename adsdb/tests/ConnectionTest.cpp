// The connection: dictionary paths and folders, aliases, a company on a server, what a connect
// sends, the messages of bad input, and the statement cache's matching.
#include "adsdb/tests/AdsFixture.h"

#include <fstream>

#include "platform/engine/AliasFile.h"
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsError.h"

namespace {

// Records what the connect call is given, then makes it.
class TWatchedConnection : public TAdsConnection {
 public:
  using TAdsConnection::TAdsConnection;
  // Holds the request of the latest connect call. It keeps its default values until a connect gets
  // as far as ServerConnect, so it has to be read after that.
  TAdsConnectRequest sent;

 protected:
  // The copy is taken before the call goes on, so the request can be read even when the connect is
  // refused. The base class still makes a real connection, which lets the tests go on to use the
  // handle and the tables behind it.
  UNSIGNED32 ServerConnect(const TAdsConnectRequest& request, ADSHANDLE* handle) override {
    sent = request;
    return TAdsConnection::ServerConnect(request, handle);
  }
};

}  // namespace

// Adds an alias file to the table folder. A test that connects by alias calls WriteAliases first;
// the others work from a path alone.
class Connection : public AdsFixture {
 protected:
  void TearDown() override {
    // The alias file name is set through a free function and belongs to no component, so without
    // this reset it would carry over into the next test.
    SetAdsAliasFileName(String());
    AdsFixture::TearDown();
  }
  // Each line is NAME=value and ends in a newline. A second call replaces the whole file, because
  // the stream opens it truncated.
  void WriteAliases(const std::string& lines) {
    std::string path = folder + "/ADS.INI";
    // The unnamed stream is destroyed at the end of this statement, so the lines are on disk
    // before the file's name is handed over.
    std::ofstream(path) << "[Databases]\n" << lines;
    SetAdsAliasFileName(path);
  }
};

// Nothing connects here: the answers come from the path's text, so the folders need not exist.
TEST_F(Connection, DictionaryPathsAndTheirFolders) {
  struct Case {
    const char* path;
    bool dictionary;
    const char* folder;
  };
  // A bare PAY.ADD has no folder part and gives ".\". The extension is recognised in either case,
  // while the folder keeps the case it was written in.
  const std::vector<Case> cases = {
      {"C:\\DATA\\PAY.ADD", true, "C:\\DATA"},
      {"C:\\DATA", false, "C:\\DATA"},
      {"PAY.ADD", true, ".\\"},
      {"c:\\data\\pay.add", true, "c:\\data"},
      // Only a dictionary file name is cut: folders with dots stay whole.
      {"C:\\PAY.ADDONS\\DATA", false, "C:\\PAY.ADDONS\\DATA"},
      {"C:\\DATA.OLD", false, "C:\\DATA.OLD"},
  };
  for (const Case& c : cases) {
    TAdsConnection connection(nullptr);
    connection.SetConnectPath(c.path);
    EXPECT_EQ(connection.IsDictionaryConnection(), c.dictionary) << c.path;
    EXPECT_EQ(connection.GetDatabaseFolder(), c.folder) << c.path;
  }
}

// A letter after the semicolon sets the table type and is cut from the connection string:
// "C:\DATA;C" gives "C:\DATA" and code 1. Without a letter the code is 0.
TEST_F(Connection, AliasValuesWithAndWithoutTableTypeLetters) {
  WriteAliases("PAYC=C:\\DATA;C\nPAYA=C:\\DATA;a\nPAYN=C:\\DATA;n\nPLAIN=C:\\DATA\nDICT=C:\\DATA\\PAY.ADD\n");
  struct Case {
    const char* alias;
    Byte code;
  };
  for (Case c : {Case{"PAYC", 1}, Case{"PAYA", 3}, Case{"PAYN", 2}, Case{"PLAIN", 0}}) {
    TAdsConnection connection(nullptr);
    connection.SetAliasName(c.alias);
    EXPECT_EQ(connection.GetConnectionString(), "C:\\DATA") << c.alias;
    EXPECT_EQ(connection.GetTableType(), c.code) << c.alias;
    EXPECT_FALSE(connection.IsDictionaryConnection());
  }
  TAdsConnection dictionary(nullptr);
  dictionary.SetAliasName("DICT");
  EXPECT_TRUE(dictionary.IsDictionaryConnection());
}

// A company on the program's private server, reached by its address or an alias of it; what
// the engine refuses reaches the program in the engine's words, with no password shown.
class ServerConnection : public Connection {
 protected:
  // The test below reads the company component, which the fixture's SetUp makes only when there is
  // a server address.
  Backend Where() const override { return Backend::Server; }
};

TEST_F(ServerConnection, AServerCompanyIsReachedOrRefusedByNameThroughTheComponent) {
  const std::string address = company->GetConnectPath();  // serverAddress and the server's password file
  // What the company's path has after serverAddress. It is added to the NOWHERE alias too, so that
  // connect fails over its schema and not over a password.
  const std::string passwordFile = address.substr(serverAddress.size());
  // NOWHERE is the server's address cut at "&schema=", with a schema that does not exist put in
  // its place.
  WriteAliases("PAY=" + address + "\nNOWHERE=" + serverAddress.substr(0, serverAddress.find("&schema=")) +
               "&schema=nosuch" + passwordFile + "\n");
  struct Case {
    String path, alias;
    TAdsServerTypes types;
    String named;  // what the refusal names, or "" where it connects
  };
  // Two cases connect, by path and by alias. The other three are refused over the server type, the
  // schema and the login; the last puts a password in the address to see whether the message
  // repeats it.
  const Case cases[] = {
      {address, "", TAdsServerTypes{stADS_REMOTE}, ""},
      {"", "PAY", TAdsServerTypes{stADS_REMOTE, stADS_LOCAL}, ""},
      {address, "", TAdsServerTypes{stADS_LOCAL}, "remote server type"},
      {"", "NOWHERE", TAdsServerTypes{stADS_REMOTE}, "\"nosuch\""},
      {serverAddress + "&password=not-the-password", "", TAdsServerTypes{stADS_REMOTE}, "\"kovar\""},
  };
  for (const Case& c : cases) {
    TAdsConnection connection(nullptr);
    if (c.alias.empty()) connection.SetConnectPath(c.path);
    else connection.SetAliasName(c.alias);
    connection.SetAdsServerTypes(c.types);
    // Stays empty when Connect returns normally, so one string tells both whether the connect was
    // refused and in what words.
    String message;
    try {
      connection.Connect();
    } catch (const Exception& e) {
      message = e.Message();
    }
    if (c.named.empty()) {
      EXPECT_EQ(message, "") << c.path << c.alias;
      EXPECT_EQ(connection.GetServerType(), "Remote");
      EXPECT_EQ(connection.GetServerName(), ProgramServer().SocketFolder() + ":5432");
    } else {
      EXPECT_NE(message.find(c.named), String::npos) << c.path << c.alias << ": " << message;
      EXPECT_EQ(message.find("not-the-password"), String::npos) << message;
      EXPECT_FALSE(connection.IsConnected());
    }
  }
}

TEST_F(Connection, BadAliasesAndMissingPathsGiveTheirMessages) {
  WriteAliases("GOOD=" + folder + "\n");
  TAdsConnection connection(nullptr);
  connection.SetAliasName("NOSUCH");
  try {
    connection.Connect();
    // Reached only when Connect did not throw; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE();
  } catch (const AdsConnectionError& e) {
    EXPECT_EQ(e.Message(), "TAdsConnection.AliasName is not valid");
  }
  EXPECT_FALSE(connection.IsConnected());
  // Neither a path nor an alias is set, which has a message of its own, apart from that of an
  // unknown alias.
  TAdsConnection empty(nullptr);
  try {
    empty.Connect();
    ADD_FAILURE();
  } catch (const AdsConnectionError& e) {
    EXPECT_EQ(e.Message(), "Must specify connection string before getting a server connection.");
  }
  EXPECT_FALSE(empty.IsConnected());

  // With no server types set, an alias of a plain folder connects locally. While it is connected
  // the path cannot be changed, and Disconnect puts the handle back to 0.
  TAdsConnection byAlias(nullptr);
  byAlias.SetAliasName("GOOD");
  byAlias.Connect();
  EXPECT_TRUE(byAlias.IsConnected());
  EXPECT_NE(byAlias.GetConnectionHandle(), 0u);
  EXPECT_EQ(byAlias.GetServerType(), "Local");
  try {
    byAlias.SetConnectPath("elsewhere");
    ADD_FAILURE();
  } catch (const AdsConnectionError& e) {
    EXPECT_EQ(e.Message(), "The TAdsConnection.ConnectPath may not be changed when IsConnected is TRUE");
  }
  byAlias.Disconnect();
  EXPECT_EQ(byAlias.GetConnectionHandle(), 0u);
}

TEST_F(Connection, UserNameAndPasswordAreNotSentForAFolder) {
  TWatchedConnection connection(nullptr);
  connection.SetConnectPath(folder);
  connection.SetUsername("ADSSYS");
  connection.SetPassword("secret");
  connection.SetAdsServerTypes({stADS_LOCAL, stADS_REMOTE});
  connection.Connect();
  EXPECT_EQ(connection.sent.path, folder);
  EXPECT_EQ(connection.sent.userName, "");
  EXPECT_EQ(connection.sent.password, "");
  // Both server types asked for travel in one number.
  EXPECT_EQ(connection.sent.serverTypes, 3);
}

TEST_F(Connection, AReadOnlyConnectionRefusesWritesThroughItsTables) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  Create("PEOPLE", d);
  TWatchedConnection connection(nullptr);
  connection.SetConnectPath(folder);
  connection.SetReadOnly(true);
  // Declared after the connection, so it is destroyed before the connection it points to.
  auto table = std::make_unique<TAdsTable>();
  table->SetAdsConnection(&connection);
  table->SetTableName("PEOPLE");
  // Opening the table is what makes the connection, so the sent options can be checked only after
  // this line.
  table->Open();
  EXPECT_NE(connection.sent.options & ADS_READ_ONLY_CONNECTION, 0u);
  // The dataset sees its table is read-only and refuses before any engine call.
  EXPECT_THROW(table->Append(), EDatabaseError);
  table->Close();
  // Execute does not go through a dataset, so this write tests the refusal by the engine itself,
  // known by its error code.
  try {
    connection.Execute("INSERT INTO PEOPLE (NAME) VALUES ('ANNA')", nullptr, true);
    ADD_FAILURE() << "the write went through";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.ACEErrorCode(), static_cast<Integer>(AE_READ_ONLY));
  }
  ADSHANDLE raw = RawOpen("PEOPLE");
  // Starts at 99 so that a count call that failed and left it alone could not pass for an empty
  // table.
  UNSIGNED32 count = 99;
  AdsGetRecordCount(raw, ADS_IGNOREFILTERS, &count);
  EXPECT_EQ(count, 0u);
  AdsCloseTable(raw);
}

TEST_F(Connection, DatasetsCloseOnDisconnectAndOpenAgainThroughTheConnection) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  Create("PEOPLE", d);
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  auto table = std::make_unique<TAdsTable>();
  table->SetAdsConnection(&connection);
  table->SetTableName("PEOPLE");
  table->Open();
  EXPECT_TRUE(connection.IsConnected());
  EXPECT_EQ(connection.GetDataSetCount(), 1);
  connection.Disconnect();
  EXPECT_FALSE(table->Active());
  // Connect is not called again: the table's Open brings the connection back by itself.
  table->Open();
  EXPECT_TRUE(table->Active());
}

TEST_F(Connection, TheStatementCacheMatchesTextsExactly) {
  TAdsStatementCache cache;
  // Both references are held while more lookups run and their addresses are compared below, so an
  // entry must stay in place when another is added.
  auto& lower = cache.FindOrAdd("UPDATE T SET A = 1 WHERE CODE = 'abc'");
  // Any nonzero number would do: it marks this entry, so the 0 expected of the other one shows
  // that nothing was shared.
  lower.statement = 7;
  auto& upper = cache.FindOrAdd("UPDATE T SET A = 1 WHERE CODE = 'ABC'");
  EXPECT_NE(&lower, &upper);
  EXPECT_EQ(upper.statement, 0u);
  EXPECT_EQ(&cache.FindOrAdd("UPDATE T SET A = 1 WHERE CODE = 'abc'"), &lower);
  EXPECT_EQ(cache.Count(), 2);
}

// PEOPLE is never created, so the statement fails while the connection, which Execute makes on its
// own, stays up. The failed text still counts as one cached statement.
TEST_F(Connection, ExecuteFailsCleanlyWithTheEngineText) {
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  EXPECT_THROW(connection.Execute("DELETE FROM PEOPLE", nullptr, true), EADSDatabaseError);
  EXPECT_TRUE(connection.IsConnected());
  EXPECT_EQ(connection.CachedStatementCount(), 1);
}

// The rows go from anna, ANNA, ANNA to the two ANNA, to none, to one anna, which the last DELETE
// must leave. If the cache ignored case, all three first rows would be anna and the last DELETE
// would run the 'anna' text, leaving 0 rows instead of 1.
TEST_F(Connection, ExecuteKeepsTextsThatDifferOnlyInTheCaseOfALiteralApart) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  Create("PEOPLE", d);
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  for (const char* name : {"anna", "ANNA", "ANNA"})
    connection.Execute(String("INSERT INTO PEOPLE (NAME) VALUES ('") + name + "')", nullptr, true);
  // Each statement is kept for reuse; the second must not run the first's cached text.
  connection.Execute("DELETE FROM PEOPLE WHERE NAME = 'anna'", nullptr, true);
  connection.Execute("DELETE FROM PEOPLE WHERE NAME = 'ANNA'", nullptr, true);
  connection.Execute("INSERT INTO PEOPLE (NAME) VALUES ('anna')", nullptr, true);
  connection.Execute("DELETE FROM PEOPLE WHERE NAME = 'ANNA'", nullptr, true);

  ADSHANDLE raw = RawOpen("PEOPLE");
  UNSIGNED32 count = 99;
  AdsGetRecordCount(raw, ADS_IGNOREFILTERS, &count);
  EXPECT_EQ(count, 1u) << "only the lower-case row added last is left";
  AdsCloseTable(raw);
}
