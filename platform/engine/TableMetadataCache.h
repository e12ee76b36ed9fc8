// What an open of a table file read from its metadata (fields, indexes, default index, table id,
// flags), kept for the next open of the same file: a program opens the same tables over and over,
// and reading the metadata costs as much as SQLite's own open. An entry serves only the same file
// (device, inode, size, modification and change times) with the same SQLite schema cookie, which every
// change of the metadata moves: an index comes or goes with its SQLite index, and encrypting or
// decrypting renames a new file into place. The inode's change time catches a file copied over
// in place with its times kept.
#pragma once

#include "platform/engine/TableSchema.h"

#include <cstdint>
#include <string>

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct TableMetadata {
  TableSchema schema;
  std::string defaultIndex;
  std::uint64_t tableId = 0;
  bool encrypted = false;
};

// Copies what was kept for path under this stamp and cookie into out; false when nothing fits.
// Safe to call from any thread.
bool FindKeptMetadata(const std::string& path, const FileStamp& stamp, int schemaCookie, TableMetadata& out);
void KeepMetadata(const std::string& path, const FileStamp& stamp, int schemaCookie, const TableMetadata& metadata);
// A bound on the entries: more tables than a company folder holds, few enough to stay small.
constexpr std::size_t kKeptMetadataEntries = 512;
