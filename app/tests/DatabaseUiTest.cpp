// The database layer's login dialog and busy cursor as the program installs them: a data
// dictionary with the default LoginPrompt asks through the login dialog, and connecting and
// long queries show their cursor and put the previous one back, also when they raise.
#include "app/base/DatabaseUi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsError.h"
#include "adsdb/AdsHooks.h"
#include "adsdb/AdsQuery.h"
#include "app/base/DataModule1.h"
#include "platform/data/DatabaseError.h"
#include "platform/engine/TableDefinition.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/StringList.h"

namespace {

class DatabaseUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/app-dbui-XXXXXX";
    folder = mkdtemp(pattern);
    dictionary = folder + "/PAY.add";
    ADSHANDLE connection = 0;
    ASSERT_EQ(AdsConnect(folder.c_str(), &connection), AE_SUCCESS);
    TableDefinition d;
    d.AddField("EMPCODE", ADS_STRING, 8);
    ASSERT_EQ(EngineCreateTable(connection, "EMP", d), AE_SUCCESS);
    AdsDisconnect(connection);
    ASSERT_EQ(EngineCreateDictionary(dictionary.c_str(), "ADSSYS", "secret"), AE_SUCCESS);
    Application.Get();
    // The program's start-up (this test program's) installed the database layer's user interface.
    Screen->SetCursor(crHandPoint);
  }
  void TearDown() override {
    Screen->SetCursor(crDefault);
    std::filesystem::remove_all(folder);
  }

  std::string folder;
  std::string dictionary;
};

TEST_F(DatabaseUiTest, ADictionaryLoginAsksThroughTheLoginDialogUnderTheHourglass) {
  std::vector<TModalRequest> asked;
  std::vector<TCursor> cursorWhileAsked;
  String password = "secret";
  Integer answer = mrOk;
  TModalResponderScope responder([&](TModalRequest& request) {
    asked.push_back(request);
    cursorWhileAsked.push_back(Screen->Cursor());
    if (request.Kind != mkLogin) return;
    request.Value2 = password;
    request.Result = answer;
  });
  TAdsConnection connection(nullptr);
  connection.SetName("PayData");
  connection.SetConnectPath(dictionary);
  connection.SetUsername("ADSSYS");
  ASSERT_TRUE(connection.LoginPrompt());

  connection.Connect();
  EXPECT_TRUE(connection.IsConnected());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Kind, mkLogin);
  EXPECT_EQ(asked[0].Text, "PayData");
  EXPECT_EQ(asked[0].Value, "ADSSYS");
  EXPECT_EQ(cursorWhileAsked[0], crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  connection.Disconnect();

  answer = mrCancel;
  try {
    connection.Connect();
    ADD_FAILURE() << "a cancelled login connected";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Cannot connect to database 'PayData'");
  }
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_EQ(Screen->Cursor(), crHandPoint);

  answer = mrOk;
  password = "wrong";
  EXPECT_THROW(connection.Connect(), EADSDatabaseError);
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
}

TEST_F(DatabaseUiTest, QueriesShowTheirWaitCursorAndPutThePreviousOneBackAlsoWhenTheyRaise) {
  // Watches the cursor the installed hook shows, then lets it go on.
  TAdsUiHooks installed = AdsUiHooks();
  std::vector<TCursor> shown;
  AdsUiHooks().BeginWait = [&](Integer cursor) {
    Integer previous = installed.BeginWait(cursor);
    shown.push_back(Screen->Cursor());
    return previous;
  };
  struct Restore {
    TAdsUiHooks hooks;
    ~Restore() { AdsUiHooks() = hooks; }
  } restore{installed};

  TAdsQuery query(nullptr);
  query.SetDatabaseName(folder);
  query.SetWaitCursor(crSQLWait);
  query.SQL()->SetText("SELECT * FROM EMP");
  query.Open();
  EXPECT_EQ(shown, std::vector<TCursor>{crSQLWait});
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  query.Close();

  query.SQL()->SetText("UPDATE NOSUCH SET A = 1");
  EXPECT_THROW(query.ExecSQL(), EADSDatabaseError);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);

  // A statement without rows does not open; the cursor still comes back.
  query.SQL()->SetText("DELETE FROM EMP");
  EXPECT_THROW(query.Open(), EADSDatabaseError);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  query.ExecSQL();
  EXPECT_EQ(shown, (std::vector<TCursor>{crSQLWait, crSQLWait, crSQLWait, crSQLWait}));
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
}

}  // namespace
