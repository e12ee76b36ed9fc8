// The engine's busy handler: short sleeps first, then 100 ms at a time, with the longer bound only
// while another program is seen committing (see BusyWait.h).
#include "platform/engine/BusyWait.h"

#include "platform/engine/LockFile.h"
#include "platform/engine/LockHolders.h"
#include "platform/engine/TransactionHandle.h"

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

std::vector<std::string> FilesOf(sqlite3* db) {
  std::vector<std::string> files;
  for (const std::string& schema : TransactionHandle::SchemasWithFiles(db))
    files.emplace_back(sqlite3_db_filename(db, schema.c_str()));
  return files;
}

// Who held the files of this thread's last wait, as last seen while it waited: a holder that
// lets go at the moment the wait gives up is still named in the refusal.
struct Seen {
  std::vector<std::string> files;
  std::string holders;
};
thread_local Seen seen;
thread_local bool committing = false;
void (*givingUpHook)() = nullptr;

void LookWhoHolds(sqlite3* db) {
  std::vector<std::string> files = FilesOf(db);
  std::vector<LockQuery> queries;
  for (const std::string& file : files) queries.push_back({file, -1, !committing});
  std::string holders = LockHolders(queries);
  if (!holders.empty()) seen = {std::move(files), std::move(holders)};
}

int GiveUp(sqlite3* db) {
  LookWhoHolds(db);
  if (givingUpHook != nullptr) givingUpHook();
  return 0;
}

int Wait(void* context, int count) {
  auto* db = static_cast<sqlite3*>(context);
  if (count == 0) seen = {};
  // A file system without a lock service refuses every lock alike: nobody is there to wait for.
  if (count == 0) {
    const char* file = sqlite3_db_filename(db, "main");
    if (file != nullptr && *file != '\0' && FileSystemRefusesLocks(file)) return 0;
  }
  const int waited = WaitedMs(count);
  const int inUseAfter = inUseAfterMs.load(std::memory_order_relaxed);
  if (waited >= std::max(inUseAfter, commitWaitMs.load(std::memory_order_relaxed))) return GiveUp(db);
  if (waited >= inUseAfter && !committing && !AnotherProgramCommitsTo(db)) return GiveUp(db);
  const int delay = count < kDelayCount ? kDelaysMs[count] : kDelaysMs[kDelayCount - 1];
  if (delay == kDelaysMs[kDelayCount - 1]) LookWhoHolds(db);
  sqlite3_sleep(delay);
  return 1;
}

}  // namespace

void SetEngineBusyWait(sqlite3* db) { sqlite3_busy_handler(db, Wait, db); }

bool AnotherProgramCommitsTo(sqlite3* db) {
  std::vector<LockQuery> queries;
  for (const std::string& file : FilesOf(db)) queries.push_back({file, kPendingByte, true});
  return !queries.empty() && !LockHolders(queries).empty();
}

CommitUnderWay::CommitUnderWay() { committing = true; }

CommitUnderWay::~CommitUnderWay() { committing = false; }

std::string HoldersSeenWaitingFor(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (std::find(seen.files.begin(), seen.files.end(), file) != seen.files.end()) return seen.holders;
  return {};
}

void SetGivingUpHookForTesting(void (*hook)()) { givingUpHook = hook; }

int SetCommitWaitForTesting(int milliseconds) { return commitWaitMs.exchange(milliseconds); }

int SetInUseWaitForTesting(int milliseconds) { return inUseAfterMs.exchange(milliseconds); }
