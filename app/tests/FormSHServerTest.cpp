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

}  // namespace
