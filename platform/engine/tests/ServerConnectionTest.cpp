// Connecting to a company on a database server: the remote server type with a "postgresql://"
// address reaches one schema of a private server; the connection answers its type and server;
// every wrong address, password or schema is refused by name with nothing written; and what the
// server backend cannot do is refused, never done in the working folder.
#include "platform/engine/Ace.h"
#include "platform/engine/AliasFile.h"
#include "platform/engine/CompanyMove.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/tests/OldServer.h"
#include "platform/engine/tests/PrivateServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The text buffer starts zeroed and is read up to its first null byte, so an error without text
// comes back as an empty string. The code is handed out only to a caller that passes a pointer for
// it.
std::string LastError(UNSIGNED32* code = nullptr) {
  UNSIGNED32 c = 0;
  char text[1200] = {};
  UNSIGNED16 len = sizeof text;
  AdsGetLastError(&c, text, &len);
  if (code) *code = c;
  return text;
}


// One private server and its prepared schemas serve the whole suite, so every test must disconnect
// what it opens. Sessions counts across the whole server: a connection left open would turn the
// expected 1 and 0 of the first test into 2 and 1.
class ServerConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new PrivateServer;
    server->Sql("postgres", "CREATE DATABASE payroll");
    // Each schema stands for one case. acme's catalogue has only file_name, enough to connect and
    // list names but not to open a table. empty_one has a table but no catalogue, and wrong_shape
    // has a catalogue without file_name. Mixed is quoted because PostgreSQL folds unquoted names
    // to lower case; it exists with a catalogue, so its refusal is about the name and not about a
    // missing schema.
    server->Sql("payroll",
                "CREATE SCHEMA acme; CREATE TABLE acme.ace_catalog (file_name text PRIMARY KEY);"
                "INSERT INTO acme.ace_catalog VALUES ('EMPLOYEE.ADT'), ('GLCOST.ADT'), ('NOTES.DAT');"
                "CREATE SCHEMA empty_one; CREATE TABLE empty_one.employee (id int);"
                "CREATE SCHEMA wrong_shape; CREATE TABLE wrong_shape.ace_catalog (name int);"
                "CREATE SCHEMA \"Mixed\"; CREATE TABLE \"Mixed\".ace_catalog (file_name text)");
    // A company of one table, EMP(CODE, AMOUNT) with an index on CODE, spoilt on the server.
    char pattern[] = "/tmp/engine-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a local
    // array and not a string literal.
    const std::string folder = mkdtemp(pattern);
    ADSHANDLE c = 0;
    ASSERT_EQ(AdsConnect(folder.c_str(), &c), AE_SUCCESS);
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("AMOUNT", ADS_INTEGER).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(c, "EMP", d), AE_SUCCESS) << LastError();
    AdsDisconnect(c);
    MoveOptions options;
    options.serverPassword = PrivateServer::kPassword;
    for (const char* schema : {"sound", "wrong_type", "lost_column", "lost_key", "lost_rows"})
      CopyFolderToServer(folder, server->Address("payroll", schema), options);
    std::filesystem::remove_all(folder);
    // Each statement breaks one thing behind the catalogue's back: a column's type, a column, the
    // key column, the whole table. The catalogue still lists EMP, so connecting to these schemas
    // succeeds and the damage has to be found when the table is opened.
    server->Sql("payroll",
                "ALTER TABLE wrong_type.emp ALTER COLUMN amount TYPE text; ALTER TABLE lost_column.emp DROP COLUMN amount;"
                "ALTER TABLE lost_key.emp DROP COLUMN ace_key_1; DROP TABLE lost_rows.emp");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // EXPECT is used because GoogleTest's ASSERT macros need a function returning void. After a
  // failed connect the test therefore goes on with whatever handle was left, 0 if none was set.
  static ADSHANDLE Connect(const std::string& address, UNSIGNED16 types = ADS_REMOTE_SERVER,
                           const char* password = PrivateServer::kPassword) {
    ADSHANDLE c = 0;
    EXPECT_EQ(AdsConnect60(address.c_str(), types, nullptr, password, 0, &c), AE_SUCCESS) << LastError();
    return c;
  }
  // Every object of every database and every session of the engine: what a refused connection
  // must leave as it was.
  static std::string ServerState() {
    // The three answers are joined into one string so that a single comparison covers them. A
    // table or index made in payroll adds a row to pg_class, and the names are aggregated in
    // sorted order so that equal sets of databases give equal text.
    return server->Answer("payroll", "SELECT count(*) FROM pg_class") + "/" +
           server->Answer("postgres", "SELECT string_agg(datname, ',' ORDER BY datname) FROM pg_database") + "/" +
           Sessions();
  }
  static std::string Sessions() {
    return server->Answer("postgres", "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'kovar'");
  }

  // Static because GoogleTest makes a new fixture object for each test, while the server has to
  // outlive them all.
  static PrivateServer* server;
};

PrivateServer* ServerConnectionTest::server = nullptr;

TEST_F(ServerConnectionTest, ReachesOneSchemaAndAnswersItsTypeServerAndTables) {
  ADSHANDLE c = Connect(server->Address("payroll", "acme"));
  UNSIGNED16 type = 0;
  ASSERT_EQ(AdsGetConnectionType(c, &type), AE_SUCCESS);
  EXPECT_EQ(type, ADS_REMOTE_SERVER);
  char name[300] = {};
  UNSIGNED16 len = sizeof name;
  ASSERT_EQ(AdsGetServerName(c, name, &len), AE_SUCCESS);
  // For a server reached through a Unix socket, the folder of the socket takes the place of the
  // host name, followed by the port.
  EXPECT_EQ(std::string(name), server->SocketFolder() + ":5432");
  EXPECT_EQ(Sessions(), "1");

  // The schema's table list, as a folder's files are listed.
  struct Case {
    const char* mask;
    std::vector<std::string> names;
  };
  // The empty mask gives the ADT tables only: NOTES.DAT is in the catalogue but is found just when
  // its extension is asked for. The lower-case masks also show that matching ignores case.
  for (const Case& k : {Case{"", {"EMPLOYEE.ADT", "GLCOST.ADT"}}, Case{"*.dat", {"NOTES.DAT"}},
                        Case{"gl*", {"GLCOST.ADT"}}}) {
    ADSHANDLE find = 0;
    std::vector<std::string> got;
    len = sizeof name;
    ASSERT_EQ(AdsFindFirstTable(c, k.mask, name, &len, &find), AE_SUCCESS) << LastError();
    got.push_back(name);
    // len carries the buffer's size in and the name's length out, so it is set back to 300 before
    // every call; otherwise the 12 of EMPLOYEE.ADT would be taken as the room for the next name.
    // Any code but success ends the loop, so a failure part way shows up as a list that is too
    // short.
    for (len = sizeof name; AdsFindNextTable(c, find, name, &len) == AE_SUCCESS; len = sizeof name) got.push_back(name);
    AdsFindClose(c, find);
    EXPECT_EQ(got, k.names) << k.mask;
  }
  ASSERT_EQ(AdsDisconnect(c), AE_SUCCESS);
  EXPECT_EQ(Sessions(), "0") << "the server session ends with the connection";
}

// A session the server ends (an administrator, a restart) is a storage fault naming the company,
// not a crash nor an empty answer; the connection still closes.
TEST_F(ServerConnectionTest, ASessionTheServerEndsIsAFaultNamingTheCompany) {
  ADSHANDLE c = Connect(server->Address("payroll", "acme"));
  server->Sql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kovar'");
  ADSHANDLE find = 0;
  char name[300] = {};
  UNSIGNED16 len = sizeof name;
  EXPECT_EQ(AdsFindFirstTable(c, "", name, &len, &find), AE_STORAGE);
  // No search handle is given out on a failure, so there is nothing to pass to AdsFindClose.
  EXPECT_EQ(find, 0u);
  EXPECT_NE(LastError().find("schema \"acme\" of database \"payroll\""), std::string::npos) << LastError();
  EXPECT_EQ(AdsDisconnect(c), AE_SUCCESS);
}

TEST_F(ServerConnectionTest, AnAliasWhosePathNamesAServerReachesIt) {
  char pattern[] = "/tmp/engine-test-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  // The address has equals signs of its own in its query part, so the entry must be split at the
  // first one only, and the path must end at the semicolon. The temporary stream is destroyed at
  // the end of this statement, which flushes and closes the file before it is read.
  std::ofstream(folder + "/ADS.INI") << "[Databases]\npayroll=" << server->Address("payroll", "acme") << ";A\n";
  SetAdsAliasFileName(folder + "/ADS.INI");
  const TAdsAlias alias = ReadAdsAlias("payroll");
  SetAdsAliasFileName(String());
  EXPECT_EQ(alias.path, server->Address("payroll", "acme"));
  // Both server types are allowed here, so it is the form of the address that selects the remote
  // one. AFolderStaysTheLocalDefault checks the opposite choice with the same flags.
  ADSHANDLE c = Connect(alias.path, ADS_LOCAL_SERVER | ADS_REMOTE_SERVER);
  UNSIGNED16 type = 0;
  ASSERT_EQ(AdsGetConnectionType(c, &type), AE_SUCCESS);
  EXPECT_EQ(type, ADS_REMOTE_SERVER);
  AdsDisconnect(c);
  std::filesystem::remove_all(folder);
}

TEST_F(ServerConnectionTest, AFolderStaysTheLocalDefault) {
  char pattern[] = "/tmp/engine-test-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  for (UNSIGNED16 types : {UNSIGNED16(ADS_LOCAL_SERVER), UNSIGNED16(ADS_LOCAL_SERVER | ADS_REMOTE_SERVER)}) {
    ADSHANDLE c = Connect(folder, types);
    UNSIGNED16 type = 0;
    ASSERT_EQ(AdsGetConnectionType(c, &type), AE_SUCCESS);
    EXPECT_EQ(type, ADS_LOCAL_SERVER);
    char name[300] = {}, host[256] = {};
    UNSIGNED16 len = sizeof name;
    ASSERT_EQ(AdsGetServerName(c, name, &len), AE_SUCCESS);
    // gethostname may leave a cut-off name without a terminator; keeping the last zeroed byte out
    // of its reach ensures that host ends in a null.
    gethostname(host, sizeof host - 1);
    EXPECT_STREQ(name, host);
    AdsDisconnect(c);
  }
  std::filesystem::remove_all(folder);
}

// A company whose catalogue is not of the engine's shape has no table to open or make, and SQL is
// not served from a server yet: each is refused naming the company, and nothing lands in the
// working folder in its place.
TEST_F(ServerConnectionTest, WhatTheServerCannotServeIsRefusedNotDoneInTheWorkingFolder) {
  char pattern[] = "/tmp/engine-test-XXXXXX";
  const std::filesystem::path work = mkdtemp(pattern);
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder is a fresh, empty one for the length of the calls, so a table made there by
  // mistake is caught by the is_empty check.
  std::filesystem::current_path(work);
  ADSHANDLE c = Connect(server->Address("payroll", "acme"));
  UNSIGNED32 code = 0;
  ADSHANDLE table = 0;
  // EMPLOYEE.ADT is listed in acme's catalogue, so the answer is that the company is damaged and
  // not that the table is missing.
  EXPECT_EQ(AdsOpenTable(c, "EMPLOYEE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table), AE_TABLE_DAMAGED);
  EXPECT_NE(LastError(&code).find("\"acme\""), std::string::npos) << LastError();
  TableDefinition definition;
  definition.AddField("NAME", ADS_STRING, 10);
  EXPECT_EQ(EngineCreateTable(c, "NEWTABLE", definition), AE_TABLE_DAMAGED) << LastError();
  EXPECT_NE(LastError(&code).find("\"acme\""), std::string::npos) << LastError();
  ADSHANDLE statement = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(c, &statement), AE_SUCCESS);
  EXPECT_EQ(AdsExecuteSQLDirect(statement, "CREATE TABLE other (id INTEGER)", &cursor), AE_NOT_SUPPORTED);
  EXPECT_EQ(AdsExecuteSQLDirect(statement, "SELECT * FROM employee", &cursor), AE_NOT_SUPPORTED);
  AdsCloseSQLStatement(statement);
  AdsDisconnect(c);
  // The process steps out before the folder is removed, or it would be left in a directory that no
  // longer exists.
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(work));
  std::filesystem::remove_all(work);
}

TEST_F(ServerConnectionTest, WrongAddressesPasswordsServersSchemasAndTablesAreRefusedByNameWithNothingWritten) {
  const std::string socket = server->SocketFolder();
  // Taken once before the cases and compared once after them: an object or session left by any
  // refusal fails the test, though without telling which case left it.
  const std::string state = ServerState();
  OldServer old;
  struct Case {
    std::string address;
    const char* password;
    UNSIGNED16 types;
    UNSIGNED32 code;
    std::string named;  // what the message names
    const char* table = nullptr;  // opened on a connection made, which it refuses
  };
  // A case checks one fragment of the message, so wrong_type and lost_column appear twice, once
  // for the table and once for the column. In "acme%22.x" the %22 is decoded to a quote before the
  // name is judged, hence "acme".x" in the message. pg_catalog exists on every PostgreSQL server
  // and is still refused, as an invalid argument. In lost_rows, EMP is listed but its table is
  // gone, which is damage, while NOSUCH is not listed and is simply not found.
  const Case cases[] = {
      {"postgresql:///payroll?host=" + socket + "&port=5999&user=kovar&schema=acme", PrivateServer::kPassword,
       ADS_REMOTE_SERVER, AE_PATH_NOT_FOUND, ":5999\""},
      {"postgresql://127.0.0.1:1/payroll?user=kovar&schema=acme", PrivateServer::kPassword, ADS_REMOTE_SERVER,
       AE_PATH_NOT_FOUND, "\"127.0.0.1:1\""},
      {"postgresql:///payroll?host=/tmp/no-such-server-folder&user=kovar", PrivateServer::kPassword, ADS_REMOTE_SERVER,
       AE_PATH_NOT_FOUND, "/tmp/no-such-server-folder"},
      {server->Address("nodb", "acme"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_PATH_NOT_FOUND, "\"nodb\""},
      {server->Address("payroll", "acme"), "not-the-password", ADS_REMOTE_SERVER, AE_LOGIN_FAILED, "\"kovar\""},
      {server->Address("payroll", "acme"), nullptr, ADS_REMOTE_SERVER, AE_LOGIN_FAILED, "\"kovar\""},
      {server->Address("payroll", "nosuch"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_PATH_NOT_FOUND,
       "\"nosuch\""},
      {server->Address("payroll", "empty_one"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_PATH_NOT_FOUND,
       "\"empty_one\""},
      {server->Address("payroll", "wrong_shape"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "\"wrong_shape\""},
      {server->Address("payroll", "Mixed"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_INVALID_ARGUMENT,
       "\"Mixed\""},
      {server->Address("payroll", "acme%22.x"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_INVALID_ARGUMENT,
       "\"acme\".x\""},
      {server->Address("payroll", "acme;drop"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_INVALID_ARGUMENT,
       "\"acme;drop\""},
      {server->Address("payroll", "pg_catalog"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_INVALID_ARGUMENT,
       "\"pg_catalog\""},
      {server->Address("payroll", "acme") + "&nonsense=1", PrivateServer::kPassword, ADS_REMOTE_SERVER,
       AE_INVALID_ARGUMENT, "nonsense"},
      {server->Address("payroll", "acme"), PrivateServer::kPassword, ADS_LOCAL_SERVER, AE_NOT_SUPPORTED,
       "remote server type"},
      {old.Address(), PrivateServer::kPassword,
       ADS_REMOTE_SERVER, AE_NOT_SUPPORTED, "PostgreSQL 12.22; the engine needs PostgreSQL 13"},
      {server->Address("payroll", "wrong_type"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "\"EMP.adt\" of the schema \"wrong_type\" of database \"payroll\"", "EMP"},
      {server->Address("payroll", "wrong_type"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "column \"amount\" is not of the type of field \"AMOUNT\"", "EMP"},
      {server->Address("payroll", "lost_column"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "\"EMP.adt\" of the schema \"lost_column\"", "EMP"},
      {server->Address("payroll", "lost_column"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "amount", "EMP"},
      {server->Address("payroll", "lost_key"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "ace_key_1", "EMP"},
      {server->Address("payroll", "lost_rows"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_DAMAGED,
       "\"EMP.adt\" of the schema \"lost_rows\"", "EMP"},
      {server->Address("payroll", "lost_rows"), PrivateServer::kPassword, ADS_REMOTE_SERVER, AE_TABLE_NOT_FOUND,
       "\"NOSUCH\"", "NOSUCH"},
  };
  for (const Case& k : cases) {
    ADSHANDLE c = 0;
    const UNSIGNED32 connected = AdsConnect60(k.address.c_str(), k.types, nullptr, k.password, 0, &c);
    // The expected code belongs to the open when a table is named, and to the connect otherwise. A
    // case with a table therefore first requires a working connection.
    if (k.table != nullptr) {
      ASSERT_EQ(connected, AE_SUCCESS) << LastError();
      ADSHANDLE table = 0;
      EXPECT_EQ(AdsOpenTable(c, k.table, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table), k.code) << k.address;
      EXPECT_EQ(table, 0u);
    } else {
      EXPECT_EQ(connected, k.code) << k.address;
      EXPECT_EQ(c, 0u);
    }
    // Read before the disconnect, so that the text checked is the one left by the refused call.
    const std::string message = LastError();
    if (c != 0) AdsDisconnect(c);
    EXPECT_NE(message.find(k.named), std::string::npos) << k.address << ": " << message;
    EXPECT_EQ(message.find(PrivateServer::kPassword), std::string::npos) << "a message shows no password";
  }
  EXPECT_EQ(ServerState(), state);
  // The old server was asked nothing: the session's only message after its start was its end.
  EXPECT_EQ(old.Received(), "X");
}

}  // namespace
