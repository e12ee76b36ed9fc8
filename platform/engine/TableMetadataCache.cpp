// The kept metadata of table files, the least recently used entry dropped when full.
#include "platform/engine/TableMetadataCache.h"

#include <map>
#include <mutex>

namespace {

struct Entry {
  FileStamp stamp;
  int schemaCookie = 0;
  TableMetadata metadata;
  std::uint64_t lastUse = 0;
};

// Both functions hold this for their whole run; it guards the map, each entry in it and the uses
// counter.
std::mutex cacheMutex;
std::map<std::string, Entry>& Entries() {
  static std::map<std::string, Entry> entries;
  return entries;
}
std::uint64_t uses = 0;

}  // namespace

bool FindKeptMetadata(const std::string& path, const FileStamp& stamp, int schemaCookie, TableMetadata& out) {
  std::lock_guard lock(cacheMutex);
  auto it = Entries().find(path);
  // A misfit entry is left in place; the next KeepMetadata for the path overwrites it.
  if (it == Entries().end() || !(it->second.stamp == stamp) || it->second.schemaCookie != schemaCookie) return false;
  it->second.lastUse = ++uses;
  out = it->second.metadata;
  return true;
}

void KeepMetadata(const std::string& path, const FileStamp& stamp, int schemaCookie, const TableMetadata& metadata) {
  std::lock_guard lock(cacheMutex);
  auto& entries = Entries();
  // A path already kept is overwritten without growing the map, so only a new path in a full map
  // drops an entry.
  if (entries.size() >= kKeptMetadataEntries && entries.find(path) == entries.end()) {
    auto oldest = entries.begin();
    // A linear scan, but over no more than 512 entries.
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    entries.erase(oldest);
  }
  entries[path] = Entry{stamp, schemaCookie, metadata, ++uses};
}
