// Clerks at once on one company of a server, each a process of its own with its own connection:
// every clerk takes the shared row's lock, adds one to its total and appends a ledger row in one
// transaction, again and again, waiting while another has it. No increment is lost and no record
// number given twice; a lock another clerk holds is refused naming that clerk.
#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/tests/HoldingChild.h"

#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRounds = 12;

class ClerkTables : public EngineFixture {
 protected:
  Backend Where() const override { return Backend::Server; }
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition totals;
    totals.AddField("TOTAL", ADS_INTEGER);
    ASSERT_EQ(EngineCreateTable(connection, "TOTALS", totals), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open("TOTALS");
    ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
    SetText(t, "TOTAL", "0");
    ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(t);
    TableDefinition ledger;
    ledger.AddField("CLERK", ADS_INTEGER).AddField("ROUND", ADS_INTEGER).AddIndex("CLERK", "CLERK;ROUND", true);
    ASSERT_EQ(EngineCreateTable(connection, "LEDGER", ledger), AE_SUCCESS) << LastErrorText();
  }

  // A clerk's rounds; the exit code names the first step that failed (0: all done).
  int Clerk(int clerk) const {
    ADSHANDLE c = 0, totals = 0, ledger = 0;
    if (ConnectAgain(&c) != AE_SUCCESS) return 10;
    if (AdsOpenTable(c, "TOTALS", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &totals) != AE_SUCCESS) return 11;
    if (AdsOpenTable(c, "LEDGER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &ledger) != AE_SUCCESS) return 12;
    for (int round = 1; round <= kRounds; ++round) {
      for (;;) {
        const UNSIGNED32 rc = AdsLockRecord(totals, 1);
        if (rc == AE_SUCCESS) break;
        if (rc != AE_RECORD_LOCKED) return 20;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (AdsBeginTransaction(c) != AE_SUCCESS) return 30;
      if (AdsGotoRecord(totals, 1) != AE_SUCCESS) return 31;
      SetText(totals, "TOTAL", std::to_string(std::stoi(GetText(totals, "TOTAL")) + 1));
      if (AdsWriteRecord(totals) != AE_SUCCESS) return 32;
      if (AdsAppendRecord(ledger) != AE_SUCCESS) return 33;
      SetText(ledger, "CLERK", std::to_string(clerk));
      SetText(ledger, "ROUND", std::to_string(round));
      if (AdsWriteRecord(ledger) != AE_SUCCESS) return 34;
      if (AdsCommitTransaction(c) != AE_SUCCESS) return 35;
      if (AdsUnlockRecord(totals, 1) != AE_SUCCESS) return 36;
    }
    AdsDisconnect(c);
    return 0;
  }
};

class ServerClerks : public ClerkTables, public ::testing::WithParamInterface<int> {};

TEST_P(ServerClerks, NoUpdateIsLostAndNoRecordNumberGivenTwice) {
  const int clerks = GetParam();
  std::vector<pid_t> children;
  for (int clerk = 1; clerk <= clerks; ++clerk) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves without running the parent's destructors, which would end its sessions.
    if (pid == 0) _exit(Clerk(clerk));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "clerk process " << pid << " status " << status;
  }
  ADSHANDLE totals = Open("TOTALS");
  ASSERT_EQ(AdsGotoRecord(totals, 1), AE_SUCCESS);
  EXPECT_EQ(GetText(totals, "TOTAL"), std::to_string(clerks * kRounds));
  AdsCloseTable(totals);
  ADSHANDLE ledger = Open("LEDGER");
  std::set<UNSIGNED32> numbers;
  std::set<std::pair<int, int>> rounds;
  ASSERT_EQ(AdsGotoTop(ledger), AE_SUCCESS);
  while (!Eof(ledger)) {
    EXPECT_TRUE(numbers.insert(RecNo(ledger)).second) << RecNo(ledger);
    rounds.emplace(std::stoi(GetText(ledger, "CLERK")), std::stoi(GetText(ledger, "ROUND")));
    ASSERT_EQ(AdsSkip(ledger, 1), AE_SUCCESS);
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(clerks * kRounds));
  std::set<std::pair<int, int>> expected;
  for (int clerk = 1; clerk <= clerks; ++clerk)
    for (int round = 1; round <= kRounds; ++round) expected.emplace(clerk, round);
  EXPECT_EQ(rounds, expected);
  AdsCloseTable(ledger);
}

// While a clerk holds the row, another's lock of it is refused naming the holder, as on a folder.
TEST_F(ClerkTables, ALockAnotherClerkHoldsIsRefusedByName) {
  HoldingChild holder([&] {
    ADSHANDLE c = 0, t = 0;
    return ConnectAgain(&c) == AE_SUCCESS &&
           AdsOpenTable(c, "TOTALS", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) == AE_SUCCESS &&
           AdsLockRecord(t, 1) == AE_SUCCESS;
  });
  ASSERT_GT(holder.Pid(), 0);
  EXPECT_TRUE(holder.Held());
  ADSHANDLE t = Open("TOTALS");
  EXPECT_EQ(AdsLockRecord(t, 1), AE_RECORD_LOCKED);
  EXPECT_NE(LastErrorText().find("Held by user kovar"), std::string::npos) << LastErrorText();
  holder.Release();
  AdsCloseTable(t);
}

INSTANTIATE_TEST_SUITE_P(Clerks, ServerClerks, ::testing::Values(2, 4, 8, 16),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
