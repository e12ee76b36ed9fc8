// Moving a company between a folder of table files and a schema of a database server, both ways:
// every table with its fields, indexes, record numbers, memos and blobs, encrypted tables (read
// with the table password on this machine) and the dictionaries. The copy is verified before it
// counts: the row count and a hash of every row's record image equal on both sides.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MoveOptions {
  std::string serverUser;      // empty: the address's or libpq's own (PGUSER)
  std::string serverPassword;  // empty: the address's or libpq's own (PGPASSWORD, ~/.pgpass)
  std::string tablePassword;   // the encrypted tables' password
  bool replace = false;        // a server schema that holds tables is replaced (a folder never is)
  // Called before each table is copied, with its file name (tests cut the session there).
  std::function<void(const std::string&)> beforeTable;
};

struct MovedTable {
  std::string file;
  std::uint64_t rows = 0;
  std::string hash;  // hex SHA-256 of the rows' hashes in record number order
};

struct MoveResult {
  std::vector<MovedTable> tables;
  std::vector<std::string> dictionaries;
  std::vector<std::string> leftOut;  // files of the folder that are not a company's tables
};

// Throw EngineError with a clear message; a failed copy leaves the destination as it was.
MoveResult CopyFolderToServer(const std::string& folder, const std::string& address, const MoveOptions& options);
MoveResult CopyServerToFolder(const std::string& address, const std::string& folder, const MoveOptions& options);
