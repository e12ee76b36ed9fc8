// A read-file load on a company of a database server that fails part way: the clerk's program
// killed, the server restarted, or the clerk's session ended by the server in the middle of the
// load's commit. Every table the load writes is as before it (never half), the rows another
// clerk had been told were written are there, the clerk is told that the connection was lost (no
// crash, no "Records : n"), and no lock is left: the same load goes through at once afterwards.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/tests/KilledChild.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/ServerClerkRuns.h"
#include "platform/engine/tests/PrivateServer.h"
#include "platform/runtime/FormatSettings.h"

namespace {

namespace sc = serverclerks;

// The tables a load writes, every row, as the server holds them.
struct LoadTables {
  std::string headers, items, yearToDate, payCodes, employees;
  bool operator==(const LoadTables&) const = default;
};
LoadTables ReadLoadTables() {
  return {sc::TableRows("p_htrx"), sc::TableRows("p_dtrxaw"), sc::TableRows("ytdempl"), sc::TableRows("allownce"),
          sc::TableRows("employee")};
}

// "The connection to the schema … was lost", or, once it is gone, "… cannot be reached: no
// connection to the server".
bool NamesTheLostConnection(const std::vector<String>& messages) {
  return messages.size() == 1 && (messages[0].find("was lost") != String::npos ||
                                  messages[0].find("no connection to the server") != String::npos);
}

class ServerLoadFaults : public SampleFoldersSuite {
 protected:
  void SetUp() override {
    files = folders->Empty();
    company = sc::SharedCompany().address;
    // Another clerk's acknowledged work: its user's journal.
    const sc::PreviewOutcome other = sc::Preview(company, sc::User(kOther));
    ASSERT_EQ(other.messages, std::vector<String>{});
    ASSERT_GT(other.pages, 0);
    otherJournal = sc::JournalRows(kOther);
    ASSERT_FALSE(otherJournal.empty());
  }

  // After the fault: nothing of the load, the other clerk's rows kept, and the same load at once
  // goes through whole.
  void ExpectTheLoadAbsentAndNoLockLeft(int clerk, const LoadTables& before) {
    EXPECT_EQ(ReadLoadTables(), before);
    EXPECT_EQ(sc::JournalRows(kOther), otherJournal);
    const sc::LoadOutcome again = sc::Load(company, sc::WriteFile(files, clerk));
    EXPECT_EQ(again.messages, std::vector<String>{"Records : 8"});
    const std::vector<std::string> e = sc::Employees(clerk);
    EXPECT_EQ(sc::Answer("SELECT count(*) || ' ' || round(sum(basic)::numeric, 2) FROM company.p_htrx WHERE rtrim(empcode) IN ('" + e[0] +
                     "', '" + e[1] + "')"),
              "4 12000.00");
  }

  static constexpr int kOther = 3;
  FormatSettingsScope formats;
  std::string files, company, otherJournal;
};

// The killed clerk holds the load's tables, exclusively opened, until its program ends.
TEST_F(ServerLoadFaults, AClerkKilledMidLoadLeavesNothingOfItAndNoLock) {
  const int clerk = 31;
  const LoadTables before = ReadLoadTables();
  sc::ClerkProgram killed(company, sc::User(clerk), sc::WriteFile(files, clerk));
  killed.Say("load part way");
  ASSERT_EQ(killed.Next(), "part way");
  // The other clerk's journal run reads the pay tables the load holds: it is refused, naming the
  // holder, and its user's journal stays as it was written.
  const sc::PreviewOutcome meanwhile = sc::Preview(company, sc::User(kOther));
  ASSERT_EQ(meanwhile.messages.size(), 1u);
  EXPECT_NE(meanwhile.messages[0].find("\"P_HTRX.adt\" is open exclusively on another connection. Held by user "),
            String::npos)
      << meanwhile.messages[0];
  EXPECT_EQ(meanwhile.pages, -1);
  killed.Kill();
  ExpectTheLoadAbsentAndNoLockLeft(clerk, before);
}

// Restarts the server at the load's third pay header.
struct RestartAtThirdHeader : TObject {
  int left = 3;
  void Posted(TDataSet*) {
    if (--left == 0) ProgramServer().Restart();
  }
};

TEST_F(ServerLoadFaults, AServerRestartedMidLoadLeavesNothingOfItAndSaysSo) {
  const int clerk = 32;
  const LoadTables before = ReadLoadTables();
  RestartAtThirdHeader restart;
  const sc::LoadOutcome load = sc::Load(company, sc::WriteFile(files, clerk), TDataSetNotifyEvent(&restart, &RestartAtThirdHeader::Posted));
  EXPECT_EQ(restart.left, 0);
  EXPECT_TRUE(load.formShown);
  EXPECT_TRUE(NamesTheLostConnection(load.messages)) << sc::OneLine(load.messages);
  ExpectTheLoadAbsentAndNoLockLeft(clerk, before);
}

// The clerk's commit waits on a table's change number, whose row another session holds, and the
// server ends the clerk's session there.
TEST_F(ServerLoadFaults, ASessionEndedMidCommitLeavesNothingOfTheLoadAndSaysSo) {
  const int clerk = 33;
  const LoadTables before = ReadLoadTables();
  const char* keys[] = {"host", "dbname", "user", "password", nullptr};
  const std::string host = ProgramServer().SocketFolder();
  const char* values[] = {host.c_str(), "clerks", PrivateServer::kUser, PrivateServer::kPassword, nullptr};
  std::unique_ptr<PGconn, decltype(&PQfinish)> holder(PQconnectdbParams(keys, values, 0), &PQfinish);
  ASSERT_EQ(PQstatus(holder.get()), CONNECTION_OK) << PQerrorMessage(holder.get());
  PQclear(PQexec(holder.get(), "BEGIN; SELECT 1 FROM company.ace_catalog FOR UPDATE"));
  sc::ClerkProgram ended(company, sc::User(clerk), sc::WriteFile(files, clerk));
  ended.Say("load");
  std::string terminated;
  for (int tries = 0; tries < 3000 && terminated != "t"; ++tries) {
    terminated = sc::Answer(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
        " AND query LIKE 'UPDATE ace_catalog%'");
    if (terminated != "t") std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PQclear(PQexec(holder.get(), "ROLLBACK"));
  holder.reset();
  ASSERT_EQ(terminated, "t");
  const std::string told = ended.Next();
  EXPECT_NE(told.find("loaded "), std::string::npos) << told;
  EXPECT_NE(told.find("connection"), std::string::npos) << told;
  EXPECT_NE(told.find("was lost"), std::string::npos) << told;
  EXPECT_EQ(told.find("Records"), std::string::npos) << told;
  EXPECT_EQ(ended.Quit(), 0);
  ExpectTheLoadAbsentAndNoLockLeft(clerk, before);
}

}  // namespace
