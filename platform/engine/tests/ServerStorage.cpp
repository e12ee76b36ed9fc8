// Moving a test's company onto the program's private server.
#include "platform/engine/tests/ServerStorage.h"

#include "platform/engine/CompanyMove.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/tests/PrivateServer.h"

// Creates the shared database on the first call, copies the folder into a newly numbered schema
// and connects to it; a failed copy records a test failure and returns 0.
ADSHANDLE MoveToServer(const std::string& folder) {
  static int schemas = 0;
  PrivateServer& server = ProgramServer();
  if (schemas == 0) server.Sql("postgres", "CREATE DATABASE tests");
  // The number rises before the copy, so a failed move still uses up its schema name.
  const std::string address = server.Address("tests", "company_" + std::to_string(++schemas));
  MoveOptions options;
  options.serverPassword = PrivateServer::kPassword;
  try {
    CopyFolderToServer(folder, address, options);
  } catch (const EngineError& e) {
    ADD_FAILURE() << "The company did not move: " << e.what();
    return 0;
  }
  ADSHANDLE connection = 0;
  EXPECT_EQ(AdsConnect60(address.c_str(), ADS_REMOTE_SERVER, nullptr, PrivateServer::kPassword, 0, &connection),
            AE_SUCCESS);
  return connection;
}

bool RunningTestIsOneOf(const std::set<std::string>& names) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Foo/Server is looked up as Foo; without a slash the whole name is kept.
  return names.count(name.substr(0, name.find('/'))) > 0;
}
