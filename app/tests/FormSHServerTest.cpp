// The start-up form on a company moved onto a private database server: the server's address typed
// into the box, or an alias of the alias file whose path is that address, is taken as a folder is.
// The set-up reads the session and the company's parameters from the server's tables, and nothing
// is made in the working folder instead.
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollPasswords.h"
#include "app/tests/StartupFormSuite.h"
#include "platform/engine/AliasFile.h"
#include "platform/engine/CompanyMove.h"
#include "platform/engine/tests/PrivateServer.h"
#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class FormSHServerTest : public StartupFormSuite {
 protected:
  static void SetUpTestSuite() {
    PrivateServer& server = ProgramServer();
    server.Sql("postgres", "CREATE DATABASE payroll");
    SampleFolders made;
    MoveOptions options;
    options.serverPassword = PrivateServer::kPassword;
    options.tablePassword = kPayrollTablePassword;
    CopyFolderToServer(made.Sample(), server.Address("payroll", "sample"), options);
  }

  // Presses the connection test's button on what the box holds, with the working folder an empty
  // one; answers the messages shown.
  std::vector<String> ConnectionTestOn(const String& typed) {
    char pattern[] = "/tmp/payroll-work-XXXXXX";
    const std::filesystem::path work = mkdtemp(pattern);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    std::vector<String> messages;
    {
      TModalResponderScope responder([&](TModalRequest& r) {
        if (r.Kind == mkMessage) messages.push_back(r.Text);
        r.Result = mrOk;
      });
      form->Edit1->SetText(typed);
      TestKit::Click(form->Button3);
      TestKit::ProcessMessages();
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(work)) << typed;
    std::filesystem::remove_all(work);
    EXPECT_EQ(DataModule1, nullptr);
    EXPECT_EQ(FormMsg, nullptr);
    return messages;
  }

  // Every object of the company's database and every database: what a refused press leaves as it was.
  static std::string ServerState() {
    PrivateServer& server = ProgramServer();
    return server.Answer("payroll", "SELECT count(*) FROM pg_class") + "/" +
           server.Answer("postgres", "SELECT string_agg(datname, ',' ORDER BY datname) FROM pg_database");
  }
};

TEST_F(FormSHServerTest, AServerAddressOrAnAliasOfOneReachesTheCompanyThere) {
  PrivateServer& server = ProgramServer();
  // The password of the clerk's role comes from libpq's own place for it.
  setenv("PGPASSWORD", PrivateServer::kPassword, 1);
  char pattern[] = "/tmp/payroll-alias-XXXXXX";
  const std::string aliases = mkdtemp(pattern);
  std::ofstream(aliases + "/ADS.INI") << "[Databases]\npayroll=" << server.Address("payroll", "sample") << ";P\n";
  SetAdsAliasFileName(aliases + "/ADS.INI");
  for (const String& typed : {String(server.Address("payroll", "sample")), String("payroll")}) {
    SCOPED_TRACE(typed);
    // As on the folder, the test of the connection says nothing when all is well.
    EXPECT_EQ(ConnectionTestOn(typed), std::vector<String>{});
  }
  // A schema that holds no company is refused by name at the connection.
  const std::vector<String> messages = ConnectionTestOn(server.Address("payroll", "nosuch"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("\"nosuch\""), String::npos) << messages[0];
  SetAdsAliasFileName(String());
  unsetenv("PGPASSWORD");
  std::filesystem::remove_all(aliases);
}

// What a server address can get wrong, typed into the box or named by an alias of the alias
// file: each press shows one message box naming what (never a password), opens no company and
// writes nothing, on the server or in the working folder; the form then reaches the company as
// before.
TEST_F(FormSHServerTest, AWrongServerAddressIsNamedInOneMessageAndChangesNothing) {
  PrivateServer& server = ProgramServer();
  server.Sql("payroll", "CREATE SCHEMA bare; CREATE TABLE bare.employee (emp_no text)");
  {
    // A company of the engine's, but not the payroll's: none of its tables.
    char pattern[] = "/tmp/payroll-other-XXXXXX";
    const std::string empty = mkdtemp(pattern);
    MoveOptions options;
    options.serverPassword = PrivateServer::kPassword;
    CopyFolderToServer(empty, server.Address("payroll", "other"), options);
    std::filesystem::remove_all(empty);
  }
  const std::string socket = server.SocketFolder();
  const std::string good = server.PasswordFileAddress("payroll", "sample");
  const std::string wrongPassword = "not-the-clerks-password";
  char pattern[] = "/tmp/payroll-alias-XXXXXX";
  const std::string aliases = mkdtemp(pattern);
  std::ofstream(aliases + "/ADS.INI") << "[Databases]\nelsewhere=" << server.PasswordFileAddress("nosuchdb", "sample")
                                      << ";P\n";
  SetAdsAliasFileName(aliases + "/ADS.INI");
  const std::string serverState = ServerState();
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> named;  // what the message names
  };
  const Case cases[] = {
      {"a wrong port", "postgresql:///payroll?host=" + socket + "&port=5999&user=kovar&schema=sample", {":5999"}},
      {"a wrong host", "postgresql:///payroll?host=/tmp/no-such-server-folder&user=kovar&schema=sample",
       {"/tmp/no-such-server-folder"}},
      {"a wrong database", server.PasswordFileAddress("nosuchdb", "sample"), {"\"nosuchdb\""}},
      {"an alias naming a wrong database", "elsewhere", {"\"nosuchdb\""}},
      {"a refused password", "postgresql://kovar:" + wrongPassword + "@/payroll?host=" + socket + "&schema=sample",
       {"refused user \"kovar\""}},
      {"no such schema", server.PasswordFileAddress("payroll", "nosuch"), {"\"nosuch\""}},
      {"a schema of other tables", server.PasswordFileAddress("payroll", "bare"), {"\"bare\""}},
      {"a company without the payroll's tables", server.PasswordFileAddress("payroll", "other"), {"\"other\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<String> messages = ConnectionTestOn(c.typed);
    ASSERT_EQ(messages.size(), 1u) << "one message box";
    for (const std::string& named : c.named) EXPECT_NE(messages[0].find(named), String::npos) << messages[0];
    EXPECT_EQ(messages[0].find(wrongPassword), String::npos) << messages[0];
    EXPECT_EQ(messages[0].find(PrivateServer::kPassword), String::npos) << messages[0];
    EXPECT_EQ(ServerState(), serverState);
  }
  // The form is as usable as before.
  EXPECT_EQ(ConnectionTestOn(good), std::vector<String>{});
  SetAdsAliasFileName(String());
  std::filesystem::remove_all(aliases);
}

}  // namespace
