// A process killed in the middle of a burst of writes leaves a table that opens and reads
// consistently: every row is whole, and every index agrees with the rows.
#include "platform/engine/tests/EngineFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

class Crash : public EngineFixture {};

TEST_F(Crash, KilledWriterLeavesAConsistentTable) {
  TableDefinition d;
  d.AddField("CODE", ADS_STRING, 10).AddField("TWICE", ADS_INTEGER).AddIndex("CODE", "CODE", true).AddIndex("TWICE", "TWICE");
  ASSERT_EQ(EngineCreateTable(connection, "BURST", d), AE_SUCCESS);
  // The child reports through a pipe once it has written a first batch, so a slow start on a
  // loaded machine cannot leave the table empty when the kill comes.
  int started[2];
  ASSERT_EQ(pipe(started), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(started[0]);
    ADSHANDLE c = 0, t = 0;
    if (AdsConnect(folder.c_str(), &c) || AdsOpenTable(c, "BURST", nullptr, ADS_ADT, 1, 1, 1, 0, &t)) _exit(2);
    for (int i = 0;; ++i) {
      std::string code = "C" + std::to_string(i);
      std::string twice = std::to_string(2 * i);
      AdsAppendRecord(t);
      AdsSetField(t, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED32>(code.size()));
      AdsSetField(t, "TWICE", reinterpret_cast<const UNSIGNED8*>(twice.data()), static_cast<UNSIGNED32>(twice.size()));
      AdsWriteRecord(t);
      if (i % 3 == 0 && AdsGotoTop(t) == AE_SUCCESS) AdsDeleteRecord(t);
      if (i == 100 && write(started[1], "x", 1) != 1) _exit(3);
    }
  }
  close(started[1]);
  char signal = 0;
  ASSERT_EQ(read(started[0], &signal, 1), 1) << "the writer never got going";
  close(started[0]);
  usleep(100000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  ADSHANDLE t = Open("BURST");
  std::vector<UNSIGNED32> physical = Walk(t);
  EXPECT_FALSE(physical.empty());
  std::set<UNSIGNED32> rows(physical.begin(), physical.end());
  for (UNSIGNED32 recno : physical) {
    ASSERT_EQ(AdsGotoRecord(t, recno), AE_SUCCESS);
    std::string code = GetText(t, "CODE");
    int i = std::stoi(code.substr(1));
    EXPECT_EQ(std::stoi(GetText(t, "TWICE")), 2 * i) << "row " << recno << " is torn";
  }
  for (const char* index : {"CODE", "TWICE"}) {
    std::vector<UNSIGNED32> walked = Walk(Index(t, index));
    EXPECT_EQ(std::set<UNSIGNED32>(walked.begin(), walked.end()), rows) << index;
    EXPECT_EQ(walked.size(), rows.size()) << index;
  }
  // And it takes new rows.
  ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
  SetText(t, "CODE", "AFTER");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
}
