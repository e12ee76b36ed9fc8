// The engine's busy handler: short sleeps first, then 100 ms at a time, with the longer bound only
// while another program is seen committing (see BusyWait.h).
#include "platform/engine/BusyWait.h"

#include "platform/engine/LockFile.h"
#include "platform/engine/LockHolders.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

std::atomic<int> inUseAfterMs{5000};
std::atomic<int> commitWaitMs{120000};
// SQLite's lock bytes sit at 1 GiB in every file: the writer holds the pending byte from the
// moment it commits until its files are written.
constexpr long long kPendingByte = 0x40000000;
constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kDelayCount = static_cast<int>(sizeof kDelaysMs / sizeof kDelaysMs[0]);

// The time already waited before the count-th sleep of this wait.
int WaitedMs(int count) {
  int waited = 0;
  for (int i = 0; i < count && i < kDelayCount; ++i) waited += kDelaysMs[i];
  if (count > kDelayCount) waited += (count - kDelayCount) * kDelaysMs[kDelayCount - 1];
  return waited;
}

int Wait(void* context, int count) {
  auto* db = static_cast<sqlite3*>(context);
  // A file system without a lock service refuses every lock alike: nobody is there to wait for.
  if (count == 0) {
    const char* file = sqlite3_db_filename(db, "main");
    if (file != nullptr && *file != '\0' && FileSystemRefusesLocks(file)) return 0;
  }
  const int waited = WaitedMs(count);
  const int inUseAfter = inUseAfterMs.load(std::memory_order_relaxed);
  if (waited >= std::max(inUseAfter, commitWaitMs.load(std::memory_order_relaxed))) return 0;
  if (waited >= inUseAfter && !AnotherProgramCommitsTo(db)) return 0;
  const int delay = count < kDelayCount ? kDelaysMs[count] : kDelaysMs[kDelayCount - 1];
  sqlite3_sleep(delay);
  return 1;
}

}  // namespace

void SetEngineBusyWait(sqlite3* db) { sqlite3_busy_handler(db, Wait, db); }

bool AnotherProgramCommitsTo(sqlite3* db) {
  std::vector<LockQuery> queries;
  for (const std::string& schema : {"main", "sealed", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10"}) {
    const char* file = sqlite3_db_filename(db, schema.c_str());
    if (file != nullptr && *file != '\0') queries.push_back({file, kPendingByte, true});
  }
  return !queries.empty() && !LockHolders(queries).empty();
}

int SetCommitWaitForTesting(int milliseconds) { return commitWaitMs.exchange(milliseconds); }

int SetInUseWaitForTesting(int milliseconds) { return inUseAfterMs.exchange(milliseconds); }
