// The embedded backend: a company is a folder of table files on this machine.
#include "platform/engine/StorageBackend.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <unistd.h>

namespace {

// Lists tables by reading the directory afresh on each call, so nothing is cached; the folder
// path, set at construction, is its only state, and callers hold it through the StorageBackend
// interface.
class FolderBackend final : public StorageBackend {
 public:
  explicit FolderBackend(std::string folder) : folder_(std::move(folder)) {}

  UNSIGNED16 ConnectionType() const override { return ADS_LOCAL_SERVER; }
  std::string ServerName() const override {
    char host[256] = {};
    // The last byte stays zero, so a cut-off name still ends.
    gethostname(host, sizeof host - 1);
    return host;
  }
  const std::string& Folder() const override { return folder_; }
  std::vector<std::string> TableNames(const std::string& mask) const override {
    // Pattern and names are both upper-cased, so "*.adt" also finds "Orders.ADT".
    const std::string pattern = UpperCase(mask.empty() ? "*.adt" : mask);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      std::string file = Utf8ToAnsi(entry.path().filename().string());
      if (entry.is_regular_file(ec) && fnmatch(pattern.c_str(), UpperCase(file).c_str(), 0) == 0)
        names.push_back(file);
    }
    // Directory order is unspecified; this sorts by byte, capitals before small letters.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<StorageBackend> MakeFolderBackend(std::string folder) {
  return std::make_unique<FolderBackend>(std::move(folder));
}
