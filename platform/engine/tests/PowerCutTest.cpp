// A power cut at any flush of a commit over several table files leaves, of each file, only what
// was flushed, and of the folder's entries only those the folder's flushes made lasting: every
// such image, opened where it was or copied elsewhere, reads as before the transaction or as after
// it, never a half (a copy may be refused while the original's master journal names its folder).
#include "platform/engine/CommitStepVfs.h"
#include "platform/engine/tests/CommitFixture.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace commitfixture;
namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the disk holds for sure of one folder while a commit runs: each file's bytes as of its last
// flush, and whether its name in the folder lasts (it was there before, or the folder was flushed
// since it was made); a name whose making or removal does not last yet may or may not be there.
class DurableFolder final : public commitstepvfs::Recorder {
 public:
  explicit DurableFolder(std::string folder) : folder_(std::move(folder)) {
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.is_regular_file())
        files_[entry.path().string()] = {FileBytes(entry.path().string()), entry.last_write_time(), true, true, false};
  }

  void Opening(const char* path, int flags) override {
    if (!Ours(path)) return;
    auto found = files_.find(path);
    if (found != files_.end() && found->second.exists) return;
    // SQLite's file system flushes the folder at the first flush of a new journal.
    const bool dirSync = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_MASTER_JOURNAL)) != 0;
    files_[path] = {std::string(), {}, false, true, dirSync};
  }

  void Synced(const char* path) override {
    auto found = files_.find(path);
    if (found == files_.end()) return;
    found->second.durable = FileBytes(path);
    found->second.time = fs::last_write_time(path);
    if (found->second.dirSyncAtFlush) {
      found->second.dirSyncAtFlush = false;
      FolderSynced();
    }
  }

  void Removed(const char* path, bool syncDir) override {
    auto found = files_.find(path);
    if (found == files_.end()) return;
    found->second.exists = false;
    if (syncDir) FolderSynced();
  }

  // Every folder a power cut now may leave, written under `parent` as `<prefix>-<n>`: names whose
  // making or removal does not last yet are there (with their flushed bytes) or not, each way.
  int WriteImages(const std::string& parent, const std::string& prefix) const {
    std::vector<std::pair<std::string, const File*>> sure, unsure;
    for (const auto& [path, file] : files_)
      (file.exists && file.named ? sure : unsure).emplace_back(fs::path(path).filename().string(), &file);
    if (unsure.size() > 8) return -1;  // more choices than a commit of three files makes
    const int count = 1 << unsure.size();
    for (int choice = 0; choice < count; ++choice) {
      const std::string at = parent + "/" + prefix + "-" + std::to_string(choice);
      fs::create_directories(at);
      auto write = [&](const std::string& name, const File* file) {
        std::ofstream(at + "/" + name, std::ios::binary) << file->durable;
        fs::last_write_time(at + "/" + name, file->time);
      };
      for (const auto& [name, file] : sure) write(name, file);
      for (size_t i = 0; i < unsure.size(); ++i)
        if (choice & (1 << i)) write(unsure[i].first, unsure[i].second);
    }
    return count;
  }

 private:
  struct File {
    std::string durable;
    fs::file_time_type time;  // its time of change as of that flush, which a power cut keeps too
    bool named = false;  // the name lasts
    bool exists = true;  // not removed
    bool dirSyncAtFlush = false;
  };

  bool Ours(const std::string& path) const { return fs::path(path).parent_path() == fs::path(folder_); }

  // A flush of the folder makes every name it holds last, and every removal.
  void FolderSynced() {
    for (auto it = files_.begin(); it != files_.end();) {
      if (!it->second.exists) {
        it = files_.erase(it);
      } else {
        it->second.named = true;
        ++it;
      }
    }
  }

  std::string folder_;
  std::map<std::string, File> files_;
};

DurableFolder* powerCutRecording = nullptr;
std::string powerCutImages;
int powerCutImagesFailed = 0;

void ImageAtStep(int step) {
  if (powerCutRecording->WriteImages(powerCutImages, "step" + std::to_string(step)) < 0) ++powerCutImagesFailed;
}

class PowerCut : public CommitFixture {
 protected:
  // The folder's rows, or the refusal an open met.
  static std::string Open(const std::string& at) {
    ADSHANDLE c = 0;
    if (AdsConnect(at.c_str(), &c) != AE_SUCCESS) return "refused: " + LastErrorText();
    for (const char* name : {"PLAIN", "SEALED", "OTHER"}) {
      if (OpenIn(c, name) == 0) {
        const std::string refusal = "refused: " + std::to_string(LastErrorCode()) + " " + LastErrorText();
        AdsDisconnect(c);
        return refusal;
      }
    }
    AdsDisconnect(c);
    return Rows(at);
  }

  std::string Outcome(const std::string& rows) const {
    return rows == before ? "before" : rows == after ? "after" : rows.rfind("refused: ", 0) == 0 ? "refused" : "half";
  }
};

TEST_F(PowerCut, EveryImageAPowerCutLeavesOpensWholeBeforeOrAfterInPlaceAndCopied) {
  const std::string at = Copy("committed");
  const std::string images = folder + "/images";
  fs::create_directory(images);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DurableFolder durable(at);
    powerCutRecording = &durable;
    powerCutImages = images;
    commitstepvfs::SetRecorder(&durable);
    TransactionHandle::SetStepHook(ImageAtStep);
    const UNSIGNED32 rc = Transaction(at);
    TransactionHandle::SetStepHook(nullptr);
    commitstepvfs::SetRecorder(nullptr);
    _exit(rc == AE_SUCCESS && powerCutImagesFailed == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the recorded commit failed";
  ASSERT_EQ(Rows(at), after);
  EXPECT_TRUE(MasterJournals(at).empty());

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(images)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::set<int> steps;
  int lastBefore = -1, firstAfter = 1 << 30;
  std::map<std::string, int> tally;
  fs::create_directory(folder + "/copies");
  for (const std::string& name : names) {
    const int step = std::stoi(name.substr(4, name.find('-') - 4));
    steps.insert(step);
    // The image where the folder was (its journals name the master journal there) with the files'
    // times, and a copy that gives them new ones.
    fs::remove_all(at);
    fs::copy(images + "/" + name, at);
    for (const auto& entry : fs::directory_iterator(images + "/" + name))
      fs::last_write_time(at + "/" + entry.path().filename().string(), entry.last_write_time());
    const std::string copy = folder + "/copies/" + name;
    fs::copy(at, copy);
    // The copy first, while the folder still holds whatever master journal the journals name.
    const std::string copied = Outcome(Open(copy));
    const std::string inPlace = Outcome(Open(at));
    const std::string copiedLater = Outcome(Open(copy));
    if (inPlace == "before") lastBefore = std::max(lastBefore, step);
    if (inPlace == "after") firstAfter = std::min(firstAfter, step);
    ++tally["in place " + inPlace];
    ++tally["copied " + copied];
    ++tally["copied later " + copiedLater];
    EXPECT_TRUE(inPlace == "before" || inPlace == "after") << name << ": " << inPlace << "\n" << Open(at);
    for (const std::string& seen : {copied, copiedLater}) EXPECT_NE(seen, "half") << name << " copied";
    // A folder that opened whole stays so.
    if (inPlace != "half") EXPECT_EQ(Outcome(Open(at)), inPlace) << name;
  }
  EXPECT_GE(steps.size(), 8u);
  // Once a power cut leaves the transaction done, no later one takes it back.
  EXPECT_LE(lastBefore, firstAfter);
  EXPECT_GT(tally["in place before"], 0);
  EXPECT_GT(tally["in place after"], 0);
  std::ostringstream summary;
  summary << steps.size() << " sync points, " << names.size() << " images;";
  for (const auto& [what, count] : tally) summary << " " << what << " " << count << ";";
  RecordProperty("images", summary.str());
  std::cout << summary.str() << "\n";
}

}  // namespace
