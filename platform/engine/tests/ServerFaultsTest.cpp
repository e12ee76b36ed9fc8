// What a clerk's failure leaves on a server: a clerk killed in the middle of a transaction, the
// server restarted under one, and a session the server ends in the middle of a commit. Each table
// is as before the transaction, every row another clerk had committed is there, the clerk still
// running is told what happened, and a killed clerk's locks are gone with it.
#include "platform/engine/tests/EngineFixture.h"

#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class ServerFaults : public EngineFixture {
 protected:
  Backend Where() const override { return Backend::Server; }
  void SetUp() override {
    EngineFixture::SetUp();
    schema = serverAddress.substr(serverAddress.rfind('=') + 1);
    TableDefinition d;
    d.AddField("CLERK", ADS_INTEGER).AddField("ROUND", ADS_INTEGER);
    ASSERT_EQ(EngineCreateTable(connection, "LEDGER", d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("LEDGER");
    ASSERT_EQ(Append(t, 0, 1), AE_SUCCESS) << LastErrorText();  // another clerk's, acknowledged
    AdsCloseTable(t);
  }
  static UNSIGNED32 Append(ADSHANDLE t, int clerk, int round) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc != AE_SUCCESS) return rc;
    SetText(t, "CLERK", std::to_string(clerk));
    SetText(t, "ROUND", std::to_string(round));
    return AdsWriteRecord(t);
  }
  // "clerk/round" of every row, in record order, as the server holds them.
  std::string Rows() const {
    return ProgramServer().Answer("engine", "SELECT clerk || '/' || round FROM " + schema + ".ledger ORDER BY ace_recno");
  }
  // A clerk's transaction of two rows, left open.
  static UNSIGNED32 OpenTransaction(ADSHANDLE c, ADSHANDLE& t) {
    UNSIGNED32 rc = AdsOpenTable(c, "LEDGER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t);
    if (rc == AE_SUCCESS) rc = AdsBeginTransaction(c);
    if (rc == AE_SUCCESS) rc = Append(t, 7, 1);
    if (rc == AE_SUCCESS) rc = Append(t, 7, 2);
    return rc;
  }

  std::string schema;
};

TEST_F(ServerFaults, AClerkKilledMidTransactionLeavesNoRowAndNoLock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ADSHANDLE c = 0, t = 0;
    char ok = ConnectAgain(&c) == AE_SUCCESS && OpenTransaction(c, t) == AE_SUCCESS && AdsLockRecord(t, 1) == AE_SUCCESS
                  ? '1'
                  : '0';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  ADSHANDLE t = Open("LEDGER");
  EXPECT_EQ(AdsLockRecord(t, 1), AE_RECORD_LOCKED);
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(ready[0]);
  close(ready[1]);
  // The server ends the session when it reads the closed socket, at once for an idle one.
  UNSIGNED32 rc = AE_RECORD_LOCKED;
  for (int tries = 0; tries < 500 && rc == AE_RECORD_LOCKED; ++tries) {
    rc = AdsLockRecord(t, 1);
    if (rc == AE_RECORD_LOCKED) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rc, AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(), "0/1");
  EXPECT_EQ(Append(t, 1, 1), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(), "0/1,1/1");
  AdsCloseTable(t);
}

TEST_F(ServerFaults, AServerRestartedMidTransactionCommitsNothingAndSaysSo) {
  ADSHANDLE c = 0, t = 0;
  ASSERT_EQ(ConnectAgain(&c), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(OpenTransaction(c, t), AE_SUCCESS) << LastErrorText();
  ProgramServer().Restart();
  EXPECT_EQ(AdsCommitTransaction(c), AE_STORAGE);
  const std::string told = LastErrorText();
  EXPECT_NE(told.find("connection to the schema \"" + schema + "\""), std::string::npos) << told;
  EXPECT_NE(told.find("was lost"), std::string::npos) << told;
  EXPECT_EQ(Rows(), "0/1");
  // What the clerk does next is refused as clearly, and a new connection goes on.
  EXPECT_NE(Append(t, 7, 3), AE_SUCCESS);
  AdsCloseTable(t);
  AdsDisconnect(c);
  ASSERT_EQ(ConnectAgain(&c), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsOpenTable(c, "LEDGER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Append(t, 7, 3), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(), "0/1,7/3");
  AdsDisconnect(c);
}

// The commit is held on the table's change number, which another session keeps locked, and the
// server ends the committing session there.
TEST_F(ServerFaults, ASessionEndedMidCommitCommitsNothingAndSaysSo) {
  const char* keys[] = {"host", "dbname", "user", "password", nullptr};
  const std::string host = ProgramServer().SocketFolder();
  const char* values[] = {host.c_str(), "engine", PrivateServer::kUser, PrivateServer::kPassword, nullptr};
  PGconn* holder = PQconnectdbParams(keys, values, 0);
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  PQclear(PQexec(holder, ("BEGIN; SELECT 1 FROM " + schema + ".ace_catalog WHERE file_name = 'LEDGER.adt' FOR UPDATE").c_str()));
  UNSIGNED32 committed = AE_SUCCESS;
  std::string told;
  std::thread clerk([&] {
    ADSHANDLE c = 0, t = 0;
    if (ConnectAgain(&c) != AE_SUCCESS || OpenTransaction(c, t) != AE_SUCCESS) {
      committed = 1;
      return;
    }
    committed = AdsCommitTransaction(c);
    told = LastErrorText();
    AdsDisconnect(c);
  });
  std::string ended;
  for (int tries = 0; tries < 1000 && ended != "t"; ++tries) {
    ended = ProgramServer().Answer(
        "engine", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                  " AND query LIKE 'UPDATE ace_catalog%'");
    if (ended != "t") std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  clerk.join();
  PQclear(PQexec(holder, "ROLLBACK"));
  PQfinish(holder);
  EXPECT_EQ(ended, "t");
  EXPECT_EQ(committed, AE_STORAGE);
  EXPECT_NE(told.find("was lost"), std::string::npos) << told;
  EXPECT_EQ(Rows(), "0/1");
}

}  // namespace
